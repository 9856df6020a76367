// The toggle button's drop-down window on a real X server (CI runs it under xvfb-run):
// skipped with a message where no display can be opened, and under the sanitizers.
#include "platform/controls/StdCtrls.h"
#include "testing/SdlTestPresenter.h"
#include "ui/controls/SmoothToggleButton.h"

#include <gtest/gtest.h>

// Last: the X headers define names such as None and Bool.
#include <SDL_syswm.h>
#include <X11/extensions/shape.h>

namespace dcs::smooth {
namespace {

// The window's bounding shape as the X server has it.
struct TServerShape {
    bool Shaped = false;
    std::vector<XRectangle> Rects;
    bool Covers(int X, int Y) const
    {
        for (const XRectangle& r : Rects)
            if (X >= r.x && Y >= r.y && X < r.x + r.width && Y < r.y + r.height)
                return true;
        return false;
    }
};

TServerShape AskServer(SDL_Window* W)
{
    TServerShape s;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(W, &info) || info.subsystem != SDL_SYSWM_X11) {
        ADD_FAILURE() << "not an X window";
        return s;
    }
    Display* d = info.info.x11.display;
    const Window x = info.info.x11.window;
    XSync(d, False);
    Bool bounding = False, clip = False;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned bw = 0, bh = 0, cw = 0, ch = 0;
    XShapeQueryExtents(d, x, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
    s.Shaped = bounding;
    int count = 0, ordering = 0;
    if (XRectangle* r = XShapeGetRectangles(d, x, ShapeBounding, &count, &ordering)) {
        s.Rects.assign(r, r + count);
        XFree(r);
    }
    return s;
}

// With a rounding the open window's corners are cut off on the X server, at any size
// it is given; with none it is its rectangle again.
TEST(DropDownWindow, ItsRoundingIsItsShapeOnTheXServer)
{
    testing::SdlTestApp sdl;
    if (!sdl)
        GTEST_SKIP() << sdl.SkipReason();
    TOwned<TForm> form(Create<TForm>(nullptr));
    form->SetBounds(40, 40, 300, 200);
    auto* button = Create<TSmoothToggleButton>(form.get());
    button->SetBounds(10, 10, 100, 30);
    button->SetParent(form.get());
    auto* list = Create<TListBox>(form.get());
    list->SetBounds(0, 0, 120, 60);
    list->SetParent(form.get());
    button->SetDropDownControl(list);
    form->Show();
    sdl.App()->ProcessMessages();

    for (const int rounding : {12, 0, 12}) {
        SCOPED_TRACE(rounding);
        button->SetDropDownRounding(rounding);
        button->SetDroppedDown(true);
        sdl.App()->ProcessMessages();
        auto* window = As<TCustomForm>(list->Parent());
        ASSERT_NE(window, nullptr);
        SDL_Window* sw = sdl.Presenter()->WindowOf(window->Handle());
        ASSERT_NE(sw, nullptr);
        for (const int grow : {0, 30}) {
            if (grow)
                SetWindowPos(window->Handle(), 0, 0, 0, window->Width() + grow, window->Height() + grow,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            const int w = window->Width(), h = window->Height();
            const TServerShape shape = AskServer(sw);
            EXPECT_EQ(shape.Shaped, rounding > 0) << w << "x" << h;
            EXPECT_TRUE(shape.Covers(w / 2, h / 2));
            EXPECT_TRUE(shape.Covers(w / 2, 0) && shape.Covers(w / 2, h - 1)) << "the edges stay";
            for (const TPoint corner : {TPoint {0, 0}, TPoint {w - 1, 0}, TPoint {0, h - 1}, TPoint {w - 1, h - 1}})
                EXPECT_EQ(shape.Covers(corner.X, corner.Y), rounding == 0) << corner.X << "," << corner.Y;
        }
        button->SetDroppedDown(false);
        sdl.App()->ProcessMessages();
    }
}

}  // namespace
}  // namespace dcs::smooth
