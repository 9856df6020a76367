// Handlers a stored form binds to the change events of the smooth controls' parts run
// beside the controls' own hooks: the handler is called and the control still repaints.
#include "ControlFixture.h"

#include "platform/classes/TextForm.h"
#include "platform/gdiplus/MemoryStream.h"
#include "ui/controls/ImageEncoders.h"
#include "ui/controls/SmoothButton.h"
#include "ui/controls/SmoothLabel.h"
#include "ui/controls/SmoothLedLabel.h"
#include "ui/controls/SmoothPanel.h"
#include "ui/controls/SmoothTabPage.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/controls/SmoothToggleButton.h"

#include <functional>

namespace dcs::smooth::test {
namespace {

// Log shared by every handler below, kept in a function-local static so the lambdas need no
// capture; the cases clear it before each action, so the expected list names only what that action
// fired.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> h;
    return h;
}

// Records the sender's class name, so an expectation names the part that fired, such as
// "TGDIPFill", rather than the control; the cast assumes each sender is a TManagedObject.
std::string ClassOf(TObject* S) { return static_cast<TManagedObject*>(S)->ClassName(); }

// The handlers the stored form names; each says whom it heard.
class TEventsForm : public TForm {
    DCS_CLASS(TEventsForm, TForm)

    explicit TEventsForm(TComponent* AOwner) : TForm(AOwner)
    {
        // These names are the ones the stored text assigns, as in "Fill.OnChange = Changed"; they
        // are registered in the constructor, so they exist before ReadComponentFromText resolves
        // them.
        RegisterMethod("Changed", TNotifyEvent([](TObject* S) { Heard().push_back(ClassOf(S)); }));
        RegisterMethod("Cleared", TNotifyEvent([](TObject* S) { Heard().push_back("cleared " + ClassOf(S)); }));
        RegisterMethod("FontChanged", TNotifyEvent([](TObject*) { Heard().push_back("font"); }));
        // Leaves the bool untouched, so the owner's own answer on whether the font is stored
        // stands; the check after the cases expects exactly one "stored?" from one write.
        RegisterMethod("FontStored", TFontStoredEvent([](TObject*, bool&) { Heard().push_back("stored?"); }));
    }
};

// Handlers are bound by dotted paths into sub-objects; the toggle binds only its badge's OnChange,
// and the panel and label captions are bound although the cases expect them never to fire.
const char* const kForm = R"(object EventsForm: TEventsForm
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  ClientHeight = 240
  ClientWidth = 320
  object pnl: TSmoothPanel
    Left = 0
    Top = 0
    Width = 100
    Height = 60
    Caption.OnChange = Changed
    Fill.Picture.OnClear = Cleared
    Fill.OnChange = Changed
  end
  object btn: TSmoothButton
    Left = 110
    Top = 0
    Width = 90
    Height = 40
    Caption = 'Go'
    Appearance.OnChange = Changed
    Appearance.OnFontChange = FontChanged
    Appearance.OnIsFontStored = FontStored
    Status.Caption = '3'
    Status.Appearance.OnChange = Changed
    Status.OnChange = Changed
  end
  object tg: TSmoothToggleButton
    Left = 110
    Top = 50
    Width = 90
    Height = 40
    Caption = 'On'
    Status.Caption = '5'
    Status.OnChange = Changed
  end
  object lbl: TSmoothLabel
    Left = 210
    Top = 0
    Width = 100
    Height = 40
    Caption.Text = 'Lbl'
    Caption.OnChange = Changed
  end
  object led: TSmoothLedLabel
    Left = 210
    Top = 50
    Width = 100
    Height = 40
    Caption.OnChange = Changed
  end
  object pgr: TSmoothTabPager
    Left = 0
    Top = 100
    Width = 200
    Height = 100
    object pg1: TSmoothTabPage
      Caption = 'One'
      TabSmoothTabPager = pgr
      TabAppearance.OnChange = Changed
    end
  end
end
)";

using StoredEvents = ControlTest;

