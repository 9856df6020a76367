#include "components/audio/AUAudioOut.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/classes/Streaming.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace dcs {

namespace {

// What a play state means for the code that reads it.
struct TPlayTraits {
    bool Paused;
    bool PrefillDone;
    bool Draining;
    bool operator==(const TPlayTraits&) const = default;
};

// Indexed by TAUPlayState. Idle behaves as Filling: nothing holds the device paused.
constexpr TPlayTraits KPlayTraits[] = {
    {false, false, false},  // Idle
    {true, false, false},   // Prefilling
    {false, false, false},  // Filling
    {false, true, false},   // Playing
    {true, true, false},    // Paused
    {true, false, true},    // DrainingPrefilling
    {false, false, true},   // DrainingFilling
    {false, true, true},    // DrainingPlaying
    {true, true, true},     // DrainingPaused
};

TPlayTraits Traits(TAUPlayState AState) { return KPlayTraits[size_t(AState)]; }

TAUPlayState StateOf(const TPlayTraits& ATraits)
{
    // Idle is never entered again: the first match after it is the one.
    for (size_t i = 1; i < std::size(KPlayTraits); ++i)
        if (KPlayTraits[i] == ATraits)
            return TAUPlayState(i);
    return TAUPlayState::Filling;
}

TPlayTraits Apply(TAUPlayStep AStep, TPlayTraits ATraits)
{
    switch (AStep) {
    case TAUPlayStep::Hold: ATraits.Paused = true; break;
    case TAUPlayStep::Release: ATraits.Paused = false; break;
    case TAUPlayStep::Refill:
        ATraits.Paused = true;
        ATraits.PrefillDone = false;
        break;
    case TAUPlayStep::Prime: ATraits.PrefillDone = ATraits.PrefillDone || !ATraits.Paused; break;
    case TAUPlayStep::Stop: ATraits.Draining = true; break;
    case TAUPlayStep::Restart: ATraits.Draining = false; break;
    }
    return ATraits;
}

[[maybe_unused]] bool IsLegalStep(TAUPlayState AFrom, TAUPlayState ATo)
{
    const TPlayTraits from = Traits(AFrom), to = Traits(ATo);
    if (ATo == TAUPlayState::Idle)
        return false;
    // Only a new stream ends a drain, and it begins with a prefill.
    if (from.Draining != to.Draining)
        return to.Draining ? from.Paused == to.Paused && from.PrefillDone == to.PrefillDone
                           : ATo == TAUPlayState::Prefilling;
    // The prefill is done only while the device plays, and starts over held paused.
    if (from.PrefillDone != to.PrefillDone)
        return to.Paused != to.PrefillDone;
    return true;
}

// A block's length in whole ms, as the prefill counts it: the product taken in 32 bits.
uint32_t BlockMs(IAUAudioBuffer* ABuffer)
{
    const uint32_t rate = ABuffer->GetSampleRate();
    return rate ? uint32_t(ABuffer->GetSize() * 1000u) / rate : 0;
}

DWORD OpenFlags(UINT ADeviceID)
{
    return ADeviceID == WAVE_MAPPER ? CALLBACK_FUNCTION | WAVE_ALLOWSYNC
                                    : CALLBACK_FUNCTION | WAVE_ALLOWSYNC | WAVE_MAPPED;
}

}  // namespace

// ---------------------------------------------------------------------- basic output

TAUBasicAudioOut::TAUBasicAudioOut(TComponent* AOwner) : TCKComponent(AOwner), FMasterPumping(this, *FLock)
{
    FInputPin = Create<TAUPNAudioSinkPin>(this, IntfPtr<IPNLock>(FLock),
                                          [this](TPNBasicPin* ASender, const TGUID*, IPNNotifyOperation* AOperation,
                                                 TPNNotifyState) { return InputOperation(ASender, AOperation); });
    FEnablePin = Create<TPNBoolStatePin>(
        this, IntfPtr<IPNLock>(FLock), [this](TPNPin*, bool AValue) { SetEnabled(AValue); }, nullptr);
    FClockOutputPin = Create<TPNClockSourcePin>(
        this, IntfPtr<IPNLock>(FLock), nullptr,
        [](TPNBasicPin*, const TGUID*, IPNNotifyOperation*, TPNNotifyState) { return TPNNotifyResult(); });
}

