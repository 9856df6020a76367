#include "Canvas.h"

#include "testing/TempPath.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace dcs::smooth::test {
namespace {

constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF808080, kWhite = 0xFFFFFFFF;

// A bitmap of the given pixels in one row.
std::unique_ptr<TGPBitmap> Row(std::initializer_list<ARGB> pixels)
{
    auto b = std::make_unique<TGPBitmap>(INT(pixels.size()), 1);
    INT x = 0;
    for (ARGB c : pixels)
        b->SetPixel(x++, 0, c);
    return b;
}

// The image drawn at its own size at the canvas's origin through the attributes.
void DrawThrough(Canvas& c, TGPBitmap& image, TGPImageAttributes& a)
{
    const REAL w = REAL(image.GetWidth()), h = REAL(image.GetHeight());
    ASSERT_EQ(c.G.DrawImage(&image, TGPRectF {0, 0, w, h}, 0, 0, w, h, UnitPixel, &a), Ok);
}

// The palette of the given entries read through the attributes, for one category.
std::vector<ARGB> AdjustedPalette(TGPImageAttributes& a, const std::vector<ARGB>& Entries,
                                  ColorAdjustType Type = ColorAdjustTypeBitmap)
{
    std::vector<uint32_t> block(2 + Entries.size());  // flags, count, the entries
    auto* palette = reinterpret_cast<ColorPalette*>(block.data());
    palette->Count = UINT(Entries.size());
    std::copy(Entries.begin(), Entries.end(), palette->Entries + 0);
    EXPECT_EQ(a.GetAdjustedPalette(palette, Type), Ok);
    return std::vector<ARGB>(palette->Entries + 0, palette->Entries + Entries.size());
}

// Red and blue swapped, half added to green: no pixel comes out as it went in, greys
// included.
ColorMatrix Swapping()
{
    ColorMatrix m {};
    m.m[2][0] = m.m[1][1] = m.m[0][2] = m.m[3][3] = 1;
    m.m[4][1] = 0.5f;
    return m;
}

// Every colour black, alpha kept.
ColorMatrix Blackening()
{
    ColorMatrix m {};
    m.m[3][3] = 1;
    return m;
}

// Grey pixels take the grey matrix only under AltGray and stay as they are under
// SkipGrays; a coloured pixel takes the colour matrix in every mode, never the grey one.
// Cleared, the matrices change nothing.
TEST(ImageAttributes, ColourAndGreyMatricesByMode)
{
    auto image = Row({kRed, kGrey});
    const struct {
        ColorMatrixFlags Mode;
        ARGB Red, Grey;
    } cases[] = {
        {ColorMatrixFlagsDefault, 0xFF0080FF, 0xFF80FF80},
        {ColorMatrixFlagsSkipGrays, 0xFF0080FF, kGrey},
        {ColorMatrixFlagsAltGray, 0xFF0080FF, 0xFF000000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.Mode));
        TGPImageAttributes a;
        ASSERT_EQ(a.SetColorMatrices(Swapping(), Blackening(), k.Mode), Ok);
        Canvas c(2, 1);
        DrawThrough(c, *image, a);
        EXPECT_EQ(c.At(0, 0), k.Red);
        EXPECT_EQ(c.At(1, 0), k.Grey);

        ASSERT_EQ(a.ClearColorMatrices(), Ok);
        Canvas plain(2, 1);
        DrawThrough(plain, *image, a);
        EXPECT_EQ(plain.At(0, 0), kRed);
        EXPECT_EQ(plain.At(1, 0), kGrey);
    }
}

// The brush remap table acts on a texture brush made with the attributes, not on an
// image drawn through them; cleared, the brush paints the image as it is.
TEST(ImageAttributes, BrushRemapTableChangesATextureBrushOnly)
{
    auto image = Row({kRed, kRed});
    TGPImageAttributes a;
    const ColorMap map[] = {{kRed, kGreen}};
    ASSERT_EQ(a.SetBrushRemapTable(1, map), Ok);

    Canvas drawn(2, 1);
    DrawThrough(drawn, *image, a);
    EXPECT_EQ(drawn.At(1, 0), kRed);

    auto fill = [&](Canvas& c) {
        TGPTextureBrush brush(image.get(), TGPRectF {0, 0, 2, 1}, &a);
        ASSERT_EQ(brush.LastResult(), Ok);
        c.G.FillRectangle(&brush, TGPRectF {0, 0, 4, 2});
    };
    Canvas filled(4, 2);
    fill(filled);
    EXPECT_EQ(filled.CountNot(kGreen), 0);

    ASSERT_EQ(a.ClearBrushRemapTable(), Ok);
    Canvas cleared(4, 2);
    fill(cleared);
    EXPECT_EQ(cleared.CountNot(kRed), 0);
}

