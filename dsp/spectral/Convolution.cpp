/*
 * Computes the full linear convolution of two real double sequences into len1+len2-1 outputs.
 * ConvPath chooses one of three methods. The direct method sums products in cache-sized chunks.
 * The single-FFT method multiplies both zero-padded transforms once. The block method uses
 * overlap-save: it transforms the shorter input once and reuses it for each block of the longer
 * one.
 */
#include "dsp/spectral/Convolution.h"

#include <algorithm>
#include <cstring>

#include "dsp/spectral/SpectralPaths.h"
#include "dsp/spectral/SpectralScratchInternal.h"
#include "dsp/spectral/SpectrumProducts.h"

namespace dcs {

namespace {

// Accumulates in the destination, each sum rounded when stored; the longer input is
// walked in chunks so the part of the destination being summed stays in cache.
void ConvDirect(const double* a, std::int64_t la, const double* b, std::int64_t lb, double* dst)
{
    constexpr std::int64_t kChunk = 4096;
    // dst holds la+lb-1 values. The first lb-1 are cleared up front, and each chunk clears the c
    // entries that first become reachable at its end, so every entry is zeroed just before its
    // first add. With la=5, lb=3 and one chunk, dst[0..1] and then dst[2..6] are cleared.
    std::fill(dst, dst + (lb - 1), 0.0);
    for (std::int64_t c0 = 0; c0 < la; c0 += kChunk) {
        const std::int64_t c = std::min(kChunk, la - c0);
        std::fill(dst + c0 + lb - 1, dst + c0 + lb - 1 + c, 0.0);
        for (std::int64_t i = 0; i < lb; ++i) {
            const double bi = b[i];
            double* out = dst + c0 + i;
            const double* in = a + c0;
            for (std::int64_t j = 0; j < c; ++j)
                out[j] += in[j] * bi;
        }
    }
}

VpsStatus ConvSingle(const double* a, int la, const double* b, int lb, double* dst, const SpectralPath& p)
{
    SpectralScratch s;
    if (const VpsStatus st = s.MakeSpec(false, p.order))
        return st;
    const int g = static_cast<int>(p.fftSize);
    // The size is in bytes for two arrays of g doubles, x and y.
    if (!s.AllocBlockWithWork(std::int64_t {16} * g))
        return StatusNoMemory;
    double* x = static_cast<double*>(s.block);
    double* y = x + g;
    CopyPadded(a, la, x, g);
    CopyPadded(b, lb, y, g);
    if (const VpsStatus st = dspFFTFwd_RToPerm_64f(x, x, s.spec, s.work))
        return st;
    if (const VpsStatus st = dspFFTFwd_RToPerm_64f(y, y, s.spec, s.work))
        return st;
    // The product lands in y, which is then inverted; only the first la+lb-1 of its g outputs are
    // copied out.
    dspMulPerm_64f_I(x, y, g);
    const VpsStatus st = dspFFTInv_PermToR_64f(y, y, s.spec, s.work);
    if (st == StatusOk)
        std::memcpy(dst, y, (std::size_t {static_cast<unsigned>(la)} + lb - 1) * sizeof(double));
    return st;
}

VpsStatus ConvBlocks(const double* a, int la, const double* b, int lb, double* dst, const SpectralPath& p)
{
    SpectralScratch s;
    if (const VpsStatus st = s.MakeSpec(false, p.order))
        return st;
    const int g = static_cast<int>(p.fftSize);
    const std::int64_t k = p.blockOutputs;
    if (!s.AllocBlockWithWork(std::int64_t {16} * g + 8))
        return StatusNoMemory;
    double* h = static_cast<double*>(s.block);
    double* z = h + g;
    CopyPadded(b, lb, h, g);
    // The kernel is transformed once. The multiply below writes into z, so h stays unchanged for
    // every block.
    if (const VpsStatus st = dspFFTFwd_RToPerm_64f(h, h, s.spec, s.work))
        return st;
    const std::int64_t total = std::int64_t {la} + lb - 1;
    for (std::int64_t pos = 0; pos < total; pos += k) {
        // After the first block, each block also carries the lb-1 input samples before pos, so
        // z[u] is the complete sum for dst[pos]. The first block has no earlier input and starts
        // at u=0.
        const std::int64_t u = pos == 0 ? 0 : lb - 1;
        // Near the end fewer than u+k samples remain and the rest of z is zero padding. Because
        // pos < la+lb-1, n stays at least 1 even once pos passes la.
        const std::int64_t n = std::min(la - pos + u, u + k);
        CopyPadded(a + (pos - u), n, z, g);
        if (const VpsStatus st = dspFFTFwd_RToPerm_64f(z, z, s.spec, s.work))
            return st;
        dspMulPerm_64f_I(h, z, g);
        if (const VpsStatus st = dspFFTInv_PermToR_64f(z, z, s.spec, s.work))
            return st;
        // The last block copies only the total-pos values still missing.
        std::memcpy(dst + pos, z + u, static_cast<std::size_t>(std::min(k, total - pos)) * sizeof(double));
    }
    return StatusOk;
}

}  // namespace

namespace fallback {

VpsStatus vpsConv_64f(const double* pSrc1, int len1, const double* pSrc2, int len2, double* pDst)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return StatusNullPointer;
    if (len1 <= 0 || len2 <= 0)
        return StatusBadSize;
    // The longer input is A; equal lengths keep source 1 as A.
    const double* a = pSrc1;
    const double* b = pSrc2;
    int la = len1, lb = len2;
    // Source 1 is swapped only when strictly shorter, so ConvPath and all three methods see la >=
    // lb. pDst must hold len1+len2-1 values.
    if (len1 < len2) {
        std::swap(a, b);
        std::swap(la, lb);
    }
    const SpectralPath p = ConvPath(la, lb);
    switch (p.method) {
    case SpectralMethod::Direct: ConvDirect(a, la, b, lb, pDst); return StatusOk;
    case SpectralMethod::Fft: return ConvSingle(a, la, b, lb, pDst, p);
    case SpectralMethod::Blocks: break;
    }
    return ConvBlocks(a, la, b, lb, pDst, p);
}

}  // namespace fallback

}  // namespace dcs
