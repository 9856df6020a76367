#include "components/audio/buffers/AUSimpleAudioBuffer.h"

#include "components/audio/buffers/AUSampleKernels.h"
#include "dsp/MemoryEntries.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace dcs {

namespace {

constexpr uint32_t kHeader = TAUAudioBuffer::HeaderSize;
constexpr int kSpeakerCount = spTopBackRight + 1;

int ClampInt(uint64_t n) { return int(std::min<uint64_t>(n, INT_MAX)); }

// Bytes of a block of `frames` frames of `step` bytes behind the header; the pool serves
// at most 2^30 bytes.
uint32_t StoreSize(uint64_t frames, uint64_t step)
{
    const uint64_t bytes = kHeader + frames * step;
    if (bytes > (uint64_t(1) << 30))
        throw EOutOfMemory("Out of memory");
    return uint32_t(bytes);
}

// Members of mask below speaker s: the channel that speaker occupies.
uint32_t ChannelOf(TAUSpeakers mask, int s) { return uint32_t(std::popcount(mask.Mask() & ((uint32_t(1) << s) - 1))); }

uint32_t DefaultMask(uint32_t channels) { return (uint32_t(1) << (channels % 32)) - 1; }

IntfPtr<TAUAudioBuffer> NewBuffer(uint32_t rate, uint32_t bits, uint32_t channels, uint32_t size, uint32_t mask)
{
    const uint32_t width = (bits + 7) / 8 * 8;
    const uint32_t step = channels * (width / 8);
    const uint32_t bytes = StoreSize(size, step);
    auto* store = new TAUSmartAudioBuffer(bytes);
    TAUWaveFormatExtensible h = MakePcmWaveFormat(channels, bits, rate, mask);
    h.Format.nAvgBytesPerSec = rate * step;  // from the whole step, even where the block align wraps
    std::memcpy(store->RawData(), &h, sizeof h);
    return IntfPtr<TAUAudioBuffer>(new TAUAudioBuffer(store, bytes));
}

// The kernels that buffer arithmetic and sample access go by: 8 or 16 bits by the valid
// bits whatever the container, else the container's own 24 or 32; null otherwise.
const TAUSampleKernels* ArithmeticKernels(uint32_t validBits, const TAUSampleKernels* container)
{
    if (validBits <= 16)
        return AUSampleKernels(validBits <= 8 ? 8 : 16);
    return container && container->Bits >= 24 ? container : nullptr;
}

}  // namespace

TAUSpeakers AUReduceSpeakerMask(uint32_t channels, TAUSpeakers mask)
{
    if (mask.Mask() == 0)
        return TAUSpeakers::FromMask(DefaultMask(channels));
    uint32_t m = mask.Mask();
    uint32_t counted = 0;
    for (int pos = 0; pos <= 16; ++pos) {
        if (counted == channels) {
            m &= (uint32_t(1) << pos) - 1;
            break;
        }
        if ((m >> pos) & 1u)
            ++counted;
    }
    return TAUSpeakers::FromMask(m);
}

// ------------------------------------------------------------------------ construction

TAUAudioBuffer::TAUAudioBuffer(TAUSmartAudioBuffer* container, uint32_t charSize) : TMDMediaBuffer(container, charSize)
{
    UpdateDataPointer();
}

