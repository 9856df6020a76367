/*
 * Turns the three zone flags into one of the built-in presets 7 to 13 and plays it on the shared
 * generator pairs through Out1, timed by the window's own countdown. A zone tap toggles its flag,
 * swaps its picture and restarts through StartClick, which stops any running session first. The
 * plate and audio sliders scale the Sg and Sgr sides whether or not a session runs.
 */
#include "app/PainSession.h"

#include "platform/controls/Dialogs.h"

namespace dcs {

const char* const PainFinishedText = "Your current session has been completed...";
const char* const PainFinishedCaption = "Dorvaquent Pain Relief Session Finished";

namespace {

// Each entry's flags follow TPainZone order. The seven entries cover every non-empty combination
// of three zones, so only the all-off state finds no match.
struct TZoneCombination {
    TPainZones Zones;
    uint32_t Preset;
};
// Head, body, legs.
constexpr std::array<TZoneCombination, 7> Combinations {{
    {{true, false, false}, 7},  // Head and Neck Pain
    {{false, true, false}, 8},  // Back And Body Pain
    {{false, false, true}, 9},  // Lower Body Pain
    {{true, true, false}, 10},  // Head and Body Pain
    {{true, false, true}, 11},  // Head and Lower Body Pain
    {{false, true, true}, 12},  // Body and Lower Body Pain
    {{true, true, true}, 13},   // All Pain
}};

struct TZonePictureNames {
    const char* On;
    const char* Off;
};
// Indexed by TPainZone, so the order must stay head, body, legs.
constexpr std::array<TZonePictureNames, PainZoneCount> ZonePictures {{
    {"HeadOn.jpg", "HeadOff.jpg"},
    {"BodyOn.jpg", "BodyOff.jpg"},
    {"LegsOn.jpg", "LegsOff.jpg"},
}};

// A slider level of 50 becomes amplitude 500.
constexpr double LevelToAmplitude = 10;

}  // namespace

// Looks for an exact match of all three flags, scanning in table order.
std::optional<uint32_t> PainPresetFor(const TPainZones& AZones)
{
    for (const TZoneCombination& c : Combinations)
        if (c.Zones == AZones)
            return c.Preset;
    return std::nullopt;
}

TPainSession::TPainSession(TPainAudio AAudio, TPainSessionView AView, TPainWindowModel& AModel)
    : FAudio(AAudio), FView(std::move(AView)), FModel(AModel)
{
}

void TPainSession::Prepare()
{
    FModel.PainZone = {};
    for (int z = 0; z < PainZoneCount; ++z)
        ShowZonePicture(TPainZone(z));
    // The pairs come up at the main window's stored levels (500 and 1000), while the LEDs
    // show 50 for both: applied here, what plays is what they show.
    SetAmplitudes(FAudio.Pairs.Sg, FView.Plate->Position());
    SetAmplitudes(FAudio.Pairs.Sgr, FView.Audio->Position());
}

void TPainSession::ShowZonePicture(TPainZone AZone)
{
    const TZonePictureNames& names = ZonePictures[size_t(AZone)];
    FView.LoadPicture(AZone, FModel.PainZone[size_t(AZone)] ? names.On : names.Off);
}

void TPainSession::ZoneTap(TPainZone AZone)
{
    // Example: with the head on, tapping the body gives {true, true, false}, which StartClick
    // turns into preset 10.
    FModel.PainZone[size_t(AZone)] = !FModel.PainZone[size_t(AZone)];
    ShowZonePicture(AZone);
    StartClick();
}

void TPainSession::ResetCountdown() { FModel.Countdown.Reset(FView.Time->Position()); }

void TPainSession::StartClick()
{
    if (FModel.PainSessionRunning)
        StopClick();
    // The countdown is reset even when no preset follows, so turning the last zone off leaves the
    // session stopped with a full countdown.
    ResetCountdown();
    const std::optional<uint32_t> preset = PainPresetFor(FModel.PainZone);
    if (!preset)
        return;
    ApplyPreset(FAudio.Pairs, *preset);
    FView.Timer->SetEnabled(true);
    FAudio.Out1->SetEnabled(true);
    FModel.PainSessionRunning = true;
}

void TPainSession::StopClick()
{
    // Only the output and timer go off; the pairs keep their preset and amplitudes for the next
    // start.
    FAudio.Out1->SetEnabled(false);
    FView.Timer->SetEnabled(false);
    FModel.PainSessionRunning = false;
    ResetCountdown();
    FView.TimeLed->SetValue(FView.Time->Position() * 100);
}

void TPainSession::TimeChanged(double APosition)
{
    if (FModel.PainSessionRunning)
        StopClick();
    FView.TimeLed->SetValue(APosition * 100);
    // Reads the slider's own position rather than the argument: 12.5 minutes gives 750 seconds and
    // 12 minutes.
    FModel.Countdown.Seconds = int32_t(FView.Time->Position() * 60);
    FModel.Countdown.Minutes = int32_t(FView.Time->Position());
}

void TPainSession::SetAmplitudes(const std::array<TAUSignalGen*, PresetPairCount>& AGenerators, double APosition)
{
    // Truncates toward zero: 12.34 gives 123.
    const int32_t amplitude = int32_t(APosition * LevelToAmplitude);
    for (TAUSignalGen* gen : AGenerators)
        gen->SetAmplitude(amplitude);
}

void TPainSession::PlateChanged(double APosition)
{
    FView.PlateLed->SetValue(APosition);
    SetAmplitudes(FAudio.Pairs.Sg, APosition);
}

void TPainSession::AudioChanged(double APosition)
{
    FView.AudioLed->SetValue(APosition);
    SetAmplitudes(FAudio.Pairs.Sgr, APosition);
}

void TPainSession::ShowPlateLevel(double APosition) { FView.PlateLed->SetValue(APosition); }

void TPainSession::TimerTick()
{
    SessionCountdown& c = FModel.Countdown;
    c.Step();
    // The LED shows minutes times 100 plus the seconds within the minute: 4 minutes 7 seconds
    // gives 407.
    const int32_t second = c.Seconds % 60;
    FView.TimeLed->SetValue(c.Minutes * 100 + second);
    // The session ends only when both parts reach zero; StopClick runs before the modal box opens.
    if (c.Minutes == 0 && second == 0) {
        StopClick();
        MessageBoxW(0, PainFinishedText, PainFinishedCaption, MB_OK);
    }
}

}  // namespace dcs
