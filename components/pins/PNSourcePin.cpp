#include "components/pins/PNHazardsInternal.h"
#include "components/pins/PNPinReferrers.h"
#include "components/pins/PNPins.h"
#include "components/pins/PNTypeEpoch.h"

#include <algorithm>

namespace dcs {

// ------------------------------------------------------------------ sink pin lists

TPNSinkPinList::~TPNSinkPinList()
{
    for (TPNBasicSinkPin* p : FList) {
        if (FKind == TKind::Function) {
            p->RemoveFunctionDependant(FOwner);
        } else {
            p->RemoveDataTypeDependant(FOwner);
            PNCountDataTypeDependency(-1);
        }
    }
}

int TPNSinkPinList::Count()
{
    if (FCount.load(std::memory_order_acquire) == 0)
        return 0;
    IPNLockSection r = FOwner->ReadLock();
    return int(FList.size());
}

TPNBasicSinkPin* TPNSinkPinList::GetItem(int AIndex)
{
    IPNLockSection r = FOwner->ReadLock();
    return FList.at(size_t(AIndex));
}

bool TPNSinkPinList::Contains(TPNBasicPin* APin)
{
    if (FCount.load(std::memory_order_acquire) == 0)
        return false;
    IPNLockSection r = FOwner->ReadLock();
    return std::find(FList.begin(), FList.end(), APin) != FList.end();
}

void TPNSinkPinList::Add(TPNBasicSinkPin* APin)
{
    if (!APin)
        return;
    {
        IPNLockSection w = FOwner->WriteLock();
        if (std::find(FList.begin(), FList.end(), APin) != FList.end())
            return;
        FList.push_back(APin);
        FCount.store(int(FList.size()), std::memory_order_release);
        NotePinReference(FOwner, APin);
    }
    if (FKind == TKind::Function) {
        APin->AddFunctionDependant(FOwner);
    } else {
        // From now on retypings visit every link: a pin's answer may follow other pins.
        PNCountDataTypeDependency(1);
        APin->AddDataTypeDependant(FOwner);
    }
}

void TPNSinkPinList::Remove(TPNBasicSinkPin* APin)
{
    {
        IPNLockSection w = FOwner->WriteLock();
        auto it = std::find(FList.begin(), FList.end(), APin);
        if (it == FList.end())
            return;
        FList.erase(it);
        FCount.store(int(FList.size()), std::memory_order_release);
    }
    if (FKind == TKind::Function) {
        APin->RemoveFunctionDependant(FOwner);
    } else {
        APin->RemoveDataTypeDependant(FOwner);
        PNCountDataTypeDependency(-1);  // once neither end names the other
    }
}

// ---------------------------------------------------------------------- source pin

TPNSourcePin::TPNSourcePin(TComponent* AOwner, int32_t AMaxConnections)
    : TPNSourcePin(AOwner, nullptr, nullptr, AMaxConnections)
{
}

TPNSourcePin::TPNSourcePin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, IntfPtr<IPNLock> AInputOwnerLock,
                           int32_t AMaxConnections)
    : TPNStreamPin(AOwner, std::move(AOwnerLock)), FInputOwnerLock(std::move(AInputOwnerLock)),
      FMaxConnections(AMaxConnections)
{
}

TPNSourcePin::~TPNSourcePin()
{
    std::vector<IntfPtr<IPNFormatConverter>> converters;
    {
        IPNDestroyLockSection d = FDestroyLock->DestroyLock();
        TPNLinkSection link;
        Disconnect();
        IPNLockSection w = WriteLock();
        converters.swap(FLinks.Converters());
    }
    // The converters go last, with no section of this pin held: freeing one unlinks its
    // input pin, which asks this pin for its sections.
    converters.clear();
}

int TPNSourcePin::SinkCount() { return FLinks.Count(); }

TPNBasicPin* TPNSourcePin::GetSink(int AIndex) { return FLinks.Get(AIndex); }

int TPNSourcePin::ConverterCount() { return FLinks.ConverterCount(); }

