/*
 * Fallback scaled integer arithmetic on 32-bit vectors, with three in-place 8-bit forms: add,
 * subtract, reverse subtract and multiply by a constant or element by element, and element-wise
 * division. The add, subtract and multiply paths check their arguments with DspCheck, form the
 * exact result of each element in 64 bits and hand it to ScaledLoop for scaling by 2^-sf and
 * saturation. Additions go through AddScaled, where a SIMD kernel may take a leading run before
 * ScaledLoop finishes the rest. Division works in 128 bits with its own half-to-even rounding.
 * RegisterIntegerEntries adds the entry table to a registrar.
 */
#include "dsp/IntegerEntries.h"

#include <cstring>

#include "dsp/AudioPathKernels.h"
#include "dsp/DspCore.h"
#include "dsp/KernelsInternal.h"
#include "dsp/MemoryEntries.h"

namespace dcs {

namespace {

// Applies dst[i] = Sfs<T>(exact(i), sf) with the scale-factor case chosen once, outside
// the loop. exact(i) must read everything it needs of element i before the store.
template <class T, class Exact> void ScaledLoop(T* pDst, int len, int sf, Exact exact)
{
    // Zero needs only saturation; 1 to 63 are done here: the arithmetic shift floors and rem is
    // the non-negative remainder, raised by one when above half or equal to half with q odd. With
    // sf = 2, r = 6 gives q = 1, rem = 2, so 2; r = 10 gives 2 and r = -6 gives -2. Other scale
    // factors go to Sfs.
    if (sf == 0) {
        for (int i = 0; i < len; ++i)
            pDst[i] = Saturate<T>(exact(i));
    } else if (sf > 0 && sf < 64) {
        const std::uint64_t mask = (std::uint64_t {1} << sf) - 1;
        const std::uint64_t half = std::uint64_t {1} << (sf - 1);
        for (int i = 0; i < len; ++i) {
            const std::int64_t r = exact(i);
            const std::int64_t q = r >> sf;
            const std::uint64_t rem = static_cast<std::uint64_t>(r) & mask;
            pDst[i] = Saturate<T>((rem > half || (rem == half && (q & 1))) ? q + 1 : q);
        }
    } else {
        for (int i = 0; i < len; ++i)
            pDst[i] = Sfs<T>(exact(i), sf);
    }
}

using I64 = std::int64_t;

// Constant forms: op(x, val) is the exact result for the element x.
template <class Op> VpsStatus ConstInPlace(Vps32s val, Vps32s* pSrcDst, int len, int sf, Op op)
{
    if (VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    ScaledLoop(pSrcDst, len, sf, [&](int i) { return op(I64 {pSrcDst[i]}, I64 {val}); });
    return StatusOk;
}

template <class Op> VpsStatus ConstOutOfPlace(const Vps32s* pSrc, Vps32s val, Vps32s* pDst, int len, int sf, Op op)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    ScaledLoop(pDst, len, sf, [&](int i) { return op(I64 {pSrc[i]}, I64 {val}); });
    return StatusOk;
}

// Vector forms: op(d, s) with d the in-place element and s the source element.
template <class T, class Op> VpsStatus VectorInPlace(const T* pSrc, T* pSrcDst, int len, int sf, Op op)
{
    if (VpsStatus st = DspCheck(len, pSrc, pSrcDst))
        return st;
    ScaledLoop(pSrcDst, len, sf, [&](int i) { return op(I64 {pSrcDst[i]}, I64 {pSrc[i]}); });
    return StatusOk;
}

constexpr auto kAdd = [](I64 a, I64 b) { return a + b; };

// The saturating adds: the SIMD kernel takes the leading elements for the scale factors it
// has (0 to 32), the scalar loop the rest. b == nullptr adds the constant c.
void AddScaled(const Vps32s* a, const Vps32s* b, Vps32s c, Vps32s* pDst, int len, int sf)
{
    const DspSimdLevel level = DspSimdLevelInUse();
    const int done =
        level != DspSimdLevel::Scalar && sf >= 0 && sf <= 32 ? simd::AddSfs32(a, b, c, pDst, len, sf, level) : 0;
    // The pointers are advanced before the loops because the lambdas capture a and b by reference
    // and index them from 0 over the remaining len - done elements; in the in-place forms a and
    // pDst are the same array and move together.
    a += done;
    pDst += done;
    if (b != nullptr) {
        b += done;
        ScaledLoop(pDst, len - done, sf, [&](int i) { return I64 {a[i]} + b[i]; });
    } else {
        ScaledLoop(pDst, len - done, sf, [&](int i) { return I64 {a[i]} + c; });
    }
}
constexpr auto kSub = [](I64 a, I64 b) { return a - b; };
// Used with op(x, val), this gives val - x.
constexpr auto kSubRev = [](I64 a, I64 b) { return b - a; };
constexpr auto kMul = [](I64 a, I64 b) { return a * b; };

// num / den rounded to nearest, ties to even; den != 0.
__int128 DivRoundHalfEven(__int128 num, __int128 den)
{
    // C++ division truncates toward zero, so the quotient is moved to the floor to leave r in
    // 0..den-1 before the half test. For -7 / 2: q = -3, r = -1 becomes q = -4, r = 1; 2r equals
    // den and q is even, so -4.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {  // floor
        q -= 1;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q & 1)))
        q += 1;
    return q;
}

