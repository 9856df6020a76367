#include "dsp/StatisticsEntries.h"

#include "dsp/AudioPathKernels.h"
#include "dsp/KernelsInternal.h"

#include <cmath>
#include <limits>

namespace dcs::fallback {

using namespace vpsloops;

namespace {

// Sum of f(element) in two interleaved extended accumulators: positions 0 and 2 of every
// block of four go to the first, 1 and 3 to the second, the tail to the first.
template <typename T, typename F> Ext PairwiseSum(const T* p, int len, F f)
{
    Ext first = 0.0L, second = 0.0L;
    const int blocks = len / 4 * 4;
    int i = 0;
    for (; i < blocks; i += 4) {
        first += f(p[i]);
        second += f(p[i + 1]);
        first += f(p[i + 2]);
        second += f(p[i + 3]);
    }
    for (; i < len; ++i)
        first += f(p[i]);
    return second + first;
}

template <typename T> Ext PairwiseSum(const T* p, int len)
{
    return PairwiseSum(p, len, [](T x) { return static_cast<Ext>(x); });
}

// The SIMD dot products accumulate in double-double, at least as precise as the extended
// accumulator of their loops, whose order the entries leave open. A value that is not
// finite means that an element was infinite or NaN or that a double intermediate
// overflowed, where the extended range may still hold the sum: the scalar loop then
// decides. The sums and means have their order and rounding fixed: they take a kernel only
// where it gives the loop's result (simd::ExactFloatSum).
bool UseSimd(DspSimdLevel level) { return level != DspSimdLevel::Scalar; }

bool Finite(const simd::DoubleDouble& s) { return std::isfinite(s.hi) && std::isfinite(s.lo); }

// Products whose low parts fall below the normal range lose them: up to len * 2^-1075 in
// all, which matters only for a tiny result, and that case goes to the extended loop. A
// zero result is kept when no product had two non-zero factors (silence, mostly): it is
// then exactly +0, as the extended sum from +0 gives.
template <class NonZeroProduct> bool DotUsable(const simd::DoubleDouble& s, int len, NonZeroProduct nonZero)
{
    const double r = std::fabs(s.hi + s.lo);
    if (!Finite(s) || (r != 0.0 && r < 0x1p-900))
        return false;
    if (r == 0.0)
        for (int i = 0; i < len; ++i)
            if (nonZero(i))
                return false;
    return true;
}

// Keeps the first zero of the vector when the extreme found is a zero: the scalar scan
// only replaces on a strict compare, so of -0 and +0 the first one met stays.
double FirstZeroIfZero(const double* p, double m)
{
    if (m != 0.0)
        return m;
    int i = 0;
    while (p[i] != 0.0)  // m is one of the elements, so a zero is there
        ++i;
    return p[i];
}

template <bool kMax> double Extreme(const double* pSrc, int len)
{
    double m = pSrc[0];
    int i = 1;
    const DspSimdLevel level = DspSimdLevelInUse();
    const bool simd = UseSimd(level) && !std::isnan(m);  // a NaN start is never replaced
    if (simd) {
        const int done = kMax ? simd::Max(pSrc, len, m, &m, level) : simd::Min(pSrc, len, m, &m, level);
        i = done > i ? done : i;
    }
    for (; i < len; ++i)
        if (kMax ? pSrc[i] > m : pSrc[i] < m)
            m = pSrc[i];
    return simd ? FirstZeroIfZero(pSrc, m) : m;
}

// y = D * 2^-c saturated to the int32 range and rounded to nearest, ties to even, for an
// exact integer D: what the extended steps of vpsDotProd_32s_Sfs make of D. Monotonic in D.
std::int32_t ScaleDotResult(__int128 d, int c)
{
    if (c > 0) {
        const __int128 q = d >> c;  // floor
        const __int128 rem = d - q * (static_cast<__int128>(1) << c);
        const __int128 half = static_cast<__int128>(1) << (c - 1);
        d = (rem > half || (rem == half && (q & 1) != 0)) ? q + 1 : q;
    } else {
        d *= static_cast<__int128>(1) << -c;  // |d| < 2^95, c >= -31
    }
    return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(d));
}

// The integer dot product from exact 64-bit lane sums. The extended loop's sum D is the
// exact sum S when len * 2^bits(a) * 2^bits(b) < 2^63 bounds every partial sum. Otherwise
// each of its len additions rounds by at most 2^-64 of a partial sum, so D lies within
// E = len^2 * 2^(bits(a) + bits(b) - 63) of S, and when both ends of [S - E, S + E] give the
// same result, D gives it too. Else (a result near a rounding tie) false: the extended
// loop decides.
bool SimdDotInt32(const int32_t* a, const int32_t* b, int len, int c, int32_t* result)
{
    const DspSimdLevel level = DspSimdLevelInUse();
    if (!UseSimd(level))
        return false;
    simd::DotInt32Sums sums;
    for (int i = simd::DotInt32(a, b, len, &sums, level); i < len; ++i)
        sums.Add(a[i], b[i]);
    const auto bits = [](std::uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); };
    const int magnitude = bits(sums.bitsA) + bits(sums.bitsB);  // |a[i] * b[i]| <= 2^magnitude
    const __int128 s = sums.Exact();
    if (magnitude + bits(static_cast<std::uint64_t>(len)) <= 63) {
        *result = ScaleDotResult(s, c);
        return true;
    }
    const __int128 n = len;
    const __int128 e = ((n * n) << magnitude >> 63) + 1;  // n^2 < 2^62, magnitude <= 64
    const std::int32_t low = ScaleDotResult(s - e, c);
    if (low != ScaleDotResult(s + e, c))
        return false;
    *result = low;
    return true;
}

