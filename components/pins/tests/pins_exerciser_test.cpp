// One exerciser for the pins under many threads: each thread draws, again and again, one
// public pin operation over one small graph of pins (links made from either end, cuts,
// relinks, links through format converters, multi-source inputs, state joins and leaves,
// compatibility questions, sends both ways and a stream's start, buffers and stop, pins of
// its own made, linked and freed), at times holding a component's lock around the call.
// Every run is watched, so that a run that hangs is stopped and named; afterwards:
// - both ends of every link agree, and no pin names a freed one;
// - every send reached every input linked throughout the run (witness inputs that no
//   thread touches), downstream, upstream, through a converter and through a state;
// - no input heard a buffer of a stream after that stream's stop to it;
// - the weights of a source's links are as they were before other links were cut from it;
// - once the pins are freed, no pin, converter or state is left.
// The shapes below draw from a few operations each (each met a fault of its own); the
// last one draws from them all.
//
// PINS_EXERCISER_RUNS and PINS_EXERCISER_ROUNDS scale the runs for measuring;
// PINS_HANG_SECONDS shortens the watchdog.
#include "components/pins/PNMultiSinkPin.h"
#include "components/pins/PNStatePins.h"
#include "testing/PinFixtures.h"
#include "testing/WatchedRuns.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>


namespace dcs::pintest {
namespace {

// ---------------------------------------------------------------- what pins hear

enum class TKind : uint8_t {
    Plain,   // a send of a plain source
    Start,   // a stream's start (sent, or replayed to a new link)
    Buffer,  // a stream's buffer
    Stop,    // a stream's stop (sent, or to a link being cut)
    Up,      // an upstream send
};

// Says who sent it: each pin of the graph has a number.
class TExOp : public TPNNotifyOperation {
public:
    TExOp(int ASender, TKind AKind) : Sender(ASender), Kind(AKind) {}
    const int Sender;
    const TKind Kind;
};

constexpr int KIds = 64;
constexpr int KOwnId = KIds - 1;  // the pins a thread makes and frees for itself

// What one pin heard, per sender.
struct TEar {
    std::array<std::atomic<int64_t>, KIds> Heard {};     // plain sends, buffers, upstream sends
    std::array<std::atomic<int8_t>, KIds> Running {};    // a start heard, and no stop since
    std::atomic<int64_t> AfterStop {0};                  // buffers heard while stopped

    void Hear(IPNNotifyOperation* AOperation)
    {
        const auto* op = OperationAs<TExOp>(AOperation);
        if (!op)
            return;  // a new-link notification
        const int s = op->Sender;
        switch (op->Kind) {
        case TKind::Start: Running[s] = 1; break;
        case TKind::Stop: Running[s] = 0; break;
        case TKind::Buffer:
            if (!Running[s])
                ++AfterStop;
            ++Heard[s];
            break;
        default: ++Heard[s]; break;
        }
    }
};

// Chance for what pins do on their own, on any thread.
bool OneIn(unsigned AN)
{
    thread_local std::minstd_rand rng(unsigned(std::hash<std::thread::id>()(std::this_thread::get_id())));
    return rng() % AN == 0;
}

// Now and then a delivery takes a while, as a component's work does: the deliveries a cut
// waits for, or that run into a pin being freed, then last long enough to meet them.
void TakeTime()
{
    if (OneIn(32))
        std::this_thread::sleep_for(std::chrono::microseconds(50 + (OneIn(2) ? 200 : 50)));
}

// A test pin that takes its component's lock for what it hears, as a component does.
template <class Base> class TExPin : public TTestPin<Base> {
public:
    template <class... A>
    TExPin(int AId, std::initializer_list<TGUID> ATypes, A&&... Args)
        : TTestPin<Base>("x", std::forward<A>(Args)...), Id(AId)
    {
        this->SetTypes(ATypes);
    }

    TPNNotifyResult Receive(IPNNotifyOperation* AOperation, TPNNotifyState, const TGUID&) override
    {
        IPNLockSection held;
        if (const IntfPtr<IPNLock>& lock = this->OwnerLock())
            held = lock->ReadLock();  // nil while another thread stops the component
        Ear.Hear(AOperation);
        TakeTime();
        return this->Answer;
    }

    // An input linked to a new source now and then tells it so at once, from inside the
    // link change, as a component's input may.
    void AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin) override
    {
        Base::AddLink(APin, ANotifyAfterPin);
        if (this->GetPinType() == TPNPinType::ptSink && OneIn(4))
            this->Notify(MakeOperation<TExOp>(Id, TKind::Up).Get());
    }

    // An upstream send (inputs), or a send to the state's other members (state pins).
    void SendUp()
    {
        ++Sent;
        this->Notify(MakeOperation<TExOp>(Id, TKind::Up).Get());
    }

    const int Id;
    TEar Ear;
    std::atomic<int64_t> Sent {0};
};

using TExSink = TExPin<TPNSinkPin>;
using TExMulti = TExPin<TPNMultiSinkPin>;
using TExState = TExPin<TPNStatePin>;

class TExSource : public TExPin<TPNSourcePin> {
public:
    using TExPin::TExPin;

