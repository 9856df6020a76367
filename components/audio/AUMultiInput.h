// The base of components that combine any number of audio streams into one (the mixer):
// the input pins with their queues, the output pin, the running format and the pump
// negotiation. The component lock is a pair: arriving stream operations take the input
// half, mixing and sending the output half, start, stop and destruction both (input
// before output). Every input queue has its own section.
#pragma once

#include "components/audio/AUAudioFormat.h"
#include "components/audio/AUOutputState.h"
#include "components/audio/AUQueuedAudioSinkPin.h"
#include "components/audio/AUStreamTypes.h"
#include "components/audio/SGCommonFilter.h"
#include "components/audio/SGLossCounter.h"
#include "components/audio/SGNotifyThread.h"
#include "components/pins/CKComponent.h"
#include "components/pins/PNPinList.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace dcs {

class TAUMultiInput : public TCKComponent {
    DCS_CLASS(TAUMultiInput, TCKComponent)

    explicit TAUMultiInput(TComponent* AOwner);
    ~TAUMultiInput() override;
    void BeforeDestruction() override;

    TAUPNAudioSourcePin* OutputPin() const { return FOutputPin; }
    TAUOptionalAudioFormat* AudioFormat() const { return FAudioFormat; }
    void SetAudioFormat(TAUOptionalAudioFormat* AValue) { FAudioFormat->Assign(AValue); }
    TSGThreading* Threading() const { return FThreading; }
    void SetThreading(TSGThreading* AValue) { FThreading->Assign(AValue); }
    int InputCount();
    TAUPNQueuedAudioSinkPin* Input(int AIndex);

    // The format actually sent and its rate (observation).
    const TAUWaveFormatExtensible RunningWaveFormat();
    bool Running() const { return OutputState().Running(); }
    // The output's state in one load.
    TAUOutputState OutputState() const { return TAUOutputState::FromWord(FState.load(std::memory_order_acquire)); }

    static void DeclareProperties(TClassBuilder<TAUMultiInput>& P);

    virtual TPNNotifyResult ProcessInputOperation(TPNBasicPin* APin, IPNNotifyOperation* AOperation);
    virtual TPNNotifyResult ProcessOutputOperation(TPNBasicPin* APin, IPNNotifyOperation* AOperation);
    // One round of cycles (at most 301): runs while every running input has its samples.
    virtual void ProcessInputs();

    // Frames the inputs' queues dropped, oldest first, because the mixer fell behind.
    uint64_t DroppedFrames() const { return FDroppedFrames.Count(); }

protected:
    virtual bool StopInputFully() { return true; }
    virtual bool CanMix() { return true; }
    virtual void UpdateSendState() {}
    virtual bool ForwardPumpRequests() { return false; }
    // Under the input half, which every caller holds; gives it up while it sends, and
    // leaves the output alone when it comes back refused (another thread's stop).
    virtual void StartOutput();
    virtual void ScheduleProcessing();
    virtual void ArbitratePump(TPNPumpRequestOperation* ARequest);
    virtual bool MixInputs() { return false; }
    virtual void StopOutput();
    virtual TAUPNQueuedAudioSinkPin* CreateInputPin();
    virtual void RemoveInputPin(TAUPNQueuedAudioSinkPin* APin);
    virtual void AudioFormatChanged();

    // Processing on the delivering threads: a thread that finds another one processing
    // leaves its request to that thread instead of waiting for the lock.
    void ProcessOnDeliveringThread();
    TSGNotifyThread* MasterPumpThread();

    // The one way the output's state changes, under the input half.
    void Apply(TAUOutputEvent AEvent);
    bool PrepareFormat();
    void CalculateSampleCounts();
    void StopWhenAllStopped();
    void HandleMasterPump(IPNNotifyOperation* AOperation);
    // After a send under the input half: the half came back refused (another thread's
    // stop kept it), and nothing of the mixer may be touched any more.
    bool InputHalfLost();
    void DestroyInputs();

    IntfPtr<ICKLock> FInputLock;
    IntfPtr<ICKLock> FOutputLock;
    TAUPNAudioSourcePin* FOutputPin = nullptr;
    TPNPinList* FAllInputPins = nullptr;
    // The pins of FAllInputPins, changed with it under the input half and read under it:
    // a mix cycle visits every input several times, and each visit through the pin list
    // (under its own lock) took a lock section (a tenth of the preset graph's instructions).
    std::vector<TAUPNQueuedAudioSinkPin*> FInputs;
    // Per input of FInputs, whether it was linked when the cycle began (under both halves).
    std::vector<uint8_t> FLinked;
    TSGThreading* FThreading = nullptr;
    TSGFilterThread* FFilterThread = nullptr;
    std::atomic<uint16_t> FState {TAUOutputState().Word()};  // read without a lock by buffer deliveries
    TAUOptionalAudioFormat* FAudioFormat = nullptr;
    TSGNotifyThread* FMasterPumpThread = nullptr;
    std::atomic<TObject*> FMasterPump {nullptr};
    TAUAudioFormat* FRunningAudioFormat = nullptr;
    double FCalculatedRate = 0.0;
    std::atomic<int32_t> FProcessRequests {0};
    TSGLossCounter FDroppedFrames {"frames dropped from full input queues"};
};

}  // namespace dcs
