#include "components/pins/PNHazardsInternal.h"
#include "components/pins/PNPinReferrers.h"
#include "components/pins/PNPins.h"
#include "components/pins/PNTypeEpoch.h"

#include <algorithm>

namespace dcs {

// ------------------------------------------------------------ source-side choices

TGUID TPNSourcePin::ChooseLinkType(TPNSourcePin* ASource, TPNBasicPin* ASink, bool AUseConverters,
                                   TClass& AConverterClass, IntfPtr<IPNFormatConverter>& AConverter, bool AUseRegistry)
{
    TPNLinkSection question;
    AConverterClass = nullptr;
    AConverter = nullptr;
    if (!ASource || !ASink)
        return GUID_NULL;
    IPNLockSection r = ASource->ReadLock();
    TPNPinTypeRestricted offered;
    ASource->CollectOfferedTypes(offered, ASource);
    for (int i = offered.Count(); i-- > 0;)
        if (ASink->SupportsType(offered.GetID(i)) == S_OK)
            return offered.GetID(i);
    if (!AUseConverters)
        return GUID_NULL;
    std::vector<IntfPtr<IPNFormatConverter>> converters = ASource->FLinks.Converters();
    for (size_t c = converters.size(); c-- > 0;) {
        TPNFormatConverter* conv = converters[c]->Converter();
        TClass cc = nullptr;
        IntfPtr<IPNFormatConverter> ci;
        TGUID x = ChooseLinkType(conv->OutputPin(), ASink, false, cc, ci, false);
        if (!x.IsNull() && ASink->SupportsType(x) == S_OK) {
            AConverter = converters[c];
            return ChooseLinkType(ASource, conv->InputPin(), false, cc, ci, false);
        }
    }
    if (AUseRegistry)
        return FindRegisteredConverter(offered, ASink, AConverterClass);
    return GUID_NULL;
}

bool TPNSourcePin::CanNegotiate(TPNBasicPin* ASink, bool AUseConverters)
{
    TPNLinkSection question;
    TClass cc = nullptr;
    IntfPtr<IPNFormatConverter> c;
    return !ChooseLinkType(this, ASink, AUseConverters, cc, c, true).IsNull();
}

bool TPNSourcePin::CanLinkTo(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                             TClass& AConverterClass)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (!AOtherPin)
        return false;
    if (!ConverterOfPin(this) && !DesignParity(AOtherPin))
        return false;
    if (TPNStreamPin::CanLinkTo(AOtherPin, AConverter, AUseConverters, AConverterClass))
        return true;
    if (AOtherPin != this && dynamic_cast<TPNBasicSinkPin*>(AOtherPin))
        return AOtherPin->CanConnectTo(this, AUseConverters);
    return false;
}

bool TPNSourcePin::IsCompatible(TPNBasicPin* AOtherPin, bool AUseConverters)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (dynamic_cast<TPNBasicSinkPin*>(AOtherPin))
        return AOtherPin->IsCompatible(this, AUseConverters);
    if (IsStatePin(AOtherPin)) {
        IntfPtr<IPNFormatConverter> c;
        TClass cc = nullptr;
        return !ChooseConnectionType(AOtherPin, c, AUseConverters, cc).IsNull();
    }
    return false;
}

HRESULT TPNSourcePin::SupportsType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    HRESULT h = TPNStreamPin::SupportsType(AID);
    return h == S_OK ? SourcesAcceptType(AID) : h;
}

bool TPNSourcePin::DirectDependsOn(TPNBasicPin* AOtherPin)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (FInDependOn || !AOtherPin)
        return false;
    return FFunctionSources.Contains(AOtherPin);
}

bool TPNSourcePin::DependsOn(TPNBasicPin* AOtherPin)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (FInDependOn || !AOtherPin)
        return false;
    FInDependOn = true;
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear {FInDependOn};
    int n = FFunctionSources.Count();
    for (int i = 0; i < n; ++i)
        if (FFunctionSources.GetItem(i) == AOtherPin)
            return true;
    for (int i = 0; i < n; ++i)
        if (FFunctionSources.GetItem(i)->DependsOn(AOtherPin))
            return true;
    return false;
}

void TPNSourcePin::CollectFunctionPaths(std::vector<std::vector<TPNBasicPin*>>& APaths,
                                        std::vector<TPNBasicPin*>& APath)
{
    TPNLinkSection question;
    APath.push_back(this);
    int n = FFunctionSources.Count();
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            FFunctionSources.GetItem(i)->CollectFunctionPaths(APaths, APath);
        } else {
            APaths.emplace_back();
            std::vector<TPNBasicPin*> fresh;
            FFunctionSources.GetItem(i)->CollectFunctionPaths(APaths, fresh);
            APaths.back() = std::move(fresh);
        }
    }
}

