// Whole audio components under many threads: worker threads make generators, splitters,
// mixers and players, link them to pins that outlive them, let the streams run through
// them for a moment and free them, while other threads tick clocks, send streams, send
// what components downstream send upstream, write the state the players' switches are
// in, cut and make links between the long-lived pins and play the virtual device. A
// component is freed while ticks, buffers, values and stops still come at it from every
// side. Every run is watched, so that a run that crashes or hangs is stopped and named;
// afterwards:
// - both ends of every link among the long-lived pins agree, and neither they nor the
//   states still name a pin of a freed component;
// - no pin, clock or state of a freed component is left;
// - every input the relinkers link to a running stream (straight, or through a converter
//   to bytes or to reals, from either end) heard its starts before any buffer, and no
//   buffer after a stop until the next start;
// - every input still linked to a stream heard last a start while the stream runs and a
//   stop while it does not, also when other threads started and stopped the stream while
//   it was linked.
// Operations sent upstream over a component's output run while a thread other than the
// component's cuts that link: a component freed meanwhile finds the link gone, and still
// must not take itself apart before they have ended.
//
// AUDIO_EXERCISER_RUNS and AUDIO_EXERCISER_ROUNDS scale the runs for measuring;
// AUDIO_HANG_SECONDS shortens the watchdog.
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUAudioOut.h"
#include "components/audio/AUChannelSplitter.h"
#include "components/audio/AUSignalGen.h"
#include "components/audio/SGSharedClock.h"
#include "components/audio/tests/StreamPinFixtures.h"
#include "components/pins/PNStatePins.h"
#include "platform/waveout/WaveOutVirtual.h"
#include "testing/WatchedRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dcs {
namespace {

// ------------------------------------------------------------- the long-lived pins

// A slow input: now and then what it hears takes a while, as a component's work does.
TPNNotifyResult Slowly(std::atomic<int64_t>& AHeard)
{
    thread_local std::minstd_rand rng(unsigned(std::hash<std::thread::id>()(std::this_thread::get_id())));
    ++AHeard;
    if (rng() % 8 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100 + rng() % 200));
    return {};
}

// The states the components' value pins join: the generators' frequencies and the
// players' switches. A new member's value reaches the others: the generators take it
// when one joins. (Writing the frequencies from another thread as well is left out: a
// member that answers a value by sending one in turn holds its component's lock while
// the others take theirs, so two such sends wait for each other.)
const char* const KFrequencies = "audio exerciser frequencies";
const char* const KSwitches = "audio exerciser switches";

// The pins that outlive every component of a run, and the streams through them.
struct TWorld {
    // What the relinked inputs heard: each input's place in its stream, and how often one
    // heard a buffer outside a start or a start after buffers with no stop between.
    // Declared first: the inputs are freed before, and hear their stops.
    // A relinker links an input with its Relinking held: two that linked one input to
    // the same stream at once would make it hear the start again between buffers.
    struct TPlace {
        std::mutex Mutex;
        bool Started = false;
        bool Buffers = false;
        char Last = 0;  // the last start (S) or stop (X) heard
        std::mutex Relinking;
    };
    std::vector<std::unique_ptr<TPlace>> Places;  // of each of Slow
    std::atomic<int64_t> OutOfOrder {0};
    // Inputs found hearing last a start while their stream was stopped, or the other way.
    std::atomic<int64_t> UnlikeStream {0};
    std::vector<TOwned<TPNClockSourcePin>> Clocks;   // ticked by the tickers
    std::vector<TOwned<TAUPNAudioSourcePin>> Feeds;  // running streams, sent by the senders
    // Taken by the turners to start or stop a feed and by the senders to send while it
    // runs, so that no buffer comes after a stop.
    std::vector<std::unique_ptr<std::shared_mutex>> Turning;
    std::vector<TOwned<TSGPNSinkPin>> Slow;  // slow inputs the relinkers link to the streams
    // Slow inputs of each worker's components: only that worker links them, so that none
    // is left on a freed component; the cutters cut them too.
    std::vector<std::vector<TOwned<TAUPNAudioSinkPin>>> Own;
    // Members of the states the components' value pins join; the switchers write one.
    TOwned<TPNFloatIntStatePin> Frequency {Create<TPNFloatIntStatePin>(nullptr, nullptr, nullptr)};
    TOwned<TPNBoolStatePin> Switch {Create<TPNBoolStatePin>(nullptr, nullptr, nullptr)};
    std::atomic<int64_t> Heard {0};
    std::atomic<bool> Done {false};

