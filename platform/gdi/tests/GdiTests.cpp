/*
 * Tests for the GDI layer. Font-name aliasing and hotkey-prefix parsing are checked as pure
 * functions. The drawing tests paint into a real memory DC and read the pixels back. The Canvas
 * fixture gives each of them a 40x30 white bitmap, so any non-white pixel is ink put there by the
 * test. At reads pixels in device coordinates and Ink bounds them. Tests put back the pens,
 * brushes and fonts they replaced before deleting their own. The last tests install a window
 * surface provider and probe refused inputs.
 */
#include "platform/gdi/FontSystem.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace dcs {
namespace {

// A memory DC with a white bitmap of its own.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The DC gets a bitmap of its own so pixels can be read back, and the white fill sets the
        // baseline that Ink compares against.
        Bmp = CreateBitmap32(40, 30);
        Dc = CreateCompatibleDC(nullptr);
        Old = SelectObject(Dc, Bmp);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(Dc, Rect(0, 0, 40, 30), white);
        DeleteObject(white);
    }
    void TearDown() override
    {
        // The original bitmap is selected back first, so Bmp is no longer in the DC when it is
        // deleted.
        SelectObject(Dc, Old);
        DeleteDC(Dc);
        DeleteObject(Bmp);
    }
    void Fill(const TRect& r, COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(Dc, r, b);
        DeleteObject(b);
    }
    // Device pixel, independent of the window origin.
    COLORREF At(int x, int y)
    {
        // GetPixel takes logical coordinates, so the window origin is added back. With the origin
        // at (10, 10), At(0, 0) reads logical (10, 10), which is device (0, 0).
        TPoint org;
        GetWindowOrgEx(Dc, &org);
        return GetPixel(Dc, x + org.X, y + org.Y);
    }
    // Ink box of every pixel differing from white.
    TRect Ink()
    {
        // The box starts inverted so that any ink pixel shrinks it. With no ink at all, Right
        // stays -1, which the DT_CALCRECT check relies on.
        TRect r {1000, 1000, -1, -1};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (At(x, y) != RGB(255, 255, 255)) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    // Right and Bottom are exclusive: a single ink pixel at x = 5 gives Left 5 and
                    // Right 6.
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
    HBITMAP Bmp = nullptr;
    HDC Dc = nullptr;
    HBITMAP Old = nullptr;
};

