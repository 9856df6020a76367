#include "dsp/spectral/FftKernels.h"

#include <immintrin.h>

#include <atomic>

#include "dsp/TargetIsa.h"
#include "dsp/spectral/FftEngine.h"

namespace dcs {

namespace {

#define DCS_KERNEL __attribute__((always_inline)) inline

// ---- one complex value per register (SSE2, every x86-64) ------------------------------

// One complex double.
struct D1 {
    using T = double;
    using C = Vps64fc;
    using One = D1;
    static constexpr int K = 1;
    __m128d v;
    DCS_KERNEL static D1 Load(const C* p) { return {_mm_loadu_pd(&p->re)}; }
    DCS_KERNEL void Store(C* p) const { _mm_storeu_pd(&p->re, v); }
    DCS_KERNEL static D1 Splat(double f) { return {_mm_set1_pd(f)}; }
    DCS_KERNEL friend D1 operator+(D1 a, D1 b) { return {_mm_add_pd(a.v, b.v)}; }
    DCS_KERNEL friend D1 operator-(D1 a, D1 b) { return {_mm_sub_pd(a.v, b.v)}; }
    DCS_KERNEL friend D1 operator*(D1 a, D1 b) { return {_mm_mul_pd(a.v, b.v)}; }
    DCS_KERNEL static __m128d SignLo() { return _mm_set_pd(0.0, -0.0); }
    DCS_KERNEL static __m128d SignHi() { return _mm_set_pd(-0.0, 0.0); }
    template <bool Inv> DCS_KERNEL static D1 Rot(D1 a)
    {
        return {_mm_xor_pd(_mm_shuffle_pd(a.v, a.v, 1), Inv ? SignLo() : SignHi())};
    }
    DCS_KERNEL static D1 Conj(D1 a) { return {_mm_xor_pd(a.v, SignHi())}; }
    DCS_KERNEL static D1 Reverse(D1 a) { return a; }
    DCS_KERNEL static void Transpose(D1*) {}
    DCS_KERNEL static D1 Blend0(D1, D1 b) { return b; }
    struct W {
        __m128d re, im;
    };
    DCS_KERNEL static W Spread(D1 w) { return {_mm_unpacklo_pd(w.v, w.v), _mm_unpackhi_pd(w.v, w.v)}; }
    DCS_KERNEL static W Bcast(const C* w) { return Spread(Load(w)); }
    DCS_KERNEL static W Gather(const C* w, std::int64_t) { return Bcast(w); }
    template <bool Inv> DCS_KERNEL static D1 Mul(D1 a, W w)
    {
        const __m128d cross = _mm_mul_pd(_mm_shuffle_pd(a.v, a.v, 1), w.im);
        return {_mm_add_pd(_mm_mul_pd(a.v, w.re), _mm_xor_pd(cross, Inv ? SignHi() : SignLo()))};
    }
};

// A complex float's 8 bytes, from an address only 4-byte aligned.
DCS_KERNEL __m128i Load64(const Vps32fc* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Complex floats in an SSE register: K = 2 fills it, K = 1 uses its low half.
template <int KK> struct FS {
    using T = float;
    using C = Vps32fc;
    using One = FS<1>;
    static constexpr int K = KK;
    __m128 v;
    DCS_KERNEL static FS Load(const C* p)
    {
        if constexpr (K == 2)
            return {_mm_loadu_ps(&p->re)};
        else
            return {_mm_castsi128_ps(Load64(p))};
    }
    DCS_KERNEL void Store(C* p) const
    {
        if constexpr (K == 2)
            _mm_storeu_ps(&p->re, v);
        else
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    }
    DCS_KERNEL static FS Splat(float f) { return {_mm_set1_ps(f)}; }
    DCS_KERNEL friend FS operator+(FS a, FS b) { return {_mm_add_ps(a.v, b.v)}; }
    DCS_KERNEL friend FS operator-(FS a, FS b) { return {_mm_sub_ps(a.v, b.v)}; }
    DCS_KERNEL friend FS operator*(FS a, FS b) { return {_mm_mul_ps(a.v, b.v)}; }
    DCS_KERNEL static __m128 SignLo() { return _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f); }
    DCS_KERNEL static __m128 SignHi() { return _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f); }
    DCS_KERNEL static __m128 Swap(__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
    template <bool Inv> DCS_KERNEL static FS Rot(FS a) { return {_mm_xor_ps(Swap(a.v), Inv ? SignLo() : SignHi())}; }
    DCS_KERNEL static FS Conj(FS a) { return {_mm_xor_ps(a.v, SignHi())}; }
    DCS_KERNEL static FS Reverse(FS a)
    {
        if constexpr (K == 2)
            return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 0, 3, 2))};
        else
            return a;
    }
    DCS_KERNEL static void Transpose(FS* u)
    {
        if constexpr (K == 2) {
            const __m128 a = u[0].v, b = u[1].v;
            u[0].v = _mm_movelh_ps(a, b);
            u[1].v = _mm_movehl_ps(b, a);
        }
    }
    DCS_KERNEL static FS Blend0(FS a, FS b)
    {
        if constexpr (K == 2)
            return {_mm_shuffle_ps(b.v, a.v, _MM_SHUFFLE(3, 2, 1, 0))};
        else
            return b;
    }
    struct W {
        __m128 re, im;
    };
    DCS_KERNEL static W Spread(FS w)
    {
        return {_mm_shuffle_ps(w.v, w.v, _MM_SHUFFLE(2, 2, 0, 0)), _mm_shuffle_ps(w.v, w.v, _MM_SHUFFLE(3, 3, 1, 1))};
    }
    DCS_KERNEL static W Bcast(const C* w)
    {
        const __m128i v = Load64(w);
        return Spread({_mm_castsi128_ps(_mm_unpacklo_epi64(v, v))});
    }
    DCS_KERNEL static W Gather(const C* w, std::int64_t stride)
    {
        if constexpr (K == 2) {
            return Spread({_mm_castsi128_ps(_mm_unpacklo_epi64(Load64(w), Load64(w + stride)))});
        } else {
            return Bcast(w);
        }
    }
    template <bool Inv> DCS_KERNEL static FS Mul(FS a, W w)
    {
        const __m128 cross = _mm_mul_ps(Swap(a.v), w.im);
        return {_mm_add_ps(_mm_mul_ps(a.v, w.re), _mm_xor_ps(cross, Inv ? SignHi() : SignLo()))};
    }
};

