#include "platform/threads/NamedSync.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace dcs {

namespace detail {

// The shared-memory object of one name. The holder table is guarded by a file lock on
// the object (which the system drops with a process that dies); the state by Guard.
struct TSharedRecord {
    static constexpr uint32_t kMagic = 0x44435359;  // set last when a record is made
    static constexpr int kMaxHolders = 64;

    uint32_t Magic;
    uint32_t Kind;
    struct {
        int32_t Pid;
        int32_t Handles;
    } Holders[kMaxHolders];
    pthread_mutex_t Guard;   // robust: a process that dies holding it does not block the rest
    pthread_cond_t Changed;  // on the monotonic clock
    // Event.
    uint32_t ManualReset;
    uint32_t Signaled;
    uint64_t Generation;  // counts SetEvents, so a manual reset releases every waiter
    // Semaphore.
    int32_t Count;
    int32_t Maximum;
    // Mutex: owned by holding it. Robust and recursive: an owner that ends abandons it.
    pthread_mutex_t Owner;
    // Who holds Owner and how often, written by the holder only: a thread that does not
    // hold it is told so without trying to unlock a mutex that may belong to another
    // process.
    int32_t OwnerPid;
    int32_t OwnerThread;
    uint32_t Depth;
    // Set by an owner that closed its handle and so gave the mutex up; the next thread to
    // take Owner clears it and reports the mutex abandoned. Touched only by Owner's holder.
    uint32_t Abandoned;
    // Where the owner's process maps the record it first took Owner through: the system's
    // list of the robust mutexes a thread holds points into that mapping.
    uint64_t OwnerMapping;
};

}  // namespace detail

namespace {

using detail::TSharedRecord;

enum : uint32_t {
    kEvent = 1,
    kMutex,
    kSemaphore
};

// A mutex owner that died can only be seen by trying the mutex: waiters look again this
// often while they wait for one.
constexpr uint32_t kOwnerPollMs = 20;

std::string Escape(const std::string& AName)
{
    std::string r;
    for (unsigned char c : AName) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-') {
            r += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            r += hex;
        }
    }
    return r;
}

uint64_t Fnv1a(const std::string& AText)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : AText)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

timespec MonotonicNow()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec After(timespec AFrom, uint32_t AMilliseconds)
{
    AFrom.tv_sec += AMilliseconds / 1000;
    AFrom.tv_nsec += long(AMilliseconds % 1000) * 1000000L;
    if (AFrom.tv_nsec >= 1000000000L) {
        AFrom.tv_nsec -= 1000000000L;
        ++AFrom.tv_sec;
    }
    return AFrom;
}

bool Before(const timespec& A, const timespec& B)
{
    return A.tv_sec < B.tv_sec || (A.tv_sec == B.tv_sec && A.tv_nsec < B.tv_nsec);
}

// Takes a robust mutex; one left by a dead owner is taken over as it is (the state it
// guards is a few words that every change leaves whole).
void Lock(pthread_mutex_t* AMutex)
{
    if (pthread_mutex_lock(AMutex) == EOWNERDEAD)
        pthread_mutex_consistent(AMutex);
}

class TGuard {
public:
    explicit TGuard(TSharedRecord& ARecord) : FRecord(ARecord) { Lock(&FRecord.Guard); }
    ~TGuard() { pthread_mutex_unlock(&FRecord.Guard); }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

    // Waits for Changed until ADeadline (null: without end).
    void Wait(const timespec* ADeadline)
    {
        int r = ADeadline ? pthread_cond_timedwait(&FRecord.Changed, &FRecord.Guard, ADeadline)
                          : pthread_cond_wait(&FRecord.Changed, &FRecord.Guard);
        if (r == EOWNERDEAD)
            pthread_mutex_consistent(&FRecord.Guard);
    }

private:
    TSharedRecord& FRecord;
};

// Runs ATake under the guard until it answers true or AMilliseconds have passed; every
// APollMs (0: never) it looks again without being woken.
template <class F> TWaitResult WaitUntil(TSharedRecord& ARecord, uint32_t AMilliseconds, uint32_t APollMs, F ATake)
{
    TGuard g(ARecord);
    if (ATake())
        return wrSignaled;
    if (AMilliseconds == 0)
        return wrTimeout;
    const timespec deadline = After(MonotonicNow(), AMilliseconds);
    for (;;) {
        timespec until = deadline;
        if (APollMs) {
            const timespec poll = After(MonotonicNow(), APollMs);
            if (AMilliseconds == INFINITE || Before(poll, deadline))
                until = poll;
        }
        const bool bounded = APollMs || AMilliseconds != INFINITE;
        g.Wait(bounded ? &until : nullptr);
        if (ATake())
            return wrSignaled;
        if (AMilliseconds != INFINITE && !Before(MonotonicNow(), deadline))
            return wrTimeout;
    }
}

