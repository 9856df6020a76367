// Preset toggles, Stop, streaming labels, countdowns with the resonance hand-over, and
// the page sliders, on a manual clock.
#include "app/tests/SessionFixture.h"

namespace dcs {
namespace {

using apptest::SessionTest;

// An empty fixture that only names the toggle suite. All players, pages, toggles, the clock and
// the message boxes come from SessionTest.
class PresetToggleTest : public SessionTest {};

TEST_F(PresetToggleTest, EveryTogglePlaysItsIndexAndStartsItsPageTimer)
{
    // Looked up as stopOf[t.Page], so the list has to follow the page values' order. A row's own
    // Stop is what idles its page again before the next row.
    const TPresetPage stopOf[] = {ppEssentials, ppSports, ppMedical};
    // Each row presses, releases and then Stops its toggle, so the next row starts from an idle
    // page with no player held.
    for (int row = 0; row < PresetToggleCount; ++row) {
        const TPresetToggleInfo& t = PresetToggles[size_t(row)];
        SCOPED_TRACE(t.Name);
        // Players is indexed by preset index, not by row. Several rows can share one index, as the
        // shared-index test shows for 51.
        const size_t p = size_t(t.Index);
        // The first click presses the toggle. It creates a player for that index with its mixer
        // format enabled, and splitter outputs 0 and 1 are wired to the left and right mixers'
        // input at the same index.
        Click(t.Name);
        ASSERT_NE(Players[p], nullptr);
        EXPECT_EQ(Players[p]->Index, t.Index);
        EXPECT_TRUE(Players[p]->Mixer->AudioFormat()->Enabled());
        EXPECT_TRUE(MixLeft->InputPins()->GetPin(t.Index)->IsConnectedTo(Players[p]->Splitter->OutputPin(0)));
        EXPECT_TRUE(MixRight->InputPins()->GetPin(t.Index)->IsConnectedTo(Players[p]->Splitter->OutputPin(1)));
        EXPECT_TRUE(Model.Selected[p]);
        EXPECT_TRUE(TimerOn(t.Timer));
        // While any preset plays, every page shows its own streaming text, not only the toggle's
        // page.
        for (int page = 0; page < PresetPageCount; ++page) {
            EXPECT_TRUE(Pages[size_t(page)].Streaming.Shown);
            EXPECT_EQ(Pages[size_t(page)].Streaming.Caption, StreamingTexts[size_t(page)]);
        }
        // The second click releases the toggle. As the only holder it deletes the player and frees
        // the left mixer input.
        Click(t.Name);
        EXPECT_EQ(Players[p], nullptr);
        EXPECT_FALSE(Model.Selected[p]);
        EXPECT_FALSE(MixLeft->InputPins()->GetPin(t.Index)->IsConnected());
        EXPECT_EQ(TimerOn(t.Timer), !t.PausesTimer) << "only Muscle Pain pauses its countdown";
        for (auto& page : Pages)
            EXPECT_FALSE(page.Streaming.Shown);
        // A Stop on the toggle's own page stops the countdown whether or not the release paused
        // it.
        Sessions->StopClick(stopOf[t.Page]);
        EXPECT_FALSE(TimerOn(t.Timer));
    }
}

TEST_F(PresetToggleTest, ASharedIndexPlaysUntilItsLastToggleLetsGo)
{
    // Three toggles hold index 51. Only the first press creates the player, and each later press
    // adds a holder.
    Click("btnPain");
    PRSX* player = Players[51];
    Click("btnMusclePainSp");
    Click("btnPainMed");
    EXPECT_EQ(Players[51], player) << "later presses keep the playing player";
    EXPECT_EQ(Sessions->Holders(51), 3);
    // Stop lets go of only the toggles on its own page. The two remaining holders keep the player
    // alive.
    Sessions->StopClick(ppEssentials);  // releases btnPain only
    EXPECT_FALSE(Toggles[size_t(Row("btnPain"))].IsDown);
    EXPECT_EQ(Players[51], player);
    Click("btnPainMed");
    EXPECT_EQ(Players[51], player);
    EXPECT_TRUE(Model.Selected[51]);
    // Releasing the last holder deletes the player and clears the selection.
    Click("btnMusclePainSp");
    EXPECT_EQ(Players[51], nullptr);
    EXPECT_FALSE(Model.Selected[51]);
    // A release that holds nothing (pressed and let go outside) changes nothing.
    Click("btnPain");
    // The row is not a holder of 51, so this release must leave btnPain's player in place.
    Toggles[size_t(Row("btnMusclePainSp"))].IsDown = false;
    Sessions->ToggleClick(Row("btnMusclePainSp"));
    EXPECT_NE(Players[51], nullptr);
}

TEST_F(PresetToggleTest, MedicalMusclePainPausesOnlyAnOtherwiseIdlePage)
{
    // Edema keeps the Medical page busy, so releasing the Muscle Pain toggle must not pause its
    // timer.
    Click("btnEdema");
    Click("btnPainMed");
    Click("btnPainMed");
    EXPECT_TRUE(TimerOn(stMedical)) << "Edema still plays";
    Seconds(3);
    // The display packs minutes and seconds as minutes*100 + seconds, so 20:00 less three seconds
    // reads 1957.
    EXPECT_EQ(Pages[ppMedical].Time.V, 1957);
    Click("btnEdema");
    Click("btnPainMed");
    Click("btnPainMed");
    // Now nothing else plays on Medical, so the release pauses the countdown.
    EXPECT_FALSE(TimerOn(stMedical));
    Seconds(5);
    EXPECT_EQ(Pages[ppMedical].Time.V, 1957) << "paused where it stood";
    // Essentials: the Muscle Pain countdown is its own and pauses, resuming on a press.
    Click("btnPain");
    Seconds(2);
    Click("btnPain");
    EXPECT_FALSE(TimerOn(stPain));
    Click("btnPain");
    Seconds(1);
    // 1200 less the 2 s before the pause and the 1 s after the new press. A restart would have
    // read 1199.
    EXPECT_EQ(Model.Countdowns[stPain].Seconds, 1197);
}

TEST_F(PresetToggleTest, StopReleasesItsPageResetsItsCountdownsAndKeepsOtherPagesPlaying)
{
    Click("btnPain");
    Click("btnDWarmUp");
    Click("btnRelaxSp");
    Seconds(10);
    // The position is set without firing an event, so Stop reads it: the countdowns become 900 s
    // (15 × 60) and the display 1500 (15:00).
    Pages[ppEssentials].SetTime.P = 15;
    // Both outputs are on and a session is marked running, so the checks can show that Stop turns
    // the outputs off but leaves SessionRunning alone.
    Out1->SetEnabled(true);
    OutDR->SetEnabled(true);
    Model.SessionRunning = true;
    Sessions->StopClick(ppEssentials);
    EXPECT_FALSE(TimerOn(stPain));
    EXPECT_FALSE(TimerOn(stEssentials));
    EXPECT_TRUE(TimerOn(stSports));
    for (TSessionTimer t : {stPain, stEssentials}) {
        EXPECT_EQ(Model.Countdowns[t].Seconds, 900);
        EXPECT_EQ(Model.Countdowns[t].Minutes, 15);
        EXPECT_EQ(Model.Countdowns[t].Tick, 60);
    }
    EXPECT_EQ(Pages[ppEssentials].Time.V, 1500);
    // Slots 0 and 51 were filled by the Essentials toggles and are freed. Slot 33 (Sports) keeps
    // playing.
    EXPECT_EQ(Players[0], nullptr);
    EXPECT_EQ(Players[51], nullptr);
    EXPECT_NE(Players[33], nullptr);
    EXPECT_FALSE(Out1->Enabled());
    EXPECT_FALSE(OutDR->Enabled());
    EXPECT_EQ(Sg338->Amplitude(), 1000);
    EXPECT_TRUE(Model.SessionRunning);  // the Auto or Manual session is not the page's
    // Stop hides its label, but releasing the toggles shows all three again while a
    // Sports preset plays.
    EXPECT_TRUE(Pages[ppEssentials].Streaming.Shown);
    EXPECT_EQ(Pages[ppEssentials].Streaming.Caption, StreamingTexts[ppEssentials]);
    // The Sports countdown never stopped: 1200 less the 10 s played.
    EXPECT_EQ(Model.Countdowns[stSports].Seconds, 1190);
}

// One session of N minutes on the Sports page, tick by tick where something happens.
struct CountdownCase {
    // The session length written straight into the Sports time slider's position.
    int Minutes;
    bool StopFirst;  // a Stop before the start restores the resonance tone to 1000
};

class CountdownTest : public SessionTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, CountsDownHandsOverInTheLastMinuteAndEnds)
{
    const int n = GetParam().Minutes;
    Pages[ppSports].SetTime.P = n;
    if (GetParam().StopFirst)
        Sessions->StopClick(ppSports);
    // The fade is checked against this value: at second k of the last minute the amplitude is
    // start − 16k, floored at 0. From 1000 at k = 59 that gives 56.
    const int32_t start = Sg338->Amplitude();
    // Switched on so the test can see it turn off at the hand-over to the resonance output.
    Out1->SetEnabled(true);
    Click("btnWarmupSports");
    Seconds(1);
    // One second in, the display shows (n−1):59. For n = 5 that is 459.
    EXPECT_EQ(Pages[ppSports].Time.V, (n - 1) * 100 + 59);
    // The total reaches 60n − 60 s, leaving exactly one minute. For n = 20 this adds 1139 s to
    // reach 1140, and the display reads 100 (1:00).
    Seconds(60 * n - 60 - 1);
    EXPECT_EQ(Pages[ppSports].Time.V, 100);
    EXPECT_TRUE(Out1->Enabled());
    EXPECT_FALSE(OutDR->Enabled());
    EXPECT_EQ(Pages[ppSports].Streaming.Caption, StreamingTexts[ppSports]);
    // Through the last minute Out1 is off and OutDR is on, the amplitude fades 16 per tick, the
    // caption switches to the resonance text, and no box appears.
    for (int k = 1; k < 60; ++k) {  // 00:59 .. 00:01
        SCOPED_TRACE(k);
        Seconds(1);
        ASSERT_EQ(Pages[ppSports].Time.V, 60 - k);
        EXPECT_FALSE(Out1->Enabled());
        EXPECT_TRUE(OutDR->Enabled());
        EXPECT_EQ(Sg338->Amplitude(), std::max(0, start - 16 * k));
        EXPECT_EQ(Pages[ppSports].Streaming.Caption, ResonanceText);
        ASSERT_TRUE(Boxes.empty());
    }
    // At 60n seconds the session ends. One box, the timer stops, OutDR goes off, the amplitude
    // returns to 1000, the display returns to n:00, the toggle lifts, player slot 25 is freed and
    // the countdown is reset to 60n.
    Seconds(1);  // tick 60 N
    EXPECT_EQ(Boxes,
              std::vector<std::string> {"Dorvaquent Session Finished: Your current session has been completed..."});
    EXPECT_FALSE(TimerOn(stSports));
    EXPECT_FALSE(OutDR->Enabled());
    EXPECT_EQ(Sg338->Amplitude(), 1000);
    EXPECT_EQ(Pages[ppSports].Time.V, n * 100);
    EXPECT_FALSE(Toggles[size_t(Row("btnWarmupSports"))].IsDown);
    EXPECT_EQ(Players[25], nullptr);
    EXPECT_FALSE(Pages[ppSports].Streaming.Shown);
    EXPECT_EQ(Model.Countdowns[stSports].Seconds, 60 * n);
    // A stopped timer ticks no more, so no second box appears.
    Seconds(5);
    EXPECT_EQ(Boxes.size(), 1u);
}

// Test names become "5min" and "20min".
INSTANTIATE_TEST_SUITE_P(Minutes, CountdownTest, ::testing::Values(CountdownCase {5, true}, CountdownCase {20, false}),
                         [](const auto& info) { return std::to_string(info.param.Minutes) + "min"; });

TEST_F(SessionTest, TwoPagesCountOnTheirOwnAndShareTheResonanceOutput)
{
    Pages[ppSports].SetTime.P = 5;
    Pages[ppMedical].SetTime.P = 5;
    // Each Stop applies the 5-minute slider to its page. It also restores the resonance amplitude
    // to 1000, per CountdownCase.
    Sessions->StopClick(ppSports);
    Sessions->StopClick(ppMedical);
    Click("btnFlexibility");
    Seconds(3);
    Click("btnEdema");
    Click("btnCoreSp");  // a second press does not restart the countdown
    Seconds(1);
    // Sports started 3 s before Medical. The second Sports press left it counting from its first:
    // 4:56 against Medical's 4:59.
    EXPECT_EQ(Pages[ppSports].Time.V, 456);
    EXPECT_EQ(Pages[ppMedical].Time.V, 459);
    // Sports has run 244 s and Medical 241 s. Both are in their last minute, so each tick fades 16
    // per page: 1000 − 16 × (4 + 1) = 920.
    Seconds(240);  // Sports 4 s into its last minute, Medical 1 s into it
    EXPECT_EQ(Sg338->Amplitude(), 1000 - 16 * 5) << "two last minutes fade twice as fast";
    // Sports reaches 300 s and finishes with one box. Medical is at 297 s, so it reads 3.
    Seconds(56);  // Sports ends at 300
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Pages[ppMedical].Time.V, 3);
    EXPECT_NE(Players[40], nullptr);
    Seconds(1);
    EXPECT_TRUE(OutDR->Enabled()) << "the Medical last minute keeps the shared output on";
    // Restored by the Sports end, then faded by the Medical ticks after it.
    EXPECT_GE(Sg338->Amplitude(), 1000 - 2 * 16);
    EXPECT_LT(Sg338->Amplitude(), 1000);
    Seconds(2);
    EXPECT_EQ(Boxes.size(), 2u);
    // Medical reaches 300 s: its own box, and its display returns to 5:00.
    EXPECT_EQ(Pages[ppMedical].Time.V, 500);
}

