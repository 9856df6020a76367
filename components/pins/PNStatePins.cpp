/*
 * Keeps named state dispatchers in two process-wide registers, one for design time and one for run
 * time, and joins pins into them. Each dispatcher lists its members as a connection pin, a real
 * pin and an optional notify-after pin, and it keeps the format converters that bridge sinks.
 * ConnectByState, ConnectToState and the by-name forms create or reuse a dispatcher, cut a sink's
 * direct source link, and announce the new link with nsNewLink. NotifyMembers delivers to a copy
 * of the member list with the link lock given up, and records each delivery as a flight so
 * RemovePin can wait for it. A dispatcher left with one member releases that member too, and one
 * left with none leaves its register; the boolean and float/integer state pins answer deliveries
 * with their stored value.
 */
#include "components/pins/PNStatePins.h"

#include "components/pins/PNSync.h"

#include <algorithm>
#include <cmath>

namespace dcs {

// ------------------------------------------------------------------- registers

namespace {

// Every listed dispatcher, split by design state. Section guards both lists, Of picks the list for
// a design flag, and a name is looked up only within one list, so the same name may be listed once
// in each.
struct TDispatcherRegisters {
    TPNCriticalSection Section;
    std::vector<TPNDispatcherRef> Design;
    std::vector<TPNDispatcherRef> Run;
    std::vector<TPNDispatcherRef>& Of(bool ADesignTime) { return ADesignTime ? Design : Run; }
};

// Created on first use and never destroyed, so dispatchers can still be unregistered during static
// teardown.
TDispatcherRegisters& Registers()
{
    static TDispatcherRegisters* r = new TDispatcherRegisters;  // outlives static pin owners
    return *r;
}

// Drops the register's reference to ADispatcher from whichever list holds it; the first match ends
// the search, and a dispatcher that is not listed changes nothing.
void Unregister(TPNStateDispatcher* ADispatcher)
{
    auto& r = Registers();
    TPNDispatcherRef last;  // dropped after the register section
    TPNCriticalSectionLock g(r.Section);
    for (auto* list : {&r.Design, &r.Run})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->get() == ADispatcher) {
                // The reference is moved out before the erase. last is declared before the guard,
                // so it is destroyed after the section is let go: a dispatcher freed here runs its
                // destructor outside the register section.
                last = std::move(*it);
                list->erase(it);
                return;
            }
}

// Whether ADispatcher is still in its register: one whose members all left is not.
bool IsRegistered(TPNStateDispatcher* ADispatcher)
{
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);
    // Only the list for the dispatcher's own design state is searched.
    for (auto& d : r.Of(ADispatcher->DesignTime()))
        if (d.get() == ADispatcher)
            return true;
    return false;
}

// Sends nested through state links on one thread; a loop of members that answer each
// other is stopped like a loop of links.
thread_local int TStateSendDepth = 0;
// Sinks offering themselves to a dispatcher's members on this thread.
thread_local std::vector<TPNBasicPin*> TSinksInConnect;

}  // namespace

// Lists a new dispatcher under AName without checking whether the name is taken; GetByNameCreate
// makes that check under the same section. The register holds one reference and the caller gets
// another.
TPNDispatcherRef TPNStateDispatcher::CreateNamed(const std::string& AName, bool ADesignTime)
{
    TPNDispatcherRef d(dcs::Create<TPNStateDispatcher>(AName, ADesignTime), TFreeDeleter());
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);
    r.Of(ADesignTime).push_back(d);
    return d;
}

TPNDispatcherRef TPNStateDispatcher::Create(TComponent* AOwnerForm)
{
    // A null owner form counts as run time.
    bool design = AOwnerForm && AOwnerForm->ComponentState().Contains(csDesigning);
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);  // the name stays unique until the dispatcher is listed
    std::string name = GetUniqueName(AOwnerForm);
    TPNDispatcherRef d(dcs::Create<TPNStateDispatcher>(name, design), TFreeDeleter());
    r.Of(design).push_back(d);
    return d;
}

// Returns the first dispatcher in the matching design list whose name is exactly AName, or nullptr
// when there is none.
TPNDispatcherRef TPNStateDispatcher::GetByName(const std::string& AName, bool ADesignTime)
{
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);
    for (auto& d : r.Of(ADesignTime))
        if (d->FName == AName)
            return d;
    return nullptr;
}

TPNDispatcherRef TPNStateDispatcher::GetByNameCreate(TPNBasicPin*, const std::string& AName, bool ADesignTime)
{
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);  // two pins joining one new name get one dispatcher
    if (TPNDispatcherRef d = GetByName(AName, ADesignTime))
        return d;
    // Reached only when no dispatcher of that name exists; the section is still held, so no other
    // thread can list the name in between.
    return CreateNamed(AName, ADesignTime);
}

// Only the list for ADesignTime is checked, so a run-time name can match a design-time one.
bool TPNStateDispatcher::IsUniqueName(const std::string& AName, bool ADesignTime)
{
    return !GetByName(AName, ADesignTime);
}

// Tries the owner form's name, then "Link", then n from 1 upward, and returns the first name not
// listed in the form's design list. For example, a form Form1 with Form1Link1 and Form1Link2 taken
// gets Form1Link3; with no form the base is just "Link".
std::string TPNStateDispatcher::GetUniqueName(TComponent* AOwnerForm)
{
    bool design = AOwnerForm && AOwnerForm->ComponentState().Contains(csDesigning);
    std::string base = (AOwnerForm ? AOwnerForm->Name() : std::string()) + "Link";
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);
    for (int n = 1;; ++n)
        if (IsUniqueName(base + std::to_string(n), design))
            return base + std::to_string(n);
}

// A snapshot count; other threads may change it as soon as the section is let go.
int TPNStateDispatcher::RegisteredCount(bool ADesignTime)
{
    auto& r = Registers();
    TPNCriticalSectionLock g(r.Section);
    return int(r.Of(ADesignTime).size());
}

// Empties the members and takes the converters under the write lock, then releases the converters
// outside it.
TPNStateDispatcher::~TPNStateDispatcher()
{
    std::vector<IntfPtr<IPNFormatConverter>> converters;
    {
        IPNLockSection w = WriteLock();
        // The swap moves the converter references out. The empty lambda later only carries them,
        // so their last references go with it and not under this dispatcher's lock.
        converters.swap(FFormatConverters);
        FPins.clear();
    }
    // Freeing a converter frees its pins: not while this thread holds the link lock.
    if (!converters.empty())
        AfterLinkChange([converters = std::move(converters)]() {});
}

