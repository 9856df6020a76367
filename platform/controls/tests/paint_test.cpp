/*
 * Tests painting through the headless GUI. Each test builds a form or a bare graphic control and
 * lets Pump deliver pending paints. It then checks pixels in the form's backbuffer, or the order
 * in which WM_PAINT reaches each control. The shared sample gives known coordinates known colours:
 * a white form holding a yellow panel with a black label, plus a stretched two-colour image.
 */
#include "testing/HeadlessGui.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <cairo.h>

#include <cstdlib>
#include <stdexcept>

namespace dcs {
namespace {

using Painting = testing::HeadlessGui;

// Keeps the low 24 bits so colours compare without the top byte: 0xFFFF0000 becomes 0xFF0000.
uint32_t Rgb(uint32_t Argb) { return Argb & 0xFFFFFF; }

// A panel with a label and a 20 x 10 picture (left half red, right half blue) stretched
// over an image control.
struct TSampleForm {
    TForm* Form;
    TPanel* Panel;
    TLabel* Label;
    TImage* Image;
};

// The panel covers form pixels x 10..209, y 10..129, and the image covers x 220..279, y 20..59.
// Stretching the 20-pixel picture to 60 puts red at x 220..249 and blue at x 250..279, which the
// samples at 225, 275 and 285 rely on.
TSampleForm MakeSample(testing::HeadlessGui& Gui, TForm* F)
{
    (void)Gui;
    TSampleForm s {F, Create<TPanel>(F), Create<TLabel>(F), Create<TImage>(F)};
    F->SetColor(clWhite);
    s.Panel->SetBounds(10, 10, 200, 120);
    s.Panel->SetColor(clYellow);
    s.Panel->SetBevelOuter(bvNone);
    s.Panel->SetParent(F);
    s.Label->SetCaption("Plate Intensity");
    // Zero size here, yet the first test expects the label to be wider than 40 once painted.
    s.Label->SetBounds(10, 10, 0, 0);
    s.Label->SetParent(s.Panel);
    s.Label->Font()->SetColor(clBlack);
    TGraphic pic;
    pic.SetSize(20, 10);
    cairo_t* cr = cairo_create(pic.Surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 10, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 10, 0, 10, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    s.Image->Picture()->SetGraphic(&pic);
    s.Image->SetStretch(true);
    s.Image->SetBounds(220, 20, 60, 40);
    s.Image->SetParent(F);
    return s;
}

TEST_F(Painting, EachControlsPixelsLieWhereItsBoundsSay)
{
    TForm* f = MakeForm(300, 200);
    TSampleForm s = MakeSample(*this, f);
    Pump();
    TBackbuffer& bb = f->Backbuffer();
    ASSERT_EQ(bb.Width(), 300);
    if (const char* dir = std::getenv("DCS_PNG_DIR"))
        bb.SavePng(std::string(dir) + "/sample-form.png");
    struct {
        TPoint P;
        uint32_t Rgb;
        const char* What;
    } samples[] = {
        {{5, 5}, 0xFFFFFF, "form background"},
        {{205, 125}, 0xFFFF00, "panel corner"},
        {{150, 100}, 0xFFFF00, "panel inside"},
        {{225, 40}, 0xFF0000, "image, left half of the picture"},
        {{275, 40}, 0x0000FF, "image, right half of the picture"},
        {{285, 40}, 0xFFFFFF, "beside the image"},
    };
    for (auto& p : samples)
        EXPECT_EQ(Rgb(bb.Pixel(p.P.X, p.P.Y)), p.Rgb) << p.What;
    // The label's text: dark pixels inside its bounds on the panel, none just below.
    TRect lb = s.Label->BoundsRect().Offset(10, 10);
    // BoundsRect is relative to the panel, and the panel sits at form (10,10), so the offset above
    // gives backbuffer coordinates.
    EXPECT_GT(lb.Width(), 40);
    int dark = 0, below = 0;
    for (int y = lb.Top; y < lb.Bottom; ++y)
        for (int x = lb.Left; x < lb.Right; ++x)
            dark += Rgb(bb.Pixel(x, y)) < 0x808080;
    // The ten rows under the label still lie inside the panel, so any pixel there that isn't pure
    // yellow means text was drawn outside the label's bounds.
    for (int y = lb.Bottom; y < lb.Bottom + 10; ++y)
        for (int x = lb.Left; x < lb.Right; ++x)
            below += Rgb(bb.Pixel(x, y)) != 0xFFFF00;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(below, 0);
}

TEST_F(Painting, InvalidatingOneControlRepaintsOnlyItsRectangle)
{
    TForm* f = MakeForm(300, 200);
    TSampleForm s = MakeSample(*this, f);
    Pump();
    TBackbuffer& bb = f->Backbuffer();
    // Scribble over the whole backbuffer behind the form's back, then invalidate the
    // image alone: only the image's rectangle is restored.
    cairo_t* cr = cairo_create(bb.Surface());
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(bb.Surface());
    std::vector<std::string> painted;
    // Each wrapper records its control's class when WM_PAINT arrives from the compositor. It then
    // calls the earlier handler, captured by value, so painting still happens and the list shows
    // the paint order.
    for (TControl* c : std::initializer_list<TControl*> {f, s.Panel, s.Image, s.Label}) {
        TWndMethod old = c->WindowProc;
        c->WindowProc = [old, c, &painted](TMessage& m) {
            if (m.Msg == WM_PAINT && CurrentPaintContext())  // painted by the compositor
                painted.push_back(c->ClassName());
            old(m);
        };
    }
    s.Image->Invalidate();
    Pump();
    // The form paints the background under the image first. The panel and label don't overlap x
    // 220..279, y 20..59, so they get no paint.
    EXPECT_EQ(painted, (std::vector<std::string> {"TForm", "TImage"}));
    EXPECT_EQ(Rgb(bb.Pixel(225, 40)), 0xFF0000u);
    EXPECT_EQ(Rgb(bb.Pixel(275, 40)), 0x0000FFu);
    // These are one pixel left and right of the image's span 220..279, one row above and below its
    // 20..59, and a point on the panel. All must keep the green scribble.
    for (TPoint p : {TPoint {219, 40}, TPoint {281, 40}, TPoint {250, 19}, TPoint {250, 61}, TPoint {100, 100}})
        EXPECT_EQ(Rgb(bb.Pixel(p.X, p.Y)), 0x00FF00u) << p.X << "," << p.Y;
    // A windowed control's invalidation repaints its own window and what lies on it.
    painted.clear();
    s.Panel->Invalidate();
    Pump();
    EXPECT_EQ(painted, (std::vector<std::string> {"TForm", "TPanel", "TLabel"}));
}

// The canvas is lent for the paint alone, and taken back when the paint fails too.
TEST_F(Painting, AGraphicControlsCanvasLastsOnlyWhileItPaints)
{
    // Records the canvas it sees in Paint, and can throw so the failing path is tested too.
    struct TProbe : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        bool Fail = false;
        TCanvas* Seen = nullptr;
        void Paint() override
        {
            Seen = Canvas();
            if (Fail)
                throw std::runtime_error("paint failed");
        }
    };
    TProbe probe(nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    // WndProc is called directly with the cairo context in LParam, so no Pump is needed.
    TMessage paint {WM_PAINT, 0, reinterpret_cast<LPARAM>(cr), 0};
    for (bool fail : {false, true}) {
        probe.Fail = fail;
        probe.Seen = nullptr;
        if (fail)
            EXPECT_THROW(probe.WndProc(paint), std::runtime_error);
        else
            probe.WndProc(paint);
        // The canvas is set during Paint but null afterwards in both passes, including after the
        // exception.
        EXPECT_NE(probe.Seen, nullptr) << fail;
        EXPECT_EQ(probe.Canvas(), nullptr) << fail;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace dcs