TEST_F(SessionTest, SlidersSetTheGainsOfAll52InputsOnEitherEvent)
{
    // Reads the gains of all PresetCount mixer channels, to compare them against one expected
    // value.
    auto coefficients = [](TAUAudioMixer* m) {
        std::vector<double> c;
        for (int i = 0; i < PresetCount; ++i)
            c.push_back(m->Channels()->GetItem(i)->Coefficient());
        return c;
    };
    // A plate value of 75 sets every left gain to 0.75 (position/100). Medical and Sports share
    // the plate display; Essentials keeps its own.
    Sessions->PlateChanging(ppMedical, 75);
    EXPECT_EQ(coefficients(MixLeft.get()), std::vector<double>(PresetCount, 0.75));
    EXPECT_EQ(Pages[ppMedical].Plate.V, 75);
    EXPECT_EQ(Pages[ppSports].Plate.V, 75);
    EXPECT_EQ(Pages[ppEssentials].Plate.V, 0);
    // The audio slider drives the right mixer the same way: 30 gives 0.30.
    Sessions->AudioChanging(ppEssentials, 30);
    EXPECT_EQ(coefficients(MixRight.get()), std::vector<double>(PresetCount, 0.30));
    // A click beside the thumb fires only the "changed" event: the gain follows it too.
    Sessions->PlateChanged(ppSports, 5);
    EXPECT_EQ(coefficients(MixLeft.get()), std::vector<double>(PresetCount, 0.05));
    Sessions->AudioChanged(ppMedical, 100);
    EXPECT_EQ(coefficients(MixRight.get()), std::vector<double>(PresetCount, 1.0));
    EXPECT_EQ(Pages[ppMedical].Audio.V, 100);
}

