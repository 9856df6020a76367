// The form tool run as the build runs it: `dcsform embed` writes the class name into
// C++ source, so only an identifier is accepted; `dcsform check` passes a form file only
// when the binary stream gives back its very text, and names the first line that differs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Wraps S in single quotes for the POSIX shell, turning each quote inside into '\'' (close,
// escaped quote, reopen). For example, a'b becomes 'a'\''b'.
std::string Quoted(const std::string& S)
{
    std::string q = "'";
    for (char c : S)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(DcsForm, EmbedTakesOnlyAnIdentifierAsTheClassName)
{
    // The process id keeps the directories of concurrent test runs apart.
    const fs::path dir = fs::temp_directory_path() / ("dcs-dcsform-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "form.txt", out = dir / "form.cpp";
    std::ofstream(in) << "object Form1: TForm1\nend\n";
    const struct {
        std::string ClassName;
        bool Accepted;
    } cases[] = {
        {"TForm1", true}, {"T_Form_2", true}, {"TForm\"); int x = (\"", false}, {"T Form", false},
        {"1Form", false}, {"", false},        {"TForm1\n#include <x>", false},  {"A.B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ClassName);
        // Removing the output first means the exists check reflects this run only.
        fs::remove(out);
        const std::string cmd = std::string(DCS_DCSFORM) + " embed " + Quoted(c.ClassName) + " " + Quoted(in.string()) +
            " " + Quoted(out.string()) + " 2>/dev/null";
        const int rc = std::system(cmd.c_str());
        // Only success or failure is compared, and a rejected name must also leave no output file
        // behind.
        EXPECT_EQ(rc == 0, c.Accepted);
        EXPECT_EQ(fs::exists(out), c.Accepted);
        if (c.Accepted) {
            std::ifstream f(out);
            const std::string source {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
            // The generated source must define the link function under exactly the given class
            // name.
            EXPECT_NE(source.find("bool Link_" + c.ClassName + "()"), std::string::npos);
        }
    }
    fs::remove_all(dir);
}

std::string FileText(const fs::path& APath)
{
    std::ifstream f(APath);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(DcsForm, CheckPassesOnlyTheTextTheBinaryStreamGivesBack)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-dcsform-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path form = dir / "form.txt", err = dir / "err.txt";
    const struct {
        const char* What;
        std::string Text;
        int FirstDifferentLine;  // 0: the same text; -1: no form at all
    } cases[] = {
        {"as the converter writes it", "object A: TX\n  Left = 1\n  Caption = 'x'\nend\n", 0},
        {"spaced otherwise", "object A: TX\n  Left=1\nend\n", 2},
        {"a line more than the stream gives", "object A: TX\n  Left = 1\nend\n\n", 4},
        {"the last line end missing", "object A: TX\n  Left = 1\nend", 3},
        {"no end", "object A: TX\n  Left = 1\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Binary mode keeps the line ends exactly as written.
        std::ofstream(form, std::ios::binary) << c.Text;
        const std::string cmd =
            std::string(DCS_DCSFORM) + " check " + Quoted(form.string()) + " 2>" + Quoted(err.string());
        const int rc = std::system(cmd.c_str());
        const std::string message = FileText(err);
        EXPECT_EQ(rc == 0, c.FirstDifferentLine == 0) << message;
        // A differing text must report the line where it parts from the converted text.
        if (c.FirstDifferentLine > 0) {
            EXPECT_NE(message.find("(line " + std::to_string(c.FirstDifferentLine) + ")"), std::string::npos)
                << message;
        }
        // A text that cannot be read at all fails through the tool's exception handler, which
        // prefixes its message with "dcsform: ".
        if (c.FirstDifferentLine < 0) {
            EXPECT_NE(message.find("dcsform: "), std::string::npos) << message;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
