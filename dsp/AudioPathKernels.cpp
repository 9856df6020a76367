/*
 * Audio kernels compiled twice from one include file: once over an SSE2 lane wrapper and once over
 * an AVX2/FMA lane wrapper. Each wrapper offers the kernels the same static operations on integer,
 * float and double vectors, plus lane counts, so the kernel code is written once. The public entry
 * points choose the instance from DspSimdLevel. ExactFloatSum treats the int a kernel returns as
 * the index where its own scalar tail starts.
 */
#include "dsp/AudioPathKernels.h"
#include "dsp/TargetIsa.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace dcs::simd {

// Dekker's product: multiplying by 2^27+1 and subtracting splits each factor into a high half and
// a low half narrow enough that every partial product is exact. The second component is therefore
// the rounding error of p, and p plus that error is a*b, barring overflow.
DoubleDouble TwoProduct(double a, double b) noexcept
{
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = kSplit * a, tb = kSplit * b;
    const double ah = ta - (ta - a), bh = tb - (tb - b);
    const double al = a - ah, bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

namespace {
namespace sse2 {

// 128-bit lanes: two doubles, four floats, four 32-bit or eight 16-bit integers.
struct V {
    using I = __m128i;
    using D = __m128d;
    static constexpr int kD = 2;
    static constexpr int kI32 = 4;
    static constexpr int kI16 = 8;

    static I LoadI(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void StoreI(void* p, I v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static I Set32(std::int32_t x) { return _mm_set1_epi32(x); }
    static I Set16(std::int16_t x) { return _mm_set1_epi16(x); }
    static I Set64(std::int64_t x) { return _mm_set1_epi64x(x); }
    static I Adds16(I a, I b) { return _mm_adds_epi16(a, b); }
    static I Add32(I a, I b) { return _mm_add_epi32(a, b); }
    static I Sub32(I a, I b) { return _mm_sub_epi32(a, b); }
    static I And(I a, I b) { return _mm_and_si128(a, b); }
    static I AndNot(I a, I b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static I Or(I a, I b) { return _mm_or_si128(a, b); }
    static I Xor(I a, I b) { return _mm_xor_si128(a, b); }
    static I Srai31(I a) { return _mm_srai_epi32(a, 31); }
    static I Sra32(I a, int k) { return _mm_sra_epi32(a, _mm_cvtsi32_si128(k)); }
    static I Sll32(I a, int k) { return _mm_sll_epi32(a, _mm_cvtsi32_si128(k)); }  // k >= 32 gives 0
    static I CmpGt32(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    static I CmpEq32(I a, I b) { return _mm_cmpeq_epi32(a, b); }
    // Bitwise choice; compare results give masks whose lanes are all ones or all zeros.
    static I Select(I m, I a, I b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
    // Unsigned 32-bit min and max through the signed compare of biased lanes.
    static I GtU32(I a, I b)
    {
        // XOR with INT32_MIN flips the sign bit, so unsigned order becomes signed order:
        // 0xFFFFFFFF maps to INT32_MAX and 0 maps to INT32_MIN, so 0xFFFFFFFF > 0 holds.
        const I bias = _mm_set1_epi32(INT32_MIN);
        return _mm_cmpgt_epi32(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias));
    }
    static I MinU32(I a, I b) { return Select(GtU32(a, b), b, a); }
    static I MaxU32(I a, I b) { return Select(GtU32(a, b), a, b); }
    static I Add64(I a, I b) { return _mm_add_epi64(a, b); }
    static I Srli64By32(I a) { return _mm_srli_epi64(a, 32); }
    // Signed products of the even 32-bit lanes from the unsigned ones: each negative factor
    // adds 2^32 times the other factor to the unsigned product, taken off again mod 2^64.
    static I MulEven32(I a, I b)
    {
        const I u = _mm_mul_epu32(a, b);
        // Only the low 32 bits of fix survive the 32-bit left shift, so a 32-bit add is enough.
        // For example, with a = -1 (0xFFFFFFFF) and b = 2, u = 0x1FFFFFFFE and fix = 2, and u - (2
        // << 32) gives -2.
        const I fix = _mm_add_epi32(_mm_and_si128(_mm_srai_epi32(a, 31), b), _mm_and_si128(_mm_srai_epi32(b, 31), a));
        return _mm_sub_epi64(u, _mm_slli_epi64(fix, 32));
    }

    using F = __m128;
    static constexpr int kF = 4;
    static F Set1F(float x) { return _mm_set1_ps(x); }
    static F LoadF(const float* p) { return _mm_loadu_ps(p); }
    static F MulF(F a, F b) { return _mm_mul_ps(a, b); }
    static I CvtF(F a) { return _mm_cvtps_epi32(a); }
    static I CvttF(F a) { return _mm_cvttps_epi32(a); }
    static I CmpGeF(F a, F b) { return _mm_castps_si128(_mm_cmpge_ps(a, b)); }

    static D Set1D(double x) { return _mm_set1_pd(x); }
    static D Load(const double* p) { return _mm_loadu_pd(p); }
    static D Load(const float* p)  // two floats, widened; an unaligned 64-bit load
    {
        // Loads 8 bytes into the low half, then widens its two floats.
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    // An aligned store: p must be 16-byte aligned.
    static void StoreD(double* p, D v) { _mm_store_pd(p, v); }
    static void StoreTrunc(std::int32_t* p, D v)
    {
        // Truncates two doubles into the low two int32 lanes and writes only those 8 bytes;
        // out-of-range values give 0x80000000.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_cvttpd_epi32(v));
    }
    static D AddD(D a, D b) { return _mm_add_pd(a, b); }
    static D SubD(D a, D b) { return _mm_sub_pd(a, b); }
    static D MulD(D a, D b) { return _mm_mul_pd(a, b); }
    static D MaxD(D a, D b) { return _mm_max_pd(a, b); }
    static D MinD(D a, D b) { return _mm_min_pd(a, b); }
    // Swaps the two doubles of each pair.
    static D SwapPairs(D a) { return _mm_shuffle_pd(a, a, 1); }
    // In this wrapper these are plain adds, the same as AddD and SubD.
    static D AddM(D a, D b) { return _mm_add_pd(a, b); }
    static D SubM(D a, D b) { return _mm_sub_pd(a, b); }
    // a * b - p exactly, p = a * b rounded: Dekker's split of both factors.
    static D ProductError(D a, D b, D p)
    {
        // The same 2^27+1 split as TwoProduct, with the error terms added in the same order.
        const D k = _mm_set1_pd(134217729.0);
        const D ta = _mm_mul_pd(k, a), tb = _mm_mul_pd(k, b);
        const D ah = _mm_sub_pd(ta, _mm_sub_pd(ta, a)), bh = _mm_sub_pd(tb, _mm_sub_pd(tb, b));
        const D al = _mm_sub_pd(a, ah), bl = _mm_sub_pd(b, bh);
        const D e = _mm_add_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(ah, bh), p), _mm_mul_pd(ah, bl)), _mm_mul_pd(al, bh));
        return _mm_add_pd(e, _mm_mul_pd(al, bl));
    }
};

#include "dsp/AudioPathKernels.inc"

}  // namespace sse2
}  // namespace

// Only code between here and DCS_TARGET_END uses 256-bit and FMA intrinsics, and the entry points
// reach it only when level is Avx2.
DCS_TARGET_AVX2_FMA_BEGIN

namespace {
namespace avx2 {

// 256-bit lanes: four doubles, eight floats, eight 32-bit or sixteen 16-bit integers.
struct V {
    using I = __m256i;
    using D = __m256d;
    static constexpr int kD = 4;
    static constexpr int kI32 = 8;
    static constexpr int kI16 = 16;

    static I LoadI(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void StoreI(void* p, I v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static I Set32(std::int32_t x) { return _mm256_set1_epi32(x); }
    static I Set16(std::int16_t x) { return _mm256_set1_epi16(x); }
    static I Set64(std::int64_t x) { return _mm256_set1_epi64x(x); }
    static I Adds16(I a, I b) { return _mm256_adds_epi16(a, b); }
    static I Add32(I a, I b) { return _mm256_add_epi32(a, b); }
    static I Sub32(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I And(I a, I b) { return _mm256_and_si256(a, b); }
    static I AndNot(I a, I b) { return _mm256_andnot_si256(a, b); }
    static I Or(I a, I b) { return _mm256_or_si256(a, b); }
    static I Xor(I a, I b) { return _mm256_xor_si256(a, b); }
    static I Srai31(I a) { return _mm256_srai_epi32(a, 31); }
    static I Sra32(I a, int k) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(k)); }
    static I Sll32(I a, int k) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(k)); }
    static I CmpGt32(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    static I CmpEq32(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
    // blendv takes from its second operand where a byte's top bit is set; with full-lane compare
    // masks this matches the SSE2 Select, hence the b, a, m order.
    static I Select(I m, I a, I b) { return _mm256_blendv_epi8(b, a, m); }
    // Native unsigned min and max, so no sign bias is needed.
    static I MinU32(I a, I b) { return _mm256_min_epu32(a, b); }
    static I MaxU32(I a, I b) { return _mm256_max_epu32(a, b); }
    static I Add64(I a, I b) { return _mm256_add_epi64(a, b); }
    static I Srli64By32(I a) { return _mm256_srli_epi64(a, 32); }
    // Signed products of the even lanes directly, with no correction.
    static I MulEven32(I a, I b) { return _mm256_mul_epi32(a, b); }

    using F = __m256;
    static constexpr int kF = 8;
    static F Set1F(float x) { return _mm256_set1_ps(x); }
    static F LoadF(const float* p) { return _mm256_loadu_ps(p); }
    static F MulF(F a, F b) { return _mm256_mul_ps(a, b); }
    static I CvtF(F a) { return _mm256_cvtps_epi32(a); }
    static I CvttF(F a) { return _mm256_cvttps_epi32(a); }
    static I CmpGeF(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GE_OQ)); }

    static D Set1D(double x) { return _mm256_set1_pd(x); }
    static D Load(const double* p) { return _mm256_loadu_pd(p); }
    // Reads 16 bytes unaligned and widens four floats to four doubles.
    static D Load(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    // An aligned store: p must be 32-byte aligned.
    static void StoreD(double* p, D v) { _mm256_store_pd(p, v); }
    static void StoreTrunc(std::int32_t* p, D v)
    {
        // Writes four truncated int32 values, 16 bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(v));
    }
    static D AddD(D a, D b) { return _mm256_add_pd(a, b); }
    static D SubD(D a, D b) { return _mm256_sub_pd(a, b); }
    static D MulD(D a, D b) { return _mm256_mul_pd(a, b); }
    static D MaxD(D a, D b) { return _mm256_max_pd(a, b); }
    static D MinD(D a, D b) { return _mm256_min_pd(a, b); }
    // Immediate 0x5 takes the other element of each 128-bit pair: 1, 0, 3, 2.
    static D SwapPairs(D a) { return _mm256_permute_pd(a, 0x5); }
    // a * 1 + b and a * 1 - b: rounded once, so exactly a + b and a - b.
    static D AddM(D a, D b) { return _mm256_fmadd_pd(a, _mm256_set1_pd(1.0), b); }
    static D SubM(D a, D b) { return _mm256_fmsub_pd(a, _mm256_set1_pd(1.0), b); }
    // One rounding of a*b - p leaves the product's error exact.
    static D ProductError(D a, D b, D p) { return _mm256_fmsub_pd(a, b, p); }
};

#include "dsp/AudioPathKernels.inc"

}  // namespace avx2
}  // namespace

DCS_TARGET_END

// Each entry point runs the AVX2 instance at that level and the SSE2 one otherwise.
#define DCS_AUDIO_KERNEL(level, call) ((level) == DspSimdLevel::Avx2 ? avx2::call : sse2::call)

int AddSat16(const std::int16_t* s, std::int16_t* d, int n, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, AddSat16(s, d, n));
}

int AddSatConst16(const std::int16_t* s, std::int16_t c, std::int16_t* d, int n, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, AddSatConst16(s, c, d, n));
}

int AddSfs32(const std::int32_t* a, const std::int32_t* b, std::int32_t c, std::int32_t* d, int n, int sf,
             DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, AddSfs32(a, b, c, d, n, sf));
}

