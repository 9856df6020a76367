// The audio path's vector entries (saturating adds, float-to-int conversions, sums, means,
// extrema, dot products) against two peers measured in the same run:
//   - a hand-written AVX2 loop doing the same job at 4096 elements (only on CPUs with AVX2),
//   - memcpy of the bytes the entry reads, at 4M elements (the memory-bandwidth bound).
// After the run it prints, per entry, entry/AVX2 at 4096 (target <= 2) and entry/memcpy at
// 4M (target <= 2, i.e. at least half of memcpy's bandwidth). "Scalar" rows run the entry
// with the SIMD kernels switched off: the loops the entries had before.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "dsp/DspSimd.h"
#include "dsp/FloatEntries.h"
#include "dsp/IntegerEntries.h"
#include "dsp/IntegerVectorEntries.h"
#include "dsp/SignalGenerationEntries.h"
#include "dsp/SignalMiscEntries.h"
#include "dsp/StatisticsEntries.h"

namespace {

// Iteration count for the rows compared against the hand-written AVX2 loops. Each vector loop
// steps by 4, 8 or 16 elements, all of which divide 4096, so the vector part covers the whole
// range.
constexpr int kSmall = 4096;
// 4 << 20 = 4,194,304 elements, the size of the bandwidth rows; at up to 32 bytes an element one
// run streams up to 128 MiB per buffer.
constexpr int kLarge = 4 << 20;

// Two sources and a destination of kLarge elements of up to 32 bytes (the memcpy peer of
// the complex dot product copies both its sources' bytes), 64-byte aligned, every page
// written, filled with values that keep every entry in its normal range (and the
// saturating adds saturating now and then).
struct Buffers {
    // kLarge elements of 32 bytes plus 64 makes 134,217,792 bytes, a multiple of 64 as
    // std::aligned_alloc requires when the alignment is 64.
    static constexpr std::size_t kBytes = std::size_t {kLarge} * 32 + 64;
    unsigned char* a = static_cast<unsigned char*>(std::aligned_alloc(64, kBytes));
    unsigned char* b = static_cast<unsigned char*>(std::aligned_alloc(64, kBytes));
    unsigned char* d = static_cast<unsigned char*>(std::aligned_alloc(64, kBytes));
    Buffers()
    {
        // Writing every byte here makes the kernel back all pages now, so the first-touch page
        // faults happen before any timed loop.
        std::memset(a, 1, kBytes);
        std::memset(b, 1, kBytes);
        std::mt19937 rng(7);
        // Only the first 2 * kLarge int16 values (16 MiB) get random contents; the rest of each
        // buffer keeps the byte 1 from the memset.
        auto* a16 = reinterpret_cast<std::int16_t*>(a);
        auto* b16 = reinterpret_cast<std::int16_t*>(b);
        for (int i = 0; i < 2 * kLarge; ++i) {
            // Full-range int16 values, so a sum of two of them often passes 32767 or -32768 and
            // exercises the saturation paths.
            a16[i] = static_cast<std::int16_t>(rng());
            b16[i] = static_cast<std::int16_t>(rng() >> 2);
        }
        // d starts as a copy of a, so in-place entries that read d see the same random data, and
        // d's pages are already touched.
        std::memcpy(d, a, kBytes);
    }
    // Typed views over the same raw bytes: one buffer is read as int16, int32, float or double
    // depending on the case.
    template <class T> T* A() const { return reinterpret_cast<T*>(a); }
    template <class T> T* B() const { return reinterpret_cast<T*>(b); }
    template <class T> T* D() const { return reinterpret_cast<T*>(d); }
    // Overwrites the first 2 * kLarge doubles (64 MiB) of a and b from a fixed seed, so every run
    // sees the same values.
    void FillReal()  // doubles in [-1, 1) in a and b; floats in [-1e4, 1e4) after them
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int i = 0; i < 2 * kLarge; ++i) {
            A<double>()[i] = u(rng);
            B<double>()[i] = u(rng);
        }
    }
};

// Built on the first call and then shared by every integer case and by all the memcpy rows.
Buffers& Buf()
{
    static Buffers b;
    return b;
}

// A separate set of buffers, so the doubles do not overwrite the int16 contents that Buf() holds;
// a function-local static, so it is initialised once, on the first call.
Buffers& RealBuf()
{
    static Buffers b = [] {
        Buffers r;
        r.FillReal();
        return r;
    }();
    return b;
}

