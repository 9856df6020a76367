// Data-type dependencies: an output whose type follows an input of its component.
#include "testing/PinFixtures.h"

#include "components/pins/PNMultiSinkPin.h"

namespace dcs::pintest {
namespace {

using Types = std::vector<TGUID>;

template <class T> TPinPtr<T> PinOf(const char* AName, const Types& ATypes)
{
    auto p = MakePin<T>(AName, std::initializer_list<TGUID> {});
    for (const TGUID& t : ATypes)
        p->SetTypes({t});
    return p;
}

// The names of A, B and C that APin supports, in that order ("AC").
std::string SupportedNames(TPNBasicPin* APin)
{
    std::string r;
    for (const TGUID& t : {TypeA, TypeB, TypeC})
        if (APin->SupportsType(t) == S_OK)
            r += TypeName(t);
    return r;
}

// The names of the types APin offers, or accepts, for itself, in list order.
std::string CollectedNames(TPNStreamPin* APin, bool AAccepted)
{
    TPNPinTypeRestricted list;
    if (AAccepted)
        APin->CollectAcceptedTypes(list, APin);
    else
        APin->CollectOfferedTypes(list, APin);
    std::string r;
    for (int i = 0; i < list.Count(); ++i)
        r += TypeName(list.GetID(i));
    return r;
}

// A multi-source sink with its own handler per type, so that a send upstream shows which
// handler each link uses.
class TTestMultiSink : public TTestPin<TPNMultiSinkPin> {
public:
    TTestMultiSink(std::string AName, std::initializer_list<TGUID>)
        : TTestPin<TPNMultiSinkPin>(std::move(AName), nullptr)
    {
    }
    void SetTypes(std::initializer_list<TGUID> ATypes)
    {
        TTestPin::SetTypes(ATypes);
        for (const TGUID& t : ATypes)
            AddType(t,
                    t == TypeA       ? TPNSubmit::Of<&TTestMultiSink::Via<TypeA>>(this)
                        : t == TypeB ? TPNSubmit::Of<&TTestMultiSink::Via<TypeB>>(this)
                                     : TPNSubmit::Of<&TTestMultiSink::Via<TypeC>>(this));
    }
    template <const TGUID& T>
    TPNNotifyResult Via(IPNStream* AHandler, const TGUID* AID, IPNNotifyOperation* AOp, TPNNotifyState AState)
    {
        Handlers.push_back(TypeName(T));
        return Submit(AHandler, AID, AOp, AState);
    }
    std::vector<std::string> Handlers;
};

// upstream -> input; output follows input; output -> down (through an A-to-C converter
// where down takes C only). Then another upstream is linked to the input in place of the
// first.
struct TFollowCase {
    const char* Name;
    Types Upstream;  // empty: the input stays unlinked
    Types Input;
    Types Output;
    Types Down;
    const char* Link;  // the type of output -> down, or "refused"
    Types NextUpstream;
    const char* LinkAfter;  // the type of output -> down once the next upstream is in
    bool NextRefused;       // the input refuses the next upstream
    const char* Supports;   // what the output supports of A, B, C once down is linked
    // What the input offers and accepts for itself then: what its follower can send on.
    const char* InTakes;
    const char* Received = nullptr;  // what down receives, when not the link's type
};

class FollowedType : public PinTest, public ::testing::WithParamInterface<TFollowCase> {};

TEST_P(FollowedType, TheOutputSendsWhatReachesItsInput)
{
    const TFollowCase& c = GetParam();
    auto up = PinOf<TTestSource>("up", c.Upstream);
    auto in = PinOf<TTestSink>("in", c.Input);
    auto out = PinOf<TTestSource>("out", c.Output);
    auto down = PinOf<TTestSink>("down", c.Down);
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    out->DataTypeSources().Add(in.get());
    if (!c.Upstream.empty()) {
        ASSERT_TRUE(in->Connect(up.get()));
    }

    const bool linked = down->Connect(out.get());
    ASSERT_EQ(linked, std::string(c.Link) != "refused");
    EXPECT_EQ(SupportedNames(out.get()), c.Supports);
    EXPECT_EQ(CollectedNames(in.get(), false), c.InTakes);
    EXPECT_EQ(CollectedNames(in.get(), true), c.InTakes);
    if (!linked)
        return;
    const char* received = c.Received ? c.Received : c.Link;
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), c.Link);
    EXPECT_EQ(TypeName(down->UpStreamID()), received);
    if (c.NextUpstream.empty())
        return;

