/*
 * Each double-precision FFT entry forwards to a shared template from FftTransforms.h. The call
 * passes the spec kind id it expects, complex or real, and, for real transforms, the output
 * layout. The vpsFFT names live in the fallback namespace and reach callers through the
 * registration lists; the dspFFT names are called directly.
 */
#include "dsp/spectral/FftEntries.h"

#include "dsp/spectral/FftTransforms.h"

namespace dcs {

namespace fallback {

VpsStatus vpsFFTInitAlloc_C_64fc(FftSpec** ppSpec, int order, int flag, int hint)
{
    // The complex spec is created with the boolean argument false; the real spec below differs
    // only by its kind id and true.
    return FftSpecCreate<double>(ppSpec, kIdFftSpecComplex, false, order, flag, hint);
}

VpsStatus vpsFFTInitAlloc_R_64f(FftSpec** ppSpec, int order, int flag, int hint)
{
    return FftSpecCreate<double>(ppSpec, kIdFftSpecReal, true, order, flag, hint);
}

VpsStatus vpsFFTFree_C_64fc(FftSpec* pSpec) { return FftFree(pSpec, kIdFftSpecComplex); }

VpsStatus vpsFFTFree_R_64f(FftSpec* pSpec) { return FftFree(pSpec, kIdFftSpecReal); }

VpsStatus vpsFFTFwd_CToC_64fc(const Vps64fc* pSrc, Vps64fc* pDst, const FftSpec* pSpec, Vps8u* pBuffer)
{
    // The template argument alone selects direction: false runs forward here, true runs the
    // inverse below.
    return FftComplexRun<false>(pSrc, pDst, pSpec, pBuffer);
}

VpsStatus vpsFFTInv_CToC_64fc(const Vps64fc* pSrc, Vps64fc* pDst, const FftSpec* pSpec, Vps8u* pBuffer)
{
    return FftComplexRun<true>(pSrc, pDst, pSpec, pBuffer);
}

VpsStatus vpsFFTFwd_RToCCS_64f(const double* pSrc, double* pDst, const FftSpec* pSpec, Vps8u* pBuffer)
{
    // One forward runner serves CCS, Pack and Perm; only the layout argument differs between those
    // three entries.
    return FftRealFwdRun<double>(pSrc, pDst, pSpec, pBuffer, FftLayout::Ccs, kIdFftSpecReal);
}

VpsStatus vpsFFTInv_CCSToR_64f(const double* pSrc, double* pDst, const FftSpec* pSpec, Vps8u* pBuffer)
{
    // Unlike the forward runner, the inverse runner is given no kind id, only the layout.
    return FftRealInvRun(pSrc, pDst, pSpec, pBuffer, FftLayout::Ccs);
}

}  // namespace fallback

VpsStatus dspFFTGetBufSize_C_64fc(const FftSpec* pSpec, int* pSize) noexcept
{
    // The kind id makes a real spec fail here with -17, and a complex spec fail the real query
    // below.
    return FftBufSize(pSpec, kIdFftSpecComplex, pSize);
}

VpsStatus dspFFTGetBufSize_R_64f(const FftSpec* pSpec, int* pSize) noexcept
{
    return FftBufSize(pSpec, kIdFftSpecReal, pSize);
}

VpsStatus dspFFTFwd_RToPack_64f(const double* pSrc, double* pDst, const FftSpec* pSpec, Vps8u* pBuffer) noexcept
{
    return FftRealFwdRun<double>(pSrc, pDst, pSpec, pBuffer, FftLayout::Pack, kIdFftSpecReal);
}

VpsStatus dspFFTInv_PackToR_64f(const double* pSrc, double* pDst, const FftSpec* pSpec, Vps8u* pBuffer) noexcept
{
    return FftRealInvRun(pSrc, pDst, pSpec, pBuffer, FftLayout::Pack);
}

VpsStatus dspFFTFwd_RToPerm_64f(const double* pSrc, double* pDst, const FftSpec* pSpec, Vps8u* pBuffer) noexcept
{
    return FftRealFwdRun<double>(pSrc, pDst, pSpec, pBuffer, FftLayout::Perm, kIdFftSpecReal);
}

VpsStatus dspFFTInv_PermToR_64f(const double* pSrc, double* pDst, const FftSpec* pSpec, Vps8u* pBuffer) noexcept
{
    return FftRealInvRun(pSrc, pDst, pSpec, pBuffer, FftLayout::Perm);
}

// In the start-up order of the main vector fallbacks.
constexpr DspEntryDef kFftEntries[] = {
    DCS_DSP_ENTRY(vpsFFTFree_C_64fc),      DCS_DSP_ENTRY(vpsFFTFree_R_64f),      DCS_DSP_ENTRY(vpsFFTFwd_RToCCS_64f),
    DCS_DSP_ENTRY(vpsFFTInitAlloc_C_64fc), DCS_DSP_ENTRY(vpsFFTInitAlloc_R_64f), DCS_DSP_ENTRY(vpsFFTInv_CCSToR_64f),
    DCS_DSP_ENTRY(vpsFFTInv_CToC_64fc),    DCS_DSP_ENTRY(vpsFFTFwd_CToC_64fc),
};

// The signal vector fallbacks list the three real names again: the same entries.
constexpr DspEntryDef kSignalFftEntries[] = {
    DCS_DSP_ENTRY(vpsFFTFwd_RToCCS_64f),
    DCS_DSP_ENTRY(vpsFFTInitAlloc_R_64f),
    DCS_DSP_ENTRY(vpsFFTFree_R_64f),
};

// Registers all eight entries of kFftEntries in their listed order.
void RegisterFftEntries(DspRegistrar& r) { r.Add(kFftEntries); }

// Registers the three real-transform entries again under the signal fallbacks; they are the same
// functions as above.
void RegisterSignalFftEntries(DspRegistrar& r) { r.Add(kSignalFftEntries); }

}  // namespace dcs
