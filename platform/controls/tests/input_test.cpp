/*
 * Tests how a headless GUI routes pointer, keyboard, gesture and activation input to controls and
 * forms. Each test builds a form with controls, hooks events that append to the fixture's Log or a
 * local record, drives input through Click, Drag, Key and the Deliver helpers, and compares the
 * record. Modal loops, closing, and storing gesture bindings are covered too. A recording
 * presenter shows which activations the desktop is asked to carry out.
 */
#include "testing/HeadlessGui.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Gestures.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/Timer.h"

namespace dcs {
namespace {

using Input = testing::HeadlessGui;

using testing::Add;

TEST_F(Input, AClickReachesTheControlUnderThePointerWindowedOrNot)
{
    TForm* f = MakeForm();
    auto* panel = Add<TPanel>(f, "panel", TRect::Bounds(10, 10, 150, 100));
    auto* label = Add<TLabel>(panel, "label", TRect::Bounds(5, 5, 60, 20));
    label->SetAutoSize(false);
    // With AutoSize off, setting the bounds again keeps the label at 60 × 20 whatever its caption
    // measures.
    label->SetBounds(5, 5, 60, 20);
    auto* button = Add<TButton>(panel, "button", TRect::Bounds(5, 50, 75, 25));
    for (TControl* c : std::initializer_list<TControl*> {f, panel, label, button})
        c->OnClick = [this](TObject* s) { Log.push_back(static_cast<TComponent*>(s)->Name() + ".click"); };
    f->SetName("form");
    // Points are in form coordinates: (20,20) is panel point (10,10), on the label, and (20,65) is
    // panel point (10,55), on the button.
    struct {
        TPoint P;
        const char* Expect;
    } cases[] = {
        {{20, 20}, "label.click"},  // graphic child of a windowed child
        {{20, 65}, "button.click"},
        {{100, 30}, "panel.click"},
        {{250, 150}, "form.click"},
    };
    for (auto& c : cases) {
        Log.clear();
        Click(f, c.P);
        EXPECT_EQ(Log, std::vector<std::string> {c.Expect}) << c.P.X << "," << c.P.Y;
    }
    // Hidden and disabled controls let the click through to what is below.
    label->Hide();
    button->SetEnabled(false);
    Log.clear();
    Click(f, {20, 20});
    Click(f, {20, 65});
    EXPECT_EQ(Log, (std::vector<std::string> {"panel.click", "panel.click"}));
}

TEST_F(Input, CaptureKeepsADragOnItsControlAndAReleaseOutsideIsNoClick)
{
    TForm* f = MakeForm();
    auto* label = Add<TLabel>(f, "label", TRect::Bounds(10, 10, 50, 20));
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 50, 20);
    auto* other = Add<TPanel>(f, "other", TRect::Bounds(100, 10, 100, 100));
    label->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) {
        Log.push_back("label.move " + std::to_string(X) + "," + std::to_string(Y));
    };
    other->OnMouseMove = [&](TObject*, TShiftState, int, int) { Log.push_back("other.move"); };
    label->OnClick = [&](TObject*) { Log.push_back("label.click"); };
    // Drag in two steps sends moves at (20,20), (85,35) and (150,50); in label coordinates these
    // are (10,10), (75,25) and (140,40). The last lies outside the label, but capture keeps it
    // there, and the release outside makes no click.
    Drag(f, {20, 20}, {150, 50}, 2);
    EXPECT_EQ(Log, (std::vector<std::string> {"label.move 10,10", "label.move 75,25", "label.move 140,40"}));
    EXPECT_EQ(GetCaptureControl(), nullptr);
    Log.clear();
    // With capture over, a plain move at the same point reaches the panel under it.
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, {150, 50});
    EXPECT_EQ(Log, std::vector<std::string> {"other.move"});
}

