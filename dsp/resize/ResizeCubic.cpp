/*
 * Cubic resize in two passes. CubicRows gives the row-group driver two callbacks: a filter that
 * runs each needed source row through CubicRowAt into a float buffer, and a combiner that turns
 * four such buffers into one to three destination rows through dspCubicColumn or CubicColumnRows.
 * Each pass picks its AVX2 or SSE2 loop copy on every call from ResizeSimdLevel; the copies come
 * from the included loop file, built once in each namespace. The row pass reads per-column
 * coefficients that the plan precomputed (colCubic), while the column passes build theirs from the
 * row fractions. The exported templates are instantiated here for 8-bit, 16-bit and float samples.
 */
#include "dsp/resize/ResizeCubic.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "dsp/resize/ResizeSimdInternal.h"
#include "dsp/resize/ResizeWindowInternal.h"

namespace dcs {

namespace {

// ---- the scalar definitions (remainders of the vector loops) --------------------------

template <class T, int NC>
void CubicRowScalar(const T* row, int from, int dstW, int stride, const std::ptrdiff_t* colIndex,
                    const float* colFractions, float* out) noexcept
{
    // Start at column `from`, where the vector loop stopped, with NC floats per column.
    out += static_cast<std::ptrdiff_t>(from) * NC;
    for (int j = from; j < dstW; ++j, out += NC) {
        // colIndex[j] is the element offset of tap 0, so the taps read one stride before it and
        // two strides after it.
        const T* p = row + colIndex[j];
        const CubicCoeffs k(colFractions[j]);
        for (int c = 0; c < NC; ++c)
            out[c] = static_cast<float>(CubicValue(k, p[c - stride], p[c], p[c + stride], p[c + 2 * stride]));
    }
}

template <class T>
void CubicColumnScalar(T* dst, int n, const CubicCoeffs& k, const float* r0, const float* r1, const float* r2,
                       const float* r3) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = ResizeRoundOut<T>(CubicValue(k, r0[i], r1[i], r2[i], r3[i]));
}

// v rounded to single precision and back. The empty asm keeps the float: GCC 12's SLP
// vectorizer drops the round trips of c1 and c2, two neighbouring members narrowed and
// widened again, when this function is inlined into some callers.
inline double ToSingle(double v) noexcept
{
    float f = static_cast<float>(v);
    asm("" : "+x"(f));
    return f;
}

// Largest tap-0 offset over all destination columns, never below 0; CubicRows computes it once per
// call, not once per source row.
std::ptrdiff_t CubicMaxIndex(const std::ptrdiff_t* colIndex, int dstW) noexcept
{
    std::ptrdiff_t m = 0;
    for (int j = 0; j < dstW; ++j)
        m = std::max(m, colIndex[j]);
    return m;
}

#define DCS_RESIZE_LOOPS "dsp/resize/ResizeCubicSimd.inc"
#include "dsp/resize/ResizeIsaCopies.inc"

bool UseAvx2() noexcept { return resize::ResizeSimdLevel() == resize::ResizeSimd::Avx2; }

template <class T, int NC>
void CubicRowAt(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const float* colFractions,
                float* out, std::ptrdiff_t maxIndex, const double* coeffs) noexcept
{
    // dspCubicRow passes no coefficient table here, while CubicRows passes the plan's colCubic.
    if (UseAvx2())
        avx2::CubicRowVec<T, NC>(row, dstW, stride, colIndex, colFractions, out, maxIndex, coeffs);
    else
        sse2::CubicRowVec<T, NC>(row, dstW, stride, colIndex, colFractions, out, maxIndex, coeffs);
}

// The coefficients of the column passes at t: c3 in single precision, and c1 and c2 too
// in the float three-of-four pass.
template <class T, int Pitch> CubicCoeffs ColumnCoeffs(float t) noexcept
{
    CubicCoeffs k(t);
    k.c3 = ToSingle(k.c3);
    // Only the float three-of-four column pass narrows c1 and c2; integer types and Pitch 1 keep
    // them in double.
    if (std::is_floating_point_v<T> && Pitch == 4) {
        k.c1 = ToSingle(k.c1);
        k.c2 = ToSingle(k.c2);
    }
    return k;
}

// `count` (1 .. 3) rows of n elements from the same buffer rows, at the positions t[0 ..
// count-1], each a dstStep below the one before.
template <class T>
void CubicColumnRows(T* dst, std::ptrdiff_t dstStep, int count, int n, const float* t, const float* r0, const float* r1,
                     const float* r2, const float* r3) noexcept
{
    // Slots beyond count repeat t[0], so t is never read past count and every entry holds valid
    // coefficients.
    CubicCoeffs k[3] = {ColumnCoeffs<T, 1>(t[0]), ColumnCoeffs<T, 1>(count > 1 ? t[1] : t[0]),
                        ColumnCoeffs<T, 1>(count > 2 ? t[2] : t[0])};
    // rows arrives as an integral_constant, which turns the runtime count into the compile-time
    // row count of the vector loop.
    const auto run = [&](auto rows) {
        if (UseAvx2())
            avx2::CubicColumnRowsVec<T, rows>(dst, dstStep, n, k, r0, r1, r2, r3);
        else
            sse2::CubicColumnRowsVec<T, rows>(dst, dstStep, n, k, r0, r1, r2, r3);
    };
    if (count == 1)
        run(std::integral_constant<int, 1> {});
    else if (count == 2)
        run(std::integral_constant<int, 2> {});
    else
        run(std::integral_constant<int, 3> {});
}

template <class T, int NC> void CubicRows(const ResizeKernelArgs& a, int stride) noexcept
{
    const T* src = static_cast<const T*>(a.src);
    const float* rowT = static_cast<const float*>(a.rowFractions);
    const float* colT = static_cast<const float*>(a.colFractions);
    const std::ptrdiff_t maxIndex = CubicMaxIndex(a.colIndex, a.dstW);
    const auto filter = [&](std::ptrdiff_t offset, float* out) {
        CubicRowAt<T, NC>(src + offset, a.dstW, stride, a.colIndex, colT, out, maxIndex, a.colCubic);
    };
    // Three filtered channels in pixels whose stride is not 3 cannot be treated as one packed row
    // of dstW × 3 elements, so they take the Pitch 4 pass one destination row at a time.
    const bool threeOfFour = NC == 3 && a.stride != 3;
    // Each filtered row fills dstW × NC floats of a buffer; the combiner gets the destination
    // pointer, the first row i, how many rows share the four buffers, and those buffers as w.Row(0
    // .. 3).
    resize::ResizeRunRowGroups<4, 1, 3, float, T>(
        a, static_cast<std::size_t>(a.dstW) * NC, false, filter, resize::ResizeRowsUnclamped {a.srcStep},
        [&](T* dst, int i, int count, const auto& w) {
            if (threeOfFour) {
                for (int q = 0; q < count; ++q, dst += a.dstStep)
                    dspCubicColumn<T, 4>(dst, a.dstW, rowT[i + q], w.Row(0), w.Row(1), w.Row(2), w.Row(3));
            } else {
                // Packed rows: dstW × NC consecutive elements, with all count rows done in one
                // call.
                CubicColumnRows<T>(dst, a.dstStep, count, a.dstW * NC, rowT + i, w.Row(0), w.Row(1), w.Row(2),
                                   w.Row(3));
            }
        });
}

template <class T> void CubicCn(const ResizeKernelArgs& a) noexcept
{
    // ResizeForChannels picks the compile-time channel count nc and the pixel stride from the
    // arguments.
    resize::ResizeForChannels(a, [&](auto nc, int stride) { CubicRows<T, nc>(a, stride); });
}

}  // namespace

