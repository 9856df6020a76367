// The program's executable beside a module that is no whole copy of the one its build
// wrote, as an incomplete copy of the two files leaves it: cut short at any length, its
// end or a stretch of its middle zeroed, or something else in its place. Each is named
// in one line with what is wrong, with status 1, at once: no end by SIGBUS or SIGSEGV
// with nothing said (the loader maps segments the file does not hold), and no wait on a
// FIFO with the termination signals held. The module is a small one of the test's,
// sealed as the program's is; a sound copy of it runs. The program's own module is cut
// once, as the copies of a person cut it. A module larger than any of the program's, or
// whose headers claim so, is refused before the check reads it, and a termination
// signal ends the check.
#include "app/main/ModuleSeal.h"
#include "testing/HostileFiles.h"
#include "testing/StartedProgram.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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

// Where the header of the module's last loaded segment lies.
size_t LastLoadAt(const std::vector<char>& Module)
{
    Elf64_Ehdr h;
    std::memcpy(&h, Module.data(), sizeof h);
    size_t last = 0;
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr p;
        std::memcpy(&p, Module.data() + h.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type == PT_LOAD)
            last = h.e_phoff + i * sizeof p;
    }
    return last;
}

Elf64_Phdr LastLoad(const std::vector<char>& Module)
{
    Elf64_Phdr p;
    std::memcpy(&p, Module.data() + LastLoadAt(Module), sizeof p);
    return p;
}

// The module's bytes with the file and memory sizes of its last loaded segment set to
// FileSize and MemSize.
std::vector<char> LastLoadClaims(std::vector<char> Module, uint64_t FileSize, uint64_t MemSize)
{
    const size_t last = LastLoadAt(Module);
    std::memcpy(Module.data() + last + offsetof(Elf64_Phdr, p_filesz), &FileSize, sizeof FileSize);
    std::memcpy(Module.data() + last + offsetof(Elf64_Phdr, p_memsz), &MemSize, sizeof MemSize);
    return Module;
}

// The test's launcher beside a module of its own, in a folder of the test's.
struct TLauncherFolder {
    const fs::path Dir = TempPath("launcher");
    const fs::path Module = Dir / fs::path(DCS_PROGRAM_SO).filename();
    const std::vector<char> Sound = Bytes(DCS_TEST_MODULE);
    TLauncherFolder()
    {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        fs::copy_file(DCS_PROGRAM, Dir / "dorvaquent");
    }
    ~TLauncherFolder() { fs::remove_all(Dir); }
    TLauncherFolder(const TLauncherFolder&) = delete;
    TLauncherFolder& operator=(const TLauncherFolder&) = delete;
};

constexpr uint64_t kGiB = uint64_t(1) << 30;

