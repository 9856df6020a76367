// The resize kernels as they were before their SIMD paths, kept verbatim (renamed into
// dcs::resize_old, with the x87 truncation of the time) as the reference the SIMD paths
// are compared with bit for bit: the supersampling kernels, and the linear and cubic
// passes with the kernels built on them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dsp/DspCore.h"
#include "dsp/resize/ResizeSuper.h"
#include "dsp/resize/ResizeTypes.h"
#include "dsp/resize/ResizeWindowInternal.h"

namespace dcs::resize_old {

// The truncation of the time: a conversion that switches the x87 rounding mode.
constexpr std::int32_t OldTrunc(long double v) noexcept
{
    if (!(v == v))
        return 0;
    if (v <= static_cast<long double>(INT32_MIN))
        return INT32_MIN;
    if (v >= static_cast<long double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

template <class T> inline T OldRoundOut(double v) noexcept
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v);
    } else {
        // Selects rather than branches, so that the passes' loops vectorise.
        constexpr double top = static_cast<double>(std::numeric_limits<T>::max());
        double u = v + 0.5000001;
        u = u > 0.0 ? u : 0.0;  // also NaN
        u = u < top ? u : top;
        return static_cast<T>(static_cast<std::int32_t>(u));
    }
}

// ---- supersampling (ResizeSuper.cpp) ------------------------------------------------

constexpr long double kEps = kResizeEpsilon;

// The units (rows or columns) of consecutive boxes of size L with their weights: whole
// units weigh 1, the partial ones at a fractional box's ends their overlap; pieces of
// 1e-7 or less are dropped. W is the precision the trailing weight is kept in.
template <class W> class BoxWalk {
public:
    BoxWalk(long double size, bool fractional) noexcept
        : size_(size), whole_(static_cast<long long>(size)), fractional_(fractional)
    {
    }

    // take(unit, weight, isWhole) for every unit of box k; boxes come in order from 0.
    template <class Take> void Box(long long k, Take&& take)
    {
        if (!fractional_) {
            for (long long u = k * whole_; u < (k + 1) * whole_; ++u)
                take(u, 1.0L, true);
            return;
        }
        if (k == 0) {
            for (long long u = 0; u < whole_; ++u)
                take(u, 1.0L, true);
            const double w0 = static_cast<double>(size_ - whole_);
            if (w0 != 0.0)
                take(whole_, static_cast<long double>(w0), false);
            unit_ = whole_;
            trail_ = static_cast<W>(w0);
            return;
        }
        const long double lead = 1.0L - trail_;
        const long double t = size_ - lead;
        const long long n = static_cast<long long>(std::floor(t + kEps));
        trail_ = static_cast<W>(t - static_cast<long double>(n));
        if (lead > kEps)
            take(unit_, lead, false);
        for (long long i = 1; i <= n; ++i)
            take(unit_ + i, 1.0L, true);
        if (trail_ > kEps)
            take(unit_ + n + 1, static_cast<long double>(trail_), false);
        unit_ += n + 1;
    }

private:
    long double size_;
    long long whole_;
    bool fractional_;
    long long unit_ = 0;
    W trail_ = 0;
};

// Whole-number boxes of integer samples (walk mode 0) sum exactly: column sums in Acc,
// box sums in 64 bits, since a box of 2^17 samples of 65535 already passes 2^32.
template <class T, int NC, class Acc> void WholeBoxes(const SuperKernelArgs& g, int pitch, Acc* sums) noexcept
{
    const auto* src = static_cast<const char*>(g.src);
    auto* dstRow = static_cast<char*>(g.dst);
    const long long fa = static_cast<long long>(g.a), fb = static_cast<long long>(g.b);
    const long double c = g.c;
    const std::size_t slots = static_cast<std::size_t>(g.count) * NC;
    for (int y = 0; y < g.dstH; ++y, dstRow += g.dstStep) {
        std::memset(sums, 0, slots * sizeof(Acc));
        for (long long r = y * fb; r < (y + 1) * fb; ++r) {
            const T* row = reinterpret_cast<const T*>(src + std::min<long long>(r, g.rows - 1) * g.srcStep);
            Acc* s = sums;
            for (int x = 0; x < g.count; ++x, row += pitch, s += NC)
                for (int ch = 0; ch < NC; ++ch)
                    s[ch] += row[ch];
        }
        T* out = reinterpret_cast<T*>(dstRow);
        for (long long x = 0; x < g.dstW; ++x, out += pitch) {
            std::uint64_t box[NC] = {};
            for (long long u = x * fa; u < (x + 1) * fa; ++u) {
                const Acc* s = sums + std::min<long long>(u, g.count - 1) * NC;
                for (int ch = 0; ch < NC; ++ch)
                    box[ch] += s[ch];
            }
            for (int ch = 0; ch < NC; ++ch) {
                const std::int32_t v = OldTrunc(c * static_cast<long double>(box[ch]) + 0.5L);
                out[ch] = static_cast<T>(std::min<std::int32_t>(v, std::numeric_limits<T>::max()));
            }
        }
    }
}

