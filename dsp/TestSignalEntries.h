#pragma once

#include "dsp/EntrySignatures.h"
#include "dsp/Registry.h"

// Registry entries that fill doubles: the Jaehne test signal (a chirp whose frequency
// rises linearly from 0 to half the sampling rate) and uniform random numbers from a
// caller-held seed.
namespace dcs {

DCS_DSP_DECLARE(VpsStatus, vpsVectorJaehne_64f, (double* pDst, int len, double magn))
// Noise parameters (low, high).
DCS_DSP_DECLARE_AS(vpsRandUniform_Direct_64f, VpsNoiseSignature<double>)

}  // namespace dcs
