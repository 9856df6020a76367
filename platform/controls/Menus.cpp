/*
 * Implements popup menus: a TMenuItem tree hangs from a TPopupMenu's root item and is shown as one
 * TPopupMenuWindow per open level. Popup shows level 0, which takes the activation, the focus and
 * the mouse capture. The windows' WndProc hands the first level's keys and every level's mouse
 * messages to the menu, whose KeyDown, MouseMessage and Pick move the selection and open or close
 * deeper levels through OpenLevel and CloseLevelsFrom. A pick closes the menu and posts
 * CM_MENUPICK, so RunPicked runs OnClick later from the message loop. Item setters report through
 * Changed to ItemsChanged; FChanging and the module-wide OpenMenu are the state these calls share.
 */
#include "platform/controls/Menus.h"

#include "platform/controls/Forms.h"
#include "platform/controls/HintWindow.h"
#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"

#include <algorithm>

namespace dcs {

namespace {

// Posted to the first level's window once a pick has closed the menu: the item's
// OnClick runs from the message loop, with the menu's windows no longer in use (the
// handler may free the menu).
constexpr UINT CM_MENUPICK = CM_BASE + 41;

// These pixel sizes fix a layout that Measure, ItemRect, PaintWindow and OpenLevel all rely on; a
// caption starts at kFrame + kCheckW, so they must change together.
constexpr int kFrame = 1;     // the border
constexpr int kPadY = 2;      // above the first item and below the last
constexpr int kCheckW = 22;   // the check mark's column; the caption starts after it
constexpr int kArrowW = 18;   // the sub-menu arrow's column
constexpr int kLineH = 8;     // a separator's height
constexpr int kTextGap = 8;   // between the caption and the arrow's column

TPopupMenu* OpenMenu = nullptr;  // at most one menu is open at a time

// Decides whether an item draws an arrow and opens a level, and whether Popup shows anything at
// all.
bool HasVisibleItems(const TMenuItem* Item)
{
    for (int i = 0; i < Item->Count(); ++i)
        if (Item->Items(i)->Visible())
            return true;
    return false;
}

// Separators and hidden items can be reached neither by the arrow keys nor by the mouse.
bool Selectable(const TMenuItem* Item) { return Item->Visible() && !Item->IsLine(); }

// Depth-first search by pointer through Root and all its descendants.
bool InTree(const TMenuItem* Root, const TMenuItem* Item)
{
    if (Root == Item)
        return true;
    for (int i = 0; i < Root->Count(); ++i)
        if (InTree(Root->Items(i), Item))
            return true;
    return false;
}

}  // namespace

// One open level of a popup menu: a hint-like popup (borderless, off the screen's list,
// shown without taking the desktop's activation) in the menu colours. The first level
// receives the keyboard and (by its capture) the mouse for all levels and hands them to
// the menu.
class TPopupMenuWindow : public THintWindow {
    DCS_CLASS(TPopupMenuWindow, THintWindow)

    explicit TPopupMenuWindow(TComponent* AOwner) : THintWindow(AOwner)
    {
        SetDefaultColor(clMenu);
        Font()->SetColor(clMenuText);
    }

    // Null once the menu is destroyed; WndProc then falls back to the hint window's own handling.
    TPopupMenu* Menu = nullptr;
    // The window's index in the menu's FLevels, set once by Level; only level 0 acts on keys,
    // capture, focus and activation.
    int Level = 0;
    TMenuItem* Items = nullptr;  // whose sub-items this level shows
    int Selected = -1;           // index among Items' sub-items; -1: none

