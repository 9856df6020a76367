/*
 * Implements the runtime side of the property and component model. Class descriptors build their
 * property lists lazily, from the parent's list plus the class's own declarations. A process-wide
 * registry maps lower-cased class names to descriptors, and free functions read and write
 * properties by name through the getter and setter callables stored in each TPropInfo. TPersistent
 * adds assignment by double dispatch and event handlers named through a root component. TComponent
 * keeps an ownership tree and mutual free-notification links guarded by one global mutex;
 * destruction runs BeforeDestruction through Free and then the destructor. TCollection owns
 * TCollectionItem objects, numbers them with IDs and batches change notices between BeginUpdate
 * and EndUpdate.
 */
#include "platform/classes/Classes.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace dcs {

// Used to build the kind names in WrongKind's error messages.
const char* TypeKindName(TTypeKind Kind)
{
    switch (Kind) {
    case TTypeKind::tkInteger: return "Integer";
    case TTypeKind::tkInt64: return "Int64";
    case TTypeKind::tkEnumeration: return "Enumeration";
    case TTypeKind::tkBoolean: return "Boolean";
    case TTypeKind::tkSet: return "Set";
    case TTypeKind::tkFloat: return "Float";
    case TTypeKind::tkString: return "String";
    case TTypeKind::tkClass: return "Class";
    case TTypeKind::tkComponent: return "Component";
    case TTypeKind::tkMethod: return "Method";
    }
    // Reached only when Kind holds a value that is not one of the listed enumerators.
    return "?";
}

// Linear search with SameText, returning the position, which is the ordinal stored in the
// property. With Names {"A","B","C"}, "C" yields 2; an unknown name yields -1, which SetEnumProp
// turns into an EPropertyError.
int TEnumInfo::ValueOf(std::string_view Name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], Name))
            return static_cast<int>(i);
    return -1;
}

std::string TEnumInfo::NameOf(int64_t Value) const
{
    // An ordinal the table does not list gives an empty name rather than an exception. With three
    // names, 5 and -1 both land here.
    if (Value < 0 || Value >= static_cast<int64_t>(Names.size()))
        return {};
    return Names[static_cast<size_t>(Value)];
}

// A property is writable exactly when its builder was given a setter, since the builders fill the
// setter only when S is not nullptr_t. Every ordinal kind falls to the default case and checks
// SetOrd.
bool TPropInfo::IsWritable() const
{
    switch (Kind) {
    case TTypeKind::tkFloat: return static_cast<bool>(SetFloat);
    case TTypeKind::tkString: return static_cast<bool>(SetStr);
    case TTypeKind::tkClass:
    case TTypeKind::tkComponent: return static_cast<bool>(SetObj);
    case TTypeKind::tkMethod: return static_cast<bool>(SetMethod);
    default: return static_cast<bool>(SetOrd);
    }
}

// A function installed by Stored(fn) wins over the flag; Stored(bool) clears any such function, so
// whichever call came last decides.
bool TPropInfo::IsStored(const TObject& Instance) const { return StoredFn ? StoredFn(Instance) : StoredFlag; }

// ---------------------------------------------------------------------------------

TClassInfo::TClassInfo(std::string_view Name, TClass Parent, TDeclareFn Declare, TComponentCreator ComponentCreator,
                       TItemCreator ItemCreator, TPlainCreator PlainCreator)
    : FName(Name), FParent(Parent), FDeclare(Declare), FComponentCreator(ComponentCreator), FItemCreator(ItemCreator),
      FPlainCreator(PlainCreator)
{
}

bool TClassInfo::InheritsFrom(TClass AClass) const
{
    // The walk starts at this class, so every class counts as inheriting from itself.
    for (TClass c = this; c; c = c->FParent)
        if (c == AClass)
            return true;
    return false;
}

