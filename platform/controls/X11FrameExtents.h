// The frame a window manager will put around a window, asked for before the window is
// first shown (_NET_REQUEST_FRAME_EXTENTS): a window given a size whose frame fits the
// screen is mapped at the size it keeps, instead of being mapped too large and shrunk
// once the frame is known, with a picture laid out for the first size in between.
//
// GUI thread only.
#pragma once

struct SDL_Window;

namespace dcs {

struct TFrameExtents {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Asks the window manager for the frame of the (not yet shown) window and waits up to
// TimeoutMs for its answer. False where the window is not on an X server, no window
// manager offering the request runs, or the answer did not come in time.
bool RequestX11FrameExtents(SDL_Window* Window, int TimeoutMs, TFrameExtents& Extents);

}  // namespace dcs
