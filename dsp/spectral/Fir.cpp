/*
 * Filters doubles through an FIR filter whose state is one allocation made by dspFIRInitAlloc_64f.
 * It holds the reversed taps and a delay line of recent inputs; with 32 taps or more it also holds
 * the taps' FFT spectrum, an FFT work area and a block buffer. vpsFIR_64f sends calls under 512
 * samples, and any state without FFT, to FilterDirect, which sums taps against history and input
 * in long double. Longer calls go to FilterBlocks, an overlap-save convolution that multiplies
 * each FFT block by the taps' spectrum. vpsFIROne filters one sample at a time through the same
 * delay line; both block paths leave it holding the last t inputs with delayPos 0.
 */
#include "dsp/spectral/Fir.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dsp/DspCore.h"
#include "dsp/MemoryEntries.h"
#include "dsp/spectral/FftEntries.h"
#include "dsp/spectral/SpectrumProducts.h"

namespace dcs {

namespace {

// Size of the trailing region whose start the init stores in scratch.
constexpr std::int64_t kScratchBytes = 32768;

// Rounds up to a multiple of 16, e.g. 20 gives 32 and 32 stays 32.
std::int64_t Up16(std::int64_t n) { return (n + 15) & ~std::int64_t {15}; }

void CopyDoubles(const double* src, double* dst, std::int64_t n)
{
    std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(double));
}

// Σ taps[t]·w[t] over the T taps, in increasing t, extended precision, rounded once.
double TapSum(const double* taps, const double* w, int t)
{
    // Accumulates in long double and rounds once, at the end.
    long double acc = 0.0L;
    for (int i = 0; i < t; ++i)
        acc += static_cast<long double>(taps[i]) * w[i];
    return static_cast<double>(acc);
}

// dst[k] = TapSum(taps, w + k, t) for k < n: four outputs per sweep over the taps, each tap
// loaded once for the four, the last n mod 4 one by one. Each sum is still its own, in the
// same order, so the grouping changes no result.
void TapSums(const double* taps, const double* w, int t, double* dst, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        long double a0 = 0.0L, a1 = 0.0L, a2 = 0.0L, a3 = 0.0L;
        const double* x = w + k;
        for (int i = 0; i < t; ++i) {
            const long double h = taps[i];
            a0 += h * x[i];
            a1 += h * x[i + 1];
            a2 += h * x[i + 2];
            a3 += h * x[i + 3];
        }
        dst[k] = static_cast<double>(a0);
        dst[k + 1] = static_cast<double>(a1);
        dst[k + 2] = static_cast<double>(a2);
        dst[k + 3] = static_cast<double>(a3);
    }
    for (; k < n; ++k)
        dst[k] = TapSum(taps, w + k, t);
}

void FilterDirect(const double* src, double* dst, int n, FirState* s)
{
    const int t = s->tapCount;
    // w starts at the oldest of the t kept inputs, and new inputs go right after them at w + t.
    // Output k sums taps against w[k+1 .. k+t], whose last element is input k. Because the taps
    // are stored reversed, taps[t−1] = pTaps[0] meets the newest input.
    double* w = s->delay + s->delayPos;
    s->delayPos = 0;
    const int b = s->directBlock;
    // Short call: all inputs fit after the history in the delay buffer, and afterwards the last t
    // values are moved back to the buffer's start.
    if (n <= b) {
        CopyDoubles(src, w + t, n);
        TapSums(s->taps, w + 1, t, dst, n);
        fallback::vpsMove_64f(w + n, s->delay, t);
        return;
    }
    CopyDoubles(src, w + t, b);
    // directBlock is t rounded up to a multiple of 4, plus 1, so c is a multiple of 4 and TapSums
    // runs only whole groups here. Example: t = 5 gives b = 9 and c = 8, so outputs 0–7 read the
    // delay buffer. Since c ≥ t, every later window lies inside src: output c reads src[c−t+1 ..
    // c].
    const int c = b - 1;
    TapSums(s->taps, w + 1, t, dst, c);
    // The last t inputs become the next call's history; this step reads only src, so it can come
    // before the final sums.
    CopyDoubles(src + (n - t), s->delay, t);
    TapSums(s->taps, src + (c - t + 1), t, dst + c, n - c);
}

VpsStatus FilterBlock(const double* in, double* z, FirState* s)
{
    // One overlap-save block: a forward transform to Perm, a product with the taps' spectrum, then
    // an inverse transform back to real, in place.
    if (const VpsStatus st = dspFFTFwd_RToPerm_64f(in, z, s->spec, s->fftWork))
        return st;
    dspMulPerm_64f_I(s->tapsSpectrum, z, s->fftSize);
    return dspFFTInv_PermToR_64f(z, z, s->spec, s->fftWork);
}

