/*
 * Keeps a pin's ordered list of stream types, plus two process-wide registries: stream types, with
 * a name and send function per id, and converter classes per input/output pair. One shared mutex
 * guards both registries. Writers lock it exclusively and readers share it. Lookups are linear
 * scans. Registering an id or pair again replaces its entry in place, so no duplicates arise.
 */
#include "components/pins/PNBasicPin.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace dcs {

int TPNPinStreamType::IndexOf(const TGUID& AID) const
{
    for (size_t i = 0; i < FTypes.size(); ++i)
        if (FTypes[i].ID == AID)
            return int(i);
    return -1;
}

// Replacing in place keeps the entry's position, so adding a known type again does not change its
// preference.
void TPNPinStreamType::AddType(const TGUID& AID, TPNSubmit ASubmitFunction)
{
    int i = IndexOf(AID);
    if (i >= 0)
        FTypes[size_t(i)].SubmitFunction = ASubmitFunction;
    else
        FTypes.push_back({AID, ASubmitFunction});
}

void TPNPinStreamType::RemoveType(const TGUID& AID)
{
    int i = IndexOf(AID);
    if (i >= 0)
        FTypes.erase(FTypes.begin() + i);
}

void TPNPinStreamType::SwapPosition(int AIndex1, int AIndex2)
{
    // at() throws std::out_of_range for either index outside the list, before anything is swapped.
    std::swap(FTypes.at(size_t(AIndex1)), FTypes.at(size_t(AIndex2)));
}

void TPNPinStreamType::MoveType(int AFrom, int ATo)
{
    // The entry is copied because erase would invalidate a reference. Example: A,B,C,D with
    // MoveType(0,2) takes A, leaves B,C,D, and inserts at 2, giving B,C,A,D.
    TPNPinTypeEntry e = FTypes.at(size_t(AFrom));
    FTypes.erase(FTypes.begin() + AFrom);
    // The list is one shorter after erase, so an ATo at or past its end appends.
    FTypes.insert(FTypes.begin() + std::min<ptrdiff_t>(ATo, ptrdiff_t(FTypes.size())), e);
}

bool TPNPinTypeRestricted::Visit(TPNBasicPin* APin)
{
    // A pin seen before answers false and is not recorded twice.
    if (std::find(FVisited.begin(), FVisited.end(), APin) != FVisited.end())
        return false;
    FVisited.push_back(APin);
    return true;
}

// ---------------------------------------------------------------------- registries

namespace {

struct TStreamTypeEntry {
    TGUID ID;
    std::string Name;
    TPNGlobalSubmit SendFunction = nullptr;
};

// Written at start-up and read from every thread; the guard costs one uncontended atomic
// on reads and keeps late registrations (tests, plug-ins) safe.
struct TRegistries {
    std::shared_mutex Guard;
    std::vector<TStreamTypeEntry> StreamTypes;
    std::vector<TPNTypeConverterEntry> Converters;
};

TRegistries& Registries()
{
    // A function-local static is built on first use, thread-safely, so modules registering at
    // start-up never meet an unconstructed registry.
    static TRegistries r;
    return r;
}

int FindStreamTypeLocked(const TRegistries& r, const TGUID& AID)
{
    for (size_t i = 0; i < r.StreamTypes.size(); ++i)
        if (r.StreamTypes[i].ID == AID)
            return int(i);
    return -1;
}

// Callers must hold the guard exclusively, since this may append. A new entry has an empty name
// and no send function until one is set.
int FindOrAddLocked(TRegistries& r, const TGUID& AID)
{
    int i = FindStreamTypeLocked(r, AID);
    if (i >= 0)
        return i;
    r.StreamTypes.push_back({AID, "", nullptr});
    return int(r.StreamTypes.size()) - 1;
}

}  // namespace

int FindOrAddStreamType(const TGUID& AID)
{
    auto& r = Registries();
    std::unique_lock g(r.Guard);
    return FindOrAddLocked(r, AID);
}

void RegisterStreamTypeName(const TGUID& AID, const std::string& AName)
{
    auto& r = Registries();
    std::unique_lock g(r.Guard);
    // The index is used under the same lock that found or added it, so no other append can
    // intervene.
    r.StreamTypes[size_t(FindOrAddLocked(r, AID))].Name = AName;
}

