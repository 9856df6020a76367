#include "platform/threads/NamedSync.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

using TClock = std::chrono::steady_clock;

// The scheduling state of a process's main thread, or of a thread by its id: 'S' while it
// sleeps in a wait, 'T' once stopped, 'R' while it runs; 0 when it cannot be read.
char ProcessState(pid_t APid)
{
    std::ifstream stat("/proc/" + std::to_string(APid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : 0;
}

// Polls ACondition for up to 10 s.
template <class F> bool Eventually(F ACondition)
{
    for (const auto end = TClock::now() + std::chrono::seconds(10); TClock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        if (ACondition())
            return true;
    return ACondition();
}

// A forked process running a piece of the test; the two sides pass single bytes through
// pipes. The child ends with the code its work returns and is killed and reaped with the
// object, whatever the test did; a child whose parent went quiet ends by itself.
class TChild {
public:
    explicit TChild(const std::function<int(TChild&)>& AWork)
    {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            close(up[0]);
            close(down[1]);
            FIn = down[0];
            FOut = up[1];
            _exit(AWork(*this));
        }
        close(up[1]);
        close(down[0]);
        FIn = up[0];
        FOut = down[1];
    }
    ~TChild()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        close(FIn);
        close(FOut);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    void Say(char AByte) { (void)!write(FOut, &AByte, 1); }
    // The next byte from the other side; 0 when none came within ATimeoutMs.
    char Hear(int ATimeoutMs = 20000)
    {
        pollfd p {FIn, POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, ATimeoutMs) != 1 || read(FIn, &c, 1) != 1)
            return 0;
        return c;
    }
    pid_t Pid() const { return FPid; }
    // The exit code once the child has ended; -1 when a signal ended it.
    int Join()
    {
        int status = 0;
        if (FPid <= 0 || waitpid(FPid, &status, 0) != FPid)
            return -1;
        FPid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
};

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
        // Once the parent sleeps in its wait, so that only the set can end it early.
        for (int i = 0; i < 5000 && ProcessState(getppid()) != 'S'; ++i)
            usleep(1000);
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

    // The set wakes this wait: a wait that runs into its time-out finds the event set too.
    const auto waitStart = TClock::now();
    ASSERT_EQ(event->WaitFor(10000), wrSignaled);
    EXPECT_LT(TClock::now() - waitStart, std::chrono::seconds(5)) << "woken by the set, not by the time-out";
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

// A thread that ends owning a mutex several levels deep takes its levels with it: the
// next owner takes the mutex over once, and its one release frees it. Had it taken on the
// dead owner's count, it would still be the owner after that release, and closing its
// handle would abandon the mutex once more.
TEST(NamedSync, AMutexTakenOverFromADeadOwnerIsFreedByOneRelease)
{
    const std::string name = UniqueName("mutex");
    auto m = TSharedMutex::Open(name, false);
    auto other = TSharedMutex::Open(name, false);
    ASSERT_TRUE(m && other);
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m->WaitFor(0), wrSignaled);
    }).join();
    EXPECT_EQ(m->WaitFor(0), wrAbandoned);
    EXPECT_TRUE(m->Release());
    EXPECT_FALSE(m->Release()) << "held once";
    m.reset();
    EXPECT_EQ(other->WaitFor(0), wrSignaled) << "the handle closed without owning it";
    EXPECT_TRUE(other->Release());
}