    void SendPlain()
    {
        ++Sent;
        Notify(MakeOperation<TExOp>(Id, TKind::Plain).Get());
    }
};

// A stream's output, as the stream sources of the audio components work: one thread sends
// its start, buffers and stop; a new link hears the start it missed before any buffer, and
// a link being cut hears a stop from the thread that cuts it, which must be the last it
// hears over that link.
class TExStream : public TStopsOnCut<TExSource> {
public:
    template <class... A>
    TExStream(int AId, A&&... Args)
        : TStopsOnCut<TExSource>(AId, std::initializer_list<TGUID> {TypeB}, std::forward<A>(Args)...)
    {
        AddType(TypeB, TPNSubmit::Of<&TExStream::StreamSubmit>(this));
    }

    void Start()
    {
        IntfPtr<IPNNotifyOperation> op = MakeOperation<TExOp>(Id, TKind::Start);
        {
            std::lock_guard g(FData);
            FStart = op;  // before it goes out: a link made meanwhile replays it
        }
        Notify(op.Get());
    }
    void Buffer()
    {
        ++Sent;
        Notify(MakeOperation<TExOp>(Id, TKind::Buffer).Get());
    }
    void Stop()
    {
        {
            std::lock_guard g(FData);
            FStart = nullptr;
        }
        Notify(MakeOperation<TExOp>(Id, TKind::Stop).Get());
    }
    bool Running()
    {
        std::lock_guard g(FData);
        return FStart != nullptr;
    }

    void AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin) override
    {
        Pending(APin, 1);
        struct TDone {
            TExStream* Self;
            TPNBasicPin* Pin;
            ~TDone() { Self->Pending(Pin, -1); }
        } done {this, APin};
        TPNSourcePin::AddLink(APin, ANotifyAfterPin);
        IntfPtr<IPNNotifyOperation> start;
        {
            std::lock_guard g(FData);
            start = FStart;
        }
        if (start) {
            IPNLockSection u = UnlockAll();
            NotifyPin(APin, start.Get());
        }
    }

protected:
    IntfPtr<IPNNotifyOperation> StopOperation() override { return MakeOperation<TExOp>(Id, TKind::Stop); }

private:
    // Buffers wait until the new link has heard the start.
    TPNNotifyResult StreamSubmit(IPNStream* AHandler, const TGUID* AID, IPNNotifyOperation* AOperation,
                                 TPNNotifyState AState)
    {
        const auto* op = OperationAs<TExOp>(AOperation);
        if (op && op->Kind == TKind::Buffer) {
            std::lock_guard g(FData);
            if (std::find(FPending.begin(), FPending.end(), AHandler) != FPending.end())
                return {};
        }
        return Submit(AHandler, AID, AOperation, AState);
    }
    void Pending(TPNBasicPin* APin, int ADelta)
    {
        std::lock_guard g(FData);
        IPNStream* h = static_cast<IPNStream*>(APin);
        if (ADelta > 0)
            FPending.push_back(h);
        else if (auto it = std::find(FPending.begin(), FPending.end(), h); it != FPending.end())
            FPending.erase(it);
    }

    std::mutex FData;  // a leaf: never held while anything is sent
    IntfPtr<IPNNotifyOperation> FStart;
    std::vector<IPNStream*> FPending;
};

// ------------------------------------------------------------------------ the graph

// The pins all threads of a run share. Witnesses are linked before the threads start and
// touched by none of them; the rest is linked, cut and asked about at random.
struct TWorld {
    // The components whose locks threads take around calls, and one that no thread takes:
    // an input refuses to send upstream while another thread stops its component.
    std::vector<IntfPtr<IPNLock>> Components;
    IntfPtr<IPNLock> Quiet = TPNLock::Create();
    int NextId = 0;

    IntfPtr<IPNLock> Component() { return Components[size_t(NextId) % Components.size()]; }
    template <class T> TPinPtr<T> Sink(std::initializer_list<TGUID> ATypes)
    {
        auto lock = Component();
        return MakePin<T>(NextId++, ATypes, nullptr, lock);
    }
    template <class T> TPinPtr<T> Witness(std::initializer_list<TGUID> ATypes)
    {
        return MakePin<T>(NextId++, ATypes, nullptr, Quiet);
    }
    TPinPtr<TExSource> Source(int32_t AMax = -1)
    {
        auto lock = Component();
        return MakePin<TExSource>(NextId++, std::initializer_list<TGUID> {TypeA}, nullptr, lock, nullptr, AMax);
    }
    TPinPtr<TExStream> Stream()
    {
        auto lock = Component();
        return MakePin<TExStream>(NextId++, nullptr, lock, nullptr, -1);
    }

    TWorld()
    {
        for (int i = 0; i < 4; ++i)
            Components.push_back(TPNLock::Create());
    }

