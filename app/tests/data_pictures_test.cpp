// A zone picture of the data folder that is no regular file (a FIFO nobody writes to, a
// folder, a link to /dev/zero) is a missing picture, at once: start-up never waits on it
// and never reads it until memory runs out.
#include "app/DataPictures.h"
#include "platform/controls/GraphicFormats.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureFiles.h"
#include "testing/HostileFiles.h"
#include "testing/HostilePictures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <dlfcn.h>
#include <unistd.h>

// Every image surface the program makes passes here, so that a test can refuse the large
// ones as a machine out of memory does: while gNoRoomAbove is set, a surface of more
// pixels than that is cairo's failed surface. The call goes on to cairo's own.
namespace {
std::atomic<long> gNoRoomAbove {-1};
}

extern "C" cairo_surface_t* cairo_image_surface_create(cairo_format_t Format, int Width, int Height)
{
    using TCreate = cairo_surface_t* (*)(cairo_format_t, int, int);
    static const auto next = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "cairo_image_surface_create"));
    if (const long above = gNoRoomAbove; above >= 0 && long(Width) * Height > above)
        return next(CAIRO_FORMAT_INVALID, Width, Height);
    return next(Format, Width, Height);
}

namespace dcs {
namespace {

namespace fs = std::filesystem;

TEST(DataPictures, ANameThatIsNoFileLeavesThePictureAsItWas)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-zones-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(DCS_ARTWORK) / "data" / "HeadOn.jpg", dir / "HeadOn.jpg");
    TOwned<TImage> image(Create<TImage>(nullptr));
    TDataPictures pictures;
    ASSERT_TRUE(pictures.Load(image.get(), dir.string(), "HeadOn.jpg"));
    const int width = image->Picture()->Width();
    ASSERT_GT(width, 0);
    for (const auto& c : testing::HostileFiles()) {
        SCOPED_TRACE(c.What);
        const fs::path file = dir / "HeadOff.jpg";
        fs::remove_all(file);
        c.Make(file.string());
        bool loaded = true;
        EXPECT_TRUE(testing::ReturnsAtOnce(file.string(), [&] { loaded = pictures.Load(image.get(), dir.string(), "HeadOff.jpg"); }));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(image->Picture()->Width(), width);
        fs::remove(file);
    }
    fs::remove_all(dir);
}

// A zone picture is decoded at its first use and kept, for every image that shows it: the
// file is read again only when its size or time has changed. Here the file's bytes are
// replaced by scrap of the same length with its time put back, which a second read would
// refuse.
TEST(DataPictures, EachFileIsDecodedOnceAndReadAgainOnlyWhenItChanges)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-kept-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "BodyOn.jpg";
    auto write = [&](const std::vector<uint8_t>& ABytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(ABytes.data()), std::streamsize(ABytes.size()));
    };
    auto jpeg = [](int AWidth) {
        imaging::TDecodedImage image;
        image.Width = AWidth;
        image.Height = 4;
        image.Pixels.assign(size_t(AWidth) * 4, 0xFF336699u);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(imaging::EncodeImage(image, imaging::EncoderClsidJPEG, bytes), imaging::TCodecResult::Ok);
        return bytes;
    };
    const std::vector<uint8_t> first = jpeg(10);
    write(first);
    const fs::file_time_type time = fs::last_write_time(file);
    TDataPictures pictures;
    TOwned<TImage> image(Create<TImage>(nullptr)), other(Create<TImage>(nullptr));
    ASSERT_TRUE(pictures.Load(image.get(), dir.string(), "BodyOn.jpg"));
    EXPECT_EQ(image->Picture()->Width(), 10);

    write(std::vector<uint8_t>(first.size(), 'x'));
    fs::last_write_time(file, time);
    ASSERT_TRUE(pictures.Load(other.get(), dir.string(), "BodyOn.jpg")) << "the kept picture";
    EXPECT_EQ(other->Picture()->Width(), 10);
    EXPECT_EQ(other->Picture()->Graphic()->Surface(), image->Picture()->Graphic()->Surface()) << "its very pixels";

    fs::last_write_time(file, time + std::chrono::seconds(1));
    EXPECT_FALSE(pictures.Load(other.get(), dir.string(), "BodyOn.jpg")) << "read again: scrap now";
    EXPECT_EQ(other->Picture()->Width(), 10) << "the image keeps what it showed";
    write(jpeg(20));
    EXPECT_TRUE(pictures.Load(other.get(), dir.string(), "BodyOn.jpg"));
    EXPECT_EQ(other->Picture()->Width(), 20);
    EXPECT_EQ(image->Picture()->Width(), 10) << "an image keeps the picture it showed";
    fs::remove_all(dir);
}

