// The one drag of a control in progress: from BeginDrag, through the pointer's moves
// over the controls of the program's forms (each asked whether it accepts the drop),
// to the drop on the control under the release or the end without one. Over a control
// that accepts, the pointer shows the source's DragCursor, elsewhere crNoDrop.
//
// A source whose DragKind is dkDock is docked instead: OnStartDock; the dock sites are
// asked (OnGetSiteInfo) and the one under the pointer hears of it (OnDockOver); at the
// release the site it leaves may refuse (OnUnDock), the control moves into the site that
// accepted and that site hears of the drop (OnDockDrop); where none accepted the control
// floats in a window of its own. Last comes OnEndDock with the site, or none.
//
// The dragged control's mouse messages pass through Route first. GUI thread only.
#pragma once

#include "platform/controls/Controls.h"

namespace dcs {

class TDragControl {
public:
    // Starts a drag of Source unless one is in progress; Source takes the mouse capture.
    // Immediate starts it now, else the first move of Threshold pixels (-1: 5) does.
    static void Begin(TControl* Source, bool Immediate, int Threshold);
    // The dragged control (also before its threshold), or null.
    static TControl* Source();
    // Past its threshold.
    static bool Active();
    // True when C's mouse message was taken by the drag: a move while dragging. The
    // release drops (when a target accepted) and still reaches C afterwards, unless a
    // handler freed C.
    static bool Route(TControl* C, const TMessage& Message);
    // Ends the drag: with Drop, dropped on the target when it accepted (OnDragDrop), else
    // the target hears that the pointer left; then the source's OnEndDrag. A drag that
    // had not passed its threshold ends without events.
    static void Finish(bool Drop);
    // C is going away: it leaves the drag, which ends without events when C was the
    // source.
    static void Forget(TControl* C);

private:
    static void Start();
    static void DragTo(TPoint P);
    static void LeaveTarget();
    static void PlaceDockObject(TPoint P);
    static void ShowCursor();
    static void End(bool Drop);
    static void EndDock(bool Drop);
};

}  // namespace dcs
