// Reading the preset table: whole, short, long, missing and unreadable files.
#include "app/DemoPresets.h"
#include "app/PresetTable.h"
#include "platform/controls/Dialogs.h"
#include "testing/HostileFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace dcs {
namespace {

namespace fs = std::filesystem;

// Each process gets its own temporary folder, named by its process id. The hook records every
// message box as "text|caption|type" and answers IDOK, so no box waits for a user.
struct PresetFile : ::testing::Test {
    fs::path Dir = fs::temp_directory_path() / ("dcs-pre-" + std::to_string(::getpid()));
    fs::path File = Dir / "pre.data";
    std::vector<std::string> Boxes;

    void SetUp() override
    {
        fs::create_directories(Dir);
        SetMessageBoxHook([this](HWND, const std::string& Text, const std::string& Caption, UINT Type) {
            Boxes.push_back(Text + "|" + Caption + "|" + std::to_string(Type));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Removed before the fixture goes away, since the hook's lambda captures this fixture's
        // Boxes.
        SetMessageBoxHook(nullptr);
        fs::remove_all(Dir);
    }
    // ABytes bytes counting up from 1, so every byte shows where it landed.
    void Write(size_t ABytes)
    {
        std::ofstream out(File, std::ios::binary);
        // Values run 1..251 and are never 0, so a zero byte in the zeroed table marks a byte the
        // read did not write.
        for (size_t i = 0; i < ABytes; ++i)
            out.put(char(1 + i % 251));
    }
};

TEST_F(PresetFile, BytesLandUnchangedAndTheRestStaysAsItWas)
{
    struct Case {
        size_t Bytes;
        size_t Read;
    };
    // Cases: empty, short, exactly one table, and longer. A longer file is cut at 9984 bytes.
    for (const Case c : {Case {0, 0}, Case {100, 100}, Case {9984, 9984}, Case {20000, 9984}}) {
        SCOPED_TRACE(c.Bytes);
        Write(c.Bytes);
        TFrequencyTable t;
        // Zeroed first so bytes past the read can be checked against 0.
        std::memset(t.data(), 0, sizeof t);
        // Load and Read fill the same table with the same bytes, so the byte check covers both.
        // Only Read's byte count is compared.
        LoadPresetTable(File.string(), t);
        EXPECT_EQ(ReadPresetTable(File.string(), t), c.Read);
        const auto* b = reinterpret_cast<const unsigned char*>(t.data());
        size_t wrong = 0;
        for (size_t i = 0; i < PresetTableBytes; ++i)
            wrong += b[i] != (i < c.Read ? 1 + i % 251 : 0);
        EXPECT_EQ(wrong, 0u);
    }
    // 100 bytes: twelve doubles and the low half of the thirteenth.
    Write(100);
    TFrequencyTable t {};
    ReadPresetTable(File.string(), t);
    EXPECT_NE(t[0][12], 0.0);
    uint64_t bits;
    std::memcpy(&bits, &t[0][12], 8);
    // The upper 32 bits stay zero: a partial record is neither padded nor cleared.
    EXPECT_EQ(bits >> 32, 0u);
    EXPECT_EQ(t[0][13], 0.0);
    // No length, empty included, raises a box.
    EXPECT_TRUE(Boxes.empty());
}

// Only a file that cannot be read is reported, and nothing waits: a FIFO with no writer
// would hold start-up before any window, a link to /dev/zero would read zeros quietly.
TEST_F(PresetFile, OnlyAnUnreadableFileIsReportedAndNothingWaits)
{
    // Added to the shared hostile files: a missing file and a link to a missing target, neither of
    // which may raise a report.
    std::vector<testing::THostileFile> cases = {
        {"missing", [](const std::string&) {}},
        {"link to nothing", [](const std::string& p) { fs::create_symlink("none", p); }},
    };
    cases.insert(cases.end(), testing::HostileFiles().begin(), testing::HostileFiles().end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(File);
        c.Make(File.string());
        // True only when the path exists and resolves. A dangling link exists as a link, but
        // fs::exists follows it and fails, so it counts as not reported.
        const bool reported = fs::exists(fs::symlink_status(File)) && fs::exists(File);
        Boxes.clear();
        TFrequencyTable t {};
        bool raised = false;
        // Fails if either call blocks on the path, such as a FIFO without a writer.
        EXPECT_TRUE(testing::ReturnsAtOnce(File.string(), [&] {
            LoadPresetTable(File.string(), t);
            TFrequencyTable u {};
            try {
                ReadPresetTable(File.string(), u);
            } catch (const EInOutError&) {
                raised = true;
            }
        }));
        // Load reports by box and Read by throwing EInOutError; both happen only for the reported
        // cases.
        EXPECT_EQ(Boxes, reported ? std::vector<std::string> {"Cannot Open File!|ERROR|0"} : std::vector<std::string> {});
        EXPECT_EQ(raised, reported);
        // Whatever the case, the loaded table stays all zeros.
        for (const auto& record : t)
            for (double v : record)
                EXPECT_EQ(v, 0.0);
    }
}

TEST(PresetToneFrequency, EntriesNotAboveOneGiveTheUnplayableTone)
{
    TFrequencyTable t {};
    // Values at or below 1.0 and NaN map to the 20000 tone, while 1.0000001 and 25.0 pass through.
    // Entry 18 was never set, so its 0 maps to 20000 too.
    const double values[] = {440.0, 1.0000001, 1.0, 0.0, -3.0, 0.5, NAN, 25.0};
    for (int i = 0; i < 8; ++i)
        t[3][size_t(PresetFirstTone + i)] = values[i];
    const double expected[] = {440.0, 1.0000001, 20000, 20000, 20000, 20000, 20000, 25.0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PresetToneFrequency(t, 3, i), expected[i]) << i;
    EXPECT_EQ(PresetToneFrequency(t, 3, 18), 20000.0);
}

TEST(DemoPresets, EveryPlayedRecordIsAudibleWithOneSilentEntry)
{
    const TFrequencyTable t = DemoPresetTable();
    for (int p = 0; p < PresetCount; ++p) {
        int silent = 0;
        for (int i = 0; i < PresetTones; ++i) {
            const double f = t[size_t(p)][size_t(PresetFirstTone + i)];
            if (f <= 1.0)
                ++silent;
            else
                EXPECT_TRUE(f >= 20.0 && f <= 5000.0) << p << " " << i << " " << f;
        }
        // A played record has exactly one entry ≤ 1.0, and its others lie in 20..5000 Hz. An
        // unplayed record has all its entries ≤ 1.0.
        EXPECT_EQ(silent, DemoRecordPlayed(p) ? 1 : PresetTones) << p;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t[0].data())), "SYNTHETIC DEMO PRESETS, NOT REAL DATA!!");
}

}  // namespace
}  // namespace dcs
