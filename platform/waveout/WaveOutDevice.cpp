// Device backend: the system's sound output through SDL2. Sound servers, SDL's disk and
// dummy drivers may allow one open device only, so all handles of one device share one
// SDL output and are mixed by the engine.
#include "platform/waveout/WaveOutInternal.h"
#include "platform/waveout/WaveOutRealTimeInternal.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace dcs {

namespace {

// Holds one SDL output per device name. Users counts the streams attached to it, and the output is
// closed when that count falls back to zero.
struct DeviceOutput {
    std::string Name;  // empty: the default device
    // Zero until SDL_OpenAudioDevice succeeds, which returns zero on failure.
    SDL_AudioDeviceID Id = 0;
    std::unique_ptr<WaveOutEngine> Engine;
    std::size_t Users = 0;
    // SDL's audio thread only, from the device's start on.
    WaveOutRealTime RealTime {0};
    // Scratch stereo buffer: frames skipped after a stall are mixed into it and thrown away.
    // Mixing still completes their blocks as if they had been heard.
    std::vector<float> PassedOver;
};

std::mutex gMutex;  // guards the subsystem start and the outputs
// Set only once SDL's audio subsystem has started, so a failed start is tried again on the next
// call.
bool gStarted = false;
std::vector<std::unique_ptr<DeviceOutput>> gOutputs;

// Call only with gMutex held; each public entry point takes it first.
bool Start()
{
    if (!gStarted) {
        gStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!gStarted)
            std::fprintf(stderr, "waveout: no audio driver: %s\n", SDL_GetError());
    }
    return gStarted;
}

// Runs on SDL's audio thread. It locks only the engine's mutex, not gMutex.
void Callback(void* userdata, Uint8* stream, int len)
{
    auto* out = static_cast<DeviceOutput*>(userdata);
    // The device was opened as float stereo, so one frame is 8 bytes; for example, len 8192 gives
    // 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(len) / 8;
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // What a stall of the process passed over is taken from the handles unheard.
    for (std::size_t behind = out->RealTime.Behind(now); behind > 0;) {
        // Mixes in chunks no larger than PassedOver, which holds 1024 frames. For example, 2500
        // frames behind are mixed as 1024, 1024 and 452.
        const std::size_t n = std::min(behind, out->PassedOver.size() / 2);
        out->Engine->Mix(out->PassedOver.data(), n);
        behind -= n;
    }
    // Mix zeroes the buffer first, so whatever SDL left in it does not matter.
    out->Engine->Mix(reinterpret_cast<float*>(stream), frames);
    out->RealTime.Delivered(frames);
}

UINT NumDevs()
{
    std::lock_guard lock(gMutex);
    if (!Start())
        return 0;
    // SDL gives a negative count on error, and that is reported as no devices.
    const int n = SDL_GetNumAudioDevices(0);
    return n > 0 ? static_cast<UINT>(n) : 0;
}

MMRESULT DeviceName(UINT id, std::string& name)
{
    std::lock_guard lock(gMutex);
    if (!Start())
        return MMSYSERR_NODRIVER;
    // WAVE_MAPPER stands for the default device. If SDL cannot name that device, a fixed name is
    // used instead.
    if (id == WAVE_MAPPER) {
        char* def = nullptr;
        SDL_AudioSpec spec;
        if (SDL_GetDefaultAudioInfo(&def, &spec, 0) == 0 && def != nullptr) {
            name = def;
            SDL_free(def);
        } else {
            name = "Default output";
        }
        return MMSYSERR_NOERROR;
    }
    // The id is an index into SDL's list of output devices (iscapture 0).
    const char* n = SDL_GetAudioDeviceName(static_cast<int>(id), 0);
    if (n == nullptr)
        return MMSYSERR_BADDEVICEID;
    name = n;
    return MMSYSERR_NOERROR;
}

// Called with gMutex held. Closing waits for the callback to finish, so the DeviceOutput and its
// engine are destroyed only once the callback can no longer touch them.
void CloseOutput(std::size_t index)
{
    SDL_CloseAudioDevice(gOutputs[index]->Id);  // waits for SDL's thread
    gOutputs.erase(gOutputs.begin() + static_cast<std::ptrdiff_t>(index));
}

MMRESULT Attach(WaveOutStream& stream)
{
    std::lock_guard lock(gMutex);
    if (!Start())
        return MMSYSERR_NODRIVER;
    std::string name;
    // WAVE_MAPPER leaves the name empty, which opens the default device and matches the output
    // already opened for it.
    if (stream.DeviceId != WAVE_MAPPER) {
        const char* n = SDL_GetAudioDeviceName(static_cast<int>(stream.DeviceId), 0);
        if (n == nullptr)
            return MMSYSERR_BADDEVICEID;
        name = n;
    }
    std::size_t index = 0;
    while (index < gOutputs.size() && gOutputs[index]->Name != name)
        ++index;
    if (index == gOutputs.size()) {
        auto out = std::make_unique<DeviceOutput>();
        out->Name = name;
        SDL_AudioSpec want {}, have {};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Callback;
        want.userdata = out.get();
        // Only the rate may differ from the request; SDL converts the sample format and channel
        // count. The engine and the real-time tracker must therefore use have.freq.
        out->Id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (out->Id == 0) {
            std::fprintf(stderr, "waveout: cannot open audio device \"%s\": %s\n",
                         name.empty() ? "default" : name.c_str(), SDL_GetError());
            // Returning here drops the unopened output without registering it.
            return MMSYSERR_NODRIVER;
        }
        out->Engine = std::make_unique<WaveOutEngine>(static_cast<unsigned>(have.freq), true);
        out->RealTime = WaveOutRealTime(static_cast<unsigned>(have.freq));
        out->PassedOver.resize(2 * 1024);
        gOutputs.push_back(std::move(out));
        // Playback starts only after the output is in gOutputs. Until a stream joins, the engine
        // mixes silence.
        SDL_PauseAudioDevice(gOutputs.back()->Id, 0);
    }
    // index is either the output that was found or the one just pushed, because it stopped at the
    // old size.
    DeviceOutput& out = *gOutputs[index];
    if (MMRESULT r = out.Engine->Attach(stream)) {
        // Zero users here means the output was opened for this stream alone, so it is closed
        // again.
        if (out.Users == 0)
            CloseOutput(index);
        return r;
    }
    ++out.Users;
    return MMSYSERR_NOERROR;
}

// The output is found by the engine pointer that WaveOutEngine::Attach stored in the stream. If no
// output matches, nothing happens.
void Detach(WaveOutStream& stream)
{
    std::lock_guard lock(gMutex);
    for (std::size_t i = 0; i < gOutputs.size(); ++i) {
        if (gOutputs[i]->Engine.get() != stream.Engine)
            continue;
        gOutputs[i]->Engine->Detach(stream);
        if (--gOutputs[i]->Users == 0)
            CloseOutput(i);
        return;
    }
}

// This backend injects no failures and keeps no call log.
MMRESULT Fault(WaveOutCall) { return MMSYSERR_NOERROR; }
void Log(const std::string&) {}

}  // namespace

const WaveOutBackend kWaveOutDeviceBackend = {"device", NumDevs, DeviceName, Attach, Detach, Fault, Log};

}  // namespace dcs
