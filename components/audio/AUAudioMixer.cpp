/*
 * Mixes the audio of several queued input pins into one output stream, each channel item owning
 * one input pin and holding its gain, enable flag and start condition. Items create their pin
 * through the mixer, which lists it both in the multi-input base and in FInputPins, and remove it
 * the same way when freed. While the output runs and the mixer is the pump, a shared clock calls
 * ProcessInputs each period; without a clock, processing is scheduled through the base. MixInputs
 * sums the linked, running inputs under the mixer's write lock and submits at most one buffer per
 * call to the output pin.
 */
#include "components/audio/AUAudioMixer.h"

#include "components/audio/SGSharedClock.h"
#include "components/audio/buffers/AUSampleRoutines.h"

#include "platform/classes/Streaming.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace dcs {

// --------------------------------------------------------------------------- channels

namespace {
// The cast is unchecked: a channel item must live in a collection whose owner is a TAUAudioMixer,
// as TAUAudioMixerChannels sets up.
TAUAudioMixer* MixerOf(TCollection* ACollection) { return static_cast<TAUAudioMixer*>(ACollection->GetOwner()); }
}  // namespace

TAUAudioMixerChannelItem::TAUAudioMixerChannelItem(TCollection* ACollection)
    : TCKCollectionItem(ACollection), FMixer(MixerOf(ACollection))
{
    // CanMix, UpdateSendState and MixInputs pair channel item i with input i.
    FInputPin = FMixer->CreateInputPin();
}

void TAUAudioMixerChannelItem::BeforeDestruction()
{
    {
        // The link is cut under the stop lock and before the base teardown; the pin itself leaves
        // the mixer only in the destructor.
        IPNLockSection stop = FLock->StopLock();
        if (FInputPin)
            FInputPin->Disconnect();
    }
    TCKCollectionItem::BeforeDestruction();
}

TAUAudioMixerChannelItem::~TAUAudioMixerChannelItem()
{
    // Removal goes through the mixer so both its base input list and FInputPins drop the pin.
    IPNLockSection stop = FLock->StopLock();
    if (FInputPin)
        FMixer->RemoveInputPin(FInputPin);
}

void TAUAudioMixerChannelItem::DefineProperties(TFiler& Filer)
{
    TCKCollectionItem::DefineProperties(Filer);
    // Each list entry goes through SetCoefficient, so the last entry wins and an empty list leaves
    // the coefficient unchanged; no writer is given, so this data is only read, never stored.
    Filer.DefineProperty(
        "CoefData",
        [this](TReader& R) {
            R.ReadListBegin();
            while (!R.EndOfList())
                SetCoefficient(double(R.ReadFloatWithin(std::numeric_limits<double>::max(), "Real")));
            R.ReadListEnd();
        },
        nullptr, false);
}

void TAUAudioMixerChannelItem::DeclareProperties(TClassBuilder<TAUAudioMixerChannelItem>& P)
{
    static const TEnumInfo waitTypes {"TSGMixerChannelWaitType", {"cwNone", "cwStart"}};
    // NoDefault makes the coefficient always stored; Enabled defaults to true, the wait type to
    // cwNone and PrefillInterval to 0.
    P.Float("Coefficient", "Real", &TAUAudioMixerChannelItem::Coefficient, &TAUAudioMixerChannelItem::SetCoefficient)
        .NoDefault();
    P.Boolean("Enabled", &TAUAudioMixerChannelItem::Enabled, &TAUAudioMixerChannelItem::SetEnabled).Default(1);
    P.Enum("WaitForDataBefore", waitTypes, &TAUAudioMixerChannelItem::WaitForDataBefore,
           &TAUAudioMixerChannelItem::SetWaitForDataBefore)
        .Default(0);
    P.Integer("PrefillInterval", &TAUAudioMixerChannelItem::PrefillInterval,
              &TAUAudioMixerChannelItem::SetPrefillInterval, "Cardinal")
        .Default(0);
    P.Object("InputPin", &TAUAudioMixerChannelItem::InputPin);
}

TAUAudioMixerChannels::TAUAudioMixerChannels(TAUAudioMixer* AOwner)
    : TCKCollection(AOwner, AOwner->Lock(), TAUAudioMixerChannelItem::StaticClass())
{
}

// ------------------------------------------------------------------------------ mixer

namespace {
constexpr int kMixerClocks = 1;  // apart from the generators' shared clocks
}  // namespace

TAUAudioMixer::TAUAudioMixer(TComponent* AOwner) : TAUMultiInput(AOwner)
{
    FChannels = Create<TAUAudioMixerChannels>(this);
    FInputPins = Create<TPNPinList>(this, IntfPtr<IPNLock>(FLock), true);
    // Silent until its output starts.
    Apply(TAUOutputEvent::Hold);
}

TAUAudioMixer::~TAUAudioMixer()
{
    // The clock goes first so its thread stops calling ProcessInputs before channels and pins are
    // freed.
    FreeClock();
    Free(FChannels);
    Free(FInputPins);
}

