#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImageFormats.h"
#include "platform/imaging/PictureFiles.h"

#include "platform/base/SysUtils.h"
#include "testing/CountingNew.h"
#include "testing/HostilePictures.h"
#include "testing/PeakMemory.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs stdio.h first.
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

using namespace dcs;
using namespace dcs::imaging;

namespace {

std::vector<uint8_t> Fixture(const std::string& name)
{
    std::ifstream f(std::string(DCS_IMAGING_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f) << name;
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TCodecResult Decode(const std::vector<uint8_t>& bytes, TDecodedImage& out)
{
    return DecodeImage(bytes.data(), bytes.size(), out);
}

// A picture with every kind of pixel: smooth ramps for JPEG, sharp edges and, when
// asked, translucent pixels.
TDecodedImage TestPicture(int w, int h, bool translucent)
{
    TDecodedImage img;
    img.Width = w;
    img.Height = h;
    img.DpiX = 72;
    img.DpiY = 150;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = translucent ? uint32_t((x * 37 + y * 11) & 0xFF) : 0xFF;
            uint32_t r = uint32_t(x * 255 / std::max(w - 1, 1)), g = uint32_t(y * 255 / std::max(h - 1, 1)),
                     b = uint32_t(x & 0xFF);
            img.Pixels.push_back((a << 24) | (r << 16) | (g << 8) | b);
        }
    return img;
}

int MaxChannelError(const TDecodedImage& a, const TDecodedImage& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i)
        for (int s = 0; s < 32; s += 8)
            worst = std::max(worst, std::abs(int((a.Pixels[i] >> s) & 0xFF) - int((b.Pixels[i] >> s) & 0xFF)));
    return worst;
}

}  // namespace

TEST(ImageCodecs, RoundTripsThroughEveryEncoder)
{
    struct TCase {
        TGUID Clsid;
        TGUID Format;
        int Width, Height;
        bool Translucent;
        int Tolerance;
        int32_t PixelFormat;
        double DpiBack = 0;  // 0: the picture's own
    } cases[] = {
        // Odd widths exercise the row padding of BMP.
        {EncoderClsidPNG, ImageFormatPNG, 33, 20, false, 0, PixelFormat24bppRGB},
        {EncoderClsidPNG, ImageFormatPNG, 33, 20, true, 0, PixelFormat32bppARGB},
        {EncoderClsidBMP, ImageFormatBMP, 33, 20, false, 0, PixelFormat24bppRGB},
        {EncoderClsidBMP, ImageFormatBMP, 33, 20, true, 0, PixelFormat32bppARGB},
        {EncoderClsidJPEG, ImageFormatJPEG, 33, 20, false, 12, PixelFormat24bppRGB},
        {EncoderClsidBMP, ImageFormatBMP, 1, 1, false, 0, PixelFormat24bppRGB},
        // The longest side a drawing surface holds.
        {EncoderClsidPNG, ImageFormatPNG, 32767, 1, true, 0, PixelFormat32bppARGB},
        {EncoderClsidTIFF, ImageFormatTIFF, 33, 20, false, 0, PixelFormat24bppRGB},
        {EncoderClsidTIFF, ImageFormatTIFF, 33, 20, true, 0, PixelFormat32bppARGB},
        // Up to 256 colours a GIF keeps them; more are reduced to 256. It has no resolution.
        {EncoderClsidGIF, ImageFormatGIF, 15, 16, false, 0, PixelFormat8bppIndexed, 96},
        {EncoderClsidGIF, ImageFormatGIF, 33, 20, false, 40, PixelFormat8bppIndexed, 96},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Clsid.ToString() + " " + std::to_string(c.Width) + (c.Translucent ? " translucent" : ""));
        TDecodedImage in = TestPicture(c.Width, c.Height, c.Translucent);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(EncodeImage(in, c.Clsid, bytes, 95), TCodecResult::Ok);
        TDecodedImage back;
        ASSERT_EQ(Decode(bytes, back), TCodecResult::Ok);
        EXPECT_EQ(back.RawFormat, c.Format);
        EXPECT_EQ(back.PixelFormat, c.PixelFormat);
        ASSERT_EQ(back.Width, c.Width);
        ASSERT_EQ(back.Height, c.Height);
        EXPECT_LE(MaxChannelError(in, back), c.Tolerance);
        EXPECT_NEAR(back.DpiX, c.DpiBack ? c.DpiBack : 72, 0.5);
        EXPECT_NEAR(back.DpiY, c.DpiBack ? c.DpiBack : 150, 0.5);
    }
}

// Mostly transparent pixels of a GIF take its transparent entry; the others are written
// opaque.
TEST(ImageCodecs, GifKeepsTransparency)
{
    TDecodedImage in = TestPicture(8, 4, false);
    in.Pixels[0] = 0x00123456;
    in.Pixels[1] = 0x7FFF0000;
    in.Pixels[2] = 0x80FF0000;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(EncodeImage(in, EncoderClsidGIF, bytes), TCodecResult::Ok);
    TDecodedImage back;
    ASSERT_EQ(Decode(bytes, back), TCodecResult::Ok);
    EXPECT_EQ(back.Pixels[0] >> 24, 0u);
    EXPECT_EQ(back.Pixels[1] >> 24, 0u);
    EXPECT_EQ(back.Pixels[2], 0xFFFF0000u);
    for (size_t i = 3; i < in.Pixels.size(); ++i)
        EXPECT_EQ(back.Pixels[i], in.Pixels[i]) << i;
}

namespace {

struct TPixelCheck {
    int X, Y;
    uint32_t Argb;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
// The four colours of the palette fixtures.
constexpr uint32_t kPal0 = 0xFF0A141E, kPal1 = 0xFFC86432, kPal2 = 0xFF0080FF, kPal3 = 0xFFFFFF00;

}  // namespace

namespace {

struct TFixtureCase {
    const char* File;
    TGUID Format;
    int32_t PixelFormat;
    int Width, Height;
    double Dpi;
    std::vector<TPixelCheck> Pixels;
};

// Every valid fixture and what it holds.
const std::vector<TFixtureCase> kFixtureCases = {
    {"bmp_topdown_24.bmp",
     ImageFormatBMP,
     PixelFormat24bppRGB,
     3,
     2,
     72,
     {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}, {0, 1, kWhite}, {1, 1, kBlack}, {2, 1, kRed}}},
    {"bmp_palette_8.bmp",
     ImageFormatBMP,
     PixelFormat8bppIndexed,
     3,
     2,
     72,
     {{0, 0, kPal0}, {1, 0, kPal1}, {2, 0, kPal2}, {0, 1, kPal3}, {1, 1, kPal2}, {2, 1, kPal1}}},
    {"bmp_palette_4.bmp",
     ImageFormatBMP,
     PixelFormat4bppIndexed,
     3,
     2,
     72,
     {{0, 0, kPal0}, {1, 0, kPal1}, {2, 0, kPal2}, {0, 1, kPal3}, {1, 1, kPal2}, {2, 1, kPal1}}},
    {"bmp_palette_1.bmp",
     ImageFormatBMP,
     PixelFormat1bppIndexed,
     10,
     2,
     72,
     {{0, 0, kBlack}, {1, 0, kWhite}, {8, 0, kWhite}, {9, 0, kBlack}, {0, 1, kWhite}, {9, 1, kWhite}}},
    {"bmp_bitfields_565.bmp", ImageFormatBMP, PixelFormat16bppRGB565, 2, 1, 72, {{0, 0, kRed}, {1, 0, kWhite}}},
    // Run-length data; what the runs skip stays transparent.
    {"bmp_rle8.bmp",
     ImageFormatBMP,
     PixelFormat8bppIndexed,
     6,
     2,
     72,
     {{0, 1, kPal1},
      {2, 1, kPal1},
      {3, 1, kPal2},
      {4, 1, kPal3},
      {5, 1, kPal0},
      {0, 0, 0},
      {1, 0, kPal2},
      {2, 0, kPal2},
      {3, 0, 0}}},
    {"png_palette_trns.png",
     ImageFormatPNG,
     PixelFormat8bppIndexed,
     2,
     2,
     300,
     {{0, 0, kRed}, {1, 0, 0x0000FF00}, {0, 1, kBlue}, {1, 1, kRed}}},
    // The first frame on its logical screen: interlaced rows, index 3 transparent,
    // the screen outside the frame transparent, the second frame not shown.
    {"gif_first_frame.gif",
     ImageFormatGIF,
     PixelFormat8bppIndexed,
     6,
     5,
     96,
     {{0, 0, 0},
      {1, 1, kRed},
      {4, 1, kRed},
      {1, 2, kGreen},
      {1, 3, kBlue},
      {2, 3, 0x00FFFFFF},
      {4, 3, kRed},
      {5, 4, 0}}},
    {"ico_masked.ico",
     ImageFormatIcon,
     PixelFormat32bppARGB,
     2,
     2,
     96,
     {{0, 0, kBlue}, {1, 0, 0}, {0, 1, kRed}, {1, 1, kGreen}}},
    {"ico_png.ico", ImageFormatIcon, PixelFormat32bppARGB, 2, 2, 300, {{0, 0, kRed}, {1, 0, 0x0000FF00}}},
    {"bmp_rle4.bmp",
     ImageFormatBMP,
     PixelFormat4bppIndexed,
     5,
     2,
     72,
     {{0, 0, kPal3},
      {1, 0, kPal0},
      {2, 0, kPal1},
      {3, 0, kPal2},
      {4, 0, kPal3},
      {0, 1, kPal1},
      {1, 1, kPal2},
      {2, 1, kPal1},
      {3, 1, kPal2},
      {4, 1, 0}}},
    {"bmp_32_rgb.bmp", ImageFormatBMP, PixelFormat32bppRGB, 2, 1, 72, {{0, 0, kRed}, {1, 0, kWhite}}},
    {"bmp_core_1.bmp",
     ImageFormatBMP,
     PixelFormat1bppIndexed,
     3,
     2,
     96,
     {{0, 0, kBlack}, {1, 0, kWhite}, {2, 0, kBlack}, {0, 1, kWhite}, {1, 1, kBlack}, {2, 1, kWhite}}},
    {"ico_alpha.ico", ImageFormatIcon, PixelFormat32bppARGB, 2, 1, 96, {{0, 0, 0x80FF0000}, {1, 0, kGreen}}},
    {"jpeg_baseline.jpg", ImageFormatJPEG, PixelFormat24bppRGB, 16, 8, 96, {}},
    {"jpeg_progressive_gray.jpg", ImageFormatJPEG, PixelFormat8bppIndexed, 16, 8, 96, {}},
    // Big-endian, a colour map of 16-bit entries.
    {"tiff_palette_be.tif",
     ImageFormatTIFF,
     PixelFormat8bppIndexed,
     3,
     2,
     72,
     {{0, 0, kPal0}, {1, 0, kPal1}, {2, 0, kPal2}, {0, 1, kPal3}, {1, 1, kPal2}, {2, 1, kPal1}}},
    // Premultiplied alpha comes out straight; 40 dots per centimetre.
    {"tiff_rgba_assoc.tif", ImageFormatTIFF, PixelFormat32bppARGB, 2, 1, 101.6, {{0, 0, 0x80FF0000}, {1, 0, kGreen}}},
};

}  // namespace

