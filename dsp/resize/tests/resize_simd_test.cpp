// The SIMD paths against the scalar code they replace (tests/ResizeOldPaths.h), bit for
// bit, at every instruction-set level the processor has. One table per path: image
// and ROI sizes (vector remainders), ROI offsets (alignments), layouts, element types,
// factors (whole-number, fractional and nearly whole boxes; reductions and
// enlargements), source step direction and fills with the edge values (saturation
// limits, exact rounding ties, NaN and infinities for floats).
#include <cpuid.h>
#include <gtest/gtest.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/TargetIsa.h"
#include "dsp/resize/ResizeCubic.h"
#include "dsp/resize/ResizeDriver.h"
#include "dsp/resize/ResizeLinear.h"
#include "dsp/resize/ResizeSuper.h"
#include "dsp/resize/tests/ResizeOldPaths.h"
#include "dsp/resize/tests/ResizeSimdTesting.h"
#include "dsp/resize/tests/ResizeTestImages.h"

namespace dcs {
namespace {

using resize_test::Fill;
using resize_test::Layout;

// Source image of `layout` pixels with `pad` spare elements per row, stored top-down or
// bottom-up; the result goes to a poisoned destination of `room` pixels.
template <class T> struct Images {
    Images(VpiSize size, Layout layout, int pad, bool bottomUp, Fill fill, std::uint32_t seed)
        : rowElems(static_cast<std::ptrdiff_t>(size.width) * layout.stride + pad), height(size.height),
          data(static_cast<std::size_t>(rowElems) * size.height)
    {
        resize_test::FillImage(data, fill, seed);
        first = bottomUp ? data.data() + (height - 1) * rowElems : data.data();
        step = static_cast<int>((bottomUp ? -rowElems : rowElems) * static_cast<std::ptrdiff_t>(sizeof(T)));
    }
    std::ptrdiff_t rowElems;
    int height;
    std::vector<T> data;
    const T* first = nullptr;
    int step = 0;
};

std::string Describe(const char* type, Layout layout, VpiSize src, VpiRect roi, VpiSize room, double xF, double yF,
                     bool bottomUp, Fill fill, resize::ResizeSimd level)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s %s src %dx%d roi (%d,%d %dx%d) room %dx%d factors %.17g %.17g %s %s %s", type,
                  layout.name, src.width, src.height, roi.x, roi.y, roi.width, roi.height, room.width, room.height, xF,
                  yF, bottomUp ? "bottom-up" : "top-down", resize_test::FillName(fill), resize_test::SimdName(level));
    return text;
}

// ---- supersampling ----------------------------------------------------------------

struct SuperGeometry {
    VpiSize src;
    VpiRect roi;
    VpiSize room;
};

// Sizes: a width that leaves remainders at every vector width, ROIs at odd offsets, a
// destination smaller than the scaled ROI, a ROI smaller than one box (destination
// raised to one pixel), one-row and one-column images, a wide image.
constexpr SuperGeometry kSuperGeometries[] = {
    {{37, 29}, {0, 0, 37, 29}, {40, 40}}, {{37, 29}, {3, 1, 31, 27}, {40, 40}}, {{203, 21}, {1, 2, 200, 19}, {210, 30}},
    {{37, 29}, {0, 0, 37, 29}, {5, 4}},   {{9, 7}, {7, 5, 9, 9}, {3, 3}},       {{1, 40}, {0, 0, 1, 40}, {2, 40}},
    {{40, 1}, {0, 0, 40, 1}, {40, 2}},    {{96, 8}, {0, 0, 96, 8}, {96, 8}},
};

struct ScaleFactors {
    double x, y;
};

