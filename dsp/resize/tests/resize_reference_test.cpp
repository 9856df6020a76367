// Every kernel family against the per-pixel reference: element type x layout x factor
// below, at and above 1 x ROI inside the image or on its edges x source step sign.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/resize/ResizeCenterRects.h"
#include "dsp/resize/ResizeDriver.h"
#include "dsp/resize/ResizeEntries.h"
#include "dsp/resize/ResizeSuper.h"
#include "dsp/resize/tests/ResizeTestImages.h"
#include "testing/ResizeReference.h"

namespace dcs {
namespace {

using resize_test::Layout;
using resize_test::TestImage;

// Source images are 16 x 14 pixels; RunTable's ROIs are placed against these sizes, so {kW - 3, kH
// - 3, 9, 9} starts at pixel (13, 11) and reaches past the right and bottom edges.
constexpr int kW = 16;
constexpr int kH = 14;
constexpr VpiSize kRoom {60, 60};  // more than any result: the rest must stay untouched

// One pair of scale factors for the table, with a label for the trace; x and y differ so both axes
// are checked separately.
struct Factors {
    const char* name;
    double x, y;
};

// Compares one result, written at (ox, oy) of a destination of `room` pixels, with the
// reference; returns a description of the first mismatch.
template <class T>
std::string Compare(const resize_ref::Result& ref, const std::vector<T>& dst, const std::vector<T>& poison,
                    Layout layout, int interpolation, bool wholeBoxes, std::ptrdiff_t dstRowElems, VpiSize room = kRoom,
                    int ox = 0, int oy = 0)
{
    // Integer linear interpolation and integer sums over whole boxes are exact.
    const bool exact = interpolation == InterpNearest ||
        (!std::is_floating_point_v<T> &&
         (interpolation == InterpLinear || (interpolation == InterpSuper && wholeBoxes)));
    // Tolerance and clamp base: 1000 for floats and the type's maximum for integers, so a float
    // result may differ from the reference by up to 1e-3.
    const long double scale = resize_test::SampleScale<T>();
    for (int i = 0; i < room.height; ++i) {
        for (int j = 0; j < room.width; ++j) {
            for (int e = 0; e < layout.stride; ++e) {
                // Index into the flat destination: rows of dstRowElems elements, pixels of
                // layout.stride elements. For AC4 the fourth element has e >= channels and counts
                // as unwritten.
                const std::size_t at = static_cast<std::size_t>(i * dstRowElems + j * layout.stride + e);
                // Reference coordinates begin at (ox, oy) in the destination, so the centred test
                // can pass the written rectangle's corner.
                const int ri = i - oy, rj = j - ox;
                const bool written = ri >= 0 && ri < ref.dstH && rj >= 0 && rj < ref.dstW && e < layout.channels;
                if (!written) {
                    // Elements outside the result are compared byte by byte with the poisoned
                    // copy, so any stray write is caught whatever its value.
                    if (std::memcmp(&dst[at], &poison[at], sizeof(T)) != 0)
                        return "element outside the result changed at " + std::to_string(i) + "," + std::to_string(j);
                    continue;
                }
                const long double v = ref.At(ri, rj, e);
                const long double got = dst[at];
                bool ok;
                if (std::is_floating_point_v<T>) {
                    ok = std::fabs(got - v) <= 1e-6L * scale;
                } else if (exact) {
                    // Supersampling rounds half up from the reference mean: 127.5 gives 128.
                    // Nearest and integer linear results must equal the reference value itself.
                    ok = got == (interpolation == InterpSuper ? std::trunc(v + 0.5L) : v);
                } else {
                    // The kernels round through float rows and weights: an integer may be
                    // one off where the reference lies within 1e-6 of a rounding point.
                    const long double bias = interpolation == InterpSuper ? 0.5L : 0.5000001L;
                    // The small extra bias moves an exact .5 upward; the result is clamped to the
                    // type's range. For example, cubic overshoot of 300 expects 255 for 8u, and v
                    // = -3 gives trunc(-2.4999999) = -2, which is then clamped to 0.
                    const long double expected = std::clamp<long double>(std::trunc(v + bias), 0, scale);
                    const long double u = v + bias;
                    // For 8u the window is 1e-6 * 255, about 2.6e-4. Only results that close to a
                    // rounding point may be off by one.
                    const bool nearEdge = std::fabs(u - std::round(u)) <= 1e-6L * scale;
                    ok = got == expected || (nearEdge && std::fabs(got - expected) <= 1);
                }
                if (!ok)
                    return "pixel " + std::to_string(i) + "," + std::to_string(j) + " element " + std::to_string(e) +
                        ": got " + std::to_string(static_cast<double>(got)) + ", reference " +
                        std::to_string(static_cast<double>(v));
            }
        }
    }
    return {};
}

// Each layout and step direction gets its own image. For every factor pair, ROI and kind, the test
// resizes into a freshly poisoned destination and compares the result with the reference.
template <class T> void RunTable()
{
    const Factors kFactors[] = {
        {"below", 0.6, 0.45}, {"whole boxes", 0.5, 0.25}, {"at", 1.0, 1.0}, {"above", 1.7, 2.3}};
    // Inside; touching all four edges; the far corner's last 3 x 3 pixels (a raised
    // destination at the smaller factors).
    const VpiRect kRois[] = {{3, 3, 8, 7}, {0, 0, 99, 99}, {kW - 3, kH - 3, 9, 9}};
    const int kKinds[] = {InterpNearest, InterpLinear, InterpCubic, InterpLanczos, InterpSuper};
    for (const Layout layout : resize_test::kLayouts) {
        for (const bool bottomUp : {false, true}) {
            const TestImage<T> image(kW, kH, layout, bottomUp);
            for (const Factors& f : kFactors) {
                for (const VpiRect& roi : kRois) {
                    for (const int kind : kKinds) {
                        // Supersampling only reduces: "above" is skipped, while "at" (1.0) still
                        // runs.
                        if (kind == InterpSuper && f.x > 1.0)
                            continue;
                        SCOPED_TRACE(std::string(layout.name) + (bottomUp ? " bottom-up" : " top-down") + " factors " +
                                     f.name + " roi " + std::to_string(roi.x) + " kind " + std::to_string(kind));
                        // Destination rows carry two spare elements, which lie outside every
                        // result and must stay poisoned.
                        const std::ptrdiff_t rowElems = kRoom.width * layout.stride + 2;
                        std::vector<T> dst(static_cast<std::size_t>(rowElems) * kRoom.height);
                        resize_test::Poison(dst);
                        // Snapshot taken before the call, so Compare can tell untouched elements
                        // from written ones.
                        const std::vector<T> poison = dst;
                        const int dstStep = static_cast<int>(rowElems * sizeof(T));
                        const int type = resize_test::TypeCode<T>();
                        // The supersampling entry takes no shifts and no kind; the general entry
                        // gets zero shifts and the kind under test.
                        const VpsStatus st = kind == InterpSuper
                            ? dspResizeSuper(image.Src(), {kW, kH}, image.StepBytes(), roi, dst.data(), dstStep, kRoom,
                                             f.x, f.y, layout.stride, layout.channels, type, 0)
                            : dspResize(image.Src(), {kW, kH}, image.StepBytes(), roi, dst.data(), dstStep, kRoom, f.x,
                                        f.y, 0.0, 0.0, layout.stride, layout.channels, type, 0, kind);
                        ASSERT_EQ(st, StatusOk);
                        // The reference reads through the same view, including a negative step for
                        // bottom-up images, so both walk the rows in the same order.
                        const resize_ref::Result ref =
                            resize_ref::Resize(image.View(), kW, kH, roi, kRoom, f.x, f.y, layout.channels, kind);
                        // Boxes are whole when 1/f is an integer on both axes: 0.5 and 0.25 give 2
                        // and 4, and 1.0 gives 1. For 0.6 the box is 1.666..., so it is not whole.
                        const bool wholeBoxes =
                            std::trunc(1.0L / f.x) == 1.0L / f.x && std::trunc(1.0L / f.y) == 1.0L / f.y;
                        EXPECT_EQ(Compare(ref, dst, poison, layout, kind, wholeBoxes, rowElems), "");
                    }
                }
            }
        }
    }
}

TEST(ResizeKernels, Unsigned8MatchThePerPixelReference) { RunTable<Vps8u>(); }

TEST(ResizeKernels, Unsigned16MatchThePerPixelReference) { RunTable<Vps16u>(); }

TEST(ResizeKernels, FloatMatchThePerPixelReference) { RunTable<Vps32f>(); }

// The centred entry moves the source coordinates by a sub-pixel shift, which may carry the
// last positions past the image's edge.
TEST(ResizeKernels, CentredResizeMatchesTheShiftedReference)
{
    // One 8-bit, four-channel, top-down image serves every centred case.
    const Layout c4 {"C4", 4, 4};
    const TestImage<Vps8u> image(kW, kH, c4, false);
    const VpiSize room {12, 12};
    struct Centre {
        double x, y, xF, yF;
    } const centres[] = {{7.3, 8.6, 1.3, 0.8}, {15.2, 0.4, 1.7, 2.2}, {0.45, 13.7, 0.9, 1.6}};
    for (const Centre& c : centres) {
        for (const int kind : {InterpNearest, InterpLinear, InterpCubic, InterpLanczos}) {
            SCOPED_TRACE("centre " + std::to_string(c.x) + ", " + std::to_string(c.y) + " kind " +
                         std::to_string(kind));
            const std::ptrdiff_t rowElems = room.width * 4;
            std::vector<Vps8u> dst(static_cast<std::size_t>(rowElems) * room.height);
            resize_test::Poison(dst);
            const std::vector<Vps8u> poison = dst;
            // For 8-bit samples the step in bytes equals rowElems. The rows have no padding here.
            ASSERT_EQ(fallback::vpiResizeCenter_8u_C4R(image.Src(), {kW, kH}, image.StepBytes(), {0, 0, kW, kH},
                                                       dst.data(), static_cast<int>(rowElems), room, c.xF, c.yF, c.x,
                                                       c.y, kind),
                      StatusOk);
            // The centred geometry yields the destination rectangle actually written, its source
            // rectangle and the sub-pixel shifts; the reference is built from these, and Compare
            // offsets by dstRect.x, dstRect.y.
            VpiRect dstRect {}, srcRect {};
            double xShift = 0, yShift = 0;
            ASSERT_EQ(dspResizeCenterRects({kW, kH}, {0, 0, kW, kH}, room, c.xF, c.yF, c.x, c.y, &dstRect, &srcRect,
                                           &xShift, &yShift),
                      StatusOk);
            const resize_ref::Result ref = resize_ref::Resize(
                image.View(), kW, kH, srcRect, {dstRect.width, dstRect.height}, c.xF, c.yF, 4, kind, xShift, yShift);
            // An empty reference would reduce the comparison to checking the poison alone.
            EXPECT_GT(ref.dstW, 0);
            EXPECT_EQ(Compare(ref, dst, poison, c4, kind, false, rowElems, room, dstRect.x, dstRect.y), "");
        }
    }
    // A shift just below one carries the last positions past the image's last pixel,
    // which then stands for them.
    for (const int kind : {InterpLinear, InterpCubic, InterpLanczos}) {
        SCOPED_TRACE("shift near one, kind " + std::to_string(kind));
        // The last 9 x 9 pixels, from (7, 5) to the far corner, so the shifted taps run past the
        // last column and row.
        const VpiRect roi {kW - 9, kH - 9, 9, 9};
        // Rows have no spare elements: the 8-bit, four-channel step is kRoom.width * 4 bytes.
        std::vector<Vps8u> dst(static_cast<std::size_t>(kRoom.width) * 4 * kRoom.height);
        resize_test::Poison(dst);
        const std::vector<Vps8u> poison = dst;
        const double shift = 0.99999995;
        ASSERT_EQ(dspResize(image.Src(), {kW, kH}, image.StepBytes(), roi, dst.data(), kRoom.width * 4, kRoom, 2.0, 2.0,
                            shift, shift, 4, 4, kResize8u, 0, kind),
                  StatusOk);
        const resize_ref::Result ref =
            resize_ref::Resize(image.View(), kW, kH, roi, kRoom, 2.0, 2.0, 4, kind, shift, shift);
        EXPECT_EQ(Compare(ref, dst, poison, c4, kind, false, kRoom.width * 4), "");
    }
}

}  // namespace
}  // namespace dcs
