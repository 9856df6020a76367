// The desktop's icon theme as it lies on disk: an icon is a PNG file
// <root>/<theme>/<folder>/<name>.png, each theme's index.theme lists its folders with
// the pixel size they hold, and a theme that lacks a name passes it to the themes it
// inherits, then the default theme's chain, hicolor last. Nothing is kept between calls:
// the folders are read as they are. Any thread.
#pragma once

#include <cstddef>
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
// again from the default theme (a chain is a few themes long).
inline constexpr int kIconThemeNamesTried = 32;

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
    // nothing.
    std::string Find(const std::vector<std::string>& Names, int Size) const;

    const std::vector<std::string>& Roots() const { return FRoots; }

private:
    std::vector<std::string> FRoots;
    std::string FTheme;
};

}  // namespace dcs