// Whole-number boxes (powers of two: the shift; 1/3 only as a double, whose reciprocal
// is fractional at extended precision), fractional ones with exact and inexact partial
// weights, a whole box one way and a fractional one the other (either way round), the
// float nearest 1/3 (a box just below 3), a factor of 1.
const ScaleFactors kSuperFactors[] = {
    {0.5, 0.5},  {1.0 / 3, 1.0 / 3}, {0.25, 0.25},       {1.0, 0.5},
    {0.5, 1.0},  {1.0, 1.0},         {0.0625, 0.125},    {0.4, 0.7},
    {0.6, 0.6},  {0.2, 0.125},       {1.0 / 7, 1.0 / 5}, {2.0 / 3, 0.75},
    {0.9, 0.45}, {0.35, 0.5},        {0.5, 0.35},        {0.3333333432674408, 0.3333333432674408},
};

template <class T> using OldSuper = VpsStatus (*)(const SuperKernelArgs&) noexcept;

template <class T> OldSuper<T> OldSuperKernel(int channels)
{
    if constexpr (sizeof(T) == 1)
        return channels == 1 ? resize_old::Super_8u_C1
                             : (channels == 4 ? resize_old::Super_8u_C4 : resize_old::Super_8u_C3);
    else if constexpr (sizeof(T) == 2)
        return channels == 1 ? resize_old::Super_16u_C1
                             : (channels == 4 ? resize_old::Super_16u_C4 : resize_old::Super_16u_C3);
    else
        return channels == 1 ? resize_old::Super_32f_C1
                             : (channels == 4 ? resize_old::Super_32f_C4 : resize_old::Super_32f_C3);
}

// One call of dspResizeSuper against the old kernel on the geometry it hands over: ""
// when both give the same status and the same destination bits, else what differs.
// Skipped (false in *ran) when the geometry is refused.
template <class T>
std::string SuperCompare(const char* type, const SuperGeometry& geo, ScaleFactors f, Layout layout, bool bottomUp, Fill fill,
                         resize::ResizeSimd level, std::uint32_t seed, bool* ran)
{
    *ran = false;
    SuperKernelArgs g;
    if (dspResizeSuperGeometry(geo.src, geo.roi, geo.room, f.x, f.y, &g) != StatusOk)
        return {};
    const Images<T> img(geo.src, layout, 3, bottomUp, fill, seed);
    const std::ptrdiff_t dstRow = static_cast<std::ptrdiff_t>(geo.room.width) * layout.stride;
    // Kept between calls: fresh pages for every call would cost more than the resizes.
    static std::vector<T> fresh, old;
    fresh.resize(static_cast<std::size_t>(dstRow) * geo.room.height);
    resize_test::Poison(fresh);
    old = fresh;
    const int dstStep = static_cast<int>(dstRow * sizeof(T));
    const VpsStatus st = dspResizeSuper(img.first, geo.src, img.step, geo.roi, fresh.data(), dstStep, geo.room, f.x,
                                        f.y, layout.stride, layout.channels, resize_test::TypeCode<T>(), 0);
    VpiRect roi = geo.roi;
    roi.width = std::min(roi.width, geo.src.width - roi.x);
    g.src = reinterpret_cast<const char*>(img.first) + static_cast<std::ptrdiff_t>(roi.y) * img.step +
        static_cast<std::ptrdiff_t>(roi.x) * layout.stride * static_cast<std::ptrdiff_t>(sizeof(T));
    g.dst = old.data();
    g.srcStep = img.step;
    g.dstStep = dstStep;
    g.stride = layout.stride;
    const VpsStatus oldSt = OldSuperKernel<T>(layout.channels)(g);
    *ran = true;
    const std::string what = Describe(type, layout, geo.src, geo.roi, geo.room, f.x, f.y, bottomUp, fill, level);
    if (st != oldSt)
        return what + ": status " + std::to_string(st) + " vs " + std::to_string(oldSt);
    const std::string diff = resize_test::FirstDifference(fresh, old);
    return diff.empty() ? diff : what + ": " + diff;
}