    // Outputs: plain A sources, one that keeps two links at most, streams of type B, an
    // output whose type follows the multi-source input M[0], and a stream whose links
    // carry weights.
    std::vector<TPinPtr<TExSource>> SA;
    TPinPtr<TExSource> SL;
    std::vector<TPinPtr<TExStream>> SB;
    TPinPtr<TExSource> D;
    TPinPtr<TExStream> SW;
    // Inputs taking A, B, or only C (through an A-to-C converter); multi-source inputs.
    std::vector<TPinPtr<TExSink>> KA, KB, KC;
    std::vector<TPinPtr<TExMulti>> M;
    TPinPtr<TExMulti> MB;  // a multi-source input of streams
    // State pins that join and leave the state "SX".
    std::vector<TPinPtr<TExState>> T;
    // Witnesses: WA[i], WC[i] on SA[i] (WC through a converter), WB[i] on SB[i], MW with
    // SA[0] among its sources, W[0] and W[1] in "SX"; SW's weighted links K and the links
    // E that threads cut from SW.
    std::vector<TPinPtr<TExSink>> WA, WB, WC;
    TPinPtr<TExMulti> MW;
    std::vector<TPinPtr<TExState>> W;
    std::vector<TPinPtr<TExSink>> WK, E;
    // SW's weights of WK and their order, once the graph is made.
    std::vector<int32_t> Weights;
    std::vector<int> Order;
    // The pin each thread has made for itself, while it is there: other threads hold it
    // (TPNPinHold, taken while the pin is surely not freed yet) and link it while its
    // thread frees it.
    struct TSlot {
        std::mutex Mutex;
        TPNBasicPin* Pin = nullptr;
    };
    std::array<TSlot, 8> Slots;

    void Make()
    {
        for (int i = 0; i < 3; ++i)
            SA.push_back(Source());
        SL = Source(2);
        for (int i = 0; i < 3; ++i)
            SB.push_back(Stream());
        D = Source();
        SW = Stream();
        for (int i = 0; i < 2; ++i) {
            KA.push_back(Sink<TExSink>({TypeA}));
            KB.push_back(Sink<TExSink>({TypeB}));
            KC.push_back(Sink<TExSink>({TypeC}));
            M.push_back(Sink<TExMulti>({TypeA}));
            WA.push_back(Witness<TExSink>({TypeA}));
            WB.push_back(Witness<TExSink>({TypeB}));
            WC.push_back(Witness<TExSink>({TypeC}));
        }
        MW = Witness<TExMulti>({TypeA});
        MB = Sink<TExMulti>({TypeB});
        D->DataTypeSources().Add(M[0].get());
        for (int i = 0; i < 4; ++i)
            T.push_back(Sink<TExState>({TypeA}));
        for (int i = 0; i < 2; ++i)
            W.push_back(Witness<TExState>({TypeA}));
        for (int i = 0; i < 3; ++i)
            WK.push_back(Sink<TExSink>({TypeB}));
        for (int i = 0; i < 6; ++i)
            E.push_back(Sink<TExSink>({TypeB}));

        for (int i = 0; i < 2; ++i) {
            SA[size_t(i)]->Connect(WA[size_t(i)].get());
            WC[size_t(i)]->Connect(SA[size_t(i)].get());
            SB[size_t(i)]->Connect(WB[size_t(i)].get());
        }
        MW->Connect(SA[0].get());
        for (auto& w : W)
            TPNStateLinks::ConnectToStateByName(w.get(), "SX");
        // SW's links weigh 4, 0 and about 2 per send; a stop sent over every link (a
        // send too) decays them once more. The links E come after, with SW stopped.
        for (auto& k : WK)
            SW->Connect(k.get());
        WK[0]->Answer = TPNNotifyResult {nrDataChanged};
        SW->Start();
        for (int i = 0; i < 6; ++i) {
            WK[2]->Answer = i % 2 ? TPNNotifyResult {nrDataChanged} : TPNNotifyResult {};
            SW->Buffer();
        }
        SW->Stop();
        for (auto& e : E)
            SW->Connect(e.get());
        std::tie(Weights, Order) = WeightsNow();
    }

    std::pair<std::vector<int32_t>, std::vector<int>> WeightsNow()
    {
        std::vector<int32_t> weights;
        for (auto& k : WK)
            weights.push_back(SW->GetModificationLevel(k.get()));
        std::vector<int> order;
        for (int i = 0; i < SW->SinkCount(); ++i)
            for (size_t k = 0; k < WK.size(); ++k)
                if (SW->GetSink(i) == WK[k].get())
                    order.push_back(int(k));
        return {weights, order};
    }

    std::vector<TExSource*> Sources()
    {
        std::vector<TExSource*> r;
        for (auto& s : SA)
            r.push_back(s.get());
        for (auto& s : SB)
            r.push_back(s.get());
        r.push_back(SL.get());
        r.push_back(D.get());
        r.push_back(SW.get());
        return r;
    }
    std::vector<TExSink*> Sinks()
    {
        std::vector<TExSink*> r;
        for (auto* list : {&KA, &KB, &KC, &WA, &WB, &WC, &WK, &E})
            for (auto& k : *list)
                r.push_back(k.get());
        return r;
    }
    std::vector<TExMulti*> Multis()
    {
        std::vector<TExMulti*> r;
        for (auto& m : M)
            r.push_back(m.get());
        r.push_back(MW.get());
        r.push_back(MB.get());
        return r;
    }
};

