/*
 * Drives mouse drags through a headless form and checks the order and content of the drag events
 * each control hears, the cursor shown during the drag and the state left after it. The Drag
 * fixture builds one form with a source panel that calls BeginDrag on press, two logging targets
 * (one windowed, one graphic) and a panel with no drag handlers. Press, MoveTo and Release feed
 * mouse messages in F's client coordinates, and most tests compare the collected log with an
 * expected list. Further tests read a stored form whose handlers are bound by name through
 * registered methods, and check that size constraints clamp every resize.
 */
#include "testing/HeadlessGui.h"

#include "DragLog.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace dcs {
namespace {

using testing::Add;
using testing::NameOf;

// Formats a point as the log's coordinate text, e.g. At(10, 20) gives "10,20".
std::string At(int X, int Y) { return std::to_string(X) + "," + std::to_string(Y); }

// A panel that starts a drag when pressed, two targets that log what reaches them (a
// windowed one and a graphic one) and a panel without drag handlers.
class Drag : public testing::HeadlessGui {
protected:
    void SetUp() override
    {
        HeadlessGui::SetUp();
        // Positions fed to the form are in F's client coordinates; a target logs points relative
        // to itself, so (160, 30) over Dst, whose corner is (150, 10), logs as 10,20.
        F = MakeForm(300, 200);
        Src = Add<TPanel>(F, "src", TRect::Bounds(10, 10, 80, 80));
        Dst = Add<TPanel>(F, "dst", TRect::Bounds(150, 10, 100, 100));
        Lbl = Add<TLabel>(F, "lbl", TRect::Bounds(150, 150, 60, 20));
        // With AutoSize off, setting the bounds again holds the label at 60 x 20, the rect its
        // logged points are measured in; (160, 155) logs as 10,5.
        Lbl->SetAutoSize(false);
        Lbl->SetBounds(150, 150, 60, 20);
        // A panel with no drag handlers: releasing over it, at (20, 130), ends the drag with no
        // target, "end nil 0,0".
        Add<TPanel>(F, "plain", TRect::Bounds(10, 120, 80, 60));
        // BeginDrag(false) waits for the pointer to pass the threshold, so a short press and
        // release, as to (23, 24), stays a click.
        Src->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Src->BeginDrag(false); };
        Src->OnClick = [this](TObject*) { Log.push_back("src click"); };
        // Whatever Object is set to stands for the source in every later event; left null, the
        // source itself is named.
        Src->OnStartDrag = [this](TObject*, TObject*& Object) {
            Log.push_back("start");
            Object = StartObject;
        };
        Src->OnEndDrag = [this](TObject*, TObject* Target, int X, int Y) {
            Log.push_back("end " + NameOf(Target) + " " + At(X, Y));
        };
        // The casts give the initializer list one element type, so one pair of handlers serves
        // both the windowed and the graphic target.
        for (TControl* t : {static_cast<TControl*>(Dst), static_cast<TControl*>(Lbl)}) {
            t->OnDragOver = [this](TObject* S, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
                Log.push_back("over " + NameOf(S) + " " + testing::kDragStates[State] + " " + NameOf(Source) + " " +
                              At(X, Y));
                // Refused, the drag ends with no drop and OnEndDrag names no target, at 0,0.
                Accept = Accepting;
            };
            t->OnDragDrop = [this](TObject* S, TObject* Source, int X, int Y) {
                Log.push_back("drop " + NameOf(S) + " " + NameOf(Source) + " " + At(X, Y));
            };
        }
    }
    // The plain move first puts the pointer at P, with no button flag, before the button goes down
    // there.
    void Press(TPoint P)
    {
        DeliverMouse(F->Handle(), WM_MOUSEMOVE, P);
        DeliverMouse(F->Handle(), WM_LBUTTONDOWN, P, MK_LBUTTON);
    }
    void MoveTo(TPoint P) { DeliverMouse(F->Handle(), WM_MOUSEMOVE, P, MK_LBUTTON); }
    // Pumps after the button comes up so pending messages are handled before the test checks the
    // log.
    void Release(TPoint P)
    {
        DeliverMouse(F->Handle(), WM_LBUTTONUP, P);
        Pump();
    }

    TForm* F = nullptr;
    TPanel* Src = nullptr;
    TPanel* Dst = nullptr;
    TLabel* Lbl = nullptr;
    bool Accepting = true;
    TObject* StartObject = nullptr;
};

using Log_t = std::vector<std::string>;

