/*
 * Checks that the smooth controls publish and persist the members that form streaming relies on.
 * One test holds each registered smooth control class against a hand-written list of member names.
 * Another builds a form with an action, buttons, a pager, labels and a panel, writes it as text,
 * reads it into a second form, and compares the text, the handler bindings and the values taken
 * from the action. The last test drives an action through its links to a button and a toggle
 * button. TMembersForm supplies the named handlers that stored text refers to, and logs every call
 * in Calls.
 */
#include "ControlFixture.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ActnList.h"
#include "ui/controls/SmoothButton.h"
#include "ui/controls/SmoothLabel.h"
#include "ui/controls/SmoothLedLabel.h"
#include "ui/controls/SmoothPanel.h"
#include "ui/controls/SmoothTabPage.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/controls/SmoothToggleButton.h"
#include "ui/controls/SmoothTrackBar.h"

#include <map>
#include <set>
#include <sstream>

namespace dcs::smooth::test {
namespace {

using Names = std::vector<std::string>;

// The names in Text, split at spaces.
Names Split(const std::string& Text)
{
    Names r;
    std::istringstream in(Text);
    // Runs of spaces, and leading or trailing ones, give no empty names, so the shared groups
    // below may begin and end with a space.
    for (std::string w; in >> w;)
        r.push_back(w);
    return r;
}

// Each smooth control class publishes every member its description lists, its own and
// those it takes from the framework, under the name a stored form gives it. Every
// registered smooth control class has its row.
TEST(FrameworkMembers, EverySmoothClassPublishesTheMembersItsDescriptionLists)
{
    // Each group begins and ends with a space, so appending it to a row or to another group keeps
    // the names apart.
    const std::string mouse = " OnMouseDown OnMouseMove OnMouseUp OnMouseEnter OnMouseLeave ";
    const std::string click = " OnClick OnDblClick ";
    const std::string keys = " OnKeyDown OnKeyUp OnKeyPress ";
    const std::string focus = " OnEnter OnExit ";
    const std::string drag = " OnDragDrop OnDragOver OnStartDrag OnEndDrag ";
    const std::string dragMembers = " DragCursor DragKind DragMode ";
    const std::string dock = " OnStartDock OnEndDock ";
    const std::string dockSite = " OnDockDrop OnDockOver OnGetSiteInfo OnUnDock ";
    const std::string placed = " Align Anchors Constraints PopupMenu ShowHint Visible ";
    // Keyed by class name. Every counted class must have a row, and every row must name a counted
    // class, so a control that is added or renamed fails here until its row matches.
    const std::map<std::string, std::string> lists {
        {"TSmoothTrackBar",
         "Direction Fill ProgressFill ThumbFill ThumbSize Font ProgressFont Minimum Maximum Step Position "
         "PositionToolTip PositionToolTipFormat ValueFormat ShowValues ShowTickMarks TickMarkSize TickMarkColor "
         "SnapToTickMarks SnapMargin GlowAnimation ShowProgress Version ReadOnly ShowThumb ShowInnerBorder "
         "OnPositionChanged OnPositionChanging OnDrawNumber OnGetToolTipText TabOrder Enabled ParentShowHint TabStop "
         "Touch OnGesture" +
             placed + keys + mouse + click + focus + drag},
        {"TSmoothToggleButton",
         "AllowAllUp AllowTimer InitPause RepeatInterval AutoSizeToPicture Color ColorDisabled ColorDown BorderColor "
         "BorderInnerColor BevelWidth BevelColor BevelColorDisabled BevelColorDown DropDownButton DropDownArrowColor "
         "DropDownMenu DropDownControl OnDropDown Down AutoToggle Picture PictureDisabled PictureDown Enabled "
         "Appearance VerticalSpacing HorizontalSpacing ModalResult Caption Version Status GroupIndex ShowFocus "
         "ParentFont ParentShowHint Action TabOrder TabStop OnClick" +
             placed + mouse + keys + focus},
        {"TSmoothTabPage",
         "Caption ImageIndex PageAppearance TabVisible TabEnabled PageIndex TabAppearance TabHint OnShow OnHide "
         "ShowHint PopupMenu OnContextPopup" +
             mouse + drag + focus},
        {"TSmoothTabPager",
         "Fill Transparent ActivePage PageMargin ShowFocus TabPosition TabTextOrientation TabSettings TabReorder "
         "Version OnChange OnChanging OnDrawTab OnTabMoved OnStatusClick Color TabOrder TabStop Touch OnDragDrop "
         "OnDragOver OnEndDrag OnStartDrag OnEnter OnExit OnMouseDown OnMouseMove OnMouseUp OnResize OnGesture" +
             placed},
        {"TSmoothButton",
         "AllowTimer InitPause RepeatInterval ClickDelay AutoSizeToPicture Appearance Status Bevel BevelColor Color "
         "OfficeHint Picture Shadow DisabledColor DisabledFontColor ShowFocus HorizontalSpacing VerticalSpacing "
         "Version ModalResult OnStatusClick Action Caption ParentFont ParentShowHint TabOrder TabStop Enabled "
         "OnMouseActivate OnContextPopup" +
             placed + click + mouse + focus + keys},
        {"TSmoothLedLabel",
         "Fill Caption Transparent Version OnChange OnMouseActivate OnContextPopup OnResize" + placed + dragMembers +
             click + mouse + drag + dock},
        {"TSmoothPanel",
         "CanMove Resizable ResizeHandle ResizeHandleColor ResizeHandleOpacity ResizeHandleSize Transparent Caption "
         "Fill Images OfficeHint PictureContainer Version Cursor OnAnchorClick OnDraw OnEndMoveSize TabOrder TabStop "
         "Padding Touch OnGesture" +
             placed + drag + dock + dockSite + keys + mouse + click},
        {"TSmoothLabel",
         "AutoShadowCaption AutoSize Fill Caption CaptionShadow CaptionShadowVisible CaptionShadowOffsetLeft "
         "CaptionShadowOffsetTop Version Transparent WordWrap TextRendering OnChange OnContextPopup" +
             placed + dragMembers + mouse + click + drag + dock},
    };
    // The bases the controls share, and the drop-down window, are no controls of a layout.
    const std::set<std::string> notPlaced {"TSmoothFocusable", "TSmoothPressable", "TSmoothToggleButtonDropDownWindow"};
    // Classes the loop counted, kept for the reverse check at the end.
    std::set<std::string> seen;
    for (TClass c : RegisteredClasses()) {
        // rfind at position 0 is a prefix test: only classes named TSmooth… that descend from
        // TControl are counted.
        if (c->ClassName().rfind("TSmooth", 0) != 0 || !c->InheritsFrom(TControl::StaticClass()) ||
            notPlaced.count(c->ClassName()))
            continue;
        seen.insert(c->ClassName());
        auto row = lists.find(c->ClassName());
        if (row == lists.end()) {
            // A missing row fails this class, but the loop goes on, so one run reports every class
            // without a row.
            ADD_FAILURE() << c->ClassName() << " has no row";
            continue;
        }
        // Each missing name is reported on its own with its class, instead of stopping at the
        // first.
        for (const std::string& name : Split(row->second))
            EXPECT_NE(c->FindProperty(name), nullptr) << c->ClassName() << " does not publish " << name;
    }
    // A row fails here if its class is not registered, is not a TControl, or is listed in
    // notPlaced.
    for (const auto& [name, members] : lists)
        EXPECT_TRUE(seen.count(name)) << name << " is not registered";
}

// The handlers a stored window with these members names, by name.
class TMembersForm : public TForm {
    DCS_CLASS(TMembersForm, TForm)