// ------------------------------------------------------------------- the operations

struct TThread {
    TWorld& X;
    std::minstd_rand Rng;
    const int Index;
    const bool Locks;  // components' locks are held around calls
    template <class T> T* Any(std::vector<TPinPtr<T>>& AList) { return AList[Rng() % AList.size()].get(); }
    bool Coin(int AOneIn) { return Rng() % unsigned(AOneIn) == 0; }
    // An A output and an input it links to (an A input, a C input through a converter, or a
    // multi-source input), or a B stream and a B input or multi-source input.
    std::pair<TExSource*, TPNBasicPin*> Pair()
    {
        switch (Rng() % 7) {
        case 6: return {Any(X.SB), X.MB.get()};
        case 0: return {Any(X.SA), Any(X.KA)};
        case 1: return {Any(X.SA), Any(X.KC)};
        case 2: return {Any(X.SA), Any(X.M)};
        case 3: return {X.D.get(), Rng() % 2 ? static_cast<TPNBasicPin*>(Any(X.KA)) : Any(X.KC)};
        case 4: return {X.SL.get(), Any(X.KA)};
        default: return {Any(X.SB), Any(X.KB)};
        }
    }
};

using TOp = void (*)(TThread&);

// An A output and a C input: the link goes through a converter. Only the outputs
// without a witness through one: a converter kept by a witness's link is shared by every
// other converted link of its output.
std::pair<TExSource*, TExSink*> ConvertedPair(TThread& T)
{
    return {T.Coin(2) ? T.X.SA[2].get() : T.X.D.get(), T.Any(T.X.KC)};
}

// Links AOutput and AInput from either end, or cuts their link from either end.
void LinkOrCut(TThread& T, TPNBasicPin* AOutput, TPNBasicPin* AInput)
{
    switch (T.Rng() % 4) {
    case 0: AOutput->Connect(AInput); break;
    case 1: AInput->Connect(AOutput); break;
    case 2: AInput->DisconnectFrom(AOutput); break;
    default: AOutput->DisconnectFrom(AInput); break;
    }
}

void LinkConverted(TThread& T)
{
    auto [s, k] = ConvertedPair(T);
    LinkOrCut(T, s, k);
}


void LinkFromSource(TThread& T)
{
    auto [s, k] = T.Pair();
    s->Connect(k);
}

void LinkFromInput(TThread& T)
{
    auto [s, k] = T.Pair();
    k->Connect(s);
}

void Cut(TThread& T)
{
    auto [s, k] = T.Pair();
    // A component cuts a link of its output under its own lock, or under a stop on it.
    IPNLockSection own;
    if (T.Locks && T.Coin(2))
        own = T.Coin(3) ? s->OwnerLock()->StopLock() : s->OwnerLock()->WriteLock();
    switch (T.Rng() % 4) {
    case 0: s->DisconnectFrom(k); break;
    case 1: k->DisconnectFrom(s); break;
    case 2: k->Disconnect(); break;
    default:
        if (k->GetPinType() == TPNPinType::ptSink)
            k->Connect(nullptr);
        else
            k->Disconnect();
        break;
    }
}

void CutAll(TThread& T)
{
    // Outputs without witnesses, and multi-source inputs without one.
    if (T.Coin(2))
        (T.Coin(2) ? static_cast<TPNBasicPin*>(T.X.SA[2].get()) : T.X.SB[2].get())->Disconnect();
    else
        T.Any(T.X.M)->Disconnect();
}

// A second source of MW comes and goes beside the witnessed one.
void LinkWitnessedMulti(TThread& T) { LinkOrCut(T, T.X.SA[1].get(), T.X.MW.get()); }

void Ask(TThread& T)
{
    auto [s, k] = T.Pair();
    switch (T.Rng() % 8) {
    case 0: s->IsCompatible(k, true); break;
    case 1: k->IsCompatible(s, true); break;
    case 2: s->CanConnectTo(k, true); break;
    case 3: k->CanConnectTo(s, true); break;
    case 4: T.X.M[0]->SupportsType(TypeA); break;
    case 5: T.X.D->SupportsType(TypeA); break;
    case 6: k->DependsOn(s); break;
    default: {
        TClass cc = nullptr;
        IntfPtr<IPNFormatConverter> c;
        TPNSourcePin::ChooseLinkType(s, k, true, cc, c, true);
        break;
    }
    }
}

// Compatibility questions from both ends of the output that follows M[0].
void AskFollower(TThread& T)
{
    TPNBasicPin* k = T.Coin(2) ? static_cast<TPNBasicPin*>(T.Any(T.X.KA)) : T.Any(T.X.KC);
    switch (T.Rng() % 4) {
    case 0: T.X.D->IsCompatible(k, true); break;
    case 1: k->IsCompatible(T.X.D.get(), true); break;
    case 2: T.X.M[0]->SupportsType(TypeA); break;
    default: T.X.D->CanConnectTo(k, true); break;
    }
}

