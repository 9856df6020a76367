/*
 * Picks the desktop's icon theme name: the XSETTINGS value if it is a plain folder name, else the
 * first plain gtk-icon-theme-name in the user's and then the system's gtk-3.0/settings.ini, else
 * kDefaultIconTheme.
 */
#include "platform/shell/DesktopIconTheme.h"

#include "platform/base/IniFiles.h"
#include "platform/shell/IconTheme.h"
#include "platform/shell/XSettings.h"
#include "platform/shell/XdgFolders.h"

namespace dcs {

std::string DesktopIconThemeName()
{
    if (const auto name = XSettingsString(ReadXSettings(), "Net/IconThemeName"); name && PlainIconName(*name))
        return *name;
    std::vector<std::string> folders {XdgConfigHome()};
    for (std::string& dir : XdgConfigDirs())
        folders.push_back(std::move(dir));
    for (const std::string& folder : folders) {
        // An empty entry would become /gtk-3.0/settings.ini at the file system's root, so it is
        // skipped.
        if (folder.empty())
            continue;
        // A missing file or key reads as "", which PlainIconName rejects, so the next folder is
        // tried.
        const std::string name =
            TIniFile(folder + "/gtk-3.0/settings.ini").ReadString("Settings", "gtk-icon-theme-name", "");
        if (PlainIconName(name))
            return name;
    }
    return kDefaultIconTheme;
}

}  // namespace dcs
