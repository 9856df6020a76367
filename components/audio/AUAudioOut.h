// The wave-out player: the sink at the end of every audio chain. It opens the wave-out
// device with the format of the stream it receives, writes each arriving buffer to the
// device as one block, keeps the device paused until a prefill time's worth of blocks
// is queued, and then lets it play. The device's completion messages only queue a
// record in the callback; a highest-priority wave thread hands them to the player, which
// frees the played block and writes whatever waited.
//
// Device failures go to OnError (or OnWarning for capability queries and refused
// blocks) first; unless the handler marks an error handled, it is raised as
// ESGException "text - code - hexcode".
#pragma once

#include "components/audio/AUAudioFormat.h"
#include "components/audio/AUDeviceSettings.h"
#include "components/audio/AUStreamTypes.h"
#include "components/audio/AUWaveThread.h"
#include "components/audio/SGLossCounter.h"
#include "components/audio/SGNotifyThread.h"
#include "components/audio/SGVariantStorages.h"
#include "components/audio/buffers/AUSimpleAudioBuffer.h"
#include "components/audio/buffers/SGSimpleDataBuffer.h"
#include "components/pins/CKComponent.h"
#include "components/pins/PNStatePins.h"
#include "components/pins/PNStdPins.h"
#include "platform/base/SysUtils.h"
#include "platform/waveout/WaveOut.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dcs {

DCS_DECLARE_EXCEPTION(ESGException, Exception);

using TSGErrorEvent =
    std::function<void(TObject* Sender, const std::string& ErrorText, int32_t ErrorCode, bool& Handled)>;
using TSGWarningEvent = std::function<void(TObject* Sender, const std::string& ErrorText, int32_t ErrorCode)>;

// One block handed to the device: keeps the samples alive until the device is done.
struct TAUWaveBuffer {
    HWAVEOUT HOut = nullptr;
    WAVEHDR WaveHdr {};
    IntfPtr<IAUAudioBuffer> Data;
};

// A block held back from the device during a refill, with its length in ms.
struct TAUHeldBlock {
    IntfPtr<IAUAudioBuffer> Data;
    uint64_t Ms = 0;
};

// The open flag, the pump flag and the blocks the device holds, under one section.
class TAUAudioParams {
public:
    TPNCriticalSection Section;
    bool IsOpen = false;
    bool IsPump = false;
    std::vector<TAUWaveBuffer*> BufferList;
    // The blocks the device held when the stream's prefill was done (0 until then).
    size_t UsualBlocks = 0;
    // The depth window: the ms of sound completed since it began and, of the blocks the
    // device held after each completion of its last DepthWindowMs, those that no later
    // completion undercut, oldest first (the first is the fewest), with the ms at which
    // each was counted; its room is reused, so that completions take no memory once it
    // has room for the device's depth. And the arriving blocks still to be dropped.
    uint64_t WindowMs = 0;
    std::vector<std::pair<uint64_t, size_t>> WindowLows;
    size_t ShedBlocks = 0;
    // Starts the depth window afresh: the prefill is done, a refill ended, blocks were
    // dropped.
    void RestartWindow()
    {
        WindowMs = 0;
        WindowLows.clear();
    }
    // A refill after the device ran dry: the blocks held back from the device (oldest
    // first) and their ms, the device's clock at the last arrival, the blocks it passed
    // over, and what it tells of the gap before it: its start on the device's clock, the
    // ms that arrived since, and whether the gap was long enough to be a stream gone quiet.
    bool CatchingUp = false;
    std::deque<TAUHeldBlock> Held;
    uint64_t HeldMs = 0;
    uint64_t LastArrival = 0;
    size_t RefillPassedOver = 0;
    uint64_t RefillFrom = 0;
    uint64_t RefillArrived = 0;
    bool RefillQuiet = false;
};

// ---------------------------------------------------------------------------- players

// Where the player is with the stream it receives. Whether a device is open is kept
// with the device's blocks (TAUAudioParams::IsOpen, under their section): a failed open
// leaves the state as the stream asked for it.
// Prefill "counts" while the time written since the start has not reached the prefill
// interval; each Draining state is the one before it after the stream stopped, the
// device playing out what it holds.
enum class TAUPlayState : uint8_t {
    Idle,        // no stream has started yet
    Prefilling,  // held paused while the prefill counts
    Filling,     // resumed from upstream while the prefill still counts
    Playing,     // the prefill is done and the device plays
    Paused,      // paused after the prefill
    DrainingPrefilling,
    DrainingFilling,
    DrainingPlaying,
    DrainingPaused,
};

// The steps between play states; each changes only what its name says.
enum class TAUPlayStep : uint8_t {
    Hold,     // pause
    Release,  // resume
    Refill,   // pause and let the prefill count from the start again
    Prime,    // the prefill is done, if the device plays
    Stop,     // the stream stopped
    Restart,  // a new stream has its device
};

// The pins, Enabled and the master-pumping settings every audio output has.
class TAUBasicAudioOut : public TCKComponent {
    DCS_CLASS(TAUBasicAudioOut, TCKComponent)

