#include "dsp/double/DftMixedRadix.h"

#include <atomic>
#include <cstddef>

#include "dsp/DspCore.h"
#include "dsp/double/DftKernels.h"

namespace dcs {

namespace {

using C = Vps64fc;

constexpr double kTwoPi = 6.283185307179586;
// Depth-first plans above this many points take the first pass over the whole array; below
// it both arrays stay in the second-level cache and the leaves' own first passes are faster.
constexpr int kDftWholeFirstPassMin = 4096;
std::atomic<bool> leafFirstPasses {false};
// What every level of one transform reads: the plan and the passes of one direction;
// `firstDone` when the first pass has already run over the whole array.
struct Run {
    const DftSpec* spec;
    const DftStage* st;
    int last;
    const DftKernelSet::Stage stage;
    const DftKernelSet::First first;
    bool firstDone;
};

void Level(const Run& run, int a, const C* src, C* out)
{
    const int last = run.last;
    const DftStage* st = run.st;
    const DftStage& fRec = st[last + 1];
    if (st[a].radix * st[a].remaining <= kDftBreadthLimit && a < last) {
        if (!run.firstDone)
            run.first(fRec, src, st[last].stride, out, st[last].radix, st[last].groups, run.spec->digitRev);
        for (int i = last; i >= a; --i)
            run.stage(st[i], out, out, st[i].groups);
        return;
    }
    if (a < last) {
        for (int q = 0; q < st[a].radix; ++q)
            Level(run, a + 1, src + static_cast<std::ptrdiff_t>(q) * st[a].stride,
                  out + static_cast<std::ptrdiff_t>(q) * st[a].remaining);
    } else if (!run.firstDone) {
        run.first(fRec, src, st[a].stride, out, st[a].radix, 1, run.spec->digitRev);
    }
    run.stage(st[a], out, out, 1);
}

// The first pass of a depth-first plan over the whole array at once. Each call takes the
// transforms of one value of every digit but the first and the last (which the outputs of
// one call run through), and the calls go through src in the order of its lowest digits:
// the neighbours in one line of src are read together. A leaf reads its samples st[a]
// strides apart, and its neighbours belong to leaves a whole sub-transform later, by when
// a long transform has pushed the line out of the caches.
void FirstWhole(const Run& run, const C* src, C* out)
{
    using Index = std::ptrdiff_t;
    const DftStage* st = run.st;
    const int last = run.last;
    const int f = st[last + 1].radix;
    Index weight[kDftMaxStages];  // output transforms per step of each digit
    weight[last] = 1;
    for (int a = last - 1; a >= 0; --a)
        weight[a] = weight[a + 1] * st[a + 1].radix;
    int digit[kDftMaxStages] = {};
    Index base = 0, first = 0;
    const std::int32_t origin = 0;
    for (;;) {
        for (int q = 0; q < st[0].radix; ++q)
            run.first(st[last + 1], src + base + q, st[last].stride, out + (first + q * weight[0]) * f, st[last].radix,
                      1, &origin);
        int a = 1;
        for (; a < last; ++a) {
            base += st[a].stride;
            first += weight[a];
            if (++digit[a] < st[a].radix)
                break;
            base -= static_cast<Index>(st[a].stride) * st[a].radix;
            first -= weight[a] * st[a].radix;
            digit[a] = 0;
        }
        if (a >= last)
            return;
    }
}

template <bool Inv> void MixedRadixRun(const DftSpec* spec, const C* src, C* dst, Vps8u* work)
{
    const DftStage* st = spec->stages;
    const int last = spec->last;
    const DftKernelSet& k = DftKernels();
    C* out = src == dst ? reinterpret_cast<C*>(work) : dst;
    const int n = st[0].radix * st[0].remaining;  // half the plan's length in a real plan
    const bool depthFirst = n > kDftBreadthLimit && last > 0;
    const bool whole = depthFirst && n > kDftWholeFirstPassMin && !leafFirstPasses.load(std::memory_order_relaxed);
    const Run run {spec, st, last, k.stage[Inv], k.first[Inv], whole};
    if (whole)
        FirstWhole(run, src, out);
    if (depthFirst) {
        for (int q = 0; q < st[0].radix; ++q)
            Level(run, 1, src + q, out + static_cast<std::ptrdiff_t>(q) * st[0].remaining);
    } else if (last == 0) {
        run.first(st[1], src, 1, out, st[0].radix, 1, spec->digitRev);
    } else {
        run.first(st[last + 1], src, st[last].stride, out, st[last].radix, st[last].groups, spec->digitRev);
        for (int i = last; i >= 1; --i)
            run.stage(st[i], out, out, st[i].groups);
    }
    run.stage(st[0], out, dst, 1);
}

}  // namespace

Vps64fc* dspDFTTwiddles_64fc(int n) noexcept
{
    auto* t = static_cast<C*>(dspMallocBytes(16 * static_cast<std::int64_t>(n)));
    if (!t)
        return nullptr;
    const double theta = kTwoPi / n;
    const int h = n / 2, q = n / 4, e = n / 8;
    const int direct = (n & 1) ? h : (n % 4 == 2 ? q : e);
    for (int k = 0; k <= direct; ++k)
        t[k] = {dspCos(k * theta), -dspSin(k * theta)};
    if (n % 4 == 0)
        for (int k = e + 1; k <= q; ++k)
            t[k] = {-t[q - k].im, -t[q - k].re};
    if (!(n & 1))
        for (int k = (n % 4 == 0 ? q : q) + 1; k <= h; ++k)
            t[k] = {-t[h - k].re, t[h - k].im};
    for (int k = h + 1; k < n; ++k)
        t[k] = {t[n - k].re, -t[n - k].im};
    return t;
}

Vps64fc* dspDFTTwiddleSubset_64fc(int a, const Vps64fc* table, int b) noexcept
{
    auto* t = static_cast<C*>(dspMallocBytes(16 * static_cast<std::int64_t>(a)));
    if (!t)
        return nullptr;
    const std::int64_t step = b / a;
    for (int i = 0; i < a; ++i)
        t[i] = table[i * step];
    return t;
}

int dspDFTFactorize(DftSpec* spec, int n) noexcept
{
    int radix[kDftMaxStages + 12];
    int count = 0;
    while (n % 4 == 0) {
        radix[count++] = 4;
        n /= 4;
    }
    if (n % 2 == 0) {
        radix[count++] = 4;
        n /= 2;
        radix[0] = 2;
    }
    if (n >= 9) {
        for (int j = 3; j * j <= n;) {
            if (n % j == 0) {
                radix[count++] = j;
                n /= j;
            } else if ((j += 2) > kDftMaxLastFactor) {
                return 0;
            }
        }
    }
    if (count == 0 || n > kDftMaxLastFactor)
        return 0;
    for (int i = 0; i < count; ++i)
        spec->stages[i].radix = radix[i];
    spec->stages[count].radix = n;
    spec->last = count - 1;
    return 1;
}

std::int64_t dspDFTMixedRadixWorkSize(std::int64_t n, std::int64_t e) noexcept { return 16 * (n + e) + 16; }

VpsStatus dspDFTMixedRadixInit_64fc(DftSpec* spec, int n, const Vps64fc* table, int tableLen) noexcept
{
    const int last = spec->last;
    DftStage* st = spec->stages;
    const std::int64_t d = tableLen / n;
    std::int64_t p = 1;
    int rem = n;
    for (int i = 0; i <= last; ++i) {
        rem /= st[i].radix;
        st[i].remaining = rem;
        st[i].stride = static_cast<std::int32_t>(p);
        p *= st[i].radix;
    }
    const int f = st[last + 1].radix;
    st[last + 1].remaining = 1;
    st[last + 1].stride = static_cast<std::int32_t>(p);
    int groups = 1;
    int e = f > 5 ? f : 0;
    Vps64fc* lastRoots = nullptr;
    int lastRootsRadix = 0;
    auto rootsOf = [&](int r) -> Vps64fc* {
        if (r != lastRootsRadix) {
            lastRoots = dspDFTTwiddleSubset_64fc(r, table, tableLen);
            lastRootsRadix = lastRoots ? r : 0;
        }
        return lastRoots;
    };
    for (int i = 0; i <= last; ++i) {
        const int r = st[i].radix;
        const int m = st[i].remaining;
        st[i].groups = groups;
        groups = r * m <= kDftBreadthLimit ? groups * r : 1;
        if (r > 5) {
            e = r > e ? r : e;
            if (!(st[i].roots = rootsOf(r)))
                return StatusNoMemory;
        }
        if (i == last && f > 5 && !(st[last + 1].roots = rootsOf(f)))
            return StatusNoMemory;
        C* tw = static_cast<C*>(dspMallocBytes(16 * static_cast<std::int64_t>(r) * m));
        if (!(st[i].twiddles = tw))
            return StatusNoMemory;
        // input-major, so that neighbouring butterflies read neighbouring twiddles
        const std::int64_t step = st[i].stride * d;
        for (int k = 1; k < r; ++k)
            for (std::int64_t j = 0; j < m; ++j)
                tw[(k - 1) * static_cast<std::int64_t>(m) + j] = table[k * j * step];
    }
    spec->workSize = dspDFTMixedRadixWorkSize(n, e);
    const int gl = st[last].groups;
    auto* perm = static_cast<std::int32_t*>(dspMallocBytes(4 * static_cast<std::int64_t>(gl)));
    if (!(spec->digitRev = perm))
        return StatusNoMemory;
    perm[0] = 0;
    int h = 1;
    for (int idx = last - 1; idx >= 0; --idx) {
        const int r = st[idx].radix;
        if (h < gl) {
            for (int o = r - 1; o >= 0; --o)
                for (int t = h - 1; t >= 0; --t)
                    perm[o * h + t] = o + r * perm[t];
            h *= r;
        } else {
            for (int t = 0; t < gl; ++t)
                perm[t] *= r;
        }
    }
    return StatusOk;
}

void DftForceLeafFirstPassesForTesting(bool leaf) noexcept { leafFirstPasses.store(leaf); }

void dspDFTMixedRadixFwd_64fc(const DftSpec* spec, const Vps64fc* src, Vps64fc* dst, Vps8u* work) noexcept
{
    MixedRadixRun<false>(spec, src, dst, work);
}

void dspDFTMixedRadixInv_64fc(const DftSpec* spec, const Vps64fc* src, Vps64fc* dst, Vps8u* work) noexcept
{
    MixedRadixRun<true>(spec, src, dst, work);
}

void dspDFTDirect_64fc(const Vps64fc* src, Vps64fc* dst, int n, int direction, const Vps64fc* roots,
                       Vps8u*) noexcept
{
    // One first-pass transform of the whole input: every input is read before dst is written.
    DftStage whole {};
    whole.radix = n;
    whole.roots = const_cast<Vps64fc*>(roots);
    const std::int32_t origin = 0;
    DftKernels().first[direction > 0 ? 0 : 1](whole, src, 1, dst, 1, 1, &origin);
}

}  // namespace dcs
