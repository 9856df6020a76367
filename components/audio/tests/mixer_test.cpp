// The mixer: per-input queues, gains and sums, the output format, pacing, and its
// channel collection.
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUAudioOut.h"
#include "components/audio/buffers/SGInternalStore.h"
#include "components/audio/tests/StreamPinFixtures.h"
#include "dsp/DspCore.h"
#include "platform/waveout/WaveOutVirtual.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace dcs {
namespace {

using namespace streamtest;

IntfPtr<IAUAudioBuffer> Mono16(const std::vector<int16_t>& ASamples, uint32_t ARate)
{
    return IntfPtr<IAUAudioBuffer>(
        TAUAudioBuffer::CreateDataEx(ASamples.data(), ARate, 16, 1, uint32_t(ASamples.size()), {spFrontLeft}));
}

std::vector<int32_t> Samples(IAUAudioBuffer* ABuffer)
{
    std::vector<int32_t> r;
    for (uint32_t i = 0; i < ABuffer->GetSize(); ++i)
        r.push_back(ABuffer->GetSample(i, 0));
    return r;
}

TEST(SamplesQueue, PopsAcrossBuffersAndTakesNothingWhenShort)
{
    TAUSamplesQueue queue;
    queue.Push(Mono16({0, 1, 2}, 22050));
    queue.Push(Mono16({3, 4}, 22050));
    queue.Push(Mono16({5, 6, 7, 8}, 22050));
    EXPECT_EQ(queue.GetCollectedSamples(), 9u);
    IntfPtr<IAUAudioBuffer> target = Mono16({0, 0, 0, 0}, 22050);
    ASSERT_TRUE(queue.Pop(target.Get()));
    EXPECT_EQ(Samples(target.Get()), (std::vector<int32_t> {0, 1, 2, 3}));
    ASSERT_TRUE(queue.Pop(target.Get()));
    EXPECT_EQ(Samples(target.Get()), (std::vector<int32_t> {4, 5, 6, 7}));
    EXPECT_FALSE(queue.Pop(target.Get()));
    EXPECT_EQ(queue.GetCollectedSamples(), 1u);
    EXPECT_EQ(Samples(target.Get()), (std::vector<int32_t> {4, 5, 6, 7}));
}

// A full-gain input is summed straight from its queue: the sum must be the one a scratch
// copy and Add give, across buffer borders and at both ends of the range; a queue that
// holds another layout, or too few frames, is left as it was.
TEST(SamplesQueue, PopAddSumsLikeAPopIntoScratchAndAnAdd)
{
    auto stereo24 = [](std::vector<int32_t> AValues) {
        IntfPtr<IAUAudioBuffer> b(
            TAUAudioBuffer::CreateSizeEx(22050, 24, 2, uint32_t(AValues.size() / 2), {spFrontLeft, spFrontRight}));
        for (uint32_t i = 0; i < AValues.size(); ++i)
            b->SetSample(i / 2, i % 2, AValues[i]);
        return b;
    };
    auto values = [](IAUAudioBuffer* ABuffer) {
        std::vector<int32_t> r;
        for (uint32_t i = 0; i < ABuffer->GetSize(); ++i)
            for (uint32_t c = 0; c < 2; ++c)
                r.push_back(ABuffer->GetSample(i, c));
        return r;
    };
    std::vector<int32_t> start;
    for (int i = 0; i < 40; ++i)
        start.push_back((i % 3 == 0 ? 8388000 : -8388000) + i);
    TAUSamplesQueue direct, copied;
    for (TAUSamplesQueue* q : {&direct, &copied}) {
        q->Push(stereo24({1, 2, 3, 4, 5, 6}));
        std::vector<int32_t> big;
        for (int i = 0; i < 80; ++i)
            big.push_back(i % 2 ? 8000 * i : -9000 * i);
        q->Push(stereo24(big));
    }
    IntfPtr<IAUAudioBuffer> summed = stereo24(start), expected = stereo24(start), scratch = stereo24(start);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(direct.PopAdd(summed.Get()), TAUSamplesQueue::TAddResult::Added) << "round " << round;
        ASSERT_TRUE(copied.Pop(scratch.Get()));
        expected->Add(scratch.Get());
        EXPECT_EQ(values(summed.Get()), values(expected.Get())) << "round " << round;
    }
    EXPECT_EQ(direct.GetCollectedSamples(), 3u);
    EXPECT_EQ(direct.PopAdd(summed.Get()), TAUSamplesQueue::TAddResult::Short);
    EXPECT_EQ(direct.GetCollectedSamples(), 3u);

    TAUSamplesQueue mono;
    mono.Push(Mono16(std::vector<int16_t>(20, 7), 22050));
    EXPECT_EQ(mono.PopAdd(summed.Get()), TAUSamplesQueue::TAddResult::NeedsCopy);
    EXPECT_EQ(mono.GetCollectedSamples(), 20u);
    EXPECT_EQ(values(summed.Get()), values(expected.Get()));
}

TEST(SamplesQueue, AFullQueueDropsItsOldestFramesAndSaysHowMany)
{
    TAUSamplesQueue queue;
    queue.SetCapacity(5);
    EXPECT_EQ(queue.Push(Mono16({0, 1, 2}, 22050)), 0u);
    EXPECT_EQ(queue.Push(Mono16({3, 4}, 22050)), 0u);
    EXPECT_EQ(queue.Push(Mono16({5, 6, 7}, 22050)), 3u) << "the whole oldest buffer";
    EXPECT_EQ(queue.Push(Mono16({8}, 22050)), 1u) << "part of the oldest buffer";
    EXPECT_EQ(queue.GetCollectedSamples(), 5u);
    IntfPtr<IAUAudioBuffer> target = Mono16({0, 0, 0, 0, 0}, 22050);
    ASSERT_TRUE(queue.Pop(target.Get()));
    EXPECT_EQ(Samples(target.Get()), (std::vector<int32_t> {4, 5, 6, 7, 8}));
}

