#pragma once

#include "dsp/EntrySignatures.h"
#include "dsp/Registry.h"

// Registry entries that produce and shape blocks of 16-bit samples: the tone (cosine)
// and triangle generators, which keep a running phase in the caller's float, the two
// noise generators, which keep their state in the caller's seed, a two-sided threshold
// and a saturating add. The ramp lives in dsp/RampEntries.h.
namespace dcs {

DCS_DSP_DECLARE_AS(vpsTone_Direct_16s, VpsToneSignature<Vps16s, float>)
DCS_DSP_DECLARE_AS(vpsTriangle_Direct_16s, VpsTriangleSignature<Vps16s, float>)
// Noise parameters: (low, high) for the uniform, (mean, stdDev) for the Gaussian.
DCS_DSP_DECLARE_AS(vpsRandUniform_Direct_16s, VpsNoiseSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsRandGauss_Direct_16s, VpsNoiseSignature<Vps16s>)
DCS_DSP_DECLARE(VpsStatus, vpsThreshold_LTValGTVal_16s_I,
                (Vps16s * pSrcDst, int len, Vps16s levelLT, Vps16s valueLT, Vps16s levelGT, Vps16s valueGT))
DCS_DSP_DECLARE(VpsStatus, vpsAdd_16s_I, (const Vps16s* pSrc, Vps16s* pSrcDst, int len))

}  // namespace dcs
