/*
 * Implements one page of a tab pager. SetSmoothTabPager is the single route by which a page joins
 * or leaves a pager, and the streaming, reparenting and designer paths all end in it. The owned
 * tab appearance and page fill report changes through OwnerChanged hooks set in the constructor.
 * These repaint the page and, for the tab, the pager that draws it. Paint fills the page and,
 * while this page is active, draws over the edge facing its tab so tab and page join; the style
 * and tone methods push colour sets into both owned objects, and the pager calls them for each of
 * its pages.
 */
#include "ui/controls/SmoothTabPage.h"

#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/SmoothTabPager.h"

namespace dcs::smooth {

// Setters stand behind the streamed properties, so reading a form relinks the page to its pager,
// reorders it by PageIndex and repaints the pager as tab state arrives.
void TSmoothTabPage::DeclareProperties(TClassBuilder<TSmoothTabPage>& P)
{
    P.Inherited("DoubleBuffered").Default(true);
    P.String("Caption", &TControl::Caption, &TSmoothTabPage::SetCaption);
    P.Integer("ImageIndex", &TSmoothTabPage::FImageIndex, &TSmoothTabPage::SetImageIndex).Default(-1);
    P.Component("TabSmoothTabPager", &TSmoothTabPage::FSmoothTabPager, &TSmoothTabPage::SetSmoothTabPager);
    P.Object("PageAppearance", &TSmoothTabPage::PageAppearance, &TSmoothTabPage::SetPageAppearance);
    P.Boolean("TabVisible", &TSmoothTabPage::FTabVisible, &TSmoothTabPage::SetTabVisible).Default(true);
    P.Boolean("TabEnabled", &TSmoothTabPage::FTabEnabled, &TSmoothTabPage::SetTabEnabled).Default(true);
    P.Integer("PageIndex", &TSmoothTabPage::PageIndex, &TSmoothTabPage::SetPageIndex);
    P.Object("TabAppearance", &TSmoothTabPage::TabAppearance, &TSmoothTabPage::SetTabAppearance);
    P.String("TabHint", &TSmoothTabPage::FTabHint, &TSmoothTabPage::SetTabHint);
    P.Event("OnShow", &TSmoothTabPage::OnShow);
    P.Event("OnHide", &TSmoothTabPage::OnHide);
}

TSmoothTabPage::TSmoothTabPage(TComponent* AOwner)
    : TCustomControl(AOwner), FPageAppearance(std::make_unique<TGDIPFill>())
{
    // Accepting controls lets the page host its children; dropping csOpaque lets EraseBackground
    // leave a transparent pager's pixels showing.
    FControlStyle = (FControlStyle | csAcceptsControls) & ~csOpaque;
    SetDoubleBuffered(true);
    const TComponent* o = Owner();
    // Only a page placed fresh in a designer counts; one created while its owner reads or loads a
    // form gets no default style, as the stream sets its look.
    FDesignTime =
        ComponentState().Contains(csDesigning) && !(o && o->ComponentState().ContainsAny(csReading | csLoading));
    FTabAppearance = std::make_unique<TSmoothTabAppearance>(this, FDesignTime);
    // A change to the tab look repaints the pager, which draws the tab, and the page, whose
    // joining line depends on the bevel switch.
    FTabAppearance->OwnerChanged = [this](TObject*) {
        RepaintPager();
        Invalidate();
    };
    FPageAppearance->OwnerChanged = [this](TObject*) { Invalidate(); };
    if (FDesignTime)
        SetComponentStyle(tsOffice2007Luna);
}

TSmoothTabPage::~TSmoothTabPage() = default;

// The page leaves its pager while still whole, so the pager's list never points at a page being
// torn down; if this page was active, removal first moves the selection on.
void TSmoothTabPage::BeforeDestruction()
{
    if (FSmoothTabPager)
        FSmoothTabPager->RemoveSmoothTabPage(this);
    TCustomControl::BeforeDestruction();
}

HRESULT TSmoothTabPage::QueryInterface(const TGUID& IID, void** Obj)
{
    return GetInterfaceOf<ISmStyle, ISmTones>(this, IID, Obj) ? S_OK : E_NOINTERFACE;
}

void TSmoothTabPage::RepaintPager()
{
    if (FSmoothTabPager)
        FSmoothTabPager->Invalidate();
}

// Order matters: the old pager drops the page, then the window parent is set under FUpdatingParent
// so the SetParent override does not route back here, and only then is the page appended. A null
// Value only detaches; the window parent stays.
void TSmoothTabPage::SetSmoothTabPager(TSmoothTabPager* Value)
{
    if (Value == FSmoothTabPager)
        return;
    if (FSmoothTabPager)
        FSmoothTabPager->RemoveSmoothTabPage(this);
    if (!Value)
        return;
    FUpdatingParent = true;
    // The flag is cleared on failure too, or every later SetParent would skip the pager handling.
    try {
        TControl::SetParent(Value);
    } catch (...) {
        FUpdatingParent = false;
        throw;
    }
    FUpdatingParent = false;
    const int index = Value->AddSmoothTabPage(this);
    // Copies the look of the page before it: joining as index 2 copies page 1. A first page (index
    // 0) and pages read from a stream, whose own look must stand, copy nothing.
    if (!ComponentState().Contains(csLoading) && index >= 1) {
        TSmoothTabPage* before = Value->GetSmoothTabPages(index - 1);
        FTabAppearance->Assign(before->TabAppearance());
        FPageAppearance->Assign(before->PageAppearance());
    }
}

void TSmoothTabPage::SetParentComponent(TComponent* Value)
{
    // A pager as parent component goes through the pager link so the page is registered, not just
    // parented.
    if (auto* pager = As<TSmoothTabPager>(Value))
        SetSmoothTabPager(pager);
    else
        TCustomControl::SetParentComponent(Value);
}

// A pager, or a page of a pager, as parent means the pager itself; a page dropped onto another
// page of the same pager also takes that page's index, e.g. page 0 dropped onto page 2 moves to
// index 2. Other parents, and calls made while FUpdatingParent is set, go straight to the base.
void TSmoothTabPage::SetParent(TWinControl* AParent)
{
    auto* asPage = As<TSmoothTabPage>(AParent);
    auto* asPager = As<TSmoothTabPager>(AParent);
    if (!(asPage || asPager) || FUpdatingParent) {
        TCustomControl::SetParent(AParent);
        return;
    }
    TSmoothTabPager* target = asPager ? asPager : asPage->FSmoothTabPager;
    if (target != FSmoothTabPager && target)
        SetSmoothTabPager(target);
    // A page parent that is in no pager gives a null target, which is refused.
    if (target != FSmoothTabPager || !target)
        throw ESmoothTabError("Invalid Parent");
    if (asPage && asPage != this) {
        const int from = target->IndexOfPage(this), to = target->IndexOfPage(asPage);
        if (from < 0 || to < 0)
            throw ESmoothTabError("Invalid Parent " + std::to_string(from) + ":" + std::to_string(to));
        target->MoveSmoothTabPage(from, to);
        target->Invalidate();
        Invalidate();
    }
    FUpdatingParent = true;
    TCustomControl::SetParent(target);
    FUpdatingParent = false;
}

void TSmoothTabPage::SetCaption(const std::string& V)
{
    // Equal text is ignored, so the pager is not repainted for nothing.
    if (V == Caption())
        return;
    SetText(V);
}

void TSmoothTabPage::ChangeScale(int M, int D)
{
    TCustomControl::ChangeScale(M, D);
    // The base scales the page's own font; the tab caption font lives in the tab appearance and is
    // scaled here, e.g. M 144 over D 96 makes it half again as large.
    ScaleFontForDpi(*FTabAppearance->Appearance()->Font(), M, D);
}

void TSmoothTabPage::TextChanged()
{
    Invalidate();
    RepaintPager();
}

void TSmoothTabPage::SetImageIndex(int V)
{
    // No equality check: every write repaints the pager.
    FImageIndex = V;
    RepaintPager();
}

void TSmoothTabPage::SetTabVisible(bool V)
{
    if (V == FTabVisible)
        return;
    // Showing or hiding a tab shifts the tabs after it, so pages are realigned and the pager and
    // active page repainted.
    FTabVisible = V;
    if (FSmoothTabPager) {
        if (TSmoothTabPage* a = FSmoothTabPager->ActivePage())
            a->Invalidate();
        FSmoothTabPager->AlignAllPages();
        FSmoothTabPager->Invalidate();
    }
    Invalidate();
}

void TSmoothTabPage::SetTabEnabled(bool V)
{
    if (V == FTabEnabled)
        return;
    FTabEnabled = V;
    Invalidate();
    RepaintPager();
}

int TSmoothTabPage::PageIndex() const
{
    // Looked up each time rather than stored, so it stays right after moves and removals.
    return FSmoothTabPager ? FSmoothTabPager->IndexOfPage(const_cast<TSmoothTabPage*>(this)) : -1;
}

void TSmoothTabPage::SetPageIndex(int V)
{
    // Writes out of range, equal to the current index or on a page in no pager are ignored; with
    // three pages, 3 and -1 do nothing.
    if (!FSmoothTabPager || V < 0 || V >= FSmoothTabPager->SmoothTabPageCount() || V == PageIndex())
        return;
    FSmoothTabPager->MoveSmoothTabPage(PageIndex(), V);
    FSmoothTabPager->Invalidate();
    Invalidate();
}

void TSmoothTabPage::Assign(TPersistent* Source)
{
    // Another page is copied field by field through the setters so the pager repaints; PageIndex
    // moves this page to the source's index only when that index is valid in this page's pager.
    // Other sources go to the base.
    auto* s = dynamic_cast<TSmoothTabPage*>(Source);
    if (!s) {
        TCustomControl::Assign(Source);
        return;
    }
    SetCaption(s->Caption());
    SetImageIndex(s->FImageIndex);
    FPageAppearance->Assign(s->FPageAppearance.get());
    SetTabVisible(s->FTabVisible);
    SetTabEnabled(s->FTabEnabled);
    SetPageIndex(s->PageIndex());
    FTabHint = s->FTabHint;
    FTabAppearance->Assign(s->FTabAppearance.get());
    Invalidate();
}

void TSmoothTabPage::Notification(TComponent* AComponent, TOperation Operation)
{
    // The tab face sees each notification unless this page is being destroyed; a removed pager is
    // forgotten without calling back into it.
    TCustomControl::Notification(AComponent, Operation);
    if (!ComponentState().Contains(csDestroying))
        FTabAppearance->Appearance()->DoNotification(this, AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FSmoothTabPager)
        FSmoothTabPager = nullptr;
}

bool TSmoothTabPage::XYToIndicator(int X, int Y)
{
    // Works without a paint canvas: the badge is measured on a 1x1 bitmap for its current caption,
    // then placed from the tab's right edge. Tab right 200, badge width 20, OffsetLeft 3,
    // OffsetTop 2 and tab top 0 give x 186 to 205 and y from 2 for h rows.
    TSmoothTabStatus* st = FTabAppearance->Status();
    if (!FSmoothTabPager || !st->Visible())
        return false;
    TRect r;
    FSmoothTabPager->GetTabRect(this, r);
    TGPBitmap bmp(1, 1);
    TGPGraphics g(&bmp);
    st->Appearance()->CalculateSize(&g, st->Caption());
    const int w = st->Appearance()->GetWidth(), h = st->Appearance()->GetHeight();
    // The left offset counts twice, as the badge is drawn.
    const int left = 2 * st->OffsetLeft() + r.Right - w, top = st->OffsetTop() + r.Top;
    return X >= left && X < left + w && Y >= top && Y < top + h;
}

// Children sit two pixels in from each edge: a 100x80 page leaves them 96x76.
void TSmoothTabPage::AdjustClientRect(TRect& R) { R = TRect {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2}; }

void TSmoothTabPage::EraseBackground(TCanvas& Canvas, const TRect& R)
{
    // Under a transparent pager the parent's pixels stay behind the page.
    if (FSmoothTabPager && FSmoothTabPager->Transparent())
        return;
    TCustomControl::EraseBackground(Canvas, R);
}

void TSmoothTabPage::WndProc(TMessage& Message)
{
    TCustomControl::WndProc(Message);
    // OnShow fires after the base has handled the change and only when the page is really showing,
    // its parents visible too; OnHide is raised by the pager.
    if (Message.Msg == CM_VISIBLECHANGED && Visible() && Showing() && OnShow)
        OnShow(this);
}

// The whole page is filled first; the joining line follows only for the active page whose tab has
// a height above 0.
void TSmoothTabPage::Paint()
{
    TCanvasGraphics g(*Canvas());
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    TGDIPFill* f = FPageAppearance.get();
    f->Fill(g.Get(), TGPRectF {0, 0, REAL(Width() - 1), REAL(Height() - 1)});
    TSmoothTabPager* p = FSmoothTabPager;
    if (!p)
        return;
    const int active = p->ActivePageIndex();
    if (active < 0 || p->GetSmoothTabPages(active) != this || p->TabSettings()->GetTabHeight(active) <= 0)
        return;
    // The line is one pixel wider than the fill's border so it covers it.
    const REAL w = REAL(f->BorderWidth() + 1);
    // Top and left edges meet the fill's start colour; right and bottom meet its end colour when
    // it has a gradient, e.g. a vertical gradient with tabs at the bottom draws in ColorTo at
    // OpacityTo.
    const TColor endColor = (f->GradientType() != gtSolid && f->ColorTo() != clNone) ? f->ColorTo() : f->Color();
    const uint8_t endOpacity = (f->GradientType() != gtSolid && f->ColorTo() != clNone) ? f->OpacityTo() : f->Opacity();
    TGPPen startPen(MakeAlphaColor(f->Opacity(), f->Color()), w);
    TGPPen endPen(MakeAlphaColor(endOpacity, endColor), w);
    // With a bevel the line stops one pixel short at each end, leaving the bevel's corners.
    const int b = FTabAppearance->Bevel() ? 1 : 0;
    const TRect T = p->GetTabRect(active);
    // Tab x positions are in pager coordinates and the page starts PageMargin pixels in, hence the
    // -M.
    const int M = p->PageMargin();
    const bool plain = f->GradientType() == gtSolid || f->ColorTo() == clNone;
    const REAL cw = REAL(Width()), ch = REAL(Height());
    // The line is drawn only where the fill's colour is constant along that edge: a top edge under
    // a horizontal gradient would change colour along it, so nothing is drawn.
    if (p->TabsOnTop() && (plain || f->GradientType() == gtVertical))
        g->DrawLine(&startPen, REAL(T.Left + b - M), 0, REAL(T.Right - M - b), 0);
    else if (p->TabsOnLeft() && (plain || f->GradientType() == gtHorizontal))
        g->DrawLine(&startPen, 0, REAL(T.Top + b), 0, REAL(T.Bottom - b));
    else if (p->TabsOnRight() && (plain || f->GradientType() == gtHorizontal))
        g->DrawLine(&endPen, cw - 1, REAL(T.Top + b), cw - 1, REAL(T.Bottom - b));
    else if (p->TabsOnBottom() && (plain || f->GradientType() == gtVertical))
        g->DrawLine(&endPen, REAL(T.Left + b - M), ch - 1, REAL(T.Right - b), ch - 1);
}

namespace {

struct TPageStyle {
    TColor Color, ColorDown, ColorDisabled, ColorHot;
    TColor Page, PageTo, PageMirror, PageMirrorTo, PageBorder;
};

// Tab and page colours by style; only the default (Luna) scheme is given exactly, the
// others follow the pager's scheme of the same name.
TPageStyle StyleColors(TSmStyle s)
{
    // Windows 8 and the three Office 2013 styles share one set; every style not listed takes the
    // default.
    switch (s) {
    case tsOffice2003Blue: return {0xFCE1CB, 0xAAD9FF, 0xE0E0E0, clWhite, 0xFCE1CB, 0xE0A57D, clNone, clNone, 0x962D00};
    case tsOffice2003Silver:
        return {0xECE2E1, 0xAAD9FF, 0xE0E0E0, clWhite, 0xECE2E1, 0xB39698, clNone, clNone, 0x947C7C};
    case tsOffice2003Olive:
        return {0xCFF0EA, 0xAAD9FF, 0xE0E0E0, clWhite, 0xCFF0EA, 0x8CC0B1, clNone, clNone, 0x588060};
    case tsOffice2003Classic:
        return {clWhite, 0xB59285, 0xE0E0E0, clWhite, clWhite, 0xC9D1D5, clNone, clNone, 0x808080};
    case tsOffice2007Obsidian:
        return {0xF2F1F0, 0xAAD9FF, 0xE0E0E0, clWhite, 0xF9F8F8, 0xE4E2DF, 0xD1CBC7, 0xE2DEDB, 0};
    case tsOffice2007Silver: return {0xF9F5F3, 0xAAD9FF, 0xE0E0E0, clWhite, 0xFAEEEB, 0xE5DBD7, 0xE2D8D4, 0xD1C7C5, 0};
    case tsWindowsXP: return {clWhite, 0xB59285, 0xE0E0E0, clWhite, clWhite, clBtnFace, clNone, clNone, 0};
    case tsWindows8:
    case tsOffice2013White:
    case tsOffice2013LightGray:
    case tsOffice2013Gray: return {0xF7F6F5, 0xF7E0C9, 0xEEEEEE, 0xF7EFE8, clWhite, clWhite, clNone, clNone, 0xE4E3E2};
    default: return {0xFFEFE3, 0xAAD9FF, 0xFFD1AD, clWhite, 0xF3E5DA, 0xF0DED0, 0xEDD9C8, 0xFFF4E3, 0xFFD1AD};
    }
}

}  // namespace

void TSmoothTabPage::SetComponentStyle(TSmStyle AStyle)
{
    // Rounding and layout are reset first, so even tsCustom leaves an eight-pixel rounded,
    // non-simple face while keeping its colours.
    FMetroStyle = false;
    TSmoothTabAppearance* t = FTabAppearance.get();
    t->Appearance()->SetSimpleLayout(false);
    t->Appearance()->SetRounding(8);
    if (AStyle == tsCustom)
        return;
    const TPageStyle c = StyleColors(AStyle);
    t->SetColor(c.Color);
    t->SetColorDown(c.ColorDown);
    // Selected tabs take the pressed colour.
    t->SetColorSelected(c.ColorDown);
    t->SetColorDisabled(c.ColorDisabled);
    t->SetColorHot(c.ColorHot);
    // The normal bevel: a fixed colour for Office 2003 Blue, the page border for Luna so tab
    // outline and page border match, else the tab's own face colour.
    t->SetBevelColor(AStyle == tsOffice2003Blue       ? TColor(0x962D00)
                         : AStyle == tsOffice2007Luna ? c.PageBorder
                                                      : c.Color);
    // Read back after the set above, so the other bevel states follow the new normal bevel, except
    // under Luna, which gives them one fixed colour.
    const TColor others = AStyle == tsOffice2007Luna ? TColor(0xFDEADA) : t->BevelColor();
    t->SetBevelColorDown(others);
    t->SetBevelColorSelected(others);
    t->SetBevelColorHot(others);
    t->SetBevelColorDisabled(others);
    TGDIPFill* f = FPageAppearance.get();
    f->SetColor(c.Page);
    f->SetColorTo(c.PageTo);
    f->SetColorMirror(c.PageMirror);
    f->SetColorMirrorTo(c.PageMirrorTo);
    f->SetBorderColor(c.PageBorder);
    f->SetGradientMirrorType(gtVertical);
    // Relies on enum order: every style from tsOffice2013White on gets the flat, square face.
    if (AStyle == tsWindows8 || AStyle >= tsOffice2013White) {
        t->Appearance()->SetSimpleLayout(true);
        t->Appearance()->SetRounding(0);
    }
}

void TSmoothTabPage::SetColorTones(const TColorTones& ATones)
{
    // Metro mode: the pager draws this page's tab unrounded.
    FMetroStyle = true;
    Font()->SetName(DefaultFontName());
    Font()->SetColor(ATones.Background.TextColor);
    TSmoothTabAppearance* t = FTabAppearance.get();
    t->Appearance()->SetSimpleLayout(true);
    TGDIPFill* f = FPageAppearance.get();
    // All four fill stops take one colour, so the page is flat.
    f->SetColor(ATones.Background.BrushColor);
    f->SetColorTo(ATones.Background.BrushColor);
    f->SetColorMirror(ATones.Background.BrushColor);
    f->SetColorMirrorTo(ATones.Background.BrushColor);
    f->SetBorderColor(ATones.Background.BorderColor);
    t->Appearance()->Font()->SetColor(ATones.Background.TextColor);
    // Each state's bevel matches its face; normal, pressed and selected, disabled and hot map to
    // the Background, Selected, Disabled and Hover tones.
    t->SetColor(ATones.Background.BrushColor);
    t->SetBevelColor(ATones.Background.BrushColor);
    t->SetColorDown(ATones.Selected.BrushColor);
    t->SetColorSelected(ATones.Selected.BrushColor);
    t->SetBevelColorDown(ATones.Selected.BrushColor);
    t->SetBevelColorSelected(ATones.Selected.BrushColor);
    t->SetColorDisabled(ATones.Disabled.BrushColor);
    t->SetBevelColorDisabled(ATones.Disabled.BrushColor);
    t->SetColorHot(ATones.Hover.BrushColor);
    t->SetBevelColorHot(ATones.Hover.BrushColor);
    t->SetColorTextHot(ATones.Hover.TextColor);
    t->SetColorTextSelected(ATones.Selected.TextColor);
    t->SetColorTextDisabled(ATones.Disabled.TextColor);
}

}  // namespace dcs::smooth
