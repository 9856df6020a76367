#include "components/audio/buffers/AUSimpleAudioBuffer.h"
#include "components/audio/buffers/SGNumericBuffers.h"
#include "components/audio/tests/StreamPinFixtures.h"
#include "testing/WatchedRuns.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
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

// An audio output with a connect handler (the library's outputs have none).
class TConnectingAudioSource : public TAUPNAudioSourcePin {
public:
    explicit TConnectingAudioSource(TNotifyEvent AOnConnect)
        : TAUPNAudioSourcePin(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr)
    {
        FOnConnect = std::move(AOnConnect);
    }
};

// What an input linked on the stream's own thread hears, in order, from either end,
// straight and through a converter: a buffer sent from inside its start's delivery (an
// input that pulls its first buffer) reaches it then; the output's connect handler runs
// between the start and the resume; and a start handler that stops the stream leaves
// nothing remembered, the stop the last the input hears. Then the stream, while it still
// runs, sends a buffer.
TEST_F(StreamPins, OneThreadLinkingHearsInOrder)
{
    enum TStream {
        stInteger,  // an integer stream, started
        stAudio,    // an audio stream with a connect handler, started and resumed
    };
    enum THandler {
        hNothing,
        hSends,  // a start makes the stream send a buffer
        hStops,  // a start stops the stream
    };
    struct TRow {
        TStream Stream;
        bool Converted;  // integers to reals, audio to integers
        bool FromOutput;
        bool StartedBefore;  // else started once linked
        THandler OnStart;
        const char* Heard;  // R rate start, W wave start, O the output's connect handler;
                            // a trailing + lets the letter before it repeat
    };
    const TRow rows[] = {
        {stInteger, false, false, true, hSends, "RBB"},  {stInteger, false, true, true, hSends, "RBRBB"},
        {stInteger, true, false, true, hSends, "RBB"},   {stInteger, true, true, true, hSends, "RBRBB"},
        {stAudio, false, false, true, hNothing, "WOUB"}, {stAudio, false, true, true, hNothing, "WOUOWB"},
        {stAudio, true, false, true, hNothing, "WOUB"},  {stAudio, true, true, true, hNothing, "WOUOWB"},
        {stInteger, false, false, true, hStops, "RX+"},  {stInteger, false, true, true, hStops, "RX+"},
        {stInteger, true, false, true, hStops, "RX+"},   {stInteger, true, true, true, hStops, "RX+"},
        {stInteger, false, false, false, hStops, "RX+"}, {stInteger, true, true, false, hStops, "RX+"},
    };
    for (const TRow& row : rows) {
        const std::string name = std::string(row.Stream == stAudio ? "audio" : "integers") +
            (row.Converted ? " through a converter" : " straight") + ", linked from the " +
            (row.FromOutput ? "output" : "input") + (row.StartedBefore ? " to a started stream" : ", then started") +
            (row.OnStart == hSends       ? ", a start sends a buffer"
                 : row.OnStart == hStops ? ", a start stops the stream"
                                         : "");
        TRecorder heard;
        TOwned<TSGPNSourcePin> source;
        if (row.Stream == stAudio)
            source.reset(Create<TConnectingAudioSource>(
                [&](TObject*) { heard.Event()(nullptr, nullptr, MakeOperation<TPNNotifyOperation>().Get(), {}); }));
        else
            source.reset(Create<TSGPNIntegerSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr));
        auto start = [&] {
            if (row.Stream == stAudio) {
                source->Notify(MakeOperation<TPNStartWaveOperation>(WaveHeader(1, 8000, 16), false).Get());
                source->Notify(MakeOperation<TPNSGResumeOperation>().Get());
            } else {
                source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get());
            }
        };
        auto send = [&] {
            const int16_t frames[2] = {1, 2};
            const int32_t ints[2] = {1, 2};
            if (row.Stream == stAudio)
                source->SubmitBuffer(TAUAudioBuffer::CreateData(frames, 8000, 16, 1, 2).Get());
            else
                source->SubmitBuffer(TSGIntegerBuffer::CreateData(ints, 2).Get());
        };
        TSGOperationEvent event = [&](TPNBasicPin* S, const TGUID* T, IPNNotifyOperation* Op, TPNNotifyState St) {
            heard.Event()(S, T, Op, St);
            if (OperationAs<TPNStartOperation>(Op)) {
                if (row.OnStart == hSends)
                    send();
                else if (row.OnStart == hStops)
                    source->Stop();
            }
            return TPNNotifyResult {};
        };
        TOwned<TSGPNSinkPin> sink;
        if (row.Stream == stAudio && !row.Converted)
            sink.reset(Create<TAUPNAudioSinkPin>(nullptr, IntfPtr<IPNLock>(), event));
        else if (row.Stream == stAudio || !row.Converted)
            sink.reset(Create<TSGPNIntegerSinkPin>(nullptr, IntfPtr<IPNLock>(), event));
        else
            sink.reset(Create<TSGPNRealSinkPin>(nullptr, IntfPtr<IPNLock>(), event));
        if (row.StartedBefore)
            start();
        ASSERT_TRUE(row.FromOutput ? source->Connect(sink.get()) : sink->Connect(source.get())) << name;
        EXPECT_EQ(source->IsConnectedByConverterTo(sink.get()), row.Converted) << name;
        if (!row.StartedBefore)
            start();
        const bool runs = source->StartOperation().Get();
        if (runs)
            send();
        const std::string trace = heard.Trace();
        std::string expected = row.Heard;
        if (expected.back() == '+') {
            expected.pop_back();
            while (trace.size() > expected.size() && trace.back() == expected.back())
                expected += expected.back();
        }
        EXPECT_EQ(trace, expected) << name;
        EXPECT_EQ(runs, row.OnStart != hStops) << name;
        sink->Disconnect();
    }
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

