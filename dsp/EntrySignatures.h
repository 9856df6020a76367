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
using VpiBinaryInPlaceSfsSignature = VpsStatus(const T* pSrc, int srcStep, T* pSrcDst, int srcDstStep, VpiSize roi,
                                               int sf);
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

// Generators of T samples. The waves start at *pPhase (radians, of type P like the
// relative frequency) and leave there the phase of the next block; the noise takes the two
// parameters of its distribution (low and high, or mean and standard deviation) and keeps
// its state in *pSeed.
template <class T, class P> using VpsToneSignature = VpsStatus(T* pDst, int len, T magn, P rFreq, P* pPhase, int hint);
template <class T, class P>
using VpsTriangleSignature = VpsStatus(T* pDst, int len, T magn, P rFreq, P asym, P* pPhase);
template <class T> using VpsNoiseSignature = VpsStatus(T* pDst, int len, T a, T b, Vps32u* pSeed);

// Transforms on a spec made beforehand: src to dst, an optional work buffer (null: the
// transform allocates its own).
template <class T, class Spec>
using VpsTransformSignature = VpsStatus(const T* pSrc, T* pDst, const Spec* pSpec, Vps8u* pBuffer);

}  // namespace dcs
