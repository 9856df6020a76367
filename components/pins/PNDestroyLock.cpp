/*
 * Sections returned by Lock, DestroyLock and DestroyUnlockLock each record a kind and a counted
 * reference to the lock, and Release undoes what that kind did before dropping the reference. Lock
 * counts a call in and refuses it while another thread destroys. DestroyLock raises the destroying
 * count, gives up the owner's and components' locks, and sleeps until every running call has
 * ended. DestroyUnlockLock sets the destroying count aside until its section ends.
 */
#include "components/pins/PNDestroyLock.h"

#include "components/pins/PNObject.h"
#include "components/pins/PNWaitRoom.h"

namespace dcs {

// The source is left Nil with no lock, so its own Release does nothing; FCount matters only for
// Suspend.
IPNDestroyLockSection::IPNDestroyLockSection(IPNDestroyLockSection&& AOther) noexcept
    : FKind(std::exchange(AOther.FKind, Kind::Nil)), FCount(AOther.FCount), FLock(std::exchange(AOther.FLock, nullptr))
{
}

IPNDestroyLockSection& IPNDestroyLockSection::operator=(IPNDestroyLockSection&& AOther) noexcept
{
    if (this != &AOther) {
        // Whatever this section held is undone before it takes over the other's.
        Release();
        FKind = std::exchange(AOther.FKind, Kind::Nil);
        FCount = AOther.FCount;
        FLock = std::exchange(AOther.FLock, nullptr);
    }
    return *this;
}

void IPNDestroyLockSection::Release() noexcept
{
    // Cleared first, so a second Release, such as an explicit one followed by the destructor's,
    // returns at once.
    const Kind kind = std::exchange(FKind, Kind::Nil);
    if (kind == Kind::Nil)
        return;
    TPNDestroyLock* lock = std::exchange(FLock, nullptr);
    switch (kind) {
    case Kind::Call:
        // The owner may be freed once the count drops: the wake touches nothing of it.
        if (lock->FLockCounter.fetch_sub(1) == 1 && lock->FDestroying.load() != 0)
            PNWakeWaiters();
        break;
    case Kind::Destroy: {
        TPNCriticalSectionLock guard(lock->FSection);
        // Nested destroys on one thread share the recorded thread: from 2 to 1 it stays, and only
        // the last clears it.
        if (lock->FDestroying.fetch_sub(1) == 1)
            lock->FThreadID.store(0);
        break;
    }
    // Gives back what DestroyUnlockLock took, for example 0 back to 2.
    case Kind::Suspend: lock->FDestroying.fetch_add(FCount); break;
    default: break;
    }
    lock->_Release();
}

TPNDestroyLock::TPNDestroyLock(TPNObject* AOwner) : FOwner(AOwner) {}

IPNDestroyLockSection TPNDestroyLock::Lock()
{
    const std::uint32_t self = GetCurrentThreadId();
    IPNDestroyLockSection result;
    TPNCriticalSectionLock guard(FSection);
    // Counted in before destroying is read, while DestroyLock raises destroying before reading the
    // counter, so one of the two sees the other.
    FLockCounter.fetch_add(1);
    // The destroyer's thread passes only once its id is stored, which happens after DestroyLock's
    // wait.
    if (FDestroying.load() != 0 && FThreadID.load() != self) {
        FLockCounter.fetch_sub(1);
        return result;
    }
    result.FKind = IPNDestroyLockSection::Kind::Call;
    result.FLock = this;
    _AddRef();
    return result;
}

bool TPNDestroyLock::DestroyedByAnother() const noexcept
{
    return FDestroying.load() != 0 && FThreadID.load() != GetCurrentThreadId();
}

IPNDestroyLockSection TPNDestroyLock::DestroyLock()
{
    // Raised before the counter is read, so Lock calls arriving from now on are refused.
    FDestroying.fetch_add(1);
    if (FLockCounter.load() != 0) {
        // Callers blocked on the owner's own lock, or on a component's lock this thread
        // holds, must be able to finish their call.
        IPNLockSection owner;
        if (FOwner)
            owner = FOwner->UnlockAll();
        IPNLockSection components = UnlockEveryLock(false);
        PNWaitUntil([this] { return FLockCounter.load() == 0; });
    }
    IPNDestroyLockSection result;
    TPNCriticalSectionLock guard(FSection);
    // Stored under the section Lock reads it in.
    FThreadID.store(GetCurrentThreadId());
    result.FKind = IPNDestroyLockSection::Kind::Destroy;
    result.FLock = this;
    _AddRef();
    return result;
}

IPNDestroyLockSection TPNDestroyLock::DestroyUnlockLock()
{
    IPNDestroyLockSection result;
    // With one destroy running, FCount is 1 and other threads' Lock calls succeed until the
    // section is released.
    result.FCount = FDestroying.exchange(0);
    result.FKind = IPNDestroyLockSection::Kind::Suspend;
    result.FLock = this;
    _AddRef();
    return result;
}

}  // namespace dcs
