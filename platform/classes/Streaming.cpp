/*
 * Reads and writes component trees in a binary stream. The stream holds a 4-byte signature, then
 * for each component its class name and name as short strings, a property list ended by vaNull,
 * and a child list ended by vaNull. TReader reads values through typed primitives and sets
 * published properties by name, following dotted names into sub-objects and handing unknown names
 * to DefineProperties. It creates each child through its class's creator, records component and
 * method references as fixups to resolve once the whole tree exists, and then calls Loaded on
 * every component it read. TWriter produces the same layout, skipping default values and
 * flattening sub-objects into dotted names. A mutex-guarded callback lets references reach
 * components outside the root being read.
 */
#include "platform/classes/Streaming.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/classes/IntegerIdents.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace dcs {

// Maps a value code to the word used in error messages. All four integer widths share one word, as
// do both Boolean codes, so messages name the kind rather than the width; codes outside the switch
// give "unknown value".
const char* ValueTypeName(TValueType V)
{
    switch (V) {
    case vaNull: return "end of list";
    case vaList: return "list";
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return "integer";
    case vaExtended: return "float";
    case vaString: return "string";
    case vaIdent: return "identifier";
    case vaFalse:
    case vaTrue: return "Boolean";
    case vaBinary: return "binary data";
    case vaSet: return "set";
    case vaNil: return "nil";
    case vaCollection: return "collection";
    }
    return "unknown value";
}

namespace {

// The lock guards only reads and writes of GlobalFind itself, not the calls made through it.
std::mutex GlobalFindLock;
TFindGlobalComponent GlobalFind;

bool IsIntegerCode(TValueType V) { return V == vaInt8 || V == vaInt16 || V == vaInt32 || V == vaInt64; }

// Labels a component in error messages: its name, else its class name, else "(none)" for null.
std::string ComponentLabel(const TComponent* C)
{
    if (!C)
        return "(none)";
    return C->Name().empty() ? C->ClassName() : C->Name();
}

}  // namespace

void SetFindGlobalComponent(TFindGlobalComponent Find)
{
    std::lock_guard<std::mutex> g(GlobalFindLock);
    GlobalFind = std::move(Find);
}

// The callback is copied under the lock and called after the lock is released, so a callback may
// itself call SetFindGlobalComponent without blocking on the non-recursive mutex. Returns nullptr
// when no callback is set.
TComponent* FindGlobalComponent(std::string_view Name)
{
    TFindGlobalComponent find;
    {
        std::lock_guard<std::mutex> g(GlobalFindLock);
        find = GlobalFind;
    }
    return find ? find(Name) : nullptr;
}

// ---------------------------------------------------------------------------------
// TComponent's streaming hooks

void TComponent::ReadState(TReader& Reader)
{
    // Only components that report HasParent are attached to the reader's current parent, which
    // ReadData sets from the enclosing component's GetChildParent. The root is read with FParent
    // null, so it keeps its existing parent.
    if (HasParent() && Reader.Parent())
        SetParentComponent(Reader.Parent());
    Reader.ReadData(this);
}

void TComponent::WriteState(TWriter& Writer) { Writer.WriteData(this); }

// ---------------------------------------------------------------------------------
// TReader: primitives

void TReader::Error(const std::string& Message) { throw EReadError(Message); }

void TReader::ValueError(TValueType Found, const char* Expected)
{
    Error(std::string("Invalid property value: expected ") + Expected + ", found " + ValueTypeName(Found));
}

void TReader::ReadBytes(void* Buffer, int64_t Count) { FStream.ReadBuffer(Buffer, Count); }

// Consumes one byte. The reported offset is Position minus one because the bad byte has already
// been read.
TValueType TReader::ReadValue()
{
    uint8_t b = FStream.ReadValue<uint8_t>();
    if (b > kLastValueType)
        Error("Invalid value code " + std::to_string(b) + " at offset " + std::to_string(FStream.Position() - 1));
    return static_cast<TValueType>(b);
}

// Peeks without range-checking the code and leaves the position unchanged.
bool TReader::EndOfList()
{
    uint8_t b = FStream.ReadValue<uint8_t>();
    FStream.Seek(-1, soCurrent);
    return b == vaNull;
}

// Like EndOfList, this peeks, but it rejects out-of-range codes through ReadValue before
// rewinding.
TValueType TReader::NextValue()
{
    TValueType v = ReadValue();
    FStream.Seek(-1, soCurrent);
    return v;
}

