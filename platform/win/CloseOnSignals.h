// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, a closed terminal or the end of a login
// session) close a window as its close button does: the handler only writes a byte to a
// pipe, and a watcher thread turns each byte into a WM_CLOSE posted to the window, which
// the GUI thread's message loop then handles like any other close. A SIGHUP that was
// ignored when the object came (nohup) stays ignored.
#pragma once

#include "platform/win/Messages.h"

#include <thread>

namespace dcs {

class TCloseOnSignals {
public:
    // What the signals do once the object is gone: what they did before it came, or
    // nothing (a program on its way out, whose teardown a late signal must not cut short).
    enum class TAfterwards {
        Restored,
        Ignored
    };

    // Installs the handlers (one object at a time); each signal posts WM_CLOSE to Target.
    // The watcher thread is the only other thread this starts. Then lets the signals
    // through to the calling thread, which may have held them from the program's start
    // (TerminationSignals.h): one that came meanwhile is handled at once.
    explicit TCloseOnSignals(HWND Target, TAfterwards Afterwards = TAfterwards::Restored);
    // Hands the signals over as Afterwards says, then joins the watcher. Each signal
    // passes from this object's handler to its next disposition at once, with no
    // moment between when the default would end the process.
    ~TCloseOnSignals();
    // Whether one of the signals has come since the handlers were installed, asked on any
    // thread: its WM_CLOSE waits in Target's queue until the thread's messages are handled,
    // and a start-up can end at once without handling them.
    bool Signalled() const;
    TCloseOnSignals(const TCloseOnSignals&) = delete;
    TCloseOnSignals& operator=(const TCloseOnSignals&) = delete;

private:
    void Watch();

    HWND FTarget;
    TAfterwards FAfterwards;
    int FRead = -1;
    int FWrite = -1;
    std::thread FWatcher;
};

}  // namespace dcs
