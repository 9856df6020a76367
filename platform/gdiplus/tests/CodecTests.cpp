#include "Surface.h"

#include "platform/gdiplus/MemoryStream.h"
#include "platform/gdiplus/StreamAdapter.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureFiles.h"
#include "testing/HostileFiles.h"
#include "testing/HostilePictures.h"
#include "testing/TempPath.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dcs::gdiplus::test {
namespace {

std::u16string Fixture(const char* name) { return W16((std::string(DCS_IMAGING_FIXTURES) + "/" + name).c_str()); }

TEST(GdipCodecs, FixturesLoadWithRawFormatOrFailWithAStatus)
{
    struct Case {
        const char* File;
        Status Expected;
        const TGUID* Raw;
    } cases[] = {
        {"bmp_topdown_24.bmp", Ok, &ImageFormatBMP},       {"bmp_palette_8.bmp", Ok, &ImageFormatBMP},
        {"gif_first_frame.gif", Ok, &ImageFormatGIF},      {"jpeg_baseline.jpg", Ok, &ImageFormatJPEG},
        {"ico_alpha.ico", Ok, &ImageFormatIcon},           {"png_palette_trns.png", Ok, &ImageFormatPNG},
        {"jpeg_truncated.jpg", InvalidParameter, nullptr}, {"png_lying_length.png", InvalidParameter, nullptr},
        {"make_fixtures.py", UnknownImageFormat, nullptr}, {"no_such_file.png", FileNotFound, nullptr},
        // Sides no surface holds, or far more pixels than the bytes can fill.
        {"hostile_png_40000x1.png", InvalidParameter, nullptr},
        {"hostile_bmp_rle8_60.bmp", InvalidParameter, nullptr},
        {"hostile_gif_screen_65535.gif", InvalidParameter, nullptr},
    };
    for (const Case& c : cases) {
        GpImage* img = nullptr;
        std::u16string path = Fixture(c.File);
        EXPECT_EQ(GdipLoadImageFromFile(path.c_str(), &img), c.Expected) << c.File;
        if (c.Expected != Ok) {
            EXPECT_EQ(img, nullptr) << c.File;
            if (c.Expected == FileNotFound)
                continue;
            // The same bytes through a stream meet the same answer.
            std::ifstream f(std::string(DCS_IMAGING_FIXTURES) + "/" + c.File, std::ios::binary);
            IntfPtr<TMemoryIStream> stream(
                new TMemoryIStream({std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()}));
            EXPECT_EQ(GdipLoadImageFromStream(stream.Get(), &img), c.Expected) << c.File;
            EXPECT_EQ(img, nullptr) << c.File;
            continue;
        }
        TGUID raw;
        GdipGetImageRawFormat(img, &raw);
        EXPECT_EQ(raw, *c.Raw) << c.File;
        UINT w = 0, h = 0;
        GdipGetImageWidth(img, &w);
        GdipGetImageHeight(img, &h);
        EXPECT_GT(w, 0u) << c.File;
        EXPECT_GT(h, 0u) << c.File;
        // Every loaded picture can be drawn.
        Surface s(8, 8);
        EXPECT_EQ(GdipDrawImageRectI(s.Graphics, img, 0, 0, 8, 8), Ok) << c.File;
        GdipDisposeImage(img);
    }
}

// A picture a rule refuses is an invalid parameter to every loader of the layer, from a
// file and from a stream, whichever rule refused it: 17 MiB of comments before 8 by 8
// pixels, 501 scans, four progressive components of 32767 by 1000 to keep.
TEST(GdipCodecs, PicturesTheRulesRefuseAreInvalidParameters)
{
    const struct {
        imaging::TCodecResult Rule;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {imaging::TCodecResult::TooMuchBeside, testing::JpegScans(8, 8, 1, 8, size_t(17) << 20)},
        {imaging::TCodecResult::TooMuchWork, testing::JpegScans(8, 8, 501, 1)},
        {imaging::TCodecResult::TooMuchMemory, testing::JpegScans(32767, 1000, 32, 64, 0, 4)},
    };
    const std::string file = TempPath("refused.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Rule));
        imaging::TDecodedImage decoded;
        ASSERT_EQ(imaging::DecodeImage(c.Bytes.data(), c.Bytes.size(), decoded), c.Rule);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.Bytes.data()), std::streamsize(c.Bytes.size()));
        GpImage* img = nullptr;
        EXPECT_EQ(GdipLoadImageFromFile(W16(file.c_str()).c_str(), &img), InvalidParameter);
        EXPECT_EQ(img, nullptr);
        IntfPtr<TMemoryIStream> stream(new TMemoryIStream(c.Bytes));
        EXPECT_EQ(GdipLoadImageFromStream(stream.Get(), &img), InvalidParameter);
        EXPECT_EQ(img, nullptr);
    }
    std::filesystem::remove(file);
}

// A name that is no regular file loads nothing, at once, by every loader of the layer.
TEST(GdipCodecs, NamesThatAreNoFileAreNotFoundAtOnce)
{
    const std::string file = TempPath("not-a-picture.png");
    for (const auto& c : testing::HostileFiles()) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove_all(file);
        c.Make(file);
        const std::u16string name = W16(file.c_str());
        GpImage* img = nullptr;
        GpBitmap* bmp = nullptr;
        Status image = Ok, bitmap = Ok;
        EXPECT_TRUE(testing::ReturnsAtOnce(file, [&] {
            image = GdipLoadImageFromFile(name.c_str(), &img);
            bitmap = GdipCreateBitmapFromFile(name.c_str(), &bmp);
        }));
        EXPECT_EQ(image, FileNotFound);
        EXPECT_EQ(bitmap, FileNotFound);
        EXPECT_EQ(img, nullptr);
        EXPECT_EQ(bmp, nullptr);
        std::filesystem::remove(file);
    }
}

