// Brackets around code compiled for a wider instruction set than the build's baseline,
// for GCC and clang alike: GCC takes a target pragma, clang ignores that pragma and needs
// the target attribute pushed onto every function instead (the fuzz build uses clang).
// Headers whose inline functions must stay baseline go before the opening bracket.
// Private to dsp/ and its modules.
#pragma once

#if defined(__clang__)
#define DCS_TARGET_AVX_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx\"))), apply_to = function)")
#define DCS_TARGET_AVX2_FMA_BEGIN                                                                                     \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define DCS_TARGET_END _Pragma("clang attribute pop")
#else
#define DCS_TARGET_AVX_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx\")")
#define DCS_TARGET_AVX2_FMA_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define DCS_TARGET_END _Pragma("GCC pop_options")
#endif