    TAUPNAudioSinkPin* SlowInput()
    {
        return Create<TAUPNAudioSinkPin>(
            nullptr, nullptr,
            [this](TPNBasicPin*, const TGUID*, IPNNotifyOperation*, TPNNotifyState) { return Slowly(Heard); });
    }
    // A slow input of the pin class TPin that watches the order of what it hears; an
    // audio stream reaches inputs of other types through a converter.
    template <class TPin> TSGPNSinkPin* WatchedInput()
    {
        TPlace* place = Places.emplace_back(std::make_unique<TPlace>()).get();
        return Create<TPin>(nullptr, nullptr,
                            [this, place](TPNBasicPin*, const TGUID*, IPNNotifyOperation* AOperation, TPNNotifyState) {
                                Hear(*place, AOperation);
                                return Slowly(Heard);
                            });
    }
    void Hear(TPlace& APlace, IPNNotifyOperation* AOperation)
    {
        std::lock_guard g(APlace.Mutex);
        if (OperationAs<TPNStartOperation>(AOperation)) {
            OutOfOrder += APlace.Buffers;
            APlace.Started = true;
            APlace.Last = 'S';
        } else if (OperationAs<TPNStopOperation>(AOperation)) {
            APlace.Started = APlace.Buffers = false;
            APlace.Last = 'X';
        } else if (OperationAs<TPNSuppliedBufferOperation>(AOperation)) {
            OutOfOrder += !APlace.Started;
            APlace.Buffers = true;
        }
    }

    void Make(int AWorkers)
    {
        for (int i = 0; i < 2; ++i)
            Clocks.emplace_back(Create<TPNClockSourcePin>(nullptr, nullptr));
        for (int i = 0; i < 2; ++i) {
            Feeds.emplace_back(Create<TAUPNAudioSourcePin>(nullptr, nullptr, nullptr, nullptr));
            Turning.emplace_back(std::make_unique<std::shared_mutex>());
            Start(*Feeds.back());
        }
        for (int i = 0; i < 2; ++i) {
            Slow.emplace_back(WatchedInput<TAUPNAudioSinkPin>());
            Slow.emplace_back(WatchedInput<streamtest::TTypedSink<IPNSGBinaryStream>>());
            Slow.emplace_back(WatchedInput<TSGPNRealSinkPin>());
        }
        Own.resize(size_t(AWorkers));
        for (auto& own : Own)
            for (int i = 0; i < 2; ++i)
                own.emplace_back(SlowInput());
        TPNStateLinks::ConnectToStateByName(Frequency.get(), KFrequencies);
        TPNStateLinks::ConnectToStateByName(Switch.get(), KSwitches);
    }
    static void Start(TAUPNAudioSourcePin& AFeed)
    {
        AFeed.Notify(MakeOperation<TPNStartWaveOperation>(streamtest::WaveHeader(2, 44100, 16), false).Get());
    }
    void Stop()
    {
        for (auto& f : Feeds)
            f->Stop();
    }
};

// ------------------------------------------------------------------ the threads

struct TThread {
    TWorld& X;
    std::minstd_rand Rng;
    int Worker = -1;  // its index among the workers, if it is one
    template <class T> T* Any(std::vector<TOwned<T>>& AList) { return AList[Rng() % AList.size()].get(); }
    // One of this worker's own slow inputs.
    TAUPNAudioSinkPin* Output() { return Any(X.Own[size_t(Worker)]); }
    bool Coin(unsigned AN) { return Rng() % AN == 0; }
    // The moment a component lives: 0 to 2 ms.
    void Moment() { std::this_thread::sleep_for(std::chrono::microseconds(Rng() % 2001)); }
    // A link made from either end.
    void Link(TPNBasicPin* AOutput, TPNBasicPin* AInput)
    {
        if (Coin(2))
            AOutput->Connect(AInput);
        else
            AInput->Connect(AOutput);
    }
};

using TOp = void (*)(TThread&);

// A generator on an external clock (now and then on its own clock), its frequency in the
// state the retuners write.
TAUSignalGen* MakeGenerator(TThread& T)
{
    auto* g = Create<TAUSignalGen>(nullptr);
    g->AudioFormat()->SetBufferSize(64);
    if (!T.Coin(4)) {
        g->SetClockSource(TSGClockSource::csExternal);
        T.Link(T.Any(T.X.Clocks), g->ClockPin());
    }
    TPNStateLinks::ConnectToStateByName(g->FrequencyPin(), KFrequencies);
    return g;
}

TAUAudioMixer* MakeMixer()
{
    auto* m = Create<TAUAudioMixer>(nullptr);
    // A period of about 1.5 ms: its clock ticks within a component's moment.
    m->AudioFormat()->SetBufferSize(64);
    m->AudioFormat()->SetSampleRate(44100);
    m->AudioFormat()->SetEnabled(true);
    m->Channels()->Add();
    m->Channels()->Add();
    return m;
}

