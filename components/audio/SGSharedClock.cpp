#include "components/audio/SGSharedClock.h"

#include "components/audio/SGClockLanes.h"
#include "platform/threads/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace dcs {

// The members of one period and the clock that runs them.
class TSGSharedClockGroup {
public:
    // The clock's event owns the group: it goes with the clock, on the clock's own
    // thread once Stop has let it go, so stopping never waits for that thread. Raises
    // when the clock's thread cannot start, and nothing is left behind then.
    static TSGSharedClockGroup* Create(const TComponent* AOwner, int64_t AInterval)
    {
        std::shared_ptr<TSGSharedClockGroup> group(
            new TSGSharedClockGroup(TCKThread::OwnerThreadName(AOwner, "TSGClockGen"), AInterval));
        group->FClock = TSGClockGen::Create(
            AOwner, AInterval, [group] { group->RunPeriod(); }, [group](uint32_t n) { group->Skipped(n); });
        return group.get();
    }

    // The member runs from the next period on.
    void Join(TSGSharedClockMember* AMember)
    {
        std::lock_guard lock(FMutex);
        FJoining.push_back(AMember);
        ++FCount;
        FDirty = true;
    }

    // Waits while the member's event runs (unless from within that event), then takes it
    // out: it never runs again. The member counts until it is out: a group whose count
    // falls to 0 may be ended by the next member that leaves, and this one may still wait
    // on it.
    void Leave(TSGSharedClockMember* AMember)
    {
        std::unique_lock lock(FMutex);
        struct TOut {
            TSGSharedClockGroup* Group;
            ~TOut()
            {
                --Group->FCount;
                Group->FDirty = true;
            }
        } out {this};
        if (AMember->FSlot < 0) {
            std::erase(FJoining, AMember);
            return;
        }
        TSlot& slot = FSlots[size_t(AMember->FSlot)];
        for (uint8_t state = slot.State.load(std::memory_order_acquire);;) {
            if (state == Idle) {
                if (slot.State.compare_exchange_weak(state, Gone, std::memory_order_acq_rel))
                    return;
            } else if (tlsRunning == &slot) {
                // From within its own event: the end of the run marks it gone.
                if (slot.State.compare_exchange_weak(state, LeftInRun, std::memory_order_acq_rel))
                    return;
            } else if (slot.State.compare_exchange_weak(state, Leaving, std::memory_order_acq_rel)) {
                break;
            }
        }
        // On the member, not the slot: once the run has ended, the slots may be rebuilt
        // before this thread has the lock back.
        FLeft.wait(lock, [&] { return AMember->FLeft; });
    }

    int Count()
    {
        std::lock_guard lock(FMutex);
        return FCount;
    }

    int Threads() const { return FLanes.Threads(); }

    // Ends the thread without waiting for it; the group is gone once the thread is.
    void Stop() { FClock->Release(); }

private:
    enum : uint8_t {
        Idle,
        Running,
        Leaving,    // running, and its member waits to leave
        LeftInRun,  // running, and its member left from within the run: it is gone already
        Gone
    };
    // A member's place in the rounds. The slots change only between rounds, on the
    // clock's thread; during a round only their states do.
    struct TSlot {
        TSGSharedClockMember* Member = nullptr;
        std::atomic<uint8_t> State {Idle};
    };

    TSGSharedClockGroup(std::string AName, int64_t AInterval) : FLanes(std::move(AName), AInterval) {}

    // Between rounds, on the clock's thread: the members that run in the rounds missed
    // the periods (those joined since have not: they run from the next period on).
    void Skipped(uint32_t APeriods)
    {
        for (size_t i = 0; i < FSlotCount; ++i)
            Hold(FSlots[i], [APeriods](TSGSharedClockMember* AMember) {
                if (AMember->FOnSkipped)
                    AMember->FOnSkipped(APeriods);
            });
    }

    // One period: every member once; in join order while one thread runs them.
    void RunPeriod()
    {
        {
            std::lock_guard lock(FMutex);
            if (FDirty)
                Rebuild();
        }
        FCursor.store(0, std::memory_order_relaxed);
        // Small pieces, so that threads that start late or run slow members still share
        // the period's work evenly.
        FPiece = std::max<size_t>(1, FSlotCount / (size_t(FLanes.Threads()) * 8));
        FLanes.RunRound(FShare);
    }

    // On every thread of a round: pieces of the members until none is left.
    void RunShare()
    {
        for (;;) {
            const size_t begin = FCursor.fetch_add(FPiece, std::memory_order_relaxed);
            if (begin >= FSlotCount)
                return;
            for (size_t i = begin, end = std::min(FSlotCount, begin + FPiece); i < end; ++i)
                RunSlot(FSlots[i]);
        }
    }

    void RunSlot(TSlot& ASlot)
    {
        Hold(ASlot, [](TSGSharedClockMember* AMember) {
            if (AMember->FEvent)
                AMember->FEvent();
        });
    }