void LinkMulti(TThread& T) { LinkOrCut(T, T.Any(T.X.SA), T.Any(T.X.M)); }

void SendDown(TThread& T)
{
    TExSource* s = T.Coin(2) ? T.Any(T.X.SA) : T.X.D.get();
    IPNLockSection own;
    if (T.Coin(3))
        own = s->OwnerLock()->WriteLock();  // a component sends under its own lock
    s->SendPlain();
}

void SendUp(TThread& T)
{
    switch (T.Rng() % 5) {
    case 0: T.Any(T.X.WA)->SendUp(); break;
    case 1: T.Any(T.X.WC)->SendUp(); break;
    case 2: T.X.MW->SendUp(); break;
    case 3: T.Any(T.X.KA)->SendUp(); break;
    default: T.Any(T.X.M)->SendUp(); break;
    }
}

// Only one thread sends over each stream, as one clock thread does.
void Stream(TThread& T)
{
    for (size_t i = 0; i < T.X.SB.size(); ++i) {
        if (int(i) % 6 != T.Index % 6)
            continue;
        TExStream* s = T.X.SB[i].get();
        IPNLockSection own;
        if (T.Coin(3))
            own = s->OwnerLock()->WriteLock();
        if (!s->Running())
            s->Start();
        else if (T.Coin(40))
            s->Stop();
        else
            s->Buffer();
    }
}

void State(TThread& T)
{
    TExState* p = T.Any(T.X.T);
    switch (T.Rng() % 5) {
    case 0: TPNStateLinks::ConnectToStateByName(p, "SX"); break;
    case 1: p->LinkByName(nullptr, "SX"); break;
    case 2: p->LinkByName(nullptr, ""); break;
    case 3: p->SendUp(); break;
    default: T.X.W[0]->SendUp(); break;
    }
}

// Shows APin in the thread's slot for its lifetime; declared after the pin, it ends before
// the pin is freed, and the pin's freeing then waits for the holds taken meanwhile.
class TShown {
public:
    TShown(TThread& T, TPNBasicPin* APin) : FSlot(T.X.Slots[size_t(T.Index) % T.X.Slots.size()])
    {
        std::lock_guard g(FSlot.Mutex);
        FSlot.Pin = APin;
    }
    ~TShown()
    {
        std::lock_guard g(FSlot.Mutex);
        FSlot.Pin = nullptr;
    }

private:
    TWorld::TSlot& FSlot;
};

// An input of this thread's own taking AType, linked to AOutput from either end, sent
// over both ways (downstream only with ASend: a stream has its own sender), and freed
// while still linked.
void OwnInput(TThread& T, const TGUID& AType, TExSource* AOutput, bool ASend)
{
    auto k = MakePin<TExSink>(KOwnId, std::initializer_list<TGUID> {AType}, nullptr,
                              T.X.Components[T.Rng() % T.X.Components.size()]);
    TShown shown(T, k.get());
    if (T.Coin(2))
        k->Connect(AOutput);
    else
        AOutput->Connect(k.get());
    if (ASend)
        AOutput->SendPlain();
    k->SendUp();
}

// A pin of this thread's own, linked, used and freed while still linked.
void OwnPin(TThread& T)
{
    IntfPtr<IPNLock> lock = T.X.Components[T.Rng() % T.X.Components.size()];
    switch (T.Rng() % 5) {
    case 0: OwnInput(T, TypeA, T.Coin(2) ? T.Any(T.X.SA) : T.X.D.get(), true); break;
    case 1: OwnInput(T, TypeC, T.Any(T.X.SA), true); break;
    case 2: OwnInput(T, TypeB, T.Any(T.X.SB), false); break;
    case 3: {
        auto s = MakePin<TExSource>(KOwnId, std::initializer_list<TGUID> {TypeA}, nullptr, lock, nullptr, -1);
        TShown shown(T, s.get());
        TPNBasicPin* k = T.Coin(2) ? static_cast<TPNBasicPin*>(T.Any(T.X.KA))
                                   : T.Coin(2) ? static_cast<TPNBasicPin*>(T.Any(T.X.M)) : T.Any(T.X.KC);
        if (T.Coin(2))
            k->Connect(s.get());
        else
            s->Connect(k);
        s->SendPlain();
        break;
    }
    default: {
        auto p = MakePin<TExState>(KOwnId, std::initializer_list<TGUID> {TypeA}, nullptr, lock);
        TShown shown(T, p.get());
        TPNStateLinks::ConnectToStateByName(p.get(), "SX");
        p->SendUp();
        break;
    }
    }
}

// A C input of this thread's own on an output without a converter witness.
void OwnConverted(TThread& T) { OwnInput(T, TypeC, ConvertedPair(T).first, true); }

