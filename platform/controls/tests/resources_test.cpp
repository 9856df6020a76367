/*
 * Tests reading and writing stored forms. A form class laid out from its embedded resource is
 * compared, published property by published property, with the same form built in code. It is then
 * written back as text and as binary and compared with the form file. Other tests read inline form
 * text at different screen resolutions to check scaling both ways, and convert colours to and from
 * names, numbers and hex.
 */
#include "testing/HeadlessGui.h"

#include "platform/classes/Resources.h"
#include "platform/classes/TextForm.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/PlatformFacts.h"

#include <fstream>
#include <sstream>

namespace dcs {

// Read from tests/forms/TSampleForm.form, embedded by the build.
class TSampleForm : public TForm {
    DCS_CLASS(TSampleForm, TForm)

    explicit TSampleForm(TComponent* AOwner) : TForm(AOwner)
    {
        // Registered under the name the stored form uses for the list's OnDblClick. Reading
        // therefore binds that event to this lambda, and the test can count the calls.
        RegisterMethod("ListDblClick", TNotifyEvent([this](TObject*) { ++DblClicks; }));
    }
    int DblClicks = 0;
};

namespace {

using FormResources = testing::HeadlessGui;

// The same window, made in code.
TForm* BuildInCode()
{
    // Names, values and parents here must match the stored form, because the test finds each
    // stored component by name and compares every published property.
    TForm* f = Create<TForm>(nullptr);
    f->SetName("SampleForm");
    f->SetCaption("Devices");
    f->SetClientWidth(330);
    f->SetClientHeight(252);
    f->SetPosition(poScreenCenter);
    f->Constraints()->MinWidth = 200;
    f->Constraints()->MinHeight = 160;
    f->Font()->SetName("MS Sans Serif");
    f->Font()->SetHeight(-11);
    f->Font()->SetColor(clNavy);
    f->SetColor(clWindow);
    f->Icon()->LoadFromFile(std::string(DCS_IMAGING_FIXTURES) + "/ico_alpha.ico");
    auto* bottom = Create<TPanel>(f);
    bottom->SetName("Panel1");
    bottom->SetParent(f);
    // The 41-pixel bottom panel leaves the client-aligned list 330 x (252 - 41) = 330 x 211, the
    // bounds the first test expects.
    bottom->SetHeight(41);
    bottom->SetAlign(alBottom);
    auto* right = Create<TPanel>(f);
    right->SetName("Panel2");
    right->SetParent(bottom);
    right->SetWidth(185);
    right->SetAlign(alRight);
    right->SetBevelOuter(bvNone);
    auto* ok = Create<TBitBtn>(f);
    ok->SetName("OKButton");
    ok->SetParent(right);
    ok->SetBounds(8, 8, 75, 25);
    ok->SetKind(bkOK);
    auto* list = Create<TListBox>(f);
    list->SetName("ListBox");
    list->SetParent(f);
    list->SetAlign(alClient);
    list->SetItemHeight(13);
    list->SetColor(TColor(0x00F0E0D0));  // no name: stored as a number
    list->Items().Add("None");
    list->Items().Add("Default");
    return f;
}

std::string ReadFile(const std::string& Name)
{
    // Binary mode keeps line endings as stored, so the text comparison is byte for byte.
    std::ifstream f(Name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Renders a property as text so one string test covers every kind. Components become their name or
// nil, methods become assigned or nil, sub-objects become a placeholder, and other kinds become
// their ordinal value.
std::string PropText(TManagedObject& O, const TPropInfo& P)
{
    switch (P.Kind) {
    case TTypeKind::tkFloat: return FloatToFormText(P.GetFloat(O));
    case TTypeKind::tkString: return P.GetStr(O);
    case TTypeKind::tkClass: return "(object)";
    case TTypeKind::tkComponent: {
        auto* c = static_cast<TComponent*>(P.GetObj(O));
        return c ? c->Name() : "nil";
    }
    case TTypeKind::tkMethod: return P.HasMethod(O) ? "assigned" : "nil";
    default: return std::to_string(P.GetOrd(O));
    }
}

// Every published property of A and B, sub-objects included, as "path: a != b".
void Compare(TManagedObject& A, TManagedObject& B, const std::string& Path, std::vector<std::string>& Diffs)
{
    // B is read through A's property list, so B must publish every property A does.
    for (const TPropInfo* p : GetPropList(A)) {
        std::string path = Path + "." + p->Name;
        // Sub-objects are compared recursively under a dotted path. A side that is null or not a
        // TManagedObject is skipped.
        if (p->Kind == TTypeKind::tkClass) {
            auto* sa = dynamic_cast<TManagedObject*>(p->GetObj(A));
            auto* sb = dynamic_cast<TManagedObject*>(p->GetObj(B));
            if (sa && sb)
                Compare(*sa, *sb, path, Diffs);
            continue;
        }
        if (p->Kind == TTypeKind::tkMethod)
            continue;  // handlers are bound by name on one side only
        std::string a = PropText(A, *p), b = PropText(B, *p);
        if (a != b)
            Diffs.push_back(path + ": " + a + " != " + b);
    }
}

TEST_F(FormResources, AFormReadFromItsResourceEqualsTheSameFormBuiltInCode)
{
    TOwned<TSampleForm> stored(Create<TSampleForm>(nullptr));
    TOwned<TForm> built(BuildInCode());
    // Counts are checked first. Each built component is then found in the stored form by name.
    ASSERT_EQ(stored->ComponentCount(), built->ComponentCount());
    std::vector<std::string> diffs;
    Compare(*stored, *built, "SampleForm", diffs);
    for (int i = 0; i < built->ComponentCount(); ++i) {
        TComponent* b = built->Components(i);
        TComponent* s = stored->FindComponent(b->Name());
        ASSERT_NE(s, nullptr) << b->Name();
        EXPECT_EQ(s->ClassName(), b->ClassName());
        Compare(*s, *b, b->Name(), diffs);
        // Only controls have a parent to compare. The class names already matched, so the built
        // side is a control too.
        if (auto* sc = As<TControl>(s)) {
            EXPECT_EQ(sc->Parent()->Name(), As<TControl>(b)->Parent()->Name()) << b->Name();
        }
    }
    EXPECT_TRUE(diffs.empty()) << ::testing::PrintToString(diffs);
    EXPECT_FALSE(stored->Icon()->Empty());
    // The icon loaded in code from the fixture file must come back from the resource with
    // identical bytes.
    EXPECT_EQ(stored->Icon()->SaveToBytes(), built->Icon()->SaveToBytes());
    auto* list = As<TListBox>(stored->FindComponent("ListBox"));
    EXPECT_EQ(list->Items().Count(), 2);
    ASSERT_TRUE(list->OnDblClick);  // bound by name to the form's handler
    list->OnDblClick(list);
    EXPECT_EQ(stored->DblClicks, 1);
    // The aligned layout came up as well.
    EXPECT_EQ(list->BoundsRect(), TRect::Bounds(0, 0, 330, 211));
}

TEST_F(FormResources, WritingTheFormBackGivesTheSameText)
{
    TOwned<TSampleForm> stored(Create<TSampleForm>(nullptr));
    EXPECT_EQ(ComponentToText(stored.get()), ReadFile(DCS_SAMPLE_FORM));
    // The embedded resource is the binary stream of that text.
    TMemoryStream bin;
    // Converting the same text to the binary stream must give exactly the bytes embedded as the
    // resource.
    ObjectTextToBinary(ReadFile(DCS_SAMPLE_FORM), bin);
    EXPECT_EQ(ComponentResourceData("TSampleForm"),
              std::string(static_cast<const char*>(bin.Memory()), size_t(bin.Size())));
}

// A stored form says the resolution it was made at, 96 when it says none. Read on a
// screen of another it comes up scaled to that one: its size (not its place), its
// controls, an anchored one included (moved once), their size limits, the fonts of their
// own (a control following its parent's takes the scaled one) and a list's rows. Written
// back it says the screen's resolution, so reading it there again scales nothing and on
// a 96 DPI screen it comes back to the size it was made at.
TEST_F(FormResources, AStoredFormComesUpScaledToTheScreensResolution)
{
    const std::string madeAt96 = "object F: TForm\n"
                                 "  Left = 10\n  Top = 20\n  ClientWidth = 400\n  ClientHeight = 300\n"
                                 "  Font.Height = -11\n"
                                 "  object P: TPanel\n"
                                 "    Left = 20\n    Top = 30\n    Width = 200\n    Height = 100\n"
                                 "    Constraints.MinWidth = 150\n"
                                 "    object B: TButton\n"
                                 "      Left = 150\n      Top = 70\n      Width = 40\n      Height = 20\n"
                                 "      Anchors = [akRight, akBottom]\n"
                                 "    end\n"
                                 "  end\n"
                                 "  object L: TListBox\n"
                                 "    Left = 240\n    Top = 30\n    Width = 100\n    Height = 200\n"
                                 "    Font.Height = -16\n    ParentFont = False\n    ItemHeight = 13\n"
                                 "  end\n"
                                 "end\n";
    // Sets the DPI before reading, because the read scales to the resolution in force at that
    // moment.
    auto readAt = [](int ADpi, const std::string& AText) {
        TPlatformFacts facts;
        facts.DpiX = facts.DpiY = ADpi;
        SetPlatformFacts(facts);
        TForm* f = Create<TForm>(nullptr);
        ReadComponentFromText(AText, f);
        return f;
    };
    auto bounds = [](TForm* F, const char* AName) { return As<TControl>(F->FindComponent(AName))->BoundsRect(); };

    // At 144 DPI each size scales by 144/96 = 1.5. The client area 400 x 300 becomes 600 x 450
    // while Left 10 and Top 20 stay. The panel's 20,30,200,100 becomes 30,45,300,150, and its
    // MinWidth 150 becomes 225.
    TOwned<TForm> f(readAt(144, madeAt96));
    EXPECT_EQ(f->PixelsPerInch(), 144);
    EXPECT_EQ(f->BoundsRect(), TRect::Bounds(10, 20, 600, 450));
    EXPECT_EQ(bounds(f.get(), "P"), TRect::Bounds(30, 45, 300, 150));
    // The right- and bottom-anchored button scales once to 225,105,60,30 and isn't moved again for
    // the panel's growth.
    EXPECT_EQ(bounds(f.get(), "B"), TRect::Bounds(225, 105, 60, 30));
    EXPECT_EQ(bounds(f.get(), "L"), TRect::Bounds(360, 45, 150, 300));
    auto* panel = As<TControl>(f->FindComponent("P"));
    auto* list = As<TListBox>(f->FindComponent("L"));
    EXPECT_EQ(panel->Constraints()->MinWidth, 225);
    EXPECT_EQ(f->Font()->Size(), 12);  // 8 points
    EXPECT_EQ(panel->Font()->Size(), 12);
    EXPECT_TRUE(panel->ParentFont());
    EXPECT_EQ(list->Font()->Size(), 18);  // 12 points
    // ItemHeight 13 times 1.5 is 19.5, read as 20. Read back at 96 DPI, 20 times 96/144 gives 13.
    EXPECT_EQ(list->ItemHeight(), 20);

    const std::string written = ComponentToText(f.get());
    EXPECT_NE(written.find("PixelsPerInch = 144"), std::string::npos) << written;
    // The written text says PixelsPerInch = 144, so reading it at 144 scales by 1 and every size
    // matches.
    TOwned<TForm> again(readAt(144, written));
    EXPECT_EQ(again->BoundsRect(), f->BoundsRect());
    EXPECT_EQ(bounds(again.get(), "B"), bounds(f.get(), "B"));
    EXPECT_EQ(again->Font()->Size(), 12);
    // Reading the same text at 96 DPI scales by 96/144 and restores the sizes of the original
    // text.
    TOwned<TForm> back(readAt(96, written));
    EXPECT_EQ(back->PixelsPerInch(), 96);
    EXPECT_EQ(back->BoundsRect(), TRect::Bounds(10, 20, 400, 300));
    EXPECT_EQ(bounds(back.get(), "B"), TRect::Bounds(150, 70, 40, 20));
    EXPECT_EQ(back->Font()->Size(), 8);
    EXPECT_EQ(As<TListBox>(back->FindComponent("L"))->ItemHeight(), 13);
}

TEST_F(FormResources, ColoursAreStoredByNameWhenTheyHaveOne)
{
    struct {
        TColor Color;
        const char* Text;
    } cases[] = {{clRed, "clRed"},
                 {clBtnFace, "clBtnFace"},
                 {clNone, "clNone"},
                 {clInfoBk, "clInfoBk"},
                 {TColor(0x00F0E0D0), "$00F0E0D0"}};
    for (auto& c : cases) {
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color) << c.Text;
    }
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    // Plain decimal numbers are accepted, and 255 equals clRed. An unknown name throws
    // EConvertError here, but EReadError when it appears inside form text.
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_THROW(StringToColor("clRedish"), EConvertError);

    TOwned<TPanel> p(Create<TPanel>(nullptr));
    // Names are read regardless of case ('clyellow'). The decimal Font.Color 16711680 reads as
    // clBlue and is written back by name.
    ReadComponentFromText("object P: TPanel\n  Color = clyellow\n  Font.Color = 16711680\nend\n", p.get());
    EXPECT_EQ(p->Color(), clYellow);
    EXPECT_EQ(p->Font()->Color(), clBlue);
    EXPECT_NE(ComponentToText(p.get()).find("Font.Color = clBlue"), std::string::npos);
    EXPECT_THROW(ReadComponentFromText("object P: TPanel\n  Color = clNoSuch\nend\n", p.get()), EReadError);
}

}  // namespace
}  // namespace dcs