void TClassInfo::Build() const
{
    // call_once makes the list be computed once, even when several threads ask for it first.
    // FAllProps keeps pointers into FOwnProps, a deque, whose emplace_back never moves existing
    // elements, so those pointers and the builder's references stay valid.
    std::call_once(FBuilt, [this] {
        if (FParent)
            FAllProps = FParent->Properties();
        // A class without its own DeclareProperties gets no FDeclare and simply inherits its
        // parent's list.
        if (FDeclare)
            FDeclare(FOwnProps, this);
        for (const TPropInfo& p : FOwnProps) {
            // A redeclared name replaces the inherited property in its place, unless it
            // asks for this class's place.
            auto same = std::find_if(FAllProps.begin(), FAllProps.end(),
                                     [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
            // Example: the parent lists [Name, Tag] and this class declares Interval, then
            // redeclares Tag. Without InThisClassOrder the result is [Name, Tag', Interval]; with
            // it, Tag is erased and appended, giving [Name, Interval, Tag']. A name declared twice
            // in one class is likewise replaced by its second declaration.
            if (same != FAllProps.end() && !p.InThisClassOrder)
                *same = &p;
            else {
                if (same != FAllProps.end())
                    FAllProps.erase(same);
                FAllProps.push_back(&p);
            }
        }
    });
}

const std::vector<const TPropInfo*>& TClassInfo::Properties() const
{
    Build();
    // The returned reference stays valid, since FAllProps is not touched again after Build.
    return FAllProps;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view Name) const
{
    // The merge in Build leaves one entry per name, so the first SameText match is the property.
    for (const TPropInfo* p : Properties())
        if (SameText(p->Name, Name))
            return p;
    return nullptr;
}

// ---------------------------------------------------------------------------------
// Registry

namespace {

// Keys are lower-cased class names, so lookups ignore case the way LowerCase folds it.
struct TRegistry {
    std::mutex Lock;
    std::unordered_map<std::string, TClass> Classes;  // nullptr: ambiguous name
};

TRegistry& Registry()
{
    // A function-local static is constructed on first use, so registrations made while other
    // globals are still being initialized find a ready registry.
    static TRegistry r;
    return r;
}

}  // namespace

void RegisterClass(TClass AClass)
{
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    // Registering the same class twice changes nothing. A different class with the same
    // lower-cased name sets the entry to nullptr, and it stays nullptr: a later try_emplace finds
    // the key and nullptr never equals the class being registered.
    auto [it, inserted] = r.Classes.try_emplace(LowerCase(AClass->ClassName()), AClass);
    if (!inserted && it->second != AClass)
        it->second = nullptr;
}

TClass GetClass(std::string_view Name)
{
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    auto it = r.Classes.find(LowerCase(Name));
    // Unknown and ambiguous names both give nullptr here; FindClass tells the two apart.
    return it == r.Classes.end() ? nullptr : it->second;
}

TClass FindClass(std::string_view Name)
{
    TClass c = GetClass(Name);
    // GetClass has already released the lock; it is taken again because std::mutex cannot be
    // locked twice by one thread. A key that exists but maps to nullptr is an ambiguous name.
    if (!c) {
        TRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        if (r.Classes.count(LowerCase(Name)))
            throw EClassNotFound("Class " + std::string(Name) + " is ambiguous: two classes use that name");
        throw EClassNotFound("Class " + std::string(Name) + " not found");
    }
    return c;
}

std::vector<TClass> RegisteredClasses()
{
    std::vector<TClass> all;
    {
        TRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        // Ambiguous entries are skipped.
        for (const auto& [name, c] : r.Classes)
            if (c)
                all.push_back(c);
    }
    // Sorting happens outside the lock, by plain std::string comparison of ClassName, which is
    // byte order.
    std::sort(all.begin(), all.end(), [](TClass A, TClass B) { return A->ClassName() < B->ClassName(); });
    return all;
}

bool detail::AutoRegisterClass(TClass AClass)
{
    // The return value lets the call stand in a variable initializer; it is always true.
    RegisterClass(AClass);
    return true;
}

// ---------------------------------------------------------------------------------

TClass TManagedObject::StaticClass()
{
    // The root descriptor has no parent, no properties and no creators. Being a function-local
    // static, it has one fixed address, which is what InheritsFrom compares against.
    static const TClassInfo info("TManagedObject", nullptr, nullptr, nullptr, nullptr, nullptr);
    return &info;
}

void Free(TObject* Obj)
{
    // A null object is ignored.
    if (!Obj)
        return;
    // BeforeDestruction runs while the object is still whole, so overrides in derived classes are
    // called; inside the destructor they would no longer be.
    if (auto* m = dynamic_cast<TManagedObject*>(Obj))
        m->BeforeDestruction();
    delete Obj;
}

// ---------------------------------------------------------------------------------
// Property access

const TPropInfo* GetPropInfo(const TManagedObject& Instance, std::string_view Name)
{
    // ClassType gives the instance's dynamic class, so properties declared by derived classes are
    // found.
    return Instance.ClassType()->FindProperty(Name);
}

const std::vector<const TPropInfo*>& GetPropList(const TManagedObject& Instance)
{
    return Instance.ClassType()->Properties();
}

std::vector<const TPropInfo*> GetSortedPropList(TClass AClass)
{
    // Works on a copy, so the class's declaration order, which is the order properties are written
    // in, stays as it is.
    std::vector<const TPropInfo*> r = AClass->Properties();
    std::stable_sort(r.begin(), r.end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return LowerCase(a->Name) < LowerCase(b->Name); });
    return r;
}

namespace {

const TPropInfo& NeedProp(const TManagedObject& Instance, std::string_view Name)
{
    // The throwing counterpart of GetPropInfo, used by every typed accessor below.
    const TPropInfo* p = GetPropInfo(Instance, Name);
    if (!p)
        throw EPropertyError("Property " + std::string(Name) + " does not exist in " + Instance.ClassName());
    return *p;
}

bool IsOrdinal(TTypeKind K)
{
    // These are the five kinds the builder's Ordinal creates, all read and written through GetOrd
    // and SetOrd.
    return K == TTypeKind::tkInteger || K == TTypeKind::tkInt64 || K == TTypeKind::tkEnumeration ||
        K == TTypeKind::tkBoolean || K == TTypeKind::tkSet;
}

[[noreturn]] void WrongKind(const TPropInfo& P, const char* Wanted)
{
    throw EPropertyError("Property " + P.Name + " is of kind " + TypeKindName(P.Kind) + ", not " + Wanted);
}

[[noreturn]] void ReadOnly(const TPropInfo& P) { throw EPropertyError("Property " + P.Name + " is read-only"); }

}  // namespace

int64_t GetOrdProp(const TManagedObject& Instance, std::string_view Name)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    // The kind is checked before writability, so a property of the wrong kind reports its kind
    // even when it is also read-only.
    if (!IsOrdinal(p.Kind))
        WrongKind(p, "ordinal");
    return p.GetOrd(Instance);
}

