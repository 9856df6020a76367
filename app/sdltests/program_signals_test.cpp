// The program ended by signals as a person's kill, Ctrl+C or closed terminal ends it: a
// hang-up and a second signal that comes while the first one's teardown runs end it as
// the first SIGTERM does, with status 0, every output closed and every recording a whole
// WAV file; during the start-up's box they close the box, and the main window is never
// shown; in the start's first moments, while its libraries load and its display opens,
// nothing is shown at all. The real program runs on the test's X server, driven with xdotool (skipped
// without a display or xdotool, and under the sanitizers: the X libraries' own
// allocations are not ours to answer for), and without a screen, which the sanitizers
// watch too. A file size limit, whose signal (SIGXFSZ) ended the program at its first
// write past it, ends its recordings as a full disk does.
#include "testing/StartedProgram.h"
#include "testing/WavFiles.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace dcs {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The top-level windows the X server maps from the moment this is made, each with its
// name as far as it could still be read when the map was seen.
class TMappedWindows {
public:
    TMappedWindows() : FDisplay(XOpenDisplay(nullptr))
    {
        if (!FDisplay)
            return;
        // A window may be gone by the time its name is asked for.
        FPrevious = XSetErrorHandler(&IgnoreXErrors);
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
        XSync(FDisplay, False);
    }
    ~TMappedWindows()
    {
        if (!FDisplay)
            return;
        XCloseDisplay(FDisplay);
        XSetErrorHandler(FPrevious);
    }
    TMappedWindows(const TMappedWindows&) = delete;
    TMappedWindows& operator=(const TMappedWindows&) = delete;
    explicit operator bool() const { return FDisplay != nullptr; }

    // Takes in every map the server has made so far.
    void Poll()
    {
        XSync(FDisplay, False);
        while (XPending(FDisplay)) {
            XEvent e;
            XNextEvent(FDisplay, &e);
            if (e.type != MapNotify)
                continue;
            std::string name;
            char* text = nullptr;
            if (XFetchName(FDisplay, e.xmap.window, &text) && text) {
                name = text;
                XFree(text);
            }
            FNames.push_back(name);
        }
    }
    bool Shown(const std::string& Name) const { return std::find(FNames.begin(), FNames.end(), Name) != FNames.end(); }
    const std::vector<std::string>& Names() const { return FNames; }

private:
    Display* FDisplay;
    XErrorHandler FPrevious = nullptr;
    std::vector<std::string> FNames;
};

// How long the program may take to start or to end before it is taken for hung: a
// sanitizer's build on a loaded machine takes tens of seconds.
constexpr int kHang = 60000;

