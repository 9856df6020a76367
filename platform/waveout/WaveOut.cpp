// The wave-out calls: handle checks, header life cycle and backend choice. The sample
// work is the engine's (WaveOutEngine.cpp); devices are the backends'.
#include "platform/waveout/WaveOutInternal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace dcs {

namespace {

// Guards gHandles and gBackend.
std::mutex gRegistryMutex;
// Keyed by the raw pointer handed out as HWAVEOUT; the shared_ptr lets a call that found a stream
// keep using it even if another thread closes it meanwhile.
std::map<WaveOutStream*, std::shared_ptr<WaveOutStream>> gHandles;  // open handles
// Set on the first call of Backend(), or by WaveOutSelectBackend.
const WaveOutBackend* gBackend = nullptr;
// Post-incremented, so the first number handed out is 1.
std::atomic<std::uint32_t> gNextId {1};
std::atomic<std::uint64_t> gUnderrunsAll {0};  // every handle's, closed ones included

// Exact, case-sensitive match against the three backends' names; nullptr for anything else.
const WaveOutBackend* BackendByName(const char* name)
{
    for (const WaveOutBackend* b : {&kWaveOutDeviceBackend, &kWaveOutRecordedBackend, &kWaveOutVirtualBackend})
        if (std::strcmp(b->Name, name) == 0)
            return b;
    return nullptr;
}

const WaveOutBackend& Backend()
{
    std::lock_guard lock(gRegistryMutex);
    // Chosen once: later changes to DCS_AUDIO are not seen, and a variable set to an empty string
    // counts as unset.
    if (gBackend == nullptr) {
        const char* env = std::getenv("DCS_AUDIO");
        if (env != nullptr && *env != '\0') {
            gBackend = BackendByName(env);
            if (gBackend == nullptr)
                std::fprintf(stderr,
                             "waveout: DCS_AUDIO=%s is not device, recorded or virtual; "
                             "using device\n",
                             env);
        }
        if (gBackend == nullptr)
            gBackend = &kWaveOutDeviceBackend;
    }
    // The reference is to one of the three backend objects, not to anything owned by the registry.
    return *gBackend;
}

// The copy keeps the stream alive for the caller; a handle never opened, or already closed, gives
// nullptr.
std::shared_ptr<WaveOutStream> Find(HWAVEOUT h)
{
    std::lock_guard lock(gRegistryMutex);
    auto it = gHandles.find(h);
    return it == gHandles.end() ? nullptr : it->second;
}

std::string Hex(DWORD v)
{
    char buf[16];
    // For example, CALLBACK_FUNCTION prints as 0x30000.
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string HandleName(const WaveOutStream& s) { return "handle " + std::to_string(s.Id); }

// Every log line goes through the backend in use, choosing it first if none is chosen yet.
void Log(const std::string& line) { Backend().Log(line); }

MMRESULT LogResult(const std::string& call, MMRESULT r)
{
    Log(call + " -> " + std::to_string(r));
    return r;
}

// Decodes UTF-8 by hand into at most 31 UTF-16 units. A bad lead byte, a sequence running past the
// end or a bad continuation byte each give U+FFFD.
void Utf8ToPname(const std::string& utf8, char16_t* out)
{
    std::u16string w;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            len = 4;
        } else {
            cp = 0xFFFD;
            len = 1;
        }
        // A sequence cut off by the end of the string gives one U+FFFD and consumes one byte.
        if (i + len > utf8.size()) {
            cp = 0xFFFD;
            len = 1;
        }
        for (int k = 1; k < len && cp != 0xFFFD; ++k) {
            const auto cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc >> 6) != 0x2) {
                cp = 0xFFFD;
                // len = k leaves the bad byte unconsumed, so it starts the next character: C3 41
                // gives U+FFFD, then 'A'.
                len = k;
                break;
            }
            // Six payload bits per continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        // Above the BMP a surrogate pair is written: U+1F600 - 0x10000 = 0xF600, giving 0xD800 +
        // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            // The cap of 31 units keeps the 32nd unit for the terminator.
            if (w.size() + 2 > 31)
                break;  // a pair is never cut in half
            cp -= 0x10000;
            w.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            w.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            if (w.size() + 1 > 31)
                break;
            w.push_back(static_cast<char16_t>(cp));
        }
    }
    // The whole 32-unit field is zeroed first, so the name is always terminated and its tail is
    // zero.
    std::memset(out, 0, 32 * sizeof(char16_t));
    std::memcpy(out, w.data(), w.size() * sizeof(char16_t));
}

