// Work area, placement, first show, drag and maximize limits, against the fakes. The
// desktop is 1920 x 1080 unless a case says otherwise.
#include "ui/resize/tests/ResizeFakes.h"

#include <gtest/gtest.h>

namespace dcs {
namespace {

// One placement case. ValidTaskbar is passed straight to PlaceForm, Minor sets the fake OS minor
// version, and Start is both the window's first rectangle and the size handed to PlaceForm.
struct PlaceCase {
    const char* What;
    TResizeFormPos Pos;
    bool ValidTaskbar;
    TRect Bar;
    bool AutoHide;
    int Minor;
    TRect Start;
    TPoint Expected;
};

// The three taskbar positions on the 1920 x 1080 desktop, each 40 or 60 pixels deep.
const TRect kBottomBar {0, 1040, 1920, 1080};
const TRect kTopBar {0, 0, 1920, 40};
const TRect kLeftBar {0, 0, 60, 1080};

// Worked numbers for a 1216 x 775 window in a 1920 x 1040 work area. Centre is (1920 − 1216) / 2 =
// 352 and (1040 − 775) / 2 = 132.5, truncated to 132. With the bar not counted, (1080 − 775) / 2
// gives 152. Bottom right is 704, 265. A left bar leaves 1860, so top right is 1860 − 1216 = 644.
const std::vector<PlaceCase> kPlacement = {
    {"middle centre", rpMiddleCenter, true, kBottomBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {352, 132}},
    {"taskbar not counted", rpMiddleCenter, false, kBottomBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {352, 152}},
    {"auto-hide takes no room", rpMiddleCenter, true, kBottomBar, true, 2, TRect::Bounds(5, 5, 1216, 775), {352, 152}},
    {"bottom right", rpBottomRight, true, kBottomBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {704, 265}},
    {"top centre", rpTopCenter, true, kBottomBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {352, 0}},
    {"middle left", rpMiddleLeft, true, kBottomBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {0, 132}},
    {"default keeps a window inside",
     rpDefault,
     true,
     kBottomBar,
     false,
     2,
     TRect::Bounds(40, 30, 1216, 775),
     {40, 30}},
    {"default pulls back inside",
     rpDefault,
     true,
     kBottomBar,
     false,
     2,
     TRect::Bounds(1000, 500, 1216, 775),
     {704, 265}},
    {"default never above the top", rpDefault, true, kBottomBar, false, 2, TRect::Bounds(-50, -20, 1216, 775), {0, 0}},
    {"top taskbar, minor 0", rpTopLeft, true, kTopBar, false, 0, TRect::Bounds(5, 5, 1216, 775), {0, 40}},
    {"top taskbar, minor 2", rpTopLeft, true, kTopBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {0, 0}},
    {"left taskbar, minor 0", rpTopLeft, true, kLeftBar, false, 0, TRect::Bounds(5, 5, 1216, 775), {60, 0}},
    {"left taskbar right", rpTopRight, true, kLeftBar, false, 2, TRect::Bounds(5, 5, 1216, 775), {644, 0}},
};

TEST(FormResizerPlacement, PlaceFormByPositionWorkAreaAndVersion)
{
    // Every case gets a fresh rig, so no case inherits the window or taskbar state of the one
    // before.
    for (const PlaceCase& c : kPlacement) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Sys->Bar = c.Bar;
        rig.Sys->AutoHide = c.AutoHide;
        rig.Sys->Minor = c.Minor;
        rig.Wnd->R = c.Start;
        TFormResizer& kit = rig.Make();
        kit.PlaceForm(c.Pos, c.ValidTaskbar, c.Start.Width(), c.Start.Height());
        EXPECT_EQ(rig.Wnd->R.TopLeft(), c.Expected);
        // Only the position may change: placement never resizes the window.
        EXPECT_EQ(rig.Wnd->R.Width(), c.Start.Width());
    }
}

// A left or right bar narrows the work area and a top or bottom one shortens it. These cases show
// the Edge value each bar position yields.
TEST(FormResizerPlacement, WorkAreaEdges)
{
    struct Case {
        TRect Bar;
        bool AutoHide;
        int W, H, Edge;
    };
    // An auto-hide bar takes no room but still reports its edge. A bar reaching past the screen is
    // clipped to it. With no bar at all the full screen comes back with edge 1.
    const Case cases[] = {
        {kBottomBar, false, 1920, 1040, 3}, {kTopBar, false, 1920, 1040, 0},
        {kLeftBar, false, 1860, 1080, 1},   {{1860, 0, 1920, 1080}, false, 1860, 1080, 2},
        {kLeftBar, true, 1920, 1080, 1},    {{-10, 1040, 2000, 1090}, false, 1920, 1040, 3},  // clamped to the screen
        {{}, false, 1920, 1080, 1},                                                           // no taskbar
    };
    for (const Case& c : cases) {
        fake::Rig rig;
        rig.Sys->Bar = c.Bar;
        rig.Sys->AutoHide = c.AutoHide;
        TWorkArea a = rig.Make().GetWorkArea(true);
        EXPECT_EQ((std::vector<int> {a.W, a.H, a.Edge}), (std::vector<int> {c.W, c.H, c.Edge}));
    }
}

// SetFormPos places the window at once. While the window is maximized it is ignored, so the
// earlier centred position survives.
TEST(FormResizerPlacement, FormPosWriterAndMaximizedWindowsStayPut)
{
    fake::Rig rig;
    rig.Wnd->R = TRect::Bounds(5, 5, 1216, 775);
    TFormResizer& kit = rig.Make();
    kit.SetFormPos(rpMiddleCenter);
    EXPECT_EQ(rig.Wnd->R.TopLeft(), (TPoint {352, 132}));
    rig.Wnd->Max = true;
    kit.SetFormPos(rpTopLeft);
    EXPECT_EQ(rig.Wnd->R.TopLeft(), (TPoint {352, 132}));
}

// With no stored size (0) the first show grows the window by one pixel each way. A stored size
// replaces the window's size. A window larger than the work area is shrunk to 1920 x 1040 at 0, 0.
TEST(FormResizerPlacement, FirstShow)
{
    struct Case {
        const char* What;
        int FormW, FormH;
        TRect Start;
        TRect Expected;
    };
    const Case cases[] = {
        {"one pixel more each way", 0, 0, TRect::Bounds(10, 20, 800, 600), TRect::Bounds(10, 20, 801, 601)},
        {"stored size", 1000, 700, TRect::Bounds(10, 20, 800, 600), TRect::Bounds(10, 20, 1000, 700)},
        {"shrunk to the work area", 0, 0, TRect::Bounds(10, 20, 2500, 1500), TRect::Bounds(0, 0, 1920, 1040)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Wnd->R = c.Start;
        TFormResizer& kit = rig.Make();
        kit.SetFormWidth(c.FormW);
        kit.SetFormHeight(c.FormH);
        rig.Load();
        rig.Wnd->Send(WM_SHOWWINDOW, 1);
        EXPECT_EQ(rig.Wnd->R, c.Expected);
        // Only before the first rescale.
        rig.Wnd->Size(1210, 736);
        rig.Wnd->Send(WM_SHOWWINDOW, 1);
        EXPECT_EQ(rig.Wnd->R, c.Expected);
    }
}

// Minimum and maximum limits are applied by moving the right and bottom edges, whichever border is
// dragged. A maximum applies only when both its width and height are nonzero.
TEST(FormResizerPlacement, DragLimitsMoveTheRightAndBottomEdges)
{
    struct Case {
        const char* What;
        int MaxW, MaxH, MinW, MinH;
        TRect Dragged;
        TRect Expected;
    };
    // Worked numbers: in the first case the dragged width 700 is under the minimum 800, so the
    // right edge goes from 1000 to 1100 while the left stays at 300. In the last case the height
    // limit is 0, so the 1200 x 900 drag stands.
    const Case cases[] = {
        {"left border at the minimum", 0, 0, 800, 600, {300, 100, 1000, 700}, {300, 100, 1100, 700}},
        {"top border at the minimum", 0, 0, 800, 600, {100, 300, 900, 800}, {100, 300, 900, 900}},
        {"past the maximum", 1000, 700, 0, 0, {0, 0, 1200, 900}, {0, 0, 1000, 700}},
        {"maximum width alone is no limit", 1000, 0, 0, 0, {0, 0, 1200, 900}, {0, 0, 1200, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        TFormResizer& kit = rig.Make();
        kit.SetFormMaxWidth(c.MaxW);
        kit.SetFormMaxHeight(c.MaxH);
        kit.SetFormMinWidth(c.MinW);
        kit.SetFormMinHeight(c.MinH);
        rig.Load();
        TRect r = c.Dragged;
        // Every case passes 1, the Win32 code for the left border. The top-border case still has
        // its bottom edge corrected, not its top.
        rig.Wnd->Send(WM_SIZING, 1, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r, c.Expected);
    }
}

// With no limits the maximized size is the work area, enlarged by any frame the system places off
// screen (−8 gives 1928 x 1048). With both limits the size is the limit, and the position is the
// window's own, pulled back inside.
TEST(FormResizerPlacement, MinMaxInfo)
{
    struct Case {
        const char* What;
        int MaxW, MaxH;
        TRect Bar;
        int Minor;
        TRect Window;
        TPoint InPos;
        TPoint Size, Pos;
    };
    // Worked numbers: 1500 + 1000 passes 1920, so the position becomes 920. A top of −5 becomes 0.
    // Under minor 0 a top or left bar pushes the position past the bar (40, 60), while under minor
    // 2 these windows get 0 on that axis.
    const Case cases[] = {
        {"no limits", 0, 0, kBottomBar, 2, TRect::Bounds(10, 10, 800, 600), {0, 0}, {1920, 1040}, {0, 0}},
        {"no limits, frame outside the screen",
         0,
         0,
         kBottomBar,
         2,
         TRect::Bounds(10, 10, 800, 600),
         {-8, -8},
         {1928, 1048},
         {-8, -8}},
        {"maximum 1000 alone", 1000, 0, kBottomBar, 2, TRect::Bounds(10, 10, 800, 600), {0, 0}, {1920, 1040}, {0, 0}},
        {"limits keep the position",
         1000,
         700,
         kBottomBar,
         2,
         TRect::Bounds(10, 20, 800, 600),
         {0, 0},
         {1000, 700},
         {10, 20}},
        {"limits past the right",
         1000,
         700,
         kBottomBar,
         2,
         TRect::Bounds(1500, 20, 800, 600),
         {0, 0},
         {1000, 700},
         {920, 20}},
        {"limits above the top",
         1000,
         700,
         kBottomBar,
         2,
         TRect::Bounds(10, -5, 800, 600),
         {0, 0},
         {1000, 700},
         {10, 0}},
        {"top taskbar, minor 0", 1000, 700, kTopBar, 0, TRect::Bounds(10, 20, 800, 600), {0, 0}, {1000, 700}, {10, 40}},
        {"top taskbar, minor 2", 1000, 700, kTopBar, 2, TRect::Bounds(10, 20, 800, 600), {0, 0}, {1000, 700}, {10, 0}},
        {"left taskbar, minor 0",
         1000,
         700,
         kLeftBar,
         0,
         TRect::Bounds(30, 20, 800, 600),
         {0, 0},
         {1000, 700},
         {60, 20}},
        {"left taskbar, minor 2",
         1000,
         700,
         kLeftBar,
         2,
         TRect::Bounds(30, 20, 800, 600),
         {0, 0},
         {1000, 700},
         {0, 20}},
        {"left taskbar past the right",
         1000,
         700,
         kLeftBar,
         0,
         TRect::Bounds(1500, 20, 800, 600),
         {0, 0},
         {1000, 700},
         {920, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Sys->Bar = c.Bar;
        rig.Sys->Minor = c.Minor;
        rig.Wnd->R = c.Window;
        TFormResizer& kit = rig.Make();
        kit.SetFormMaxWidth(c.MaxW);
        kit.SetFormMaxHeight(c.MaxH);
        rig.Load();
        MINMAXINFO m {};
        m.ptMaxPosition = c.InPos;
        // Preset so the test can see the handler leaves the minimum track size untouched.
        m.ptMinTrackSize = {11, 12};
        rig.Wnd->Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&m));
        EXPECT_EQ(m.ptMaxSize, c.Size);
        EXPECT_EQ(m.ptMaxTrackSize, c.Size);
        EXPECT_EQ(m.ptMaxPosition, c.Pos);
        EXPECT_EQ(m.ptMinTrackSize, (TPoint {11, 12}));
        // Minimized: left alone.
        rig.Wnd->Min = true;
        MINMAXINFO untouched {};
        rig.Wnd->Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&untouched));
        // A minimized window's MINMAXINFO is not filled in, so the zeroed size stays 0, 0.
        EXPECT_EQ(untouched.ptMaxSize, (TPoint {0, 0}));
    }
}

TEST(FormResizerPlacement, MaximizedCorrectionAndScreenSizeCheck)
{
    fake::Rig rig;
    rig.Sys->Minor = 10;
    rig.Wnd->R = TRect::Bounds(1500, 800, 1000, 700);
    TFormResizer& kit = rig.Make();
    kit.SetFormMaxWidth(1000);
    kit.SetFormMaxHeight(700);
    rig.Load();
    rig.Wnd->Max = true;
    rig.Wnd->Size(1000, 700);
    // The maximized window is pulled inside the work area: 1920 − 1000 = 920 and 1040 − 700 = 340.
    EXPECT_EQ(rig.Wnd->R, TRect::Bounds(920, 340, 1000, 700));

    // The screen shrinks: the window is moved inside (one pixel larger, as the check
    // measures its rectangle inclusively).
    rig.Wnd->Max = false;
    rig.Wnd->Send(WM_SHOWWINDOW, 1);  // after a rescale: no first placement
    rig.Sys->SW = 1280;
    rig.Sys->SH = 1024;
    rig.Sys->Bar = {0, 984, 1280, 1024};
    // The new screen's work area is 1280 x 984, so a 1001 x 701 window goes to 1280 − 1001 = 279
    // and 984 − 701 = 283.
    rig.Wnd->Send(WM_NCPAINT);
    rig.Wnd->Send(WM_NCPAINT);
    EXPECT_EQ(rig.Wnd->R, TRect::Bounds(279, 283, 1001, 701));
    // The second WM_NCPAINT comes with the screen already recorded. The count shows two moves over
    // the whole test.
    EXPECT_EQ(rig.Wnd->Moves.size(), 2u);
}

// After a rescale a maximized window is pulled back only on the side it sticks out,
// into the work area with a top or left taskbar counted back in (the system puts a
// maximized window over that edge's bar).
TEST(FormResizerPlacement, MaximizedWindowPulledBackOnTheSideItSticksOut)
{
    const TRect kRightBar {1860, 0, 1920, 1080};
    struct Case {
        const char* What;
        TRect Bar;
        TRect Window;
        TPoint Expected;
    };
    // Worked numbers: 800 + 700 passes 1040, so the top becomes 340. With a left bar the 900 +
    // 1000 = 1900 window fits the counted-back width of 1920 and stays. With a top bar 370 + 700 =
    // 1070 fits 1080. A right bar leaves 1860, so the left becomes 1860 − 1000 = 860.
    const Case cases[] = {
        {"inside", kBottomBar, TRect::Bounds(100, 100, 1000, 700), {100, 100}},
        {"past the right", kBottomBar, TRect::Bounds(1500, 100, 1000, 700), {920, 100}},
        {"past the bottom", kBottomBar, TRect::Bounds(100, 800, 1000, 700), {100, 340}},
        {"left taskbar counted back", kLeftBar, TRect::Bounds(900, 100, 1000, 700), {900, 100}},
        {"left taskbar, past the right", kLeftBar, TRect::Bounds(1500, 100, 1000, 700), {920, 100}},
        {"top taskbar counted back", kTopBar, TRect::Bounds(100, 370, 1000, 700), {100, 370}},
        {"right taskbar takes its room", kRightBar, TRect::Bounds(900, 100, 1000, 700), {860, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Sys->Bar = c.Bar;
        rig.Wnd->R = c.Window;
        TFormResizer& kit = rig.Make();
        kit.SetFormMaxWidth(1000);
        kit.SetFormMaxHeight(700);
        rig.Load();
        rig.Wnd->Max = true;
        rig.Wnd->Size(1000, 700);
        EXPECT_EQ(rig.Wnd->R, TRect::Bounds(c.Expected.X, c.Expected.Y, 1000, 700));
    }
}

// The screen changes in one dimension only: the window still comes back inside, in that
// dimension (measured inclusively, so one pixel larger).
TEST(FormResizerPlacement, ScreenChangingInOneDimension)
{
    struct Case {
        const char* What;
        int SW, SH;
        TRect Expected;
    };
    // Narrower: the window grows to 802 x 602 and 1280 − 802 = 478. Lower: the work area is 600 −
    // 40 = 560 high, so the height is cut to 560 and the top goes to 0.
    const Case cases[] = {
        {"narrower", 1280, 1080, TRect::Bounds(478, 100, 802, 602)},
        {"lower", 1920, 600, TRect::Bounds(1000, 0, 802, 560)},
        {"unchanged", 1920, 1080, TRect::Bounds(1000, 100, 801, 601)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Sys->Minor = 10;
        rig.Wnd->R = TRect::Bounds(1000, 100, 800, 600);
        rig.Load();
        rig.Wnd->Send(WM_SHOWWINDOW, 1);  // records the screen, grows the window by one
        rig.Wnd->Size(1210, 736);
        // The design-size resize is a scale of 1, so the window keeps the one-pixel growth from
        // the first show.
        ASSERT_EQ(rig.Wnd->R, TRect::Bounds(1000, 100, 801, 601));
        rig.Sys->SW = c.SW;
        rig.Sys->SH = c.SH;
        // Each new screen gets a 40-pixel bottom taskbar, as on the default desktop.
        rig.Sys->Bar = {0, c.SH - 40, c.SW, c.SH};
        rig.Wnd->Send(WM_NCPAINT);
        EXPECT_EQ(rig.Wnd->R, c.Expected);
    }
}

}  // namespace
}  // namespace dcs
