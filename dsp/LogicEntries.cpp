/*
 * Bitwise AND/OR/XOR with a constant or a second vector, 32-bit shifts, clamping thresholds and
 * byte-order swaps, each as a plain element loop in the fallback namespace. Most entries validate
 * length and pointers with DspCheck and then run Map, Unary or Binary. Constants that make the
 * result trivial skip the loop: zero goes to vpsZero_32s, and an unchanged value goes to DspCopy
 * or to a bare check. RegisterLogicEntries hands the table of all these entries to a DspRegistrar.
 */
#include "dsp/LogicEntries.h"

#include <cstring>

#include "dsp/DspCore.h"
#include "dsp/MemoryEntries.h"

namespace dcs {

namespace {

// Runs no checks, so callers must validate len and both pointers first; a len of zero or less
// writes nothing.
template <class T, class Op> void Map(const T* pSrc, T* pDst, int len, Op op)
{
    for (int i = 0; i < len; ++i)
        pDst[i] = op(pSrc[i]);
}

// pDst[i] = op(pSrc[i]) after the checks; pSrc may equal pDst.
template <class T, class Op> VpsStatus Unary(const T* pSrc, T* pDst, int len, Op op)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    Map(pSrc, pDst, len, op);
    return StatusOk;
}

// Computes pSrcDst[i] = op(pSrcDst[i], pSrc[i]), keeping the destination as the left operand.
template <class Op> VpsStatus Binary(const Vps32u* pSrc, Vps32u* pSrcDst, int len, Op op)
{
    if (VpsStatus st = DspCheck(len, pSrc, pSrcDst))
        return st;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = op(pSrcDst[i], pSrc[i]);
    return StatusOk;
}

// Left shift in unsigned arithmetic: bits out of the top are lost, never undefined.
inline Vps32s Shl(Vps32s x, int n) { return static_cast<Vps32s>(static_cast<Vps32u>(x) << n); }

// Arithmetic right shift; counts of 32 and more keep only the sign.
inline Vps32s Sar(Vps32s x, int n) { return x >> (n > 31 ? 31 : n); }

}  // namespace