// Links, from either end, or cuts, a pin that another thread made and may be freeing
// right now: a pin being freed takes no new link.
void LinkOthersPin(TThread& T)
{
    TWorld::TSlot& slot = T.X.Slots[T.Rng() % T.X.Slots.size()];
    std::unique_lock g(slot.Mutex);
    TPNBasicPin* p = slot.Pin;
    if (!p)
        return;
    TPNPinHold hold(p);
    g.unlock();
    // Often the other thread is freeing the pin by now: it has cut its links and told the
    // pins that named it, and waits for this hold.
    if (T.Coin(2))
        std::this_thread::sleep_for(std::chrono::microseconds(T.Rng() % 1000));
    switch (p->GetPinType()) {
    case TPNPinType::ptSink:
        for (TPNBasicPin* s : {static_cast<TPNBasicPin*>(T.Any(T.X.SA)), static_cast<TPNBasicPin*>(T.Any(T.X.SB))})
            if (p->IsCompatible(s, true)) {
                if (T.Coin(2))
                    p->Connect(s);
                else
                    s->Connect(p);
                break;
            }
        break;
    case TPNPinType::ptSource: {
        TPNBasicPin* k = T.Coin(2) ? static_cast<TPNBasicPin*>(T.Any(T.X.KA)) : T.Any(T.X.M);
        if (T.Coin(2))
            k->Connect(p);
        else
            p->Connect(k);
        break;
    }
    default:
        if (T.Coin(2))
            TPNStateLinks::ConnectToStateByName(p, "SX");
        else
            p->LinkByName(nullptr, "SX");
        break;
    }
    if (T.Coin(4))
        p->Disconnect();
}

// SW's links E are cut and made again from either end: a cut's stop must leave the
// weights of SW's other links alone. (SW is stopped, so a new link hears no start.)
void CutWeighted(TThread& T)
{
    TExSink* e = T.Any(T.X.E);
    switch (T.Rng() % 5) {
    case 0: T.X.SW->DisconnectFrom(e); break;
    case 1: e->DisconnectFrom(T.X.SW.get()); break;
    case 2: e->Disconnect(); break;
    case 3: e->Connect(T.X.SW.get()); break;
    default: T.X.SW->Connect(e); break;
    }
}

// The operations around which a thread may hold any component's lock: they send nothing
// themselves (the deliveries the links they change make, they make under the link lock,
// which gives up every lock of the thread for them). A cut takes its output's own lock.
bool SendsNothing(TOp AOp)
{
    for (TOp op : {LinkFromSource, LinkFromInput, CutAll, LinkWitnessedMulti, Ask, AskFollower, LinkMulti,
                   LinkConverted, CutWeighted, LinkOthersPin})
        if (op == AOp)
            return true;
    return false;
}

// ------------------------------------------------------------------- the shapes

struct TShape {
    const char* Name;
    int Threads;
    int Rounds;  // per thread
    std::vector<std::pair<int, TOp>> Ops;  // weight, operation
    int LockOneIn = 0;  // holds a component's lock around one call in so many (0: never)
};

const std::vector<TShape>& Shapes()
{
    static const std::vector<TShape> shapes = {
        {"converters", 6, 400,
         {{6, LinkConverted}, {2, LinkFromSource}, {2, LinkFromInput}, {2, Cut}, {3, OwnConverted}, {2, SendDown},
          {1, SendUp}}},
        {"component_locks", 4, 400, {{3, LinkFromSource}, {3, LinkFromInput}, {3, Cut}, {2, Stream}, {1, OwnPin}}, 2},
        {"questions", 6, 400, {{2, LinkMulti}, {1, LinkFromSource}, {1, Cut}, {4, AskFollower}, {2, Ask}}},
        {"fan_out", 4, 600, {{4, Stream}, {3, SendDown}, {2, LinkFromInput}, {2, Cut}, {1, LinkWitnessedMulti}, {1, CutAll}}},
        {"weights", 4, 200, {{3, CutWeighted}, {1, Stream}}},
        {"pins_being_freed", 6, 400,
         {{4, OwnPin}, {4, LinkOthersPin}, {2, LinkFromInput}, {2, Cut}, {1, State}, {1, SendDown}}, 4},
        {"everything", 6, 600,
         {{3, LinkFromSource}, {3, LinkFromInput}, {3, Cut}, {1, CutAll}, {2, LinkMulti}, {1, LinkWitnessedMulti},
          {2, Ask}, {1, AskFollower}, {3, SendDown}, {2, SendUp}, {3, Stream}, {2, State}, {2, OwnPin}, {1, CutWeighted},
          {2, LinkConverted}, {1, OwnConverted}, {2, LinkOthersPin}},
         4},
    };
    return shapes;
}

// What a run found wrong, as bits of its exit status.
enum : int {
    KEndsDisagree = 1,
    KLostSends = 2,
    KAfterStop = 4,
    KWeights = 8,
    KLeftAlive = 16,
};

