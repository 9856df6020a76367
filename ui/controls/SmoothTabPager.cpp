/*
 * Implements the pager: it keeps the ordered list of pages, the active, hot and pressed tab
 * indexes, and lays out and paints every tab itself, while pages paint only their own area. Pages
 * join through AddSmoothTabPage, usually reached from a page's SetSmoothTabPager, and leave
 * through RemoveSmoothTabPage, which moves the selection first. Tab rectangles are recomputed on
 * demand by GetTabRect from the tab settings, position and pictures, and hit testing, hints,
 * invalidation and drawing all use it. Selection from mouse, keys and accelerators goes through
 * ChangeActivePage, which asks OnChanging, hides the old page, shows the new one and raises
 * OnChange.
 */
#include "ui/controls/SmoothTabPager.h"

#include "platform/controls/Forms.h"
#include "platform/controls/PublishedMembers.h"
#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/DesignTime.h"
#include "ui/controls/TabFaceLayout.h"

namespace dcs::smooth {

namespace {

const TEnumInfo kTabPositions {"TSmoothTabPosition",
                               {"tpTopRight", "tpTopCenter", "tpTopLeft", "tpLeftTop", "tpLeftBottom", "tpLeftCenter",
                                "tpRightTop", "tpRightBottom", "tpRightCenter", "tpBottomLeft", "tpBottomRight",
                                "tpBottomCenter"}};
const TEnumInfo kTextOrientations {"TSmoothTabTextOrientation", {"toAuto", "toHorizontal", "toVertical"}};

// Marks a hidden or invalid tab; callers test Left or Right against -1.
constexpr TRect kNoRect {-1, -1, -1, -1};

}  // namespace

// PageMargin and ShowFocus setters only store, so at run time they take effect at the next layout
// or paint; ActivePage streams as a reference to a page component.
void TSmoothTabPager::DeclareProperties(TClassBuilder<TSmoothTabPager>& P)
{
    P.Inherited("DoubleBuffered").Default(true);
    P.Inherited("TabStop").Default(true);
    P.Object("Fill", &TSmoothTabPager::Fill, &TSmoothTabPager::SetFill);
    P.Boolean("Transparent", &TSmoothTabPager::FTransparent, &TSmoothTabPager::SetTransparent).Default(false);
    P.Component("ActivePage", &TSmoothTabPager::ActivePage, &TSmoothTabPager::SetActivePage);
    P.Integer("PageMargin", &TSmoothTabPager::FPageMargin, &TSmoothTabPager::SetPageMargin).Default(1);
    P.Boolean("ShowFocus", &TSmoothTabPager::FShowFocus, &TSmoothTabPager::SetShowFocus).Default(true);
    P.Enum("TabPosition", kTabPositions, &TSmoothTabPager::FTabPosition, &TSmoothTabPager::SetTabPosition)
        .Default(tpTopCenter);
    P.Enum("TabTextOrientation", kTextOrientations, &TSmoothTabPager::FTabTextOrientation,
           &TSmoothTabPager::SetTabTextOrientation)
        .Default(toAuto);
    P.Object("TabSettings", &TSmoothTabPager::TabSettings, &TSmoothTabPager::SetTabSettings);
    P.Boolean("TabReorder", &TSmoothTabPager::FTabReorder, &TSmoothTabPager::SetTabReorder).Default(false);
    P.String("Version", &TSmoothTabPager::Version, &TSmoothTabPager::SetVersion);
    P.Event("OnChange", &TSmoothTabPager::OnChange);
    P.Event("OnChanging", &TSmoothTabPager::OnChanging, nullptr, "TTabChangingEvent");
    P.Event("OnDrawTab", &TSmoothTabPager::OnDrawTab, nullptr, "TDrawTabEvent");
    P.Event("OnTabMoved", &TSmoothTabPager::OnTabMoved, nullptr, "TTabMovedEvent");
    P.Event("OnStatusClick", &TSmoothTabPager::OnStatusClick, nullptr, "TStatusClickEvent");
    published::OnResize(P);
}

TSmoothTabPager::TSmoothTabPager(TComponent* AOwner)
    : TCustomControl(AOwner), FTabSettings(std::make_unique<TSmoothTabSettings>(this)),
      FFill(std::make_unique<TGDIPFill>())
{
    FControlStyle = (FControlStyle | csAcceptsControls) & ~csOpaque;
    // Fill changes only repaint; tab settings changes realign the pages too.
    FFill->OwnerChanged = [this](TObject*) { Invalidate(); };
    FTabSettings->OnChange = [this](TObject*) { LayoutChanged(); };
    SetDoubleBuffered(true);
    // The default size is written to the fields directly, as no window exists yet.
    FWidth = 500;
    FHeight = 250;
    SetTabStop(true);
    // A pager freshly placed in a designer takes the Luna style now and its first three pages once
    // it has a window.
    FDesignDefaultsPending = IsPlacedInDesigner(this);
    if (FDesignDefaultsPending)
        SetComponentStyle(tsOffice2007Luna);
}

TSmoothTabPager::~TSmoothTabPager() = default;

void TSmoothTabPager::BeforeDestruction()
{
    // Back links are cleared first, so pages destroyed after the pager never call
    // RemoveSmoothTabPage on it.
    for (int i = 0; i < FSmoothTabPages.Count(); ++i)
        PageAt(i)->FSmoothTabPager = nullptr;
    FSmoothTabPages.Clear();
    TCustomControl::BeforeDestruction();
}

HRESULT TSmoothTabPager::QueryInterface(const TGUID& IID, void** Obj)
{
    return GetInterfaceOf<ISmStyle, ISmTones>(this, IID, Obj) ? S_OK : E_NOINTERFACE;
}

// ---------------------------------------------------------------------------------
// Page list

int TSmoothTabPager::AddSmoothTabPage(TSmoothTabPage* SmoothTab)
{
    // Null gives -1; a page already listed keeps its index and is not added twice.
    if (!SmoothTab)
        return -1;
    int result = FSmoothTabPages.IndexOf(SmoothTab);
    if (result < 0)
        result = FSmoothTabPages.Add(SmoothTab);
    if (SmoothTab->Parent() != this) {
        // The flag stops the page's SetParent override from routing back into the pager link.
        SmoothTab->FUpdatingParent = true;
        SmoothTab->TControl::SetParent(this);
        SmoothTab->FUpdatingParent = false;
    }
    SmoothTab->FSmoothTabPager = this;
    AlignPage(SmoothTab);
    // A page not at the active index is hidden; a page added while none is active, e.g. the first
    // one, stays hidden until one is selected.
    if (result != FActivePageIndex)
        SmoothTab->SetVisible(false);
    InvalidateTab(-1);
    // The active page is raised so a newly added page never covers it.
    if (TSmoothTabPage* a = ActivePage()) {
        a->BringToFront();
        a->Invalidate();
    }
    return result;
}

int TSmoothTabPager::AddSmoothTabPage(const std::string& PageCaption)
{
    // The pager owns the new page, which joins through the page overload.
    auto* page = Create<TSmoothTabPage>(this);
    page->SetCaption(PageCaption);
    return AddSmoothTabPage(page);
}

void TSmoothTabPager::RemoveSmoothTabPage(TSmoothTabPage* SmoothTab)
{
    const int i = FSmoothTabPages.IndexOf(SmoothTab);
    if (i < 0)
        return;
    // Removing the active page first selects the next visible, enabled tab, so OnChanging and
    // OnChange fire as usual; if none qualifies or the change is refused, no page stays active.
    if (i == FActivePageIndex)
        SelectNextPage(true);
    // The index follows the page that is active now; a removed page never stays so.
    TSmoothTabPage* active = ActivePage();
    if (active == SmoothTab)
        active = nullptr;
    FSmoothTabPages.Delete(i);
    SmoothTab->FSmoothTabPager = nullptr;
    // Removing index 1 of three pages with page 2 active leaves that page active at index 1.
    FActivePageIndex = active ? FSmoothTabPages.IndexOf(active) : -1;
    // Hot and pressed indexes would point at shifted tabs, so both are dropped.
    FHotPageIndex = FDownPageIndex = -1;
    InvalidateTab(-1);
    Invalidate();
    if (active)
        active->Invalidate();
}

void TSmoothTabPager::MoveSmoothTabPage(int CurIndex, int NewIndex)
{
    // Both indexes must be valid; nothing moves or fires otherwise.
    if (!ValidIndex(CurIndex) || !ValidIndex(NewIndex))
        return;
    TSmoothTabPage* active = ActivePage();
    FSmoothTabPages.Move(CurIndex, NewIndex);
    // Moving active page 0 to 2 leaves it at index 2 while FActivePageIndex still says 0, so this
    // branch runs; moving another page across it shifts it too.
    if (active && FSmoothTabPages.IndexOf(active) != FActivePageIndex) {
        // The page now at the old active index is told it is hidden, as the change says.
        SetActivePage(active);
        // Refused or not, the shown page stays the active one: the index follows it.
        FActivePageIndex = FSmoothTabPages.IndexOf(active);
    }
    AlignAllPages();
    // OnTabMoved reports the indexes as requested, after the pages are realigned.
    if (OnTabMoved)
        OnTabMoved(this, CurIndex, NewIndex);
}

int TSmoothTabPager::IndexOfPage(TSmoothTabPage* SmoothTab) const { return FSmoothTabPages.IndexOf(SmoothTab); }

TSmoothTabPage* TSmoothTabPager::GetSmoothTabPages(int Index) const
{
    return static_cast<TSmoothTabPage*>(FSmoothTabPages.GetItemsEx(Index));
}

void TSmoothTabPager::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Pages stream first, in tab order, so they load back in that order; other children owned by
    // Root follow, leaving out pages already given.
    for (int i = 0; i < FSmoothTabPages.Count(); ++i)
        Proc(PageAt(i));
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Owner() == Root && !(As<TSmoothTabPage>(c) && FSmoothTabPages.IndexOf(c) >= 0))
            Proc(c);
    }
}

