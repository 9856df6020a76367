/*
 * Tests the two picture classes, the header-size readers and the encoder helpers. Helpers encode a
 * TGPBitmap into bytes of a chosen format through an in-memory stream and can write those bytes to
 * temporary files. The tests load those bytes into TSmGDIPPicture or TGDIPPicture from bytes,
 * files, streams, URLs or resources. They then check the reported size, the kept bytes, the events
 * fired and the pixels drawn on a Canvas or a framework bitmap. Several tests show that a file
 * load takes the size from the header and that pixels are decoded only at draw time.
 */
#include "Canvas.h"

#include "platform/base/IniFiles.h"
#include "platform/classes/Resources.h"
#include "platform/gdiplus/MemoryStream.h"
#include "ui/controls/FixedStreamAdapter.h"
#include "ui/controls/GDIPFill.h"
#include "ui/controls/GDIPicture.h"
#include "ui/controls/ImageEncoders.h"
#include "ui/controls/RawResources.h"
#include "ui/controls/SmGDIPPicture.h"
#include "testing/HostileFiles.h"

#include "platform/controls/GraphicFormats.h"
#include "testing/TempPath.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dcs::smooth::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Encodes the whole bitmap with the encoder found for t; the checks use EXPECT rather than ASSERT,
// so a failure is recorded and the stream's bytes are still returned.
Bytes Encode(TGPBitmap& b, TImageType t)
{
    TGUID clsid;
    EXPECT_TRUE(EncoderClsidForType(t, clsid));
    IntfPtr<gdiplus::TMemoryIStream> s(new gdiplus::TMemoryIStream);
    EXPECT_EQ(b.Save(s.Get(), clsid), Ok);
    return s->Bytes();
}

// A w x h bitmap of `fill` with the bottom-left pixel `corner`.
Bytes Image(int w, int h, ARGB fill, ARGB corner, TImageType t)
{
    TGPBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, fill);
    // The bottom row is h - 1, and the corner is written after the fill so it overrides it;
    // Image(4, 4, red, blue, ...) puts blue at (0, 3), the pixel the colour-key test reads.
    b.SetPixel(0, h - 1, corner);
    return Encode(b, t);
}

// Writes in binary mode so no newline translation alters the bytes; the ofstream is a temporary,
// closed at the end of the statement, so the file is complete before the path is returned.
std::string TempFile(const std::string& name, const Bytes& bytes)
{
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A short PNG header fixture with no pixel data, fed whole and cut to its first eight bytes.
Bytes Png70000()
{
    Bytes b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D',
               'R',  0x00, 0x01, 0x11, 0x70, 0,    0,    0,    5, 8, 6, 0,  0,   0};
    return b;
}

