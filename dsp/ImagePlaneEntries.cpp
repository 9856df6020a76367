/*
 * Fallback kernels for interleaved 8-bit images: alpha composition, copy, fill and a per-channel
 * piecewise-linear lookup on four-channel pixels, plus mirroring of three- and four-channel
 * images, out of place or, for three channels, in place. Each entry checks pointers, region and
 * mode and returns a status before writing any pixel. Rows are reached through Row, which takes
 * step * y in ptrdiff_t so a large step times row index cannot overflow int. Composition picks one
 * of twelve compile-time row functions by alpha type; the lookup builds four 256-byte tables per
 * call and then maps each byte. RegisterPlaneEntries and RegisterSupplementaryPlaneEntries hand
 * the two entry tables to a DspRegistrar.
 */
#include "dsp/ImagePlaneEntries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace dcs {

namespace {

inline const Vps8u* Row(const Vps8u* p, int step, int y) { return p + static_cast<std::ptrdiff_t>(step) * y; }
inline Vps8u* Row(Vps8u* p, int step, int y) { return p + static_cast<std::ptrdiff_t>(step) * y; }

inline bool BadRegion(VpiSize s) { return s.width <= 0 || s.height <= 0; }

// v / 255 rounded down, exact for v up to 255 * 255.
inline int Div255(int v) { return (v + (v >> 8) + 1) >> 8; }
// Only an upper clamp is needed: every composition term is built from non-negative products, so no
// result falls below zero.
inline int Sat(int v) { return v > 255 ? 255 : v; }

// One channel of a composition: colour c of the two sources (the alpha channels for the
// fourth byte) with alphas aA and aB.
template <int Type> int ComposeColour(int A, int aA, int B, int aB)
{
    // Branches are resolved at compile time. Over with A = 200, aA = 128, B = 100, aB = 255:
    // Div255(25600) = 100, Div255(25500) = 100, Div255(100 * 127) = 49, result 149.
    if constexpr (Type == vpiAlphaOver)
        return Div255(A * aA) + Div255(Div255(B * aB) * (255 - aA));
    if constexpr (Type == vpiAlphaIn)
        return Div255(Div255(A * aA) * aB);
    if constexpr (Type == vpiAlphaOut)
        return Div255(Div255(A * aA) * (255 - aB));
    if constexpr (Type == vpiAlphaATop)
        return Div255(Div255(A * aA) * aB) + Div255(Div255(B * aB) * (255 - aA));
    if constexpr (Type == vpiAlphaXor)
        return Div255(Div255(A * aA) * (255 - aB)) + Div255(Div255(B * aB) * (255 - aA));
    if constexpr (Type == vpiAlphaPlus)
        return Sat(Div255(A * aA) + Div255(B * aB));
    // The premultiplied forms use the colour bytes directly, with no A * aA or B * aB product, so
    // sums can pass 255 and are clamped by Sat.
    if constexpr (Type == vpiAlphaOverPremul)
        return Sat(A + Div255(B * (255 - aA)));
    if constexpr (Type == vpiAlphaInPremul)
        return Div255(A * aB);
    if constexpr (Type == vpiAlphaOutPremul)
        return Div255(A * (255 - aB));
    if constexpr (Type == vpiAlphaATopPremul)
        return Sat(Div255(A * aB) + Div255(B * (255 - aA)));
    if constexpr (Type == vpiAlphaXorPremul)
        return Sat(Div255(A * (255 - aB)) + Div255(B * (255 - aA)));
    return Sat(A + B);  // plus, premultiplied
}

template <int Type> int ComposeAlpha(int aA, int aB)
{
    // Type % 6 makes types six apart share one alpha rule; a remainder matching no case label
    // takes the plus rule.
    switch (Type % 6) {
    case vpiAlphaOver: return aA + Div255(aB * (255 - aA));
    case vpiAlphaIn: return Div255(aA * aB);
    case vpiAlphaOut: return Div255(aA * (255 - aB));
    case vpiAlphaATop: return aB;
    case vpiAlphaXor: return Div255(aA * (255 - aB)) + Div255(aB * (255 - aA));
    default: return Sat(aA + aB);
    }
}

// Alpha is byte 3 of each four-byte pixel; all three pointers advance in step, so every image row
// must hold width * 4 bytes.
template <int Type> void ComposeRow(const Vps8u* s1, const Vps8u* s2, Vps8u* d, int width)
{
    for (int x = 0; x < width; ++x, s1 += 4, s2 += 4, d += 4) {
        const int aA = s1[3], aB = s2[3];
        for (int c = 0; c < 3; ++c)  // every result is bounded by 255 already; Sat guards it
            d[c] = static_cast<Vps8u>(Sat(ComposeColour<Type>(s1[c], aA, s2[c], aB)));
        d[3] = static_cast<Vps8u>(Sat(ComposeAlpha<Type>(aA, aB)));
    }
}

using ComposeRowFn = void (*)(const Vps8u*, const Vps8u*, Vps8u*, int);

template <int... Types> constexpr auto MakeComposeTable(std::integer_sequence<int, Types...>)
{
    return std::array<ComposeRowFn, sizeof...(Types)> {&ComposeRow<Types>...};
}

constexpr auto kComposeRows = MakeComposeTable(std::make_integer_sequence<int, 12> {});

// The 256-entry table of one channel of the piecewise-linear mapping. Levels outside
// 0..256 are clipped in every step, so no level can reach outside the table.
void BuildLinearTable(Vps8u (&t)[256], const Vps32s* levels, const Vps32s* values, int n)
{
    auto clip = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<Vps8u>(i);  // below the first level and from the last one on
    for (int k = 0; k + 1 < n; ++k) {
        const double l0 = levels[k], l1 = levels[k + 1];
        if (!(l0 < l1))
            continue;
        const int from = static_cast<int>(clip(l0, 0, 255));
        const int to = static_cast<int>(clip(l1, 0, 256));
        // A segment one entry wide takes values[k] directly, as for levels 10 and 11, or for a
        // level of 255 or more, where from clips to 255 and to clips to 256.
        if (to - from == 1) {
            t[from] = static_cast<Vps8u>(clip(values[k], 0, 255));
            continue;
        }
        const double v0 = values[k];
        const double slope = (static_cast<double>(values[k + 1]) - v0) / (l1 - l0);
        // Rounded by adding 0.5 and truncating: levels 0 and 256 with values 0 and 128 give slope
        // 0.5, so entry 3 is trunc(0.5 + 1.5) = 2.
        for (int j = from; j < to; ++j)
            t[j] = static_cast<Vps8u>(clip(std::trunc(0.5 + v0 - slope * l0 + slope * j), 0, 255));
    }
    // Past the last level the bytes are unchanged; levels beyond 0..256 clip to the table.
    const int last = static_cast<int>(clip(levels[n - 1], 0, 256));
    // Runs after every segment, so entries from the clipped last level up revert to identity even
    // if a segment wrote them; a last level at or below 0 makes the whole table identity.
    for (int i = last; i < 256; ++i)
        t[i] = static_cast<Vps8u>(i);
}

// Horizontal and both send source row y to destination row h - 1 - y; vertical and both put pixel
// x at w - 1 - x, one Channels-byte pixel per memcpy. Source and destination must not overlap.
template <int Channels>
VpsStatus MirrorCopy(const Vps8u* pSrc, int srcStep, Vps8u* pDst, int dstStep, VpiSize size, int flip)
{
    if (pSrc == nullptr || pDst == nullptr)
        return StatusNullPointer;
    if (BadRegion(size))
        return StatusBadSize;
    if (flip < vpiAxsHorizontal || flip > vpiAxsBoth)
        return StatusBadMirrorAxis;
    const std::ptrdiff_t w = size.width;
    const int h = size.height;
    for (int y = 0; y < h; ++y) {
        const Vps8u* s = Row(pSrc, srcStep, y);
        Vps8u* d = Row(pDst, dstStep, flip == vpiAxsVertical ? y : h - 1 - y);
        if (flip == vpiAxsHorizontal) {
            std::memcpy(d, s, static_cast<std::size_t>(w) * Channels);
            continue;
        }
        for (std::ptrdiff_t x = 0; x < w; ++x)
            std::memcpy(d + (w - 1 - x) * Channels, s + x * Channels, Channels);
    }
    return StatusOk;
}

void SwapPixels(Vps8u* a, Vps8u* b) { std::swap_ranges(a, a + 3, b); }

// With odd w the middle pixel is left in place: w = 5 swaps pixels 0 and 4, then 1 and 3.
void ReverseRow(Vps8u* row, std::ptrdiff_t w)
{
    for (std::ptrdiff_t x = 0; x < w / 2; ++x)
        SwapPixels(row + 3 * x, row + 3 * (w - 1 - x));
}

}  // namespace

