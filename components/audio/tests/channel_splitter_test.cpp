// The channel splitter between a source pin driven by the test and recording inputs:
// one mono buffer per channel on each linked output, starts, stops and queries passed
// the right way, and unlinking on destruction.
#include "components/audio/AUChannelSplitter.h"

#include "components/audio/tests/AudioSinkRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace dcs {
namespace {

using namespace audiotest;

// Sample i of channel c of the test streams.
int32_t Value(uint32_t ABits, uint32_t AChannel, uint32_t AIndex)
{
    // Eight-bit samples are masked to 0..255; wider ones are (channel + 1) * 1000 + index. For
    // example, channel 1, frame 5 is 55 at 8 bits and 2005 at 16 bits, so the two channels never
    // hold the same value.
    return ABits == 8 ? int32_t((AChannel * 50 + AIndex) & 0xFF) : int32_t((AChannel + 1) * 1000 + AIndex);
}

class ChannelSplitter : public ::testing::Test {
protected:
    // What the splitter's input hears from upstream, and what it sends back up.
    TAudioSinkRecorder upstream;
    // The source's event counts stop operations that come back up from the splitter. Stops
    // carrying nsNewLink are left out, so only a stop that a downstream pin passes upstream adds
    // to stopsFromDownstream.
    TOwned<TAUPNAudioSourcePin> source {Create<TAUPNAudioSourcePin>(
        nullptr, nullptr, nullptr, [this](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState St) {
            if (!St.Contains(nsNewLink) && OperationAs<TPNStopOperation>(Op))
                ++stopsFromDownstream;
            return TPNNotifyResult {};
        })};
    TOwned<TAUChannelSplitter> splitter {Create<TAUChannelSplitter>(nullptr)};
    TAudioSinkRecorder left, right;
    int stopsFromDownstream = 0;

