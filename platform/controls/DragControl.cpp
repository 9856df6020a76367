#include "platform/controls/DragControl.h"

#include "platform/controls/Forms.h"

#include <cstdlib>

namespace dcs {

namespace {

constexpr int kDefaultThreshold = 5;

struct TDrag {
    TControl* Source = nullptr;
    TObject* Object = nullptr;  // what targets see as the source
    bool Active = false;
    TPoint Start;  // screen
    int Threshold = kDefaultThreshold;
    TPoint Last;  // screen, where the pointer was last seen while dragging
    TControl* Target = nullptr;
    TPoint TargetPos;  // target client coordinates
    bool Accepted = false;
};
TDrag D;
// The control whose release is ending its drag; cleared when it is freed meanwhile.
TControl* Releasing = nullptr;

// The enabled control under the screen point P: on the source's own form first, then on
// the program's other shown forms.
TControl* FindDragTarget(TPoint P, const TControl* Source)
{
    auto on = [P](TCustomForm* F) -> TControl* {
        if (!F || !F->Showing() || !F->HandleAllocated() || !IsWindowEnabled(F->Handle()))
            return nullptr;
        const TPoint p = F->ScreenToClient(P);
        if (!F->ClientRect().Contains(p))
            return nullptr;
        TWinControl* w = TWinControl::FindControl(ChildWindowFromPoint(F->Handle(), p));
        if (!w)
            return nullptr;
        TControl* g = w->ControlAtPos(w->ScreenToClient(P), false);
        return g ? g : w;
    };
    TCustomForm* own = GetParentForm(Source);
    if (TControl* c = on(own))
        return c;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i) != own)
            if (TControl* c = on(Screen()->Forms(i)))
                return c;
    return nullptr;
}

}  // namespace

void TDragControl::Start()
{
    TControl* c = D.Source;
    c->SetControlState(csClicked, false);  // a drag is no click
    TObject* object = nullptr;
    c->DoStartDrag(object);
    if (D.Source != c)
        return;  // ended or freed by OnStartDrag
    D.Object = object ? object : c;
    D.Active = true;
}

void TDragControl::LeaveTarget()
{
    bool ignored = false;
    D.Target->DragOver(D.Object, D.TargetPos.X, D.TargetPos.Y, dsDragLeave, ignored);
}

void TDragControl::DragTo(TPoint P)
{
    D.Last = P;
    TControl* t = FindDragTarget(P, D.Source);
    TDragState state = dsDragMove;
    if (t != D.Target) {
        if (D.Target)
            LeaveTarget();
        if (!D.Active)
            return;  // ended by the target's handler
        D.Target = t;
        state = dsDragEnter;
    }
    D.Accepted = false;
    if (!D.Target)
        return;
    D.TargetPos = D.Target->ScreenToClient(P);
    bool accept = false;
    D.Target->DragOver(D.Object, D.TargetPos.X, D.TargetPos.Y, state, accept);
    D.Accepted = accept && D.Target;
}

void TDragControl::End(bool Drop)
{
    // Handlers that end the drag again (or free its controls) find it ending.
    D.Active = false;
    const bool drop = Drop && D.Accepted && D.Target;
    if (D.Target) {
        if (drop)
            D.Target->DragDrop(D.Object, D.TargetPos.X, D.TargetPos.Y);
        else
            LeaveTarget();
    }
    TControl* source = D.Source;
    if (!source)
        return;  // freed, or ended, by a target's handler
    TControl* target = drop ? D.Target : nullptr;
    const TPoint at = target ? D.TargetPos : TPoint {0, 0};
    D = {};
    // With the button still held the release comes to the source as a press's does.
    if (source->MouseCapture() && !(source->ControlState() & csLButtonDown))
        source->SetMouseCapture(false);
    source->DoEndDrag(target, at.X, at.Y);
}

void TDragControl::Begin(TControl* Source, bool Immediate, int Threshold)
{
    if (D.Source || !Source)
        return;
    D = {};
    D.Source = Source;
    D.Threshold = Threshold < 0 ? kDefaultThreshold : Threshold;
    D.Start = GetCursorPos();
    Source->SetMouseCapture(true);
    if (Immediate) {
        Start();
        if (D.Active)
            DragTo(D.Start);
    }
}

TControl* TDragControl::Source() { return D.Source; }

bool TDragControl::Active() { return D.Active; }

bool TDragControl::Route(TControl* C, const TMessage& M)
{
    if (!C || C != D.Source)
        return false;
    const TPoint at = C->ClientToScreen({GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
    switch (M.Msg) {
    case WM_MOUSEMOVE:
        if (!D.Active) {
            if (std::abs(at.X - D.Start.X) < D.Threshold && std::abs(at.Y - D.Start.Y) < D.Threshold)
                return false;
            Start();
            if (!D.Active)
                return true;
        }
        DragTo(at);
        return true;
    case WM_LBUTTONUP: {
        Releasing = C;
        if (D.Active && at != D.Last)
            DragTo(at);
        Finish(true);
        // A source freed by a handler of its drop does not see its release.
        const bool gone = Releasing != C;
        Releasing = nullptr;
        return gone;
    }
    default: return false;
    }
}

void TDragControl::Finish(bool Drop)
{
    if (!D.Source)
        return;
    if (!D.Active) {
        D = {};
        return;
    }
    End(Drop);
}

void TDragControl::Forget(TControl* C)
{
    if (!C)
        return;
    if (C == Releasing)
        Releasing = nullptr;
    if (C == D.Source) {
        D = {};
        return;
    }
    if (C == D.Target) {
        D.Target = nullptr;
        D.Accepted = false;
    }
    if (C == D.Object)
        D.Object = nullptr;
}

}  // namespace dcs