void TPNSourcePin::RetypeLinks(const TGUID& AID, TPNBasicPin* ATarget) { RetypeEachLink(&AID, ATarget); }

namespace {
// Source pins whose links this thread is choosing anew.
thread_local std::vector<TPNSourcePin*> TRetyping;
// Sinks this thread spreads a type from.
thread_local std::vector<TPNBasicPin*> TPropagating;

// Marks APin in AMarks for its lifetime; Entered is false when the walk of this thread
// had come back to it.
template <class T> struct TWalkMark {
    TWalkMark(std::vector<T*>& AMarks, T* APin)
        : Marks(AMarks), Entered(std::find(AMarks.begin(), AMarks.end(), APin) == AMarks.end())
    {
        if (Entered)
            Marks.push_back(APin);
    }
    ~TWalkMark()
    {
        if (Entered)
            Marks.pop_back();
    }
    TWalkMark(const TWalkMark&) = delete;
    TWalkMark& operator=(const TWalkMark&) = delete;
    std::vector<T*>& Marks;
    bool Entered;
};
}  // namespace

void TPNSourcePin::RetypeEachLink(const TGUID* AID, TPNBasicPin* ATarget)
{
    TPNLinkSection link;
    // A retyping that comes back here (a type dependency added around a loop of links)
    // ends: this pin's links are being chosen anew already.
    TWalkMark mark(TRetyping, this);
    if (!mark.Entered)
        return;
    // A retyping to one type passes the links whose pins know that type already.
    std::vector<TPNBasicPin*> pins;
    if (AID) {
        IPNLockSection r = ReadLock();
        pins = FLinks.LinksToRetype(*AID, ATarget);
    } else {
        pins = FLinks.RealPins();
    }
    // Each link is looked up again before it is changed: the new-link notifications go out
    // with the link lock given up, and other threads may change the links meanwhile.
    for (TPNBasicPin* real : pins) {
        TGUID current;
        {
            IPNLockSection r = ReadLock();
            const TPNPinEntry* e = FLinks.Find(real);
            if (!e)
                continue;
            current = e->ConnectedID;
        }
        TGUID id;
        if (AID) {
            id = *AID;
        } else {
            TClass cc = nullptr;
            IntfPtr<IPNFormatConverter> c;
            id = ChooseLinkType(this, real, true, cc, c, false);
            // A link that keeps its type is not announced again.
            if (id == current)
                continue;
        }
        TPNPinHold hold(real);
        RetypeLinkTo(real, id);
        // The pin the link delivers to is held as the link holds it: the sink itself, or a
        // converter's input, which lives as long as its converter.
        const uint64_t epoch = PNTypeEpoch();
        TPNEntryRef told;
        TGUID type;
        TPNBasicPin* connection;
        IntfPtr<IPNFormatConverter> converter;
        {
            IPNLockSection r = ReadLock();
            TPNPinEntry* e = FLinks.Find(real);
            if (!e)
                continue;
            told = *e;
            type = e->ConnectedID;
            connection = e->ConnectionPin;
            converter = e->Converter;
        }
        if (auto* sink = dynamic_cast<TPNBasicSinkPin*>(connection))
            sink->UpdateConnectedType(id, ATarget);
        IPNLockSection w = WriteLock();
        FLinks.Settle(told, type, connection, epoch);
    }
}

void TPNSourcePin::RetypeLink(int AIndex, const TGUID& AID)
{
    TPNLinkSection link;
    TPNBasicPin* real;
    {
        IPNLockSection r = ReadLock();
        if (AIndex < 0 || size_t(AIndex) >= FLinks.Size())
            return;
        real = FLinks[size_t(AIndex)].RealPin;
    }
    TPNPinHold hold(real);
    RetypeLinkTo(real, AID);
}

