#include "components/audio/buffers/SGNumericBuffers.h"
#include "components/audio/tests/StreamPinFixtures.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace dcs::streamtest {
namespace {

using StreamPins = StreamPinTest;

struct TAudioPair {
    TRecorder SourceHeard, SinkHeard;
    TOwned<TAUPNAudioSourcePin> Source =
        Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), SourceHeard.Event());

    TOwned<TAUPNAudioSinkPin> NewSink(TRecorder& ARecorder)
    {
        return Make<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(), ARecorder.Event());
    }
    void Start() { Source->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(2, 22050, 16), false).Get()); }
    void Buffer()
    {
        TSGBlockBuffer b(4);
        Source->SubmitBuffer(&b);
    }
};

TEST_F(StreamPins, AudioLinkTypeAndNames)
{
    TAudioPair p;
    TRecorder r;
    auto sink = p.NewSink(r);
    ASSERT_TRUE(sink->Connect(p.Source.get()));
    EXPECT_EQ(sink->GetConnectionID(nullptr), IPNAUAudioStream::IID);
    EXPECT_EQ(GetStreamTypeName(IPNAUAudioStream::IID), "AU Audio buffer");
    EXPECT_EQ(GetStreamTypeName(SGUniversalBufferTypeID), "SG Universal buffer");
    EXPECT_EQ(GetStreamTypeName(IPNSGChannelStream::IID), "SG Generic buffer");
    EXPECT_EQ(GetStreamTypeSendFunction(IPNAUAudioStream::IID), &SGStreamSendFunction);
    EXPECT_EQ(GetStreamTypeSendFunction(SGUniversalBufferTypeID), nullptr);
}

// What a sink linked to a running stream hears before the next buffer, by the end the
// link is made from and what the stream has been sent.
TEST_F(StreamPins, NewLinkHearsRememberedStartAndResume)
{
    struct TCase {
        const char* Sent;  // W start, U resume, P pause, X stop
        bool FromSource;
        const char* Heard;
    };
    const TCase cases[] = {
        {"W", false, "WB"}, {"W", true, "WWB"},  {"WU", false, "WUB"}, {"WU", true, "WUWB"}, {"WUP", false, "WUB"},
        {"WX", false, "B"}, {"WUX", false, "B"}, {"", false, "B"},     {"WXW", false, "WB"}, {"WUXW", false, "WB"},
    };
    for (const TCase& c : cases) {
        TAudioPair p;
        for (const char* s = c.Sent; *s; ++s) {
            if (*s == 'W')
                p.Start();
            else if (*s == 'U')
                p.Source->Notify(MakeOperation<TPNSGResumeOperation>().Get());
            else if (*s == 'P')
                p.Source->Notify(MakeOperation<TPNSGPauseOperation>().Get());
            else
                p.Source->Stop();
        }
        TRecorder r;
        auto sink = p.NewSink(r);
        ASSERT_TRUE(c.FromSource ? p.Source->Connect(sink.get()) : sink->Connect(p.Source.get()));
        p.Buffer();
        EXPECT_EQ(r.Trace(), c.Heard) << c.Sent << (c.FromSource ? " linked from the source" : "");
        if (auto* w = r.At<TPNStartWaveOperation>(0)) {
            EXPECT_EQ(w->SampleRate, 22050.0);
            EXPECT_EQ(w->WaveFormat.Format.nChannels, 2);
        }
    }
}

TEST_F(StreamPins, RemovedLinkAloneHearsStopAndStartStaysRemembered)
{
    TAudioPair p;
    TRecorder ra, rb, rc;
    auto a = p.NewSink(ra);
    auto b = p.NewSink(rb);
    ASSERT_TRUE(a->Connect(p.Source.get()));
    ASSERT_TRUE(b->Connect(p.Source.get()));
    p.Start();
    ra.Clear();
    rb.Clear();

    a->Disconnect();
    EXPECT_EQ(ra.Trace(), "X");
    EXPECT_EQ(rb.Trace(), "");
    p.Source->DisconnectFrom(b.get());
    EXPECT_EQ(rb.Trace(), "X");
    EXPECT_FALSE(p.Source->IsConnected());

    // Unlinking leaves the remembered start: a later link still hears it.
    auto c = p.NewSink(rc);
    ASSERT_TRUE(c->Connect(p.Source.get()));
    EXPECT_EQ(rc.Trace(), "W");
    // A sink linked elsewhere hears the stop of the link it leaves.
    TAudioPair q;
    ASSERT_TRUE(c->Connect(q.Source.get()));
    EXPECT_EQ(rc.Trace(), "WX");
}

