// SIMD kernels of the audio path's vector entries. Private to dsp/.
//
// Each kernel works on a leading part of the vector and returns how many elements it did
// (a multiple of its lane count); the entry finishes the rest with its scalar loop, so the
// remainder can never round differently from the scalar code. The kernels run on the
// level DspSimdLevelInUse() gives (the entries do not call them at Scalar).
//
// Integer adds and conversions give the scalar loop's results bit for bit. Sums and dot
// products accumulate in double-double (an error-free sum of every rounding error into a
// second double), which is at least as precise as the extended accumulators of the scalar
// loops; values are finite unless an element or a double intermediate overflowed, and the
// entries then rerun the scalar loop, whose extended range may still hold the result.
#pragma once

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

// Sum of s[0..done), products a[i]*b[i], complex products, in double-double.
int Sum(const double* s, int n, DoubleDouble* out, DspSimdLevel level) noexcept;
int Sum(const float* s, int n, DoubleDouble* out, DspSimdLevel level) noexcept;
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