    auto next = PinOf<TTestSource>("next", c.NextUpstream);
    down->Clear();
    EXPECT_EQ(in->Connect(next.get()), !c.NextRefused);
    TPNBasicPin* before = c.Upstream.empty() ? nullptr : up.get();
    EXPECT_EQ(in->SourcePin(), c.NextRefused ? before : next.get());
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), c.LinkAfter);
    EXPECT_EQ(TypeName(down->UpStreamID()), c.Received ? c.Received : c.LinkAfter);
    // A retyped link is announced again, in its new type.
    auto heard = down->Deliveries();
    if (std::string(c.Link) != c.LinkAfter) {
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(heard.back().NewLink());
        EXPECT_EQ(TypeName(heard.back().ID), c.LinkAfter);
    } else {
        EXPECT_TRUE(heard.empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FollowedType,
    ::testing::Values(
        // Without the dependency the output would take its preferred B. The output
        // supports only what its input's source does.
        TFollowCase {"FollowsTheUpstreamType", {TypeA}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeA, TypeB}, "A", {TypeB}, "B",
                     false, "A", "AB"},
        // The input cannot take B: its follower's link cannot carry it.
        TFollowCase {"ADownstreamThatCannotTakeItRefusesTheChange", {TypeA}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeA},
                     "A", {TypeB}, "A", true, "A", "A"},
        TFollowCase {"AnOutputThatCannotSendItRefusesTheUpstream", {}, {TypeA, TypeB}, {TypeB}, {TypeA, TypeB}, "B",
                     {TypeA}, "B", true, "B", "B"},
        // Nor does the output support B, which its input does not list.
        TFollowCase {"NothingInCommonWithTheInputIsNoLink", {}, {TypeA}, {TypeA, TypeB}, {TypeB}, "refused", {}, "",
                     false, "A", "A"},
        // An unlinked input may still take either; its own order decides.
        TFollowCase {"AnUnlinkedInputsOrderDecides", {}, {TypeB, TypeA}, {TypeA, TypeB}, {TypeA, TypeB}, "A", {}, "",
                     false, "AB", "BA"},
        // The output's link takes what the converter's input takes (A), not what down does.
        TFollowCase {"AConvertedLinkTakesWhatItsConverterTakes", {}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeC}, "A",
                     {TypeA, TypeB}, "A", false, "AB", "A", "C"}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

// An output whose data or type depends on an input cannot feed that input; a loop made
// by adding the dependency afterwards does not make a new link chase its own tail.
TEST_F(PinTest, ALoopOfDependenciesIsRefusedAndALoopMadeLaterEnds)
{
    struct {
        const char* Name;
        bool Function;
        bool DataType;
    } cases[] = {{"function", true, false}, {"type", false, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto in = PinOf<TTestSink>("in", {TypeA});
        auto out = PinOf<TTestSource>("out", {TypeA});
        if (c.Function)
            out->FunctionSources().Add(in.get());
        if (c.DataType)
            out->DataTypeSources().Add(in.get());
        EXPECT_FALSE(in->Connect(out.get()));
        EXPECT_FALSE(out->Connect(in.get()));
        EXPECT_EQ(out->SinkCount(), 0);
    }

    auto in = PinOf<TTestSink>("in", {TypeA, TypeB});
    auto out = PinOf<TTestSource>("out", {TypeA, TypeB});
    auto down = PinOf<TTestSink>("down", {TypeA, TypeB});
    ASSERT_TRUE(in->Connect(out.get()));
    out->DataTypeSources().Add(in.get());
    ASSERT_TRUE(down->Connect(out.get()));
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), "B");
    EXPECT_EQ(TypeName(in->UpStreamID()), "B");
}

