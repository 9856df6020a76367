/*
 * Splits one interleaved integer audio stream into one stream per channel. The input pin's handler
 * passes stops and resumes to every output, hands starts to the subclass's StartFormat, and turns
 * each supplied buffer into a universal audio buffer for ProcessBuffer. ProcessBuffer picks a
 * split by sample width from FWaveFormat and runs it for each channel that the header has and
 * whose output is linked or always wanted. Each split reads one column of samples through
 * ChannelColumn and passes the channel as real numbers to SubmitChannel. The handlers and
 * ProcessBuffer take FLock's write lock and bail out when it is refused.
 */
#include "components/audio/AUCommonSplitter.h"

#include "components/audio/buffers/AUSampleKernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace dcs {

void TAUCommonSplitter::DeclareProperties(TClassBuilder<TAUCommonSplitter>& P)
{
    P.Object("InputPin", &TAUCommonSplitter::InputPin);
    P.Object("OutputPins", &TAUCommonSplitter::OutputPins);
    // The default of 2 matches the two outputs that AfterConstruction makes.
    P.Integer("CountChannels", &TAUCommonSplitter::CountChannels, &TAUCommonSplitter::SetCountChannels).Default(2);
}

TAUCommonSplitter::TAUCommonSplitter(TComponent* AOwner) : TCKComponent(AOwner)
{
    // The input pin shares FLock with the splitter, so its operations and the property accessors
    // serialise on one lock.
    FInputPin = Create<TAUPNAudioSinkPin>(
        this, FLock, [this](TPNBasicPin* Sender, const TGUID* ID, IPNNotifyOperation* Op, TPNNotifyState State) {
            return InputOperation(Sender, ID, Op, State);
        });
    FOutputPins = Create<TPNPinList>(this, FLock, true);
}

TAUCommonSplitter::~TAUCommonSplitter()
{
    IPNLockSection stop = FLock->StopLock();
    FreeAndNil(FInputPin);
    FreeAndNil(FOutputPins);
}

void TAUCommonSplitter::AfterConstruction()
{
    TCKComponent::AfterConstruction();
    SetChannelCount(2);
}

void TAUCommonSplitter::BeforeDestruction()
{
    {
        // The input is unlinked first so that no further buffer or start arrives; the stop then
        // goes downstream while the outputs are still linked to carry it.
        IPNLockSection stop = FLock->StopLock();
        FInputPin->Disconnect();
        StopOutputs();
        // An operation from downstream reaches the input's handler while the input is
        // unlinked: nothing may reach the splitter once its parts begin to go.
        for (int i = 0; i < FOutputPins->Count(); ++i)
            FOutputPins->GetPin(i)->Disconnect();
        // One over a link that another thread cut meanwhile may still run here: that cut
        // waits for it, these did not.
        for (int i = 0; i < FOutputPins->Count(); ++i)
            FOutputPins->GetPin(i)->WaitForCutLinks();
    }
    TCKComponent::BeforeDestruction();
}

int32_t TAUCommonSplitter::CountChannels() const
{
    IPNLockSection section = FLock->ReadLock();
    return FOutputPins->Count();
}

TPNSourcePin* TAUCommonSplitter::OutputPin(int AIndex)
{
    IPNLockSection section = FLock->ReadLock();
    if (AIndex < 0 || AIndex >= FOutputPins->Count())
        return nullptr;
    return dynamic_cast<TPNSourcePin*>(FOutputPins->GetPin(AIndex));
}

void TAUCommonSplitter::SetChannelCount(int32_t ACount)
{
    // Out-of-range counts are pulled in, so 0 becomes 1 and 40 becomes 32.
    ACount = std::clamp(ACount, 1, 32);
    IPNLockSection section = FLock->WriteLock();
    // Pins are removed and added only at the end, so a kept output keeps its index and its
    // channel.
    while (FOutputPins->Count() > ACount)
        FOutputPins->Delete(FOutputPins->Count() - 1);
    while (FOutputPins->Count() < ACount) {
        TPNSourcePin* pin = CreateOutputPin();
        FOutputPins->Add(pin);
        // Each new output names the input pin as its function source.
        pin->FunctionSources().Add(FInputPin);
    }
}

void TAUCommonSplitter::NotifyOutputs(const IntfPtr<IPNNotifyOperation>& AOperation)
{
    for (int i = 0; i < FOutputPins->Count(); ++i)
        FOutputPins->GetPin(i)->Notify(AOperation.Get());
}

void TAUCommonSplitter::StopOutputs() { NotifyOutputs(MakeOperation<TPNStopOperation>()); }

void TAUCommonSplitter::ResumeOutputs() { NotifyOutputs(MakeOperation<TPNSGResumeOperation>()); }

TPNNotifyResult TAUCommonSplitter::InputOperation(TPNBasicPin* /*Sender*/, const TGUID* /*DataTypeID*/,
                                                  IPNNotifyOperation* Operation, TPNNotifyState /*State*/)
{
    IPNLockSection section = FLock->WriteLock();
    // A refused section means another thread holds the stop lock, and nothing is done.
    if (!section)
        return {};
    if (auto* start = OperationAs<TPNStartWaveOperation>(Operation)) {
        StartFormat(&start->WaveFormat);
    } else if (OperationAs<TPNStopOperation>(Operation)) {
        StopOutputs();
    } else if (OperationAs<TPNSGResumeOperation>(Operation)) {
        ResumeOutputs();
    } else if (auto* supplied = OperationAs<TPNSuppliedBufferOperation>(Operation)) {
        if (!supplied->Buffer)
            return {};
        IntfPtr<TAUAudioBuffer> buffer;
        try {
            buffer = TAUAudioBuffer::CreateUniversal(supplied->Buffer.Get());
        } catch (const Exception&) {
            return {};  // not audio data: nothing to split
        }
        ProcessBuffer(buffer.Get());
    }
    return {};
}

