// Where the parts of a glass button face go, worked out before anything is painted: the
// shadow, the plain or glass face with its glow and bevel, the box the caption is measured
// in, the caption and the picture. Pure arithmetic: the caption is measured through the
// caller's function, so it runs without a canvas.
#pragma once

#include "ui/controls/GDIPButton.h"

#include <functional>

namespace dcs::smooth {

struct TButtonFaceParams {
    int X = 0, Y = 0, Width = 0, Height = 0;
    // The room kept around the face (for a badge).
    int HSpacing = 0, VSpacing = 0;
    bool Shadow = false;
    bool Down = false;
    // Vertical text is drawn by the caller; its extents come as TextWidth and TextHeight.
    bool VerticalText = false;
    bool RightToLeft = false;
    int TextWidth = 0, TextHeight = 0;
    bool HasCaption = false;
    // The picture's drawn size; none when HasPicture is false.
    bool HasPicture = false;
    int PictureWidth = 0, PictureHeight = 0;
    // The face's settings.
    TGDIPButtonLayout Layout = blPictureLeft;
    TSmAlignment PictureAlignment = taRightJustify;
    int Spacing = 3;
    int ShiftDown = 1;
    bool WordWrap = true;
};

struct TButtonFaceLayout {
    // The face's size once the shadow has taken its room.
    int Width = 0, Height = 0;
    TGPRectF Shadow {};
    // The plain face.
    TGPRectF Face {};
    // The glass face: the dark band across the middle, the outline the two glows are cut
    // from, the boxes their gradients run over, and the bevel ring.
    int GlowDepth = 0;
    TGPRectF Band {};
    TRect Glow {};
    TGPRectF LowerGlow {}, UpperGlow {};
    TRect Bevel {};
    // Where the caption is measured and where it is drawn.
    TGPRectF CaptionBox {};
    TGPRectF Text {};
    TRect Picture {};
};

// The caption's extent (Width and Height of the result) laid out in a box.
using TCaptionMeasure = std::function<TGPRectF(const TGPRectF& Box)>;

// Measure runs once, for a horizontal caption only.
TButtonFaceLayout LayOutButtonFace(const TButtonFaceParams& Params, const TCaptionMeasure& Measure);

}  // namespace dcs::smooth
