/*
 * Element-wise arithmetic on double, float and complex double vectors, building and splitting
 * complex vectors, and float/integer conversions, each with the argument order and status of the
 * registry entry of the same name. Most entries pass a per-element lambda to MapEach or ZipEach.
 * The real constant forms first test for a neutral constant and then copy, clear or fall through
 * to the loop. In-place forms call the out-of-place form with one pointer as both source and
 * destination, and the constant divisions compute a reciprocal once and reuse the constant
 * multiply. The two tables at the end are handed to a DspRegistrar by the two Register functions.
 */
#include "dsp/FloatEntries.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/AudioPathKernels.h"
#include "dsp/KernelsInternal.h"

namespace dcs::fallback {

using namespace vpsloops;

namespace {

// A NaN constant compares unordered; it is taken as the neutral constant, so the data is
// left alone (or copied) rather than turned into NaN throughout.
bool IsNeutral(double val, double neutral) { return std::isnan(val) || val == neutral; }

// Callers have already validated pointers and length with DspCheck. memmove tolerates overlapping
// ranges, and an in-place call (src == dst) needs no work at all.
VpsStatus CopyOrKeep(const double* src, double* dst, int len)
{
    if (src != dst)
        std::memmove(dst, src, sizeof(double) * static_cast<size_t>(len));
    return StatusOk;
}

// Every element is overwritten with T(0), whatever it held before, so infinities and NaN in the
// destination become zero as well.
template <typename T> VpsStatus Clear(T* dst, int len)
{
    for (int i = 0; i < len; ++i)
        dst[i] = T(0);
    return StatusOk;
}

// Adding and subtracting 1.5 * 2^(p-1), p the significand width, lands the sum in the
// binade whose last place is 1, so the FPU's own round-to-nearest-even does the rounding:
// exact for |y| < 2^(p-2), and monotonic beyond, so a value past an int32 limit stays
// past it. No library call per element, and the double form vectorises.
constexpr double kRoundShift = 6755399441055744.0;       // 1.5 * 2^52
// The same trick for Ext; by the formula above, the constant 1.5 * 2^63 matches a 64-bit
// significand.
constexpr Ext kRoundShiftExt = 13835058055282163712.0L;  // 1.5 * 2^63

// Limits to the int32 range, NaN to the lower end. Written as the two comparisons the
// min/max instructions make, so the loops stay branch-free.
template <typename R> inline R SaturateInt32(R y)
{
    // A NaN fails this comparison and so becomes -2147483648. Both bounds are integers that double
    // represents exactly, so a saturated value converts to int32 without overflow.
    y = y > R(-2147483648.0) ? y : R(-2147483648.0);
    return y < R(2147483647.0) ? y : R(2147483647.0);
}

// For a multiplier that is a normal double: y = m * x is then exact in double wherever
// the extended product is; an overflow saturates the same way, and an underflowed product
// is below 1 either way. Rounding before saturating keeps the loop free of branches.
template <typename T> void ConvertInDouble(const T* pSrc, int32_t* pDst, int len, bool nearest, double m)
{
    // rndMode 1 rounds to nearest with ties to even. For example, with m = 0.25 and x = 10.0, y =
    // 2.5 becomes 2; with x = 14.0, y = 3.5 becomes 4.
    if (nearest) {
        for (int i = 0; i < len; ++i) {
            const double y = m * static_cast<double>(pSrc[i]);
            pDst[i] = static_cast<int32_t>(SaturateInt32((y + kRoundShift) - kRoundShift));
        }
    } else {
        // Without the rounding shift, the cast truncates toward zero, so 2.75 gives 2 and -2.75
        // gives -2. Saturating first keeps every value handed to the cast within the int32 range.
        for (int i = 0; i < len; ++i)
            pDst[i] = static_cast<int32_t>(SaturateInt32(m * static_cast<double>(pSrc[i])));
    }
}

// Multipliers beyond the double range, in extended precision, where 2^-sf still exists.
template <typename T> void ConvertInExt(const T* pSrc, int32_t* pDst, int len, bool nearest, Ext m)
{
    // Here the value is saturated before it is rounded. Because both limits are integers, rounding
    // afterwards cannot move a value back out of range.
    for (int i = 0; i < len; ++i) {
        const Ext y = SaturateInt32(m * static_cast<Ext>(pSrc[i]));
        pDst[i] = static_cast<int32_t>(nearest ? (y + kRoundShiftExt) - kRoundShiftExt : y);
    }
}

// Only rndMode 1 selects rounding to nearest; any other value truncates. The result is the element
// times 2^-scaleFactor, saturated to int32.
template <typename T> VpsStatus ConvertToInt32(const T* pSrc, int32_t* pDst, int len, int rndMode, int scaleFactor)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    // In this range, 2^-scaleFactor is an exact normal double: scaleFactor 1022 gives 2^-1022, the
    // smallest normal power, and -1023 gives 2^1023, the largest.
    if (scaleFactor >= -1023 && scaleFactor <= 1022) {
        const double m = std::ldexp(1.0, -scaleFactor);
        const DspSimdLevel level = DspSimdLevelInUse();
        // The SIMD kernel reports how many leading elements it converted. The scalar loop finishes
        // the rest from that index, and at the Scalar level done is 0, so the scalar loop handles
        // the whole vector.
        const int done =
            level == DspSimdLevel::Scalar ? 0 : simd::ConvertToInt32(pSrc, pDst, len, rndMode == 1, m, level);
        ConvertInDouble(pSrc + done, pDst + done, len - done, rndMode == 1, m);
    } else {
        // Beyond +-20000 the factor is already 0 or infinity, which repeated halving or
        // doubling would reach as well.
        const int sf = scaleFactor > 20000 ? 20000 : scaleFactor < -20000 ? -20000 : scaleFactor;
        ConvertInExt(pSrc, pDst, len, rndMode == 1, std::ldexp(1.0L, -sf));
    }
    return StatusOk;
}

// Complex products with each component rounded once from extended precision.
inline Vps64fc MulExt(Ext ar, Ext ai, Ext br, Ext bi)
{
    // Each sum of products is formed in Ext and cast to double once, so the partial products are
    // not each rounded to double first.
    return {static_cast<double>(ar * br - ai * bi), static_cast<double>(ar * bi + ai * br)};
}

}  // namespace

