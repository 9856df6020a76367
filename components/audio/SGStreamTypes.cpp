/*
 * Stream pins for the signal-generator buffers and the table of their stream types. A source pin
 * sends each operation to its links and remembers the last start, the last resume (when it keeps
 * those) and the last stop, with a turn number for each start or stop. A link made later is
 * replayed what it missed, and every link hears the newest start or stop last. While a link is
 * being made it is marked pending, and buffers that other threads send to it are not delivered
 * until the replay ends; when the link runs through a format converter, the pin feeding that
 * converter does the replay and keeps the converter alive meanwhile. At start-up the module
 * registers type names, a send function, buffer makers and converters that turn integer, real and
 * complex buffers into bytes, reals or matrices, and plain values into strings.
 */
#include "components/audio/SGStreamTypes.h"

#include "components/audio/buffers/SGMatrixBuffer.h"
#include "components/audio/buffers/SGNumericBuffers.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace dcs {

// ---------------------------------------------------------------------- operations

namespace {

// Each buffer operation keeps the buffer's MakeCopy result, a view of its own, rather than the
// caller's pointer; a null buffer gives an empty pointer.
IntfPtr<ISGData> OwnView(ISGData* ABuffer) { return ABuffer ? ABuffer->MakeCopy() : IntfPtr<ISGData>(); }

// One send hands the same operation to every link. A receiver that writes to the buffer
// it got moves that view to a private copy; had the next receiver the same view, it would
// see that copy. So every link but the last gets a buffer operation with a view of its
// own; the last takes the operation itself, and a single link costs nothing extra.
IntfPtr<IPNNotifyOperation> ViewForLink(IPNNotifyOperation* AOperation, TPNNotifyState AState)
{
    // Only the exact class gets a new view: a class derived from TPNSuppliedBufferOperation, any
    // other operation, or one without a buffer goes to every link as it came. With three links,
    // the first two each get a new operation with a fresh view and the third gets the original.
    if (!AState.Contains(nsLastIteration) && AOperation &&
        typeid(*AOperation->Instance()) == typeid(TPNSuppliedBufferOperation)) {
        // The static_cast holds because the typeid compare has just matched the exact class.
        auto* b = static_cast<TPNSuppliedBufferOperation*>(AOperation->Instance());
        if (b->Buffer)
            return MakeOperation<TPNSuppliedBufferOperation>(b->Buffer.Get());
    }
    return IntfPtr<IPNNotifyOperation>(AOperation);
}

// Called inside the handler of the failed send; only powers of two are written.
void ReportDroppedBuffer(uint64_t ACount)
{
    // A count is a power of two when clearing its lowest set bit leaves nothing. For 4 (binary
    // 100), 4 & 3 is 0 and the line is written; for 6 (binary 110), 6 & 5 is 4 and it is skipped.
    // So drops 1, 2, 4, 8 and so on are reported, and the log grows only with the logarithm of the
    // count.
    if ((ACount & (ACount - 1)) != 0)
        return;
    std::string why = "unknown exception";
    // Rethrowing the exception now being handled is how a catch-all reaches its message; an
    // exception not derived from std::exception keeps the text set above.
    try {
        throw;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "stream source pin: a receiver failed, buffer dropped (%llu so far): %s\n",
                 static_cast<unsigned long long>(ACount), why.c_str());
}

}  // namespace

TPNSuppliedBufferOperation::TPNSuppliedBufferOperation(ISGData* ABuffer) : Buffer(OwnView(ABuffer)) {}

// The base takes the rate as a float; the double is kept beside it so that SGStreamSendFunction
// divides the full-precision value.
TPNStartSampleRateOperation::TPNStartSampleRateOperation(double ASampleRate)
    : TPNStartRateOperation(float(ASampleRate)), SampleRate(ASampleRate)
{
}

// ---------------------------------------------------------------------- source pin

TSGPNSourcePin::TSGPNSourcePin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, IntfPtr<IPNLock> AInputOwnerLock,
                               TSGOperationEvent AOperationEvent, int32_t AMaxConnections, TNotifyEvent AOnConnect)
    : TPNSourcePin(AOwner, std::move(AOwnerLock), std::move(AInputOwnerLock), AMaxConnections),
      FOnConnect(std::move(AOnConnect)), FOperationEvent(std::move(AOperationEvent))
{
    // The clock stream type and the universal buffer type each get their own handler; the typed
    // pins below add their own stream's IID to NotificationUniversal as well.
    AddType(IPNClockStream::IID, TPNSubmit::Of<&TSGPNSourcePin::NotificationClock>(this));
    AddType(SGUniversalBufferTypeID, TPNSubmit::Of<&TSGPNSourcePin::NotificationUniversal>(this));
}

bool TSGPNSourcePin::GetInterface(const TGUID& iid, void** obj)
{
    // IPNSGGenericStream is tried before the base pin's interfaces, so this pin answers a query
    // for it.
    return GetInterfaceOf<IPNSGGenericStream>(this, iid, obj) || TPNSourcePin::GetInterface(iid, obj);
}

TPNNotifyResult TSGPNSourcePin::SubmitBuffer(ISGData* ABuffer)
{
    try {
        // A receiver that throws costs only this buffer. The exception stops here, the drop is
        // counted and the caller gets an empty result, so the failure never reaches the code that
        // submits buffers.
        return Notify(MakeOperation<TPNSuppliedBufferOperation>(ABuffer).Get());
    } catch (...) {
        // fetch_add returns the count from before this drop, so the first drop reports 1.
        ReportDroppedBuffer(FDroppedBuffers.fetch_add(1, std::memory_order_relaxed) + 1);
        return {};
    }
}

// These go through Notify, so a stop empties what was remembered and becomes the last stop that
// later links are replayed.
void TSGPNSourcePin::Stop() { Notify(MakeOperation<TPNStopOperation>().Get()); }
void TSGPNSourcePin::EndStop() { Notify(MakeOperation<TPNEndStopOperation>().Get()); }
void TSGPNSourcePin::FileEndNoStop() { Notify(MakeOperation<TPNFileEndNoStopOperation>().Get()); }

