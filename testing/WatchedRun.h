// A test body that may hang or crash, run under watch: the test names the run that went
// wrong instead of hanging or dying with it.
#pragma once

#include "testing/StartedProgram.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace dcs {

struct TWatchedRun {
    enum class TEnd {
        Returned,  // Status is what the body answered
        Crashed,   // Status is the signal, if one ended it
        Hung
    };
    TEnd End;
    int Status;
};

#if defined(__SANITIZE_THREAD__)
// A child forked from a process with threads may stall in the thread sanitizer's own
// locks: here the body runs in this process, and a watchdog ends the process, naming the
// run, when it has not returned after ALimit.
inline TWatchedRun RunWatched(const std::string& AName, const std::function<int()>& ABody, std::chrono::seconds ALimit)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock l(m);
        if (!cv.wait_for(l, ALimit, [&] { return done; })) {
            std::fprintf(stderr, "%s: hung\n", AName.c_str());
            std::abort();
        }
    });
    const int status = ABody();
    {
        std::lock_guard l(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    return {TWatchedRun::TEnd::Returned, status};
}
#else
// Runs ABody in a child process, whose exit status is ABody's answer; one that has not
// ended after ALimit is killed, and so is one whose test is killed meanwhile (its
// time-out). A crash ends that run alone.
inline TWatchedRun RunWatched(const std::string&, const std::function<int()>& ABody, std::chrono::seconds ALimit)
{
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        testing::EndWithTheTest(parent);
        _exit(ABody());
    }
    if (child < 0)
        return {TWatchedRun::TEnd::Crashed, 0};
    const auto end = std::chrono::steady_clock::now() + ALimit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return {TWatchedRun::TEnd::Hung, 0};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status))
        return {TWatchedRun::TEnd::Crashed, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    return {TWatchedRun::TEnd::Returned, WEXITSTATUS(status)};
}
#endif

// The watch's limit: ADefault seconds, or as many as the environment variable AName says.
inline std::chrono::seconds WatchLimit(const char* AName, int ADefault)
{
    const char* v = std::getenv(AName);
    return std::chrono::seconds(v ? std::atoi(v) : ADefault);
}

}  // namespace dcs
