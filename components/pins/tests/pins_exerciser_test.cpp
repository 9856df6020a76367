// One exerciser for the pins under many threads. It draws the table of pairs written
// beside the lock order in PNLinkLock.h: each row there (an operation, and what another
// thread may be doing at the same moment) is a row here, run as one burst of up to 16
// threads over one shared graph of pins, some threads at the row's operation and the
// others at what meets it. A run takes every row once, in an order drawn anew for each
// run, and a last burst in which every thread draws from every operation. After every
// burst:
// - no operation raised;
// - both ends of every link agree, multi-source inputs and links made by name included,
//   and no pin names a freed one;
// - every send reached every input linked throughout (witness inputs that no thread
//   touches), downstream, upstream, through a converter and through a state;
// - no input heard a buffer of a stream after that stream's stop to it;
// - the weights of a stream's links are as they were before other links were cut from it.
// Once the pins are freed, no pin, converter, placeholder or state is left. Every run is
// watched, so that a run that hangs or crashes is stopped and named.
//
// For measuring: PINS_EXERCISER_RUNS, PINS_EXERCISER_ROUNDS and PINS_EXERCISER_SEED scale
// and seed the runs, PINS_EXERCISER_ROWS takes only the rows whose names hold it;
// PINS_HANG_SECONDS shortens the watchdog.
#include "components/pins/PNLinkCandidates.h"
#include "components/pins/PNMultiSinkPin.h"
#include "components/pins/PNStatePins.h"
#include "testing/PairedBursts.h"
#include "testing/PinListFixtures.h"
#include "testing/WatchedRuns.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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
    std::array<std::atomic<int64_t>, KIds> Heard {};   // plain sends, buffers, upstream sends
    std::array<std::atomic<int8_t>, KIds> Running {};  // a start heard, and no stop since
    std::atomic<int64_t> AfterStop {0};                // buffers heard while stopped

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
        if (Slow)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        else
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
    bool Slow = false;  // every delivery takes a while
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

// The input of a relay component: what it hears it passes on over the component's output,
// under the component's lock, as a filter does.
class TExRelayIn : public TExSink {
public:
    using TExSink::TExSink;

    TPNNotifyResult Receive(IPNNotifyOperation* AOperation, TPNNotifyState, const TGUID&) override
    {
        IPNLockSection held = OwnerLock()->ReadLock();
        if (!held)
            return {};  // the component stops
        Ear.Hear(AOperation);
        if (TExSource* out = Out.load(); out && OperationAs<TExOp>(AOperation))
            out->Notify(AOperation);
        return {};
    }

    std::atomic<TExSource*> Out {nullptr};  // changed under the component's stop
};

// A component with an input that passes on over its output; freed whole, output first.
struct TRelay {
    IntfPtr<IPNLock> Lock = TPNLock::Create();
    TExRelayIn* In = nullptr;
    std::atomic<TExSource*> Out {nullptr};  // read under the component's lock
};

// ------------------------------------------------------------------------ the graph

// A window whose pins are linked by name: generators, a player, a multi-source input and
// a mixer with a list of two inputs.
struct TNamed {
    TPLForm* Form = nullptr;
    TPLGen* Gen = nullptr;
    TPLGen* Gen2 = nullptr;
    TPLOut* Out = nullptr;
    TSTMix* Mix = nullptr;
    TPLMixer* Mixer = nullptr;
    // Channels beyond the first two come and go (ChannelLife). Their collection is the
    // component's, not the pins' to guard: a thread changes it under this lock.
    std::mutex Channels;

    void Make()
    {
        Form = Create<TPLForm>(nullptr);
        Form->SetName("F");
        Gen = NewNamed<TPLGen>(Form, "gen");
        Gen2 = NewNamed<TPLGen>(Form, "gen2");
        Out = NewNamed<TPLOut>(Form, "out");
        Mix = NewNamed<TSTMix>(Form, "mix");
        Mixer = NewNamed<TPLMixer>(Form, "mixer");
        Mixer->Channels()->Add();
        Mixer->Channels()->Add();
    }
    void Free_()
    {
        Free(Form);
        Form = nullptr;
    }
};

// A window "R" whose inputs are linked by name, each input by one thread, between its
// output "R.stay", over which threads send all the while, and the outputs "H<n>.gen" of
// windows that other threads make and free meanwhile (RelinkByName, WindowsNamedLife).
struct TRelinked {
    static constexpr int KWindows = 4;
    TPLForm* Form = nullptr;
    TExSource* Stay = nullptr;
    std::array<TExSink*, 16> Inputs {};
    // Links by name that answered false but left the input without its old link, or
    // answered false for the output that stays.
    std::atomic<int> Wrong {0};

    void Make(int AStayId, int AInputId)
    {
        Form = Create<TPLForm>(nullptr);
        Form->SetName("R");
        Stay = Create<TExSource>(AStayId, std::initializer_list<TGUID> {TypeA}, NewNamed<TCKComponent>(Form, "stay"),
                                 nullptr, nullptr, -1);
        for (size_t i = 0; i < Inputs.size(); ++i) {
            auto* owner = NewNamed<TCKComponent>(Form, "in" + std::to_string(i));
            Inputs[i] = Create<TExSink>(AInputId, std::initializer_list<TGUID> {TypeA}, owner, nullptr);
            Inputs[i]->Slow = true;  // a relink's cut waits for the delivery over the old link
            Stay->Connect(Inputs[i]);
        }
    }
    void Free_()
    {
        Free(Form);
        Form = nullptr;
    }
};