VpsStatus FilterBlocks(const double* src, double* dst, int n, FirState* s)
{
    const int t = s->tapCount;
    const int g = s->fftSize;
    // Each FFT block of g values yields k = g − t + 1 valid outputs. Its first t − 1 values are
    // history, and their outputs, which the circular wrap corrupts, are dropped. Example: t = 32
    // and g = 128 give k = 97.
    const int k = g - t + 1;
    double* z = s->block;
    // The t − 1 most recent inputs start at delay + delayPos + 1, in the layout that vpsFIROne
    // keeps.
    CopyDoubles(s->delay + s->delayPos + 1, z, t - 1);
    s->delayPos = 0;
    if (n <= k) {
        CopyDoubles(src, z + (t - 1), n);
        // Saves the last t values of history plus input as the next history, before the transform
        // overwrites z.
        CopyDoubles(z + (n - 1), s->delay, t);
        std::fill(z + (t - 1 + n), z + g, 0.0);
        if (const VpsStatus st = FilterBlock(z, z, s))
            return st;
        CopyDoubles(z + (t - 1), dst, n);
        return StatusOk;
    }
    CopyDoubles(src, z + (t - 1), k);
    if (const VpsStatus st = FilterBlock(z, z, s))
        return st;
    CopyDoubles(z + (t - 1), dst, k);
    CopyDoubles(src + (n - t), s->delay, t);
    for (int p = k; p < n; p += k) {
        const double* in = src + (p - t + 1);
        const double* from = in;
        // Near the end fewer than g inputs remain from the window's start, so the window is copied
        // into z and zero-padded; otherwise the transform reads src directly.
        if (n - p < g) {
            const int avail = std::min(g, n - (p - t + 1));
            CopyDoubles(in, z, avail);
            std::fill(z + avail, z + g, 0.0);
            from = z;
        }
        if (const VpsStatus st = FilterBlock(from, z, s))
            return st;
        // The last block may give fewer than k outputs.
        CopyDoubles(z + (t - 1), dst + p, std::min(k, n - p));
    }
    return StatusOk;
}

}  // namespace

VpsStatus dspFIRInitAlloc_64f(FirState** ppState, const double* pTaps, int tapsLen, const double* pDlyLine,
                              std::uint32_t id) noexcept
{
    const std::int64_t t = tapsLen;
    FftSpec* spec = nullptr;
    int workSize = 0;
    std::int64_t g = 0;
    if (t >= 32) {
        // The FFT size is the next power of two above t, doubled: t = 32 gives order 7 and g =
        // 128, t = 100 gives order 8 and g = 256, so g > 2t always holds.
        const int order = std::bit_width(static_cast<std::uint32_t>(tapsLen)) + 1;
        if (const VpsStatus st = fallback::vpsFFTInitAlloc_R_64f(&spec, order, 2, 0))
            return st;
        if (const VpsStatus st = dspFFTGetBufSize_R_64f(spec, &workSize)) {
            fallback::vpsFFTFree_R_64f(spec);
            return st;
        }
        g = std::int64_t {1} << order;
    }
    const std::int64_t header = Up16(sizeof(FirState));
    const std::int64_t tapsBytes = Up16(8 * t);
    // This is at least 8(3t + 4) bytes, room for delayPos (at most t − 1) plus t kept inputs plus
    // directBlock (at most t + 4) new ones, the furthest that FilterDirect writes.
    const std::int64_t delayBytes = (24 * t + 47) & ~std::int64_t {15};
    const std::int64_t spectrumBytes = Up16(8 * g);
    const std::int64_t total =
        header + 16 + tapsBytes + delayBytes + 16 + spectrumBytes + workSize + spectrumBytes + kScratchBytes;
    auto* raw = static_cast<Vps8u*>(dspMallocBytes(total));
    if (!raw) {
        if (spec)
            fallback::vpsFFTFree_R_64f(spec);
        return StatusNoMemory;
    }
    auto* s = reinterpret_cast<FirState*>(raw);
    std::memset(s, 0, sizeof *s);
    Vps8u* p = raw + header + 16;
    s->id = id;
    s->taps = reinterpret_cast<double*>(p);
    p += tapsBytes;
    s->delay = reinterpret_cast<double*>(p);
    p += delayBytes;
    s->delayEnd = p;
    p += 16;
    s->tapCount = s->tapCount2 = tapsLen;
    s->directBlock = static_cast<std::int32_t>(((t + 3) & ~std::int64_t {3}) + 1);
    s->delayPos = 0;
    s->owned = 1;
    // Taps are stored reversed so that sums run against inputs oldest first. The initial delay
    // line is reversed the same way, and is zero without pDlyLine.
    for (std::int64_t i = 0; i < t; ++i)
        s->taps[i] = pTaps[t - 1 - i];
    for (std::int64_t i = 0; i < t; ++i)
        s->delay[i] = pDlyLine ? pDlyLine[t - 1 - i] : 0.0;
    // −1 marks a state without FFT, which sends vpsFIR_64f to the direct path.
    s->fftSize = -1;
    if (spec) {
        s->spec = spec;
        s->fftSize = static_cast<std::int32_t>(g);
        s->tapsSpectrum = reinterpret_cast<double*>(p);
        p += spectrumBytes;
        s->fftWork = workSize > 0 ? p : nullptr;
        s->fftWorkSize = workSize;
        p += workSize;
        s->block = reinterpret_cast<double*>(p);
        p += spectrumBytes;
        // The taps' spectrum uses the taps in their given order, zero-padded to g and transformed
        // in place into the Perm order that dspMulPerm_64f_I expects.
        CopyDoubles(pTaps, s->tapsSpectrum, t);
        std::fill(s->tapsSpectrum + t, s->tapsSpectrum + g, 0.0);
        // On failure both the spec and the state block are released, and ppState is left as it
        // was.
        if (const VpsStatus st = dspFFTFwd_RToPerm_64f(s->tapsSpectrum, s->tapsSpectrum, spec, s->fftWork)) {
            fallback::vpsFFTFree_R_64f(spec);
            dspFree(raw);
            return st;
        }
    }
    s->scratch = p;
    // Published only once the state is complete, so a failure leaves the caller's variable.
    *ppState = s;
    return StatusOk;
}

