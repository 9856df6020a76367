/*
 * Checks TSmoothLabel and TSmoothLedLabel by painting them on a white headless form and reading
 * pixels back. InkBounds finds the box of non-background pixels. SolidLabel makes a label with
 * solid black 14-point Arial text, so its ink is predictable. The tests cover the shadow caption
 * copying the main text, which gradient types draw, word-wrapped centring, the shadow offset,
 * auto-size rounding, and saving to five image formats. ReadPng reads saved PNGs with cairo, and
 * Identify asks the external identify tool for each file's format and size, so the saved PNG can
 * be compared pixel by pixel with the screen.
 */
#include "ControlFixture.h"

#include "ui/controls/SmoothLabel.h"
#include "ui/controls/SmoothLedLabel.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace dcs::smooth::test {
namespace {

using Label = ControlTest;
// Opaque white in ARGB, the colour of an unpainted form.
constexpr uint32_t kPaper = 0xFFFFFFFF;

// The smallest rectangle of R holding every pixel that is not C (empty when none).
TRect InkBounds(TCustomForm* F, TRect R, uint32_t C)
{
    // Starts inverted (left at R.Right, top at R.Bottom) so the first ink pixel sets all four
    // sides through min and max. Right and Bottom take x + 1 and y + 1, so they are exclusive. A
    // single ink pixel at 5,7 gives {5, 7, 6, 8}.
    TRect b {R.Right, R.Bottom, R.Left, R.Top};
    bool any = false;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (F->Backbuffer().Pixel(x, y) != C) {
                any = true;
                b.Left = std::min(b.Left, x), b.Top = std::min(b.Top, y);
                b.Right = std::max(b.Right, x + 1), b.Bottom = std::max(b.Bottom, y + 1);
            }
    // With no ink it returns an empty rectangle, which callers test with IsEmpty.
    return any ? b : TRect {};
}

// Places a label with solid black 14-point Arial text of the given caption on form F.
TSmoothLabel* SolidLabel(ControlTest* T, TCustomForm* F, TRect B, const std::string& Text)
{
    auto* l = T->template Place<TSmoothLabel>(F, B);
    l->Caption()->SetGradientType(gtSolid);
    l->Caption()->SetColorStart(clBlack);
    l->Caption()->Font()->SetName("Arial");
    l->Caption()->Font()->SetSize(14);
    l->Caption()->SetText(Text);
    return l;
}

// The shadow caption copies the main text while AutoShadowCaption is on, and writing the shadow
// never touches the main caption. Once the option is off, the shadow keeps its own text.
TEST_F(Label, ShadowCaptionFollowsTheMainTextOnlyWhenAsked)
{
    TOwned<TSmoothLabel> l(Create<TSmoothLabel>(nullptr));
    int changes = 0;
    // Counts OnChange calls, so the text change can be shown to notify.
    l->OnChange = [&](TObject*) { ++changes; };
    l->Caption()->SetText("Essentials");
    EXPECT_EQ(l->CaptionShadow()->Text(), "Essentials");
    EXPECT_GE(changes, 1);
    l->CaptionShadow()->SetText("shadow");
    EXPECT_EQ(l->Caption()->Text(), "Essentials") << "the shadow never writes the main caption";
    l->SetAutoShadowCaption(false);
    l->Caption()->SetText("Sports");
    EXPECT_EQ(l->CaptionShadow()->Text(), "shadow");
    // Setting the version has no effect, and the stored version stays.
    l->SetVersion("0");
    EXPECT_EQ(l->Version(), "1.6.0.2");
}

// Radial, angle, path, none and texture captions leave the form white. The linear gradients and
// hatch, going from blue to clNone, draw only shades of blue over white.
TEST_F(Label, BrushKindsThatDrawNothingAndAMissingEndColour)
{
    TForm* f = MakeForm(300, 100);
    f->SetColor(clWhite);
    auto* l = SolidLabel(this, f, TRect::Bounds(0, 0, 280, 50), "Medical");
    const TRect area = TRect::Bounds(0, 0, 280, 50);
    Paint(f);
    EXPECT_TRUE(AnyNot(f, area, kPaper));
    // After each type change the whole label area must be back to paper white.
    for (TSmGradientType t : {gtRadial, gtAngle, gtPath, gtNone, gtTexture}) {
        l->Caption()->SetGradientType(t);
        Paint(f);
        EXPECT_FALSE(AnyNot(f, area, kPaper)) << "gradient type " << t;
    }
    // Blue to nothing: every text pixel is blue over white (red = green), no end colour.
    l->Caption()->SetColorStart(clBlue);
    l->Caption()->SetColorEnd(clNone);
    for (TSmGradientType t : {gtVertical, gtHorizontal, gtForwardDiagonal, gtBackwardDiagonal, gtHatch}) {
        l->Caption()->SetGradientType(t);
        Paint(f);
        int ink = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 280; ++x) {
                const uint32_t p = Px(f, x, y);
                ink += p != kPaper;
                // ASSERT stops at the first bad pixel, so one fault does not flood the output with
                // 14000 failures.
                ASSERT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF) << "type " << t << " at " << x << "," << y;
                ASSERT_EQ(p & 0xFF, 0xFFu);
            }
        // More than 50 inked pixels shows the text was drawn at all.
        EXPECT_GT(ink, 50) << "type " << t;
    }
}