void TPNSourcePin::RetypeLinkTo(TPNBasicPin* ARealPin, const TGUID& AID)
{
    {
        IPNLockSection r = ReadLock();
        int i = FLinks.IndexOfRealPin(ARealPin);
        if (i < 0 || FLinks[size_t(i)].ConnectedID == AID)
            return;
    }
    TClass cc = nullptr;
    IntfPtr<IPNFormatConverter> c;
    TGUID id = ChooseLinkType(this, ARealPin, true, cc, c, false);
    TPNSubmit submit = GetSubmitFunction(id);
    TPNBasicPin* connection;
    {
        IPNLockSection w = WriteLock();
        int i = FLinks.IndexOfRealPin(ARealPin);
        if (i < 0)
            return;
        TPNPinEntry& e = FLinks[size_t(i)];
        e.ConnectedID = id;
        e.SubmitFunction = submit;
        FLinks.Unsettle(e);
        connection = e.ConnectionPin;
    }
    SendNewLink(connection, submit);
}

// ---------------------------------------------------------------- basic sink pin

std::pair<TGUID, TPNSubmit> TPNBasicSinkPin::AgreeType(TPNSourcePin* ASource, bool AUseConverters)
{
    TClass cc = nullptr;
    IntfPtr<IPNFormatConverter> c;
    const TGUID offer = TPNSourcePin::ChooseLinkType(ASource, this, AUseConverters, cc, c, false);
    const TGUID id = ChooseSinkType(this, ASource, offer);
    return {id, GetSubmitFunction(id)};
}

TGUID TPNBasicSinkPin::ChooseSinkType(TPNBasicSinkPin* ASink, TPNSourcePin* ASource, const TGUID& AOfferedID)
{
    TPNLinkSection question;
    if (!ASource)
        return GUID_NULL;
    // The source's section outside the sink's, as everywhere.
    IPNLockSection outer = ASource->ReadLock();
    IPNLockSection r = ASink->ReadLock();
    TPNPinTypeRestricted accepted;
    ASource->CollectAcceptedTypes(accepted, ASink);
    TGUID id = GUID_NULL;
    for (int i = accepted.Count(); i-- > 0;)
        if (ASource->SupportsType(accepted.GetID(i)) == S_OK) {
            if (accepted.GetID(i) == AOfferedID)
                return accepted.GetID(i);
            if (id.IsNull())
                id = accepted.GetID(i);
        }
    return id;
}

bool TPNBasicSinkPin::IsCompatible(TPNBasicPin* AOtherPin, bool AUseConverters)
{
    TPNLinkSection question;
    if (!AOtherPin)
        return true;
    // The other pin is asked while this sink's section is held: its own section is taken
    // first, as a source takes its section before this sink's, never the other way round.
    IPNLockSection outer = AOtherPin->ReadLock();
    IPNLockSection r = ReadLock();
    if (auto* source = dynamic_cast<TPNSourcePin*>(AOtherPin)) {
        bool ok = source->CanNegotiate(this, AUseConverters);
        if (ok && !FIgnoreUpstream)
            ok = CanAcceptUpstream(source, AUseConverters);
        return ok;
    }
    if (IsStatePin(AOtherPin)) {
        IntfPtr<IPNFormatConverter> c;
        TClass cc = nullptr;
        return !AOtherPin->ChooseConnectionType(this, c, AUseConverters, cc).IsNull();
    }
    return false;
}

bool TPNBasicSinkPin::CanLinkTo(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                                TClass& AConverterClass)
{
    TPNLinkSection question;
    if (!AOtherPin)
        return false;
    if (!ConverterOfPin(this) && !ConverterOfPin(AOtherPin) && !DesignParity(AOtherPin))
        return false;
    IPNLockSection outer = AOtherPin->ReadLock();  // as in IsCompatible
    IPNLockSection r = ReadLock();
    if (TPNStreamPin::CanLinkTo(AOtherPin, AConverter, AUseConverters, AConverterClass))
        return true;
    if (AOtherPin != this && IsCompatible(AOtherPin, AUseConverters)) {
        // A source may not feed a sink it depends on, for its data or for its type: a
        // type that follows itself around a loop has nothing to start from.
        if (AOtherPin->DependsOn(this))
            return false;
        auto* source = dynamic_cast<TPNSourcePin*>(AOtherPin);
        return !source || !source->FollowsType(this);
    }
    return false;
}

bool TPNBasicSinkPin::CanAcceptUpstream(TPNSourcePin* ASource, bool AUseConverters)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (IgnoresUpstream())
        return true;
    TClass cc = nullptr;
    IntfPtr<IPNFormatConverter> c;
    TGUID x = TPNSourcePin::ChooseLinkType(ASource, this, AUseConverters, cc, c, false);
    return !ChooseSinkType(this, ASource, x).IsNull();
}

