#include "components/audio/AUMultiInput.h"

#include "components/audio/AUInputOperation.h"
#include "platform/classes/Streaming.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dcs {

TAUMultiInput::TAUMultiInput(TComponent* AOwner) : TCKComponent(AOwner)
{
    FInputLock = FLock;
    FOutputLock = TCKLock::Create([this] { PropertyChanged(); });
    FLock = TCKPairedLock::Create(FInputLock, FOutputLock, [this] { PropertyChanged(); });
    FOutputPin =
        Create<TAUPNAudioSourcePin>(this, IntfPtr<IPNLock>(FOutputLock), IntfPtr<IPNLock>(FInputLock),
                                    [this](TPNBasicPin* ASender, const TGUID*, IPNNotifyOperation* AOperation,
                                           TPNNotifyState) { return ProcessOutputOperation(ASender, AOperation); });
    FAllInputPins = Create<TPNPinList>(this, IntfPtr<IPNLock>(FInputLock), false);
    FRunningAudioFormat = Create<TAUAudioFormat>(this, *FOutputLock);
    // A format change restarts a running output, which takes the input half: the format's
    // writers take the input half (a copy of the pair is one of its first lock), which
    // every writer of the pair takes first; a writer holding only the output half would
    // wait for an input thread waiting for it.
    FAudioFormat = Create<TAUOptionalAudioFormat>(this, *FLock, [this](TObject*) { AudioFormatChanged(); });
    FThreading = Create<TSGThreading>(this, *FOutputLock, [this] {
        IPNLockSection section = FLock->WriteLock();
        if (FFilterThread)
            FFilterThread->SetPriority(FThreading->Priority());
    });
}

TSGNotifyThread* TAUMultiInput::MasterPumpThread()
{
    // Made when a master first pumps: most mixers never have one, and a large graph would
    // otherwise keep a sleeping thread per mixer.
    if (!FMasterPumpThread && !ComponentState().Contains(csDesigning))
        FMasterPumpThread = NewThread<TSGNotifyThread>(this, TNotifyEvent([this](TObject*) { ProcessInputs(); }));
    return FMasterPumpThread;
}

void TAUMultiInput::BeforeDestruction()
{
    {
        IPNLockSection stop = FLock->StopLock();
        // Nothing may reach the mixer once its parts begin to go: its inputs are cut first
        // (what was under way over them has ended when the cut returns), then its output
        // stops, and the output is cut once its stop has gone downstream (operations from
        // downstream restart the mixer or pump it). Such an operation under way finds the
        // lock refused once its send returns and goes no further; the output is stopped
        // once more all the same, and the threads go, which nothing can start any more.
        for (int i = 0; i < InputCount(); ++i)
            Input(i)->Disconnect();
        StopOutput();
        FOutputPin->Disconnect();
        // One over a link that another thread cut meanwhile may still run here: that cut
        // waits for it, this one did not.
        FOutputPin->WaitForCutLinks();
        StopOutput();
        delete FMasterPumpThread;
        FMasterPumpThread = nullptr;
    }
    TCKComponent::BeforeDestruction();
}

TAUMultiInput::~TAUMultiInput()
{
    IPNLockSection stop = FLock->StopLock();
    delete FMasterPumpThread;
    Free(FAllInputPins);
    Free(FOutputPin);
    Free(FAudioFormat);
    Free(FRunningAudioFormat);
    Free(FThreading);
}

void TAUMultiInput::DeclareProperties(TClassBuilder<TAUMultiInput>& P)
{
    P.Object("OutputPin", &TAUMultiInput::OutputPin);
    P.Object("Threading", &TAUMultiInput::Threading, &TAUMultiInput::SetThreading);
    P.Object("AudioFormat", &TAUMultiInput::AudioFormat, &TAUMultiInput::SetAudioFormat);
}

int TAUMultiInput::InputCount() { return FAllInputPins->Count(); }

TAUPNQueuedAudioSinkPin* TAUMultiInput::Input(int AIndex)
{
    return static_cast<TAUPNQueuedAudioSinkPin*>(FAllInputPins->GetPin(AIndex));
}

const TAUWaveFormatExtensible TAUMultiInput::RunningWaveFormat() { return *FRunningAudioFormat->GetWaveFormat(); }

