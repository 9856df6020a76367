/*
 * Paints a configurable fill into a rectangle and keeps its settings in INI and clipboard forms.
 * Fill first works out a layout: line or not, shadow, upper and mirrored lower halves, and the
 * focus box. It then paints shadow, gradient areas, inner background picture and border, and after
 * them glow, focus outline, outer background picture and main picture, returning the inner
 * rectangle. The free functions build the rounded outlines, radial gradients and picture places
 * that Fill and the button painters share. Settings go to INI sections as integers plus hex
 * picture bytes, and to the clipboard as a streamed object; both loads hold notices back and
 * report one change.
 */
#include "ui/controls/GDIPFill.h"

#include "platform/base/Streams.h"
#include "platform/classes/Streaming.h"
#include "platform/controls/Clipbrd.h"
#include "ui/controls/IniFillFile.h"
#include "ui/controls/SmEnumInfo.h"

#include <cmath>
#include <memory>

namespace dcs::smooth {

// -------------------------------------------------------------- shared paths

void AddRoundRectFigure(TGPGraphicsPath* p, const TGPRectF& R, int Radius, TFillRoundingType RoundingType)
{
    // Each corner arc is a quarter of a circle of diameter D = 2 * Radius, swept 90 degrees from
    // 180 at top-left, 270 at top-right, 0 at bottom-right and 90 at bottom-left. Square corners
    // use plain lines, and rtNone ignores Radius.
    const REAL X = R.X, Y = R.Y, W = R.Width, H = R.Height, r = REAL(Radius), D = 2 * r;
    switch (RoundingType) {
    case rtNone:
        p->AddLine(X, Y, X + W, Y);
        p->AddLine(X + W, Y, X + W, Y + H);
        p->AddLine(X + W, Y + H, X, Y + H);
        p->AddLine(X, Y + H, X, Y);
        break;
    case rtTop:
        p->AddArc(X, Y, D, D, 180, 90);
        p->AddLine(X + r, Y, X + W - r, Y);
        p->AddArc(X + W - D, Y, D, D, 270, 90);
        p->AddLine(X + W, Y + r, X + W, Y + H);
        p->AddLine(X + W, Y + H, X, Y + H);
        p->AddLine(X, Y + H, X, Y + r);
        break;
    case rtBottom:
        p->AddLine(X, Y, X + W, Y);
        p->AddLine(X + W, Y, X + W, Y + H - r);
        p->AddArc(X + W - D, Y + H - D, D, D, 0, 90);
        p->AddLine(X + W - r, Y + H, X + r, Y + H);
        p->AddArc(X, Y + H - D, D, D, 90, 90);
        p->AddLine(X, Y + H - r, X, Y);
        break;
    case rtBoth:
        p->AddArc(X, Y, D, D, 180, 90);
        p->AddLine(X + r, Y, X + W - r, Y);
        p->AddArc(X + W - D, Y, D, D, 270, 90);
        p->AddLine(X + W, Y + r, X + W, Y + H - r);
        p->AddArc(X + W - D, Y + H - D, D, D, 0, 90);
        p->AddLine(X + W - r, Y + H, X + r, Y + H);
        p->AddArc(X, Y + H - D, D, D, 90, 90);
        p->AddLine(X, Y + H - r, X, Y + r);
        break;
    case rtLeft:
        p->AddArc(X, Y, D, D, 180, 90);
        p->AddLine(X + r, Y, X + W - r, Y);
        p->AddLine(X + W, Y, X + W, Y + H);
        p->AddLine(X + W - r, Y + H, X + r, Y + H);
        p->AddArc(X, Y + H - D, D, D, 90, 90);
        p->AddLine(X, Y + H - r, X, Y + r);
        break;
    case rtRight:
        p->AddLine(X, Y, X + W - r, Y);
        p->AddArc(X + W - D, Y, D, D, 270, 90);
        p->AddLine(X + W, Y + r, X + W, Y + H - r);
        p->AddArc(X + W - D, Y + H - D, D, D, 0, 90);
        p->AddLine(X + W - r, Y + H, X, Y + H);
        p->AddLine(X, Y + H - r, X, Y + r);
        break;
    }
}

TGPGraphicsPath* BuildRoundRectPath(const TGPRectF& R, int Radius, TFillRoundingType RoundingType, int)
{
    // The caller owns the returned path, and the trailing int is unused. Closing the figure joins
    // the last segment back to the first.
    auto* p = new TGPGraphicsPath(FillModeAlternate);
    AddRoundRectFigure(p, R, Radius, RoundingType);
    p->CloseFigure();
    return p;
}

void FillRadialGradient(TGPGraphics* g, const TGPRectF& R, TColor Color, TColor ColorTo, uint8_t Opacity,
                        uint8_t OpacityTo, bool Top, int Rounding, TFillRoundingType RoundingType)
{
    // The whole shape is filled with the outer colour first, then clipped to while an ellipse
    // gradient paints over it, so nothing spills past the rounded outline.
    std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(R, Rounding, RoundingType));
    const ARGB from = ARGBFromColor(Opacity, Color), to = ARGBFromColor(OpacityTo, ColorTo);
    {
        TGPSolidBrush solid(Top ? from : to);
        g->FillPath(&solid, path.get());
    }
    g->SetClip(path.get());
    TGPGraphicsPath ellipse;
    if (Top)
        ellipse.AddEllipse(R.X, R.Y - R.Height / 2, R.Width, 1.5f * R.Height);
    else
        ellipse.AddEllipse(R.X, R.Y, R.Width, 1.5f * R.Height);
    TGPPathGradientBrush brush(&ellipse);
    brush.SetCenterPoint(TGPPointF {R.X + R.Width / 2, Top ? R.Y : R.Y + R.Height});
    // For a top glow the centre carries ColorTo and the rim Color, and the reverse for a bottom
    // glow. Either way the rim matches the solid base beneath it.
    brush.SetCenterColor(Top ? to : from);
    ARGB surround = Top ? from : to;
    INT one = 1;
    brush.SetSurroundColors(&surround, one);
    g->FillRectangle(&brush, R);
    // ResetClip removes every clip, including any the caller set before this call.
    g->ResetClip();
}

