/*
 * Exercises the synchronization primitives of Sync.h (semaphores, events, recursive mutexes,
 * critical sections, interlocked operations, thread ids and the tick count) from std::thread
 * workers. When something must happen, the test polls for it with Within5s instead of sleeping a
 * fixed time. When a thread must stay blocked, Grace gives it time to wake wrongly before the
 * count is checked. Counters shared with workers are std::atomic, and every worker is joined
 * before the objects it uses go away.
 */
#include "platform/threads/Sync.h"

#include "platform/base/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <latch>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace dcs {
namespace {

// Polls `Cond` for up to 5 s; the tests wait for what must happen, not for fixed times.
template <class F> bool Within5s(F&& Cond)
{
    // The unsigned difference GetTickCount() - start stays right even when the 32-bit tick count
    // wraps between the two reads; Sleep(1) runs only after a failed check.
    for (uint32_t start = GetTickCount(); GetTickCount() - start < 5000; Sleep(1))
        if (Cond())
            return true;
    // One last check after the 5 s, so a condition that came true during the final sleep still
    // counts.
    return Cond();
}

// Long enough for a wrongly woken thread to show up.
void Grace() { Sleep(30); }

// Threads that each wait once without time-out and count their passes.
std::vector<std::thread> StartWaiters(int Count, std::function<TWaitResult()> Wait, std::atomic<int>& Passed)
{
    // Each thread gets its own copy of Wait, but Passed is shared by reference, so the caller's
    // counter must outlive the threads it joins.
    std::vector<std::thread> waiters;
    for (int i = 0; i < Count; ++i)
        waiters.emplace_back([Wait, &Passed] {
            // Only wrSignaled counts; a timeout or an abandoned result leaves Passed unchanged.
            if (Wait() == wrSignaled)
                ++Passed;
        });
    return waiters;
}

TEST(Semaphore, ReleasePastTheMaximumFailsAndKeepsTheCount)
{
    // Count 1 of a maximum of 3.
    TSemaphore s(1, 3);
    EXPECT_FALSE(s.Release(3));  // 1 + 3 > 3
    // 1 + 2 = 3 is exactly the maximum and is accepted.
    EXPECT_TRUE(s.Release(2));   // now full
    EXPECT_FALSE(s.Release(1));
    // A release of zero or of a negative count is refused as well.
    EXPECT_FALSE(s.Release(0));
    EXPECT_FALSE(s.Release(-1));
    // Exactly three zero-time waits pass, which proves the refused releases added nothing to the
    // count.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.WaitFor(0), wrSignaled) << i;
    EXPECT_EQ(s.WaitFor(0), wrTimeout);

    // The constructor rejects a negative initial count, an initial count above the maximum, and a
    // maximum of zero.
    EXPECT_THROW(TSemaphore(-1, 1), EInvalidOperation);
    EXPECT_THROW(TSemaphore(2, 1), EInvalidOperation);
    EXPECT_THROW(TSemaphore(0, 0), EInvalidOperation);
}

TEST(Semaphore, ReleaseOfSeveralWakesAsManyWaiters)
{
    TSemaphore s(0, 10);
    std::atomic<int> passed {0};
    auto waiters = StartWaiters(
        3, [&] { return s.WaitFor(INFINITE); }, passed);
    // Two units for three blocked waiters: two pass, and after Grace the third must still be
    // blocked.
    EXPECT_TRUE(s.Release(2));
    EXPECT_TRUE(Within5s([&] { return passed == 2; }));
    Grace();
    EXPECT_EQ(passed, 2);
    // The last unit frees the third waiter, without which the join below would hang.
    EXPECT_TRUE(s.Release(1));
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(passed, 3);
    // All three units were used by waiters, none is left.
    EXPECT_EQ(s.WaitFor(0), wrTimeout);
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet)
{
    TEvent e(false, false);
    std::atomic<int> woken {0};
    auto waiters = StartWaiters(
        3, [&] { return e.WaitFor(INFINITE); }, woken);
    // After set number i exactly i waiters have passed, and after the grace period still no more
    // than i.
    for (int i = 1; i <= 3; ++i) {
        e.SetEvent();
        ASSERT_TRUE(Within5s([&] { return woken == i; })) << i;
        Grace();
        EXPECT_EQ(woken, i);
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(e.WaitFor(0), wrTimeout);  // every set was used up by a waiter

    // With nobody waiting, sets do not add up: the next wait passes, the one after not.
    e.SetEvent();
    // A second set on an event that is already set changes nothing.
    e.SetEvent();
    EXPECT_EQ(e.WaitFor(0), wrSignaled);
    EXPECT_EQ(e.WaitFor(0), wrTimeout);
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSetUntilReset)
{
    // The first argument chooses manual reset, the second the initial state, as the two initially
    // set events below show.
    TEvent e(true, false);
    std::atomic<int> woken {0};
    auto waiters = StartWaiters(
        3, [&] { return e.WaitFor(INFINITE); }, woken);
    e.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
    // A manual-reset event stays set through any number of waits.
    EXPECT_EQ(e.WaitFor(0), wrSignaled);
    EXPECT_EQ(e.WaitFor(0), wrSignaled);
    e.ResetEvent();
    EXPECT_EQ(e.WaitFor(0), wrTimeout);

    TEvent initiallySet(true, true);
    EXPECT_EQ(initiallySet.WaitFor(0), wrSignaled);
    // An infinite wait on a set event returns at once.
    EXPECT_EQ(initiallySet.WaitFor(INFINITE), wrSignaled);
    TEvent autoInitiallySet(false, true);
    EXPECT_EQ(autoInitiallySet.WaitFor(0), wrSignaled);
    // An auto-reset event that starts set is used up by its first wait.
    EXPECT_EQ(autoInitiallySet.WaitFor(0), wrTimeout);
}

TEST(Mutex, IsRecursiveAndOnlyItsOwnerReleasesIt)
{
    TMutex m;
    // An owner id of 0 means nobody holds the mutex.
    EXPECT_EQ(m.OwnerThreadId(), 0u);
    ASSERT_EQ(m.WaitFor(0), wrSignaled);
    // The owner's second acquisition returns at once and raises the level to 2.
    ASSERT_EQ(m.WaitFor(INFINITE), wrSignaled);
    EXPECT_EQ(m.OwnerThreadId(), GetCurrentThreadId());

    std::thread([&] {
        // Another thread can neither release the mutex nor take it.
        EXPECT_FALSE(m.Release());
        EXPECT_EQ(m.WaitFor(0), wrTimeout);
    }).join();

    EXPECT_TRUE(m.Release());
    std::thread([&] { EXPECT_EQ(m.WaitFor(0), wrTimeout); }).join();  // one level still held
    EXPECT_TRUE(m.Release());
    // A mutex nobody holds cannot be released.
    EXPECT_FALSE(m.Release());
    EXPECT_EQ(m.OwnerThreadId(), 0u);

    // Once free, another thread takes it; it releases it again before ending, so the mutex is not
    // abandoned.
    std::thread([&] {
        EXPECT_EQ(m.WaitFor(0), wrSignaled);
        EXPECT_TRUE(m.Release());
    }).join();

    // TMutex(true) starts owned by the constructing thread.
    TMutex owned(true);
    std::thread([&] { EXPECT_EQ(owned.WaitFor(0), wrTimeout); }).join();
    EXPECT_TRUE(owned.Release());
}

TEST(Mutex, ReleasedByTheOwnerWakesAWaiter)
{
    TMutex m;
    ASSERT_EQ(m.WaitFor(0), wrSignaled);
    std::atomic<bool> got {false};
    std::thread waiter([&] {
        got = m.WaitFor(INFINITE) == wrSignaled;
        // The waiter releases before it ends, so its exit does not abandon the mutex.
        m.Release();
    });
    // Time for the waiter to block; it must not have got the mutex yet.
    Grace();
    EXPECT_FALSE(got);
    EXPECT_TRUE(m.Release());
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(Mutex, OwnerEndingWithoutReleaseAbandonsIt)
{
    TMutex m;
    // Two levels are taken and the thread ends holding both.
    std::thread([&] {
        m.WaitFor(INFINITE);
        m.WaitFor(INFINITE);
    }).join();
    // The first wait after the owner died reports wrAbandoned, yet it does take the mutex at one
    // level.
    EXPECT_EQ(m.WaitFor(0), wrAbandoned);
    EXPECT_EQ(m.OwnerThreadId(), GetCurrentThreadId());
    EXPECT_EQ(m.WaitFor(0), wrSignaled);  // the next level is an ordinary one
    EXPECT_TRUE(m.Release());
    EXPECT_TRUE(m.Release());  // the dead owner's two levels did not carry over
    EXPECT_FALSE(m.Release());

    // A mutex freed by its owner while held is forgotten, not abandoned at the end.
    std::thread([] {
        auto temporary = std::make_unique<TMutex>();
        temporary->WaitFor(0);
    }).join();
}

TEST(Waits, TimedWaitsTimeOutAfterTheirTime)
{
    TEvent autoEvent(false, false), manualEvent(true, false);
    TSemaphore semaphore(0, 1);
    TMutex mutex;
    // held tells the main thread that the owner holds the mutex; done lets the owner release it
    // only after every case has run.
    std::latch held(1), done(1);
    std::thread owner([&] {
        mutex.WaitFor(INFINITE);
        held.count_down();
        done.wait();
        mutex.Release();
    });
    held.wait();

    struct Case {
        const char* Name;
        std::function<TWaitResult(uint32_t)> Wait;
    } cases[] = {
        {"auto-reset event", [&](uint32_t ms) { return autoEvent.WaitFor(ms); }},
        {"manual-reset event", [&](uint32_t ms) { return manualEvent.WaitFor(ms); }},
        {"semaphore", [&](uint32_t ms) { return semaphore.WaitFor(ms); }},
        {"mutex of another thread", [&](uint32_t ms) { return mutex.WaitFor(ms); }},
    };
    for (auto& c : cases) {
        // A zero-time wait must return at once.
        EXPECT_EQ(c.Wait(0), wrTimeout) << c.Name;
        uint32_t start = GetTickCount();
        EXPECT_EQ(c.Wait(50), wrTimeout) << c.Name;
        // At least 40 ms for a 50 ms wait, a 10 ms margin.
        EXPECT_GE(GetTickCount() - start, 40u) << c.Name;
    }
    // Only now may the owner let go, so the mutex case saw another thread's mutex throughout.
    done.count_down();
    owner.join();
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    TCriticalSection cs;
    cs.Enter();
    // The owner's own TryEnter succeeds, raising the level to 2.
    ASSERT_TRUE(cs.TryEnter());
    auto tryFromOther = [&] {
        bool entered = false;
        // The try runs on a new thread, which leaves again if it got in, so the probe never leaves
        // the section held.
        std::thread([&] {
            entered = cs.TryEnter();
            if (entered)
                cs.Leave();
        }).join();
        return entered;
    };
    EXPECT_FALSE(tryFromOther());
    cs.Leave();
    // One Leave of two: a level is still held and others stay out.
    EXPECT_FALSE(tryFromOther());
    cs.Leave();
    EXPECT_TRUE(tryFromOther());
}

TEST(Interlocked, CountsExactlyUnderContention)
{
    std::atomic<int32_t> up {0}, down {0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // 4 threads × 20000 = 80000 each way; a lost update would show as a smaller magnitude.
            for (int k = 0; k < 20000; ++k) {
                InterlockedIncrement(up);
                InterlockedDecrement(down);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(up.load(), 80000);
    EXPECT_EQ(down.load(), -80000);
}

TEST(Interlocked, ReturnValuesAndWrapping)
{
    std::atomic<int32_t> v {5};
    EXPECT_EQ(InterlockedIncrement(v), 6);
    EXPECT_EQ(InterlockedDecrement(v), 5);
    // InterlockedAdd returns the new value, InterlockedExchangeAdd the old one, so adding 0 reads
    // 15.
    EXPECT_EQ(InterlockedAdd(v, 10), 15);
    EXPECT_EQ(InterlockedExchangeAdd(v, 0), 15);
    EXPECT_EQ(InterlockedExchange(v, 7), 15);
    // Arguments are (target, new value, comparand); the old value comes back whether or not it
    // matched.
    EXPECT_EQ(InterlockedCompareExchange(v, 9, 6), 7);  // no match: unchanged
    EXPECT_EQ(v.load(), 7);
    EXPECT_EQ(InterlockedCompareExchange(v, 9, 7), 7);
    EXPECT_EQ(v.load(), 9);

    std::atomic<int32_t> top {INT32_MAX};
    // std::atomic arithmetic wraps, so INT32_MAX + 1 gives INT32_MIN and back.
    EXPECT_EQ(InterlockedIncrement(top), INT32_MIN);
    EXPECT_EQ(InterlockedDecrement(top), INT32_MAX);
    std::atomic<uint32_t> zero {0};
    // On an unsigned counter, 0 - 1 wraps to 0xFFFFFFFF.
    EXPECT_EQ(InterlockedDecrement(zero), 0xFFFFFFFFu);

    int a = 0, b = 0;
    std::atomic<int*> p {&a};
    // The pointer form swaps &a for &b and returns the old pointer.
    EXPECT_EQ(InterlockedCompareExchange(p, &b, &a), &a);
    EXPECT_EQ(p.load(), &b);
}

TEST(ThreadId, NonZeroStableAndDistinctAmongLiveThreads)
{
    const uint32_t mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);

    constexpr int kThreads = 8;
    std::vector<uint32_t> ids(kThreads);
    // The latch keeps all eight threads alive at once, so none can reuse the id of a thread that
    // already ended.
    std::latch allAlive(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ids[i] = GetCurrentThreadId();
            allAlive.arrive_and_wait();
            EXPECT_EQ(GetCurrentThreadId(), ids[i]);
        });
    for (auto& t : threads)
        t.join();
    std::set<uint32_t> distinct(ids.begin(), ids.end());
    distinct.insert(mine);
    // Eight workers plus the main thread give nine distinct ids, none of them 0.
    EXPECT_EQ(distinct.size(), size_t(kThreads + 1));
    EXPECT_EQ(distinct.count(0u), 0u);
}

TEST(Time, TickCountFollowsSleep)
{
    uint32_t before = GetTickCount();
    // Sleep(0) must return.
    Sleep(0);
    Sleep(20);
    uint32_t elapsed = GetTickCount() - before;
    // At least 19 ms after a 20 ms sleep, a 1 ms margin.
    EXPECT_GE(elapsed, 19u);
    // A difference of 0x80000000 or more could only come from an end tick below the start.
    EXPECT_LT(elapsed, 0x80000000u);  // never went backwards
}

}  // namespace
}  // namespace dcs