TPNNotifyResult TSGPNSourcePin::Notify(IPNNotifyOperation* AOperation)
{
    // The counted reference is what the remembered slots store, so a start or stop outlives the
    // caller's temporary operation.
    IntfPtr<IPNNotifyOperation> hold(AOperation);
    // Buffers are nearly every send and never remembered: one exact type compare spares
    // them the three class searches below.
    if (AOperation && typeid(*AOperation->Instance()) == typeid(TPNSuppliedBufferOperation))
        return TPNSourcePin::Notify(AOperation);
    // Remembered before it goes out: a link made meanwhile hears it replayed, or sent, or
    // both, never neither.
    uint64_t turn = 0;
    // What each start or stop replaces, kept so it can be put back if sending throws: a start
    // saves only the old start, a stop saves every kind.
    IntfPtr<IPNNotifyOperation> before[roCount];
    {
        TPNCriticalSectionLock s(FCKDataSection);
        // A start replaces the remembered start and takes a new turn. A resume is remembered only
        // when the pin keeps resumes, and it takes no turn. A stop empties every remembered kind,
        // becomes the last stop and takes a turn. Any other operation leaves this state alone, and
        // turn stays 0.
        if (OperationAs<TPNStartOperation>(AOperation)) {
            before[roStart] = FRemembered[roStart];
            FRemembered[roStart] = hold;
            turn = ++FStartStopTurn;
        } else if (FRemembersResume && OperationAs<TPNSGResumeOperation>(AOperation)) {
            FRemembered[roResume] = hold;
        } else if (OperationAs<TPNStopOperation>(AOperation)) {
            for (int kind = 0; kind < roCount; ++kind)
                before[kind] = std::move(FRemembered[kind]);
            FLastStop = hold;
            turn = ++FStartStopTurn;
        }
    }
    TPNNotifyResult result;
    try {
        result = TPNSourcePin::Notify(AOperation);
    } catch (...) {
        // Not sent: what was remembered stands, unless another start or stop came since.
        TPNCriticalSectionLock s(FCKDataSection);
        // A turn still equal to this one means no start or stop came since, so putting the old
        // values back cannot hide a newer one. Example: a stop takes turn 7 and throws while
        // FStartStopTurn is still 7, so the start it cleared is restored; had another thread's
        // start taken turn 8 meanwhile, nothing would be put back.
        if (turn && FStartStopTurn == turn) {
            if (OperationAs<TPNStopOperation>(AOperation))
                for (int kind = 0; kind < roCount; ++kind)
                    FRemembered[kind] = std::move(before[kind]);
            else
                FRemembered[roStart] = std::move(before[roStart]);
        }
        // The exception still reaches the caller here, unlike in SubmitBuffer.
        throw;
    }
    // A start or stop that another thread sent meanwhile (or a receiver of this one) may
    // have reached some links before this one: whatever is remembered now goes out again,
    // so that every link hears last what a new link would be replayed.
    if (turn)
        SendAgainWhileTurned(nullptr, turn);
    return result;
}

void TSGPNSourcePin::SendAgainWhileTurned(TPNBasicPin* APin, uint64_t ATurn)
{
    // Repeats until no start or stop has taken a turn since the one last seen. Each pass sends the
    // newest remembered start, else the last stop, else a new stop, so a link never ends on an
    // older state. Example: this thread's start took turn 5, and another thread's stop took 6 and
    // reached some links first. On return FStartStopTurn is 6, so the stop goes to all links once
    // more, ATurn becomes 6, and the next pass returns.
    for (;;) {
        IntfPtr<IPNNotifyOperation> now;
        {
            TPNCriticalSectionLock s(FCKDataSection);
            if (FStartStopTurn == ATurn)
                return;
            ATurn = FStartStopTurn;
            // A stop empties the remembered start, so a start that is present is always newer than
            // FLastStop.
            now = FRemembered[roStart] ? FRemembered[roStart] : FLastStop;
        }
        // This happens when a turn was taken but nothing is remembered now, for example after a
        // failed start restored an empty slot.
        if (!now)
            now = MakeOperation<TPNStopOperation>();
        // Resends go through NotifyLink or the base class and never back into Notify, so a resend
        // takes no turn and remembers nothing.
        if (APin)
            NotifyLink(APin, now.Get());
        else
            TPNSourcePin::Notify(now.Get());
    }
}

IntfPtr<IPNNotifyOperation> TSGPNSourcePin::Remembered(TRemembered AKind, uint64_t* ATurn)
{
    TPNCriticalSectionLock s(FCKDataSection);
    // The operation and the turn are read under one section, so the caller knows the operation was
    // current at that turn.
    if (ATurn)
        *ATurn = FStartStopTurn;
    return FRemembered[AKind];
}

bool TSGPNSourcePin::IsLinkPending(IPNStream* AHandler, bool AForAnotherThread)
{
    // The atomic count lets every buffer skip the section while no link is pending.
    if (FPendingCount.load(std::memory_order_acquire) == 0)
        return false;
    const std::thread::id me = std::this_thread::get_id();
    TPNCriticalSectionLock s(FCKDataSection);
    // With AForAnotherThread, the calling thread's own entries do not count. The thread replaying
    // to a new link gets through, while buffers from other threads are not delivered to that sink.
    return std::any_of(FPendingLinks.begin(), FPendingLinks.end(), [&](const TPendingLink& p) {
        return p.Sink == AHandler && !(AForAnotherThread && p.Thread == me);
    });
}