// ---------------------------------------------------------------------- members

int TPNStateDispatcher::IndexOfReal(TPNBasicPin* APin)
{
    // Compares real pins only, so a converter input that is only a connection pin is not found.
    // Every caller here holds the dispatcher's read or write lock.
    for (size_t i = 0; i < FPins.size(); ++i)
        if (FPins[i].RealPin == APin)
            return int(i);
    return -1;
}

// Publishes FName as the string property "Name".
void TPNStateDispatcher::DeclareProperties(TClassBuilder<TPNStateDispatcher>& P)
{
    P.String("Name", &TPNStateDispatcher::FName);
}

std::string TPNStateDispatcher::Name()
{
    IPNLockSection r = ReadLock();
    return FName;
}

int TPNStateDispatcher::PinCount()
{
    IPNLockSection r = ReadLock();
    return int(FPins.size());
}

// This and the two getters below return nullptr for an index outside the member list instead of
// failing.
TPNBasicPin* TPNStateDispatcher::GetPin(int AIndex)
{
    IPNLockSection r = ReadLock();
    return (AIndex >= 0 && size_t(AIndex) < FPins.size()) ? FPins[size_t(AIndex)].RealPin : nullptr;
}

TPNBasicPin* TPNStateDispatcher::GetConnectionPin(int AIndex)
{
    IPNLockSection r = ReadLock();
    return (AIndex >= 0 && size_t(AIndex) < FPins.size()) ? FPins[size_t(AIndex)].ConnectionPin : nullptr;
}

TPNBasicPin* TPNStateDispatcher::GetAfterPin(int AIndex)
{
    IPNLockSection r = ReadLock();
    return (AIndex >= 0 && size_t(AIndex) < FPins.size()) ? FPins[size_t(AIndex)].AfterPin : nullptr;
}

// A copy made under the read lock, so callers can walk it after the lock is let go. Entries may
// name pins that have left since.
std::vector<TPNDispatcherPinStorage> TPNStateDispatcher::Members()
{
    IPNLockSection r = ReadLock();
    return FPins;
}

// Ignores AConnectionPin when any member already has it as its real or connection pin, so no pin
// is listed twice. For a converter member, the connection pin is the converter input and the real
// pin is the sink.
void TPNStateDispatcher::AddPinAfter(TPNBasicPin* AConnectionPin, TPNBasicPin* ARealPin, TPNBasicPin* ANotifyAfterPin)
{
    // The link lock comes before the write lock, the same order used by RemovePin and
    // AddConverter.
    TPNLinkSection link;
    IPNLockSection w = WriteLock();
    for (auto& m : FPins)
        if (m.RealPin == AConnectionPin || m.ConnectionPin == AConnectionPin)
            return;
    FPins.push_back({AConnectionPin, ARealPin, ANotifyAfterPin});
}

// Finds the member by either of its pins and removes it. For example, removing B from A, B, C
// leaves A and C; removing A from A, B also releases B, empties the list and unregisters the
// dispatcher. Converters whose input no member uses are released as well.
void TPNStateDispatcher::RemovePin(TPNBasicPin* APin)
{
    TPNLinkSection link;
    TPNDispatcherRef self = shared_from_this();  // alive until the deliveries are waited for
    std::vector<TPNBasicPin*> leaving;
    std::vector<IntfPtr<IPNFormatConverter>> released;
    bool empty;
    {
        IPNLockSection w = WriteLock();
        std::lock_guard flights(FFlightMutex);  // no delivery starts to a member being removed
        auto it = std::find_if(FPins.begin(), FPins.end(),
                               [APin](const auto& m) { return m.RealPin == APin || m.ConnectionPin == APin; });
        if (it == FPins.end())
            return;
        // Copied before the erase invalidates the iterator.
        TPNDispatcherPinStorage gone = *it;
        FPins.erase(it);
        // A converter member has two pins, the sink and the converter input, and both leave.
        leaving.push_back(gone.RealPin);
        if (gone.ConnectionPin != gone.RealPin)
            leaving.push_back(gone.ConnectionPin);
        // No member keeps naming a pin that is no member.
        for (auto& m : FPins)
            if (m.AfterPin == gone.RealPin || m.AfterPin == gone.ConnectionPin)
                m.AfterPin = nullptr;
        // One member alone links to nothing, so it is released too: two members become zero.
        if (FPins.size() == 1) {
            leaving.push_back(FPins[0].RealPin);
            if (FPins[0].ConnectionPin != FPins[0].RealPin)
                leaving.push_back(FPins[0].ConnectionPin);
            FPins.clear();
        }
        // Converters that no member goes through any longer.
        for (size_t c = FFormatConverters.size(); c-- > 0;) {
            TPNBasicPin* in = FFormatConverters[c]->Converter()->InputPin();
            bool used = std::any_of(FPins.begin(), FPins.end(), [in](const auto& m) { return m.ConnectionPin == in; });
            if (!used) {
                released.push_back(FFormatConverters[c]);
                FFormatConverters.erase(FFormatConverters.begin() + long(c));
            }
        }
        // Read under the lock; whether to unregister is decided after the lock is let go.
        empty = FPins.empty();
    }
    // The pins leave at once; the deliveries other threads are making to them are waited
    // for once the link lock is let go, and they are held until then.
    for (TPNBasicPin* p : leaving) {
        // Cleared before the wait, so DispatcherOf on p no longer finds this dispatcher and no new
        // delivery is started from p.
        TPNStateLinks::SetDispatcher(p, nullptr);
        auto hold = std::make_shared<TPNPinHold>(p);
        // self is captured so the dispatcher outlives the wait even after Unregister has dropped
        // the register's reference.
        WaitAfterLinkChange([self, p, hold] { self->WaitForDeliveriesTo(p); });
    }
    if (!released.empty())
        AfterLinkChange([released = std::move(released)]() {});
    // Drops the register's reference; self keeps this object alive until the method returns.
    if (empty)
        Unregister(this);
}

// Records a flight only while the pin is still some member's connection pin; false tells
// NotifyMembers to skip it. Taking FFlightMutex under the read lock pairs with RemovePin, so a
// flight is either recorded before the removal (and then waited for) or refused.
bool TPNStateDispatcher::BeginDelivery(TPNBasicPin* AConnectionPin)
{
    IPNLockSection r = ReadLock();
    std::lock_guard flights(FFlightMutex);
    if (std::none_of(FPins.begin(), FPins.end(),
                     [AConnectionPin](const auto& m) { return m.ConnectionPin == AConnectionPin; }))
        return false;
    FFlights.push_back({AConnectionPin, std::this_thread::get_id()});
    return true;
}

