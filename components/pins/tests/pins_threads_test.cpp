// Links cut while another thread sends.
#include "components/pins/PNLinkTable.h"
#include "components/pins/PNMultiSinkPin.h"
#include "components/pins/PNStatePins.h"
#include "components/pins/PNWaitRoom.h"
#include "testing/PinListFixtures.h"
#include "testing/WaitUntil.h"
#include "testing/WatchedRun.h"

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <time.h>

namespace dcs::pintest {
namespace {

// A cut returns only once the deliveries other threads started over the link have
// returned, either way along it: the far end may be freed right after. The other thread's
// delivery is held up in the receiver until the cut had time to return.
TEST_F(PinTest, ACutWaitsForTheDeliveryInFlightOverTheLink)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    auto m = MakePin<TTestPin<TPNMultiSinkPin>>("m", nullptr, nullptr);
    m->SetTypes({TypeA});
    auto op = MakeOperation<TPNClockOperation>();
    const struct {
        const char* What;
        TPNBasicPin* Input;
        std::function<TPNNotifyResult(IPNNotifyOperation*, TPNNotifyState)>* Receiver;  // its hook
        std::function<void()> Send, Cut;
    } cases[] = {
        {"downstream, cut by the input", k.get(), &k->OnReceive, [&] { s->Notify(op.Get()); }, [&] { k->Disconnect(); }},
        {"downstream, cut by the output", k.get(), &k->OnReceive, [&] { s->Notify(op.Get()); },
         [&] { s->DisconnectFrom(k.get()); }},
        {"upstream, cut by the input", k.get(), &s->OnReceive, [&] { k->Notify(op.Get()); }, [&] { k->Connect(nullptr); }},
        {"upstream, cut by the output", k.get(), &s->OnReceive, [&] { k->Notify(op.Get()); },
         [&] { s->DisconnectFrom(k.get()); }},
        {"to a multi-source input, cut by it", m.get(), &m->OnReceive, [&] { s->Notify(op.Get()); },
         [&] { m->DisconnectFrom(s.get()); }},
        {"from a multi-source input, cut by it", m.get(), &s->OnReceive, [&] { m->Notify(op.Get()); },
         [&] { m->DisconnectFrom(s.get()); }},
        {"from a multi-source input, cut by the output", m.get(), &s->OnReceive, [&] { m->Notify(op.Get()); },
         [&] { s->DisconnectFrom(m.get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(s->Connect(c.Input));
        std::promise<void> entered, release;
        auto releaseFuture = release.get_future().share();
        *c.Receiver = [&](IPNNotifyOperation*, TPNNotifyState st) {
            if (!st.Contains(nsNewLink)) {
                entered.set_value();
                releaseFuture.wait();
            }
            return TPNNotifyResult {};
        };
        std::thread sender(c.Send);
        entered.get_future().wait();
        std::atomic<bool> cut {false};
        std::thread cutter([&] {
            c.Cut();
            cut = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(cut.load()) << "the cut returned while a delivery over the link ran";
        release.set_value();
        sender.join();
        cutter.join();
        EXPECT_TRUE(cut.load());
        EXPECT_FALSE(s->IsConnectedTo(c.Input));
        EXPECT_FALSE(c.Input->IsConnectedTo(s.get()));
        *c.Receiver = nullptr;
    }
}

// An output whose link another thread has cut while an operation goes upstream over it
// finds nothing left to cut (that cut waits for the delivery after the link is gone), and
// still waits for the delivery when asked to: a component being freed asks after cutting
// its outputs, and its parts go right after.
TEST_F(PinTest, AnOutputWaitsForTheUpstreamDeliveryOverALinkAnotherThreadCut)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    auto op = MakeOperation<TPNClockOperation>();
    const struct {
        const char* What;
        std::function<void()> Cut;
    } cases[] = {
        {"cut by the input", [&] { k->Disconnect(); }},
        {"cut by the output", [&] { s->DisconnectFrom(k.get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(s->Connect(k.get()));
        std::promise<void> entered, release;
        auto releaseFuture = release.get_future().share();
        s->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState) {
            entered.set_value();
            releaseFuture.wait();
            return TPNNotifyResult {};
        };
        std::thread sender([&] { k->Notify(op.Get()); });
        entered.get_future().wait();
        std::thread cutter(c.Cut);
        EXPECT_TRUE(WaitUntil([&] { return !s->IsConnectedTo(k.get()) && !k->IsConnectedTo(s.get()); }));
        std::atomic<bool> waited {false};
        std::thread freeing([&] {
            s->Disconnect();
            s->WaitForCutLinks();
            waited = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(waited.load()) << "the wait returned while a delivery over the cut link ran";
        release.set_value();
        sender.join();
        cutter.join();
        freeing.join();
        EXPECT_TRUE(waited.load());
        s->OnReceive = nullptr;
    }
}

// Sends from one output on many threads at once are no loop of links coming back to it:
// with more threads inside sends from it than a loop may nest, a link made to it sends
// its new-link notice, and another send goes out, with no raise. (Counted over all
// threads, the eleventh sender made every link to the output raise after it was made.)
TEST_F(PinTest, ManyThreadsSendingFromOneOutputAreNoLoop)
{
    auto op = MakeOperation<TPNClockOperation>();
    const struct {
        const char* What;
        int Senders;
        std::function<void(TTestSource*, TTestSink*)> Meanwhile;
    } cases[] = {
        {"a link made", 11, [](TTestSource* s, TTestSink* k) { EXPECT_TRUE(k->Connect(s)); }},
        {"a send", 201,
         [&op](TTestSource* s, TTestSink* k) {
             EXPECT_TRUE(s->Connect(k));
             s->NotifyPin(k, op.Get());
             EXPECT_EQ(k->Operations().size(), 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
#if defined(__SANITIZE_THREAD__)
        // Two hundred threads take the thread sanitizer many seconds to start.
        if (c.Senders > 100)
            continue;
#endif
        auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
        auto busy = MakePin<TTestSink>("busy", std::initializer_list<TGUID> {TypeA});
        auto late = MakePin<TTestSink>("late", std::initializer_list<TGUID> {TypeA});
        ASSERT_TRUE(s->Connect(busy.get()));
        std::atomic<int> inside {0};
        std::promise<void> release;
        auto releaseFuture = release.get_future().share();
        busy->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
            if (!st.Contains(nsNewLink)) {
                ++inside;
                releaseFuture.wait();
            }
            return TPNNotifyResult {};
        };
        std::vector<std::thread> senders;
        for (int i = 0; i < c.Senders; ++i)
            senders.emplace_back([&] { s->Notify(op.Get()); });
        EXPECT_TRUE(WaitUntil([&] { return inside.load() == c.Senders; }));
        EXPECT_NO_THROW(c.Meanwhile(s.get(), late.get()));
        release.set_value();
        for (auto& t : senders)
            t.join();
        EXPECT_EQ(s->IsConnectedTo(late.get()), late->IsConnectedTo(s.get()));
        busy->OnReceive = nullptr;
    }
}

// A multi-source input that loses a source has the outputs following it choose their
// types again, and a retyped link hears of it with the link lock given up. Cut from the
// source's end, both ends forget the link before that: linked again meanwhile from the
// input's end, the new link is listed at both ends. (Forgotten at the input's end first,
// the source kept its end until after the retype and dropped the new link with it.)
TEST_F(PinTest, AMultiSourceInputRelinkedWhileItsCutRetypesItsFollowersKeepsBothEnds)
{
    auto a = MakePin<TTestSource>("a", std::initializer_list<TGUID> {TypeA});
    auto b = MakePin<TTestSource>("b", std::initializer_list<TGUID> {TypeB});
    auto m = MakePin<TTestPin<TPNMultiSinkPin>>("m", nullptr, nullptr);
    m->SetTypes({TypeA, TypeB});
    auto out = MakePin<TTestSource>("out", std::initializer_list<TGUID> {TypeA, TypeB});
    auto down = MakePin<TTestSink>("down", std::initializer_list<TGUID> {TypeA, TypeB});
    out->DataTypeSources().Add(m.get());
    ASSERT_TRUE(down->Connect(out.get()));
    ASSERT_TRUE(m->Connect(a.get()));
    ASSERT_TRUE(m->Connect(b.get()));
    // a's leaving retypes out's link (from none to B): the first notice of it waits in
    // down until m has been linked to a again.
    std::atomic<bool> armed {true};
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    down->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
        if (st.Contains(nsNewLink) && armed.exchange(false)) {
            entered.set_value();
            releaseFuture.wait();
        }
        return TPNNotifyResult {};
    };
    std::thread cutter([&] { a->DisconnectFrom(m.get()); });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(m->Connect(a.get()));
    release.set_value();
    cutter.join();
    down->OnReceive = nullptr;
    EXPECT_TRUE(a->IsConnectedTo(m.get()));
    EXPECT_TRUE(m->IsConnectedTo(a.get()));
}

// A pin whose freeing has begun (it waits for a call another thread is making on it)
// sends nothing more: neither an upstream send from an input nor the new-link notice of
// a link made to an output meanwhile reaches the far end.
TEST_F(PinTest, APinBeingFreedSendsNothingMore)
{
    auto op = MakeOperation<TPNClockOperation>();
    struct TCase {
        const char* What;
        bool FreeInput;  // the input sends upstream; else the output, downstream
    };
    for (const TCase& c : {TCase {"an upstream send", true}, TCase {"a new-link notice", false}}) {
        SCOPED_TRACE(c.What);
        auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
        auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
        auto late = MakePin<TTestSink>("late", std::initializer_list<TGUID> {TypeA});
        ASSERT_TRUE(s->Connect(k.get()));
        // The first operation the far end hears holds the call up.
        std::atomic<int> heard {0};
        std::promise<void> entered, release;
        auto releaseFuture = release.get_future().share();
        auto hold = [&](IPNNotifyOperation*, TPNNotifyState st) {
            if (!st.Contains(nsNewLink) && ++heard == 1) {
                entered.set_value();
                releaseFuture.wait();
            }
            return TPNNotifyResult {};
        };
        (c.FreeInput ? s->OnReceive : k->OnReceive) = hold;
        TPNBasicPin* freed = c.FreeInput ? static_cast<TPNBasicPin*>(k.get()) : s.get();
        std::thread caller([&] {
            if (c.FreeInput)
                k->Notify(op.Get());
            else
                s->Notify(op.Get());
        });
        entered.get_future().wait();
        std::thread freer([&] {
            if (c.FreeInput)
                k.reset();
            else
                s.reset();
        });
        ASSERT_TRUE(WaitUntil([&] { return freed->DestroyLockIntf()->Instance()->Destroying() != 0; }));
        // (Still there: its freeing waits for the call held up.)
        if (c.FreeInput) {
            freed->Notify(op.Get());
            EXPECT_EQ(heard.load(), 1);
        } else {
            late->Connect(freed);
            EXPECT_TRUE(late->Deliveries().empty());
        }
        release.set_value();
        caller.join();
        freer.join();
        EXPECT_FALSE(late->IsConnected());
    }
}

// A thread that frees a pin under a component's lock gives that lock up while it waits
// for the calls running on the pin: a delivery out of the pin may need it.
TEST_F(PinTest, FreeingAPinUnderAComponentsLockLetsItsRunningSendTakeThatLock)
{
    const TWatchedRun r = dcs::RunWatched(
        "a pin freed under a component's lock",
        [] {
            IntfPtr<IPNLock> component = TPNLock::Create();
            auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
            auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
            if (!s->Connect(k.get()))
                return 1;
            std::promise<void> entered;
            std::atomic<bool> locked {false};
            k->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
                if (!st.Contains(nsNewLink)) {
                    entered.set_value();
                    while (!locked.load())
                        std::this_thread::yield();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    IPNLockSection r = component->ReadLock();  // as a component's input
                }
                return TPNNotifyResult {};
            };
            std::thread sender([&] { s->Notify(MakeOperation<TPNClockOperation>().Get()); });
            entered.get_future().wait();
            {
                IPNLockSection w = component->WriteLock();
                locked = true;
                s.reset();
            }
            sender.join();
            return 0;
        },
        WatchLimit("PINS_HANG_SECONDS", 30));
    EXPECT_EQ(r.End, TWatchedRun::TEnd::Returned);
    EXPECT_EQ(r.Status, 0);
}

// A pin being freed waits until the threads that found it through a link let it go; it
// sleeps meanwhile, and wakes when the last of them lets go. Spinning, it took 0.7 s of
// CPU per second of waiting. A component freed with the pin in it waits the same way,
// with a hold of its own on the pin: letting go of the other hold woke nobody then, and
// the freeing slept on until some other wait in the process ended.
TEST_F(PinTest, APinBeingFreedSleepsWhileAnotherThreadHoldsIt)
{
    for (bool withComponent : {false, true}) {
        SCOPED_TRACE(withComponent ? "its component freed" : "the pin freed");
        TComponent* owner = withComponent ? Create<TComponent>(nullptr) : nullptr;
        TPNBasicPin* k = Create<TTestSink>("k", std::initializer_list<TGUID> {TypeA}, owner);
        std::promise<void> held;
        std::atomic<bool> freed {false};
        bool slept = false;
        constexpr auto kHeld = std::chrono::milliseconds(300);
        std::thread holder([&] {
            {
                TPNPinHold hold(k);
                held.set_value();
                std::this_thread::sleep_for(kHeld);
            }
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!freed && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!freed) {
                slept = true;
                PNWakeWaiters();  // ends the wait the test is about, so that the test ends
            }
        });
        held.get_future().wait();
        auto cpu = [] {
            timespec t {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
        };
        const auto wallStart = std::chrono::steady_clock::now();
        const auto cpuStart = cpu();
        Free(withComponent ? owner : static_cast<TObject*>(k));
        freed = true;
        const auto cpuUsed = cpu() - cpuStart;
        const auto waited = std::chrono::steady_clock::now() - wallStart;
        holder.join();
        EXPECT_GT(waited, kHeld / 2) << "the pin was freed while another thread held it";
        EXPECT_LT(cpuUsed, waited / 10);
        EXPECT_FALSE(slept) << "the freeing slept on after the hold was let go";
    }
}

// A pin being freed takes no new link. Another thread holds it (as one that found it
// through a link does) and, once the free has cut its links and waits for that hold,
// links it, from either end, to an output, an input, a multi-source input or a state.
// Linked, it would be freed with the link in place, and deliveries would reach it half
// destroyed.
TEST_F(PinTest, APinBeingFreedTakesNoNewLink)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    auto m = MakePin<TTestPin<TPNMultiSinkPin>>("m", nullptr, nullptr);
    m->SetTypes({TypeA});
    auto w = MakePin<TTestPin<TPNStatePin>>("w", nullptr);
    w->SetTypes({TypeA});
    TPNStateLinks::ConnectToStateByName(w.get(), "S1");
    auto other = MakePin<TTestPin<TPNStatePin>>("other", nullptr);
    other->SetTypes({TypeA});
    TPNStateLinks::ConnectToStateByName(other.get(), "S1");
    // An output that keeps one link: a new one would cut its link to k1 first.
    auto one = MakePin<TTestSource>("one", std::initializer_list<TGUID> {TypeA}, 1);
    auto k1 = MakePin<TTestSink>("k1", std::initializer_list<TGUID> {TypeA});
    ASSERT_TRUE(one->Connect(k1.get()));
    using TLink = std::function<void(TPNBasicPin*)>;
    // The pin to be freed: an input, an output or a state pin.
    auto input = [] { return TPinPtr<TPNBasicPin>(Create<TTestSink>("g", std::initializer_list<TGUID> {TypeA})); };
    auto output = [] { return TPinPtr<TPNBasicPin>(Create<TTestSource>("g", std::initializer_list<TGUID> {TypeA})); };
    auto statePin = [] {
        auto* g = Create<TTestPin<TPNStatePin>>("g", nullptr);
        g->SetTypes({TypeA});
        return TPinPtr<TPNBasicPin>(g);
    };
    const struct {
        const char* What;
        std::function<TPinPtr<TPNBasicPin>()> Make;
        TLink Link;
    } cases[] = {
        {"an input, from its end", input, [&](TPNBasicPin* g) { g->Connect(s.get()); }},
        {"an input, from the output's end", input, [&](TPNBasicPin* g) { s->Connect(g); }},
        {"an input, from the end of an output at its limit", input, [&](TPNBasicPin* g) { one->Connect(g); }},
        {"an output, from its end", output, [&](TPNBasicPin* g) { g->Connect(k.get()); }},
        {"an output, from the input's end", output, [&](TPNBasicPin* g) { k->Connect(g); }},
        {"an output, from a multi-source input's end", output, [&](TPNBasicPin* g) { m->Connect(g); }},
        {"a state pin, by the state's name", statePin,
         [](TPNBasicPin* g) { TPNStateLinks::ConnectToStateByName(g, "S1"); }},
        {"a state pin, to a member", statePin,
         [&](TPNBasicPin* g) { TPNStateLinks::ConnectToState(g, TPNStateLinks::DispatcherOf(w.get())); }},
        {"a state pin, by state to a pin in no state", statePin,
         [&](TPNBasicPin* g) { TPNStateLinks::ConnectByState(k.get(), g); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPinPtr<TPNBasicPin> g = c.Make();
        TPNBasicPin* raw = g.get();
        std::optional<TPNPinHold> hold(std::in_place, raw);
        std::thread freeing([&] { g.reset(); });
        while (!raw->Going())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // it waits for the hold by now
        c.Link(raw);
        const bool linked = raw->IsConnected() || s->IsConnectedTo(raw) || k->IsConnected() ||
            m->IsConnectedTo(raw) || TPNStateLinks::DispatcherOf(w.get())->IsConnectedTo(raw);
        EXPECT_TRUE(one->IsConnectedTo(k1.get()));
        hold.reset();
        freeing.join();
        EXPECT_FALSE(linked);
    }
    for (TPNBasicPin* p : std::initializer_list<TPNBasicPin*> {s.get(), k.get(), m.get()})
        EXPECT_EQ(p->GetConnectedPinCount(), 0);
    EXPECT_EQ(TPNStateLinks::DispatcherOf(w.get())->PinCount(), 2);
}

// Nor when it begins to be freed while the link is on its way: an input relinked to it
// first cuts its old link, whose stream stop goes out with the link lock given up, and
// meanwhile another thread starts freeing the new source (it waits for a hold kept here).
// Linked at the end, the source would be freed with the link in place.
TEST_F(PinTest, APinBegunToBeFreedDuringALinkChangeTakesNoLink)
{
    auto old = MakePin<TStopsOnCut<TTestSource>>("old", std::initializer_list<TGUID> {TypeA});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    TPinPtr<TTestSource> fresh = MakePin<TTestSource>("fresh", std::initializer_list<TGUID> {TypeA});
    TTestSource* raw = fresh.get();
    ASSERT_TRUE(k->Connect(old.get()));
    std::optional<TPNPinHold> hold(std::in_place, raw);
    std::thread freeing;
    k->OnReceive = [&](IPNNotifyOperation* op, TPNNotifyState) {
        if (OperationAs<TPNStopOperation>(op) && !freeing.joinable()) {
            freeing = std::thread([&] { fresh.reset(); });
            while (!raw->Going())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // it waits for the hold by now
        }
        return TPNNotifyResult {};
    };
    k->Connect(raw);
    const bool linked = k->SourcePin() == raw || raw->IsConnectedTo(k.get());
    hold.reset();
    if (freeing.joinable())
        freeing.join();
    EXPECT_FALSE(linked);
    EXPECT_FALSE(old->IsConnectedTo(k.get()));
}

// A thread that holds the link lock takes no component's lock: one it holds it keeps
// while it waits for a pin's section, since taking it back when the section ended would
// wait for a thread that holds it and waits for the link lock. (Without the link lock, a
// pin's section still gives its owner's lock up after twenty tries.)
TEST_F(PinTest, UnderTheLinkLockAPinsSectionKeepsItsOwnersLockWhileItWaits)
{
    IntfPtr<IPNLock> owner = TPNLock::Create();
    auto k = MakePin<TTestPin<TPNSinkPin>>("k", nullptr, owner);
    std::promise<void> sectionHeld, waiting;
    std::thread holder([&] {
        IPNLockSection w = k->WriteLock();
        sectionHeld.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    });
    sectionHeld.get_future().wait();
    std::atomic<std::uint32_t> waiter {0};
    std::thread asker([&] {
        IPNLockSection own = owner->WriteLock();
        TPNLinkSection link;
        waiter = owner->Instance()->State().OwningThread;
        waiting.set_value();
        IPNLockSection r = k->ReadLock();
    });
    waiting.get_future().wait();
    // Twenty tries take 210 ms at least.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_EQ(owner->Instance()->State().OwningThread, waiter.load()) << "the owner's lock was given up";
    holder.join();
    asker.join();
}

// Freeing a sink holds its write section; a delivery into it that is still running
// must be able to take the sink's section, or the free would wait for it for ever.
TEST_F(PinTest, FreeingASinkLetsItsRunningDeliveryTakeItsSection)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    ASSERT_TRUE(k->Connect(s.get()));
    std::promise<void> entered;
    std::atomic<bool> freeing {false};
    bool sinkFree = false;
    TTestSink* raw = k.get();
    k->OnReceive = [&, raw](IPNNotifyOperation*, TPNNotifyState st) {
        if (!st.Contains(nsNewLink)) {
            entered.set_value();
            // Wait until the free has begun, and give it time to come to wait for this
            // delivery.
            while (!freeing.load() || !raw->Going())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sinkFree = raw->IntLock()->Instance()->State().OwningThread == 0;
        }
        return TPNNotifyResult {};
    };
    std::thread sender([&] {
        auto op = MakeOperation<TPNClockOperation>();
        s->Notify(op.Get());
    });
    entered.get_future().wait();
    freeing = true;
    k.reset();
    sender.join();
    EXPECT_TRUE(sinkFree);
    EXPECT_EQ(s->SinkCount(), 0);
}

// One thread sends without pause to four sinks while the main thread keeps linking,
// unlinking and freeing a fifth: the fifth never hears an operation once its unlink has
// returned, and a freed one is never reached.
TEST_F(PinTest, SinksUnlinkedDuringSendingNeverHearAHalfLinkedDelivery)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    std::vector<TPinPtr<TTestSink>> steady;
    for (int i = 0; i < 4; ++i) {
        steady.push_back(MakePin<TTestSink>("k" + std::to_string(i), std::initializer_list<TGUID> {TypeA}));
        ASSERT_TRUE(s->Connect(steady.back().get()));
    }
    std::atomic<bool> stop {false};
    std::atomic<int> sends {0};
    std::thread sender([&] {
        auto op = MakeOperation<TPNClockOperation>();
        while (!stop.load()) {
            s->Notify(op.Get());
            ++sends;
        }
    });
    std::atomic<int> strays {0};
    std::atomic<int> heard {0};
    for (int round = 0; round < 2000; ++round) {
        auto k = MakePin<TTestSink>("moving", std::initializer_list<TGUID> {TypeA});
        std::atomic<bool> linked {false};
        k->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
            if (!st.Contains(nsNewLink)) {
                ++heard;
                if (!linked.load())
                    ++strays;
            }
            return TPNNotifyResult {};
        };
        linked = true;
        ASSERT_TRUE(s->Connect(k.get()));
        std::this_thread::yield();
        switch (round % 3) {
        case 0:
            k->Disconnect();
            linked = false;
            break;
        case 1:
            s->DisconnectFrom(k.get());
            linked = false;
            break;
        default: break;  // freeing unlinks; a delivery after that would reach freed memory
        }
        k.reset();
    }
    stop = true;
    sender.join();
    EXPECT_EQ(strays.load(), 0);
    EXPECT_GT(sends.load(), 0);
    EXPECT_EQ(s->SinkCount(), 4);
    // While a link of the source is cut, the source skips the rest of the send that is
    // running: the steady sinks hear most operations, none twice.
    for (auto& k : steady) {
        EXPECT_GT(k->Operations().size(), 0u);
        EXPECT_LE(k->Operations().size(), size_t(sends.load()));
    }
}

// A send serves the links it copied at its start. Another thread may cut and make links
// between two of its deliveries (a link's cut waits for a delivery over it): a link cut
// since the copy is not served, also when the same two pins are linked again meanwhile,
// which takes effect at the next send; the other links are served. Here the first
// delivery makes the changes, as that thread would, on a table of three links a, b, c.
TEST_F(PinTest, ALinkCutDuringASendIsNotServedButTheOthersAre)
{
    auto owner = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto a = MakePin<TTestSink>("a", std::initializer_list<TGUID> {TypeA});
    auto b = MakePin<TTestSink>("b", std::initializer_list<TGUID> {TypeA, TypeB});
    auto c = MakePin<TTestSink>("c", std::initializer_list<TGUID> {TypeA});
    auto other = MakePin<TTestSink>("other", std::initializer_list<TGUID> {TypeA});
    using Change = std::function<void(TPNLinkTable & T)>;
    auto link = [](TPNLinkTable& T, TTestSink* Real, TTestSink* Via, const TGUID& ID) {
        TPNPinEntry& e = T.Add(Real, Via, nullptr);
        e.ConnectedID = ID;
        e.SubmitFunction = TPNSubmit::Of<&TTestSink::Submit>(Via);
    };
    auto cut = [](TPNLinkTable& T, TTestSink* K) { T.Erase(size_t(T.IndexOfRealPin(K))); };
    const struct {
        const char* What;
        Change During;
        size_t BHears, CHears;
    } cases[] = {
        {"b cut", [&](TPNLinkTable& T) { cut(T, b.get()); }, 0, 1},
        {"b cut and linked again",
         [&](TPNLinkTable& T) {
             cut(T, b.get());
             link(T, b.get(), b.get(), TypeA);
         },
         0, 1},
        {"b linked again with another type",
         [&](TPNLinkTable& T) {
             cut(T, b.get());
             link(T, b.get(), b.get(), TypeB);
         },
         0, 1},
        {"b linked again through another pin",
         [&](TPNLinkTable& T) {
             cut(T, b.get());
             link(T, b.get(), other.get(), TypeA);
         },
         0, 1},
        {"c cut", [&](TPNLinkTable& T) { cut(T, c.get()); }, 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.What);
        for (TTestSink* p : {a.get(), b.get(), c.get(), other.get()})
            p->Clear();
        TPNLinkTable table(owner.get());
        for (TTestSink* p : {a.get(), b.get(), c.get()})
            link(table, p, p, TypeA);
        a->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState) {
            IPNLockSection w = owner->WriteLock();
            k.During(table);
            return TPNNotifyResult {};
        };
        auto op = MakeOperation<TPNClockOperation>();
        table.Send(op.Get(), nullptr, nullptr);
        a->OnReceive = nullptr;
        EXPECT_EQ(a->Operations().size(), 1u);
        EXPECT_EQ(b->Operations().size(), k.BHears);
        EXPECT_EQ(c->Operations().size(), k.CHears);
        EXPECT_TRUE(other->Operations().empty());
        for (const TDelivery& d : b->Operations())
            EXPECT_EQ(d.ID, TypeA) << "the type of the copy";
    }
}

// The links of one output through a format converter share the converter. Sends upstream
// over one of them reach the output while other threads link and cut others through that
// converter: a new link left the converter's input with a new flight, and the sends
// upstream that had read the old one were refused (6 to 30 of the 15,000 were lost, in
// each of 20 runs).
TEST_F(PinTest, UpstreamSendsThroughASharedConverterAllArriveWhileItsOtherLinksComeAndGo)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int KSends = 2000;
#else
    constexpr int KSends = 5000;
#endif
    constexpr int KSenders = 3;
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto w = MakePin<TTestSink>("w", std::initializer_list<TGUID> {TypeC});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeC});
    ASSERT_TRUE(w->Connect(s.get()));
    std::atomic<int> heard {0};
    s->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
        if (!st.Contains(nsNewLink))
            ++heard;
        return TPNNotifyResult {};
    };
    std::atomic<int> sending {KSenders};
    std::vector<std::thread> senders;
    for (int t = 0; t < KSenders; ++t)
        senders.emplace_back([&] {
            auto op = MakeOperation<TPNClockOperation>();
            for (int i = 0; i < KSends; ++i)
                w->Notify(op.Get());
            --sending;
        });
    while (sending > 0) {
        s->Connect(k.get());
        k->Disconnect();
    }
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(heard.load(), KSenders * KSends);
    EXPECT_EQ(ConvertersMade.load(), 1);
    s->OnReceive = nullptr;
}

// Links of one output through one converter: a send reaches the converter once, over
// the first of those links that delivers it. Another thread cuts the first listed while a
// send is on its way to it: the converter still gets the send for the link that stays.
TEST_F(PinTest, ASendReachesASharedConverterWhileTheFirstLinkThroughItIsCut)
{
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto first = MakePin<TTestSink>("first", std::initializer_list<TGUID> {TypeA});
    auto cut = MakePin<TTestSink>("cut", std::initializer_list<TGUID> {TypeC});
    auto stays = MakePin<TTestSink>("stays", std::initializer_list<TGUID> {TypeC});
    ASSERT_TRUE(s->Connect(first.get()));
    ASSERT_TRUE(s->Connect(cut.get()));
    ASSERT_TRUE(s->Connect(stays.get()));
    ASSERT_EQ(ConvertersMade.load(), 1);
    first->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
        if (!st.Contains(nsNewLink))
            std::thread([&] { s->DisconnectFrom(cut.get()); }).join();
        return TPNNotifyResult {};
    };
    stays->Clear();
    s->Notify(MakeOperation<TPNClockOperation>().Get());
    first->OnReceive = nullptr;
    EXPECT_FALSE(s->IsConnectedTo(cut.get()));
    EXPECT_EQ(stays->Operations().size(), 1u);
}

// An input linked through a converter whose link another thread cuts while the
// converter's own link to the input announces itself (the link lock given up): the cut
// finds the input naming the converter's output, not the output it links, and leaves it
// so; the link, no longer listed by the converter, must not stay named by the input. The
// converter, kept by another link, outlives the cut.
TEST_F(PinTest, AnInputCutWhileItsConverterLinkAnnouncesItselfNamesNoConverter)
{
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto w = MakePin<TTestSink>("w", std::initializer_list<TGUID> {TypeC});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeC});
    ASSERT_TRUE(s->Connect(w.get()));
    TPNBasicPin* converted = w->FormatConverter()->Converter()->OutputPin();
    std::thread cutter;
    k->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
        if (st.Contains(nsNewLink) && !cutter.joinable()) {
            cutter = std::thread([&] { s->DisconnectFrom(k.get()); });
            EXPECT_TRUE(WaitUntil([&] { return !s->IsConnectedTo(k.get()); }));
        }
        return TPNNotifyResult {};
    };
    s->Connect(k.get());
    ASSERT_TRUE(cutter.joinable());
    cutter.join();
    EXPECT_EQ(k->SourcePin(), nullptr);
    EXPECT_FALSE(converted->IsConnectedTo(k.get()));
    EXPECT_EQ(ConvertersMade.load(), 1);
    EXPECT_TRUE(w->IsConnectedTo(s.get()));
}