// In a 241 by 121 label, each wrapped line centres on x 120, and the two lines together centre on
// y 60. Without wrapping, both lines start at one left edge. A surround shadow of offset 5 shifts
// the ink 5 pixels right and down, and a one-pixel-wide label paints nothing.
TEST_F(Label, WrappedCentreAlignsEachLineAndShadowedFillShiftsTheText)
{
    TForm* f = MakeForm(300, 200);
    f->SetColor(clWhite);
    auto* l = SolidLabel(this, f, TRect::Bounds(0, 0, 241, 121), "I\nWWWWWW");
    l->SetWordWrap(true);
    Paint(f);
    DumpPng(f, "label-wrapped");
    const TRect all = InkBounds(f, TRect::Bounds(0, 0, 241, 121), kPaper);
    ASSERT_FALSE(all.IsEmpty());
    // Splitting the ink at half its height separates the "I" line from the "WWWWWW" line, since
    // both lines are equally tall.
    const int mid = (all.Top + all.Bottom) / 2;
    const TRect first = InkBounds(f, TRect {0, all.Top, 241, mid}, kPaper);
    const TRect second = InkBounds(f, TRect {0, mid, 241, all.Bottom}, kPaper);
    EXPECT_NEAR((first.Left + first.Right) / 2.0, 120, 2.5);
    EXPECT_NEAR((second.Left + second.Right) / 2.0, 120, 2.5);
    EXPECT_NEAR((all.Top + all.Bottom) / 2.0, 60, 3);

    l->SetWordWrap(false);  // both lines start at the same left edge
    Paint(f);
    const TRect a = InkBounds(f, TRect {0, 0, 241, 60}, kPaper), b = InkBounds(f, TRect {0, 60, 241, 121}, kPaper);
    EXPECT_NEAR(a.Left, b.Left, 2);

    l->Caption()->SetText("Auto");
    // Turning on transparency and setting a short caption gives an unshadowed baseline to compare
    // the shadowed one against.
    l->SetTransparent(true);
    Paint(f);
    const TRect plain = InkBounds(f, TRect::Bounds(0, 0, 241, 121), kPaper);
    l->Fill()->SetShadowType(stSurround);
    l->Fill()->SetShadowOffset(5);
    Paint(f);
    const TRect shifted = InkBounds(f, TRect::Bounds(0, 0, 241, 121), kPaper);
    // Both the left and top ink edges move by exactly the shadow offset.
    EXPECT_EQ(shifted.Left, plain.Left + 5);
    EXPECT_EQ(shifted.Top, plain.Top + 5);

    l->SetBounds(0, 0, 1, 121);
    Paint(f);
    EXPECT_FALSE(AnyNot(f, TRect::Bounds(0, 0, 241, 121), kPaper)) << "a label one pixel wide paints nothing";
}

TEST_F(Label, AutoSizeRoundsTheMeasuredTextPlusTwo)
{
    const struct {
        double Measured;
        int Size;
    } table[] = {{101.4, 103}, {33.6, 36}, {0.5, 2}, {1.5, 4}, {0, 2}};
    for (auto& t : table)
        EXPECT_EQ(LabelAutoSizeExtent(t.Measured), t.Size) << t.Measured;

    TForm* f = MakeForm(400, 200);
    f->SetColor(clWhite);
    auto* l = SolidLabel(this, f, TRect::Bounds(10, 10, 280, 50), "Plate Intensity");
    l->SetAutoSize(true);
    // "Plate Intensity" in 14-point Arial must fit between 60 and 280 pixels wide and be taller
    // than 14 pixels.
    const int w = l->Width(), h = l->Height();
    EXPECT_LT(w, 280);
    EXPECT_GT(w, 60);
    EXPECT_GT(h, 14);
    l->SetBounds(10, 10, 300, 80);
    EXPECT_EQ(l->Width(), w) << "a resize sizes it back to the text";
    EXPECT_EQ(l->Height(), h);
    l->Caption()->SetText("Plate Intensity Plate");
    EXPECT_GT(l->Width(), w);
    l->Caption()->SetText("Plate Intensity");
    // Turning AutoSize off keeps the size last fitted, and later text changes no longer resize.
    l->SetAutoSize(false);
    EXPECT_EQ(l->Width(), w);
    l->Caption()->SetText("Plate Intensity Plate");
    EXPECT_EQ(l->Width(), w) << "AutoSize off keeps the size";
    Paint(f);
    const TRect ink = InkBounds(f, TRect::Bounds(0, 0, 400, 200), kPaper);
    // All ink stays within the label, which starts at 10,10 and is h pixels tall.
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Bottom, 10 + h);
}

