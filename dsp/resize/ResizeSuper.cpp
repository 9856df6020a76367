#include "dsp/resize/ResizeSuper.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dsp/DspCore.h"
#include "dsp/resize/ResizeChecksInternal.h"
#include "dsp/resize/ResizeSimdInternal.h"

namespace dcs {

namespace {

constexpr long double kEps = kResizeEpsilon;

// The units (rows or columns) of consecutive boxes of size L with their weights: whole
// units weigh 1, the partial ones at a fractional box's ends their overlap; pieces of
// 1e-7 or less are dropped. W is the precision the trailing weight is kept in.
template <class W> class BoxWalk {
public:
    BoxWalk(long double size, bool fractional) noexcept
        : size_(size), whole_(static_cast<long long>(size)), fractional_(fractional)
    {
    }

    // take(unit, weight, isWhole) for every unit of box k; boxes come in order from 0.
    template <class Take> void Box(long long k, Take&& take)
    {
        if (!fractional_) {
            for (long long u = k * whole_; u < (k + 1) * whole_; ++u)
                take(u, 1.0L, true);
            return;
        }
        if (k == 0) {
            for (long long u = 0; u < whole_; ++u)
                take(u, 1.0L, true);
            const double w0 = static_cast<double>(size_ - whole_);
            if (w0 != 0.0)
                take(whole_, static_cast<long double>(w0), false);
            unit_ = whole_;
            trail_ = static_cast<W>(w0);
            return;
        }
        const long double lead = 1.0L - trail_;
        const long double t = size_ - lead;
        const long long n = static_cast<long long>(std::floor(t + kEps));
        trail_ = static_cast<W>(t - static_cast<long double>(n));
        if (lead > kEps)
            take(unit_, lead, false);
        for (long long i = 1; i <= n; ++i)
            take(unit_ + i, 1.0L, true);
        if (trail_ > kEps)
            take(unit_ + n + 1, static_cast<long double>(trail_), false);
        unit_ += n + 1;
    }

private:
    long double size_;
    long long whole_;
    bool fractional_;
    long long unit_ = 0;
    W trail_ = 0;
};

// Whole-number boxes of integer samples (walk mode 0) sum exactly: column sums in Acc,
// box sums in 64 bits, since a box of 2^17 samples of 65535 already passes 2^32.
template <class T, int NC, class Acc> void WholeBoxes(const SuperKernelArgs& g, int pitch, Acc* sums) noexcept
{
    const auto* src = static_cast<const char*>(g.src);
    auto* dstRow = static_cast<char*>(g.dst);
    const long long fa = static_cast<long long>(g.a), fb = static_cast<long long>(g.b);
    const long double c = g.c;
    const std::size_t slots = static_cast<std::size_t>(g.count) * NC;
    for (int y = 0; y < g.dstH; ++y, dstRow += g.dstStep) {
        std::memset(sums, 0, slots * sizeof(Acc));
        for (long long r = y * fb; r < (y + 1) * fb; ++r) {
            const T* row = reinterpret_cast<const T*>(src + std::min<long long>(r, g.rows - 1) * g.srcStep);
            Acc* s = sums;
            for (int x = 0; x < g.count; ++x, row += pitch, s += NC)
                for (int ch = 0; ch < NC; ++ch)
                    s[ch] += row[ch];
        }
        T* out = reinterpret_cast<T*>(dstRow);
        for (long long x = 0; x < g.dstW; ++x, out += pitch) {
            std::uint64_t box[NC] = {};
            for (long long u = x * fa; u < (x + 1) * fa; ++u) {
                const Acc* s = sums + std::min<long long>(u, g.count - 1) * NC;
                for (int ch = 0; ch < NC; ++ch)
                    box[ch] += s[ch];
            }
            for (int ch = 0; ch < NC; ++ch) {
                const std::int32_t v = ResizeTrunc(c * static_cast<long double>(box[ch]) + 0.5L);
                out[ch] = static_cast<T>(std::min<std::int32_t>(v, std::numeric_limits<T>::max()));
            }
        }
    }
}

// Any box: float column sums, extended-precision box sums rounded once to float.
template <class T, int NC> void AnyBoxes(const SuperKernelArgs& g, int pitch, float* sums) noexcept
{
    const auto* src = static_cast<const char*>(g.src);
    auto* dstRow = static_cast<char*>(g.dst);
    const long double c = g.c;
    const long long lastCol = g.count - 1;
    const std::size_t slots = static_cast<std::size_t>(g.count) * NC;
    BoxWalk<double> rowWalk(g.b, (g.walkMode & 1) != 0);
    const auto addRow = [&](long long unit, long double weight, bool whole) {
        const T* row = reinterpret_cast<const T*>(src + std::min<long long>(unit, g.rows - 1) * g.srcStep);
        float* s = sums;
        if (whole) {
            for (int x = 0; x < g.count; ++x, row += pitch, s += NC)
                for (int ch = 0; ch < NC; ++ch)
                    s[ch] = static_cast<float>(static_cast<double>(row[ch]) + s[ch]);
        } else {
            for (int x = 0; x < g.count; ++x, row += pitch, s += NC)
                for (int ch = 0; ch < NC; ++ch)
                    s[ch] = static_cast<float>(static_cast<long double>(row[ch]) * weight + s[ch]);
        }
    };
    for (int y = 0; y < g.dstH; ++y, dstRow += g.dstStep) {
        std::memset(sums, 0, slots * sizeof(float));
        rowWalk.Box(y, addRow);
        T* out = reinterpret_cast<T*>(dstRow);
        BoxWalk<long double> colWalk(g.a, (g.walkMode & 2) != 0);
        for (int x = 0; x < g.dstW; ++x, out += pitch) {
            long double run[NC] = {};
            colWalk.Box(x, [&](long long unit, long double weight, bool whole) {
                const float* s = sums + std::min(unit, lastCol) * NC;
                for (int ch = 0; ch < NC; ++ch)
                    run[ch] += whole ? static_cast<long double>(s[ch]) : s[ch] * weight;
            });
            for (int ch = 0; ch < NC; ++ch) {
                const long double scaled = c * static_cast<float>(run[ch]);
                if constexpr (std::is_floating_point_v<T>) {
                    out[ch] = static_cast<float>(scaled);
                } else {
                    // Float sums of a large box can round above the largest sample.
                    const std::int32_t v = ResizeTrunc(scaled + 0.5L);
                    out[ch] = static_cast<T>(std::clamp<std::int32_t>(v, 0, std::numeric_limits<T>::max()));
                }
            }
        }
    }
}

// The scalar kernel: float samples, and whole-number boxes too large for 32-bit sums.
template <class T, int NC> VpsStatus SuperScalar(const SuperKernelArgs& g, int pitch) noexcept
{
    const std::int64_t slots = static_cast<std::int64_t>(g.count) * NC;
    if constexpr (!std::is_floating_point_v<T>) {
        if (g.walkMode == 0) {
            // 32-bit column sums while a column of the box cannot pass 2^32.
            const bool narrow = g.b * std::numeric_limits<T>::max() < 4294967296.0;
            void* block = dspMallocBytes(slots * (narrow ? 4 : 8));
            if (!block)
                return StatusNoMemory;
            if (narrow)
                WholeBoxes<T, NC>(g, pitch, static_cast<std::uint32_t*>(block));
            else
                WholeBoxes<T, NC>(g, pitch, static_cast<std::uint64_t*>(block));
            dspFree(block);
            return StatusOk;
        }
    }
    void* block = dspMallocBytes(slots * 4);
    if (!block)
        return StatusNoMemory;
    AnyBoxes<T, NC>(g, pitch, static_cast<float*>(block));
    dspFree(block);
    return StatusOk;
}

// ---- the SIMD kernels of 8-bit and 16-bit samples ----------------------------------
// Scalar pieces shared by both instruction sets; the loops are in ResizeSuperSimd.inc.

// c split into hi (27 significant bits) + lo (the other 26), both exact: the products
// with an integer below 2^26 or a float are then exact doubles.
struct RoundConst {
    double hi = 0.0;
    double lo = 0.0;
    long double c = 0.0L;
};

RoundConst SplitScale(double c) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    bits &= ~((std::uint64_t {1} << 26) - 1);
    RoundConst k;
    std::memcpy(&k.hi, &bits, sizeof bits);
    k.lo = c - k.hi;
    k.c = c;
    return k;
}

// The scalar definitions, for the lanes a bracket cannot decide and for the remainders.
template <class Src> std::int32_t SlowRound(long double c, Src v) noexcept
{
    return ResizeTrunc(c * static_cast<long double>(v) + 0.5L);
}

template <class T> float SlowPartial(T x, long double w, float s) noexcept
{
    return static_cast<float>(static_cast<long double>(x) * w + s);
}

// The horizontal walk of a fractional box, the same for every destination row: tap t of
// box x at entry t * dstW + x (absent taps weigh 0 and read element 0).
struct FloatTaps {
    int K = 0;                             // taps of the widest box
    const std::int32_t* count = nullptr;   // taps of box x
    const std::int32_t* index = nullptr;   // element offset of the tap's column sums
    const double* weight = nullptr;        // the weight rounded to double (1 for whole columns)
    const long double* lweight = nullptr;  // the weight as the walk keeps it
    const std::uint8_t* whole = nullptr;   // whole column: added without a product
};

float SlowBox(const float* s, const FloatTaps& taps, int nBoxes, int x, int ch) noexcept
{
    long double run = 0.0L;
    for (int t = 0; t < taps.count[x]; ++t) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(t) * nBoxes + x;
        const float v = s[taps.index[at] + ch];
        run += taps.whole[at] ? static_cast<long double>(v) : v * taps.lweight[at];
    }
    return static_cast<float>(run);
}

