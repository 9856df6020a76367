#include "testing/HeadlessGui.h"

#include "DragLog.h"

#include "platform/controls/DockForm.h"
#include "platform/controls/DragControl.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <functional>

namespace dcs {
namespace {

using testing::Add;
using testing::NameOf;
using Log_t = std::vector<std::string>;

// A label that docks (and drags of its own) in one dock site, a second site beside it,
// and a log of the dock events in the order they come.
class Dock : public testing::HeadlessGui {
protected:
    void SetUp() override
    {
        HeadlessGui::SetUp();
        F = MakeForm(400, 300);
        A = Add<TPanel>(F, "a", TRect::Bounds(10, 10, 150, 150));
        B = Add<TPanel>(F, "b", TRect::Bounds(200, 10, 150, 150));
        L = Add<TLabel>(A, "l", TRect::Bounds(20, 20, 60, 20));
        L->SetAutoSize(false);
        L->SetBounds(20, 20, 60, 20);
        L->SetDragKind(dkDock);
        L->SetDragMode(dmAutomatic);
        L->OnStartDock = [this](TObject*, TDragDockObject*& O) { Log.push_back("start " + NameOf(O)); };
        L->OnEndDock = [this](TObject*, TObject* Target, int X, int Y) {
            Log.push_back("end " + NameOf(Target) + " " + std::to_string(X) + "," + std::to_string(Y));
        };
        MakeSite(A);
        MakeSite(B);
    }
    // A dock site that logs what it is asked and told.
    void MakeSite(TPanel* Site)
    {
        Site->SetBevelOuter(bvNone);
        Site->SetDockSite(true);
        Site->OnGetSiteInfo = [this](TObject* S, TControl* Client, TRect&, TPoint, bool&) {
            Asked.push_back(NameOf(S) + " " + NameOf(Client));
        };
        Site->OnDockOver = [this](TObject* S, TDragDockObject* O, int, int, TDragState State, bool& Accept) {
            Log.push_back("over " + NameOf(S) + " " + testing::kDragStates[State] + " " + NameOf(O->Control()));
            Accept = Accepting;
        };
        Site->OnDockDrop = [this](TObject* S, TDragDockObject* O, int X, int Y) {
            Log.push_back("drop " + NameOf(S) + " " + std::to_string(X) + "," + std::to_string(Y) +
                          (O->Control()->Parent() == S ? " inside" : " outside"));
        };
        Site->OnUnDock = [this](TObject* S, TControl* Client, TWinControl* NewTarget, bool& Allow) {
            Log.push_back("undock " + NameOf(S) + " " + NameOf(Client) + " to " + NameOf(NewTarget));
            Allow = Leaving;
        };
    }
    // Presses at From (the label is at (40, 35) on F), moves and releases at the last
    // point, in On's client coordinates (F lies at the screen's origin).
    void DragOn(TCustomForm* On, TPoint From, const std::vector<TPoint>& Moves)
    {
        Clock.Advance(1000);
        DeliverMouse(On->Handle(), WM_MOUSEMOVE, From);
        DeliverMouse(On->Handle(), WM_LBUTTONDOWN, From, MK_LBUTTON);
        for (TPoint p : Moves)
            DeliverMouse(On->Handle(), WM_MOUSEMOVE, p, MK_LBUTTON);
        DeliverMouse(On->Handle(), WM_LBUTTONUP, Moves.back());
        Pump();
    }
    TCustomDockForm* FloatWindow() const { return As<TCustomDockForm>(L->Parent()); }