// On a mismatch, rewinds first so the stream is left at the offending code when the error is
// thrown.
void TReader::CheckValue(TValueType Expected)
{
    TValueType v = ReadValue();
    if (v != Expected) {
        FStream.Seek(-1, soCurrent);
        ValueError(v, ValueTypeName(Expected));
    }
}

void TReader::ReadListBegin() { CheckValue(vaList); }
void TReader::ReadListEnd() { CheckValue(vaNull); }

// A short read and a wrong signature give the same error.
void TReader::ReadSignature()
{
    char sig[4];
    if (FStream.Read(sig, 4) != 4 || !std::equal(sig, sig + 4, kFormSignature))
        Error("Invalid stream format: no component stream signature");
}

// The signed 32-bit length prefix is checked against the bytes still unread, so a corrupt length
// cannot make a caller allocate beyond the stream. For example, n = 100 with 40 bytes left is an
// error, and so is any negative n.
uint32_t TReader::ReadLength(const char* What)
{
    int32_t n = FStream.ReadValue<int32_t>();
    int64_t left = FStream.Size() - FStream.Position();
    if (n < 0 || n > left)
        Error(std::string(What) + " of " + std::to_string(n) + " bytes runs past the end of the stream");
    return static_cast<uint32_t>(n);
}

// The length is a single byte, so short strings hold at most 255 bytes. A zero length gives the
// empty string, which sets use as their terminator.
std::string TReader::ReadStr()
{
    uint8_t n = FStream.ReadValue<uint8_t>();
    std::string s(n, '\0');
    ReadBytes(s.data(), n);
    return s;
}

// Each width is sign-extended to 64 bits. In the default branch ValueError always throws, so no
// value is returned from it.
int64_t TReader::ReadInt64()
{
    TValueType v = ReadValue();
    switch (v) {
    case vaInt8: return FStream.ReadValue<int8_t>();
    case vaInt16: return FStream.ReadValue<int16_t>();
    case vaInt32: return FStream.ReadValue<int32_t>();
    case vaInt64: return FStream.ReadValue<int64_t>();
    default: FStream.Seek(-1, soCurrent); ValueError(v, "integer");
    }
}

// For example, a vaInt64 holding 3000000000 is rejected here, although ReadPropValue accepts it
// for unsigned 32-bit properties.
int32_t TReader::ReadInteger()
{
    int64_t v = ReadInt64();
    if (v < INT32_MIN || v > INT32_MAX)
        Error("Invalid property value: " + std::to_string(v) + " is out of the 32-bit range");
    return static_cast<int32_t>(v);
}

// Integer codes are accepted as floats and converted.
long double TReader::ReadFloat()
{
    TValueType v = NextValue();
    if (v == vaExtended) {
        ReadValue();
        long double f = FStream.ReadExtended();
        // Whatever is read must be writable again; the text form has no NaN or infinity.
        if (!std::isfinite(f))
            Error("Invalid property value: a float that is infinite or not a number");
        return f;
    }
    if (IsIntegerCode(v))
        return static_cast<long double>(ReadInt64());
    ValueError(v, "float");
}

// Only the magnitude is compared, so AMax bounds negative and positive values alike.
long double TReader::ReadFloatWithin(long double AMax, const std::string& ATypeName)
{
    // Narrowed into a smaller type, such a value would be an infinity no text holds.
    const long double v = ReadFloat();
    if (std::fabs(v) > AMax)
        Error("Invalid property value: " + FloatToStr(v) + " is out of the range of " + ATypeName);
    return v;
}

std::string TReader::ReadString()
{
    CheckValue(vaString);
    uint32_t n = ReadLength("String");
    std::string s(n, '\0');
    ReadBytes(s.data(), n);
    return s;
}

// The Boolean and nil codes come back as the words WriteIdent turns into those codes. Because
// WriteIdent matches those words case-insensitively, the casing returned here can differ from the
// casing that was written.
std::string TReader::ReadIdent()
{
    TValueType v = ReadValue();
    switch (v) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    default: FStream.Seek(-1, soCurrent); ValueError(v, "identifier");
    }
}

bool TReader::ReadBoolean()
{
    TValueType v = ReadValue();
    if (v == vaTrue)
        return true;
    if (v == vaFalse)
        return false;
    FStream.Seek(-1, soCurrent);
    ValueError(v, "Boolean");
}