void SetOrdProp(TManagedObject& Instance, std::string_view Name, int64_t Value)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (!IsOrdinal(p.Kind))
        WrongKind(p, "ordinal");
    if (!p.SetOrd)
        ReadOnly(p);
    // The builder's setter converts the value with static_cast to the getter's type, except for
    // bool, where any nonzero value is true: 2 written to a Boolean property stores true.
    p.SetOrd(Instance, Value);
}

long double GetFloatProp(const TManagedObject& Instance, std::string_view Name)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (p.Kind != TTypeKind::tkFloat)
        WrongKind(p, "Float");
    return p.GetFloat(Instance);
}

void SetFloatProp(TManagedObject& Instance, std::string_view Name, long double Value)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (p.Kind != TTypeKind::tkFloat)
        WrongKind(p, "Float");
    if (!p.SetFloat)
        ReadOnly(p);
    // The builder's SetFloat casts the long double to the getter's floating type.
    p.SetFloat(Instance, Value);
}

std::string GetStrProp(const TManagedObject& Instance, std::string_view Name)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (p.Kind != TTypeKind::tkString)
        WrongKind(p, "String");
    return p.GetStr(Instance);
}

void SetStrProp(TManagedObject& Instance, std::string_view Name, const std::string& Value)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (p.Kind != TTypeKind::tkString)
        WrongKind(p, "String");
    if (!p.SetStr)
        ReadOnly(p);
    p.SetStr(Instance, Value);
}

TObject* GetObjectProp(const TManagedObject& Instance, std::string_view Name)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (p.Kind != TTypeKind::tkClass && p.Kind != TTypeKind::tkComponent)
        WrongKind(p, "Class");
    // The pointer is returned as the getter gives it; no ownership passes to the caller.
    return p.GetObj(Instance);
}