// A palette read through the attributes: the key drops white, the remap table turns
// green blue, the matrix swaps red into blue; a category with settings of its own (the
// brush's) takes only those.
TEST(ImageAttributes, AdjustedPaletteOfAKnownPalette)
{
    const std::vector<ARGB> palette {kRed, kGreen, kGrey, kWhite};
    TGPImageAttributes a;
    const ColorMap toBlue[] = {{kGreen, kBlue}};
    a.SetColorKey(kWhite, kWhite);
    a.SetRemapTable(1, toBlue);
    a.SetColorMatrix(Swapping(), ColorMatrixFlagsSkipGrays);
    EXPECT_EQ(AdjustedPalette(a, palette), (std::vector<ARGB> {0xFF0080FF, 0xFFFF8000, kGrey, 0}));

    const ColorMap toBlack[] = {{kRed, 0xFF000000}};
    a.SetBrushRemapTable(1, toBlack);
    EXPECT_EQ(AdjustedPalette(a, palette, ColorAdjustTypeBrush),
              (std::vector<ARGB> {0xFF000000, kGreen, kGrey, kWhite}));

    EXPECT_EQ(a.GetAdjustedPalette(nullptr, ColorAdjustTypeBitmap), InvalidParameter);
}

// A colour key drops a colour only when each of red, green and blue lies within the
// key's range; a remap table replaces each colour once, by the first entry for it, so
// entries neither chain nor undo each other.
TEST(ImageAttributes, ColourKeyComparesEveryChannelAndRemapTablesApplyOnce)
{
    constexpr ARGB kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF;
    const ColorMap chain[] = {{kRed, kGreen}, {kGreen, kBlue}};
    const ColorMap swap[] = {{kRed, kGreen}, {kGreen, kRed}};
    const struct {
        const char* Name;
        std::function<Status(TGPImageAttributes&)> Set;
        std::vector<ARGB> Out;  // of red, green, blue, yellow, cyan
    } cases[] = {
        {"a green key",
         [](TGPImageAttributes& a) { return a.SetColorKey(kGreen, kGreen); },
         {kRed, 0, kBlue, kYellow, kCyan}},
        {"a chain",
         [&](TGPImageAttributes& a) { return a.SetRemapTable(2, chain); },
         {kGreen, kBlue, kBlue, kYellow, kCyan}},
        {"a swap",
         [&](TGPImageAttributes& a) { return a.SetRemapTable(2, swap); },
         {kGreen, kRed, kBlue, kYellow, kCyan}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGPImageAttributes a;
        ASSERT_EQ(c.Set(a), Ok);
        EXPECT_EQ(AdjustedPalette(a, {kRed, kGreen, kBlue, kYellow, kCyan}), c.Out);
    }
}

// An empty remap table is refused, for images and for brushes, and the table set
// before it still acts.
TEST(ImageAttributes, AnEmptyRemapTableIsRefused)
{
    const ColorMap toBlue[] = {{kRed, kBlue}};
    TGPImageAttributes a;
    ASSERT_EQ(a.SetRemapTable(1, toBlue), Ok);
    ASSERT_EQ(a.SetBrushRemapTable(1, toBlue), Ok);
    EXPECT_EQ(a.SetRemapTable(0, toBlue), InvalidParameter);
    EXPECT_EQ(a.SetBrushRemapTable(0, toBlue), InvalidParameter);
    for (ColorAdjustType type : {ColorAdjustTypeBitmap, ColorAdjustTypeBrush})
        EXPECT_EQ(AdjustedPalette(a, {kRed}, type), std::vector<ARGB> {kBlue}) << int(type);
}

// A missing profile file says so, a file that is no colour profile is refused, and
// switching the profile off is fine.
TEST(ImageAttributes, OutputChannelColourProfileAnswers)
{
    const std::string file = TempPath("profile.icc");
    std::ofstream(file) << "profile";
    const std::u16string there(file.begin(), file.end());
    TGPImageAttributes a;
    EXPECT_EQ(a.SetOutputChannelColorProfile(u"/no/such/folder/profile.icc"), FileNotFound);
    EXPECT_EQ(a.SetOutputChannelColorProfile(there), InvalidParameter);
    EXPECT_EQ(a.ClearOutputChannelColorProfile(), Ok);
    EXPECT_EQ(a.GetLastStatus(), InvalidParameter) << "the last failure, kept past the success";
    std::remove(file.c_str());
}

}  // namespace
}  // namespace dcs::smooth::test
