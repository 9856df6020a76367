/*
 * Pixel tests that draw through the flat GDI+ calls onto a fresh Surface and read single pixels
 * back. They cover aliased and anti-aliased coverage, rectangle and path clips, how hatch and
 * texture brushes line up with the device and world grids, linear and path gradients, dashed pens
 * and colour keys. Brush holds whichever brush a test makes and deletes it at scope exit. Most
 * tests build their own Surfaces, and no state is shared between tests.
 */
#include "Surface.h"

#include <cmath>

namespace dcs::gdiplus::test {
namespace {

// Owns one GpBrush and deletes it when destroyed; copying is deleted so that no two Brush objects
// delete the same brush.
struct Brush {
    // Creates a solid fill and stores it through the base-class pointer field.
    explicit Brush(ARGB c) { GdipCreateSolidFill(c, reinterpret_cast<GpSolidFill**>(&B)); }
    // Takes ownership of a brush made elsewhere, such as a hatch, texture or gradient.
    explicit Brush(GpBrush* b) : B(b) {}
    ~Brush() { GdipDeleteBrush(B); }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    GpBrush* B = nullptr;
};

TEST(GdipPixels, AliasedRectangleCoversExactlyItsPixels)
{
    Surface s(20, 20);
    Brush red(kRed);
    ASSERT_EQ(GdipFillRectangle(s.Graphics, red.B, 2, 3, 5, 4), Ok);
    s.Dump("aliased-rect");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The rectangle at (2, 3) of size 5 x 4 covers x 2..6 and y 3..6, because the right
            // and bottom edges at 7 are exclusive: 20 red pixels and no partial ones, since
            // smoothing is off.
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            EXPECT_EQ(s.At(x, y), inside ? kRed : kWhite) << x << "," << y;
        }
}

TEST(GdipPixels, AntiAliasedEdgeThroughPixelCentresGivesHalfCoverage)
{
    // Pixel centres lie on integers: an edge at x = 3 halves pixel 3. With the Half
    // offset, centres move to x.5 and an edge at 3.5 halves pixel 3 instead.
    struct Case {
        PixelOffsetMode Mode;
        REAL Edge;
    } cases[] = {{PixelOffsetModeDefault, 3.0f}, {PixelOffsetModeHalf, 3.5f}};
    for (const Case& c : cases) {
        Surface s(10, 4);
        Brush black(kBlack);
        GdipSetSmoothingMode(s.Graphics, SmoothingModeAntiAlias);
        GdipSetPixelOffsetMode(s.Graphics, c.Mode);
        ASSERT_EQ(GdipFillRectangle(s.Graphics, black.B, c.Edge, 0, 10, 4), Ok);
        // Half coverage of black over white gives about 255 / 2, so 128 within 2.
        EXPECT_NEAR(s.Red(3, 1), 128, 2) << c.Mode;
        // The pixel left of the edge stays white, and the pixel right of it is covered fully.
        EXPECT_EQ(s.Red(2, 1), 255) << c.Mode;
        EXPECT_EQ(s.Red(4, 1), 0) << c.Mode;
    }
}

TEST(GdipPixels, ClipExcludeAndReset)
{
    Surface s(20, 20);
    Brush red(kRed), blue(kBlue);
    ASSERT_EQ(GdipSetClipRect(s.Graphics, 2, 2, 10, 10, CombineModeReplace), Ok);
    // Cuts the 3 x 3 square at 5..7 out of the 2..11 clip, which leaves a hole inside it.
    ASSERT_EQ(GdipSetClipRect(s.Graphics, 5, 5, 3, 3, CombineModeExclude), Ok);
    GpRectF bounds;
    // The hole is interior, so the bounds stay those of the outer rectangle: X 2 and Width 10.
    GdipGetClipBounds(s.Graphics, &bounds);
    EXPECT_FLOAT_EQ(bounds.X, 2);
    EXPECT_FLOAT_EQ(bounds.Width, 10);
    GdipFillRectangle(s.Graphics, red.B, 0, 0, 20, 20);
    EXPECT_EQ(s.At(1, 1), kWhite);
    EXPECT_EQ(s.At(2, 2), kRed);
    EXPECT_EQ(s.At(11, 11), kRed);
    // The pixel at 11 is the last one inside the 2..11 clip; 12 is the first outside.
    EXPECT_EQ(s.At(12, 12), kWhite);
    EXPECT_EQ(s.At(6, 6), kWhite);  // the excluded hole
    // x 8 lies just right of the hole at 5..7, so it is painted.
    EXPECT_EQ(s.At(8, 6), kRed);
    ASSERT_EQ(GdipResetClip(s.Graphics), Ok);
    GdipFillRectangle(s.Graphics, blue.B, 0, 0, 20, 20);
    // After the reset nothing clips, so every pixel turns blue.
    EXPECT_EQ(s.CountNot(kBlue), 0);
}

TEST(GdipPixels, RegionClipFromPathIsAliased)
{
    Surface s(20, 20);
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    GdipAddPathEllipse(path, 2, 2, 15, 15);
    GpRegion* region = nullptr;
    GdipCreateRegionPath(path, &region);
    GdipSetSmoothingMode(s.Graphics, SmoothingModeAntiAlias);
    // The clip is taken while smoothing is anti-aliased, yet the test expects its edge to stay
    // hard.
    ASSERT_EQ(GdipSetClipRegion(s.Graphics, region, CombineModeReplace), Ok);
    Brush black(kBlack);
    GdipFillRectangle(s.Graphics, black.B, 0, 0, 20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_TRUE(s.At(x, y) == kWhite || s.At(x, y) == kBlack) << x << "," << y;
    EXPECT_EQ(s.At(9, 9), kBlack);
    // (9, 9) lies well inside the ellipse, while (2, 2) is the corner of its bounding box and
    // falls outside the curve.
    EXPECT_EQ(s.At(2, 2), kWhite);
    GdipDeleteRegion(region);
    GdipDeletePath(path);
}

TEST(GdipPixels, HatchPatternSitsOnTheDeviceGrid)
{
    Surface s(24, 16);
    GpHatch* h = nullptr;
    ASSERT_EQ(GdipCreateHatchBrush(HatchStyleForwardDiagonal, kBlack, kWhite, &h), Ok);
    Brush hatch(h);
    // Filled from an odd offset: the pattern still starts at device (0, 0).
    GdipFillRectangle(s.Graphics, hatch.B, 3, 5, 21, 11);
    s.Dump("hatch");
    for (int y = 5; y < 16; ++y)
        for (int x = 3; x < 24; ++x)
            EXPECT_EQ(s.At(x, y), (x % 8) == (y % 8) ? kBlack : kWhite) << x << "," << y;
}

TEST(GdipPixels, TextureTilesFromTheWorldOrigin)
{
    // A 3x2 tile: red first column, blue elsewhere.
    GpBitmap* tile = nullptr;
    // Null scan0 with stride 0 lets the bitmap allocate its own pixels.
    GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, &tile);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            GdipBitmapSetPixel(tile, x, y, x == 0 ? kRed : kBlue);
    GpTexture* t = nullptr;
    ASSERT_EQ(GdipCreateTexture(tile, WrapModeTile, &t), Ok);
    GdipDisposeImage(tile);  // the brush keeps its own copy
    Brush texture(t);
    Surface s(20, 10);
    // The world origin moves to device x = 1, so the fill at x 4..15 lands on device x 5..16.
    GdipTranslateWorldTransform(s.Graphics, 1, 0, MatrixOrderPrepend);
    GdipFillRectangle(s.Graphics, texture.B, 4, 2, 12, 6);
    for (int y = 2; y < 8; ++y)
        for (int x = 5; x < 17; ++x)
            EXPECT_EQ(s.At(x, y), (x - 1) % 3 == 0 ? kRed : kBlue) << x << "," << y;
    // (4, 3) lies left of the translated fill and stays white.
    EXPECT_EQ(s.At(4, 3), kWhite);
}

TEST(GdipPixels, LinearGradientMiddleAndGammaCorrection)
{
    struct Case {
        BOOL Gamma;
        int Middle;
        int Tolerance;
    } cases[] = {{0, 128, 1}, {1, 186, 2}};
    for (const Case& c : cases) {
        // The surface is one pixel wider than the fill, so the gradient spans x 0..255 over 256
        // units.
        Surface s(257, 4);
        GpLineGradient* g = nullptr;
        GpPointF a {0, 0}, b {256, 0};
        ASSERT_EQ(GdipCreateLineBrush(&a, &b, kBlack, kWhite, WrapModeTile, &g), Ok);
        GdipSetLineGammaCorrection(g, c.Gamma);
        Brush grad(g);
        ASSERT_EQ(GdipFillRectangle(s.Graphics, grad.B, 0, 0, 256, 4), Ok);
        s.Dump(c.Gamma ? "gradient-gamma" : "gradient");
        // The linear blend reaches 128 halfway; with gamma correction the midpoint is expected
        // lighter, at 186.
        EXPECT_NEAR(s.Red(128, 1), c.Middle, c.Tolerance) << "gamma " << c.Gamma;
        EXPECT_LE(s.Red(0, 1), 1);
        EXPECT_GE(s.Red(255, 1), 253);
        // Red never decreases from left to right.
        for (int x = 1; x < 256; ++x)
            EXPECT_GE(s.Red(x, 1), s.Red(x - 1, 1)) << x;
    }
}

TEST(GdipPixels, GradientModesFromRectangle)
{
    struct Case {
        LinearGradientMode Mode;
        int X0, Y0, X1, Y1;  // first pixel dark, second light
    } cases[] = {
        {LinearGradientModeHorizontal, 1, 10, 30, 10},
        {LinearGradientModeVertical, 10, 1, 10, 30},
        {LinearGradientModeForwardDiagonal, 1, 1, 30, 30},
        {LinearGradientModeBackwardDiagonal, 30, 1, 1, 30},
    };
    for (const Case& c : cases) {
        Surface s(32, 32);
        GpRectF r {0, 0, 32, 32};
        GpLineGradient* g = nullptr;
        ASSERT_EQ(GdipCreateLineBrushFromRect(&r, kBlack, kWhite, c.Mode, WrapModeTile, &g), Ok);
        Brush grad(g);
        GdipFillRectangle(s.Graphics, grad.B, 0, 0, 32, 32);
        // Each case samples a pixel near where the mode starts its gradient (dark) and one near
        // where it ends (light).
        EXPECT_LT(s.Red(c.X0, c.Y0), 40) << c.Mode;
        EXPECT_GT(s.Red(c.X1, c.Y1), 215) << c.Mode;
    }
}

TEST(GdipPixels, APathGradientFarLargerThanTheSurfaceIsPaintedWhereItShows)
{
    // A glow ellipse 3000 pixels tall over a 60 x 40 surface, drawn through a clip and
    // then without: each pass matches the same ellipse drawn whole on a tall surface.
    auto paint = [](Surface& s, REAL dy, const GpRectF* clip) {
        GpPath* path = nullptr;
        GdipCreatePath(FillModeAlternate, &path);
        // The ellipse spans y from dy - 1480 to dy + 1520, so its centre row is dy + 20; for dy =
        // 0 the 40-row surface shows the rows around that centre.
        GdipAddPathEllipse(path, 5, dy - 1480, 50, 3000);
        GpPathGradient* pg = nullptr;
        GdipCreatePathGradientFromPath(path, &pg);
        GdipSetPathGradientCenterColor(pg, kWhite);
        INT n = 1;
        ARGB edge = 0x00000000;
        // A single transparent surround colour, so the glow fades from white at the centre into
        // the black background.
        GdipSetPathGradientSurroundColorsWithCount(pg, &edge, &n);
        Brush brush(pg);
        if (clip)
            GdipSetClipRect(s.Graphics, clip->X, clip->Y, clip->Width, clip->Height, CombineModeReplace);
        GdipFillPath(s.Graphics, brush.B, path);
        // Clears the clip after the fill, so the surface is left unclipped.
        GdipResetClip(s.Graphics);
        GdipDeletePath(path);
    };
    Surface tall(60, 2000, 0xFF000000);
    paint(tall, 1000, nullptr);  // the ellipse's middle rows at 1000..1039
    const GpRectF left {0, 0, 30, 40};
    Surface clipped(60, 40, 0xFF000000);
    paint(clipped, 0, &left);
    Surface whole(60, 40, 0xFF000000);
    paint(whole, 0, nullptr);
    // Samples every 13th row and every 7th column rather than every pixel.
    for (int y = 0; y < 40; y += 13)
        for (int x = 0; x < 60; x += 7) {
            EXPECT_NEAR(whole.Red(x, y), tall.Red(x, 1000 + y), 2) << x << "," << y;
            // Inside the left half clip the pixels must equal the unclipped pass exactly; to the
            // right they stay black.
            EXPECT_EQ(clipped.Red(x, y), x < 30 ? whole.Red(x, y) : 0) << x << "," << y;
        }
    // (30, 20) is the ellipse's centre, since x runs 5..55 and the centre row is 20, so it is near
    // white.
    EXPECT_GT(whole.Red(30, 20), 200);
}

TEST(GdipPixels, EllipticPathGradientCentreEdgeAndProfile)
{
    // A green background shows any pixel the brush paints outside its path.
    Surface s(41, 41, 0xFF00FF00);
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    GdipAddPathEllipse(path, 0, 0, 40, 40);
    GpPathGradient* pg = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(path, &pg), Ok);
    GpPointF centre;
    GdipGetPathGradientCenterPoint(pg, &centre);
    EXPECT_FLOAT_EQ(centre.X, 20);
    EXPECT_FLOAT_EQ(centre.Y, 20);
    GdipSetPathGradientCenterColor(pg, kWhite);
    INT n = 1;
    ARGB edge = kBlack;
    ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(pg, &edge, &n), Ok);
    Brush brush(pg);
    GdipSetSmoothingMode(s.Graphics, SmoothingModeAntiAlias);
    ASSERT_EQ(GdipFillRectangle(s.Graphics, brush.B, 0, 0, 41, 41), Ok);
    s.Dump("path-gradient");
    EXPECT_GE(s.Red(20, 20), 250);
    EXPECT_EQ(s.At(1, 1), 0xFF00FF00u) << "painted only inside the path";
    // Linear fall-off from the centre (radius 20): a quarter of the way out is 3/4 white.
    for (int d : {5, 10, 15}) {
        // Expected red falls linearly with distance: for d = 5, lround(255 * 15 / 20) =
        // lround(191.25) = 191.
        int expected = int(std::lround(255.0 * (20 - d) / 20));
        EXPECT_NEAR(s.Red(20 + d, 20), expected, 5) << d;
        EXPECT_NEAR(s.Red(20, 20 - d), expected, 5) << d;
    }
    // Pixel 39 lies one pixel inside the edge of the 20-radius circle, so it is nearly black.
    EXPECT_LT(s.Red(39, 20), 30);

    // Painted again after a change, the same shape shows the new colours (rendered
    // gradients are reused only while everything that decides them repeats).
    GdipSetPathGradientCenterColor(pg, 0xFF0000FF);
    Surface again(41, 41, 0xFF00FF00);
    GdipSetSmoothingMode(again.Graphics, SmoothingModeAntiAlias);
    GdipFillRectangle(again.Graphics, brush.B, 0, 0, 41, 41);
    // The centre now shows the new blue and none of the old white.
    EXPECT_GE(again.Blue(20, 20), 250);
    EXPECT_LE(again.Red(20, 20), 5);
    GdipDeletePath(path);
}