TAUPNQueuedAudioSinkPin* TAUMultiInput::CreateInputPin()
{
    auto* pin =
        Create<TAUPNQueuedAudioSinkPin>(this, IntfPtr<IPNLock>(FInputLock),
                                        [this](TPNBasicPin* ASender, const TGUID*, IPNNotifyOperation* AOperation,
                                               TPNNotifyState) { return ProcessInputOperation(ASender, AOperation); });
    FAllInputPins->Add(pin);
    {
        // The pin list has a lock of its own; a mix cycle reads FInputs under this one.
        // Refused only while another thread stops the mixer, which then reads nothing.
        IPNLockSection section = FInputLock->WriteLock();
        FLinked.reserve(FInputs.size() + 1);
        FInputs.push_back(pin);
    }
    FOutputPin->FunctionSources().Add(pin);
    return pin;
}

void TAUMultiInput::RemoveInputPin(TAUPNQueuedAudioSinkPin* APin)
{
    FAllInputPins->Remove(APin);
    IPNLockSection section = FInputLock->WriteLock();
    std::erase(FInputs, APin);
}

void TAUMultiInput::Apply(TAUOutputEvent AEvent) { StepAtomic(FState, &StepOutput, AEvent); }

void TAUMultiInput::AudioFormatChanged()
{
    if (OutputState().Restartable())
        StartOutput();
}

TPNNotifyResult TAUMultiInput::ProcessInputOperation(TPNBasicPin* APin, IPNNotifyOperation* AOperation)
{
    // The output pin stands in for an input when nothing is linked.
    auto* pin = dynamic_cast<TAUPNQueuedAudioSinkPin*>(APin);
    if (auto* supplied = OperationAs<TPNSuppliedBufferOperation>(AOperation)) {
        // No component lock: the queue has a section of its own, and a source must not wait
        // for a mix in progress (with many sources on one mixer they would queue up behind
        // each other). Not running, nothing would take the samples: they would pile up,
        // and play late once a start gets through.
        if (pin && supplied->Buffer && Running()) {
            FDroppedFrames.Add(
                pin->AddBuffer(IntfPtr<IAUAudioBuffer>(TAUAudioBuffer::CreateUniversal(supplied->Buffer.Get()))),
                Name().empty() ? ClassName() : Name());
            if (!FMasterPump.load())
                ScheduleProcessing();
        }
        return {};
    }
    IPNLockSection section = FInputLock->WriteLock();
    if (!section)
        return {};
    const TAUInputStep& step = InputStep(ClassifyInputOperation(AOperation));
    if (pin) {
        if (auto* start = OperationAs<TPNStartWaveOperation>(AOperation))
            pin->StartRate(start->WaveFormat, step.Event);
        else
            pin->Apply(step.Event);
    }
    if (step.SendState)
        UpdateSendState();
    if (step.StopInput && pin) {
        UpdateSendState();
        pin->Apply(StopInputFully() ? TAUInputEvent::StopFull : TAUInputEvent::Stop);
    }
    if (step.StopWhenAllStopped)
        StopWhenAllStopped();
    switch (step.Then) {
    case TAUInputFollowUp::None:
        break;
    case TAUInputFollowUp::StartOutput:
        StartOutput();
        break;
    case TAUInputFollowUp::StartOutputIfStopped:
        if (!Running())
            StartOutput();
        break;
    case TAUInputFollowUp::StartPump:
        if (Running())
            return FOutputPin->Notify(AOperation);
        Apply(TAUOutputEvent::StartPump);
        break;
    case TAUInputFollowUp::ArbitratePump:
        ArbitratePump(OperationAs<TPNPumpRequestOperation>(AOperation));
        if (ForwardPumpRequests())
            return FOutputPin->Notify(AOperation);
        break;
    case TAUInputFollowUp::PassOn:
        return FOutputPin->Notify(AOperation);
    }
    return {};
}