// Any box: float column sums, extended-precision box sums rounded once to float.
template <class T, int NC> void AnyBoxes(const SuperKernelArgs& g, int pitch, float* sums) noexcept
{
    const auto* src = static_cast<const char*>(g.src);
    auto* dstRow = static_cast<char*>(g.dst);
    const long double c = g.c;
    const long long lastCol = g.count - 1;
    const std::size_t slots = static_cast<std::size_t>(g.count) * NC;
    BoxWalk<double> rowWalk(g.b, (g.walkMode & 1) != 0);
    const auto addRow = [&](long long unit, long double weight, bool whole) {
        const T* row = reinterpret_cast<const T*>(src + std::min<long long>(unit, g.rows - 1) * g.srcStep);
        float* s = sums;
        if (whole) {
            for (int x = 0; x < g.count; ++x, row += pitch, s += NC)
                for (int ch = 0; ch < NC; ++ch)
                    s[ch] = static_cast<float>(static_cast<double>(row[ch]) + s[ch]);
        } else {
            for (int x = 0; x < g.count; ++x, row += pitch, s += NC)
                for (int ch = 0; ch < NC; ++ch)
                    s[ch] = static_cast<float>(static_cast<long double>(row[ch]) * weight + s[ch]);
        }
    };
    for (int y = 0; y < g.dstH; ++y, dstRow += g.dstStep) {
        std::memset(sums, 0, slots * sizeof(float));
        rowWalk.Box(y, addRow);
        T* out = reinterpret_cast<T*>(dstRow);
        BoxWalk<long double> colWalk(g.a, (g.walkMode & 2) != 0);
        for (int x = 0; x < g.dstW; ++x, out += pitch) {
            long double run[NC] = {};
            colWalk.Box(x, [&](long long unit, long double weight, bool whole) {
                const float* s = sums + std::min(unit, lastCol) * NC;
                for (int ch = 0; ch < NC; ++ch)
                    run[ch] += whole ? static_cast<long double>(s[ch]) : s[ch] * weight;
            });
            for (int ch = 0; ch < NC; ++ch) {
                const long double scaled = c * static_cast<float>(run[ch]);
                if constexpr (std::is_floating_point_v<T>) {
                    out[ch] = static_cast<float>(scaled);
                } else {
                    // Float sums of a large box can round above the largest sample.
                    const std::int32_t v = OldTrunc(scaled + 0.5L);
                    out[ch] = static_cast<T>(std::clamp<std::int32_t>(v, 0, std::numeric_limits<T>::max()));
                }
            }
        }
    }
}

// One kernel: NC channels processed per pixel, source and destination pixels `pitch`
// elements apart. Allocates the column sums for the call.
template <class T, int NC> VpsStatus Super(const SuperKernelArgs& g, int pitch) noexcept
{
    const std::int64_t slots = static_cast<std::int64_t>(g.count) * NC;
    if constexpr (!std::is_floating_point_v<T>) {
        if (g.walkMode == 0) {
            // 32-bit column sums while a column of the box cannot pass 2^32.
            const bool narrow = g.b * std::numeric_limits<T>::max() < 4294967296.0;
            void* block = dcs::dspMallocBytes(slots * (narrow ? 4 : 8));
            if (!block)
                return StatusNoMemory;
            if (narrow)
                WholeBoxes<T, NC>(g, pitch, static_cast<std::uint32_t*>(block));
            else
                WholeBoxes<T, NC>(g, pitch, static_cast<std::uint64_t*>(block));
            dcs::dspFree(block);
            return StatusOk;
        }
    }
    void* block = dcs::dspMallocBytes(slots * 4);
    if (!block)
        return StatusNoMemory;
    AnyBoxes<T, NC>(g, pitch, static_cast<float*>(block));
    dcs::dspFree(block);
    return StatusOk;
}

