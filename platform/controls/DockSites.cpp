#include "platform/controls/DockSites.h"

#include "platform/controls/DockForm.h"

#include <algorithm>
#include <vector>

namespace dcs {

namespace {

// Kept for the whole run: a control freed while the program's statics go still leaves it.
std::vector<TWinControl*>& Sites()
{
    static auto* s = new std::vector<TWinControl*>;
    return *s;
}

bool Contains(const TWinControl* Outer, const TControl* C)
{
    for (const TControl* c = C; c; c = c->Parent())
        if (c == Outer)
            return true;
    return false;
}

// A move under way and the controls it works on. The site a control leaves hears of the
// move first (OnUnDock), and its handler may free the control or the site it moves to: the
// control's going clears it here (Forget), and the move ends there. Moves nest when a
// handler moves another control.
struct TMove {
    TControl* Client;
    TWinControl* Site;
    TMove* Outer;
};
TMove* Moves = nullptr;

class TMoveScope {
public:
    TMoveScope(TControl* Client, TWinControl* Site) : FMove {Client, Site, Moves}, FToSite(Site != nullptr)
    {
        Moves = &FMove;
    }
    ~TMoveScope() { Moves = FMove.Outer; }
    TMoveScope(const TMoveScope&) = delete;
    TMoveScope& operator=(const TMoveScope&) = delete;
    // The control, and the site it moves to, are still there.
    bool Alive() const { return FMove.Client && (!FToSite || FMove.Site); }

private:
    TMove FMove;
    bool FToSite;
};

// A control leaves an unaligned place for an aligned one: the size it had there is the
// size it comes back to.
void KeepUndockedSize(TControl* C, int& Width, int& Height)
{
    if (C->Align() == alNone) {
        Width = C->Width();
        Height = C->Height();
    }
}

}  // namespace

void TDockSites::Register(TWinControl* Site)
{
    if (std::find(Sites().begin(), Sites().end(), Site) == Sites().end())
        Sites().push_back(Site);
}

void TDockSites::Unregister(TWinControl* Site) { std::erase(Sites(), Site); }

void TDockSites::Forget(TControl* C)
{
    for (TMove* m = Moves; m; m = m->Outer) {
        if (m->Client == C)
            m->Client = nullptr;
        if (m->Site == C)
            m->Site = nullptr;
    }
}

TWinControl* TDockSites::FindSite(TControl* Client, TPoint P, TControl* Under)
{
    auto* own = As<TWinControl>(Client);
    std::vector<TWinControl*> taking;
    for (TWinControl* s : std::vector<TWinControl*>(Sites())) {
        if (std::find(Sites().begin(), Sites().end(), s) == Sites().end())
            continue;  // gone meanwhile
        if (!s->Showing() || !s->Enabled() || (own && Contains(own, s)))
            continue;
        const TPoint origin = s->ClientToScreen({0, 0});
        TRect influence = TRect::Bounds(origin.X, origin.Y, s->ClientWidth(), s->ClientHeight());
        bool canDock = true;
        s->GetSiteInfo(Client, influence, P, canDock);
        if (canDock && influence.Contains(P))
            taking.push_back(s);
    }
    if (taking.empty())
        return nullptr;
    for (TControl* c = Under; c; c = c->Parent())
        if (auto* w = As<TWinControl>(c); w && std::find(taking.begin(), taking.end(), w) != taking.end())
            return w;
    return taking.front();
}

TAlign TDockSites::EdgeAt(TWinControl* Site, TPoint P)
{
    const TPoint p = Site->ScreenToClient(P);
    const int left = p.X, top = p.Y, right = Site->ClientWidth() - p.X, bottom = Site->ClientHeight() - p.Y;
    const int nearest = std::min({left, top, right, bottom});
    return nearest == top ? alTop : nearest == bottom ? alBottom : nearest == left ? alLeft : alRight;
}

bool TDockSites::Dock(TControl* Client, TWinControl* Site, TAlign Align, const TRect& ScreenRect)
{
    if (!Client || !Site)
        return false;
    if (auto* w = As<TWinControl>(Client); w && Contains(w, Site))
        return false;
    TWinControl* old = Client->HostDockSite();
    TMoveScope move(Client, Site);
    if (old && old != Site && (!old->DoUnDock(Site, Client) || !move.Alive()))
        return false;
    KeepUndockedSize(Client, Client->FUndockWidth, Client->FUndockHeight);
    const int w = Client->UndockWidth(), h = Client->UndockHeight();
    // Placed first and aligned after, so an aligned control keeps its place along the
    // edge among the site's others.
    Site->DisableAlign();
    Client->SetParent(Site);
    const TPoint at = Site->ScreenToClient(ScreenRect.TopLeft());
    Client->SetBounds(at.X, at.Y, w, h);
    Client->SetAlign(Align);
    Site->EnableAlign();
    return true;
}

bool TDockSites::Float(TControl* Client, const TRect& ScreenRect)
{
    if (!Client)
        return false;
    TWinControl* old = Client->HostDockSite();
    if (auto* host = As<TCustomDockForm>(old); host && host->ControlCount() == 1) {
        host->SetBounds(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
        return true;
    }
    TMoveScope move(Client, nullptr);
    if (old && (!old->DoUnDock(nullptr, Client) || !move.Alive()))
        return false;
    KeepUndockedSize(Client, Client->FUndockWidth, Client->FUndockHeight);
    auto* form = Create<TCustomDockForm>(Application);
    form->SetCaption(Client->Caption().empty() ? Client->Name() : Client->Caption());
    form->SetBounds(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
    form->DisableAlign();
    Client->SetParent(form);
    Client->SetBounds(0, 0, ScreenRect.Width(), ScreenRect.Height());
    Client->SetAlign(alClient);
    form->EnableAlign();
    form->Show();
    return true;
}

}  // namespace dcs