void TPNBasicSinkPin::AddFunctionDependant(TPNSourcePin* ASource)
{
    IPNLockSection w = WriteLock();
    if (std::find(FFunctionDependants.begin(), FFunctionDependants.end(), ASource) == FFunctionDependants.end())
        FFunctionDependants.push_back(ASource);
    NotePinReference(this, ASource);
}

void TPNBasicSinkPin::RemoveFunctionDependant(TPNSourcePin* ASource)
{
    IPNLockSection w = WriteLock();
    std::erase(FFunctionDependants, ASource);
}

void TPNBasicSinkPin::AddDataTypeDependant(TPNSourcePin* ASource)
{
    IPNLockSection w = WriteLock();
    if (std::find(FDataTypeDependants.begin(), FDataTypeDependants.end(), ASource) == FDataTypeDependants.end())
        FDataTypeDependants.push_back(ASource);
    NotePinReference(this, ASource);
}

void TPNBasicSinkPin::RemoveDataTypeDependant(TPNSourcePin* ASource)
{
    IPNLockSection w = WriteLock();
    std::erase(FDataTypeDependants, ASource);
}

int TPNBasicSinkPin::FunctionDependantCount()
{
    IPNLockSection r = ReadLock();
    return int(FFunctionDependants.size());
}

void TPNBasicSinkPin::PinDestroyed(TPNBasicPin* APin)
{
    IPNLockSection w = WriteLock();
    std::erase(FFunctionDependants, APin);
    std::erase(FDataTypeDependants, APin);
}

// ---------------------------------------------------------------------- sink pin

TPNSinkPin::~TPNSinkPin()
{
    IPNDestroyLockSection d = FDestroyLock->DestroyLock();
    TPNLinkSection link;
    Connect(nullptr);
}

bool TPNSinkPin::NamesSource(TPNBasicPin* ASource) const
{
    return FRealSourcePin == ASource || (!FRealSourcePin && FIntRealSourcePin == ASource);
}

void TPNSinkPin::ClearSourceFields()
{
    DrainAfterCut(this, FConnectionSourcePin, std::move(FFlight));
    FRealSourcePin = nullptr;
    FIntRealSourcePin = nullptr;
    FConnectionSourcePin = nullptr;
}

void TPNSinkPin::NewFlight()
{
    DrainAfterCut(this, FConnectionSourcePin, std::exchange(FFlight, TPNLinkFlight::Create()));
}

void TPNSinkPin::SetConnectionSource(TPNBasicPin* APin)
{
    TPNLinkSection link;
    IPNLockSection w = WriteLock();
    NewFlight();
    FConnectionSourcePin = APin;
    NotePinReference(this, APin);
}

void TPNSinkPin::ForgetUnlistedSource(TPNBasicPin* ASource)
{
    TPNLinkSection link;
    // Asked before this pin's section is taken: a source's section is never taken inside
    // its sink's. The link lock keeps the answer.
    if (ASource->IsConnectedTo(this))
        return;
    IPNLockSection w = WriteLock();
    if (NamesSource(ASource)) {
        ClearSourceFields();
        FSubmitFunction = {};
    }
}

void TPNSinkPin::TakeSourceFields(TPNBasicPin* ASource)
{
    NewFlight();
    FConnectionSourcePin = ASource;
    FRealSourcePin = ASource;
    NotePinReference(this, ASource);
    FIntRealSourcePin = ASource;
}

void TPNSinkPin::RecordConverterSource(TPNSourcePin* ASource)
{
    TPNLinkSection link;
    auto [id, submit] = AgreeType(ASource, false);
    IPNLockSection w = WriteLock();
    // A converter shared by several links of its source hears of each new one. The source
    // it has named all along keeps its flight: a new one would refuse the sends upstream
    // that other threads are making over the links that stay.
    if (FRealSourcePin != ASource || FConnectionSourcePin != ASource || !FFlight)
        TakeSourceFields(ASource);
    FConnectedID = id;
    FSubmitFunction = submit;
}