TEST_F(StreamPins, FreeingALinkedSourceStopsEverySink)
{
    TRecorder ra, rb;
    auto source = Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    auto a = Make<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(), ra.Event());
    auto b = Make<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(), rb.Event());
    ASSERT_TRUE(a->Connect(source.get()));
    ASSERT_TRUE(b->Connect(source.get()));
    source.reset();
    EXPECT_EQ(ra.Trace(), "X");
    EXPECT_EQ(rb.Trace(), "X");
    EXPECT_FALSE(a->IsConnected());
}

// Receivers get views of the sender's data: a receiver that writes to its view makes its
// own copy, so neither the sender nor another receiver sees the change, and the sender
// may reuse its buffer at once.
TEST_F(StreamPins, ReceiverWritingToItsBufferChangesNoOtherView)
{
    TOwned<TSGPNBinarySourcePin> source =
        Make<TSGPNBinarySourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    std::vector<uint8_t> seenByB;
    auto writer = Make<TTypedSink<IPNSGBinaryStream>>(
        nullptr, IntfPtr<IPNLock>(), [](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
            if (auto* b = OperationAs<TPNSuppliedBufferOperation>(Op))
                BufferInstance<TSGBlockBuffer>(b->Buffer.Get())->Modify()[0] = 99;
            return TPNNotifyResult {};
        });
    auto reader = Make<TTypedSink<IPNSGBinaryStream>>(
        nullptr, IntfPtr<IPNLock>(), [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
            if (auto* b = OperationAs<TPNSuppliedBufferOperation>(Op)) {
                auto* bb = BufferInstance<TSGBlockBuffer>(b->Buffer.Get());
                seenByB.assign(bb->Read(), bb->Read() + bb->GetSize());
            }
            return TPNNotifyResult {};
        });
    ASSERT_TRUE(writer->Connect(source.get()));
    ASSERT_TRUE(reader->Connect(source.get()));

    const uint8_t bytes[3] = {1, 2, 3};
    IntfPtr<TSGBlockBuffer> sent(new TSGBlockBuffer(bytes, 3));
    source->SubmitBuffer(sent.Get());
    EXPECT_EQ(seenByB, (std::vector<uint8_t> {1, 2, 3}));
    EXPECT_EQ(sent->Read()[0], 1);

    // The operation holds a view of its own, not the sender's object.
    auto op = MakeOperation<TPNSuppliedBufferOperation>(sent.Get());
    auto* held = OperationAs<TPNSuppliedBufferOperation>(op.Get());
    EXPECT_NE(held->Buffer->GetInstance(), sent.Get());
    sent->Write()[0] = 7;  // the sender reuses its buffer
    EXPECT_EQ(BufferInstance<TSGBlockBuffer>(held->Buffer.Get())->Read()[0], 1);
}

TEST_F(StreamPins, SubmitBufferCountsAndReportsReceiverFailure)
{
    TOwned<TSGPNBinarySourcePin> source =
        Make<TSGPNBinarySourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    int calls = 0;
    auto sink = Make<TTypedSink<IPNSGBinaryStream>>(
        nullptr, IntfPtr<IPNLock>(), [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
            if (OperationAs<TPNSuppliedBufferOperation>(Op) && ++calls == 1)
                throw std::runtime_error("receiver failed");
            return TPNNotifyResult {nrDataChanged};
        });
    ASSERT_TRUE(sink->Connect(source.get()));
    TSGBlockBuffer b(2);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(source->SubmitBuffer(&b).Empty());
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(source->DroppedBuffers(), 1u);
    EXPECT_NE(report.find("buffer dropped (1 so far): receiver failed"), std::string::npos) << report;
    EXPECT_TRUE(source->SubmitBuffer(&b).Empty());  // the pin still sends
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(source->DroppedBuffers(), 1u);  // a send that reached its receiver is no drop
}

