// Parameter lists that families of registry entries share, as function types for
// DCS_DSP_DECLARE_AS. T, S and D are element types; image steps are in bytes; sf is the
// scale factor of the integer forms (results times 2^-sf, saturated).
#pragma once

#include "dsp/DspTypes.h"

namespace dcs {

// Vectors: out of place and in place.
template <class T> using VpsUnarySignature = VpsStatus(const T* pSrc, T* pDst, int len);
template <class T> using VpsUnaryInPlaceSignature = VpsStatus(T* pSrcDst, int len);
template <class T> using VpsBinarySignature = VpsStatus(const T* pSrc1, const T* pSrc2, T* pDst, int len);
template <class T> using VpsBinaryInPlaceSignature = VpsStatus(const T* pSrc, T* pSrcDst, int len);
template <class T> using VpsConstSignature = VpsStatus(const T* pSrc, T val, T* pDst, int len);
template <class T> using VpsConstInPlaceSignature = VpsStatus(T val, T* pSrcDst, int len);
template <class T> using VpsConstSfsSignature = VpsStatus(const T* pSrc, T value, T* pDst, int len, int sf);
template <class T> using VpsConstInPlaceSfsSignature = VpsStatus(T value, T* pSrcDst, int len, int sf);

// Image planes of one channel.
template <class T>
using VpiBinaryInPlaceSfsSignature =
    VpsStatus(const T* pSrc, int srcStep, T* pSrcDst, int srcDstStep, VpiSize roi, int sf);
template <class T>
using VpiConstSfsSignature = VpsStatus(const T* pSrc, int srcStep, T value, T* pDst, int dstStep, VpiSize roi, int sf);
template <class T>
using VpiConstInPlaceSfsSignature = VpsStatus(T value, T* pSrcDst, int srcDstStep, VpiSize roi, int sf);
// S to D element by element (a copy where S is D).
template <class S, class D>
using VpiConvertSignature = VpsStatus(const S* pSrc, int srcStep, D* pDst, int dstStep, VpiSize roi);
// The mode is the rounding mode or scaling hint of the entry.
template <class S, class D>
using VpiConvertModeSignature = VpsStatus(const S* pSrc, int srcStep, D* pDst, int dstStep, VpiSize roi, int mode);

}  // namespace dcs
