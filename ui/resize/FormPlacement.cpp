// Keeping the form window inside the screen's work area and within the kit's size
// limits: the work area, placement by FormPos, the first placement, drag and maximize
// limits, the maximized correction and the screen-size check.
#include "ui/resize/FormResizer.h"
#include "ui/resize/FormResizerInternal.h"

#include <algorithm>

namespace dcs {

using namespace resize_detail;

namespace {
// Taskbar edge codes kept in TWorkArea::Edge.
constexpr int kTop = 0, kLeft = 1, kRight = 2, kBottom = 3;
}

// Returns the screen size and the taskbar rectangle clipped to it. With ValidTaskbar, the bar's
// thickness comes off W for a side bar or off H otherwise; an autohidden bar is first collapsed to
// zero thickness, so it takes nothing.
TWorkArea TFormResizer::GetWorkArea(bool ValidTaskbar) const
{
    IResizeSystem& sys = *FSeams.System;
    TWorkArea a;
    a.W = sys.ScreenWidth();
    a.H = sys.ScreenHeight();
    bool autoHide = false;
    TRect& t = a.Taskbar;
    if (Unit().OsMajor >= 4) {
        autoHide = sys.TaskbarAutoHide();
        t = sys.TaskbarRect();
        t.Top = std::max(t.Top, 0);
        t.Left = std::max(t.Left, 0);
        t.Right = std::min(t.Right, a.W);
        t.Bottom = std::min(t.Bottom, a.H);
    }
    // A bar wider than tall is at the top unless its Top is above 0, else at the left unless its
    // Left is above 0. Example: a 1024x768 screen with a bar from (0,738) to (1024,768) gives
    // kBottom, and with ValidTaskbar H becomes 738.
    if (t.Width() > t.Height())
        a.Edge = t.Top > 0 ? kBottom : kTop;
    else
        a.Edge = t.Left > 0 ? kRight : kLeft;
    if (autoHide) {
        switch (a.Edge) {
        case kTop: t.Bottom = t.Top; break;
        case kLeft: t.Right = t.Left; break;
        case kRight: t.Left = t.Right; break;
        default: t.Top = t.Bottom; break;
        }
    }
    if (ValidTaskbar) {
        if (a.Edge == kLeft || a.Edge == kRight)
            a.W -= t.Width();
        else
            a.H -= t.Height();
    }
    return a;
}

// A maximized form is left alone. rpDefault keeps the current origin, pulled back so the right and
// bottom fit; the other positions use dx and dy, the room left over. Example: a 1024x738 work area
// and a 400x300 form at rpMiddleCenter give (312,219).
void TFormResizer::PlaceForm(TResizeFormPos Pos, bool ValidTaskbar, int Width, int Height)
{
    IResizeWindow& wnd = *FSeams.Window;
    if (wnd.Maximized())
        return;
    TWorkArea a = GetWorkArea(ValidTaskbar);
    TRect r = wnd.Rect();
    int x = r.Left, y = r.Top;
    if (x + Width > a.W)
        x = a.W - Width;
    if (y + Height > a.H)
        y = a.H - Height;
    int dx = a.W - Width, dy = a.H - Height;
    switch (Pos) {
    case rpDefault: break;
    case rpTopLeft:
        x = 0;
        y = 0;
        break;
    case rpTopCenter:
        x = dx / 2;
        y = 0;
        break;
    case rpTopRight:
        x = dx;
        y = 0;
        break;
    case rpMiddleLeft:
        x = 0;
        y = dy / 2;
        break;
    case rpMiddleCenter:
        x = dx / 2;
        y = dy / 2;
        break;
    case rpMiddleRight:
        x = dx;
        y = dy / 2;
        break;
    case rpBottomLeft:
        x = 0;
        y = dy;
        break;
    case rpBottomCenter:
        x = dx / 2;
        y = dy;
        break;
    case rpBottomRight:
        x = dx;
        y = dy;
        break;
    }
    // A form larger than the work area gets a negative offset; clamping to 0 keeps its top-left
    // corner on screen.
    x = std::max(x, 0);
    y = std::max(y, 0);
    // When OsMinor is 0, the origin is also pushed past a top or left bar.
    if (Unit().OsMinor == 0) {
        if (a.Edge == kTop)
            y = std::max(y, a.Taskbar.Bottom);
        else if (a.Edge == kLeft)
            x = std::max(x, a.Taskbar.Right);
    }
    wnd.Move(x, y, Width, Height);
}

// Setting the same value does nothing. Otherwise, at run time with both window and system seams,
// the form is re-placed at once at its current size.
void TFormResizer::SetFormPos(TResizeFormPos V)
{
    if (V == FFormPos)
        return;
    FFormPos = V;
    if (!Designing() && FSeams.Window && FSeams.System) {
        TRect r = FSeams.Window->Rect();
        PlaceForm(V, FValidTaskbar, r.Width(), r.Height());
    }
}

// Records the screen size that ScreenSizeCheck compares against. It then places the form at
// FormWidth x FormHeight when both are set, else at its rect size plus one, cut to the work area.
void TFormResizer::FirstPlacement()
{
    FIsPlaced = true;
    TResizeUnit& u = Unit();
    u.ScreenW = FSeams.System->ScreenWidth();
    u.ScreenH = FSeams.System->ScreenHeight();
    TWorkArea a = GetWorkArea(FValidTaskbar);
    int w, h;
    if (FFormWidth > 0 && FFormHeight > 0) {
        w = FFormWidth;
        h = FFormHeight;
    } else {
        TRect r = FSeams.Window->Rect();
        w = r.Width() + 1;
        h = r.Height() + 1;
    }
    PlaceForm(FFormPos, FValidTaskbar, std::min(w, a.W), std::min(h, a.H));
}

// Whichever border is dragged, the right and bottom edges are the ones moved.
void TFormResizer::DragLimits(TRect& R) const
{
    // Each pair of limits applies only when both its width and height are above 0, and the minimum
    // is applied last. Example: FormMax 800x600 and a 900-wide drag give Right = Left + 800.
    if (FFormMaxWidth > 0 && FFormMaxHeight > 0) {
        if (R.Width() > FFormMaxWidth)
            R.Right = R.Left + FFormMaxWidth;
        if (R.Height() > FFormMaxHeight)
            R.Bottom = R.Top + FFormMaxHeight;
    }
    if (FFormMinWidth > 0 && FFormMinHeight > 0) {
        if (R.Width() < FFormMinWidth)
            R.Right = R.Left + FFormMinWidth;
        if (R.Height() < FFormMinHeight)
            R.Bottom = R.Top + FFormMinHeight;
    }
}

// Without both maximum sizes, the maximized size is the work area, widened by how far the proposed
// position lies off screen. With them, it is FormMax cut to the work area, placed near the form's
// current position. The track size gets the same value, so dragging cannot pass it either.
void TFormResizer::SizeLimits(MINMAXINFO& Info) const
{
    TWorkArea a = GetWorkArea(FValidTaskbar);
    int W = a.W, H = a.H;
    int tw = a.Taskbar.Width(), th = a.Taskbar.Height();
    bool leftBar = a.Edge == kLeft, topBar = a.Edge == kTop;
    int mw = Info.ptMaxSize.X, mh = Info.ptMaxSize.Y;
    int px = Info.ptMaxPosition.X, py = Info.ptMaxPosition.Y;
    bool limited = FFormMaxWidth > 0 && FFormMaxHeight > 0;
    if (limited) {
        mw = FFormMaxWidth;
        mh = FFormMaxHeight;
    } else {
        if (px < 0)
            W -= px;
        if (py < 0)
            H -= py;
        mw = W;
        mh = H;
    }
    mw = std::min(mw, W);
    mh = std::min(mh, H);
    if (limited) {
        TRect r = FSeams.Window->Rect();
        // A window that fits keeps its Left, moved past a left bar it overlaps; one that overhangs
        // is set so its right edge meets W. Example: W 1024, mw 800, r.Right 1100 and no left bar
        // give px 224.
        if (r.Left < 0)
            px = leftBar ? tw : 0;
        else if (r.Right <= W)
            px = leftBar && tw >= r.Left ? tw : r.Left;
        else
            px = W - mw + (leftBar ? tw : 0);
        if (r.Top < 0)
            py = topBar ? th : 0;
        else if (r.Bottom <= H)
            py = topBar && r.Top <= th ? th : r.Top;
        else
            py = H - mh + (topBar ? th : 0);
        px = std::max(px, 0);
        py = std::max(py, 0);
    }
    if (Unit().OsMinor > 0) {
        if (topBar)
            py -= th;
        else if (leftBar)
            px -= tw;
    }
    Info.ptMaxSize = {mw, mh};
    Info.ptMaxTrackSize = {mw, mh};
    Info.ptMaxPosition = {px, py};
}

// Only a maximized form with both maximum sizes set is moved. It moves only if its right or bottom
// passes the work area plus the thickness of a top or left bar that ValidTaskbar took off, and its
// size is kept.
void TFormResizer::MaximizedCorrection()
{
    if (FFormMaxWidth <= 0 || FFormMaxHeight <= 0 || !FSeams.Window->Maximized())
        return;
    TWorkArea a = GetWorkArea(FValidTaskbar);
    TRect r = FSeams.Window->Rect();
    int W = a.W, H = a.H;
    if (FValidTaskbar) {
        if (a.Edge == kTop)
            H += a.Taskbar.Height();
        else if (a.Edge == kLeft)
            W += a.Taskbar.Width();
    }
    if (r.Bottom <= H && r.Right <= W)
        return;
    int x = r.Right > W ? W - r.Width() : r.Left;
    int y = r.Bottom > H ? H - r.Height() : r.Top;
    FSeams.Window->Move(x, y, r.Width(), r.Height());
}

// The new size is recorded first, so each change is handled once; via the hook nothing more
// happens. Example: the screen drops to 1024 wide, no side bar, with a window at Left 600 and 500
// wide: w is 501 and x is 523.
void TFormResizer::ScreenSizeCheck(bool ViaHook)
{
    TResizeUnit& u = Unit();
    int sw = FSeams.System->ScreenWidth(), sh = FSeams.System->ScreenHeight();
    if (sw == u.ScreenW && sh == u.ScreenH)
        return;
    u.ScreenW = sw;
    u.ScreenH = sh;
    if (ViaHook)
        return;
    TWorkArea a = GetWorkArea(FValidTaskbar);
    TRect r = FSeams.Window->Rect();
    int w = std::min(r.Right - r.Left + 1, a.W);
    int h = std::min(r.Bottom - r.Top + 1, a.H);
    int x = r.Left + w > a.W ? a.W - w : r.Left;
    int y = r.Top + h > a.H ? a.H - h : r.Top;
    FSeams.Window->Move(x, y, w, h);
}

}  // namespace dcs
