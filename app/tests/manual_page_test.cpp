// The Manual page on a headless GUI thread with its countdown timer on a manual clock.
#include "app/ManualPage.h"
#include "app/tests/SessionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace dcs::apptest {
namespace {

// The page gets a real generator, output and timer, but fake sliders and LEDs whose values the
// tests set and read directly.
class ManualPageTest : public HeadlessApp {
protected:
    void SetUp() override
    {
        HeadlessApp::SetUp();
        // Generator and output start disabled, so the checks after StartClick show that it turned
        // them on.
        SgmL->SetEnabled(false);
        SgmL->SetAmplitude(2000);
        OutMan->SetEnabled(false);
        Timer.reset(Create<TTimer>(nullptr));
        Timer->SetEnabled(false);
        // The handler reaches Page only when a tick fires, so Page must exist before the timer is
        // enabled.
        Timer->SetOnTimer([this](TObject*) { Page->TimerTick(); });
        Plate.P = 50;
        Time.P = 20;
        TManualPageView view {
            &Plate, &Time, &FrequencyLed, &PlateLed, &TimeLed, Timer.get(), [this](bool AValue) { AutoTab = AValue; }};
        // The countdown is reset to the time slider's 20 before the page is made.
        Model.ManualCountdown.Reset(20);
        Page = std::make_unique<TManualPage>(TManualAudio {SgmL.get(), OutMan.get()}, std::move(view), Model);
    }
    void TearDown() override
    {
        // The page goes first, since it holds the timer and calls into it; the timer is freed only
        // after that.
        Page.reset();
        Timer.reset();
        HeadlessApp::TearDown();
    }
    // Each loop advances the manual clock by one second and pumps messages, giving the one-second
    // timer one tick.
    void Seconds(int ASeconds)
    {
        for (int i = 0; i < ASeconds; ++i) {
            Clock.Advance(1000);
            App->ProcessMessages();
        }
    }

    TOwned<TAUSignalGen> SgmL {Create<TAUSignalGen>(nullptr)};
    TOwned<TAUAudioOut> OutMan {Create<TAUAudioOut>(nullptr)};
    TOwned<TTimer> Timer;
    FakeSlider Plate, Time;
    FakeLed FrequencyLed, PlateLed, TimeLed;
    TMainWindowModel Model;
    bool AutoTab = true;
    std::unique_ptr<TManualPage> Page;
};

TEST_F(ManualPageTest, StartFadesInToThePlateIntensityAndSlidersActAtOnce)
{
    Plate.P = 100;
    const auto before = std::chrono::steady_clock::now();
    Page->StartClick();
    // StartClick returns only after its fade-in, at least 2 s, ending at 40 amplitude units per
    // plate percent: 100 gives 4000, and later 35 gives 1400.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(SgmL->Amplitude(), 4000);
    EXPECT_TRUE(SgmL->Enabled());
    EXPECT_TRUE(OutMan->Enabled());
    EXPECT_TRUE(Model.SessionRunning);
    EXPECT_FALSE(AutoTab);

    Page->FrequencyChanged(12);
    EXPECT_EQ(SgmL->Frequency(), 12);
    EXPECT_EQ(FrequencyLed.V, 12);
    Page->PlateChanged(35);
    EXPECT_EQ(SgmL->Amplitude(), 1400);
    EXPECT_EQ(PlateLed.V, 35);

    // 20:00 less one tick shows as 1959.
    Seconds(1);
    EXPECT_EQ(TimeLed.V, 1959);
    // A time change during a session stops everything, returns to the Auto tab and shows the new
    // length, 5 as 500.
    Time.P = 5;
    Page->TimeChanged(5);
    EXPECT_FALSE(Model.SessionRunning);
    EXPECT_TRUE(AutoTab);
    EXPECT_FALSE(SgmL->Enabled());
    EXPECT_FALSE(OutMan->Enabled());
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(TimeLed.V, 500);
}

TEST_F(ManualPageTest, AFiveMinuteSessionEndsOnItsLastTickWithTheMessage)
{
    Time.P = 5;
    Page->StartClick();
    // 299 ticks leave one second, shown as 1; the 300th tick ends the session with one message
    // box.
    Seconds(299);
    EXPECT_EQ(TimeLed.V, 1);
    EXPECT_TRUE(Boxes.empty());
    Seconds(1);
    EXPECT_EQ(Boxes,
              (std::vector<std::string> {"Dorvaquent Session Finished: Your Manual session has been completed..."}));
    EXPECT_FALSE(Model.SessionRunning);
    EXPECT_FALSE(OutMan->Enabled());
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(TimeLed.V, 500);
    EXPECT_TRUE(AutoTab);
}

}  // namespace
}  // namespace dcs::apptest
