/*
 * Places a tab's face, inner rectangle and quarter-turned caption from the tab's rectangle, the
 * spacing kept for the badge and the caller's measured extents; it also places the badge by the
 * tab's corner, and nothing is drawn or measured here.
 */
#include "ui/controls/TabFaceLayout.h"

namespace dcs::smooth {

TTabFaceLayout LayOutTabFace(const TTabFaceParams& S)
{
    const TRect& R = S.Tab;
    TTabFaceLayout L;
    // Face grows by the spacing on each side and Inner shrinks by it, so Inner ends up 4 ×
    // HSpacing narrower than Face.
    L.Face = TRect {R.Left - S.HSpacing, R.Top - S.VSpacing, R.Right + S.HSpacing, R.Bottom + S.VSpacing};
    L.Inner = TRect {R.Left + S.HSpacing, R.Top + S.VSpacing, R.Right - S.HSpacing, R.Bottom - S.VSpacing};
    if (!S.VerticalText)
        return L;
    const TRect& I = L.Inner;
    const int TT = S.TextThickness, TL = S.TextLength;
    int x = I.Left + (I.Width() - TT) / 2, y = I.Top + (I.Height() - TL) / 2;
    if (S.HasPicture) {
        const int s = S.Spacing, pw = S.PictureWidth, ph = S.PictureHeight;
        switch (TurnedLayout(S.Layout, !S.OnRight)) {
        // Text and picture are centred as one block; with the picture first, the text starts after
        // the picture's width and the spacing.
        case blPictureLeft: x = I.Left + (I.Width() - TT - pw - s) / 2 + pw + s; break;
        case blPictureRight: x = I.Left + (I.Width() - TT - pw - s) / 2; break;
        case blPictureBottom: y = I.Top + (I.Height() - TL - s - ph) / 2; break;
        case blPictureTop: y = I.Top + (I.Height() - TL - s - ph) / 2 + ph + s; break;
        default: break;
        }
    }
    L.TextOrigin = S.Upwards ? TPoint {x, y + TL} : TPoint {x + TT, y};
    return L;
}

TPoint TabBadgePlace(const TRect& Tab, int OffsetLeft, int OffsetTop, int BadgeWidth)
{
    return {Tab.Right + 2 * OffsetLeft - BadgeWidth, Tab.Top + OffsetTop};
}

}  // namespace dcs::smooth
