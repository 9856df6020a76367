// The program's windows on a real X server: on small and common screens they come up
// inside the work area, rescaled, laid out for the size they keep, with a window
// manager's frames as without, also when the frame comes late; with a window manager the
// main window can be maximised and restored (the controls follow), whatever the order
// the desktop's messages come in, while a drag of its border is undone; maximised on a
// large screen it shows one layout at every start, from its first picture at that size,
// without a line across the body figure. The screen is that of the X server the test
// runs on (CI runs it on each size); on another size, without a display or (for what
// needs a window manager) without openbox it skips.
#include "app/MainForm.h"
#include "app/PainForm.h"
#include "platform/controls/SdlPresenter.h"
#include "platform/controls/X11WindowBackground.h"
#include "platform/waveout/WaveOut.h"
#include "platform/win/Application.h"
#include "platform/win/PlatformFacts.h"
#include "testing/ScreenFit.h"
#include "testing/SdlTestPresenter.h"
#include "testing/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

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

using testing::WindowManager;

// The screen of the test's X server, when it is one of the sizes the windows must fit.
bool OneOfTheSmallScreens(std::string& Skip)
{
    const TSize sizes[] = {{1024, 600}, {1280, 720}, {1366, 768}};
    const TSize screen = PlatformFacts().Screen;
    for (const TSize& s : sizes)
        if (s.cx == screen.cx && s.cy == screen.cy)
            return true;
    Skip = "a screen of " + std::to_string(screen.cx) + "x" + std::to_string(screen.cy) + " is none of the sizes";
    return false;
}

// A presenter on the test's X server when its screen is one of the small sizes; none
// (with the reason) otherwise.
std::unique_ptr<TSdlPresenter> PresenterOnASmallScreen(std::string& Skip)
{
    std::unique_ptr<TSdlPresenter> presenter = testing::OpenSdlPresenter(Skip);
    if (presenter && !OneOfTheSmallScreens(Skip))
        presenter.reset();
    return presenter;
}

