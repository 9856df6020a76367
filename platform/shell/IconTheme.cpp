#include "platform/shell/IconTheme.h"

#include "platform/base/Environment.h"
#include "platform/shell/XdgFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dcs {

namespace {

// One folder of a theme, as its index.theme describes it. Only folders of scale 1 hold
// pictures at their nominal pixel size.
struct TIconFolder {
    std::string Path;
    int Size = 0;
    int MinSize = 0;
    int MaxSize = 0;
    int Threshold = 2;
    enum { Fixed, Scalable, Threshold_ } Type = Threshold_;
    int Scale = 1;

    bool Matches(int S) const
    {
        switch (Type) {
        case Fixed: return S == Size;
        case Scalable: return MinSize <= S && S <= MaxSize;
        default: return Size - Threshold <= S && S <= Size + Threshold;
        }
    }

    int Distance(int S) const
    {
        switch (Type) {
        case Fixed: return std::abs(Size - S);
        case Scalable: return S < MinSize ? MinSize - S : S > MaxSize ? S - MaxSize : 0;
        default:
            return S < Size - Threshold ? MinSize - S : S > Size + Threshold ? S - MaxSize : 0;
        }
    }
};

struct TThemeIndex {
    std::vector<TIconFolder> Folders;
    std::vector<std::string> Inherits;
};

std::string Trim(const std::string& S)
{
    const size_t b = S.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return S.substr(b, S.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> SplitList(const std::string& S)
{
    std::vector<std::string> items;
    std::stringstream in(S);
    std::string item;
    while (std::getline(in, item, ','))
        if (std::string t = Trim(item); !t.empty())
            items.push_back(t);
    return items;
}

int Number(const std::map<std::string, std::string>& Keys, const char* Key, int Default)
{
    auto it = Keys.find(Key);
    if (it == Keys.end())
        return Default;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str() && v > 0 && v < 100000 ? int(v) : Default;
}

bool IsFile(const std::string& Path)
{
    struct stat st;
    return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole of a regular file of at most kIconThemeIndexBytes; false for anything else:
// a device or a huge file would be read into memory whole. Opened without waiting, as the
// open of a FIFO would wait for a writer.
bool ReadSmallFile(const std::string& Path, std::string& Text)
{
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= off_t(kIconThemeIndexBytes);
    if (ok) {
        // A byte more than the file holds: a file grown since the fstat is refused.
        Text.resize(size_t(st.st_size) + 1);
        size_t got = 0;
        ssize_t n = 1;
        while (got < Text.size() && n > 0)
            if ((n = ::read(fd, Text.data() + got, Text.size() - got)) > 0)
                got += size_t(n);
            else if (n < 0 && errno == EINTR)
                n = 1;
        ok = n == 0;  // the end reached, within the bytes the fstat gave
        Text.resize(got);
    }
    ::close(fd);
    return ok;
}

// The index of the theme in the first root that has one; false when none has.
bool ReadIndex(const std::vector<std::string>& Roots, const std::string& Theme, TThemeIndex& Index)
{
    for (const std::string& root : Roots) {
        std::string text;
        if (!ReadSmallFile(root + "/" + Theme + "/index.theme", text))
            continue;
        std::istringstream in(std::move(text));
        std::map<std::string, std::map<std::string, std::string>> sections;
        std::string line, section;
        while (std::getline(in, line)) {
            line = Trim(line);
            if (line.empty() || line[0] == '#')
                continue;
            if (line.front() == '[' && line.back() == ']') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                sections[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
        }
        const auto& head = sections["Icon Theme"];
        std::vector<std::string> folders;
        for (const char* key : {"Directories", "ScaledDirectories"})
            if (auto it = head.find(key); it != head.end())
                for (std::string& f : SplitList(it->second))
                    folders.push_back(std::move(f));
        if (folders.size() > size_t(kIconThemeFolders))
            continue;
        if (auto it = head.find("Inherits"); it != head.end())
            Index.Inherits = SplitList(it->second);
        for (const std::string& path : folders) {
            auto s = sections.find(path);
            if (s == sections.end() || path.find("..") != std::string::npos)
                continue;
            TIconFolder f;
            f.Path = path;
            f.Size = Number(s->second, "Size", 0);
            if (f.Size <= 0)
                continue;
            f.MinSize = Number(s->second, "MinSize", f.Size);
            f.MaxSize = Number(s->second, "MaxSize", f.Size);
            f.Threshold = Number(s->second, "Threshold", 2);
            f.Scale = Number(s->second, "Scale", 1);
            const auto type = s->second.find("Type");
            if (type != s->second.end() && type->second == "Fixed")
                f.Type = TIconFolder::Fixed;
            else if (type != s->second.end() && type->second == "Scalable")
                f.Type = TIconFolder::Scalable;
            if (f.Scale == 1)
                Index.Folders.push_back(f);
        }
        return true;
    }
    return false;
}

// One name in one theme: a folder of the size asked for first, else the nearest.
std::string LookUp(const std::vector<std::string>& Roots, const std::string& Theme, const TThemeIndex& Index,
                   const std::string& Name, int Size)
{
    std::string best;
    int bestDistance = INT_MAX;
    for (const TIconFolder& f : Index.Folders)
        for (const std::string& root : Roots) {
            const std::string path = root + "/" + Theme + "/" + f.Path + "/" + Name + ".png";
            if (!IsFile(path))
                continue;
            if (f.Matches(Size))
                return path;
            if (const int d = f.Distance(Size); d < bestDistance) {
                bestDistance = d;
                best = path;
            }
        }
    return best;
}

// Appends to Chain the themes of First's chain that Seen lacks, depth first, each once:
// at most kIconThemeNamesTried names are looked for in the roots, whatever the indexes
// inherit.
void WalkChain(const std::vector<std::string>& Roots, const std::string& First, std::set<std::string>& Seen,
               std::vector<std::pair<std::string, TThemeIndex>>& Chain)
{
    // The names still to try, the next on top: a theme's parents go on in reverse, above
    // its siblings, and a name already seen is not put on again.
    std::vector<std::string> pending {First};
    for (int tried = 0; !pending.empty() && tried < kIconThemeNamesTried;) {
        const std::string theme = std::move(pending.back());
        pending.pop_back();
        if (!PlainIconName(theme) || !Seen.insert(theme).second)
            continue;
        ++tried;
        TThemeIndex index;
        if (!ReadIndex(Roots, theme, index))
            continue;
        for (auto it = index.Inherits.rbegin(); it != index.Inherits.rend(); ++it)
            if (!Seen.count(*it))
                pending.push_back(std::move(*it));
        index.Inherits.clear();
        Chain.emplace_back(theme, std::move(index));
    }
}

}  // namespace

bool PlainIconName(const std::string& Name)
{
    return !Name.empty() && Name[0] != '.' && Name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

TIconTheme::TIconTheme(std::vector<std::string> Roots, std::string Theme)
    : FRoots(std::move(Roots)), FTheme(std::move(Theme))
{
}

std::vector<std::string> TIconTheme::DesktopRoots()
{
    std::vector<std::string> roots;
    if (const std::string home = XdgDataHome(); !home.empty())
        roots.push_back(home + "/icons");
    // Where themes were installed for one user before the data folders were agreed on.
    if (const std::string home = GetEnvironmentVariable("HOME"); !home.empty() && home.front() == '/')
        roots.push_back(home + "/.icons");
    for (const std::string& dir : XdgDataDirs())
        roots.push_back(dir + "/icons");
    return roots;
}

std::string TIconTheme::Find(const std::vector<std::string>& Names, int Size) const
{
    // The chain: the theme and the themes it inherits, depth first, each once; then the
    // default theme and its own, for the names a theme set by the desktop lacks; hicolor
    // last, even where a theme names it among others. The default theme's walk has a
    // bound of its own, so a theme that inherits without end still leaves it asked.
    std::vector<std::pair<std::string, TThemeIndex>> chain;
    std::set<std::string> seen {"hicolor"};
    WalkChain(FRoots, FTheme, seen, chain);
    WalkChain(FRoots, kDefaultIconTheme, seen, chain);
    if (TThemeIndex index; ReadIndex(FRoots, "hicolor", index))
        chain.emplace_back("hicolor", std::move(index));
    for (const auto& [theme, index] : chain)
        for (const std::string& name : Names)
            if (PlainIconName(name))
                if (std::string path = LookUp(FRoots, theme, index, name, Size); !path.empty())
                    return path;
    return {};
}

}  // namespace dcs