template <typename T> VpsStatus Normalize(const T* pSrc, T* pDst, int len, Ext vSub, Ext vDiv, Ext minDiv)
{
    if (pSrc == nullptr || pDst == nullptr)
        return StatusNullPointer;
    if (len <= 0)
        return StatusBadSize;
    if (!(std::fabs(vDiv) >= minDiv))  // also NaN
        return StatusDivideByZero;
    const Ext k = 1.0L / vDiv;
    for (int i = 0; i < len; ++i)
        pDst[i] = static_cast<T>((pSrc[i] - vSub) * k);
    return StatusOk;
}

template <typename T> void ThresholdInPlace(T* p, int len, T level, int relOp)
{
    if (relOp == kThresholdGreaterThan) {
        for (int i = 0; i < len; ++i)
            if (!(level >= p[i]))  // a NaN element becomes level too
                p[i] = level;
    } else {
        for (int i = 0; i < len; ++i)
            if (level > p[i])
                p[i] = level;
    }
}

VpsStatus ThresholdComplex(const Vps64fc* pSrc, Vps64fc* pDst, int len, double level, int relOp)
{
    const Ext L = static_cast<Ext>(level) * level;
    for (int i = 0; i < len; ++i) {
        const Ext xr = pSrc[i].re, xi = pSrc[i].im;
        const Ext h = xr * xr + xi * xi;
        bool scale = false;
        if (relOp == kThresholdGreaterThan) {
            scale = h > L;
        } else if (h < L) {
            if (h == 0.0L) {
                pDst[i].re = level;
                pDst[i].im = 0.0;
                continue;
            }
            scale = true;
        }
        if (scale) {
            const Ext f = std::sqrt(L / h);
            pDst[i].re = static_cast<double>(xr * f);
            pDst[i].im = static_cast<double>(xi * f);
        } else if (pDst != pSrc) {
            pDst[i] = pSrc[i];
        }
    }
    return StatusOk;
}

}  // namespace

VpsStatus vpsNormDiff_L1_64f(const double* pSrc1, const double* pSrc2, int len, double* pNorm)
{
    if (VpsStatus s = DspCheck(len, pSrc1, pSrc2, pNorm))
        return s;
    Ext sum = 0.0L;
    for (int i = 0; i < len; ++i)
        sum += std::fabs(static_cast<Ext>(pSrc1[i]) - pSrc2[i]);
    *pNorm = static_cast<double>(sum);
    return StatusOk;
}

VpsStatus vpsNormDiff_L2_64f(const double* pSrc1, const double* pSrc2, int len, double* pNorm)
{
    if (VpsStatus s = DspCheck(len, pSrc1, pSrc2, pNorm))
        return s;
    Ext sum = 0.0L;
    for (int i = 0; i < len; ++i) {
        const Ext d = static_cast<Ext>(pSrc1[i]) - pSrc2[i];
        sum += d * d;
    }
    *pNorm = static_cast<double>(std::sqrt(sum));
    return StatusOk;
}