bool TPNSinkPin::CutSource(TPNBasicPin* ASource)
{
    if (!ASource) {
        IPNLockSection w = WriteLock();
        ClearSourceFields();
        FSubmitFunction = {};
        return true;
    }
    // Found through this pin's link: held, as the link lock is given up below.
    TPNPinHold hold(ASource);
    auto* source = dynamic_cast<TPNSourcePin*>(ASource);
    if (source && !ConverterOfPin(ASource)) {
        {
            IPNLockSection r = ReadLock();
            if (!NamesSource(ASource))
                return false;
        }
        // Cut as from the source's end, so that its stop is the last this pin hears over
        // the link and leaves the source's other links as they were.
        source->UnlinkSink(this);
        {
            IPNLockSection w = WriteLock();
            // Named still, but no longer listed by the source: another thread's cut left
            // these. A link made again meanwhile is listed, and stays.
            if (NamesSource(ASource) &&
                !source->IsConnectedTo(this))
                ClearSourceFields();
            if (!FRealSourcePin && !FIntRealSourcePin)
                FSubmitFunction = {};
        }
        ASource->AfterUnlink();
        return true;
    }
    // A placeholder, which sends nothing, or a converter's output, whose sends come from
    // its input.
    {
        IPNLockSection r = ReadLock();
        if (!NamesSource(ASource))
            return false;
    }
    const bool keep = IsDesigning() && IsRootDestroying();
    ASource->RemoveLink(this, keep);  // the source forgets the link
    {
        IPNLockSection w = WriteLock();
        // A link another thread made meanwhile (while the stop went out) stays.
        if (NamesSource(ASource)) {
            ClearSourceFields();
            FSubmitFunction = {};
        }
    }
    ASource->AfterUnlink();
    return true;
}

void TPNSinkPin::CutCurrentSource()
{
    // Another thread may link this pin anew while the link lock is given up: that link
    // goes too.
    for (;;) {
        TPNBasicPin* current;
        {
            IPNLockSection r = ReadLock();
            current = FRealSourcePin ? FRealSourcePin : FIntRealSourcePin;
        }
        CutSource(current);
        if (!current)
            return;
    }
}

bool TPNSinkPin::ConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    if (AOtherPin == this)
        return false;
    // The whole link is made or cut under the link lock, so both ends change together
    // whichever end another thread works from; only the deliveries it makes (a stream
    // source's stop and replay, the new-link notification) go out with the lock given up,
    // and what they may have changed meanwhile is looked at again after each.
    TPNLinkSection link;
    if (AOtherPin && (Going() || AOtherPin->Going()))
        return false;
    TPNBasicPin *real, *making, *connection;
    {
        IPNLockSection r = ReadLock();
        real = FRealSourcePin;
        making = FIntRealSourcePin;
        connection = FConnectionSourcePin;
    }
    // A link being made counts as the pin's link: its source lists it already.
    TPNBasicPin* current = real ? real : making;
    if (AOtherPin && AOtherPin == current && current->GetNotifyAfterPin(this) == ANotifyAfterPin)
        return true;
    if (!AOtherPin && !current && !connection) {
        IPNLockSection w = WriteLock();
        FSubmitFunction = {};
        return true;
    }
    // The converter's output offering itself again. The real source asking with another
    // after-pin is relinked below, not answered True with its old order.
    if (AOtherPin && AOtherPin == connection && connection != current)
        return true;

    if (!AOtherPin) {
        CutCurrentSource();
        return true;
    }
    if (IsStatePin(AOtherPin))
        return AOtherPin->Connect(this);
    if (!CanConnectTo(AOtherPin, true))
        return false;
    if (FDispatcher)
        TPNBasicSinkPin::Disconnect();  // a direct link ends the state link
    // The output of the converter this pin's new source has just put in between links
    // itself here while that source makes its link: that link stays.
    TPNFormatConverter* conv = ConverterOfPin(AOtherPin);
    const bool throughConverter = !real && making && conv && conv->OutputPin() == AOtherPin &&
        conv->InputPin()->SourcePin() == making;
    auto* source = dynamic_cast<TPNSourcePin*>(AOtherPin);
    for (;;) {
        if (!throughConverter)
            CutCurrentSource();
        if (!source)
            return AOtherPin->ConnectAfter(this, ANotifyAfterPin);
        source->EnforceLimit(this);  // before this pin names its new source
        IPNLockSection w = WriteLock();
        // Linked anew by another thread while the link lock was given up: that link goes
        // first, or its source would list this pin with no pin naming it.
        if (!throughConverter && (FRealSourcePin || FIntRealSourcePin))
            continue;
        // Either pin may have begun to be freed meanwhile: it takes no new link.
        if (Going() || source->Going())
            return false;
        NewFlight();
        FConnectionSourcePin = source;
        FIntRealSourcePin = source;
        NotePinReference(this, source);
        break;
    }
    // Whether the link made here is still this pin's: a stream source replays what it
    // sent before, the link lock given up, and another thread may cut the link meanwhile.
    // (Through a converter, the converter's output has become the pin that sends here.)
    auto stillLinked = [this, source]() {
        if (!source->IsConnectedTo(this))
            return false;
        TPNBasicPin* named;
        TPNBasicPin* sending;
        {
            IPNLockSection r = ReadLock();
            named = FIntRealSourcePin;
            sending = FConnectionSourcePin;
        }
        if (named == source)
            return true;
        TPNFormatConverter* c = ConverterOfPin(sending);
        return c && c->OutputPin() == sending && c->InputPin()->SourcePin() == source &&
            c->OutputPin()->IsConnectedTo(this);
    };
    try {
        source->AddLink(this, ANotifyAfterPin);
    } catch (...) {
        IPNLockSection w = WriteLock();
        if (FIntRealSourcePin == source)
            ClearSourceFields();
        throw;
    }
    if (!stillLinked()) {
        // Cut meanwhile: both ends know. Fields left naming this source go.
        IPNLockSection w = WriteLock();
        if (FIntRealSourcePin == source) {
            ClearSourceFields();
            FSubmitFunction = {};
        }
        return true;
    }
    const auto [id, submit] = AgreeType(source, true);
    {
        IPNLockSection w = WriteLock();
        FRealSourcePin = source;
        FIntRealSourcePin = source;
        FConnectedID = id;
        FSubmitFunction = submit;
    }
    source->SendNewLinkTo(this);
    if (!stillLinked())
        return true;
    TClass cc = nullptr;
    IntfPtr<IPNFormatConverter> c;
    PropagateType(TPNSourcePin::ChooseLinkType(source, this, true, cc, c, false), this);
    AddLink(AOtherPin, ANotifyAfterPin);
    return true;
}