// ---------------------------------------------------------------------------------
// Active page

TSmoothTabPage* TSmoothTabPager::ActivePage() const
{
    // An index of -1 or past the end gives null.
    return ValidIndex(FActivePageIndex) ? PageAt(FActivePageIndex) : nullptr;
}

void TSmoothTabPager::SetActivePage(TSmoothTabPage* Value)
{
    // A page not in this pager is ignored.
    const int i = FSmoothTabPages.IndexOf(Value);
    if (i >= 0)
        SetActivePageIndex(i);
}

void TSmoothTabPager::SetActivePageIndex(int Value)
{
    ChangeActivePage(Value);
    // The whole pager repaints even when the change was refused or changed nothing.
    Invalidate();
}

void TSmoothTabPager::ChangeActivePage(int Index)
{
    // Invalid or current index: nothing fires.
    if (!ValidIndex(Index) || Index == FActivePageIndex)
        return;
    bool allow = true;
    // OnChanging is only asked once Loaded has run and not during destruction, so a streamed
    // ActivePage cannot be vetoed.
    if (OnChanging && FPropertiesLoaded && !ComponentState().Contains(csDestroying))
        OnChanging(this, FActivePageIndex, Index, allow);
    if (!allow)
        return;
    // The old page is hidden before the new one is shown, and its OnHide follows the hiding; on a
    // first selection there is none to hide.
    if (ValidIndex(FActivePageIndex)) {
        TSmoothTabPage* old = PageAt(FActivePageIndex);
        old->SetVisible(false);
        if (old->OnHide)
            old->OnHide(old);
    }
    FActivePageIndex = Index;
    TSmoothTabPage* page = PageAt(Index);
    // Aligned before it is shown, so it never appears at stale bounds.
    AlignPage(page);
    page->SetVisible(true);
    page->BringToFront();
    if (OnChange && !ComponentState().ContainsAny(csDestroying | csLoading))
        OnChange(this);
    // Selecting a tab in a designer marks the form modified, so the choice is saved.
    if (InDesigner() && !ComponentState().Contains(csLoading))
        if (TCustomForm* f = GetParentForm(this); f && f->Designer())
            f->Designer()->Modified();
}

