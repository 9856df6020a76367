// The SIMD kernels of the audio path's entries held against the scalar loops they replace
// (DspSetSimdLevel(Scalar)), at every level this CPU runs: all lengths 0..70 and two large
// ones, starts off every alignment, and the edge values of each entry (saturation limits,
// scale factors at and beyond their bounds, ties, NaN, +-0, infinities, overflow).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/DspSimd.h"
#include "dsp/FloatEntries.h"
#include "dsp/IntegerEntries.h"
#include "dsp/IntegerVectorEntries.h"
#include "dsp/SignalGenerationEntries.h"
#include "dsp/SignalMiscEntries.h"
#include "dsp/StatisticsEntries.h"
#include "dsp/tests/NonFinite.h"

namespace dcs {
namespace {

class LevelGuard {
public:
    explicit LevelGuard(DspSimdLevel level) : was_(DspSetSimdLevel(level)) {}
    ~LevelGuard() { DspSetSimdLevel(was_); }
    LevelGuard(const LevelGuard&) = delete;
    LevelGuard& operator=(const LevelGuard&) = delete;

private:
    DspSimdLevel was_;
};

template <class F> auto AtLevel(DspSimdLevel level, F f)
{
    LevelGuard g(level);
    return f();
}

std::vector<DspSimdLevel> SimdLevels()
{
    std::vector<DspSimdLevel> v {DspSimdLevel::Sse2};
    if (DspSimdLevelSupported() == DspSimdLevel::Avx2)
        v.push_back(DspSimdLevel::Avx2);
    return v;
}

const char* Name(DspSimdLevel l) { return l == DspSimdLevel::Avx2 ? "avx2" : "sse2"; }

std::vector<int> Lengths()
{
    std::vector<int> v;
    for (int n = 0; n <= 70; ++n)
        v.push_back(n);
    v.push_back(1031);
    v.push_back(4099);
    return v;
}

constexpr int kOffsets = 4;  // starts at element 0..3 of a 32-byte aligned block

// Random values with the given edge values sprinkled in (about one in four).
template <class T, class Gen>
std::vector<T> Data(std::size_t n, std::mt19937& rng, const std::vector<T>& edges, Gen gen)
{
    std::vector<T> v(n);
    for (auto& x : v)
        x = (rng() % 4 == 0 && !edges.empty()) ? edges[rng() % edges.size()] : gen(rng);
    return v;
}

template <class T> bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

template <class T> bool SameBits(T a, T b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

constexpr double kDenorm = std::numeric_limits<double>::denorm_min();

// Runs the in-place or out-of-place integer entry `run(src, dst)` on copies at Scalar and
// at each SIMD level and compares destinations and statuses bit for bit.
template <class T, class Run>
void CompareElementwise(const std::vector<T>& src, const std::vector<T>& dst, int offset, int n, Run run,
                        const std::string& what)
{
    auto at = [&](DspSimdLevel level, std::vector<T>& out) {
        out = dst;
        return AtLevel(level, [&] { return run(src.data() + offset, out.data() + offset, n); });
    };
    std::vector<T> want, got;
    const int wantSt = at(DspSimdLevel::Scalar, want);
    for (DspSimdLevel level : SimdLevels()) {
        const int st = at(level, got);
        ASSERT_EQ(st, wantSt) << what << " " << Name(level);
        ASSERT_TRUE(SameBits(got, want)) << what << " " << Name(level) << " n " << n << " offset " << offset;
    }
}

TEST(AudioPathSimd, SaturatingAdd16MatchesScalar)
{
    std::mt19937 rng(1);
    const std::vector<std::int16_t> edges {32767, -32768, 0, 1, -1, 16384, -16384, 32766, -32767};
    auto any = [](std::mt19937& r) { return static_cast<std::int16_t>(r()); };
    for (int n : Lengths())
        for (int off = 0; off < kOffsets; ++off) {
            const auto s = Data<std::int16_t>(n + kOffsets, rng, edges, any);
            const auto d = Data<std::int16_t>(n + kOffsets, rng, edges, any);
            CompareElementwise(
                s, d, off, n, [](const std::int16_t* a, std::int16_t* b, int len) { return vpsAdd_16s_I(a, b, len); },
                "Add_16s_I");
        }
    // Every pair of limits saturates to the right end.
    std::vector<std::int16_t> s(64, 32767), d(64, 1);
    ASSERT_EQ(vpsAdd_16s_I(s.data(), d.data(), 64), StatusOk);
    EXPECT_EQ(d[63], 32767);
    std::fill(s.begin(), s.end(), -32768);
    std::fill(d.begin(), d.end(), -1);
    ASSERT_EQ(vpsAdd_16s_I(s.data(), d.data(), 64), StatusOk);
    EXPECT_EQ(d[63], -32768);
}

// The 16-bit sums of the mixer and the sample routines: constant adds, and image adds over
// one contiguous block, rows with a gap after each (2 rows of n), and a stereo column.
TEST(AudioPathSimd, SaturatingAdd16ConstantsAndImagesMatchScalar)
{
    std::mt19937 rng(10);
    const std::vector<std::int16_t> edges {32767, -32768, 0, 1, -1, 32766, -32767};
    auto any = [](std::mt19937& r) { return static_cast<std::int16_t>(r()); };
    using P = const std::int16_t*;
    using Q = std::int16_t*;
    for (int sf : {0, 1, 2, -1, 17})
        for (int n : Lengths()) {
            const int off = (n + sf + 4) % kOffsets;
            const auto s = Data<std::int16_t>(2 * n + 16, rng, edges, any);
            const auto d = Data<std::int16_t>(2 * n + 16, rng, edges, any);
            const std::string what = " sf " + std::to_string(sf);
            for (std::int16_t c : {0, 1, -32768, 32767, -1234}) {
                CompareElementwise(
                    s, d, off, n, [c, sf](P a, Q b, int len) { return vpsAddC_16s_Sfs(a, c, b, len, sf); },
                    "AddC_16s_Sfs" + what);
                CompareElementwise(
                    s, d, off, n, [c, sf](P, Q b, int len) { return vpsAddC_16s_ISfs(c, b, len, sf); },
                    "AddC_16s_ISfs" + what);
                CompareElementwise(
                    s, d, off, n,
                    [c, sf](P a, Q b, int len) {
                        return vpiAddC_16s_C1RSfs(a, 2 * len, c, b, 2 * len, VpiSize {len, 1}, sf);
                    },
                    "vpiAddC_16s_C1RSfs" + what);
                CompareElementwise(
                    s, d, off, n,
                    [c, sf](P, Q b, int len) {
                        return vpiAddC_16s_C1IRSfs(c, b, 2 * len + 6, VpiSize {len, 2}, sf);
                    },
                    "vpiAddC_16s_C1IRSfs rows" + what);
            }
            CompareElementwise(
                s, d, off, n,
                [sf](P a, Q b, int len) {
                    return vpiAdd_16s_C1IRSfs(a, 2 * len, b, 2 * len, VpiSize {len, 2}, sf);
                },
                "vpiAdd_16s_C1IRSfs block" + what);
            CompareElementwise(
                s, d, off, n,
                [sf](P a, Q b, int len) {
                    return vpiAdd_16s_C1IRSfs(a, 2 * len + 4, b, 2 * len + 2, VpiSize {len, 2}, sf);
                },
                "vpiAdd_16s_C1IRSfs rows" + what);
            CompareElementwise(
                s, d, off, n,
                [sf](P a, Q b, int len) {
                    return vpiAdd_16s_C1IRSfs(a, 4, b, 4, VpiSize {1, len}, sf);
                },
                "vpiAdd_16s_C1IRSfs column" + what);
        }
}

TEST(AudioPathSimd, SaturatingAdd32WithScaleFactorsMatchesScalar)
{
    std::mt19937 rng(2);
    const std::vector<std::int32_t> edges {
        INT32_MAX,     INT32_MIN,     0,          1,          -1, 2, -2, 3, -3, 1 << 30, -(1 << 30),
        INT32_MAX - 1, INT32_MIN + 1, 0x40000001, -0x40000001};
    auto any = [](std::mt19937& r) { return static_cast<std::int32_t>(r()); };
    const int sfs[] = {-31, -30, -1, 0, 1, 2, 3, 7, 16, 30, 31, 32, 33, 64};
    const std::int32_t consts[] = {0, 1, -1, INT32_MAX, INT32_MIN, 12345};
    for (int sf : sfs)
        for (int n : Lengths()) {
            const int off = (n + sf + 64) % kOffsets;
            const auto s = Data<std::int32_t>(n + kOffsets, rng, edges, any);
            const auto d = Data<std::int32_t>(n + kOffsets, rng, edges, any);
            const std::string what = " sf " + std::to_string(sf);
            CompareElementwise(
                s, d, off, n,
                [sf](const std::int32_t* a, std::int32_t* b, int len) { return vpsAdd_32s_ISfs(a, b, len, sf); },
                "Add_32s_ISfs" + what);
            for (std::int32_t c : consts) {
                CompareElementwise(
                    s, d, off, n,
                    [sf, c](const std::int32_t*, std::int32_t* b, int len) { return vpsAddC_32s_ISfs(c, b, len, sf); },
                    "AddC_32s_ISfs" + what);
                CompareElementwise(
                    s, d, off, n,
                    [sf, c](const std::int32_t* a, std::int32_t* b, int len) {
                        return vpsAddC_32s_Sfs(a, c, b, len, sf);
                    },
                    "AddC_32s_Sfs" + what);
            }
        }
}

// Ties of every kind: k + 0.5 for even and odd k, both signs, at several magnitudes, and
// the values that land on or just past the int32 limits once scaled.
template <class T> std::vector<T> ConvertEdges()
{
    std::vector<T> e {T(0.5),
                      T(1.5),
                      T(2.5),
                      T(-0.5),
                      T(-1.5),
                      T(-2.5),
                      T(2.7),
                      T(-2.7),
                      T(0.0),
                      T(-0.0),
                      T(1e9),
                      T(-1e9),
                      T(3e9),
                      T(-3e9),
                      T(1e30),
                      T(-1e30),
                      std::numeric_limits<T>::quiet_NaN(),
                      std::numeric_limits<T>::infinity(),
                      -std::numeric_limits<T>::infinity(),
                      std::numeric_limits<T>::denorm_min(),
                      std::numeric_limits<T>::max(),
                      -std::numeric_limits<T>::max(),
                      T(2147483520.0),
                      T(-2147483648.0),
                      T(2147483648.0),
                      T(8388607.5),
                      T(-8388606.5),
                      T(4194303.5)};
    if constexpr (sizeof(T) == 8) {
        for (double x : {2147483646.5, 2147483647.0, 2147483647.5, -2147483647.5, -2147483648.5, -2147483649.0,
                         4503599627370495.5, 1073741823.5, -1073741824.5})
            e.push_back(x);
    }
    return e;
}

template <class T, class Entry> void CompareConvert(Entry entry, const char* name, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto edges = ConvertEdges<T>();
    // Halves and quarters around zero make ties at every scale factor; wide values saturate.
    auto any = [](std::mt19937& r) {
        const int k = static_cast<int>(r() % 2000001) - 1000000;
        return r() % 3 == 0
            ? static_cast<T>(std::ldexp(static_cast<double>(r()), static_cast<int>(r() % 24))) * (r() % 2 ? 1 : -1)
            : static_cast<T>(k * 0.25);
    };
    // The float kernel takes multipliers 2^-126 .. 2^127 (sf -127 .. 126); beyond, the double one.
    const int sfs[] = {-5000, -1024, -1023, -128, -127, -40, -31, -20,  -1,   0,    1,   2,
                       3,     31,    40,    126,  127,  149, 150, 1022, 1023, 1100, 5000};
    for (int rnd : {0, 1, 2})
        for (int sf : sfs)
            for (int n : Lengths()) {
                const int off = (n + sf + 5000) % kOffsets;
                const auto s = Data<T>(n + kOffsets, rng, edges, any);
                auto run = [&](DspSimdLevel level, std::vector<std::int32_t>& out) {
                    out.assign(s.size(), 77);
                    return AtLevel(level, [&] { return entry(s.data() + off, out.data() + off, n, rnd, sf); });
                };
                std::vector<std::int32_t> want, got;
                const int wantSt = run(DspSimdLevel::Scalar, want);
                for (DspSimdLevel level : SimdLevels()) {
                    ASSERT_EQ(run(level, got), wantSt);
                    ASSERT_TRUE(SameBits(got, want))
                        << name << " " << Name(level) << " rnd " << rnd << " sf " << sf << " n " << n;
                }
            }
}

TEST(AudioPathSimd, FloatToInt32ConversionsMatchScalar)
{
    CompareConvert<double>([](const double* s, std::int32_t* d, int n, int rnd,
                              int sf) { return vpsConvert_64f32s_Sfs(s, d, n, rnd, sf); },
                           "Convert_64f32s_Sfs", 3);
    CompareConvert<float>(
        [](const float* s, std::int32_t* d, int n, int rnd, int sf) { return vpsConvert_32f32s_Sfs(s, d, n, rnd, sf); },
        "Convert_32f32s_Sfs", 4);
    // The documented cases, through the SIMD body (a 12-element vector).
    std::vector<double> x(12, 0.0);
    const double first[] = {2.5, 3.5, -2.5, 3e9, kNaN, 2.7, -2.7, 5.0};
    std::copy(std::begin(first), std::end(first), x.begin());
    std::vector<std::int32_t> r(12);
    ASSERT_EQ(vpsConvert_64f32s_Sfs(x.data(), r.data(), 12, 1, 0), StatusOk);
    EXPECT_EQ((std::vector<std::int32_t>(r.begin(), r.begin() + 5)),
              (std::vector<std::int32_t> {2, 4, -2, 2147483647, INT32_MIN}));
    ASSERT_EQ(vpsConvert_64f32s_Sfs(x.data(), r.data(), 12, 0, 0), StatusOk);
    EXPECT_EQ(r[5], 2);
    EXPECT_EQ(r[6], -2);
    ASSERT_EQ(vpsConvert_64f32s_Sfs(x.data(), r.data(), 12, 1, 1), StatusOk);
    EXPECT_EQ(r[7], 2);  // 5 / 2 = 2.5 to even
}

// Maximum and minimum: NaN anywhere but first is passed over, a NaN first element is the
// result, and of -0 and +0 the first met wins.
TEST(AudioPathSimd, MaxMinMatchScalarBitForBit)
{
    std::mt19937 rng(5);
    const std::vector<double> edges {kNaN, -kNaN, 0.0, -0.0, kInf, -kInf, kDenorm, -kDenorm, 1e308, -1e308};
    auto any = [](std::mt19937& r) { return std::ldexp(static_cast<double>(r()) - 2147483648.0, -20); };
    auto negative = [](std::mt19937& r) { return -1.0 - static_cast<double>(r() % 1000); };
    auto positive = [](std::mt19937& r) { return 1.0 + static_cast<double>(r() % 1000); };
    const std::vector<double> zeros {0.0, -0.0, kNaN};
    struct Source {
        const char* name;
        std::vector<double> edges;
        double (*gen)(std::mt19937&);
    };
    // Negative data with zeros: the maximum is a zero, and its sign is the first zero's.
    const Source sources[] = {{"mixed", edges, any},
                              {"negative with zeros", zeros, negative},
                              {"positive with zeros", zeros, positive},
                              {"plain", {}, any}};
    for (const Source& src : sources)
        for (int n : Lengths()) {
            if (n == 0)
                continue;
            for (int off = 0; off < kOffsets; ++off) {
                const auto s = Data<double>(n + kOffsets, rng, src.edges, src.gen);
                for (bool max : {true, false}) {
                    auto run = [&](DspSimdLevel level) {
                        double m = 123;
                        AtLevel(level, [&] {
                            return max ? vpsMax_64f(s.data() + off, n, &m) : vpsMin_64f(s.data() + off, n, &m);
                        });
                        return m;
                    };
                    const double want = run(DspSimdLevel::Scalar);
                    for (DspSimdLevel level : SimdLevels())
                        ASSERT_TRUE(SameBits(run(level), want))
                            << src.name << (max ? " max " : " min ") << Name(level) << " n " << n << " off " << off;
                }
            }
        }
    // A NaN first element is never replaced, whatever follows.
    std::vector<double> v(40, 5.0);
    v[0] = kNaN;
    double m = 0;
    ASSERT_EQ(vpsMax_64f(v.data(), 40, &m), StatusOk);
    EXPECT_TRUE(std::isnan(m));
    v[0] = -0.0;
    v[17] = 0.0;
    std::fill(v.begin() + 1, v.end(), -1.0);
    v[17] = 0.0;
    ASSERT_EQ(vpsMax_64f(v.data(), 40, &m), StatusOk);
    EXPECT_TRUE(std::signbit(m)) << "the first zero met is -0";
}

// Reference sums in quadruple precision: exact enough to judge both the extended scalar
// sums and the double-double SIMD ones.
using Quad = __float128;

double ToDouble(Quad q) { return static_cast<double>(q); }

Quad Abs(Quad q) { return q < 0 ? -q : q; }

// The scalar loops' error bound: each of the n additions rounds to 64 bits of the running
// magnitude, which is at most the sum of magnitudes; plus the final rounding to T.
template <class T> void ExpectWithinExtendedBound(T got, Quad exact, Quad magnitude, int n, const std::string& what)
{
    const double err = std::fabs(ToDouble(static_cast<Quad>(got) - exact));
    const T near = static_cast<T>(std::fabs(ToDouble(exact)));
    const double ulp = static_cast<double>(std::nextafter(near, std::numeric_limits<T>::infinity()) - near);
    const double bound = ulp + (n + 2) * std::ldexp(ToDouble(magnitude), -63);
    EXPECT_LE(err, bound) << what;
}

template <class T> struct SumCase {
    const char* name;
    std::vector<T> edges;
    T (*gen)(std::mt19937&);
};

TEST(AudioPathSimd, SumsAndMeansMatchScalarWithinItsBound)
{
    std::mt19937 rng(6);
    auto unit = [](std::mt19937& r) { return static_cast<double>(r()) / 4294967296.0 - 0.5; };
    // Large terms that cancel around small ones: plain double sums lose the small ones.
    auto cancelling = [](std::mt19937& r) {
        const double big = std::ldexp(1.0, 60) * (r() % 2 ? 1 : -1);
        return r() % 2 ? big : static_cast<double>(r() % 1000);
    };
    auto integers = [](std::mt19937& r) { return static_cast<double>(static_cast<std::int32_t>(r())); };
    const SumCase<double> cases[] = {
        {"unit", {0.0, -0.0, kDenorm, 1e-300}, unit}, {"cancelling", {}, cancelling}, {"integers", {}, integers}};
    for (const auto& c : cases)
        for (int n : Lengths()) {
            if (n == 0)
                continue;
            const int off = n % kOffsets;
            const auto s = Data<double>(n + kOffsets, rng, c.edges, c.gen);
            Quad exact = 0, magnitude = 0;
            for (int i = 0; i < n; ++i) {
                exact += s[off + i];
                magnitude += std::fabs(s[off + i]);
            }
            double wantSum, wantMean;
            AtLevel(DspSimdLevel::Scalar, [&] {
                vpsSum_64f(s.data() + off, n, &wantSum);
                return vpsMean_64f(s.data() + off, n, &wantMean);
            });
            for (DspSimdLevel level : SimdLevels()) {
                double sum, mean;
                AtLevel(level, [&] {
                    vpsSum_64f(s.data() + off, n, &sum);
                    return vpsMean_64f(s.data() + off, n, &mean);
                });
                const std::string what = std::string(c.name) + " " + Name(level) + " n " + std::to_string(n);
                ExpectWithinExtendedBound(sum, exact, magnitude, n, "sum " + what);
                ExpectWithinExtendedBound(mean, exact / n, magnitude / n, n, "mean " + what);
                if (std::string(c.name) == "integers") {  // exact in both: the same bits
                    EXPECT_TRUE(SameBits(sum, wantSum)) << what;
                    EXPECT_TRUE(SameBits(mean, wantMean)) << what;
                }
            }
        }
}

TEST(AudioPathSimd, FloatSumsAndMeansMatchScalar)
{
    std::mt19937 rng(7);
    auto wide = [](std::mt19937& r) {
        return std::ldexp(static_cast<float>(static_cast<std::int32_t>(r()) >> 8), static_cast<int>(r() % 40) - 20);
    };
    for (bool huge : {false, true})
        for (int n : Lengths()) {
            if (n == 0)
                continue;
            const int off = (n / 3) % kOffsets;
            // With huge terms that cancel, the extended sums lose the small ones on the way:
            // the double-double sums keep them, still within the extended sums' bound.
            const auto s = Data<float>(
                n + kOffsets, rng,
                huge ? std::vector<float> {0.0f, 1e30f, -1e30f} : std::vector<float> {0.0f, -0.0f, 1.0f}, wide);
            Quad exact = 0, magnitude = 0;
            for (int i = 0; i < n; ++i) {
                exact += s[off + i];
                magnitude += std::fabs(s[off + i]);
            }
            float wantSum, wantMean;
            AtLevel(DspSimdLevel::Scalar, [&] {
                vpsSum_32f(s.data() + off, n, &wantSum, 0);
                return vpsMean_32f(s.data() + off, n, &wantMean, 0);
            });
            for (DspSimdLevel level : SimdLevels()) {
                float sum, mean;
                AtLevel(level, [&] {
                    vpsSum_32f(s.data() + off, n, &sum, 0);
                    return vpsMean_32f(s.data() + off, n, &mean, 0);
                });
                ExpectWithinExtendedBound(sum, exact, magnitude, n, "float sum");
                ExpectWithinExtendedBound(mean, exact / n, magnitude / n, n, "float mean");
                if (!huge) {
                    // Both round a sum far more precise than a float once: the same float, or
                    // its neighbour where the exact sum sits on a rounding boundary.
                    const float ulpSum = std::nextafter(std::fabs(wantSum), INFINITY) - std::fabs(wantSum);
                    const float ulpMean = std::nextafter(std::fabs(wantMean), INFINITY) - std::fabs(wantMean);
                    EXPECT_LE(std::fabs(sum - wantSum), ulpSum) << Name(level) << " n " << n;
                    EXPECT_LE(std::fabs(mean - wantMean), ulpMean) << Name(level) << " n " << n;
                }
            }
        }
}

// The sums and means have their order and rounding fixed, so every level gives the scalar
// loops' bits: floats close together (summed exactly in double), spread over a few dozen
// binades (exactly in double-double), over too many (the loops decide), with zeros,
// subnormals, cancelling giants, infinities and NaN; doubles at full precision, and the
// halfway steps: 1, then 2^-64 in every other place, which the extended sum rounds away
// one at a time while an exact sum collects them.
TEST(AudioPathSimd, SumsAndMeansGiveTheScalarLoopsBitsAtEveryLevel)
{
    std::mt19937 rng(9);
    const auto unit = [](std::mt19937& r) { return static_cast<double>(r()) / 4294967296.0 - 0.5; };
    const auto spread = [unit](int binades) {
        return [unit, binades](std::mt19937& r) { return std::ldexp(unit(r), -static_cast<int>(r() % binades)); };
    };
    const float fd = std::numeric_limits<float>::denorm_min();
    const float finf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> edges;
        std::function<double(std::mt19937&)> gen;
    };
    const Case cases[] = {
        {"close", {}, [unit](std::mt19937& r) { return 1e4 * unit(r); }},
        {"pcm", {0.0f, -0.0f}, [](std::mt19937& r) { return static_cast<std::int16_t>(r()) / 32768.0; }},
        {"spread 20", {}, spread(20)},
        {"spread 60", {fd, -fd}, spread(60)},
        {"giants", {1e30f, -1e30f, 0.0f}, unit},
        {"infinite", {finf, -finf}, unit},
        {"nan", {std::numeric_limits<float>::quiet_NaN()}, unit},
    };
    const auto same = [](auto a, auto b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); };
    std::vector<int> lengths = Lengths();
    lengths.push_back(100000);
    for (const Case& c : cases)
        for (int n : lengths) {
            if (n == 0)
                continue;
            const int off = n % kOffsets;
            std::vector<float> f(n + kOffsets);
            std::vector<double> d(n + kOffsets);
            for (std::size_t i = 0; i < f.size(); ++i) {
                const bool edge = !c.edges.empty() && rng() % 4 == 0;
                d[i] = edge ? c.edges[rng() % c.edges.size()] : c.gen(rng);
                f[i] = static_cast<float>(d[i]);
            }
            const auto run = [&](float* fr, double* dr) {
                vpsSum_32f(f.data() + off, n, &fr[0], 0);
                vpsMean_32f(f.data() + off, n, &fr[1], 0);
                vpsSum_64f(d.data() + off, n, &dr[0]);
                return vpsMean_64f(d.data() + off, n, &dr[1]);
            };
            float fwant[2], fgot[2];
            double dwant[2], dgot[2];
            AtLevel(DspSimdLevel::Scalar, [&] { return run(fwant, dwant); });
            for (DspSimdLevel level : SimdLevels()) {
                AtLevel(level, [&] { return run(fgot, dgot); });
                for (int k = 0; k < 2; ++k) {
                    const std::string what = std::string(c.name) + " " + Name(level) + " n " + std::to_string(n);
                    EXPECT_TRUE(same(fgot[k], fwant[k])) << (k ? "float mean " : "float sum ") << what;
                    EXPECT_TRUE(same(dgot[k], dwant[k])) << (k ? "mean " : "sum ") << what;
                }
            }
        }
    std::vector<double> halfway(12288, 0.0);
    halfway[0] = 1.0;
    for (std::size_t i = 2; i < halfway.size(); i += 2)
        halfway[i] = 0x1p-64;
    for (DspSimdLevel level : SimdLevels()) {
        double sum, mean;
        AtLevel(level, [&] {
            vpsSum_64f(halfway.data(), static_cast<int>(halfway.size()), &sum);
            return vpsMean_64f(halfway.data(), static_cast<int>(halfway.size()), &mean);
        });
        EXPECT_EQ(sum, 1.0) << Name(level);
        EXPECT_EQ(mean, static_cast<double>(1.0L / 12288)) << Name(level);
    }
    // Floats whose partial sums need 54 bits: exact in an extended mantissa, not in a
    // double. Summed in one double lane, 2^-53 is lost and 1 + 2^-24 ties down to the float
    // 1; the exact sum is past the tie and rounds up.
    std::vector<float> tie(64, 0.0f);
    tie[0] = 1.0f;
    tie[16] = 0x1p-24f;
    tie[32] = 0x1p-30f + 0x1p-53f;
    tie[48] = -0x1p-30f;
    const float up = std::nextafter(1.0f, 2.0f);
    std::vector<DspSimdLevel> levels = SimdLevels();
    levels.insert(levels.begin(), DspSimdLevel::Scalar);
    for (DspSimdLevel level : levels) {
        const char* name = level == DspSimdLevel::Scalar ? "scalar" : Name(level);
        float sum, mean;
        AtLevel(level, [&] {
            vpsSum_32f(tie.data(), 64, &sum, 0);
            return vpsMean_32f(tie.data(), 64, &mean, 0);
        });
        EXPECT_EQ(sum, up) << name;
        EXPECT_EQ(mean, up / 64) << name;
    }
}

// Values a double sum cannot hold: infinities, NaN, and partial sums beyond the double
// range that the extended range brings back; each gives the scalar loop's result.
TEST(AudioPathSimd, SumsAndDotsOutsideTheDoubleRangeKeepTheExtendedResult)
{
    std::vector<double> v(37, 1.0);
    const std::vector<std::vector<std::pair<int, double>>> patches {
        {{3, kInf}},
        {{3, -kInf}},
        {{3, kInf}, {20, -kInf}},
        {{5, kNaN}},
        {{0, 1e308}, {1, 1e308}, {2, -1e308}},
        {{0, 1e308}, {4, 1e308}, {8, 1e308}, {36, -1e308}, {35, -1e308}}};
    for (const auto& patch : patches) {
        std::vector<double> x = v;
        for (auto [i, val] : patch)
            x[i] = val;
        for (int n : {8, 37}) {
            double want[3], got[3];
            Vps64fc cwant, cgot;
            std::vector<Vps64fc> cx(n);
            for (int i = 0; i < n; ++i)
                cx[i] = {x[i], x[n - 1 - i]};
            auto run = [&](double* r, Vps64fc* c) {
                vpsSum_64f(x.data(), n, &r[0]);
                vpsMean_64f(x.data(), n, &r[1]);
                vpsDotProd_64f(x.data(), x.data(), n, &r[2]);
                return vpsDotProd_64fc(cx.data(), cx.data(), n, c);
            };
            AtLevel(DspSimdLevel::Scalar, [&] { return run(want, &cwant); });
            for (DspSimdLevel level : SimdLevels()) {
                AtLevel(level, [&] { return run(got, &cgot); });
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(SameBits(got[k], want[k]) || (std::isnan(got[k]) && std::isnan(want[k])))
                        << Name(level) << " n " << n << " result " << k << ": " << got[k] << " vs " << want[k];
                EXPECT_TRUE(SameBits(cgot.re, cwant.re) || (std::isnan(cgot.re) && std::isnan(cwant.re)));
                EXPECT_TRUE(SameBits(cgot.im, cwant.im) || (std::isnan(cgot.im) && std::isnan(cwant.im)));
            }
        }
    }
    // 1e308 + 1e308 - 1e308 overflows a double on the way; the extended sum is 1e308.
    const double over[3] = {1e308, 1e308, -1e308};
    double r = 0;
    ASSERT_EQ(vpsSum_64f(over, 3, &r), StatusOk);
    EXPECT_EQ(r, 1e308);
}

TEST(AudioPathSimd, DotProductsMatchScalarWithinItsBound)
{
    std::mt19937 rng(8);
    auto unit = [](std::mt19937& r) { return static_cast<double>(r()) / 4294967296.0 - 0.5; };
    auto scaled = [](std::mt19937& r) {
        return std::ldexp(static_cast<double>(r()) - 2147483648.0, static_cast<int>(r() % 60) - 40);
    };
    const SumCase<double> cases[] = {{"unit", {0.0, -0.0, 1.0, -1.0}, unit}, {"scaled", {}, scaled}};
    for (const auto& c : cases)
        for (int n : Lengths()) {
            if (n == 0)
                continue;
            const int oa = n % kOffsets, ob = (n / 4) % kOffsets;
            const auto a = Data<double>(2 * n + kOffsets, rng, c.edges, c.gen);
            const auto b = Data<double>(2 * n + kOffsets, rng, c.edges, c.gen);
            Quad exact = 0, magnitude = 0, re = 0, im = 0, cmag = 0;
            for (int i = 0; i < n; ++i) {
                exact += static_cast<Quad>(a[oa + i]) * b[ob + i];
                magnitude += Abs(static_cast<Quad>(a[oa + i]) * b[ob + i]);
                const Quad ar = a[oa + 2 * i], ai = a[oa + 2 * i + 1], br = b[ob + 2 * i], bi = b[ob + 2 * i + 1];
                re += ar * br - ai * bi;
                im += ar * bi + ai * br;
                const double m = ToDouble(ar * br) + ToDouble(ai * bi) + ToDouble(ar * bi) + ToDouble(ai * br);
                cmag += std::fabs(m);
            }
            const auto* ca = reinterpret_cast<const Vps64fc*>(a.data() + oa);
            const auto* cb = reinterpret_cast<const Vps64fc*>(b.data() + ob);
            for (DspSimdLevel level : SimdLevels()) {
                double dp;
                Vps64fc cdp;
                AtLevel(level, [&] {
                    vpsDotProd_64f(a.data() + oa, b.data() + ob, n, &dp);
                    return vpsDotProd_64fc(ca, cb, n, &cdp);
                });
                const std::string what = std::string(c.name) + " " + Name(level) + " n " + std::to_string(n);
                ExpectWithinExtendedBound(dp, exact, magnitude, n, "dot " + what);
                ExpectWithinExtendedBound(cdp.re, re, cmag, 2 * n, "complex dot re " + what);
                ExpectWithinExtendedBound(cdp.im, im, cmag, 2 * n, "complex dot im " + what);
            }
        }
    // Tiny results, where the products' low parts (or whole products) fall below the
    // subnormal range, come from the extended loop: the same bits as at Scalar. Products
    // of 0.39 * 2^-1074 each round to 0 in double, but twenty of them make 8 * 2^-1074.
    struct Tiny {
        double a, b, a3, b7;
    };
    const Tiny tiny[] = {{0x1.4p-538, 0x1.4p-538, 0x1.4p-538, 0x1.4p-538},
                         {0x1.00000004p-530, 0x1.00000004p-530, -0x1.00000004p-530, 0x1.8p-531},
                         {0x1p-540, 0x1p-540, -0x1p-540, 0x1.8p-541},
                         {0.0, 0.0, -0.0, 0.0}};
    for (const Tiny& c : tiny) {
        std::vector<double> t(20, c.a), u(20, c.b);
        t[3] = c.a3;
        u[7] = c.b7;
        std::vector<Vps64fc> ct(10), cu(10);
        std::memcpy(ct.data(), t.data(), sizeof(double) * 20);
        std::memcpy(cu.data(), u.data(), sizeof(double) * 20);
        double want, got;
        Vps64fc cwant, cgot;
        AtLevel(DspSimdLevel::Scalar, [&] {
            vpsDotProd_64fc(ct.data(), cu.data(), 10, &cwant);
            return vpsDotProd_64f(t.data(), u.data(), 20, &want);
        });
        for (DspSimdLevel level : SimdLevels()) {
            AtLevel(level, [&] {
                vpsDotProd_64fc(ct.data(), cu.data(), 10, &cgot);
                return vpsDotProd_64f(t.data(), u.data(), 20, &got);
            });
            EXPECT_TRUE(SameBits(got, want)) << Name(level) << " " << got << " vs " << want;
            EXPECT_TRUE(SameBits(cgot.re, cwant.re) && SameBits(cgot.im, cwant.im)) << Name(level);
        }
    }
}

TEST(AudioPathSimd, IntegerDotProductMatchesScalarBitForBit)
{
    std::mt19937 rng(9);
    const std::vector<std::int32_t> edges {INT32_MAX, INT32_MIN, 0, 1, -1, 65535, -65536};
    auto full = [](std::mt19937& r) { return static_cast<std::int32_t>(r()); };
    auto samples = [](std::mt19937& r) { return static_cast<std::int32_t>(r()) >> 8; };  // 24-bit
    auto small = [](std::mt19937& r) { return static_cast<std::int32_t>(r() % 201) - 100; };
    const SumCase<std::int32_t> cases[] = {
        {"full range", edges, full}, {"24-bit", {8388607, -8388608}, samples}, {"small", {}, small}};
    const int sfs[] = {-100, -40, -31, -30, -1, 0, 1, 2, 20, 31, 46, 62, 92, 93, 100};
    for (const auto& c : cases)
        for (int n : Lengths()) {
            if (n == 0)
                continue;
            const int oa = n % kOffsets, ob = (n / 2) % kOffsets;
            const auto a = Data<std::int32_t>(n + kOffsets, rng, c.edges, c.gen);
            const auto b = Data<std::int32_t>(n + kOffsets, rng, c.edges, c.gen);
            for (int sf : sfs) {
                std::int32_t want = 0, got = 0;
                AtLevel(DspSimdLevel::Scalar,
                        [&] { return vpsDotProd_32s_Sfs(a.data() + oa, b.data() + ob, n, &want, sf); });
                for (DspSimdLevel level : SimdLevels()) {
                    AtLevel(level, [&] { return vpsDotProd_32s_Sfs(a.data() + oa, b.data() + ob, n, &got, sf); });
                    ASSERT_EQ(got, want) << c.name << " " << Name(level) << " n " << n << " sf " << sf;
                }
            }
        }
    // A partial sum reaches 2^64, where the extended sum drops the product 1 that follows;
    // the rest cancels to 0, where the exact sum is 1. The SIMD path must give the extended
    // loop's 0 (its error bound covers the case and sends it there), at every length.
    for (int n : {10, 16, 40, 1000}) {
        std::vector<std::int32_t> a(n, 0), b(n, 0);
        const std::int32_t pa[10] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 1,
                                     INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, -(1 << 16)};
        const std::int32_t pb[10] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 1,
                                     INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1 << 17};
        std::copy(pa, pa + 10, a.begin() + (n - 10));
        std::copy(pb, pb + 10, b.begin() + (n - 10));
        for (int sf : {0, -1, 1}) {
            std::int32_t want = 7, got = 7;
            AtLevel(DspSimdLevel::Scalar, [&] { return vpsDotProd_32s_Sfs(a.data(), b.data(), n, &want, sf); });
            EXPECT_EQ(want, 0) << "the extended sum lost the 1";
            for (DspSimdLevel level : SimdLevels()) {
                AtLevel(level, [&] { return vpsDotProd_32s_Sfs(a.data(), b.data(), n, &got, sf); });
                EXPECT_EQ(got, want) << Name(level) << " n " << n << " sf " << sf;
            }
        }
    }
    // Limits at the edge of the exact path: 2^31 * 2^31 * 2 = 2^63 takes the extended loop.
    const std::int32_t lo[2] = {INT32_MIN, INT32_MIN};
    std::int32_t r = 0;
    ASSERT_EQ(vpsDotProd_32s_Sfs(lo, lo, 2, &r, 32), StatusOk);
    EXPECT_EQ(r, 2147483647);  // 2^63 / 2^32 = 2^31 saturates
    ASSERT_EQ(vpsDotProd_32s_Sfs(lo, lo, 2, &r, 33), StatusOk);
    EXPECT_EQ(r, 1073741824);
}

TEST(AudioPathSimd, SimdLevelHookClampsToTheCpu)
{
    const DspSimdLevel was = DspSetSimdLevel(DspSimdLevel::Avx2);
    EXPECT_EQ(DspSimdLevelInUse(), DspSimdLevelSupported());
    DspSetSimdLevel(DspSimdLevel::Scalar);
    EXPECT_EQ(DspSimdLevelInUse(), DspSimdLevel::Scalar);
    DspSetSimdLevel(was);
    EXPECT_EQ(DspSimdLevelInUse(), was);
}

}  // namespace
}  // namespace dcs