void TSGPNSourcePin::SetLinkPending(TPNBasicPin* APin, bool APending)
{
    auto* h = static_cast<IPNStream*>(APin);
    const std::thread::id me = std::this_thread::get_id();
    std::vector<THeldOutput> released;
    {
        TPNCriticalSectionLock s(FCKDataSection);
        // Entries are counted, not flags: a sink made pending twice stays pending until both
        // entries are let go.
        if (APending) {
            FPendingLinks.push_back({h, me});
            FPendingCount.fetch_add(1, std::memory_order_release);
            return;
        }
        // This thread's own, else another's: a converter's output is let go of by the
        // thread that lets go of the last pending link of the output feeding it.
        auto sink = [h](const TPendingLink& p) { return p.Sink == h; };
        auto it = std::find_if(FPendingLinks.begin(), FPendingLinks.end(),
                               [h, me](const TPendingLink& p) { return p.Sink == h && p.Thread == me; });
        if (it == FPendingLinks.end())
            it = std::find_if(FPendingLinks.begin(), FPendingLinks.end(), sink);
        if (it == FPendingLinks.end())
            return;
        FPendingLinks.erase(it);
        FPendingCount.fetch_sub(1, std::memory_order_release);
        // Another entry for the same sink keeps its held converters.
        if (std::any_of(FPendingLinks.begin(), FPendingLinks.end(), sink))
            return;
        // Walking from the end means an erase never shifts an index that is still to be visited.
        for (size_t i = FHeldOutputs.size(); i-- > 0;)
            if (FHeldOutputs[i].Sink == h) {
                released.push_back(std::move(FHeldOutputs[i]));
                FHeldOutputs.erase(FHeldOutputs.begin() + long(i));
            }
    }
    // This runs outside the section, because the converter's output pin takes its own section when
    // it lets go of the sink.
    for (THeldOutput& held : released) {
        // This lets go of the entry that the converter output's own AddLink made for the sink.
        static_cast<TSGPNSourcePin*>(held.Converter->Converter()->OutputPin())->SetLinkPending(APin, false);
        // The last reference frees the converter, which waits for the link changes of
        // this thread to end.
        AfterLinkChange([converter = std::move(held.Converter)]() {});
    }
}

TSGPNSourcePin* TSGPNSourcePin::ConverterFeed()
{
    TPNFormatConverter* c = ConverterOfPin(this);
    // Non-null only when this pin is the output of a converter that has an input pin fed by
    // another source pin of this class.
    if (!c || c->OutputPin() != this || !c->InputPin())
        return nullptr;
    return dynamic_cast<TSGPNSourcePin*>(c->InputPin()->SourcePin());
}

bool TSGPNSourcePin::HoldForReplay(TPNBasicPin* APin, TSGPNSourcePin* AOutput)
{
    IntfPtr<IPNFormatConverter> converter = TPNFormatConverter::HoldIfAlive(ConverterOfPin(AOutput));
    // A converter that can no longer be held gives false, and the converter's output then replays
    // to the sink itself.
    if (!converter)
        return false;
    TPNCriticalSectionLock s(FCKDataSection);
    // The hold is taken only while this pin has the sink pending, that is, while it is itself
    // making the converted link and will replay to it.
    if (!std::any_of(FPendingLinks.begin(), FPendingLinks.end(),
                     [APin](const TPendingLink& p) { return p.Sink == static_cast<IPNStream*>(APin); }))
        return false;
    // The held reference keeps the converter, and with it its output pin, alive until the last
    // pending entry here for that sink is let go.
    FHeldOutputs.push_back({static_cast<IPNStream*>(APin), std::move(converter)});
    return true;
}

void TSGPNSourcePin::AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin)
{
    // The link is pending before it is listed, so a buffer that another thread sends between
    // listing and replay is not delivered ahead of the start.
    SetLinkPending(APin, true);
    // A converter's output links the sink while the output feeding the converter makes its
    // link to it: that output replays to the sink through this pin, and lets the link
    // go from pending once it has.
    TSGPNSourcePin* feed = ConverterFeed();
    const bool replayedByFeed = feed && feed->HoldForReplay(APin, this);
    // When the feed replays, no pin is handed on here: this pin's entry stays until the feed's
    // SetLinkPending lets it go.
    TPendingUntilEnd end {this, replayedByFeed ? nullptr : APin};
    TPNSourcePin::AddLink(APin, ANotifyAfterPin);
    TNotifyEvent onConnect;
    {
        TPNCriticalSectionLock s(FCKDataSection);
        // FOnConnect is copied under the section and called outside it.
        onConnect = FOnConnect;
    }
    // The feed sends the start to the sink by way of this converter, so nothing is replayed here.
    if (replayedByFeed) {
        if (onConnect)
            onConnect(this);
        return;
    }
    // The caller links under this pin's write section: no section of it is held while the
    // new link hears what it missed. Each is read as it is sent, as a stop may come
    // between them.
    uint64_t turn;
    {
        IPNLockSection u = UnlockAll();
        // Replay hands back the turn it read along with the start, even when no start is
        // remembered, so a start or stop that comes later is still caught below.
        turn = Replay(APin, roStart);
    }
    // The connect event runs between the replayed start and the resume.
    if (onConnect)
        onConnect(this);
    IPNLockSection u = UnlockAll();
    if (FRemembersResume)
        Replay(APin, roResume);
    // The start read may have gone out after a stop that another thread sent the link.
    SendAgainWhileTurned(APin, turn);
}

uint64_t TSGPNSourcePin::Replay(TPNBasicPin* APin, TRemembered AKind)
{
    uint64_t turn;
    // An empty IntfPtr tests false, so nothing is sent but the turn is still returned.
    if (IntfPtr<IPNNotifyOperation> remembered = Remembered(AKind, &turn))
        NotifyLink(APin, remembered.Get());
    return turn;
}

