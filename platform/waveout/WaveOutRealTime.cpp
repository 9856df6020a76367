#include "platform/waveout/WaveOutRealTimeInternal.h"

#include <algorithm>

namespace dcs {

std::size_t WaveOutRealTime::Behind(double now)
{
    if (!FStarted) {
        FStarted = true;
        FStart = now;
        return 0;
    }
    // Frames the device is behind the clock since it started. A sound card's clock
    // drifts from the system's slowly, a step at a time; a stall shows as one jump.
    const double lag = (now - FStart) * FRate - double(FDelivered);
    if (FDelivered >= SettleSeconds * FRate && lag - FUsualLag > StallSeconds * FRate) {
        const auto passed = static_cast<std::size_t>(lag - FUsualLag);
        FDelivered += passed;
        return passed;
    }
    FUsualLag = std::max(FUsualLag, lag);
    return 0;
}

}  // namespace dcs
