// SIGTERM and SIGINT (a kill, Ctrl+C, the end of a login session) close a window as its
// close button does: the handler only writes a byte to a pipe, and a watcher thread
// turns each byte into a WM_CLOSE posted to the window, which the GUI thread's message
// loop then handles like any other close.
#pragma once

#include "platform/win/Messages.h"

#include <thread>

namespace dcs {

class TCloseOnSignals {
public:
    // Installs the handlers (one object at a time); each signal posts WM_CLOSE to Target.
    // The watcher thread is the only other thread this starts.
    explicit TCloseOnSignals(HWND Target);
    // Puts the previous handlers back and joins the watcher.
    ~TCloseOnSignals();
    TCloseOnSignals(const TCloseOnSignals&) = delete;
    TCloseOnSignals& operator=(const TCloseOnSignals&) = delete;

private:
    void Watch();

    HWND FTarget;
    int FRead = -1;
    int FWrite = -1;
    std::thread FWatcher;
};

}  // namespace dcs
