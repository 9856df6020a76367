/*
 * Tests, on a headless GUI driven by a fake clock, how the application's hints are timed, built,
 * placed, painted and withdrawn, and how a tooltip window answers tool messages. The fixture wraps
 * the shared steps. Moves go to a form's handle. Wait advances the clock and then pumps messages
 * so due timers fire. Shown reads the hint window's caption only while a hint is active. Each test
 * builds its own form with hint-bearing panels, drives moves, clicks and keys, and compares the
 * visible text or rectangle after every step.
 */
#include "testing/HeadlessGui.h"

#include "platform/controls/ApplicationHints.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolTips.h"
#include "platform/win/Input.h"

#include <functional>

namespace dcs {
namespace {

using testing::Add;

class Hints : public testing::HeadlessGui {
protected:
    // The text of the hint showing now, "" when none shows.
    std::string Shown()
    {
        TApplicationHints* h = ApplicationHints();
        // Reading the caption only when HintActive makes a hidden window that still holds an old
        // caption count as no hint.
        return h->HintActive() ? h->HintWindow()->Caption() : "";
    }
    // Reads the bounds whether a hint is active or not, so callers check Shown first.
    TRect ShownRect() { return ApplicationHints()->HintWindow()->BoundsRect(); }
    void Move(TCustomForm* F, TPoint P) { DeliverMouse(F->Handle(), WM_MOUSEMOVE, P); }
    void Wait(uint64_t Ms)
    {
        // The clock moves before the pump so every timer whose deadline has now passed fires
        // during it; Wait(0) only delivers pending messages.
        Clock.Advance(Ms);
        Pump();
    }
    TPanel* HintPanel(TForm* F, const char* Name, TRect B, const char* Hint)
    {
        auto* p = Add<TPanel>(F, Name, B);
        p->SetHint(Hint);
        // Without ShowHint the hint text is ignored, as the label "quiet" in the first test shows.
        p->SetShowHint(true);
        return p;
    }
    // A tooltip window of F with Bar as its one tool (Tool describes it).
    TToolTipWindow* Tooltip(TForm* F, TWinControl* Bar, TOOLINFO& Tool)
    {
        auto* tip = Create<TToolTipWindow>(F);
        // TTF_IDISHWND makes uId the tool's window handle, and TTF_SUBCLASS lets the tooltip see
        // the tool's mouse messages.
        Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        Tool.hwnd = Bar->Handle();
        Tool.uId = UINT_PTR(Bar->Handle());
        // TTM_ADDTOOL answers 1 when the tool is added.
        EXPECT_EQ(SendMessage(tip->Handle(), TTM_ADDTOOL, 0, LPARAM(&Tool)), 1);
        return tip;
    }
};

TEST_F(Hints, PauseShortPauseAndHidePauseFollowTheClock)
{
    TForm* f = MakeForm(400, 300);
    HintPanel(f, "a", TRect::Bounds(0, 0, 100, 100), "Alpha");
    HintPanel(f, "b", TRect::Bounds(200, 0, 100, 100), "Beta");
    auto* quiet = Add<TLabel>(f, "quiet", TRect::Bounds(0, 150, 100, 50));
    quiet->SetHint("Gamma");  // ShowHint is off
    // Each step runs Do, advances the clock by Advance milliseconds, and then expects Shown to
    // equal Expect, so the timings add up across steps.
    struct {
        const char* What;
        std::function<void()> Do;
        uint64_t Advance;
        std::string Expect;
    } steps[] = {
        {"onto a, not yet",
         [&] {
             // (50,50) lies in panel a; at 499 ms the 500 ms hint pause has not ended, and the
             // next step's 1 ms completes it.
             Move(f, {50, 50});
         },
         499, ""},
        {"after the hint pause", [] {}, 1, "Alpha"},
        {"moving inside keeps it",
         [&] {
             Move(f, {60, 60});
         },
         0, "Alpha"},
        {"onto b hides at once",
         [&] {
             // Moving from one shown hint to another control hides the first at once; the next one
             // needs only the 50 ms short pause.
             Move(f, {250, 50});
         },
         0, ""},
        {"then the short pause", [] {}, 50, "Beta"},
        {"the hide pause", [] {}, 2500, ""},
        {"no second time over the same control",
         [&] {
             // After the hide pause has taken Beta away, staying on b shows nothing again even
             // after 3000 ms.
             Move(f, {260, 60});
         },
         3000, ""},
        {"a control without ShowHint",
         [&] {
             // (50,170) lies on the label, which has a hint but no ShowHint.
             Move(f, {50, 170});
         },
         1000, ""},
        {"back onto a: the full pause",
         [&] {
             // The earlier hint has gone, so coming back costs the full 500 ms pause and not the
             // short one.
             Move(f, {50, 50});
         },
         499, ""},
        {"", [] {}, 1, "Alpha"},
        {"a click hides it",
         [&] {
             DeliverMouse(f->Handle(), WM_LBUTTONDOWN, {50, 50}, MK_LBUTTON);
         },
         0, ""},
        {"and it stays away over that control",
         [&] {
             // After the click, moving within a shows nothing for 1000 ms, well past the hint
             // pause.
             DeliverMouse(f->Handle(), WM_LBUTTONUP, {50, 50});
             Move(f, {55, 55});
         },
         1000, ""},
        {"onto b",
         [&] {
             Move(f, {250, 50});
         },
         500, "Beta"},
        {"a key hides it", [&] { Key(VK_SPACE); }, 0, ""},
        {"onto a",
         [&] {
             // 100 ms into the pause the pointer leaves the form, and the pending hint never
             // appears.
             Move(f, {50, 50});
         },
         100, ""},
        {"the pointer leaves the window before the pause ends", [&] { DeliverMouseLeave(f->Handle()); }, 1000, ""},
    };
    for (auto& s : steps) {
        s.Do();
        Wait(s.Advance);
        EXPECT_EQ(Shown(), s.Expect) << s.What;
    }
}

TEST_F(Hints, TheControlAndOnShowHintDecideTextPlaceAndWhetherItShows)
{
    TForm* f = MakeForm(400, 300);
    auto* p = HintPanel(f, "p", TRect::Bounds(100, 100, 100, 50), "plain");
    std::vector<THintInfo> asked;
    // The previous window procedure is captured by value because the member is replaced next, and
    // every other message still has to reach it.
    TWndMethod inherited = p->WindowProc;
    // Left half: a text of the pointer's place, the hint at a spot of its own and only
    // this half as the cursor rectangle. Right half: refused.
    p->WindowProc = [&, inherited](TMessage& M) {
        if (M.Msg != CM_HINTSHOW)
            return inherited(M);
        auto* info = reinterpret_cast<THintInfo*>(M.LParam);
        asked.push_back(*info);
        // CursorPos is in panel coordinates: form point (110,120) on a panel at (100,100) gives X
        // = 10, so 50 and above is the right half, and Result = 1 refuses the hint.
        if (info->CursorPos.X >= 50) {
            M.Result = 1;
            return;
        }
        info->HintStr = info->HintStr + " at " + std::to_string(info->CursorPos.X);
        info->HintPos = {5, 6};
        // With the cursor rectangle narrowed to the left half, moves inside it keep the hint
        // without asking the control again.
        info->CursorRect = {0, 0, 50, 50};
    };
    Move(f, {110, 120});
    Wait(500);
    EXPECT_EQ(Shown(), "plain at 10");
    EXPECT_EQ(ShownRect().TopLeft(), (TPoint {5, 6}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].HintControl, p);
    EXPECT_EQ(asked[0].CursorRect, p->ClientRect());
    // The default spot is the pointer's form position (110,120) moved 20 down.
    EXPECT_EQ(asked[0].HintPos, (TPoint {110, 140}));  // below the pointer by default
    EXPECT_EQ(asked[0].HideTimeout, 2500);
    EXPECT_EQ(asked[0].HintColor, clInfoBk);

    // (130,130) is panel point (30,30), inside {0,0,50,50}.
    Move(f, {130, 130});  // still inside the cursor rectangle
    Wait(100);
    EXPECT_EQ(Shown(), "plain at 10");
    // (170,130) is panel point (70,30): the hint hides at once, and after 50 ms the control is
    // asked again and refuses.
    Move(f, {170, 130});  // out of it: asked again after the short pause, and refused
    EXPECT_EQ(Shown(), "");
    Wait(50);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Shown(), "");