// A mixer with its output recorded and test sources on its inputs.
class Mixer : public StreamPinTest {
protected:
    void SetUp() override
    {
        StreamPinTest::SetUp();
        Reset();
    }
    // A new mixer, with nothing recorded yet.
    void Reset()
    {
        Mix.reset();
        Sources.clear();
        Output.Clear();
        Upstream.Clear();
        Mix.reset(Create<TAUAudioMixer>(nullptr));
        ASSERT_TRUE(OutputSink->Connect(Mix->OutputPin()));
    }
    void TearDown() override
    {
        Mix.reset();
        StreamPinTest::TearDown();
    }
    void Format(bool AEnabled, uint32_t ARate, uint32_t ABits, uint32_t AChannels, uint32_t ABufferSize)
    {
        TAUOptionalAudioFormat* f = Mix->AudioFormat();
        f->SetEnabled(AEnabled);
        f->SetSampleRate(ARate);
        f->SetBits(ABits);
        f->SetChannels(AChannels);
        f->SetChannelMask({});
        f->SetBufferSize(ABufferSize);
    }
    // An input for the output's far end that claims the pump as hardware does.
    static TOwned<TAUPNAudioSinkPin> HardwareClaimant(TObject& ADevice, int32_t APriority)
    {
        return Make<TAUPNAudioSinkPin>(
            nullptr, IntfPtr<IPNLock>(),
            [&ADevice, APriority](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
                if (auto* r = OperationAs<TPNPumpRequestOperation>(Op)) {
                    r->Pump = &ADevice;
                    r->PumpType = TPNPumpType::ptHardware;
                    r->PumpPriority = APriority;
                }
                return TPNNotifyResult {};
            });
    }
    TAUPNAudioSourcePin* AddInput(uint32_t ARate, uint16_t AChannels = 1)
    {
        return AddInput(WaveHeader(AChannels, ARate, 16));
    }
    TAUPNAudioSourcePin* AddInput(const TAUWaveFormatExtensible& AHeader)
    {
        Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
        TAUPNAudioSourcePin* source = Sources.back().get();
        EXPECT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(source));
        source->Notify(MakeOperation<TPNStartWaveOperation>(AHeader, false).Get());
        return source;
    }
    // Frames AFrom to ATo of interleaved samples in a buffer of AHeader's layout.
    static IntfPtr<IAUAudioBuffer> Buffer(const TAUWaveFormatExtensible& AHeader, const std::vector<int32_t>& ASamples,
                                          uint32_t AFrom, uint32_t ATo)
    {
        const uint32_t channels = AHeader.Format.nChannels;
        IntfPtr<TAUAudioBuffer> b =
            TAUAudioBuffer::CreateSizeEx(AHeader.Format.nSamplesPerSec, AHeader.Format.wBitsPerSample, channels,
                                         ATo - AFrom, TAUSpeakers::FromMask(AHeader.dwChannelMask));
        // The header's own valid bits, where they fill less than the container.
        *static_cast<TAUWaveFormatExtensible*>(b->pBuffer()->RawData()) = AHeader;
        b->UpdateDataPointer();
        for (uint32_t i = AFrom; i < ATo; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                b->SetSample(i - AFrom, c, ASamples[size_t(i) * channels + c]);
        return IntfPtr<IAUAudioBuffer>(b);
    }
    std::vector<IntfPtr<IAUAudioBuffer>> Mixed()
    {
        std::vector<IntfPtr<IAUAudioBuffer>> r;
        for (auto& op : Output.Ops())
            if (auto* b = OperationAs<TPNSuppliedBufferOperation>(op.Get()))
                r.emplace_back(TAUAudioBuffer::CreateUniversal(b->Buffer.Get()));
        return r;
    }
    TAUWaveFormatExtensible StartedFormat()
    {
        for (auto& op : Output.Ops())
            if (auto* s = OperationAs<TPNStartWaveOperation>(op.Get()))
                return s->WaveFormat;
        ADD_FAILURE() << "no start";
        return {};
    }

    TRecorder Output;
    TRecorder Upstream;
    TOwned<TAUPNAudioSinkPin> OutputSink = Make<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(), Output.Event());
    std::vector<TOwned<TAUPNAudioSourcePin>> Sources;
    TOwned<TAUAudioMixer> Mix;
};

// Samples of a buffer, every channel of a frame in turn, as signed values (24-bit ones
// sign-extended).
std::vector<int32_t> Signed(IAUAudioBuffer* ABuffer)
{
    std::vector<int32_t> r;
    for (uint32_t i = 0; i < ABuffer->GetSize(); ++i)
        for (uint32_t c = 0; c < ABuffer->GetChannels(); ++c) {
            const int32_t v = ABuffer->GetSample(i, c);
            r.push_back(ABuffer->GetSampleBitWidth() == 24 && v >= 8388608 ? v - 16777216 : v);
        }
    return r;
}

// An input of a mix and what it brings: its samples, a frame's channels in turn, in its
// own width, come in two buffers.
struct MixInput {
    double Gain = 1.0;
    bool Enabled = true;
    std::vector<int32_t> Samples;
    uint16_t Bits = 16;      // valid bits
    uint16_t Container = 0;  // bits a sample takes; 0: the valid bits rounded up to bytes
    uint32_t Split = 0;      // frames of the first buffer; 0: half of them
};

