#include "components/pins/PNPins.h"

#include "components/pins/PNHazardsInternal.h"
#include "components/pins/PNPinReferrers.h"
#include "components/pins/PNPropertyWalkInternal.h"
#include "components/pins/PNTypeEpoch.h"
#include "components/pins/PNUnloadedPin.h"
#include "platform/threads/Sync.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace dcs {

const char* const SPNDependsOnItself = "The pin depends on itself. Please protect with functional dependency.";

// ---------------------------------------------------------------------- operations

namespace {
std::atomic<uint32_t> GOperationCounter {0};
}

TPNNotifyOperation::TPNNotifyOperation() : FOperationID(GOperationCounter.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

// -------------------------------------------------------------- pin register

namespace {

using TPinRegister = TPNPinRegister<TPNBasicPin>;

TPinRegister& PinRegister() { return TPinRegister::Instance(); }

}  // namespace

namespace {

// Placeholders let go of during a walk over the register are released once the
// outermost walk of this thread has ended: freeing one would change the register under
// the walk.
thread_local int GRegisterWalks = 0;
thread_local std::vector<TPNPlaceholderRef> GDeferredReleases;

struct TRegisterWalk {
    TRegisterWalk() { ++GRegisterWalks; }
    ~TRegisterWalk()
    {
        if (--GRegisterWalks > 0 || GDeferredReleases.empty())
            return;
        std::vector<TPNPlaceholderRef> refs;
        refs.swap(GDeferredReleases);
        try {
            ReleaseUnusedPlaceholders(std::move(refs));
        } catch (...) {
            // A placeholder that fails to go stays registered until the registers are cleared.
        }
    }
};

}  // namespace

bool DeferPlaceholderReleases(std::vector<TPNPlaceholderRef>& ARefs)
{
    if (GRegisterWalks == 0)
        return false;
    GDeferredReleases.insert(GDeferredReleases.end(), ARefs.begin(), ARefs.end());
    return true;
}

int AllPinsCount()
{
    auto& r = PinRegister();
    TPNCriticalSectionLock g(r.Section);
    return int(r.Pins.size());
}

void ForEachPinBackwards(const std::function<void(TPNBasicPin*)>& AProc)
{
    PN_ASSERT_HAZARD(!pnhazard::HoldsPinSectionOffMainThread(),
                     "pins are looked up on a worker thread that holds a pin's section");
    TRegisterWalk walk;
    auto& r = PinRegister();
    TPNCriticalSectionLock g(r.Section);
    for (size_t i = r.Pins.size(); i-- > 0;)
        if (i < r.Pins.size())
            AProc(r.Pins[i]);
}

namespace pnhazard {

namespace {
const uint32_t GMainThread = GetCurrentThreadId();

#ifndef NDEBUG
constexpr int KMaxDeliveries = 64;
thread_local TPNBasicPin* TDeliveries[KMaxDeliveries];
thread_local int TDeliveryDepth = 0;
#endif
}  // namespace

bool IsMainThread() { return GetCurrentThreadId() == GMainThread; }

#ifndef NDEBUG
TDelivery::TDelivery(TPNBasicPin* APin)
{
    if (TDeliveryDepth < KMaxDeliveries)
        TDeliveries[TDeliveryDepth] = APin;
    ++TDeliveryDepth;
}

TDelivery::~TDelivery() { --TDeliveryDepth; }

bool InDeliveryOf(TPNBasicPin* APin)
{
    for (int i = 0; i < std::min(TDeliveryDepth, KMaxDeliveries); ++i)
        if (TDeliveries[i] == APin)
            return true;
    return false;
}

bool HoldsPinSectionOffMainThread()
{
    if (IsMainThread())
        return false;
    const uint32_t self = GetCurrentThreadId();
    auto& r = PinRegister();
    TPNCriticalSectionLock g(r.Section);
    for (TPNBasicPin* p : r.Pins)
        if (p->IntLock()->Instance()->State().OwningThread == self)
            return true;
    return false;
}
#endif

}  // namespace pnhazard

// ---------------------------------------------------------------------- basic pin

TPNBasicPin::TPNBasicPin()
{
    PN_ASSERT_HAZARD(!pnhazard::HoldsPinSectionOffMainThread(),
                     "a pin is created on a worker thread that holds a pin's section");
    FDestroyLock = TPNDestroyLock::Create(this);
    auto& r = PinRegister();
    TPNCriticalSectionLock g(r.Section);
    pnreferrers::Add(this);
}

TPNBasicPin::~TPNBasicPin()
{
    {
        IPNDestroyLockSection d = FDestroyLock->DestroyLock();
        if (CurrentEditorPtr)
            *CurrentEditorPtr = nullptr;
    }
    // A pin freed without Free never ran BeforeDestruction: it must still leave the register.
    auto& r = PinRegister();
    TPNCriticalSectionLock g(r.Section);
    auto it = std::find(r.Pins.begin(), r.Pins.end(), this);
    if (it != r.Pins.end())
        r.Pins.erase(it);
    pnreferrers::Remove(this);
}

void TPNBasicPin::AfterConstruction()
{
    inherited::AfterConstruction();
    static const bool hooked = (SetComponentFreeingHook(&TPNBasicPin::LeaveWithComponent), true);
    (void)hooked;
    // Only a whole pin is found by the walks over the register (lookups by name on other
    // threads call its virtual functions): it joins once its last constructor has run.
    auto& r = PinRegister();
    TPNCriticalSectionLock g(r.Section);
    r.Pins.push_back(this);
    // The pin-created event goes to the pin-event listeners; none registers in this system.
}

void TPNBasicPin::BeforeDestruction()
{
    PN_ASSERT_HAZARD(!pnhazard::InDeliveryOf(this), "a pin is destroyed by a thread inside one of its deliveries");
    // No level of the pin is held while it waits below; and a pin let go of while this
    // thread changes links (which the link changes avoid) cuts its links on its own.
    IPNLockSection u = UnlockAll();
    TPNLinkUnlock outer;
    // Its own deliveries end first and none starts any more; then its links are cut, the
    // deliveries other threads started over them are waited for (once the link lock is
    // let go), and every pin that still names it forgets it.
    IPNDestroyLockSection d = FDestroyLock->DestroyLock();
    {
        TPNLinkSection link;
        FGoing = true;
        Disconnect();
    }
    {
        TPNLinkSection link;
        TRegisterWalk walk;
        auto& r = PinRegister();
        TPNCriticalSectionLock g(r.Section);
        auto it = std::find(r.Pins.begin(), r.Pins.end(), this);
        if (it != r.Pins.end())
            r.Pins.erase(it);
        // Only the pins that may hold a pointer to this one, in the order of a walk over
        // the register from its end; one freed by an earlier call is skipped.
        for (TPNBasicPin* p : pnreferrers::Remove(this))
            if (pnreferrers::Contains(p))
                p->PinDestroyed(this);
    }
    // Threads that found it through a link before it was cut let go of it.
    WaitForLinkHolds();
    inherited::BeforeDestruction();
}

namespace {

bool OwnedWithin(TPNBasicPin* APin, TComponent* AComponent)
{
    for (TComponent* c = APin->Owner(); c; c = c->Owner())
        if (c == AComponent)
            return true;
    return false;
}

}  // namespace

void TPNBasicPin::LeaveWithComponent(TComponent* AComponent)
{
    // Lookups by name and pin lists on other threads read the owners and names of every
    // registered pin, and the far ends of links read them of the pins they are linked to;
    // freeing a component takes those apart (it leaves its owner, its state changes, its
    // destructors run) before its destructors free its pins. So the pins of the component
    // and of all it owns go first, as a pin being freed goes: out of the register and
    // refusing links, under the link lock, so that a lookup or link change in progress
    // ends first; then their links are cut, and the threads that hold them let go. Their
    // freeing later finds nothing left to undo that another thread could see.
    UnloadedPins::ForgetRootsWithin(AComponent);
    auto& r = PinRegister();
    {
        // Most components freed own no pin: those leave the link lock alone.
        TPNCriticalSectionLock g(r.Section);
        if (std::none_of(r.Pins.begin(), r.Pins.end(),
                         [AComponent](TPNBasicPin* p) { return OwnedWithin(p, AComponent); }))
            return;
    }
    TPNLinkUnlock outer;
    std::vector<TPNBasicPin*> pins;
    std::vector<TPNPinHold> holds;  // against a pin freed meanwhile by another thread
    {
        TPNLinkSection link;
        TPNCriticalSectionLock g(r.Section);
        for (size_t i = r.Pins.size(); i-- > 0;) {
            TPNBasicPin* p = r.Pins[i];
            if (!OwnedWithin(p, AComponent))
                continue;
            r.Pins.erase(r.Pins.begin() + std::ptrdiff_t(i));
            pins.push_back(p);
            holds.emplace_back(p);
            p->FGoingWithOwner = true;
            p->FGoing = true;
        }
    }
    for (TPNBasicPin* p : pins) {
        IPNLockSection u = p->UnlockAll();
        TPNLinkSection link;
        p->Disconnect();
    }
    for (TPNBasicPin* p : pins)
        WaitOutside([p] { return p->FLinkHolds.load(std::memory_order_seq_cst) == 1; });
}

HRESULT TPNBasicPin::QueryInterface(const TGUID& iid, void** obj)
{
    if (GetInterface(iid, obj))
        return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

bool TPNBasicPin::GetInterface(const TGUID& iid, void** obj)
{
    if (iid == IInterface::IID) {
        *obj = static_cast<IInterface*>(static_cast<IPNStream*>(this));
        return true;
    }
    return GetInterfaceOf<IPNStream>(this, iid, obj);
}

HRESULT TPNBasicPin::SupportsType(const TGUID& AID)
{
    void* p = nullptr;
    return GetInterface(AID, &p) ? S_OK : E_NOINTERFACE;
}

bool TPNBasicPin::GetIsRealPin() { return dynamic_cast<TPNPin*>(this) != nullptr; }

bool IsUnloadedPin(TPNBasicPin* APin) { return APin && !APin->GetIsRealPin(); }

std::string TPNBasicPin::GetRootName()
{
    std::string n = GetFullIdentName(true);
    size_t p = n.find('.');
    return p == std::string::npos ? std::string() : n.substr(0, p);
}

std::string TPNBasicPin::GetOwnerName()
{
    std::string n = GetFullIdentName(true);
    size_t p = n.find('.');
    if (p == std::string::npos)
        return "";
    n = n.substr(p + 1);
    size_t q = n.rfind('.');
    if (q != std::string::npos)
        n = n.substr(0, q);
    return n;
}

bool TPNBasicPin::IsStateConnected()
{
    IPNLockSection r = ReadLock();
    return FDispatcher != nullptr;
}

bool TPNBasicPin::CanConnectTo(TPNBasicPin* AOtherPin, bool AUseConverters)
{
    IntfPtr<IPNFormatConverter> c;
    TClass cc = nullptr;
    return CanLinkTo(AOtherPin, c, AUseConverters, cc);
}

// ---------------------------------------------------------------------------- pin

TPNPin::TPNPin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock) : FOwner(AOwner), FOwnerLock(std::move(AOwnerLock))
{
    FLastRootName = GetRootName();
}

TPNPin::~TPNPin()
{
    IPNLockSection w = WriteLock();
    IPNDestroyLockSection d = FDestroyLock->DestroyLock();
    FStreamType.ClearTypes();
}

// The owner's lock is the slave, given up after twenty tries; not by a thread that holds
// the link lock, which would take it back with the link lock held.
IPNLockSection TPNPin::ReadLock()
{
    return IntLock()->Instance()->LockSection(false, LinkLockHeld() ? nullptr : FOwnerLock.Get(), false);
}

IPNLockSection TPNPin::WriteLock()
{
    return IntLock()->Instance()->LockSection(true, LinkLockHeld() ? nullptr : FOwnerLock.Get(), false);
}

bool TPNPin::IsRootDestroying()
{
    if (GoingWithOwner())
        return true;
    IPNLockSection w = WriteLock();
    if (!FOwner)
        return false;
    TComponent* root = GetRootComponent(FOwner);
    return root && root->ComponentState().Contains(csDestroying);
}

bool TPNPin::IsOwnerLoading()
{
    if (!FOwner)
        return false;  // set once, when the pin is made
    IPNLockSection r = ReadLock();
    return FOwner && FOwner->ComponentState().Contains(csLoading);
}

bool TPNPin::IsDesigning()
{
    if (!FOwner)
        return false;
    IPNLockSection r = ReadLock();
    return FOwner && FOwner->ComponentState().Contains(csDesigning);
}

void TPNPin::AddType(const TGUID& AID, TPNSubmit ASubmitFunction)
{
    {
        IPNLockSection w = WriteLock();
        FStreamType.AddType(AID, ASubmitFunction);
    }
    if (WasLinked())
        PNTypesChanged();
}

TPNSubmit TPNPin::GetSubmitFunction(const TGUID& AID)
{
    if (AID.IsNull())
        return {};
    IPNLockSection r = ReadLock();
    int i = FStreamType.IndexOf(AID);
    if (i < 0)
        return {};
    TPNSubmit s = FStreamType.GetSubmitFunc(i);
    if (s.Assigned())
        return s;
    return TPNSubmit::Of<&TPNPin::DefaultNotifyDispatcher>(this);
}

TPNNotifyResult TPNPin::DefaultNotifyDispatcher(IPNStream* Handler, const TGUID* DataTypeID,
                                                IPNNotifyOperation* Operation, TPNNotifyState State)
{
    TPNGlobalSubmit send = DataTypeID ? GetStreamTypeSendFunction(*DataTypeID) : nullptr;
    if (!send)
        return {};
    return send(this, Handler, DataTypeID, Operation, State);
}

TGUID TPNPin::GetStateConnectionID(TPNBasicPin* AOtherPin)
{
    IntfPtr<IPNFormatConverter> c;
    TClass cc = nullptr;
    return ChooseConnectionType(AOtherPin, c, true, cc);
}

std::string TPNPin::GetConnectionName(TPNBasicPin* AOtherPin) { return GetStreamTypeName(GetConnectionID(AOtherPin)); }

bool TPNPin::DesignParity(TPNBasicPin* AOtherPin) { return AOtherPin->IsDesigning() == IsDesigning(); }

bool TPNPin::IsCompatible(TPNBasicPin* AOtherPin, bool AUseConverters)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (!IsStatePin(AOtherPin))
        return false;
    IntfPtr<IPNFormatConverter> c;
    TClass cc = nullptr;
    if (!ChooseConnectionType(AOtherPin, c, AUseConverters, cc).IsNull())
        return true;
    return !AOtherPin->ChooseConnectionType(this, c, AUseConverters, cc).IsNull();
}

