// What the SDL presenter tells the X desktop about a window beyond what SDL says (the
// title-bar buttons and functions a window offers, a dialog's type and owner), and what
// it asks of it (the desktop's logical DPI). Every call is a no-op where the window is
// not on an X server (Wayland, no display).
//
// GUI thread only.
#pragma once

#include <string>

struct SDL_Window;

namespace dcs {

struct TX11WindowHints {
    bool Decorated = true;  // a title bar and border (false: SDL's borderless window)
    bool Resize = false;    // the border may be dragged
    bool Minimize = false;
    bool Maximize = false;
    bool Close = false;
    bool Dialog = false;              // a dialog's window type, modal over Owner
    SDL_Window* Owner = nullptr;      // stays above this window (none: free)
};

// Sets the window's hints; call before the window is first shown.
void SetX11WindowHints(SDL_Window* Window, const TX11WindowHints& Hints);

// The X resources (RESOURCE_MANAGER of the root window) of $DISPLAY as they are now;
// empty when there are none or SDL does not show its windows on an X server.
std::string ReadX11Resources();
// The value of Xft.dpi in X resources text, rounded; 0 when it is not set or not a
// positive number.
int ParseXftDpi(const std::string& Resources);

}  // namespace dcs