TEST_F(Input, MouseEnterAndLeaveFollowThePointerAcrossControls)
{
    TForm* f = MakeForm();
    auto* a = Add<TPanel>(f, "a", TRect::Bounds(0, 0, 50, 50));
    auto* b = Add<TLabel>(f, "b", TRect::Bounds(100, 0, 50, 50));
    b->SetAutoSize(false);
    b->SetBounds(100, 0, 50, 50);
    for (TControl* c : std::initializer_list<TControl*> {a, b}) {
        c->OnMouseEnter = [this](TObject* s) { Log.push_back(static_cast<TComponent*>(s)->Name() + ".enter"); };
        c->OnMouseLeave = [this](TObject* s) { Log.push_back(static_cast<TComponent*>(s)->Name() + ".leave"); };
    }
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, {10, 10});
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, {120, 10});
    DeliverMouseLeave(f->Handle());
    EXPECT_EQ(Log, (std::vector<std::string> {"a.enter", "a.leave", "b.enter", "b.leave"}));
}

TEST_F(Input, TabMovesFocusInTabOrderAndSkipsWhatCannotTakeIt)
{
    TForm* f = MakeForm();
    auto* b1 = Add<TButton>(f, "b1", TRect::Bounds(0, 0, 50, 20));
    auto* b2 = Add<TButton>(f, "b2", TRect::Bounds(0, 30, 50, 20));
    auto* b3 = Add<TButton>(f, "b3", TRect::Bounds(0, 60, 50, 20));
    auto* list = Add<TListBox>(f, "list", TRect::Bounds(100, 0, 100, 100));
    // Giving b3 tab order 0 puts it first. Disabled b2 is skipped, so Tab goes b3 to b1 to list
    // and wraps to b3, and Shift+Tab returns to list.
    b3->SetTabOrder(0);  // b3, b1, b2, list
    b2->SetEnabled(false);
    for (TWinControl* c : std::initializer_list<TWinControl*> {b1, b2, b3, list}) {
        c->OnEnter = [this](TObject* s) { Log.push_back(static_cast<TComponent*>(s)->Name() + ".enter"); };
        c->OnExit = [this](TObject* s) { Log.push_back(static_cast<TComponent*>(s)->Name() + ".exit"); };
    }
    b3->SetFocus();
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);  // wraps
    // Shift is held by a separate key-down and key-up around the Tab.
    DeliverKey(WM_KEYDOWN, VK_SHIFT);
    Key(VK_TAB);  // back
    DeliverKey(WM_KEYUP, VK_SHIFT);
    EXPECT_EQ(Log,
              (std::vector<std::string> {"b3.enter", "b3.exit", "b1.enter", "b1.exit", "list.enter", "list.exit",
                                         "b3.enter", "b3.exit", "list.enter"}));
    EXPECT_EQ(f->ActiveControl(), list);
    EXPECT_TRUE(list->Focused());
}