    // Measured on a scratch canvas with the window's font: the height of "Wg" plus 6 pixels.
    int ItemHeight()
    {
        TCanvas measure;
        measure.Font()->Assign(Font());
        return measure.TextHeight("Wg") + 6;
    }
    // Width is 2*kFrame + kCheckW + widest caption + kTextGap + kArrowW, so a widest caption of
    // 100 gives 150; height is 2*(kFrame + kPadY) plus each visible row, so two rows of 20 and a
    // separator give 6 + 20 + 20 + 8 = 54.
    TSize Measure()
    {
        TCanvas measure;
        measure.Font()->Assign(Font());
        int textW = 0, h = 2 * (kFrame + kPadY);
        const int rowH = ItemHeight();
        for (int i = 0; i < Items->Count(); ++i) {
            TMenuItem* it = Items->Items(i);
            if (!it->Visible())
                continue;
            h += it->IsLine() ? kLineH : rowH;
            if (!it->IsLine())
                textW = std::max(textW, measure.TextWidth(StripHotkey(it->Caption())));
        }
        return {2 * kFrame + kCheckW + textW + kTextGap + kArrowW, h};
    }
    // The item's row in client coordinates; empty for a hidden one.
    TRect ItemRect(int Index)
    {
        const int rowH = ItemHeight();
        // Rows stack from y = 3 over visible items only, in Measure's order and heights, so with
        // rows of 20 the second visible row spans 23 to 43. A hidden or out-of-range index falls
        // through to the empty rect.
        int y = kFrame + kPadY;
        for (int i = 0; i < Items->Count(); ++i) {
            TMenuItem* it = Items->Items(i);
            if (!it->Visible())
                continue;
            const int h = it->IsLine() ? kLineH : rowH;
            if (i == Index)
                return {kFrame, y, Width() - kFrame, y + h};
            y += h;
        }
        return {};
    }
    // The selectable item under P (client coordinates), or -1.
    int ItemAt(TPoint P)
    {
        // A separator never matches, so hovering one sets the selection to -1 in MouseMessage.
        for (int i = 0; i < Items->Count(); ++i)
            if (Selectable(Items->Items(i)) && ItemRect(i).Contains(P))
                return i;
        return -1;
    }

    void WndProc(TMessage& M) override
    {
        if (!Menu) {
            THintWindow::WndProc(M);
            return;
        }
        // Only the first level holds the focus and the capture, so only its key, capture, focus
        // and activation messages act; on deeper levels they are dropped.
        const bool first = Level == 0;
        switch (M.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // KeyDown works on the deepest open level, not on this window.
            if (first)
                Menu->KeyDown(M.WParam);
            return;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR: return;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP:
            // The capture sends all mouse input to the first level even over another level, so the
            // point is made screen-relative and MouseMessage finds the level itself.
            Menu->MouseMessage(M.Msg, ClientToScreen({GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)}));
            return;
        case WM_CAPTURECHANGED:
            // LParam is the window taking the capture; losing it to any other window closes the
            // menu, while capture moves made by Popup and Close are ignored through FChanging.
            if (first && !Menu->FChanging && static_cast<HWND>(M.LParam) != FHandle)
                Menu->CloseMenu();
            return;
        case WM_KILLFOCUS: {
            // WParam is the window receiving the focus; a move to another level of this menu keeps
            // it open.
            HWND to = static_cast<HWND>(M.WParam);
            bool ours = false;
            for (int i = 0; i < Menu->FOpenLevels; ++i)
                ours = ours || Menu->FLevels[size_t(i)]->FHandle == to;
            if (first && !Menu->FChanging && !ours)
                Menu->Close(false);  // the focus stays where it went
            return;
        }
        case WM_ACTIVATE:
            // A zero WParam means this window is being deactivated, so the whole menu closes.
            if (first && !M.WParam && !Menu->FChanging)
                Menu->CloseMenu();
            return;
        case WM_SETFOCUS: return;  // no control of a form takes it
        // The item pointer travels in LParam; RunPicked checks it against the tree before using
        // it.
        case CM_MENUPICK: Menu->RunPicked(reinterpret_cast<TMenuItem*>(M.LParam)); return;
        default: THintWindow::WndProc(M);
        }
    }

protected:
    void PaintWindow(TCanvas& C) override
    {
        // The background and the shadow frame are drawn even without Items, as for a detached
        // window.
        const TRect r = ClientRect();
        C.Brush.Color = clMenu;
        C.FillRect(r);
        C.Brush.Color = clBtnShadow;
        C.FrameRect(r);
        if (!Items)
            return;
        // Transparent text lets a selected row's highlight fill show behind the caption.
        C.Brush.Style = bsClear;
        const int textH = C.TextHeight("Wg");
        for (int i = 0; i < Items->Count(); ++i) {
            TMenuItem* it = Items->Items(i);
            if (!it->Visible())
                continue;
            const TRect row = ItemRect(i);
            const int mid = (row.Top + row.Bottom) / 2;
            if (it->IsLine()) {
                C.Pen.Width = 1;
                C.Pen.Color = clBtnShadow;
                // A separator is a shadow line with a highlight line just below it, inset from
                // both sides.
                C.MoveTo(row.Left + 4, mid - 1);
                C.LineTo(row.Right - 5, mid - 1);
                C.Pen.Color = clBtnHighlight;
                C.MoveTo(row.Left + 4, mid);
                C.LineTo(row.Right - 5, mid);
                continue;
            }
            const bool selected = i == Selected;
            if (selected) {
                C.Brush.Style = bsSolid;
                C.Brush.Color = clHighlight;
                C.FillRect(row);
                C.Brush.Style = bsClear;
            }
            // Disabled wins over selected: a disabled row under the highlight still draws in grey.
            const TColor ink = !it->Enabled() ? clGrayText : selected ? clHighlightText : clMenuText;
            if (it->Checked()) {
                // Two strokes 2 pixels wide from (x, mid): 3 down and right, then 7 up and right.
                const int x = row.Left + 6;
                C.Pen.Width = 2;
                C.Pen.Color = ink;
                C.MoveTo(x, mid);
                C.LineTo(x + 3, mid + 3);
                C.LineTo(x + 9, mid - 4);
            }
            C.Font()->SetColor(ink);
            C.TextOut(kFrame + kCheckW, row.Top + (row.Height() - textH) / 2, StripHotkey(it->Caption()));
            // The arrow is 4 vertical strokes, each one pixel further right and shorter than the
            // last, forming a triangle pointing right.
            if (HasVisibleItems(it)) {
                C.Pen.Width = 1;
                C.Pen.Color = ink;
                const int x = row.Right - kArrowW / 2 - 2;
                for (int k = 0; k < 4; ++k) {
                    C.MoveTo(x + k, mid - 3 + k);
                    C.LineTo(x + k, mid + 4 - k);
                }
            }
        }
    }
};

