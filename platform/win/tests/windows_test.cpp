/*
 * Tests of the window tree: hit testing, subclassing and hooks, mouse routing with capture and
 * double clicks, activation on a press, pointer-shape reports, focus, invalidation and geometry.
 * The fixture builds one tree of LoggingProc windows, and each test reads what the windows
 * received from the shared globals Log and Asked. A manual clock set as the message clock decides
 * which presses pair into a double click. Tests that loop over cases call SetUp and TearDown
 * around each case and end with SetUp, so the fixture's own TearDown still finds a tree to
 * destroy.
 */
#include "platform/win/Application.h"
#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dcs {
namespace {

// Every window of these tests logs what it receives as "name:message".
std::vector<std::string> Log;
// Maps each handle made by Make to its name; operator[] on a handle never named yields an empty
// name rather than failing.
std::map<HWND, std::string> Names;
// The windows asked whether a press activates, in turn, and the answers of those that
// decide (the others give the default's).
std::vector<std::string> Asked;
// A window found here returns its answer to WM_MOUSEACTIVATE instead of passing the question to
// DefWindowProc.
std::map<HWND, LRESULT> Answers;

// An empty name means the message is not logged.
std::string MsgName(UINT M)
{
    switch (M) {
    case WM_LBUTTONDOWN: return "down";
    case WM_LBUTTONUP: return "up";
    case WM_LBUTTONDBLCLK: return "dbl";
    case WM_MOUSEMOVE: return "move";
    case WM_MOUSELEAVE: return "leave";
    case WM_SETFOCUS: return "setfocus";
    case WM_KILLFOCUS: return "killfocus";
    case WM_CAPTURECHANGED: return "capturechanged";
    case WM_PAINT: return "paint";
    case WM_KEYDOWN: return "key";
    default: return "";
    }
}

// A window with an entry in Answers returns it at once, so its ancestors are never asked. Every
// other message, and the question from a window that does not decide, goes on to DefWindowProc.
LRESULT LoggingProc(HWND W, UINT M, WPARAM WP, LPARAM LP)
{
    if (M == WM_MOUSEACTIVATE) {
        Asked.push_back(Names[W]);
        if (auto it = Answers.find(W); it != Answers.end())
            return it->second;
    }
    std::string n = MsgName(M);
    if (!n.empty()) {
        // This range holds move, down, up and dbl, so each logged button or move carries its
        // client position; leave does not.
        if (M >= WM_MOUSEMOVE && M <= WM_LBUTTONDBLCLK)
            n += "@" + std::to_string(GET_X_LPARAM(LP)) + "," + std::to_string(GET_Y_LPARAM(LP));
        Log.push_back(Names[W] + ":" + n);
    }
    return DefWindowProc(W, M, WP, LP);
}

class WindowTree : public ::testing::Test {
public:
    void SetUp() override
    {
        Log.clear();
        Names.clear();
        Asked.clear();
        Answers.clear();
        // Double-click pairing reads this clock, so a test controls the time between presses with
        // Clock.Advance.
        SetMessageClock(&Clock);
        // Top is made with style 0, so it stays hidden until the ShowWindow below. A spans Top's
        // client 10..110 by 10..60 and B spans 60..160 by 30..80, so both cover Top's client point
        // (80,40). C sits at 15..35 in Top's client area, so Top's point (17,17) is C's (2,2).
        Top = Make("top", 0, 100, 100, 300, 200);
        A = Make("a", Top, 10, 10, 100, 50);
        B = Make("b", Top, 60, 30, 100, 50);  // over A where they overlap
        C = Make("c", A, 5, 5, 20, 20);
        ShowWindow(Top, SW_SHOW);
        // Drops the messages from showing, so each test's Log starts empty.
        Log.clear();
    }

public:
    void TearDown() override
    {
        // Destroying the top-level takes its children with it. Draining the queue afterwards keeps
        // messages posted for this tree from reaching the next case.
        DestroyWindow(Top);
        TMsg m;
        while (PeekMessage(m, true)) {}
        SetMessageClock(nullptr);
    }
    HWND Make(const char* Name, HWND Parent, int X, int Y, int W, int H)
    {
        HWND h = CreateWindowEx(0, "Test", Name, Parent ? WS_CHILD | WS_VISIBLE : 0, X, Y, W, H, Parent, LoggingProc);
        Names[h] = Name;
        return h;
    }
    TManualClock Clock;
    HWND Top = 0, A = 0, B = 0, C = 0;
    friend struct HitCase;
};

// Traced cases: (61,31) is B's (1,1), which lies inside B's bounds but outside the ellipse, so A
// is hit. (110,55) is B's (50,25), the ellipse's centre, so B is hit. (250,150) lies in no child,
// so Top is hit.
TEST_F(WindowTree, HitTestFollowsZOrderVisibilityEnabledStateAndShape)
{
    struct Case {
        const char* What;
        std::function<void(WindowTree&)> Change;
        TPoint P;
        const char* Expect;
    } cases[] = {
        {"deepest child", nullptr, {17, 17}, "c"},
        {"overlap: the later sibling is on top", nullptr, {80, 40}, "b"},
        {"raised to the top",
         [](WindowTree& t) { SetWindowPos(t.A, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
         {80, 40},
         "a"},
        {"hidden child is skipped", [](WindowTree& t) { ShowWindow(t.B, SW_HIDE); }, {80, 40}, "a"},
        {"disabled child is skipped", [](WindowTree& t) { EnableWindow(t.B, false); }, {80, 40}, "a"},
        {"outside the shape",
         [](WindowTree& t) { SetWindowRgn(t.B, CreateEllipticRgn(0, 0, 100, 50), true); },
         {61, 31},
         "a"},
        {"inside the shape",
         [](WindowTree& t) { SetWindowRgn(t.B, CreateEllipticRgn(0, 0, 100, 50), true); },
         {110, 55},
         "b"},
        {"the top-level itself", nullptr, {250, 150}, "top"},
    };
    // Each case starts from a newly built tree, so one case's change does not carry into the next.
    for (auto& c : cases) {
        SetUp();
        if (c.Change)
            c.Change(*this);
        EXPECT_EQ(Names[ChildWindowFromPoint(Top, c.P)], c.Expect) << c.What;
        TearDown();
    }
    SetUp();
}

TEST_F(WindowTree, SubclassingChainsAndHooksSeeMessagesFirst)
{
    // These are static because Local's static procedures cannot capture locals.
    static std::vector<std::string> seen;
    static WNDPROC previous;
    seen.clear();
    struct Local {
        static LRESULT Sub(HWND W, UINT M, WPARAM WP, LPARAM LP)
        {
            if (M == WM_USER + 5)
                seen.push_back("sub");
            return CallWindowProc(previous, W, M, WP, LP) + (M == WM_USER + 5 ? 10 : 0);
        }
        static LRESULT Hook(int Code, WPARAM WP, LPARAM LP)
        {
            auto* cwp = reinterpret_cast<CWPSTRUCT*>(LP);
            if (Code == HC_ACTION && cwp->message == WM_USER + 5)
                seen.push_back("hook");
            return CallNextHookEx(0, Code, WP, LP);
        }
        static LRESULT Base(HWND W, UINT M, WPARAM WP, LPARAM LP)
        {
            if (M == WM_USER + 5) {
                seen.push_back("base");
                return 1;
            }
            return DefWindowProc(W, M, WP, LP);
        }
    };
    HWND w = CreateWindowEx(0, "Test", "", WS_CHILD, 0, 0, 10, 10, Top, Local::Base);
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Local::Sub)));
    EXPECT_EQ(previous, &Local::Base);
    HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, Local::Hook, 0, 0);
    // 11 is Base's 1 plus the 10 that Sub adds. The hook sees the message before any window
    // procedure.
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 11);
    EXPECT_EQ(seen, (std::vector<std::string> {"hook", "sub", "base"}));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    seen.clear();
    // With the hook removed and Base put back, neither the hook nor Sub runs.
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 1);
    EXPECT_EQ(seen, (std::vector<std::string> {"base"}));
}