TAUBasicAudioOut::~TAUBasicAudioOut()
{
    IPNLockSection stop = FLock->StopLock();
    Free(FClockOutputPin);
    Free(FInputPin);
    Free(FEnablePin);
}

void TAUBasicAudioOut::SetEnabled(bool AValue)
{
    FLock->Setter(FStoredEnabled, AValue, [this] {
        FEnabled.store(FStoredEnabled);
        EnabledChanged();
    });
}

void TAUBasicAudioOut::DefineProperties(TFiler& Filer)
{
    TCKComponent::DefineProperties(Filer);
    Filer.DefineProperty(
        "PumpPriority", [this](TReader& R) { FMasterPumping.Priority = R.ReadInteger(); }, nullptr, false);
    Filer.DefineProperty(
        "EnableMasterPumping", [this](TReader& R) { FMasterPumping.Enabled = R.ReadBoolean(); }, nullptr, false);
}

void TAUBasicAudioOut::DeclareProperties(TClassBuilder<TAUBasicAudioOut>& P)
{
    P.Boolean("Enabled", &TAUBasicAudioOut::Enabled, &TAUBasicAudioOut::SetEnabled).Default(1);
    P.Object("MasterPumping", &TAUBasicAudioOut::MasterPumping, &TAUBasicAudioOut::SetMasterPumping);
    P.Object("InputPin", &TAUBasicAudioOut::InputPin);
    P.Object("EnablePin", &TAUBasicAudioOut::EnablePin);
    P.Object("ClockOutputPin", &TAUBasicAudioOut::ClockOutputPin);
}

// ---------------------------------------------------------------------------- player

TAUAudioOut::TAUAudioOut(TComponent* AOwner)
    : TAUBasicAudioOut(AOwner), FDevice(this, *FLock), FBufferQueue(IntfPtr<IPNLock>(FLock))
{
    if (!ComponentState().Contains(csDesigning)) {
        FProcessNotify = new TSGMainThreadNotify([this](TObject*) { ProcessQueuedOperations(false); });
        FNotifyThread = NewThread<TSGNotifyThread>(this, TNotifyEvent([](TObject*) {}));
    }
}

void TAUAudioOut::BeforeDestruction()
{
    {
        IPNLockSection stop = FLock->StopLock();
        // The freeing cuts every pin's links here, or did as an owner's freeing began: from
        // then on nothing reaches the player (a value on the enable pin would open the
        // device again).
        TAUBasicAudioOut::BeforeDestruction();
        // A failure was reported already; destruction goes on.
        try {
            CloseDevice(true);
        } catch (const ESGException&) {
        }
    }
    // Queue processing posted to the main thread meanwhile is dropped; one running there
    // now ends first (it may wait for the lock: not held here).
    delete FProcessNotify;
    FProcessNotify = nullptr;
}

TAUAudioOut::~TAUAudioOut()
{
    IPNLockSection stop = FLock->StopLock();
    delete FNotifyThread;
    delete FProcessNotify;
    FBufferQueue.Clear();
}

void TAUAudioOut::DefineProperties(TFiler& Filer)
{
    TAUBasicAudioOut::DefineProperties(Filer);
    Filer.DefineProperty(
        "PreFillEnabled", [](TReader& R) { R.ReadBoolean(); }, nullptr, false);
}

void TAUAudioOut::DeclareProperties(TClassBuilder<TAUAudioOut>& P)
{
    P.Integer("PrefillInterval", &TAUAudioOut::PrefillInterval, &TAUAudioOut::SetPrefillInterval, "Cardinal")
        .Default(300);
    P.Object("Device", &TAUAudioOut::Device, &TAUAudioOut::SetDevice);
    P.Event("OnError", &TAUAudioOut::FOnError, nullptr, "TSGErrorEvent");
    P.Event("OnWarning", &TAUAudioOut::FOnWarning, nullptr, "TSGWarningEvent");
}

void TAUAudioOut::SetPrefillInterval(uint32_t AValue)
{
    IPNLockSection section = FLock->WriteLock();
    if (FPrefillInterval.exchange(AValue) != AValue)
        FLock->ChangeNotify();
}

bool TAUAudioOut::IsOpen()
{
    TPNCriticalSectionLock lock(FParams.Section);
    return FParams.IsOpen;
}

bool TAUAudioOut::IsPaused() const { return Traits(FState.load()).Paused; }

