#include "Surface.h"

#include "testing/TempPath.h"

#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace dcs::gdiplus::test {
namespace {

namespace fs = std::filesystem;

// A row of pixels, printed in hexadecimal when a test fails.
struct Pixels : std::vector<ARGB> {
    using vector::vector;
};
void PrintTo(const Pixels& p, std::ostream* os)
{
    for (ARGB c : p)
        *os << std::hex << "0x" << c << ' ' << std::dec;
}

// Three unlike channels; and channels either side of one half (0x7F, 0x80) beside one
// near none.
constexpr ARGB kSteel = 0xFF4080C0, kEdge = 0xFF7F8001;
const Pixels kPicture {kRed, kSteel, kBlack, kEdge};

// Image attributes for one test, freed after it.
struct Attributes {
    Attributes() { EXPECT_EQ(GdipCreateImageAttributes(&A), Ok); }
    ~Attributes() { GdipDisposeImageAttributes(A); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GpImageAttributes* A = nullptr;
};

GpBitmap* Row(const Pixels& pixels)
{
    GpBitmap* b = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(INT(pixels.size()), 1, 0, PixelFormat32bppARGB, nullptr, &b), Ok);
    for (size_t x = 0; x < pixels.size(); ++x)
        GdipBitmapSetPixel(b, INT(x), 0, pixels[x]);
    return b;
}

Pixels Read(const Surface& s)
{
    Pixels out;
    for (int x = 0; x < s.W; ++x)
        out.push_back(s.At(x, 0));
    return out;
}

// The picture drawn at its own size through the attributes, as the surface shows it.
Pixels Drawn(const Pixels& picture, GpImageAttributes* a)
{
    GpBitmap* image = Row(picture);
    const REAL w = REAL(picture.size());
    Surface s(int(picture.size()), 1);
    EXPECT_EQ(GdipDrawImageRectRect(s.Graphics, image, 0, 0, w, 1, 0, 0, w, 1, UnitPixel, a, nullptr, nullptr), Ok);
    GdipDisposeImage(image);
    return Read(s);
}

// The picture painted by a texture brush made through the attributes.
Pixels Brushed(const Pixels& picture, GpImageAttributes* a)
{
    GpBitmap* image = Row(picture);
    const REAL w = REAL(picture.size());
    GpTexture* brush = nullptr;
    EXPECT_EQ(GdipCreateTextureIA(image, a, 0, 0, w, 1, &brush), Ok);
    Surface s(int(picture.size()), 1);
    EXPECT_EQ(GdipFillRectangle(s.Graphics, brush, 0, 0, w, 1), Ok);
    GdipDeleteBrush(brush);
    GdipDisposeImage(image);
    return Read(s);
}

// One colour of a palette read through the bitmap category's adjustments.
ARGB Adjusted(GpImageAttributes* a, ARGB c)
{
    uint32_t block[3] = {0, 1, c};  // flags, count, the entry
    auto* palette = reinterpret_cast<ColorPalette*>(block);
    EXPECT_EQ(GdipGetImageAttributesAdjustedPalette(a, palette, ColorAdjustTypeBitmap), Ok);
    return palette->Entries[0];
}

struct Adjustment {
    const char* Name;
    std::function<Status(GpImageAttributes*, BOOL on)> Set;
    Pixels Out;  // the picture's pixels through it
};

// Threshold, gamma and each ink of the separation, each cleared again and each switched
// off by the no-op. Alpha is no colour channel: a half-transparent pixel keeps its alpha.
//   gamma 2:  64 -> 16, 128 -> 64, 192 -> 145, 127 -> 63, 1 -> 0.
//   inks: black's grey is the brightest channel, another ink's grey its channel over that
//   brightest one (0x4080C0: cyan 64/192, magenta 128/192, yellow 192/192 of 255); black
//   is black ink alone.
TEST(ImageAttributes, ToneAndInkAdjustmentsOfAKnownPicture)
{
    auto threshold = [](REAL v) {
        return [v](GpImageAttributes* a, BOOL on) {
            return GdipSetImageAttributesThreshold(a, ColorAdjustTypeDefault, on, v);
        };
    };
    auto ink = [](ColorChannelFlags channel) {
        return [channel](GpImageAttributes* a, BOOL on) {
            return GdipSetImageAttributesOutputChannel(a, ColorAdjustTypeDefault, on,
                                                       on ? channel : ColorChannelFlagsLast);
        };
    };
    const Adjustment cases[] = {
        {"threshold 0.5", threshold(0.5f), {kRed, 0xFF00FFFF, kBlack, 0xFF00FF00}},
        {"threshold 0", threshold(0), {kRed, kWhite, kBlack, kWhite}},
        {"threshold 1", threshold(1), {kBlack, kBlack, kBlack, kBlack}},
        {"gamma 2",
         [](GpImageAttributes* a, BOOL on) { return GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, on, 2); },
         {kRed, 0xFF104091, kBlack, 0xFF3F4000}},
        {"cyan", ink(ColorChannelFlagsC), {kWhite, 0xFF555555, kWhite, 0xFFFDFDFD}},
        {"magenta", ink(ColorChannelFlagsM), {kBlack, 0xFFAAAAAA, kWhite, kWhite}},
        {"yellow", ink(ColorChannelFlagsY), {kBlack, kWhite, kWhite, 0xFF020202}},
        {"black", ink(ColorChannelFlagsK), {kWhite, 0xFFC0C0C0, kBlack, 0xFF808080}},
    };
    for (const Adjustment& c : cases) {
        SCOPED_TRACE(c.Name);
        Attributes a;
        ASSERT_EQ(c.Set(a.A, true), Ok);
        EXPECT_EQ(Drawn(kPicture, a.A), c.Out);
        EXPECT_EQ(Adjusted(a.A, 0x80FFFFFF) >> 24, 0x80u);

        ASSERT_EQ(GdipSetImageAttributesNoOp(a.A, ColorAdjustTypeDefault, true), Ok);
        EXPECT_EQ(Drawn(kPicture, a.A), kPicture) << "under the no-op";
        ASSERT_EQ(GdipSetImageAttributesNoOp(a.A, ColorAdjustTypeDefault, false), Ok);
        EXPECT_EQ(Drawn(kPicture, a.A), c.Out) << "the no-op cleared";

        ASSERT_EQ(c.Set(a.A, false), Ok);
        EXPECT_EQ(Drawn(kPicture, a.A), kPicture) << "cleared";
    }
}

