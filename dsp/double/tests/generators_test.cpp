// The double generators against long-double closed forms and a transcription of the
// noise definition; continuation across calls and the order of their checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/double/Generators.h"

namespace dcs {
namespace {

using Ext = long double;
constexpr double kPiD = 3.141592653589793;
// The references accumulate 2πfn in long double with this value, so their own rounding stays well
// below the 1e-12 tolerances used below.
constexpr Ext kTwoPiL = 6.283185307179586476925286766559L;

Ext ToneAt(double magn, double f, double phase, int n) { return magn * std::cos(phase + kTwoPiL * f * n); }

// The ideal triangle: +M at phase 0, straight down to -M at π + asym, back up by 2π.
Ext TriangleAt(double magn, double f, double asym, double phase, int n)
{
    // The phase of sample n, reduced into [0, 2π) for the nonnegative phases used here; e.g. f
    // 0.25 and n 5 give 2.5π and t = π/2.
    Ext t = std::fmod(phase + kTwoPiL * f * n, kTwoPiL);
    // u is the length of the fall and v the length of the rise, so asym moves the trough; asym -π
    // makes u 0 and the wave a pure rise.
    const Ext u = kPiD + static_cast<Ext>(asym), v = kTwoPiL - u;
    // With asym 0 and t = π/2 the fall gives M(1 - 2·0.5) = 0, the second quarter-frequency sample
    // tested below.
    return t < u ? magn * (1 - 2 * t / u) : magn * (2 * (t - u) / v - 1);
}

TEST(Tone64f, QuarterFrequencyAndPhaseWrittenBack)
{
    double y[3];
    double phase = 0.0;
    // At f 0.25 each sample advances the phase by π/2, so the samples are cos 0, cos π/2 and cos
    // π.
    ASSERT_EQ(vpsTone_Direct_64f(y, 3, 1.0, 0.25, &phase, 0), StatusOk);
    EXPECT_EQ(y[0], 1.0);
    EXPECT_NEAR(y[1], 0.0, 1e-15);
    EXPECT_NEAR(y[2], -1.0, 1e-15);
    // The phase written back is the one after the last sample: 3·π/2 ≈ 4.712389.
    EXPECT_NEAR(phase, 4.71238898038469, 1e-14);

    double c[5];
    phase = 1.0;
    // At frequency 0 every sample is 2cos(1) and the phase does not move.
    ASSERT_EQ(vpsTone_Direct_64f(c, 5, 2.0, 0.0, &phase, 0), StatusOk);
    EXPECT_EQ(phase, 1.0);
    for (double v : c)
        EXPECT_NEAR(v, 2.0 * std::cos(1.0), 1e-15);
}

// Run calls the tone or the triangle generator and At gives the long-double reference for the same
// setting, so one loop checks both kinds.
struct Wave {
    const char* name;
    double magn, f, asym, phase;
    bool triangle;
    VpsStatus Run(double* dst, int len, double* phase) const
    {
        return triangle ? vpsTriangle_Direct_64f(dst, len, magn, f, asym, phase)
                        : vpsTone_Direct_64f(dst, len, magn, f, phase, 0);
    }
    Ext At(int n) const { return triangle ? TriangleAt(magn, f, asym, phase, n) : ToneAt(magn, f, phase, n); }
};

// Frequencies from 0.01 to 0.4375, nonzero starting phases and asymmetries of both signs, so the
// phase reduction and both slopes of the triangle are exercised.
const Wave kWaves[] = {
    {"tone slow", 1.0, 0.01, 0, 0.3, false},
    {"tone quarter", 3.0, 0.25, 0, 2.0, false},
    {"tone fast", 0.5, 0.4375, 0, 6.0, false},
    {"tone odd", 7.0, 0.123, 0, 0.0, false},
    {"triangle symmetric", 1.0, 0.05, 0, 0, true},
    {"triangle asym 1", 2.0, 0.1, 1.0, 0.5, true},
    {"triangle asym -2", 1.5, 0.0371, -2.0, 5.0, true},
    {"triangle near half", 1.0, 0.45, 2.5, 1.0, true},
};

// The closed forms in long double, and 30 + 70 samples with the phase passed on equal one
// call of 100.
TEST(ToneTriangle64f, FollowClosedFormsAndContinueAcrossCalls)
{
    for (const Wave& w : kWaves) {
        SCOPED_TRACE(w.name);
        std::vector<double> whole(100), split(100);
        double p = w.phase;
        ASSERT_EQ(w.Run(whole.data(), 100, &p), StatusOk);
        // The phase after one call of 100 samples, the target for the split run.
        const double after = p;
        for (int n = 0; n < 100; ++n)
            EXPECT_NEAR(whole[n], static_cast<double>(w.At(n)), 1e-12 * w.magn) << n;
        p = w.phase;
        // 30 and then 70 samples, with the phase carried through p; the second call must resume
        // exactly where the first stopped.
        ASSERT_EQ(w.Run(split.data(), 30, &p), StatusOk);
        ASSERT_EQ(w.Run(split.data() + 30, 70, &p), StatusOk);
        EXPECT_NEAR(p, after, 1e-12);
        for (int n = 0; n < 100; ++n)
            EXPECT_NEAR(split[n], whole[n], 1e-12 * w.magn) << n;
    }
}

TEST(Triangle64f, SymmetricQuarterAndSawtoothAtTheLowestAsymmetry)
{
    double y[9], phase = 0.0;
    // At quarter frequency the phases 0, π/2, π and 3π/2 hit the peak, the middle of the fall, the
    // trough and the middle of the rise.
    ASSERT_EQ(vpsTriangle_Direct_64f(y, 9, 1.0, 0.25, 0.0, &phase), StatusOk);
    const double expected[] = {1, 0, -1, 0, 1, 0, -1, 0, 1};
    for (int n = 0; n < 9; ++n)
        EXPECT_NEAR(y[n], expected[n], 1e-15) << n;

    // The fall takes no phase: a rising sawtooth from -M at phase 0 (it used to divide by 0).
    double s[9];
    phase = 0.0;
    ASSERT_EQ(vpsTriangle_Direct_64f(s, 9, 1.0, 0.25, -kPiD, &phase), StatusOk);
    // TriangleAt with u 0 and v 2π: at t = π/2 the rise gives 2·(1/4) - 1 = -0.5; all these values
    // are exact in double, hence EXPECT_EQ.
    const double saw[] = {-1, -0.5, 0, 0.5, -1, -0.5, 0, 0.5, -1};
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(s[n], saw[n]) << n;
    // Nine steps of π/2 make 4.5π, which is written back reduced modulo 2π to π/2.
    EXPECT_NEAR(phase, kPiD / 2, 1e-15);
    double t[3];
    phase = kPiD;
    // From phase π at f 0.125, t = π, 5π/4 and 3π/2 give 2·(2·½ - 1) = 0, 2·(2·⅝ - 1) = 0.5 and
    // 2·(2·¾ - 1) = 1.
    ASSERT_EQ(vpsTriangle_Direct_64f(t, 3, 2.0, 0.125, -kPiD, &phase), StatusOk);
    EXPECT_NEAR(t[0], 0.0, 1e-15);
    EXPECT_NEAR(t[1], 0.5, 1e-15);
    EXPECT_NEAR(t[2], 1.0, 1e-15);
}

// Each row fails one check; the checks of magnitude, frequency, asymmetry and phase come
// before the destination's. Nothing is written on failure, the phase included.
TEST(ToneTriangle64f, CheckOrderLeavesSamplesAndPhaseUntouched)
{
    const double nan = std::nan("");
    const double twoPi = 2 * kPiD;
    // The tone ignores asymmetry, so pairing a bad asymmetry with phase 2π shows that the triangle
    // checks asymmetry before phase, while the tone reports the phase.
    struct Case {
        const char* name;
        bool nullDst, nullPhase;
        int len;
        double magn, f, asym, phase;
        VpsStatus tone, triangle;
    } cases[] = {
        {"null phase first", true, true, 0, 0, 0.5, 9, 0, StatusNullPointer, StatusNullPointer},
        {"magnitude 0 before null dst", true, false, 4, 0, 0.1, 0, 0, StatusToneMagnitude, StatusTriangleMagnitude},
        {"NaN magnitude", false, false, 4, nan, 0.1, 0, 0, StatusToneMagnitude, StatusTriangleMagnitude},
        {"frequency 0.5", true, false, 0, 1, 0.5, 0, 0, StatusToneFrequency, StatusTriangleFrequency},
        {"negative frequency", false, false, 4, 1, -0.1, 0, 0, StatusToneFrequency, StatusTriangleFrequency},
        {"asymmetry pi", true, false, 4, 1, 0.1, kPiD, twoPi, StatusTonePhase, StatusTriangleAsymmetry},
        {"asymmetry NaN", false, false, 4, 1, 0.1, nan, 0, StatusOk, StatusTriangleAsymmetry},
        {"phase 2pi", true, false, 4, 1, 0.1, 0, twoPi, StatusTonePhase, StatusTrianglePhase},
        {"negative phase", false, false, 4, 1, 0.1, 0, -0.1, StatusTonePhase, StatusTrianglePhase},
        {"null dst", true, false, 4, 1, 0.1, 0, 1, StatusNullPointer, StatusNullPointer},
        {"len 0", false, false, 0, 1, 0.1, 0, 1, StatusBadSize, StatusBadSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool triangle : {false, true}) {
            // Sentinel values of 5 reveal any write by a failing call.
            double y[4] = {5, 5, 5, 5};
            double phase = c.phase;
            // The Wave's own phase field goes unused here, because Run takes the phase through the
            // pointer.
            const Wave w {"", c.magn, c.f, c.asym, 0, triangle};
            const VpsStatus st = w.Run(c.nullDst ? nullptr : y, c.len, c.nullPhase ? nullptr : &phase);
            EXPECT_EQ(st, triangle ? c.triangle : c.tone);
            if (st != StatusOk) {
                EXPECT_EQ(y[0], 5.0);
                // A NaN phase never compares equal to itself, hence the isnan alternative.
                EXPECT_TRUE(phase == c.phase || (std::isnan(phase) && std::isnan(c.phase)));
            }
        }
    }
}

// The noise definition written out: a subtract-with-borrow sequence (lags 2 and 3,
// modulus 2^32 - 18) plus a congruential one, polar pairs, second value first.
std::vector<double> NoiseByDefinition(int len, double mean, double stdev, std::uint32_t& seed)
{
    // The history starts as the seed and two congruential steps from it, oldest first; each
    // uniform draw appends one value, so e.back() is always the newest.
    std::vector<std::uint32_t> e {0, 0, seed};  // e(-3), e(-2), e(-1)
    e[1] = seed * 69069u + 1013904243u;
    e[0] = e[1] * 69069u + 1013904243u;
    std::uint32_t b = 1, c = 1131199209u;
    auto uniform = [&] {
        // The new value is e(n-2) - e(n-3) - borrow, wrapping modulo 2^32.
        std::uint32_t t = e[e.size() - 2] - e[e.size() - 3] - b;
        // A borrow is flagged whenever the top bit of the result is set; it subtracts 18 now and
        // is also subtracted from the next value.
        b = static_cast<std::int32_t>(t) < 0;
        if (b)
            t -= 18;
        e.push_back(t);
        // The congruential sequence restarts from the same constant on every call; only the
        // subtract-with-borrow state leaves through seed.
        c = c * 69069u + 1013904243u;
        // The two sequences are added modulo 2^32, and the sum is read as a signed 32-bit value
        // before scaling.
        return static_cast<std::int32_t>(t + c) * 4.656612873077e-10;
    };
    double x1, x2, f;
    // Polar method: pairs are drawn until 0 < s < 1, which excludes s = 0 where the logarithm and
    // the division fail; f then scales both coordinates to deviates with the given stdev.
    auto pair = [&] {
        double s;
        do {
            x1 = uniform();
            x2 = uniform();
            s = x1 * x1 + x2 * x2;
        } while (s >= 1.0 || s == 0.0);
        // Logarithm and square root each rounded once to double from extended precision.
        const double ln = static_cast<double>(std::log(static_cast<long double>(s)));
        f = static_cast<double>(std::sqrt(static_cast<long double>(-2.0 * ln / s))) * stdev;
    };
    std::vector<double> y;
    pair();
    // Each pass emits a full pair, x2 before x1, then draws the next pair ahead of need; e.g. len
    // 7 emits three pairs and the x2 of a fourth.
    while (static_cast<int>(y.size()) + 2 <= len) {
        y.push_back(mean + x2 * f);
        y.push_back(mean + x1 * f);
        pair();
    }
    if (static_cast<int>(y.size()) < len)
        y.push_back(mean + x2 * f);
    // The newest history value goes back as the seed, so it includes the draws of the look-ahead
    // pair even when len is even and that pair goes unused.
    seed = e.back();
    return y;
}

TEST(RandGauss64f, BitExactAgainstTheDefinitionWithSeedWrittenBack)
{
    // Lengths 1, 7 and 1001 end on half a pair, while 2 and 64 end on whole pairs.
    for (int len : {1, 2, 7, 64, 1001}) {
        for (std::uint32_t seed : {0u, 1u, 0xdeadbeefu}) {
            SCOPED_TRACE(testing::Message() << "len " << len << " seed " << seed);
            std::uint32_t ours = seed, theirs = seed;
            std::vector<double> y(static_cast<std::size_t>(len));
            ASSERT_EQ(vpsRandGauss_Direct_64f(y.data(), len, 0.25, 3.0, &ours), StatusOk);
            EXPECT_EQ(y, NoiseByDefinition(len, 0.25, 3.0, theirs));
            EXPECT_EQ(ours, theirs);
        }
    }
    double y[2] = {9, 9};
    Vps32u seed = 5;
    // Null pointers and a zero length fail without touching the seed or the samples.
    EXPECT_EQ(vpsRandGauss_Direct_64f(nullptr, 2, 0, 1, &seed), StatusNullPointer);
    EXPECT_EQ(vpsRandGauss_Direct_64f(y, 2, 0, 1, nullptr), StatusNullPointer);
    EXPECT_EQ(vpsRandGauss_Direct_64f(y, 0, 0, 1, &seed), StatusBadSize);
    EXPECT_EQ(seed, 5u);
    EXPECT_EQ(y[0], 9.0);
}

TEST(RandGauss64f, MomentsOfALongBlock)
{
    constexpr int n = 100000;
    const double mean = -2.0, stdev = 0.5;
    std::vector<double> y(n);
    Vps32u seed = 12345;
    ASSERT_EQ(vpsRandGauss_Direct_64f(y.data(), n, mean, stdev, &seed), StatusOk);
    // Long-double sums and a second pass about the mean keep summation error out of the moment
    // checks.
    long double sum = 0, sq = 0;
    for (double v : y)
        sum += v;
    const long double m = sum / n;
    for (double v : y)
        sq += (v - m) * (v - m);
    const double var = static_cast<double>(sq / (n - 1));
    // Four standard errors of the mean: 4·0.5/√100000 ≈ 0.0063.
    EXPECT_NEAR(static_cast<double>(m), mean, 4 * stdev / std::sqrt(n));
    // Four standard errors of a normal sample variance, σ²√(2/n): 4·0.25·0.00447 ≈ 0.0045.
    EXPECT_NEAR(var, stdev * stdev, 4 * stdev * stdev * std::sqrt(2.0 / n));
}

TEST(VectorRamp64f, OffsetPlusIndexTimesSlope)
{
    double y[4];
    // Offset 1.5 and slope -0.25 are exact in float, so the samples compare exactly.
    ASSERT_EQ(vpsVectorRamp_64f(y, 4, 1.5f, -0.25f), StatusOk);
    EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double> {1.5, 1.25, 1.0, 0.75}));
    // Rounded once from the exact value, not from a rounded product.
    double z[2];
    ASSERT_EQ(vpsVectorRamp_64f(z, 2, 0.1f, 0.1f), StatusOk);
    // Index 1 gives 0.1f + 0.1f summed in long double and rounded once to double.
    EXPECT_EQ(z[1], static_cast<double>(static_cast<long double>(0.1f) + static_cast<long double>(0.1f)));
    // A null destination fails even with a zero length, so the pointer is checked before the size.
    EXPECT_EQ(vpsVectorRamp_64f(nullptr, 0, 0, 0), StatusNullPointer);
    EXPECT_EQ(vpsVectorRamp_64f(y, -1, 0, 0), StatusBadSize);
}

}  // namespace
}  // namespace dcs