namespace fallback {

VpsStatus vpiAlphaComp_8u_AC4R(const Vps8u* pSrc1, int src1Step, const Vps8u* pSrc2, int src2Step, Vps8u* pDst,
                               int dstStep, VpiSize roiSize, int alphaType)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pDst == nullptr)
        return StatusNullPointer;
    if (roiSize.width < 1 || roiSize.height < 1)
        return StatusBadSize;
    // The unsigned cast turns a negative alphaType into a large value, so one comparison bounds
    // the index into kComposeRows at both ends.
    if (static_cast<unsigned>(alphaType) > static_cast<unsigned>(vpiAlphaPlusPremul))
        return StatusBadAlphaType;
    const ComposeRowFn row = kComposeRows[static_cast<std::size_t>(alphaType)];
    for (int y = 0; y < roiSize.height; ++y)
        row(Row(pSrc1, src1Step, y), Row(pSrc2, src2Step, y), Row(pDst, dstStep, y), roiSize.width);
    return StatusOk;
}

VpsStatus vpiCopy_8u_C4R(const Vps8u* pSrc, int srcStep, Vps8u* pDst, int dstStep, VpiSize roiSize)
{
    if (pSrc == nullptr || pDst == nullptr)
        return StatusNullPointer;
    if (BadRegion(roiSize))
        return StatusBadSize;
    for (int y = 0; y < roiSize.height; ++y)
        std::memcpy(Row(pDst, dstStep, y), Row(pSrc, srcStep, y), static_cast<std::size_t>(roiSize.width) * 4);
    return StatusOk;
}