TEST_F(WindowTree, MouseRoutingCaptureLeaveAndDoubleClick)
{
    // Traced: C's origin is at Top's client (15,15), so the captured move to (200,150) reaches C
    // as (185,135). After ReleaseCapture, the next move over Top gives C its leave before Top gets
    // the move. A second press at (201,150), 100 clock units after the first, is logged as dbl. A
    // third, 600 units later, is logged as a plain down.
    DeliverMouse(Top, WM_MOUSEMOVE, {17, 17});
    DeliverMouse(Top, WM_LBUTTONDOWN, {17, 17}, MK_LBUTTON);
    SetCapture(C);
    DeliverMouse(Top, WM_MOUSEMOVE, {200, 150}, MK_LBUTTON);  // dragged off: still c's
    DeliverMouse(Top, WM_LBUTTONUP, {200, 150});
    ReleaseCapture();
    DeliverMouse(Top, WM_MOUSEMOVE, {200, 150});
    DeliverMouse(Top, WM_LBUTTONDOWN, {200, 150});
    Clock.Advance(100);
    DeliverMouse(Top, WM_LBUTTONDOWN, {201, 150});
    Clock.Advance(600);
    DeliverMouse(Top, WM_LBUTTONDOWN, {201, 150});  // too late for a pair
    EXPECT_EQ(Log,
              (std::vector<std::string> {"c:move@2,2", "c:down@2,2", "c:move@185,135", "c:up@185,135",
                                         "c:capturechanged", "c:leave", "top:move@200,150", "top:down@200,150",
                                         "top:dbl@201,150", "top:down@201,150"}));
}

