// The device output's step with real time: what a stall of the whole process passed over
// is not played late, and nothing else is passed over.
#include "platform/waveout/WaveOutRealTimeInternal.h"

#include <gtest/gtest.h>

namespace dcs {
namespace {

// A device taking 1024 frames at 48000 Hz a callback, one every APeriod seconds for
// ASeconds, the callbacks from AStallAt on AStall seconds later: the frames passed over.
std::size_t PassedOver(double APeriod, double AStallAt, double AStall, double ASeconds)
{
    WaveOutRealTime clock(48000);
    std::size_t passed = 0;
    for (double t = 0; t < ASeconds; t += APeriod) {
        passed += clock.Behind(t >= AStallAt ? t + AStall : t);
        clock.Delivered(1024);
    }
    return passed;
}

TEST(WaveOutRealTime, PassesOverWhatAStallOfTheProcessLeftBehindAndNothingElse)
{
    const double realTime = 1024.0 / 48000;
    struct Case {
        const char* Name;
        double Period, StallAt, Stall, Seconds;
        double Passed;  // seconds of frames
    };
    const Case cases[] = {
        {"a device in step with the clock", realTime, 0, 0, 60, 0},
        {"a quarter-second stall", realTime, 5, 0.25, 10, 0.25},
        {"a stall the server's buffer hides", realTime, 5, 0.08, 10, 0},
        {"a stall while the device starts", realTime, 0.3, 0.5, 10, 0},
        {"a device running ahead of the clock (a file)", 0.002, 5, 0.25, 10, 0},
        {"a sound card 200 ppm slower than the clock, for an hour", realTime * 1.0002, 0, 0, 3600, 0},
        {"a stall after an hour of that", realTime * 1.0002, 3590, 0.25, 3600, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(double(PassedOver(c.Period, c.StallAt, c.Stall, c.Seconds)) / 48000, c.Passed, 1024.0 / 48000);
    }
}

}  // namespace
}  // namespace dcs
