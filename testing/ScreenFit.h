// Whether a window came up inside the work area with its controls rescaled and its text
// whole: what the window-size tests check, with the headless presenter and on a real X
// server alike.
#pragma once

#include "app/PresetSessions.h"
#include "platform/base/Format.h"
#include "platform/controls/Forms.h"
#include "testing/ControlTree.h"
#include "ui/controls/GPGraphics.h"
#include "ui/controls/SmoothLabel.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/controls/SmoothTrackBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace dcs::apptest {

// How far a track bar's widest end number, measured as the bar measures its numbers,
// reaches across the bar beyond the lane its thumb runs in: the window its frame
// leaves open. The frame is drawn over whatever reaches further.
inline double NumberOverhang(smooth::TSmoothTrackBar* B)
{
    smooth::TGPBitmap scratch(1, 1);
    smooth::TGPGraphics g(&scratch);
    const bool vertical = B->Direction() == smooth::dVertical;
    const smooth::TFontDesc font = smooth::FontDesc(*B->Font());
    int across = 0;
    for (double end : {B->Minimum(), B->Maximum()}) {
        const std::string s = Format(B->ValueFormat(), end);
        across = std::max(across, vertical ? g.TextWidth(s, font) : g.TextHeight(s, font));
    }
    const smooth::TGPRectF lane = B->ThumbRect();
    return std::max(0.0, across - double(vertical ? lane.Width : lane.Height));
}

// The controls of a form whose geometry the resizer owns (aligned ones and a pager's
// pages follow their parent), with their bounds at the design size, and each track
// bar's number overhang there, taken before the first show.
struct TDesignLayout {
    std::vector<std::pair<TControl*, TRect>> Controls;
    std::vector<std::pair<smooth::TSmoothTrackBar*, double>> Numbers;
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
    ForEachControl(*F, [&](TControl* C, TWinControl*) {
        if (auto* bar = As<smooth::TSmoothTrackBar>(C))
            d.Numbers.push_back({bar, NumberOverhang(bar)});
    });
    return d;
}

// Every smooth label's caption, measured as the label sizes itself to it, fits the
// label: its fonts are the label's own, which no rescale touches, so the box must leave
// room for them on the smallest screen. An empty caption (a streaming label's) is tried
// with the longest text it shows.
inline void ExpectCaptionsFit(TWinControl& W)
{
    ForEachControl(W, [](TControl* C, TWinControl*) {
        auto* label = As<smooth::TSmoothLabel>(C);
        if (!label)
            return;
        TOwned<smooth::TSmoothLabel> probe(Create<smooth::TSmoothLabel>(nullptr));
        probe->Assign(label);
        if (probe->Caption()->Text().empty())
            probe->Caption()->SetText(ResonanceText);
        probe->UpdateSize();
        EXPECT_LE(probe->Width(), label->Width()) << label->Name() << ": " << probe->Caption()->Text();
        EXPECT_LE(probe->Height(), label->Height()) << label->Name() << ": " << probe->Caption()->Text();
    });
}

// The window's text is whole: the smooth labels' captions fit them, and no track bar's
// end number reaches under its frame further than at the design size.
inline void ExpectTextWhole(TCustomForm* F, const TDesignLayout& D)
{
    ExpectCaptionsFit(*F);
    for (const auto& [bar, atDesign] : D.Numbers)
        EXPECT_LE(NumberOverhang(bar), atDesign)
            << F->Name() << "." << bar->Name() << " " << bar->Width() << "x" << bar->Height() << " font "
            << bar->Font()->Size();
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
