// The main window's own members, which its session objects share: the countdowns, the
// running flags, the preset table and record, the Auto choices and the folders. The
// window owns one and hands it to each page's session; no session reaches into the
// window for them.
#pragma once

#include "app/BuiltInPresets.h"
#include "app/PresetTable.h"
#include "app/PresetToggles.h"
#include "app/SessionCountdown.h"
#include "app/ZoneSchedules.h"

#include <array>
#include <cstdint>
#include <string>

namespace dcs {

struct TMainWindowModel {
    // The four preset timers' countdowns, by TSessionTimer: tm1's (the Essentials
    // "Muscle Pain" toggle) first, then the Essentials, Sports and Medical pages'.
    std::array<SessionCountdown, SessionTimerCount> Countdowns {};
    SessionCountdown AutoCountdown;
    // An Auto or Manual session runs; every preset page's Stop clears it too.
    bool SessionRunning = false;
    SessionCountdown ManualCountdown;
    TFrequencyTable FrequencyTable {};
    // The preset index's player runs.
    std::array<bool, PresetCount> Selected {};
    std::array<bool, AutoZoneCount> AutoZone {};  // by TAutoZone
    double BaseAmplitude = 0.0;
    int32_t CycleMinute = 0;
    // The built-in preset applied last.
    std::string PresetName;
    std::string DataFolder;
    std::string ProgramFilesFolder;
    TPairFrequencies PresetFrequencies {};
    bool SecondCompanionInMakerFolder = false;
};

}  // namespace dcs