// ---- Real vectors ---------------------------------------------------------------------

VpsStatus vpsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len)
{
    return ZipEach(pSrc1, pSrc2, pDst, len, [](double a, double b) { return a + b; });
}

VpsStatus vpsAdd_64f_I(const double* pSrc, double* pSrcDst, int len)
{
    // pSrcDst is passed as the first operand, so the lambda sees the destination's current value
    // as d. In the subtraction and division entries below, this makes the result pSrcDst op pSrc.
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](double d, double s) { return d + s; });
}

VpsStatus vpsSub_64f_I(const double* pSrc, double* pSrcDst, int len)
{
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](double d, double s) { return d - s; });
}

VpsStatus vpsSub_32f_I(const float* pSrc, float* pSrcDst, int len)
{
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](float d, float s) { return d - s; });
}

VpsStatus vpsMul_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len)
{
    return ZipEach(pSrc1, pSrc2, pDst, len, [](double a, double b) { return a * b; });
}

VpsStatus vpsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len)
{
    return ZipEach(pSrc1, pSrc2, pDst, len, [](float a, float b) { return a * b; });
}

VpsStatus vpsMul_64f_I(const double* pSrc, double* pSrcDst, int len)
{
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](double d, double s) { return d * s; });
}

VpsStatus vpsMul_32f_I(const float* pSrc, float* pSrcDst, int len)
{
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](float d, float s) { return d * s; });
}

VpsStatus vpsDiv_64f_I(const double* pSrc, double* pSrcDst, int len)
{
    bool zeroDivisor = false;
    // Zero and NaN divisors do not stop the loop. Those elements get a signed infinity or NaN, and
    // the flag changes the final status.
    const VpsStatus st = ZipEach(pSrcDst, pSrc, pSrcDst, len, [&](double d, double s) {
        if (s != 0.0 && !std::isnan(s))
            return d / s;
        zeroDivisor = true;
        const double inf = std::numeric_limits<double>::infinity();
        // The sign of the dividend picks the result: a positive dividend gives +inf, zero gives
        // NaN, and a negative or NaN dividend gives -inf, because NaN fails both comparisons.
        return d > 0.0 ? inf : d == 0.0 ? std::numeric_limits<double>::quiet_NaN() : -inf;
    });
    // A failure from ZipEach takes precedence. Otherwise any zero or NaN divisor turns StatusOk
    // into StatusElementDivideByZero, while the quotients are still written.
    return st == StatusOk && zeroDivisor ? StatusElementDivideByZero : st;
}