    // Calls AWork with the slot's member unless it has left; the member stays while
    // AWork runs: leaving waits for the end of the run.
    template <class F> void Hold(TSlot& ASlot, F&& AWork)
    {
        uint8_t state = Idle;
        if (!ASlot.State.compare_exchange_strong(state, Running, std::memory_order_acq_rel))
            return;
        struct TEnd {
            TSGSharedClockGroup* Group;
            TSlot& Slot;
            ~TEnd()
            {
                tlsRunning = nullptr;
                Group->EndRun(Slot);
            }
        } end {this, ASlot};
        tlsRunning = &ASlot;
        AWork(ASlot.Member);
    }

    void EndRun(TSlot& ASlot) noexcept
    {
        uint8_t state = Running;
        if (ASlot.State.compare_exchange_strong(state, Idle, std::memory_order_acq_rel))
            return;
        std::lock_guard lock(FMutex);
        if (state == Leaving)
            ASlot.Member->FLeft = true;
        ASlot.State.store(Gone, std::memory_order_release);
        FLeft.notify_all();
    }

    // Under FMutex, between rounds: the members that stay, in join order, then those that
    // joined since.
    void Rebuild()
    {
        std::vector<TSGSharedClockMember*> members;
        members.reserve(size_t(FCount));
        for (size_t i = 0; i < FSlotCount; ++i)
            if (FSlots[i].State.load(std::memory_order_relaxed) != Gone)
                members.push_back(FSlots[i].Member);
        members.insert(members.end(), FJoining.begin(), FJoining.end());
        auto slots = std::make_unique<TSlot[]>(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            slots[i].Member = members[i];
            members[i]->FSlot = std::ptrdiff_t(i);
        }
        FSlots = std::move(slots);
        FSlotCount = members.size();
        FJoining.clear();
        FDirty = false;
    }

    static thread_local TSlot* tlsRunning;

    TSGClockGen* FClock = nullptr;
    TSGClockLanes FLanes;
    const std::function<void()> FShare = [this] { RunShare(); };
    std::mutex FMutex;
    std::condition_variable FLeft;
    std::unique_ptr<TSlot[]> FSlots;
    size_t FSlotCount = 0;
    std::vector<TSGSharedClockMember*> FJoining;
    int FCount = 0;
    bool FDirty = false;
    std::atomic<size_t> FCursor {0};
    size_t FPiece = 1;
};

thread_local TSGSharedClockGroup::TSlot* TSGSharedClockGroup::tlsRunning = nullptr;

namespace {

// Groups by interval. Never freed: members may leave while the process exits.
struct TRegistry {
    std::mutex Mutex;
    std::map<std::pair<int, int64_t>, TSGSharedClockGroup*> Groups;  // by kind and interval
};

TRegistry& Registry()
{
    static auto* registry = new TRegistry;
    return *registry;
}

}  // namespace

TSGSharedClockMember* TSGSharedClockMember::Create(const TComponent* AOwner, int64_t AInterval, TSGClockGenEvent AEvent,
                                                   int AKind, TSGClockSkipEvent AOnSkipped)
{
    std::unique_ptr<TSGSharedClockMember> member(
        new TSGSharedClockMember(AInterval, std::move(AEvent), AKind, std::move(AOnSkipped)));
    if (AInterval <= 0)
        return member.release();
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    auto it = r.Groups.find({AKind, AInterval});
    if (it == r.Groups.end()) {
        // Registered only once its thread runs: a group whose thread could not start
        // must not be found by the next member.
        TSGSharedClockGroup* group = TSGSharedClockGroup::Create(AOwner, AInterval);
        try {
            it = r.Groups.emplace(std::pair {AKind, AInterval}, group).first;
        } catch (...) {
            group->Stop();
            throw;
        }
    }
    TSGSharedClockGroup* group = it->second;
    try {
        group->Join(member.get());
    } catch (...) {
        if (group->Count() == 0) {
            r.Groups.erase(it);
            group->Stop();
        }
        throw;
    }
    member->FGroup = group;
    return member.release();
}

TSGSharedClockMember::~TSGSharedClockMember()
{
    if (!FGroup)
        return;
    // Not under the registry's lock: the event this waits for may join or leave a clock.
    FGroup->Leave(this);
    TRegistry& r = Registry();
    TSGSharedClockGroup* emptied = nullptr;
    {
        std::lock_guard lock(r.Mutex);
        // Whoever finds the group empty while it is still registered ends it; a member that
        // joined meanwhile keeps it.
        const auto it = r.Groups.find({FKind, FInterval});
        if (it != r.Groups.end() && it->second == FGroup && FGroup->Count() == 0) {
            r.Groups.erase(it);
            emptied = FGroup;
        }
    }
    if (emptied)
        emptied->Stop();
}

int TSGSharedClockMember::SharedClocks()
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    return int(r.Groups.size());
}

int TSGSharedClockMember::Members(int64_t AInterval, int AKind)
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    const auto it = r.Groups.find({AKind, AInterval});
    return it == r.Groups.end() ? 0 : it->second->Count();
}

int TSGSharedClockMember::Threads(int64_t AInterval, int AKind)
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    const auto it = r.Groups.find({AKind, AInterval});
    return it == r.Groups.end() ? 0 : it->second->Threads();
}

int TSGSharedClockMember::SharedClockThreads()
{
    TRegistry& r = Registry();
    std::lock_guard lock(r.Mutex);
    int threads = 0;
    for (const auto& group : r.Groups)
        threads += group.second->Threads();
    return threads;
}

}  // namespace dcs
