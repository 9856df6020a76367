#include "app/ProcessLauncher.h"

#include "platform/base/WriteSignals.h"

#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace dcs {

namespace {

std::mutex HookLock;
TLaunchHook Hook;

}  // namespace

void SetLaunchHook(TLaunchHook AHook)
{
    std::lock_guard lock(HookLock);
    Hook = std::move(AHook);
}

void Launch(const TLaunch& ALaunch)
{
    {
        std::lock_guard lock(HookLock);
        if (Hook) {
            Hook(ALaunch);
            return;
        }
    }
    std::vector<char*> argv;
    for (const std::string& a : ALaunch.Argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program ignores SIGXFSZ and SIGPIPE for its own writes (WriteSignals.h), which
    // an ignored signal would pass on across exec: the started program gets their defaults
    // back, and meets a file size limit or a closed pipe as it would started from anywhere
    // else.
    posix_spawnattr_t attributes;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : kWriteSignals)
        sigaddset(&defaults, s);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ALaunch.SearchPath
        ? ::posix_spawnp(&pid, ALaunch.File.c_str(), nullptr, &attributes, argv.data(), environ)
        : ::posix_spawn(&pid, ALaunch.File.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        return;
    // The started program outlives any window; only its exit status is collected here.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace dcs
