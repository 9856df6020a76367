#include "platform/shell/IconTheme.h"

#include "platform/base/Environment.h"
#include "platform/shell/XdgFolders.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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

std::string_view Trim(std::string_view S)
{
    const size_t b = S.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    return S.substr(b, S.find_last_not_of(" \t\r") - b + 1);
}

// Each item of a comma-separated list, trimmed, empty ones left out, until Each answers
// false.
template <class TEach> void ForEachItem(std::string_view S, TEach&& Each)
{
    for (size_t b = 0; b <= S.size();) {
        const size_t e = std::min(S.find(',', b), S.size());
        if (const std::string_view t = Trim(S.substr(b, e - b)); !t.empty() && !Each(t))
            return;
        b = e + 1;
    }
}

// A folder an index lists that stays below its theme's folder, of a few plain parts.
bool PlainFolder(std::string_view Path)
{
    int parts = 0;
    for (size_t b = 0; b <= Path.size(); ++parts) {
        const size_t e = std::min(Path.find('/', b), Path.size());
        if (parts == kIconThemeFolderParts || !PlainIconName(Path.substr(b, e - b)))
            return false;
        b = e + 1;
    }
    return true;
}

// No walk comes to more names of a list of inherited themes than this: each name it comes
// to, skipped or tried, is one both chains have tried or hicolor.
constexpr size_t kInheritsKept = 2 * kIconThemeNamesTried + 1;

int Number(std::string_view Value, int Default)
{
    int v = 0;
    const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), v);
    return error == std::errc() && end != Value.data() && v > 0 && v < 100000 ? v : Default;
}

// The keys of an index's section that the lookup reads; the last of each name counts.
struct TSection {
    std::string_view Size, MinSize, MaxSize, Threshold, Scale, Type;
    std::string_view Directories, ScaledDirectories, Inherits;
};

// The index's folders of scale 1 and the themes it inherits, in one pass over its text;
// false for one of more sections than kIconThemeFolders and its head, or that lists more
// than kIconThemeFolders folders.
bool ParseIndex(std::string_view Text, TThemeIndex& Index)
{
    std::unordered_map<std::string_view, TSection> sections;
    TSection* section = nullptr;
    int headers = 0;
    for (size_t b = 0; b < Text.size();) {
        const size_t e = std::min(Text.find('\n', b), Text.size());
        const std::string_view line = Trim(Text.substr(b, e - b));
        b = e + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            if (++headers > kIconThemeFolders + 1)
                return false;
            section = &sections[line.substr(1, line.size() - 2)];
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || !section)
            continue;
        const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        for (auto [name, field] : {std::pair {"Size", &TSection::Size},
                                   {"MinSize", &TSection::MinSize},
                                   {"MaxSize", &TSection::MaxSize},
                                   {"Threshold", &TSection::Threshold},
                                   {"Scale", &TSection::Scale},
                                   {"Type", &TSection::Type},
                                   {"Directories", &TSection::Directories},
                                   {"ScaledDirectories", &TSection::ScaledDirectories},
                                   {"Inherits", &TSection::Inherits}})
            if (key == name)
                section->*field = value;
    }
    const TSection head = sections["Icon Theme"];
    std::vector<std::string_view> folders;
    const auto list = [&](std::string_view F) {
        folders.push_back(F);
        return folders.size() <= size_t(kIconThemeFolders);
    };
    ForEachItem(head.Directories, list);
    ForEachItem(head.ScaledDirectories, list);
    if (folders.size() > size_t(kIconThemeFolders))
        return false;
    ForEachItem(head.Inherits, [&](std::string_view T) {
        if (PlainIconName(T) && std::find(Index.Inherits.begin(), Index.Inherits.end(), T) == Index.Inherits.end())
            Index.Inherits.emplace_back(T);
        return Index.Inherits.size() < kInheritsKept;
    });
    for (const std::string_view path : folders) {
        const auto s = sections.find(path);
        if (s == sections.end() || !PlainFolder(path))
            continue;
        const TSection& keys = s->second;
        TIconFolder f;
        f.Size = Number(keys.Size, 0);
        if (f.Size <= 0)
            continue;
        f.MinSize = Number(keys.MinSize, f.Size);
        f.MaxSize = Number(keys.MaxSize, f.Size);
        f.Threshold = Number(keys.Threshold, 2);
        f.Scale = Number(keys.Scale, 1);
        if (keys.Type == "Fixed")
            f.Type = TIconFolder::Fixed;
        else if (keys.Type == "Scalable")
            f.Type = TIconFolder::Scalable;
        f.Path = path;
        if (f.Scale == 1)
            Index.Folders.push_back(std::move(f));
    }
    return true;
}

