/*
 * Wraps the platform's event, mutex and semaphore objects. Each wrapper holds either an unnamed
 * object in FHandle or a named one in FShared, never both. Every method tries FHandle first, then
 * FShared, and answers false or does nothing when neither exists. CreateNamed with an empty name
 * falls back to the public constructor. Otherwise it opens the shared object on a default-built
 * wrapper.
 */
#include "components/pins/PNSync.h"

#include "platform/base/SysUtils.h"

namespace dcs {

// ---- TPNEvent ----

TPNEvent::TPNEvent(bool AManualReset, bool AInitialState)
    : FHandle(std::make_unique<TEvent>(AManualReset, AInitialState))
{
}

std::unique_ptr<TPNEvent> TPNEvent::CreateNamed(const std::string& AName, bool AManualReset, bool AInitialState)
{
    if (AName.empty())
        return std::make_unique<TPNEvent>(AManualReset, AInitialState);
    // The private default constructor leaves FHandle null, so only FShared decides; a null result
    // from Open leaves an object on which every call takes the false or no-op branch.
    std::unique_ptr<TPNEvent> e(new TPNEvent);
    e->FShared = TSharedEvent::Open(AName, AManualReset, AInitialState);
    return e;
}

void TPNEvent::Signal()
{
    if (FHandle)
        FHandle->SetEvent();
    else if (FShared)
        FShared->SetEvent();
}

void TPNEvent::Reset()
{
    if (FHandle)
        FHandle->ResetEvent();
    else if (FShared)
        FShared->ResetEvent();
}

bool TPNEvent::WaitFor(std::uint32_t Timeout)
{
    if (FHandle)
        return FHandle->WaitFor(Timeout) == wrSignaled;
    return FShared && FShared->WaitFor(Timeout) == wrSignaled;
}

std::uintptr_t TPNEvent::GetHandle() const
{
    // The address of whichever wrapper exists serves as the identity; with neither it is 0.
    return FHandle ? reinterpret_cast<std::uintptr_t>(FHandle.get()) : reinterpret_cast<std::uintptr_t>(FShared.get());
}

// ---- TPNMutex ----

TPNMutex::TPNMutex(bool AInitialOwner) : FHandle(std::make_unique<TMutex>(AInitialOwner)) {}

std::unique_ptr<TPNMutex> TPNMutex::CreateNamed(const std::string& AName, bool AInitialOwner)
{
    if (AName.empty())
        return std::make_unique<TPNMutex>(AInitialOwner);
    std::unique_ptr<TPNMutex> m(new TPNMutex);
    m->FShared = TSharedMutex::Open(AName, AInitialOwner);
    return m;
}

bool TPNMutex::Acquire(std::uint32_t Milliseconds)
{
    const TWaitResult r = FHandle   ? FHandle->WaitFor(Milliseconds)
                          : FShared ? FShared->WaitFor(Milliseconds)
                                    : wrError;
    // wrAbandoned counts as acquired because the caller owns the mutex afterwards, even though the
    // former owner ended without releasing it.
    return r == wrSignaled || r == wrAbandoned;
}

bool TPNMutex::Release()
{
    if (FHandle)
        return FHandle->Release();
    return FShared && FShared->Release();
}

// ---- TPNSemaphore ----

TPNSemaphore::TPNSemaphore(std::int32_t AInitialCount, std::int32_t AMaximumCount)
{
    // A throw leaves FHandle null, as the header says a failed creation should.
    try {
        FHandle = std::make_unique<TSemaphore>(AInitialCount, AMaximumCount);
    } catch (const Exception&) {
        // Counts the system refuses: no semaphore, as a failed creation leaves none.
    }
}

std::unique_ptr<TPNSemaphore> TPNSemaphore::CreateNamed(const std::string& AName, std::int32_t AInitialCount,
                                                        std::int32_t AMaximumCount)
{
    if (AName.empty())
        return std::make_unique<TPNSemaphore>(AInitialCount, AMaximumCount);
    std::unique_ptr<TPNSemaphore> s(new TPNSemaphore);
    s->FShared = TSharedSemaphore::Open(AName, AInitialCount, AMaximumCount);
    return s;
}

bool TPNSemaphore::Increment(std::int32_t ACount)
{
    // Zero or negative counts are refused before any platform call, so Increment(0) returns false
    // and leaves the count unchanged.
    if (ACount <= 0)
        return false;
    if (FHandle)
        return FHandle->Release(ACount);
    return FShared && FShared->Release(ACount);
}

bool TPNSemaphore::Decrement(std::uint32_t AMilliseconds)
{
    if (FHandle)
        return FHandle->WaitFor(AMilliseconds) == wrSignaled;
    return FShared && FShared->WaitFor(AMilliseconds) == wrSignaled;
}

std::uintptr_t TPNSemaphore::GetHandle() const
{
    return FHandle ? reinterpret_cast<std::uintptr_t>(FHandle.get()) : reinterpret_cast<std::uintptr_t>(FShared.get());
}

}  // namespace dcs