// A waiter sleeps in its wait while the owner releases the mutex: it is woken then, not
// by the next look it takes by itself for a dead owner (every 20 ms) or at its time-out.
TEST(NamedSync, AReleaseWakesAWaiterAtOnce)
{
    const std::string name = UniqueName("mutex");
    auto m = TSharedMutex::Open(name, true);
    ASSERT_TRUE(m);
    constexpr int kRounds = 5;
    std::atomic<pid_t> waiterTid {0};
    std::atomic<int> go {-1}, waiting {-1}, taken {-1};  // rounds
    std::atomic<bool> failed {false};
    std::array<TClock::time_point, kRounds> got;
    std::thread waiter([&] {
        auto mine = TSharedMutex::Open(name, false);
        waiterTid = gettid();
        for (int round = 0; round < kRounds && mine; ++round) {
            if (!Eventually([&] { return go == round; }))
                break;
            waiting = round;
            failed = failed || mine->WaitFor(10000) != wrSignaled;
            got[size_t(round)] = TClock::now();
            taken = round;
            mine->Release();
        }
        failed = failed || !mine;
    });
    struct TJoin {
        std::thread& Thread;
        ~TJoin() { Thread.join(); }
    } join {waiter};
    std::vector<double> delays;
    for (int round = 0; round < kRounds; ++round) {
        go = round;
        ASSERT_TRUE(Eventually([&] { return waiting == round && ProcessState(waiterTid) == 'S'; }))
            << "the waiter sleeps in its wait";
        const auto released = TClock::now();
        ASSERT_TRUE(m->Release());
        ASSERT_TRUE(Eventually([&] { return taken == round; }));
        ASSERT_EQ(m->WaitFor(10000), wrSignaled) << "back from the waiter";
        delays.push_back(std::chrono::duration<double, std::milli>(got[size_t(round)] - released).count());
    }
    m->Release();
    EXPECT_FALSE(failed);
    std::sort(delays.begin(), delays.end());
    EXPECT_LT(delays[kRounds / 2], 5) << "the median of " << kRounds << " hand-overs, ms";
}

