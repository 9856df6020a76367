// The Auto page on a headless GUI thread: zone and intensity choices, Start with its
// fade-in, Stop, the time slider and the zone timers on a manual clock.
#include "app/AutoPage.h"
#include "app/tests/SessionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace dcs::apptest {
namespace {

// Builds a TAutoPage over a real generator, mixer and output plus fake slider, LED and intensity
// toggles, with one fixture-owned timer per zone whose tick calls back into the page. The view's
// callbacks record whether the manual tab is enabled and which pictures were asked for, so tests
// read the page's effects from fields.
class AutoPageTest : public HeadlessApp {
protected:
    void SetUp() override
    {
        HeadlessApp::SetUp();
        // The mixer's only channel starts at 0.6, which the intensity test expects for medium, the
        // toggle pressed at the start.
        MixSX->Channels()->Add()->SetCoefficient(0.6);
        // Generator and output start off so a test sees Start turn them on and Stop turn them off
        // again.
        SgSX->SetEnabled(false);
        OutSX->SetEnabled(false);
        TAutoPageView view;
        view.Time = &Slider;
        view.TimeLed = &Led;
        for (int i = 0; i < IntensityCount; ++i)
            view.Intensity[size_t(i)] = &Intensity[size_t(i)];
        Intensity[inMedium].IsDown = true;
        for (int z = 0; z < AutoZoneCount; ++z) {
            // Each timer starts disabled and captures its own zone number; it only fires when the
            // page enables it and Seconds() advances the manual clock. The tick reads Page when it
            // fires, which is after the page is built.
            Timers[size_t(z)].reset(Create<TTimer>(nullptr));
            Timers[size_t(z)]->SetEnabled(false);
            Timers[size_t(z)]->SetOnTimer([this, z](TObject*) { Page->TimerTick(TAutoZone(z)); });
            view.ZoneTimers[size_t(z)] = Timers[size_t(z)].get();
        }
        view.SetManualTabEnabled = [this](bool AValue) { ManualTab = AValue; };
        // Records each request as "zone number:file", e.g. azBody with SXBodyOn.jpg gives
        // "1:SXBodyOn.jpg". With MissingPictures set it throws after recording, so the attempt is
        // still listed.
        view.LoadPicture = [this](TAutoZone AZone, const std::string& AFile) {
            Loads.push_back(std::to_string(AZone) + ":" + AFile);
            if (MissingPictures)
                throw std::runtime_error("no picture " + AFile);
        };
        Model.AutoZone[azWholeBody] = true;
        // A countdown reset with 20 shows 19:59 (LED 1959) after one tick in the first test.
        Model.AutoCountdown.Reset(20);
        Page = std::make_unique<TAutoPage>(TAutoAudio {SgSX.get(), MixSX.get(), OutSX.get()}, std::move(view), Model);
    }
    void TearDown() override
    {
        // The page holds raw pointers to the timers through the view, so it is destroyed before
        // them, and the app is torn down last.
        Page.reset();
        for (auto& t : Timers)
            t.reset();
        HeadlessApp::TearDown();
    }
    // Enabled flags in zone order head, body, legs, whole body; index 3 is the whole-body timer.
    std::vector<bool> TimersOn() const
    {
        std::vector<bool> on;
        for (const auto& t : Timers)
            on.push_back(t->Enabled());
        return on;
    }
    // Advances the manual clock by 1000 per second and processes messages, so any enabled timer
    // that is due fires inside this call.
    void Seconds(int ASeconds)
    {
        Clock.Advance(1000 * ASeconds);
        App->ProcessMessages();
    }
    double Coefficient() const { return MixSX->Channels()->GetItem(0)->Coefficient(); }

