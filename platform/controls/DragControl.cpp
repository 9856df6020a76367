#include "platform/controls/DragControl.h"

#include "platform/controls/DockSites.h"
#include "platform/controls/Forms.h"

#include <cstdlib>
#include <memory>

namespace dcs {

namespace {

constexpr int kDefaultThreshold = 5;

struct TDrag {
    TControl* Source = nullptr;
    TObject* Object = nullptr;  // what targets see as the source
    // A dock drag: the dock sites are its targets, and Object is its dock object.
    bool Dock = false;
    TDragDockObject* DockObject = nullptr;
    std::unique_ptr<TDragDockObject> OwnDockObject;  // unless OnStartDock gave one
    TPoint Grab;                                     // the press in the source's client coordinates
    int Cursor = 0;                                  // the pointer's shape before the drag
    bool Active = false;
    bool Ending = false;  // the drop's moves and events are under way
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
    if (D.Dock) {
        TDragDockObject* object = nullptr;
        c->DoStartDock(object);
        if (D.Source != c)
            return;  // ended or freed by OnStartDock
        if (!object) {
            D.OwnDockObject = std::make_unique<TDragDockObject>(c);
            object = D.OwnDockObject.get();
        }
        D.DockObject = object;
        D.Object = object;
    } else {
        TObject* object = nullptr;
        c->DoStartDrag(object);
        if (D.Source != c)
            return;  // ended or freed by OnStartDrag
        D.Object = object ? object : c;
    }
    D.Active = true;
    D.Cursor = GetCursorShape();
}

void TDragControl::LeaveTarget()
{
    bool ignored = false;
    if (D.Dock)
        static_cast<TWinControl*>(D.Target)->DockOver(D.DockObject, D.TargetPos.X, D.TargetPos.Y, dsDragLeave, ignored);
    else
        D.Target->DragOver(D.Object, D.TargetPos.X, D.TargetPos.Y, dsDragLeave, ignored);
}

void TDragControl::PlaceDockObject(TPoint P)
{
    TDragDockObject& o = *D.DockObject;
    auto* site = static_cast<TWinControl*>(D.Target);
    o.DragPos = P;
    o.DragTarget = site;
    o.DockRect = TRect::Bounds(P.X - D.Grab.X, P.Y - D.Grab.Y, D.Source->UndockWidth(), D.Source->UndockHeight());
    o.DropAlign = site ? TDockSites::EdgeAt(site, P) : alNone;
    o.Floating = true;
}

void TDragControl::ShowCursor()
{
    // A dock drag lands either way: in a site or in a window of its own.
    SetCursorShape(D.Dock || D.Accepted ? D.Source->DragCursor() : crNoDrop);
}

void TDragControl::DragTo(TPoint P)
{
    D.Last = P;
    TControl* t = FindDragTarget(P, D.Source);
    if (D.Dock) {
        t = TDockSites::FindSite(D.Source, P, t);
        if (!D.Active)
            return;  // ended by a site's handler
    }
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
    if (D.Dock)
        PlaceDockObject(P);
    if (D.Target) {
        D.TargetPos = D.Target->ScreenToClient(P);
        bool accept = false;
        if (D.Dock)
            static_cast<TWinControl*>(D.Target)->DockOver(D.DockObject, D.TargetPos.X, D.TargetPos.Y, state, accept);
        else
            D.Target->DragOver(D.Object, D.TargetPos.X, D.TargetPos.Y, state, accept);
        if (!D.Active)
            return;
        D.Accepted = accept && D.Target;
        if (D.Dock)
            D.DockObject->Floating = !D.Accepted;
    }
    ShowCursor();
}

void TDragControl::EndDock(bool Drop)
{
    // Kept here: handlers that free the source end the drag, not the object they hold.
    std::unique_ptr<TDragDockObject> owned = std::move(D.OwnDockObject);
    TDragDockObject* object = D.DockObject;
    const bool dock = Drop && D.Accepted && D.Target;
    if (D.Target && !dock)
        LeaveTarget();
    if (!D.Source)
        return;  // freed by the site's handler
    TControl* source = D.Source;
    if (source->MouseCapture() && !(source->ControlState() & csLButtonDown))
        source->SetMouseCapture(false);
    D.Ending = true;
    TWinControl* target = nullptr;
    TPoint at;
    if (dock) {
        auto* site = static_cast<TWinControl*>(D.Target);
        at = D.TargetPos;
        if (TDockSites::Dock(source, site, object->DropAlign, object->DockRect) && D.Source && D.Target) {
            site->DockDrop(object, at.X, at.Y);
            if (D.Target)
                target = site;
        }
    } else if (Drop) {
        // Where no site takes it, the control floats in a window of its own.
        TDockSites::Float(source, object->DockRect);
    }
    if (!D.Source)
        return;  // freed on the way
    D = {};
    if (!target)
        at = {0, 0};
    source->DoEndDock(target, at.X, at.Y);
}

void TDragControl::End(bool Drop)
{
    // Handlers that end the drag again (or free its controls) find it ending.
    D.Active = false;
    SetCursorShape(D.Cursor);
    if (D.Dock) {
        EndDock(Drop);
        return;
    }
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
    D.Dock = Source->DragKind() == dkDock;
    D.Threshold = Threshold < 0 ? kDefaultThreshold : Threshold;
    D.Start = GetCursorPos();
    D.Grab = Source->ScreenToClient(D.Start);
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
    if (!D.Source || D.Ending)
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
        if (D.Active)
            SetCursorShape(D.Cursor);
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
