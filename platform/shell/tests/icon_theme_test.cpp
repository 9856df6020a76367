#include "platform/shell/IconTheme.h"
#include "testing/PeakMemory.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempPath.h"
#include "testing/WatchedRun.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

// Every stat() and open() of this test program passes here, so that a test can count what
// a lookup asks the system about and opens below a folder; the call goes on to the next
// definition (the C library's, or a sanitizer's in front of it).
namespace {
std::atomic<long> gStatsBelow {0}, gOpensBelow {0};
// Set while one thread alone runs.
std::string gCountedBelow;

bool Counted(const char* Path) { return !gCountedBelow.empty() && std::string_view(Path).starts_with(gCountedBelow); }
}  // namespace

extern "C" int stat(const char* __restrict Path, struct stat* __restrict St) noexcept
{
    using TStat = int (*)(const char*, struct stat*);
    static const auto next = reinterpret_cast<TStat>(dlsym(RTLD_NEXT, "stat"));
    gStatsBelow += Counted(Path);
    return next(Path, St);
}

extern "C" int open(const char* Path, int Flags, ...)
{
    using TOpen = int (*)(const char*, int, ...);
    static const auto next = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (Flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, Flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    gOpensBelow += Counted(Path);
    return next(Path, Flags, mode);
}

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
              "Directories=16x16/apps,32x32/apps,scalable/apps,ghost,t16,t30,f28,f20\n\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n\n[32x32/apps]\nSize=32\nType=Fixed\n\n"
              "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n\n"
              "[unlisted]\nSize=16\nType=Fixed\n\n"
              // t16 holds 9 to 23 pixels, t30 28 to 32: for 24 pixels t30 is the nearer by
              // its size (6 against 8), t16 by the edge of its range (1 against 4).
              "[t16]\nSize=16\nThreshold=7\nType=Threshold\n\n[t30]\nSize=30\nType=Threshold\n\n"
              "[f28]\nSize=28\nType=Fixed\n\n[f20]\nSize=20\nType=Fixed\n");
        Write(A / "Parent/index.theme", "[Icon Theme]\nName=Parent\nDirectories=16x16/apps\n\n"
                                        "[16x16/apps]\nSize=16\nType=Fixed\n");
        Write(B / "hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                                         "[48x48/apps]\nSize=48\nType=Threshold\n");
        for (const char* f :
             {"Mine/16x16/apps/a.png", "Mine/32x32/apps/a.png", "Mine/32x32/apps/b.png", "Mine/scalable/apps/f.svg",
              "Mine/unlisted/e.png", "Mine/ghost/g.png", "Mine/t16/t.png", "Mine/t30/t.png", "Mine/f28/u.png",
              "Mine/f20/u.png", "Parent/16x16/apps/a.png", "Parent/16x16/apps/c.png"})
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
        {{"a"}, 30, "a/Mine/32x32/apps/a.png"},     // the nearest size
        {{"b"}, 16, "a/Mine/32x32/apps/b.png"},     // the only size there is
        {{"c"}, 16, "a/Parent/16x16/apps/c.png"},   // inherited
        {{"d"}, 47, "b/hicolor/48x48/apps/d.png"},  // hicolor last, within its threshold
        {{"x", "c"}, 16, "a/Parent/16x16/apps/c.png"},
        {{"c", "a"}, 16, "a/Mine/16x16/apps/a.png"},  // any name of the theme before its parent
        {{"e"}, 16, ""},                              // a folder described but not listed
        {{"g"}, 16, ""},                              // a folder listed but not described
        {{"t"}, 24, "a/Mine/t30/t.png"},              // between two threshold folders
        {{"t"}, 4, "a/Mine/t16/t.png"},
        {{"t"}, 40, "a/Mine/t30/t.png"},
        {{"u"}, 24, "a/Mine/f28/u.png"},             // as near as another: the one listed first
        {{"f"}, 16, ""},                             // no PNG
        {{"../../../Parent/16x16/apps/c"}, 16, ""},  // a file there, named through folders
        {{""}, 16, ""},
        {{"a"}, INT_MIN, "a/Mine/16x16/apps/a.png"},  // the nearest to any size below all
        {{"a"}, INT_MAX, "a/Mine/32x32/apps/a.png"},
    };
    for (const Case& c : cases) {
        const std::string found = theme.Find(c.Names, c.Size);
        EXPECT_EQ(found, c.Found.empty() ? "" : (Root / c.Found).string()) << c.Names.front() << " at " << c.Size;
    }
    EXPECT_EQ(TIconTheme({B.string(), A.string()}, "Mine").Find({"d"}, 48), (B / "hicolor/48x48/apps/d.png").string())
        << "a theme's folders are looked for in every root";
    EXPECT_EQ(TIconTheme({A.string()}, "Missing").Find({"d", "a"}, 16), "") << "no such theme and no hicolor";
}

