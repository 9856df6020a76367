#include "platform/win/CloseOnSignals.h"

#include "platform/base/SysUtils.h"
#include "platform/win/TerminationSignals.h"
#include "platform/win/WinDefs.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace dcs {

namespace {

constexpr char kSignalled = 's';
constexpr char kQuit = 'q';

// The write end the handler uses; -1 while no object is installed.
std::atomic<int> gPipe {-1};
struct sigaction gPrevious[std::size(kTerminationSignals)];
// Whether the object's handler took the signal over; a SIGHUP that nohup ignores is left.
bool gCaught[std::size(kTerminationSignals)];
// Handlers between their look at gPipe and the end of their write. A handler runs on any
// thread and may have read the descriptor just before the object let go of it: the pipe
// is closed only once none is left, or its write would meet a closed pipe (SIGPIPE ends
// the program) or a descriptor the program has opened since under the same number.
std::atomic<int> gWriting {0};
// Set by the handler, cleared when an object comes.
std::atomic<bool> gSignalled {false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler's atomics must be safe in a signal handler");

void OnSignal(int)
{
    const int saved = errno;
    ++gWriting;
    if (const int fd = gPipe.load(); fd >= 0) {
        gSignalled = true;
        const char c = kSignalled;
        // A full pipe already holds a close that is on its way.
        [[maybe_unused]] const ssize_t n = ::write(fd, &c, 1);
    }
    --gWriting;
    errno = saved;
}

}  // namespace

TCloseOnSignals::TCloseOnSignals(HWND Target, TAfterwards Afterwards) : FTarget(Target), FAfterwards(Afterwards)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EOSError("Cannot make the pipe for the termination signals");
    FRead = fds[0];
    FWrite = fds[1];
    ::fcntl(FWrite, F_SETFL, O_NONBLOCK);
    int expected = -1;
    if (!gPipe.compare_exchange_strong(expected, FWrite)) {
        ::close(FRead);
        ::close(FWrite);
        throw EInvalidOperation("The termination signals are handled already");
    }
    gSignalled = false;
    FWatcher = std::thread([this] { Watch(); });
    for (size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        ::sigaction(kTerminationSignals[i], nullptr, &gPrevious[i]);
        gCaught[i] = !KeptIgnored(kTerminationSignals[i], gPrevious[i]);
        if (!gCaught[i])
            continue;
        struct sigaction sa {};
        sa.sa_handler = &OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(kTerminationSignals[i], &sa, &gPrevious[i]);
    }
    const sigset_t held = TerminationSignalSet();
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

TCloseOnSignals::~TCloseOnSignals()
{
    for (size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        if (!gCaught[i])
            continue;
        struct sigaction ignored {};
        ignored.sa_handler = SIG_IGN;
        sigemptyset(&ignored.sa_mask);
        ::sigaction(kTerminationSignals[i], FAfterwards == TAfterwards::Ignored ? &ignored : &gPrevious[i], nullptr);
    }
    gPipe = -1;
    while (gWriting != 0)
        std::this_thread::yield();
    const char c = kQuit;
    while (::write(FWrite, &c, 1) < 0 && (errno == EINTR || errno == EAGAIN))
        std::this_thread::yield();
    FWatcher.join();
    ::close(FRead);
    ::close(FWrite);
}

bool TCloseOnSignals::Signalled() const { return gSignalled; }

void TCloseOnSignals::Watch()
{
    for (;;) {
        char c;
        const ssize_t n = ::read(FRead, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == kQuit)
            return;
        PostMessage(FTarget, WM_CLOSE, 0, 0);
    }
}

}  // namespace dcs
