// The device output's step with real time: what a stall of the whole process passed over
// is not played late, and nothing else is passed over; its clock runs between the
// buffers it takes.
#include "platform/waveout/WaveOutInternal.h"
#include "platform/waveout/WaveOutRealTimeInternal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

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

// A real-time output takes a buffer of 20 ms at a time: between two, its clock runs on
// with the steady clock, so that blocks 10 ms apart are 10 ms apart by it too, up to the
// frames of the last buffer, and a shorter buffer after it does not take it back.
TEST(WaveOutEngineClock, RunsOnBetweenTheBuffersARealTimeOutputTakesAndNeverGoesBack)
{
    WaveOutEngine engine(48000, true);
    std::vector<float> stereo(2 * 960);
    auto clock = [&engine] {
        std::lock_guard lock(engine.Mutex);
        return engine.ClockFrames();
    };
    EXPECT_EQ(clock(), 0u);
    engine.Mix(stereo.data(), 960);
    const std::uint64_t taken = clock();
    EXPECT_GE(taken, 960u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(clock(), 960u + 480u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock(), 2 * 960u) << "no further than the last buffer";
    engine.Mix(stereo.data(), 240);
    EXPECT_EQ(clock(), 2 * 960u) << "a clock that went back would make blocks look far apart";
}

}  // namespace
}  // namespace dcs
