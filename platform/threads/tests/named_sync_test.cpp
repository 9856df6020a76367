#include "platform/threads/NamedSync.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace dcs {
namespace {

// Names of their own for every run, so that test runs side by side share nothing.
std::string UniqueName(const std::string& AWhat)
{
    static std::atomic<int> counter {0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "Local\\dcs-test-" + AWhat + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
        std::to_string(now);
}

bool Exists(const TSharedSyncObject& AObject) { return access(("/dev/shm" + AObject.SystemName()).c_str(), F_OK) == 0; }

TEST(NamedSync, NamesMapIntoTheSystemsNameSpace)
{
    const std::string user = std::to_string(getuid());
    EXPECT_EQ(SharedSyncObjectName("Local\\Dcs.Updater"), "/dcs-sync." + user + ".Dcs.Updater");
    EXPECT_EQ(SharedSyncObjectName("Global\\Dcs.Updater"), SharedSyncObjectName("Dcs.Updater"));
    EXPECT_EQ(SharedSyncObjectName("a/b c\\d%"), "/dcs-sync." + user + ".a%2Fb%20c%5Cd%25");
    EXPECT_NE(SharedSyncObjectName("upper"), SharedSyncObjectName("UPPER"));  // names keep their case
    const std::string longA(400, 'a'), longB = std::string(399, 'a') + "b";
    EXPECT_LE(SharedSyncObjectName(longA).size(), 254u);
    EXPECT_NE(SharedSyncObjectName(longA), SharedSyncObjectName(longB));
}

// Two processes share an event, a semaphore and a mutex by name; the mutex of a process
// that was killed holding it is taken over as abandoned, and once every handle is closed
// nothing is left in the system's name space.
TEST(NamedSync, ProcessesShareObjectsByNameAndAKilledOwnerAbandonsItsMutex)
{
    const std::string eventName = UniqueName("event"), semName = UniqueName("sem"), mutexName = UniqueName("mutex");
    auto event = TSharedEvent::Open(eventName, false, false);
    auto sem = TSharedSemaphore::Open(semName, 0, 5);
    auto mutex = TSharedMutex::Open(mutexName, false);
    ASSERT_TRUE(event && sem && mutex);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the objects by name, takes the mutex, counts twice, signals and
        // waits to be killed.
        auto e = TSharedEvent::Open(eventName, false, false);
        auto s = TSharedSemaphore::Open(semName, 0, 5);
        auto m = TSharedMutex::Open(mutexName, false);
        if (!e || !s || !m || m->WaitFor(0) != wrSignaled || !s->Release(2))
            _exit(1);
        e->SetEvent();
        for (;;)
            pause();
    }
    // Whatever happens below, the child does not outlive the test.
    struct TReap {
        pid_t Pid;
        ~TReap()
        {
            if (Pid > 0) {
                kill(Pid, SIGKILL);
                waitpid(Pid, nullptr, 0);
            }
        }
    } reap {child};

    ASSERT_EQ(event->WaitFor(10000), wrSignaled);
    EXPECT_EQ(event->WaitFor(0), wrTimeout) << "an auto-reset event resets itself";
    EXPECT_EQ(sem->WaitFor(0), wrSignaled);
    EXPECT_EQ(sem->WaitFor(0), wrSignaled);
    EXPECT_EQ(sem->WaitFor(0), wrTimeout);
    EXPECT_EQ(mutex->WaitFor(50), wrTimeout) << "the child owns it";
    EXPECT_FALSE(mutex->Release());

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    reap.Pid = 0;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before it was killed";
    EXPECT_EQ(mutex->WaitFor(5000), wrAbandoned);
    EXPECT_TRUE(mutex->Release());
    EXPECT_EQ(mutex->WaitFor(0), wrSignaled) << "abandoned once only";
    EXPECT_TRUE(mutex->Release());

    // The killed child never closed its handles; the last handle here removes each name.
    for (TSharedSyncObject* o : {static_cast<TSharedSyncObject*>(event.get()), static_cast<TSharedSyncObject*>(sem.get()),
                                 static_cast<TSharedSyncObject*>(mutex.get())})
        EXPECT_TRUE(Exists(*o));
    const std::string path = "/dev/shm" + mutex->SystemName();
    event.reset();
    sem.reset();
    mutex.reset();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_NE(access(("/dev/shm" + SharedSyncObjectName(eventName)).c_str(), F_OK), 0);
    EXPECT_NE(access(("/dev/shm" + SharedSyncObjectName(semName)).c_str(), F_OK), 0);
}

TEST(NamedSync, OneNameOneObjectWhileAnyHandleLives)
{
    const std::string name = UniqueName("shared");
    auto a = TSharedEvent::Open(name, true, false);
    auto b = TSharedEvent::Open(name, false, true);  // exists: keeps its kind and state
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->WaitFor(0), wrTimeout);
    a->SetEvent();
    EXPECT_EQ(b->WaitFor(0), wrSignaled);
    EXPECT_EQ(b->WaitFor(0), wrSignaled) << "manual reset stays signalled";
    // The name holds an event: no mutex or semaphore opens under it.
    EXPECT_FALSE(TSharedMutex::Open(name, false));
    EXPECT_FALSE(TSharedSemaphore::Open(name, 0, 1));
    a.reset();
    EXPECT_TRUE(Exists(*b));
    b.reset();
    // Opened again after the last handle: made afresh with the state given now.
    auto c = TSharedEvent::Open(name, false, true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->WaitFor(0), wrSignaled);
    EXPECT_EQ(c->WaitFor(0), wrTimeout);
}