struct IntPlan {
    enum Mode {
        kShift,
        kCheck,
        kScalar
    };
    int fa = 1;
    int fb = 1;
    Mode mode = kScalar;
    int shift = 0;
    bool quarter = false;  // 2 x 2 boxes, c = 1/4
    RoundConst round;
};

struct FloatPlan {
    FloatTaps taps;
    RoundConst round;
};

// Work rows of one call, all in one block: the column sums (with zeroed padding, read by
// the four-lane pixel loops), the box sums (four lanes per pixel for three and four
// channels), their rounded integers, and the three-channel output row.
struct SuperWork {
    void* sums = nullptr;
    std::uint32_t* box = nullptr;
    std::int32_t* ints = nullptr;
    void* tmp = nullptr;
};

#define DCS_RESIZE_LOOPS "dsp/resize/ResizeSuperSimd.inc"
#include "dsp/resize/ResizeIsaCopies.inc"

// Carves 64-byte aligned pieces out of one block.
class Carve {
public:
    std::int64_t Add(std::int64_t bytes) noexcept
    {
        const std::int64_t at = size_;
        size_ += (bytes + 63) & ~std::int64_t {63};
        return at;
    }
    std::int64_t Size() const noexcept { return size_; }

private:
    std::int64_t size_ = 0;
};

