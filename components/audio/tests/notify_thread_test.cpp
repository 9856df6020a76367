/*
 * Tests two notifiers. TSGMainThreadNotify runs its handler at once when Notify(false) is called
 * on the main thread. Otherwise, or when forced, it posts a message to the shared window of
 * TSGMainWindowNode, and Pump delivers it. The tests check that posts coalesce, that a freed
 * notifier's post is dropped, that freeing waits for a running handler unless the handler frees
 * its own notifier, and that the last notifier destroys the window. TSGNotifyThread runs its
 * handler once per Notify on its own thread and drops requests beyond 2000 waiting.
 */
#include "components/audio/SGNotifyThread.h"

#include "components/audio/buffers/SGInternalStore.h"

#include "platform/threads/Sync.h"
#include "testing/WatchedRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace dcs {
namespace {

// Dispatches what is pending; counts the messages for the notifiers' window.
int Pump()
{
    const HWND node = TSGMainWindowNode::GetHandle();
    int dispatched = 0;
    TMsg msg;
    while (PeekMessage(msg, true)) {
        // Adds 1 only for messages to the notifiers' window, so other messages are dispatched but
        // not counted.
        dispatched += msg.hwnd == node;
        DispatchMessage(msg);
    }
    return dispatched;
}

class MainThreadNotify : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetCurrentThreadId(), MainThreadID()) << "tests run on the main thread"; }
    // Drains leftover posts so they cannot be delivered or counted in the next test.
    void TearDown() override { Pump(); }

    int calls = 0;
    TObject* sender = nullptr;
    TNotifyEvent Handler()
    {
        // Records the call count and the sender, so a test can check whether the handler ran and
        // which object sent it.
        return [this](TObject* s) {
            ++calls;
            sender = s;
        };
    }
};

TEST_F(MainThreadNotify, RunsAtOnceOnTheMainThreadOrPostsWhenForced)
{
    TSGMainThreadNotify n(Handler());
    n.Notify(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &n);
    EXPECT_EQ(Pump(), 0) << "nothing was posted";

    n.Notify(true);
    EXPECT_EQ(calls, 1);
    // Stays set from the forced post until the pump delivers it, then clears (checked below).
    EXPECT_TRUE(n.Signaled());
    EXPECT_EQ(Pump(), 1);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(n.Signaled());
}

TEST_F(MainThreadNotify, RequestsFromAWorkerCoalesceIntoOneCall)
{
    TSGMainThreadNotify n(Handler());
    std::thread worker([&n] {
        for (int i = 0; i < 3; ++i)
            n.Notify(false);
    });
    worker.join();
    // Calls from a non-main thread are posted, not run, and the three posts give one call at the
    // next pump.
    EXPECT_EQ(calls, 0);
    Pump();
    EXPECT_EQ(calls, 1);
    std::thread again([&n] { n.Notify(false); });  // idle again: posts anew
    again.join();
    Pump();
    EXPECT_EQ(calls, 2);
}

TEST_F(MainThreadNotify, PostForADestroyedNotifierIsIgnored)
{
    TSGMainThreadNotify keeper(Handler());  // keeps the shared window alive
    auto doomed = std::make_unique<TSGMainThreadNotify>(Handler());
    std::thread worker([&doomed] { doomed->Notify(false); });
    worker.join();
    doomed.reset();
    // A new notifier must not receive the old one's message, even at the same address.
    TSGMainThreadNotify successor(Handler());
    // The old message still reaches the window and counts 1, but no handler runs for it.
    EXPECT_EQ(Pump(), 1);
    EXPECT_EQ(calls, 0);

    auto forced = std::make_unique<TSGMainThreadNotify>(Handler());
    forced->Notify(true);
    forced.reset();
    Pump();
    EXPECT_EQ(calls, 0);
}