    explicit TMembersForm(TComponent* AOwner) : TForm(AOwner)
    {
        // log builds a handler that appends What to Calls; returning a lambda lets each
        // registration carry its own label.
        auto log = [this](const char* What) { return [this, What](TObject*) { Calls.push_back(What); }; };
        // Handlers are registered under the names the stored text uses, so reading can resolve a
        // line like "OnResize = Resized" to this form.
        RegisterMethod("Resized", TNotifyEvent(log("resized")));
        // This handler logs "form resized", which no check expects, so a resize of the form itself
        // would show in Calls.
        OnResize = log("form resized");  // the window's own, there before it is read
        RegisterMethod("MouseActivate",
                       TMouseActivateEvent([this](TObject*, TMouseButton, TShiftState, int, int, int, TMouseActivate&) {
                           Calls.push_back("activate");
                       }));
        RegisterMethod("StartDock", TStartDockEvent([this](TObject*, TDragDockObject*&) { Calls.push_back("start"); }));
        RegisterMethod("EndDock", TEndDragEvent([this](TObject*, TObject*, int, int) { Calls.push_back("end"); }));
        RegisterMethod("DockDrop",
                       TDockDropEvent([this](TObject*, TDragDockObject*, int, int) { Calls.push_back("drop"); }));
        RegisterMethod("DockOver", TDockOverEvent([this](TObject*, TDragDockObject*, int, int, TDragState, bool&) {
                           Calls.push_back("over");
                       }));
        RegisterMethod("GetSiteInfo", TGetSiteInfoEvent([this](TObject*, TControl*, TRect&, TPoint, bool&) {
                           Calls.push_back("info");
                       }));
        RegisterMethod("UnDock",
                       TUnDockEvent([this](TObject*, TControl*, TWinControl*, bool&) { Calls.push_back("undock"); }));
    }
    // Every handler call in the order it was made; reading must leave it empty.
    std::vector<std::string> Calls;
};

// A stored window that sets each of these members reads back with them, its handlers
// bound by name, and writes the same text again. A control's caption or group of its own
// stays over its action's; what it takes from the action is not stored with it. Reading
// resizes nothing that OnResize would hear of.
TEST_F(ControlTest, AStoredWindowSettingEachMemberReadsAndWritesBackTheSame)
{
    RegisterClass<TMembersForm>();
    TOwned<TMembersForm> made(Create<TMembersForm>(nullptr));
    made->SetName("MembersForm");
    made->SetBounds(0, 0, 400, 300);
    // Binds C's Event to the form's handler registered as Handler, and the stored text then
    // records it as "Event = Handler".
    auto bind = [&](TComponent* C, const char* Event, const char* Handler) {
        C->SetMethodByName(*C->ClassType()->FindProperty(Event), made.get(), Handler);
    };
    auto* action = Create<TAction>(made.get());
    action->SetName("Action1");
    action->SetCaption("Go");
    action->SetGroupIndex(2);
    auto* button = Place<TSmoothButton>(made.get(), TRect::Bounds(0, 0, 90, 40));
    button->SetName("Button");
    button->SetAction(action);
    // Set after the action, this caption overrides the action's 'Go' and is stored; Toggle's
    // caption comes from the action and is not stored.
    button->SetCaption("Mine");
    bind(button, "OnMouseActivate", "MouseActivate");
    auto* toggle = Place<TSmoothToggleButton>(made.get(), TRect::Bounds(0, 50, 90, 40));
    toggle->SetName("Toggle");
    toggle->SetAction(action);
    auto* ownGroup = Place<TSmoothToggleButton>(made.get(), TRect::Bounds(0, 200, 90, 40));
    ownGroup->SetName("OwnGroup");
    ownGroup->SetAction(action);
    // A group of its own, 3, set over the action's 2, so it must be stored and survive reading.
    ownGroup->SetGroupIndex(3);
    auto* pager = Place<TSmoothTabPager>(made.get(), TRect::Bounds(100, 0, 200, 100));
    pager->SetName("Pager");
    // The pager's resize goes to "Resized"; the form's own handler logs a different label, so the
    // two can be told apart.
    bind(pager, "OnResize", "Resized");
    auto* led = Place<TSmoothLedLabel>(made.get(), TRect::Bounds(0, 100, 90, 30));
    led->SetName("Led");
    // Set so that the text must carry DragCursor, DragKind and DragMode.
    led->SetDragCursor(crHandPoint);
    led->SetDragKind(dkDock);
    led->SetDragMode(dmAutomatic);
    for (auto [event, handler] : {std::pair {"OnMouseActivate", "MouseActivate"},
                                  {"OnResize", "Resized"},
                                  {"OnStartDock", "StartDock"},
                                  {"OnEndDock", "EndDock"}})
        bind(led, event, handler);
    auto* panel = Place<TSmoothPanel>(made.get(), TRect::Bounds(100, 110, 200, 120));
    panel->SetName("Panel");
    // Four different padding values, so a side read into the wrong field would show.
    panel->Padding()->SetLeft(4);
    panel->Padding()->SetTop(3);
    panel->Padding()->SetRight(2);
    panel->Padding()->SetBottom(1);
    for (auto [event, handler] : {std::pair {"OnDockDrop", "DockDrop"},
                                  {"OnDockOver", "DockOver"},
                                  {"OnGetSiteInfo", "GetSiteInfo"},
                                  {"OnUnDock", "UnDock"},
                                  {"OnStartDock", "StartDock"},
                                  {"OnEndDock", "EndDock"}})
        bind(panel, event, handler);
    // The label is placed inside the panel, so it is written nested in the panel's object.
    auto* label = Place<TSmoothLabel>(panel, TRect::Bounds(0, 0, 90, 30));
    label->SetName("Label");
    label->SetDragCursor(crHandPoint);
    label->SetDragKind(dkDock);
    label->SetDragMode(dmAutomatic);
    bind(label, "OnStartDock", "StartDock");
    bind(label, "OnEndDock", "EndDock");

    const std::string text = ComponentToText(made.get());
    // Each member set above must appear as a line of the stored text; a failure prints the whole
    // text.
    for (const char* line :
         {"    Caption = 'Mine'\n", "    Action = Action1\n", "    OnMouseActivate = MouseActivate\n",
          "    OnResize = Resized\n", "    DragCursor = crHandPoint\n", "    DragKind = dkDock\n",
          "    DragMode = dmAutomatic\n", "    OnStartDock = StartDock\n", "    OnEndDock = EndDock\n",
          "    Padding.Left = 4\n", "    Padding.Bottom = 1\n", "    OnDockDrop = DockDrop\n",
          "    OnDockOver = DockOver\n", "    OnGetSiteInfo = GetSiteInfo\n", "    OnUnDock = UnDock\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // No 'Go' may follow the start of Toggle's object, because its caption comes from the action
    // and is not stored with it.
    EXPECT_EQ(text.find("'Go'", text.find("object Toggle")), std::string::npos) << "the action's caption" << text;
    // Cuts out one object owned by the form, from its header to the "end" at the same two-space
    // indent. Nested objects close at deeper indents and do not stop the cut.
    const auto stored = [&text](const std::string& Name) {
        const size_t from = text.find("  object " + Name + ":");
        return text.substr(from, text.find("\n  end\n", from) - from);
    };
    // Toggle's group 2 came from the action, so it is not written.
    EXPECT_EQ(stored("Toggle").find("GroupIndex"), std::string::npos) << text;
    EXPECT_NE(stored("OwnGroup").find("GroupIndex = 3"), std::string::npos) << text;

    TOwned<TMembersForm> read(Create<TMembersForm>(nullptr));
    ReadComponentFromText(text, read.get());
    // Writing the read form again must reproduce the text exactly, including handler names and
    // nested padding.
    EXPECT_EQ(ComponentToText(read.get()), text);
    // front() is reached only on failure, when Calls is not empty, because gtest evaluates the
    // message only then.
    EXPECT_TRUE(read->Calls.empty()) << "reading fired " << read->Calls.front();
    auto* a = As<TAction>(read->FindComponent("Action1"));
    auto* b = As<TSmoothButton>(read->FindComponent("Button"));
    auto* t = As<TSmoothToggleButton>(read->FindComponent("Toggle"));
    auto* l = As<TSmoothLedLabel>(read->FindComponent("Led"));
    auto* p = As<TSmoothPanel>(read->FindComponent("Panel"));
    ASSERT_TRUE(a && b && t && l && p);
    EXPECT_EQ(b->Action(), a);
    EXPECT_EQ(b->Caption(), "Mine");
    EXPECT_EQ(t->Action(), a);
    // Once read back, Toggle takes caption 'Go' and group 2 from the action, though neither was
    // stored.
    EXPECT_EQ(t->Caption(), "Go");
    EXPECT_EQ(t->GroupIndex(), 2);
    EXPECT_EQ(As<TSmoothToggleButton>(read->FindComponent("OwnGroup"))->GroupIndex(), 3) << "not its action's";
    EXPECT_EQ(l->DragKind(), dkDock);
    EXPECT_EQ(l->DragMode(), dmAutomatic);
    EXPECT_EQ(l->DragCursor(), crHandPoint);
    EXPECT_EQ(p->Padding()->Top(), 3);
    // Two resizes after reading, of the pager and the LED label, each reach the handler bound by
    // name. "resized" is logged twice and the form's own handler not at all.
    As<TControl>(read->FindComponent("Pager"))->SetWidth(250);
    l->SetHeight(40);
    EXPECT_EQ(read->Calls, (std::vector<std::string> {"resized", "resized"}));
}

// An action's caption and enabled state reach a button and a toggle button linked to it,
// each through the link its class names; a click, by the mouse or from code, runs the
// action. Every change of the action redraws the button's face, and the toggle button
// takes the action's group.
TEST_F(ControlTest, ButtonsFollowTheirActionAndRunItWhenClicked)
{
    TForm* f = MakeForm(300, 200);
    auto* action = Create<TAction>(f);
    action->SetCaption("Go");
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };
    auto* button = Place<TSmoothButton>(f, TRect::Bounds(10, 10, 100, 40));
    button->SetClickDelay(false);
    auto* toggle = Place<TSmoothToggleButton>(f, TRect::Bounds(10, 60, 100, 40));
    button->SetAction(action);
    toggle->SetAction(action);
    // Each class has its own link class, and each link points back to its control.
    auto* buttonLink = As<TSmoothButtonActionLink>(button->ActionLink());
    auto* toggleLink = As<TSmoothToggleButtonActionLink>(toggle->ActionLink());
    ASSERT_TRUE(buttonLink && toggleLink);
    EXPECT_EQ(buttonLink->Button(), button);
    EXPECT_EQ(toggleLink->Button(), toggle);
    // Linking copies the action's caption to both controls.
    EXPECT_EQ(button->Caption(), "Go");
    EXPECT_EQ(toggle->Caption(), "Go");

    Paint(f);
    ASSERT_TRUE(button->FaceValid());
    // Any change of the action, here only the hint, makes the button's face invalid.
    action->SetHint("Starts the session");
    EXPECT_FALSE(button->FaceValid()) << "the face is drawn again";

    // A disabled action disables both controls, so clicks on them run nothing.
    action->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(toggle->Enabled());
    // Points inside the button at (10, 10) sized 100 x 40, and inside the toggle at (10, 60).
    Click(f, {20, 20});
    Click(f, {20, 70});
    EXPECT_EQ(runs, 0);
    action->SetEnabled(true);
    Click(f, {20, 20});
    EXPECT_EQ(runs, 1);
    // The toggle's click also sets Down.
    Click(f, {20, 70});
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(toggle->Down());
    // A click from code runs the action as a mouse click does, and it toggles Down back off.
    button->Click();
    toggle->Click();
    EXPECT_EQ(runs, 4);
    EXPECT_FALSE(toggle->Down());

    // A group set on the action after linking still reaches the toggle.
    action->SetGroupIndex(5);
    EXPECT_EQ(toggle->GroupIndex(), 5);
}

}  // namespace
}  // namespace dcs::smooth::test
