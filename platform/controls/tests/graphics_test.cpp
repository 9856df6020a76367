#include "testing/HeadlessGui.h"

#include "platform/base/Streams.h"
#include "platform/classes/TextForm.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/GraphicFormats.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureFiles.h"
#include "testing/CountingNew.h"
#include "testing/HostilePictures.h"
#include "testing/TempPath.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>

namespace dcs {
namespace {

using Graphics = testing::HeadlessGui;

std::vector<uint8_t> Fixture(const std::string& Name)
{
    return imaging::ReadPictureFile(std::string(DCS_IMAGING_FIXTURES) + "/" + Name);
}

uint32_t PixelOf(const TGraphic& G, int X, int Y)
{
    cairo_surface_flush(G.Surface());
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(G.Surface()) +
                                                  size_t(Y) * cairo_image_surface_get_stride(G.Surface()));
    return row[X];
}

// A 40 x 20 JPEG, left half red, right half blue.
std::vector<uint8_t> RedBlueJpeg()
{
    imaging::TDecodedImage img;
    img.Width = 40;
    img.Height = 20;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            img.Pixels.push_back(x < 20 ? 0xFFFF0000u : 0xFF0000FFu);
    std::vector<uint8_t> out;
    EXPECT_EQ(imaging::EncodeImage(img, imaging::EncoderClsidJPEG, out, 95), imaging::TCodecResult::Ok);
    return out;
}

bool Near(uint32_t A, uint32_t B, int Tol)
{
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((A >> s) & 0xFF) - int((B >> s) & 0xFF)) > Tol)
            return false;
    return true;
}

TEST_F(Graphics, ABitmapsCanvasDrawsOnItsCurrentPixelsAfterEveryResize)
{
    for (int round = 0; round < 3; ++round) {  // each canvas context is freed (leak check)
        TBitmap b;
        b.SetSize(4, 4);
        b.Canvas()->Brush.Color = clRed;
        b.Canvas()->FillRect({0, 0, 4, 4});
        EXPECT_EQ(PixelOf(b, 1, 1), 0xFFFF0000u);
        b.SetSize(8, 8);
        b.Canvas()->Brush.Color = clBlue;
        b.Canvas()->FillRect({0, 0, 8, 8});
        EXPECT_EQ(PixelOf(b, 6, 6), 0xFF0000FFu) << "the canvas drew on the old pixels";
    }
}

