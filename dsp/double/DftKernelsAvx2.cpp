// The AVX2 / FMA build of the DFT passes; only run where the processor has both. Every
// header comes before the target switch, so no inline function of theirs is built for
// AVX2 here.
#include <immintrin.h>

#include <algorithm>

#include "dsp/double/DftKernels.h"
#include "dsp/double/DftRealInternal.h"
#include "dsp/TargetIsa.h"

DCS_TARGET_AVX2_FMA_BEGIN

namespace dcs {

namespace dftavx2 {
#define DCS_DFT_WIDE 1
#include "dsp/double/DftKernels.inc"
#undef DCS_DFT_WIDE
}  // namespace dftavx2

extern const DftKernelSet kDftKernelsAvx2;
const DftKernelSet kDftKernelsAvx2 = dftavx2::kKernels;

}  // namespace dcs

DCS_TARGET_END
