/*
 * Converts colours between RGB and HSV and shifts their channels, builds GDI+ paths for glass
 * glows and rings, and paints seven-segment LED text. Both glow paths share one chord arc whose
 * ends sit Sag above the bottom edge. LED text flows from PaintLedText, which formats the value
 * and makes the lit brush, to PaintLedString, which splits the width into slots. AddLedDigit
 * gathers segment polygons into an unlit path and a lit path, and FillOff and a final lit fill
 * paint them. The path and brush builders return new objects that the caller deletes.
 */
#include "ui/controls/GDIPPainters.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace dcs::smooth {

// ------------------------------------------------------------------ colours

void RGBtoHSV(double R, double G, double B, double& H, double& S, double& V)
{
    // V is the largest channel and S is the spread over it, or 0 for black. For example, R=1,
    // G=0.5, B=0 gives V=1, S=1, and since R is the largest, H=60*(0.5-0)/1=30.
    const double mx = std::max({R, G, B}), mn = std::min({R, G, B}), delta = mx - mn;
    V = mx;
    S = mx == 0 ? 0 : delta / mx;
    if (S == 0) {
        // A grey has no hue, so H is NaN; HSVtoRGB accepts S=0 only together with a NaN hue.
        H = NAN;
        return;
    }
    if (R == mx)
        H = 60 * (G - B) / delta;
    else if (G == mx)
        H = 60 * (B - R) / delta + 120;
    else
        H = 60 * (R - G) / delta + 240;
    // When R is largest and B>G the formula is negative: R=1, G=0, B=0.5 gives -30, which becomes
    // 330.
    if (H < 0)
        H += 360;
}

void HSVtoRGB(double H, double S, double V, double& R, double& G, double& B)
{
    // A grey comes back from RGBtoHSV with a NaN hue, so that pair round-trips; S=0 with a real
    // hue such as 0 throws.
    if (S == 0) {
        if (!std::isnan(H))
            throw EColorError("HSVtoRGB: S = 0 and H has a value");
        R = G = B = V;
        return;
    }
    // Any hue, also one outside 0..360, lands in one of the six sectors.
    double h = std::fmod(H, 360.0);
    // fmod keeps the sign of H, so -30 becomes 330.
    if (h < 0)
        h += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which would make sector 6.
    if (h >= 360)
        h = 0;
    h /= 60;
    // The clamp holds the sector index to 0..5 even at rounding edges.
    const int i = std::clamp(int(h), 0, 5);
    // f is the position inside the sector. For H=30, S=1, V=1: h=0.5, i=0, f=0.5, p=0, t=0.5, so
    // R=1, G=0.5, B=0, the colour of the RGBtoHSV example.
    const double f = h - i, p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
    switch (i) {
    case 0: R = V, G = t, B = p; break;
    case 1: R = q, G = V, B = p; break;
    case 2: R = p, G = V, B = t; break;
    case 3: R = p, G = q, B = V; break;
    case 4: R = t, G = p, B = V; break;
    default: R = V, G = p, B = q; break;
    }
}

// Adds Amount to each channel and clamps to 0..255, so a negative Amount darkens; for example, 250
// with +10 becomes 255.
TColor Lighter(TColor Color, int Amount)
{
    const ARGB c = ColorToARGB(Color);
    auto ch = [&](int v) { return std::clamp(v + Amount, 0, 255); };
    // Packs red in the low byte, green shifted by 8 and blue by 16; the alpha of the ARGB is
    // dropped.
    return TColor(ch(ARGBRed(c)) | (ch(ARGBGreen(c)) << 8) | (ch(ARGBBlue(c)) << 16));
}

// -------------------------------------------------------------- glass paths

namespace {
// The chord arc of the glow: through (L, B - s) and (R, B - s), lowest point on B.
void AddGlowArc(TGPGraphicsPath* p, int L, int R, int B, int s)
{
    // The radius c solves c² = half² + (c-s)²: with L=0, R=100 and s=10, half=50 and
    // c=(2500+100)/20=130, so the bounding square starts at x=-80, y=B-260 with side 260. s must
    // not be 0; both callers return first when Sag is 0.
    const double half = (R - L) / 2.0;
    const int c = RoundHalfEven((half * half + double(s) * s) / (2.0 * s));
    const REAL x = REAL(L + (R - L) / 2 - c), y = REAL(B - 2 * c), d = REAL(2 * c);
    // c equals s only when half equals s; the centre then lies on the line through the ends, and
    // the arc is the whole lower half circle.
    if (c == s) {
        p->AddArc(x, y, d, d, 0, 180);
        return;
    }
    // a is the angle of the left end, measured clockwise from the x axis with y down. In the
    // example, 90+atan(50/120)=112.6 degrees, and the sweep 180-2a=-45.2 runs through the bottom
    // (90) to the right end at 67.4.
    const double a = 90 + std::atan(half / (c - s)) * 180 / M_PI;
    p->AddArc(x, y, d, d, REAL(a), REAL(180 - 2 * a));
}
}  // namespace

