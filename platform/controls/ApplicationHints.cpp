/*
 * Shows tooltips for the application through a single hint component owned by Application, which
 * controls feed with their mouse messages. One timer serves every delay, and FWait records what
 * its next tick means: show, reshow or hide. MouseMessage picks the target control and arms the
 * long or short pause, and TimerFired dispatches on the saved wait. ActivateHint fills a
 * THintInfo, lets the control and OnShowHint veto or adjust it, then sizes and places the hint
 * window. Free notifications clear the pointers to the control, window or timer when they are
 * destroyed.
 */
#include "platform/controls/ApplicationHints.h"

#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"

namespace dcs {

namespace {

// The hint goes this far below the pointer: about one cursor height, at 96 DPI.
constexpr int kCursorHeight = 20;

// This is the cached instance; it is rebuilt when Application's identity changes and cleared by
// the destructor.
TApplicationHints* Current = nullptr;

// The range spans the button down, up and double-click messages and the wheel message, which have
// consecutive ids.
bool IsButtonMessage(UINT Msg) { return Msg >= WM_LBUTTONDOWN && Msg <= WM_MOUSEWHEEL; }

}  // namespace

TApplicationHints* ApplicationHints()
{
    if (!Application)
        return nullptr;
    if (!Current || Current->Owner() != Application)
        Current = Create<TApplicationHints>(Application);
    return Current;
}

TApplicationHints::TApplicationHints(TComponent* AOwner) : TComponent(AOwner)
{
    FTimer = Create<TTimer>(this);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject*) { TimerFired(); });
}

TApplicationHints::~TApplicationHints()
{
    if (Current == this)
        Current = nullptr;
}

void TApplicationHints::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    // The hint control is going away, so the pending wait and the window go with it and the timer
    // cannot fire for it.
    if (AComponent == FHintControl) {
        FHintControl = nullptr;
        Wait(TWait::None, 0);
        HideWindow();
    }
    if (AComponent == FHintWindow)
        FHintWindow = nullptr;
    if (AComponent == FTimer)
        FTimer = nullptr;
}

void TApplicationHints::Wait(TWait What, int Ms)
{
    FWait = What;
    if (!FTimer)
        return;
    FTimer->SetEnabled(false);
    if (What == TWait::None)
        return;
    // Clamping to at least 1 ms keeps a pause of zero or less arming the timer with a positive
    // interval.
    FTimer->SetInterval(uint32_t(std::max(Ms, 1)));
    FTimer->SetEnabled(true);
}

void TApplicationHints::HideWindow(bool ByPointer)
{
    if (!HintActive())
        return;
    // The time is recorded so RecentlyShown can give a grace period after the pointer moves off.
    if (ByPointer)
        FMovedOffAt = MessageClockNow();
    FHintWindow->ReleaseHandle();
}

// Example: with HintShortPause 50 and the window hidden by the pointer 30 ms ago, this returns
// true, so the next control waits only the short pause.
bool TApplicationHints::RecentlyShown() const
{
    // The pointer leaving a window cancels its hint just before the next control hears
    // of the move, so "just now" counts as still showing.
    return HintActive() || (FMovedOffAt && MessageClockNow() - FMovedOffAt <= uint64_t(HintShortPause));
}

void TApplicationHints::SetHintControl(TControl* C)
{
    if (C == FHintControl)
        return;
    if (FHintControl)
        FHintControl->RemoveFreeNotification(this);
    FHintControl = C;
    if (C)
        C->FreeNotification(this);
}

// Unlike PointerLeft, this records no move-off time, so the next hint waits the full HintPause.
void TApplicationHints::CancelHint()
{
    Wait(TWait::None, 0);
    HideWindow();
    SetHintControl(nullptr);
}

void TApplicationHints::PointerLeft()
{
    Wait(TWait::None, 0);
    HideWindow(true);
    SetHintControl(nullptr);
}