int ConvertToInt32(const double* s, std::int32_t* d, int n, bool nearest, double m, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, ConvertToInt32(s, d, n, nearest, m));
}

int ConvertToInt32(const float* s, std::int32_t* d, int n, bool nearest, double m, DspSimdLevel level) noexcept
{
    // Between the smallest normal float and 2^127, m converts to a normal finite float; any other
    // multiplier takes the double path.
    if (m >= 0x1p-126 && m <= 0x1p127)  // a normal float: eight floats per step, no widening
        return DCS_AUDIO_KERNEL(level, ConvertFloatsToInt32(s, d, n, nearest, static_cast<float>(m)));
    return DCS_AUDIO_KERNEL(level, ConvertToInt32(s, d, n, nearest, m));
}

int Max(const double* s, int n, double init, double* out, DspSimdLevel level) noexcept
{
    // The template flag picks the maximum; init is presumably folded in with the elements.
    return DCS_AUDIO_KERNEL(level, Extreme<true>(s, n, init, out));
}

int Min(const double* s, int n, double init, double* out, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, Extreme<false>(s, n, init, out));
}

int FloatSum(const float* s, int n, bool extended, FloatSums* out, DspSimdLevel level) noexcept
{
    if (extended)
        return DCS_AUDIO_KERNEL(level, FloatSum<true>(s, n, out));
    return DCS_AUDIO_KERNEL(level, FloatSum<false>(s, n, out));
}