// Assigned pixels are shared, not copied, unless a bitmap may draw on them; a bitmap
// given shared pixels copies them as it first draws, and the picture they came from
// stays as it was, also when there is no room for the copy. A JPEG keeps its file up
// to the end of its image, not what follows.
TEST_F(Graphics, AssignedPixelsAreSharedUntilABitmapDrawsOnThem)
{
    std::vector<uint8_t> file = RedBlueJpeg();
    const size_t picture = file.size();
    file.resize(picture + 100000, 0);
    TJPEGImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromBytes(file.data(), file.size()));
    EXPECT_EQ(jpeg.SaveToBytes().size(), picture) << "the bytes after the end of the image";
    const uint32_t blue = PixelOf(jpeg, 30, 10);
    {
        TBitmap alone;  // the only other holder of the JPEG's pixels
        alone.Assign(&jpeg);
        alone.Canvas()->Brush.Color = clLime;
        alone.Canvas()->FillRect({0, 0, 40, 20});
        EXPECT_EQ(PixelOf(jpeg, 30, 10), blue) << "drawn on by the one bitmap sharing them";
    }

    TPngImage png;
    png.Assign(&jpeg);
    EXPECT_EQ(png.Surface(), jpeg.Surface());
    TBitmap bitmap;
    bitmap.Assign(&png);
    EXPECT_EQ(bitmap.Surface(), jpeg.Surface());
    bitmap.Canvas()->Brush.Color = clLime;
    bitmap.Canvas()->FillRect({0, 0, 40, 20});
    EXPECT_EQ(PixelOf(bitmap, 30, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(jpeg, 30, 10), blue) << "drawn on by the bitmap";

    TPngImage fromBitmap;
    fromBitmap.Assign(&bitmap);
    bitmap.Canvas()->Brush.Color = clRed;
    bitmap.Canvas()->FillRect({0, 0, 40, 20});
    EXPECT_EQ(PixelOf(fromBitmap, 30, 10), 0xFF00FF00u) << "drawn on by the bitmap it came from";

    // Without room for a copy of its own, a bitmap of shared pixels draws nothing; once
    // there is room, it copies them and draws.
    TBitmap starved;
    starved.Assign(&png);
    testing::tFailNewAbove = 40 * 20 * 4 - 1;
    starved.Canvas()->Brush.Color = clRed;
    starved.Canvas()->FillRect({0, 0, 40, 20});
    testing::tFailNewAbove = SIZE_MAX;
    EXPECT_EQ(PixelOf(jpeg, 30, 10), blue) << "drawn on without a copy";
    EXPECT_EQ(starved.Surface(), jpeg.Surface());
    starved.Canvas()->FillRect({0, 0, 40, 20});
    EXPECT_EQ(PixelOf(starved, 30, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(jpeg, 30, 10), blue);
}

TEST_F(Graphics, EachFileComesBackAsTheClassThatKeepsItsFormat)
{
    struct {
        const char* File;
        const char* Class;
        bool SameBytes;  // written back byte for byte
    } cases[] = {
        {"jpeg_baseline.jpg", "TJPEGImage", true},   {"ico_alpha.ico", "TIcon", true},
        {"bmp_topdown_24.bmp", "TBitmap", false},    {"png_palette_trns.png", "TPngImage", false},
        {"gif_first_frame.gif", "TPngImage", false},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> bytes = Fixture(c.File);
        std::unique_ptr<TGraphic> g = GraphicFromBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(g) << c.File;
        EXPECT_EQ(g->ClassName(), c.Class) << c.File;
        std::vector<uint8_t> saved = g->SaveToBytes();
        if (c.SameBytes) {
            EXPECT_EQ(saved, bytes) << c.File;
        }
        // Whatever it writes reads back to the same pixels.
        std::unique_ptr<TGraphic> again = GraphicFromBytes(saved.data(), saved.size());
        ASSERT_TRUE(again) << c.File;
        EXPECT_EQ(again->ClassName(), c.Class) << c.File;
        ASSERT_EQ(again->Width(), g->Width());
        for (int y = 0; y < g->Height(); ++y)
            for (int x = 0; x < g->Width(); ++x)
                EXPECT_EQ(PixelOf(*again, x, y), PixelOf(*g, x, y)) << c.File << " " << x << "," << y;
    }
    std::vector<uint8_t> junk {'n', 'o', 'p', 'e'};
    EXPECT_FALSE(GraphicFromBytes(junk.data(), junk.size()));
    std::vector<uint8_t> png = Fixture("png_palette_trns.png");
    TJPEGImage jpeg;
    TIcon icon;
    EXPECT_FALSE(jpeg.LoadFromBytes(png.data(), png.size())) << "a JPEG image keeps only JPEG files";
    EXPECT_FALSE(icon.LoadFromBytes(png.data(), png.size()));
    TBitmap bmp;
    bmp.SetSize(2, 2);
    EXPECT_THROW(icon.Assign(&bmp), Exception) << "an icon takes only another icon";
}

// An image's picture refused from a file says why: no picture at all, damaged data, or
// the rule that refused it, each in words of its own (one text for every rule named the
// size rule for a picture of a legal size and one scan that asked for too much work).
// The picture it showed stays.
TEST_F(Graphics, APictureFileThatGivesNoGraphicSaysWhy)
{
    const std::string fixtures = std::string(DCS_IMAGING_FIXTURES) + "/";
    auto written = [](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = TempPath(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    const std::string text = TempPath("notes.jpg");
    std::ofstream(text) << "no picture here";
    // 40 passes over 32767 by 1024 pixels; 17 MiB of comments before 8 by 8; four
    // components of 32767 by 1000 whose coefficients a progressive decode keeps.
    const std::string passes = written("passes.jpg", testing::JpegScans(32767, 1024, 40, 64));
    const std::string comments = written("comments.jpg", testing::JpegScans(8, 8, 1, 8, size_t(17) << 20));
    const std::string channels = written("channels.jpg", testing::JpegScans(32767, 1000, 32, 64, 0, 4));
    auto refusal = [](const std::string& file, const std::string& why) {
        return "The picture \"" + file + "\" " + why;
    };
    const struct {
        std::string File;
        std::string Message;
    } rows[] = {
        {text, "Unknown picture file extension or format: \"" + text + "\""},
        {fixtures + "hostile_png_40000x1.png",
         refusal(fixtures + "hostile_png_40000x1.png",
                 "is too large: at most 32767 pixels a side and 33554432 in all")},
        {fixtures + "hostile_bmp_rle8_60.bmp",
         refusal(fixtures + "hostile_bmp_rle8_60.bmp",
                 "asks for more pixels than its data can fill: at most 16384 for each byte of pixel data")},
        {passes,
         refusal(passes,
                 "would ask too much work of its decoder: more scans, coded data or pieces to decode "
                 "than a picture may hold")},
        {comments,
         refusal(comments,
                 "holds too much beside its pixels: at most 16 MiB of headers, metadata and "
                 "framing")},
        {channels, refusal(channels, "would take more than 336 MiB to decode")},
        {fixtures + "jpeg_truncated.jpg",
         "The picture \"" + fixtures + "jpeg_truncated.jpg\" is damaged, or of a kind this program does not read"},
    };
    TPicture picture;
    picture.LoadFromFile(fixtures + "bmp_topdown_24.bmp");
    for (const auto& r : rows) {
        std::string message = "(none)";
        try {
            picture.LoadFromFile(r.File);
        } catch (const EInvalidGraphic& e) {
            message = e.what();
        }
        EXPECT_EQ(message, r.Message);
        EXPECT_EQ(picture.Width(), 3) << r.File;
    }
    for (const std::string& file : {text, passes, comments, channels})
        std::remove(file.c_str());
}

TEST_F(Graphics, AJpegImageShowsInAnImageAndIsStoredWithTheFormAsLoaded)
{
    std::vector<uint8_t> jpeg = RedBlueJpeg();
    std::string file = TempPath("red_blue.jpeg.bin");  // the content decides, not the name
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    TForm* f = MakeForm(200, 100);
    f->SetName("JpegForm");
    auto* image = testing::Add<TImage>(f, "Zone", TRect::Bounds(10, 10, 80, 40));
    image->SetStretch(true);
    image->Picture()->LoadFromFile(file);
    std::remove(file.c_str());
    ASSERT_EQ(image->Picture()->Graphic()->ClassName(), "TJPEGImage");
    f->PaintNow();
    EXPECT_TRUE(Near(f->Backbuffer().Pixel(20, 30), 0xFFFF0000u, 24));
    EXPECT_TRUE(Near(f->Backbuffer().Pixel(80, 30), 0xFF0000FFu, 24));

    f->Hide();
    std::string text = ComponentToText(f);
    EXPECT_NE(text.find("Picture.Data"), std::string::npos);
    TForm* g = Create<TForm>(nullptr);
    ReadComponentFromText(text, g);
    auto* back = As<TImage>(g->FindComponent("Zone"));
    ASSERT_TRUE(back && back->Picture()->Graphic());
    EXPECT_EQ(back->Picture()->Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(back->Picture()->Graphic()->SaveToBytes(), jpeg);
    EXPECT_EQ(ComponentToText(g), text);
}

// Pictures stretched into images that meet cover every pixel of their images up to the
// edges: none of their edge rows or columns is blended with the form behind them, which
// showed as a light line between the body figure's zones.
TEST_F(Graphics, StretchedPicturesThatMeetLeaveNoSeam)
{
    struct TCase {
        int PictureW, PictureH;
        TRect Top, Below, Beside;
    };
    const TCase cases[] = {
        {5, 4, TRect::Bounds(8, 6, 37, 23), TRect::Bounds(8, 29, 37, 29), TRect::Bounds(45, 6, 21, 23)},
        {180, 130, TRect::Bounds(10, 10, 259, 187), TRect::Bounds(10, 197, 259, 288), TRect::Bounds(269, 10, 7, 187)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.PictureW) + "x" + std::to_string(c.PictureH));
        TForm* f = MakeForm(300, 500);
        f->SetColor(clWhite);
        const std::pair<TRect, TColor> zones[] = {{c.Top, clRed}, {c.Below, clBlue}, {c.Beside, clLime}};
        for (const auto& [r, colour] : zones) {
            TBitmap picture;
            picture.SetSize(c.PictureW, c.PictureH);
            picture.Canvas()->Brush.Color = colour;
            picture.Canvas()->FillRect({0, 0, c.PictureW, c.PictureH});
            auto* image = testing::Add<TImage>(f, "", r);
            image->SetStretch(true);
            image->Picture()->Assign(&picture);
        }
        f->PaintNow();
        for (const auto& [r, colour] : zones) {
            const uint32_t want = 0xFF000000u | uint32_t(ColorToRGB(colour) & 0xFF) << 16 |
                (uint32_t(ColorToRGB(colour)) & 0xFF00) | (uint32_t(ColorToRGB(colour)) >> 16 & 0xFF);
            int off = 0;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    off += f->Backbuffer().Pixel(x, y) != want;
            EXPECT_EQ(off, 0) << "of the picture at " << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height()
                              << ", e.g. " << std::hex << f->Backbuffer().Pixel(r.Left, r.Top);
        }
        Free(f);
    }
}

// Each edge of a stretched picture shows that edge's own pixels: wrapped around instead
// of repeated, the top row took in the bottom row's colour (a zone picture whose lower
// edge meets the next one would show its sky along the seam), in pictures of one colour
// all over no different.
TEST_F(Graphics, AStretchedPicturesEdgesAreItsOwn)
{
    struct TCase {
        int PictureW, PictureH;
        TRect Shown;
    };
    const TCase cases[] = {
        {4, 4, TRect::Bounds(8, 6, 37, 23)},
        {180, 130, TRect::Bounds(10, 10, 7, 187)},
    };
    // Its quarters in four colours, as the form draws them.
    const uint32_t quarters[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFF00u}};
    const TColor colours[2][2] = {{clRed, clLime}, {clBlue, clYellow}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.PictureW) + "x" + std::to_string(c.PictureH));
        TForm* f = MakeForm(300, 500);
        f->SetColor(clWhite);
        TBitmap picture;
        picture.SetSize(c.PictureW, c.PictureH);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                picture.Canvas()->Brush.Color = colours[row][col];
                picture.Canvas()->FillRect(
                    TRect::Bounds(col * c.PictureW / 2, row * c.PictureH / 2, c.PictureW / 2, c.PictureH / 2));
            }
        auto* image = testing::Add<TImage>(f, "", c.Shown);
        image->SetStretch(true);
        image->Picture()->Assign(&picture);
        f->PaintNow();
        const TRect& r = c.Shown;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(f->Backbuffer().Pixel(col ? r.Right - 1 : r.Left, row ? r.Bottom - 1 : r.Top),
                          quarters[row][col])
                    << "the corner " << row << "," << col;
        Free(f);
    }
}