// The glass shape below the glow arc: from the arc down to B2, the rectangle's bottom mirrored
// under itself, with rounded corners of Radius at that far edge. Sag 0 gives an empty path.
TGPGraphicsPath* BuildLowerGlowPath(const TRect& Rect, int Radius, int Sag)
{
    auto* p = new TGPGraphicsPath();
    if (Sag == 0)
        return p;
    // With T=0 and B=20, B2=40, so the shape reaches as far below B as the rectangle is tall.
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom, B2 = 2 * B - T, D = 2 * Radius;
    AddGlowArc(p, L, R, B, Sag);
    p->AddLine(REAL(R), REAL(B - Sag), REAL(R), REAL(B2 - Radius));
    p->AddArc(REAL(R - D), REAL(B2 - D), REAL(D), REAL(D), 0, 90);
    p->AddLine(REAL(R - Radius), REAL(B2), REAL(L + Radius), REAL(B2));
    p->AddArc(REAL(L), REAL(B2 - D), REAL(D), REAL(D), 90, 90);
    p->AddLine(REAL(L), REAL(B2 - Radius), REAL(L), REAL(B - Sag));
    p->CloseFigure();
    return p;
}

// The glass shape above the glow arc: rounded top corners of Radius, sides down to B-Sag, and the
// arc bulging down to B. Sag 0 gives an empty path.
TGPGraphicsPath* BuildUpperGlowPath(const TRect& Rect, int Radius, int Sag)
{
    auto* p = new TGPGraphicsPath();
    if (Sag == 0)
        return p;
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom, D = 2 * Radius;
    p->AddArc(REAL(L), REAL(T), REAL(D), REAL(D), 180, 90);
    p->AddLine(REAL(L + Radius), REAL(T), REAL(R - Radius), REAL(T));
    p->AddArc(REAL(R - D), REAL(T), REAL(D), REAL(D), 270, 90);
    p->AddLine(REAL(R), REAL(T + Radius), REAL(R), REAL(B - Sag));
    AddGlowArc(p, L, R, B, Sag);
    p->AddLine(REAL(L), REAL(B - Sag), REAL(L), REAL(T + Radius));
    p->CloseFigure();
    return p;
}

// Two rounded figures in one path, the rectangle and a copy shrunk by Inset on every side. A width
// of 100 with Inset 2 gives an inner width of 96; filled with the alternate rule, the inner figure
// is a hole.
TGPGraphicsPath* BuildRingPath(const TRect& Rect, int Radius, TFillRoundingType RoundingType, int Inset)
{
    auto* p = new TGPGraphicsPath();
    const TGPRectF outer {REAL(Rect.Left), REAL(Rect.Top), REAL(Rect.Right - Rect.Left), REAL(Rect.Bottom - Rect.Top)};
    AddRoundRectFigure(p, outer, Radius, RoundingType);
    AddRoundRectFigure(p,
                       TGPRectF {outer.X + Inset, outer.Y + Inset, outer.Width - 2 * Inset, outer.Height - 2 * Inset},
                       Radius, RoundingType);
    return p;
}

// ---------------------------------------------------------------------- LED

