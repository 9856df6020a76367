/*
 * Keeps a component's ordered list of named pin entries, some of which may be placeholders for
 * pins not created yet. Count reports the entries minus the placeholder count, and Count and
 * GetPin first purge placeholders once the owner is neither designing nor loading. Every change
 * runs under the list's write section and sets LastIndicatedCount to -1. The list holds a
 * placeholder while it is listed and lets it go when the entry leaves. Placeholder references and
 * owned pins that leave are released or freed only after the section ends. Real pins of the list's
 * owner get a back-pointer to the list, which is cleared when they leave.
 */
#include "components/pins/PNPinList.h"

#include <algorithm>

namespace dcs {

TPNPinList::TPNPinList(TComponent* AOwner, bool AIsPinsOwner) : TPNPinList(AOwner, nullptr, AIsPinsOwner) {}

TPNPinList::TPNPinList(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, bool AIsPinsOwner)
    : FOwner(AOwner), FOwnerLock(std::move(AOwnerLock)), FPinsOwner(AIsPinsOwner)
{
}

// Clear lets go of the placeholders and, when the list owns its pins, frees every real pin.
TPNPinList::~TPNPinList() { Clear(); }

// Both sections pass the owner's lock along and differ only in the first argument, which asks for
// writing.
IPNLockSection TPNPinList::ReadLock() { return IntLock()->Instance()->LockSection(false, FOwnerLock.Get(), false); }

IPNLockSection TPNPinList::WriteLock() { return IntLock()->Instance()->LockSection(true, FOwnerLock.Get(), false); }

// Precondition: APlaceholder is an unloaded pin, as the cast takes for granted. The list's hold
// ends here, and the returned reference is what ReleaseUnusedPlaceholders later gets.
TPNPlaceholderRef TPNPinList::LetGo(TPNBasicPin* APlaceholder)
{
    static_cast<TPNUnloadedPin*>(APlaceholder)->LetGoByList();
    return PlaceholderRefOf(APlaceholder);
}

// The caller holds the write section. The reference is collected, not released, so that its
// release comes after that section ends.
void TPNPinList::DropPlaceholderEntry(int AIndex, std::vector<TPNPlaceholderRef>& AReleased)
{
    TPNBasicPin* p = FPinsList[size_t(AIndex)].Pin;
    FPinsList.erase(FPinsList.begin() + AIndex);
    --FUnloadedCount;
    AReleased.push_back(LetGo(p));
}

void TPNPinList::Purge()
{
    // Nothing is dropped while a purge of this list is already running, when no placeholder is
    // counted, or when there is no owner.
    if (FInUnload || FUnloadedCount <= 0 || !FOwner)
        return;
    TComponentState st = FOwner->ComponentState();
    // While the owner is designing or loading, placeholders keep their places.
    if (st.ContainsAny(csDesigning | csLoading))
        return;
    std::vector<TPNPlaceholderRef> released;
    {
        IPNLockSection w = WriteLock();
        FInUnload = true;
        int count = int(FPinsList.size()) - FUnloadedCount;
        // The scan runs downward so that erasing an entry shifts no index still to visit, and it
        // stops as soon as no placeholder is counted.
        for (int i = std::min(count, int(FPinsList.size())); i-- > 0 && FUnloadedCount > 0;)
            if (IsUnloadedPin(FPinsList[size_t(i)].Pin))
                DropPlaceholderEntry(i, released);
        // Only a purge that dropped something marks the list changed.
        if (!released.empty())
            LastIndicatedCount = -1;
        FInUnload = false;
    }
    ReleaseUnusedPlaceholders(std::move(released));
}

int TPNPinList::Count()
{
    Purge();
    IPNLockSection r = ReadLock();
    // Placeholders are subtracted: 5 entries of which 2 are placeholders give a Count of 3.
    return int(FPinsList.size()) - FUnloadedCount;
}

TPNBasicPin* TPNPinList::GetPin(int AItem)
{
    Purge();
    IPNLockSection r = ReadLock();
    // The bound is Count, not the entry count, while the entry is read by its raw index.
    if (AItem < 0 || AItem >= int(FPinsList.size()) - FUnloadedCount)
        RaiseIndexOutOfRange(AItem);
    return FPinsList[size_t(AItem)].Pin;
}

int TPNPinList::EntryCount()
{
    // Unlike Count, there is no purge here and placeholders are included.
    IPNLockSection r = ReadLock();
    return int(FPinsList.size());
}

std::vector<TPNBasicPin*> TPNPinList::EntryPins()
{
    std::vector<TPNBasicPin*> pins;
    IPNLockSection r = ReadLock();
    pins.reserve(FPinsList.size());
    for (const TEntry& e : FPinsList)
        pins.push_back(e.Pin);
    return pins;
}

TPNBasicPin* TPNPinList::EntryPin(int AIndex)
{
    IPNLockSection r = ReadLock();
    if (AIndex < 0 || size_t(AIndex) >= FPinsList.size())
        RaiseIndexOutOfRange(AIndex);
    return FPinsList[size_t(AIndex)].Pin;
}

int TPNPinList::UnloadedCount()
{
    IPNLockSection r = ReadLock();
    return FUnloadedCount;
}

void TPNPinList::TakeOwnerPinList(TPNBasicPin* AItem)
{
    // Placeholders and pins of another owner keep their back-pointer untouched.
    if (AItem && !IsUnloadedPin(AItem) && AItem->Owner() == FOwner)
        AItem->FOwnerPinList = this;
}

void TPNPinList::SetPin(int AItem, TPNBasicPin* APin)
{
    std::vector<TPNPlaceholderRef> released;
    {
        IPNLockSection w = WriteLock();
        if (AItem < 0 || size_t(AItem) >= FPinsList.size())
            RaiseIndexOutOfRange(AItem);
        TPNBasicPin* old = FPinsList[size_t(AItem)].Pin;
        // Setting the pin already there changes nothing, and LastIndicatedCount stays as it was.
        if (old == APin)
            return;
        // The old entry's hold ends. A placeholder is let go and counted out; a real pin loses its
        // back-pointer only if that pointer names this list.
        if (IsUnloadedPin(old)) {
            --FUnloadedCount;
            released.push_back(LetGo(old));
        } else if (old && old->FOwnerPinList == this) {
            old->FOwnerPinList = nullptr;
        }
        FPinsList[size_t(AItem)].Pin = APin;
        // A new placeholder is counted and held; a real pin is adopted.
        if (IsUnloadedPin(APin)) {
            ++FUnloadedCount;
            static_cast<TPNUnloadedPin*>(APin)->HoldByList();
        } else {
            TakeOwnerPinList(APin);
        }
        LastIndicatedCount = -1;
    }
    ReleaseUnusedPlaceholders(std::move(released));
}

namespace {

std::string ShownName(int AItem, const std::string& AStored)
{
    // An empty stored name shows as the default: item 3 with no stored name is shown as Pin [3].
    return AStored.empty() ? "Pin [" + std::to_string(AItem) + "]" : AStored;
}

}  // namespace

std::string TPNPinList::GetName(int AItem) { return ShownName(AItem, GetStoredName(AItem)); }

std::string TPNPinList::GetStoredName(int AItem)
{
    IPNLockSection r = ReadLock();
    if (AItem < 0 || size_t(AItem) >= FPinsList.size())
        RaiseIndexOutOfRange(AItem);
    return FPinsList[size_t(AItem)].Name;
}

void TPNPinList::SetName(int AItem, const std::string& AName)
{
    IPNLockSection w = WriteLock();
    // An index out of range is ignored here, whereas the getters raise.
    if (AItem < 0 || size_t(AItem) >= FPinsList.size())
        return;
    // A name equal to the default for its own index is stored empty, so it keeps following the
    // index. SetName(2, "Pin [2]") stores "", while the same text at index 3 is stored as given.
    std::string n = AName == "Pin [" + std::to_string(AItem) + "]" ? std::string() : AName;
    if (n != FPinsList[size_t(AItem)].Name) {
        FPinsList[size_t(AItem)].Name = n;
        LastIndicatedCount = -1;
    }
}

void TPNPinList::SetPinName(TPNBasicPin* APin, const std::string& AName)
{
    // Only the first entry holding APin is renamed; a pin not listed changes nothing.
    int i = IndexOf(APin);
    if (i >= 0)
        SetName(i, AName);
}

void TPNPinList::AddNamed(TPNBasicPin* AItem, const std::string& AName)
{
    TPNUnloadedPin* claimed = nullptr;
    {
        IPNLockSection w = WriteLock();
        if (IsUnloadedPin(AItem)) {
            static_cast<TPNUnloadedPin*>(AItem)->HoldByList();
            ++FUnloadedCount;
            FPinsList.push_back({AName, AItem});
        } else if (FUnloadedCount > 0) {
            // The first placeholder's place: the pin takes over its index and its links.
            for (auto& e : FPinsList)
                if (IsUnloadedPin(e.Pin)) {
                    claimed = static_cast<TPNUnloadedPin*>(e.Pin);
                    e.Name = AName;
                    e.Pin = AItem;
                    --FUnloadedCount;
                    claimed->LetGoByList();
                    break;
                }
        } else {
            // With no placeholder counted, a real pin is appended.
            FPinsList.push_back({AName, AItem});
        }
        TakeOwnerPinList(AItem);
        LastIndicatedCount = -1;
    }
    // The claimed placeholder hands over to the real pin only after the write section is gone,
    // with the pin already sitting in its entry.
    if (claimed)
        claimed->PopulatePinAndDestroy(AItem);
}

void TPNPinList::InsertNamed(int AIndex, TPNBasicPin* AItem, const std::string& AName)
{
    {
        IPNLockSection w = WriteLock();
        // Only an index in 0 .. Count-1 inserts in place. Any other index, Count included, falls
        // to AddNamed after this section ends, where a real pin may take a placeholder's entry
        // instead of being appended.
        if (AIndex < int(FPinsList.size()) - FUnloadedCount && AIndex >= 0) {
            if (IsUnloadedPin(AItem)) {
                static_cast<TPNUnloadedPin*>(AItem)->HoldByList();
                ++FUnloadedCount;
            }
            FPinsList.insert(FPinsList.begin() + AIndex, TEntry {AName, AItem});
            TakeOwnerPinList(AItem);
            LastIndicatedCount = -1;
            return;
        }
    }
    AddNamed(AItem, AName);
}

void TPNPinList::Delete(int AIndex)
{
    TPNBasicPin* freeing = nullptr;
    std::vector<TPNPlaceholderRef> released;
    {
        IPNLockSection w = WriteLock();
        if (AIndex < 0 || size_t(AIndex) >= FPinsList.size())
            RaiseIndexOutOfRange(AIndex);
        TPNBasicPin* pin = FPinsList[size_t(AIndex)].Pin;
        if (IsUnloadedPin(pin)) {
            // UnloadedPins owns it: the list only lets go.
            DropPlaceholderEntry(AIndex, released);
        } else {
            FPinsList.erase(FPinsList.begin() + AIndex);
            if (pin && pin->FOwnerPinList == this)
                pin->FOwnerPinList = nullptr;
            // Only a list that owns its pins frees them, and only after the section ends and the
            // placeholders are released.
            if (FPinsOwner)
                freeing = pin;
        }
        LastIndicatedCount = -1;
    }
    ReleaseUnusedPlaceholders(std::move(released));
    Free(freeing);
}

void TPNPinList::Remove(TPNBasicPin* AItem)
{
    // Each pass searches from the end under a read section and deletes one match with that section
    // gone, until no entry holds AItem.
    for (;;) {
        int i;
        {
            IPNLockSection r = ReadLock();
            i = -1;
            for (size_t k = FPinsList.size(); k-- > 0;)
                if (FPinsList[k].Pin == AItem) {
                    i = int(k);
                    break;
                }
        }
        if (i < 0)
            return;
        Delete(i);
    }
}

void TPNPinList::Clear()
{
    std::vector<TPNBasicPin*> freeing;
    std::vector<TPNPlaceholderRef> released;
    {
        IPNLockSection w = WriteLock();
        // Every real pin, wherever it sits among placeholders; placeholders are only let go.
        for (auto& e : FPinsList) {
            if (IsUnloadedPin(e.Pin)) {
                released.push_back(LetGo(e.Pin));
            } else if (e.Pin) {
                if (e.Pin->FOwnerPinList == this)
                    e.Pin->FOwnerPinList = nullptr;
                if (FPinsOwner)
                    freeing.push_back(e.Pin);
            }
        }
        // The count reset matches the emptied list.
        FPinsList.clear();
        FUnloadedCount = 0;
        LastIndicatedCount = -1;
    }
    ReleaseUnusedPlaceholders(std::move(released));
    for (TPNBasicPin* p : freeing)
        Free(p);
}

void TPNPinList::Swap(int AIndex1, int AIndex2)
{
    IPNLockSection w = WriteLock();
    if (AIndex1 < 0 || AIndex2 < 0 || size_t(AIndex1) >= FPinsList.size() || size_t(AIndex2) >= FPinsList.size())
        RaiseIndexOutOfRange(std::max(AIndex1, AIndex2));
    // Whole entries swap, so stored names move with their pins.
    std::swap(FPinsList[size_t(AIndex1)], FPinsList[size_t(AIndex2)]);
    LastIndicatedCount = -1;
}

int TPNPinList::IndexOf(TPNBasicPin* AItem)
{
    IPNLockSection r = ReadLock();
    // The first match from the front is returned, whereas Remove searches from the back.
    for (size_t i = 0; i < FPinsList.size(); ++i)
        if (FPinsList[i].Pin == AItem)
            return int(i);
    return -1;
}

// Without an owner this is empty, and EntryPath then gives an empty path.
std::string TPNPinList::Name() { return FOwner ? ObjectPathIn(FOwner, this) : std::string(); }

std::string TPNPinList::EntryPath(TPNBasicPin* APin, bool AIdentForm)
{
    // The index and the stored name are read together: another thread may add or remove
    // entries between two looks.
    int i = -1;
    std::string stored;
    {
        IPNLockSection r = ReadLock();
        for (size_t k = 0; k < FPinsList.size(); ++k)
            if (FPinsList[k].Pin == APin) {
                i = int(k);
                stored = FPinsList[k].Name;
                break;
            }
    }
    if (i < 0)
        return "";
    std::string path = Name();
    if (path.empty())
        return "";
    // A pin at index 1 stored as Left in a list whose path is InputPins gives InputPins._Pin1 in
    // the identifier form and InputPins.Left otherwise.
    return path + (AIdentForm ? "._Pin" + std::to_string(i) : "." + ShownName(i, stored));
}

std::string PinListEntryPath(TPNPinList* AList, TPNBasicPin* APin, bool AIdentForm)
{
    // A null list gives an empty path, as an absent pin does.
    return AList ? AList->EntryPath(APin, AIdentForm) : std::string();
}

}  // namespace dcs
