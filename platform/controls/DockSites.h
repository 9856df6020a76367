// The windowed controls that take docked controls (their DockSite set), and the moves of
// a control into one or out into a window of its own (TCustomDockForm). The site a
// control leaves is asked first (OnUnDock) and may keep it. GUI thread only.
#pragma once

#include "platform/controls/Controls.h"

namespace dcs {

class TDockSites {
public:
    static void Register(TWinControl* Site);
    static void Unregister(TWinControl* Site);
    // C is going away: a move under way that works on it ends without it.
    static void Forget(TControl* C);
    // The dock site that takes Client at the screen point P. Every showing site but
    // Client and its own children is asked where it takes it (OnGetSiteInfo; by default
    // its own rectangle); of those that take it at P the innermost around Under (the
    // control under the pointer) wins, else the first asked. Null when none does.
    static TWinControl* FindSite(TControl* Client, TPoint P, TControl* Under);
    // The edge of Site's client area nearest to the screen point P, as an alignment.
    static TAlign EdgeAt(TWinControl* Site, TPoint P);
    // Moves Client into Site, aligned as Align; unaligned it takes its undocked size at
    // ScreenRect's top left. False when the site it leaves refused, or Site is Client or
    // lies inside it, or the site's OnUnDock freed Client or Site.
    static bool Dock(TControl* Client, TWinControl* Site, TAlign Align, const TRect& ScreenRect);
    // Moves Client into a new window of its own whose client area is ScreenRect (one
    // that floats alone in its window already moves that window). False when the site it
    // leaves refused or its OnUnDock freed Client.
    static bool Float(TControl* Client, const TRect& ScreenRect);
};

}  // namespace dcs