IntfPtr<IPNFormatConverter> TPNSourcePin::GetConverter(int AIndex) { return FLinks.GetConverter(AIndex); }

int32_t TPNSourcePin::GetModificationLevel(TPNBasicPin* APin) { return FLinks.Weight(APin); }

TPNFlightRef TPNSourcePin::LinkFlight(TPNBasicPin* APin) { return FLinks.FlightOf(APin); }

TPNBasicPin* TPNSourcePin::GetNotifyAfterPin(TPNBasicPin* APin)
{
    TPNBasicPin* after = nullptr;
    FLinks.FindLink(APin, &after, nullptr);
    return after;
}

bool TPNSourcePin::IsConnected()
{
    if (FLinks.Count() > 0)
        return true;
    return IsStateConnected();
}

bool TPNSourcePin::IsConnectedTo(TPNBasicPin* AOtherPin)
{
    if (FLinks.Contains(AOtherPin))
        return true;
    return IsConnectedByStateTo(AOtherPin);
}

bool TPNSourcePin::IsConnectedToAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    {
        IPNLockSection r = ReadLock();
        for (auto& e : FLinks)
            if (e->RealPin == AOtherPin && e->NotifyAfterPin == ANotifyAfterPin)
                return true;
    }
    return IsConnectedByStateToAfter(AOtherPin, ANotifyAfterPin);
}

bool TPNSourcePin::IsConnectedByConverterTo(TPNBasicPin* AOtherPin)
{
    std::vector<IntfPtr<IPNFormatConverter>> converters;
    {
        IPNLockSection r = ReadLock();
        if (FLinks.IndexOfRealPin(AOtherPin) < 0)
            return false;
        converters = FLinks.Converters();
    }
    for (size_t i = converters.size(); i-- > 0;)
        if (converters[i]->Converter()->OutputPin()->IsConnectedTo(AOtherPin))
            return true;
    return false;
}

TGUID TPNSourcePin::GetConnectionID(TPNBasicPin* AOtherPin)
{
    TGUID id;
    if (FLinks.FindLink(AOtherPin, nullptr, &id))
        return id;
    return TPNStreamPin::GetConnectionID(AOtherPin);
}

TGUID TPNSourcePin::GetPrimaryConnectionID()
{
    {
        IPNLockSection r = ReadLock();
        if (!FLinks.Empty())
            return FLinks.Front().ConnectedID;
    }
    return TPNStreamPin::GetPrimaryConnectionID();
}

// --------------------------------------------------------------- making links

bool TPNSourcePin::ConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    if (AOtherPin == this)
        return false;
    TPNLinkSection link;
    if (AOtherPin && !CanConnectAfter(AOtherPin, ANotifyAfterPin, true))
        return false;
    return InternalConnectAfter(AOtherPin, ANotifyAfterPin);
}

bool TPNSourcePin::CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters)
{
    TPNLinkSection question;
    std::vector<TPNBasicPin*> visited;
    return CanConnectAfterVisited(AOtherPin, ANotifyAfterPin, AUseConverters, visited);
}

bool TPNSourcePin::CanConnectAfterVisited(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters,
                                          std::vector<TPNBasicPin*>& AVisited)
{
    bool a = TPNStreamPin::CanConnectAfter(AOtherPin, ANotifyAfterPin, AUseConverters);
    if (a || AOtherPin == ANotifyAfterPin)
        return a;
    if (IsOwnerLoading() || FInEditor)
        return true;
    TPNBasicPin* next = nullptr;
    {
        IPNLockSection r = ReadLock();
        int i = FLinks.IndexOfRealPin(ANotifyAfterPin);
        if (i < 0)
            return a;
        next = FLinks[size_t(i)].NotifyAfterPin;
    }
    if (!next)
        return true;
    // An after-pin chain that comes back to a pin already seen would recurse without end.
    if (std::find(AVisited.begin(), AVisited.end(), next) != AVisited.end() || next == ANotifyAfterPin)
        return false;
    AVisited.push_back(ANotifyAfterPin);
    return CanConnectAfterVisited(AOtherPin, next, AUseConverters, AVisited);
}