TEST_F(Graphics, AStoredPictureWithABadClassOrNoPictureIsAReadError)
{
    auto stored = [](const std::string& Class, const std::vector<uint8_t>& Bytes) {
        TMemoryStream s;
        uint8_t n = uint8_t(Class.size());
        s.WriteBuffer(&n, 1);
        s.WriteBuffer(Class.data(), n);
        if (!Bytes.empty())
            s.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
        std::string hex;
        for (size_t i = 0; i < size_t(s.Size()); ++i) {
            char b[3];
            std::snprintf(b, sizeof b, "%02X", static_cast<const uint8_t*>(s.Memory())[i]);
            hex += b;
        }
        return "object I: TImage\n  Picture.Data = {" + hex + "}\nend\n";
    };
    std::vector<uint8_t> jpeg = Fixture("jpeg_baseline.jpg");
    struct {
        std::string Text;
        const char* What;
    } cases[] = {
        {stored("TNoSuchGraphic", jpeg), "unknown class"},
        {stored("TForm", jpeg), "not a graphic class"},
        {stored("TIcon", jpeg), "a JPEG stored as an icon"},
        {stored("TJPEGImage", {1, 2, 3}), "no picture"},
        {"object I: TImage\n  Picture.Data = {09544A504547}\nend\n", "class name longer than the data"},
    };
    for (auto& c : cases) {
        TOwned<TImage> image(Create<TImage>(nullptr));
        EXPECT_THROW(ReadComponentFromText(c.Text, image.get()), EReadError) << c.What;
    }
}

}  // namespace
}  // namespace dcs