VpsStatus vpsNormDiff_Inf_64f(const double* pSrc1, const double* pSrc2, int len, double* pNorm)
{
    if (VpsStatus s = DspCheck(len, pSrc1, pSrc2, pNorm))
        return s;
    Ext m = 0.0L;
    for (int i = 0; i < len; ++i) {
        const Ext d = std::fabs(static_cast<Ext>(pSrc1[i]) - pSrc2[i]);
        if (d > m)
            m = d;
    }
    *pNorm = static_cast<double>(m);
    return StatusOk;
}

VpsStatus vpsMean_64f(const double* pSrc, int len, double* pMean)
{
    if (VpsStatus s = DspCheck(len, pSrc, pMean))
        return s;
    *pMean = static_cast<double>(PairwiseSum(pSrc, len) / len);
    return StatusOk;
}

VpsStatus vpsMean_32f(const float* pSrc, int len, float* pMean, int /*hint*/)
{
    if (VpsStatus s = DspCheck(len, pSrc, pMean))
        return s;
    const DspSimdLevel level = DspSimdLevelInUse();
    if (Ext total; UseSimd(level) && simd::ExactFloatSum(pSrc, len, &total, level)) {
        *pMean = static_cast<float>(total / len);
        return StatusOk;
    }
    Ext first = 0.0L, second = 0.0L;
    const int blocks = len / 4 * 4;
    int i = 0;
    for (; i < blocks; i += 4) {
        first += pSrc[i];
        second += pSrc[i + 1];
        first += pSrc[i + 2];
        second += pSrc[i + 3];
    }
    Ext sum = first + second;
    for (; i < len; ++i)
        sum += pSrc[i];
    *pMean = static_cast<float>(sum / len);
    return StatusOk;
}

VpsStatus vpsSum_64f(const double* pSrc, int len, double* pSum)
{
    if (VpsStatus s = DspCheck(len, pSrc, pSum))
        return s;
    *pSum = static_cast<double>(PairwiseSum(pSrc, len));
    return StatusOk;
}

VpsStatus vpsStdDev_64f(const double* pSrc, int len, double* pStdDev)
{
    if (pSrc == nullptr || pStdDev == nullptr)
        return StatusNullPointer;
    if (len < 2)
        return StatusBadSize;
    // Two passes, the mean first and then the squared deviations from it: the one-pass
    // S2 * n - S1^2 cancels away most digits when the mean is large beside the spread.
    // The sum of squares is never negative; a NaN or infinite element makes it NaN, and
    // the deviation is then NaN, not a plausible number.
    const Ext n = len;
    const Ext mean = PairwiseSum(pSrc, len) / n;
    const Ext squares = PairwiseSum(pSrc, len, [mean](double x) {
        const Ext d = x - mean;
        return d * d;
    });
    *pStdDev = static_cast<double>(std::sqrt(squares / (n - 1.0L)));
    return StatusOk;
}

VpsStatus vpsMin_64f(const double* pSrc, int len, double* pMin)
{
    if (VpsStatus s = DspCheck(len, pSrc, pMin))
        return s;
    *pMin = Extreme<false>(pSrc, len);
    return StatusOk;
}

VpsStatus vpsMax_64f(const double* pSrc, int len, double* pMax)
{
    if (VpsStatus s = DspCheck(len, pSrc, pMax))
        return s;
    *pMax = Extreme<true>(pSrc, len);
    return StatusOk;
}

VpsStatus vpsMinIndx_64f(const double* pSrc, int len, double* pMin, int* pIndx)
{
    if (pIndx == nullptr)
        return vpsMin_64f(pSrc, len, pMin);
    if (VpsStatus s = DspCheck(len, pSrc, pMin))
        return s;
    int at = 0;
    for (int i = 1; i < len; ++i)
        if (pSrc[i] < pSrc[at])
            at = i;
    *pMin = pSrc[at];
    *pIndx = at;
    return StatusOk;
}

VpsStatus vpsMaxIndx_64f(const double* pSrc, int len, double* pMax, int* pIndx)
{
    if (pIndx == nullptr)
        return vpsMax_64f(pSrc, len, pMax);
    if (VpsStatus s = DspCheck(len, pSrc, pMax))
        return s;
    int at = 0;
    for (int i = 1; i < len; ++i)
        if (pSrc[i] > pSrc[at])
            at = i;
    *pMax = pSrc[at];
    *pIndx = at;
    return StatusOk;
}

VpsStatus vpsNormalize_64f(const double* pSrc, double* pDst, int len, double vSub, double vDiv)
{
    return Normalize<double>(pSrc, pDst, len, vSub, vDiv, std::numeric_limits<double>::min());
}