    TForm* F = nullptr;
    TPanel* A = nullptr;
    TPanel* B = nullptr;
    TLabel* L = nullptr;
    bool Accepting = true;
    bool Leaving = true;
    Log_t Asked;
};

TEST_F(Dock, ADockDragMovesTheControlIntoTheSiteThatTakesItWithTheEventsInOrder)
{
    DragOn(F, {40, 35}, {{180, 40}, {225, 60}});
    EXPECT_EQ(Log, (Log_t {"start nil", "over b enter l", "undock a l to b", "drop b 25,50 inside", "end b 25,50"}));
    EXPECT_NE(std::find(Asked.begin(), Asked.end(), "b l"), Asked.end()) << "the site passed over is asked";
    EXPECT_EQ(L->Parent(), B);
    EXPECT_EQ(L->HostDockSite(), B);
    // Dropped nearest the left edge: aligned there, at its width, along the site's height.
    EXPECT_EQ(L->Align(), alLeft);
    EXPECT_EQ(L->BoundsRect(), TRect::Bounds(0, 0, 60, B->ClientHeight()));
}

TEST_F(Dock, TheSiteLeftCanKeepTheControl)
{
    Leaving = false;
    DragOn(F, {40, 35}, {{180, 40}, {225, 60}});
    EXPECT_EQ(Log, (Log_t {"start nil", "over b enter l", "undock a l to b", "end nil 0,0"}));
    EXPECT_EQ(L->Parent(), A);
    EXPECT_EQ(L->BoundsRect(), TRect::Bounds(20, 20, 60, 20));
    EXPECT_EQ(L->Align(), alNone);
}

// Where no site takes it the control floats in a window of its own, at its own size
// where it was dropped; dropped where no site takes it again, it moves that window;
// docked again, the window goes away.
TEST_F(Dock, DroppedWhereNoSiteTakesItTheControlFloatsAndDocksBack)
{
    Accepting = false;
    DragOn(F, {40, 35}, {{180, 40}, {225, 60}});
    EXPECT_EQ(Log, (Log_t {"start nil", "over b enter l", "over b leave l", "undock a l to nil", "end nil 0,0"}));
    TCustomDockForm* window = FloatWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Showing());
    // The label was taken 10, 5 from its corner.
    EXPECT_EQ(window->BoundsRect(), TRect::Bounds(215, 55, 60, 20));
    EXPECT_EQ(L->BoundsRect(), TRect::Bounds(0, 0, 60, 20));
    EXPECT_EQ(Screen()->FormCount(), 2);

    // Out of its window to where no site is: the same window moves there, and no other
    // is made.
    window->SetName("floating");
    Log.clear();
    DragOn(window, {20, 15}, {{85, 195}});  // screen (300, 250)
    EXPECT_EQ(Log, (Log_t {"start nil", "end nil 0,0"}));
    ASSERT_NE(FloatWindow(), nullptr);
    ASSERT_EQ(FloatWindow()->Name(), "floating") << "a new window";
    EXPECT_EQ(window->BoundsRect(), TRect::Bounds(280, 235, 60, 20));
    EXPECT_EQ(Screen()->FormCount(), 2);

