/*
 * Checks the rounded-rectangle path builder, the picture-fitting rule and the TGDIPFill painter
 * against hand-worked numbers and read-back pixels. Painting tests draw on a Canvas helper, a
 * white surface whose pixels can be read as ARGB and whose non-white bounding box can be queried.
 * Fill returns the rectangle left for content after the shadow, and several tests check that
 * rectangle directly. The fill's change notification, BeginUpdate/EndUpdate counting and Assign
 * copying are checked through an OnChange counter. Hostile widths read from an INI file, one-pixel
 * rectangles and an external ImageMagick drawing cover the edges of the painter.
 */
#include "Canvas.h"

#include "platform/base/SysUtils.h"
#include "platform/gdiplus/MemoryStream.h"
#include "ui/controls/GDIPFill.h"
#include "ui/controls/ImageEncoders.h"
#include "testing/TempPath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace dcs::smooth::test {
namespace {

// Sizes both arrays from GetPointCount, so types[i] always describes pts[i] and the bezier and
// close flags can be read point by point.
std::vector<TGPPointF> Points(TGPGraphicsPath& p, std::vector<BYTE>* types = nullptr)
{
    std::vector<TGPPointF> pts(size_t(p.GetPointCount()));
    p.GetPathPoints(pts.data(), INT(pts.size()));
    if (types) {
        types->resize(pts.size());
        p.GetPathTypes(types->data(), INT(pts.size()));
    }
    return pts;
}

// True when every anchor occurs among the path's points in this order.
bool HasInOrder(const std::vector<TGPPointF>& pts, const std::vector<TGPPointF>& anchors)
{
    // i counts the anchors matched so far. A point that matches the next anchor within 1e-3
    // advances it, and any other point, such as a bezier control point, is skipped.
    size_t i = 0;
    for (const TGPPointF& p : pts)
        if (i < anchors.size() && std::fabs(p.X - anchors[i].X) < 1e-3 && std::fabs(p.Y - anchors[i].Y) < 1e-3)
            ++i;
    return i == anchors.size();
}

TEST(BuildRoundRectPath, SixCornerKindsInPieceOrder)
{
    // R = (10, 20, 100, 50), radius 8.
    const struct {
        TFillRoundingType Type;
        TGPPointF First;
        std::vector<TGPPointF> Anchors;
        // Each rounded corner adds three bezier points. rtTop rounds two corners, giving 6, and
        // rtBoth rounds four, giving 12. With radius 8, a rounded top-left corner moves the start
        // from (10, 20) down to (10, 28).
        int Beziers;  // arcs: each quarter arc is one cubic (three bezier points)
    } cases[] = {
        {rtNone, {10, 20}, {{10, 20}, {110, 20}, {110, 70}, {10, 70}}, 0},
        {rtTop, {10, 28}, {{18, 20}, {102, 20}, {110, 28}, {110, 70}, {10, 70}, {10, 28}}, 6},
        {rtBottom, {10, 20}, {{110, 20}, {110, 62}, {102, 70}, {18, 70}, {10, 62}, {10, 20}}, 6},
        {rtBoth, {10, 28}, {{18, 20}, {102, 20}, {110, 28}, {110, 62}, {102, 70}, {18, 70}, {10, 62}, {10, 28}}, 12},
        {rtLeft, {10, 28}, {{18, 20}, {102, 20}, {110, 20}, {110, 70}, {102, 70}, {18, 70}, {10, 62}, {10, 28}}, 6},
        {rtRight, {10, 20}, {{102, 20}, {110, 28}, {110, 62}, {102, 70}, {10, 70}, {10, 62}, {10, 28}}, 6},
    };
    for (const auto& k : cases) {
        std::unique_ptr<TGPGraphicsPath> p(BuildRoundRectPath(TGPRectF {10, 20, 100, 50}, 8, k.Type, 12345));
        std::vector<BYTE> types;
        const auto pts = Points(*p, &types);
        ASSERT_FALSE(pts.empty()) << k.Type;
        EXPECT_NEAR(pts.front().X, k.First.X, 1e-3) << k.Type;
        EXPECT_NEAR(pts.front().Y, k.First.Y, 1e-3) << k.Type;
        EXPECT_TRUE(HasInOrder(pts, k.Anchors)) << k.Type;
        int beziers = 0;
        for (BYTE t : types)
            beziers += (t & PathPointTypePathTypeMask) == PathPointTypeBezier;
        EXPECT_EQ(beziers, k.Beziers) << k.Type;
        // The last point must close the figure for every corner kind, rtNone included.
        EXPECT_TRUE(types.back() & PathPointTypeCloseSubpath) << k.Type;
    }
}

TEST(FitPictureSize, Table)
{
    const struct {
        int PW, PH, BW, BH;
        TPictureMode Mode;
        TPictureSize Out;
    } cases[] = {
        {0, 10, 50, 50, pmStretch, {0, 0}},    {10, 10, 50, -1, pmStretch, {0, 0}},
        {10, 20, 50, 50, pmNormal, {10, 20}},  {10, 20, 50, 50, pmStretch, {25, 50}},
        {40, 10, 50, 50, pmStretch, {50, 12}}, {100, 50, 40, 40, pmNormal, {40, 20}},
        {60, 20, 50, 50, pmNormal, {50, 17}},  {10, 10, 10, 10, pmNormal, {10, 10}},
    };
    // A zero picture side or a negative box gives 0x0. With pmStretch, 10x20 in 50x50 scales by
    // 50/20 = 2.5 to 25x50, and 40x10 scales by 50/40 to 50x12.5, read as 12. With pmNormal a
    // picture that fits keeps its size, and a larger one shrinks with its aspect kept: 100x50 in
    // 40x40 gives 40x20, and 60x20 in 50x50 gives 50x16.7, read as 17.
    for (const auto& k : cases)
        EXPECT_EQ(FitPictureSize(k.PW, k.PH, k.BW, k.BH, k.Mode), k.Out)
            << k.PW << "x" << k.PH << " in " << k.BW << "x" << k.BH;
}

TEST(GDIPFill, DefaultsWritersAndUpdateCounter)
{
    TGDIPFill f;
    // Colours are TColor values in blue-green-red byte order, so 0x808080 and 0xC0C0C0 are greys.
    EXPECT_EQ(f.Color(), 0xC0C0C0);
    EXPECT_EQ(f.ColorTo(), 0x808080);
    EXPECT_EQ(f.ColorMirror(), clNone);
    EXPECT_EQ(f.GradientType(), gtVertical);
    EXPECT_EQ(f.GradientMirrorType(), gtSolid);
    EXPECT_EQ(f.BackGroundPictureMode(), pmOutsideFill);
    EXPECT_EQ(f.PictureWidth(), 50);
    EXPECT_EQ(f.BorderColor(), clNone);
    EXPECT_EQ(f.BorderWidth(), 1);
    EXPECT_EQ(f.RoundingType(), rtBoth);
    EXPECT_EQ(f.ShadowColor(), 0x808080);
    EXPECT_EQ(f.GlowGradientColor(), clWhite);
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    f.SetColor(0xC0C0C0);
    EXPECT_EQ(changes, 0) << "an equal value does not notify";
    f.SetColor(0x123456);
    EXPECT_EQ(changes, 1);
    f.BeginUpdate();
    f.SetRounding(7);
    // Only one BeginUpdate is open, so this call closes it without notifying; the change made
    // inside stays silent.
    f.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.Rounding(), 7);
    // The surplus call must leave the counter at zero, not below it; otherwise the next setter
    // would still be suppressed and changes would stay at 2.
    f.EndUpdate();  // not below zero
    f.SetRounding(8);
    EXPECT_EQ(changes, 2);

