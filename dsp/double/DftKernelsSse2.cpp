// The SSE2 build of the DFT passes and the choice between the sets.
#include <immintrin.h>

#include <algorithm>
#include <atomic>

#include "dsp/double/DftKernels.h"
#include "dsp/double/DftRealInternal.h"

namespace dcs {

namespace dftsse2 {
#define DCS_DFT_WIDE 0
#include "dsp/double/DftKernels.inc"
#undef DCS_DFT_WIDE
}  // namespace dftsse2

extern const DftKernelSet kDftKernelsAvx2;

namespace {
std::atomic<bool> forcePortable {false};
}

bool DftWideKernelsAvailable() noexcept
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

const DftKernelSet& DftKernels() noexcept
{
    if (DftWideKernelsAvailable() && !forcePortable.load(std::memory_order_relaxed))
        return kDftKernelsAvx2;
    return dftsse2::kKernels;
}

void DftForcePortableKernelsForTesting(bool portable) noexcept { forcePortable.store(portable); }

}  // namespace dcs
