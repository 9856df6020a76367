#include "components/pins/PNLinkCandidates.h"

#include "components/pins/PNMultiSinkPin.h"
#include "components/pins/PNPinList.h"
#include "components/pins/PNPropertyWalkInternal.h"
#include "components/pins/PNStatePins.h"

#include "platform/base/Strings.h"

#include <algorithm>

namespace dcs {

namespace {

bool IsDisconnectText(const std::string& AName) { return AName.empty() || AName == "(Disconnected)"; }

void AddPin(std::vector<TPNBasicPin*>& APins, TPNBasicPin* APin)
{
    if (APin && !IsUnloadedPin(APin) && std::find(APins.begin(), APins.end(), APin) == APins.end())
        APins.push_back(APin);
}

// The pins AComponent publishes, and those of the components it owns; one that is being
// destroyed is not asked, nor what it owns.
void CollectPublishedPins(TComponent* AComponent, std::vector<TPNBasicPin*>& APins)
{
    for (int i = 0; i < AComponent->ComponentCount(); ++i) {
        TComponent* c = AComponent->Components(i);
        if (c->ComponentState().Contains(csDestroying))
            continue;
        std::vector<TPNBasicPin*> found;
        try {
            WalkPublishedObjects(c, [&found](TObject* AValue, const std::string&) {
                if (auto* pin = dynamic_cast<TPNBasicPin*>(AValue)) {
                    AddPin(found, pin);
                } else if (auto* list = dynamic_cast<TPNPinList*>(AValue)) {
                    for (TPNBasicPin* p : list->EntryPins())
                        AddPin(found, p);
                }
                return false;
            });
        } catch (...) {
            continue;  // as for its pins' names: what it would not tell is not searched
        }
        for (TPNBasicPin* p : found)
            AddPin(APins, p);
        CollectPublishedPins(c, APins);
    }
}

// A link's source end may not depend on its sink end: its data would go round the loop.
bool LinkWouldLoop(TPNBasicPin* APin, TPNBasicPin* ACandidate)
{
    if (APin->GetPinType() == TPNPinType::ptSource)
        return APin->DependsOn(ACandidate);
    return ACandidate->DependsOn(APin);
}

}  // namespace

std::vector<TPNLinkCandidate> CollectLinkCandidates(TPNBasicPin* APin, TComponent* ARoot, bool ASkipDependent)
{
    // A pin found in a component or a pin list is asked for its name after the walk: its
    // freeing, which another thread may begin as soon as the pin leaves its list, waits
    // for the link lock.
    TPNLinkSection question;
    std::vector<TPNLinkCandidate> candidates;
    TComponent* own = APin->GetRoot();
    TComponent* root = ARoot ? ARoot : own;
    if (!root)
        return candidates;
    const bool withRoot = root != own;
    std::vector<TPNBasicPin*> pins;
    CollectPublishedPins(root, pins);
    for (TPNBasicPin* p : pins) {
        if (p == APin || !APin->IsCompatible(p, true))
            continue;
        if (ASkipDependent && LinkWouldLoop(APin, p))
            continue;
        candidates.push_back({p, p->GetFullName(withRoot), p->GetFullIdentName(withRoot)});
    }
    return candidates;
}

bool LinkToCandidate(TPNBasicPin* APin, TComponent* ARoot, const std::string& AName, bool ASkipDependent)
{
    if (AName.empty()) {
        APin->Disconnect();
        return true;
    }
    TPNLinkSection link;
    TComponent* own = APin->GetRoot();
    const std::string prefix = own && !own->Name().empty() ? own->Name() + "." : std::string();
    for (const TPNLinkCandidate& c : CollectLinkCandidates(APin, ARoot, ASkipDependent))
        for (const std::string* n : {&c.Name, &c.IdentName})
            if (*n == AName || (!prefix.empty() && prefix + *n == AName)) {
                // Alive while the link lock has been held since the walk found it; held, it
                // stays while APin's old link is cut with the lock given up.
                TPNPinHold held(c.Pin);
                return APin->IsConnectedTo(c.Pin) || APin->Connect(c.Pin);
            }
    return false;
}

// ------------------------------------------------------------------ pins

bool TPNBasicPin::LinkByName(TComponent*, const std::string& AName)
{
    // Looked up and linked in one change of links: a state found by name cannot dissolve
    // before the pin joins it.
    TPNLinkSection link;
    if (IsDisconnectText(AName)) {
        Disconnect();
        return true;
    }
    // The state's register is the pin's own: a designed pin and a running one never
    // share a state.
    TPNDispatcherRef d = TPNStateDispatcher::GetByName(AName, IsDesigning());
    if (!d)
        return false;
    if (TPNStateLinks::IsConnectedToState(this, d.get()))
        return true;
    // Joining leaves the pin's links first: a state it cannot join must leave them as they
    // were.
    return TPNStateLinks::CanJoinState(this, d.get()) && TPNStateLinks::ConnectToState(this, d);
}

bool TPNSourcePin::TryLinkTo(TComponent* ARoot, const std::string& ASinkName)
{
    return LinkToCandidate(this, ARoot, ASinkName, true);
}

bool TPNSourcePin::LinkByName(TComponent* ARoot, const std::string& AName)
{
    TPNLinkSection link;
    return TryLinkTo(ARoot, AName) || TPNStreamPin::LinkByName(ARoot, AName);
}

bool TPNMultiSinkPin::TryLinkTo(TComponent* ARoot, const std::string& ASourceName)
{
    return LinkToCandidate(this, ARoot, ASourceName, true);
}

bool TPNMultiSinkPin::LinkByName(TComponent* ARoot, const std::string& AName)
{
    TPNLinkSection link;
    return TryLinkTo(ARoot, AName) || TPNBasicSinkPin::LinkByName(ARoot, AName);
}

bool TPNStatePin::TryLinkTo(TComponent* ARoot, const std::string& ASinkName)
{
    return LinkToCandidate(this, ARoot, ASinkName, false);
}

bool TPNStatePin::LinkByName(TComponent* ARoot, const std::string& AName)
{
    TPNLinkSection link;
    return TPNPin::LinkByName(ARoot, AName) || TryLinkTo(ARoot, AName);
}

bool TPNSinkPin::LinkByName(TComponent* ARoot, const std::string& AName)
{
    TPNLinkSection link;
    if (IsDisconnectText(AName))
        return TPNBasicSinkPin::LinkByName(ARoot, AName);
    // A state's name that no pin bears names the state: a placeholder made for it would
    // stand for a pin that never comes.
    TComponent* root = ARoot ? ARoot : GetRoot();
    const bool pinNamed = AllPins::GetByIdentName(root, AName) || AllPins::GetByDisplayName(root, AName);
    if (!pinNamed && TPNStateDispatcher::GetByName(AName, IsDesigning()))
        return TPNBasicSinkPin::LinkByName(ARoot, AName);
    return TryLinkTo(ARoot, AName, AName, false) || TPNBasicSinkPin::LinkByName(ARoot, AName);
}

bool TPNSinkPin::TryLinkTo(TComponent* ARoot, const std::string& ASource, const std::string& ASourceName,
                           bool ASaveForm)
{
    if (SameText(ASource, "nil"))
        return Connect(nullptr);
    // The placeholder found is held before another thread's release can free it.
    TPNLinkSection link;
    if (!ARoot)
        ARoot = GetRoot();
    std::string ident = ASource;
    std::string display = ASourceName.empty() ? ASource : ASourceName;
    if (ASaveForm) {
        const std::string rootName = ARoot ? ARoot->Name() : std::string();
        ident = AdjustStoredName(ident, FLoadFormName, rootName);
        display = AdjustStoredName(display, FLoadFormName, rootName);
    }
    TPNBasicPin* far = AllPins::GetByNameCreate(ARoot, TPNPinType::ptSource, ident, display, GetFullName(true));
    if (!far)
        return false;
    TPNPlaceholderHold hold {far};
    // Found in the register under the link lock, so not freed yet: held, it stays while
    // this pin's old link is cut with the lock given up.
    TPNPinHold held(IsUnloadedPin(far) ? nullptr : far);
    return Connect(far);
}

}  // namespace dcs