void TAUAudioOut::ChangeState(TAUPlayStep AStep)
{
    TAUPlayState current = FState.load();
    for (;;) {
        const TPlayTraits next = Apply(AStep, Traits(current));
        if (next == Traits(current))
            return;
        const TAUPlayState target = StateOf(next);
        assert(IsLegalStep(current, target));
        if (FState.compare_exchange_weak(current, target))
            return;
    }
}

int TAUAudioOut::QueuedBlocks()
{
    TPNCriticalSectionLock lock(FParams.Section);
    return int(FParams.BufferList.size() + FParams.Held.size());
}

void TAUAudioOut::RaiseDeviceError(const std::string& AText, MMRESULT ACode)
{
    bool handled = false;
    if (FOnError)
        FOnError(this, AText, int32_t(ACode), handled);
    if (!handled)
        throw ESGException(Format("%s - %u - %x", AText, ACode, ACode));
}

void TAUAudioOut::RaiseDeviceWarning(const std::string& AText, MMRESULT ACode)
{
    if (FOnWarning)
        FOnWarning(this, AText, int32_t(ACode));
}

// --- the device

void TAUAudioOut::OpenDevice(const TAUWaveFormatExtensible& AFormat)
{
    if (!Enabled())
        return;
    if (IsOpen())
        CloseDevice(false);
    MMRESULT r;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        FParams.IsOpen = true;
        FWaveThread =
            NewThread<TAUWaveThread>(this, [this](UINT m, HWAVEOUT d, WAVEHDR* h) { DispatchWaveMessage(m, d, h); });
        const UINT id = FDevice.GetDeviceID();
        FWaveFormat = AFormat;
        r = waveOutOpen(&HOut, id, &AFormat.Format, reinterpret_cast<DWORD_PTR>(&TAUWaveThread::DeviceCallback),
                        reinterpret_cast<DWORD_PTR>(FWaveThread), OpenFlags(id));
        FDeviceDrySpells = 0;
        if (r != MMSYSERR_NOERROR) {
            // Nothing is open: the player must not look open, or a later close would
            // reset a handle that does not exist and fail.
            FParams.IsOpen = false;
            HOut = nullptr;
        }
    }
    if (r != MMSYSERR_NOERROR) {
        delete FWaveThread;
        FWaveThread = nullptr;
        RaiseDeviceError("Can't open audio device.", r);
        return;
    }
    // A new device always starts paused, and the state says so.
    ChangeState(TAUPlayStep::Hold);
    r = waveOutPause(HOut);
    if (r != MMSYSERR_NOERROR)
        RaiseDeviceError("Can't pause audio device.", r);
}

void TAUAudioOut::CloseDevice(bool AClearPump)
{
    IPNLockSection stop = FLock->StopLock();
    {
        TPNCriticalSectionLock lock(FParams.Section);
        if (!FParams.IsOpen)
            return;
        FWaveThread->ClearRecords();
        if (AClearPump)
            FParams.IsPump = false;
        FParams.IsOpen = false;
        ForgetHeld();
    }
    // The device must give the blocks back before it can close. A refused reset is
    // reported once the close is done and tried once more; the close goes on either way,
    // so that no thread of the device calls into a player that is gone.
    const MMRESULT failed = waveOutReset(HOut);
    if (failed != MMSYSERR_NOERROR)
        waveOutReset(HOut);
    FWaveThread->Terminate();
    bool closed;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        for (TAUWaveBuffer* block : FParams.BufferList)
            waveOutUnprepareHeader(HOut, &block->WaveHdr, sizeof(WAVEHDR));
        closed = waveOutClose(HOut) == MMSYSERR_NOERROR;
        // A device that did not let go may still read its blocks and call back: what it
        // holds stays allocated, and the terminated thread ignores its messages.
        if (closed)
            for (TAUWaveBuffer* block : FParams.BufferList)
                delete block;
        FParams.BufferList.clear();
        HOut = nullptr;
    }
    if (closed)
        delete FWaveThread;
    FWaveThread = nullptr;
    if (failed != MMSYSERR_NOERROR)
        RaiseDeviceError("Can't restart audio device.", failed);
}

void TAUAudioOut::PauseDevice()
{
    ChangeState(TAUPlayStep::Hold);
    TPNCriticalSectionLock lock(FParams.Section);
    if (FParams.IsOpen)
        waveOutPause(HOut);
}

