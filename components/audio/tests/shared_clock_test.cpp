// Clock threads shared by the generators of one period: one run per member per period, in
// join order, on one thread per period; leaving waits only for the member's own run.
#include "components/audio/SGSharedClock.h"

#include "components/audio/SGClockLanes.h"

#include "platform/mmtimer/MMTimer.h"
#include "platform/threads/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>

namespace dcs {
namespace {

using MemberPtr = std::unique_ptr<TSGSharedClockMember>;

// What the members did, in order, and on which threads.
struct Runs {
    std::mutex Mutex;
    std::vector<std::string> Names;
    std::vector<uint32_t> Threads;

    TSGClockGenEvent Event(std::string AName)
    {
        return [this, AName] {
            std::lock_guard lock(Mutex);
            Names.push_back(AName);
            Threads.push_back(GetCurrentThreadId());
        };
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(Mutex);
        return std::exchange(Names, {});
    }
};

// Whether a thread of this process has the name (as the system keeps it).
bool ThreadNamed(const std::string& AName)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == AName)
            return true;
    }
    return false;
}

void RunFor(TManualMMTimer& ATimer, int ATicks)
{
    for (int i = 0; i < ATicks; ++i) {
        ATimer.Tick();
        ASSERT_TRUE(ATimer.WaitUntilIdle());
    }
}

constexpr int64_t kPeriod = 50000;  // 5 ms: one run per member every 5 ticks (the 6th for the first)

TEST(SharedClock, EveryMemberRunsOncePerPeriodInJoinOrderOnOneThreadPerPeriod)
{
    TManualMMTimer timer;
    Runs runs;
    TComponent owner(nullptr);
    owner.SetName("sg1");
    MemberPtr a(TSGSharedClockMember::Create(&owner, kPeriod, runs.Event("a")));
    MemberPtr b(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("b")));
    MemberPtr other(TSGSharedClockMember::Create(nullptr, 2 * kPeriod, runs.Event("other")));
    MemberPtr c(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("c")));
    EXPECT_EQ(TSGSharedClockMember::SharedClocks(), 2);
    EXPECT_EQ(TSGSharedClockMember::Members(kPeriod), 3);
    EXPECT_EQ(TSGClockGen::LiveClocks(), 2);

    RunFor(timer, 6);
    EXPECT_EQ(runs.Take(), (std::vector<std::string> {"a", "b", "c"}));
    RunFor(timer, 5);
    const std::vector<std::string> second = runs.Take();
    EXPECT_EQ(std::count(second.begin(), second.end(), "other"), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), "a"), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), "c"), 1);
    {
        std::lock_guard lock(runs.Mutex);
        std::set<uint32_t> threads(runs.Threads.begin(), runs.Threads.end());
        EXPECT_EQ(threads.size(), 2u) << "one thread per period";
    }
    // The shared thread is named after its first member's component.
    EXPECT_TRUE(ThreadNamed("sg1.TSGClockGen"));

    // A late wake-up runs every member once per missed period, no more.
    for (int i = 0; i < 10; ++i)
        timer.Tick();
    ASSERT_TRUE(timer.WaitUntilIdle());
    const std::vector<std::string> late = runs.Take();
    EXPECT_EQ(std::count(late.begin(), late.end(), "a"), 2);
    EXPECT_EQ(std::count(late.begin(), late.end(), "b"), 2);

    a.reset();
    b.reset();
    c.reset();
    EXPECT_EQ(TSGSharedClockMember::SharedClocks(), 1);
    other.reset();
    EXPECT_EQ(TSGSharedClockMember::SharedClocks(), 0) << "the last member ends the thread";
    EXPECT_EQ(TSGClockGen::LiveClocks(), 0);
    EXPECT_FALSE(MasterClockRunning());
}

TEST(SharedClock, AMemberLeavingBeforeTheCursorSkipsNobodyAndNeverRunsAgain)
{
    TManualMMTimer timer;
    Runs runs;
    MemberPtr a(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("a")));
    std::atomic<bool> dropA {true};
    MemberPtr b(TSGSharedClockMember::Create(nullptr, kPeriod, [&] {
        runs.Event("b")();
        // Leaving on the clock thread itself, in the middle of a round.
        if (dropA.exchange(false))
            a.reset();
    }));
    MemberPtr c(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("c")));
    RunFor(timer, 6);
    EXPECT_EQ(runs.Take(), (std::vector<std::string> {"a", "b", "c"}));
    RunFor(timer, 5);
    EXPECT_EQ(runs.Take(), (std::vector<std::string> {"b", "c"}));
}

