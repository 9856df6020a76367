// The any-length DFT entries against FFTW's long-double plans, their plans, statuses and
// failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "dsp/DspCore.h"
#include "dsp/double/DftEntries.h"
#include "dsp/double/DftKernels.h"
#include "dsp/double/DftRealInternal.h"
#include "dsp/double/DftMixedRadix.h"
#include "dsp/spectral/FftEntries.h"
#include "testing/FftReference.h"

namespace dcs {
namespace {

using ffttest::Ext;
using ffttest::RandomReals;
using ffttest::RelativeError;

// Flag 1 scales the forward transform by 1/n, 2 scales the inverse by 1/n, 4 scales both by
// 1/sqrt(n) and 8 scales neither, as DirectionScale spells out.
constexpr int kFlags[] = {1, 2, 4, 8};

double DftBound(int n) { return 1e-13 * std::max(1.0, std::log2(static_cast<double>(n))); }

// Scale the spec's flag applies in one direction.
Ext DirectionScale(int flag, int n, bool inverse)
{
    // For n = 4, flag 4 gives 1/2 each way, while flag 1 gives 1/4 forward and 1 inverse.
    if (flag == 4)
        return 1.0L / std::sqrt(static_cast<Ext>(n));
    if ((flag == 1 && !inverse) || (flag == 2 && inverse))
        return 1.0L / n;
    return 1.0L;
}

// Frees with the real or complex entry as `real` says; the frees reject the other kind with
// StatusWrongContext, so real specs must set it.
struct SpecGuard {
    DftSpec* spec = nullptr;
    bool real = false;
    ~SpecGuard()
    {
        if (spec)
            (real ? fallback::vpsDFTFree_R_64f : fallback::vpsDFTFree_C_64fc)(spec);
    }
};

// One byte over the reported size, so callers can pass data() + 1 and still have the full size.
std::vector<Vps8u> BufferFor(const DftSpec* spec)
{
    std::int64_t size = 0;
    EXPECT_EQ(dspDFTGetBufSize_64f(spec, &size), StatusOk);
    return std::vector<Vps8u>(static_cast<std::size_t>(size) + 1);
}

// Every flag runs once per direction; the four flags cycle through in place / separate and
// own / given buffer, so each length sees every combination of those once.
TEST(DftComplex, MatchesLongDoubleReferenceAtEveryPlan)
{
    // The lengths mix primes, composites and squares. Per the plan test, 22201 = 149·149
    // factorises, while 22801 = 151·151 and 302 = 2·151 take the chirp path.
    const int lengths[] = {1,   2,   3,   4,   5,   6,   8,   9,   15,   45,   105,  149,   151,
                           157, 181, 210, 302, 453, 505, 596, 675, 1000, 1155, 2310, 22201, 22801};
    for (int n : lengths) {
        // 2n doubles read as n interleaved complex values; the reference uses sign −1 for forward
        // and +1 for inverse.
        const auto x = RandomReals(2 * static_cast<std::size_t>(n), static_cast<unsigned>(n));
        const auto refFwd = ffttest::RefComplex(x, -1);
        const auto refInv = ffttest::RefComplex(x, +1);
        for (int f = 0; f < 4; ++f) {
            const int flag = kFlags[f];
            // Bit 0 of f picks in place and bit 1 a given buffer: f = 0 separate with own memory,
            // 1 in place, 2 separate with a buffer, 3 in place with a buffer.
            const bool inPlace = f & 1, given = f & 2;
            SCOPED_TRACE(testing::Message() << "n " << n << " flag " << flag);
            SpecGuard g;
            ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&g.spec, n, flag, 0), StatusOk);
            auto buffer = BufferFor(g.spec);
            Vps8u* buf = given ? buffer.data() + 1 : nullptr;  // deliberately misaligned
            for (bool inverse : {false, true}) {
                // src is copied afresh for each direction because the in-place run overwrote it.
                // dst starts at −7 so unwritten values would stand out.
                std::vector<double> src = x, dst(2 * n, -7.0);
                double* out = inPlace ? src.data() : dst.data();
                auto* run = inverse ? fallback::vpsDFTInv_CToC_64fc : fallback::vpsDFTFwd_CToC_64fc;
                ASSERT_EQ(
                    run(reinterpret_cast<const Vps64fc*>(src.data()), reinterpret_cast<Vps64fc*>(out), g.spec, buf),
                    StatusOk);
                // The reference is scaled by the factor this flag applies in this direction before
                // the relative error is taken.
                EXPECT_LE(RelativeError(out, inverse ? refInv : refFwd, DirectionScale(flag, n, inverse)), DftBound(n))
                    << (inverse ? "inverse" : "forward");
            }
        }
    }
}