TAUAudioBuffer::TAUAudioBuffer(TShareTag, TAUAudioBuffer& other) : TAUAudioBuffer(other.pBuffer(), other.FCharSize) {}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::Create() { return NewBuffer(11025, 8, 1, 0, DefaultMask(1)); }

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateSize(uint32_t rate, uint32_t bitsPerSample, uint32_t channels,
                                                   uint32_t size)
{
    return NewBuffer(rate, bitsPerSample, channels, size, DefaultMask(channels));
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateSizeEx(uint32_t rate, uint32_t bitsPerSample, uint32_t channels,
                                                     uint32_t size, TAUSpeakers speakerMask)
{
    return NewBuffer(rate, bitsPerSample, channels, size, AUReduceSpeakerMask(channels, speakerMask).Mask());
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateData(const void* data, uint32_t rate, uint32_t bitsPerSample,
                                                   uint32_t channels, uint32_t size)
{
    return CreateDataEx(data, rate, bitsPerSample, channels, size, TAUSpeakers::FromMask(DefaultMask(channels)));
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateDataEx(const void* data, uint32_t rate, uint32_t bitsPerSample,
                                                     uint32_t channels, uint32_t size, TAUSpeakers speakerMask)
{
    IntfPtr<TAUAudioBuffer> b = NewBuffer(rate, bitsPerSample, channels, size, speakerMask.Mask());
    const int n = ClampInt(b->GetByteSize());
    if (data && n > 0)
        vpsCopy_8u(static_cast<const uint8_t*>(data), b->Write(), n);
    return b;
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateWaveFormat(const TAUWaveFormatExtensible* waveFormat, uint32_t size)
{
    return CreateSizeEx(waveFormat->Format.nSamplesPerSec, waveFormat->wValidBitsPerSample,
                        waveFormat->Format.nChannels, size, TAUSpeakers::FromMask(waveFormat->dwChannelMask));
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateEx(TAUAudioBuffer& other)
{
    return IntfPtr<TAUAudioBuffer>(new TAUAudioBuffer(Share, other));
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateCopy(IAUAudioBuffer* other)
{
    auto* instance = BufferInstance<TAUAudioBuffer>(other);
    if (!instance)
        RaiseIntfCastError();
    return CreateEx(*instance);
}

IntfPtr<TAUAudioBuffer> TAUAudioBuffer::CreateUniversal(ISGData* other)
{
    // Only an audio container carries the header the new view reads its layout from.
    auto* instance = BufferInstance<TSGGenericBuffer>(other);
    auto* store = instance ? dynamic_cast<TAUSmartAudioBuffer*>(instance->DataContainer()) : nullptr;
    if (!store)
        RaiseIntfCastError();
    // Other buffer classes count the whole block in their byte size, header included.
    auto* audio = dynamic_cast<TAUAudioBuffer*>(instance);
    const uint32_t size = audio ? audio->FCharSize : instance->GetByteSize();
    return IntfPtr<TAUAudioBuffer>(new TAUAudioBuffer(store, size));
}

TAUSmartAudioBuffer* TAUAudioBuffer::CreateStore(uint32_t size) { return new TAUSmartAudioBuffer(size); }

// ------------------------------------------------------------------------ layout

void TAUAudioBuffer::UpdateDataPointer()
{
    FWaveFormat = static_cast<PAUWaveFormatExtensible>(pBuffer()->RawData());
    FChannels = FWaveFormat->Format.nChannels;
    FSampleBitWidth = FWaveFormat->Format.wBitsPerSample;
    FDataStep = FWaveFormat->Format.nBlockAlign;
    FChannelMask = TAUSpeakers::FromMask(FWaveFormat->dwChannelMask);
    FBitsPerSample = FWaveFormat->wValidBitsPerSample;
    FDataOffset = uint32_t(FWaveFormat->Format.cbSize) + 18;
    FDataPtr = reinterpret_cast<uint8_t*>(FWaveFormat) + FDataOffset;
    FKernels = AUSampleKernels(FSampleBitWidth);
    FArithmeticKernels = ArithmeticKernels(FBitsPerSample, FKernels);
}

uint32_t TAUAudioBuffer::GetByteSize() { return FCharSize > FDataOffset ? FCharSize - FDataOffset : 0; }

uint32_t TAUAudioBuffer::GetSize()
{
    const uint32_t bytes = GetByteSize();
    return (bytes == 0 || FDataStep == 0) ? 0 : bytes / FDataStep;
}

uint32_t TAUAudioBuffer::GetSampleDataSize()
{
    const uint32_t header = uint32_t(FWaveFormat->Format.cbSize) + 18;
    return FCharSize > header ? FCharSize - header : 0;
}

int TAUAudioBuffer::Frames() { return ClampInt(GetSize()); }

int TAUAudioBuffer::SampleCount() { return FKernels ? ClampInt(GetByteSize() / FKernels->Bytes) : 0; }

uint8_t* TAUAudioBuffer::Write()
{
    Unique(false);
    return static_cast<uint8_t*>(FDataPtr);
}

uint8_t* TAUAudioBuffer::Modify()
{
    Unique(true);
    return static_cast<uint8_t*>(FDataPtr);
}

// ------------------------------------------------------------------------ samples

int32_t TAUAudioBuffer::GetSample(uint32_t index, uint32_t channel)
{
    if (channel >= FChannels)
        throw ERangeError("Channel out of range = " + std::to_string(channel));
    if (index >= GetSize())
        throw ERangeError("Index out of range = " + std::to_string(index));
    const uint8_t* p = Read() + uint64_t(index) * FDataStep + uint64_t(channel) * (FSampleBitWidth / 8);
    return FArithmeticKernels ? FArithmeticKernels->Sample(p) : 0;
}

void TAUAudioBuffer::SetSample(uint32_t index, uint32_t channel, int32_t value)
{
    uint8_t* data = Modify();
    if (channel >= FChannels)
        throw ERangeError("Channel out of range = " + std::to_string(channel));
    if (index >= GetSize())
        throw ERangeError("Index out of range = " + std::to_string(index));
    uint8_t* p = data + uint64_t(index) * FDataStep + uint64_t(channel) * (FSampleBitWidth / 8);
    const uint32_t v = uint32_t(value);
    const uint8_t le[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    // Bounded by the value's four bytes: a copy of known small size stays inline (the
    // mixer's stretch writes every sample through here).
    std::memcpy(p, le, FArithmeticKernels ? std::min<size_t>(FArithmeticKernels->Bytes, sizeof le) : 0);
}

// ------------------------------------------------------------------------ buffer with buffer

void TAUAudioBuffer::Combine(TAUSampleOp op, IAUAudioBuffer* right)
{
    if (!right || !FArithmeticKernels)
        return;
    const int n = ClampInt(std::min(right->GetSize(), GetSize()));
    if (n == 0)
        return;
    const uint32_t bytes = FArithmeticKernels->Bytes;
    const TAUSampleKernels::TColumnsFn combine = FArithmeticKernels->CombineBy(op);
    const int dstStep = int(FDataStep);
    const int srcStep = int(right->GetDataStep());
    uint8_t* dst = Modify();
    const uint8_t* src = right->Read();  // after Modify: right may be this buffer

    auto run = [&](uint32_t srcColumn, uint32_t dstColumn) {
        // A column must lie inside its frame: masks with more members than channels, or a
        // right buffer of a narrower width, would otherwise reach past the last frame.
        if ((dstColumn + 1) * bytes > FDataStep || (srcColumn + 1) * bytes > uint32_t(srcStep))
            return;
        combine(src + srcColumn * bytes, srcStep, dst + dstColumn * bytes, dstStep, VpiSize {1, n});
    };

    if (right->GetChannels() == 1) {
        for (uint32_t c = 0; c < FChannels; ++c)
            run(0, c);
        return;
    }
    // Equal packed layouts (the mixer's sums): every column meets its own, so the frames
    // are one run of samples.
    if (right->GetChannels() == FChannels && FDataStep == bytes * FChannels && uint32_t(srcStep) == FDataStep &&
        right->GetChannelMask().Mask() == FChannelMask.Mask() &&
        uint32_t(std::popcount(FChannelMask.Mask())) == FChannels) {
        combine(src, int(bytes), dst, int(bytes), VpiSize {1, ClampInt(uint64_t(n) * FChannels)});
        return;
    }
    const TAUSpeakers rightMask = right->GetChannelMask();
    for (int s = 0; s < kSpeakerCount; ++s)
        if (FChannelMask.Contains(TAUSpeaker(s)) && rightMask.Contains(TAUSpeaker(s)))
            run(ChannelOf(rightMask, s), ChannelOf(FChannelMask, s));
}

void TAUAudioBuffer::Add(IAUAudioBuffer* right) { Combine(TAUSampleOp::Add, right); }
void TAUAudioBuffer::Subtract(IAUAudioBuffer* right) { Combine(TAUSampleOp::Sub, right); }
void TAUAudioBuffer::Multiply(IAUAudioBuffer* right) { Combine(TAUSampleOp::Mul, right); }
void TAUAudioBuffer::Divide(IAUAudioBuffer* right) { Combine(TAUSampleOp::Div, right); }

// ------------------------------------------------------------------------ with a value

void TAUAudioBuffer::SetValue(int32_t value)
{
    if (FKernels)
        FKernels->Fill(value, Write(), SampleCount());
}

void TAUAudioBuffer::Zero()
{
    if (FKernels)
        FKernels->Zero(Write(), SampleCount());
}

void TAUAudioBuffer::ValueOp(TAUSampleOp op, int32_t value)
{
    // Every entry refuses a zero divisor (or leaves the sample): the samples stay as they
    // are, and a shared buffer must not trade them for an unfilled fresh block.
    if (!FKernels || (op == TAUSampleOp::Div && value == 0))
        return;
    const TAUSampleKernels& k = *FKernels;
    const int n = SampleCount();
    if (pDataContainer->SingleOwner()) {
        k.ValueBy(op)(value, FDataPtr, n);
        return;
    }
    // Shared: the temporary keeps the old samples alive while Write hands this buffer a
    // fresh block, and the results go straight from the old samples into it.
    IntfPtr<TAUAudioBuffer> old = CreateEx(*this);
    uint8_t* d = Write();
    k.ValueToBy(op)(old->Read(), value, d, n);
}

void TAUAudioBuffer::AddValue(int32_t value) { ValueOp(TAUSampleOp::Add, value); }
void TAUAudioBuffer::SubtractValue(int32_t value) { ValueOp(TAUSampleOp::Sub, value); }
void TAUAudioBuffer::MultiplyValue(int32_t value) { ValueOp(TAUSampleOp::Mul, value); }
void TAUAudioBuffer::DivideValue(int32_t value) { ValueOp(TAUSampleOp::Div, value); }

// ------------------------------------------------------------------------ one channel

void TAUAudioBuffer::SetChannelValue(uint32_t channel, int32_t value)
{
    // A channel beyond the frame would write past the last frame's end.
    if (!FKernels || channel >= FChannels)
        return;
    FKernels->SetColumn(value, Modify() + channel * FKernels->Bytes, int(FDataStep), VpiSize {1, Frames()});
}

void TAUAudioBuffer::ChannelOp(TAUSampleOp op, uint32_t channel, int32_t value)
{
    if (!FKernels || channel >= FChannels)
        return;
    FKernels->ColumnValueBy(op)(value, Modify() + channel * FKernels->Bytes, int(FDataStep), VpiSize {1, Frames()});
}

void TAUAudioBuffer::AddChannelValue(uint32_t channel, int32_t value) { ChannelOp(TAUSampleOp::Add, channel, value); }
void TAUAudioBuffer::SubtractChannelValue(uint32_t channel, int32_t value)
{
    ChannelOp(TAUSampleOp::Sub, channel, value);
}
void TAUAudioBuffer::MultiplyChannelValue(uint32_t channel, int32_t value)
{
    ChannelOp(TAUSampleOp::Mul, channel, value);
}
void TAUAudioBuffer::DivideChannelValue(uint32_t channel, int32_t value)
{
    ChannelOp(TAUSampleOp::Div, channel, value);
}

// ------------------------------------------------------------------------ gain

void TAUAudioBuffer::ApplyGain(double gain)
{
    if (gain == 1.0 || std::isnan(gain) || !FKernels)
        return;
    const TAUSampleKernels& k = *FKernels;
    const int step = int(k.Bytes);
    const VpiSize region {1, ClampInt(uint64_t(GetSize()) * FChannels)};
    if (pDataContainer->SingleOwner()) {
        k.Gain(FDataPtr, step, region, gain);
        return;
    }
    IntfPtr<TAUAudioBuffer> old = CreateEx(*this);
    uint8_t* d = Write();
    k.GainTo(old->Read(), d, step, region, gain);
}

// ------------------------------------------------------------------------ size

void TAUAudioBuffer::Resize(uint32_t size, bool preserveData)
{
    if (size == 0)
        return;
    const uint32_t bytes = StoreSize(size, FDataStep);
    if (GetSize() >= size || (pDataContainer->SingleOwner() && bytes <= pBuffer()->AllocatedSize())) {
        FCharSize = bytes;
        UpdateDataPointer();
        return;
    }
    TAUSmartAudioBuffer* old = pBuffer();
    TAUSmartAudioBuffer* fresh = CreateStore(bytes);
    std::memcpy(fresh->RawData(), old->RawData(), kHeader);
    if (preserveData)
        fresh->CopyFrom(*old);
    // The stamps describe the data, not the block: they move with it.
    fresh->SetTimeData(*old);
    fresh->SetBufferNumberAvailable(old->BufferNumberAvailable());
    fresh->SetBufferNumber(old->BufferNumber());
    fresh->AddReff(FOwnsData);
    SetDataContainer(fresh);
    old->RemoveReff(FOwnsData);
    UpdateDataPointer();
    FCharSize = bytes;
}

// ------------------------------------------------------------------------ copies

void TAUAudioBuffer::CopyTo(uint32_t srcIndex, ISGDataBuffer* dest, uint32_t destIndex, uint32_t count)
{
    auto* d = BufferInstance<TAUAudioBuffer>(dest);
    if (!d) {
        TSGGenericBuffer::CopyTo(srcIndex, dest, destIndex, count);
        return;
    }
    // Frames outside either buffer are not there to copy.
    const uint32_t srcFrames = GetSize();
    const uint32_t dstFrames = d->GetSize();
    if (srcIndex >= srcFrames || destIndex >= dstFrames)
        return;
    const int n = ClampInt(std::min({count, srcFrames - srcIndex, dstFrames - destIndex}));
    if (n == 0)
        return;

    uint8_t* dstBase = d->Modify() + uint64_t(d->FDataStep) * destIndex;
    const uint8_t* srcBase = Read() + uint64_t(FDataStep) * srcIndex;  // after Modify: d may be this
    const TAUSampleKernels* dk = d->FKernels;
    const int srcStep = int(FDataStep);
    const int dstStep = int(d->FDataStep);
    const VpiSize region {1, n};
    // The column copy, or conversion, into the destination's width.
    const TAUSampleKernels::TColumnsFn move = FKernels && dk ? FKernels->To(*dk) : nullptr;
    auto copy = [&](const uint8_t* sc, uint8_t* dc) {
        if (move)
            move(sc, srcStep, dc, dstStep, region);
    };

    // One channel into one channel is the same signal whatever the masks say: the
    // target's mask only tells where it plays. Matching the speakers would silence a
    // mono stream headed for another speaker.
    if (FChannels == 1 && d->FChannels == 1) {
        copy(srcBase, dstBase);
        return;
    }
    if (!dk)
        return;  // no column of the destination can be written

    // The same layout on both sides (the mixers' queues): every column goes to its own
    // place, so whole frames are copied at once.
    if (FChannels == d->FChannels && FSampleBitWidth == d->FSampleBitWidth && srcStep == dstStep &&
        dk->Bytes * FChannels == FDataStep && FChannelMask.Mask() == d->FChannelMask.Mask() &&
        uint32_t(std::popcount(FChannelMask.Mask())) == FChannels) {
        std::memmove(dstBase, srcBase, size_t(n) * FDataStep);
        return;
    }

    uint32_t pairs = 0;
    for (int s = 0; s < kSpeakerCount && !(pairs >= FChannels && pairs >= d->FChannels); ++s) {
        const bool inSrc = FChannelMask.Contains(TAUSpeaker(s));
        const bool inDst = d->FChannelMask.Contains(TAUSpeaker(s));
        if (!inDst)
            continue;
        const uint32_t j = ChannelOf(d->FChannelMask, s);
        if (j >= d->FChannels)
            continue;  // a mask member without a channel has no column
        uint8_t* dc = dstBase + uint64_t(d->FDataStep) * j / d->FChannels;
        if (!inSrc) {
            dk->SetColumn(0, dc, dstStep, region);
            continue;
        }
        const uint32_t i = ChannelOf(FChannelMask, s);
        ++pairs;
        if (i >= FChannels)
            continue;
        copy(srcBase + uint64_t(FDataStep) * i / FChannels, dc);
    }
}

void TAUAudioBuffer::ChannelToIntegerBuffer(uint32_t channel, IntfPtr<ISGIntegerBuffer>& buffer)
{
    const uint32_t align = FDataStep;
    if (!FKernels || channel >= FChannels || align == 0)
        return;
    const uint32_t n = GetByteSize() / align;
    IntfPtr<TSGIntegerBuffer> out = TSGIntegerBuffer::CreateSize(n);
    FKernels->ToIntegers(Read() + channel * FKernels->Bytes, int(align), out->Write(), int(n));
    buffer = out;
}

void TAUAudioBuffer::ChannelToRealBuffer(uint32_t channel, IntfPtr<ISGRealBuffer>& buffer)
{
    IntfPtr<ISGIntegerBuffer> ints;
    ChannelToIntegerBuffer(channel, ints);
    if (!ints)
        return;
    buffer = TSGRealBuffer::CreateIntegerData(ints->Read(), ints->GetSize());
}

}  // namespace dcs
