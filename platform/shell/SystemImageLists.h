// The desktop's counterpart of the system's image lists of file icons: one list of
// small and one of large icons, at the sizes the system metrics report (SM_CXSMICON by
// SM_CYSMICON, SM_CXICON by SM_CYICON), filled as names are asked for, each icon once
// however many names show it. The icons come from the icon theme (IconTheme) by the
// names the desktop gives the file's type (FileIconNames). A change of the metrics' sizes
// (another DPI, across or down) empties the lists; a list takes the theme the desktop is
// set to (DesktopIconThemeName) as its first icon is asked for after that.
//
// GUI thread only.
#pragma once

#include "platform/controls/ImgList.h"
#include "platform/shell/IconTheme.h"

#include <string>

namespace dcs {

// The list of small or large icons; the lists stay the process's.
TCustomImageList* SystemImageList(bool Large);

// The index in SystemImageList(Large) of the icon for the file or folder Name; -1 when
// the theme has none of its icon's names as a picture that can be read.
int SystemIconIndex(const std::string& Name, bool Large);

// The theme the lists take their icons from (tests: a theme of their own, headless);
// empties both lists.
void SetSystemIconTheme(const TIconTheme& Theme);
// Back to the desktop's theme in the desktop's roots (TIconTheme::DesktopRoots); empties
// both lists.
void ResetSystemIconTheme();

}  // namespace dcs