TEST(DftReal, MatchesLongDoubleReferenceAtEveryPlan)
{
    const int lengths[] = {1, 2, 3, 4, 5, 6, 8, 9, 15, 45, 105, 181, 210, 225, 302, 447, 453, 505, 675, 1155, 22201};
    for (int n : lengths) {
        const auto x = RandomReals(static_cast<std::size_t>(n), static_cast<unsigned>(n) + 77);
        auto ref = ffttest::RefRealForward(x);
        // CCS holds bins 0 to n/2 as re, im pairs: n = 5 gives 3 bins (6 doubles) and n = 4 gives
        // 3 bins (6 doubles), so the formula is n + 1 for odd n and n + 2 for even n.
        const std::size_t ccs = n % 2 ? n + 1 : n + 2;
        ref.resize(ccs);
        for (int f = 0; f < 4; ++f) {
            const int flag = kFlags[f];
            const bool inPlace = f & 1, given = f & 2;
            SCOPED_TRACE(testing::Message() << "n " << n << " flag " << flag);
            SpecGuard g {nullptr, true};
            ASSERT_EQ(fallback::vpsDFTInitAlloc_R_64f(&g.spec, n, flag, 0), StatusOk);
            auto buffer = BufferFor(g.spec);
            Vps8u* buf = given ? buffer.data() + 1 : nullptr;
            // Two −7 slots past the spectrum; the first must survive the forward run.
            std::vector<double> spec(ccs + 2, -7.0);
            ASSERT_EQ(fallback::vpsDFTFwd_RToCCS_64f(x.data(), spec.data(), g.spec, buf), StatusOk);
            EXPECT_LE(RelativeError(spec.data(), ref, DirectionScale(flag, n, false)), DftBound(n));
            EXPECT_EQ(spec[ccs], -7.0) << "wrote past the CCS spectrum";
            // The inverse of the reference spectrum, with junk in the imaginary slots it must ignore.
            std::vector<double> in(ref.begin(), ref.end());
            // in[1] is the imaginary part of bin 0 and, for even n, in[n + 1] that of the last
            // bin. Both are zero for a real signal, so the inverse must give the same result
            // whatever they hold; the reference inverse is built from the clean spectrum.
            in[1] = 123.0;
            if (n % 2 == 0)
                in[n + 1] = -55.0;
            const auto refInv = ffttest::RefRealInverse(std::vector<double>(ref.begin(), ref.end()), n);
            std::vector<double> out(n, -7.0);
            // In place the output overwrites `in`, whose ccs doubles cover the n real outputs.
            double* dst = inPlace ? in.data() : out.data();
            ASSERT_EQ(fallback::vpsDFTInv_CCSToR_64f(in.data(), dst, g.spec, buf), StatusOk);
            EXPECT_LE(RelativeError(dst, refInv, DirectionScale(flag, n, true)), DftBound(n));
        }
    }
}

// Runs the body once with the SSE2 passes forced and, where the processor has AVX2 and FMA,
// once with the wide ones; the label names the set.
template <class Body> void ForEachKernelSet(Body body)
{
    // Turns the forced-portable switch back off however the loop ends, so later tests see the
    // normal selection.
    struct Restore {
        ~Restore() { DftForcePortableKernelsForTesting(false); }
    } restore;
    for (bool portable : {true, false}) {
        // Without AVX2 and FMA only the portable run happens, and the body sees portable true
        // once.
        if (!portable && !DftWideKernelsAvailable())
            continue;
        DftForcePortableKernelsForTesting(portable);
        SCOPED_TRACE(portable ? "SSE2 passes" : "AVX2/FMA passes");
        body(portable);
    }
}

