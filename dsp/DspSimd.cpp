/*
 * Detects the best SIMD level once and keeps the level in use in gDspSimdLevel, which begins at -1
 * and is set on first use or by DspSetSimdLevel.
 */
#include "dsp/DspSimd.h"

namespace dcs {

DspSimdLevel DspSimdLevelSupported() noexcept
{
    static const DspSimdLevel best = [] {
        // Must run before the __builtin_cpu_supports queries.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? DspSimdLevel::Avx2
                                                                               : DspSimdLevel::Sse2;
    }();
    return best;
}

DspSimdLevel detail::DspSimdLevelInit() noexcept
{
    const DspSimdLevel best = DspSimdLevelSupported();
    int expected = -1;
    // Only -1 is replaced, so a level already stored by DspSetSimdLevel or another thread wins and
    // is returned.
    gDspSimdLevel.compare_exchange_strong(expected, static_cast<int>(best), std::memory_order_relaxed);
    return static_cast<DspSimdLevel>(gDspSimdLevel.load(std::memory_order_relaxed));
}

DspSimdLevel DspSetSimdLevel(DspSimdLevel level) noexcept
{
    const DspSimdLevel was = DspSimdLevelInUse();
    const DspSimdLevel best = DspSimdLevelSupported();
    // A request above support is lowered: Avx2 on an SSE2-only CPU gives Sse2; Scalar always
    // passes.
    const DspSimdLevel use = static_cast<int>(level) > static_cast<int>(best) ? best : level;
    detail::gDspSimdLevel.store(static_cast<int>(use), std::memory_order_relaxed);
    return was;
}

}  // namespace dcs