// ---------------------------------------------------------------------------------
// TMenuItem

void TMenuItem::DeclareProperties(TClassBuilder<TMenuItem>& P)
{
    P.String("Caption", &TMenuItem::FCaption, &TMenuItem::SetCaption);
    P.Boolean("Checked", &TMenuItem::FChecked, &TMenuItem::SetChecked).Default(false);
    P.Boolean("Enabled", &TMenuItem::FEnabled, &TMenuItem::SetEnabled).Default(true);
    P.Boolean("Visible", &TMenuItem::FVisible, &TMenuItem::SetVisible).Default(true);
    P.Event("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
    // Taken from the back: each child's destructor calls Remove on this item, which erases it, so
    // the loop ends when FItems is empty.
    while (!FItems.empty())
        Free(FItems.back());  // each leaves this list as it goes
    // Leaving the parent is a structure change, which closes an open menu.
    if (FParent)
        FParent->Remove(this);
}

void TMenuItem::SetCaption(const std::string& V)
{
    if (V == FCaption)
        return;
    // Only becoming or ceasing to be a separator changes row heights and selectability: "Open" to
    // "Save" repaints, "Open" to "-" closes an open menu.
    const bool structure = IsLine() != (V == "-");
    FCaption = V;
    Changed(structure);
}

void TMenuItem::SetChecked(bool V)
{
    if (V != FChecked) {
        FChecked = V;
        Changed(false);
    }
}

void TMenuItem::SetEnabled(bool V)
{
    if (V != FEnabled) {
        FEnabled = V;
        Changed(false);
    }
}

void TMenuItem::SetVisible(bool V)
{
    if (V != FVisible) {
        FVisible = V;
        // Visibility changes the rows, so it counts as a structure change.
        Changed(true);
    }
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (!Item || Item == this)
        return;
    // Climbs from this item: inserting one of its ancestors would make a cycle, so it throws
    // before anything moves.
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == Item)
            throw EInvalidOperation("A menu item cannot hold itself");
    // Removing first lets an item be moved within the same parent; the clamp then uses the
    // shortened count.
    if (Item->FParent)
        Item->FParent->Remove(Item);
    // An out-of-range index is clamped: -3 becomes 0 and Count() + 5 becomes Count().
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    Changed(true);
}

void TMenuItem::Remove(TMenuItem* Item)
{
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    Item->FParent = nullptr;
    Changed(true);
}

