/*
 * Element-wise fallbacks for double and double-complex vectors: splitting complex values into real
 * and imaginary arrays, polar and Cartesian conversion, a two-sided threshold, conjugation with
 * and without reversal, and copying and moving. Most entries first run DspCheck on the length and
 * pointers and write nothing when it fails. The polar conversion instead hands the work to the
 * magnitude and phase entries.
 */
#include "dsp/double/ElementWise.h"

#include <cstring>

#include "dsp/DspCore.h"
#include "dsp/ElementaryEntries.h"

namespace dcs {
namespace fallback {

VpsStatus vpsCartToPolar_64fc(const Vps64fc* pSrc, double* pDstMagn, double* pDstPhase, int len)
{
    // Both conversions always run; when both fail, the magnitude status is the one returned.
    const VpsStatus magn = fallback::vpsMagnitude_64fc(pSrc, pDstMagn, len);
    const VpsStatus phase = fallback::vpsPhase_64fc(pSrc, pDstPhase, len);
    return magn != StatusOk ? magn : phase;
}

VpsStatus vpsCplxToReal_64fc(const Vps64fc* pSrc, double* pDstRe, double* pDstIm, int len)
{
    if (const VpsStatus st = DspCheck(len, pSrc, pDstRe, pDstIm))
        return st;
    for (int i = 0; i < len; ++i) {
        pDstRe[i] = pSrc[i].re;
        pDstIm[i] = pSrc[i].im;
    }
    return StatusOk;
}

VpsStatus vpsPolarToCart_64fc(const double* pSrcMagn, const double* pSrcPhase, Vps64fc* pDst, int len)
{
    if (const VpsStatus st = DspCheck(len, pDst, pSrcMagn, pSrcPhase))
        return st;
    for (int i = 0; i < len; ++i) {
        const double m = pSrcMagn[i];
        const double p = pSrcPhase[i];
        pDst[i].re = dspCos(p) * m;
        pDst[i].im = dspSin(p) * m;
    }
    return StatusOk;
}

VpsStatus vpsThreshold_LTValGTVal_64f_I(double* pSrcDst, int len, double levelLT, double valueLT, double levelGT,
                                        double valueGT)
{
    if (const VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    // A NaN level fails this test, while equal levels are accepted.
    if (!(levelGT >= levelLT))
        return StatusThresholdLevels;
    for (int i = 0; i < len; ++i) {
        const double x = pSrcDst[i];
        // NaN inputs fail x >= levelLT and so also become valueLT. With levels 0 and 1, -0.5 gets
        // valueLT, 1.5 gets valueGT, and 1 is kept.
        if (!(x >= levelLT))
            pSrcDst[i] = valueLT;
        else if (x > levelGT)
            pSrcDst[i] = valueGT;
    }
    return StatusOk;
}

VpsStatus vpsConj_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len) { return dspConj_64fc(pSrc, pDst, len); }

VpsStatus vpsConjFlip_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len)
{
    if (const VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    // Output is reversed and conjugated, so [a,b,c] becomes [conj c, conj b, conj a]. Writing
    // pDst[len-1-i] comes before reading pSrc[len-1-i] in the first half, so the two arrays must
    // be distinct.
    for (int i = 0; i < len; ++i) {
        pDst[len - 1 - i].re = pSrc[i].re;
        pDst[len - 1 - i].im = -pSrc[i].im;
    }
    return StatusOk;
}

VpsStatus vpsCopy_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len) { return dspCopy_64fc(pSrc, pDst, len); }

// Any overlap, also one of less than a complex value (arrays 8 bytes apart).
VpsStatus vpsMove_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len)
{
    if (const VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    // Equal pointers skip the copy. The byte count is 16·len, and len has already passed DspCheck.
    if (pSrc != pDst)
        std::memmove(pDst, pSrc, std::size_t {16} * static_cast<std::size_t>(len));
    return StatusOk;
}

}  // namespace fallback

}  // namespace dcs
