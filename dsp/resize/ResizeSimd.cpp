/*
 * Holds the SIMD level the resize kernels use in one process-wide atomic. The level starts at the
 * processor's best, detected once, and tests may lower it.
 */
#include <atomic>

#include "dsp/resize/ResizeSimdInternal.h"

namespace dcs::resize {

namespace {

std::atomic<int>& Chosen() noexcept
{
    static std::atomic<int> level {static_cast<int>(ResizeSimdSupported())};
    return level;
}

}  // namespace

ResizeSimd ResizeSimdSupported() noexcept
{
    static const ResizeSimd best =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? ResizeSimd::Avx2 : ResizeSimd::Sse2;
    return best;
}

ResizeSimd ResizeSimdLevel() noexcept { return static_cast<ResizeSimd>(Chosen().load(std::memory_order_relaxed)); }

ResizeSimd ResizeSetSimd(ResizeSimd level) noexcept
{
    // Requests above the processor's best are capped. For example, asking for Avx2 without AVX2
    // and FMA support stores Sse2.
    const int capped = static_cast<int>(level) < static_cast<int>(ResizeSimdSupported())
        ? static_cast<int>(level)
        : static_cast<int>(ResizeSimdSupported());
    return static_cast<ResizeSimd>(Chosen().exchange(capped, std::memory_order_relaxed));
}

}  // namespace dcs::resize
