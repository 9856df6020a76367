// Whether a window came up inside the work area with its controls rescaled: what the
// window-size tests check, with the headless presenter and on a real X server alike.
#pragma once

#include "platform/controls/Forms.h"
#include "ui/controls/SmoothTabPager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dcs::apptest {

// The controls of a form whose geometry the resizer owns (aligned ones and a pager's
// pages follow their parent), with their bounds at the design size, taken before the first show.
struct TDesignLayout {
    std::vector<std::pair<TControl*, TRect>> Controls;
    double Width = 0, Height = 0;
};

inline TDesignLayout RecordDesign(TCustomForm* F, int DesignW, int DesignH)
{
    TDesignLayout d;
    d.Width = DesignW;
    d.Height = DesignH;
    for (int i = 0; i < F->ComponentCount(); ++i)
        if (auto* c = As<TControl>(F->Components(i));
            c && c->Align() == alNone && !As<smooth::TSmoothTabPager>(c->Parent()))
            d.Controls.push_back({c, c->BoundsRect()});
    return d;
}

inline bool Inside(const TRect& Outer, const TRect& R)
{
    return R.Left >= Outer.Left && R.Top >= Outer.Top && R.Right <= Outer.Right && R.Bottom <= Outer.Bottom;
}

// The window lies in WorkArea, and each control's rectangle is its design rectangle
// scaled by the client size over the design size, within a pixel (an auto-sized
// control's size follows its text: only its place is checked).
inline void ExpectFitted(TCustomForm* F, const TDesignLayout& D, const TRect& WorkArea)
{
    TRect w;
    GetWindowRect(F->Handle(), w);
    EXPECT_TRUE(Inside(WorkArea, w)) << F->Name() << " at " << w.Left << "," << w.Top << " " << w.Width() << "x"
                                     << w.Height();
    const double sx = F->ClientWidth() / D.Width, sy = F->ClientHeight() / D.Height;
    int off = 0;
    for (const auto& [c, r] : D.Controls) {
        const TRect now = c->BoundsRect();
        const int want[4] = {int(std::lround(r.Left * sx)), int(std::lround(r.Top * sy)),
                             int(std::lround(r.Width() * sx)), int(std::lround(r.Height() * sy))};
        const int got[4] = {now.Left, now.Top, now.Width(), now.Height()};
        for (int k = 0; k < (c->AutoSize() ? 2 : 4); ++k)
            if (std::abs(want[k] - got[k]) > 1) {
                ++off;
                ADD_FAILURE() << F->Name() << "." << c->Name() << " edge " << k << ": " << got[k] << ", scaled "
                              << want[k];
                break;
            }
    }
    EXPECT_EQ(off, 0);
}

// Every tab of the pager lies in WorkArea.
inline void ExpectTabsInside(smooth::TSmoothTabPager* P, const TRect& WorkArea)
{
    for (int i = 0; i < P->SmoothTabPageCount(); ++i) {
        const TRect t = P->GetTabRect(i);
        const TPoint a = ClientToScreen(P->Handle(), t.TopLeft());
        const TRect s = TRect::Bounds(a.X, a.Y, t.Width(), t.Height());
        EXPECT_TRUE(Inside(WorkArea, s)) << "tab " << i << " at " << s.Left << "," << s.Top;
    }
}

}  // namespace dcs::apptest
