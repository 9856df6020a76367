// The X server's display and window behind an SDL window, for the presenter's calls that
// SDL does not make itself.
#pragma once

#include <SDL_syswm.h>

namespace dcs {

// False where the window is not on an X server (Wayland, no display).
bool X11Of(SDL_Window* W, Display*& D, Window& X);

}  // namespace dcs
