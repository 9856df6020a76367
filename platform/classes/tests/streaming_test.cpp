/*
 * Tests the component streaming of the Fixtures classes, which moves a component tree between its
 * text form, its binary stream and back. Reading kForm into a root must bind every value,
 * reference and named handler before Loaded runs, and writing that root back must give the same
 * text. Other tests cover literal syntax, omitted defaults, properties that classes store through
 * DefineProperties, references to components under other roots, and exact error messages. Damaged,
 * truncated, deeply nested or hostile input must raise stream errors. Windows fill themselves at
 * construction from a tree registered under their class name.
 */
#include "platform/base/Strings.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/tests/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace dcs::testing {
namespace {

// Every kind of value, a forward reference (sg1 -> box1), a nested component with a
// backward reference, a collection, a sub-object and event handlers, of components, of
// a sub-object and of one collection item.
const char* const kForm = R"(object Form1: TRootForm
  Frequency = 500.0
  Caption = 'Main'
  OnClick = FormClick
  object sg1: TLeaf
    Count = 3
    Big = 5000000000
    Enabled = False
    Shape = shTriangle
    Shapes = [shCircle, shTriangle]
    Frequency = 10.4
    Precise = 1.0000000000000000001L
    Caption = 'It''s'#13#10'Größe'
    Font.Name = 'Arial'
    Font.Height = -13
    Font.OnChange = FormClick
    Channels = <
      item
        Coefficient = 0.5
        OnApply = sg1Click
      end
      item
        Coefficient = 1.0
      end>
    Partner = box1
    OnClick = sg1Click
  end
  object box1: TBox
    Frequency = 500.0
    object inner: TBox
      Count = -70000
      Frequency = -2.5e-10
      Partner = sg1
    end
  end
end
)";

// Creates an unowned root and registers FormClick and sg1Click under those names, so that handler
// names in the stream can be bound. When Clicks is given, each handler appends its own name to it.
TOwned<TRootForm> NewRoot(std::vector<std::string>* Clicks = nullptr)
{
    TOwned<TRootForm> root(Create<TRootForm>(nullptr));
    for (const char* h : {"FormClick", "sg1Click"})
        root->RegisterMethod<void(TObject*)>(h, [Clicks, h](TObject*) {
            if (Clicks)
                Clicks->push_back(h);
        });
    return root;
}

TEST(Streaming, TextFormReadsIntoTheTreeAndWritesBackIdentically)
{
    // The journal is shared by all tests, so earlier entries are dropped before this read.
    Journal().clear();
    std::vector<std::string> clicks;
    auto root = NewRoot(&clicks);
    // Reads into an existing root, which takes the stored name Form1.
    ReadComponentFromText(kForm, root.get());

    ASSERT_EQ(root->Name(), "Form1");
    auto* sg1 = As<TLeaf>(root->FindComponent("sg1"));
    auto* box1 = As<TBox>(root->FindComponent("box1"));
    auto* inner = As<TBox>(root->FindComponent("inner"));
    ASSERT_TRUE(sg1 && box1 && inner);
    EXPECT_EQ(sg1->FCount, 3);
    EXPECT_EQ(sg1->FBig, 5000000000);
    EXPECT_FALSE(sg1->FEnabled);
    EXPECT_EQ(sg1->FShape, shTriangle);
    // shCircle is bit 0 and shTriangle is bit 2, so the set reads as 1 + 4 = 5.
    EXPECT_EQ(sg1->FShapes, 0b101u);
    EXPECT_EQ(sg1->FFrequency, 10.4);
    // The literal carries more digits than long double holds and rounds to 1 + 2^-63, the value
    // the text form then writes back unchanged.
    EXPECT_EQ(sg1->FPrecise, 1.0L + std::ldexp(1.0L, -63));
    // In the literal, '' is one quote, #13#10 are character codes for CR LF, and Größe stays
    // UTF-8.
    EXPECT_EQ(sg1->FCaption, "It's\r\nGröße");
    EXPECT_EQ(sg1->FFont.FName, "Arial");
    EXPECT_EQ(sg1->FFont.FHeight, -13);
    ASSERT_EQ(sg1->FChannels.Count(), 2);
    EXPECT_EQ(static_cast<TChannelItem*>(sg1->FChannels.Items(0))->FCoefficient, 0.5);
    EXPECT_EQ(inner->FCount, -70000);
    EXPECT_EQ(inner->FParent, box1);
    // inner is parented by box1, and box1 by the root, following the nesting in the text.
    EXPECT_EQ(box1->FParent, root.get());

    // References both ways are bound, before any Loaded runs.
    EXPECT_EQ(sg1->FPartner, box1);
    EXPECT_EQ(inner->FPartner, sg1);
    // box1 comes after sg1 in the text, so this forward reference was already bound when sg1's
    // Loaded ran.
    EXPECT_TRUE(sg1->FPartnerSeenInLoaded);
    std::vector<std::string> loaded;
    for (const std::string& j : Journal())
        if (j.rfind("Loaded", 0) == 0)
            loaded.push_back(j);
    // The root loads first, then its owned components in the order they were created.
    EXPECT_EQ(loaded, (std::vector<std::string> {"Loaded Form1", "Loaded sg1", "Loaded box1", "Loaded inner"}));
    for (TComponent* c : {static_cast<TComponent*>(root.get()), static_cast<TComponent*>(inner)})
        EXPECT_FALSE(c->ComponentState().ContainsAny(csLoading | csReading));

    // In the form, sg1 binds sg1Click, the root and sg1's font bind FormClick, and the first
    // channel binds sg1Click. The calls below therefore log those names in that order.
    sg1->FOnClick(sg1);
    root->FOnClick(root.get());
    sg1->FFont.FOnChange(&sg1->FFont);
    static_cast<TChannelItem*>(sg1->FChannels.Items(0))->FOnApply(nullptr);
    // The second item stores no OnApply, so it stays empty.
    EXPECT_FALSE(static_cast<TChannelItem*>(sg1->FChannels.Items(1))->FOnApply);
    EXPECT_EQ(clicks, (std::vector<std::string> {"sg1Click", "FormClick", "FormClick", "sg1Click"}));

    // Writing back must reproduce every literal, including the Precise value with its L suffix.
    EXPECT_EQ(ComponentToText(root.get()), kForm);
}

