// Instruction-set choice of the resize kernels: SSE2 (the x86-64 baseline) always, AVX2
// when the processor has it (with FMA, which the AVX2 code may use only where a result
// is exact). Every SIMD path gives the bits of the scalar definition; the level only
// changes how many lanes a loop step handles.
#pragma once

namespace dcs::resize {

enum class ResizeSimd : int {
    Sse2 = 1,
    Avx2 = 2,
};

// The level the kernels use: the processor's best, or what ResizeSetSimd chose.
ResizeSimd ResizeSimdLevel() noexcept;

// Tests: run the kernels at `level` (lowered to what the processor has) and return the
// level in force before. Not meant to be switched while resizes run on other threads.
ResizeSimd ResizeSetSimd(ResizeSimd level) noexcept;

// The best level the processor supports.
ResizeSimd ResizeSimdSupported() noexcept;

}  // namespace dcs::resize
