/*
 * Drives the Auto page. The chosen body zone lives in the model's AutoZone flags: ZoneTap and
 * WholeBody set it and swap the zone pictures, and StartClick checks it, enables the generator and
 * output, switches on the chosen zone's timer and fades the tone in. Each timer tick hands the
 * countdown and cycle minute to the shared schedule through a tone adapter over the generator,
 * with StopClick as the way to end the session. The time slider stops a running session and resets
 * the countdown. The intensity controls set the gain of the mixer's first channel.
 */
#include "app/AutoPage.h"

#include "app/FadeIn.h"

namespace dcs {

// Indexed by TIntensity, so Ultra gives 1.0 and Low 0.3; the chosen value becomes the gain of
// channel 0 of the Auto mixer.
const std::array<double, IntensityCount> IntensityCoefficients {1.0, 0.8, 0.6, 0.3};

namespace {

constexpr double StartFrequency = 33.3;
// The amplitude FadeIn raises the generator to, after Start has set it to 1.
constexpr int FadeInTarget = 2000;

struct TZonePictures {
    const char* On;
    const char* Off;
};

// By TAutoZone; whole body lights the three others' "on" pictures.
constexpr std::array<TZonePictures, 3> Pictures {{
    {"SXHeadOn.jpg", "HeadOff.jpg"},
    {"SXBodyOn.jpg", "BodyOff.jpg"},
    {"SXLegsOn.jpg", "LegsOff.jpg"},
}};

// The order of the zone timers that Start considers.
constexpr std::array<TAutoZone, AutoZoneCount> TimerOrder {azWholeBody, azHead, azBody, azLegs};

// Lets the schedule set the generator's frequency and amplitude through IToneView; TimerTick makes
// one on the stack per tick, so it lives only for that call.
class TGeneratorTone : public IToneView {
public:
    explicit TGeneratorTone(TAUSignalGen* AGen) : FGen(AGen) {}
    void SetFrequency(double AValue) override { FGen->SetFrequency(AValue); }
    void SetAmplitude(int32_t AValue) override { FGen->SetAmplitude(AValue); }

private:
    TAUSignalGen* FGen;
};

}  // namespace

TAutoPage::TAutoPage(TAutoAudio AAudio, TAutoPageView AView, TMainWindowModel& AModel)
    : FAudio(AAudio), FView(std::move(AView)), FModel(AModel)
{
}

// Takes the minutes from the time slider, or 20 when no slider view is bound.
void TAutoPage::ResetCountdown() { FModel.AutoCountdown.Reset(FView.Time ? FView.Time->Position() : 20); }

void TAutoPage::StartClick()
{
    bool chosen = false;
    for (bool zone : FModel.AutoZone)
        chosen = chosen || zone;
    // Without a zone no timer would ever count the session down or end it.
    if (!chosen)
        return;
    if (FView.SetManualTabEnabled)
        FView.SetManualTabEnabled(false);
    ResetCountdown();
    // Each Start hands the schedule a cycle minute of 10 afresh.
    FModel.CycleMinute = 10;
    FAudio.SgSX->SetEnabled(true);
    FAudio.SgSX->SetAmplitude(1);
    FAudio.SgSX->SetFrequency(StartFrequency);
    FAudio.OutSX->SetEnabled(true);
    FModel.SessionRunning = true;
    // A Start while running must not leave the previous zone's timer ticking as well.
    for (TTimer* timer : FView.ZoneTimers)
        if (timer)
            timer->SetEnabled(false);
    for (TAutoZone zone : TimerOrder)
        if (FModel.AutoZone[size_t(zone)] && FView.ZoneTimers[size_t(zone)])
            FView.ZoneTimers[size_t(zone)]->SetEnabled(true);
    FadeIn(FAudio.SgSX, FadeInTarget);
}

void TAutoPage::StopClick()
{
    if (FView.SetManualTabEnabled)
        FView.SetManualTabEnabled(true);
    FModel.SessionRunning = false;
    for (TAutoZone zone : TimerOrder)
        if (FView.ZoneTimers[size_t(zone)])
            FView.ZoneTimers[size_t(zone)]->SetEnabled(false);
    FAudio.SgSX->SetEnabled(false);
    FAudio.OutSX->SetEnabled(false);
    ResetCountdown();
    if (FView.TimeLed)
        FView.TimeLed->SetValue(FModel.AutoCountdown.Minutes * 100);
}

void TAutoPage::TimeChanged(double APosition)
{
    if (FModel.SessionRunning)
        StopClick();
    if (FView.TimeLed)
        FView.TimeLed->SetValue(APosition * 100);
    // The slider's own position wins over the event value when a slider view is bound; a position
    // of 1.5 gives Seconds 90 and Minutes 1.
    const double position = FView.Time ? FView.Time->Position() : APosition;
    FModel.AutoCountdown.Seconds = int32_t(position * 60);
    FModel.AutoCountdown.Minutes = int32_t(position);
}

void TAutoPage::ZoneTap(TAutoZone AZone)
{
    if (AZone == azWholeBody)
        return WholeBody();
    // A reference, so the toggle writes straight into the model.
    bool& flag = FModel.AutoZone[size_t(AZone)];
    flag = !flag;
    const bool on = flag;
    // The choice is made before any picture is loaded, so a missing picture cannot leave
    // two zones chosen.
    if (on)
        for (int z = 0; z < AutoZoneCount; ++z)
            FModel.AutoZone[size_t(z)] = z == AZone;
    if (!FView.LoadPicture)
        return;
    // Tapped off: only this zone's picture changes, to Off.
    if (!on)
        return FView.LoadPicture(AZone, Pictures[size_t(AZone)].Off);
    FView.LoadPicture(AZone, Pictures[size_t(AZone)].On);
    // The whole-body choice lit all three pictures, so the two others go Off here.
    for (TAutoZone other : {azHead, azBody, azLegs})
        if (other != AZone)
            FView.LoadPicture(other, Pictures[size_t(other)].Off);
}

void TAutoPage::WholeBody()
{
    for (int z = 0; z < AutoZoneCount; ++z)
        FModel.AutoZone[size_t(z)] = z == azWholeBody;
    if (FView.LoadPicture)
        for (TAutoZone zone : {azBody, azHead, azLegs})
            FView.LoadPicture(zone, Pictures[size_t(zone)].On);
}

void TAutoPage::IntensityClick(TIntensity AIntensity)
{
    IToggleView* clicked = FView.Intensity[size_t(AIntensity)];
    if (clicked && !clicked->Down())
        return;
    for (int i = 0; i < IntensityCount; ++i)
        if (i != AIntensity && FView.Intensity[size_t(i)])
            FView.Intensity[size_t(i)]->SetDown(false);
    FAudio.MixSX->Channels()->GetItem(0)->SetCoefficient(IntensityCoefficients[size_t(AIntensity)]);
}

void TAutoPage::IntensitySelected(double AValue)
{
    // Exact comparison: 2.0 applies 0.6, while 1.5 or 4 matches no index.
    for (int i = 0; i < IntensityCount; ++i)
        if (AValue == i)
            FAudio.MixSX->Channels()->GetItem(0)->SetCoefficient(IntensityCoefficients[size_t(i)]);
}

void TAutoPage::TimerTick(TAutoZone AZone)
{
    TGeneratorTone tone(FAudio.SgSX);
    // The schedule gets the tone, the time LED and a callback that runs StopClick, so it can end
    // the session itself.
    AutoScheduleTick(AZone, FModel.AutoCountdown, FModel.CycleMinute, {&tone, FView.TimeLed, [this] { StopClick(); }});
}

}  // namespace dcs