// A handler cleared, by an empty name or by a stored nil or empty name read over one
// already bound, of a component or of its sub-object, no longer runs, and its name is not
// written back: not even once code has given the event a handler of its own, which has
// no name.
TEST(Streaming, AHandlerClearedByAnEmptyNameOrAStoredNilIsGone)
{
    // Each case clears one handler that kForm, or the extra binding made below, had set.
    const struct {
        const char* Name;
        const char* Line;  // the handler as kForm binds it
        std::function<void(TRootForm&)> Clear;
        std::function<TNotifyEvent&(TRootForm&)> Event;
    } cases[] = {
        {"a component's, by an empty name", "\n    OnClick = sg1Click\n",
         [](TRootForm& R) {
             TComponent* c = R.FindComponent("sg1");
             c->SetMethodByName(*c->ClassType()->FindProperty("OnClick"), &R, "");
         },
         [](TRootForm& R) -> TNotifyEvent& { return As<TLeaf>(R.FindComponent("sg1"))->FOnClick; }},
        {"a sub-object's, by an empty name", "\n    Font.OnChange = FormClick\n",
         [](TRootForm& R) {
             TFontLike& font = As<TLeaf>(R.FindComponent("sg1"))->FFont;
             font.SetMethodByName(*font.ClassType()->FindProperty("OnChange"), &R, "");
         },
         [](TRootForm& R) -> TNotifyEvent& { return As<TLeaf>(R.FindComponent("sg1"))->FFont.FOnChange; }},
        {"a component's, by a stored nil", "\n  OnClick = FormClick\n",
         [](TRootForm& R) { ReadComponentFromText("object Form1: TRootForm\n  OnClick = nil\nend\n", &R); },
         [](TRootForm& R) -> TNotifyEvent& { return R.FOnClick; }},
        {"a sub-object's, by a stored nil", "\n  Font.OnChange = FormClick\n",
         [](TRootForm& R) { ReadComponentFromText("object Form1: TRootForm\n  Font.OnChange = nil\nend\n", &R); },
         [](TRootForm& R) -> TNotifyEvent& { return R.FFont.FOnChange; }},
        {"a component's, by a stored empty name (only a binary form holds one)", "\n  OnClick = FormClick\n",
         [](TRootForm& R) {
             // The text form has no notation for an empty handler name, so this stream is built
             // with TWriter. It holds a signature, the class, the name and one property, and the
             // two list ends finish the object.
             TMemoryStream bin;
             TWriter w(bin);
             w.WriteSignature();
             w.WriteStr("TRootForm");
             w.WriteStr("Form1");
             w.WritePropName("OnClick");
             w.WriteValue(vaIdent);
             w.WriteStr("");
             w.WriteListEnd();
             w.WriteListEnd();
             bin.SetPosition(0);
             ReadComponentFromStream(bin, &R);
         },
         [](TRootForm& R) -> TNotifyEvent& { return R.FOnClick; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto root = NewRoot();
        ReadComponentFromText(kForm, root.get());
        // The root's font gets a named handler too, so that the sub-object cases have a root-level
        // Font.OnChange line to clear.
        root->FFont.SetMethodByName(*root->FFont.ClassType()->FindProperty("OnChange"), root.get(), "FormClick");
        // The line must be present before clearing, or the later absence check would prove
        // nothing.
        ASSERT_NE(ComponentToText(root.get()).find(c.Line), std::string::npos);
        ASSERT_TRUE(c.Event(*root));
        c.Clear(*root);
        EXPECT_FALSE(c.Event(*root));
        EXPECT_EQ(ComponentToText(root.get()).find(c.Line), std::string::npos);
        // A handler assigned by code has no name, so the line must stay out of the written text.
        c.Event(*root) = [](TObject*) {};
        EXPECT_EQ(ComponentToText(root.get()).find(c.Line), std::string::npos) << "a handler set by code";
    }
}

// A sub-object whose collection comes before another of its properties.
class TMixLike : public TPersistent {
    DCS_CLASS(TMixLike, TPersistent)

    TMixLike() : FChannels(this, TChannelItem::StaticClass()) {}
    // Declared before Gain, so Gain is written after the collection's closing bracket.
    TOwnedCollection FChannels;
    int32_t FGain = 0;
    TOwnedCollection* GetChannels() const { return const_cast<TOwnedCollection*>(&FChannels); }
    void SetChannels(TOwnedCollection* C) { FChannels.Assign(C); }
    static void DeclareProperties(TClassBuilder<TMixLike>& P)
    {
        P.Object("Channels", &TMixLike::GetChannels, &TMixLike::SetChannels);
        P.Integer("Gain", &TMixLike::FGain, &TMixLike::FGain).Default(0);
    }
};

class TMixHolder : public TComponent {
    DCS_CLASS(TMixHolder, TComponent)

    explicit TMixHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TMixLike FMix;
    TMixLike* GetMix() const { return const_cast<TMixLike*>(&FMix); }
    void SetMix(TMixLike*) {}
    static void DeclareProperties(TClassBuilder<TMixHolder>& P)
    {
        P.Object("Mix", &TMixHolder::GetMix, &TMixHolder::SetMix);
        // The holder has a Gain of its own. If the path were lost after the collection, Mix.Gain
        // would land here instead of in FMix.
        P.Integer("Gain", &TMixHolder::FGain, &TMixHolder::FGain).Default(0);
    }
    int32_t FGain = 0;
};

// The properties of a sub-object that follow its collection are written under the
// sub-object's name again, not as the component's own.
TEST(Streaming, ASubObjectsPropertiesAfterItsCollectionKeepTheirPath)
{
    const char* const text = "object m: TMixHolder\n"
                             "  Mix.Channels = <\n"
                             "    item\n"
                             "      Coefficient = 0.5\n"
                             "    end>\n"
                             "  Mix.Gain = 3\n"
                             "end\n";
    TOwned<TMixHolder> m(Create<TMixHolder>(nullptr));
    ReadComponentFromText(text, m.get());
    EXPECT_EQ(m->FMix.FGain, 3);
    EXPECT_EQ(ComponentToText(m.get()), text);
}

TEST(Streaming, BinaryRoundTripKeepsEveryBit)
{
    auto root = NewRoot();
    ReadComponentFromText(kForm, root.get());
    auto* sg1 = As<TLeaf>(root->FindComponent("sg1"));
    // Edge values for the 80-bit format: the neighbour of 0.1L, a value below the smallest normal
    // extended number, a product that rounds, and a magnitude beyond double's range.
    const long double oddValues[] = {std::nextafter(0.1L, 1.0L), -std::ldexp(1.0L, -16400), 0.1L * 3, 1e4000L};
    for (long double v : oddValues) {
        sg1->FPrecise = v;
        TMemoryStream bin;
        WriteComponentToStream(bin, root.get());
        bin.SetPosition(0);
        auto copy = NewRoot();
        ReadComponentFromStream(bin, copy.get());
        auto* sg1b = As<TLeaf>(copy->FindComponent("sg1"));
        ASSERT_NE(sg1b, nullptr);
        // Ten bytes hold the x87 extended value; any padding after them is not compared.
        EXPECT_EQ(std::memcmp(&sg1b->FPrecise, &v, 10), 0) << FloatToFormText(v);
        std::string text = ComponentToText(copy.get());
        EXPECT_EQ(text, ComponentToText(root.get()));
        // ... and through the text form too.
        auto viaText = NewRoot();
        ReadComponentFromText(text, viaText.get());
        long double back = As<TLeaf>(viaText->FindComponent("sg1"))->FPrecise;
        EXPECT_EQ(std::memcmp(&back, &v, 10), 0) << text;
    }
}

TEST(Streaming, TextLiteralsReadAsWritten)
{
    struct TCase {
        const char* Prop;
        const char* Literal;
        std::function<void(const TLeaf&)> Check;
    };
    // $ starts a hex literal, so $1F is 31 and -$10 is -16. 4294967295 is accepted as an unsigned
    // 32-bit value and wraps to -1. 0.1 without L is read as a double and then widened, while 0.1L
    // keeps extended precision. In 'a' + 'b'#$41#66, #$41 and #66 are the codes for A and B. #8364
    // becomes the euro sign in UTF-8.
    const TCase cases[] = {
        {"Count", "$1F", [](const TLeaf& l) { EXPECT_EQ(l.FCount, 31); }},
        {"Count", "-$10", [](const TLeaf& l) { EXPECT_EQ(l.FCount, -16); }},
        {"Count", "+5", [](const TLeaf& l) { EXPECT_EQ(l.FCount, 5); }},
        {"Count", "-2147483648", [](const TLeaf& l) { EXPECT_EQ(l.FCount, INT32_MIN); }},
        {"Count", "4294967295", [](const TLeaf& l) { EXPECT_EQ(l.FCount, -1); }},  // unsigned 32-bit
        {"Big", "-9223372036854775808", [](const TLeaf& l) { EXPECT_EQ(l.FBig, INT64_MIN); }},
        {"Frequency", "1e3", [](const TLeaf& l) { EXPECT_EQ(l.FFrequency, 1000.0); }},
        {"Frequency", "-0.0", [](const TLeaf& l) { EXPECT_TRUE(std::signbit(l.FFrequency)); }},
        {"Frequency", "7", [](const TLeaf& l) { EXPECT_EQ(l.FFrequency, 7.0); }},
        {"Precise", "0.1", [](const TLeaf& l) { EXPECT_EQ(l.FPrecise, static_cast<long double>(0.1)); }},
        {"Precise", "0.1L", [](const TLeaf& l) { EXPECT_EQ(l.FPrecise, 0.1L); }},
        {"Caption", "'a' + 'b'#$41#66", [](const TLeaf& l) { EXPECT_EQ(l.FCaption, "abAB"); }},
        {"Caption", "#8364", [](const TLeaf& l) { EXPECT_EQ(l.FCaption, "\u20ac"); }},
        {"Enabled", "false", [](const TLeaf& l) { EXPECT_FALSE(l.FEnabled); }},
        {"Shapes", "[]", [](const TLeaf& l) { EXPECT_EQ(l.FShapes, 0u); }},
    };
    for (const TCase& c : cases) {
        std::string text = std::string("object a: TLeaf\n  ") + c.Prop + " = " + c.Literal + "\nend\n";
        // With no root given, the reader creates the stored class, and TOwned frees it.
        TOwned<TComponent> r(ReadComponentFromText(text, nullptr));
        SCOPED_TRACE(text);
        c.Check(static_cast<const TLeaf&>(*r));
    }
    // The first literal is one above INT64_MAX. 1e99999 exceeds any float. $ has no digits. The
    // last two carry extra characters after a valid number.
    for (const char* bad : {"9223372036854775808", "1e99999", "$", "12abc", "1.5.5"}) {
        std::string text = std::string("object a: TLeaf\n  Big = ") + bad + "\nend\n";
        EXPECT_THROW(TOwned<TComponent>(ReadComponentFromText(text, nullptr)), EReadError) << bad;
    }
}

TEST(Streaming, DefaultsAndZeroFloatsAreOmitted)
{
    auto root = NewRoot();
    root->SetName("Form1");
    auto* leaf = Create<TLeaf>(root.get());
    leaf->SetName("a");
    leaf->FFrequency = 0;  // a zero float is not stored, so reading keeps the constructor's value
    leaf->FFont.FHeight = -11;
    // The root's non-zero Frequency is written. The leaf's zero Frequency and its default values,
    // including the font height of -11, are not.
    EXPECT_EQ(ComponentToText(root.get()),
              "object Form1: TRootForm\n  Frequency = 500.0\n"
              "  object a: TLeaf\n  end\nend\n");
    auto copy = NewRoot();
    ReadComponentFromText(ComponentToText(root.get()), copy.get());
    // The copy keeps its constructor's 500, so the zero set above does not survive the round trip.
    EXPECT_EQ(As<TLeaf>(copy->FindComponent("a"))->FFrequency, 500.0);
}

// Names in the stream are length-prefixed; lengths above the highest value code must not
// be mistaken for one when the reader looks for the end of a list.
class TComponentWithALongClassName : public TComponent {
    DCS_CLASS(TComponentWithALongClassName, TComponent)
    using TComponent::TComponent;
    int32_t FValue = 0;
    static void DeclareProperties(TClassBuilder<TComponentWithALongClassName>& P)
    {
        // The class, component and property names are all long, so their length prefixes take
        // large values.
        P.Integer("APropertyWithAVeryLongName", &TComponentWithALongClassName::FValue,
                  &TComponentWithALongClassName::FValue)
            .Default(0);
    }
};

TEST(Streaming, LongClassPropertyAndComponentNamesRoundTrip)
{
    const char* const form = "object Form1: TRootForm\n"
                             "  Frequency = 500.0\n"
                             "  object aComponentWithAVeryLongName: TComponentWithALongClassName\n"
                             "    APropertyWithAVeryLongName = 42\n"
                             "  end\n"
                             "end\n";
    auto root = NewRoot();
    ReadComponentFromText(form, root.get());
    auto* c = As<TComponentWithALongClassName>(root->FindComponent("aComponentWithAVeryLongName"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FValue, 42);
    EXPECT_EQ(ComponentToText(root.get()), form);
}

// Stores its zero-valued floats itself, as a list of (name value) lists, and a blob.
class TFloaty : public TComponent {
    DCS_CLASS(TFloaty, TComponent)
    using TComponent::TComponent;
    double FAsymmetry = 0, FPhase = 0, FAmplitude = 1;
    std::vector<uint8_t> FBlob;

    void DefineProperties(TFiler& Filer) override
    {
        TComponent::DefineProperties(Filer);
        // Zero floats are left out like defaults, so this property writes the zero-valued ones
        // itself. It is stored when any of the three floats is zero.
        Filer.DefineProperty(
            "_Floats",
            [this](TReader& R) {
                R.ReadListBegin();
                // Reads (name value) pairs until the next value is not a list. Names that are not
                // properties are read but ignored.
                while (R.NextValue() == vaList) {
                    R.ReadListBegin();
                    std::string name = R.ReadIdent();
                    long double v = R.ReadFloat();
                    if (GetPropInfo(*this, name))
                        SetFloatProp(*this, name, v);
                    R.ReadListEnd();
                }
                R.ReadListEnd();
            },
            [this](TWriter& W) {
                W.WriteListBegin();
                // Writes in this fixed order, and only the floats that are zero.
                for (const char* n : {"Amplitude", "Asymmetry", "Phase"})
                    if (GetFloatProp(*this, n) == 0) {
                        W.WriteListBegin();
                        W.WriteIdent(n);
                        W.WriteFloat(0);
                        W.WriteListEnd();
                    }
                W.WriteListEnd();
            },
            FAsymmetry == 0 || FPhase == 0 || FAmplitude == 0);
        Filer.DefineBinaryProperty(
            "Blob",
            [this](TStream& S) {
                // The blob takes the whole size of the stream it is given.
                FBlob.resize(S.Size());
                S.ReadBuffer(FBlob.data(), S.Size());
            },
            [this](TStream& S) { S.WriteBuffer(FBlob.data(), FBlob.size()); }, !FBlob.empty());
    }
    static void DeclareProperties(TClassBuilder<TFloaty>& P)
    {
        P.Float("Amplitude", "Double", &TFloaty::FAmplitude, &TFloaty::FAmplitude);
        P.Float("Asymmetry", "Double", &TFloaty::FAsymmetry, &TFloaty::FAsymmetry);
        P.Float("Phase", "Double", &TFloaty::FPhase, &TFloaty::FPhase);
    }
};

TEST(Streaming, DefinedPropertiesStoreExactBytes)
{
    TOwned<TFloaty> f(Create<TFloaty>(nullptr));
    f->SetName("sg1");
    TMemoryStream bin;
    WriteComponentToStream(bin, f.get());
    std::string bytes(static_cast<const char*>(bin.Memory()), bin.Size());
    std::string zero10(10, '\0');
    // With constructor values, Amplitude is 1, so only Asymmetry and Phase appear, each followed
    // by a ten-byte zero float.
    std::string want = std::string("\x07_Floats") +
        "\x01\x01\x07\x09"
        "Asymmetry"
        "\x05" +
        zero10 + '\0' +
        "\x01\x07\x05"
        "Phase"
        "\x05" +
        zero10 + '\0' + '\0';
    EXPECT_NE(bytes.find(want), std::string::npos);

    bin.SetPosition(0);
    // Amplitude is non-zero and is written as an ordinary property; the zeros appear only inside
    // _Floats.
    EXPECT_EQ(ObjectBinaryToText(bin),
              "object sg1: TFloaty\n  Amplitude = 1.0\n"
              "  _Floats = ((Asymmetry 0.0) (Phase 0.0))\nend\n");

    // Reading sets zero back over non-zero constructor values; unknown names are skipped.
    const char* text = "object sg1: TFloaty\n  Asymmetry = 0.25\n"
                       "  _Floats = ((Amplitude 0.0) (Missing 0.0))\n"
                       "  Blob = {00FF7E}\nend\n";
    TOwned<TFloaty> g(Create<TFloaty>(nullptr));
    ReadComponentFromText(text, g.get());
    // The Amplitude 0.0 in _Floats overrides the constructor's 1, and Missing is skipped.
    EXPECT_EQ(g->FAmplitude, 0.0);
    EXPECT_EQ(g->FAsymmetry, 0.25);
    EXPECT_EQ(g->FBlob, (std::vector<uint8_t> {0x00, 0xFF, 0x7E}));
    // Phase is still zero and Amplitude is now zero, so both go in _Floats; Asymmetry is non-zero
    // and keeps its own line.
    EXPECT_EQ(ComponentToText(g.get()),
              "object sg1: TFloaty\n  Asymmetry = 0.25\n"
              "  _Floats = ((Amplitude 0.0) (Phase 0.0))\n  Blob = {00FF7E}\nend\n");
}

TEST(Streaming, ReferencesAcrossRootsAndNil)
{
    auto other = NewRoot();
    other->SetName("Form2");
    auto* target = Create<TLeaf>(other.get());
    target->SetName("btn");
    // Resolves the first part of a qualified reference. The name comparison ignores case, and any
    // root other than Form2 is unknown.
    SetFindGlobalComponent(
        [&](std::string_view n) -> TComponent* { return SameText(n, "Form2") ? other.get() : nullptr; });
    auto root = NewRoot();
    ReadComponentFromText("object Form1: TRootForm\n  object a: TLeaf\n    Partner = Form2.btn\n  end\n"
                          "  object b: TLeaf\n    Partner = Form3.gone\n  end\nend\n",
                          root.get());
    // Cleared right after reading, so later tests do not resolve through this root.
    SetFindGlobalComponent(nullptr);
    EXPECT_EQ(As<TLeaf>(root->FindComponent("a"))->FPartner, target);
    // A reference to an unknown root reads as nil without an error.
    EXPECT_EQ(As<TLeaf>(root->FindComponent("b"))->FPartner, nullptr);  // a window never created
    // A reference under another root is written with that root's name in front.
    EXPECT_NE(ComponentToText(root.get()).find("Partner = Form2.btn"), std::string::npos);
    // SetPartner registered for free notification, so freeing the target under Form2 clears a's
    // partner.
    Free(target);  // free notification across roots
    EXPECT_EQ(As<TLeaf>(root->FindComponent("a"))->FPartner, nullptr);
}

std::string FormBytes(const char* Text)
{
    TMemoryStream bin;
    ObjectTextToBinary(Text, bin);
    return std::string(static_cast<const char*>(bin.Memory()), bin.Size());
}

// Frees the component when the reader created it, that is when no root was given.
void ReadBytes(const std::string& Bytes, TComponent* Root)
{
    TMemoryStream bin;
    bin.WriteBuffer(Bytes.data(), Bytes.size());
    bin.SetPosition(0);
    TComponent* r = ReadComponentFromStream(bin, Root);
    if (!Root)
        Free(r);
}

TEST(Streaming, MalformedInputRaisesUsefulErrors)
{
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // Value and name errors carry the component.property path. Syntax errors carry the line number
    // instead.
    const TCase cases[] = {
        {"object a: TLeaf\n  Count = 'x'\nend",
         "Error reading a.Count: Invalid property value: expected integer, found string"},
        {"object a: TLeaf\n  Colour = 1\nend", "Error reading a.Colour: Property Colour does not exist in TLeaf"},
        {"object a: TLeaf\n  Shape = shOval\nend",
         "Error reading a.Shape: Invalid property value: shOval is not a value of TShape"},
        {"object a: TLeaf\n  Shapes = [shOval]\nend",
         "Error reading a.Shapes: Invalid property value: shOval is not an element of TShape"},
        {"object a: TLeaf\n  Font.Size = 3\nend",
         "Error reading a.Font.Size: Property Size does not exist in TFontLike"},
        {"object a: TLeaf\n  Channels = <\n    item\n      Gain = 1\n    end>\nend",
         "Error reading a.Channels: Property Gain does not exist in TChannelItem"},
        {"object a: TLeaf\n  Count = 9999999999\nend",
         "Error reading a.Count: Invalid property value: 9999999999 is out of the 32-bit range"},
        {"object a: TLeaf\n  OnClick = nothere\nend",
         "Error reading a.OnClick: Handler nothere for a.OnClick not found in a"},
        {"object a: TLeaf\n  object x: TNoSuch\n  end\nend", "Class TNoSuch not found (reading x)"},
        {"object a: TRootForm\n  object x: TLeaf\n  end\n  object X: TLeaf\n  end\nend",
         "Error reading X: A component named X already exists"},
        {"object a: TLeaf\n  Count 3\nend", "Line 2: expected '=' but found '3'"},
        {"object a: TLeaf\n  Caption = 'abc\nend", "Line 2: unterminated string"},
        {"object a: TLeaf\n  Count = 3\n", "Line 3: expected 'end' but found end of text"},
        {"object a: TLeaf\nend\nend", "Line 3: unexpected text after the end of the object: 'end'"},
        {"object a: TLeaf\n  Data = {0F0}\nend", "Line 2: binary data has an odd number of hex digits"},
        // Inside an item the word would be taken as a name; written out it starts an object.
        {"object a: TLeaf\n  Channels = <\n    item\n      Object = 2\n    end>\nend",
         "Line 4: 'Object' cannot name a property"},
        // A literal beyond the property's type would be stored as an infinity.
        {"object a: TLeaf\n  Frequency = 1e4000\nend", "Line 2: Float '1e4000' is out of range"},
        {"object a: TLeaf\n  Frequency = 1e4000L\nend",
         "Error reading a.Frequency: Invalid property value: 1E4000 is out of the range of Double"},
        {"object a: TLeaf\n  Frequency = -1.8e308L\nend",
         "Error reading a.Frequency: Invalid property value: -1.8E308 is out of the range of Double"},
    };
    for (const TCase& c : cases) {
        try {
            TOwned<TComponent> r(ReadComponentFromText(c.Text, nullptr));
            ADD_FAILURE() << "no error for: " << c.Text;
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Text;
        }
    }

    std::string good = FormBytes("object a: TLeaf\n  Count = 3\nend");
    std::string badCode = good;
    // The byte right after the name Count is the value's type code; 0xEE, that is 238, is not a
    // valid one.
    badCode[good.find("Count") + 5] = '\xEE';
    // Replaces the first four bytes, where the signature is.
    std::string badSig = "XXXX" + good.substr(4);
    for (auto [bytes, msg] : {std::pair {badCode, "Error reading a.Count: Invalid value code 238 at offset"},
                              std::pair {badSig, "Invalid stream format: no component stream signature"}}) {
        try {
            ReadBytes(bytes, nullptr);
            ADD_FAILURE() << msg;
        } catch (const EStreamError& e) {
            // Compares only the prefix, since the offset follows the message.
            EXPECT_EQ(e.Message().rfind(msg, 0), 0u) << e.Message();
        }
    }
}

// Streams no writer of the framework makes, but a damaged or hostile file holds: names
// the text form cannot carry, and floats it has no notation for. Nothing reads them, so
// whatever is read can always be written again.
TEST(Streaming, StreamsTheTextFormCannotCarryAreRefused)
{
    // Builds a binary object with one property, whose value the given writer supplies.
    auto stream = [](std::string_view Class, std::string_view Name, std::string_view Prop,
                     const std::function<void(TWriter&)>& Value) {
        TMemoryStream bin;
        TWriter w(bin);
        w.WriteSignature();
        w.WriteStr(Class);
        w.WriteStr(Name);
        w.WriteStr(Prop);
        Value(w);
        w.WriteListEnd();
        w.WriteListEnd();
        return std::string(static_cast<const char*>(bin.Memory()), bin.Size());
    };
    auto ident = [](std::string_view Id) {
        return [Id](TWriter& W) {
            W.WriteValue(vaIdent);
            W.WriteStr(Id);
        };
    };
    auto number = [](long double V) { return [V](TWriter& W) { W.WriteFloat(V); }; };
    // A set with a single element; the empty string ends the element list.
    auto set = [](std::string_view E) {
        return [E](TWriter& W) {
            W.WriteValue(vaSet);
            W.WriteStr(E);
            W.WriteStr("");
        };
    };
    const auto plain = ident("shOval");
    struct TCase {
        std::string Bytes;
        const char* Message;
    };
    const TCase cases[] = {
        {stream("TLeaf", "a b", "Count", plain), "Invalid component name 'a b'"},
        {stream("TLeaf", "1a", "Count", plain), "Invalid component name '1a'"},
        {stream("TLe\naf", "a", "Count", plain), "Invalid class name 'TLe'#10'af'"},
        {stream("TLeaf", "a", "Co#unt", plain), "Invalid property name 'Co#unt'"},
        {stream("TLeaf", "a", "end", plain), "Invalid property name 'end'"},
        {stream("TLeaf", "a", "Font..Size", plain), "Invalid property name 'Font..Size'"},
        {stream("TLeaf", "a", "Shape", ident("sh Oval")), "Invalid identifier 'sh Oval'"},
        {stream("TLeaf", "a", "Shape", ident("nil")), "Invalid identifier 'nil'"},
        {stream("TLeaf", "a", "Shapes", set("9x")), "Invalid set element '9x'"},
        {stream("TLeaf", "a", "Frequency", number(std::numeric_limits<long double>::quiet_NaN())),
         "Invalid property value: a float that is infinite or not a number"},
        {stream("TLeaf", "a", "Frequency", number(-std::numeric_limits<long double>::infinity())),
         "Invalid property value: a float that is infinite or not a number"},
    };
    for (const TCase& c : cases) {
        TMemoryStream bin;
        bin.WriteBuffer(c.Bytes.data(), c.Bytes.size());
        bin.SetPosition(0);
        try {
            std::string text = ObjectBinaryToText(bin);
            ADD_FAILURE() << "converted to: " << text;
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
        }
    }
    // Read as components, the floats are refused too (the names fail on their own).
    for (const TCase& c : {cases[9], cases[10]}) {
        try {
            ReadBytes(c.Bytes, nullptr);
            ADD_FAILURE() << c.Message;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), std::string("Error reading a.Frequency: ") + c.Message);
        }
    }
}

// Cut and corrupt a full form at every byte: each attempt either reads or raises a
// stream error, and nothing leaks (the sanitizer build checks).
TEST(Streaming, TruncatedOrCorruptStreamsNeverCrash)
{
    std::string full = FormBytes(kForm);
    // Every proper prefix of the stream, from empty to one byte short, must raise a stream error
    // and leave the root out of its loading state.
    for (size_t n = 0; n < full.size(); ++n) {
        auto root = NewRoot();
        EXPECT_THROW(ReadBytes(full.substr(0, n), root.get()), EStreamError) << n;
        EXPECT_FALSE(root->ComponentState().ContainsAny(csLoading | csReading));
        EXPECT_THROW(ReadBytes(full.substr(0, n), nullptr), EStreamError) << n;
    }
    int raised = 0;
    for (size_t i = 0; i < full.size(); ++i)
        for (int delta : {1, 0x80}) {
            std::string bad = full;
            bad[i] = static_cast<char>(bad[i] + delta);
            auto root = NewRoot();
            try {
                ReadBytes(bad, root.get());
            } catch (const Exception&) {
                ++raised;
            }
        }
    // At least some of the changes must be detected.
    EXPECT_GT(raised, 0);
}

// Frees the components it parents when it goes, as a window frees its controls.
class TOwningBox : public TBox {
    DCS_CLASS(TOwningBox, TBox)
    using TBox::TBox;
    ~TOwningBox() override
    {
        // Pops each child before freeing it, so the child list is not being walked while
        // Notification erases from it.
        while (!FChildren.empty()) {
            TComponent* c = FChildren.back();
            FChildren.pop_back();
            Free(c);
        }
    }
};

TEST(Streaming, AFailedContainerTakingItsChildrenLeavesNothingDangling)
{
    auto root = NewRoot();
    EXPECT_THROW(ReadComponentFromText("object Form1: TRootForm\n  object box: TOwningBox\n"
                                       "    object ok: TBox\n    end\n    object bad: TNoSuch\n    end\n"
                                       "  end\nend\n",
                                       root.get()),
                 EClassNotFound);
    // The failed read leaves the root with no components at all, including the box and the
    // children it freed.
    EXPECT_EQ(root->ComponentCount(), 0);
    EXPECT_FALSE(root->ComponentState().ContainsAny(csLoading | csReading));
}

TEST(Streaming, LongStringsWrapWithoutSplittingCharacters)
{
    auto root = NewRoot();
    root->SetName("Form1");
    std::string caption;
    // Each repeat has a two-byte UTF-8 character and a quote, which the text form doubles. 60
    // repeats make a line long enough to wrap.
    for (int i = 0; i < 60; ++i)
        caption += "ö'x";
    root->FCaption = caption;
    std::string text = ComponentToText(root.get());
    // The written string must be split across lines with a + continuation.
    EXPECT_NE(text.find("' +\n    '"), std::string::npos) << text;
    auto copy = NewRoot();
    ReadComponentFromText(text, copy.get());
    // Reading the joined pieces back gives the same bytes, so no character was split.
    EXPECT_EQ(copy->FCaption, caption);
}

TEST(Streaming, DamagedTextAndDeepNestingRaiseStreamErrors)
{
    // Any single character removed: the text either still reads or raises a stream
    // error; nothing else escapes and nothing leaks.
    const std::string text = kForm;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string bad = text;
        bad.erase(i, 1);
        auto root = NewRoot();
        try {
            ReadComponentFromText(bad, root.get());
        } catch (const EStreamError&) {
        }
    }

    // 100000 opening brackets would nest value lists that deep; the reader must stop with
    // EReadError.
    std::string deepText = "object a: TLeaf\n  Count = " + std::string(100000, '(') + "\nend\n";
    EXPECT_THROW(ReadComponentFromText(deepText, nullptr), EReadError);
    std::string deepObjects;
    // 5000 nested objects with no end lines must also stop with EReadError.
    for (int i = 0; i < 5000; ++i)
        deepObjects += "object b" + std::to_string(i) + ": TBox\n";
    EXPECT_THROW(ReadComponentFromText(deepObjects, nullptr), EReadError);

    std::string bytes = FormBytes("object a: TLeaf\n  Count = 1\nend");
    size_t at = bytes.find("Count") + 5;
    // Right after the name Count come 100000 list value codes, the binary form of the same deep
    // nesting.
    std::string deepBinary = bytes.substr(0, at) + std::string(100000, char(vaList));
    TMemoryStream bin;
    bin.WriteBuffer(deepBinary.data(), deepBinary.size());
    bin.SetPosition(0);
    EXPECT_THROW(ObjectBinaryToText(bin), EReadError);
}

}  // namespace
}  // namespace dcs::testing

