// Loading a form's layout and rescaling it on every resize, against the fakes.
#include "ui/resize/tests/ResizeFakes.h"

#include <gtest/gtest.h>

namespace dcs {
namespace {

std::vector<int> BoundsOf(const fake::Comp& c) { return {c.L, c.T, c.W, c.H}; }

TEST(FormResizerLoad, CorrectsAHigherScreenResolution)
{
    fake::Rig rig;
    rig.Sys->Dpi = 120;
    rig.F->Font = 8;
    fake::Comp& a = rig.F->Add("A");
    a.Bounds(100, 50, 200, 30);
    a.Font = 8;
    rig.F->Add("B").Bounds(6, 6, 6, 6);
    fake::Comp& follower = rig.F->Add("C");
    follower.ParentFontOn = true;
    rig.Load(1210, 736, 96);

    EXPECT_EQ(rig.F->Font, 10);  // trunc(8 / 0.8 + 0.5)
    EXPECT_EQ(a.Font, 10);
    EXPECT_EQ(follower.FontSize(), 10);
    EXPECT_TRUE(follower.ParentFontOn);
    // 50 / 0.8 falls just below the half as well; the height runs to the scaled bottom
    // edge, 80 / 0.8.
    EXPECT_EQ(BoundsOf(a), (std::vector<int> {125, 62, 250, 38}));
    // 6 / 0.8 is just under 7.5 in extended precision (0.8 is stored a little above);
    // the far edges, 12 / 0.8, are 15.
    EXPECT_EQ(BoundsOf(rig.F->Get("B")), (std::vector<int> {7, 7, 8, 8}));

    const TCtrlInfo& r = rig.Kit->Ctrls()[0];
    EXPECT_EQ((std::vector<int> {r.Left, r.Top, r.Width, r.Height}), BoundsOf(a));
    EXPECT_EQ(r.Font, 10);
    EXPECT_TRUE(rig.Wnd->Intercepting);
}

// A form stored at one resolution across and another down is corrected along each axis
// by that axis's own ratio: its heights too by the vertical one.
TEST(FormResizerLoad, EachAxisIsCorrectedByItsOwnDesignResolution)
{
    struct Case {
        int DpiW, DpiH;
        std::vector<int> Bounds;
    };
    // 50 / 0.8 falls just below the half; the bottom edge, 80 / 0.8, is 100.
    for (const Case& c : {Case {96, 120, {125, 50, 250, 30}}, Case {120, 96, {100, 62, 200, 38}}}) {
        SCOPED_TRACE(std::to_string(c.DpiW) + " x " + std::to_string(c.DpiH));
        fake::Rig rig;
        rig.Sys->Dpi = 120;
        fake::Comp& a = rig.F->Add("A");
        a.Bounds(100, 50, 200, 30);
        rig.Make().SetDesignLayout(1210, 736, c.DpiW, c.DpiH);
        rig.Kit->Loaded();
        EXPECT_EQ(BoundsOf(a), c.Bounds);
    }
}

// A form whose reading scaled it to the screen's resolution already is recorded as it
// stands; its scaled client size then keeps it so, and a larger one scales it on from
// there: the layout is scaled once.
TEST(FormResizerLoad, AFormAlreadyAtTheScreensResolutionIsNotCorrectedAgain)
{
    // Read at the screen's 144 DPI, or at 120 where the window would not have fitted.
    struct Case {
        int AtDpi, W, H;
    };
    for (const Case& c : {Case {144, 1815, 1104}, Case {120, 1513, 920}}) {
        SCOPED_TRACE(c.AtDpi);
        fake::Rig rig;
        rig.Sys->Dpi = 144;
        rig.F->AtDpi = c.AtDpi;
        rig.F->Font = 12;
        fake::Comp& a = rig.F->Add("A");
        a.Bounds(150, 75, 300, 45);
        a.Font = 12;
        rig.Load(1210, 736, 96);
        EXPECT_EQ(BoundsOf(a), (std::vector<int> {150, 75, 300, 45}));
        EXPECT_EQ(a.Font, 12);
        EXPECT_EQ(rig.F->Font, 12);

        rig.Wnd->Size(c.W, c.H);
        EXPECT_EQ(BoundsOf(a), (std::vector<int> {150, 75, 300, 45}));
        EXPECT_EQ(a.Font, 12);
        rig.Wnd->Size(2 * c.W, 2 * c.H);
        EXPECT_EQ(BoundsOf(a), (std::vector<int> {300, 150, 600, 90}));
        EXPECT_EQ(a.Font, 24);
        EXPECT_EQ(rig.F->Font, 24);
    }
}

TEST(FormResizerLoad, InitialScaleFollowsBorderStyleAndWindowState)
{
    struct Case {
        TResizeBorder Border;
        bool Maximized;
        int FormWidth;
        int Left;
    };
    const Case cases[] = {
        {TResizeBorder::Other, false, 0, 125}, {TResizeBorder::Dialog, false, 0, 100},
        {TResizeBorder::None, false, 0, 100},  {TResizeBorder::Dialog, false, 800, 125},
        {TResizeBorder::None, true, 0, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Border) * 10 + c.Maximized);
        fake::Rig rig;
        rig.Sys->Dpi = 120;
        rig.F->Border = c.Border;
        rig.F->StateMaximized = c.Maximized;
        rig.F->Add("A").Bounds(100, 0, 10, 10);
        rig.Make().SetFormWidth(c.FormWidth);
        if (c.FormWidth)
            rig.Kit->SetFormHeight(600);
        rig.Load(1210, 736, 96);
        EXPECT_EQ(rig.F->Get("A").L, c.Left);
    }
}

TEST(FormResizerLoad, WithoutAFieldForTheKitNothingIsRecordedOrHooked)
{
    fake::Rig rig;
    rig.F->Fields.clear();
    rig.F->Add("A").Bounds(100, 50, 200, 30);
    rig.Load();
    EXPECT_TRUE(rig.Kit->Ctrls().empty());
    EXPECT_FALSE(rig.Wnd->Intercepting);
    EXPECT_TRUE(TFormResizer::FormResizerList().empty());
}

TEST(FormResizerLoad, AtDesignTimeTheKitOnlyStores)
{
    fake::Rig rig;
    rig.Sys->Dpi = 120;
    rig.F->Add("A").Bounds(100, 50, 200, 30);
    TFormResizer& kit = rig.Make();
    kit.SetDesigning(true);
    kit.SetNoResizeCtl("a;b");
    rig.Load();
    EXPECT_EQ(kit.NoResizeCtl(), "a;b");
    EXPECT_TRUE(kit.NoResizeCtls().empty());
    EXPECT_TRUE(kit.Ctrls().empty());
    EXPECT_EQ(rig.F->Get("A").L, 100);
    EXPECT_FALSE(rig.Wnd->Intercepting);
    EXPECT_TRUE(TFormResizer::FormResizerList().empty());
}

// The design example: client 1210 x 736 at 96 dpi, running at Dpi.
struct RescaleCase {
    const char* What;
    int Cx, Cy;
    std::vector<int> Before;  // Left, Top, Width, Height
    int Font;
    std::vector<int> After;
    int FontAfter;
    int FormFont, FormFontAfter;
    double XScale, YScale;  // as OnExitResize hears them
    int Dpi = 96;
};

const std::vector<RescaleCase> kRescale = {
    {"one and a half", 1815, 1104, {100, 50, 200, 30}, 8, {150, 75, 300, 45}, 12, 8, 12, 1.5, 1.5},
    {"half width", 605, 736, {100, 50, 200, 30}, 9, {50, 50, 100, 30}, 4, 9, 5, 0.5, 1.0},
    // 121 * 615 / 1210 is 61.5; the scale stored as a double lies just below it.
    {"615 wide", 615, 736, {121, 0, 0, 10}, 8, {61, 1, 1, 10}, 4, 8, 4, 0.50826446280991735, 1.0},
    {"font to zero", 60, 736, {0, 0, 10, 10}, 8, {1, 1, 1, 10}, 1, 8, 0, 0.049586776859504134, 1.0},
    {"zero height", 1210, 0, {100, 50, 200, 30}, 8, {100, 1, 200, 1}, 1, 8, 0, 1.0, 0.0},
    // Loaded at 120 dpi the controls stand at 1.25 times their design values; twice the
    // design client size is then a scale of 1.6 and gives twice the design geometry.
    {"at 120 dpi", 2420, 1472, {100, 48, 200, 32}, 8, {200, 96, 400, 64}, 16, 8, 16, 1.6, 1.6, 120},
};

TEST(FormResizerRescale, ScalesBoundsAndFontsFromTheDesignLayout)
{
    for (const RescaleCase& c : kRescale) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Sys->Dpi = c.Dpi;
        rig.F->Font = c.FormFont;
        fake::Comp& a = rig.F->Add("A");
        a.Bounds(c.Before[0], c.Before[1], c.Before[2], c.Before[3]);
        a.Font = c.Font;
        TFormResizer& kit = rig.Load();
        std::vector<std::tuple<TObject*, double, double>> calls;
        kit.OnExitResize = [&](TObject* s, double x, double y) { calls.emplace_back(s, x, y); };
        rig.Wnd->Size(c.Cx, c.Cy);
        EXPECT_EQ(BoundsOf(a), c.After);
        EXPECT_EQ(a.Font, c.FontAfter);
        EXPECT_EQ(rig.F->Font, c.FormFontAfter);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(std::get<0>(calls[0]), &kit);
        EXPECT_DOUBLE_EQ(std::get<1>(calls[0]), c.XScale);
        EXPECT_DOUBLE_EQ(std::get<2>(calls[0]), c.YScale);
        EXPECT_EQ(rig.Wnd->OwnMessages, std::vector<UINT> {WM_SIZE}) << "the message goes on to the form";
    }
}