TEST_F(Drag, EventsFollowThePointerFromStartToDropOrEnd)
{
    // Its name, set next, is what the log shows in place of src when OnStartDrag hands it out as
    // the drag object.
    TOwned<TComponent> stand(Create<TComponent>(nullptr));  // a drag object of the handler's choosing
    stand->SetName("stand");
    struct {
        const char* Name;
        bool Accepting;
        TObject* StartObject;
        std::vector<TPoint> Moves;  // after a press at (20, 20); released at the last
        bool Escape;
        Log_t Expect;
    } cases[] = {
        {"dropped where accepted",
         true,
         nullptr,
         {{22, 21}, {60, 20}, {160, 30}, {170, 40}},
         false,
         {"start", "over dst enter src 10,20", "over dst move src 20,30", "drop dst src 20,30", "end dst 20,30"}},
        {"refused: the target hears the pointer leave",
         false,
         nullptr,
         {{60, 20}, {160, 30}},
         false,
         {"start", "over dst enter src 10,20", "over dst leave src 10,20", "end nil 0,0"}},
        {"from one target to another, a graphic control",
         true,
         nullptr,
         {{60, 20}, {160, 30}, {160, 155}},
         false,
         {"start", "over dst enter src 10,20", "over dst leave src 10,20", "over lbl enter src 10,5",
          "drop lbl src 10,5", "end lbl 10,5"}},
        {"released over a control without drag handlers",
         true,
         nullptr,
         {{160, 30}, {20, 130}},
         false,
         {"start", "over dst enter src 10,20", "over dst leave src 10,20", "end nil 0,0"}},
        {"released before the threshold: a click", true, nullptr, {{23, 24}}, false, {"src click"}},
        {"Escape ends it without a drop",
         true,
         nullptr,
         {{160, 30}},
         true,
         {"start", "over dst enter src 10,20", "over dst leave src 10,20", "end nil 0,0"}},
        {"the object OnStartDrag gives stands for the source",
         true,
         stand.get(),
         {{160, 30}},
         false,
         {"start", "over dst enter stand 10,20", "drop dst stand 10,20", "end dst 10,20"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.clear();
        Accepting = c.Accepting;
        StartObject = c.StartObject;
        Press({20, 20});
        for (TPoint p : c.Moves)
            MoveTo(p);
        // Escape is pressed while the drag is live, before the release, so the release finds
        // nothing to drop; the target still hears leave at its last point.
        if (c.Escape) {
            EXPECT_TRUE(Src->Dragging());
            Key(VK_ESCAPE);
        }
        Release(c.Moves.back());
        Clock.Advance(1000);  // the next press is no double click
        EXPECT_EQ(Log, c.Expect);
        // After every case the drag has stopped and the mouse capture has been let go, so the next
        // case's press starts fresh.
        EXPECT_FALSE(Src->Dragging());
        EXPECT_FALSE(Src->MouseCapture());
    }
}

TEST_F(Drag, ASourceFreedByTheDropEndsTheDragQuietly)
{
    // The source is freed inside the drop: the log stops at "drop", with no OnEndDrag from the
    // freed panel.
    Dst->OnDragDrop = [this](TObject*, TObject* Source, int, int) {
        Log.push_back("drop");
        Free(static_cast<TControl*>(Source));
    };
    Press({20, 20});
    MoveTo({160, 30});
    Release({160, 30});
    EXPECT_EQ(Log, (Log_t {"start", "over dst enter src 10,20", "drop"}));
    EXPECT_EQ(F->FindComponent("src"), nullptr);
    // A new drag of another control runs as usual.
    Log.clear();
    // Placed where src was, so the same press at (20, 20) lands on it.
    auto* other = Add<TPanel>(F, "other", TRect::Bounds(10, 10, 80, 80));
    // BeginDrag(true) starts at once, without the threshold; with no OnStartDrag on this panel, no
    // "start" is logged.
    other->OnMouseDown = [other](TObject*, TMouseButton, TShiftState, int, int) { other->BeginDrag(true); };
    other->OnEndDrag = [this](TObject*, TObject* Target, int, int) { Log.push_back("end " + NameOf(Target)); };
    // With no OnDragDrop, Dst still accepts through OnDragOver, and OnEndDrag names it as the
    // target.
    Dst->OnDragDrop = nullptr;
    Press({20, 20});
    EXPECT_TRUE(other->Dragging()) << "started at once";
    MoveTo({160, 30});
    Release({160, 30});
    EXPECT_EQ(Log, (Log_t {"over dst enter other 10,20", "end dst"}));
}

// A control whose DragMode is automatic drags of its own once the pointer has moved past
// the threshold; a release before it is a click. Over a control that accepts the drop
// the pointer shows the control's DragCursor, elsewhere the no-drop shape, and after the
// drag what it showed before. In the designer it does not drag.
TEST_F(Drag, AnAutomaticDragNeedsNoCodeAndShowsItsCursorWhereItIsTaken)
{
    // The label spans (100, 10) to (140, 30), so the press at (110, 20) lands on it, and moving to
    // (160, 30) puts the pointer over Dst at 10,20.
    auto* own = Add<TLabel>(F, "own", TRect::Bounds(100, 10, 40, 20));
    own->SetAutoSize(false);
    own->SetBounds(100, 10, 40, 20);
    own->SetDragCursor(crHandPoint);
    own->OnStartDrag = [this](TObject*, TObject*&) { Log.push_back("start"); };
    own->OnClick = [this](TObject*) { Log.push_back("click"); };
    struct {
        const char* Name;
        TDragMode Mode;
        bool Designing;
        TPoint To;  // from (110, 20)
        Log_t Expect;
    } cases[] = {
        {"automatic",
         dmAutomatic,
         false,
         {160, 30},
         {"start", "over dst enter own 10,20", "over dst leave own 10,20", "over dst enter own 10,20",
          "drop dst own 10,20"}},
        {"automatic, released before the threshold", dmAutomatic, false, {112, 22}, {"click"}},
        {"manual", dmManual, false, {160, 30}, {}},
        {"automatic, in the designer", dmAutomatic, true, {160, 30}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        own->SetDragMode(c.Mode);
        own->SetDesigning(c.Designing);
        Log.clear();
        Clock.Advance(1000);
        Press({110, 20});
        MoveTo(c.To);
        // Only the automatic case drags, so only it checks the cursor: over Dst, over the plain
        // panel at (20, 130), then back, which is why its log holds enter, leave, enter.
        if (own->Dragging()) {
            EXPECT_EQ(GetCursorShape(), crHandPoint) << "over a control that accepts";
            MoveTo({20, 130});
            EXPECT_EQ(GetCursorShape(), crNoDrop) << "over one that takes no drops";
            MoveTo(c.To);
            EXPECT_EQ(GetCursorShape(), crHandPoint);
        }
        // own has no OnEndDrag, so no "end" line appears; the drop on Dst is the last entry.
        Release(c.To);
        EXPECT_EQ(Log, c.Expect);
        EXPECT_EQ(GetCursorShape(), crDefault);
    }
}

// The drag handlers of a stored window are bound by name and written back.
class TDragForm : public TForm {
    DCS_CLASS(TDragForm, TForm)

    explicit TDragForm(TComponent* AOwner) : TForm(AOwner)
    {
        // Each name is one a stored event property can give; reading looks the handler up by it,
        // and writing gives the name back.
        RegisterMethod("SrcStartDrag", TStartDragEvent([this](TObject*, TObject*&) { Calls.push_back("start"); }));
        RegisterMethod("DstDragOver", TDragOverEvent([this](TObject*, TObject*, int, int, TDragState State, bool&) {
                           Calls.push_back(std::string("over ") + testing::kDragStates[State]);
                       }));
        RegisterMethod("DstDragDrop",
                       TDragDropEvent([this](TObject*, TObject*, int, int) { Calls.push_back("drop"); }));
        RegisterMethod("SrcEndDrag", TEndDragEvent([this](TObject*, TObject*, int, int) { Calls.push_back("end"); }));
    }
    // The handlers' calls in the order they come, checked after the drag.
    std::vector<std::string> Calls;
};

TEST_F(Drag, StoredHandlersAndConstraintsReadAndWriteBack)
{
    const std::string text = "object DragForm: TDragForm\n"
                             "  Left = 0\n"
                             "  Top = 0\n"
                             "  Width = 300\n"
                             "  Height = 200\n"
                             "  Visible = False\n"
                             "  ClientHeight = 200\n"
                             "  ClientWidth = 300\n"
                             "  object src: TPanel\n"
                             "    Left = 10\n"
                             "    Top = 10\n"
                             "    Width = 80\n"
                             "    Height = 80\n"
                             "    Constraints.MaxWidth = 120\n"
                             "    Constraints.MinHeight = 60\n"
                             "    OnStartDrag = SrcStartDrag\n"
                             "    OnEndDrag = SrcEndDrag\n"
                             "    TabOrder = 0\n"
                             "  end\n"
                             "  object dst: TPanel\n"
                             "    Left = 150\n"
                             "    Top = 10\n"
                             "    Width = 100\n"
                             "    Height = 100\n"
                             "    OnDragOver = DstDragOver\n"
                             "    OnDragDrop = DstDragDrop\n"
                             "    TabOrder = 1\n"
                             "  end\n"
                             "end\n";
    RegisterClass<TDragForm>();
    TDragForm* f = Create<TDragForm>(nullptr);
    // Reading binds the four stored handler names to the methods registered in the constructor.
    ReadComponentFromText(text, f);
    // Written out again, the text matches what was read byte for byte, handler names and
    // constraints included.
    EXPECT_EQ(ComponentToText(f), text);
    auto* src = As<TPanel>(f->FindComponent("src"));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->Constraints()->MaxWidth, 120);
    // Asking for 500 x 10 gives 120 x 60: the width held to MaxWidth, the height raised to
    // MinHeight.
    src->SetBounds(10, 10, 500, 10);
    EXPECT_EQ(src->BoundsRect(), TRect::Bounds(10, 10, 120, 60));
    src->SetBounds(10, 10, 80, 80);
    f->Show();
    Pump();
    // OnMouseDown is not in the stored text, so the drag is started from code after loading.
    src->OnMouseDown = [src](TObject*, TMouseButton, TShiftState, int, int) { src->BeginDrag(false); };
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, {20, 20});
    DeliverMouse(f->Handle(), WM_LBUTTONDOWN, {20, 20}, MK_LBUTTON);
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, {160, 30}, MK_LBUTTON);
    DeliverMouse(f->Handle(), WM_LBUTTONUP, {160, 30});
    Pump();
    // A single move means a single "over", in the enter state, before the drop.
    EXPECT_EQ(f->Calls, (std::vector<std::string> {"start", "over enter", "drop", "end"}));
}

