/*
 * Fallback implementations of the copy, move, fill and zero vector primitives, plus a strided copy
 * of 32-bit image rows, and the table that registers them. The fill functions run DspCheck first
 * and return any nonzero status before writing. Each fill stores the caller's value bit for bit.
 * kMemoryEntries lists the entries in registration order, and RegisterMemoryEntries hands it to
 * the registrar at start-up, which may replace any of them with an external function of the same
 * name.
 */
#include "dsp/MemoryEntries.h"

#include <cstring>

#include "dsp/DspCore.h"

namespace dcs {

namespace {

// Fills with the value's bit pattern (a NaN payload or -0.0 is stored unchanged).
template <class Bits, class T> VpsStatus FillBits(T val, T* pDst, int len)
{
    // The integer type must match the value's size so that the memcpy below carries the whole
    // pattern, for example std::uint32_t for a float.
    static_assert(sizeof(Bits) == sizeof(T));
    // A nonzero status from the length and pointer check is returned before anything is written.
    if (VpsStatus st = DspCheck(len, pDst))
        return st;
    Bits bits;
    // memcpy takes the bit pattern without reading a float through an integer lvalue.
    std::memcpy(&bits, &val, sizeof bits);
    // An aligned destination is filled with whole integer stores. Otherwise each element is
    // written bytewise, so there is no misaligned integer access: a float pointer whose address
    // leaves remainder 2 modulo 4 takes the byte path.
    if (reinterpret_cast<std::uintptr_t>(pDst) % alignof(Bits) == 0) {
        Bits* d = reinterpret_cast<Bits*>(pDst);
        for (int i = 0; i < len; ++i)
            d[i] = bits;
    } else {
        char* d = reinterpret_cast<char*>(pDst);
        for (int i = 0; i < len; ++i)
            std::memcpy(d + sizeof(Bits) * static_cast<std::size_t>(i), &bits, sizeof bits);
    }
    return StatusOk;
}

}  // namespace

namespace fallback {

VpsStatus vpsCopy_8u(const Vps8u* pSrc, Vps8u* pDst, int len) { return DspCopy(pSrc, pDst, len); }
VpsStatus vpsCopy_32f(const Vps32f* pSrc, Vps32f* pDst, int len) { return DspCopy(pSrc, pDst, len); }
VpsStatus vpsCopy_64f(const Vps64f* pSrc, Vps64f* pDst, int len) { return DspCopy(pSrc, pDst, len); }

// Overlap-safe for every overlap, including vectors that overlap by less than one element.
VpsStatus vpsMove_64f(const Vps64f* pSrc, Vps64f* pDst, int len) { return DspCopy(pSrc, pDst, len); }
VpsStatus vpsMove_8u(const Vps8u* pSrc, Vps8u* pDst, int len) { return DspCopy(pSrc, pDst, len); }

VpsStatus vpsSet_8u(Vps8u val, Vps8u* pDst, int len)
{
    if (VpsStatus st = DspCheck(len, pDst))
        return st;
    // One byte per element, so len becomes the byte count directly.
    std::memset(pDst, val, static_cast<std::size_t>(len));
    return StatusOk;
}

VpsStatus vpsSet_32s(Vps32s val, Vps32s* pDst, int len)
{
    if (VpsStatus st = DspCheck(len, pDst))
        return st;
    for (int i = 0; i < len; ++i)
        pDst[i] = val;
    return StatusOk;
}

VpsStatus vpsSet_32f(Vps32f val, Vps32f* pDst, int len) { return FillBits<std::uint32_t>(val, pDst, len); }
VpsStatus vpsSet_64f(Vps64f val, Vps64f* pDst, int len) { return FillBits<std::uint64_t>(val, pDst, len); }

VpsStatus vpsSet_64fc(Vps64fc val, Vps64fc* pDst, int len)
{
    if (VpsStatus st = DspCheck(len, pDst))
        return st;
    // Copying raw bytes reproduces the exact complex bit pattern and needs no alignment of pDst.
    unsigned char bits[sizeof val];
    std::memcpy(bits, &val, sizeof val);
    unsigned char* d = reinterpret_cast<unsigned char*>(pDst);
    for (int i = 0; i < len; ++i)
        std::memcpy(d + sizeof val * static_cast<std::size_t>(i), bits, sizeof val);
    return StatusOk;
}

VpsStatus vpsZero_8u(Vps8u* pDst, int len) { return DspZero(pDst, len); }
VpsStatus vpsZero_16s(Vps16s* pDst, int len) { return DspZero(pDst, len); }
VpsStatus vpsZero_32s(Vps32s* pDst, int len) { return DspZero(pDst, len); }
VpsStatus vpsZero_32f(Vps32f* pDst, int len) { return DspZero(pDst, len); }
VpsStatus vpsZero_64f(Vps64f* pDst, int len) { return DspZero(pDst, len); }
VpsStatus vpsZero_64fc(Vps64fc* pDst, int len) { return DspZero(pDst, len); }

// Steps are in bytes and may be negative (rows walked upward); they are not checked.
VpsStatus vpiCopy_32s_C1R(const Vps32s* pSrc, int srcStep, Vps32s* pDst, int dstStep, VpiSize roiSize)
{
    // Null pointers are reported before the size, even when the size is also bad.
    if (!pSrc || !pDst)
        return StatusNullPointer;
    if (roiSize.width <= 0 || roiSize.height <= 0)
        return StatusBadSize;
    // Four bytes per Vps32s: a width of 100 gives 400 bytes a row.
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(roiSize.width);
    const std::uintptr_t src = reinterpret_cast<std::uintptr_t>(pSrc);
    const std::uintptr_t dst = reinterpret_cast<std::uintptr_t>(pDst);
    for (int y = 0; y < roiSize.height; ++y) {
        // The step times the row is taken in 64 bits, so large or negative products don't overflow
        // int. Wrapping in uintptr_t then moves backward for a negative step: srcStep -400 at y =
        // 2 subtracts 800.
        const std::uintptr_t s = src + static_cast<std::uintptr_t>(std::int64_t {srcStep} * y);
        const std::uintptr_t d = dst + static_cast<std::uintptr_t>(std::int64_t {dstStep} * y);
        // memmove keeps a row correct even when its source and destination bytes overlap.
        std::memmove(reinterpret_cast<void*>(d), reinterpret_cast<const void*>(s), rowBytes);
    }
    return StatusOk;
}

}  // namespace fallback

namespace {

// A name listed here that another module also registers keeps its first position, and the later
// registration replaces its function.
constexpr DspEntryDef kMemoryEntries[] = {
    DCS_DSP_ENTRY(vpsCopy_32f), DCS_DSP_ENTRY(vpsCopy_64f),  DCS_DSP_ENTRY(vpsMove_64f), DCS_DSP_ENTRY(vpsCopy_8u),
    DCS_DSP_ENTRY(vpsSet_32s),  DCS_DSP_ENTRY(vpsSet_64f),   DCS_DSP_ENTRY(vpsSet_32f),  DCS_DSP_ENTRY(vpsSet_64fc),
    DCS_DSP_ENTRY(vpsSet_8u),   DCS_DSP_ENTRY(vpsZero_16s),  DCS_DSP_ENTRY(vpsZero_32s), DCS_DSP_ENTRY(vpsZero_64f),
    DCS_DSP_ENTRY(vpsZero_32f), DCS_DSP_ENTRY(vpsZero_64fc), DCS_DSP_ENTRY(vpsZero_8u),  DCS_DSP_ENTRY(vpiCopy_32s_C1R),
    DCS_DSP_ENTRY(vpsMove_8u),
};

}  // namespace

void RegisterMemoryEntries(DspRegistrar& r) { r.Add(kMemoryEntries); }

}  // namespace dcs
