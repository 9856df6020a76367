// Type lists, the two registries, operations and pin names.
#include "testing/PinFixtures.h"

namespace dcs::pintest {
namespace {

// Names the types in list order, so that the comparisons below check order as well as membership.
std::vector<std::string> Ids(const TPNPinStreamType& L)
{
    std::vector<std::string> r;
    for (int i = 0; i < L.Count(); ++i)
        r.push_back(TypeName(L.GetID(i)));
    return r;
}

// There are two distinct functions with the same body, so that the test can tell which submit
// function a re-added type keeps; both return an empty result.
TPNNotifyResult Answer1(void*, IPNStream*, const TGUID*, IPNNotifyOperation*, TPNNotifyState) { return {}; }
TPNNotifyResult Answer2(void*, IPNStream*, const TGUID*, IPNNotifyOperation*, TPNNotifyState) { return {}; }

TEST(PinStreamType, AddKeepsPositionAndRemoveKeepsOrder)
{
    TPNPinStreamType L;
    L.AddType(TypeA, {Answer1, nullptr});
    L.AddType(TypeB, {});
    L.AddType(TypeC, {});
    // Adding A again keeps it at index 0 instead of appending a second A, and replaces its submit
    // function, which is why index 0 reports Answer2.
    L.AddType(TypeA, {Answer2, nullptr});
    EXPECT_EQ(Ids(L), (std::vector<std::string> {"A", "B", "C"}));
    EXPECT_EQ(L.GetSubmitFunc(0).Code, &Answer2);
    L.RemoveType(TypeB);
    EXPECT_EQ(Ids(L), (std::vector<std::string> {"A", "C"}));
    // Removing B pulls C up to index 1 while keeping the rest of the order, which SwapPosition(0,
    // 1) then reverses to C, A.
    L.RemoveType(TypeB);  // absent: nothing
    L.SwapPosition(0, 1);
    EXPECT_EQ(Ids(L), (std::vector<std::string> {"C", "A"}));
}

TEST_F(PinTest, StreamTypeTexts)
{
    // This GUID is in no registry at first, so its text is the upper-case braced GUID; the null
    // GUID has its own text.
    const TGUID unknown = MakeGUID("{0123abcd-0000-4000-8000-00000000beef}");
    EXPECT_EQ(StreamTypeIDToText(GUID_NULL), "NIL ID");
    EXPECT_EQ(StreamTypeIDToText(unknown), "{0123ABCD-0000-4000-8000-00000000BEEF}");
    EXPECT_EQ(StreamTypeIDToText(TypeA), "A");
    FindOrAddStreamType(unknown);  // listed without a name: the empty name is its text
    EXPECT_EQ(StreamTypeIDToText(unknown), "");
    EXPECT_EQ(GetStreamTypeName(GUID_NULL), "");
}

// A second registration of A to C replaces the class at that pair's existing index 0 and adds no
// entry, so B to C keeps the count at two. Pairs are directional: C to A finds nothing (-1,
// nullptr).
TEST_F(PinTest, ConverterRegistrationReplacesTheClassOfAPair)
{
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    RegisterTypeConverter(TypeB, TypeC, TConverterAtoC::StaticClass());
    RegisterTypeConverter(TypeA, TypeC, TConverterAtoC2::StaticClass());
    ASSERT_EQ(TypeConverters().size(), 2u);
    EXPECT_EQ(FindTypeConverter(TypeA, TypeC), 0);
    EXPECT_EQ(GetTypeConverterClass(TypeA, TypeC), TConverterAtoC2::StaticClass());
    EXPECT_EQ(GetTypeConverterClass(TypeC, TypeA), nullptr);
    EXPECT_EQ(FindTypeConverter(TypeC, TypeA), -1);
}

// Each new operation takes the next id, so b, made right after a, is one higher. OperationAs
// succeeds for the named class and its descendants and yields null otherwise.
TEST(Operations, IdsRiseByOneAndClassTestsAcceptDescendants)
{
    auto a = MakeOperation<TPNNotifyOperation>();
    auto b = MakeOperation<TPNStopOperation>();
    EXPECT_EQ(b->Instance()->OperationID(), a->Instance()->OperationID() + 1);

    auto single = MakeOperation<TPNSuppliedSingleOperation>(1.5f);
    auto endStop = MakeOperation<TPNEndStopOperation>();
    // The first argument, 5, is the Value read back below. The plain range operation (0, 10) is
    // not a supplied Int64 operation, so the cast fails.
    auto valueRange = MakeOperation<TPNSuppliedInt64ValueRangeOperation>(5, 0, 10);
    auto range = MakeOperation<TPNSuppliedInt64RangeOperation>(0, 10);
    auto rate = MakeOperation<TPNStartRateOperation>(44100.0f);
    EXPECT_TRUE(OperationAs<TPNClockOperation>(single.Get()));
    EXPECT_TRUE(OperationAs<TPNStopOperation>(endStop.Get()));
    EXPECT_TRUE(OperationAs<TPNStartOperation>(rate.Get()));
    EXPECT_FALSE(OperationAs<TPNClockOperation>(rate.Get()));
    ASSERT_TRUE(OperationAs<TPNSuppliedInt64Operation>(valueRange.Get()));
    EXPECT_EQ(OperationAs<TPNSuppliedInt64Operation>(valueRange.Get())->Value, 5);
    EXPECT_FALSE(OperationAs<TPNSuppliedInt64Operation>(range.Get()));

    // A pump request built without arguments has no pump, no pump type, zero priority and zero
    // rate.
    TPNPumpRequestOperation plain;
    EXPECT_EQ(plain.Pump, nullptr);
    EXPECT_EQ(plain.PumpType, TPNPumpType::ptNone);
    EXPECT_EQ(plain.PumpPriority, 0);
    EXPECT_EQ(plain.DesiredRate, 0.0f);
}

// A component that publishes its pin, inside a root form.
class TPinOwner : public TComponent {
    // Creates its source pin in the constructor and frees it in the destructor. It publishes the
    // pin only through the OutputPin property, and the pin's name is taken from that property
    // rather than from "out".
    DCS_CLASS(TPinOwner, TComponent)
    explicit TPinOwner(TComponent* AOwner) : TComponent(AOwner)
    {
        FOut = Create<TTestSource>("out", std::initializer_list<TGUID> {TypeA}, -1, this);
    }
    ~TPinOwner() override { Free(FOut); }
    TTestSource* GetOutputPin() const { return FOut; }
    static void DeclareProperties(TClassBuilder<TPinOwner>& P) { P.Object("OutputPin", &TPinOwner::GetOutputPin); }

private:
    TTestSource* FOut;
};

// The full name is owner.property, prefixed with the root's name when asked. A pin with no owner
// reports "(No owner)".
TEST_F(PinTest, PinNamesComeFromOwnerRootAndProperty)
{
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    form->SetName("Form1");
    auto* sg = Create<TPinOwner>(form.get());
    sg->SetName("sg1");
    TPNSourcePin* pin = sg->GetOutputPin();
    EXPECT_EQ(pin->GetFullName(false), "sg1.OutputPin");
    EXPECT_EQ(pin->GetFullName(true), "Form1.sg1.OutputPin");
    EXPECT_EQ(pin->GetName(), "OutputPin");
    EXPECT_EQ(pin->GetRootName(), "Form1");
    EXPECT_EQ(pin->GetOwnerName(), "sg1");

    auto orphan = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    EXPECT_EQ(orphan->GetFullName(true), "(No owner)");

    // Editor texts: the linked pin's name, with its root only across roots.
    EXPECT_EQ(pin->GetLinkDisplayText(), "(Disconnected)");
    TOwned<TComponent> form2(Create<TComponent>(nullptr));
    form2->SetName("Form2");
    auto* mixer = Create<TPinOwner>(form2.get());
    mixer->SetName("mixer");
    // The sink is owned by sg1 with the path InputPin, so linked pins in Form1 show it without the
    // root. Either the short or the rooted form matches in IsLinkedTo.
    auto sink = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA}, sg);
    sink->SetPinPath("InputPin");
    ASSERT_TRUE(pin->Connect(sink.get()));
    EXPECT_EQ(pin->GetLinkDisplayText(), "sg1.InputPin");
    EXPECT_TRUE(pin->IsLinkedTo("sg1.InputPin"));
    EXPECT_TRUE(pin->IsLinkedTo("Form1.sg1.InputPin"));
    EXPECT_EQ(sink->GetLinkDisplayText(), "sg1.OutputPin");
    ASSERT_TRUE(sink->Connect(mixer->GetOutputPin()));
    // The mixer lives under Form2, a different root from the sink's, so the text includes the
    // root.
    EXPECT_EQ(sink->GetLinkDisplayText(), "Form2.mixer.OutputPin");
    EXPECT_TRUE(sink->IsLinkedTo("Form2.mixer.OutputPin"));
    auto sink2 = MakePin<TTestSink>("k2", std::initializer_list<TGUID> {TypeA});
    ASSERT_TRUE(mixer->GetOutputPin()->Connect(sink2.get()));
    // The mixer's output now feeds both sink and sink2, so the text gives the link count instead
    // of a name.
    EXPECT_EQ(mixer->GetOutputPin()->GetLinkDisplayText(), "( 2 Links )");
}