// Two threads that meet at every trial and act at once, each given the trial's number.
class TTwoAtOnce {
public:
    using TAct = std::function<void(int ATrial)>;
    TTwoAtOnce(TAct AFirst, TAct ASecond)
    {
        FThreads[0] = std::thread([this, a = std::move(AFirst)] { Serve(a); });
        FThreads[1] = std::thread([this, a = std::move(ASecond)] { Serve(a); });
    }
    ~TTwoAtOnce()
    {
        FTrial = -1;
        for (std::thread& t : FThreads)
            t.join();
    }
    // Sets both off on the next trial, and returns its number once both have acted.
    int Run()
    {
        const int t = ++FRuns;
        FTrial = t;
        while (FActed.load() < 2 * t)
            std::this_thread::yield();
        return t;
    }

private:
    void Serve(const TAct& AAct)
    {
        for (int t = 1;; ++t) {
            while (FTrial.load() != t && FTrial.load() >= 0)
                std::this_thread::yield();
            if (FTrial.load() < 0)
                return;
            // A short spin sets both off together; on a busy machine they yield.
            ++FReady;
            for (int spin = 0; FReady.load() < 2 * t; ++spin)
                if (spin > 1000)
                    std::this_thread::yield();
            AAct(t);
            ++FActed;
        }
    }

    std::atomic<int> FTrial {0}, FReady {0}, FActed {0};
    int FRuns = 0;
    std::thread FThreads[2];
};

