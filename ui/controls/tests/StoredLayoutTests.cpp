/*
 * Checks that smooth controls built in code survive the text form: each test sets properties,
 * writes the form with ComponentToText, reads the text into a fresh form with
 * ReadComponentFromText and compares the result. The first test compares properties, and which
 * default alignments are left out of the text. The second changes the reported screen DPI from 96
 * to 144 between writing and reading, so stored lengths and fonts come back times 1.5. The third
 * runs a table of placing functions, one per control class, and requires the same text when it is
 * written again and the same painted pixels. PictureFile supplies real encoded bytes for the
 * picture properties.
 */
#include "ControlFixture.h"

#include "platform/classes/TextForm.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImageFormats.h"
#include "platform/win/PlatformFacts.h"
#include "ui/controls/SmoothButton.h"
#include "ui/controls/SmoothLabel.h"
#include "ui/controls/SmoothLedLabel.h"
#include "ui/controls/SmoothPanel.h"
#include "ui/controls/SmoothTabPage.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/controls/SmoothToggleButton.h"
#include "ui/controls/SmoothTrackBar.h"

#include <functional>

namespace dcs::smooth::test {
namespace {

using StoredLayout = ControlTest;

// A form holding one control of each kind, set away from the defaults, read back.
TEST_F(StoredLayout, ControlsComeBackFromTheirText)
{
    TOwned<TForm> f(Create<TForm>(nullptr));
    f->SetName("Form1");
    // All the controls share the form's top-left corner; only their stored properties matter here.
    auto* bar = Place<TSmoothTrackBar>(f.get(), TRect::Bounds(0, 0, 90, 250));
    bar->SetName("tbPlate");
    bar->SetMaximum(200);
    bar->SetPosition(150);
    bar->SetStep(5);
    bar->SetDirection(dHorizontal);
    auto* led = Place<TSmoothLedLabel>(f.get(), TRect::Bounds(0, 0, 90, 40));
    led->SetName("ledTime");
    led->Caption()->SetFormat("00:00");
    led->Caption()->SetValue(1459);
    led->Caption()->SetGradientType(gtSolid);
    auto* label = Place<TSmoothLabel>(f.get(), TRect::Bounds(0, 0, 90, 40));
    label->SetName("lblTitle");
    label->Caption()->SetText("Essentials");
    label->Caption()->SetLocation(label::plTopLeft);
    label->Caption()->Font()->SetSize(14);
    auto* toggle = Place<TSmoothToggleButton>(f.get(), TRect::Bounds(0, 0, 90, 40));
    toggle->SetName("tg1");
    toggle->SetCaption("Preset 1");
    toggle->SetGroupIndex(3);
    toggle->SetAllowAllUp(false);
    auto* button = Place<TSmoothButton>(f.get(), TRect::Bounds(0, 0, 90, 40));
    button->SetName("btnStart");
    button->SetCaption("Start");
    button->SetColor(0x00FF00);
    // Alignment and PictureAlignment are plain fields, assigned directly rather than through
    // setters.
    button->Appearance()->Alignment = taLeftJustify;
    button->Appearance()->PictureAlignment = taCenter;

    const std::string text = ComponentToText(f.get());
    TOwned<TForm> g(Create<TForm>(nullptr));
    ReadComponentFromText(text, g.get());
    auto* bar2 = dynamic_cast<TSmoothTrackBar*>(g->FindComponent("tbPlate"));
    auto* led2 = dynamic_cast<TSmoothLedLabel*>(g->FindComponent("ledTime"));
    auto* label2 = dynamic_cast<TSmoothLabel*>(g->FindComponent("lblTitle"));
    auto* toggle2 = dynamic_cast<TSmoothToggleButton*>(g->FindComponent("tg1"));
    auto* button2 = dynamic_cast<TSmoothButton*>(g->FindComponent("btnStart"));
    ASSERT_TRUE(bar2 && led2 && label2 && toggle2 && button2) << text;
    EXPECT_EQ(bar2->Maximum(), 200);
    EXPECT_EQ(bar2->Position(), 150) << "the range is read before the position";
    EXPECT_EQ(bar2->Step(), 5);
    EXPECT_EQ(bar2->Direction(), dHorizontal);
    EXPECT_EQ(led2->Caption()->Format(), "00:00");
    EXPECT_EQ(led2->Caption()->Value(), 1459);
    EXPECT_EQ(led2->Caption()->GradientType(), gtSolid);
    EXPECT_EQ(label2->Caption()->Text(), "Essentials");
    // The shadow's text is never set in code, yet it reads back equal to the caption's.
    EXPECT_EQ(label2->CaptionShadow()->Text(), "Essentials");
    EXPECT_EQ(label2->Caption()->Location(), label::plTopLeft);
    EXPECT_EQ(label2->Caption()->Font()->Size(), 14);
    EXPECT_EQ(toggle2->Caption(), "Preset 1");
    EXPECT_EQ(toggle2->GroupIndex(), 3);
    EXPECT_FALSE(toggle2->AllowAllUp());
    EXPECT_EQ(button2->Caption(), "Start");
    EXPECT_EQ(button2->Color(), 0x00FF00);
    EXPECT_EQ(button2->Appearance()->Alignment, taLeftJustify);
    // The toggle's face is left untouched, so these two checks read the defaults it gets with no
    // stored alignment lines.
    EXPECT_EQ(toggle2->Appearance()->Alignment, taCenter) << "a glass face stored without its alignment is centred";
    EXPECT_EQ(button2->Appearance()->PictureAlignment, taCenter);
    EXPECT_EQ(toggle2->Appearance()->PictureAlignment, taRightJustify) << "its picture right-justified";
    // Centred text and a right-justified picture are the defaults the stored windows leave
    // out: only the face set otherwise writes its alignments.
    EXPECT_EQ(text.find("Appearance.Alignment = "), text.rfind("Appearance.Alignment = taLeftJustify")) << text;
    EXPECT_EQ(text.find("Appearance.PictureAlignment = "), text.rfind("Appearance.PictureAlignment = taCenter"))
        << text;
}

// Made at 96 DPI and read on a 144 DPI screen, the controls' own lengths and fonts come up
// one and a half times their size with the window's: a label's caption fonts and shadow
// offset, a button's face font of its own (a face following its parent's takes the
// window's), the tab strip's height and spacing and a tab's caption font.
TEST_F(StoredLayout, OwnLengthsAndFontsScaleWithAStoredWindow)
{
    TOwned<TForm> f(Create<TForm>(nullptr));
    f->SetName("Form1");
    // Window font 8 at 96 DPI: the follower, which takes its parent's font, expects 8 × 1.5 = 12
    // after the read.
    f->Font()->SetSize(8);
    auto* label = Place<TSmoothLabel>(f.get(), TRect::Bounds(0, 0, 90, 40));
    label->SetName("lblTitle");
    label->Caption()->Font()->SetSize(14);
    label->CaptionShadow()->Font()->SetSize(14);
    label->SetCaptionShadowOffsetLeft(2);
    auto* own = Place<TSmoothButton>(f.get(), TRect::Bounds(0, 50, 90, 40));
    own->SetName("btnOwn");
    own->Appearance()->Font()->SetSize(10);
    auto* follower = Place<TSmoothToggleButton>(f.get(), TRect::Bounds(0, 100, 90, 40));
    follower->SetName("tgFollower");
    auto* pager = Place<TSmoothTabPager>(f.get(), TRect::Bounds(100, 0, 280, 200));
    pager->SetName("Pager");
    pager->TabSettings()->SetHeight(40);
    pager->TabSettings()->SetSpacing(8);
    auto* page = Create<TSmoothTabPage>(f.get());
    page->SetName("pgOne");
    page->SetSmoothTabPager(pager);
    page->SetCaption("One");
    page->TabAppearance()->Appearance()->Font()->SetSize(9);
    ASSERT_FALSE(own->ParentFont());
    ASSERT_TRUE(follower->ParentFont());
    const std::string text = ComponentToText(f.get());

    // Set after the text is written and before the second form is made, so the reader sees 144
    // DPI, a factor of 1.5 over the 96 the text was made at.
    TPlatformFacts facts;
    facts.DpiX = facts.DpiY = 144;
    SetPlatformFacts(facts);
    TOwned<TForm> g(Create<TForm>(nullptr));
    ReadComponentFromText(text, g.get());
    auto* label2 = dynamic_cast<TSmoothLabel*>(g->FindComponent("lblTitle"));
    auto* own2 = dynamic_cast<TSmoothButton*>(g->FindComponent("btnOwn"));
    auto* follower2 = dynamic_cast<TSmoothToggleButton*>(g->FindComponent("tgFollower"));
    auto* pager2 = dynamic_cast<TSmoothTabPager*>(g->FindComponent("Pager"));
    auto* page2 = dynamic_cast<TSmoothTabPage*>(g->FindComponent("pgOne"));
    ASSERT_TRUE(label2 && own2 && follower2 && pager2 && page2) << text;
    // 14 × 1.5 = 21 for both the caption and shadow fonts, and the shadow's left offset becomes 2
    // × 1.5 = 3.
    EXPECT_EQ(label2->Caption()->Font()->Size(), 21);
    EXPECT_EQ(label2->CaptionShadow()->Font()->Size(), 21);
    EXPECT_EQ(label2->CaptionShadowOffsetLeft(), 3);
    // The top offset is not set in code; 2 is the value it reads back as after scaling.
    EXPECT_EQ(label2->CaptionShadowOffsetTop(), 2);
    // The face's own font: 10 × 1.5 = 15.
    EXPECT_EQ(own2->Appearance()->Font()->Size(), 15);
    EXPECT_EQ(follower2->Appearance()->Font()->Size(), 12);
    // Tab height 40 × 1.5 = 60 and spacing 8 × 1.5 = 12; the tab rectangle checked below must use
    // the scaled height.
    EXPECT_EQ(pager2->TabSettings()->Height(), 60);
    EXPECT_EQ(pager2->TabSettings()->Spacing(), 12);
    EXPECT_EQ(page2->TabAppearance()->Appearance()->Font()->Size(), 14);  // 13.5 rounded up
    EXPECT_EQ(pager2->GetTabRect(0).Height(), 60);
}

// A picture file of a few pixels in the format of the encoder given.
std::vector<uint8_t> PictureFile(const TGUID& AEncoder, uint32_t AColor)
{
    // 12 × 10 pixels, 120 in all, filled with AColor except index 5, the sixth pixel of the first
    // row.
    imaging::TDecodedImage image;
    image.Width = 12;
    image.Height = 10;
    image.Pixels.assign(120, AColor);
    image.Pixels[5] = 0xFF000000u;
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT, since this helper returns a value; on failure the test goes on
    // with whatever bytes came back.
    EXPECT_EQ(imaging::EncodeImage(image, AEncoder, bytes), imaging::TCodecResult::Ok);
    return bytes;
}

// Name serves both as the trace label and as the class name the control read back must have.
struct TStoredClass {
    const char* Name;
    // Places the control (and what it holds) on the form, away from its defaults.
    std::function<void(ControlTest&, TForm*)> Place;
};

// Every smooth control class with its sub-objects set away from their defaults: written to
// the text form, read into a new window and written again it gives the same text, and
// the two windows paint the same pixels. Pictures keep their file bytes.
TEST_F(StoredLayout, EachControlClassReadsBackToItsTextAndPaintsTheSame)
{
    // Two encodings, PNG and JPEG, so picture properties are stored and read in different file
    // formats; the lambdas that load them capture by reference.
    const std::vector<uint8_t> png = PictureFile(imaging::EncoderClsidPNG, 0xFF20C040u);
    const std::vector<uint8_t> jpeg = PictureFile(imaging::EncoderClsidJPEG, 0xFFC04020u);
    const TStoredClass classes[] = {
        {"TSmoothTrackBar",
         [](ControlTest& T, TForm* F) {
             auto* b = T.Place<TSmoothTrackBar>(F, TRect::Bounds(10, 10, 260, 60));
             b->SetName("Bar");
             b->SetDirection(dHorizontal);
             b->SetBounds(10, 10, 260, 60);
             b->SetMinimum(5);
             b->SetMaximum(30);
             b->SetStep(5);
             b->SetPosition(15);
             b->SetValueFormat("%g");
             b->SetGlowAnimation(false);
             b->Fill()->SetColor(0x203040);
             b->Fill()->SetRounding(6);
             b->ProgressFill()->SetColor(0x30C030);
             b->ProgressFill()->SetColorMirror(0x208020);
             b->ThumbFill()->SetBorderColor(clRed);
             b->ProgressFont()->SetColor(clWhite);
         }},
        {"TSmoothToggleButton",
         [&](ControlTest& T, TForm* F) {
             auto* t = T.Place<TSmoothToggleButton>(F, TRect::Bounds(10, 10, 200, 60));
             t->SetName("Toggle");
             t->SetCaption("High");
             t->SetDown(true);
             t->SetColor(0x80C0FF);
             t->PictureDown()->LoadFromBytes(png);
             t->Picture()->LoadFromBytes(jpeg);
             t->Appearance()->SetRounding(4);
             t->Appearance()->Layout = blPictureRight;
             // Style is a bit set, so fsBold is passed as the bit it selects.
             t->Appearance()->Font()->SetStyle(1u << fsBold);
             t->Status()->SetVisible(true);
             t->Status()->SetCaption("3");
             t->Status()->Appearance()->Fill()->SetColor(clRed);
         }},
        {"TSmoothButton",
         [&](ControlTest& T, TForm* F) {
             auto* b = T.Place<TSmoothButton>(F, TRect::Bounds(10, 10, 200, 70));
             b->SetName("Button");
             b->SetCaption("Start");
             b->SetColor(0x40A040);
             b->Picture()->LoadFromBytes(png);
             b->Appearance()->SetRounding(12);
             b->Appearance()->Font()->SetColor(clWhite);
             b->Status()->SetVisible(true);
             b->Status()->SetCaption("9");
             b->OfficeHint()->Title = "Starts";
         }},
        {"TSmoothLedLabel",
         [](ControlTest& T, TForm* F) {
             auto* l = T.Place<TSmoothLedLabel>(F, TRect::Bounds(10, 10, 160, 50));
             l->SetName("Led");
             l->Fill()->SetColor(clBlack);
             l->Fill()->SetColorTo(0x404040);
             l->Caption()->SetFormat("00:00");
             l->Caption()->SetValue(1459);
             l->Caption()->SetColorStart(clLime);
             l->Caption()->SetColorOffOpacity(60);
         }},
        {"TSmoothLabel",
         [&](ControlTest& T, TForm* F) {
             auto* l = T.Place<TSmoothLabel>(F, TRect::Bounds(10, 10, 250, 50));
             l->SetName("Heading");
             l->SetTransparent(false);
             l->Fill()->SetColor(0xF0E0D0);
             l->Fill()->SetRounding(8);
             l->Caption()->SetText("Detox/Recovery");
             l->Caption()->Font()->SetSize(16);
             l->Caption()->SetGradientType(gtTexture);
             l->Caption()->Picture()->LoadFromBytes(png);
         }},
        {"TSmoothPanel",
         [&](ControlTest& T, TForm* F) {
             auto* p = T.Place<TSmoothPanel>(F, TRect::Bounds(10, 10, 240, 110));
             p->SetName("Frame");
             p->Fill()->SetColor(clWhite);
             p->Fill()->SetColorTo(0xF0F0F0);
             p->Fill()->SetBorderColor(clBlack);
             p->Fill()->SetRounding(10);
             p->Fill()->SetShadowOffset(6);
             p->Fill()->SetGlow(gmRadial);
             p->Caption()->SetText("Panel");
             p->Caption()->SetColorStart(0x204080);
             p->Caption()->Font()->SetSize(14);
             // The caption painted with its picture: without it, no text at all.
             p->Caption()->SetGradientType(gtTexture);
             p->Caption()->Picture()->LoadFromBytes(png);
         }},
        {"TSmoothTabPager",
         [](ControlTest& T, TForm* F) {
             auto* pager = T.Place<TSmoothTabPager>(F, TRect::Bounds(0, 0, 280, 200));
             pager->SetName("Pager");
             pager->SetTabPosition(tpTopLeft);
             pager->TabSettings()->SetHeight(30);
             for (const char* name : {"One", "Two"}) {
                 // Pages are created owned by the form rather than placed, and are joined to the
                 // pager through SetSmoothTabPager.
                 auto* page = Create<TSmoothTabPage>(F);
                 page->SetName(std::string("pg") + name);
                 page->SetSmoothTabPager(pager);
                 page->SetCaption(name);
                 page->PageAppearance()->SetColor(0xE0F0FF);
                 page->TabAppearance()->SetColor(0x80FF80);
                 page->TabAppearance()->Appearance()->SetRounding(3);
             }
             // The second page is made active, so the stored active page is not the first one.
             pager->SetActivePage(pager->GetSmoothTabPages(1));
         }},
    };
    for (const TStoredClass& c : classes) {
        SCOPED_TRACE(c.Name);
        TOwned<TForm> f(Create<TForm>(nullptr));
        f->SetName("Form1");
        // Only f is sized in code; g takes its size from the text, and the pixel loop below walks
        // f's client area over both windows.
        f->SetBounds(0, 0, 300, 240);
        c.Place(*this, f.get());
        const std::string text = ComponentToText(f.get());
        TOwned<TForm> g(Create<TForm>(nullptr));
        ReadComponentFromText(text, g.get());
        // Reading and then writing must reproduce the text exactly, which holds only if each
        // stored property is read back.
        EXPECT_EQ(ComponentToText(g.get()), text);
        // Components(0) is the first component created on f, the control the lambda placed and
        // named; ASSERT ends the test if the new window lacks it.
        ASSERT_NE(g->FindComponent(f->Components(0)->Name()), nullptr);
        EXPECT_EQ(g->FindComponent(f->Components(0)->Name())->ClassName(), c.Name);
        f->Show();
        g->Show();
        Paint(f.get());
        Paint(g.get());
        // Counts the pixels that differ between the two windows; any difference at all fails.
        int differing = 0;
        for (int y = 0; y < f->ClientHeight(); ++y)
            for (int x = 0; x < f->ClientWidth(); ++x)
                differing += Px(f.get(), x, y) != Px(g.get(), x, y);
        EXPECT_EQ(differing, 0);
        // Saves the read window's image under a name built from the class, one file per case.
        DumpPng(g.get(), std::string("stored-") + c.Name);
    }
}

}  // namespace
}  // namespace dcs::smooth::test