    explicit TAUBasicAudioOut(TComponent* AOwner);
    ~TAUBasicAudioOut() override;

    bool Enabled() const { return FEnabled.load(); }
    // Runs EnabledChanged only when the value changes.
    void SetEnabled(bool AValue);
    TCKMasterPumping* MasterPumping() const { return const_cast<TCKMasterPumping*>(&FMasterPumping); }
    void SetMasterPumping(TCKMasterPumping* AValue) { FMasterPumping.Assign(AValue); }
    TAUPNAudioSinkPin* InputPin() const { return FInputPin; }
    TPNBoolStatePin* EnablePin() const { return FEnablePin; }
    TPNClockSourcePin* ClockOutputPin() const { return FClockOutputPin; }

    // What arrives at the input pin, on the sender's thread.
    virtual TPNNotifyResult InputOperation(TPNBasicPin* APin, IPNNotifyOperation* AOperation) = 0;

    // Former stored names of the master-pumping settings are still read.
    void DefineProperties(TFiler& Filer) override;
    static void DeclareProperties(TClassBuilder<TAUBasicAudioOut>& P);

protected:
    // Runs from SetEnabled when the value changed, under the write lock: a value that
    // comes while another thread stops the output (its lock refused) is dropped before.
    virtual void EnabledChanged() {}

    std::atomic<bool> FEnabled {true};
    TCKMasterPumping FMasterPumping;
    TAUPNAudioSinkPin* FInputPin = nullptr;
    TPNBoolStatePin* FEnablePin = nullptr;
    TPNClockSourcePin* FClockOutputPin = nullptr;
    // The format of the stream last started, kept while it has not stopped.
    std::optional<TAUWaveFormatExtensible> FWaveFormat;

private:
    bool FStoredEnabled = true;  // the setter's field; FEnabled mirrors it for other threads
};

class TAUAudioOut : public TAUBasicAudioOut {
    DCS_CLASS(TAUAudioOut, TAUBasicAudioOut)

    explicit TAUAudioOut(TComponent* AOwner);
    ~TAUAudioOut() override;
    void BeforeDestruction() override;

    uint32_t PrefillInterval() const { return FPrefillInterval.load(); }
    void SetPrefillInterval(uint32_t AValue);
    TAUAudioOutDevice* Device() const { return const_cast<TAUAudioOutDevice*>(&FDevice); }
    void SetDevice(TAUAudioOutDevice* AValue) { FDevice.Assign(AValue); }
    void SetOnError(TSGErrorEvent AValue) { FOnError = std::move(AValue); }
    void SetOnWarning(TSGWarningEvent AValue) { FOnWarning = std::move(AValue); }

    // Drops what waits and, when the device is open, resets it to a paused state with a
    // new prefill phase.
    void Flush();

    TPNNotifyResult InputOperation(TPNBasicPin* APin, IPNNotifyOperation* AOperation) override;

    // Observation for tests and diagnostics.
    bool IsOpen();
    bool IsPaused() const;
    TAUPlayState State() const { return FState.load(); }
    // Blocks written to the device and not done yet, and those a refill holds back for it.
    int QueuedBlocks();
    int WaitingOperations() { return FBufferQueue.ItemsCount(); }
    // Blocks the device has finished, counted once what waited for them is written.
    uint64_t CompletedBlocks() const { return FCompletedBlocks.load(); }
    // Times the device ran dry while the stream played on: its next block came late,
    // whether the player saw its last block complete first or the device's own count of
    // silent stretches says so. A stream that goes quiet (its sources stopped, with no
    // stop sent on) is no underrun: a block that comes more than QuietAfter after the
    // device ran dry (on the device's clock) counts only if the stream comes back with
    // time made up, ahead of its own pace by more than half a second and more than a
    // block, as sources that were held up do; one that starts again at its pace does
    // not. After the device ran dry, late or quiet, the stream is prefilled anew.
    uint64_t Underruns() const { return FUnderruns.Count(); }
    // How long a stream may be silent after the device ran dry and still be counted
    // as playing on: the longer of the prefill interval and a second.
    uint32_t QuietAfter() const { return std::max<uint32_t>(PrefillInterval(), 1000); }
    // Arriving blocks dropped to keep in step with real time: what the sources make up
    // for a time the device was dry is only heard late. The refill after a dry spell
    // holds its blocks back from the device while they come faster than the stream's own
    // pace, and keeps the newest of them, as many as the device held when the stream's
    // prefill was done (its usual blocks): the time lost is passed over once, where the
    // sound broke off anyway. Beyond that, once the device has held two blocks or more
    // beyond its usual ones after every completion of the last DepthWindowMs of sound, and
    // the fewest it held came again in the second half of that time (what is left has
    // stopped rising), the next arriving blocks are dropped, as many as the fewest was
    // over: it holds its usual blocks again, give or take one.
    uint64_t DroppedBlocks() const { return FDroppedBlocks.Count(); }
    // The depth window: long enough that a block which comes early now and then, or a
    // completion that comes late, never makes the player drop, short enough that a
    // backlog left by anything else goes within a few seconds.
    static constexpr uint32_t DepthWindowMs = 3000;