// Reads element names until the empty short string. Each name sets the bit of its index in
// Elements, and a repeated name just sets the same bit again. Indices of 64 or more cannot fit in
// the mask and are rejected along with unknown names.
uint64_t TReader::ReadSet(const TEnumInfo& Elements)
{
    CheckValue(vaSet);
    uint64_t mask = 0;
    for (;;) {
        std::string s = ReadStr();
        if (s.empty())
            return mask;
        int i = Elements.ValueOf(s);
        if (i < 0 || i >= 64)
            Error("Invalid property value: " + s + " is not an element of " + Elements.TypeName);
        mask |= uint64_t(1) << i;
    }
}

// The length has already been checked against the remaining bytes, so the vector is never larger
// than what is left in the stream.
std::vector<uint8_t> TReader::ReadBinary()
{
    CheckValue(vaBinary);
    uint32_t n = ReadLength("Binary data");
    std::vector<uint8_t> data(n);
    ReadBytes(data.data(), n);
    return data;
}

// Consumes one whole value of any kind without interpreting it, recursing into lists and
// collections under TNestingGuard on FNesting. The skip lambda checks the remaining bytes before
// seeking, so a truncated value raises an error instead of moving past the end.
void TReader::SkipValue()
{
    auto skip = [this](int64_t n) {
        if (FStream.Size() - FStream.Position() < n)
            Error("Stream read error");
        FStream.Seek(n, soCurrent);
    };
    TNestingGuard nest(FNesting);
    TValueType v = ReadValue();
    switch (v) {
    // An end-of-list code where a value belongs is an error. The stream is rewound to that code
    // first, and Error throws, so control never falls into the list case.
    case vaNull: FStream.Seek(-1, soCurrent); Error("Invalid property value: a value was expected, found end of list");
    case vaList:
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        break;
    case vaInt8: skip(1); break;
    case vaInt16: skip(2); break;
    case vaInt32: skip(4); break;
    case vaInt64: skip(8); break;
    // A vaExtended payload takes ten bytes in this stream.
    case vaExtended: skip(10); break;
    case vaString:
    case vaBinary: skip(ReadLength("Value")); break;
    case vaIdent: ReadStr(); break;
    case vaFalse:
    case vaTrue:
    case vaNil: break;
    case vaSet:
        while (!ReadStr().empty()) {}
        break;
    // A collection holds items, each optionally preceded by an integer index, then a list of
    // name/value pairs ended by vaNull; a final vaNull ends the collection.
    case vaCollection:
        while (!EndOfList()) {
            if (IsIntegerCode(NextValue()))
                SkipValue();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    }
}

// ---------------------------------------------------------------------------------
// TReader: defined properties

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool)
{
    // Reached from the instance's DefineProperties while ReadProperty looks up FPropName, compared
    // case-insensitively. Only the first matching definition that has a reader consumes the value,
    // and FHandled tells ReadProperty that it was found.
    if (!FHandled && ReadData && SameText(Name, FPropName)) {
        FHandled = true;
        ReadData(*this);
    }
}

// The bytes are copied into a memory stream rewound to position 0, so the callback reads its data
// from the start.
void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&, bool)
{
    if (!FHandled && ReadData && SameText(Name, FPropName)) {
        FHandled = true;
        std::vector<uint8_t> data = ReadBinary();
        TMemoryStream ms;
        ms.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        ms.SetPosition(0);
        ReadData(ms);
    }
}

// ---------------------------------------------------------------------------------
// TReader: properties and components

