#include "platform/controls/SdlPresenter.h"

#include "platform/controls/GraphicsInternal.h"
#include "platform/controls/X11Desktop.h"
#include "platform/controls/X11FrameExtents.h"
#include "platform/controls/X11WindowShape.h"
#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dcs {

namespace {

constexpr UINT_PTR kPumpTimer = 1;
// How long a window's first show waits for the window manager to tell the frame it
// will put around it: it answers in a few milliseconds; a busy one is waited for no
// longer, and the frame is fitted once known instead.
constexpr int kFrameAnswerMs = 500;

// The frame the desktop has put around the window; false while it has put none.
bool KnownFrame(SDL_Window* W, TFrameExtents& E)
{
    return SDL_GetWindowBordersSize(W, &E.Top, &E.Left, &E.Bottom, &E.Right) == 0 &&
        E.Top + E.Left + E.Bottom + E.Right > 0;
}

WPARAM ToVirtualKey(SDL_Keycode K)
{
    if (K >= SDLK_a && K <= SDLK_z)
        return WPARAM('A' + (K - SDLK_a));
    if (K >= SDLK_0 && K <= SDLK_9)
        return WPARAM('0' + (K - SDLK_0));
    if (K >= SDLK_F1 && K <= SDLK_F12)
        return VK_F1 + WPARAM(K - SDLK_F1);
    switch (K) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

WPARAM MouseKeys()
{
    uint32_t b = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod m = SDL_GetModState();
    WPARAM k = 0;
    if (b & SDL_BUTTON(SDL_BUTTON_LEFT))
        k |= MK_LBUTTON;
    if (b & SDL_BUTTON(SDL_BUTTON_RIGHT))
        k |= MK_RBUTTON;
    if (b & SDL_BUTTON(SDL_BUTTON_MIDDLE))
        k |= MK_MBUTTON;
    if (m & KMOD_SHIFT)
        k |= MK_SHIFT;
    if (m & KMOD_CTRL)
        k |= MK_CONTROL;
    return k;
}

SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* Area, void* Data)
{
    HWND wnd = reinterpret_cast<HWND>(Data);
    TPoint s = ClientToScreen(wnd, {Area->x, Area->y});
    switch (SendMessage(wnd, WM_NCHITTEST, 0, MAKELPARAM(s.X, s.Y))) {
    case HTCAPTION: return SDL_HITTEST_DRAGGABLE;
    case HTLEFT: return SDL_HITTEST_RESIZE_LEFT;
    case HTRIGHT: return SDL_HITTEST_RESIZE_RIGHT;
    case HTTOP: return SDL_HITTEST_RESIZE_TOP;
    case HTBOTTOM: return SDL_HITTEST_RESIZE_BOTTOM;
    case HTTOPLEFT: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HTTOPRIGHT: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HTBOTTOMLEFT: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    default: return SDL_HITTEST_NORMAL;
    }
}

// A press of a mouse button in the window is waiting in SDL's queue.
bool PressQueued(uint32_t WindowId)
{
    SDL_Event queued[32];
    const int n = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN);
    for (int i = 0; i < n; ++i)
        if (queued[i].button.windowID == WindowId)
            return true;
    return false;
}

// The drag shape, which the desktop has no cursor for: an arrow over a small box. 'X'
// black, '.' white, ' ' clear; the hot spot is the arrow's tip.
SDL_Cursor* MakeDragCursor()
{
    static const char* const kRows[] = {
        "X               ", "XX              ", "X.X             ", "X..X            ", "X...X           ",
        "X....X          ", "X.....X         ", "X......X        ", "X.......X       ", "X........X      ",
        "X.....XXXXX     ", "X..X..X         ", "X.X X..X        ", "XX  X..X        ", "X    X..X       ",
        "     X..X       ", "      XX        ", "                ", "    XXXXXXXXX   ", "    X.......X   ",
        "    X.......X   ", "    X.......X   ", "    XXXXXXXXX   ", "                ",
    };
    constexpr int kW = 16, kH = 24;
    uint8_t data[kW / 8 * kH] = {}, mask[kW / 8 * kH] = {};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const char c = kRows[y][x];
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (c != ' ')
                mask[y * kW / 8 + x / 8] |= bit;
            if (c == 'X')
                data[y * kW / 8 + x / 8] |= bit;
        }
    return SDL_CreateCursor(data, mask, kW, kH, 0, 0);
}

