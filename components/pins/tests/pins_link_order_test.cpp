// Links made, changed and cut, states joined and left, and pins freed by several threads
// at once: no run may hang or crash, and afterwards both ends of every link agree.
//
// Each pair of the table runs watched, so that a run that hangs is stopped and named
// instead of holding up the suite.
#include "components/pins/PNMultiSinkPin.h"
#include "components/pins/PNStatePins.h"
#include "testing/PinFixtures.h"
#include "testing/WatchedRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>


namespace dcs::pintest {
namespace {

class TTestMulti : public TTestPin<TPNMultiSinkPin> {
public:
    explicit TTestMulti(std::string AName) : TTestPin<TPNMultiSinkPin>(std::move(AName), nullptr) { SetTypes({TypeA}); }
};

// The pins the threads of one run share: outputs S1 and S2, single inputs K and K2, a
// multi-source input M, and four Boolean state pins.
struct TShared {
    TPinPtr<TTestSource> S1 = MakePin<TTestSource>("S1", std::initializer_list<TGUID> {TypeA});
    TPinPtr<TTestSource> S2 = MakePin<TTestSource>("S2", std::initializer_list<TGUID> {TypeA});
    TPinPtr<TTestSink> K = MakePin<TTestSink>("K", std::initializer_list<TGUID> {TypeA});
    TPinPtr<TTestSink> K2 = MakePin<TTestSink>("K2", std::initializer_list<TGUID> {TypeA});
    TPinPtr<TTestMulti> M = MakePin<TTestMulti>("M");
    std::vector<TPinPtr<TPNBoolStatePin>> States;