bool ExactFloatSum(const float* s, int len, long double* total, DspSimdLevel level) noexcept
{
    // A long vector is read once, in double-double: its time is the memory's. A short one
    // is summed in double first, and again in double-double only when that was not exact.
    constexpr int kLong = 1 << 16;
    // Vectors longer than 65536 elements go straight to the double-double sum.
    bool extended = len > kLong;
    FloatSums sums;
    int i = FloatSum(s, len, extended, &sums, level);
    // A second pass pays only when the double sum was inexact but a double-double sum could be
    // exact; when neither can be, the function fails at once.
    if (!extended && !sums.Exact(false) && sums.Exact(true)) {
        extended = true;
        sums = FloatSums {};
        i = FloatSum(s, len, true, &sums, level);
    }
    if (!sums.Exact(extended))
        return false;
    std::uint32_t top = 0;
    // Scalar tail after the kernel's vector part. With the sign bit cleared, the integer order of
    // float bits is the order of magnitudes, so top ends as the largest magnitude in the tail, and
    // that feeds the bound.
    for (int j = i; j < len; ++j) {
        std::uint32_t bits;
        std::memcpy(&bits, &s[j], sizeof bits);
        bits &= 0x7FFFFFFFu;
        sums.range.Add(bits);
        top = bits > top ? bits : top;
        AddTo(sums.sum, static_cast<double>(s[j]));
    }
    sums.AddBound(sums.lanes, len - i, top);
    if (!sums.Exact(extended))
        return false;
    *total = static_cast<long double>(sums.sum.hi) + static_cast<long double>(sums.sum.lo);
    return true;
}

int Dot(const double* a, const double* b, int n, DoubleDouble* out, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, Dot(a, b, n, out));
}

int DotComplex(const double* a, const double* b, int n, DoubleDouble* re, DoubleDouble* im, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, DotComplex(a, b, n, re, im));
}

int DotInt32(const std::int32_t* a, const std::int32_t* b, int n, DotInt32Sums* sums, DspSimdLevel level) noexcept
{
    return DCS_AUDIO_KERNEL(level, DotInt32(a, b, n, sums));
}

}  // namespace dcs::simd
