/*
 * Lays out a button face from its parameters: the shadow, the frame's face, glow and bevel
 * rectangles, the caption's box and rectangle, and the picture's rectangle. LayOutButtonFace runs
 * the steps in order. It first takes the shadow's room off the size, and then LayOutFrame and
 * CaptionBox work from the smaller size. The Measure callback sizes a horizontal caption within
 * the caption box. The caption's origin then places the picture when the face has both, and the
 * picture's position in turn moves the caption's drawing rectangle.
 */
#include "ui/controls/ButtonFaceLayout.h"

#include <algorithm>

namespace dcs::smooth {

namespace {

// The face, glow and bevel rectangles of a face x, y, w, h.
void LayOutFrame(const TButtonFaceParams& S, TButtonFaceLayout& L)
{
    const int x = S.X, y = S.Y, HS = S.HSpacing, VS = S.VSpacing, W = L.Width, H = L.Height;
    L.Face = TGPRectF {REAL(x + HS), REAL(y + VS), REAL(W - 2 * HS - 1), REAL(H - 2 * VS - 1)};
    // With H = 30, h6 = 5 and half = 15, so the band starts 10 pixels down and is 10 high, centred
    // on the middle line.
    const int h6 = H / 6, half = H / 2;
    L.GlowDepth = h6;
    L.Band = TGPRectF {REAL(x + HS), REAL(y + half - h6), REAL(W - 2 * HS - 1), REAL(2 * h6)};
    L.Glow = TRect {x + HS, y + VS, x + W - 1 - HS, y + half};
    L.LowerGlow = TGPRectF {REAL(x + HS - 1), REAL(y + half - h6 - 1), REAL(W - 2 * HS + 1), REAL(half + h6 + 2)};
    L.UpperGlow = TGPRectF {REAL(x + HS - 1), REAL(y + VS - 1), REAL(W - 2 * HS + 1), REAL(half + 3)};
    L.Bevel = TRect {x + HS, y + VS + 1, x + W - 1 - HS, y + H - VS - 1};
}

// The box the caption is measured in: shifted when down, narrowed for the picture beside
// or over it (an odd spacing takes one more pixel).
TGPRectF CaptionBox(const TButtonFaceParams& S, TGDIPButtonLayout layout, int W, int H)
{
    TGPRectF rect {REAL(S.X + S.HSpacing), REAL(S.Y + S.VSpacing), REAL(W - 2 * S.HSpacing), REAL(H - 2 * S.VSpacing)};
    if (!S.HasCaption)
        return rect;
    if (S.Down) {
        rect.X += REAL(S.ShiftDown);
        rect.Y += REAL(S.ShiftDown);
    }
    // Four pixels come off the width whenever there is a caption, picture or not; the picture's
    // share is only taken when there is one.
    rect.Width -= 4;
    if (S.HasPicture) {
        rect.X += 2;
        if (layout == blPictureLeft || layout == blPictureRight)
            rect.Width -= REAL(S.PictureWidth + S.Spacing);
        else if (layout == blPictureBottom || layout == blPictureTop)
            rect.Height -= REAL(S.PictureHeight + S.Spacing);
        if (S.Spacing % 2 != 0)
            rect.Width -= 1;
    }
    return rect;
}

}  // namespace

TButtonFaceLayout LayOutButtonFace(const TButtonFaceParams& S, const TCaptionMeasure& Measure)
{
    TButtonFaceLayout L;
    const int x = S.X, y = S.Y, HS = S.HSpacing, VS = S.VSpacing, PW = S.PictureWidth, PH = S.PictureHeight;
    const int Spacing = S.Spacing;
    // With vertical text the placement below uses the layout turned by TurnedLayout. The caption's
    // final rectangle further down goes by S.Layout instead.
    const TGDIPButtonLayout layout = S.VerticalText ? TurnedLayout(S.Layout, S.RightToLeft) : S.Layout;
    L.Width = S.Width;
    L.Height = S.Height;
    if (S.Shadow) {
        // The shadow is computed from the full size, before the size shrinks by 6 and 4.
        // LayOutFrame reads L.Width and L.Height, so it must run after this shrink.
        L.Shadow =
            TGPRectF {REAL(x + HS + 2), REAL(y + VS + 2), REAL(L.Width - 2 * HS - 4), REAL(L.Height - 2 * VS - 2)};
        L.Height -= 4;
        L.Width -= 6;
    }
    const int Width = L.Width, Height = L.Height;
    LayOutFrame(S, L);

    // The caption's size and origin.
    const TGPRectF rect = L.CaptionBox = CaptionBox(S, layout, Width, Height);
    REAL TW = 0, TH = 0;
    if (S.HasCaption) {
        if (!S.VerticalText) {
            const TGPRectF box = Measure(rect);
            TW = box.Width;
            TH = box.Height;
        } else {
            TW = REAL(S.TextWidth);
            TH = REAL(S.TextHeight);
        }
    }
    // Centres the caption in its box: a box 100 wide with TW = 40 gives X0 = rect.X + 30. With no
    // caption TW and TH stay 0, so the point is the box's centre.
    REAL X0 = rect.X + (rect.Width - TW) / 2, Y0 = rect.Y + (rect.Height - TH) / 2;
    if (S.HasPicture) {
        if (layout == blPictureLeft) {
            // The caption starts no further left than Spacing and then moves right past the
            // picture and the gap.
            X0 = std::max(X0, REAL(Spacing)) + REAL(PW + Spacing);
        } else if (layout == blPictureRight) {
            // When the caption is wider than its box, it is pinned at Spacing and its width
            // becomes the room left beside the picture.
            if (X0 < Spacing) {
                X0 = REAL(Spacing);
                TW = REAL(Width - PW - 2 * Spacing);
            }
        } else if (layout == blPictureTop) {
            Y0 += REAL(PH + Spacing);
        }
    }
    TGPRectF DR {REAL(x + 4 + HS), Y0, REAL(Width - 8 - 2 * HS), TH};
    if (S.HasPicture && layout == blPictureLeft) {
        DR.X = X0;
        DR.Width = REAL(Width - 8 - HS) - (X0 - x);
    } else if (S.HasPicture && layout == blPictureRight) {
        DR.Width = REAL(Width - 8 - PW - Spacing - HS) - (X0 - x);
    }

    // The picture: by its alignment, or beside the caption.
    if (S.HasPicture) {
        const TSmAlignment align = S.PictureAlignment;
        // PX and PY are offsets from x and y. For a centred picture, Width = 100 and PW = 16 give
        // PX = 42.
        int PX = align == taLeftJustify ? HS + 4 : align == taRightJustify ? Width - HS - PW - 4 : (Width - PW) / 2;
        int PY = (Height - PH) / 2;
        if (S.Down) {
            PX += S.ShiftDown;
            PY += S.ShiftDown;
        }
        REAL px = REAL(x + PX), py = REAL(y + PY);
        // With a caption, the picture's placement follows the caption's origin X0/Y0 and its size
        // rather than the offsets above.
        if (S.HasCaption && layout != blNone) {
            switch (layout) {
            case blPictureRight:
                px = align == taLeftJustify   ? X0 + TW + Spacing
                    : align == taRightJustify ? REAL(x + PX)
                                              : X0 + TW + (REAL(x + Width) - (X0 + TW) - PW) / 2;
                break;
            case blPictureLeft:
                px = align == taLeftJustify   ? REAL(x + PX)
                    : align == taRightJustify ? X0 - PW - Spacing
                                              : X0 - (X0 + PW - x) / 2;
                break;
            case blPictureBottom: py = Y0 + TH + Spacing; break;
            case blPictureTop: py = Y0 - PH - Spacing; break;
            default: break;
            }
        }
        // Rounding half to even sends 10.5 to 10 and 11.5 to 12.
        const int ix = RoundHalfEven(px), iy = RoundHalfEven(py);
        L.Picture = TRect {ix, iy, ix + PW, iy + PH};
        // The caption beside the picture, by the face's own layout (not the turned one).
        if (S.Layout == blPictureLeft) {
            DR.X = REAL(PX + PW + Spacing);
            DR.Width = REAL(x + Width - 2 * HS - PW - PX - Spacing - 8);
        } else if (S.Layout == blPictureRight) {
            DR.X = REAL(x + 2 * HS + 8);
            DR.Width = REAL(PX - Spacing - 2 * HS - x - 8);
        }
    }
    // A wrapped caption fills the drawing rectangle, widened by 2 to the left. Otherwise it keeps
    // its measured size at the rectangle's origin.
    L.Text = S.WordWrap ? TGPRectF {DR.X - 2, DR.Y, DR.Width + 2, DR.Height} : TGPRectF {DR.X, DR.Y, TW, TH};
    return L;
}

}  // namespace dcs::smooth