constexpr std::int64_t kPad = 64;  // elements beyond every work row

// False (nothing done) for whole-number boxes whose sums could pass 2^31, and for
// three channels at a pixel stride other than 3: the vector loops read whole pixels,
// and the fourth element of such pixels must never be read.
template <class T, int NC> bool SuperSimd(const SuperKernelArgs& g, int pitch, VpsStatus* status) noexcept
{
    if (pitch != NC)
        return false;
    // Work rows and tap offsets are indexed with int.
    if (static_cast<std::int64_t>(g.count) * pitch > INT32_MAX / 4 ||
        static_cast<std::int64_t>(g.dstW) * 4 > INT32_MAX / 4)
        return false;
    constexpr int L = NC == 1 ? 1 : 4;
    constexpr long double top = std::numeric_limits<T>::max();
    const bool avx2 = resize::ResizeSimdLevel() == resize::ResizeSimd::Avx2;
    const std::int64_t sumsLen = static_cast<std::int64_t>(g.count) * pitch + kPad;
    const std::int64_t boxLen = static_cast<std::int64_t>(g.dstW) * L + kPad;
    Carve carve;
    const std::int64_t atSums = carve.Add(sumsLen * 4);
    const std::int64_t atBox = carve.Add(boxLen * 4);
    const std::int64_t atInts = carve.Add(boxLen * 4);
    const std::int64_t atTmp = carve.Add(boxLen * static_cast<std::int64_t>(sizeof(T)));
    // The call's one block as carved so far, the work rows set out in it and the column
    // sums cleared; null (and the status set) when there is no memory.
    auto takeBlock = [&](SuperWork& w) -> void* {
        void* block = dspMallocBytes(carve.Size());
        *status = block ? StatusOk : StatusNoMemory;
        if (!block)
            return nullptr;
        char* base = static_cast<char*>(block);
        w = SuperWork {base + atSums, reinterpret_cast<std::uint32_t*>(base + atBox),
                       reinterpret_cast<std::int32_t*>(base + atInts), base + atTmp};
        std::memset(w.sums, 0, static_cast<std::size_t>(sumsLen) * 4);
        return block;
    };

    // Box sizes that are whole as the doubles the walk takes, though not at extended
    // precision (1/3 as a double has a reciprocal just above 3), walk in whole units of
    // weight 1: their float sums are the integer sums while a box's sum is below 2^24, so
    // the integer loops give the same bits.
    const bool wholeUnits = g.walkMode == 0 ||
        (g.a == std::trunc(g.a) && g.b == std::trunc(g.b) && static_cast<long double>(g.a) * g.b * top < 0x1p24L);
    if (wholeUnits) {
        const long double fa = std::trunc(static_cast<long double>(g.a));
        const long double fb = std::trunc(static_cast<long double>(g.b));
        const long double maxBox = fa * fb * top;
        if (maxBox >= 0x1p31L)
            return false;  // the scalar kernel's 64-bit sums
        IntPlan p;
        p.fa = static_cast<int>(fa);
        p.fb = static_cast<int>(fb);
        p.round = SplitScale(g.c);
        int e = 0;
        if (std::frexp(g.c, &e) == 0.5 && 1 - e >= 0 && 1 - e <= 30 &&
            maxBox + (e < 1 ? std::ldexp(1.0L, -e) : 0.0L) < 0x1p31L) {
            p.mode = IntPlan::kShift;
            p.shift = 1 - e;
            p.quarter = p.fa == 2 && p.fb == 2 && p.shift == 2;
        } else if (maxBox < 0x1p26L) {
            p.mode = IntPlan::kCheck;
        }
        const bool narrow = sizeof(T) == 1 && fb * top <= 65535.0L;
        SuperWork w;
        void* block = takeBlock(w);
        if (!block)
            return true;
        if constexpr (sizeof(T) == 1) {
            if (narrow) {
                if (avx2)
                    avx2::RunInt<T, std::uint16_t, NC>(g, pitch, p, w);
                else
                    sse2::RunInt<T, std::uint16_t, NC>(g, pitch, p, w);
                dspFree(block);
                return true;
            }
        }
        {
            if (avx2)
                avx2::RunInt<T, std::uint32_t, NC>(g, pitch, p, w);
            else
                sse2::RunInt<T, std::uint32_t, NC>(g, pitch, p, w);
        }
        dspFree(block);
        return true;
    }

    // The horizontal walk once for the call: count the taps, then fill the table.
    int K = 0;
    {
        BoxWalk<long double> walk(g.a, (g.walkMode & 2) != 0);
        for (int x = 0; x < g.dstW; ++x) {
            int n = 0;
            walk.Box(x, [&](long long, long double, bool) { ++n; });
            K = std::max(K, n);
        }
    }
    const std::int64_t entries = static_cast<std::int64_t>(K) * g.dstW;
    const std::int64_t atCount = carve.Add(std::int64_t {4} * g.dstW);
    const std::int64_t atIndex = carve.Add(4 * entries);
    const std::int64_t atWeight = carve.Add(8 * entries);
    const std::int64_t atLWeight = carve.Add(static_cast<std::int64_t>(sizeof(long double)) * entries);
    const std::int64_t atWhole = carve.Add(entries);
    SuperWork w;
    void* block = takeBlock(w);
    if (!block)
        return true;
    char* base = static_cast<char*>(block);
    auto* count = reinterpret_cast<std::int32_t*>(base + atCount);
    auto* index = reinterpret_cast<std::int32_t*>(base + atIndex);
    auto* weight = reinterpret_cast<double*>(base + atWeight);
    auto* lweight = reinterpret_cast<long double*>(base + atLWeight);
    auto* whole = reinterpret_cast<std::uint8_t*>(base + atWhole);
    for (std::int64_t i = 0; i < entries; ++i) {
        index[i] = 0;
        weight[i] = 0.0;
        lweight[i] = 0.0L;
        whole[i] = 0;
    }
    {
        BoxWalk<long double> walk(g.a, (g.walkMode & 2) != 0);
        const long long lastCol = g.count - 1;
        for (int x = 0; x < g.dstW; ++x) {
            int t = 0;
            walk.Box(x, [&](long long unit, long double wt, bool isWhole) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(t) * g.dstW + x;
                index[at] = static_cast<std::int32_t>(std::min(unit, lastCol) * pitch);
                weight[at] = isWhole ? 1.0 : static_cast<double>(wt);
                lweight[at] = wt;
                whole[at] = isWhole ? 1 : 0;
                ++t;
            });
            count[x] = t;
        }
    }
    FloatPlan p;
    p.taps = {K, count, index, weight, lweight, whole};
    p.round = SplitScale(g.c);
    if (avx2)
        avx2::RunFloat<T, NC>(g, pitch, p, w);
    else
        sse2::RunFloat<T, NC>(g, pitch, p, w);
    dspFree(block);
    return true;
}