void TApplicationHints::MouseMessage(TControl* Control, UINT Msg, TPoint P)
{
    TPoint screen = Control->ClientToScreen(P);
    // Target is null when hints are off globally or for this control. A null target still counts
    // as a change of hint control.
    TControl* target = ShowHint && Control->ShowHint() ? Control : nullptr;
    if (IsButtonMessage(Msg)) {
        // A click ends the hint; it comes back only once the pointer has left the control.
        Wait(TWait::None, 0);
        HideWindow();
        SetHintControl(target);
        // The whole client rectangle becomes the area, so later moves inside the control keep the
        // hint hidden.
        TPoint o = Control->ClientToScreen({0, 0});
        FCursorRect = Control->ClientRect().Offset(o.X, o.Y);
        return;
    }
    if (Msg != WM_MOUSEMOVE)
        return;
    bool wasActive = RecentlyShown();
    if (target == FHintControl) {
        // While a show is pending, moves within the same control leave the timer alone, so the
        // pause counts from entering.
        bool pending = FWait == TWait::Show;
        if (!target || pending || FCursorRect.Contains(screen))
            return;
        // Out of the rectangle the hint was about: it starts over.
        HideWindow(true);
        Wait(TWait::Show, wasActive ? HintShortPause : HintPause);
        return;
    }
    HideWindow(true);
    SetHintControl(target);
    if (target)
        Wait(TWait::Show, wasActive ? HintShortPause : HintPause);
    else
        Wait(TWait::None, 0);
}

void TApplicationHints::TimerFired()
{
    // The kind is saved first, because Wait overwrites FWait with None.
    TWait what = FWait;
    Wait(TWait::None, 0);
    switch (what) {
    case TWait::Show:
    case TWait::Reshow: ActivateHint(GetCursorPos()); break;
    case TWait::Hide: HideWindow(); break;
    case TWait::None: break;
    }
}

void TApplicationHints::ActivateHint(TPoint CursorPos)
{
    Wait(TWait::None, 0);
    TControl* c = FHintControl;
    if (!c || !ShowHint)
        return;
    TRect wa = GetWorkArea();
    TPoint origin = c->ClientToScreen({0, 0});
    THintInfo info;
    info.HintControl = c;
    info.HintPos = {CursorPos.X, CursorPos.Y + ScaleToScreen(kCursorHeight)};
    info.HintMaxWidth = wa.Width();
    info.HintColor = HintColor;
    info.CursorRect = c->ClientRect();
    // The pointer is given in the control's client coordinates, matching CursorRect.
    info.CursorPos = {CursorPos.X - origin.X, CursorPos.Y - origin.Y};
    info.HideTimeout = HintHidePause;
    info.HintStr = c->Hint();
    // A nonzero reply from the control vetoes the hint; OnShowHint is called only if it did not.
    bool canShow = c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (FHintControl != c)
        return;  // the control went away meanwhile
    // This is kept even when nothing is shown, so MouseMessage measures moves against the
    // rectangle the handlers chose.
    FCursorRect = info.CursorRect.Offset(origin.X, origin.Y);
    if (!canShow || info.HintStr.empty()) {
        HideWindow();
        return;
    }
    if (!FHintWindow) {
        FHintWindow = Create<THintWindow>(this);
        FHintWindow->FreeNotification(this);
    }
    FHintWindow->SetColor(info.HintColor);
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r = r.Offset(info.HintPos.X, info.HintPos.Y);
    // Below the pointer when it fits there, else above it.
    if (r.Bottom > wa.Bottom)
        r = r.Offset(0, CursorPos.Y - r.Height() - r.Top);
    FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    // The single timer holds one wait, so a reshow timeout takes precedence over the hide timeout.
    if (info.ReshowTimeout > 0)
        Wait(TWait::Reshow, info.ReshowTimeout);
    else if (info.HideTimeout > 0)
        Wait(TWait::Hide, info.HideTimeout);
}

}  // namespace dcs
