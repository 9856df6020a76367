#include "dsp/double/DftMixedRadixRealInternal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/double/DftKernels.h"

namespace dcs {

namespace {

using C = Vps64fc;
using Index = std::ptrdiff_t;

// Roots e^(-2πi·k/r) of the radices without a root table in the plan.
constexpr C kRoots3[3] = {{1.0, 0.0}, {-0.5, -0.8660254037844386}, {-0.5, 0.8660254037844386}};
constexpr C kRoots5[5] = {{1.0, 0.0},
                          {0.30901699437494745, -0.9510565162951535},
                          {-0.8090169943749473, -0.5877852522924732},
                          {-0.8090169943749473, 0.5877852522924732},
                          {0.30901699437494745, 0.9510565162951535}};

const C* RootsOf(const DftStage& st) { return st.radix == 3 ? kRoots3 : st.radix == 5 ? kRoots5 : st.roots; }

// What every level of one transform reads: the plan's stages, the last stage, the first
// pass's record and the passes of the direction.
struct Run {
    Run(const DftSpec* plan, bool inverse)
        : spec(plan), st(plan->stages), last(plan->last), fRec(plan->stages[plan->last + 1]),
          stage(DftKernels().realStage[inverse]),
          pass(DftKernels().realPass[inverse])
    {
    }
    void Pass(const double* from, double* to, Index s, int count, int groups) const
    {
        pass(fRec, RootsOf(fRec), from, s, to, count, groups, spec->digitRev);
    }
    void Stage(int i, const double* in, double* out, int groups) const
    {
        stage(st[i], RootsOf(st[i]), in, out, groups);
    }
    // Level a runs its stages one after another over all groups (breadth first) rather
    // than recursing into each sub-problem.
    bool BreadthFirst(int a) const { return a < last && st[a].radix * st[a].remaining <= kDftBreadthLimit; }

    const DftSpec* spec;
    const DftStage* st;
    int last;
    const DftStage& fRec;
    DftKernelSet::RealStage stage;
    DftKernelSet::RealPass pass;
};

// The forward transform of level a on the samples from src (stride of the level's own
// sub-problem), ending in out; other is a block of the same size the passes alternate with.
void Level(const Run& run, int a, const double* src, double* out, double* other)
{
    const DftStage* st = run.st;
    const int last = run.last;
    if (run.BreadthFirst(a)) {
        // first pass then stages last .. a, alternating so that stage a writes out
        double* bufs[2] = {out, other};
        int cur = (last - a + 1) % 2;
        run.Pass(src, bufs[cur], st[last].stride, st[last].radix, st[last].groups);
        for (int i = last; i >= a; --i, cur ^= 1)
            run.Stage(i, bufs[cur], bufs[cur ^ 1], st[i].groups);
        return;
    }
    const Index m = st[a].remaining;
    if (a < last) {
        for (int q = 0; q < st[a].radix; ++q)
            Level(run, a + 1, src + static_cast<Index>(q) * st[a].stride, other + q * m, out + q * m);
    } else {
        run.Pass(src, other, st[a].stride, st[a].radix, 1);
    }
    run.Stage(a, other, out, 1);
}

// The inverse of level a: the spectrum in `in` (consumed; it serves as the other block of
// the next level down) back to samples at dst with the level's stride.
void LevelInv(const Run& run, int a, double* in, double* other, double* dst)
{
    const DftStage* st = run.st;
    const int last = run.last;
    if (run.BreadthFirst(a)) {
        double* bufs[2] = {in, other};
        int cur = 0;
        for (int i = a; i <= last; ++i, cur ^= 1)
            run.Stage(i, bufs[cur], bufs[cur ^ 1], st[i].groups);
        run.Pass(bufs[cur], dst, st[last].stride, st[last].radix, st[last].groups);
        return;
    }
    const Index m = st[a].remaining;
    run.Stage(a, in, other, 1);
    if (a < last) {
        for (int q = 0; q < st[a].radix; ++q)
            LevelInv(run, a + 1, other + q * m, in + q * m, dst + static_cast<Index>(q) * st[a].stride);
    } else {
        run.Pass(other, dst, st[a].stride, st[a].radix, 1);
    }
}

}  // namespace

void dspDFTMixedRadixFwd_64f(const DftSpec* spec, const double* src, double* dst, Vps8u* work) noexcept
{
    const Index n = spec->length;
    auto* blockA = reinterpret_cast<double*>(work);
    double* blockB = blockA + n;
    const Run run {spec, false};
    const auto at = [](const double* p) { return reinterpret_cast<std::uintptr_t>(p); };
    if (at(dst) < at(src + n) && at(src) < at(dst + n)) {  // the passes write dst before they have read all of src
        std::memcpy(blockB, src, static_cast<std::size_t>(n) * sizeof(double));
        src = blockB;
    }
    Level(run, 0, src, dst, blockA);
}

void dspDFTMixedRadixInv_64f(const DftSpec* spec, const double* src, double* dst, Vps8u* work) noexcept
{
    const Index n = spec->length;
    auto* blockA = reinterpret_cast<double*>(work);
    double* blockB = blockA + n;
    const Run run {spec, true};
    std::memcpy(blockA, src, static_cast<std::size_t>(n) * sizeof(double));
    LevelInv(run, 0, blockA, blockB, dst);
}

}  // namespace dcs