TEST_F(Mixer, GainsSumsAndDisabledChannels)
{
    struct Case {
        const char* Name;
        uint32_t Bits;  // of the mix
        uint16_t Channels;
        std::vector<MixInput> Inputs;
        std::vector<int32_t> Out;
    };
    const Case cases[] = {
        {"unit gain passes",
         16,
         1,
         {{1.0, true, {7, -7, 32767, -32768}}, {1.0, true, {0, 0, 0, 0}}},
         {7, -7, 32767, -32768}},
        {"half rounds to even", 16, 1, {{0.5, true, {3, 5, -3, -5}}, {1.0, true, {0, 0, 0, 0}}}, {2, 2, -2, -2}},
        {"16-bit sums saturate",
         16,
         1,
         {{1.0, true, {30000, -30000, 1, 2}}, {1.0, true, {10000, -10000, 1, 2}}},
         {32767, -32768, 2, 4}},
        {"disabled second adds nothing",
         16,
         1,
         {{1.0, true, {1, 2, 3, 4}}, {1.0, false, {100, 100, 100, 100}}},
         {1, 2, 3, 4}},
        {"disabled first is silent",
         16,
         1,
         {{1.0, false, {1, 2, 3, 4}}, {1.0, true, {100, 100, 100, 100}}},
         {100, 100, 100, 100}},
        // The packed 24-bit mix is summed as words from its second input on: a full-gain
        // input, summed straight from its queue, must reach those words too.
        {"packed 24-bit: a full-gain input after a scaled one",
         24,
         1,
         {{0.5, true, {1000, -2000, 3000, -4000}, 24},
          {0.25, true, {400000, 400000, -400000, -400000}, 24},
          {1.0, true, {7, 70, 700, 7000}, 24}},
         {100507, 99070, -97800, -95000}},
        {"packed 24-bit stereo: a full-gain input's block spans two of its buffers",
         24,
         2,
         {{1.0, true, {1, 2, 3, 4, 5, 6, 7, 8}, 24}, {1.0, true, {10, 20, 30, 40, 50, 60, 70, 80}, 24, 0, 1}},
         {11, 22, 33, 44, 55, 66, 77, 88}},
        // Scaled to 24 bits as every other layout is, not summed as if packed.
        {"packed 24-bit: a full-gain input of 24 bits in 4-byte containers",
         24,
         1,
         {{1.0, true, {-100, 100, 5, 9}, 24}, {1.0, true, {2147483647, -2147483647, 1073741823, 0}, 24, 32}},
         {8388507, -8388507, 4194308, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        const uint32_t frames = uint32_t(c.Inputs[0].Samples.size() / c.Channels);
        Format(true, 22050, c.Bits, c.Channels, frames);
        std::vector<TAUPNAudioSourcePin*> in;
        std::vector<std::pair<IntfPtr<IAUAudioBuffer>, IntfPtr<IAUAudioBuffer>>> pieces;
        for (size_t i = 0; i < c.Inputs.size(); ++i) {
            const MixInput& m = c.Inputs[i];
            TAUWaveFormatExtensible header = WaveHeader(c.Channels, 22050, m.Bits);
            if (m.Container) {
                header.Format.wBitsPerSample = m.Container;
                header.Format.nBlockAlign = uint16_t(c.Channels * m.Container / 8);
                header.Format.nAvgBytesPerSec = header.Format.nBlockAlign * 22050u;
            }
            in.push_back(AddInput(header));
            Mix->Channels()->GetItem(int(i))->SetCoefficient(m.Gain);
            Mix->Channels()->GetItem(int(i))->SetEnabled(m.Enabled);
            const uint32_t split = m.Split ? m.Split : frames / 2;
            pieces.emplace_back(Buffer(header, m.Samples, 0, split), Buffer(header, m.Samples, split, frames));
        }
        // The later inputs join once they have their samples: give them theirs first.
        for (size_t i = 1; i < in.size(); ++i) {
            in[i]->SubmitBuffer(pieces[i].first.Get());
            in[i]->SubmitBuffer(pieces[i].second.Get());
        }
        EXPECT_TRUE(Mixed().empty());
        // A running input without enough samples holds the cycle.
        in[0]->SubmitBuffer(pieces[0].first.Get());
        EXPECT_TRUE(Mixed().empty());
        in[0]->SubmitBuffer(pieces[0].second.Get());
        auto mixed = Mixed();
        ASSERT_EQ(mixed.size(), 1u);
        EXPECT_EQ(Signed(mixed[0].Get()), c.Out);
    }
}

// An input held up by another one keeps at most its bound: the oldest frames go, the
// mixer counts them, and the next cycle mixes the newest frames.
TEST_F(Mixer, AnInputThatOutrunsTheMixerLosesItsOldestFramesCounted)
{
    Format(true, 22050, 16, 1, 1024);
    TAUPNAudioSourcePin* holding = AddInput(22050);
    TAUPNAudioSourcePin* flooding = AddInput(22050);
    for (int16_t k = 0; k < 20; ++k)
        flooding->SubmitBuffer(Mono16(std::vector<int16_t>(1024, k), 22050).Get());
    EXPECT_TRUE(Mixed().empty()) << "the first input has no samples yet";
    // Half a second of the stream at 22050 Hz is kept (more than four cycles of 1024).
    EXPECT_EQ(Mix->DroppedFrames(), 20u * 1024 - 11025);
    holding->SubmitBuffer(Mono16(std::vector<int16_t>(1024, 0), 22050).Get());
    auto mixed = Mixed();
    ASSERT_EQ(mixed.size(), 1u);
    std::vector<int32_t> expected(1024 - 239, 9);
    expected.insert(expected.end(), 239, 10);
    EXPECT_EQ(Samples(mixed[0].Get()), expected);
}

// A mix that fails on the delivering thread (the pool cannot get its block) must leave the
// mixer able to mix on the next delivery, which then catches up.
TEST_F(Mixer, AMixThatFailsOnTheDeliveringThreadLeavesTheNextDeliveryMixing)
{
    Format(true, 22050, 16, 1, 512);
    TAUPNAudioSourcePin* in = AddInput(22050);
    IntfPtr<IAUAudioBuffer> first = Mono16(std::vector<int16_t>(512, 1), 22050);
    IntfPtr<IAUAudioBuffer> second = Mono16(std::vector<int16_t>(512, 2), 22050);
    PoolReleaseMemory();
    {
        // The mix buffer's block (2 KB, below a page) comes from the heap, which refuses it.
        DspAllocFailGuard refuse(0, 1024);
        try {
            in->SubmitBuffer(first.Get());
        } catch (const EOutOfMemory&) {
        }
    }
    EXPECT_TRUE(Mixed().empty());
    in->SubmitBuffer(second.Get());
    auto mixed = Mixed();
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(Samples(mixed[0].Get()), std::vector<int32_t>(512, 1));
    EXPECT_EQ(Samples(mixed[1].Get()), std::vector<int32_t>(512, 2));
}

// 16-bit input samples as the mixer widens them.
int32_t Widened(int32_t AValue, uint32_t ABits)
{
    return ABits == 24 ? int32_t(int64_t(AValue) * 8388607 / 32767) : int32_t(int64_t(AValue) * 2147483647 / 32767);
}

TEST_F(Mixer, WideSumsAndGainsSaturateOnTheDirectAndTheStretchedPath)
{
    struct Case {
        uint32_t Bits;
        uint32_t InputRate;  // 44100 is stretched to the 22050 output
        double Gain0;
    };
    for (const Case& c : {Case {24, 22050, 1.0}, Case {24, 44100, 1.0}, Case {32, 22050, 1.0}, Case {32, 44100, 1.0},
                          Case {24, 22050, 2.0}, Case {32, 44100, 2.0}}) {
        SCOPED_TRACE(testing::Message() << c.Bits << " bits from " << c.InputRate << " gain " << c.Gain0);
        Reset();
        Format(true, 22050, c.Bits, 1, 4);
        TAUPNAudioSourcePin* in0 = AddInput(c.InputRate);
        TAUPNAudioSourcePin* in1 = AddInput(c.InputRate);
        Mix->Channels()->GetItem(0)->SetCoefficient(c.Gain0);
        // In phase at 30000 of 32767, the two are far beyond full scale together.
        const std::vector<int16_t> one {30000, -30000, 100, 0};
        std::vector<int16_t> in;
        for (int16_t v : one)
            in.insert(in.end(), c.InputRate == 44100 ? 2 : 1, v);
        in1->SubmitBuffer(Mono16(in, c.InputRate).Get());
        in0->SubmitBuffer(Mono16(in, c.InputRate).Get());
        auto mixed = Mixed();
        ASSERT_EQ(mixed.size(), 1u);
        const int32_t high = c.Bits == 24 ? 8388607 : INT32_MAX;
        const int32_t low = c.Bits == 24 ? -8388608 : INT32_MIN;
        const int32_t small = int32_t(std::nearbyint(Widened(100, c.Bits) * c.Gain0)) + Widened(100, c.Bits);
        EXPECT_EQ(Signed(mixed[0].Get()), (std::vector<int32_t> {high, low, small, 0}));
    }
}

TEST_F(Mixer, AMonoInputPlaysOnAMonoOutputOfAnotherSpeaker)
{
    for (uint32_t rate : {22050u, 44100u}) {
        SCOPED_TRACE(rate);
        Reset();
        Format(true, 22050, 24, 1, 4);
        Mix->AudioFormat()->SetChannelMask({spFrontRight});
        TAUPNAudioSourcePin* in = AddInput(rate);  // masked front left
        std::vector<int16_t> samples;
        for (int16_t v : {1000, -2000, 3000, -4000})
            samples.insert(samples.end(), rate == 44100 ? 2 : 1, v);
        in->SubmitBuffer(Mono16(samples, rate).Get());
        auto mixed = Mixed();
        ASSERT_EQ(mixed.size(), 1u);
        EXPECT_EQ(mixed[0]->GetChannelMask(), TAUSpeakers {spFrontRight});
        EXPECT_EQ(
            Signed(mixed[0].Get()),
            (std::vector<int32_t> {Widened(1000, 24), Widened(-2000, 24), Widened(3000, 24), Widened(-4000, 24)}));
    }
}

TEST_F(Mixer, AnInputThatNeedsNoSamplesAddsSilence)
{
    // Rate 0 beside 22050 Hz, first and second in the mix: whatever the pooled blocks
    // held before must not reach the output.
    for (bool zeroFirst : {true, false}) {
        SCOPED_TRACE(zeroFirst);
        Reset();
        Format(true, 22050, 16, 1, 4);
        TAUPNAudioSourcePin* in = nullptr;
        TAUPNAudioSourcePin* still = nullptr;
        if (zeroFirst) {
            still = AddInput(0);
            in = AddInput(22050);
        } else {
            in = AddInput(22050);
            still = AddInput(0);
        }
        EXPECT_EQ(Mix->Input(zeroFirst ? 0 : 1)->NeddedSamples(), 0u);
        std::vector<int32_t> sent;
        for (int16_t k = 1; k <= 8; ++k) {
            const std::vector<int16_t> block {int16_t(100 * k), int16_t(-100 * k), int16_t(k), 0};
            still->SubmitBuffer(Mono16({11111}, 0).Get());
            in->SubmitBuffer(Mono16(block, 22050).Get());
            sent.insert(sent.end(), block.begin(), block.end());
        }
        std::vector<int32_t> heard;
        for (auto& b : Mixed())
            for (int32_t v : Samples(b.Get()))
                heard.push_back(v);
        EXPECT_EQ(heard, sent);
    }
}

TEST_F(Mixer, OutputRateIsTheFormatsWhenEnabledElseTheHighestInputRate)
{
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        Reset();
        Format(enabled, 22050, 24, 1, 4096);
        TAUPNAudioSourcePin* in = AddInput(44100);
        const TAUWaveFormatExtensible started = StartedFormat();
        EXPECT_EQ(started.Format.nSamplesPerSec, enabled ? 22050u : 44100u);
        EXPECT_EQ(started.wValidBitsPerSample, 24u);
        EXPECT_EQ(Mix->Input(0)->NeddedSamples(), enabled ? 8192u : 4096u);
        std::vector<int16_t> ramp(8192);
        for (int i = 0; i < 8192; ++i)
            ramp[i] = int16_t(i);
        in->SubmitBuffer(Mono16(ramp, 44100).Get());
        auto mixed = Mixed();
        ASSERT_EQ(mixed.size(), enabled ? 1u : 2u);
        // Half the rate takes every second sample; 16 bits widen to 24.
        const uint32_t step = enabled ? 2 : 1;
        for (uint32_t j : {0u, 1u, 1000u, 4095u})
            EXPECT_EQ(mixed[0]->GetSample(j, 0), int32_t(int64_t(j * step) * 8388607 / 32767)) << j;
    }
}

TEST_F(Mixer, AMixerNobodyPacesClocksItselfAndSendsSilenceForStoppedInputs)
{
    Format(true, 22050, 16, 1, 256);
    Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
    TAUPNAudioSourcePin* in = Sources.back().get();
    ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
    TObject generator;
    auto request = MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 21.5f);
    in->Notify(request.Get());
    EXPECT_EQ(OperationAs<TPNPumpRequestOperation>(request.Get())->Pump, &generator);
    EXPECT_TRUE(Mix->IsPump());
    in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), false).Get());
    EXPECT_EQ(Mix->ClockInterval(), MixerClockInterval(22050, 256));
    in->Stop();
    // The clock keeps the output going with silence.
    ASSERT_TRUE(WaitUntil([&] { return Mixed().size() >= 2; }));
    auto mixed = Mixed();
    ASSERT_GE(mixed.size(), 2u);
    EXPECT_EQ(Samples(mixed[1].Get()), std::vector<int32_t>(256, 0));
}

