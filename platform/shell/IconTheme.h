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
#include <vector>

namespace dcs {

// The theme asked when the desktop names none, and after the one it names.
inline constexpr const char* kDefaultIconTheme = "Adwaita";

// Bounds no desktop's themes come near, so that a hostile theme costs little: an
// index.theme larger than this, or listing more folders, is no theme's (the largest
// installed, hicolor's, is 55 KB of 649 folders) ...
inline constexpr size_t kIconThemeIndexBytes = size_t(1) << 20;
inline constexpr int kIconThemeFolders = 4096;
// ... and a lookup tries at most this many theme names from the theme asked, and as many
// again from the default theme (a chain is a few themes long) ...
inline constexpr int kIconThemeNamesTried = 32;
// ... reads at most this many bytes of indexes from either chain, and asks the system
// about at most this many files and folders (an index, a theme's or a picture's folder,
// a picture) for either chain, and as many for hicolor: what lies past a bound is passed
// over. Desktops' chains read some 60 KB and ask about a few thousand at most (hicolor's
// 649 folders in each root that has it). A lookup in a chain as long and wide as the
// bounds above allow, which asked about 1.5 million and took a second, asks about 16,400
// and takes some 0.01 s, 0.04 s when it parses the indexes.
inline constexpr size_t kIconThemeChainBytes = size_t(1) << 20;
inline constexpr int kIconThemeProbes = 8192;

// A name that stays one entry below the folder it is looked for in: not empty, with no
// "/", NUL byte or leading ".".
bool PlainIconName(const std::string& Name);

class TIconTheme {
public:
    // Roots: the folders that hold the themes, searched in this order for every folder
    // of a theme; Theme: the theme asked first.
    explicit TIconTheme(std::vector<std::string> Roots, std::string Theme = kDefaultIconTheme);

    // The desktop's roots: the icons folder of the user's data folder, ~/.icons, then the
    // icons folder of each of the system's data folders (XdgFolders).
    static std::vector<std::string> DesktopRoots();

    // The file of the first of Names that a theme of the chain has as a PNG, the chain
    // asked theme by theme: a folder of Size pixels when there is one, else the folder
    // nearest that size. "" when no theme has any of them. A name, of an icon or a
    // theme, that is no plain file name (empty, or with a "/" or a leading ".") names
    // nothing. Takes the lock of the indexes this object and its copies keep, for the
    // whole lookup: lookups on copies of one object take turns.
    std::string Find(const std::vector<std::string>& Names, int Size) const;

    const std::vector<std::string>& Roots() const { return FRoots; }

private:
    struct TIndexes;

    std::vector<std::string> FRoots;
    std::string FTheme;
    std::shared_ptr<TIndexes> FIndexes;
};

}  // namespace dcs