void TSmoothTabPager::SelectNextPage(bool GoForward)
{
    // At most n steps round the ring, skipping hidden and disabled tabs: with four pages, page 3
    // active and going forward, it tries 0, 1 and 2. Nothing happens without a valid active page
    // or when no other tab qualifies.
    const int n = FSmoothTabPages.Count();
    if (!ValidIndex(FActivePageIndex))
        return;
    int i = FActivePageIndex;
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TSmoothTabPage* p = PageAt(i);
        if (i != FActivePageIndex && p->TabVisible() && p->TabEnabled()) {
            SetActivePageIndex(i);
            return;
        }
    }
}

TSmoothTabPage* TSmoothTabPager::FindNextPage(TSmoothTabPage* CurPage, bool GoForward, bool CheckTabVisible) const
{
    // Unlike SelectNextPage it ignores TabEnabled; after a full loop it returns CurPage itself
    // when that is the only visible page, and a page not listed gives the first or last page
    // whatever its visibility. Null comes only from an empty list or when no tab is visible.
    const int n = FSmoothTabPages.Count();
    if (n == 0)
        return nullptr;
    int i = FSmoothTabPages.IndexOf(CurPage);
    if (i < 0)
        return GoForward ? PageAt(0) : PageAt(n - 1);
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        if (!CheckTabVisible || PageAt(i)->TabVisible())
            return PageAt(i);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------
// Geometry

bool TSmoothTabPager::VerticalCaptions() const
{
    switch (FTabTextOrientation) {
    case toHorizontal: return false;
    case toVertical: return true;
    // toAuto turns captions only for tabs on the left or right.
    default: return TabsOnLeft() || TabsOnRight();
    }
}

int TSmoothTabPager::MeasureCaption(int Index) const
{
    if (!ValidIndex(Index))
        return 0;
    TSmoothTabPage* p = PageAt(Index);
    // Hotkey marks are removed before measuring in the tab face's font, so "&File" measures as
    // "File".
    const std::string text = StripHotkey(p->Caption());
    if (text.empty())
        return 0;
    TCanvas c;
    c.Font()->Assign(p->TabAppearance()->Appearance()->Font());
    return c.TextWidth(text);
}

// Asked with FActivePageIndex as it stands, -1 included.
int TSmoothTabPager::ActiveThickness() const { return FTabSettings->GetTabHeight(FActivePageIndex); }

// The band the tabs run along: as deep as the active tab, moved in by FTabOffSet from the outer
// edge, and shortened by StartMargin plus PageMargin at its start and EndMargin at its end. A
// 500-wide top strip with StartMargin 4, PageMargin 1, EndMargin 4 and thickness 26 spans x 5 to
// 496 and rows FTabOffSet to FTabOffSet + 26.
TRect TSmoothTabPager::GetTabsArea() const
{
    TRect r = ClientRect();
    const int t = ActiveThickness();
    const int start = FTabSettings->StartMargin() + FPageMargin, end = FTabSettings->EndMargin();
    if (TabsOnTop()) {
        r.Top += FTabOffSet;
        r.Bottom = r.Top + t;
        r.Left += start;
        r.Right -= end;
    } else if (TabsOnLeft()) {
        r.Top += start;
        r.Bottom -= end;
        r.Left += FTabOffSet;
        r.Right = r.Left + t;
    } else if (TabsOnRight()) {
        r.Top += start;
        r.Bottom -= end;
        r.Left = r.Right - t - FTabOffSet;
        r.Right -= FTabOffSet;
    } else {
        r.Top = r.Bottom - t - FTabOffSet;
        r.Bottom -= FTabOffSet;
        r.Left += start;
        r.Right -= end;
    }
    return r;
}

// The full edge band, without margins or offset; mouse, hint and strip invalidation test against
// it, while tabs are laid out in GetTabsArea.
TRect TSmoothTabPager::GetTabStripRect() const
{
    TRect r = ClientRect();
    const int t = ActiveThickness();
    if (TabsOnTop())
        r.Bottom = r.Top + t;
    else if (TabsOnLeft())
        r.Right = r.Left + t;
    else if (TabsOnRight())
        r.Left = r.Right - t;
    else
        r.Top = r.Bottom - t;
    return r;
}

// Lays the visible tabs from First to Index end to end with TabSettings spacing between; each
// spans its settings width plus, with a picture, the picture's size along the strip and the face
// spacing. Index's rectangle comes back, or kNoRect when that tab is hidden or invalid.
TRect TSmoothTabPager::CalcTabRect(int First, int Index, int Total) const
{
    if (!ValidIndex(Index) || !PageAt(Index)->TabVisible())
        return kNoRect;
    TRect area = GetTabsArea();
    // Total, the run's length, moves the start for right, bottom and centre positions; -1 keeps it
    // at the area's start.
    if (Total != -1) {
        switch (FTabPosition) {
        case tpTopRight:
        case tpBottomRight: area.Left = area.Right - Total; break;
        case tpTopCenter:
        // A run of 148 with area.Right 496 starts at 174.
        case tpBottomCenter: area.Left = (area.Right - Total) / 2; break;
        case tpLeftBottom:
        case tpRightBottom: area.Top = area.Bottom - Total; break;
        case tpLeftCenter:
        case tpRightCenter: area.Top = (area.Bottom - Total) / 2; break;
        default: break;
        }
    }
    const bool horizontalStrip = TabsOnTop() || TabsOnBottom();
    int pos = horizontalStrip ? area.Left : area.Top;
    TRect r = kNoRect;
    // Tabs 80 and 60 wide with spacing 4 from x 5: tab 0 spans 5 to 85 and tab 1 spans 89 to 149.
    for (int i = std::max(First, 0); i <= Index; ++i) {
        TSmoothTabPage* p = PageAt(i);
        if (!p->TabVisible())
            continue;
        int span = FTabSettings->GetTabWidth(i);
        TSmGDIPPicture* pic = p->TabAppearance()->Picture();
        if (!pic->Empty())
            span += (horizontalStrip ? pic->Width() : pic->Height()) + p->TabAppearance()->Appearance()->Spacing;
        r = horizontalStrip ? TRect {pos, area.Top, pos + span, area.Bottom}
                            : TRect {area.Left, pos, area.Right, pos + span};
        pos += span + FTabSettings->Spacing();
    }
    return r;
}

TRect TSmoothTabPager::GetTabRect(int Index) const
{
    // Start-aligned positions lay out with Total -1; the others measure the run first, from the
    // first tab's start to the last visible tab's end plus one spacing: 149 - 5 + 4 gives 148 for
    // the tabs above.
    int total = -1;
    switch (FTabPosition) {
    case tpTopRight:
    case tpTopCenter:
    case tpBottomRight:
    case tpBottomCenter:
    case tpLeftBottom:
    case tpLeftCenter:
    case tpRightBottom:
    case tpRightCenter: {
        const TRect a = CalcTabRect(0, 0, -1);
        int last = 0;
        for (int i = 0; i < FSmoothTabPages.Count(); ++i)
            if (PageAt(i)->TabVisible())
                last = i;
        const TRect b = CalcTabRect(0, last, -1);
        total = (TabsOnTop() || TabsOnBottom()) ? b.Right - a.Left : b.Bottom - a.Top;
        total += FTabSettings->Spacing();
        break;
    }
    default: break;
    }
    return CalcTabRect(0, Index, total);
}

void TSmoothTabPager::GetTabRect(int Index, TRect& R) const { R = GetTabRect(Index); }

void TSmoothTabPager::GetTabRect(TSmoothTabPage* Page, TRect& R) const { R = GetTabRect(IndexOfPage(Page)); }

int TSmoothTabPager::IndexOfTabAt(int X, int Y) const
{
    for (int i = 0; i < FSmoothTabPages.Count(); ++i) {
        const TRect r = GetTabRect(i);
        // Hidden tabs give kNoRect and fail the Left test; edges are half-open, so two adjacent
        // tabs never both match.
        if (r.Left > -1 && X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
            return i;
    }
    return -1;
}

// Pages get the client rect less the tab strip on the tab side and PageMargin elsewhere, with one
// pixel more at top and bottom edges that face no tab; at active thickness 0 they get the whole
// client rect. 500x250 with top tabs 26 deep and margin 1 gives 1, 26, 499, 248.
TRect TSmoothTabPager::GetPageRect() const
{
    TRect r = ClientRect();
    const int t = ActiveThickness();
    if (t == 0)
        return r;
    const int m = FPageMargin;
    if (TabsOnTop())
        return {r.Left + m, r.Top + t, r.Right - m, r.Bottom - (m + 1)};
    if (TabsOnLeft())
        return {r.Left + t, r.Top + m + 1, r.Right - m, r.Bottom - (m + 1)};
    if (TabsOnRight())
        return {r.Left + m, r.Top + m + 1, r.Right - t, r.Bottom - (m + 1)};
    return {r.Left + m, r.Top + m + 1, r.Right - m, r.Bottom - t};
}

void TSmoothTabPager::AlignPage(TSmoothTabPage* Page)
{
    // Null and pages not in this pager are left alone.
    if (!Page || FSmoothTabPages.IndexOf(Page) < 0)
        return;
    const TRect r = GetPageRect();
    Page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TSmoothTabPager::AlignAllPages()
{
    for (int i = 0; i < FSmoothTabPages.Count(); ++i)
        AlignPage(PageAt(i));
}

void TSmoothTabPager::ChangeScale(int M, int D)
{
    TCustomControl::ChangeScale(M, D);
    // Tab settings are plain pixel values, so each is scaled with the control: at M 144 over D 96
    // a height of 24 becomes 36.
    TSmoothTabSettings& s = *FTabSettings;
    s.SetLeftMargin(ScaleForDpi(s.LeftMargin(), M, D));
    s.SetRightMargin(ScaleForDpi(s.RightMargin(), M, D));
    s.SetStartMargin(ScaleForDpi(s.StartMargin(), M, D));
    s.SetEndMargin(ScaleForDpi(s.EndMargin(), M, D));
    s.SetHeight(ScaleForDpi(s.Height(), M, D));
    s.SetSpacing(ScaleForDpi(s.Spacing(), M, D));
    s.SetWidth(ScaleForDpi(s.Width(), M, D));
}

void TSmoothTabPager::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Every resize resizes each page to the new page rect.
    AlignAllPages();
}

void TSmoothTabPager::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    // A realign of the children ends by reapplying the page rect to every page.
    AlignAllPages();
}

void TSmoothTabPager::InvalidateTab(int Index)
{
    // Without a window there is nothing to invalidate.
    if (!HandleAllocated())
        return;
    // A valid index marks that tab and -1 the whole strip; a hidden tab's kNoRect falls back to
    // the whole control.
    const TRect r = ValidIndex(Index) ? GetTabRect(Index) : GetTabStripRect();
    if (r.Left > -1 || r.Right > -1)
        InvalidateRect(FHandle, &r, true);
    else
        InvalidateRect(FHandle, nullptr, true);
}

// ---------------------------------------------------------------------------------
// Properties

void TSmoothTabPager::SetFill(TGDIPFill* V)
{
    // Null and self-assignment are ignored; the fill is copied, never adopted.
    if (V && V != FFill.get()) {
        FFill->Assign(V);
        Invalidate();
    }
}

void TSmoothTabPager::SetTransparent(bool V)
{
    if (V != FTransparent) {
        FTransparent = V;
        Invalidate();
    }
}

// Both store only: nothing is realigned or repainted until the next layout change or paint.
void TSmoothTabPager::SetPageMargin(int V) { FPageMargin = V; }
void TSmoothTabPager::SetShowFocus(bool V) { FShowFocus = V; }

void TSmoothTabPager::SetTabPosition(TSmoothTabPosition V)
{
    if (V == FTabPosition)
        return;
    FTabPosition = V;
    LayoutChanged();
}

void TSmoothTabPager::SetTabTextOrientation(TSmoothTabTextOrientation V)
{
    if (V == FTabTextOrientation)
        return;
    FTabTextOrientation = V;
    LayoutChanged();
}

// Shared by position, orientation and tab settings changes, which move the page rect and every
// tab: pages are realigned, then the pager and active page repainted.
void TSmoothTabPager::LayoutChanged()
{
    AlignAllPages();
    Invalidate();
    if (TSmoothTabPage* a = ActivePage())
        a->Invalidate();
}

void TSmoothTabPager::CreateWnd()
{
    TCustomControl::CreateWnd();
    // Runs once, on the first window of a pager placed in a designer; the flag is cleared before
    // the name check, so an unnamed pager never gets the pages later.
    if (!FDesignDefaultsPending || !HandleAllocated())
        return;
    FDesignDefaultsPending = false;
    if (Name().empty())
        return;
    // The pages belong to the pager's owner, as the pages a designer adds do. A name
    // already taken is left off rather than refused half way.
    TComponent* owner = Owner() ? Owner() : this;
    // Pages are named after the pager plus 1 to 3, e.g. Pager1 gives Pager11, Pager12 and Pager13;
    // each joins in turn and the first is selected.
    for (int i = 1; i <= 3; ++i) {
        const std::string name = Name() + std::to_string(i);
        auto* page = Create<TSmoothTabPage>(owner);
        if (!owner->FindComponent(name))
            page->SetName(name);
        page->SetCaption(name);
        // Joining copies the previous page's look, so pages 2 and 3 take page 1's.
        page->SetSmoothTabPager(this);
    }
    SetActivePageIndex(0);
}

void TSmoothTabPager::SetParent(TWinControl* AParent)
{
    // A pager cannot sit directly in another pager.
    if (As<TSmoothTabPager>(AParent))
        throw ESmoothTabError("Invalid Parent");
    TCustomControl::SetParent(AParent);
    // Init runs when a run-time pager, neither designing nor loading, gets a parent before Loaded
    // has run.
    if (AParent && !FPropertiesLoaded && !ComponentState().ContainsAny(csDesigning | csLoading))
        Init();
}

void TSmoothTabPager::Loaded()
{
    TCustomControl::Loaded();
    // From here on OnChanging is asked; pages are realigned now that the streamed margins and
    // position are in.
    FPropertiesLoaded = true;
    AlignAllPages();
}

void TSmoothTabPager::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // A page destroyed elsewhere is dropped from the list; skipped while the pager itself is
    // destroyed, when BeforeDestruction has already emptied it.
    if (Operation == TOperation::opRemove && !ComponentState().Contains(csDestroying)) {
        const int i = FSmoothTabPages.IndexOf(AComponent);
        if (i >= 0)
            RemoveSmoothTabPage(PageAt(i));
    }
}