    void DefineProperties(TFiler& Filer) override;
    static void DeclareProperties(TClassBuilder<TAUAudioOut>& P);

    void RaiseDeviceError(const std::string& AText, MMRESULT ACode);
    void RaiseDeviceWarning(const std::string& AText, MMRESULT ACode);

protected:
    void EnabledChanged() override;

    void OpenDevice(const TAUWaveFormatExtensible& AFormat);
    // Takes the stop lock; stops and joins the wave thread and frees every block. A
    // refused reset is reported (OnError, then raised) after the close is done.
    void CloseDevice(bool AClearPump);
    void PauseDevice();
    // A refused restart is reported and leaves the player paused, to be tried again.
    void ResumeDevice();
    // Hands the buffer's samples to the device as one block; a block the device refuses
    // is freed at once with a warning. A block that comes after the device ran dry counts
    // an underrun (unless the stream was quiet) and starts a refill.
    void WriteBlock(const IntfPtr<IAUAudioBuffer>& ABuffer);
    // Holds a playing device until a prefill is queued again.
    void Refill();
    // A refill after the device ran dry at device time AFrom (ms): its blocks are held
    // back (Hold) until a block comes at the stream's pace with the prefill held, or a
    // stop comes. AQuiet: the gap was long enough to be a stream that went quiet.
    void CatchUp(uint64_t AFrom, bool AQuiet);
    // Under the section of FParams, during a refill: holds the block back, passing over
    // the oldest held blocks beyond the usual ones while blocks come faster than the
    // stream's pace; true when the refill is done and the held blocks should play.
    bool Hold(const IntfPtr<IAUAudioBuffer>& ABuffer, uint64_t AMs, uint64_t ANow, size_t& ADropped);
    // Ends the refill: writes the held blocks to the device, in order, and lets it play.
    // ANow is the device's clock.
    void ReleaseHeld(uint64_t ANow);
    // A stop ends a refill at once, so that what it held back plays; false when there is
    // none.
    bool PlayHeld();
    // Under the section of FParams: ends a refill, forgetting what it held back (a flush,
    // a new stream, a closed device).
    void ForgetHeld();
    // What the device said to a block handed to it.
    struct TSubmitted {
        MMRESULT Prepared = MMSYSERR_NOERROR;
        MMRESULT Written = MMSYSERR_NOERROR;
    };
    // Under the section of FParams: one block to the device, prepared, listed and
    // written. A block the device refuses is freed at once; its warning is the caller's.
    TSubmitted Submit(const IntfPtr<IAUAudioBuffer>& ABuffer);
    // The warning for a refused block, if it was.
    void WarnRefused(const TSubmitted& AResult);
    // After a completion of AMs of sound, under the section of FParams: counts the blocks
    // the device holds into the window and, once it shows an excess that lasts, sets the
    // blocks to drop.
    void WatchDepth(uint64_t AMs);
    void ProcessQueuedOperations(bool AFromWaveThread);
    virtual bool ProcessOperation(const IntfPtr<IPNNotifyOperation>& AOperation, bool AFromWaveThread);
    // Asks upstream for the next buffer (master pumping).
    void PumpUpstream() { FInputPin->MasterPump(this); }

private:
    // Every change of state goes through here, as one atomic step. Debug builds check
    // that the step is one the player makes.
    void ChangeState(TAUPlayStep AStep);
    void DispatchWaveMessage(UINT AMessage, HWAVEOUT ADevice, WAVEHDR* AHeader);
    void BlockDone(HWAVEOUT ADevice, WAVEHDR* AHeader);
    void StartStream(const IntfPtr<IPNNotifyOperation>& AOperation, const TAUWaveFormatExtensible& AFormat,
                     bool AFromWaveThread, bool& AResult);
    void ProbeDevice(TPNPumpRequestOperation* ARequest);

    HWAVEOUT HOut = nullptr;
    std::atomic<uint32_t> FPrefillInterval {300};
    TAUAudioParams FParams;
    std::atomic<TAUPlayState> FState {TAUPlayState::Idle};
    TAUAudioOutDevice FDevice;
    TAUWaveThread* FWaveThread = nullptr;
    TSGNotifyThread* FNotifyThread = nullptr;
    TSGMainThreadNotify* FProcessNotify = nullptr;
    std::atomic<int32_t> FMissedPumps {0};
    TSGOperationList FBufferQueue;
    std::atomic<int32_t> FStopping {0};
    int64_t FStartInterval = 0;
    std::atomic<uint64_t> FCompletedBlocks {0};
    // The device's clock (ms) when it ran dry while playing; -1 while it has not.
    std::atomic<int64_t> FDryAt {-1};
    // The times the output was switched on or off (under the section of FParams).
    uint64_t FSwitches = 0;
    // The times the open device has run dry by its own count, as last seen (under the
    // section of FParams).
    uint64_t FDeviceDrySpells = 0;
    TSGLossCounter FUnderruns {"underruns"};
    TSGLossCounter FDroppedBlocks {"blocks dropped to keep in step with real time"};
    TSGErrorEvent FOnError;
    TSGWarningEvent FOnWarning;
};

}  // namespace dcs