std::string Faults(int AStatus)
{
    std::string r;
    for (auto [bit, text] : {std::pair {KEndsDisagree, "ends disagree"}, std::pair {KLostSends, "sends lost"},
                             std::pair {KAfterStop, "buffers after a stop"}, std::pair {KWeights, "weights changed"},
                             std::pair {KLeftAlive, "pins left alive"}})
        if (AStatus & bit)
            r += r.empty() ? text : std::string(", ") + text;
    return r;
}

// Both ends of every link among the graph's pins; no pin names one that is not there.
std::string LinkDisagreement(TWorld& X)
{
    std::string wrong;
    std::vector<TPNBasicPin*> inputs, outputs;
    for (TExSink* k : X.Sinks())
        inputs.push_back(k);
    for (TExMulti* m : X.Multis())
        inputs.push_back(m);
    for (TExSource* s : X.Sources())
        outputs.push_back(s);
    auto known = [](const std::vector<TPNBasicPin*>& AList, TPNBasicPin* APin) {
        return std::find(AList.begin(), AList.end(), APin) != AList.end();
    };
    auto id = [](TPNBasicPin* APin) {
        if (auto* p = dynamic_cast<TExSink*>(APin))
            return "input " + std::to_string(p->Id);
        if (auto* p = dynamic_cast<TExMulti*>(APin))
            return "multi-source input " + std::to_string(p->Id);
        if (auto* p = dynamic_cast<TExSource*>(APin))
            return "output " + std::to_string(p->Id);
        return std::string(APin ? "another pin" : "none");
    };
    for (TExSource* s : X.Sources()) {
        for (TPNBasicPin* k : inputs)
            if (s->IsConnectedTo(k) != k->IsConnectedTo(s)) {
                auto* single = dynamic_cast<TExSink*>(k);
                wrong += " " + id(s) + (s->IsConnectedTo(k) ? " lists " : " misses ") + id(k) +
                    (single ? " (whose source is " + id(single->SourcePin()) + ")" : std::string()) + ";";
                if (std::getenv("PINS_EXERCISER_DETAILS") && single) {
                    auto conv = single->FormatConverter();
                    wrong += " [by converter " + std::to_string(s->IsConnectedByConverterTo(k)) + ", input's converter " +
                        std::to_string(conv != nullptr) +
                        (conv ? ", its output lists the input " +
                                 std::to_string(conv->Converter()->OutputPin()->IsConnectedTo(k)) +
                                 ", its input's source " + id(conv->Converter()->InputPin()->SourcePin())
                              : std::string()) +
                        ", converters " + std::to_string(s->ConverterCount()) + "]";
                }
            }
        for (int i = 0; i < s->SinkCount(); ++i)
            if (!known(inputs, s->GetSink(i)))
                wrong += " an output lists a freed input;";
    }
    for (TExSink* k : X.Sinks())
        if (TPNBasicPin* s = k->SourcePin(); s && !known(outputs, s))
            wrong += " an input keeps a freed output;";
    for (TExMulti* m : X.Multis())
        for (int i = 0; i < m->SourceCount(); ++i)
            if (!known(outputs, m->GetSource(i)))
                wrong += " a multi-source input keeps a freed output;";
    // The witnesses' links were never touched.
    for (int i = 0; i < 2; ++i) {
        if (X.WA[size_t(i)]->SourcePin() != X.SA[size_t(i)].get() || X.WC[size_t(i)]->SourcePin() != X.SA[size_t(i)].get() ||
            X.WB[size_t(i)]->SourcePin() != X.SB[size_t(i)].get())
            wrong += " a witness lost its link;";
    }
    if (!X.MW->IsConnectedTo(X.SA[0].get()))
        wrong += " the multi-source witness lost its link;";
    // Each state pin's state lists it, each member of "SX" names it, and the witnesses
    // are still there.
    TPNDispatcherRef sx = TPNStateDispatcher::GetByName("SX", false);
    std::vector<TPNBasicPin*> states;
    for (auto* list : {&X.T, &X.W})
        for (auto& p : *list)
            states.push_back(p.get());
    for (TPNBasicPin* p : states)
        if (TPNDispatcherRef d = TPNStateLinks::DispatcherOf(p); d && (d != sx || !d->IsConnectedTo(p)))
            wrong += " a state pin names a state that does not list it;";
    if (!sx || !sx->IsConnectedTo(X.W[0].get()) || !sx->IsConnectedTo(X.W[1].get()))
        wrong += " a state witness left its state;";
    if (sx)
        for (const TPNDispatcherPinStorage& m : sx->Members())
            if (!known(states, m.RealPin) || TPNStateLinks::DispatcherOf(m.RealPin) != sx)
                wrong += " the state lists a pin that does not name it;";
    return wrong;
}

