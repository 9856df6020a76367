/*
 * Gives components, sub-objects, collection items and collections their shared lock, property
 * copying and float streaming. Most constructors build a lock whose notification calls the
 * object's own PropertyChanged. When an owner's lock is at hand, that lock works over the owner's
 * pin lock. Each Assign copies published properties by name while holding its write lock.
 * Zero-valued floats are also streamed through a "_Floats" list. Collections pass every add or
 * remove on to their listeners, and components defer ComponentReady until Loaded while they are
 * loading.
 */
#include "components/pins/CKComponent.h"

#include "components/pins/PNPinList.h"

#include "platform/base/Strings.h"
#include "platform/classes/Streaming.h"

#include <algorithm>

namespace dcs {

namespace {

// Date and time types have float kind, so their names are tested here to leave them out.
bool IsStoredFloat(const TPropInfo& P)
{
    return P.Kind == TTypeKind::tkFloat && !SameText(P.TypeName, "TDateTime") && !SameText(P.TypeName, "TDate") &&
        !SameText(P.TypeName, "TTime");
}

// With no lock, a fresh pin lock is made. Otherwise the copy locks the same pin lock as ALock, so
// owner and sub-object exclude each other, yet it raises only ANotify.
IntfPtr<ICKLock> CopyOf(ICKLock* ALock, TCKPropUpdateFunc ANotify)
{
    return ALock ? TCKLock::CreateCopy(*ALock, std::move(ANotify)) : TCKLock::Create(std::move(ANotify));
}

}  // namespace

// Walks the destination's sorted property list and looks up each name on the source. Name is
// skipped when ASkipName is set, as is any property whose StoredFlag is clear. Every kind without
// its own case is copied as an ordinal.
void AssignPublishedProperties(TPersistent& ADest, TPersistent& ASource, bool ASkipName)
{
    for (const TPropInfo* p : GetSortedPropList(ADest.ClassType())) {
        if ((ASkipName && SameText(p->Name, "Name")) || !p->StoredFlag)
            continue;
        const TPropInfo& from = *GetPropInfo(ASource, p->Name);
        switch (p->Kind) {
        case TTypeKind::tkFloat:
            if (p->IsWritable())
                p->SetFloat(ADest, from.GetFloat(ASource));
            break;
        case TTypeKind::tkString:
            if (p->IsWritable())
                p->SetStr(ADest, from.GetStr(ASource));
            break;
        case TTypeKind::tkMethod:
            if (p->IsWritable())
                p->SetMethod(ADest, from.GetMethod(ASource));
            break;
        case TTypeKind::tkClass:
        case TTypeKind::tkComponent: {
            // Components are referenced, not owned, and pins belong to their own owner.
            auto* dest = dynamic_cast<TPersistent*>(p->GetObj(ADest));
            auto* src = dynamic_cast<TPersistent*>(from.GetObj(ASource));
            // A null on either side leaves the destination's sub-object as it was.
            if (dest && src && !dynamic_cast<TComponent*>(dest) && !dynamic_cast<TPNObject*>(dest))
                dest->Assign(src);
            break;
        }
        default:
            if (p->IsWritable())
                p->SetOrd(ADest, from.GetOrd(ASource));
            break;
        }
    }
}

// Only floats that are zero when the filer is set up, not always written, and not date or time
// types are listed. For example, Gain = 0 and Offset = 2.5 write _Floats as one entry, (Gain 0).
void DefineFloatsProperty(TFiler& AFiler, TPersistent& AInstance)
{
    std::vector<const TPropInfo*> zeros;
    for (const TPropInfo* p : GetSortedPropList(AInstance.ClassType()))
        if (IsStoredFloat(*p) && !p->AlwaysWritten && p->GetFloat(AInstance) == 0)  // -0.0 counts too
            zeros.push_back(p);

    auto read = [&AInstance](TReader& R) {
        R.ReadListBegin();
        // Each entry is a nested list holding a name and a float. The loop stops at the first
        // value that is not a list.
        while (R.NextValue() == vaList) {
            R.ReadListBegin();
            const std::string name = R.ReadIdent();
            const TPropInfo* p = AInstance.ClassType()->FindProperty(name);
            // Known means the property exists, is a float and has a setter. For any other entry
            // the float is still read, so the reader moves past the entry either way.
            const bool known = p && p->Kind == TTypeKind::tkFloat && p->SetFloat;
            // Refused as the property itself would refuse it.
            const long double value = known ? R.ReadFloatWithin(p->FloatMax, p->TypeName) : R.ReadFloat();
            try {
                if (known)
                    p->SetFloat(AInstance, static_cast<double>(value));
            } catch (const std::exception&) {
                // A value the property refuses is skipped like an unknown name.
            }
            R.ReadListEnd();
        }
        R.ReadListEnd();
    };
    // The list is captured by value, so the writer keeps no reference to the local vector once
    // this function returns. Each float is read again when written.
    auto write = [&AInstance, zeros](TWriter& W) {
        W.WriteListBegin();
        for (const TPropInfo* p : zeros) {
            W.WriteListBegin();
            W.WriteIdent(p->Name);
            W.WriteFloat(p->GetFloat(AInstance));
            W.WriteListEnd();
        }
        W.WriteListEnd();
    };
    // The property is written only when at least one zero float was found.
    AFiler.DefineProperty("_Floats", read, write, !zeros.empty());
}

// ------------------------------------------------------------------ TCKComponent

TCKComponent::TCKComponent(TComponent* AOwner)
    : TComponent(AOwner), FLock(TCKLock::Create([this] { PropertyChanged(); }))
{
}

void TCKComponent::DefineProperties(TFiler& Filer)
{
    TComponent::DefineProperties(Filer);
    // The inherited properties are defined first, and _Floats after them.
    DefineFloatsProperty(Filer, *this);
}

void TCKComponent::Assign(TPersistent* Source)
{
    // The section holds the write lock until this method returns, covering either branch.
    IPNLockSection section = FLock->WriteLock();
    if (auto* src = As<TCKComponent>(Source))
        AssignPublishedProperties(*this, *src, true);
    else
        TComponent::Assign(Source);
}

void TCKComponent::AfterConstruction()
{
    TComponent::AfterConstruction();
    // While this component or an enclosing one is loading, or while designing, ComponentReady
    // waits for Loaded.
    if (ComponentState().ContainsAny(csDesigning | csLoading) || IsLoadingInChain())
        return;
    ComponentReady();
}

void TCKComponent::Loaded()
{
    TComponent::Loaded();
    // Links stored at one end only are made once the whole window exists.
    ClaimPlaceholdersOf(this);
    // In the designer, ComponentReady is never called.
    if (!ComponentState().Contains(csDesigning))
        ComponentReady();
}

// ----------------------------------------------------------------- TCKPersistent

TCKPersistent::TCKPersistent() { throw Exception("Calling TCKPersistent.Create without lock!"); }

// Locks through ALock's pin lock but raises this object's own PropertyChanged.
TCKPersistent::TCKPersistent(TPersistent* AOwnerProperty, ICKLock& ALock) : FOwnerProperty(AOwnerProperty)
{
    FLock = TCKLock::CreateCopy(ALock, [this] { PropertyChanged(); });
}

TCKPersistent::TCKPersistent(TCKPersistent* AOwner) : FOwnerProperty(AOwner)
{
    // With no owner, the object gets a new pin lock of its own.
    FLock = CopyOf(AOwner ? AOwner->FLock.Get() : nullptr, [this] { PropertyChanged(); });
}

TCKPersistent::TCKPersistent(TCKCollectionItem* AOwner) : FOwnerProperty(AOwner)
{
    FLock = CopyOf(AOwner ? AOwner->Lock().Get() : nullptr, [this] { PropertyChanged(); });
}

void TCKPersistent::DefineProperties(TFiler& Filer)
{
    TPersistent::DefineProperties(Filer);
    DefineFloatsProperty(Filer, *this);
}

void TCKPersistent::Assign(TPersistent* Source)
{
    IPNLockSection section = FLock->WriteLock();
    if (auto* src = As<TCKPersistent>(Source))
        AssignPublishedProperties(*this, *src, false);
    else
        TPersistent::Assign(Source);
}

void TCKMasterPumping::DeclareProperties(TClassBuilder<TCKMasterPumping>& P)
{
    P.Boolean("Enabled", &TCKMasterPumping::Enabled, &TCKMasterPumping::Enabled).Default(0);
    P.Integer("Priority", &TCKMasterPumping::Priority, &TCKMasterPumping::Priority).Default(0);
}

// ------------------------------------------------------------------- collections

TPNExtCollectionItem::~TPNExtCollectionItem()
{
    // The pointer is cleared only while it still points at this item. A pointer already moved to
    // another item is left alone.
    if (CurrentEditorPtr && *CurrentEditorPtr == this)
        *CurrentEditorPtr = nullptr;
}

TCKCollectionItem::TCKCollectionItem(TCollection* Collection) : TCKCollectionItem(Collection, nullptr) {}

// A lock passed in is used as given, with whatever notification it already has. Only when none is
// given does the item derive one from a TCKCollection owner, or else build a new one.
TCKCollectionItem::TCKCollectionItem(TCollection* Collection, IntfPtr<ICKLock> ALock)
    : TPNExtCollectionItem(Collection), FLock(std::move(ALock))
{
    if (!FLock) {
        auto* owner = dynamic_cast<TCKCollection*>(Collection);
        FLock = CopyOf(owner ? owner->Lock().Get() : nullptr, [this] { PropertyChanged(); });
    }
}

void TCKCollectionItem::DefineProperties(TFiler& Filer)
{
    TPNExtCollectionItem::DefineProperties(Filer);
    DefineFloatsProperty(Filer, *this);
}

void TCKCollectionItem::Assign(TPersistent* Source)
{
    IPNLockSection section = FLock->WriteLock();
    if (auto* src = As<TCKCollectionItem>(Source))
        AssignPublishedProperties(*this, *src, true);
    else
        TPNExtCollectionItem::Assign(Source);
}

void TPNExtCollection::AddListener(const IntfPtr<IPNCollectionListener>& AListener)
{
    FNotifyList.push_back(AListener);
}

void TPNExtCollection::RemoveListener(const IntfPtr<IPNCollectionListener>& AListener)
{
    // Every entry equal to AListener is removed, so a listener added twice is removed in one call.
    FNotifyList.erase(std::remove(FNotifyList.begin(), FNotifyList.end(), AListener), FNotifyList.end());
}

void TPNExtCollection::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
    TCollection::Notify(Item, Action);
    // The ItemAdded hook runs before listeners hear of the item. Every action other than cnAdded
    // is broadcast as a removal.
    if (Action == TCollectionNotification::cnAdded) {
        ItemAdded(Item);
        BroadcastItemAdded(Item);
    } else {
        BroadcastItemRemoved(Item);
    }
    // The reset runs after every notification, whether the item was added or removed.
    LastIndicatedCount = -1;
}

