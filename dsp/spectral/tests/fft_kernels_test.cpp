// The vector kernels of every instruction set this processor has against the engine's
// per-value reference path: bit for bit without FMA, within the reference transforms'
// error bound with it, over a table of orders, flags, in-place and out-of-place calls,
// misaligned arrays, forced deep decompositions and edge values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/spectral/FftEngine.h"
#include "dsp/spectral/FftEntries.h"
#include "dsp/spectral/FftKernels.h"
#include "dsp/spectral/FftReal32f.h"
#include "dsp/spectral/FftTransforms.h"
#include "dsp/spectral/tests/SpectralChecks.h"
#include "testing/FftReference.h"

namespace dcs {
namespace {

using ffttest::Ext;
using ffttest::RandomReals;

constexpr FftKernelPath kVectorPaths[] = {FftKernelPath::Sse2, FftKernelPath::Avx, FftKernelPath::AvxFma};

const char* Name(FftKernelPath p)
{
    constexpr const char* names[] = {"reference", "sse2", "avx", "avx+fma"};
    return names[static_cast<int>(p)];
}

// Puts the process back on its best path whatever a test forced.
class FftKernels : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(FftForceKernelPath(FftBestKernelPath())); }
};

// One transform: kind, direction, through one spec, with the input at an offset of
// `shift` scalars in its array and the output at the same offset in its own (or the same).
enum class Op {
    CFwd,
    CInv,
    RFwd,   // real double to Perm
    RInv,   // Perm to real double
    R32Fwd  // real float to Perm
};

const char* Name(Op op)
{
    constexpr const char* names[] = {"complex fwd", "complex inv", "real fwd", "real inv", "float fwd"};
    return names[static_cast<int>(op)];
}

struct Specs {
    FftSpec* complex = nullptr;
    FftSpec* real = nullptr;
    FftSpec32f* real32 = nullptr;
    Specs(int order, int flag)
    {
        EXPECT_EQ(vpsFFTInitAlloc_C_64fc(&complex, order, flag, 0), StatusOk);
        EXPECT_EQ(vpsFFTInitAlloc_R_64f(&real, order + 1, flag, 0), StatusOk);
        EXPECT_EQ(dspFFTInitAlloc_R_32f(&real32, order + 1, flag, 0), StatusOk);
    }
    ~Specs()
    {
        vpsFFTFree_C_64fc(complex);
        vpsFFTFree_R_64f(real);
        dspFFTFree_R_32f(real32);
    }
    Specs(const Specs&) = delete;
    Specs& operator=(const Specs&) = delete;
};

// Runs op from src to dst (which may be the same array), count scalars.
void Run(Op op, const Specs& s, const double* src, double* dst)
{
    const auto c = [](const double* p) { return reinterpret_cast<Vps64fc*>(const_cast<double*>(p)); };
    VpsStatus status = StatusOk;
    switch (op) {
    case Op::CFwd: status = vpsFFTFwd_CToC_64fc(c(src), c(dst), s.complex, nullptr); break;
    case Op::CInv: status = vpsFFTInv_CToC_64fc(c(src), c(dst), s.complex, nullptr); break;
    case Op::RFwd: status = dspFFTFwd_RToPerm_64f(src, dst, s.real, nullptr); break;
    case Op::RInv: status = dspFFTInv_PermToR_64f(src, dst, s.real, nullptr); break;
    case Op::R32Fwd: break;
    }
    EXPECT_EQ(status, StatusOk);
}

void Run(Op op, const Specs& s, const float* src, float* dst)
{
    ASSERT_EQ(op, Op::R32Fwd);
    EXPECT_EQ(dspFFTFwd_RToPerm_32f(src, dst, s.real32, nullptr), StatusOk);
}