// Erases this thread's newest flight for the pin, searching from the back, so nested deliveries to
// one pin on one thread end in reverse order. Then every waiter is woken and checks its own
// condition again.
void TPNStateDispatcher::EndDelivery(TPNBasicPin* AConnectionPin)
{
    {
        std::lock_guard flights(FFlightMutex);
        auto self = std::this_thread::get_id();
        for (auto it = FFlights.end(); it != FFlights.begin();) {
            --it;
            if (it->Pin == AConnectionPin && it->Thread == self) {
                FFlights.erase(it);
                break;
            }
        }
    }
    FFlightDone.notify_all();
}

void TPNStateDispatcher::WaitForDeliveriesTo(TPNBasicPin* APin)
{
    // Every lock this thread holds is given up meanwhile (a delivery into the pin may ask
    // for its section or its component's lock). Deliveries this thread itself is making
    // (a receiver that leaves from inside one) are not waited for.
    TPNWaitOutside outside;
    auto self = std::this_thread::get_id();
    std::unique_lock flights(FFlightMutex);
    // The predicate is checked under FFlightMutex after each wake, so a wake for another pin just
    // waits again.
    FFlightDone.wait(flights, [&] {
        return std::none_of(FFlights.begin(), FFlights.end(),
                            [&](const TFlight& f) { return f.Pin == APin && f.Thread != self; });
    });
}

// A null pin gives false; only real pins count, not converter inputs.
bool TPNStateDispatcher::IsConnectedTo(TPNBasicPin* APin)
{
    IPNLockSection r = ReadLock();
    return APin && IndexOfReal(APin) >= 0;
}

// A null ANotifyAfterPin matches a member that has no after pin.
bool TPNStateDispatcher::IsConnectedToAfter(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin)
{
    IPNLockSection r = ReadLock();
    int i = IndexOfReal(APin);
    return i >= 0 && FPins[size_t(i)].AfterPin == ANotifyAfterPin;
}

// Asks the first member to disconnect itself, which reaches RemovePin. The list is read again each
// round, because that removal may also release a last remaining partner.
void TPNStateDispatcher::DisconnectAll()
{
    TPNLinkSection link;
    TPNDispatcherRef self = shared_from_this();
    for (;;) {
        TPNBasicPin* first;
        {
            IPNLockSection r = ReadLock();
            if (FPins.empty())
                return;
            first = FPins[0].RealPin;
        }
        // Called with no dispatcher lock held: Disconnect and RemovePin take the locks themselves.
        first->Disconnect();
        IPNLockSection r = ReadLock();
        if (!FPins.empty() && FPins[0].RealPin == first)
            return;  // the member did not leave: stop rather than go round
    }
}

// Follows the after chain from ANotifyAfterPin; every pin on it must be a member. Reaching
// AOtherPin or a pin already seen means a loop. For example, if A waits after B, making B wait
// after A starts at A, steps to B, meets AOtherPin and gives false. The last argument is not used.
bool TPNStateDispatcher::CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool)
{
    if (!ANotifyAfterPin)
        return true;
    IPNLockSection r = ReadLock();
    std::vector<TPNBasicPin*> visited;
    for (TPNBasicPin* p = ANotifyAfterPin; p;) {
        if (p == AOtherPin || std::find(visited.begin(), visited.end(), p) != visited.end())
            return false;  // the chain comes back: it would never be served
        visited.push_back(p);
        int i = IndexOfReal(p);
        if (i < 0)
            return false;
        p = FPins[size_t(i)].AfterPin;
    }
    return true;
}

// True when any member's root name differs from the first member's; an empty list gives false.
bool TPNStateDispatcher::IsCrosForm()
{
    TPNLinkSection question;
    auto members = Members();
    for (auto& m : members)
        if (m.RealPin->GetRootName() != members[0].RealPin->GetRootName())
            return true;
    return false;
}

// Compares member root names with the component's Name; a null component gives false.
bool TPNStateDispatcher::ConnectedToForm(TComponent* AOwnerComponent)
{
    TPNLinkSection question;
    if (!AOwnerComponent)
        return false;
    for (auto& m : Members())
        if (m.RealPin->GetRootName() == AOwnerComponent->Name())
            return true;
    return false;
}

// nullptr both when the pin is not a member and when it has no after pin.
TPNBasicPin* TPNStateDispatcher::AfterPinOf(TPNBasicPin* ARealPin)
{
    IPNLockSection r = ReadLock();
    int i = IndexOfReal(ARealPin);
    return i < 0 ? nullptr : FPins[size_t(i)].AfterPin;
}

// An empty string when there is no after pin.
std::string TPNStateDispatcher::GetAfterPinDisplayName(TPNBasicPin* APin)
{
    TPNLinkSection question;
    TPNBasicPin* after = AfterPinOf(APin);
    return after ? after->GetFullName(true) : std::string();
}

// Matches AName against either form of a member's full name and takes the first match. Nothing
// changes when no member matches or when the chain would loop, so this call cannot clear an after
// pin.
void TPNStateDispatcher::SetAfterPinByName(TPNBasicPin* APin, const std::string& AName)
{
    TPNLinkSection question;
    auto members = Members();
    TPNBasicPin* after = nullptr;
    for (auto& m : members)
        if (m.RealPin->GetFullName(false) == AName || m.RealPin->GetFullName(true) == AName) {
            after = m.RealPin;
            break;
        }
    if (!after || !CanConnectAfter(APin, after, true))
        return;
    TPNLinkSection link;
    IPNLockSection w = WriteLock();
    // Looked up again under the write lock, since APin may have left after the copy was made.
    int i = IndexOfReal(APin);
    if (i >= 0)
        FPins[size_t(i)].AfterPin = after;
}

// Clears only references to APin as an after pin; membership is left to RemovePin.
void TPNStateDispatcher::PinDestroyed(TPNBasicPin* APin)
{
    IPNLockSection w = WriteLock();
    for (auto& m : FPins)
        if (m.AfterPin == APin)
            m.AfterPin = nullptr;
}

