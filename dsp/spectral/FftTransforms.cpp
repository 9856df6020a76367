/*
 * Runs the FFT entry points: complex transforms of doubles, and real forward and inverse
 * transforms. Each checks its spec and pointers with FftCheck, sends orders up to 3 to fixed-size
 * codelets, and otherwise gets a 16-byte aligned work area and calls ComplexCore. ComplexCore uses
 * the vector kernels when FftFast returns some; otherwise it permutes the data and runs the
 * engine's butterflies. A real transform of length n runs a complex transform of n/2 values in
 * place in dst, then folds the DC and Nyquist terms and recombines with the spec's tables. The
 * inverse does the same steps in reverse order. The Pack and Ccs layouts are converted from or to
 * the Perm order that the core works in.
 */
#include "dsp/spectral/FftTransforms.h"

#include "dsp/DspCore.h"
#include "dsp/spectral/FftCodelets.h"
#include "dsp/spectral/FftEngine.h"
#include "dsp/spectral/FftKernels.h"

namespace dcs {

namespace {

// Picks the real forward codelet table by the width of T: an 8-byte T means double.
template <class T> const FftCodeletTable<T, T>& RealFwdCodelets()
{
    if constexpr (sizeof(T) == 8)
        return kFftFwdCodelets_64f;
    else
        return kFftFwdCodelets_32f;
}

// The work area of one call: the caller's buffer from its next 16-byte boundary, or a
// block of the spec's work size owned by this object.
template <class C> class WorkArea {
public:
    // With bytes <= 0 no area is set and Failed stays false, so a null work pointer is passed on.
    // A caller's buffer is rounded up to 16 bytes, e.g. address 0x1009 gives 0x1010; FftBufSize
    // adds 16 bytes so the rounded area still holds the work size. A block is allocated only when
    // no buffer is given, and a null result marks failure.
    WorkArea(std::int32_t bytes, Vps8u* buffer) noexcept
    {
        if (bytes <= 0)
            return;
        if (buffer) {
            const auto v = reinterpret_cast<std::uintptr_t>(buffer);
            area_ = reinterpret_cast<C*>((v + 15) & ~std::uintptr_t {15});
        } else {
            owned_ = dspMallocBytes(bytes);
            area_ = static_cast<C*>(owned_);
            failed_ = owned_ == nullptr;
        }
    }
    // Frees only the block allocated here; owned_ stays null when the caller's buffer was used.
    ~WorkArea() { dspFree(owned_); }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;
    bool Failed() const noexcept { return failed_; }
    C* Get() const noexcept { return area_; }

private:
    C* area_ = nullptr;
    void* owned_ = nullptr;
    bool failed_ = false;
};

// The butterflies of a complex transform of order m >= 3 on bit-reversed data, in place.
template <class T, bool Inv>
void ComplexButterflies(FftComplex<T>* dst, int m, const FftSpecT<T>* spec, FftComplex<T>* work)
{
    const std::int64_t n = std::int64_t {1} << m;
    // Small orders run one radix-4 pass with the leaf table. Scaling by spec->scale follows over
    // 2n doubles (re and im), and only when this direction's flag is set.
    if (m <= FftTraits<T>::kLeafMaxOrder) {
        if constexpr (Inv)
            dspFFTRadix4Inv<T>(dst, n, spec->leafTable);
        else
            dspFFTRadix4Fwd<T>(dst, n, spec->leafTable);
        if ((Inv ? spec->inverseScaled : spec->forwardScaled) != 0)
            dspFFTScale<T>(spec->scale, &dst->re, 2 * n);
    } else if constexpr (Inv) {
        // Larger orders go to the engine's split routines, which get the spec and the work area.
        dspFFTLargeInv<T>(spec, dst, m, work);
    } else {
        dspFFTLargeFwd<T>(spec, dst, m, work);
    }
}

// Complex transform of order m >= 3 with the FftSpec's tables, in dst, permuted from src.
template <class T, bool Inv>
void ComplexCore(const FftComplex<T>* src, FftComplex<T>* dst, int m, const FftSpecT<T>* spec, FftComplex<T>* work)
{
    // The vector kernels read src in bit-reversed order themselves (permuted is false), so no
    // separate permutation is done on this path.
    if (const FftFastKernels<T>* fast = FftFast<T>())
        return fast->complex[Inv](src, dst, m, spec, work, false);
    const std::int64_t n = std::int64_t {1} << m;
    // Equal pointers need the in-place permutation; distinct ones use the copying permutation,
    // which only reads src.
    if (src == dst)
        dspFFTPermute_I<T>(dst, n, spec->bitRev);
    else
        dspFFTPermute<T>(src, dst, n, spec->bitRev);
    ComplexButterflies<T, Inv>(dst, m, spec, work);
}

}  // namespace

template <class T> VpsStatus FftBufSize(const FftSpecT<T>* spec, std::uint32_t id, int* size) noexcept
{
    if (!size || !spec)
        return StatusNullPointer;
    if (FftSpecId(spec) != id)
        return StatusWrongContext;
    // The 16 extra bytes leave room for WorkArea's rounding up to a 16-byte boundary; a spec with
    // no work area asks for 0.
    const std::int32_t work = spec->workSize;
    *size = work > 0 ? work + 16 : 0;
    return StatusOk;
}

template <class T> VpsStatus FftFree(FftSpecT<T>* spec, std::uint32_t id) noexcept
{
    if (!spec)
        return StatusNullPointer;
    if (FftSpecId(spec) != id)
        return StatusWrongContext;
    // The id is checked first so that a spec of another kind is not freed.
    dspFFTFreeSpec(spec);
    return StatusOk;
}

template <bool Inv>
VpsStatus FftComplexRun(const Vps64fc* src, Vps64fc* dst, const FftSpec* spec, Vps8u* buffer) noexcept
{
    if (const VpsStatus s = FftCheck(spec, kIdFftSpecComplex, src, dst))
        return s;
    const int order = spec->order;
    const bool scaled = (Inv ? spec->inverseScaled : spec->forwardScaled) != 0;
    // Orders 0 to 3 (1 to 8 values) run as codelets that take the scale flag directly and need no
    // work area.
    if (order <= 3) {
        const auto& codelets = Inv ? kFftInvCodelets_64fc : kFftFwdCodelets_64fc;
        codelets.Run(order, src, dst, scaled, spec->scale);
        return StatusOk;
    }
    // A failed allocation returns NoMemory before anything is written to dst.
    const WorkArea<Vps64fc> work(spec->workSize, buffer);
    if (work.Failed())
        return StatusNoMemory;
    ComplexCore<double, Inv>(src, dst, order, spec, work.Get());
    return StatusOk;
}

template <class T>
VpsStatus FftRealFwdRun(const T* src, T* dst, const FftSpecT<T>* spec, Vps8u* buffer, FftLayout layout,
                        std::uint32_t id) noexcept
{
    if (const VpsStatus s = FftCheck(spec, id, src, dst))
        return s;
    using C = FftComplex<T>;
    const int order = spec->order;
    const std::int64_t n = std::int64_t {1} << order;
    if (order <= 3) {
        const auto& codelets = RealFwdCodelets<T>();
        codelets.Run(order, src, dst, spec->forwardScaled, spec->scale);
    } else {
        const WorkArea<C> work(spec->workSize, buffer);
        if (work.Failed())
            return StatusNoMemory;
        C* z = reinterpret_cast<C*>(dst);
        // The n real inputs are read as n/2 complex values and transformed with order − 1, in
        // place in dst. Example: order 4 gives 16 reals, read as 8 complex values of order 3.
        ComplexCore<T, false>(reinterpret_cast<const C*>(src), z, order - 1, spec, work.Get());
        // dst[0] and dst[1] now hold value 0 of the half-length transform. Their sum and
        // difference are the real spectrum's DC and Nyquist terms, which Perm keeps at positions 0
        // and 1.
        const T a = dst[0];
        const T b = dst[1];
        dst[0] = a + b;
        dst[1] = a - b;
        // Recombines the remaining bins with the spec's forward table.
        dspFFTRealPostFwd<T>(z, n / 2, spec->recombFwd);
    }
    // Pack moves Nyquist from position 1 to the end: for n = 8, Perm [R0 R4 R1 I1 R2 I2 R3 I3]
    // becomes [R0 R1 I1 R2 I2 R3 I3 R4]. The upward loop reads each value before overwriting it.
    if (layout == FftLayout::Pack && n > 2) {
        const T nyquist = dst[1];
        for (std::int64_t k = 1; k < n - 1; ++k)
            dst[k] = dst[k + 1];
        dst[n - 1] = nyquist;
    } else if (layout == FftLayout::Ccs) {
        // CCS stores Nyquist as a complex value at position n with a zero imaginary part, writing
        // up to dst[n + 1]. The imaginary part of the DC term, at position 1, becomes 0.
        if (n > 1) {
            dst[n] = dst[1];
            dst[n + 1] = 0;
        }
        dst[1] = 0;
    }
    return StatusOk;
}

VpsStatus FftRealInvRun(const double* src, double* dst, const FftSpec* spec, Vps8u* buffer, FftLayout layout) noexcept
{
    if (const VpsStatus s = FftCheck(spec, kIdFftSpecReal, src, dst))
        return s;
    const int order = spec->order;
    const std::int64_t n = std::int64_t {1} << order;
    // Orders up to 3 use codelets and get no work area.
    const WorkArea<Vps64fc> work(order <= 3 ? 0 : spec->workSize, buffer);
    if (work.Failed())
        return StatusNoMemory;
    // The codelets and the recombination read the Perm order. CCS pairs already sit where
    // Perm has them; a Pack spectrum is moved into dst first (descending, so in place works).
    const double* perm = src;
    // Each layout's Nyquist value is read from where that layout keeps it, before dst, which may
    // alias src, is overwritten.
    double nyquist = n > 1 ? src[1] : 0.0;
    if (layout == FftLayout::Ccs) {
        nyquist = n > 1 ? src[n] : 0.0;
        // Codelets need the whole Perm order in one array, so small CCS input is rebuilt in dst.
        // Larger orders take Nyquist from the variable and every other value from the same
        // positions in src.
        if (order <= 3) {
            dst[0] = src[0];
            if (n > 1)
                dst[1] = nyquist;
            for (std::int64_t k = 2; k < n; ++k)
                dst[k] = src[k];
            perm = dst;
        }
    } else if (layout == FftLayout::Pack) {
        nyquist = src[n - 1];
        dst[0] = src[0];
        for (std::int64_t k = n - 1; k >= 2; --k)
            dst[k] = src[k - 1];
        if (n > 1)
            dst[1] = nyquist;
        perm = dst;
    }
    if (order <= 3) {
        kFftInvCodelets_64f.Run(order, perm, dst, spec->inverseScaled, spec->scale);
        return StatusOk;
    }
    // x0 is saved because the pre-inverse step writes z, which may be the same memory as perm.
    const double x0 = perm[0];
    auto* z = reinterpret_cast<Vps64fc*>(dst);
    dspFFTRealPreInv<double>(reinterpret_cast<const Vps64fc*>(perm), z, n / 2, spec->recombInv);
    // Undoes the forward fold: value 0 of the half-length spectrum is rebuilt as the sum and
    // difference of DC and Nyquist, replacing what the pre-inverse step wrote there.
    z[0] = {x0 + nyquist, x0 - nyquist};
    // The in-place inverse of n/2 complex values leaves the n real outputs interleaved in dst.
    ComplexCore<double, true>(z, z, order - 1, spec, work.Get());
    return StatusOk;
}

// Explicit instantiations for the element types and directions that the entry points use.
template VpsStatus FftBufSize<double>(const FftSpecT<double>*, std::uint32_t, int*) noexcept;
template VpsStatus FftBufSize<float>(const FftSpecT<float>*, std::uint32_t, int*) noexcept;
template VpsStatus FftFree<double>(FftSpecT<double>*, std::uint32_t) noexcept;
template VpsStatus FftFree<float>(FftSpecT<float>*, std::uint32_t) noexcept;
template <bool Inv> void FftComplexPermuted(const FftSpec* spec, Vps64fc* data, Vps8u* work) noexcept
{
    // The work pointer is rounded up to 16 bytes, as WorkArea does.
    auto* w = reinterpret_cast<Vps64fc*>((reinterpret_cast<std::uintptr_t>(work) + 15) & ~std::uintptr_t {15});
    // With permuted true the data are already in bit-reversed order, so both paths only run the
    // butterflies.
    if (const FftFastKernels<double>* fast = FftFast<double>())
        return fast->complex[Inv](data, data, spec->order, spec, w, true);
    ComplexButterflies<double, Inv>(data, spec->order, spec, w);
}

template void FftComplexPermuted<false>(const FftSpec*, Vps64fc*, Vps8u*) noexcept;
template void FftComplexPermuted<true>(const FftSpec*, Vps64fc*, Vps8u*) noexcept;
template VpsStatus FftComplexRun<false>(const Vps64fc*, Vps64fc*, const FftSpec*, Vps8u*) noexcept;
template VpsStatus FftComplexRun<true>(const Vps64fc*, Vps64fc*, const FftSpec*, Vps8u*) noexcept;
template VpsStatus FftRealFwdRun<double>(const double*, double*, const FftSpec*, Vps8u*, FftLayout,
                                         std::uint32_t) noexcept;
template VpsStatus FftRealFwdRun<float>(const float*, float*, const FftSpec32f*, Vps8u*, FftLayout,
                                        std::uint32_t) noexcept;

}  // namespace dcs