TPNNotifyResult TSGPNSourcePin::NotifyLink(TPNBasicPin* APin, IPNNotifyOperation* AOperation)
{
    IntfPtr<IPNFormatConverter> converter;
    {
        IPNLockSection r = ReadLock();
        // An entry whose connection pin is not APin itself runs through a converter. The operation
        // is then sent from the converter's output pin, taking the same path as the link's
        // buffers.
        if (const TPNPinEntry* e = FLinks.Find(APin); e && e->ConnectionPin != APin)
            converter = e->Converter;
    }
    // If that output pin is not one of these source pins, the operation goes straight to APin.
    if (converter)
        if (auto* out = dynamic_cast<TSGPNSourcePin*>(converter->Converter()->OutputPin()))
            return out->NotifyPin(APin, AOperation);
    return NotifyPin(APin, AOperation);
}

bool TSGPNSourcePin::InternalConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    TPNLinkSection link;
    // The output feeding this converter's output sends the sink its starts itself.
    TSGPNSourcePin* feed = ConverterFeed();
    // The feed has this sink pending only while it is making the converted link itself, and it
    // will replay to it.
    const bool replayedByFeed = feed && AOtherPin && feed->IsLinkPending(static_cast<IPNStream*>(AOtherPin));
    // A link made here waits for its second start too; one that is there already (with
    // this after-pin) hears the start again, between the buffers it is hearing anyway.
    const bool pending = AOtherPin && !replayedByFeed && !IsConnectedToAfter(AOtherPin, ANotifyAfterPin);
    // The link is pending only if it is new: a link that already has this after-pin keeps
    // receiving buffers.
    if (pending)
        SetLinkPending(AOtherPin, true);
    TPendingUntilEnd end {this, pending ? AOtherPin : nullptr};
    bool result = TPNSourcePin::InternalConnectAfter(AOtherPin, ANotifyAfterPin);
    TNotifyEvent onConnect;
    {
        TPNCriticalSectionLock s(FCKDataSection);
        onConnect = FOnConnect;
    }
    if (onConnect)
        onConnect(this);
    // An existing link also hears the remembered start again here, and any later turn is caught as
    // in AddLink.
    if (AOtherPin && !replayedByFeed)
        SendAgainWhileTurned(AOtherPin, Replay(AOtherPin, roStart));
    return result;
}

void TSGPNSourcePin::RemoveLink(TPNBasicPin* APin, bool AKeepPlaceholder)
{
    bool linked;
    IntfPtr<IPNFormatConverter> converter;
    {
        IPNLockSection r = ReadLock();
        // A null pin or an unlisted one gets no stop, only the base removal.
        const TPNPinEntry* e = APin ? FLinks.Find(APin) : nullptr;
        linked = e;
        if (e && e->ConnectionPin != APin)
            converter = e->Converter;
    }
    // A converter's output is cut from the sink when the source that feeds the converter
    // drops that converted link; that source's stop has just passed through, and a
    // second one would reach the sink.
    if (linked)
        if (TPNFormatConverter* c = ConverterOfPin(this))
            if (auto* feed = dynamic_cast<TPNSourcePin*>(c->InputPin()->SourcePin()))
                if (feed->IsConnectedByConverterTo(APin))
                    linked = false;
    if (linked) {
        // A converted link is stopped and cut by the converter's output. A direct link hears the
        // stop with this pin's sections released, while it is still listed.
        if (auto* out = converter ? dynamic_cast<TSGPNSourcePin*>(converter->Converter()->OutputPin()) : nullptr) {
            out->StopAndCut(APin);
        } else {
            // The link is still listed, so the stop reaches the sink; no section of this
            // pin is held while it does.
            IPNLockSection u = UnlockAll();
            NotifyPin(APin, MakeOperation<TPNStopOperation>().Get());
        }
    }
    // Every path ends with the base removal, including the one where StopAndCut has already cut
    // the converter output's link.
    TPNSourcePin::RemoveLink(APin, AKeepPlaceholder);
}

void TSGPNSourcePin::StopAndCut(TPNBasicPin* APin)
{
    // The buffers that reach APin through the converter may come over another link of
    // the output feeding it, which shares the converter: this pin's own link to APin is
    // quieted, so that none comes after the stop.
    TPNFlightRef flight = LinkFlight(APin);
    TPNLinkQuiet quiet(flight);
    // A link this thread cannot quiet gets neither a stop nor a removal from here.
    if (!quiet)
        return;  // cut by another thread meanwhile
    // Claimed already by the cut of the output feeding the converter, with the deliveries
    // running then still running: they end before the stop.
    flight->WaitIdle();
    {
        IPNLockSection u = UnlockAll();
        NotifyPin(APin, MakeOperation<TPNStopOperation>().Get());
    }
    // The removal happens while the link is still quiet, so nothing reaches it between the stop
    // and the cut.
    TPNSourcePin::RemoveLink(APin, false);
}

TPNNotifyResult TSGPNSourcePin::NotificationClock(IPNStream* Handler, const TGUID* DataTypeID,
                                                  IPNNotifyOperation* Operation, TPNNotifyState State)
{
    // The clock stream's result is not passed back: the sender always gets an empty result.
    DeliverThrough<IPNClockStream>(Handler, DataTypeID, Operation, State);
    return {};
}

TPNNotifyResult TSGPNSourcePin::NotificationUniversal(IPNStream* Handler, const TGUID* DataTypeID,
                                                      IPNNotifyOperation* Operation, TPNNotifyState State)
{
    // The new link has had the remembered start from AddLink.
    if (State.Contains(nsNewLink))
        return {};
    // Supplied operations for a sink pending for another thread are dropped, not queued; starts,
    // stops and other operations still reach it.
    if (IsLinkPending(Handler, true) && OperationAs<TPNSuppliedOperation>(Operation))
        return {};
    // A generic SG stream is preferred to a plain data stream; a handler with neither goes to
    // NotificationOther, which here returns an empty result.
    if (auto* s = StreamAs<IPNSGGenericStream>(Handler))
        return s->NotifyStream(DataTypeID, ViewForLink(Operation, State).Get(), State);
    if (auto* s = StreamAs<IPNDataStream>(Handler))
        return s->NotifyStream(DataTypeID, ViewForLink(Operation, State).Get(), State);
    return NotificationOther(Handler, DataTypeID, Operation, State);
}

