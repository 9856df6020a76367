// One output linked to many sinks: what a sink joining tells the sinks linked before, and
// links found again through cuts and reorders however many there are.
#include "testing/PinFixtures.h"

#include <string>
#include <vector>

namespace dcs::pintest {
namespace {

// Counts how often its source tells it the type of their link.
class TToldSink : public TTestSink {
public:
    using TTestSink::TTestSink;
    void UpdateConnectedType(const TGUID& AID, TPNBasicPin* ATarget) override
    {
        ++Told;
        TTestSink::UpdateConnectedType(AID, ATarget);
    }
    // Lists AType again with a send function of its own.
    void RelistWithOwnSend(const TGUID& AType) { AddType(AType, TPNSubmit::Of<&TToldSink::OwnSend>(this)); }
    TPNNotifyResult OwnSend(IPNStream* Handler, const TGUID* ID, IPNNotifyOperation* Op, TPNNotifyState State)
    {
        ++OwnSends;
        return Submit(Handler, ID, Op, State);
    }
    int Told = 0;
    int OwnSends = 0;
};

// A sink joining tells the sinks whose links keep their type nothing: linking N sinks is
// N times the work of one, not N*N/2 (each sink used to be told again at every join).
TEST_F(PinTest, ASinkJoiningLeavesTheSinksOfItsTypeAlone)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    std::vector<TPinPtr<TToldSink>> sinks;
    for (int i = 0; i < 100; ++i) {
        sinks.push_back(MakePin<TToldSink>("k" + std::to_string(i), std::initializer_list<TGUID> {TypeA}));
        ASSERT_TRUE(s->Connect(sinks.back().get()));
    }
    for (auto& k : sinks) {
        EXPECT_EQ(k->Told, 1) << k->Name;
        EXPECT_EQ(k->Deliveries().size(), 1u) << k->Name;  // its own link's notification
    }
}

// A sink that lists its type again with another send function after it was linked is told
// its link again at the next join, and sends upstream through the new function.
TEST_F(PinTest, ASinkThatListsItsTypeAnewIsToldAgain)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    auto k = MakePin<TToldSink>("k", std::initializer_list<TGUID> {TypeA});
    ASSERT_TRUE(s->Connect(k.get()));
    k->RelistWithOwnSend(TypeA);
    auto next = MakePin<TTestSink>("next", std::initializer_list<TGUID> {TypeA});
    ASSERT_TRUE(s->Connect(next.get()));
    EXPECT_EQ(k->Told, 2);
    auto op = MakeOperation<TPNQueryStreamOperation>();
    k->Notify(op.Get());
    EXPECT_EQ(k->OwnSends, 1);
    EXPECT_EQ(s->Deliveries().size(), 1u);
}

// Sinks of two kinds on one output, A only and A or B, joining in groups of N: a join
// chooses anew and announces again, in the order of the links, every link whose type is
// not the new link's, and leaves the others alone. The links stay found through a
// reorder by weights and through cuts, also once the table is long.
class ManyLinks : public PinTest, public ::testing::WithParamInterface<int> {
protected:
    TPinPtr<TTestSource> S = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA, TypeB});
    std::vector<TPinPtr<TTestSink>> Sinks;
    std::vector<TDelivery> Log;
    std::mutex LogMutex;

    TTestSink* Join(const std::string& AName, bool AOnlyA)
    {
        auto k = MakePin<TTestSink>(
            AName, AOnlyA ? std::initializer_list<TGUID> {TypeA} : std::initializer_list<TGUID> {TypeA, TypeB});
        k->Log = &Log;
        k->LogMutex = &LogMutex;
        EXPECT_TRUE(S->Connect(k.get()));
        Sinks.push_back(std::move(k));
        return Sinks.back().get();
    }
    std::vector<std::string> LoggedFrom(size_t AFrom)
    {
        std::vector<std::string> r;
        for (size_t i = AFrom; i < Log.size(); ++i)
            r.push_back(Log[i].Pin);
        return r;
    }
    std::vector<std::string> Order()
    {
        std::vector<std::string> r;
        for (int i = 0; i < S->SinkCount(); ++i)
            r.push_back(static_cast<TTestSink*>(S->GetSink(i))->Name);
        return r;
    }
    TTestSink* Named(const std::string& AName)
    {
        for (auto& k : Sinks)
            if (k->Name == AName)
                return k.get();
        return nullptr;
    }
    // Every linked sink is found with its own type, and a send serves them in link order.
    void ExpectLinksFound(const std::string& AWhen)
    {
        const std::vector<std::string> order = Order();
        for (const std::string& name : order) {
            TTestSink* k = Named(name);
            EXPECT_EQ(TypeName(S->GetConnectionID(k)), k->Supported.size() == 1 ? "A" : "B") << AWhen << " " << name;
            EXPECT_TRUE(S->IsConnectedTo(k)) << AWhen << " " << name;
        }
        const size_t mark = Log.size();
        S->Notify(MakeOperation<TPNClockOperation>().Get());
        EXPECT_EQ(LoggedFrom(mark), order) << AWhen;
    }
};

