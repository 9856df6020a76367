/*
 * Tests the smooth toggle button by driving a form of four buttons with synthetic mouse, key and
 * command messages and a fake clock. Each OnClick is logged with the down state of all four
 * buttons at that moment, so a test can see whether a group partner was released before the click
 * fired. Wait advances the clock in 10 ms steps and pumps messages after each step, so timers fire
 * in order. ToggleDropDown adds a list box as the first button's drop-down control. It finds the
 * drop-down window through the list's parent after the button drops down.
 */
#include "ControlFixture.h"

#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/Timer.h"
#include "ui/controls/SmoothToggleButton.h"
#include "ui/controls/SmoothToggleButtonDropDownWindow.h"

#include <cairo.h>

namespace dcs::smooth::test {
namespace {

class Toggle : public ControlTest {
public:
    TForm* F = nullptr;
    std::vector<TSmoothToggleButton*> T;
    void SetUp() override
    {
        ControlTest::SetUp();
        F = MakeForm(500, 200);
        for (int i = 0; i < 4; ++i) {
            // Buttons sit 120 px apart, 100 by 35, so button i spans x 10+i*120 to 110+i*120 and y
            // 10 to 45.
            auto* t = Place<TSmoothToggleButton>(F, TRect::Bounds(10 + i * 120, 10, 100, 35));
            t->SetName("t" + std::to_string(i));
            // t is captured by value so each button logs its own name, and Downs runs when the
            // click fires, not when the handler is made.
            t->OnClick = [this, t](TObject*) { Log.push_back(t->Name() + ".click " + Downs()); };
            T.push_back(t);
        }
        Pump();
    }
    // Which of the four are down, as "0101".
    std::string Downs() const
    {
        std::string s;
        for (auto* t : T)
            s += t->Down() ? '1' : '0';
        return s;
    }
    // The centre of button i: 60+i*120 is its left 10+i*120 plus half of 100, and 27 is 10 plus
    // about half of 35.
    TPoint At(int i) const { return {60 + i * 120, 27}; }
    // Only the button-down message is sent, with no pump, so tests can inspect the button while it
    // is still held.
    void Press(int i) { DeliverMouse(F->Handle(), WM_LBUTTONDOWN, At(i), MK_LBUTTON); }
    void Release(TPoint P)
    {
        DeliverMouse(F->Handle(), WM_LBUTTONUP, P);
        Pump();
    }
    void Wait(uint64_t Ms)
    {
        // Rounds up to whole 10 ms steps; Wait(750) makes 75 steps and Wait(5) makes one.
        for (uint64_t t = 0; t < Ms; t += 10) {
            Clock.Advance(10);
            Pump();
        }
    }
    void ClickOn(int i)
    {
        // Without this wait, two ClickOn calls in a row would fall inside the double-click time.
        Wait(1000);  // past the double-click time
        Click(F, At(i));
    }
};

TEST_F(Toggle, GroupWithoutAllUpKeepsExactlyOneDown)
{
    for (auto* t : T) {
        t->SetGroupIndex(1);
        t->SetAllowAllUp(false);
    }
    // Trace: 0 gives 1000, 2 gives 0010, 2 again stays 0010 because all-up is barred, 1 gives
    // 0100.
    ClickOn(0);
    ClickOn(2);
    ClickOn(2);
    ClickOn(1);
    EXPECT_EQ(Log, (std::vector<std::string> {"t0.click 1000", "t2.click 0010", "t2.click 0010", "t1.click 0100"}))
        << "the old one is up before OnClick; a re-click stays down and clicks";

    Log.clear();
    T[1]->SetDown(false);
    EXPECT_EQ(Downs(), "0100") << "a down button without AllowAllUp cannot be raised in code";
    T[3]->SetDown(true);
    EXPECT_EQ(Downs(), "0001") << "putting another down releases it";
    EXPECT_TRUE(Log.empty()) << "writing Down clicks nothing";

    // Set on one button only; the loop below checks that every group member took it.
    T[0]->SetAllowAllUp(true);  // the broadcast hands the value to the group
    for (auto* t : T)
        EXPECT_TRUE(t->AllowAllUp()) << t->Name();
    // Button 3 is down after the SetDown above; with AllowAllUp now true, a click raises it,
    // leaving none down.
    ClickOn(3);
    EXPECT_EQ(Downs(), "0000");
}

TEST_F(Toggle, DragOffLeavesDownAsItWasAndDoesNotClick)
{
    // Both starting states, so the check covers a drag that would have pushed the button down and
    // one that would have raised it.
    for (bool startDown : {false, true}) {
        T[0]->SetDown(startDown);
        Wait(1000);
        // The cursor is moved over the button first, so it is hovering before the press.
        DeliverMouse(F->Handle(), WM_MOUSEMOVE, At(0));
        Press(0);
        EXPECT_NE(T[0]->Down(), startDown) << "the press toggles at once";
        // (250,150) lies below every button, whose faces end at y 45.
        DeliverMouse(F->Handle(), WM_MOUSEMOVE, {250, 150}, MK_LBUTTON);
        Release({250, 150});
        EXPECT_EQ(T[0]->Down(), startDown);
        // Released outside without a move in between.
        Wait(1000);
        Press(0);
        Release({250, 150});
        EXPECT_EQ(T[0]->Down(), startDown);
    }
    EXPECT_TRUE(Log.empty());
}

// With AllowTimer on, a held press repeats OnClick, and AutoToggle off keeps the button down only
// while held.
TEST_F(Toggle, RepeatWithoutAutoToggle)
{
    auto* t = T[0];
    t->SetAutoToggle(false);
    t->SetAllowTimer(true);
    const uint64_t t0 = Clock.NowMs();
    std::vector<uint64_t> at;
    t->OnClick = [&](TObject*) { at.push_back(Clock.NowMs() - t0); };
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, At(0));
    Press(0);
    EXPECT_TRUE(t->Down());
    Wait(750);
    Release(At(0));
    // The first repeat comes 500 ms after the press and then every 100 ms; the hold ends at 750,
    // before an 800 ms repeat.
    EXPECT_EQ(at, (std::vector<uint64_t> {500, 600, 700})) << "no click at the release";
    EXPECT_FALSE(t->Down()) << "down only while held";
    at.clear();
    Wait(1000);
    const uint64_t t1 = Clock.NowMs();
    Press(0);
    Wait(200);
    Release(At(0));
    // A 200 ms hold ends before the first repeat, so the only click comes at the release, 200 ms
    // after t1.
    EXPECT_EQ(at, (std::vector<uint64_t> {t1 - t0 + 200}));
}

TEST_F(Toggle, DisabledColourAndIgnoredClicks)
{
    F->SetColor(clWhite);
    auto* t = T[0];
    t->SetColorDisabled(clRed);
    // Bevel and borders are removed so the pixel sampled inside the face shows the disabled colour
    // alone; 0xFFFF0000 is opaque red.
    t->SetBevelWidth(0);
    t->SetBorderColor(clNone);
    t->SetBorderInnerColor(clNone);
    t->Appearance()->SetSimpleLayout(true);
    t->SetEnabled(false);
    Paint(F);
    EXPECT_EQ(Px(F, 30, 27), 0xFFFF0000u);
    ClickOn(0);
    // Neither a mouse click nor a space key may toggle or click the disabled button.
    DeliverKey(WM_CHAR, ' ');
    Pump();
    EXPECT_FALSE(t->Down());
    EXPECT_TRUE(Log.empty());
}

TEST_F(Toggle, KeysAcceleratorAndClickRaiseOnClickOnce)
{
    auto* t = T[0];
    t->SetCaption("&Preset");
    t->SetGroupIndex(2);
    T[1]->SetGroupIndex(2);
    T[1]->SetDown(true);
    t->SetFocus();
    // T[1] shares group 2 and is down, yet the log shows 1000, so T[1] was raised before t0's
    // OnClick.
    DeliverKey(WM_CHAR, ' ');
    Pump();
    EXPECT_EQ(Log, std::vector<std::string> {"t0.click 1000"});
    Log.clear();
    // 'p' matches the accelerator from "&Preset"; a return of 1 means the form treated it as
    // handled, and t0 toggles back up.
    EXPECT_EQ(F->Perform(CM_DIALOGCHAR, 'p', 0), 1);
    EXPECT_EQ(Log, std::vector<std::string> {"t0.click 0000"});
    Log.clear();
    T[1]->SetDown(true);
    t->Click();
    EXPECT_EQ(Log, std::vector<std::string> {"t0.click 1000"}) << "Click tells the group when it goes down";
    Wait(1000);
    Click(F, At(0));
    // After t->Click() button 0 is down; two quick clicks form a double click, which toggles it
    // only once, leaving it up.
    Click(F, At(0));  // a double click toggles once
    EXPECT_EQ(Downs(), "0000");
}

TEST_F(Toggle, BadgeOnlyWithCaptionAndTheFaceMakesRoomForIt)
{
    F->SetColor(clWhite);
    auto* t = T[0];
    t->SetBevelWidth(0);
    t->SetBorderInnerColor(clNone);
    t->SetBorderColor(clRed);
    // Scans row 27 from the button's left edge for the first pixel whose red exceeds its green by
    // more than 60, the red border, and returns its offset.
    auto leftEdge = [&] {
        Paint(F);
        for (int x = 0; x < 60; ++x) {
            const uint32_t p = Px(F, 10 + x, 27);
            if (int((p >> 16) & 0xFF) - int((p >> 8) & 0xFF) > 60)
                return x;
        }
        return -1;
    };
    EXPECT_EQ(leftEdge(), 0);
    t->Status()->SetVisible(true);
    EXPECT_EQ(leftEdge(), 0) << "no caption, no picture: no badge";
    t->Status()->SetCaption("7");
    // A visible status badge with a caption takes 5 px from the left of the face, moving the
    // border inward.
    EXPECT_EQ(leftEdge(), 5) << "the face shrinks by the horizontal spacing";
    DumpPng(F, "toggle-badge");
}

}  // namespace
}  // namespace dcs::smooth::test