// Channel c of every pixel receives value[c].
VpsStatus vpiSet_8u_C4R(const Vps8u value[4], Vps8u* pDst, int dstStep, VpiSize roiSize)
{
    if (pDst == nullptr || value == nullptr)
        return StatusNullPointer;
    if (BadRegion(roiSize))
        return StatusBadSize;
    if (dstStep <= 0)
        return StatusBadStep;
    for (int y = 0; y < roiSize.height; ++y) {
        Vps8u* d = Row(pDst, dstStep, y);
        for (std::ptrdiff_t x = 0; x < roiSize.width; ++x)
            std::memcpy(d + 4 * x, value, 4);
    }
    return StatusOk;
}

VpsStatus vpiLUT_Linear_8u_C4R(const Vps8u* pSrc, int srcStep, Vps8u* pDst, int dstStep, VpiSize roiSize,
                               const Vps32s* const* pValues, const Vps32s* const* pLevels, const int* nLevels)
{
    if (pSrc == nullptr || pDst == nullptr || pValues == nullptr || pLevels == nullptr || nLevels == nullptr)
        return StatusNullPointer;
    // All four channels, alpha included, need arrays and at least two levels; these come before
    // the region and step checks, so a bad table is reported first.
    for (int c = 0; c < 4; ++c) {
        if (pValues[c] == nullptr || pLevels[c] == nullptr)
            return StatusNullPointer;
        if (nLevels[c] < 2)
            return StatusBadLutLevels;
    }
    if (roiSize.width < 1 || roiSize.height < 1)
        return StatusBadSize;
    if (srcStep < 1 || dstStep < 1)
        return StatusBadStep;
    Vps8u tables[4][256];
    for (int c = 0; c < 4; ++c)
        BuildLinearTable(tables[c], pLevels[c], pValues[c], nLevels[c]);
    for (int y = 0; y < roiSize.height; ++y) {
        const Vps8u* s = Row(pSrc, srcStep, y);
        Vps8u* d = Row(pDst, dstStep, y);
        // Every row starts at channel 0 and pixels are four bytes, so i & 3 is the channel of byte
        // i.
        for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(roiSize.width) * 4; ++i)
            d[i] = tables[i & 3][s[i]];
    }
    return StatusOk;
}