    f.Picture()->LoadFromBytes({1, 2, 3});
    f.BackGroundPicture()->LoadFromBytes({4, 5});
    changes = 0;
    TGDIPFill g;
    // Focus is set on the target before Assign, and the check at 133 shows Assign leaves it as it
    // was.
    g.Focus = true;
    int gChanges = 0;
    g.OnChange = [&](TObject*) { ++gChanges; };
    // Assign copies every field but notifies only once.
    g.Assign(&f);
    EXPECT_EQ(gChanges, 1);
    EXPECT_EQ(g.Color(), 0x123456);
    EXPECT_EQ(g.Rounding(), 8);
    EXPECT_TRUE(g.Focus);
    // The pictures are copied into the fill's own: changing the source's later leaves them.
    EXPECT_NE(g.Picture(), f.Picture());
    EXPECT_EQ(g.Picture()->Data(), (std::vector<uint8_t> {1, 2, 3}));
    EXPECT_EQ(g.BackGroundPicture()->Data(), (std::vector<uint8_t> {4, 5}));
    f.Picture()->LoadFromBytes({9});
    EXPECT_EQ(g.Picture()->Data(), (std::vector<uint8_t> {1, 2, 3}));
    EXPECT_EQ(gChanges, 1);
    EXPECT_EQ(changes, 1) << "the source notifies only of its own change";
}

