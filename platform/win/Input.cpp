/*
 * Keeps the GUI thread's input state in one function-local TInputState and turns delivered input
 * into messages. Each setter stores the new window before sending its notifications synchronously,
 * then checks the field again, because a handler may move focus, activation or capture meanwhile.
 * DeliverMouse picks the capture window or the deepest window under the point, updates hover, may
 * ask WM_MOUSEACTIVATE and turns a quick repeat press into a double click; DeliverKey records key
 * state, then sends to the focus or else the active window.
 */
#include "platform/win/Input.h"

#include "platform/win/PlatformFacts.h"
#include "platform/win/WindowsInternal.h"

#include <cstdlib>

namespace dcs {

namespace detail {

TInputState& Input()
{
    static TInputState s;
    return s;
}

void ForgetInput(HWND Wnd)
{
    TInputState& s = Input();
    // Clears each of the five handle fields that names Wnd, with no messages sent, not even
    // WM_CAPTURECHANGED.
    for (HWND* h : {&s.Capture, &s.Focus, &s.Active, &s.Hover, &s.LastDownWnd})
        if (*h == Wnd)
            *h = 0;
}

}  // namespace detail

using detail::Input;

HWND SetCapture(HWND Wnd)
{
    HWND old = Input().Capture;
    // An unknown handle is stored as 0, so it acts as a release and the old holder is still told.
    if (!IsWindow(Wnd))
        Wnd = 0;
    Input().Capture = Wnd;
    // The old holder hears after the new capture is stored, so GetCapture in its handler already
    // answers Wnd; setting the same window again sends nothing.
    if (old && old != Wnd)
        SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(Wnd));
    return old;
}

bool ReleaseCapture()
{
    SetCapture(0);
    return true;
}

HWND GetCapture() { return Input().Capture; }

HWND SetFocus(HWND Wnd)
{
    HWND old = Input().Focus;
    // A refused window leaves the focus as it was and answers 0; SetFocus(0) is allowed and clears
    // the focus.
    if (Wnd && (!IsWindow(Wnd) || !IsWindowEnabled(Wnd)))
        return 0;
    if (Wnd == old)
        return old;
    Input().Focus = Wnd;
    if (old)
        SendMessage(old, WM_KILLFOCUS, Wnd, 0);
    // If the old window's WM_KILLFOCUS handler moved the focus elsewhere, Wnd is not told of a
    // focus it no longer holds.
    if (Wnd && Input().Focus == Wnd)
        SendMessage(Wnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() { return Input().Focus; }

HWND SetActiveWindow(HWND Wnd)
{
    HWND old = Input().Active;
    if (Wnd == old)
        return old;
    Input().Active = Wnd;
    if (old)
        SendMessage(old, WM_ACTIVATE, 0, static_cast<LPARAM>(Wnd));
    if (Wnd && Input().Active == Wnd) {
        SendMessage(Wnd, WM_ACTIVATE, 1, static_cast<LPARAM>(old));
        // The observer hears only if Wnd is still active after both WM_ACTIVATE handlers have run.
        if (IWindowObserver* o = detail::WindowObserver(); o && Input().Active == Wnd)
            o->WindowActivated(Wnd);
    }
    return old;
}

HWND GetActiveWindow() { return Input().Active; }

TPoint GetCursorPos() { return Input().CursorPos; }

int SetCursorShape(int Shape)
{
    const int old = Input().CursorShape;
    if (Shape == old)
        return old;
    Input().CursorShape = Shape;
    if (IWindowObserver* o = detail::WindowObserver())
        o->CursorChanged(Shape);
    return old;
}

int GetCursorShape() { return Input().CursorShape; }

int16_t GetKeyState(int VirtualKey)
{
    // -128 has the sign bit, and so 0x8000, set, so either test sees the key down; keys outside
    // 0..255 answer 0.
    return (VirtualKey >= 0 && VirtualKey < 256 && Input().KeyDown[VirtualKey]) ? int16_t(-128) : int16_t(0);
}

HWND ChildWindowFromPoint(HWND Top, TPoint P)
{
    if (!PointInWindowShape(Top, P))
        return 0;
    HWND at = Top;
    for (;;) {
        HWND next = 0;
        auto kids = GetChildWindows(at);
        // Children are tried from last to first and the first whose shape holds the point wins; a
        // hidden or disabled child is skipped with its whole subtree.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto r = detail::FindRec(*it);
            if (!r || !(r->Style & WS_VISIBLE) || (r->Style & WS_DISABLED))
                continue;
            // Child bounds are in the parent's client coordinates: P (50,40) over a child at Left
            // 10, Top 20 becomes (40,20) for the next level.
            TPoint local {P.X - r->Bounds.Left, P.Y - r->Bounds.Top};
            if (PointInWindowShape(*it, local)) {
                next = *it;
                P = local;
                break;
            }
        }
        if (!next)
            return at;
        at = next;
    }
}

namespace {

bool IsButtonDown(UINT Msg) { return Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN; }

// Asks the window under a press whether the press activates its top-level window and
// whether it is delivered; false when it is eaten. A window that holds the capture, or is
// active already, is not asked.
bool MouseActivate(HWND Target, UINT Msg)
{
    const HWND top = GetAncestorRoot(Target);
    if (GetCapture() || top == GetActiveWindow() || !IsWindowVisible(top))
        return true;
    const LRESULT answer = SendMessage(Target, WM_MOUSEACTIVATE, top, MAKELPARAM(HTCLIENT, Msg));
    if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && IsWindow(top))
        SetActiveWindow(top);
    // Every answer but the two eating ones delivers the press, 0 included; a handler that
    // destroyed Target also stops it.
    return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT && IsWindow(Target);
}

void SetHover(HWND Wnd)
{
    HWND old = Input().Hover;
    if (old == Wnd)
        return;
    Input().Hover = Wnd;
    if (old)
        SendMessage(old, WM_MOUSELEAVE, 0, 0);
}

}  // namespace