void TAUAudioOut::ResumeDevice()
{
    if (!Enabled() || !IsPaused())
        return;
    ChangeState(TAUPlayStep::Release);
    MMRESULT r = MMSYSERR_NOERROR;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        if (FParams.IsOpen)
            r = waveOutRestart(HOut);
    }
    if (r != MMSYSERR_NOERROR) {
        // The device is still paused and the state must say so: the next buffer tries
        // again, or the player would stay silent with its queue growing.
        ChangeState(TAUPlayStep::Hold);
        RaiseDeviceError("Can't restart audio device.", r);
        return;
    }
    for (int32_t missed = FMissedPumps.exchange(0); missed > 0; --missed)
        PumpUpstream();
}

TAUAudioOut::TSubmitted TAUAudioOut::Submit(const IntfPtr<IAUAudioBuffer>& ABuffer)
{
    TSubmitted result;
    auto* block = new TAUWaveBuffer;
    block->HOut = HOut;
    block->Data = ABuffer;
    // Nobody may write into samples the device is playing.
    ABuffer->Unique(true);
    block->WaveHdr.lpData = reinterpret_cast<char*>(const_cast<uint8_t*>(ABuffer->Read()));
    block->WaveHdr.dwBufferLength = ABuffer->GetByteSize();
    block->WaveHdr.dwUser = reinterpret_cast<DWORD_PTR>(block);
    result.Prepared = waveOutPrepareHeader(HOut, &block->WaveHdr, sizeof(WAVEHDR));
    if (result.Prepared == MMSYSERR_NOERROR) {
        FParams.BufferList.push_back(block);
        result.Written = waveOutWrite(HOut, &block->WaveHdr, sizeof(WAVEHDR));
        if (result.Written != MMSYSERR_NOERROR) {
            waveOutUnprepareHeader(HOut, &block->WaveHdr, sizeof(WAVEHDR));
            FParams.BufferList.pop_back();
        }
    }
    // A refused block never completes: listed, it would hold the "at most one block"
    // check and its samples until the device closes.
    if (result.Prepared != MMSYSERR_NOERROR || result.Written != MMSYSERR_NOERROR)
        delete block;
    return result;
}

void TAUAudioOut::WarnRefused(const TSubmitted& AResult)
{
    if (AResult.Prepared != MMSYSERR_NOERROR)
        RaiseDeviceWarning("Can't prepare audio buffer.", AResult.Prepared);
    else if (AResult.Written != MMSYSERR_NOERROR)
        RaiseDeviceWarning("Can't write audio buffer.", AResult.Written);
}

void TAUAudioOut::WriteBlock(const IntfPtr<IAUAudioBuffer>& ABuffer)
{
    if (!Enabled() || !ABuffer)
        return;
    const uint32_t rate = ABuffer->GetSampleRate();
    const uint32_t ms = BlockMs(ABuffer.Get());
    // The device ran dry when its last block completed with nothing after it, or, by its
    // own count, it has played silence since its last block: the completion that would
    // show it may still be on its way to the wave thread (a stall holds up every thread
    // at once).
    const int64_t dryAt = FDryAt.exchange(-1);
    uint64_t now;
    bool ranDry;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        // A block handed to no device would never come back.
        if (!FParams.IsOpen)
            return;
        now = WaveOutDeviceTime(HOut);
        ranDry = State() == TAUPlayState::Playing && WaveOutRanDry(HOut);
    }
    if (dryAt >= 0 || ranDry) {
        // Soon after the device ran dry the stream played on, late; later it was quiet,
        // unless the refill shows time made up. A dry spell whose last completion has not
        // even reached the player is recent.
        const bool quiet = dryAt >= 0 && now - uint64_t(dryAt) > QuietAfter();
        if (!quiet)
            FUnderruns.Add(1, Name().empty() ? ClassName() : Name());
        Refill();
        if (Traits(State()).Paused)
            CatchUp(now, quiet);
    }
    size_t passedOver = 0;
    bool held = false;
    bool release = false;
    bool dropped = false;
    TSubmitted submitted;
    bool starved = false;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        if (!FParams.IsOpen)
            return;
        held = FParams.CatchingUp;
        if (held) {
            release = Hold(ABuffer, ms, now, passedOver);
        } else {
            dropped = FParams.ShedBlocks > 0 && State() == TAUPlayState::Playing;
            if (dropped) {
                --FParams.ShedBlocks;
            } else {
                submitted = Submit(ABuffer);
                if (submitted.Prepared == MMSYSERR_NOERROR && submitted.Written == MMSYSERR_NOERROR) {
                    // The device may have run dry between the look above and this block:
                    // its count of dry spells tells.
                    const uint64_t drySpells = WaveOutUnderruns(HOut);
                    starved = drySpells != FDeviceDrySpells;
                    FDeviceDrySpells = drySpells;
                }
            }
        }
    }
    if (passedOver > 0 || dropped)
        FDroppedBlocks.Add(passedOver + (dropped ? 1 : 0), Name().empty() ? ClassName() : Name());
    if (release)
        ReleaseHeld(now);
    if (held || dropped)
        return;
    WarnRefused(submitted);
    if (submitted.Prepared != MMSYSERR_NOERROR || submitted.Written != MMSYSERR_NOERROR)
        return;
    if (starved) {
        FUnderruns.Add(1, Name().empty() ? ClassName() : Name());
        // This block already waits on the device; it is the first of the refill.
        Refill();
        if (Traits(State()).Paused)
            CatchUp(now, false);
        return;
    }
    if (!Traits(State()).PrefillDone && rate) {
        FStartInterval += int64_t(ms);
        if (FStartInterval > int64_t(PrefillInterval())) {
            ResumeDevice();
            // A refused restart leaves the device paused: the next buffer tries again.
            ChangeState(TAUPlayStep::Prime);
            if (State() == TAUPlayState::Playing) {
                TPNCriticalSectionLock lock(FParams.Section);
                FParams.UsualBlocks = FParams.BufferList.size();
                FParams.RestartWindow();
                FParams.ShedBlocks = 0;
            }
        }
    }
}