// ---------------------------------------------------------------------------------
// Painting

void TSmoothTabPager::EraseBackground(TCanvas& Canvas, const TRect& R)
{
    // Transparent: the parent's pixels, painted before the pager, stay.
    if (!FTransparent)
        TCustomControl::EraseBackground(Canvas, R);
}

// Tabs draw in index order, so a later tab overlaps an earlier one where they meet; the inner
// block ends the graphics object's life before the designer hint writes to the plain canvas.
void TSmoothTabPager::Paint()
{
    {
        TCanvasGraphics g(*Canvas());
        if (!FTransparent) {
            g->SetSmoothingMode(SmoothingModeAntiAlias);
            FFill->Fill(g.Get(), TGPRectF {0, 0, REAL(Width() - 1), REAL(Height() - 1)});
        }
        for (int i = 0; i < FSmoothTabPages.Count(); ++i)
            DrawTab(g.Get(), i);
    }
    if (InDesigner() && FSmoothTabPages.Count() == 0)
        PaintDesignerHint();
}

void TSmoothTabPager::PaintDesignerHint()
{
    // Shown only in a designer on a pager without pages, in the pager's font, the last two lines
    // in italics.
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Brush.Style = bsClear;
    const int h = c->TextHeight("gh"), y = Height() / 2;
    c->TextOut(10, y, "Right-click and choose \"New Page\"");
    c->TextOut(10, y + h, "to insert a new tabsheet");
    c->Font()->SetStyle(c->Font()->Style() | fsItalicBit);
    c->TextOut(10, y + 3 * h, "If no such right-click menu option appears");
    c->TextOut(10, y + 4 * h, "please install designtime package!");
}

