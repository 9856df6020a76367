#include "platform/base/SysUtils.h"
#include "platform/win/CloseOnSignals.h"
#include "platform/win/WinDefs.h"
#include "testing/WaitUntil.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

// Every close() of this test program passes here, so that a test can see how often each
// descriptor number was closed; the call goes on to the next definition (the C library's,
// or a sanitizer's in front of it).
namespace {
std::atomic<int> gClosed[1024];

// The system's own calls, looked up as the program starts (or at a first call before
// that): a signal handler may make the first call once the program runs, and looking a
// symbol up allocates, which a handler must not.
using TClose = int (*)(int);
using TWrite = ssize_t (*)(int, const void*, size_t);
template <class T> T Next(T& ANext, const char* AName)
{
    if (!ANext)
        ANext = reinterpret_cast<T>(dlsym(RTLD_NEXT, AName));
    return ANext;
}
TClose gNextClose = nullptr;
TWrite gNextWrite = nullptr;
[[maybe_unused]] const bool gLookedUp = (Next(gNextClose, "close"), Next(gNextWrite, "write"), true);
}  // namespace

extern "C" int close(int Fd)
{
    if (Fd >= 0 && Fd < int(std::size(gClosed)))
        ++gClosed[Fd];
    return Next(gNextClose, "close")(Fd);
}

// Every write() passes here too. On a thread that sets tWritesWait (in its signal handler
// as well) a write first waits, up to 100 ms, for its descriptor to be closed, and counts
// a write that found it closed: a handler that has taken the pipe's descriptor is slow to
// write to it, and the object must keep the pipe till it has.
namespace {
thread_local bool tWritesWait = false;
std::atomic<bool> gWriteWaits {false};
std::atomic<int> gWroteToAClosedDescriptor {0};
}  // namespace

extern "C" ssize_t write(int Fd, const void* Buf, size_t N)
{
    if (tWritesWait && Fd >= 0 && Fd < int(std::size(gClosed))) {
        const int closes = gClosed[Fd];
        gWriteWaits = true;
        const timespec ms {0, 1000000};
        for (int i = 0; i < 100 && gClosed[Fd] == closes; ++i)
            nanosleep(&ms, nullptr);
        if (gClosed[Fd] != closes)
            ++gWroteToAClosedDescriptor;
    }
    return Next(gNextWrite, "write")(Fd, Buf, N);
}

namespace dcs {
namespace {

// The descriptors open now, read from /proc/self/fd (less the one that reads it).
std::set<int> OpenDescriptors()
{
    std::set<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return fds;
    while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != dirfd(d))
            fds.insert(std::atoi(e->d_name));
    closedir(d);
    return fds;
}

void ForgetCloses()
{
    for (auto& n : gClosed)
        n = 0;
}

std::vector<int> ClosedAtLeastOnce()
{
    std::vector<int> fds;
    for (int fd = 0; fd < int(std::size(gClosed)); ++fd)
        if (gClosed[fd] > 0)
            fds.push_back(fd);
    return fds;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handlers of the three signals as they are now, to be put back with Put.
struct THandlers {
    struct sigaction Of[std::size(kSignals)];
    THandlers()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], nullptr, &Of[i]);
    }
    void Put() const
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &Of[i], nullptr);
    }
};

void SetAll(void (*Handler)(int))
{
    for (int sig : kSignals)
        std::signal(sig, Handler);
}

// Dispatches the thread's messages until Done holds.
template <class F> bool DispatchUntil(F&& Done)
{
    return WaitUntil([&] {
        TMsg m;
        while (PeekMessage(m, true))
            DispatchMessage(m);
        return Done();
    });
}

// A handler of the test's own, told apart from the defaults a zeroed disposition gives.
void TestsOwnHandler(int) {}

// Each termination signal becomes one WM_CLOSE on the window's own thread; with the
// object gone the handlers in force before are back. The handlers before are the test's
// own, whatever the test was started with: under nohup a hang-up comes ignored, which the
// object leaves alone (the next test).
TEST(CloseOnSignals, EachSignalPostsOneCloseAndTheOldHandlersComeBack)
{
    const THandlers before;
    SetAll(&TestsOwnHandler);
    int closes = 0;
    HWND wnd = AllocateHWnd([&](TMessage& M) {
        if (M.Msg == WM_CLOSE)
            ++closes;
    });
    {
        TCloseOnSignals signals(wnd);
        EXPECT_THROW(TCloseOnSignals second(wnd), EInvalidOperation);
        for (int sig : kSignals) {
            const int want = closes + 1;
            ASSERT_EQ(std::raise(sig), 0);
            ASSERT_TRUE(DispatchUntil([&] { return closes == want; })) << "signal " << sig;
        }
    }
    DeallocateHWnd(wnd);
    const THandlers after;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        EXPECT_EQ(after.Of[i].sa_handler, &TestsOwnHandler) << "signal " << kSignals[i];
    EXPECT_EQ(closes, 3);
    before.Put();
}