// A picture file past the size cap is refused before it is read, by every loader of the
// layer; at the cap it loads, its file read no further than its picture. A sparse file
// of zeros behind a small picture costs no disk. A stream is read whole, so at the cap
// only by name.
TEST(GdipCodecs, FilesPastTheSizeCapAreRefused)
{
    const std::string file = TempPath("at-the-cap.png");
    std::filesystem::copy_file(std::string(DCS_IMAGING_FIXTURES) + "/png_palette_trns.png", file,
                               std::filesystem::copy_options::overwrite_existing);
    const std::u16string name = W16(file.c_str());
    constexpr uint64_t kCap = uint64_t(imaging::kMaxPictureFileBytes);
    for (const auto& [size, expected] : {std::pair {kCap, Ok}, std::pair {kCap + 1, OutOfMemory}}) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(file, size);
        GpImage* img = nullptr;
        GpBitmap* bmp = nullptr;
        EXPECT_EQ(GdipLoadImageFromFile(name.c_str(), &img), expected);
        EXPECT_EQ(GdipCreateBitmapFromFile(name.c_str(), &bmp), expected);
        EXPECT_EQ(img != nullptr, expected == Ok);
        EXPECT_EQ(bmp != nullptr, expected == Ok);
        if (img)
            GdipDisposeImage(img);
        if (bmp)
            GdipDisposeImage(bmp);
    }
    {
        TFileStream past(file, fmOpenRead);
        IntfPtr<TStreamAdapter> stream(new TStreamAdapter(&past));
        GpImage* img = nullptr;
        EXPECT_EQ(GdipLoadImageFromStream(stream.Get(), &img), OutOfMemory);
        EXPECT_EQ(img, nullptr);
    }
    std::filesystem::remove(file);
}

// A picture with distinct colours (and translucency for PNG) in every pixel.
GpBitmap* Pattern(bool alpha)
{
    GpBitmap* b = nullptr;
    GdipCreateBitmapFromScan0(7, 5, 0, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB, nullptr, &b);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            GdipBitmapSetPixel(b, x, y,
                               (alpha ? ARGB(40 + 30 * x) << 24 : 0xFF000000u) | ARGB(x * 36) << 16 |
                                   ARGB(y * 60) << 8 | ARGB(x * y * 7));
    return b;
}

const TGUID* EncoderFor(const char16_t* mime)
{
    UINT n = 0, size = 0;
    GdipGetImageEncodersSize(&n, &size);
    static std::vector<uint8_t> block;
    block.assign(size, 0);
    auto* list = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(n, size, list) != Ok)
        return nullptr;
    for (UINT i = 0; i < n; ++i)
        if (std::u16string(list[i].MimeType) == mime)
            return &list[i].Clsid;
    return nullptr;
}

TEST(GdipCodecs, RoundTripsThroughStreams)
{
    struct Case {
        const char16_t* Mime;
        bool Alpha;
        int Tolerance;
        const TGUID* Raw;
    } cases[] = {
        {u"image/png", true, 0, &ImageFormatPNG},
        {u"image/bmp", false, 0, &ImageFormatBMP},
        // Chroma subsampling on a pattern this busy moves single channels by up to ~30.
        {u"image/jpeg", false, 40, &ImageFormatJPEG},
    };
    for (const Case& c : cases) {
        const TGUID* clsid = EncoderFor(c.Mime);
        ASSERT_NE(clsid, nullptr);
        TGUID encoder = *clsid;
        GpBitmap* src = Pattern(c.Alpha);
        IntfPtr<TMemoryIStream> stream(new TMemoryIStream);
        uint32_t quality = 95;
        EncoderParameters params;
        params.Count = 1;
        params.Parameter[0] = {EncoderQuality, 1, 4, &quality};
        ASSERT_EQ(GdipSaveImageToStream(src, stream.Get(), &encoder, &params), Ok);
        // The stream is left at its end; loading reads it from the start.
        GpBitmap* back = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromStream(stream.Get(), &back), Ok);
        TGUID raw;
        GdipGetImageRawFormat(back, &raw);
        EXPECT_EQ(raw, *c.Raw);
        int worst = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                ARGB a = 0, b = 0;
                GdipBitmapGetPixel(src, x, y, &a);
                GdipBitmapGetPixel(back, x, y, &b);
                for (int sh = 0; sh < 32; sh += 8)
                    worst = std::max(worst, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
            }
        EXPECT_LE(worst, c.Tolerance) << std::string(c.Mime, c.Mime + 9);
        GdipDisposeImage(back);
        GdipDisposeImage(src);
    }
    TGUID unknown {};
    GpBitmap* src = Pattern(false);
    IntfPtr<TMemoryIStream> stream(new TMemoryIStream);
    EXPECT_EQ(GdipSaveImageToStream(src, stream.Get(), &unknown, nullptr), UnknownImageFormat);
    GdipDisposeImage(src);
}

}  // namespace
}  // namespace dcs::gdiplus::test
