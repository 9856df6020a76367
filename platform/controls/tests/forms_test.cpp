#include "testing/HeadlessGui.h"

namespace dcs {
namespace {

using Forms = testing::HeadlessGui;

// The title-bar buttons a desktop offers (and the hints the presenter passes on) come
// from the window's style: each border icon gives its own box, within what the border
// style allows. The rows change one live form in turn, so a box that a row takes away
// must really go.
TEST_F(Forms, TitleBarButtonsFollowTheBorderIconsWithinTheBorderStyle)
{
    constexpr TBorderIcons sys = 1u << biSystemMenu, min = 1u << biMinimize, max = 1u << biMaximize;
    struct TRow {
        TFormBorderStyle Border;
        TBorderIcons Icons;
        DWORD Boxes;
    };
    const TRow rows[] = {
        {bsSizeable, sys | min | max, WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
        {bsSizeable, sys | min, WS_SYSMENU | WS_MINIMIZEBOX},
        {bsSingle, max, WS_MAXIMIZEBOX},
        {bsDialog, sys | min | max, WS_SYSMENU},
        {bsNone, sys | min | max, 0},
        {bsSingle, sys | max, WS_SYSMENU | WS_MAXIMIZEBOX},
    };
    TForm* f = MakeForm();
    for (const TRow& r : rows) {
        f->SetBorderStyle(r.Border);
        f->SetBorderIcons(r.Icons);
        const DWORD style = DWORD(GetWindowLongPtr(f->Handle(), GWL_STYLE));
        EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), r.Boxes)
            << "border style " << int(r.Border) << ", icons " << r.Icons;
    }
}

}  // namespace
}  // namespace dcs