// Sends missed by inputs linked throughout.
int64_t LostSends(TWorld& X)
{
    int64_t lost = 0;
    auto miss = [&lost](int64_t ASent, int64_t AHeard) { lost += std::max<int64_t>(0, ASent - AHeard); };
    for (size_t i = 0; i < 2; ++i) {
        TExSource* a = X.SA[i].get();
        miss(a->Sent, X.WA[i]->Ear.Heard[size_t(a->Id)]);
        miss(a->Sent, X.WC[i]->Ear.Heard[size_t(a->Id)]);
        miss(X.SB[i]->Sent, X.WB[i]->Ear.Heard[size_t(X.SB[i]->Id)]);
        miss(X.WA[i]->Sent, a->Ear.Heard[size_t(X.WA[i]->Id)]);
        miss(X.WC[i]->Sent, a->Ear.Heard[size_t(X.WC[i]->Id)]);
    }
    miss(X.SA[0]->Sent, X.MW->Ear.Heard[size_t(X.SA[0]->Id)]);
    miss(X.MW->Sent, X.SA[0]->Ear.Heard[size_t(X.MW->Id)]);
    miss(X.W[0]->Sent, X.W[1]->Ear.Heard[size_t(X.W[0]->Id)]);
    return lost;
}

int64_t BuffersAfterStops(TWorld& X)
{
    int64_t n = 0;
    for (TExSink* k : X.Sinks())
        n += k->Ear.AfterStop;
    for (TExMulti* m : X.Multis())
        n += m->Ear.AfterStop;
    return n;
}

// One run of AShape: its exit status (0, or the bits of what went wrong).
int RunShape(const TShape& AShape, unsigned ASeed)
{
    const int pinsBefore = AllPinsCount();
    int status = 0;
    {
        TWorld x;
        x.Make();
        const int rounds = EnvInt("PINS_EXERCISER_ROUNDS", AShape.Rounds);
        int total = 0;
        for (auto& [w, op] : AShape.Ops)
            total += w;
        std::vector<std::thread> threads;
        for (int t = 0; t < AShape.Threads; ++t)
            threads.emplace_back([&, t] {
                TThread me {x, std::minstd_rand(ASeed * 131 + unsigned(t) + 1), t, AShape.LockOneIn != 0};
                for (int r = 0; r < rounds; ++r) {
                    int pick = int(me.Rng() % unsigned(total));
                    TOp op = nullptr;
                    for (auto& [w, o] : AShape.Ops)
                        if ((pick -= w) < 0) {
                            op = o;
                            break;
                        }
                    IPNLockSection held;
                    if (AShape.LockOneIn && me.Coin(AShape.LockOneIn) && SendsNothing(op)) {
                        // A component's lock around the call; now and then a stop, as the
                        // program's components take when they cut. (A send gives up only
                        // its own pin's owners: the ops that send take those themselves.)
                        IPNLock* c = x.Components[me.Rng() % x.Components.size()].Get();
                        held = me.Coin(4) ? c->StopLock() : c->WriteLock();
                    }
                    op(me);
                }
            });
        for (auto& t : threads)
            t.join();
        for (auto& s : x.SB)
            if (s->Running())
                s->Stop();

        const std::string wrong = LinkDisagreement(x);
        const int64_t lost = LostSends(x);
        const int64_t afterStop = BuffersAfterStops(x);
        const auto [weights, order] = x.WeightsNow();
        if (!wrong.empty()) {
            std::fprintf(stderr, "exerciser %s: the ends disagree:%s\n", AShape.Name, wrong.c_str());
            status |= KEndsDisagree;
        }
        if (lost) {
            std::fprintf(stderr, "exerciser %s: %lld sends lost on links nobody touched\n", AShape.Name,
                         static_cast<long long>(lost));
            status |= KLostSends;
        }
        if (afterStop) {
            std::fprintf(stderr, "exerciser %s: %lld buffers heard after a stop\n", AShape.Name,
                         static_cast<long long>(afterStop));
            status |= KAfterStop;
        }
        if (weights != x.Weights || order != x.Order) {
            std::fprintf(stderr, "exerciser %s: cuts changed the other links' weights (%d %d %d, were %d %d %d)\n",
                         AShape.Name, weights[0], weights[1], weights[2], x.Weights[0], x.Weights[1], x.Weights[2]);
            status |= KWeights;
        }
    }
    // Every pin lets go of its links as it is freed; converters and the state go with them.
    if (AllPinsCount() != pinsBefore || ConvertersAlive != 0 || TPNStateDispatcher::GetByName("SX", false)) {
        std::fprintf(stderr, "exerciser %s: %d pins and %d converters left alive\n", AShape.Name,
                     AllPinsCount() - pinsBefore, ConvertersAlive.load());
        status |= KLeftAlive;
    }
    return status;
}

// ---------------------------------------------------------------- the test

class PinExerciser : public PinTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        PinTest::SetUp();
        RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    }
};

TEST_P(PinExerciser, RunsWithoutHangCrashLostSendOrDisagreement)
{
    const TShape& shape = Shapes()[GetParam()];
    RunShapeWatched(std::string("exerciser ") + shape.Name, "PINS_EXERCISER_RUNS", "PINS_HANG_SECONDS",
                    [&](unsigned ASeed) { return RunShape(shape, ASeed); }, Faults);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PinExerciser, ::testing::Range(size_t(0), Shapes().size()), ShapeNames(Shapes));

}  // namespace
}  // namespace dcs::pintest
