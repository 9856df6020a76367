#include "platform/shell/SystemImageLists.h"
#include "platform/win/PlatformFacts.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>

namespace dcs {
namespace {

namespace fs = std::filesystem;

void WritePng(const fs::path& File, int Size, uint32_t Argb)
{
    fs::create_directories(File.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Size, Size);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, ((Argb >> 16) & 0xFF) / 255.0, ((Argb >> 8) & 0xFF) / 255.0, (Argb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, File.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

// The middle pixel of a list's picture.
uint32_t Middle(TCustomImageList* List, int Index)
{
    TBitmap b;
    if (!List->GetBitmap(Index, &b))
        return 0;
    cairo_surface_t* s = b.Surface();
    cairo_surface_flush(s);
    const int half = b.Width() / 2;
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                             size_t(half) * cairo_image_surface_get_stride(s))[half];
}

// A theme of its own: a red folder at 16 and 32 pixels, a green text file at 48 only.
class SystemImageListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(Root);
        fs::create_directories(Root / "Adwaita");
        std::ofstream(Root / "Adwaita/index.theme")
            << "[Icon Theme]\nName=Adwaita\nDirectories=16x16/places,32x32/places,48x48/mimetypes\n\n"
               "[16x16/places]\nSize=16\nType=Fixed\n\n[32x32/places]\nSize=32\nType=Fixed\n\n"
               "[48x48/mimetypes]\nSize=48\nType=Fixed\n";
        WritePng(Root / "Adwaita/16x16/places/folder.png", 16, 0xFF0000);
        WritePng(Root / "Adwaita/32x32/places/folder.png", 32, 0xFF0000);
        WritePng(Root / "Adwaita/48x48/mimetypes/text-x-generic.png", 48, 0x00FF00);
        for (const char* d : {"one", "two"})
            fs::create_directories(Root / "files" / d);
        SetSystemIconTheme(TIconTheme({Root.string()}));
    }
    void TearDown() override
    {
        ResetPlatformFacts();
        ResetSystemIconTheme();
        fs::remove_all(Root);
    }
    std::string Named(const char* Name) { return (Root / "files" / Name).string(); }

    const fs::path Root = TempPath("system-icons");
};

// Each icon once, at the metrics' sizes, scaled from the theme's nearest size; another
// DPI's sizes start the lists afresh.
TEST_F(SystemImageListsTest, OneIconPerPictureAtTheMetricsSizes)
{
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large);
        TCustomImageList* list = SystemImageList(large);
        EXPECT_EQ(list->Width(), large ? 32 : 16);
        EXPECT_EQ(list->Height(), large ? 32 : 16);
        const int folder = SystemIconIndex(Named("one"), large);
        ASSERT_GE(folder, 0);
        EXPECT_EQ(SystemIconIndex(Named("two"), large), folder);
        const int text = SystemIconIndex(Named("missing.txt"), large);
        ASSERT_GE(text, 0) << "a name that is not there has its type's icon";
        EXPECT_NE(text, folder);
        EXPECT_EQ(SystemIconIndex(Named("other.txt"), large), text);
        EXPECT_EQ(SystemIconIndex(Named("data.zz9"), large), -1) << "no picture for its type";
        EXPECT_EQ(list->Count(), 2);
        EXPECT_EQ(Middle(list, folder), 0xFFFF0000u);
        EXPECT_EQ(Middle(list, text), 0xFF00FF00u);
    }
    TPlatformFacts facts;
    facts.DpiX = facts.DpiY = 120;
    SetPlatformFacts(facts);
    TCustomImageList* small = SystemImageList(false);
    EXPECT_EQ(small->Width(), 20);
    EXPECT_EQ(small->Count(), 0);
    EXPECT_EQ(SystemIconIndex(Named("one"), false), 0);
    EXPECT_EQ(Middle(small, 0), 0xFFFF0000u);
    EXPECT_EQ(SystemImageList(true)->Width(), 40);
}

}  // namespace
}  // namespace dcs
