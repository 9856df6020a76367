#include "components/pins/PNMultiSinkPin.h"

#include "components/pins/PNHazardsInternal.h"
#include "components/pins/PNPinList.h"
#include "components/pins/PNPinReferrers.h"

#include <algorithm>

namespace dcs {

TPNMultiSinkPin::TPNMultiSinkPin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock)
    : TPNBasicSinkPin(AOwner, std::move(AOwnerLock))
{
}

TPNMultiSinkPin::~TPNMultiSinkPin()
{
    IPNDestroyLockSection d = FDestroyLock->DestroyLock();
    TPNLinkSection link;
    Disconnect();
    // Whatever is left goes once the link lock is let go: freeing a converter unlinks its
    // pins.
    IPNLockSection w = WriteLock();
    FLinks.Clear();
    FLinks.DropUnusedConverters();
}

// ------------------------------------------------------------------------ queries

int TPNMultiSinkPin::SourceCount() { return FLinks.Count(); }

TPNBasicPin* TPNMultiSinkPin::GetSource(int AIndex) { return FLinks.Get(AIndex); }

int TPNMultiSinkPin::ConverterCount() { return FLinks.ConverterCount(); }

IntfPtr<IPNFormatConverter> TPNMultiSinkPin::GetConverter(int AIndex) { return FLinks.GetConverter(AIndex); }

int32_t TPNMultiSinkPin::GetModificationLevel(TPNBasicPin* ASource) { return FLinks.Weight(ASource); }

TPNBasicPin* TPNMultiSinkPin::GetNotifyAfterPin(TPNBasicPin* ASource)
{
    TPNBasicPin* after = nullptr;
    if (FLinks.FindLink(ASource, &after, nullptr))
        return after;
    return TPNBasicSinkPin::GetNotifyAfterPin(ASource);
}

bool TPNMultiSinkPin::IsConnected()
{
    if (SourceCount() > 0)
        return true;
    return TPNBasicSinkPin::IsConnected();
}

bool TPNMultiSinkPin::IsConnectedTo(TPNBasicPin* AOtherPin)
{
    if (AOtherPin && FLinks.Contains(AOtherPin))
        return true;
    return TPNBasicSinkPin::IsConnectedTo(AOtherPin);
}

bool TPNMultiSinkPin::IsConnectedByConverterTo(TPNBasicPin* AOtherPin)
{
    if (TPNBasicSinkPin::IsConnectedByConverterTo(AOtherPin))
        return true;
    IPNLockSection r = ReadLock();
    int i = FLinks.IndexOfRealPin(AOtherPin);
    return i >= 0 && FLinks[size_t(i)].ConnectionPin != AOtherPin;
}

bool TPNMultiSinkPin::IsLinkedTo(const std::string& APinName) { return FLinks.IsLinkedTo(APinName); }

TGUID TPNMultiSinkPin::GetConnectionID(TPNBasicPin* AOtherPin)
{
    TGUID id;
    if (FLinks.FindLink(AOtherPin, nullptr, &id))
        return id;
    return TPNBasicSinkPin::GetConnectionID(AOtherPin);
}

bool TPNMultiSinkPin::DependsOn(TPNBasicPin* AOtherPin)
{
    TPNLinkSection question;
    std::vector<TPNBasicPin*> sources = FLinks.RealPins();
    for (TPNBasicPin* s : sources)
        if (s == AOtherPin || s->DependsOn(AOtherPin))
            return true;
    return false;
}

bool TPNMultiSinkPin::DirectDependsOn(TPNBasicPin* AOtherPin)
{
    TPNLinkSection question;
    std::vector<TPNBasicPin*> sources = FLinks.RealPins();
    for (TPNBasicPin* s : sources)
        if (s->DirectDependsOn(AOtherPin))
            return true;
    return false;
}

std::string TPNMultiSinkPin::UpStreamLinkName()
{
    IPNLockSection r = ReadLock();
    std::string name;
    for (auto& e : FLinks) {
        std::string n = GetStreamTypeName(e->ConnectedID);
        if (name.empty())
            name = n;
        else if (n != name)
            return "Multiple...";
    }
    return name;
}

std::string TPNMultiSinkPin::DownStreamLinkName()
{
    TPNLinkSection question;
    std::vector<TPNBasicPin*> sources = FLinks.RealPins();
    std::string name;
    for (TPNBasicPin* s : sources) {
        std::string n = GetStreamTypeName(s->GetConnectionID(this));
        if (name.empty())
            name = n;
        else if (n != name)
            return "Multiple...";
    }
    return name;
}

