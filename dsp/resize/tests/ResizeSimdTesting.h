// Support of the SIMD comparison tables: every instruction-set level the processor has,
// and source images of the edge values each path must keep (saturation limits, NaN and
// infinities for floats).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "dsp/resize/ResizeSimdInternal.h"

namespace dcs::resize_test {

// The levels to run a table at: SSE2 always, AVX2 when the processor has it.
inline std::vector<resize::ResizeSimd> SimdLevels()
{
    std::vector<resize::ResizeSimd> levels {resize::ResizeSimd::Sse2};
    if (resize::ResizeSimdSupported() == resize::ResizeSimd::Avx2)
        levels.push_back(resize::ResizeSimd::Avx2);
    return levels;
}

inline const char* SimdName(resize::ResizeSimd level) { return level == resize::ResizeSimd::Avx2 ? "AVX2" : "SSE2"; }

// Runs the kernels at one level for the guard's lifetime.
class SimdScope {
public:
    explicit SimdScope(resize::ResizeSimd level) : before_(resize::ResizeSetSimd(level)) {}
    ~SimdScope() { resize::ResizeSetSimd(before_); }
    SimdScope(const SimdScope&) = delete;
    SimdScope& operator=(const SimdScope&) = delete;

private:
    resize::ResizeSimd before_;
};

enum class Fill {
    Noise,  // the type's whole range (floats: -1000 .. 1000)
    Max,    // every sample the largest (floats: 3e38, near overflow)
    Zero,
    Extremes,  // 0 or the largest at random (floats: -1e30 / 1e30 / tiny)
    Low,       // 0 .. 3, many exact ties
    Special,   // floats: noise with NaNs of two payloads, infinities and -0; integers: Extremes
};

inline const char* FillName(Fill f)
{
    switch (f) {
    case Fill::Noise: return "noise";
    case Fill::Max: return "max";
    case Fill::Zero: return "zero";
    case Fill::Extremes: return "extremes";
    case Fill::Low: return "low";
    default: return "special";
    }
}

inline constexpr Fill kFills[] = {Fill::Noise, Fill::Max, Fill::Zero, Fill::Extremes, Fill::Low, Fill::Special};

template <class T> T Sample(Fill f, std::uint32_t r)
{
    if constexpr (std::is_floating_point_v<T>) {
        const float noise = static_cast<float>(static_cast<int>(r % 2000001u) - 1000000) / 1000.0f;
        switch (f) {
        case Fill::Noise: return noise;
        case Fill::Max: return 3e38f;
        case Fill::Zero: return 0.0f;
        case Fill::Extremes: {
            const float v[] = {-1e30f, 1e30f, 1e-30f, 0.0f};
            return v[(r >> 4) % 4];
        }
        case Fill::Low: return static_cast<float>((r >> 4) % 4);
        default: {
            std::uint32_t bits;
            switch ((r >> 4) % 16) {
            case 0: bits = 0x7FC00000u; break;  // the default quiet NaN
            case 1: bits = 0xFFC12345u; break;  // a negative NaN with a payload
            case 2: bits = 0x7F800000u; break;  // +inf
            case 3: bits = 0xFF800000u; break;  // -inf
            case 4: bits = 0x80000000u; break;  // -0
            case 5: bits = 0x00000001u; break;  // the smallest subnormal
            default: return noise;
            }
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        }
    } else {
        constexpr std::uint32_t top = std::numeric_limits<T>::max();
        switch (f) {
        case Fill::Noise: return static_cast<T>(r % (top + 1));
        case Fill::Max: return static_cast<T>(top);
        case Fill::Zero: return 0;
        case Fill::Low: return static_cast<T>((r >> 4) % 4);
        default: return static_cast<T>((r >> 4) % 2 ? top : 0);
        }
    }
}

template <class T> void FillImage(std::vector<T>& v, Fill f, std::uint32_t seed)
{
    std::uint32_t s = seed;
    for (T& x : v) {
        s = s * 1664525u + 1013904223u;
        x = Sample<T>(f, s >> 8);
    }
}

// First element where two results differ, or "" when they are the same bits. A NaN
// matches any NaN: when two NaNs meet in an operation the result is the first operand's,
// and the compiled scalar code does not fix that order (it swaps the operands of one
// addition between the unrolled steps of a loop), so neither can a SIMD path.
template <class T> std::string FirstDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(a[i]) && std::isnan(b[i]))
                continue;
        }
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) {
            if constexpr (std::is_floating_point_v<T>)
                return "element " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
            else
                return "element " + std::to_string(i) + ": " + std::to_string(+a[i]) + " vs " + std::to_string(+b[i]);
        }
    }
    return {};
}

}  // namespace dcs::resize_test
