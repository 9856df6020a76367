/*
 * Checks the tab face geometry: LayOutTabFace and TabBadgePlace take plain parameters, and each
 * expected rectangle or point is worked out by hand from the tab's numbers.
 */
#include "ui/controls/TabFaceLayout.h"

#include "LayoutExpect.h"

namespace dcs::smooth::test {
namespace {

TEST(TabFaceLayout, TheBadgesRoomGrowsTheFaceAndShrinksTheInside)
{
    TTabFaceParams s;
    s.Tab = {10, 4, 90, 34};
    TTabFaceLayout l = LayOutTabFace(s);
    ExpectRect(l.Face, s.Tab, "face without a badge");
    ExpectRect(l.Inner, s.Tab, "inside without a badge");
    // Spacing of 4 across and 3 down grows the face from {10, 4, 90, 34} to {6, 1, 94, 37} and
    // shrinks the inside by the same amounts to {14, 7, 86, 31}.
    s.HSpacing = 4, s.VSpacing = 3;
    l = LayOutTabFace(s);
    ExpectRect(l.Face, {6, 1, 94, 37}, "face");
    ExpectRect(l.Inner, {14, 7, 86, 31}, "inside");

    // From the right edge 90: 90 − 14 + 2 × 3 = 82; the top becomes 4 + 1 = 5.
    const TPoint badge = TabBadgePlace(s.Tab, 3, 1, 14);
    EXPECT_EQ(badge.X, 82) << "the left offset counts twice";
    EXPECT_EQ(badge.Y, 5);
}

TEST(TabFaceLayout, TurnedCaptionStartsCentredOrBesideThePicture)
{
    // A tab 30 wide and 80 long; the caption is 12 thick and 40 long, the picture 12 x 9,
    // the face's spacing 3.
    const struct {
        const char* Name;
        bool Upwards, OnRight, Picture;
        TGDIPButtonLayout Layout;
        int TextLength;
        TPoint Origin;
    } cases[] = {
        {"centred, reading upwards", true, false, false, blPictureLeft, 40, {13, 70}},
        {"centred, reading downwards", false, false, false, blPictureLeft, 40, {25, 30}},
        {"longer than the tab: halves round towards zero", true, false, false, blPictureLeft, 101, {13, 101}},
        {"left side: the picture turns below the caption", true, false, true, blPictureLeft, 40, {13, 64}},
        {"right side: the picture turns above the caption", false, true, true, blPictureLeft, 40, {25, 36}},
        {"picture below turns to the right of the caption", false, false, true, blPictureBottom, 40, {17, 30}},
        {"picture above turns to the left of the caption", false, false, true, blPictureTop, 40, {32, 30}},
    };
    // Reading upwards, X = 4 + (30 − 12) / 2 = 13, and the origin is the caption's far end: Y = 10
    // + (80 − 40) / 2 + 40 = 70; for length 101, Y = 10 + (−21 / 2) + 101 = 101, with the half
    // truncated to −10.
    for (const auto& k : cases) {
        TTabFaceParams s;
        s.Tab = {4, 10, 34, 90};
        s.VerticalText = true, s.Upwards = k.Upwards, s.OnRight = k.OnRight;
        s.TextThickness = 12, s.TextLength = k.TextLength;
        s.HasPicture = k.Picture, s.PictureWidth = 12, s.PictureHeight = 9;
        s.Layout = k.Layout, s.Spacing = 3;
        const TTabFaceLayout l = LayOutTabFace(s);
        EXPECT_EQ(l.TextOrigin.X, k.Origin.X) << k.Name;
        EXPECT_EQ(l.TextOrigin.Y, k.Origin.Y) << k.Name;
    }
}

}  // namespace
}  // namespace dcs::smooth::test
