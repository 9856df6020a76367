// The 8-bit resize entries (one, three and four channels) on 1920 x 1080 images:
// supersampling at 1/2 and 1/3, linear and cubic from 1080p to 360p and back. When
// OpenCV is found at configure time (DCS_HAVE_OPENCV) each case also runs cv::resize
// with the matching interpolation (INTER_AREA, INTER_LINEAR, INTER_CUBIC) on one thread,
// and the table printed at the end gives the time ratio per case (ours / OpenCV).
// Without OpenCV only the project side runs. Pin the process to one core (taskset -c N)
// for stable numbers.
//
// Both sides start alike: the source images exist before anything is timed, each side
// writes a destination of its own, touched by one untimed call before its timing loop,
// and OpenCV's thread count is set once before the first case. Ours runs right before
// the same case of OpenCV; --peer_first swaps each pair, and the ratios are to come out
// the same either way. --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// interleaves the runs of all cases and prints the ratio of the medians.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "dsp/resize/ResizeEntries.h"

#ifdef DCS_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace dcs;

struct Case {
    const char* name;
    int interpolation;
    VpiSize src;
    double factor;  // the same in both directions
    VpiSize dst;
};

constexpr VpiSize k1080 {1920, 1080};
constexpr VpiSize k360 {640, 360};

constexpr Case kCases[] = {
    {"super_1/2", InterpSuper, k1080, 0.5, {960, 540}},    {"super_1/3", InterpSuper, k1080, 1.0 / 3.0, k360},
    {"linear_down", InterpLinear, k1080, 1.0 / 3.0, k360}, {"linear_up", InterpLinear, k360, 3.0, k1080},
    {"cubic_down", InterpCubic, k1080, 1.0 / 3.0, k360},   {"cubic_up", InterpCubic, k360, 3.0, k1080},
};

constexpr int kChannels[] = {1, 3, 4};

const std::vector<Vps8u>& Source(int channels)
{
    static std::vector<Vps8u> src[5];
    std::vector<Vps8u>& v = src[channels];
    if (v.empty()) {
        v.resize(static_cast<std::size_t>(k1080.width) * k1080.height * channels);
        std::uint32_t s = 1;
        for (Vps8u& x : v) {
            s = s * 1664525u + 1013904223u;
            x = static_cast<Vps8u>(s >> 24);
        }
    }
    return v;
}

std::string Name(const char* side, const Case& c, int channels)
{
    return std::string(side) + "/" + c.name + "/C" + std::to_string(channels);
}

void SetRate(benchmark::State& state, VpiSize d)
{
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * d.width * 1e-6 * d.height,
                                                  benchmark::Counter::kIsRate);
}

void BM_Dcs(benchmark::State& state, Case c, int channels)
{
    const Vps8u* src = Source(channels).data();
    std::vector<Vps8u> dst(static_cast<std::size_t>(c.dst.width) * c.dst.height * channels);
    const auto entry = channels == 1 ? vpiResize_8u_C1R : (channels == 3 ? vpiResize_8u_C3R : vpiResize_8u_C4R);
    const auto resize = [&] {
        return entry(src, c.src, c.src.width * channels, {0, 0, c.src.width, c.src.height}, dst.data(),
                     c.dst.width * channels, c.dst, c.factor, c.factor, c.interpolation);
    };
    if (resize() != StatusOk) {
        state.SkipWithError("resize failed");
        return;
    }
    for (auto _ : state) {
        if (resize() != StatusOk)
            state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, c.dst);
}

#ifdef DCS_HAVE_OPENCV
void BM_OpenCv(benchmark::State& state, Case c, int channels)
{
    const cv::Mat src(c.src.height, c.src.width, CV_8UC(channels), const_cast<Vps8u*>(Source(channels).data()));
    cv::Mat dst(c.dst.height, c.dst.width, CV_8UC(channels));
    const int mode = c.interpolation == InterpSuper
        ? cv::INTER_AREA
        : (c.interpolation == InterpLinear ? cv::INTER_LINEAR : cv::INTER_CUBIC);
    const auto resize = [&] { cv::resize(src, dst, cv::Size(c.dst.width, c.dst.height), 0, 0, mode); };
    resize();
    for (auto _ : state) {
        resize();
        benchmark::DoNotOptimize(dst.data);
        benchmark::ClobberMemory();
    }
    SetRate(state, c.dst);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    // Our one flag, taken out before the library reads the others.
    bool peerFirst = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peer_first") == 0)
            peerFirst = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    for (int ch : kChannels)
        Source(ch);
#ifdef DCS_HAVE_OPENCV
    cv::setNumThreads(1);
#endif
    for (const Case& c : kCases)
        for (int ch : kChannels) {
            const auto ours = [&] {
                benchmark::RegisterBenchmark(Name("dcs", c, ch).c_str(), BM_Dcs, c, ch)->Unit(benchmark::kMillisecond);
            };
            if (!peerFirst)
                ours();
#ifdef DCS_HAVE_OPENCV
            benchmark::RegisterBenchmark(Name("opencv", c, ch).c_str(), BM_OpenCv, c, ch)
                ->Unit(benchmark::kMillisecond);
#endif
            if (peerFirst)
                ours();
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef DCS_HAVE_OPENCV
    std::printf("\n%-12s %3s %10s %10s %9s\n", "case", "ch", "dcs ms", "opencv ms", "dcs/ocv");
    for (const Case& c : kCases)
        for (int ch : kChannels) {
            const double* a = reporter.Time(Name("dcs", c, ch));
            const double* b = reporter.Time(Name("opencv", c, ch));
            if (a && b)
                std::printf("%-12s %3d %10.3f %10.3f %9.2f\n", c.name, ch, *a, *b, *a / *b);
        }
#else
    std::printf("\nOpenCV not found at configure time: no ratios.\n");
#endif
    benchmark::Shutdown();
    return 0;
}