// Right and Down move to the next of the focused control's siblings, Left and Up to the
// one before, wrapping within their parent; Tab walks the whole window, and Ctrl+Tab is
// the control's own key (a page control switches pages with it).
TEST_F(Input, ArrowsStayAmongSiblingsAndCtrlTabIsLeftToTheControl)
{
    TForm* f = MakeForm();
    auto* row = Add<TPanel>(f, "row", TRect::Bounds(0, 0, 200, 40));
    auto* a = Add<TButton>(row, "a", TRect::Bounds(0, 0, 50, 20));
    auto* b = Add<TButton>(row, "b", TRect::Bounds(60, 0, 50, 20));
    auto* c = Add<TButton>(row, "c", TRect::Bounds(120, 0, 50, 20));
    Add<TButton>(f, "outside", TRect::Bounds(0, 60, 50, 20));
    std::string seen;
    for (TButton* btn : {a, b, c})
        btn->OnKeyDown = [&](TObject* s, WPARAM& K, TShiftState Shift) {
            // The Ctrl key's own press is not recorded, so seen holds only the key under test.
            if (K != VK_CONTROL)
                seen = static_cast<TComponent*>(s)->Name() + (Shift & ssCtrl ? " Ctrl+" : " ") + std::to_string(K);
        };
    struct TRow {
        TButton* From;
        WPARAM Key;
        bool Ctrl;
        const char* Then;
        const char* Seen;  // what the focused control's own key handling got
    };
    // Arrows wrap within the row: Right from c reaches a, and Up from a reaches c. Tab from c
    // leaves the row for "outside", while Ctrl+Tab stays on c and reaches its OnKeyDown as key 9.
    const TRow rows[] = {
        {b, VK_RIGHT, false, "c", ""},     {b, VK_DOWN, false, "c", ""},       {b, VK_LEFT, false, "a", ""},
        {b, VK_UP, false, "a", ""},        {c, VK_RIGHT, false, "a", ""},      {a, VK_UP, false, "c", ""},
        {c, VK_TAB, false, "outside", ""}, {c, VK_TAB, true, "c", "c Ctrl+9"},
    };
    for (const TRow& r : rows) {
        r.From->SetFocus();
        seen.clear();
        if (r.Ctrl)
            DeliverKey(WM_KEYDOWN, VK_CONTROL);
        Key(r.Key);
        if (r.Ctrl)
            DeliverKey(WM_KEYUP, VK_CONTROL);
        const std::string then = f->ActiveControl() ? f->ActiveControl()->Name() : "(none)";
        EXPECT_EQ(then, r.Then) << (r.Ctrl ? "Ctrl+" : "") << "key " << r.Key << " from " << r.From->Name();
        EXPECT_EQ(seen, r.Seen) << (r.Ctrl ? "Ctrl+" : "") << "key " << r.Key << " from " << r.From->Name();
    }
}

TEST_F(Input, AnAcceleratorReachesItsControl)
{
    TForm* f = MakeForm();
    auto* open = Add<TButton>(f, "open", TRect::Bounds(0, 0, 50, 20));
    open->SetCaption("&Open");
    auto* list = Add<TListBox>(f, "list", TRect::Bounds(100, 0, 100, 100));
    auto* label = Add<TLabel>(f, "label", TRect::Bounds(0, 40, 50, 20));
    label->SetCaption("&Devices");
    label->SetFocusControl(list);
    open->OnClick = [this](TObject*) { Log.push_back("open.click"); };
    list->SetFocus();
    // The system character 'o' matches the & in "&Open", clicking the button and focusing it.
    DeliverKey(WM_SYSCHAR, 'o');
    EXPECT_EQ(Log, std::vector<std::string> {"open.click"});
    EXPECT_TRUE(open->Focused());
    DeliverKey(WM_SYSCHAR, 'd');  // the label hands its accelerator to its control
    EXPECT_TRUE(list->Focused());
    // A plain character goes to the focused list and fires no accelerator.
    DeliverKey(WM_CHAR, 'o');  // the list wants characters for itself
    EXPECT_EQ(Log.size(), 1u);
    DeliverKey(WM_SYSCHAR, 'x');  // nobody's
    EXPECT_EQ(Log.size(), 1u);
}

