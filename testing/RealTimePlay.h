// Real-time sound tests on a busy machine. A recording made at the wall clock's pace
// shows gaps, lost levels and underruns when the process was kept off the processors,
// though nothing is wrong with the sound code. RealTimePlay tells the two apart by how
// long the process's threads waited, ready to run, for a processor, against how long
// they ran. A play whose threads waited more than four times as long as they ran (they
// had less than a fifth of the processor time they were ready for, what five busy
// threads per processor leave each) was starved, and its failures say nothing about the
// sound: it is played once more. A play that was not starved is judged as it stands.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace dcs::realtime {

// The processor time of this process's threads and their time spent ready on a run
// queue without a processor, from the kernel's scheduler statistics of each thread,
// sampled every 50 ms on a thread of its own from construction to Finish. A thread
// counts from its first sample to its last: one that ends between samples loses at most
// one interval.
class TStarvationWatch {
public:
    TStarvationWatch() : FThread([this] { Run(); }) {}
    ~TStarvationWatch() { Finish(); }
    TStarvationWatch(const TStarvationWatch&) = delete;
    TStarvationWatch& operator=(const TStarvationWatch&) = delete;

    // Takes the last sample and stops; the figures are read after it.
    void Finish()
    {
        if (FThread.joinable()) {
            FStop = true;
            FThread.join();
        }
    }

    double RunSeconds() const { return Sum(&TTimes::Run); }
    double WaitSeconds() const { return Sum(&TTimes::Wait); }
    bool Starved() const { return WaitSeconds() > 4 * RunSeconds(); }

private:
    struct TTimes {
        uint64_t Run = 0, Wait = 0;  // ns
    };
    struct TSeen {
        TTimes First, Last;
    };

    void Sample(bool AFirst)
    {
        DIR* dir = opendir("/proc/self/task");
        if (!dir)
            return;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            TTimes t;
            std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/schedstat");
            if (!(in >> t.Run >> t.Wait))
                continue;
            auto [it, added] = FSeen.try_emplace(std::stoi(e->d_name));
            // A thread first seen later began within the watch: all its time counts.
            if (added && AFirst)
                it->second.First = t;
            it->second.Last = t;
        }
        closedir(dir);
    }

    void Run()
    {
        Sample(true);
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Sample(false);
        }
        Sample(false);
    }

    double Sum(uint64_t TTimes::*AField) const
    {
        uint64_t sum = 0;
        for (const auto& [tid, seen] : FSeen)
            sum += seen.Last.*AField - seen.First.*AField;
        return double(sum) * 1e-9;
    }

    std::atomic<bool> FStop {false};
    std::map<int, TSeen> FSeen;  // by thread id; the watch's thread only, until Finish
    std::thread FThread;         // last: starts once the rest is made
};

// Runs APlay, the whole play (build, play in real time, judge the recording, tear down),
// with its failures held back, up to twice. A play without failures passes the test. A
// failed play that was not starved reports its failures as they came. A failed play
// that was starved is said to be so, with its failures listed, and played once more;
// when the second play fails starved too, the test cannot be judged on a machine this
// busy and is skipped, saying why.
template <class F> void RealTimePlay(F&& APlay)
{
    for (int play = 1;; ++play) {
        ::testing::TestPartResultArray held;
        TStarvationWatch watch;
        {
            ::testing::ScopedFakeTestPartResultReporter hold(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &held);
            APlay();
        }
        watch.Finish();
        bool failed = false;
        for (int i = 0; i < held.size(); ++i)
            failed |= held.GetTestPartResult(i).failed();
        if (!failed)
            return;
        if (!watch.Starved()) {
            for (int i = 0; i < held.size(); ++i) {
                const ::testing::TestPartResult& r = held.GetTestPartResult(i);
                if (r.failed())
                    ADD_FAILURE_AT(r.file_name() ? r.file_name() : "", r.line_number()) << r.message();
            }
            return;
        }
        std::printf("[ STARVED  ] play %d failed while its threads waited %.1f s for a processor and ran %.1f s:\n",
                    play, watch.WaitSeconds(), watch.RunSeconds());
        for (int i = 0; i < held.size(); ++i) {
            const ::testing::TestPartResult& r = held.GetTestPartResult(i);
            if (r.failed())
                std::printf("%s:%d: %s\n", r.file_name() ? r.file_name() : "", r.line_number(), r.summary());
        }
        if (play == 2)
            GTEST_SKIP() << "both plays were starved: the machine is too busy to judge real-time sound";
        std::printf("[ STARVED  ] playing it once more\n");
        std::fflush(stdout);
    }
}

}  // namespace dcs::realtime
