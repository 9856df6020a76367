// The SDL2 presenter on a real X server (CI runs it under xvfb-run). Skipped with a
// message where no display can be opened, and under the sanitizers (the X libraries'
// own allocations are not ours to answer for).
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SdlPresenter.h"
#include "platform/controls/X11WindowBackground.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/Application.h"
#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"
#include "platform/win/Timer.h"
#include "testing/SdlTestPresenter.h"
#include "testing/WindowManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

// Last: the X headers define names such as None and Bool.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

// The program's changes of a window's X background pass here and are counted; SDL reaches
// the X library through its own lookups, so only the presenter's own changes come here.
namespace {
std::atomic<int> gBackgroundsSet {0};
}  // namespace

extern "C" int XChangeWindowAttributes(Display* D, Window W, unsigned long Mask, XSetWindowAttributes* A)
{
    using TChange = int (*)(Display*, Window, unsigned long, XSetWindowAttributes*);
    static const auto next = reinterpret_cast<TChange>(dlsym(RTLD_NEXT, "XChangeWindowAttributes"));
    gBackgroundsSet += (Mask & CWBackPixel) != 0;
    return next(D, W, Mask, A);
}

namespace dcs {
namespace {

// The X window that shows W, and the connection SDL holds it on.
Window X11Window(SDL_Window* W, Display*& D)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(W, &info);
    D = info.info.x11.display;
    return info.info.x11.window;
}

// The title-bar functions the desktop is told W offers (_MOTIF_WM_HINTS); all bits set
// when it is told none.
unsigned long MotifFunctions(SDL_Window* W)
{
    Display* d = nullptr;
    const Window xw = X11Window(W, d);
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    Atom actual;
    int format;
    unsigned long n, after, functions = ~0ul;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, xw, motif, 0, 5, False, motif, &actual, &format, &n, &after, &data) == Success && data) {
        functions = reinterpret_cast<unsigned long*>(data)[1];
        XFree(data);
    }
    return functions;
}