// Members that join a running clock enter at the next period behind those that stay, in
// the order they joined; one that leaves before its first period never runs.
TEST(SharedClock, JoiningMembersEnterBehindThoseThatStayInJoinOrder)
{
    TManualMMTimer timer;
    Runs runs;
    MemberPtr a(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("a")));
    MemberPtr b(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("b")));
    RunFor(timer, 6);
    EXPECT_EQ(runs.Take(), (std::vector<std::string> {"a", "b"}));
    MemberPtr z(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("z")));
    MemberPtr gone(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("gone")));
    MemberPtr y(TSGSharedClockMember::Create(nullptr, kPeriod, runs.Event("y")));
    gone.reset();
    a.reset();
    EXPECT_EQ(TSGSharedClockMember::Members(kPeriod), 3);
    RunFor(timer, 5);
    EXPECT_EQ(runs.Take(), (std::vector<std::string> {"b", "z", "y"}));
    RunFor(timer, 5);
    EXPECT_EQ(runs.Take(), (std::vector<std::string> {"b", "z", "y"}));
}

TEST(SharedClock, LeavingWaitsForTheMembersOwnRunOnly)
{
    TManualMMTimer timer;
    TEvent entered(true, false), release(true, false);
    std::atomic<int> slowRuns {0};
    MemberPtr slow(TSGSharedClockMember::Create(nullptr, kPeriod, [&] {
        entered.SetEvent();
        release.WaitFor(INFINITE);
        ++slowRuns;
    }));
    std::atomic<int> quickRuns {0};
    MemberPtr quick(TSGSharedClockMember::Create(nullptr, kPeriod, [&] { ++quickRuns; }));
    MemberPtr before(TSGSharedClockMember::Create(nullptr, kPeriod, [] {}));

    for (int i = 0; i < 6; ++i)
        timer.Tick();
    ASSERT_EQ(entered.WaitFor(5000), wrSignaled);
    // Another member leaves at once while the slow one runs.
    before.reset();
    std::atomic<bool> left {false};
    std::thread leaver([&] {
        slow.reset();
        left = true;
    });
    Sleep(50);
    EXPECT_FALSE(left.load()) << "the slow member is still running";
    release.SetEvent();
    leaver.join();
    EXPECT_TRUE(left.load());
    EXPECT_EQ(slowRuns.load(), 1);
    ASSERT_TRUE(timer.WaitUntilIdle());
    EXPECT_EQ(quickRuns.load(), 1) << "the round went on after the slow member";
}

double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Work of AMs of CPU time, however slow the build or busy the machine.
void Burn(double AMs)
{
    const double until = ThreadCpuMs() + AMs;
    while (ThreadCpuMs() < until) {}
}

