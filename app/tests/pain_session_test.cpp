// The pain-relief session on plain control records, forty unnamed generators, an output
// and its timer on a manual clock: zone taps, the countdown and its end, the sliders.
#include "app/PainSession.h"
#include "app/tests/SessionFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dcs::apptest {
namespace {

// The session gets forty generators owned by the fixture, with the preset name and frequencies
// written into fixture fields so the tests can read which preset was chosen.
class PainSessionTest : public HeadlessApp {
protected:
    void SetUp() override
    {
        HeadlessApp::SetUp();
        TPainAudio audio;
        // Sg and Sgr generators for pair k are made one after the other and kept alive by Owned.
        for (int k = 0; k < PresetPairCount; ++k) {
            Owned.emplace_back(Create<TAUSignalGen>(nullptr));
            audio.Pairs.Sg[size_t(k)] = Owned.back().get();
            Owned.emplace_back(Create<TAUSignalGen>(nullptr));
            audio.Pairs.Sgr[size_t(k)] = Owned.back().get();
        }
        audio.Pairs.Name = &PresetName;
        audio.Pairs.Frequencies = &PresetFrequencies;
        audio.Out1 = Out1.get();
        Out1->SetEnabled(false);
        // A copy of the generator pointers is kept so tests can reach them after audio is handed
        // to the session.
        Pairs = audio.Pairs;
        Timer.reset(Create<TTimer>(nullptr));
        Timer->SetEnabled(false);
        Timer->SetOnTimer([this](TObject*) { Session->TimerTick(); });
        // Prepare turns these into amplitudes of 300 and 700, position times 10.
        Plate.P = 30;
        Audio.P = 70;
        TPainSessionView view {&Time, &Plate, &Audio, &TimeLed, &PlateLed, &AudioLed, Timer.get(), {}};
        // Pictures are not loaded; each request is recorded as "zone:file", zones numbered head 0,
        // body 1, legs 2.
        view.LoadPicture = [this](TPainZone AZone, const std::string& AFile) {
            Loads.push_back(std::to_string(AZone) + ":" + AFile);
        };
        // Two zones start on so that Prepare's turning every zone off can be seen.
        Model.PainZone = {true, false, true};
        Session = std::make_unique<TPainSession>(audio, std::move(view), Model);
        Session->Prepare();
    }
    void TearDown() override
    {
        // The session goes before the timer and the generators it points at.
        Session.reset();
        Timer.reset();
        Owned.clear();
        HeadlessApp::TearDown();
    }
    void Seconds(int ASeconds)
    {
        for (int i = 0; i < ASeconds; ++i) {
            Clock.Advance(1000);
            App->ProcessMessages();
        }
    }
    std::vector<int32_t> Amplitudes(const std::array<TAUSignalGen*, PresetPairCount>& AGenerators) const
    {
        std::vector<int32_t> r;
        for (TAUSignalGen* g : AGenerators)
            r.push_back(g->Amplitude());
        return r;
    }
    static std::vector<int32_t> All(int32_t AValue) { return std::vector<int32_t>(PresetPairCount, AValue); }
    // Playing and Silent each need all three flags to agree; a mixed state fails both.
    bool Playing() const { return Model.PainSessionRunning && Out1->Enabled() && Timer->Enabled(); }
    bool Silent() const { return !Model.PainSessionRunning && !Out1->Enabled() && !Timer->Enabled(); }

