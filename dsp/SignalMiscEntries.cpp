/*
 * Fallback signal vector entries: a float sum, in-place squaring, plane conversions between float
 * and 8- or 16-bit signed integers, down-sampling with a carried phase, a periodicity estimate and
 * an offset compensator. All of them are listed in one table for RegisterSignalMiscEntries. The
 * conversions share ConvertPlane for checks and row stepping, and the float-to-integer ones pass
 * each element through Saturate. The sum tries a SIMD kernel before its extended scalar loop.
 */
#include "dsp/SignalMiscEntries.h"

#include <cmath>

#include "dsp/AudioPathKernels.h"
#include "dsp/DspCore.h"
#include "dsp/FloatEntries.h"

namespace dcs {

namespace {

bool BadRoi(VpiSize roi) { return roi.width <= 0 || roi.height <= 0; }

template <class S, class D, class F>
VpsStatus ConvertPlane(const S* pSrc, int srcStep, D* pDst, int dstStep, VpiSize roi, F convert)
{
    if (!pSrc || !pDst)
        return StatusNullPointer;
    if (BadRoi(roi))
        return StatusBadSize;
    if (srcStep <= 0 || dstStep <= 0)
        return StatusBadStep;
    for (int y = 0; y < roi.height; ++y) {
        // Steps count bytes, so rows are found on a byte pointer with a 64-bit product: srcStep
        // 1000 puts row 3 at byte 3000 for any element size.
        const S* s = reinterpret_cast<const S*>(reinterpret_cast<const Vps8u*>(pSrc) + std::int64_t {y} * srcStep);
        D* d = reinterpret_cast<D*>(reinterpret_cast<Vps8u*>(pDst) + std::int64_t {y} * dstStep);
        for (int x = 0; x < roi.width; ++x)
            d[x] = convert(s[x]);
    }
    return StatusOk;
}

// Saturates to lo..hi; mode 1 rounds to nearest with halves to even, else truncates.
// NaN would reach the integer conversion undefined: it gives 0.
template <class D> D Saturate(float v, int roundMode, double lo, double hi)
{
    const double x = v;
    if (std::isnan(x))
        return 0;
    // Clamping before the cast keeps infinities and out-of-range values from the integer
    // conversion: 1e9 gives 32767 for 16 bits.
    if (x >= hi)
        return static_cast<D>(hi);
    if (x <= lo)
        return static_cast<D>(lo);
    if (roundMode != 1)
        return static_cast<D>(std::trunc(x));
    // A half added away from zero and then truncated rounds to nearest; a tie shows as shifted
    // being whole, and an odd result then steps back toward zero: 2.5 gives 3 then 2, -2.5 gives
    // -2, and 2.4 gives 2.
    const double shifted = x >= 0 ? x + 0.5 : x - 0.5;
    double t = std::trunc(shifted);
    if (t == shifted && std::fmod(t, 2.0) != 0)
        t += x >= 0 ? -1 : 1;
    return static_cast<D>(t);
}

}  // namespace

namespace fallback {

VpsStatus vpsSum_32f(const float* pSrc, int len, float* pSum, int /*hint*/)
{
    if (const VpsStatus st = DspCheck(len, pSrc, pSum))
        return st;
    // The kernel's sum where it is exactly what the extended sums below make.
    if (const DspSimdLevel level = DspSimdLevelInUse(); level != DspSimdLevel::Scalar) {
        if (long double total; simd::ExactFloatSum(pSrc, len, &total, level)) {
            *pSum = static_cast<float>(total);
            return StatusOk;
        }
    }
    long double even = 0.0L, odd = 0.0L;
    int i = 0;
    // With len 6, even gets x0 + x2 and odd gets x1 + x3, each pair summed in long double first;
    // x4 and x5 are then added to the combined total.
    for (; i + 4 <= len; i += 4) {
        even += static_cast<long double>(pSrc[i]) + pSrc[i + 2];
        odd += static_cast<long double>(pSrc[i + 1]) + pSrc[i + 3];
    }
    long double total = even + odd;
    for (; i < len; ++i)
        total += pSrc[i];
    *pSum = static_cast<float>(total);
    return StatusOk;
}

VpsStatus vpsSqr_32f_I(float* pSrcDst, int len)
{
    if (const VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = pSrcDst[i] * pSrcDst[i];
    return StatusOk;
}

VpsStatus vpiConvert_16s32f_C1R(const Vps16s* pSrc, int srcStep, float* pDst, int dstStep, VpiSize roi)
{
    return ConvertPlane(pSrc, srcStep, pDst, dstStep, roi, [](Vps16s v) { return static_cast<float>(v); });
}

VpsStatus vpiConvert_8s32f_C1R(const Vps8s* pSrc, int srcStep, float* pDst, int dstStep, VpiSize roi)
{
    return ConvertPlane(pSrc, srcStep, pDst, dstStep, roi, [](Vps8s v) { return static_cast<float>(v); });
}

VpsStatus vpiConvert_32f16s_C1R(const float* pSrc, int srcStep, Vps16s* pDst, int dstStep, VpiSize roi, int roundMode)
{
    return ConvertPlane(pSrc, srcStep, pDst, dstStep, roi,
                        [roundMode](float v) { return Saturate<Vps16s>(v, roundMode, -32768.0, 32767.0); });
}

VpsStatus vpiConvert_32f8s_C1R(const float* pSrc, int srcStep, Vps8s* pDst, int dstStep, VpiSize roi, int roundMode)
{
    return ConvertPlane(pSrc, srcStep, pDst, dstStep, roi,
                        [roundMode](float v) { return Saturate<Vps8s>(v, roundMode, -128.0, 127.0); });
}

// The phase carries across blocks: with srcLen 10 and factor 3, phase 1 takes indices 1, 4, 7 and
// leaves phase 0, while phase 2 takes 2, 5, 8 and leaves 1, the offset into the next block.
VpsStatus vpsSampleDown_32f(const float* pSrc, int srcLen, float* pDst, int* pDstLen, int factor, int* pPhase)
{
    if (!pSrc || !pDst || !pDstLen || !pPhase)
        return StatusNullPointer;
    if (srcLen <= 0)
        return StatusBadSize;
    if (factor <= 0)
        return StatusBadSampleFactor;
    if (*pPhase < 0 || *pPhase >= factor)
        return StatusBadSamplePhase;
    if (factor == 1) {
        *pDstLen = srcLen;
        return dspCopy_32f(pSrc, pDst, srcLen);
    }
    std::int64_t i = *pPhase;  // 64 bits: the last step may pass INT_MAX
    int n = 0;
    for (; i < srcLen; i += factor)
        pDst[n++] = pSrc[i];
    *pDstLen = n;
    *pPhase = static_cast<int>(i - srcLen);
    return StatusOk;
}

VpsStatus vpsPeriodicityLSPE_32f(const float* pSrc, int len, float* pRecurSize, int* pPeriod, int maxPeriod,
                                 int minPeriod)
{
    if (!pSrc || !pRecurSize || !pPeriod)
        return StatusNullPointer;
    if (minPeriod < 6 || minPeriod >= maxPeriod)
        return StatusOutOfRange;
    if (maxPeriod >= len || len > 1024 || 16 * minPeriod < len)
        return StatusBadPeriod;
    // Tables of 1/sqrt(j) and 1/j for j samples in one residue class; each class starts below
    // maxPeriod < len, and 16 * minPeriod >= len keeps j within 1..16.
    static const auto tables = [] {
        std::pair<float[17], float[17]> t {};
        for (int j = 1; j <= 16; ++j) {
            t.first[j] = static_cast<float>(1.0 / std::sqrt(static_cast<double>(j)));
            t.second[j] = static_cast<float>(1.0 / j);
        }
        return t;
    }();
    long double e = 0.0L;
    for (int i = 0; i < len; ++i)
        e += static_cast<long double>(pSrc[i]) * pSrc[i];
    *pRecurSize = 0.0f;
    *pPeriod = 0;
    for (int n = minPeriod; n <= maxPeriod; ++n) {
        long double a = 0.0L, b = 0.0L;
        // For period n, a sums the squared class sums over their counts and b sums the class
        // energies over their counts; e is the total energy.
        for (int i = 0; i < n; ++i) {
            long double s = 0.0L, q = 0.0L;
            int j = 0;
            for (int k = i; k < len; k += n, ++j) {
                s += pSrc[k];
                q += static_cast<long double>(pSrc[k]) * pSrc[k];
            }
            const long double w = s * tables.first[j];
            a += w * w;
            b += q * tables.second[j];
        }
        // Only positive differences count, and only a strictly larger ratio replaces the best, so
        // ties keep the smaller period and no positive ratio leaves period 0.
        if (e - b > 0 && a - b > 0) {
            const float r = static_cast<float>((a - b) / (e - b));
            if (r > *pRecurSize) {
                *pRecurSize = r;
                *pPeriod = n;
            }
        }
    }
    return StatusOk;
}

VpsStatus vpsCompensateOffset_32f_I(float* pSrcDst, int len, float* pSrcLast, float dstLast, float val)
{
    if (!pSrcDst || !pSrcLast)
        return StatusNullPointer;
    if (len < 1)
        return StatusBadSize;
    // dstLast comes by value, so a caller chaining blocks passes the previous block's last output;
    // with val 0.9 and zero history, inputs 1, 1 give 1 then 0.9.
    float xPrev = *pSrcLast, yPrev = dstLast;
    for (int n = 0; n < len; ++n) {
        const float x = pSrcDst[n];
        // Each sample is rounded to float once, and the rounded y feeds the next step.
        const float y = static_cast<float>(static_cast<double>(x) - xPrev + static_cast<double>(val) * yPrev);
        pSrcDst[n] = y;
        xPrev = x;
        yPrev = y;
    }
    *pSrcLast = xPrev;
    return StatusOk;
}

}  // namespace fallback

// The signal vector fallbacks list the CCS expansion of the float entries again.
constexpr DspEntryDef kSignalMiscEntries[] = {
    DCS_DSP_ENTRY(vpsSum_32f),
    DCS_DSP_ENTRY(vpsSqr_32f_I),
    DCS_DSP_ENTRY(vpiConvert_16s32f_C1R),
    DCS_DSP_ENTRY(vpiConvert_8s32f_C1R),
    DCS_DSP_ENTRY(vpiConvert_32f16s_C1R),
    DCS_DSP_ENTRY(vpiConvert_32f8s_C1R),
    DCS_DSP_ENTRY(vpsSampleDown_32f),
    DCS_DSP_ENTRY(vpsPeriodicityLSPE_32f),
    DCS_DSP_ENTRY(vpsCompensateOffset_32f_I),
    DCS_DSP_ENTRY(vpsConjCcs_64fc_I),
};

void RegisterSignalMiscEntries(DspRegistrar& r) { r.Add(kSignalMiscEntries); }

}  // namespace dcs
