// The starvation judge of the real-time tests, with its reference thread held up for known
// times: the whole process stopped from outside, which holds the reference thread
// whatever its priority, or the play spinning on the one processor it shares with the
// reference thread, which holds it only at the lower priority the play names (left at
// the normal priority it is let in within milliseconds).
#include "testing/RealTimePlay.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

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

private:
    cpu_set_t FAll;
};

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
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMs);
        while (std::chrono::steady_clock::now() < until) {}
    }
}

TEST(RealTimePlay, APlayIsJudgedByHowLongItsReferenceThreadWasHeldUp)
{
    enum THold {
        Stopped,
        Spinning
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
        {"held longer than the play absorbs, but without failures: it passes",
         Stopped,
         1,
         300,
         {tpNormal, 100, 1},
         false,
         1,
         Passes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OnOneProcessor pinned;
        int plays = 0;
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            realtime::RealTimePlay(c.Tolerance, [&] {
                ++plays;
                if (c.Hold == Stopped)
                    StopThisProcess(c.Times, c.Ms, 20);
                else
                    Spin(c.Times, c.Ms, 20);
                if (c.Failing)
                    ADD_FAILURE() << "the play's own failure";
            });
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

}  // namespace
}  // namespace dcs