// Each category keeps its own adjustments: an image drawn takes the bitmap category's, a
// texture brush the brush category's, and a category with none of its own the default
// one's. A no-op of the bitmap category is a setting of its own, so the default gamma
// no longer reaches images while brushes keep their threshold.
TEST(ImageAttributes, ToneAdjustmentsKeepToTheirCategory)
{
    const Pixels picture {kSteel};
    const Pixels gamma {0xFF104091}, threshold {0xFF00FFFF};
    Attributes a;
    ASSERT_EQ(GdipSetImageAttributesGamma(a.A, ColorAdjustTypeDefault, true, 2), Ok);
    EXPECT_EQ(Drawn(picture, a.A), gamma);
    EXPECT_EQ(Brushed(picture, a.A), gamma);

    ASSERT_EQ(GdipSetImageAttributesThreshold(a.A, ColorAdjustTypeBrush, true, 0.5f), Ok);
    EXPECT_EQ(Drawn(picture, a.A), gamma);
    EXPECT_EQ(Brushed(picture, a.A), threshold);

    ASSERT_EQ(GdipSetImageAttributesNoOp(a.A, ColorAdjustTypeBitmap, true), Ok);
    EXPECT_EQ(Drawn(picture, a.A), picture);
    EXPECT_EQ(Brushed(picture, a.A), threshold);
}