// Complex and real transforms of one length on one kernel set, the arrays one double off
// their natural alignment (x[0] is padding: the complex input is the 2n values after it,
// the real one the first n of them); complex forward and inverse, then real forward and
// the real inverse of that spectrum.
std::vector<std::vector<double>> RunBothKinds(int n, int flag, const std::vector<double>& x, bool inPlace)
{
    // The results come back in order: complex forward, complex inverse, real forward (CCS) and the
    // real inverse of that CCS. Each complex run starts from a fresh copy of x, so the inverse is
    // not applied to the forward result.
    std::vector<std::vector<double>> out;
    SpecGuard c;
    EXPECT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&c.spec, n, flag, 0), StatusOk);
    for (auto* run : {fallback::vpsDFTFwd_CToC_64fc, fallback::vpsDFTInv_CToC_64fc}) {
        // One leading double in dst keeps the output misaligned like the input; out of place
        // writes after it.
        std::vector<double> src = x, dst(2 * n + 1, -7.0);
        double* y = inPlace ? src.data() + 1 : dst.data() + 1;
        EXPECT_EQ(run(reinterpret_cast<const Vps64fc*>(src.data() + 1), reinterpret_cast<Vps64fc*>(y), c.spec, nullptr),
                  StatusOk);
        out.emplace_back(y, y + 2 * n);
    }
    SpecGuard r {nullptr, true};
    EXPECT_EQ(fallback::vpsDFTInitAlloc_R_64f(&r.spec, n, flag, 0), StatusOk);
    const std::size_t ccs = n % 2 ? n + 1 : n + 2;
    // fwd has one leading pad and then ccs doubles. The real input is x[1..n], taken from a copy
    // of the first n + 1 values.
    std::vector<double> fwd(ccs + 1, -7.0);
    const std::vector<double> src(x.begin(), x.begin() + n + 1);
    EXPECT_EQ(fallback::vpsDFTFwd_RToCCS_64f(src.data() + 1, fwd.data() + 1, r.spec, nullptr), StatusOk);
    out.emplace_back(fwd.begin() + 1, fwd.end());
    std::vector<double> inv(n + 1, -7.0);
    // In place, the real inverse writes its n outputs over the CCS it reads.
    double* y = inPlace ? fwd.data() + 1 : inv.data() + 1;
    EXPECT_EQ(fallback::vpsDFTInv_CCSToR_64f(fwd.data() + 1, y, r.spec, nullptr), StatusOk);
    out.emplace_back(y, y + n);
    return out;
}

// The SSE2 and the AVX2/FMA passes each against the long-double reference, and against each
// other, over primes, odd and even composites with generic radices, and depth-first lengths;
// every flag, in place and not.
TEST(DftKernels, EachKernelSetMatchesTheReference)
{
    const int lengths[] = {6,   7,   9,   10,  12,  15,  18,  20,   24,   45,   49,   90,    105,  143,
                           149, 169, 225, 447, 505, 596, 675, 1000, 1155, 2310, 4095, 22201, 100000};
    for (int n : lengths) {
        // 2n + 1 values: x[0] is padding, the complex input is the 2n after it and the real input
        // is the first n of those.
        const auto x = RandomReals(2 * static_cast<std::size_t>(n) + 1, static_cast<unsigned>(n) + 3);
        const std::vector<double> cx(x.begin() + 1, x.end());
        const std::vector<double> rx(x.begin() + 1, x.begin() + 1 + n);
        const auto refFwd = ffttest::RefComplex(cx, -1), refInv = ffttest::RefComplex(cx, +1);
        auto refReal = ffttest::RefRealForward(rx);
        refReal.resize(n % 2 ? n + 1 : n + 2);
        for (int f = 0; f < 4; ++f) {
            const int flag = kFlags[f];
            SCOPED_TRACE(testing::Message() << "n " << n << " flag " << flag);
            std::vector<std::vector<double>> first;
            ForEachKernelSet([&](bool portable) {
                // Odd f runs in place, so across the four flags each length is tried both ways.
                const auto got = RunBothKinds(n, flag, x, f & 1);
                EXPECT_LE(RelativeError(got[0].data(), refFwd, DirectionScale(flag, n, false)), DftBound(n));
                EXPECT_LE(RelativeError(got[1].data(), refInv, DirectionScale(flag, n, true)), DftBound(n));
                EXPECT_LE(RelativeError(got[2].data(), refReal, DirectionScale(flag, n, false)), DftBound(n));
                // The unscaled forward and inverse multiply by n, so the round trip returns x
                // times both direction scales times n. Flag 8 gives n, and flags 1, 2 and 4 give 1
                // (for example, (1/n)·1·n for flag 1).
                const Ext back = DirectionScale(flag, n, false) * DirectionScale(flag, n, true) * n;
                // Two transforms of rounding error, so four times the single bound.
                EXPECT_LE(RelativeError(got[3].data(), std::vector<Ext>(rx.begin(), rx.end()), back), 4 * DftBound(n));
                // The portable set always runs first, so its results are stored and the wide set
                // is then compared to them result by result.
                if (portable) {
                    first = got;
                    return;
                }
                for (std::size_t i = 0; i < got.size(); ++i) {
                    const std::vector<Ext> other(first[i].begin(), first[i].end());
                    EXPECT_LE(RelativeError(got[i].data(), other), 2 * DftBound(n)) << "result " << i;
                }
            });
        }
    }
}