bool TPNSinkPin::CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters)
{
    TPNLinkSection question;
    if (!AOtherPin)
        return true;
    return AOtherPin->CanConnectAfter(this, ANotifyAfterPin, AUseConverters);
}

void TPNSinkPin::RemoveLink(TPNBasicPin* APin, bool AKeepPlaceholder)
{
    TPNLinkSection link;
    IPNLockSection w = WriteLock();
    // Only the pin that feeds this sink may cut it: a converter left over from an earlier
    // link, or any other pin, must not clear the link the sink has now.
    if (!APin || (APin != FRealSourcePin && APin != FConnectionSourcePin && APin != FIntRealSourcePin))
        return;
    // Keeping a placeholder for a source of a form being unloaded in the designer comes
    // with the form-resource links; the link is cut either way.
    (void)AKeepPlaceholder;
    ClearSourceFields();
}

void TPNSinkPin::Disconnect()
{
    TPNLinkSection link;
    BeforeDisconnect();
    TPNBasicPin* source;
    {
        IPNLockSection r = ReadLock();
        source = FRealSourcePin ? FRealSourcePin : FIntRealSourcePin;
    }
    if (source) {
        PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(source), "a sink is unlinked by a thread inside a delivery of its source");
        source->BeforeDisconnect();
    }
    TPNBasicSinkPin::Disconnect();  // the state-link part
    // The deliveries the source is making to this pin on other threads are waited for
    // once the link lock is let go, before this returns.
    ConnectAfter(nullptr, nullptr);
}

void TPNSinkPin::DisconnectFrom(TPNBasicPin* AOtherPin)
{
    TPNLinkSection link;
    if (IsConnectedTo(AOtherPin))
        Disconnect();
    else
        TPNBasicSinkPin::DisconnectFrom(AOtherPin);
}

TPNNotifyResult TPNSinkPin::Notify(IPNNotifyOperation* AOperation)
{
    IntfPtr<IPNNotifyOperation> hold(AOperation);
    // Made while this thread changes links, the send gives up the link lock before it
    // asks for the owner's lock.
    TPNSendOutside outside(this);
    if (outside.Refused())
        return {};
    IPNLockSection ownerRead;
    if (FOwnerLock) {
        ownerRead = FOwnerLock->ReadLock();
        if (!ownerRead)
            return {};  // the owner is stopping
    }
    // Keeps this pin while the source's code runs.
    IPNDestroyLockSection d = FDestroyLock->Lock();
    if (!d)
        return {};
    TPNBasicPin* source;
    TPNSubmit submit;
    TGUID id;
    IntfPtr<IPNFormatConverter> conv;
    TPNFlightRef flight;
    {
        IPNLockSection r = ReadLock();
        // Refused while another thread holds a stop on this pin's lock: the link fields
        // are not to be read, and nothing is delivered.
        if (!r.Locked())
            return {};
        source = FConnectionSourcePin;
        if (!source || !FRealSourcePin || !FSubmitFunction.Assigned())
            return {};
        submit = FSubmitFunction;
        id = FConnectedID;
        // A converter whose last reference went is being freed with its link.
        if (TPNFormatConverter* c = ConverterOfPin(source); c && !(conv = TPNFormatConverter::HoldIfAlive(c)))
            return {};
        flight = FFlight;
    }
    IPNLockSection ownerUnlock;
    if (FOwnerLock)
        ownerUnlock = FOwnerLock->UnlockAll();
    // Over the link read above only: its cut waits for this delivery.
    TPNFlightDelivery delivery(flight.get());
    if (!delivery)
        return {};
    pnhazard::TDelivery inDelivery(this);
    return submit(static_cast<IPNStream*>(source), &id, AOperation, TPNNotifyState {nsLastIteration});
}