void TPNExtCollection::BroadcastItemAdded(TCollectionItem* Item)
{
    // Listeners are called on a copy, so one may add or remove listeners during the broadcast
    // without breaking the loop.
    const auto listeners = FNotifyList;
    for (const auto& l : listeners) {
        try {
            l->CollectionItemAdded(this, Item);
        } catch (...) {
            // One failing listener must not keep the others from hearing of the item.
        }
    }
}

void TPNExtCollection::BroadcastItemRemoved(TCollectionItem* Item)
{
    const auto listeners = FNotifyList;
    // Each listener's exception is swallowed, just as when items are added.
    for (const auto& l : listeners) {
        try {
            l->CollectionItemRemoved(this, Item);
        } catch (...) {
        }
    }
}

// This lock has no notification, so its setters call no PropertyChanged.
TCKCollection::TCKCollection(TPersistent* AOwner, TClass ItemClass)
    : TPNExtCollection(AOwner, ItemClass), FLock(TCKLock::Create())
{
}

// ALock itself is kept, notification included, and may be null.
TCKCollection::TCKCollection(TPersistent* AOwner, const IntfPtr<ICKLock>& ALock, TClass ItemClass)
    : TPNExtCollection(AOwner, ItemClass), FLock(ALock)
{
}

TCKCollection::TCKCollection(TComponent* AOwner, const IntfPtr<ICKLock>& ALock, TClass ItemClass)
    : TPNExtCollection(AOwner, ItemClass)
{
    // A null ALock yields a new pin lock.
    FLock = CopyOf(ALock.Get(), [this] { PropertyChanged(); });
}

TCKCollection::TCKCollection(TCKPersistent* AOwner, TClass ItemClass) : TPNExtCollection(AOwner, ItemClass)
{
    FLock = CopyOf(AOwner ? AOwner->Lock().Get() : nullptr, [this] { PropertyChanged(); });
}

TCKCollection::TCKCollection(TCKCollectionItem* AOwner, TClass ItemClass) : TPNExtCollection(AOwner, ItemClass)
{
    FLock = CopyOf(AOwner ? AOwner->Lock().Get() : nullptr, [this] { PropertyChanged(); });
}

void TCKCollection::Assign(TPersistent* Source)
{
    IPNLockSection section;
    // FLock can be null here, after the constructor that keeps ALock as given. The section then
    // stays empty and no lock is taken.
    if (FLock)
        section = FLock->WriteLock();
    if (auto* src = As<TCKCollection>(Source))
        AssignPublishedProperties(*this, *src, true);
    // The inherited Assign always runs, even after published properties were copied from a
    // TCKCollection.
    TPNExtCollection::Assign(Source);
}

}  // namespace dcs
