// The starvation judge of the real-time tests, with its reference thread held up for known
// times: the whole process stopped from outside, which holds the reference thread
// whatever its priority, or the play spinning on the one processor it shares with the
// reference thread, which holds it only at the lower priority the play names (left at
// the normal priority it is let in within milliseconds). A thread at real-time priority
// on the reference thread's processor holds it for sure: from its start, or once the
// play has ended, while the judge waits for its last wake-up.
#include "testing/RealTimePlay.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace dcs {
namespace {

// The calling thread, and the threads it starts meanwhile, on the processor it runs on.
class OnOneProcessor {
public:
    OnOneProcessor()
    {
        EXPECT_EQ(sched_getaffinity(0, sizeof FAll, &FAll), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~OnOneProcessor() { sched_setaffinity(0, sizeof FAll, &FAll); }

    // The processors it could run on before.
    const cpu_set_t& All() const { return FAll; }

private:
    cpu_set_t FAll;
};

// The calling thread at real-time priority (true) or back at the normal one; false where
// the system refuses it. A thread it starts meanwhile has its priority, and on a processor
// they share it runs only once the calling thread waits or is back at the normal priority.
bool RealTime(bool AOn)
{
    sched_param param {};
    param.sched_priority = AOn ? 1 : 0;
    return pthread_setschedparam(pthread_self(), AOn ? SCHED_FIFO : SCHED_OTHER, &param) == 0;
}

void SpinMs(int AMilliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
    while (std::chrono::steady_clock::now() < until) {}
}

void SleepMs(int AMilliseconds)
{
    timespec t {AMilliseconds / 1000, long(AMilliseconds % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

// Holds every thread of this process ATimes for AMs, AGapMs apart: a child process stops
// it and lets it go on again.
void StopThisProcess(int ATimes, int AMs, int AGapMs)
{
    const pid_t self = getpid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < ATimes; ++i) {
            SleepMs(AGapMs);
            kill(self, SIGSTOP);
            SleepMs(AMs);
            kill(self, SIGCONT);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

// Spins ATimes for AMs, AGapMs apart.
void Spin(int ATimes, int AMs, int AGapMs)
{
    for (int i = 0; i < ATimes; ++i) {
        SleepMs(AGapMs);
        SpinMs(AMs);
    }
}

// Holds the processor the calling thread is on with a spinning thread at real-time
// priority, for AMs from Start on, while the calling thread goes on on another one of
// AAll: the threads it started there, the reference thread among them, wait for that time.
class ProcessorHold {
public:
    ~ProcessorHold() { Join(); }

    // False where no other processor is there or the priority is refused.
    bool Start(int AMs, const cpu_set_t& AAll)
    {
        Join();
        const int held = sched_getcpu();
        int other = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE && other < 0; ++cpu)
            if (cpu != held && CPU_ISSET(cpu, &AAll))
                other = cpu;
        if (other < 0)
            return false;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(other, &set);
        sched_setaffinity(0, sizeof set, &set);
        std::atomic<int> holding {0};  // 1 holds, -1 refused
        FThread = std::thread([&holding, held, AMs] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(held, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0 || !RealTime(true)) {
                holding = -1;
                return;
            }
            holding = 1;
            SpinMs(AMs);
        });
        while (holding == 0)
            std::this_thread::yield();
        return holding == 1;
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::thread FThread;
};

TEST(RealTimePlay, APlayIsJudgedByHowLongItsReferenceThreadWasHeldUp)
{
    enum THold {
        Stopped,
        Spinning,
        FirstRunHeld,  // the reference thread starts while the play spins at real-time priority
        EndHeld        // after 80 ms of play a real-time thread takes the reference's processor
    };
    enum TVerdict {
        Passes,
        Fails,
        Skipped
    };
    struct {
        const char* Name;
        THold Hold;
        int Times, Ms;  // 20 ms apart
        realtime::TPlayTolerance Tolerance;
        bool Failing;
        int Plays;
        TVerdict Verdict;
    } cases[] = {
        {"held no longer than the play absorbs: its failures stand",
         Stopped,
         1,
         300,
         {tpNormal, 10000, 1},
         true,
         1,
         Fails},
        {"held longer at once than the play absorbs: played again, then skipped",
         Stopped,
         1,
         300,
         {tpNormal, 100, 1},
         true,
         2,
         Skipped},
        {"held for more of its time in all than the play can lose: played again, then skipped",
         Stopped,
         10,
         30,
         {tpNormal, 10000, 0.3},
         true,
         2,
         Skipped},
        // Let in now and then even so: held up for 47 to 75 % of the play here, at normal
        // priority for 0 to 2 %.
        {"beside a play at the idle priority that spins: played again, then skipped",
         Spinning,
         1,
         500,
         {tpIdle, 10000, 0.2},
         true,
         2,
         Skipped},
        {"let in only after the play held its processor from its start: played again, then skipped",
         FirstRunHeld,
         1,
         300,
         {tpNormal, 100, 1},
         true,
         2,
         Skipped},
        // The wait for the thread's end is no time the play ran: held 300 ms after 80 ms.
        {"held after the play's end for more than its time: played again, then skipped",
         EndHeld,
         1,
         300,
         {tpNormal, 10000, 0.9},
         true,
         2,
         Skipped},
        {"held longer than the play absorbs, but without failures: it passes",
         Stopped,
         1,
         300,
         {tpNormal, 100, 1},
         false,
         1,
         Passes},
    };
    std::string unplayed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OnOneProcessor pinned;
        int plays = 0;
        ::testing::TestPartResultArray results;
        ProcessorHold hold;
        bool held = true;
        // Each play's reference thread starts while the play holds the processor.
        if (c.Hold == FirstRunHeld)
            held = RealTime(true);
        {
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            if (held)
                realtime::RealTimePlay(c.Tolerance, [&] {
                    ++plays;
                    switch (c.Hold) {
                    case Stopped: StopThisProcess(c.Times, c.Ms, 20); break;
                    case Spinning: Spin(c.Times, c.Ms, 20); break;
                    case FirstRunHeld:
                        SpinMs(c.Ms);
                        RealTime(false);
                        SleepMs(20);
                        RealTime(true);
                        break;
                    case EndHeld:
                        SleepMs(80);
                        held = hold.Start(c.Ms, pinned.All());
                        break;
                    }
                    if (c.Failing)
                        ADD_FAILURE() << "the play's own failure";
                });
        }
        RealTime(false);
        hold.Join();
        if (!held) {
            unplayed += std::string(unplayed.empty() ? "" : "; ") + c.Name;
            continue;
        }
        EXPECT_EQ(plays, c.Plays);
        int failed = 0, skipped = 0;
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(i);
            failed += r.failed();
            skipped += r.skipped();
            if (r.failed()) {
                EXPECT_NE(std::string(r.message()).find("the play's own failure"), std::string::npos) << r.message();
            }
        }
        EXPECT_EQ(failed, c.Verdict == Fails ? 1 : 0);
        EXPECT_EQ(skipped, c.Verdict == Skipped ? 1 : 0);
    }
    if (!unplayed.empty())
        GTEST_SKIP() << "no real-time priority or second processor here for: " << unplayed;
}

// The reference thread's wake-ups as the judge counts them, without the machine's part:
// lateness within the millisecond of jitter holds nothing up however often it comes, and
// a failing play beside such wake-ups is judged as it stands.
TEST(RealTimePlay, WakeUpsLateWithinTheJitterHoldNothingUp)
{
    realtime::THoldUps held;
    for (int i = 0; i < 500; ++i)
        held.Woke(0.9);  // about a second of 1 ms sleeps
    EXPECT_EQ(held.LongestMs(), 0.0);
    EXPECT_FALSE(held.Starved(realtime::TPlayTolerance {}, 0.95));
}

// The longest hold-up is the one the judge weighs against what a play absorbs, wherever
// it comes among shorter ones: first, among them or last.
TEST(RealTimePlay, TheLongestHoldUpCountsWhereverItComes)
{
    const std::vector<double> lateMs[] = {{301, 3, 2.5}, {3, 301, 2.5}, {3, 2.5, 301}};
    for (const std::vector<double>& wakeUps : lateMs) {
        realtime::THoldUps held;
        for (double ms : wakeUps)
            held.Woke(ms);
        EXPECT_EQ(held.LongestMs(), 300.0) << wakeUps[0] << ", " << wakeUps[1] << ", " << wakeUps[2];
    }
}

}  // namespace
}  // namespace dcs