TPictureSize FitPictureSize(int PW, int PH, int BW, int BH, TPictureMode Mode)
{
    // Any size of zero or below gives an empty result.
    if (PW <= 0 || PH <= 0 || BW <= 0 || BH <= 0)
        return {};
    // Only pmNormal keeps a picture that is strictly smaller than the box on both sides at its own
    // size; otherwise the picture is scaled, up or down, to fit with its aspect kept. For 100 by
    // 50 in 40 by 40 the box is relatively taller, so the width fills it and the result is 40 by
    // 20.
    if (PW < BW && PH < BH && Mode == pmNormal)
        return {PW, PH};
    if (double(BW) / BH > double(PW) / PH)
        return {RoundHalfEven(double(PW) * BH / PH), BH};
    return {BW, RoundHalfEven(double(PH) * BW / PW)};
}

TFillPicturePlace FillPicturePlace(const TGPRectF& R, TFillPicturePosition Position, int Left, int Top, int PW, int PH,
                                   bool Aspect, TPictureMode Mode)
{
    int rx = RoundHalfEven(R.X), ry = RoundHalfEven(R.Y);
    const int rw = RoundHalfEven(R.Width), rh = RoundHalfEven(R.Height);
    // Left and Top are offsets from R for every position but ppCustom, where they are the absolute
    // corner.
    if (Position != ppCustom) {
        rx += Left;
        ry += Top;
    }
    int x = rx, y = ry, w = PW, h = PH;
    switch (Position) {
    case ppTopLeft:
    case ppTopCenter:
    case ppTopRight:
    case ppBottomLeft:
    case ppBottomCenter:
    case ppBottomRight:
    case ppCenterLeft:
    case ppCenterCenter:
    case ppCenterRight: {
        // Column 0, 1 or 2 stands for left, centre or right, and rows default to the top. For R
        // 0,0,100,40, a 30 by 20 picture and ppCenterCenter with no offsets, the place is 35,10 to
        // 65,30, the halves truncated.
        const int column = (Position == ppTopLeft || Position == ppBottomLeft || Position == ppCenterLeft) ? 0
            : (Position == ppTopCenter || Position == ppBottomCenter || Position == ppCenterCenter)        ? 1
                                                                                                           : 2;
        x = column == 0 ? rx : column == 1 ? rx + (rw - PW) / 2 : rx + rw - PW;
        if (Position == ppBottomLeft || Position == ppBottomCenter || Position == ppBottomRight)
            y = ry + rh - PH;
        else if (Position == ppCenterLeft || Position == ppCenterCenter || Position == ppCenterRight)
            y = ry + (rh - PH) / 2;
        break;
    }
    case ppCustom:
        x = Left;
        y = Top;
        break;
    case ppStretched: {
        // Stretched fills the box, or with Aspect fits inside it and is centred, the margins
        // rounded half to even.
        const TPictureSize s = Aspect ? FitPictureSize(PW, PH, rw, rh, Mode) : TPictureSize {rw, rh};
        w = s.Width;
        h = s.Height;
        x = rx + RoundHalfEven((rw - w) / 2.0);
        y = ry + RoundHalfEven((rh - h) / 2.0);
        break;
    }
    // Tiled returns the whole offset box with Tiled set; the picture's size plays no part.
    case ppTiled: return {true, TRect {rx, ry, rx + rw, ry + rh}};
    }
    return {false, TRect {x, y, x + w, y + h}};
}

void DrawDottedOutline(TGPGraphics* g, const TGPRectF& R, int Rounding, TFillRoundingType RoundingType, ARGB colour)
{
    std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(R, Rounding, RoundingType));
    TGPPen pen(colour, 1);
    pen.SetDashStyle(DashStyleDot);
    const INT old = g->GetSmoothingMode();
    // Dots are drawn without anti-aliasing so that each stays a crisp pixel; the caller's
    // smoothing mode is restored afterwards.
    g->SetSmoothingMode(SmoothingModeDefault);
    g->DrawPath(&pen, path.get());
    g->SetSmoothingMode(old);
}

void DrawFocusOutline(TGPGraphics* g, const TGPRectF& R, int Rounding, TFillRoundingType RoundingType)
{
    // The focus outline is opaque black here, not the fill's FocusColor.
    DrawDottedOutline(g, R, Rounding, RoundingType, 0xFF000000);
}

// ------------------------------------------------------------------ hex text