// The X window of an SDL window.
Window XWindowOf(SDL_Window* W)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(W, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

// Where the X server has put the window's client area on the screen, asked on a
// connection of the test's own.
TPoint PlacedAt(SDL_Window* W)
{
    Display* d = XOpenDisplay(nullptr);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, XWindowOf(W), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return {x, y};
}

// Where the X server shows the window with the desktop's frame around it; Known says
// whether the desktop has framed it yet.
TRect FrameOf(SDL_Window* W, bool* Known = nullptr)
{
    int x = 0, y = 0, cw = 0, ch = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(W, &x, &y);
    SDL_GetWindowSize(W, &cw, &ch);
    const bool borders = SDL_GetWindowBordersSize(W, &top, &left, &bottom, &right) == 0 && top > 0;
    if (Known)
        *Known = borders;
    return TRect::Bounds(x - left, y - top, cw + left + right, ch + top + bottom);
}

// What the X server shows of a rectangle of the window, as 0xRRGGBB rows.
std::vector<uint32_t> Shown(Display* D, Window W, const TRect& R)
{
    std::vector<uint32_t> px;
    XImage* image = XGetImage(D, W, R.Left, R.Top, unsigned(R.Width()), unsigned(R.Height()), AllPlanes, ZPixmap);
    if (!image)
        return px;
    for (int y = 0; y < R.Height(); ++y)
        for (int x = 0; x < R.Width(); ++x)
            px.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return px;
}

// The rows down the middle of the window where the X server shows them and where its
// picture has them differ in; -1 when the X server shows no picture of it.
int RowsOutOfPlace(TCustomForm* F, SDL_Window* W)
{
    Display* d = XOpenDisplay(nullptr);
    const int x = F->ClientWidth() / 2, h = F->ClientHeight();
    const std::vector<uint32_t> shown = Shown(d, XWindowOf(W), TRect::Bounds(x, 0, 1, h));
    XCloseDisplay(d);
    if (int(shown.size()) != h)
        return -1;
    int out = 0;
    for (int y = 0; y < h; ++y)
        out += shown[size_t(y)] != (F->Backbuffer().Pixel(x, y) & 0xFFFFFFu);
    return out;
}

// Both windows shown on the presenter come up inside the work area, rescaled, every tab
// of the main window inside it, and what the X server shows agrees: the client areas
// and, under a window manager, the frames around them; each is first shown where it was
// placed (a window the fit left alone came up a frame's height lower), and its first
// picture is its own, in place (shrunk to fit before its show, a window showed its
// picture as many rows lower as it had shrunk).
void ExpectBothWindowsInside(TSdlPresenter* Presenter, ProgramWindows& Program, bool Framed)
{
    const apptest::TDesignLayout main = apptest::RecordDesign(Form1, 1210, 736),
                                 pain = apptest::RecordDesign(Form2, 1017, 602);
    TCustomForm* const forms[] = {Form1, Form2};
    // The size each window is first laid out and drawn for, and where it is first
    // shown, before the desktop says more.
    TSize first[2];
    TPoint firstAt[2];
    for (int i = 0; i < 2; ++i) {
        forms[i]->Show();
        first[i] = {forms[i]->ClientWidth(), forms[i]->ClientHeight()};
        firstAt[i] = PlacedAt(Presenter->WindowOf(forms[i]->Handle()));
        const TRect placed = GetWindowBounds(forms[i]->Handle());
        EXPECT_TRUE(firstAt[i].X == placed.Left && firstAt[i].Y == placed.Top)
            << forms[i]->Name() << " was placed at " << placed.Left << "," << placed.Top << " and shown at "
            << firstAt[i].X << "," << firstAt[i].Y;
        EXPECT_EQ(RowsOutOfPlace(forms[i], Presenter->WindowOf(forms[i]->Handle())), 0)
            << forms[i]->Name() << "'s first picture is not shown as drawn";
    }
    // A window manager frames a window a moment after it is shown.
    auto frameOf = [&](TCustomForm* F, bool* Known = nullptr) {
        return FrameOf(Presenter->WindowOf(F->Handle()), Known);
    };
    const TRect work = PlatformFacts().WorkArea;
    if (Framed) {
        EXPECT_TRUE(Program.SettleUntil([&] {
            for (TCustomForm* f : forms) {
                bool framed = false;
                if (!apptest::Inside(work, frameOf(f, &framed)) || !framed)
                    return false;
            }
            return true;
        })) << "the windows are not framed inside the work area";
    }
    Program.Settle(300);
    apptest::ExpectFitted(Form1, main, work);
    apptest::ExpectFitted(Form2, pain, work);
    apptest::ExpectTabsInside(Form1->pgr1, work);
    apptest::ExpectTextWhole(Form1, main);
    apptest::ExpectTextWhole(Form2, pain);
    for (int i = 0; i < 2; ++i) {
        TCustomForm* f = forms[i];
        const TRect shown = frameOf(f);
        EXPECT_TRUE(apptest::Inside(work, shown)) << f->Name() << " shown at " << shown.Left << "," << shown.Top << " "
                                                  << shown.Width() << "x" << shown.Height();
        EXPECT_EQ(f->ClientWidth(), first[i].cx) << f->Name() << " was first laid out for another size";
        EXPECT_EQ(f->ClientHeight(), first[i].cy) << f->Name() << " was first laid out for another size";
        const TPoint at = PlacedAt(Presenter->WindowOf(f->Handle()));
        EXPECT_TRUE(at.X == firstAt[i].X && at.Y == firstAt[i].Y)
            << f->Name() << " was first shown at " << firstAt[i].X << "," << firstAt[i].Y << ", then at " << at.X << ","
            << at.Y;
    }
}

TEST(WindowsOnScreen, BothWindowsComeUpInsideTheWorkAreaRescaled)
{
    std::string skip;
    std::unique_ptr<TSdlPresenter> presenter = PresenterOnASmallScreen(skip);
    if (!presenter)
        GTEST_SKIP() << skip;
    ProgramWindows program(presenter.get());
    ExpectBothWindowsInside(presenter.get(), program, false);
}

// A window manager that starts after the window is shown (a session whose desktop comes
// up after the program) frames it late: the window is fitted to the work area then.
TEST(WindowsOnScreen, AWindowFramedLateIsFittedToTheWorkAreaAllTheSame)
{
    std::string skip;
    std::unique_ptr<TSdlPresenter> presenter = PresenterOnASmallScreen(skip);
    if (!presenter)
        GTEST_SKIP() << skip;
    std::optional<WindowManager> manager;  // ends after the program's windows
    ProgramWindows program(presenter.get());
    Form2->Show();
    program.Settle(1500);
    manager.emplace(skip);
    if (!manager->Running())
        GTEST_SKIP() << skip;
    SDL_Window* w = presenter->WindowOf(Form2->Handle());
    TRect shown;
    EXPECT_TRUE(program.SettleUntil(
        [&] {
            bool framed = false;
            shown = FrameOf(w, &framed);
            return framed && apptest::Inside(PlatformFacts().WorkArea, shown);
        },
        5000))
        << "framed at " << shown.Left << "," << shown.Top << " " << shown.Width() << "x" << shown.Height();
}

// The program's windows under openbox, on a presenter opened once it runs.
class WindowsUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string skip;
        if (!testing::OpenSdlPresenter(skip))
            GTEST_SKIP() << skip;
        FManager = std::make_unique<WindowManager>(skip);
        if (!FManager->Running())
            GTEST_SKIP() << skip;
        FPresenter = testing::OpenSdlPresenter(skip);
        ASSERT_NE(FPresenter, nullptr) << skip;
        FProgram = std::make_unique<ProgramWindows>(FPresenter.get());
    }
    // Shows the form and lets the desktop frame it; its SDL window, null when no frame
    // came.
    SDL_Window* ShowFramed(TCustomForm* F)
    {
        F->Show();
        SDL_Window* w = FPresenter->WindowOf(F->Handle());
        if (!FProgram->SettleUntil([&] {
                bool framed = false;
                FrameOf(w, &framed);
                return framed;
            }))
            return nullptr;
        FProgram->Settle(300);
        return w;
    }

    std::unique_ptr<WindowManager> FManager;
    std::unique_ptr<TSdlPresenter> FPresenter;
    std::unique_ptr<ProgramWindows> FProgram;  // goes first, the window manager last
};

