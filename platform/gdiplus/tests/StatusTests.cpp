/*
 * Tests of status codes and the state they leave behind. Invalid drawing and creation calls must
 * return their error and paint nothing, and each rendering setting accepts only its enumeration
 * range. Surround-colour and preset-blend counts are checked, as is reference-counted startup that
 * gates GdipAlloc. A graphics made on a device context must draw into its bitmap and refuse to
 * draw while its DC is handed out.
 */
#include "Surface.h"

#include <cmath>
#include <functional>
#include <limits>

namespace dcs::gdiplus::test {
namespace {

// Used as a coordinate that no drawing call may accept.
const REAL kNaN = std::numeric_limits<REAL>::quiet_NaN();

// Every invalid call answers its status and paints nothing; a valid call right after
// it on the same surface paints as usual.
TEST(GdipStatus, InvalidCallsPaintNothingAndLeaveTheSurfaceUsable)
{
    Surface s(16, 16);
    GpSolidFill* red = nullptr;
    GdipCreateSolidFill(kRed, &red);
    GpPen* pen = nullptr;
    GdipCreatePen1(kRed, 1, UnitWorld, &pen);
    GpGraphics* g = s.Graphics;
    // Two equal points, used both as a polygon too short to fill and as coincident gradient ends.
    GpPointF twoPoints[2] = {{0, 0}, {0, 0}};
    // Each case wraps its call in a lambda that captures the surface, brush and pen by reference,
    // so all cases run against the same surface.
    struct Case {
        const char* Name;
        std::function<Status()> Call;
        Status Expected;
    } cases[] = {
        {"zero width", [&] { return GdipFillRectangle(g, red, 1, 1, 0, 5); }, InvalidParameter},
        {"negative height", [&] { return GdipFillRectangle(g, red, 1, 1, 5, -2); }, InvalidParameter},
        {"NaN x", [&] { return GdipFillEllipse(g, red, kNaN, 1, 5, 5); }, InvalidParameter},
        {"infinite size", [&] { return GdipDrawRectangle(g, pen, 0, 0, INFINITY, 3); }, InvalidParameter},
        {"null brush", [&] { return GdipFillRectangle(g, nullptr, 1, 1, 5, 5); }, InvalidParameter},
        {"null pen", [&] { return GdipDrawLine(g, nullptr, 0, 0, 5, 5); }, InvalidParameter},
        {"null graphics", [&] { return GdipFillRectangle(nullptr, red, 1, 1, 5, 5); }, InvalidParameter},
        {"polygon of two", [&] { return GdipFillPolygon(g, red, twoPoints, 2, FillModeAlternate); }, InvalidParameter},
        {"degenerate gradient",
         [&] {
             GpLineGradient* lg = nullptr;
             GpRectF r {0, 0, 0, 10};
             // A rectangle of zero width gives the gradient no extent.
             return GdipCreateLineBrushFromRect(&r, kRed, kWhite, LinearGradientModeVertical, WrapModeTile, &lg);
         },
         InvalidParameter},
        {"equal gradient points",
         [&] {
             GpLineGradient* lg = nullptr;
             return GdipCreateLineBrush(&twoPoints[0], &twoPoints[1], kRed, kWhite, WrapModeTile, &lg);
         },
         InvalidParameter},
        {"singular transform", [&] { return GdipScaleWorldTransform(g, 0, 1, MatrixOrderPrepend); }, InvalidParameter},
        {"hatch style out of range",
         [&] {
             GpHatch* h = nullptr;
             // HatchStyleTotal is one past the last defined style.
             return GdipCreateHatchBrush(HatchStyleTotal, kRed, kWhite, &h);
         },
         InvalidParameter},
        {"unknown family",
         [&] {
             GpFontFamily* f = nullptr;
             return GdipCreateFontFamilyFromName(u"No Such Family 42", nullptr, &f);
         },
         FontFamilyNotFound},
        {"gamma of zero",
         [&] {
             GpImageAttributes* a = nullptr;
             GdipCreateImageAttributes(&a);
             // The attributes are disposed before the status is returned, so the case leaves
             // nothing allocated.
             Status st = GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, 1, 0);
             GdipDisposeImageAttributes(a);
             return st;
         },
         InvalidParameter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Call(), c.Expected) << c.Name;
        // After every failed call the whole surface must still be white.
        EXPECT_EQ(s.CountNot(kWhite), 0) << c.Name;
    }
    // The first valid call after all the failures must still draw.
    ASSERT_EQ(GdipFillRectangle(g, red, 2, 2, 4, 4), Ok);
    EXPECT_EQ(s.At(3, 3), kRed);
    // The 4 x 4 fill at (2, 2) accounts for 16 pixels.
    EXPECT_EQ(s.CountNot(kWhite), 16);
    GdipDeletePen(pen);
    GdipDeleteBrush(red);
}

// A rendering setting takes the values of its enumeration and nothing else, and
// answers the last one taken.
template <class T>
void ExpectSettingRange(const char* name, Status (*set)(GpGraphics*, T), Status (*get)(GpGraphics*, T*), int hi)
{
    // Tags any failure in this helper with the setting's name.
    SCOPED_TRACE(name);
    Surface s(2, 2);
    T got {};
    // `hi` is the largest valid value; it is set last so the read-back below can check it.
    EXPECT_EQ(set(s.Graphics, T(hi)), Ok);
    // Values one above the range and one below it are both refused.
    EXPECT_EQ(set(s.Graphics, T(hi + 1)), InvalidParameter);
    EXPECT_EQ(set(s.Graphics, T(-1)), InvalidParameter);
    EXPECT_EQ(get(s.Graphics, &got), Ok);
    // The refused sets have left the value at `hi`.
    EXPECT_EQ(int(got), hi);
    // A null graphics or a null output pointer is refused in both directions.
    EXPECT_EQ(set(nullptr, T(0)), InvalidParameter);
    EXPECT_EQ(get(nullptr, &got), InvalidParameter);
    EXPECT_EQ(get(s.Graphics, nullptr), InvalidParameter);
}

TEST(GdipStatus, RenderingSettingsTakeOnlyTheirRange)
{
    ExpectSettingRange("smoothing", GdipSetSmoothingMode, GdipGetSmoothingMode, 5);
    ExpectSettingRange("pixel offset", GdipSetPixelOffsetMode, GdipGetPixelOffsetMode, 4);
    ExpectSettingRange("compositing", GdipSetCompositingMode, GdipGetCompositingMode, 1);
    ExpectSettingRange("quality", GdipSetCompositingQuality, GdipGetCompositingQuality, 4);
    ExpectSettingRange("interpolation", GdipSetInterpolationMode, GdipGetInterpolationMode, 7);
    ExpectSettingRange("text hint", GdipSetTextRenderingHint, GdipGetTextRenderingHint, 5);
    Surface s(2, 2);
    InterpolationMode mode {};
    // Default is accepted, but reads back as Bilinear.
    ASSERT_EQ(GdipSetInterpolationMode(s.Graphics, InterpolationModeDefault), Ok);
    GdipGetInterpolationMode(s.Graphics, &mode);
    EXPECT_EQ(mode, InterpolationModeBilinear);
}

TEST(GdipStatus, SurroundColourCountRules)
{
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    GdipAddPathRectangle(path, 0, 0, 10, 10);  // 4 points
    GpPathGradient* pg = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(path, &pg), Ok);
    ARGB colors[5] = {kRed, kRed, kRed, kRed, kRed};
    INT count = 5;
    // Five colours for a four-point path are refused, and the count is left as passed.
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(pg, colors, &count), InvalidParameter);
    EXPECT_EQ(count, 5);
    count = 3;
    // Fewer colours than points are accepted, and the stored count is 3.
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(pg, colors, &count), Ok);
    INT n = 0;
    GdipGetPathGradientSurroundColorCount(pg, &n);
    EXPECT_EQ(n, 3);
    ARGB out[3];
    count = 2;
    // Asking for 2 of the 3 stored colours reports InsufficientBuffer.
    EXPECT_EQ(GdipGetPathGradientSurroundColorsWithCount(pg, out, &count), InsufficientBuffer);
    count = 3;
    EXPECT_EQ(GdipGetPathGradientSurroundColorsWithCount(pg, out, &count), Ok);
    REAL pos[1] = {0};
    // A preset blend of only one colour is refused.
    EXPECT_EQ(GdipSetPathGradientPresetBlend(pg, colors, pos, 1), InvalidParameter);
    GdipDeleteBrush(pg);
    GdipDeletePath(path);
}

