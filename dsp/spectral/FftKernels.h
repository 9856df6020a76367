// Vector kernels of the complex FFT and the real recombination, one source compiled for
// three instruction sets: SSE2 (every x86-64), AVX and AVX2 with fused multiply-add. The
// widest the processor has is chosen at the first transform; the engine's own per-value
// code stays as the reference path, and a test can force any of the four.
//
// What they compute: the same butterflies, twiddle tables and decomposition as the
// engine (FftEngine.h), with several butterflies per register (two double or four float
// complex values under AVX). Two things differ in how the data move: the bit reversal of
// an out-of-place transform is done by the first pass itself, which reads the source in
// bit-reversed order; and the column transforms of a split level run in place over the
// rows, a block of columns at a time, instead of being gathered into the work area and
// scattered back. A destination that does not start on a whole AVX vector of doubles is
// stored by 16-byte halves, which never cross a cache line. Without FMA every value is
// rounded exactly as on the reference path, bit for bit; with FMA each twiddle product
// rounds once instead of twice, within the same error bound.
#pragma once

#include <cstdint>

#include "dsp/spectral/FftSpec.h"

namespace dcs {

enum class FftKernelPath {
    Reference,  // the engine's per-value code
    Sse2,
    Avx,
    AvxFma,  // AVX2 and FMA
};

template <class T> struct FftFastKernels {
    using C = typename FftTraits<T>::Complex;
    // The complex transform of order m >= 4 (bit reversal, butterflies, scaling as the
    // FftSpec's flag asks) from src into dst; src may equal dst. With `permuted` the data
    // are already in dst in bit-reversed order (src is ignored). The work area is not
    // needed: the FftSpec's work size stays what callers size their buffers by.
    void (*complex[2])(const C* src, C* dst, int m, const FftSpecT<T>* spec, C* work, bool permuted);
    // dspFFTRealPostFwd.
    void (*realPostFwd)(C* data, std::int64_t m, const C* table);
};

// The kernels in use, null on the reference path.
template <class T> const FftFastKernels<T>* FftFast() noexcept;

// The widest path this processor runs.
FftKernelPath FftBestKernelPath() noexcept;

// For tests: makes every later transform of this process take `path`; false (and nothing
// changed) when the processor lacks it. Not for concurrent use with running transforms.
bool FftForceKernelPath(FftKernelPath path) noexcept;

}  // namespace dcs
