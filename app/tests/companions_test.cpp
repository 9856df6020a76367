// Finding and starting the companion programs, the updater and the web site, with the
// starts recorded instead of made.
#include "app/Companions.h"
#include "app/ProcessLauncher.h"
#include "platform/base/Environment.h"
#include "platform/base/WriteSignals.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dcs {
namespace {

namespace fs = std::filesystem;

class CompanionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(Root);
        fs::create_directories(Root);
        SetLaunchHook([this](const TLaunch& ALaunch) { Launches.push_back(ALaunch); });
    }
    void TearDown() override
    {
        SetLaunchHook(nullptr);
        fs::remove_all(Root);
    }
    void Install(const std::string& ARelative)
    {
        const fs::path file = ProgramFiles() / ARelative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\n";
    }
    fs::path ProgramFiles() const { return Root / "Program Files"; }

    fs::path Root = fs::temp_directory_path() / ("dcs-companions-" + std::to_string(::getpid()));
    std::vector<TLaunch> Launches;
};

TEST_F(CompanionsTest, PresenceMatrixAndTheCopyThatIsRun)
{
    const std::string zanter = "Zanterhol/Zanterhol.exe";
    const std::string osmer = "Osmerlaine/Osmerlaine Pro/OsmerPro.exe";
    const std::string maker = "Dorvaquent/Osmerlaine/OsmerPro.exe";
    struct Case {
        std::vector<std::string> Installed;
        bool Zanterhol, Osmerlaine, InMakerFolder;
    };
    const Case cases[] = {
        {{}, false, false, false},    {{zanter}, true, false, false},      {{osmer}, false, true, false},
        {{maker}, false, true, true}, {{osmer, maker}, false, true, true}, {{zanter, osmer, maker}, true, true, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(ProgramFiles());
        fs::create_directories(ProgramFiles());
        for (const std::string& file : c.Installed)
            Install(file);
        const TCompanionPresence found = FindCompanions(ProgramFiles().string());
        EXPECT_EQ(found.Zanterhol, c.Zanterhol) << c.Installed.size();
        EXPECT_EQ(found.Osmerlaine, c.Osmerlaine) << c.Installed.size();
        EXPECT_EQ(found.SecondCompanionInMakerFolder, c.InMakerFolder) << c.Installed.size();
        if (found.Osmerlaine) {
            EXPECT_TRUE(FileExists(OsmerlainePath(ProgramFiles().string(), found.SecondCompanionInMakerFolder)));
        }
    }
}

TEST_F(CompanionsTest, WithoutProgramFilesNothingIsFound)
{
    const char* saved = std::getenv("PROGRAMFILES");
    const std::string restore = saved ? saved : "";
    const std::string savedFolder = ProgramFilesFolder();
    Install("Zanterhol/Zanterhol.exe");
    ::unsetenv("PROGRAMFILES");
    SetProgramFilesFolder((Root / "elsewhere").string());
    const TCompanionPresence found = FindCompanions(GetEnvironmentVariable("PROGRAMFILES"));
    SetProgramFilesFolder(savedFolder);
    if (saved)
        ::setenv("PROGRAMFILES", restore.c_str(), 1);
    EXPECT_FALSE(found.Zanterhol);
    EXPECT_FALSE(found.Osmerlaine);
    EXPECT_FALSE(found.SecondCompanionInMakerFolder);
    // An empty folder leaves paths that begin at the root.
    EXPECT_FALSE(FindCompanions("").Zanterhol);
}

TEST_F(CompanionsTest, EachStartHasItsExactArguments)
{
    const std::string pf = ProgramFiles().string();  // has a space
    LaunchZanterhol(pf);
    LaunchOsmerlaine(pf, false);
    LaunchOsmerlaine(pf, true);
    LaunchUpdater();
    OpenMakerWebSite();
    const std::string zanter = pf + "/Zanterhol/Zanterhol.exe";
    const std::string osmer = pf + "/Osmerlaine/Osmerlaine Pro/OsmerPro.exe";
    const std::string maker = pf + "/Dorvaquent/Osmerlaine/OsmerPro.exe";
    const std::vector<TLaunch> want {
        {zanter, {zanter}, false},
        {osmer, {osmer}, false},
        {maker, {maker}, false},
        {"updater.exe", {"updater.exe", "/checknow"}, true},
        {"xdg-open", {"xdg-open", MakerWebSite}, true},
    };
    EXPECT_EQ(Launches, want);

    // An updater in the current directory is the one run.
    const fs::path home = fs::current_path();
    fs::current_path(Root);
    std::ofstream("updater.exe") << "#!/bin/sh\n";
    Launches.clear();
    LaunchUpdater();
    fs::current_path(home);
    ASSERT_EQ(Launches.size(), 1u);
    EXPECT_EQ(Launches[0], (TLaunch {"./updater.exe", {"updater.exe", "/checknow"}, false}));
}

// No child of this process is left, running or exited and not yet collected.
bool NoChildLeft()
{
    siginfo_t info {};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

std::string Contents(const fs::path& AFile)
{
    std::ifstream in(AFile);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program is run with exactly the arguments given, none of them read by a shell, and
// its exit is collected; one that cannot start is ignored and leaves nothing behind.
TEST(ProcessLauncher, RunsExactlyItsArgumentsAndLeavesNoChild)
{
    const fs::path out = fs::temp_directory_path() / ("dcs-launch-" + std::to_string(::getpid()));
    const std::string script = "printf '%s|' \"$@\" > \"$0\"";
    const std::vector<std::string> args {script, out.string(), "a b", "c;d", "$HOME", "*"};
    auto argv = [&](std::string AFirst) {
        std::vector<std::string> v {std::move(AFirst), "-c"};
        v.insert(v.end(), args.begin(), args.end());
        return v;
    };
    const struct {
        const char* What;
        TLaunch Launch;
        const char* Written;  // null: the program never ran
    } cases[] = {
        {"by its path", {"/bin/sh", argv("sh"), false}, "a b|c;d|$HOME|*|"},
        {"found on the path", {"sh", argv("sh"), true}, "a b|c;d|$HOME|*|"},
        {"a missing file", {"/nonexistent/program", argv("/nonexistent/program"), false}, nullptr},
        {"missing on the path", {"no-such-program-anywhere", argv("no-such-program-anywhere"), true}, nullptr},
        {"a name not searched for", {"sh", argv("sh"), false}, nullptr},
    };
    ASSERT_TRUE(NoChildLeft());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove(out);
        Launch(c.Launch);
        if (c.Written) {
            EXPECT_TRUE(WaitUntil([&] { return Contents(out) == c.Written; })) << Contents(out);
        }
        ASSERT_TRUE(WaitUntil(NoChildLeft)) << "its exit is collected";
        if (!c.Written) {
            EXPECT_FALSE(fs::exists(out));
        }
    }
    fs::remove(out);
}

// The program ignores SIGXFSZ and SIGPIPE for its own writes, and a program it starts
// gets the signals' defaults back: left ignored across exec, a companion would meet a file
// size limit or a closed pipe otherwise than when started from anywhere else. Its other
// signals are as they were (an ignored hang-up, nohup's, stays ignored).
TEST(ProcessLauncher, AStartedProgramHasTheWriteSignalsAtTheirDefaults)
{
    struct sigaction before[3];
    sigaction(SIGXFSZ, nullptr, &before[0]);
    sigaction(SIGPIPE, nullptr, &before[1]);
    sigaction(SIGHUP, nullptr, &before[2]);
    WritesPastTheFileSizeLimitFail();
    WritesToAPipeWithoutReaderFail();
    std::signal(SIGHUP, SIG_IGN);
    const fs::path out = fs::temp_directory_path() / ("dcs-launch-signals-" + std::to_string(::getpid()));
    fs::remove(out);
    // The shell's own signals, which it reads of itself.
    Launch(
        {"/bin/sh", {"sh", "-c", "cat /proc/$$/status > \"$0.part\" && mv \"$0.part\" \"$0\"", out.string()}, false});
    const bool written = WaitUntil([&] { return fs::exists(out); });
    sigaction(SIGXFSZ, &before[0], nullptr);
    sigaction(SIGPIPE, &before[1], nullptr);
    sigaction(SIGHUP, &before[2], nullptr);
    ASSERT_TRUE(written);
    ASSERT_TRUE(WaitUntil(NoChildLeft));
    std::ifstream status(out);
    unsigned long long ignored = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            ignored = std::stoull(line.substr(7), nullptr, 16);
    fs::remove(out);
    EXPECT_FALSE(ignored & (1ull << (SIGXFSZ - 1))) << "SIGXFSZ ignored";
    EXPECT_FALSE(ignored & (1ull << (SIGPIPE - 1))) << "SIGPIPE ignored";
    EXPECT_TRUE(ignored & (1ull << (SIGHUP - 1))) << "SIGHUP no longer ignored";
}

}  // namespace
}  // namespace dcs
