// What the X server shows in a window before the program has drawn there: the form's
// background colour, filled in by the server itself the moment the window is mapped or
// made larger. Left to the default (none), a maximised window showed, until its new
// picture came, whatever lay under it on the screen: black, and its own old frame.
// What the window showed before a resize stays where it was (the top left), so only
// the part the resize uncovers takes the colour.
//
// GUI thread only. A no-op where the window is not on an X server.
#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdint>

struct SDL_Window;

namespace dcs {

// The colour as the X server's pixels have it, 0xRRGGBB (a system colour resolved).
uint32_t X11Rgb(TColor Color);

// Rgb: 0xRRGGBB.
void SetX11WindowBackground(SDL_Window* Window, uint32_t Rgb);

}  // namespace dcs