// The pins all threads of a run share. Witnesses are linked before the threads start and
// touched by none of them; the rest is linked, cut, sent over and asked about at random.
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
    TPinPtr<TExSource> Source(int32_t AMax = -1, std::initializer_list<TGUID> ATypes = {TypeA})
    {
        auto lock = Component();
        return MakePin<TExSource>(NextId++, ATypes, nullptr, lock, nullptr, AMax);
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
    ~TWorld()
    {
        Named.Free_();
        Relinked.Free_();
    }

    // Outputs: plain A sources (SA[0] the busy one every sender may send from), one that
    // keeps two links at most, streams of type B, an output whose type follows the
    // multi-source input M[0], and a stream whose links carry weights.
    std::vector<TPinPtr<TExSource>> SA;
    TPinPtr<TExSource> SL;
    std::vector<TPinPtr<TExStream>> SB;
    TPinPtr<TExSource> D;
    TPinPtr<TExStream> SW;
    // Inputs taking A, B, or only C (through an A-to-C converter); multi-source inputs,
    // M[0] of A and B, whose sources D's link to KD follows in its type.
    std::vector<TPinPtr<TExSink>> KA, KB, KC;
    TPinPtr<TExSink> KD;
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
    TNamed Named;
    TRelinked Relinked;

    // The pin each thread has made for itself, while it is there: other threads hold it
    // (TPNPinHold, taken while the pin is surely not freed yet), link it and send from it
    // while its thread frees it.
    struct TSlot {
        std::mutex Mutex;
        TPNBasicPin* Pin = nullptr;
        std::shared_ptr<TRelay> Relay;  // a relay component of the thread's, while it is there
    };
    std::array<TSlot, 16> Slots;

    void Make()
    {
        for (int i = 0; i < 3; ++i)
            SA.push_back(Source());
        SL = Source(2);
        for (int i = 0; i < 3; ++i)
            SB.push_back(Stream());
        D = Source(-1, {TypeA, TypeB});
        SW = Stream();
        for (int i = 0; i < 2; ++i) {
            KA.push_back(Sink<TExSink>({TypeA}));
            KB.push_back(Sink<TExSink>({TypeB}));
            KC.push_back(Sink<TExSink>({TypeC}));
            M.push_back(i == 0 ? Sink<TExMulti>({TypeA, TypeB}) : Sink<TExMulti>({TypeA}));
            WA.push_back(Witness<TExSink>({TypeA}));
            WB.push_back(Witness<TExSink>({TypeB}));
            WC.push_back(Witness<TExSink>({TypeC}));
        }
        MW = Witness<TExMulti>({TypeA});
        MB = Sink<TExMulti>({TypeB});
        D->DataTypeSources().Add(M[0].get());
        KD = Sink<TExSink>({TypeA, TypeB});
        KD->Slow = true;  // the retyping that M[0]'s cuts bring lasts
        D->Connect(KD.get());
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
            // A link through the converter that threads cut, listed before the witness's:
            // the converter serves the witness whichever of its links is being cut.
            SA[size_t(i)]->Connect(KC[size_t(i)].get());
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
        Named.Make();
        Relinked.Make(NextId, NextId + 1);
        NextId += 2;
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
        r.push_back(KD.get());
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

    // Whether a thread sends over SB[i] now.
    std::array<std::atomic<bool>, 3> Streaming {};
    TSlot& SlotOf(const TBurstThread& T) { return Slots[size_t(T.Index) % Slots.size()]; }
};

// ------------------------------------------------------------------- the operations

using TOp = TBurstOp<TWorld>;
using TThread = TBurstThread;

template <class T> T* Any(TThread& T_, std::vector<TPinPtr<T>>& AList) { return T_.Any(AList).get(); }

// An A output and an input it links to (an A input, a C input through a converter, or a
// multi-source input), or a B stream and a B input or multi-source input.
std::pair<TExSource*, TPNBasicPin*> Pair(TWorld& X, TThread& T)
{
    switch (T.Rng() % 7) {
    case 6: return {Any(T, X.SB), X.MB.get()};
    case 0: return {Any(T, X.SA), Any(T, X.KA)};
    case 1: return {Any(T, X.SA), Any(T, X.KC)};
    case 2: return {Any(T, X.SA), Any(T, X.M)};
    case 3: return {X.D.get(), T.Coin(2) ? static_cast<TPNBasicPin*>(Any(T, X.KA)) : Any(T, X.KC)};
    case 4: return {X.SL.get(), Any(T, X.KA)};
    default: return {Any(T, X.SB), Any(T, X.KB)};
    }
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

// A link of the graph made from either end, or cut from either end, by an input's
// Disconnect or Connect(nil) too; a component cuts a link of its output under its own
// lock, or under a stop on it.
void LinkPair(TWorld& X, TThread& T)
{
    auto [s, k] = Pair(X, T);
    if (T.Coin(2)) {
        if (T.Coin(2))
            s->Connect(k);
        else
            k->Connect(s);
        return;
    }
    IPNLockSection own;
    if (T.Coin(4) && !HoldsAnyLock(false))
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

// A link made or cut under a component's lock, or a stop on it, as a component changes
// its links under its own lock.
void LinkLocked(TWorld& X, TThread& T)
{
    IPNLock* c = T.Any(X.Components).Get();
    IPNLockSection held = T.Coin(4) ? c->StopLock() : c->WriteLock();
    LinkPair(X, T);
}

// An A output and a C input: the link goes through a converter. Only the outputs
// without a witness through one: a converter kept by a witness's link is shared by every
// other converted link of its output.
std::pair<TExSource*, TExSink*> ConvertedPair(TWorld& X, TThread& T)
{
    return {T.Coin(2) ? X.SA[2].get() : X.D.get(), Any(T, X.KC)};
}

void LinkConverted(TWorld& X, TThread& T)
{
    auto [s, k] = ConvertedPair(X, T);
    LinkOrCut(T, s, k);
}

// The outputs' links to the multi-source inputs, made and cut from either end, and now
// and then every source of one cut by the input. M[0] takes one A output and one B stream:
// its follower's link changes type as they come and go.
void LinkMulti(TWorld& X, TThread& T)
{
    TExMulti* m = Any(T, X.M);
    if (T.Coin(8))
        m->Disconnect();
    else if (m == X.M[0].get())
        LinkOrCut(T, T.Coin(2) ? static_cast<TExSource*>(X.SB[2].get()) : X.SA[2].get(), m);
    else
        LinkOrCut(T, Any(T, X.SA), m);
}

void CutAll(TWorld& X, TThread& T)
{
    // Outputs without witnesses, and multi-source inputs without one.
    if (T.Coin(2))
        (T.Coin(2) ? static_cast<TPNBasicPin*>(X.SA[2].get()) : X.SB[2].get())->Disconnect();
    else
        Any(T, X.M)->Disconnect();
}

// Inputs linked to, and cut from, the busy output SA[0], from either end, while many
// threads send from it; and a second source of its multi-source witness.
void LinkToBusy(TWorld& X, TThread& T)
{
    switch (T.Rng() % 3) {
    case 0: LinkOrCut(T, X.SA[0].get(), Any(T, X.KA)); break;
    case 1: LinkOrCut(T, X.SA[0].get(), Any(T, X.M)); break;
    default: LinkOrCut(T, X.SA[1].get(), X.MW.get()); break;
    }
}

// SW's links E are cut and made again from either end: a cut's stop must leave the
// weights of SW's other links alone. (SW is stopped, so a new link hears no start.)
void CutWeighted(TWorld& X, TThread& T)
{
    TExSink* e = Any(T, X.E);
    switch (T.Rng() % 5) {
    case 0: X.SW->DisconnectFrom(e); break;
    case 1: e->DisconnectFrom(X.SW.get()); break;
    case 2: e->Disconnect(); break;
    case 3: e->Connect(X.SW.get()); break;
    default: X.SW->Connect(e); break;
    }
}

void Ask(TWorld& X, TThread& T)
{
    auto [s, k] = Pair(X, T);
    switch (T.Rng() % 12) {
    case 10: {
        // An input that links by name moves between the output that stays and those of
        // windows other threads make and free.
        TExSink* r = X.Relinked.Inputs[T.Rng() % X.Relinked.Inputs.size()];
        r->IsCompatible(X.Relinked.Stay, true);
        r->DependsOn(X.Relinked.Stay);
        break;
    }
    case 11: X.Named.Out->InputPin()->CanConnectTo(X.Named.Gen->OutputPin(), true); break;
    case 0: s->IsCompatible(k, true); break;
    case 1: k->IsCompatible(s, true); break;
    case 2: s->CanConnectTo(k, true); break;
    case 3: k->CanConnectTo(s, true); break;
    case 4: X.M[0]->SupportsType(TypeA); break;
    case 5: X.D->SupportsType(TypeA); break;
    case 6: k->DependsOn(s); break;
    case 7: X.D->IsCompatible(T.Coin(2) ? static_cast<TPNBasicPin*>(Any(T, X.KA)) : Any(T, X.KC), true); break;
    case 8: (T.Coin(2) ? static_cast<TPNBasicPin*>(Any(T, X.KA)) : Any(T, X.KC))->IsCompatible(X.D.get(), true); break;
    default: {
        TClass cc = nullptr;
        IntfPtr<IPNFormatConverter> c;
        TPNSourcePin::ChooseLinkType(s, k, true, cc, c, true);
        break;
    }
    }
}

// A send from any output, at times under the component's own lock.
void SendDown(TWorld& X, TThread& T)
{
    TExSource* s = T.Coin(2) ? Any(T, X.SA) : X.D.get();
    IPNLockSection own;
    if (T.Coin(3))
        own = s->OwnerLock()->WriteLock();  // a component sends under its own lock
    s->SendPlain();
}

// Sends from the one busy output, by as many threads as the burst has.
void SendBusy(TWorld& X, TThread&) { X.SA[0]->SendPlain(); }

void SendUp(TWorld& X, TThread& T)
{
    switch (T.Rng() % 5) {
    case 0: Any(T, X.WA)->SendUp(); break;
    case 1: Any(T, X.WC)->SendUp(); break;
    case 2: X.MW->SendUp(); break;
    case 3: Any(T, X.KA)->SendUp(); break;
    default: Any(T, X.M)->SendUp(); break;
    }
}

// A stream's start, buffers and stop, each stream from one thread at a time, as from one
// clock thread.
void Stream(TWorld& X, TThread& T)
{
    const size_t i = T.Rng() % X.SB.size();
    if (X.Streaming[i].exchange(true, std::memory_order_acquire))
        return;
    struct TRelease {
        std::atomic<bool>& Flag;
        ~TRelease() { Flag.store(false, std::memory_order_release); }
    } release {X.Streaming[i]};
    TExStream* s = X.SB[i].get();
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

void State(TWorld& X, TThread& T)
{
    TExState* p = Any(T, X.T);
    switch (T.Rng() % 5) {
    case 0: TPNStateLinks::ConnectToStateByName(p, "SX"); break;
    case 1: p->LinkByName(nullptr, "SX"); break;
    case 2: p->LinkByName(nullptr, ""); break;
    case 3: p->SendUp(); break;
    default: X.W[0]->SendUp(); break;
    }
}

// Shows APin in the thread's slot for its lifetime; declared after the pin, it ends before
// the pin is freed, and the pin's freeing then waits for the holds taken meanwhile.
class TShown {
public:
    TShown(TWorld& X, TThread& T, TPNBasicPin* APin) : FSlot(X.SlotOf(T))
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
void OwnInput(TWorld& X, TThread& T, const TGUID& AType, TExSource* AOutput, bool ASend)
{
    auto k = MakePin<TExSink>(KOwnId, std::initializer_list<TGUID> {AType}, nullptr, T.Any(X.Components));
    TShown shown(X, T, k.get());
    if (T.Coin(2))
        k->Connect(AOutput);
    else
        AOutput->Connect(k.get());
    if (ASend)
        AOutput->SendPlain();
    k->SendUp();
}

// A pin of this thread's own, linked, used and freed while still linked.
void OwnPin(TWorld& X, TThread& T)
{
    IntfPtr<IPNLock> lock = T.Any(X.Components);
    switch (T.Rng() % 5) {
    case 0: OwnInput(X, T, TypeA, T.Coin(2) ? Any(T, X.SA) : X.D.get(), true); break;
    case 1: OwnInput(X, T, TypeC, Any(T, X.SA), true); break;
    case 2: OwnInput(X, T, TypeB, Any(T, X.SB), false); break;
    case 3: {
        auto s = MakePin<TExSource>(KOwnId, std::initializer_list<TGUID> {TypeA}, nullptr, lock, nullptr, -1);
        TShown shown(X, T, s.get());
        TPNBasicPin* k = T.Coin(2) ? static_cast<TPNBasicPin*>(Any(T, X.KA))
            : T.Coin(2)            ? static_cast<TPNBasicPin*>(Any(T, X.M))
                                   : Any(T, X.KC);
        if (T.Coin(2))
            k->Connect(s.get());
        else
            s->Connect(k);
        s->SendPlain();
        break;
    }
    default: {
        auto p = MakePin<TExState>(KOwnId, std::initializer_list<TGUID> {TypeA}, nullptr, lock);
        TShown shown(X, T, p.get());
        TPNStateLinks::ConnectToStateByName(p.get(), "SX");
        p->SendUp();
        break;
    }
    }
}

// A C input of this thread's own on an output without a converter witness.
void OwnConverted(TWorld& X, TThread& T) { OwnInput(X, T, TypeC, ConvertedPair(X, T).first, true); }

// Runs AUse on the pin of a slot another thread fills, held, with the slot let go: that
// thread may be freeing the pin meanwhile, and waits for the hold.
template <class F> void WithOthersPin(TWorld& X, TThread& T, F AUse)
{
    TWorld::TSlot& slot = X.Slots[T.Rng() % X.Slots.size()];
    std::unique_lock g(slot.Mutex);
    TPNBasicPin* p = slot.Pin;
    if (!p)
        return;
    TPNPinHold hold(p);
    g.unlock();
    AUse(p);
}

// Links, from either end, cuts, or sends from, a pin that another thread made and may be
// freeing right now: a pin being freed takes no new link and sends nothing more.
void UseOthersPin(TWorld& X, TThread& T)
{
    WithOthersPin(X, T, [&](TPNBasicPin* p) {
        // Often the other thread is freeing the pin by now: it has cut its links and told the
        // pins that named it, and waits for this hold.
        if (T.Coin(2))
            std::this_thread::sleep_for(std::chrono::microseconds(T.Rng() % 1000));
        switch (p->GetPinType()) {
        case TPNPinType::ptSink:
            for (TPNBasicPin* s : {static_cast<TPNBasicPin*>(Any(T, X.SA)), static_cast<TPNBasicPin*>(Any(T, X.SB))})
                if (p->IsCompatible(s, true)) {
                    if (T.Coin(2))
                        p->Connect(s);
                    else
                        s->Connect(p);
                    break;
                }
            break;
        case TPNPinType::ptSource: {
            if (T.Coin(2)) {
                static_cast<TExSource*>(p)->SendPlain();
                break;
            }
            TPNBasicPin* k = T.Coin(2) ? static_cast<TPNBasicPin*>(Any(T, X.KA)) : Any(T, X.M);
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
    });
}

// Sends, downstream or upstream, from a pin that another thread made and may be freeing
// right now: the pin sends nothing more once its freeing has begun.
void SendOthers(TWorld& X, TThread& T)
{
    WithOthersPin(X, T, [](TPNBasicPin* p) {
        if (auto* s = dynamic_cast<TExSource*>(p))
            s->SendPlain();
        else if (auto* k = dynamic_cast<TExSink*>(p))
            k->SendUp();
    });
}

// A relay component of this thread's own: its input on a busy output, its output on a
// shared input; sent through, then freed whole under its stop lock, its output first,
// while other threads send into it and from its output.
void RelayLife(TWorld& X, TThread& T)
{
    auto r = std::make_shared<TRelay>();
    r->In = Create<TExRelayIn>(KOwnId, std::initializer_list<TGUID> {TypeA}, nullptr, r->Lock);
    auto* out = Create<TExSource>(KOwnId, std::initializer_list<TGUID> {TypeA}, nullptr, r->Lock, nullptr, -1);
    r->In->Out = out;
    r->Out = out;
    TExSource* up = T.Coin(2) ? X.SA[0].get() : X.SA[2].get();
    if (T.Coin(2))
        r->In->Connect(up);
    else
        up->Connect(r->In);
    TPNBasicPin* down = T.Coin(2) ? static_cast<TPNBasicPin*>(Any(T, X.KA)) : Any(T, X.M);
    if (T.Coin(2))
        out->Connect(down);
    else
        down->Connect(out);
    TWorld::TSlot& slot = X.SlotOf(T);
    {
        std::lock_guard g(slot.Mutex);
        slot.Relay = r;
    }
    up->SendPlain();
    if (T.Coin(2))
        std::this_thread::sleep_for(std::chrono::microseconds(T.Rng() % 300));
    {
        std::lock_guard g(slot.Mutex);
        slot.Relay = nullptr;
    }
    IPNLockSection stop = r->Lock->StopLock();
    r->In->Out = nullptr;
    r->Out = nullptr;
    Free(out);
    Free(r->In);
    r->In = nullptr;
}

// A send from the output of another thread's relay, under the relay's lock, as its own
// clock would: the relay may be freed whole meanwhile.
void RelaySend(TWorld& X, TThread& T)
{
    TWorld::TSlot& slot = X.Slots[T.Rng() % X.Slots.size()];
    std::shared_ptr<TRelay> r;
    {
        std::lock_guard g(slot.Mutex);
        r = slot.Relay;
    }
    if (!r)
        return;
    IPNLockSection held = r->Lock->ReadLock();
    if (!held)
        return;  // stopped: being freed
    if (TExSource* out = r->Out.load())
        out->SendPlain();
}

// Pins of the named window linked by their names, from either end, to sources and
// pin-list inputs; the window's links and pin lists looked up.
void ByName(TWorld& X, TThread& T)
{
    TNamed& N = X.Named;
    static const char* const KSources[] = {"gen.OutputPin", "F.gen2.OutputPin", "mixer.OutputPin", ""};
    static const char* const KSinks[] = {"out.InputPin", "mixer.InputPins.Pin [0]", "mixer.InputPins._Pin1",
                                         "mix.InputPin", ""};
    switch (T.Rng() % 6) {
    case 0: N.Out->InputPin()->LinkByName(nullptr, KSources[T.Rng() % 4]); break;
    case 1: N.Mix->FInputPin->LinkByName(nullptr, KSources[T.Rng() % 4]); break;
    case 2: (T.Coin(2) ? N.Gen : N.Gen2)->OutputPin()->LinkByName(nullptr, KSinks[T.Rng() % 5]); break;
    case 3: N.Mixer->InputPins()->GetPin(int(T.Rng() % 2))->LinkByName(nullptr, KSources[T.Rng() % 3]); break;
    case 4: CollectLinkCandidates(N.Out->InputPin(), nullptr, true); break;
    default: {
        TPNPinList* list = N.Mixer->InputPins();
        TPNBasicPin* p = list->GetPin(int(T.Rng() % 2));
        list->IndexOf(p);
        p->GetFullName(true);
        N.Out->InputPin()->GetLinkDisplayText();
        break;
    }
    }
}

// A pin whose own constructor takes a while after its bases', as one that sets up many
// types does.
template <class T> class TSlowMade : public T {
public:
    template <class... A> TSlowMade(A&&... Args) : T(std::forward<A>(Args)...)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
};

// Pins made and freed in the named window's components, linked by name now and then.
void MakeNamed(TWorld& X, TThread& T)
{
    TComponent* owner = T.Coin(2) ? static_cast<TComponent*>(X.Named.Gen) : X.Named.Mixer;
    if (T.Coin(2)) {
        TPinPtr<TSlowMade<TSnk>> k(Create<TSlowMade<TSnk>>("in", std::initializer_list<TGUID> {TypeA}, owner));
        if (T.Coin(2))
            k->LinkByName(nullptr, "gen.OutputPin");
    } else {
        TPinPtr<TSlowMade<TSrc>> s(Create<TSlowMade<TSrc>>("out", std::initializer_list<TGUID> {TypeA}, -1, owner));
        if (T.Coin(2))
            s->LinkByName(nullptr, "mix.InputPin");
    }
}

// Names of outputs no pin bears yet: those MakeLate makes now and then, one never made,
// and one that a thread's own window waits for too (WindowLife).
const char* const KLate[] = {"gen.out", "F.mixer.out", "mixer.out", "F.gen2.late", "G1.gen.out"};
const char* AnyLate(TThread& T) { return KLate[T.Rng() % std::size(KLate)]; }

// The named window's inputs linked by names no pin bears yet (each a placeholder that
// several inputs may share), linked elsewhere, or cut: a placeholder goes with its last
// link, whichever thread cuts it.
void LinkLate(TWorld& X, TThread& T)
{
    TNamed& N = X.Named;
    TPNSinkPin* k = T.Coin(2) ? N.Out->InputPin() : static_cast<TPNSinkPin*>(N.Mixer->InputPins()->GetPin(int(T.Rng() % 2)));
    switch (T.Rng() % 4) {
    case 0: k->Disconnect(); break;
    case 1: k->LinkByName(nullptr, "gen.OutputPin"); break;
    default: k->LinkByName(nullptr, AnyLate(T)); break;
    }
}

// An output of a late name made in the named window's components, and the placeholders
// waiting for it handed over to it (as a window read does), before it is freed.
void MakeLate(TWorld& X, TThread& T)
{
    TComponent* owner = T.Coin(2) ? static_cast<TComponent*>(X.Named.Gen) : X.Named.Mixer;
    TPinPtr<TSlowMade<TSrc>> s(Create<TSlowMade<TSrc>>("out", std::initializer_list<TGUID> {TypeA}, -1, owner));
    if (T.Coin(2))
        ClaimPlaceholdersOf(owner);
    else
        LinkLate(X, T);
}

// Components of a thread's own window, named before their pins are made and freeing them
// in their destructors, as the program's components do: other threads read the names and
// owners of pins' owners while they look pins up, and the far ends of links by name read
// them too.
template <class TPin, TPin* (*AMake)(TComponent*)> class TOwnPart : public TCKComponent {
public:
    TOwnPart(TComponent* AOwner, const std::string& AName) : TCKComponent(AOwner)
    {
        SetName(AName);
        Pin = AMake(this);
    }
    ~TOwnPart() override { Free(Pin); }
    TPin* Pin;
};
using TOwnOut = TOwnPart<TSnk, NewSink>;
using TOwnGen = TOwnPart<TSrc, NewSource>;

// A window of the thread's own whose input waits for a pin of that window and for one of
// the named window, freed with its placeholders' links; its placeholders take part in
// its notifications.
void WindowLife(TWorld& X, TThread& T)
{
    (void)X;
    auto* form = Create<TPLForm>(nullptr);
    form->SetName("G" + std::to_string(T.Index));
    auto* out = Create<TOwnOut>(form, "out");
    TOwnGen* gen = nullptr;
    out->Pin->LinkByName(nullptr, T.Coin(2) ? form->Name() + ".gen.out" : AnyLate(T));
    if (T.Coin(2)) {
        ClaimPlaceholdersOf(gen = Create<TOwnGen>(form, "gen"));
        if (T.Coin(2))
            out->Pin->LinkByName(nullptr, AnyLate(T));
    }
    // Freed whole with its pins in it, now and then one component first.
    if (T.Coin(3))
        Free(gen && T.Coin(2) ? static_cast<TComponent*>(gen) : out);
    Free(form);
}

// A component of the named window made, named before its pins, and freed whole by the
// one thread that changes that window's components, while others link by names no pin
// bears yet within that window and cut those links, letting its placeholders go.
void PartLife(TWorld& X, TThread& T)
{
    auto* part = Create<TOwnGen>(X.Named.Form, "part" + std::to_string(T.Index));
    if (T.Coin(2))
        std::this_thread::sleep_for(std::chrono::microseconds(T.Rng() % 100));
    Free(part);
}

// An input of the window "R" (the calling thread's own) linked by name back to the output
// that stays, then to the output of a window that another thread may be making or freeing
// right now (a name no pin bears yet is waited for by a placeholder). The library holds
// what it finds; the thread holds nothing. An answer of false leaves the old link as it
// was, carrying sends, unless the pin found began to be freed while the old link was cut:
// then the input is left with no link.
void RelinkByName(TWorld& X, TThread& T)
{
    TRelinked& R = X.Relinked;
    TExSink* k = R.Inputs[size_t(T.Index) % R.Inputs.size()];
    if (!k->LinkByName(nullptr, "R.stay")) {
        ++R.Wrong;
        return;
    }
    if (k->LinkByName(nullptr, "H" + std::to_string(T.Rng() % TRelinked::KWindows) + ".gen"))
        return;
    TPNBasicPin* now = k->SourcePin();
    if (!now)
        return;
    const int64_t before = k->Ear.Heard[size_t(R.Stay->Id)];
    R.Stay->SendPlain();
    if (now != R.Stay || k->Ear.Heard[size_t(R.Stay->Id)] == before)
        ++R.Wrong;
}

// A window "H<n>" with an output "gen", made, sent over from the output that stays, and
// freed whole, now and then its component first, while other threads link to it by name.
void WindowsNamedLife(TWorld& X, TThread& T)
{
    auto* form = Create<TPLForm>(nullptr);
    form->SetName("H" + std::to_string(T.Index % TRelinked::KWindows));
    auto* gen = Create<TOwnGen>(form, "gen");
    for (int i = 0; i < 3; ++i)
        X.Relinked.Stay->SendPlain();
    if (T.Coin(3))
        Free(gen);
    Free(form);
}

// A channel added to the named window's mixer, its input linked by name now and then,
// and freed: the entries after it move down, and the names of their pins with them.
void ChannelLife(TWorld& X, TThread& T)
{
    TNamed& N = X.Named;
    TCollectionItem* item;
    {
        std::lock_guard g(N.Channels);
        item = N.Mixer->Channels()->Add();
    }
    if (T.Coin(2))
        static_cast<TPLChannel*>(item)->FInputPin->LinkByName(nullptr, "gen.OutputPin");
    std::this_thread::sleep_for(std::chrono::microseconds(T.Rng() % 200));
    std::lock_guard g(N.Channels);
    Free(item);
}

// Pins of the named window looked up by name while its mixer's channels come and go:
// names of the entries that move, and names of pins that stay, which must be found.
void ListNames(TWorld& X, TThread& T)
{
    TNamed& N = X.Named;
    static const char* const KMoving[] = {"mixer.InputPins._Pin2", "F.mixer.InputPins._Pin3",
                                          "mixer.InputPins.Pin [2]"};
    switch (T.Rng() % 4) {
    case 0: N.Gen2->OutputPin()->LinkByName(nullptr, KMoving[T.Rng() % std::size(KMoving)]); break;
    case 1:
        if (!N.Gen2->OutputPin()->LinkByName(nullptr, "mixer.InputPins._Pin1"))
            ++X.Relinked.Wrong;
        break;
    case 2:
        if (!N.Out->InputPin()->LinkByName(nullptr, "F.gen.OutputPin"))
            ++X.Relinked.Wrong;
        break;
    default: CollectLinkCandidates(N.Gen->OutputPin(), nullptr, true); break;
    }
}

// The named window's pins linked and cut by pointer from either end, asked about and sent
// over, and the state "SX" joined and left, while other threads link those pins by name,
// read the window's pin list and gather its link candidates.
void NamedOthers(TWorld& X, TThread& T)
{
    TNamed& N = X.Named;
    TPNBasicPin* s = T.Coin(3) ? N.Mixer->OutputPin() : (T.Coin(2) ? N.Gen : N.Gen2)->OutputPin();
    TPNBasicPin* k = N.Out->InputPin();
    if (T.Coin(3))
        k = N.Mix->FInputPin;
    else if (s != N.Mixer->OutputPin() && T.Coin(2))
        k = N.Mixer->InputPins()->GetPin(int(T.Rng() % 2));  // never the mixer's own input
    switch (T.Rng() % 5) {
    case 0:
    case 1: LinkOrCut(T, s, k); break;
    case 2:
        s->IsCompatible(k, true);
        k->DependsOn(s);
        break;
    case 3: static_cast<TPNSourcePin*>(s)->Notify(MakeOperation<TExOp>(KOwnId, TKind::Plain).Get()); break;
    default: State(X, T); break;
    }
}

TExState* NewStateMember(TComponent* AOwner)
{
    return Create<TExState>(KOwnId, std::initializer_list<TGUID> {TypeA}, AOwner);
}
using TStatePart = TOwnPart<TExState, NewStateMember>;

// A window of the thread's own whose component joins the state "SX" and sends to its
// members, freed whole while its pin is a member (now and then its component first).
void StateWindowLife(TWorld&, TThread& T)
{
    auto* form = Create<TPLForm>(nullptr);
    form->SetName("S" + std::to_string(T.Index));
    auto* part = Create<TStatePart>(form, "part");
    TPNStateLinks::ConnectToStateByName(part->Pin, "SX");
    part->Pin->SendUp();
    if (T.Coin(3))
        Free(part);
    Free(form);
}

// One of AOps, drawn anew for each call: a row's second side doing several things.
template <TOp... AOps> void OneOf(TWorld& X, TThread& T)
{
    static constexpr TOp ops[] = {AOps...};
    ops[T.Rng() % sizeof...(AOps)](X, T);
}

// The operations around which a thread may hold any component's lock: they send nothing
// themselves (the deliveries the links they change make, they make under the link lock,
// which gives up every lock of the thread for them).
bool SendsNothing(TOp AOp)
{
    for (TOp op :
         {TOp(LinkPair), TOp(LinkMulti), TOp(CutAll), TOp(LinkToBusy), TOp(Ask), TOp(LinkConverted), TOp(CutWeighted)})
        if (op == AOp)
            return true;
    return false;
}

// Every operation, each thread drawing one at a time.
void Everything(TWorld& X, TThread& T)
{
    static const std::pair<int, TOp> ops[] = {
        {4, LinkPair},     {2, LinkMulti},        {1, CutAll},        {2, LinkToBusy},   {1, CutWeighted},
        {2, Ask},          {3, SendDown},         {2, SendBusy},      {2, SendUp},       {3, Stream},
        {2, State},        {2, OwnPin},           {2, LinkConverted}, {1, OwnConverted}, {2, UseOthersPin},
        {1, SendOthers},   {1, RelayLife},        {2, RelaySend},     {2, ByName},       {1, MakeNamed},
        {1, RelinkByName}, {1, WindowsNamedLife}, {1, ChannelLife},   {1, ListNames},    {2, NamedOthers},
    };
    int total = 0;
    for (auto& [w, op] : ops)
        total += w;
    int pick = int(T.Rng() % unsigned(total));
    for (auto& [w, op] : ops)
        if ((pick -= w) < 0) {
            op(X, T);
            return;
        }
}

// ------------------------------------------------------------------- the table

// The rows of the table in PNLinkLock.h, in its order: what a thread does | what another
// does meanwhile. Counts of threads, rounds per thread, bursts.
const std::vector<TPairRow<TWorld>>& Rows()
{
    static const std::vector<TPairRow<TWorld>> rows = {
        {"link, cut | link, cut", LinkPair, 8, LinkPair, 8, 45},
        {"link, cut | send over the link", LinkPair, 6, SendDown, 7, 45},
        {"link, cut | a stream's start, buffers, stop", LinkPair, 8, Stream, 3, 60},
        {"link | more than ten senders on the output", LinkToBusy, 4, SendBusy, 12, 45},
        {"cut of a stream output | cuts of its other links", CutWeighted, 14, Stream, 2, 30},
        {"link through a converter | the same, a converted input freed, sends", LinkConverted, 6, OwnConverted, 4, 45},
        // In short bursts: a later cut mends what an earlier one left wrong.
        {"multi-source link, cut | the same from the other end, its Disconnect", LinkMulti, 6, LinkMulti, 6, 10, 10},
        {"question | link, cut", Ask, 8, LinkMulti, 4, 45},
        {"send | the sending pin freed", SendOthers, 8, OwnPin, 8, 30},
        {"send | the receiving pin freed", SendDown, 8, OwnPin, 8, 30},
        {"upstream send | cut, the pins freed", SendUp, 6, LinkPair, 5, 45},
        {"component freed whole | sends into it and out of it", RelayLife, 6, RelaySend, 4, 20},
        {"component freed whole | more than ten senders upstream", RelayLife, 4, SendBusy, 12, 15},
        {"state join, leave, send | the same", State, 8, State, 8, 30},
        {"pin made, freed | links by name, pin lists", MakeNamed, 8, ByName, 8, 40},
        {"link, cut under a component's lock | sends into that component", LinkLocked, 8, SendDown, 4, 45},
        {"link, send, cut of a pin | its freeing", UseOthersPin, 8, OwnPin, 8, 30},
        {"link by a name no pin bears yet | the same, the pin of that name made, claiming, freed", LinkLate, 8, MakeLate,
         8, 40},
        {"link by a name no pin bears yet | windows waiting for it freed", LinkLate, 6, WindowLife, 6, 20},
        {"link by a name no pin bears yet, cut | components of its window made, freed", LinkLate, 8, PartLife, 1, 200},
        {"link by name, the old link cut | the pin found freed, with its component or window; sends over the old link",
         RelinkByName, 8, WindowsNamedLife, 6, 40},
        {"names of pin-list entries | entries added and freed", ListNames, 8, ChannelLife, 6, 40},
        {"a component or window freed with its pins in it | links by name, pin lists", WindowLife, 6, ByName, 8, 30},
        {"links by name, pin lists, candidates | links, cuts, questions, sends of the same pins; state joins", ByName,
         8, NamedOthers, 8, 40},
        {"question | state joins, leaves, sends; pins made, freed; links by name; windows freed", Ask, 6,
         OneOf<State, OwnPin, SendDown, RelinkByName, WindowsNamedLife>, 8, 30},
        {"state join, leave, send | a window freed with a member of the state in it", State, 8, StateWindowLife, 6, 30},
        {"every operation | every operation", Everything, 16, Everything, 0, 45},
    };
    return rows;
}

// The rows a run takes: all, or those whose names hold PINS_EXERCISER_ROWS. Under a
// sanitizer, whose every access costs many times more, with half the rounds: the threads
// still meet in every row.
std::vector<TPairRow<TWorld>> RowsRun()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr int KRoundsPercent = 50;
#else
    constexpr int KRoundsPercent = 100;
#endif
    const char* only = std::getenv("PINS_EXERCISER_ROWS");
    std::vector<TPairRow<TWorld>> rows;
    for (auto r : Rows())
        if (!only || std::string(r.Name).find(only) != std::string::npos) {
            r.Rounds = std::max(5, r.Rounds * KRoundsPercent / 100);
            rows.push_back(r);
        }
    return rows;
}

// What a run found wrong: its exit status.
enum : int {
    KWrong = 1,
    KLeftAlive = 2,
};

// Both ends of every link among the graph's pins; no pin names one that is not there.
std::string LinkDisagreement(TWorld& X)
{
    std::string wrong;
    std::vector<TPNBasicPin*> singles, multis, outputs;
    for (TExSink* k : X.Sinks())
        singles.push_back(k);
    for (TExMulti* m : X.Multis())
        multis.push_back(m);
    for (TExSource* s : X.Sources())
        outputs.push_back(s);
    TNamed& N = X.Named;
    for (TPLGen* g : {N.Gen, N.Gen2})
        outputs.push_back(g->OutputPin());
    outputs.push_back(N.Mixer->OutputPin());
    singles.push_back(N.Out->InputPin());
    for (int i = 0; i < 2; ++i)
        singles.push_back(N.Mixer->InputPins()->GetPin(i));
    multis.push_back(N.Mix->FInputPin);
    outputs.push_back(X.Relinked.Stay);
    for (TExSink* k : X.Relinked.Inputs)
        singles.push_back(k);
    auto known = [](const std::vector<TPNBasicPin*>& AList, TPNBasicPin* APin) {
        return IsUnloadedPin(APin) || std::find(AList.begin(), AList.end(), APin) != AList.end();
    };
    auto id = [](TPNBasicPin* APin) {
        if (auto* p = dynamic_cast<TExSink*>(APin))
            return "input " + std::to_string(p->Id);
        if (auto* p = dynamic_cast<TExMulti*>(APin))
            return "multi-source input " + std::to_string(p->Id);
        if (auto* p = dynamic_cast<TExSource*>(APin))
            return "output " + std::to_string(p->Id);
        return APin ? APin->GetFullName(true) : std::string("none");
    };
    std::vector<TPNBasicPin*> inputs = singles;
    inputs.insert(inputs.end(), multis.begin(), multis.end());
    for (TPNBasicPin* s : outputs) {
        for (TPNBasicPin* k : inputs)
            if (s->IsConnectedTo(k) != k->IsConnectedTo(s))
                wrong += " " + id(s) + (s->IsConnectedTo(k) ? " lists " : " misses ") + id(k) + ";";
        auto* source = static_cast<TPNSourcePin*>(s);
        for (int i = 0; i < source->SinkCount(); ++i)
            if (!known(inputs, source->GetSink(i)))
                wrong += " " + id(s) + " lists a freed input;";
    }
    for (TPNBasicPin* k : singles)
        if (TPNBasicPin* s = static_cast<TPNSinkPin*>(k)->SourcePin(); s && !known(outputs, s))
            wrong += " " + id(k) + " keeps a freed output;";
    for (TPNBasicPin* k : multis) {
        auto* m = static_cast<TPNMultiSinkPin*>(k);
        for (int i = 0; i < m->SourceCount(); ++i)
            if (!known(outputs, m->GetSource(i)))
                wrong += " " + id(k) + " keeps a freed output;";
    }
    // Every placeholder's links are known at their far ends.
    for (int i = 0; i < UnloadedPins::Count(); ++i) {
        TPNBasicPin* p = UnloadedPins::Get(i);
        for (int j = 0; j < p->GetConnectedPinCount(); ++j)
            if (TPNBasicPin* k = p->GetConnectedPin(j); !k->IsConnectedTo(p))
                wrong += " " + id(p) + " lists " + id(k) + ", which misses it;";
    }
    for (TPNBasicPin* k : singles)
        if (TPNBasicPin* s = static_cast<TPNSinkPin*>(k)->SourcePin(); s && IsUnloadedPin(s) && !s->IsConnectedTo(k))
            wrong += " " + id(k) + " keeps a placeholder that misses it;";
    // The witnesses' links were never touched.
    for (int i = 0; i < 2; ++i) {
        if (X.WA[size_t(i)]->SourcePin() != X.SA[size_t(i)].get() ||
            X.WC[size_t(i)]->SourcePin() != X.SA[size_t(i)].get() ||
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

// What is wrong after a burst, or "".
std::string AfterBurst(TWorld& X)
{
    std::string wrong = LinkDisagreement(X);
    if (!wrong.empty())
        wrong = " the ends disagree:" + wrong;
    if (int64_t lost = LostSends(X))
        wrong += " " + std::to_string(lost) + " sends lost on links nobody touched;";
    if (int n = X.Relinked.Wrong.exchange(0))
        wrong += " " + std::to_string(n) +
            " links by name answered false and left the old link not carrying sends, or found no pin that stays;";
    if (int64_t after = BuffersAfterStops(X))
        wrong += " " + std::to_string(after) + " buffers heard after a stop;";
    const auto [weights, order] = X.WeightsNow();
    if (weights != X.Weights || order != X.Order)
        wrong += " cuts changed the other links' weights (" + std::to_string(weights[0]) + " " +
            std::to_string(weights[1]) + " " + std::to_string(weights[2]) + ", were " + std::to_string(X.Weights[0]) +
            " " + std::to_string(X.Weights[1]) + " " + std::to_string(X.Weights[2]) + ");";
    return wrong;
}

// Runs each call; holds a component's lock around one in four of those that send
// nothing themselves (a send gives up only its own pin's owners: the operations that
// send take those themselves), now and then a stop, as the program's components take
// when they cut.
void Call(TWorld& X, TThread& T, TOp AOp)
{
    IPNLockSection held;
    if (T.Coin(4) && SendsNothing(AOp)) {
        IPNLock* c = T.Any(X.Components).Get();
        held = T.Coin(4) ? c->StopLock() : c->WriteLock();
    }
    AOp(X, T);
}

// One run: its exit status (0, or the bits of what went wrong).
int RunOnce(unsigned ASeed)
{
    const int pinsBefore = AllPinsCount();
    int status = 0;
    {
        TWorld x;
        x.Make();
        const std::string wrong =
            RunPairBursts<TWorld>(x, RowsRun(), ASeed, AfterBurst, Call, EnvInt("PINS_EXERCISER_ROUNDS", 0));
        for (auto& s : x.SB)
            if (s->Running())
                s->Stop();
        if (!wrong.empty()) {
            std::fprintf(stderr, "exerciser, %s\n", wrong.c_str());
            status |= KWrong;
        }
    }
    // Every pin lets go of its links as it is freed; converters, placeholders and the state
    // go with them.
    if (AllPinsCount() != pinsBefore || ConvertersAlive != 0 || UnloadedPins::Count() != 0 ||
        TPNStateDispatcher::GetByName("SX", false)) {
        std::fprintf(stderr, "exerciser: %d pins, %d converters and %d placeholders left alive\n",
                     AllPinsCount() - pinsBefore, ConvertersAlive.load(), UnloadedPins::Count());
        status |= KLeftAlive;
    }
    return status;
}

// ---------------------------------------------------------------- the test

class PinExerciser : public PinTest {
protected:
    void SetUp() override
    {
        PinTest::SetUp();
        RegisterTypeConverter(TypeA, TypeC, TConverterAtoC::StaticClass());
    }
};

TEST_F(PinExerciser, EveryPairOfTheTableRunsWithoutHangCrashRaiseLostSendOrDisagreement)
{
    const unsigned first = unsigned(EnvInt("PINS_EXERCISER_SEED", 1));
    // A run takes about a second; the limit is far beyond it even under the thread
    // sanitizer on a loaded machine.
    RunWatchedTimes(
        "exerciser", EnvInt("PINS_EXERCISER_RUNS", 1), [&](int ARun) { return RunOnce(first + unsigned(ARun)); },
        [](int AStatus) {
            return std::string(AStatus & KWrong ? "a burst went wrong " : "") +
                (AStatus & KLeftAlive ? "pins left alive" : "");
        },
        WatchLimit("PINS_HANG_SECONDS", 120));
}

}  // namespace
}  // namespace dcs::pintest