// A converter already listed is not added again.
void TPNStateDispatcher::AddConverter(const IntfPtr<IPNFormatConverter>& AConverter)
{
    TPNLinkSection link;
    IPNLockSection w = WriteLock();
    if (std::find(FFormatConverters.begin(), FFormatConverters.end(), AConverter) == FFormatConverters.end())
        FFormatConverters.push_back(AConverter);
}

int TPNStateDispatcher::ConverterCount()
{
    IPNLockSection r = ReadLock();
    return int(FFormatConverters.size());
}

// nullptr for an index out of range.
IntfPtr<IPNFormatConverter> TPNStateDispatcher::GetConverter(int AIndex)
{
    IPNLockSection r = ReadLock();
    return (AIndex >= 0 && size_t(AIndex) < FFormatConverters.size()) ? FFormatConverters[size_t(AIndex)] : nullptr;
}

// When any member is a source, the first source sends nsNewLink and nothing else is sent.
// Otherwise each member that is neither a source nor a sink, and is still a member, sends in turn.
// APin as sender gets a null target and notifies everyone; any other sender targets APin alone.
void TPNStateDispatcher::Announce(TPNBasicPin* APin)
{
    TPNLinkSection link;
    TPNDispatcherRef self = shared_from_this();
    // Each member sends with the link lock given up: the next one is looked up again, as
    // it may have left (and gone) meanwhile.
    auto kind = [](TPNBasicPin* AMember) {
        const TPNPinType t = AMember->GetPinType();
        // 0 for a source, 2 for a sink or multi-sink, 1 for every other pin type; kind 2 never
        // sends.
        return t == TPNPinType::ptSource ? 0 : (t == TPNPinType::ptSink || t == TPNPinType::ptMultiSink) ? 2 : 1;
    };
    auto send = [APin](TPNBasicPin* from) {
        IntfPtr<IPNNotifyOperation> op = MakeOperation<TPNNotifyOperation>();
        from->NotifyStatePins(op.Get(), TPNNotifyState {nsNewLink}, from == APin ? nullptr : APin);
    };
    const auto members = Members();
    for (auto& m : members)
        if (kind(m.RealPin) == 0) {
            send(m.RealPin);
            return;
        }
    for (auto& m : members)
        if (IsConnectedTo(m.RealPin) && kind(m.RealPin) == 1)
            send(m.RealPin);
}

// Builds what one pin saves for the link. A cross-form link saves, for the first pin of each root,
// that root's members (and those with an empty root) as identity name and display name, the
// display left empty when it equals the identity. For example, with four members, two in F1 and
// two in F2, the lists are saved at counts 1 and 3, and the fourth save ends the round.
TPNStateDispatcher::TStateValue TPNStateDispatcher::StateValueFor(TPNBasicPin* APin)
{
    TStateValue v;
    // Taken before the write lock, since Members and IsCrosForm take the read lock themselves.
    auto members = Members();
    bool cross = IsCrosForm();
    std::string root = APin->GetRootName();
    IPNLockSection w = WriteLock();
    v.Name = FName;
    // At the start of a round, any roots left over are forgotten.
    if (FCountSaved == 0)
        FSavedForms.clear();
    bool seen = std::find(FSavedForms.begin(), FSavedForms.end(), root) != FSavedForms.end();
    if (cross && !seen) {
        v.IsList = true;
        for (auto& m : members) {
            std::string r = m.RealPin->GetRootName();
            if (!r.empty() && r != root)
                continue;
            std::string ident = m.RealPin->GetFullIdentName(true);
            std::string display = m.RealPin->GetFullName(true);
            v.Members.emplace_back(ident, display == ident ? std::string() : display);
        }
    }
    ++FCountSaved;
    // Compared with the current member count, so members that join or leave during a round change
    // where the round ends.
    if (FCountSaved >= int(FPins.size())) {
        FCountSaved = 0;
        FSavedForms.clear();
    } else if (!seen) {
        FSavedForms.push_back(root);
    }
    return v;
}

// ---------------------------------------------------------------- pin side

void TPNStateLinks::SetDispatcher(TPNBasicPin* APin, TPNStateDispatcher* ADispatcher)
{
    // Only the pin's pointer changes. The member list is changed separately by AddPin, AddPinAfter
    // or RemovePin.
    TPNLinkSection link;
    IPNLockSection w = APin->WriteLock();
    APin->FDispatcher = ADispatcher;
}

TPNDispatcherRef TPNStateLinks::DispatcherOf(TPNBasicPin* APin)
{
    // A quick check without the pin lock; null means the pin is in no state link.
    if (!APin || !APin->FDispatcher.load(std::memory_order_acquire))
        return nullptr;
    // A pin's reference is cleared under its write section before the dispatcher can go,
    // so one read under its read section is still alive.
    IPNLockSection r = APin->ReadLock();
    TPNStateDispatcher* d = APin->FDispatcher.load(std::memory_order_relaxed);
    return d ? d->shared_from_this() : nullptr;
}

bool TPNStateLinks::IsConnectedToState(TPNBasicPin* APin, TPNStateDispatcher* ADispatcher)
{
    IPNLockSection r = APin->ReadLock();
    return ADispatcher && APin->FDispatcher == ADispatcher;
}

// True at once for a member. Otherwise APin must be able to connect to every other member, except
// that a sink is not checked against other sinks. For example, a sink joining a source and another
// sink is checked against the source only.
bool TPNStateLinks::CanLinkToState(TPNBasicPin* APin, TPNStateDispatcher* ADispatcher)
{
    if (!ADispatcher)
        return false;
    if (IsConnectedToState(APin, ADispatcher))
        return true;
    bool sink = APin->GetPinType() == TPNPinType::ptSink || APin->GetPinType() == TPNPinType::ptMultiSink;
    for (auto& m : ADispatcher->Members()) {
        if (m.RealPin == APin)
            continue;
        if (sink &&
            (m.RealPin->GetPinType() == TPNPinType::ptSink || m.RealPin->GetPinType() == TPNPinType::ptMultiSink))
            continue;
        if (!APin->CanConnectTo(m.RealPin, true))
            return false;
    }
    return true;
}

