/*
 * Computes autocorrelation and cross-correlation of real and complex double sequences, either by
 * direct sums or through an FFT path chosen by AutoCorrPath or CrossCorrChoosePath. The direct
 * sums use CorrSum, which conjugates its first argument and accumulates in long double. Each
 * operation has one FFT template, and StepsOf picks RealSteps or ComplexSteps to supply the
 * transform, spectrum product and copy for the element type. The normalized autocorrelations run
 * the plain one first, then scale lag k by 1/srcLen (NormA) or 1/(srcLen-k) (NormB).
 */
#include "dsp/spectral/Correlation.h"

#include <algorithm>
#include <cstring>

#include "dsp/FloatEntries.h"
#include "dsp/spectral/SpectralPaths.h"
#include "dsp/spectral/SpectralScratchInternal.h"
#include "dsp/spectral/SpectrumProducts.h"

namespace dcs {

namespace {

// These overloads on the pointer type let AutoCorr tell AutoCorrPath whether the data is complex.
constexpr bool IsComplex(const double*) { return false; }
constexpr bool IsComplex(const Vps64fc*) { return true; }

// Σ conj(x[i])·y[i] in increasing i, accumulated in extended precision, rounded once.
double CorrSum(const double* x, const double* y, std::int64_t n)
{
    long double acc = 0.0L;
    for (std::int64_t i = 0; i < n; ++i)
        acc += static_cast<long double>(x[i]) * y[i];
    return static_cast<double>(acc);
}

Vps64fc CorrSum(const Vps64fc* x, const Vps64fc* y, std::int64_t n)
{
    long double re = 0.0L, im = 0.0L;
    for (std::int64_t i = 0; i < n; ++i) {
        const long double xr = x[i].re, xi = x[i].im;
        // For conj(x)·y, (xr − i·xi)(yr + i·yi) has real part xr·yr + xi·yi and imaginary part
        // xr·yi − xi·yr.
        re += xr * y[i].re + xi * y[i].im;
        im += xr * y[i].im - xi * y[i].re;
    }
    return {static_cast<double>(re), static_cast<double>(im)};
}

// ---- autocorrelation ----------------------------------------------------------------

// The transform steps of the FFT correlations per element type: real data through the Pack
// layout, complex data through the complex FFT.
struct RealSteps {
    using T = double;
    static constexpr bool kComplex = false;
    static constexpr int kPowerArrays = 1;  // the power spectrum is formed in place
    static VpsStatus Forward(T* x, const SpectralScratch& s) { return dspFFTFwd_RToPack_64f(x, x, s.spec, s.work); }
    static VpsStatus Inverse(const T* x, T* y, const SpectralScratch& s)
    {
        return dspFFTInv_PackToR_64f(x, y, s.spec, s.work);
    }
    // x := x·conj(x); spare is not used.
    static void Power(T* x, T* /*spare*/, int g) { dspMulPackConj_64f_I(x, x, g); }
    // x := x·conj(y), the cross spectrum.
    static void Cross(T* x, const T* y, int g) { dspMulPackConj_64f_I(y, x, g); }
    static void Take(const T* src, T* dst, int n) { std::memcpy(dst, src, sizeof(T) * static_cast<std::size_t>(n)); }
};

struct ComplexSteps {
    using T = Vps64fc;
    static constexpr bool kComplex = true;
    static constexpr int kPowerArrays = 2;  // the conjugate goes to a second array
    static VpsStatus Forward(T* x, const SpectralScratch& s)
    {
        return fallback::vpsFFTFwd_CToC_64fc(x, x, s.spec, s.work);
    }
    static VpsStatus Inverse(const T* x, T* y, const SpectralScratch& s)
    {
        return fallback::vpsFFTInv_CToC_64fc(x, y, s.spec, s.work);
    }
    // The conjugate is written to spare and then multiplied into x, so x becomes |x|² per bin.
    // This is why the complex path allocates two arrays.
    static void Power(T* x, T* spare, int g)
    {
        dspConj_64fc(x, spare, g);
        fallback::vpsMul_64fc_I(spare, x, g);
    }
    // x := conj(x)·y.
    static void Cross(T* x, const T* y, int g)
    {
        dspConj_64fc_I(x, g);
        fallback::vpsMul_64fc_I(y, x, g);
    }
    static void Take(const T* src, T* dst, int n) { dspCopy_64fc(src, dst, n); }
};

template <class T> struct StepsOf;
template <> struct StepsOf<double> {
    using type = RealSteps;
};
template <> struct StepsOf<Vps64fc> {
    using type = ComplexSteps;
};

// The spec of the path's order, a separate work area and a block of `arrays` arrays of
// the FFT length, src padded with zeros into the first. Null with *status set on failure.
template <class Steps>
typename Steps::T* StartFft(SpectralScratch& s, const SpectralPath& p, int arrays, const typename Steps::T* src,
                            int srcLen, VpsStatus* status)
{
    using T = typename Steps::T;
    *status = s.MakeSpec(Steps::kComplex, p.order);
    if (*status != StatusOk)
        return nullptr;
    // The work area is kept apart from the block, which holds only the `arrays` data arrays.
    s.AllocWork();
    const std::int64_t g = p.fftSize;
    if (!s.AllocBlock(static_cast<std::int64_t>(sizeof(T)) * arrays * g)) {
        *status = StatusNoMemory;
        return nullptr;
    }
    T* x = static_cast<T*>(s.block);
    CopyPadded(src, srcLen, x, g);
    return x;
}

template <class T> VpsStatus AutoCorrFft(const T* src, int srcLen, T* dst, int lags, int dstLen, const SpectralPath& p)
{
    using Steps = typename StepsOf<T>::type;
    SpectralScratch s;
    VpsStatus st = StatusOk;
    T* x = StartFft<Steps>(s, p, Steps::kPowerArrays, src, srcLen, &st);
    if (!x)
        return st;
    const int g = static_cast<int>(p.fftSize);
    if (const VpsStatus fwd = Steps::Forward(x, s))
        return fwd;
    // x + g is the second array when kPowerArrays is 2; the real path ignores it.
    Steps::Power(x, x + g, g);
    st = Steps::Inverse(x, x, s);
    if (st == StatusOk) {
        Steps::Take(x, dst, lags);
        // Lags past srcLen-1 have no terms, so dst beyond lags is zero-filled.
        ZeroFill(dst + lags, std::int64_t {dstLen} - lags);
    }
    return st;
}

template <class T> VpsStatus AutoCorr(const T* src, int srcLen, T* dst, int dstLen)
{
    if (!src || !dst)
        return StatusNullPointer;
    if (srcLen <= 0 || dstLen <= 0)
        return StatusBadSize;
    // Lags srcLen and above have no overlapping pairs. With srcLen=3 and dstLen=5, dst[0..2] hold
    // sums and dst[3..4] are zero.
    const int lags = std::min(srcLen, dstLen);
    const SpectralPath p = AutoCorrPath(srcLen, dstLen, IsComplex(src));
    if (p.method != SpectralMethod::Direct)
        return AutoCorrFft(src, srcLen, dst, lags, dstLen, p);
    ZeroFill(dst + lags, std::int64_t {dstLen} - lags);
    for (int k = 0; k < lags; ++k)
        dst[k] = CorrSum(src, src + k, srcLen - k);
    return StatusOk;
}

// The element-wise helpers take an int count; a complex result of more than 2^30 lags
// holds more doubles than that.
template <class F> void InChunks(std::int64_t n, F f)
{
    // 2^30 elements per call keeps each count within an int.
    constexpr std::int64_t kChunk = std::int64_t {1} << 30;
    for (std::int64_t off = 0; off < n; off += kChunk)
        f(off, static_cast<int>(std::min(kChunk, n - off)));
}

// This is 1 for double and 2 for Vps64fc, so the normalizations treat a complex result as twice as
// many doubles and scale both parts.
template <class T> constexpr int kDoubles = sizeof(T) / sizeof(double);

template <class T> VpsStatus AutoCorrNormA(const T* src, int srcLen, T* dst, int dstLen)
{
    const VpsStatus st = AutoCorr(src, srcLen, dst, dstLen);
    // Only negative statuses stop here; a positive status from AutoCorr is returned after scaling.
    if (st < 0)
        return st;
    double* d = reinterpret_cast<double*>(dst);
    const double scale = 1.0 / srcLen;
    // Only the first min(srcLen, dstLen) elements are scaled, since the rest are already zero.
    InChunks(std::int64_t {kDoubles<T>} * std::min(srcLen, dstLen),
             [&](std::int64_t off, int n) { fallback::vpsMulC_64f_I(scale, d + off, n); });
    return st;
}

template <class T> VpsStatus AutoCorrNormB(const T* src, int srcLen, T* dst, int dstLen)
{
    const VpsStatus st = AutoCorr(src, srcLen, dst, dstLen);
    if (st < 0)
        return st;
    const std::int64_t count = std::int64_t {kDoubles<T>} * std::min(srcLen, dstLen);
    double* div = static_cast<double*>(dspMallocBytes(count * 8));
    if (!div)
        return StatusNoMemory;
    // Lag k had srcLen-k terms and is divided by that count; both doubles of a complex element
    // share one divisor. Because k < srcLen, the divisor is at least 1. For srcLen=4 and complex
    // data, lags 0 and 1 give divisors 4, 4, 3, 3.
    for (std::int64_t i = 0; i < count; ++i)
        div[i] = srcLen - static_cast<double>(i / kDoubles<T>);
    double* d = reinterpret_cast<double*>(dst);
    InChunks(count, [&](std::int64_t off, int n) { fallback::vpsDiv_64f_I(div + off, d + off, n); });
    dspFree(div);
    return st;
}

// ---- cross-correlation --------------------------------------------------------------

template <class T>
VpsStatus CrossCorrFft(const T* s1, int len1, const T* s2, int len2, T* dst, const CrossCorrPlan& plan)
{
    using Steps = typename StepsOf<T>::type;
    SpectralScratch s;
    VpsStatus st = StatusOk;
    T* x = StartFft<Steps>(s, plan.path, 2, s1, len1, &st);
    if (!x)
        return st;
    const int g = static_cast<int>(plan.path.fftSize);
    T* y = x + g;
    if (const VpsStatus fwd = Steps::Forward(x, s))
        return fwd;
    // s2 is placed after len1-1 zeros so that negative lags down to -(len1-1) fall at non-negative
    // indices: lag L lands at y[L + len1 - 1]. With len1=3, lag -2 is at y[0] and lag 0 at y[2].
    ZeroFill(y, len1 - 1);
    // The padded length is g minus the shift, so the copy stays within the second array.
    CopyPadded(s2, len2, y + (len1 - 1), g - (len1 - 1));
    if (const VpsStatus fwd = Steps::Forward(y, s))
        return fwd;
    Steps::Cross(x, y, g);
    // The inverse writes into y, whose input spectrum is no longer needed after Cross.
    st = Steps::Inverse(x, y, s);
    if (st == StatusOk)
        Steps::Take(y + std::max(0, plan.lowLag + len1 - 1), dst, plan.dstLen);
    return st;
}

template <class T> VpsStatus CrossCorr(const T* s1, int len1, const T* s2, int len2, T* dst, int dstLen, int lowLag)
{
    if (!s1 || !s2 || !dst)
        return StatusNullPointer;
    if (len1 <= 0 || len2 <= 0 || dstLen <= 0)
        return StatusBadSize;
    // The plan splits dst into leadZeros zero entries, plan.dstLen computed lags starting at
    // plan.lowLag, and tailZeros zero entries. When plan.dstLen is 0 the whole output is zeros.
    const CrossCorrPlan plan = CrossCorrChoosePath(len1, len2, dstLen, lowLag);
    ZeroFill(dst, plan.leadZeros);
    T* out = dst + plan.leadZeros;
    ZeroFill(out + plan.dstLen, plan.tailZeros);
    if (plan.dstLen == 0)
        return StatusOk;
    if (plan.path.method != SpectralMethod::Direct)
        return CrossCorrFft(s1, len1, s2, len2, out, plan);
    for (int n = 0; n < plan.dstLen; ++n) {
        const std::int64_t lag = std::int64_t {plan.lowLag} + n;
        // Pairs exist where 0 <= m < len1 and 0 <= m+lag < len2. With len1=3, len2=4 and lag -1, m
        // runs over 1 and 2. If m1 <= m0, CorrSum's loop does not run and the lag is 0.
        const std::int64_t m0 = std::max<std::int64_t>(0, -lag);
        const std::int64_t m1 = std::min<std::int64_t>(len1, len2 - lag);
        out[n] = CorrSum(s1 + m0, s2 + (m0 + lag), m1 - m0);
    }
    return StatusOk;
}

}  // namespace

namespace fallback {

// Each exported fallback forwards to the template for its element type, which performs all
// argument checks.
VpsStatus vpsAutoCorr_64f(const double* pSrc, int srcLen, double* pDst, int dstLen)
{
    return AutoCorr(pSrc, srcLen, pDst, dstLen);
}

VpsStatus vpsAutoCorr_NormA_64f(const double* pSrc, int srcLen, double* pDst, int dstLen)
{
    return AutoCorrNormA(pSrc, srcLen, pDst, dstLen);
}

VpsStatus vpsAutoCorr_NormB_64f(const double* pSrc, int srcLen, double* pDst, int dstLen)
{
    return AutoCorrNormB(pSrc, srcLen, pDst, dstLen);
}

VpsStatus vpsCrossCorr_64f(const double* pSrc1, int len1, const double* pSrc2, int len2, double* pDst, int dstLen,
                           int lowLag)
{
    return CrossCorr(pSrc1, len1, pSrc2, len2, pDst, dstLen, lowLag);
}

VpsStatus vpsAutoCorr_64fc(const Vps64fc* pSrc, int srcLen, Vps64fc* pDst, int dstLen)
{
    return AutoCorr(pSrc, srcLen, pDst, dstLen);
}

VpsStatus vpsAutoCorr_NormA_64fc(const Vps64fc* pSrc, int srcLen, Vps64fc* pDst, int dstLen)
{
    return AutoCorrNormA(pSrc, srcLen, pDst, dstLen);
}

VpsStatus vpsAutoCorr_NormB_64fc(const Vps64fc* pSrc, int srcLen, Vps64fc* pDst, int dstLen)
{
    return AutoCorrNormB(pSrc, srcLen, pDst, dstLen);
}

VpsStatus vpsCrossCorr_64fc(const Vps64fc* pSrc1, int len1, const Vps64fc* pSrc2, int len2, Vps64fc* pDst, int dstLen,
                            int lowLag)
{
    return CrossCorr(pSrc1, len1, pSrc2, len2, pDst, dstLen, lowLag);
}

}  // namespace fallback

}  // namespace dcs