void TSmoothTabPager::DrawTab(TGPGraphics* g, int Index)
{
    // Tabs of height 0 and hidden tabs draw nothing.
    if (!ValidIndex(Index) || FTabSettings->GetTabHeight(Index) <= 0)
        return;
    const TRect R = GetTabRect(Index);
    if (R.Left <= -1 && R.Right <= -1)
        return;
    TSmoothTabPage* page = PageAt(Index);
    TSmoothTabAppearance* ta = page->TabAppearance();
    TGDIPButton* face = ta->Appearance();
    // 1. Direction.
    TFillRoundingType rounding = TabsOnTop() ? rtTop : TabsOnLeft() ? rtLeft : TabsOnRight() ? rtRight : rtBottom;
    // Metro pages draw square tabs on every side.
    if (page->MetroStyle())
        rounding = rtNone;
    // 2. State colours; a disabled tab is never pressed.
    const bool pressed = Index == FDownPageIndex && page->TabEnabled();
    const TSmoothTabAppearance::TStateColours colours =
        ta->StateColours(page->TabEnabled(), Index == FActivePageIndex, Index == FHotPageIndex, pressed);
    // 3. Where everything goes; a vertical caption is measured in the tab's font.
    TFontDesc font = FontDesc(*face->Font());
    font.Color = colours.Text;
    const std::string caption = StripHotkey(page->Caption());
    const bool badge = ta->Status()->Visible();
    TTabFaceParams params;
    params.Tab = R;
    // The badge spacings count only while the badge is visible.
    params.HSpacing = badge ? ta->HorizontalSpacing() : 0, params.VSpacing = badge ? ta->VerticalSpacing() : 0;
    params.VerticalText = VerticalCaptions(), params.Upwards = TabsOnLeft(), params.OnRight = TabsOnRight();
    // Only vertical captions are measured here; horizontal ones leave length and thickness at 0.
    if (params.VerticalText) {
        params.TextLength = g->TextWidth(caption, font);
        params.TextThickness = g->TextHeight("gh", font);
    }
    TSmGDIPPicture* pic = ta->Picture();
    params.HasPicture = !pic->Empty(), params.PictureWidth = pic->Width(), params.PictureHeight = pic->Height();
    params.Layout = face->Layout, params.Spacing = face->Spacing;
    const TTabFaceLayout L = LayOutTabFace(params);
    // 4. The face.
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    const bool enabled = Enabled();
    // The pager's Enabled, not the tab's, picks the disabled image and picture.
    const int imageIndex = enabled ? face->ImageIndex : face->DisabledImageIndex;
    const std::string pictureName = enabled ? face->PictureName : face->DisabledPictureName;
    face->Draw(g, page->Caption(), L.Face.Left, L.Face.Top, L.Face.Width(), L.Face.Height(), params.VSpacing,
               params.HSpacing, colours.Face, ta->ColorDown(), colours.Bevel, colours.Text, ta->Shadow(), pressed,
               ta->Bevel(), params.VerticalText, params.Upwards, rounding, pic, params.TextThickness, params.TextLength,
               true, imageIndex, pictureName);
    // 5. Vertical caption text, in a font turned by a quarter.
    if (params.VerticalText && !caption.empty()) {
        std::unique_ptr<TGPFont> f(g->MakeFont(font));
        TGPSolidBrush brush(ColorToARGB(colours.Text));
        g->SetTextRenderingHint(TextRenderingHintAntiAlias);
        // The origin moves to the laid-out text start, then turns -90 for left tabs, reading
        // upwards, and 90 otherwise; ResetTransform undoes both before the badge is drawn.
        g->TranslateTransform(REAL(L.TextOrigin.X), REAL(L.TextOrigin.Y));
        g->RotateTransform(params.Upwards ? -90 : 90);
        g->DrawString(caption, -1, f.get(), TGPRectF {0, 0, REAL(params.TextLength + 1), REAL(params.TextThickness)},
                      nullptr, &brush);
        g->ResetTransform();
    }
    // 6. Badge.
    TGDIPStatus* st = ta->Status()->Appearance();
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    st->CalculateSize(g, ta->Status()->Caption());
    if (badge) {
        const TPoint at = TabBadgePlace(R, ta->Status()->OffsetLeft(), ta->Status()->OffsetTop(), st->GetWidth());
        st->Draw(g, at.X, at.Y, 0, 0, true, ta->Status()->Caption());
    }
    // 7. Focus.
    if (TabStop() && Ffocused && FShowFocus && Index == FActivePageIndex)
        DrawFocusOutline(g, TGPRectF {REAL(L.Face.Left), REAL(L.Face.Top), REAL(L.Face.Width()), REAL(L.Face.Height())},
                         face->Rounding(), rounding);
}