TEST_F(SessionTest, ASetTimeClickOnAnyPageStopsAndRunsForTheTimeShown)
{
    // One toggle and its countdown for each page, so the same steps run on all three.
    for (auto [page, toggle, timer] :
         {std::tuple {ppEssentials, "btnMood", stEssentials}, std::tuple {ppSports, "btnMenSp", stSports},
          std::tuple {ppMedical, "btnKneePain", stMedical}}) {
        SCOPED_TRACE(toggle);
        Click(toggle);
        Seconds(7);
        Pages[size_t(page)].SetTime.P = 25;  // a click beside the thumb: one step, "changed" only
        // The "changed" event alone stops the page: display 2500 (25:00), toggle lifted, timer
        // off, countdown reset to 1500 s = 25 × 60.
        Sessions->SetTimeChanged(page, 25);
        EXPECT_EQ(Pages[size_t(page)].Time.V, 2500);
        EXPECT_FALSE(Toggles[size_t(Row(toggle))].IsDown);
        EXPECT_FALSE(TimerOn(timer));
        EXPECT_EQ(Model.Countdowns[size_t(timer)].Seconds, 1500);
        // Dragging stops at the first change too.
        Click(toggle);
        Pages[size_t(page)].SetTime.P = 10;
        // A "changing" event during a drag also stops the page. The countdown is reset to 600 s =
        // 10 × 60 and the toggle's player slot is freed.
        Sessions->SetTimeChanging(page, 10);
        EXPECT_EQ(Model.Countdowns[size_t(timer)].Seconds, 600);
        EXPECT_EQ(Players[size_t(PresetToggles[size_t(Row(toggle))].Index)], nullptr);
    }
}

}  // namespace
}  // namespace dcs
