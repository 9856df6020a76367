/*
 * Finds ICC colour profile files. A name containing a slash is checked as a path. A bare name is
 * looked for across a list of profile folders built from the XDG environment variables; each
 * folder is searched directly and then through its subfolders. Filesystem errors are treated as
 * not found instead of being thrown.
 */
#include "platform/gdiplus/ColorProfiles.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace dcs::gdiplus {
namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& p)
{
    // The error_code overload gives false instead of throwing when the path cannot be examined.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    // Unset and empty variables both give "", and the callers treat the two alike.
    return v ? v : "";
}

// The folders profiles are kept in, the user's first. Relative entries of the
// environment's lists carry no meaning and are passed over.
std::vector<fs::path> ProfileFolders()
{
    std::vector<fs::path> folders;
    auto add = [&](const fs::path& folder) {
        // Duplicates are dropped: with XDG_DATA_DIRS unset, /usr/share/color/icc is already listed
        // by the time it is added at the end.
        if (folder.is_absolute() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    std::string home = Env("XDG_DATA_HOME");
    if (home.empty() && !Env("HOME").empty())
        home = Env("HOME") + "/.local/share";
    if (!home.empty())
        add(fs::path(home) / "icc");
    std::string shared = Env("XDG_DATA_DIRS");
    if (shared.empty())
        shared = "/usr/local/share:/usr/share";
    std::istringstream list(shared);
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty())
            add(fs::path(dir) / "color" / "icc");
    add("/usr/share/color/icc");
    return folders;
}

// The file of that name in the folder, else the first one in its subfolders.
std::optional<fs::path> FindIn(const fs::path& folder, const std::string& name)
{
    if (IsFile(folder / name))
        return folder / name;
    std::error_code ec;
    // Unreadable folders are skipped, and any other error ends the walk. Matches come in the
    // iterator's order.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (it->path().filename() == name && IsFile(it->path()))
            return it->path();
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> FindColorProfile(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    // A relative path here is resolved against the current directory.
    if (name.find('/') != std::string::npos)
        return IsFile(name) ? std::optional<fs::path>(name) : std::nullopt;
    for (const fs::path& folder : ProfileFolders())
        if (auto file = FindIn(folder, name))
            return file;
    return std::nullopt;
}

}  // namespace dcs::gdiplus