bool ProcessAlive(int32_t APid) { return APid > 0 && (kill(APid, 0) == 0 || errno == EPERM); }

// Under the file lock: forgets the holders that died, then answers whether any is left.
bool PruneHolders(TSharedRecord& ARecord)
{
    bool any = false;
    for (auto& h : ARecord.Holders) {
        if (h.Handles > 0 && !ProcessAlive(h.Pid))
            h = {0, 0};
        any |= h.Handles > 0;
    }
    return any;
}

bool AddHolder(TSharedRecord& ARecord, int32_t APid)
{
    for (auto& h : ARecord.Holders)
        if (h.Handles > 0 && h.Pid == APid) {
            ++h.Handles;
            return true;
        }
    for (auto& h : ARecord.Holders)
        if (h.Handles == 0) {
            h = {APid, 1};
            return true;
        }
    return false;
}

void RemoveHolder(TSharedRecord& ARecord, int32_t APid)
{
    for (auto& h : ARecord.Holders)
        if (h.Handles > 0 && h.Pid == APid) {
            if (--h.Handles == 0)
                h = {0, 0};
            return;
        }
}

void InitPrimitives(TSharedRecord& ARecord, uint32_t AKind)
{
    std::memset(&ARecord, 0, sizeof ARecord);
    ARecord.Kind = AKind;
    pthread_mutexattr_t m;
    pthread_mutexattr_init(&m);
    pthread_mutexattr_setpshared(&m, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&m, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&ARecord.Guard, &m);
    pthread_mutexattr_settype(&m, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&ARecord.Owner, &m);
    pthread_mutexattr_destroy(&m);
    pthread_condattr_t c;
    pthread_condattr_init(&c);
    pthread_condattr_setpshared(&c, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&c, CLOCK_MONOTONIC);
    pthread_cond_init(&ARecord.Changed, &c);
    pthread_condattr_destroy(&c);
}

// Holds the file lock of an open object for a scope.
struct TFileLock {
    int File;
    explicit TFileLock(int AFile) : File(AFile)
    {
        while (flock(File, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~TFileLock() { flock(File, LOCK_UN); }
};

}  // namespace

std::string SharedSyncObjectName(const std::string& AName)
{
    std::string name = AName;
    for (const char* prefix : {"Global\\", "Local\\"})
        if (name.rfind(prefix, 0) == 0) {
            name.erase(0, std::strlen(prefix));
            break;
        }
    std::string mapped = "/dcs-sync." + std::to_string(getuid()) + "." + Escape(name);
    constexpr size_t kLimit = NAME_MAX - 1;  // the system counts the name without its '/'
    if (mapped.size() > kLimit) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(AName)));
        mapped.resize(kLimit - std::strlen(hash));
        mapped += hash;
    }
    return mapped;
}

bool TSharedSyncObject::OpenRecord(const std::string& AName, uint32_t AKind,
                                   void (*AInit)(detail::TSharedRecord&, const void*), const void* AArgs)
{
    const std::string name = SharedSyncObjectName(AName);
    const int32_t self = int32_t(getpid());
    // A holder closing the last handle removes the name between our open and our lock:
    // the object we opened is then gone, and the name is opened again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int file = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0)
            return false;
        TSharedRecord* record = nullptr;
        bool removed = false;
        {
            TFileLock lock(file);
            struct stat st {};
            if (fstat(file, &st) != 0) {
                close(file);
                return false;
            }
            removed = st.st_nlink == 0;
            bool fresh = st.st_size == 0;
            if (!removed && (fresh || size_t(st.st_size) == sizeof(TSharedRecord)) &&
                (!fresh || ftruncate(file, sizeof(TSharedRecord)) == 0)) {
                void* p = mmap(nullptr, sizeof(TSharedRecord), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
                record = p == MAP_FAILED ? nullptr : static_cast<TSharedRecord*>(p);
            }
            if (record) {
                // A record whose holders all died (or that one died making) starts afresh.
                if (!fresh && (record->Magic != TSharedRecord::kMagic || !PruneHolders(*record)))
                    fresh = true;
                if (fresh) {
                    InitPrimitives(*record, AKind);
                    AInit(*record, AArgs);
                    __atomic_store_n(&record->Magic, TSharedRecord::kMagic, __ATOMIC_RELEASE);
                }
                if (record->Kind != AKind || !AddHolder(*record, self)) {
                    munmap(record, sizeof(TSharedRecord));
                    record = nullptr;
                }
            }
        }
        if (record) {
            FRecord = record;
            FFile = file;
            FSystemName = name;
            return true;
        }
        close(file);
        if (!removed)
            return false;
    }
    return false;
}

