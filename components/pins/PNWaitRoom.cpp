#include "components/pins/PNWaitRoom.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dcs {

namespace {

struct TRoom {
    std::mutex Mutex;
    std::condition_variable Woken;
    // A waiter counts itself in before it first looks, and a releaser looks at the count
    // after its release: either the releaser sees the waiter, or the waiter sees the
    // release.
    std::atomic<int> Waiters {0};
};

TRoom& Room()
{
    static auto* room = new TRoom;  // outlives the pins of static owners
    return *room;
}

}  // namespace

void PNWaitUntil(const std::function<bool()>& ADone)
{
    TRoom& room = Room();
    room.Waiters.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock lock(room.Mutex);
        room.Woken.wait(lock, ADone);
    }
    room.Waiters.fetch_sub(1, std::memory_order_seq_cst);
}

void PNWakeWaiters()
{
    TRoom& room = Room();
    if (room.Waiters.load(std::memory_order_seq_cst) == 0)
        return;
    std::lock_guard lock(room.Mutex);
    room.Woken.notify_all();
}

}  // namespace dcs
