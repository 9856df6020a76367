/*
 * Applies Bartlett, Hamming, Hann, Blackman and Kaiser windows to doubles or complex doubles,
 * either in place or from a source into a destination, and registers the fifteen resulting
 * entries. Each window is written once against a target type whose Scale, Zero and Keep calls
 * decide where a weight lands, so one loop serves all three forms. Because every weight is
 * symmetric, each loop computes it once for element n and applies it to n and N-1-n. Each public
 * entry checks its pointers and length before touching any element, and on failure it returns a
 * status without writing.
 */
#include "dsp/WindowEntries.h"

#include <cmath>

#include "dsp/ElementaryEntries.h"
#include "dsp/KernelsInternal.h"

namespace dcs {

using vpsloops::Ext;

// Approximates the modified Bessel function I0 of |x|. Below 4 it uses a polynomial in t =
// (x/4)^2, whose constant term gives I0(0) = 0.9999999985. From 4 up it uses a polynomial in u =
// 4/|x|, multiplied by e^|x| / sqrt(|x|).
long double KaiserBesselI0(long double x)
{
    const Ext a = std::fabs(x);
    if (a < 4.0L) {
        const Ext t = (a * 0.25L) * (a * 0.25L);
        return 0.9999999985L +
            t *
            (4.0000001935L +
             t *
                 (3.9999959541L +
                  t *
                      (1.777809969L +
                       t * (0.4443189384L + t * (0.0713758187L + t * (0.0075942968L + t * 0.0008267816L))))));
    }
    const Ext u = 4.0L / a;
    const Ext p = 0.3989422809L +
        u *
            (0.0124667783L +
             u *
                 (0.0017623668L +
                  u *
                      (0.00026L +
                       u *
                           (0.0022585672L +
                            u *
                                (-0.0128314822L +
                                 u *
                                     (0.0495811118L +
                                      u *
                                          (-0.1209940805L +
                                           u *
                                               (0.1895476618L +
                                                u *
                                                    (-0.1867783276L +
                                                     u *
                                                         (0.1113315511L +
                                                          u * (-0.0366694767L + u * 0.0051246015L)))))))))));
    // The exponential is rounded to double here, while the polynomial and the division stay in
    // Ext.
    double ea = static_cast<double>(a);
    fallback::vpsExp_64f_I(&ea, 1);
    return p * ea / std::sqrt(a);
}

namespace {

// Where the weights go: element n and its mirror N-1-n take the same weight; the ends of
// some windows are set to zero; the middle element of an odd length keeps its value.
struct RealInPlace {
    double* p;
    void Scale(int i, Ext w) const { p[i] = static_cast<double>(p[i] * w); }
    void Zero(int i) const { p[i] = 0.0; }
    // Keep does nothing because, in place, the element already holds its own value.
    void Keep(int) const {}
};

struct RealCopy {
    const double* s;
    double* d;
    void Scale(int i, Ext w) const { d[i] = static_cast<double>(s[i] * w); }
    void Zero(int i) const { d[i] = 0.0; }
    // The copy target must write every index of d. The window routines reach each index 0..N-1
    // exactly once through Scale, Zero or Keep.
    void Keep(int i) const { d[i] = s[i]; }
};

struct ComplexInPlace {
    Vps64fc* p;
    void Scale(int i, Ext w) const
    {
        // Both parts are multiplied by the same real weight.
        p[i].re = static_cast<double>(p[i].re * w);
        p[i].im = static_cast<double>(p[i].im * w);
    }
    void Zero(int i) const { p[i] = {0.0, 0.0}; }
    void Keep(int) const {}
};

// Callers pass only n below N/2, so n and len-1-n are distinct and no element is scaled twice.
template <class T> void ScalePair(const T& t, int n, int len, Ext w)
{
    t.Scale(n, w);
    t.Scale(len - 1 - n, w);
}

template <class T> void Bartlett(const T& t, int len)
{
    t.Zero(0);
    t.Zero(len - 1);
    // The weight grows by a running sum of 2/(N-1) from the ends toward the middle.
    const Ext step = 2.0L / (len - 1);
    Ext w = 0.0L;
    // The loop stops one short of the middle so that even and odd lengths can be finished
    // separately. For N = 6 (step 0.4), n = 1 gets 0.4 and the pair 2, 3 gets 0.8. For N = 5 (step
    // 0.5), n = 1 gets 0.5 and element 2 keeps weight 1.
    for (int n = 1; n <= (len - 1) / 2 - 1; ++n) {
        w += step;
        ScalePair(t, n, len, w);
    }
    if (len % 2 == 0)
        ScalePair(t, len / 2 - 1, len, w + step);
    else
        t.Keep(len / 2);
}

// Raised-cosine windows: weight(cos(n*theta)) for the pairs from the ends inward. The
// cosines come from a rotation by theta (one cosine and one square root per call).
template <class T, class Weight> void Cosine(const T& t, int len, Weight weight)
{
    // theta = 2*pi/(N-1). The minimum length of 3 keeps theta in (0, pi], so s = sqrt(1 - c*c) is
    // sin(theta) with the right sign.
    const Ext theta = 2.0L * 3.14159265358979323846264338327950288L / (len - 1);
    const Ext c = std::cos(theta);
    const Ext s = std::sqrt((1.0L - c) * (1.0L + c));
    Ext cn = 1.0L, sn = 0.0L;
    // Both branches give N/2 in integer division.
    const int pairs = len % 2 == 0 ? len / 2 : (len - 1) / 2;
    for (int n = 0; n < pairs; ++n) {
        ScalePair(t, n, len, weight(cn));
        // Angle addition yields cos and sin of (n+1)*theta from those of n*theta, so there is no
        // trig call per element. For N = 5, theta = pi/2 and cn runs 1 then about 0, so Hann gives
        // 0 at the ends and 0.5 at elements 1 and 3.
        const Ext next = c * cn - s * sn;
        sn = c * sn + s * cn;
        cn = next;
    }
    // At the odd middle, cos((N-1)/2 * theta) = -1. There the Hamming, Hann and Blackman weights
    // all equal 1, so the value is kept unscaled.
    if (len % 2 != 0)
        t.Keep(len / 2);
}

template <class T> void Hamming(const T& t, int len)
{
    Cosine(t, len, [](Ext cn) { return 0.54L - 0.46L * cn; });
}

template <class T> void Hann(const T& t, int len)
{
    Cosine(t, len, [](Ext cn) { return 0.5L - 0.5L * cn; });
}

template <class T> void Blackman(const T& t, int len, double alpha)
{
    // For three points the ends get exact zeros and the middle is kept. The cosine weight at cn =
    // 1 is zero only in exact arithmetic.
    if (len == 3) {
        t.Zero(0);
        t.Zero(2);
        t.Keep(1);
        return;
    }
    const Ext a = alpha;
    // 2*cn*cn - 1 equals cos(2*n*theta). With alpha = -0.16 the weight is 0.42 - 0.5*cos(n*theta)
    // + 0.08*cos(2*n*theta).
    Cosine(t, len, [a](Ext cn) { return (a + 1.0L) / 2.0L - 0.5L * cn - (a / 2.0L) * (2.0L * cn * cn - 1.0L); });
}

template <class T> void Kaiser(const T& t, int len, float alpha)
{
    // One point keeps its value. CheckKaiser admits any positive length, unlike the minimum of
    // three used by the other windows.
    if (len == 1) {
        t.Keep(0);
        return;
    }
    const Ext a = static_cast<double>(alpha);
    // Dividing by I0 at the largest argument, alpha*(N-1)/2, makes the middle weight 1.
    const Ext r = 1.0L / KaiserBesselI0(0.5L * a * (len - 1));
    for (int n = 0; n < len / 2; ++n) {
        // n*(N-1) - n*n equals n*(N-1-n), formed in 64 bits so large lengths cannot overflow int.
        // For N = 5 the roots are 0 and sqrt(3). The odd middle would get sqrt(4) = 2 = (N-1)/2,
        // which is weight 1, hence Keep.
        double root = static_cast<double>(static_cast<long long>(n) * (len - 1) - static_cast<long long>(n) * n);
        fallback::vpsSqrt_64f_I(&root, 1);
        ScalePair(t, n, len, KaiserBesselI0(a * root) * r);
    }
    if (len % 2 != 0)
        t.Keep(len / 2);
}

// I0 of the window's largest argument overflows beyond 308; NaN is refused as well.
VpsStatus CheckKaiser(int len, float alpha)
{
    // The length is checked before alpha, so a bad length reports StatusBadSize whatever alpha is.
    if (len <= 0)
        return StatusBadSize;
    const double arg = 0.5 * std::fabs(static_cast<double>(alpha)) * (len - 1.0);
    return arg <= 308.0 ? StatusOk : StatusHugeWindow;
}

// Pointers are checked before length, so a null pointer with a too-short length reports
// StatusNullPointer. apply receives a target that wraps the caller's buffer.
template <class Apply> VpsStatus InPlace(double* p, int len, int minLen, Apply apply)
{
    if (p == nullptr)
        return StatusNullPointer;
    if (len < minLen)
        return StatusBadSize;
    apply(RealInPlace {p});
    return StatusOk;
}

template <class Apply> VpsStatus Copy(const double* s, double* d, int len, int minLen, Apply apply)
{
    if (s == nullptr || d == nullptr)
        return StatusNullPointer;
    if (len < minLen)
        return StatusBadSize;
    apply(RealCopy {s, d});
    return StatusOk;
}

template <class Apply> VpsStatus Complex(Vps64fc* p, int len, int minLen, Apply apply)
{
    if (p == nullptr)
        return StatusNullPointer;
    if (len < minLen)
        return StatusBadSize;
    apply(ComplexInPlace {p});
    return StatusOk;
}

// Generates the in-place real, copying real and in-place complex entries for a window without a
// parameter, each needing at least three elements. The generic lambda instantiates Call once per
// target type.
#define DCS_WINDOW_FORMS(Name, Call)                                                                                   \
    VpsStatus vpsWin##Name##_64f_I(double* p, int len)                                                                 \
    {                                                                                                                  \
        return InPlace(p, len, 3, [&](const auto& t) { Call(t, len); });                                               \
    }                                                                                                                  \
    VpsStatus vpsWin##Name##_64f(const double* s, double* d, int len)                                                  \
    {                                                                                                                  \
        return Copy(s, d, len, 3, [&](const auto& t) { Call(t, len); });                                               \
    }                                                                                                                  \
    VpsStatus vpsWin##Name##_64fc_I(Vps64fc* p, int len)                                                               \
    {                                                                                                                  \
        return Complex(p, len, 3, [&](const auto& t) { Call(t, len); });                                               \
    }

}  // namespace

namespace fallback {

DCS_WINDOW_FORMS(Bartlett, Bartlett)
DCS_WINDOW_FORMS(Hamming, Hamming)
DCS_WINDOW_FORMS(Hann, Hann)
#undef DCS_WINDOW_FORMS

VpsStatus vpsWinBlackman_64f_I(double* p, int len, double alpha)
{
    return InPlace(p, len, 3, [&](const auto& t) { Blackman(t, len, alpha); });
}

VpsStatus vpsWinBlackman_64f(const double* s, double* d, int len, double alpha)
{
    return Copy(s, d, len, 3, [&](const auto& t) { Blackman(t, len, alpha); });
}

VpsStatus vpsWinBlackman_64fc_I(Vps64fc* p, int len, double alpha)
{
    return Complex(p, len, 3, [&](const auto& t) { Blackman(t, len, alpha); });
}

// Kaiser skips InPlace, Copy and Complex because its length and alpha rules come from CheckKaiser.
// Any non-zero status from that check is returned unchanged.
VpsStatus vpsWinKaiser_64f_I(double* p, int len, float alpha)
{
    if (p == nullptr)
        return StatusNullPointer;
    if (VpsStatus st = CheckKaiser(len, alpha))
        return st;
    Kaiser(RealInPlace {p}, len, alpha);
    return StatusOk;
}

VpsStatus vpsWinKaiser_64f(const double* s, double* d, int len, float alpha)
{
    if (s == nullptr || d == nullptr)
        return StatusNullPointer;
    if (VpsStatus st = CheckKaiser(len, alpha))
        return st;
    Kaiser(RealCopy {s, d}, len, alpha);
    return StatusOk;
}

VpsStatus vpsWinKaiser_64fc_I(Vps64fc* p, int len, float alpha)
{
    if (p == nullptr)
        return StatusNullPointer;
    if (VpsStatus st = CheckKaiser(len, alpha))
        return st;
    Kaiser(ComplexInPlace {p}, len, alpha);
    return StatusOk;
}

}  // namespace fallback

// Five windows in three forms each give fifteen entries, handed to the registrar as one array.
constexpr DspEntryDef kWindowEntries[] = {
    DCS_DSP_ENTRY(vpsWinBartlett_64fc_I), DCS_DSP_ENTRY(vpsWinBlackman_64fc_I), DCS_DSP_ENTRY(vpsWinHamming_64fc_I),
    DCS_DSP_ENTRY(vpsWinHann_64fc_I),     DCS_DSP_ENTRY(vpsWinKaiser_64fc_I),   DCS_DSP_ENTRY(vpsWinBartlett_64f_I),
    DCS_DSP_ENTRY(vpsWinBartlett_64f),    DCS_DSP_ENTRY(vpsWinBlackman_64f_I),  DCS_DSP_ENTRY(vpsWinBlackman_64f),
    DCS_DSP_ENTRY(vpsWinHamming_64f_I),   DCS_DSP_ENTRY(vpsWinHamming_64f),     DCS_DSP_ENTRY(vpsWinHann_64f_I),
    DCS_DSP_ENTRY(vpsWinHann_64f),        DCS_DSP_ENTRY(vpsWinKaiser_64f_I),    DCS_DSP_ENTRY(vpsWinKaiser_64f),
};

void RegisterWindowEntries(DspRegistrar& r) { r.Add(kWindowEntries); }

}  // namespace dcs