// Each case pairs a reader with a byte fixture and the size it must report; cut, malformed or
// empty input is expected to give 0 x 0.
TEST(PictureHeaders, ReadersOnByteFixtures)
{
    const Bytes jpegC0 = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xFF,
                          0xC0, 0x00, 0x11, 0x08, 0x00, 0x50, 0x00, 0x78, 0x03};
    Bytes jpegC2 = jpegC0;
    // The C2 and C3 variants differ from jpegC0 only in the byte at index 10; the table expects C2
    // to give the same 120 x 80 as C0 and C3 to give 0 x 0.
    jpegC2[10] = 0xC2;
    Bytes jpegC3 = jpegC0;
    jpegC3[10] = 0xC3;
    const Bytes jpegShortSegment = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0,
                                    0x00, 0x11, 0x08, 0x00, 0x50, 0x00, 0x78};
    const Bytes jpegZeroSegment = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xE0, 0x00, 0x00};
    const Bytes jpegTruncated = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00};
    const Bytes gif = {'G',  'I', 'F', '8', '9', 'a', 200, 0,  100, 0,  0x81, 0,  0,
                       1,    2,   3,   4,   5,   6,   7,   8,  9,   10, 11,   12,  // 4-entry global table
                       0x2C, 0,   0,   0,   0,   120, 0,   80, 0,   0,  0};
    const Bytes gifCut = {'G', 'I', 'F', '8', '9', 'a', 200, 0, 100, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 120};
    // A zeroed 54-byte buffer with only the first two bytes, offset 18 and a 32-bit -40 at offset
    // 22 set; the expected height is what ReadBMPSize makes of that negative value.
    Bytes bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[18] = 30;
    const int32_t negative = -40;
    std::memcpy(&bmp[22], &negative, 4);
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0,    0,    0, 2, 0, 0x00, 0x01, 3, 0,  1, 0, 0,
                        0,   30,  0,  0, 0, 0x01, 0x01, 3, 0, 1, 0,    0,    0, 20, 0, 0, 0};
    const Bytes png = Png70000();
    // Cut to its first 20 bytes, so the reader runs out of data and must report 0 x 0.
    Bytes tiffCut = tiff;
    tiffCut.resize(20);

    const struct {
        const char* Name;
        // Each case names its own reader, so any fixture can be fed to any reader, as the empty
        // case does with ReadJPEGSize.
        THeaderSize (*Read)(const Bytes&);
        Bytes Data;
        int W, H;
    } cases[] = {
        {"jpeg C0", ReadJPEGSize, jpegC0, 120, 80},
        {"jpeg C2", ReadJPEGSize, jpegC2, 120, 80},
        {"jpeg only C3", ReadJPEGSize, jpegC3, 0, 0},
        {"jpeg segment length 1", ReadJPEGSize, jpegShortSegment, 0, 0},
        {"jpeg segment length 0", ReadJPEGSize, jpegZeroSegment, 0, 0},
        {"jpeg truncated frame", ReadJPEGSize, jpegTruncated, 0, 0},
        {"png 70000 wide", ReadPNGSize, png, 4464, 5},
        {"png signature only", ReadPNGSize, Bytes(png.begin(), png.begin() + 8), 0, 0},
        {"gif first image", ReadGIFSize, gif, 120, 80},
        {"gif cut after separator", ReadGIFSize, gifCut, 0, 0},
        {"bmp negative height", ReadBMPSize, bmp, 30, 0xFFD8},
        {"tiff", ReadTIFFSize, tiff, 30, 20},
        {"tiff cut", ReadTIFFSize, tiffCut, 0, 0},
        {"empty", ReadJPEGSize, {}, 0, 0},
    };
    for (const auto& k : cases) {
        // Every case shares this loop, so k.Name tags each failure.
        const THeaderSize s = k.Read(k.Data);
        EXPECT_EQ(s.Width, k.W) << k.Name;
        EXPECT_EQ(s.Height, k.H) << k.Name;
    }
}

TEST(Picture, LoadFromFileUsesTheHeaderThenDrawDecodes)
{
    // The PNG is saved under a .jpeg name. At load the header gives 0 x 0 while the bytes are kept
    // and the picture is not empty. Drawing then decodes the bytes and sets the true 6 x 4. The
    // load fires OnClear and OnChange once each.
    const Bytes png = Image(6, 4, 0xFF00FF00, 0xFF00FF00, itPNG);
    TSmGDIPPicture p;
    int cleared = 0, changed = 0;
    p.OnClear = [&](TObject*) { ++cleared; };
    p.OnChange = [&](TObject*) { ++changed; };
    p.LoadFromFile(TempFile("looks-like.jpeg", png));
    EXPECT_FALSE(p.Empty());
    EXPECT_EQ(p.Width(), 0) << "the JPEG signature does not match a PNG";
    EXPECT_EQ(p.Height(), 0);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(changed, 1);
    Canvas c(10, 10);
    p.GDIPDraw(&c.G, TRect {0, 0, 6, 4});
    EXPECT_EQ(p.Width(), 6);
    EXPECT_EQ(p.Height(), 4);
    EXPECT_EQ(c.At(2, 2), 0xFF00FF00u);

    // A missing file leaves a fresh picture empty, and no exception is raised.
    TSmGDIPPicture missing;
    missing.LoadFromFile(TempPath("no-such-file.png"));
    EXPECT_TRUE(missing.Empty());
}