template <class T> void SuperTable(const char* type)
{
    int compared = 0;
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        for (const SuperGeometry& geo : kSuperGeometries)
            for (const ScaleFactors& f : kSuperFactors)
                for (const Layout& layout : resize_test::kLayouts)
                    for (bool bottomUp : {false, true})
                        for (Fill fill : resize_test::kFills) {
                            bool ran = false;
                            const std::string diff =
                                SuperCompare<T>(type, geo, f, layout, bottomUp, fill, level, 77u + compared, &ran);
                            ASSERT_TRUE(diff.empty()) << diff;
                            compared += ran;
                        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(ResizeSimdSuper, Unsigned8MatchesTheScalarKernels) { SuperTable<Vps8u>("8u"); }
TEST(ResizeSimdSuper, Unsigned16MatchesTheScalarKernels) { SuperTable<Vps16u>("16u"); }
TEST(ResizeSimdSuper, FloatMatchesTheScalarKernels) { SuperTable<Vps32f>("32f"); }

// Whole-number boxes whose normalising factor is not a power of two: 1/4323 and 1/8191
// as doubles have reciprocals that are whole at extended precision (walk mode 0), so
// 8-bit sums take the bracketed rounding and 16-bit ones (beyond 2^26) the scalar one;
// and boxes so large that their sums pass 2^31 (the scalar kernel's 64-bit sums).
TEST(ResizeSimdSuper, LargeWholeBoxesMatchTheScalarKernels)
{
    struct Case {
        SuperGeometry geo;
        ScaleFactors f;
    } const cases[] = {
        {{{8653, 3}, {0, 0, 8653, 3}, {3, 3}}, {1.0 / 4323, 1.0}},
        {{{8653, 5}, {2, 1, 8651, 4}, {3, 3}}, {1.0 / 4323, 0.5}},
        {{{3, 8200}, {0, 0, 3, 8200}, {3, 2}}, {1.0, 1.0 / 8191}},
        {{{16400, 2}, {0, 0, 16400, 2}, {2, 1}}, {1.0 / 8191, 0.5}},
        {{{600, 300}, {0, 0, 600, 300}, {3, 3}}, {1.0 / 256, 1.0 / 128}},
    };
    int compared = 0;
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        for (const Case& c : cases)
            for (const Layout& layout : resize_test::kLayouts)
                for (Fill fill : {Fill::Noise, Fill::Max, Fill::Extremes, Fill::Low}) {
                    bool ran = false;
                    std::string diff =
                        SuperCompare<Vps8u>("8u", c.geo, c.f, layout, false, fill, level, 5u + compared, &ran);
                    ASSERT_TRUE(diff.empty()) << diff;
                    compared += ran;
                    diff = SuperCompare<Vps16u>("16u", c.geo, c.f, layout, true, fill, level, 9u + compared, &ran);
                    ASSERT_TRUE(diff.empty()) << diff;
                    compared += ran;
                }
    }
    EXPECT_GT(compared, 100);
}

// A box whole only as a double (1 x 297) whose 16-bit sum passes 2^24 takes float sums:
// 17820149 rounds to the even 17820148, and the pixel to 60000 where the exact sum
// gives 60001.
TEST(ResizeSimdSuper, WholeOnlyAsDoubleBoxesRoundLargeSumsAsFloats)
{
    const VpiSize src {1, 297};
    std::vector<Vps16u> img(297, 60001);
    std::fill_n(img.begin(), 148, Vps16u {60000});
    SuperKernelArgs g;
    ASSERT_EQ(dspResizeSuperGeometry(src, {0, 0, 1, 297}, {1, 1}, 1.0, 1.0 / 297, &g), StatusOk);
    Vps16u old = 0;
    g.src = img.data();
    g.dst = &old;
    g.srcStep = 2;
    g.dstStep = 2;
    ASSERT_EQ(resize_old::Super_16u_C1(g), StatusOk);
    EXPECT_EQ(old, 60000);
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        Vps16u fresh = 0;
        ASSERT_EQ(
            dspResizeSuper(img.data(), src, 2, {0, 0, 1, 297}, &fresh, 2, {1, 1}, 1.0, 1.0 / 297, 1, 1, kResize16u, 0),
            StatusOk);
        EXPECT_EQ(fresh, old) << resize_test::SimdName(level);
    }
}

