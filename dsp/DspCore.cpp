/*
 * Provides the aligned heap blocks every module shares, a test hook that makes heap requests fail,
 * the extended-precision math helpers, checked copy and conjugate entries, the ordered dot kernel
 * and the integer divide loops. Each dspMalloc_* form builds a 64-bit byte count and passes it to
 * dspMallocBytes, which asks dspHeapAlloc for a padded raw block and returns an aligned pointer
 * with the raw address kept just below it. dspFree reads that address back and hands it to
 * dspHeapFree. gAllocFail is the only shared state: dspHeapAlloc reads and counts against it, and
 * DspAllocFailGuard writes it when made and when destroyed.
 */
#include "dsp/DspCore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dcs {

namespace {
// Read on every allocation; only a test's guard writes them, before and after the
// code under test runs.
struct AllocFailState {
    // While false, dspHeapAlloc neither counts nor refuses.
    bool active = false;  // written only while no other thread allocates through here
    // The 1-based call number to refuse; 0 matches no call, because counting starts at 1.
    long failAt = 0;
    // Requests larger than this many bytes are refused; 0 turns the limit off.
    std::size_t byteLimit = 0;
    // Counts only calls made while active.
    long calls = 0;
};
AllocFailState gAllocFail;
}  // namespace

DspAllocFailGuard::DspAllocFailGuard(long failAtCall, std::size_t byteLimit) noexcept
{
    // Writing the whole state restarts the count at zero, so failAtCall counts from this guard on;
    // a second guard overwrites the first instead of nesting.
    gAllocFail = AllocFailState {true, failAtCall, byteLimit, 0};
}

// Back to the default state: the hook is off and the count is lost.
DspAllocFailGuard::~DspAllocFailGuard() { gAllocFail = AllocFailState {}; }

long DspAllocFailGuard::Calls() const noexcept { return gAllocFail.calls; }

void* dspHeapAlloc(std::size_t n) noexcept
{
    if (gAllocFail.active) {
        // Only the call equal to failAt fails: with failAt 2, call 1 succeeds, call 2 gets null,
        // call 3 succeeds again.
        const long call = ++gAllocFail.calls;
        if (call == gAllocFail.failAt || (gAllocFail.byteLimit != 0 && n > gAllocFail.byteLimit))
            return nullptr;
    }
    // A zero request asks for one byte, so success is always a non-null pointer.
    return std::malloc(n == 0 ? 1 : n);
}

void dspHeapFree(void* p) noexcept { std::free(p); }

void* dspMallocBytes(std::int64_t n) noexcept
{
    if (n <= 0)
        return nullptr;
    // Refuses a count whose sum with the overhead would wrap size_t.
    if (static_cast<std::uint64_t>(n) > std::numeric_limits<std::size_t>::max() - kAlignedBlockOverhead)
        return nullptr;
    void* raw = dspHeapAlloc(static_cast<std::size_t>(n) + kAlignedBlockOverhead);
    if (!raw)
        return nullptr;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(raw);
    // On 64-bit the overhead is 8 + 31 = 39: raw 4104 gives 4143, rounded down to 4128; the slot
    // 4120..4127 holds 4104, and 4128 + n stays within 4104 + n + 39.
    const std::uintptr_t aligned =
        (base + kAlignedBlockOverhead) & ~static_cast<std::uintptr_t>(kAlignedBlockAlignment - 1);
    void* block = reinterpret_cast<void*>(aligned);
    // Stores the raw address in the slot dspFree reads.
    std::memcpy(static_cast<char*>(block) - sizeof(void*), &raw, sizeof(void*));
    return block;
}

void* dspMalloc(int n) noexcept { return dspMallocBytes(n); }

double* dspMalloc_64f(int n) noexcept
{
    // The int count times 8 fits easily in 64 bits, so no overflow check is needed here.
    return n <= 0 ? nullptr : static_cast<double*>(dspMallocBytes(std::int64_t {8} * n));
}

Vps64fc* dspMalloc_64fc(int n) noexcept
{
    return n <= 0 ? nullptr : static_cast<Vps64fc*>(dspMallocBytes(std::int64_t {16} * n));
}

float* dspMalloc_32f(int n) noexcept
{
    return n <= 0 ? nullptr : static_cast<float*>(dspMallocBytes(std::int64_t {4} * n));
}

Vps32s* dspMalloc_32s(std::int64_t n) noexcept
{
    // This form takes a 64-bit count, so it must bound n before multiplying.
    return n <= 0 || n > INT64_MAX / 4 ? nullptr : static_cast<Vps32s*>(dspMallocBytes(4 * n));
}

