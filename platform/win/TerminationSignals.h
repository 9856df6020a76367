// The signals that end the program as its close button does (TCloseOnSignals): a kill,
// Ctrl+C, a closed terminal or the end of a login session. Header only, with nothing to
// link: the program's launcher holds them before it loads anything.
#pragma once

#include <csignal>

namespace dcs {

inline constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

inline sigset_t TerminationSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kTerminationSignals)
        sigaddset(&set, s);
    return set;
}

}  // namespace dcs