TPopupMenu* TMenuItem::GetParentMenu() const
{
    // Only a root can carry FMenu, so the walk climbs to the top; a loose tree gives null.
    const TMenuItem* root = this;
    while (root->FParent)
        root = root->FParent;
    return root->FMenu;
}

void TMenuItem::Changed(bool Structure)
{
    if (TPopupMenu* m = GetParentMenu())
        m->ItemsChanged(Structure);
}

void TMenuItem::Click()
{
    if (FEnabled && OnClick)
        OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const
{
    // A first-level item names the menu, a deeper one its parent item; an item in no tree gives
    // null.
    if (FParent && FParent->FMenu)
        return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value)
{
    // Given the menu, the item joins its root item, that is the first level.
    if (auto* menu = As<TPopupMenu>(Value))
        menu->Items()->Add(this);
    else if (auto* item = As<TMenuItem>(Value))
        item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Lists only direct sub-items owned by Root.
    for (TMenuItem* i : FItems)
        if (i->Owner() == Root)
            Proc(i);
}

// ---------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(Create<TMenuItem>(nullptr))
{
    // Marking the root ties every item of the tree to this menu through GetParentMenu.
    FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu()
{
    if (OpenMenu == this)
        OpenMenu = nullptr;
    // The windows are freed after this body with the menu's components, so they are cut loose:
    // with Menu null they act as plain hint windows, with Items null they paint no rows.
    for (TPopupMenuWindow* w : FLevels) {
        w->Menu = nullptr;  // the windows go after the items, with the menu's components
        w->Items = nullptr;
    }
    // Unmarked before the items are freed, so their destructors report no change to this menu.
    FItems->FMenu = nullptr;
    FItems.reset();
}

void TPopupMenu::BeforeDestruction()
{
    // Closing here, while the menu and its windows still work, deals with the capture and the
    // activation before destruction goes on.
    CloseMenu();
    TComponent::BeforeDestruction();
}

void TPopupMenu::SetPopupComponent(TComponent* V)
{
    FPopupComponent = V;
    // FreeNotification lets Notification clear the pointer when that component is freed.
    if (V)
        V->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FPopupComponent)
        FPopupComponent = nullptr;
}

void TPopupMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

TCustomForm* TPopupMenu::LevelWindow(int Index) const
{
    return Index >= 0 && Index < FOpenLevels ? FLevels[size_t(Index)] : nullptr;
}

TRect TPopupMenu::ItemBounds(const TMenuItem* Item) const
{
    // Only open levels are searched, and a hidden item has no row; the client rect is shifted by
    // the window's position to screen coordinates.
    for (int l = 0; l < FOpenLevels; ++l) {
        TPopupMenuWindow* w = FLevels[size_t(l)];
        for (int i = 0; i < w->Items->Count(); ++i)
            if (w->Items->Items(i) == Item && Item->Visible())
                return w->ItemRect(i).Offset(w->Left(), w->Top());
    }
    return {};
}

TPopupMenuWindow* TPopupMenu::Level(int Index)
{
    // Windows are created on demand and kept after closing, so FLevels can be longer than
    // FOpenLevels.
    while (int(FLevels.size()) <= Index) {
        auto* w = Create<TPopupMenuWindow>(this);
        w->Menu = this;
        w->Level = int(FLevels.size());
        FLevels.push_back(w);
    }
    return FLevels[size_t(Index)];
}

void TPopupMenu::ItemsChanged(bool Structure)
{
    // Changes while closed, or while the menu itself is opening or closing, are ignored.
    if (!IsOpen() || FChanging)
        return;
    if (Structure) {
        CloseMenu();  // the open levels' rows no longer match their items
        return;
    }
    for (int i = 0; i < FOpenLevels; ++i)
        FLevels[size_t(i)]->Invalidate();
}

void TPopupMenu::Popup(int X, int Y)
{
    // Closing another open menu keeps at most one open; closing this one resets a menu popped up
    // while already open.
    if (OpenMenu && OpenMenu != this)
        OpenMenu->CloseMenu();
    CloseMenu();
    if (!HasVisibleItems(FItems.get()))
        return;
    // FChanging stays set until activation, focus and capture have moved, so the messages those
    // moves send change nothing.
    FChanging = true;
    // Close gives the activation and the focus back to these.
    FPrevActive = GetActiveWindow();
    FPrevFocus = GetFocus();
    TPopupMenuWindow* w = Level(0);
    w->Items = FItems.get();
    w->Selected = -1;
    const TSize size = w->Measure();
    // Where the work area ends, the menu opens on the other side of the point.
    const TRect work = GetWorkArea();
    // Example: X = 1800, a width of 150 and a work area ending at 1920 give 1950 > 1920, so x
    // becomes 1650; FitInWorkArea then shifts whatever still sticks out.
    int x = X, y = Y;
    if (x + size.cx > work.Right)
        x -= size.cx;
    if (y + size.cy > work.Bottom)
        y -= size.cy;
    const TRect at = FitInWorkArea(TRect::Bounds(x, y, size.cx, size.cy));
    w->SetBounds(at.Left, at.Top, at.Width(), at.Height());
    FOpenLevels = 1;
    OpenMenu = this;
    w->Show();
    // This is why the first level alone receives the keys and all mouse input.
    SetActiveWindow(w->Handle());
    dcs::SetFocus(w->Handle());
    SetCapture(w->Handle());
    FChanging = false;
    w->PaintNow();
}

void TPopupMenu::OpenLevel(int Index, TMenuItem* Parent)
{
    // Deeper levels close first, so a level opens only directly below the deepest open one.
    CloseLevelsFrom(Index);
    if (Index < 1 || Index > FOpenLevels || !HasVisibleItems(Parent))
        return;
    TPopupMenuWindow* above = FLevels[size_t(Index - 1)];
    const int row = int(std::find(above->Items->FItems.begin(), above->Items->FItems.end(), Parent) -
                        above->Items->FItems.begin());
    TPopupMenuWindow* w = Level(Index);
    w->Items = Parent;
    w->Selected = -1;
    const TSize size = w->Measure();
    const TRect outer = above->BoundsRect();
    const TRect work = GetWorkArea();
    // The sub-level overlaps the level above by one frame pixel, on the right or, without room
    // there, on the left.
    int x = outer.Right - kFrame;
    if (x + size.cx > work.Right)
        x = outer.Left - size.cx + kFrame;  // no room on the right: on the left
    // Aligns the sub-level's first row with the parent's row: a parent row at client y 43 in a
    // level whose top is 200 gives y = 240, and the first row, 3 pixels down, lands at 243.
    const int y = outer.Top + above->ItemRect(row).Top - kPadY - kFrame;
    const TRect at = FitInWorkArea(TRect::Bounds(x, y, size.cx, size.cy));
    w->SetBounds(at.Left, at.Top, at.Width(), at.Height());
    FOpenLevels = Index + 1;
    w->Show();
    w->PaintNow();
}

void TPopupMenu::CloseLevelsFrom(int Index)
{
    // Hides levels from the deepest up; a negative Index closes all. Windows are kept for reuse by
    // Level.
    while (FOpenLevels > std::max(Index, 0)) {
        TPopupMenuWindow* w = FLevels[size_t(--FOpenLevels)];
        w->Hide();
        w->Items = nullptr;
        w->Selected = -1;
    }
}

void TPopupMenu::CloseMenu() { Close(true); }

void TPopupMenu::Close(bool GiveFocusBack)
{
    // FChanging stops re-entry from the capture, focus and activation messages this method causes.
    if (!IsOpen() || FChanging)
        return;
    FChanging = true;
    if (OpenMenu == this)
        OpenMenu = nullptr;
    HWND first = FLevels[0]->Handle();
    // Whether the first level is still active tells whether another window took the activation.
    const bool active = GetActiveWindow() == first;
    if (GetCapture() == first)
        ReleaseCapture();
    // Unless another window took the activation, it goes back where it came from.
    if (active && !ComponentState().Contains(csDestroying)) {
        if (IsWindow(FPrevActive))
            SetActiveWindow(FPrevActive);
        // The focus goes back only to a window that still exists and is visible, and never on
        // Close(false).
        if (GiveFocusBack && IsWindow(FPrevFocus) && IsWindowVisible(FPrevFocus))
            dcs::SetFocus(FPrevFocus);
    }
    CloseLevelsFrom(0);
    // If nothing took the activation, the hidden first level is not left active.
    if (GetActiveWindow() == first)
        SetActiveWindow(0);
    FChanging = false;
}

void TPopupMenu::KeyDown(WPARAM Key)
{
    const int at = FOpenLevels - 1;
    TPopupMenuWindow* w = FLevels[size_t(at)];
    const int n = w->Items->Count();
    switch (Key) {
    case VK_UP:
    case VK_DOWN: {
        // Up steps by n-1, one step back modulo n: with n = 4 and item 0 selected, Up gives (0 +
        // 3) % 4 = 3.
        const int step = Key == VK_DOWN ? 1 : n - 1;
        // With nothing selected the start sits one step before the key's first target, so Down
        // lands on item 0 and Up on item n-1.
        int i = w->Selected < 0 ? (Key == VK_DOWN ? n - 1 : 0) : w->Selected;
        // At most n steps; if no item is selectable the selection stays as it was.
        for (int k = 0; k < n; ++k) {
            i = (i + step) % n;
            if (Selectable(w->Items->Items(i))) {
                w->Selected = i;
                break;
            }
        }
        w->Invalidate();
        return;
    }
    case VK_RIGHT:
        // Right only opens a sub-menu, and Pick with SelectFirst also selects its first item.
        if (w->Selected >= 0 && HasVisibleItems(w->Items->Items(w->Selected)))
            Pick(at, w->Selected, true);
        return;
    case VK_LEFT:
        if (at > 0)
            CloseLevelsFrom(at);
        return;
    case VK_ESCAPE:
        if (at > 0)
            CloseLevelsFrom(at);
        else
            CloseMenu();
        return;
    case VK_RETURN:
        // On an item with sub-items Enter acts like Right; on a leaf it picks it.
        if (w->Selected >= 0)
            Pick(at, w->Selected, true);
        return;
    default: return;
    }
}

void TPopupMenu::MouseMessage(UINT Msg, TPoint Screen)
{
    int at = -1, index = -1;
    // Searches from the deepest level up; index is -1 over a separator, a hidden row or the frame.
    for (int i = FOpenLevels - 1; i >= 0 && at < 0; --i) {
        TPopupMenuWindow* w = FLevels[size_t(i)];
        if (w->BoundsRect().Contains(Screen)) {
            at = i;
            index = w->ItemAt(w->ScreenToClient(Screen));
        }
    }
    switch (Msg) {
    case WM_MOUSEMOVE: {
        if (at < 0)
            return;
        TPopupMenuWindow* w = FLevels[size_t(at)];
        // Moving within the same row keeps its open sub-menu.
        if (index == w->Selected)
            return;
        w->Selected = index;
        w->Invalidate();
        CloseLevelsFrom(at + 1);
        if (index >= 0)
            OpenLevel(at + 1, w->Items->Items(index));  // shows it when the item has sub-items
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        // A press inside a level does nothing; items are picked on release.
        if (at < 0)
            CloseMenu();  // a press outside every level
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Only left and right releases over a selectable row pick; a release outside every level
        // is ignored.
        if (at >= 0 && index >= 0)
            Pick(at, index, false);
        return;
    default: return;
    }
}

void TPopupMenu::Pick(int At, int Index, bool SelectFirst)
{
    TPopupMenuWindow* w = FLevels[size_t(At)];
    TMenuItem* item = w->Items->Items(Index);
    w->Selected = Index;
    w->Invalidate();
    if (HasVisibleItems(item)) {
        // The sub-level is not rebuilt when it already shows this item's sub-items.
        if (At + 1 >= FOpenLevels || FLevels[size_t(At + 1)]->Items != item)
            OpenLevel(At + 1, item);
        // KeyDown now works on the new sub-level; VK_DOWN with nothing selected picks its first
        // selectable item.
        if (SelectFirst && At + 1 < FOpenLevels)
            KeyDown(VK_DOWN);  // the sub-menu's first item
        return;
    }
    // A disabled leaf is selected but not picked, and the menu stays open.
    if (!item->Enabled())
        return;
    // Read before CloseMenu; the window is only hidden and keeps its Menu, so the posted message
    // reaches WndProc, which calls RunPicked.
    HWND first = FLevels[0]->Handle();
    CloseMenu();
    PostMessage(first, CM_MENUPICK, 0, reinterpret_cast<LPARAM>(item));
}

void TPopupMenu::RunPicked(TMenuItem* Item)
{
    // The item may have been freed or moved elsewhere since it was picked.
    if (InTree(FItems.get(), Item))
        Item->Click();
}

}  // namespace dcs