// A thread that closes the handle it took a mutex through, while it owns the mutex, gives
// it up as abandoned at once; that handle closed by another thread of the process leaves
// the mutex to its owner, whose end abandons it. Either way the threads go on using named
// objects (each call takes shared robust mutexes) and the other process takes the mutex
// over.
TEST(NamedSync, AMutexClosedWhileOwnedIsAbandonedAndItsProcessGoesOn)
{
    for (const bool closedByOwner : {true, false}) {
        SCOPED_TRACE(closedByOwner ? "closed by its owner" : "closed by another thread");
        const std::string mutexName = UniqueName("mutex"), eventName = UniqueName("event");
        auto mutex = TSharedMutex::Open(mutexName, false);
        auto event = TSharedEvent::Open(eventName, true, false);
        ASSERT_TRUE(mutex && event);

        // Goes on with an event and another mutex; true when every call did its part.
        auto useOthers = [&] {
            auto e = TSharedEvent::Open(eventName, true, false);
            auto other = TSharedMutex::Open(UniqueName("other"), false);
            if (!e || !other || other->WaitFor(0) != wrSignaled || !other->Release())
                return false;
            e->SetEvent();
            return e->WaitFor(0) == wrSignaled;
        };
        TChild child([&](TChild& AParent) {
            auto m = TSharedMutex::Open(mutexName, false);
            if (!m)
                return 1;
            if (closedByOwner) {
                // Owned twice over through m; a level through a second handle, given back
                // there, and that handle closed change nothing.
                auto spare = TSharedMutex::Open(mutexName, false);
                if (!spare || m->WaitFor(0) != wrSignaled || m->WaitFor(0) != wrSignaled ||
                    spare->WaitFor(0) != wrSignaled || !spare->Release())
                    return 2;
                spare.reset();
                AParent.Say('o');
                if (AParent.Hear() != 'c')
                    return 3;
                m.reset();
                if (!useOthers())
                    return 4;
            } else {
                std::atomic<int> stage {0};
                bool ok = false;
                std::thread owner([&] {
                    ok = m->WaitFor(0) == wrSignaled;
                    stage = 1;
                    while (stage != 2)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ok = ok && useOthers();
                });  // ends owning it
                while (stage != 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                AParent.Say('o');
                const bool told = AParent.Hear() == 'c';
                m.reset();
                stage = 2;
                owner.join();
                if (!told || !ok)
                    return 5;
            }
            AParent.Say('d');
            return AParent.Hear() == 'x' ? 0 : 6;
        });
        ASSERT_EQ(child.Hear(), 'o');
        EXPECT_EQ(mutex->WaitFor(0), wrTimeout) << "the child owns it";
        child.Say('c');
        ASSERT_EQ(child.Hear(), 'd');
        // The child lives on; the owner's end or its close has given the mutex up.
        EXPECT_EQ(event->WaitFor(0), wrSignaled);
        EXPECT_EQ(mutex->WaitFor(0), wrAbandoned);
        EXPECT_TRUE(mutex->Release());
        EXPECT_FALSE(mutex->Release()) << "held once, not at the depth the child had";
        EXPECT_EQ(mutex->WaitFor(0), wrSignaled) << "abandoned once only";
        EXPECT_TRUE(mutex->Release());
        child.Say('x');
        EXPECT_EQ(child.Join(), 0);
    }
}

// The holders of a name are counted per process: 64 processes share one object, a 65th
// is refused (and makes no object of its own), a second handle of a holding process
// takes no place, and a holder that closes its handle makes room at once.
TEST(NamedSync, AtMost64ProcessesHoldOneName)
{
    const std::string name = UniqueName("crowded");
    auto event = TSharedEvent::Open(name, true, false);
    ASSERT_TRUE(event);
    event->SetEvent();
    std::vector<std::unique_ptr<TChild>> holders;
    for (int i = 0; i < 63; ++i) {
        holders.push_back(std::make_unique<TChild>([&](TChild& AParent) {
            auto e = TSharedEvent::Open(name, false, false);
            AParent.Say(e ? 'y' : 'n');
            if (AParent.Hear() != 'c')
                return 1;
            e.reset();
            AParent.Say('c');
            return AParent.Hear() == 'x' ? 0 : 2;
        }));
        ASSERT_EQ(holders.back()->Hear(), 'y') << i;
    }
    auto second = TSharedEvent::Open(name, false, false);
    EXPECT_TRUE(second) << "this process holds a place already";

    // Answers whether it opened the existing (set) event, twice: before and after 'g'.
    TChild late([&](TChild& AParent) {
        for (int round = 0; round < 2; ++round) {
            if (round == 1 && AParent.Hear() != 'g')
                return 1;
            auto e = TSharedEvent::Open(name, false, false);
            AParent.Say(!e ? 'n' : e->WaitFor(0) == wrSignaled ? 'y' : 'f');
        }
        return 0;
    });
    EXPECT_EQ(late.Hear(), 'n') << "the 65th process";
    holders[0]->Say('c');
    ASSERT_EQ(holders[0]->Hear(), 'c');
    late.Say('g');
    EXPECT_EQ(late.Hear(), 'y') << "the place the closed handle freed";
    EXPECT_EQ(late.Join(), 0);
    for (auto& h : holders)
        h->Say('x');
    EXPECT_EQ(holders[0]->Join(), 0);
}

// A manual-reset event set in one process releases every process waiting on it, even
// when it is reset before any of them runs again, and stays set for every wait until it
// is reset. Each wait must end well inside its time-out: a waiter that was not woken
// would pass at the time-out too.
TEST(NamedSync, ASetManualResetEventReleasesEveryWaitingProcessAndStaysSet)
{
    const std::string name = UniqueName("manual");
    auto event = TSharedEvent::Open(name, true, false);
    ASSERT_TRUE(event);
    constexpr uint32_t kTimeoutMs = 10000;
    std::vector<std::unique_ptr<TChild>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::make_unique<TChild>([&](TChild& AParent) {
            auto e = TSharedEvent::Open(name, false, false);
            if (!e)
                return 1;
            AParent.Say('r');
            const auto start = TClock::now();
            const bool woken = e->WaitFor(kTimeoutMs) == wrSignaled &&
                TClock::now() - start < std::chrono::milliseconds(kTimeoutMs / 2);
            AParent.Say(woken ? 'y' : 'n');
            if (AParent.Hear() != 'g')
                return 2;
            AParent.Say(e->WaitFor(0) == wrSignaled ? 'y' : 'n');
            return 0;
        }));
    auto all = [&](char AState) {
        return Eventually([&] {
            for (auto& w : waiters)
                if (ProcessState(w->Pid()) != AState)
                    return false;
            return true;
        });
    };
    for (auto& w : waiters)
        ASSERT_EQ(w->Hear(), 'r');
    auto signalAll = [&](int ASignal) {
        for (auto& w : waiters)
            kill(w->Pid(), ASignal);
    };
    // Every waiter sleeps in its wait; stopped there, none can look at the event before
    // it has been reset again. A waiter seen asleep once may have been asleep on the
    // event's lock, on its way into the wait: stopped just after it took the lock, it would
    // keep the set below waiting for ever, and stopped before, it would begin its wait only
    // after the set. So the waiters must be seen asleep at every look for 50 ms on end
    // (the lock is held for moments), and a look at the event, which takes the lock, is
    // made on a thread of its own: when it cannot end, the stop is undone and made again.
    auto asleep = [&] {
        int looks = 0;
        return Eventually([&] {
            bool each = true;
            for (auto& w : waiters)
                each = each && ProcessState(w->Pid()) == 'S';
            looks = each ? looks + 1 : 0;
            return looks >= 50;
        });
    };
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 20) << "a waiter kept being stopped with the event's lock";
        ASSERT_TRUE(asleep());
        signalAll(SIGSTOP);
        ASSERT_TRUE(all('T'));
        auto look = std::async(std::launch::async, [&] { event->WaitFor(0); });
        if (look.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
            break;
        signalAll(SIGCONT);
        if (look.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            signalAll(SIGKILL);  // the lock of a dead holder is taken over: the look ends
            FAIL() << "a waiter kept the event's lock once it ran again";
        }
    }
    event->SetEvent();
    event->ResetEvent();
    signalAll(SIGCONT);
    for (auto& w : waiters)
        EXPECT_EQ(w->Hear(), 'y') << "released by the set";

    event->SetEvent();
    for (auto& w : waiters)
        w->Say('g');
    for (auto& w : waiters)
        EXPECT_EQ(w->Hear(), 'y') << "still set";
    for (auto& w : waiters)
        EXPECT_EQ(w->Join(), 0);
    EXPECT_EQ(event->WaitFor(0), wrSignaled);
    event->ResetEvent();
    EXPECT_EQ(event->WaitFor(0), wrTimeout);
}

