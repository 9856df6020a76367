/*
 * Reaches the X display and window behind an SDL window to set what SDL does not: Motif decoration
 * and function hints, the dialog window type, the transient owner and the modal state. Each window
 * call starts from X11Of and returns quietly when the window is not on X11. This file also reads
 * the root window's RESOURCE_MANAGER text over a separate display connection and parses the
 * Xft.dpi entry out of it.
 */
#include "platform/controls/X11Desktop.h"
#include "platform/controls/X11WindowInternal.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace dcs {

namespace {

// The Motif window-manager hints most X window managers read for the functions and
// decorations a window offers.
struct TMotifHints {
    // These five fields are written below as five format-32 items, which Xlib takes as an array of
    // longs.
    unsigned long Flags;
    unsigned long Functions;
    unsigned long Decorations;
    long InputMode;
    unsigned long State;
};
constexpr unsigned long kHintsFunctions = 1, kHintsDecorations = 2;
constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorResizeH = 4, kDecorTitle = 8, kDecorMenu = 16,
                        kDecorMinimize = 32, kDecorMaximize = 64;

Atom Intern(Display* D, const char* Name) { return XInternAtom(D, Name, False); }

}  // namespace

bool X11Of(SDL_Window* W, Display*& D, Window& X)
{
    if (!W)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(W, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    D = info.info.x11.display;
    X = info.info.x11.window;
    return true;
}

void SetX11WindowHints(SDL_Window* W, const TX11WindowHints& H)
{
    Display* d = nullptr;
    Window x = 0;
    if (!X11Of(W, d, x))
        return;
    if (H.Decorated) {
        // The base set allows moving and shows a border and a title. Flags marks both the
        // Functions and Decorations fields as filled in.
        TMotifHints m {kHintsFunctions | kHintsDecorations, kFuncMove, kDecorBorder | kDecorTitle, 0, 0};
        // Window managers maximise only what they may resize; the presenter undoes the
        // drags of a fixed border itself.
        if (H.Resize || H.Maximize)
            m.Functions |= kFuncResize;
        // The resize handle is drawn only when the border itself may be dragged.
        if (H.Resize)
            m.Decorations |= kDecorResizeH;
        if (H.Minimize) {
            m.Functions |= kFuncMinimize;
            m.Decorations |= kDecorMinimize;
        }
        if (H.Maximize) {
            m.Functions |= kFuncMaximize;
            m.Decorations |= kDecorMaximize;
        }
        // Close brings the window-menu decoration along with the close function.
        if (H.Close) {
            m.Functions |= kFuncClose;
            m.Decorations |= kDecorMenu;
        }
        const Atom motif = Intern(d, "_MOTIF_WM_HINTS");
        // PropModeReplace overwrites any earlier hints, so the latest call decides.
        XChangeProperty(d, x, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&m), 5);
    }
    if (H.Dialog) {
        const Atom type = Intern(d, "_NET_WM_WINDOW_TYPE");
        const Atom dialog = Intern(d, "_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(d, x, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    }
    Display* od = nullptr;
    Window owner = 0;
    // The owner counts only when it is on the same X connection, because the transient hint names
    // a window of that display.
    if (H.Owner && X11Of(H.Owner, od, owner) && od == d) {
        XSetTransientForHint(d, x, owner);
        if (H.Dialog) {
            const Atom state = Intern(d, "_NET_WM_STATE");
            const Atom modal = Intern(d, "_NET_WM_STATE_MODAL");
            // PropModeAppend adds the modal atom to the states the window already has.
            XChangeProperty(d, x, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&modal),
                            1);
        }
    }
    // The queued requests are flushed so they reach the server now.
    XFlush(d);
}

std::string ReadX11Resources()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11")
        return {};
    // This connection to $DISPLAY belongs to this function and is closed before it returns.
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    std::string text;
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length argument counts 4-byte units. The data is kept only when it is 8-bit text of type
    // STRING.
    if (XGetWindowProperty(d, DefaultRootWindow(d), Intern(d, "RESOURCE_MANAGER"), 0, 1 << 20, False, XA_STRING,
                           &actual, &format, &items, &after, &data) == Success &&
        data) {
        if (actual == XA_STRING && format == 8)
            text.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    XCloseDisplay(d);
    return text;
}

int ParseXftDpi(const std::string& Resources)
{
    std::istringstream in(Resources);
    std::string line;
    int dpi = 0;
    // For "Xft.dpi:\t144.4" the key matches after trimming, strtod reads 144.4, and the result is
    // 144. For "Xft.dpi: 96x" the 'x' left after the number gives 0.
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        if (key != "Xft.dpi")
            continue;
        const char* v = line.c_str() + colon + 1;
        char* end = nullptr;
        const double value = std::strtod(v, &end);
        // Trailing spaces, tabs and a carriage return are allowed, so text with CRLF line ends
        // still parses.
        while (end && (*end == ' ' || *end == '\t' || *end == '\r'))
            ++end;
        // The last setting wins, as in the resource database.
        dpi = end != v && end && *end == '\0' && std::isfinite(value) && value >= 1 && value < 10000
            ? int(std::lround(value))
            : 0;
    }
    return dpi;
}

}  // namespace dcs
