/*
 * Tests the popup menus on a headless GUI. The `Menus` fixture builds a form with a focusable
 * panel that holds a popup menu of named items, and each item's OnClick adds its name to `Log`.
 * The helpers turn a string of steps into keys, hovers and clicks at item centres, then pump
 * messages so queued work runs before the checks. The tests cover walking and picking by key and
 * mouse, which menu a right click or the menu key shows, placement at the work area's edges,
 * freeing controls, menus and items, other windows taking activation, focus or capture, a stored
 * form read and written back, and the painted pixels.
 */
#include "testing/HeadlessGui.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <cairo.h>

#include <cstdlib>
#include <sstream>

namespace dcs {
namespace {

using testing::Add;

}  // namespace

// A window whose stored form holds a menu with a handler bound by name.
class TStoredMenuForm : public TForm {
    DCS_CLASS(TStoredMenuForm, TForm)

    explicit TStoredMenuForm(TComponent* O) : TForm(O)
    {
        // The stored form below has `OnClick = OpenClick`, and reading it binds that name to this
        // handler; each call adds one to `Opened`, which the test checks after clicking the item.
        RegisterMethod("OpenClick", TNotifyEvent([this](TObject*) { ++Opened; }));
    }
    int Opened = 0;
};

namespace {

// A form with a focusable panel that holds a menu:
//   Open | ---- | Disabled | Recent > (One, Two) | Checked (ticked) | Hidden (not shown)
class Menus : public testing::HeadlessGui {
protected:
    // Every test starts from this state: the menu is closed, attached to the panel, and the panel
    // has the focus.
    void SetUp() override
    {
        HeadlessGui::SetUp();
        F = MakeForm(400, 300);
        Panel = Add<TPanel>(F, "panel", TRect::Bounds(20, 20, 200, 150));
        // The panel needs a tab stop so it can take the focus at the end of SetUp, and the tests
        // expect the focus to come back to it whenever a menu closes.
        Panel->SetTabStop(true);
        Menu = Create<TPopupMenu>(F);
        Menu->SetName("menu");
        auto item = [&](TMenuItem* Parent, const char* Name, const char* Caption) {
            // Items are owned by the form, not by the menu, so `Item()` can find them by name
            // through `F->FindComponent`; `Parent->Add` is what places them in the menu tree.
            auto* i = Create<TMenuItem>(F);
            i->SetName(Name);
            i->SetCaption(Caption);
            // Tests compare `Log` with the expected pick, so one entry means one OnClick ran.
            i->OnClick = [this](TObject* S) { Log.push_back(static_cast<TComponent*>(S)->Name()); };
            Parent->Add(i);
            return i;
        };
        // The caption "-" on N1 below makes that item a separator line, which keys and clicks
        // cannot pick.
        Open = item(Menu->Items(), "Open", "&Open");
        item(Menu->Items(), "N1", "-");
        item(Menu->Items(), "Disabled", "Disabled")->SetEnabled(false);
        Recent = item(Menu->Items(), "Recent", "Recent");
        item(Recent, "One", "One");
        Two = item(Recent, "Two", "Two");
        item(Menu->Items(), "Checked", "Checked")->SetChecked(true);
        item(Menu->Items(), "Hidden", "Hidden")->SetVisible(false);
        Panel->SetPopupMenu(Menu);
        Panel->SetFocus();
        // Runs the pending messages from the focus change before any test begins.
        Pump();
    }
    TMenuItem* Item(const std::string& Name) { return As<TMenuItem>(F->FindComponent(Name)); }
    TPoint Centre(const std::string& Name)
    {
        // An item on a level that is not open, or a hidden item, has empty bounds; this records a
        // failure but still returns a point.
        TRect r = Menu->ItemBounds(Item(Name));
        EXPECT_FALSE(r.IsEmpty()) << Name << " is not shown";
        // Integer midpoint, e.g. bounds 2,20,150,40 give 76,30.
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void RightClick(TPoint P)
    {
        // The pointer moves there first, then comes the press and the release; the test expects
        // the press outside an open menu to close it and the release to open the menu under the
        // pointer.
        DeliverMouse(F->Handle(), WM_MOUSEMOVE, P);
        DeliverMouse(F->Handle(), WM_RBUTTONDOWN, P, MK_RBUTTON);
        DeliverMouse(F->Handle(), WM_RBUTTONUP, P);
        Pump();
    }
    // Runs "down", "up", "left", "right", "enter", "esc", "hover:<item>", "click:<item>",
    // "press:<item>" (a press and release on it), "outside" (a press away from the menu).
    void Run(const std::string& Steps)
    {
        std::istringstream in(Steps);
        std::string s;
        // Tokens are split on whitespace, and the argument is the text after the first colon, so
        // "click:Two" gives "Two" and plain keys give "".
        while (in >> s) {
            const std::string arg = s.find(':') == std::string::npos ? "" : s.substr(s.find(':') + 1);
            if (s == "down")
                Key(VK_DOWN);
            else if (s == "up")
                Key(VK_UP);
            else if (s == "left")
                Key(VK_LEFT);
            else if (s == "right")
                Key(VK_RIGHT);
            else if (s == "enter")
                Key(VK_RETURN);
            else if (s == "esc")
                Key(VK_ESCAPE);
            else if (s.starts_with("hover:"))
                DeliverMouse(F->Handle(), WM_MOUSEMOVE, Centre(arg));
            else if (s.starts_with("click:"))
                Click(F, Centre(arg));
            else if (s == "outside")
                Click(F, {390, 290});
            else
                ADD_FAILURE() << "unknown step " << s;
        }
        // Pumps once at the end, so the OnClick of a pick made by the last step has run before the
        // caller checks `Log`.
        Pump();
    }

    // The form owns the menu and every item, so freeing it frees them all.
    TForm* F = nullptr;
    TPanel* Panel = nullptr;
    TPopupMenu* Menu = nullptr;
    // Kept for direct use: `Open` and `Recent` for bounds and freeing, and `Two` as a sub-menu
    // item.
    TMenuItem* Open = nullptr;
    TMenuItem* Recent = nullptr;
    TMenuItem* Two = nullptr;
};

TEST_F(Menus, AMenuIsWalkedByKeysAndPickedOrDismissed)
{
    struct {
        const char* Steps;
        const char* Picked;  // "" for none
        // The count of menu levels still open after the steps: 0 when a pick or a dismissal closed
        // the menu, 2 when a sub-menu shows.
        int Levels;          // open afterwards
    } cases[] = {
        {"down enter", "Open", 0},
        {"up enter", "Checked", 0},              // from the end, past the hidden item
        {"down down enter", "", 1},              // the separator is passed; a disabled item is no pick
        {"down down down down down enter", "Open", 0},  // wraps round
        {"down down down right", "", 2},
        {"down down down right down enter", "Two", 0},
        {"down down down enter enter", "One", 0},  // Enter on a sub-menu opens it at its first item
        {"down down down right left", "", 1},
        {"down down down right esc", "", 1},     // Esc closes one level
        {"esc", "", 0},
        {"right left enter", "", 1},             // nothing selected: nothing to open or pick
        {"click:Open", "Open", 0},
        {"click:Disabled", "", 1},
        {"click:N1", "", 1},
        {"hover:Recent click:Two", "Two", 0},
        {"hover:Recent hover:Open", "", 1},      // leaving the item closes its sub-menu
        {"outside", "", 0},
        {"hover:Recent outside", "", 0},
    };
    // Worked case "down down down down down enter": Open, then Disabled (N1 is skipped), Recent,
    // Checked, then Hidden is skipped and the selection wraps to Open, which is picked.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Steps);
        Log.clear();
        Menu->Popup(100, 100);
        ASSERT_TRUE(Menu->IsOpen());
        // When it opens, the menu's first level becomes the active window.
        EXPECT_EQ(GetActiveWindow(), Menu->LevelWindow(0)->Handle());
        Run(c.Steps);
        EXPECT_EQ(Menu->OpenLevels(), c.Levels);
        EXPECT_EQ(Log, *c.Picked ? std::vector<std::string> {c.Picked} : std::vector<std::string> {});
        // Called even when a pick has already closed the menu, so each case starts closed.
        Menu->CloseMenu();
        // Closed, the menu hands the activation, the focus and the mouse back.
        EXPECT_EQ(GetActiveWindow(), F->Handle());
        EXPECT_TRUE(Panel->Focused());
        EXPECT_EQ(GetCapture(), HWND(0));
    }
}

TEST_F(Menus, ARightClickOrTheMenuKeyShowsTheMenuOfTheControlOrOfTheNearestParentWithOne)
{
    // inner covers form points 30..110 by 30..70, so 40,40 falls in it and 120,120 falls in the
    // panel only. The label holds 270,30 and lone holds 300,150, and neither has a menu.
    auto* inner = Add<TPanel>(Panel, "inner", TRect::Bounds(10, 10, 80, 40));
    auto* label = Add<TLabel>(F, "label", TRect::Bounds(250, 20, 60, 20));
    label->SetAutoSize(false);
    label->SetBounds(250, 20, 60, 20);
    auto* lone = Add<TPanel>(F, "lone", TRect::Bounds(250, 100, 100, 100));
    TPopupMenu* formMenu = Create<TPopupMenu>(F);
    auto* only = Create<TMenuItem>(F);
    only->SetCaption("Only");
    formMenu->Items()->Add(only);
    struct {
        TPoint At;
        TPopupMenu* Shown;
        TComponent* For;
    } cases[] = {
        {{120, 120}, Menu, Panel},
        {{40, 40}, Menu, Panel},         // a child without a menu shows its parent's
        {{270, 30}, nullptr, nullptr},   // no menu up to the form
        {{300, 150}, nullptr, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.At.X << "," << c.At.Y);
        RightClick(c.At);
        // Only `Menu` can open in this loop, because `formMenu` is not attached to anything yet.
        ASSERT_EQ(Menu->IsOpen(), c.Shown == Menu);
        if (c.Shown) {
            EXPECT_EQ(Menu->PopupComponent(), c.For);
            EXPECT_EQ(Menu->LevelWindow(0)->BoundsRect().TopLeft(), c.At) << "at the pointer";
        }
        Menu->CloseMenu();
    }
    // The form's own menu serves what has none; a menu opening closes the other.
    F->SetPopupMenu(formMenu);
    RightClick({270, 30});
    EXPECT_TRUE(formMenu->IsOpen());
    EXPECT_EQ(formMenu->PopupComponent(), F);
    RightClick({120, 120});
    EXPECT_FALSE(formMenu->IsOpen()) << "the press outside it closes it";
    EXPECT_TRUE(Menu->IsOpen()) << "and its release opens the menu there";
    EXPECT_EQ(Menu->PopupComponent(), Panel);
    // Only one menu is open at a time, so opening this one closes the panel's menu.
    formMenu->Popup(10, 10);
    EXPECT_FALSE(Menu->IsOpen());
    formMenu->CloseMenu();

    // The menu key opens it at the corner of the control whose menu it is.
    inner->SetTabStop(true);
    inner->SetFocus();
    Key(VK_APPS);
    ASSERT_TRUE(Menu->IsOpen());
    EXPECT_EQ(Menu->PopupComponent(), Panel);
    EXPECT_EQ(Menu->LevelWindow(0)->BoundsRect().TopLeft(), Panel->ClientToScreen({0, 0}));
    Key(VK_ESCAPE);
    EXPECT_TRUE(inner->Focused());

    // OnContextPopup may take the click for itself.
    bool handled = true;
    TPoint seen;
    // The handler sees the point relative to the panel: 120,120 less the panel's 20,20 origin
    // gives 100,100. Setting Handled to true stops the menu from opening.
    Panel->OnContextPopup = [&](TObject*, TPoint P, bool& Handled) {
        seen = P;
        Handled = handled;
    };
    RightClick({120, 120});
    EXPECT_FALSE(Menu->IsOpen());
    EXPECT_EQ(seen, TPoint(100, 100));
    handled = false;
    RightClick({120, 120});
    EXPECT_TRUE(Menu->IsOpen());
    Menu->CloseMenu();
    (void)lone;
}

TEST_F(Menus, TheMenuOpensOnTheOtherSideOfThePointWhereTheWorkAreaEnds)
{
    // Points 5 pixels inside the work area's right or bottom edge leave too little room, so the
    // menu must open leftward or upward from the point.
    const TRect work = GetWorkArea();
    struct {
        TPoint At;
        bool Left, Up;
    } cases[] = {
        {{100, 100}, false, false},
        {{work.Right - 5, 100}, true, false},
        {{100, work.Bottom - 5}, false, true},
        {{work.Right - 5, work.Bottom - 5}, true, true},
    };
    for (auto& c : cases) {
        Menu->Popup(c.At.X, c.At.Y);
        ASSERT_TRUE(Menu->IsOpen());
        const TRect r = Menu->LevelWindow(0)->BoundsRect();
        // When it opens leftward the right edge sits at the point; otherwise the left edge does.
        // Up and down work the same way.
        EXPECT_EQ(c.Left ? r.Right : r.Left, c.At.X) << c.At.X << "," << c.At.Y;
        EXPECT_EQ(c.Up ? r.Bottom : r.Top, c.At.Y) << c.At.X << "," << c.At.Y;
        // A sub-menu with no room on the right opens on the left of its level.
        Run("hover:Recent");
        ASSERT_EQ(Menu->OpenLevels(), 2);
        const TRect sub = Menu->LevelWindow(1)->BoundsRect();
        EXPECT_TRUE(work.Contains(sub.TopLeft()) && sub.Right <= work.Right && sub.Bottom <= work.Bottom);
        // A one-pixel overlap with the first level is allowed, because a sub-menu sits on the
        // first level's border (see the paint test).
        EXPECT_EQ(c.Left ? sub.Right <= r.Left + 1 : sub.Left >= r.Right - 1, true);
        Menu->CloseMenu();
    }
}

TEST_F(Menus, FreedControlsMenusAndItemsLeaveNothingBehind)
{
    // The control a menu was shown for goes away, and later the menu a control holds.
    auto* other = Add<TPanel>(F, "other", TRect::Bounds(250, 20, 100, 100));
    // Both panels share `Menu`; the right click at 300,50 falls inside `other` (250..350 by
    // 20..120).
    other->SetPopupMenu(Menu);
    RightClick({300, 50});
    ASSERT_EQ(Menu->PopupComponent(), other);
    Free(other);
    EXPECT_EQ(Menu->PopupComponent(), nullptr);
    EXPECT_TRUE(Menu->IsOpen()) << "the menu itself stays";
    // The menu still answers keys after the control it was shown for is gone.
    Run("down enter");
    EXPECT_EQ(Log, std::vector<std::string> {"Open"});

    // An item freed while the menu shows closes it; one freed after its pick is not run.
    Menu->Popup(50, 50);
    Free(Item("Checked"));
    EXPECT_FALSE(Menu->IsOpen());
    Log.clear();
    Menu->Popup(50, 50);
    Key(VK_DOWN);
    // Raw messages are sent without pumping, so the pick is queued; freeing Open before the Pump
    // below means its OnClick must not run.
    DeliverKey(WM_KEYDOWN, VK_RETURN);  // picked: its OnClick waits for the message loop
    DeliverKey(WM_KEYUP, VK_RETURN);
    Free(Open);
    Pump();
    EXPECT_TRUE(Log.empty());

    // A menu freed while it shows gives the activation and focus back; the control
    // that held it forgets it.
    Menu->Popup(50, 50);
    // Freeing the menu clears the panel's PopupMenu, so the next right click finds no menu to
    // show.
    Free(Menu);
    EXPECT_EQ(Panel->PopupMenu(), nullptr);
    EXPECT_EQ(GetActiveWindow(), F->Handle());
    EXPECT_TRUE(Panel->Focused());
    RightClick({120, 120});  // nothing to show, nothing to crash on
}

TEST_F(Menus, AnotherWindowBecomingActiveOrTakingTheFocusOrCaptureClosesTheMenu)
{
    // A second top-level form without an owner, placed at 500,0 away from the first, used to take
    // activation and focus.
    TForm* second = Create<TForm>(nullptr);
    auto* edit = Add<TPanel>(second, "edit", TRect::Bounds(0, 0, 50, 50));
    edit->SetTabStop(true);
    second->SetBounds(500, 0, 200, 200);
    struct {
        const char* What;
        std::function<void()> Do;
        // `Focus` of 0 means the focus is not checked. In the capture case the focus goes back to
        // the panel even though the form holds the capture.
        HWND Active, Focus;
    } cases[] = {
        {"activation", [&] { SetActiveWindow(second->Handle()); }, second->Handle(), 0},
        {"deactivation", [&] { SetActiveWindow(0); }, 0, 0},
        {"focus", [&] { dcs::SetFocus(F->Handle()); }, F->Handle(), F->Handle()},
        {"capture", [&] { SetCapture(F->Handle()); }, F->Handle(), Panel->Handle()},
        {"a window shown", [&] { second->Show(); }, second->Handle(), edit->Handle()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.What);
        Menu->Popup(50, 50);
        c.Do();
        EXPECT_FALSE(Menu->IsOpen());
        EXPECT_EQ(GetActiveWindow(), c.Active);
        if (c.Focus) {
            EXPECT_EQ(GetFocus(), c.Focus);
        }
        // Restores the state before the next case: second hidden, no capture, F active and the
        // panel focused.
        second->Hide();
        ReleaseCapture();
        SetActiveWindow(F->Handle());
        Panel->SetFocus();
    }
}

TEST_F(Menus, AStoredWindowHoldsItsMenuAndWritesItBackTheSame)
{
    // The text must match the output of ComponentToText exactly, since the last check writes the
    // form back and compares the result character for character.
    const std::string text = "object Stored: TStoredMenuForm\n"
                             "  Left = 0\n"
                             "  Top = 0\n"
                             "  Width = 320\n"
                             "  Height = 240\n"
                             "  Visible = False\n"
                             "  ClientHeight = 240\n"
                             "  ClientWidth = 320\n"
                             "  object pm: TPopupMenu\n"
                             "    object miOpen: TMenuItem\n"
                             "      Caption = '&Open'\n"
                             "      OnClick = OpenClick\n"
                             "    end\n"
                             "    object N1: TMenuItem\n"
                             "      Caption = '-'\n"
                             "    end\n"
                             "    object miMore: TMenuItem\n"
                             "      Caption = 'More'\n"
                             "      object miOff: TMenuItem\n"
                             "        Caption = 'Off'\n"
                             "        Checked = True\n"
                             "        Enabled = False\n"
                             "        Visible = False\n"
                             "      end\n"
                             "    end\n"
                             "  end\n"
                             "  object body: TPanel\n"
                             "    Left = 0\n"
                             "    Top = 0\n"
                             "    Width = 100\n"
                             "    Height = 100\n"
                             "    PopupMenu = pm\n"
                             "    TabOrder = 0\n"
                             "  end\n"
                             "end\n";
    TOwned<TStoredMenuForm> g(Create<TStoredMenuForm>(nullptr));
    // Reading binds `OnClick = OpenClick` to the registered method and resolves `PopupMenu = pm`
    // to the sibling component.
    ReadComponentFromText(text, g.get());
    auto* pm = As<TPopupMenu>(g->FindComponent("pm"));
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(As<TPanel>(g->FindComponent("body"))->PopupMenu(), pm);
    ASSERT_EQ(pm->Items()->Count(), 3);
    // The third top-level item holds miOff as its only child, with its Checked and Enabled values
    // read from the text.
    TMenuItem* more = pm->Items()->Items(2);
    ASSERT_EQ(more->Count(), 1);
    EXPECT_TRUE(more->Items(0)->Checked());
    EXPECT_FALSE(more->Items(0)->Enabled());
    EXPECT_TRUE(pm->Items()->Items(1)->IsLine());
    pm->Items()->Items(0)->Click();
    EXPECT_EQ(g->Opened, 1);
    EXPECT_EQ(ComponentToText(g.get()), text);
}

// The form and the open menu's levels, each where it shows, in one picture.
void SaveScreen(TCustomForm* F, TPopupMenu* Menu, const std::string& Name)
{
    // Does nothing unless DCS_PNG_DIR is set; the picture is written to that directory as
    // Name.png.
    const char* dir = std::getenv("DCS_PNG_DIR");
    if (!dir)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, F->Width(), F->Height());
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, F->Backbuffer().Surface(), 0, 0);
    cairo_paint(cr);
    for (int i = 0; i < Menu->OpenLevels(); ++i) {
        TCustomForm* w = Menu->LevelWindow(i);
        // Each level is drawn at its offset from the form's top-left, so the picture matches where
        // the windows lie on the screen.
        cairo_set_source_surface(cr, w->Backbuffer().Surface(), w->Left() - F->Left(), w->Top() - F->Top());
        cairo_paint(cr);
    }
    // Frees the context before writing the file, and the surface after it.
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (std::string(dir) + "/" + Name + ".png").c_str());
    cairo_surface_destroy(s);
}