namespace fallback {

VpsStatus vpsAndC_32u_I(Vps32u val, Vps32u* pSrcDst, int len)
{
    // x & 0 is always 0, so zeroing the vector gives the same result without a loop.
    if (val == 0)
        return fallback::vpsZero_32s(reinterpret_cast<Vps32s*>(pSrcDst), len);
    return Unary(pSrcDst, pSrcDst, len, [val](Vps32u d) { return d & val; });
}

VpsStatus vpsOrC_32u_I(Vps32u val, Vps32u* pSrcDst, int len)
{
    // Or and xor with 0 leave every element unchanged, so only the arguments are checked.
    if (val == 0)
        return DspCheck(len, pSrcDst);
    return Unary(pSrcDst, pSrcDst, len, [val](Vps32u d) { return d | val; });
}

VpsStatus vpsXorC_32u_I(Vps32u val, Vps32u* pSrcDst, int len)
{
    if (val == 0)
        return DspCheck(len, pSrcDst);
    return Unary(pSrcDst, pSrcDst, len, [val](Vps32u d) { return d ^ val; });
}

VpsStatus vpsAnd_32u_I(const Vps32u* pSrc, Vps32u* pSrcDst, int len)
{
    return Binary(pSrc, pSrcDst, len, [](Vps32u d, Vps32u s) { return d & s; });
}

VpsStatus vpsOr_32u_I(const Vps32u* pSrc, Vps32u* pSrcDst, int len)
{
    return Binary(pSrc, pSrcDst, len, [](Vps32u d, Vps32u s) { return d | s; });
}

VpsStatus vpsXor_32u_I(const Vps32u* pSrc, Vps32u* pSrcDst, int len)
{
    return Binary(pSrc, pSrcDst, len, [](Vps32u d, Vps32u s) { return d ^ s; });
}

VpsStatus vpsAndC_32u(const Vps32u* pSrc, Vps32u val, Vps32u* pDst, int len)
{
    // The pSrc test sends a null source on to Unary, where DspCheck reports it instead of silently
    // zeroing the destination.
    if (val == 0 && pSrc)
        return fallback::vpsZero_32s(reinterpret_cast<Vps32s*>(pDst), len);
    return Unary(pSrc, pDst, len, [val](Vps32u x) { return x & val; });
}

VpsStatus vpsOrC_32u(const Vps32u* pSrc, Vps32u val, Vps32u* pDst, int len)
{
    if (val == 0)
        return DspCopy(pSrc, pDst, len);
    return Unary(pSrc, pDst, len, [val](Vps32u x) { return x | val; });
}

VpsStatus vpsXorC_32u(const Vps32u* pSrc, Vps32u val, Vps32u* pDst, int len)
{
    if (val == 0)
        return DspCopy(pSrc, pDst, len);
    return Unary(pSrc, pDst, len, [val](Vps32u x) { return x ^ val; });
}

VpsStatus vpsLShiftC_32s(const Vps32s* pSrc, int val, Vps32s* pDst, int len)
{
    if (val == 0)
        return DspCopy(pSrc, pDst, len);
    // Shifting a 32-bit value by 32 or more is undefined in C++, and every bit would be lost
    // anyway, so the result is all zeros. A null source is still rejected first.
    if (val >= 32) {
        if (!pSrc)
            return StatusNullPointer;
        return fallback::vpsZero_32s(pDst, len);
    }
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    // A negative count is reported only after the length and pointer checks pass.
    if (val < 0)
        return StatusBadShift;
    Map(pSrc, pDst, len, [val](Vps32s x) { return Shl(x, val); });
    return StatusOk;
}

VpsStatus vpsRShiftC_32s(const Vps32s* pSrc, int val, Vps32s* pDst, int len)
{
    if (val == 0)
        return DspCopy(pSrc, pDst, len);
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    if (val < 0)
        return StatusBadShift;
    // Counts of 32 or more need no special case here because Sar clamps them, for example -5
    // becomes -1 and 5 becomes 0.
    Map(pSrc, pDst, len, [val](Vps32s x) { return Sar(x, val); });
    return StatusOk;
}

VpsStatus vpsLShiftC_32s_I(int val, Vps32s* pSrcDst, int len)
{
    if (val >= 32)
        return fallback::vpsZero_32s(pSrcDst, len);
    if (VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    if (val < 0)
        return StatusBadShift;
    // A zero count falls through to here, so the arguments are still checked and the data is left
    // untouched.
    if (val > 0)
        Map(pSrcDst, pSrcDst, len, [val](Vps32s x) { return Shl(x, val); });
    return StatusOk;
}

VpsStatus vpsRShiftC_32s_I(int val, Vps32s* pSrcDst, int len)
{
    if (VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    if (val < 0)
        return StatusBadShift;
    if (val > 0)
        Map(pSrcDst, pSrcDst, len, [val](Vps32s x) { return Sar(x, val); });
    return StatusOk;
}

VpsStatus vpsThreshold_LT_32s_I(Vps32s* pSrcDst, int len, Vps32s level)
{
    // Raises values below level to level, for example with level 10, 3 becomes 10 and 12 stays 12.
    return Unary(pSrcDst, pSrcDst, len, [level](Vps32s x) { return x < level ? level : x; });
}

VpsStatus vpsThreshold_GT_32s_I(Vps32s* pSrcDst, int len, Vps32s level)
{
    return Unary(pSrcDst, pSrcDst, len, [level](Vps32s x) { return x > level ? level : x; });
}

VpsStatus vpsSwapBytes_16u(const Vps16u* pSrc, Vps16u* pDst, int len)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    for (int i = 0; i < len; ++i)
        pDst[i] = static_cast<Vps16u>((pSrc[i] >> 8) | (pSrc[i] << 8));
    return StatusOk;
}

VpsStatus vpsSwapBytes_24u(const Vps8u* pSrc, Vps8u* pDst, int len)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    // len counts 3-byte elements, and the size_t product keeps 3 * len from overflowing int.
    for (std::size_t i = 0, n = 3 * static_cast<std::size_t>(len); i < n; i += 3) {
        // Reading all three bytes before writing lets pSrc equal pDst, for example bytes 01 02 03
        // become 03 02 01.
        const Vps8u b0 = pSrc[i], b1 = pSrc[i + 1], b2 = pSrc[i + 2];  // all read first
        pDst[i] = b2;
        pDst[i + 1] = b1;
        pDst[i + 2] = b0;
    }
    return StatusOk;
}

VpsStatus vpsSwapBytes_32u(const Vps32u* pSrc, Vps32u* pDst, int len)
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    for (int i = 0; i < len; ++i)
        pDst[i] = __builtin_bswap32(pSrc[i]);
    return StatusOk;
}

// Works in place because each element is read before it is written.
VpsStatus vpsSwapBytes_32u_I(Vps32u* pSrcDst, int len) { return vpsSwapBytes_32u(pSrcDst, pSrcDst, len); }

}  // namespace fallback

namespace {

constexpr DspEntryDef kLogicEntries[] = {
    DCS_DSP_ENTRY(vpsAndC_32u_I),         DCS_DSP_ENTRY(vpsOrC_32u_I),       DCS_DSP_ENTRY(vpsOr_32u_I),
    DCS_DSP_ENTRY(vpsXorC_32u_I),         DCS_DSP_ENTRY(vpsXor_32u_I),       DCS_DSP_ENTRY(vpsAnd_32u_I),
    DCS_DSP_ENTRY(vpsAndC_32u),           DCS_DSP_ENTRY(vpsOrC_32u),         DCS_DSP_ENTRY(vpsXorC_32u),
    DCS_DSP_ENTRY(vpsLShiftC_32s),        DCS_DSP_ENTRY(vpsRShiftC_32s),     DCS_DSP_ENTRY(vpsLShiftC_32s_I),
    DCS_DSP_ENTRY(vpsRShiftC_32s_I),      DCS_DSP_ENTRY(vpsSwapBytes_16u),   DCS_DSP_ENTRY(vpsSwapBytes_24u),
    DCS_DSP_ENTRY(vpsSwapBytes_32u),      DCS_DSP_ENTRY(vpsSwapBytes_32u_I), DCS_DSP_ENTRY(vpsThreshold_LT_32s_I),
    DCS_DSP_ENTRY(vpsThreshold_GT_32s_I),
};

}  // namespace

// The registrar receives the whole table in one Add call.
void RegisterLogicEntries(DspRegistrar& r) { r.Add(kLogicEntries); }

}  // namespace dcs
