#include "platform/controls/X11WindowBackground.h"

// Last: the X headers define names such as None and Bool.
#include "platform/controls/X11WindowInternal.h"

#include <X11/Xutil.h>

namespace dcs {

namespace {

// The channel (0..255) placed under the visual's mask for it.
unsigned long Channel(unsigned Value, unsigned long Mask)
{
    if (!Mask)
        return 0;
    int shift = 0, bits = 0;
    while (!(Mask >> shift & 1))
        ++shift;
    while (Mask >> (shift + bits) & 1)
        ++bits;
    const unsigned long v = bits >= 8 ? Value << (bits - 8) : Value >> (8 - bits);
    return v << shift & Mask;
}

}  // namespace

uint32_t X11Rgb(TColor Color)
{
    const COLORREF c = ColorToRGB(Color);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

void SetX11WindowBackground(SDL_Window* W, uint32_t Rgb)
{
    Display* d = nullptr;
    Window x = 0;
    XWindowAttributes wa;
    if (!X11Of(W, d, x) || !XGetWindowAttributes(d, x, &wa) || !wa.visual)
        return;
    const unsigned r = Rgb >> 16 & 0xFF, g = Rgb >> 8 & 0xFF, b = Rgb & 0xFF;
    XSetWindowAttributes a {};
    // The pictures go to the window as pixels made the same way (a direct-colour visual,
    // Xvfb's default, has its colour map set to the identity).
    if (wa.visual->c_class == TrueColor || wa.visual->c_class == DirectColor) {
        a.background_pixel =
            Channel(r, wa.visual->red_mask) | Channel(g, wa.visual->green_mask) | Channel(b, wa.visual->blue_mask);
    } else {
        XColor c {};
        c.red = static_cast<unsigned short>(r * 257);
        c.green = static_cast<unsigned short>(g * 257);
        c.blue = static_cast<unsigned short>(b * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        a.background_pixel = XAllocColor(d, wa.colormap, &c) ? c.pixel : BlackPixel(d, DefaultScreen(d));
    }
    a.bit_gravity = NorthWestGravity;
    XChangeWindowAttributes(d, x, CWBackPixel | CWBitGravity, &a);
    XFlush(d);
}

}  // namespace dcs
