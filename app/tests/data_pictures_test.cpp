// A zone picture of the data folder that is no regular file (a FIFO nobody writes to, a
// folder, a link to /dev/zero) is a missing picture, at once: start-up never waits on it
// and never reads it until memory runs out.
#include "app/DataPictures.h"
#include "platform/imaging/ImageCodecs.h"
#include "testing/HostileFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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
    EXPECT_EQ(other->Picture()->Graphic()->SaveToBytes(), first);

    fs::last_write_time(file, time + std::chrono::seconds(1));
    EXPECT_FALSE(pictures.Load(other.get(), dir.string(), "BodyOn.jpg")) << "read again: scrap now";
    EXPECT_EQ(other->Picture()->Width(), 10) << "the image keeps what it showed";
    write(jpeg(20));
    EXPECT_TRUE(pictures.Load(other.get(), dir.string(), "BodyOn.jpg"));
    EXPECT_EQ(other->Picture()->Width(), 20);
    EXPECT_EQ(image->Picture()->Width(), 10) << "each image holds its own copy";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dcs