TEST_F(Menus, AnOpenMenuShowsItsRowsCheckMarkSeparatorAndSubMenu)
{
    Menu->Popup(60, 40);
    // Recent is selected and its sub-menu is open, with One selected by the Right key.
    Run("down down down right");
    ASSERT_EQ(Menu->OpenLevels(), 2);
    // Painting now fills the backbuffers that `px` reads, without waiting for the message loop.
    F->PaintNow();
    for (int i = 0; i < 2; ++i)
        Menu->LevelWindow(i)->PaintNow();
    SaveScreen(F, Menu, "popup-menu");
    TCustomForm* first = Menu->LevelWindow(0);
    // Turns a screen point into a point local to the window and masks off the alpha byte, leaving
    // RGB.
    auto px = [](TCustomForm* W, TPoint Screen) { return W->Backbuffer().Pixel(Screen.X - W->Left(), Screen.Y - W->Top()) & 0xFFFFFF; };
    const uint32_t face = 0xD4D0C8, highlight = 0x0A246A;
    const TRect recent = Menu->ItemBounds(Recent), open = Menu->ItemBounds(Open);
    // Sampled 40 pixels in from the row's right edge and 2 below its top.
    EXPECT_EQ(px(first, {recent.Right - 40, recent.Top + 2}), highlight) << "the selected row";
    EXPECT_EQ(px(first, {open.Right - 40, open.Top + 2}), face);
    const TRect sep = Menu->ItemBounds(Item("N1"));
    // A separator row is 8 pixels high; its line is sampled one pixel above the middle.
    EXPECT_EQ(sep.Height(), 8);
    EXPECT_NE(px(first, {sep.Left + 20, (sep.Top + sep.Bottom) / 2 - 1}), face) << "the separator line";
    // The tick of the checked item, dark on the face, left of its caption.
    const TRect checked = Menu->ItemBounds(Item("Checked"));
    // Counts the pixels in a 20-pixel strip at the left of the checked row whose red channel is
    // below 80; more than 6 means a tick was drawn there.
    int dark = 0;
    for (int y = checked.Top; y < checked.Bottom; ++y)
        for (int x = checked.Left; x < checked.Left + 20; ++x)
            dark += ((px(first, {x, y}) >> 16) & 0xFF) < 80;
    EXPECT_GT(dark, 6);
    // The sub-menu sits beside its item, on top of the first level's border.
    const TRect sub = Menu->LevelWindow(1)->BoundsRect();
    // The sub-menu's left edge lies on the first level's last column, one pixel inside its right
    // edge.
    EXPECT_EQ(sub.Left, first->BoundsRect().Right - 1);
    EXPECT_EQ(Menu->ItemBounds(Item("One")).Top, recent.Top);
    EXPECT_EQ(px(Menu->LevelWindow(1), {Menu->ItemBounds(Item("One")).Left + 30, Menu->ItemBounds(Item("One")).Top + 2}),
              highlight) << "Right selects the sub-menu's first item";
}

}  // namespace
}  // namespace dcs