TEST_F(Mixer, ADownstreamMasterPacesItAndPumpsFastInputsMoreOften)
{
    // The output's far end claims the pump as hardware does.
    TObject device;
    TRecorder heard;
    auto claimant = Make<TAUPNAudioSinkPin>(
        nullptr, IntfPtr<IPNLock>(), [&](TPNBasicPin* S, const TGUID* T, IPNNotifyOperation* Op, TPNNotifyState St) {
            if (auto* r = OperationAs<TPNPumpRequestOperation>(Op)) {
                r->Pump = &device;
                r->PumpType = TPNPumpType::ptHardware;
                r->PumpPriority = 3;
            }
            return heard.Event()(S, T, Op, St);
        });
    OutputSink->Disconnect();
    ASSERT_TRUE(claimant->Connect(Mix->OutputPin()));
    Format(true, 22050, 16, 1, 256);
    Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
    TAUPNAudioSourcePin* in = Sources.back().get();
    ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
    TObject generator;
    auto request = MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 1.0f);
    auto* r = OperationAs<TPNPumpRequestOperation>(request.Get());
    in->Notify(request.Get());
    EXPECT_FALSE(Mix->IsPump());
    EXPECT_EQ(r->Pump, &device);
    EXPECT_EQ(r->PumpType, TPNPumpType::ptHardware);
    EXPECT_EQ(r->PumpPriority, 3);

    in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 44100, 16), false).Get());
    EXPECT_EQ(Mix->ClockInterval(), 0);
    // Arriving samples wait for the master's pump.
    in->SubmitBuffer(Mono16(std::vector<int16_t>(512, 9), 44100).Get());
    auto mixedHeard = [&] {
        size_t n = 0;
        for (auto& op : heard.Ops())
            n += OperationAs<TPNSuppliedBufferOperation>(op.Get()) != nullptr;
        return n;
    };
    EXPECT_EQ(mixedHeard(), 0u);
    Upstream.Clear();
    claimant->MasterPump(&device);
    size_t pumps = 0;
    for (auto& op : Upstream.Ops())
        pumps += OperationAs<TPNMasterPumpOperation>(op.Get()) != nullptr;
    EXPECT_EQ(pumps, 2u);
    // The mix runs on the mixer's own pump thread.
    EXPECT_TRUE(WaitUntil([&] { return mixedHeard() == 1; }));
}