// A picture file that is there but gives no picture, or one decoded that finds no room to
// be kept, is named on stderr in one line with the reason, once a run: not again when it is asked for again, nor when it is read
// again after a change and refused once more. A missing file and a shown one say nothing.
TEST(DataPictures, ARefusedPictureIsNamedOnceWithTheReason)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-refused-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& AName, const std::vector<uint8_t>& ABytes) {
        std::ofstream(dir / AName, std::ios::binary)
            .write(reinterpret_cast<const char*>(ABytes.data()), std::streamsize(ABytes.size()));
    };
    const std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Make;
        const char* Why;  // in the line; null: no line
        bool NoRoomToKeep = false;  // no memory for the copy the folder keeps of the decoded picture
    } cases[] = {
        {"Large.bmp", [&](const std::string& n) { write(n, testing::RleBitmapEndingAtOnce(8192, 8192, 0)); },
         "too large"},
        // Larger than any picture file: refused before it is read.
        {"Huge.jpg",
         [&](const std::string& n) {
             write(n, jpegStart);
             fs::resize_file(dir / n, uintmax_t(imaging::kMaxPictureFileBytes) + 1);
         },
         "too large"},
        {"Damaged.jpg",
         [&](const std::string& n) {
             std::vector<uint8_t> bytes = jpegStart;
             bytes.resize(4096, 0x5A);
             write(n, bytes);
         },
         "damaged"},
        {"HeadOn.jpg", [&](const std::string& n) { fs::copy_file(fs::path(DCS_ARTWORK) / "data" / n, dir / n); },
         nullptr},
        {"Missing.jpg", [](const std::string&) {}, nullptr},
        // Decoded, but larger than the folder keeps a picture: its scaled copy finds no room.
        {"NoRoom.jpg",
         [&](const std::string& n) {
             imaging::TDecodedImage picture;
             picture.Width = 2048;
             picture.Height = 1024;
             picture.Pixels.assign(size_t(2048) * 1024, 0xFF336699u);
             std::vector<uint8_t> bytes;
             ASSERT_EQ(imaging::EncodeImage(picture, imaging::EncoderClsidJPEG, bytes), imaging::TCodecResult::Ok);
             write(n, bytes);
         },
         "Not enough memory", true},
    };
    TDataPictures pictures;
    TOwned<TImage> image(Create<TImage>(nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make(c.Name);
        ::testing::internal::CaptureStderr();
        gNoRoomAbove = c.NoRoomToKeep ? long(TDataPictures::kMaxKeptPixels) / 2 : -1;
        pictures.Load(image.get(), dir.string(), c.Name);
        pictures.Load(image.get(), dir.string(), c.Name);
        if (fs::exists(dir / c.Name))
            fs::last_write_time(dir / c.Name, fs::last_write_time(dir / c.Name) + std::chrono::seconds(1));
        const bool shown = pictures.Load(image.get(), dir.string(), c.Name);
        gNoRoomAbove = -1;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, c.Why == nullptr && fs::exists(dir / c.Name));
        if (!c.Why) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find((dir / c.Name).string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.Why), std::string::npos) << said;
    }
    fs::remove_all(dir);
}

// A zone picture is held once, whatever its size: the images of both windows show the
// pixels the folder keeps, a picture of 2^25 pixels scaled down to 2^20 (4 MiB) with
// its sides in proportion, where the folder and each image held 128 MiB of their own.
// A shipped picture is kept with the pixels it decodes to, and without its file.
TEST(DataPictures, APictureIsHeldOnceForBothWindows)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-held-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<uint8_t> large = testing::RleBitmap(8192, 4096);
    std::ofstream(dir / "Large.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(large.data()), std::streamsize(large.size()));
    TDataPictures pictures;
    TOwned<TImage> mainWindow(Create<TImage>(nullptr)), painWindow(Create<TImage>(nullptr));
    ASSERT_TRUE(pictures.Load(mainWindow.get(), dir.string(), "Large.jpg"));
    ASSERT_TRUE(pictures.Load(painWindow.get(), dir.string(), "Large.jpg"));
    cairo_surface_t* shown = mainWindow->Picture()->Graphic()->Surface();
    EXPECT_EQ(painWindow->Picture()->Graphic()->Surface(), shown) << "one copy of the pixels for both windows";
    EXPECT_EQ(cairo_surface_get_reference_count(shown), 3u) << "held by the folder and by each image";
    EXPECT_LE(int64_t(cairo_image_surface_get_stride(shown)) * cairo_image_surface_get_height(shown),
              TDataPictures::kMaxKeptPixels * 4);
    EXPECT_EQ(mainWindow->Picture()->Width(), 2 * mainWindow->Picture()->Height());

    for (const auto& e : fs::directory_iterator(fs::path(DCS_ARTWORK) / "data")) {
        SCOPED_TRACE(e.path().filename().string());
        fs::copy_file(e.path(), dir / e.path().filename());
        ASSERT_TRUE(pictures.Load(mainWindow.get(), dir.string(), e.path().filename().string()));
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> bytes {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::unique_ptr<TGraphic> decoded = GraphicFromBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded);
        const TGraphic& kept = *mainWindow->Picture()->Graphic();
        ASSERT_EQ(kept.Width(), decoded->Width());
        ASSERT_EQ(kept.Height(), decoded->Height());
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(kept.Surface()),
                              cairo_image_surface_get_data(decoded->Surface()),
                              size_t(cairo_image_surface_get_stride(kept.Surface())) * size_t(kept.Height())),
                  0);
        EXPECT_NE(kept.SaveToBytes(), bytes) << "the file's bytes, kept";
    }
    fs::remove_all(dir);
}