void TReader::ReadProperty(TPersistent* Instance)
{
    std::string name = ReadStr();
    // TDepth raises FPropDepth and sets FPropPath to this name, restoring both on every exit,
    // exceptions included. Properties read from within this one, such as collection items,
    // therefore run at a depth above 1.
    struct TDepth {
        int& D;
        std::string& Path;
        std::string Saved;
        TDepth(int& d, std::string& path, const std::string& name) : D(d), Path(path), Saved(path)
        {
            ++D;
            Path = name;
        }
        ~TDepth()
        {
            --D;
            Path = Saved;
        }
    } depth(FPropDepth, FPropPath, name);
    try {
        if (name.empty())
            Error("Invalid stream format: empty property name");
        TPersistent* obj = Instance;
        size_t start = 0;
        // A dotted name such as "Font.Size" walks through class-typed properties to the object
        // that owns the last part. Each part before the last must be a tkClass property holding a
        // TPersistent.
        for (;;) {
            size_t dot = name.find('.', start);
            std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            const TPropInfo* prop = obj->ClassType()->FindProperty(part);
            if (dot == std::string::npos) {
                if (prop) {
                    ReadPropValue(obj, *prop);
                } else {
                    // FPropName is saved and restored because a defined property's reader may
                    // itself read properties that pass through this branch.
                    std::string saved = FPropName;
                    FPropName = part;
                    FHandled = false;
                    obj->DefineProperties(*this);
                    FPropName = saved;
                    if (!FHandled)
                        Error("Property " + part + " does not exist in " + obj->ClassName());
                    // Reset so the next lookup starts unhandled.
                    FHandled = false;
                }
                break;
            }
            if (!prop || (prop->Kind != TTypeKind::tkClass))
                Error("Property " + part + " does not exist in " + obj->ClassName());
            auto* sub = As<TPersistent>(prop->GetObj(*obj));
            if (!sub)
                Error("Property " + part + " of " + obj->ClassName() + " holds no object");
            obj = sub;
            start = dot + 1;
        }
    } catch (const Exception& e) {
        // Only the outermost property wraps the message, so it carries a single prefix such as
        // "Error reading Button1.Font.Size: ...". The depth is still raised inside this catch,
        // because TDepth is destroyed after it.
        if (FPropDepth > 1)
            throw;
        throw EReadError("Error reading " + ComponentLabel(FCurrent) + "." + name + ": " + e.Message());
    }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop)
{
    // Class properties need no setter because the object they hold is filled in place.
    if (Prop.Kind != TTypeKind::tkClass && !Prop.IsWritable())
        Error("Property " + Prop.Name + " is read-only");
    switch (Prop.Kind) {
    case TTypeKind::tkInteger: {
        int64_t v = 0;
        // An integer property may be stored as an identifier that IdentToInt maps for the
        // property's type name.
        if (NextValue() == vaIdent) {
            std::string id = ReadIdent();
            if (!IdentToInt(Prop.TypeName, id, v))
                Error("Invalid property value: " + id + " is not a value of " + Prop.TypeName);
        } else {
            v = ReadInt64();
        }
        // 32-bit properties may be signed or unsigned.
        if (v < INT32_MIN || v > int64_t(UINT32_MAX))
            Error("Invalid property value: " + std::to_string(v) + " is out of the 32-bit range");
        Prop.SetOrd(*Instance, v);
        break;
    }
    case TTypeKind::tkInt64: Prop.SetOrd(*Instance, ReadInt64()); break;
    case TTypeKind::tkEnumeration: {
        std::string id = ReadIdent();
        int v = Prop.Enum->ValueOf(id);
        if (v < 0)
            Error("Invalid property value: " + id + " is not a value of " + Prop.TypeName);
        Prop.SetOrd(*Instance, v);
        break;
    }
    case TTypeKind::tkBoolean: Prop.SetOrd(*Instance, ReadBoolean() ? 1 : 0); break;
    case TTypeKind::tkSet: Prop.SetOrd(*Instance, static_cast<int64_t>(ReadSet(*Prop.Enum))); break;
    case TTypeKind::tkFloat: Prop.SetFloat(*Instance, ReadFloatWithin(Prop.FloatMax, Prop.TypeName)); break;
    case TTypeKind::tkString: Prop.SetStr(*Instance, ReadString()); break;
    // Only a collection or nil may appear here. Nil leaves the held object untouched.
    case TTypeKind::tkClass: {
        TValueType v = ReadValue();
        if (v == vaCollection) {
            auto* coll = As<TCollection>(Prop.GetObj(*Instance));
            if (!coll)
                Error("Property " + Prop.Name + " holds no collection");
            ReadCollection(coll);
        } else if (v != vaNil) {
            FStream.Seek(-1, soCurrent);
            ValueError(v, "collection");
        }
        break;
    }
    case TTypeKind::tkComponent:
    case TTypeKind::tkMethod: {
        // Nil clears the reference or the handler at once.
        if (NextValue() == vaNil) {
            ReadValue();
            if (Prop.Kind == TTypeKind::tkComponent)
                Prop.SetObj(*Instance, nullptr);
            else
                Instance->ClearMethod(Prop);
            break;
        }
        // Other names are not resolved now. Each becomes a fixup carrying the component being read
        // and a path for error messages, and FixupReferences resolves it after the whole tree
        // exists, so a reference may name a component that appears later in the stream.
        std::string name = ReadIdent();
        FFixups.push_back({FCurrent, Instance, &Prop, name, ComponentLabel(FCurrent) + "." + FPropPath});
        break;
    }
    }
}