VpsStatus vpsAddC_64f(const double* pSrc, double val, double* pDst, int len)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    // Adding 0 or NaN copies the source unchanged, or leaves it in place for the in-place form.
    if (IsNeutral(val, 0.0))
        return CopyOrKeep(pSrc, pDst, len);
    return MapEach(pSrc, pDst, len, [=](double x) { return x + val; });
}

VpsStatus vpsAddC_64f_I(double val, double* pSrcDst, int len) { return vpsAddC_64f(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsSubC_64f(const double* pSrc, double val, double* pDst, int len)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    if (IsNeutral(val, 0.0))
        return CopyOrKeep(pSrc, pDst, len);
    return MapEach(pSrc, pDst, len, [=](double x) { return x - val; });
}

VpsStatus vpsSubC_64f_I(double val, double* pSrcDst, int len) { return vpsSubC_64f(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsSubCRev_64f(const double* pSrc, double val, double* pDst, int len)
{
    // Unlike AddC and SubC, there is no neutral shortcut here, so a NaN constant spreads to every
    // element.
    return MapEach(pSrc, pDst, len, [=](double x) { return val - x; });
}

VpsStatus vpsSubCRev_64f_I(double val, double* pSrcDst, int len) { return vpsSubCRev_64f(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsSubCRev_32f_I(float val, float* pSrcDst, int len)
{
    return MapEach(pSrcDst, pSrcDst, len, [=](float x) { return val - x; });
}

VpsStatus vpsMulC_64f(const double* pSrc, double val, double* pDst, int len)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    if (IsNeutral(val, 1.0))
        return CopyOrKeep(pSrc, pDst, len);
    if (val == 0.0)  // cleared rather than multiplied: infinities and NaN become 0.0 too
        return Clear(pDst, len);
    return MapEach(pSrc, pDst, len, [=](double x) { return x * val; });
}

VpsStatus vpsMulC_64f_I(double val, double* pSrcDst, int len) { return vpsMulC_64f(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsMulC_32f_I(float val, float* pSrcDst, int len)
{
    if (VpsStatus s = DspCheck(len, pSrcDst))
        return s;
    // A NaN or 1 constant returns without touching the data, and 0 clears it, as in the double
    // form.
    if (std::isnan(val) || val == 1.0f)
        return StatusOk;
    if (val == 0.0f)
        return Clear(pSrcDst, len);
    return MapEach(pSrcDst, pSrcDst, len, [=](float x) { return x * val; });
}

VpsStatus vpsDivC_64f(const double* pSrc, double val, double* pDst, int len)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    // Zero and NaN divisors are refused before any element is written.
    if (val == 0.0 || std::isnan(val))
        return StatusDivideByZero;
    // The reciprocal is computed in Ext and rounded to double once, and then MulC's shortcuts
    // apply to it. For example, val = 1 gives 1 and copies the data, and val = infinity gives 0
    // and clears it.
    return vpsMulC_64f(pSrc, static_cast<double>(1.0L / val), pDst, len);
}

VpsStatus vpsDivC_64f_I(double val, double* pSrcDst, int len) { return vpsDivC_64f(pSrcDst, val, pSrcDst, len); }

// ---- Complex vectors ------------------------------------------------------------------

VpsStatus vpsAdd_64fc(const Vps64fc* pSrc1, const Vps64fc* pSrc2, Vps64fc* pDst, int len)
{
    // A length below 1 is refused here, before ZipEach runs. vpsAdd_64fc_I inherits this check
    // through its delegation.
    if (len < 1)
        return StatusBadSize;
    return ZipEach(pSrc1, pSrc2, pDst, len, [](Vps64fc a, Vps64fc b) { return Vps64fc {a.re + b.re, a.im + b.im}; });
}

VpsStatus vpsAdd_64fc_I(const Vps64fc* pSrc, Vps64fc* pSrcDst, int len)
{
    return vpsAdd_64fc(pSrcDst, pSrc, pSrcDst, len);
}

VpsStatus vpsSub_64fc_I(const Vps64fc* pSrc, Vps64fc* pSrcDst, int len)
{
    if (len < 1)
        return StatusBadSize;
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](Vps64fc d, Vps64fc s) {
        return Vps64fc {d.re - s.re, d.im - s.im};
    });
}

VpsStatus vpsMul_64fc_I(const Vps64fc* pSrc, Vps64fc* pSrcDst, int len)
{
    return ZipEach(pSrcDst, pSrc, pSrcDst, len, [](Vps64fc d, Vps64fc s) { return MulExt(d.re, d.im, s.re, s.im); });
}

VpsStatus vpsDiv_64fc_I(const Vps64fc* pSrc, Vps64fc* pSrcDst, int len)
{
    bool zeroDivisor = false;
    const VpsStatus st = ZipEach(pSrcDst, pSrc, pSrcDst, len, [&](Vps64fc d, Vps64fc s) {
        const Ext dr = d.re, di = d.im, sr = s.re, si = s.im;
        const Ext den = sr * sr + si * si;
        // A zero or NaN |s|^2 makes both parts of that element NaN and sets the flag, and the loop
        // goes on.
        if (den == 0.0L || std::isnan(den)) {
            zeroDivisor = true;
            const double nan = std::numeric_limits<double>::quiet_NaN();
            return Vps64fc {nan, nan};
        }
        // The quotient is d times conj(s) over |s|^2, with one reciprocal computed in Ext for both
        // parts.
        const Ext k = 1.0L / den;
        return Vps64fc {static_cast<double>((dr * sr + di * si) * k), static_cast<double>((di * sr - dr * si) * k)};
    });
    return st == StatusOk && zeroDivisor ? StatusElementDivideByZero : st;
}

VpsStatus vpsAddC_64fc(const Vps64fc* pSrc, Vps64fc val, Vps64fc* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [=](Vps64fc x) { return Vps64fc {x.re + val.re, x.im + val.im}; });
}

VpsStatus vpsAddC_64fc_I(Vps64fc val, Vps64fc* pSrcDst, int len) { return vpsAddC_64fc(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsSubC_64fc(const Vps64fc* pSrc, Vps64fc val, Vps64fc* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [=](Vps64fc x) { return Vps64fc {x.re - val.re, x.im - val.im}; });
}

VpsStatus vpsSubC_64fc_I(Vps64fc val, Vps64fc* pSrcDst, int len) { return vpsSubC_64fc(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsSubCRev_64fc(const Vps64fc* pSrc, Vps64fc val, Vps64fc* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [=](Vps64fc x) { return Vps64fc {val.re - x.re, val.im - x.im}; });
}

VpsStatus vpsMulC_64fc(const Vps64fc* pSrc, Vps64fc val, Vps64fc* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [=](Vps64fc x) { return MulExt(val.re, val.im, x.re, x.im); });
}

VpsStatus vpsMulC_64fc_I(Vps64fc val, Vps64fc* pSrcDst, int len) { return vpsMulC_64fc(pSrcDst, val, pSrcDst, len); }

VpsStatus vpsDivC_64fc(const Vps64fc* pSrc, Vps64fc val, Vps64fc* pDst, int len)
{
    if (VpsStatus s = DspCheck(len, pSrc, pDst))
        return s;
    // The reciprocal of val is conj(val)/|val|^2, computed in Ext. For example, val = (0, 2) gives
    // den = 4, k = 0.25 and a reciprocal of (0, -0.5), which is then multiplied into each element.
    const Ext vr = val.re, vi = val.im;
    const Ext den = vr * vr + vi * vi;
    if (den == 0.0L || std::isnan(den))
        return StatusDivideByZero;
    const Ext k = 1.0L / den;
    return vpsMulC_64fc(pSrc, {static_cast<double>(vr * k), static_cast<double>(-vi * k)}, pDst, len);
}

VpsStatus vpsDivC_64fc_I(Vps64fc val, Vps64fc* pSrcDst, int len) { return vpsDivC_64fc(pSrcDst, val, pSrcDst, len); }

template <typename T, typename C> static VpsStatus RealToCplx(const T* pSrcRe, const T* pSrcIm, C* pDst, int len)
{
    // Checks run in this order: a null destination first, then the length, then both parts
    // missing. One missing part is allowed.
    if (pDst == nullptr)
        return StatusNullPointer;
    if (len <= 0)
        return StatusBadSize;
    if (pSrcRe == nullptr && pSrcIm == nullptr)
        return StatusNullPointer;
    for (int i = 0; i < len; ++i)  // a missing part is zero
        pDst[i] = C {pSrcRe != nullptr ? pSrcRe[i] : T(0), pSrcIm != nullptr ? pSrcIm[i] : T(0)};
    return StatusOk;
}

VpsStatus vpsRealToCplx_64f(const double* pSrcRe, const double* pSrcIm, Vps64fc* pDst, int len)
{
    return RealToCplx(pSrcRe, pSrcIm, pDst, len);
}

VpsStatus vpsRealToCplx_32f(const float* pSrcRe, const float* pSrcIm, Vps32fc* pDst, int len)
{
    return RealToCplx(pSrcRe, pSrcIm, pDst, len);
}

VpsStatus vpsReal_64fc(const Vps64fc* pSrc, double* pDstRe, int len)
{
    return MapEach(pSrc, pDstRe, len, [](Vps64fc x) { return x.re; });
}

VpsStatus vpsImag_64fc(const Vps64fc* pSrc, double* pDstIm, int len)
{
    return MapEach(pSrc, pDstIm, len, [](Vps64fc x) { return x.im; });
}

VpsStatus vpsConjCcs_64fc_I(Vps64fc* pSrcDst, int lenDst)
{
    if (VpsStatus s = DspCheck(lenDst, pSrcDst))
        return s;
    // The upper half is rebuilt as the conjugate mirror of the lower half. For example, lenDst = 8
    // fills indices 5, 6 and 7 from 3, 2 and 1, and leaves 0 through 4 untouched. With lenDst of 1
    // or 2, nothing changes.
    for (int k = lenDst / 2 + 1; k < lenDst; ++k)
        pSrcDst[k] = {pSrcDst[lenDst - k].re, -pSrcDst[lenDst - k].im};
    return StatusOk;
}

// ---- Conversions ----------------------------------------------------------------------

VpsStatus vpsConvert_32f64f(const float* pSrc, double* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [](float x) { return static_cast<double>(x); });
}

VpsStatus vpsConvert_64f32f(const double* pSrc, float* pDst, int len)
{
    // Values at or beyond the float range saturate to plus or minus FLT_MAX instead of becoming
    // infinity.
    constexpr double fmax = std::numeric_limits<float>::max();
    return MapEach(pSrc, pDst, len, [](double x) {
        if (x >= fmax)
            return static_cast<float>(fmax);
        // A NaN fails both comparisons and so becomes -FLT_MAX.
        return x > -fmax ? static_cast<float>(x) : static_cast<float>(-fmax);  // also NaN
    });
}

VpsStatus vpsConvert_32s64f(const int32_t* pSrc, double* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [](int32_t x) { return static_cast<double>(x); });
}

VpsStatus vpsConvert_32s32f(const int32_t* pSrc, float* pDst, int len)
{
    return MapEach(pSrc, pDst, len, [](int32_t x) { return static_cast<float>(x); });
}

VpsStatus vpsConvert_16s64f_Sfs(const int16_t* pSrc, double* pDst, int len, int scaleFactor)
{
    // The factor is clamped to [-1008, 1022]. 2^1008 times the int16 limit, below 2^15, stays
    // below 2^1023, and 2^-1022 is still normal, so each product is an exact double.
    const int sf = scaleFactor < -1008 ? -1008 : scaleFactor > 1022 ? 1022 : scaleFactor;
    const double m = std::ldexp(1.0, -sf);  // exact: a power of two within the normal range
    return MapEach(pSrc, pDst, len, [=](int16_t x) { return x * m; });
}

VpsStatus vpsConvert_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, int rndMode, int scaleFactor)
{
    return ConvertToInt32(pSrc, pDst, len, rndMode, scaleFactor);
}

