// The two windows' stored layouts on screens of several resolutions: the stored geometry
// and fonts are scaled for the screen's DPI, once, as the layouts are read, every control
// stays inside its parent and clear of its neighbours and the headings fit their boxes;
// the looks over the pages' backgrounds; and headless screenshots of every page for people
// to look at.
#include "app/AutoSchedule.h"
#include "app/tests/PainFormFixture.h"
#include "testing/ControlTree.h"
#include "testing/ScreenFit.h"
#include "ui/controls/SmoothPanel.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ToolTips.h"
#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"
#include "platform/win/Timer.h"

#include <map>
#include <set>

namespace dcs {
namespace {

struct TPlaced {
    TWinControl* Parent;
    TRect Bounds;
};

// Every control of the window by name, with its parent and bounds.
std::map<std::string, TPlaced> Placements(TWinControl& AWindow)
{
    std::map<std::string, TPlaced> r;
    apptest::ForEachControl(AWindow, [&](TControl* C, TWinControl* P) { r[C->Name()] = {P, C->BoundsRect()}; });
    return r;
}

// The pairs of controls of one parent whose rectangles share pixels.
std::set<std::pair<std::string, std::string>> Overlaps(const std::map<std::string, TPlaced>& AControls)
{
    std::set<std::pair<std::string, std::string>> r;
    for (auto a = AControls.begin(); a != AControls.end(); ++a)
        for (auto b = std::next(a); b != AControls.end(); ++b)
            if (a->second.Parent == b->second.Parent && !a->second.Bounds.Intersect(b->second.Bounds).IsEmpty())
                r.insert({a->first, b->first});
    return r;
}

class WindowLayout : public apptest::PainFormTest {
protected:
    void TearDown() override
    {
        apptest::PainFormTest::TearDown();
        ResetPlatformFacts();
    }
    // On a screen that holds the windows at every resolution tried: on a smaller one they
    // are enlarged only as far as it holds them.
    void OpenAt(int ADpi)
    {
        TPlatformFacts facts;
        facts.Screen = {2880, 1620};
        facts.WorkArea = {0, 0, 2880, 1580};
        facts.DpiX = facts.DpiY = ADpi;
        SetPlatformFacts(facts);
        MakeBoth(false);
    }
    void Close()
    {
        Free(Pain);
        Pain = Form2 = nullptr;
        Free(Form);
        Form = Form1 = nullptr;
    }
    void Show()
    {
        Form->Show();
        Pain->Show();
        App->ProcessMessages();
    }
    void Shoot(TCustomForm* AWindow, const std::string& AName)
    {
        std::filesystem::create_directories(DCS_SCREENSHOTS);
        AWindow->PaintNow();
        EXPECT_TRUE(AWindow->Backbuffer().SavePng(std::string(DCS_SCREENSHOTS) + "/" + AName + ".png")) << AName;
    }
};

// At each resolution the stored geometry and fonts are corrected when the layouts are
// read (the fonts of 8 points by trunc(8 / (96 / DPI) + 0.5), the audio slider's left
// edge of 1114 likewise, the ratio a double: 1114 / 0.8 falls just short of 1392.5), and
// once shown no control leaves its parent's client area or runs
// into a neighbour it was clear of at 96 DPI. The pages are shot at 96 and 120 DPI.
TEST_F(WindowLayout, EachResolutionKeepsEveryControlInsideItsParentAndClearOfItsNeighbours)
{
    const struct {
        int Dpi;
        int FontSize;
        int AudioLeft;
        bool Shots;
    } resolutions[] = {{96, 8, 1114, true}, {92, 8, 1068, false}, {120, 10, 1392, true}, {144, 12, 1671, false}};
    std::set<std::pair<std::string, std::string>> clearAt96[2];
    for (const auto& r : resolutions) {
        SCOPED_TRACE(std::to_string(r.Dpi) + " DPI");
        OpenAt(r.Dpi);
        EXPECT_EQ(Form->Font()->Size(), r.FontSize);
        EXPECT_EQ(Pain->Font()->Size(), r.FontSize);
        EXPECT_EQ(Pain->Label4->Font()->Size(), r.FontSize) << "a font of its own";
        TSmoothTrackBar* audio = Form->PresetPages[ppEssentials].Audio;
        EXPECT_EQ(audio->Left(), r.AudioLeft);
        const auto& records = Form->FormResizer1->Ctrls();
        const auto record =
            std::find_if(records.begin(), records.end(), [](const TCtrlInfo& I) { return I.Name == "tbAudio"; });
        ASSERT_NE(record, records.end()) << "the resizer recorded the stored control";
        EXPECT_EQ(record->Left, r.AudioLeft);

        if (r.Dpi == 96) {
            apptest::ExpectCaptionsFit(*Form);
            apptest::ExpectCaptionsFit(*Pain);
        }
        Show();
        // The faces' caption fonts follow the window's, as the labels' do.
        EXPECT_EQ(Form->PresetToggleButtons[0]->Appearance()->Font()->Size(), Form->Font()->Size());
        EXPECT_EQ(Form->btnSXStart->Appearance()->Font()->Size(), Form->Font()->Size());
        TCustomForm* windows[] = {Form, Pain};
        for (int w = 0; w < 2; ++w) {
            const auto placed = Placements(*windows[w]);
            for (const auto& [name, p] : placed) {
                const TRect client {0, 0, p.Parent->ClientWidth(), p.Parent->ClientHeight()};
                EXPECT_EQ(client.Intersect(p.Bounds), p.Bounds)
                    << name << " at " << p.Bounds.Left << "," << p.Bounds.Top << " " << p.Bounds.Width() << "x"
                    << p.Bounds.Height() << " in " << p.Parent->Name();
            }
            const auto overlaps = Overlaps(placed);
            if (r.Dpi == 96)
                clearAt96[w] = overlaps;
            for (const auto& pair : overlaps) {
                // Rounded to the screen's DPI and then rescaled by the first show's one
                // pixel of growth, controls that touched may share one row of pixels.
                const TRect shared = placed.at(pair.first).Bounds.Intersect(placed.at(pair.second).Bounds);
                if (r.Dpi != 96 && (shared.Width() <= 1 || shared.Height() <= 1))
                    continue;
                EXPECT_TRUE(clearAt96[w].count(pair)) << pair.first << " runs into " << pair.second;
            }
        }
        if (r.Shots) {
            const std::string dpi = "dpi" + std::to_string(r.Dpi) + "-";
            Form->pgExit->OnShow = nullptr;  // showing it would end the program
            for (int i = 0; i < Form->pgr1->SmoothTabPageCount(); ++i) {
                TSmoothTabPage* page = Form->pgr1->GetSmoothTabPages(i);
                Form->pgr1->SetActivePage(page);
                App->ProcessMessages();
                Shoot(Form, dpi + "Form1-" + page->Name());
            }
            Shoot(Pain, dpi + "Form2");
        }
        Close();
    }
}

// The rows, first to last, of a rectangle (in a control's client coordinates) that hold
// a pixel of text: dark, or coloured on the grey faces and pages. The height of the text
// as drawn.
int InkHeight(TCustomForm* AWindow, TWinControl* AIn, const TRect& ARect)
{
    AWindow->Repaint();
    AWindow->PaintNow();
    const TPoint o = AWindow->ScreenToClient(AIn->ClientToScreen(ARect.TopLeft()));
    int first = -1, last = -1;
    for (int y = 0; y < ARect.Height(); ++y)
        for (int x = 0; x < ARect.Width(); ++x) {
            const uint32_t p = AWindow->Backbuffer().Pixel(o.X + x, o.Y + y);
            const int c[3] = {int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF};
            const auto [lo, hi] = std::minmax({c[0], c[1], c[2]});
            if (hi < 0x60 || hi - lo > 0x40) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

// Stored at 96 DPI, both windows come up scaled by the screen's DPI, once: on a screen
// with room for them their client size, their controls (relative to their parents), the
// tabs and the text are 1, 1.25 and 1.5 times what they are at 96 DPI. A control may be
// a pixel off for the rounding and another for the first show's pixel of growth; a text
// is measured as drawn, its font rounded to whole points.
TEST_F(WindowLayout, BothWindowsComeUpScaledOnceByTheScreensDpi)
{
    const struct {
        int Dpi;
        double Factor;
    } resolutions[] = {{96, 1.0}, {120, 1.25}, {144, 1.5}};
    std::map<std::string, int> textAt96;
    for (const auto& r : resolutions) {
        SCOPED_TRACE(std::to_string(r.Dpi) + " DPI");
        OpenAt(r.Dpi);
        Show();
        auto expectScaled = [&](int AGot, int AAt96, const std::string& AWhat) {
            EXPECT_NEAR(AGot, AAt96 * r.Factor, 2) << AWhat;
        };
        expectScaled(Form->ClientWidth(), 1210, "main window's client width");
        expectScaled(Form->ClientHeight(), 736, "main window's client height");
        expectScaled(Pain->ClientWidth(), 1017, "Body Pain window's client width");
        expectScaled(Pain->ClientHeight(), 602, "Body Pain window's client height");
        const struct {
            TControl* Control;
            TRect At96;
        } controls[] = {
            {Form->btnSXStart, TRect::Bounds(760, 200, 240, 64)},
            {Form->PresetPages[ppEssentials].Audio, TRect::Bounds(1114, 92, 52, 520)},
            {Pain->SmoothPanel1, TRect::Bounds(640, 460, 240, 100)},
            {Pain->imHead, TRect::Bounds(440, 80, 140, 120)},
        };
        for (const auto& c : controls) {
            SCOPED_TRACE(c.Control->Name());
            expectScaled(c.Control->Left(), c.At96.Left, "left");
            expectScaled(c.Control->Top(), c.At96.Top, "top");
            expectScaled(c.Control->Width(), c.At96.Width(), "width");
            expectScaled(c.Control->Height(), c.At96.Height(), "height");
        }
        expectScaled(Form->pgr1->GetTabRect(0).Height(), 40, "tab height");

        // Text in the window's font, in a bold font of the label's own, in a heading's
        // caption font and in a tab's.
        auto* intensity = As<TControl>(Form->FindComponent("Label15"));
        auto* heading = As<TControl>(Form->FindComponent("SmoothLabel1"));
        ASSERT_TRUE(intensity && heading);
        std::map<std::string, int> text;
        text["Intensity"] = InkHeight(Form, intensity->Parent(), intensity->BoundsRect());
        text["Pain Management"] = InkHeight(Pain, Pain->Label4->Parent(), Pain->Label4->BoundsRect());
        text["Manual tab"] = InkHeight(Form, Form->pgr1, Form->pgr1->GetTabRect(1));
        Form->pgr1->SetActivePage(Form->pgGeneral);
        App->ProcessMessages();
        text["Energize"] = InkHeight(Form, heading->Parent(), heading->BoundsRect());

        // The frequency slider's hint, shown while its thumb is held: inside its frame.
        Form->pgr1->SetActivePage(Form->pgManual);
        App->ProcessMessages();
        TSmoothTrackBar* slider = Form->tbSetManFreq;
        TToolTipWindow* hint = nullptr;
        for (int i = 0; i < slider->ComponentCount(); ++i)
            hint = hint ? hint : As<TToolTipWindow>(slider->Components(i));
        ASSERT_NE(hint, nullptr);
        const auto thumb = slider->ThumbRect();
        const TPoint held = Form->ScreenToClient(
            slider->ClientToScreen({int(thumb.X + thumb.Width / 2), int(thumb.Y + thumb.Height / 2)}));
        DeliverMouse(Form->Handle(), WM_MOUSEMOVE, held);
        DeliverMouse(Form->Handle(), WM_LBUTTONDOWN, held, MK_LBUTTON);
        ASSERT_TRUE(hint->Visible());
        text["slider hint"] = InkHeight(hint, hint, {1, 1, hint->ClientWidth() - 1, hint->ClientHeight() - 1});
        DeliverMouse(Form->Handle(), WM_LBUTTONUP, held);
        App->ProcessMessages();

        // A session's end box as the program shows it, looked at while it is up.
        SetMessageBoxHook(nullptr);
        int buttonHeight = 0;
        auto* look = Create<TTimer>(Form);
        look->SetInterval(50);
        look->SetOnTimer([&](TObject*) {
            look->SetEnabled(false);
            TCustomForm* box = Screen()->ActiveForm();
            ASSERT_NE(box, nullptr);
            for (int i = 0; i < box->ControlCount(); ++i) {
                if (auto* label = As<TLabel>(box->Controls(i)))
                    text["session end box"] = InkHeight(box, box, label->BoundsRect());
                if (auto* button = As<TBitBtn>(box->Controls(i)))
                    buttonHeight = button->Height();
            }
            PostMessage(box->Handle(), WM_CLOSE, 0, 0);
        });
        Clock.Advance(50);
        EXPECT_EQ(MessageBoxW(0, AutoFinishedText, SessionFinishedCaption, MB_OK), IDOK);
        expectScaled(buttonHeight, 25, "the box's button height");
        for (const auto& [what, height] : text) {
            if (r.Dpi == 96) {
                textAt96[what] = height;
                EXPECT_GE(height, 8) << what;
            }
            const double want = textAt96[what] * r.Factor;
            EXPECT_NEAR(height, want, 1.5 + 0.06 * want) << what;
        }
        Close();
    }
}

// On the gradient pages the labels and the toggles' corners show the page behind them;
// the streaming label, opaque, shows its own fill.
TEST_F(WindowLayout, LabelsAndTogglesShowThePageBehindThemAndTheStreamingLabelItsFill)
{
    OpenAt(96);
    Show();
    Form->pgr1->SetActivePage(Form->pgGeneral);
    TSmoothTabPage* page = Form->pgGeneral;
    auto* label = As<TLabel>(Form->FindComponent("Label2"));
    TSmoothToggleButton* toggle = Form->PresetToggleButtons[0];
    TSmoothLabel* streaming = Form->PresetPages[ppEssentials].Streaming;
    ASSERT_NE(label, nullptr);
    streaming->Caption()->SetText("Streaming");
    // The pixels of a row of the control, in window coordinates.
    auto row = [this](TControl* AControl, int AY) {
        App->ProcessMessages();
        Form->PaintNow();
        const TPoint origin =
            Form->ScreenToClient(AControl->Parent()->ClientToScreen({AControl->Left(), AControl->Top()}));
        std::vector<uint32_t> pixels;
        for (int x = 0; x < AControl->Width(); ++x)
            pixels.push_back(Form->Backbuffer().Pixel(origin.X + x, origin.Y + AY));
        return pixels;
    };
    const struct {
        TControl* Control;
        int Y;
        bool ShowsPage;
    } cases[] = {
        {label, 0, true},        // above the glyphs
        {toggle, 0, true},       // across the rounded corners
        {streaming, 16, false},  // through the middle of its fill
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control->Name());
        c.Control->SetVisible(true);
        const std::vector<uint32_t> shown = row(c.Control, c.Y);
        c.Control->SetVisible(false);
        const std::vector<uint32_t> behind = row(c.Control, c.Y);
        if (c.ShowsPage) {
            // The corners: the ends of the row; the label: all of it.
            const size_t n = c.Control == toggle ? 3 : shown.size();
            for (size_t i = 0; i < n; ++i) {
                EXPECT_EQ(shown[i], behind[i]) << i;
                EXPECT_EQ(shown[shown.size() - 1 - i], behind[behind.size() - 1 - i]) << i;
            }
        } else {
            // The label's fill runs from $F0F8FF at its top to $D0E0F0 at its bottom.
            const uint32_t p = shown[4];
            EXPECT_NE(p, behind[4]);
            for (int shift : {0, 8, 16}) {
                const int v = int(p >> shift) & 0xFF;
                EXPECT_GE(v, 0xD0) << shift;
                EXPECT_LE(v, 0xFF) << shift;
            }
        }
    }
    (void)page;
}

}  // namespace
}  // namespace dcs