void SetObjectProp(TManagedObject& Instance, std::string_view Name, TObject* Value)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    if (p.Kind != TTypeKind::tkClass && p.Kind != TTypeKind::tkComponent)
        WrongKind(p, "Class");
    if (!p.SetObj)
        ReadOnly(p);
    // The builder's SetObj raises EPropertyError when a non-null Value is not of the declared
    // class; null is passed on to the setter.
    p.SetObj(Instance, Value);
}

std::string GetEnumProp(const TManagedObject& Instance, std::string_view Name)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    // Non-ordinal kinds have no GetOrd, and calling an empty std::function would throw; the guard
    // lets WrongKind raise the clearer error below.
    int64_t v = p.GetOrd ? p.GetOrd(Instance) : 0;
    if (p.Kind == TTypeKind::tkBoolean)
        return v ? "True" : "False";
    if (p.Kind != TTypeKind::tkEnumeration)
        WrongKind(p, "Enumeration");
    // An ordinal outside the enumeration's names reads as an empty string.
    return p.Enum->NameOf(v);
}

void SetEnumProp(TManagedObject& Instance, std::string_view Name, std::string_view Value)
{
    const TPropInfo& p = NeedProp(Instance, Name);
    int64_t v;
    if (p.Kind == TTypeKind::tkBoolean) {
        // Booleans accept only "True" or "False", compared with SameText.
        if (SameText(Value, "True"))
            v = 1;
        else if (SameText(Value, "False"))
            v = 0;
        else
            throw EPropertyError("Invalid value " + std::string(Value) + " for Boolean property " + p.Name);
    } else {
        if (p.Kind != TTypeKind::tkEnumeration)
            WrongKind(p, "Enumeration");
        v = p.Enum->ValueOf(Value);
        if (v < 0)
            throw EPropertyError("Invalid value " + std::string(Value) + " for " + p.TypeName + " property " + p.Name);
    }
    // Parsing comes first, so a bad value on a read-only property reports the bad value.
    if (!p.SetOrd)
        ReadOnly(p);
    p.SetOrd(Instance, v);
}

bool IsDefaultPropertyValue(const TManagedObject& Instance, const TPropInfo& Prop)
{
    // The answer decides whether a property is left out when stored. Floats and texts count as
    // default at 0 or "" unless NoDefault set AlwaysWritten. An ordinal is default only when
    // Default was given and the value equals it: with Tag declared Default(0), a tag of 0 is left
    // out, while an ordinal without a default is always written. Objects are default when null and
    // events when no handler is set.
    switch (Prop.Kind) {
    case TTypeKind::tkFloat: return !Prop.AlwaysWritten && Prop.GetFloat(Instance) == 0;
    case TTypeKind::tkString: return !Prop.AlwaysWritten && Prop.GetStr(Instance).empty();
    case TTypeKind::tkClass:
    case TTypeKind::tkComponent: return Prop.GetObj(Instance) == nullptr;
    case TTypeKind::tkMethod: return !Prop.HasMethod(Instance);
    default: return Prop.HasDefault && Prop.GetOrd(Instance) == Prop.Default;
    }
}

