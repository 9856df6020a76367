// The preset graph at scale: N preset chains (19 tone generators -> stereo 24-bit 22050 Hz
// mixer -> channel splitter -> input p of mixLeft and mixRight at 0.5 -> the two players)
// play on the recorded device, and for each N the program prints
//   cores    CPU time (user + sys) per second of audio played
//   x sin    that cost over a plain std::sin loop making the same samples in this run
//   threads, the shared clocks' threads, wake-ups per second (voluntary context
//   switches), peak memory
//   idle     cores of the machine nobody used meanwhile (so this process had up to
//            cores + idle to itself)
//   build and teardown time of the N players, audio seconds per wall second (of the
//   slowest player)
//   the mixers' dropped frames and the players' underruns
//   the level of every tone of the checked preset on every player (a DFT of the recording)
// and a memory line: resident memory before the build, at the end of the play, after
// the teardown, and once the pool's trimming timer has run its count-down on the idle
// blocks the graph left (ticked on a manual clock, back to back: nothing else runs then).
// A short unreported play of the first N comes first.
//
//   bench_audio_scale [--chains=1,10,46,52] [--graphs=1] [--seconds=10] [--check=<slot>]
//                     [--competitor=<seconds>] [--staggered=<ms>] [--timeline] [--burst=<graphs>]
//                     [--beside]
// --graphs plays that many preset graphs side by side, each with its own two output
// mixers and players and N chains (52 when --chains is not given).
// --competitor starts a process that spins on the same cores for that many seconds in
// the middle of the play (run under `taskset -c 0` to share one core) and prints the
// timeline and how long the audio took to come back to real time afterwards.
// --timeline prints, every half second of the play, the first graph's audio rate, the
// blocks each of its players holds (written to the device or waiting for it), its
// underruns, the frames every mixer dropped, the periods the first chain's and the left
// output mixer's clocks skipped, the blocks its players dropped to keep in step, the
// seconds of sound waiting in its mixers' input queues (all inputs together) and the
// resident memory: a shortage or a stop made from outside (`taskset`, busy loops,
// SIGSTOP) shows in it.
// --burst builds that many more graphs of N chains a third into the play and tears them
// down at two thirds, while the first graphs play on (52 -> 520 -> 52 chains with 9).
// --staggered starts the presets one at a time, that many ms apart, while the others play.
// --beside runs a thread beside the play that takes one 16 KB block from the pool and gives
// it back every millisecond, as a stream does when its thread's cache is empty or full,
// and prints how long the longest of these took and when (the pool's lock held by
// anything slow shows in it), how many took over 10 ms, and, for reference, the most its
// own wake-ups came late (what the machine held it up by, the pool aside).
#include "testing/PresetChains.h"

#include "components/audio/SGClockLanes.h"
#include "components/audio/SGSharedClock.h"
#include "components/audio/buffers/SGInternalStore.h"

#include "platform/threads/Thread.h"
#include "platform/waveout/WaveOut.h"
#include "platform/win/Messages.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace dcs;
using namespace dcs::presets;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ProcessCpu()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

long VoluntarySwitches()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

double ThreadCpu()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

int Threads()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// Seconds the machine's cores have been idle so far, all cores together.
double MachineIdleSeconds()
{
    std::FILE* f = std::fopen("/proc/stat", "r");
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0;
    if (f) {
        if (std::fscanf(f, "cpu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait) != 5)
            idle = iowait = 0;
        std::fclose(f);
    }
    return double(idle + iowait) / double(sysconf(_SC_CLK_TCK));
}

// kB of /proc/self/status's field.
long StatusKb(const char* AField)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(AField);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, AField, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// Starts a new peak of the resident set (the kernel's VmHWM).
void ResetPeakMemory()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Runs the hand-overs to the main thread and the pool's trimming timer while waiting.
void PumpFor(double ASeconds)
{
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ASeconds));
    while (Clock::now() < end) {
        TMsg msg;
        while (PeekMessage(msg, true))
            DispatchMessage(msg);
        Sleep(5);
    }
}