// The 1080p reductions the benchmark measures, on noise and on saturated images.
TEST(ResizeSimdSuper, FullHdReductionsMatchTheScalarKernels)
{
    const VpiSize src {1920, 1080};
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        for (const Layout& layout : resize_test::kLayouts)
            for (double factor : {0.5, 1.0 / 3})
                for (Fill fill : {Fill::Noise, Fill::Extremes}) {
                    const Images<Vps8u> img(src, layout, 0, false, fill, 5);
                    const VpiSize room {static_cast<int>(1920 * factor + 0.5), static_cast<int>(1080 * factor + 0.5)};
                    const int dstStep = room.width * layout.stride;
                    std::vector<Vps8u> fresh(static_cast<std::size_t>(dstStep) * room.height, 0x5A);
                    std::vector<Vps8u> old = fresh;
                    ASSERT_EQ(dspResizeSuper(img.first, src, img.step, {0, 0, 1920, 1080}, fresh.data(), dstStep, room,
                                             factor, factor, layout.stride, layout.channels, kResize8u, 0),
                              StatusOk);
                    SuperKernelArgs g;
                    ASSERT_EQ(dspResizeSuperGeometry(src, {0, 0, 1920, 1080}, room, factor, factor, &g), StatusOk);
                    g.src = img.first;
                    g.dst = old.data();
                    g.srcStep = img.step;
                    g.dstStep = dstStep;
                    g.stride = layout.stride;
                    ASSERT_EQ(OldSuperKernel<Vps8u>(layout.channels)(g), StatusOk);
                    const std::string diff = resize_test::FirstDifference(fresh, old);
                    EXPECT_TRUE(diff.empty())
                        << layout.name << " factor " << factor << " " << resize_test::FillName(fill) << " "
                        << resize_test::SimdName(level) << ": " << diff;
                }
    }
}

// ---- linear and cubic kernels -----------------------------------------------------

struct InterpGeometry {
    VpiSize src;
    VpiRect roi;
    VpiSize room;
    double xShift, yShift;
};

// A width with remainders at every vector width, ROIs at odd offsets and against the
// image's right and bottom edges (the edge taps), a destination smaller than the scaled
// ROI, the smallest images of each kind (4 x 4 for cubic), a wide one, shifted
// positions as the centred entry makes them.
constexpr InterpGeometry kInterpGeometries[] = {
    {{37, 29}, {0, 0, 37, 29}, {120, 90}, 0.0, 0.0},   {{37, 29}, {3, 2, 30, 25}, {120, 90}, 0.0, 0.0},
    {{37, 29}, {30, 22, 7, 7}, {40, 40}, 0.0, 0.0},    {{203, 13}, {1, 1, 202, 12}, {640, 40}, 0.0, 0.0},
    {{37, 29}, {0, 0, 37, 29}, {9, 7}, 0.0, 0.0},      {{4, 4}, {0, 0, 4, 4}, {16, 16}, 0.0, 0.0},
    {{37, 29}, {5, 3, 20, 20}, {80, 80}, 0.25, 0.625}, {{96, 6}, {0, 0, 96, 6}, {300, 20}, 0.0, 0.0},
};

const ScaleFactors kInterpFactors[] = {
    {3.0, 3.0}, {1.0 / 3, 1.0 / 3}, {2.0, 0.5}, {0.7, 1.3}, {1.0, 1.0}, {0.45, 2.5}, {5.0, 0.2}, {1.5, 1.5},
};

using OldKernel = void (*)(const ResizeKernelArgs&) noexcept;

template <class T> OldKernel OldInterpKernel(int interpolation, int channels)
{
    if (interpolation == InterpLinear)
        return channels == 1 ? +[](const ResizeKernelArgs& a) noexcept { resize_old::LinearRows<T, 1>(a, 1); }
                             : +[](const ResizeKernelArgs& a) noexcept { resize_old::LinearCn<T>(a); };
    return channels == 1 ? +[](const ResizeKernelArgs& a) noexcept { resize_old::CubicRows<T, 1>(a, 1); }
                         : +[](const ResizeKernelArgs& a) noexcept { resize_old::CubicCn<T>(a); };
}