// A type loop may also close over another follower: out1 follows in1 and feeds mid, out2
// follows mid; in1 <- out2 would make in1's type follow itself through mid's source.
TEST_F(PinTest, ATypeLoopOverAnotherFollowerIsRefused)
{
    for (bool multiMiddle : {false, true}) {
        SCOPED_TRACE(multiMiddle ? "multi-source middle" : "plain middle");
        auto in1 = PinOf<TTestSink>("in1", {TypeA});
        auto out1 = PinOf<TTestSource>("out1", {TypeA});
        auto out2 = PinOf<TTestSource>("out2", {TypeA});
        auto plainMid = PinOf<TTestSink>("mid", {TypeA});
        auto multiMid = PinOf<TTestMultiSink>("mid", {TypeA});
        TPNBasicSinkPin* mid = multiMiddle ? static_cast<TPNBasicSinkPin*>(multiMid.get()) : plainMid.get();
        out1->DataTypeSources().Add(in1.get());
        out2->DataTypeSources().Add(mid);
        ASSERT_TRUE(mid->Connect(out1.get()));
        ASSERT_FALSE(in1->CanConnectTo(out2.get(), true));  // a link made round the loop would not end
        EXPECT_FALSE(in1->Connect(out2.get()));
        EXPECT_FALSE(out2->Connect(in1.get()));
        EXPECT_EQ(out2->SinkCount(), 0);
        auto other = PinOf<TTestSink>("other", {TypeA});
        EXPECT_TRUE(other->Connect(out2.get()));
    }
}

// Two followers in a row: up -> in1, out1 follows in1, out1 -> in2, out2 follows in2,
// out2 -> down. A new type at the head reaches the last link, and a type that a pin at
// the far end cannot take is refused at the head.
TEST_F(PinTest, ATypeChangeTravelsAlongAChainOfFollowers)
{
    auto up = PinOf<TTestSource>("up", {TypeA});
    auto in1 = PinOf<TTestSink>("in1", {TypeA, TypeB});
    auto out1 = PinOf<TTestSource>("out1", {TypeA, TypeB});
    auto in2 = PinOf<TTestSink>("in2", {TypeA, TypeB});
    auto out2 = PinOf<TTestSource>("out2", {TypeA, TypeB});
    auto down = PinOf<TTestSink>("down", {TypeA, TypeB});
    out1->DataTypeSources().Add(in1.get());
    out2->DataTypeSources().Add(in2.get());
    ASSERT_TRUE(in1->Connect(up.get()));
    ASSERT_TRUE(in2->Connect(out1.get()));
    ASSERT_TRUE(down->Connect(out2.get()));
    EXPECT_EQ(TypeName(out1->GetConnectionID(in2.get())), "A");
    EXPECT_EQ(TypeName(out2->GetConnectionID(down.get())), "A");

    auto toB = PinOf<TTestSource>("toB", {TypeB});
    ASSERT_TRUE(in1->Connect(toB.get()));
    EXPECT_EQ(TypeName(in2->UpStreamID()), "B");
    EXPECT_EQ(TypeName(out2->GetConnectionID(down.get())), "B");
    EXPECT_EQ(TypeName(down->UpStreamID()), "B");

    auto onlyB = PinOf<TTestSink>("onlyB", {TypeB});
    ASSERT_TRUE(onlyB->Connect(out2.get()));
    auto toA = PinOf<TTestSource>("toA", {TypeA});
    EXPECT_FALSE(in1->Connect(toA.get()));
    EXPECT_EQ(in1->SourcePin(), toB.get());
}

// sources -> multi; output follows multi; output -> down, linked before or after the
// sources.
struct TMultiFollowCase {
    const char* Name;
    std::vector<Types> Sources;
    Types Multi;
    Types Output;
    Types Down;
    bool OutputFirst;
    const char* Link;      // the type of output -> down once all are linked, or "refused"
    const char* Supports;  // what the output supports of A, B, C then
};

class MultiSinkFollowedType : public PinTest, public ::testing::WithParamInterface<TMultiFollowCase> {};