// Float view of the real buffers: the upper half holds floats made from the doubles.
float* Floats(const Buffers& r, bool second)
{
    // Built once, from the buffers given on the first call; later calls ignore r. Scaling by 1e4
    // gives floats in [-1e4, 1e4), well inside the int32 range.
    static std::vector<float> fa, fb;
    if (fa.empty()) {
        fa.resize(kLarge);
        fb.resize(kLarge);
        for (int i = 0; i < kLarge; ++i) {
            fa[i] = static_cast<float>(r.A<double>()[i] * 1e4);
            fb[i] = static_cast<float>(r.B<double>()[i] * 1e4);
        }
    }
    return second ? fb.data() : fa.data();
}

// ---- hand-written AVX2 loops ---------------------------------------------------------

#define AVX2_FN __attribute__((target("avx2,fma"), noinline))

// Sixteen int16 lanes per 256-bit step. The scalar tail clamps by hand: 30000 + 10000 = 40000
// stores 32767, as _mm256_adds_epi16 would.
AVX2_FN void HandAdd16(const std::int16_t* s, std::int16_t* d, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epi16(x, y));
    }
    for (; i < n; ++i) {
        const int v = s[i] + d[i];
        d[i] = static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
}

// Adds the broadcast constant v to 16 lanes per step; only whole groups of 16 are processed.
AVX2_FN void HandAddC16(const std::int16_t* s, std::int16_t v, std::int16_t* d, int n)
{
    const __m256i c = _mm256_set1_epi16(v);
    for (int i = 0; i + 16 <= n; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_adds_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), c));
}

// Saturating 32-bit add: an overflow is where both operands have the sign the sum lacks.
AVX2_FN __m256i AddSat32(__m256i x, __m256i y)
{
    // Wrapping sum: INT32_MAX + 1 gives INT32_MIN here.
    const __m256i s = _mm256_add_epi32(x, y);
    // The sign bit is set only where x and y share a sign (x ^ y has sign 0) and s differs from x.
    // For x = INT32_MAX, y = 1 both conditions hold.
    const __m256i ovf = _mm256_andnot_si256(_mm256_xor_si256(x, y), _mm256_xor_si256(x, s));
    // The saturation value follows x's sign: x >= 0 gives 0 ^ INT32_MAX = INT32_MAX, and x < 0
    // gives -1 ^ INT32_MAX = INT32_MIN.
    const __m256i lim = _mm256_xor_si256(_mm256_srai_epi32(x, 31), _mm256_set1_epi32(INT32_MAX));
    // The arithmetic shift spreads each overflow sign bit across its lane, so the byte-wise blend
    // swaps whole 32-bit lanes.
    return _mm256_blendv_epi8(s, lim, _mm256_srai_epi32(ovf, 31));
}

AVX2_FN void HandAdd32(const std::int32_t* s, std::int32_t* d, int n)
{
    for (int i = 0; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // AddSat32 takes its limit from its first operand, here d. An overflow needs both operands
        // to have the same sign, so the order does not change the result.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), AddSat32(y, x));
    }
}

AVX2_FN void HandAddC32(const std::int32_t* s, std::int32_t v, std::int32_t* d, int n)
{
    const __m256i c = _mm256_set1_epi32(v);
    for (int i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            AddSat32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), c));
}

// (a + b) / 2 rounded half to even, never saturating: (a >> 1) + (b >> 1) + carry.
AVX2_FN void HandAdd32Sf1(const std::int32_t* s, std::int32_t* d, int n)
{
    const __m256i one = _mm256_set1_epi32(1);
    for (int i = 0; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // Halving each operand before adding keeps the sum inside int32 even for INT32_MAX +
        // INT32_MAX; the two lost low bits are put back below.
        const __m256i h = _mm256_add_epi32(_mm256_srai_epi32(x, 1), _mm256_srai_epi32(y, 1));
        // both is 1 when both operands are odd, the carry from the two dropped halves. For 3 + 5:
        // h = 1 + 2 = 3, q = 4.
        const __m256i both = _mm256_and_si256(_mm256_and_si256(x, y), one);
        const __m256i odd = _mm256_and_si256(_mm256_xor_si256(x, y), one);
        const __m256i q = _mm256_add_epi32(h, both);
        // When exactly one operand is odd the true result ends in .5, and adding q's low bit
        // rounds it to even. 3 + 4 gives q = 3 and stores 4; 1 + 4 gives q = 2 and stores 2.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi32(q, _mm256_and_si256(odd, q)));
    }
}