template <class T> void InterpTable(const char* type, int interpolation)
{
    int compared = 0;
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        for (const InterpGeometry& geo : kInterpGeometries)
            for (const ScaleFactors& f : kInterpFactors)
                for (const Layout& layout : resize_test::kLayouts)
                    for (int pad : {0, 3})
                        for (bool bottomUp : {false, true})
                            for (Fill fill : resize_test::kFills) {
                                // No padding and top-down: the last row ends the allocation.
                                const Images<T> img(geo.src, layout, pad, bottomUp, fill, 91u + compared);
                                const std::ptrdiff_t dstRow =
                                    static_cast<std::ptrdiff_t>(geo.room.width) * layout.stride;
                                static std::vector<T> fresh, old;
                                fresh.resize(static_cast<std::size_t>(dstRow) * geo.room.height);
                                resize_test::Poison(fresh);
                                old = fresh;
                                ResizeRequest r;
                                r.src = img.first;
                                r.srcSize = geo.src;
                                r.srcStep = img.step;
                                r.roi = geo.roi;
                                r.dst = fresh.data();
                                r.dstStep = static_cast<int>(dstRow * sizeof(T));
                                r.dstSize = geo.room;
                                r.xFactor = f.x;
                                r.yFactor = f.y;
                                r.xShift = geo.xShift;
                                r.yShift = geo.yShift;
                                r.stride = layout.stride;
                                r.channels = layout.channels;
                                r.type = resize_test::TypeCode<T>();
                                r.interpolation = interpolation;
                                ResizePlan plan;
                                if (plan.Build(r) != StatusOk || plan.interpolation != interpolation)
                                    continue;
                                ResizeKernelTable[plan.kernelIndex](plan.args);
                                ResizeKernelArgs a = plan.args;
                                a.dst = old.data();
                                OldInterpKernel<T>(interpolation, layout.channels)(a);
                                const std::string diff = resize_test::FirstDifference(fresh, old);
                                ASSERT_TRUE(diff.empty())
                                    << Describe(type, layout, geo.src, geo.roi, geo.room, f.x, f.y, bottomUp, fill,
                                                level)
                                    << " pad " << pad << " shift " << geo.xShift << "," << geo.yShift << ": " << diff;
                                ++compared;
                            }
    }
    EXPECT_GT(compared, 1000);
}

TEST(ResizeSimdLinear, Unsigned8MatchesTheScalarKernels) { InterpTable<Vps8u>("8u", InterpLinear); }
TEST(ResizeSimdLinear, Unsigned16MatchesTheScalarKernels) { InterpTable<Vps16u>("16u", InterpLinear); }
TEST(ResizeSimdLinear, FloatMatchesTheScalarKernels) { InterpTable<Vps32f>("32f", InterpLinear); }
TEST(ResizeSimdCubic, Unsigned8MatchesTheScalarKernels) { InterpTable<Vps8u>("8u", InterpCubic); }
TEST(ResizeSimdCubic, Unsigned16MatchesTheScalarKernels) { InterpTable<Vps16u>("16u", InterpCubic); }
TEST(ResizeSimdCubic, FloatMatchesTheScalarKernels) { InterpTable<Vps32f>("32f", InterpCubic); }

// The column passes on buffer values the row passes never write (the whole 16-bit range,
// NaN and infinities) and every weight, at lengths leaving each remainder.
template <class T> std::vector<LinearBuf<T>> ColumnBuffer(Fill fill, int n, std::uint32_t seed)
{
    std::vector<LinearBuf<T>> v(static_cast<std::size_t>(n) + 8);
    if constexpr (std::is_floating_point_v<T>)
        resize_test::FillImage(v, fill, seed);
    else
        resize_test::FillImage(v, fill == Fill::Low ? Fill::Noise : fill, seed);  // the whole 16-bit range
    return v;
}