// Operations from downstream reach the source's operation event; the master pump is one.
TEST_F(StreamPins, MasterPumpTravelsUpstream)
{
    TAudioPair p;
    TRecorder r;
    auto sink = p.NewSink(r);
    ASSERT_TRUE(sink->Connect(p.Source.get()));
    TObject pump;
    sink->MasterPump(&pump);
    ASSERT_EQ(p.SourceHeard.Count(), 1u);
    auto* m = p.SourceHeard.At<TPNMasterPumpOperation>(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Pump, &pump);
}

// The source's connect handler runs once for a link made from the sink side and twice
// for one made from the source side; the sink's handlers once per link and unlink.
TEST_F(StreamPins, ConnectHandlers)
{
    int sourceConnects = 0, sinkConnects = 0, sinkDisconnects = 0;
    auto source = Make<TSGPNSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr, -1,
                                       [&](TObject*) { ++sourceConnects; });
    source->AddType(IPNSGBinaryStream::IID, TPNSubmit::Of<&TSGPNSourcePin::NotificationUniversal>(source.get()));
    auto sink = Make<TTypedSink<IPNSGBinaryStream>>(
        nullptr, IntfPtr<IPNLock>(), nullptr, [&](TObject*) { ++sinkConnects; }, [&](TObject*) { ++sinkDisconnects; });
    ASSERT_TRUE(sink->Connect(source.get()));
    EXPECT_EQ(sourceConnects, 1);
    EXPECT_EQ(sinkConnects, 1);
    sink->Disconnect();
    EXPECT_EQ(sinkDisconnects, 1);
    ASSERT_TRUE(source->Connect(sink.get()));
    EXPECT_EQ(sourceConnects, 3);
    EXPECT_EQ(sinkConnects, 2);
}

}  // namespace
}  // namespace dcs::streamtest

namespace dcs::streamtest {
namespace {

// A generator runs on its own thread while the application links consumers on another:
// each new link hears the start before any buffer, however the two interleave.
TEST_F(StreamPins, LinkToRunningStreamHearsStartBeforeAnyBuffer)
{
    TAudioPair p;
    p.Start();
    std::atomic<bool> stop {false};
    std::thread sender([&] {
        TSGBlockBuffer b(4);
        while (!stop.load())
            p.Source->SubmitBuffer(&b);
    });
    std::vector<std::unique_ptr<TRecorder>> heard;
    std::vector<TOwned<TAUPNAudioSinkPin>> sinks;
    for (int i = 0; i < 40; ++i) {
        heard.push_back(std::make_unique<TRecorder>());
        sinks.push_back(p.NewSink(*heard.back()));
        ASSERT_TRUE(sinks.back()->Connect(p.Source.get()));
    }
    while (heard.back()->Count() < 3)
        std::this_thread::yield();
    for (auto& s : sinks)
        s->Disconnect();
    stop = true;
    sender.join();
    for (auto& h : heard) {
        std::string t = h->Trace();
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t.front(), 'W') << t.substr(0, 8);
        EXPECT_EQ(t.back(), 'X');
        EXPECT_EQ(t.find_first_not_of('B', 1), t.size() - 1) << "only buffers between start and stop";
    }
}

// A start or stop is remembered before it goes out: an input linked by another thread
// while it goes out (here: while the first input hears it) hears it too, replayed, before
// the buffers that follow. One whose send raises is not remembered.
TEST_F(StreamPins, AStartIsRememberedAsItGoesOutAndNotWhenItsSendRaises)
{
    auto source = Make<TSGPNIntegerSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    TRecorder late;
    auto lateSink = Make<TSGPNIntegerSinkPin>(nullptr, IntfPtr<IPNLock>(), late.Event());
    bool refuse = false;
    auto first = Make<TSGPNIntegerSinkPin>(
        nullptr, IntfPtr<IPNLock>(), [&](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Op, TPNNotifyState) {
            if (OperationAs<TPNStartOperation>(Op) || OperationAs<TPNStopOperation>(Op)) {
                if (refuse)
                    throw std::runtime_error("refused");
                if (OperationAs<TPNStartOperation>(Op) && !lateSink->IsConnected()) {
                    std::thread linker([&] { EXPECT_TRUE(lateSink->Connect(source.get())); });
                    linker.join();
                }
            }
            return TPNNotifyResult {};
        });
    ASSERT_TRUE(first->Connect(source.get()));
    source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get());
    const int32_t ints[1] = {7};
    source->SubmitBuffer(TSGIntegerBuffer::CreateData(ints, 1).Get());
    EXPECT_EQ(late.Trace(), "RB");