// One kernel: NC channels processed per pixel, source and destination pixels `pitch`
// elements apart. 8-bit and 16-bit samples take the SIMD paths; float samples, and
// whole-number boxes whose sums could pass 2^31, the scalar ones below.
template <class T, int NC> VpsStatus Super(const SuperKernelArgs& g, int pitch) noexcept
{
    if constexpr (!std::is_floating_point_v<T>) {
        VpsStatus st = StatusOk;
        if (SuperSimd<T, NC>(g, pitch, &st))
            return st;
    }
    return SuperScalar<T, NC>(g, pitch);
}

}  // namespace

VpsStatus dspResizeSuper_8u_C1(const SuperKernelArgs& a) noexcept { return Super<Vps8u, 1>(a, 1); }
VpsStatus dspResizeSuper_8u_C3(const SuperKernelArgs& a) noexcept { return Super<Vps8u, 3>(a, a.stride); }
VpsStatus dspResizeSuper_8u_C4(const SuperKernelArgs& a) noexcept { return Super<Vps8u, 4>(a, 4); }
VpsStatus dspResizeSuper_16u_C1(const SuperKernelArgs& a) noexcept { return Super<Vps16u, 1>(a, 1); }
VpsStatus dspResizeSuper_16u_C3(const SuperKernelArgs& a) noexcept { return Super<Vps16u, 3>(a, a.stride); }
VpsStatus dspResizeSuper_16u_C4(const SuperKernelArgs& a) noexcept { return Super<Vps16u, 4>(a, 4); }
VpsStatus dspResizeSuper_32f_C1(const SuperKernelArgs& a) noexcept { return Super<Vps32f, 1>(a, 1); }
VpsStatus dspResizeSuper_32f_C3(const SuperKernelArgs& a) noexcept { return Super<Vps32f, 3>(a, a.stride); }
VpsStatus dspResizeSuper_32f_C4(const SuperKernelArgs& a) noexcept { return Super<Vps32f, 4>(a, 4); }