// Sized from a named file's header, whatever the picture holds: a file that cannot be
// read is 0 x 0 for the BMP and GIF readers and an open error for the others.
TEST(Picture, SizesFromANamedFilesHeader)
{
    const std::string bmp = TempFile("five-by-four.bmp", Image(5, 4, 0xFF00FF00, 0xFF00FF00, itBMP));
    TSmGDIPPicture p;
    // Nothing is sized while the picture is empty, even though the named file exists.
    EXPECT_FALSE(p.GetImageSizesFromFileName(bmp)) << "an empty picture is not sized";
    EXPECT_EQ(p.Width(), 0);
    p.LoadFromBytes(Image(3, 2, 0xFFFF0000, 0xFFFF0000, itPNG));
    ASSERT_EQ(p.Width(), 3);
    // Once the picture holds bytes, the named file's header replaces the 3 x 2 of the loaded PNG
    // with 5 x 4.
    p.GetImageSizesFromFileName(bmp);
    EXPECT_EQ(p.Width(), 5);
    EXPECT_EQ(p.Height(), 4);
    // A missing .gif quietly resets the size to 0 x 0, while the missing .png below raises
    // EFOpenError.
    p.GetImageSizesFromFileName(TempPath("missing.gif"));
    EXPECT_EQ(p.Width(), 0);
    EXPECT_EQ(p.Height(), 0);
    EXPECT_THROW(p.GetImageSizesFromFileName(TempPath("missing.png")), EFOpenError);
    std::remove(bmp.c_str());
}

// A TIFF file is a picture like any other: read from its header when loaded from a file,
// decoded when drawn, to the same pixels as the same picture in PNG.
TEST(Picture, ATiffDrawsWhatThePngOfTheSamePictureDraws)
{
    // Every pixel depends on its position: red is 20x, green 28y, blue x*y. At (11, 8) these are
    // 220, 224 and 88, all within a byte, so a mismatch anywhere shows.
    TGPBitmap b(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            b.SetPixel(x, y, ARGB(0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 28) << 8 | uint32_t(x * y)));
    b.SetPixel(3, 3, 0x00000000);  // see-through: the background shows
    const Bytes png = Encode(b, itPNG), tiff = Encode(b, itTIFF);
    // Confirms the encoder wrote the "II" byte order, which the TIFF header reader must then
    // handle.
    ASSERT_EQ(std::string(tiff.begin(), tiff.begin() + 2), "II");
    TSmGDIPPicture fromPng, fromTiff;
    fromPng.LoadFromBytes(png);
    // The TIFF goes through LoadFromFile, so its size comes from the header reader; the PNG is
    // loaded from bytes.
    fromTiff.LoadFromFile(TempFile("picture.tif", tiff));
    EXPECT_EQ(fromTiff.Width(), 12);
    EXPECT_EQ(fromTiff.Height(), 9);
    // Drawn once at its own size offset to (2, 1) and once stretched to 30 x 20; the two canvases
    // must match pixel for pixel.
    for (TGPRectF at : {TGPRectF {2, 1, 12, 9}, TGPRectF {0, 0, 30, 20}}) {
        Canvas a(32, 22, 0xFF336699), t(32, 22, 0xFF336699);
        fromPng.GDIPDraw(&a.G, at);
        fromTiff.GDIPDraw(&t.G, at);
        int differ = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 32; ++x)
                differ += a.At(x, y) != t.At(x, y);
        EXPECT_EQ(differ, 0) << at.Width;
        // More than 100 changed pixels rules out two blank canvases matching.
        EXPECT_GT(t.CountNot(0xFF336699), 100);
        if (at.Width == 12) {
            // Drawn at (2, 1), the transparent pixel at (3, 3) lands on (5, 4), so the canvas
            // colour must show there.
            EXPECT_EQ(t.At(2 + 3, 1 + 3), 0xFF336699u) << "the see-through pixel";
        }
    }
}

TEST(Picture, UrlsAndResources)
{
    const Bytes png = Image(3, 2, 0xFFFF0000, 0xFFFF0000, itPNG);
    RegisterRawResource("KNOB", png);
    const std::string file = TempFile("knob.png", png);
    const struct {
        std::string Url;
        bool Loads;
    } cases[] = {{"res://knob", true},
                 {"RES://KNOB", true},
                 {"RES://", false},
                 {"res://none", false},
                 {"file://" + file, true},
                 {"FILE://", false},
                 {"http://x/knob.png", false},
                 {file, false}};
    for (const auto& k : cases) {
        TSmGDIPPicture p;
        p.LoadFromURL(k.Url);
        EXPECT_EQ(!p.Empty(), k.Loads) << k.Url;
        if (k.Loads) {
            EXPECT_EQ(p.Width(), 3) << k.Url;
            // The kept bytes are the PNG's bytes unchanged, by either way in.
            EXPECT_EQ(p.Data(), png);
        }
    }
}