// Long depth-first plans take their first pass over the whole array: the same bits as leaf
// by leaf, on both kernel sets, in place and not, for first radices 4, 2 and 3 (the real
// transforms of even length run the complex plan of half the length).
TEST(DftKernels, WholeArrayFirstPassGivesTheBitsOfTheLeafPasses)
{
    struct Restore {
        ~Restore() { DftForceLeafFirstPassesForTesting(false); }
    } restore;
    // These lengths take the depth-first whole-array first pass; forcing leaf passes gives the
    // comparison run.
    for (int n : {4100, 6006, 9009, 12000, 100000}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        const auto x = RandomReals(2 * static_cast<std::size_t>(n) + 1, static_cast<unsigned>(n));
        for (const bool inPlace : {false, true})
            ForEachKernelSet([&](bool) {
                DftForceLeafFirstPassesForTesting(true);
                const auto leaf = RunBothKinds(n, 8, x, inPlace);
                DftForceLeafFirstPassesForTesting(false);
                // Exact equality of every double: the whole-array pass must round just like the
                // leaf passes.
                EXPECT_EQ(RunBothKinds(n, 8, x, inPlace), leaf) << (inPlace ? "in place" : "out of place");
            });
    }
}

// Zeros stay exact zeros on both kernel sets. A NaN real part of one input reaches every
// complex output and the real R0, and both sets agree on which real outputs it reaches.
TEST(DftKernels, ZerosAndNaNs)
{
    for (int n : {45, 105, 1000, 4095}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        std::vector<std::vector<bool>> nanMasks;
        ForEachKernelSet([&](bool) {
            // Every third value is −0.0. ASSERT_EQ against 0.0 accepts either sign, so only the
            // value, not the sign of each zero, is checked.
            std::vector<double> zeros(2 * n + 1, 0.0);
            for (std::size_t i = 0; i < zeros.size(); i += 3)
                zeros[i] = -0.0;
            for (const auto& y : RunBothKinds(n, 8, zeros, false))
                for (double v : y)
                    ASSERT_EQ(v, 0.0);
            std::vector<double> nan = RandomReals(2 * n + 1, 4);
            // After the pad this is the real part of complex input n/3 and real input 2·(n/3); for
            // n = 45 that is index 31, complex element 15 and real element 30.
            nan[1 + 2 * (n / 3)] = std::numeric_limits<double>::quiet_NaN();
            const auto got = RunBothKinds(n, 8, nan, true);
            // Only the two complex results are checked bin by bin; a NaN in either part of each
            // bin is enough.
            for (int i = 0; i < 2; ++i) {
                for (int k = 0; k < n; ++k) {
                    ASSERT_TRUE(std::isnan(got[i][2 * k]) || std::isnan(got[i][2 * k + 1]))
                        << "result " << i << " value " << k;
                }
            }
            // Of the real outputs only R0 must be NaN. The rest are compared between kernel sets
            // through the masks below.
            EXPECT_TRUE(std::isnan(got[2][0]));
            std::vector<bool> mask;
            for (const auto& y : got)
                for (double v : y)
                    mask.push_back(std::isnan(v));
            nanMasks.push_back(mask);
        });
        // Every set's NaN pattern over all four results must equal the first set's.
        for (const auto& mask : nanMasks)
            EXPECT_EQ(mask, nanMasks.front());
    }
}

// The SSE2 recombination of an even real spectrum is the scalar formula bit for bit; the
// AVX2/FMA one stays within rounding of it. Odd and even half lengths, short and long.
TEST(DftKernels, RealRecombinationMatchesTheScalarFormula)
{
    // m is the half length: z holds m complex values and the table m random twiddles, so the test
    // checks the arithmetic, not real twiddle values.
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 50, 51, 500}) {
        SCOPED_TRACE(testing::Message() << "m " << m);
        const auto z = RandomReals(2 * static_cast<std::size_t>(m), static_cast<unsigned>(m));
        const auto t = RandomReals(2 * static_cast<std::size_t>(m), 99);
        const auto* table = reinterpret_cast<const Vps64fc*>(t.data());
        std::vector<double> want = z;
        // Bins k and m − k are paired for 1 ≤ k with 2k < m. Bin 0, and bin m/2 when m is even,
        // stay as they were: m = 6 pairs 1–5 and 2–4 and leaves 0 and 3. For m = 1 and 2 nothing
        // changes.
        for (int k = 1; 2 * k < m; ++k) {
            double* pa = want.data() + 2 * k;
            double* pb = want.data() + 2 * (m - k);
            const DftPermPair r = dspDFTRealPostPair(pa[0], pa[1], pb[0], pb[1], table[k]);
            pa[0] = r.kr;
            pa[1] = r.ki;
            pb[0] = r.mr;
            pb[1] = r.mi;
        }
        ForEachKernelSet([&](bool portable) {
            std::vector<double> got = z;
            // DftKernels() is called inside the body, so it reflects the set ForEachKernelSet has
            // just forced.
            DftKernels().realPost(got.data(), m, table);
            // The SSE2 pass must equal the scalar pairs bit for bit; fused multiply-adds round
            // differently, so the wide pass gets a 1e-15 relative bound.
            if (portable)
                EXPECT_EQ(got, want);
            else
                EXPECT_LE(RelativeError(got.data(), std::vector<Ext>(want.begin(), want.end())), 1e-15);
        });
    }
}

