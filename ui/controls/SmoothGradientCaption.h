// What the captions of the smooth label, the LED label and the panel share: the brush
// their text is filled with (gradient kind, start and end colours and opacities, hatch
// style, picture) and the place Left and Top give a custom location. Each caption keeps
// its own colours, publishes these in its own order and says whom a change concerns.
// GUI thread only.
#pragma once

#include "ui/controls/SmGDIPPicture.h"
#include "ui/controls/StoreChanged.h"

#include <memory>

namespace dcs::smooth {

class TSmoothGradientCaption : public TPersistent, public TChangeNotifier<TSmoothGradientCaption> {
    DCS_CLASS(TSmoothGradientCaption, TPersistent)

    ~TSmoothGradientCaption() override;

    TSmGradientType GradientType() const { return FGradientType; }
    void SetGradientType(TSmGradientType V) { Change(FGradientType, V); }
    TSmGDIPPicture* Picture() const { return FPicture.get(); }
    TColor ColorStart() const { return FColorStart; }
    void SetColorStart(TColor V) { Change(FColorStart, V); }
    TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(TColor V) { Change(FColorEnd, V); }
    uint8_t OpacityStart() const { return FOpacityStart; }
    void SetOpacityStart(uint8_t V) { Change(FOpacityStart, V); }
    uint8_t OpacityEnd() const { return FOpacityEnd; }
    void SetOpacityEnd(uint8_t V) { Change(FOpacityEnd, V); }
    gdiplus::HatchStyle HatchStyle() const { return FHatchStyle; }
    void SetHatchStyle(gdiplus::HatchStyle V) { Change(FHatchStyle, V); }
    int Left() const { return FLeft; }
    void SetLeft(int V) { Change(FLeft, V); }
    int Top() const { return FTop; }
    void SetTop(int V) { Change(FTop, V); }

    // After every change of a setting, the picture's included.
    virtual void Changed() = 0;

protected:
    TSmoothGradientCaption(TColor ColorStart, TColor ColorEnd);
    // Copies the brush settings and the place, not the picture, without a notification.
    void AssignBrush(const TSmoothGradientCaption& Source);

    TSmGradientType FGradientType = gtVertical;
    std::unique_ptr<TSmGDIPPicture> FPicture;
    TColor FColorStart;
    TColor FColorEnd;
    gdiplus::HatchStyle FHatchStyle = HatchStyleHorizontal;
    uint8_t FOpacityStart = 255;
    uint8_t FOpacityEnd = 255;
    int FLeft = 0;
    int FTop = 0;
};

}  // namespace dcs::smooth
