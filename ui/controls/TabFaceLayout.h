// Where the parts of one tab go, worked out before the tab is painted: its face grown by
// the room kept for the badge, the inner rectangle, where a caption turned by a quarter
// starts, and the badge. Pure arithmetic on the tab's rectangle and measured extents.
#pragma once

#include "ui/controls/GDIPButton.h"

namespace dcs::smooth {

struct TTabFaceParams {
    TRect Tab {};
    // The room kept around the face while the badge shows.
    int HSpacing = 0, VSpacing = 0;
    // A vertical caption reads upwards on the left side and downwards elsewhere; its
    // length and thickness are measured by the caller.
    bool VerticalText = false;
    bool Upwards = false;
    bool OnRight = false;
    int TextLength = 0, TextThickness = 0;
    // The tab's picture and the face's layout and spacing.
    bool HasPicture = false;
    int PictureWidth = 0, PictureHeight = 0;
    TGDIPButtonLayout Layout = blPictureLeft;
    int Spacing = 3;
};

struct TTabFaceLayout {
    TRect Face {};
    TRect Inner {};
    // Where the turned caption's baseline starts: its bottom left reading upwards, its
    // top right reading downwards.
    TPoint TextOrigin {};
};

TTabFaceLayout LayOutTabFace(const TTabFaceParams& Params);

// The top left of a badge BadgeWidth wide at a tab's top right corner; the left offset
// counts twice.
TPoint TabBadgePlace(const TRect& Tab, int OffsetLeft, int OffsetTop, int BadgeWidth);

}  // namespace dcs::smooth
