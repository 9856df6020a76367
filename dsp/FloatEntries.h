// Built-in element-wise arithmetic on doubles, complex doubles and floats, the complex
// build/split entries and the floating-point conversions. Each function has the argument
// order and status results of the registry entry of the same name.
#pragma once

#include "dsp/EntrySignatures.h"
#include "dsp/Registry.h"

namespace dcs {

// Complex float: real part first, 8 bytes (only the complex build entry uses it).
struct Vps32fc {
    // Real part, declared first. RealToCplx builds values by brace initialisation in declaration
    // order, so reordering the fields would swap the parts.
    float re;
    // Imaginary part. RealToCplx sets it to zero when it is given no imaginary source.
    float im;
};

}  // namespace dcs

namespace dcs {

// Real vectors.
DCS_DSP_DECLARE_AS(vpsAdd_64f, VpsBinarySignature<double>)
DCS_DSP_DECLARE_AS(vpsAdd_64f_I, VpsBinaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSub_64f_I, VpsBinaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSub_32f_I, VpsBinaryInPlaceSignature<float>)
DCS_DSP_DECLARE_AS(vpsMul_64f, VpsBinarySignature<double>)
DCS_DSP_DECLARE_AS(vpsMul_32f, VpsBinarySignature<float>)
DCS_DSP_DECLARE_AS(vpsMul_64f_I, VpsBinaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsMul_32f_I, VpsBinaryInPlaceSignature<float>)
DCS_DSP_DECLARE_AS(vpsDiv_64f_I, VpsBinaryInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsAddC_64f, VpsConstSignature<double>)
DCS_DSP_DECLARE_AS(vpsAddC_64f_I, VpsConstInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSubC_64f, VpsConstSignature<double>)
DCS_DSP_DECLARE_AS(vpsSubC_64f_I, VpsConstInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSubCRev_64f, VpsConstSignature<double>)
DCS_DSP_DECLARE_AS(vpsSubCRev_64f_I, VpsConstInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsSubCRev_32f_I, VpsConstInPlaceSignature<float>)
DCS_DSP_DECLARE_AS(vpsMulC_64f, VpsConstSignature<double>)
DCS_DSP_DECLARE_AS(vpsMulC_64f_I, VpsConstInPlaceSignature<double>)
DCS_DSP_DECLARE_AS(vpsMulC_32f_I, VpsConstInPlaceSignature<float>)
DCS_DSP_DECLARE_AS(vpsDivC_64f, VpsConstSignature<double>)
DCS_DSP_DECLARE_AS(vpsDivC_64f_I, VpsConstInPlaceSignature<double>)

// Complex vectors.
DCS_DSP_DECLARE_AS(vpsAdd_64fc, VpsBinarySignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsAdd_64fc_I, VpsBinaryInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSub_64fc_I, VpsBinaryInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsMul_64fc_I, VpsBinaryInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsDiv_64fc_I, VpsBinaryInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsAddC_64fc, VpsConstSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsAddC_64fc_I, VpsConstInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSubC_64fc, VpsConstSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSubC_64fc_I, VpsConstInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsSubCRev_64fc, VpsConstSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsMulC_64fc, VpsConstSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsMulC_64fc_I, VpsConstInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsDivC_64fc, VpsConstSignature<Vps64fc>)
DCS_DSP_DECLARE_AS(vpsDivC_64fc_I, VpsConstInPlaceSignature<Vps64fc>)
DCS_DSP_DECLARE(VpsStatus, vpsRealToCplx_64f, (const double* pSrcRe, const double* pSrcIm, Vps64fc* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsRealToCplx_32f, (const float* pSrcRe, const float* pSrcIm, Vps32fc* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsReal_64fc, (const Vps64fc* pSrc, double* pDstRe, int len))
DCS_DSP_DECLARE(VpsStatus, vpsImag_64fc, (const Vps64fc* pSrc, double* pDstIm, int len))
DCS_DSP_DECLARE(VpsStatus, vpsConjCcs_64fc_I, (Vps64fc * pSrcDst, int lenDst))

// Conversions.
DCS_DSP_DECLARE(VpsStatus, vpsConvert_32f64f, (const float* pSrc, double* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsConvert_64f32f, (const double* pSrc, float* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsConvert_32s64f, (const int32_t* pSrc, double* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsConvert_32s32f, (const int32_t* pSrc, float* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpsConvert_16s64f_Sfs, (const int16_t* pSrc, double* pDst, int len, int scaleFactor))
DCS_DSP_DECLARE(VpsStatus, vpsConvert_64f32s_Sfs,
                (const double* pSrc, int32_t* pDst, int len, int rndMode, int scaleFactor))
DCS_DSP_DECLARE(VpsStatus, vpsConvert_32f32s_Sfs,
                (const float* pSrc, int32_t* pDst, int len, int rndMode, int scaleFactor))

}  // namespace dcs
