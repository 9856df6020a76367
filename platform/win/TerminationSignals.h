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

// Whether Signal, one of them, is left as it is, its Disposition found when the program
// began to handle them: a hang-up ignored then is the user's wish (nohup) and stays
// ignored. The others are answered even when ignored: a shell ignores SIGINT in the jobs
// it starts in the background, which is no wish of the user's.
inline bool KeptIgnored(int Signal, const struct sigaction& Disposition)
{
    return Signal == SIGHUP && Disposition.sa_handler == SIG_IGN;
}

}  // namespace dcs