// Only the thread that took the mutex releases it, once for each time it took it; other
// threads of its process and other processes are refused and change nothing.
TEST(NamedSync, OnlyTheOwnerReleasesAMutexAndAsOftenAsItTookIt)
{
    const std::string name = UniqueName("mutex");
    auto mutex = TSharedMutex::Open(name, false);
    ASSERT_TRUE(mutex);
    // The child takes ('w') or releases ('r') on request and answers with the result.
    TChild child([&](TChild& AParent) {
        auto m = TSharedMutex::Open(name, false);
        for (char c; m && (c = AParent.Hear()) != 0 && c != 'x';)
            AParent.Say(c == 'w' ? char('0' + m->WaitFor(0)) : m->Release() ? '1' : '0');
        return m ? 0 : 1;
    });
    enum TActor {
        aParent,
        aParentsOtherThread,
        aChild
    };
    auto take = [&](TActor AWho) {
        if (AWho == aChild) {
            child.Say('w');
            return int(child.Hear() - '0');
        }
        TWaitResult r = wrError;
        if (AWho == aParent)
            r = mutex->WaitFor(0);
        else
            std::thread([&] { r = mutex->WaitFor(0); }).join();
        return int(r);
    };
    auto release = [&](TActor AWho) {
        if (AWho == aChild) {
            child.Say('r');
            return child.Hear() == '1';
        }
        bool r = false;
        if (AWho == aParent)
            r = mutex->Release();
        else
            std::thread([&] { r = mutex->Release(); }).join();
        return r;
    };
    const struct {
        TActor Who;
        bool Take;
        int Expected;  // a TWaitResult for a take, 1 or 0 for a release
    } steps[] = {
        {aChild, true, wrSignaled},
        {aChild, true, wrSignaled},  // recursive
        {aParent, true, wrTimeout},
        {aParent, false, 0},  // not the owner
        {aChild, false, 1},
        {aParent, true, wrTimeout},  // still held once
        {aChild, false, 1},
        {aChild, false, 0},  // no longer held
        {aParent, true, wrSignaled},
        {aParentsOtherThread, false, 0},  // the owner's process, not its thread
        {aChild, true, wrTimeout},
        {aParent, false, 1},  // the refused release changed nothing
        {aParent, false, 0},
        {aChild, true, wrSignaled},
        {aChild, false, 1},
    };
    int i = 0;
    for (const auto& s : steps) {
        const int got = s.Take ? take(s.Who) : int(release(s.Who));
        EXPECT_EQ(got, s.Expected) << "step " << i++;
    }
    child.Say('x');
    EXPECT_EQ(child.Join(), 0);
}

}  // namespace
}  // namespace dcs