TEST(GdipPixels, PathGradientFanWithPresetBlendPaintsInsidePolygon)
{
    Surface s(40, 40, 0xFF00FF00);
    GpPointF square[4] = {{5, 5}, {35, 5}, {35, 35}, {5, 35}};
    GpPathGradient* pg = nullptr;
    // A square of 4 points rather than a path; clamp wrap means nothing is painted outside it.
    ASSERT_EQ(GdipCreatePathGradient(square, 4, WrapModeClamp, &pg), Ok);
    ARGB colors[3] = {0x00000000, 0xB4FF0000, 0xB4FF0000};
    REAL pos[3] = {0, 0.1f, 1};
    ASSERT_EQ(GdipSetPathGradientPresetBlend(pg, colors, pos, 3), Ok);
    Brush brush(pg);
    GdipSetSmoothingMode(s.Graphics, SmoothingModeAntiAlias);
    GdipFillRectangle(s.Graphics, brush.B, 0, 0, 40, 40);
    s.Dump("shadow-fan");
    // (2, 20) lies left of the square at x 5, so it keeps the green background.
    EXPECT_EQ(s.At(2, 20), 0xFF00FF00u);
    // Inside the 10% border the colour is constant red at alpha 180 over green.
    EXPECT_NEAR(s.Red(20, 20), 180, 3);
    // Red at alpha 180 over green: red = 180 * 255 / 255 = 180 and green = 255 * (255 - 180) / 255
    // = 75.
    EXPECT_NEAR(s.Green(20, 20), 75, 3);
    EXPECT_NEAR(s.Red(15, 25), 180, 3);
    // Towards the edge it fades out.
    EXPECT_LT(s.Red(5, 20), 100);
}