// Forward then inverse on one spec: x back for flags 1, 2, 4, N x for 8.
TEST(DftRoundTrip, ReturnsTheSignalOnEveryPlan)
{
    for (int n : {3, 4, 7, 16, 30, 149, 302, 1000, 453}) {
        for (int flag : kFlags) {
            SCOPED_TRACE(testing::Message() << "n " << n << " flag " << flag);
            // Only flag 8 leaves both directions unscaled, so the signal returns multiplied by n.
            const Ext back = flag == 8 ? n : 1;
            const auto x = RandomReals(2 * static_cast<std::size_t>(n), 5);
            const std::vector<Ext> xe(x.begin(), x.end());
            SpecGuard c;
            ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&c.spec, n, flag, 0), StatusOk);
            std::vector<double> y = x;
            auto* cy = reinterpret_cast<Vps64fc*>(y.data());
            ASSERT_EQ(fallback::vpsDFTFwd_CToC_64fc(cy, cy, c.spec, nullptr), StatusOk);
            ASSERT_EQ(fallback::vpsDFTInv_CToC_64fc(cy, cy, c.spec, nullptr), StatusOk);
            EXPECT_LE(RelativeError(y.data(), xe, back), 4 * DftBound(n));

            SpecGuard r {nullptr, true};
            ASSERT_EQ(fallback::vpsDFTInitAlloc_R_64f(&r.spec, n, flag, 0), StatusOk);
            // n + 2 doubles hold the CCS of either parity. The inverse then runs in place, and
            // only its first n values are compared.
            std::vector<double> s(n + 2);
            ASSERT_EQ(fallback::vpsDFTFwd_RToCCS_64f(x.data(), s.data(), r.spec, nullptr), StatusOk);
            ASSERT_EQ(fallback::vpsDFTInv_CCSToR_64f(s.data(), s.data(), r.spec, nullptr), StatusOk);
            const std::vector<Ext> xr(x.begin(), x.begin() + n);
            EXPECT_LE(RelativeError(s.data(), xr, back), 4 * DftBound(n));
        }
    }
}

// Transforms only read the spec: threads sharing one spec, each with its own data and no
// buffer, all get the single-threaded result.
TEST(DftConcurrency, ThreadsShareOneSpec)
{
    // Flag 4 at lengths that take different plans, including 302 and 151 on the chirp path per the
    // plan test.
    for (int n : {1000, 302, 151}) {
        SpecGuard g;
        ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&g.spec, n, 4, 0), StatusOk);
        const auto x = RandomReals(2 * static_cast<std::size_t>(n), 11);
        // The single-threaded result, computed first on the same spec, is the expected bits for
        // every thread.
        std::vector<double> want(2 * n);
        fallback::vpsDFTFwd_CToC_64fc(reinterpret_cast<const Vps64fc*>(x.data()),
                                      reinterpret_cast<Vps64fc*>(want.data()), g.spec, nullptr);
        std::vector<std::vector<double>> got(4, std::vector<double>(2 * n));
        std::vector<std::thread> threads;
        for (auto& y : got)
            threads.emplace_back([&] {
                for (int rep = 0; rep < 3; ++rep)
                    fallback::vpsDFTFwd_CToC_64fc(reinterpret_cast<const Vps64fc*>(x.data()),
                                                  reinterpret_cast<Vps64fc*>(y.data()), g.spec, nullptr);
            });
        for (auto& t : threads)
            t.join();
        for (const auto& y : got)
            EXPECT_EQ(y, want) << n;
    }
}

