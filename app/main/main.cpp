// The program's executable holds the termination signals, then loads the program itself
// from the module beside it and runs it. The program's libraries take a tenth of a second
// and more to load, and no code of a program runs while its own libraries load: a kill in
// that time found the signal's default and ended it by the signal. This executable needs
// the C library alone and holds them from its first instruction, which comes some half a
// millisecond after it is started (the system's time to start any program); the
// program's handlers let them through once they are in place, and one that came
// meanwhile is handled then, as any later one.
//
// While it holds them, nothing it does may wait without end: the module is looked at
// without opening anything but a regular file (a FIFO in its place would wait for a
// writer) and checked before the loader maps it (ModuleSeal.h), so that an incomplete
// copy is named in one line instead of ending the launcher by SIGBUS or SIGSEGV. The
// check reads at most what the limit of a module's size allows, and a signal that comes
// meanwhile ends it and the launcher, with status 0 as the program's own handlers end a
// start-up (a SIGTERM while a sparse module claiming 64 GiB was hashed waited 25 s).
//
// A write past the file size limit (ulimit -f), or into a pipe whose reader has gone,
// fails from here on, instead of ending the program by SIGXFSZ or SIGPIPE: see
// WriteSignals.h.
#include "app/main/ModuleSeal.h"
#include "platform/base/WriteSignals.h"
#include "platform/win/TerminationSignals.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The termination signals held that end the program, as its handlers will answer them.
sigset_t gEnding;

// Whether one of them has come since the launcher held them.
bool EndingSignalCame()
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    for (int s : dcs::kTerminationSignals)
        if (sigismember(&gEnding, s) && sigismember(&pending, s))
            return true;
    return false;
}

// Whether St is a regular file; otherwise Why says what it is.
bool RegularFile(const struct stat& St, char* Why, size_t WhySize)
{
    if (S_ISREG(St.st_mode))
        return true;
    std::snprintf(Why, WhySize, "%s, not the program's module",
                  S_ISDIR(St.st_mode) ? "is a folder" : "is no regular file (a FIFO, socket or device)");
    return false;
}

// Whether the module is a regular file its build sealed, every byte the loader maps as
// the build wrote it; otherwise Why says what is wrong, or the check stopped for a
// termination signal.
dcs::module::TSealCheck CheckModule(const char* Path, char* Why, size_t WhySize)
{
    using dcs::module::TSealCheck;
    struct stat st {};
    if (::stat(Path, &st) != 0) {
        std::snprintf(Why, WhySize, "cannot be opened (%s)", std::strerror(errno));
        return TSealCheck::Refused;
    }
    if (!RegularFile(st, Why, WhySize))
        return TSealCheck::Refused;
    // Without waiting even so: the file may have been replaced since.
    const int fd = ::open(Path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::snprintf(Why, WhySize, "cannot be opened (%s)", std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return TSealCheck::Refused;
    }
    const TSealCheck found = RegularFile(st, Why, WhySize)
        ? dcs::module::CheckSealed(fd, uint64_t(st.st_size), Why, WhySize, &EndingSignalCame)
        : TSealCheck::Refused;
    ::close(fd);
    return found;
}

}  // namespace

int main()
{
    const sigset_t held = dcs::TerminationSignalSet();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    sigemptyset(&gEnding);
    for (int s : dcs::kTerminationSignals) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) == 0 && !dcs::KeptIgnored(s, now))
            sigaddset(&gEnding, s);
    }
    dcs::WritesPastTheFileSizeLimitFail();
    dcs::WritesToAPipeWithoutReaderFail();
    // The module beside this executable, wherever it was started from.
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    char* const slash = std::strrchr(path, '/');
    const char* const module = "/" DCS_PROGRAM_MODULE;
    if (!slash || size_t(slash - path) + std::strlen(module) >= sizeof path) {
        std::fprintf(stderr, "dorvaquent: cannot tell the folder it was started from\n");
        return 1;
    }
    std::strcpy(slash, module);
    char why[512];
    switch (CheckModule(path, why, sizeof why)) {
    case dcs::module::TSealCheck::Sealed: break;
    case dcs::module::TSealCheck::Refused: std::fprintf(stderr, "dorvaquent: %s %s\n", path, why); return 1;
    case dcs::module::TSealCheck::Stopped: return 0;
    }
    void* program = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    auto run = program ? reinterpret_cast<int (*)()>(dlsym(program, "DcsRunProgram")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "dorvaquent: %s\n", dlerror());
        return 1;
    }
    return run();
}
