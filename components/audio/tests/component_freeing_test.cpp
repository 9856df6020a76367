// Work that reaches an audio component while another thread frees or stops it, with the
// two threads placed at known points instead of left to chance: a value, an operation or
// a stream start arriving while the freeing is held where the component's pins go; work
// that was under way when the freeing or the stop came, held in its own send until the
// stop is over or waits for it. What holds: a component takes no work once its parts
// begin to go, work it lost the lock in goes no further, and nothing of it (a clock, a
// running output, a start sent downstream) outlives its stop.
//
// A hold that is never reached fails the row; a row that has not ended after half a
// minute (a freeing that waits for itself) ends the program, naming it.
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUChannelSplitter.h"
#include "components/audio/AUSignalGen.h"
#include "components/audio/SGSharedClock.h"
#include "components/audio/tests/StreamPinFixtures.h"
#include "components/pins/PNStatePins.h"
#include "platform/mmtimer/MMTimer.h"
#include "platform/threads/Sync.h"
#include "testing/PinFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dcs {
namespace freeingtest {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- holding threads

// A point in some thread's work where it waits until the test lets it go. The first
// thread to come waits; those after it pass.
class THold {
public:
    void Reach()
    {
        std::unique_lock l(FMutex);
        if (FReached)
            return;
        FReached = true;
        FChanged.notify_all();
        FChanged.wait(l, [&] { return FOpen; });
    }
    bool WaitReached()
    {
        std::unique_lock l(FMutex);
        return FChanged.wait_for(l, 10s, [&] { return FReached; });
    }
    void Open()
    {
        std::lock_guard l(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FReached = false;
    bool FOpen = false;
};

// The thread that brings the arriving work marks itself, so that a listener holds only
// its deliveries.
thread_local bool TArriving = false;

// Runs AWork on a thread of its own, marked as the arriving one.
std::thread Arrive(std::function<void()> AWork)
{
    return std::thread([work = std::move(AWork)] {
        TArriving = true;
        work();
    });
}

// Ends the program, naming the row, when the row has not ended after half a minute: a
// freeing that waits for itself cannot be undone.
class TRowWatch {
public:
    explicit TRowWatch(std::string AName)
        : FName(std::move(AName)), FThread([this] {
              std::unique_lock l(FMutex);
              if (!FChanged.wait_for(l, 30s, [&] { return FDone; })) {
                  std::fprintf(stderr, "%s: hung\n", FName.c_str());
                  std::abort();
              }
          })
    {
    }
    ~TRowWatch()
    {
        {
            std::lock_guard l(FMutex);
            FDone = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

private:
    std::string FName;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FDone = false;
    std::thread FThread;
};

// Sees through a lock's trace when one thread's stop of it begins and when it ends.
class TStopSeen final : public IPNLockTraceMonitor {
public:
    TStopSeen(TPNLock* ALock, uint32_t AThread) : FLock(ALock), FThread(AThread) { AddLockTraceMonitor(this); }
    ~TStopSeen() { RemoveLockTraceMonitor(this); }
    TStopSeen(const TStopSeen&) = delete;
    TStopSeen& operator=(const TStopSeen&) = delete;

    void LockTrace(TPNLock* ALock, const void*, TPNLockTraceEvent AEvent, uint32_t AThreadId) override
    {
        if (ALock != FLock || AThreadId != FThread)
            return;
        std::lock_guard l(FMutex);
        if (AEvent == TPNLockTraceEvent::StopCreate) {
            if (FDepth++ == 0 && !FBegun) {
                FBegun = true;
                FBegunAt = std::chrono::steady_clock::now();
            }
        } else if (AEvent == TPNLockTraceEvent::StopDestroy) {
            if (--FDepth == 0 && FBegun)
                FEnded = true;
        }
        FChanged.notify_all();
    }

    // Until the stop is over, or has lasted AWhile: then its thread waits for what the
    // test holds. False when no stop began.
    bool WaitOverOrWaiting(std::chrono::milliseconds AWhile)
    {
        std::unique_lock l(FMutex);
        if (!FChanged.wait_for(l, 10s, [&] { return FBegun; }))
            return false;
        FChanged.wait_until(l, FBegunAt + AWhile, [&] { return FEnded; });
        return true;
    }

private:
    TPNLock* const FLock;
    const uint32_t FThread;
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FDepth = 0;
    bool FBegun = false;
    bool FEnded = false;
    std::chrono::steady_clock::time_point FBegunAt;
};

// Runs AOnFreeing as AWatched's freeing tells the components that watch it: its own
// teardown is done and its pins are cut, its destructors have not run.
class TFreeingWatch : public TComponent {
public:
    TFreeingWatch(TComponent* AWatched, std::function<void()> AOnFreeing)
        : TComponent(nullptr), FWatched(AWatched), FOnFreeing(std::move(AOnFreeing))
    {
        AWatched->FreeNotification(this);
    }
    void Notification(TComponent* AComponent, TOperation AOperation) override
    {
        if (AOperation == TOperation::opRemove && AComponent == FWatched) {
            Seen = true;
            FOnFreeing();
        }
        TComponent::Notification(AComponent, AOperation);
    }
    bool Seen = false;

private:
    TComponent* FWatched;
    std::function<void()> FOnFreeing;
};

// The far ends of a freeing gate: they outlive the component.
struct TGateEnds {
    pintest::TPinPtr<pintest::TTestSink> Sink =
        pintest::MakePin<pintest::TTestSink>("gate sink", std::initializer_list<TGUID> {pintest::TypeA});
    pintest::TPinPtr<pintest::TTestSink> LaterSink =
        pintest::MakePin<pintest::TTestSink>("later sink", std::initializer_list<TGUID> {pintest::TypeA});
};

// A part of the component whose pin its freeing cuts before the component's own pins
// (the pins of a component being freed are cut in the reverse order of their making):
// the cut's stop reaches the gate's sink on the freeing thread, which runs AtGate there.
// Made after every pin of the component, with a second pin made just before the gate's,
// which must still be linked then: while the freeing is held at the gate, the
// component's own pins are as its own teardown left them.
class TFreeingGate : public TComponent {
public:
    TFreeingGate(TComponent* AOwner, TGateEnds& AEnds, std::function<void()> AAtGate) : TComponent(AOwner)
    {
        using namespace pintest;
        FLater = Create<TStopsOnCut<TTestSource>>("later", std::initializer_list<TGUID> {TypeA}, -1, this);
        FGate = Create<TStopsOnCut<TTestSource>>("gate", std::initializer_list<TGUID> {TypeA}, -1, this);
        AEnds.Sink->OnReceive = [&AEnds, atGate = std::move(AAtGate)](IPNNotifyOperation* AOp, TPNNotifyState) {
            if (OperationAs<TPNStopOperation>(AOp)) {
                EXPECT_TRUE(AEnds.LaterSink->IsConnected()) << "the component's own pins were cut before the gate's";
                atGate();
            }
            return TPNNotifyResult {};
        };
        EXPECT_TRUE(FLater->Connect(AEnds.LaterSink.get()));
        EXPECT_TRUE(FGate->Connect(AEnds.Sink.get()));
    }
    ~TFreeingGate() override
    {
        Free(FGate);
        Free(FLater);
    }

private:
    pintest::TTestSource* FGate = nullptr;
    pintest::TTestSource* FLater = nullptr;
};

// ------------------------------------------------------------------ listening pins

// An audio input that keeps what it hears (streamtest::TRecorder's letters). It holds the
// arriving thread at its HoldAtCount-th operation of the kind HoldAt names.
class TListener {
public:
    TListener()
        : Pin(Create<TAUPNAudioSinkPin>(nullptr, nullptr,
                                        [this, record = FRecorder.Event()](TPNBasicPin* ASender, const TGUID* AID,
                                                                           IPNNotifyOperation* AOp,
                                                                           TPNNotifyState AState) {
                                            record(ASender, AID, AOp, AState);
                                            if (TArriving && HoldAt && HoldAt(AOp) && ++FSeen == HoldAtCount)
                                                Hold.Reach();
                                            if (!TArriving && AtStop && OperationAs<TPNStopOperation>(AOp))
                                                std::exchange(AtStop, nullptr)();
                                            return TPNNotifyResult {};
                                        }))
    {
    }
    std::string Heard() { return FRecorder.Trace(); }

    bool (*HoldAt)(IPNNotifyOperation*) = nullptr;
    int HoldAtCount = 1;
    THold Hold;
    // Runs on the thread that brings the first stop, other than the arriving one, as the
    // stop arrives.
    std::function<void()> AtStop;

private:
    streamtest::TRecorder FRecorder;
    int FSeen = 0;

public:
    TOwned<TAUPNAudioSinkPin> Pin;
};

template <class T> bool IsA(IPNNotifyOperation* AOp) { return OperationAs<T>(AOp) != nullptr; }

// A clock for the generator's clock input that keeps whether the generator last said it
// wants ticks ('1', '0'), in order.
class TClockListener {
public:
    TClockListener()
        : Pin(Create<TPNClockSourcePin>(nullptr,
                                        [this](TPNBasicPin*, const TGUID*, IPNNotifyOperation* AOp, TPNNotifyState) {
                                            if (auto* n = OperationAs<TPNClockNeededOperation>(AOp)) {
                                                std::lock_guard l(FMutex);
                                                FHeard += n->Enabled ? '1' : '0';
                                            }
                                            return TPNNotifyResult {};
                                        }))
    {
    }
    std::string Heard()
    {
        std::lock_guard l(FMutex);
        return FHeard;
    }

    TOwned<TPNClockSourcePin> Pin;

private:
    std::mutex FMutex;
    std::string FHeard;
};

// A switch for a generator's enable input: sends the values it is given, and nothing to
// a new link.
class TSwitch : public TPNSourcePin {
public:
    TSwitch() : TPNSourcePin(nullptr, -1) { AddType(IPNBoolStream::IID, TPNSubmit::Of<&TSwitch::Deliver>(this)); }
    void Send(bool AValue) { Notify(MakeOperation<TPNSuppliedBoolOperation>(AValue).Get()); }

private:
    TPNNotifyResult Deliver(IPNStream* AHandler, const TGUID* AID, IPNNotifyOperation* AOp, TPNNotifyState AState)
    {
        IPNBoolStream* s = StreamAs<IPNBoolStream>(AHandler);
        if (!s || AState.Contains(nsNewLink))
            return {};
        return s->NotifyStream(AID, AOp, AState);
    }
};

// --------------------------------------------------------------------- the rigs

enum class TKind {
    Generator,
    Mixer,
    Splitter
};

const char* const KTuning = "component freeing test frequency";

// One component of AKind with its pins linked to pins that outlive it: a generator's
// clock, switch and frequency state; a stream into the mixer's first channel or the
// splitter's input (when AFed); two listeners, Near and Far, on the output (the
// splitter's outputs 0 and 1). Near is the one that sends upstream.
struct TRig {
    TRig(TKind AKind, bool AFed) : Kind(AKind)
    {
        switch (AKind) {
        case TKind::Generator:
            Component = Gen = Create<TAUSignalGen>(nullptr);
            Gen->AudioFormat()->SetBufferSize(64);
            EXPECT_TRUE(Clock.Pin->Connect(Gen->ClockPin()));
            EXPECT_TRUE(Switch->Connect(Gen->EnablePin()));
            TPNStateLinks::ConnectToStateByName(Tuner.get(), KTuning);
            TPNStateLinks::ConnectToStateByName(Gen->FrequencyPin(), KTuning);
            EXPECT_TRUE(Near.Pin->Connect(Gen->OutputPin()));
            EXPECT_TRUE(Far.Pin->Connect(Gen->OutputPin()));
            break;
        case TKind::Mixer:
            Component = Mixer = Create<TAUAudioMixer>(nullptr);
            Mixer->AudioFormat()->SetSampleRate(44100);
            Mixer->AudioFormat()->SetBufferSize(64);
            Mixer->AudioFormat()->SetEnabled(true);
            Mixer->Channels()->Add();
            if (AFed) {
                EXPECT_TRUE(Feed->Connect(Mixer->Channels()->GetItem(0)->InputPin()));
            }
            EXPECT_TRUE(Near.Pin->Connect(Mixer->OutputPin()));
            EXPECT_TRUE(Far.Pin->Connect(Mixer->OutputPin()));
            break;
        case TKind::Splitter:
            Component = Splitter = Create<TAUChannelSplitter>(nullptr);
            if (AFed) {
                EXPECT_TRUE(Feed->Connect(Splitter->InputPin()));
            }
            EXPECT_TRUE(Near.Pin->Connect(Splitter->OutputPin(0)));
            EXPECT_TRUE(Far.Pin->Connect(Splitter->OutputPin(1)));
            break;
        }
    }
    ~TRig() { Free(Component); }

    TPNLock* Lock() { return static_cast<TCKComponent*>(Component)->Lock()->Instance(); }
    // Whether the component does anything: a generator running or keeping a clock, a
    // mixer's output running.
    bool Busy()
    {
        switch (Kind) {
        case TKind::Generator: return Gen->IsRunning() || Gen->HasClock();
        case TKind::Mixer: return Mixer->Running();
        case TKind::Splitter: return false;
        }
        return false;
    }
    // What every pin that outlives the component heard, and the generator's frequency.
    std::string Outside()
    {
        std::string r = "near " + Near.Heard() + ", far " + Far.Heard();
        if (Gen)
            r += ", clock " + Clock.Heard() + ", frequency " + std::to_string(Gen->Frequency());
        return r;
    }
    void Freed()
    {
        Component = Gen = nullptr;
        Mixer = nullptr;
        Splitter = nullptr;
    }

    TManualMMTimer Timer;  // no clock ticks unless the test ticks it
    TKind Kind;
    TClockListener Clock;
    TOwned<TSwitch> Switch {Create<TSwitch>()};
    TOwned<TPNFloatIntStatePin> Tuner {Create<TPNFloatIntStatePin>(nullptr, nullptr, nullptr)};
    TOwned<TAUPNAudioSourcePin> Feed {Create<TAUPNAudioSourcePin>(nullptr, nullptr, nullptr, nullptr)};
    TListener Near, Far;
    TGateEnds Gate;
    TComponent* Component = nullptr;
    TAUSignalGen* Gen = nullptr;
    TAUAudioMixer* Mixer = nullptr;
    TAUChannelSplitter* Splitter = nullptr;
};

const char* KindName(TKind AKind)
{
    switch (AKind) {
    case TKind::Generator: return "generator";
    case TKind::Mixer: return "mixer";
    case TKind::Splitter: return "splitter";
    }
    return "?";
}

TAUWaveFormatExtensible Stereo()
{
    TAUWaveFormatExtensible w {};
    w.Format.nChannels = 2;
    w.Format.nSamplesPerSec = 44100;
    w.wValidBitsPerSample = 16;
    w.dwChannelMask = 3;
    UpdateWaveFormatHeader(w);
    return w;
}

// ------------------------------------------------------ work arriving at the gate

// The freeing is held where the component's pins go: its own teardown is over, its stop
// sent, and the lock no longer stopped. Work arriving there over a link its teardown
// should have cut must not reach it.
struct TGateRow {
    const char* Name;
    TKind Kind;
    std::function<void(TRig&)> Work;  // on a thread of its own, while the freeing is held
};

const std::vector<TGateRow>& GateRows()
{
    static const std::vector<TGateRow> rows = {
        {"a generator switched on", TKind::Generator, [](TRig& R) { R.Switch->Send(true); }},
        {"a generator asked by its clock", TKind::Generator,
         [](TRig& R) { R.Clock.Pin->Notify(MakeOperation<TPNNotifyOperation>().Get()); }},
        {"a generator retuned by its state", TKind::Generator, [](TRig& R) { R.Tuner->SetValue(1234.0f); }},
        {"a mixer's channel started", TKind::Mixer,
         [](TRig& R) { R.Feed->Notify(MakeOperation<TPNStartWaveOperation>(Stereo(), false).Get()); }},
        {"a mixer resumed from downstream", TKind::Mixer,
         [](TRig& R) { R.Near.Pin->Notify(MakeOperation<TPNSGResumeOperation>().Get()); }},
        {"a splitter resumed from downstream", TKind::Splitter,
         [](TRig& R) { R.Near.Pin->Notify(MakeOperation<TPNSGResumeOperation>().Get()); }},
    };
    return rows;
}

TEST(ComponentFreeing, WorkArrivingWhereItsPinsGoDoesNotReachIt)
{
    for (const TGateRow& row : GateRows()) {
        SCOPED_TRACE(row.Name);
        TRowWatch watch(row.Name);
        TRig rig(row.Kind, true);
        bool atGate = false;
        Create<TFreeingGate>(rig.Component, rig.Gate, [&] {
            atGate = true;
            const std::string before = rig.Outside();
            Arrive([&] { row.Work(rig); }).join();
            EXPECT_EQ(rig.Outside(), before) << "the work reached the component";
            EXPECT_FALSE(rig.Busy());
        });
        Free(rig.Component);
        rig.Freed();
        EXPECT_TRUE(atGate);
        EXPECT_EQ(TSGClockGen::LiveClocks() + TSGSharedClockMember::SharedClocks(), 0);
    }
}

// --------------------------------------------- work under way when the stop comes

// What the pins that outlive the component heard up to some moment.
struct THeard {
    explicit THeard(TRig& ARig) : Near(ARig.Near.Heard()), Far(ARig.Far.Heard()) {}
    std::string Near, Far;
};

// What AAfter added to ABefore from its first stop on ("" without one).
std::string FromStop(const std::string& ABefore, const std::string& AAfter)
{
    const size_t x = AAfter.find('X', ABefore.size());
    return x == std::string::npos ? std::string() : AAfter.substr(x);
}

// From the component's stop on, its listeners heard nothing but stops.
void ExpectOnlyStopsSince(const THeard& ABefore, TRig& ARig)
{
    const THeard now(ARig);
    for (auto [before, after] : {std::pair {&ABefore.Near, &now.Near}, std::pair {&ABefore.Far, &now.Far}}) {
        const std::string since = FromStop(*before, *after);
        EXPECT_FALSE(since.empty()) << "no stop heard: " << ARig.Outside();
        EXPECT_EQ(since.find_first_not_of('X'), std::string::npos) << ARig.Outside();
    }
}

// Work that took the component's lock and gave it up for a send of its own, where a
// listener holds it, when the component's freeing or stop comes. The work gets the lock
// back only if the stop is over by then; otherwise it goes no further.
enum class TComes {
    Freeing,  // on this thread, which frees the component
    Stop      // a generator's, on this thread (the main one, which lets its clock go at once)
};

struct TUnderWayRow {
    const char* Name;
    TKind Kind;
    TComes Comes;
    std::function<void(TRig&)> Setup;
    std::function<void(TRig&)> Work;  // on a thread of its own
    TListener TRig::*HeldBy;
    bool (*HeldAt)(IPNNotifyOperation*);
    int HeldAtCount;
    // Where the stop that comes is held, with the lock still stopped, until the work is
    // over (none: the freeing goes its way, and the work goes on once the freeing's stop
    // is over or has lasted a while).
    TListener TRig::*StopHeldBy;
};

void StopGenerator(TRig& ARig) { ARig.Switch->Send(false); }
void SwitchOn(TRig& ARig) { ARig.Switch->Send(true); }
void RateFromDownstream(TRig& ARig)
{
    ARig.Near.Pin->Notify(MakeOperation<TPNStartSampleRateOperation>(44100.0).Get());
}

const std::vector<TUnderWayRow>& UnderWayRows()
{
    using enum TComes;
    static const std::vector<TUnderWayRow> rows = {
        {"a rate start from downstream, held in its election", TKind::Generator, Freeing, nullptr, RateFromDownstream,
         &TRig::Far, IsA<TPNPumpRequestOperation>, 1, nullptr},
        {"a resume from downstream, held in its start", TKind::Mixer, Freeing, nullptr,
         [](TRig& R) { R.Near.Pin->Notify(MakeOperation<TPNSGResumeOperation>().Get()); }, &TRig::Far,
         IsA<TPNStartWaveOperation>, 1, nullptr},
        // Held at its first channel; the freeing's stop, if it comes first, is held at the
        // second output, which the buffer's second channel then reaches after it.
        {"a buffer, held in its split", TKind::Splitter, Freeing,
         [](TRig& R) { R.Feed->Notify(MakeOperation<TPNStartWaveOperation>(Stereo(), false).Get()); },
         [](TRig& R) {
             const std::vector<int16_t> samples(2 * 64, 1000);
             IntfPtr<IAUAudioBuffer> b(
                 TAUAudioBuffer::CreateDataEx(samples.data(), 44100, 16, 2, 64, {spFrontLeft, spFrontRight}));
             R.Feed->SubmitBuffer(b.Get());
         },
         &TRig::Near, IsA<TPNSuppliedBufferOperation>, 1, &TRig::Far},
        {"switched on, held in its start's election", TKind::Generator, Stop, StopGenerator, SwitchOn, &TRig::Far,
         IsA<TPNPumpRequestOperation>, 2, &TRig::Near},
        {"switched on, held in its start", TKind::Generator, Stop, StopGenerator, SwitchOn, &TRig::Far,
         IsA<TPNStartWaveOperation>, 1, &TRig::Near},
        {"switched to its own clock, held in its election", TKind::Generator, Stop,
         [](TRig& R) { R.Gen->SetClockSource(TSGClockSource::csExternal); },
         [](TRig& R) { R.Gen->SetClockSource(TSGClockSource::csInternal); }, &TRig::Far, IsA<TPNPumpRequestOperation>,
         1, &TRig::Near},
        {"a rate start from downstream, held in its election", TKind::Generator, Stop, nullptr, RateFromDownstream,
         &TRig::Far, IsA<TPNPumpRequestOperation>, 1, &TRig::Near},
    };
    return rows;
}

// Frees the component while AHeld holds the work: the freeing, once it has stopped the
// component, waits for that work or is over (its teardown left the work alone), and the
// work goes on then. By the time the freeing tells those that watch the component, the
// work has ended.
void FreeWhileHeld(TRig& ARig, THold& AHeld)
{
    TFreeingWatch freeing(ARig.Component, [&] { EXPECT_FALSE(ARig.Busy()) << "at the end of its teardown"; });
    TStopSeen seen(ARig.Lock(), GetCurrentThreadId());
    std::thread open([&] {
        EXPECT_TRUE(seen.WaitOverOrWaiting(50ms));
        AHeld.Open();
    });
    Free(ARig.Component);
    ARig.Freed();
    open.join();
    EXPECT_TRUE(freeing.Seen);
}

// From the stop on, the listeners hear nothing but stops, and afterwards the component
// does nothing: no clock, no running output.
TEST(ComponentFreeing, WorkUnderWayWhenItsFreeingOrStopComesGoesNoFurther)
{
    for (const TUnderWayRow& row : UnderWayRows()) {
        SCOPED_TRACE(std::string(KindName(row.Kind)) + ", " + row.Name);
        TRowWatch watch(row.Name);
        TRig rig(row.Kind, row.Kind == TKind::Splitter);
        if (row.Setup)
            row.Setup(rig);
        TListener& held = rig.*row.HeldBy;
        held.HoldAt = row.HeldAt;
        held.HoldAtCount = row.HeldAtCount;
        const THeard before(rig);
        std::thread work = Arrive([&] { row.Work(rig); });
        bool stopHeld = false;
        if (row.StopHeldBy)
            (rig.*row.StopHeldBy).AtStop = [&] {
                stopHeld = true;
                held.Hold.Open();
                work.join();
            };
        if (!held.Hold.WaitReached()) {
            ADD_FAILURE() << "the work was not held";
            held.Hold.Open();
        } else if (row.Comes == TComes::Freeing) {
            FreeWhileHeld(rig, held.Hold);
        } else {
            // A switch-on that lost its lock to the stop stops the generator once more itself.
            rig.Gen->Stop();
            EXPECT_FALSE(rig.Busy());
        }
        EXPECT_EQ(stopHeld, row.StopHeldBy != nullptr);
        if (work.joinable())
            work.join();
        ExpectOnlyStopsSince(before, rig);
        EXPECT_EQ(TSGClockGen::LiveClocks() + TSGSharedClockMember::SharedClocks(), 0);
    }
}

}  // namespace freeingtest
}  // namespace dcs