std::string TPNMultiSinkPin::GetLinkDisplayText()
{
    TPNLinkSection question;
    std::vector<TPNBasicPin*> sources = FLinks.RealPins();
    if (sources.empty())
        return TPNBasicSinkPin::GetLinkDisplayText();  // the state's, when it shares one
    if (sources.size() == 1)
        return sources[0]->GetFullName(sources[0]->GetRootName() != GetRootName());
    return "( " + std::to_string(sources.size()) + " Links )";
}

// --------------------------------------------------------------------- linking

bool TPNMultiSinkPin::CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters)
{
    TPNLinkSection question;
    if (!AOtherPin)
        return true;
    return AOtherPin->CanConnectAfter(this, ANotifyAfterPin, AUseConverters);
}

bool TPNMultiSinkPin::ConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    if (AOtherPin == this)
        return false;
    TPNLinkSection link;
    if (AOtherPin && !CanConnectAfter(AOtherPin, ANotifyAfterPin, true))
        return false;
    return InternalConnect(AOtherPin, ANotifyAfterPin);
}

bool TPNMultiSinkPin::RechooseEntry(TPNEntryRef AEntry)
{
    // Chosen with no section of this pin held (the source's is taken outside this pin's),
    // kept when the entry is still there.
    TPNBasicPin* connection;
    {
        IPNLockSection r = ReadLock();
        if (!FLinks.Holds(AEntry))
            return false;
        connection = AEntry->ConnectionPin;
    }
    auto* source = dynamic_cast<TPNSourcePin*>(connection);
    if (!source)
        return true;
    const auto [id, submit] = AgreeType(source, true);
    IPNLockSection w = WriteLock();
    if (!FLinks.Holds(AEntry) || AEntry->ConnectionPin != connection)
        return false;
    AEntry->ConnectedID = id;
    AEntry->SubmitFunction = submit;
    return true;
}

bool TPNMultiSinkPin::InternalConnect(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin)
{
    if (!APin)
        return false;
    // The whole link is made under the link lock, so both ends change together whichever
    // end another thread works from; the deliveries it makes go out with the lock given
    // up, and the link is looked at again after each.
    TPNLinkSection link;
    if (Going() || APin->Going())
        return false;
    bool linked = false;
    {
        IPNLockSection r = ReadLock();
        for (auto& e : FLinks)
            if (e->ConnectionPin == APin)
                return true;
        linked = FLinks.IndexOfRealPin(APin) >= 0;
    }
    if (linked && APin->GetNotifyAfterPin(this) == ANotifyAfterPin)
        return true;
    if (!CanConnectTo(APin, true))
        return false;

    auto* source = dynamic_cast<TPNSourcePin*>(APin);
    if (!source)
        return APin->ConnectAfter(this, ANotifyAfterPin);  // a placeholder links itself

    // The output of a converter that a source has just put in front of this pin: it
    // becomes the connection pin of that source's entry.
    TPNEntryRef entry;
    if (TPNFormatConverter* conv = ConverterOfPin(source); conv && conv->OutputPin() == source) {
        TPNBasicPin* feeder = conv->InputPin()->SourcePin();
        IPNLockSection w = WriteLock();
        for (auto& e : FLinks)
            if (feeder && e->RealPin == feeder && e->ConnectionPin == feeder) {
                FLinks.Redirect(*e, source, TPNFormatConverter::HoldIfAlive(conv));
                entry = *e;
                break;
            }
    }
    if (!entry.Entry) {
        if (linked)
            DisconnectFrom(source);  // relinked with another after-pin
        source->EnforceLimit(this);
        IPNLockSection w = WriteLock();
        // Another thread linked the source meanwhile: one link to a pin is all this keeps.
        if (FLinks.IndexOfRealPin(source) >= 0)
            return true;
        // Either pin may have begun to be freed meanwhile: it takes no new link.
        if (Going() || source->Going())
            return false;
        entry = FLinks.Add(source, source, ANotifyAfterPin);
    }
    // Whether the link made here is still there at both ends: a stream source replays
    // what it sent before, the link lock given up, and another thread may cut the link
    // meanwhile. (A converter's output is the connection pin of its source's entry.)
    auto kept = [this, entry, source]() {
        if (!source->IsConnectedTo(this))
            return false;
        IPNLockSection r = ReadLock();
        return FLinks.IndexOfRealPin(source) >= 0 || (FLinks.Holds(entry) && entry->ConnectionPin == source);
    };
    try {
        source->AddLink(this, ANotifyAfterPin);
    } catch (...) {
        IPNLockSection w = WriteLock();
        if (FLinks.Holds(entry) && entry->RealPin == source)
            FLinks.Remove(entry);
        throw;
    }
    if (!kept())
        return true;  // cut meanwhile, at both ends
    RechooseEntry(entry);
    TGUID offer;
    source->SendNewLinkTo(this);
    if (!kept())
        return true;
    {
        TClass cc = nullptr;
        IntfPtr<IPNFormatConverter> c;
        offer = TPNSourcePin::ChooseLinkType(source, this, true, cc, c, false);
    }
    RechooseEntry(entry);
    // Outputs that follow this pin take up what the new source sends.
    PropagateFromSource(source, offer, this);
    return true;
}