// Polls Ready for up to Ms milliseconds, taking in the maps meanwhile when there is a
// screen.
template <class F> bool Await(int Ms, TMappedWindows* Windows, F&& Ready)
{
    const auto end = steady_clock::now() + milliseconds(Ms);
    for (;;) {
        if (Windows)
            Windows->Poll();
        if (Ready())
            return true;
        if (steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
}

int Count(const std::string& Text, const std::regex& Line)
{
    return int(std::distance(std::sregex_iterator(Text.begin(), Text.end(), Line), std::sregex_iterator()));
}

std::string ReadText(const std::filesystem::path& Path)
{
    std::ifstream in(Path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The program started in a folder of its own, as from a terminal (the termination
// signals at their defaults, none held), its sound recorded in that folder; killed with
// the test, however the test ends.
class TProgram {
public:
    // A pre.data that cannot be read (a folder of that name) makes the start-up's box.
    // FileSizeLimit: the limit on the size of each file it writes (ulimit -f), with
    // SIGXFSZ at its default as from a shell. ErrorsUnread: its standard error a pipe whose
    // reader has gone, SIGPIPE at its default (its output then holds nothing).
    TProgram(bool ReadableTable, bool Screen, rlim_t FileSizeLimit = RLIM_INFINITY, bool ErrorsUnread = false)
    {
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        if (ReadableTable)
            std::filesystem::copy_file(DCS_DEMO_PRE_DATA, FDir / "pre.data");
        else
            std::filesystem::create_directory(FDir / "pre.data");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DCS_", 0) != 0 && v.rfind("APPDATA=", 0) != 0)
                env.push_back(v);
        }
        env.push_back("DCS_AUDIO=recorded");
        env.push_back("DCS_AUDIO_DIR=" + FDir.string());
        env.push_back("APPDATA=" + FDir.string());
        if (!Screen)
            env.push_back("DCS_HEADLESS=1");
        const auto limited = [FileSizeLimit, ErrorsUnread] {
            std::signal(SIGXFSZ, SIG_DFL);
            std::signal(SIGPIPE, SIG_DFL);
            if (int ends[2]; ErrorsUnread && ::pipe(ends) == 0) {
                ::dup2(ends[1], 2);
                ::close(ends[0]);
                ::close(ends[1]);
            }
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = FileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        FRun = std::make_unique<testing::TStartedProgram>(std::vector<std::string> {DCS_PROGRAM}, env, FDir.string(),
                                                          (FDir / "output").string(), limited);
    }
    ~TProgram()
    {
        FRun.reset();
        std::filesystem::remove_all(FDir);
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    pid_t Pid() const { return FRun->Pid(); }
    const std::filesystem::path& Dir() const { return FDir; }
    std::string Calls() const { return ReadText(FDir / "calls.log"); }
    std::string Output() const { return ReadText(FDir / "output"); }
    // Whether it has its handlers for the three signals in place.
    bool Catches() const { return Has("SigCgt:"); }
    // Whether it holds the three signals (blocked) or has its handlers for them.
    bool HoldsOrCatches() const { return Has("SigBlk:") || Has("SigCgt:"); }
    // Whether it has loaded the display's library yet.
    bool LoadedTheDisplaysLibrary() const
    {
        return ReadText("/proc/" + std::to_string(Pid()) + "/maps").find("libSDL2") != std::string::npos;
    }
    // Reaps the program once it has ended; its wait status in WaitStatus().
    bool Ended() { return FRun->Ended(); }
    int WaitStatus() const { return FRun->WaitStatus(); }

private:
    // Whether the three signals are in the mask of /proc/<pid>/status's line Field.
    bool Has(const char* Field) const
    {
        std::ifstream status("/proc/" + std::to_string(Pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(Field, 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                const unsigned long long want =
                    (1ull << (SIGHUP - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
                return (mask & want) == want;
            }
        return false;
    }

    std::filesystem::path FDir = std::filesystem::temp_directory_path() / ("dcs-signals-" + std::to_string(getpid()));
    // Killed and reaped when the test ends, however it ends.
    std::unique_ptr<testing::TStartedProgram> FRun;
};

bool Shell(const std::string& Command) { return std::system((Command + " >/dev/null 2>&1").c_str()) == 0; }

// Why the program cannot be run and driven on the test's X server here, or nothing.
std::string NoScreenToDriveItOn()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return "the X libraries are not run under the sanitizers";
#endif
    if (!std::getenv("DISPLAY"))
        return "no X server: DISPLAY is not set (run under xvfb-run)";
    if (!Shell("command -v xdotool"))
        return "xdotool is not installed";
    return "";
}

// Whether something plays once the main window, named MainName, has the focus and Tab and
// Space are pressed until it does: a preset toggle, or a page's Start.
bool PlaySomething(const TProgram& Program, TMappedWindows& Windows, const char* MainName)
{
    Shell(std::string("xdotool search --name '^") + MainName + "$' windowfocus");
    for (int i = 0; i < 16; ++i) {
        Shell("xdotool key Tab space");
        if (Await(500, &Windows, [&] { return Program.Calls().find("waveOutOpen") != std::string::npos; }))
            return true;
    }
    return false;
}

std::string Described(int WaitStatus)
{
    if (WIFSIGNALED(WaitStatus))
        return "ended by signal " + std::to_string(WTERMSIG(WaitStatus));
    return "exit status " + std::to_string(WEXITSTATUS(WaitStatus));
}

enum class TWhen {
    Starting,  // from the first moment it holds or catches them: its libraries load
    AtTheBox,  // the start-up's box
    Running    // the main window up (on the screen, a session playing)
};

struct TEnding {
    const char* Name;
    bool Screen;  // on the X server, else without a screen (DCS_HEADLESS=1)
    TWhen When;
    int First;
    int Second;  // 50 ms after the first; 0: a stream, one every 2 ms until the program ends
};

// Where the signals come: the start's first moments, the start-up's box and a session
// that plays, with a signal in every moment of its teardown; without a screen the same,
// the main window idle.
const TEnding kEndings[] = {
    {"WhileItStarts", true, TWhen::Starting, SIGTERM, 0},
    {"AtTheStartUpBox", true, TWhen::AtTheBox, SIGHUP, SIGTERM},
    {"WhilePlayingAndTearingDown", true, TWhen::Running, SIGTERM, 0},
    {"AtTheStartUpBoxWithoutAScreen", false, TWhen::AtTheBox, SIGINT, SIGHUP},
    {"WhileRunningAndTearingDownWithoutAScreen", false, TWhen::Running, SIGHUP, 0},
};

void PrintTo(const TEnding& E, std::ostream* Os) { *Os << E.Name; }

class ProgramSignals : public ::testing::TestWithParam<TEnding> {};

TEST_P(ProgramSignals, EndTheProgramAsTheFirstSigtermDoes)
{
    const TEnding& ending = GetParam();
    if (const std::string why = ending.Screen ? NoScreenToDriveItOn() : ""; !why.empty())
        GTEST_SKIP() << why;
    std::optional<TMappedWindows> windows;
    if (ending.Screen) {
        windows.emplace();
        ASSERT_TRUE(*windows) << "the X server cannot be opened";
    }
    std::optional<TProgram> started;
    const char* const mainName = "Dorvaquent Control System 2.0";
    if (ending.When == TWhen::Starting) {
        // At once, before its libraries are loaded: a program that holds or catches the
        // signals only once they are in is started again (the test may have looked too
        // late), and fails when it never does.
        bool early = false;
        for (int start = 0; start < 3 && !early; ++start) {
            TProgram& program = started.emplace(true, ending.Screen);
            const auto end = steady_clock::now() + milliseconds(kHang);
            while (!program.HoldsOrCatches() && !program.Ended() && steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus()) << ": " << program.Output();
            early = !program.LoadedTheDisplaysLibrary();
        }
        ASSERT_TRUE(early) << "it held or caught the signals only once its libraries were loaded";
    } else {
        started.emplace(ending.When == TWhen::Running, ending.Screen);
    }
    TProgram& program = *started;
    if (ending.When == TWhen::Starting) {
        // The signals come at once.
    } else if (!ending.Screen) {
        // A signal must end it well from the moment its handlers are in place, whatever
        // it does then; half a second later it mostly waits in the box or the main loop.
        ASSERT_TRUE(Await(kHang, nullptr, [&] { return program.Catches() || program.Ended(); }));
        ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus()) << ": " << program.Output();
        std::this_thread::sleep_for(milliseconds(500));
    } else if (ending.When == TWhen::Running) {
        ASSERT_TRUE(Await(kHang, &*windows, [&] { return windows->Shown(mainName) || program.Ended(); }))
            << "the main window did not open";
        ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus()) << ": " << program.Output();
        ASSERT_TRUE(PlaySomething(program, *windows, mainName)) << "nothing played";
        // A session's start fades its tone in for two seconds on the window's thread; the
        // signals come once its loop runs again.
        std::this_thread::sleep_for(milliseconds(2500));
    } else {
        ASSERT_TRUE(Await(kHang, &*windows, [&] { return windows->Shown("ERROR") || program.Ended(); }))
            << "the start-up's box did not open";
        ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus()) << ": " << program.Output();
        std::this_thread::sleep_for(milliseconds(200));
    }

    const auto sent = steady_clock::now();
    kill(program.Pid(), ending.First);
    const int stream[] = {SIGINT, SIGHUP, SIGTERM};
    bool second = false;
    for (int i = 0; !program.Ended() && steady_clock::now() - sent < milliseconds(kHang); ++i) {
        std::this_thread::sleep_for(milliseconds(2));
        if (program.Ended())
            break;
        if (ending.Second == 0) {
            kill(program.Pid(), stream[i % 3]);
        } else if (!second && steady_clock::now() - sent >= milliseconds(50)) {
            kill(program.Pid(), ending.Second);
            second = true;
        }
    }
    ASSERT_TRUE(program.Ended()) << "the signals did not end it within 60 s";
    EXPECT_TRUE(WIFEXITED(program.WaitStatus()) && WEXITSTATUS(program.WaitStatus()) == 0)
        << Described(program.WaitStatus()) << "; it wrote: " << program.Output();

    if (windows && ending.When != TWhen::Running) {
        // The box was all it showed: no main window came after it, even for a moment; and
        // ended in its first moments, it showed nothing.
        windows->Poll();
        for (const std::string& name : windows->Names())
            EXPECT_TRUE(ending.When == TWhen::AtTheBox && name == "ERROR") << "it showed a window " << name;
    }
    if (!windows || ending.When != TWhen::Running)
        return;
    const std::string calls = program.Calls();
    const int opened = Count(calls, std::regex("waveOutOpen .* -> 0\n")),
              closed = Count(calls, std::regex("waveOutClose .* -> 0\n"));
    EXPECT_GT(opened, 0);
    EXPECT_EQ(closed, opened) << "outputs left open";
    int recordings = 0;
    for (const auto& f : std::filesystem::directory_iterator(program.Dir()))
        if (f.path().extension() == ".wav") {
            ++recordings;
            wavetest::WavOnDisk wav(f.path());
            EXPECT_TRUE(wav.Valid()) << f.path().filename();
        }
    EXPECT_GT(recordings, 0);
}

// Under a file size limit (ulimit -f 50) the program's recordings end as on a disk that
// fills: each file that meets the limit ends as a whole WAV at its last whole frame and is
// named on standard error with the system's reason, the call log keeps whole lines, and
// the program plays on until a SIGTERM ends it with status 0. SIGXFSZ comes at its
// default, as from a shell: the first write past the limit ended the program by it
// (status 153), the mix's header giving more bytes than it kept, nothing said.
TEST(ProgramFileSizeLimit, EndsTheRecordingsAsAFullDiskDoes)
{
    if (const std::string why = NoScreenToDriveItOn(); !why.empty())
        GTEST_SKIP() << why;
    constexpr rlim_t kLimit = 50 * 1024;
    TMappedWindows windows;
    ASSERT_TRUE(windows) << "the X server cannot be opened";
    TProgram program(true, true, kLimit);
    const char* const mainName = "Dorvaquent Control System 2.0";
    ASSERT_TRUE(Await(kHang, &windows, [&] { return windows.Shown(mainName) || program.Ended(); }))
        << "the main window did not open";
    ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus()) << ": " << program.Output();
    ASSERT_TRUE(PlaySomething(program, windows, mainName)) << "nothing played";
    // The mix alone fills the limit in a quarter of a second.
    std::this_thread::sleep_for(milliseconds(2000));
    ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus()) << ": " << program.Output();
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(Await(kHang, nullptr, [&] { return program.Ended(); })) << "SIGTERM did not end it";
    EXPECT_TRUE(WIFEXITED(program.WaitStatus()) && WEXITSTATUS(program.WaitStatus()) == 0)
        << Described(program.WaitStatus()) << "; it wrote: " << program.Output();

    const std::string said = program.Output();
    const std::regex ended("waveout: cannot write (.*) \\(" + std::string(std::strerror(EFBIG)) +
                           "\\): its recording ends after ([0-9]+) bytes of samples\n");
    std::map<std::string, unsigned long> named;
    for (auto m = std::sregex_iterator(said.begin(), said.end(), ended); m != std::sregex_iterator(); ++m)
        EXPECT_TRUE(named.emplace((*m)[1].str(), std::stoul((*m)[2].str())).second) << "named twice: " << (*m)[1];
    const std::string mix = (program.Dir() / "mix-1.wav").string();
    EXPECT_TRUE(named.contains(mix)) << said;
    for (const auto& f : std::filesystem::directory_iterator(program.Dir())) {
        if (f.path().extension() != ".wav")
            continue;
        SCOPED_TRACE(f.path().filename().string());
        wavetest::WavOnDisk wav(f.path());
        EXPECT_TRUE(wav.Valid());
        EXPECT_LE(wav.Bytes.size(), kLimit);
        if (const auto n = named.find(f.path().string()); n != named.end()) {
            EXPECT_EQ(wav.DataBytes, n->second);
        }
    }
    const std::string calls = program.Calls();
    EXPECT_LE(calls.size(), kLimit);
    EXPECT_TRUE(calls.empty() || calls.back() == '\n') << "the call log ends with a line cut short";
}

// With its standard error piped into a reader that has ended (`dorvaquent 2>&1 | head
// -1`), the program's lines fail to be written and it plays on: at its default, SIGPIPE
// ended it at its first line (status 141) with its recordings left unclosed. The file size
// limit gives it lines to write as it plays.
TEST(ProgramFileSizeLimit, AStandardErrorWithoutItsReaderLeavesItPlaying)
{
    if (const std::string why = NoScreenToDriveItOn(); !why.empty())
        GTEST_SKIP() << why;
    TMappedWindows windows;
    ASSERT_TRUE(windows) << "the X server cannot be opened";
    TProgram program(true, true, 50 * 1024, true);
    const char* const mainName = "Dorvaquent Control System 2.0";
    ASSERT_TRUE(Await(kHang, &windows, [&] { return windows.Shown(mainName) || program.Ended(); }))
        << "the main window did not open";
    ASSERT_TRUE(PlaySomething(program, windows, mainName)) << "nothing played";
    std::this_thread::sleep_for(milliseconds(2000));
    ASSERT_FALSE(program.Ended()) << Described(program.WaitStatus());
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(Await(kHang, nullptr, [&] { return program.Ended(); })) << "SIGTERM did not end it";
    EXPECT_TRUE(WIFEXITED(program.WaitStatus()) && WEXITSTATUS(program.WaitStatus()) == 0)
        << Described(program.WaitStatus());
    for (const auto& f : std::filesystem::directory_iterator(program.Dir()))
        if (f.path().extension() == ".wav") {
            SCOPED_TRACE(f.path().filename().string());
            EXPECT_TRUE(wavetest::WavOnDisk(f.path()).Valid());
        }
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramSignals, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<TEnding>& I) { return std::string(I.param.Name); });

}  // namespace
}  // namespace dcs
