// An input pin of a multi-input component (the mixer): the audio sink pin with its own
// queue of arriving buffers and where its stream stands.
#pragma once

#include "components/audio/AUInputState.h"
#include "components/audio/AUSamplesQueue.h"
#include "components/audio/AUStreamTypes.h"
#include "components/pins/CKLock.h"

#include <atomic>
#include <cstdint>

namespace dcs {

class TAUMultiInput;

// An input of a multi-input component: its queue and where its stream stands.
class TAUPNQueuedAudioSinkPin : public TAUPNAudioSinkPin {
    DCS_CLASS(TAUPNQueuedAudioSinkPin, TAUPNAudioSinkPin)

    TAUPNQueuedAudioSinkPin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, TSGOperationEvent AOperationEvent);

    // The stream's state in one load; the accessors below read one load each.
    TAUInputState State() const { return TAUInputState::FromWord(FState.load(std::memory_order_acquire)); }
    // The one way the state changes: the input's operations apply their events under the
    // input half of the owner's lock, its mixing under both halves.
    void Apply(TAUInputEvent AEvent);

    bool Running() const { return State().Running(); }
    bool Streaming() const { return State().Streaming(); }
    bool Ignored() const { return State().Has(imIgnored); }
    bool Resumed() const { return State().Has(imResumed); }
    bool Delayed() const { return State().Has(imDelayed); }
    bool HadEnoghSamples() const { return State().Has(imPrefilled); }
    bool Enabled() const { return State().Has(imEnabled); }
    // Takes the owner's lock; while the owner runs, the sample counts are computed again.
    void SetEnabled(bool AValue);
    uint32_t PrefillInterval() const { return FPrefillInterval; }
    // Stores AValue through ALock (the owner's), which notifies its change.
    void SetPrefillInterval(ICKLock& ALock, uint32_t AValue) { ALock.Setter(FPrefillInterval, AValue); }
    uint32_t NeddedSamples() const { return FNeddedSamples; }
    int32_t PrefillCount() const { return FPrefillCount; }
    const TAUWaveFormatExtensible& WaveFormat() const { return FWaveFormat; }

    // Takes AWaveFormat and streams: AStart is the start event (paused or not).
    void StartRate(const TAUWaveFormatExtensible& AWaveFormat, TAUInputEvent AStart = TAUInputEvent::Start);
    void Stop() { Apply(TAUInputEvent::Stop); }
    void StopFull() { Apply(TAUInputEvent::StopFull); }
    // Queues ABuffer; answers how many of the oldest queued frames made room for it.
    uint32_t AddBuffer(const IntfPtr<IAUAudioBuffer>& ABuffer) { return FBufferQueue.Push(ABuffer); }
    void CalculateSampleCount(uint32_t ABufferSize, float AOutputRate);
    bool IsReady();
    bool IsStartReady();
    // Gives to the mix or may be passed over: ignored, or linked and streaming.
    bool IsActive();
    uint32_t GetCollectedSamples() { return FBufferQueue.GetCollectedSamples(); }
    // Loads one output buffer's worth into ATarget, stretched by nearest index when the
    // rates differ; false when the input gives silence this cycle.
    bool StretchLoadBuffer(IAUAudioBuffer* ATarget);
    // The same input summed straight into ATarget where its queue holds ATarget's layout
    // and the rates are equal: Added (ok, or silence), Short (the input gives silence
    // this cycle) or NeedsCopy (nothing taken: load a scratch buffer and add it).
    // With AWords, into ATarget's samples held as words (TAUSamplesQueue::PopAdd).
    TAUSamplesQueue::TAddResult StretchAddBuffer(IAUAudioBuffer* ATarget, int32_t* AWords = nullptr);
    // Asks upstream once per input buffer that one output buffer of AOutputRate needs.
    // Under the owner's lock, which each request gives up while it travels; false when the
    // lock came back refused (another thread stops the owner): the rest is not asked, and
    // the caller holds nothing of the owner any more.
    bool MasterPump(IPNNotifyOperation* AOperation, double AOutputRate);
    uint32_t InputRate() const { return FWaveFormat.Format.nSamplesPerSec; }

private:
    // Counts and format change under the input half, like the state.
    uint32_t FNeddedSamples = 0;
    TAUSamplesQueue FBufferQueue;
    std::atomic<uint16_t> FState {TAUInputState().Word()};
    TAUWaveFormatExtensible FWaveFormat {};
    int32_t FPrefillCount = 0;
    uint32_t FPrefillInterval = 0;
    double FMasterPumpCounter = 0.0;
};

}  // namespace dcs