SDL_Cursor* MakeCursor(int Shape)
{
    switch (Shape) {
    case -12: return MakeDragCursor();                                   // crDrag
    case -13: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_NO);       // crNoDrop
    case -21: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);     // crHandPoint
    case -6: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENESW);  // crSizeNESW
    case -7: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);    // crSizeNS
    case -8: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE);  // crSizeNWSE
    case -9: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);    // crSizeWE
    default: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    }
}

}  // namespace

int DesktopDpi()
{
    if (const char* forced = std::getenv("DCS_DPI"); forced && *forced) {
        char* end = nullptr;
        const long v = std::strtol(forced, &end, 10);
        if (*end == '\0' && v > 0 && v < 10000)
            return int(v);
    }
    const int dpi = ParseXftDpi(ReadX11Resources());
    return dpi > 0 ? dpi : 96;
}

TSdlPresenter::TSdlPresenter()
{
    // The program decides what a termination signal does, and closing a window that
    // happens to be the last one is that window's own close, not a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Windows go to the display server the environment names; without one SDL would
    // fall back to drivers that take over the console or show nothing. SDL_VIDEODRIVER
    // still rules.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string drivers;
    if (display && *display)
        drivers = "x11";
    if (wayland && *wayland)
        drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.empty() ? "x11" : drivers.c_str(), SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EOSError(std::string("no display for the windows (DISPLAY ") + (display ? display : "unset") +
                       "): " + SDL_GetError());
    // On X the pictures go to the server as shared-memory images, not through the OpenGL
    // texture SDL puts in between by default: through it, the first pictures of a window
    // resized before its first show (to fit the work area) came out as many rows lower
    // as it had shrunk, black above and the foot cut off. Elsewhere (Wayland) that texture
    // is the only way. SDL_FRAMEBUFFER_ACCELERATION in the environment still rules.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    TPlatformFacts facts = PlatformFacts();
    SDL_Rect usable, full;
    if (SDL_GetDisplayBounds(0, &full) == 0)
        facts.Screen = {full.w, full.h};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        facts.WorkArea = TRect::Bounds(usable.x, usable.y, usable.w, usable.h);
    facts.DpiX = facts.DpiY = DesktopDpi();
    SetPlatformFacts(facts);
    FPump = AllocateHWnd([this](TMessage& M) {
        if (M.Msg == WM_TIMER)
            PumpEvents();
    });
    SetTimer(FPump, kPumpTimer, 10);
}