TEST(DftExact, SmallLengthsOnIntegers)
{
    struct Case {
        int n;
        std::vector<double> x, fwd;
    };
    // Each row is n, the input and its forward transform. For n = 4 the real ramp 1..4 gives 10,
    // −2+2i, −2 and −2−2i, with X1 = 1 − 2i − 3 + 4i.
    const Case complexCases[] = {
        {1, {3, -2}, {3, -2}},
        {2, {1, 2, 3, 4}, {4, 6, -2, -2}},
        {4, {1, 0, 2, 0, 3, 0, 4, 0}, {10, 0, -2, 2, -2, 0, -2, -2}},
    };
    for (const auto& c : complexCases) {
        SpecGuard g;
        ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&g.spec, c.n, 8, 0), StatusOk);
        std::vector<double> y(2 * c.n);
        fallback::vpsDFTFwd_CToC_64fc(reinterpret_cast<const Vps64fc*>(c.x.data()),
                                      reinterpret_cast<Vps64fc*>(y.data()), g.spec, nullptr);
        EXPECT_EQ(y, c.fwd) << "n " << c.n;
    }
    // Forward real spectra in CCS: n = 2 gives bins 3 and −1, and n = 4 gives bins 10, −2+2i and
    // −2, each imaginary part stored.
    const Case realCases[] = {
        {1, {5}, {5, 0}},
        {2, {1, 2}, {3, 0, -1, 0}},
        {4, {1, 2, 3, 4}, {10, 0, -2, 2, -2, 0}},
    };
    for (const auto& c : realCases) {
        SpecGuard g {nullptr, true};
        ASSERT_EQ(fallback::vpsDFTInitAlloc_R_64f(&g.spec, c.n, 8, 0), StatusOk);
        // Filled with −1 so a slot the transform left unwritten would fail the comparison.
        std::vector<double> y(c.fwd.size(), -1);
        fallback::vpsDFTFwd_RToCCS_64f(c.x.data(), y.data(), g.spec, nullptr);
        EXPECT_EQ(y, c.fwd) << "n " << c.n;
    }
}

// Unscaled, the inverse sum at k equals the forward sum at n − k, so on the chirp path of 151 the
// two must agree bit for bit once reindexed.
TEST(DftExact, InverseChirpIsTheForwardWithTheTailReversed)
{
    const int n = 151;
    const auto x = RandomReals(2 * n, 9);
    SpecGuard g;
    ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&g.spec, n, 8, 0), StatusOk);
    ASSERT_NE(g.spec->chirpFft, nullptr);
    std::vector<Vps64fc> fwd(n), inv(n);
    const auto* src = reinterpret_cast<const Vps64fc*>(x.data());
    fallback::vpsDFTFwd_CToC_64fc(src, fwd.data(), g.spec, nullptr);
    fallback::vpsDFTInv_CToC_64fc(src, inv.data(), g.spec, nullptr);
    EXPECT_EQ(inv[0].re, fwd[0].re);
    for (int k = 1; k < n; ++k) {
        EXPECT_EQ(inv[k].re, fwd[n - k].re);
        EXPECT_EQ(inv[k].im, fwd[n - k].im);
    }
}