void TPNMultiSinkPin::AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin)
{
    // A pin that links itself to this one (a placeholder for a source not loaded yet);
    // sources are recorded by InternalConnect, whichever end the caller started from.
    if (!APin || APin == this)
        return;
    TPNLinkSection link;
    TPNEntryRef e;
    {
        IPNLockSection w = WriteLock();
        if (FLinks.IndexOfRealPin(APin) >= 0)
            return;
        e = FLinks.Add(APin, APin, ANotifyAfterPin);
    }
    try {
        RechooseEntry(e);
    } catch (...) {
        IPNLockSection w = WriteLock();
        FLinks.Remove(e);
        throw;
    }
}

bool TPNMultiSinkPin::NamesAfterPin(TPNBasicPin* APin) { return FLinks.NamesAfterPin(APin); }

bool TPNMultiSinkPin::DeleteEntriesOf(TPNBasicPin* APin, std::vector<TPNPlaceholderRef>* AOrderings)
{
    bool any = false;
    for (size_t i = FLinks.Size(); i-- > 0;)
        if (FLinks[i].RealPin == APin || FLinks[i].ConnectionPin == APin) {
            if (AOrderings)
                AOrderings->push_back(PlaceholderRefOf(FLinks[i].NotifyAfterPin));
            FLinks.Erase(i);
            any = true;
        }
    // A converter stays while some entry still goes through it.
    FLinks.DropUnusedConverters();
    return any;
}

void TPNMultiSinkPin::RemoveLink(TPNBasicPin* APin, bool AKeepPlaceholder)
{
    TPNLinkSection link;
    std::vector<TPNPlaceholderRef> orderings;
    bool removed;
    {
        IPNLockSection w = WriteLock();
        removed = DeleteEntriesOf(APin, &orderings);
    }
    ReleaseUnusedPlaceholders(std::move(orderings));
    if (removed)
        SourcesChanged();
    // A source of a window closed in the designer: the link waits on a placeholder named
    // after it and comes back when that window is opened again.
    if (removed && AKeepPlaceholder && !IsUnloadedPin(APin) && !IsRootDestroying()) {
        // The closing window may have let go of the source's component already: its
        // root is the name the pin remembers.
        std::string root = APin->GetRootName();
        auto withRoot = [&root](std::string AName) {
            return root.empty() || AName.rfind(root + ".", 0) == 0 ? AName : root + "." + AName;
        };
        TPNBasicPin* ph =
            Create<TPNUnloadedPin>(GetRoot(), TPNPinType::ptSource, withRoot(APin->GetFullIdentName(true)),
                                   withRoot(APin->GetFullName(true)), GetFullName(true));
        ph->ConnectAfter(this, nullptr);
    }
}