TEST_F(WindowsUnderAWindowManager, BothWindowsComeUpInsideTheWorkAreaRescaledWithTheirFrames)
{
    std::string skip;
    if (!OneOfTheSmallScreens(skip))
        GTEST_SKIP() << skip;
    ExpectBothWindowsInside(FPresenter.get(), *FProgram, true);
}

TEST_F(WindowsUnderAWindowManager, TheMainWindowMaximisesAndRestoresButItsBorderIsNotDragged)
{
    TSdlPresenter* presenter = FPresenter.get();
    ProgramWindows& program = *FProgram;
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

// Where the window manager stacks the window among those it manages (higher is nearer
// the top); -1 when it does not list it.
int StackPlace(Window W)
{
    Display* d = XOpenDisplay(nullptr);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    int place = -1;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data) {
        auto* list = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < n; ++i)
            if (list[i] == W)
                place = int(i);
        XFree(data);
    }
    XCloseDisplay(d);
    return place;
}

// A person brings the window up (the desktop raises it and gives it the keyboard), with
// xdotool; false without it. A click on its title bar, where the window Over leaves some
// of it to be seen between the window's menu icon and its buttons; on a small screen,
// where Over hides all of it, from the task bar (the desktop's request to activate it).
bool BringUp(SDL_Window* W, SDL_Window* Over)
{
    int x = 0, y = 0, top = 0;
    SDL_GetWindowPosition(W, &x, &y);
    SDL_GetWindowBordersSize(W, &top, nullptr, nullptr, nullptr);
    const int barY = y - std::max(top, 2) / 2;
    const TRect frame = FrameOf(W), over = FrameOf(Over);
    const bool crossed = barY >= over.Top && barY < over.Bottom;
    for (const int at : {x + 60, over.Right + 20, over.Left - 20})
        if (at >= frame.Left + 40 && at < frame.Right - 100 && (!crossed || at < over.Left || at >= over.Right)) {
            const std::string click =
                "xdotool mousemove " + std::to_string(at) + " " + std::to_string(barY) + " click 1";
            return std::system(click.c_str()) == 0;
        }
    return std::system(("xdotool windowactivate " + std::to_string(XWindowOf(W))).c_str()) == 0;
}

// The rows of a picture W pixels wide that cross it as a line: across more than half
// of it, a row (or a pair of rows) lighter or darker than the rows on both sides.
std::vector<int> LinesAcross(const std::vector<uint32_t>& Px, int W)
{
    const int h = int(Px.size()) / W;
    auto level = [&](int X, int Y) {
        const uint32_t p = Px[size_t(Y) * W + X];
        return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF);
    };
    std::vector<int> lines;
    for (int y = 2; y + 2 < h; ++y) {
        int out = 0;
        for (int x = 0; x < W; ++x) {
            const int v = level(x, y);
            for (auto [above, below] : {std::pair {1, 1}, {1, 2}, {2, 1}}) {
                const int a = level(x, y - above), b = level(x, y + below);
                if ((v - a > 24 && v - b > 24) || (a - v > 24 && b - v > 24)) {
                    ++out;
                    break;
                }
            }
        }
        if (out > W / 2)
            lines.push_back(y);
    }
    return lines;
}

