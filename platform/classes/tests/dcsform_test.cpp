// The form tool run as the build runs it: `dcsform embed` writes the class name into
// C++ source, so only an identifier is accepted.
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

std::string Quoted(const std::string& S)
{
    std::string q = "'";
    for (char c : S)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(DcsForm, EmbedTakesOnlyAnIdentifierAsTheClassName)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-dcsform-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "form.txt", out = dir / "form.cpp";
    std::ofstream(in) << "object Form1: TForm1\nend\n";
    const struct {
        std::string ClassName;
        bool Accepted;
    } cases[] = {
        {"TForm1", true},
        {"T_Form_2", true},
        {"TForm\"); int x = (\"", false},
        {"T Form", false},
        {"1Form", false},
        {"", false},
        {"TForm1\n#include <x>", false},
        {"A.B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ClassName);
        fs::remove(out);
        const std::string cmd = std::string(DCS_DCSFORM) + " embed " + Quoted(c.ClassName) + " " +
            Quoted(in.string()) + " " + Quoted(out.string()) + " 2>/dev/null";
        const int rc = std::system(cmd.c_str());
        EXPECT_EQ(rc == 0, c.Accepted);
        EXPECT_EQ(fs::exists(out), c.Accepted);
        if (c.Accepted) {
            std::ifstream f(out);
            const std::string source {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
            EXPECT_NE(source.find("bool Link_" + c.ClassName + "()"), std::string::npos);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