// ---------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* Source)
{
    // Double dispatch: the source's AssignTo gets the chance to copy into this; the base AssignTo
    // raises the error. A null source raises "Cannot assign a nil to" this class.
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

// The message names this object as the source and Dest as the target.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const
{
    std::string src = Source ? Source->ClassName() : "nil";
    throw EConvertError("Cannot assign a " + src + " to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler&) {}

std::string TPersistent::GetNamePath() const
{
    // Finds the tkClass property of the owner that returns this object. Owner path "Form1" and
    // property "Font" give "Form1.Font"; an empty owner path gives just "Font". With no owner, or
    // no such property, the class name is returned. Component references are not searched, as they
    // are not owned.
    TPersistent* owner = GetOwner();
    if (owner) {
        for (const TPropInfo* p : GetPropList(*owner))
            if (p->Kind == TTypeKind::tkClass && p->GetObj(*owner) == this) {
                std::string base = owner->GetNamePath();
                return base.empty() ? p->Name : base + "." + p->Name;
            }
    }
    return ClassName();
}

std::string TPersistent::MethodName(std::string_view PropName) const
{
    // The map is created only by the first named handler, so persistents without one carry just a
    // null pointer. An empty result means no handler name is recorded.
    if (!FMethodNames)
        return {};
    auto it = FMethodNames->find(LowerCase(PropName));
    return it == FMethodNames->end() ? std::string() : it->second;
}

void TPersistent::SetMethodByName(const TPropInfo& Prop, TComponent* Root, const std::string& Handler)
{
    if (Prop.Kind != TTypeKind::tkMethod)
        WrongKind(Prop, "Method");
    // An empty handler name unsets the event and forgets any recorded name.
    if (Handler.empty()) {
        ClearMethod(Prop);
        return;
    }
    // Handlers are looked up among those registered on Root with RegisterMethod; without a root
    // every name fails, and the message says "(no root)".
    const std::any* h = Root ? Root->FindMethod(Handler) : nullptr;
    if (!h)
        throw EPropertyError(
            "Handler " + Handler + " for " + GetNamePath() + "." + Prop.Name + " not found in " +
            (Root ? (Root->Name().empty() ? Root->ClassName() : Root->Name()) : std::string("(no root)")));
    // SetMethod throws on a handler of the wrong type before the name is recorded, so the map only
    // holds names whose handlers were applied.
    Prop.SetMethod(*this, *h);
    if (!FMethodNames)
        FMethodNames = std::make_unique<std::map<std::string, std::string, std::less<>>>();
    (*FMethodNames)[LowerCase(Prop.Name)] = Handler;
}

void TPersistent::ClearMethod(const TPropInfo& Prop)
{
    // An empty std::any makes the event's setter store a default-constructed, empty handler.
    Prop.SetMethod(*this, std::any());
    if (FMethodNames)
        FMethodNames->erase(LowerCase(Prop.Name));
}

// ---------------------------------------------------------------------------------
// TComponent

bool IsValidIdent(std::string_view Ident, bool AllowDots)
{
    // ASCII letters, digits and underscores, whatever the process locale.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // With AllowDots, each dot starts a new part that must begin with a letter or underscore.
    // "Fill.OnChange" passes, while "a..b", "a." and "1a" fail: the second dot, the trailing dot
    // and the leading digit each meet a start position.
    if (Ident.empty())
        return false;
    bool start = true;
    for (char c : Ident) {
        if (start) {
            if (!letter(c))
                return false;
            start = false;
        } else if (c == '.' && AllowDots) {
            start = true;
        } else if (!letter(c) && !digit(c)) {
            return false;
        }
    }
    return !start;
}

void TComponent::DeclareProperties(TClassBuilder<TComponent>& P)
{
    // The name travels in each object's header, not among its properties.
    P.String("Name", &TComponent::FName, &TComponent::SetName).Stored(false);
    // A tag of 0 is left out when stored.
    P.Integer("Tag", &TComponent::FTag).Default(0);
}

TComponent::TComponent(TComponent* AOwner)
{
    // The new component's name is still empty here, and FindComponent never matches an empty name,
    // so joining the owner cannot clash with a sibling.
    if (AOwner)
        AOwner->InsertComponent(this);
}

namespace {
// Atomic because the hook may be set on one thread and read during destruction on another; the
// release store and acquire load make writes made before setting it visible to the thread that
// calls it.
std::atomic<TComponentFreeingHook> GFreeingHook {nullptr};
}  // namespace

void SetComponentFreeingHook(TComponentFreeingHook AHook) { GFreeingHook.store(AHook, std::memory_order_release); }

void TComponent::BeforeDestruction()
{
    // Once for the whole tree: the components it owns are destroying from here on.
    if (!FState.Contains(csDestroying))
        if (TComponentFreeingHook hook = GFreeingHook.load(std::memory_order_acquire))
            hook(this);
    Destroying();
    RemoveFreeNotifications();
    // The owner is told through RemoveComponent, which broadcasts opRemove to its other
    // components.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent::~TComponent()
{
    // Normally BeforeDestruction did this already; a plain delete still leaves no
    // dangling links behind.
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Destroying()
{
    // The flag is set before recursing, so each component is visited once.
    if (FState.Contains(csDestroying))
        return;
    FState.Bits |= csDestroying;
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        // Freed from the back. A child is detached before Free, so its own BeforeDestruction finds
        // FOwner null and does not call back into this list. A child carrying csFreeNotification
        // goes through RemoveComponent, so the other owned components receive opRemove; others are
        // removed silently.
        TComponent* c = FComponents.back();
        if (c->FState.Contains(csFreeNotification))
            RemoveComponent(c);
        else
            Remove(c);
        Free(c);
    }
}

TComponent* TComponent::Components(int Index) const
{
    // Bounds-checked; a bad index raises EListError and never reads out of range.
    if (Index < 0 || Index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    // A linear search of the owner's list; -1 means no owner.
    auto& v = FOwner->FComponents;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TComponent* TComponent::FindComponent(std::string_view AName) const
{
    // An empty name never matches, so any number of unnamed components can coexist. Only directly
    // owned components are searched.
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName))
            return c;
    return nullptr;
}

void TComponent::SetName(const std::string& NewName)
{
    // An unchanged name returns before any validation.
    if (FName == NewName)
        return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("'" + NewName + "' is not a valid component name");
    // The owner, whose ValidateRename can be overridden, checks for duplicates; an unowned
    // component calls its own with no component, which the base version accepts. An empty name
    // skips the identifier check.
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName)
{
    // A new name that SameText matches with the current one skips the duplicate search, so a
    // component never clashes with itself.
    if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
        throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::Insert(TComponent* AComponent)
{
    // Insert and Remove only edit the list and FOwner: no name check and no notification.
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end())
        FComponents.erase(it);
    // FOwner is cleared even when the component was not found in the list.
    AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    // Checks the newcomer's current name against its future siblings before it is added.
    ValidateRename(AComponent, "", AComponent->FName);
    Insert(AComponent);
    if (FState.Contains(csDesigning))
        AComponent->SetDesigning(true);
    // Sent after insertion, so recipients already see the component in the list.
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    // Sent before removal, so recipients still see the component in the list and its owner set.
    Notification(AComponent, TOperation::opRemove);
    Remove(AComponent);
}

void TComponent::SetDesigning(bool Value, bool SetChildren)
{
    if (Value)
        FState.Bits |= csDesigning;
    else
        FState.Bits &= ~static_cast<uint32_t>(csDesigning);
    // Without SetChildren only this component changes.
    if (SetChildren)
        for (TComponent* c : FComponents)
            c->SetDesigning(Value, true);
}

void TComponent::SetLoadingState(uint32_t Flags, bool On)
{
    // Flags is a bit mask, so several state bits can be set or cleared at once.
    if (On)
        FState.Bits |= Flags;
    else
        FState.Bits &= ~Flags;
}

bool TComponent::IsLoadingInChain() const
{
    // True when this component or any owner above it is still loading.
    for (const TComponent* c = this; c; c = c->FOwner)
        if (c->FState.Contains(csLoading))
            return true;
    return false;
}

// Clears only csLoading; other state bits stay.
void TComponent::Loaded() { FState.Bits &= ~static_cast<uint32_t>(csLoading); }

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    // On removal, any free-notification link with the departing component is dropped first, so it
    // is not notified about again later.
    if (Operation == TOperation::opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // Owned components may go away while they are told; index anew each round.
    for (size_t i = 0; i < FComponents.size(); ++i)
        FComponents[i]->Notification(AComponent, Operation);
}

namespace {

// Guards every component's list of free notifications: components that different threads
// make and free (a window, and the watchers that other threads' objects keep on it) name
// each other in them. A leaf: nothing is taken and no notification is made under it.
constinit std::mutex GNotifyLists;

void AddOnce(std::vector<TComponent*>& AList, TComponent* AComponent)
{
    // Keeps each list free of duplicates, so one RemoveNotification erase removes a link
    // completely.
    if (std::find(AList.begin(), AList.end(), AComponent) == AList.end())
        AList.push_back(AComponent);
}

}  // namespace

void TComponent::FreeNotification(TComponent* AComponent)
{
    // Null and self are ignored.
    if (!AComponent || AComponent == this)
        return;
    std::lock_guard g(GNotifyLists);
    // Links are mutual, so whichever component is freed first tells the other and unlinks both. A
    // component with the same owner as this is not linked, since the owner's RemoveComponent
    // broadcast already reaches it.
    if (!FOwner || AComponent->FOwner != FOwner) {
        AddOnce(FFreeNotifies, AComponent);
        AddOnce(AComponent->FFreeNotifies, this);
        // Written once only: other threads read the state of a component they watch.
        if (!AComponent->FState.Contains(csFreeNotification))
            AComponent->FState.Bits |= csFreeNotification;
    }
    // This component is flagged in every case, so DestroyComponents removes it through
    // RemoveComponent, which broadcasts opRemove.
    if (!FState.Contains(csFreeNotification))
        FState.Bits |= csFreeNotification;
}

void TComponent::RemoveNotification(TComponent* AComponent)
{
    // The caller must hold GNotifyLists; only the first occurrence is erased.
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    // Unlinks both directions under the lock.
    std::lock_guard g(GNotifyLists);
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveFreeNotifications()
{
    // One link is popped and unlinked under the lock per round, and the lock is released before
    // notifying. The watcher's Notification calls RemoveFreeNotification, which takes the same
    // non-recursive mutex, so notifying under it would deadlock. The list is re-read each round,
    // since a notification may change it.
    for (;;) {
        TComponent* c;
        {
            std::lock_guard g(GNotifyLists);
            if (FFreeNotifies.empty())
                return;
            c = FFreeNotifies.back();
            FFreeNotifies.pop_back();
            c->RemoveNotification(this);
        }
        // The watcher's opRemove handling calls RemoveFreeNotification on this component, which
        // finds nothing left to erase.
        c->Notification(this, TOperation::opRemove);
    }
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::RegisterMethod(const std::string& AName, std::any Handler)
{
    // Handler names must be plain identifiers, without dots.
    if (!IsValidIdent(AName))
        throw EComponentError("'" + AName + "' is not a valid handler name");
    if (!FMethods)
        FMethods = std::make_unique<std::map<std::string, std::any, std::less<>>>();
    (*FMethods)[LowerCase(AName)] = std::move(Handler);
}

const std::any* TComponent::FindMethod(std::string_view AName) const
{
    if (!FMethods)
        return nullptr;
    auto it = FMethods->find(LowerCase(AName));
    // The pointer refers into a std::map, so it stays valid while other handlers are added;
    // replacing this entry changes what it points to.
    return it == FMethods->end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------
// Collections

TCollectionItem::TCollectionItem(TCollection* ACollection) { SetCollection(ACollection); }

TCollectionItem::~TCollectionItem()
{
    // After a delete without Free, the item leaves its collection without the cnExtracting notice.
    if (FCollection)
        FCollection->RemoveItem(this, false);
}

void TCollectionItem::AfterConstruction()
{
    // A new item is announced only here, once it is fully constructed, so Notify overrides see a
    // whole item; FAnnounced keeps it from being announced twice.
    if (FCollection && !FAnnounced) {
        FAnnounced = true;
        FCollection->Notify(this, TCollectionNotification::cnAdded);
        FCollection->Changed();
    }
}

void TCollectionItem::BeforeDestruction()
{
    // Announced removal: cnExtracting is sent unless the collection is being destroyed or the item
    // was never announced. The destructor then finds FCollection null.
    if (FCollection)
        FCollection->RemoveItem(this, true);
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    if (FCollection == Value)
        return;
    // A move leaves the old collection with an announced removal; InsertItem then gives the item a
    // fresh ID from the new collection's counter.
    if (FCollection)
        FCollection->RemoveItem(this, true);
    if (Value) {
        Value->InsertItem(this);
        // Moving an existing item announces it at once; a new one waits until it is whole.
        if (FAnnounced) {
            Value->Notify(this, TCollectionNotification::cnAdded);
            Value->Changed();
        }
    }
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    // A linear search; -1 when the item is in no collection.
    auto& v = FCollection->FItems;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    int cur = Index();
    // An item in no collection, or already at Value, is left alone.
    if (cur < 0 || cur == Value)
        return;
    auto& v = FCollection->FItems;
    // The range is checked before the list is touched.
    if (Value < 0 || Value >= static_cast<int>(v.size()))
        throw EListError("List index out of bounds (" + std::to_string(Value) + ")");
    FCollection->EditItems([&] {
        // Items [A,B,C] with C moved to 0: erasing index 2 gives [A,B], and inserting at 0 gives
        // [C,A,B].
        v.erase(v.begin() + cur);
        v.insert(v.begin() + Value, this);
    });
    // AllItems makes Update receive nullptr, meaning the whole collection changed.
    Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

std::string TCollectionItem::GetNamePath() const
{
    if (!FCollection)
        return ClassName();
    // For example, the collection's path followed by "[2]" for the third item.
    return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed(bool AllItems)
{
    // Suppressed during an update batch; the final EndUpdate issues one whole-collection Changed
    // instead.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass)
{
    // Add relies on this check: it creates items through the class's item creator.
    if (!ItemClass || !ItemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EComponentError("A collection needs a collection item class");
}

TCollection::~TCollection()
{
    // FDestroying suppresses cnExtracting and Changed, and the update count blocks each item's
    // Changed from reaching Update.
    FDestroying = true;
    FUpdateCount = 1;
    // Each Free runs the item's BeforeDestruction, which removes it from FItems, so the loop ends.
    while (!FItems.empty())
        Free(FItems.back());
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add()
{
    // The creator exists only for a non-abstract item class constructible from a TCollection
    // pointer.
    auto create = FItemClass->ItemCreator();
    if (!create)
        throw EComponentError("Collection item class " + FItemClass->ClassName() + " cannot be created");
    return create(this);
}

TCollectionItem* TCollection::Insert(int Index)
{
    // The item is appended first and then moved to Index.
    TCollectionItem* item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index)
{
    TCollectionItem* item = Items(Index);
    Notify(item, TCollectionNotification::cnDeleting);
    // The item leaves the list without a second (extracting) notice.
    RemoveItem(item, false);
    Free(item);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    // The batch turns all the item removals into one Changed. If a Free throws, EndUpdate still
    // runs before the exception goes on.
    BeginUpdate();
    try {
        while (!FItems.empty())
            Free(FItems.back());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const
{
    // IDs come from a counter that only increases, so within one collection they are not reused
    // after deletion.
    for (TCollectionItem* i : FItems)
        if (i->FID == ID)
            return i;
    return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored. Begin, Begin, End, End gives exactly
    // one Changed.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

// Empty hooks for derived collections.
void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Assign(TPersistent* Source)
{
    auto* src = As<TCollection>(Source);
    // A source that is not a collection goes to the base Assign, which ends in AssignTo or the
    // conversion error.
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Self-assignment returns early; otherwise Clear would empty the source before its items were
    // copied.
    if (src == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // Copies are made with this collection's item class and filled by each item's Assign.
        for (TCollectionItem* i : src->FItems)
            Add()->Assign(i);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TCollection::GetNamePath() const
{
    TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    // The same search as TPersistent::GetNamePath: the owner's tkClass property that returns this
    // collection names it.
    for (const TPropInfo* p : GetPropList(*owner))
        if (p->Kind == TTypeKind::tkClass && p->GetObj(*owner) == this) {
            std::string base = owner->GetNamePath();
            return base.empty() ? p->Name : base + "." + p->Name;
        }
    return ClassName();
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    EditItems([&] { FItems.push_back(Item); });
    Item->FCollection = this;
    // IDs are taken from FNextID, which only grows.
    Item->FID = FNextID++;
}

void TCollection::RemoveItem(TCollectionItem* Item, bool Announce)
{
    // Items never announced, or removed while the collection is being destroyed, leave without
    // cnExtracting.
    if (Announce && Item->FAnnounced && !FDestroying)
        Notify(Item, TCollectionNotification::cnExtracting);
    EditItems([&] {
        auto it = std::find(FItems.begin(), FItems.end(), Item);
        if (it != FItems.end())
            FItems.erase(it);
    });
    // The link is cleared even when the item was not in the list.
    Item->FCollection = nullptr;
    if (!FDestroying)
        Changed();
}

}  // namespace dcs
