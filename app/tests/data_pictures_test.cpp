// A zone picture of the data folder that is no regular file (a FIFO nobody writes to, a
// folder, a link to /dev/zero) is a missing picture, at once: start-up never waits on it
// and never reads it until memory runs out.
#include "app/DataPictures.h"
#include "testing/HostileFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    ASSERT_TRUE(LoadDataPicture(image.get(), dir.string(), "HeadOn.jpg"));
    const int width = image->Picture()->Width();
    ASSERT_GT(width, 0);
    for (const auto& c : testing::HostileFiles()) {
        SCOPED_TRACE(c.What);
        const fs::path file = dir / "HeadOff.jpg";
        fs::remove_all(file);
        c.Make(file.string());
        bool loaded = true;
        EXPECT_TRUE(testing::ReturnsAtOnce(file.string(), [&] { loaded = LoadDataPicture(image.get(), dir.string(), "HeadOff.jpg"); }));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(image->Picture()->Width(), width);
        fs::remove(file);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dcs