TSharedSyncObject::~TSharedSyncObject()
{
    if (!FRecord)
        return;
    if (FKeepMapped) {
        // The process stays a holder too: a record without live holders is made afresh by
        // the next open, under a thread that still points into it.
        close(FFile);
        return;
    }
    {
        TFileLock lock(FFile);
        RemoveHolder(*FRecord, int32_t(getpid()));
        if (!PruneHolders(*FRecord))
            shm_unlink(FSystemName.c_str());
    }
    munmap(FRecord, sizeof(TSharedRecord));
    close(FFile);
}

// ---- event ----

std::unique_ptr<TSharedEvent> TSharedEvent::Open(const std::string& AName, bool AManualReset, bool AInitialState)
{
    const bool args[2] = {AManualReset, AInitialState};
    std::unique_ptr<TSharedEvent> e(new TSharedEvent);
    auto init = [](TSharedRecord& R, const void* A) {
        R.ManualReset = static_cast<const bool*>(A)[0];
        R.Signaled = static_cast<const bool*>(A)[1];
    };
    return e->OpenRecord(AName, kEvent, init, args) ? std::move(e) : nullptr;
}

void TSharedEvent::SetEvent()
{
    TGuard g(*FRecord);
    FRecord->Signaled = 1;
    ++FRecord->Generation;
    pthread_cond_broadcast(&FRecord->Changed);
}

void TSharedEvent::ResetEvent()
{
    TGuard g(*FRecord);
    FRecord->Signaled = 0;
}

TWaitResult TSharedEvent::WaitFor(uint32_t Milliseconds)
{
    TSharedRecord& r = *FRecord;
    uint64_t generation = 0;
    bool first = true;
    return WaitUntil(r, Milliseconds, 0, [&] {
        if (first) {
            first = false;
            generation = r.Generation;
        }
        if (r.Signaled) {
            if (!r.ManualReset)
                r.Signaled = 0;
            return true;
        }
        // A manual-reset event set and reset again while this thread waited released it.
        return r.ManualReset && r.Generation != generation;
    });
}

// ---- mutex ----

namespace {

int32_t ThisThread() { return int32_t(gettid()); }

// Called by the thread that has just taken Owner.
void NoteOwner(TSharedRecord& R, bool AAbandoned)
{
    if (AAbandoned) {
        R.Depth = 0;  // the former owner's count
        R.Abandoned = 0;
    }
    if (R.Depth == 0)
        __atomic_store_n(&R.OwnerMapping, uint64_t(reinterpret_cast<uintptr_t>(&R)), __ATOMIC_RELAXED);
    __atomic_store_n(&R.OwnerPid, int32_t(getpid()), __ATOMIC_RELAXED);
    __atomic_store_n(&R.OwnerThread, ThisThread(), __ATOMIC_RELAXED);
    ++R.Depth;
}

}  // namespace

TSharedMutex::~TSharedMutex()
{
    if (!FRecord)
        return;
    TSharedRecord& r = *FRecord;
    // The system keeps a list of the robust mutexes each thread holds, at the address the
    // thread took them through, and marks them when the thread ends. Unmapped while held,
    // that list would point into whatever is mapped there next and the mutex would never
    // be marked; a handle other than the one the owner took it through unmaps freely.
    if (__atomic_load_n(&r.OwnerPid, __ATOMIC_RELAXED) != int32_t(getpid()) ||
        __atomic_load_n(&r.OwnerMapping, __ATOMIC_RELAXED) != uint64_t(reinterpret_cast<uintptr_t>(&r)))
        return;
    if (__atomic_load_n(&r.OwnerThread, __ATOMIC_RELAXED) == ThisThread()) {
        // The owner gives it up here, as abandoned: it cannot release it any more.
        uint32_t depth = r.Depth;
        r.Abandoned = 1;
        r.Depth = 0;
        __atomic_store_n(&r.OwnerThread, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&r.OwnerPid, 0, __ATOMIC_RELAXED);
        while (depth-- > 0)
            pthread_mutex_unlock(&r.Owner);
        TGuard g(r);
        pthread_cond_broadcast(&r.Changed);
    } else {
        // Another thread of this process took it through this mapping: the mapping stays,
        // so that the thread can still release it or, ending, abandon it.
        FKeepMapped = true;
    }
}

