// Codelet tables of the any-length DFT for lengths 1..4: the three-point codelets are its
// own, the others the FFT's. Complex forms work on interleaved values; real forms map three
// reals to X0, Re X1, Im X1 and back (the inverse returns 3 times the signal). Scaled forms
// multiply by f. Every codelet reads its inputs before writing, so src may equal dst.
#pragma once

#include "dsp/DspTypes.h"
#include "dsp/spectral/FftCodelets.h"

namespace dcs {

// Codelets of lengths 1..4 for the DFT entries, indexed by length - 1.
extern const FftCodeletTable<Vps64fc, double> kDftFwdCodelets_64fc;
extern const FftCodeletTable<Vps64fc, double> kDftInvCodelets_64fc;
extern const FftCodeletTable<double, double> kDftFwdCodelets_64f;
extern const FftCodeletTable<double, double> kDftInvCodelets_64f;

}  // namespace dcs