namespace dcs::smooth::test {
namespace {

TEST_F(Toggle, DropDownOpensBelowOrAboveInsideTheWorkArea)
{
    // A 100 by 50 panel serves as the drop-down control.
    auto* panel = Create<TCustomControl>(F);
    panel->SetBounds(0, 0, 100, 50);
    panel->SetParent(F);
    auto* t = T[0];
    int drops = 0;
    t->OnDropDown = [&](TObject*) { ++drops; };
    t->SetDropDownControl(panel);
    EXPECT_FALSE(panel->Visible()) << "assigned, it hides until dropped down";
    ClickOn(0);
    ASSERT_TRUE(t->DroppedDown());
    EXPECT_EQ(drops, 1);
    EXPECT_TRUE(panel->Visible());
    const TWinControl* window = panel->Parent();
    ASSERT_NE(window, F);
    const TPoint below = t->ClientToScreen({0, t->Height()});
    // The drop-down window is the panel plus a one-pixel frame on each side, 102 by 52, placed at
    // the button's bottom-left corner on screen.
    EXPECT_EQ(window->BoundsRect(), TRect::Bounds(below.X, below.Y, 102, 52));
    ClickOn(0);
    EXPECT_FALSE(t->DroppedDown()) << "the next press closes it";

    // Near the bottom of the work area (1040 high) it opens above the button.
    F->SetBounds(0, 980, 500, 60);
    // With the form near the bottom of the 1040-high work area, there is no room below the button,
    // so the window's bottom meets the button's top.
    t->SetDroppedDown(true);
    const TPoint top = t->ClientToScreen({0, 0});
    EXPECT_EQ(window->BoundsRect().Bottom, top.Y);
    t->SetDroppedDown(false);
    EXPECT_FALSE(t->DroppedDown());
}

}  // namespace
}  // namespace dcs::smooth::test

