#include "testing/HeadlessGui.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ControlActionLink.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/StdCtrls.h"

namespace dcs {
namespace {

using Actions = testing::HeadlessGui;
using testing::Add;

// Every control linked to an action shows its caption, enabled state, hint and
// visibility from the moment it is linked and after each change; a click runs the
// action unless the control has an OnClick of its own. Freeing the action unlinks its
// controls, which keep what they showed.
TEST_F(Actions, LinkedControlsFollowTheActionAndRunItWhenClicked)
{
    TForm* f = MakeForm();
    auto* action = Create<TAction>(f);
    action->SetCaption("Go");
    action->SetHint("Start the session");
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };
    auto* one = Add<TButton>(f, "one", TRect::Bounds(10, 10, 75, 25));
    auto* two = Add<TButton>(f, "two", TRect::Bounds(10, 50, 75, 25));
    one->SetCaption("mine");
    for (TButton* b : {one, two})
        b->SetAction(action);
    EXPECT_EQ(action->ClientCount(), 2);
    struct {
        const char* Name;
        std::function<void()> Change;
        std::string Caption, Hint;
        bool Enabled, Visible;
    } steps[] = {
        {"linked", [] {}, "Go", "Start the session", true, true},
        {"caption", [&] { action->SetCaption("Stop"); }, "Stop", "Start the session", true, true},
        {"disabled", [&] { action->SetEnabled(false); }, "Stop", "Start the session", false, true},
        {"hint", [&] { action->SetHint("End it"); }, "Stop", "End it", false, true},
        {"hidden", [&] { action->SetVisible(false); }, "Stop", "End it", false, false},
        {"back", [&] { action->SetEnabled(true), action->SetVisible(true); }, "Stop", "End it", true, true},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Change();
        for (TButton* b : {one, two}) {
            EXPECT_EQ(b->Caption(), s.Caption);
            EXPECT_EQ(b->Hint(), s.Hint);
            EXPECT_EQ(b->Enabled(), s.Enabled);
            EXPECT_EQ(b->Visible(), s.Visible);
        }
    }
    Click(f, {20, 20});
    EXPECT_EQ(runs, 1) << "a click runs the action";
    int own = 0;
    two->OnClick = [&](TObject*) { ++own; };
    Click(f, {20, 60});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(own, 1) << "an OnClick of its own goes first";

    Free(action);
    for (TButton* b : {one, two}) {
        EXPECT_EQ(b->Action(), nullptr);
        EXPECT_EQ(b->ActionLink(), nullptr);
        EXPECT_EQ(b->Caption(), "Stop");
    }
    Click(f, {20, 20});
    EXPECT_EQ(runs, 1);
}

// An action of another form tells the control that it goes, alone or with its form:
// the control is left unlinked, keeps what it showed, runs nothing when clicked, and
// links to another action as usual.
TEST_F(Actions, AnActionOfAnotherFormFreedLeavesNoLinkBehind)
{
    for (bool withItsForm : {false, true}) {
        SCOPED_TRACE(withItsForm ? "with its form" : "alone");
        TForm* f = MakeForm();
        TForm* other = MakeForm();
        auto* action = Create<TAction>(other);
        action->SetCaption("Go");
        int runs = 0;
        action->OnExecute = [&](TObject*) { ++runs; };
        auto* b = Add<TButton>(f, "b", TRect::Bounds(10, 10, 75, 25));
        b->SetAction(action);
        if (withItsForm)
            Free(other);
        else
            Free(action);
        EXPECT_EQ(b->Action(), nullptr);
        EXPECT_EQ(b->ActionLink(), nullptr);
        EXPECT_EQ(b->Caption(), "Go");
        Click(f, {20, 20});
        EXPECT_EQ(runs, 0);
        auto* next = Create<TAction>(f);
        b->SetAction(next);
        next->SetCaption("Next");
        EXPECT_EQ(b->Caption(), "Next");
        Free(f);
        if (!withItsForm)
            Free(other);
    }
}

class TActionButton : public TButton {
    DCS_CLASS(TActionButton, TButton)

    explicit TActionButton(TComponent* AOwner) : TButton(AOwner) {}
    static void DeclareProperties(TClassBuilder<TActionButton>& P) { published::Action(P); }
};

// A control linked as its window is read keeps what the window stored for it and takes
// the rest from the action; from then on the action's changes reach it as they reach
// any other link, which hears of each.
TEST_F(Actions, AControlLinkedAsItsWindowIsReadKeepsWhatWasStoredForIt)
{
    TOwned<TForm> f(Create<TForm>(nullptr));
    ReadComponentFromText("object Form1: TForm\n"
                          "  object go: TAction\n"
                          "    Caption = 'Go'\n"
                          "    Hint = 'Start the session'\n"
                          "  end\n"
                          "  object own: TActionButton\n"
                          "    Action = go\n"
                          "    Caption = 'mine'\n"
                          "    Enabled = False\n"
                          "    Hint = 'my own'\n"
                          "    Visible = False\n"
                          "  end\n"
                          "  object plain: TActionButton\n"
                          "    Action = go\n"
                          "  end\n"
                          "end\n",
                          f.get());
    auto* action = As<TAction>(f->FindComponent("go"));
    auto* own = As<TButton>(f->FindComponent("own"));
    auto* plain = As<TButton>(f->FindComponent("plain"));
    ASSERT_TRUE(action && own && plain);
    EXPECT_EQ(own->Caption(), "mine");
    EXPECT_FALSE(own->Enabled());
    EXPECT_EQ(own->Hint(), "my own");
    EXPECT_FALSE(own->Visible());
    EXPECT_EQ(plain->Caption(), "Go");
    EXPECT_TRUE(plain->Enabled());
    EXPECT_EQ(plain->Hint(), "Start the session");
    EXPECT_TRUE(plain->Visible());

    int heard = 0;
    TBasicActionLink other;
    other.OnChange = [&](TObject* Sender) { heard += Sender == action; };
    other.SetAction(action);
    action->SetCaption("Stop");
    action->SetVisible(false);
    for (TButton* b : {own, plain}) {
        EXPECT_EQ(b->Caption(), "Stop");
        EXPECT_FALSE(b->Visible());
    }
    EXPECT_EQ(heard, 2);
}

// A link that takes more than the control's properties: the action's group reaches it
// one value at a time.
class TGroupLink : public TControlActionLink {
    DCS_CLASS(TGroupLink, TControlActionLink)

    TGroupLink() = default;
    void SetGroupIndex(int Value) override { Groups.push_back(Value); }
    std::vector<int> Groups;
};

class TGroupButton : public TButton {
    DCS_CLASS(TGroupButton, TButton)

    explicit TGroupButton(TComponent* AOwner) : TButton(AOwner) {}

protected:
    TClass GetActionLinkClass() const override { return TGroupLink::StaticClass(); }
};

TEST_F(Actions, AControlClassChoosesItsLinkClass)
{
    TForm* f = MakeForm();
    auto* action = Create<TAction>(f);
    auto* b = Add<TGroupButton>(f, "b", TRect::Bounds(10, 10, 75, 25));
    b->SetAction(action);
    auto* link = As<TGroupLink>(b->ActionLink());
    ASSERT_NE(link, nullptr);
    action->SetGroupIndex(3);
    action->SetGroupIndex(3);
    action->SetGroupIndex(0);
    EXPECT_EQ(link->Groups, (std::vector<int> {3, 0}));
    b->SetAction(nullptr);
    EXPECT_EQ(action->ClientCount(), 0);
}

}  // namespace
}  // namespace dcs
