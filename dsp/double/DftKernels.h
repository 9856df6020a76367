// The passes of the mixed-radix DFT plan (complex stages and first pass, real stages and
// real first / last pass of odd lengths) and the even real recombination, built for the SSE2 baseline and for AVX2 with
// fused multiply-adds; DftKernels() picks the set once by what the processor offers. No
// checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/double/DftSpec.h"

namespace dcs {

struct DftKernelSet {
    // Stage st over `groups` blocks of radix·remaining values, in place or in to out.
    using Stage = void (*)(const DftStage& st, const Vps64fc* in, Vps64fc* out, int groups);
    // Length-F DFTs of the digit-reversed samples of groups·count transforms: transform
    // g·count + t reads src[perm[g] + s·t + s·count·k] and writes out[(g·count + t)·F + l].
    using First = void (*)(const DftStage& fRec, const Vps64fc* src, std::ptrdiff_t s, Vps64fc* out, int count,
                           int groups, const std::int32_t* perm);
    // Real stage (odd radix, odd Perm layout) with the roots w of the radix.
    using RealStage = void (*)(const DftStage& st, const Vps64fc* w, const double* in, double* out, int groups);
    // Real first pass (forward: samples to spectra) or last pass (inverse: spectra back to
    // F times the samples at the places the forward reads), roots w of F.
    using RealPass = void (*)(const DftStage& fRec, const Vps64fc* w, const double* src, std::ptrdiff_t s,
                              double* out, int count, int groups, const std::int32_t* perm);
    // The pairs k, M - k (0 < k < M/2) of dspDFTRealPost_64f on x (M complex values) with
    // its recombination table.
    using RealPost = void (*)(double* x, int m, const Vps64fc* table);
    // [0] forward, [1] unscaled inverse.
    Stage stage[2];
    First first[2];
    RealStage realStage[2];
    RealPass realPass[2];
    RealPost realPost;
};

const DftKernelSet& DftKernels() noexcept;

// Test hook: true runs the SSE2 set whatever the processor offers, false restores the
// choice by processor. Not for concurrent use with running transforms.
void DftForcePortableKernelsForTesting(bool portable) noexcept;
// Whether the processor runs the AVX2 set when not forced.
bool DftWideKernelsAvailable() noexcept;

}  // namespace dcs