TEST(GdipStatus, StartupIsReferenceCountedAndGatesTheAllocator)
{
    GdiplusStartupInput in;
    // With the background thread suppressed, startup is expected to return a notification hook.
    in.SuppressBackgroundThread = 1;
    GdiplusStartupOutput out;
    uintptr_t a = 0, b = 0;
    ASSERT_EQ(GdiplusStartup(&a, &in, &out), Ok);
    ASSERT_EQ(GdiplusStartup(&b, &in, &out), Ok);
    // Each startup hands out its own token.
    EXPECT_NE(a, b);
    EXPECT_NE(out.NotificationHook, nullptr);
    GdiplusShutdown(a);
    GdiplusShutdown(a);  // a repeated token changes nothing
    // Token b still holds the library open, so allocation works.
    void* block = GdipAlloc(16);
    EXPECT_NE(block, nullptr);
    GdipFree(block);
    GdiplusShutdown(b);
    // After the last shutdown the allocator returns null.
    EXPECT_EQ(GdipAlloc(16), nullptr);
    GdiplusStartupInput v2;
    v2.GdiplusVersion = 2;
    // An unsupported version is refused before any output is written, so a null output is passed
    // here.
    EXPECT_EQ(GdiplusStartup(&a, &v2, nullptr), UnsupportedGdiplusVersion);
}

