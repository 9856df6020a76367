// Data-type dependencies: an output whose type follows an input of its component.
#include "testing/PinFixtures.h"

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

// upstream -> input; output follows input; output -> down. Then another upstream is
// linked to the input in place of the first.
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
};

class FollowedType : public PinTest, public ::testing::WithParamInterface<TFollowCase> {};

TEST_P(FollowedType, TheOutputSendsWhatReachesItsInput)
{
    const TFollowCase& c = GetParam();
    auto up = PinOf<TTestSource>("up", c.Upstream);
    auto in = PinOf<TTestSink>("in", c.Input);
    auto out = PinOf<TTestSource>("out", c.Output);
    auto down = PinOf<TTestSink>("down", c.Down);
    out->DataTypeSources().Add(in.get());
    if (!c.Upstream.empty()) {
        ASSERT_TRUE(in->Connect(up.get()));
    }

    const bool linked = down->Connect(out.get());
    ASSERT_EQ(linked, std::string(c.Link) != "refused");
    if (!linked)
        return;
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), c.Link);
    EXPECT_EQ(TypeName(down->UpStreamID()), c.Link);
    if (c.NextUpstream.empty())
        return;

    auto next = PinOf<TTestSource>("next", c.NextUpstream);
    down->Clear();
    EXPECT_EQ(in->Connect(next.get()), !c.NextRefused);
    TPNBasicPin* before = c.Upstream.empty() ? nullptr : up.get();
    EXPECT_EQ(in->SourcePin(), c.NextRefused ? before : next.get());
    EXPECT_EQ(TypeName(out->GetConnectionID(down.get())), c.LinkAfter);
    EXPECT_EQ(TypeName(down->UpStreamID()), c.LinkAfter);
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

INSTANTIATE_TEST_SUITE_P(
    Table, FollowedType,
    ::testing::Values(
        // Without the dependency the output would take its preferred B.
        TFollowCase {"FollowsTheUpstreamType", {TypeA}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeA, TypeB}, "A", {TypeB}, "B",
                     false},
        // The input cannot take B: its follower's link cannot carry it.
        TFollowCase {"ADownstreamThatCannotTakeItRefusesTheChange", {TypeA}, {TypeA, TypeB}, {TypeA, TypeB}, {TypeA},
                     "A", {TypeB}, "A", true},
        TFollowCase {"AnOutputThatCannotSendItRefusesTheUpstream", {}, {TypeA, TypeB}, {TypeB}, {TypeA, TypeB}, "B",
                     {TypeA}, "B", true},
        TFollowCase {"NothingInCommonWithTheInputIsNoLink", {}, {TypeA}, {TypeA, TypeB}, {TypeB}, "refused", {}, "",
                     false},
        // An unlinked input may still take either; its own order decides.
        TFollowCase {"AnUnlinkedInputsOrderDecides", {}, {TypeB, TypeA}, {TypeA, TypeB}, {TypeA, TypeB}, "A", {}, "",
                     false}),
    [](const auto& info) { return std::string(info.param.Name); });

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

}  // namespace
}  // namespace dcs::pintest