// CPU seconds a plain std::sin loop takes to make one second of ATones tones at kRate in
// 16-bit buffers of 1024, as the generators do.
double SinBaseline(int ATones)
{
    std::vector<int16_t> buffer(1024);
    std::vector<double> phase(size_t(ATones), 0.0);
    long sink = 0;
    const double start = ThreadCpu();
    const int periods = int(std::ceil(kRate / 1024.0));
    for (int period = 0; period < periods; ++period)
        for (int t = 0; t < ATones; ++t) {
            const double w = 2 * M_PI * (50.0 + 5.0 * t) / kRate;
            double p = phase[size_t(t)];
            for (int16_t& s : buffer) {
                s = int16_t(std::lround(kToneAmplitude * std::sin(p)));
                p += w;
            }
            phase[size_t(t)] = std::fmod(p, 2 * M_PI);
            sink += buffer[size_t(t) % buffer.size()];
        }
    const double spent = ThreadCpu() - start;
    if (sink == 42)
        std::puts("");
    return spent * kRate / (periods * 1024.0);
}

struct Options {
    std::vector<int> Chains {1, 10, 46, 52};
    int Graphs = 1;
    double Play = 10.0;
    int Check = -1;  // the last chain's slot
    double Competitor = 0.0;
    int StaggeredMs = -1;
    bool Timeline = false;
    int Burst = 0;
    bool Beside = false;
};

Options Parse(int argc, char** argv)
{
    Options o;
    bool chains = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            const std::string p = std::string("--") + name + "=";
            if (a.rfind(p, 0) == 0)
                return a.substr(p.size());
            return std::nullopt;
        };
        if (auto v = value("chains")) {
            chains = true;
            o.Chains.clear();
            std::stringstream s(*v);
            for (std::string item; std::getline(s, item, ',');)
                o.Chains.push_back(std::clamp(std::atoi(item.c_str()), 1, kSlots));
        } else if (auto v = value("graphs")) {
            o.Graphs = std::max(1, std::atoi(v->c_str()));
        } else if (auto v = value("seconds")) {
            o.Play = std::max(1.0, std::atof(v->c_str()));
        } else if (auto v = value("check")) {
            o.Check = std::clamp(std::atoi(v->c_str()), 0, kSlots - 1);
        } else if (auto v = value("competitor")) {
            o.Competitor = std::atof(v->c_str());
        } else if (auto v = value("staggered")) {
            o.StaggeredMs = std::max(0, std::atoi(v->c_str()));
        } else if (a == "--timeline") {
            o.Timeline = true;
        } else if (auto v = value("burst")) {
            o.Burst = std::max(0, std::atoi(v->c_str()));
        } else if (a == "--beside") {
            o.Beside = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            std::exit(2);
        }
    }
    if (o.Graphs > 1 && !chains)
        o.Chains = {kSlots};
    return o;
}

// A process that spins on whatever cores this one may use, for ASeconds.
pid_t StartCompetitor(double ASeconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ASeconds));
        volatile unsigned long spin = 0;
        while (Clock::now() < end)
            for (int i = 0; i < 100000; ++i)
                spin = spin + 1;
        _exit(0);
    }
    return pid;
}

double AudioSeconds(TAUAudioOut* AOut) { return double(AOut->CompletedBlocks()) * 4096.0 / kRate; }

// Audio the slowest player has played.
double AudioSeconds(const std::vector<std::unique_ptr<Outputs>>& AOutputs)
{
    double least = 1e300;
    for (const auto& o : AOutputs)
        least = std::min({least, AudioSeconds(o->outLeft.get()), AudioSeconds(o->outRight.get())});
    return least;
}

// Blocks a player holds: written to its device, or waiting to be.
int Depth(TAUAudioOut* AOut) { return AOut->QueuedBlocks() + AOut->WaitingOperations(); }

// Frames waiting in a mixer's input queues, over all its inputs.
uint64_t Queued(TAUAudioMixer* AMixer)
{
    uint64_t frames = 0;
    for (int i = 0; i < AMixer->InputCount(); ++i)
        frames += AMixer->Input(i)->GetCollectedSamples();
    return frames;
}