void TAUAudioOut::CatchUp(uint64_t AFrom, bool AQuiet)
{
    TPNCriticalSectionLock lock(FParams.Section);
    FParams.CatchingUp = true;
    FParams.Held.clear();
    FParams.HeldMs = 0;
    FParams.LastArrival = AFrom;
    FParams.RefillFrom = AFrom;
    FParams.RefillArrived = 0;
    FParams.RefillPassedOver = 0;
    FParams.RefillQuiet = AQuiet;
    FParams.ShedBlocks = 0;
}

bool TAUAudioOut::Hold(const IntfPtr<IAUAudioBuffer>& ABuffer, uint64_t AMs, uint64_t ANow, size_t& ADropped)
{
    // A chain this player pumps makes a block when asked: it has no time to make up.
    const bool pumped = FParams.IsPump && FMasterPumping.Enabled;
    // Blocks that come at the stream's own pace are spaced by the device's clock; what
    // the sources make up for the time lost comes at once.
    const bool paced = pumped || (!FParams.Held.empty() && ANow - FParams.LastArrival >= AMs / 2);
    FParams.LastArrival = ANow;
    FParams.Held.push_back({ABuffer, AMs});
    FParams.HeldMs += AMs;
    FParams.RefillArrived += AMs;
    const bool release = paced && FParams.HeldMs > PrefillInterval();
    // Of what comes at once only the newest plays: the rest belongs to the time the
    // device was dry, and played it would only be heard late. The block that shows the
    // stream back at its pace takes the place of the oldest, so that the device holds its
    // usual blocks once it plays.
    if (!paced || (release && FParams.RefillPassedOver > 0)) {
        const size_t keep = std::max<size_t>(FParams.UsualBlocks, 1);
        while (FParams.Held.size() > keep && FParams.HeldMs - FParams.Held.front().Ms > PrefillInterval()) {
            FParams.HeldMs -= FParams.Held.front().Ms;
            FParams.Held.pop_front();
            ++FParams.RefillPassedOver;
            ++ADropped;
        }
    }
    return release;
}