    TOwned<TAUSignalGen> SgSX {Create<TAUSignalGen>(nullptr)};
    TOwned<TAUAudioMixer> MixSX {Create<TAUAudioMixer>(nullptr)};
    TOwned<TAUAudioOut> OutSX {Create<TAUAudioOut>(nullptr)};
    std::array<TOwned<TTimer>, AutoZoneCount> Timers;
    FakeSlider Slider;
    FakeLed Led;
    std::array<FakeToggle, IntensityCount> Intensity {};
    TMainWindowModel Model;
    bool ManualTab = true;
    bool MissingPictures = false;
    std::vector<std::string> Loads;
    std::unique_ptr<TAutoPage> Page;
};

TEST_F(AutoPageTest, StartFadesInThenTheZoneTimerTicksOnceAndAStopEndsIt)
{
    const auto before = std::chrono::steady_clock::now();
    Page->StartClick();
    // The fade-in runs on the real clock inside StartClick, so the call returns no sooner than two
    // seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(SgSX->Amplitude(), 2000);
    EXPECT_DOUBLE_EQ(SgSX->Frequency(), 33.3);
    EXPECT_TRUE(SgSX->Enabled());
    EXPECT_TRUE(OutSX->Enabled());
    EXPECT_TRUE(Model.SessionRunning);
    EXPECT_FALSE(ManualTab);
    EXPECT_EQ(TimersOn(), (std::vector<bool> {false, false, false, true}));

    // The time the fade-in took arrives as one tick: the display reads 19:59.
    Seconds(3);
    EXPECT_EQ(Led.V, 1959);
    EXPECT_EQ(SgSX->Frequency(), 21);
    EXPECT_EQ(SgSX->Amplitude(), 1200);

    // A second Start with another zone runs that zone's timer alone.
    Page->ZoneTap(azLegs);
    Page->StartClick();
    EXPECT_EQ(TimersOn(), (std::vector<bool> {false, false, true, false}));
    // One more second: the LED still reads 19:59 while the legs tick sets 30 Hz at 600.
    Seconds(1);
    EXPECT_EQ(Led.V, 1959);
    EXPECT_EQ(SgSX->Frequency(), 30);
    EXPECT_EQ(SgSX->Amplitude(), 600);

    // Moving the slider stops the session and shows the new length.
    Slider.P = 10;
    Page->TimeChanged(10);
    EXPECT_FALSE(Model.SessionRunning);
    EXPECT_TRUE(ManualTab);
    EXPECT_FALSE(SgSX->Enabled());
    EXPECT_FALSE(OutSX->Enabled());
    EXPECT_EQ(TimersOn(), (std::vector<bool>(4, false)));
    EXPECT_EQ(Led.V, 1000);
    EXPECT_EQ(Model.AutoCountdown.Seconds, 600);
    // With every timer off, five seconds pass and nothing counts down.
    Seconds(5);
    EXPECT_EQ(Led.V, 1000);
}

TEST_F(AutoPageTest, StartWithNoZoneDoesNothing)
{
    // The first tap replaces whole body with head; the second tap on head clears it, leaving no
    // zone chosen.
    Page->ZoneTap(azHead);
    Page->ZoneTap(azHead);
    EXPECT_EQ(Model.AutoZone, (std::array<bool, 4> {}));
    const auto before = std::chrono::steady_clock::now();
    Page->StartClick();
    // Returning in under two seconds shows that no fade-in ran.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(Model.SessionRunning);
    EXPECT_FALSE(SgSX->Enabled());
    EXPECT_FALSE(OutSX->Enabled());
    EXPECT_TRUE(ManualTab);
    EXPECT_EQ(TimersOn(), (std::vector<bool>(4, false)));
}

TEST_F(AutoPageTest, SwipeAndTapsChooseOneZoneAndItsPictures)
{
    struct Step {
        const char* Action;  // "swipe" or a tapped zone
        TAutoZone Tapped;
        std::array<bool, 4> Zones;  // head, body, legs, whole body
        std::vector<std::string> Loads;
    };
    // Chosen zone's "SX…On" picture loads first, then the others' "Off" pictures. Tapping the
    // chosen head again clears it and reloads only its Off picture. The swipe loads three On
    // pictures in body, head, legs order.
    const Step steps[] = {
        {"tap", azBody, {false, true, false, false}, {"1:SXBodyOn.jpg", "0:HeadOff.jpg", "2:LegsOff.jpg"}},
        {"tap", azHead, {true, false, false, false}, {"0:SXHeadOn.jpg", "1:BodyOff.jpg", "2:LegsOff.jpg"}},
        {"tap", azHead, {false, false, false, false}, {"0:HeadOff.jpg"}},
        {"swipe", azWholeBody, {false, false, false, true}, {"1:SXBodyOn.jpg", "0:SXHeadOn.jpg", "2:SXLegsOn.jpg"}},
        {"tap", azLegs, {false, false, true, false}, {"2:SXLegsOn.jpg", "0:HeadOff.jpg", "1:BodyOff.jpg"}},
    };
    for (const Step& s : steps) {
        // Cleared each step so only that action's loads are compared.
        Loads.clear();
        if (std::string(s.Action) == "swipe")
            Page->WholeBody();
        else
            Page->ZoneTap(s.Tapped);
        EXPECT_EQ(Model.AutoZone, s.Zones) << s.Action << " " << s.Tapped;
        EXPECT_EQ(Loads, s.Loads) << s.Action << " " << s.Tapped;
    }
}

// The callback throws after the model is already updated: the throw still leaves the complete new
// choice, one zone, never a mix of old and new.
TEST_F(AutoPageTest, AMissingPictureLeavesTheChoiceWhole)
{
    MissingPictures = true;
    EXPECT_ANY_THROW(Page->ZoneTap(azBody));
    EXPECT_EQ(Model.AutoZone, (std::array<bool, 4> {false, true, false, false}));
    EXPECT_ANY_THROW(Page->WholeBody());
    EXPECT_EQ(Model.AutoZone, (std::array<bool, 4> {false, false, false, true}));
}

TEST_F(AutoPageTest, IntensityTogglesAreExclusive)
{
    struct Click {
        TIntensity Toggle;
        std::array<bool, 4> DownAfter;
        double Coefficient;
    };
    // Table order of DownAfter is ultra, high, medium, low: ultra 1.0, high 0.8, medium 0.6, low
    // 0.3. Releasing high leaves no toggle down and keeps 0.8.
    const Click clicks[] = {
        {inUltra, {true, false, false, false}, 1.0},
        {inLow, {false, false, false, true}, 0.3},
        {inHigh, {false, true, false, false}, 0.8},
        {inHigh, {false, false, false, false}, 0.8},  // released: nothing down, coefficient stays
        {inMedium, {false, false, true, false}, 0.6},
    };
    for (const Click& c : clicks) {
        // Flips the fake first, as the toolkit flips a toggle before its click handler runs.
        Intensity[size_t(c.Toggle)].IsDown = !Intensity[size_t(c.Toggle)].IsDown;
        Page->IntensityClick(c.Toggle);
        for (int i = 0; i < IntensityCount; ++i)
            EXPECT_EQ(Intensity[size_t(i)].IsDown, c.DownAfter[size_t(i)]) << c.Toggle << " " << i;
        EXPECT_DOUBLE_EQ(Coefficient(), c.Coefficient) << c.Toggle;
    }
    // Value 3 selects the same coefficient as low, 0.3; 1.5 and 4 leave it unchanged.
    Page->IntensitySelected(3);
    EXPECT_DOUBLE_EQ(Coefficient(), 0.3);
    Page->IntensitySelected(1.5);
    Page->IntensitySelected(4);
    EXPECT_DOUBLE_EQ(Coefficient(), 0.3);
}

}  // namespace
}  // namespace dcs::apptest
