// The program's executable beside a module that is no whole copy of the one its build
// wrote, as an incomplete copy of the two files leaves it: cut short at any length, its
// end or a stretch of its middle zeroed, or something else in its place. Each is named
// in one line with what is wrong, with status 1, at once: no end by SIGBUS or SIGSEGV
// with nothing said (the loader maps segments the file does not hold), and no wait on a
// FIFO with the termination signals held. The module is a small one of the test's,
// sealed as the program's is; a sound copy of it runs. The program's own module is cut
// once, as the copies of a person cut it.
#include "testing/HostileFiles.h"
#include "testing/StartedProgram.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace dcs {
namespace {

namespace fs = std::filesystem;

// The file's first N bytes, or all it has.
std::vector<char> Bytes(const fs::path& File, size_t N = SIZE_MAX)
{
    std::ifstream in(File, std::ios::binary);
    std::vector<char> bytes(std::min<uintmax_t>(N, fs::file_size(File)));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

void WriteBytes(const fs::path& File, const char* Data, size_t N)
{
    std::ofstream(File, std::ios::binary | std::ios::trunc).write(Data, std::streamsize(N));
}

// Where the bytes the loader maps end: the furthest end of a loaded segment's bytes.
size_t MappedEnd(const std::vector<char>& Module)
{
    size_t end = 0;
    // The module is this machine's: its program headers are read as the loader reads them.
    Elf64_Ehdr h;
    std::memcpy(&h, Module.data(), sizeof h);
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr p;
        std::memcpy(&p, Module.data() + h.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type == PT_LOAD)
            end = std::max<size_t>(end, p.p_offset + p.p_filesz);
    }
    return end;
}

TEST(Launcher, NamesAModuleThatIsNoWholeCopyInOneLineAndEndsWithStatusOne)
{
    const fs::path dir = TempPath("launcher");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(DCS_PROGRAM, dir / "dorvaquent");
    const fs::path module = dir / fs::path(DCS_PROGRAM_SO).filename();
    const std::vector<char> sound = Bytes(DCS_TEST_MODULE);
    const size_t size = sound.size(), mapped = MappedEnd(sound);
    ASSERT_LT(mapped, size);
    // From half its mapped bytes on, the first that is not zero already.
    const size_t middle =
        size_t(std::find_if(sound.begin() + std::ptrdiff_t(mapped / 2), sound.end(), [](char C) { return C != 0; }) -
               sound.begin());
    const auto cut = [&](size_t N) { return [&, N] { WriteBytes(module, sound.data(), N); }; };
    // The whole module with Length bytes from At zeroed, as a sparse or unfinished copy
    // leaves them.
    const auto zeroed = [&](size_t At, size_t Length) {
        return [&, At, Length] {
            std::vector<char> bytes = sound;
            std::fill_n(bytes.begin() + std::ptrdiff_t(At), std::min(Length, size - At), char(0));
            WriteBytes(module, bytes.data(), bytes.size());
        };
    };
    const struct {
        std::string What;
        std::function<void()> Make;
        const char* Said;  // in the line after the module's name; null: the sound module
    } cases[] = {
        {"the program's module cut at 1,000,000 bytes",
         [&] {
             const std::vector<char> program = Bytes(DCS_PROGRAM_SO, 1000000);
             WriteBytes(module, program.data(), program.size());
         },
         "is cut short"},
        {"cut within its ELF header", cut(40), "is cut short"},
        {"cut within its program headers", cut(100), "is cut short"},
        {"cut at half its mapped bytes", cut(mapped / 2), "is cut short"},
        {"cut just before its mapped end", cut(mapped - 1), "is cut short"},
        {"cut at its mapped end", cut(mapped), "is incomplete"},
        {"cut one byte short", cut(size - 1), "is incomplete"},
        {"its end zeroed", zeroed(mapped + (size - mapped) / 2, size), "is incomplete"},
        {"64 bytes of its middle zeroed", zeroed(middle, 64), "is damaged"},
        {"its program headers zeroed", zeroed(64, 56), "is damaged"},
        {"empty", cut(0), "is empty"},
        {"missing", [] {}, "cannot be opened"},
        {"foreign", [&] { WriteBytes(module, "#!/bin/sh\necho hello\n", 21); }, "is no program module"},
        {"for another processor",
         [&] {
             std::vector<char> bytes = sound;
             bytes[offsetof(Elf64_Ehdr, e_machine)] ^= 0x40;
             WriteBytes(module, bytes.data(), bytes.size());
         },
         "is a module for another kind of processor"},
        {"sound", cut(size), nullptr},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    const auto run = [&](const std::string& What, const char* Said) {
        SCOPED_TRACE(What);
        const fs::path output = dir / "output";
        testing::TStartedProgram launcher({(dir / "dorvaquent").string()}, env, dir.string(), output.string());
        ASSERT_TRUE(launcher.EndsWithin(std::chrono::seconds(30))) << "it hung";
        const int status = launcher.WaitStatus();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), Said ? 1 : 3);
        std::ifstream in(output);
        std::string line, more;
        std::getline(in, line);
        EXPECT_FALSE(std::getline(in, more)) << "a second line: " << more;
        if (Said)
            EXPECT_EQ(line.rfind("dorvaquent: " + module.string() + " " + Said, 0), 0u) << line;
        else
            EXPECT_EQ(line, "the test module runs");
    };
    for (const auto& c : cases) {
        fs::remove_all(module);
        c.Make();
        run(c.What, c.Said);
    }
    for (const auto& c : testing::HostileFiles()) {
        fs::remove_all(module);
        c.Make(module.string());
        run(c.What, fs::is_directory(module) ? "is a folder" : "is no regular file");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dcs