template <class T> void LinearColumnTable(const char* type)
{
    std::vector<LinearRowWeight<T>> weights;
    if constexpr (std::is_floating_point_v<T>)
        weights = {0.0f, 1.0f, 0.5f, 0.3f, 1e-7f, 0.9999999f, -0.25f, 1.5f};
    else
        weights = {0, 1, 8192, 16383, 16384, 4095, 12345};
    int compared = 0;
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        for (int n : {1, 7, 8, 15, 16, 17, 31, 33, 64, 100})
            for (auto w : weights)
                for (Fill fill : resize_test::kFills) {
                    const auto upper = ColumnBuffer<T>(fill, 3 * n, 3u + compared);
                    const auto lower = ColumnBuffer<T>(fill, 3 * n, 7u + compared);
                    for (int pitch : {1, 4}) {
                        std::vector<T> fresh(4 * static_cast<std::size_t>(n) + 8);
                        resize_test::Poison(fresh);
                        std::vector<T> old = fresh;
                        if (pitch == 1) {
                            dspLinearColumn<T>(fresh.data(), n, w, upper.data(), lower.data());
                            resize_old::dspLinearColumn<T>(old.data(), n, w, upper.data(), lower.data());
                        } else {
                            dspLinearColumn<T, 4>(fresh.data(), n, w, upper.data(), lower.data());
                            resize_old::dspLinearColumn<T, 4>(old.data(), n, w, upper.data(), lower.data());
                        }
                        const std::string diff = resize_test::FirstDifference(fresh, old);
                        ASSERT_TRUE(diff.empty())
                            << type << " n " << n << " w " << +w << " pitch " << pitch << " "
                            << resize_test::FillName(fill) << " " << resize_test::SimdName(level) << ": " << diff;
                        ++compared;
                    }
                }
    }
    EXPECT_GT(compared, 500);
}

TEST(ResizeSimdLinear, ColumnPassesMatchOnAnyBufferValues)
{
    LinearColumnTable<Vps8u>("8u");
    LinearColumnTable<Vps16u>("16u");
    LinearColumnTable<Vps32f>("32f");
}

// The cubic column passes on float rows of every kind (NaN, infinities, values far
// beyond the integer types, so the clamp and the NaN-to-0 of the integer output work),
// at every fraction the driver makes (-1 .. 2) and lengths leaving each remainder.
template <class T> void CubicColumnTable(const char* type)
{
    int compared = 0;
    for (resize::ResizeSimd level : resize_test::SimdLevels()) {
        resize_test::SimdScope scope(level);
        for (int n : {1, 3, 7, 8, 15, 16, 17, 31, 33, 64, 100})
            for (float t : {0.0f, -1.0f, 2.0f, 0.5f, 0.3333333f, -0.75f, 1.5f, 0.999999f, 1e-7f})
                for (Fill fill : resize_test::kFills) {
                    std::vector<float> rows[4];
                    for (int k = 0; k < 4; ++k) {
                        rows[k].resize(3 * static_cast<std::size_t>(n) + 8);
                        // Float samples around the integer types' ranges and beyond.
                        resize_test::FillImage(rows[k], fill, 11u * k + compared);
                        if (fill == Fill::Noise)
                            for (float& v : rows[k])
                                v *= 70.0f;
                    }
                    for (int pitch : {1, 4}) {
                        std::vector<T> fresh(4 * static_cast<std::size_t>(n) + 8);
                        resize_test::Poison(fresh);
                        std::vector<T> old = fresh;
                        const float* r[4] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
                        if (pitch == 1) {
                            dspCubicColumn<T>(fresh.data(), n, t, r[0], r[1], r[2], r[3]);
                            resize_old::dspCubicColumn<T>(old.data(), n, t, r[0], r[1], r[2], r[3]);
                        } else {
                            dspCubicColumn<T, 4>(fresh.data(), n, t, r[0], r[1], r[2], r[3]);
                            resize_old::dspCubicColumn<T, 4>(old.data(), n, t, r[0], r[1], r[2], r[3]);
                        }
                        const std::string diff = resize_test::FirstDifference(fresh, old);
                        ASSERT_TRUE(diff.empty())
                            << type << " n " << n << " t " << t << " pitch " << pitch << " "
                            << resize_test::FillName(fill) << " " << resize_test::SimdName(level) << ": " << diff;
                        ++compared;
                    }
                }
    }
    EXPECT_GT(compared, 500);
}

