/*
 * Sizes, places and paints a borderless, topmost popup that shows a hint of one or more lines
 * without taking activation. CalcHintRect measures the text in the window's font to get a size at
 * the origin. ActivateHint then moves that rect into the work area, stores the text as the
 * caption, sets the bounds and paints. PaintWindow splits the caption into lines the same way
 * CalcHintRect does, so the measured size and the painted text agree.
 */
#include "platform/controls/HintWindow.h"

#include "platform/base/Strings.h"
#include "platform/win/PlatformFacts.h"

#include <algorithm>

namespace dcs {

namespace {

constexpr int kPadX = 4;  // text inset from the border, left and right, at 96 DPI
constexpr int kPadY = 2;

// Splits on '\n' and drops '\r', so "a\r\nb" gives {"a","b"}. Empty text still gives one empty
// line, so a hint is always at least one line high.
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> out(1);
    for (char c : Text) {
        if (c == '\n')
            out.emplace_back();
        else if (c != '\r')
            out.back() += c;
    }
    return out;
}

}  // namespace

// Shifts the rect and never resizes it. Left and top win over right and bottom: with a work-area
// right edge of 1000, a rect spanning 950..1050 gets dx -50 and ends at 900..1000.
TRect FitInWorkArea(TRect R)
{
    TRect wa = GetWorkArea();
    int dx = 0, dy = 0;
    if (R.Right > wa.Right)
        dx = wa.Right - R.Right;
    if (R.Left + dx < wa.Left)
        dx = wa.Left - R.Left;
    if (R.Bottom > wa.Bottom)
        dy = wa.Bottom - R.Bottom;
    if (R.Top + dy < wa.Top)
        dy = wa.Top - R.Top;
    return R.Offset(dx, dy);
}

void THintWindow::DeclareProperties(TClassBuilder<THintWindow>& P)
{
    P.Inherited("BorderStyle").Default(bsNone);
    P.Inherited("Position").Default(poDesigned);
    P.Inherited("ParentFont").Default(false);
    // The font is the hint colours' own (a stored default colour would read back as the
    // hint text colour); code gives it, as it makes the window.
    P.Inherited("Font").Stored(false);
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomForm(AOwner)
{
    LeaveScreenList();
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetDefaultColor(clInfoBk);
    Font()->SetColor(clInfoText);
    // A hint reads at the screen's resolution, as the windows it explains do.
    ScaleFontToScreen(*Font());
    FWidth = 0;
    FHeight = 0;
}

void THintWindow::CreateParams(TCreateParams& P)
{
    TCustomForm::CreateParams(P);
    P.Style = WS_POPUP;
    P.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void*)
{
    TCanvas measure;
    measure.Font()->Assign(Font());
    int w = 0;
    auto lines = Lines(AHint);
    for (const auto& l : lines)
        w = std::max(w, measure.TextWidth(l));
    // Padding on both sides, plus one pixel for each border line.
    w += 2 * ScaleToScreen(kPadX) + 2;
    if (MaxWidth > 0)
        w = std::min(w, MaxWidth);
    int h = int(lines.size()) * measure.TextHeight("Wg") + 2 * ScaleToScreen(kPadY) + 2;
    return {0, 0, w, h};
}

void THintWindow::ActivateHint(TRect Rect, const std::string& AHint)
{
    Rect = FitInWorkArea(Rect);
    SetCaption(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    if (Visible())
        Invalidate();
    else
        Show();
    PaintNow();
}

void THintWindow::ActivateHintData(TRect Rect, const std::string& AHint, void* AData)
{
    FData = AData;
    ActivateHint(Rect, AHint);
}

void THintWindow::SetVisible(bool V)
{
    // An unchanged state returns early, so DoShow and DoHide fire only on a real change.
    if (V == Visible())
        return;
    SetVisibleFlagOnly(V);
    // SW_SHOWNOACTIVATE keeps focus with the window the hint explains.
    ShowWindow(Handle(), V ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (V)
        DoShow();
    else
        DoHide();
}

void THintWindow::PaintWindow(TCanvas& C)
{
    TRect r = ClientRect();
    C.Brush.Color = Color();
    C.FillRect(r);
    C.Brush.Color = clBlack;
    C.FrameRect(r);
    C.Brush.Style = bsClear;
    int lineH = C.TextHeight("Wg");
    TRect inner {1, 1, r.Right - 1, r.Bottom - 1};
    // Text starts below the border and padding, the same layout CalcHintRect sizes for.
    int y = 1 + ScaleToScreen(kPadY);
    for (const auto& l : Lines(Caption())) {
        C.TextRect(inner, 1 + ScaleToScreen(kPadX), y, l);
        y += lineH;
    }
}

}  // namespace dcs
