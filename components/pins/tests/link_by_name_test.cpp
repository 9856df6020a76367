// Linking pins by name, as a pin editor or a script does: the pins offered, the names
// that link each kind of pin, and the link texts that name a pin's links again.
#include "components/pins/PNLinkCandidates.h"
#include "testing/PinListFixtures.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace dcs::pintest {
namespace {

// One window "F" of every pin kind. gen feeds out, mixer input 0 and mix; sw1 shares a
// state with sw2. mixer's output follows its input 0, and loop's output follows mix:
// linking either back would make its data go round.
struct TWindow {
    TPLForm* Form;
    TPLGen* Gen;
    TPLGen* Loop;
    TPLOut* Out;
    TPLMixer* Mixer;
    TPLSplit* Split;
    TSTMix* Mix;
    TSTMeter* Meter;
    TSTSwitch* Sw1;
    TSTSwitch* Sw2;
    TSTSwitch* Sw3;

    TPNBasicPin* MixerIn(int AIndex) const { return Mixer->InputPins()->GetPin(AIndex); }
    TPNBasicPin* SplitOut(int AIndex) const { return Split->FOutputPins->GetPin(AIndex); }
};

class LinkByName : public PinListTest {
protected:
    TWindow Build(const std::string& AName = "F")
    {
        TWindow w;
        w.Form = NewRoot(AName);
        w.Gen = NewNamed<TPLGen>(w.Form, "gen");
        w.Loop = NewNamed<TPLGen>(w.Form, "loop");
        w.Out = NewNamed<TPLOut>(w.Form, "out");
        w.Mixer = NewNamed<TPLMixer>(w.Form, "mixer");
        w.Mixer->Channels()->Add();
        w.Mixer->Channels()->Add();
        w.Split = NewNamed<TPLSplit>(w.Form, "split");
        w.Mix = NewNamed<TSTMix>(w.Form, "mix");
        w.Meter = NewNamed<TSTMeter>(w.Form, "meter");
        w.Sw1 = NewNamed<TSTSwitch>(w.Form, "sw1");
        w.Sw2 = NewNamed<TSTSwitch>(w.Form, "sw2");
        w.Sw3 = NewNamed<TSTSwitch>(w.Form, "sw3");
        w.Mixer->OutputPin()->FunctionSources().Add(static_cast<TPNBasicSinkPin*>(w.MixerIn(0)));
        w.Loop->OutputPin()->FunctionSources().Add(w.Mix->FInputPin);
        EXPECT_TRUE(w.Gen->OutputPin()->Connect(w.Out->InputPin()));
        EXPECT_TRUE(w.Gen->OutputPin()->Connect(w.MixerIn(0)));
        EXPECT_TRUE(w.Mix->FInputPin->Connect(w.Gen->OutputPin()));
        EXPECT_TRUE(w.Sw1->FStatePin->Connect(w.Sw2->FStatePin));
        return w;
    }