int64_t Nanoseconds(clockid_t Clock)
{
    timespec t;
    ::clock_gettime(Clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What one chain (the theme asked with those it inherits, the default theme with its own,
// or hicolor) may still read and ask the system about in one lookup. Its questions are
// timed: on the monotonic clock, next to free, until they have taken kTimedByThread;
// then on the thread's clock, a call to the system that costs about as much as a
// question but leaves out the time the thread waited (for a disk or a network) or was
// made to wait.
struct TBudget {
    static constexpr int64_t kTimedByThread = int64_t(kIconThemeChainMs) * 1000000 * 2 / 3;

    size_t Bytes = kIconThemeChainBytes;
    int Probes = kIconThemeProbes;
    int64_t Taken = 0;  // nanoseconds

    bool Spent() const { return Probes <= 0; }

    // Whether Path is what Is says, asked of the system if a question is left.
    bool Probe(const std::string& Path, bool (*Is)(mode_t), struct stat* St = nullptr)
    {
        if (Probes <= 0)
            return false;
        --Probes;
        struct stat st;
        St = St ? St : &st;
        const clockid_t clock = Taken < kTimedByThread ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID;
        const int64_t start = Nanoseconds(clock);
        const bool is = ::stat(Path.c_str(), St) == 0 && Is(St->st_mode);
        if ((Taken += Nanoseconds(clock) - start) >= int64_t(kIconThemeChainMs) * 1000000)
            Probes = 0;
        return is;
    }
};

bool IsRegular(mode_t M) { return S_ISREG(M); }
bool IsFolder(mode_t M) { return S_ISDIR(M); }

// The whole of the regular file Expected describes; false when it is another by now, or
// does not read whole. Opened without waiting, as the open of a FIFO put in its place
// since would wait for a writer.
bool ReadFile(const std::string& Path, const struct stat& Expected, std::string& Text)
{
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == Expected.st_dev &&
        st.st_ino == Expected.st_ino && st.st_size == Expected.st_size;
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

}  // namespace

// Each index parsed, by its path, with what its file was then; one that is no theme's
// (too many folders, or unreadable) is kept as such, without an index.
struct TIconTheme::TIndexes {
    struct TEntry {
        dev_t Dev;
        ino_t Ino;
        off_t Size;
        timespec Time;
        std::unique_ptr<TThemeIndex> Index;  // null: no theme's
        unsigned Used;                       // the lookup that last asked for it
        bool Read = false;
    };
    std::mutex Mutex;
    std::map<std::string, TEntry> Entries;
    unsigned Lookup = 0;

    // The index of Theme in the first root that has one, while Budget allows; null when
    // none has, or its chain has read its bytes or asked its questions (Spent then).
    const TThemeIndex* Of(const std::vector<std::string>& Roots, const std::string& Theme, TBudget& Budget,
                          bool& Spent)
    {
        for (const std::string& root : Roots) {
            const std::string path = root + "/" + Theme + "/index.theme";
            struct stat st;
            if (Budget.Spent()) {
                Spent = true;
                return nullptr;
            }
            if (!Budget.Probe(path, IsRegular, &st) || st.st_size > off_t(kIconThemeIndexBytes))
                continue;
            if (size_t(st.st_size) > Budget.Bytes) {
                Spent = true;
                return nullptr;
            }
            Budget.Bytes -= size_t(st.st_size);
            TEntry& e = Entries[path];
            if (!e.Read || e.Dev != st.st_dev || e.Ino != st.st_ino || e.Size != st.st_size ||
                e.Time.tv_sec != st.st_mtim.tv_sec || e.Time.tv_nsec != st.st_mtim.tv_nsec) {
                e = TEntry {st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::make_unique<TThemeIndex>(), 0, true};
                std::string text;
                if (!ReadFile(path, st, text) || !ParseIndex(text, *e.Index))
                    e.Index.reset();
            }
            e.Used = Lookup;
            if (e.Index)
                return e.Index.get();
        }
        return nullptr;
    }

    // Forgets the indexes the last lookup did not ask for: what is kept is one chain's.
    void Trim()
    {
        std::erase_if(Entries, [&](const auto& E) { return E.second.Used != Lookup; });
    }
};

namespace {

struct TChainTheme {
    std::string Name;
    const TThemeIndex* Index;
    TBudget* Budget;  // its chain's
};

// Appends to Chain the themes of First's chain that Seen lacks, depth first, each once:
// at most kIconThemeNamesTried names are looked for in the roots, whatever the indexes
// inherit, and no more indexes than Budget's bytes are read.
template <class TIndexes>
void WalkChain(TIndexes& Indexes, const std::vector<std::string>& Roots, const std::string& First,
               std::set<std::string>& Seen, TBudget& Budget, std::vector<TChainTheme>& Chain)
{
    // The names still to try, the next on top: a theme's parents go on in reverse, above
    // its siblings, and a name already seen is not put on again.
    std::vector<std::string> pending;
    if (PlainIconName(First))
        pending.push_back(First);
    for (int tried = 0; !pending.empty() && tried < kIconThemeNamesTried;) {
        const std::string theme = std::move(pending.back());
        pending.pop_back();
        if (!PlainIconName(theme) || !Seen.insert(theme).second)
            continue;
        ++tried;
        bool spent = false;
        const TThemeIndex* index = Indexes.Of(Roots, theme, Budget, spent);
        if (spent)
            return;
        if (!index)
            continue;
        for (auto it = index->Inherits.rbegin(); it != index->Inherits.rend(); ++it)
            if (!Seen.count(*it))
                pending.push_back(*it);
        Chain.push_back({theme, index, &Budget});
    }
}

// The first of Names (plain ones) that one theme has: a folder of the size asked for
// first, else the nearest. Only the roots that hold the theme's folder are looked in,
// and only the folders there, each asked for once, as the first name comes to it; what
// Budget leaves unasked is not looked in. Every step asks the system a question, or
// ends the name or the lookup.
std::string LookUp(const std::vector<std::string>& Roots, const TChainTheme& Theme,
                   const std::vector<std::string_view>& Names, int Size)
{
    TBudget& budget = *Theme.Budget;
    std::vector<std::string> roots;
    for (const std::string& root : Roots)
        if (budget.Probe(root + "/" + Theme.Name, IsFolder))
            roots.push_back(root + "/" + Theme.Name + "/");
    // The folders there, in the index's order and each in the roots' order, as far as
    // they have been asked for: the next to ask is listed[next] in roots[nextRoot].
    std::vector<std::pair<const TIconFolder*, std::string>> folders;
    const std::vector<TIconFolder>& listed = Theme.Index->Folders;
    size_t next = 0, nextRoot = 0;
    const auto more = [&] {
        for (; next < listed.size() && !budget.Spent(); nextRoot = 0, ++next)
            while (nextRoot < roots.size() && !budget.Spent()) {
                const std::string folder = roots[nextRoot++] + listed[next].Path;
                if (budget.Probe(folder, IsFolder)) {
                    folders.emplace_back(&listed[next], folder + "/");
                    return true;
                }
            }
        return false;
    };
    for (const std::string_view name : Names) {
        std::string best;
        int bestDistance = INT_MAX;
        for (size_t i = 0; !budget.Spent() && (i < folders.size() || more()); ++i) {
            const auto& [f, folder] = folders[i];
            std::string path = folder;
            path.append(name).append(".png");
            if (!budget.Probe(path, IsRegular))
                continue;
            if (f->Matches(Size))
                return path;
            if (const int d = f->Distance(Size); d < bestDistance) {
                bestDistance = d;
                best = std::move(path);
            }
        }
        if (!best.empty() || folders.empty() || budget.Spent())
            return best;
    }
    return {};
}

// Roots folded as they are searched: "." and empty parts dropped, each once, the first
// kIconThemeRoots of those of at most kIconThemeRootParts parts.
std::vector<std::string> SearchedRoots(const std::vector<std::string>& Given)
{
    std::vector<std::string> roots;
    for (const std::string& given : Given) {
        if (roots.size() == size_t(kIconThemeRoots))
            break;
        const bool absolute = !given.empty() && given[0] == '/';
        std::string root;
        int parts = 0;
        for (size_t b = 0; b <= given.size() && parts <= kIconThemeRootParts;) {
            const size_t e = std::min(given.find('/', b), given.size());
            if (const std::string_view part = std::string_view(given).substr(b, e - b); !part.empty() && part != ".") {
                root.append(absolute || parts ? "/" : "").append(part);
                ++parts;
            }
            b = e + 1;
        }
        if (absolute && root.empty())
            root = "/";
        if (parts <= kIconThemeRootParts && std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(std::move(root));
    }
    return roots;
}

}  // namespace

bool PlainIconName(std::string_view Name)
{
    return !Name.empty() && Name.size() <= NAME_MAX && Name[0] != '.' &&
        Name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

TIconTheme::TIconTheme(const std::vector<std::string>& Roots, std::string Theme)
    : FRoots(SearchedRoots(Roots)), FTheme(std::move(Theme)), FIndexes(std::make_shared<TIndexes>())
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
    // last, even where a theme names it among others. The default theme's walk and
    // hicolor have bounds of their own, so a theme that inherits without end, or whose
    // indexes are as large and list as many folders as the bounds allow, still leaves
    // them asked.
    std::lock_guard lock(FIndexes->Mutex);
    ++FIndexes->Lookup;
    TBudget budgets[3];
    // Beyond any size an index gives, where the distances keep their order.
    Size = std::clamp(Size, -(1 << 20), 1 << 20);
    std::vector<std::string_view> names;
    for (const std::string& name : Names)
        if (PlainIconName(name))
            names.push_back(name);
    std::vector<TChainTheme> chain;
    std::set<std::string> seen {"hicolor"};
    WalkChain(*FIndexes, FRoots, FTheme, seen, budgets[0], chain);
    WalkChain(*FIndexes, FRoots, kDefaultIconTheme, seen, budgets[1], chain);
    bool spent = false;
    if (const TThemeIndex* index = FIndexes->Of(FRoots, "hicolor", budgets[2], spent))
        chain.push_back({"hicolor", index, &budgets[2]});
    std::string found;
    for (const TChainTheme& theme : chain)
        if (!(found = LookUp(FRoots, theme, names, Size)).empty())
            break;
    FIndexes->Trim();
    return found;
}

}  // namespace dcs
