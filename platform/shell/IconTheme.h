// The desktop's icon theme as it lies on disk: an icon is a PNG file
// <root>/<theme>/<folder>/<name>.png, each theme's index.theme lists its folders with
// the pixel size they hold, and a theme that lacks a name passes it to the themes it
// inherits, then the default theme's chain, hicolor last. An object parses each index
// once, and again only when its file has changed (its size or time); the folders are
// looked in as they are at each call. Any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dcs {

// The theme asked when the desktop names none, and after the one it names.
inline constexpr const char* kDefaultIconTheme = "Adwaita";

// Bounds no desktop's themes come near, so that a hostile theme or environment costs
// little. The roots searched: the first this many of those given, each once, the same
// folder written with "." or empty parts counted once; a root of more parts than this
// (".." ones included) is passed over (desktops give a few roots of a few parts) ...
inline constexpr int kIconThemeRoots = 64;
inline constexpr int kIconThemeRootParts = 32;
// ... an index.theme larger than this, or with more sections than it may list folders
// and its head, or listing more folders, is no theme's (the largest installed,
// hicolor's, is 55 KB of 649 folders); a folder it lists of more parts than this, or
// of a part that is no plain name (see PlainIconName), is passed over (hicolor's have
// three at most) ...
inline constexpr size_t kIconThemeIndexBytes = size_t(256) << 10;
inline constexpr int kIconThemeFolders = 4096;
inline constexpr int kIconThemeFolderParts = 4;
// ... a lookup tries at most this many theme names from the theme asked, and as many
// again from the default theme (a chain is a few themes long) ...
inline constexpr int kIconThemeNamesTried = 32;
// ... reads at most this many bytes of indexes from either chain, and asks the system
// about at most this many files and folders (an index, a theme's or a picture's folder,
// a picture) for either chain, and as many for hicolor; and a chain asks no more once its
// questions have taken this many milliseconds of the thread's time (a folder reached
// through 40 symbolic links of long paths costs the system a millisecond a question):
// what lies past a bound is passed over. Desktops' chains read some 60 KB and ask about
// a few thousand at most (hicolor's 649 folders in each root that has it), in a few
// milliseconds. The dearest lookups these bounds leave, where a question costs some
// 2.5 us, take 0.02 to 0.05 s.
inline constexpr size_t kIconThemeChainBytes = size_t(256) << 10;
inline constexpr int kIconThemeProbes = 4096;
inline constexpr int kIconThemeChainMs = 10;

// A name that stays one entry below the folder it is looked for in: not empty, no longer
// than a file name can be (NAME_MAX), with no "/", NUL byte or leading ".".
bool PlainIconName(std::string_view Name);

class TIconTheme {
public:
    // Roots: the folders that hold the themes, searched in this order for every folder
    // of a theme (within the bounds above: Roots() gives those searched); Theme: the
    // theme asked first.
    explicit TIconTheme(const std::vector<std::string>& Roots, std::string Theme = kDefaultIconTheme);

    // The desktop's roots: the icons folder of the user's data folder, ~/.icons, then the
    // icons folder of each of the system's data folders (XdgFolders).
    static std::vector<std::string> DesktopRoots();

    // The file of the first of Names that a theme of the chain has as a PNG, the chain
    // asked theme by theme: a folder of Size pixels when there is one, else the folder
    // nearest that size. "" when no theme has any of them. A name, of an icon or a
    // theme, that is no plain file name (PlainIconName) names nothing. Takes the lock of
    // the indexes this object and its copies keep, for the whole lookup: lookups on
    // copies of one object take turns.
    std::string Find(const std::vector<std::string>& Names, int Size) const;

    const std::vector<std::string>& Roots() const { return FRoots; }

private:
    struct TIndexes;

    std::vector<std::string> FRoots;
    std::string FTheme;
    std::shared_ptr<TIndexes> FIndexes;
};

}  // namespace dcs