#include "platform/classes/Resources.h"

namespace dcs::testing {
namespace {

class TMainWindow : public TRootForm {
    DCS_CLASS(TMainWindow, TRootForm)
    explicit TMainWindow(TComponent* AOwner) : TRootForm(AOwner)
    {
        // Handlers are registered in the constructor, before AfterConstruction reads the stored
        // tree that names them.
        RegisterMethod<void(TObject*)>("sg1Click", [](TObject*) {});
        RegisterMethod<void(TObject*)>("FormClick", [](TObject*) {});
    }
    void AfterConstruction() override
    {
        TRootForm::AfterConstruction();
        // Reads the tree registered under this class name and reports whether there was one.
        FFromResource = InitComponentFromResource(this);
    }
    bool FFromResource = false;
};

TEST(Streaming, WindowsReadTheirTreeByClassName)
{
    std::string text = kForm;
    // Renames the root class so that the tree is registered for TMainWindow.
    text.replace(text.find("TRootForm"), 9, "TMainWindow");
    RegisterComponentResource("TMainWindow", text);
    // The lookup by class name ignores case.
    EXPECT_TRUE(HasComponentResource("tmainwindow"));
    TOwned<TMainWindow> w(Create<TMainWindow>(nullptr));
    EXPECT_TRUE(w->FFromResource);
    EXPECT_EQ(ComponentToText(w.get()), text);

    // A class without a tree of its own has none to read; a tree of another class is
    // refused.
    TOwned<TFloaty> plain(Create<TFloaty>(nullptr));
    // TFloaty has no registered tree, so nothing is read.
    EXPECT_FALSE(InitComponentFromResource(plain.get()));
    try {
        ReadComponentFromText(text, plain.get());
        ADD_FAILURE();
    } catch (const EReadError& e) {
        // Reading a stored root into an object of a different class is refused.
        EXPECT_STREQ(e.what(), "The stored object is a TMainWindow, which TFloaty is not");
    }
}

}  // namespace
}  // namespace dcs::testing
