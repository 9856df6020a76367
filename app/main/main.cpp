// The program's executable holds the termination signals, then loads the program itself
// from the module beside it and runs it. The program's libraries take a tenth of a second
// and more to load, and no code of a program runs while its own libraries load: a kill in
// that time found the signal's default and ended it by the signal. This executable needs
// the C library alone and holds them within its first milliseconds; the program's
// handlers let them through once they are in place, and one that came meanwhile is
// handled then, as any later one.
#include "platform/win/TerminationSignals.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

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
    void* program = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    auto run = program ? reinterpret_cast<int (*)()>(dlsym(program, "DcsRunProgram")) : nullptr;
    if (!run) {
        std::fprintf(stderr, "dorvaquent: %s\n", dlerror());
        return 1;
    }
    return run();
}
