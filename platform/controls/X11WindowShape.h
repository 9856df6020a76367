// A window's shape on the X desktop: the region it was given (SetWindowRgn) as the X
// window's bounding shape, so that the desktop shows and hands input to the window only
// inside it; without a region the window is its plain rectangle again. A no-op where the
// window is not on an X server or the server has no shape extension.
//
// GUI thread only.
#pragma once

#include "platform/gdi/Gdi.h"

struct SDL_Window;

namespace dcs {

// Region: in the window's client coordinates, kept by the caller; null for none.
void SetX11WindowShape(SDL_Window* Window, HRGN Region);

}  // namespace dcs