AVX2_FN void HandCvt32f(const float* s, std::int32_t* d, int n)
{
    // 2147483520 is 2^31 - 128, the largest float below 2^31. Clamping to it keeps every input
    // inside int32 before the conversion, which uses the current rounding mode (round to nearest
    // by default).
    const __m256 hi = _mm256_set1_ps(2147483520.0f), lo = _mm256_set1_ps(-2147483648.0f);
    for (int i = 0; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_max_ps(_mm256_min_ps(_mm256_loadu_ps(s + i), hi), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_cvtps_epi32(x));
    }
}

AVX2_FN void HandCvt64f(const double* s, std::int32_t* d, int n, double m)
{
    // m scales each input before the clamp; the sf-20 case passes 2^20 = 1048576, so an input of
    // 0.5 becomes 524288. Both limits are int32 extremes that are exact in double.
    const __m256d hi = _mm256_set1_pd(2147483647.0), lo = _mm256_set1_pd(-2147483648.0), k = _mm256_set1_pd(m);
    for (int i = 0; i + 4 <= n; i += 4) {
        const __m256d x = _mm256_max_pd(_mm256_min_pd(_mm256_mul_pd(_mm256_loadu_pd(s + i), k), hi), lo);
        // Four doubles convert to four int32 values, only 128 bits, hence the narrower store.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm256_cvtpd_epi32(x));
    }
}

AVX2_FN double HandSum64(const double* s, int n)
{
    // Four independent accumulators let successive adds overlap instead of each waiting on the
    // previous one. The summation order therefore differs from a serial loop, and the last bits of
    // the result can differ too.
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (int i = 0; i + 16 <= n; i += 16) {
        a0 = _mm256_add_pd(a0, _mm256_loadu_pd(s + i));
        a1 = _mm256_add_pd(a1, _mm256_loadu_pd(s + i + 4));
        a2 = _mm256_add_pd(a2, _mm256_loadu_pd(s + i + 8));
        a3 = _mm256_add_pd(a3, _mm256_loadu_pd(s + i + 12));
    }
    const __m256d t = _mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3));
    double r[4];
    _mm256_storeu_pd(r, t);
    return (r[0] + r[1]) + (r[2] + r[3]);
}

AVX2_FN float HandSum32(const float* s, int n)
{
    // Each group of four floats is widened to double before it is added, so the sum accumulates in
    // double precision and is rounded to float only on return.
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (int i = 0; i + 16 <= n; i += 16) {
        a0 = _mm256_add_pd(a0, _mm256_cvtps_pd(_mm_loadu_ps(s + i)));
        a1 = _mm256_add_pd(a1, _mm256_cvtps_pd(_mm_loadu_ps(s + i + 4)));
        a2 = _mm256_add_pd(a2, _mm256_cvtps_pd(_mm_loadu_ps(s + i + 8)));
        a3 = _mm256_add_pd(a3, _mm256_cvtps_pd(_mm_loadu_ps(s + i + 12)));
    }
    double r[4];
    _mm256_storeu_pd(r, _mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3)));
    return static_cast<float>((r[0] + r[1]) + (r[2] + r[3]));
}

AVX2_FN double HandMax64(const double* s, int n)
{
    // Seeding with s[0] requires n >= 1; s[0] is also among the loaded values, so the seed never
    // changes the result.
    __m256d m0 = _mm256_set1_pd(s[0]), m1 = m0;
    for (int i = 0; i + 8 <= n; i += 8) {
        m0 = _mm256_max_pd(_mm256_loadu_pd(s + i), m0);
        m1 = _mm256_max_pd(_mm256_loadu_pd(s + i + 4), m1);
    }
    double r[4];
    _mm256_storeu_pd(r, _mm256_max_pd(m0, m1));
    return std::fmax(std::fmax(r[0], r[1]), std::fmax(r[2], r[3]));
}

AVX2_FN double HandMin64(const double* s, int n)
{
    __m256d m0 = _mm256_set1_pd(s[0]), m1 = m0;
    for (int i = 0; i + 8 <= n; i += 8) {
        m0 = _mm256_min_pd(_mm256_loadu_pd(s + i), m0);
        m1 = _mm256_min_pd(_mm256_loadu_pd(s + i + 4), m1);
    }
    double r[4];
    _mm256_storeu_pd(r, _mm256_min_pd(m0, m1));
    return std::fmin(std::fmin(r[0], r[1]), std::fmin(r[2], r[3]));
}