bool TPNSourcePin::InternalConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    if (!AOtherPin)
        return false;
    if (!dynamic_cast<TPNBasicSinkPin*>(AOtherPin) && !IsStatePin(AOtherPin) && !IsUnloadedPin(AOtherPin))
        return false;
    TPNLinkSection link;
    if (Going() || AOtherPin->Going())
        return false;
    EnforceLimit(AOtherPin);
    return AOtherPin->ConnectAfter(this, ANotifyAfterPin);
}

void TPNSourcePin::EnforceLimit(TPNBasicPin* AOtherPin)
{
    if (FMaxConnections <= 0)
        return;
    TPNLinkSection link;
    TPNBasicPin* first = nullptr;
    {
        IPNLockSection r = ReadLock();
        if (int(FLinks.Size()) < FMaxConnections || FLinks.IndexOfRealPin(AOtherPin) >= 0)
            return;
        first = FLinks.Front().RealPin;
    }
    TPNPinHold hold(first);
    DisconnectFrom(first);
}

void TPNSourcePin::AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin)
{
    TPNLinkSection link;
    EnforceLimit(APin);
    TPNEntryRef e;
    TClass cls = nullptr;
    IntfPtr<IPNFormatConverter> conv;
    {
        IPNLockSection w = WriteLock();
        // Another thread linked APin meanwhile (while the sink's old link was cut): one
        // link to a pin is all a source keeps.
        if (FLinks.IndexOfRealPin(APin) >= 0)
            return;
        // A pin that has begun to be freed (while the link lock was given up) takes no new
        // link: its cut of its links may have passed already.
        if (Going() || APin->Going())
            return;
        e = FLinks.Add(APin, APin, ANotifyAfterPin);
        try {
            e->ConnectedID = ChooseLinkType(this, APin, true, cls, conv, true);
        } catch (...) {
            FLinks.Remove(e);
            throw;
        }
        if (!cls && !conv) {
            e->SubmitFunction = GetSubmitFunction(e->ConnectedID);
            return;
        }
    }
    // A converter goes in between. Its pins are made and linked with no section of this
    // pin held. The link holds the converter from here on: its pins live as long as the
    // link names them.
    try {
        if (cls)
            conv = TPNFormatConverter::CreateOfClass(cls);
        TPNFormatConverter* c = conv->Converter();
        {
            IPNLockSection w = WriteLock();
            if (!FLinks.Holds(e))
                return;  // cut meanwhile
            FLinks.Redirect(*e.Entry, c->InputPin(), conv);
        }
        c->InputPin()->RecordConverterSource(this);
        // The entry delivers to the converter before the converter's output links the sink:
        // what the sink hears from then on, over whichever link of this pin reached the
        // converter (one that shares it), has reached this entry too, and whatever reaches
        // the converter reaches the sink.
        {
            IPNLockSection w = WriteLock();
            if (!FLinks.Holds(e))
                return;  // cut meanwhile
            e->SubmitFunction = GetSubmitFunction(e->ConnectedID);
        }
        c->OutputPin()->ConnectAfter(APin, ANotifyAfterPin);
        // The converter's link announces itself with the link lock given up: another thread
        // may have cut or relinked APin meanwhile. Then this link is not made either.
        if (!c->OutputPin()->IsConnectedTo(APin)) {
            {
                IPNLockSection w = WriteLock();
                if (FLinks.Remove(e))
                    FLinks.DropUnusedConverters();
            }
            // A cut of this link that came meanwhile found the sink naming the converter's
            // output, not this pin, and left it so; the converter goes with this call.
            if (auto* sink = dynamic_cast<TPNSinkPin*>(APin))
                sink->ForgetUnlistedSource(c->OutputPin());
            return;
        }
        if (auto* sink = dynamic_cast<TPNSinkPin*>(APin))
            sink->SetConnectionSource(c->OutputPin());
    } catch (...) {
        IPNLockSection w = WriteLock();
        FLinks.Remove(e);
        throw;
    }
}