namespace fallback {

VpsStatus vpsFIRInitAlloc_64f(FirState** ppState, const double* pTaps, int tapsLen, const double* pDlyLine)
{
    if (!ppState || !pTaps)
        return StatusNullPointer;
    if (tapsLen <= 0)
        return StatusBadFirLength;
    return dspFIRInitAlloc_64f(ppState, pTaps, tapsLen, pDlyLine, kIdFirState);
}

VpsStatus vpsFIR_64f(const double* pSrc, double* pDst, int numIters, FirState* pState)
{
    if (!pState || !pSrc || !pDst)
        return StatusNullPointer;
    if (numIters <= 0)
        return StatusBadSize;
    // No operation makes multi-rate states, so there are no multi-rate kernels.
    if (pState->id != kIdFirState)
        return StatusWrongContext;
    // Short calls, and states without FFT, take the direct path.
    if (numIters < 512 || pState->fftSize <= 0) {
        FilterDirect(pSrc, pDst, numIters, pState);
        return StatusOk;
    }
    return FilterBlocks(pSrc, pDst, numIters, pState);
}

VpsStatus vpsFIRFree_64f(FirState* pState)
{
    if (!pState)
        return StatusNullPointer;
    if (pState->id != kIdFirState && pState->id != kIdFirState2)
        return StatusWrongContext;
    // A state that is not owned is left to its owner, and the status is OK.
    if (!pState->owned)
        return StatusOk;
    // The spec is a separate allocation from the state block and is freed first.
    if (pState->spec)
        fallback::vpsFFTFree_R_64f(pState->spec);
    dspFree(pState);
    return StatusOk;
}

VpsStatus vpsFIROne_64f(double src, double* pDstVal, FirState* pState)
{
    if (!pState || !pDstVal)
        return StatusNullPointer;
    if (pState->id != kIdFirState)
        return StatusWrongContext;
    const int t = pState->tapCount;
    int pos = pState->delayPos;
    // Each sample is written at pos and at pos + t, so the t values from delay + pos can be summed
    // without wrapping. Example with t = 3 and pos 0: the sample goes to delay[0] and delay[3],
    // pos becomes 1, and the sum reads delay[1..3], ending at the new sample.
    pState->delay[pos] = src;
    pState->delay[pos + t] = src;
    pos = pos + 1 == t ? 0 : pos + 1;
    pState->delayPos = pos;
    *pDstVal = TapSum(pState->taps, pState->delay + pos, t);
    return StatusOk;
}

}  // namespace fallback

}  // namespace dcs