    // Links the input first, then outputs 0 and 1. A failed ASSERT here leaves only this helper,
    // so the calling test goes on and fails at its own checks.
    void LinkAll()
    {
        ASSERT_TRUE(splitter->InputPin()->Connect(source.get()));
        ASSERT_TRUE(left.Pin->Connect(splitter->OutputPin(0)));
        ASSERT_TRUE(right.Pin->Connect(splitter->OutputPin(1)));
    }
    // A stereo stream of one buffer of AFrames frames at ABits.
    void SendStereo(uint32_t ABits, uint32_t AFrames)
    {
        // The start goes out before the samples are written and submitted, so each linked output
        // records 'S' before its 'B'.
        IntfPtr<TAUAudioBuffer> b = TAUAudioBuffer::CreateSizeEx(22050, ABits, 2, AFrames, {spFrontLeft, spFrontRight});
        source->Notify(MakeOperation<TPNStartWaveOperation>(*b->WaveFormat(), false).Get());
        for (uint32_t i = 0; i < AFrames; ++i)
            for (uint32_t c = 0; c < 2; ++c)
                b->SetSample(i, c, Value(ABits, c, i));
        source->SubmitBuffer(b.Get());
    }
};

// A new splitter has two outputs. The count is clamped to 1..32, and with three channels the
// outputs are indexed 0..2, so index 3 gives nullptr.
TEST_F(ChannelSplitter, ChannelCountIsClampedAndANewSplitterHasTwo)
{
    EXPECT_EQ(splitter->CountChannels(), 2);
    ASSERT_NE(splitter->OutputPin(1), nullptr);
    splitter->SetCountChannels(0);
    EXPECT_EQ(splitter->CountChannels(), 1);
    splitter->SetCountChannels(40);
    EXPECT_EQ(splitter->CountChannels(), 32);
    splitter->SetCountChannels(3);
    EXPECT_EQ(splitter->CountChannels(), 3);
    EXPECT_EQ(splitter->OutputPin(3), nullptr);
}

TEST_F(ChannelSplitter, EachLinkedOutputGetsItsChannelAsMonoBuffers)
{
    LinkAll();
    // Both recorders are cleared on each pass, so Trace() and Starts().at(0) describe only this
    // width.
    for (uint32_t bits : {8u, 16u, 24u, 32u}) {
        left.Clear();
        right.Clear();
        SendStereo(bits, 1024);
        SCOPED_TRACE(bits);
        ASSERT_EQ(left.Trace(), "SB");
        ASSERT_EQ(right.Trace(), "SB");
        for (auto* out : {&left, &right}) {
            const TAUWaveFormatExtensible h = out->Starts().at(0);
            EXPECT_EQ(h.Format.nChannels, 1);
            // Each mono output has a frame of one sample. At 24 bits that is a block align of 3
            // and 22050 * 3 = 66150 bytes per second.
            EXPECT_EQ(h.Format.nBlockAlign, bits / 8);
            EXPECT_EQ(h.Format.nAvgBytesPerSec, 22050 * bits / 8);
            // The right output is also described as front left: each output carries one mono
            // channel at the same position.
            EXPECT_EQ(h.dwChannelMask, TAUSpeakers {spFrontLeft}.Mask());
            EXPECT_EQ(h.Format.nSamplesPerSec, 22050u);
            EXPECT_EQ(h.wValidBitsPerSample, bits);
        }
        TAUAudioBuffer* l = left.Buffers().at(0).Get();
        TAUAudioBuffer* r = right.Buffers().at(0).Get();
        ASSERT_EQ(l->GetSize(), 1024u);
        ASSERT_EQ(l->GetChannels(), 1u);
        EXPECT_EQ(l->GetSampleBitWidth(), bits);
        EXPECT_EQ(l->GetChannelMask(), TAUSpeakers {spFrontLeft});
        EXPECT_EQ(r->GetChannelMask(), TAUSpeakers {spFrontLeft});
        for (uint32_t i = 0; i < 1024; ++i) {
            ASSERT_EQ(l->GetSample(i, 0), Value(bits, 0, i)) << i;
            ASSERT_EQ(r->GetSample(i, 0), Value(bits, 1, i)) << i;
        }
    }
}

// Output 2 is linked after the count is raised to 3, so it lies beyond the stereo stream.
TEST_F(ChannelSplitter, OutputsUnlinkedOrBeyondTheStreamGetNoBuffers)
{
    ASSERT_TRUE(splitter->InputPin()->Connect(source.get()));
    ASSERT_TRUE(left.Pin->Connect(splitter->OutputPin(0)));
    splitter->SetCountChannels(3);
    TAudioSinkRecorder third;
    ASSERT_TRUE(third.Pin->Connect(splitter->OutputPin(2)));

    // Before the first start no output carries a channel.
    third.Pin->Notify(MakeOperation<TPNQueryStreamOperation>().Get());
    EXPECT_EQ(third.Trace(), "I");
    third.Clear();

    SendStereo(16, 64);
    EXPECT_EQ(left.Trace(), "SB");
    EXPECT_EQ(third.Trace(), "S") << "a start reaches every output, buffers only channels the stream has";
    third.Clear();
    // After the start, a query on the third output still answers 'I' because the stream has no
    // channel for it. Left was cleared just before, so its empty trace shows the query drew no
    // answer.
    third.Pin->Notify(MakeOperation<TPNQueryStreamOperation>().Get());
    EXPECT_EQ(third.Trace(), "I");
    left.Clear();
    left.Pin->Notify(MakeOperation<TPNQueryStreamOperation>().Get());
    EXPECT_EQ(left.Trace(), "") << "output 0 carries a channel";

    // The third output's trace was cleared after 'S', so "IX" is the answer to the query followed
    // by the stop.
    source->Stop();
    EXPECT_EQ(left.Trace(), "X");
    EXPECT_EQ(third.Trace(), "IX") << "a stop reaches every output";
}

// With the input linked, a stop from one output reaches the source once and leaves the other
// output alone. Once the input is unlinked, the same stop is sent back down to every output.
TEST_F(ChannelSplitter, AStopFromDownstreamGoesUpstreamOrStopsTheOutputs)
{
    LinkAll();
    left.Pin->Notify(MakeOperation<TPNStopOperation>().Get());
    EXPECT_EQ(stopsFromDownstream, 1) << "through the linked input";
    EXPECT_EQ(right.Trace(), "");

    splitter->InputPin()->Disconnect();
    left.Clear();
    right.Clear();
    left.Pin->Notify(MakeOperation<TPNStopOperation>().Get());
    EXPECT_EQ(stopsFromDownstream, 1);
    EXPECT_EQ(left.Trace(), "X");
    EXPECT_EQ(right.Trace(), "X") << "handled as if it came from upstream";
}

TEST_F(ChannelSplitter, AHeaderTooShortForAChannelSplitsOnlyTheChannelsItDescribes)
{
    LinkAll();
    IntfPtr<TAUAudioBuffer> b = TAUAudioBuffer::CreateSizeEx(22050, 16, 2, 64, {spFrontLeft, spFrontRight});
    b->Zero();
    TAUWaveFormatExtensible header = *b->WaveFormat();
    // At 16 bits, a block align of 2 holds only channel 0. Channel 1 would start at byte 2, beyond
    // each frame, so right gets the start but no buffer.
    header.Format.nBlockAlign = 2;  // frames of one sample for a stream of two channels
    source->Notify(MakeOperation<TPNStartWaveOperation>(header, false).Get());
    source->SubmitBuffer(b.Get());
    EXPECT_EQ(left.Trace(), "SB");
    EXPECT_EQ(right.Trace(), "S") << "channel 1 would lie beyond each frame";
}

// The base splitter hands each channel on as numbers centred on 0.
class TRealSplitter : public TAUCommonSplitter {
    DCS_CLASS(TRealSplitter, TAUCommonSplitter)
    using TAUCommonSplitter::TAUCommonSplitter;