inline VpsStatus Super_8u_C1(const SuperKernelArgs& a) noexcept { return Super<Vps8u, 1>(a, 1); }
inline VpsStatus Super_8u_C3(const SuperKernelArgs& a) noexcept { return Super<Vps8u, 3>(a, a.stride); }
inline VpsStatus Super_8u_C4(const SuperKernelArgs& a) noexcept { return Super<Vps8u, 4>(a, 4); }
inline VpsStatus Super_16u_C1(const SuperKernelArgs& a) noexcept { return Super<Vps16u, 1>(a, 1); }
inline VpsStatus Super_16u_C3(const SuperKernelArgs& a) noexcept { return Super<Vps16u, 3>(a, a.stride); }
inline VpsStatus Super_16u_C4(const SuperKernelArgs& a) noexcept { return Super<Vps16u, 4>(a, 4); }
inline VpsStatus Super_32f_C1(const SuperKernelArgs& a) noexcept { return Super<Vps32f, 1>(a, 1); }
inline VpsStatus Super_32f_C3(const SuperKernelArgs& a) noexcept { return Super<Vps32f, 3>(a, a.stride); }
inline VpsStatus Super_32f_C4(const SuperKernelArgs& a) noexcept { return Super<Vps32f, 4>(a, 4); }

// ---- linear passes (ResizeLinear.h) -------------------------------------------------

// Row buffers of the linear kernels.
template <class T> using LinearBuf = std::conditional_t<std::is_floating_point_v<T>, float, Vps16u>;
// Row weight (Q14 of the lower row) or float fraction.
template <class T> using LinearRowWeight = std::conditional_t<std::is_floating_point_v<T>, float, Vps16u>;

// NC filtered elements per pixel (1, 3 or 4); the neighbour pixel is `stride` elements
// on. Column fractions: Q14 pairs (w0, w1) for integers, one float t for floats.
template <class T, int NC>
void dspLinearRow(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const void* colFractions,
                  LinearBuf<T>* out) noexcept
{
    for (int j = 0; j < dstW; ++j, out += NC) {
        const T* p = row + colIndex[j];
        const T* q = p + stride;
        if constexpr (std::is_floating_point_v<T>) {
            const double t = static_cast<const float*>(colFractions)[j];
            for (int c = 0; c < NC; ++c)
                out[c] = static_cast<float>(p[c] + (static_cast<double>(q[c]) - p[c]) * t);
        } else {
            const Vps16u* pair = static_cast<const Vps16u*>(colFractions) + 2 * j;
            const std::uint32_t w0 = pair[0], w1 = pair[1];
            constexpr int shift = sizeof(T) == 1 ? 8 : 14;
            constexpr std::uint32_t half = 1u << (shift - 1);
            for (int c = 0; c < NC; ++c)
                out[c] = static_cast<Vps16u>((p[c] * w0 + q[c] * w1 + half) >> shift);
        }
    }
}

// Blends `upper` and `lower` into destination elements: `n` consecutive ones (Pitch 1),
// or elements 0 .. 2 of `n` four-element pixels from three buffer values each (Pitch 4).
template <class T, int Pitch = 1>
void dspLinearColumn(T* dst, int n, LinearRowWeight<T> w, const LinearBuf<T>* upper, const LinearBuf<T>* lower) noexcept
{
    constexpr int per = Pitch == 1 ? 1 : 3;
    for (int i = 0; i < n; ++i, dst += Pitch, upper += per, lower += per) {
        for (int c = 0; c < per; ++c) {
            if constexpr (std::is_floating_point_v<T>) {
                const double t = w;
                dst[c] = static_cast<float>((1.0 - t) * upper[c] + t * lower[c]);
            } else {
                constexpr int shift = sizeof(T) == 1 ? 20 : 14;
                constexpr std::uint32_t half = 1u << (shift - 1);
                const std::uint32_t w1 = w, w0 = 16384u - w1;
                dst[c] = static_cast<T>((w0 * upper[c] + w1 * lower[c] + half) >> shift);
            }
        }
    }
}

// ---- cubic passes (ResizeCubic.h) ---------------------------------------------------