VpsStatus vpsNormalize_32f(const float* pSrc, float* pDst, int len, float vSub, float vDiv)
{
    return Normalize<float>(pSrc, pDst, len, vSub, vDiv, std::numeric_limits<float>::min());
}

VpsStatus vpsNormalize_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len, Vps64fc vSub, double vDiv)
{
    if (pSrc == nullptr || pDst == nullptr)
        return StatusNullPointer;
    if (len <= 0)
        return StatusBadSize;
    if (!(std::fabs(vDiv) >= std::numeric_limits<double>::min()))
        return StatusDivideByZero;
    const Ext k = 1.0L / vDiv;
    for (int i = 0; i < len; ++i) {
        const Ext xr = pSrc[i].re, xi = pSrc[i].im;
        pDst[i].re = static_cast<double>((xr - vSub.re) * k);
        pDst[i].im = static_cast<double>((xi - vSub.im) * k);
    }
    return StatusOk;
}

VpsStatus vpsDotProd_64f(const double* pSrc1, const double* pSrc2, int len, double* pDp)
{
    if (VpsStatus s = DspCheck(len, pSrc1, pSrc2, pDp))
        return s;
    if (const DspSimdLevel level = DspSimdLevelInUse(); UseSimd(level)) {
        simd::DoubleDouble dp;
        for (int i = simd::Dot(pSrc1, pSrc2, len, &dp, level); i < len; ++i)
            simd::AddTo(dp, simd::TwoProduct(pSrc1[i], pSrc2[i]));
        if (DotUsable(dp, len, [&](int i) { return pSrc1[i] != 0.0 && pSrc2[i] != 0.0; })) {
            *pDp = dp.hi + dp.lo;
            return StatusOk;
        }
    }
    // Extended products and sums like the shared in-order kernel, but four running sums,
    // so the x87 additions overlap: about three times the kernel's speed and faster than
    // a plain double loop.
    Ext a0 = 0.0L, a1 = 0.0L, a2 = 0.0L, a3 = 0.0L;
    const int blocks = len / 4 * 4;
    int i = 0;
    for (; i < blocks; i += 4) {
        a0 += static_cast<Ext>(pSrc1[i]) * pSrc2[i];
        a1 += static_cast<Ext>(pSrc1[i + 1]) * pSrc2[i + 1];
        a2 += static_cast<Ext>(pSrc1[i + 2]) * pSrc2[i + 2];
        a3 += static_cast<Ext>(pSrc1[i + 3]) * pSrc2[i + 3];
    }
    for (; i < len; ++i)
        a0 += static_cast<Ext>(pSrc1[i]) * pSrc2[i];
    *pDp = static_cast<double>((a0 + a2) + (a1 + a3));
    return StatusOk;
}

VpsStatus vpsDotProd_64fc(const Vps64fc* pSrc1, const Vps64fc* pSrc2, int len, Vps64fc* pDp)
{
    if (VpsStatus s = DspCheck(len, pSrc1, pSrc2, pDp))
        return s;
    if (const DspSimdLevel level = DspSimdLevelInUse(); UseSimd(level)) {
        simd::DoubleDouble re, im;
        const double* a = &pSrc1[0].re;
        const double* b = &pSrc2[0].re;
        for (int i = simd::DotComplex(a, b, len, &re, &im, level); i < len; ++i) {
            const double ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
            const simd::DoubleDouble ii = simd::TwoProduct(ai, bi);
            simd::AddTo(re, simd::TwoProduct(ar, br));
            simd::AddTo(re, simd::DoubleDouble {-ii.hi, -ii.lo});
            simd::AddTo(im, simd::TwoProduct(ar, bi));
            simd::AddTo(im, simd::TwoProduct(ai, br));
        }
        const auto nonZero = [&](int i) {
            return (a[2 * i] != 0.0 || a[2 * i + 1] != 0.0) && (b[2 * i] != 0.0 || b[2 * i + 1] != 0.0);
        };
        if (DotUsable(re, len, nonZero) && DotUsable(im, len, nonZero)) {
            pDp->re = re.hi + re.lo;
            pDp->im = im.hi + im.lo;
            return StatusOk;
        }
    }
    Ext re = 0.0L, im = 0.0L;
    for (int i = 0; i < len; ++i) {
        const Ext ar = pSrc1[i].re, ai = pSrc1[i].im, br = pSrc2[i].re, bi = pSrc2[i].im;
        re += ar * br - ai * bi;
        im += ar * bi + ai * br;
    }
    pDp->re = static_cast<double>(re);
    pDp->im = static_cast<double>(im);
    return StatusOk;
}