TPNNotifyResult TSGPNSourcePin::NotificationOther(IPNStream*, const TGUID*, IPNNotifyOperation*, TPNNotifyState)
{
    return {};
}

TPNNotifyResult TSGPNSourcePin::DispatchData(const TGUID* DataTypeID, IPNNotifyOperation* Operation,
                                             TPNNotifyState State)
{
    // Without an event, every operation gets an empty result.
    return FOperationEvent ? FOperationEvent(this, DataTypeID, Operation, State) : TPNNotifyResult {};
}

// ------------------------------------------------------------------------ sink pin

TSGPNSinkPin::TSGPNSinkPin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, TSGOperationEvent AOperationEvent,
                           TNotifyEvent AOnConnect, TNotifyEvent AOnDisconnect)
    : TPNSinkPin(AOwner, std::move(AOwnerLock)), FOperationEvent(std::move(AOperationEvent)),
      FOnConnect(std::move(AOnConnect)), FOnDisconnect(std::move(AOnDisconnect))
{
    FIgnoreUpstream = true;
    // Only the universal type is set here; each typed sink adds its own stream's IID.
    AddType(SGUniversalBufferTypeID, TPNSubmit::Of<&TSGPNSinkPin::NotificationUniversal>(this));
}

bool TSGPNSinkPin::GetInterface(const TGUID& iid, void** obj)
{
    return GetInterfaceOf<IPNSGGenericStream>(this, iid, obj) || TPNSinkPin::GetInterface(iid, obj);
}

TPNNotifyResult TSGPNSinkPin::DispatchData(const TGUID* DataTypeID, IPNNotifyOperation* Operation, TPNNotifyState State)
{
    return FOperationEvent ? FOperationEvent(this, DataTypeID, Operation, State) : TPNNotifyResult {};
}

void TSGPNSinkPin::AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin)
{
    // FOnConnect runs only after the base link is made, and it is not copied under a section as it
    // is on the source pin.
    TPNSinkPin::AddLink(APin, ANotifyAfterPin);
    if (FOnConnect)
        FOnConnect(this);
}

void TSGPNSinkPin::BeforeDisconnect()
{
    // The event runs after the base pin's own disconnect work.
    TPNSinkPin::BeforeDisconnect();
    if (FOnDisconnect)
        FOnDisconnect(this);
}

TPNNotifyResult TSGPNSinkPin::MasterPump(TObject* ASender)
{
    // The sender travels inside the operation to the pin's receivers.
    return Notify(MakeOperation<TPNMasterPumpOperation>(ASender).Get());
}

TPNNotifyResult TSGPNSinkPin::NotificationUniversal(IPNStream* Handler, const TGUID* DataTypeID,
                                                    IPNNotifyOperation* Operation, TPNNotifyState State)
{
    // A new link's first send is ignored here, as on the source pin.
    if (State.Contains(nsNewLink))
        return {};
    return DeliverThrough<IPNSGGenericStream>(Handler, DataTypeID, Operation, State);
}

// ---------------------------------------------------------------------- typed pins

#define DCS_SG_TYPED_SOURCE_IMPL(Name, Stream)                                                                         \
    Name::Name(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, IntfPtr<IPNLock> AInputOwnerLock,                      \
               TSGOperationEvent AOperationEvent)                                                                      \
        : TSGPNSourcePin(AOwner, std::move(AOwnerLock), std::move(AInputOwnerLock), std::move(AOperationEvent), -1,    \
                         nullptr)                                                                                      \
    {                                                                                                                  \
        AddType(Stream::IID,                                                                                           \
                TPNSubmit::Of<&TSGPNSourcePin::NotificationUniversal>(static_cast<TSGPNSourcePin*>(this)));            \
    }                                                                                                                  \
    bool Name::GetInterface(const TGUID& iid, void** obj)                                                              \
    {                                                                                                                  \
        return GetInterfaceOf<Stream>(this, iid, obj) || TSGPNSourcePin::GetInterface(iid, obj);                       \
    }

// Typed sinks get no connect or disconnect events; typed sources take -1 as their connection limit
// and no connect event.
#define DCS_SG_TYPED_SINK_IMPL(Name, Stream)                                                                           \
    Name::Name(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, TSGOperationEvent AOperationEvent)                     \
        : TSGPNSinkPin(AOwner, std::move(AOwnerLock), std::move(AOperationEvent), nullptr, nullptr)                    \
    {                                                                                                                  \
        AddType(Stream::IID, TPNSubmit::Of<&TSGPNSinkPin::NotificationUniversal>(static_cast<TSGPNSinkPin*>(this)));   \
    }                                                                                                                  \
    bool Name::GetInterface(const TGUID& iid, void** obj)                                                              \
    {                                                                                                                  \
        return GetInterfaceOf<Stream>(this, iid, obj) || TSGPNSinkPin::GetInterface(iid, obj);                         \
    }

// Each line defines a pin's constructor and GetInterface: its stream's IID is answered before the
// general SG interfaces and is routed to the shared universal handler.
DCS_SG_TYPED_SOURCE_IMPL(TSGPNBinarySourcePin, IPNSGBinaryStream)
DCS_SG_TYPED_SOURCE_IMPL(TSGPNIntegerSourcePin, IPNSGIntegerStream)
DCS_SG_TYPED_SOURCE_IMPL(TSGPNRealMatrixSourcePin, IPNSGRealMatrixStream)
DCS_SG_TYPED_SINK_IMPL(TSGPNIntegerSinkPin, IPNSGIntegerStream)
DCS_SG_TYPED_SINK_IMPL(TSGPNRealSinkPin, IPNSGRealStream)
DCS_SG_TYPED_SINK_IMPL(TSGPNComplexSinkPin, IPNSGComplexStream)

#undef DCS_SG_TYPED_SOURCE_IMPL
#undef DCS_SG_TYPED_SINK_IMPL