TEST_F(MainThreadNotify, ANotifierFreedOnAnotherThreadWaitsForItsRunningHandler)
{
    TSGMainThreadNotify keeper(Handler());  // keeps the shared window alive
    std::atomic<bool> entered {false}, finished {false}, finishedWhenFreed {false};
    auto* doomed = new TSGMainThreadNotify([&](TObject*) {
        entered = true;
        // Long enough for the other thread to be freeing the notifier by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    doomed->Notify(true);
    std::thread freer([&] {
        while (!entered)
            std::this_thread::yield();
        // Runs while the handler sleeps on the main thread. finishedWhenFreed is true only if the
        // delete returned after the handler ended.
        delete doomed;
        finishedWhenFreed = finished.load();
    });
    Pump();
    freer.join();
    EXPECT_TRUE(finishedWhenFreed) << "the notifier went while its handler ran";
}

// A handler may free its own notifier (a component freed by what its notifier runs), also
// the last one, with the window: the freeing does not wait for the handler it runs in.
// Watched, so that a freeing that waits for itself fails instead of hanging.
TEST_F(MainThreadNotify, AHandlerFreesItsOwnNotifier)
{
    for (const bool last : {false, true}) {
        const TWatchedRun run = RunWatched(
            last ? "the last notifier freed by its handler" : "a notifier freed by its handler",
            [last] {
                std::unique_ptr<TSGMainThreadNotify> keeper;
                // With no keeper, the self-freeing notifier is the last one, so its delete also
                // destroys the window during dispatch.
                if (!last)
                    keeper = std::make_unique<TSGMainThreadNotify>(TNotifyEvent());
                int calls = 0;
                TSGMainThreadNotify* self = nullptr;
                self = new TSGMainThreadNotify([&](TObject*) {
                    ++calls;
                    delete self;
                });
                self->Notify(true);
                Pump();
                // Status 0 only if the handler ran exactly once.
                return calls == 1 ? 0 : 1;
            },
            std::chrono::seconds(10));
        // Returned means the run neither hung past 10 s nor crashed.
        EXPECT_EQ(int(run.End), int(TWatchedRun::TEnd::Returned))
            << (last ? "the last notifier" : "a notifier beside another") << " hung or crashed";
        EXPECT_EQ(run.Status, 0);
    }
}

TEST_F(MainThreadNotify, TheLastNotifierTakesTheWindowAndItsMessagesAlong)
{
    auto only = std::make_unique<TSGMainThreadNotify>(Handler());
    const HWND window = TSGMainWindowNode::GetHandle();
    EXPECT_TRUE(IsWindow(window));
    only->Notify(true);
    only.reset();
    // Freeing the last notifier destroys the window, so the forced post is gone and Pump counts 0
    // below.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(calls, 0);
}

TEST(NotifyThread, CallsOncePerNotifyAndDropsBeyondTheLimit)
{
    TEvent entered(true, false), release(true, false);
    std::atomic<int> calls {0};
    std::atomic<TObject*> sender {nullptr};
    TComponent owner(nullptr);
    owner.SetName("out1");
    std::unique_ptr<TSGNotifyThread> t(NewThread<TSGNotifyThread>(&owner, [&](TObject* s) {
        sender = s;
        // Only the first call blocks until release, so the later Notify calls pile up behind it.
        if (calls.fetch_add(1) == 0) {
            entered.SetEvent();
            release.WaitFor(INFINITE);
        }
    }));
    EXPECT_EQ(t->Name(), "out1.TSGNotifyThread");
    EXPECT_EQ(t->Priority(), tpHighest);
    t->Notify();
    ASSERT_EQ(entered.WaitFor(5000), wrSignaled);
    // 2004 requests while one runs: 2000 wait and 4 are dropped, so 1 + 2000 = 2001 calls are
    // expected.
    for (int i = 0; i < 2004; ++i)
        t->Notify();
    release.SetEvent();
    // Waits up to 1000 × 5 ms for the count to reach 2001. The extra 20 ms lets any call beyond
    // 2001 show.
    for (int i = 0; i < 1000 && calls.load() < 2001; ++i)
        Sleep(5);
    Sleep(20);
    EXPECT_EQ(calls.load(), 2001) << "one running, 2000 waiting, the rest dropped";
    EXPECT_EQ(sender.load(), static_cast<TObject*>(t.get()));
    t->Terminate();
    EXPECT_TRUE(t->Finished());
    t.reset();
}

}  // namespace
}  // namespace dcs