void TAUAudioMixer::DefineProperties(TFiler& Filer)
{
    TAUMultiInput::DefineProperties(Filer);
    // The integer is read and dropped, so streams that still carry it load.
    Filer.DefineProperty(
        "BuffersAhead", [](TReader& R) { R.ReadInteger(); }, nullptr, false);
}

void TAUAudioMixer::DeclareProperties(TClassBuilder<TAUAudioMixer>& P)
{
    P.Object("InputPins", &TAUAudioMixer::InputPins);
    P.Object("Channels", &TAUAudioMixer::Channels, &TAUAudioMixer::SetChannels);
    P.Integer("PumpPriority", &TAUAudioMixer::FPumpPriority, &TAUAudioMixer::SetPumpPriority).Default(0);
}

int64_t TAUAudioMixer::ClockInterval()
{
    // Gives 0 while no clock exists, before StartClock or after FreeClock.
    IPNLockSection section = FOutputLock->ReadLock();
    TSGClock* clock = FClockGen.load();
    return clock ? clock->Interval() : 0;
}

TAUPNQueuedAudioSinkPin* TAUAudioMixer::CreateInputPin()
{
    TAUPNQueuedAudioSinkPin* pin = TAUMultiInput::CreateInputPin();
    FInputPins->Add(pin);
    return pin;
}

void TAUAudioMixer::RemoveInputPin(TAUPNQueuedAudioSinkPin* APin)
{
    TAUMultiInput::RemoveInputPin(APin);
    FInputPins->Remove(APin);
}

bool TAUAudioMixer::CanMix()
{
    // Only inputs that have a channel item can block, and only a cwStart channel whose input has
    // not been resumed does.
    const int n = std::min(FChannels->Count(), int(FInputs.size()));
    for (int i = 0; i < n; ++i)
        if (FChannels->GetItem(i)->WaitForDataBefore() == cwStart && !FInputs[size_t(i)]->Resumed())
            return false;
    return true;
}

void TAUAudioMixer::UpdateSendState()
{
    // Unlike CanMix this tests Streaming(): one cwStart channel whose input is not streaming holds
    // the whole output, e.g. two cwStart channels with one streaming still give Hold.
    bool dontSend = false;
    const int n = std::min(FChannels->Count(), InputCount());
    for (int i = 0; i < n; ++i)
        if (FChannels->GetItem(i)->WaitForDataBefore() == cwStart && !Input(i)->Streaming())
            dontSend = true;
    Apply(dontSend ? TAUOutputEvent::Hold : TAUOutputEvent::Send);
}

void TAUAudioMixer::StartOutput()
{
    TAUMultiInput::StartOutput();
    if (InputHalfLost())
        return;
    {
        // Send is applied only when the input write lock is obtained; the clock starts only while
        // running, and StartClock checks for being the pump.
        IPNLockSection section = FInputLock->WriteLock();
        if (section)
            Apply(TAUOutputEvent::Send);
    }
    if (Running())
        StartClock();
}

// While a clock exists, each period's ProcessInputs comes from it, so the base schedules nothing
// extra.
void TAUAudioMixer::ScheduleProcessing()
{
    // Tested without the lock: a delivery must not wait for a mix in progress.
    if (!FClockGen.load())
        TAUMultiInput::ScheduleProcessing();
}

void TAUAudioMixer::ArbitratePump(TPNPumpRequestOperation* ARequest)
{
    // The mixer offers itself as master at its own priority and rate 1.0; the answer is read back
    // from this same operation after the output pin has passed it on.
    IntfPtr<IPNNotifyOperation> own =
        MakeOperation<TPNPumpRequestOperation>(this, TPNPumpType::ptMaster, FPumpPriority, 1.0f);
    auto* answer = OperationAs<TPNPumpRequestOperation>(own.Get());
    FOutputPin->Notify(own.Get());
    // The answer came with the lock given up: a stop that kept it leaves it unanswered.
    if (InputHalfLost())
        return;
    if (answer->Pump == this) {
        // The desired rate is kept as the bit pattern of its float, not converted to an integer
        // value.
        FPumpFrameRate = std::bit_cast<uint32_t>(answer->DesiredRate);
        Apply(TAUOutputEvent::Pace);
        return;
    }
    Apply(TAUOutputEvent::Follow);
    FMasterPump = answer->Pump;
    // The caller's request takes the winner only when Claims accepts its type and priority;
    // otherwise it is left as it was.
    if (ARequest->Claims(answer->PumpType, answer->PumpPriority)) {
        ARequest->Pump = answer->Pump;
        ARequest->PumpType = answer->PumpType;
        ARequest->PumpPriority = answer->PumpPriority;
    }
}

void TAUAudioMixer::StartClock()
{
    IPNLockSection section = FOutputLock->WriteLock();
    // An existing clock makes this return, so repeated starts keep one clock; the period follows
    // the running sample rate and buffer size, and skipped periods are only counted.
    if (!section || !IsPump() || FClockGen)
        return;
    const TAUWaveFormatExtensible format = RunningWaveFormat();
    // Mixers of one period share a clock thread: fifty preset mixers wake one thread per
    // period instead of fifty.
    FClockGen = TSGSharedClockMember::Create(
        this, MixerClockInterval(format.Format.nSamplesPerSec, FAudioFormat->BufferSize()), [this] { ProcessInputs(); },
        kMixerClocks, [this](uint32_t ASkipped) { FSkippedPeriods.fetch_add(ASkipped, std::memory_order_relaxed); });
}

