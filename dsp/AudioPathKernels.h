// SIMD kernels of the audio path's vector entries. Private to dsp/.
//
// Each kernel works on a leading part of the vector and returns how many elements it did
// (a multiple of its lane count); the entry finishes the rest with its scalar loop, so the
// remainder can never round differently from the scalar code. The kernels run on the
// level DspSimdLevelInUse() gives (the entries do not call them at Scalar).
//
// Integer adds and conversions give the scalar loop's results bit for bit, and so do the
// float sums, which take a kernel only where it provably rounds as the scalar loop does.
// Dot products accumulate in double-double (an error-free sum of every rounding error
// into a second double), which is at least as precise as the extended accumulator of the
// scalar loop; values are finite unless an element or a double intermediate overflowed,
// and the entries then rerun the scalar loop, whose extended range may still hold the
// result.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/DspSimd.h"

namespace dcs::simd {

// An unevaluated sum hi + lo of two doubles.
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// d[i] = saturate16(s[i] + d[i]).
int AddSat16(const std::int16_t* s, std::int16_t* d, int n, DspSimdLevel level) noexcept;

// d[i] = saturate16(s[i] + c).
int AddSatConst16(const std::int16_t* s, std::int16_t c, std::int16_t* d, int n, DspSimdLevel level) noexcept;

// d[i] = Sfs32(a[i] + b[i], sf), b == nullptr: a[i] + c. sf in 0..32.
int AddSfs32(const std::int32_t* a, const std::int32_t* b, std::int32_t c, std::int32_t* d, int n, int sf,
             DspSimdLevel level) noexcept;

// d[i] = saturate32(round(m * s[i])) as the scalar conversion does it: round to nearest
// with ties to even when `nearest`, else truncate; NaN to INT32_MIN. m a normal double.
int ConvertToInt32(const double* s, std::int32_t* d, int n, bool nearest, double m, DspSimdLevel level) noexcept;
int ConvertToInt32(const float* s, std::int32_t* d, int n, bool nearest, double m, DspSimdLevel level) noexcept;

// Running maximum / minimum of s[0..done) started from `init` (not NaN): NaN elements
// never win, as in the scalar compare; among equal values the result may be any of them
// (the caller settles +-0).
int Max(const double* s, int n, double init, double* out, DspSimdLevel level) noexcept;
int Min(const double* s, int n, double init, double* out, DspSimdLevel level) noexcept;

// Sum of products a[i]*b[i], complex products of s[0..done), in double-double.
int Dot(const double* a, const double* b, int n, DoubleDouble* out, DspSimdLevel level) noexcept;
int DotComplex(const double* a, const double* b, int n, DoubleDouble* re, DoubleDouble* im,
               DspSimdLevel level) noexcept;

// What the integer dot product kernel adds up, over i < done, of the products p = a[i]*b[i]
// (the caller adds the tail the same way): their sum modulo 2^64, the exact sum of their
// upper halves floor(p / 2^32), and for each source the OR of every x XOR (x >> 31), which is
// |x| or |x| - 1, so that |x| <= 2^bitlength(OR).
struct DotInt32Sums {
    std::uint64_t wrapped = 0;
    std::uint64_t high = 0;  // as a two's complement int64
    std::uint32_t bitsA = 0;
    std::uint32_t bitsB = 0;
    void Add(std::int32_t a, std::int32_t b) noexcept
    {
        const std::int64_t p = static_cast<std::int64_t>(a) * b;
        wrapped += static_cast<std::uint64_t>(p);
        high += static_cast<std::uint64_t>(p >> 32);
        bitsA |= static_cast<std::uint32_t>(a ^ (a >> 31));
        bitsB |= static_cast<std::uint32_t>(b ^ (b >> 31));
    }
    // The exact sum: high * 2^32 plus the sum of the lower halves, which lies in
    // [0, n * 2^32) and so is the wrapped sum's remainder over high * 2^32, modulo 2^64.
    __int128 Exact() const noexcept
    {
        const std::uint64_t highPart = high << 32;
        return static_cast<__int128>(static_cast<std::int64_t>(high)) * (static_cast<__int128>(1) << 32) +
            static_cast<__int128>(wrapped - highPart);
    }
};

int DotInt32(const std::int32_t* a, const std::int32_t* b, int n, DotInt32Sums* sums, DspSimdLevel level) noexcept;

// The smallest non-zero and the largest float magnitude met, as bits (NaN and infinity
// count as the largest).
struct FloatRange {
    std::uint32_t low = 0xFFFFFFFFu;
    std::uint32_t high = 0;
    void Add(std::uint32_t magnitude) noexcept
    {
        if (magnitude == 0)
            return;
        low = magnitude < low ? magnitude : low;
        high = magnitude > high ? magnitude : high;
    }
};

// What FloatSum finds over a leading part of a float vector: its sum, the range of its
// magnitudes and a bound on the magnitude of every partial sum, in any order.
struct FloatSums {
    DoubleDouble sum;
    FloatRange range;
    double bound = 0.0;
    double lanes = 0.0;  // the magnitudes of the lanes' sums at the end
    // Partial sums of some lanes of magnitude `lanes` plus up to count elements, each below
    // twice the start of top's binade.
    void AddBound(double lanesMagnitude, int count, std::uint32_t top) noexcept
    {
        const double chunk = top == 0 ? 0.0 : std::ldexp(static_cast<double>(count), static_cast<int>(top >> 23) - 126);
        bound = lanesMagnitude + chunk > bound ? lanesMagnitude + chunk : bound;
    }
    // Whether every element is a multiple of g, the unit of the lowest binade met (a
    // subnormal's is the lowest normal one's), and every partial sum below 2^53 * g, so
    // exact in double, or with `extended` below 2^64 * g, exact in an extended mantissa.
    // The bound comes from rounded lane sums (each within len * 2^-53 of its value): a
    // margin of 2^-20 covers that.
    bool Exact(bool extended) const noexcept
    {
        if (range.high == 0)
            return true;
        if ((range.high >> 23) == 255)  // NaN or infinity
            return false;
        const int lowBinade = static_cast<int>(range.low >> 23);
        const int unit = (lowBinade > 1 ? lowBinade : 1) - 150;
        return bound * (1.0 + 0x1p-20) < std::ldexp(1.0, unit + (extended ? 64 : 53));
    }
};

// FloatSum over s[0..done): the sum in double lanes, or with `extended` in double-double;
// stops early, short of n, once the range is too wide even for an extended mantissa.
int FloatSum(const float* s, int n, bool extended, FloatSums* out, DspSimdLevel level) noexcept;

// The sum of len floats as the extended loops of the float sum and mean make it, when
// that is what they make: when the floats lie close enough together that no partial sum
// of those loops, in any order, needs more than the 64 bits of an extended mantissa, they
// round nothing and every order gives the exact sum, found here in double (53 bits do)
// or in double-double. false when that cannot be shown: the loops then decide.
bool ExactFloatSum(const float* s, int len, long double* total, DspSimdLevel level) noexcept;

// Scalar double-double steps, for the tails and the final combination.
inline void AddTo(DoubleDouble& acc, double x) noexcept
{
    const double s = acc.hi + x;
    const double bp = s - acc.hi;
    const double err = (acc.hi - (s - bp)) + (x - bp);
    acc.hi = s;
    acc.lo += err;
}

// The exact product of two doubles as hi + lo (Dekker's split; no FMA needed); exact
// unless a factor is beyond 2^995 or the product's low part falls below the normal range.
DoubleDouble TwoProduct(double a, double b) noexcept;

inline void AddTo(DoubleDouble& acc, DoubleDouble x) noexcept
{
    AddTo(acc, x.hi);
    acc.lo += x.lo;
}

}  // namespace dcs::simd
