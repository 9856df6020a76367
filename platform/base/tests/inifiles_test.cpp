/*
 * Tests TIniFile against files written byte for byte. It covers round trips across instances,
 * defaults for missing or malformed data and refusal of writes that would inject lines. It also
 * covers which lines each write, delete and erase keeps, and how integers and Booleans are read.
 * Each test works on its own temporary file named after the test, removed before and after. Table
 * rows rewrite that file, run one call on a fresh TIniFile, and compare the answer and, where
 * checked, the file's bytes.
 */
#include "platform/base/IniFiles.h"
#include "testing/HostileFiles.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace dcs {
namespace {

class IniFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Naming the file after the test keeps tests from sharing a file, and removing it first
        // drops anything an earlier run left behind.
        Path = TempPath(std::string("ini_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            ".ini");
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
    // Names come back in file order and in the case they were first written, since the later write
    // to ROUNDING changed only the value.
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
    // The comment and stray line come before any section. N holds trailing junk and B is empty.
    // The header [ B ] and the line "  K = v " show that blanks around section names, names and
    // values are ignored.
    std::ofstream(Path) << "; comment\nstray=line before any section\n[A]\nN = 12x\nB=\n[ B ]\n  K = v \n";
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadInteger("A", "N", 7), 7);
    EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
    EXPECT_EQ(ini.ReadString("B", "K", ""), "v");
    EXPECT_FALSE(ini.ValueExists("A", "stray"));
    // A file in a directory that does not exist cannot be created, so the write raises.
    TIniFile unwritable("/nonexistent-dir/x.ini");
    EXPECT_THROW(unwritable.WriteString("A", "B", "C"), EIniFileException);
}

// What a careless hand or a hostile writer puts into an INI file, or asks to write: each
// row starts from a file, does one thing and tells what it answered and what the file
// holds afterwards (the same bytes when it must stay unchanged).
TEST_F(IniFiles, HostileInputsAreRefusedOrReadAsTheDefault)
{
    // Holds CRLF endings, comments, a blank line and a line before the first section; a write must
    // leave all of these byte for byte.
    const std::string kept = "; settings of the fills\r\nstray line\r\n[A]\r\n; why 1\r\nK=1\r\n\r\n; next\r\n[B]\r\nX=2\r\n";
    // Wraps one WriteString as a row action that answers whether it was written or refused.
    auto write = [](const char* S, const char* K, const char* V) {
        return [=](TIniFile& ini) {
            try {
                ini.WriteString(S, K, V);
                return std::string("written");
            } catch (const EIniFileException&) {
                return std::string("refused");
            }
        };
    };
    auto readInt = [](const char* V) {
        return [=](TIniFile& ini) { return std::to_string(ini.ReadInteger("A", V, 7)); };
    };
    // Bounds for ReadInteger: values just past int in both directions, a 33-bit decimal and hex,
    // the exact extremes, hex of all ones, junk and an empty value.
    const std::string ints = "[A]\r\nbig=99999999999\r\nwrap=4294967296\r\nlow=-2147483649\r\nmax=2147483647\r\n"
                             "min=-2147483648\r\nhexall=$FFFFFFFF\r\nhex33=$100000000\r\nhexmax=0x7FFFFFFF\r\n"
                             "junk=12x\r\nempty=\r\n";
    // The rows on new lines show several rules. A write copies the file's CRLF ending and ends an
    // unterminated last line. A new name goes after the section's last name, ahead of the blank
    // line and comment that still belong to A, or directly under a header followed only by blank
    // lines. A new section is appended after a blank line, which is added unless one already ends
    // the file.
    const struct {
        const char* What;
        // The duplicate rows show that reads and writes use the first match, while DeleteKey and
        // EraseSection remove every match in the section or file.
        std::string Before;
        std::function<std::string(TIniFile&)> Act;
        std::string Answer;
        std::string After;  // empty: the file as it was
    } rows[] = {
        {"value injecting a section", kept, write("A", "K", "first\r\n[injected]\r\nColor=255"), "refused", ""},
        {"value with a bare LF", kept, write("A", "K", "a\nb"), "refused", ""},
        {"value with a bare CR", kept, write("A", "K", "a\rb"), "refused", ""},
        {"name with a line break", kept, write("A", "K\r\n[x]", "1"), "refused", ""},
        {"section with a line break", kept, write("A]\r\n[B", "K", "1"), "refused", ""},
        {"name with an equals sign", kept, write("A", "K=3", "1"), "refused", ""},
        {"new value keeps every other line", kept, write("A", "k", "5"), "written",
         "; settings of the fills\r\nstray line\r\n[A]\r\n; why 1\r\nK=5\r\n\r\n; next\r\n[B]\r\nX=2\r\n"},
        {"new name goes after the section's last", kept, write("A", "N", "6"), "written",
         "; settings of the fills\r\nstray line\r\n[A]\r\n; why 1\r\nK=1\r\nN=6\r\n\r\n; next\r\n[B]\r\nX=2\r\n"},
        {"new section goes at the end", kept, write("C", "Y", "7"), "written", kept + "\r\n[C]\r\nY=7\r\n"},
        {"new name of a section of blank lines goes under its header", "[A]\r\n\r\n\r\n[B]\r\nX=2\r\n",
         write("A", "N", "6"), "written", "[A]\r\nN=6\r\n\r\n\r\n[B]\r\nX=2\r\n"},
        {"new section after a closing blank line", "[A]\r\nK=1\r\n\r\n", write("C", "Y", "7"), "written",
         "[A]\r\nK=1\r\n\r\n[C]\r\nY=7\r\n"},
        {"new section in an empty file", "", write("C", "Y", "7"), "written", "[C]\r\nY=7\r\n"},
        {"new name after a last line without a break", "[A]\r\nK=1", write("A", "N", "6"), "written",
         "[A]\r\nK=1\r\nN=6\r\n"},
        {"new name in a last section without names", "[A]\r\nK=1\r\n[B]", write("B", "Y", "2"), "written",
         "[A]\r\nK=1\r\n[B]\r\nY=2\r\n"},
        {"a duplicated name reads as its first", "[A]\r\nK=1\r\nk=2\r\n",
         [](TIniFile& ini) { return ini.ReadString("A", "K", "none"); }, "1", ""},
        {"a duplicated name is written at its first", "[A]\r\nK=1\r\nk=2\r\n", write("A", "K", "5"), "written",
         "[A]\r\nK=5\r\nk=2\r\n"},
        {"deleting a duplicated name deletes every one", "[A]\r\nK=1\r\nM=2\r\nk=3\r\n[B]\r\nK=4\r\n",
         [](TIniFile& ini) { ini.DeleteKey("A", "K"); return std::string(); }, "", "[A]\r\nM=2\r\n[B]\r\nK=4\r\n"},
        {"erasing a duplicated section erases both", "[A]\r\nK=1\r\n[B]\r\nX=2\r\n[a]\r\nL=3\r\n",
         [](TIniFile& ini) { ini.EraseSection("A"); return std::string(); }, "", "[B]\r\nX=2\r\n"},
        {"deleting a key", kept, [](TIniFile& ini) { ini.DeleteKey("B", "x"); return std::string(); }, "",
         "; settings of the fills\r\nstray line\r\n[A]\r\n; why 1\r\nK=1\r\n\r\n; next\r\n[B]\r\n"},
        {"erasing the last section", kept, [](TIniFile& ini) { ini.EraseSection("b"); return std::string(); }, "",
         "; settings of the fills\r\nstray line\r\n[A]\r\n; why 1\r\nK=1\r\n\r\n; next\r\n"},
        {"erasing the first section", kept, [](TIniFile& ini) { ini.EraseSection("A"); return std::string(); }, "",
         "; settings of the fills\r\nstray line\r\n[B]\r\nX=2\r\n"},
        {"decimal past int", ints, readInt("big"), "7", ""},
        {"decimal just past 32 bits", ints, readInt("wrap"), "7", ""},
        {"decimal below int", ints, readInt("low"), "7", ""},
        {"largest int", ints, readInt("max"), "2147483647", ""},
        {"smallest int", ints, readInt("min"), "-2147483648", ""},
        {"hexadecimal all ones", ints, readInt("hexall"), "-1", ""},
        {"hexadecimal past 32 bits", ints, readInt("hex33"), "7", ""},
        {"hexadecimal largest int", ints, readInt("hexmax"), "2147483647", ""},
        {"trailing junk", ints, readInt("junk"), "7", ""},
        {"empty value", ints, readInt("empty"), "7", ""},
    };
    // Every row overwrites the one file first, so no row depends on what an earlier row did.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        // Binary mode lets the CRLF endings reach the file unchanged, so the bytes read back
        // compare exactly.
        std::ofstream(Path, std::ios::binary) << r.Before;
        TIniFile ini(Path);
        EXPECT_EQ(r.Act(ini), r.Answer);
        std::ifstream f(Path, std::ios::binary);
        const std::string after {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        EXPECT_EQ(after, r.After.empty() ? r.Before : r.After);
    }
    // A FIFO of that name reads as a missing file, at once.
    std::remove(Path.c_str());
    testing::HostileFiles()[0].Make(Path);
    std::string read;
    EXPECT_TRUE(testing::ReturnsAtOnce(Path, [&] { read = TIniFile(Path).ReadString("A", "K", "none"); }));
    EXPECT_EQ(read, "none");
}

// What a file holds and what one call on it gives, as text.
struct IniRead {
    const char* What;
    const char* Text;
    std::function<std::string(TIniFile&)> Call;
    std::string Expected;
};

// Comma-joins names so a list compares as one string; an empty list gives "".
std::string Join(const std::vector<std::string>& Names)
{
    std::string r;
    for (const std::string& n : Names)
        r += (r.empty() ? "" : ",") + n;
    return r;
}

// Both helpers read from section A and return text, so rows of different result types share one
// table.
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
    // Lines starting with ';', even indented, are no names. "[B" lacks its bracket, so it is no
    // header: ReadSections lists only A, and y=2 still reads as a name of A.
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
        // Text mode with plain LF endings, unlike the CRLF table above; trunc replaces the
        // previous row's file.
        std::ofstream(Path, std::ios::trunc) << r.Text;
        TIniFile ini(Path);
        EXPECT_EQ(r.Call(ini), r.Expected);
    }
}

}  // namespace
}  // namespace dcs
