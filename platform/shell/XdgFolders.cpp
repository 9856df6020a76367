/*
 * Reads the XDG base folders from the environment. A single home folder falls back to $HOME plus a
 * fixed suffix, and a colon-separated list falls back to a fixed default. Each entry has its
 * trailing slashes trimmed and is dropped unless it is absolute.
 */
#include "platform/shell/XdgFolders.h"

#include "platform/base/Environment.h"

#include <sstream>

namespace dcs {

namespace {

std::string Absolute(std::string Folder)
{
    // A lone "/" is kept whole: "/a//" becomes "/a", while "/" stays "/".
    while (Folder.size() > 1 && Folder.back() == '/')
        Folder.pop_back();
    return !Folder.empty() && Folder.front() == '/' ? Folder : std::string();
}

std::string Home(const char* Variable, const char* UnderHome)
{
    if (std::string folder = Absolute(GetEnvironmentVariable(Variable)); !folder.empty())
        return folder;
    const std::string home = Absolute(GetEnvironmentVariable("HOME"));
    // A home of "/" adds no slash of its own, so "/" with "/.config" gives "/.config" rather than
    // "//.config".
    return home.empty() ? home : (home == "/" ? "" : home) + UnderHome;
}

std::vector<std::string> Dirs(const char* Variable, const char* Default)
{
    std::string list = GetEnvironmentVariable(Variable);
    // Only an unset or empty variable falls back: "rel::" keeps no folder and yields an empty
    // list, not the default.
    if (list.empty())
        list = Default;
    std::vector<std::string> folders;
    std::stringstream in(list);
    std::string folder;
    while (std::getline(in, folder, ':'))
        if (std::string f = Absolute(folder); !f.empty())
            folders.push_back(std::move(f));
    return folders;
}

}  // namespace

std::string XdgDataHome() { return Home("XDG_DATA_HOME", "/.local/share"); }
std::vector<std::string> XdgDataDirs() { return Dirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }
std::string XdgConfigHome() { return Home("XDG_CONFIG_HOME", "/.config"); }
std::vector<std::string> XdgConfigDirs() { return Dirs("XDG_CONFIG_DIRS", "/etc/xdg"); }

}  // namespace dcs
