/*
 * Fallback resize entries for 8-bit one-, three- and four-channel images, 16-bit one-channel
 * images and a centred four-channel variant. The plain entries go through Resize, which picks the
 * super-sampling kernel or the general driver from the interpolation and the factors. The centre
 * entry first asks dspResizeCenterRects for the covered destination rectangle, the source
 * rectangle and a subpixel shift, then makes the same choice. The five entries are listed in one
 * table that RegisterResizeEntries hands to the registrar.
 */
#include "dsp/resize/ResizeEntries.h"

#include "dsp/resize/ResizeCenterRects.h"
#include "dsp/resize/ResizeDriver.h"
#include "dsp/resize/ResizeSuper.h"

namespace dcs {

namespace {

bool ToSuper(int interpolation, double xFactor, double yFactor) noexcept
{
    return interpolation == InterpSuper && xFactor <= 1.0 && yFactor <= 1.0;
}

// C is passed as both stride and channels, since the pixels of these entries are packed with no
// unused element.
template <class T, int C>
VpsStatus Resize(const T* pSrc, VpiSize srcSize, int srcStep, VpiRect srcRoi, T* pDst, int dstStep, VpiSize dstRoiSize,
                 double xFactor, double yFactor, int interpolation) noexcept
{
    // Only Vps8u and Vps16u are instantiated, so a one-byte element means kResize8u and anything
    // else means kResize16u.
    constexpr int type = sizeof(T) == 1 ? kResize8u : kResize16u;
    if (ToSuper(interpolation, xFactor, yFactor))
        return dspResizeSuper(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor, C, C, type,
                              0);
    // Plain entries carry no subpixel shift; only the centre entry passes nonzero xShift and
    // yShift.
    return dspResize(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor, 0.0, 0.0, C, C, type,
                     0, interpolation);
}

}  // namespace

namespace fallback {

VpsStatus vpiResize_8u_C3R(const Vps8u* pSrc, VpiSize srcSize, int srcStep, VpiRect srcRoi, Vps8u* pDst, int dstStep,
                           VpiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    return Resize<Vps8u, 3>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

VpsStatus vpiResize_8u_C4R(const Vps8u* pSrc, VpiSize srcSize, int srcStep, VpiRect srcRoi, Vps8u* pDst, int dstStep,
                           VpiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    return Resize<Vps8u, 4>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

VpsStatus vpiResize_8u_C1R(const Vps8u* pSrc, VpiSize srcSize, int srcStep, VpiRect srcRoi, Vps8u* pDst, int dstStep,
                           VpiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    return Resize<Vps8u, 1>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

VpsStatus vpiResize_16u_C1R(const Vps16u* pSrc, VpiSize srcSize, int srcStep, VpiRect srcRoi, Vps16u* pDst, int dstStep,
                            VpiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    return Resize<Vps16u, 1>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor,
                             interpolation);
}

VpsStatus vpiResizeCenter_8u_C4R(const Vps8u* pSrc, VpiSize srcSize, int srcStep, VpiRect srcRoi, Vps8u* pDst,
                                 int dstStep, VpiSize dstRoiSize, double xFactor, double yFactor, double xCenter,
                                 double yCenter, int interpolation)
{
    // Checked before the rectangle offset is added, because pointer arithmetic on a null pDst
    // cannot be relied on.
    if (!pDst)
        return StatusNullPointer;
    VpiRect dstRect {}, srcRect {};
    double xShift = 0.0, yShift = 0.0;
    // Any nonzero status from the rectangle computation is returned as it is, before either kernel
    // runs.
    if (VpsStatus st = dspResizeCenterRects(srcSize, srcRoi, dstRoiSize, xFactor, yFactor, xCenter, yCenter, &dstRect,
                                            &srcRect, &xShift, &yShift))
        return st;
    // An empty rectangle is reported by the driver before it looks at the pointer.
    if (dstRect.width > 0 && dstRect.height > 0)
        pDst += static_cast<std::ptrdiff_t>(dstRect.x) * 4 + static_cast<std::ptrdiff_t>(dstRect.y) * dstStep;
    // The kernels get the covered rectangle's size with pDst already at its top-left corner, at 4
    // bytes per pixel. For example, x 10, y 2 and dstStep 1024 move pDst 40 + 2048 bytes on.
    // dstRoiSize serves only to find that rectangle.
    const VpiSize size {dstRect.width, dstRect.height};
    if (ToSuper(interpolation, xFactor, yFactor))
        return dspResizeSuper(pSrc, srcSize, srcStep, srcRect, pDst, dstStep, size, xFactor, yFactor, 4, 4, kResize8u,
                              0);
    return dspResize(pSrc, srcSize, srcStep, srcRect, pDst, dstStep, size, xFactor, yFactor, xShift, yShift, 4, 4,
                     kResize8u, 0, interpolation);
}

}  // namespace fallback

namespace {
// Each DCS_DSP_ENTRY names one fallback function, and RegisterResizeEntries adds all five in a
// single call.
constexpr DspEntryDef kResizeEntries[] = {
    DCS_DSP_ENTRY(vpiResize_8u_C3R),  DCS_DSP_ENTRY(vpiResize_8u_C4R),       DCS_DSP_ENTRY(vpiResize_8u_C1R),
    DCS_DSP_ENTRY(vpiResize_16u_C1R), DCS_DSP_ENTRY(vpiResizeCenter_8u_C4R),
};
}  // namespace

void RegisterResizeEntries(DspRegistrar& r) { r.Add(kResizeEntries); }

}  // namespace dcs