// Trials of two threads at once: STREAM_PIN_TRIALS of them when set (for measuring), else
// ADefault, fewer when the machine is too busy to run both at once in two seconds.
template <class F> int RunTrials(int ADefault, F&& ATrial)
{
    const int wanted = EnvInt("STREAM_PIN_TRIALS", 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int trials = 0;
    while (wanted ? trials < wanted : trials < ADefault && (trials < 10 || std::chrono::steady_clock::now() < until)) {
        ++trials;
        ATrial();
    }
    return trials;
}

// The last start or stop in a trace, or 0.
char LastStartOrStop(const std::string& ATrace)
{
    const size_t i = ATrace.find_last_of("WRSX");
    return i == std::string::npos ? 0 : ATrace[i];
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
    TTwoAtOnce both([&](int) { source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get()); },
                    [&](int) { source->Stop(); });
    int disagreeing = 0;
    std::string example;
    const int trials = RunTrials(1000, [&] {
        for (TRecorder& r : heard)
            r.Clear();
        both.Run();
        const bool started = source->StartOperation().Get();
        for (TRecorder& r : heard) {
            const char last = LastStartOrStop(r.Trace());
            if (!last || (last == 'R') != started) {
                ++disagreeing;
                example = r.Trace() + (started ? ", started" : ", stopped");
                break;
            }
        }
    });
    EXPECT_EQ(disagreeing, 0) << "of " << trials << " trials, e.g. an input heard " << example;
}

// An input linked, from either end, straight and through a converter, while another
// thread stops the stream (and now and then starts it): it ends hearing last what the
// stream remembers, a start only while the stream runs. The stop comes at a different
// moment of the link each time.
TEST_F(StreamPins, ALinkMadeWhileAnotherThreadStopsTheStreamEndsAsTheStreamRemembers)
{
    struct TKind {
        bool Converted;
        bool FromOutput;
        const char* Name;
    };
    const TKind kinds[] = {
        {false, false, "straight, linked from the input"},
        {false, true, "straight, linked from the output"},
        {true, false, "through a converter, linked from the input"},
        {true, true, "through a converter, linked from the output"},
    };
    constexpr int KKinds = int(std::size(kinds));
    auto source = Make<TSGPNIntegerSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), nullptr);
    TRecorder heard[KKinds];
    TOwned<TSGPNSinkPin> sinks[KKinds];
    for (int k = 0; k < KKinds; ++k)
        if (kinds[k].Converted)
            sinks[k].reset(Create<TSGPNRealSinkPin>(nullptr, IntfPtr<IPNLock>(), heard[k].Event()));
        else
            sinks[k].reset(Create<TSGPNIntegerSinkPin>(nullptr, IntfPtr<IPNLock>(), heard[k].Event()));
    // A trial's kind, whether the other thread starts the stream (one trial in four),
    // and how long it waits before it does, or stops it.
    auto kindOf = [&](int ATrial) { return ATrial % KKinds; };
    auto starts = [&](int ATrial) { return ATrial / KKinds % 4 == 3; };
    std::minstd_rand rng(1);
    unsigned wait = 0;
    TTwoAtOnce both(
        [&](int t) {
            const TKind& k = kinds[kindOf(t)];
            TSGPNSinkPin* sink = sinks[kindOf(t)].get();
            EXPECT_TRUE(k.FromOutput ? source->Connect(sink) : sink->Connect(source.get())) << k.Name;
        },
        [&](int t) {
            std::atomic<unsigned> spin {0};
            while (spin.fetch_add(1, std::memory_order_relaxed) < wait) {}
            if (starts(t))
                source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get());
            else
                source->Stop();
        });
    int disagreeing[KKinds] = {};
    std::string example[KKinds];
    int t = 0;
    const int trials = RunTrials(1000, [&] {
        const int k = kindOf(++t);
        if (starts(t) && source->StartOperation())
            source->Stop();
        else if (!starts(t) && !source->StartOperation())
            source->Notify(MakeOperation<TPNStartSampleRateOperation>(8000.0).Get());
        heard[k].Clear();
        wait = unsigned(rng() % 4096);
        both.Run();
        const bool started = source->StartOperation().Get();
        const std::string trace = heard[k].Trace();
        const char last = LastStartOrStop(trace);
        if ((last && last != 'X') != started) {
            ++disagreeing[k];
            example[k] = trace + (started ? ", started" : ", stopped");
        }
        sinks[k]->Disconnect();
    });
    for (int k = 0; k < KKinds; ++k)
        EXPECT_EQ(disagreeing[k], 0) << kinds[k].Name << ": " << disagreeing[k] << " of " << trials / KKinds
                                     << " links ended hearing other than the stream remembers, e.g. " << example[k];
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