bool TPNStateLinks::CanJoinState(TPNBasicPin* APin, TPNStateDispatcher* ADispatcher)
{
    const TPNPinType type = APin->GetPinType();
    if ((type != TPNPinType::ptSink && type != TPNPinType::ptMultiSink) || !ADispatcher ||
        IsConnectedToState(APin, ADispatcher))
        return CanLinkToState(APin, ADispatcher);
    // As ConnectToState offers a sink to the members: the first one that can link to it
    // takes it, through a converter or as a member beside the others.
    for (auto& m : ADispatcher->Members()) {
        if (m.RealPin == APin)
            continue;
        IntfPtr<IPNFormatConverter> conv;
        TClass cls = nullptr;
        // A converter or converter class means the sink would join through a converter, so the
        // member checks are not needed.
        if (m.RealPin->CanLinkTo(APin, conv, true, cls) && (conv || cls || CanLinkToState(APin, ADispatcher)))
            return true;
    }
    return false;
}

// Only a TPNSinkPin with a direct source is affected. That direct link is cut from both sides
// before the sink joins a state.
void TPNStateLinks::DetachForState(TPNBasicPin* APin)
{
    auto* sink = dynamic_cast<TPNSinkPin*>(APin);
    if (!sink)
        return;
    TPNLinkSection link;
    TPNBasicPin* source = sink->SourcePin();
    if (!source)
        return;
    TPNPinHold hold(source);  // the link lock is given up below
    // As every cut: the source's deliveries over the link end first, so that a stream
    // source's stop is the last the sink hears over it.
    auto* output = dynamic_cast<TPNSourcePin*>(source);
    TPNLinkQuiet quiet(output && !ConverterOfPin(output) ? output->LinkFlight(sink) : nullptr);
    if (sink->SourcePin() != source)
        return;  // cut by another thread meanwhile
    // Both ends drop the link without further notice, and the source's AfterUnlink runs last.
    source->RemoveLink(sink, false);
    sink->RemoveLink(source, false);
    source->AfterUnlink();
}

// Returns false when APin already belongs to ADispatcher, when APin is going, or when ADispatcher
// is no longer registered. Otherwise APin leaves its old dispatcher first, even when ADispatcher
// is null, so a null dispatcher only disconnects and returns false.
bool TPNStateLinks::ConnectToState(TPNBasicPin* APin, const TPNDispatcherRef& ADispatcher, TPNBasicPin* ANotifyAfterPin)
{
    TPNLinkSection link;
    if (ADispatcher && IsConnectedToState(APin, ADispatcher.get()))
        return false;
    // A state whose last members left meanwhile is gone from its register: a pin joining
    // it would name a state nobody keeps.
    if (APin->Going() || (ADispatcher && !IsRegistered(ADispatcher.get())))
        return false;
    if (TPNDispatcherRef old = DispatcherOf(APin))
        old->RemovePin(APin);
    if (!ADispatcher)
        return false;
    bool sink = APin->GetPinType() == TPNPinType::ptSink || APin->GetPinType() == TPNPinType::ptMultiSink;
    // A sink that is already being offered on this thread comes back here from ConnectByState
    // through a member. It then joins directly below instead of being offered again, which would
    // recurse without end.
    bool offering = std::find(TSinksInConnect.begin(), TSinksInConnect.end(), APin) != TSinksInConnect.end();
    if (sink && !offering) {
        DetachForState(APin);
        // Offered to the members one by one; the first that takes it makes the link.
        TSinksInConnect.push_back(APin);
        bool joined = false;
        try {
            // The copy is walked while ConnectByState may change the real member list.
            for (auto& m : ADispatcher->Members())
                if (m.RealPin != APin && ConnectByState(m.RealPin, APin, ANotifyAfterPin)) {
                    joined = true;
                    break;
                }
        } catch (...) {
            // Removed before the exception goes on, so the thread-local list never keeps a sink
            // whose offer has ended.
            std::erase(TSinksInConnect, APin);
            throw;
        }
        std::erase(TSinksInConnect, APin);
        return joined;
    }
    if (!CanLinkToState(APin, ADispatcher.get()))
        return false;
    // Listed first, then pointed at the dispatcher, then announced, so the announcement finds the
    // pin as a member.
    ADispatcher->AddPinAfter(APin, APin, ANotifyAfterPin);
    SetDispatcher(APin, ADispatcher.get());
    APin->StateLinkChanged();
    return true;
}

namespace {

// Puts a converter between AFrom and the sink ASink inside ADispatcher: its input joins
// the dispatcher in the sink's place, its output feeds the sink.
void JoinThroughConverter(TPNBasicPin* AFrom, TPNBasicPin* ASink, const TPNDispatcherRef& ADispatcher,
                          IntfPtr<IPNFormatConverter> AConverter, TClass AClass, TPNBasicPin* ANotifyAfterPin)
{
    // Given only a class, a new converter is made here.
    if (!AConverter)
        AConverter = TPNFormatConverter::CreateOfClass(AClass);
    ADispatcher->AddConverter(AConverter);
    TPNFormatConverter* c = AConverter->Converter();
    c->OutputPin()->ConnectAfter(ASink, ANotifyAfterPin);
    TPNStateLinks::SetDispatcher(c->InputPin(), ADispatcher.get());
    // The member's connection pin is the converter input and its real pin is the sink: lookups by
    // real pin find the sink, and deliveries go to the input.
    ADispatcher->AddPin(c->InputPin(), ASink);
    // Only a source pin is recorded as the converter input's source.
    if (auto* source = dynamic_cast<TPNSourcePin*>(AFrom))
        c->InputPin()->RecordConverterSource(source);
    TPNStateLinks::SetDispatcher(ASink, ADispatcher.get());
}

}  // namespace