TEST(ImageCodecs, DecodesFixtures)
{
    for (const TFixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.File);
        TDecodedImage img;
        ASSERT_EQ(Decode(Fixture(c.File), img), TCodecResult::Ok);
        EXPECT_EQ(img.RawFormat, c.Format);
        EXPECT_EQ(img.PixelFormat, c.PixelFormat);
        ASSERT_EQ(img.Width, c.Width);
        ASSERT_EQ(img.Height, c.Height);
        ASSERT_EQ(img.Pixels.size(), size_t(c.Width * c.Height));
        EXPECT_NEAR(img.DpiX, c.Dpi, 0.1);
        EXPECT_NEAR(img.DpiY, c.Dpi, 0.1);
        for (const TPixelCheck& p : c.Pixels)
            EXPECT_EQ(img.Pixels[size_t(p.Y * c.Width + p.X)], p.Argb) << "at " << p.X << "," << p.Y;
    }
}

TEST(ImageCodecs, JpegColoursSurviveWithinTolerance)
{
    TDecodedImage colour, grey;
    ASSERT_EQ(Decode(Fixture("jpeg_baseline.jpg"), colour), TCodecResult::Ok);
    ASSERT_EQ(Decode(Fixture("jpeg_progressive_gray.jpg"), grey), TCodecResult::Ok);
    TDecodedImage expected = colour;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            expected.Pixels[size_t(y * 16 + x)] = x < 8 ? kRed : kBlue;
    // Away from the red/blue edge, where chroma subsampling blurs.
    for (int y = 0; y < 8; ++y)
        for (int x : {0, 1, 2, 3, 12, 13, 14, 15}) {
            uint32_t got = colour.Pixels[size_t(y * 16 + x)], want = expected.Pixels[size_t(y * 16 + x)];
            for (int s = 0; s < 32; s += 8)
                EXPECT_NEAR(int((got >> s) & 0xFF), int((want >> s) & 0xFF), 8) << x << "," << y;
            uint32_t g = grey.Pixels[size_t(y * 16 + x)];
            EXPECT_EQ(g >> 24, 0xFFu);
            EXPECT_EQ((g >> 16) & 0xFF, g & 0xFF);  // grey comes out as equal channels
        }
}

