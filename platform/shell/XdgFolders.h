// Where the desktop keeps data and settings (the XDG base folders): the user's folder,
// then the system's in the order the environment lists them. A folder given as a
// relative path is passed over: it would be read from wherever the program happens to
// have started. Any thread, as long as no thread changes the environment.
#pragma once

#include <string>
#include <vector>

namespace dcs {

// $XDG_DATA_HOME, else ~/.local/share; "" when neither is known.
std::string XdgDataHome();
// $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
std::vector<std::string> XdgDataDirs();

// $XDG_CONFIG_HOME, else ~/.config; "" when neither is known.
std::string XdgConfigHome();
// $XDG_CONFIG_DIRS, else /etc/xdg.
std::vector<std::string> XdgConfigDirs();

}  // namespace dcs