TEST_F(Input, ASwipeRunsTheBoundActionOrOnGestureAndNeverAlsoClicks)
{
    TForm* f = MakeForm(400, 300);
    auto* panel = Add<TPanel>(f, "panel", TRect::Bounds(0, 0, 400, 200));
    auto* image = Add<TImage>(panel, "image", TRect::Bounds(10, 10, 150, 150));
    auto* body = Add<TImage>(panel, "body", TRect::Bounds(200, 10, 150, 150));
    // Two that follow gestures with none of their own.
    auto* passing = Add<TImage>(panel, "passing", TRect::Bounds(10, 165, 70, 30));
    auto* kept = Add<TImage>(panel, "kept", TRect::Bounds(85, 165, 70, 30));
    // Clearing the igoParentPassthrough bit stops "kept" from handing a gesture to its parent.
    kept->Touch()->SetInteractiveGestureOptions(kDefaultInteractiveGestureOptions & ~(1u << igoParentPassthrough));
    auto* action = Create<TAction>(f);
    auto* gestures = Create<TGestureManager>(f);
    passing->SetGestureManager(gestures);
    kept->SetGestureManager(gestures);
    gestures->RegisterGesture(panel, sgiRight, action);
    gestures->RegisterGesture(image, sgiRight, action);
    // A binding with a null action sends the recognised gesture to the control's OnGesture
    // instead.
    gestures->RegisterGesture(body, sgiRight, nullptr);
    action->OnExecute = [this](TObject*) { Log.push_back("action"); };
    image->OnClick = [this](TObject*) { Log.push_back("image.click"); };
    body->OnClick = [this](TObject*) { Log.push_back("body.click"); };
    body->OnGesture = [this](TObject*, const TGestureEventInfo& I, bool& Handled) {
        Log.push_back("body.gesture " + std::to_string(I.GestureID));
        Handled = true;
    };
    struct {
        const char* What;
        TPoint From, To;
        std::vector<std::string> Expect;
    } cases[] = {
        {"swipe on the image", {20, 80}, {100, 90}, {"action"}},
        {"too short is a click", {20, 80}, {70, 80}, {"image.click"}},
        {"too steep is a click", {20, 20}, {90, 70}, {"image.click"}},
        {"leftwards is a click", {100, 80}, {20, 80}, {"image.click"}},
        {"swipe without action goes to OnGesture", {210, 80}, {300, 80}, {"body.gesture " + std::to_string(sgiRight)}},
        {"swipe on the panel itself", {170, 180}, {260, 185}, {"action"}},
        {"swipe from the panel across the image", {4, 80}, {100, 85}, {"action"}},
        {"the panel's capture ended with it: a tap on the image", {20, 80}, {20, 80}, {"image.click"}},
        {"an image without a binding passes it to its parent", {12, 180}, {90, 182}, {"action"}},
        {"unless its touch options keep it", {87, 180}, {165, 182}, {}},
    };
    // The cases need a rightward drag that is long and flat enough. 80 right and 10 down is a
    // swipe; 50 right is too short, and 70 right with 50 down is too steep. A drag that starts on
    // the panel stays the panel's through capture, and unbound "passing" defers to its parent's
    // binding.
    for (auto& c : cases) {
        Log.clear();
        Drag(f, c.From, c.To);
        EXPECT_EQ(Log, c.Expect) << c.What;
    }
    // The distance grows with the screen's DPI.
    TPlatformFacts facts;
    facts.DpiX = facts.DpiY = 192;
    SetPlatformFacts(facts);
    Log.clear();
    // At 192 DPI the same 80-pixel drag no longer reaches the swipe distance and counts as a
    // click.
    Drag(f, {20, 80}, {100, 80});
    EXPECT_EQ(Log, std::vector<std::string> {"image.click"});
}

