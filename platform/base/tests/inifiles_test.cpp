#include "platform/base/IniFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace dcs {
namespace {

class IniFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Path = ::testing::TempDir() + "/dcs_ini_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            ".ini";
        std::remove(Path.c_str());
    }
    void TearDown() override { std::remove(Path.c_str()); }
    std::string Path;
};

TEST_F(IniFiles, WritesReadBackAcrossInstancesWithNamesMatchedWithoutCase)
{
    {
        TIniFile ini(Path);
        ini.WriteString("Fill", "Color", "$C0C0C0");
        ini.WriteInteger("Fill", "Rounding", 8);
        ini.WriteBool("Fill", "Glow", true);
        ini.WriteString("Font", "Name", "Tahoma");
        ini.WriteInteger("fill", "ROUNDING", 4);  // the same key
    }
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("FILL", "color", "?"), "$C0C0C0");
    EXPECT_EQ(ini.ReadInteger("Fill", "Color", 0), 0xC0C0C0);  // $hex
    EXPECT_EQ(ini.ReadInteger("Fill", "Rounding", 0), 4);
    EXPECT_TRUE(ini.ReadBool("Fill", "Glow", false));
    EXPECT_EQ(ini.ReadSection("Fill"), (std::vector<std::string> {"Color", "Rounding", "Glow"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string> {"Fill", "Font"}));
    ini.DeleteKey("Fill", "Glow");
    ini.EraseSection("Font");
    EXPECT_FALSE(ini.ValueExists("Fill", "Glow"));
    EXPECT_FALSE(ini.SectionExists("Font"));
}

TEST_F(IniFiles, MissingFilesValuesAndMalformedNumbersGiveTheDefault)
{
    TIniFile missing(Path);
    EXPECT_EQ(missing.ReadString("A", "B", "dflt"), "dflt");
    std::ofstream(Path) << "; comment\nstray=line before any section\n[A]\nN = 12x\nB=\n[ B ]\n  K = v \n";
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadInteger("A", "N", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
    EXPECT_EQ(ini.ReadString("B", "K", ""), "v");
    EXPECT_FALSE(ini.ValueExists("A", "stray"));
    TIniFile unwritable("/nonexistent-dir/x.ini");
    EXPECT_THROW(unwritable.WriteString("A", "B", "C"), EIniFileException);
}

// What a file holds and what one call on it gives, as text.
struct IniRead {
    const char* What;
    const char* Text;
    std::function<std::string(TIniFile&)> Call;
    std::string Expected;
};

std::string Join(const std::vector<std::string>& Names)
{
    std::string r;
    for (const std::string& n : Names)
        r += (r.empty() ? "" : ",") + n;
    return r;
}

auto Integer(const char* Ident, int Default)
{
    return [=](TIniFile& ini) { return std::to_string(ini.ReadInteger("A", Ident, Default)); };
}
auto Bool(const char* Ident, bool Default)
{
    return [=](TIniFile& ini) { return std::string(ini.ReadBool("A", Ident, Default) ? "true" : "false"); };
}

TEST_F(IniFiles, ValuesLinesAndSectionsAsTheyAreRead)
{
    const IniRead reads[] = {
        {"0x prefix", "[A]\nN=0x1F\n", Integer("N", 7), "31"},
        {"0X prefix", "[A]\nN=0X1f\n", Integer("N", 7), "31"},
        {"0x without digits", "[A]\nN=0x\n", Integer("N", 7), "7"},
        {"$ without digits", "[A]\nN=$\n", Integer("N", 7), "7"},
        {"negative", "[A]\nN=-12\n", Integer("N", 7), "-12"},
        {"missing Boolean, default true", "[A]\n", Bool("B", true), "true"},
        {"missing Boolean, default false", "[A]\n", Bool("B", false), "false"},
        {"Boolean that is no number", "[A]\nB=yes\n", Bool("B", true), "true"},
        {"Boolean 0 over a default true", "[A]\nB=0\n", Bool("B", true), "false"},
        {"Boolean 2", "[A]\nB=2\n", Bool("B", false), "true"},
        {"comment holding =", "[A]\n;k=v\nreal=1\n  ; x=y\n", [](TIniFile& ini) { return Join(ini.ReadSection("A")); },
         "real"},
        {"section line without ]", "[A]\nx=1\n[B\ny=2\n", [](TIniFile& ini) { return Join(ini.ReadSections()); },
         "A"},
        {"after a section line without ]", "[A]\nx=1\n[B\ny=2\n",
         [](TIniFile& ini) { return ini.ReadString("A", "y", "none"); }, "2"},
        {"section erased whatever its case", "[Font]\nN=1\n[Keep]\nK=2\n",
         [](TIniFile& ini) {
             ini.EraseSection("FONT");
             return Join(ini.ReadSections());
         },
         "Keep"},
    };
    for (const IniRead& r : reads) {
        SCOPED_TRACE(r.What);
        std::ofstream(Path, std::ios::trunc) << r.Text;
        TIniFile ini(Path);
        EXPECT_EQ(r.Call(ini), r.Expected);
    }
}

}  // namespace
}  // namespace dcs