TEST(Launcher, NamesAModuleThatIsNoWholeCopyInOneLineAndEndsWithStatusOne)
{
    const TLauncherFolder folder;
    const fs::path& dir = folder.Dir;
    const fs::path& module = folder.Module;
    const std::vector<char>& sound = folder.Sound;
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
    // Its seal kept, with Delta bytes more (or fewer) of what the loader does not map
    // before it: its length is not the one the seal gives.
    const auto sealKept = [&](std::ptrdiff_t Delta) {
        return [&, Delta] {
            std::vector<char> bytes(sound.begin(), sound.end() - sizeof(dcs::module::TSeal));
            bytes.resize(size_t(std::ptrdiff_t(bytes.size()) + Delta));
            bytes.insert(bytes.end(), sound.end() - sizeof(dcs::module::TSeal), sound.end());
            WriteBytes(module, bytes.data(), bytes.size());
        };
    };
    // The sound module whose last loaded segment claims FileSize bytes of the file and
    // MemSize of memory.
    const auto claiming = [&](uint64_t FileSize, uint64_t MemSize) {
        return [&, FileSize, MemSize] {
            const std::vector<char> bytes = LastLoadClaims(sound, FileSize, MemSize);
            WriteBytes(module, bytes.data(), bytes.size());
        };
    };
    const Elf64_Phdr last = LastLoad(sound);
    // What a module beyond the limit is told, for each length it claims.
    const auto tooLarge = [](const std::string& Claim, uint64_t Claimed, const std::string& Rest) {
        return "is too large for the program's module: " + Claim + " " + std::to_string(Claimed) + " bytes" + Rest +
            " at most 1073741824 bytes (1 GiB)";
    };
    const std::string wrapped =
        "is damaged: it holds " + std::to_string(size) + " bytes, its seal claims more than a module may hold";
    const std::string holds = tooLarge("it holds", kGiB + 1, ", and a module may hold"),
                      reachesInFile = tooLarge("its segments reach", last.p_offset + 2 * kGiB,
                                               " into the file, and a module may hold"),
                      reachesInMemory = tooLarge("its segments reach", last.p_vaddr + (kGiB << 10),
                                                 " into memory, and a module may take");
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
        {"cut within its first 4 bytes", cut(3), "is cut short"},
        {"cut within its ELF header", cut(40), "is cut short"},
        {"cut within its program headers", cut(100), "is cut short"},
        {"cut at half its mapped bytes", cut(mapped / 2), "is cut short"},
        {"cut just before its mapped end", cut(mapped - 1), "is cut short"},
        {"cut at its mapped end", cut(mapped), "is incomplete"},
        {"cut one byte short", cut(size - 1), "is incomplete"},
        {"its end zeroed", zeroed(mapped + (size - mapped) / 2, size), "is incomplete"},
        {"64 bytes of its middle zeroed", zeroed(middle, 64), "is damaged"},
        {"its seal kept, a byte it does not map gone", sealKept(-1), "is damaged: it holds"},
        {"its seal kept, a byte more before it", sealKept(1), "is damaged: it holds"},
        {"its seal giving a length that wraps round",
         [&] {
             std::vector<char> bytes = sound;
             const uint64_t wraps = UINT64_MAX;
             std::memcpy(bytes.data() + size - sizeof(dcs::module::TSeal) + offsetof(dcs::module::TSeal, Content),
                         &wraps, sizeof wraps);
             WriteBytes(module, bytes.data(), bytes.size());
         },
         wrapped.c_str()},
        {"more than 1 GiB, sparse",
         [&] {
             WriteBytes(module, sound.data(), size);
             fs::resize_file(module, kGiB + 1);
         },
         holds.c_str()},
        {"a segment claiming 2 GiB of the file", claiming(2 * kGiB, 2 * kGiB), reachesInFile.c_str()},
        {"a segment claiming 1 TiB of memory", claiming(last.p_filesz, kGiB << 10), reachesInMemory.c_str()},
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
}

// Whether the process has File open: the launcher, its module while it checks it. (Its
// mask of held signals tells less: the thread sanitizer's runtime holds every signal for
// a moment as it starts, before the launcher's first instruction.)
bool HasOpen(pid_t Pid, const fs::path& File)
{
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", error))
        if (fs::read_symlink(fd.path(), error) == File)
            return true;
    return false;
}

