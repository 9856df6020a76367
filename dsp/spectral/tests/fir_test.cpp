// The double FIR filter as a stream: calls of any size on either path equal one naive
// filter over the whole signal; delay line contents; single-sample filtering; statuses.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "dsp/DspCore.h"
#include "dsp/spectral/Fir.h"
#include "dsp/spectral/tests/SpectralChecks.h"
#include "testing/FftReference.h"

namespace dcs {
namespace {

using ffttest::RandomReals;

// y[k] = Σ h[u]·x[k − u], x[−1 − i] = delay[i] (most recent first).
std::vector<double> NaiveFir(const std::vector<double>& h, const std::vector<double>& delay,
                             const std::vector<double>& x)
{
    // Each output is a full T-term sum, so the result is independent of how the stream is split
    // into calls.
    std::vector<double> y(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        // Accumulating in long double keeps the reference's own rounding well under the 1e-12
        // tolerance used against the library.
        long double acc = 0;
        for (std::size_t u = 0; u < h.size(); ++u) {
            const long long j = static_cast<long long>(k) - static_cast<long long>(u);
            // Negative j reaches before the signal into the initial delay line, most recent first:
            // j = -1 reads delay[0], j = -2 reads delay[1]. An empty delay line stands for zeros.
            const double v = j >= 0 ? x[j] : delay.empty() ? 0.0 : delay[-j - 1];
            acc += static_cast<long double>(h[u]) * v;
        }
        y[k] = static_cast<double>(acc);
    }
    return y;
}

// Walks a's length only, so b must be at least as long as a.
double MaxError(const std::vector<double>& a, const std::vector<double>& b)
{
    double e = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        e = std::max(e, std::abs(a[i] - b[i]));
    return e;
}

struct FirDeleter {
    // Freeing is itself checked, so a state left unfreeable fails the test that owned it.
    void operator()(FirState* s) const { EXPECT_EQ(vpsFIRFree_64f(s), StatusOk); }
};
using FirPtr = std::unique_ptr<FirState, FirDeleter>;

// An empty delay vector is passed as a null pointer, which the library must treat as an all-zero
// line (checked in NullDelayLineIsZeros).
FirPtr MakeFir(const std::vector<double>& h, const std::vector<double>& delay)
{
    FirState* s = nullptr;
    EXPECT_EQ(vpsFIRInitAlloc_64f(&s, h.data(), static_cast<int>(h.size()), delay.empty() ? nullptr : delay.data()),
              StatusOk);
    return FirPtr(s);
}

TEST(Fir, CallsOfAnySizeOnBothPathsEqualTheNaiveFilter)
{
    struct Case {
        int taps, fftSize;
        std::vector<int> calls;
    };
    // fftSize -1 means the filter runs directly in time; 32 and 300 taps choose FFT sizes 128 and
    // 1024. The call lengths straddle the tap count and FFT block edges, including 1-sample calls.
    const Case cases[] = {
        {31, -1, {600, 1, 30, 31, 2000, 7}},
        {32, 128, {512, 511, 1, 3, 97, 1000, 2, 600}},
        {300, 1024, {600, 2000, 1, 299, 300, 301, 725, 726, 511, 512}},
        {5, -1, {1, 2, 3, 4, 5, 6, 9, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps) + " taps");
        const auto h = RandomReals(c.taps, 20);
        const auto delay = RandomReals(c.taps, 21);
        const int total = std::accumulate(c.calls.begin(), c.calls.end(), 0);
        const auto x = RandomReals(total, 22);
        const auto ref = NaiveFir(h, delay, x);
        FirPtr split = MakeFir(h, delay);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->fftSize, c.fftSize);
        // kPoison in y exposes any output slot a call failed to write.
        std::vector<double> y(total, kPoison);
        int pos = 0;
        for (int n : c.calls) {
            ASSERT_EQ(vpsFIR_64f(x.data() + pos, y.data() + pos, n, split.get()), StatusOk);
            pos += n;
            // The delay line holds the last T samples of the stream, oldest first.
            for (int i = 0; i < c.taps; ++i) {
                // Example with 5 taps: after the first call pos is 1, so i = 0 gives j = -4 and
                // expects the initial delay[3], the oldest sample still in reach.
                const int j = pos - c.taps + i;
                ASSERT_EQ(split->delay[i], j >= 0 ? x[j] : delay[-j - 1]) << "after " << pos << ", " << i;
            }
            // After every block call the line is stored unrotated, starting at index 0.
            EXPECT_EQ(split->delayPos, 0);
        }
        EXPECT_LE(MaxError(y, ref), 1e-12);
        // A fresh state run over the whole signal in one call must reach the same reference as the
        // split run.
        FirPtr whole = MakeFir(h, delay);
        std::vector<double> one(total);
        ASSERT_EQ(vpsFIR_64f(x.data(), one.data(), total, whole.get()), StatusOk);
        EXPECT_LE(MaxError(one, ref), 1e-12);
    }
}

TEST(Fir, NullDelayLineIsZeros)
{
    const auto h = RandomReals(40, 23);
    const auto x = RandomReals(700, 24);
    FirPtr a = MakeFir(h, {});
    FirPtr b = MakeFir(h, std::vector<double>(40, 0.0));
    std::vector<double> ya(700), yb(700);
    ASSERT_EQ(vpsFIR_64f(x.data(), ya.data(), 700, a.get()), StatusOk);
    ASSERT_EQ(vpsFIR_64f(x.data(), yb.data(), 700, b.get()), StatusOk);
    // Exact equality: the null delay line and an explicit zero line must take the same arithmetic.
    EXPECT_EQ(ya, yb);
    EXPECT_LE(MaxError(ya, NaiveFir(h, {}, x)), 1e-12);
}

TEST(Fir, SingleSamplesInterleaveWithBlockCalls)
{
    // Taps 1, 2, 3 fed a unit impulse must return the taps in order, then 0 once the impulse has
    // left the line.
    FirPtr s = MakeFir({1, 2, 3}, {});
    std::vector<double> out;
    for (double x : {1.0, 0.0, 0.0, 0.0}) {
        double y = kPoison;
        ASSERT_EQ(vpsFIROne_64f(x, &y, s.get()), StatusOk);
        out.push_back(y);
    }
    EXPECT_EQ(out, (std::vector<double> {1, 2, 3, 0}));

    for (int taps : {7, 64}) {
        SCOPED_TRACE(std::to_string(taps) + " taps");
        const auto h = RandomReals(taps, 25);
        const auto x = RandomReals(3000, 26);
        const auto ref = NaiveFir(h, {}, x);
        FirPtr f = MakeFir(h, {});
        std::vector<double> y(x.size());
        int pos = 0;
        for (int n : {5, 600, 100, 513, 1, 700}) {
            // Before each block, n % 11 + taps / 2 single samples are fed. For 7 taps and n = 5
            // that is 8 samples, so blocks start at uneven positions within the stream.
            for (int i = 0; i < n % 11 + taps / 2; ++i, ++pos)
                ASSERT_EQ(vpsFIROne_64f(x[pos], &y[pos], f.get()), StatusOk);
            ASSERT_EQ(vpsFIR_64f(x.data() + pos, y.data() + pos, n, f.get()), StatusOk);
            pos += n;
        }
        // pos stays below 3000; for 64 taps it ends at 2138. The resize drops the unwritten tail.
        y.resize(pos);
        EXPECT_LE(MaxError(y, std::vector<double>(ref.begin(), ref.begin() + pos)), 1e-12);
    }
}

TEST(Fir, StatusesInCheckOrderTouchNothing)
{
    const auto h = RandomReals(8, 27);
    // The address is never dereferenced. It only shows whether a failing init wrote the out
    // pointer.
    FirState* const poison = reinterpret_cast<FirState*>(std::uintptr_t {0x7070});
    FirState* out = poison;
    // The calls follow the check order: null out pointer, null taps, zero length, then tap counts
    // too large for any FFT.
    EXPECT_EQ(vpsFIRInitAlloc_64f(nullptr, h.data(), 8, nullptr), StatusNullPointer);
    EXPECT_EQ(vpsFIRInitAlloc_64f(&out, nullptr, 0, nullptr), StatusNullPointer);
    EXPECT_EQ(vpsFIRInitAlloc_64f(&out, h.data(), 0, nullptr), StatusBadFirLength);
    // Tap counts that need an FFT above order 30; the taps array is small, so a read would show.
    EXPECT_EQ(vpsFIRInitAlloc_64f(&out, h.data(), 1 << 29, nullptr), StatusBadFftOrder);
    EXPECT_EQ(vpsFIRInitAlloc_64f(&out, h.data(), INT_MAX, nullptr), StatusBadFftOrder);
    EXPECT_EQ(out, poison);

    FirPtr s = MakeFir(h, {});
    double x[4] = {1, 2, 3, 4}, y[4] = {kPoison, kPoison, kPoison, kPoison};
    EXPECT_EQ(vpsFIR_64f(x, y, 4, nullptr), StatusNullPointer);
    EXPECT_EQ(vpsFIR_64f(nullptr, y, 0, s.get()), StatusNullPointer);
    EXPECT_EQ(vpsFIR_64f(x, y, 0, s.get()), StatusBadSize);
    EXPECT_EQ(vpsFIROne_64f(1.0, nullptr, s.get()), StatusNullPointer);
    // A different FIR state id and an IIR id are both rejected by block and single-sample
    // filtering.
    for (std::uint32_t id : {kIdFirState2, kIdIirState}) {
        s->id = id;
        EXPECT_EQ(vpsFIR_64f(x, y, 4, s.get()), StatusWrongContext);
        EXPECT_EQ(vpsFIROne_64f(1.0, y, s.get()), StatusWrongContext);
    }
    EXPECT_EQ(vpsFIRFree_64f(s.get()), StatusWrongContext);  // an IIR id: nothing released
    s->id = kIdFirState;
    // None of the rejected calls may have written an output.
    for (double v : y)
        EXPECT_EQ(v, kPoison);
    EXPECT_EQ(vpsFIRFree_64f(nullptr), StatusNullPointer);

    // A state the caller owns is not released (ASan would report a double free below).
    s->owned = 0;
    EXPECT_EQ(vpsFIRFree_64f(s.get()), StatusOk);
    // Restoring ownership lets the deleter release the state exactly once.
    s->owned = 1;
}

TEST(Fir, EachInitAllocationFailingInTurnLeavesNothing)
{
    const auto h = RandomReals(300, 28);
    long calls = 0;
    {
        // A guard built with 0 counts the allocations a successful init makes, so each can be
        // failed in turn below.
        const DspAllocFailGuard count(0);
        FirPtr s = MakeFir(h, {});
        calls = count.Calls();
    }
    ASSERT_GE(calls, 2);
    for (long k = 1; k <= calls; ++k) {
        FirState* const poison = reinterpret_cast<FirState*>(std::uintptr_t {0x7070});
        FirState* out = poison;
        const DspAllocFailGuard fail(k);
        // Failing the k-th allocation must report StatusNoMemory and leave out untouched; the
        // sanitizer would catch a leak from the allocations already made.
        EXPECT_EQ(vpsFIRInitAlloc_64f(&out, h.data(), 300, nullptr), StatusNoMemory) << k;
        EXPECT_EQ(out, poison);
    }
}

}  // namespace
}  // namespace dcs
