// The complex DFT entries: plan choice by length and the runs of each plan.
#include "dsp/DspCore.h"
#include "dsp/double/DftChirpInternal.h"
#include "dsp/double/DftCodeletsInternal.h"
#include "dsp/double/DftEntries.h"
#include "dsp/double/DftMixedRadix.h"
#include "dsp/spectral/FftEntries.h"

namespace dcs {

namespace {

// This frees the FFT sub-spec when a power-of-two plan made one, then the spec itself. Set-up also
// calls it on partly built specs.
void ReleaseComplex(DftSpec* spec)
{
    if (spec->fft)
        fallback::vpsFFTFree_C_64fc(spec->fft);
    dspDFTSpecFree(spec);
}

// Mixed radix, direct table or chirp-z for n > 4 not a power of two.
VpsStatus PlanComplex(DftSpec* spec, int n)
{
    // roots is freed on every path below. The direct plan keeps its own full copy (step n / n =
    // 1), and the mixed-radix plan builds its twiddles from the table.
    Vps64fc* roots = dspDFTTwiddles_64fc(n);
    if (!roots)
        return StatusNoMemory;
    VpsStatus st = StatusOk;
    // For example, 12 = 4·3 goes mixed radix, 7 has nothing to split off and goes direct, and 302
    // = 2·151 leaves a last factor above the limit and goes to chirp-z.
    if (dspDFTFactorize(spec, n)) {
        spec->mixedRadix = 1;
        st = dspDFTMixedRadixInit_64fc(spec, n, roots, n);
    } else if (n <= kDftMaxLastFactor) {
        spec->directRoots = dspDFTTwiddleSubset_64fc(n, roots, n);
        st = spec->directRoots ? StatusOk : StatusNoMemory;
        // The direct plan's work is 16 bytes per point plus 16, formed in 64 bits.
        spec->workSize = 16 * static_cast<std::int64_t>(n) + 16;
    } else {
        st = dspDFTChirpInit_64fc(spec, n, roots, n);
    }
    dspFree(roots);
    return st;
}

template <bool Inv> VpsStatus RunComplex(const Vps64fc* src, Vps64fc* dst, const DftSpec* spec, Vps8u* buffer)
{
    if (!spec)
        return StatusNullPointer;
    if (spec->id != kIdDftSpecComplex)
        return StatusWrongContext;
    if (!src || !dst)
        return StatusNullPointer;
    const int n = spec->length;
    const bool scaled = Inv ? spec->inverseScaled : spec->forwardScaled;
    // Lengths 1..4 run the codelets, which apply the scale themselves and use no work memory.
    if (n <= 4) {
        (Inv ? kDftInvCodelets_64fc : kDftFwdCodelets_64fc).Run(n - 1, src, dst, scaled, spec->scale);
        return StatusOk;
    }
    DftWork work(spec->workSize, buffer);
    if (!work.ok())
        return StatusNoMemory;
    // The FFT result is returned as is, so any scaling is left to the FFT sub-spec, which was set
    // up with the same flag.
    if (spec->powerOfTwo) {
        return Inv ? fallback::vpsFFTInv_CToC_64fc(src, dst, spec->fft, work.get())
                   : fallback::vpsFFTFwd_CToC_64fc(src, dst, spec->fft, work.get());
    }
    const VpsStatus st = dspDFTPlanned_64fc(spec, src, dst, n, Inv ? -1 : 1, work.get());
    // The planned paths are unscaled, so the factor goes over the 2n interleaved doubles
    // afterwards, and only on success.
    if (scaled && st == StatusOk)
        dspScale_64f_I(spec->scale, &dst->re, 2 * n);
    return st;
}

}  // namespace

VpsStatus dspDFTPlanned_64fc(const DftSpec* spec, const Vps64fc* src, Vps64fc* dst, int n, int direction,
                             Vps8u* work) noexcept
{
    // These checks follow PlanComplex's order of choice, so each spec reaches the path whose
    // tables it built. Changing one order means changing the other.
    if (spec->mixedRadix) {
        if (direction > 0)
            dspDFTMixedRadixFwd_64fc(spec, src, dst, work);
        else
            dspDFTMixedRadixInv_64fc(spec, src, dst, work);
        return StatusOk;
    }
    if (n <= kDftMaxLastFactor) {
        dspDFTDirect_64fc(src, dst, n, direction, spec->directRoots, work);
        return StatusOk;
    }
    return dspDFTChirp_64fc(spec, src, dst, n, direction, work);
}

namespace fallback {

VpsStatus vpsDFTInitAlloc_C_64fc(DftSpec** ppSpec, int length, int flag, int hint)
{
    if (!ppSpec)
        return StatusNullPointer;
    if (length < 1)
        return StatusBadSize;
    DftSpec* spec = nullptr;
    VpsStatus st = DftSpecAlloc(&spec, kIdDftSpecComplex, length, flag, hint);
    if (st != StatusOk)
        return st;
    // Lengths up to 4 need nothing beyond the spec. Powers of two above 4 go to the FFT of order
    // log2(length), for example 1024 to order 10.
    if (length > 4 && DftIsPowerOfTwo(length)) {
        spec->powerOfTwo = 1;
        st = fallback::vpsFFTInitAlloc_C_64fc(&spec->fft, DftLog2(length), flag, hint);
        if (st == StatusOk)
            spec->workSize = DftFftWorkSize(spec->fft, false);
    } else if (length > 4) {
        st = PlanComplex(spec, length);
    }
    // Any failure releases the whole spec, including a partly built plan, and *ppSpec stays
    // unwritten.
    if (st != StatusOk) {
        ReleaseComplex(spec);
        return st;
    }
    *ppSpec = spec;
    return StatusOk;
}

VpsStatus vpsDFTFree_C_64fc(DftSpec* pSpec)
{
    if (!pSpec)
        return StatusNullPointer;
    if (pSpec->id != kIdDftSpecComplex)
        return StatusWrongContext;
    ReleaseComplex(pSpec);
    return StatusOk;
}

VpsStatus vpsDFTFwd_CToC_64fc(const Vps64fc* pSrc, Vps64fc* pDst, const DftSpec* pSpec, Vps8u* pBuffer)
{
    return RunComplex<false>(pSrc, pDst, pSpec, pBuffer);
}

VpsStatus vpsDFTInv_CToC_64fc(const Vps64fc* pSrc, Vps64fc* pDst, const DftSpec* pSpec, Vps8u* pBuffer)
{
    return RunComplex<true>(pSrc, pDst, pSpec, pBuffer);
}

}  // namespace fallback

VpsStatus dspDFTGetBufSize_64f(const DftSpec* pSpec, std::int64_t* pSize) noexcept
{
    if (!pSpec || !pSize)
        return StatusNullPointer;
    // Complex and real specs keep their work size in the same field, so one query serves both.
    if (pSpec->id != kIdDftSpecComplex && pSpec->id != kIdDftSpecReal)
        return StatusWrongContext;
    *pSize = pSpec->workSize;
    return StatusOk;
}

}  // namespace dcs
