// Real-time tests on a busy machine. A recording made at the wall clock's pace shows gaps,
// lost levels and underruns, and a timer's calls come late, when the process was kept off
// the processors, though nothing is wrong with the code under test. RealTimePlay tells the
// two apart by a reference thread that runs beside the play: it sleeps a millisecond at a
// time, at the priority of the play's threads that must keep time, and notes how late
// each wake-up comes. It shares no lock, queue or work with the play, so no fault of the
// play can delay it; only the machine can. The threads of a play need not run much to be
// judged this way: the 1 ms timer's barely run, and by the time they spent waiting for a
// processor against the time they ran, any delay at all made them look starved.
//
// A play whose reference thread was held up at once for longer than the play absorbs, or
// for more of its time in all than the play can lose, was starved, and its failures say
// nothing about the code: it is played once more. A play that was not starved is judged
// as it stands.
#pragma once

#include "platform/threads/Thread.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace dcs::realtime {

// What a play absorbs of the machine's load.
struct TPlayTolerance {
    // The priority of the play's least favoured thread that must keep time: the reference
    // thread runs at it, so that it waits for a processor as long as that thread does.
    TThreadPriority Priority = tpNormal;
    // The longest hold-up at once, beyond a millisecond, that the play makes up.
    double HoldUpMs = 100;
    // The share of the play's time that it can lose to hold-ups in all (1: any).
    double HeldShare = 0.05;
};

// The hold-ups of the reference thread: each wake-up's lateness beyond a millisecond of the
// jitter a machine at rest has. Every wake-up comes a little late, and counted in full that
// alone would make any play look starved.
class THoldUps {
public:
    // A wake-up ALateMs later than asked.
    void Woke(double ALateMs)
    {
        const double heldMs = ALateMs - 1;
        if (heldMs > 0) {
            FHeldMs += heldMs;
            FLongestMs = std::max(FLongestMs, heldMs);
        }
    }
    double LongestMs() const { return FLongestMs; }
    // Added up, as a share of ASeconds.
    double Share(double ASeconds) const { return ASeconds > 0 ? FHeldMs * 1e-3 / ASeconds : 0; }
    // Whether a play of ASeconds held up so was starved: held longer at once than it
    // absorbs, or for more of its time in all than it can lose.
    bool Starved(const TPlayTolerance& ATolerance, double ASeconds) const
    {
        return LongestMs() > ATolerance.HoldUpMs || Share(ASeconds) > ATolerance.HeldShare;
    }

private:
    double FHeldMs = 0;
    double FLongestMs = 0;
};

// The reference thread: on a thread of its own, from its construction to Finish, it
// sleeps 1 ms at a time and adds up how much later than asked each wake-up came. The
// figures are read after Finish.
class TReferenceThread : public TThread {
public:
    explicit TReferenceThread(TThreadPriority APriority) : TThread(true, "reference")
    {
        SetPriority(APriority);
        clock_gettime(CLOCK_MONOTONIC, &FStart);
        Start();
    }
    ~TReferenceThread() override { TerminateAndWait(); }

    // Stops the thread and waits for its last wake-up.
    void Finish()
    {
        if (FSeconds == 0) {
            // The play's time ends here: the wait for the thread's last wake-up, which may
            // be held up itself, is no time the play ran.
            FSeconds = SecondsSince(FStart);
            Terminate();
            WaitFor();
        }
    }

    // The longest hold-up, in ms.
    double LongestHoldUpMs() const { return FHeld.LongestMs(); }
    // The hold-ups added up, as a share of the time from Start to Finish.
    double HeldShare() const { return FHeld.Share(FSeconds); }
    bool Starved(const TPlayTolerance& ATolerance) const { return FHeld.Starved(ATolerance, FSeconds); }

protected:
    void Execute() override
    {
        // Its start counts as a wake-up asked for at once: a reference thread that the
        // machine let run only once the play had ended was held up throughout.
        FHeld.Woke(SecondsSince(FStart) * 1e3);
        while (!Terminated()) {
            timespec until;
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_nsec += 1000000;
            if (until.tv_nsec >= 1000000000) {
                until.tv_nsec -= 1000000000;
                ++until.tv_sec;
            }
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
            FHeld.Woke(SecondsSince(until) * 1e3);
        }
    }

private:
    static double SecondsSince(const timespec& AFrom)
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec - AFrom.tv_sec) + double(now.tv_nsec - AFrom.tv_nsec) * 1e-9;
    }

    timespec FStart {};
    double FSeconds = 0;
    THoldUps FHeld;  // the reference thread's own until Finish
};

// Runs APlay, the whole play (build, play in real time, judge the result, tear down),
// with its failures held back, up to twice. A play without failures passes the test. A
// failed play that was not starved reports its failures as they came. A failed play
// that was starved is said to be so, with its failures listed, and played once more;
// when the second play fails starved too, the test cannot be judged on a machine this
// busy and is skipped, saying why.
template <class F> void RealTimePlay(const TPlayTolerance& ATolerance, F&& APlay)
{
    for (int play = 1;; ++play) {
        ::testing::TestPartResultArray held;
        TReferenceThread reference(ATolerance.Priority);
        {
            ::testing::ScopedFakeTestPartResultReporter hold(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &held);
            APlay();
        }
        reference.Finish();
        bool failed = false;
        for (int i = 0; i < held.size(); ++i)
            failed |= held.GetTestPartResult(i).failed();
        if (!failed)
            return;
        if (!reference.Starved(ATolerance)) {
            std::printf("[ JUDGED   ] play %d failed while a thread beside it was held up for at most %.0f ms and "
                        "%.0f %% of the time: its failures stand\n",
                        play, reference.LongestHoldUpMs(), 100 * reference.HeldShare());
            for (int i = 0; i < held.size(); ++i) {
                const ::testing::TestPartResult& r = held.GetTestPartResult(i);
                if (r.failed())
                    ADD_FAILURE_AT(r.file_name() ? r.file_name() : "", r.line_number()) << r.message();
            }
            return;
        }
        std::printf("[ STARVED  ] play %d failed while a thread beside it was held up for %.0f ms at once and "
                    "%.0f %% of the time:\n",
                    play, reference.LongestHoldUpMs(), 100 * reference.HeldShare());
        for (int i = 0; i < held.size(); ++i) {
            const ::testing::TestPartResult& r = held.GetTestPartResult(i);
            if (r.failed())
                std::printf("%s:%d: %s\n", r.file_name() ? r.file_name() : "", r.line_number(), r.summary());
        }
        if (play == 2)
            GTEST_SKIP() << "both plays were starved: the machine is too busy to judge real-time behaviour";
        std::printf("[ STARVED  ] playing it once more\n");
        std::fflush(stdout);
    }
}

// A sound play: its clock threads run at normal priority.
template <class F> void RealTimePlay(F&& APlay) { RealTimePlay(TPlayTolerance {}, APlay); }

}  // namespace dcs::realtime