// A termination signal that comes while the launcher checks its module ends it at once,
// with status 0 and nothing said, as the program's handlers end a start-up; a hang-up
// that nohup ignores does not, and SIGINT ignored (a shell's background job) does. The
// signals come before the check (held and come already as the launcher starts) or while
// it has its module open and hashes it, a sparse module whose last segment claims 512 MiB, its seal's lengths right
// and its hash wrong (checked whole, it would be refused with status 1).
TEST(Launcher, ATerminationSignalEndsItsCheck)
{
    const TLauncherFolder folder;
    const std::vector<char>& sound = folder.Sound;
    const auto large = [&] {
        const uint64_t end = kGiB / 2, offset = LastLoad(sound).p_offset;
        std::vector<char> bytes = LastLoadClaims(
            std::vector<char>(sound.begin(), sound.end() - sizeof(dcs::module::TSeal)), end - offset, end - offset);
        dcs::module::TSeal seal;
        std::memcpy(&seal, sound.data() + sound.size() - sizeof seal, sizeof seal);
        seal.Content = seal.Mapped = end;
        WriteBytes(folder.Module, bytes.data(), bytes.size());
        fs::resize_file(folder.Module, end);
        std::ofstream(folder.Module, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(&seal), sizeof seal);
    };
    const struct {
        const char* What;
        int Signal;
        bool Ignored;  // when it starts, as nohup leaves a hang-up
        bool Before;   // held and come when it starts; else sent once it holds them
        bool Large;    // the sparse module, else the sound one
        int Status;    // 0: ended by the signal; 3: the sound module ran
    } cases[] = {
        {"SIGTERM before", SIGTERM, false, true, false, 0},
        {"SIGHUP before", SIGHUP, false, true, false, 0},
        {"SIGINT ignored, before", SIGINT, true, true, false, 0},
        {"SIGHUP ignored (nohup), before", SIGHUP, true, true, false, 3},
        {"SIGTERM while it hashes", SIGTERM, false, false, true, 0},
        {"SIGINT while it hashes", SIGINT, false, false, true, 0},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(folder.Module);
        if (c.Large)
            large();
        else
            WriteBytes(folder.Module, sound.data(), sound.size());
        const fs::path output = folder.Dir / "output";
        // In the child, system calls alone.
        const auto inChild = [&c] {
            if (c.Ignored)
                std::signal(c.Signal, SIG_IGN);
            if (c.Before) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, c.Signal);
                sigprocmask(SIG_BLOCK, &one, nullptr);
                kill(getpid(), c.Signal);
            }
        };
        testing::TStartedProgram launcher({(folder.Dir / "dorvaquent").string()}, env, folder.Dir.string(),
                                          output.string(), inChild);
        std::chrono::steady_clock::time_point sent;
        if (!c.Before) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!HasOpen(launcher.Pid(), folder.Module) && !launcher.Ended() &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            sent = std::chrono::steady_clock::now();
            kill(launcher.Pid(), c.Signal);
        }
        ASSERT_TRUE(launcher.EndsWithin(std::chrono::seconds(60))) << "it hung";
        if (!c.Before)
            std::fprintf(stderr, "%s: ended %lld ms after the signal\n", c.What,
                         (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - sent)
                             .count());
        const int status = launcher.WaitStatus();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        std::ifstream in(output);
        const std::string said((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(WEXITSTATUS(status), c.Status) << said;
        EXPECT_EQ(said, c.Status == 3 ? "the test module runs\n" : "");
    }
}

// What the launcher says goes to standard error, which may be a file at the size limit
// (dorvaquent 2>>log under ulimit -f): its line is lost, and it ends with its status
// all the same, not by SIGXFSZ, which comes at its default as from a shell. (The limit
// leaves room for the thread sanitizer's runtime, which writes a file of half a MiB as
// it starts; the output is at it.)
TEST(Launcher, AFileSizeLimitOnWhatItSaysLeavesItsStatus)
{
    const TLauncherFolder folder;
    WriteBytes(folder.Module, "", 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    const fs::path output = folder.Dir / "output";
    const auto limited = [] {
        constexpr rlim_t kLimit = 8 << 20;
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        lseek(2, off_t(kLimit), SEEK_SET);
    };
    testing::TStartedProgram launcher({(folder.Dir / "dorvaquent").string()}, env, folder.Dir.string(), output.string(),
                                      limited);
    ASSERT_TRUE(launcher.EndsWithin(std::chrono::seconds(30))) << "it hung";
    const int status = launcher.WaitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(fs::file_size(output), 0u);
}

}  // namespace
}  // namespace dcs
