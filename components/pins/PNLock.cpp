#include "components/pins/PNLock.h"

#include <algorithm>
#include <mutex>

namespace dcs {

namespace {

// Keeps a slave lock given up while its section waited; ending it takes the slave back.
class TPNHeldSection final : public TPNLockSection {
public:
    explicit TPNHeldSection(IPNLockSection ASection) : FSection(std::move(ASection)) {}

private:
    IPNLockSection FSection;
};

constexpr std::uint32_t MaxLevelWait = 20;  // ms; tries wait 1, 2, ... 20, 20, ...
constexpr std::uint32_t StopWait = 1000;
constexpr std::uint32_t RestoreWait = 1;

// The locks the calling thread owns, in the order it became their owner. Changed only by
// that thread, under the lock's own mutex, as it takes and lets go of a lock.
thread_local std::vector<TPNLock*> TOwned;

// Ends every section it keeps, in the order they were given up.
class TPNEveryLockSection final : public TPNLockSection {
public:
    explicit TPNEveryLockSection(std::vector<IPNLockSection> ASections) : FSections(std::move(ASections)) {}
    ~TPNEveryLockSection() override
    {
        for (IPNLockSection& s : FSections)
            s.Release();
    }

private:
    std::vector<IPNLockSection> FSections;
};

}  // namespace

IPNLockSection UnlockEveryLock(bool ASections)
{
    std::vector<IPNLockSection> given;
    // Copied first: giving a lock up takes it off the list.
    const std::vector<TPNLock*> owned = TOwned;
    for (TPNLock* l : owned)
        if (l->SectionLevel() == ASections)
            given.push_back(l->UnlockAll());
    if (given.empty())
        return {};
    return IPNLockSection(std::make_unique<TPNEveryLockSection>(std::move(given)));
}

bool HoldsAnyLock(bool ASections)
{
    return std::any_of(TOwned.begin(), TOwned.end(), [&](TPNLock* l) { return l->SectionLevel() == ASections; });
}

// ---------------------------------------------------------------- IPNLockSection

IPNLockSection::IPNLockSection(std::unique_ptr<TPNLockSection> AObject) noexcept
    : FKind(AObject ? Kind::Object : Kind::Nil), FObject(std::move(AObject))
{
}

IPNLockSection::IPNLockSection(IPNLockSection&& AOther) noexcept
    : FKind(std::exchange(AOther.FKind, Kind::Nil)), FWrite(AOther.FWrite), FSet(AOther.FSet),
      FLock(std::exchange(AOther.FLock, nullptr)),
      FFirstLock(std::exchange(AOther.FFirstLock, nullptr)), FObject(std::move(AOther.FObject))
{
}

IPNLockSection& IPNLockSection::operator=(IPNLockSection&& AOther) noexcept
{
    if (this != &AOther) {
        Release();
        FKind = std::exchange(AOther.FKind, Kind::Nil);
        FWrite = AOther.FWrite;
        FSet = AOther.FSet;
        FLock = std::exchange(AOther.FLock, nullptr);
        FFirstLock = std::exchange(AOther.FFirstLock, nullptr);
        FObject = std::move(AOther.FObject);
    }
    return *this;
}

void IPNLockSection::Release() noexcept
{
    const Kind kind = std::exchange(FKind, Kind::Nil);
    if (kind == Kind::Nil)
        return;
    TPNLock* lock = std::exchange(FLock, nullptr);
    IPNLock* first = std::exchange(FFirstLock, nullptr);
    switch (kind) {
    case Kind::Level: lock->ReleaseLevel(FWrite, FSet, this); break;
    case Kind::Stop: lock->ReleaseStop(FSet, this); break;
    case Kind::Unlock: lock->Restore(FSet, first, this); break;
    default: break;
    }
    // The lock is let go before whatever the heap part holds (a slave lock's levels come
    // back only after this lock was released).
    if (lock)
        lock->_Release();
    if (first)
        first->_Release();
    FObject.reset();
}

// ------------------------------------------------------------------------ TPNLock

TPNLock::TPNLock() { TraceLock(this, nullptr, TPNLockTraceEvent::Create); }

TPNLock::~TPNLock() { TraceLock(this, nullptr, TPNLockTraceEvent::Destroy); }

bool TPNLock::TakeLocked(std::uint32_t ATimeout, std::uint32_t ASelf, bool ARefuseOnStop)
{
    bool taken = false;
    FCore.WaitLocked(ATimeout, [&] {
        if (ARefuseOnStop && FInStopCount > 0)
            return true;  // stop waiting: refused
        if (FOwningThread != 0)
            return false;
        FOwningThread = ASelf;
        if (++FLastSet == 0)
            ++FLastSet;
        FOwnerSet = FLastSet;
        taken = true;
        return true;
    });
    if (taken)
        TOwned.push_back(this);
    return taken;
}

std::uint32_t TPNLock::AcquireLevel(std::uint32_t ATimeout, std::uint32_t ASelf)
{
    // A thread finds its own id here only while it owns the lock (it wrote it, and only
    // it clears it): nested levels, the common case, need no mutex.
    if (FOwningThread == ASelf) {
        ++FCountLocks;
        return FOwnerSet;
    }
    detail::TWaitCoreLock guard(FCore);
    if (!TakeLocked(ATimeout, ASelf, true))
        return 0;
    ++FCountLocks;
    return FOwnerSet;
}

IPNLockSection TPNLock::LockSection(bool AWrite, IPNLock* ASlaveLock, bool ANilOnRefusal)
{
    const std::uint32_t self = GetCurrentThreadId();
    IPNLockSection result;
    TraceLock(this, &result, AWrite ? TPNLockTraceEvent::BeginWriteCreate : TPNLockTraceEvent::BeginReadCreate);
    IPNLockSection slaveUnlock;
    std::uint32_t wait = 1;
    for (;;) {
        if (const std::uint32_t set = AcquireLevel(wait, self)) {
            result.FKind = IPNLockSection::Kind::Level;
            result.FSet = set;
            break;
        }
        bool stopping;
        {
            detail::TWaitCoreLock guard(FCore);
            stopping = FInStopCount > 0;
        }
        if (stopping) {
            // A refusal leaves no trace in the lock: ending it must touch no count.
            result.FKind = ANilOnRefusal ? IPNLockSection::Kind::Nil : IPNLockSection::Kind::Refused;
            break;
        }
        if (wait < MaxLevelWait)
            ++wait;
        else if (ASlaveLock && !slaveUnlock)
            slaveUnlock = ASlaveLock->UnlockAll();
    }
    if (result) {
        result.FWrite = AWrite;
        result.FLock = this;
        _AddRef();
        if (slaveUnlock)
            result.FObject = std::make_unique<TPNHeldSection>(std::move(slaveUnlock));
    }
    TraceLock(this, &result, AWrite ? TPNLockTraceEvent::WriteCreate : TPNLockTraceEvent::ReadCreate);
    return result;
}

void TPNLock::ReleaseIfFree() noexcept
{
    if (FCountLocks == 0) {
        // Only the owner lets its lock go.
        if (auto it = std::find(TOwned.begin(), TOwned.end(), this); it != TOwned.end())
            TOwned.erase(it);
        FOwningThread = 0;
        FOwnerStops = 0;
        // A pending stop must not lose its wake-up to a level request that is refused.
        if (FInStopCount > 0)
            FCore.Broadcast();
        else
            FCore.Signal();
    }
}

std::uint32_t TPNLock::Resolve(std::uint32_t ASet) const noexcept
{
    for (;;) {
        const auto it = std::find_if(FSets.begin(), FSets.end(), [&](const TLevelSet& l) {
            return l.Set == ASet && l.State == TLevelSet::TState::Merged;
        });
        if (it == FSets.end())
            return ASet;
        ASet = it->Into;
    }
}

TPNLock::TLevelSet* TPNLock::FindSet(std::uint32_t ASet) noexcept
{
    const auto it = std::find_if(FSets.begin(), FSets.end(), [&](const TLevelSet& l) {
        return l.Set == ASet && l.State != TLevelSet::TState::Merged;
    });
    return it == FSets.end() ? nullptr : &*it;
}

void TPNLock::ForgetSet(std::uint32_t ASet) noexcept
{
    if (FSets.empty())
        return;
    // Every record is resolved before any goes: a chain of merges leads through records
    // that go too.
    for (TLevelSet& l : FSets)
        l.Forget = l.State == TLevelSet::TState::Merged ? Resolve(l.Set) == ASet : l.Set == ASet;
    std::erase_if(FSets, [](const TLevelSet& l) { return l.Forget; });
}

void TPNLock::EndLevel(std::uint32_t ASelf, std::uint32_t ASet, bool AStop) noexcept
{
    const std::uint32_t set = Resolve(ASet);
    if (FOwningThread == ASelf && set == FOwnerSet && FCountLocks > 0) {
        --FCountLocks;
        if (AStop)
            FOwnerStops = std::max<std::int32_t>(FOwnerStops - 1, 0);
        else
            FOwnerStops = std::min<std::int32_t>(FOwnerStops, FCountLocks);
        if (FCountLocks == 0)
            ForgetSet(set);
        ReleaseIfFree();
        return;
    }
    // A level given up by an unlock-all still outstanding, or lost to a refused restore.
    TLevelSet* away = FindSet(set);
    if (!away || away->Levels == 0)
        return;
    --away->Levels;
    if (AStop && away->Stops > 0)
        --away->Stops;
    if (away->State == TLevelSet::TState::Lost && away->Levels == 0)
        ForgetSet(set);
}

void TPNLock::ReleaseLevel(bool AWrite, std::uint32_t ASet, const IPNLockSection* ASection) noexcept
{
    const std::uint32_t self = GetCurrentThreadId();
    TraceLock(this, ASection, AWrite ? TPNLockTraceEvent::BeginWriteDestroy : TPNLockTraceEvent::BeginReadDestroy);
    if (FOwningThread == self && ASet == FOwnerSet && FCountLocks > 1 && FOwnerStops < FCountLocks) {
        --FCountLocks;  // a nested level of the owner: nothing else changes
    } else {
        detail::TWaitCoreLock guard(FCore);
        EndLevel(self, ASet, false);
    }
    TraceLock(this, ASection, AWrite ? TPNLockTraceEvent::WriteDestroy : TPNLockTraceEvent::ReadDestroy);
}

IPNLockSection TPNLock::StopLock()
{
    const std::uint32_t self = GetCurrentThreadId();
    IPNLockSection result;
    TraceLock(this, &result, TPNLockTraceEvent::BeginStopCreate);
    {
        // From here on, threads that hold no level are refused at once, also those
        // already waiting.
        detail::TWaitCoreLock guard(FCore);
        ++FInStopCount;
        FCore.Broadcast();
        if (!(FOwningThread == self && FCountLocks > 0))
            while (!TakeLocked(StopWait, self, false)) {}
        ++FCountLocks;
        ++FOwnerStops;
        result.FSet = FOwnerSet;
    }
    result.FKind = IPNLockSection::Kind::Stop;
    result.FLock = this;
    _AddRef();
    TraceLock(this, &result, TPNLockTraceEvent::StopCreate);
    return result;
}

void TPNLock::ReleaseStop(std::uint32_t ASet, const IPNLockSection* ASection) noexcept
{
    const std::uint32_t self = GetCurrentThreadId();
    TraceLock(this, ASection, TPNLockTraceEvent::BeginStopDestroy);
    {
        detail::TWaitCoreLock guard(FCore);
        --FInStopCount;
        EndLevel(self, ASet, true);
    }
    TraceLock(this, ASection, TPNLockTraceEvent::StopDestroy);
}

IPNLockSection TPNLock::UnlockAllSection(IPNLock* AFirstLock)
{
    const std::uint32_t self = GetCurrentThreadId();
    IPNLockSection result;
    TraceLock(this, &result, TPNLockTraceEvent::BeginUnlockCreate);
    {
        // A thread that does not own the lock has nothing to give up.
        detail::TWaitCoreLock guard(FCore);
        if (FOwningThread == self && FCountLocks > 0) {
            FSets.push_back({FOwnerSet, FCountLocks, FOwnerStops, TLevelSet::TState::Suspended, 0});
            result.FSet = FOwnerSet;
            FCountLocks = 0;
            ReleaseIfFree();
        }
    }
    result.FKind = IPNLockSection::Kind::Unlock;
    result.FLock = this;
    _AddRef();
    if (AFirstLock) {
        result.FFirstLock = AFirstLock;
        AFirstLock->_AddRef();
    }
    TraceLock(this, &result, TPNLockTraceEvent::UnlockCreate);
    return result;
}

void TPNLock::Restore(std::uint32_t ASet, IPNLock* AFirstLock, const IPNLockSection* ASection) noexcept
{
    TraceLock(this, ASection, TPNLockTraceEvent::BeginUnlockDestroy);
    IPNLockSection first;
    if (AFirstLock)
        first = AFirstLock->WriteLock();
    if (ASet != 0) {
        const std::uint32_t self = GetCurrentThreadId();
        detail::TWaitCoreLock guard(FCore);
        for (;;) {
            // Looked up again after every wait: other threads add and remove sets.
            TLevelSet* away = FindSet(ASet);
            if (!away)
                break;
            if (away->Levels == 0) {
                // Every section of the set ended meanwhile: nothing to take back.
                ForgetSet(ASet);
                break;
            }
            if (FOwningThread == self && FCountLocks > 0) {
                // The thread holds levels again: the set joins them.
                FCountLocks += away->Levels;
                FOwnerStops += away->Stops;
                away->State = TLevelSet::TState::Merged;
                away->Into = FOwnerSet;
                break;
            }
            // Another thread's stop refuses plain levels; they end later one by one,
            // each touching only its own set. A stop of our own is never given up: its
            // holder waits until it has the lock back.
            if (away->Stops == 0 && FInStopCount > 0) {
                away->State = TLevelSet::TState::Lost;
                break;
            }
            if (TakeLocked(RestoreWait, self, away->Stops == 0)) {
                away = FindSet(ASet);
                FOwnerSet = ASet;
                FCountLocks = away->Levels;
                FOwnerStops = away->Stops;
                std::erase_if(FSets, [&](const TLevelSet& l) {
                    return l.Set == ASet && l.State != TLevelSet::TState::Merged;
                });
                break;
            }
        }
    }
    first.Release();
    TraceLock(this, ASection, TPNLockTraceEvent::UnlockDestroy);
}

bool TPNLock::HeldByCurrentThread()
{
    const std::uint32_t self = GetCurrentThreadId();
    detail::TWaitCoreLock guard(FCore);
    return FOwningThread == self && FCountLocks > 0;
}

TPNLockState TPNLock::State()
{
    detail::TWaitCoreLock guard(FCore);
    TPNLockState s;
    s.OwningThread = FOwningThread;
    s.CountLocks = FCountLocks;
    s.OwnerStops = FOwnerStops;
    s.InStopCount = FInStopCount;
    for (const TLevelSet& l : FSets)
        if (l.State == TLevelSet::TState::Lost)
            s.LostLevels += l.Levels;
    return s;
}

// --------------------------------------------------------------------- lock trace

namespace pnlock_detail {
std::atomic<int> LockTraceMonitorCount {0};
}

namespace {
std::mutex& LockTraceSection()
{
    static std::mutex m;
    return m;
}
std::vector<IPNLockTraceMonitor*>& LockTraceMonitors()
{
    static std::vector<IPNLockTraceMonitor*> list;
    return list;
}
}  // namespace

void AddLockTraceMonitor(IPNLockTraceMonitor* AMonitor)
{
    std::lock_guard<std::mutex> g(LockTraceSection());
    LockTraceMonitors().push_back(AMonitor);
    pnlock_detail::LockTraceMonitorCount.store(int(LockTraceMonitors().size()));
}

void RemoveLockTraceMonitor(IPNLockTraceMonitor* AMonitor)
{
    std::lock_guard<std::mutex> g(LockTraceSection());
    auto& list = LockTraceMonitors();
    list.erase(std::remove(list.begin(), list.end(), AMonitor), list.end());
    pnlock_detail::LockTraceMonitorCount.store(int(list.size()));
}

void pnlock_detail::CallLockTraceMonitors(TPNLock* ALock, const void* ASection, TPNLockTraceEvent AEvent)
{
    const std::uint32_t self = GetCurrentThreadId();
    std::lock_guard<std::mutex> g(LockTraceSection());
    for (IPNLockTraceMonitor* m : LockTraceMonitors())
        m->LockTrace(ALock, ASection, AEvent, self);
}

const char* LockTraceEventName(TPNLockTraceEvent AEvent)
{
    static const char* const names[] = {
        "None              ", "Error             ", "Create            ", "Destroy           ", "BeginWriteCreate  ",
        "WriteCreate       ", "BeginWriteDestroy ", "WriteDestroy      ", "BeginReadCreate   ", "ReadCreate        ",
        "BeginReadDestroy  ", "ReadDestroy       ", "BeginStopCreate   ", "StopCreate        ", "BeginStopDestroy  ",
        "StopDestroy       ", "BeginUnlockCreate ", "UnlockCreate      ", "BeginUnlockDestroy", "UnlockDestroy     ",
    };
    const auto i = static_cast<std::size_t>(AEvent);
    return i < std::size(names) ? names[i] : names[1];
}

}  // namespace dcs