// Runs op on `in` (2^(order+1) scalars) in arrays of T and returns the output as doubles.
// The input starts srcBytes into its array and the output dstBytes into its own (or the
// same); from a 64-byte boundary with `aligned`, else from where the allocator put them.
template <class T>
std::vector<double> TransformIn(Op op, const Specs& s, const std::vector<double>& in, bool inPlace,
                                std::size_t srcBytes, std::size_t dstBytes, bool aligned)
{
    const std::size_t count = in.size();
    std::vector<char> a(count * sizeof(T) + srcBytes + 64), b(count * sizeof(T) + dstBytes + 64);
    const auto at = [aligned](std::vector<char>& v, std::size_t bytes) {
        auto p = reinterpret_cast<std::uintptr_t>(v.data());
        if (aligned)
            p = (p + 63) & ~std::uintptr_t {63};
        return reinterpret_cast<T*>(p + bytes);
    };
    T* src = at(a, srcBytes);
    T* dst = inPlace ? src : at(b, dstBytes);
    std::fill(dst, dst + count, T(-7));
    std::copy(in.begin(), in.end(), src);
    Run(op, s, src, dst);
    return std::vector<double>(dst, dst + count);
}

std::vector<double> TransformAt(Op op, const Specs& s, const std::vector<double>& in, bool inPlace,
                                std::size_t srcBytes, std::size_t dstBytes, bool aligned)
{
    if (op == Op::R32Fwd)
        return TransformIn<float>(op, s, in, inPlace, srcBytes, dstBytes, aligned);
    return TransformIn<double>(op, s, in, inPlace, srcBytes, dstBytes, aligned);
}

// The same at `shift` scalars into arrays where the allocator put them.
std::vector<double> Transform(Op op, const Specs& s, const std::vector<double>& in, bool inPlace, int shift)
{
    const std::size_t bytes = static_cast<std::size_t>(shift) * (op == Op::R32Fwd ? sizeof(float) : sizeof(double));
    return TransformAt(op, s, in, inPlace, bytes, bytes, false);
}

// max |a - b| / max |b|
double Relative(const std::vector<double>& a, const std::vector<double>& b)
{
    double err = 0, mag = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        err = std::max(err, std::fabs(a[i] - b[i]));
        mag = std::max(mag, std::fabs(b[i]));
    }
    return mag > 0 ? err / mag : err;
}

