/*
 * Checks that ParseXftDpi finds the Xft.dpi value in an X resources text, taking the last one when
 * it appears twice, and yields 0 when the value is absent, empty, not a positive number, or set
 * under another resource name.
 */
#include "platform/controls/X11Desktop.h"

#include <gtest/gtest.h>

namespace dcs {
namespace {

TEST(DesktopDpi, XftDpiIsReadFromTheResourcesText)
{
    struct TRow {
        const char* Resources;
        int Dpi;
    };
    // A fractional value rounds to the nearest whole number, as 110.6 gives 111; 0 means the text
    // held no usable value.
    const TRow rows[] = {
        {"Xft.dpi:\t96\n", 96},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"Xft.dpi: 144", 144},  // no final newline
        {"Xft.dpi:\t110.6\n", 111},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},  // the last one wins
        {"", 0},
        {"Xcursor.size:\t24\n", 0},
        {"*dpi:\t120\n", 0},  // another resource
        {"Xft.dpi:\t\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t120x\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpi:\t0\n", 0},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(ParseXftDpi(r.Resources), r.Dpi) << '"' << r.Resources << '"';
}

}  // namespace
}  // namespace dcs
