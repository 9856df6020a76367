// Comparing laid-out rectangles with the expected ones, field by field.
#pragma once

#include "ui/controls/GPGraphics.h"

#include <gtest/gtest.h>

namespace dcs::smooth::test {

// Expected rectangle as X, Y, width and height, in the same order as TGPRectF's fields.
struct Box {
    REAL X, Y, W, H;
};

// Compares each field on its own, so a failure names the exact field, tagged with What.
inline void ExpectBox(const TGPRectF& R, Box E, const char* What)
{
    EXPECT_FLOAT_EQ(R.X, E.X) << What;
    EXPECT_FLOAT_EQ(R.Y, E.Y) << What;
    EXPECT_FLOAT_EQ(R.Width, E.W) << What;
    EXPECT_FLOAT_EQ(R.Height, E.H) << What;
}

// The same check for integer TRect edges, compared exactly.
inline void ExpectRect(const TRect& R, TRect E, const char* What)
{
    EXPECT_EQ(R.Left, E.Left) << What;
    EXPECT_EQ(R.Top, E.Top) << What;
    EXPECT_EQ(R.Right, E.Right) << What;
    EXPECT_EQ(R.Bottom, E.Bottom) << What;
}

}  // namespace dcs::smooth::test