TEST(NamedSync, SemaphoreCountsAndMutexOwnership)
{
    EXPECT_FALSE(TSharedSemaphore::Open(UniqueName("bad"), 3, 1));
    EXPECT_FALSE(TSharedSemaphore::Open(UniqueName("bad"), 0, 0));
    auto sem = TSharedSemaphore::Open(UniqueName("sem"), 1, 2);
    ASSERT_TRUE(sem);
    EXPECT_FALSE(sem->Release(2)) << "past the maximum";
    EXPECT_TRUE(sem->Release(1));
    EXPECT_EQ(sem->WaitFor(0), wrSignaled);
    EXPECT_EQ(sem->WaitFor(0), wrSignaled);
    EXPECT_EQ(sem->WaitFor(20), wrTimeout);

    // Made owned by this thread: recursive here, not for another thread, which gets it
    // abandoned once this thread has ended without releasing it.
    const std::string name = UniqueName("mutex");
    TWaitResult other = wrError, afterEnd = wrError;
    auto m = TSharedMutex::Open(name, true);
    ASSERT_TRUE(m);
    std::thread([&] {
        auto same = TSharedMutex::Open(name, true);  // exists: not owned by this thread
        other = same->WaitFor(0);
    }).join();
    EXPECT_EQ(other, wrTimeout);
    EXPECT_EQ(m->WaitFor(0), wrSignaled);
    EXPECT_TRUE(m->Release());
    EXPECT_TRUE(m->Release());
    EXPECT_FALSE(m->Release());
    std::thread([&] { EXPECT_EQ(m->WaitFor(0), wrSignaled); }).join();
    std::thread([&] { afterEnd = m->WaitFor(1000); }).join();
    EXPECT_EQ(afterEnd, wrAbandoned);
    // The new owner ended too; a waiter here wakes once it is abandoned.
    EXPECT_EQ(m->WaitFor(INFINITE), wrAbandoned);
    EXPECT_TRUE(m->Release());
}

TEST(NamedSync, AReleaseWakesAWaiterAtOnce)
{
    const std::string name = UniqueName("mutex");
    auto m = TSharedMutex::Open(name, true);
    auto ev = TSharedEvent::Open(UniqueName("event"), true, false);
    ASSERT_TRUE(m && ev);
    std::atomic<bool> got {false};
    std::thread waiter([&] {
        auto mine = TSharedMutex::Open(name, false);
        got = mine->WaitFor(5000) == wrSignaled;
        mine->Release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got);
    EXPECT_TRUE(m->Release());
    waiter.join();
    EXPECT_TRUE(got);
}

}  // namespace
}  // namespace dcs