bool TPNPin::CanLinkTo(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                       TClass& AConverterClass)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    if (!AOtherPin)
        return false;
    if (!ConverterOfPin(this) && !ConverterOfPin(AOtherPin) && !DesignParity(AOtherPin))
        return false;
    if (IsStatePin(AOtherPin))
        return !ChooseConnectionType(AOtherPin, AConverter, AUseConverters, AConverterClass).IsNull();
    if (IsUnloadedPin(AOtherPin))
        return AOtherPin->CanConnectTo(this, AUseConverters);
    return false;
}

bool WalkPublishedObjects(TObject* AObject, const TPublishedObjectVisit& AVisit, const std::string& APrefix, int ADepth)
{
    auto* mo = dynamic_cast<TManagedObject*>(AObject);
    if (!mo || ADepth > 20)
        return false;
    for (const TPropInfo* p : GetPropList(*mo)) {
        if (p->Kind != TTypeKind::tkClass || !p->GetObj)
            continue;
        TObject* v = p->GetObj(*AObject);
        if (!v)
            continue;
        std::string name = APrefix.empty() ? p->Name : APrefix + "." + p->Name;
        if (AVisit(v, name))
            return true;
        if (dynamic_cast<TComponent*>(v) || dynamic_cast<TPNBasicPin*>(v))
            continue;
        if (WalkPublishedObjects(v, AVisit, name, ADepth + 1))
            return true;
    }
    return false;
}