void TAUAudioOut::ReleaseHeld(uint64_t ANow)
{
    TSubmitted refused;
    bool madeUp = false;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        if (!FParams.CatchingUp)
            return;
        FParams.CatchingUp = false;
        FStartInterval = int64_t(FParams.HeldMs);
        for (const TAUHeldBlock& held : FParams.Held) {
            if (!FParams.IsOpen)
                break;
            const TSubmitted r = Submit(held.Data);
            if (refused.Prepared == MMSYSERR_NOERROR && refused.Written == MMSYSERR_NOERROR)
                refused = r;
        }
        // A stream that went quiet starts again at its pace; sources that were held up
        // come back with the time they make up, ahead of it (beyond the block that came
        // first).
        if (FParams.RefillQuiet && !FParams.Held.empty()) {
            const uint64_t elapsed = ANow - FParams.RefillFrom;
            const uint64_t ahead = FParams.RefillArrived > elapsed ? FParams.RefillArrived - elapsed : 0;
            madeUp = ahead > std::max<uint64_t>(500, FParams.Held.back().Ms);
        }
        FParams.Held.clear();
        FParams.HeldMs = 0;
        if (FParams.IsOpen)
            FDeviceDrySpells = WaveOutUnderruns(HOut);
    }
    if (madeUp)
        FUnderruns.Add(1, Name().empty() ? ClassName() : Name());
    WarnRefused(refused);
    ResumeDevice();
    ChangeState(TAUPlayStep::Prime);
    if (State() == TAUPlayState::Playing) {
        TPNCriticalSectionLock lock(FParams.Section);
        FParams.RestartWindow();
        FParams.ShedBlocks = 0;
    }
}

void TAUAudioOut::ForgetHeld()
{
    FParams.CatchingUp = false;
    FParams.Held.clear();
    FParams.HeldMs = 0;
}

bool TAUAudioOut::PlayHeld()
{
    uint64_t now = 0;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        if (!FParams.CatchingUp)
            return false;
        if (FParams.IsOpen)
            now = WaveOutDeviceTime(HOut);
    }
    ReleaseHeld(now);
    return true;
}

void TAUAudioOut::WatchDepth(uint64_t AMs)
{
    // Only the fewest blocks of a whole window count: a block that comes early or a
    // completion that comes late raises the count for a while, and the lowest shows
    // what stays queued for good. With one block arriving per completion it is the
    // usual count or one less; the fewest of a backlog may come out one less as well, so
    // one block more is left alone: dropped, it would be a second jump after the rest.
    // The window slides, so that a backlog goes a window after it came, and it goes once
    // the count has stopped rising (its fewest came again in the window's second half):
    // dropped while it still came in, it went in pieces, each a jump.
    if (FParams.UsualBlocks == 0 || State() != TAUPlayState::Playing)
        return;
    FParams.WindowMs += AMs;
    auto& lows = FParams.WindowLows;
    const size_t blocks = FParams.BufferList.size();
    while (!lows.empty() && lows.back().second >= blocks)
        lows.pop_back();
    try {
        lows.emplace_back(FParams.WindowMs, blocks);
    } catch (...) {
        FParams.RestartWindow();  // nothing to judge by
        return;
    }
    // The counts rise from the first to the last, so that the list holds no more than the
    // device's depth: its room, once made, serves every later window.
    auto expired = lows.begin();
    while (expired + 1 != lows.end() && expired->first + DepthWindowMs <= FParams.WindowMs)
        ++expired;
    lows.erase(lows.begin(), expired);
    if (FParams.WindowMs < DepthWindowMs)
        return;
    const size_t lowest = lows.front().second;
    if (lowest > FParams.UsualBlocks + 1 && 2 * lows.front().first > 2 * FParams.WindowMs - DepthWindowMs) {
        FParams.ShedBlocks = lowest - FParams.UsualBlocks;
        FParams.RestartWindow();
    }
}

void TAUAudioOut::Refill()
{
    // After the device ran dry, late or quiet, the stream goes on with a cushion again.
    // Played at once, each block would come just in time and the least delay would run the
    // device dry anew: a preset started a second after the last one stopped ran dry four
    // times a second to its end.
    if (State() == TAUPlayState::Playing) {
        ChangeState(TAUPlayStep::Refill);
        FStartInterval = 0;
        PauseDevice();
    }
}

void TAUAudioOut::Flush()
{
    FBufferQueue.Clear();
    FDryAt = -1;
    TPNCriticalSectionLock lock(FParams.Section);
    ForgetHeld();
    if (!FParams.IsOpen)
        return;
    ChangeState(TAUPlayStep::Refill);
    FStartInterval = 0;
    waveOutReset(HOut);
    waveOutPause(HOut);
}