// An input that has not started takes no part in a master's pump and leaves the round to
// the inputs after it, each pumped as often as its stream runs faster than the output.
TEST_F(Mixer, AnIdleInputLeavesTheMastersRoundToTheInputsAfterIt)
{
    TObject device;
    auto claimant = HardwareClaimant(device, 0);
    OutputSink->Disconnect();
    ASSERT_TRUE(claimant->Connect(Mix->OutputPin()));
    Format(true, 22050, 16, 1, 256);
    TRecorder upstream[3];
    TObject generator;
    for (TRecorder& r : upstream) {
        Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), r.Event()));
        TAUPNAudioSourcePin* in = Sources.back().get();
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
        in->Notify(MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 1.0f).Get());
        if (&r != &upstream[1])
            in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 44100, 16), false).Get());
    }
    ASSERT_FALSE(Mix->IsPump());
    for (TRecorder& r : upstream)
        r.Clear();
    claimant->MasterPump(&device);
    size_t pumps[3] = {};
    for (size_t i = 0; i < 3; ++i)
        for (auto& op : upstream[i].Ops())
            pumps[i] += OperationAs<TPNMasterPumpOperation>(op.Get()) != nullptr;
    EXPECT_EQ(pumps[0], 2u);
    EXPECT_EQ(pumps[1], 0u);
    EXPECT_EQ(pumps[2], 2u);
}

