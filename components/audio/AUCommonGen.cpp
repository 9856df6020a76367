/*
 * An audio generator built on TSGBasicCommonGen. It owns an audio format and an output pin, and
 * announces the format downstream as a wave start. On each tick of a shared clock it creates a
 * buffer of that format, lets FillSignal fill it, and submits it on the pin. A 16-bit work buffer
 * is sized from the format and rebuilt whenever the format changes. CopyToChannels spreads that
 * one-channel work signal into every channel of an output buffer.
 */
#include "components/audio/AUCommonGen.h"

#include "components/audio/SGSharedClock.h"
#include "components/audio/buffers/AUSampleKernels.h"
#include "components/audio/buffers/AUSampleRoutines.h"

namespace dcs {

void TAUCommonGen::DeclareProperties(TClassBuilder<TAUCommonGen>& P)
{
    P.Object("OutputPin", &TAUCommonGen::OutputPin);
    P.Object("AudioFormat", &TAUCommonGen::AudioFormat, &TAUCommonGen::SetAudioFormat);
}

TAUCommonGen::TAUCommonGen(TComponent* AOwner) : TSGBasicCommonGen(AOwner)
{
    FAudioFormat = Create<TAUAudioFormat>(this, *FLock, [this](TObject* Sender) { AudioFormatChanged(Sender); });
    FOutputPin =
        Create<TAUPNAudioSourcePin>(this, FLock, nullptr,
                                    [this](TPNBasicPin* Sender, const TGUID* ID, IPNNotifyOperation* Op,
                                           TPNNotifyState State) { return OutputPinOperation(Sender, ID, Op, State); });
    FOutputPin->FunctionSources().Add(ClockPin());
    // The work buffer holds one 16-bit sample per frame, so 2 bytes per frame: a buffer size of
    // 512 frames gives 1024 bytes.
    FIntVarBuffer = IntfPtr<ISGBlockBuffer>(new TSGBlockBuffer(2 * FAudioFormat->BufferSize()));
}

TAUCommonGen::~TAUCommonGen()
{
    // Both members are freed while the stop lock is held, so operations that take the write lock
    // are refused rather than reaching them.
    IPNLockSection stop = FLock->StopLock();
    FreeAndNil(FOutputPin);
    FreeAndNil(FAudioFormat);
}

void TAUCommonGen::AudioFormatChanged(TObject* /*Sender*/)
{
    IPNLockSection section = FLock->WriteLock();
    // The work buffer is replaced under the same write lock that GenerateBuffer takes.
    FIntVarBuffer = IntfPtr<ISGBlockBuffer>(new TSGBlockBuffer(2 * FAudioFormat->BufferSize()));
}

uint32_t TAUCommonGen::GetBufferSize() { return FAudioFormat->BufferSize(); }

double TAUCommonGen::GetSampleRate() { return double(FAudioFormat->SampleRate()); }

void TAUCommonGen::SendStartFormat()
{
    PrepareBufferSize(FAudioFormat->BufferSize());
    SetInternalRate(double(FAudioFormat->SampleRate()));
    const TAUWaveFormatExtensible header = *FAudioFormat->GetWaveFormat();
    NotifyOutput(MakeOperation<TPNStartWaveOperation>(header, false));
}

void TAUCommonGen::CreateClock()
{
    // A clock is made only for a pumping generator with an internal clock source, and only once.
    // Periods the shared clock skips are added to FSkippedPeriods.
    if (!IsPump() || ClockSource() != TSGClockSource::csInternal || FClockGen)
        return;
    // Generators of one period share one clock thread: a thread per generator would wake
    // a thousand threads per period in a large graph.
    FClockGen = TSGSharedClockMember::Create(
        this, GeneratorClockInterval(FAudioFormat->SampleRate(), FAudioFormat->BufferSize()),
        [this] { GenerateBuffer(); }, 0,
        [this](uint32_t ASkipped) { FSkippedPeriods.fetch_add(ASkipped, std::memory_order_relaxed); });
}

void TAUCommonGen::GenerateBuffer()
{
    IPNLockSection section = FLock->WriteLock();
    // No buffer is made when the lock is refused, a stop has begun, or the generator is not
    // running.
    if (!section || FInStopping || !FIsRunning)
        return;
    IntfPtr<IAUAudioBuffer> buffer(TAUAudioBuffer::CreateSizeEx(FAudioFormat->SampleRate(), FAudioFormat->Bits(),
                                                                FAudioFormat->Channels(), FAudioFormat->BufferSize(),
                                                                FAudioFormat->ChannelMask()));
    bool submit = true;
    bool stop = false;
    // FillSignal can clear submit to hold this buffer back, or set stop to end the stream after
    // it.
    FillSignal(buffer, submit, stop);
    buffer->GetTimeStamp()->SetAvailable(false);
    if (submit)
        FOutputPin->SubmitBuffer(buffer.Get());
    // FInStopping is set before stopping, so any later tick returns at the check above.
    if (stop) {
        FInStopping = true;
        StopGenerating();
    }
}

TPNNotifyResult TAUCommonGen::OutputPinOperation(TPNBasicPin* /*Sender*/, const TGUID* /*DataTypeID*/,
                                                 IPNNotifyOperation* Operation, TPNNotifyState /*State*/)
{
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return {};
    if (auto* start = OperationAs<TPNStartSampleRateOperation>(Operation)) {
        NegotiatePump();
        // When NegotiatePump leaves the generator unlocked, neither the rate nor the clock is set.
        if (!Locked())
            return {};
        SetInternalRate(double(start->Rate));
        CreateClock();
    } else if (OperationAs<TPNStopOperation>(Operation)) {
        StopGenerating();
    } else if (auto* master = OperationAs<TPNMasterPumpOperation>(Operation)) {
        MasterPumpArrived(master->Pump, master->OperationID());
    } else if (OperationAs<TPNQueryStreamOperation>(Operation)) {
        // A disabled generator answers a stream query by asking downstream to ignore its stream.
        if (!Enabled())
            NotifyOutput(MakeOperation<TPNIgnoreStreamOperation>());
    }
    return {};
}

void TAUCommonGen::CopyToChannels(ISGBlockBuffer* AWork, IAUAudioBuffer* ABuffer)
{
    const uint32_t width = ABuffer->GetSampleBitWidth();
    const int frames = int(ABuffer->GetSize());
    const int step = int(ABuffer->GetDataStep());
    const uint32_t channels = ABuffer->GetChannels();
    // An empty buffer is left as it is.
    if (frames <= 0)
        return;
    uint8_t* data = ABuffer->Modify();
    const uint8_t* work = AWork->Read();
    // For packed 24-bit frames (a step of 6 for stereo), each work sample is converted once and
    // written to every channel.
    if (width == 24 && uint32_t(step) == 3 * channels) {
        // Packed frames: each sample is widened once and written to every channel.
        ConvertSamples16To24Channels(reinterpret_cast<const int16_t*>(work), 2, data, frames, int(channels));
        return;
    }
    const TAUSampleKernels* target = AUSampleKernels(width);
    // A width with no kernels leaves the buffer unwritten.
    if (!target)
        return;
    // The work signal into each channel: copied at 16 bits, converted at any other width.
    const TAUSampleKernels::TColumnsFn move = AUSampleKernels(16)->To(*target);
    for (uint32_t c = 0; c < channels; ++c)
        move(work, 2, data + width * c / 8, step, VpiSize {1, frames});
}

}  // namespace dcs