    std::vector<TOwned<TAUSignalGen>> Owned;
    TOwned<TAUAudioOut> Out1 {Create<TAUAudioOut>(nullptr)};
    TOwned<TTimer> Timer;
    TPresetPairs Pairs;
    std::string PresetName;
    TPairFrequencies PresetFrequencies {};
    FakeSlider Time, Plate, Audio;
    FakeLed TimeLed, PlateLed, AudioLed;
    std::vector<std::string> Loads;
    TPainWindowModel Model;
    std::unique_ptr<TPainSession> Session;
};

TEST_F(PainSessionTest, PrepareTurnsEveryZoneOffAndPlaysAtTheSlidersLevels)
{
    EXPECT_EQ(Model.PainZone, (TPainZones {}));
    EXPECT_EQ(Loads, (std::vector<std::string> {"0:HeadOff.jpg", "1:BodyOff.jpg", "2:LegsOff.jpg"}));
    EXPECT_EQ(Amplitudes(Pairs.Sg), All(300));
    EXPECT_EQ(Amplitudes(Pairs.Sgr), All(700));
    EXPECT_TRUE(Silent());
}

// Each tap restarts the session from the slider's length on the new combination's preset;
// the tap that leaves no zone on stops it without a message.
TEST_F(PainSessionTest, EachTapRestartsTheSessionOnItsCombinationsPreset)
{
    // With a 5 minute length every tap must reset the countdown to 300 s and 5 minutes, even after
    // the 2 s run before it.
    Time.P = 5;
    struct Step {
        TPainZone Tapped;
        TPainZones Zones;
        const char* Picture;
        const char* Preset;  // null: nothing plays
    };
    const Step steps[] = {
        {pzHead, {true, false, false}, "0:HeadOn.jpg", "Head and Neck Pain"},
        {pzBody, {true, true, false}, "1:BodyOn.jpg", "Head and Body Pain"},
        {pzLegs, {true, true, true}, "2:LegsOn.jpg", "All Pain"},
        {pzHead, {false, true, true}, "0:HeadOff.jpg", "Body and Lower Body Pain"},
        {pzBody, {false, false, true}, "1:BodyOff.jpg", "Lower Body Pain"},
        {pzLegs, {false, false, false}, "2:LegsOff.jpg", nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Picture);
        Seconds(2);
        Session->ZoneTap(s.Tapped);
        EXPECT_EQ(Model.PainZone, s.Zones);
        EXPECT_EQ(Loads.back(), s.Picture);
        EXPECT_EQ(Model.Countdown.Seconds, 300);
        EXPECT_EQ(Model.Countdown.Minutes, 5);
        if (s.Preset) {
            EXPECT_TRUE(Playing());
            EXPECT_EQ(PresetName, s.Preset);
        } else {
            EXPECT_TRUE(Silent());
            EXPECT_EQ(TimeLed.V, 500);
        }
    }
    // Lower Body Pain still tunes the pairs: only the output went off.
    EXPECT_TRUE(Pairs.Sg[0]->Enabled());
    EXPECT_EQ(Pairs.Sgr[2]->Frequency(), 111.5);
    EXPECT_TRUE(Boxes.empty());
    // With no zone on, Start must leave everything silent.
    Session->StartClick();
    EXPECT_TRUE(Silent()) << "no zone on: nothing starts";
}

TEST_F(PainSessionTest, AFiveMinuteSessionEndsAfterThreeHundredTicksWithItsMessage)
{
    Time.P = 5;
    Session->ZoneTap(pzLegs);
    Seconds(1);
    // One tick into five minutes shows 4:59 as 459.
    EXPECT_EQ(TimeLed.V, 459);
    Seconds(298);
    EXPECT_EQ(TimeLed.V, 1);
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(Boxes.empty());
    // The 300th tick ends the session with one message and resets the countdown to 300 s for the
    // next start; five more seconds bring no second message since the timer is off.
    Seconds(1);
    EXPECT_EQ(Boxes,
              std::vector<std::string> {"Dorvaquent Pain Relief Session Finished: Your current session has "
                                        "been completed..."});
    EXPECT_TRUE(Silent());
    EXPECT_EQ(TimeLed.V, 500);
    EXPECT_EQ(Model.Countdown.Seconds, 300);
    Seconds(5);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(PainSessionTest, TheSlidersSetTheirLedsAndTheirSidesAmplitudes)
{
    // 33.75 * 10 = 337.5 becomes 337: the fraction is dropped, not rounded up to 338.
    Session->PlateChanged(33.75);
    EXPECT_EQ(PlateLed.V, 33.75);
    EXPECT_EQ(Amplitudes(Pairs.Sg), All(337));
    EXPECT_EQ(Amplitudes(Pairs.Sgr), All(700));
    Session->AudioChanged(85);
    EXPECT_EQ(AudioLed.V, 85);
    EXPECT_EQ(Amplitudes(Pairs.Sgr), All(850));
    EXPECT_EQ(Amplitudes(Pairs.Sg), All(337));
    // ShowPlateLevel updates the LED alone and leaves the amplitudes at 337.
    Session->ShowPlateLevel(10);
    EXPECT_EQ(PlateLed.V, 10);
    EXPECT_EQ(Amplitudes(Pairs.Sg), All(337));

    // The time slider stops a running session and shows the new length, which the next
    // start counts.
    Session->ZoneTap(pzHead);
    Seconds(3);
    Time.P = 10;
    Session->TimeChanged(10);
    EXPECT_TRUE(Silent());
    EXPECT_EQ(TimeLed.V, 1000);
    // The new length of 10 minutes is 600 s, and it stays there because the timer is off.
    EXPECT_EQ(Model.Countdown.Seconds, 600);
    Seconds(5);
    EXPECT_EQ(Model.Countdown.Seconds, 600);
    EXPECT_TRUE(Boxes.empty());
}

}  // namespace
}  // namespace dcs::apptest