// A thread beside the play that takes one 16 KB block from the pool and returns it every
// millisecond, straight from the pool (no thread cache), and notes the longest round trip.
class BesideThread {
public:
    explicit BesideThread(Clock::time_point AStart) : FStart(AStart), FThread([this] { Run(); }) {}
    ~BesideThread() { Stop(); }
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    double LongestMs() const { return FLongestMs; }
    double LongestAt() const { return FLongestAt; }
    double LatestWakeUpMs() const { return FLatestMs; }
    int Over10Ms() const { return FOver10; }
    long Rounds() const { return FRounds; }

private:
    void Run()
    {
        constexpr uint32_t size = 16384;
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        while (!FStop) {
            next.tv_nsec += 1000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {}
            timespec woke;
            clock_gettime(CLOCK_MONOTONIC, &woke);
            FLatestMs = std::max(FLatestMs, double(woke.tv_sec - next.tv_sec) * 1e3 +
                                                double(woke.tv_nsec - next.tv_nsec) * 1e-6);
            const auto t0 = Clock::now();
            void* block = SmartBufferManager().Allocate(size);
            static_cast<volatile char*>(block)[0] = 1;
            SmartBufferManager().Deallocate(block, size);
            const auto t1 = Clock::now();
            const double ms = Seconds(t1 - t0) * 1e3;
            ++FRounds;
            FOver10 += ms > 10;
            if (ms > FLongestMs) {
                FLongestMs = ms;
                FLongestAt = Seconds(t0 - FStart);
            }
            // A late round starts the next period from now, not with a run of catch-ups.
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec))
                next = now;
        }
    }

    Clock::time_point FStart;
    std::atomic<bool> FStop {false};
    double FLongestMs = 0, FLongestAt = 0, FLatestMs = 0;
    int FOver10 = 0;
    long FRounds = 0;
    std::thread FThread;  // last: starts once the fields are set
};

// The pool's trimming timer on a manual clock until the pool holds no list: the ticks
// that took (the count-down of the largest idle list).
int RunTrimCountDown()
{
    TManualClock clock;
    SetMessageClock(&clock);
    PoolStartTrimming();
    int ticks = 0;
    while (SmartBufferManager().ListCount() > 0 && ticks < 1000000) {
        clock.Advance(TSGSmartBufferManager::TrimIntervalMs);
        TMsg msg;
        while (PeekMessage(msg, true))
            DispatchMessage(msg);
        ++ticks;
    }
    SetMessageClock(nullptr);
    PoolStartTrimming();
    return ticks;
}

