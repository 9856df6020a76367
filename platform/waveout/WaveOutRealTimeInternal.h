// Keeps a sound device's output in step with real time across a stall. When the whole
// process is held up (stopped, or starved on a busy host), the device's callbacks stop
// with it while the sound server plays silence; played afterwards, what was queued for
// that time would come late, and the audio clocks, which make up the stall, would
// lengthen every player's queue by it for good. The frames that real time has passed
// meanwhile are therefore passed over, as a device that kept playing would have played
// them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dcs {

class WaveOutRealTime {
public:
    // A stall shorter than this is left to the sound server's own buffer.
    static constexpr double StallSeconds = 0.1;
    // Nothing is passed over in the device's first second: a device that fills its
    // buffer ahead of real time, or runs faster (a file), shows which it is by then.
    static constexpr double SettleSeconds = 1.0;

    explicit WaveOutRealTime(unsigned rate) : FRate(rate) {}

    // At `now` (seconds of a steady clock), before the device takes its next frames: how
    // many frames real time has passed over since its last ones, beyond what the device
    // has kept up with so far (it may run behind the clock by a slowly growing amount).
    // Those frames count as delivered.
    std::size_t Behind(double now);
    // The device took these frames.
    void Delivered(std::size_t frames) { FDelivered += frames; }

private:
    unsigned FRate;
    bool FStarted = false;
    double FStart = 0;
    std::uint64_t FDelivered = 0;
    double FUsualLag = 0;  // frames behind the clock the device keeps, as far as seen
};

}  // namespace dcs
