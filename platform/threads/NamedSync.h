// Events, mutexes and semaphores that processes share by name.
//
// A name is written the Windows way ("Local\Name", "Global\Name" or plain "Name") and
// mapped to the system's form only here, at the call that reaches the system: one
// shared-memory object per name and user (SharedSyncObjectName). The object holds
// process-shared primitives; it lives while a process holds a handle to it, so that a
// name opened again after every holder has gone starts afresh with the state given, and
// holders that died without closing (killed) do not keep it. One name space serves the
// three kinds: a name taken by an object of one kind opens nothing of another.
//
// Every operation may be called from any thread of any process holding the object.
#pragma once

#include "platform/threads/Sync.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dcs {

// The system name of the shared-memory object for a Windows object name: the prefix
// "Global\" or "Local\" dropped, the rest kept readable with every byte outside
// [A-Za-z0-9._-] escaped as %XX, under a prefix with the user's id; a name too long for
// the system ends in a hash of the whole name instead.
std::string SharedSyncObjectName(const std::string& AName);

namespace detail {
struct TSharedRecord;
}

// A handle to one shared object; closing the last handle of the last process removes it.
// At most 64 processes hold one name at a time; one more is refused (Open gives null)
// until a holder closes its handles or ends.
class TSharedSyncObject {
public:
    TSharedSyncObject(const TSharedSyncObject&) = delete;
    TSharedSyncObject& operator=(const TSharedSyncObject&) = delete;
    virtual ~TSharedSyncObject();
    // The object's name in the system's shared-memory name space.
    const std::string& SystemName() const { return FSystemName; }

protected:
    TSharedSyncObject() = default;
    // Opens or makes the object; false when the name holds another kind of object, when
    // 64 other processes hold it already, or when the system refuses. AInit (with AArgs)
    // sets up the state of a record made afresh.
    bool OpenRecord(const std::string& AName, uint32_t AKind, void (*AInit)(detail::TSharedRecord&, const void*),
                    const void* AArgs);
    detail::TSharedRecord* FRecord = nullptr;
    // Leaves the record mapped and this process among its holders when the handle closes
    // (a thread of the process may still point into it).
    bool FKeepMapped = false;

private:
    std::string FSystemName;
    int FFile = -1;
};

// Manual- or auto-reset event with the in-process event's wake-up rules.
class TSharedEvent : public TSharedSyncObject {
public:
    // Null when the name holds another kind of object or the system refuses. An event
    // that exists already keeps its kind and state.
    static std::unique_ptr<TSharedEvent> Open(const std::string& AName, bool AManualReset, bool AInitialState);
    void SetEvent();
    void ResetEvent();
    // wrSignaled or wrTimeout.
    TWaitResult WaitFor(uint32_t Milliseconds);
};

// Recursive mutex owned by a thread. A thread or process that ends while owning it
// abandons it: the next WaitFor gets it with wrAbandoned.
class TSharedMutex : public TSharedSyncObject {
public:
    // Closing the handle that the calling thread took the mutex through, while it owns
    // it, abandons the mutex at once (the thread cannot release it any more). Closed while
    // another thread of the process owns the mutex through it, the handle stays mapped and
    // counted among the holders for the rest of the process, so that thread keeps the
    // mutex until it releases it through another handle or ends. Closing any other handle
    // changes nothing about the mutex.
    ~TSharedMutex() override;
    // AInitialOwner makes the calling thread the owner of a mutex this call makes.
    static std::unique_ptr<TSharedMutex> Open(const std::string& AName, bool AInitialOwner);
    // wrSignaled or wrAbandoned: the caller owns it (once more); wrTimeout: not; wrError
    // when the system fails the wait.
    TWaitResult WaitFor(uint32_t Milliseconds);
    // False, changing nothing, when the calling thread does not own it.
    bool Release();
};

// Counting semaphore with a ceiling.
class TSharedSemaphore : public TSharedSyncObject {
public:
    // Null also for counts a semaphore cannot have (0 <= initial <= maximum, maximum > 0).
    // A semaphore that exists already keeps its counts.
    static std::unique_ptr<TSharedSemaphore> Open(const std::string& AName, int32_t AInitialCount,
                                                  int32_t AMaximumCount);
    // Adds ACount (>= 1); false, leaving the count, when that would pass the maximum.
    bool Release(int32_t ACount = 1);
    // wrSignaled (one count taken) or wrTimeout.
    TWaitResult WaitFor(uint32_t Milliseconds);
};

}  // namespace dcs