void TAUAudioOut::EnabledChanged()
{
    {
        TPNCriticalSectionLock lock(FParams.Section);
        ++FSwitches;
        // A dry spell seen before the switch-off is none of what plays after it. No
        // completion notes one from here until the output is switched on again (BlockDone),
        // so the switch-on finds none either.
        if (!Enabled()) {
            FDryAt = -1;
            return;
        }
        ForgetHeld();
    }
    ChangeState(TAUPlayStep::Refill);
    FStartInterval = 0;
    if (FWaveFormat) {
        OpenDevice(*FWaveFormat);
        ChangeState(TAUPlayStep::Restart);
    } else {
        PauseDevice();
    }
}

// --- completions

void TAUAudioOut::DispatchWaveMessage(UINT AMessage, HWAVEOUT ADevice, WAVEHDR* AHeader)
{
    if (AMessage == WOM_DONE)
        BlockDone(ADevice, AHeader);
}

void TAUAudioOut::BlockDone(HWAVEOUT ADevice, WAVEHDR* AHeader)
{
    // A block that completes while the output is switched off, at its start or at any time
    // until it looks at the device below, leaves a device that was not meant to play: no
    // dry spell is noted. Switched on again meanwhile, the output took its idle device for
    // an underrun and held the next block back for a refill.
    bool enabled;
    uint64_t switches;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        if (!FParams.IsOpen)
            return;
        enabled = Enabled();
        switches = FSwitches;
    }
    bool pump;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        pump = FParams.IsPump;
    }
    if (pump || FClockOutputPin->IsConnected()) {
        if (IsPaused())
            ++FMissedPumps;
        FClockOutputPin->Clock();
        if (pump)
            PumpUpstream();
    }
    uint64_t playedMs = 0;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        auto* block = reinterpret_cast<TAUWaveBuffer*>(AHeader->dwUser);
        auto it = std::find(FParams.BufferList.begin(), FParams.BufferList.end(), block);
        if (it != FParams.BufferList.end()) {
            playedMs = BlockMs(block->Data.Get());
            waveOutUnprepareHeader(ADevice, AHeader, sizeof(WAVEHDR));
            FParams.BufferList.erase(it);
            delete block;
        }
        if (Traits(State()).Draining && FParams.BufferList.empty() && FNotifyThread)
            FNotifyThread->Notify();
    }
    ProcessQueuedOperations(true);
    // Nothing left to play while the stream plays on: the device runs dry until the next
    // buffer comes, and that is counted once the next block shows the stream played on
    // (WriteBlock). A stream on its way to a stop is not meant to play either.
    {
        TPNCriticalSectionLock lock(FParams.Section);
        const bool dry = FParams.IsOpen && FParams.BufferList.empty();
        if (dry && enabled && switches == FSwitches && State() == TAUPlayState::Playing && FStopping.load() == 0)
            FDryAt = int64_t(WaveOutDeviceTime(ADevice));
        if (FParams.IsOpen)
            WatchDepth(playedMs);
    }
    ++FCompletedBlocks;
}

// --- operations

void TAUAudioOut::ProcessQueuedOperations(bool AFromWaveThread)
{
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return;
    while (IntfPtr<IPNNotifyOperation> operation = FBufferQueue.Pop())
        if (!ProcessOperation(operation, AFromWaveThread))
            break;
}

void TAUAudioOut::StartStream(const IntfPtr<IPNNotifyOperation>& AOperation, const TAUWaveFormatExtensible& AFormat,
                              bool AFromWaveThread, bool& AResult)
{
    --FStopping;
    ChangeState(TAUPlayStep::Refill);
    FStartInterval = 0;
    FDryAt = -1;
    AResult = true;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        ForgetHeld();
    }
    if (!IsOpen()) {
        OpenDevice(AFormat);
        ChangeState(TAUPlayStep::Restart);
    } else if (!Traits(State()).Draining) {
        AResult = false;  // the running stream has not stopped: the start is dropped
    } else if (AFromWaveThread) {
        // Reopening waits for the wave thread: the main thread does it.
        FBufferQueue.PushBack(AOperation);
        AResult = false;
        if (FProcessNotify)
            FProcessNotify->Notify(true);
    } else {
        OpenDevice(AFormat);
        ChangeState(TAUPlayStep::Restart);
    }
}

