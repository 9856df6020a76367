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
    // At 144 DPI the windows, scaled by one and a half, would outgrow even a common screen:
    // they are enlarged only as far as the screen holds them, so their text stays whole on
    // a small screen too.
    struct TScreen {
        int W, H, TaskBar, Dpi;
    };
    const TScreen screens[] = {{1024, 600, 40, 96}, {1024, 600, 0, 96},    {1280, 720, 40, 96},
                               {1366, 768, 40, 96}, {1920, 1080, 40, 144}, {1024, 600, 40, 144}};
    for (const TScreen& s : screens) {
        SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H) + " less " + std::to_string(s.TaskBar) + " at " +
                     std::to_string(s.Dpi) + " DPI");
        TPlatformFacts facts;
        facts.Screen = {s.W, s.H};
        facts.WorkArea = {0, 0, s.W, s.H - s.TaskBar};
        facts.DpiX = facts.DpiY = s.Dpi;
        SetPlatformFacts(facts);
        MakeBoth(false);
        // The layouts as read, at the screen's DPI: what the controls are scaled from.
        const TDesignLayout main = RecordDesign(Form1, Form1->ClientWidth(), Form1->ClientHeight()),
                            pain = RecordDesign(Form2, Form2->ClientWidth(), Form2->ClientHeight());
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