void TPNMultiSinkPin::DisconnectFrom(TPNBasicPin* AOtherPin)
{
    TPNLinkSection link;
    bool linked;
    {
        IPNLockSection r = ReadLock();
        linked = AOtherPin && FLinks.IndexOfRealPin(AOtherPin) >= 0;
    }
    if (!linked) {
        TPNBasicSinkPin::DisconnectFrom(AOtherPin);
        return;
    }
    PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(AOtherPin),
                     "a multi-source sink is unlinked by a thread inside a delivery of the source");
    TPNPinHold hold(AOtherPin);
    bool keep = IsDesigning() && IsRootDestroying();
    std::vector<TPNPlaceholderRef> orderings;
    if (auto* source = dynamic_cast<TPNSourcePin*>(AOtherPin); source && !ConverterOfPin(source)) {
        // Cut as from the source's end, so that its stop is the last this pin hears over
        // the link and leaves the source's other links as they were.
        source->UnlinkSink(this);
        // An entry the source does not list (another thread's cut left it) goes here; a
        // link made again meanwhile is listed, and stays.
        bool left = false;
        if (!source->IsConnectedTo(this)) {
            IPNLockSection w = WriteLock();
            left = DeleteEntriesOf(AOtherPin, &orderings);
        }
        ReleaseUnusedPlaceholders(std::move(orderings));
        if (left)
            SourcesChanged();
        return;
    }
    {
        IPNLockSection w = WriteLock();
        DeleteEntriesOf(AOtherPin, &orderings);
    }
    AOtherPin->RemoveLink(this, keep);
    if (IsUnloadedPin(AOtherPin))
        static_cast<TPNUnloadedPin*>(AOtherPin)->ReleaseIfUnused();  // may free it
    else
        AOtherPin->AfterUnlink();
    ReleaseUnusedPlaceholders(std::move(orderings));
    SourcesChanged();
}

void TPNMultiSinkPin::Disconnect()
{
    TPNLinkSection link;
    BeforeDisconnect();
    TPNBasicSinkPin::Disconnect();  // the state-link part
    for (;;) {
        TPNBasicPin* source = nullptr;
        {
            IPNLockSection r = ReadLock();
            if (FLinks.Empty())
                break;
            source = FLinks.Back().RealPin;
        }
        TPNPinHold hold(source);
        source->BeforeDisconnect();
        DisconnectFrom(source);
    }
}

void TPNMultiSinkPin::PinDestroyed(TPNBasicPin* APin)
{
    TPNLinkSection link;
    TPNBasicSinkPin::PinDestroyed(APin);
    IPNLockSection w = WriteLock();
    DeleteEntriesOf(APin);
    FLinks.ForgetAfterPin(APin);
}

void TPNMultiSinkPin::Assign(TPersistent* ASource)
{
    if (!ASource) {
        Disconnect();
        return;
    }
    if (auto* other = dynamic_cast<TPNMultiSinkPin*>(ASource)) {
        int n = other->SourceCount();
        for (int i = 0; i < n; ++i)
            Connect(other->GetSource(i));
        return;
    }
    TPNBasicSinkPin::Assign(ASource);
}

HRESULT TPNMultiSinkPin::SupportsType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    HRESULT h = TPNBasicSinkPin::SupportsType(AID);
    return h == S_OK ? DependantsAcceptType(AID) : h;
}

namespace {
// Multi-source sinks this thread spreads a type from.
thread_local std::vector<TPNMultiSinkPin*> TPropagating;
}  // namespace

void TPNMultiSinkPin::PropagateType(const TGUID& AID, TPNBasicPin* ATarget)
{
    TPNLinkSection link;
    if (std::find(TPropagating.begin(), TPropagating.end(), this) != TPropagating.end())
        return;
    TPropagating.push_back(this);
    struct TPop {
        ~TPop() { TPropagating.pop_back(); }
    } pop;
    std::vector<TPNSourcePin*> sources = SendingPins();
    if (sources.empty())
        UpdateConnectedType(AID, ATarget);
    for (TPNSourcePin* s : sources) {
        // Looked at again: a retyping before may have gone out with the link lock given up.
        const std::vector<TPNSourcePin*> now = SendingPins();
        if (std::find(now.begin(), now.end(), s) != now.end())
            PropagateFromSource(s, AID, ATarget);
    }
}

void TPNMultiSinkPin::UpdateConnectedType(const TGUID& AID, TPNBasicPin* ATarget)
{
    TPNLinkSection link;
    std::vector<TPNEntryRef> entries;
    std::vector<TPNSourcePin*> deps;
    {
        IPNLockSection r = ReadLock();
        for (auto& e : FLinks)
            entries.push_back(*e);
        deps = FDataTypeDependants;
    }
    for (TPNEntryRef e : entries)
        RechooseEntry(e);
    for (TPNSourcePin* d : deps)
        d->RetypeLinks(AID, ATarget);
}

// ------------------------------------------------------------------- upstream send

TPNNotifyResult TPNMultiSinkPin::Notify(IPNNotifyOperation* AOperation)
{
    // The owner's levels are given up around each delivery only.
    return FLinks.Send(AOperation, nullptr, FOwnerLock.Get());
}

}  // namespace dcs