// The table covers a case-insensitive match ("tahoma"), a family that names itself, and unknown or
// empty names, which both resolve to the empty string.
TEST(GdiFonts, SystemNamesResolveThroughTheAliasTableAndUnknownOnesToNothing)
{
    struct Case {
        const char* Name;
        const char* Family;
    } cases[] = {
        {"Arial", "Liberation Sans"},       {"tahoma", "DejaVu Sans"},
        {"Segoe UI", "DejaVu Sans"},        {"MS Sans Serif", "DejaVu Sans"},
        {"Courier New", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
        {"Symbol", "DejaVu Sans"},          {"DejaVu Serif", "DejaVu Serif"},
        {"No Such Family 42", ""},          {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gdi::ResolveFontFamily(c.Name), c.Family) << c.Name;
}

TEST(GdiFonts, HotkeyPrefixMarksOneCharacterAndDoubledAmpersandIsLiteral)
{
    // "&&" becomes one literal "&" and the "&" before Q is dropped. In "Save & Quit" the underline
    // spans byte 7 up to 8, which is the Q.
    gdi::TPrefixedText p = gdi::StripHotkeyPrefix("Save && &Quit", gdi::TPrefixMode::Show);
    EXPECT_EQ(p.Text, "Save & Quit");
    EXPECT_EQ(p.UnderlineStart, 7);
    EXPECT_EQ(p.UnderlineEnd, 8);
    // Underline offsets are in bytes, so the two-byte UTF-8 "Ö" gives a span of 2.
    p = gdi::StripHotkeyPrefix("&Öl", gdi::TPrefixMode::Show);
    EXPECT_EQ(p.UnderlineEnd - p.UnderlineStart, 2);  // the whole UTF-8 sequence
    p = gdi::StripHotkeyPrefix("&Quit", gdi::TPrefixMode::Hide);
    EXPECT_EQ(p.Text, "Quit");
    EXPECT_EQ(p.UnderlineStart, -1);
    // A trailing "&" has no character to mark, so it stays in the text.
    EXPECT_EQ(gdi::StripHotkeyPrefix("a&", gdi::TPrefixMode::Show).Text, "a&");
}

TEST_F(Canvas, ClipIntersectExcludeSaveRestoreAndOrigin)
{
    // The state is saved so that RestoreDC can bring back the full-bitmap clip afterwards.
    SaveDC(Dc);
    IntersectClipRect(Dc, 5, 5, 15, 15);
    // Cutting a hole makes the region complex, while its box stays (5, 5, 15, 15). The right and
    // bottom edges are exclusive, so column 15 stays white.
    ExcludeClipRect(Dc, 8, 8, 10, 10);
    TRect box;
    EXPECT_EQ(GetClipBox(Dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, Rect(5, 5, 15, 15));
    Fill(Rect(0, 0, 40, 30), RGB(255, 0, 0));
    EXPECT_EQ(At(4, 4), RGB(255, 255, 255));
    EXPECT_EQ(At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(At(14, 14), RGB(255, 0, 0));
    EXPECT_EQ(At(15, 14), RGB(255, 255, 255));
    EXPECT_EQ(At(8, 9), RGB(255, 255, 255));  // the excluded hole
    // An argument of -1 restores the most recently saved state.
    RestoreDC(Dc, -1);
    EXPECT_EQ(GetClipBox(Dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 40, 30));

    // Logical (10, 10) is device (0, 0) once the window origin moves there.
    SetWindowOrgEx(Dc, 10, 10, nullptr);
    // Logical (10, 10)-(12, 12) lands on device pixels 0 and 1 in each direction.
    Fill(Rect(10, 10, 12, 12), RGB(0, 0, 255));
    SetWindowOrgEx(Dc, 0, 0, nullptr);
    EXPECT_EQ(At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(At(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(At(2, 2), RGB(255, 255, 255));
}

TEST_F(Canvas, ShapesUseThePenOutlineAndTheBrushInside)
{
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH oldBrush = SelectObject(Dc, blue);
    HPEN oldPen = SelectObject(Dc, red);
    // The pen outlines columns 2 to 7 and rows 2 to 5, since right and bottom are exclusive. The
    // brush fills the inside.
    Rectangle(Dc, 2, 2, 8, 6);
    EXPECT_EQ(At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(At(7, 5), RGB(255, 0, 0));
    EXPECT_EQ(At(8, 5), RGB(255, 255, 255));
    EXPECT_EQ(At(4, 4), RGB(0, 0, 255));
    // The 8x8 corner ellipse takes the corner pixel away. The middle of the top edge gets the pen
    // and the centre gets the brush.
    RoundRect(Dc, 10, 2, 30, 20, 8, 8);
    EXPECT_EQ(At(10, 2), RGB(255, 255, 255)) << "the corner is cut";
    EXPECT_EQ(At(20, 2), RGB(255, 0, 0));
    EXPECT_EQ(At(20, 10), RGB(0, 0, 255));
    // Only the pen draws the line.
    MoveToEx(Dc, 0, 25, nullptr);
    LineTo(Dc, 10, 25);
    EXPECT_EQ(At(0, 25), RGB(255, 0, 0));
    EXPECT_EQ(At(9, 25), RGB(255, 0, 0));
    EXPECT_EQ(At(10, 25), RGB(255, 255, 255)) << "the end point is left out";
    SelectObject(Dc, oldBrush);
    SelectObject(Dc, oldPen);
    DeleteObject(blue);
    DeleteObject(red);
}

TEST_F(Canvas, BitBltCopiesAndStretchBltScalesWithNearestPixels)
{
    // The source is a 4x2 bitmap: left half red, right half blue.
    HBITMAP srcBmp = CreateBitmap32(4, 2);
    HDC src = CreateDCForBitmap(srcBmp);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(src, Rect(0, 0, 2, 2), red);
    FillRect(src, Rect(2, 0, 4, 2), blue);
    // Copied 1:1 to (10, 10), source column 2 lands at device column 12 (blue), and column 14 is
    // past the copied width.
    ASSERT_TRUE(BitBlt(Dc, 10, 10, 4, 2, src, 0, 0, SRCCOPY));
    EXPECT_EQ(At(11, 11), RGB(255, 0, 0));
    EXPECT_EQ(At(12, 10), RGB(0, 0, 255));
    EXPECT_EQ(At(14, 10), RGB(255, 255, 255));
    // Scaled 2x both ways to 8x4 at (0, 20). Nearest-pixel sampling maps device column 3 to source
    // column 1 (red) and column 4 to source column 2 (blue).
    ASSERT_TRUE(StretchBlt(Dc, 0, 20, 8, 4, src, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(At(3, 23), RGB(255, 0, 0));
    EXPECT_EQ(At(4, 20), RGB(0, 0, 255));
    EXPECT_EQ(At(8, 20), RGB(255, 255, 255));
    // A raster operation other than a plain copy is refused with false.
    EXPECT_FALSE(BitBlt(Dc, 0, 0, 4, 2, src, 0, 0, 0x00EE0086));  // not a copy
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(src);
    DeleteObject(srcBmp);
}

TEST_F(Canvas, TextExtentCalcRectAndRotation)
{
    // The bounds are loose because glyph widths depend on the installed fonts.
    HFONT f = CreateFont(FontHeightFromPoints(9), 0, FW_NORMAL, false, false, false, "Tahoma");
    HFONT old = SelectObject(Dc, f);
    TSize sz;
    ASSERT_TRUE(GetTextExtentPoint32(Dc, "Hello", &sz));
    EXPECT_GT(sz.cx, 20);
    EXPECT_LT(sz.cx, 40);
    EXPECT_GE(sz.cy, 12);
    TRect r = Rect(2, 3, 200, 100);
    // DT_CALCRECT keeps left and top, sets right and bottom from the text extent, and returns the
    // height.
    int h = DrawText(Dc, "Hello", &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, sz.cy);
    EXPECT_EQ(r, Rect(2, 3, 2 + sz.cx, 3 + sz.cy));
    EXPECT_EQ(Ink().Right, -1) << "DT_CALCRECT paints nothing";

    // Word breaking at a narrow width gives more lines.
    TRect narrow = Rect(0, 0, 30, 0);
    DrawText(Dc, "one two three", &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(narrow.Height(), 2 * sz.cy);

    // A transparent background means only glyph pixels count as ink.
    SetBkMode(Dc, TRANSPARENT);
    SelectObject(Dc, old);
    DeleteObject(f);
    // An escapement of 900 tenths of a degree turns the text upright, so its ink is taller than it
    // is wide and lies above the start point at y = 28.
    f = CreateFont(-14, 900, FW_NORMAL, false, false, false, "Arial");
    old = SelectObject(Dc, f);
    TextOut(Dc, 10, 28, "Wide");
    TRect ink = Ink();
    EXPECT_GT(ink.Height(), ink.Width());
    EXPECT_LE(ink.Bottom, 28 + 1);
    SelectObject(Dc, old);
    DeleteObject(f);
}

TEST_F(Canvas, DrawTextCentresAndUnderlinesTheHotkey)
{
    HFONT f = CreateFont(-12, 0, FW_NORMAL, false, false, false, "Tahoma");
    HFONT old = SelectObject(Dc, f);
    SetBkMode(Dc, TRANSPARENT);
    TRect r = Rect(0, 0, 40, 30);
    // "&ii" draws "ii" with the first "i" underlined. The centring checks allow for glyph side
    // bearings.
    DrawText(Dc, "&ii", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    TRect ink = Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 20, 2.5);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 15, 3.5);
    // The underline runs under the first "i" only: the lowest ink row is short.
    int bottom = ink.Bottom - 1, left = 40, right = 0;
    // This scans the lowest ink row, where the underline sits.
    for (int x = 0; x < 40; ++x)
        if (At(x, bottom) != RGB(255, 255, 255)) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_EQ(left, ink.Left);
    // The underline has to end before the middle of the ink, that is, under the first "i" only.
    EXPECT_LT(right, (ink.Left + ink.Right) / 2 + 1);
    SelectObject(Dc, old);
    DeleteObject(f);
}

// Rectangles wider than pango's units carry (about two million pixels), up to the whole
// range of int, and font sizes beyond any surface: text is laid out within what pango
// holds and drawn where the rectangle says.
TEST_F(Canvas, ExtremeRectanglesAndSizesStayWithinPangosUnits)
{
    // ToPango scales pixels by 1024 and clamps the result to ±2097151 * 1024. For example, 1.5 px
    // gives 1536, 3e6 px and infinity clamp, and NaN maps to 0.
    const struct {
        double Px;
        int Units;
    } units[] = {{1.5, 1536},          {-1.5, -1536},          {2097151, 2097151 * 1024},
                 {3e6, 2097151 * 1024}, {-3e6, -2097151 * 1024}, {1e300, 2097151 * 1024},
                 {-INFINITY, -2097151 * 1024}, {NAN, 0}};
    for (const auto& u : units)
        EXPECT_EQ(gdi::ToPango(u.Px), u.Units) << u.Px;

    HFONT f = CreateFont(-12, 0, FW_NORMAL, false, false, false, "Tahoma");
    HFONT old = SelectObject(Dc, f);
    TSize sz;
    ASSERT_TRUE(GetTextExtentPoint32(Dc, "ab", &sz));
    // Widths run up to the whole int range, where right minus left overflows an int. Each format
    // must still lay out one line of "ab" and return its height.
    const TRect rects[] = {Rect(0, 0, 3000000, 30), Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Rect(0, 0, INT_MAX, 30)};
    for (const TRect& r0 : rects)
        for (const uint32_t format : {uint32_t(DT_CALCRECT | DT_WORDBREAK), uint32_t(DT_CALCRECT | DT_END_ELLIPSIS),
                                      uint32_t(DT_WORDBREAK), uint32_t(DT_SINGLELINE | DT_CENTER | DT_VCENTER)}) {
            TRect r = r0;
            EXPECT_EQ(DrawText(Dc, "ab", &r, format), sz.cy) << r0.Right << " " << format;
        }
    SelectObject(Dc, old);
    DeleteObject(f);

    // A 1e12-pixel font gives the same metrics as kMaxFontPixels, so sizes are clamped there. Even
    // that cap still yields an ascent above 10000.
    double ascent = 0, descent = 0;
    gdi::TFontSpec huge;
    huge.PixelSize = 1e12;
    gdi::FontMetrics(huge, &ascent, &descent);
    gdi::TFontSpec largest;
    largest.PixelSize = gdi::kMaxFontPixels;
    double a = 0, d = 0;
    gdi::FontMetrics(largest, &a, &d);
    EXPECT_EQ(ascent, a);
    EXPECT_GT(a, 10000);
}

// The bitmap is a global so the provider lambda can reach it without capturing anything.
HBITMAP gBackBuffer = nullptr;

TEST(GdiObjects, WindowDcsDrawOnTheBackBufferTheWindowLayerNames)
{
    gBackBuffer = CreateBitmap32(8, 8);
    // Only window handle 7 has a surface, so GetDC on any other handle returns null.
    SetWindowSurfaceProvider([](HWND wnd) { return wnd == 7 ? gBackBuffer : nullptr; });
    HDC dc = GetDC(7);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(8), nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, Rect(1, 1, 3, 3), red);
    HBITMAP other = CreateBitmap32(2, 2);
    // Selecting a bitmap into a window DC fails and returns null.
    EXPECT_EQ(SelectObject(dc, other), nullptr) << "a window DC keeps its surface";
    DeleteObject(other);
    EXPECT_EQ(ReleaseDC(7, dc), 1);
    HDC mem = CreateDCForBitmap(gBackBuffer);
    EXPECT_EQ(GetPixel(mem, 2, 2), RGB(255, 0, 0));
    // The fill excludes its right and bottom edges, so (3, 3) keeps the new bitmap's black.
    EXPECT_EQ(GetPixel(mem, 3, 3), RGB(0, 0, 0));
    DeleteDC(mem);
    DeleteObject(red);
    SetWindowSurfaceProvider(nullptr);
    DeleteObject(gBackBuffer);
}

TEST(GdiObjects, BadSizesAndNullHandlesAreRefused)
{
    EXPECT_EQ(CreateBitmap32(0, 10), nullptr);
    EXPECT_EQ(CreateBitmap32(10, -1), nullptr);
    // A 2^20 by 2^20 bitmap is refused, just like zero and negative sizes.
    EXPECT_EQ(CreateBitmap32(1 << 20, 1 << 20), nullptr);
    EXPECT_FALSE(DeleteObject(HGDIOBJ(nullptr)));
    // Deleting a stock object reports success, yet the stock brush is still available afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    EXPECT_EQ(GetDC(0), nullptr);  // no window layer in this process
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

}  // namespace
}  // namespace dcs