namespace {
// One segment as a polygon of N points on a 12 by 15 grid that AddLedDigit scales into a character
// cell.
struct Segment {
    int N;
    TGPPointF P[6];
    const char* LitFor;  // the characters that light it; 'm' is the minus sign
};
// A digit lights each segment whose string holds it; '1' appears only in the second and third
// entries, and only the last, six-point bar holds 'm'.
const Segment kSegments[7] = {
    {4, {{2.8f, 1}, {10, 1}, {8.8f, 2}, {3.8f, 2}}, "02356789"},
    {4, {{10, 1.4f}, {9.3f, 6.8f}, {8.4f, 6.4f}, {9, 2.2f}}, "01234789"},
    {4, {{9.2f, 7.2f}, {8.7f, 12.7f}, {7.6f, 11.9f}, {8.2f, 7.7f}}, "013456789"},
    {4, {{7.4f, 12.1f}, {8.4f, 13}, {1.3f, 13}, {2.2f, 12.1f}}, "0235689"},
    {4, {{2.2f, 11.8f}, {1, 12.7f}, {1.7f, 7.2f}, {2.8f, 7.7f}}, "0268"},
    {4, {{3, 6.4f}, {1.8f, 6.8f}, {2.6f, 1.3f}, {3.6f, 2.2f}}, "045689"},
    {6, {{2, 7}, {3.1f, 6.5f}, {8.3f, 6.5f}, {9, 7}, {8.2f, 7.5f}, {2.9f, 7.5f}}, "2345689m"},
};
}  // namespace

namespace {

// The shapes of LED characters, gathered by colour so that many characters cost two
// fills: the segments never overlap the lit shapes of other characters.
struct TLedShapes {
    // Winding fill lets the polygons of many characters fill as one shape in a single FillPath.
    TGPGraphicsPath Off {FillModeWinding};
    TGPGraphicsPath Lit {FillModeWinding};
    // The flags record whether anything was added, so empty paths are never filled.
    bool HasOff = false;
    bool HasLit = false;
};

// The width W is split into N equal cells; the character is drawn in the cell at Pos, with height
// H.
void AddLedDigit(TLedShapes& S, int Code, TGPPointF Pos, bool WithOff, int N, int H, int W)
{
    const REAL cw = REAL(W) / REAL(N);
    // Maps grid point (u, v) into the cell. With W=120 and N=4, cw=30, so u=12 lands at Pos.X+30.
    auto at = [&](REAL u, REAL v) { return TGPPointF {Pos.X + cw * u / 12, Pos.Y + REAL(H) * v / 15}; };
    auto add = [&](TGPGraphicsPath& path, const Segment& s) {
        TGPPointF pts[6];
        for (int i = 0; i < s.N; ++i)
            pts[i] = at(s.P[i].X, s.P[i].Y);
        path.AddPolygon(pts, s.N);
    };
    // With WithOff, all seven segments go into the unlit path; the lit ones are later filled over
    // them.
    if (WithOff) {
        for (const Segment& s : kSegments)
            add(S.Off, s);
        S.HasOff = true;
    }
    auto dot = [&](REAL u, REAL v) {
        const TGPPointF p = at(u, v);
        // A dot is a circle of diameter cw/7 shifted one whole cell left, so a mark sits at the
        // right of the slot before it.
        S.Lit.AddEllipse(p.X - cw, p.Y, cw / 7, cw / 7);
        S.HasLit = true;
    };
    // -2 is the colon (two dots) and -3 is the decimal point (one dot); neither lights a segment.
    if (Code == -2) {
        dot(11.2f, 3);
        dot(10, 9.5f);
        return;
    }
    if (Code == -3) {
        dot(10, 12);
        return;
    }
    // -1 is the minus sign; a code outside -3..9 adds only the unlit segments.
    const char key = Code == -1 ? 'm' : (Code >= 0 && Code <= 9) ? char('0' + Code) : '\0';
    if (!key)
        return;
    for (const Segment& s : kSegments)
        if (std::string_view(s.LitFor).find(key) != std::string_view::npos) {
            add(S.Lit, s);
            S.HasLit = true;
        }
}

// The pending unlit shapes are filled once, then reset even when Off is null, so the next batch
// starts empty.
void FillOff(TGPGraphics* g, TLedShapes& S, TGPBrush* Off)
{
    if (S.HasOff && Off)
        g->FillPath(Off, &S.Off);
    S.Off.Reset();
    S.HasOff = false;
}

}  // namespace

// Paints one character alone. The unlit fill happens only when ColorOff is not clNone, since no
// unlit shapes are added otherwise.
void PaintLedDigit(TGPGraphics* g, int Code, TGPPointF Pos, uint8_t OffOpacity, TColor ColorOff, int N, TGPBrush* Lit,
                   int H, int W)
{
    TLedShapes shapes;
    AddLedDigit(shapes, Code, Pos, ColorOff != clNone, N, H, W);
    TGPSolidBrush off(ARGBFromColor(OffOpacity, ColorOff));
    FillOff(g, shapes, &off);
    if (shapes.HasLit)
        g->FillPath(Lit, &shapes.Lit);
}