// A numbered resource loads into either picture; a missing number raises the
// resource error and leaves the picture as it was, while a missing name does nothing.
// Numbers and names are apart: "7001" is no number.
TEST(Picture, NumberedResources)
{
    const Bytes png = Image(3, 2, 0xFFFF0000, 0xFFFF0000, itPNG);
    RegisterRawResource(7001, png);
    TSmGDIPPicture smooth;
    TGDIPPicture hint;
    for (TEncodedPicture* p : {static_cast<TEncodedPicture*>(&smooth), static_cast<TEncodedPicture*>(&hint)}) {
        SCOPED_TRACE(p->ClassName());
        // The string "7001" is looked up as a name, not as the registered number, so nothing
        // loads.
        p->LoadFromResourceName("7001");
        EXPECT_TRUE(p->Empty());
        p->LoadFromResourceID(7001);
        EXPECT_EQ(p->Data(), png);
        EXPECT_EQ(p->Width(), 3);
        // The failed number leaves the loaded bytes in place; a missing name raises nothing, and
        // the bytes are checked again after it.
        EXPECT_THROW(p->LoadFromResourceID(7002), EResNotFound);
        EXPECT_NO_THROW(p->LoadFromResourceName("NO SUCH PICTURE"));
        EXPECT_EQ(p->Data(), png);
    }
}

TEST(Picture, AssignNilFiresChangeThenClear)
{
    TSmGDIPPicture src, p;
    src.LoadFromBytes(Image(2, 2, 0xFF0000FF, 0xFF0000FF, itBMP));
    // Assigning a picture copies its bytes and its size.
    p.Assign(&src);
    EXPECT_FALSE(p.Empty());
    EXPECT_EQ(p.Data(), src.Data());
    EXPECT_EQ(p.Width(), 2);
    std::string order;
    p.OnChange = [&](TObject*) { order += "change "; };
    p.OnClear = [&](TObject*) { order += "clear"; };
    // Assigning nullptr fires OnChange before OnClear and empties the picture.
    p.Assign(nullptr);
    EXPECT_EQ(order, "change clear");
    EXPECT_TRUE(p.Empty());
    TSmGDIPPicture fresh;
    EXPECT_TRUE(fresh.Empty());
    EXPECT_EQ(fresh.Width(), 0);
}

// An emptied picture, of either class, holds no bytes: cleared by an assignment of
// nothing, or by a load from a file that cannot be read after a picture was loaded.
TEST(Picture, AnEmptiedPictureKeepsNoBytes)
{
    const Bytes png = Image(3, 2, 0xFFFF0000, 0xFFFF0000, itPNG);
    const std::string file = TempFile("emptied.png", png);
    TSmGDIPPicture cleared, failed;
    TGDIPPicture hint;
    // Each picture first loads the same file, so each emptying has bytes to remove.
    for (TEncodedPicture* p : std::initializer_list<TEncodedPicture*> {&cleared, &failed, &hint}) {
        p->LoadFromFile(file);
        ASSERT_EQ(p->Data(), png);
    }
    cleared.Assign(nullptr);
    hint.Assign(nullptr);
    failed.LoadFromFile(TempPath("no-such-picture.png"));
    for (TEncodedPicture* p : std::initializer_list<TEncodedPicture*> {&cleared, &failed, &hint}) {
        EXPECT_TRUE(p->Empty());
        EXPECT_TRUE(p->Data().empty());
        // An emptied picture saves zero bytes.
        TMemoryStream saved;
        p->SaveToStream(&saved);
        EXPECT_EQ(saved.Size(), 0);
    }
}

TEST(Picture, AnIconIsKeptByThePictureOfTheControlsAndRefusedByTheHintPicture)
{
    TIcon icon;
    icon.LoadFromFile(std::string(DCS_IMAGING_FIXTURES) + "/ico_alpha.ico");
    ASSERT_FALSE(icon.Empty());
    TSmGDIPPicture keeps;
    // The controls' picture keeps an icon as the icon file's bytes. The hint picture refuses it,
    // stays empty and fires no OnChange, yet takes a bitmap.
    keeps.Assign(&icon);
    EXPECT_FALSE(keeps.Empty());
    EXPECT_EQ(keeps.Data(), icon.SaveToBytes()) << "the icon file's bytes";
    TGDIPPicture refuses;
    int changes = 0;
    refuses.OnChange = [&](TObject*) { ++changes; };
    refuses.Assign(&icon);
    EXPECT_TRUE(refuses.Empty());
    EXPECT_EQ(changes, 0);
    // A bitmap goes in as a BMP file.
    TBitmap bmp;
    bmp.SetSize(3, 2);
    refuses.Assign(&bmp);
    EXPECT_FALSE(refuses.Empty());
    // The size check guards the two-byte prefix read against data shorter than two bytes.
    EXPECT_EQ(refuses.Data().size() > 2 ? std::string(refuses.Data().begin(), refuses.Data().begin() + 2) : "", "BM");
}