void TPNSourcePin::DropConvertersOf(TPNBasicPin* APin)
{
    // Under the link lock, with no section of this pin held: a converter's output may
    // send the sink a stop. The converter of the link to APin (the link holds it) lets
    // go of its own link to APin.
    IntfPtr<IPNFormatConverter> conv;
    {
        IPNLockSection r = ReadLock();
        int i = FLinks.IndexOfRealPin(APin);
        if (i < 0)
            return;
        conv = FLinks[size_t(i)].Converter;
    }
    if (conv)
        conv->Converter()->OutputPin()->RemoveLink(APin, false);
}

bool TPNSourcePin::CutEntryOf(TPNBasicPin* APin, bool ATellFarEnd, bool AKeep)
{
    bool converted;
    {
        IPNLockSection r = ReadLock();
        int i = FLinks.IndexOfRealPin(APin);
        if (i < 0)
            return false;
        converted = FLinks[size_t(i)].ConnectionPin != FLinks[size_t(i)].RealPin;
    }
    // The converter's link to the sink goes too; otherwise freeing the converter later
    // would send the sink a stray stop and cut whatever link it has then.
    if (converted)
        DropConvertersOf(APin);
    TPNPlaceholderRef after;
    {
        IPNLockSection w = WriteLock();
        int i = FLinks.IndexOfRealPin(APin);
        if (i < 0)
            return false;
        after = PlaceholderRefOf(FLinks[size_t(i)].NotifyAfterPin);
        // The deliveries over it are waited for once the link lock is let go.
        FLinks.Erase(size_t(i));
        FLinks.DropUnusedConverters();
    }
    // The far end forgets the link only now: what it does then may give up the link lock
    // (a multi-source input's followers choose their types again), and a link made
    // meanwhile from that end must not find this end still listing the old one.
    if (ATellFarEnd)
        APin->RemoveLink(this, AKeep);
    APin->AfterUnlink();
    ReleaseUnusedPlaceholders({after});  // a stored ordering whose pin never came
    return true;
}

void TPNSourcePin::RemoveLink(TPNBasicPin* APin, bool AKeepPlaceholder)
{
    PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(this), "a pin is unlinked by a thread inside one of its deliveries");
    TPNLinkSection link;
    // This pin cutting the link itself lets only derived pins do their part here.
    if (FLinks.InDisconnect())
        return;
    // A link to a pin of a form being unloaded in the designer would wait here on a
    // placeholder; placeholders come with the form-resource links.
    (void)AKeepPlaceholder;
    CutEntryOf(APin);
}

void TPNSourcePin::UnlinkSink(TPNBasicPin* APin)
{
    // The cuts from either end and the freeing of either pin come here: a thread inside a
    // send upstream from APin would wait below for that very send.
    PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(APin), "a sink is unlinked by a thread inside one of its sends upstream");
    // Under the link lock, with no section held; the caller holds APin. The deliveries
    // other threads make over this link end first, and none starts any more, so that a
    // stream pin's stop is the last the sink hears over it; the other links carry on.
    // Through a converter, the sink hears what reaches the converter over this pin's other
    // links that share it, too: the converter's own link to the sink is claimed first, so
    // that no other thread's delivery begins by either road once the cut began. Those
    // running over the converter's link are waited for as that link goes (a stream pin's
    // stop first), not here: one may be the converter's link announcing itself.
    TPNFlightRef flight, converted;
    {
        IntfPtr<IPNFormatConverter> conv;
        {
            IPNLockSection r = ReadLock();
            if (const TPNPinEntry* e = FLinks.Find(APin)) {
                flight = e->Flight;
                if (e->ConnectionPin != APin)
                    conv = e->Converter;
            }
        }
        // The link holds the converter still: this is not its last reference.
        if (auto* out = conv ? dynamic_cast<TPNSourcePin*>(conv->Converter()->OutputPin()) : nullptr)
            converted = out->LinkFlight(APin);
    }
    TPNLinkQuiet claimConverted(std::move(converted), false);
    TPNLinkQuiet quiet(std::move(flight));
    if (!quiet || !FLinks.Contains(APin))
        return;  // cut by another thread meanwhile
    bool keep = IsDesigning() && IsRootDestroying();
    {
        // The stop goes out as part of the cut: it leaves the other links' order alone.
        TPNLinkTable::TInDisconnect cutting(FLinks);
        RemoveLink(APin, keep);  // derived pins run their part (a stop to that sink)
    }
    // A stream pin's stop went out with the link lock given up: another thread may have
    // cut the link meanwhile, and then both ends know already.
    CutEntryOf(APin, true, keep);
}

