// The FFT entries against FFTW on the same sizes in the same run: complex double, real
// double and real single-precision forward transforms of 2^6 to 2^22 points, out of place,
// with the caller's work buffer. FFTW's plans are made with FFTW_MEASURE before the timed
// loop (planning overwrites the arrays, so the input is written after it). Both sides'
// arrays come from fftw_malloc, so both meet the same alignment; the double transforms
// also run on arrays 16 bytes past it, where plain malloc puts them. After the runs a table
// gives each size's CPU time per transform and the ratio (ours / FFTW), from the medians
// when run with --benchmark_repetitions. CPU time, as the machine may be shared: wall time
// then counts the waits for a core.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "dsp/spectral/FftEntries.h"
#include "dsp/spectral/FftReal32f.h"

namespace {

using dcs::Vps64fc;
using dcs::Vps8u;

constexpr int kMinOrder = 6;
constexpr int kMaxOrder = 22;

std::vector<double> Signal(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>((i * 7919) % 1000) / 500.0 - 1.0;
    return v;
}

std::vector<Vps8u> WorkBuffer(int size) { return std::vector<Vps8u>(static_cast<std::size_t>(size > 0 ? size : 1)); }

// count values of T from fftw_malloc, the first `offset` bytes past its alignment.
template <class T> class Array {
public:
    Array(std::size_t count, std::size_t offset)
        : block_(static_cast<char*>(fftw_malloc(count * sizeof(T) + offset))),
          data_(reinterpret_cast<T*>(block_ + offset))
    {
    }
    ~Array() { fftw_free(block_); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    T* data() const { return data_; }

private:
    char* block_;
    T* data_;
};

// The benchmark's signal in n values at p.
template <class T> void Fill(T* p, std::size_t n)
{
    const std::vector<double> x = Signal(n);
    std::copy(x.begin(), x.end(), p);
}

void DcsComplex(benchmark::State& state, std::size_t offset)
{
    const int order = static_cast<int>(state.range(0));
    const std::size_t n = std::size_t {1} << order;
    dcs::FftSpec* spec = nullptr;
    dcs::vpsFFTInitAlloc_C_64fc(&spec, order, 8, 0);
    int size = 0;
    dcs::dspFFTGetBufSize_C_64fc(spec, &size);
    std::vector<Vps8u> work = WorkBuffer(size);
    const Array<double> x(2 * n, offset);
    const Array<double> y(2 * n, offset);
    Fill(x.data(), 2 * n);
    for (auto _ : state) {
        dcs::vpsFFTFwd_CToC_64fc(reinterpret_cast<const Vps64fc*>(x.data()), reinterpret_cast<Vps64fc*>(y.data()), spec,
                                 work.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    dcs::vpsFFTFree_C_64fc(spec);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void FftwComplex(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    auto* in = fftw_alloc_complex(n);
    auto* out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<double> x = Signal(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        in[i][0] = x[2 * i];
        in[i][1] = x[2 * i + 1];
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    state.SetItemsProcessed(state.iterations() * n);
}

void DcsReal(benchmark::State& state, std::size_t offset)
{
    const int order = static_cast<int>(state.range(0));
    const std::size_t n = std::size_t {1} << order;
    dcs::FftSpec* spec = nullptr;
    dcs::vpsFFTInitAlloc_R_64f(&spec, order, 8, 0);
    int size = 0;
    dcs::dspFFTGetBufSize_R_64f(spec, &size);
    std::vector<Vps8u> work = WorkBuffer(size);
    const Array<double> x(n, offset);
    const Array<double> y(n + 2, offset);
    Fill(x.data(), n);
    for (auto _ : state) {
        dcs::vpsFFTFwd_RToCCS_64f(x.data(), y.data(), spec, work.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    dcs::vpsFFTFree_R_64f(spec);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void DcsReal32f(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    const std::size_t n = std::size_t {1} << order;
    dcs::FftSpec32f* spec = nullptr;
    dcs::dspFFTInitAlloc_R_32f(&spec, order, 8, 0);
    int size = 0;
    dcs::dspFFTGetBufSize_R_32f(spec, &size);
    std::vector<Vps8u> work = WorkBuffer(size);
    const Array<float> x(n, 0);
    const Array<float> y(n, 0);
    Fill(x.data(), n);
    for (auto _ : state) {
        dcs::dspFFTFwd_RToPerm_32f(x.data(), y.data(), spec, work.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    dcs::dspFFTFree_R_32f(spec);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// FFTW's double and single-precision real-input interfaces under one name.
template <class T> struct Fftw;
template <> struct Fftw<double> {
    using Plan = fftw_plan;
    static double* Real(int n) { return fftw_alloc_real(n); }
    static fftw_complex* Complex(int n) { return fftw_alloc_complex(n); }
    static Plan R2c(int n, double* in, fftw_complex* out) { return fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE); }
    static void Execute(Plan p) { fftw_execute(p); }
    static void Destroy(Plan p) { fftw_destroy_plan(p); }
    static void Free(void* p) { fftw_free(p); }
};
template <> struct Fftw<float> {
    using Plan = fftwf_plan;
    static float* Real(int n) { return fftwf_alloc_real(n); }
    static fftwf_complex* Complex(int n) { return fftwf_alloc_complex(n); }
    static Plan R2c(int n, float* in, fftwf_complex* out) { return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE); }
    static void Execute(Plan p) { fftwf_execute(p); }
    static void Destroy(Plan p) { fftwf_destroy_plan(p); }
    static void Free(void* p) { fftwf_free(p); }
};

template <class T> void FftwReal(benchmark::State& state)
{
    using F = Fftw<T>;
    const int n = 1 << state.range(0);
    T* in = F::Real(n);
    auto* out = F::Complex(n / 2 + 1);
    const typename F::Plan plan = F::R2c(n, in, out);
    const std::vector<double> x = Signal(static_cast<std::size_t>(n));
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state) {
        F::Execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    F::Destroy(plan);
    F::Free(in);
    F::Free(out);
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr std::size_t kOffset = 16;
    const char* kinds[] = {"complex64", "real64", "real32"};
    const benchmark::internal::Function* theirs[] = {FftwComplex, FftwReal<double>, FftwReal<float>};
    const auto ours = [](int kind, std::size_t offset) {
        return [kind, offset](benchmark::State& state) {
            if (kind == 0)
                DcsComplex(state, offset);
            else if (kind == 1)
                DcsReal(state, offset);
            else
                DcsReal32f(state);
        };
    };
    // Each size of ours right before the same size of FFTW, so both meet the same load.
    for (int i = 0; i < 3; ++i)
        for (int order = kMinOrder; order <= kMaxOrder; ++order) {
            benchmark::RegisterBenchmark((std::string("dcs/") + kinds[i]).c_str(), ours(i, 0))->Arg(order);
            if (i < 2)
                benchmark::RegisterBenchmark((std::string("dcs+16/") + kinds[i]).c_str(), ours(i, kOffset))->Arg(order);
            benchmark::RegisterBenchmark((std::string("fftw/") + kinds[i]).c_str(), theirs[i])->Arg(order);
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The "+16" column times the double transforms on arrays 16 bytes past FFTW's alignment;
    // the last one compares the single-precision real transform with our double one of the
    // same order: it should be the faster of the two.
    std::printf("\n%-10s %5s %12s %12s %8s %10s %10s\n", "transform", "order", "dcs ns", "fftw ns", "dcs/fftw",
                "+16/fftw", "32f/64f");
    for (const char* kind : kinds)
        for (int order = kMinOrder; order <= kMaxOrder; ++order) {
            const std::string suffix = std::string(kind) + "/" + std::to_string(order);
            const double* a = reporter.Time("dcs/" + suffix);
            const double* b = reporter.Time("fftw/" + suffix);
            if (!a || !b)
                continue;
            std::printf("%-10s %5d %12.0f %12.0f %8.2f", kind, order, *a, *b, *a / *b);
            if (const double* u = reporter.Time("dcs+16/" + suffix))
                std::printf(" %10.2f", *u / *b);
            const double* d = reporter.Time("dcs/real64/" + std::to_string(order));
            if (std::string(kind) == "real32" && d)
                std::printf(" %10s %10.2f", "", *a / *d);
            std::printf("\n");
        }
    benchmark::Shutdown();
    return 0;
}