// Existing items are cleared and rebuilt in stream order. BeginUpdate is paired with EndUpdate on
// both the normal and the failing path.
void TReader::ReadCollection(TCollection* Collection)
{
    TNestingGuard nest(FNesting);
    Collection->BeginUpdate();
    try {
        Collection->Clear();
        while (!EndOfList()) {
            if (IsIntegerCode(NextValue()))
                ReadInteger();  // a stored item index: items are read in order anyway
            TCollectionItem* item = Collection->Add();
            ReadListBegin();
            while (!EndOfList())
                ReadProperty(item);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        Collection->EndUpdate();
        throw;
    }
    Collection->EndUpdate();
}

// The two lists are read in order: this instance's properties, then its children. Children are
// created with the instance's GetChildOwner (or the root when it has none) and GetChildParent. The
// enclosing values are restored afterwards, so the instance's siblings still see them.
void TReader::ReadData(TComponent* Instance)
{
    while (!EndOfList())
        ReadProperty(Instance);
    ReadListEnd();

    TComponent* savedOwner = FOwner;
    TComponent* savedParent = FParent;
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner)
        FOwner = FRoot;
    try {
        while (!EndOfList())
            ReadComponent();
        ReadListEnd();
    } catch (...) {
        FOwner = savedOwner;
        FParent = savedParent;
        throw;
    }
    FOwner = savedOwner;
    FParent = savedParent;
}

// Removes a component that is about to be freed, so that neither Loaded nor a fixup reaches it
// later. Fixups are matched on the component that was current when they were recorded, so those
// recorded for its collection items and sub-objects go as well.
void TReader::ForgetComponent(TComponent* C)
{
    std::erase(FLoaded, C);
    std::erase_if(FFixups, [C](const TFixup& f) { return f.Component == C; });
}

TComponent* TReader::ReadComponent()
{
    TNestingGuard nest(FNesting);
    std::string cls = ReadStr();
    std::string name = ReadStr();
    TClass c;
    try {
        c = FindClass(cls);
    } catch (const EClassNotFound& e) {
        throw EClassNotFound(e.Message() + " (reading " + (name.empty() ? std::string("an unnamed component") : name) +
                             ")");
    }
    if (!c->InheritsFrom(TComponent::StaticClass()) || !c->ComponentCreator())
        Error("Class " + cls + " cannot be created as a component (reading " + name + ")");

    // The new component is owned by FOwner. csLoading and csReading are set before its name and
    // state are applied. csReading is cleared once its subtree is read, while csLoading is left
    // set here.
    TComponent* r = c->ComponentCreator()(FOwner);
    TComponent* saved = FCurrent;
    try {
        r->SetLoadingState(csLoading | csReading, true);
        FLoaded.push_back(r);
        FCurrent = r;
        try {
            r->SetName(name);
        } catch (const EComponentError& e) {
            Error("Error reading " + name + ": " + e.Message());
        }
        r->ReadState(*this);
        r->SetLoadingState(csReading, false);
    } catch (...) {
        FCurrent = saved;
        ForgetComponent(r);
        Free(r);
        throw;
    }
    FCurrent = saved;
    return r;
}