// Handles three cases: APin already has a dispatcher, only AOtherPin has one, or neither does and
// a new one is made. A null pin or the pin itself gives false. An unloaded placeholder records the
// link itself.
bool TPNStateLinks::ConnectByState(TPNBasicPin* APin, TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    if (!AOtherPin || AOtherPin == APin)
        return false;
    TPNLinkSection link;
    if (APin->Going() || AOtherPin->Going())
        return false;
    if (IsUnloadedPin(AOtherPin))
        return AOtherPin->ConnectAfter(APin, ANotifyAfterPin);  // a placeholder records the link
    IntfPtr<IPNFormatConverter> conv;
    TClass cls = nullptr;
    if (!APin->CanLinkTo(AOtherPin, conv, true, cls))
        return false;
    bool converted = conv || cls;
    // APin's dispatcher takes AOtherPin, through a converter when one was chosen, and otherwise
    // through ConnectToState, which moves AOtherPin out of any dispatcher it had.
    if (TPNDispatcherRef d = DispatcherOf(APin)) {
        bool result;
        if (converted) {
            JoinThroughConverter(APin, AOtherPin, d, conv, cls, ANotifyAfterPin);
            result = true;
        } else {
            result = ConnectToState(AOtherPin, d, ANotifyAfterPin);
        }
        APin->StateLinkChanged();
        return result;
    }
    // APin joins the dispatcher AOtherPin already belongs to.
    if (TPNDispatcherRef d = DispatcherOf(AOtherPin)) {
        bool result = ConnectToState(APin, d, ANotifyAfterPin);
        APin->StateLinkChanged();
        return result;
    }
    // Named after APin's root component. APin is added first, so it becomes member 0.
    TPNDispatcherRef d = TPNStateDispatcher::Create(GetRootComponent(APin->Owner()));
    SetDispatcher(APin, d.get());
    d->AddPin(APin, APin);
    if (converted) {
        JoinThroughConverter(APin, AOtherPin, d, conv, cls, ANotifyAfterPin);
    } else {
        // Only a ptSink has its direct source link cut here; a ptMultiSink keeps its links.
        if (AOtherPin->GetPinType() == TPNPinType::ptSink)
            DetachForState(AOtherPin);
        SetDispatcher(AOtherPin, d.get());
        d->AddPinAfter(AOtherPin, AOtherPin, ANotifyAfterPin);
    }
    APin->StateLinkChanged();
    return true;
}

// Gets or creates the dispatcher of that name in the pin's design state, does nothing if the pin
// is already in it, and otherwise moves the pin there as its own real and connection pin.
void TPNStateLinks::ConnectToStateByName(TPNBasicPin* APin, const std::string& AName)
{
    TPNLinkSection link;
    if (APin->Going())
        return;
    TPNDispatcherRef d = TPNStateDispatcher::GetByNameCreate(APin, AName, APin->IsDesigning());
    TPNDispatcherRef old = DispatcherOf(APin);
    if (old == d)
        return;
    if (old)
        old->RemovePin(APin);
    if (APin->GetPinType() == TPNPinType::ptSink)
        DetachForState(APin);
    d->AddPin(APin, APin);
    SetDispatcher(APin, d.get());
    APin->StateLinkChanged();
}

// The converter class is found from the input and output type IDs, and false is returned when
// there is none. A new converter's output links to the sink, and its input joins the named
// dispatcher with the sink as its real pin.
bool TPNStateLinks::ConnectToStateByConverter(TPNBasicPin* ASink, const std::string& AName, const TGUID& AInputID,
                                              const TGUID& AOutputID)
{
    TClass cls = GetTypeConverterClass(AInputID, AOutputID);
    if (!cls)
        return false;
    TPNLinkSection link;
    if (ASink->Going())
        return false;
    IntfPtr<IPNFormatConverter> conv = TPNFormatConverter::CreateOfClass(cls);
    TPNFormatConverter* c = conv->Converter();
    c->OutputPin()->ConnectAfter(ASink, nullptr);
    TPNDispatcherRef d = TPNStateDispatcher::GetByNameCreate(ASink, AName, ASink->IsDesigning());
    SetDispatcher(c->InputPin(), d.get());
    d->AddPin(c->InputPin(), ASink);
    d->AddConverter(conv);
    SetDispatcher(ASink, d.get());
    ASink->StateLinkChanged();
    return true;
}

// Delivers one notification from APin to each other member, or only to ATarget when one is given.
TPNNotifyResult TPNStateLinks::NotifyMembers(TPNPin* APin, IPNNotifyOperation* AOperation, TPNNotifyState AState,
                                             TPNBasicPin* ATarget)
{
    TPNDispatcherRef d = DispatcherOf(APin);
    if (!d)
        return {};
    IntfPtr<IPNNotifyOperation> hold(AOperation);
    // More than 200 nested sends on one thread are treated as members answering each other in a
    // loop.
    if (TStateSendDepth > 200)
        throw EPNException(SPNDependsOnItself);
    ++TStateSendDepth;
    // Undoes the increment on every return and on exceptions.
    struct TDepth {
        ~TDepth() { --TStateSendDepth; }
    } depth;
    auto members = d->Members();
    size_t n = members.size();
    TPNNotifyState state = AState;
    for (size_t i = 0; i < n; ++i) {
        const auto& m = members[i];
        if (ATarget) {
            if (m.RealPin != ATarget)
                continue;
            // With a target, only the target is delivered to, and it is marked as last.
            state.Include(nsLastIteration);
        } else if (i + 1 == n) {
            state.Include(nsLastIteration);
        }
        // The sender is skipped, so when the sender is the last member the one before it is last.
        // For example, with members A, B, C sent from C, B at i = 1 gets nsLastIteration.
        if (i + 2 == n && members[n - 1].RealPin == APin)
            state.Include(nsLastIteration);
        if (m.RealPin == APin)
            continue;
        TPNBasicPin* c = m.ConnectionPin;
        // APin's destroy lock is taken for each delivery; when it is not given, the member is
        // skipped.
        IPNDestroyLockSection g = APin->DestroyLockIntf()->Lock();
        // A member that left since the copy was made may be gone already: it is not
        // touched, and one that is still there stays until this delivery has ended.
        if (!g || !d->BeginDelivery(c))
            continue;
        // Ends the flight on every path, including the continue below and exceptions from submit.
        struct TEnd {
            TPNStateDispatcher* D;
            TPNBasicPin* C;
            ~TEnd() { D->EndDelivery(C); }
        } end {d.get(), c};
        // Announced while this thread changes links: the link lock is given up for the
        // delivery (the flight and the guard above keep both ends).
        TPNLinkUnlock outside;
        // The type and converter come from the connection pin, which for a converter member is the
        // converter input. A member with no submit function for that type, or whose converter is
        // already gone, gets nothing.
        TGUID id = APin->GetStateConnectionID(c);
        TPNSubmit submit = APin->GetSubmitFunction(id);
        TPNFormatConverter* cv = ConverterOfPin(c);
        IntfPtr<IPNFormatConverter> conv = TPNFormatConverter::HoldIfAlive(cv);
        if (!submit.Assigned() || (cv && !conv))
            continue;
        submit(static_cast<IPNStream*>(c), &id, AOperation, state);
    }
    return {};
}

// The state-link forms of every pin.

TPNBasicPin* TPNBasicPin::GetNotifyAfterPin(TPNBasicPin* APin)
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    return d ? d->AfterPinOf(APin) : nullptr;
}