// The stream a header call names, through s, or what the call answers: the handle
// is checked before the header.
MMRESULT HeaderTarget(HWAVEOUT hwo, const WAVEHDR* pwh, UINT cbwh, std::shared_ptr<WaveOutStream>& s)
{
    // The handle is checked first, so a bad handle with a bad header answers MMSYSERR_INVALHANDLE.
    s = Find(hwo);
    if (!s)
        return MMSYSERR_INVALHANDLE;
    // A size larger than WAVEHDR is accepted.
    return pwh != nullptr && cbwh >= sizeof(WAVEHDR) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

// Sets or clears the prepared mark of a header the stream does not hold in its queue.
// Takes the stream engine's lock.
MMRESULT MarkPrepared(WaveOutStream& s, WAVEHDR* pwh, bool prepared)
{
    // waveOutWrite sets WHDR_INQUEUE under this same lock, so the check and the change below
    // cannot interleave with it.
    std::lock_guard lock(s.Engine->Mutex);
    if (pwh->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // Preparing also clears WHDR_DONE and may be repeated; unpreparing clears only WHDR_PREPARED
    // and keeps the other flags.
    pwh->dwFlags = prepared ? (pwh->dwFlags | WHDR_PREPARED) & ~WHDR_DONE : pwh->dwFlags & ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

}  // namespace

// Atomic, so threads opening handles at the same time get distinct numbers.
std::uint32_t WaveOutNewNumber() { return gNextId++; }

bool WaveOutAnyOpen()
{
    std::lock_guard lock(gRegistryMutex);
    return !gHandles.empty();
}

bool WaveOutSelectBackend(const char* name)
{
    // A null name is refused; the lookup needs no lock.
    const WaveOutBackend* b = name != nullptr ? BackendByName(name) : nullptr;
    std::lock_guard lock(gRegistryMutex);
    // Refused while any handle is open, so open streams keep the backend they were attached to.
    if (b == nullptr || !gHandles.empty())
        return false;
    gBackend = b;
    return true;
}

const char* WaveOutBackendName() { return Backend().Name; }

std::uint64_t WaveOutUnderruns(HWAVEOUT hwo)
{
    auto s = Find(hwo);
    if (!s)
        return 0;
    // The engine lock is the one under which waveOutWrite updates Underruns and Starved.
    std::lock_guard lock(s->Engine->Mutex);
    return s->Underruns;
}

bool WaveOutRanDry(HWAVEOUT hwo)
{
    auto s = Find(hwo);
    if (!s)
        return false;
    std::lock_guard lock(s->Engine->Mutex);
    return s->Starved;
}

std::uint64_t WaveOutDeviceTime(HWAVEOUT hwo)
{
    auto s = Find(hwo);
    if (!s)
        return 0;
    std::lock_guard lock(s->Engine->Mutex);
    // Frames turned into milliseconds, multiplying first so the integer division loses less: 44100
    // frames at 44100 Hz give 1000.
    return s->Engine->ClockFrames() * 1000 / s->Engine->Rate;
}

// Relaxed order is enough: the counter orders no other data.
std::uint64_t WaveOutTotalUnderruns() { return gUnderrunsAll.load(std::memory_order_relaxed); }

UINT waveOutGetNumDevs() { return Backend().GetNumDevs(); }

MMRESULT waveOutGetDevCapsW(UINT uDeviceID, WAVEOUTCAPSW* pwoc, UINT cbwoc)
{
    const WaveOutBackend& b = Backend();
    if (pwoc == nullptr)
        return MMSYSERR_INVALPARAM;
    // A nonzero result of the backend's Fault for this call is returned as it is, before the
    // device is looked at.
    if (MMRESULT f = b.Fault(WaveOutCall::Caps))
        return f;
    std::string name;
    if (MMRESULT r = b.GetDeviceName(uDeviceID, name))
        return r;
    WAVEOUTCAPSW caps {};
    caps.wMid = 0xFFFF;
    caps.wPid = 0xFFFF;
    caps.vDriverVersion = 0x0100;
    Utf8ToPname(name, caps.szPname);
    caps.dwFormats = 0xFFFFF;  // every classic rate/channel/bits combination
    caps.wChannels = 2;
    caps.dwSupport = 0;
    // At most cbwoc bytes are copied, so a short buffer gets the front of the structure.
    std::memcpy(pwoc, &caps, std::min<std::size_t>(cbwoc, sizeof caps));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    const WaveOutBackend& b = Backend();
    // Built first so that every outcome is logged with its device and flags.
    const std::string call = "waveOutOpen device " +
        (uDeviceID == WAVE_MAPPER ? std::string("mapper") : std::to_string(uDeviceID)) + " flags " + Hex(fdwOpen);
    WaveStreamFormat format;
    // A bad format is logged without format details, since none could be read.
    if (MMRESULT r = ParseWaveFormat(pwfx, format))
        return LogResult(call, r);
    const std::string described = call + " " + std::to_string(format.Channels) + "ch " +
        std::to_string(format.Header.wValidBitsPerSample) + "/" + std::to_string(format.Bits) + "bit " +
        std::to_string(format.Rate) + "Hz mask " + Hex(format.ChannelMask);
    const DWORD callbackType = fdwOpen & CALLBACK_TYPEMASK;
    // Any other value in the callback type bits is refused.
    if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION)
        return LogResult(described, MMSYSERR_INVALFLAG);
    // WAVE_MAPPER passes whatever the number of devices.
    if (uDeviceID != WAVE_MAPPER && uDeviceID >= b.GetNumDevs())
        return LogResult(described, MMSYSERR_BADDEVICEID);
    // A query stops after the format, callback and device checks, before phwo is checked, so phwo
    // may be null for it.
    if (fdwOpen & WAVE_FORMAT_QUERY)
        return LogResult(described, MMSYSERR_NOERROR);
    if (phwo == nullptr)
        return LogResult(described, MMSYSERR_INVALPARAM);
    if (MMRESULT f = b.Fault(WaveOutCall::Open))
        return LogResult(described, f);

    auto s = std::make_shared<WaveOutStream>();
    s->Id = WaveOutNewNumber();
    s->DeviceId = uDeviceID;
    s->OpenFlags = fdwOpen;
    s->Format = format;
    // One left and one right gain per channel, filled from the channel mask.
    s->LeftGain.resize(format.Channels);
    s->RightGain.resize(format.Channels);
    WaveRouteGains(format.Channels, format.ChannelMask, s->LeftGain.data(), s->RightGain.data());
    // If Attach fails, the stream is dropped here: it was never registered and no delivery thread
    // was started.
    if (MMRESULT r = b.Attach(*s))
        return LogResult(described, r);
    // Only now that the device plays is there a thread: a failed open leaves none.
    WaveOutProc proc = callbackType == CALLBACK_FUNCTION ? reinterpret_cast<WaveOutProc>(dwCallback) : nullptr;
    // The delivery thread starts before the handle is registered or handed out.
    s->Delivery.Start(s.get(), proc, dwInstance);
    {
        std::lock_guard lock(gRegistryMutex);
        // Registered only once Attach and Start have succeeded, so Find never returns a half-made
        // stream.
        gHandles.emplace(s.get(), s);
    }
    *phwo = s.get();
    // WOM_OPEN is posted after *phwo is set and is delivered on the handle's own thread.
    s->Delivery.Post(WOM_OPEN, nullptr);
    return LogResult(described + " = " + HandleName(*s), MMSYSERR_NOERROR);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    std::shared_ptr<WaveOutStream> s;
    if (MMRESULT r = HeaderTarget(hwo, pwh, cbwh, s))
        return r;
    // Null data is allowed only for an empty block.
    if (pwh->lpData == nullptr && pwh->dwBufferLength > 0)
        return MMSYSERR_INVALPARAM;
    if (MMRESULT f = Backend().Fault(WaveOutCall::Prepare))
        return LogResult("waveOutPrepareHeader", f);
    return MarkPrepared(*s, pwh, true);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    std::shared_ptr<WaveOutStream> s;
    if (MMRESULT r = HeaderTarget(hwo, pwh, cbwh, s))
        return r;
    // Unpreparing has no fault of its own.
    return MarkPrepared(*s, pwh, false);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh)
{
    std::shared_ptr<WaveOutStream> s;
    if (MMRESULT r = HeaderTarget(hwo, pwh, cbwh, s))
        return r;
    if (MMRESULT f = Backend().Fault(WaveOutCall::Write))
        return LogResult("waveOutWrite", f);
    std::uint64_t underruns = 0;
    MMRESULT failure;
    {
        std::lock_guard lock(s->Engine->Mutex);
        // Closing is set under this lock by waveOutClose; a write after it is refused as if the
        // handle were gone.
        if (s->Closing)
            return MMSYSERR_INVALHANDLE;
        if (!(pwh->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (pwh->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        // A device failure is told once, by refusing the next block; the handle plays on.
        failure = std::exchange(s->Failure, MMSYSERR_NOERROR);
        if (failure == MMSYSERR_NOERROR) {
            // WHDR_DONE from an earlier play is cleared, so a reused header reads as not done
            // until it is returned again.
            pwh->dwFlags = (pwh->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
            pwh->lpNext = nullptr;
            s->Pending.push_back({pwh, 0});
            s->Started = true;
            // A dry spell is counted once, by the first block written after it.
            if (s->Starved) {
                s->Starved = false;
                underruns = ++s->Underruns;
                gUnderrunsAll.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    const std::string call = "waveOutWrite " + HandleName(*s) + " " + std::to_string(pwh->dwBufferLength) + " bytes";
    if (failure != MMSYSERR_NOERROR)
        return LogResult(call, failure);
    // Logged at 1, 2, 4, 8, ... so that a starving stream does not flood the log.
    if (underruns != 0 && (underruns & (underruns - 1)) == 0)
        std::fprintf(stderr, "waveout: %s ran dry between blocks (%llu times)\n", HandleName(*s).c_str(),
                     static_cast<unsigned long long>(underruns));
    Log(call);
    return MMSYSERR_NOERROR;
}

namespace {

MMRESULT SetPaused(HWAVEOUT hwo, bool paused)
{
    const std::string call = paused ? "waveOutPause" : "waveOutRestart";
    auto s = Find(hwo);
    if (!s)
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT f = Backend().Fault(paused ? WaveOutCall::Pause : WaveOutCall::Restart))
        return LogResult(call, f);
    {
        std::lock_guard lock(s->Engine->Mutex);
        // Only a change from paused to playing counts as a restart; restarting a playing handle
        // just keeps Paused false.
        const bool restarted = s->Paused && !paused;
        s->Paused = paused;
        // The silence before a pause was the stream's own, not a starved device.
        if (paused)
            s->Starved = false;
        // The recorder hook runs only on a real restart, and it runs under the engine lock.
        if (restarted && s->Engine->Recorder != nullptr)
            s->Engine->Recorder->Restarted(*s);
    }
    return LogResult(call + " " + HandleName(*s), MMSYSERR_NOERROR);
}

}  // namespace

MMRESULT waveOutPause(HWAVEOUT hwo) { return SetPaused(hwo, true); }

MMRESULT waveOutRestart(HWAVEOUT hwo) { return SetPaused(hwo, false); }

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    auto s = Find(hwo);
    if (!s)
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT f = Backend().Fault(WaveOutCall::Reset))
        return LogResult("waveOutReset", f);
    {
        std::lock_guard lock(s->Engine->Mutex);
        // Every pending block is returned under the engine lock, so no write can slip in while it
        // runs.
        WaveReturnAllBlocks(*s);
    }
    return LogResult("waveOutReset " + HandleName(*s), MMSYSERR_NOERROR);
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    auto s = Find(hwo);
    if (!s)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard lock(s->Engine->Mutex);
        // A second close racing the first is refused.
        if (s->Closing)
            return MMSYSERR_INVALHANDLE;
        // Refused without setting Closing, so the handle stays fully usable.
        if (!s->Pending.empty())
            return LogResult("waveOutClose " + HandleName(*s), WAVERR_STILLPLAYING);
        s->Closing = true;
    }
    {
        std::lock_guard lock(gRegistryMutex);
        // An erase count of 0 means another close removed the handle first.
        if (gHandles.erase(s.get()) == 0)
            return MMSYSERR_INVALHANDLE;  // closed meanwhile
    }
    // Detached only after the handle left the registry, so no new call can find it; Delivery.Close
    // comes last and returns after WOM_CLOSE.
    Backend().Detach(*s);
    s->Delivery.Close();
    // The local shared_ptr keeps the stream alive for this last log line.
    return LogResult("waveOutClose " + HandleName(*s), MMSYSERR_NOERROR);
}

}  // namespace dcs