// Tries, in order: the root's own name, then a component owned by the root, then a plain name
// through the global finder. A dotted name such as "Form2.Panel1.Edit1" starts at the root or a
// global component and looks up each later part among the components owned by the previous one.
// Returns null when any step finds nothing.
TComponent* TReader::ResolveReference(const std::string& Name) const
{
    if (SameText(Name, FRoot->Name()))
        return FRoot;
    if (TComponent* c = FRoot->FindComponent(Name))
        return c;
    size_t dot = Name.find('.');
    if (dot == std::string::npos)
        return FindGlobalComponent(Name);
    std::string head = Name.substr(0, dot);
    TComponent* c = SameText(head, FRoot->Name()) ? FRoot : FindGlobalComponent(head);
    size_t start = dot + 1;
    while (c && start <= Name.size()) {
        dot = Name.find('.', start);
        c = c->FindComponent(Name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return c;
}

// The list is moved out first, so it is empty even when a fixup throws. Method names are resolved
// against FRoot, and errors are prefixed with the path recorded when the value was read.
void TReader::FixupReferences()
{
    // References to components that exist nowhere stay nil: the far component may
    // belong to a window that is never created.
    std::vector<TFixup> fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& f : fixups) {
        try {
            if (f.Prop->Kind == TTypeKind::tkComponent) {
                if (TComponent* c = ResolveReference(f.Name))
                    f.Prop->SetObj(*f.Instance, c);
            } else {
                f.Instance->SetMethodByName(*f.Prop, FRoot, f.Name);
            }
        } catch (const Exception& e) {
            throw EReadError("Error reading " + f.Path + ": " + e.Message());
        }
    }
}

// With no Root, one of the stored class is created without an owner and freed if reading fails.
// With a given Root, the stored class must be Root's class or one of its ancestors, matched
// case-insensitively. For example, a tree stored for TForm1 can be read into a TForm2 derived from
// TForm1, but not the other way round.
TComponent* TReader::ReadRootComponent(TComponent* Root)
{
    ReadSignature();
    std::string cls = ReadStr();
    std::string name = ReadStr();
    bool created = false;
    if (!Root) {
        TClass c = FindClass(cls);
        if (!c->InheritsFrom(TComponent::StaticClass()) || !c->ComponentCreator())
            Error("Class " + cls + " cannot be created as a component");
        Root = c->ComponentCreator()(nullptr);
        created = true;
    } else {
        // A tree stored for this class or for one of its ancestors.
        TClass k = Root->ClassType();
        while (k && !SameText(k->ClassName(), cls))
            k = k->ClassParent();
        if (!k)
            Error("The stored object is a " + cls + ", which " + Root->ClassName() + " is not");
    }
    FRoot = Root;
    FOwner = Root;
    FParent = nullptr;
    FCurrent = Root;
    // The root is the first entry, so its Loaded runs before those of its children.
    FLoaded.assign(1, Root);
    try {
        Root->SetLoadingState(csLoading | csReading, true);
        // A root that already has a name keeps it; the stored name is applied only to an unnamed
        // root.
        if (Root->Name().empty()) {
            // A second instance of a stored window under the same owner takes the next
            // free name (Form1_1, Form1_2, ...) instead of failing.
            std::string unique = name;
            // For example, when the owner already holds Form1 and Form1_1, a stored name of Form1
            // becomes Form1_2.
            if (TComponent* owner = Root->Owner())
                for (int i = 1; owner->FindComponent(unique); ++i)
                    unique = name + "_" + std::to_string(i);
            try {
                Root->SetName(unique);
            } catch (const EComponentError& e) {
                Error(e.Message());
            }
        }
        Root->ReadState(*this);
        Root->SetLoadingState(csReading, false);
        // Every property and child is read before references are fixed. Loaded then runs on each
        // component in the order it was read.
        FixupReferences();
        std::vector<TComponent*> loaded = std::move(FLoaded);
        FLoaded.clear();
        for (TComponent* c : loaded)
            c->Loaded();
    } catch (...) {
        // Components freed on the way (a failed component takes the controls it parents
        // with it) are no longer reachable from the root; only the living are touched.
        std::vector<TComponent*> alive;
        // Collects every component still reachable through ownership from the root.
        std::vector<TComponent*> todo {Root};
        while (!todo.empty()) {
            TComponent* c = todo.back();
            todo.pop_back();
            alive.push_back(c);
            for (int i = 0; i < c->ComponentCount(); ++i)
                todo.push_back(c->Components(i));
        }
        for (TComponent* c : FLoaded)
            if (std::find(alive.begin(), alive.end(), c) != alive.end())
                c->SetLoadingState(csLoading | csReading, false);
        FLoaded.clear();
        FFixups.clear();
        // A root supplied by the caller is kept; only its loading flags are cleared.
        if (created)
            Free(Root);
        else
            Root->SetLoadingState(csLoading | csReading, false);
        FRoot = nullptr;
        throw;
    }
    return Root;
}

// ---------------------------------------------------------------------------------
// TWriter

void TWriter::WriteValue(TValueType Value) { FStream.WriteValue<uint8_t>(Value); }

void TWriter::WriteSignature() { FStream.WriteBuffer(kFormSignature, 4); }
void TWriter::WriteListBegin() { WriteValue(vaList); }
void TWriter::WriteListEnd() { WriteValue(vaNull); }

// Names and identifiers take a one-byte length. Longer values throw, quoting their first 40 bytes.
void TWriter::WriteStr(std::string_view Value)
{
    if (Value.size() > 255)
        throw EWriteError("Name '" + std::string(Value.substr(0, 40)) + "...' is longer than 255 bytes");
    FStream.WriteValue<uint8_t>(static_cast<uint8_t>(Value.size()));
    FStream.WriteBuffer(Value.data(), static_cast<int64_t>(Value.size()));
}

// Uses the smallest code that holds the value. For example, 100 is written as vaInt8, 300 as
// vaInt16 and 70000 as vaInt32.
void TWriter::WriteInteger(int64_t Value)
{
    if (Value >= INT8_MIN && Value <= INT8_MAX) {
        WriteValue(vaInt8);
        FStream.WriteValue<int8_t>(static_cast<int8_t>(Value));
    } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
        WriteValue(vaInt16);
        FStream.WriteValue<int16_t>(static_cast<int16_t>(Value));
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        FStream.WriteValue<int32_t>(static_cast<int32_t>(Value));
    } else {
        WriteValue(vaInt64);
        FStream.WriteValue<int64_t>(Value);
    }
}