// The mixer, with its output half and whether it has made its pump thread in view.
class TPumpedMixer : public TAUAudioMixer {
    DCS_CLASS(TPumpedMixer, TAUAudioMixer)
    using TAUAudioMixer::TAUAudioMixer;
    const IntfPtr<ICKLock>& InputHalf() const { return FInputLock; }
    const IntfPtr<ICKLock>& OutputHalf() const { return FOutputLock; }
    bool HasPumpThread() const { return FMasterPumpThread; }
    bool HasFilterThread() const { return FFilterThread; }
};

// A master's pump reaches each input's source from the mixer with the mixer's lock given
// up. When another thread stops the mixer meanwhile, the lock comes back refused, and the
// pumping thread leaves the mixer alone: it neither goes on pumping that input (its count
// is the mixer's, under its lock) nor the other inputs, which it would find by asking the
// mixer's lock again while the other thread holds its stop, nor makes the mixer's pump
// thread, which the stopping thread may be freeing. The stop taken on the output half
// alone stands for one that comes between the halves' return.
TEST_F(Mixer, APumpWhoseLockComesBackRefusedLeavesTheMixerAlone)
{
    for (const bool wholeStop : {true, false}) {
        SCOPED_TRACE(wholeStop ? "the mixer stopped" : "its output half stopped");
        auto* mixer = Create<TPumpedMixer>(nullptr);
        Mix.reset(mixer);
        Sources.clear();
        TObject device;
        auto claimant = Make<TAUPNAudioSinkPin>(
            nullptr, IntfPtr<IPNLock>(), [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
                if (auto* r = OperationAs<TPNPumpRequestOperation>(Op)) {
                    r->Pump = &device;
                    r->PumpType = TPNPumpType::ptHardware;
                }
                return TPNNotifyResult {};
            });
        ASSERT_TRUE(claimant->Connect(Mix->OutputPin()));
        // Each input's rate twice the output's: two pumps up for each master pump.
        Format(true, 22050, 16, 1, 256);
        std::atomic<int> pumps {0};
        std::atomic<bool> stopping {false}, release {false};
        std::thread stopper;
        auto upstream = [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
            if (OperationAs<TPNMasterPumpOperation>(Op) && ++pumps == 1) {
                stopper = std::thread([&] {
                    IPNLockSection stop = (wholeStop ? mixer->Lock() : mixer->OutputHalf())->StopLock();
                    stopping = true;
                    while (!release)
                        std::this_thread::yield();
                });
                EXPECT_TRUE(WaitUntil([&] { return stopping.load(); }));
            }
            return TPNNotifyResult {};
        };
        TObject generator;
        for (int i = 0; i < 2; ++i) {
            Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), upstream));
            TAUPNAudioSourcePin* in = Sources.back().get();
            ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
            // The master downstream answers the inputs' requests: the mixer follows it.
            in->Notify(MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 1.0f).Get());
            in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 44100, 16), false).Get());
        }
        ASSERT_FALSE(Mix->IsPump());
        // The requests the pumping thread makes of the mixer's input half while the stop
        // is held.
        struct TWatch : IPNLockTraceMonitor {
            TPNLock* Lock;
            uint32_t Thread;
            std::atomic<bool>& Stopping;
            std::atomic<int> Asked {0};
            TWatch(TPNLock* ALock, uint32_t AThread, std::atomic<bool>& AStopping)
                : Lock(ALock), Thread(AThread), Stopping(AStopping)
            {
            }
            void LockTrace(TPNLock* ALock, const void*, TPNLockTraceEvent AEvent, uint32_t AThread) override
            {
                if (ALock == Lock && AThread == Thread && Stopping &&
                    (AEvent == TPNLockTraceEvent::BeginReadCreate || AEvent == TPNLockTraceEvent::BeginWriteCreate))
                    ++Asked;
            }
        } watch(Mix->Channels()->GetItem(0)->InputPin()->OwnerLock()->Instance(), GetCurrentThreadId(), stopping);
        AddLockTraceMonitor(&watch);
        claimant->MasterPump(&device);
        RemoveLockTraceMonitor(&watch);
        const bool pumpThread = mixer->HasPumpThread();
        release = true;
        if (stopper.joinable())
            stopper.join();
        if (wholeStop) {
            EXPECT_EQ(pumps.load(), 1);
            EXPECT_EQ(watch.Asked.load(), 0) << "the pumping thread went on in the mixer without its lock";
        } else {
            EXPECT_EQ(pumps.load(), 4);
        }
        EXPECT_FALSE(pumpThread);
    }
}