void TPNSinkPin::PinDestroyed(TPNBasicPin* APin)
{
    TPNLinkSection link;
    bool cut;
    {
        IPNLockSection w = WriteLock();
        TPNBasicSinkPin::PinDestroyed(APin);
        cut = APin == FRealSourcePin || APin == FIntRealSourcePin;
    }
    if (cut)
        Disconnect();
}

void TPNSinkPin::Assign(TPersistent* ASource)
{
    if (!ASource) {
        Connect(nullptr);
        return;
    }
    if (auto* other = dynamic_cast<TPNSinkPin*>(ASource)) {
        Connect(other->SourcePin());
        return;
    }
    TPNBasicSinkPin::Assign(ASource);
}

// ------------------------------------------------------------------- queries

TPNBasicPin* TPNSinkPin::SourcePin()
{
    IPNLockSection r = ReadLock();
    return FIntRealSourcePin;
}

IntfPtr<IPNFormatConverter> TPNSinkPin::FormatConverter()
{
    IPNLockSection r = ReadLock();
    if (FConnectionSourcePin && FConnectionSourcePin != FRealSourcePin)
        return TPNFormatConverter::HoldIfAlive(ConverterOfPin(FConnectionSourcePin));
    return nullptr;
}

TGUID TPNSinkPin::UpStreamID()
{
    IPNLockSection r = ReadLock();
    return FIntRealSourcePin ? FConnectedID : GUID_NULL;
}

TGUID TPNSinkPin::DownStreamID()
{
    TPNLinkSection question;
    TPNBasicPin* source = SourcePin();
    if (source)
        return source->GetConnectionID(this);
    TPNBasicPin* cs;
    {
        IPNLockSection r = ReadLock();
        cs = FConnectionSourcePin;
    }
    if (!cs)
        return GUID_NULL;
    IntfPtr<IPNFormatConverter> c;
    TClass cc = nullptr;
    return cs->ChooseConnectionType(this, c, true, cc);
}

std::string TPNSinkPin::UpStreamLinkName()
{
    IPNLockSection r = ReadLock();
    return FIntRealSourcePin ? GetStreamTypeName(FConnectedID) : std::string();
}

std::string TPNSinkPin::DownStreamLinkName()
{
    TPNLinkSection question;
    TPNBasicPin* source = SourcePin();
    return source ? GetStreamTypeName(source->GetConnectionID(this)) : std::string();
}

std::string TPNSinkPin::GetLinkDisplayText()
{
    TPNLinkSection question;
    TPNBasicPin* source = SourcePin();
    if (!source)
        return TPNBasicSinkPin::GetLinkDisplayText();
    return source->GetFullIdentName(source->GetRootName() != GetRootName());
}

bool TPNSinkPin::IsLinkedTo(const std::string& APinName) { return GetLinkDisplayText() == APinName; }

int TPNSinkPin::GetConnectedPinCount()
{
    IPNLockSection r = ReadLock();
    return FIntRealSourcePin ? 1 : 0;
}

TPNBasicPin* TPNSinkPin::GetConnectedPin(int)
{
    IPNLockSection r = ReadLock();
    return FIntRealSourcePin;
}

TPNBasicPin* TPNSinkPin::GetNotifyAfterPin(TPNBasicPin* APin)
{
    TPNLinkSection question;
    TPNBasicPin* source = SourcePin();
    if (APin && APin == source)
        return source->GetNotifyAfterPin(this);
    return TPNBasicSinkPin::GetNotifyAfterPin(APin);
}

bool TPNSinkPin::IsConnected()
{
    if (SourcePin())
        return true;
    return IsStateConnected();
}