    bool Normalize = false;
    std::vector<std::vector<double>> Channels;

protected:
    TPNSourcePin* CreateOutputPin() override
    {
        // Output pins share the splitter's FLock.
        return Create<TAUPNAudioSourcePin>(this, FLock, nullptr, TSGOperationEvent {});
    }
    void StartFormat(const TAUWaveFormatExtensible* AWaveFormat) override { FWaveFormat = *AWaveFormat; }
    // Returning true makes every channel get converted and submitted, although this test links no
    // output.
    bool OutputAlwaysWanted(int) override { return true; }
    bool NormalizeOutput() override { return Normalize; }
    void SubmitChannel(int AIndex, ISGRealBuffer* AData) override
    {
        Channels.resize(size_t(AIndex) + 1);
        for (uint32_t i = 0; i < AData->GetSize(); ++i)
            Channels[size_t(AIndex)].push_back(AData->GetItem(int(i)));
    }
};

// For 8-bit samples the stored value has 127 taken off: 255 gives 128 and 0 gives -127. Other
// widths keep the signed value. Normalising divides by fullScale, so 255 at 8 bits gives 128 / 128
// = 1.0, and -32768 at 16 bits gives -1.0.
TEST(CommonSplitter, ChannelsAsNumbersPlainOrNormalisedAtEveryWidth)
{
    struct Case {
        uint32_t bits;
        int32_t stored;
        double number, fullScale;
    } table[] = {{8, 255, 128.0, 128.0},
                 {8, 0, -127.0, 128.0},
                 {16, -32768, -32768.0, 32768.0},
                 {24, -8388608, -8388608.0, 8388608.0},
                 {32, INT32_MIN, -2147483648.0, 2147483648.0}};
    for (const Case& c : table) {
        for (bool normalize : {false, true}) {
            TOwned<TRealSplitter> splitter(Create<TRealSplitter>(nullptr));
            TOwned<TAUPNAudioSourcePin> source(
                Create<TAUPNAudioSourcePin>(nullptr, nullptr, nullptr, TSGOperationEvent {}));
            ASSERT_TRUE(splitter->InputPin()->Connect(source.get()));
            splitter->Normalize = normalize;
            // 300 frames: more than the splitter converts in one piece.
            IntfPtr<TAUAudioBuffer> b = TAUAudioBuffer::CreateSizeEx(8000, c.bits, 2, 300, {});
            std::vector<double> ramp;
            for (uint32_t i = 0; i < 300; ++i) {
                // The ramp restarts at frame 200, so frames 200..299 repeat 0..99. At 8 bits,
                // normalised, frame 5 is (5 - 127) / 128.
                b->SetSample(i, 0, int32_t(i % 200));
                ramp.push_back((double(i % 200) - (c.bits == 8 ? 127.0 : 0.0)) / (normalize ? c.fullScale : 1.0));
            }
            // Every frame of channel 1 holds c.stored, so the whole channel must come out as one
            // number.
            b->SetChannelValue(1, c.stored);
            source->Notify(MakeOperation<TPNStartWaveOperation>(*b->WaveFormat(), false).Get());
            source->SubmitBuffer(b.Get());
            SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.stored << (normalize ? " normalised" : ""));
            ASSERT_EQ(splitter->Channels.size(), 2u);
            EXPECT_EQ(splitter->Channels[0], ramp);
            EXPECT_EQ(splitter->Channels[1], std::vector<double>(300, c.number / (normalize ? c.fullScale : 1.0)));
        }
    }
}

// Destroying the splitter unlinks the source and both outputs, and each output hears at least one
// stop.
TEST_F(ChannelSplitter, DestructionUnlinksInputAndOutputs)
{
    LinkAll();
    splitter.reset();
    EXPECT_FALSE(source->IsConnected());
    EXPECT_FALSE(left.Pin->IsConnected());
    EXPECT_FALSE(right.Pin->IsConnected());
    EXPECT_GE(left.Count('X'), 1);
    EXPECT_GE(right.Count('X'), 1);
}

}  // namespace
}  // namespace dcs