    TShared()
    {
        for (int i = 0; i < 4; ++i)
            States.push_back(MakePin<TPNBoolStatePin>(nullptr, TPNBoolChangeEvent(), nullptr));
    }
};

// What is wrong with the links among ASources, ASinks and AMultis, or "" when both ends of
// every link agree and no pin names a freed one (the threads' own pins are all freed).
std::string LinkDisagreement(const std::vector<TTestSource*>& ASources, const std::vector<TTestSink*>& ASinks,
                             const std::vector<TTestMulti*>& AMultis)
{
    std::string wrong;
    std::vector<std::pair<TPNBasicPin*, std::string>> inputs;
    for (TTestSink* k : ASinks)
        inputs.emplace_back(k, k->Name);
    for (TTestMulti* m : AMultis)
        inputs.emplace_back(m, m->Name);
    for (TTestSource* s : ASources) {
        for (auto& [k, name] : inputs)
            if (s->IsConnectedTo(k) != k->IsConnectedTo(s))
                wrong += " " + s->Name + (s->IsConnectedTo(k) ? " lists " : " misses ") + name + ";";
        for (int i = 0; i < s->SinkCount(); ++i)
            if (std::none_of(inputs.begin(), inputs.end(), [&](auto& k) { return k.first == s->GetSink(i); }))
                wrong += " " + s->Name + " lists a freed input;";
    }
    auto shared = [&ASources](TPNBasicPin* APin) {
        return std::find(ASources.begin(), ASources.end(), APin) != ASources.end();
    };
    for (TTestSink* k : ASinks)
        if (TPNBasicPin* s = k->SourcePin(); s && !shared(s))
            wrong += " " + k->Name + " keeps a freed output;";
    for (TTestMulti* m : AMultis)
        for (int i = 0; i < m->SourceCount(); ++i)
            if (!shared(m->GetSource(i)))
                wrong += " " + m->Name + " keeps a freed output;";
    return wrong;
}

// The same for the state pins and the state "SB": each pin's state lists it, and each
// member of "SB" names it.
std::string StateDisagreement(const std::vector<TPinPtr<TPNBoolStatePin>>& APins)
{
    std::string wrong;
    TPNDispatcherRef sb = TPNStateDispatcher::GetByName("SB", false);
    for (auto& p : APins) {
        TPNDispatcherRef d = TPNStateLinks::DispatcherOf(p.get());
        if (d && !d->IsConnectedTo(p.get()))
            wrong += " a state pin names a state that does not list it;";
        if (d && d != sb)
            wrong += " a state pin names a state that no longer bears its name;";
    }
    if (sb)
        for (const TPNDispatcherPinStorage& m : sb->Members())
            if (TPNStateLinks::DispatcherOf(m.RealPin) != sb)
                wrong += " the state lists a pin that does not name it;";
    return wrong;
}

using TWork = std::function<void(TShared&, int ARound)>;

struct TPair {
    const char* Name;
    TWork A, B;
    TWork Third = nullptr;  // a third and a fourth thread, for the state joins
    TWork Fourth = nullptr;
};

// Runs each present work of APair on a thread of its own, ARounds times, then checks the
// ends. The answer is the child's exit status: 0 when the ends agree, 3 when they do not.
int RunPair(const TPair& APair, int ARounds)
{
    int status = 0;
    {
        TShared shared;
        std::vector<std::thread> threads;
        for (const TWork* w : {&APair.A, &APair.B, &APair.Third, &APair.Fourth})
            if (*w)
                threads.emplace_back([&shared, w, ARounds] {
                    for (int r = 0; r < ARounds; ++r)
                        (*w)(shared, r);
                });
        for (auto& t : threads)
            t.join();
        std::string wrong = LinkDisagreement({shared.S1.get(), shared.S2.get()}, {shared.K.get(), shared.K2.get()},
                                             {shared.M.get()}) +
            StateDisagreement(shared.States);
        if (!wrong.empty()) {
            std::fprintf(stderr, "%s: the ends disagree:%s\n", APair.Name, wrong.c_str());
            status = 3;
        }
        // Every pin lets go of its links as it is freed; the state goes with its members.
        for (auto& p : shared.States)
            p->LinkByName(nullptr, "");
        if (TPNStateDispatcher::GetByName("SB", false)) {
            std::fprintf(stderr, "%s: the state outlived its members\n", APair.Name);
            status = 3;
        }
    }
    return status;
}

enum class TOutcome {
    Agreed,
    Disagreed,
    Crashed,
    Hung
};

TOutcome OutcomeOf(int AStatus)
{
    return AStatus == 0 ? TOutcome::Agreed : AStatus == 3 ? TOutcome::Disagreed : TOutcome::Crashed;
}

TOutcome RunWatched(const char* AName, const std::function<int()>& ABody)
{
    // A run takes well under a second; the limit is far beyond it even under the thread
    // sanitizer on a loaded machine. PINS_HANG_SECONDS shortens it for measuring.
    const TWatchedRun r = dcs::RunWatched(AName, ABody, WatchLimit("PINS_HANG_SECONDS", 60));
    switch (r.End) {
    case TWatchedRun::TEnd::Returned: return OutcomeOf(r.Status);
    case TWatchedRun::TEnd::Crashed: return TOutcome::Crashed;
    case TWatchedRun::TEnd::Hung: break;
    }
    return TOutcome::Hung;
}

const char* OutcomeText(TOutcome AOutcome)
{
    switch (AOutcome) {
    case TOutcome::Agreed: return "agreed";
    case TOutcome::Disagreed: return "ends disagreed";
    case TOutcome::Crashed: return "crashed";
    case TOutcome::Hung: return "hung";
    }
    return "?";
}

// Each thread's own input, linked and freed.
void LinkAndFreeInput(TPNSourcePin* ASource)
{
    auto k = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
    k->Connect(ASource);
}

// Each thread's own output, linked to the shared input and freed.
void LinkAndFreeOutput(TPNBasicPin* ASink)
{
    auto s = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
    ASink->Connect(s.get());
}

void JoinAndLeave(TPNBoolStatePin* APin, int ARound)
{
    if (ARound % 2)
        TPNStateLinks::ConnectToStateByName(APin, "SB");
    else
        APin->LinkByName(nullptr, "SB");  // joins only a state that exists
    APin->LinkByName(nullptr, "");
}

const TPair KPairs[] = {
    {"S1.Connect(K), K.Connect(nil) | S2.Connect(K), K.Connect(nil)",
     [](TShared& X, int) {
         X.S1->Connect(X.K.get());
         X.K->Connect(nullptr);
     },
     [](TShared& X, int) {
         X.S2->Connect(X.K.get());
         X.K->Connect(nullptr);
     }},
    {"S1.Connect(K) | K.Connect(S2)", [](TShared& X, int) { X.S1->Connect(X.K.get()); },
     [](TShared& X, int) { X.K->Connect(X.S2.get()); }},
    {"k.Connect(S1), free k | the same", [](TShared& X, int) { LinkAndFreeInput(X.S1.get()); },
     [](TShared& X, int) { LinkAndFreeInput(X.S1.get()); }},
    {"M.Connect(S1), M.DisconnectFrom(S1) | S2.Connect(M), S2.DisconnectFrom(M)",
     [](TShared& X, int) {
         X.M->Connect(X.S1.get());
         X.M->DisconnectFrom(X.S1.get());
     },
     [](TShared& X, int) {
         X.S2->Connect(X.M.get());
         X.S2->DisconnectFrom(X.M.get());
     }},
    {"S1.Connect(M), S1.DisconnectFrom(M) | the same with S2",
     [](TShared& X, int) {
         X.S1->Connect(X.M.get());
         X.S1->DisconnectFrom(X.M.get());
     },
     [](TShared& X, int) {
         X.S2->Connect(X.M.get());
         X.S2->DisconnectFrom(X.M.get());
     }},
    {"K.Connect(s), free s | the same", [](TShared& X, int) { LinkAndFreeOutput(X.K.get()); },
     [](TShared& X, int) { LinkAndFreeOutput(X.K.get()); }},
    {"three state pins join SB by name and leave | a fourth sends from the state",
     [](TShared& X, int R) { JoinAndLeave(X.States[0].get(), R); },
     [](TShared& X, int R) { JoinAndLeave(X.States[1].get(), R); },
     [](TShared& X, int R) { JoinAndLeave(X.States[2].get(), R); },
     [](TShared& X, int R) {
         TPNBoolStatePin* p = X.States[3].get();
         if (!p->IsStateConnected())
             TPNStateLinks::ConnectToStateByName(p, "SB");
         p->SetValue(R % 2 == 0);
     }},
};

class PinLinkOrder : public PinTest {
protected:
    void SetUp() override
    {
        PinTest::SetUp();
        RegisterStdStreamTypes();
    }
};

// Two threads, 3000 rounds each, per pair (four threads for the state joins): taken in
// the order the pins' sections came in, each pair hung or crashed in most runs, and the
// ends of a link made from one end while the other cut it disagreed now and then.
TEST_F(PinLinkOrder, NoPairOfThreadsHangsCrashesOrLeavesTheEndsDisagreeing)
{
    constexpr int kRounds = 3000;
    int bad = 0;
    for (const TPair& pair : KPairs) {
        const TOutcome outcome = RunWatched(pair.Name, [&pair] { return RunPair(pair, kRounds); });
        if (outcome != TOutcome::Agreed) {
            ++bad;
            ADD_FAILURE() << pair.Name << ": " << OutcomeText(outcome);
        }
    }
    EXPECT_EQ(bad, 0);
}

// Six threads over a small graph at once: outputs and single inputs linked and cut from
// either end, multi-source inputs, inputs and outputs of each thread's own made, linked
// and freed, and sends both ways. Bounded so that the thread sanitizer runs it in a few
// seconds, in which it sees every pair of the table above meet.
int RunMesh()
{
    constexpr int kThreads = 6, kRounds = 1000;
    std::vector<TPinPtr<TTestSource>> sources;
    std::vector<TPinPtr<TTestSink>> sinks;
    std::vector<TPinPtr<TTestMulti>> multis;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(MakePin<TTestSource>("S" + std::to_string(i), std::initializer_list<TGUID> {TypeA}));
        sinks.push_back(MakePin<TTestSink>("K" + std::to_string(i), std::initializer_list<TGUID> {TypeA}));
    }
    for (int i = 0; i < 2; ++i)
        multis.push_back(MakePin<TTestMulti>("M" + std::to_string(i)));
    std::atomic<int> heard {0};
    for (auto& k : sinks)
        k->OnReceive = [&heard](IPNNotifyOperation*, TPNNotifyState) {
            ++heard;
            return TPNNotifyResult {};
        };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::minstd_rand rng(unsigned(t + 1));
            auto op = MakeOperation<TPNClockOperation>();
            for (int r = 0; r < kRounds; ++r) {
                TTestSource* s = sources[rng() % sources.size()].get();
                TTestSink* k = sinks[rng() % sinks.size()].get();
                TTestMulti* m = multis[rng() % multis.size()].get();
                switch (rng() % 11) {
                case 0: s->Connect(k); break;
                case 1: k->Connect(s); break;
                case 2: k->Connect(nullptr); break;
                case 3: m->Connect(s); break;
                case 4: s->Connect(m); break;
                case 5:
                    if (r % 2)
                        s->DisconnectFrom(m);
                    else
                        m->DisconnectFrom(s);
                    break;
                case 6: {
                    auto own = MakePin<TTestSink>("k", std::initializer_list<TGUID> {TypeA});
                    own->Connect(s);
                    s->Notify(op.Get());
                    break;  // freed linked
                }
                case 7: {
                    auto own = MakePin<TTestSource>("s", std::initializer_list<TGUID> {TypeA});
                    if (r % 2)
                        k->Connect(own.get());
                    else
                        m->Connect(own.get());
                    own->Notify(op.Get());
                    break;  // freed linked
                }
                case 8: s->Notify(op.Get()); break;
                case 9: k->Notify(op.Get()); break;
                default: m->Notify(op.Get()); break;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    std::vector<TTestSource*> s;
    std::vector<TTestSink*> k;
    std::vector<TTestMulti*> m;
    for (auto& p : sources)
        s.push_back(p.get());
    for (auto& p : sinks)
        k.push_back(p.get());
    for (auto& p : multis)
        m.push_back(p.get());
    int status = 0;
    if (std::string wrong = LinkDisagreement(s, k, m); !wrong.empty()) {
        std::fprintf(stderr, "the mesh: the ends disagree:%s\n", wrong.c_str());
        status = 3;
    }
    if (heard.load() == 0) {
        std::fprintf(stderr, "the mesh: no send reached an input\n");
        status = 3;
    }
    return status;
}

TEST_F(PinLinkOrder, AMeshOfThreadsLinkingFreeingAndSendingKeepsEveryLinkWhole)
{
    const TOutcome outcome = RunWatched("the mesh", RunMesh);
    EXPECT_EQ(outcome, TOutcome::Agreed) << OutcomeText(outcome);
}

}  // namespace
}  // namespace dcs::pintest
