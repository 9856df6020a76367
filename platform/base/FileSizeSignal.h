// A write that meets the file size limit (ulimit -f, RLIMIT_FSIZE) ends the process by
// SIGXFSZ at its default: nothing is said, and the file is left where the limit cut it (a
// recording killed so kept header sizes for data it did not hold). Ignored, the write
// fails with EFBIG ("File too large") instead, which each writer meets as it meets a full
// disk. Header only, with the C library alone: the program's launcher asks for it first
// of all (app/main/main.cpp), and the recorded sound output before it writes a file, in
// whatever process records.
#pragma once

#include <csignal>

namespace dcs {

// From now on a write past the limit fails with EFBIG, unless the process has a handler of
// its own for SIGXFSZ (the write fails once it has run). Any thread. A program started
// from this process keeps it ignored across exec unless it is given its default back, as
// Launch (app/ProcessLauncher.h) does.
inline void WritesPastTheFileSizeLimitFail()
{
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
        return;
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    ::sigaction(SIGXFSZ, &ignored, nullptr);
}

}  // namespace dcs