namespace {

bool FindPropertyPath(TObject* AObject, TObject* ATarget, std::string& APath)
{
    return WalkPublishedObjects(AObject, [&](TObject* AValue, const std::string& AName) {
        if (AValue != ATarget)
            return false;
        APath = AName;
        return true;
    });
}

}  // namespace

std::string TPNPin::PinPath()
{
    if (!FPinPath.empty() || !FOwner)
        return FPinPath;
    std::string path;
    try {
        FindPropertyPath(FOwner, this, path);
    } catch (...) {
        path.clear();  // the pin is then named by its owner alone
    }
    return path;
}

std::string ObjectPathIn(TObject* AObject, TObject* ATarget)
{
    std::string path;
    try {
        FindPropertyPath(AObject, ATarget, path);
    } catch (...) {
        path.clear();
    }
    return path;
}

std::string TPNPin::GetFullName(bool AIncludeRootForm) { return ComposeFullName(AIncludeRootForm, false); }

std::string TPNPin::ComposeFullName(bool AIncludeRootForm, bool AIdentForm)
{
    if (!FOwner)
        return "(No owner)";
    std::string path;
    if (TPNPinList* list = FOwnerPinList.load())
        path = PinListEntryPath(list, this, AIdentForm);
    if (path.empty())
        path = PinPath();
    std::string n = FOwner->Name();
    if (!path.empty())
        n += "." + path;
    if (AIncludeRootForm) {
        TComponent* root = GetRootComponent(FOwner);
        if (root && root != FOwner)
            n = root->Name() + "." + n;
    }
    return n;
}

