/*
 * Plans and runs one resize call. ResizePlan::Build checks the request, lowers the interpolation
 * for small sources and fits the ROI and destination. It then fills per-axis tables through
 * dspResizeAxis: for each destination column and row, the element offset of its first tap and its
 * fraction, as a float or as Q14 weights. For cubic it adds a table of row-pass coefficients, for
 * Lanczos two weight tables, and it allocates the filtered-row buffers; every block is kept by the
 * plan and freed by its destructor, so an early return leaves nothing allocated. dspResize then
 * calls the kernel that ResizeKernelIndex picks from ResizeKernelTable, passing the finished
 * ResizeKernelArgs.
 */
#include "dsp/resize/ResizeDriver.h"

#include <algorithm>

#include "dsp/DspCore.h"
#include "dsp/resize/LanczosWeights.h"
#include "dsp/resize/ResizeChecksInternal.h"
#include "dsp/resize/ResizeCubic.h"
#include "dsp/resize/ResizeLanczos.h"
#include "dsp/resize/ResizeLinear.h"
#include "dsp/resize/ResizeNearest.h"

namespace dcs {

// Groups of three ordered 8u, 16u, 32f: nearest C3, C1 and C4, then a multi-channel and a
// single-channel group for linear, cubic, Lanczos and inner Lanczos in turn.
const ResizeKernel ResizeKernelTable[33] = {
    dspResizeNearest_8u_C3,      dspResizeNearest_16u_C3,      dspResizeNearest_32f_C3,
    dspResizeNearest_8u_C1,      dspResizeNearest_16u_C1,      dspResizeNearest_32f_C1,
    dspResizeNearest_8u_C4,      dspResizeNearest_16u_C4,      dspResizeNearest_32f_C4,
    dspResizeLinear_8u_Cn,       dspResizeLinear_16u_Cn,       dspResizeLinear_32f_Cn,
    dspResizeLinear_8u_C1,       dspResizeLinear_16u_C1,       dspResizeLinear_32f_C1,
    dspResizeCubic_8u_Cn,        dspResizeCubic_16u_Cn,        dspResizeCubic_32f_Cn,
    dspResizeCubic_8u_C1,        dspResizeCubic_16u_C1,        dspResizeCubic_32f_C1,
    dspResizeLanczos_8u_Cn,      dspResizeLanczos_16u_Cn,      dspResizeLanczos_32f_Cn,
    dspResizeLanczos_8u_C1,      dspResizeLanczos_16u_C1,      dspResizeLanczos_32f_C1,
    dspResizeLanczosInner_8u_Cn, dspResizeLanczosInner_16u_Cn, dspResizeLanczosInner_32f_Cn,
    dspResizeLanczosInner_8u_C1, dspResizeLanczosInner_16u_C1, dspResizeLanczosInner_32f_C1,
};

int ResizeKernelIndex(int interpolation, int type, int channels) noexcept
{
    switch (interpolation) {
    // Nearest: one channel adds 3, four channels add 6, and any other count takes the C3 group;
    // e.g. type 1 with 4 channels gives 7, which is dspResizeNearest_16u_C4.
    case InterpNearest: return type + (channels == 1 ? 3 : (channels == 4 ? 6 : 0));
    case InterpLinear: return 9 + type + (channels == 1 ? 3 : 0);
    // Cubic 32f (type 2) with one channel gives 15 + 2 + 3 = 20, which is dspResizeCubic_32f_C1.
    case InterpCubic: return 15 + type + (channels == 1 ? 3 : 0);
    // Any other interpolation falls into the Lanczos groups starting at 21.
    default: return 21 + type + (channels == 1 ? 3 : 0);
    }
}

void dspResizeAxis(int interpolation, int type, bool columns, long double start, double step, int count, int origin,
                   int srcSize, int roiLen, std::ptrdiff_t scale, std::ptrdiff_t* index, void* fractions) noexcept
{
    const int last = srcSize - origin - 1;  // ROI-relative index of the image's last one
    const bool q14 = interpolation == InterpLinear && type != kResize32f;
    auto* weights = static_cast<Vps16u*>(fractions);
    auto* t = static_cast<float*>(fractions);
    long double pos = start;
    for (int j = 0; j < count; ++j, pos += step) {
        // Negative positions, which shifts can produce, clamp to the first pixel.
        int k = std::max(0, ResizeTrunc(pos + kResizeEpsilon));
        if (interpolation == InterpNearest) {
            // A destination raised to one pixel may land one past the ROI: take its last.
            index[j] = std::min(k, roiLen - 1) * scale;
            continue;
        }
        // Shifted positions may run past the image by less than a pixel; such a pixel
        // takes the edge value, as the image's last pixel exactly.
        const bool beyond = k > last;
        k = std::min(k, last);
        // For a pixel beyond the image, frac exceeds 1 until the branches below replace it.
        long double frac = pos - k;
        if (interpolation == InterpLinear) {
            // Linear at the last pixel interpolates the pair last-1, last with full weight on the
            // right; e.g. with last 9, pos 9.3 becomes k 8 and frac 1, which yields pixel 9.
            if (k == last) {
                --k;
                frac = 1.0L;
            }
            if (q14) {
                // Q14: frac 0.25 gives w 4096; columns store the pair (12288, 4096), rows store
                // only w, and frac 1 gives 16384, which still fits in 16 bits.
                const auto w = static_cast<Vps16u>(ResizeTrunc(frac * 16384.0L + kResizeEpsilon));
                if (columns) {
                    weights[2 * j] = static_cast<Vps16u>(16384 - w);
                    weights[2 * j + 1] = w;
                } else {
                    weights[j] = w;
                }
            } else {
                t[j] = static_cast<float>(frac);
            }
        } else if (interpolation == InterpCubic) {
            const int r = origin + k;
            // Cubic taps are k-1 .. k+2, and r is the image coordinate of k; at the last pixel the
            // taps shift onto the last four pixels and t = 2 lands on tap k+2, where the cubic
            // passes through that sample (c1 3, c2 3, c3 1).
            if (r == srcSize - 1) {
                k -= 2;
                frac = 2.0L;
            } else {
                // At the first pixel the taps move right to 0 .. 3 and t falls in [-1, 0); at the
                // second-to-last they move left to end on the last pixel and t lies in [1, 2).
                // Lowered keeps at least four pixels for cubic, so the four taps fit.
                k += r == 0 ? 1 : (r == srcSize - 2 ? -1 : 0);
                frac = pos - k;
            }
            t[j] = static_cast<float>(frac);
        } else {
            // Lanczos: a pixel beyond the image is centred on the last pixel with fraction 0.
            t[j] = beyond ? 0.0f : static_cast<float>(frac);
        }
        // Offsets are in elements: scale is the pixel stride for columns and the source step for
        // rows.
        index[j] = k * scale;
    }
}

ResizePlan::~ResizePlan()
{
    for (int i = 0; i < blockCount_; ++i)
        dspFree(blocks_[i]);
}

void* ResizePlan::Keep(void* block) noexcept
{
    // Null blocks are not recorded, so the destructor frees only real allocations, and a failed
    // Alloc simply returns null for Build to report.
    if (block)
        blocks_[blockCount_++] = block;
    return block;
}

void* ResizePlan::Alloc(std::int64_t bytes) noexcept { return Keep(dspMallocBytes(bytes)); }

namespace {

// Interpolations step down by the smaller source side, checked in order so they cascade: Lanczos
// with a side of 3 becomes cubic and then linear, and a side of 1 always gives nearest.
int Lowered(int interpolation, VpiSize src) noexcept
{
    const int least = std::min(src.width, src.height);
    if (least < 8 && interpolation == InterpLanczos)
        interpolation = InterpCubic;
    if (least < 4 && interpolation == InterpCubic)
        interpolation = InterpLinear;
    if (least < 2)
        interpolation = InterpNearest;
    return interpolation;
}

double Step(int interpolation, int roiLen, double factor) noexcept
{
    // Nearest steps one destination pixel's width in source pixels; factor 2 gives 0.5.
    if (interpolation == InterpNearest)
        return 1.0 / factor;
    // The others map the first and last destination pixels onto the first and last ROI pixels:
    // roiLen 10 at factor 2 gives 9 / 19 ≈ 0.474. A destination of at most one pixel gets 0, which
    // avoids a zero or negative divisor.
    const long double scaled = static_cast<long double>(roiLen) * factor;
    return scaled > 1.0L ? static_cast<double>((roiLen - 1) / (scaled - 1.0L)) : 0.0;
}

}  // namespace

VpsStatus ResizePlan::Build(const ResizeRequest& r) noexcept
{
    if (VpsStatus st = ResizeCheckArgs(r.src, r.srcSize, r.roi, r.dst, r.dstSize, r.xFactor, r.yFactor))
        return st;
    if (r.interpolation != InterpNearest && r.interpolation != InterpLinear && r.interpolation != InterpCubic &&
        r.interpolation != InterpLanczos)
        return StatusBadInterpolation;
    // Lowering uses the full source size, not the ROI.
    interpolation = Lowered(r.interpolation, r.srcSize);
    roi = r.roi;
    VpiSize eff {};
    // ResizeFit can adjust roi in place, and it returns the effective destination size that every
    // table below uses.
    if (VpsStatus st = ResizeFit(r.srcSize, &roi, r.dstSize, r.xFactor, r.yFactor, &eff))
        return st;
    const int dstW = eff.width;
    const int dstH = eff.height;
    xStep = Step(interpolation, roi.width, r.xFactor);
    yStep = Step(interpolation, roi.height, r.yFactor);

    // Element size as a shift for 1, 2 or 4 bytes, so the steps become element counts.
    const int elemShift = r.type == kResize8u ? 0 : (r.type == kResize16u ? 1 : 2);
    args.srcStep = r.srcStep >> elemShift;
    args.dstStep = r.dstStep >> elemShift;
    args.dstW = dstW;
    args.dstH = dstH;

    // Each offset takes 8 bytes, and the size is computed in 64-bit arithmetic; colIndex is
    // allocated only after rowIndex succeeds, so one null check covers both.
    auto* rowIndex = static_cast<std::ptrdiff_t*>(Alloc(std::int64_t {8} * dstH));
    auto* colIndex = rowIndex ? static_cast<std::ptrdiff_t*>(Alloc(std::int64_t {8} * dstW)) : nullptr;
    if (!colIndex)
        return StatusNoMemory;
    args.rowIndex = rowIndex;
    args.colIndex = colIndex;

    const bool nearest = interpolation == InterpNearest;
    const bool q14 = interpolation == InterpLinear && r.type != kResize32f;
    void* rowFractions = nullptr;
    void* colFractions = nullptr;
    if (!nearest) {
        // Q14 tables hold 16-bit weights, two per column in the column table; the others hold
        // 4-byte floats.
        const auto table = [&](std::int64_t n) { return q14 ? Keep(dspMalloc_16s(n)) : Alloc(4 * n); };
        rowFractions = table(dstH);
        colFractions = rowFractions ? table(q14 ? std::int64_t {2} * dstW : dstW) : nullptr;
        if (!colFractions)
            return StatusNoMemory;
    }
    // Nearest samples the centre of each destination pixel's footprint: factor 2 gives step 0.5
    // and a start of 0.25 plus the shift.
    const long double xStart = r.xShift + (nearest ? 0.5L * xStep : 0.0L);
    const long double yStart = r.yShift + (nearest ? 0.5L * yStep : 0.0L);
    dspResizeAxis(interpolation, r.type, true, xStart, xStep, dstW, roi.x, r.srcSize.width, roi.width,
                  r.channels != 1 ? r.stride : 1, colIndex, colFractions);
    dspResizeAxis(interpolation, r.type, false, yStart, yStep, dstH, roi.y, r.srcSize.height, roi.height, args.srcStep,
                  rowIndex, rowFractions);
    args.rowFractions = rowFractions;
    args.colFractions = colFractions;

    if (interpolation == InterpCubic) {
        // The row passes' coefficients, once per destination column for the whole call.
        auto* coeffs = static_cast<double*>(Alloc(std::int64_t {24} * dstW));
        if (!coeffs)
            return StatusNoMemory;
        const auto* t = static_cast<const float*>(colFractions);
        for (int j = 0; j < dstW; ++j) {
            const CubicCoeffs k(t[j]);
            coeffs[j] = k.c1;
            coeffs[dstW + j] = k.c2;
            coeffs[2 * static_cast<std::ptrdiff_t>(dstW) + j] = k.c3;
        }
        args.colCubic = coeffs;
    }

    if (interpolation == InterpLanczos) {
        // Six floats per destination position on each axis, computed from that axis's fractions.
        auto* rowWeights = static_cast<float*>(Alloc(std::int64_t {24} * dstH));
        auto* colWeights = rowWeights ? static_cast<float*>(Alloc(std::int64_t {24} * dstW)) : nullptr;
        if (!colWeights)
            return StatusNoMemory;
        dspLanczosWeights(static_cast<const float*>(colFractions), dstW, colWeights);
        dspLanczosWeights(static_cast<const float*>(rowFractions), dstH, rowWeights);
        args.rowWeights = rowWeights;
        args.colWeights = colWeights;
    }

    // One buffer per filtered source row that the column pass combines: 2 for linear, 4 for cubic,
    // 6 for Lanczos, none for nearest.
    const int buffers = interpolation == InterpLinear ? 2 : (interpolation == InterpCubic ? 4 : (nearest ? 0 : 6));
    const std::int64_t perPixel = r.channels == 1 ? 1 : (r.channels == 3 ? 3 : 4);
    // Each buffer holds dstW + 4 pixels of 1, 3 or 4 elements, at 2 bytes per element for Q14 and
    // 4 otherwise.
    const std::int64_t elements = perPixel * (dstW + std::int64_t {4});
    for (int i = 0; i < buffers; ++i) {
        args.buffers[i] = Alloc(elements * (q14 ? 2 : 4));
        if (!args.buffers[i])
            return StatusNoMemory;
    }

    const int elemSize = 1 << elemShift;
    // Moves the source pointer to the ROI origin in bytes: roi.y rows of srcStep, plus roi.x
    // pixels of stride elements.
    args.src = static_cast<const char*>(r.src) + static_cast<std::ptrdiff_t>(roi.y) * r.srcStep +
        static_cast<std::ptrdiff_t>(roi.x) * r.stride * elemSize;
    args.dst = r.dst;
    args.roiX = roi.x;
    args.roiY = roi.y;
    // Pixels from the ROI origin to the image's right and bottom edges.
    args.restW = r.srcSize.width - roi.x;
    args.restH = r.srcSize.height - roi.y;
    // Only the vertical factor sets upscale.
    args.upscale = r.yFactor >= 1.0 ? 1 : 0;
    args.stride = r.stride;
    args.channels = r.channels;
    kernelIndex = ResizeKernelIndex(interpolation, r.type, r.channels);
    return StatusOk;
}

VpsStatus dspResize(const void* pSrc, VpiSize srcSize, int srcStep, VpiRect roi, void* pDst, int dstStep,
                    VpiSize dstSize, double xFactor, double yFactor, double xShift, double yShift, int stride,
                    int channels, int type, int planar, int interpolation) noexcept
{
    const ResizeRequest request {pSrc,    srcSize, srcStep, roi,    pDst,     dstStep, dstSize, xFactor,
                                 yFactor, xShift,  yShift,  stride, channels, type,    planar,  interpolation};
    ResizePlan plan;
    // On failure the plan's destructor frees whatever Build allocated.
    if (VpsStatus st = plan.Build(request))
        return st;
    // The plan and all its tables stay alive until return, for the whole kernel run.
    ResizeKernelTable[plan.kernelIndex](plan.args);
    return StatusOk;
}

}  // namespace dcs