// ---------------------------------------------------------------------------------
// Mouse

void TSmoothTabPager::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Focus first, then hit testing inside the strip.
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (TabStop() && !InDesigner() && CanFocus())
        SetFocus();
    // Cleared on each press, so a press off the tabs leaves none drawn pressed.
    FDownPageIndex = -1;
    if (!GetTabStripRect().Contains({X, Y}))
        return;
    const int i = IndexOfTabAt(X, Y);
    // A press on a badge only records its page for MouseUp; the tab is neither pressed nor
    // selected.
    if (ValidIndex(i) && PageAt(i)->XYToIndicator(X, Y)) {
        FStatusPageIndex = i;
        return;
    }
    if (i == -1)
        return;
    FDownPageIndex = i;
    InvalidateTab(i);
    // A disabled tab is recorded as down but never selected, and DrawTab never draws it pressed.
    if (i != FActivePageIndex && PageAt(i)->TabEnabled()) {
        ChangeActivePage(i);
        Invalidate();
    }
    // Reorder drags start only with the left button on an enabled tab and after a 4-pixel move, so
    // a plain click still only selects.
    if (Button == mbLeft && PageAt(i)->TabEnabled() && FTabReorder)
        BeginDrag(false, 4);
}

void TSmoothTabPager::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    // Kept for MouseLeave, which gets no coordinates.
    FLastMouse = {X, Y};
    if (InDesigner() || !GetTabStripRect().Contains({X, Y}))
        return;
    const int i = IndexOfTabAt(X, Y);
    // Over a badge no tab is hot or pressed and the hand cursor shows.
    if (ValidIndex(i) && PageAt(i)->XYToIndicator(X, Y)) {
        FDownPageIndex = -1;
        FHotPageIndex = -1;
        InvalidateTab(-1);
        SetCursor(crHandPoint);
        return;
    }
    if (ValidIndex(i))
        SetCursor(crDefault);
    // The same tab as before needs nothing; leaving every tab clears hot and pressed.
    if (i == -1 || i == FHotPageIndex) {
        if (i == -1 && FHotPageIndex != -1) {
            FDownPageIndex = -1;
            FHotPageIndex = -1;
            InvalidateTab(-1);
        }
        return;
    }
    // Moving onto another tab cancels a press.
    if (FDownPageIndex != -1) {
        FDownPageIndex = -1;
        InvalidateTab(-1);
    }
    if (FHotPageIndex != -1) {
        FHotPageIndex = -1;
        InvalidateTab(-1);
    }
    // Disabled tabs never become hot.
    if (PageAt(i)->TabEnabled()) {
        FHotPageIndex = i;
        // Only the strip: a pointer move never repaints the pages.
        InvalidateTab(-1);
    }
}

