// Placeholders have one lifetime whoever holds them: freed once, when the last list
// entry, link or ordering reference lets go, and never claimed by a window other than
// the one whose stored links made them. Each fixture is the smallest stored window that
// showed a fault (the sanitizer build turns a second free or a stale read into a crash;
// the fixture's tear-down counts what outlived its window).
#include "testing/PinListFixtures.h"

namespace dcs::pintest {
namespace {

TEST_F(PinListTest, AListNamingOneMissingPinTwiceClosesCleanly)
{
    // Both places of the list wait on one placeholder for the missing generator.
    TComponent* form = Load(R"(object Form1: TPLForm
  object mixer: TPLMixer
    InputPins.Form = Form1
    InputPins.Pins = (Form1.gen.OutputPin Form1.gen.OutputPin)
  end
end
)");
    auto* mixer = Find<TPLMixer>(form, "mixer");
    ASSERT_EQ(mixer->InputPins()->EntryCount(), 2);
    EXPECT_EQ(UnloadedPins::Count(), 3);
    FreeRoot(form);
    EXPECT_EQ(UnloadedPins::Count(), 0);
}

// Read twice under one name, as two instances of one window class are.
constexpr const char* KFirst = R"(object Form1: TPLForm
  object out1: TPLOut
    InputPin.Form = Form1
    InputPin.SourcePin = Form1.late.OutputPin
  end
  object mixer: TPLMixer
    InputPins.Form = Form1
    InputPins.Pins = (nil Form1.gen.OutputPin)
    Channels = <
      item
      end>
  end
  object gen: TPLGen
  end
end
)";

constexpr const char* KSecond = R"(object Form1: TPLForm
  object mixer: TPLMixer
    Channels = <
      item
      end
      item
      end>
  end
  object late: TPLGen
  end
end
)";

TEST_F(PinListTest, WindowsOfOneNameEachResolveTheirOwnLinks)
{
    TComponent* first = Load(KFirst);
    // The list's second place waits for its pin, linked to the generator; the player
    // waits for a generator its window never made.
    auto* firstList = Find<TPLMixer>(first, "mixer")->InputPins();
    ASSERT_EQ(firstList->EntryCount(), 2);
    ASSERT_TRUE(IsUnloadedPin(firstList->EntryPin(1)));
    EXPECT_EQ(UnloadedPins::Count(), 2);
    const std::set<std::string> firstWiring = {"Form1.gen.OutputPin -> Form1.mixer.InputPins._Pin1"};
    EXPECT_EQ(Wiring(), firstWiring);

    // The second window has pins of those very names; they are not the first's.
    TComponent* second = Load(KSecond);
    EXPECT_EQ(Wiring(), firstWiring);
    auto* secondList = Find<TPLMixer>(second, "mixer")->InputPins();
    ASSERT_EQ(secondList->Count(), 2);
    EXPECT_FALSE(secondList->GetPin(1)->IsConnected());
    EXPECT_FALSE(Find<TPLGen>(second, "late")->OutputPin()->IsConnected());
    ASSERT_EQ(firstList->EntryCount(), 2);
    EXPECT_TRUE(IsUnloadedPin(firstList->EntryPin(1)));
    EXPECT_EQ(UnloadedPins::Count(), 2);
    EXPECT_TRUE(IsUnloadedPin(Find<TPLOut>(first, "out1")->InputPin()->SourcePin()));

    // The first window still writes and closes with its own links.
    EXPECT_NE(ComponentToText(first).find("OutputPin.SinkPins = (Form1.mixer.InputPins._Pin1)"), std::string::npos);
    FreeRoot(first);
    EXPECT_EQ(UnloadedPins::Count(), 0);
    FreeRoot(second);
}

TEST_F(PinListTest, AnOrderingPlaceholderGoesWithItsLink)
{
    // Two links served after a pin that never comes.
    constexpr const char* KText = R"(object Form1: TPLForm
  object gen: TPLGen
    OutputPin.Form = Form1
    OutputPin.SinkPins = ((Form1.a.InputPin Form1.zz.InputPin) (Form1.b.InputPin Form1.zz.InputPin))
  end
  object a: TPLOut
  end
  object b: TPLOut
  end
end
)";
    TComponent* form = Load(KText);
    auto* gen = Find<TPLGen>(form, "gen")->OutputPin();
    auto* a = Find<TPLOut>(form, "a")->InputPin();
    auto* b = Find<TPLOut>(form, "b")->InputPin();
    ASSERT_EQ(UnloadedPins::Count(), 1);
    TPNBasicPin* zz = UnloadedPins::Get(0);
    EXPECT_EQ(gen->GetNotifyAfterPin(a), zz);
    EXPECT_EQ(gen->GetNotifyAfterPin(b), zz);
    EXPECT_NE(ComponentToText(form).find("(Form1.b.InputPin Form1.zz.InputPin)"), std::string::npos);

    // The last link that names it lets it go.
    a->Disconnect();
    EXPECT_EQ(UnloadedPins::Count(), 1);
    b->Disconnect();
    EXPECT_EQ(UnloadedPins::Count(), 0);

    // Read again, it goes with its window.
    FreeRoot(form);
    Load(KText);
    EXPECT_EQ(UnloadedPins::Count(), 1);

    // Ordering a link that waits on another window itself: both placeholders go when
    // the player does.
    TComponent* waiting = Load(R"(object Form3: TPLForm
  object c: TPLOut
    InputPin.SourcePin = ((Form2.gen.OutputPin Form3.zz.InputPin))
  end
end
)");
    EXPECT_EQ(UnloadedPins::Count(), 3);
    FreeRoot(waiting);
    EXPECT_EQ(UnloadedPins::Count(), 1);
}