TEST_P(MultiSinkFollowedType, TheOutputSendsWhatEverySourceSends)
{
    const TMultiFollowCase& c = GetParam();
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    std::vector<TPinPtr<TTestSource>> sources;
    for (size_t i = 0; i < c.Sources.size(); ++i)
        sources.push_back(PinOf<TTestSource>(("s" + std::to_string(i)).c_str(), c.Sources[i]));
    auto multi = PinOf<TTestMultiSink>("multi", c.Multi);
    auto out = PinOf<TTestSource>("out", c.Output);
    auto down = PinOf<TTestSink>("down", c.Down);
    out->DataTypeSources().Add(multi.get());
    bool linked = false;
    std::string before;
    if (c.OutputFirst) {
        ASSERT_TRUE(down->Connect(out.get()));
        before = TypeName(out->GetConnectionID(down.get()));
        down->Clear();
    }
    for (auto& s : sources)
        ASSERT_TRUE(multi->Connect(s.get()));
    if (!c.OutputFirst)
        linked = down->Connect(out.get());
    ASSERT_EQ(c.OutputFirst || linked, std::string(c.Link) != "refused");
    EXPECT_EQ(SupportedNames(out.get()), c.Supports);
    if (!c.OutputFirst && !linked)
        return;
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), c.Link);
    EXPECT_EQ(TypeName(down->UpStreamID()), c.Link);
    for (auto& s : sources)
        EXPECT_EQ(TypeName(multi->GetConnectionID(s.get())), c.Link) << s->Name;
    if (c.OutputFirst && before != c.Link) {
        // The retyped link is announced in its new type.
        auto heard = down->Deliveries();
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(heard.back().NewLink());
        EXPECT_EQ(TypeName(heard.back().ID), c.Link);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, MultiSinkFollowedType,
    ::testing::Values(
        // By its own list the output would take B.
        TMultiFollowCase {"OneSourceDecides", {{TypeA}}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeA, TypeB}, false, "A",
                          "A"},
        TMultiFollowCase {"ALinkedOutputTakesUpANewSource", {{TypeA}}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeA, TypeB},
                          true, "A", "A"},
        // The source could send B, but the output's link cannot carry it.
        TMultiFollowCase {"TheOutputsLinkLimitsWhatTheSourceSends", {{TypeA, TypeB}}, {TypeA, TypeB}, {TypeA, TypeB},
                          {TypeA}, true, "A", "AB"},
        TMultiFollowCase {"WithoutASourceItsOwnListAndOrderDecide", {}, {TypeB, TypeA}, {TypeA, TypeB}, {TypeA, TypeB},
                          false, "A", "AB"},
        TMultiFollowCase {"SourcesOfDifferentTypesLeaveNone", {{TypeA}, {TypeB}}, {TypeA, TypeB}, {TypeA, TypeB},
                          {TypeA, TypeB}, false, "refused", ""},
        // The A source reaches the multi-sink through an A-to-C converter.
        TMultiFollowCase {"AConvertedSourceCountsByWhatItsConverterSends", {{TypeA}, {TypeC}}, {TypeC, TypeB},
                          {TypeB, TypeC}, {TypeB, TypeC}, false, "C", "C"}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

// out follows multi and feeds down. An A source and then a B source join multi: they
// disagree, and out's link has no type. However the A source leaves, out's link takes
// up B, is announced in it, and carries out's sends again.
TEST_F(PinTest, AMultiSinkFollowerChoosesAgainWhenASourceLeaves)
{
    const std::pair<const char*, std::function<void(TPinPtr<TTestMultiSink>&, TPinPtr<TTestSource>&)>> leaves[] = {
        {"the multi-sink unlinks it", [](auto& multi, auto& a) { multi->DisconnectFrom(a.get()); }},
        {"it unlinks itself", [](auto&, auto& a) { a->Disconnect(); }},
        {"it is freed", [](auto&, auto& a) { a.reset(); }},
    };
    for (const auto& [how, leave] : leaves) {
        SCOPED_TRACE(how);
        auto a = PinOf<TTestSource>("a", {TypeA});
        auto b = PinOf<TTestSource>("b", {TypeB});
        auto multi = PinOf<TTestMultiSink>("multi", {TypeA, TypeB});
        auto out = PinOf<TTestSource>("out", {TypeA, TypeB});
        auto down = PinOf<TTestSink>("down", {TypeA, TypeB});
        out->DataTypeSources().Add(multi.get());
        ASSERT_TRUE(down->Connect(out.get()));
        ASSERT_TRUE(multi->Connect(a.get()));
        EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), "A");
        ASSERT_TRUE(multi->Connect(b.get()));
        ASSERT_EQ(TypeName(out->GetConnectionID(down.get())), "nil");

        down->Clear();
        leave(multi, a);
        EXPECT_EQ(multi->SourceCount(), 1);
        EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), "B");
        EXPECT_EQ(TypeName(down->UpStreamID()), "B");
        auto heard = down->Deliveries();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].NewLink());
        EXPECT_EQ(TypeName(heard[0].ID), "B");

        down->Clear();
        out->Notify(MakeOperation<TPNNotifyOperation>().Get());
        heard = down->Operations();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(TypeName(heard[0].ID), "B");
    }
}