TPNNotifyResult TAUMultiInput::ProcessOutputOperation(TPNBasicPin* /*APin*/, IPNNotifyOperation* AOperation)
{
    IPNLockSection section = FOutputLock->WriteLock();
    if (!section)
        return {};
    if (OperationAs<TPNMasterPumpOperation>(AOperation)) {
        HandleMasterPump(AOperation);
        return {};
    }
    // The rest goes upstream, or to the inputs' handling, with the output half given up as
    // for a master pump: an input's send and the inputs' handling take the input half,
    // which comes before the output half (a thread processing the inputs holds the input
    // half and waits for the output half).
    IPNLockSection released = FOutputLock->UnlockAll();
    TPNNotifyResult result;
    bool linked = false;
    {
        IPNLockSection inputs = FInputLock->WriteLock();
        if (!inputs)
            return {};
        for (int i = 0; i < InputCount(); ++i) {
            TAUPNQueuedAudioSinkPin* pin = Input(i);
            if (pin->IsConnected()) {
                linked = true;
                result = pin->Notify(AOperation);
            }
        }
    }
    if (linked)
        return result;
    if (OperationAs<TPNStartOperation>(AOperation))
        FOutputPin->Notify(MakeOperation<TPNPumpRequestOperation>().Get());
    return ProcessInputOperation(FOutputPin, AOperation);
}

void TAUMultiInput::HandleMasterPump(IPNNotifyOperation* AOperation)
{
    {
        IPNLockSection released = FOutputLock->UnlockAll();
        IPNLockSection inputs = FInputLock->WriteLock();
        if (!inputs)
            return;
        // An input's pump that finds the lock gone (the mixer stopping) ends the round.
        for (int i = 0; i < InputCount(); ++i)
            if (!Input(i)->MasterPump(AOperation, FCalculatedRate))
                return;
    }
    // The output half comes back refused too while another thread stops the mixer, which
    // then frees the pump thread.
    if (!FOutputLock->Instance()->HeldByCurrentThread())
        return;
    if (FMasterPump.load())
        if (TSGNotifyThread* thread = MasterPumpThread())
            thread->Notify();
}

void TAUMultiInput::ArbitratePump(TPNPumpRequestOperation* ARequest)
{
    TObject* before = ARequest->Pump;
    FOutputPin->Notify(ARequest);
    if (ARequest->Pump != before)
        FMasterPump = ARequest->Pump;
}

bool TAUMultiInput::InputHalfLost() { return !FInputLock->Instance()->HeldByCurrentThread(); }

void TAUMultiInput::StartOutput()
{
    IPNLockSection section = FInputLock->WriteLock();
    if (!section)
        return;
    if (Running()) {
        CalculateSampleCounts();
        return;
    }
    Apply(TAUOutputEvent::BeginStart);
    if (PrepareFormat()) {
        FRunningAudioFormat->SetSampleRate(uint32_t(std::nearbyint(FCalculatedRate)));
        const TAUWaveFormatExtensible format = RunningWaveFormat();
        // Each send gives the lock up; another thread's stop may keep it, and then the
        // output is that thread's: the start goes no further.
        try {
            FOutputPin->Notify(MakeOperation<TPNStartWaveOperation>(format, false).Get());
        } catch (...) {
            // Downstream could not start (a player that cannot open its device): the
            // caller learns it, and the mixer stays cleanly stopped, so that the next
            // start or resume tries again.
            if (!InputHalfLost())
                Apply(TAUOutputEvent::EndStart);
            throw;
        }
        if (InputHalfLost())
            return;
        Apply(TAUOutputEvent::Run);
        if (OutputState().Has(omPumpStarted)) {
            FOutputPin->Notify(MakeOperation<TPNPumpRequestOperation>().Get());
            if (InputHalfLost())
                return;
        }
        Apply(TAUOutputEvent::TakePump);
        if (!FMasterPump.load() && FThreading->Enabled() && !FFilterThread) {
            FFilterThread = NewThread<TSGFilterThread>(this, IntfPtr<IPNLock>(FInputLock), FThreading,
                                                       [this](const TSGFilterThread::TItem&) { ProcessInputs(); });
            Apply(TAUOutputEvent::StartFilter);
        }
    }
    Apply(TAUOutputEvent::EndStart);
}

