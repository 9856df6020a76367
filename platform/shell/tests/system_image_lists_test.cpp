#include "platform/shell/SystemImageLists.h"
#include "platform/win/PlatformFacts.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

void WriteIndex(const fs::path& Theme, const std::string& Folders)
{
    fs::create_directories(Theme);
    std::ofstream index(Theme / "index.theme");
    index << "[Icon Theme]\nName=" << Theme.filename().string() << "\nDirectories=" << Folders << "\n";
    std::stringstream in(Folders);
    for (std::string folder; std::getline(in, folder, ',');)
        index << "\n[" << folder << "]\nSize=" << std::stoi(folder) << "\nType=Fixed\n";
}

// The middle pixel of a list's picture.
uint32_t Middle(TCustomImageList* List, int Index)
{
    TBitmap b;
    if (!List->GetBitmap(Index, &b))
        return 0;
    cairo_surface_t* s = b.Surface();
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                             size_t(b.Height() / 2) * cairo_image_surface_get_stride(s))[b.Width() / 2];
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// A theme of its own: a red folder at 16 and 32 pixels; at 48 only, a green text file,
// and a blue C source and a yellow web page, whose next name is a text file's.
class SystemImageListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(Root);
        WriteIndex(Root / "Adwaita", "16x16/places,32x32/places,48x48/mimetypes");
        WritePng(Root / "Adwaita/16x16/places/folder.png", 16, kRed);
        WritePng(Root / "Adwaita/32x32/places/folder.png", 32, kRed);
        WritePng(Root / "Adwaita/48x48/mimetypes/text-x-generic.png", 48, kGreen);
        WritePng(Root / "Adwaita/48x48/mimetypes/text-x-csrc.png", 48, kBlue);
        WritePng(Root / "Adwaita/48x48/mimetypes/text-html.png", 48, kYellow);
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

// Each picture once, at the metrics' sizes, scaled from the theme's nearest size: the
// names of one file type share it, another type's names have their own.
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
        const int source = SystemIconIndex(Named("main.c"), large);
        const int page = SystemIconIndex(Named("page.html"), large);
        EXPECT_EQ(list->Count(), 4);
        EXPECT_EQ(Middle(list, folder), kRed);
        EXPECT_EQ(Middle(list, text), kGreen);
        EXPECT_EQ(Middle(list, source), kBlue);
        EXPECT_EQ(Middle(list, page), kYellow) << "a type whose fallback name another type's shares";
    }
}

// The lists follow the DPI across and down, each size rounded to the nearest pixel, and
// start afresh when either changes.
TEST_F(SystemImageListsTest, StartAfreshAtEachDpisRoundedSizes)
{
    for (const bool large : {false, true})
        ASSERT_EQ(SystemIconIndex(Named("one"), large), 0);
    const struct {
        int DpiX, DpiY, SmallX, SmallY, LargeX, LargeY;
    } steps[] = {
        {120, 120, 20, 20, 40, 40},
        {120, 96, 20, 16, 40, 32},   // down only
        {96, 96, 16, 16, 32, 32},    // across only
        {100, 110, 17, 18, 33, 37},  // 16.7, 18.3, 33.3, 36.7
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.DpiX) + "x" + std::to_string(s.DpiY));
        TPlatformFacts facts;
        facts.DpiX = s.DpiX;
        facts.DpiY = s.DpiY;
        SetPlatformFacts(facts);
        for (const bool large : {false, true}) {
            TCustomImageList* list = SystemImageList(large);
            EXPECT_EQ(list->Width(), large ? s.LargeX : s.SmallX) << large;
            EXPECT_EQ(list->Height(), large ? s.LargeY : s.SmallY) << large;
            EXPECT_EQ(list->Count(), 0) << large;
            EXPECT_EQ(SystemIconIndex(Named("one"), large), 0) << large;
            EXPECT_EQ(Middle(list, 0), kRed) << large;
        }
    }
}

// Without a theme of their own the lists take the one the desktop is set to (here by
// the toolkit's settings file, with no X display to ask), read as a list is built: a
// change of the setting shows once the DPI rebuilds the lists, not before.
TEST_F(SystemImageListsTest, TakeTheDesktopsThemeAsTheyAreBuilt)
{
    const fs::path data = Root / "data", config = Root / "config";
    for (const auto& [theme, colour] : {std::pair {"Blue", kBlue}, std::pair {"Yellow", kYellow}}) {
        WriteIndex(data / "icons" / theme, "16x16/places,16x16/mimetypes");
        WritePng(data / "icons" / theme / "16x16/places/folder.png", 16, colour);
        WritePng(data / "icons" / theme / "16x16/mimetypes/text-x-generic.png", 16, colour);
    }
    TScopedEnvironment env;
    env.Set("DISPLAY", std::nullopt);
    env.Set("XDG_DATA_HOME", data.string());
    env.Set("XDG_CONFIG_HOME", config.string());
    env.Set("XDG_CONFIG_DIRS", (Root / "none").string());
    auto setTheme = [&](const char* Name) {
        fs::create_directories(config / "gtk-3.0");
        std::ofstream(config / "gtk-3.0/settings.ini") << "[Settings]\ngtk-icon-theme-name=" << Name << "\n";
    };
    setTheme("Blue");
    ResetSystemIconTheme();
    TCustomImageList* list = SystemImageList(false);
    EXPECT_EQ(Middle(list, SystemIconIndex(Named("one"), false)), kBlue);
    setTheme("Yellow");
    EXPECT_EQ(Middle(list, SystemIconIndex(Named("notes.txt"), false)), kBlue) << "a list of one theme";
    TPlatformFacts facts;
    facts.DpiY = 120;
    SetPlatformFacts(facts);
    list = SystemImageList(false);
    EXPECT_EQ(Middle(list, SystemIconIndex(Named("one"), false)), kYellow);
}

}  // namespace
}  // namespace dcs