void TWriter::WriteFloat(long double Value)
{
    WriteValue(vaExtended);
    FStream.WriteExtended(Value);
}

// The signed 32-bit length prefix matches what ReadLength accepts.
void TWriter::WriteString(std::string_view Value)
{
    if (Value.size() > INT32_MAX)
        throw EWriteError("String too long for the component stream");
    WriteValue(vaString);
    FStream.WriteValue<int32_t>(static_cast<int32_t>(Value.size()));
    FStream.WriteBuffer(Value.data(), static_cast<int64_t>(Value.size()));
}

// "False", "True" and "nil", in any casing, are written as single codes that ReadIdent turns back
// into those words.
void TWriter::WriteIdent(std::string_view Ident)
{
    if (SameText(Ident, "False"))
        WriteValue(vaFalse);
    else if (SameText(Ident, "True"))
        WriteValue(vaTrue);
    else if (SameText(Ident, "nil"))
        WriteValue(vaNil);
    else {
        if (Ident.size() > 255)
            throw EWriteError("Identifier '" + std::string(Ident.substr(0, 40)) + "...' is longer than 255 bytes");
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

// Names are written in bit order and ended by an empty short string. A set bit with no element
// name throws.
void TWriter::WriteSet(uint64_t Value, const TEnumInfo& Elements)
{
    WriteValue(vaSet);
    for (int i = 0; i < 64; ++i)
        if (Value & (uint64_t(1) << i)) {
            std::string n = Elements.NameOf(i);
            if (n.empty())
                throw EWriteError("Set element " + std::to_string(i) + " has no name in " + Elements.TypeName);
            WriteStr(n);
        }
    WriteStr("");
}

void TWriter::WriteBinary(const void* Data, uint32_t Size)
{
    if (Size > INT32_MAX)
        throw EWriteError("Binary data too long for the component stream");
    WriteValue(vaBinary);
    FStream.WriteValue<int32_t>(static_cast<int32_t>(Size));
    FStream.WriteBuffer(Data, Size);
}

void TWriter::WritePropName(const std::string& Name) { WriteStr(Name); }

// Written only when HasData is set. The name is prefixed with FPropPath, so a sub-object's defined
// property comes out dotted, which ReadProperty walks back.
void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData)
{
    if (HasData && WriteData) {
        WritePropName(FPropPath + Name);
        WriteData(*this);
    }
}

// The callback writes into a memory stream first, so the name and data go out only after it
// returns.
void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData)
{
    if (HasData && WriteData) {
        TMemoryStream ms;
        WriteData(ms);
        WritePropName(FPropPath + Name);
        WriteBinary(ms.Memory(), static_cast<uint32_t>(ms.Size()));
    }
}

