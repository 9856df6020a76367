/*
 * Tests an image list: cutting bitmap strips into fixed-size pictures, fetching them by index,
 * drawing with masks or disabled onto a form, and storing the list with its form as text.
 * ImagePixel reads raw 32-bit pixels straight from a bitmap's cairo image surface. Strip builds
 * strips of 16 × 16 squares, one per colour, to feed the list.
 */
#include "testing/HeadlessGui.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ImgList.h"
#include "platform/win/Timer.h"

#include <cairo.h>

namespace dcs {
namespace {

using ImageLists = testing::HeadlessGui;

uint32_t ImagePixel(const TGraphic& G, int X, int Y)
{
    // Flushing makes cairo finish pending drawing before its memory is read.
    cairo_surface_flush(G.Surface());
    // A row starts at Y times the stride in bytes, which cairo may pad beyond width × 4, and X
    // then indexes 32-bit ARGB pixels within that row.
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(G.Surface()) +
                                             size_t(Y) * cairo_image_surface_get_stride(G.Surface()))[X];
}

// A strip of 16 x 16 squares in the given colours.
void Strip(TBitmap& B, std::initializer_list<TColor> Colors)
{
    // Three colours make a 48 × 16 strip.
    B.SetSize(16 * int(Colors.size()), 16);
    int x = 0;
    for (TColor c : Colors) {
        B.Canvas()->Brush.Color = c;
        B.Canvas()->FillRect(TRect::Bounds(x, 0, 16, 16));
        x += 16;
    }
}

TEST_F(ImageLists, AStripIsCutIntoPicturesThatComeBackByIndex)
{
    TOwned<TImageList> list(Create<TImageList>(nullptr));
    TBitmap strip, one;
    Strip(strip, {clRed, clLime, clBlue});
    // Add returns the index of the first new picture: the three-square strip takes 0 to 2, so the
    // next single square gets 3.
    EXPECT_EQ(list->Add(&strip, nullptr), 0);
    Strip(one, {clYellow});
    EXPECT_EQ(list->Add(&one, nullptr), 3);
    EXPECT_EQ(list->Count(), 4);
    struct {
        int Index;
        uint32_t Pixel;
    } cases[] = {{0, 0xFFFF0000u}, {1, 0xFF00FF00u}, {2, 0xFF0000FFu}, {3, 0xFFFFFF00u}};
    for (auto& c : cases) {
        TBitmap b;
        ASSERT_TRUE(list->GetBitmap(c.Index, &b));
        EXPECT_EQ(b.Width(), 16);
        EXPECT_EQ(b.Height(), 16);
        EXPECT_EQ(ImagePixel(b, 0, 0), c.Pixel) << c.Index;
        EXPECT_EQ(ImagePixel(b, 15, 15), c.Pixel) << c.Index;
    }
    TBitmap untouched;
    untouched.SetSize(3, 3);
    // Indexes out of range return false and leave the target bitmap untouched, still 3 wide.
    EXPECT_FALSE(list->GetBitmap(4, &untouched));
    EXPECT_FALSE(list->GetBitmap(-1, &untouched));
    EXPECT_EQ(untouched.Width(), 3);
    TBitmap empty;
    // An empty bitmap adds nothing and yields -1.
    EXPECT_EQ(list->Add(&empty, nullptr), -1);
    // Deleting picture 0 shifts the rest down, so lime becomes index 0.
    list->Delete(0);
    TBitmap first;
    list->GetBitmap(0, &first);
    EXPECT_EQ(ImagePixel(first, 8, 8), 0xFF00FF00u);
    list->SetWidth(32);
    EXPECT_EQ(list->Count(), 0) << "a new size empties the list";
}

TEST_F(ImageLists, AMaskClearsThePictureAndDrawingHonoursEnabled)
{
    TOwned<TImageList> list(Create<TImageList>(nullptr));
    TBitmap image, mask;
    Strip(image, {clRed});
    mask.SetSize(16, 16);
    mask.Canvas()->Brush.Color = clBlack;
    mask.Canvas()->FillRect({0, 0, 16, 16});
    mask.Canvas()->Brush.Color = clWhite;
    // The white half of the mask marks where the picture is not drawn.
    mask.Canvas()->FillRect({0, 0, 8, 16});  // left half transparent
    list->Add(&image, &mask);
    TForm* f = MakeForm(100, 50);
    f->SetColor(clWhite);
    f->OnPaint = [&](TObject*) {
        list->Draw(f->Canvas(), 10, 10, 0);
        // Drawn disabled, red at half opacity over white brings green to about 128, halfway from
        // 255 to 0.
        list->Draw(f->Canvas(), 40, 10, 0, false);
        list->Draw(f->Canvas(), 70, 10, 7);  // no such picture: nothing
    };
    f->Invalidate();
    f->PaintNow();
    const TBackbuffer& bb = f->Backbuffer();
    // Form x = 12 is picture x = 2, in the masked left half, so the form's white shows; x = 20 is
    // picture x = 10, in the red half.
    EXPECT_EQ(bb.Pixel(12, 15) & 0xFFFFFF, 0xFFFFFFu) << "masked off";
    EXPECT_EQ(bb.Pixel(20, 15) & 0xFFFFFF, 0xFF0000u);
    uint32_t dim = bb.Pixel(50, 15) & 0xFFFFFF;
    EXPECT_NEAR(int((dim >> 8) & 0xFF), 128, 2) << "half opacity over white";
    EXPECT_EQ(bb.Pixel(75, 15) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ImageLists, AListIsStoredWithItsFormLikeEveryComponentWithoutParent)
{
    TForm* f = Create<TForm>(nullptr);
    f->SetName("WithImages");
    auto* list = Create<TImageList>(f);
    list->SetName("Images");
    list->SetWidth(8);
    list->SetHeight(4);
    TBitmap strip;
    // With pictures 8 × 4, this 24 × 4 strip becomes three pictures.
    strip.SetSize(24, 4);
    for (int i = 0; i < 3; ++i) {
        strip.Canvas()->Brush.Color = i == 0 ? clRed : i == 1 ? clLime : clBlue;
        strip.Canvas()->FillRect(TRect::Bounds(8 * i, 0, 8, 4));
    }
    list->Add(&strip, nullptr);
    auto* timer = Create<TTimer>(f);  // components without a parent are stored too
    timer->SetName("Tick");
    timer->SetInterval(250);
    std::string text = ComponentToText(f);
    TForm* g = Create<TForm>(nullptr);
    ReadComponentFromText(text, g);
    auto* back = As<TImageList>(g->FindComponent("Images"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 8);
    EXPECT_EQ(back->Height(), 4);
    ASSERT_EQ(back->Count(), 3);
    TBitmap b;
    back->GetBitmap(2, &b);
    EXPECT_EQ(ImagePixel(b, 4, 2), 0xFF0000FFu);
    auto* tick = As<TTimer>(g->FindComponent("Tick"));
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->Interval(), 250u);
    // Writing the read form back has to give exactly the same text.
    EXPECT_EQ(ComponentToText(g), text);
}

}  // namespace
}  // namespace dcs