TEST(GDIPFill, ShadowTypesReturnTheirRectangles)
{
    const struct {
        TShadowType Type;
        TGPRectF Out;
    } cases[] = {{stRightBottom, {10, 10, 75, 45}}, {stBottom, {10, 10, 80, 45}}, {stSurround, {15, 15, 70, 40}}};
    for (const auto& k : cases) {
        Canvas c(100, 70);
        TGDIPFill f;
        // Rect (10, 10, 80, 50) with offset 5: stRightBottom takes 5 off width and height (75x45),
        // stBottom only off the height (80x45), and stSurround insets every side by 5 (15, 15, 70,
        // 40).
        f.SetShadowOffset(5);
        f.SetShadowType(k.Type);
        const TGPRectF r = f.Fill(&c.G, TGPRectF {10, 10, 80, 50});
        EXPECT_FLOAT_EQ(r.X, k.Out.X) << k.Type;
        EXPECT_FLOAT_EQ(r.Y, k.Out.Y) << k.Type;
        EXPECT_FLOAT_EQ(r.Width, k.Out.Width) << k.Type;
        EXPECT_FLOAT_EQ(r.Height, k.Out.Height) << k.Type;
        c.Dump(std::string("fill-shadow-") + std::to_string(k.Type));
    }
    Canvas c(100, 70);
    TGDIPFill none;
    none.SetShadowOffset(5);
    // With a shadow colour of clNone, no room is taken for the shadow, so the full width of 80
    // comes back.
    none.SetShadowColor(clNone);
    const TGPRectF r = none.Fill(&c.G, TGPRectF {10, 10, 80, 50});
    EXPECT_FLOAT_EQ(r.Width, 80);
}

// Widths read from a hostile INI file (or form) are kept within what a surface holds,
// and a fill painted with them, its border, shadow and focus outline included, stays in
// range (the sanitizer build stops at a sum that overflows).
TEST(GDIPFill, ExtremePixelWidthsAreClampedWhereRead)
{
    const std::string path = TempPath("extreme-fill.ini");
    const struct {
        const char* Key;
        int (TGDIPFill::*Get)() const;
    } keys[] = {{"BorderWidth", &TGDIPFill::BorderWidth},
                {"Rounding", &TGDIPFill::Rounding},
                {"ShadowOffset", &TGDIPFill::ShadowOffset}};
    // INT_MIN clamps to -32767, not -32768, so the range is symmetric.
    for (const int value : {INT_MAX, INT_MIN, 1 << 30, 32768, -32768})
        for (const auto& k : keys)
            for (const TShadowType shadow : {stRightBottom, stBottom, stSurround}) {
                SCOPED_TRACE(std::string(k.Key) + " " + std::to_string(value) + " " + std::to_string(shadow));
                // Removing the file gives each combination an INI that holds only the keys written
                // below.
                std::remove(path.c_str());
                TIniFile ini(path);
                ini.WriteInteger("F", k.Key, value);
                ini.WriteInteger("F", "BorderColor", 0xFF);
                // For the other keys a fixed offset of 4 keeps a shadow painted, so its geometry
                // is exercised alongside the extreme value.
                ini.WriteInteger("F", "ShadowOffset", k.Key == std::string("ShadowOffset") ? value : 4);
                TGDIPFill f;
                f.SetShadowType(shadow);
                f.LoadFromFile(ini, "F");
                EXPECT_EQ((f.*k.Get)(), std::clamp(value, -32767, 32767));
                // Focus adds the focus outline to what Fill paints with the clamped values. The
                // result of Fill is not checked: the paint finishing is the test.
                f.Focus = true;
                Canvas c(24, 24);
                f.Fill(&c.G, TGPRectF {2, 2, 20, 20});
            }
    std::remove(path.c_str());
}