void TAUAudioMixer::FreeClock()
{
    TSGClock* clock;
    {
        IPNLockSection stop = FLock->StopLock();
        // Clearing the pointer under the stop lock makes ScheduleProcessing fall back to the base;
        // a second call finds null and deletes nothing.
        clock = FClockGen.exchange(nullptr);
    }
    // Waits for this mixer's turn on the clock thread, which may be waiting for this lock:
    // not under it.
    delete clock;
}

void TAUAudioMixer::StopOutput()
{
    TAUMultiInput::StopOutput();
    FreeClock();
}

bool TAUAudioMixer::MixInputs()
{
    IPNLockSection section = FLock->WriteLock();
    if (!section)
        return false;
    const TAUWaveFormatExtensible format = RunningWaveFormat();
    const uint32_t size = FAudioFormat->BufferSize();
    const TAUSpeakers mask = TAUSpeakers::FromMask(format.dwChannelMask);
    IntfPtr<TAUAudioBuffer> mix = TAUAudioBuffer::CreateSizeEx(format.Format.nSamplesPerSec, format.wValidBitsPerSample,
                                                               format.Format.nChannels, size, mask);
    IntfPtr<TAUAudioBuffer> scratch;
    // A cwStart channel still waiting makes this return false with nothing submitted.
    if (!CanMix())
        return false;
    bool taken = false;
    bool loaded = false;
    // Under Hold the mix is zeroed but taken stays false, so the branch after the loop decides
    // whether silence is sent.
    if (OutputState().Has(omHoldOutput)) {
        mix->Zero();
    } else {
        // Linked as the cycle found them (ProcessInputs, under this lock).
        const int n = int(std::min(FInputs.size(), FLinked.size()));
        const int channels = FChannels->Count();
        // A packed 24-bit mix is summed as words, unpacked once the second input comes and
        // packed once at the end, instead of at every input: the same sums.
        const bool asWords = mix->GetSampleBitWidth() == 24 && mix->GetDataStep() == 3 * mix->GetChannels();
        // For example 1024 frames of 2 channels give 2048 words; FWords is a member, so its
        // storage is reused across calls.
        const int64_t samples = int64_t(size) * mix->GetChannels();
        int32_t* words = nullptr;
        auto wordsOfMix = [&] {
            if (!words) {
                FWords.resize(size_t(samples));
                UnpackSamples24(mix->Read(), FWords.data(), samples);
                words = FWords.data();
            }
            return words;
        };
        for (int i = 0; i < n; ++i) {
            TAUPNQueuedAudioSinkPin* pin = FInputs[size_t(i)];
            const TAUInputState state = pin->State();
            if (state.Has(imDelayed) || !FLinked[size_t(i)] || !state.Running())
                continue;
            // Inputs beyond the last channel item mix at unit gain.
            const double coefficient = i < channels ? FChannels->GetItem(i)->FCoefficient : 1.0;
            // An input at full gain is summed straight from its queue: no scratch copy.
            const bool enabled = state.Has(imEnabled);
            if (taken && enabled && coefficient == 1.0 &&
                pin->StretchAddBuffer(mix.Get(), asWords ? wordsOfMix() : nullptr) !=
                    TAUSamplesQueue::TAddResult::NeedsCopy)
                continue;
            // The first taken input loads straight into mix; later ones share one scratch buffer,
            // created at most once per call.
            if (taken && !scratch)
                scratch = TAUAudioBuffer::CreateSizeEx(format.Format.nSamplesPerSec, format.wValidBitsPerSample,
                                                       format.Format.nChannels, size, mask);
            IAUAudioBuffer* target = taken ? static_cast<IAUAudioBuffer*>(scratch.Get()) : mix.Get();
            const bool ok = pin->StretchLoadBuffer(target);
            if (!ok)
                target->Zero();
            // Only the first taken input sets loaded, and it becomes the return value.
            if (!taken)
                loaded = ok;
            // A disabled input still loads, draining its queue, but is never added; a disabled
            // first input leaves the mix zeroed.
            if (enabled)
                target->ApplyGain(coefficient);
            else if (!taken)
                mix->Zero();
            if (taken && enabled) {
                if (asWords)
                    AccumulateSamples24(scratch->Read(), wordsOfMix(), samples);
                else
                    mix->Add(scratch.Get());
            }
            taken = true;
        }
        if (words)
            PackSamples24(words, mix->Modify(), samples);
    }
    // With nothing mixed, any input that is not ignored makes the mixer send nothing and return
    // false; only when all inputs are ignored, or there are none, does a silent buffer go out.
    if (!taken) {
        for (TAUPNQueuedAudioSinkPin* pin : FInputs)
            if (!pin->Ignored())
                return false;
        mix->Zero();
        FOutputPin->SubmitBuffer(mix.Get());
        return false;
    }
    FOutputPin->SubmitBuffer(mix.Get());
    return loaded;
}

}  // namespace dcs
