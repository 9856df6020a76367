#include "platform/base/SysUtils.h"
#include "platform/win/CloseOnSignals.h"
#include "platform/win/WinDefs.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>

namespace dcs {
namespace {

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

}  // namespace
}  // namespace dcs