void RegisterStreamTypeSendFunction(const TGUID& AID, TPNGlobalSubmit ASendFunction)
{
    auto& r = Registries();
    std::unique_lock g(r.Guard);
    r.StreamTypes[size_t(FindOrAddLocked(r, AID))].SendFunction = ASendFunction;
}

std::string StreamTypeIDToText(const TGUID& AID)
{
    // The nil id is answered without locking and is never looked up.
    if (AID.IsNull())
        return "NIL ID";
    auto& r = Registries();
    std::shared_lock g(r.Guard);
    int i = FindStreamTypeLocked(r, AID);
    if (i >= 0)
        return r.StreamTypes[size_t(i)].Name;
    return AID.ToString();
}

std::string GetStreamTypeName(const TGUID& AID) { return AID.IsNull() ? std::string() : StreamTypeIDToText(AID); }

TPNGlobalSubmit GetStreamTypeSendFunction(const TGUID& AID)
{
    auto& r = Registries();
    std::shared_lock g(r.Guard);
    int i = FindStreamTypeLocked(r, AID);
    return i >= 0 ? r.StreamTypes[size_t(i)].SendFunction : nullptr;
}

int FindTypeConverter(const TGUID& AInputID, const TGUID& AOutputID)
{
    auto& r = Registries();
    std::shared_lock g(r.Guard);
    for (size_t i = 0; i < r.Converters.size(); ++i)
        if (r.Converters[i].InputID == AInputID && r.Converters[i].OutputID == AOutputID)
            return int(i);
    return -1;
}

void RegisterTypeConverter(const TGUID& AInputID, const TGUID& AOutputID, TClass AConverterClass)
{
    auto& r = Registries();
    std::unique_lock g(r.Guard);
    // An existing pair gets the new class, so each pair appears at most once.
    for (auto& e : r.Converters)
        if (e.InputID == AInputID && e.OutputID == AOutputID) {
            e.ConverterClass = AConverterClass;
            return;
        }
    r.Converters.push_back({AInputID, AOutputID, AConverterClass});
}

TClass GetTypeConverterClass(const TGUID& AInputID, const TGUID& AOutputID)
{
    auto& r = Registries();
    std::shared_lock g(r.Guard);
    for (auto& e : r.Converters)
        if (e.InputID == AInputID && e.OutputID == AOutputID)
            return e.ConverterClass;
    return nullptr;
}

std::vector<TPNTypeConverterEntry> TypeConverters()
{
    auto& r = Registries();
    std::shared_lock g(r.Guard);
    return r.Converters;
}

void ClearStreamTypeRegistries()
{
    auto& r = Registries();
    std::unique_lock g(r.Guard);
    r.StreamTypes.clear();
    r.Converters.clear();
}

TGUID FindRegisteredConverter(const TPNPinStreamType& AOffered, TPNBasicPin* ASink, TClass& AClass)
{
    // Works on a copy so the guard is not held while ASink->SupportsType runs.
    auto registry = TypeConverters();
    // The converter order dominates. Example: converters [X→Y, Z→Y], offered [X, Z], a sink
    // supporting Y: e=1 (Z→Y) is tried first, i=1 matches Z, and Z is returned.
    for (size_t e = registry.size(); e-- > 0;)
        for (int i = AOffered.Count(); i-- > 0;)
            if (AOffered.GetID(i) == registry[e].InputID && ASink->SupportsType(registry[e].OutputID) == S_OK) {
                AClass = registry[e].ConverterClass;
                return registry[e].InputID;
            }
    // AClass is left unchanged when nothing matches.
    return GUID_NULL;
}

bool InheritsFromClassName(TClass AClass, std::string_view AName)
{
    for (TClass c = AClass; c; c = c->ClassParent())
        if (c->ClassName() == AName)
            return true;
    return false;
}

TComponent* GetRootComponent(TComponent* C)
{
    while (C) {
        TComponent* o = C->Owner();
        // Class names are compared as strings along each parent chain. Either the owner ends the
        // climb (none, or the application) or C's own class does.
        if (!o || InheritsFromClassName(o->ClassType(), "TApplication") ||
            InheritsFromClassName(C->ClassType(), "TDataModule") ||
            InheritsFromClassName(C->ClassType(), "TCustomForm") || InheritsFromClassName(C->ClassType(), "TFrame"))
            return C;
        C = o;
    }
    // Only reached when C is null on entry.
    return nullptr;
}

}  // namespace dcs
