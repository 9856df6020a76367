// The threads a shared clock spreads one period's work over. One thread runs a small
// graph's period; when the work of a period takes more than half of the period's length
// (in CPU time, in most of the last eight periods), helper threads join in, up to the number of cores the process may use,
// so that each thread has about a third of a period's work. Once the work has stayed low
// enough for fewer threads for two seconds of periods, the surplus helpers end.
//
// Each round runs the same work function on the clock's thread and on every helper at
// once; the function takes its share of the period's items from a cursor of its own.
#pragma once

#include "platform/threads/Sync.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dcs {

class TSGClockLane;

class TSGClockLanes {
public:
    // Helpers are named AName, as the clock's thread is. AInterval: the period, in 100 ns.
    TSGClockLanes(std::string AName, int64_t AInterval);
    // Ends the helpers and waits for them. Not during a round.
    ~TSGClockLanes();
    TSGClockLanes(const TSGClockLanes&) = delete;
    TSGClockLanes& operator=(const TSGClockLanes&) = delete;

    // On the clock's thread, once per period: runs AWork on this thread and on every
    // helper, returns when all have returned, then fits the number of threads to the CPU
    // time they took. An exception from AWork on any thread is raised here afterwards.
    void RunRound(const std::function<void()>& AWork);

    // Threads of the rounds now, the clock's own included (from any thread).
    int Threads() const { return FThreads.load(std::memory_order_relaxed); }

    // The most threads a round spreads over: the cores the process may run on.
    static int MaxThreads();

private:
    friend class TSGClockLane;
    // On a helper, once per round.
    void RunHelper() noexcept;
    void Fit(int64_t ABusyNs);
    void Resize(int AThreads);

    std::string FName;
    int64_t FIntervalNs;
    std::vector<std::unique_ptr<TSGClockLane>> FHelpers;  // the clock's thread only
    std::atomic<int> FThreads {1};
    const std::function<void()>* FWork = nullptr;  // during a round
    std::atomic<int64_t> FHelperBusyNs {0};
    std::atomic<int> FRunning {0};
    TSemaphore FDone {0, 1};  // the last helper of a round signals it
    std::mutex FFailMutex;
    std::exception_ptr FFailed;
    // The load in cores (CPU time over the period) of the last periods, and how long it
    // has stayed low enough for fewer threads.
    static constexpr std::size_t kLoadWindow = 8;
    std::array<double, kLoadWindow> FLoads {};
    std::size_t FNextLoad = 0;
    int64_t FCalmNs = 0;
};

}  // namespace dcs