Vps32s Saturate32(__int128 v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<Vps32s>(v));
}

}  // namespace

namespace fallback {

VpsStatus vpsAddC_32s_ISfs(Vps32s val, Vps32s* pSrcDst, int len, int sf)
{
    if (VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    if (val == 0 && sf == 0)  // x + 0 needs no pass
        return StatusOk;
    AddScaled(pSrcDst, nullptr, val, pSrcDst, len, sf);
    return StatusOk;
}

VpsStatus vpsAddC_32s_Sfs(const Vps32s* pSrc, Vps32s val, Vps32s* pDst, int len, int sf)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    // memmove also covers pSrc == pDst and overlapping arrays.
    if (val == 0 && sf == 0) {  // a plain copy
        std::memmove(pDst, pSrc, 4 * static_cast<std::size_t>(len));
        return StatusOk;
    }
    AddScaled(pSrc, nullptr, val, pDst, len, sf);
    return StatusOk;
}

VpsStatus vpsSubC_32s_ISfs(Vps32s val, Vps32s* pSrcDst, int len, int sf)
{
    return ConstInPlace(val, pSrcDst, len, sf, kSub);
}

VpsStatus vpsSubC_32s_Sfs(const Vps32s* pSrc, Vps32s val, Vps32s* pDst, int len, int sf)
{
    return ConstOutOfPlace(pSrc, val, pDst, len, sf, kSub);
}

VpsStatus vpsSubCRev_32s_ISfs(Vps32s val, Vps32s* pSrcDst, int len, int sf)
{
    return ConstInPlace(val, pSrcDst, len, sf, kSubRev);
}

VpsStatus vpsSubCRev_32s_Sfs(const Vps32s* pSrc, Vps32s val, Vps32s* pDst, int len, int sf)
{
    return ConstOutOfPlace(pSrc, val, pDst, len, sf, kSubRev);
}

VpsStatus vpsMulC_32s_ISfs(Vps32s val, Vps32s* pSrcDst, int len, int sf)
{
    // A zero constant gives zero at any sf, so the vector is cleared without a multiply.
    if (val == 0)
        return fallback::vpsZero_32s(pSrcDst, len);
    return ConstInPlace(val, pSrcDst, len, sf, kMul);
}

VpsStatus vpsMulC_32s_Sfs(const Vps32s* pSrc, Vps32s val, Vps32s* pDst, int len, int sf)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    // The check above runs first, so bad arguments return their status instead of reaching the
    // clearing.
    if (val == 0)
        return fallback::vpsZero_32s(pDst, len);
    return ConstOutOfPlace(pSrc, val, pDst, len, sf, kMul);
}

VpsStatus vpsAdd_32s_ISfs(const Vps32s* pSrc, Vps32s* pSrcDst, int len, int sf)
{
    if (VpsStatus st = DspCheck(len, pSrc, pSrcDst))
        return st;
    AddScaled(pSrcDst, pSrc, 0, pSrcDst, len, sf);
    return StatusOk;
}