void TAUAudioOut::ProbeDevice(TPNPumpRequestOperation* ARequest)
{
    if (ARequest->PumpType == TPNPumpType::ptHardware && ARequest->PumpPriority >= FMasterPumping.Priority)
        return;
    const TAUWaveFormatExtensible probe = MakePcmWaveFormat(1, 16, 11025, SPEAKER_FRONT_LEFT);
    const UINT id = FDevice.GetDeviceID();
    HWAVEOUT handle = nullptr;
    const MMRESULT r = waveOutOpen(&handle, id, &probe.Format,
                                   reinterpret_cast<DWORD_PTR>(&TAUWaveThread::DeviceCallback), 0, OpenFlags(id));
    TPNCriticalSectionLock lock(FParams.Section);
    if (r == MMSYSERR_NOERROR) {
        ARequest->Pump = this;
        ARequest->PumpPriority = FMasterPumping.Priority;
        ARequest->PumpType = TPNPumpType::ptHardware;
        FParams.IsPump = true;
        waveOutClose(handle);
    } else {
        FParams.IsPump = false;
    }
}

bool TAUAudioOut::ProcessOperation(const IntfPtr<IPNNotifyOperation>& AOperation, bool AFromWaveThread)
{
    IPNNotifyOperation* op = AOperation.Get();
    if (auto* start = OperationAs<TPNStartWaveOperation>(op)) {
        bool result;
        StartStream(AOperation, start->WaveFormat, AFromWaveThread, result);
        return result;
    }
    if (OperationAs<TPNStartPumpOperation>(op)) {
        bool pump;
        {
            TPNCriticalSectionLock lock(FParams.Section);
            pump = FParams.IsPump;
        }
        if (pump && FMasterPumping.Enabled) {
            PumpUpstream();
            if (PrefillInterval() > 0)
                PumpUpstream();
        }
    } else if (OperationAs<TPNStopOperation>(op)) {
        --FStopping;
        FDryAt = -1;
        // A refill that began with the blocks queued before the stop plays them too.
        PlayHeld();
        ChangeState(TAUPlayStep::Stop);
        if (!OperationAs<TPNEndStopOperation>(op) && FNotifyThread)
            FNotifyThread->Notify();
    } else if (OperationAs<TPNSGPauseOperation>(op)) {
        PauseDevice();
    } else if (auto* request = OperationAs<TPNPumpRequestOperation>(op)) {
        if (FMasterPumping.Enabled)
            ProbeDevice(request);
    } else if (auto* supplied = OperationAs<TPNSuppliedBufferOperation>(op)) {
        if (supplied->Buffer) {
            WriteBlock(IntfPtr<IAUAudioBuffer>(TAUAudioBuffer::CreateUniversal(supplied->Buffer.Get())));
            if (FMasterPumping.Enabled && !Traits(State()).PrefillDone)
                PumpUpstream();
        }
    }
    return true;
}

TPNNotifyResult TAUAudioOut::InputOperation(TPNBasicPin* /*APin*/, IPNNotifyOperation* AOperation)
{
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return {};
    IntfPtr<IPNNotifyOperation> operation(AOperation);
    if (OperationAs<TPNSGResumeOperation>(AOperation)) {
        ResumeDevice();
    } else if (OperationAs<TPNFlushStreamOperation>(AOperation)) {
        Flush();
    } else if (Enabled()) {
        if (OperationAs<TPNStopOperation>(AOperation)) {
            ++FStopping;
            // What was written before the stop must play, prefill or not, and what a
            // refill held back with it.
            if (!PlayHeld()) {
                if (const TPlayTraits now = Traits(State()); now.Paused && !now.PrefillDone) {
                    ResumeDevice();
                    ChangeState(TAUPlayStep::Prime);
                }
            }
        } else if (OperationAs<TPNStartWaveOperation>(AOperation)) {
            ++FStopping;
        }
        FBufferQueue.Push(operation, false);
    } else {
        if (auto* start = OperationAs<TPNStartWaveOperation>(AOperation))
            FWaveFormat = start->WaveFormat;
        else if (OperationAs<TPNStopOperation>(AOperation))
            FWaveFormat.reset();
        return {};
    }
    // Until the prefill is done, every operation is handled as it comes.
    if (!Traits(State()).PrefillDone)
        ProcessQueuedOperations(false);
    bool again;
    {
        TPNCriticalSectionLock lock(FParams.Section);
        again = FStopping > 0 || FParams.BufferList.size() <= 1;
    }
    if (again)
        ProcessQueuedOperations(false);
    return {};
}

}  // namespace dcs