std::string TPNPin::GetFullIdentName(bool AIncludeRootForm)
{
    // Pins of a pin list end in "._Pin" and their index instead of the entry's name.
    return ComposeFullName(AIncludeRootForm, true);
}

std::string TPNPin::GetRootName()
{
    if (FOwner) {
        if (FOwner->Owner())
            if (TComponent* root = GetRootComponent(FOwner))
                FLastRootName = root->Name();
        return FLastRootName;
    }
    return TPNBasicPin::GetRootName();
}

namespace {
std::string WithoutFirstPart(const std::string& n)
{
    size_t p = n.find('.');
    return p == std::string::npos ? n : n.substr(p + 1);
}
}  // namespace

std::string TPNPin::GetName()
{
    IPNLockSection r = ReadLock();
    return WithoutFirstPart(GetFullName(false));
}

std::string TPNPin::GetSaveName()
{
    IPNLockSection r = ReadLock();
    return WithoutFirstPart(GetFullIdentName(false));
}

// ---------------------------------------------------------------------- stream pin

void TPNStreamPin::CollectOfferedTypes(TPNPinTypeRestricted& AList, TPNBasicPin*)
{
    IPNLockSection r = ReadLock();
    AList.Visit(this);
    for (int i = 0; i < FStreamType.Count(); ++i)
        AList.AddType(FStreamType.GetID(i), FStreamType.GetSubmitFunc(i));
}