// The bindings travel with the stored window, found again by name once it is read, with
// the controls' touch options and the action inside its list; a binding that names a
// control the window lacks fails the read.
TEST_F(Input, GestureBindingsComeBackFromTheStoredWindow)
{
    TOwned<TForm> f(Create<TForm>(nullptr));
    f->SetName("Form1");
    auto* panel = Add<TPanel>(f.get(), "panel", TRect::Bounds(0, 0, 400, 200));
    auto* body = Add<TImage>(panel, "body", TRect::Bounds(200, 10, 150, 150));
    const TInteractiveGestureOptions options = (1u << igoPanSingleFingerVertical) | (1u << igoParentPassthrough);
    body->Touch()->SetInteractiveGestureOptions(options);
    auto* list = Create<TActionManager>(f.get());
    list->SetName("actions");
    auto* action = Create<TAction>(f.get());
    action->SetName("swipe");
    action->SetActionList(list);
    auto* gestures = Create<TGestureManager>(f.get());
    gestures->SetName("gestures");
    gestures->RegisterGesture(panel, sgiRight, action);
    gestures->RegisterGesture(body, sgiRight, nullptr);
    const std::string text = ComponentToText(f.get());
    // The stored text must carry the bindings, the action nested inside its manager, and the touch
    // options as a set.
    EXPECT_NE(text.find("GestureData = ("), std::string::npos) << text;
    EXPECT_NE(text.find("  object actions: TActionManager\n    object swipe: TAction\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Touch.InteractiveGestureOptions = [igoPanSingleFingerVertical, igoParentPassthrough]"),
              std::string::npos)
        << text;

    TOwned<TForm> g(Create<TForm>(nullptr));
    ReadComponentFromText(text, g.get());
    auto* manager = As<TGestureManager>(g->FindComponent("gestures"));
    ASSERT_NE(manager, nullptr);
    TBasicAction* bound = nullptr;
    // FindGesture returns whether a binding exists and sets bound to its action, which may be
    // null.
    EXPECT_TRUE(manager->FindGesture(As<TControl>(g->FindComponent("panel")), sgiRight, bound));
    EXPECT_EQ(bound, g->FindComponent("swipe"));
    EXPECT_TRUE(manager->FindGesture(As<TControl>(g->FindComponent("body")), sgiRight, bound));
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(As<TControl>(g->FindComponent("body"))->GestureManager(), manager);
    EXPECT_EQ(As<TControl>(g->FindComponent("body"))->Touch()->InteractiveGestureOptions(), options);
    EXPECT_EQ(As<TControl>(g->FindComponent("panel"))->Touch()->InteractiveGestureOptions(),
              kDefaultInteractiveGestureOptions);
    auto* readList = As<TActionManager>(g->FindComponent("actions"));
    ASSERT_NE(readList, nullptr);
    ASSERT_EQ(readList->ActionCount(), 1);
    EXPECT_EQ(readList->Actions(0), g->FindComponent("swipe"));
    EXPECT_EQ(ComponentToText(g.get()), text);
    // An action freed leaves its list; a list freed leaves its actions without one.
    Free(readList->Actions(0));
    EXPECT_EQ(readList->ActionCount(), 0);
    action->SetActionList(nullptr);
    EXPECT_EQ(list->ActionCount(), 0);
    action->SetActionList(list);
    // Freeing the list clears ActionList on each action that named it.
    Free(list);
    EXPECT_EQ(action->ActionList(), nullptr);

    std::string missing = text;
    // Six characters replace "(body " with "(legs ", so the binding names a control the form
    // lacks.
    missing.replace(missing.find("(body "), 6, "(legs ");
    TOwned<TForm> h(Create<TForm>(nullptr));
    EXPECT_THROW(ReadComponentFromText(missing, h.get()), EComponentError);
}