void TPNSourcePin::Disconnect()
{
    PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(this), "a pin is unlinked by a thread inside one of its deliveries");
    TPNLinkSection link;
    BeforeDisconnect();
    TPNStreamPin::Disconnect();  // the state-link part
    for (;;) {
        TPNBasicPin* sink;
        {
            IPNLockSection r = ReadLock();
            if (FLinks.Empty())
                break;
            sink = FLinks.Back().RealPin;
        }
        TPNPinHold hold(sink);
        sink->BeforeDisconnect();
        UnlinkSink(sink);
    }
}

void TPNSourcePin::DisconnectFrom(TPNBasicPin* AOtherPin)
{
    PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(this), "a pin is unlinked by a thread inside one of its deliveries");
    TPNLinkSection link;
    BeforeDisconnect();
    if (AOtherPin && FLinks.Contains(AOtherPin)) {
        TPNPinHold hold(AOtherPin);
        UnlinkSink(AOtherPin);
    } else {
        TPNStreamPin::DisconnectFrom(AOtherPin);
    }
}

// ---------------------------------------------------------------------- sending

TPNNotifyResult TPNSourcePin::NotifyPin(TPNBasicPin* APin, IPNNotifyOperation* AOperation)
{
    // Made while this thread changes links, the send gives up the link lock first, so
    // that the owner's levels come back before it.
    TPNSendOutside outside(this);
    if (outside.Refused())
        return {};
    // Taken while the owner's levels still keep this pin: once they are given up, a
    // thread that stops the component may free it, and then waits for this.
    IPNDestroyLockSection keep = FDestroyLock->Lock();
    if (!keep)
        return {};
    // The owner's levels are given up for the whole send (the input owner's first), and
    // taken back in the owner's own order, input first: declared in reverse, so that the
    // destructors restore them that way on every exit. Taking the output back first would
    // hold it while waiting for the input, against a thread that takes input then output.
    IPNLockSection ownerUnlock;
    IPNLockSection inputUnlock;
    if (FOwnerLock) {
        if (FInputOwnerLock) {
            inputUnlock = FInputOwnerLock->UnlockAll();
            ownerUnlock = FOwnerLock->UnlockAllLockInOrder(FInputOwnerLock);
        } else {
            ownerUnlock = FOwnerLock->UnlockAll();
        }
    }
    return FLinks.Send(AOperation, APin, nullptr, std::move(keep));
}

void TPNSourcePin::SendNewLink(TPNBasicPin* ASink, TPNSubmit ASubmitFunction)
{
    if (!ASubmitFunction.Assigned())
        return;
    // Counted for this thread only: other threads' sends are no loop. The count comes
    // back on every exit, also when a receiver raises; otherwise each failure would leave
    // it one higher until the pin refused every new link.
    if (FLinks.Nesting() > 10)
        throw EPNException(SPNDependsOnItself);
    TPNLinkTable::TSending sending(FLinks);

    TClass cls = nullptr;
    IntfPtr<IPNFormatConverter> conv;
    TGUID id = ChooseLinkType(this, ASink, true, cls, conv, false);
    IPNLockSection u = UnlockAll();
    // Taken before the link lock is given up: it keeps this pin until the delivery has
    // returned.
    IPNDestroyLockSection d = FDestroyLock->Lock();
    if (!d)
        return;
    // Made over a link that is still there (a cut one's sink may be gone), and only while
    // it is: its cut waits for this delivery.
    TPNFlightRef flight;
    {
        IPNLockSection r = ReadLock();
        flight = FLinks.FlightInto(ASink);
    }
    if (!flight)
        return;
    TPNLinkUnlock outside;
    IPNLockSection ou;
    if (FOwnerLock)
        ou = FOwnerLock->UnlockAllLockInOrder(FInputOwnerLock);
    TPNFlightDelivery delivery(flight.get());
    if (!delivery)
        return;
    IntfPtr<IPNNotifyOperation> op = MakeOperation<TPNNotifyOperation>();
    pnhazard::TDelivery inDelivery(this);
    ASubmitFunction(static_cast<IPNStream*>(ASink), &id, op.Get(), TPNNotifyState {nsNewLink, nsLastIteration});
}