TSGPNRealSourcePin::TSGPNRealSourcePin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock,
                                       IntfPtr<IPNLock> AInputOwnerLock, TSGOperationEvent AOperationEvent,
                                       bool AUseFloat)
    : TSGPNSourcePin(AOwner, std::move(AOwnerLock), std::move(AInputOwnerLock), std::move(AOperationEvent), -1, nullptr)
{
    // With AUseFloat, the pin also serves float-stream links, which get only the last value of
    // each buffer.
    if (AUseFloat)
        AddType(IPNFloatStream::IID, TPNSubmit::Of<&TSGPNRealSourcePin::NotificationSingle>(this));
    AddType(IPNSGRealStream::IID,
            TPNSubmit::Of<&TSGPNSourcePin::NotificationUniversal>(static_cast<TSGPNSourcePin*>(this)));
}

bool TSGPNRealSourcePin::GetInterface(const TGUID& iid, void** obj)
{
    return GetInterfaceOf<IPNSGRealStream>(this, iid, obj) || TSGPNSourcePin::GetInterface(iid, obj);
}

TPNNotifyResult TSGPNRealSourcePin::NotificationSingle(IPNStream* Handler, const TGUID* DataTypeID,
                                                       IPNNotifyOperation* Operation, TPNNotifyState State)
{
    if (State.Contains(nsNewLink))
        return {};
    auto* op = OperationAs<TPNSuppliedBufferOperation>(Operation);
    // Starts, stops and operations without a buffer give such links nothing.
    if (!op || !op->Buffer)
        return {};
    // An empty buffer has no last value to pass on, and a buffer of another kind none
    // that could be read as a real.
    IntfPtr<ISGRealBuffer> real;
    if (!Supports(op->Buffer, real) || real->GetSize() == 0)
        return {};
    // Example: for a buffer holding 0.5, 1.25 and 3.0, the size is 3, item 2 is read, and 3.0 is
    // sent.
    double last = real->GetItem(int(real->GetSize() - 1));
    // A real stream is tried first; a float stream gets the value narrowed to float.
    if (auto* s = StreamAs<IPNRealStream>(Handler))
        s->NotifyStream(DataTypeID, MakeOperation<TPNSuppliedRealOperation>(last).Get(), State);
    else if (auto* f = StreamAs<IPNFloatStream>(Handler))
        f->NotifyStream(DataTypeID, MakeOperation<TPNSuppliedSingleOperation>(float(last)).Get(), State);
    return {};
}

TSGPNStringSourcePin::TSGPNStringSourcePin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock,
                                           IntfPtr<IPNLock> AInputOwnerLock, TSGOperationEvent AOperationEvent)
    : TSGPNSourcePin(AOwner, std::move(AOwnerLock), std::move(AInputOwnerLock), std::move(AOperationEvent), -1, nullptr)
{
    // The plain string type has its own handler, separate from the SG string stream, which takes
    // the universal path.
    AddType(PNStringTypeID, TPNSubmit::Of<&TSGPNStringSourcePin::NotificationString>(this));
    AddType(IPNSGStringStream::IID,
            TPNSubmit::Of<&TSGPNSourcePin::NotificationUniversal>(static_cast<TSGPNSourcePin*>(this)));
}

bool TSGPNStringSourcePin::GetInterface(const TGUID& iid, void** obj)
{
    return GetInterfaceOf<IPNSGStringStream>(this, iid, obj) || TSGPNSourcePin::GetInterface(iid, obj);
}

TPNNotifyResult TSGPNStringSourcePin::NotificationString(IPNStream* Handler, const TGUID* DataTypeID,
                                                         IPNNotifyOperation* Operation, TPNNotifyState State)
{
    // Only supplied values reach plain string links; starts, stops and a new link's first send do
    // not.
    if (State.Contains(nsNewLink) || !OperationAs<TPNSuppliedOperation>(Operation) || !Handler)
        return {};
    // The plain string stream has no interface of its own: a receiver that takes the type
    // receives through its basic stream.
    void* p = nullptr;
    if (Handler->QueryInterface(PNStringTypeID, &p) != S_OK)
        return {};
    DeliverThrough<IPNBasicStream>(Handler, DataTypeID, Operation, State);
    return {};
}

// ------------------------------------------------------------ send function, table

TPNNotifyResult SGStreamSendFunction(TPNPin*, IPNStream* Handler, const TGUID* DataTypeID,
                                     IPNNotifyOperation* Operation, TPNNotifyState State)
{
    if (State.Contains(nsNewLink))
        return {};
    // Sample-rate starts are rescaled for each stream. With 48000, a real stream hears 6000 and an
    // integer stream 12000; a handler that supports both is treated as real, because that is
    // tested first. Other streams and other operations go on unchanged.
    if (auto* start = OperationAs<TPNStartSampleRateOperation>(Operation)) {
        if (auto* s = StreamAs<IPNSGRealStream>(Handler))
            return s->NotifyStream(DataTypeID, MakeOperation<TPNStartSampleRateOperation>(start->SampleRate / 8).Get(),
                                   State);
        if (auto* s = StreamAs<IPNSGIntegerStream>(Handler))
            return s->NotifyStream(DataTypeID, MakeOperation<TPNStartSampleRateOperation>(start->SampleRate / 4).Get(),
                                   State);
    }
    // ViewForLink gives every link but the last a buffer view of its own.
    return DeliverThrough<IPNSGGenericStream>(Handler, DataTypeID, ViewForLink(Operation, State).Get(), State);
}

namespace {

std::mutex& TableSection()
{
    // Function-local statics are built on first use, so registering during another module's
    // start-up does not depend on the order in which modules start.
    static std::mutex m;
    return m;
}

std::vector<TSGPNStreamTypeEntry>& Table()
{
    static std::vector<TSGPNStreamTypeEntry> t;
    return t;
}

}  // namespace

