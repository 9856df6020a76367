#include "platform/shell/IconTheme.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dcs {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& File, const std::string& Text)
{
    fs::create_directories(File.parent_path());
    std::ofstream(File) << Text;
}

// Two roots: a theme "Mine" inheriting "Parent" in the first, hicolor in the second.
// The lookup only asks whether a file is there, so the pictures are empty files.
class IconThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(Root);
        Write(A / "Mine/index.theme",
              "[Icon Theme]\nName=Mine\nInherits=Parent\n"
              "Directories=16x16/apps,32x32/apps,scalable/apps\n\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n\n[32x32/apps]\nSize=32\nType=Fixed\n\n"
              "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n\n"
              "[unlisted]\nSize=16\nType=Fixed\n");
        Write(A / "Parent/index.theme", "[Icon Theme]\nName=Parent\nDirectories=16x16/apps\n\n"
                                        "[16x16/apps]\nSize=16\nType=Fixed\n");
        Write(B / "hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                                         "[48x48/apps]\nSize=48\nType=Threshold\n");
        for (const char* f : {"Mine/16x16/apps/a.png", "Mine/32x32/apps/a.png", "Mine/32x32/apps/b.png",
                              "Mine/scalable/apps/f.svg", "Mine/unlisted/e.png", "Parent/16x16/apps/a.png",
                              "Parent/16x16/apps/c.png"})
            Write(A / f, "");
        Write(B / "hicolor/48x48/apps/d.png", "");
    }
    void TearDown() override { fs::remove_all(Root); }

    const fs::path Root = TempPath("icon-theme");
    const fs::path A = Root / "a";
    const fs::path B = Root / "b";
};

TEST_F(IconThemeTest, FindsTheNearestSizeThemeByTheme)
{
    const TIconTheme theme({A.string(), B.string()}, "Mine");
    struct Case {
        std::vector<std::string> Names;
        int Size;
        std::string Found;  // below A or B; "" for none
    } cases[] = {
        {{"a"}, 16, "a/Mine/16x16/apps/a.png"},
        {{"a"}, 32, "a/Mine/32x32/apps/a.png"},
        {{"a"}, 30, "a/Mine/32x32/apps/a.png"},      // the nearest size
        {{"b"}, 16, "a/Mine/32x32/apps/b.png"},      // the only size there is
        {{"c"}, 16, "a/Parent/16x16/apps/c.png"},    // inherited
        {{"d"}, 47, "b/hicolor/48x48/apps/d.png"},   // hicolor last, within its threshold
        {{"x", "c"}, 16, "a/Parent/16x16/apps/c.png"},
        {{"c", "a"}, 16, "a/Mine/16x16/apps/a.png"},  // any name of the theme before its parent
        {{"e"}, 16, ""},                             // a folder described but not listed
        {{"f"}, 16, ""},                             // no PNG
        {{"../../../Parent/16x16/apps/c"}, 16, ""},  // a file there, named through folders
        {{""}, 16, ""},
    };
    for (const Case& c : cases) {
        const std::string found = theme.Find(c.Names, c.Size);
        EXPECT_EQ(found, c.Found.empty() ? "" : (Root / c.Found).string()) << c.Names.front() << " at " << c.Size;
    }
    EXPECT_EQ(TIconTheme({B.string(), A.string()}, "Mine").Find({"d"}, 48), (B / "hicolor/48x48/apps/d.png").string())
        << "a theme's folders are looked for in every root";
    EXPECT_EQ(TIconTheme({A.string()}, "Missing").Find({"d", "a"}, 16), "") << "no such theme and no hicolor";
}

TEST(IconThemeRoots, FollowTheDataFolders)
{
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string oldHome = home ? home : "", oldDirs = dirs ? dirs : "";
    setenv("XDG_DATA_HOME", "/h", 1);
    setenv("XDG_DATA_DIRS", "/a:/b/", 1);
    EXPECT_EQ(TIconTheme::DesktopRoots(), (std::vector<std::string> {"/h/icons", "/a/icons", "/b/icons"}));
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(TIconTheme::DesktopRoots(),
              (std::vector<std::string> {"/h/icons", "/usr/local/share/icons", "/usr/share/icons"}));
    home ? setenv("XDG_DATA_HOME", oldHome.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    dirs ? setenv("XDG_DATA_DIRS", oldDirs.c_str(), 1) : unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace dcs
