// The real DFT entries. Even lengths run one complex transform of half the length and a
// linear recombination; odd lengths run the direct real DFT, the mixed-radix plan or the
// chirp-z plan on the real data; powers of two go to the real FFT. Every internal path
// produces the Perm layout, converted to CCS in place at the end; the odd mixed-radix plan
// writes it one place up in the CCS array, so only R0 moves.
#include <cstring>

#include "dsp/DspCore.h"
#include "dsp/double/DftChirpInternal.h"
#include "dsp/double/DftCodeletsInternal.h"
#include "dsp/double/DftEntries.h"
#include "dsp/double/DftKernels.h"
#include "dsp/double/DftMixedRadix.h"
#include "dsp/double/DftMixedRadixRealInternal.h"
#include "dsp/double/DftRealInternal.h"
#include "dsp/spectral/FftEntries.h"

namespace dcs {

// Turns the half-length complex spectrum Z of z_j = x_{2j} + i·x_{2j+1}, held in x as m
// interleaved pairs, into the even Perm layout of the length-2m real spectrum, in place. The
// realPost kernel recombines the bin pairs; for even m the self-paired bin k = m/2 at doubles m
// and m+1 is finished by negating its imaginary part.
void dspDFTRealPost_64f(double* x, int m, const Vps64fc* a) noexcept
{
    // Z0 is (sum of even samples) + i·(sum of odd samples), so their sum is R0 and their
    // difference is R(N/2). For example x = [1,2,3,4] gives Z0 = 4+6i, R0 = 10 and R2 = -2.
    const double z0r = x[0], z0i = x[1];
    x[0] = z0r + z0i;
    x[1] = z0r - z0i;
    DftKernels().realPost(x, m, a);
    if (m % 2 == 0)
        x[m + 1] = -x[m + 1];
}

// Undoes dspDFTRealPost_64f: it builds 2·Z from the even Perm spectrum p, so an unnormalised
// inverse complex transform of length m then gives n = 2m times the signal. Each bin pair is fully
// read before it is written, so q may equal p.
void dspDFTRealPre_64f(const double* p, double* q, int m, const Vps64fc* b) noexcept
{
    const double p0 = p[0], p1 = p[1];
    // p0 + p1 = R0 + R(N/2) = 2·(sum of even samples) = 2·Re Z0.
    q[0] = p0 + p1;
    q[1] = p0 - p1;
    // Bin k is paired with m-k while 2k < m. For m = 6 this gives (1,5) and (2,4), and bin 3 is
    // left to the block below; for m = 5 it gives (1,4) and (2,3), with no middle bin.
    for (int k = 1; 2 * k < m; ++k) {
        const double c = p[2 * k], e = p[2 * k + 1];
        const double d = p[2 * (m - k)], f = p[2 * (m - k) + 1];
        const double wr = b[k].re, wi = b[k].im;
        const double h = wi * (c - d) - wr * (e + f);
        const double g = wr * (c - d) + wi * (e + f);
        q[2 * k] = c + d + h;
        q[2 * k + 1] = e - f + g;
        q[2 * (m - k)] = c + d - h;
        q[2 * (m - k) + 1] = g - (e - f);
    }
    if (m % 2 == 0) {
        q[m] = 2.0 * p[m];
        q[m + 1] = -2.0 * p[m + 1];
    }
}

// Direct real DFT of odd length n into the odd Perm layout [R0, Re1, Im1, ...]. Mirrored samples j
// and n-j are folded into sums and differences, so each bin needs only (n-1)/2 products per part.
// x is read into x0 and w before y is written, so y may overlap x at stride 1. w needs n-1
// doubles.
void dspDFTDirect_64f(const double* x, std::ptrdiff_t xs, double* y, int n, const Vps64fc* t, double* w) noexcept
{
    const int h = (n + 1) / 2;
    const double x0 = x[0];
    double sum = x0;
    for (int j = 1; j < h; ++j) {
        const double a = x[j * xs], b = x[(n - j) * xs];
        w[2 * j - 2] = a + b;
        w[2 * j - 1] = a - b;
        sum += w[2 * j - 2];
    }
    y[0] = sum;
    for (int k = 1; k < h; ++k) {
        double re = x0, im = 0.0;
        int idx = k;
        // idx walks j·k mod n by repeated addition; n = 7 and k = 3 give 3, 6, then 9-7 = 2.
        for (int j = 1; j < h; ++j) {
            re += w[2 * j - 2] * t[idx].re;
            im += w[2 * j - 1] * t[idx].im;
            if ((idx += k) >= n)
                idx -= n;
        }
        y[2 * k - 1] = re;
        y[2 * k] = im;
    }
}

// Unnormalised inverse of the odd Perm layout. Every bin is doubled into w, because bins k and n-k
// carry conjugate halves. Samples i and n-i come out as the even part plus and minus the odd part.
// p is fully read before x is written, and the inverse entry relies on this to run it in place.
void dspDFTDirectInv_64f(const double* p, double* x, std::ptrdiff_t xs, int n, const Vps64fc* t, double* w) noexcept
{
    const int h = (n - 1) / 2;
    const double a = p[0];
    double sum = a;
    for (int k = 1; k <= h; ++k) {
        w[2 * k - 2] = 2.0 * p[2 * k - 1];
        w[2 * k - 1] = 2.0 * p[2 * k];
        sum += w[2 * k - 2];
    }
    x[0] = sum;
    for (int i = 1; i <= h; ++i) {
        double c = a, d = 0.0;
        int idx = i;
        for (int k = 1; k <= h; ++k) {
            c += w[2 * k - 2] * t[idx].re;
            d += w[2 * k - 1] * t[idx].im;
            if ((idx += i) >= n)
                idx -= n;
        }
        x[i * xs] = c + d;
        x[(n - i) * xs] = c - d;
    }
}

namespace {

constexpr int kDirectRealLimit = 180;  // odd real lengths up to here run the direct sums

// Used both when an init fails part-way and by vpsDFTFree_R_64f. The real-FFT sub-spec exists only
// on the power-of-two path.
void ReleaseReal(DftSpec* spec)
{
    if (spec->fft)
        fallback::vpsFFTFree_R_64f(spec->fft);
    dspDFTSpecFree(spec);
}

// A[k] = (0.5 c_k, 0.5 s_k + 0.5) or the plain roots, k < (n + 3) / 4.
Vps64fc* RealTable(int n, const Vps64fc* roots, bool post)
{
    // Tables hold (n+3)/4 entries, so n = 10 gives 3. A null result means the allocation failed,
    // and PlanReal turns that into StatusNoMemory.
    const int k = (n + 3) / 4;
    auto* t = static_cast<Vps64fc*>(dspMallocBytes(16 * static_cast<std::int64_t>(k)));
    if (t)
        for (int i = 0; i < k; ++i)
            t[i] = post ? Vps64fc {0.5 * roots[i].re, 0.5 * roots[i].im + 0.5} : roots[i];
    return t;
}

// Picks the plan. For even n it uses the half-length complex transform plus the two recombination
// tables, with mixed radix when m factors, direct sums when m is at most kDftMaxLastFactor, and
// chirp-z otherwise. For odd n it uses mixed radix, direct sums up to kDirectRealLimit, or
// chirp-z. roots is freed on every path once the plan is built.
VpsStatus PlanReal(DftSpec* spec, int n)
{
    Vps64fc* roots = dspDFTTwiddles_64fc(n);
    if (!roots)
        return StatusNoMemory;
    VpsStatus st = StatusOk;
    if (n % 2 == 0) {
        const int m = n / 2;
        if (!(spec->realPost = RealTable(n, roots, true)) || !(spec->realPre = RealTable(n, roots, false))) {
            st = StatusNoMemory;
        } else if (dspDFTFactorize(spec, m)) {
            spec->mixedRadix = 1;
            st = dspDFTMixedRadixInit_64fc(spec, m, roots, n);
        } else if (m <= kDftMaxLastFactor) {
            spec->directRoots = dspDFTTwiddleSubset_64fc(m, roots, n);
            st = spec->directRoots ? StatusOk : StatusNoMemory;
            // m complex values of scratch plus 16 bytes.
            spec->workSize = 16 * static_cast<std::int64_t>(m) + 16;
        } else {
            st = dspDFTChirpInit_64fc(spec, m, roots, n);
        }
    } else if (dspDFTFactorize(spec, n)) {
        spec->mixedRadix = 1;
        st = dspDFTMixedRadixInit_64fc(spec, n, roots, n);
    } else if (n <= kDirectRealLimit) {
        spec->directRoots = dspDFTTwiddleSubset_64fc(n, roots, n);
        st = spec->directRoots ? StatusOk : StatusNoMemory;
        // The direct sums use n-1 doubles of w, and this reserves n doubles plus 16 bytes.
        spec->workSize = 8 * static_cast<std::int64_t>(n) + 16;
    } else {
        st = dspDFTChirpInit_64fc(spec, n, roots, n);
    }
    dspFree(roots);
    return st;
}

// The chirp-z convolution of q (N values set, zero padded here) in place.
void ChirpConvolve(const DftSpec* spec, Vps64fc* q, int n)
{
    // work must hold chirpLength complex values, followed by the FFT's own scratch that starts
    // right after them. Values n through l-1 are zeroed so the circular convolution acts as a
    // linear one.
    const int l = spec->chirpLength;
    Vps8u* fftWork = reinterpret_cast<Vps8u*>(q + l);
    dspZeroVec_64fc(q + n, l - n);
    dspChirpConvolve_64fc(spec->chirpFft, spec->chirpFilter, q, false, fftWork);
}

VpsStatus dspDFTChirpFwd_64f(const DftSpec* spec, const double* x, double* y, Vps8u* work)
{
    const int n = spec->length;
    auto* q = reinterpret_cast<Vps64fc*>(work);
    for (int i = 0; i < n; ++i)
        q[i] = {x[i] * spec->chirp[i].re, x[i] * spec->chirp[i].im};
    ChirpConvolve(spec, q, n);
    dspMulVec_64fc(spec->chirp, q, q, n);
    y[0] = q[0].re;
    // 2k < n+1 keeps bins 1 through (n-1)/2 only. For n = 7 that is k = 1 to 3, filling y[1] to
    // y[6].
    for (int k = 1; 2 * k < n + 1; ++k) {
        y[2 * k - 1] = q[k].re;
        y[2 * k] = q[k].im;
    }
    return StatusOk;
}

// The inverse is the forward chirp-z transform of the conjugated full spectrum.
VpsStatus dspDFTChirpInv_64f(const DftSpec* spec, const double* p, double* x, Vps8u* work)
{
    const int n = spec->length;
    auto* q = reinterpret_cast<Vps64fc*>(work);
    // The bins are rebuilt with Hermitian symmetry: slot k holds conj(X_k) and slot n-k holds X_k
    // = conj(X_{n-k}). Because the output is real, only the real part of the final product is
    // kept.
    q[0] = {p[0], 0.0};
    for (int k = 1; 2 * k < n + 1; ++k) {
        q[k] = {p[2 * k - 1], -p[2 * k]};
        q[n - k] = {p[2 * k - 1], p[2 * k]};
    }
    dspMulVec_64fc(spec->chirp, q, q, n);
    ChirpConvolve(spec, q, n);
    for (int i = 0; i < n; ++i)
        x[i] = q[i].re * spec->chirp[i].re - q[i].im * spec->chirp[i].im;
    return StatusOk;
}

// Perm to CCS in place; d must hold n+1 doubles for odd n and n+2 for even n. For n = 4, [R0, R2,
// Re1, Im1] becomes [R0, 0, Re1, Im1, R2, 0]. For n = 1 nothing moves and only d[1] is set.
void PermToCcs(double* d, int n)
{
    if (n % 2) {
        // every value from d[1] on moves one place up
        std::memmove(d + 2, d + 1, static_cast<std::size_t>(n - 1) * sizeof(double));
        d[1] = 0.0;
    } else {
        d[n] = d[1];
        d[n + 1] = 0.0;
        d[1] = 0.0;
    }
}

VpsStatus ForwardPerm(const double* src, double* dst, const DftSpec* spec, Vps8u* work)
{
    const int n = spec->length;
    VpsStatus st = StatusOk;
    if (spec->powerOfTwo)
        return dspFFTFwd_RToPerm_64f(src, dst, spec->fft, work);
    if (n % 2 == 0) {
        const int m = n / 2;
        // The real samples are read as m complex pairs (x_{2j}, x_{2j+1}), and the result lands in
        // dst as m pairs, which dspDFTRealPost_64f then rewrites.
        st = dspDFTPlanned_64fc(spec, reinterpret_cast<const Vps64fc*>(src), reinterpret_cast<Vps64fc*>(dst), m, 1,
                                work);
        if (st != StatusOk)
            return st;
        dspDFTRealPost_64f(dst, m, spec->realPost);
    } else if (spec->mixedRadix) {
        dspDFTMixedRadixFwd_64f(spec, src, dst, work);
    } else if (n <= kDirectRealLimit) {
        dspDFTDirect_64f(src, 1, dst, n, spec->directRoots, reinterpret_cast<double*>(work));
    } else {
        st = dspDFTChirpFwd_64f(spec, src, dst, work);
    }
    // Scaling covers the n Perm doubles and is skipped when a step failed.
    if (spec->forwardScaled && st == StatusOk)
        dspScale_64f_I(spec->scale, dst, n);
    return st;
}

VpsStatus CheckReal(const void* src, const void* dst, const DftSpec* spec)
{
    // Order of checks: null spec, then wrong spec id, then null src or dst.
    if (!spec)
        return StatusNullPointer;
    if (spec->id != kIdDftSpecReal)
        return StatusWrongContext;
    return src && dst ? StatusOk : StatusNullPointer;
}

// What both real transforms start with: the checks, then the work area (none for the
// codelet lengths up to 4). Status() is the first failure, else StatusOk.
class RealCall {
public:
    RealCall(const void* src, const void* dst, const DftSpec* spec, Vps8u* buffer)
        : status_(CheckReal(src, dst, spec)),
          work_(status_ == StatusOk && spec->length > 4 ? spec->workSize : 0, buffer)
    {
        if (status_ == StatusOk && !work_.ok())
            status_ = StatusNoMemory;
    }
    VpsStatus Status() const { return status_; }
    Vps8u* Work() const { return work_.get(); }

private:
    VpsStatus status_;
    DftWork work_;
};

}  // namespace

namespace fallback {

VpsStatus vpsDFTInitAlloc_R_64f(DftSpec** ppSpec, int length, int flag, int hint)
{
    if (!ppSpec)
        return StatusNullPointer;
    if (length < 1)
        return StatusBadSize;
    DftSpec* spec = nullptr;
    VpsStatus st = DftSpecAlloc(&spec, kIdDftSpecReal, length, flag, hint);
    if (st != StatusOk)
        return st;
    // Lengths 1 to 4 get no plan at all, because the codelets handle them.
    if (length > 4 && DftIsPowerOfTwo(length)) {
        spec->powerOfTwo = 1;
        st = fallback::vpsFFTInitAlloc_R_64f(&spec->fft, DftLog2(length), flag, hint);
        if (st == StatusOk)
            spec->workSize = DftFftWorkSize(spec->fft, true);
    } else if (length > 4) {
        st = PlanReal(spec, length);
    }
    // On failure the partly built spec is released and *ppSpec is left as it was.
    if (st != StatusOk) {
        ReleaseReal(spec);
        return st;
    }
    *ppSpec = spec;
    return StatusOk;
}

VpsStatus vpsDFTFree_R_64f(DftSpec* pSpec)
{
    if (!pSpec)
        return StatusNullPointer;
    if (pSpec->id != kIdDftSpecReal)
        return StatusWrongContext;
    ReleaseReal(pSpec);
    return StatusOk;
}

VpsStatus vpsDFTFwd_RToCCS_64f(const double* pSrc, double* pDst, const DftSpec* pSpec, Vps8u* pBuffer)
{
    const RealCall call(pSrc, pDst, pSpec, pBuffer);
    if (call.Status() != StatusOk)
        return call.Status();
    const int n = pSpec->length;
    VpsStatus st = StatusOk;
    if (n % 2 && n > 4 && pSpec->mixedRadix) {
        // The odd plan writes its Perm layout one place up, so only R0 moves down after it.
        st = ForwardPerm(pSrc, pDst + 1, pSpec, call.Work());
        // pDst must hold n+1 doubles. R0 is moved even when the status is a failure.
        pDst[0] = pDst[1];
        pDst[1] = 0.0;
        return st;
    }
    // The codelet table is indexed by length-1 and applies the forward scale itself.
    if (n <= 4)
        kDftFwdCodelets_64f.Run(n - 1, pSrc, pDst, pSpec->forwardScaled, pSpec->scale);
    else  // a failed FFT still leaves its partial result, converted like a whole one
        st = ForwardPerm(pSrc, pDst, pSpec, call.Work());
    PermToCcs(pDst, n);
    return st;
}

VpsStatus vpsDFTInv_CCSToR_64f(const double* pSrc, double* pDst, const DftSpec* pSpec, Vps8u* pBuffer)
{
    const RealCall call(pSrc, pDst, pSpec, pBuffer);
    if (call.Status() != StatusOk)
        return call.Status();
    const int n = pSpec->length;
    const bool scaled = pSpec->inverseScaled;
    Vps8u* work = call.Work();
    VpsStatus st = StatusOk;
    // CCS to Perm into dst; the imaginary slots of R0 and R(N/2) are never read.
    pDst[0] = pSrc[0];
    // For odd n the zero imaginary part of R0 is dropped. Ascending j reads one place ahead of
    // each write, so this also works when pSrc equals pDst. For n = 5, [R0,0,Re1,Im1,Re2,Im2]
    // becomes [R0,Re1,Im1,Re2,Im2].
    if (n % 2) {
        for (int j = 1; j < n; ++j)
            pDst[j] = pSrc[j + 1];
    } else if (n > 1) {
        // For even n, R(N/2) goes into Perm slot 1. For n = 4, [R0,0,Re1,Im1,R2,0] becomes
        // [R0,R2,Re1,Im1].
        const double mid = pSrc[n];
        for (int j = 2; j < n; ++j)
            pDst[j] = pSrc[j];
        pDst[1] = mid;
    }
    if (n <= 4) {
        kDftInvCodelets_64f.Run(n - 1, pDst, pDst, scaled, pSpec->scale);
        return StatusOk;
    }
    if (pSpec->powerOfTwo)
        return dspFFTInv_PermToR_64f(pDst, pDst, pSpec->fft, work);
    if (n % 2) {
        if (pSpec->mixedRadix)
            dspDFTMixedRadixInv_64f(pSpec, pDst, pDst, work);
        else if (n <= kDirectRealLimit)
            dspDFTDirectInv_64f(pDst, pDst, 1, n, pSpec->directRoots, reinterpret_cast<double*>(work));
        else
            st = dspDFTChirpInv_64f(pSpec, pDst, pDst, work);
    } else {
        const int m = n / 2;
        auto* c = reinterpret_cast<Vps64fc*>(pDst);
        // 2·Z is built in place, and the inverse of length m then leaves the samples as
        // interleaved pairs (x_{2j}, x_{2j+1}), n times the signal.
        dspDFTRealPre_64f(pDst, pDst, m, pSpec->realPre);
        st = dspDFTPlanned_64fc(pSpec, c, c, m, -1, work);
    }
    if (scaled && st == StatusOk)
        dspScale_64f_I(pSpec->scale, pDst, n);
    return st;
}

}  // namespace fallback

}  // namespace dcs