template <class T, int NC>
void dspCubicRow(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const float* colFractions,
                 float* out) noexcept
{
    // Public row entry: the maximum offset is recomputed on each call and no coefficient table is
    // used.
    CubicRowAt<T, NC>(row, dstW, stride, colIndex, colFractions, out, CubicMaxIndex(colIndex, dstW), nullptr);
}

template <class T, int Pitch>
void dspCubicColumn(T* dst, int n, float t, const float* r0, const float* r1, const float* r2, const float* r3) noexcept
{
    // The coefficients depend only on t, so they are built once for the whole row.
    const CubicCoeffs k = ColumnCoeffs<T, Pitch>(t);
    const bool avx = UseAvx2();
    if constexpr (Pitch == 1) {
        if (avx)
            avx2::CubicColumnVec<T>(dst, n, k, r0, r1, r2, r3);
        else
            sse2::CubicColumnVec<T>(dst, n, k, r0, r1, r2, r3);
    } else {
        if (avx)
            avx2::CubicColumnAc4Vec<T>(dst, n, k, r0, r1, r2, r3);
        else
            sse2::CubicColumnAc4Vec<T>(dst, n, k, r0, r1, r2, r3);
    }
}

// Templates defined in this file must be instantiated explicitly for callers elsewhere: three row
// widths and both pitches for each sample type.
#define DCS_CUBIC_PASSES(T)                                                                                            \
    template void dspCubicRow<T, 1>(const T*, int, int, const std::ptrdiff_t*, const float*, float*) noexcept;         \
    template void dspCubicRow<T, 3>(const T*, int, int, const std::ptrdiff_t*, const float*, float*) noexcept;         \
    template void dspCubicRow<T, 4>(const T*, int, int, const std::ptrdiff_t*, const float*, float*) noexcept;         \
    template void dspCubicColumn<T, 1>(T*, int, float, const float*, const float*, const float*,                       \
                                       const float*) noexcept;                                                         \
    template void dspCubicColumn<T, 4>(T*, int, float, const float*, const float*, const float*, const float*) noexcept;
DCS_CUBIC_PASSES(Vps8u)
DCS_CUBIC_PASSES(Vps16u)
DCS_CUBIC_PASSES(Vps32f)
#undef DCS_CUBIC_PASSES

void dspResizeCubic_8u_Cn(const ResizeKernelArgs& a) noexcept { CubicCn<Vps8u>(a); }
void dspResizeCubic_16u_Cn(const ResizeKernelArgs& a) noexcept { CubicCn<Vps16u>(a); }
void dspResizeCubic_32f_Cn(const ResizeKernelArgs& a) noexcept { CubicCn<Vps32f>(a); }
// Single-channel kernels fix NC at 1, with a tap stride of one element.
void dspResizeCubic_8u_C1(const ResizeKernelArgs& a) noexcept { CubicRows<Vps8u, 1>(a, 1); }
void dspResizeCubic_16u_C1(const ResizeKernelArgs& a) noexcept { CubicRows<Vps16u, 1>(a, 1); }
void dspResizeCubic_32f_C1(const ResizeKernelArgs& a) noexcept { CubicRows<Vps32f, 1>(a, 1); }

}  // namespace dcs
