// The icon a file manager shows for a file or folder, as the names of the desktop's
// themed icons (GIO's content types): for a name that exists, its own (a folder's, a
// special folder's such as the home folder, or the file's type told by its name and,
// where that leaves doubt, by its first bytes); for a name that does not, the type its
// name suggests. Any thread.
#pragma once

#include <string>
#include <vector>

namespace dcs {

// The icon names, best first; the names of monochrome (symbolic) variants are left out.
// Name may be written Windows-style. An empty name names nothing (no names).
std::vector<std::string> FileIconNames(const std::string& Name);

}  // namespace dcs
