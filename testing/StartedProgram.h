// A program a test starts, ended with the test on every way out of it: a test that fails,
// returns early or is itself killed by its time-out leaves nothing running. The object
// kills and reaps the program when it goes, and the program is killed by the system when
// the test's thread that started it ends, however it ends: a program that holds its
// termination signals, started by a test that its time-out killed, ran on for 46 minutes.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dcs::testing {

// In a child between fork and exec: SIGKILL when the thread that forked it ends (kept
// across exec), or at once when it has ended already. AParent: the forking process.
inline void EndWithTheTest(pid_t AParent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != AParent)
        ::_exit(127);
}

class TStartedProgram {
public:
    // Starts AArgv[0] with AArgv and the environment AEnv in the folder ADir, from
    // /dev/null, its output and errors into the file AOutput, the termination signals at
    // their defaults and none held, as from a terminal. AInChild, if given, then runs in
    // the child just before it starts the program, and may make system calls alone (the
    // process was forked from one with threads): a limit, a signal ignored or held. Pid()
    // is -1 when it could not fork.
    TStartedProgram(const std::vector<std::string>& AArgv, const std::vector<std::string>& AEnv,
                    const std::string& ADir, const std::string& AOutput, const std::function<void()>& AInChild = {})
    {
        // Everything the child needs is made before the fork: only system calls follow.
        std::vector<std::string> args = AArgv, env = AEnv;
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        std::fflush(nullptr);
        FPid = ::fork();
        if (FPid != 0)
            return;
        EndWithTheTest(parent);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_DFL);
        const int in = ::open("/dev/null", O_RDONLY), out = ::open(AOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(ADir.c_str()) != 0 || in < 0 || out < 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (AInChild)
            AInChild();
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ~TStartedProgram() { Kill(); }
    TStartedProgram(const TStartedProgram&) = delete;
    TStartedProgram& operator=(const TStartedProgram&) = delete;

    pid_t Pid() const { return FPid; }
    // Reaps the program once it has ended; its wait status in WaitStatus().
    bool Ended()
    {
        if (!FEnded && FPid > 0 && ::waitpid(FPid, &FStatus, WNOHANG) == FPid)
            FEnded = true;
        return FEnded;
    }
    int WaitStatus() const { return FStatus; }
    // Whether it ended within ALimit; one that did not is killed.
    bool EndsWithin(std::chrono::milliseconds ALimit)
    {
        const auto end = std::chrono::steady_clock::now() + ALimit;
        while (!Ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Ended())
            return true;
        Kill();
        return false;
    }
    // Kills it, unless it has ended, and reaps it.
    void Kill()
    {
        if (FPid <= 0 || FEnded)
            return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &FStatus, 0);
        FEnded = true;
    }

private:
    pid_t FPid = -1;
    bool FEnded = false;
    int FStatus = 0;
};

}  // namespace dcs::testing
