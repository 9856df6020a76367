// Finding a colour profile file by name, as the desktop's colour-managed programs do.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dcs::gdiplus {

// A name with a folder in it is the file's path as it stands. A bare name is looked for
// in the user's profiles ($XDG_DATA_HOME/icc, by default ~/.local/share/icc), then in
// color/icc of each of the shared data folders ($XDG_DATA_DIRS, by default
// /usr/local/share and /usr/share), then in /usr/share/color/icc, each with its
// subfolders. Nothing when no such file is there.
std::optional<std::filesystem::path> FindColorProfile(const std::string& name);

}  // namespace dcs::gdiplus
