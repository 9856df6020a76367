#include "components/audio/SGClockLanes.h"

#include "components/audio/SGClockGen.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace dcs {

namespace {

// A thread that takes more than this share of the period calls for helpers; helpers are
// added until each thread has about kTargetShare, which leaves a round room to finish in
// time when a core is slow to come.
constexpr double kSplitShare = 0.5;
constexpr double kTargetShare = 0.35;
// Helpers end only after the load has been low for this long (in periods' time).
constexpr int64_t kCalmNs = 2'000'000'000;

int64_t ThreadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int ThreadsFor(double ALoad) { return std::max(1, int(std::ceil(ALoad / kTargetShare))); }

}  // namespace

// One helper: sleeps until a round starts, runs its share, sleeps again.
class TSGClockLane : public TCKThread {
public:
    TSGClockLane(std::string AName, TSGClockLanes* ALanes) : TCKThread(std::move(AName)), FLanes(ALanes) {}
    ~TSGClockLane() override { TerminateWaking(); }

    void Go() { FStart.Release(1); }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            FStart.WaitFor(INFINITE);
            if (Terminated())
                break;
            FLanes->RunHelper();
        }
    }
    void Wake() override { FStart.Release(1); }

private:
    TSGClockLanes* FLanes;
    TSemaphore FStart {0, 10000};
};

TSGClockLanes::TSGClockLanes(std::string AName, int64_t AInterval)
    : FName(std::move(AName)), FIntervalNs(std::max<int64_t>(AInterval, 1) * 100)
{
}

TSGClockLanes::~TSGClockLanes() { Resize(1); }

int TSGClockLanes::MaxThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void TSGClockLanes::RunRound(const std::function<void()>& AWork)
{
    FWork = &AWork;
    FHelperBusyNs.store(0, std::memory_order_relaxed);
    FRunning.store(int(FHelpers.size()), std::memory_order_relaxed);
    for (const auto& helper : FHelpers)
        helper->Go();
    std::exception_ptr failed;
    const int64_t start = ThreadCpuNs();
    try {
        AWork();
    } catch (...) {
        failed = std::current_exception();
    }
    int64_t busy = ThreadCpuNs() - start;
    // The helpers use the round's state until they are done.
    if (!FHelpers.empty())
        FDone.WaitFor(INFINITE);
    FWork = nullptr;
    busy += FHelperBusyNs.load(std::memory_order_relaxed);
    if (!failed) {
        std::lock_guard lock(FFailMutex);
        failed = std::exchange(FFailed, nullptr);
    }
    Fit(busy);
    if (failed)
        std::rethrow_exception(failed);
}

void TSGClockLanes::RunHelper() noexcept
{
    const int64_t start = ThreadCpuNs();
    try {
        (*FWork)();
    } catch (...) {
        std::lock_guard lock(FFailMutex);
        if (!FFailed)
            FFailed = std::current_exception();
    }
    FHelperBusyNs.fetch_add(ThreadCpuNs() - start, std::memory_order_relaxed);
    if (FRunning.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FDone.Release(1);
}

void TSGClockLanes::Fit(int64_t ABusyNs)
{
    FLoads[FNextLoad] = double(ABusyNs) / double(FIntervalNs);
    FNextLoad = (FNextLoad + 1) % FLoads.size();
    // The median of the last periods: a lone slow round (a page fault storm, the host
    // taking the core away) must not call helpers, whose wake-ups cost every round after;
    // work that has really grown shows in most rounds.
    std::array<double, kLoadWindow> sorted = FLoads;
    std::nth_element(sorted.begin(), sorted.begin() + kLoadWindow / 2, sorted.end());
    const double load = sorted[kLoadWindow / 2];
    const int threads = Threads();
    if (load > kSplitShare * threads) {
        FCalmNs = 0;
        Resize(std::min(MaxThreads(), ThreadsFor(load)));
    } else if (threads > 1 && ThreadsFor(load) < threads) {
        // Fewer threads would have done throughout: as many as the load asks for now.
        FCalmNs += FIntervalNs;
        if (FCalmNs >= kCalmNs) {
            Resize(ThreadsFor(load));
            FCalmNs = 0;
        }
    } else {
        FCalmNs = 0;
    }
}

void TSGClockLanes::Resize(int AThreads)
{
    while (int(FHelpers.size()) + 1 > AThreads)
        FHelpers.pop_back();
    while (int(FHelpers.size()) + 1 < AThreads) {
        try {
            FHelpers.push_back(std::unique_ptr<TSGClockLane>(NewThread<TSGClockLane>(FName, this)));
        } catch (...) {
            break;  // no thread to be had: the rounds go on with those there are
        }
    }
    FThreads.store(int(FHelpers.size()) + 1, std::memory_order_relaxed);
}

}  // namespace dcs
