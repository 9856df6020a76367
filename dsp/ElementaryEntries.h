// Built-in elementary functions on doubles (abs, square, square root, exponential,
// logarithm), complex square and square root, and the complex-to-real reductions (power
// spectrum, phase, magnitude, Euclidean norm).
#pragma once

#include "dsp/EntrySignatures.h"
#include "dsp/Registry.h"

namespace dcs {

DCS_DSP_DECLARE_AS(vpsAbs_64f, VpsUnarySignature<double>)
DCS_DSP_DECLARE_AS(vpsAbs_64f_I, VpsUnaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSqr_64f, VpsUnarySignature<double>)
DCS_DSP_DECLARE_AS(vpsSqr_64f_I, VpsUnaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSqrt_64f, VpsUnarySignature<double>)
DCS_DSP_DECLARE_AS(vpsSqrt_64f_I, VpsUnaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsExp_64f, VpsUnarySignature<double>)
DCS_DSP_DECLARE_AS(vpsExp_64f_I, VpsUnaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsLn_64f, VpsUnarySignature<double>)
DCS_DSP_DECLARE_AS(vpsLn_64f_I, VpsUnaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSqr_64fc, VpsUnarySignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSqr_64fc_I, VpsUnaryInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSqrt_64fc, VpsUnarySignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSqrt_64fc_I, VpsUnaryInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE(VpsStatus, vpsPowerSpectr_64fc, (const Vps64fc* pSrc, double* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsPhase_64fc, (const Vps64fc* pSrc, double* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsMagnitude_64fc, (const Vps64fc* pSrc, double* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsNorm_L2_64fc64f, (const Vps64fc* pSrc, int len, double* pNorm))

}  // namespace dcs