    // From its window back into the first site, which takes it again.
    Accepting = true;
    Log.clear();
    DragOn(window, {20, 15}, {{0, 0}, {-265, -190}});  // screen (15, 45): near A's left edge
    EXPECT_EQ(Log, (Log_t {"start nil", "over a enter l", "drop a 5,35 inside", "end a 5,35"}));
    EXPECT_EQ(L->Parent(), A);
    EXPECT_EQ(L->Align(), alLeft);
    EXPECT_EQ(L->Width(), 60);
    Pump();
    EXPECT_EQ(Screen()->FormCount(), 1) << "the empty window is gone";
}

// A dock drag lands wherever it is dropped, in a site or floating in a window of its
// own: the pointer shows the control's DragCursor over a site that takes it, over one
// that refuses it and over no site, never the no-drop shape.
TEST_F(Dock, ThePointerShowsTheDragCursorWhereverADockDragWouldLand)
{
    L->SetDragCursor(crHandPoint);
    const struct {
        const char* Name;
        bool Accepting;
        TPoint Over;
    } cases[] = {
        {"a site that takes it", true, {225, 60}},
        {"a site that refuses it", false, {225, 60}},
        {"no site", true, {300, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Accepting = c.Accepting;
        Clock.Advance(1000);
        DeliverMouse(F->Handle(), WM_MOUSEMOVE, {40, 35});
        DeliverMouse(F->Handle(), WM_LBUTTONDOWN, {40, 35}, MK_LBUTTON);
        DeliverMouse(F->Handle(), WM_MOUSEMOVE, c.Over, MK_LBUTTON);
        ASSERT_TRUE(L->Dragging());
        EXPECT_EQ(GetCursorShape(), crHandPoint);
        Key(VK_ESCAPE);
        DeliverMouse(F->Handle(), WM_LBUTTONUP, c.Over);
        Pump();
        EXPECT_EQ(GetCursorShape(), crDefault);
        EXPECT_EQ(L->Parent(), A);
    }
}

// A windowed control dragged to dock never finds a site it holds: over it the control
// is over no site, and dropped there it floats.
TEST_F(Dock, ADraggedControlDoesNotFindTheSiteItHolds)
{
    auto* holder = Add<TPanel>(F, "holder", TRect::Bounds(10, 170, 200, 120));
    MakeSite(Add<TPanel>(holder, "held", TRect::Bounds(100, 10, 90, 90)));  // screen (110, 180) to (200, 270)
    holder->SetDragKind(dkDock);
    holder->SetDragMode(dmAutomatic);
    holder->OnEndDock = [this](TObject*, TObject* Target, int, int) { Log.push_back("end " + NameOf(Target)); };
    DragOn(F, {30, 200}, {{150, 220}});
    EXPECT_EQ(Log, (Log_t {"end nil"}));
    EXPECT_EQ(std::find(Asked.begin(), Asked.end(), "held holder"), Asked.end()) << "the held site was asked";
    EXPECT_NE(As<TCustomDockForm>(holder->Parent()), nullptr) << "it floats";
}

// The site a control leaves may free it in its OnUnDock. By any road the move ends there:
// nothing more is done with the control, no window is made for it, and the events still
// to come (OnDockDrop, OnEndDock) go to no one.
TEST_F(Dock, AControlFreedByTheSiteItLeavesEndsTheMoveByEveryRoad)
{
    const struct {
        const char* Name;
        std::function<void(TPanel* C)> Move;
        Log_t Expect;
    } cases[] = {
        {"ManualDock into another site",
         [this](TPanel* C) { EXPECT_FALSE(C->ManualDock(B, alLeft)); },
         {"undock c to b"}},
        {"ManualFloat",
         [](TPanel* C) { EXPECT_FALSE(C->ManualFloat(TRect::Bounds(50, 50, 60, 30))); },
         {"undock c to nil"}},
        {"dock drag into another site",
         [this](TPanel*) { DragOn(F, {40, 80}, {{180, 80}, {225, 90}}); },
         {"start nil", "over b enter c", "undock c to b"}},
        {"dock drag dropped outside every site",
         [this](TPanel*) { DragOn(F, {40, 80}, {{180, 80}, {300, 250}}); },
         {"start nil", "undock c to nil"}},
    };
    A->OnUnDock = [this](TObject*, TControl* Client, TWinControl* NewTarget, bool&) {
        Log.push_back("undock " + NameOf(Client) + " to " + NameOf(NewTarget));
        Free(Client);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* C = Add<TPanel>(A, "c", TRect::Bounds(20, 60, 60, 30));
        C->SetDragKind(dkDock);
        C->SetDragMode(dmAutomatic);
        C->OnStartDock = [this](TObject*, TDragDockObject*& O) { Log.push_back("start " + NameOf(O)); };
        C->OnEndDock = [this](TObject*, TObject* Target, int, int) { Log.push_back("end " + NameOf(Target)); };
        Log.clear();
        c.Move(C);
        Pump();
        EXPECT_EQ(Log, c.Expect);
        EXPECT_EQ(F->FindComponent("c"), nullptr);
        EXPECT_EQ(B->ControlCount(), 0);
        EXPECT_EQ(Screen()->FormCount(), 1) << "no window for a freed control";
        EXPECT_EQ(TDragControl::Source(), nullptr);
    }
    // The label, left alone, docks as before.
    A->OnUnDock = nullptr;
    EXPECT_TRUE(L->ManualDock(B, alTop));
    EXPECT_EQ(L->HostDockSite(), B);
}

// The OnUnDock of the site a control leaves may also free the site it moves to: the move
// ends there, the control stays where it was, and its OnEndDock names no site.
TEST_F(Dock, ASiteFreedByTheSiteTheControlLeavesEndsTheMove)
{
    const struct {
        const char* Name;
        std::function<void()> Move;
        Log_t Expect;
    } cases[] = {
        {"ManualDock", [this] { EXPECT_FALSE(L->ManualDock(B, alLeft)); }, {"undock a l to b"}},
        {"dock drag", [this] { DragOn(F, {40, 35}, {{180, 40}, {225, 60}}); },
         {"start nil", "over b enter l", "undock a l to b", "end nil 0,0"}},
    };
    A->OnUnDock = [this](TObject* S, TControl* Client, TWinControl* NewTarget, bool&) {
        Log.push_back("undock " + NameOf(S) + " " + NameOf(Client) + " to " + NameOf(NewTarget));
        Free(NewTarget);
    };
    Free(B);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        B = Add<TPanel>(F, "b", TRect::Bounds(200, 10, 150, 150));
        MakeSite(B);
        Log.clear();
        c.Move();
        Pump();
        EXPECT_EQ(Log, c.Expect);
        EXPECT_EQ(F->FindComponent("b"), nullptr);
        EXPECT_EQ(L->Parent(), A);
        EXPECT_EQ(L->BoundsRect(), TRect::Bounds(20, 20, 60, 20));
        EXPECT_EQ(Screen()->FormCount(), 1);
    }
}

// A site's OnUnDock may move another control and free the one leaving, also while the
// other's move is under way: the first move ends without it, the other's goes through.
TEST_F(Dock, AControlFreedAroundTheMoveOfAnotherEndsItsOwnMove)
{
    const struct {
        const char* Name;
        bool FreedWhileTheOtherMoves;
    } cases[] = {{"after the other's move", false}, {"during the other's move", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* C = Add<TPanel>(A, "c", TRect::Bounds(20, 60, 60, 30));
        C->SetDragKind(dkDock);
        A->OnUnDock = [&](TObject*, TControl* Client, TWinControl*, bool&) {
            Log.push_back("undock " + NameOf(Client));
            if (Client == C) {
                EXPECT_TRUE(L->ManualDock(B, alTop));
                if (!c.FreedWhileTheOtherMoves)
                    Free(C);
            } else if (c.FreedWhileTheOtherMoves) {
                Free(C);
            }
        };
        Log.clear();
        EXPECT_FALSE(C->ManualDock(B, alLeft));
        Pump();
        EXPECT_EQ(Log, (Log_t {"undock c", "undock l"}));
        EXPECT_EQ(F->FindComponent("c"), nullptr);
        EXPECT_EQ(L->HostDockSite(), B);
        EXPECT_EQ(B->ControlCount(), 1);
        A->OnUnDock = nullptr;
        EXPECT_TRUE(L->ManualDock(A));
    }
}

TEST_F(Dock, EscapeEndsADockDragWithoutAMove)
{
    Clock.Advance(1000);
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, {40, 35});
    DeliverMouse(F->Handle(), WM_LBUTTONDOWN, {40, 35}, MK_LBUTTON);
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, {225, 60}, MK_LBUTTON);
    Key(VK_ESCAPE);
    DeliverMouse(F->Handle(), WM_LBUTTONUP, {225, 60});
    Pump();
    EXPECT_EQ(Log, (Log_t {"start nil", "over b enter l", "over b leave l", "end nil 0,0"}));
    EXPECT_EQ(L->Parent(), A);
    EXPECT_EQ(Screen()->FormCount(), 1);
}

}  // namespace
}  // namespace dcs
