/*
 * Holds the brush and place settings shared by the captions and forwards a change of the picture
 * to the derived class's Changed, so a picture edit is reported like a setting change. AssignBrush
 * copies plain fields only.
 */
#include "ui/controls/SmoothGradientCaption.h"

namespace dcs::smooth {

TSmoothGradientCaption::TSmoothGradientCaption(TColor ColorStart, TColor ColorEnd)
    : FPicture(std::make_unique<TSmGDIPPicture>()), FColorStart(ColorStart), FColorEnd(ColorEnd)
{
    // Without this hook, editing the picture would not reach the caption's owner.
    FPicture->OnChange = [this](TObject*) { Changed(); };
}

TSmoothGradientCaption::~TSmoothGradientCaption() = default;

void TSmoothGradientCaption::AssignBrush(const TSmoothGradientCaption& Source)
{
    FGradientType = Source.FGradientType;
    FColorStart = Source.FColorStart;
    FColorEnd = Source.FColorEnd;
    FHatchStyle = Source.FHatchStyle;
    FOpacityStart = Source.FOpacityStart;
    FOpacityEnd = Source.FOpacityEnd;
    FLeft = Source.FLeft;
    FTop = Source.FTop;
}

}  // namespace dcs::smooth
