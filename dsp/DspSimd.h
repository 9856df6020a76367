// Which instruction set the vector kernels of the audio path use (saturating adds,
// float-to-int conversions, sums, means, extrema and dot products). Chosen once from the
// CPU: AVX2 (with FMA) when the processor and OS support it, else SSE2, which every x86-64
// has. Scalar is the plain loop each entry started from; it stays reachable so tests can
// hold every kernel against it and benchmarks can show what the kernels gain.
#pragma once

#include <atomic>

namespace dcs {

enum class DspSimdLevel : int {
    Scalar = 0,
    Sse2 = 1,
    Avx2 = 2
};

// The best level this CPU runs.
DspSimdLevel DspSimdLevelSupported() noexcept;

namespace detail {
inline std::atomic<int> gDspSimdLevel {-1};  // -1: not chosen yet
DspSimdLevel DspSimdLevelInit() noexcept;
}  // namespace detail

// The level the kernels use now.
inline DspSimdLevel DspSimdLevelInUse() noexcept
{
    const int v = detail::gDspSimdLevel.load(std::memory_order_relaxed);
    return v >= 0 ? static_cast<DspSimdLevel>(v) : detail::DspSimdLevelInit();
}

// Test and benchmark hook: makes the kernels use `level`, lowered to what the CPU
// supports; returns the level used before. Process-wide; not for use while other threads
// call the entries.
DspSimdLevel DspSetSimdLevel(DspSimdLevel level) noexcept;

}  // namespace dcs