// s1 follows in1, s2 follows in2, both feed a multi-sink that out follows. When one input
// changes type, only that source's entry takes the new type and handler; once both have,
// the output does too.
TEST_F(PinTest, ATypeChangeRechoosesEachSourceEntryOfAMultiSink)
{
    auto up1 = PinOf<TTestSource>("up1", {TypeA});
    auto up2 = PinOf<TTestSource>("up2", {TypeA});
    auto in1 = PinOf<TTestSink>("in1", {TypeA, TypeB});
    auto in2 = PinOf<TTestSink>("in2", {TypeA, TypeB});
    auto s1 = PinOf<TTestSource>("s1", {TypeA, TypeB});
    auto s2 = PinOf<TTestSource>("s2", {TypeA, TypeB});
    auto multi = PinOf<TTestMultiSink>("multi", {TypeA, TypeB});
    auto out = PinOf<TTestSource>("out", {TypeA, TypeB});
    auto down = PinOf<TTestSink>("down", {TypeA, TypeB});
    s1->DataTypeSources().Add(in1.get());
    s2->DataTypeSources().Add(in2.get());
    out->DataTypeSources().Add(multi.get());
    ASSERT_TRUE(in1->Connect(up1.get()));
    ASSERT_TRUE(in2->Connect(up2.get()));
    ASSERT_TRUE(multi->Connect(s1.get()));
    ASSERT_TRUE(multi->Connect(s2.get()));
    ASSERT_TRUE(down->Connect(out.get()));
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), "A");

    // What travels over each entry, both ways: {handler of multi, type heard by s1, by
    // s2} upstream, and the types multi hears from s1 and s2 downstream.
    auto sendBothWays = [&]() {
        multi->Handlers.clear();
        s1->Clear();
        s2->Clear();
        multi->Notify(MakeOperation<TPNNotifyOperation>().Get());
        std::vector<std::string> r = multi->Handlers;
        for (auto* s : {s1.get(), s2.get()}) {
            auto heard = s->Operations();
            r.push_back(heard.size() == 1 ? TypeName(heard[0].ID) : "heard " + std::to_string(heard.size()));
        }
        for (auto* s : {s1.get(), s2.get()}) {
            multi->Clear();
            s->Notify(MakeOperation<TPNNotifyOperation>().Get());
            auto heard = multi->Operations();
            r.push_back(heard.size() == 1 ? TypeName(heard[0].ID) : "heard " + std::to_string(heard.size()));
        }
        return r;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(sendBothWays(), (V {"A", "A", "A", "A", "A", "A"}));

    auto up1B = PinOf<TTestSource>("up1B", {TypeB});
    ASSERT_TRUE(in1->Connect(up1B.get()));
    EXPECT_EQ(TypeName(multi->GetConnectionID(s1.get())), "B");
    EXPECT_EQ(TypeName(multi->GetConnectionID(s2.get())), "A");
    EXPECT_EQ(sendBothWays(), (V {"B", "A", "B", "A", "B", "A"}));

    down->Clear();
    auto up2B = PinOf<TTestSource>("up2B", {TypeB});
    ASSERT_TRUE(in2->Connect(up2B.get()));
    EXPECT_EQ(sendBothWays(), (V {"B", "B", "B", "B", "B", "B"}));
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), "B");
    EXPECT_EQ(TypeName(down->UpStreamID()), "B");
    auto heard = down->Deliveries();
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().NewLink());
    EXPECT_EQ(TypeName(heard.back().ID), "B");
}

}  // namespace
}  // namespace dcs::pintest