TEST_F(StoredEvents, BoundHandlersRunAndTheControlsStillRepaint)
{
    auto* form = Create<TEventsForm>(nullptr);
    // Reads the text into the form already created, so its registered methods are there to bind;
    // the controls are found by name afterwards.
    ReadComponentFromText(kForm, form);
    form->Show();
    // Painted once before acting, so the pixels captured for each case come from a drawn form.
    Paint(form);
    auto* pnl = dynamic_cast<TSmoothPanel*>(form->FindComponent("pnl"));
    auto* btn = dynamic_cast<TSmoothButton*>(form->FindComponent("btn"));
    auto* tg = dynamic_cast<TSmoothToggleButton*>(form->FindComponent("tg"));
    auto* lbl = dynamic_cast<TSmoothLabel*>(form->FindComponent("lbl"));
    auto* led = dynamic_cast<TSmoothLedLabel*>(form->FindComponent("led"));
    auto* pg1 = dynamic_cast<TSmoothTabPage*>(form->FindComponent("pg1"));
    ASSERT_TRUE(pnl && btn && tg && lbl && led && pg1);
    // The form written back after reading, used both to find the bindings again and as the
    // reference text for a second read.
    const std::string written = ComponentToText(form);
    // Each object's own lines, up to the next object.
    auto linesOf = [&](const std::string& Object) {
        // Slices from "object pnl:" up to the next "object " line, so pnl's slice ends where btn's
        // starts and pg1's runs to the end; an absent object gives an empty string, which fails
        // the find below.
        const size_t at = written.find("object " + Object + ":");
        return at == std::string::npos ? std::string() : written.substr(at, written.find("object ", at + 1) - at);
    };
    for (auto [object, line] : {std::pair {"pnl", "Caption.OnChange = Changed"},
                                {"pnl", "Fill.Picture.OnClear = Cleared"},
                                {"pnl", "Fill.OnChange = Changed"},
                                {"btn", "Appearance.OnIsFontStored = FontStored"},
                                {"btn", "Status.Appearance.OnChange = Changed"},
                                {"lbl", "Caption.OnChange = Changed"},
                                {"led", "Caption.OnChange = Changed"},
                                {"pg1", "TabAppearance.OnChange = Changed"}})
        EXPECT_NE(linesOf(object).find(line), std::string::npos) << object << " " << line << " written back";
    // A four-space indent marks a child object's property; at this point the button's face still
    // follows its parent's font, so no Appearance.Font lines are written.
    EXPECT_EQ(written.find("\n    Appearance.Font."), std::string::npos) << "the parent's font is not stored";
    {
        // A second window read from the written text must write it again unchanged; TOwned frees
        // it at the end of this block.
        TOwned<TEventsForm> again(Create<TEventsForm>(nullptr));
        ReadComponentFromText(written, again.get());
        EXPECT_EQ(ComponentToText(again.get()), written);
    }

    // An 8 by 8 bitmap cleared to one colour and saved as PNG into memory, giving file bytes for
    // the picture cases.
    const std::vector<uint8_t> png = [] {
        TGPBitmap b(8, 8);
        TGPGraphics(&b).Clear(0xFF00FF00);
        TGUID clsid;
        EncoderClsidForType(itPNG, clsid);
        IntfPtr<gdiplus::TMemoryIStream> s(new gdiplus::TMemoryIStream);
        b.Save(s.Get(), clsid);
        return s->Bytes();
    }();
    // Control is the one whose bounds are compared, Act is the change and Heard is the exact log
    // expected, in order; the tab case compares the pager's area because the tab is drawn on the
    // pager.
    const struct {
        const char* Name;
        TControl* Control;
        std::function<void()> Act;
        std::vector<std::string> Heard;
    } cases[] = {
        {"fill", pnl, [&] { pnl->Fill()->SetColor(clRed); }, {"TGDIPFill"}},
        {"fill picture", pnl, [&] { pnl->Fill()->Picture()->LoadFromBytes(png); }, {"TGDIPFill"}},
        {"fill picture cleared",
         pnl,
         [&] { pnl->Fill()->Picture()->Assign(nullptr); },
         {"TGDIPFill", "cleared TSmGDIPPicture"}},
        {"panel caption (never fired)", pnl, [&] { pnl->Caption()->SetText("Hi"); }, {}},
        {"label caption (never fired)", lbl, [&] { lbl->Caption()->SetText("Hi"); }, {}},
        {"LED label caption", led, [&] { led->Caption()->SetValue(88); }, {"TSmoothLedLabelCaption"}},
        {"button face", btn, [&] { btn->Appearance()->SetSimpleLayout(true); }, {"TGDIPButton"}},
        {"button font", btn, [&] { btn->Appearance()->Font()->SetColor(clRed); }, {"TGDIPButton", "font"}},
        {"button badge", btn, [&] { btn->Status()->SetVisible(true); }, {"TSmoothButtonStatus"}},
        {"button badge look",
         btn,
         [&] { btn->Status()->Appearance()->Fill()->SetColor(clBlue); },
         {"TSmoothButtonStatus", "TGDIPStatus"}},
        {"toggle badge", tg, [&] { tg->Status()->SetVisible(true); }, {"TSmoothToggleButtonStatus"}},
        {"tab", pg1->SmoothTabPager(), [&] { pg1->TabAppearance()->SetColor(clRed); }, {"TSmoothTabAppearance"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // BoundsRect is in the form's client coordinates, the same ones Px reads, so before holds
        // the control's pixels row by row.
        const TRect r = k.Control->BoundsRect();
        std::vector<uint32_t> before;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                before.push_back(Px(form, x, y));
        // Cleared after the capture and before acting, so the log holds only what Act and the
        // following paint fired.
        Heard().clear();
        k.Act();
        Paint(form);
        EXPECT_EQ(Heard(), k.Heard);
        bool repainted = false;
        // i walks before in the same row-major order it was filled in; a single changed pixel
        // counts as a repaint.
        for (int y = r.Top, i = 0; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x, ++i)
                repainted |= Px(form, x, y) != before[size_t(i)];
        EXPECT_TRUE(repainted);
    }

    // The owner's font hook acted beside the handler: the face has a font of its own now,
    // which the owner says is to be stored and the bound handler was asked about.
    EXPECT_FALSE(btn->ParentFont());
    Heard().clear();
    EXPECT_NE(ComponentToText(form).find("Appearance.Font.Color = clRed"), std::string::npos);
    EXPECT_EQ(Heard(), std::vector<std::string> {"stored?"});

    // The clipboard carries the fill's look, not the handler bound in this window.
    pnl->Fill()->SaveToClipBoard();
    // A fresh fill with no owner or bindings; clRed comes from the first case, and the later
    // picture cases left that colour in place.
    TGDIPFill pasted;
    EXPECT_NO_THROW(pasted.LoadFromClipBoard());
    EXPECT_EQ(pasted.Color(), clRed);
}

}  // namespace
}  // namespace dcs::smooth::test