std::string BytesToHex(const std::vector<uint8_t>& Bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(Bytes.size() * 2);
    for (uint8_t b : Bytes) {
        // High nibble first, in upper-case digits: {0x1F, 0xA0} gives "1FA0".
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

std::vector<uint8_t> HexToBytes(const std::string& Text)
{
    auto digit = [](char c) -> int {
        const int d = HexDigitValue(c);
        // Any character that is not a hex digit stops the whole decode with EConvertError.
        if (d < 0)
            throw EConvertError("No Hex-Number");
        return d;
    };
    std::vector<uint8_t> out;
    out.reserve(Text.size() / 2);  // measured from the text itself
    // Characters are taken in pairs and an odd last character is dropped, so "1FA0B" gives two
    // bytes.
    for (size_t i = 0; i + 1 < Text.size(); i += 2)
        out.push_back(uint8_t(digit(Text[i]) * 16 + digit(Text[i + 1])));
    return out;
}

// ---------------------------------------------------------------------- fill

namespace {

// These are the names under which the fill publishes its own enumerations; both picture positions
// share one list.
const TEnumInfo kPictureModes {"TFillPictureMode", {"pmInsideFill", "pmOutsideFill"}};
const TEnumInfo kPicturePositions {"TFillPicturePosition",
                                   {"ppTopLeft", "ppTopCenter", "ppTopRight", "ppBottomLeft", "ppBottomCenter",
                                    "ppBottomRight", "ppTiled", "ppStretched", "ppCenterLeft", "ppCenterCenter",
                                    "ppCenterRight", "ppCustom"}};
const TEnumInfo kPictureSizes {"TFillPictureSize", {"psOriginal", "psCustom"}};
const TEnumInfo kRoundingTypes {"TFillRoundingType", {"rtNone", "rtTop", "rtBottom", "rtBoth", "rtLeft", "rtRight"}};
const TEnumInfo kShadowTypes {"TShadowType", {"stRightBottom", "stBottom", "stSurround"}};
const TEnumInfo kGlowModes {"TGlowMode", {"gmNone", "gmGradient", "gmRadial", "gmRadialGradient"}};

}  // namespace

// In declaration order, which is also the order of the clipboard stream. The ones with
// NoDefault are always stored.
void TGDIPFill::DeclareProperties(TClassBuilder<TGDIPFill>& P)
{
    using F = TGDIPFill;
    P.Integer("Color", &F::FColor, &F::SetColor, "TColor").Default(0xC0C0C0);
    P.Integer("ColorTo", &F::FColorTo, &F::SetColorTo, "TColor").Default(0x808080);
    P.Integer("ColorMirror", &F::FColorMirror, &F::SetColorMirror, "TColor").NoDefault();
    P.Integer("ColorMirrorTo", &F::FColorMirrorTo, &F::SetColorMirrorTo, "TColor").NoDefault();
    P.Enum("GradientType", SmGradientTypeInfo(), &F::FGradientType, &F::SetGradientType).NoDefault();
    P.Enum("GradientMirrorType", SmGradientTypeInfo(), &F::FGradientMirrorType, &F::SetGradientMirrorType).NoDefault();
    P.Enum("HatchStyle", HatchStyleInfo(), &F::FHatchStyle, &F::SetHatchStyle).Default(HatchStyleHorizontal);
    P.Enum("HatchStyleMirror", HatchStyleInfo(), &F::FHatchStyleMirror, &F::SetHatchStyleMirror)
        .Default(HatchStyleHorizontal);
    P.Boolean("BackGroundPictureAspectRatio", &F::FBackGroundPictureAspectRatio, &F::SetBackGroundPictureAspectRatio)
        .Default(false);
    P.Enum("BackGroundPictureMode", kPictureModes, &F::FBackGroundPictureMode, &F::SetBackGroundPictureMode)
        .Default(pmOutsideFill);
    P.Object("BackGroundPicture", &F::BackGroundPicture, &F::SetBackGroundPicture);
    P.Enum("BackGroundPicturePosition", kPicturePositions, &F::FBackGroundPicturePosition,
           &F::SetBackGroundPicturePosition)
        .Default(ppTopLeft);
    P.Integer("BackGroundPictureLeft", &F::FBackGroundPictureLeft, &F::SetBackGroundPictureLeft).Default(0);
    P.Integer("BackGroundPictureTop", &F::FBackGroundPictureTop, &F::SetBackGroundPictureTop).Default(0);
    P.Enum("BackGroundPictureAspectMode", PictureModeInfo(), &F::FBackGroundPictureAspectMode,
           &F::SetBackGroundPictureAspectMode)
        .Default(pmStretch);
    P.Object("Picture", &F::Picture, &F::SetPicture);
    P.Enum("PicturePosition", kPicturePositions, &F::FPicturePosition, &F::SetPicturePosition).Default(ppTopLeft);
    P.Integer("PictureLeft", &F::FPictureLeft, &F::SetPictureLeft).Default(0);
    P.Integer("PictureTop", &F::FPictureTop, &F::SetPictureTop).Default(0);
    P.Enum("PictureSize", kPictureSizes, &F::FPictureSize, &F::SetPictureSize).Default(psOriginal);
    P.Integer("PictureWidth", &F::FPictureWidth, &F::SetPictureWidth).Default(50);
    P.Integer("PictureHeight", &F::FPictureHeight, &F::SetPictureHeight).Default(50);
    P.Boolean("PictureAspectRatio", &F::FPictureAspectRatio, &F::SetPictureAspectRatio).Default(false);
    P.Enum("PictureAspectMode", PictureModeInfo(), &F::FPictureAspectMode, &F::SetPictureAspectMode).Default(pmStretch);
    P.Integer("Opacity", &F::FOpacity, &F::SetOpacity, "Byte").Default(255);
    P.Integer("OpacityTo", &F::FOpacityTo, &F::SetOpacityTo, "Byte").Default(255);
    P.Integer("OpacityMirror", &F::FOpacityMirror, &F::SetOpacityMirror, "Byte").Default(255);
    P.Integer("OpacityMirrorTo", &F::FOpacityMirrorTo, &F::SetOpacityMirrorTo, "Byte").Default(255);
    P.Integer("BorderColor", &F::FBorderColor, &F::SetBorderColor, "TColor").NoDefault();
    P.Integer("BorderOpacity", &F::FBorderOpacity, &F::SetBorderOpacity, "Byte").Default(255);
    P.Integer("BorderWidth", &F::FBorderWidth, &F::SetBorderWidth).Default(1);
    P.Integer("Rounding", &F::FRounding, &F::SetRounding).NoDefault();
    P.Enum("RoundingType", kRoundingTypes, &F::FRoundingType, &F::SetRoundingType).Default(rtBoth);
    P.Integer("ShadowColor", &F::FShadowColor, &F::SetShadowColor, "TColor").Default(0x808080);
    P.Integer("ShadowOffset", &F::FShadowOffset, &F::SetShadowOffset).NoDefault();
    P.Enum("ShadowType", kShadowTypes, &F::FShadowType, &F::SetShadowType).Default(stRightBottom);
    P.Integer("Angle", &F::FAngle, &F::SetAngle).Default(0);
    P.Event("OnChange", &F::OnChange);
    P.Enum("Glow", kGlowModes, &F::FGlow, &F::SetGlow).NoDefault();
    P.Integer("GlowGradientColor", &F::FGlowGradientColor, &F::SetGlowGradientColor, "TColor").Default(clWhite);
    P.Integer("GlowRadialColor", &F::FGlowRadialColor, &F::SetGlowRadialColor, "TColor").Default(clWhite);
}

TGDIPFill::TGDIPFill()
{
    // Any change either picture reports becomes a change of the fill, under the same update count
    // as its own settings.
    FBackGroundPicture->OnChange = [this](TObject*) { Changed(); };
    FPicture->OnChange = [this](TObject*) { Changed(); };
}

TGDIPFill::~TGDIPFill() = default;

void TGDIPFill::Changed()
{
    // Nothing is reported while an update is under way; where a batch must be heard, EndUpdate is
    // followed by an explicit Changed.
    if (FUpdateCount == 0)
        TellOwnerAndHandler(OwnerChanged, OnChange, this);
}

void TGDIPFill::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGDIPFill*>(Source);
    if (!s)
        return;
    BeginUpdate();
    // The whole TGDIPFillValues part of the source is copied in one assignment. Any notice raised
    // meanwhile through Changed is held back, so owners hear a single change.
    static_cast<detail::TGDIPFillValues&>(*this) = *s;
    EndUpdate();
    Changed();
}

void TGDIPFill::DrawGradientBackGround(TGPGraphics* g, const TGPRectF& R, bool Mirror, uint8_t oc, uint8_t octo,
                                       uint8_t ocmr, uint8_t ocmrto)
{
    TGradientFillParams a;
    a.Graphics = g;
    a.R = R;
    a.Color = Mirror ? FColorMirror : FColor;
    a.ColorTo = Mirror ? FColorMirrorTo : FColorTo;
    a.Opacity = Mirror ? ocmr : oc;
    a.OpacityTo = Mirror ? ocmrto : octo;
    a.HatchStyle = Mirror ? FHatchStyleMirror : FHatchStyle;
    a.GradientType = Mirror ? FGradientMirrorType : FGradientType;
    // No start colour means gtNone; a start colour without an end colour becomes a plain solid
    // fill.
    if (a.Color == clNone)
        a.GradientType = gtNone;
    else if (a.ColorTo == clNone)
        a.GradientType = gtSolid;
    a.Angle = FAngle;
    a.Mirror = Mirror;
    // A tiled background picture is handed to the gradient painter; other positions are placed
    // later by Fill.
    a.Picture = FBackGroundPicturePosition == ppTiled ? FBackGroundPicture.get() : nullptr;
    std::unique_ptr<TGPGraphicsPath> path;
    if (FRounding != 0) {
        TFillRoundingType rt = FRoundingType;
        // With a mirror colour the two halves split the rounding: the upper half keeps only its
        // top corners and the lower only its bottom ones. So rtBoth gives rtTop and rtBottom,
        // rtTop on the lower half gives rtNone, and rtLeft or rtRight pass unchanged.
        if (FColorMirror != clNone) {
            if (!Mirror)
                rt = (rt == rtTop || rt == rtBoth) ? rtTop : (rt == rtNone || rt == rtBottom) ? rtNone : rt;
            else
                rt = (rt == rtBottom || rt == rtBoth) ? rtBottom : (rt == rtNone || rt == rtTop) ? rtNone : rt;
        }
        path.reset(BuildRoundRectPath(R, FRounding, rt));
        a.Path = path.get();
        a.UsePath = true;
    }
    // Anti-aliasing is switched on only for a rounded path, with the earlier mode restored; square
    // fills keep the caller's mode.
    if (a.UsePath) {
        const INT old = g->GetSmoothingMode();
        g->SetSmoothingMode(SmoothingModeAntiAlias);
        DrawGradientArea(a);
        g->SetSmoothingMode(old);
    } else {
        DrawGradientArea(a);
    }
}

void TGDIPFill::DrawGlow(TGPGraphics* g, const TGPRectF& R)
{
    if (FGlow == gmNone)
        return;
    // Everything is clipped to R and drawn in a rectangle one pixel inside it.
    g->SetClip(R);
    const TGPRectF r {R.X + 1, R.Y + 1, R.Width - 2, R.Height - 2};
    if (FGlow == gmGradient || FGlow == gmRadialGradient) {
        {
            std::unique_ptr<TGPGraphicsPath> outline(BuildRoundRectPath(r, FRounding, FRoundingType));
            TGPPen pen(ARGBFromColor(200, FGlowGradientColor), 1);
            g->DrawPath(&pen, outline.get());
        }
        // Each band is a vertical fade across the middle, with a 5-pixel triangle at each end
        // reaching the outer edge. The brush box is a pixel larger all round, so the band and its
        // triangles lie within one span of the gradient.
        auto band = [&](const TGPRectF& b, uint8_t topAlpha, uint8_t bottomAlpha, REAL edgeY, REAL innerY) {
            TGPLinearGradientBrush brush(TGPRectF {b.X - 1, b.Y - 1, b.Width + 2, b.Height + 2},
                                         ARGBFromColor(topAlpha, FGlowGradientColor),
                                         ARGBFromColor(bottomAlpha, FGlowGradientColor), LinearGradientModeVertical);
            g->FillRectangle(&brush, b);
            const TGPPointF left[3] = {{r.X, edgeY}, {r.X + 5, edgeY}, {r.X + 5, innerY}};
            const TGPPointF right[3] = {
                {r.X + r.Width, edgeY}, {r.X + r.Width - 5, edgeY}, {r.X + r.Width - 5, innerY}};
            g->FillPolygon(&brush, left, 3);
            g->FillPolygon(&brush, right, 3);
        };
        // The top band is 4 pixels high and fades from alpha 175 to nothing; the bottom band is 7
        // pixels high and fades from nothing to alpha 220.
        band(TGPRectF {r.X + 5, r.Y, r.Width - 10, 4}, 175, 0, r.Y, r.Y + 4);
        band(TGPRectF {r.X + 5, r.Y + r.Height - 7, r.Width - 10, 7}, 0, 220, r.Y + r.Height, r.Y + r.Height - 7);
    }
    if (FGlow == gmRadial || FGlow == gmRadialGradient) {
        TGPGraphicsPath ellipse;
        // The radial glow's ellipse sits 10 pixels in from each side, starts half a height above
        // the rectangle and is three heights tall, so only its upper part shows inside the clip.
        // Its centre is alpha 150 of the radial colour, fading to a transparent FColor.
        const TGPRectF e {r.X + 10, r.Y - r.Height / 2, r.Width - 20, 3 * r.Height};
        ellipse.AddEllipse(e);
        TGPPathGradientBrush brush(&ellipse);
        brush.SetCenterPoint(TGPPointF {e.X + e.Width / 2, e.Y + e.Height / 2});
        brush.SetCenterColor(ARGBFromColor(150, FGlowRadialColor));
        ARGB surround = ARGBFromColor(0, FColor);
        INT one = 1;
        brush.SetSurroundColors(&surround, one);
        g->FillPath(&brush, &ellipse);
    }
    g->ResetClip();
}

void TGDIPFill::PlacePicture(TGPGraphics* g, const TGPRectF& R, TSmGDIPPicture* pic, TFillPicturePosition pos, int left,
                             int top, int pw, int ph, bool aspect, TPictureMode mode)
{
    const TFillPicturePlace p = FillPicturePlace(R, pos, left, top, pw, ph, aspect, mode);
    const TRect& r = p.Place;
    // A tiled place is filled with repeats of the picture; any other is drawn once into its
    // rectangle.
    if (p.Tiled)
        pic->FillRect(g, TGPRectF {REAL(r.Left), REAL(r.Top), REAL(r.Width()), REAL(r.Height())});
    else
        pic->GDIPDraw(g, r);
}

TGDIPFill::TLayout TGDIPFill::Layout(const TGPRectF& R) const
{
    TLayout L;
    // A rectangle exactly one pixel wide or high is painted as a line and takes no shadow.
    L.Line = R.Width == 1 || R.Height == 1;
    L.Inner = R;
    const int S = FShadowOffset;
    if (!L.Line && S > 0 && FShadowColor != clNone) {
        L.Shadow = true;
        if (FShadowType == stRightBottom || FShadowType == stSurround) {
            const bool surround = FShadowType == stSurround;
            L.ShadowArea = R;
            // A right-bottom shadow spans all of R, and the face gives up S on the right and
            // bottom. A surround shadow is rounded by S itself and insets the face by S all round.
            // With R 0,0,100,40 and S 4, the faces are 0,0,96,36 and 4,4,92,32.
            L.ShadowRadius = surround ? S : FRounding;
            L.ShadowRounding = surround ? rtBoth : FRoundingType;
            L.Inner = surround ? TGPRectF {R.X + S, R.Y + S, R.Width - 2 * S, R.Height - 2 * S}
                               : TGPRectF {R.X, R.Y, R.Width - S, R.Height - S};
        } else {
            L.BottomShadow = true;
            // A bottom shadow is a strip 2 * S high at the foot of R, and the face loses S of its
            // height.
            L.ShadowArea = TGPRectF {R.X, R.Y + R.Height - 2 * S, R.Width, REAL(2 * S)};
            L.ShadowRadius = FRounding;
            L.ShadowRounding = rtBottom;
            L.Inner.Height -= S;
        }
    }
    const TGPRectF& I = L.Inner;
    // The face splits into halves only with a mirror colour and a gradient type other than hatch
    // or texture.
    L.Halves = !(FGradientType == gtHatch || FGradientType == gtTexture || FColorMirror == clNone);
    if (L.Halves) {
        const REAL HH = I.Height / 2;
        // The halves overlap by two pixels around the middle: for an inner height of 30, the upper
        // covers 0 to 16 and the lower 14 to 30.
        L.Upper = TGPRectF {I.X, I.Y, I.Width, I.Height - HH + 1};
        L.Lower = TGPRectF {I.X, I.Y + HH - 1, I.Width, I.Height - HH + 1};
    } else {
        L.Upper = I;
    }
    const int B = FBorderWidth;
    // The focus box sits one border width inside the face.
    L.Focus = TGPRectF {I.X + B, I.Y + B, I.Width - 2 * B, I.Height - 2 * B};
    return L;
}

TGPRectF TGDIPFill::Fill(TGPGraphics* g, const TGPRectF& Rin, uint8_t ABorderOpacity, uint8_t AOpacity,
                         uint8_t AOpacityTo, uint8_t AOpacityMirror, uint8_t AOpacityMirrorTo)
{
    if (!g)
        return Rin;
    // An opacity argument of 255 means the fill's own setting; any other value overrides it for
    // this paint.
    const uint8_t bo = ABorderOpacity == 255 ? FBorderOpacity : ABorderOpacity;
    const uint8_t oc = AOpacity == 255 ? FOpacity : AOpacity;
    const uint8_t octo = AOpacityTo == 255 ? FOpacityTo : AOpacityTo;
    const uint8_t ocmr = AOpacityMirror == 255 ? FOpacityMirror : AOpacityMirror;
    const uint8_t ocmrto = AOpacityMirrorTo == 255 ? FOpacityMirrorTo : AOpacityMirrorTo;
    const TLayout L = Layout(Rin);
    const TGPRectF& R = L.Inner;

    if (L.Line) {
        if (FBorderWidth > 0 && FBorderColor != clNone) {
            TGPPen pen(ARGBFromColor(bo, FBorderColor), REAL(FBorderWidth));
            // A line is drawn from R's top-left to its bottom-right corner with the border pen,
            // and nothing else of the body is painted.
            g->DrawLine(&pen, R.X, R.Y, R.X + R.Width, R.Y + R.Height);
        }
    } else {
        if (L.Shadow && !L.BottomShadow) {
            std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(L.ShadowArea, L.ShadowRadius, L.ShadowRounding));
            TGPPathGradientBrush brush(path.get());
            brush.SetWrapMode(WrapModeClamp);
            // The shadow is transparent at the outline and reaches alpha 180 of ShadowColor from a
            // tenth of the way in.
            const ARGB shadow = ARGBFromColor(180, FShadowColor);
            const ARGB colours[3] = {0x00000000, shadow, shadow};
            const REAL positions[3] = {0, 0.1f, 1};
            brush.SetInterpolationColors(colours, positions, 3);
            g->FillPath(&brush, path.get());
        } else if (L.Shadow) {
            // The bottom shadow fades from an opaque centre at the middle of its top edge to a
            // transparent rim.
            FillRadialGradient(g, L.ShadowArea, FShadowColor, FShadowColor, 0, 255, true, L.ShadowRadius,
                               L.ShadowRounding);
        }

        auto area = [&](const TGPRectF& r, bool mirror) {
            const TSmGradientType type = mirror ? FGradientMirrorType : FGradientType;
            const TColor c = mirror ? FColorMirror : FColor;
            // A radial area needs its own colour, and falls back to it when the end colour is
            // missing. The upper half's glow is centred on its top edge and the lower's on its
            // bottom edge. When the face is split, each half is rounded only on its own side.
            if (type == gtRadial) {
                if (c == clNone)
                    return;
                const TColor cTo = mirror ? FColorMirrorTo : FColorTo;
                FillRadialGradient(g, r, c, cTo == clNone ? c : cTo, mirror ? ocmr : oc, mirror ? ocmrto : octo,
                                   !mirror, FRounding, L.Halves ? (mirror ? rtBottom : rtTop) : FRoundingType);
            } else {
                DrawGradientBackGround(g, r, mirror, oc, octo, ocmr, ocmrto);
            }
        };
        area(L.Upper, false);
        if (L.Halves)
            area(L.Lower, true);

        // An inner background picture is drawn only for the texture gradient, clipped to the
        // rounded face and drawn before the border.
        if (FBackGroundPictureMode == pmInsideFill && !FBackGroundPicture->Empty() && FGradientType == gtTexture) {
            std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(R, FRounding, FRoundingType));
            g->SetClip(path.get());
            PlacePicture(g, R, FBackGroundPicture.get(), FBackGroundPicturePosition, FBackGroundPictureLeft,
                         FBackGroundPictureTop, FBackGroundPicture->Width(), FBackGroundPicture->Height(),
                         FBackGroundPictureAspectRatio, FBackGroundPictureAspectMode);
            g->ResetClip();
        }
        if (FBorderWidth > 0 && FBorderColor != clNone) {
            std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(R, FRounding, FRoundingType));
            TGPPen pen(ARGBFromColor(bo, FBorderColor), REAL(FBorderWidth));
            g->DrawPath(&pen, path.get());
        }
    }

    // The glow, focus and pictures, for the line case too.
    DrawGlow(g, R);
    // The focus box is kept for the owner whether or not focus is drawn. The dotted outline is
    // rounded one border width less, in FocusColor at the fill's opacity.
    FFocusRect = L.Focus;
    if (Focus)
        DrawDottedOutline(g, FFocusRect, FRounding - FBorderWidth, FRoundingType, ARGBFromColor(oc, FocusColor));
    // An outer background picture is placed over the border and glow, without a clip.
    if (FBackGroundPictureMode == pmOutsideFill && !FBackGroundPicture->Empty() && FGradientType == gtTexture)
        PlacePicture(g, R, FBackGroundPicture.get(), FBackGroundPicturePosition, FBackGroundPictureLeft,
                     FBackGroundPictureTop, FBackGroundPicture->Width(), FBackGroundPicture->Height(),
                     FBackGroundPictureAspectRatio, FBackGroundPictureAspectMode);
    if (!FPicture->Empty()) {
        // With psCustom the picture is placed at PictureWidth by PictureHeight rather than at its
        // own size.
        const int pw = FPictureSize == psCustom ? FPictureWidth : FPicture->Width();
        const int ph = FPictureSize == psCustom ? FPictureHeight : FPicture->Height();
        PlacePicture(g, R, FPicture.get(), FPicturePosition, FPictureLeft, FPictureTop, pw, ph, FPictureAspectRatio,
                     FPictureAspectMode);
    }
    // The face rectangle after the shadow has taken its room.
    return R;
}