VpsStatus dspResizeSuperGeometry(VpiSize srcSize, VpiRect roi, VpiSize dstSize, double xFactor, double yFactor,
                                 SuperKernelArgs* g) noexcept
{
    VpiSize eff {};
    if (VpsStatus st = ResizeFit(srcSize, &roi, dstSize, xFactor, yFactor, &eff))
        return st;
    const long double a = 1.0L / xFactor;
    const long double b = 1.0L / yFactor;
    g->dstW = eff.width;
    g->dstH = eff.height;
    g->rows = roi.height;
    g->a = static_cast<double>(a);
    g->b = static_cast<double>(b);
    g->c = static_cast<double>(static_cast<long double>(xFactor) * yFactor);
    const std::int64_t reach = static_cast<std::int64_t>(ResizeTrunc((eff.width + 1.0L) * a)) + 1;
    g->count = static_cast<int>(std::min<std::int64_t>(reach, roi.width));
    g->walkMode = (a != std::trunc(a) ? 2 : 0) + (b != std::trunc(b) ? 1 : 0);
    return StatusOk;
}

VpsStatus dspResizeSuper(const void* pSrc, VpiSize srcSize, int srcStep, VpiRect roi, void* pDst, int dstStep,
                         VpiSize dstSize, double xFactor, double yFactor, int stride, int channels, int type,
                         int /*planar: pixels are always interleaved*/) noexcept
{
    if (VpsStatus st = ResizeCheckArgs(pSrc, srcSize, roi, pDst, dstSize, xFactor, yFactor))
        return st;
    SuperKernelArgs g;
    if (VpsStatus st = dspResizeSuperGeometry(srcSize, roi, dstSize, xFactor, yFactor, &g))
        return st;
    static constexpr SuperKernel kKernels[3][3] = {
        {dspResizeSuper_8u_C1, dspResizeSuper_8u_C4, dspResizeSuper_8u_C3},
        {dspResizeSuper_16u_C1, dspResizeSuper_16u_C4, dspResizeSuper_16u_C3},
        {dspResizeSuper_32f_C1, dspResizeSuper_32f_C4, dspResizeSuper_32f_C3},
    };
    const int size = type == kResize8u ? 1 : (type == kResize16u ? 2 : 4);
    const int pitch = channels == 1 ? 1 : (channels == 4 ? 4 : stride);
    g.src = static_cast<const char*>(pSrc) + static_cast<std::ptrdiff_t>(roi.y) * srcStep +
        static_cast<std::ptrdiff_t>(roi.x) * pitch * size;
    g.dst = pDst;
    g.srcStep = srcStep;
    g.dstStep = dstStep;
    g.stride = stride;
    const int layout = channels == 1 ? 0 : (channels == 4 ? 1 : 2);
    return kKernels[std::clamp(type, 0, 2)][layout](g);
}

}  // namespace dcs