// B is listed on the source without a function of its own, so the lookup falls back to the send
// function registered for B. C and the null id, which the pin does not list, get no function.
TEST_F(PinTest, AListedTypeWithoutSubmitFunctionUsesTheRegisteredSendFunction)
{
    static std::atomic<int> sends;
    sends = 0;  // static for the send function, which captures nothing: from zero each run
    RegisterStreamTypeSendFunction(
        TypeB, [](TPNPin*, IPNStream*, const TGUID* id, IPNNotifyOperation*, TPNNotifyState) -> TPNNotifyResult {
            EXPECT_EQ(*id, TypeB);
            ++sends;
            return {nrDataChanged};
        });
    auto src = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    src->AddType(TypeB, {});  // listed, no function of its own
    EXPECT_FALSE(src->GetSubmitFunction(TypeC).Assigned());
    EXPECT_FALSE(src->GetSubmitFunction(GUID_NULL).Assigned());
    TPNSubmit s = src->GetSubmitFunction(TypeB);
    ASSERT_TRUE(s.Assigned());
    TGUID id = TypeB;
    auto op = MakeOperation<TPNNotifyOperation>();
    EXPECT_EQ(s(nullptr, &id, op.Get(), {}), TPNNotifyResult {nrDataChanged});
    EXPECT_EQ(sends.load(), 1);
    // An id without send function delivers nothing.
    id = TypeC;
    // With no send function for C, the default dispatcher returns an empty result.
    EXPECT_TRUE(src->DefaultNotifyDispatcher(nullptr, &id, op.Get(), {}).Empty());
}

}  // namespace
}  // namespace dcs::pintest