TSdlPresenter::~TSdlPresenter()
{
    if (GetPresenter() == this)
        SetPresenter(nullptr);
    DeallocateHWnd(FPump);
    for (auto& [shape, c] : FCursors)
        if (c)
            SDL_FreeCursor(c);
    for (auto& [h, w] : FWindows)
        if (w.Window)
            SDL_DestroyWindow(w.Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TSdlPresenter::TSdlWindow* TSdlPresenter::Find(HWND Wnd)
{
    auto it = FWindows.find(Wnd);
    return it == FWindows.end() ? nullptr : &it->second;
}

SDL_Window* TSdlPresenter::WindowOf(HWND Wnd) const
{
    auto it = FWindows.find(Wnd);
    return it == FWindows.end() ? nullptr : it->second.Window;
}

HWND TSdlPresenter::FindByWindowId(uint32_t Id) const
{
    for (auto& [h, w] : FWindows)
        if (SDL_GetWindowID(w.Window) == Id)
            return h;
    return 0;
}

TSdlPresenter::TSdlWindow& TSdlPresenter::Ensure(HWND Wnd)
{
    if (TSdlWindow* w = Find(Wnd))
        return *w;
    TRect r;
    GetWindowRect(Wnd, r);
    DWORD style = DWORD(GetWindowLongPtr(Wnd, GWL_STYLE));
    uint32_t flags = SDL_WINDOW_HIDDEN;
    // A desktop maximises only a window whose size may change; a fixed border with a
    // maximise box refuses drags itself (Reconcile).
    if (style & (WS_THICKFRAME | WS_MAXIMIZEBOX))
        flags |= SDL_WINDOW_RESIZABLE;
    if (!(style & WS_CAPTION))
        flags |= SDL_WINDOW_BORDERLESS;
    DWORD ex = DWORD(GetWindowLongPtr(Wnd, GWL_EXSTYLE));
    if (ex & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A popup tool window is not listed by the desktop. One that never activates (a
    // hint, a menu) is not even managed, so nothing frames, moves or focuses it; the
    // others (a drop-down) take the keyboard and can be sized.
    if ((ex & WS_EX_TOOLWINDOW) && (style & WS_POPUP))
        flags |= SDL_WINDOW_SKIP_TASKBAR | ((ex & WS_EX_NOACTIVATE) ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_UTILITY);
    TSdlWindow w;
    FApplying = true;
    w.Window = SDL_CreateWindow(GetWindowText(Wnd).c_str(), r.Left, r.Top, std::max(r.Width(), 1),
                                std::max(r.Height(), 1), flags);
    FApplying = false;
    if (!w.Window)
        throw EOSError(std::string("Cannot open a window: ") + SDL_GetError());
    SDL_SetWindowHitTest(w.Window, HitTest, reinterpret_cast<void*>(Wnd));
    TX11WindowHints hints;
    hints.Decorated = style & WS_CAPTION;
    hints.Resize = style & WS_THICKFRAME;
    hints.Minimize = style & WS_MINIMIZEBOX;
    hints.Maximize = style & WS_MAXIMIZEBOX;
    hints.Close = style & WS_SYSMENU;
    hints.Dialog = ex & WS_EX_DLGMODALFRAME;
    if (HWND owner = HWND(GetWindowLongPtr(Wnd, GWLP_HWNDPARENT)))
        if (TSdlWindow* o = Find(owner))
            hints.Owner = o->Window;
    SetX11WindowHints(w.Window, hints);
    if (HRGN shape = GetWindowRegion(Wnd))
        SetX11WindowShape(w.Window, shape);
    TSize minSize = ClampTrackSize(Wnd, {1, 1});
    SDL_SetWindowMinimumSize(w.Window, minSize.cx, minSize.cy);
    return FWindows[Wnd] = w;
}

void TSdlPresenter::WindowShown(HWND Wnd, bool Visible)
{
    if (!Visible) {
        if (TSdlWindow* w = Find(Wnd))
            SDL_HideWindow(w->Window);
        return;
    }
    TSdlWindow& w = Ensure(Wnd);
    // The desktop frames it: sized so that the frame fits before it is mapped, it is laid
    // out and drawn once, for the size it keeps. Whatever the frame turns out to be, it
    // is fitted again once known, however late that is.
    if (GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CAPTION) {
        TFrameExtents frame;
        if (KnownFrame(w.Window, frame) || RequestX11FrameExtents(w.Window, kFrameAnswerMs, frame)) {
            // SDL places a window by its frame's corner once it has read the frame from
            // the desktop's notice of it: unread, the window was first mapped a frame's
            // height lower and then moved up.
            SDL_PumpEvents();
            // A window the fit leaves where it is is placed anew all the same: SDL had
            // put it where its client area goes, and the desktop put the frame's corner
            // there (a Body Pain window that fitted came up a frame's height lower, its
            // frame 2 px below the screen).
            if (!FitToFrame(Wnd, frame) && (frame.Left > 0 || frame.Top > 0)) {
                const TRect b = GetWindowBounds(Wnd);
                FApplying = true;
                SDL_SetWindowPosition(w.Window, b.Left, b.Top);
                FApplying = false;
            }
        }
        FFrameFit.insert(Wnd);
    }
    SDL_ShowWindow(w.Window);
    if (auto* f = As<TCustomForm>(TWinControl::FindControl(Wnd))) {
        IconChanged(f);
        InvalidateRect(Wnd, nullptr, true);
        f->PaintNow();
    }
}

void TSdlPresenter::WindowMoved(HWND Wnd, const TRect& B)
{
    TSdlWindow* w = Find(Wnd);
    if (!w || FApplying)
        return;
    FApplying = true;
    SDL_SetWindowPosition(w->Window, B.Left, B.Top);
    SDL_SetWindowSize(w->Window, std::max(B.Width(), 1), std::max(B.Height(), 1));
    FApplying = false;
}

void TSdlPresenter::WindowActivated(HWND Wnd)
{
    TSdlWindow* w = Find(Wnd);
    if (!w || FActivating || (GetWindowLongPtr(Wnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
        return;
    if (SDL_GetWindowFlags(w->Window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(w->Window);
    SDL_RaiseWindow(w->Window);
}

void TSdlPresenter::CursorChanged(int Shape)
{
    auto it = FCursors.find(Shape);
    if (it == FCursors.end())
        it = FCursors.emplace(Shape, MakeCursor(Shape)).first;
    if (it->second)
        SDL_SetCursor(it->second);
}

void TSdlPresenter::WindowShapeChanged(HWND Wnd)
{
    if (TSdlWindow* w = Find(Wnd))
        SetX11WindowShape(w->Window, GetWindowRegion(Wnd));
}

void TSdlPresenter::WindowTextChanged(HWND Wnd, const std::string& Text)
{
    if (TSdlWindow* w = Find(Wnd))
        SDL_SetWindowTitle(w->Window, Text.c_str());
}

void TSdlPresenter::WindowDestroyed(HWND Wnd)
{
    auto it = FWindows.find(Wnd);
    if (it == FWindows.end())
        return;
    SDL_DestroyWindow(it->second.Window);
    FWindows.erase(it);
    FStateBeforeSize.erase(Wnd);
}

void TSdlPresenter::Upload(HWND Wnd, TSdlWindow& W)
{
    auto* f = As<TCustomForm>(TWinControl::FindControl(Wnd));
    if (!f)
        return;
    ++FUploads;
    TBackbuffer& bb = f->Backbuffer();
    cairo_surface_t* picture = bb.Surface();
    // The window's own pixels, which SDL gives the X server: the picture goes there as
    // it is, with no copy in between (through a texture, the first picture of a
    // maximised window came a good part of a second after its size, black meanwhile).
    SDL_Surface* shown = SDL_GetWindowSurface(W.Window);
    if (!picture || !shown || SDL_LockSurface(shown) != 0)
        return;
    // Pixel for pixel: a picture not yet drawn for the window's size is not stretched
    // over it (a maximised window showed its old layout one and a half times larger),
    // and what it does not cover is black.
    const int w = std::min(bb.Width(), shown->w), h = std::min(bb.Height(), shown->h);
    cairo_surface_flush(picture);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, cairo_image_surface_get_data(picture),
                      cairo_image_surface_get_stride(picture), shown->format->format, shown->pixels, shown->pitch);
    SDL_UnlockSurface(shown);
    const SDL_Rect right {w, 0, shown->w - w, shown->h}, below {0, h, w, shown->h - h};
    for (const SDL_Rect& r : {right, below})
        if (r.w > 0 && r.h > 0)
            SDL_FillRect(shown, &r, SDL_MapRGB(shown->format, 0, 0, 0));
    SDL_UpdateWindowSurface(W.Window);
}

void TSdlPresenter::IconChanged(TCustomForm* Form)
{
    TSdlWindow* w = Find(Form->Handle());
    cairo_surface_t* icon = Form->Icon()->Surface();
    if (!w || !icon)
        return;
    int iw = Form->Icon()->Width(), ih = Form->Icon()->Height();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, iw, ih, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return;
    cairo_surface_flush(icon);
    const uint8_t* px = cairo_image_surface_get_data(icon);
    int stride = cairo_image_surface_get_stride(icon);
    for (int y = 0; y < ih; ++y) {
        auto* src = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < iw; ++x)
            dst[x] = StraightPixel(src[x]);  // the desktop wants straight alpha
    }
    SDL_SetWindowIcon(w->Window, s);
    SDL_FreeSurface(s);
}

void TSdlPresenter::Present(TCustomForm* Form, const TRect&)
{
    if (TSdlWindow* w = Find(Form->Handle()))
        Upload(Form->Handle(), *w);
}

bool TSdlPresenter::ReadPixels(HWND Wnd, std::vector<uint32_t>& Pixels, int& Width, int& Height)
{
    TSdlWindow* w = Find(Wnd);
    if (!w)
        return false;
    Upload(Wnd, *w);
    SDL_Surface* shown = SDL_GetWindowSurface(w->Window);
    if (!shown || SDL_LockSurface(shown) != 0)
        return false;
    Width = shown->w;
    Height = shown->h;
    Pixels.assign(size_t(Width) * Height, 0);
    const bool read = SDL_ConvertPixels(Width, Height, shown->format->format, shown->pixels, shown->pitch,
                                        SDL_PIXELFORMAT_ARGB8888, Pixels.data(), Width * 4) == 0;
    SDL_UnlockSurface(shown);
    return read;
}

void TSdlPresenter::PumpEvents()
{
    SDL_Event e;
    FFocusLost = false;
    while (SDL_PollEvent(&e))
        Deliver(e);
    // The keyboard went to another program (not to another window of ours, whose focus
    // may come later in the same round): none of our windows is active any more, so a
    // menu or a drop-down closes.
    if (FFocusLost && !SDL_GetKeyboardFocus() && GetActiveWindow()) {
        FActivating = true;
        SetActiveWindow(0);
        FActivating = false;
    }
    // Sizes are settled once every event of the round is in: a desktop that maximises
    // a window may report the new size before the new state.
    std::set<HWND> pending;
    pending.swap(FReconcile);
    for (HWND h : pending)
        Reconcile(h);
    // Shown again only now that each window has the size the desktop gave it: shown on
    // the expose itself, the picture of the old size stood in the new window until the
    // next paint.
    std::set<HWND> repaint;
    repaint.swap(FRepaint);
    for (HWND h : repaint)
        Repaint(h);
    for (auto it = FFrameFit.begin(); it != FFrameFit.end();)
        it = FitFrame(*it) ? FFrameFit.erase(it) : std::next(it);
}

void TSdlPresenter::Repaint(HWND Wnd)
{
    TSdlWindow* w = Find(Wnd);
    if (!w || !IsWindow(Wnd))
        return;
    const uint64_t uploads = FUploads;
    if (auto* f = As<TCustomForm>(TWinControl::FindControl(Wnd)))
        f->PaintNow();
    if (FUploads == uploads)
        Upload(Wnd, *w);
}

bool TSdlPresenter::FitFrame(HWND Wnd)
{
    TSdlWindow* w = Find(Wnd);
    if (!w || !IsWindow(Wnd))
        return true;
    TFrameExtents frame;
    if (!KnownFrame(w->Window, frame))
        return false;  // not framed (yet)
    FitToFrame(Wnd, frame);
    return true;
}

bool TSdlPresenter::FitToFrame(HWND Wnd, const TFrameExtents& F)
{
    TSdlWindow* w = Find(Wnd);
    if (!w || IsZoomed(Wnd) || IsIconic(Wnd))
        return false;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(w->Window), 0), &usable) != 0)
        return false;
    // The window's place and size are its client area's: the frame comes around it.
    const TRect b = GetWindowBounds(Wnd);
    const int cw = std::min(b.Width(), usable.w - F.Left - F.Right),
              ch = std::min(b.Height(), usable.h - F.Top - F.Bottom);
    const int x =
        std::clamp(b.Left, usable.x + F.Left, std::max(usable.x + F.Left, usable.x + usable.w - F.Right - cw));
    const int y = std::clamp(b.Top, usable.y + F.Top, std::max(usable.y + F.Top, usable.y + usable.h - F.Bottom - ch));
    if (x == b.Left && y == b.Top && cw == b.Width() && ch == b.Height())
        return false;
    SetWindowPos(Wnd, 0, x, y, std::max(cw, 1), std::max(ch, 1), SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void TSdlPresenter::Reconcile(HWND Wnd)
{
    TSdlWindow* w = Find(Wnd);
    if (!w || !IsWindow(Wnd))
        return;
    const uint32_t flags = SDL_GetWindowFlags(w->Window);
    if (flags & SDL_WINDOW_MINIMIZED)
        return;
    int x = 0, y = 0, cx = 0, cy = 0;
    SDL_GetWindowPosition(w->Window, &x, &y);
    SDL_GetWindowSize(w->Window, &cx, &cy);
    const DWORD style = DWORD(GetWindowLongPtr(Wnd, GWL_STYLE));
    const bool maximized = flags & SDL_WINDOW_MAXIMIZED;
    const TRect now = GetWindowBounds(Wnd);
    FApplying = true;
    if (maximized != bool(style & WS_MAXIMIZE)) {
        // Maximised or restored by the desktop: the window takes the size it was given,
        // and the size message says which of the two it is.
        SetWindowLongPtr(Wnd, GWL_STYLE, LONG_PTR(maximized ? style | WS_MAXIMIZE : style & ~WS_MAXIMIZE));
        SetWindowPos(Wnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        if (now == TRect::Bounds(x, y, cx, cy))
            SendMessage(Wnd, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(cx, cy));
        if (cx != now.Width() || cy != now.Height())
            FRepaint.insert(Wnd);
        // The desktop tells the new state and the new size apart, and they may come in
        // different rounds: a size that comes after the state is the desktop's, not a
        // drag of the border (undone, it left a restored window at the maximised size).
        if (cx == now.Width() && cy == now.Height())
            FStateBeforeSize.insert(Wnd);
        else
            FStateBeforeSize.erase(Wnd);
    } else if (cx != now.Width() || cy != now.Height()) {
        if (FStateBeforeSize.erase(Wnd) > 0 || maximized || (style & WS_THICKFRAME)) {
            TSize s = ClampTrackSize(Wnd, {cx, cy});
            SetWindowPos(Wnd, 0, now.Left, now.Top, s.cx, s.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
            FRepaint.insert(Wnd);
        } else {
            // A fixed border was dragged: the window keeps its size.
            SDL_SetWindowSize(w->Window, std::max(now.Width(), 1), std::max(now.Height(), 1));
        }
    }
    FApplying = false;
}

void TSdlPresenter::Deliver(const SDL_Event& E)
{
    switch (E.type) {
    case SDL_MOUSEMOTION:
        if (HWND h = FindByWindowId(E.motion.windowID))
            DeliverMouse(h, WM_MOUSEMOVE, {E.motion.x, E.motion.y}, MouseKeys());
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND h = FindByWindowId(E.button.windowID);
        if (!h)
            return;
        bool down = E.type == SDL_MOUSEBUTTONDOWN;
        UINT msg = E.button.button == SDL_BUTTON_RIGHT ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
            : E.button.button == SDL_BUTTON_MIDDLE     ? (down ? WM_MBUTTONDOWN : WM_MBUTTONUP)
                                                       : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        const bool activated = down && FPressActivated == h;
        if (down)
            FPressActivated = 0;
        FActivating = activated;  // the desktop has raised it already
        DeliverMouse(h, msg, {E.button.x, E.button.y}, MouseKeys());
        FActivating = false;
        // The desktop activated the window for this press, and the program's answer was
        // not to: the window that stays active gets the desktop's keyboard back.
        if (activated && GetActiveWindow() != h)
            if (HWND active = GetActiveWindow())
                WindowActivated(active);
        return;
    }
    case SDL_MOUSEWHEEL: {
        HWND h = FindByWindowId(E.wheel.windowID);
        if (!h)
            return;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        WPARAM keys = MouseKeys() | (WPARAM(uint16_t(int16_t(E.wheel.y * WHEEL_DELTA))) << 16);
        DeliverMouse(h, WM_MOUSEWHEEL, {x, y}, keys);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        WPARAM vk = ToVirtualKey(E.key.keysym.sym);
        if (!vk)
            return;
        bool alt = E.key.keysym.mod & KMOD_ALT;
        bool down = E.type == SDL_KEYDOWN;
        DeliverKey(alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk);
        // Alt with a letter or digit is an accelerator; SDL sends no text for it.
        if (down && alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
            DeliverKey(WM_SYSCHAR, vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk);
        if (down && (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB))
            DeliverKey(WM_CHAR, vk == VK_RETURN ? 13 : vk == VK_ESCAPE ? 27 : vk == VK_BACK ? 8 : 9);
        return;
    }
    case SDL_QUIT:
        // Asked to quit from outside: the main window closes as its close button does.
        if (TCustomForm* main = Screen()->MainForm(); main && main->HandleAllocated())
            PostMessage(main->Handle(), WM_CLOSE, 0, 0);
        return;
    case SDL_TEXTINPUT:
        for (const char* p = E.text.text; *p; ++p)
            DeliverKey(WM_CHAR, static_cast<unsigned char>(*p));
        return;
    case SDL_WINDOWEVENT: {
        HWND h = FindByWindowId(E.window.windowID);
        if (!h)
            return;
        switch (E.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessage(h, WM_CLOSE, 0, 0); return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED: FReconcile.insert(h); return;
        case SDL_WINDOWEVENT_MOVED:
            FApplying = true;
            SetWindowPos(h, 0, E.window.data1, E.window.data2, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            FApplying = false;
            return;
        case SDL_WINDOWEVENT_LEAVE: DeliverMouseLeave(h); return;
        case SDL_WINDOWEVENT_EXPOSED: FRepaint.insert(h); return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Activated by a click: the press comes next and decides, as a press in an
            // inactive window does (WM_MOUSEACTIVATE).
            if (PressQueued(E.window.windowID) && GetActiveWindow() != h) {
                FPressActivated = h;
                return;
            }
            FActivating = true;  // the desktop did it: nothing to raise
            SetActiveWindow(h);
            FActivating = false;
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST: FFocusLost = true; return;
        case SDL_WINDOWEVENT_MINIMIZED: ShowWindow(h, SW_MINIMIZE); return;
        case SDL_WINDOWEVENT_RESTORED:
            if (IsIconic(h))
                ShowWindow(h, SW_RESTORE);
            FReconcile.insert(h);
            return;
        default: return;
        }
    }
    default: return;
    }
}

}  // namespace dcs