VpsStatus vpsSub_32s_ISfs(const Vps32s* pSrc, Vps32s* pSrcDst, int len, int sf)
{
    // op(d, s) makes this pSrcDst minus pSrc, element by element.
    return VectorInPlace(pSrc, pSrcDst, len, sf, kSub);
}

VpsStatus vpsMul_32s_ISfs(const Vps32s* pSrc, Vps32s* pSrcDst, int len, int sf)
{
    return VectorInPlace(pSrc, pSrcDst, len, sf, kMul);
}

VpsStatus vpsDiv_32s_ISfs(const Vps32s* pSrc, Vps32s* pSrcDst, int len, int sf)
{
    if (VpsStatus st = DspCheck(len, pSrc, pSrcDst))
        return st;
    VpsStatus status = StatusOk;
    for (int i = 0; i < len; ++i) {
        const Vps32s s = pSrc[i];
        const Vps32s d = pSrcDst[i];
        Vps32s out;
        // A zero divisor does not stop the loop: the element saturates by the sign of d, 0 / 0
        // gives 0, and the status is returned only after every element is written.
        if (s == 0) {
            out = d == 0 ? 0 : (d > 0 ? INT32_MAX : INT32_MIN);
            status = StatusElementDivideByZero;
        } else if (d == 0 || sf > 32) {
            out = 0;  // |d / s| / 2^33 <= 1/4
        } else if (sf < -62) {
            out = ((d < 0) == (s < 0)) ? INT32_MAX : INT32_MIN;
        } else {
            // Exact: d * 2^-sf / s, with the power of two on whichever side keeps it whole.
            __int128 num = d, den = s;
            // The shifted operand stays within 128 bits: |num| up to 2^31 * 2^62, |den| up to 2^31
            // * 2^32. For d = 7, s = 2, sf = 1, 7 / 4 = 1.75 gives 2; for d = 5, s = 2, sf = 0,
            // 2.5 gives 2.
            if (sf < 0)
                num *= static_cast<__int128>(1) << -sf;
            else
                den *= static_cast<__int128>(1) << sf;
            out = Saturate32(DivRoundHalfEven(num, den));
        }
        pSrcDst[i] = out;
    }
    return status;
}

VpsStatus vpsAdd_8u_ISfs(const Vps8u* pSrc, Vps8u* pSrcDst, int len, int sf)
{
    return VectorInPlace(pSrc, pSrcDst, len, sf, kAdd);
}

VpsStatus vpsSub_8u_ISfs(const Vps8u* pSrc, Vps8u* pSrcDst, int len, int sf)
{
    return VectorInPlace(pSrc, pSrcDst, len, sf, kSub);
}

VpsStatus vpsMul_8u_ISfs(const Vps8u* pSrc, Vps8u* pSrcDst, int len, int sf)
{
    return VectorInPlace(pSrc, pSrcDst, len, sf, kMul);
}

}  // namespace fallback

namespace {

constexpr DspEntryDef kIntegerEntries[] = {
    DCS_DSP_ENTRY(vpsSubC_32s_ISfs),   DCS_DSP_ENTRY(vpsAddC_32s_ISfs), DCS_DSP_ENTRY(vpsAddC_32s_Sfs),
    DCS_DSP_ENTRY(vpsAdd_32s_ISfs),    DCS_DSP_ENTRY(vpsMulC_32s_ISfs), DCS_DSP_ENTRY(vpsAdd_8u_ISfs),
    DCS_DSP_ENTRY(vpsDiv_32s_ISfs),    DCS_DSP_ENTRY(vpsMul_32s_ISfs),  DCS_DSP_ENTRY(vpsMul_8u_ISfs),
    DCS_DSP_ENTRY(vpsSub_32s_ISfs),    DCS_DSP_ENTRY(vpsSub_8u_ISfs),   DCS_DSP_ENTRY(vpsSubC_32s_Sfs),
    DCS_DSP_ENTRY(vpsSubCRev_32s_Sfs), DCS_DSP_ENTRY(vpsMulC_32s_Sfs),  DCS_DSP_ENTRY(vpsSubCRev_32s_ISfs),
};

}  // namespace

void RegisterIntegerEntries(DspRegistrar& r) { r.Add(kIntegerEntries); }

}  // namespace dcs