std::vector<bool> NanMask(const std::vector<double>& y)
{
    std::vector<bool> mask(y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        mask[i] = std::isnan(y[i]);
    return mask;
}

constexpr Op kOps[] = {Op::CFwd, Op::CInv, Op::RFwd, Op::RInv, Op::R32Fwd};

TEST_F(FftKernels, EveryPathMatchesTheReferencePathOverOrdersFlagsPlacesAndAlignments)
{
    // Complex orders 4..20: radix-4 leaves of odd and even order, block transforms and one
    // and two split levels of both precisions (the real transforms run one order more).
    // The transforms run on this thread alone: under the thread sanitizer, which took
    // five minutes over the largest orders, the table stops at order 15, past leaves,
    // block transforms and split levels of both precisions; the other builds run it all.
#if defined(__SANITIZE_THREAD__)
    constexpr int kTopOrder = 15;
#else
    constexpr int kTopOrder = 20;
#endif
    for (int order = 4; order <= kTopOrder; ++order) {
        const int flag = 1 << (order % 4);
        const Specs specs(order, flag);
        const std::vector<double> x = RandomReals(std::size_t {2} << order, 500u + order);
        for (Op op : kOps) {
            ASSERT_TRUE(FftForceKernelPath(FftKernelPath::Reference));
            const std::vector<double> expected = Transform(op, specs, x, false, 0);
            const double bound = ffttest::Tolerance(op == Op::R32Fwd ? 1e-6 : 1e-13, order + 1);
            for (FftKernelPath path : kVectorPaths) {
                if (!FftForceKernelPath(path))
                    continue;
                SCOPED_TRACE(std::string(Name(op)) + " order " + std::to_string(order) + " " + Name(path));
                for (const bool inPlace : {false, true})
                    for (const int shift : {0, 1}) {
                        SCOPED_TRACE((inPlace ? "in place, shift " : "out of place, shift ") + std::to_string(shift));
                        const std::vector<double> y = Transform(op, specs, x, inPlace, shift);
                        if (path == FftKernelPath::AvxFma)
                            EXPECT_LE(Relative(y, expected), bound);
                        else
                            EXPECT_TRUE(SameBits(y, expected));
                    }
            }
        }
    }
}

TEST_F(FftKernels, EveryPathGivesTheSameBitsWhereverItsArraysStart)
{
    // Leaves, block transforms, one split level of even and odd row order; both arrays at
    // every 8-byte offset from a 64-byte boundary (a destination off the vector width is
    // stored by halves), in place at each.
    constexpr std::size_t kOffsets[] = {0, 8, 16, 24, 40};
    for (int order : {4, 7, 10, 11, 12, 15}) {
        const Specs specs(order, 1 << (order % 4));
        const std::vector<double> x = RandomReals(std::size_t {2} << order, 80u + order);
        for (Op op : kOps)
            for (FftKernelPath path : kVectorPaths) {
                if (!FftForceKernelPath(path))
                    continue;
                SCOPED_TRACE(std::string(Name(op)) + " order " + std::to_string(order) + " " + Name(path));
                const std::vector<double> expected = TransformAt(op, specs, x, false, 0, 0, true);
                for (std::size_t src : kOffsets) {
                    EXPECT_TRUE(SameBits(TransformAt(op, specs, x, true, src, src, true), expected))
                        << "in place at " << src;
                    for (std::size_t dst : kOffsets)
                        EXPECT_TRUE(SameBits(TransformAt(op, specs, x, false, src, dst, true), expected))
                            << "from " << src << " to " << dst;
                }
            }
    }
}

TEST_F(FftKernels, FusedMultiplyAddStaysWithinTheErrorBoundOfTheLongDoubleReference)
{
    if (!FftForceKernelPath(FftKernelPath::AvxFma))
        GTEST_SKIP() << "no AVX2 and FMA on this processor";
    for (int order : {4, 5, 9, 10, 11, 12, 14, 17, 19}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const std::size_t n = std::size_t {1} << order;
        const Specs specs(order, 8);
        const std::vector<double> z = RandomReals(2 * n, 900u + order);
        const std::vector<Ext> ref = ffttest::RefComplex(z, -1);
        const std::vector<Ext> refInv = ffttest::RefComplex(z, +1);
        EXPECT_LE(ffttest::RelativeError(Transform(Op::CFwd, specs, z, false, 0).data(), ref),
                  ffttest::Tolerance(1e-13, order));
        EXPECT_LE(ffttest::RelativeError(Transform(Op::CInv, specs, z, true, 0).data(), refInv),
                  ffttest::Tolerance(1e-13, order));
        const std::vector<Ext> spectrum = ffttest::CcsToPerm(ffttest::RefRealForward(z), 2 * n);
        EXPECT_LE(ffttest::RelativeError(Transform(Op::RFwd, specs, z, false, 0).data(), spectrum),
                  ffttest::Tolerance(1e-13, order + 1));
        std::vector<double> zf(z.begin(), z.end());
        for (double& v : zf)
            v = static_cast<float>(v);
        const std::vector<Ext> spectrumF = ffttest::CcsToPerm(ffttest::RefRealForward(zf), 2 * n);
        EXPECT_LE(ffttest::RelativeError(Transform(Op::R32Fwd, specs, zf, false, 0).data(), spectrumF),
                  ffttest::Tolerance(1e-6, order + 1));
    }
}

TEST_F(FftKernels, ForcedThreeLevelDecompositionAndPermutedEntry)
{
    // Order 18 as 4, 4, 3 over 128-point rows for double, 3, 3, 3 over 512-point rows for
    // float: every level at a small size.
    FftSplitTable split {};
    split[18] = 4;
    split[14] = 4;
    split[10] = 3;
    FftSplitTable split32 {};
    split32[18] = 3;
    split32[15] = 3;
    split32[12] = 3;
    FftSpec* spec = nullptr;
    FftSpec32f* spec32 = nullptr;
    ASSERT_EQ(FftSpecCreate<double>(&spec, kIdFftSpecComplex, false, 18, 4, 0, split), StatusOk);
    ASSERT_EQ(FftSpecCreate<float>(&spec32, kIdFftSpecReal32f, true, 19, 1, 0, split32), StatusOk);
    ASSERT_EQ(spec->levels, 3);
    ASSERT_EQ(spec32->levels, 3);
    const std::size_t n = std::size_t {1} << 18;
    const std::vector<double> x = RandomReals(2 * n, 18);
    const std::vector<float> xf(x.begin(), x.end());
    int size = 0;
    ASSERT_EQ(dspFFTGetBufSize_C_64fc(spec, &size), StatusOk);
    std::vector<Vps8u> work(size);
    const auto runAll = [&] {
        std::vector<double> out(2 * n), permuted = x;
        std::vector<float> outF(2 * n);
        EXPECT_EQ(vpsFFTInv_CToC_64fc(reinterpret_cast<const Vps64fc*>(x.data()), reinterpret_cast<Vps64fc*>(out.data()),
                                      spec, nullptr),
                  StatusOk);
        // the entry for data already in bit-reversed order
        dspFFTPermute_I<double>(reinterpret_cast<Vps64fc*>(permuted.data()), n, spec->bitRev);
        FftComplexPermuted<false>(spec, reinterpret_cast<Vps64fc*>(permuted.data()), work.data());
        EXPECT_EQ(dspFFTFwd_RToPerm_32f(xf.data(), outF.data(), spec32, nullptr), StatusOk);
        out.insert(out.end(), permuted.begin(), permuted.end());
        out.insert(out.end(), outF.begin(), outF.end());
        return out;
    };
    ASSERT_TRUE(FftForceKernelPath(FftKernelPath::Reference));
    const std::vector<double> expected = runAll();
    for (FftKernelPath path : kVectorPaths) {
        if (!FftForceKernelPath(path))
            continue;
        SCOPED_TRACE(Name(path));
        const std::vector<double> y = runAll();
        if (path == FftKernelPath::AvxFma)
            EXPECT_LE(Relative(y, expected), 1e-5);
        else
            EXPECT_TRUE(SameBits(y, expected));
    }
    dspFFTFreeSpec(spec);
    dspFFTFreeSpec(spec32);
}

TEST_F(FftKernels, NanSpreadsToEveryOutputAndSignedZerosComeOutAsOnTheReferencePath)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int order : {4, 7, 12, 15}) {
        const Specs specs(order, 8);
        const std::size_t count = std::size_t {2} << order;
        std::vector<double> withNan = RandomReals(count, 3u + order);
        withNan[count / 3] = nan;
        for (Op op : kOps)
            for (const double zero : {0.0, -0.0}) {
                const std::vector<double> zeros(count, zero);
                ASSERT_TRUE(FftForceKernelPath(FftKernelPath::Reference));
                const std::vector<double> expected = Transform(op, specs, zeros, false, 0);
                const std::vector<bool> nans = NanMask(Transform(op, specs, withNan, false, 0));
                std::size_t reached = 0;
                for (std::size_t i = 0; i + 1 < count; i += 2)
                    reached += nans[i] || nans[i + 1];
                ASSERT_EQ(reached, count / 2);
                for (FftKernelPath path : kVectorPaths) {
                    if (!FftForceKernelPath(path))
                        continue;
                    SCOPED_TRACE(std::string(Name(op)) + " order " + std::to_string(order) + " " + Name(path) +
                                 (std::signbit(zero) ? " -0" : " +0"));
                    // A NaN reaches every output value (a part its path multiplies only
                    // by exact 0, 1 or i keeps its number), in the same places as on the
                    // reference path.
                    EXPECT_EQ(NanMask(Transform(op, specs, withNan, false, 0)), nans);
                    const std::vector<double> y = Transform(op, specs, zeros, true, 1);
                    if (path == FftKernelPath::AvxFma) {
                        for (double v : y)
                            ASSERT_EQ(v, 0.0);
                    } else {
                        EXPECT_TRUE(SameBits(y, expected));
                    }
                }
            }
    }
}

}  // namespace
}  // namespace dcs