// The pixels of a PNG file, or empty.
std::vector<uint32_t> ReadPng(const std::string& path, int& w, int& h)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    std::vector<uint32_t> px;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.push_back(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x]);
    }
    cairo_surface_destroy(s);
    return px;
}

std::string Identify(const std::string& path)
{
    std::string out;
    // Runs the identify tool to print "format WxH" for the file, discarding its error output. When
    // the command cannot be started or prints nothing, the result is empty and the comparison
    // fails.
    if (FILE* p = popen(("identify -format '%m %wx%h' '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Each label saves itself as PNG, BMP, JPEG, GIF and TIFF at given sizes, and identify must report
// each type and size. The PNG at the control's own size must match the screen wherever it is
// opaque.
TEST_F(Label, BothLabelsSaveInEveryImageTypeAndThePngIsTheScreen)
{
    TForm* f = MakeForm(400, 200);
    auto* label = SolidLabel(this, f, TRect::Bounds(0, 0, 180, 40), "Manual");
    // The label paints its own background, so most of its PNG is opaque.
    label->SetTransparent(false);
    auto* led = Place<TSmoothLedLabel>(f, TRect::Bounds(0, 100, 120, 40));
    led->Caption()->SetFormat("00:00");
    // The LED label shows 1459 through the format "00:00".
    led->Caption()->SetValue(1459);
    Paint(f);
    // A directory named after the process id keeps concurrent runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("dcs-label-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        TControl* C;
        const char* Name;
    } controls[] = {{label, "label"}, {led, "led"}};
    for (auto& c : controls) {
        // Calls each class's own SaveToImage, with quality 90.
        auto save = [&](const std::string& file, int iw, int ih, TImageType type) {
            if (auto* l = dynamic_cast<TSmoothLabel*>(c.C))
                l->SaveToImage(file, iw, ih, type, 90);
            else
                static_cast<TSmoothLedLabel*>(c.C)->SaveToImage(file, iw, ih, type, 90);
        };
        const std::string base = (dir / c.Name).string();
        // Only the PNG is saved at the control's size. The other formats use other sizes, so they
        // check that the requested size is honoured.
        save(base + ".png", c.C->Width(), c.C->Height(), itPNG);
        save(base + ".bmp", 64, 32, itBMP);
        save(base + ".jpg", 90, 20, itJPEG);
        save(base + ".gif", 75, 22, itGIF);
        save(base + ".tif", 40, 60, itTIFF);
        EXPECT_EQ(Identify(base + ".png"), "PNG " + std::to_string(c.C->Width()) + "x" + std::to_string(c.C->Height()));
        EXPECT_EQ(Identify(base + ".bmp"), "BMP 64x32");
        EXPECT_EQ(Identify(base + ".jpg"), "JPEG 90x20");
        EXPECT_EQ(Identify(base + ".gif"), "GIF 75x22");
        EXPECT_EQ(Identify(base + ".tif"), "TIFF 40x60");
        int w = 0, h = 0;
        const auto png = ReadPng(base + ".png", w, h);
        // One pixel per control pixel shows the PNG was written at the control's exact size.
        ASSERT_EQ(int(png.size()), c.C->Width() * c.C->Height());
        // Where the control covers its pixels fully, the file holds what the screen shows;
        // the anti-aliased edges of the fill are translucent in the file.
        int differ = 0, opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (const uint32_t p = png[size_t(y * w + x)]; p >> 24 == 0xFF) {
                    ++opaque;
                    differ += p != Px(f, c.C->Left() + x, c.C->Top() + y);
                }
        EXPECT_EQ(differ, 0) << c.Name;
        // More than 90% must be opaque: for 180 by 40, that is more than 6480 of 7200 pixels.
        EXPECT_GT(opaque, w * h * 9 / 10) << c.Name;
    }
    DumpPng(f, "labels-saved");
    // The files stay on disk after a failure, so they can be inspected.
    if (!HasFailure())
        std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dcs::smooth::test