VpsStatus vpsDotProd_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int len, int32_t* pDp, int scaleFactor)
{
    if (VpsStatus s = DspCheck(len, pSrc1, pSrc2, pDp))
        return s;
    int c = scaleFactor;
    if (c < -30)
        c = -31;
    if (c > 92)
        c = 93;
    if (SimdDotInt32(pSrc1, pSrc2, len, c, pDp))
        return StatusOk;
    const Ext m = std::ldexp(1.0L, -c);
    Ext d = 0.0L;
    for (int i = 0; i < len; ++i)
        d += static_cast<Ext>(pSrc1[i]) * pSrc2[i];
    Ext y = m * d;
    if (y > 2147483647.0L)
        y = 2147483647.0L;
    if (y < -2147483648.0L)
        y = -2147483648.0L;
    *pDp = static_cast<int32_t>(std::nearbyint(y));  // ties to even
    return StatusOk;
}

VpsStatus vpsThreshold_32f_I(float* pSrcDst, int len, float level, int relOp)
{
    if (VpsStatus s = DspCheck(len, pSrcDst))
        return s;
    ThresholdInPlace(pSrcDst, len, level, relOp);
    return StatusOk;
}

VpsStatus vpsThreshold_64f_I(double* pSrcDst, int len, double level, int relOp)
{
    if (VpsStatus s = DspCheck(len, pSrcDst))
        return s;
    ThresholdInPlace(pSrcDst, len, level, relOp);
    return StatusOk;
}

VpsStatus vpsThreshold_64f(const double* pSrc, double* pDst, int len, double level, int relOp)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    if (relOp == kThresholdGreaterThan) {
        for (int i = 0; i < len; ++i)
            pDst[i] = level < pSrc[i] ? level : pSrc[i];
    } else {
        for (int i = 0; i < len; ++i)
            pDst[i] = level <= pSrc[i] ? pSrc[i] : level;
    }
    return StatusOk;
}

VpsStatus vpsThreshold_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len, double level, int relOp)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    if (level < 0.0)
        return StatusNegativeThreshold;
    return ThresholdComplex(pSrc, pDst, len, level, relOp);
}

VpsStatus vpsThreshold_64fc_I(Vps64fc* pSrcDst, int len, double level, int relOp)
{
    if (VpsStatus s = DspCheck(len, pSrcDst))
        return s;
    if (level < 0.0)
        return StatusNegativeThreshold;
    return ThresholdComplex(pSrcDst, pSrcDst, len, level, relOp);
}

}  // namespace dcs::fallback

namespace dcs {

constexpr DspEntryDef kStatsEntries[] = {
    DCS_DSP_ENTRY(vpsNormDiff_L1_64f), DCS_DSP_ENTRY(vpsNormDiff_L2_64f),  DCS_DSP_ENTRY(vpsNormDiff_Inf_64f),
    DCS_DSP_ENTRY(vpsMean_64f),        DCS_DSP_ENTRY(vpsMean_32f),         DCS_DSP_ENTRY(vpsStdDev_64f),
    DCS_DSP_ENTRY(vpsMinIndx_64f),     DCS_DSP_ENTRY(vpsMaxIndx_64f),      DCS_DSP_ENTRY(vpsNormalize_32f),
    DCS_DSP_ENTRY(vpsNormalize_64f),   DCS_DSP_ENTRY(vpsDotProd_64f),      DCS_DSP_ENTRY(vpsThreshold_32f_I),
    DCS_DSP_ENTRY(vpsThreshold_64f_I), DCS_DSP_ENTRY(vpsThreshold_64f),    DCS_DSP_ENTRY(vpsDotProd_32s_Sfs),
    DCS_DSP_ENTRY(vpsThreshold_64fc),  DCS_DSP_ENTRY(vpsThreshold_64fc_I), DCS_DSP_ENTRY(vpsDotProd_64fc),
    DCS_DSP_ENTRY(vpsNormalize_64fc),  DCS_DSP_ENTRY(vpsMax_64f),          DCS_DSP_ENTRY(vpsMin_64f),
    DCS_DSP_ENTRY(vpsSum_64f),
};

void RegisterStatsEntries(DspRegistrar& r) { r.Add(kStatsEntries); }

}  // namespace dcs