TEST(Picture, BmpColourKey)
{
    // Red picture, blue bottom-left corner; the fixed key names red.
    const Bytes bmp = Image(4, 4, 0xFFFF0000, 0xFF0000FF, itBMP);
    const struct {
        bool Transparent;
        TTransparentMode Mode;
        ARGB Corner, Middle;
    } cases[] = {{true, tmAuto, 0xFFFFFFFF, 0xFFFF0000},
                 {true, tmFixed, 0xFF0000FF, 0xFFFFFFFF},
                 {false, tmAuto, 0xFF0000FF, 0xFFFF0000}};
    // Transparent with tmAuto drops the bottom-left colour, so the blue corner shows white canvas.
    // tmFixed drops TransparentColor instead, so the red middle shows white. With Transparent off,
    // everything is drawn.
    for (const auto& k : cases) {
        TSmGDIPPicture p;
        p.LoadFromBytes(bmp);
        p.Transparent = k.Transparent;
        p.TransparentMode = k.Mode;
        p.TransparentColor = 0x0000FF;  // red as a framework colour
        Canvas c(8, 8);
        p.GDIPDraw(&c.G, TGPRectF {0, 0, 4, 4});
        EXPECT_EQ(c.At(0, 3), k.Corner) << k.Transparent << k.Mode;
        EXPECT_EQ(c.At(2, 1), k.Middle) << k.Transparent << k.Mode;
    }
}

// A framework bitmap's pixel (opaque, so straight).
uint32_t PixelOf(TBitmap& B, int X, int Y)
{
    // Flushes first so pending drawing reaches the surface memory; the row starts Y * stride bytes
    // in, since the stride may be wider than 4 * width.
    cairo_surface_flush(B.Surface());
    const uint8_t* row = cairo_image_surface_get_data(B.Surface()) + Y * cairo_image_surface_get_stride(B.Surface());
    return reinterpret_cast<const uint32_t*>(row)[X];
}

// On a framework canvas the smooth picture draws a BMP at its own size at the
// rectangle's corner and the hint picture stretches it; both leave out the bottom-left
// pixel's colour of a BMP and stretch any other image as it is. Through a framework
// picture holder (as an image control stores and paints it) each draws the same.
TEST(Picture, BothPicturesDrawOnAFrameworkCanvas)
{
    const ARGB red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    const TRect into {2, 1, 14, 7};  // three times the 4 x 2 picture
    const struct {
        const char* Name;
        bool Smooth;
        TImageType Type;
        ARGB Corner, Beyond, Stretched;  // (3, 6), (6, 1), (10, 2)
    } cases[] = {{"smooth BMP", true, itBMP, white, white, white},
                 {"smooth PNG", true, itPNG, blue, red, red},
                 {"hint BMP", false, itBMP, white, red, red},
                 {"hint PNG", false, itPNG, blue, red, red}};
    // into is three times the picture, so the bottom-left source pixel covers x 2..4 and y 4..6,
    // which holds (3, 6). The smooth BMP draws at 4 x 2 over x 2..5 and y 1..2, so (3, 6), (6, 1)
    // and (10, 2) all stay white.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        std::unique_ptr<TEncodedPicture> pic;
        if (k.Smooth)
            pic = std::make_unique<TSmGDIPPicture>();
        else
            pic = std::make_unique<TGDIPPicture>();
        std::vector<uint8_t> bytes = Image(4, 2, red, blue, k.Type);
        ASSERT_TRUE(pic->LoadFromBytes(bytes.data(), bytes.size()));
        TPicture holder;
        // The holder must keep the same class and the same bytes, so a control storing it paints
        // what the picture paints.
        holder.Assign(pic.get());
        ASSERT_NE(holder.Graphic(), nullptr);
        EXPECT_EQ(holder.Graphic()->ClassType(), pic->ClassType());
        EXPECT_EQ(holder.Graphic()->SaveToBytes(), bytes);
        for (TGraphic* g : {static_cast<TGraphic*>(pic.get()), holder.Graphic()}) {
            TBitmap canvas;
            canvas.SetSize(16, 8);
            // The white background is what the "outside" check and every white expectation read.
            canvas.Canvas()->FillRect({0, 0, 16, 8});
            canvas.Canvas()->StretchDraw(into, g);
            EXPECT_EQ(PixelOf(canvas, 2, 1), red) << "top-left";
            EXPECT_EQ(PixelOf(canvas, 3, 6), k.Corner);
            EXPECT_EQ(PixelOf(canvas, 6, 1), k.Beyond) << "past the fourth column";
            EXPECT_EQ(PixelOf(canvas, 10, 2), k.Stretched);
            EXPECT_EQ(PixelOf(canvas, 15, 7), white) << "outside";
        }
        // A framework bitmap takes the picture's pixels.
        TBitmap copy;
        // Assigning to a framework bitmap takes the picture's size and pixels.
        copy.Assign(pic.get());
        ASSERT_EQ(copy.Width(), 4);
        EXPECT_EQ(PixelOf(copy, 3, 0), red);
    }
}