void TPNStreamPin::CollectAcceptedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNStreamPin::CollectOfferedTypes(AList, AForPin);
}

void TPNStreamPin::RestrictOffered(TPNPinTypeRestricted& AList, TPNBasicPin*)
{
    IPNLockSection r = ReadLock();
    if (AList.Visit(this))
        AList.KeepOnly([this](const TGUID& t) { return FStreamType.Contains(t); });
}

void TPNStreamPin::RestrictAccepted(TPNPinTypeRestricted& AList, TPNBasicPin*)
{
    IPNLockSection r = ReadLock();
    if (AList.Visit(this))
        AList.KeepOnly([this](const TGUID& t) { return TPNBasicPin::SupportsType(t) == S_OK; });
}

void TPNStreamPin::OrderLikePin(TPNPin* APin, TPNPinTypeRestricted& AList)
{
    if (AList.Ordered || !APin)
        return;
    AList.Ordered = true;
    IPNLockSection r = APin->ReadLock();
    int next = 0;
    for (int i = 0; i < APin->StreamType().Count(); ++i)
        if (int at = AList.IndexOf(APin->StreamType().GetID(i)); at >= 0)
            AList.MoveType(at, next++);
}

void TPNStreamPin::CollectFunctionPaths(std::vector<std::vector<TPNBasicPin*>>&, std::vector<TPNBasicPin*>& APath)
{
    APath.push_back(this);
}

}  // namespace dcs