// A press in an inactive window asks the window under it whether the press activates
// its top-level window and is delivered; a child asks its parent first, and so on up to
// the top-level window, whose default answer (activate) holds when no one decides.
TEST_F(WindowTree, APressOnAChildLetsItsParentsDecideBeforeTheTopLevel)
{
    const struct {
        const char* Name;
        // Names a fixture member, resolved with this->* against the tree built for the case.
        HWND WindowTree::*Deciding;
        LRESULT Answer;
        std::vector<std::string> Asked;
        bool Activated;
        std::vector<std::string> Log;
    } cases[] = {
        {"no one decides", nullptr, 0, {"c", "a", "top"}, true, {"c:down@2,2"}},
        {"the parent keeps the window inactive", &WindowTree::A, MA_NOACTIVATE, {"c", "a"}, false, {"c:down@2,2"}},
        {"the parent eats the press", &WindowTree::A, MA_NOACTIVATEANDEAT, {"c", "a"}, false, {}},
        {"the parent activates and eats", &WindowTree::A, MA_ACTIVATEANDEAT, {"c", "a"}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // With no window active, the press asks the windows whether it activates.
        SetActiveWindow(0);
        if (c.Deciding)
            Answers[this->*c.Deciding] = c.Answer;
        Log.clear();
        DeliverMouse(Top, WM_LBUTTONDOWN, {17, 17}, MK_LBUTTON);
        EXPECT_EQ(Asked, c.Asked);
        EXPECT_EQ(GetActiveWindow() == Top, c.Activated);
        EXPECT_EQ(Log, c.Log);
        TearDown();
    }
    SetUp();
}

// The pointer's shape reaches the window observer, which shows it, at each change.
TEST_F(WindowTree, APointerShapeChangeReachesTheObserver)
{
    struct TObserver : IWindowObserver {
        void WindowShown(HWND, bool) override {}
        void WindowMoved(HWND, const TRect&) override {}
        void WindowTextChanged(HWND, const std::string&) override {}
        void WindowDestroyed(HWND) override {}
        void CursorChanged(int Shape) override { Shapes.push_back(Shape); }
        std::vector<int> Shapes;
    } observer;
    // The shape before the change is restored at the end, and before - 21 is only a value that
    // differs from it.
    const int before = GetCursorShape();
    SetWindowObserver(&observer);
    SetCursorShape(before - 21);
    SetCursorShape(before - 21);
    SetCursorShape(before);
    SetWindowObserver(nullptr);
    // Setting the same shape twice reports only once.
    EXPECT_EQ(observer.Shapes, (std::vector<int> {before - 21, before}));
}

TEST_F(WindowTree, NoInputReachesADisabledTopLevel)
{
    EnableWindow(Top, false);
    // DeliverMouse and DeliverKey return the window that received the input; 0 means none.
    EXPECT_EQ(DeliverMouse(Top, WM_LBUTTONDOWN, {17, 17}), 0u);
    SetFocus(A);  // a focus set before stays, but keys do not arrive
    Log.clear();
    EXPECT_EQ(DeliverKey(WM_KEYDOWN, VK_SPACE), 0u);
    EXPECT_TRUE(Log.empty());
}

TEST_F(WindowTree, FocusMovesWithKillAndSetAndFollowsDestruction)
{
    SetFocus(A);
    SetFocus(B);
    EXPECT_EQ(DeliverKey(WM_KEYDOWN, VK_SPACE), B);
    // The old focus gets killfocus before the new one gets setfocus.
    EXPECT_EQ(Log, (std::vector<std::string> {"a:setfocus", "a:killfocus", "b:setfocus", "b:key"}));
    DestroyWindow(B);
    // Destroying the focused window leaves no focus at all; focus does not move to a parent.
    EXPECT_EQ(GetFocus(), 0u);
    EnableWindow(A, false);
    // A disabled window refuses focus, and the refused call returns 0.
    EXPECT_EQ(SetFocus(A), 0u);
    EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(WindowTree, InvalidationPostsOnePaintAndCollectsRectangles)
{
    // Drains the paint queued by showing, so the count below covers only these invalidations.
    TMsg m;
    while (PeekMessage(m, true))
        DispatchMessage(m);  // the paint of showing
    TRect r1 {1, 1, 5, 5}, r2 {10, 10, 20, 12};
    InvalidateRect(A, &r1, false);
    InvalidateRect(A, &r2, false);
    InvalidateRect(C, nullptr, false);
    TRect u;
    ASSERT_TRUE(GetUpdateRect(A, u));
    // The bounding box of r1 and r2.
    EXPECT_EQ(u, (TRect {1, 1, 20, 12}));
    int paints = 0;
    while (PeekMessage(m, true)) {
        // All three invalidations lead to one WM_PAINT posted to the top-level.
        EXPECT_EQ(m.hwnd, Top);
        paints += m.message == WM_PAINT;
        DispatchMessage(m);
    }
    EXPECT_EQ(paints, 1);
    // Nobody composes this tree, so the default paint validated all of it.
    EXPECT_FALSE(GetUpdateRect(A, u));
    EXPECT_FALSE(GetUpdateRect(C, u));
    // Hidden top-levels schedule nothing.
    ShowWindow(Top, SW_HIDE);
    InvalidateRect(A, nullptr, true);
    // Peeks without removing, to check that nothing was queued.
    EXPECT_FALSE(PeekMessage(m, false));
}

TEST_F(WindowTree, GeometryAndMaximiseUseTheWorkArea)
{
    // Traced: 100 + 10 + 5 + 1 = 116 and 100 + 10 + 5 + 2 = 117. C's origin is at Top's client
    // (15,15) and B's is at (60,30), which gives (-45,-15).
    EXPECT_EQ(ClientToScreen(C, {1, 2}), (TPoint {116, 117}));
    EXPECT_EQ(MapWindowPoint(C, B, {0, 0}), (TPoint {-45, -15}));
    ShowWindow(Top, SW_MAXIMIZE);
    TRect r;
    GetWindowRect(Top, r);
    EXPECT_EQ(r, GetWorkArea());
    EXPECT_TRUE(IsZoomed(Top));
    ShowWindow(Top, SW_RESTORE);
    GetWindowRect(Top, r);
    // Restoring returns the bounds the window had before it was maximised.
    EXPECT_EQ(r, TRect::Bounds(100, 100, 300, 200));
}

TEST_F(WindowTree, EnumWindowsWalksTopLevelsTopmostFirst)
{
    // A newly created top-level is placed above Top, so it is enumerated first.
    HWND second = Make("second", 0, 0, 0, 10, 10);
    std::vector<HWND> seen;
    EnumWindows([&](HWND h) {
        seen.push_back(h);
        return true;
    });
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], second);
    EXPECT_EQ(seen[1], Top);
    // A child reports the same thread as its top-level.
    EXPECT_EQ(GetWindowThreadProcessId(C, nullptr), GetWindowThreadProcessId(Top, nullptr));
    DestroyWindow(second);
}

}  // namespace
}  // namespace dcs
