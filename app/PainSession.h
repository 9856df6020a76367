// The pain-relief session: tapping head, body and legs in any combination (re)starts the
// built-in pain preset of that combination on twenty generator pairs and their output,
// for a session timed by its own countdown; the plate and audio sliders set the pairs'
// amplitudes.
//
// GUI thread only; the generators and the output take their own locks.
#pragma once

#include "app/BuiltInPresets.h"
#include "app/SessionCountdown.h"
#include "app/SessionViews.h"
#include "components/audio/AUAudioOut.h"
#include "platform/win/Timer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dcs {

enum TPainZone : int {
    pzHead,
    pzBody,
    pzLegs
};
constexpr int PainZoneCount = 3;
using TPainZones = std::array<bool, PainZoneCount>;

// The built-in preset of a zone combination (7 to 13); none when no zone is on.
std::optional<uint32_t> PainPresetFor(const TPainZones& AZones);

extern const char* const PainFinishedText;
extern const char* const PainFinishedCaption;

// The generator pairs, bound once, with the record of the preset applied to them, and
// the output that plays them.
struct TPainAudio {
    TPresetPairs Pairs;
    TAUAudioOut* Out1 = nullptr;
};

// Every field is bound.
struct TPainSessionView {
    ISliderView* Time = nullptr;
    ISliderView* Plate = nullptr;
    ISliderView* Audio = nullptr;
    ILedView* TimeLed = nullptr;
    ILedView* PlateLed = nullptr;
    ILedView* AudioLed = nullptr;
    TTimer* Timer = nullptr;
    // Loads a picture file of the data folder into the zone's image; a file that cannot
    // be loaded leaves the image as it was.
    std::function<void(TPainZone, const std::string&)> LoadPicture;
};

// The pain-relief window's own members.
struct TPainWindowModel {
    TPainZones PainZone {};
    SessionCountdown Countdown;
    // Its timer and the output are on.
    bool PainSessionRunning = false;
};

class TPainSession {
public:
    TPainSession(TPainAudio AAudio, TPainSessionView AView, TPainWindowModel& AModel);

    // The window's start: every zone off with its "off" picture, and the sliders' levels
    // applied to the pairs so that what plays matches the LEDs.
    void Prepare();
    // Toggles the zone, shows its picture and starts again with the new combination.
    void ZoneTap(TPainZone AZone);
    // Stops a running session first; with no zone on nothing starts. Neither fades in
    // nor touches the amplitudes.
    void StartClick();
    // Switches the output off, not the pairs.
    void StopClick();
    void TimeChanged(double APosition);
    // The LED, and the amplitude of the side's twenty generators at position × 10.
    void PlateChanged(double APosition);
    void AudioChanged(double APosition);
    // The plate LED only.
    void ShowPlateLevel(double APosition);
    // One second of the countdown; at 00:00 the session stops and the message is shown.
    void TimerTick();

private:
    void ShowZonePicture(TPainZone AZone);
    void SetAmplitudes(const std::array<TAUSignalGen*, PresetPairCount>& AGenerators, double APosition);
    void ResetCountdown();

    TPainAudio FAudio;
    TPainSessionView FView;
    TPainWindowModel& FModel;
};

}  // namespace dcs