std::unique_ptr<TSharedMutex> TSharedMutex::Open(const std::string& AName, bool AInitialOwner)
{
    std::unique_ptr<TSharedMutex> m(new TSharedMutex);
    // Taken while the mutex is made, so no other process gets it first.
    auto init = [](TSharedRecord& R, const void* A) {
        if (*static_cast<const bool*>(A) && pthread_mutex_lock(&R.Owner) == 0)
            NoteOwner(R, false);
    };
    return m->OpenRecord(AName, kMutex, init, &AInitialOwner) ? std::move(m) : nullptr;
}

TWaitResult TSharedMutex::WaitFor(uint32_t Milliseconds)
{
    TSharedRecord& r = *FRecord;
    TWaitResult result = wrTimeout;
    auto take = [&] {
        const int rc = pthread_mutex_trylock(&r.Owner);
        if (rc == EOWNERDEAD) {
            pthread_mutex_consistent(&r.Owner);
            NoteOwner(r, true);
            result = wrAbandoned;
            return true;
        }
        if (rc == 0) {
            const bool abandoned = r.Abandoned != 0;
            NoteOwner(r, abandoned);
            result = abandoned ? wrAbandoned : wrSignaled;
            return true;
        }
        if (rc != EBUSY)
            result = wrError;
        return rc != EBUSY;
    };
    // Uncontended, the guard is not needed.
    if (take())
        return result;
    if (Milliseconds == 0)
        return wrTimeout;
    if (WaitUntil(r, Milliseconds, kOwnerPollMs, take) == wrTimeout)
        return wrTimeout;
    return result;
}

bool TSharedMutex::Release()
{
    TSharedRecord& r = *FRecord;
    if (__atomic_load_n(&r.OwnerPid, __ATOMIC_RELAXED) != int32_t(getpid()) ||
        __atomic_load_n(&r.OwnerThread, __ATOMIC_RELAXED) != ThisThread())
        return false;
    if (--r.Depth == 0) {
        __atomic_store_n(&r.OwnerThread, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&r.OwnerPid, 0, __ATOMIC_RELAXED);
    }
    if (pthread_mutex_unlock(&r.Owner) != 0)
        return false;
    TGuard g(*FRecord);
    pthread_cond_broadcast(&FRecord->Changed);
    return true;
}

// ---- semaphore ----

std::unique_ptr<TSharedSemaphore> TSharedSemaphore::Open(const std::string& AName, int32_t AInitialCount,
                                                         int32_t AMaximumCount)
{
    if (AMaximumCount <= 0 || AInitialCount < 0 || AInitialCount > AMaximumCount)
        return nullptr;
    const int32_t args[2] = {AInitialCount, AMaximumCount};
    std::unique_ptr<TSharedSemaphore> s(new TSharedSemaphore);
    auto init = [](TSharedRecord& R, const void* A) {
        R.Count = static_cast<const int32_t*>(A)[0];
        R.Maximum = static_cast<const int32_t*>(A)[1];
    };
    return s->OpenRecord(AName, kSemaphore, init, args) ? std::move(s) : nullptr;
}

bool TSharedSemaphore::Release(int32_t ACount)
{
    TGuard g(*FRecord);
    if (ACount < 1 || FRecord->Count > FRecord->Maximum - ACount)
        return false;
    FRecord->Count += ACount;
    pthread_cond_broadcast(&FRecord->Changed);
    return true;
}

TWaitResult TSharedSemaphore::WaitFor(uint32_t Milliseconds)
{
    TSharedRecord& r = *FRecord;
    return WaitUntil(r, Milliseconds, 0, [&] {
        if (r.Count <= 0)
            return false;
        --r.Count;
        return true;
    });
}

}  // namespace dcs