TEST(SharedClock, ALoadedClockSpreadsOverCoresAndJoinsAgainWhenTheLoadFalls)
{
    if (TSGClockLanes::MaxThreads() < 2)
        GTEST_SKIP() << "one core";
    TManualMMTimer timer;
    constexpr int kMembers = 8;
    std::atomic<bool> heavy {true};
    std::array<std::atomic<int>, kMembers> runs {};
    std::array<std::atomic<bool>, kMembers> inRun {};
    std::atomic<int> overlaps {0};
    Runs threads;
    std::vector<MemberPtr> members;
    for (int i = 0; i < kMembers; ++i)
        members.emplace_back(TSGSharedClockMember::Create(nullptr, kPeriod, [&, i] {
            if (inRun[size_t(i)].exchange(true))
                ++overlaps;
            ++runs[size_t(i)];
            threads.Event("")();
            if (heavy)
                Burn(1.0);  // 8 ms of work in each 5 ms period
            inRun[size_t(i)] = false;
        }));
    auto periods = [&](int ACount) {
        for (int i = 0; i < ACount; ++i)
            RunFor(timer, 5);
    };
    auto eachRanOncePerPeriod = [&] {
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), runs[0].load());
    };
    RunFor(timer, 1);
    periods(20);
    const int spread = TSGSharedClockMember::Threads(kPeriod);
    EXPECT_GT(spread, 1);
    EXPECT_LE(spread, TSGClockLanes::MaxThreads());
    eachRanOncePerPeriod();
    {
        std::lock_guard lock(threads.Mutex);
        EXPECT_GT(std::set<uint32_t>(threads.Threads.begin(), threads.Threads.end()).size(), 1u);
    }

    heavy = false;
    periods(100);
    EXPECT_EQ(TSGSharedClockMember::Threads(kPeriod), spread) << "a short calm keeps the threads";
    // Looked at after every period: the round after the helpers end can itself be slow
    // (ending threads costs the sanitizer builds milliseconds of the next round), and a
    // slow round rightly calls helpers back.
    int joinedAt = 0;
    for (int i = 101; i <= 420 && !joinedAt; ++i) {
        periods(1);
        if (TSGSharedClockMember::Threads(kPeriod) == 1)
            joinedAt = i;
    }
    EXPECT_GE(joinedAt, 390) << "two seconds of calm, not less";
    EXPECT_LE(joinedAt, 410) << "two seconds of calm, not much more";
    periods(420 - joinedAt);
    eachRanOncePerPeriod();
    EXPECT_EQ(runs[0].load(), 440);
    EXPECT_EQ(overlaps.load(), 0);
}

// A round now and then that takes many periods' CPU time (a page-fault storm, a host that
// takes the core away) is no lasting load: helpers would only add their wake-ups to every
// round after it.
TEST(SharedClock, ALoneSlowRoundCallsNoHelpers)
{
    if (TSGClockLanes::MaxThreads() < 2)
        GTEST_SKIP() << "one core";
    TManualMMTimer timer;
    std::atomic<int> round {0};
    std::vector<MemberPtr> members;
    for (int i = 0; i < 8; ++i)
        members.emplace_back(TSGSharedClockMember::Create(nullptr, kPeriod, [&, i] {
            if (i == 0 && round++ % 10 == 5)
                Burn(40.0);  // eight periods' work in one round
        }));
    RunFor(timer, 1);
    int most = 1;
    for (int i = 0; i < 100; ++i) {
        RunFor(timer, 5);
        most = std::max(most, TSGSharedClockMember::Threads(kPeriod));
    }
    EXPECT_EQ(most, 1);
    EXPECT_GE(round.load(), 100);
}

// The calling thread, and the threads it starts from now on, on the first ACores cores it
// may use; as before once this goes. Ok() is false where there are fewer.
class PinnedToCores {
public:
    explicit PinnedToCores(int ACores)
    {
        CPU_ZERO(&FSaved);
        if (sched_getaffinity(0, sizeof FSaved, &FSaved) != 0 || CPU_COUNT(&FSaved) < ACores)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, n = 0; n < ACores; ++cpu)
            if (CPU_ISSET(cpu, &FSaved)) {
                CPU_SET(cpu, &set);
                ++n;
            }
        FOk = sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~PinnedToCores()
    {
        if (FOk)
            sched_setaffinity(0, sizeof FSaved, &FSaved);
    }
    bool Ok() const { return FOk; }

private:
    cpu_set_t FSaved;
    bool FOk = false;
};

// On two cores a load that asks for four threads gets two, and each thread takes the
// period's members in pieces of an eighth of its share: 64 members, pieces of 4. The
// thread that takes the first piece is held in its first member until another thread has
// run one, so that other thread took the second piece.
TEST(SharedClock, OnTwoCoresTwoThreadsTakeThePeriodInPiecesOfAnEighthOfTheirShare)
{
    PinnedToCores pinned(2);
    if (!pinned.Ok())
        GTEST_SKIP() << "fewer than two cores";
    TManualMMTimer timer;
    constexpr int kMembers = 64;
    std::atomic<bool> probe {false};
    TEvent otherRan(true, false);
    std::array<std::atomic<uint32_t>, kMembers> threadOf {};
    std::vector<MemberPtr> members;
    for (int i = 0; i < kMembers; ++i)
        members.emplace_back(TSGSharedClockMember::Create(nullptr, kPeriod, [&, i] {
            if (!probe) {
                Burn(0.1);  // 6.4 ms of work in each 5 ms period: four threads' worth
                return;
            }
            threadOf[size_t(i)] = GetCurrentThreadId();
            if (i == 0)
                otherRan.WaitFor(2000);
            else
                otherRan.SetEvent();
        }));
    RunFor(timer, 1);
    for (int i = 0; i < 10; ++i)
        RunFor(timer, 5);
    EXPECT_EQ(TSGSharedClockMember::Threads(kPeriod), 2) << "no more threads than cores";
    probe = true;
    RunFor(timer, 5);
    members.clear();
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(threadOf[i].load(), threadOf[0].load()) << "member " << i;
    EXPECT_NE(threadOf[4].load(), threadOf[0].load());
    for (size_t i = 5; i < 8; ++i)
        EXPECT_EQ(threadOf[i].load(), threadOf[4].load()) << "member " << i;
}