    bool allow = false;
    // OnShowHint runs after CM_HINTSHOW has edited the text, so the brackets wrap "plain at 20",
    // and CanShow = false suppresses the hint.
    ApplicationHints()->OnShowHint = [&](std::string& S, bool& CanShow, THintInfo&) {
        S = "[" + S + "]";
        CanShow = allow;
    };
    // Leaving the panel first makes the return a fresh entry with the full pause; (120,120) is
    // panel X = 20.
    Move(f, {0, 0});
    Move(f, {120, 120});
    Wait(500);
    EXPECT_EQ(Shown(), "");
    allow = true;
    Move(f, {0, 0});
    Move(f, {120, 120});
    Wait(500);
    EXPECT_EQ(Shown(), "[plain at 20]");
}

TEST_F(Hints, TheHintWindowStaysInsideTheWorkArea)
{
    TPlatformFacts facts;
    facts.Screen = {800, 600};
    // The work area stops 40 pixels above the screen's bottom, so the bottom cases must be kept
    // within 560.
    facts.WorkArea = {0, 0, 800, 560};
    SetPlatformFacts(facts);
    TForm* f = MakeForm(800, 560);
    HintPanel(f, "p", TRect::Bounds(0, 0, 800, 560), "A hint long enough to run past the right edge");
    struct {
        TPoint At;
        const char* What;
    } cases[] = {{{10, 10}, "below the pointer"},
                 {{790, 10}, "right edge"},
                 {{400, 555}, "bottom: above the pointer"},
                 {{795, 555}, "corner"}};
    for (auto& c : cases) {
        Move(f, {0, 0});
        // Leaving the panel and cancelling the hint starts each case with no hint and a full
        // pause.
        ApplicationHints()->CancelHint();
        Move(f, c.At);
        Wait(500);
        ASSERT_NE(Shown(), "") << c.What;
        TRect r = ShownRect();
        EXPECT_GE(r.Left, 0) << c.What;
        EXPECT_LE(r.Right, 800) << c.What;
        EXPECT_GE(r.Top, 0) << c.What;
        EXPECT_LE(r.Bottom, 560) << c.What;
        // Besides staying in the work area, the hint must not cover the pointer, so at the bottom
        // it goes above it.
        EXPECT_FALSE(r.Contains(c.At)) << c.What << ": the hint covers the pointer";
    }
}

TEST_F(Hints, TheHintWindowPaintsItsTextOnTheInfoColourAndTakesNoFocus)
{
    TForm* f = MakeForm(400, 300);
    auto* p = HintPanel(f, "p", TRect::Bounds(0, 0, 200, 200), "WWWW");
    auto* b = Add<TButton>(f, "b", TRect::Bounds(250, 0, 50, 20));
    b->SetFocus();
    Move(f, {20, 20});
    Wait(500);
    THintWindow* w = ApplicationHints()->HintWindow();
    ASSERT_TRUE(w && w->Visible());
    // Showing the hint leaves the form active and the button focused, and the hint window is not
    // counted among the program's forms.
    EXPECT_EQ(GetActiveWindow(), f->Handle());
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(Screen()->FormCount(), 1);  // no form of the program
    const TBackbuffer& bb = w->Backbuffer();
    // Pixel (0,0) is the black frame, and x = 2 at mid-height lies on the info background.
    EXPECT_EQ(bb.Pixel(0, 0) & 0xFFFFFF, 0u) << "the frame";
    EXPECT_EQ(bb.Pixel(2, bb.Height() / 2) & 0xFFFFFF, 0xFFFFE1u) << "the info colour";
    // Counts interior pixels whose low byte is below 0x80; the dark text "WWWW" has to supply more
    // than 20 of them.
    int dark = 0;
    for (int y = 1; y < bb.Height() - 1; ++y)
        for (int x = 1; x < bb.Width() - 1; ++x)
            dark += (bb.Pixel(x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 20) << "the text";
    // The control goes away while its hint shows: the hint goes with it.
    Free(p);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(ApplicationHints()->HintControl(), nullptr);
    // Advancing past the hide pause runs any pending hint timers after the control is gone.
    Wait(3000);
}

TEST_F(Hints, ATooltipShowsTheToolTextOnlyWhenPoppedUpAndFollowsItsChanges)
{
    TForm* f = MakeForm(400, 300);
    auto* bar = Add<TPanel>(f, "bar", TRect::Bounds(50, 50, 200, 40));
    TOOLINFO ti;
    auto* tip = Tooltip(f, bar, ti);
    HWND h = tip->Handle();
    EXPECT_EQ(SendMessage(h, TTM_GETTOOLCOUNT, 0, 0), 1);
    auto setText = [&](const char* T) {
        ti.lpszText = T;
        SendMessage(h, TTM_UPDATETIPTEXT, 0, LPARAM(&ti));
    };
    // The press sets the pointer position that TTM_POPUP places the tip by.
    DeliverMouse(f->Handle(), WM_LBUTTONDOWN, {100, 60}, MK_LBUTTON);
    SendMessage(h, TTM_POPUP, 0, 0);
    EXPECT_FALSE(tip->Visible()) << "an empty text shows nothing";
    setText("33.00");
    SendMessage(h, TTM_POPUP, 0, 0);
    ASSERT_TRUE(tip->Visible());
    EXPECT_EQ(tip->Caption(), "33.00");
    TRect at = tip->BoundsRect();
    // The tip's top-left is the press point (100,60) moved 20 down.
    EXPECT_EQ(at.TopLeft(), (TPoint {100, 80}));
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, {140, 60}, MK_LBUTTON);
    // Changing the text of a shown tip keeps its top-left and widens it to fit the longer text.
    setText("34.00 Hz");  // dragging: the text changes where the tip is
    EXPECT_EQ(tip->Caption(), "34.00 Hz");
    EXPECT_EQ(tip->BoundsRect().TopLeft(), at.TopLeft());
    EXPECT_GT(tip->Width(), at.Width());
    EXPECT_EQ(GetActiveWindow(), f->Handle());
    SendMessage(h, TTM_POP, 0, 0);
    EXPECT_FALSE(tip->Visible());
    setText("35.00");
    EXPECT_FALSE(tip->Visible()) << "a new text does not pop it up";
    SendMessage(h, TTM_POPUP, 0, 0);
    setText("");
    EXPECT_FALSE(tip->Visible()) << "an emptied text hides it";
    // Deleting the tool by the same TOOLINFO leaves the tooltip with no tools.
    SendMessage(h, TTM_DELTOOL, 0, LPARAM(&ti));
    EXPECT_EQ(SendMessage(h, TTM_GETTOOLCOUNT, 0, 0), 0);
    Free(tip);
}

// A hint and a tooltip go below the pointer by about a cursor's height, which the
// screen's DPI scales as it scales the pointer.
TEST_F(Hints, HintsGoBelowThePointerByACursorHeightAtTheScreensDpi)
{
    const struct {
        int Dpi;
        int Below;
    } cases[] = {{96, 20}, {120, 25}, {144, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dpi);
        TPlatformFacts facts;
        facts.DpiX = facts.DpiY = c.Dpi;
        SetPlatformFacts(facts);
        TForm* f = MakeForm(400, 300);
        HintPanel(f, "p", TRect::Bounds(100, 100, 100, 50), "plain");
        Move(f, {110, 120});
        Wait(500);
        ASSERT_EQ(Shown(), "plain");
        EXPECT_EQ(ShownRect().TopLeft(), (TPoint {110, 120 + c.Below})) << "the hint";

        TOOLINFO ti;
        ti.lpszText = "33.00";
        TToolTipWindow* tip = Tooltip(f, Add<TPanel>(f, "bar", TRect::Bounds(50, 200, 200, 40)), ti);
        DeliverMouse(f->Handle(), WM_LBUTTONDOWN, {100, 210}, MK_LBUTTON);
        SendMessage(tip->Handle(), TTM_POPUP, 0, 0);
        ASSERT_TRUE(tip->Visible());
        EXPECT_EQ(tip->BoundsRect().TopLeft(), (TPoint {100, 210 + c.Below})) << "the tooltip";
        // The button is released and the form freed and pumped, so the next DPI case starts with
        // no capture and no leftover windows.
        DeliverMouse(f->Handle(), WM_LBUTTONUP, {100, 210});
        Free(f);
        Pump();
    }
}

}  // namespace
}  // namespace dcs