TEST(GdipStatus, GraphicsOnADeviceContextDrawsOnItsBitmap)
{
    HBITMAP bmp = CreateBitmap32(10, 10);
    HDC dc = CreateDCForBitmap(bmp);
    // A window origin of 2 makes logical x equal device x + 2.
    SetWindowOrgEx(dc, 2, 0, nullptr);
    IntersectClipRect(dc, 0, 0, 6, 10);  // logical 0..6 = device -2..4
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    GpSolidFill* red = nullptr;
    GdipCreateSolidFill(kRed, &red);
    GdipFillRectangle(g, red, 2, 0, 8, 1);  // logical 2..10 = device 0..8, clipped at 4
    HDC inner = nullptr;
    ASSERT_EQ(GdipGetDC(g, &inner), Ok);
    // While the DC is out, drawing through the graphics answers ObjectBusy.
    EXPECT_EQ(GdipFillRectangle(g, red, 0, 0, 1, 1), ObjectBusy);
    // GetPixel takes logical coordinates: 2 and 5 are device 0 and 3, inside the fill.
    EXPECT_EQ(GetPixel(inner, 2, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(inner, 5, 0), RGB(255, 0, 0));
    // Logical 6 is device 4, the first clipped pixel, which stays black.
    EXPECT_EQ(GetPixel(inner, 6, 0), RGB(0, 0, 0));
    ASSERT_EQ(GdipReleaseDC(g, inner), Ok);
    // Once the DC is released, drawing works again.
    EXPECT_EQ(GdipFillRectangle(g, red, 0, 0, 1, 1), Ok);
    GdipDeleteBrush(red);
    // The graphics is deleted before the DC and bitmap it was made on.
    GdipDeleteGraphics(g);
    DeleteDC(dc);
    DeleteObject(bmp);
}

}  // namespace
}  // namespace dcs::gdiplus::test