// A hang-up ignored before the object came (nohup) is no close and stays ignored; the
// other two are caught even when ignored (a shell ignores SIGINT in its background jobs).
TEST(CloseOnSignals, AHangUpIgnoredBeforeStaysIgnored)
{
    const THandlers before;
    SetAll(SIG_IGN);
    int closes = 0;
    HWND wnd = AllocateHWnd([&](TMessage& M) {
        if (M.Msg == WM_CLOSE)
            ++closes;
    });
    {
        TCloseOnSignals signals(wnd);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        struct sigaction hup;
        sigaction(SIGHUP, nullptr, &hup);
        EXPECT_EQ(hup.sa_handler, SIG_IGN);
    }
    // The watcher posted every close it had before it ended with the object.
    TMsg m;
    while (PeekMessage(m, true))
        DispatchMessage(m);
    EXPECT_EQ(closes, 1);
    struct sigaction hup;
    sigaction(SIGHUP, nullptr, &hup);
    EXPECT_EQ(hup.sa_handler, SIG_IGN);
    DeallocateHWnd(wnd);
    before.Put();
}

// Left ignored, the signals pass from the object's handler to being ignored without a
// moment of their default between, and the pipe closes only once no handler is about to
// write to it: a stream of them on a thread of its own while the object goes ends
// nothing (the test's process would end with the first that met the default, or with
// SIGPIPE for a write after the reading end closed; the thread sanitizer sees a write
// after the close).
TEST(CloseOnSignals, LeftIgnoredNoSignalFindsItsDefaultOrAClosedPipeAsTheObjectGoes)
{
    const THandlers before;
    HWND wnd = AllocateHWnd([](TMessage&) {});
    for (int round = 0; round < 20; ++round) {
        SetAll(SIG_DFL);
        auto signals = std::make_unique<TCloseOnSignals>(wnd, TCloseOnSignals::TAfterwards::Ignored);
        std::atomic<bool> stop {false};
        std::atomic<int> sent {0};
        std::thread stream([&] {
            for (int i = 0; !stop; ++i) {
                pthread_kill(pthread_self(), kSignals[size_t(i) % std::size(kSignals)]);
                ++sent;
            }
        });
        while (sent < 100)
            std::this_thread::yield();
        signals.reset();
        const int afterwards = sent + 100;
        while (sent < afterwards)
            std::this_thread::yield();
        stop = true;
        stream.join();
        const THandlers now;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ASSERT_EQ(now.Of[i].sa_handler, SIG_IGN) << "signal " << kSignals[i];
    }
    TMsg m;
    while (PeekMessage(m, true)) {}
    DeallocateHWnd(wnd);
    before.Put();
}

// A handler that has taken the pipe's descriptor but not yet written to it when the object
// goes: the object waits for its write before it closes the pipe. Closed before, the
// write would meet a closed pipe (SIGPIPE ends the program) or a descriptor the program
// has opened since under the same number.
TEST(CloseOnSignals, ThePipeStaysOpenTillAHandlerHasWrittenToIt)
{
    const THandlers before;
    HWND wnd = AllocateHWnd([](TMessage&) {});
    auto signals = std::make_unique<TCloseOnSignals>(wnd, TCloseOnSignals::TAfterwards::Ignored);
    gWriteWaits = false;
    gWroteToAClosedDescriptor = 0;
    // The slow thread sends the signal to itself, and the handler runs there before raise
    // returns. Sent from another thread, it could be lost under the thread sanitizer, whose
    // runtime makes a thread's signal state at the thread's first blocking call: a signal
    // that comes meanwhile is noted in a second state, which the first then replaces.
    std::thread slow([] {
        tWritesWait = true;
        std::raise(SIGTERM);
    });
    const bool written = WaitUntil([] { return gWriteWaits.load(); });
    signals.reset();
    slow.join();
    EXPECT_TRUE(written) << "the handler did not write";
    EXPECT_EQ(gWroteToAClosedDescriptor, 0) << "the pipe was closed while a handler was about to write to it";
    TMsg m;
    while (PeekMessage(m, true)) {}
    DeallocateHWnd(wnd);
    before.Put();
}

// The pipe's two descriptors are closed once each, both when the object goes and when a
// second object is refused: none is left open, and none is closed a second time (which
// would close whatever the program had opened under that number meanwhile).
TEST(CloseOnSignals, ThePipeIsClosedOnceWhenTheObjectGoesAndWhenItIsRefused)
{
    HWND wnd = AllocateHWnd([](TMessage&) {});
    const std::set<int> before = OpenDescriptors();
    auto signals = std::make_unique<TCloseOnSignals>(wnd);
    const std::set<int> with = OpenDescriptors();
    std::vector<int> pipe;
    for (int fd : with)
        if (!before.contains(fd))
            pipe.push_back(fd);
    ASSERT_EQ(pipe.size(), 2u);
    // A refused object's pipe takes the two lowest free numbers.
    std::vector<int> refusedPipe;
    for (int fd = 0; refusedPipe.size() < 2; ++fd)
        if (!with.contains(fd))
            refusedPipe.push_back(fd);

    ForgetCloses();
    EXPECT_THROW(TCloseOnSignals second(wnd), EInvalidOperation);
    EXPECT_EQ(ClosedAtLeastOnce(), refusedPipe);
    for (int fd : refusedPipe)
        EXPECT_EQ(gClosed[fd], 1) << "descriptor " << fd << " of the refused object";
    EXPECT_EQ(OpenDescriptors(), with);

    ForgetCloses();
    signals.reset();
    EXPECT_EQ(ClosedAtLeastOnce(), pipe);
    for (int fd : pipe)
        EXPECT_EQ(gClosed[fd], 1) << "descriptor " << fd;
    EXPECT_EQ(OpenDescriptors(), before);
    DeallocateHWnd(wnd);
}

}  // namespace
}  // namespace dcs