TEST(SdlPresenter, AWindowOpensAtItsClientSizeTakesAClickAndShowsTheBackbuffer)
{
    testing::SdlTestApp sdl;
    if (!sdl)
        GTEST_SKIP() << sdl.SkipReason();
    TSdlPresenter* presenter = sdl.Presenter();
    TApplication* app = sdl.App();
    int clicks = 0;
    {
        TOwned<TForm> form(Create<TForm>(nullptr));
        form->SetCaption("Presenter test");
        form->SetBounds(40, 40, 240, 150);
        form->SetColor(clWhite);
        auto* button = Create<TButton>(form.get());
        button->SetCaption("Go");
        button->SetBounds(20, 20, 100, 40);
        button->SetParent(form.get());
        button->OnClick = [&](TObject*) { ++clicks; };
        form->Show();
        app->ProcessMessages();
        SDL_Window* w = presenter->WindowOf(form->Handle());
        ASSERT_NE(w, nullptr);
        int cw = 0, ch = 0;
        SDL_GetWindowSize(w, &cw, &ch);
        EXPECT_EQ(cw, 240);
        EXPECT_EQ(ch, 150);

        // A click through SDL's own event queue.
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e {};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(w);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = 60;
            e.button.y = 35;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        presenter->PumpEvents();
        app->ProcessMessages();
        EXPECT_EQ(clicks, 1);

        std::vector<uint32_t> shown;
        int w2 = 0, h2 = 0;
        ASSERT_TRUE(presenter->ReadPixels(form->Handle(), shown, w2, h2));
        ASSERT_EQ(w2, 240);
        ASSERT_EQ(h2, 150);
        int differ = 0;
        for (int y = 0; y < h2; ++y)
            for (int x = 0; x < w2; ++x)
                differ += (shown[size_t(y) * w2 + x] & 0xFFFFFF) != (form->Backbuffer().Pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(shown[size_t(5) * w2 + 5] & 0xFFFFFF, 0xFFFFFFu);
    }
}

// The pixels of the window that the X server shows otherwise than the form's picture
// has them, or, beyond the picture (everywhere without Picture), otherwise than in the
// form's colour; asked on a connection of the test's own.
int ShownOtherwise(TCustomForm* F, SDL_Window* W, bool Picture = true)
{
    Display* sdl = nullptr;
    const Window xw = X11Window(W, sdl);
    Display* d = XOpenDisplay(nullptr);
    XWindowAttributes a {};
    XGetWindowAttributes(d, xw, &a);
    const int w = F->Backbuffer().Width(), h = F->Backbuffer().Height();
    const uint32_t colour = X11Rgb(F->Color());
    XImage* image = XGetImage(d, xw, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    int otherwise = a.width * a.height;
    if (image) {
        otherwise = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                otherwise += (uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu) !=
                    (Picture && x < w && y < h ? F->Backbuffer().Pixel(x, y) & 0xFFFFFFu : colour);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return otherwise;
}

// What the X server shows of a window is its picture as drawn, pixel for pixel, after
// a part of it is drawn anew, after a part hidden under another window comes out again
// (no picture of the window is kept while it is hidden), and when the window is larger
// than its picture, which is not stretched over it: the rest has the form's colour.
TEST(SdlPresenter, TheWindowShowsItsPictureAsDrawn)
{
    testing::SdlTestApp sdl;
    if (!sdl)
        GTEST_SKIP() << sdl.SkipReason();
    TSdlPresenter* presenter = sdl.Presenter();
    TApplication* app = sdl.App();
    TOwned<TForm> form(Create<TForm>(nullptr));
    form->SetBounds(40, 40, 240, 150);
    form->SetColor(clWhite);
    auto* panel = Create<TPanel>(form.get());
    panel->SetBounds(150, 90, 60, 40);
    panel->SetColor(clNavy);
    panel->SetParent(form.get());
    form->Show();
    app->ProcessMessages();
    SDL_Window* w = presenter->WindowOf(form->Handle());
    ASSERT_NE(w, nullptr);
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    auto settle = [&] {
        for (int i = 0; i < 20; ++i) {
            presenter->PumpEvents();
            app->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    const struct {
        const char* What;
        std::function<void()> Do;
    } cases[] = {
        {"a part drawn anew",
         [&] {
             panel->SetColor(clYellow);
             app->ProcessMessages();
         }},
        {"a part hidden and shown again",
         [&] {
             Display* sd = nullptr;
             const Window xw = X11Window(w, sd);
             int x = 0, y = 0;
             Window child;
             XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &x, &y, &child);
             XSetWindowAttributes a {};
             a.override_redirect = True;
             a.background_pixel = 0x00FF00;
             // Over the panel: a part of the form's colour alone comes out as it was
             // without a new picture, the X server filling it in that colour itself.
             const Window cover = XCreateWindow(d, DefaultRootWindow(d), x + 100, y + 60, 200, 150, 0, CopyFromParent,
                                                InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
             XMapRaised(d, cover);
             XSync(d, False);
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             XDestroyWindow(d, cover);
             XSync(d, False);
             settle();
         }},
        {"the window larger than its picture",
         [&] {
             SDL_SetWindowSize(w, 340, 230);
             form->Invalidate();
             form->PaintNow();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        settle();
        c.Do();
        EXPECT_EQ(ShownOtherwise(form.get(), w), 0);
    }
    XCloseDisplay(d);
}

// Where the window has no picture, the X server shows the form's colour (each of its
// bytes in its place): from the moment the window is mapped, before its first picture;
// in the part a resize uncovers, before the picture for the new size and beside a
// picture smaller than the window; after the colour changes, the new one. The window's
// background goes to the X server when the window is added and when its colour
// changes, not with every picture.
TEST(SdlPresenter, WhereTheWindowHasNoPictureItShowsTheFormsColour)
{
    testing::SdlTestApp sdl;
    if (!sdl)
        GTEST_SKIP() << sdl.SkipReason();
    TSdlPresenter* presenter = sdl.Presenter();
    TApplication* app = sdl.App();
    gBackgroundsSet = 0;
    TOwned<TForm> form(Create<TForm>(nullptr));
    form->SetBounds(40, 40, 240, 150);
    form->SetColor(RGB(0x20, 0x80, 0xE0));
    int beforePicture = -1;
    form->OnPaint = [&](TObject*) {
        if (SDL_Window* w = presenter->WindowOf(form->Handle()); w && beforePicture < 0)
            beforePicture = ShownOtherwise(form.get(), w, false);
    };
    form->Show();
    app->ProcessMessages();
    SDL_Window* w = presenter->WindowOf(form->Handle());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(beforePicture, 0) << "mapped, before the first picture";
    const struct {
        const char* What;
        TColor Colour;
        bool Picture;  // the form draws its picture at the old size
    } cases[] = {
        {"larger, before its new picture", RGB(0x20, 0x80, 0xE0), false},
        {"larger than its picture", RGB(0x20, 0x80, 0xE0), true},
        {"another colour, larger before its new picture", RGB(0xC0, 0x40, 0x10), false},
        {"another colour, larger than its picture", RGB(0x10, 0xC0, 0x70), true},
    };
    int width = 240, backgrounds = gBackgroundsSet;
    EXPECT_EQ(backgrounds, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Colour != form->Color()) {
            form->SetColor(c.Colour);
            app->ProcessMessages();
            ++backgrounds;
        }
        SDL_SetWindowSize(w, width += 40, 200);
        if (c.Picture) {
            for (int i = 0; i < 3; ++i) {
                form->Invalidate();
                form->PaintNow();
            }
        }
        EXPECT_EQ(ShownOtherwise(form.get(), w), 0);
        EXPECT_EQ(gBackgroundsSet, backgrounds) << "backgrounds given the X server";
    }
}

// The presenter's DPI is the desktop's logical one: DCS_DPI when set, else the X
// resource Xft.dpi, else 96.
TEST(SdlPresenter, TakesTheDesktopsLogicalDpi)
{
    std::string skip;
    std::unique_ptr<TSdlPresenter> probe = testing::OpenSdlPresenter(skip);
    if (!probe)
        GTEST_SKIP() << skip;
    // Connected throughout: a server whose last client leaves starts afresh, without
    // the resources set here.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    probe.reset();
    const Atom resources = XInternAtom(d, "RESOURCE_MANAGER", False);
    auto setResources = [&](const char* Text) {
        if (Text)
            XChangeProperty(d, DefaultRootWindow(d), resources, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(Text), int(std::strlen(Text)));
        else
            XDeleteProperty(d, DefaultRootWindow(d), resources);
        XSync(d, False);
    };
    struct TRow {
        const char* Resources;
        const char* Forced;
        int Dpi;
    };
    const TRow rows[] = {
        {nullptr, nullptr, 96},
        {"Xft.antialias:\t1\nXft.dpi:\t120\n", nullptr, 120},
        {"Xft.dpi:\t120\n", "144", 144},
        {nullptr, "72", 72},
        {"Xft.dpi:\t120\n", "none", 120},  // not a number: ignored
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(std::string(r.Resources ? r.Resources : "(no resources)") + " DCS_DPI=" +
                     (r.Forced ? r.Forced : "(unset)"));
        setResources(r.Resources);
        if (r.Forced)
            setenv("DCS_DPI", r.Forced, 1);
        else
            unsetenv("DCS_DPI");
        std::unique_ptr<TSdlPresenter> presenter = testing::OpenSdlPresenter(skip);
        ASSERT_NE(presenter, nullptr) << skip;
        EXPECT_EQ(PlatformFacts().DpiX, r.Dpi);
        EXPECT_EQ(PlatformFacts().DpiY, r.Dpi);
    }
    setResources(nullptr);
    unsetenv("DCS_DPI");
    XCloseDisplay(d);
}

// A message box on the desktop: its title, a dialog's window type, kept above the
// program's window, and title-bar functions without minimise or maximise.
TEST(SdlPresenter, AMessageBoxIsATitledDialogAboveTheProgram)
{
    testing::SdlTestApp sdl;
    if (!sdl)
        GTEST_SKIP() << sdl.SkipReason();
    TSdlPresenter* presenter = sdl.Presenter();
    TApplication* app = sdl.App();
    {
        TOwned<TForm> main(Create<TForm>(nullptr));
        Screen()->SetMainForm(main.get());
        main->SetCaption("Main");
        main->SetBounds(40, 40, 300, 200);
        main->Show();
        app->ProcessMessages();
        auto* timer = Create<TTimer>(main.get());
        timer->SetInterval(50);
        std::string title;
        Atom type = 0;
        Window transientFor = 0, mainWindow = 0;
        unsigned long functions = ~0ul;
        timer->SetOnTimer([&](TObject*) {
            timer->SetEnabled(false);
            TCustomForm* box = Screen()->ActiveForm();
            ASSERT_NE(box, nullptr);
            SDL_Window* w = presenter->WindowOf(box->Handle());
            ASSERT_NE(w, nullptr);
            title = SDL_GetWindowTitle(w);
            Display* d = nullptr;
            const Window xw = X11Window(w, d);
            mainWindow = X11Window(presenter->WindowOf(main->Handle()), d);
            XGetTransientForHint(d, xw, &transientFor);
            Atom actual;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, xw, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM, &actual,
                                   &format, &n, &after, &data) == Success &&
                data) {
                type = *reinterpret_cast<Atom*>(data);
                XFree(data);
            }
            functions = MotifFunctions(w);
            DeliverKey(WM_KEYDOWN, VK_RETURN);
            DeliverKey(WM_KEYUP, VK_RETURN);
        });
        timer->SetEnabled(true);
        EXPECT_EQ(MessageBoxW(0, "Your current session has been completed...", "Dorvaquent Session Finished", MB_OK),
                  IDOK);
        EXPECT_EQ(title, "Dorvaquent Session Finished");
        Display* d = nullptr;
        X11Window(presenter->WindowOf(main->Handle()), d);
        EXPECT_EQ(type, XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False));
        EXPECT_EQ(transientFor, mainWindow);
        EXPECT_EQ(functions & (8 | 16), 0u) << "no minimise, no maximise";
        EXPECT_NE(functions & 32, 0u) << "a close";
    }
}

// The desktop offers a window's minimise and maximise each by its own border icon.
TEST(SdlPresenter, MinimiseAndMaximiseFollowTheirOwnBorderIcons)
{
    testing::SdlTestApp sdl;
    if (!sdl)
        GTEST_SKIP() << sdl.SkipReason();
    constexpr TBorderIcons sys = 1u << biSystemMenu, min = 1u << biMinimize, max = 1u << biMaximize;
    constexpr unsigned long kMinimize = 8, kMaximize = 16;
    const struct {
        TBorderIcons Icons;
        unsigned long Functions;
    } rows[] = {{sys | min, kMinimize}, {sys | max, kMaximize}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Icons);
        TOwned<TForm> form(Create<TForm>(nullptr));
        form->SetBorderStyle(bsSingle);
        form->SetBorderIcons(r.Icons);
        form->SetBounds(40, 40, 200, 100);
        form->Show();
        sdl.App()->ProcessMessages();
        SDL_Window* w = sdl.Presenter()->WindowOf(form->Handle());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(MotifFunctions(w) & (kMinimize | kMaximize), r.Functions);
    }
}

// A framed window comes up with its client area where it was placed, its frame around
// it, under a window manager whose frame has a border all round as under one whose
// frame is a title bar alone: the desktop puts the frame's corner where it is asked to
// put the window, which then stood a title bar lower.
TEST(SdlPresenter, AFramedWindowComesUpWhereItWasPlaced)
{
    const struct {
        const char* What;
        const char* Theme;
        bool LeftBorder;
    } managers[] = {
        {"a border all round", nullptr, true},
        {"a title bar alone",
         "border.width: 0\nwindow.handle.width: 0\nwindow.client.padding.width: 0\nwindow.client.padding.height: 0\n",
         false},
    };
    for (const auto& m : managers) {
        SCOPED_TRACE(m.What);
        std::string skip;
        if (!testing::OpenSdlPresenter(skip))
            GTEST_SKIP() << skip;
        testing::WindowManager manager(skip, m.Theme);
        if (!manager.Running())
            GTEST_SKIP() << skip;
        testing::SdlTestApp sdl;  // opened once the manager runs
        ASSERT_TRUE(sdl) << sdl.SkipReason();
        TOwned<TForm> form(Create<TForm>(nullptr));
        form->SetCaption("Placed");
        form->SetBounds(100, 120, 300, 200);
        form->Show();
        SDL_Window* w = sdl.Presenter()->WindowOf(form->Handle());
        ASSERT_NE(w, nullptr);
        auto placedAt = [&] {
            Display* d = nullptr;
            const Window xw = X11Window(w, d);
            int x = 0, y = 0;
            Window child;
            XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &x, &y, &child);
            return TPoint {x, y};
        };
        const TPoint first = placedAt();
        int top = 0, left = 0;
        for (int i = 0; i < 300 && top == 0; ++i) {
            sdl.Presenter()->PumpEvents();
            sdl.App()->ProcessMessages();
            SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(top, 0) << "not framed";
        ASSERT_EQ(left > 0, m.LeftBorder) << "the frame's left border is " << left;
        const TPoint settled = placedAt();
        EXPECT_TRUE(first.X == 100 && first.Y == 120) << "first shown at " << first.X << "," << first.Y;
        EXPECT_TRUE(settled.X == 100 && settled.Y == 120) << "then at " << settled.X << "," << settled.Y;
    }
}

}  // namespace
}  // namespace dcs
