/*
 * Hosts one control in a popup window that takes the keyboard. The constructor adds a grip child,
 * and SetControl moves the control in and aligns it to the client area. SetBounds keeps the grip
 * in the bottom-right corner and reapplies the rounded region. SetVisible saves the active and
 * focused windows before showing and restores them on hide. WndProc turns a lost activation into
 * Hide and reports the grip corner as a bottom-right sizing border.
 */
#include "ui/controls/SmoothToggleButtonDropDownWindow.h"

#include "platform/win/Input.h"
#include "platform/win/Regions.h"

namespace dcs::smooth {

namespace {

// The size grip's look: three diagonal ridges, over the control's corner.
class TDropDownGrip : public TCustomControl {
    DCS_CLASS(TDropDownGrip, TCustomControl)

    explicit TDropDownGrip(TComponent* AOwner) : TCustomControl(AOwner) { SetDefaultColor(clWhite); }

protected:
    // Each pass draws a shadow diagonal from (n-1, k) to (k, n-1) and a highlight diagonal one
    // pixel further in; for the 10-pixel grip k takes 2, 5 and 8.
    void Paint() override
    {
        TCanvas& c = *Canvas();
        const int n = Width();
        c.Brush.Color = Color();
        c.FillRect(ClientRect());
        for (int k = 2; k < n; k += 3) {
            c.Pen.Color = clBtnShadow;
            c.MoveTo(n - 1, k);
            c.LineTo(k, n - 1);
            c.Pen.Color = clBtnHighlight;
            c.MoveTo(n - 1, k + 1);
            c.LineTo(k + 1, n - 1);
        }
    }
};

}  // namespace

void TSmoothToggleButtonDropDownWindow::DeclareProperties(TClassBuilder<TSmoothToggleButtonDropDownWindow>& P)
{
    P.Component("Control", &TSmoothToggleButtonDropDownWindow::FControl, &TSmoothToggleButtonDropDownWindow::SetControl);
}

TSmoothToggleButtonDropDownWindow::TSmoothToggleButtonDropDownWindow(TComponent* AOwner) : THintWindow(AOwner)
{
    SetDefaultColor(clWhite);
    // The grip starts at the origin; SetBounds moves it into the bottom-right corner once the
    // window is resized.
    FGrip = Create<TDropDownGrip>(this);
    FGrip->SetBounds(0, 0, kGripSize, kGripSize);
    FGrip->SetParent(this);
}

void TSmoothToggleButtonDropDownWindow::CreateParams(TCreateParams& P)
{
    // The inherited parameters are kept except the two style fields, which are overwritten below
    // rather than combined with the inherited ones.
    THintWindow::CreateParams(P);
    // Not a hint: the desktop gives it the keyboard and lets its grip size it.
    P.Style = WS_POPUP | WS_THICKFRAME;
    P.ExStyle = WS_EX_TOOLWINDOW;
}

void TSmoothToggleButtonDropDownWindow::AdjustClientRect(TRect& Rect)
{
    // Shrinks the area that aligned controls fill by one pixel on each side, leaving the pixels
    // PaintWindow frames.
    Rect = {Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
}

void TSmoothToggleButtonDropDownWindow::PaintWindow(TCanvas& Canvas)
{
    Canvas.Brush.Color = Color();
    Canvas.FillRect(ClientRect());
    Canvas.Brush.Color = clBtnShadow;
    Canvas.FrameRect(ClientRect());
}

void TSmoothToggleButtonDropDownWindow::SetControl(TWinControl* V)
{
    // Setting the same control again does nothing; setting nullptr only forgets the previous
    // control, which is not unparented here.
    if (V == FControl)
        return;
    FControl = V;
    if (!V)
        return;
    // The free notification lets Notification clear FControl if the control is destroyed before
    // this window.
    V->FreeNotification(this);
    V->SetParent(this);
    V->SetAlign(alClient);
    // The control was parented after the grip and would cover it; bringing the grip forward keeps
    // it drawn over the control's corner.
    FGrip->BringToFront();
}

void TSmoothToggleButtonDropDownWindow::Notification(TComponent* AComponent, TOperation Operation)
{
    THintWindow::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FControl)
        FControl = nullptr;
    if (Operation == TOperation::opRemove && AComponent == FGrip)
        FGrip = nullptr;
}

void TSmoothToggleButtonDropDownWindow::SetRounding(int V)
{
    FRounding = V;
    ApplyRounding();
}

void TSmoothToggleButtonDropDownWindow::ApplyRounding()
{
    // Before the handle exists nothing is applied; the stored FRounding is used by the next
    // resize.
    if (!HandleAllocated())
        return;
    // A rounding of 0 or less clears the region so the window is rectangular again; true asks for
    // a redraw.
    SetWindowRgn(Handle(), FRounding > 0 ? CreateRoundRectRgn(0, 0, Width(), Height(), FRounding, FRounding)
                                         : nullptr,
                 true);
}

void TSmoothToggleButtonDropDownWindow::SetBounds(int L, int T, int W, int H)
{
    // Measured before the inherited call changes the size, so a pure move skips the grip and
    // region work.
    const bool resized = W != Width() || H != Height();
    THintWindow::SetBounds(L, T, W, H);
    if (FGrip && resized)
        FGrip->SetBounds(Width() - kGripSize - 1, Height() - kGripSize - 1, kGripSize, kGripSize);
    if (resized && FRounding > 0)
        ApplyRounding();
}

void TSmoothToggleButtonDropDownWindow::SetVisible(bool V)
{
    if (V == Visible())
        return;
    if (V) {
        // Saved before this window takes the activation, so hiding can hand both back.
        FPrevActive = GetActiveWindow();
        FPrevFocus = GetFocus();
        SetVisibleFlagOnly(true);
        ShowWindow(Handle(), SW_SHOW);
        SetActiveWindow(Handle());
        DoShow();
        return;
    }
    // Only a window that still holds the activation hands it back.
    const bool active = GetActiveWindow() == Handle();
    SetVisibleFlagOnly(false);
    ShowWindow(Handle(), SW_HIDE);
    if (active) {
        // Falls back to no active window when the saved one is gone or hidden.
        SetActiveWindow(IsWindow(FPrevActive) && IsWindowVisible(FPrevActive) ? FPrevActive : 0);
        if (IsWindow(FPrevFocus) && IsWindowVisible(FPrevFocus))
            dcs::SetFocus(FPrevFocus);
    }
    DoHide();
}

void TSmoothToggleButtonDropDownWindow::WndProc(TMessage& M)
{
    switch (M.Msg) {
    case WM_ACTIVATE:
        // WParam 0 means the activation is being lost. On gaining it, the focus goes to the
        // control when it can take it, otherwise to the window itself. The message is not passed
        // on.
        if (!M.WParam) {
            if (FHideOnDeactivate)
                Hide();
        } else if (FControl && FControl->CanFocus()) {
            FControl->SetFocus();
        } else {
            dcs::SetFocus(Handle());
        }
        return;
    case WM_NCHITTEST: {
        // The hit-test point arrives in screen coordinates. The kGripSize square in the
        // bottom-right corner answers HTBOTTOMRIGHT, so dragging there resizes through the
        // WS_THICKFRAME style.
        const TPoint p = ScreenToClient({GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
        if (p.X >= Width() - kGripSize && p.Y >= Height() - kGripSize && p.X < Width() && p.Y < Height()) {
            M.Result = HTBOTTOMRIGHT;
            return;
        }
        break;
    }
    default: break;
    }
    THintWindow::WndProc(M);
}

}  // namespace dcs::smooth