// ---------------------------------------------------------------- INI keys

namespace {
// The integer keys in their stored order, each bound to its field.
template <class Visit> void IntegerKeys(TGDIPFill& f, Visit&& v)
{
    // Each key comes with its current value and its setter, so one list drives both directions:
    // saving writes the value, and loading reads with it as the default, so a missing key leaves
    // the setting as it was. Settings not listed here, such as ShadowType, PictureSize and the
    // aspect settings, are not part of the INI form.
    v("Color", f.Color(), [&](int x) { f.SetColor(x); });
    v("ColorTo", f.ColorTo(), [&](int x) { f.SetColorTo(x); });
    v("ColorMirror", f.ColorMirror(), [&](int x) { f.SetColorMirror(x); });
    v("ColorMirrorTo", f.ColorMirrorTo(), [&](int x) { f.SetColorMirrorTo(x); });
    v("GradientType", f.GradientType(), [&](int x) { f.SetGradientType(TSmGradientType(x)); });
    v("GradientMirrorType", f.GradientMirrorType(), [&](int x) { f.SetGradientMirrorType(TSmGradientType(x)); });
    v("HatchStyle", f.HatchStyle(), [&](int x) { f.SetHatchStyle(gdiplus::HatchStyle(x)); });
    v("HatchStyleMirror", f.HatchStyleMirror(), [&](int x) { f.SetHatchStyleMirror(gdiplus::HatchStyle(x)); });
    v("BackGroundPictureMode", f.BackGroundPictureMode(),
      [&](int x) { f.SetBackGroundPictureMode(TFillPictureMode(x)); });
    v("BackGroundPicturePosition", f.BackGroundPicturePosition(),
      [&](int x) { f.SetBackGroundPicturePosition(TFillPicturePosition(x)); });
    v("BackGroundPictureLeft", f.BackGroundPictureLeft(), [&](int x) { f.SetBackGroundPictureLeft(x); });
    v("BackGroundPictureTop", f.BackGroundPictureTop(), [&](int x) { f.SetBackGroundPictureTop(x); });
    v("PicturePosition", f.PicturePosition(), [&](int x) { f.SetPicturePosition(TFillPicturePosition(x)); });
    v("PictureLeft", f.PictureLeft(), [&](int x) { f.SetPictureLeft(x); });
    v("PictureTop", f.PictureTop(), [&](int x) { f.SetPictureTop(x); });
    v("PictureWidth", f.PictureWidth(), [&](int x) { f.SetPictureWidth(x); });
    v("PictureHeight", f.PictureHeight(), [&](int x) { f.SetPictureHeight(x); });
    v("Opacity", f.Opacity(), [&](int x) { f.SetOpacity(uint8_t(x)); });
    v("OpacityTo", f.OpacityTo(), [&](int x) { f.SetOpacityTo(uint8_t(x)); });
    v("OpacityMirror", f.OpacityMirror(), [&](int x) { f.SetOpacityMirror(uint8_t(x)); });
    v("OpacityMirrorTo", f.OpacityMirrorTo(), [&](int x) { f.SetOpacityMirrorTo(uint8_t(x)); });
    v("BorderColor", f.BorderColor(), [&](int x) { f.SetBorderColor(x); });
    v("BorderOpacity", f.BorderOpacity(), [&](int x) { f.SetBorderOpacity(uint8_t(x)); });
    v("BorderWidth", f.BorderWidth(), [&](int x) { f.SetBorderWidth(x); });
    v("Rounding", f.Rounding(), [&](int x) { f.SetRounding(x); });
    v("RoundingType", f.RoundingType(), [&](int x) { f.SetRoundingType(TFillRoundingType(x)); });
    v("ShadowOffset", f.ShadowOffset(), [&](int x) { f.SetShadowOffset(x); });
    v("ShadowColor", f.ShadowColor(), [&](int x) { f.SetShadowColor(x); });
    v("Angle", f.Angle(), [&](int x) { f.SetAngle(x); });
    v("Glow", f.Glow(), [&](int x) { f.SetGlow(TGlowMode(x)); });
    v("GlowGradientColor", f.GlowGradientColor(), [&](int x) { f.SetGlowGradientColor(x); });
    v("GlowRadialColor", f.GlowRadialColor(), [&](int x) { f.SetGlowRadialColor(x); });
}
}  // namespace