void TSmoothTabPager::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    // OnStatusClick fires when the release lands on the badge of the page whose badge was last
    // pressed, and the tab's down state is then left as it is.
    if (ValidIndex(FStatusPageIndex) && PageAt(FStatusPageIndex)->XYToIndicator(X, Y)) {
        if (OnStatusClick)
            OnStatusClick(this, FStatusPageIndex);
        return;
    }
    if (FDownPageIndex != -1) {
        FDownPageIndex = -1;
        InvalidateTab(-1);
    }
}

void TSmoothTabPager::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TCustomControl::DragOver(Source, X, Y, State, Accept);
    // With reordering on, only the pager's own drag over a tab is accepted; with it off the base
    // decision stands.
    if (FTabReorder)
        Accept = Source == this && IndexOfTabAt(X, Y) != -1;
}

void TSmoothTabPager::DragDrop(TObject* Source, int X, int Y)
{
    TCustomControl::DragDrop(Source, X, Y);
    // Another control's drag that OnDragOver let in reorders nothing.
    if (!FTabReorder || Source != this)
        return;
    // The press that started the drag made the dragged tab the active one.
    const int cur = FActivePageIndex, target = IndexOfTabAt(X, Y);
    // Dropping tab 0 on tab 2 moves it to index 2; dropping a tab on itself does nothing.
    if (ValidIndex(cur) && ValidIndex(target) && cur != target) {
        MoveSmoothTabPage(cur, target);
        Invalidate();
        if (TSmoothTabPage* a = ActivePage())
            a->Invalidate();
    }
}

void TSmoothTabPager::MouseLeave()
{
    TCustomControl::MouseLeave();
    if (InDesigner())
        return;
    // Hot state stays while the last pointer position lies in the tabs area less 4 pixels on its
    // page side: with top tabs 26 deep and no offset, a last y of 20 keeps it and 23 clears it.
    TRect area = GetTabsArea();
    if (TabsOnTop())
        area.Bottom -= 4;
    else if (TabsOnLeft())
        area.Right -= 4;
    else if (TabsOnRight())
        area.Left += 4;
    else
        area.Top += 4;
    if (area.Contains(FLastMouse))
        return;
    // A hot active tab clears with a repaint of the whole pager, any other hot tab with the strip.
    if (FHotPageIndex != -1 && FHotPageIndex == FActivePageIndex) {
        FHotPageIndex = -1;
        Invalidate();
    } else if (FHotPageIndex != -1) {
        FHotPageIndex = -1;
        InvalidateTab(-1);
    }
}

// ---------------------------------------------------------------------------------
// Keyboard, focus, hints

bool TSmoothTabPager::DoKeyDown(WPARAM& Key, TShiftState Shift)
{
    // Tab moves focus to the next control here and swallows the key; arrows step through visible,
    // enabled tabs, left and up backwards, wrapping at the ends. The base still sees the key,
    // zeroed for Tab.
    switch (Key) {
    case VK_TAB:
        if (Parent()) {
            TWinControl* next = Parent()->FindNextControl(this, true, true, false);
            if (next && next != this && next->CanFocus())
                next->SetFocus();
        }
        Key = 0;  // the form would move the focus a second time
        break;
    case VK_LEFT:
    case VK_UP: SelectNextPage(false); break;
    case VK_RIGHT:
    case VK_DOWN: SelectNextPage(true); break;
    default: break;
    }
    return TCustomControl::DoKeyDown(Key, Shift);
}

