// The program's executable beside a module that is no whole copy of the one its build
// wrote, as an incomplete copy of the two files leaves it: cut short at any length, its
// end or a stretch of its middle zeroed, or something else in its place. Each is named
// in one line with what is wrong, with status 1, at once: no end by SIGBUS or SIGSEGV
// with nothing said (the loader maps segments the file does not hold), and no wait on a
// FIFO with the termination signals held. A sound copy starts the program, which says
// it has no display.
#include "testing/HostileFiles.h"
#include "testing/StartedProgram.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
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

std::vector<char> Bytes(const fs::path& File)
{
    std::ifstream in(File, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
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
    const std::vector<char> sound = Bytes(DCS_PROGRAM_SO);
    const size_t size = sound.size(), mapped = MappedEnd(sound);
    ASSERT_GT(mapped, size_t(1) << 20);
    ASSERT_LT(mapped, size);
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
        {"cut at 1,000,000 bytes", cut(1000000), "is cut short"},
        {"cut at half", cut(size / 2), "is incomplete"},
        {"cut within its ELF header", cut(40), "is cut short"},
        {"cut within its program headers", cut(100), "is cut short"},
        {"cut just before its mapped end", cut(mapped - 1), "is cut short"},
        {"cut at its mapped end", cut(mapped), "is incomplete"},
        {"cut one byte short", cut(size - 1), "is incomplete"},
        {"its last half zeroed", zeroed(size / 2, size), "is incomplete"},
        {"64 KiB of its middle zeroed", zeroed(mapped / 2, 1 << 16), "is damaged"},
        {"one page of its code zeroed", zeroed(mapped / 4 & ~size_t(4095), 4096), "is damaged"},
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
        {"sound", [&] { fs::copy_file(DCS_PROGRAM_SO, module); }, nullptr},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "DCS_", 4) != 0)
            env.push_back(*e);
    const auto run = [&](const std::string& What, const char* Said) {
        SCOPED_TRACE(What);
        const fs::path output = dir / "output";
        testing::TStartedProgram launcher({(dir / "dorvaquent").string()}, env, dir.string(), output.string());
        // A sanitizer's build of the program takes seconds to load; no case waits.
        ASSERT_TRUE(launcher.EndsWithin(std::chrono::seconds(30))) << "it hung";
        const int status = launcher.WaitStatus();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::ifstream in(output);
        std::string line, more;
        std::getline(in, line);
        EXPECT_FALSE(std::getline(in, more)) << "a second line: " << more;
        if (Said)
            EXPECT_EQ(line.rfind("dorvaquent: " + module.string() + " " + Said, 0), 0u) << line;
        else
            EXPECT_NE(line.find("no display"), std::string::npos) << line;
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