bool TPNSinkPin::IsConnectedTo(TPNBasicPin* AOtherPin)
{
    if (AOtherPin == SourcePin())
        return true;
    return IsConnectedByStateTo(AOtherPin);
}

bool TPNSinkPin::IsConnectedByConverterTo(TPNBasicPin* AOtherPin)
{
    {
        IPNLockSection r = ReadLock();
        if (AOtherPin && AOtherPin == FIntRealSourcePin)
            return FConnectionSourcePin != AOtherPin;
    }
    return TPNBasicSinkPin::IsConnectedByConverterTo(AOtherPin);
}

TGUID TPNSinkPin::GetConnectionID(TPNBasicPin*)
{
    IPNLockSection r = ReadLock();
    return FConnectedID;
}

TGUID TPNSinkPin::GetPrimaryConnectionID()
{
    TGUID id = GetConnectionID(nullptr);
    return id.IsNull() ? TPNBasicSinkPin::GetPrimaryConnectionID() : id;
}

HRESULT TPNSinkPin::SupportsType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    HRESULT h = TPNBasicSinkPin::SupportsType(AID);
    return h == S_OK ? DependantsAcceptType(AID) : h;
}

bool TPNSinkPin::DirectDependsOn(TPNBasicPin* AOtherPin)
{
    TPNLinkSection question;
    TPNBasicPin* source = SourcePin();
    return source ? source->DirectDependsOn(AOtherPin) : false;
}

bool TPNSinkPin::DependsOn(TPNBasicPin* AOtherPin)
{
    TPNLinkSection question;
    TPNBasicPin* source = SourcePin();
    if (!source)
        return false;
    if (AOtherPin == source)
        return true;
    return source->DependsOn(AOtherPin);
}

void TPNSinkPin::CollectFunctionPaths(std::vector<std::vector<TPNBasicPin*>>& APaths, std::vector<TPNBasicPin*>& APath)
{
    TPNLinkSection question;
    APath.push_back(this);
    TPNBasicPin* cs;
    {
        IPNLockSection r = ReadLock();
        cs = FConnectionSourcePin;
    }
    if (auto* source = dynamic_cast<TPNSourcePin*>(cs))
        source->CollectFunctionPaths(APaths, APath);
}

void TPNSinkPin::PropagateType(const TGUID& AID, TPNBasicPin* ATarget)
{
    TPNLinkSection link;
    TWalkMark mark(TPropagating, static_cast<TPNBasicPin*>(this));
    if (!mark.Entered)
        return;
    // No section of this pin is held while its source retypes its links: the source's
    // section is never taken inside its sink's.
    TPNBasicPin* connection;
    {
        IPNLockSection r = ReadLock();
        connection = FConnectionSourcePin;
    }
    if (auto* source = dynamic_cast<TPNSourcePin*>(connection))
        PropagateFromSource(source, AID, ATarget);
    else
        UpdateConnectedType(AID, ATarget);
}

void TPNBasicSinkPin::PropagateFromSource(TPNSourcePin* ASource, const TGUID& AID, TPNBasicPin* ATarget)
{
    // The callers found the source linked, under the link lock; its retyping gives that
    // lock up for the new-link notices, and another thread may cut and free it meanwhile.
    TPNPinHold hold(ASource);
    int n = ASource->DataTypeSources().Count();
    if (n == 0) {
        ASource->RetypeLinks(AID, ATarget);
        return;
    }
    for (int i = 0; i < n; ++i)
        ASource->DataTypeSources().GetItem(i)->PropagateType(AID, ATarget);
}

void TPNSinkPin::UpdateConnectedType(const TGUID& AID, TPNBasicPin* ATarget)
{
    TPNLinkSection link;
    TPNBasicPin* connection;
    std::vector<TPNSourcePin*> deps;
    {
        IPNLockSection r = ReadLock();
        connection = FConnectionSourcePin;
        deps = FDataTypeDependants;
    }
    // The source is asked with no section of this pin held; the answer is kept only for
    // the source it was asked of.
    if (auto* source = dynamic_cast<TPNSourcePin*>(connection)) {
        const TGUID id = ChooseSinkType(this, source, source->GetConnectionID(this));
        const TPNSubmit submit = GetSubmitFunction(id);
        IPNLockSection w = WriteLock();
        if (FConnectionSourcePin == source) {
            FConnectedID = id;
            FSubmitFunction = submit;
        }
    }
    for (TPNSourcePin* d : deps)
        d->RetypeLinks(AID, ATarget);
}

}  // namespace dcs