VpsStatus vpsConvert_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, int rndMode, int scaleFactor)
{
    return ConvertToInt32(pSrc, pDst, len, rndMode, scaleFactor);
}

}  // namespace dcs::fallback

namespace dcs {

// Each DCS_DSP_ENTRY pairs an entry name with the function of that name above. Registering this
// table makes those functions the built-in implementations.
constexpr DspEntryDef kFloatEntries[] = {
    DCS_DSP_ENTRY(vpsSub_32f_I),
    DCS_DSP_ENTRY(vpsMulC_32f_I),
    DCS_DSP_ENTRY(vpsMul_32f_I),
    DCS_DSP_ENTRY(vpsConjCcs_64fc_I),
    DCS_DSP_ENTRY(vpsConvert_16s64f_Sfs),
    DCS_DSP_ENTRY(vpsDivC_64fc_I),
    DCS_DSP_ENTRY(vpsMulC_64fc_I),
    DCS_DSP_ENTRY(vpsSubC_64fc_I),
    DCS_DSP_ENTRY(vpsAddC_64fc_I),
    DCS_DSP_ENTRY(vpsRealToCplx_64f),
    DCS_DSP_ENTRY(vpsRealToCplx_32f),
    DCS_DSP_ENTRY(vpsAddC_64f),
    DCS_DSP_ENTRY(vpsSubC_64f),
    DCS_DSP_ENTRY(vpsSubC_64f_I),
    DCS_DSP_ENTRY(vpsMulC_64f),
    DCS_DSP_ENTRY(vpsDivC_64f),
    DCS_DSP_ENTRY(vpsAddC_64f_I),
    DCS_DSP_ENTRY(vpsAddC_64fc),
    DCS_DSP_ENTRY(vpsAdd_64f),
    DCS_DSP_ENTRY(vpsAdd_64f_I),
    DCS_DSP_ENTRY(vpsAdd_64fc),
    DCS_DSP_ENTRY(vpsAdd_64fc_I),
    DCS_DSP_ENTRY(vpsConvert_32f64f),
    DCS_DSP_ENTRY(vpsDiv_64f_I),
    DCS_DSP_ENTRY(vpsDiv_64fc_I),
    DCS_DSP_ENTRY(vpsDivC_64f_I),
    DCS_DSP_ENTRY(vpsMul_64f_I),
    DCS_DSP_ENTRY(vpsMul_64f),
    DCS_DSP_ENTRY(vpsMul_32f),
    DCS_DSP_ENTRY(vpsMul_64fc_I),
    DCS_DSP_ENTRY(vpsMulC_64f_I),
    DCS_DSP_ENTRY(vpsSub_64f_I),
    DCS_DSP_ENTRY(vpsSub_64fc_I),
    DCS_DSP_ENTRY(vpsSubC_64fc),
    DCS_DSP_ENTRY(vpsSubCRev_64f),
    DCS_DSP_ENTRY(vpsSubCRev_64fc),
    DCS_DSP_ENTRY(vpsDivC_64fc),
    DCS_DSP_ENTRY(vpsMulC_64fc),
    DCS_DSP_ENTRY(vpsConvert_64f32f),
    DCS_DSP_ENTRY(vpsConvert_64f32s_Sfs),
    DCS_DSP_ENTRY(vpsConvert_32s64f),
    DCS_DSP_ENTRY(vpsReal_64fc),
    DCS_DSP_ENTRY(vpsImag_64fc),
    DCS_DSP_ENTRY(vpsConvert_32f32s_Sfs),
    DCS_DSP_ENTRY(vpsConvert_32s32f),
};

// A second table, registered separately through RegisterSupplementaryFloatEntries.
constexpr DspEntryDef kSupplementaryFloatEntries[] = {
    DCS_DSP_ENTRY(vpsConvert_64f32f),
    DCS_DSP_ENTRY(vpsConvert_64f32s_Sfs),
    DCS_DSP_ENTRY(vpsSubCRev_64f_I),
    DCS_DSP_ENTRY(vpsSubCRev_32f_I),
};

// The whole array is passed to the registrar in one call.
void RegisterFloatEntries(DspRegistrar& r) { r.Add(kFloatEntries); }

void RegisterSupplementaryFloatEntries(DspRegistrar& r) { r.Add(kSupplementaryFloatEntries); }

}  // namespace dcs