namespace {

using dcs::testing::JpegScans;
using dcs::testing::PutPngChunk;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

void PutLe(std::vector<uint8_t>& v, size_t at, uint32_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A 24-bit BMP header claiming `w` by `h` pixels, followed by `dataBytes` bytes.
std::vector<uint8_t> BmpHeader(int32_t w, int32_t h, uint32_t compression, size_t dataBytes)
{
    std::vector<uint8_t> v(54 + dataBytes, 0);
    v[0] = 'B';
    v[1] = 'M';
    PutLe(v, 10, 54, 4);
    PutLe(v, 14, 40, 4);
    PutLe(v, 18, uint32_t(w), 4);
    PutLe(v, 22, uint32_t(h), 4);
    PutLe(v, 26, 1, 2);
    PutLe(v, 28, 24, 2);
    PutLe(v, 30, compression, 4);
    return v;
}

// The palette PNG fixture with its header chunk rewritten to `w` by `h` true colour.
std::vector<uint8_t> PngClaiming(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> v = Fixture("png_palette_trns.png");
    for (int i = 0; i < 4; ++i) {
        v[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i));
        v[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
    }
    v[25] = 2;
    const uint32_t crc = uint32_t(crc32(0, v.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        v[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return v;
}

// A GIF without colour tables whose one frame is `w` by `h`, with the given LZW bytes.
std::vector<uint8_t> Gif(uint16_t w, uint16_t h, std::vector<uint8_t> codes)
{
    std::vector<uint8_t> v = Bytes(std::string_view("GIF89a\2\0\2\0\0\0\0\x2C\0\0\0\0\0\0\0\0\0\2", 24));
    PutLe(v, 18, w, 2);
    PutLe(v, 20, h, 2);
    v.push_back(uint8_t(codes.size()));
    v.insert(v.end(), codes.begin(), codes.end());
    v.push_back(0);
    v.push_back(0x3B);
    return v;
}

// The little-endian RGBA TIFF fixture with its directory rewritten to `w` by `h`.
std::vector<uint8_t> TiffClaiming(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> v = Fixture("tiff_rgba_assoc.tif");
    const size_t ifd = v[4] | v[5] << 8 | v[6] << 16 | size_t(v[7]) << 24;
    for (size_t e = ifd + 2; e + 12 <= v.size() && e < ifd + 2 + 12 * size_t(v[ifd]); e += 12) {
        const int tag = v[e] | v[e + 1] << 8;
        if (tag == 256 || tag == 257)
            PutLe(v, e + 8, tag == 256 ? w : h, 4);
    }
    return v;
}

std::vector<uint8_t> JpegClaiming(uint16_t w, uint16_t h)
{
    std::vector<uint8_t> v = Fixture("jpeg_baseline.jpg");
    for (size_t i = 2; i + 9 < v.size(); ++i)
        if (v[i] == 0xFF && v[i + 1] == 0xC0) {
            v[i + 5] = uint8_t(h >> 8), v[i + 6] = uint8_t(h);
            v[i + 7] = uint8_t(w >> 8), v[i + 8] = uint8_t(w);
            break;
        }
    return v;
}

void PutBe(std::vector<uint8_t>& v, uint32_t x, int n)
{
    for (int i = n - 1; i >= 0; --i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// A GIF of a `w` by `h` logical screen whose one frame is a single pixel, coded in one
// byte of LZW data, after comment blocks of `comment` bytes in all.
std::vector<uint8_t> GifScreen(uint16_t w, uint16_t h, size_t comment)
{
    std::vector<uint8_t> v = Bytes(std::string_view("GIF89a\0\0\0\0\0\0\0", 13));
    PutLe(v, 6, w, 2);
    PutLe(v, 8, h, 2);
    while (comment > 0) {
        const size_t n = std::min<size_t>(comment, 255);
        v.insert(v.end(), {0x21, 0xFE, uint8_t(n)});
        v.insert(v.end(), n, 'x');
        v.push_back(0);
        comment -= n;
    }
    const uint8_t frame[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 0x04, 0, 0x3B};
    v.insert(v.end(), std::begin(frame), std::end(frame));
    return v;
}

// A 1-bit grey PNG header of `w` by `h`, a text chunk of `text` bytes and one IDAT
// chunk of `idat` bytes (too few for the rows: only its length matters here).
std::vector<uint8_t> PngPadded(uint32_t w, uint32_t h, size_t text, size_t idat)
{
    std::vector<uint8_t> v = Bytes(std::string_view("\x89PNG\r\n\x1a\n", 8)), header;
    PutBe(header, w, 4);
    PutBe(header, h, 4);
    header.insert(header.end(), {1, 0, 0, 0, 0});
    PutPngChunk(v, "IHDR", header);
    std::vector<uint8_t> comment = Bytes(std::string_view("Comment\0", 8));
    comment.resize(8 + text, 'x');
    PutPngChunk(v, "tEXt", comment);
    PutPngChunk(v, "IDAT", std::vector<uint8_t>(idat, 0));
    PutPngChunk(v, "IEND", {});
    return v;
}

// An RLE8 BMP of `w` by `h` whose run data is only the end-of-bitmap code, `gap` bytes
// after its headers (where the stored offset of the bits points).
std::vector<uint8_t> RleBmp(int32_t w, int32_t h, size_t gap)
{
    std::vector<uint8_t> v = BmpHeader(w, h, 1, gap + 2);
    PutLe(v, 28, 8, 2);
    PutLe(v, 10, uint32_t(54 + gap), 4);
    v[v.size() - 1] = 1;
    return v;
}

// The RGBA TIFF fixture (its one strip of 8 bytes) claiming `w` by `h`, its strip
// PackBits-coded, so the strip's stored length is believed.
std::vector<uint8_t> PackedTiffClaiming(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> v = TiffClaiming(w, h);
    const size_t ifd = v[4] | v[5] << 8 | v[6] << 16 | size_t(v[7]) << 24;
    for (size_t e = ifd + 2; e < ifd + 2 + 12 * size_t(v[ifd]); e += 12)
        if ((v[e] | v[e + 1] << 8) == 259)
            PutLe(v, e + 8, 32773, 2);
    return v;
}

}  // namespace

TEST(ImageCodecs, MalformedInputResults)
{
    std::vector<uint8_t> icoPastEnd = Fixture("ico_masked.ico");
    PutLe(icoPastEnd, 6 + 16 + 12, 0x7FFFFFF0, 4);
    struct TCase {
        const char* What;
        std::vector<uint8_t> Bytes;
        TCodecResult Expected;
    } cases[] = {
        {"empty", {}, TCodecResult::UnknownFormat},
        {"text", Bytes("hello, world"), TCodecResult::UnknownFormat},
        {"TIFF directory past the end", Bytes(std::string_view("II*\0\x08\0\0\0", 8)), TCodecResult::Corrupt},
        {"TIFF larger than the pixel limit", TiffClaiming(40000, 40000), TCodecResult::TooLarge},
        {"JPEG cut short", Fixture("jpeg_truncated.jpg"), TCodecResult::Corrupt},
        {"PNG chunk length past the end", Fixture("png_lying_length.png"), TCodecResult::Corrupt},
        {"BMP rows missing", BmpHeader(4, 4, 0, 47), TCodecResult::Corrupt},
        {"BMP zero width", BmpHeader(0, 4, 0, 64), TCodecResult::Corrupt},
        {"BMP most negative height", BmpHeader(1, INT32_MIN, 0, 64), TCodecResult::Corrupt},
        {"BMP embedded JPEG", BmpHeader(1, 1, 4, 64), TCodecResult::Unsupported},
        {"BMP top-down RLE", BmpHeader(1, -1, 1, 64), TCodecResult::Corrupt},
        // Clear code, then a code that is not in the table yet.
        {"GIF unknown code", Gif(2, 2, {0x3C}), TCodecResult::Corrupt},
        // Clear code and one pixel of four.
        {"GIF data runs out", Gif(2, 2, {0x04}), TCodecResult::Corrupt},
        {"GIF minimum code size 12",
         [] {
             auto v = Gif(2, 2, {0x04});
             v[23] = 12;
             return v;
         }(),
         TCodecResult::Corrupt},
        {"icon entry past the end", icoPastEnd, TCodecResult::Corrupt},
        {"JPEG larger than the pixel limit", JpegClaiming(40000, 40000), TCodecResult::TooLarge},
        // Above 8 bits the colour table is a display hint; an overstated count is ignored.
        {"24-bit BMP overstating its table",
         [] {
             auto v = BmpHeader(1, 1, 0, 4);
             PutLe(v, 46, 1000, 4);
             return v;
         }(),
         TCodecResult::Ok},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        img.Width = 7;
        EXPECT_EQ(DecodeImage(c.Bytes.data(), c.Bytes.size(), img), c.Expected);
        EXPECT_EQ(img.Width, c.Expected == TCodecResult::Ok ? 1 : 7);  // a failed decode leaves the record alone
    }
}

// A header may claim any size; the decoders refuse it before making the pixel buffer
// when the data could not fill it or a surface could not hold it. Run with every
// allocation above the size each case may use first (a colour table) failing: a decoder
// that reached for the buffer would answer OutOfMemory instead.
TEST(ImageCodecs, HostileSizesFailBeforeAllocating)
{
    struct TCase {
        const char* What;
        std::vector<uint8_t> Bytes;
        size_t Allowed = 0;
        TCodecResult Expected = TCodecResult::TooLarge;
    } cases[] = {
        {"BMP", BmpHeader(5000, 5000, 0, 100), 0, TCodecResult::Corrupt},
        {"PNG", PngClaiming(5000, 5000), 0, TCodecResult::TooSparse},
        {"GIF", Gif(5000, 5000, {0x04, 0x00}), 0, TCodecResult::Corrupt},
        {"JPEG", JpegClaiming(65000, 65000)},
        {"TIFF", TiffClaiming(5000, 5000), 0, TCodecResult::TooSparse},
        {"TIFF whose sides multiply past 64 bits", Fixture("hostile_tiff_sides_overflow.tif")},
        // Whole and valid, but a side longer than a drawing surface holds.
        {"PNG 40000 by 1", Fixture("hostile_png_40000x1.png"), 4096},
        {"GIF screen 65535 wide", Fixture("hostile_gif_screen_65535.gif"), 4096},
        // More pixels than a picture of so few bytes can plausibly fill.
        {"RLE8 BMP of 60 bytes, 8192 by 4096", Fixture("hostile_bmp_rle8_60.bmp"), 4096, TCodecResult::TooSparse},
        // Within the size rule, but its runs (all ends of lines) stop half way up and no
        // end marker follows: corrupt, found out before the 128 MiB buffer is taken.
        {"RLE8 BMP 8192 by 4096 whose runs stop short",
         [] {
             auto v = BmpHeader(8192, 4096, 1, 4096);
             PutLe(v, 28, 8, 2);
             return v;
         }(),
         4096, TCodecResult::Corrupt},
        {"GIF screen 8192 by 4096 for one pixel",
         [] {
             auto v = Fixture("hostile_gif_screen_65535.gif");
             PutLe(v, 6, 8192, 2);
             PutLe(v, 8, 4096, 2);
             return v;
         }(),
         4096, TCodecResult::TooSparse},
        // Hundreds of scans, each a pass over 32767 by 1024 pixels: seconds of decoding
        // in nine kilobytes.
        {"JPEG of 500 scans, 32767 by 1024", JpegScans(32767, 1024, 500, 8), 4096, TCodecResult::TooMuchWork},
        // A big picture around one pixel of data, paid for by metadata of the size the
        // whole file would need.
        {"GIF screen 8192 by 4096 among 2 KB of comments", GifScreen(8192, 4096, 2048), 4096, TCodecResult::TooSparse},
        {"JPEG 8192 by 4096 behind a 2 KB comment", JpegScans(8192, 4096, 1, 8, 2048), 4096, TCodecResult::TooSparse},
        {"PNG 8192 by 4096 behind 32 KB of text", PngPadded(8192, 4096, 32768, 64), 4096, TCodecResult::TooSparse},
        // Its data chunk claims 2 GiB and ends with the file: only what is there counts.
        {"PNG 8192 by 4096 whose IDAT claims 2 GiB",
         [] {
             auto v = PngPadded(8192, 4096, 0, 64);
             const size_t idat = size_t(std::search(v.begin(), v.end(), "IDAT", "IDAT" + 4) - v.begin());
             v[idat - 4] = 0x7F;
             v[idat - 3] = v[idat - 2] = v[idat - 1] = 0xFF;
             return v;
         }(),
         4096, TCodecResult::TooSparse},
        {"RLE8 BMP 8192 by 4096 with its runs 2 KB past its headers", RleBmp(8192, 4096, 2048), 4096,
         TCodecResult::TooSparse},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        dcs::testing::tFailNewAbove = c.Allowed;
        TCodecResult r = DecodeImage(c.Bytes.data(), c.Bytes.size(), img);
        dcs::testing::tFailNewAbove = SIZE_MAX;
        EXPECT_EQ(r, c.Expected);
    }
}

// The size rule at each of its edges, on literal sizes: each side on its own, the
// pixels in all, and the pixels one byte of pixel data may stand for (16384).
TEST(ImageCodecs, SizeRuleAtItsEdges)
{
    constexpr size_t kPlenty = size_t(1) << 30;
    const struct {
        int64_t Width, Height;
        size_t Bytes;
        bool Fits;
    } cases[] = {
        {32767, 1, kPlenty, true},   {32768, 1, kPlenty, false}, {1, 32767, kPlenty, true},
        {1, 32768, kPlenty, false},  {8192, 4096, kPlenty, true}, {8192, 4097, kPlenty, false},
        {0, 1, kPlenty, false},      {1, 0, kPlenty, false},      {-1, -1, kPlenty, false},
        {16384, 1, 1, true},         {16385, 1, 1, false},        {16384, 3, 3, true},
        {16384, 4, 3, false},        {1, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " by " + std::to_string(c.Height) + ", " + std::to_string(c.Bytes));
        EXPECT_EQ(PictureSizeFits(c.Width, c.Height), c.Fits || c.Bytes < kPlenty);
        EXPECT_EQ(CheckDecodedSize(c.Width, c.Height, c.Bytes),
                  c.Fits                  ? TCodecResult::Ok
                      : c.Bytes < kPlenty ? TCodecResult::TooSparse
                                          : TCodecResult::TooLarge);
    }
}

// Each decoder weighs its size against the bytes that code pixels, not the file: the
// padding in each row (comments, text, a gap before the bits) would pay for the size
// one past the edge. At the edge the size passes (and the scrap data then fails or
// decodes); one past, it is refused before anything is made for it. A JPEG is also
// held to its work, scans times pixels (2^30), to 500 scans, to what its decode holds at
// once, progressive or in several sequential scans, and to what the library works
// through: its pixels, its scans' blocks and bands and their bytes, the last two dearer
// arithmetic-coded.
TEST(ImageCodecs, PixelDataPaysForTheSize)
{
    // 17 arithmetic-coded refinements of every coefficient of 2^19 blocks, their bytes as
    // many as fill the work a picture may take.
    constexpr int kScans = 17;
    constexpr int64_t kScanWork = (int64_t(1) << 19) * (kJpegArithmeticBlockWork + 63 * kJpegArithmeticCoefficientWork);
    const size_t perScan = size_t((kMaxDecodeWork - kJpegStreamWork - (int64_t(1) << 25) * kJpegPixelWork -
                                   kScans * (kJpegScanWork + kScanWork)) /
                                  (kScans * kJpegArithmeticByteWork));
    const struct {
        const char* What;
        std::vector<uint8_t> AtEdge, PastEdge;
        TCodecResult Past = TCodecResult::TooSparse;
    } cases[] = {
        // One byte of LZW codes: 16384 pixels of screen.
        {"GIF", GifScreen(16384, 1, 4096), GifScreen(16385, 1, 4096)},
        // Four bytes of IDAT: 65536 pixels.
        {"PNG", PngPadded(16384, 4, 65536, 4), PngPadded(16385, 4, 65536, 4)},
        // Two bytes of scan data.
        {"JPEG", JpegScans(16384, 2, 1, 2, 4096), JpegScans(16385, 2, 1, 2, 4096)},
        // The end-of-bitmap code: two bytes after the bits' offset.
        {"RLE8 BMP", RleBmp(16384, 2, 4096), RleBmp(16385, 2, 4096)},
        // The fixture's one strip of 8 bytes.
        {"TIFF", PackedTiffClaiming(16384, 8), PackedTiffClaiming(16385, 8)},
        {"JPEG work", JpegScans(2048, 2048, 256, 2), JpegScans(2049, 2048, 256, 2), TCodecResult::TooMuchWork},
        {"JPEG scans", JpegScans(8, 8, 500, 1), JpegScans(8, 8, 501, 1), TCodecResult::TooMuchWork},
        // A progressive picture's coefficients for every block of every component,
        // beside its pixels: three components of 32767 by 1000 fit, four do not.
        {"JPEG coefficients", JpegScans(32767, 1000, 32, 64, 0, 3), JpegScans(32767, 1000, 32, 64, 0, 4),
         TCodecResult::TooMuchMemory},
        // A sequential picture of a scan a component keeps them all the same.
        {"sequential JPEG coefficients", JpegScans(32767, 1000, 3, 1024, 0, 3, true),
         JpegScans(32767, 1000, 4, 1024, 0, 4, true), TCodecResult::TooMuchMemory},
        {"JPEG arithmetic-coded bands and bytes", JpegScans(8192, 4096, kScans, perScan, 0, 1, false, true, 63),
         JpegScans(8192, 4096, kScans, perScan + 1, 0, 1, false, true, 63), TCodecResult::TooMuchWork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        EXPECT_FALSE(IsRefusedAsTooLarge(DecodeImage(c.AtEdge.data(), c.AtEdge.size(), img)));
        dcs::testing::tFailNewAbove = 4096;
        const TCodecResult past = DecodeImage(c.PastEdge.data(), c.PastEdge.size(), img);
        dcs::testing::tFailNewAbove = SIZE_MAX;
        EXPECT_EQ(past, c.Past);
    }
}

// One scan of a hand-made JPEG: the ids of the components it codes (none: a malformed
// header of no component), its band and successive approximation, the Huffman tables
// its components name, the bytes of data after it and the restart markers after those.
struct TScanOf {
    std::vector<uint8_t> Ids;
    uint8_t Ss = 0, Se = 63, AhAl = 0, Tables = 0;
    size_t Bytes = 0, Restarts = 0;
};

// A JPEG of `components` of 16 by 16 pixels without subsampling (4 blocks each) in the
// frame `sof` (0xC0 sequential, 0xC2 progressive, 0xCA arithmetic-coded progressive),
// after the segments `before`, in the scans given. No library made it: its weight is
// what its markers say.
std::vector<uint8_t> JpegOfScans(uint8_t sof, uint8_t components, const std::vector<uint8_t>& before,
                                 const std::vector<TScanOf>& scans)
{
    std::vector<uint8_t> v = {0xFF, 0xD8};
    v.insert(v.end(), before.begin(), before.end());
    v.insert(v.end(), {0xFF, sof, 0, uint8_t(8 + 3 * components), 8, 0, 16, 0, 16, components});
    for (uint8_t k = 1; k <= components; ++k)
        v.insert(v.end(), {k, 0x11, 0});
    for (const TScanOf& scan : scans) {
        const uint8_t n = uint8_t(scan.Ids.size());
        v.insert(v.end(), {0xFF, 0xDA, 0, uint8_t(6 + 2 * n), n});
        for (uint8_t id : scan.Ids)
            v.insert(v.end(), {id, scan.Tables});
        v.insert(v.end(), {scan.Ss, scan.Se, scan.AhAl});
        v.insert(v.end(), scan.Bytes, 0);
        for (size_t i = 0; i < scan.Restarts; ++i)
            v.insert(v.end(), {0xFF, uint8_t(0xD0 + i % 8)});
    }
    v.insert(v.end(), {0xFF, 0xD9});
    return v;
}

// What the library works through for a JPEG, pinned on pictures of fixed shapes: each
// weight and each of its terms changes one of these numbers. Each picture is 16 by 16
// (4 blocks a component), its stream 16000, each scan 5000 and each pixel 13 a component
// beside what the scans' kinds cost: a block 44 (128 arithmetic-coded), and the lesser of
// a bound for the blocks' coefficients and one for the bytes; each marker after the start
// of image costs 150 (the frame, each scan, the end, restart markers in a scan's data) and
// each byte that is no scan's 40. The largest work that loads is pinned by an
// arithmetic-coded grey picture of 8192 by 4096 with one DC scan: 507533314 for its
// stream, scan, pixels, blocks, three markers and 27 bytes beside its scan, and 1300 a
// byte of the scan; a comment of 4 bytes more (310) still loads, two do not, and so for
// 10 and 11 fill bytes (40 each) before its frame.
TEST(ImageCodecs, JpegWorkOfFixedShapes)
{
    // An AC table whose one symbol (a coefficient of one bit) has a two-bit code: three
    // bits a symbol.
    std::vector<uint8_t> threeBitSymbols = {0xFF, 0xC4, 0, 20, 0x10, 0, 1};
    threeBitSymbols.insert(threeBitSymbols.end(), 14, 0);
    threeBitSymbols.push_back(0x01);
    // Three AC tables of one symbol each: a run of sixteen zeros on a code of a bit (one
    // bit a symbol), a run of ends of band that 3 bits follow (four), and a coefficient of
    // a bit on a code of 16 (seventeen).
    std::vector<uint8_t> runTables = {0xFF, 0xC4, 0, 2 + 3 * 18};
    for (const auto& [slot, codeBits, symbol] :
         {std::tuple<uint8_t, int, uint8_t> {0, 1, 0xF0}, {1, 1, 0x30}, {2, 16, 0x01}}) {
        runTables.push_back(uint8_t(0x10 | slot));
        for (int bits = 1; bits <= 16; ++bits)
            runTables.push_back(bits == codeBits);
        runTables.push_back(symbol);
    }
    // 499 DC scans of no data, then a refinement of 10 bytes: the last a picture may have.
    std::vector<TScanOf> fiveHundred(499, TScanOf {{1}, 0, 0, 0, 0, 0});
    fiveHundred.push_back({{1}, 1, 63, 0x10, 0, 10});
    const std::vector<uint8_t> all = {1, 2, 3};
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        uint64_t Work;
    } cases[] = {
        // 12 blocks of 64 coefficients at 35 (26880), fewer than 2000 bytes at 106 ask.
        {"a sequential scan of every component, its band read as whole blocks",
         JpegOfScans(0xC0, 3, {}, {{all, 0, 0, 0, 0, 2000}}), 16000 + 5000 + 9984 + 528 + 26880 + 3 * 150 + 37 * 40},
        {"a sequential scan of 10 bytes", JpegOfScans(0xC0, 1, {}, {{{1}, 0, 63, 0, 0, 10}}),
         16000 + 5000 + 3328 + 176 + 1060 + 3 * 150 + 27 * 40},
        // Each restart marker is a marker and two bytes of the scan's data.
        {"a sequential scan of 10 bytes and 5 restart markers", JpegOfScans(0xC0, 1, {}, {{{1}, 0, 63, 0, 0, 10, 5}}),
         16000 + 5000 + 3328 + 176 + 20 * 106 + 8 * 150 + 27 * 40},
        // A scan naming no component (after one the library reads with the frame) is
        // weighed as one of them all: a DC scan of 12 blocks at 333.
        {"an empty scan", JpegOfScans(0xC2, 3, {}, {{all, 0, 0, 0, 0, 1}, {{}, 0, 0, 0, 0, 100}}),
         16000 + 10000 + 9984 + 528 + 706 + 528 + 3996 + 4 * 150 + 45 * 40},
        {"a scan naming a component the frame lacks",
         JpegOfScans(0xC2, 3, {}, {{all, 0, 0, 0, 0, 1}, {{9}, 1, 63, 0, 0, 5}}),
         16000 + 10000 + 9984 + 528 + 706 + 528 + 40 * 6 + 40 * 28 + 4 * 150 + 47 * 40},
        // A byte at 706, then 4 blocks at 333.
        {"a DC scan of a byte and a refinement of 100",
         JpegOfScans(0xC2, 1, {}, {{{1}, 0, 0, 0x00, 0, 1}, {{1}, 0, 0, 0x10, 0, 100}}),
         16000 + 10000 + 3328 + 176 + 706 + 176 + 1332 + 4 * 150 + 37 * 40},
        // 4 blocks at 222 and 63 coefficients each at 34; 24 bits at 6 and 8 symbols of
        // three bits at 28; 24 bits at 6 and 24 symbols of the bit a missing table gives.
        {"first passes over bands, by their coefficients and by their symbols",
         JpegOfScans(0xC2, 1, threeBitSymbols,
                     {{{1}, 1, 63, 0, 0, 1000}, {{1}, 1, 5, 0, 0, 3}, {{1}, 6, 63, 0, 0x01, 3}}),
         16000 + 15000 + 3328 + 176 + 4 * (222 + 63 * 34) + 176 + 24 * 6 + 8 * 28 + 176 + 24 * 6 + 24 * 28 + 6 * 150 +
             69 * 40},
        // 32 bits at 6 in each, and 32, 8 and 1 symbols at 28.
        {"first passes whose shortest symbols are a run of zeros, a run of ends of band and a 16-bit code",
         JpegOfScans(0xC2, 1, runTables,
                     {{{1}, 1, 63, 0, 0x00, 4}, {{1}, 1, 63, 0, 0x01, 4}, {{1}, 1, 63, 0, 0x02, 4}}),
         16000 + 15000 + 3328 + 3 * (176 + 32 * 6) + 32 * 28 + 8 * 28 + 1 * 28 + 6 * 150 + 105 * 40},
        // 4 blocks of 63 coefficients at 48; 10 bytes at 289.
        {"refinements, by their coefficients and by their bytes",
         JpegOfScans(0xC2, 1, {}, {{{1}, 1, 63, 0x10, 0, 1000}, {{1}, 1, 63, 0x10, 0, 10}}),
         16000 + 10000 + 3328 + 176 + 4 * 63 * 48 + 176 + 2890 + 4 * 150 + 37 * 40},
        // The DC scans' no bytes ask nothing; the last scan's 10 bytes at 289.
        {"a refinement of 10 bytes, the 500th scan", JpegOfScans(0xC2, 1, {}, fiveHundred),
         16000 + 500 * 5000 + 3328 + 500 * 176 + 2890 + 502 * 150 + 5017 * 40},
        // 30 bytes at 1300; 12 blocks of a DC coefficient and 4 of 63, each block 128 and
        // each coefficient 8.
        {"arithmetic-coded scans", JpegOfScans(0xCA, 3, {}, {{all, 0, 0, 0, 0, 10}, {{1}, 1, 63, 0, 0, 20}}),
         16000 + 10000 + 9984 + 39000 + 12 * (128 + 8) + 4 * (128 + 63 * 8) + 4 * 150 + 47 * 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        imaging::detail::TJpegWork work;
        ASSERT_TRUE(imaging::detail::TJpegWeigher::WeighFile(c.Bytes.data(), c.Bytes.size(), work));
        EXPECT_EQ(work.Work, c.Work);
    }

    // (29 * 2^28 - 507533314) / 1300 bytes of data, and one byte more; the first behind
    // one comment or two, and behind 10 or 11 fill bytes. The picture has no tables, so one
    // that passes every rule fails in the library as its decoding begins.
    auto behind = [](size_t bytes, const std::vector<uint8_t>& segment, size_t copies) {
        return dcs::testing::WithCopiesAt(JpegScans(8192, 4096, 1, bytes, 0, 1, false, true), 2, segment, copies);
    };
    const std::vector<uint8_t> comment = {0xFF, 0xFE, 0, 2}, fill = {0xFF};
    const struct {
        size_t Bytes;
        const std::vector<uint8_t>& Segment;
        size_t Copies;
        TCodecResult Result;
    } edges[] = {
        {5597765, comment, 0, TCodecResult::Corrupt}, {5597766, comment, 0, TCodecResult::TooMuchWork},
        {5597765, comment, 1, TCodecResult::Corrupt}, {5597765, comment, 2, TCodecResult::TooMuchWork},
        {5597765, fill, 10, TCodecResult::Corrupt},   {5597765, fill, 11, TCodecResult::TooMuchWork},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(std::to_string(e.Bytes) + " bytes behind " + std::to_string(e.Copies) + " of " +
                     std::to_string(e.Segment.size()));
        TDecodedImage img;
        EXPECT_EQ(Decode(behind(e.Bytes, e.Segment, e.Copies), img), e.Result);
    }
}

// A PNG of `w` by `h` of the depth, colour type and interlacing given whose one data
// chunk holds `idat` zeros, after the chunks `before`: no zlib stream, so one that passes
// every rule fails as libpng inflates it.
std::vector<uint8_t> PngHeaded(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, bool interlaced, size_t idat,
                               const std::vector<uint8_t>& before = {})
{
    std::vector<uint8_t> v = Bytes(std::string_view("\x89PNG\r\n\x1a\n", 8)), header;
    PutBe(header, w, 4);
    PutBe(header, h, 4);
    header.insert(header.end(), {depth, colour, 0, 0, uint8_t(interlaced)});
    dcs::testing::PutPngChunk(v, "IHDR", header);
    v.insert(v.end(), before.begin(), before.end());
    dcs::testing::PutPngChunk(v, "IDAT", std::vector<uint8_t>(idat, 0));
    dcs::testing::PutPngChunk(v, "IEND", {});
    return v;
}

// What libpng works through for a PNG, pinned on headers of fixed shapes: its rows' bytes
// (each pass's rows of an interlaced picture, a filter byte each) at 78, its pixels at 10
// or, interlaced, 47, and 22 more with alpha, and the bytes of its data chunks past its
// rows' own at 14. The largest that loads (7.5e9) is pinned by 16-bit RGBA 8192 wide,
// interlaced and not, and by 16-bit RGB 4800 wide (a 15 MP photograph's shape, 4800 by
// 3200, loads), each at the bound and a row past it; the 33 MP photograph's shape (7008 by
// 4672) is refused. Each chunk costs 350 beside, and each byte that is no data chunk's
// 15: the interlaced RGBA at the bound (3 chunks and 57 bytes) loads behind 780 empty
// data chunks (530 each), not behind 781. Every allocation past 4 KiB fails meanwhile:
// one that passes every rule stops short of its pixels.
TEST(ImageCodecs, PngWorkOfFixedShapes)
{
    const struct {
        const char* What;
        uint64_t Width, Height;
        int Depth, Channels;
        bool Interlaced, Alpha;
        uint64_t Coded, Work;
    } cases[] = {
        {"16-bit RGBA, interlaced", 8192, 4080, 16, 4, true, true, 1000, 23162985180},
        {"a 33 MP 16-bit RGB photograph", 7008, 4672, 16, 3, false, false, 139'000'000, 15650742144},
        {"8-bit grey of a MB of data", 64, 64, 8, 1, false, false, 1'000'000, 14307200},
        {"1-bit grey, interlaced", 8192, 4096, 1, 1, true, false, 1000, 1904813056},
        {"2-bit grey of 7 rows with transparency, interlaced, some passes empty", 100, 7, 2, 1, true, true, 10, 63510},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(imaging::detail::PngWork(c.Width, c.Height, c.Depth, c.Channels, c.Interlaced, c.Alpha, c.Coded),
                  c.Work);
    }
    const struct {
        uint32_t Width, Height;
        uint8_t Colour;
        bool Interlaced;
    } edges[] = {{8192, 1321, 6, true}, {8192, 1395, 6, false}, {4800, 3268, 2, false}};
    auto decode = [](const std::vector<uint8_t>& png) {
        TDecodedImage img;
        dcs::testing::tFailNewAbove = 4096;
        const TCodecResult r = Decode(png, img);
        dcs::testing::tFailNewAbove = SIZE_MAX;
        return r;
    };
    for (const auto& e : edges) {
        for (const uint32_t rows : {e.Height, e.Height + 1}) {
            SCOPED_TRACE(std::to_string(e.Width) + " by " + std::to_string(rows));
            EXPECT_EQ(decode(PngHeaded(e.Width, rows, 16, e.Colour, e.Interlaced, 210'000)),
                      rows == e.Height ? TCodecResult::OutOfMemory : TCodecResult::TooMuchWork);
        }
    }
    std::vector<uint8_t> empty;
    dcs::testing::PutPngChunk(empty, "IDAT", {});
    for (const size_t chunks : {780u, 781u}) {
        SCOPED_TRACE(std::to_string(chunks) + " empty data chunks");
        const std::vector<uint8_t> png =
            PngHeaded(8192, 1321, 16, 6, true, 210'000, dcs::testing::WithCopiesAt({}, 0, empty, chunks));
        EXPECT_EQ(decode(png), chunks == 780 ? TCodecResult::OutOfMemory : TCodecResult::TooMuchWork);
    }
}

// A PNG's pixels weigh their premultiplying where they have an alpha channel or
// transparency, whatever their colour type: each shape here is the tallest 8192 wide that
// loads without it, and is refused with it. Palettes and 8-bit grey, whose largest
// pictures weigh far below the bound with their transparency, cannot be told apart so.
TEST(ImageCodecs, PngTransparencyWeighsInEveryColourType)
{
    std::vector<uint8_t> greyTransparency, colourTransparency;
    dcs::testing::PutPngChunk(greyTransparency, "tRNS", {0, 7});
    dcs::testing::PutPngChunk(colourTransparency, "tRNS", {0, 7, 0, 7, 0, 7});
    const std::vector<uint8_t> none;
    const struct {
        const char* What;
        uint8_t Colour;
        bool Interlaced;
        uint32_t Height;
        const std::vector<uint8_t>& Chunks;
        TCodecResult Result;
    } cases[] = {
        {"grey, interlaced", 0, true, 4096, none, TCodecResult::OutOfMemory},
        {"grey with transparency, interlaced", 0, true, 4096, greyTransparency, TCodecResult::TooMuchWork},
        {"RGB", 2, false, 1915, none, TCodecResult::OutOfMemory},
        {"RGB with transparency", 2, false, 1915, colourTransparency, TCodecResult::TooMuchWork},
        {"grey and alpha, interlaced", 4, true, 2550, none, TCodecResult::TooMuchWork},
        {"RGBA", 6, false, 1444, none, TCodecResult::TooMuchWork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<uint8_t> png = PngHeaded(8192, c.Height, 16, c.Colour, c.Interlaced, 210'000, c.Chunks);
        TDecodedImage img;
        dcs::testing::tFailNewAbove = 4096;
        const TCodecResult r = Decode(png, img);
        dcs::testing::tFailNewAbove = SIZE_MAX;
        EXPECT_EQ(r, c.Result);
    }
}

// What decoding a GIF works through, pinned on fixed shapes: each pixel of its screen 50,
// each of its frame 15 (25 interlaced), each code its bytes can hold 20 (8 bits a byte
// over the fewest bits a code takes, one more than its minimum code size) and each block
// and sub-block 50. The largest that loads is pinned by a frame of 8192 by 4000 after
// 105,637,401 bytes of 3-bit clear codes in 414,265 sub-blocks of up to 255: on a screen
// one row taller it is refused. Every allocation past 4 KiB fails meanwhile: one that
// passes every rule stops short of its pixels.
TEST(ImageCodecs, GifWorkOfFixedShapes)
{
    const struct {
        const char* What;
        uint64_t Width, Height, FramePixels;
        bool Interlaced;
        int MinCodeSize;
        uint64_t Bytes, Blocks, Work;
    } cases[] = {
        {"2^25 pixels in 3 MB of 3-bit codes", 8192, 4096, 8192 * 4096, false, 2, 3'000'000, 11767, 2341626430},
        {"interlaced, in codes of 9 bits", 1000, 1000, 1000 * 1000, true, 8, 900, 10, 75016500},
        {"a screen about a frame of a row", 8192, 4096, 8192, false, 2, 3000, 14, 1678005180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(
            imaging::detail::GifWork(c.Width, c.Height, c.FramePixels, c.Interlaced, c.MinCodeSize, c.Bytes, c.Blocks),
            c.Work);
    }
    std::vector<uint8_t> gif = dcs::testing::GifOf({{8192, 4000, false, 2, dcs::testing::GifClearCodes(105'637'401)}});
    for (const uint16_t screen : {4000, 4001}) {
        SCOPED_TRACE(std::to_string(screen) + " rows of screen");
        PutLe(gif, 8, screen, 2);
        TDecodedImage img;
        dcs::testing::tFailNewAbove = 4096;
        const TCodecResult r = Decode(gif, img);
        dcs::testing::tFailNewAbove = SIZE_MAX;
        EXPECT_EQ(r, screen == 4000 ? TCodecResult::OutOfMemory : TCodecResult::TooMuchWork);
    }
}

// A GIF's codes are decoded where they lie in its sub-blocks: a frame of 64 by 64 after 4
// MB of clear codes decodes with no allocation past 1 MiB, where its codes were copied
// first. Its pixels are what the codes say.
TEST(ImageCodecs, AGifsCodesAreNotCopied)
{
    dcs::testing::TGifCodes run(2);
    dcs::testing::GifRunOfZeros(run, 64 * 64);
    dcs::testing::TGifFrame frame {64, 64, false, 2, dcs::testing::GifClearCodes(4'000'002)};
    const std::vector<uint8_t> codes = run.Bytes();
    frame.Lzw.insert(frame.Lzw.end(), codes.begin(), codes.end());
    const std::vector<uint8_t> gif = dcs::testing::GifOf({frame});
    TDecodedImage img;
    dcs::testing::tFailNewAbove = size_t(1) << 20;
    const TCodecResult r = Decode(gif, img);
    dcs::testing::tFailNewAbove = SIZE_MAX;
    ASSERT_EQ(r, TCodecResult::Ok);
    ASSERT_EQ(img.Pixels.size(), 64u * 64u);
    EXPECT_TRUE(std::all_of(img.Pixels.begin(), img.Pixels.end(), [](uint32_t p) { return p == 0xFF000000u; }));
}

// A run-length bitmap's decoder weighs every byte of runs it is given, 30 each, beside its
// pixels, 55 each: 199,412,940 of them for 8192 by 4000 pixels pass the weighing (and the
// end of the bitmap at their start leaves the picture too sparse), for one row more they
// do not. (The file's measure hands the decoder the runs up to the bitmap's end only.)
TEST(ImageCodecs, BitmapRunsAreWeighed)
{
    std::vector<uint8_t> bmp = dcs::testing::hostile_detail::RleBitmapFile(8192, 4000, {0, 1});
    bmp.resize(bmp.size() + 199'412'938, 0);
    for (const uint32_t rows : {4000u, 4001u}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        PutLe(bmp, 22, rows, 4);
        TDecodedImage img;
        EXPECT_EQ(imaging::detail::DecodeBmp(bmp.data(), bmp.size(), img),
                  rows == 4000 ? TCodecResult::TooSparse : TCodecResult::TooMuchWork);
    }
}

// Only the bytes a decoder reads to fill its picture pay for the picture's size. Padding
// it never needs pays for nothing: LZW data past a frame's last pixel, bytes after a
// bitmap's end code, bytes the JPEG library passes over at the end of a scan, strips
// that all lie on the same bytes. Each shape is refused without its padding and with it
// (4 times what 2^20 pixels need); an honest picture of its format and size loads.
TEST(ImageCodecs, PaddingTheDecoderNeverReadsPaysForNothing)
{
    using namespace dcs::testing;
    constexpr int W = 1024, H = 1024;
    constexpr size_t kPadding = 256;
    auto encoded = [](const TGUID& encoder) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(EncodeImage(TestPicture(W, H, false), encoder, bytes), TCodecResult::Ok);
        return bytes;
    };
    // Bits stored past the file's end are read after the colour table: the measure of
    // the file gives up, and the decoder alone weighs the runs.
    auto bitsPastEnd = [](std::vector<uint8_t> v) {
        PutLe(v, 10, uint32_t(v.size() + 1), 4);
        return v;
    };
    const struct {
        const char* What;
        std::vector<uint8_t> Bare, Padded, Honest;
    } cases[] = {
        {"GIF of a one-pixel frame", GifOfOnePixelFrame(W, H, 0), GifOfOnePixelFrame(W, H, kPadding),
         encoded(EncoderClsidGIF)},
        {"RLE8 BMP ended at once", RleBitmapEndingAtOnce(W, H, 0), RleBitmapEndingAtOnce(W, H, kPadding),
         RleBitmap(W, H)},
        {"RLE8 BMP ended at once, its bits stored past its end", bitsPastEnd(RleBitmapEndingAtOnce(W, H, 0)),
         bitsPastEnd(RleBitmapEndingAtOnce(W, H, kPadding)), bitsPastEnd(RleBitmap(W, H))},
        {"arithmetic-coded JPEG", ArithmeticJpeg(W, H, 1, 1, 0), ArithmeticJpeg(W, H, 1, 1, kPadding),
         encoded(EncoderClsidJPEG)},
        {"TIFF of one strip, of strips on one row's bytes", TiffOfStrips(W, H, TTiffStrips::One),
         TiffOfStrips(W, H, TTiffStrips::Shared), TiffOfStrips(W, H, TTiffStrips::Distinct)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        EXPECT_EQ(Decode(c.Bare, img), TCodecResult::TooSparse) << "bare";
        EXPECT_EQ(Decode(c.Padded, img), TCodecResult::TooSparse) << "padded";
        ASSERT_EQ(Decode(c.Honest, img), TCodecResult::Ok) << "honest";
        EXPECT_EQ(img.Width, W);
        EXPECT_EQ(img.Height, H);
    }
}

// Layouts of a few bytes that ask the decoder libraries for far more: each is refused
// before they see it, or loads taking next to nothing beside its file. libpng inflated
// and kept every text chunk, libtiff read a tag's value once for each tag that points at
// it, and an icon's unused images, the padding of the one it decodes and the framing of
// its PNG passed as pixel data. Beside them honest pictures of 2^25 pixels of each
// format, with the metadata and tables real files carry, still load.
TEST(ImageCodecs, WhatTheLibrariesTakeIsWeighed)
{
    using namespace dcs::testing;
    constexpr uint32_t kPast = (uint32_t(kMaxPictureOtherBytes) >> 4) * 17;  // 17 MiB
    std::vector<uint8_t> small;
    ASSERT_EQ(EncodeImage(TestPicture(64, 64, false), EncoderClsidPNG, small), TCodecResult::Ok);
    const std::vector<uint8_t> zTXt = PngWithChunks(small, PngTextChunk("zTXt", (size_t(16) << 20) - 64), 4);
    std::vector<uint8_t> besideUnused = IconDirectory({{64, uint32_t(small.size())}, {16, kPast}});
    besideUnused.insert(besideUnused.end(), small.begin(), small.end());
    besideUnused.resize(besideUnused.size() + kPast);
    std::vector<uint8_t> paddedBitmap = Fixture("ico_alpha.ico");
    PutLe(paddedBitmap, 6 + 8, kPast, 4);
    paddedBitmap.resize(paddedBitmap.size() + kPast);
    std::vector<uint8_t> emptyChunks;
    ASSERT_EQ(EncodeImage(TestPicture(1, 1, false), EncoderClsidPNG, emptyChunks), TCodecResult::Ok);
    std::vector<uint8_t> empty;
    PutPngChunk(empty, "IDAT", {});
    emptyChunks = PngWithChunks(emptyChunks, empty, kPast / empty.size());
    // The bytes after the end-of-bitmap code code no pixels either: they pay nothing
    // for the gap before the runs.
    std::vector<uint8_t> farRuns = RleBitmap(64, 64);
    farRuns.insert(farRuns.begin() + 62, kPast, 0);
    PutLe(farRuns, 10, 62 + kPast, 4);
    farRuns.resize(farRuns.size() + (size_t(2) << 20));
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        TCodecResult Expected;
    } hostile[] = {
        {"PNG of 4 zTXt chunks of 16 KB, 16 MiB each inflated", zTXt, TCodecResult::Ok},
        {"PNG of 4 iTXt chunks of 16 KB, 16 MiB each inflated",
         PngWithChunks(small, PngTextChunk("iTXt", (size_t(16) << 20) - 64), 4), TCodecResult::Ok},
        {"the zTXt PNG in an icon", IconOf(64, zTXt), TCodecResult::Ok},
        {"TIFF whose 64 tags all hold one 1 MiB blob", TiffWithTagsOnOneBlob(64, 1 << 20).Bytes(),
         TCodecResult::TooMuchBeside},
        {"icon of a PNG beside an unused 17 MiB image", besideUnused, TCodecResult::TooMuchBeside},
        {"icon of a bitmap whose entry runs 17 MiB past it", paddedBitmap, TCodecResult::TooMuchBeside},
        {"icon of a PNG behind 17 MiB of empty data chunks", IconOf(0, emptyChunks), TCodecResult::TooMuchBeside},
        {"RLE8 BMP whose runs lie 17 MiB past its headers, 2 MiB before its end", farRuns, TCodecResult::TooMuchBeside},
        {"TIFF of a BYTE byte count, its directory 17 MiB on", TiffWithDirectoryAtEnd(kPast, 1).Bytes(),
         TCodecResult::TooMuchBeside},
        {"TIFF of a LONG8 byte count, its directory 17 MiB on", TiffWithDirectoryAtEnd(kPast, 16).Bytes(),
         TCodecResult::TooMuchBeside},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        TCodecResult got = TCodecResult::Corrupt;
        const double peak = PeakBytes([&] { got = Decode(c.Bytes, img); });
        EXPECT_EQ(got, c.Expected);
        EXPECT_LT(peak, double(16 << 20)) << "bytes at the peak";
    }

    std::vector<uint8_t> largestPng;
    ASSERT_EQ(EncodeImage(TestPicture(16, 16, false), EncoderClsidPNG, largestPng), TCodecResult::Ok);
    const std::vector<uint8_t> white = PngWithChunks(WhitePng(8192, 4096), PngTextChunk("zTXt", 1 << 20), 2);
    std::vector<uint8_t> icon = IconDirectory({{0, uint32_t(white.size())}, {16, uint32_t(largestPng.size())}});
    icon.insert(icon.end(), white.begin(), white.end());
    icon.insert(icon.end(), largestPng.begin(), largestPng.end());
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
    } honest[] = {
        {"PNG of two text chunks", white},
        {"icon of that PNG and a small one", icon},
        {"TIFF of a strip a row", TiffOfStrips(8192, 4096, TTiffStrips::Distinct)},
        {"TIFF of tiles of 16 by 16", TiledTiff(8192, 4096, 16)},
    };
    for (const auto& c : honest) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        ASSERT_EQ(Decode(c.Bytes, img), TCodecResult::Ok);
        EXPECT_EQ(img.Width, 8192);
        EXPECT_EQ(img.Height, 4096);
    }
}

// A TIFF's strip tables may list more strips than its picture has; libtiff reads the
// picture's alone, and so does the walk: the strips past them are bytes beside it.
TEST(ImageCodecs, OnlyThePicturesStripsArePixelData)
{
    const dcs::testing::TSparseFile file = dcs::testing::TiffWithLongStripTables(4096, 8192);
    const std::vector<uint8_t> bytes = file.Bytes();
    const TPictureExtent extent = MeasurePicture(bytes.data(), bytes.size());
    const uint64_t pictureStrip = file.Pieces.back().first + 8192;  // its one strip comes first
    EXPECT_EQ(extent.End, pictureStrip);
    TDecodedImage img;
    ASSERT_EQ(Decode(bytes, img), TCodecResult::Ok);
    EXPECT_EQ(img.Width, 64);
}

// A TIFF's strips pay by their distinct bytes: one row coded in 16 bytes, which every
// strip points at, pays for 16384 pixels a byte and not one more.
TEST(ImageCodecs, TiffStripsOnTheSameBytesAtTheLimit)
{
    using dcs::testing::TiffOfStrips, dcs::testing::TTiffStrips;
    const std::vector<uint8_t> atLimit = TiffOfStrips(1024, 256, TTiffStrips::Shared);
    const std::vector<uint8_t> oneRowOver = TiffOfStrips(1024, 257, TTiffStrips::Shared);
    TDecodedImage img;
    ASSERT_EQ(Decode(atLimit, img), TCodecResult::Ok);
    EXPECT_EQ(img.Width * img.Height, 16 * kMaxPixelsPerEncodedByte);
    EXPECT_EQ(Decode(oneRowOver, img), TCodecResult::TooSparse);
}

// Every prefix of every fixture either fails or, where the tail is optional (a GIF's
// later frames), gives exactly the whole file's picture.
TEST(ImageCodecs, TruncatedFixturesFailOrDecodeWhole)
{
    for (const TFixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.File);
        std::vector<uint8_t> bytes = Fixture(c.File);
        TDecodedImage whole;
        ASSERT_EQ(Decode(bytes, whole), TCodecResult::Ok);
        int accepted = 0;
        for (size_t n = 0; n < bytes.size(); ++n) {
            TDecodedImage img;
            if (DecodeImage(bytes.data(), n, img) != TCodecResult::Ok)
                continue;
            ++accepted;
            EXPECT_EQ(img.Width, whole.Width) << n;
            EXPECT_EQ(img.Height, whole.Height) << n;
            EXPECT_EQ(img.Pixels, whole.Pixels) << n;
        }
        if (c.Format == ImageFormatGIF)
            EXPECT_GT(accepted, 0);
        else
            EXPECT_EQ(accepted, 0);
    }
}

// Single-byte damage anywhere: a decode may succeed or fail, but what it hands back is
// consistent. The sanitizer builds turn any stray access into a failure here.
TEST(ImageCodecs, DamagedFixturesDecodeSafely)
{
    for (const TFixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.File);
        const std::vector<uint8_t> original = Fixture(c.File);
        for (size_t i = 0; i < original.size(); ++i)
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<uint8_t> bytes = original;
                uint8_t& b = bytes[i];
                b = kind == 0 ? 0x00 : kind == 1 ? 0xFF : kind == 2 ? uint8_t(b ^ 0x01) : uint8_t(b ^ 0x80);
                TDecodedImage img;
                if (DecodeImage(bytes.data(), bytes.size(), img) == TCodecResult::Ok) {
                    ASSERT_GT(img.Width, 0);
                    ASSERT_GT(img.Height, 0);
                    ASSERT_EQ(img.Pixels.size(), size_t(img.Width) * size_t(img.Height)) << i;
                }
            }
    }
}

TEST(ImageCodecs, EncoderListAndParameters)
{
    const auto& list = Encoders();
    ASSERT_EQ(list.size(), 5u);
    for (const char* mime : {"image/bmp", "image/jpeg", "image/png", "image/gif", "image/tiff"})
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const TEncoderInfo& e) { return e.MimeType == mime; }), 1)
            << mime;
    for (const TEncoderInfo& e : list) {
        SCOPED_TRACE(e.MimeType);
        EXPECT_FALSE(e.CodecName.empty());
        EXPECT_EQ(e.FilenameExtension.substr(0, 2), "*.");
        // The encoder writes the container it is listed for; a resolution that is no
        // positive number reads back as the default.
        TDecodedImage picture = TestPicture(4, 4, false);
        picture.DpiX = std::nan("");
        picture.DpiY = -3;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(EncodeImage(picture, e.Clsid, bytes), TCodecResult::Ok);
        TGUID sniffed;
        ASSERT_EQ(SniffFormat(bytes.data(), bytes.size(), sniffed), TCodecResult::Ok);
        EXPECT_EQ(sniffed, e.FormatId);
        TDecodedImage back;
        ASSERT_EQ(Decode(bytes, back), TCodecResult::Ok);
        EXPECT_EQ(back.DpiX, 96.0);
        EXPECT_EQ(back.DpiY, 96.0);
    }

    TDecodedImage picture = TestPicture(64, 48, false);
    std::vector<uint8_t> low, high, below, above, bytes;
    ASSERT_EQ(EncodeImage(picture, EncoderClsidJPEG, low, 0), TCodecResult::Ok);
    ASSERT_EQ(EncodeImage(picture, EncoderClsidJPEG, high, 100), TCodecResult::Ok);
    ASSERT_EQ(EncodeImage(picture, EncoderClsidJPEG, below, -5), TCodecResult::Ok);
    ASSERT_EQ(EncodeImage(picture, EncoderClsidJPEG, above, 250), TCodecResult::Ok);
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(below, low);  // the quality is clamped to 0..100
    EXPECT_EQ(above, high);

    EXPECT_EQ(EncodeImage(picture, ImageFormatPNG, bytes), TCodecResult::UnknownFormat);  // a format, not a clsid
    picture.Pixels.pop_back();
    EXPECT_EQ(EncodeImage(picture, EncoderClsidPNG, bytes), TCodecResult::Corrupt);
    EXPECT_TRUE(bytes.empty());
}

// Print shops' JPEGs hold four inverted ink channels (255 = no ink); they decode to the
// colours the inks make.
TEST(ImageCodecs, DecodesCmykJpeg)
{
    const std::vector<uint8_t> bytes = dcs::testing::CompressJpeg(
        16, 16, 4, JCS_CMYK, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 95, TRUE); },
        [](int, uint8_t* row) {
            for (int x = 0; x < 16; ++x) {  // left half red (magenta and yellow), right half grey (half black)
                const uint8_t red[] = {255, 0, 0, 255}, grey[] = {255, 255, 255, 128};
                std::memcpy(row + x * 4, x < 8 ? red : grey, 4);
            }
        });

    TDecodedImage img;
    ASSERT_EQ(Decode(bytes, img), TCodecResult::Ok);
    EXPECT_EQ(img.PixelFormat, PixelFormat32bppCMYK);
    TDecodedImage expected = img;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            expected.Pixels[size_t(y * 16 + x)] = x < 8 ? kRed : 0xFF808080;
    EXPECT_LE(MaxChannelError(img, expected), 6);
}

// Honest photographs pass the weighing of a JPEG's work, the heaviest it lets through (a
// camera's weighs four fifths as much): of the largest size 4:4:4 at quality 100 in
// progressive scans and CMYK in one scan, each a gradient under sensor noise, and what an
// editor's exports at quality 100 in one scan hold. Every
// allocation past 4 KiB fails meanwhile, so each stops short of its pixels (a progressive
// one once its scans are in) where a refused one would be too large.
TEST(ImageCodecs, HonestPhotographsOfTheLargestSizeLoad)
{
    using dcs::testing::TPhoto;
    const struct {
        const char* What;
        TPhoto Photo;
    } cases[] = {
        {"4:4:4 at quality 100, progressive", {.Width = 8192, .Height = 4096, .Quality = 100, .Progressive = true}},
        {"CMYK", {.Width = 8192, .Height = 4096, .Components = 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<uint8_t> bytes = dcs::testing::PhotoJpeg(c.Photo);
        TDecodedImage img;
        dcs::testing::tFailNewAbove = 4096;
        const TCodecResult r = Decode(bytes, img);
        dcs::testing::tFailNewAbove = SIZE_MAX;
        EXPECT_EQ(r, TCodecResult::OutOfMemory);
    }
    // What an editor's export at the top quality of a 33 MP camera's picture and of a 24 MP
    // CMYK one holds, each channel's noise its own: 60 and 54 MB of sequential scans (here
    // a component each, of zeros, which the library fails on as it begins), which every
    // byte weighed as a progressive scan's refused.
    for (const uint8_t components : {3, 4}) {
        SCOPED_TRACE(int(components));
        const bool cmyk = components == 4;
        const std::vector<uint8_t> bytes =
            JpegScans(cmyk ? 6000 : 7008, cmyk ? 4000 : 4672, components, (cmyk ? 54'000'000 : 60'000'000) / components,
                      0, components, true);
        TDecodedImage img;
        EXPECT_EQ(Decode(bytes, img), TCodecResult::Corrupt);
    }
}

// A picture file is judged by its first bytes before it is read: one that begins like
// no picture is read no further however large, and a picture is read up to its end,
// whatever follows (every allocation past 4 KiB fails meanwhile, which a whole read
// meets at once). The largest file either reader takes is 2^28 bytes; one byte more is
// refused before anything is read. The large files are sparse.
TEST(PictureFiles, TheFirstBytesAndTheSizeCapComeBeforeAWholeRead)
{
    const std::string path = TempPath("sniffed.jpg");
    const std::vector<uint8_t> jpeg = Fixture("jpeg_baseline.jpg");
    const std::string jpegBytes(jpeg.begin(), jpeg.end()), jpegSize = std::to_string(jpeg.size()) + " bytes";
    // A TIFF as the encoder writes it, its directory behind its strips, and one whose
    // strip lies at the far end of its file.
    std::vector<uint8_t> tiff;
    ASSERT_EQ(EncodeImage(TestPicture(16, 16, false), EncoderClsidTIFF, tiff), TCodecResult::Ok);
    const std::string tiffBytes(tiff.begin(), tiff.end()), tiffSize = std::to_string(tiff.size()) + " bytes";
    const std::vector<uint8_t> farStrip = dcs::testing::TiffWithStripAt(16, (uint32_t(1) << 28) - 256);
    const std::string farStripBytes(farStrip.begin(), farStrip.end());
    using namespace dcs::testing;
    auto headed = [](std::string_view head, uint64_t size) {
        TSparseFile file;
        file.Put(0, {head.begin(), head.end()});
        file.Size = size;
        return file;
    };
    constexpr uint64_t kCap = uint64_t(1) << 28;
    constexpr uint32_t kPast = (uint32_t(kMaxPictureOtherBytes) >> 4) * 17;  // 17 MiB
    const std::vector<uint8_t> pastEnd = TiffHeader(kPast + 100);
    const struct {
        const char* What;
        TSparseFile File;
        std::string Known, Whole;  // what ReadKnownPictureFile and ReadPictureFile answer
    } rows[] = {
        {"zeros as large as the cap", headed({}, kCap), "no picture", "read whole"},
        {"zeros one byte past the cap", headed({}, kCap + 1), "too large", "too large"},
        {"a JPEG and zeros up to the cap", headed(jpegBytes, kCap), jpegSize, "read whole"},
        {"a JPEG and zeros one byte past the cap", headed(jpegBytes, kCap + 1), "too large", "too large"},
        {"a TIFF and zeros up to the cap", headed(tiffBytes, kCap), tiffSize, "read whole"},
        {"a TIFF whose strip ends the cap", headed(farStripBytes, kCap), "too large", "read whole"},
        {"text", headed("hello, world", 12), "no picture", "12 bytes"},
        {"a PNG signature", headed(std::string_view("\x89PNG\r\n\x1a\n", 8), 100), "100 bytes", "100 bytes"},
        {"a BMP of two bytes", headed("BM", 2), "2 bytes", "2 bytes"},
        // A directory that cannot be followed is read no further than the header that
        // points at it; one that can, as far as what it points at, libtiff's table types
        // all taken, and strips that share their bytes count them once.
        {"a TIFF whose directory lies past its end",
         headed(std::string_view(reinterpret_cast<const char*>(pastEnd.data()), pastEnd.size()), kPast), "8 bytes",
         "read whole"},
        {"a TIFF of a BYTE byte count whose directory ends 17 MiB", TiffWithDirectoryAtEnd(kPast, 1), "too large",
         "read whole"},
        {"a TIFF of 256 strips of 16 KiB on 20 KiB before 17 MiB of nothing",
         TiffOfOverlappingStrips(16384, 256, 16, false, kPast), "too large", "read whole"},
        {"the same strips in the other order", TiffOfOverlappingStrips(16384, 256, 16, true, kPast), "too large",
         "read whole"},
    };
    auto answer = [&](auto read) -> std::string {
        dcs::testing::tFailNewAbove = 4096;
        std::string said;
        try {
            said = read();
        } catch (const EOutOfMemory&) {
            said = "too large";
        } catch (const std::bad_alloc&) {
            said = "read whole";
        }
        dcs::testing::tFailNewAbove = SIZE_MAX;
        return said;
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        r.File.Write(path);
        EXPECT_EQ(answer([&] {
                      std::vector<uint8_t> bytes;
                      return ReadKnownPictureFile(path, bytes) ? std::to_string(bytes.size()) + " bytes" : "no picture";
                  }),
                  r.Known);
        EXPECT_EQ(answer([&] { return std::to_string(ReadPictureFile(path).size()) + " bytes"; }), r.Whole);
    }
    std::filesystem::remove(path);
}

// A file refused before its picture is decoded names the rule that refused it and the
// rule's limit, as a decoder's refusal does: a file one byte larger than any picture file,
// by either reader, and a TIFF whose strip lies 17 MiB past its directory.
TEST(PictureFiles, AFileRefusedUnreadNamesItsRuleAndLimit)
{
    const std::string path = TempPath("refused-unread.tif");
    constexpr uint32_t kPast = (uint32_t(kMaxPictureOtherBytes) >> 4) * 17;
    dcs::testing::TSparseFile huge, far;
    huge.Put(0, {0xFF, 0xD8, 0xFF});
    huge.Size = uint64_t(kMaxPictureFileBytes) + 1;
    far.Put(0, dcs::testing::TiffWithStripAt(16, kPast));
    far.Size = kPast + 256;
    const std::string picture = "The picture \"" + path + "\" ";
    const struct {
        const char* What;
        const dcs::testing::TSparseFile& File;
        bool Whole;  // ReadPictureFile refuses it too
        std::string Said;
    } cases[] = {
        {"one byte past the cap", huge, true, picture + "is too large a file: at most 256 MiB"},
        {"a TIFF whose strip lies 17 MiB past its directory", far, false,
         picture + "holds too much beside its pixels: at most 16 MiB of headers, metadata and framing"},
    };
    auto said = [](auto read) {
        try {
            read();
        } catch (const EOutOfMemory& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.File.Write(path);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(said([&] { ReadKnownPictureFile(path, bytes); }), c.Said);
        if (c.Whole) {
            EXPECT_EQ(said([&] { ReadPictureFile(path); }), c.Said);
        }
    }
    std::filesystem::remove(path);
}

// Every chunk costs its reading, an empty one too: a PNG behind more than 16 MiB of
// empty data chunks is too large, held in memory or in its file, and a file of 48 MiB
// of them is read no further than twice that limit. Behind a thousand it loads.
TEST(PictureFiles, EmptyDataChunksCountAgainstThePicture)
{
    std::vector<uint8_t> tiny;
    TDecodedImage one = TestPicture(1, 1, false);
    ASSERT_EQ(EncodeImage(one, EncoderClsidPNG, tiny), TCodecResult::Ok);
    const std::vector<uint8_t> empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    // Before the length of the picture's one data chunk.
    const auto data = std::search(tiny.begin(), tiny.end(), empty.begin() + 4, empty.begin() + 8) - 4;
    auto behind = [&](size_t chunks) {
        const size_t start = size_t(data - tiny.begin()), bytes = chunks * empty.size();
        std::vector<uint8_t> v(start + bytes);
        std::copy(tiny.begin(), data, v.begin());
        std::copy(empty.begin(), empty.end(), v.begin() + ptrdiff_t(start));
        for (size_t done = empty.size(); done < bytes; done *= 2)  // the chunks so far, copied after themselves
            std::memcpy(v.data() + start + done, v.data() + start, std::min(done, bytes - done));
        v.insert(v.end(), data, tiny.end());
        return v;
    };
    TDecodedImage img;
    EXPECT_EQ(Decode(behind(1000), img), TCodecResult::Ok);
    EXPECT_EQ(Decode(behind(size_t(kMaxPictureOtherBytes) / empty.size() + 1), img), TCodecResult::TooMuchBeside);
    const std::vector<uint8_t> many = behind(size_t(kMaxPictureOtherBytes) / empty.size() * 3);

    const std::string path = TempPath("empty-chunks.png");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(many.data()), std::streamsize(many.size()));
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadKnownPictureFile(path, read));
    EXPECT_LE(read.size(), size_t(kMaxPictureOtherBytes) * 2 + 4096);
    EXPECT_LT(read.size(), many.size());
    EXPECT_EQ(Decode(read, img), TCodecResult::TooMuchBeside);
    std::filesystem::remove(path);
}

// A TIFF ends with the furthest part its directory points at, wherever it lies, and what
// comes before that end without coding pixels counts as a PNG's framing does.
TEST(ImageCodecs, ATiffIsWeighedUpToItsFurthestPart)
{
    auto stripAt = [](uint32_t at) {
        std::vector<uint8_t> v = dcs::testing::TiffWithStripAt(16, at);
        v.resize(at + 256);
        return v;
    };
    TDecodedImage img;
    EXPECT_EQ(Decode(stripAt(uint32_t(1) << 16), img), TCodecResult::Ok);
    EXPECT_EQ(img.Width, 16);
    EXPECT_EQ(Decode(stripAt(uint32_t(kMaxPictureOtherBytes) + 256), img), TCodecResult::TooMuchBeside);
    std::vector<uint8_t> tail = stripAt(1024);
    tail.resize(tail.size() + (size_t(kMaxPictureOtherBytes) << 1));
    EXPECT_EQ(MeasurePicture(tail.data(), tail.size()).End, 1024u + 256u);
    EXPECT_EQ(Decode(tail, img), TCodecResult::Ok);
}

// Premultiplied (associated) alpha comes out straight, each channel rounded to the
// nearest (c * 255 / a) and held at 255 where a damaged file has a channel above its
// alpha. The values are worked out by hand.
TEST(ImageCodecs, TiffAssociatedAlphaIsUnpremultipliedWithRounding)
{
    const struct {
        uint8_t R, G, B, A;
        uint32_t Straight;
    } pixels[] = {
        {1, 2, 0, 2, 0x0280FF00},        // 127.5 -> 128, 255, 0
        {101, 199, 3, 200, 0xC881FE04},  // 128.775 -> 129, 253.725 -> 254, 3.825 -> 4
        {200, 50, 1, 100, 0x64FF8003},   // 510 -> 255, 127.5 -> 128, 2.55 -> 3
        {0, 0, 0, 0, 0x00000000},
        {10, 20, 30, 255, 0xFF0A141E},
    };
    const std::string path = TempPath("associated.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(std::size(pixels)));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &associated);
    std::vector<uint8_t> row;
    for (const auto& p : pixels)
        row.insert(row.end(), {p.R, p.G, p.B, p.A});
    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
    TIFFClose(tif);
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> bytes {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    TDecodedImage img;
    ASSERT_EQ(Decode(bytes, img), TCodecResult::Ok);
    ASSERT_EQ(img.Pixels.size(), std::size(pixels));
    for (size_t i = 0; i < std::size(pixels); ++i)
        EXPECT_EQ(img.Pixels[i], pixels[i].Straight) << i;
}

// A GIF's table has 256 entries: all of them for the colours of an opaque picture, one
// fewer beside the transparent entry. Up to that room the colours are kept exactly;
// past it they are reduced, and transparent pixels stay transparent either way.
TEST(ImageCodecs, GifPaletteRoomWithAndWithoutTransparency)
{
    const struct {
        const char* What;
        int Colours;
        bool Transparent;
        bool Exact;
    } cases[] = {
        {"256 opaque colours", 256, false, true},
        {"255 colours and transparency", 255, true, true},
        {"256 colours and transparency", 256, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage in;
        in.Width = 16;
        in.Height = 17;
        for (int i = 0; i < in.Width * in.Height; ++i)  // distinct red values, then clear
            in.Pixels.push_back(i < c.Colours ? 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 0x40
                                : c.Transparent ? 0x00000000u
                                                : in.Pixels[0]);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(EncodeImage(in, EncoderClsidGIF, bytes), TCodecResult::Ok);
        TDecodedImage back;
        ASSERT_EQ(Decode(bytes, back), TCodecResult::Ok);
        int kept = 0;
        for (size_t i = 0; i < in.Pixels.size(); ++i) {
            if (in.Pixels[i] >> 24 == 0)
                EXPECT_EQ(back.Pixels[i] >> 24, 0u) << i;
            else
                kept += back.Pixels[i] == in.Pixels[i];
        }
        const int opaque = int(std::count_if(in.Pixels.begin(), in.Pixels.end(), [](uint32_t p) { return p >> 24; }));
        EXPECT_EQ(kept == opaque, c.Exact) << kept << " of " << opaque;
    }
}
