/*
 * Paints one fill area, or builds a brush for filling text, from a gradient kind, two colours and
 * two opacities. PaintGradientFill turns both colours into ARGB values and picks a brush by kind.
 * It fills the path or the rectangle through FillArea, then strokes an outline when a border
 * colour is set. NewTextBrush instead returns a new brush, which the caller must free.
 */
#include "ui/controls/GradientFill.h"

#include "ui/controls/SmGDIPPicture.h"

namespace dcs::smooth {

namespace {
// UsePath alone decides the shape; when it is set, Path must point to a path.
void FillArea(const TGradientFillParams& p, TGPBrush* brush)
{
    if (p.UsePath)
        p.Graphics->FillPath(brush, p.Path);
    else
        p.Graphics->FillRectangle(brush, p.R);
}
}  // namespace

void PaintGradientFill(const TGradientFillParams& p)
{
    const ARGB start = ARGBFromColor(p.Opacity, p.Color);
    const ARGB end = ARGBFromColor(p.OpacityTo, p.ColorTo);
    // Linear brushes span R grown by one pixel on every side, e.g. R at (10,10) sized 100x20 gives
    // (9,9) sized 102x22.
    const TGPRectF grown {p.R.X - 1, p.R.Y - 1, p.R.Width + 2, p.R.Height + 2};
    switch (p.GradientType) {
    case gtSolid: {
        TGPSolidBrush b(start);
        FillArea(p, &b);
        break;
    }
    case gtVertical:
    case gtHorizontal:
    case gtForwardDiagonal:
    case gtBackwardDiagonal: {
        // Indexed by the kind's distance from gtVertical, so these four enum values must stay
        // consecutive and in this order.
        static const LinearGradientMode kMode[] = {LinearGradientModeVertical, LinearGradientModeHorizontal,
                                                   LinearGradientModeForwardDiagonal,
                                                   LinearGradientModeBackwardDiagonal};
        TGPLinearGradientBrush b(grown, start, end, kMode[p.GradientType - gtVertical]);
        b.SetGammaCorrection(true);
        FillArea(p, &b);
        // The mirror line is always a rectangle across R's top, even when the fill used the path.
        if (p.Mirror) {
            TGPSolidBrush line(start);
            p.Graphics->FillRectangle(&line, TGPRectF {p.R.X, p.R.Y, p.R.Width, 1});
        }
        break;
    }
    case gtAngle: {
        TGPLinearGradientBrush b(grown, start, end, REAL(p.Angle), true);
        b.SetGammaCorrection(true);
        FillArea(p, &b);
        break;
    }
    case gtHatch: {
        TGPHatchBrush b(p.HatchStyle, start, end);
        FillArea(p, &b);
        break;
    }
    case gtTexture:
        // A texture kind with no picture fills nothing, but the outline below is still drawn.
        if (p.Picture) {
            if (p.UsePath)
                p.Picture->FillPath(p.Graphics, p.Path);
            else
                p.Picture->FillRect(p.Graphics, p.R);
        }
        break;
    default: break;
    }
    if (p.BorderColor != clNone) {
        // The outline takes Opacity, the start opacity, and never OpacityTo.
        TGPPen pen(ARGBFromColor(p.Opacity, p.BorderColor), REAL(p.BorderWidth));
        pen.SetDashStyle(p.BorderStyle);
        if (p.UsePath)
            p.Graphics->DrawPath(&pen, p.Path);
        else
            p.Graphics->DrawRectangle(&pen, p.R);
    }
}

TGPBrush* NewTextBrush(TSmGradientType Type, ARGB Start, ARGB End, const TGPRectF& Box, HatchStyle Hatch,
                       TSmGDIPPicture* Picture)
{
    const REAL X = Box.X, Y = Box.Y, W = Box.Width, H = Box.Height;
    switch (Type) {
    case gtSolid: return new TGPSolidBrush(Start);
    case gtVertical: return new TGPLinearGradientBrush(TGPPointF {X, Y}, TGPPointF {X, Y + H}, Start, End);
    case gtHorizontal: return new TGPLinearGradientBrush(TGPPointF {X, Y}, TGPPointF {X + W, Y}, Start, End);
    case gtForwardDiagonal: return new TGPLinearGradientBrush(TGPPointF {X, Y}, TGPPointF {X + W, Y + H}, Start, End);
    // The backward diagonal runs from bottom left to top right with End first, so Start lands on
    // the top right corner.
    case gtBackwardDiagonal: return new TGPLinearGradientBrush(TGPPointF {X, Y + H}, TGPPointF {X + W, Y}, End, Start);
    case gtHatch: return new TGPHatchBrush(Hatch, Start, End);
    // Without a picture the caller gets null and must handle it.
    case gtTexture: return Picture ? Picture->CreateTextureBrush(WrapModeTile) : nullptr;
    default: return nullptr;
    }
}

}  // namespace dcs::smooth