// The widest and tallest pictures the size rule takes, and those near them, are kept
// with the mean of their pixels, at their largest size within the bounds and at sides the
// drawing library can stretch, so a zone image shows them: each is banded in the two colours of testing::RleBitmap, eight rows
// a band, and is drawn into a zone image's box. Stretched there whole, or kept stretched
// by the drawing library, a picture 32,766 pixels or more on a side showed nothing.
TEST(DataPictures, TheWidestAndTallestPicturesStayVisible)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-wide-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        int Width, Height;
    } sizes[] = {{32766, 64}, {32767, 64}, {32767, 1024}, {1024, 32767}, {32767, 32}, {32767, 1}};
    TDataPictures pictures;
    TOwned<TImage> image(Create<TImage>(nullptr));
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h));
        const std::string name = std::to_string(w) + "x" + std::to_string(h) + ".bmp";
        const std::vector<uint8_t> bytes = testing::RleBitmap(w, h);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(pictures.Load(image.get(), dir.string(), name));
        TGraphic* kept = image->Picture()->Graphic();
        const int kw = kept->Width(), kh = kept->Height();
        EXPECT_LE(int64_t(kw) * kh, TDataPictures::kMaxKeptPixels);
        EXPECT_LE(std::max(kw, kh), TDataPictures::kMaxKeptSide);
        EXPECT_NEAR(double(kw) / kh, double(w) / h, double(w) / h / std::min(kw, kh) + 0.01) << kw << " by " << kh;
        // At its largest fitting size: a pixel more on its longest side, or a row and a
        // column more, would pass a bound.
        EXPECT_TRUE(std::max(kw, kh) >= TDataPictures::kMaxKeptSide - 1 ||
                    int64_t(kw + 1) * (kh + 1) > TDataPictures::kMaxKeptPixels)
            << kw << " by " << kh;

        // Rows from the bottom, white then the other colour (0x336699), eight each.
        int white = 0;
        for (int y = 0; y < h; ++y)
            white += (y / 8) % 2 == 0;
        const double red = (255.0 * white + 0x33 * (h - white)) / h;
        cairo_surface_flush(kept->Surface());
        const uint8_t* px = cairo_image_surface_get_data(kept->Surface());
        const int stride = cairo_image_surface_get_stride(kept->Surface());
        double sum = 0;
        int transparent = 0;
        for (int y = 0; y < kh; ++y)
            for (int x = 0; x < kw; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(px + size_t(y) * size_t(stride))[x];
                transparent += (p >> 24) != 0xFF;
                sum += (p >> 16) & 0xFF;
            }
        EXPECT_EQ(transparent, 0);
        EXPECT_NEAR(sum / (double(kw) * kh), red, 2.0);

        TBitmap box;
        box.SetSize(180, 230);
        box.Canvas()->StretchDraw(TRect {0, 0, 180, 230}, kept);
        cairo_surface_flush(box.Surface());
        const uint32_t shown = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(box.Surface()))
            [115 * size_t(cairo_image_surface_get_stride(box.Surface())) / 4 + 90];
        EXPECT_EQ(shown >> 24, 0xFFu) << std::hex << shown;
        EXPECT_GE((shown >> 16) & 0xFF, 0x33u) << std::hex << shown;
        fs::remove(dir / name);
    }
    fs::remove_all(dir);
}

// Each kept pixel is the mean of those it stands for: a picture of black and white
// columns a pixel wide, 4096 by 1024, is kept at half its sides as an even grey, where
// picking one pixel of each two kept a black or a white picture.
TEST(DataPictures, AFinePatternIsKeptAsItsMean)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-stripes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<uint8_t> row;  // PackBits literal runs of 128 pixels: black, white, ...
    for (int x = 0; x < 4096; x += 128) {
        row.push_back(127);
        for (int i = 0; i < 128; ++i)
            row.push_back(i % 2 ? 0xFF : 0x00);
    }
    testing::TTiffLayout layout {4096, 1024, 1, 1, 32773};
    layout.Rows = 1;
    testing::TiffOfSharedPieces(layout, row).Write((dir / "Stripes.tif").string());
    TDataPictures pictures;
    TOwned<TImage> image(Create<TImage>(nullptr));
    ASSERT_TRUE(pictures.Load(image.get(), dir.string(), "Stripes.tif"));
    TGraphic* kept = image->Picture()->Graphic();
    ASSERT_EQ(kept->Width(), 2048);
    ASSERT_EQ(kept->Height(), 512);
    cairo_surface_flush(kept->Surface());
    const uint8_t* px = cairo_image_surface_get_data(kept->Surface());
    const int stride = cairo_image_surface_get_stride(kept->Surface());
    int far = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 2048; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(px + size_t(y) * size_t(stride))[x];
            far += std::abs(int(p & 0xFF) - 128) > 1 || (p >> 24) != 0xFF;
        }
    EXPECT_EQ(far, 0) << "pixels not an opaque mid grey";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dcs