bool TAUMultiInput::PrepareFormat()
{
    if (FAudioFormat->Enabled()) {
        FCalculatedRate = FAudioFormat->SampleRate();
        Apply(TAUOutputEvent::FixRate);
    }
    FRunningAudioFormat->SetChannels(FAudioFormat->Channels());
    FRunningAudioFormat->SetBits(FAudioFormat->Bits());
    FRunningAudioFormat->SetChannelMask(FAudioFormat->ChannelMask());
    FRunningAudioFormat->SetBufferSize(FAudioFormat->BufferSize());
    if (!OutputState().Has(omRateFixed)) {
        FCalculatedRate = 0.0;
        for (int i = 0; i < InputCount(); ++i)
            if (!Input(i)->IsStartReady())
                return false;
        for (int i = 0; i < InputCount(); ++i) {
            TAUPNQueuedAudioSinkPin* pin = Input(i);
            if (pin->IsConnected() && pin->Running())
                FCalculatedRate = std::max(FCalculatedRate, double(pin->InputRate()));
        }
        // Without a rate there is nothing to play at: wait for the next start.
        if (FCalculatedRate <= 0.0)
            return false;
        Apply(TAUOutputEvent::FixRate);
    }
    CalculateSampleCounts();
    return true;
}

void TAUMultiInput::CalculateSampleCounts()
{
    if (!OutputState().Has(omRateFixed))
        return;
    for (int i = 0; i < InputCount(); ++i) {
        TAUPNQueuedAudioSinkPin* pin = Input(i);
        if (pin->IsConnected() && pin->Running())
            pin->CalculateSampleCount(FAudioFormat->BufferSize(), float(FCalculatedRate));
        else
            pin->Apply(TAUInputEvent::Delay);
    }
}

void TAUMultiInput::StopWhenAllStopped()
{
    for (int i = 0; i < InputCount(); ++i)
        if (Input(i)->Running())
            return;
    StopOutput();
}

void TAUMultiInput::ScheduleProcessing()
{
    // The filter thread exists only under the input lock; without one, no lock is taken.
    if (OutputState().Has(omFilterStarted)) {
        IPNLockSection section = FInputLock->ReadLock();
        if (!section)
            return;
        if (FFilterThread) {
            FFilterThread->PushOperation(nullptr);
            return;
        }
    }
    ProcessOnDeliveringThread();
}

void TAUMultiInput::ProcessOnDeliveringThread()
{
    // Whoever raises the count from 0 processes, and goes on until every request counted
    // meanwhile is served: each buffer is followed by a round that starts after it arrived.
    if (FProcessRequests.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    int32_t served;
    do {
        served = FProcessRequests.load(std::memory_order_acquire);
        try {
            ProcessInputs();
        } catch (...) {
            // The requests counted meanwhile go with this thread's round: the samples stay
            // queued, and the next delivery processes again.
            FProcessRequests.store(0, std::memory_order_release);
            throw;
        }
    } while (FProcessRequests.fetch_sub(served, std::memory_order_acq_rel) != served);
}

void TAUMultiInput::ProcessInputs()
{
    // Both halves: the inputs' flags and counts change under the input half.
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return;
    for (int cycle = 0; cycle < 301; ++cycle) {
        FLinked.resize(FInputs.size());
        for (size_t i = 0; i < FInputs.size(); ++i) {
            TAUPNQueuedAudioSinkPin* pin = FInputs[i];
            FLinked[i] = pin->IsConnected();
            if (!FLinked[i])
                continue;
            const TAUInputState state = pin->State();
            if (state.Has(imIgnored))
                continue;
            // A running input without its samples holds the cycle; an input that is
            // not running (delayed, or not yet counted) joins later and never holds it.
            if (state.Running() && !pin->IsReady())
                return;
        }
        if (!MixInputs())
            return;
        // The send gave the lock up; another thread's stop (a channel freed, the mixer
        // stopping) may have kept it: then nothing here may be touched any more.
        if (!FInputLock->Instance()->HeldByCurrentThread() || !FOutputLock->Instance()->HeldByCurrentThread())
            return;
    }
}

void TAUMultiInput::StopOutput()
{
    IPNLockSection stop = FLock->StopLock();
    Apply(TAUOutputEvent::StopFilter);
    delete FFilterThread;
    FFilterThread = nullptr;
    Apply(TAUOutputEvent::Stop);
    FMasterPump = nullptr;
    FOutputPin->Stop();
}

}  // namespace dcs