TEST_F(Drag, ConstraintsBoundEveryResize)
{
    struct {
        const char* Name;
        // A zero bound means none; EW and EH are the size each control must end up with.
        int MinW, MinH, MaxW, MaxH;
        int W, H;  // asked for
        int EW, EH;
    } cases[] = {
        {"open", 0, 0, 0, 0, 7, 9, 7, 9},
        {"below the minimum", 50, 40, 0, 0, 10, 10, 50, 40},
        {"above the maximum", 0, 0, 100, 80, 300, 300, 100, 80},
        {"within", 50, 40, 100, 80, 60, 70, 60, 70},
        {"a minimum above the maximum wins", 120, 0, 100, 0, 300, 5, 120, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A windowed and a graphic control are checked against the same bounds, made new for each
        // case so no constraint carries over.
        TOwned<TPanel> windowed(Create<TPanel>(nullptr));
        TOwned<TLabel> graphic(Create<TLabel>(nullptr));
        graphic->SetAutoSize(false);
        for (TControl* ctl : {static_cast<TControl*>(windowed.get()), static_cast<TControl*>(graphic.get())}) {
            TSizeConstraints k;
            k.MinWidth = c.MinW, k.MinHeight = c.MinH, k.MaxWidth = c.MaxW, k.MaxHeight = c.MaxH;
            ctl->SetConstraints(&k);
            // Position (3, 4) passes through unchanged; only width and height are bound.
            ctl->SetBounds(3, 4, c.W, c.H);
            EXPECT_EQ(ctl->BoundsRect(), TRect::Bounds(3, 4, c.EW, c.EH)) << ctl->ClassName();
        }
    }
    // Setting constraints brings the present size within them; an aligned control stays
    // within them too.
    TForm* f = MakeForm(300, 200);
    auto* client = Add<TPanel>(f, "client", TRect::Bounds(0, 0, 10, 10));
    TSizeConstraints k;
    k.MaxWidth = 100;
    client->SetConstraints(&k);
    // Aligned to the client, the panel would fill the form's 300 x 200; MaxWidth holds it at 100
    // wide while it keeps the full height.
    client->SetAlign(alClient);
    EXPECT_EQ(client->Width(), 100);
    EXPECT_EQ(client->Height(), f->ClientHeight());
    k.MaxWidth = 0;
    // With no width limit and MinHeight 250, the height goes past the form's 200-pixel client area
    // instead of following the alignment.
    k.MinHeight = 250;
    client->SetConstraints(&k);
    EXPECT_EQ(client->Height(), 250);
}

}  // namespace
}  // namespace dcs
