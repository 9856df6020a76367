#include "platform/shell/IconTheme.h"

#include "platform/base/Environment.h"
#include "platform/shell/XdgFolders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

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

// The index of the theme in the first root that has one; false when none has.
bool ReadIndex(const std::vector<std::string>& Roots, const std::string& Theme, TThemeIndex& Index)
{
    for (const std::string& root : Roots) {
        std::ifstream in(root + "/" + Theme + "/index.theme");
        if (!in)
            continue;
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

}  // namespace

bool PlainIconName(const std::string& Name)
{
    return !Name.empty() && Name[0] != '.' && Name.find('/') == std::string::npos;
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
    // last, even where a theme names it among others.
    std::vector<std::pair<std::string, TThemeIndex>> chain;
    std::set<std::string> seen {"hicolor"};
    std::vector<std::string> pending {FTheme, kDefaultIconTheme};
    while (!pending.empty()) {
        const std::string theme = pending.front();
        pending.erase(pending.begin());
        if (!PlainIconName(theme) || !seen.insert(theme).second)
            continue;
        TThemeIndex index;
        if (!ReadIndex(FRoots, theme, index))
            continue;
        pending.insert(pending.begin(), index.Inherits.begin(), index.Inherits.end());
        chain.emplace_back(theme, std::move(index));
    }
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