void TPNSourcePin::SendNewLinkTo(TPNBasicPin* ASink)
{
    TPNBasicPin* connection;
    TPNSubmit submit;
    {
        IPNLockSection r = ReadLock();
        int i = FLinks.IndexOfRealPin(ASink);
        if (i < 0)
            return;
        // Over a converted link the notification goes to the converter's input, in the
        // type the link carries: the sink itself does not take the source's type.
        connection = FLinks[size_t(i)].ConnectionPin;
        submit = FLinks[size_t(i)].SubmitFunction;
    }
    SendNewLink(connection, submit);
}

// ------------------------------------------------------------------ after-pins

void TPNSourcePin::PinDestroyed(TPNBasicPin* APin)
{
    TPNLinkSection link;
    if (auto* sink = dynamic_cast<TPNBasicSinkPin*>(APin)) {
        FFunctionSources.Remove(sink);
        FDataTypeSources.Remove(sink);
    }
    while (FLinks.Contains(APin))
        if (!CutEntryOf(APin))
            break;
    IPNLockSection w = WriteLock();
    FLinks.ForgetAfterPin(APin);
}

bool TPNSourcePin::NamesAfterPin(TPNBasicPin* APin) { return FLinks.NamesAfterPin(APin); }

void TPNSourcePin::ReplaceAfterPin(TPNBasicPin* AOldPin, TPNBasicPin* ANewPin)
{
    IPNLockSection w = WriteLock();
    FLinks.ReplaceAfterPin(AOldPin, ANewPin);
}

void TPNSourcePin::SetAfterPinByName(TPNBasicPin* APin, const std::string& AName)
{
    TPNLinkSection link;
    IPNLockSection w = WriteLock();
    TPNBasicPin* after = nullptr;
    for (auto& e : FLinks)
        if (e->RealPin->GetFullName(false) == AName || e->RealPin->GetFullName(true) == AName) {
            after = e->RealPin;
            break;
        }
    if (!after)
        return;
    int i = FLinks.IndexOfRealPin(APin);
    if (i >= 0)
        FLinks.SetAfterPin(FLinks[size_t(i)], after);
}

std::string TPNSourcePin::GetLinkDisplayText()
{
    TPNLinkSection question;
    int n;
    TPNBasicPin* only = nullptr;
    {
        IPNLockSection r = ReadLock();
        n = int(FLinks.Size());
        if (n == 1)
            only = FLinks.Front().RealPin;
    }
    if (n == 0)
        return TPNStreamPin::GetLinkDisplayText();
    if (only && !FDispatcher)
        return only->GetFullName(only->GetRootName() != GetRootName());
    return "( " + std::to_string(n) + " Links )";
}

bool TPNSourcePin::IsLinkedTo(const std::string& APinName) { return FLinks.IsLinkedTo(APinName); }

std::string TPNSourcePin::GetAfterPinDisplayName(TPNBasicPin* APin)
{
    TPNLinkSection question;
    TPNBasicPin* after = GetNotifyAfterPin(APin);
    if (!after)
        return "";
    bool otherRoot = GetRootName() != APin->GetRootName();
    return after->GetFullName(otherRoot);
}

}  // namespace dcs
