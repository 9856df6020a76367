// Both windows on small and common screens, headless: after its first show each lies in
// the work area (shrunk to it when larger), every tab of the main window can be reached,
// the controls are rescaled with the window, and their text is still whole.
#include "app/tests/PainFormFixture.h"
#include "testing/ScreenFit.h"

#include "platform/win/PlatformFacts.h"

namespace dcs::apptest {
namespace {

using ScreenFit = PainFormTest;

TEST_F(ScreenFit, BothWindowsComeUpInsideTheWorkAreaRescaled)
{
    // A task bar along the bottom, or none (a bare X server's whole screen is its work area).
    struct TScreen {
        int W, H, TaskBar;
    };
    const TScreen screens[] = {{1024, 600, 40}, {1024, 600, 0}, {1280, 720, 40}, {1366, 768, 40}};
    for (const TScreen& s : screens) {
        SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H) + " less " + std::to_string(s.TaskBar));
        TPlatformFacts facts;
        facts.Screen = {s.W, s.H};
        facts.WorkArea = {0, 0, s.W, s.H - s.TaskBar};
        SetPlatformFacts(facts);
        MakeBoth(false);
        const TDesignLayout main = RecordDesign(Form1, 1210, 736), pain = RecordDesign(Form2, 1017, 602);
        Form1->Show();
        Form2->Show();
        App->ProcessMessages();
        ExpectFitted(Form1, main, facts.WorkArea);
        ExpectFitted(Form2, pain, facts.WorkArea);
        ExpectTabsInside(Form1->pgr1, facts.WorkArea);
        ExpectTextWhole(Form1, main);
        ExpectTextWhole(Form2, pain);
        TearDown();
        SetUp();
    }
    ResetPlatformFacts();
}

}  // namespace
}  // namespace dcs::apptest
