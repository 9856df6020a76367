#include "components/pins/PNLinkFlight.h"

#include "components/pins/PNLinkLock.h"
#include "components/pins/PNWaitRoom.h"
#include "platform/threads/Sync.h"

namespace dcs {

// Begin and Quiet meet like two flags: a delivery counts itself in, then looks whether the
// link is claimed; a cut claims the link, then looks at the count. One of the two sees
// the other.

bool TPNLinkFlight::Begin() noexcept
{
    FCalls.fetch_add(1, std::memory_order_seq_cst);
    const std::uint32_t owner = FOwner.load(std::memory_order_seq_cst);
    if (owner == 0 || owner == GetCurrentThreadId())
        return true;
    End();
    return false;
}

void TPNLinkFlight::End() noexcept
{
    if (FCalls.fetch_sub(1, std::memory_order_seq_cst) == 1 && FOwner.load(std::memory_order_seq_cst) != 0)
        PNWakeWaiters();
}

TPNLinkFlight::TClaim TPNLinkFlight::Quiet(bool AWaitIdle)
{
    const std::uint32_t self = GetCurrentThreadId();
    for (;;) {
        std::uint32_t expected = 0;
        if (FOwner.compare_exchange_strong(expected, self, std::memory_order_seq_cst))
            break;
        if (expected == self)
            return TClaim::Held;
        if (expected == KClosed)
            return TClaim::Gone;
        // Another thread is cutting the link: its cut ends with the link closed, or with
        // the link given back.
        WaitOutside([this] {
            const std::uint32_t o = FOwner.load(std::memory_order_seq_cst);
            return o == 0 || o == KClosed;
        });
    }
    if (AWaitIdle)
        WaitIdle();
    return TClaim::Claimed;
}

void TPNLinkFlight::Reopen() noexcept
{
    std::uint32_t expected = GetCurrentThreadId();
    if (FOwner.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        PNWakeWaiters();  // another thread that wanted to cut it looks again
}

void TPNLinkFlight::Close() noexcept
{
    FOwner.store(KClosed, std::memory_order_seq_cst);
    PNWakeWaiters();
}

void TPNLinkFlight::WaitIdle()
{
    WaitOutside([this] { return FCalls.load(std::memory_order_seq_cst) == 0; });
}

TPNLinkQuiet::TPNLinkQuiet(TPNFlightRef AFlight, bool AWaitIdle) : FFlight(std::move(AFlight))
{
    if (FFlight)
        FClaim = FFlight->Quiet(AWaitIdle);
}

TPNLinkQuiet::~TPNLinkQuiet()
{
    if (FClaim == TPNLinkFlight::TClaim::Claimed)
        FFlight->Reopen();
}

}  // namespace dcs
