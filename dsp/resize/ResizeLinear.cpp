/*
 * Linear resize kernels run in two passes. For each destination row, a row pass filters source
 * rows horizontally into buffers, and a column pass blends a two-row window of those buffers by
 * the row's weight into the destination. LinearRowAt and dspLinearColumn send each call to the
 * AVX2 or SSE2 copy of the vector loops, according to the level in force. The scalar definitions
 * produce the same results for the columns the vector loops leave over. LinearMaxIndex is computed
 * once per call and handed down to every row pass.
 */
#include "dsp/resize/ResizeLinear.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "dsp/resize/ResizeSimdInternal.h"
#include "dsp/resize/ResizeWindowInternal.h"

namespace dcs {

namespace {

// ---- the scalar definitions (remainders of the vector loops) --------------------------

template <class T, int NC>
void LinearRowScalar(const T* row, int from, int dstW, int stride, const std::ptrdiff_t* colIndex,
                     const void* colFractions, LinearBuf<T>* out) noexcept
{
    // Columns before `from` have already been written by the vector loop, so the output pointer
    // starts at column `from`.
    out += static_cast<std::ptrdiff_t>(from) * NC;
    for (int j = from; j < dstW; ++j, out += NC) {
        const T* p = row + colIndex[j];
        const T* q = p + stride;
        if constexpr (std::is_floating_point_v<T>) {
            const double t = static_cast<const float*>(colFractions)[j];
            for (int c = 0; c < NC; ++c)
                out[c] = static_cast<float>(p[c] + (static_cast<double>(q[c]) - p[c]) * t);
        } else {
            // Integer fractions are stored as one Q14 pair per column, at index 2 * j.
            const Vps16u* pair = static_cast<const Vps16u*>(colFractions) + 2 * j;
            const std::uint32_t w0 = pair[0], w1 = pair[1];
            // For 8-bit samples, a shift of 8 leaves the result at 64 times the sample scale. For
            // example, p 100, q 200 and w0 = w1 = 8192 give (2457600 + 128) >> 8 = 9600, which is
            // 150 x 64. For 16-bit samples, a shift of 14 returns to the sample scale, and 65535 x
            // 16384 still fits in 32 bits.
            constexpr int shift = sizeof(T) == 1 ? 8 : 14;
            constexpr std::uint32_t half = 1u << (shift - 1);
            for (int c = 0; c < NC; ++c)
                out[c] = static_cast<Vps16u>((p[c] * w0 + q[c] * w1 + half) >> shift);
        }
    }
}

template <class T>
void LinearColumnScalar(T* dst, int n, LinearRowWeight<T> w, const LinearBuf<T>* upper,
                        const LinearBuf<T>* lower) noexcept
{
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            const double t = w;
            dst[i] = static_cast<float>((1.0 - t) * upper[i] + t * lower[i]);
        } else {
            // For 8-bit samples, 20 = 6 + 14 removes both the 64x buffer scale and the Q14 weight.
            // For example, u = l = 9600 with any weight gives (16384 x 9600 + 2^19) >> 20 = 150.
            constexpr int shift = sizeof(T) == 1 ? 20 : 14;
            constexpr std::uint32_t half = 1u << (shift - 1);
            // w weighs the lower row and its complement weighs the upper row, so w must not exceed
            // 16384.
            const std::uint32_t w1 = w, w0 = 16384u - w1;
            dst[i] = static_cast<T>((w0 * upper[i] + w1 * lower[i] + half) >> shift);
        }
    }
}

// The largest column offset: every column reads from its offset up to this one's taps.
// The kernels find it once per call.
std::ptrdiff_t LinearMaxIndex(const std::ptrdiff_t* colIndex, int dstW) noexcept
{
    // Starting from 0 means an empty row (dstW 0) gives 0.
    std::ptrdiff_t m = 0;
    for (int j = 0; j < dstW; ++j)
        m = std::max(m, colIndex[j]);
    return m;
}

#define DCS_RESIZE_LOOPS "dsp/resize/ResizeLinearSimd.inc"
#include "dsp/resize/ResizeIsaCopies.inc"

// The level is read on every call, so a ResizeSetSimd switch affects the next pass.
bool UseAvx2() noexcept { return resize::ResizeSimdLevel() == resize::ResizeSimd::Avx2; }

template <class T, int NC>
void LinearRowAt(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const void* colFractions,
                 LinearBuf<T>* out, std::ptrdiff_t maxIndex) noexcept
{
    if (UseAvx2())
        avx2::LinearRowVec<T, NC>(row, dstW, stride, colIndex, colFractions, out, maxIndex);
    else
        sse2::LinearRowVec<T, NC>(row, dstW, stride, colIndex, colFractions, out, maxIndex);
}