TEST_F(Input, AModalFormKeepsTimersTickingAndAnswersItsModalResult)
{
    TForm* main = MakeForm();
    auto* timer = Create<TTimer>(main);
    timer->SetInterval(100);
    int ticks = 0;
    TForm* dialog = Create<TForm>(nullptr);
    auto* ok = Add<TBitBtn>(dialog, "ok", TRect::Bounds(10, 10, 75, 25));
    ok->SetKind(bkOK);
    // The handler runs inside the modal loop. Each tick moves the clock on by 100 ms and posts
    // WM_NULL so the loop wakes and finds the next timer due, and the third tick clicks OK.
    timer->SetOnTimer([&](TObject*) {
        ++ticks;
        EXPECT_FALSE(IsWindowEnabled(main->Handle()));  // the main form waits meanwhile
        if (ticks == 3) {
            Click(dialog, {20, 20});
        } else {
            Clock.Advance(100);
            PostMessage(dialog->Handle(), WM_NULL, 0, 0);  // wakes the loop to look again
        }
    });
    // Advancing first makes the first tick due as soon as the modal loop starts.
    Clock.Advance(100);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    // Escape runs the cancel button's modal result; closing the window is a cancel too.
    auto* cancel = Add<TBitBtn>(dialog, "cancel", TRect::Bounds(100, 10, 75, 25));
    cancel->SetKind(bkCancel);
    timer->SetOnTimer([&](TObject*) {
        // The timer disables itself so it fires only once in this loop.
        timer->SetEnabled(false);
        Key(VK_ESCAPE);
    });
    timer->SetEnabled(true);
    Clock.Advance(100);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    timer->SetOnTimer([&](TObject*) {
        timer->SetEnabled(false);
        SendMessage(dialog->Handle(), WM_CLOSE, 0, 0);
    });
    timer->SetEnabled(true);
    Clock.Advance(100);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(Input, CloseHidesASecondaryFormAndEndsTheProgramOnTheMainForm)
{
    TForm* main = nullptr;
    CreateForm(main);
    TForm* second = nullptr;
    CreateForm(second);
    main->Show();
    second->Show();
    std::vector<std::string> actions;
    second->OnClose = [&](TObject*, TCloseAction& A) { actions.push_back(A == caHide ? "hide" : "?"); };
    // With no handler changing it, OnClose sees caHide for this form, and Close hides it.
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(IsWindowVisible(second->Handle()));
    EXPECT_EQ(actions, std::vector<std::string> {"hide"});
    // Setting caNone cancels the close, so the form stays shown.
    second->OnClose = [](TObject*, TCloseAction& A) { A = caNone; };
    second->Show();
    second->Close();
    EXPECT_TRUE(second->Visible());
    main->Close();
    // Closing main terminates the application once the pump runs, while main itself stays visible.
    Pump();
    EXPECT_TRUE(App->Terminated());
    EXPECT_TRUE(main->Visible());
}

}  // namespace
}  // namespace dcs

