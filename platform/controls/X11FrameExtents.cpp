/*
 * Asks the window manager for the frame it will put around a window that is not yet mapped, then
 * polls for the answer. It first checks _NET_SUPPORTED for the request atom. It then sends
 * _NET_REQUEST_FRAME_EXTENTS to the root window and rereads _NET_FRAME_EXTENTS on the window every
 * 2 ms, until it holds four values or the timeout passes.
 */
#include "platform/controls/X11FrameExtents.h"

#include <SDL.h>

// Last: the X headers define names such as None and Bool.
#include "platform/controls/X11WindowInternal.h"

#include <X11/Xatom.h>

namespace dcs {

namespace {

// The atoms the running window manager says it handles include Wanted.
bool ManagerOffers(Display* D, Atom Wanted)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    // At most 4096 atoms of the list are read, and an atom beyond those counts as not offered.
    if (XGetWindowProperty(D, DefaultRootWindow(D), XInternAtom(D, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &n, &after, &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < n && !offered; ++i)
                offered = atoms[i] == Wanted;
        }
        XFree(data);
    }
    return offered;
}

bool ReadExtents(Display* D, Window W, Atom Property, TFrameExtents& E)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = false;
    if (XGetWindowProperty(D, W, Property, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data) {
        // Only a full set of four values is accepted, in left, right, top, bottom order. Xlib
        // delivers format-32 items as longs, which are narrowed to int here.
        if (type == XA_CARDINAL && format == 32 && n == 4) {
            const auto* v = reinterpret_cast<const long*>(data);
            E = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
            read = true;
        }
        XFree(data);
    }
    return read;
}

}  // namespace

bool RequestX11FrameExtents(SDL_Window* W, int TimeoutMs, TFrameExtents& Extents)
{
    Display* d = nullptr;
    Window x = 0;
    if (!X11Of(W, d, x))
        return false;
    const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    if (!ManagerOffers(d, request))
        return false;
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = x;
    e.xclient.message_type = request;
    e.xclient.format = 32;
    // The message goes to the root window with the substructure masks, where window managers take
    // client requests.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    // The answer is a property of the window; each look is a round trip to the server.
    const Uint32 end = SDL_GetTicks() + Uint32(TimeoutMs);
    for (;;) {
        if (ReadExtents(d, x, extents, Extents))
            return true;
        // SDL_TICKS_PASSED allows for the 32-bit tick count wrapping around. With a TimeoutMs of
        // 0, the property is still read once.
        if (SDL_TICKS_PASSED(SDL_GetTicks(), end))
            return false;
        SDL_Delay(2);
    }
}

}  // namespace dcs