// The matrix acts before the threshold, the threshold before the gamma and before the
// separation: each pair gives another picture in the other order.
TEST(ImageAttributes, AdjustmentsActInTheirOrder)
{
    ColorMatrix half {};
    half.m[0][0] = half.m[1][1] = half.m[2][2] = 0.5f;
    half.m[3][3] = 1;
    const struct {
        const char* Name;
        std::function<void(GpImageAttributes*)> Set;
        ARGB In, Out;
    } cases[] = {
        {"matrix, threshold",
         [&](GpImageAttributes* a) {
             GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, true, &half, nullptr,
                                               ColorMatrixFlagsDefault);
             GdipSetImageAttributesThreshold(a, ColorAdjustTypeDefault, true, 0.3f);
         },
         kSteel, 0xFF0000FF},
        {"threshold, gamma",
         [](GpImageAttributes* a) {
             GdipSetImageAttributesGamma(a, ColorAdjustTypeDefault, true, 2);
             GdipSetImageAttributesThreshold(a, ColorAdjustTypeDefault, true, 0.5f);
         },
         kSteel, 0xFF00FFFF},
        {"threshold, cyan ink",
         [](GpImageAttributes* a) {
             GdipSetImageAttributesOutputChannel(a, ColorAdjustTypeDefault, true, ColorChannelFlagsC);
             GdipSetImageAttributesThreshold(a, ColorAdjustTypeDefault, true, 0.5f);
         },
         kEdge, kBlack},
    };
    for (const auto& c : cases) {
        Attributes a;
        c.Set(a.A);
        EXPECT_EQ(Drawn({c.In}, a.A), Pixels {c.Out}) << c.Name;
    }
}

TEST(ImageAttributes, OutOfRangeValuesAreRefused)
{
    Attributes a;
    const struct {
        const char* Name;
        Status Got;
    } cases[] = {
        {"gamma 0", GdipSetImageAttributesGamma(a.A, ColorAdjustTypeDefault, true, 0)},
        {"gamma -1", GdipSetImageAttributesGamma(a.A, ColorAdjustTypeDefault, true, -1)},
        {"gamma NaN", GdipSetImageAttributesGamma(a.A, ColorAdjustTypeDefault, true, NAN)},
        {"threshold NaN", GdipSetImageAttributesThreshold(a.A, ColorAdjustTypeDefault, true, NAN)},
        {"channel Last", GdipSetImageAttributesOutputChannel(a.A, ColorAdjustTypeDefault, true, ColorChannelFlagsLast)},
        {"category Any", GdipSetImageAttributesNoOp(a.A, ColorAdjustTypeAny, true)},
        {"no attributes", GdipSetImageAttributesNoOp(nullptr, ColorAdjustTypeDefault, true)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, InvalidParameter) << c.Name;
    EXPECT_EQ(Drawn(kPicture, a.A), kPicture);
}

// Sets an environment variable for a scope, and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* Name;
    std::optional<std::string> Old;
};

// Cyan, magenta and yellow at 64, 128 and 192 of 255 whatever the colour; black the
// absence of lightness (none for white, full for black).
cmsInt32Number KnownInks(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    out[0] = 64 * 257;
    out[1] = 128 * 257;
    out[2] = 192 * 257;
    out[3] = cmsUInt16Number(0xFFFF - in[0]);
    return TRUE;
}