namespace dcs::smooth::test {
namespace {

class ToggleDropDown : public Toggle {
public:
    void SetUp() override
    {
        Toggle::SetUp();
        List = Create<TListBox>(F);
        List->SetBounds(0, 0, 120, 60);
        List->SetParent(F);
        List->Items().Add("Low");
        List->Items().Add("Medium");
        List->Items().Add("High");
        // Assigning the list here moves it into the drop-down machinery for every test of this
        // fixture.
        T[0]->SetDropDownControl(List);
    }
    TCustomForm* Window() const { return As<TCustomForm>(List->Parent()); }
    TListBox* List = nullptr;
};

TEST_F(ToggleDropDown, TheDropDownTakesTheFocusAndClosesOnFocusLossCancelModeAndDeactivation)
{
    auto* t = T[0];
    struct {
        const char* What;
        std::function<void()> Do;
        bool StaysOpen;
        HWND Active;  // afterwards; 0: the button's form
    } cases[] = {
        {"DroppedDown false", [&] { t->SetDroppedDown(false); }, false, 0},
        {"cancel mode", [&] { F->Perform(CM_CANCELMODE, 0, 0); }, false, 0},
        {"the button's focus going elsewhere",
         [&] {
             t->SetFocus();
             T[1]->SetFocus();
         },
         false, 0},
        {"the button's focus going into the drop-down", [&] { t->SetFocus(); List->SetFocus(); }, true, 0},
        {"another window activated", [&] { SetActiveWindow(F->Handle()); }, false, 0},
        {"deactivated, not to hide", [&] {
             As<TSmoothToggleButtonDropDownWindow>(Window())->SetHideOnDeactivate(false);
             SetActiveWindow(F->Handle());
         },
         true, 0},
    };
    // Each case opens the drop-down from a focused button, runs the action, and checks whether it
    // closed and whether activation returned to the button's form.
    for (auto& c : cases) {
        SCOPED_TRACE(c.What);
        t->SetFocus();
        t->SetDroppedDown(true);
        ASSERT_TRUE(t->DroppedDown());
        EXPECT_EQ(GetActiveWindow(), Window()->Handle()) << "the window takes the activation";
        EXPECT_TRUE(List->Focused()) << "and its control the focus";
        c.Do();
        EXPECT_EQ(t->DroppedDown(), c.StaysOpen);
        if (!c.StaysOpen) {
            EXPECT_EQ(GetActiveWindow(), F->Handle());
        }
        // HideOnDeactivate is reset before closing, so the last case's false setting does not
        // carry into later checks.
        As<TSmoothToggleButtonDropDownWindow>(Window())->SetHideOnDeactivate(true);
        t->SetDroppedDown(false);
    }
    // Closed by the button itself, it gives the focus back to the button.
    t->SetFocus();
    t->SetDroppedDown(true);
    t->SetDroppedDown(false);
    // After each case a closed drop-down still owns the list; here the button itself closes it and
    // gets the focus back.
    EXPECT_TRUE(t->Focused());
}

TEST_F(ToggleDropDown, TheDropDownIsRoundedAndSizedByItsGrip)
{
    auto* t = T[0];
    t->SetDropDownRounding(6);
    t->SetDroppedDown(true);
    TCustomForm* w = Window();
    ASSERT_NE(w, nullptr);
    // The list keeps its 120 by 60 size inside a one-pixel frame, making the window 122 by 62.
    EXPECT_EQ(List->BoundsRect(), TRect::Bounds(1, 1, 120, 60)) << "the control inside a one-pixel frame";
    auto hit = [&](TPoint P) {
        const TPoint s = w->ClientToScreen(P);
        return w->Perform(WM_NCHITTEST, 0, MAKELPARAM(s.X, s.Y));
    };
    // The second pass runs on the window grown by 60 by 40 at the end of the first, checking that
    // the grip and shape follow the new size.
    for (int pass = 0; pass < 2; ++pass) {
        const int W = w->Width(), H = w->Height();
        SCOPED_TRACE(::testing::Message() << W << "x" << H);
        const struct {
            TPoint At;
            LRESULT Hit;
        } points[] = {
            {{W - 1, H - 1}, HTBOTTOMRIGHT},
            {{W - 10, H - 10}, HTBOTTOMRIGHT},
            {{W - 11, H - 1}, HTCLIENT},
            {{W - 1, H - 11}, HTCLIENT},
            {{W / 2, H / 2}, HTCLIENT},
        };
        for (auto& p : points)
            EXPECT_EQ(hit(p.At), p.Hit) << p.At.X << "," << p.At.Y;
        for (TPoint corner : {TPoint {0, 0}, TPoint {W - 1, 0}, TPoint {0, H - 1}, TPoint {W - 1, H - 1}})
            EXPECT_FALSE(PointInWindowShape(w->Handle(), corner)) << "rounded at " << corner.X << "," << corner.Y;
        EXPECT_TRUE(PointInWindowShape(w->Handle(), {W / 2, H - 2}));
        // The desktop sizes it from the grip: the control and the grip follow.
        SetWindowPos(w->Handle(), 0, 0, 0, W + 60, H + 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        // The list grows by the full 60 by 40 and keeps its one-pixel frame on every side.
        EXPECT_EQ(List->BoundsRect(), TRect::Bounds(1, 1, W + 58, H + 38));
    }
    Paint(F);
    w->PaintNow();
    // The composite picture is written only when the environment variable names a directory.
    if (const char* dir = std::getenv("DCS_PNG_DIR")) {
        // The window over the button it dropped from, as the screen shows it.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 200);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, F->Backbuffer().Surface(), 0, 0);
        cairo_paint(cr);
        // The window's backbuffer is placed at its screen offset from the form, so the picture
        // shows it over the button.
        cairo_set_source_surface(cr, w->Backbuffer().Surface(), w->Left() - F->Left(), w->Top() - F->Top());
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (std::string(dir) + "/toggle-drop-down.png").c_str());
        cairo_surface_destroy(s);
    }
    // The grip's ridges show in the corner over the control, whose rounded corners are
    // cut off with the window's.
    const int W = w->Width(), H = w->Height();
    int ridges = 0;
    // Counts pixels in the grip area, without its outermost row and column, whose low byte is
    // below 0xC0; these are the grip's darker ridges.
    for (int y = H - 11; y < H - 1; ++y)
        for (int x = W - 11; x < W - 1; ++x)
            ridges += (w->Backbuffer().Pixel(x, y) & 0xFF) < 0xC0;
    EXPECT_GE(ridges, 6);
    EXPECT_EQ(w->Backbuffer().Pixel(W - 9, H - 9) & 0xFFFFFF, 0xFFFFFFu);
    // A zero pixel means fully transparent: the corner lies outside the rounded window shape.
    EXPECT_EQ(w->Backbuffer().Pixel(W - 1, H - 1), 0u) << "outside the shape nothing is painted";
    EXPECT_EQ(w->Backbuffer().Pixel(0, 0), 0u);
    EXPECT_EQ(w->Backbuffer().Pixel(W / 2, 0) & 0xFFFFFF, 0x808080u) << "the frame";
    // A larger rounding cuts the control's corners off too.
    t->SetDroppedDown(false);
    t->SetDropDownRounding(30);
    t->SetDroppedDown(true);
    // Resizing the window forces a new picture at the larger rounding.
    SetWindowPos(w->Handle(), 0, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);  // a fresh picture
    w->PaintNow();
    // At rounding 30 the cut reaches (3,3), which lies inside the list's bounds, while (15,15)
    // still shows the list's white.
    EXPECT_EQ(w->Backbuffer().Pixel(3, 3), 0u);
    EXPECT_EQ(w->Backbuffer().Pixel(w->Width() - 4, w->Height() - 4), 0u);
    EXPECT_EQ(w->Backbuffer().Pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ToggleDropDown, ADropDownMenuOpensUnderTheButtonOnAPress)
{
    // Button 1 has no drop-down control, so the menu alone governs what a press shows.
    auto* t = T[1];
    auto* menu = Create<TPopupMenu>(F);
    auto* item = Create<TMenuItem>(F);
    item->SetCaption("Pick");
    item->OnClick = [&](TObject*) { Log.push_back("pick"); };
    menu->Items()->Add(item);
    t->SetDropDownMenu(menu);
    int drops = 0;
    t->OnDropDown = [&](TObject*) {
        ++drops;
        // Checked inside the handler, so it proves OnDropDown fires before the menu is shown.
        EXPECT_FALSE(menu->IsOpen()) << "raised before the menu shows";
    };
    Wait(1000);
    Press(1);
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(drops, 1);
    // A menu drop-down does not set DroppedDown; that state belongs to the drop-down control.
    EXPECT_FALSE(t->DroppedDown());
    // The menu's first level opens at the button's bottom-left corner on screen.
    EXPECT_EQ(menu->LevelWindow(0)->BoundsRect().TopLeft(), t->ClientToScreen({0, t->Height()}));
    Release(At(1));  // over the button, outside the menu: it stays
    ASSERT_TRUE(menu->IsOpen());
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(Log, std::vector<std::string> {"pick"});
    // With a drop-down control as well, neither shows.
    T[0]->SetDropDownMenu(menu);
    T[0]->SetDroppedDown(true);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(T[0]->DroppedDown());
    // Freeing the menu clears it from both buttons that referred to it.
    Free(menu);
    EXPECT_EQ(t->DropDownMenu(), nullptr);
    EXPECT_EQ(T[0]->DropDownMenu(), nullptr);
    Wait(1000);
    // With the menu freed and no control set, a press on button 1 has nothing to open and must
    // still complete.
    Press(1);  // nothing left to show
    Release(At(1));
}

}  // namespace
}  // namespace dcs::smooth::test