TPNNotifyResult TAUCommonSplitter::OutputOperation(TPNBasicPin* Sender, const TGUID* DataTypeID,
                                                   IPNNotifyOperation* Operation, TPNNotifyState State)
{
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return {};
    if (OperationAs<TPNQueryStreamOperation>(Operation)) {
        const int index = FOutputPins->IndexOf(Sender);
        // Outputs past the channel count of the last start are told to ignore the stream. With 4
        // outputs and a 2-channel start, outputs 2 and 3 are told; before any start nChannels is
        // 0, so every listed output is.
        if (index >= 0 && uint32_t(index) >= FWaveFormat.Format.nChannels)
            Sender->Notify(MakeOperation<TPNIgnoreStreamOperation>().Get());
        return {};
    }
    // Other requests from downstream go upstream through a linked input; with no input link they
    // are handled here as though the input had received them.
    if (FInputPin->IsConnected())
        return FInputPin->Notify(Operation);
    return InputOperation(FInputPin, DataTypeID, Operation, State);
}

void TAUCommonSplitter::ProcessBuffer(IAUAudioBuffer* ABuffer)
{
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return;
    const TAUSampleKernels* kernels = AUSampleKernels(FWaveFormat.Format.wBitsPerSample);
    if (!kernels)
        return;
    // The width's own split operation, by the kernels' byte count.
    static constexpr void (TAUCommonSplitter::*Splits[])(int, IAUAudioBuffer*) = {
        &TAUCommonSplitter::SplitChannel8, &TAUCommonSplitter::SplitChannel16, &TAUCommonSplitter::SplitChannel24,
        &TAUCommonSplitter::SplitChannel32};
    // The kernels' byte count, 1 to 4, indexes the table, so 3 selects SplitChannel24.
    const auto split = Splits[kernels->Bytes - 1];
    // Channels beyond either the header's count or the output count are not split.
    const int count = std::min(int(FWaveFormat.Format.nChannels), FOutputPins->Count());
    for (int i = 0; i < count; ++i)
        if (OutputAlwaysWanted(i) || FOutputPins->GetPin(i)->IsConnected())
            (this->*split)(i, ABuffer);
}

void TAUCommonSplitter::SplitChannelOfWidth(int AIndex, IAUAudioBuffer* ABuffer, uint32_t ABits)
{
    // A width with no kernels produces no output for that channel.
    if (const TAUSampleKernels* kernels = AUSampleKernels(ABits))
        SplitChannel(AIndex, ABuffer, *kernels);
}

bool TAUCommonSplitter::ChannelColumn(int AIndex, IAUAudioBuffer* ABuffer, uint32_t& AFrames, const uint8_t*& AColumn)
{
    const uint32_t align = FWaveFormat.Format.nBlockAlign;
    const uint32_t bytes = FWaveFormat.Format.wBitsPerSample / 8u;
    // A header whose frames are too short for this channel would read past each frame.
    if (align == 0 || (uint32_t(AIndex) + 1) * bytes > align)
        return false;
    // Any partial frame at the end is dropped. For example, 1000 bytes with nBlockAlign 6 give 166
    // frames.
    AFrames = ABuffer->GetByteSize() / align;
    // The column starts at the channel's byte offset within the first frame; each later sample of
    // it lies one nBlockAlign further on.
    AColumn = ABuffer->Read() + uint32_t(AIndex) * bytes;
    return true;
}

void TAUCommonSplitter::SplitChannel(int AIndex, IAUAudioBuffer* ABuffer, const TAUSampleKernels& AKernels)
{
    uint32_t frames = 0;
    const uint8_t* src = nullptr;
    if (!ChannelColumn(AIndex, ABuffer, frames, src))
        return;
    const uint32_t align = FWaveFormat.Format.nBlockAlign;
    IntfPtr<TSGRealBuffer> data = TSGRealBuffer::CreateSize(frames);
    double* dst = data->Write();
    // Normalised, full scale 2^(bits - 1) becomes 1.
    const double scale = NormalizeOutput() ? std::ldexp(1.0, int(AKernels.Bits) - 1) : 1.0;
    int32_t numbers[256];
    for (uint32_t done = 0; done < frames;) {
        // Samples are converted through a fixed 256-entry array. 600 frames go as 256, 256 and 88.
        const int n = int(std::min<uint32_t>(frames - done, std::size(numbers)));
        // The kernels step through the source by nBlockAlign bytes, taking this channel's sample
        // from each frame.
        AKernels.ToIntegers(src + uint64_t(done) * align, int(align), numbers, n);
        for (int k = 0; k < n; ++k)
            dst[done + uint32_t(k)] = double(numbers[k]) / scale;
        done += uint32_t(n);
    }
    // SubmitChannel does nothing by default; a subclass decides what happens to the channel data.
    SubmitChannel(AIndex, data.Get());
}

}  // namespace dcs