void PaintLedString(TGPGraphics* g, const TGPRectF& R, const std::string& Text, TGPBrush* Lit, uint8_t OffOpacity,
                    TColor ColorOff)
{
    if (!Lit)
        return;
    // The slot count is every character except '.' and ':'.
    const int n = int(std::count_if(Text.begin(), Text.end(), [](char c) { return c != '.' && c != ':'; }));
    if (n == 0)
        return;  // only marks: there is no slot to divide the width into
    const int W = RoundHalfEven(R.Width), H = RoundHalfEven(R.Height);
    const bool withOff = ColorOff != clNone;
    TGPSolidBrush off(ARGBFromColor(OffOpacity, ColorOff));
    TLedShapes shapes;
    // lastOffset starts at -1 so the first character never counts as a repeated slot.
    REAL offset = 0, lastOffset = -1;
    for (char c : Text) {
        int code;
        bool advance = true;
        if (c >= '0' && c <= '9')
            code = c - '0';
        else if (c == '-')
            code = -1;
        else if (c == '.' || c == ':')
            code = c == '.' ? -3 : -2, advance = false;
        else
            continue;
        // A mark paints the unlit segments at the slot the next character paints them
        // again: the second coat goes on as a fill of its own, as it would one by one.
        if (offset == lastOffset)
            FillOff(g, shapes, &off);
        // For "12.5" with width 90, n=3: '1' at 0, '2' at 30, '.' at 60, and '5' again at 60. That
        // repeat flushes the unlit shapes before '5' adds its own.
        AddLedDigit(shapes, code, TGPPointF {R.X + offset, R.Y}, withOff, n, H, W);
        lastOffset = offset;
        if (advance)
            offset += REAL(R.Width) / n;
    }
    // The last unlit batch goes first, then one fill paints every lit shape over it.
    FillOff(g, shapes, &off);
    if (shapes.HasLit)
        g->FillPath(Lit, &shapes.Lit);
}

// Returns a new brush that the caller owns; PaintLedText holds it in a unique_ptr.
TGPBrush* MakeLedBrush(const TGPRectF& R, TSmGradientType type, TColor ColorStart, uint8_t OpacityStart,
                       TColor ColorEnd, uint8_t OpacityEnd, int Angle, gdiplus::HatchStyle Hatch,
                       TSmGDIPPicture* Picture)
{
    const ARGB lit = ARGBFromColor(OpacityStart, ColorStart), end = ARGBFromColor(OpacityEnd, ColorEnd);
    switch (type) {
    case gtVertical:
    case gtHorizontal:
    case gtForwardDiagonal:
    case gtBackwardDiagonal:
    case gtHatch:
    case gtTexture:
    case gtNone: return NewTextBrush(type, lit, end, R, Hatch, Picture);
    // gtAngle draws a linear gradient across R at Angle degrees from the start colour to the end
    // colour.
    case gtAngle: return new TGPLinearGradientBrush(R, lit, end, REAL(Angle), false);
    default: return new TGPSolidBrush(lit);  // radial and path fill the digits plainly
    }
}

void PaintLedText(TGPGraphics* g, const TGPRectF& R, TLedValueType ValueType, TSmGDIPPicture* Picture,
                  gdiplus::HatchStyle Hatch, int Angle, TSmGradientType GradientType, uint8_t OpacityEnd,
                  uint8_t OpacityStart, TColor ColorEnd, TColor ColorStart, uint8_t OffOpacity, TColor ColorOff,
                  double TimeValue, double Value, const std::string& TimeFormat, const std::string& Format)
{
    std::string text;
    // Any other ValueType leaves the text empty, and PaintLedString then paints nothing.
    if (ValueType == vtNormal)
        text = FormatFloat(Format, Value);
    else if (ValueType == vtDateTime)
        text = FormatDateTime(TimeFormat, TimeValue);
    // The locale decimal separator becomes '.', so it paints as a point mark: with a comma
    // separator, "3,5" becomes "3.5".
    std::replace(text.begin(), text.end(), FormatSettings.DecimalSeparator, '.');
    std::unique_ptr<TGPBrush> lit(
        MakeLedBrush(R, GradientType, ColorStart, OpacityStart, ColorEnd, OpacityEnd, Angle, Hatch, Picture));
    PaintLedString(g, R, text, lit.get(), OffOpacity, ColorOff);
}

}  // namespace dcs::smooth