namespace dcs {
namespace {

// Records the activations the desktop is asked to carry out.
class ActivationRecorder : public TPresenter {
public:
    void WindowShown(HWND, bool) override {}
    void WindowMoved(HWND, const TRect&) override {}
    void WindowTextChanged(HWND, const std::string&) override {}
    void WindowDestroyed(HWND) override {}
    // Only activations are recorded; every other presenter call is ignored.
    void WindowActivated(HWND Wnd) override { Activated.push_back(Wnd); }
    void Present(TCustomForm*, const TRect&) override {}
    std::vector<HWND> Activated;
};

TEST_F(Input, ShowingAShownWindowBringsItToTheFrontActiveWithTheFocus)
{
    ActivationRecorder desktop;
    SetPresenter(&desktop);
    TForm* main = MakeForm();
    auto* start = Add<TPanel>(main, "start", TRect::Bounds(10, 10, 50, 50));
    start->SetTabStop(true);
    TForm* pain = Create<TForm>(nullptr);
    auto* slider = Add<TPanel>(pain, "slider", TRect::Bounds(10, 10, 50, 50));
    slider->SetTabStop(true);
    pain->Show();
    // Returns the first visible window the enumeration yields; returning false from the callback
    // stops it there.
    auto topmost = [] {
        HWND first = 0;
        EnumWindows([&](HWND h) {
            first = IsWindowVisible(h) ? h : 0;
            return first == 0;
        });
        return first;
    };
    struct {
        const char* What;
        std::function<void()> Hide;
    } cases[] = {
        // The person clicks the main window: it comes up over the other and takes the
        // keyboard.
        {"behind the main window", [&] { main->BringToFront(); start->SetFocus(); }},
        {"minimised", [&] {
             ShowWindow(pain->Handle(), SW_MINIMIZE);
             main->BringToFront();
             start->SetFocus();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Hide();
        ASSERT_EQ(GetActiveWindow(), main->Handle());
        ASSERT_EQ(topmost(), main->Handle());
        desktop.Activated.clear();
        // Showing the already shown form restores it if minimised, raises it, activates it, and
        // puts the focus on its slider. The presenter gets exactly one activation for it.
        pain->Show();
        EXPECT_EQ(GetActiveWindow(), pain->Handle());
        EXPECT_EQ(topmost(), pain->Handle());
        EXPECT_FALSE(IsIconic(pain->Handle()));
        EXPECT_TRUE(slider->Focused());
        EXPECT_EQ(desktop.Activated, std::vector<HWND> {pain->Handle()}) << "the desktop raises it";
    }
    SetPresenter(nullptr);
}

}  // namespace
}  // namespace dcs

namespace dcs {
namespace {

// The desktop moves the activation between shown windows (a click on one, a task
// switcher): each one it activates has the keyboard back on the control that had it
// there, and keys act in that window. Where nothing takes the focus, no control of the
// window left behind keeps it.
TEST_F(Input, AWindowTheDesktopActivatesAgainHasTheKeyboardWhereItsFocusWas)
{
    TForm* main = MakeForm();
    main->SetName("main");
    std::vector<TButton*> m, p;
    for (int i = 0; i < 3; ++i)
        m.push_back(Add<TButton>(main, ("m" + std::to_string(i)).c_str(), TRect::Bounds(10 + 60 * i, 10, 50, 20)));
    TForm* pain = Create<TForm>(nullptr);
    pain->SetName("pain");
    pain->SetBounds(320, 0, 300, 200);
    for (int i = 0; i < 3; ++i)
        p.push_back(Add<TButton>(pain, ("p" + std::to_string(i)).c_str(), TRect::Bounds(10 + 60 * i, 10, 50, 20)));
    TForm* note = Create<TForm>(nullptr);  // nothing on it takes the focus
    note->SetName("note");
    note->SetBounds(0, 220, 200, 100);
    m[1]->SetFocus();
    note->Show();
    // Shown last, pain comes up active over main and note with its first control focused, while
    // main keeps m1 as the control it had.
    pain->Show();  // over the main window, with the keyboard on its first control
    ASSERT_TRUE(p[0]->Focused());
    auto focused = [] {
        TWinControl* c = TWinControl::FindControl(GetFocus());
        return c ? c->Name() : std::string("(none)");
    };
    struct {
        TForm* Activated;  // null: another program's window
        const char* Focused;
        WPARAM Key;
        const char* Then;
    } steps[] = {
        {main, "m1", VK_TAB, "m2"},
        {pain, "p0", VK_TAB, "p1"},
        {main, "m2", VK_RIGHT, "m0"},
        {nullptr, "", 0, ""},
        {main, "m0", VK_TAB, "m1"},
        {pain, "p1", VK_LEFT, "p0"},
        {main, "m1", VK_LEFT, "m0"},
        {note, "(none)", VK_TAB, "(none)"},
        {main, "m0", VK_TAB, "m1"},
    };
    for (auto& s : steps) {
        // A null entry activates no window of the program, which stands for another program's
        // window, and the step is skipped.
        SetActiveWindow(s.Activated ? s.Activated->Handle() : 0);
        if (!s.Activated)
            continue;
        SCOPED_TRACE(std::string(s.Activated->Name()) + " activated, " + s.Focused + " had its focus");
        ASSERT_EQ(GetActiveWindow(), s.Activated->Handle());
        EXPECT_EQ(focused(), s.Focused);
        Key(s.Key);
        EXPECT_EQ(focused(), s.Then) << "key " << s.Key;
        // The note has no focusable control, so only main and pain are checked for an active
        // control.
        if (s.Activated != note) {
            ASSERT_NE(s.Activated->ActiveControl(), nullptr);
            EXPECT_EQ(s.Activated->ActiveControl()->Name(), s.Then);
        }
    }
}

}  // namespace
}  // namespace dcs

namespace dcs {
namespace {

// A press in a window that is not the active one asks the control under it whether the
// window activates and whether the press arrives; a control without an answer leaves it
// to its parent, and undecided the window activates.
TEST_F(Input, APressInAnInactiveWindowActivatesItAsTheControlUnderItAnswers)
{
    TForm* first = MakeForm();
    TForm* second = Create<TForm>(nullptr);
    second->SetBounds(400, 0, 300, 200);
    second->Show();
    auto* panel = Add<TPanel>(second, "panel", TRect::Bounds(10, 10, 150, 100));
    auto* label = Add<TLabel>(panel, "label", TRect::Bounds(5, 5, 60, 20));
    label->SetAutoSize(false);
    label->SetBounds(5, 5, 60, 20);
    TMouseActivate panelAnswer = maDefault, labelAnswer = maDefault;
    bool labelAnswers = false;
    std::vector<std::string> asked;
    panel->OnMouseActivate = [&](TObject*, TMouseButton B, TShiftState, int X, int Y, int HitTest, TMouseActivate& A) {
        asked.push_back("panel " + std::to_string(X) + "," + std::to_string(Y) + (B == mbLeft ? " left" : " other") +
                        (HitTest == HTCLIENT ? " client" : ""));
        A = panelAnswer;
    };
    label->OnMouseActivate = [&](TObject*, TMouseButton, TShiftState, int, int, int, TMouseActivate& A) {
        asked.push_back("label");
        if (labelAnswers)
            A = labelAnswer;
    };
    panel->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("panel down"); };
    label->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("label down"); };
    struct {
        const char* Name;
        TPoint At;  // in the second window
        TMouseActivate Panel, Label;
        bool LabelAnswers;
        std::vector<std::string> Asked;
        bool Activated, Delivered;
    } cases[] = {
        {"undecided: the window activates",
         {100, 50},
         maDefault,
         maDefault,
         false,
         {"panel 90,40 left client"},
         true,
         true},
        {"activate", {100, 50}, maActivate, maDefault, false, {"panel 90,40 left client"}, true, true},
        {"activate and eat", {100, 50}, maActivateAndEat, maDefault, false, {"panel 90,40 left client"}, true, false},
        {"no activation", {100, 50}, maNoActivate, maDefault, false, {"panel 90,40 left client"}, false, true},
        {"no activation, eaten",
         {100, 50},
         maNoActivateAndEat,
         maDefault,
         false,
         {"panel 90,40 left client"},
         false,
         false},
        {"a graphic control without an answer leaves it to its parent",
         {20, 20},
         maNoActivate,
         maDefault,
         false,
         {"label", "panel 10,10 left client"},
         false,
         true},
        {"a graphic control's own answer", {20, 20}, maNoActivate, maActivateAndEat, true, {"label"}, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Showing first again makes it the active window, so each press lands in an inactive
        // window.
        first->Show();  // active again
        ASSERT_EQ(GetActiveWindow(), first->Handle());
        panelAnswer = c.Panel;
        labelAnswer = c.Label;
        labelAnswers = c.LabelAnswers;
        asked.clear();
        Log.clear();
        // A second away from the previous press, the next press cannot count as a double click.
        Clock.Advance(1000);  // no double click
        // (100,50) in second is panel point (90,40); (20,20) is panel point (10,10), which lies on
        // the label.
        DeliverMouse(second->Handle(), WM_LBUTTONDOWN, c.At, MK_LBUTTON);
        DeliverMouse(second->Handle(), WM_LBUTTONUP, c.At);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(GetActiveWindow(), c.Activated ? second->Handle() : first->Handle());
        // Delivered means some OnMouseDown ran; the "eat" answers stop the press.
        EXPECT_EQ(!Log.empty(), c.Delivered);
    }
    // In the active window a press is not asked about.
    second->Show();
    asked.clear();
    // Second is now active, so the click asks no control about activation.
    Click(second, {100, 50});
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace dcs