TEST_F(PinListTest, TwoLinksIntoOneListPlaceOrderedAfterMissingPinsMoveCleanly)
{
    // The place takes one source: the second link moved onto it drops the first, whose
    // ordering placeholder must outlive the move that still reads it.
    constexpr const char* KText = R"(object Form1: TPLForm
  object g1: TPLGen
    OutputPin.SinkPins = ((Form1.mixer.InputPins._Pin0 Form1.x.a))
  end
  object g2: TPLGen
    OutputPin.SinkPins = ((Form1.mixer.InputPins._Pin0 Form1.x.b))
  end
  object mixer: TPLMixer
    Channels = <
      item
      end>
  end
end
)";
    TComponent* form = Load(KText);
    auto* mixer = Find<TPLMixer>(form, "mixer");
    TPNBasicPin* in = mixer->InputPins()->GetPin(0);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->IsConnected());
    std::string written = ComponentToText(form);
    FreeRoot(form);
    EXPECT_EQ(UnloadedPins::Count(), 0);
    TComponent* again = Load(written);
    EXPECT_EQ(ComponentToText(again), written);
}

// A window waiting for one of its own pins.
constexpr const char* KWaiting = R"(object Form1: TPLForm
  object out1: TPLOut
    InputPin.SourcePin = Form1.late.OutputPin
  end
end
)";

// Counts what its window tells it of components going, as an owned component hears it.
class TPLNotifySpy : public TComponent {
    DCS_CLASS(TPLNotifySpy, TComponent)
    using TComponent::TComponent;
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        inherited::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove)
            ++Told;
    }
    int Told = 0;
};

TEST_F(PinListTest, APlaceholderLetGoTellsItsWindowNothing)
{
    // The last link to a placeholder may be cut on any thread while the window's own
    // thread frees its components: letting the placeholder go must not walk them.
    TComponent* form = Load(KWaiting);
    auto* spy = Create<TPLNotifySpy>(form);
    ASSERT_EQ(UnloadedPins::Count(), 1);
    Find<TPLOut>(form, "out1")->InputPin()->Disconnect();
    EXPECT_EQ(UnloadedPins::Count(), 0);
    EXPECT_EQ(spy->Told, 0);
}

TEST_F(PinListTest, APlaceholderOutlivingItsWindowWaitsForTheNextOfThatName)
{
    TComponent* first = Load(KWaiting);
    // Another window waits for the same pin: the placeholder is shared, and stays when
    // the window that made it goes.
    TComponent* other = Load(R"(object Form3: TPLForm
  object c: TPLOut
    InputPin.SourcePin = Form1.late.OutputPin
  end
end
)");
    ASSERT_EQ(UnloadedPins::Count(), 1);
    TPNUnloadedPin* waiting = UnloadedPins::Get(0);
    EXPECT_EQ(waiting->StoredRoot(), first);
    FreeRoot(first);
    ASSERT_EQ(UnloadedPins::Count(), 1);
    EXPECT_EQ(waiting->StoredRoot(), nullptr);

    // A window of that name read later hands the other window's link to its pin.
    TComponent* again = Load(R"(object Form1: TPLForm
  object late: TPLGen
  end
end
)");
    ClaimPlaceholdersOf(again);
    EXPECT_EQ(UnloadedPins::Count(), 0);
    EXPECT_EQ(Find<TPLOut>(other, "c")->InputPin()->SourcePin(), Find<TPLGen>(again, "late")->OutputPin());
}

// The framework knows windows by their classes' names: a form or a frame is the root of
// its components also when another form owns it.
class TCustomForm : public TTestWindow {
    DCS_CLASS(TCustomForm, TTestWindow)
    using TTestWindow::TTestWindow;
};
class TFrame : public TTestWindow {
    DCS_CLASS(TFrame, TTestWindow)
    using TTestWindow::TTestWindow;
};

TEST_F(PinListTest, AWindowFreedThroughItsOwnerLeavesNoPlaceholderNamingIt)
{
    // A window "W" waits for its own missing pin, and so does a window of its own; the
    // placeholder they share outlives W, which goes with the form that owns it.
    struct TCase {
        const char* Name;
        TComponent* (*Make)(TComponent*);
    } cases[] = {
        {"a form owned by a form", [](TComponent* AOwner) -> TComponent* { return Create<TCustomForm>(AOwner); }},
        {"a frame inside a form", [](TComponent* AOwner) -> TComponent* { return Create<TFrame>(AOwner); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPLForm* owner = NewRoot("Main");
        TComponent* w = c.Make(owner);
        w->SetName("W");
        auto* out = NewNamed<TPLOut>(w, "out");
        ASSERT_EQ(out->InputPin()->GetRoot(), w);
        ASSERT_TRUE(out->InputPin()->LinkByName(nullptr, "W.late.OutputPin"));
        auto* other = NewNamed<TPLOut>(NewRoot("Form3"), "c");
        ASSERT_TRUE(other->InputPin()->LinkByName(nullptr, "W.late.OutputPin"));
        ASSERT_EQ(UnloadedPins::Count(), 1);
        TPNUnloadedPin* waiting = UnloadedPins::Get(0);
        ASSERT_EQ(waiting->StoredRoot(), w);

        FreeRoot(owner);
        ASSERT_EQ(UnloadedPins::Count(), 1);
        EXPECT_EQ(waiting->StoredRoot(), nullptr);
        other->InputPin()->Disconnect();
        EXPECT_EQ(UnloadedPins::Count(), 0);
    }
}

}  // namespace
}  // namespace dcs::pintest