// Returns an empty string for null or unnamed components, which makes WriteProperty omit the
// reference. The root and components it owns are written bare; others are qualified by their
// owner's name, such as "Form2.Button1", which ResolveReference reads back.
std::string TWriter::ReferenceName(TComponent* C) const
{
    if (!C || C->Name().empty())
        return {};
    if (C == FRoot || C->Owner() == FRoot)
        return C->Name();
    if (C->Owner() && !C->Owner()->Name().empty())
        return C->Owner()->Name() + "." + C->Name();
    return C->Name();
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop)
{
    // Class properties are never compared with defaults. A collection is written only when it has
    // items, and any other persistent object is flattened into dotted names by extending
    // FPropPath.
    if (Prop.Kind == TTypeKind::tkClass) {
        TObject* obj = Prop.GetObj(*Instance);
        if (auto* coll = As<TCollection>(obj)) {
            if (coll->Count() == 0)
                return;
            WritePropName(FPropPath + Prop.Name);
            WriteCollection(coll);
        } else if (auto* p = As<TPersistent>(obj)) {
            std::string saved = FPropPath;
            FPropPath += Prop.Name + ".";
            WriteProperties(p);
            FPropPath = saved;
        }
        return;
    }
    // A property left at its default is omitted, so reading the stream leaves it at whatever the
    // constructor set.
    if (IsDefaultPropertyValue(*Instance, Prop))
        return;
    switch (Prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
        WritePropName(FPropPath + Prop.Name);
        int64_t v = Prop.GetOrd(*Instance);
        std::string id;
        // An integer whose type has an identifier for this value is written as that identifier.
        if (IntToIdent(Prop.TypeName, v, id))
            WriteIdent(id);
        else
            WriteInteger(v);
        break;
    }
    case TTypeKind::tkEnumeration: {
        // The value's name is checked before the property name is written.
        int64_t v = Prop.GetOrd(*Instance);
        std::string n = Prop.Enum->NameOf(v);
        if (n.empty())
            throw EWriteError("Value " + std::to_string(v) + " of " + Prop.Name + " is not a value of " +
                              Prop.TypeName);
        WritePropName(FPropPath + Prop.Name);
        WriteIdent(n);
        break;
    }
    case TTypeKind::tkBoolean:
        WritePropName(FPropPath + Prop.Name);
        WriteBoolean(Prop.GetOrd(*Instance) != 0);
        break;
    case TTypeKind::tkSet:
        WritePropName(FPropPath + Prop.Name);
        WriteSet(static_cast<uint64_t>(Prop.GetOrd(*Instance)), *Prop.Enum);
        break;
    case TTypeKind::tkFloat:
        WritePropName(FPropPath + Prop.Name);
        WriteFloat(Prop.GetFloat(*Instance));
        break;
    case TTypeKind::tkString:
        WritePropName(FPropPath + Prop.Name);
        WriteString(Prop.GetStr(*Instance));
        break;
    // A reference that has no writable name is omitted entirely.
    case TTypeKind::tkComponent: {
        std::string n = ReferenceName(As<TComponent>(Prop.GetObj(*Instance)));
        if (!n.empty()) {
            WritePropName(FPropPath + Prop.Name);
            WriteIdent(n);
        }
        break;
    }
    case TTypeKind::tkMethod:
        if (std::string h = Instance->MethodName(Prop.Name); !h.empty()) {
            WritePropName(FPropPath + Prop.Name);
            WriteIdent(h);
        }
        break;
    case TTypeKind::tkClass: break;
    }
}

// Published stored properties are written first, then those the instance defines itself.
void TWriter::WriteProperties(TPersistent* Instance)
{
    for (const TPropInfo* p : GetPropList(*Instance))
        if (p->IsStored(*Instance))
            WriteProperty(Instance, *p);
    Instance->DefineProperties(*this);
}

// FPropPath is cleared so each item's properties are written relative to the item, as
// ReadCollection reads them. No item indices are written.
void TWriter::WriteCollection(TCollection* Collection)
{
    WriteValue(vaCollection);
    std::string saved = FPropPath;
    FPropPath.clear();
    for (int i = 0; i < Collection->Count(); ++i) {
        WriteListBegin();
        WriteProperties(Collection->Items(i));
        WriteListEnd();
    }
    FPropPath = saved;
    WriteListEnd();
}

// Mirrors ReadData: class and name, the property list and its end, then children as GetChildren
// reports them for FRoot, and a second end.
void TWriter::WriteData(TComponent* Instance)
{
    WriteStr(Instance->ClassName());
    WriteStr(Instance->Name());
    WriteProperties(Instance);
    WriteListEnd();
    Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
    WriteListEnd();
}

void TWriter::WriteComponent(TComponent* Component)
{
    // csWriting is set for the duration of the write and cleared whether it succeeds or throws.
    Component->SetLoadingState(csWriting, true);
    try {
        Component->WriteState(*this);
    } catch (...) {
        Component->SetLoadingState(csWriting, false);
        throw;
    }
    Component->SetLoadingState(csWriting, false);
}

void TWriter::WriteRootComponent(TComponent* Root)
{
    // FRoot must be set before writing starts, because ReferenceName and GetChildren depend on it.
    FRoot = Root;
    WriteSignature();
    WriteComponent(Root);
}

void WriteComponentToStream(TStream& Stream, TComponent* Root)
{
    TWriter w(Stream);
    w.WriteRootComponent(Root);
}

// A null Root makes the reader create the stored class itself; the caller then owns the returned
// component.
TComponent* ReadComponentFromStream(TStream& Stream, TComponent* Root)
{
    TReader r(Stream);
    return r.ReadRootComponent(Root);
}

}  // namespace dcs