AVX2_FN double HandDot64(const double* a, const double* b, int n)
{
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    for (int i = 0; i + 16 <= n; i += 16) {
        // Each fused multiply-add rounds once, so a result can differ in its last bit from a
        // separate multiply followed by an add.
        a0 = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i), a0);
        a1 = _mm256_fmadd_pd(_mm256_loadu_pd(a + i + 4), _mm256_loadu_pd(b + i + 4), a1);
        a2 = _mm256_fmadd_pd(_mm256_loadu_pd(a + i + 8), _mm256_loadu_pd(b + i + 8), a2);
        a3 = _mm256_fmadd_pd(_mm256_loadu_pd(a + i + 12), _mm256_loadu_pd(b + i + 12), a3);
    }
    double r[4];
    _mm256_storeu_pd(r, _mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3)));
    return (r[0] + r[1]) + (r[2] + r[3]);
}

// Complex dot product without conjugation: lanes (re, im) of a times (re, im) of b.
AVX2_FN void HandDot64fc(const double* a, const double* b, int n, double* out)
{
    __m256d rr = _mm256_setzero_pd(), ri = rr;
    // n counts complex values; each step reads two of them, four doubles, from each array.
    for (int i = 0; i + 2 <= n; i += 2) {
        const __m256d x = _mm256_loadu_pd(a + 2 * i), y = _mm256_loadu_pd(b + 2 * i);
        rr = _mm256_fmadd_pd(x, y, rr);                          // ar*br, ai*bi
        // Control 0x5 swaps the pair of doubles in each 128-bit half of y, turning (br, bi) into
        // (bi, br).
        ri = _mm256_fmadd_pd(x, _mm256_permute_pd(y, 0x5), ri);  // ar*bi, ai*br
    }
    double r[4], q[4];
    _mm256_storeu_pd(r, rr);
    _mm256_storeu_pd(q, ri);
    // The rr lanes hold ar*br and ai*bi for two values: the real part is lanes 0 and 2 minus lanes
    // 1 and 3.
    out[0] = (r[0] + r[2]) - (r[1] + r[3]);
    // All four ri lanes are ar*bi or ai*br, so their sum is the imaginary part.
    out[1] = (q[0] + q[2]) + (q[1] + q[3]);
}

AVX2_FN std::int64_t HandDot32s(const std::int32_t* a, const std::int32_t* b, int n)
{
    __m256i s0 = _mm256_setzero_si256(), s1 = s0;
    for (int i = 0; i + 8 <= n; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // _mm256_mul_epi32 multiplies the signed low 32 bits of each 64-bit lane, so this line
        // covers elements 0, 2, 4 and 6 with full 64-bit products.
        s0 = _mm256_add_epi64(s0, _mm256_mul_epi32(x, y));
        // Shifting each 64-bit lane right by 32 moves elements 1, 3, 5 and 7 into the low halves
        // for the same multiply.
        s1 = _mm256_add_epi64(s1, _mm256_mul_epi32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(y, 32)));
    }
    std::int64_t r[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r), _mm256_add_epi64(s0, s1));
    return r[0] + r[1] + r[2] + r[3];
}

// ---- the cases ----------------------------------------------------------------------

struct Case {
    std::string name;
    // The memcpy peer copies readBytes * kLarge bytes; for Sum_64f that is 8 * 4,194,304 =
    // 33,554,432.
    std::size_t readBytes;  // per element
    // Both take the element count; entry calls the library and hand runs the AVX2 loop, on the
    // same data.
    std::function<void(int)> entry;
    std::function<void(int)> hand;
};

