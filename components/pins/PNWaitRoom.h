// Where the pin framework's threads wait for other threads to let go: of a link's
// deliveries, of a pin's holds, of the calls into a pin being freed. A waiting thread
// sleeps until a release that may end its wait wakes every waiter, and each looks again.
// Waits are rare (cuts, pins being freed); a release that ends nobody's wait costs one
// atomic load.
#pragma once

#include <functional>

namespace dcs {

// Sleeps until ADone answers true. ADone is asked under the room's mutex (a leaf: it
// takes no lock) before the first sleep and after every wake.
void PNWaitUntil(const std::function<bool()>& ADone);

// After a release that may end a wait (a count dropping to zero): wakes every waiter.
// Touches nothing but the room, so the waiter may free what was released at once.
void PNWakeWaiters();

}  // namespace dcs