    // Refused: a stop leaves the start remembered, a start the stop, or the start before it.
    IntfPtr<IPNNotifyOperation> started = source->StartOperation();
    refuse = true;
    EXPECT_ANY_THROW(source->Stop());
    EXPECT_EQ(source->StartOperation().Get(), started.Get());
    refuse = false;
    source->Stop();
    refuse = true;
    EXPECT_ANY_THROW(source->Notify(MakeOperation<TPNStartSampleRateOperation>(4000.0).Get()));
    EXPECT_FALSE(source->StartOperation());
    refuse = false;
    source->Notify(MakeOperation<TPNStartSampleRateOperation>(2000.0).Get());
    started = source->StartOperation();
    refuse = true;
    EXPECT_ANY_THROW(source->Notify(MakeOperation<TPNStartSampleRateOperation>(4000.0).Get()));
    EXPECT_EQ(source->StartOperation().Get(), started.Get());
    refuse = false;
}

// A start and a stop sent at once from two threads: whichever the stream remembers is what
// every input heard last.
TEST_F(StreamPins, StartAndStopFromTwoThreadsEndAsTheStreamRemembers)
{
    auto source = Make<TSGPNIntegerSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    TRecorder heard[8];
    std::vector<TOwned<TSGPNIntegerSinkPin>> sinks;
    for (TRecorder& r : heard) {
        sinks.push_back(Make<TSGPNIntegerSinkPin>(nullptr, IntfPtr<IPNLock>(), r.Event()));
        ASSERT_TRUE(sinks.back()->Connect(source.get()));
    }
    // Two threads meet at each trial and send at once: 1000 trials, fewer when the machine
    // is too busy to run both at once in two seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int trials = 0;
    std::atomic<int> round {0}, ready {0}, sent {0};
    auto sender = [&](bool AStarts) {
        for (int t = 1;; ++t) {
            while (round.load() != t && round.load() >= 0)
                std::this_thread::yield();
            if (round.load() < 0)
                return;
            // A short spin sets both off together; on a busy machine they yield.
            ++ready;
            for (int spin = 0; ready.load() < 2 * t; ++spin)
                if (spin > 1000)
                    std::this_thread::yield();
            if (AStarts)
                source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get());
            else
                source->Stop();
            ++sent;
        }
    };
    std::thread starter(sender, true), stopper(sender, false);
    int disagreeing = 0;
    std::string example;
    while (trials < 1000 && (trials < 10 || std::chrono::steady_clock::now() < until)) {
        const int t = ++trials;
        for (TRecorder& r : heard)
            r.Clear();
        round = t;
        while (sent.load() < 2 * t)
            std::this_thread::yield();
        const bool started = source->StartOperation().Get();
        for (TRecorder& r : heard) {
            const std::string trace = r.Trace();
            if (trace.empty() || (trace.back() == 'R') != started) {
                ++disagreeing;
                example = trace + (started ? ", started" : ", stopped");
                break;
            }
        }
    }
    round = -1;
    starter.join();
    stopper.join();
    EXPECT_EQ(disagreeing, 0) << "of " << trials << " trials, e.g. an input heard " << example;
}