// Maximised on a 1920 x 1080 screen, the main window shows the same picture at every
// start, from the first one shown at that size on (a picture of the old size stood
// stretched over the maximised window until the next paint: the tab strip and the
// figure half as large again), and no line crosses the body figure where its zone
// pictures meet.
TEST_F(WindowsUnderAWindowManager, MaximisedTheMainWindowShowsOneLayoutAtEveryStart)
{
    const TSize screen = PlatformFacts().Screen;
    if (screen.cx != 1920 || screen.cy != 1080)
        GTEST_SKIP() << "the screen is not 1920x1080";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    std::vector<uint32_t> firstFinal;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        if (start > 0) {
            FProgram.reset();
            FProgram = std::make_unique<ProgramWindows>(FPresenter.get());
        }
        ProgramWindows& program = *FProgram;
        SDL_Window* w = ShowFramed(Form1);
        ASSERT_NE(w, nullptr) << "not framed";
        const Window xw = XWindowOf(w);
        const int restoredW = Form1->ClientWidth(), restoredH = Form1->ClientHeight();
        const std::vector<uint32_t> before = Shown(d, xw, TRect::Bounds(0, 0, restoredW, restoredH));
        SDL_MaximizeWindow(w);
        // What the X server shows once it has made the window larger, before the program
        // has drawn anything for the new size: the old picture where it was, the form's
        // colour in the part uncovered (black and the old frame showed through there).
        // Taken with the server held, once the window lies on the screen whole (the
        // window manager may make it larger before it moves it).
        const TSize screen = PlatformFacts().Screen;
        std::vector<uint32_t> uncovered;
        int lw = 0, lh = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (uncovered.empty() && std::chrono::steady_clock::now() < end) {
            XGrabServer(d);
            XWindowAttributes a {};
            int x = 0, y = 0;
            Window child = 0;
            if (XGetWindowAttributes(d, xw, &a) && a.width > restoredW &&
                XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &x, &y, &child) && x >= 0 && y >= 0 &&
                x + a.width <= screen.cx && y + a.height <= screen.cy) {
                lw = a.width;
                lh = a.height;
                uncovered = Shown(d, xw, TRect::Bounds(0, 0, lw, lh));
            }
            XUngrabServer(d);
            XSync(d, False);
            if (uncovered.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(uncovered.empty()) << "not made larger";
        const uint32_t colour = X11Rgb(Form1->Color());
        size_t otherwise = 0, black = 0;
        for (int y = 0; y < lh && uncovered.size() == size_t(lw) * lh; ++y)
            for (int x = 0; x < lw; ++x) {
                const uint32_t p = uncovered[size_t(y) * lw + x];
                const bool old = x < restoredW && y < restoredH;
                otherwise += p != (old ? before[size_t(y) * restoredW + x] : colour);
                black += !old && p == 0;
            }
        EXPECT_EQ(otherwise, 0u) << "pixels at the new size other than the old picture and the form's colour, " << black
                                 << " of them black";
        // The presenter's own rounds alone, without the message loop that would repaint
        // later: the round that gives the window its maximised size shows its picture.
        std::vector<uint32_t> atSize;
        while (atSize.empty() && std::chrono::steady_clock::now() < end) {
            FPresenter->PumpEvents();
            int sw = 0, sh = 0;
            SDL_GetWindowSize(w, &sw, &sh);
            if ((SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) && sw != restoredW && sw == Form1->ClientWidth() &&
                sh == Form1->ClientHeight())
                atSize = Shown(d, xw, TRect::Bounds(sw / 2, 0, 1, sh));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(atSize.empty()) << "not maximised";
        program.Settle(500);
        ASSERT_TRUE(IsZoomed(Form1->Handle()));
        const std::vector<uint32_t> settled =
            Shown(d, xw, TRect::Bounds(Form1->ClientWidth() / 2, 0, 1, Form1->ClientHeight()));
        size_t differ = 0;
        for (size_t y = 0; y < settled.size() && y < atSize.size(); ++y)
            differ += atSize[y] != settled[y];
        EXPECT_EQ(differ, 0u) << "of the rows down the middle, the first picture at the maximised size differs";
        if (start == 0)
            firstFinal = settled;
        else
            EXPECT_EQ(settled, firstFinal) << "another layout than at the first start";

        // The figure: the zone pictures, less their sides (the figure's outline runs
        // down them).
        auto* head = As<TControl>(Form1->FindComponent("imSXHead"));
        auto* legs = As<TControl>(Form1->FindComponent("imSXLegs"));
        ASSERT_TRUE(head && legs);
        const TPoint origin = ClientToScreen(Form1->Handle(), {0, 0});
        const TPoint a = head->ClientToScreen({head->Width() / 8, 0}),
                     b = legs->ClientToScreen({legs->Width() * 7 / 8, legs->Height()});
        const TRect figure {a.X - origin.X, a.Y - origin.Y, b.X - origin.X, b.Y - origin.Y};
        const std::vector<int> lines = LinesAcross(Shown(d, xw, figure), figure.Width());
        EXPECT_TRUE(lines.empty()) << lines.size() << " lines across the figure, the first at client y "
                                   << figure.Top + (lines.empty() ? 0 : lines[0]);
    }
    XCloseDisplay(d);
}

// The desktop restores a window in two messages, its state and then its size, and a
// busy program may take them in two rounds: the restored window gets its size back (the
// size after the state was taken for a drag of the fixed border and undone, and the
// window stayed as large as maximised). The test takes the state off the window itself
// a round before it asks the desktop to restore it.
TEST_F(WindowsUnderAWindowManager, ARestoreWhoseStateComesARoundBeforeItsSizeGivesTheSizeBack)
{
    ProgramWindows& program = *FProgram;
    SDL_Window* w = ShowFramed(Form1);
    ASSERT_NE(w, nullptr) << "not framed";
    const int cw = Form1->ClientWidth(), ch = Form1->ClientHeight();
    SDL_MaximizeWindow(w);
    ASSERT_TRUE(program.SettleUntil([&] { return IsZoomed(Form1->Handle()); })) << "not maximised";
    program.Settle(200);

    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window xw = XWindowOf(w);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    XDeleteProperty(d, xw, state);
    XSync(d, False);
    ASSERT_TRUE(program.SettleUntil([&] { return !IsZoomed(Form1->Handle()); })) << "the state alone was not seen";
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;  // remove
    e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    EXPECT_TRUE(program.SettleUntil([&] { return Form1->ClientWidth() == cw && Form1->ClientHeight() == ch; }))
        << "restored at " << Form1->ClientWidth() << "x" << Form1->ClientHeight() << ", not " << cw << "x" << ch;
    program.Settle(300);
    int sw = 0, sh = 0;
    SDL_GetWindowSize(w, &sw, &sh);
    EXPECT_EQ(sw, cw);
    EXPECT_EQ(sh, ch);
    EXPECT_FALSE(IsZoomed(Form1->Handle()));
}

TEST_F(WindowsUnderAWindowManager, PainManagementBringsThePainWindowBackOverTheMainWindow)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    TSdlPresenter* presenter = FPresenter.get();
    ProgramWindows& program = *FProgram;
    Form1->Show();
    Form2->Show();
    SDL_Window* main = presenter->WindowOf(Form1->Handle());
    SDL_Window* pain = presenter->WindowOf(Form2->Handle());
    const Window mainX = XWindowOf(main), painX = XWindowOf(pain);
    ASSERT_TRUE(program.SettleUntil([&] { return SDL_GetKeyboardFocus() == pain; })) << "shown, it has the keyboard";
    auto* open = As<TControl>(Form1->FindComponent("btnPainOpen"));
    ASSERT_NE(open, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(BringUp(main, pain));
        ASSERT_TRUE(program.SettleUntil([&] {
            return SDL_GetKeyboardFocus() == main && StackPlace(mainX) > StackPlace(painX);
        })) << "the main window did not come up";
        EXPECT_EQ(GetActiveWindow(), Form1->Handle());
        // The keyboard came back with it: on the control that had it there, and a Tab
        // typed now moves on in this window.
        TWinControl* had = Form1->ActiveControl();
        ASSERT_NE(had, nullptr);
        EXPECT_TRUE(had->Focused()) << had->Name() << " did not get the focus back";
        ASSERT_EQ(std::system("xdotool key Tab"), 0);
        EXPECT_TRUE(program.SettleUntil([&] {
            return Form1->ActiveControl() != had && Form1->ActiveControl()->Focused();
        })) << "Tab did not move on from "
            << had->Name();
        open->Click();  // "Pain Management"
        EXPECT_TRUE(program.SettleUntil([&] {
            return SDL_GetKeyboardFocus() == pain && StackPlace(painX) > StackPlace(mainX);
        })) << "the pain window stays behind";
        EXPECT_EQ(GetActiveWindow(), Form2->Handle());
    }
}

}  // namespace
}  // namespace dcs
