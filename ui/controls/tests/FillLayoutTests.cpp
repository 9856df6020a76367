/*
 * Checks the geometry a fill works out before it draws. TGDIPFill::Layout divides a rectangle into
 * shadow, inner, upper, lower and focus areas from the shadow, border, mirror and gradient
 * settings. FillPicturePlace finds where a picture of a given size goes inside a rectangle. The
 * expected boxes are worked out by hand from the rectangles passed in.
 */
#include "ui/controls/GDIPFill.h"

#include "LayoutExpect.h"

namespace dcs::smooth::test {
namespace {

TEST(FillLayout, ShadowsTakeTheirRoomAndTheRestIsFilled)
{
    const TGPRectF R {0, 0, 100, 50};
    // Every case runs with offset 4, rounding 8 and type rtTop. Right-bottom keeps that radius and
    // type and gives up 4 on the right and bottom (100-4=96, 50-4=46). Surround uses the offset as
    // its radius and gives up 4 on each side (100-8=92, 50-8=42). Bottom is a band from 42 to 50.
    // clNone casts nothing and leaves the whole rectangle.
    const struct {
        const char* Name;
        TShadowType Type;
        TColor Colour;
        bool Shadow, Bottom;
        Box Area;
        int Radius;
        TFillRoundingType Rounding;
        Box Inner;
    } cases[] = {
        {"right and bottom, along the outline",
         stRightBottom,
         0x808080,
         true,
         false,
         {0, 0, 100, 50},
         8,
         rtTop,
         {0, 0, 96, 46}},
        {"surround, rounded by its own width",
         stSurround,
         0x808080,
         true,
         false,
         {0, 0, 100, 50},
         4,
         rtBoth,
         {4, 4, 92, 42}},
        {"a band at the bottom", stBottom, 0x808080, true, true, {0, 42, 100, 8}, 8, rtBottom, {0, 0, 100, 46}},
        {"no colour, no shadow", stRightBottom, clNone, false, false, {0, 0, 0, 0}, 0, rtNone, {0, 0, 100, 50}},
    };
    for (const auto& k : cases) {
        TGDIPFill f;
        f.SetShadowType(k.Type);
        f.SetShadowColor(k.Colour);
        f.SetShadowOffset(4);
        f.SetRounding(8);
        f.SetRoundingType(rtTop);
        const TGDIPFill::TLayout l = f.Layout(R);
        SCOPED_TRACE(k.Name);
        EXPECT_FALSE(l.Line);
        EXPECT_EQ(l.Shadow, k.Shadow);
        EXPECT_EQ(l.BottomShadow, k.Bottom);
        ExpectBox(l.ShadowArea, k.Area, "shadow");
        EXPECT_EQ(l.ShadowRadius, k.Radius);
        EXPECT_EQ(l.ShadowRounding, k.Rounding);
        ExpectBox(l.Inner, k.Inner, "inside the shadow");
        // Without a mirror colour, the upper area is all of the inner one.
        ExpectBox(l.Upper, k.Inner, "one area");
    }
}

TEST(FillLayout, MirrorHalvesLineAndFocus)
{
    TGDIPFill f;
    f.SetColorMirror(0xDCC2A8);
    f.SetBorderWidth(2);
    TGDIPFill::TLayout l = f.Layout(TGPRectF {0, 0, 100, 51});
    EXPECT_TRUE(l.Halves);
    // Each half of 51 is 25.5 and grows by 1 toward the middle, so the top ends at 26.5 and the
    // mirror starts at 24.5.
    ExpectBox(l.Upper, {0, 0, 100, 26.5}, "top half");
    ExpectBox(l.Lower, {0, 24.5, 100, 26.5}, "mirror half");
    // Inset by the border width 2 on every side: 100-4=96 and 51-4=47.
    ExpectBox(l.Focus, {2, 2, 96, 47}, "focus inside the border");

    f.SetGradientType(gtHatch);
    EXPECT_FALSE(f.Layout(TGPRectF {0, 0, 100, 51}).Halves) << "a hatch fills one area";

    f.SetShadowOffset(4);
    l = f.Layout(TGPRectF {2, 3, 61, 1});
    EXPECT_TRUE(l.Line);
    EXPECT_FALSE(l.Shadow) << "a line casts no shadow";
    ExpectBox(l.Inner, {2, 3, 61, 1}, "a line keeps its rectangle");
}

TEST(FillLayout, PicturePlaces)
{
    // A 20 x 14 picture in (10, 20, 100, 50), moved by Left 3 and Top 2.
    const struct {
        TFillPicturePosition Position;
        bool Aspect;
        TPictureMode Mode;
        bool Tiled;
        TRect Place;
    } cases[] = {
        {ppTopLeft, false, pmStretch, false, {13, 22, 33, 36}},
        {ppTopCenter, false, pmStretch, false, {53, 22, 73, 36}},
        {ppTopRight, false, pmStretch, false, {93, 22, 113, 36}},
        {ppBottomLeft, false, pmStretch, false, {13, 58, 33, 72}},
        {ppCenterCenter, false, pmStretch, false, {53, 40, 73, 54}},
        {ppCenterRight, false, pmStretch, false, {93, 40, 113, 54}},
        {ppCustom, false, pmStretch, false, {3, 2, 23, 16}},
        {ppStretched, false, pmStretch, false, {13, 22, 113, 72}},
        {ppStretched, true, pmStretch, false, {27, 22, 98, 72}},
        {ppStretched, true, pmNormal, false, {53, 40, 73, 54}},
        {ppTiled, false, pmStretch, true, {13, 22, 113, 72}},
    };
    // Place is Left, Top, Right, Bottom. Top-center gives 10+(100-20)/2+3 = 53; center rows give
    // 20+(50-14)/2+2 = 40. Right gives 10+100-20+3 = 93, so the offsets can carry the picture past
    // the area. Custom takes the offsets alone. Stretched with aspect fills height 50 at width
    // 20*50/14 = 71, with left 10+14+3 = 27. In pmNormal the smaller picture keeps its size and is
    // centred.
    for (const auto& k : cases) {
        const TFillPicturePlace p =
            FillPicturePlace(TGPRectF {10, 20, 100, 50}, k.Position, 3, 2, 20, 14, k.Aspect, k.Mode);
        EXPECT_EQ(p.Tiled, k.Tiled) << k.Position;
        EXPECT_EQ(p.Place.Left, k.Place.Left) << k.Position << " " << k.Aspect << " " << k.Mode;
        EXPECT_EQ(p.Place.Top, k.Place.Top) << k.Position << " " << k.Aspect << " " << k.Mode;
        EXPECT_EQ(p.Place.Right, k.Place.Right) << k.Position << " " << k.Aspect << " " << k.Mode;
        EXPECT_EQ(p.Place.Bottom, k.Place.Bottom) << k.Position << " " << k.Aspect << " " << k.Mode;
    }
}

}  // namespace
}  // namespace dcs::smooth::test