// An input linked through a converter that another link of its output shares hears what
// reaches the converter once the converter's output lists it, over the other link or its
// own: sends made while the converter's link announces itself (the link lock given up)
// reach it, before the other link is cut and after. Its own link delivered nothing until
// the converter's link was made, so the second send reached no one.
TEST_F(PinTest, AnInputLinkedThroughASharedConverterHearsEverySendOnceItHearsOne)
{
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto w = MakePin<TTestSink>("w", std::initializer_list<TGUID> {TypeC});
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeC});
    ASSERT_TRUE(s->Connect(w.get()));
    bool sent = false;
    k->OnReceive = [&](IPNNotifyOperation*, TPNNotifyState st) {
        if (st.Contains(nsNewLink) && !sent) {
            sent = true;
            std::thread([&] {
                s->Notify(MakeOperation<TPNClockOperation>().Get());
                s->DisconnectFrom(w.get());
                s->Notify(MakeOperation<TPNClockOperation>().Get());
            }).join();
        }
        return TPNNotifyResult {};
    };
    ASSERT_TRUE(s->Connect(k.get()));
    ASSERT_TRUE(sent);
    k->OnReceive = nullptr;
    EXPECT_EQ(k->Operations().size(), 2u);
    EXPECT_FALSE(s->IsConnectedTo(w.get()));
    EXPECT_EQ(ConvertersMade.load(), 1);
}