bool TSmoothTabPager::HandleAccelerator(char Key)
{
    // The first page in index order whose caption accelerator matches wins, and only while the
    // pager can take focus.
    for (int i = 0; i < FSmoothTabPages.Count(); ++i) {
        TSmoothTabPage* p = PageAt(i);
        // Hidden and disabled tabs are never selected by their accelerator.
        if (IsAccel(Key, p->Caption()) && p->TabVisible() && p->TabEnabled() && CanFocus()) {
            SetActivePageIndex(i);
            return true;
        }
    }
    return false;
}

void TSmoothTabPager::HintShow(THintInfo& Info)
{
    // Over a tab the page's TabHint replaces the pager's Hint, even when empty, which then shows
    // no hint at all.
    Info.HintStr = Hint();
    if (GetTabStripRect().Contains(Info.CursorPos)) {
        const int i = IndexOfTabAt(Info.CursorPos.X, Info.CursorPos.Y);
        if (ValidIndex(i))
            Info.HintStr = PageAt(i)->TabHint();
    }
}

void TSmoothTabPager::DoEnter()
{
    // Entering and leaving repaint the strip, so the focus outline on the active tab appears or
    // goes.
    Ffocused = true;
    InvalidateTab(-1);
    TCustomControl::DoEnter();
}

void TSmoothTabPager::DoExit()
{
    Ffocused = false;
    InvalidateTab(-1);
    TCustomControl::DoExit();
}

void TSmoothTabPager::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // Arrows and characters are asked for, so arrows reach DoKeyDown instead of moving focus
    // between controls.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case CM_DIALOGCHAR:
        // Result 1 tells the form the accelerator was used.
        if (HandleAccelerator(static_cast<char>(Message.WParam))) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_DESIGNHITTEST: {
        // A designer lets a click on a tab through, so that it selects the tab.
        const TPoint p {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        // Only a left-button press on a real tab passes through.
        if (GetTabsArea().Contains(p) && (Message.WParam & MK_LBUTTON) && IndexOfTabAt(p.X, p.Y) != -1) {
            Message.Result = 1;
            return;
        }
        break;
    }
    case CM_HINTSHOW: {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        HintShow(*info);
        // An empty text shows no hint.
        Message.Result = info->HintStr.empty() ? 1 : 0;
        return;
    }
    default: break;
    }
    TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------
// Styles

void TSmoothTabPager::SetComponentStyle(TSmStyle AStyle)
{
    // Fill colours per style, indexed directly by the style's enum value, so row order must follow
    // that enum.
    struct TRow {
        TColor Color, ColorTo, Mirror, MirrorTo, Border;
    };
    static const TRow rows[] = {
        {16572875, 14722429, clNone, clNone, 9841920},
        {15524577, 11769496, clNone, clNone, 9731196},
        {13627626, 9224369, clNone, clNone, 5800032},
        {16777215, 13226453, clNone, clNone, 8421504},
        {16773091, 16768452, 16765357, 16767936, 16765357},
        {16382200, 15000287, 13749191, 14868187, 0},
        {16777215, clBtnFace, clNone, clNone, 0},
        {16120314, 11059392, clNone, clNone, 9841920},
        {0, 0, 0, 0, 0},
        {16445163, 15064023, 14866644, 13748165, 0},
        {16776697, 16775920, 16710128, 16642263, 16577242},
        {16575452, 16571329, clNone, clNone, 13542013},
        {clBtnFace, clBtnFace, clNone, clNone, 8421504},
        {16643823, 15784647, clNone, clNone, 13087391},
        {16777215, 15590880, clNone, clNone, 13815240},
        {12566463, 9539985, clNone, clNone, 7171437},
        {16777215, 16777215, clNone, clNone, 16777215},
        {16777215, 16777215, clNone, clNone, 16777215},
        {16185078, 16185078, clNone, clNone, 13027014},
        {15066597, 15066597, clNone, clNone, 11250603},
    };
    // Custom and out-of-range styles leave the fill as it is but still reach every page.
    if (AStyle != tsCustom && AStyle >= 0 && AStyle <= tsOffice2013Gray) {
        const TRow& r = rows[AStyle];
        FFill->SetColor(r.Color);
        FFill->SetColorTo(r.ColorTo);
        FFill->SetColorMirror(r.Mirror);
        FFill->SetColorMirrorTo(r.MirrorTo);
        FFill->SetBorderColor(r.Border);
        // Terminal keeps the fill's previous mirror gradient type.
        if (AStyle != tsTerminal)
            FFill->SetGradientMirrorType(gtVertical);
    }
    for (int i = 0; i < FSmoothTabPages.Count(); ++i)
        PageAt(i)->SetComponentStyle(AStyle);
}

// The pager's fill takes the flat Foreground tone while each page takes the Background tone.
void TSmoothTabPager::SetColorTones(const TColorTones& ATones)
{
    FFill->SetColor(ATones.Foreground.BrushColor);
    FFill->SetColorTo(ATones.Foreground.BrushColor);
    FFill->SetColorMirror(ATones.Foreground.BrushColor);
    FFill->SetColorMirrorTo(ATones.Foreground.BrushColor);
    FFill->SetBorderColor(ATones.Foreground.BorderColor);
    for (int i = 0; i < FSmoothTabPages.Count(); ++i)
        PageAt(i)->SetColorTones(ATones);
}

}  // namespace dcs::smooth
