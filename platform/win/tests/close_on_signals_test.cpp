#include "platform/base/SysUtils.h"
#include "platform/win/CloseOnSignals.h"
#include "platform/win/WinDefs.h"
#include "testing/WaitUntil.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

// Every close() of this test program passes here, so that a test can see how often each
// descriptor number was closed; the call goes on to the next definition (the C library's,
// or a sanitizer's in front of it).
namespace {
std::atomic<int> gClosed[1024];
}

extern "C" int close(int Fd)
{
    using TClose = int (*)(int);
    static const auto next = reinterpret_cast<TClose>(dlsym(RTLD_NEXT, "close"));
    if (Fd >= 0 && Fd < int(std::size(gClosed)))
        ++gClosed[Fd];
    return next(Fd);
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

// Each termination signal becomes one WM_CLOSE on the window's own thread; with the
// object gone the handlers in force before are back.
TEST(CloseOnSignals, EachSignalPostsOneCloseAndTheOldHandlersComeBack)
{
    struct sigaction before[2];
    sigaction(SIGTERM, nullptr, &before[0]);
    sigaction(SIGINT, nullptr, &before[1]);
    int closes = 0;
    HWND wnd = AllocateHWnd([&](TMessage& M) {
        if (M.Msg == WM_CLOSE)
            ++closes;
    });
    {
        TCloseOnSignals signals(wnd);
        EXPECT_THROW(TCloseOnSignals second(wnd), EInvalidOperation);
        for (int sig : {SIGTERM, SIGINT}) {
            const int want = closes + 1;
            ASSERT_EQ(std::raise(sig), 0);
            ASSERT_TRUE(WaitUntil([&] {
                TMsg m;
                while (PeekMessage(m, true))
                    DispatchMessage(m);
                return closes == want;
            })) << "signal " << sig;
        }
    }
    DeallocateHWnd(wnd);
    struct sigaction after[2];
    sigaction(SIGTERM, nullptr, &after[0]);
    sigaction(SIGINT, nullptr, &after[1]);
    EXPECT_EQ(after[0].sa_handler, before[0].sa_handler);
    EXPECT_EQ(after[1].sa_handler, before[1].sa_handler);
    EXPECT_EQ(closes, 2);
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
