/*
 * Tests for the event, semaphore, mutex and critical-section wrappers. They cover zero and
 * infinite timeouts, auto versus manual reset, the semaphore's maximum, and mutex ownership and
 * recursion, including a mutex taken by a thread that has ended. They also check what happens when
 * a name is already held by an object of another kind, and which handles are set. Each test only
 * builds its objects and checks return values, so the tests share no state beyond the process-wide
 * names.
 */
#include "components/pins/PNSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace dcs {
namespace {

TEST(PNSync, ZeroTimeoutsPollWithoutBlocking)
{
    // Manual reset, initially unsignalled: a zero wait polls and returns false until Signal.
    TPNEvent ev(true, false);
    EXPECT_FALSE(ev.WaitFor(0));
    ev.Signal();
    EXPECT_TRUE(ev.WaitFor(0));
    EXPECT_TRUE(ev.WaitFor(0)) << "manual reset stays signalled";
    ev.Reset();
    EXPECT_FALSE(ev.WaitFor(0));

    // Starts at 0 with a maximum of 2: Increment(2) reaches 2, and a further Increment(1) would
    // make 3, so it is refused and leaves the count at 2.
    TPNSemaphore sem(0, 2);
    EXPECT_FALSE(sem.Decrement(0));
    EXPECT_TRUE(sem.Increment(2));
    EXPECT_FALSE(sem.Increment(1)) << "past the maximum";
    EXPECT_TRUE(sem.Decrement(0));
    EXPECT_TRUE(sem.Decrement(0));
    EXPECT_FALSE(sem.Decrement(0)) << "the refused increment added nothing";
}

TEST(PNSync, AutoResetEventReleasesOneWaiterPerSignal)
{
    // Auto reset with two waiters: each Signal lets exactly one through, so the count goes 1, then
    // 2 only after the second Signal.
    TPNEvent ev(false, false);
    std::atomic<int> woken {0};
    std::thread t1([&] { woken += ev.WaitFor(INFINITE); });
    std::thread t2([&] { woken += ev.WaitFor(INFINITE); });
    ev.Signal();
    while (woken.load() < 1)
        std::this_thread::yield();
    // The 50 ms wait times out because the woken waiter consumed the signal; a manual-reset event
    // would return true here.
    EXPECT_FALSE(ev.WaitFor(50)) << "the event reset itself";
    EXPECT_EQ(woken.load(), 1);
    ev.Signal();
    t1.join();
    t2.join();
    EXPECT_EQ(woken.load(), 2);
}

TEST(PNSync, AbandonedMutexIsAcquiredAndOwned)
{
    TPNMutex m(false);
    // The thread ends still owning the mutex, so the next Acquire finds it abandoned and takes
    // ownership.
    std::thread([&] { ASSERT_TRUE(m.Acquire(INFINITE)); }).join();
    EXPECT_TRUE(m.Acquire(1000));
    EXPECT_TRUE(m.Release());
    EXPECT_FALSE(m.Release()) << "no longer owned";
}

TEST(PNSync, MutexIsRecursiveAndOnlyItsOwnerReleasesIt)
{
    TPNMutex m(true);
    EXPECT_TRUE(m.Acquire(0));
    bool other = true;
    // Acquire(10) times out because this thread owns the mutex, and Release fails because the
    // other thread is not the owner, so other ends false.
    std::thread([&] { other = m.Acquire(10) || m.Release(); }).join();
    EXPECT_FALSE(other);
    // Two releases match the initial ownership from the constructor and the Acquire(0); a third
    // finds nothing owned.
    EXPECT_TRUE(m.Release());
    EXPECT_TRUE(m.Release());
    EXPECT_FALSE(m.Release());
}

// A name already used by an event cannot make a mutex or a semaphore: the wrapper is
// left without one, and waiting on it fails rather than counting as acquired.
TEST(PNSync, FailedWaitIsNotAcquired)
{
    // The process id keeps names from colliding between test processes running at once.
    const std::string name = "pnsync-shared-name-" + std::to_string(getpid());
    auto ev = TPNEvent::CreateNamed(name, true, false);
    auto same = TPNEvent::CreateNamed(name, true, false);
    same->Signal();
    EXPECT_TRUE(ev->WaitFor(0)) << "one name, one event";

    auto m = TPNMutex::CreateNamed(name, false);
    EXPECT_FALSE(m->Acquire(0));
    EXPECT_FALSE(m->Acquire(INFINITE));
    EXPECT_FALSE(m->Release());
    auto sem = TPNSemaphore::CreateNamed(name, 1, 1);
    EXPECT_FALSE(sem->Decrement(INFINITE));
    EXPECT_FALSE(sem->Increment(1));

    // An initial count of 3 above the maximum of 1 makes no semaphore.
    TPNSemaphore bad(3, 1);
    EXPECT_FALSE(bad.Decrement(INFINITE));
    EXPECT_FALSE(bad.Increment(1));
}

// The handle tells whether the object was made: set, and its own, for every event and
// semaphore made with or without a name; 0 where the creation failed.
TEST(PNSync, HandleIsSetExactlyWhenTheObjectWasMade)
{
    // The mutex made first under this name makes the later event and semaphore under the same name
    // fail.
    const std::string name = "pnsync-handle-" + std::to_string(getpid());
    auto mutex = TPNMutex::CreateNamed(name, false);  // the name now holds a mutex
    TPNEvent event(true, false);
    TPNSemaphore sem(0, 1), badSem(2, 1);
    auto namedEvent = TPNEvent::CreateNamed(name + "-event", true, false);
    auto namedSem = TPNSemaphore::CreateNamed(name + "-sem", 0, 1);
    auto clashingEvent = TPNEvent::CreateNamed(name, true, false);
    auto clashingSem = TPNSemaphore::CreateNamed(name, 0, 1);
    const struct {
        const char* What;
        std::uintptr_t Handle;
        bool Made;
    } rows[] = {
        {"event", event.GetHandle(), true},
        {"named event", namedEvent->GetHandle(), true},
        {"event under a mutex's name", clashingEvent->GetHandle(), false},
        {"semaphore", sem.GetHandle(), true},
        {"named semaphore", namedSem->GetHandle(), true},
        {"semaphore under a mutex's name", clashingSem->GetHandle(), false},
        {"semaphore with impossible counts", badSem.GetHandle(), false},
    };
    // Every handle that was made must differ from all the others.
    std::set<std::uintptr_t> seen;
    for (const auto& r : rows) {
        EXPECT_EQ(r.Handle != 0, r.Made) << r.What;
        if (r.Made) {
            EXPECT_TRUE(seen.insert(r.Handle).second) << r.What;
        }
    }
}

TEST(PNSync, CriticalSectionIsRecursiveAndTheScopedLockLeavesOnException)
{
    TPNCriticalSection cs;
    // Both scoped locks leave during unwinding; if either stayed held, the other thread's Enter
    // would block and the join would never return.
    try {
        TPNCriticalSectionLock outer(cs);
        TPNCriticalSectionLock inner(cs);
        throw std::runtime_error("leave early");
    } catch (const std::runtime_error&) {
    }
    bool entered = false;
    std::thread([&] {
        cs.Enter();
        entered = true;
        cs.Leave();
    }).join();
    EXPECT_TRUE(entered);
}

}  // namespace
}  // namespace dcs
