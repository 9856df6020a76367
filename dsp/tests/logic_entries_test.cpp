/*
 * Exercises the shift, bitwise, threshold and byte-swap entries on small arrays, checking both the
 * values they leave and the status each returns. Several calls pin down the order of the argument
 * checks: a null pointer is reported first, then a length below one, and only then a negative
 * shift count. A refused call leaves its data untouched. Shift counts of 32 or more are accepted:
 * left shifts give zero and right shifts fill with the sign bit.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dsp/LogicEntries.h"

namespace dcs {
namespace {

// Written as a subtraction so the expression stays within int, since 2147483648 on its own is not
// an int literal.
constexpr Vps32s kMinInt32 = -2147483647 - 1;

TEST(DspLogicEntries, ShiftsDefineLargeCountsAndRefuseNegativeOnes)
{
    std::array<Vps32s, 2> d {-7, 7};
    // A count of 40 fills each value with its sign bit, so -7 becomes -1 and 7 becomes 0.
    EXPECT_EQ(vpsRShiftC_32s_I(40, d.data(), 2), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32s, 2> {-1, 0}));

    d = {-7, 7};
    EXPECT_EQ(vpsRShiftC_32s_I(-1, d.data(), 2), StatusBadShift);
    EXPECT_EQ(d, (std::array<Vps32s, 2> {-7, 7}));
    EXPECT_EQ(vpsRShiftC_32s_I(1, d.data(), 2), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32s, 2> {-4, 3}));  // arithmetic: rounds toward minus infinity

    d = {1, -1};
    // 1 shifted by 31 lands on the sign bit, and -1 (all ones) keeps only that bit, so both give
    // the most negative value.
    EXPECT_EQ(vpsLShiftC_32s_I(31, d.data(), 2), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32s, 2> {kMinInt32, kMinInt32}));
    d = {kMinInt32, -3};
    EXPECT_EQ(vpsLShiftC_32s_I(1, d.data(), 2), StatusOk);  // bits out of the top are lost
    EXPECT_EQ(d, (std::array<Vps32s, 2> {0, -6}));
    EXPECT_EQ(vpsLShiftC_32s_I(32, d.data(), 2), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32s, 2> {0, 0}));
    d = {5, 5};
    EXPECT_EQ(vpsLShiftC_32s_I(-2, d.data(), 2), StatusBadShift);
    // Here the zero length is reported ahead of the negative count, and with a null pointer the
    // null is reported instead.
    EXPECT_EQ(vpsLShiftC_32s_I(-2, d.data(), 0), StatusBadSize);  // length before the count
    EXPECT_EQ(vpsLShiftC_32s_I(-2, nullptr, 1), StatusNullPointer);
    EXPECT_EQ(d, (std::array<Vps32s, 2> {5, 5}));

    const Vps32s src[3] = {3, -3, kMinInt32};
    Vps32s out[3] = {9, 9, 9};
    // -3 shifted by 2 gives -12, and the most negative value loses its only set bit, giving 0.
    EXPECT_EQ(vpsLShiftC_32s(src, 2, out, 3), StatusOk);
    EXPECT_EQ(out[1], -12);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(vpsRShiftC_32s(src, 100, out, 3), StatusOk);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], -1);
    EXPECT_EQ(vpsLShiftC_32s(src, 33, out, 3), StatusOk);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(vpsLShiftC_32s(nullptr, 33, out, 3), StatusNullPointer);
    EXPECT_EQ(vpsLShiftC_32s(src, -1, out, 0), StatusBadSize);
    EXPECT_EQ(vpsLShiftC_32s(src, -1, out, 3), StatusBadShift);
    EXPECT_EQ(vpsRShiftC_32s(src, -1, out, 3), StatusBadShift);
    EXPECT_EQ(vpsRShiftC_32s(nullptr, 0, out, 3), StatusNullPointer);  // count 0 is a copy
    EXPECT_EQ(vpsRShiftC_32s(src, 0, out, 3), StatusOk);
    EXPECT_EQ(out[2], kMinInt32);
}

// OR and XOR with 0 leave the data as it was, and AND with 0 clears it. The null and length checks
// still run before these shortcuts.
TEST(DspLogicEntries, ConstantsOfZeroTakeTheCopyOrClearPath)
{
    std::array<Vps32u, 2> d {0xF0F0F0F0u, 0x12345678u};
    EXPECT_EQ(vpsOrC_32u_I(0, d.data(), 2), StatusOk);
    EXPECT_EQ(d[1], 0x12345678u);
    EXPECT_EQ(vpsOrC_32u_I(0, nullptr, 2), StatusNullPointer);
    EXPECT_EQ(vpsXorC_32u_I(0, d.data(), 0), StatusBadSize);
    EXPECT_EQ(vpsXorC_32u_I(0xFFFFFFFFu, d.data(), 2), StatusOk);
    EXPECT_EQ(d[0], 0x0F0F0F0Fu);
    // A length of 1 touches only d[0]: 0x0F0F0F0F OR 0xF0000000 gives 0xFF0F0F0F, and the AND
    // below keeps its low half, 0x00000F0F.
    EXPECT_EQ(vpsOrC_32u_I(0xF0000000u, d.data(), 1), StatusOk);
    EXPECT_EQ(d[0], 0xFF0F0F0Fu);
    EXPECT_EQ(vpsAndC_32u_I(0x0000FFFFu, d.data(), 1), StatusOk);
    EXPECT_EQ(d[0], 0x00000F0Fu);
    EXPECT_EQ(vpsAndC_32u_I(0, d.data(), 2), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32u, 2> {0, 0}));

    const Vps32u src[2] = {0xA5A5A5A5u, 1};
    Vps32u out[2] = {7, 7};
    EXPECT_EQ(vpsOrC_32u(nullptr, 0, out, 2), StatusNullPointer);
    EXPECT_EQ(vpsXorC_32u(src, 0, out, 2), StatusOk);
    EXPECT_EQ(out[0], 0xA5A5A5A5u);
    EXPECT_EQ(vpsXorC_32u(src, 0xFFu, out, 2), StatusOk);
    EXPECT_EQ(out[1], 0xFEu);
    EXPECT_EQ(vpsAndC_32u(src, 0, out, 2), StatusOk);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(vpsAndC_32u(nullptr, 0, out, 2), StatusNullPointer);
    EXPECT_EQ(vpsAndC_32u(src, 0xF0u, out, 2), StatusOk);
    EXPECT_EQ(out[0], 0xA0u);
    EXPECT_EQ(vpsOrC_32u(src, 2, out, 2), StatusOk);
    EXPECT_EQ(out[1], 3u);

    Vps32u acc[2] = {0xFF00FF00u, 0x0F};
    // The accumulating forms combine src into acc: 0xFF00FF00 AND 0xA5A5A5A5 is 0xA500A500, OR
    // with src then gives 0xA5A5A5A5, and XOR with src itself gives 0.
    EXPECT_EQ(vpsAnd_32u_I(src, acc, 2), StatusOk);
    EXPECT_EQ(acc[0], 0xA500A500u);
    EXPECT_EQ(vpsOr_32u_I(src, acc, 2), StatusOk);
    EXPECT_EQ(acc[0], 0xA5A5A5A5u);
    EXPECT_EQ(vpsXor_32u_I(src, acc, 2), StatusOk);
    EXPECT_EQ(acc[0], 0u);
    EXPECT_EQ(vpsXor_32u_I(nullptr, acc, 2), StatusNullPointer);
    EXPECT_EQ(vpsAnd_32u_I(src, acc, -1), StatusBadSize);
}

TEST(DspLogicEntries, ThresholdsAndByteSwaps)
{
    std::array<Vps32s, 4> d {-5, 0, 5, 10};
    // LT raises values below the level to the level, so -5 becomes 0. GT lowers values above it,
    // so 10 becomes 5. Values equal to the level are kept.
    EXPECT_EQ(vpsThreshold_LT_32s_I(d.data(), 4, 0), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32s, 4> {0, 0, 5, 10}));
    EXPECT_EQ(vpsThreshold_GT_32s_I(d.data(), 4, 5), StatusOk);
    EXPECT_EQ(d, (std::array<Vps32s, 4> {0, 0, 5, 5}));
    EXPECT_EQ(vpsThreshold_GT_32s_I(d.data(), 0, 5), StatusBadSize);
    EXPECT_EQ(vpsThreshold_LT_32s_I(nullptr, 4, 5), StatusNullPointer);

    Vps8u b[6] = {1, 2, 3, 4, 5, 6};
    // Each three-byte group has its first and last bytes exchanged, and passing the same buffer as
    // source and destination gives the same result.
    EXPECT_EQ(vpsSwapBytes_24u(b, b, 2), StatusOk);  // in place
    EXPECT_EQ((std::array<Vps8u, 6> {b[0], b[1], b[2], b[3], b[4], b[5]}), (std::array<Vps8u, 6> {3, 2, 1, 6, 5, 4}));

    const Vps16u h[2] = {0x1234, 0xFF00};
    Vps16u h2[2];
    EXPECT_EQ(vpsSwapBytes_16u(h, h2, 2), StatusOk);
    EXPECT_EQ(h2[0], 0x3412);
    EXPECT_EQ(h2[1], 0x00FF);

    Vps32u w[1] = {0x11223344u}, w2[1];
    EXPECT_EQ(vpsSwapBytes_32u(w, w2, 1), StatusOk);
    EXPECT_EQ(w2[0], 0x44332211u);
    EXPECT_EQ(vpsSwapBytes_32u_I(w, 1), StatusOk);
    EXPECT_EQ(w[0], 0x44332211u);
    EXPECT_EQ(vpsSwapBytes_32u_I(w, 0), StatusBadSize);
    EXPECT_EQ(vpsSwapBytes_24u(nullptr, b, 1), StatusNullPointer);
    // The null destination is reported even though the length is zero.
    EXPECT_EQ(vpsSwapBytes_16u(h, nullptr, 0), StatusNullPointer);
}

}  // namespace
}  // namespace dcs
