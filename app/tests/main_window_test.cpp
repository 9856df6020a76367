// The main window's pages and controls driving the sessions, and the sound a pressed
// toggle makes on the recorded device before and after a slider change.
#include "app/tests/AppAudioSupport.h"
#include "app/tests/MainFormFixture.h"
#include "testing/RealTimePlay.h"

#include <chrono>
#include <map>
#include <thread>

namespace dcs {
namespace {

using apptest::MainFormTest;
using apptest::Named;

TEST_F(MainFormTest, OpensOnTheAutoPageAndItsControlsDriveTheSessions)
{
    // UseDemoData is called before Make, as in the sound test below, so the window is built with
    // the demo data already in place.
    UseDemoData();
    Make();
    TForm1& pg = *Form;
    // The two arrays are read in step, page i against caption i, and the comparison is exact, so
    // the trailing blanks in each caption must match what the window stores.
    const TSmoothTabPage* pages[] = {pg.SXPage, pg.pgManual, pg.pgGeneral, pg.pgSports,
                                     pg.pgMed,  pg.pgAbout,  pg.pgExit};
    const char* captions[] = {"Auto ", "Manual ", "Essentials  ", "Sports   ", "Medical   ", "About ", "Exit   "};
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_EQ(pages[i]->Caption(), captions[i]);
    EXPECT_EQ(pg.pgr1->ActivePage(), pg.SXPage);
    EXPECT_EQ(Form->Icon()->Width(), 64) << "the icon shows its largest image";
    // Every preset page starts with its time LED at 2000 (a 20 minute length shown as minutes
    // times 100), its plate LED at 50 and the Streaming label hidden until something plays.
    for (const TPresetPageControls& c : pg.PresetPages) {
        EXPECT_EQ(c.Stop->Picture()->Width(), 64) << "the stop picture";
        EXPECT_EQ(c.TimeLed->Caption()->Value(), 2000.0);
        EXPECT_EQ(c.PlateLed->Caption()->Value(), 50.0);
        EXPECT_FALSE(c.Streaming->Visible());
    }
    // The toggle buttons must sit in the same order as the PresetToggles table, row for row, by
    // name and by caption.
    for (int row = 0; row < PresetToggleCount; ++row) {
        EXPECT_EQ(pg.PresetToggleButtons[size_t(row)]->Name(), PresetToggles[size_t(row)].Name);
        EXPECT_EQ(pg.PresetToggleButtons[size_t(row)]->Caption(), PresetToggles[size_t(row)].Caption);
    }

    // Setting the down state before calling OnClick lets the handler see the button as pressed;
    // the first row's toggle is expected to fill Players[0] and start the tmEss timer.
    smooth::TSmoothToggleButton* warmUp = pg.PresetToggleButtons[0];
    warmUp->SetDown(true);
    warmUp->OnClick(warmUp);
    EXPECT_NE(Players[0], nullptr);
    EXPECT_TRUE(Form->tmEss->Enabled());
    EXPECT_TRUE(pg.PresetPages[ppMedical].Streaming->Visible());
    EXPECT_EQ(pg.PresetPages[ppMedical].Streaming->Caption()->Text(), "Streaming Your Medical Selection(s)...");
    // Writing a position fires the "changed" event: the gain follows it.
    pg.PresetPages[ppSports].Plate->SetPosition(75);
    EXPECT_EQ(pg.PresetPages[ppSports].PlateLed->Caption()->Value(), 75.0);
    // The plate position becomes a gain of position / 100: 75 gives a coefficient of 0.75 on
    // channel 17 of mixLeft.
    EXPECT_EQ(Form->mixLeft->Channels()->GetItem(17)->Coefficient(), 0.75);
    // One manual second plus a message pump lets the one-second timer tick once: the Essentials
    // countdown goes from 20:00 to 19:59, shown as 1959.
    Clock.Advance(1000);
    App->ProcessMessages();
    EXPECT_EQ(pg.PresetPages[ppEssentials].TimeLed->Caption()->Value(), 1959.0);

    // Showing the Exit page ends everything.
    Form->Show();
    // The window is shown and its pending messages handled before the page switch, so the switch
    // is made on a showing window.
    App->ProcessMessages();
    pg.pgr1->SetActivePage(pg.pgExit);
    App->ProcessMessages();
    // Switching to Exit must both free the playing player and terminate the application.
    EXPECT_EQ(Players[0], nullptr);
    EXPECT_TRUE(App->Terminated());
}

// Each preset page's sliders, by their stored names, shown on their own LEDs alone.
TEST_F(MainFormTest, EachPresetSliderShowsItsValueOnItsOwnLed)
{
    Make();
    // Each row names a slider, its LED, a position to set and the value that LED must then show:
    // time sliders show the position times 100 (15 gives 1500), plate and audio sliders show the
    // position itself.
    const struct {
        const char* Slider;
        const char* Led;
        double Position, Shown;
    } moves[] = {
        {"tbSetTime", "ledTime", 15, 1500},   {"tbPlate", "ledPlate", 75, 75},   {"tbAudio", "ledAudio", 25, 25},
        {"tbSetTimeS", "ledTimeS", 25, 2500}, {"tbPlateS", "ledPlateS", 65, 65}, {"tbAudioS", "ledAudioS", 35, 35},
        {"tbSetTimeM", "ledTimeM", 10, 1000}, {"tbPlateM", "ledPlateM", 55, 55}, {"tbAudioM", "ledAudioM", 45, 45},
    };
    // The map starts from every LED's current value, so each step changes exactly one expected
    // entry.
    std::map<std::string, double> shown;
    for (const auto& m : moves)
        shown[m.Led] = Named<smooth::TSmoothLedLabel>(Form, m.Led)->Caption()->Value();
    for (const auto& m : moves) {
        SCOPED_TRACE(m.Slider);
        Named<smooth::TSmoothTrackBar>(Form, m.Slider)->SetPosition(m.Position);
        shown[m.Led] = m.Shown;
        // After each move all nine LEDs are checked, so a slider that writes another page's LED
        // fails here.
        for (const auto& [led, value] : shown)
            EXPECT_EQ(Named<smooth::TSmoothLedLabel>(Form, led)->Caption()->Value(), value) << led;
    }
}

class MainWindowSound : public MainFormTest {};

TEST_F(MainWindowSound, APressedToggleIsHeardAtTheSliderGainsWhichChangeLive)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "levels before and after a live change need the chain at real-time speed, "
                    "which the whole window's graph does not reach under ThreadSanitizer";
#endif
    UseDemoData();
    realtime::RealTimePlay([&] {
        // A play that ended early leaves its window behind.
        Free(Form);
        Form = nullptr;
        apptest::RecordingFolder folder("window");
        Make();
        TForm1& pg = *Form;
        // Polls every 20 ms, for at most 90 s, until both outputs have completed ABlocks blocks,
        // then asserts the count was reached.
        auto played = [&](uint64_t ABlocks) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            while ((Form->outLeft->CompletedBlocks() < ABlocks || Form->outRight->CompletedBlocks() < ABlocks) &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_GE(Form->outRight->CompletedBlocks(), ABlocks);
        };
        // The assert ties table row 15 to player index 21, which the later Players[21] check
        // relies on.
        smooth::TSmoothToggleButton* stretch = pg.PresetToggleButtons[15];  // btnStretch, index 21
        ASSERT_EQ(PresetToggles[15].Index, 21);
        stretch->SetDown(true);
        stretch->OnClick(stretch);
        // 14 blocks of 4096 samples at 22050 Hz are 57344 samples, about 2.6 s of sound before the
        // change.
        played(14);
        // The block count is taken before the sliders move, so the next wait plays 14 more blocks
        // after the change.
        const uint64_t changedAt = Form->outLeft->CompletedBlocks();
        // The test expects these two sliders, though on different pages, to change the gains of
        // the playing toggle: plate 50 to 100 doubles the left side, audio 50 to 25 halves the
        // right, a ratio of 4.
        pg.PresetPages[ppEssentials].Plate->SetPosition(100);
        pg.PresetPages[ppMedical].Audio->SetPosition(25);
        played(changedAt + 14);
        stretch->SetDown(false);
        stretch->OnClick(stretch);
        EXPECT_EQ(Players[21], nullptr);
        // The window is freed before the recordings are read back.
        Free(Form);
        Form = nullptr;

        // Each output must have left exactly one recording in the folder.
        const auto left = folder.Played(1), right = folder.Played(2);
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        // Before the change (the 7th to 14th block) 0.5 : 0.5, after it 1.0 : 0.25.
        const double f = 30 + 13 * 21 + 220 * 5;
        // Each measurement reads a window of 32768 samples (2^15, about 1.49 s at 22050 Hz) from
        // AStart and takes the spectrum's peak within 6 Hz of f.
        auto level = [&](const std::vector<float>& x, size_t AStart) {
            EXPECT_LE(AStart + 32768, x.size());
            return apptest::Spectrum(x.data() + AStart, 15, 22050).PeakNear(f, 6);
        };
        // The after-change window ends one block before the last sound, keeping it clear of the
        // release at the end of the recording.
        const size_t start = apptest::LastSound(left[0]) - 4096 - 32768;
        const auto [hzAfter, leftAfter] = level(left[0], start);
        const auto [hzR, rightAfter] = level(right[0], apptest::LastSound(right[0]) - 4096 - 32768);
        EXPECT_NEAR(hzAfter, f, 1.0);
        EXPECT_NEAR(leftAfter / rightAfter, 4.0, 0.04);
        // 4096 * 6 = 24576 plus 32768 samples ends at 57344, exactly the 14 blocks played before
        // the change.
        const auto [hzBefore, leftBefore] = level(left[0], 4096 * 6);
        const auto [hzRB, rightBefore] = level(right[0], 4096 * 6);
        EXPECT_NEAR(leftBefore / rightBefore, 1.0, 0.01);
        EXPECT_NEAR(leftAfter / leftBefore, 2.0, 0.02);
    });
}

}  // namespace
}  // namespace dcs