// Newton coefficients of position t (samples at -1, 0, 1, 2).
struct CubicCoeffs {
    double c1, c2, c3;
    explicit CubicCoeffs(double t) noexcept : c1(t + 1.0), c2(t * (t + 1.0) * 0.5), c3(c2 * (t - 1.0) / 3.0) {}
};

inline double CubicValue(const CubicCoeffs& k, double a, double b, double c, double d) noexcept
{
    const double d1 = b - a;
    const double d2 = (c - b) - d1;
    const double d3 = (d - 2.0 * c + b) - d2;
    return a + k.c3 * d3 + k.c2 * d2 + k.c1 * d1;
}

// NC filtered elements per pixel; taps p - d, p, p + d, p + 2d with d = stride.
template <class T, int NC>
void dspCubicRow(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const float* colFractions,
                 float* out) noexcept
{
    for (int j = 0; j < dstW; ++j, out += NC) {
        const T* p = row + colIndex[j];
        const CubicCoeffs k(colFractions[j]);
        for (int c = 0; c < NC; ++c)
            out[c] = static_cast<float>(CubicValue(k, p[c - stride], p[c], p[c + stride], p[c + 2 * stride]));
    }
}

// Combines the filtered rows k-1 .. k+2 into `n` consecutive elements (Pitch 1) or into
// elements 0 .. 2 of `n` four-element pixels (Pitch 4). c3 is used in single precision;
// the float three-of-four pass uses all three coefficients in single precision.
template <class T, int Pitch = 1>
void dspCubicColumn(T* dst, int n, float t, const float* r0, const float* r1, const float* r2, const float* r3) noexcept
{
    CubicCoeffs k(t);  // a local copy the loop can keep in registers
    k.c3 = static_cast<float>(k.c3);
    if (std::is_floating_point_v<T> && Pitch == 4) {
        k.c1 = static_cast<float>(k.c1);
        k.c2 = static_cast<float>(k.c2);
    }
    constexpr int per = Pitch == 1 ? 1 : 3;
    for (int i = 0; i < n; ++i, dst += Pitch) {
        for (int c = 0; c < per; ++c) {
            const int e = i * per + c;
            dst[c] = OldRoundOut<T>(CubicValue(k, r0[e], r1[e], r2[e], r3[e]));
        }
    }
}

// ---- the kernels over the passes (ResizeLinear.cpp, ResizeCubic.cpp) -----------------

template <class T, int NC> void LinearRows(const ResizeKernelArgs& a, int stride) noexcept
{
    using Buf = LinearBuf<T>;
    const T* src = static_cast<const T*>(a.src);
    const auto* rowW = static_cast<const LinearRowWeight<T>*>(a.rowFractions);
    const auto filter = [&](std::ptrdiff_t offset, Buf* out) {
        dspLinearRow<T, NC>(src + offset, a.dstW, stride, a.colIndex, a.colFractions, out);
    };
    const bool threeOfFour = NC == 3 && a.stride != 3;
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
    resize::ResizeForChannels(a, [&](auto nc, int stride) { LinearRows<T, nc>(a, stride); });
}

template <class T, int NC> void CubicRows(const ResizeKernelArgs& a, int stride) noexcept
{
    const T* src = static_cast<const T*>(a.src);
    const float* rowT = static_cast<const float*>(a.rowFractions);
    const float* colT = static_cast<const float*>(a.colFractions);
    const auto filter = [&](std::ptrdiff_t offset, float* out) {
        dspCubicRow<T, NC>(src + offset, a.dstW, stride, a.colIndex, colT, out);
    };
    const bool threeOfFour = NC == 3 && a.stride != 3;
    resize::ResizeRunRows<4, 1, float, T>(
        a, static_cast<std::size_t>(a.dstW) * NC, false, filter, resize::ResizeRowsUnclamped {a.srcStep},
        [&](T* dst, int i, const auto& w) {
            if (threeOfFour)
                dspCubicColumn<T, 4>(dst, a.dstW, rowT[i], w.Row(0), w.Row(1), w.Row(2), w.Row(3));
            else
                dspCubicColumn<T>(dst, a.dstW * NC, rowT[i], w.Row(0), w.Row(1), w.Row(2), w.Row(3));
        });
}

template <class T> void CubicCn(const ResizeKernelArgs& a) noexcept
{
    resize::ResizeForChannels(a, [&](auto nc, int stride) { CubicRows<T, nc>(a, stride); });
}

}  // namespace dcs::resize_old