// A started stream sent on one thread while two others link inputs to it and cut them,
// from either end, straight and through the registered converters (integers to bytes,
// integers to reals; a converter already in place for another input is shared). Every
// input hears its start first, twice when linked from the output's end, and no buffer
// before the last of them; then buffers only, then its stop.
TEST_F(StreamPins, LinksMadeWhileBuffersFlowHearTheirStartsFirst)
{
    enum TSink {
        skInteger,
        skBytes,
        skReals
    };
    struct TKind {
        TSink Sink;
        bool FromOutput;
        const char* Name;
    };
    const TKind kinds[] = {
        {skInteger, false, "straight, linked from the input"},
        {skInteger, true, "straight, linked from the output"},
        {skBytes, false, "through a converter to bytes, linked from the input"},
        {skBytes, true, "through a converter to bytes, linked from the output"},
        {skReals, false, "through a converter to reals, linked from the input"},
        {skReals, true, "through a converter to reals, linked from the output"},
    };
    constexpr size_t KKinds = std::size(kinds);
    auto source = Make<TSGPNIntegerSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get());
    std::atomic<bool> done {false};
    std::thread sender([&] {
        const int32_t ints[4] = {1, 2, 3, 4};
        IntfPtr<TSGIntegerBuffer> b = TSGIntegerBuffer::CreateData(ints, 4);
        while (!done.load())
            source->SubmitBuffer(b.Get());
    });
    struct TTally {
        std::atomic<int> Links {0}, Early {0}, Malformed {0};
        std::mutex Mutex;
        std::string EarlyExample, MalformedExample;
    };
    // "RRBBBX" as "R2 B3 X".
    auto condensed = [](const std::string& ATrace) {
        std::string r;
        for (size_t i = 0; i < ATrace.size();) {
            size_t j = ATrace.find_first_not_of(ATrace[i], i);
            j = j == std::string::npos ? ATrace.size() : j;
            r += (r.empty() ? "" : " ") + std::string(1, ATrace[i]) + (j - i > 1 ? std::to_string(j - i) : "");
            i = j;
        }
        return r;
    };
    TTally tally[KKinds];
    const int rounds = 90;
    auto linker = [&](unsigned ASeed) {
        for (int round = 0; round < rounds; ++round) {
            const size_t k = (ASeed + unsigned(round)) % KKinds;
            const TKind& kind = kinds[k];
            TRecorder heard;
            TOwned<TSGPNSinkPin> sink;
            if (kind.Sink == skInteger)
                sink.reset(Create<TSGPNIntegerSinkPin>(nullptr, IntfPtr<IPNLock>(), heard.Event()));
            else if (kind.Sink == skBytes)
                sink.reset(Create<TTypedSink<IPNSGBinaryStream>>(nullptr, IntfPtr<IPNLock>(), heard.Event()));
            else
                sink.reset(Create<TSGPNRealSinkPin>(nullptr, IntfPtr<IPNLock>(), heard.Event()));
            const bool linked = kind.FromOutput ? source->Connect(sink.get()) : sink->Connect(source.get());
            if (!linked) {
                ADD_FAILURE() << kind.Name << ": not linked";
                continue;
            }
            for (int spin = 0; spin < 20000 && heard.Count() < 5; ++spin)
                std::this_thread::yield();
            if ((round / int(KKinds)) % 2 == 0)
                sink->Disconnect();
            else
                source->DisconnectFrom(sink.get());
            const std::string t = heard.Trace();
            const size_t firstBuffer = t.find('B');
            const size_t starts = t.find_first_not_of('R');
            const bool early = t.empty() || t[0] != 'R' ||
                (firstBuffer != std::string::npos && t.find('R', firstBuffer) != std::string::npos) ||
                (kind.FromOutput && starts < 2);
            const bool malformed = !early && (t.back() != 'X' || t.find_first_not_of('B', starts) != t.size() - 1);
            TTally& x = tally[k];
            ++x.Links;
            if (early)
                ++x.Early;
            if (malformed)
                ++x.Malformed;
            if (early || malformed) {
                std::lock_guard g(x.Mutex);
                std::string& example = early ? x.EarlyExample : x.MalformedExample;
                if (example.empty())
                    example = condensed(t);
            }
        }
    };
    std::thread a(linker, 0u), b(linker, 1u);
    a.join();
    b.join();
    done = true;
    sender.join();
    for (size_t k = 0; k < KKinds; ++k) {
        EXPECT_EQ(tally[k].Early.load(), 0)
            << kinds[k].Name << ": of " << tally[k].Links << " links, " << tally[k].Early
            << " heard a buffer before their start(s), e.g. " << tally[k].EarlyExample;
        EXPECT_EQ(tally[k].Malformed.load(), 0)
            << kinds[k].Name << ": of " << tally[k].Links << " links, " << tally[k].Malformed
            << " heard more than starts, buffers and one stop, e.g. " << tally[k].MalformedExample;
    }
    EXPECT_EQ(source->SinkCount(), 0);
    EXPECT_EQ(source->ConverterCount(), 0);
}

}  // namespace
}  // namespace dcs::streamtest