TEST(GDIPFill, OnePixelRectangleIsALine)
{
    Canvas c(40, 40);
    TGDIPFill f;
    f.Fill(&c.G, TGPRectF {5, 5, 1, 30});
    // The default fill paints nothing visible on a one-pixel-wide rectangle.
    EXPECT_EQ(c.CountNot(0xFFFFFFFF), 0) << "no border: nothing";
    // In blue-green-red order 0x0000FF is red, hence the high red and low green read at (5, 20).
    f.SetBorderColor(0x0000FF);
    f.Fill(&c.G, TGPRectF {5, 5, 1, 30});
    const TGPRect b = c.Bounds(0xFFFFFFFF);
    EXPECT_LE(b.Width, 3);
    EXPECT_GE(b.Height, 29);
    EXPECT_GT(c.Red(5, 20), 200);
    EXPECT_LT(c.Green(5, 20), 100);
}

TEST(GDIPFill, OpacityArgumentsAndKinds)
{
    {
        Canvas c(40, 40);
        TGDIPFill f;
        f.SetGradientType(gtSolid);
        f.SetColor(0x000000);
        f.SetOpacity(128);
        f.Fill(&c.G, TGPRectF {0, 0, 40, 40});
        // Black at alpha 128 over white gives about 255 × (1 − 128/255) ≈ 127.
        EXPECT_NEAR(c.Red(20, 20), 127, 2) << "255 means the stored opacity";
    }
    {
        Canvas c(40, 40);
        TGDIPFill f;
        f.SetGradientType(gtSolid);
        f.SetColor(0x000000);
        // The fourth argument, 0, overrides the stored opacity of 255 and hides the colour.
        f.Fill(&c.G, TGPRectF {0, 0, 40, 40}, 255, 0);
        EXPECT_EQ(c.CountNot(0xFFFFFFFF), 0) << "an explicit 0 hides the colour";
    }
    for (TSmGradientType t : {gtPath, gtRadial}) {
        Canvas c(40, 40);
        TGradientFillParams p;
        p.Graphics = &c.G;
        p.R = TGPRectF {5, 5, 30, 30};
        p.GradientType = t;
        p.Color = clBlack;
        p.ColorTo = clRed;
        PaintGradientFill(p);
        EXPECT_EQ(c.CountNot(0xFFFFFFFF), 0) << t;
    }
    {
        Canvas c(40, 40);
        TGDIPFill f;
        f.SetGradientType(gtPath);
        f.Fill(&c.G, TGPRectF {0, 0, 40, 40});
        EXPECT_EQ(c.CountNot(0xFFFFFFFF), 0);
    }
}

TEST(GDIPFill, VerticalGradientIsGammaCorrected)
{
    Canvas c(20, 101);
    TGDIPFill f;
    f.SetColor(clBlack);
    f.SetColorTo(clWhite);
    f.Fill(&c.G, TGPRectF {0, 0, 20, 101});
    // The middle row of a black-to-white ramp reads about 186, well above the 127 or 128 of a
    // straight blend of byte values.
    EXPECT_NEAR(c.Red(10, 50), 186, 4);
    EXPECT_LT(c.Red(10, 2), 60);
    EXPECT_GT(c.Red(10, 98), 240);
    c.Dump("fill-vertical");
}

TEST(GDIPFill, MirrorHalvesOverlapByTwoRows)
{
    Canvas c(20, 40);
    TGDIPFill f;
    f.SetGradientType(gtSolid);
    f.SetColor(clRed);
    f.SetColorMirror(clBlack);
    f.SetGradientMirrorType(gtSolid);
    f.SetOpacityMirror(128);
    // The upper half is opaque red and the lower half is black at alpha 128, both over white.
    // Where both are painted, black over red leaves red ≈ 128. Over white alone, the lower half
    // gives 127 in each channel.
    f.Fill(&c.G, TGPRectF {0, 0, 20, 40});
    // Upper half rows 0..20, lower half rows 19..39: rows 19 and 20 carry both.
    EXPECT_EQ(c.At(10, 17), 0xFFFF0000u);
    EXPECT_NEAR(c.Red(10, 19), 128, 3);
    EXPECT_NEAR(c.Red(10, 20), 128, 3);
    EXPECT_NEAR(c.Red(10, 30), 127, 3);
    EXPECT_EQ(c.Green(10, 30), 127);
    c.Dump("fill-mirror");
}

