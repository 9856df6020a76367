// The program's windows on a real X server: on small and common screens they come up
// inside the work area, rescaled; with a window manager the main window can be
// maximised and restored (the controls follow) while a drag of its border is undone.
// The screen is that of the X server the test runs on (CI runs it on each size); on
// another size, without a display or (for the maximising) without openbox it skips.
#include "app/MainForm.h"
#include "app/PainForm.h"
#include "platform/controls/SdlPresenter.h"
#include "platform/waveout/WaveOut.h"
#include "platform/win/Application.h"
#include "platform/win/PlatformFacts.h"
#include "testing/ScreenFit.h"
#include "testing/SdlTestPresenter.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dcs {
namespace {

// The program's two windows on the presenter, in a folder of their own, with sound
// written to files.
class ProgramWindows {
public:
    explicit ProgramWindows(TSdlPresenter* P) : FPresenter(P)
    {
        std::filesystem::create_directories(FDir);
        std::filesystem::copy_file(DCS_DEMO_PRE_DATA, FDir / "pre.data",
                                   std::filesystem::copy_options::overwrite_existing);
        FHome = std::filesystem::current_path();
        std::filesystem::current_path(FDir);
        setenv("DCS_AUDIO_DIR", FDir.c_str(), 1);
        WaveOutSelectBackend("recorded");
        FApp.reset(Create<TApplication>(nullptr));
        Application = FApp.get();
        SetPresenter(P);
        CreateForm(Form1);
        CreateForm(Form2);
    }
    ~ProgramWindows()
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            Free(Screen()->Forms(i));
        Form1 = nullptr;
        Form2 = nullptr;
        SetPresenter(nullptr);
        Application = nullptr;
        FApp.reset();
        std::filesystem::current_path(FHome);
        unsetenv("DCS_AUDIO_DIR");
        std::filesystem::remove_all(FDir);
    }
    // Lets the desktop and the program answer each other for a while.
    void Settle(int Ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
        do {
            FPresenter->PumpEvents();
            FApp->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }
    template <class F> bool SettleUntil(F&& Done, int Ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Settle(10);
        }
        return true;
    }

private:
    TSdlPresenter* FPresenter;
    TOwned<TApplication> FApp;
    std::filesystem::path FDir = std::filesystem::temp_directory_path() / ("dcs-screens-" + std::to_string(::getpid()));
    std::filesystem::path FHome;
};

TEST(WindowsOnScreen, BothWindowsComeUpInsideTheWorkAreaRescaled)
{
    struct TRow {
        int W, H;
    };
    const TRow rows[] = {{1024, 600}, {1280, 720}, {1366, 768}};
    std::string skip;
    std::unique_ptr<TSdlPresenter> presenter = testing::OpenSdlPresenter(skip);
    if (!presenter)
        GTEST_SKIP() << skip;
    const TSize screen = PlatformFacts().Screen;
    const TRow* row = nullptr;
    for (const TRow& r : rows)
        if (r.W == screen.cx && r.H == screen.cy)
            row = &r;
    if (!row)
        GTEST_SKIP() << "a screen of " << screen.cx << "x" << screen.cy << " is none of the sizes";
    ProgramWindows program(presenter.get());
    const apptest::TDesignLayout main = apptest::RecordDesign(Form1, 1210, 736),
                                 pain = apptest::RecordDesign(Form2, 1017, 602);
    Form1->Show();
    Form2->Show();
    program.Settle(300);
    const TRect work = PlatformFacts().WorkArea;
    apptest::ExpectFitted(Form1, main, work);
    apptest::ExpectFitted(Form2, pain, work);
    apptest::ExpectTabsInside(Form1->pgr1, work);
    apptest::ExpectTextWhole(Form1, main);
    apptest::ExpectTextWhole(Form2, pain);
    // What the X server shows agrees.
    for (TCustomForm* f : {static_cast<TCustomForm*>(Form1), static_cast<TCustomForm*>(Form2)}) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(presenter->WindowOf(f->Handle()), &wx, &wy);
        SDL_GetWindowSize(presenter->WindowOf(f->Handle()), &ww, &wh);
        EXPECT_TRUE(apptest::Inside(work, TRect::Bounds(wx, wy, ww, wh)))
            << f->Name() << " shown at " << wx << "," << wy << " " << ww << "x" << wh;
    }
}