    // What a pin is linked to, by full names; a placeholder marked with "?".
    static std::set<std::string> Partners(TPNBasicPin* APin)
    {
        std::set<std::string> r;
        for (int i = 0; i < APin->GetConnectedPinCount(); ++i) {
            TPNBasicPin* p = APin->GetConnectedPin(i);
            r.insert((IsUnloadedPin(p) ? "?" : "") + p->GetFullName(true));
        }
        if (TPNDispatcherRef d = TPNStateLinks::DispatcherOf(APin))
            for (auto& m : d->Members())
                if (m.RealPin != APin)
                    r.insert("state " + m.RealPin->GetFullName(true));
        return r;
    }
};

TEST_F(LinkByName, EachKindLinksByItsNamesAndLeavesItsLinksWhenNothingFits)
{
    enum Kind {
        Gen,
        MixerOut,
        Out,
        MixerIn0,
        Mix,
        Sw1
    };
    auto pinOf = [](const TWindow& w, Kind AKind) -> TPNBasicPin* {
        switch (AKind) {
        case Gen: return w.Gen->OutputPin();
        case MixerOut: return w.Mixer->OutputPin();
        case Out: return w.Out->InputPin();
        case MixerIn0: return w.MixerIn(0);
        case Mix: return w.Mix->FInputPin;
        case Sw1: return w.Sw1->FStatePin;
        }
        return nullptr;
    };
    struct Case {
        Kind Pin;
        const char* Text;
        bool Answer;
        std::set<std::string> After;
    };
    const std::set<std::string> genLinks = {"F.out.InputPin", "F.mixer.InputPins.Pin [0]", "F.mix.InputPin"};
    auto plus = [](std::set<std::string> ASet, const std::string& AName) {
        ASet.insert(AName);
        return ASet;
    };
    const Case cases[] = {
        // A source adds a sink: by component and pin, with the root, in ident form.
        {Gen, "split.InputPin", true, plus(genLinks, "F.split.InputPin")},
        {Gen, "F.mixer.InputPins.Pin [1]", true, plus(genLinks, "F.mixer.InputPins.Pin [1]")},
        {Gen, "mixer.InputPins._Pin1", true, plus(genLinks, "F.mixer.InputPins.Pin [1]")},
        {Gen, "", true, {}},
        {Gen, "(Disconnected)", true, {}},
        {Gen, "split.Nothing", false, genLinks},
        {Gen, "meter.InputPin", false, genLinks},          // another type
        {MixerOut, "mixer.InputPins.Pin [0]", false, {}},  // its own data would come back
        // A sink takes the source named, by ident name.
        {Out, "split.OutputPins._Pin1", true, {"F.split.OutputPins.Pin [1]"}},
        {Out, "F.mixer.OutputPin", true, {"F.mixer.OutputPin"}},
        {Out, "", true, {}},
        {Out, "(Disconnected)", true, {}},
        {Out, "sw1.StatePin", false, {"F.gen.OutputPin"}},
        {Out, "FLink1", false, {"F.gen.OutputPin"}},  // the switches' Boolean state
        {Out, "SA", true, {"state F.loop.OutputPin"}},
        {MixerIn0, "mixer.OutputPin", false, {"F.gen.OutputPin"}},
        // A name no pin bears yet waits for its pin, as a stored link does.
        {Out, "F.later.OutputPin", true, {"?F.later.OutputPin"}},
        // A multi-source sink adds a source.
        {Mix, "split.OutputPins.Pin [1]", true, {"F.gen.OutputPin", "F.split.OutputPins.Pin [1]"}},
        {Mix, "F.split.OutputPins._Pin0", true, {"F.gen.OutputPin", "F.split.OutputPins.Pin [0]"}},
        {Mix, "", true, {}},
        {Mix, "(Disconnected)", true, {}},
        {Mix, "split.Nothing", false, {"F.gen.OutputPin"}},
        {Mix, "sw1.StatePin", false, {"F.gen.OutputPin"}},
        {Mix, "loop.OutputPin", false, {"F.gen.OutputPin"}},
        {Mix, "FLink1", false, {"F.gen.OutputPin"}},
        // A state pin brings the pin named into its state.
        {Sw1, "sw3.StatePin", true, {"state F.sw2.StatePin", "state F.sw3.StatePin"}},
        {Sw1, "F.sw3.StatePin", true, {"state F.sw2.StatePin", "state F.sw3.StatePin"}},
        {Sw1, "", true, {}},
        {Sw1, "(Disconnected)", true, {}},
        {Sw1, "sw9.StatePin", false, {"state F.sw2.StatePin"}},
        {Sw1, "gen.OutputPin", false, {"state F.sw2.StatePin"}},
        {Sw1, "SA", false, {"state F.sw2.StatePin"}},  // loop's state of stream type A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.Pin)) + " '" + c.Text + "'");
        TWindow w = Build();
        // Beside the switches' Boolean state, one of type A that loop waits in alone.
        TPNStateLinks::ConnectToStateByName(w.Loop->OutputPin(), "SA");
        ASSERT_NE(TPNStateDispatcher::GetByName("FLink1", false), nullptr);
        TPNBasicPin* pin = pinOf(w, c.Pin);
        EXPECT_EQ(pin->LinkByName(nullptr, c.Text), c.Answer);
        EXPECT_EQ(Partners(pin), c.After);
        FreeRoot(w.Form);
    }
}

// What an editor offers a pin: compatible pins only, not itself, none that would feed
// its own data back, and those of the components that the window's components own in
// turn (a frame's); named with their window's name when that is another window.
TEST_F(LinkByName, CandidatesAreTheCompatiblePinsAWindowPublishes)
{
    TWindow w = Build();
    TWindow other = Build("G");
    // A frame in the window with a player of its own.
    TPLOut* framed = NewNamed<TPLOut>(NewNamed<TComponent>(w.Form, "frame"), "fout");
    auto names = [](const std::vector<TPNLinkCandidate>& ACandidates) {
        std::set<std::string> r;
        for (auto& c : ACandidates)
            r.insert(c.Name + " | " + c.IdentName);
        return r;
    };
    const std::set<std::string> sinks = {"mixer.InputPins.Pin [1] | mixer.InputPins._Pin1",
                                         "mix.InputPin | mix.InputPin", "out.InputPin | out.InputPin",
                                         "split.InputPin | split.InputPin", "fout.InputPin | fout.InputPin"};
    EXPECT_EQ(names(CollectLinkCandidates(w.Mixer->OutputPin(), nullptr, true)), sinks);
    EXPECT_EQ(names(CollectLinkCandidates(w.Mixer->OutputPin(), nullptr, false)), [&] {
        auto all = sinks;
        all.insert("mixer.InputPins.Pin [0] | mixer.InputPins._Pin0");
        return all;
    }());
    EXPECT_EQ(names(CollectLinkCandidates(w.Mix->FInputPin, other.Form, true)),
              (std::set<std::string> {"G.gen.OutputPin | G.gen.OutputPin", "G.loop.OutputPin | G.loop.OutputPin",
                                      "G.mixer.OutputPin | G.mixer.OutputPin",
                                      "G.split.OutputPins.Pin [0] | G.split.OutputPins._Pin0",
                                      "G.split.OutputPins.Pin [1] | G.split.OutputPins._Pin1"}));
    ASSERT_TRUE(w.Mixer->OutputPin()->LinkByName(nullptr, "fout.InputPin"));
    EXPECT_TRUE(framed->InputPin()->IsConnectedTo(w.Mixer->OutputPin()));
    // Linked by the name it is offered under, in the other window; no name unlinks.
    ASSERT_TRUE(w.Mix->FInputPin->TryLinkTo(other.Form, "G.split.OutputPins.Pin [1]"));
    EXPECT_TRUE(w.Mix->FInputPin->IsConnectedTo(other.SplitOut(1)));
    ASSERT_TRUE(w.Mix->FInputPin->TryLinkTo(other.Form, ""));
    EXPECT_FALSE(w.Mix->FInputPin->IsConnected());
}

// Unlinked and linked again by the text it showed, a pin has the same links: one pin in
// its window, a pin-list pin, one in another window, or a state of three pins.
TEST_F(LinkByName, ThePinsLinkTextLinksItAgain)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Pins;  // the pin, then its partners
        bool State = false;             // all in a state named "Shared"
        bool OtherWindow = false;
    };
    const Case cases[] = {
        {"source to a list pin", {"F.mixer.OutputPin", "F.mixer.InputPins.Pin [1]"}},
        {"source to another window", {"F.loop.OutputPin", "G.out.InputPin"}, false, true},
        {"sink from a list pin", {"F.out.InputPin", "F.split.OutputPins.Pin [1]"}},
        {"sink from another window", {"F.out.InputPin", "G.gen.OutputPin"}, false, true},
        {"multi-source sink", {"F.mix.InputPin", "F.split.OutputPins.Pin [0]"}},
        {"state of two", {"F.sw1.StatePin", "F.sw2.StatePin"}},
        {"source in a state of three",
         {"F.split.OutputPins.Pin [0]", "F.out.InputPin", "F.mixer.InputPins.Pin [1]"},
         true},
        {"sink in a state of three", {"F.out.InputPin", "F.loop.OutputPin", "F.mixer.InputPins.Pin [1]"}, true},
        {"multi-source sink in a state of three",
         {"F.mix.InputPin", "F.split.OutputPins.Pin [1]", "F.out.InputPin"},
         true},
        {"state pin in a state of three", {"F.sw1.StatePin", "F.sw2.StatePin", "F.sw3.StatePin"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindow w = Build();
        TWindow other = Build("G");
        TPNBasicPin* pin = AllPins::GetByDisplayName(nullptr, c.Pins[0]);
        ASSERT_NE(pin, nullptr);
        pin->Disconnect();
        for (const std::string& name : c.Pins) {
            TPNBasicPin* p = AllPins::GetByDisplayName(nullptr, name);
            if (c.State) {
                p->Disconnect();
                TPNStateLinks::ConnectToStateByName(p, "Shared");
            } else if (p != pin) {
                ASSERT_TRUE(pin->Connect(p)) << name;
            }
        }
        const std::string text = pin->GetLinkDisplayText();
        const std::set<std::string> before = Partners(pin);
        ASSERT_FALSE(before.empty());
        // Given again while linked so, it changes nothing.
        EXPECT_TRUE(pin->LinkByName(c.OtherWindow ? other.Form : nullptr, text)) << text;
        EXPECT_EQ(Partners(pin), before);
        pin->Disconnect();
        ASSERT_NE(Partners(pin), before);
        EXPECT_TRUE(pin->LinkByName(c.OtherWindow ? other.Form : nullptr, text)) << text;
        EXPECT_EQ(pin->GetLinkDisplayText(), text);
        EXPECT_EQ(Partners(pin), before);
        FreeRoot(other.Form);
        FreeRoot(w.Form);
    }
}

// Told as a component goes, before it leaves its owner or loses any part, whether other
// threads could still reach a pin of it: by a walk over the live pins, as lookups by name
// and pin lists make, or over its link.
class TPinWatch : public TComponent {
public:
    TPinWatch(TComponent* AWatched, TPNBasicPin* APin) : TComponent(nullptr), FWatched(AWatched), FPin(APin)
    {
        FreeNotification(AWatched);
    }
    void Notification(TComponent* AComponent, TOperation AOperation) override
    {
        TComponent::Notification(AComponent, AOperation);
        if (AOperation != TOperation::opRemove || AComponent != FWatched)
            return;
        Heard = true;
        ForEachPinBackwards([this](TPNBasicPin* p) { Walked = Walked || p == FPin; });
        Linked = FPin->IsConnected();
    }
    bool Heard = false;
    bool Walked = false;
    bool Linked = false;

private:
    TComponent* FWatched;
    TPNBasicPin* FPin;
};

TEST_F(LinkByName, APinLinkedByNameIsOutOfReachBeforeItsComponentOrWindowComesApart)
{
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "its window freed" : "its component freed");
        TPLForm* other = NewRoot("G");
        auto* out = NewNamed<TPLOut>(other, "out");
        TPLForm* form = NewRoot("F");
        auto* gen = NewNamed<TPLGen>(form, "gen");
        ASSERT_TRUE(out->InputPin()->LinkByName(nullptr, "F.gen.OutputPin"));
        ASSERT_EQ(out->InputPin()->SourcePin(), gen->OutputPin());
        TOwned<TPinWatch> watch(Create<TPinWatch>(window ? static_cast<TComponent*>(form) : gen, gen->OutputPin()));
        if (window)
            FreeRoot(form);
        else
            Free(gen);
        EXPECT_TRUE(watch->Heard);
        EXPECT_FALSE(watch->Walked);
        EXPECT_FALSE(watch->Linked);
        EXPECT_EQ(out->InputPin()->SourcePin(), nullptr);
        if (!window)
            FreeRoot(form);
        FreeRoot(other);
    }
}