TEST(GDIPFill, BackgroundPictureOnlyWithTexture)
{
    TGPBitmap bmp(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            bmp.SetPixel(x, y, 0xFF00FF00);
    TGUID clsid;
    // The 4x4 green bitmap is encoded as PNG into a memory stream, so the picture is loaded from
    // bytes as a stored picture would be.
    ASSERT_TRUE(EncoderClsidForType(itPNG, clsid));
    IntfPtr<gdiplus::TMemoryIStream> s(new gdiplus::TMemoryIStream);
    ASSERT_EQ(bmp.Save(s.Get(), clsid), Ok);
    for (TSmGradientType t : {gtVertical, gtSolid, gtTexture}) {
        Canvas c(30, 30);
        TGDIPFill f;
        f.SetGradientType(t);
        // White colours leave the picture as the only non-white ink, so Bounds locates it exactly.
        f.SetColor(clWhite);
        f.SetColorTo(clWhite);
        f.BackGroundPicture()->LoadFromBytes(s->Bytes());
        // Offsets are relative to the fill rectangle: (5, 5) + (2, 3) puts the picture's corner at
        // (7, 8), and (8, 9) lies inside it.
        f.SetBackGroundPictureLeft(2);
        f.SetBackGroundPictureTop(3);
        f.Fill(&c.G, TGPRectF {5, 5, 20, 20});
        const bool drawn = c.At(8, 9) == 0xFF00FF00u;
        EXPECT_EQ(drawn, t == gtTexture) << t;
        if (t == gtTexture) {
            EXPECT_EQ(c.Bounds(0xFFFFFFFF).X, 7);
            EXPECT_EQ(c.Bounds(0xFFFFFFFF).Y, 8);
        }
    }
}

// ImageMagick draws the same rounded rectangle independently.
TEST(GDIPFill, RoundedFillMatchesImageMagick)
{
    Canvas c(100, 70);
    // Anti-aliasing is switched on so the edge is blended as in the ImageMagick drawing.
    c.G.SetSmoothingMode(SmoothingModeAntiAlias);
    TGDIPFill f;
    f.SetGradientType(gtSolid);
    f.SetColor(clRed);
    f.SetRounding(12);
    f.Fill(&c.G, TGPRectF {10, 10, 80, 50});
    const std::string ours = TempPath("smooth-rounded-ours.png");
    const std::string theirs = TempPath("smooth-rounded-magick.png");
    c.WritePng(ours);
    // ImageMagick takes corner coordinates: x 10 + width 80 gives 90, and y 10 + height 50 gives
    // 60, with the same 12-pixel radius.
    const std::string draw = "convert -size 100x70 xc:white -fill red -stroke none -draw "
                             "'roundrectangle 10,10 90,60 12,12' PNG32:" +
        theirs;
    ASSERT_EQ(std::system(draw.c_str()), 0) << "ImageMagick (scripts/debian-packages.txt) is needed";
    // compare writes its metric to standard error, so it is redirected into the pipe.
    const std::string cmp = "compare -metric RMSE " + ours + " " + theirs + " null: 2>&1";
    FILE* p = popen(cmp.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[256] = {};
    ASSERT_NE(std::fgets(out, sizeof out, p), nullptr);
    pclose(p);
    // "<absolute> (<normalised>)"
    const char* open = std::strchr(out, '(');
    ASSERT_NE(open, nullptr) << out;
    // atof reads the normalised RMSE that follows the opening parenthesis, a value between 0 and
    // 1.
    const double rmse = std::atof(open + 1);
    // Only the anti-aliased rim differs; a radius of 8 or 16 scores above 0.087.
    EXPECT_LT(rmse, 0.08) << out;
    EXPECT_EQ(c.At(50, 35), 0xFFFF0000u);
    // (11, 11) lies outside a 12-pixel arc centred at (22, 22), so it stays white.
    EXPECT_EQ(c.At(11, 11), 0xFFFFFFFFu) << "the corner is rounded";
}

TEST(HexText, RoundTripAndErrors)
{
    // Output is upper-case two digits per byte; input is read in either case.
    const std::vector<uint8_t> b = {0x00, 0x7F, 0xAB, 0xFF};
    EXPECT_EQ(BytesToHex(b), "007FABFF");
    EXPECT_EQ(HexToBytes("007fabFF"), b);
    EXPECT_EQ(HexToBytes("007FABFF1"), b) << "an odd last character is ignored";
    try {
        // A character outside 0-9, A-F and a-f throws EConvertError rather than returning partial
        // bytes.
        HexToBytes("00G1");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "No Hex-Number");
    }
}

}  // namespace
}  // namespace dcs::smooth::test
