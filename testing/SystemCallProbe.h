// Whether a lock is free while a thread makes the system's memory calls. A thread that
// waits for a lock held across such a call waits as long as the call takes, and on a busy
// machine that cannot be told from the machine keeping it off the processors. So the calls
// are looked at as they are made instead: the program's own calls of mmap, munmap,
// madvise and malloc_trim, and its heap requests large enough for the heap to take pages
// of the system's for them, pass through this header, and while a probe watches the calling
// thread, each such call first has a thread beside it take the locks in question (by doing
// what a stream's thread does) and waits until it has. A call made with one of those locks held
// finds the thread beside unable to, and is reported; the call then goes on to the system.
//
// Include this header in exactly one source file of the program, and link the program with
// dcs_testing_system_calls, which has the linker route those calls here (the runtime's
// and the libraries' own calls are left alone).
#pragma once

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dcs::testing {

class TSystemCallProbe;

namespace detail {
// The probe watching the calling thread, and whether it is in its own check (its
// waiting must not be looked at again).
inline thread_local TSystemCallProbe* tWatchedBy = nullptr;
inline thread_local bool tInCheck = false;
inline void SystemCall(const char* AName, std::size_t ABytes);
// A heap request of this many bytes or more gets pages of its own from the system (the
// heap's threshold for mapping a request, as it starts).
constexpr std::size_t kMappedRequest = 128 * 1024;
}  // namespace detail

class TSystemCallProbe {
public:
    // ABeside runs on a thread of the probe's each time a watched thread makes one of the
    // calls; it should take the locks a call must not be made under. APatience: how long a
    // call waits for it, far longer than any machine keeps a runnable thread waiting.
    explicit TSystemCallProbe(std::function<void()> ABeside,
                              std::chrono::milliseconds APatience = std::chrono::seconds(10))
        : FBeside(std::move(ABeside)), FPatience(APatience), FThread([this] { Run(); })
    {
    }
    // Waits for the thread beside to finish what it was asked (the lock it waited for is
    // free by then).
    ~TSystemCallProbe()
    {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    TSystemCallProbe(const TSystemCallProbe&) = delete;
    TSystemCallProbe& operator=(const TSystemCallProbe&) = delete;

    // Watches the calling thread's calls until Unwatch (or the probe's end).
    void Watch() { detail::tWatchedBy = this; }
    void Unwatch() { detail::tWatchedBy = nullptr; }

    // The watched calls made so far, by name.
    int Calls(const std::string& AName)
    {
        std::lock_guard lock(FMutex);
        const auto it = FCalls.find(AName);
        return it == FCalls.end() ? 0 : it->second;
    }
    // The bytes the watched calls of that name asked for, added up.
    std::size_t Bytes(const std::string& AName)
    {
        std::lock_guard lock(FMutex);
        const auto it = FBytes.find(AName);
        return it == FBytes.end() ? 0 : it->second;
    }
    // The calls during which the thread beside could not do its part. After the first, the
    // thread beside is stuck until the lock is free, and the calls are only counted.
    std::vector<std::string> Blocked()
    {
        std::lock_guard lock(FMutex);
        return FBlocked;
    }

private:
    friend void detail::SystemCall(const char* AName, std::size_t ABytes);

    void Check(const char* AName, std::size_t ABytes)
    {
        std::unique_lock lock(FMutex);
        ++FCalls[AName];
        FBytes[AName] += ABytes;
        if (!FBlocked.empty())
            return;
        const unsigned long asked = ++FAsked;
        FWake.notify_all();
        if (!FDone.wait_for(lock, FPatience, [&] { return FServed >= asked; }))
            FBlocked.push_back(AName);
    }

    void Run()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [&] { return FStop || FServed < FAsked; });
            if (FServed == FAsked)
                return;
            const unsigned long asked = FAsked;
            lock.unlock();
            FBeside();
            lock.lock();
            FServed = asked;
            FDone.notify_all();
        }
    }

    std::function<void()> FBeside;
    std::chrono::milliseconds FPatience;
    std::mutex FMutex;
    std::condition_variable FWake, FDone;
    unsigned long FAsked = 0, FServed = 0;
    bool FStop = false;
    std::map<std::string, int> FCalls;
    std::map<std::string, std::size_t> FBytes;
    std::vector<std::string> FBlocked;
    std::thread FThread;  // last: it starts once the rest is made
};

namespace detail {
inline void SystemCall(const char* AName, std::size_t ABytes)
{
    TSystemCallProbe* probe = tWatchedBy;
    if (!probe || tInCheck)
        return;
    tInCheck = true;
    probe->Check(AName, ABytes);
    tInCheck = false;
}

}  // namespace detail

}  // namespace dcs::testing

extern "C" {

// The definitions the program's own calls would have reached (a sanitizer's or the C
// library's), by the linker's wrapping.
void* __real_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset);
int __real_munmap(void* addr, size_t length);
int __real_madvise(void* addr, size_t length, int advice);
int __real_malloc_trim(size_t pad);
void* __real_malloc(size_t size);

void* __wrap_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    dcs::testing::detail::SystemCall("mmap", length);
    return __real_mmap(addr, length, prot, flags, fd, offset);
}

int __wrap_munmap(void* addr, size_t length)
{
    dcs::testing::detail::SystemCall("munmap", length);
    return __real_munmap(addr, length);
}

int __wrap_madvise(void* addr, size_t length, int advice)
{
    dcs::testing::detail::SystemCall("madvise", length);
    return __real_madvise(addr, length, advice);
}

// Not a system call of its own, but the heap's pages go back to the system in it.
int __wrap_malloc_trim(size_t pad)
{
    dcs::testing::detail::SystemCall("malloc_trim", 0);
    return __real_malloc_trim(pad);
}

// Smaller requests come from the heap's own pages, mostly.
void* __wrap_malloc(size_t size)
{
    if (size >= dcs::testing::detail::kMappedRequest)
        dcs::testing::detail::SystemCall("malloc", size);
    return __real_malloc(size);
}

}  // extern "C"