bool TPNBasicPin::IsConnectedByStateTo(TPNBasicPin* AOtherPin)
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    return d && d->IsConnectedTo(AOtherPin);
}

bool TPNBasicPin::IsConnectedByStateToAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    return d && d->IsConnectedToAfter(AOtherPin, ANotifyAfterPin);
}

// Linking a pin to itself gives false at once.
bool TPNBasicPin::ConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin)
{
    if (AOtherPin == this)
        return false;
    TPNLinkSection link;
    return TPNStateLinks::ConnectByState(this, AOtherPin, ANotifyAfterPin);
}

// Without an after pin this is a plain CanLinkTo; with one, this pin must already be in a
// dispatcher that accepts the chain.
bool TPNBasicPin::CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters)
{
    if (!ANotifyAfterPin) {
        IntfPtr<IPNFormatConverter> c;
        TClass cc = nullptr;
        return CanLinkTo(AOtherPin, c, AUseConverters, cc);
    }
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    return d && d->CanConnectAfter(AOtherPin, ANotifyAfterPin, AUseConverters);
}

// Leaving may also release a last remaining partner and unregister the dispatcher.
void TPNBasicPin::Disconnect()
{
    TPNLinkSection link;
    if (TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this))
        d->RemovePin(this);
}

void TPNBasicPin::DisconnectFrom(TPNBasicPin* AOtherPin)
{
    // Only the other pin leaves; this pin stays a member while others remain (the
    // dispatcher releases it when it would be alone).
    TPNLinkSection link;
    if (TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this))
        if (d->IsConnectedTo(AOtherPin))
            d->RemovePin(AOtherPin);
}

// A source notifies every member itself. Any other pin goes through Announce, which picks a source
// or the pins in between to send.
void TPNBasicPin::StateLinkChanged()
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    if (!d)
        return;
    if (GetPinType() == TPNPinType::ptSource) {
        IntfPtr<IPNNotifyOperation> op = MakeOperation<TPNNotifyOperation>();
        NotifyStatePins(op.Get(), TPNNotifyState {nsNewLink}, nullptr);
    } else {
        d->Announce(this);
    }
}

// Shows "(Disconnected)" with no dispatcher, the other pin's name when the link has exactly two
// members, and otherwise the dispatcher's name.
std::string TPNBasicPin::GetLinkDisplayText()
{
    TPNLinkSection question;
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    if (!d)
        return "(Disconnected)";
    auto members = d->Members();
    if (members.size() == 2) {
        TPNBasicPin* other = members[0].RealPin == this ? members[1].RealPin : members[0].RealPin;
        return other->GetFullName(true);
    }
    return d->Name();
}

TGUID TPNPin::GetPrimaryConnectionID()
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    // Member 0's real pin is used even when it is this pin itself.
    if (!d || d->PinCount() == 0)
        return GUID_NULL;
    return GetConnectionID(d->GetPin(0));
}

// Own stream types are tried from the highest index down, and the first one the other pin supports
// wins. Only for sinks, and only with converters allowed, the dispatcher's converters are tried
// next, newest first, and a registered converter class last.
TGUID TPNPin::ChooseConnectionType(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                                   TClass& AConverterClass)
{
    AConverter = nullptr;
    AConverterClass = nullptr;
    if (!AOtherPin)
        return GUID_NULL;
    TPNPinStreamType types;
    {
        IPNLockSection r = ReadLock();
        types = FStreamType;
    }
    for (int i = types.Count(); i-- > 0;)
        if (AOtherPin->SupportsType(types.GetID(i)) == S_OK)
            return types.GetID(i);
    TPNPinType ot = AOtherPin->GetPinType();
    if (!AUseConverters || (ot != TPNPinType::ptSink && ot != TPNPinType::ptMultiSink))
        return GUID_NULL;
    if (TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this))
        for (int c = d->ConverterCount(); c-- > 0;) {
            IntfPtr<IPNFormatConverter> conv = d->GetConverter(c);
            if (!conv)
                continue;
            TClass cc = nullptr;
            IntfPtr<IPNFormatConverter> ci;
            // A converter fits when its output can link to the sink without further converters and
            // the sink supports the type found.
            TGUID x = TPNSourcePin::ChooseLinkType(conv->Converter()->OutputPin(), AOtherPin, false, cc, ci, false);
            if (!x.IsNull() && AOtherPin->SupportsType(x) == S_OK) {
                AConverter = conv;
                return x;
            }
        }
    return FindRegisteredConverter(types, AOtherPin, AConverterClass);
}

TPNNotifyResult TPNPin::NotifyStatePins(IPNNotifyOperation* AOperation, TPNNotifyState AState, TPNBasicPin* APin)
{
    return TPNStateLinks::NotifyMembers(this, AOperation, AState, APin);
}

// ------------------------------------------------------------------ state pins

int TPNStatePin::PinCount()
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    return d ? d->PinCount() : 0;
}

TPNBasicPin* TPNStatePin::GetPin(int AIndex)
{
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    return d ? d->GetPin(AIndex) : nullptr;
}

// A null pin counts as compatible. State to state needs a type in both directions; a sink needs
// this pin to find a type for it; a source must find one for this pin; any other type gives false.
bool TPNStatePin::IsCompatible(TPNBasicPin* AOtherPin, bool AUseConverters)
{
    TPNLinkSection question;
    if (!AOtherPin)
        return true;
    IntfPtr<IPNFormatConverter> c;
    TClass cc = nullptr;
    switch (AOtherPin->GetPinType()) {
    case TPNPinType::ptState:
        return !ChooseConnectionType(AOtherPin, c, AUseConverters, cc).IsNull() &&
            !AOtherPin->ChooseConnectionType(this, c, AUseConverters, cc).IsNull();
    case TPNPinType::ptSink:
    case TPNPinType::ptMultiSink: return !ChooseConnectionType(AOtherPin, c, AUseConverters, cc).IsNull();
    case TPNPinType::ptSource: return !AOtherPin->ChooseConnectionType(this, c, AUseConverters, cc).IsNull();
    default: return false;
    }
}