TEST_P(ManyLinks, AJoinAnnouncesTheLinksOfTheOtherTypeAndLinksStayFound)
{
    const int n = GetParam();
    std::vector<std::string> joined {"a1"};
    Join("a1", true);
    for (int i = 0; i < n; ++i)
        joined.push_back(Join("b" + std::to_string(i), false)->Name);
    size_t mark = Log.size();
    Join("a2", true);
    // Its own notification, then each link of B, now not the new link's type.
    std::vector<std::string> expected {"a2"};
    expected.insert(expected.end(), joined.begin() + 1, joined.end());
    EXPECT_EQ(LoggedFrom(mark), expected);
    for (int i = 0; i < n; ++i)
        Join("b" + std::to_string(n + i), false);
    mark = Log.size();
    Join("last", false);
    EXPECT_EQ(LoggedFrom(mark), (std::vector<std::string> {"last", "a1", "a2"}));
    ExpectLinksFound("joined");

    // Sinks that answer that data changed are served last from the next send on.
    std::vector<std::string> unchanged, changed;
    const std::vector<std::string> joinedOrder = Order();
    for (size_t i = 0; i < joinedOrder.size(); ++i) {
        const bool changes = i % 4 == 1;
        (changes ? changed : unchanged).push_back(joinedOrder[i]);
        Named(joinedOrder[i])->Answer = changes ? TPNNotifyResult {nrDataChanged} : TPNNotifyResult {};
    }
    S->Notify(MakeOperation<TPNClockOperation>().Get());
    unchanged.insert(unchanged.end(), changed.begin(), changed.end());
    EXPECT_EQ(Order(), unchanged);
    for (auto& k : Sinks)
        k->Answer = {};
    ExpectLinksFound("reordered");

    // Every third link cut, then all but the last four, then as many joins again.
    const std::vector<std::string> before = Order();
    std::vector<std::string> kept;
    for (size_t i = 0; i < before.size(); ++i) {
        if (i % 3 == 0) {
            Named(before[i])->Disconnect();
            EXPECT_FALSE(S->IsConnectedTo(Named(before[i]))) << before[i];
        } else {
            kept.push_back(before[i]);
        }
    }
    EXPECT_EQ(Order(), kept);
    ExpectLinksFound("every third cut");
    while (S->SinkCount() > 4)
        S->DisconnectFrom(S->GetSink(0));
    for (int i = 0; i < 2 * n; ++i)
        Join("c" + std::to_string(i), i % 5 == 0);
    ExpectLinksFound("joined again");
}

INSTANTIATE_TEST_SUITE_P(Table, ManyLinks, ::testing::Values(2, 40),
                         [](const auto& info) { return std::to_string(info.param) + "PerGroup"; });

}  // namespace
}  // namespace dcs::pintest
