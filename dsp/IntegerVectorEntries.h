#pragma once

#include "dsp/EntrySignatures.h"
#include "dsp/Registry.h"

// Registry entries for 8-bit unsigned and 16-bit signed vectors and image planes:
// arithmetic with and without a constant (scale-factor rule of the Sfs entries), fills,
// copies and conversions between integer widths and floats.
//
// Image forms take (pointer, row step in bytes) per image and the region size by
// value. A channel of interleaved audio is an image column: width 1, one row per
// frame, row step = frame size.
namespace dcs {

// Two-operand image arithmetic in place: d := d op s.
DCS_DSP_DECLARE_AS(vpiAdd_8u_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiAdd_16s_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiSub_8u_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiSub_16s_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiMul_8u_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiMul_16s_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiDiv_8u_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiDiv_16s_C1IRSfs, VpiBinaryInPlaceSfsSignature<Vps16s>)

// Division by a constant.
DCS_DSP_DECLARE_AS(vpsDivC_16s_ISfs, VpsConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsDivC_16s_Sfs, VpsConstSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsDivC_8u_Sfs, VpsConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiDivC_8u_C1IRSfs, VpiConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiDivC_8u_C1RSfs, VpiConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiDivC_16s_C1IRSfs, VpiConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiDivC_16s_C1RSfs, VpiConstSfsSignature<Vps16s>)

// Fills.
DCS_DSP_DECLARE(VpsStatus, vpsSet_16s, (Vps16s value, Vps16s* pDst, int len))
DCS_DSP_DECLARE(VpsStatus, vpiSet_8u_C1R, (Vps8u value, Vps8u* pDst, int dstStep, VpiSize roi))
DCS_DSP_DECLARE(VpsStatus, vpiSet_16s_C1R, (Vps16s value, Vps16s* pDst, int dstStep, VpiSize roi))
DCS_DSP_DECLARE(VpsStatus, vpiSet_32s_C1R, (Vps32s value, Vps32s* pDst, int dstStep, VpiSize roi))

// Arithmetic with a constant: vector forms in place and out of place, image forms in
// place and out of place.
DCS_DSP_DECLARE_AS(vpsAddC_8u_ISfs, VpsConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpsAddC_8u_Sfs, VpsConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpsAddC_16s_ISfs, VpsConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsAddC_16s_Sfs, VpsConstSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiAddC_8u_C1IRSfs, VpiConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiAddC_8u_C1RSfs, VpiConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiAddC_16s_C1IRSfs, VpiConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiAddC_16s_C1RSfs, VpiConstSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsSubC_8u_ISfs, VpsConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpsSubC_8u_Sfs, VpsConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpsSubC_16s_ISfs, VpsConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsSubC_16s_Sfs, VpsConstSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiSubC_8u_C1IRSfs, VpiConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiSubC_8u_C1RSfs, VpiConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiSubC_16s_C1IRSfs, VpiConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiSubC_16s_C1RSfs, VpiConstSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsMulC_8u_ISfs, VpsConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpsMulC_8u_Sfs, VpsConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpsMulC_16s_ISfs, VpsConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpsMulC_16s_Sfs, VpsConstSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiMulC_8u_C1IRSfs, VpiConstInPlaceSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiMulC_8u_C1RSfs, VpiConstSfsSignature<Vps8u>)
DCS_DSP_DECLARE_AS(vpiMulC_16s_C1IRSfs, VpiConstInPlaceSfsSignature<Vps16s>)
DCS_DSP_DECLARE_AS(vpiMulC_16s_C1RSfs, VpiConstSfsSignature<Vps16s>)

// Copies and conversions. The mode of the conversion from float is its rounding mode (1:
// halves to even, else truncation), that of the scalings to 8 bits their hint.
DCS_DSP_DECLARE(VpsStatus, vpsConvert_8s16s, (const Vps8s* pSrc, Vps16s* pDst, int len))
DCS_DSP_DECLARE_AS(vpiCopy_8u_C1R, VpiConvertSignature<Vps8u, Vps8u>)
DCS_DSP_DECLARE_AS(vpiCopy_16s_C1R, VpiConvertSignature<Vps16s, Vps16s>)
DCS_DSP_DECLARE_AS(vpiConvert_8u32f_C1R, VpiConvertSignature<Vps8u, float>)
DCS_DSP_DECLARE_AS(vpiConvert_32f8u_C1R, VpiConvertModeSignature<float, Vps8u>)
DCS_DSP_DECLARE_AS(vpiScale_16u8u_C1R, VpiConvertModeSignature<Vps16u, Vps8u>)
DCS_DSP_DECLARE_AS(vpiScale_8u16u_C1R, VpiConvertSignature<Vps8u, Vps16u>)
DCS_DSP_DECLARE_AS(vpiScale_8u16s_C1R, VpiConvertSignature<Vps8u, Vps16s>)
DCS_DSP_DECLARE_AS(vpiScale_8u32s_C1R, VpiConvertSignature<Vps8u, Vps32s>)
DCS_DSP_DECLARE_AS(vpiScale_16s8u_C1R, VpiConvertModeSignature<Vps16s, Vps8u>)
DCS_DSP_DECLARE_AS(vpiScale_32s8u_C1R, VpiConvertModeSignature<Vps32s, Vps8u>)

}  // namespace dcs