HWND DeliverMouse(HWND Top, UINT Msg, TPoint P, WPARAM Keys)
{
    if (!IsWindow(Top) || !IsWindowEnabled(Top))
        return 0;
    if (Msg == WM_MOUSEWHEEL) {
        HWND target = GetFocus() ? GetFocus() : Top;
        TPoint s = ClientToScreen(Top, P);
        SendMessage(target, Msg, Keys, MAKELPARAM(s.X, s.Y));
        return target;
    }
    Input().CursorPos = ClientToScreen(Top, P);
    HWND target = GetCapture();
    if (!target)
        target = ChildWindowFromPoint(Top, P);
    if (!target)
        return 0;
    // While the capture is held, hover follows only when the pointer is over the capture window
    // itself.
    if (!GetCapture() || target == ChildWindowFromPoint(Top, P))
        SetHover(target);
    if (IsButtonDown(Msg) && !MouseActivate(target, Msg))
        return target;
    TPoint local = MapWindowPoint(Top, target, P);
    auto& in = Input();
    if (IsButtonDown(Msg)) {
        uint64_t now = MessageClockNow();
        TPoint screen = ClientToScreen(Top, P);
        // With SM_CXDOUBLECLK 4 the second press must lie within 2 pixels on each axis and within
        // 500 ms of the first.
        bool dbl = in.LastDownWnd == target && in.LastDownMsg == Msg && now - in.LastDownTime <= GetDoubleClickTime() &&
            std::abs(screen.X - in.LastDownPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(screen.Y - in.LastDownPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (dbl) {
            in.LastDownWnd = 0;  // a third press starts a new pair
            Msg += 2;            // WM_xBUTTONDOWN + 2 = WM_xBUTTONDBLCLK
        } else {
            in.LastDownWnd = target;
            in.LastDownMsg = Msg;
            in.LastDownTime = now;
            in.LastDownPt = screen;
        }
    }
    SendMessage(target, Msg, Keys, MAKELPARAM(local.X, local.Y));
    return target;
}

void DeliverMouseLeave(HWND) { SetHover(0); }

HWND DeliverKey(UINT Msg, WPARAM Key, LPARAM Flags)
{
    auto& in = Input();
    // Key state is kept even when no window receives the key; WM_CHAR and keys from 256 up leave
    // it alone.
    if (Key < 256) {
        if (Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN)
            in.KeyDown[Key] = 1;
        else if (Msg == WM_KEYUP || Msg == WM_SYSKEYUP)
            in.KeyDown[Key] = 0;
    }
    HWND target = in.Focus ? in.Focus : in.Active;
    if (!target)
        return 0;
    HWND top = GetAncestorRoot(target);
    if (!IsWindowEnabled(top))
        return 0;
    SendMessage(target, Msg, Key, Flags);
    return target;
}

}  // namespace dcs