// A generator on an external clock, its output on a slow input.
void OwnGenerator(TThread& T)
{
    TAUSignalGen* g = MakeGenerator(T);
    T.Link(g->OutputPin(), T.Output());
    T.Moment();
    Free(g);
}

// A splitter of a running stream, its outputs on slow inputs.
void OwnSplitter(TThread& T)
{
    auto* s = Create<TAUChannelSplitter>(nullptr);
    T.Link(T.Any(T.X.Feeds), s->InputPin());
    for (int i = 0; i < 2; ++i)
        T.Link(s->OutputPin(i), T.Output());
    T.Moment();
    Free(s);
}

// A mixer of both running streams on its own clock, its output on a slow input.
void OwnMixer(TThread& T)
{
    TAUAudioMixer* m = MakeMixer();
    for (int i = 0; i < 2; ++i)
        T.Link(T.X.Feeds[size_t(i)].get(), m->Channels()->GetItem(i)->InputPin());
    T.Link(m->OutputPin(), T.Output());
    T.Moment();
    Free(m);
}

// A player of a running stream on the virtual device, switched by the switchers.
void OwnPlayer(TThread& T)
{
    auto* p = Create<TAUAudioOut>(nullptr);
    p->SetPrefillInterval(0);
    TPNStateLinks::ConnectToStateByName(p->EnablePin(), KSwitches);
    T.Link(T.Any(T.X.Feeds), p->InputPin());
    T.Moment();
    Free(p);
}

// A generator and a stream mixed, split to slow inputs; the three freed in any order.
void OwnChain(TThread& T)
{
    TAUSignalGen* g = MakeGenerator(T);
    TAUAudioMixer* m = MakeMixer();
    auto* s = Create<TAUChannelSplitter>(nullptr);
    T.Link(g->OutputPin(), m->Channels()->GetItem(0)->InputPin());
    T.Link(T.Any(T.X.Feeds), m->Channels()->GetItem(1)->InputPin());
    T.Link(m->OutputPin(), s->InputPin());
    for (int i = 0; i < 2; ++i)
        T.Link(s->OutputPin(i), T.Output());
    T.Moment();
    std::vector<TComponent*> order {g, m, s};
    std::shuffle(order.begin(), order.end(), T.Rng);
    for (TComponent* c : order)
        Free(c);
}

// What the other threads do until the workers are done.
void Tick(TThread& T) { T.Any(T.X.Clocks)->Clock(); }