// Helpers end once fewer threads would have done for two seconds of periods (400 of
// 5 ms) on end: a period that needs the threads there are, or more, starts the count
// again, and so does each step down. The load of a period counts through the median of
// the last eight: a change shows from its fifth period on, as the counts below take in.
TEST(SharedClock, EachStepDownWaitsForTwoSecondsOfCalmOnEnd)
{
    // The work of a period: none, half a thread's, 1.2 threads'.
    enum class Load {
        Zero,
        Mid,
        Heavy
    };
    struct Phase {
        Load Level;
        int Periods;
        int ThreadsAfter;
    };
    struct Case {
        const char* Name;
        int Cores;
        std::vector<Phase> Phases;
    };
    const Case cases[] = {
        {"a load beyond the threads",
         2,
         {{Load::Heavy, 10, 2}, {Load::Zero, 200, 2}, {Load::Heavy, 10, 2}, {Load::Zero, 395, 2}, {Load::Zero, 15, 1}}},
        {"a load the threads carry",
         2,
         {{Load::Heavy, 10, 2}, {Load::Zero, 200, 2}, {Load::Mid, 10, 2}, {Load::Zero, 395, 2}, {Load::Zero, 15, 1}}},
        // The count runs from the fifth period after the load; at its 400th (the 404th
        // after the load) the median is the half load of the 397th to 400th, which two
        // threads carry, and from the 405th on none: the second step waits 400 periods.
        {"a step down to two threads, then to one",
         3,
         {{Load::Heavy, 10, 3},
          {Load::Zero, 396, 3},
          {Load::Mid, 4, 3},
          {Load::Zero, 3, 3},
          {Load::Zero, 1, 2},
          {Load::Zero, 1, 2},
          {Load::Zero, 394, 2},
          {Load::Zero, 15, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PinnedToCores pinned(c.Cores);
        if (!pinned.Ok())
            continue;
        TManualMMTimer timer;
        std::atomic<Load> level {Load::Zero};
        std::vector<MemberPtr> members;
        for (int i = 0; i < 8; ++i)
            members.emplace_back(TSGSharedClockMember::Create(nullptr, kPeriod, [&] {
                if (level == Load::Mid)
                    Burn(0.3125);
                else if (level == Load::Heavy)
                    Burn(0.75);
            }));
        RunFor(timer, 1);
        int period = 0;
        for (const Phase& phase : c.Phases) {
            level = phase.Level;
            for (int i = 0; i < phase.Periods; ++i)
                RunFor(timer, 5);
            period += phase.Periods;
            EXPECT_EQ(TSGSharedClockMember::Threads(kPeriod), phase.ThreadsAfter) << "after period " << period;
        }
    }
}

TEST(SharedClock, AClockThreadThatCannotStartLeavesNoGroupBehind)
{
    TManualMMTimer timer;
    FailThreadStarts(1);
    EXPECT_THROW(TSGSharedClockMember::Create(nullptr, kPeriod, [] {}), EThread);
    FailThreadStarts(0);
    EXPECT_EQ(TSGSharedClockMember::SharedClocks(), 0);
    EXPECT_EQ(TSGSharedClockMember::Members(kPeriod), 0);
    EXPECT_EQ(TSGClockGen::LiveClocks(), 0);
    std::atomic<int> runs {0};
    MemberPtr a(TSGSharedClockMember::Create(nullptr, kPeriod, [&] { ++runs; }));
    EXPECT_EQ(TSGSharedClockMember::Members(kPeriod), 1);
    RunFor(timer, 6);
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace dcs