// A start from an input, and a pump request, reach downstream from the mixer with the
// mixer's lock given up. When another thread stops the mixer meanwhile, the lock comes back
// refused, and the sending thread leaves the mixer to the stopping one: it neither runs
// the output, takes the pump or makes a filter thread, nor falls back to stopped after a
// start refused downstream, nor takes the answer to its request, and it asks the stopped
// lock nothing more. The stop is held from inside the send, where downstream hears it.
TEST_F(Mixer, AStartOrPumpRequestWhoseLockComesBackRefusedLeavesTheMixerAlone)
{
    struct TRow {
        const char* Name;
        bool Paced;        // an earlier pump request found no master: the mixer paces itself
        bool PumpStarted;  // a start of the pump arrived before the output ran
        bool (*HeldAt)(IPNNotifyOperation*);
        bool Refused;  // downstream refuses what it holds
        bool Start;    // the input sends a start, else a pump request
    };
    auto start = [](IPNNotifyOperation* Op) { return OperationAs<TPNStartWaveOperation>(Op) != nullptr; };
    auto request = [](IPNNotifyOperation* Op) { return OperationAs<TPNPumpRequestOperation>(Op) != nullptr; };
    const TRow rows[] = {
        {"a start, held in its send", true, false, start, false, true},
        {"a start, held in its pump request", true, true, request, false, true},
        {"a start, refused downstream", false, false, start, true, true},
        {"a pump request, held in its own", false, false, request, false, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        auto* mixer = Create<TPumpedMixer>(nullptr);
        Mix.reset(mixer);
        Sources.clear();
        std::atomic<bool> armed {false}, stopping {false}, release {false};
        TAUOutputState atStop;
        std::thread stopper;
        auto downstream = Make<TAUPNAudioSinkPin>(
            nullptr, IntfPtr<IPNLock>(), [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
                if (!armed || !row.HeldAt(Op))
                    return TPNNotifyResult {};
                armed = false;
                stopper = std::thread([&] {
                    IPNLockSection stop = mixer->Lock()->StopLock();
                    stopping = true;
                    while (!release)
                        std::this_thread::yield();
                });
                EXPECT_TRUE(WaitUntil([&] { return stopping.load(); }));
                atStop = mixer->OutputState();
                if (row.Refused)
                    throw ESGException("refused downstream");
                return TPNNotifyResult {};
            });
        ASSERT_TRUE(downstream->Connect(Mix->OutputPin()));
        Format(true, 22050, 16, 1, 256);
        Mix->Threading()->SetEnabled(true);
        Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
        TAUPNAudioSourcePin* in = Sources.back().get();
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
        TObject generator;
        auto pumpRequest = [&] {
            in->Notify(MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 1.0f).Get());
        };
        if (row.Paced)
            pumpRequest();
        if (row.PumpStarted)
            in->Notify(MakeOperation<TPNStartPumpOperation>(&generator).Get());
        ASSERT_EQ(Mix->IsPump(), row.Paced);
        // The requests the sending thread makes of either half once the send has taken
        // the lock back, or found it refused.
        struct TWatch : IPNLockTraceMonitor {
            TPNLock* Input;
            TPNLock* Output;
            uint32_t Thread;
            std::atomic<bool>& Stopping;
            std::atomic<bool> Back {false};
            std::atomic<int> Asked {0};
            TWatch(TPNLock* AInput, TPNLock* AOutput, uint32_t AThread, std::atomic<bool>& AStopping)
                : Input(AInput), Output(AOutput), Thread(AThread), Stopping(AStopping)
            {
            }
            void LockTrace(TPNLock* ALock, const void*, TPNLockTraceEvent AEvent, uint32_t AThread) override
            {
                if ((ALock != Input && ALock != Output) || AThread != Thread || !Stopping)
                    return;
                // The output pin's send takes the output half back last.
                if (ALock == Output && AEvent == TPNLockTraceEvent::UnlockDestroy)
                    Back = true;
                else if (Back && (AEvent == TPNLockTraceEvent::BeginReadCreate ||
                                  AEvent == TPNLockTraceEvent::BeginWriteCreate))
                    ++Asked;
            }
        } watch(mixer->InputHalf()->Instance(), mixer->OutputHalf()->Instance(), GetCurrentThreadId(), stopping);
        AddLockTraceMonitor(&watch);
        armed = true;
        try {
            if (row.Start)
                in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 44100, 16), false).Get());
            else
                pumpRequest();
        } catch (const ESGException&) {
            EXPECT_TRUE(row.Refused);
        }
        RemoveLockTraceMonitor(&watch);
        const TAUOutputState atReturn = mixer->OutputState();
        const bool filterThread = mixer->HasFilterThread();
        release = true;
        if (stopper.joinable())
            stopper.join();
        ASSERT_TRUE(stopping.load()) << "the send was not held";
        EXPECT_TRUE(watch.Back.load());
        EXPECT_EQ(watch.Asked.load(), 0) << "the sending thread asked the stopped lock again";
        EXPECT_EQ(atReturn.Word(), atStop.Word()) << "the mixer's state changed without its lock";
        EXPECT_FALSE(filterThread);
    }
}

// Each pump request is answered afresh: a mixer that paced itself follows a master
// downstream that claims later, and paces itself again once none claims; it clocks
// itself after its start only when the last answer was its own.
TEST_F(Mixer, EachPumpRequestDecidesWhetherItPacesItself)
{
    TObject device;
    auto claimant = HardwareClaimant(device, 3);
    for (const bool claimedFirst : {false, true}) {
        SCOPED_TRACE(claimedFirst ? "claimed, then not" : "not claimed, then claimed");
        Reset();
        Format(true, 22050, 16, 1, 256);
        Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
        TAUPNAudioSourcePin* in = Sources.back().get();
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
        TObject generator;
        for (const bool claimed : {claimedFirst, !claimedFirst}) {
            Mix->OutputPin()->Disconnect();
            ASSERT_TRUE((claimed ? claimant.get() : OutputSink.get())->Connect(Mix->OutputPin()));
            in->Notify(MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 86.0f).Get());
            EXPECT_EQ(Mix->IsPump(), !claimed);
        }
        in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), false).Get());
        EXPECT_EQ(Mix->ClockInterval(), claimedFirst ? MixerClockInterval(22050, 256) : 0);
        Mix->OutputPin()->Disconnect();
        ASSERT_TRUE(OutputSink->Connect(Mix->OutputPin()));
    }
}

