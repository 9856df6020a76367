// The icon theme the desktop is set to, as the desktop's own programs find it: the X
// desktop's settings manager names it, else the toolkit's settings files do.
#pragma once

#include <string>

namespace dcs {

// The first of: the XSETTINGS string Net/IconThemeName of $DISPLAY; gtk-icon-theme-name
// of the first GTK settings file that sets it (gtk-3.0/settings.ini in the user's config
// folder, then in each of the system's, XdgFolders); kDefaultIconTheme. A value that is
// no plain folder name is passed over. Asks the X server and reads the files at each
// call. GUI thread only (ReadXSettings).
std::string DesktopIconThemeName();

}  // namespace dcs