// Controls that meet in the stored form (the body figure's three zone pictures, one under
// the other) still meet after any rescale, and after the correction for a higher screen
// resolution as the form loads: sized on their own, they stood a pixel apart at many
// sizes and the parent showed through as a line.
TEST(FormResizerRescale, ControlsThatMeetStillMeetAtEverySize)
{
    fake::Rig rig;
    fake::Comp& upper = rig.F->Add("Upper");
    upper.Bounds(10, 140, 180, 200);
    fake::Comp& lower = rig.F->Add("Lower");
    lower.Bounds(190, 340, 175, 230);
    rig.Load();
    for (int size = 300; size <= 1500; ++size) {
        rig.Wnd->Size(size * 1210 / 736, size);
        ASSERT_EQ(upper.T + upper.H, lower.T) << "client height " << size;
        ASSERT_EQ(upper.L + upper.W, lower.L) << "client height " << size;
    }
    // And when loading corrects the form for a higher resolution than it was made at.
    for (int dpi : {122, 126}) {
        fake::Rig at;
        at.Sys->Dpi = dpi;
        fake::Comp& head = at.F->Add("Head");
        head.Bounds(440, 80, 140, 120);
        fake::Comp& body = at.F->Add("Body");
        body.Bounds(420, 200, 180, 190);
        fake::Comp& beside = at.F->Add("Beside");
        beside.Bounds(600, 200, 7, 190);
        fake::Comp& legs = at.F->Add("Legs");
        legs.Bounds(430, 390, 160, 200);
        at.Load(1210, 736, 96);
        EXPECT_EQ(head.T + head.H, body.T) << dpi << " DPI";
        EXPECT_EQ(body.T + body.H, legs.T) << dpi << " DPI";
        EXPECT_EQ(body.L + body.W, beside.L) << dpi << " DPI";
    }
}