void RegisterSLStreamType(const TGUID& AID, int32_t ASampleSize, TSGPNCreateBufferFunction ACreate,
                          TSGPNUpdateBufferFunction AUpdate)
{
    std::lock_guard g(TableSection());
    TSGPNStreamTypeEntry e {AID, ASampleSize, std::move(ACreate), std::move(AUpdate)};
    // An ID registered again replaces its entry in place, so there is one entry per ID and it
    // keeps its position.
    for (auto& x : Table())
        if (x.TypeID == AID) {
            x = std::move(e);
            return;
        }
    Table().push_back(std::move(e));
}

bool FindSLStreamType(const TGUID& AID, TSGPNStreamTypeEntry& AEntry)
{
    std::lock_guard g(TableSection());
    for (auto& x : Table())
        if (x.TypeID == AID) {
            // The entry is copied out under the lock, so the caller's copy outlives a later
            // replace or clear.
            AEntry = x;
            return true;
        }
    return false;
}

void ClearSLStreamTypes()
{
    std::lock_guard g(TableSection());
    Table().clear();
}

namespace {

IntfPtr<ISGData> CreateByteBuffer(uint32_t ACount) { return IntfPtr<ISGData>(new TSGBlockBuffer(ACount)); }
IntfPtr<ISGData> CreateRealBuffer(uint32_t ACount) { return IntfPtr<ISGData>(TSGRealBuffer::CreateSize(ACount).Get()); }
IntfPtr<ISGData> CreateIntegerBuffer(uint32_t ACount)
{
    return IntfPtr<ISGData>(TSGIntegerBuffer::CreateSize(ACount).Get());
}
IntfPtr<ISGData> CreateComplexBuffer(uint32_t ACount)
{
    return IntfPtr<ISGData>(TSGComplexBuffer::CreateSize(ACount).Get());
}

void UpdateNothing(ISGData*, IPNNotifyOperation*) {}

}  // namespace

void RegisterSGStreamTypes()
{
    RegisterStreamTypeName(IPNSGBinaryStream::IID, "SG binary buffer");
    RegisterStreamTypeName(IPNSGRealStream::IID, "SG real buffer");
    RegisterStreamTypeName(IPNSGIntegerStream::IID, "SG integer buffer");
    RegisterStreamTypeName(IPNSGComplexStream::IID, "SG complex buffer");
    RegisterStreamTypeName(SGUniversalBufferTypeID, "SG Universal buffer");
    RegisterStreamTypeName(IPNSGChannelStream::IID, "SG Generic buffer");
    RegisterStreamTypeName(SGPairedBuffersTypeID, "SG Paired Buffers");
    RegisterStreamTypeName(IPNSGStringStream::IID, "SG String");
    RegisterStreamTypeName(IPNSGRealMatrixStream::IID, "SG Real Matrix");
    RegisterStreamTypeName(SGUserControlTypeID, "User control");

    // The universal and user-control types get no send function here.
    for (const TGUID& id :
         {IPNSGBinaryStream::IID, IPNSGRealStream::IID, IPNSGIntegerStream::IID, IPNSGComplexStream::IID,
          IPNSGStringStream::IID, IPNSGChannelStream::IID, SGPairedBuffersTypeID, IPNSGRealMatrixStream::IID})
        RegisterStreamTypeSendFunction(id, &SGStreamSendFunction);

    // The sample sizes are 1, 1, 8, 4 and 16. The channel and binary streams share the byte buffer
    // maker, and no type has an update step.
    RegisterSLStreamType(IPNSGChannelStream::IID, 1, &CreateByteBuffer, &UpdateNothing);
    RegisterSLStreamType(IPNSGBinaryStream::IID, 1, &CreateByteBuffer, &UpdateNothing);
    RegisterSLStreamType(IPNSGRealStream::IID, 8, &CreateRealBuffer, &UpdateNothing);
    RegisterSLStreamType(IPNSGIntegerStream::IID, 4, &CreateIntegerBuffer, &UpdateNothing);
    RegisterSLStreamType(IPNSGComplexStream::IID, 16, &CreateComplexBuffer, &UpdateNothing);

    // Each call names the input type, the output type and the class built to convert between them.
    RegisterTypeConverter(IPNSGIntegerStream::IID, IPNSGBinaryStream::IID,
                          TSGPNIntToBinaryFormatConverter::StaticClass());
    RegisterTypeConverter(IPNSGRealStream::IID, IPNSGBinaryStream::IID,
                          TSGPNRealToBinaryFormatConverter::StaticClass());
    RegisterTypeConverter(IPNSGComplexStream::IID, IPNSGBinaryStream::IID,
                          TSGPNComplexToBinaryFormatConverter::StaticClass());
    RegisterTypeConverter(IPNSGIntegerStream::IID, IPNSGRealStream::IID, TSGPNIntToRealFormatConverter::StaticClass());
    RegisterTypeConverter(IPNDateTimeStream::IID, IPNSGStringStream::IID,
                          TSGPNTimeToStringFormatConverter::StaticClass());
    RegisterTypeConverter(IPNIntegerStream::IID, IPNSGStringStream::IID,
                          TSGPNIntegerToStringFormatConverter::StaticClass());
    RegisterTypeConverter(IPNRealStream::IID, IPNSGStringStream::IID, TSGPNRealToStringFormatConverter::StaticClass());
    RegisterTypeConverter(IPNSGRealStream::IID, IPNSGRealMatrixStream::IID,
                          TSGPNRealToRealMatrixFormatConverter::StaticClass());
}

namespace {
// The module's start-up; the table empties itself at shutdown.
const bool GSGTypesRegistered = (RegisterSGStreamTypes(), true);
}  // namespace

// ---------------------------------------------------------------------- converters