// One thread links a source to a sink from the source's end, or asks it about the sink,
// while another links the sink to it and unlinks it from the sink's end. Wherever the two
// pins' sections nest, the source's is the outer one, so the rounds end; taken the other
// way round they deadlocked within seconds. Each pair runs with a deadline far beyond
// its time (a tenth of a second here), so that a deadlock fails the test instead of
// hanging it. Between bursts of rounds both ends agree whether they are linked: a link
// made from one end while the other cut it left the source sending to a sink that did
// not know it, in more than half of the runs of this test under load.
TEST_F(PinListTest, ASourceAndASinkLinkedFromBothEndsAtOnceDoNotDeadlock)
{
    constexpr int kBursts = 30, kRounds = 100;
    using Work = std::function<void(TPNSourcePin * Gen, TPNBasicPin * In)>;
    const Work connectAndUnlink = [](TPNSourcePin* Gen, TPNBasicPin* In) {
        Gen->Connect(In);
        Gen->DisconnectFrom(In);
    };
    const Work fromTheSink = [](TPNSourcePin* Gen, TPNBasicPin* In) {
        In->Connect(Gen);
        In->Connect(nullptr);
    };
    const Work fromTheMultiSourceSink = [](TPNSourcePin* Gen, TPNBasicPin* In) {
        In->Connect(Gen);
        In->DisconnectFrom(Gen);
    };
    const Work byNameFromTheSink = [](TPNSourcePin*, TPNBasicPin* In) {
        In->LinkByName(nullptr, "gen.OutputPin");
        In->LinkByName(nullptr, "");
    };
    const struct {
        const char* Name;
        bool MultiSource;
        Work SourceSide, SinkSide;
    } pairs[] = {
        {"connect and unlink", false, connectAndUnlink, fromTheSink},
        {"compatibility", false, [](TPNSourcePin* Gen, TPNBasicPin* In) { Gen->IsCompatible(In, true); }, fromTheSink},
        {"link by name", false,
         [](TPNSourcePin* Gen, TPNBasicPin*) {
             Gen->LinkByName(nullptr, "in2.InputPin");
             Gen->LinkByName(nullptr, "");
         },
         fromTheSink},
        {"multi-source sink", true, connectAndUnlink, fromTheMultiSourceSink},
        {"by name from the multi-source sink", true, connectAndUnlink, byNameFromTheSink},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.Name);
        TPLForm* form = NewRoot("F");
        TPNSourcePin* gen = NewNamed<TPLGen>(form, "gen")->OutputPin();
        TPNBasicPin* in = p.MultiSource ? static_cast<TPNBasicPin*>(NewNamed<TSTMix>(form, "in2")->FInputPin)
                                        : NewNamed<TPLOut>(form, "in2")->InputPin();
        // Shared with the work, which a deadlock leaves running after the test has gone on.
        auto disagreed = std::make_shared<std::atomic<int>>(0);
        const bool finished =
            FinishesWithin(std::chrono::seconds(60), [gen, in, disagreed, source = p.SourceSide, sink = p.SinkSide] {
                for (int b = 0; b < kBursts; ++b) {
                    std::thread sourceSide([&] {
                        for (int i = 0; i < kRounds; ++i)
                            source(gen, in);
                    });
                    for (int i = 0; i < kRounds; ++i)
                        sink(gen, in);
                    sourceSide.join();
                    *disagreed += in->IsConnectedTo(gen) != gen->IsConnectedTo(in);
                }
            });
        if (!finished) {
            // The stuck threads hold the pins: they are left as they are, and not counted
            // against the tests after this one.
            std::erase(Roots, form);
            PinsAlive = 0;
            ADD_FAILURE() << "deadlocked";
            continue;
        }
        EXPECT_EQ(disagreed->load(), 0) << "bursts after which the ends disagreed";
        gen->Disconnect();
        EXPECT_EQ(in->GetConnectedPinCount(), 0);
        FreeRoot(form);
    }
}

}  // namespace
}  // namespace dcs::pintest