// Controls added after a rescale that meet as they are added go on meeting: each is
// recorded by its edges scaled back, not by a size rounded on its own (31 / 1.5 rounds
// up, as its left edge does, where its right edge 62 / 1.5 rounds down).
TEST(FormResizerRescale, ControlsAddedAfterARescaleThatMeetStillMeet)
{
    fake::Rig rig;
    rig.F->Add("Loaded").Bounds(10, 10, 100, 50);
    rig.Load();
    rig.Wnd->Size(1815, 1104);
    fake::Comp& first = rig.F->Add("First");
    first.Bounds(31, 31, 31, 31);
    fake::Comp& next = rig.F->Add("Next");
    next.Bounds(62, 62, 31, 31);
    rig.Kit->DynamicAdd();
    for (int size = 300; size <= 1500; ++size) {
        rig.Wnd->Size(size * 1210 / 736, size);
        ASSERT_EQ(first.L + first.W, next.L) << "client height " << size;
        ASSERT_EQ(first.T + first.H, next.T) << "client height " << size;
    }
}

// A control's ParentFont switched by the program between two rescales: the size it
// shows at that moment becomes its own design size, scaled back by the last rescale;
// after a rescale to no height at all there is no scale to take it back by.
TEST(FormResizerRescale, ParentFontSwitchedBetweenRescales)
{
    struct Step {
        int ParentFont;  // before the resize: 1 on, 0 off, -1 left as it is
        int Cx, Cy;
    };
    struct Case {
        const char* What;
        bool ParentFontAtLoad;
        std::vector<Step> Steps;
        int Font;  // the font the control shows in the end
    };
    const Case cases[] = {
        // Own 10 on a form of 8: 15 at 1.5; following the form it shows 16 at 2; its own
        // again, back at the design size, it keeps the form's 8.
        {"on at 1.5, off at 2", false, {{-1, 1815, 1104}, {1, 2420, 1472}, {0, 1210, 736}}, 8},
        {"off after a rescale to zero height", true, {{-1, 1210, 0}, {0, 1210, 736}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.F->Font = 8;
        fake::Comp& a = rig.F->Add("A");
        a.Bounds(100, 50, 200, 30);
        a.Font = 10;
        a.ParentFontOn = c.ParentFontAtLoad;
        rig.Load();
        for (const Step& s : c.Steps) {
            if (s.ParentFont >= 0)
                a.SetParentFont(s.ParentFont != 0);
            rig.Wnd->Size(s.Cx, s.Cy);
        }
        EXPECT_EQ(a.FontSize(), c.Font);
        EXPECT_FALSE(a.ParentFontOn);
        EXPECT_EQ(BoundsOf(a), (std::vector<int> {100, 50, 200, 30}));
    }
}

TEST(FormResizerRescale, ExclusionsParentFontsAndClassesWithoutFont)
{
    fake::Rig rig;
    rig.F->Add("Keep").Bounds(100, 50, 200, 30);
    rig.F->Add("KeepFont").Bounds(100, 50, 200, 30);
    fake::Comp& noFont = rig.F->Add("NoFont");
    noFont.Bounds(100, 50, 200, 30);
    noFont.Published = {"Caption"};
    fake::Comp& follower = rig.F->Add("Follower");
    follower.Bounds(100, 50, 200, 30);
    follower.ParentFontOn = true;
    fake::Comp& frame = rig.F->Add("Frame1");
    frame.Frame = true;
    frame.Bounds(0, 0, 400, 200);
    frame.Add("Inner").Bounds(10, 20, 30, 40);
    TFormResizer& kit = rig.Make();
    kit.SetNoResizeCtl("keep");  // looked up without regard to case
    kit.SetNoResizeFntCtl("KeepFont");
    rig.Load();
    rig.Wnd->Size(1815, 1104);

    EXPECT_EQ(BoundsOf(rig.F->Get("Keep")), (std::vector<int> {100, 50, 200, 30}));
    EXPECT_EQ(BoundsOf(rig.F->Get("KeepFont")), (std::vector<int> {150, 75, 300, 45}));
    EXPECT_EQ(rig.F->Get("KeepFont").Font, 8);
    EXPECT_EQ(BoundsOf(noFont), (std::vector<int> {150, 75, 300, 45}));
    EXPECT_EQ(noFont.Font, 8);
    // A control following its parent ends with the form's scaled font, still following.
    EXPECT_EQ(rig.F->Font, 12);
    EXPECT_TRUE(follower.ParentFontOn);
    EXPECT_EQ(follower.FontSize(), 12);
    EXPECT_EQ(BoundsOf(*frame.Children[0]), (std::vector<int> {15, 30, 45, 60}));
    EXPECT_EQ(frame.Children[0]->Font, 12);
}

TEST(FormResizerRescale, OneRepaintPerResizeAndNoneWhileMoving)
{
    fake::Rig rig;
    for (int i = 0; i < 10; ++i)
        rig.F->Add("C" + std::to_string(i)).Bounds(i * 10, 0, 10, 10);
    rig.Load();
    rig.Wnd->Size(1815, 1104);
    rig.Wnd->Size(605, 368);
    EXPECT_EQ(rig.Wnd->Paints, 2);
    EXPECT_EQ(rig.Wnd->PaintsWhileLocked, 0);
    EXPECT_EQ(rig.Wnd->Locks, 0);
}

TEST(FormResizerRescale, MinimizedAndDisabledPassThrough)
{
    fake::Rig rig;
    fake::Comp& a = rig.F->Add("A");
    a.Bounds(100, 50, 200, 30);
    TFormResizer& kit = rig.Load();
    rig.Wnd->Send(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(1815, 1104));
    EXPECT_EQ(a.L, 100);
    kit.SetEnabled(false);
    EXPECT_FALSE(rig.Wnd->Intercepting);
    rig.Wnd->Size(1815, 1104);
    EXPECT_EQ(a.L, 100);
    kit.SetEnabled(true);
    EXPECT_TRUE(rig.Wnd->Intercepting);
    rig.Wnd->Size(1815, 1104);
    EXPECT_EQ(a.L, 150);
    EXPECT_EQ(rig.Wnd->OwnMessages.size(), 3u);
}

TEST(FormResizerMends, NoStoredLayoutMeansNothingIsScaled)
{
    struct Case {
        const char* What;
        int FrmW, FrmH, Dpi;
    };
    const Case cases[] = {
        {"design width 0", 0, 736, 96}, {"design height 0", 1210, 0, 96}, {"design dpi 0", 1210, 736, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fake::Rig rig;
        rig.Sys->Dpi = 120;
        rig.F->Font = 8;
        fake::Comp& a = rig.F->Add("A");
        a.Bounds(100, 50, 200, 30);
        a.Font = 9;
        TFormResizer& kit = rig.Make();
        kit.SetFormMaxWidth(1000);
        kit.SetFormMaxHeight(700);
        int exits = 0;
        kit.OnExitResize = [&](TObject*, double, double) { ++exits; };
        rig.Load(c.FrmW, c.FrmH, c.Dpi);
        rig.Wnd->Size(1815, 1104);
        EXPECT_EQ(BoundsOf(a), (std::vector<int> {100, 50, 200, 30}));
        EXPECT_EQ(a.Font, 9);
        EXPECT_EQ(rig.F->Font, 8);
        EXPECT_EQ(exits, 0);
        // Limits still apply.
        MINMAXINFO mmi {};
        rig.Wnd->Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        EXPECT_EQ(mmi.ptMaxSize, (TPoint {1000, 700}));
    }
}

TEST(FormResizerMends, DestroyGivesTheWindowItsOwnProcedureBack)
{
    fake::Rig one, two;
    two.Wnd->H = 0x200;
    fake::Comp& a = one.F->Add("A");
    a.Bounds(100, 50, 200, 30);
    fake::Comp& b = two.F->Add("B");
    b.Bounds(100, 50, 200, 30);
    one.Load();
    two.Load();
    ASSERT_EQ(TFormResizer::FormResizerList().size(), 2u);

    one.Kit.reset();
    EXPECT_FALSE(one.Wnd->Intercepting);
    one.Wnd->Size(1815, 1104);
    EXPECT_EQ(one.Wnd->OwnMessages, std::vector<UINT> {WM_SIZE}) << "the form's own handler still hears it";
    EXPECT_EQ(a.L, 100);
    // Even a message delivered through a stale procedure goes on, unchanged.
    TFormResizer::ResizeWindowProc(two.Wnd->H, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1815, 1104));
    EXPECT_EQ(b.L, 150);
    two.Wnd->Size(605, 368);
    EXPECT_EQ(b.L, 50);
    EXPECT_EQ(TFormResizer::FormResizerList().size(), 1u);
    EXPECT_EQ(TFormResizer::ResizeWindowProc(one.Wnd->H, WM_SIZE, 0, 0), 0);
}

TEST(FormResizerHook, VersionFourWorksThroughTheThreadHook)
{
    fake::Rig rig;
    rig.Sys->Major = 4;
    rig.Sys->Minor = 10;
    fake::Comp& a = rig.F->Add("A");
    a.Bounds(100, 50, 200, 30);
    TFormResizer& kit = rig.Make();
    EXPECT_EQ(rig.Sys->Hooks, 1);
    rig.Load();
    EXPECT_FALSE(rig.Wnd->Intercepting);
    TFormResizer::ResizeHookMessage(rig.Wnd->H, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1815, 1104));
    EXPECT_EQ(a.L, 150);
    // A screen change seen through the hook is recorded, the window stays.
    rig.Sys->SW = 1280;
    TRect before = rig.Wnd->R;
    TFormResizer::ResizeHookMessage(rig.Wnd->H, WM_NCPAINT, 0, 0);
    EXPECT_EQ(rig.Wnd->R, before);
    kit.SetEnabled(false);
    EXPECT_EQ(rig.Sys->Hooks, 0);
    kit.SetEnabled(true);
    EXPECT_EQ(rig.Sys->Hooks, 1);
    rig.Kit.reset();
    EXPECT_EQ(rig.Sys->Hooks, 0);
}

}  // namespace
}  // namespace dcs