TEST(ResizeSimdCubic, ColumnPassesMatchOnAnyRowValues)
{
    CubicColumnTable<Vps8u>("8u");
    CubicColumnTable<Vps16u>("16u");
    CubicColumnTable<Vps32f>("32f");
}

// ---- the register state the AVX2 paths leave ----------------------------------------

// Whether the upper halves of the 256-bit registers are in use (bit 2 of XGETBV 1), or
// -1 where the processor cannot tell.
int UpperHalvesInUse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & 4))
        return -1;
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return static_cast<int>(lo >> 2 & 1);
}

DCS_TARGET_AVX2_FMA_BEGIN
// One 256-bit operation, for whether the compiler clears the upper halves where an AVX2
// function returns: it does from -O2 on, and not below, in this file and the kernels alike.
__attribute__((noinline)) void AddOneWide(float* p) noexcept
{
    _mm256_storeu_ps(p, _mm256_add_ps(_mm256_loadu_ps(p), _mm256_set1_ps(1.0f)));
}
DCS_TARGET_END

// Every resize at the AVX2 level returns with the upper halves cleared: left in use,
// they slow each later SSE instruction of the caller's process until something clears
// them. Enlargements and reductions of a width that leaves every scalar remainder, in
// each type and layout.
TEST(ResizeSimd, Avx2PathsReturnWithTheUpperRegisterHalvesCleared)
{
    if (resize::ResizeSimdSupported() != resize::ResizeSimd::Avx2 || UpperHalvesInUse() < 0)
        GTEST_SKIP() << "no AVX2, or the processor cannot tell the register state";
    float wide[8] = {};
    asm volatile("vzeroupper");
    AddOneWide(wide);
    if (UpperHalvesInUse() != 0)
        GTEST_SKIP() << "this build's compiler leaves the upper halves in use at every AVX2 return";
    resize_test::SimdScope scope(resize::ResizeSimd::Avx2);
    const VpiSize src {37, 29}, room {120, 90};
    std::vector<float> in(static_cast<std::size_t>(src.width) * src.height * 4, 1.0f);  // any type's samples
    std::vector<float> out(static_cast<std::size_t>(room.width) * room.height * 4);
    for (int interpolation : {InterpLinear, InterpCubic, InterpSuper})
        for (int type : {kResize8u, kResize16u, kResize32f})
            for (const Layout& layout : resize_test::kLayouts)
                for (double f : {3.0, 1.0 / 3})
                    if (interpolation != InterpSuper || f < 1.0) {
                        const int size = type == kResize8u ? 1 : (type == kResize16u ? 2 : 4);
                        const int srcStep = src.width * layout.stride * size;
                        const int dstStep = room.width * layout.stride * size;
                        const VpiRect roi {0, 0, src.width, src.height};
                        asm volatile("vzeroupper");
                        const VpsStatus st = interpolation == InterpSuper
                            ? dspResizeSuper(in.data(), src, srcStep, roi, out.data(), dstStep, room, f, f,
                                             layout.stride, layout.channels, type, 0)
                            : dspResize(in.data(), src, srcStep, roi, out.data(), dstStep, room, f, f, 0.0, 0.0,
                                        layout.stride, layout.channels, type, 0, interpolation);
                        const int inUse = UpperHalvesInUse();
                        const std::string what = "interpolation " + std::to_string(interpolation) + " type " +
                            std::to_string(type) + " " + layout.name + " factor " + std::to_string(f);
                        ASSERT_EQ(st, StatusOk) << what;
                        EXPECT_EQ(inUse, 0) << what;
                    }
}

}  // namespace
}  // namespace dcs