// The twiddles of the radix-4 passes laid out as the kernels of K complex values per
// vector multiply by them, so that a pass loads them instead of gathering and spreading
// table entries. The pass of block size L (8 <= L <= a quarter of the largest leaf)
// starts at 12·(L - 8) scalars; per K neighbouring j it holds, for w^j, w^2j and w^3j of
// the 4L-th roots, the real parts, each twice (one per scalar of a lane), then the
// imaginary parts likewise. The pass of block L reads entry j·nk/(4L) of a leaf table
// of nk points, which is the same value for every nk: one set serves every leaf.
template <class T, int K> class LaneTwiddles {
public:
    static constexpr int kLeafOrder = FftTraits<T>::kLeafMaxOrder;
    static constexpr std::int64_t kMaxL = (std::int64_t {1} << kLeafOrder) / 4;

    LaneTwiddles() noexcept
    {
        using C = typename FftTraits<T>::Complex;
        T sine[kMaxL + 1];
        C table[3 * (kMaxL + 1)];
        dspFFTSineTable<T>(kLeafOrder, sine);
        dspFFTRadix4Table<T>(kLeafOrder, sine, kLeafOrder, table);
        for (std::int64_t L = 8; L <= kMaxL; L *= 2) {
            T* pass = values_ + 12 * (L - 8);
            const std::int64_t step = kMaxL / L;
            for (std::int64_t j = 0; j < L; ++j)
                for (int i = 0; i < 3; ++i) {
                    const C w = table[3 * (j * step) + i];
                    T* lane = pass + 12 * (j - j % K) + 4 * K * i + 2 * (j % K);
                    lane[0] = lane[1] = w.re;
                    lane[2 * K] = lane[2 * K + 1] = w.im;
                }
        }
        const std::int64_t entries[11][2] = {{kMaxL / 4, 0},  {kMaxL / 4, 1},  {kMaxL / 4, 2},    {kMaxL / 2, 0},
                                             {kMaxL / 2, 1},  {kMaxL / 2, 2},  {3 * kMaxL / 4, 0}, {3 * kMaxL / 4, 1},
                                             {3 * kMaxL / 4, 2}, {kMaxL / 2, 0}, {kMaxL / 2, 2}};
        for (int e = 0; e < 11; ++e) {
            const C w = table[3 * entries[e][0] + entries[e][1]];
            for (int l = 0; l < 2 * K; ++l) {
                splats_[4 * K * e + l] = w.re;
                splats_[4 * K * e + 2 * K + l] = w.im;
            }
        }
    }
    const T* Pass(std::int64_t L) const noexcept { return values_ + 12 * (L - 8); }
    const T* Splats() const noexcept { return splats_; }

private:
    alignas(64) T values_[12 * (2 * kMaxL - 8)];
    // The fused first passes' twiddles in every lane, each as a real and an imaginary
    // vector: w^(i+1)j of the 16th roots for j = 1..3, i = 0..2, then w and w^3 of the 8th.
    alignas(64) T splats_[11 * 4 * K];
};