void Send(TThread& T)
{
    static const std::vector<int16_t> samples(2 * 64, 1000);
    IntfPtr<IAUAudioBuffer> b(
        TAUAudioBuffer::CreateDataEx(samples.data(), 44100, 16, 2, 64, {spFrontLeft, spFrontRight}));
    const size_t i = T.Rng() % T.X.Feeds.size();
    {
        std::shared_lock running(*T.X.Turning[i]);
        if (T.X.Feeds[i]->StartOperation())
            T.X.Feeds[i]->SubmitBuffer(b.Get());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// A running stream stopped, a stopped one started, while inputs are linked to it.
void Turn(TThread& T)
{
    const size_t i = T.Rng() % T.X.Feeds.size();
    {
        std::unique_lock turning(*T.X.Turning[i]);
        TAUPNAudioSourcePin& f = *T.X.Feeds[i];
        if (f.StartOperation())
            f.Stop();
        else
            TWorld::Start(f);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(T.Rng() % 200));
}

// Links between the long-lived pins, made and cut beside the components' own. An input
// linked again to its stream would hear the start again between buffers (as a link made
// from the output's end does): it is cut instead. A link made while the stream is started
// and stopped ends with the input hearing last what the stream remembers, which is looked
// at once no start or stop of the stream is under way.
void Relink(TThread& T)
{
    const size_t i = T.Rng() % T.X.Slow.size();
    const size_t j = T.Rng() % T.X.Feeds.size();
    TSGPNSinkPin* k = T.X.Slow[i].get();
    TAUPNAudioSourcePin* f = T.X.Feeds[j].get();
    TWorld::TPlace& place = *T.X.Places[i];
    {
        std::unique_lock relinking(place.Relinking, std::try_to_lock);
        if (relinking && T.Coin(2) && k->SourcePin() != f) {
            T.Link(f, k);
            std::shared_lock quiet(*T.X.Turning[j]);
            std::lock_guard g(place.Mutex);
            if (k->SourcePin() == f && (place.Last == 'S') != bool(f->StartOperation()))
                ++T.X.UnlikeStream;
        } else if (relinking) {
            k->Disconnect();
        }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// What components downstream send up their inputs: master pumps, stream queries, stops
// and a sample rate to start at.
void Upstream(TThread& T)
{
    TAUPNAudioSinkPin* k = T.Any(T.X.Own[T.Rng() % T.X.Own.size()]);
    switch (T.Rng() % 4) {
    case 0: k->MasterPump(nullptr); break;
    case 1: k->Notify(MakeOperation<TPNQueryStreamOperation>().Get()); break;
    case 2: k->Notify(MakeOperation<TPNStopOperation>().Get()); break;
    default: k->Notify(MakeOperation<TPNStartSampleRateOperation>(44100.0).Get()); break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Links of the components' outputs cut while operations go upstream over them.
void Cut(TThread& T)
{
    T.Any(T.X.Own[T.Rng() % T.X.Own.size()])->Disconnect();
    std::this_thread::sleep_for(std::chrono::microseconds(20));
}

void Switch(TThread& T)
{
    T.X.Switch->SetValue(!T.Coin(4));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void Play(TThread&)
{
    waveout_virtual::Advance(64);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// ------------------------------------------------------------------- the shapes

struct TShape {
    const char* Name;
    int Workers;
    int Rounds;                            // components per worker
    std::vector<std::pair<int, TOp>> Ops;  // weight, operation
    std::vector<TOp> Others;               // one thread each, until the workers are done
};

const std::vector<TShape>& Shapes()
{
    static const std::vector<TShape> shapes = {
        {"external_clock", 8, 40, {{1, OwnGenerator}}, {Tick, Tick, Relink, Upstream, Upstream, Cut}},
        {"splitter", 8, 40, {{1, OwnSplitter}}, {Send, Send, Relink, Upstream, Upstream, Cut}},
        {"mixer", 8, 30, {{1, OwnMixer}}, {Send, Send, Relink, Upstream, Upstream, Cut}},
        {"player", 6, 30, {{1, OwnPlayer}}, {Send, Send, Play, Switch}},
        {"everything", 10, 30,
         {{2, OwnGenerator}, {2, OwnSplitter}, {2, OwnMixer}, {1, OwnPlayer}, {3, OwnChain}},
         {Tick, Tick, Send, Send, Relink, Upstream, Upstream, Cut, Switch, Play}},
        {"starts_and_stops", 4, 300, {{1, Relink}}, {Send, Send, Turn, Turn}},
    };
    return shapes;
}

// What a run found wrong, as bits of its exit status (above 1: a sanitizer that halts on
// a report exits with 1).
enum : int {
    KEndsDisagree = 2,
    KLeftAlive = 4,
    KOutOfOrder = 8,
    KUnlikeStream = 16,
};

std::string Faults(int AStatus)
{
    std::string r;
    for (auto [bit, text] :
         {std::pair {KEndsDisagree, "ends disagree"}, std::pair {KLeftAlive, "parts of components left alive"},
          std::pair {KOutOfOrder, "an input heard a buffer outside a start, or a start after buffers"},
          std::pair {KUnlikeStream, "an input heard last a start or stop other than its stream remembers"}})
        if (AStatus & bit)
            r += r.empty() ? text : std::string(", ") + text;
    return r.empty() ? "exit status " + std::to_string(AStatus) : r;
}

// The long-lived pins are linked only among themselves, and both ends of each such link
// agree.
std::string LinkDisagreement(TWorld& X)
{
    std::string wrong;
    for (auto& c : X.Clocks)
        if (c->SinkCount() != 0)
            wrong += " a clock still ticks a freed input;";
    for (auto& f : X.Feeds)
        for (int i = 0; i < f->SinkCount(); ++i) {
            TPNBasicPin* k = f->GetSink(i);
            const bool known =
                std::any_of(X.Slow.begin(), X.Slow.end(), [k](const TOwned<TSGPNSinkPin>& s) { return s.get() == k; });
            if (!known)
                wrong += " a stream still feeds a freed input;";
        }
    for (auto [name, pin] : {std::pair {KFrequencies, static_cast<TPNBasicPin*>(X.Frequency.get())},
                             std::pair {KSwitches, static_cast<TPNBasicPin*>(X.Switch.get())}})
        if (TPNDispatcherRef d = TPNStateDispatcher::GetByName(name, false))
            for (const TPNDispatcherPinStorage& m : d->Members())
                if (m.RealPin != pin)
                    wrong += std::string(" the state ") + name + " keeps a freed pin;";
    for (auto& own : X.Own)
        for (auto& k : own)
            if (k->SourcePin())
                wrong += " an input keeps the output of a freed component;";
    for (auto& k : X.Slow) {
        TPNBasicPin* s = k->SourcePin();
        if (!s)
            continue;
        bool agree = false;
        for (auto& f : X.Feeds)
            if (f.get() == s)
                agree = f->IsConnectedTo(k.get());
        if (!agree)
            wrong += " an input keeps a freed output, or one that does not list it;";
    }
    return wrong;
}

// The inputs linked to a stream whose last start or stop is not what the stream remembers.
int UnlikeStreamAtEnd(TWorld& X)
{
    int unlike = 0;
    for (size_t i = 0; i < X.Slow.size(); ++i)
        for (auto& f : X.Feeds)
            if (X.Slow[i]->SourcePin() == f.get()) {
                std::lock_guard g(X.Places[i]->Mutex);
                unlike += (X.Places[i]->Last == 'S') != bool(f->StartOperation());
            }
    return unlike;
}

int RunShape(const TShape& AShape, unsigned ASeed)
{
    const int pinsBefore = AllPinsCount();
    int status = 0;
    {
        TWorld x;
        x.Make(AShape.Workers);
        const int rounds = EnvInt("AUDIO_EXERCISER_ROUNDS", AShape.Rounds);
        int total = 0;
        for (auto& [w, op] : AShape.Ops)
            total += w;
        std::vector<std::thread> others;
        for (size_t i = 0; i < AShape.Others.size(); ++i)
            others.emplace_back([&, i] {
                TThread me {x, std::minstd_rand(ASeed * 977 + unsigned(i) + 101)};
                while (!x.Done)
                    AShape.Others[i](me);
            });
        std::vector<std::thread> workers;
        for (int t = 0; t < AShape.Workers; ++t)
            workers.emplace_back([&, t] {
                TThread me {x, std::minstd_rand(ASeed * 131 + unsigned(t) + 1), t};
                for (int r = 0; r < rounds; ++r) {
                    int pick = int(me.Rng() % unsigned(total));
                    for (auto& [w, op] : AShape.Ops)
                        if ((pick -= w) < 0) {
                            op(me);
                            break;
                        }
                }
            });
        for (auto& t : workers)
            t.join();
        x.Done = true;
        for (auto& t : others)
            t.join();
        if (const int64_t unlike = x.UnlikeStream.load() + UnlikeStreamAtEnd(x)) {
            std::fprintf(
                stderr,
                "audio exerciser %s: %lld times an input heard last a start or stop other than its stream remembers\n",
                AShape.Name, static_cast<long long>(unlike));
            status |= KUnlikeStream;
        }
        x.Stop();
        if (const std::string wrong = LinkDisagreement(x); !wrong.empty()) {
            std::fprintf(stderr, "audio exerciser %s: the ends disagree:%s\n", AShape.Name, wrong.c_str());
            status |= KEndsDisagree;
        }
        if (const int64_t wrong = x.OutOfOrder.load()) {
            std::fprintf(stderr, "audio exerciser %s: %lld times an input heard a buffer outside a start, or a start after buffers\n",
                         AShape.Name, static_cast<long long>(wrong));
            status |= KOutOfOrder;
        }
    }
    const int pins = AllPinsCount() - pinsBefore;
    const int clocks = TSGClockGen::LiveClocks() + TSGSharedClockMember::SharedClocks();
    const bool states = TPNStateDispatcher::GetByName(KFrequencies, false) || TPNStateDispatcher::GetByName(KSwitches, false);
    if (pins != 0 || clocks != 0 || states) {
        std::fprintf(stderr, "audio exerciser %s: %d pins, %d clocks and %d states left alive\n", AShape.Name, pins,
                     clocks, int(states));
        status |= KLeftAlive;
    }
    return status;
}

// ---------------------------------------------------------------- the test

class AudioExerciser : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WaveOutSelectBackend("virtual"));
        ASSERT_TRUE(waveout_virtual::Configure({"Virtual output"}, 44100));
    }
};

TEST_P(AudioExerciser, FreesComponentsWhileTheirPinsAreLive)
{
    const TShape& shape = Shapes()[GetParam()];
    RunShapeWatched(std::string("audio exerciser ") + shape.Name, "AUDIO_EXERCISER_RUNS", "AUDIO_HANG_SECONDS",
                    [&](unsigned ASeed) { return RunShape(shape, ASeed); }, Faults);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AudioExerciser, ::testing::Range(size_t(0), Shapes().size()), ShapeNames(Shapes));

}  // namespace
}  // namespace dcs