bool TPNStatePin::CanLinkTo(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                            TClass& AConverterClass)
{
    if (TPNPin::CanLinkTo(AOtherPin, AConverter, AUseConverters, AConverterClass))
        return true;
    // Sources and sinks join a state too: a state pin may link to whatever it is
    // compatible with, in the same design state.
    if (!AOtherPin || AOtherPin == this || IsUnloadedPin(AOtherPin))
        return false;
    // Converter pins are exempt from the design-state check.
    if (!ConverterOfPin(AOtherPin) && !DesignParity(AOtherPin))
        return false;
    if (!IsCompatible(AOtherPin, AUseConverters))
        return false;
    AConverter = nullptr;
    AConverterClass = nullptr;
    // For sinks, the converter or class chosen is handed back so the caller joins through it; for
    // other pins both stay null.
    if (AOtherPin->GetPinType() == TPNPinType::ptSink || AOtherPin->GetPinType() == TPNPinType::ptMultiSink)
        ChooseConnectionType(AOtherPin, AConverter, AUseConverters, AConverterClass);
    return true;
}

// GUID_NULL unless the other pin is linked to this one.
TGUID TPNStatePin::GetConnectionID(TPNBasicPin* AOtherPin)
{
    if (!IsConnectedTo(AOtherPin))
        return GUID_NULL;
    return TPNPin::GetConnectionID(AOtherPin);
}

// Compares the full display names of the other members.
bool TPNStatePin::IsLinkedTo(const std::string& APinName)
{
    TPNLinkSection question;
    TPNDispatcherRef d = TPNStateLinks::DispatcherOf(this);
    if (!d)
        return false;
    for (auto& m : d->Members())
        if (m.RealPin != this && m.RealPin->GetFullName(true) == APinName)
            return true;
    return false;
}

// NaN gives 0 and values are clamped to the int32 range; for example 2.5 gives 2, 3.5 gives 4, and
// -1e10 gives INT32_MIN.
int32_t RoundToInt32(double AValue)
{
    if (std::isnan(AValue))
        return 0;
    double r = std::nearbyint(AValue);  // the default rounding: to nearest, ties to even
    if (r <= double(INT32_MIN))
        return INT32_MIN;
    if (r >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(r);
}

// Boolean state pin.

bool TPNBoolStatePin::AddTypes()
{
    // One submit function serves the boolean stream type.
    AddType(IPNBoolStream::IID, TPNSubmit::Of<&TPNBoolStatePin::NotificationBool>(this));
    return true;
}

void TPNBoolStatePin::SetValue(bool AValue)
{
    // Notifies only when WriteLockedIfChanged reports a change, and the operation carries the new
    // value.
    if (WriteLockedIfChanged(this, FValue, AValue))
        Notify(MakeOperation<TPNSuppliedBoolOperation>(AValue).Get());
}

// An incoming supplied value is stored first and then forwarded. PinNotificationEvent replaces the
// forwarding, and a new link gets the current value instead of the incoming operation.
TPNNotifyResult TPNBoolStatePin::NotificationBool(IPNStream* Handler, const TGUID* DataTypeID,
                                                  IPNNotifyOperation* Operation, TPNNotifyState State)
{
    if (auto* b = OperationAs<TPNSuppliedBoolOperation>(Operation)) {
        IPNLockSection w = WriteLock();
        FValue = b->Value;
    }
    IPNBoolStream* s = StreamAs<IPNBoolStream>(Handler);
    if (!s)
        return {};
    if (PinNotificationEvent)
        return PinNotificationEvent(s, DataTypeID, Operation, State);
    if (State.Contains(nsNewLink))
        return s->NotifyStream(DataTypeID, MakeOperation<TPNSuppliedBoolOperation>(Value()).Get(), State);
    return s->NotifyStream(DataTypeID, Operation, State);
}

TPNNotifyResult TPNBoolStatePin::DispatchData(const TGUID*, IPNNotifyOperation* Operation, TPNNotifyState)
{
    // Any operation other than a supplied boolean gives an empty result.
    auto* b = OperationAs<TPNSuppliedBoolOperation>(Operation);
    return b ? Take(b->Value) : TPNNotifyResult {};
}

// Float/integer state pin.

bool TPNFloatIntStatePin::AddTypes()
{
    // One submit function serves both float and integer streams, and the handler type picks the
    // branch.
    auto submit = TPNSubmit::Of<&TPNFloatIntStatePin::NotificationFloatInt>(this);
    AddType(IPNFloatStream::IID, submit);
    AddType(IPNIntegerStream::IID, submit);
    return true;
}

void TPNFloatIntStatePin::SetValue(float AValue)
{
    // The multicast operation carries no value; receivers read Value() in NotificationFloatInt.
    if (WriteLockedIfChanged(this, FValue, AValue))
        Notify(MakeOperation<TPNSuppliedMulticastOperation>().Get());
}

TPNNotifyResult TPNFloatIntStatePin::NotificationFloatInt(IPNStream* Handler, const TGUID* DataTypeID,
                                                          IPNNotifyOperation* Operation, TPNNotifyState State)
{
    // On a new link or a multicast, the current value is sent converted to the stream's kind; for
    // example, 2.5 reaches an integer stream as 2.
    bool fresh = State.Contains(nsNewLink) || OperationAs<TPNSuppliedMulticastOperation>(Operation);
    if (IPNFloatStream* s = StreamAs<IPNFloatStream>(Handler)) {
        if (FloatPinNotificationEvent)
            return FloatPinNotificationEvent(s, DataTypeID, Operation, State);
        if (fresh)
            return s->NotifyStream(DataTypeID, MakeOperation<TPNSuppliedSingleOperation>(Value()).Get(), State);
        return s->NotifyStream(DataTypeID, Operation, State);
    }
    if (IPNIntegerStream* s = StreamAs<IPNIntegerStream>(Handler)) {
        if (IntegerPinNotificationEvent)
            return IntegerPinNotificationEvent(s, DataTypeID, Operation, State);
        if (fresh)
            return s->NotifyStream(DataTypeID, MakeOperation<TPNSuppliedIntegerOperation>(RoundToInt32(Value())).Get(),
                                   State);
        return s->NotifyStream(DataTypeID, Operation, State);
    }
    return {};
}

TPNNotifyResult TPNFloatIntStatePin::DispatchData(const TGUID*, IPNNotifyOperation* Operation, TPNNotifyState)
{
    // An integer is converted to float before it is stored; any other operation gives an empty
    // result.
    if (auto* i = OperationAs<TPNSuppliedIntegerOperation>(Operation))
        return Take(float(i->Value));
    if (auto* s = OperationAs<TPNSuppliedSingleOperation>(Operation))
        return Take(s->Value);
    return {};
}

}  // namespace dcs