// The pin a link by name finds may be freed by another thread while a link the change
// cuts first (the input's old link, or the link an output at its limit makes room with)
// sends its stop with the link lock given up: the freeing waits until the link by name
// has let go of the pin, which then answers false; the old link is gone.
TEST_F(LinkByName, APinFoundByNameIsHeldWhileAnOldLinkIsCut)
{
    const struct {
        const char* What;
        bool InputFound;  // an output links by an input's name, else an input by an output's
        bool Window;      // the window of the pin found is freed, else its component
        bool MakesRoom;   // the output keeps one link, and cuts it for the new one
    } cases[] = {
        {"an input links by name, the output's component freed", false, false, false},
        {"an input links by name, the output's window freed", false, true, false},
        {"an output links by name, the input's component freed", true, false, false},
        {"an output links by name, the input's window freed", true, true, false},
        {"an output at its limit links by name, the input's component freed", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPLForm* other = NewRoot("G");
        auto* form = Create<TPLForm>(nullptr);
        form->SetName("F");
        auto* gen = NewNamed<TPLGen>(form, "gen");
        auto* out = NewNamed<TPLOut>(c.InputFound ? form : other, "out");
        auto* input = static_cast<TSnk*>(out->InputPin());
        TComponent* found = c.InputFound ? static_cast<TComponent*>(out) : gen;
        TPNBasicPin* foundPin = c.InputFound ? static_cast<TPNBasicPin*>(input) : gen->OutputPin();
        // The link cut first, and the input that hears its stop.
        auto cut = MakePin<TStopsOnCut<TTestSource>>("old", std::initializer_list<TGUID> {TypeA});
        TTestSink* hears = input;
        auto first = MakePin<TTestSink>("first", std::initializer_list<TGUID> {TypeA});
        TPNSourcePin* linking = c.InputFound ? gen->OutputPin() : nullptr;
        if (c.MakesRoom) {
            linking = Create<TStopsOnCut<TTestSource>>("s", std::initializer_list<TGUID> {TypeA}, 1,
                                                       NewNamed<TCKComponent>(form, "src"));
            ASSERT_TRUE(linking->Connect(first.get()));
            hears = first.get();
        } else {
            ASSERT_TRUE(input->Connect(cut.get()));
        }
        std::thread freeing;
        std::atomic<bool> freed {false};
        bool freedMeanwhile = true;
        hears->OnReceive = [&](IPNNotifyOperation* op, TPNNotifyState) {
            if (OperationAs<TPNStopOperation>(op) && !freeing.joinable()) {
                freeing = std::thread([&] {
                    Free(c.Window ? static_cast<TComponent*>(form) : found);
                    freed = true;
                });
                while (!foundPin->Going())
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // it waits for a hold by now
                freedMeanwhile = freed;
            }
            return TPNNotifyResult {};
        };
        const bool linked = linking ? linking->LinkByName(nullptr, "out.InputPin")
                                    : input->LinkByName(nullptr, "F.gen.OutputPin");
        ASSERT_TRUE(freeing.joinable());
        freeing.join();
        EXPECT_FALSE(freedMeanwhile);
        EXPECT_FALSE(linked);
        EXPECT_FALSE(c.MakesRoom ? linking->IsConnectedTo(first.get()) : cut->IsConnectedTo(input));
        if (!c.Window)
            Free(form);
        FreeRoot(other);
    }
}

}  // namespace
}  // namespace dcs::pintest