TEST(GdipPixels, DashedPenScalesWithWidthAndColourKeyDropsPixels)
{
    Surface s(40, 10);
    GpPen* pen = nullptr;
    GdipCreatePen1(kBlack, 2, UnitWorld, &pen);
    GdipSetPenDashStyle(pen, DashStyleDash);  // 3 on, 1 off, in pen widths
    // A 2-pixel pen centred on y 4.5 covers y 3.5..5.5, which fully contains row 4.
    ASSERT_EQ(GdipDrawLine(s.Graphics, pen, 0, 4.5f, 40, 4.5f), Ok);
    GdipDeletePen(pen);
    for (int x : {1, 3, 9, 11})
        EXPECT_EQ(s.Red(x, 4), 0) << x;
    for (int x : {7, 15})
        EXPECT_EQ(s.Red(x, 4), 255) << x;

    GpBitmap* img = nullptr;
    GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &img);
    GdipBitmapSetPixel(img, 0, 0, kRed);
    GdipBitmapSetPixel(img, 1, 0, kBlue);
    GpImageAttributes* attrs = nullptr;
    GdipCreateImageAttributes(&attrs);
    // A key range from red to red makes exactly the red pixels transparent.
    GdipSetImageAttributesColorKeys(attrs, ColorAdjustTypeDefault, 1, kRed, kRed);
    Surface t(2, 1);
    // Source and destination are both 2 x 1 in pixel units, so the image is drawn without scaling.
    ASSERT_EQ(GdipDrawImageRectRect(t.Graphics, img, 0, 0, 2, 1, 0, 0, 2, 1, UnitPixel, attrs, nullptr, nullptr), Ok);
    // The keyed-out red pixel leaves the white background showing.
    EXPECT_EQ(t.At(0, 0), kWhite);
    EXPECT_EQ(t.At(1, 0), kBlue);
    GdipDisposeImageAttributes(attrs);
    GdipDisposeImage(img);
}

}  // namespace
}  // namespace dcs::gdiplus::test