void MakeSGConverterPins(TPNFormatConverter* AConverter, TPNSinkPin*& AInput, TPNSourcePin*& AOutput,
                         const std::function<TSGPNSinkPin*(TSGOperationEvent)>& AMakeInput,
                         const std::function<TSGPNSourcePin*(TSGOperationEvent)>& AMakeOutput,
                         std::function<IntfPtr<ISGData>(ISGData*)> AConvert)
{
    // The output is made first because the input's event sends through it; what reaches the output
    // pin itself is handed to the converter's OutputPinNotify.
    TSGPNSourcePin* out = AMakeOutput([AConverter](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Operation,
                                                   TPNNotifyState) { return AConverter->OutputPinNotify(Operation); });
    AOutput = out;
    AInput = AMakeInput([out, AConvert = std::move(AConvert)](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Operation,
                                                              TPNNotifyState) {
        auto* b = OperationAs<TPNSuppliedBufferOperation>(Operation);
        // Without a conversion function, or for a buffer operation without a buffer, the operation
        // passes on as it came.
        if (b && AConvert && b->Buffer) {
            // A buffer the conversion cannot take (another kind than the link's type)
            // is dropped rather than sent on as something it is not.
            IntfPtr<ISGData> converted = AConvert(b->Buffer.Get());
            if (!converted)
                return TPNNotifyResult {};
            // The converted buffer goes out as a new operation through the output's Notify, so the
            // output's links get the converted data and their own views.
            return out->Notify(MakeOperation<TPNSuppliedBufferOperation>(converted.Get()).Get());
        }
        // Starts, stops and other operations go through the output's Notify, so the output
        // remembers them and replays them to its own later links.
        return out->Notify(Operation);
    });
}

namespace {

// Every buffer is accepted and viewed as bytes.
IntfPtr<ISGData> ByteView(ISGData* ABuffer) { return IntfPtr<ISGData>(TSGBlockBuffer::CreateUniversal(ABuffer).Get()); }

IntfPtr<ISGData> IntegersAsReals(ISGData* ABuffer)
{
    IntfPtr<ISGIntegerBuffer> ints;
    // A buffer of another kind gives an empty result, which the converter's input drops.
    if (!Supports(ABuffer, ints))
        return {};
    return IntfPtr<ISGData>(TSGRealBuffer::CreateIntegerData(ints->Read(), ints->GetSize()).Get());
}

IntfPtr<ISGData> RealsAsMatrix(ISGData* ABuffer)
{
    IntfPtr<ISGRealBuffer> real;
    if (!Supports(ABuffer, real))
        return {};
    // The check only filters; the original buffer, not the queried interface, is handed to the
    // matrix maker.
    return IntfPtr<ISGData>(TSGRealMatrixBuffer::CreateUniversal(ABuffer).Get());
}

// The plain value sinks pass on supplied values only; each becomes a supplied string.
template <class TIn, class TValue>
void MakeStringConverter(TPNFormatConverter* AConverter, const IntfPtr<IPNLock>& ALock, TPNSinkPin*& AIn,
                         TPNSourcePin*& AOut, std::string (*AText)(TValue))
{
    // The output is made first for the same reason as in MakeSGConverterPins, and its event goes
    // to the converter.
    auto* out =
        Create<TSGPNStringSourcePin>(AConverter, ALock, IntfPtr<IPNLock>(),
                                     [AConverter](TPNBasicPin*, const TGUID*, IPNNotifyOperation* Operation,
                                                  TPNNotifyState) { return AConverter->OutputPinNotify(Operation); });
    AOut = out;
    // The input's event gets each plain value and sends its text as a supplied string through the
    // output's Notify.
    AIn = Create<TIn>(
        AConverter, ALock,
        [out, AText](TPNPin*, TValue v) { out->Notify(MakeOperation<TPNSuppliedStringOperation>(AText(v)).Get()); },
        nullptr);
}

std::string TimeText(TDateTime v) { return DateTimeToStr(v); }
std::string IntegerText(int32_t v) { return IntToStr(v); }
std::string RealText(double v) { return FloatToStr(v); }

}  // namespace

TSGPNIntToBinaryFormatConverter::TSGPNIntToBinaryFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    // The pin makers fill in both pins, which SetPins then installs on the converter.
    MakeSGConverterPinsOf<TSGPNIntegerSinkPin, TSGPNBinarySourcePin>(this, in, out, &ByteView);
    SetPins(in, out);
}

TSGPNRealToBinaryFormatConverter::TSGPNRealToBinaryFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    MakeSGConverterPinsOf<TSGPNRealSinkPin, TSGPNBinarySourcePin>(this, in, out, &ByteView);
    SetPins(in, out);
}

TSGPNComplexToBinaryFormatConverter::TSGPNComplexToBinaryFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    MakeSGConverterPinsOf<TSGPNComplexSinkPin, TSGPNBinarySourcePin>(this, in, out, &ByteView);
    SetPins(in, out);
}

TSGPNIntToRealFormatConverter::TSGPNIntToRealFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    MakeSGConverterPinsOf<TSGPNIntegerSinkPin, TSGPNRealSourcePin>(this, in, out, &IntegersAsReals, true);
    SetPins(in, out);
}

TSGPNRealToRealMatrixFormatConverter::TSGPNRealToRealMatrixFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    MakeSGConverterPinsOf<TSGPNRealSinkPin, TSGPNRealMatrixSourcePin>(this, in, out, &RealsAsMatrix);
    SetPins(in, out);
}

TSGPNTimeToStringFormatConverter::TSGPNTimeToStringFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    // Both string pins share the converter's own lock.
    MakeStringConverter<TPNDateTimeSinkPin, TDateTime>(this, Lock(), in, out, &TimeText);
    SetPins(in, out);
}

TSGPNIntegerToStringFormatConverter::TSGPNIntegerToStringFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    MakeStringConverter<TPNIntegerSinkPin, int32_t>(this, Lock(), in, out, &IntegerText);
    SetPins(in, out);
}

TSGPNRealToStringFormatConverter::TSGPNRealToStringFormatConverter()
{
    TPNSinkPin* in;
    TPNSourcePin* out;
    MakeStringConverter<TPNRealSinkPin, double>(this, Lock(), in, out, &RealText);
    SetPins(in, out);
}

}  // namespace dcs