Vps16s* dspMalloc_16s(std::int64_t n) noexcept
{
    return n <= 0 || n > INT64_MAX / 2 ? nullptr : static_cast<Vps16s*>(dspMallocBytes(2 * n));
}

void dspFree(void* p) noexcept
{
    if (!p)
        return;
    void* raw;
    // Reads the raw address stored by dspMallocBytes; p must come from that layout.
    std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
    dspHeapFree(raw);
}

namespace {

// v is already integral, so the cast only drops the extended type; for example dspFloor(-2.5)
// gives -3.0, and dspFloor(3e10) gives 2147483647.0.
double ThroughInt32(long double v) noexcept
{
    if (std::isnan(v))
        return 0.0;
    if (v <= static_cast<long double>(INT32_MIN))
        return INT32_MIN;
    if (v >= static_cast<long double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<double>(static_cast<std::int32_t>(v));
}

}  // namespace

double dspFloor(double x) noexcept { return ThroughInt32(std::floor(static_cast<long double>(x))); }

double dspCeil(double x) noexcept { return ThroughInt32(std::ceil(static_cast<long double>(x))); }

// Computes in long double and rounds once to double.
double dspSin(double x) noexcept { return static_cast<double>(std::sin(static_cast<long double>(x))); }

double dspCos(double x) noexcept { return static_cast<double>(std::cos(static_cast<long double>(x))); }

double dspSqrt(double x) noexcept { return static_cast<double>(std::sqrt(static_cast<long double>(x))); }

double dspExp(double x) noexcept { return static_cast<double>(std::exp(static_cast<long double>(x))); }

double dspLn(double x) noexcept { return static_cast<double>(std::log(static_cast<long double>(x))); }

double dspAtan2(double y, double x) noexcept
{
    return static_cast<double>(std::atan2(static_cast<long double>(y), static_cast<long double>(x)));
}

void* dspCopyBytes(const void* src, void* dst, std::int64_t n) noexcept
{
    // memmove accepts overlapping ranges; nothing happens when n <= 0.
    if (n > 0)
        std::memmove(dst, src, static_cast<std::size_t>(n));
    return dst;
}

VpsStatus dspCopy_32f(const float* pSrc, float* pDst, int len) noexcept { return DspCopy(pSrc, pDst, len); }

VpsStatus dspZero_32f(float* pDst, int len) noexcept { return DspZero(pDst, len); }

VpsStatus dspCopy_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len) noexcept { return DspCopy(pSrc, pDst, len); }

VpsStatus dspConj_64fc(const Vps64fc* pSrc, Vps64fc* pDst, int len) noexcept
{
    if (VpsStatus st = DspCheck(len, pSrc, pDst))
        return st;
    for (int i = 0; i < len; ++i) {
        // Reads the whole element before writing, so pSrc may equal pDst.
        const Vps64fc v = pSrc[i];
        pDst[i].re = v.re;
        pDst[i].im = -v.im;
    }
    return StatusOk;
}

VpsStatus dspConj_64fc_I(Vps64fc* pSrcDst, int len) noexcept
{
    if (VpsStatus st = DspCheck(len, pSrcDst))
        return st;
    for (int i = 0; i < len; ++i)
        pSrcDst[i].im = -pSrcDst[i].im;
    return StatusOk;
}

void dspDotKernel_64f(const double* pSrc1, const double* pSrc2, int len, double* pDp) noexcept
{
    // The sum runs in index order from 0 and rounds to double only at the end.
    long double sum = 0.0L;
    for (int i = 0; i < len; ++i)
        sum += static_cast<long double>(pSrc1[i]) * static_cast<long double>(pSrc2[i]);
    *pDp = static_cast<double>(sum);
}

namespace {

// C++ division truncates toward zero: TruncDiv(-7, 2) gives -3.
inline Vps32s TruncDiv(Vps32s a, Vps32s b) noexcept
{
    // The one quotient that does not fit traps on x86; saturate it instead.
    if (b == -1)
        return a == INT32_MIN ? INT32_MAX : -a;
    return a / b;
}

}  // namespace

void dspDivC_32s_I(Vps32s value, Vps32s* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] = TruncDiv(data[i], value);
}

void dspDivC_32s(const Vps32s* source, Vps32s value, Vps32s* destination, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        destination[i] = TruncDiv(source[i], value);
}

}  // namespace dcs