template <class T, int K> const LaneTwiddles<T, K>& Lanes() noexcept
{
    static const LaneTwiddles<T, K> twiddles;
    return twiddles;
}

template <class T, int K> const T* LanePass(std::int64_t L) noexcept { return Lanes<T, K>().Pass(L); }
template <class T, int K> const T* LaneSplats() noexcept { return Lanes<T, K>().Splats(); }

namespace sse2 {
using VD = D1;
using VF = FS<2>;
#include "dsp/spectral/FftKernelsBody.inc"
constexpr FftFastKernels<double> k64 = MakeKernels<VD>();
constexpr FftFastKernels<float> k32 = MakeKernels<VF>();
}  // namespace sse2

DCS_TARGET_AVX_BEGIN
namespace avx {
#define DCS_FFT_FMA 0
#include "dsp/spectral/FftKernelsWide.inc"
}  // namespace avx
DCS_TARGET_END

DCS_TARGET_AVX2_FMA_BEGIN
namespace fma {
#define DCS_FFT_FMA 1
#include "dsp/spectral/FftKernelsWide.inc"
}  // namespace fma
DCS_TARGET_END

bool Supports(FftKernelPath path)
{
    switch (path) {
    case FftKernelPath::Reference:
    case FftKernelPath::Sse2: return true;
    case FftKernelPath::Avx: return __builtin_cpu_supports("avx");
    case FftKernelPath::AvxFma: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }
    return false;
}

std::atomic<FftKernelPath>& Path()
{
    static std::atomic<FftKernelPath> path {FftBestKernelPath()};
    return path;
}

// The kernels of the path in use out of the three sets, null on the reference path.
template <class T>
const FftFastKernels<T>* ForPath(const FftFastKernels<T>& onSse2, const FftFastKernels<T>& onAvx,
                                 const FftFastKernels<T>& onFma)
{
    switch (Path().load(std::memory_order_relaxed)) {
    case FftKernelPath::Reference: return nullptr;
    case FftKernelPath::Sse2: return &onSse2;
    case FftKernelPath::Avx: return &onAvx;
    case FftKernelPath::AvxFma: return &onFma;
    }
    return nullptr;
}

}  // namespace

FftKernelPath FftBestKernelPath() noexcept
{
    if (Supports(FftKernelPath::AvxFma))
        return FftKernelPath::AvxFma;
    return Supports(FftKernelPath::Avx) ? FftKernelPath::Avx : FftKernelPath::Sse2;
}

bool FftForceKernelPath(FftKernelPath path) noexcept
{
    if (!Supports(path))
        return false;
    Path().store(path, std::memory_order_relaxed);
    return true;
}

template <> const FftFastKernels<double>* FftFast<double>() noexcept
{
    return ForPath(sse2::k64, avx::k64, fma::k64);
}

template <> const FftFastKernels<float>* FftFast<float>() noexcept { return ForPath(sse2::k32, avx::k32, fma::k32); }

}  // namespace dcs