// Which plan each length takes, and the mixed-radix tables.
TEST(DftPlan, FactorisationsAndTables)
{
    struct Case {
        int n;
        // Expected stage radices from stage 0 to last + 1; an empty list means dspDFTFactorize
        // returns 0. Rejected here: 302, 22801, the prime 5 and 453 = 3·151.
        std::vector<int> radices;  // then F; empty: rejected
    };
    const Case cases[] = {
        {6, {2, 3}}, {12, {4, 3}},        {24, {2, 4, 3}}, {40, {2, 4, 5}}, {45, {3, 3, 5}}, {302, {}},
        {22801, {}}, {22201, {149, 149}}, {596, {4, 149}}, {5, {}},         {453, {}},       {1000, {2, 4, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        DftSpec spec {};
        const int ok = dspDFTFactorize(&spec, c.n);
        ASSERT_EQ(ok, c.radices.empty() ? 0 : 1) << c.n;
        if (!ok)
            continue;
        std::vector<int> got;
        for (int i = 0; i <= spec.last + 1; ++i)
            got.push_back(spec.stages[i].radix);
        EXPECT_EQ(got, c.radices) << c.n;
    }
    DftSpec big {};
    // 3^19 has 19 stages, and the plan counts them as last + 2.
    ASSERT_EQ(dspDFTFactorize(&big, 1162261467), 1);  // 3^19
    EXPECT_EQ(big.last + 2, 19);

    SpecGuard g;
    ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&g.spec, 1000, 8, 0), StatusOk);
    ASSERT_EQ(g.spec->mixedRadix, 1);
    EXPECT_EQ(g.spec->stages[g.spec->last].groups, 20);
    // The first digit-reversal entries for 1000 = 2·4·5·5·5 are pinned as given.
    const std::vector<int> head(g.spec->digitRev, g.spec->digitRev + 7);
    EXPECT_EQ(head, (std::vector<int> {0, 8, 16, 24, 32, 2, 10}));

    SpecGuard g596;
    ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&g596.spec, 596, 8, 0), StatusOk);
    // 596 = 4·149 has two stages, so last is 0.
    EXPECT_EQ(g596.spec->last, 0);

    // Path flags: exactly one plan per length.
    struct Path {
        int n;
        int pow2, mixed, direct, chirpLength;
    };
    // Each length has one plan: 8 is the power-of-two path (4 is not), 5 and 149 keep direct
    // roots, and 151, 257 and 302 take chirp lengths of 512, 1024 and 1024.
    const Path paths[] = {{4, 0, 0, 0, 0},     {8, 1, 0, 0, 0},      {5, 0, 0, 1, 0},      {149, 0, 0, 1, 0},
                          {151, 0, 0, 0, 512}, {257, 0, 0, 0, 1024}, {302, 0, 0, 0, 1024}, {22201, 0, 1, 0, 0}};
    for (const auto& p : paths) {
        SpecGuard s;
        ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&s.spec, p.n, 8, 0), StatusOk);
        EXPECT_EQ(s.spec->powerOfTwo, p.pow2) << p.n;
        EXPECT_EQ(s.spec->mixedRadix, p.mixed) << p.n;
        EXPECT_EQ(s.spec->directRoots != nullptr, p.direct != 0) << p.n;
        EXPECT_EQ(s.spec->chirpLength, p.chirpLength) << p.n;
    }
}

TEST(DftStatus, ChecksInOrderAndLeavesOutputs)
{
    DftSpec* untouched = reinterpret_cast<DftSpec*>(std::uintptr_t {0x1234});
    DftSpec* out = untouched;
    // Null out-pointer first, then non-positive lengths.
    EXPECT_EQ(fallback::vpsDFTInitAlloc_C_64fc(nullptr, 8, 1, 0), StatusNullPointer);
    EXPECT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&out, 0, 1, 0), StatusBadSize);
    EXPECT_EQ(fallback::vpsDFTInitAlloc_R_64f(&out, -3, 1, 0), StatusBadSize);
    for (int n : {3, 8, 12, 151}) {
        // 0 and 3 are not among the flags 1, 2, 4 and 8. The count is 2 over both calls, so each
        // bad-flag set-up made one allocation before it refused.
        for (int flag : {0, 3}) {
            DspAllocFailGuard count(0);
            EXPECT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&out, n, flag, 0), StatusBadFftFlag);
            EXPECT_EQ(fallback::vpsDFTInitAlloc_R_64f(&out, n, flag, 0), StatusBadFftFlag);
            EXPECT_EQ(count.Calls(), 2) << "only the spec itself was allocated";
        }
    }
    // No failing set-up wrote through out.
    EXPECT_EQ(out, untouched);

    SpecGuard c, r;
    r.real = true;
    ASSERT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&c.spec, 6, 8, 0), StatusOk);
    ASSERT_EQ(fallback::vpsDFTInitAlloc_R_64f(&r.spec, 6, 8, 0), StatusOk);
    FftSpec* fft = nullptr;
    // An FFT spec cast as a DFT spec checks that the entries reject a spec of another kind.
    ASSERT_EQ(fallback::vpsFFTInitAlloc_C_64fc(&fft, 3, 8, 0), StatusOk);
    const auto* fftAsDft = reinterpret_cast<const DftSpec*>(fft);
    std::vector<double> src(16, 1.0), dst(16, -7.0);
    const auto* cs = reinterpret_cast<const Vps64fc*>(src.data());
    auto* cd = reinterpret_cast<Vps64fc*>(dst.data());
    struct Case {
        VpsStatus got, want;
    };
    // Each call runs as the array is built, in the listed order, and is then compared.
    const Case cases[] = {
        {fallback::vpsDFTFwd_CToC_64fc(cs, cd, nullptr, nullptr), StatusNullPointer},
        {fallback::vpsDFTFwd_CToC_64fc(cs, cd, r.spec, nullptr), StatusWrongContext},
        {fallback::vpsDFTInv_CToC_64fc(cs, cd, fftAsDft, nullptr), StatusWrongContext},
        {fallback::vpsDFTInv_CToC_64fc(nullptr, cd, c.spec, nullptr), StatusNullPointer},
        {fallback::vpsDFTFwd_CToC_64fc(cs, nullptr, c.spec, nullptr), StatusNullPointer},
        {fallback::vpsDFTFwd_RToCCS_64f(src.data(), dst.data(), c.spec, nullptr), StatusWrongContext},
        {fallback::vpsDFTInv_CCSToR_64f(src.data(), dst.data(), fftAsDft, nullptr), StatusWrongContext},
        {fallback::vpsDFTInv_CCSToR_64f(nullptr, dst.data(), r.spec, nullptr), StatusNullPointer},
        {fallback::vpsDFTFwd_RToCCS_64f(src.data(), nullptr, nullptr, nullptr), StatusNullPointer},
        {fallback::vpsDFTFree_C_64fc(r.spec), StatusWrongContext},
        {fallback::vpsDFTFree_R_64f(c.spec), StatusWrongContext},
        {fallback::vpsDFTFree_C_64fc(nullptr), StatusNullPointer},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    // None of the rejected transforms wrote dst.
    EXPECT_EQ(dst, std::vector<double>(16, -7.0));
    fallback::vpsFFTFree_C_64fc(fft);
}

