// Every class the program can read from a stored window, made fresh: each published
// property that the writer leaves out at its default holds that default, and an object
// at those values reads back the same from the stream. A property made with another
// value lost a stored default: written as nothing, it read back as the constructor's.
// Texts count too: one made non-empty must be written even when emptied.
#include "app/tests/HeadlessApp.h"

#include "platform/base/Streams.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Streaming.h"

#include <map>
#include <set>

namespace dcs {
namespace {

using apptest::HeadlessApp;

// Made only by their owners, under the owner's lock.
const std::set<std::string> kMadeByOwner {"TCKPersistent", "TCKMasterPumping"};

struct TSlot {
    TPersistent* Object;
    const TPropInfo* Prop;
    std::string Path;
};

// Floats go through the stream at 0, which the writer leaves out unless told to keep it;
// a date-time of 0 is no time anyone stores.
bool SentAtZero(const TPropInfo& P) { return P.Kind == TTypeKind::tkFloat && P.TypeName != "TDateTime"; }

// The stored ordinal and float properties of O, of its owned sub-objects and of an item
// of each of its collections (AddItems adds one first).
void Slots(TPersistent& O, const std::string& APath, bool AddItems, std::vector<TSlot>& AOut)
{
    for (const TPropInfo* p : GetPropList(O)) {
        if (!p->IsStored(O))
            continue;
        const std::string path = APath + p->Name;
        if (p->Kind == TTypeKind::tkClass) {
            TObject* sub = p->GetObj(O);
            if (auto* c = As<TCollection>(sub)) {
                if (AddItems)
                    c->Add();
                for (int i = 0; i < c->Count(); ++i)
                    Slots(*c->Items(i), path + "[" + std::to_string(i) + "].", false, AOut);
            } else if (auto* s = As<TPersistent>(sub); s && !As<TComponent>(sub)) {
                Slots(*s, path + ".", AddItems, AOut);
            }
        } else if (p->HasDefault || SentAtZero(*p) || p->Kind == TTypeKind::tkString) {
            AOut.push_back({&O, p, path});
        }
    }
}

std::string Value(const TSlot& S)
{
    switch (S.Prop->Kind) {
    case TTypeKind::tkFloat: return std::to_string(double(S.Prop->GetFloat(*S.Object)));
    case TTypeKind::tkString: return "'" + S.Prop->GetStr(*S.Object) + "'";
    default: return std::to_string(S.Prop->GetOrd(*S.Object));
    }
}

std::map<std::string, std::string> Values(TPersistent& O)
{
    std::vector<TSlot> slots;
    Slots(O, "", false, slots);
    std::map<std::string, std::string> v;
    for (const TSlot& s : slots)
        v[s.Path] = Value(s);
    return v;
}

TPersistent* MakeFresh(TClass C)
{
    if (C->ComponentCreator())
        return C->ComponentCreator()(nullptr);
    // Nothing of a class that is not stored (an action link) may be left behind.
    TOwned<TObject> made(C->PlainCreator()());
    if (auto* p = As<TPersistent>(made.get())) {
        made.release();
        return p;
    }
    return nullptr;
}

// Its fresh state is the stored layout of its own (or an ancestor's) window.
bool HasStoredLayout(TClass C)
{
    for (; C; C = C->ClassParent())
        if (HasComponentResource(C->ClassName()))
            return true;
    return false;
}

TEST_F(HeadlessApp, EveryRegisteredClassIsMadeWithTheDefaultsItsStoredPropertiesDeclare)
{
    std::set<std::string> checked;
    for (TClass c : RegisteredClasses()) {
        if (!c->ComponentCreator() && !c->PlainCreator())
            continue;  // abstract, or an item made by its collection
        if (kMadeByOwner.count(c->ClassName()) || HasStoredLayout(c))
            continue;
        SCOPED_TRACE(c->ClassName());
        TOwned<TPersistent> fresh(MakeFresh(c));
        if (!fresh)
            continue;  // no persistent object
        checked.insert(c->ClassName());
        std::vector<TSlot> slots;
        Slots(*fresh, "", true, slots);
        for (const TSlot& s : slots) {
            if (s.Prop->HasDefault) {
                EXPECT_EQ(s.Prop->GetOrd(*s.Object), s.Prop->Default)
                    << s.Path << ", declared by " << s.Prop->Owner->ClassName();
            } else if (s.Prop->Kind == TTypeKind::tkString && s.Prop->IsWritable()) {
                // A text whose setter keeps it (a version) cannot be emptied, so loses nothing.
                const std::string made = s.Prop->GetStr(*s.Object);
                s.Prop->SetStr(*s.Object, "");
                const bool emptied = s.Prop->GetStr(*s.Object).empty();
                s.Prop->SetStr(*s.Object, made);
                EXPECT_TRUE(s.Prop->AlwaysWritten || made.empty() || !emptied)
                    << s.Path << " is made '" << made << "' but left out when empty, declared by "
                    << s.Prop->Owner->ClassName();
            }
        }

        auto* written = As<TComponent>(fresh.get());
        if (!written)
            continue;  // streamed as a sub-object of its owner
        // Each value at what the writer leaves out, as far as the property takes it.
        for (const TSlot& s : slots) {
            if (!s.Prop->IsWritable())
                continue;
            if (s.Prop->Kind == TTypeKind::tkFloat)
                s.Prop->SetFloat(*s.Object, 0);
            else if (s.Prop->Kind == TTypeKind::tkString)
                s.Prop->SetStr(*s.Object, "");
            else
                s.Prop->SetOrd(*s.Object, s.Prop->Default);
        }
        TMemoryStream stream;
        WriteComponentToStream(stream, written);
        stream.SetPosition(0);
        TOwned<TComponent> read(As<TComponent>(MakeFresh(c)));
        ReadComponentFromStream(stream, read.get());
        const std::map<std::string, std::string> sent = Values(*written), back = Values(*read);
        for (const auto& [path, value] : sent) {
            EXPECT_TRUE(back.count(path) && back.at(path) == value)
                << path << " written as " << value << ", read back as "
                << (back.count(path) ? back.at(path) : "nothing");
        }
    }
    for (const char* c : {"TSmoothTabSettings", "TSmoothTabPager", "TSmoothButton", "TSmoothTrackBar", "TLabel",
                          "TForm", "TAUSignalGen", "TAUAudioMixer"})
        EXPECT_TRUE(checked.count(c)) << c;
}

}  // namespace
}  // namespace dcs