void TGDIPFill::SaveToFile(TFillIniFile& Ini, const std::string& Section)
{
    IntegerKeys(*this, [&](const char* key, int value, auto&&) { Ini.WriteInteger(Section, key, value); });
    // Pictures are stored as upper-case hex of their encoded bytes, with the length of the text
    // (twice the byte count) under the size key. An empty picture gives an empty string and 0.
    const std::string picture = BytesToHex(FPicture->Data());
    Ini.WriteString(Section, "Picture", picture);
    Ini.WriteInteger(Section, "PictureSize", int(picture.size()));
    const std::string background = BytesToHex(FBackGroundPicture->Data());
    Ini.WriteString(Section, "BackgroundPicture", background);
    Ini.WriteInteger(Section, "BackgroundPictureSize", int(background.size()));
}

void TGDIPFill::LoadFromFile(TFillIniFile& Ini, const std::string& Section)
{
    BeginUpdate();
    try {
        IntegerKeys(*this, [&](const char* key, int value, auto&& set) { set(Ini.ReadInteger(Section, key, value)); });
        // The size keys only say that a picture is there; the text is read whole and
        // decoded from what was actually read.
        auto picture = [&](const char* sizeKey, const char* key, TSmGDIPPicture* pic) {
            // A picture whose size key is missing or not positive, or whose text is empty, is left
            // as it was rather than cleared.
            if (Ini.ReadInteger(Section, sizeKey, 0) <= 0)
                return;
            const std::string text = Ini.ReadString(Section, key, "");
            if (!text.empty())
                pic->LoadFromBytes(HexToBytes(text));
        };
        picture("PictureSize", "Picture", FPicture.get());
        picture("BackgroundPictureSize", "BackgroundPicture", FBackGroundPicture.get());
    } catch (...) {
        // A failed read, such as a bad hex digit, ends the update and rethrows without Changed;
        // keys already applied stay applied.
        EndUpdate();
        throw;
    }
    EndUpdate();
    Changed();
}

