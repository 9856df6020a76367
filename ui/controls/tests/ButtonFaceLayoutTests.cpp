/*
 * Checks LayOutButtonFace at fixed sizes: where the face, glow, bevel and shadow go, where the
 * caption and picture land for each layout and alignment, and that vertical text uses the given
 * extents without calling the measure callback. Box values read as left, top, width and height,
 * and TRect values as edges.
 */
#include "ui/controls/ButtonFaceLayout.h"

#include "LayoutExpect.h"

namespace dcs::smooth::test {
namespace {

// A caption of a fixed size, wherever it is measured.
TCaptionMeasure Sized(REAL W, REAL H)
{
    // The box to measure in is ignored, so every caption reports W by H wherever the layout asks.
    return [W, H](const TGPRectF&) { return TGPRectF {0, 0, W, H}; };
}

TEST(ButtonFaceLayout, ShadowTakesItsRoomBeforeTheFaceGlowAndBevel)
{
    TButtonFaceParams s;
    s.Width = 160, s.Height = 35;
    TButtonFaceLayout l = LayOutButtonFace(s, Sized(0, 0));
    ExpectBox(l.Face, {0, 0, 159, 34}, "face");
    EXPECT_EQ(l.GlowDepth, 5);
    ExpectBox(l.Band, {0, 12, 159, 10}, "band");
    ExpectRect(l.Glow, {0, 0, 159, 17}, "glow");
    ExpectBox(l.LowerGlow, {-1, 11, 161, 24}, "lower glow");
    ExpectBox(l.UpperGlow, {-1, -1, 161, 20}, "upper glow");
    ExpectRect(l.Bevel, {0, 1, 159, 34}, "bevel");

    // The face starts at 8 = 3 + 5 and 6 = 2 + 4, that is X plus HSpacing and Y plus VSpacing; the
    // shadow sits 2 pixels right of and below it, at 10, 8.
    s.X = 3, s.Y = 2, s.HSpacing = 5, s.VSpacing = 4, s.Shadow = true;
    l = LayOutButtonFace(s, Sized(0, 0));
    ExpectBox(l.Shadow, {10, 8, 146, 25}, "shadow");
    EXPECT_EQ(l.Width, 154);
    EXPECT_EQ(l.Height, 31);
    ExpectBox(l.Face, {8, 6, 143, 22}, "face inside the shadow");
    ExpectRect(l.Bevel, {8, 7, 151, 28}, "bevel inside the shadow");
}

TEST(ButtonFaceLayout, CaptionAndPicturePlaces)
{
    // Pictures are 12 x 9; horizontal captions measure 40 x 12 (30 x 10 in the last case).
    const struct {
        const char* Name;
        int W, H;
        bool Caption, Pictured, Down, WordWrap;
        TGDIPButtonLayout Layout;
        TSmAlignment Align;
        int Spacing;
        Box CaptionBox, Text;
        // In the centred case the picture spans 86 − 74 = 12 by 22 − 13 = 9 and is placed at (160
        // − 12) / 2 = 74 and (35 − 9) / 2 = 13; a down button moves it, and the caption box, by
        // one pixel.
        TRect Picture;
    } cases[] = {
        // clang-format off
        {"caption alone", 160, 35, true, false, false, true, blPictureLeft, taRightJustify, 3,
         {0, 0, 156, 35}, {2, 11.5, 154, 12}, {}},
        {"caption alone, measured size", 160, 35, true, false, false, false, blPictureLeft, taRightJustify, 3,
         {0, 0, 156, 35}, {4, 11.5, 40, 12}, {}},
        {"caption shifted when down", 160, 35, true, false, true, true, blPictureLeft, taRightJustify, 3,
         {1, 1, 156, 35}, {2, 12.5, 154, 12}, {}},
        {"picture alone, centred", 160, 35, false, true, false, true, blPictureLeft, taCenter, 3,
         {0, 0, 160, 35}, {87, 17.5, 65, 0}, {74, 13, 86, 22}},
        {"picture alone, shifted when down", 160, 35, false, true, true, true, blPictureLeft, taCenter, 3,
         {0, 0, 160, 35}, {88, 17.5, 64, 0}, {75, 14, 87, 23}},
        {"picture left of the caption", 160, 35, true, true, false, true, blPictureLeft, taLeftJustify, 3,
         {2, 0, 140, 35}, {17, 11.5, 135, 12}, {4, 13, 16, 22}},
        // The caption's rectangle starts after the picture's aligned place: here the right edge.
        {"picture right justified left of the caption", 160, 35, true, true, false, true, blPictureLeft,
         taRightJustify, 3, {2, 0, 140, 35}, {157, 11.5, -5, 12}, {52, 13, 64, 22}},
        {"picture right after the caption", 100, 30, true, true, false, false, blPictureRight, taLeftJustify, 2,
         {2, 0, 82, 30}, {8, 9, 40, 12}, {65, 10, 77, 19}},
        {"picture over the caption", 60, 40, true, true, false, true, blPictureTop, taCenter, 3,
         {2, 0, 55, 28}, {2, 21, 54, 10}, {24, 9, 36, 18}},
        // clang-format on
    };
    for (const auto& k : cases) {
        TButtonFaceParams s;
        s.Width = k.W, s.Height = k.H;
        s.HasCaption = k.Caption, s.Down = k.Down, s.WordWrap = k.WordWrap;
        s.HasPicture = k.Pictured, s.PictureWidth = k.Pictured ? 12 : 0, s.PictureHeight = k.Pictured ? 9 : 0;
        s.Layout = k.Layout, s.PictureAlignment = k.Align, s.Spacing = k.Spacing;
        // The width −1 survives only when the layout never measures, which is what the cases
        // without a caption expect.
        TGPRectF measuredIn {-1, -1, -1, -1};
        // Stacked layouts measure 30 × 10 and the others 40 × 12; the text top of 11.5 in the
        // first cases is (35 − 12) / 2.
        const REAL tw = k.Layout == blPictureTop ? 30 : 40, th = k.Layout == blPictureTop ? 10 : 12;
        const TButtonFaceLayout l = LayOutButtonFace(s, [&](const TGPRectF& B) {
            measuredIn = B;
            return TGPRectF {0, 0, tw, th};
        });
        SCOPED_TRACE(k.Name);
        ExpectBox(l.CaptionBox, k.CaptionBox, "caption box");
        if (k.Caption)
            ExpectBox(measuredIn, k.CaptionBox, "measured in the caption box");
        else
            EXPECT_EQ(measuredIn.Width, -1) << "no caption, no measuring";
        // With WordWrap set, the text takes the caption box's width less 2 (154 of 156); without
        // it, the text keeps its measured width of 40.
        ExpectBox(l.Text, k.Text, "text");
        if (k.Pictured)
            ExpectRect(l.Picture, k.Picture, "picture");
    }
}

TEST(ButtonFaceLayout, VerticalTextTakesTheGivenExtentsAndTheTurnedLayout)
{
    TButtonFaceParams s;
    s.Width = 40, s.Height = 100;
    s.HasCaption = true, s.VerticalText = true, s.TextWidth = 12, s.TextHeight = 30;
    s.HasPicture = true, s.PictureWidth = 12, s.PictureHeight = 9, s.Spacing = 4;
    s.Layout = blPictureLeft, s.PictureAlignment = taCenter;
    bool measured = false;
    // Indexed by the bool rtl: false picks 28 and true picks 62, as right to left turns the
    // picture to the other side of the text.
    const int pictureTop[] = {28, 62};  // turned to above the text, or to below it
    for (bool rtl : {false, true}) {
        s.RightToLeft = rtl;
        // The callback returns its box unchanged and only records that it was called, which must
        // never happen here.
        const TButtonFaceLayout l = LayOutButtonFace(s, [&](const TGPRectF& B) {
            measured = true;
            return B;
        });
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // Picture beside vertical text is over or under it: the box loses its height.
        ExpectBox(l.CaptionBox, {2, 0, 36, 87}, "caption box");
        // The picture's left edge of 14 is (40 − 12) / 2, centred across the width in both
        // directions.
        ExpectRect(l.Picture, {14, pictureTop[rtl], 26, pictureTop[rtl] + 9}, "picture");
    }
    EXPECT_FALSE(measured) << "vertical text is measured by the caller";
}

}  // namespace
}  // namespace dcs::smooth::test