// AReport false: a warm-up, which prints nothing.
void Run(const Options& AOptions, int AChains, double ASinPerChain, bool AReport = true)
{
    const fs::path dir =
        fs::temp_directory_path() / ("dcs-scale-" + std::to_string(::getpid()) + "-" + std::to_string(AChains));
    fs::create_directories(dir);
    setenv("DCS_AUDIO_DIR", dir.c_str(), 1);
    const double rssBefore = StatusKb("VmRSS") / 1024.0;
    ResetPeakMemory();
    const int check = AOptions.Check >= 0 ? std::min(AOptions.Check, AChains - 1) : AChains - 1;

    double build = 0, teardown = 0, cores = 0, realTime = 0, wakeups = 0, rssPlayed = 0, idle = 0;
    int threads = 0, clockThreads = 0;
    uint64_t dropped = 0, underruns = 0;
    {
        std::vector<std::unique_ptr<Outputs>> graphs;
        for (int g = 0; g < AOptions.Graphs; ++g)
            graphs.push_back(std::make_unique<Outputs>());
        Outputs& outputs = *graphs.front();
        std::vector<std::unique_ptr<Chain>> chains;
        const auto b0 = Clock::now();
        const double bc0 = ThreadCpu();
        for (int p = 0; p < AChains; ++p) {
            for (const auto& g : graphs)
                chains.push_back(std::make_unique<Chain>(*g, p));
            if (AOptions.StaggeredMs >= 0)
                PumpFor(AOptions.StaggeredMs / 1000.0);
        }
        build = Seconds(Clock::now() - b0);
        std::fprintf(stderr, "build main-thread cpu %.3f s\n", ThreadCpu() - bc0);
        // The players' prefill (800 ms) and the first blocks.
        PumpFor(1.5);

        const double cpu0 = ProcessCpu();
        const long sw0 = VoluntarySwitches();
        const double idle0 = MachineIdleSeconds();
        const double a0 = AudioSeconds(graphs);
        const auto w0 = Clock::now();
        pid_t competitor = 0;
        const double competitorFrom = std::max(0.0, (AOptions.Play - AOptions.Competitor) / 2);
        double competitorEnd = -1, lastBehind = -1;
        double previousAudio = a0, previousWall = 0;
        std::vector<double> audioAt {a0};  // audio played at each step
        const double step = 0.5;
        const bool timeline = AOptions.Competitor > 0 || AOptions.Timeline;
        std::optional<BesideThread> beside;
        if (AOptions.Beside && AReport)
            beside.emplace(w0);
        if (timeline)
            std::printf(
                "  t(s)  audio/wall  rss(MB)  underruns  blocks L  blocks R  dropped  skipped  shed  queued s\n");
        // The burst's graphs, built and torn down while the first ones play on.
        std::vector<std::unique_ptr<Outputs>> burstGraphs;
        std::vector<std::unique_ptr<Chain>> burstChains;
        const double burstFrom = AOptions.Play / 3, burstTo = 2 * AOptions.Play / 3;
        for (double t = step; t <= AOptions.Play + 1e-9; t += step) {
            if (AOptions.Competitor > 0 && !competitor && t - step >= competitorFrom) {
                competitor = StartCompetitor(AOptions.Competitor);
                competitorEnd = t - step + AOptions.Competitor;
            }
            if (AOptions.Burst > 0 && burstGraphs.empty() && t - step >= burstFrom && t - step < burstTo) {
                for (int g = 0; g < AOptions.Burst; ++g)
                    burstGraphs.push_back(std::make_unique<Outputs>());
                for (int p = 0; p < AChains; ++p)
                    for (const auto& g : burstGraphs)
                        burstChains.push_back(std::make_unique<Chain>(*g, p));
                std::printf("  burst: %d more chains (at %.1f s)\n", AChains * AOptions.Burst,
                            Seconds(Clock::now() - w0));
            } else if (!burstGraphs.empty() && t - step >= burstTo) {
                burstChains.clear();
                burstGraphs.clear();
                std::printf("  burst torn down (at %.1f s)\n", Seconds(Clock::now() - w0));
            }
            PumpFor(step);
            threads = std::max(threads, Threads());
            clockThreads = std::max(clockThreads, TSGSharedClockMember::SharedClockThreads());
            const double audio = AudioSeconds(graphs);
            const double now = Seconds(Clock::now() - w0);
            const double rate = (audio - previousAudio) / std::max(now - previousWall, 1e-3);
            previousAudio = audio;
            previousWall = now;
            audioAt.push_back(audio);
            if (timeline) {
                uint64_t droppedNow = 0;
                for (const auto& g : graphs)
                    droppedNow += g->mixLeft->DroppedFrames() + g->mixRight->DroppedFrames();
                for (const auto& c : chains)
                    droppedNow += c->Mixer()->DroppedFrames();
                // The periods the first chain's clocks skipped (its first generator's and
                // its mixer's) and the output mixers'.
                const uint64_t skipped = chains.front()->Generator(0)->SkippedPeriods() +
                    chains.front()->Mixer()->SkippedPeriods() + outputs.mixLeft->SkippedPeriods();
                // Seconds of sound waiting in the mixers' input queues, all inputs together.
                uint64_t queued = Queued(outputs.mixLeft.get());
                for (const auto& c : chains)
                    queued += Queued(c->Mixer());
                std::printf(
                    "  %4.1f  %10.2f  %7.1f  %9llu  %8d  %8d  %7llu  %7llu  %4llu  %8.2f\n", now, rate,
                    StatusKb("VmRSS") / 1024.0,
                    static_cast<unsigned long long>(outputs.outLeft->Underruns() + outputs.outRight->Underruns()),
                    Depth(outputs.outLeft.get()), Depth(outputs.outRight.get()),
                    static_cast<unsigned long long>(droppedNow), static_cast<unsigned long long>(skipped),
                    static_cast<unsigned long long>(outputs.outLeft->DroppedBlocks() +
                                                    outputs.outRight->DroppedBlocks()),
                    double(queued) / kRate);
                std::fflush(stdout);
                // Real time again: every second from then on played at least 90 % of its
                // length (a block is 186 ms, so a half second is too short to tell).
                if (audioAt.size() > 2 && audio - audioAt[audioAt.size() - 3] < 0.9 * 2 * step)
                    lastBehind = t;
            }
        }
        const double wall = Seconds(Clock::now() - w0);
        const double audio = AudioSeconds(graphs) - a0;
        rssPlayed = StatusKb("VmRSS") / 1024.0;
        cores = (ProcessCpu() - cpu0) / std::max(audio, 1e-9);
        realTime = audio / wall;
        idle = (MachineIdleSeconds() - idle0) / wall;
        wakeups = double(VoluntarySwitches() - sw0) / wall;
        if (beside) {
            beside->Stop();
            std::printf("  beside: the longest pool round trip took %.1f ms (at %.1f s), %d of %ld over 10 ms; "
                        "its latest wake-up came %.1f ms late\n",
                        beside->LongestMs(), beside->LongestAt(), beside->Over10Ms(), beside->Rounds(),
                        beside->LatestWakeUpMs());
        }
        if (competitor) {
            kill(competitor, SIGKILL);
            waitpid(competitor, nullptr, 0);
            const double back = lastBehind > competitorEnd ? lastBehind - competitorEnd : 0.0;
            std::printf("  competitor %.1f s to %.1f s; back to real time %.1f s after it ended%s\n", competitorFrom,
                        competitorEnd, back, lastBehind > AOptions.Play - step ? " (not within the run)" : "");
        }

        for (const auto& g : graphs) {
            dropped += g->mixLeft->DroppedFrames() + g->mixRight->DroppedFrames();
            underruns += g->outLeft->Underruns() + g->outRight->Underruns();
        }
        for (const auto& c : chains)
            dropped += c->Mixer()->DroppedFrames();

        const auto t0 = Clock::now();
        const double c0 = ThreadCpu();
        chains.clear();
        teardown = Seconds(Clock::now() - t0);
        std::fprintf(stderr, "teardown main-thread cpu %.3f s\n", ThreadCpu() - c0);
    }
    const double peakMb = StatusKb("VmHWM") / 1024.0;
    const double rssTornDown = StatusKb("VmRSS") / 1024.0;
    const int trimTicks = RunTrimCountDown();
    const double rssTrimmed = StatusKb("VmRSS") / 1024.0;

    // The checked preset's tones on both players, one second from the middle of the play.
    std::vector<double> freqs;
    for (int i = 0; i < kTones; ++i)
        freqs.push_back(ToneFrequency(check, i));
    double worst = 1.0, best = 1.0;
    int sides = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("out-", 0) != 0)
            continue;
        uint32_t mask = 0;
        const std::vector<float> played = ReadRecorded24(e.path(), mask);
        const size_t from = FirstSound(played) + size_t(kRate * (1.5 + AOptions.Play / 2));
        ++sides;
        for (double a :
             ToneAmplitudes(played, std::min(from, played.size() - std::min(played.size(), size_t(kRate))), freqs)) {
            worst = std::min(worst, a / ToneLevel());
            best = std::max(best, a / ToneLevel());
        }
    }
    fs::remove_all(dir);

    if (!AReport)
        return;
    const int total = AChains * AOptions.Graphs;
    std::printf("%6d %6d %8.4f %7.2f %5.1f %7d %7d %9.0f %8.1f %8.3f %8.3f %7.3f %9llu %9llu   %5.3f..%5.3f (%d sides)\n",
                AOptions.Graphs, total, cores, cores / (ASinPerChain * total), idle, threads, clockThreads, wakeups,
                peakMb, build, teardown, realTime, static_cast<unsigned long long>(dropped),
                static_cast<unsigned long long>(underruns), worst, best, sides);
    std::printf("       memory: %.1f MB before the build, %.1f MB at the end of the play, %.1f MB after the teardown, "
                "%.1f MB after the pool's count-down (%d ticks = %.1f s)\n",
                rssBefore, rssPlayed, rssTornDown, rssTrimmed, trimTicks,
                trimTicks * TSGSmartBufferManager::TrimIntervalMs / 1000.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    if (!WaveOutSelectBackend("recorded")) {
        std::fprintf(stderr, "the recorded device is not available\n");
        return 1;
    }
    // As the program does: the pool's idle blocks are trimmed by the main thread's loop.
    PoolStartTrimming();
    const double sinPerChain = SinBaseline(kTones);
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("std::sin baseline: %.5f cores per chain (19 tones at %u Hz); %d cores; load average %.2f; %.0f s "
                "played per N\n",
                sinPerChain, kRate, TSGClockLanes::MaxThreads(), load[0], options.Play);
    std::printf("%6s %6s %8s %7s %5s %7s %7s %9s %8s %8s %8s %7s %9s %9s   %s\n", "graphs", "chains", "cores", "x sin",
                "idle", "threads", "clk thr", "wakeups/s", "peak MB", "build s", "tear s", "rt", "dropped",
                "underruns", "tone level / expected");
    // One short play first, so that what a process makes once (its first threads' stacks
    // and heaps, registries) is there before the memory line's first level is taken.
    Options warmUp = options;
    warmUp.Play = 1.0;
    warmUp.Competitor = 0.0;
    warmUp.Burst = 0;
    Run(warmUp, options.Chains.front(), sinPerChain, false);
    for (int n : options.Chains)
        Run(options, n, sinPerChain);
    return 0;
}