VpsStatus vpiMirror_8u_C4R(const Vps8u* pSrc, int srcStep, Vps8u* pDst, int dstStep, VpiSize roiSize, int flip)
{
    return MirrorCopy<4>(pSrc, srcStep, pDst, dstStep, roiSize, flip);
}

VpsStatus vpiMirror_8u_C3R(const Vps8u* pSrc, int srcStep, Vps8u* pDst, int dstStep, VpiSize roiSize, int flip)
{
    return MirrorCopy<3>(pSrc, srcStep, pDst, dstStep, roiSize, flip);
}

VpsStatus vpiMirror_8u_C3IR(Vps8u* pSrcDst, int srcDstStep, VpiSize roiSize, int flip)
{
    if (pSrcDst == nullptr)
        return StatusNullPointer;
    if (BadRegion(roiSize))
        return StatusBadSize;
    if (flip < vpiAxsHorizontal || flip > vpiAxsBoth)
        return StatusBadMirrorAxis;
    const std::ptrdiff_t w = roiSize.width;
    const int h = roiSize.height;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    // Vertical only reverses each row; horizontal swaps rows y and h - 1 - y over the top half;
    // both swaps pixel x of one with pixel w - 1 - x of the other, doing both flips in one pass.
    if (flip == vpiAxsVertical) {
        for (int y = 0; y < h; ++y)
            ReverseRow(Row(pSrcDst, srcDstStep, y), w);
        return StatusOk;
    }
    for (int y = 0; y < h / 2; ++y) {
        Vps8u* a = Row(pSrcDst, srcDstStep, y);
        Vps8u* b = Row(pSrcDst, srcDstStep, h - 1 - y);
        if (flip == vpiAxsHorizontal) {
            std::swap_ranges(a, a + rowBytes, b);
        } else {
            for (std::ptrdiff_t x = 0; x < w; ++x)
                SwapPixels(a + 3 * x, b + 3 * (w - 1 - x));
        }
    }
    // The middle row of an odd height has no partner; horizontal leaves it, both must still
    // reverse it. For h = 5, rows 0 and 4 and rows 1 and 3 are exchanged, then row 2 is reversed.
    if (flip == vpiAxsBoth && h % 2 != 0)
        ReverseRow(Row(pSrcDst, srcDstStep, h / 2), w);
    return StatusOk;
}

}  // namespace fallback

constexpr DspEntryDef kPlaneEntries[] = {
    DCS_DSP_ENTRY(vpiMirror_8u_C3IR), DCS_DSP_ENTRY(vpiAlphaComp_8u_AC4R), DCS_DSP_ENTRY(vpiCopy_8u_C4R),
    DCS_DSP_ENTRY(vpiSet_8u_C4R),     DCS_DSP_ENTRY(vpiLUT_Linear_8u_C4R), DCS_DSP_ENTRY(vpiMirror_8u_C4R),
    DCS_DSP_ENTRY(vpiMirror_8u_C3R),
};

// vpiSet_8u_C4R also sits in kPlaneEntries; this table lets RegisterSupplementaryPlaneEntries add
// it alone.
constexpr DspEntryDef kSupplementaryPlaneEntries[] = {
    DCS_DSP_ENTRY(vpiSet_8u_C4R),
};

void RegisterPlaneEntries(DspRegistrar& r) { r.Add(kPlaneEntries); }

void RegisterSupplementaryPlaneEntries(DspRegistrar& r) { r.Add(kSupplementaryPlaneEntries); }

}  // namespace dcs
