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
// copy is named in one line instead of ending the launcher by SIGBUS or SIGSEGV.
#include "app/main/ModuleSeal.h"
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
// the build wrote it; otherwise Why says what is wrong.
bool ModuleIsSound(const char* Path, char* Why, size_t WhySize)
{
    struct stat st {};
    if (::stat(Path, &st) != 0) {
        std::snprintf(Why, WhySize, "cannot be opened (%s)", std::strerror(errno));
        return false;
    }
    if (!RegularFile(st, Why, WhySize))
        return false;
    // Without waiting even so: the file may have been replaced since.
    const int fd = ::open(Path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::snprintf(Why, WhySize, "cannot be opened (%s)", std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const bool sound = RegularFile(st, Why, WhySize) && dcs::module::CheckSealed(fd, uint64_t(st.st_size), Why, WhySize);
    ::close(fd);
    return sound;
}

}  // namespace

int main()
{
    const sigset_t held = dcs::TerminationSignalSet();
    sigprocmask(SIG_BLOCK, &held, nullptr);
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
    if (!ModuleIsSound(path, why, sizeof why)) {
        std::fprintf(stderr, "dorvaquent: %s %s\n", path, why);
        return 1;
    }
    void* program = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    auto run = program ? reinterpret_cast<int (*)()>(dlsym(program, "DcsRunProgram")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "dorvaquent: %s\n", dlerror());
        return 1;
    }
    return run();
}