TEST(Picture, TilesStartAtTheSurfaceOrigin)
{
    // The tile's black pixel is at (0, 0) and it repeats from the surface origin, not from the
    // rectangle's corner. So (4, 4) and (6, 6) are black and (3, 3) is red, though the fill starts
    // at (3, 3). (1, 1) lies outside the fill and stays white.
    TGPBitmap b(2, 2);
    b.SetPixel(0, 0, 0xFF000000);
    b.SetPixel(1, 0, 0xFFFF0000);
    b.SetPixel(0, 1, 0xFFFF0000);
    b.SetPixel(1, 1, 0xFFFF0000);
    TSmGDIPPicture p;
    p.LoadFromBytes(Encode(b, itPNG));
    Canvas c(10, 10);
    p.FillRect(&c.G, TGPRectF {3, 3, 5, 5});
    EXPECT_EQ(c.At(4, 4), 0xFF000000u);
    EXPECT_EQ(c.At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(c.At(6, 6), 0xFF000000u);
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFFFu);
}

// Pictures whose sides no surface holds, or whose few bytes claim 128 MiB of pixels,
// are kept as bytes by both picture classes and by a fill (read from its INI section or
// pasted), and draw nothing by every way in.
TEST(Picture, HostileSizesDrawNothingThroughEveryEntry)
{
    for (const char* name : {"hostile_png_40000x1.png", "hostile_bmp_rle8_60.bmp", "hostile_gif_screen_65535.gif"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(DCS_IMAGING_FIXTURES) + "/" + name;
        TMemoryStream bytes;
        bytes.LoadFromFile(file);
        Canvas c(16, 16);

        TSmGDIPPicture fromStream, fromFile, fromUrl;
        fromStream.LoadFromStream(&bytes);
        fromFile.LoadFromFile(file);
        fromUrl.LoadFromURL("file://" + file);
        // Every way in must keep the bytes yet report 0 x 0; every draw call below paints onto the
        // same canvas, checked once at the end.
        for (TSmGDIPPicture* p : {&fromStream, &fromFile, &fromUrl}) {
            EXPECT_FALSE(p->Empty());
            p->GetImageSizes();
            EXPECT_EQ(p->Width(), 0);
            EXPECT_EQ(p->Height(), 0);
            p->GDIPDraw(&c.G, TGPRectF {0, 0, 16, 16});
            p->GDIPDraw(&c.G, TRect {0, 0, 16, 16});
            p->FillRect(&c.G, TGPRectF {0, 0, 16, 16});
        }

        TGDIPPicture hint;
        hint.LoadFromStream(&bytes);
        hint.GetImageSizes();
        EXPECT_EQ(hint.Width(), 0);
        hint.DrawImage(&c.G, 0, 0);
        hint.DrawImageRect(&c.G, 0, 0, 16, 16);

        // A fill that reads the picture from its INI section, or is pasted, paints it as a
        // texture and as its picture.
        std::remove(TempFile("hostile.ini", {}).c_str());
        TIniFile ini(TempPath("hostile.ini"));
        TGDIPFill source;
        source.Picture()->Assign(&fromStream);
        source.BackGroundPicture()->Assign(&fromStream);
        source.SaveToFile(ini, "F");
        TGDIPFill fromIni, pasted;
        fromIni.LoadFromFile(ini, "F");
        // Round-trips the fill through the clipboard, the second way a fill gets the picture.
        source.SaveToClipBoard();
        pasted.LoadFromClipBoard();
        for (TGDIPFill* f : {&fromIni, &pasted}) {
            EXPECT_FALSE(f->Picture()->Empty());
            f->SetGradientType(gtTexture);
            f->SetBackGroundPicturePosition(ppTiled);
            f->Fill(&c.G, TGPRectF {0, 0, 16, 16});
        }
        // One count covers every draw of this fixture, since all of them share the canvas.
        EXPECT_EQ(c.CountNot(0xFFFFFFFF), 0);
    }
}

// A name that is no regular file leaves both picture classes empty, at once.
TEST(Picture, NamesThatAreNoFileLoadNothingAtOnce)
{
    const std::string file = TempPath("not-a-picture.png");
    for (const auto& c : dcs::testing::HostileFiles()) {
        SCOPED_TRACE(c.What);
        // remove_all clears whatever the previous case made, which may be more than a plain file.
        std::filesystem::remove_all(file);
        c.Make(file);
        TSmGDIPPicture smooth;
        TGDIPPicture hint;
        // Both loads run inside ReturnsAtOnce, which must hold for each kind of non-file name.
        EXPECT_TRUE(dcs::testing::ReturnsAtOnce(file, [&] {
            smooth.LoadFromFile(file);
            hint.LoadFromFile(file);
        }));
        EXPECT_TRUE(smooth.Empty());
        EXPECT_TRUE(hint.Empty());
        std::filesystem::remove(file);
    }
}

TEST(ImageEncoders, QualityClampAndRequiredEncoders)
{
    const struct {
        int In;
        UINT Out;
    } cases[] = {{-5, 0}, {0, 0}, {75, 75}, {100, 100}, {250, 100}};
    // Quality is clamped to 0..100: -5 gives 0 and 250 gives 100, while 0, 75 and 100 pass
    // unchanged; there is always exactly one parameter.
    for (const auto& k : cases) {
        TQualityParameters q;
        QualityEncoderParameters(k.In, q);
        EXPECT_EQ(q.List.Count, 1u);
        EXPECT_EQ(q.List.Parameter[0].Type, 4u);
        EXPECT_EQ(*static_cast<UINT*>(q.List.Parameter[0].Value), k.Out) << k.In;
    }
    // Each of the five image types must map to a non-null encoder id.
    for (TImageType t : {itPNG, itBMP, itJPEG, itTIFF, itGIF}) {
        TGUID id;
        EXPECT_TRUE(EncoderClsidForType(t, id)) << t;
        EXPECT_FALSE(id.IsNull());
    }
}

// The streams the engine reads pictures from: a framework bitmap in its BMP form, left at
// its end, and a framework stream through the adapter.
TEST(ImageEncoders, StreamsTheEngineReads)
{
    TBitmap bitmap;
    bitmap.SetSize(5, 4);
    IntfPtr<IStream> s;
    // The stream is left at its end, shown by the current position (origin 1) equalling the end
    // (origin 2); it is rewound (origin 0) before decoding.
    BitmapToGlobalStream(&bitmap, s);
    ASSERT_NE(s.Get(), nullptr);
    uint64_t at = 0, end = 0;
    s->Seek(0, 1, &at);
    s->Seek(0, 2, &end);
    EXPECT_EQ(at, end);
    s->Seek(0, 0, nullptr);
    TGPImage fromBitmap(s.Get());
    EXPECT_EQ(fromBitmap.GetFormat(), ifBMP);
    EXPECT_EQ(fromBitmap.GetWidth(), 5u);

    const Bytes png = Image(3, 2, 0xFFFF0000, 0xFFFF0000, itPNG);
    TMemoryStream framework;
    framework.WriteBuffer(png.data(), int64_t(png.size()));
    // Rewinds after the write, so reading through the adapter starts at the PNG's first byte.
    framework.SetPosition(0);
    IntfPtr<TFixedStreamAdapter> adapter(new TFixedStreamAdapter(&framework));
    TGPImage fromAdapter(adapter.Get());
    EXPECT_EQ(fromAdapter.GetWidth(), 3u);
}

}  // namespace
}  // namespace dcs::smooth::test