// The chain of themes: Top inherits Left, hicolor and Right; Left inherits Deep, Deep
// inherits Top again, and Right inherits Left. The default theme is asked after them.
TEST_F(IconThemeTest, AsksInheritedThemesDepthFirstThenTheDefaultThenHicolor)
{
    Write(A / "Top/index.theme", "[Icon Theme]\nInherits=Left, hicolor ,Right\nDirectories=16\n\n[16]\nSize=16\n");
    Write(A / "Left/index.theme", "[Icon Theme]\nInherits=Deep\nDirectories=16\n\n[16]\nSize=16\n");
    Write(A / "Deep/index.theme", "[Icon Theme]\nInherits=Top\nDirectories=16\n\n[16]\nSize=16\n");
    Write(A / "Right/index.theme", "[Icon Theme]\nInherits=Left\nDirectories=16\n\n[16]\nSize=16\n");
    Write(B / "Adwaita/index.theme", "[Icon Theme]\nDirectories=16\n\n[16]\nSize=16\n");
    Write(B / "hicolor/index.theme", "[Icon Theme]\nDirectories=16\n\n[16]\nSize=16\n");
    for (const char* f : {"Deep/16/deep-right.png", "Right/16/deep-right.png", "Right/16/right-hicolor.png",
                          "Right/16/right-default.png"})
        Write(A / f, "");
    for (const char* f : {"hicolor/16/right-hicolor.png", "Adwaita/16/right-default.png",
                          "Adwaita/16/default-hicolor.png", "hicolor/16/default-hicolor.png"})
        Write(B / f, "");
    const TIconTheme theme({A.string(), B.string()}, "Top");
    const struct {
        const char* Name;
        std::string Found;
    } cases[] = {
        {"deep-right", "a/Deep/16/deep-right.png"},         // a parent's parents before its siblings
        {"right-hicolor", "a/Right/16/right-hicolor.png"},  // hicolor after every other
        {"right-default", "a/Right/16/right-default.png"},  // the default after the chain
        {"default-hicolor", "b/Adwaita/16/default-hicolor.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(theme.Find({c.Name}, 16), (Root / c.Found).string()) << c.Name;
    EXPECT_EQ(TIconTheme({A.string(), B.string()}, "Missing").Find({"default-hicolor"}, 16),
              (B / "Adwaita/16/default-hicolor.png").string());
    EXPECT_EQ(TIconTheme({A.string(), B.string()}, "../a/Right").Find({"deep-right"}, 16), "")
        << "a theme named through folders";
}

// Themes that would cost without end: one inheriting 30,000 names, 301 that each
// inherit the 300 others, indexes of 200 MB or of thousands of folders, a FIFO; and a
// name with a NUL byte. The lookup gives up on them early and still asks the default
// theme and hicolor. The pictures "far" lie beyond every bound, the first of them in the
// first name past the bound; "near" lies just within. Broken indexes among them: keys
// before any section, an index too large in the first root with a sound one in the
// second, and an empty index, which is its theme's though it lists no folder.
TEST_F(IconThemeTest, HostileThemesCostLittleAndLeaveTheDefaultAsked)
{
    const auto index = [](const std::string& Inherits, const std::string& Folders = "16") {
        std::string text = "[Icon Theme]\nInherits=" + Inherits + "\nDirectories=" + Folders + "\n";
        for (size_t b = 0, e; b < Folders.size(); b = e + 1) {
            e = std::min(Folders.find(',', b), Folders.size());
            text += "\n[" + Folders.substr(b, e - b) + "]\nSize=16\n";
        }
        return text;
    };
    Write(B / "Adwaita/index.theme", index(""));
    Write(B / "Adwaita/16/default.png", "");
    // Wide tries W0 .. W29999, one name after another, as many as its index's bound
    // allows; only the last, one just within the bound (Wide being the first name tried)
    // and the one after it are themes.
    std::string wide;
    for (int i = 0; i < 30000; ++i)
        wide += (i ? ",W" : "W") + std::to_string(i);
    Write(A / "Wide/index.theme", index(wide));
    for (const int i : {kIconThemeNamesTried - 2, kIconThemeNamesTried - 1, 29999}) {
        const std::string theme = "W" + std::to_string(i);
        Write(A / theme / "index.theme", index(""));
        Write(A / theme / (i == kIconThemeNamesTried - 2 ? "16/near.png" : "16/far.png"), "");
    }
    // M0 inherits M1 .. M300, M1 inherits M0, M2 .. M300, and so on: depth first, Mk is
    // the k+1-th name tried.
    for (int i = 0; i <= 300; ++i) {
        std::string others;
        for (int j = 0; j <= 300; ++j)
            if (j != i)
                others += (others.empty() ? "M" : ",M") + std::to_string(j);
        Write(A / ("M" + std::to_string(i)) / "index.theme", index(others));
    }
    // Diamond inherits D1, D2, N1 .. N29, and D1 inherits D2: D2 comes up a second time
    // after it was tried, and is not tried again, so N29 is the last name tried.
    std::string diamond = "D1,D2";
    for (int i = 1; i <= kIconThemeNamesTried - 3; ++i) {
        diamond += ",N" + std::to_string(i);
        Write(A / ("N" + std::to_string(i)) / "index.theme", index(""));
    }
    Write(A / "Diamond/index.theme", index(diamond));
    Write(A / "D1/index.theme", index("D2"));
    Write(A / "D2/index.theme", index(""));
    Write(A / ("N" + std::to_string(kIconThemeNamesTried - 3)) / "16/near.png", "");
    Write(A / "M300/16/far.png", "");
    Write(A / ("M" + std::to_string(kIconThemeNamesTried)) / "16/far.png", "");
    Write(A / ("M" + std::to_string(kIconThemeNamesTried - 1)) / "16/near.png", "");
    // Indexes of a sound head followed by a hole: at the bound, one byte past it, and
    // 200 MB. The lookup must not read the last into memory.
    const std::string head = index("");
    for (const auto& [theme, size] : {std::pair {"AtBound", kIconThemeIndexBytes},
                                      {"PastBound", kIconThemeIndexBytes + 1},
                                      {"Huge", size_t(200) << 20}}) {
        Write(A / theme / "index.theme", head);
        fs::resize_file(A / theme / "index.theme", size);
        Write(A / theme / "16/near.png", "");
    }
    Write(A / "PastBoundInA/index.theme", head);
    fs::resize_file(A / "PastBoundInA/index.theme", kIconThemeIndexBytes + 1);
    Write(B / "PastBoundInA/index.theme", head);
    Write(B / "PastBoundInA/16/near.png", "");
    // Keys before the first section belong to none; an empty index lists no folder, and
    // the second root's sound one is not asked.
    Write(A / "Headless/index.theme", "Inherits=W29999\nDirectories=16\nSize=16\n" + head);
    Write(A / "Headless/16/near.png", "");
    Write(A / "Empty/index.theme", "");
    Write(B / "Empty/index.theme", head);
    Write(B / "Empty/16/near.png", "");
    // More sections than an index may list folders, beside its head.
    std::string sections = index("");
    for (int i = 0; i < kIconThemeFolders; ++i)
        sections += "[s" + std::to_string(i) + "]\n";
    Write(A / "ManySections/index.theme", sections);
    Write(A / "ManySections/16/near.png", "");
    // Folders by the thousand: as many as the bound allows, and one more.
    for (const int n : {kIconThemeFolders, kIconThemeFolders + 1}) {
        std::string folders = "16";
        for (int i = 1; i < n; ++i)
            folders += ",x" + std::to_string(i);
        const std::string theme = n == kIconThemeFolders ? "ManyFolders" : "TooManyFolders";
        Write(A / theme / "index.theme", index("", folders));
        Write(A / theme / "16/near.png", "");
    }
    // A FIFO where an index should be, in the first root; the theme's index in the second.
    fs::create_directories(A / "Fifo");
    ASSERT_EQ(::mkfifo((A / "Fifo/index.theme").c_str(), 0600), 0);
    Write(B / "Fifo/index.theme", index(""));
    Write(B / "Fifo/16/near.png", "");

    // A theme named by a regular file and a NUL: a path of it cut at the NUL, as the
    // system reads it, names that file, taken for its index and for every picture.
    Write(A / "Flat", index(""));

    const struct {
        std::string Theme;
        std::string Near;  // below Root; "" where "near" is not found either
    } cases[] = {
        {"Wide", "a/W" + std::to_string(kIconThemeNamesTried - 2) + "/16/near.png"},
        {"M0", "a/M" + std::to_string(kIconThemeNamesTried - 1) + "/16/near.png"},
        {"Diamond", "a/N" + std::to_string(kIconThemeNamesTried - 3) + "/16/near.png"},
        {"AtBound", "a/AtBound/16/near.png"},
        {"PastBound", ""},
        {"PastBoundInA", "b/PastBoundInA/16/near.png"},
        {"Huge", ""},
        {"Headless", "a/Headless/16/near.png"},
        {"Empty", ""},
        {"ManySections", ""},
        {"ManyFolders", "a/ManyFolders/16/near.png"},
        {"TooManyFolders", ""},
        {"Fifo", "b/Fifo/16/near.png"},
        {std::string("Flat\0x", 6), ""},
    };
    for (const auto& c : cases) {
        const TIconTheme theme({A.string(), B.string()}, c.Theme);
        const std::string near = c.Near.empty() ? "" : (Root / c.Near).string();
        // Watched, as the FIFO's open would wait for a writer. The answer: a bit for each
        // lookup gone wrong, and one for the memory.
        const TWatchedRun run = RunWatched(
            c.Theme,
            [&] {
                int wrong = 0;
                const double peak = testing::PeakBytes([&] { wrong |= theme.Find({"near"}, 16) != near; });
                wrong |= 2 * (theme.Find({"far", "default"}, 16) != (B / "Adwaita/16/default.png").string());
                wrong |= 4 * (theme.Find({"far", "d"}, 48) != (B / "hicolor/48x48/apps/d.png").string());
                wrong |= 8 * (peak > double(64 << 20));  // reading 200 MB takes 440
                return wrong;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(run.End, TWatchedRun::TEnd::Returned) << c.Theme;
        EXPECT_EQ(run.Status, 0) << c.Theme << ": 1 near, 2 the default theme, 4 hicolor, 8 memory";
    }
}

// A folder an index lists is looked in when it stays below the theme's folder in a few
// plain parts: one of more parts, or of "." or empty ones (each walked by the system at
// every question), is passed over.
TEST_F(IconThemeTest, AFolderOfAFewPlainPartsIsLookedIn)
{
    std::string fourParts = "p", fiveParts, dots;
    for (int i = 1; i < kIconThemeFolderParts; ++i)
        fourParts += "/p";
    fiveParts = fourParts + "/q";
    for (int i = 0; i < 100; ++i)
        dots += "./";
    const struct {
        std::string Folder;
        bool Looked;
    } cases[] = {
        {"16x16@2/stock/chart", true},
        {fourParts, true},
        {fiveParts, false},
        {dots + "d", false},
        {"e//e", false},
        {"f/./f", false},
        {"g/../g/h", false},
        {".h", false},
        {"i/", false},
        {"j..j/k", true},
        {std::string(NAME_MAX, 'l'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder.substr(0, 40));
        Write(A / "Parts/index.theme", "[Icon Theme]\nDirectories=" + c.Folder + "\n[" + c.Folder + "]\nSize=16\n");
        Write(A / "Parts" / c.Folder / "part.png", "");
        EXPECT_EQ(TIconTheme({A.string()}, "Parts").Find({"part"}, 16),
                  c.Looked ? (A / "Parts" / c.Folder / "part.png").string() : "");
        fs::remove_all(A / "Parts");
    }
}

// A list of inherited themes is read only as far as a walk can come: the themes the
// desktop's theme and its 31 parents tried, hicolor, then Adwaita's own. Adwaita's list
// names all of those and itself before its own 32 parents, of which it tries the first 31.
TEST_F(IconThemeTest, AnInheritedListIsReadAsFarAsTheWalkComes)
{
    const auto theme = [&](const fs::path& Root, const std::string& Name, const std::string& Inherits) {
        Write(Root / Name / "index.theme", "[Icon Theme]\nInherits=" + Inherits + "\nDirectories=16\n[16]\nSize=16\n");
    };
    std::string top, adwaita = "Adwaita,Top";
    for (int i = 1; i < kIconThemeNamesTried; ++i) {
        top += (i > 1 ? ",T" : "T") + std::to_string(i);
        theme(A, "T" + std::to_string(i), "");
    }
    adwaita += "," + top + ",hicolor";
    for (int i = 1; i <= kIconThemeNamesTried; ++i) {
        adwaita += ",A" + std::to_string(i);
        theme(A, "A" + std::to_string(i), "");
    }
    theme(A, "Top", top);
    theme(B, "Adwaita", adwaita);
    const std::string last = "A" + std::to_string(kIconThemeNamesTried - 1),
                      past = "A" + std::to_string(kIconThemeNamesTried);
    Write(A / last / "16/last.png", "");
    Write(A / past / "16/past.png", "");
    const TIconTheme desktop({A.string(), B.string()}, "Top");
    EXPECT_EQ(desktop.Find({"last"}, 16), (A / last / "16/last.png").string());
    EXPECT_EQ(desktop.Find({"past"}, 16), "");
}

// An index is parsed once, and again only once its file has changed: its bytes are
// replaced by others that a parse would find to name no folder, with its time and
// length as they were or one of them changed; the time within the same second too.
TEST_F(IconThemeTest, AnIndexIsParsedOnceAndAgainOnlyWhenItsFileChanges)
{
    const fs::path index = A / "Mine/index.theme";
    std::string text;
    std::getline(std::ifstream(index), text, '\0');
    const std::string blank("[Icon Theme]\nInherits=Parent\n");
    const auto filler = [&](ptrdiff_t More) { return blank + std::string(text.size() - blank.size() + More, '#'); };
    // A whole second, so that half a second later has the same seconds.
    const fs::file_time_type time =
        std::chrono::floor<std::chrono::seconds>(fs::last_write_time(index)) - std::chrono::seconds(10);
    const std::string mine = (A / "Mine/16x16/apps/a.png").string(), parent = (A / "Parent/16x16/apps/a.png").string();
    const struct {
        const char* What;
        ptrdiff_t Longer;
        fs::file_time_type::duration Later;
        bool Replaced;  // another file put in its place
        std::string Found;
    } cases[] = {
        {"the same length and time", 0, {}, false, mine},
        {"one byte shorter", -1, {}, false, parent},
        {"one byte longer", 1, {}, false, parent},
        {"half a second later", 0, std::chrono::milliseconds(500), false, parent},
        {"a second later", 0, std::chrono::seconds(1), false, parent},
        {"another file of the same length and time", 0, {}, true, parent},
    };
    for (const auto& c : cases) {
        Write(index, text);
        fs::last_write_time(index, time);
        const TIconTheme theme({A.string(), B.string()}, "Mine");
        ASSERT_EQ(theme.Find({"a"}, 16), mine) << c.What;
        const fs::path written = c.Replaced ? A / "Mine/index.new" : index;
        Write(written, filler(c.Longer));
        fs::last_write_time(written, time + c.Later);
        if (c.Replaced)
            fs::rename(written, index);
        EXPECT_EQ(theme.Find({"a"}, 16), c.Found) << c.What;
        EXPECT_EQ(TIconTheme(theme).Find({"a"}, 16), c.Found) << c.What << ", a copy";
    }
}

// A key an index gives as 0, where 0 means nothing, is taken as not given: a scale of 1,
// a scalable folder's least size its size, a threshold of 2 pixels. Each theme lists the
// folder with the key first, then one that is nearer unless the key is taken as not given.
TEST_F(IconThemeTest, AKeyOfZeroIsTakenAsNotGiven)
{
    const struct {
        const char* Theme;
        std::string First;   // the folder "first"'s keys
        int Size;            // the size asked
        std::string Second;  // the other folder's keys
        const char* Found;   // the folder the picture is found in; "" for none
    } cases[] = {
        {"ScaleZero", "Size=16\nScale=0\nType=Fixed\n", 16, "Size=32\nType=Fixed\n", "first"},
        {"ScaleTwo", "Size=16\nScale=2\nType=Fixed\n", 16, "Size=32\nType=Fixed\n", "second"},
        {"MinSizeZero", "Size=48\nMinSize=0\nMaxSize=64\nType=Scalable\n", 16, "Size=20\nType=Fixed\n", "second"},
        {"ThresholdZero", "Size=16\nThreshold=0\nType=Threshold\n", 18, "Size=17\nType=Fixed\n", "first"},
        {"SizeZero", "Size=0\nType=Fixed\n", 16, "Size=64\nType=Fixed\n", "second"},
    };
    for (const auto& c : cases) {
        Write(A / c.Theme / "index.theme",
              "[Icon Theme]\nDirectories=first,second\n[first]\n" + c.First + "[second]\n" + c.Second);
        Write(A / c.Theme / "first/z.png", "");
        Write(A / c.Theme / "second/z.png", "");
        EXPECT_EQ(TIconTheme({A.string()}, c.Theme).Find({"z"}, c.Size), (A / c.Theme / c.Found / "z.png").string())
            << c.Theme;
    }
}

// The default theme's chain at its bounds, of bytes read or of questions asked (its
// folders in two roots), leaves hicolor its own.
TEST_F(IconThemeTest, ADefaultThemeAtItsBoundsLeavesHicolorAsked)
{
    const fs::path C = Root / "c", D = Root / "d";
    std::string folders = "16", sections = "[16]\nSize=16\n";
    for (int i = 1; i < kIconThemeFolders; ++i) {
        folders += "," + std::to_string(i);
        sections += "[" + std::to_string(i) + "]\nSize=16\n";
    }
    for (const bool bytes : {true, false}) {
        fs::remove_all(C);
        fs::remove_all(D);
        if (bytes) {
            Write(C / "Adwaita/index.theme", "[Icon Theme]\nDirectories=16\n[16]\nSize=16\n");
            fs::resize_file(C / "Adwaita/index.theme", kIconThemeIndexBytes);
        } else {
            Write(C / "Adwaita/index.theme", "[Icon Theme]\nDirectories=" + folders + "\n" + sections);
            fs::create_directories(D / "Adwaita");
        }
        EXPECT_EQ(TIconTheme({C.string(), D.string(), A.string(), B.string()}, "Mine").Find({"d"}, 48),
                  (B / "hicolor/48x48/apps/d.png").string())
            << (bytes ? "bytes" : "questions");
    }
}

// The default theme is asked once, also where the desktop's theme is it or inherits it:
// a name no theme has costs as many questions about its files as when the desktop's
// theme is none.
TEST_F(IconThemeTest, TheDefaultThemeIsAskedOnce)
{
    Write(B / "Adwaita/index.theme", "[Icon Theme]\nDirectories=16,32\n[16]\nSize=16\n[32]\nSize=32\n");
    Write(B / "Adwaita/16/a.png", "");
    Write(B / "Adwaita/32/a.png", "");
    Write(A / "Child/index.theme", "[Icon Theme]\nInherits=Adwaita\nDirectories=16\n[16]\nSize=16\n");
    long alone = 0;
    for (const char* desktop : {"Missing", "Adwaita", "Child"}) {
        const TIconTheme theme({A.string(), B.string()}, desktop);
        gStatsBelow = 0;
        gCountedBelow = (B / "Adwaita").string();
        EXPECT_EQ(theme.Find({"none"}, 16), "");
        const long asked = gStatsBelow.exchange(0);
        gCountedBelow.clear();
        if (!alone)
            alone = asked;
        EXPECT_EQ(asked, alone) << desktop << ": files below the default theme asked about";
    }
    EXPECT_GT(alone, 0);
}

// A theme whose folders the system reaches through 40 symbolic links of 2000 "./" parts
// each, a millisecond or more a question: its chain stops asking once its questions have
// taken their time, where it asked about all 2048 folders, and the default theme and
// hicolor still answer.
TEST_F(IconThemeTest, FoldersReachedThroughLongLinksCostTheirChainLittle)
{
    std::string dots;
    for (int i = 0; i < 2000; ++i)
        dots += "./";
    fs::create_directories(A / "Links/real");
    for (int i = 0; i < 40; ++i)
        fs::create_symlink(dots + (i < 39 ? "l" + std::to_string(i + 1) : "real"),
                           A / "Links" / ("l" + std::to_string(i)));
    std::string folders, sections;
    for (int i = 0; i < 2048; ++i) {
        folders += (i ? ",l0/f" : "l0/f") + std::to_string(i);
        sections += "[l0/f" + std::to_string(i) + "]\nSize=16\n";
    }
    Write(A / "Links/index.theme", "[Icon Theme]\nDirectories=" + folders + "\n" + sections);
    Write(B / "Adwaita/index.theme", "[Icon Theme]\nDirectories=16\n[16]\nSize=16\n");
    Write(B / "Adwaita/16/default.png", "");
    const TIconTheme theme({A.string(), B.string()}, "Links");
    gStatsBelow = 0;
    gCountedBelow = (A / "Links").string();
    EXPECT_EQ(theme.Find({"none", "default"}, 16), (B / "Adwaita/16/default.png").string());
    EXPECT_EQ(theme.Find({"none", "d"}, 48), (B / "hicolor/48x48/apps/d.png").string());
    const long asked = gStatsBelow.exchange(0);
    gCountedBelow.clear();
    EXPECT_LE(asked, 200) << "files and folders below the theme asked about in two lookups";
}

// A chain as long and wide as the bounds allow: a theme that inherits through 40 themes,
// and Adwaita through 40 more, each index listing 4096 folders (130 KB). A lookup of names
// no theme has asks the system about as many files and folders as the bounds say, at
// most, where it asked about each name in every folder of every theme under every root
// (some seconds), reads no more indexes than their bound, parses none of them again, and
// still finds hicolor's pictures.
TEST_F(IconThemeTest, AChainAtTheBoundsCostsLittleAndLeavesHicolorAsked)
{
    std::string folders, sections;
    for (int i = 0; i < kIconThemeFolders; ++i) {
        const std::string f = std::to_string(i) + "/apps";
        folders += (i ? "," : "") + f;
        sections += "[" + f + "]\nSize=" + std::to_string(16 + i % 64) + "\n";
    }
    const auto index = [&](const std::string& Inherits) {
        return "[Icon Theme]\nInherits=" + Inherits + "\nDirectories=" + folders + "\n" + sections;
    };
    for (int i = 0; i <= 40; ++i) {
        const std::string next = i < 40 ? std::to_string(i + 1) : "";
        Write(A / ("T" + std::to_string(i)) / "index.theme", index(next.empty() ? "" : "T" + next));
        Write(A / (i ? "A" + std::to_string(i) : std::string(kDefaultIconTheme)) / "index.theme",
              index(next.empty() ? "" : "A" + next));
    }
    const TIconTheme theme({A.string(), B.string()}, "T0");
    gStatsBelow = gOpensBelow = 0;
    gCountedBelow = Root.string();
    const std::string missing = theme.Find({"x", "y", "z"}, 16);
    const long firstStats = gStatsBelow.exchange(0), firstOpens = gOpensBelow.exchange(0);
    const std::string d = theme.Find({"x", "d"}, 48);
    const long secondStats = gStatsBelow.exchange(0), secondOpens = gOpensBelow.exchange(0);
    gCountedBelow.clear();
    EXPECT_EQ(missing, "");
    EXPECT_EQ(d, (B / "hicolor/48x48/apps/d.png").string());
    for (const long asked : {firstStats, secondStats})
        EXPECT_LE(asked, 3 * kIconThemeProbes) << "files and folders asked about in one lookup";
    // As many of the chains' indexes as their bytes allow, and hicolor's.
    const long indexes = long(kIconThemeChainBytes / fs::file_size(A / "T0/index.theme"));
    EXPECT_LE(firstOpens, 2 * indexes + 1) << "indexes read";
    EXPECT_EQ(secondOpens, 0) << "indexes read again";
}

// The roots searched: each once, "." and empty parts folded; one of too many parts passed
// over, and those past the bound.
TEST(IconThemeRoots, AreSearchedOnceEachWithinTheBounds)
{
    std::string deep, deeper;
    for (int i = 0; i < kIconThemeRootParts; ++i)
        deep += "/p";
    deeper = deep + "/p";
    std::string dots = "/usr";
    for (int i = 0; i < 2000; ++i)
        dots += "/.";
    std::vector<std::string> many, first;
    for (int i = 0; i <= kIconThemeRoots; ++i) {
        many.push_back("/r" + std::to_string(i));
        if (i < kIconThemeRoots)
            first.push_back(many.back());
    }
    const struct {
        const char* What;
        std::vector<std::string> Given, Searched;
    } cases[] = {
        {"copies", {"/a", "/b", "/a", "/a/", "//a", "/./a/.", "/b"}, {"/a", "/b"}},
        {"parts of dots", {dots + "/share", "/usr/share"}, {"/usr/share"}},
        {"parts that climb", {"/a/../b", "/b"}, {"/a/../b", "/b"}},
        {"relative and the top", {"rel/./x", "rel/x", "/", "///"}, {"rel/x", "/"}},
        {"parts at the bound and past it", {deeper, deep, deeper + "/.."}, {deep}},
        {"as many as the bound and one more", many, first},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TIconTheme(c.Given).Roots(), c.Searched) << c.What;
}

// A name is a plain one when it stays one entry below its folder.
TEST(PlainIconName, IsOneEntryOfAFileName)
{
    const struct {
        std::string Name;
        bool Plain;
    } cases[] = {
        {"text-x-generic", true},
        {"", false},
        {".hidden", false},
        {"..", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {std::string(NAME_MAX, 'n'), true},
        {std::string(NAME_MAX + 1, 'n'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainIconName(c.Name), c.Plain) << c.Name.substr(0, 20) << " of " << c.Name.size();
}

TEST(IconThemeRoots, FollowTheDataFolders)
{
    const struct {
        std::optional<std::string> DataHome, Home, DataDirs;
        std::vector<std::string> Roots;
    } cases[] = {
        {"/h", "/u", "/a:/b/", {"/h/icons", "/u/.icons", "/a/icons", "/b/icons"}},
        {{}, "/u", {}, {"/u/.local/share/icons", "/u/.icons", "/usr/local/share/icons", "/usr/share/icons"}},
        {"here", "there", "rel::/c", {"/c/icons"}},  // relative folders are no one's
    };
    for (const auto& c : cases) {
        TScopedEnvironment env;
        env.Set("XDG_DATA_HOME", c.DataHome);
        env.Set("HOME", c.Home);
        env.Set("XDG_DATA_DIRS", c.DataDirs);
        EXPECT_EQ(TIconTheme::DesktopRoots(), c.Roots) << c.DataHome.value_or("(unset)");
    }
}

}  // namespace
}  // namespace dcs
