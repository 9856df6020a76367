// Two signals end a process at their default when one of its writes fails: SIGXFSZ for a
// write past the file size limit (ulimit -f, RLIMIT_FSIZE), SIGPIPE for one into a pipe
// whose reader has gone (a standard error piped into a reader that ended). Nothing is
// said, and a file is left where the signal cut it (a recording killed so kept header
// sizes for data it did not hold). Ignored, the write fails instead, with EFBIG ("File
// too large") or EPIPE, which each writer meets as it meets a full disk. Header only, with
// the C library alone: the program's launcher asks for both first of all
// (app/main/main.cpp), and the recorded sound output for the file size limit before it
// writes a file, in whatever process records.
#pragma once

#include <csignal>

namespace dcs {

// The signals below ignore, which a program started from this process gets back at their
// defaults, as Launch (app/ProcessLauncher.h) gives them: an ignored signal stays ignored
// across exec.
inline constexpr int kWriteSignals[] = {SIGXFSZ, SIGPIPE};

// Ignores Signal when it is at its default: a handler of the process's own, or one
// ignored already, is left as it is. Any thread.
inline void IgnoreWhereDefault(int Signal)
{
    struct sigaction now {};
    if (::sigaction(Signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
        return;
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    ::sigaction(Signal, &ignored, nullptr);
}

// From now on a write past the file size limit fails with EFBIG, unless the process has a
// handler of its own for SIGXFSZ (the write fails once it has run). Any thread.
inline void WritesPastTheFileSizeLimitFail() { IgnoreWhereDefault(SIGXFSZ); }

// From now on a write into a pipe without a reader fails with EPIPE, unless the process
// has a handler of its own for SIGPIPE. Any thread.
inline void WritesToAPipeWithoutReaderFail() { IgnoreWhereDefault(SIGPIPE); }

}  // namespace dcs