std::vector<Case> Cases()
{
    using namespace dcs;
    Buffers& i = Buf();
    Buffers& r = RealBuf();
    auto* s16 = i.A<std::int16_t>();
    auto* d16 = i.D<std::int16_t>();
    auto* s32 = i.A<std::int32_t>();
    auto* b32 = i.B<std::int32_t>();
    auto* d32 = i.D<std::int32_t>();
    const double* x = r.A<double>();
    const double* y = r.B<double>();
    const float* f = Floats(r, false);
    // These are statics, so the [=] lambdas refer to them without capturing them, and the results
    // stored in them stay observable after each call.
    static double sink;
    static Vps64fc csink;
    static std::int32_t isink;
    static float fsink;
    // The doubles seen as complex values for the 64fc entry; HandDot64fc reads the same memory as
    // plain doubles.
    const auto* cx = reinterpret_cast<const Vps64fc*>(x);
    const auto* cy = reinterpret_cast<const Vps64fc*>(y);
    // Each case pairs an entry with a hand loop doing the same job. The AddC_32s_ISfs peer reads
    // and writes d32, like the in-place entry, and the DotProd_32s_Sfs peer shifts its 64-bit sum
    // right by 20 to match that entry's factor of 20.
    return {
        {"Add_16s_I", 4, [=](int n) { vpsAdd_16s_I(s16, d16, n); }, [=](int n) { HandAdd16(s16, d16, n); }},
        // Already written for the auto-vectoriser; here to show they need no kernel.
        {"AddC_16s_Sfs/sf0", 2, [=](int n) { vpsAddC_16s_Sfs(s16, 1000, d16, n, 0); },
         [=](int n) { HandAddC16(s16, 1000, d16, n); }},
        {"vpiAdd_16s_C1IRSfs/sf0", 4,
         [=](int n) {
             // A single row of n elements, so the work matches Add_16s_I and the case shares its
             // hand peer.
             vpiAdd_16s_C1IRSfs(s16, 2 * n, d16, 2 * n, VpiSize {n, 1}, 0);
         },
         [=](int n) { HandAdd16(s16, d16, n); }},
        {"Add_32s_ISfs/sf0", 8, [=](int n) { vpsAdd_32s_ISfs(s32, d32, n, 0); },
         [=](int n) { HandAdd32(s32, d32, n); }},
        {"Add_32s_ISfs/sf1", 8, [=](int n) { vpsAdd_32s_ISfs(s32, d32, n, 1); },
         [=](int n) { HandAdd32Sf1(s32, d32, n); }},
        {"AddC_32s_ISfs/sf0", 4, [=](int n) { vpsAddC_32s_ISfs(12345, d32, n, 0); },
         [=](int n) { HandAddC32(d32, 12345, d32, n); }},
        {"AddC_32s_Sfs/sf0", 4, [=](int n) { vpsAddC_32s_Sfs(s32, -99, d32, n, 0); },
         [=](int n) { HandAddC32(s32, -99, d32, n); }},
        {"Convert_32f32s_Sfs/near", 4, [=](int n) { vpsConvert_32f32s_Sfs(f, d32, n, 1, 0); },
         [=](int n) { HandCvt32f(f, d32, n); }},
        {"Convert_32f32s_Sfs/trunc_sf-3", 4, [=](int n) { vpsConvert_32f32s_Sfs(f, d32, n, 0, -3); },
         [=](int n) { HandCvt32f(f, d32, n); }},
        {"Convert_64f32s_Sfs/near_sf-20", 8, [=](int n) { vpsConvert_64f32s_Sfs(x, d32, n, 1, -20); },
         [=](int n) { HandCvt64f(x, d32, n, 1048576.0); }},
        {"Sum_64f", 8, [=](int n) { vpsSum_64f(x, n, &sink); }, [=](int n) { sink = HandSum64(x, n); }},
        {"Mean_64f", 8, [=](int n) { vpsMean_64f(x, n, &sink); }, [=](int n) { sink = HandSum64(x, n) / n; }},
        {"Sum_32f", 4, [=](int n) { vpsSum_32f(f, n, &fsink, 0); }, [=](int n) { fsink = HandSum32(f, n); }},
        {"Mean_32f", 4, [=](int n) { vpsMean_32f(f, n, &fsink, 0); },
         [=](int n) { fsink = HandSum32(f, n) / static_cast<float>(n); }},
        {"Max_64f", 8, [=](int n) { vpsMax_64f(x, n, &sink); }, [=](int n) { sink = HandMax64(x, n); }},
        {"Min_64f", 8, [=](int n) { vpsMin_64f(x, n, &sink); }, [=](int n) { sink = HandMin64(x, n); }},
        {"DotProd_64f", 16, [=](int n) { vpsDotProd_64f(x, y, n, &sink); }, [=](int n) { sink = HandDot64(x, y, n); }},
        {"DotProd_64fc", 32, [=](int n) { vpsDotProd_64fc(cx, cy, n, &csink); },
         [=](int n) { HandDot64fc(x, y, n, &csink.re); }},
        {"DotProd_32s_Sfs", 8, [=](int n) { vpsDotProd_32s_Sfs(s32, b32, n, &isink, 20); },
         [=](int n) { isink = static_cast<std::int32_t>(HandDot32s(s32, b32, n) >> 20); }},
    };
}

