#include "app/MainForm.h"
#include "app/PainForm.h"
#include "components/audio/buffers/SGInternalStore.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/SdlPresenter.h"
#include "platform/win/CloseOnSignals.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace dcs {

namespace {

bool Set(const char* Name)
{
    const char* v = std::getenv(Name);
    return v != nullptr && *v != '\0';
}

// Without a display the program says so and ends before it builds a window or opens an
// output; one line, for a person at a terminal or a service's log.
int NoDisplay(const std::string& Why)
{
    std::fprintf(stderr, "dorvaquent: %s; xvfb-run runs it without a screen\n", Why.c_str());
    return 1;
}

// The program from its display on, with the signals handled: a signal that came while
// the display was opened or the windows were made ends it before anything is shown.
int RunWithSignals(const TCloseOnSignals& Signals, bool& TearingDown)
{
    std::unique_ptr<TSdlPresenter> presenter;
    // DCS_HEADLESS=1 runs the program with no window on screen (tests, servers).
    const char* headless = std::getenv("DCS_HEADLESS");
    if (headless == nullptr || std::string(headless) != "1") {
        if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
            return NoDisplay("no display to show its windows on (DISPLAY and WAYLAND_DISPLAY are not set)");
        try {
            presenter = std::make_unique<TSdlPresenter>();
        } catch (const std::exception& e) {
            return NoDisplay(e.what());
        }
    }
    TOwned<TApplication> app(Create<TApplication>(nullptr));
    Application = app.get();
    SetPresenter(presenter.get());
    try {
        UseMessageBoxForExceptions();
        Application->Initialize();
        // The audio pool's idle blocks go back to the system by a timer of this thread's loop.
        PoolStartTrimming();
        Application->SetMainFormOnTaskBar(true);
        if (!Signals.Signalled()) {
            CreateForm(Form1);
            CreateForm(Form2);
        }
        if (!Application->Terminated() && !Signals.Signalled()) {
            Form1->Show();
            Application->Run();
        }
    } catch (const std::exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    TearingDown = true;
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        Free(Screen()->Forms(i));
    Form1 = nullptr;
    Form2 = nullptr;
    SetPresenter(nullptr);
    presenter.reset();
    Application = nullptr;
    return 0;
}

}  // namespace

int RunProgram()
{
    // A kill, Ctrl+C or a hang-up ends the program as the main window's close button does.
    // Before that window is up it ends the start-up: a box that waits on the user there
    // (the preset table's, an exception's) closes, and nothing more is shown. Installed
    // first of all: opening the display takes a good part of a second on a busy machine,
    // and a signal then found its default, which ended the program by the signal (its
    // executable holds them while the program's libraries load, and they come through
    // here). Once the teardown has begun a signal has nothing left to ask for (nor may the closer look
    // at forms being freed), but the handlers stay until the last of it is done: a second
    // kill then would otherwise end the program half-way, its outputs and recordings left
    // open.
    bool tearingDown = false;
    const HWND closer = AllocateHWnd([&tearingDown](TMessage& M) {
        if (M.Msg != WM_CLOSE || tearingDown || !Application)
            return;
        if (Form1 && Form1->HandleAllocated() && Form1->Visible())
            PostMessage(Form1->Handle(), WM_CLOSE, 0, 0);
        else
            Application->Terminate();
    });
    std::unique_ptr<TCloseOnSignals> signals;
    try {
        signals = std::make_unique<TCloseOnSignals>(closer, TCloseOnSignals::TAfterwards::Ignored);
    } catch (const std::exception& e) {
        DeallocateHWnd(closer);
        std::fprintf(stderr, "dorvaquent: %s\n", e.what());
        return 1;
    }
    const int status = RunWithSignals(*signals, tearingDown);
    // Ignored from here on: nothing is left that a signal could ask to stop.
    signals.reset();
    DeallocateHWnd(closer);
    return status;
}

}  // namespace dcs