template <class T, int NC> void LinearRows(const ResizeKernelArgs& a, int stride) noexcept
{
    using Buf = LinearBuf<T>;
    const T* src = static_cast<const T*>(a.src);
    const auto* rowW = static_cast<const LinearRowWeight<T>*>(a.rowFractions);
    // This is computed once here and not once per source row, because every row uses the same
    // column offsets.
    const std::ptrdiff_t maxIndex = LinearMaxIndex(a.colIndex, a.dstW);
    const auto filter = [&](std::ptrdiff_t offset, Buf* out) {
        LinearRowAt<T, NC>(src + offset, a.dstW, stride, a.colIndex, a.colFractions, out, maxIndex);
    };
    // Three channels stored in pixels of more than three elements use the Pitch-4 column pass,
    // which writes elements 0 to 2 of each pixel and leaves the fourth untouched.
    const bool threeOfFour = NC == 3 && a.stride != 3;
    // Each buffer holds dstW x NC values. The destination lambda blends window rows 0 and 1 with
    // the weight of destination row i.
    resize::ResizeRunRows<2, 0, Buf, T>(
        a, static_cast<std::size_t>(a.dstW) * NC, false, filter, resize::ResizeRowsUnclamped {a.srcStep},
        [&](T* dst, int i, const auto& window) {
            if (threeOfFour)
                dspLinearColumn<T, 4>(dst, a.dstW, rowW[i], window.Row(0), window.Row(1));
            else
                dspLinearColumn<T>(dst, a.dstW * NC, rowW[i], window.Row(0), window.Row(1));
        });
}

template <class T> void LinearCn(const ResizeKernelArgs& a) noexcept
{
    // ResizeForChannels gives nc as a compile-time value, so it can serve as the channel template
    // argument.
    resize::ResizeForChannels(a, [&](auto nc, int stride) { LinearRows<T, nc>(a, stride); });
}

}  // namespace

template <class T, int NC>
void dspLinearRow(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const void* colFractions,
                  LinearBuf<T>* out) noexcept
{
    // The exported row pass finds the largest offset itself on each call, unlike LinearRows, which
    // reuses one value per resize.
    LinearRowAt<T, NC>(row, dstW, stride, colIndex, colFractions, out, LinearMaxIndex(colIndex, dstW));
}

template <class T, int Pitch>
void dspLinearColumn(T* dst, int n, LinearRowWeight<T> w, const LinearBuf<T>* upper, const LinearBuf<T>* lower) noexcept
{
    const bool avx = UseAvx2();
    // Pitch 1 blends n consecutive elements; any other Pitch takes the four-element-pixel loops.
    if constexpr (Pitch == 1) {
        if (avx)
            avx2::LinearColumnVec<T>(dst, n, w, upper, lower);
        else
            sse2::LinearColumnVec<T>(dst, n, w, upper, lower);
    } else {
        if (avx)
            avx2::LinearColumnAc4Vec<T>(dst, n, w, upper, lower);
        else
            sse2::LinearColumnAc4Vec<T>(dst, n, w, upper, lower);
    }
}

// The definitions exist only in this file, so each element type used elsewhere is instantiated
// explicitly.
#define DCS_LINEAR_PASSES(T)                                                                                           \
    template void dspLinearRow<T, 1>(const T*, int, int, const std::ptrdiff_t*, const void*, LinearBuf<T>*) noexcept;  \
    template void dspLinearRow<T, 3>(const T*, int, int, const std::ptrdiff_t*, const void*, LinearBuf<T>*) noexcept;  \
    template void dspLinearRow<T, 4>(const T*, int, int, const std::ptrdiff_t*, const void*, LinearBuf<T>*) noexcept;  \
    template void dspLinearColumn<T, 1>(T*, int, LinearRowWeight<T>, const LinearBuf<T>*,                              \
                                        const LinearBuf<T>*) noexcept;                                                 \
    template void dspLinearColumn<T, 4>(T*, int, LinearRowWeight<T>, const LinearBuf<T>*, const LinearBuf<T>*) noexcept;
DCS_LINEAR_PASSES(Vps8u)
DCS_LINEAR_PASSES(Vps16u)
DCS_LINEAR_PASSES(Vps32f)
#undef DCS_LINEAR_PASSES

void dspResizeLinear_8u_Cn(const ResizeKernelArgs& a) noexcept { LinearCn<Vps8u>(a); }
void dspResizeLinear_16u_Cn(const ResizeKernelArgs& a) noexcept { LinearCn<Vps16u>(a); }
void dspResizeLinear_32f_Cn(const ResizeKernelArgs& a) noexcept { LinearCn<Vps32f>(a); }
// One-channel entries skip ResizeForChannels and use a neighbour stride of 1.
void dspResizeLinear_8u_C1(const ResizeKernelArgs& a) noexcept { LinearRows<Vps8u, 1>(a, 1); }
void dspResizeLinear_16u_C1(const ResizeKernelArgs& a) noexcept { LinearRows<Vps16u, 1>(a, 1); }
void dspResizeLinear_32f_C1(const ResizeKernelArgs& a) noexcept { LinearRows<Vps32f, 1>(a, 1); }

}  // namespace dcs
