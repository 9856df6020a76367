// The Auto, Manual and About pages' controls in the main window: as laid out, and driving
// the Auto and Manual sessions and the companion buttons.
#include "app/tests/MainFormFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace dcs {
namespace {

using apptest::MainFormTest;
using apptest::Named;
using namespace smooth;

TEST_F(MainFormTest, TheAutoManualAndAboutPagesControls)
{
    Make();
    // Page 0 means the Auto tab (SXPage) and 1 the Manual tab (pgManual).
    struct Slider {
        const char* Name;
        TSmoothTrackBarDirection Direction;
        double Minimum, Maximum, Step, Position;
        int Page;
    };
    for (const Slider& s :
         {Slider {"tbSXTime", dVertical, 10, 30, 10, 20, 0}, Slider {"tbSetManFreq", dHorizontal, 4, 47, 1, 33, 1},
          Slider {"tbPlateMan", dVertical, 0, 100, 5, 50, 1}, Slider {"tbSetTimeMan", dHorizontal, 5, 30, 5, 20, 1}}) {
        auto* t = Named<TSmoothTrackBar>(Form, s.Name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Direction(), s.Direction) << s.Name;
        EXPECT_EQ(t->Minimum(), s.Minimum) << s.Name;
        EXPECT_EQ(t->Maximum(), s.Maximum) << s.Name;
        EXPECT_EQ(t->Step(), s.Step) << s.Name;
        EXPECT_EQ(t->Position(), s.Position) << s.Name;
        EXPECT_EQ(t->Parent(), s.Page == 0 ? Form->SXPage : Form->pgManual) << s.Name;
    }
    // The manual frequency slider shows its position in a tooltip instead of printing values.
    EXPECT_FALSE(Form->tbSetManFreq->ShowValues());
    EXPECT_TRUE(Form->tbSetManFreq->PositionToolTip());
    struct Led {
        const char* Name;
        const char* Format;
        double Value;
    };
    // Time LEDs pack minutes and seconds, so 2000 is 20:00 and matches the time sliders' position
    // of 20.
    for (const Led& l : {Led {"ledSXTime", "00:00", 2000}, Led {"ledManFreq", "00", 33}, Led {"ledPlateMan", "000", 50},
                         Led {"ledTimeMan", "00:00", 2000}}) {
        auto* led = Named<TSmoothLedLabel>(Form, l.Name);
        ASSERT_NE(led, nullptr);
        EXPECT_EQ(led->Caption()->Format(), l.Format) << l.Name;
        EXPECT_EQ(led->Caption()->Value(), l.Value) << l.Name;
    }
    struct Caption {
        const char* Name;
        const char* Text;
    };
    for (const Caption& c : {Caption {"btnSXStart", "Start Body Session"},
                             Caption {"btnSXStop", "Stop"},
                             Caption {"btnZanter", "Start Zanterhol"},
                             Caption {"btnOsmer", "Start Osmerlaine"},
                             Caption {"btnUltra", "Ultra"},
                             Caption {"btnHigh", "High"},
                             Caption {"btnMedium", "Medium"},
                             Caption {"btnLow", "Low"},
                             Caption {"btnManStart", "Start"},
                             Caption {"btnManStop", "Stop"},
                             Caption {"btnOsmerM", "Start Osmerlaine"},
                             Caption {"btnZanterM", "Start Zanterhol"},
                             Caption {"btnUpdate", "Check for Updates"},
                             Caption {"btnWebsite", "Go to Dorvaquent Website"},
                             Caption {"Label10", "Set Time (Minutes)"},
                             Caption {"lblSXInfo", "Tap the body section to target. "},
                             Caption {"Label11", "Swipe RIGHT to target whole body."},
                             Caption {"Label15", "Intensity"},
                             Caption {"Label14", "Set Frequency (Hz)"},
                             Caption {"Label12", "Plate Intensity"},
                             Caption {"Label13", "Set Time (Minutes)"}}) {
        auto* control = Named<TControl>(Form, c.Name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Caption(), c.Text) << c.Name;
    }
    for (const char* image : {"imSXHead", "imSXBody", "imSXLegs"})
        EXPECT_EQ(Named<TImage>(Form, image)->Parent(), Named<TPanel>(Form, "Panel1"));
    // The array follows the intensity values' order, since each index i is compared with inMedium.
    // Only Medium starts down.
    const TSmoothToggleButton* intensity[] = {Form->btnUltra, Form->btnHigh, Form->btnMedium, Form->btnLow};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(intensity[i]->Down(), i == inMedium);
}

// Each page's Start disables the other page's tab and its Stop enables it again; the
// intensity toggles are exclusive and set the Auto mixer's gain; a tapped zone is the
// one whose timer Start runs.
TEST_F(MainFormTest, TheAutoAndManualControlsDriveTheirSessions)
{
    Make();
    TForm1& p = *Form;
    TSmoothTabPage* autoTab = Form->SXPage;
    TSmoothTabPage* manualTab = Form->pgManual;

    // Moving the plate slider updates its LED at once.
    p.tbPlateMan->SetPosition(25);
    EXPECT_EQ(p.ledPlateMan->Caption()->Value(), 25.0);
    // Manual Start disables the Auto tab and starts its output and left signal at amplitude 1000.
    p.btnManStart->OnClick(p.btnManStart);
    EXPECT_FALSE(autoTab->TabEnabled());
    EXPECT_TRUE(Form->outMan->Enabled());
    EXPECT_EQ(Named<TAUSignalGen>(Form, "sgmL")->Amplitude(), 1000);
    Clock.Advance(1000);
    App->ProcessMessages();
    // One second off the slider's 20 minutes: 19:59.
    EXPECT_EQ(p.ledTimeMan->Caption()->Value(), 1959.0);
    p.btnManStop->OnClick(p.btnManStop);
    EXPECT_TRUE(autoTab->TabEnabled());
    EXPECT_FALSE(Form->outMan->Enabled());

    // Down is set before OnClick, as a user press would leave it. The handler lifts Medium and
    // sets the Auto mixer's first gain to 1.0.
    p.btnUltra->SetDown(true);
    p.btnUltra->OnClick(p.btnUltra);
    EXPECT_FALSE(p.btnMedium->Down());
    EXPECT_EQ(Form->mixSX->Channels()->GetItem(0)->Coefficient(), 1.0);

    p.imSXLegs->OnClick(p.imSXLegs);  // no pictures installed: the tap still counts
    // The legs are the third of four zones.
    EXPECT_EQ(Form->Model.AutoZone, (std::array<bool, 4> {false, false, true, false}));
    // With the legs zone chosen, Start runs tmLB and leaves tmWB off.
    p.btnSXStart->OnClick(p.btnSXStart);
    EXPECT_FALSE(manualTab->TabEnabled());
    EXPECT_TRUE(Form->tmLB->Enabled());
    EXPECT_FALSE(Form->tmWB->Enabled());
    Clock.Advance(1000);
    App->ProcessMessages();
    EXPECT_EQ(p.ledSXTime->Caption()->Value(), 1959.0);
    p.tbSXTime->SetPosition(30);  // moving the length stops the session
    EXPECT_TRUE(manualTab->TabEnabled());
    EXPECT_FALSE(Form->tmLB->Enabled());
    EXPECT_FALSE(Form->outSX->Enabled());
    // The session stops and the display takes the new 30 minutes: 3000.
    EXPECT_EQ(p.ledSXTime->Caption()->Value(), 3000.0);
}

// A preset page's Stop leaves a running Auto or Manual session to its own page: moving
// that page's time slider still stops it (it played on, its display counting down from
// the new length). Every preset page's Stop runs the same steps.
TEST_F(MainFormTest, APresetStopLeavesTheAutoAndManualSessionsToTheirTimeSliders)
{
    Make();
    TForm1& p = *Form;
    // A zone must be tapped before the Auto Start has a timer to run.
    p.imSXLegs->OnClick(p.imSXLegs);
    const struct {
        TSmoothButton* Start;
        TSmoothButton* PresetStop;
        TSmoothTrackBar* Time;
        TSmoothLedLabel* Led;
        TTimer* Timer;
        TAUAudioOut* Out;
    } pages[] = {
        {p.btnSXStart, Named<TSmoothButton>(Form, "btnStop"), p.tbSXTime, p.ledSXTime, p.tmLB, p.outSX},
        {p.btnManStart, Named<TSmoothButton>(Form, "btnStopM"), p.tbSetTimeMan, p.ledTimeMan, p.tmMan, p.outMan},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Start->Name());
        page.Start->OnClick(page.Start);  // fades in for 2 s
        Clock.Advance(1000);
        App->ProcessMessages();
        // The preset page's Stop must leave this session's timer and output running.
        page.PresetStop->OnClick(page.PresetStop);
        EXPECT_TRUE(page.Timer->Enabled());
        EXPECT_TRUE(page.Out->Enabled());
        page.Time->SetPosition(10);
        EXPECT_FALSE(page.Timer->Enabled());
        EXPECT_FALSE(page.Out->Enabled());
        Clock.Advance(5000);
        App->ProcessMessages();
        // Moving the slider to 10 stopped the session, so 10:00 still shows after 5 s.
        EXPECT_EQ(page.Led->Caption()->Value(), 1000.0);
    }
}

TEST_F(MainFormTest, AnInstalledCompanionEnablesItsTwoButtons)
{
    // A fake Zanterhol is placed under a temporary PROGRAMFILES that is set only while Make runs.
    // Osmerlaine is not installed, so its buttons stay disabled.
    std::filesystem::create_directories(Dir / "pf" / "Zanterhol");
    std::ofstream(Dir / "pf" / "Zanterhol" / "Zanterhol.exe") << "#!/bin/sh\n";
    setenv("PROGRAMFILES", (Dir / "pf").c_str(), 1);
    Make();
    unsetenv("PROGRAMFILES");
    const TForm1& p = *Form;
    EXPECT_TRUE(p.btnZanter->Enabled());
    EXPECT_TRUE(p.btnZanterM->Enabled());
    EXPECT_FALSE(p.btnOsmer->Enabled());
    EXPECT_FALSE(p.btnOsmerM->Enabled());
}

}  // namespace
}  // namespace dcs