// Every allocation of a set-up fails in turn: -9 and nothing left behind (the sanitizer
// build checks the leaks); then a transform without buffer whose work block fails.
TEST(DftStatus, EachAllocationFailureReportsNoMemory)
{
    for (bool real : {false, true}) {
        for (int n : {6, 16, 45, 149, 151, 210, 302, 453, 1000}) {
            auto* init = real ? fallback::vpsDFTInitAlloc_R_64f : fallback::vpsDFTInitAlloc_C_64fc;
            long calls = 0;
            {
                DspAllocFailGuard count(0);
                // The spec is freed inside the counting block, so its free runs while the guard is
                // still in place.
                SpecGuard g {nullptr, real};
                ASSERT_EQ(init(&g.spec, n, 4, 0), StatusOk);
                calls = count.Calls();
            }
            for (long k = 1; k <= calls; ++k) {
                DftSpec* out = nullptr;
                DspAllocFailGuard fail(k);
                EXPECT_EQ(init(&out, n, 4, 0), StatusNoMemory) << "n " << n << " allocation " << k;
                EXPECT_EQ(out, nullptr);
            }
            SpecGuard g {nullptr, real};
            ASSERT_EQ(init(&g.spec, n, 4, 0), StatusOk);
            // A spec with workSize 0 never allocates during a transform, so there is nothing to
            // fail.
            if (g.spec->workSize == 0)
                continue;  // the power-of-two FFT needs no work memory
            // 2n + 2 doubles cover both a complex output of 2n and a CCS of at most n + 2.
            std::vector<double> src(2 * n + 2, 0.5), dst(2 * n + 2, -7.0);
            DspAllocFailGuard fail(1);
            const VpsStatus st = real
                ? fallback::vpsDFTFwd_RToCCS_64f(src.data(), dst.data(), g.spec, nullptr)
                : fallback::vpsDFTFwd_CToC_64fc(reinterpret_cast<const Vps64fc*>(src.data()),
                                                reinterpret_cast<Vps64fc*>(dst.data()), g.spec, nullptr);
            EXPECT_EQ(st, StatusNoMemory) << "n " << n;
            // A transform whose work block fails leaves dst untouched.
            EXPECT_EQ(dst, std::vector<double>(2 * n + 2, -7.0));
        }
    }
}

// Byte counts of lengths near 2^30 do not fit 32 bits; they are formed in 64 and a
// set-up that cannot have them reports -9 without leaving anything allocated.
TEST(DftStatus, HugeLengthSizesAreExactAndRefusedCleanly)
{
    const std::int64_t n = 1162261467;  // 3^19
    // This count is well above 2^32, so it is checked as a 64-bit value.
    EXPECT_EQ(dspDFTMixedRadixWorkSize(n, 0), 18596183488);
    // With this guard's second argument at 2^30 bytes, both set-ups of this length must report
    // StatusNoMemory. The int cast is exact because 3^19 < 2^31.
    DspAllocFailGuard limit(0, std::size_t {1} << 30);
    DftSpec* out = nullptr;
    EXPECT_EQ(fallback::vpsDFTInitAlloc_C_64fc(&out, static_cast<int>(n), 8, 0), StatusNoMemory);
    EXPECT_EQ(fallback::vpsDFTInitAlloc_R_64f(&out, static_cast<int>(n), 8, 0), StatusNoMemory);
    // Neither refused set-up wrote out.
    EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace dcs