void TGDIPFill::SaveToFile(TIniFile& Ini, const std::string& Section)
{
    // The framework INI file is wrapped in the fill's key adapter, so both overloads share one
    // path.
    TIniFillFile keys(Ini);
    SaveToFile(keys, Section);
}

void TGDIPFill::LoadFromFile(TIniFile& Ini, const std::string& Section)
{
    TIniFillFile keys(Ini);
    LoadFromFile(keys, Section);
}

// ---------------------------------------------------------------------------------
// Clipboard

void TSaver::DeclareProperties(TClassBuilder<TSaver>& P)
{
    // SaveObject is published so the component streamer writes and reads the fill as a nested
    // object.
    P.Object("SaveObject", [](const TSaver& S) { return S.SaveObject; });
}

UINT FillClipboardFormat()
{
    // The format is registered once, the first time it is asked for, and the same number is
    // returned after.
    static const UINT format = RegisterClipboardFormat("GDI+ Fill");
    return format;
}

namespace {
// The format is there from the start, as the unit's initialisation registers it.
const UINT kFillFormatRegistered = FillClipboardFormat();
}  // namespace

void TGDIPFill::SaveToClipBoard()
{
    // A copy carries the look without the handlers a stored form bound to this fill: they
    // belong to this fill's window, and a paste elsewhere could not find them.
    TGDIPFill copy;
    copy.Assign(this);
    TSaver saver(nullptr);
    saver.SaveObject = &copy;
    TMemoryStream stream;
    WriteComponentToStream(stream, &saver);
    // The streamed bytes go to the clipboard under the fill format, as a string of exactly their
    // length.
    Clipboard().SetData(FillClipboardFormat(),
                        std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

void TGDIPFill::LoadFromClipBoard()
{
    // Without the fill format on the clipboard, nothing changes.
    if (!Clipboard().HasFormat(FillClipboardFormat()))
        return;
    // Every byte the clipboard holds, and no more: the reader checks every length
    // against the stream it is given.
    const std::string data = Clipboard().GetData(FillClipboardFormat());
    TMemoryStream stream;
    stream.WriteBuffer(data.data(), int64_t(data.size()));
    stream.SetPosition(0);
    // Read into a copy, so that data cut short changes nothing here.
    TGDIPFill copy;
    // Because reading starts from a copy of this fill, properties absent from the stream keep
    // their current values.
    copy.Assign(this);
    TSaver saver(nullptr);
    saver.SaveObject = &copy;
    ReadComponentFromStream(stream, &saver);
    // The read copy is taken over in one Assign, which reports a single change.
    Assign(&copy);
}

}  // namespace dcs::smooth
