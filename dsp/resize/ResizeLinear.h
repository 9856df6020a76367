// Linear row kernels of the general resize driver and their passes: a row pass filters
// one source row horizontally into a buffer, a column pass blends two buffers into a
// destination row. 8-bit and 16-bit images use Q14 weights in integer arithmetic (8-bit
// buffers hold 64 times the sample scale), floats blend in double precision.
//
// The passes run in SSE2 or AVX2 (ResizeSimdInternal.h) with the results of the scalar
// definitions below, bit for bit; they are instantiated for 8-bit, 16-bit and float
// samples and 1, 3 or 4 filtered channels (Pitch 1 or 4).
#pragma once

#include <cstddef>
#include <type_traits>

#include "dsp/resize/ResizeTypes.h"

namespace dcs {

// Row buffers of the linear kernels.
template <class T> using LinearBuf = std::conditional_t<std::is_floating_point_v<T>, float, Vps16u>;
// Row weight (Q14 of the lower row) or float fraction.
template <class T> using LinearRowWeight = std::conditional_t<std::is_floating_point_v<T>, float, Vps16u>;

// NC filtered elements per pixel (1, 3 or 4); the neighbour pixel is `stride` elements
// on. Column fractions: Q14 pairs (w0, w1) for integers, one float t for floats.
//   integers: out = (p x w0 + q x w1 + half) >> shift, shift 8 (8-bit) or 14 (16-bit);
//   floats:   out = float(p + (q - p) x t) in double.
// Writes NC values per destination column and nothing beyond dstW x NC.
template <class T, int NC>
void dspLinearRow(const T* row, int dstW, int stride, const std::ptrdiff_t* colIndex, const void* colFractions,
                  LinearBuf<T>* out) noexcept;

// Blends `upper` and `lower` into destination elements: `n` consecutive ones (Pitch 1),
// or elements 0 .. 2 of `n` four-element pixels from three buffer values each (Pitch 4).
//   integers: ((16384 - w) x u + w x l + half) >> shift, shift 20 (8-bit) or 14 (16-bit),
//             stored in the element type;
//   floats:   float((1 - t) x u + t x l) in double.
template <class T, int Pitch = 1>
void dspLinearColumn(T* dst, int n, LinearRowWeight<T> w, const LinearBuf<T>* upper,
                     const LinearBuf<T>* lower) noexcept;

void dspResizeLinear_8u_Cn(const ResizeKernelArgs& a) noexcept;
void dspResizeLinear_16u_Cn(const ResizeKernelArgs& a) noexcept;
void dspResizeLinear_32f_Cn(const ResizeKernelArgs& a) noexcept;
void dspResizeLinear_8u_C1(const ResizeKernelArgs& a) noexcept;
void dspResizeLinear_16u_C1(const ResizeKernelArgs& a) noexcept;
void dspResizeLinear_32f_C1(const ResizeKernelArgs& a) noexcept;

}  // namespace dcs