// A CMYK output profile with the separation above, written to `file`.
void WriteCmykProfile(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* toInks = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 2, 3, 4, nullptr);
    ASSERT_TRUE(cmsStageSampleCLut16bit(table, KnownInks, nullptr, 0));
    // The table stored between curves that change nothing, as the file's layout asks.
    cmsPipelineInsertStage(toInks, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(toInks, cmsAT_END, table);
    cmsPipelineInsertStage(toInks, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    ASSERT_TRUE(cmsWriteTag(p, cmsSigBToA0Tag, toInks));
    cmsPipelineFree(toInks);
    ASSERT_TRUE(cmsSaveProfileToFile(p, file.c_str()));
    cmsCloseProfile(p);
}

Status SetProfile(GpImageAttributes* a, const std::string& name)
{
    const std::u16string wide(name.begin(), name.end());
    return GdipSetImageAttributesOutputChannelColorProfile(a, ColorAdjustTypeDefault, true, wide.c_str());
}

// A profile named bare is found among the user's profiles or the shared data folders'
// color/icc, in their subfolders too; a path is taken as it stands. Its separation takes
// the place of the profile-less one, and cleared, that one comes back. Black ink follows
// the lightness: red takes less of it than black.
TEST(ImageAttributes, OutputChannelColourProfileSeparates)
{
    const fs::path home = TempPath("data-home"), shared = TempPath("data-shared");
    const fs::path userProfile = home / "icc" / "printer" / "dcs-user-cmyk.icc";
    const fs::path sharedProfile = shared / "color" / "icc" / "press" / "dcs-shared-cmyk.icc";
    WriteCmykProfile(userProfile);
    WriteCmykProfile(sharedProfile);
    ScopedEnv userData("XDG_DATA_HOME", home), sharedData("XDG_DATA_DIRS", "/nowhere:" + shared.string());

    const Pixels picture {kRed, kBlack};
    const struct {
        ColorChannelFlags Ink;
        Pixels Profiled, Naive;
    } inks[] = {
        {ColorChannelFlagsC, {0xFFBFBFBF, 0xFFBFBFBF}, {kWhite, kWhite}},
        {ColorChannelFlagsM, {0xFF7F7F7F, 0xFF7F7F7F}, {kBlack, kWhite}},
        {ColorChannelFlagsY, {0xFF3F3F3F, 0xFF3F3F3F}, {kBlack, kWhite}},
    };
    for (const std::string& name :
         std::vector<std::string> {"dcs-user-cmyk.icc", "dcs-shared-cmyk.icc", sharedProfile}) {
        for (const auto& k : inks) {
            SCOPED_TRACE(name + ", ink " + std::to_string(k.Ink));
            Attributes a;
            ASSERT_EQ(GdipSetImageAttributesOutputChannel(a.A, ColorAdjustTypeDefault, true, k.Ink), Ok);
            ASSERT_EQ(SetProfile(a.A, name), Ok);
            EXPECT_EQ(Drawn(picture, a.A), k.Profiled);
            ASSERT_EQ(GdipSetImageAttributesOutputChannelColorProfile(a.A, ColorAdjustTypeDefault, false, nullptr), Ok);
            EXPECT_EQ(Drawn(picture, a.A), k.Naive) << "without the profile";
        }
        Attributes a;
        ASSERT_EQ(GdipSetImageAttributesOutputChannel(a.A, ColorAdjustTypeDefault, true, ColorChannelFlagsK), Ok);
        ASSERT_EQ(SetProfile(a.A, name), Ok);
        const Pixels black = Drawn(picture, a.A);
        EXPECT_GT(black[0], black[1]) << name;
        EXPECT_LT(black[0], kWhite) << name;
    }
    fs::remove_all(home);
    fs::remove_all(shared);
}

// A missing file is FileNotFound, bare or as a path; a file that is no CMYK profile is
// refused. The profile set before stays in force.
TEST(ImageAttributes, OutputChannelColourProfileRefusals)
{
    const fs::path home = TempPath("profiles"), folder = home / "icc";
    const fs::path cmyk = folder / "cmyk.icc", text = folder / "text.icc", screen = folder / "screen.icc";
    WriteCmykProfile(cmyk);
    std::ofstream(text) << "profile";
    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    ASSERT_TRUE(cmsSaveProfileToFile(rgb, screen.c_str()));
    cmsCloseProfile(rgb);
    ScopedEnv userData("XDG_DATA_HOME", home);

    Attributes a;
    ASSERT_EQ(GdipSetImageAttributesOutputChannel(a.A, ColorAdjustTypeDefault, true, ColorChannelFlagsC), Ok);
    ASSERT_EQ(SetProfile(a.A, "cmyk.icc"), Ok);
    const struct {
        std::string Name;
        Status Expected;
    } cases[] = {
        {"dcs-no-such-profile.icc", FileNotFound}, {(folder / "missing.icc").string(), FileNotFound},
        {text.string(), InvalidParameter},         {screen.string(), InvalidParameter},
        {"screen.icc", InvalidParameter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetProfile(a.A, c.Name), c.Expected) << c.Name;
    EXPECT_EQ(Drawn({kSteel}, a.A), Pixels {0xFFBFBFBF});
    fs::remove_all(home);
}

}  // namespace
}  // namespace dcs::gdiplus::test
