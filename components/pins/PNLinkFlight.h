// The deliveries running over one link. Each delivery over a link begins and ends on the
// link's flight, which the sends that copied the link hold. A cut quiets the link first
// (only the cutting thread's own deliveries, the stop a stream output sends, still pass)
// and waits for the others; removing the link closes it: from then on no delivery begins
// over it, also from a send that copied it before, and the cut waits for the running ones
// once the link lock is let go. The other links of the same pins are not touched.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace dcs {

class TPNLinkFlight;
using TPNFlightRef = std::shared_ptr<TPNLinkFlight>;

class TPNLinkFlight {
public:
    static TPNFlightRef Create() { return std::make_shared<TPNLinkFlight>(); }

    // A delivery over the link begins. False once the link is closed, or quieted by
    // another thread: nothing is delivered then. Never waits.
    bool Begin() noexcept;
    void End() noexcept;

    enum class TClaim {
        Claimed,     // by this call
        Held,        // by this thread already, in a cut around this one
        Gone         // another thread cut the link meanwhile, or it is closed
    };
    // Claims the link's cut for the calling thread: from now on the other threads'
    // deliveries are refused; answers once those running have ended (with AWaitIdle). While
    // another thread is cutting the link, waits for that cut. While it waits the thread
    // holds no lock and not the link lock (see TPNWaitOutside); it must not be inside a
    // delivery over this link. After Gone the caller looks at its links again.
    TClaim Quiet(bool AWaitIdle = true);
    // The calling thread's claim ends without a cut: the link carries deliveries again.
    void Reopen() noexcept;
    // No delivery begins any more.
    void Close() noexcept;
    bool Closed() const noexcept { return FOwner.load() == KClosed; }
    // Waits until no delivery runs over the link (as Quiet waits).
    void WaitIdle();

private:
    static constexpr std::uint32_t KClosed = ~0u;

    std::atomic<std::int32_t> FCalls {0};
    // 0 while open, the id of the thread that quiets it, or KClosed.
    std::atomic<std::uint32_t> FOwner {0};
};

// One delivery over a link, from its begin until it ends; void (and nothing is to be
// delivered) when the link refused it.
class TPNFlightDelivery {
public:
    explicit TPNFlightDelivery(TPNLinkFlight* AFlight) noexcept : FFlight(AFlight && AFlight->Begin() ? AFlight : nullptr)
    {
    }
    ~TPNFlightDelivery()
    {
        if (FFlight)
            FFlight->End();
    }
    TPNFlightDelivery(const TPNFlightDelivery&) = delete;
    TPNFlightDelivery& operator=(const TPNFlightDelivery&) = delete;
    explicit operator bool() const noexcept { return FFlight != nullptr; }

private:
    TPNLinkFlight* FFlight;
};

// Holds a link's claim for a cut (TPNLinkFlight::Quiet) until it ends; a claim whose link
// was not closed meanwhile is given back.
class TPNLinkQuiet {
public:
    // Without AWaitIdle the deliveries running over the link may still be running when it
    // returns (the claim refuses new ones only).
    explicit TPNLinkQuiet(TPNFlightRef AFlight, bool AWaitIdle = true);
    ~TPNLinkQuiet();
    TPNLinkQuiet(const TPNLinkQuiet&) = delete;
    TPNLinkQuiet& operator=(const TPNLinkQuiet&) = delete;
    // Whether this thread holds the claim (false: no link, or another thread cut it).
    explicit operator bool() const { return FClaim != TPNLinkFlight::TClaim::Gone; }

private:
    TPNFlightRef FFlight;
    TPNLinkFlight::TClaim FClaim = TPNLinkFlight::TClaim::Gone;
};

}  // namespace dcs