void Register()
{
    // Each AVX2_FN function is compiled for both avx2 and fma. Without both features the Avx2 rows
    // are not registered, and their ratios print as NaN.
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // Static so the Case objects outlive Register: the lambdas keep pointers to them and run only
    // later, inside RunSpecifiedBenchmarks.
    static std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        const Case* p = &c;
        benchmark::RegisterBenchmark(("Entry/" + c.name + "/4096").c_str(), [p](benchmark::State& st) {
            for (auto _ : st) {
                p->entry(kSmall);
                // ClobberMemory makes the compiler treat all memory as read and written, so each
                // call's stores cannot be dropped or merged across iterations.
                benchmark::ClobberMemory();
            }
        });
        benchmark::RegisterBenchmark(("Scalar/" + c.name + "/4096").c_str(), [p](benchmark::State& st) {
            // Switches to the scalar kernels for this row only and restores the previous level
            // afterwards, so the Entry rows that follow keep their SIMD kernels.
            const dcs::DspSimdLevel was = dcs::DspSetSimdLevel(dcs::DspSimdLevel::Scalar);
            for (auto _ : st) {
                p->entry(kSmall);
                benchmark::ClobberMemory();
            }
            dcs::DspSetSimdLevel(was);
        });
        if (avx2)
            benchmark::RegisterBenchmark(("Avx2/" + c.name + "/4096").c_str(), [p](benchmark::State& st) {
                for (auto _ : st) {
                    p->hand(kSmall);
                    benchmark::ClobberMemory();
                }
            });
        benchmark::RegisterBenchmark(("Entry/" + c.name + "/4M").c_str(), [p](benchmark::State& st) {
            for (auto _ : st) {
                p->entry(kLarge);
                benchmark::ClobberMemory();
            }
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Scalar/" + c.name + "/4M").c_str(), [p](benchmark::State& st) {
            const dcs::DspSimdLevel was = dcs::DspSetSimdLevel(dcs::DspSimdLevel::Scalar);
            for (auto _ : st) {
                p->entry(kLarge);
                benchmark::ClobberMemory();
            }
            dcs::DspSetSimdLevel(was);
        })->Unit(benchmark::kMicrosecond);
        // Computed here so the lambda captures a plain byte count rather than the Case.
        const std::size_t bytes = c.readBytes * kLarge;
        benchmark::RegisterBenchmark(("Memcpy/" + c.name + "/4M").c_str(), [bytes](benchmark::State& st) {
            Buffers& b = Buf();
            for (auto _ : st) {
                // Always copies between the integer buffers, whatever the case; only the byte
                // count follows the case.
                std::memcpy(b.d, b.a, bytes);
                benchmark::ClobberMemory();
            }
        })->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Initialize takes the library's own flags (filters, repetitions) out of argv before the
    // benchmarks are registered.
    benchmark::Initialize(&argc, argv);
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU-time ratios (medians when repeated); targets: entry/avx2 <= 2 at 4096, entry/memcpy <= 2 "
                "at 4M\n%-32s %12s %12s %13s %13s\n",
                "entry", "entry/avx2", "scalar/avx2", "entry/memcpy", "scalar/memcpy");
    // A fresh Cases() supplies only the names here; the buffers behind it are statics that are
    // already filled.
    for (const Case& c : Cases()) {
        const double* e = reporter.Time("Entry/" + c.name + "/4096");
        const double* s = reporter.Time("Scalar/" + c.name + "/4096");
        const double* h = reporter.Time("Avx2/" + c.name + "/4096");
        const double* eL = reporter.Time("Entry/" + c.name + "/4M");
        const double* sL = reporter.Time("Scalar/" + c.name + "/4M");
        const double* m = reporter.Time("Memcpy/" + c.name + "/4M");
        // NaN when either time is null (a row that did not run, such as Avx2 on a CPU without it)
        // or when the denominator is not positive.
        auto ratio = [](const double* p, const double* q) { return p && q && *q > 0 ? *p / *q : NAN; };
        std::printf("%-32s %12.2f %12.2f %13.2f %13.2f\n", c.name.c_str(), ratio(e, h), ratio(s, h), ratio(eL, m),
                    ratio(sL, m));
    }
    benchmark::Shutdown();
    return 0;
}