// A window manager for the test's X server; none (with the reason) without openbox.
class WindowManager {
public:
    explicit WindowManager(std::string& Skip)
    {
        const char* argv[] = {"openbox", "--sm-disable", nullptr};
        if (posix_spawnp(&FPid, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            FPid = 0;
            Skip = "openbox is not installed";
            return;
        }
        // Running once it has claimed the screen.
        Display* d = XOpenDisplay(nullptr);
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 500 && !Running(); ++i) {
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n,
                                   &after, &data) == Success &&
                data) {
                XFree(data);
                FRunning = n > 0;
            }
            if (!FRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XCloseDisplay(d);
        if (!FRunning)
            Skip = "openbox did not start";
    }
    ~WindowManager()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    bool Running() const { return FRunning; }

private:
    pid_t FPid = 0;
    bool FRunning = false;
};

TEST(WindowsOnScreen, TheMainWindowMaximisesAndRestoresButItsBorderIsNotDragged)
{
    std::string skip;
    if (!testing::OpenSdlPresenter(skip))
        GTEST_SKIP() << skip;
    WindowManager wm(skip);
    if (!wm.Running())
        GTEST_SKIP() << skip;
    std::unique_ptr<TSdlPresenter> presenter = testing::OpenSdlPresenter(skip);
    ASSERT_NE(presenter, nullptr) << skip;
    ProgramWindows program(presenter.get());
    Form1->Show();
    program.Settle(300);
    SDL_Window* w = presenter->WindowOf(Form1->Handle());
    ASSERT_NE(w, nullptr);
    const int cw = Form1->ClientWidth(), ch = Form1->ClientHeight();
    TControl* stop = As<TControl>(Form1->FindComponent("btnSXStop"));
    ASSERT_NE(stop, nullptr);
    const TRect stopBefore = stop->BoundsRect();

    // A drag of the border (the desktop resizes the window): undone.
    SDL_SetWindowSize(w, cw - 200, ch - 100);
    program.Settle(300);
    EXPECT_EQ(Form1->ClientWidth(), cw);
    EXPECT_EQ(Form1->ClientHeight(), ch);
    int sw = 0, sh = 0;
    SDL_GetWindowSize(w, &sw, &sh);
    EXPECT_EQ(sw, cw);
    EXPECT_EQ(sh, ch);
    EXPECT_EQ(stop->BoundsRect(), stopBefore);

    SDL_MaximizeWindow(w);
    ASSERT_TRUE(program.SettleUntil([&] { return IsZoomed(Form1->Handle()); })) << "not maximised";
    program.Settle(200);
    EXPECT_GT(Form1->ClientWidth() + Form1->ClientHeight(), cw + ch);
    SDL_GetWindowSize(w, &sw, &sh);
    EXPECT_EQ(Form1->ClientWidth(), sw);
    EXPECT_EQ(Form1->ClientHeight(), sh);
    EXPECT_NEAR(stop->Width(), stopBefore.Width() * double(sw) / cw, 1.0) << "the controls follow";

    SDL_RestoreWindow(w);
    ASSERT_TRUE(program.SettleUntil([&] { return !IsZoomed(Form1->Handle()); })) << "not restored";
    program.Settle(200);
    EXPECT_EQ(Form1->ClientWidth(), cw);
    EXPECT_EQ(Form1->ClientHeight(), ch);
    EXPECT_EQ(stop->BoundsRect(), stopBefore);
}

}  // namespace
}  // namespace dcs
