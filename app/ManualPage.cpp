/*
 * Drives the Manual page's single tone. Start switches the generator, output and timer on and
 * fades to the plate slider's amplitude. The frequency and plate sliders retune or rescale the
 * tone at once. Each timer tick steps the shared ManualCountdown until it ends and the page stops
 * itself. Start and Stop also switch the Auto tab off and back on through the optional callback.
 */
#include "app/ManualPage.h"

#include "app/AutoSchedule.h"
#include "app/FadeIn.h"
#include "platform/controls/Dialogs.h"

namespace dcs {

const char* const ManualFinishedText = "Your Manual session has been completed...";

namespace {

constexpr double DefaultMinutes = 20;
constexpr double DefaultPlate = 50;

// An unbound slider falls back to its default, so the page still works without a time or plate
// control.
double PositionOf(const ISliderView* ASlider, double ADefault) { return ASlider ? ASlider->Position() : ADefault; }

}  // namespace

int32_t ManualAmplitude(double APlatePosition) { return int32_t(APlatePosition * 40); }

TManualPage::TManualPage(TManualAudio AAudio, TManualPageView AView, TMainWindowModel& AModel)
    : FAudio(AAudio), FView(std::move(AView)), FModel(AModel)
{
}

void TManualPage::ResetCountdown() { FModel.ManualCountdown.Reset(PositionOf(FView.Time, DefaultMinutes)); }

void TManualPage::StartClick()
{
    if (FView.SetAutoTabEnabled)
        FView.SetAutoTabEnabled(false);
    ResetCountdown();
    FModel.SessionRunning = true;
    // The generator is switched on at amplitude 1 rather than at its last level; only after that
    // does FadeIn raise it.
    FAudio.SgmL->SetAmplitude(1);
    FAudio.SgmL->SetEnabled(true);
    if (FView.Timer)
        FView.Timer->SetEnabled(true);
    FAudio.OutMan->SetEnabled(true);
    // The level the intensity display promises, not a fixed one.
    FadeIn(FAudio.SgmL, ManualAmplitude(PositionOf(FView.Plate, DefaultPlate)));
}

void TManualPage::StopClick()
{
    if (FView.SetAutoTabEnabled)
        FView.SetAutoTabEnabled(true);
    FModel.SessionRunning = false;
    if (FView.Timer)
        FView.Timer->SetEnabled(false);
    FAudio.SgmL->SetEnabled(false);
    FAudio.OutMan->SetEnabled(false);
    ResetCountdown();
    // Shows the slider's minutes times 100, so 20 minutes shows 2000.
    if (FView.TimeLed)
        FView.TimeLed->SetValue(PositionOf(FView.Time, DefaultMinutes) * 100);
}

void TManualPage::FrequencyChanged(double APosition)
{
    if (FView.FrequencyLed)
        FView.FrequencyLed->SetValue(APosition);
    FAudio.SgmL->SetFrequency(APosition);
}

void TManualPage::PlateChanged(double APosition)
{
    if (FView.PlateLed)
        FView.PlateLed->SetValue(APosition);
    FAudio.SgmL->SetAmplitude(ManualAmplitude(APosition));
}

void TManualPage::TimeChanged(double APosition)
{
    // A running session is stopped first, so a new time never changes a countdown already under
    // way.
    if (FModel.SessionRunning)
        StopClick();
    if (FView.TimeLed)
        FView.TimeLed->SetValue(APosition * 100);
    // A bound slider's position wins over the argument: 12.5 minutes gives Seconds 750 and Minutes
    // 12.
    const double position = PositionOf(FView.Time, APosition);
    FModel.ManualCountdown.Seconds = int32_t(position * 60);
    FModel.ManualCountdown.Minutes = int32_t(position);
}

void TManualPage::TimerTick()
{
    FModel.ManualCountdown.Step();
    if (FView.TimeLed)
        FView.TimeLed->SetValue(FModel.ManualCountdown.LedValue());
    // The page stops before the modal message box, so nothing plays while the box waits.
    if (FModel.ManualCountdown.Ended()) {
        FAudio.OutMan->SetEnabled(false);
        StopClick();
        MessageBoxW(0, ManualFinishedText, SessionFinishedCaption, MB_OK);
    }
}

}  // namespace dcs