// With threading on, what arrives is mixed on the mixer's own thread, not on the thread
// that delivers it.
TEST_F(Mixer, WithThreadingOnTheMixRunsOnItsOwnThread)
{
    std::mutex mutex;
    std::vector<std::thread::id> mixedOn;
    auto sink = Make<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(),
                                        [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
                                            if (OperationAs<TPNSuppliedBufferOperation>(Op)) {
                                                std::lock_guard lock(mutex);
                                                mixedOn.push_back(std::this_thread::get_id());
                                            }
                                            return TPNNotifyResult {};
                                        });
    OutputSink->Disconnect();
    ASSERT_TRUE(sink->Connect(Mix->OutputPin()));
    Format(true, 22050, 16, 1, 4);
    Mix->Threading()->SetEnabled(true);
    TAUPNAudioSourcePin* in = AddInput(22050);
    in->SubmitBuffer(Mono16({1, 2, 3, 4}, 22050).Get());
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !mixedOn.empty();
    }));
    Mix.reset();
    std::lock_guard lock(mutex);
    EXPECT_NE(mixedOn[0], std::this_thread::get_id());
}

TEST_F(Mixer, AStartThePlayerCannotTakeLeavesItStoppedAndTheNextStartWorks)
{
    for (WaveOutCall call : {WaveOutCall::Open, WaveOutCall::Pause}) {
        SCOPED_TRACE(call == WaveOutCall::Open ? "open" : "pause");
        Reset();
        ASSERT_TRUE(WaveOutSelectBackend("virtual"));
        ASSERT_TRUE(waveout_virtual::Configure({"Speakers"}, 22050));
        TOwned<TAUAudioOut> out(Create<TAUAudioOut>(nullptr));
        out->SetPrefillInterval(0);
        OutputSink->Disconnect();
        ASSERT_TRUE(out->InputPin()->Connect(Mix->OutputPin()));
        Format(true, 22050, 16, 1, 256);
        Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
        TAUPNAudioSourcePin* in = Sources.back().get();
        ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
        auto start = [&] { in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), false).Get()); };

        waveout_virtual::FailNext(call, MMSYSERR_ALLOCATED);
        EXPECT_THROW(start(), ESGException);
        EXPECT_FALSE(Mix->Running());
        // Stopped, it holds on to nothing that arrives.
        for (int i = 0; i < 50; ++i)
            in->SubmitBuffer(Mono16(std::vector<int16_t>(256, 8192), 22050).Get());
        EXPECT_EQ(Mix->Input(0)->GetCollectedSamples(), 0u);

        start();
        EXPECT_TRUE(Mix->Running());
        for (int i = 0; i < 4; ++i)
            in->SubmitBuffer(Mono16(std::vector<int16_t>(256, 8192), 22050).Get());
        EXPECT_EQ(Mix->Input(0)->GetCollectedSamples(), 0u);
        EXPECT_FALSE(out->IsPaused());
        EXPECT_GT(waveout_virtual::Advance(512)[2 * 300], 0.15) << "it plays";
        Mix->OutputPin()->Disconnect();
        ASSERT_TRUE(OutputSink->Connect(Mix->OutputPin()));
    }
}

TEST_F(Mixer, ChannelsAndInputPinsStayPaired)
{
    for (int i = 0; i < 3; ++i)
        Mix->Channels()->Add();
    ASSERT_EQ(Mix->InputPins()->Count(), 3);
    TPNBasicPin* third = Mix->InputPins()->GetPin(2);
    Free(Mix->Channels()->GetItem(1));
    ASSERT_EQ(Mix->Channels()->Count(), 2);
    ASSERT_EQ(Mix->InputPins()->Count(), 2);
    EXPECT_EQ(Mix->InputPins()->GetPin(1), third);
    EXPECT_EQ(Mix->Channels()->GetItem(1)->InputPin(), third);
    EXPECT_EQ(Mix->Input(1), third);
    EXPECT_THROW(Mix->Channels()->GetItem(2), EListError);
}

// The clock thread reads the channels while the program adds, moves and frees them.
TEST_F(Mixer, ChannelsChangeWhileTheMixerClocksItself)
{
    Format(true, 22050, 16, 1, 64);
    Sources.push_back(Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), Upstream.Event()));
    TAUPNAudioSourcePin* in = Sources.back().get();
    ASSERT_TRUE(Mix->Channels()->Add()->InputPin()->Connect(in));
    TObject generator;
    in->Notify(MakeOperation<TPNPumpRequestOperation>(&generator, TPNPumpType::ptMaster, 0, 344.5f).Get());
    in->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 22050, 16), false).Get());
    in->Stop();  // the clock goes on with silence
    ASSERT_TRUE(WaitUntil([&] { return Mixed().size() >= 1; }));
    for (int i = 0; i < 200; ++i) {
        TAUAudioMixerChannelItem* item = Mix->Channels()->Add();
        item->SetWaitForDataBefore(cwStart);
        item->SetIndex(0);
        Free(Mix->Channels()->GetItem(0));
    }
    ASSERT_EQ(Mix->Channels()->Count(), 1);
    EXPECT_EQ(Mix->Channels()->GetItem(0)->InputPin(), Mix->Input(0));
    const size_t before = Mixed().size();
    EXPECT_TRUE(WaitUntil([&] { return Mixed().size() > before; }));
}

}  // namespace
}  // namespace dcs
