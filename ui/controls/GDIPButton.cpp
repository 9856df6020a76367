/*
 * Paints the face of a smooth button or tab and a status badge, and holds their stored settings.
 * TGDIPButton::Draw chooses the picture and works out the face colour. It then asks
 * LayOutButtonFace for every rectangle, measuring the caption in the drawing font, and paints
 * shadow, face, picture and caption in that order. Both classes tell the owner's hook first and
 * then the published OnChange. The button holds those notices back while FUpdateCount is raised
 * and keeps font notices silent while FFontQuiet is set.
 */
#include "ui/controls/GDIPButton.h"

#include "platform/base/Strings.h"
#include "platform/controls/StdCtrls.h"
#include "ui/controls/ButtonFaceLayout.h"
#include "ui/controls/SmEnumInfo.h"

#include <algorithm>
#include <cmath>

namespace dcs::smooth {

TGDIPButtonLayout TurnedLayout(TGDIPButtonLayout Layout, bool RightToLeft)
{
    // Each placement becomes its turned counterpart, and for Left and Right the side depends on
    // reading direction. blPictureLeft gives blPictureTop, or blPictureBottom when RightToLeft;
    // blPictureTop gives blPictureLeft; blNone and any other value give blNone.
    switch (Layout) {
    case blPictureLeft: return RightToLeft ? blPictureBottom : blPictureTop;
    case blPictureRight: return RightToLeft ? blPictureTop : blPictureBottom;
    case blPictureBottom: return blPictureRight;
    case blPictureTop: return blPictureLeft;
    default: return blNone;
    }
}

namespace {
StringAlignment ToStringAlignment(TSmAlignment a)
{
    return a == taLeftJustify ? StringAlignmentNear : a == taRightJustify ? StringAlignmentFar : StringAlignmentCenter;
}

// A caption font: face, points, bold, italic and underline.
TFontDesc CaptionFont(const TFont& f)
{
    TFontDesc d = FontDesc(f);
    d.Style &= fsBoldBit | fsItalicBit | fsUnderlineBit;
    return d;
}

void FillGradientPath(TGPGraphics* g, TGPGraphicsPath* path, const TGPRectF& over, const ARGB* colours,
                      const REAL* positions)
{
    // The brush's two end colours are replaced at once by the three-stop interpolation, so colours
    // and positions must each hold three entries.
    TGPLinearGradientBrush brush(over, colours[0], colours[2], LinearGradientModeVertical);
    brush.SetGammaCorrection(true);
    brush.SetInterpolationColors(colours, positions, 3);
    g->FillPath(&brush, path);
}
}  // namespace

// ------------------------------------------------------------------ button

TGDIPButton::TGDIPButton() : FFont(std::make_unique<TFont>())
{
    // Every font change repaints through Changed, which itself waits while an update is under way.
    // The font hook and OnFontChange are told separately, and only when TakeFontQuietly is not
    // running.
    FFont->OnChange = [this](TObject*) {
        Changed();
        if (!FFontQuiet)
            TellOwnerAndHandler(OwnerFontChanged, OnFontChange, this);
    };
}

TGDIPButton::~TGDIPButton() = default;

void TGDIPButton::SetFont(TFont* Value) { FFont->Assign(Value); }

void TGDIPButton::SetSimpleLayout(bool Value) { Change(FSimpleLayout, Value); }

void TGDIPButton::SetRounding(int Value) { Change(FRounding, Value); }

void TGDIPButton::Changed()
{
    if (FUpdateCount == 0)
        TellOwnerAndHandler(OwnerChanged, OnChange, this);
}

void TGDIPButton::TakeFontQuietly(TFont* Value)
{
    FFontQuiet = true;
    // The flag is cleared before rethrowing, so a failed copy does not silence later font changes.
    try {
        FFont->Assign(Value);
    } catch (...) {
        FFontQuiet = false;
        throw;
    }
    FFontQuiet = false;
}

void TGDIPButton::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGDIPButton*>(Source);
    if (!s)
        return;
    // Fields are written directly, without their setters, so only the single Changed at the end
    // reports the copy.
    PictureStretch = s->PictureStretch;
    ++FUpdateCount;  // the font copy notifies through its own handler
    FFont->Assign(s->FFont.get());
    --FUpdateCount;
    Layout = s->Layout;
    Spacing = s->Spacing;
    ShiftDown = s->ShiftDown;
    Alignment = s->Alignment;
    PictureAlignment = s->PictureAlignment;
    FocusColor = s->FocusColor;
    FSimpleLayout = s->FSimpleLayout;
    PictureStretchMode = s->PictureStretchMode;
    GlowPercentage = s->GlowPercentage;
    WordWrapping = s->WordWrapping;
    Changed();
}

bool TGDIPButton::IsFontStored() const
{
    // The font counts as stored unless the owner's hook or OnIsFontStored sets the flag to false.
    bool stored = true;
    TellOwnerAndHandler(OwnerIsFontStored, OnIsFontStored, static_cast<TObject*>(const_cast<TGDIPButton*>(this)),
                        stored);
    return stored;
}

namespace {
// The stored-layout writer of a plain public field of a face or badge look.
template <auto Field> auto FaceWriter()
{
    // The writer passes the stored value through Change on the look, as the named setters such as
    // SetSimpleLayout do.
    return [](auto& Look, auto V) { Look.Change(Look.*Field, V); };
}
}  // namespace

void TGDIPButton::DeclareProperties(TClassBuilder<TGDIPButton>& P)
{
    using B = TGDIPButton;
    P.Integer("GlowPercentage", &B::GlowPercentage, FaceWriter<&B::GlowPercentage>()).Default(100);
    P.Enum("Alignment", AlignmentInfo(), &B::Alignment, FaceWriter<&B::Alignment>()).Default(taCenter);
    P.Enum("PictureAlignment", AlignmentInfo(), &B::PictureAlignment, FaceWriter<&B::PictureAlignment>())
        .Default(taRightJustify);
    P.Boolean("PictureStretch", &B::PictureStretch, FaceWriter<&B::PictureStretch>()).Default(false);
    P.Enum("PictureStretchMode", PictureModeInfo(), &B::PictureStretchMode, FaceWriter<&B::PictureStretchMode>())
        .Default(pmNormal);
    // Whether Font is written is asked of IsFontStored at each write, so the owner's hook and the
    // event decide.
    P.Object("Font", &B::Font, &B::SetFont).Info().StoredFn = [](const TObject& O) {
        return static_cast<const B&>(O).IsFontStored();
    };
    P.Enum("Layout", ButtonLayoutInfo(), &B::Layout, FaceWriter<&B::Layout>()).Default(blPictureLeft);
    P.Integer("Spacing", &B::Spacing, FaceWriter<&B::Spacing>()).Default(3);
    P.Integer("ShiftDown", &B::ShiftDown, FaceWriter<&B::ShiftDown>()).Default(1);
    P.Event("OnChange", &B::OnChange);
    P.Event("OnFontChange", &B::OnFontChange);
    P.Event("OnIsFontStored", &B::OnIsFontStored, nullptr, "TFontStoredEvent");
    P.Integer("FocusColor", &B::FocusColor, FaceWriter<&B::FocusColor>(), "TColor").Default(clBlack);
    P.Boolean("SimpleLayout", &B::SimpleLayout, &B::SetSimpleLayout).Default(false);
    P.Component("ImageList", &B::ImageList, &B::ImageList);
    P.Component("PictureContainer", &B::PictureContainer, &B::PictureContainer);
    P.Integer("ImageIndex", &B::ImageIndex, FaceWriter<&B::ImageIndex>()).Default(-1);
    P.String("PictureName", &B::PictureName, FaceWriter<&B::PictureName>());
    P.String("DisabledPictureName", &B::DisabledPictureName, FaceWriter<&B::DisabledPictureName>());
    P.Integer("DisabledImageIndex", &B::DisabledImageIndex, FaceWriter<&B::DisabledImageIndex>()).Default(-1);
    P.Integer("Rounding", &B::Rounding, &B::SetRounding).Default(8);
    P.Boolean("WordWrapping", &B::WordWrapping, FaceWriter<&B::WordWrapping>()).Default(true);
}

void TGDIPButton::DoNotification(TComponent* AOwner, TComponent* AComponent, TOperation AOperation)
{
    // A reference is cleared only for a removal reported while the owner exists and is not being
    // destroyed; any other operation is ignored.
    if (!AOwner || AOwner->ComponentState().Contains(csDestroying) || AOperation != TOperation::opRemove)
        return;
    if (AComponent && AComponent == PictureContainer)
        PictureContainer = nullptr;
    if (AComponent && AComponent == ImageList)
        ImageList = nullptr;
}

void TGDIPButton::Draw(TGPGraphics* g, const std::string& Caption, int x, int y, int Width, int Height,
                       int VerticalSpacing, int HorizontalSpacing, TColor Color, TColor ColorDown, TColor BevelColor,
                       TColor TextColor, bool Shadow, bool Down, bool Bevel, bool VerticalText, bool RightToLeft,
                       TFillRoundingType RoundingType, TSmGDIPPicture* APicture, int TextW, int TextH, bool WW,
                       int AImageIndex, const std::string& APictureName)
{
    // 1. The picture for this paint.
    TSmGDIPPicture pic;
    // Sources are applied in order, and each one that applies is assigned over the last. An
    // image-list entry therefore wins over a named container picture, which wins over APicture.
    if (APicture && !APicture->Empty())
        pic.AssignPicture(APicture);
    if (PictureContainer && !APictureName.empty())
        pic.AssignPicture(PictureContainer->FindPicture(APictureName));
    if (ImageList && AImageIndex >= 0 && AImageIndex < ImageList->Count()) {
        // As PNG, so the list's transparent pixels stay transparent.
        TBitmap image;
        if (ImageList->GetBitmap(AImageIndex, &image) && !image.Empty()) {
            std::string png = image.SaveToPngBytes();
            pic.LoadFromBytes(std::vector<uint8_t>(png.begin(), png.end()));
        }
    }
    const bool hasPicture = !pic.Empty();
    int PW = hasPicture ? pic.Width() : 0, PH = hasPicture ? pic.Height() : 0;
    if (PictureStretch && hasPicture) {
        // With a caption, or with the picture above or below it, the picture's square box is the
        // height less one caption line; otherwise it is the height less 7. For a 64 by 32 picture
        // with no caption, blPictureLeft and Height 30, side is 23 and FitPictureSize gives 23 by
        // 12.
        const int side = (!Caption.empty() || Layout == blPictureBottom || Layout == blPictureTop)
            ? Height - g->TextHeight(Caption, CaptionFont(*FFont))
            : Height - 7;
        const TPictureSize s = FitPictureSize(PW, PH, side, side, PictureStretchMode);
        PW = s.Width;
        PH = s.Height;
    }
    // 2. Face colour.
    TColor F = Color;
    if (Down) {
        if (ColorDown != clNone) {
            F = ColorDown;
        } else {
            double h, s, v, r, gg, b;
            // TColor keeps red in the low byte. Without a ColorDown, the pressed face keeps its
            // hue and saturation at 70% of the brightness, so a pure red of 200 comes out as 140.
            RGBtoHSV(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, h, s, v);
            HSVtoRGB(h, s, v * 0.7, r, gg, b);
            F = TColor(std::lround(r) | (std::lround(gg) << 8) | (std::lround(b) << 16));
        }
    }
    // 3. Where everything goes; the caption is measured in the font it is drawn with.
    TButtonFaceParams params;
    params.X = x, params.Y = y, params.Width = Width, params.Height = Height;
    params.HSpacing = HorizontalSpacing, params.VSpacing = VerticalSpacing;
    params.Shadow = Shadow, params.Down = Down;
    params.VerticalText = VerticalText, params.RightToLeft = RightToLeft;
    params.TextWidth = TextW, params.TextHeight = TextH;
    params.HasCaption = !Caption.empty();
    params.HasPicture = hasPicture, params.PictureWidth = PW, params.PictureHeight = PH;
    params.Layout = Layout, params.PictureAlignment = PictureAlignment;
    params.Spacing = Spacing, params.ShiftDown = ShiftDown, params.WordWrap = WW;
    std::unique_ptr<TGPFont> font;
    std::unique_ptr<TGPStringFormat> format;
    const std::u16string caption = UTF8ToUTF16(Caption);
    // Font and format are made inside the measure and kept in the outer pointers. The caption is
    // then drawn with exactly the font, format and rendering hint it was measured with.
    const TButtonFaceLayout L = LayOutButtonFace(params, [&](const TGPRectF& Box) {
        font.reset(g->MakeFont(CaptionFont(*FFont)));
        // WordWrapping sets the engine's no-wrap flag here; WW, passed to the layout above, is a
        // separate flag.
        format = std::make_unique<TGPStringFormat>(WordWrapping ? 0 : INT(StringFormatFlagsNoWrap));
        format->SetAlignment(ToStringAlignment(Alignment));
        // Both the horizontal and the vertical alignment follow Alignment, so a centred caption is
        // also centred vertically in its box.
        format->SetLineAlignment(ToStringAlignment(Alignment));
        format->SetHotkeyPrefix(HotkeyPrefixShow);
        g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        TGPRectF box {};
        g->MeasureString(caption, INT(caption.size()), font.get(), Box, format.get(), box);
        return box;
    });
    // 4. Shadow.
    if (Shadow) {
        std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(L.Shadow, FRounding, RoundingType));
        TGPPathGradientBrush brush(path.get());
        brush.SetWrapMode(WrapModeClamp);
        // In a path gradient, position 0 is the outline and 1 the centre. The shadow is fully
        // transparent at its edge, reaches alpha 0xB4 black a tenth of the way in and stays there;
        // clamping keeps the brush from tiling.
        const ARGB colours[3] = {0x00000000, 0xB4000000, 0xB4000000};
        const REAL positions[3] = {0, 0.1f, 1};
        brush.SetInterpolationColors(colours, positions, 3);
        g->FillPath(&brush, path.get());
    }
    // 5. Face.
    if (FSimpleLayout) {
        std::unique_ptr<TGPGraphicsPath> path(BuildRoundRectPath(L.Face, FRounding, RoundingType));
        TGPSolidBrush brush(ColorToARGB(F));
        g->FillPath(&brush, path.get());
        TGPPen pen(ColorToARGB(F), 1);
        g->DrawPath(&pen, path.get());
    } else {
        const int G = GlowPercentage;
        {
            TGPSolidBrush band(ColorToARGB(Lighter(F, -40)));
            g->FillRectangle(&band, L.Band);
        }
        {
            std::unique_ptr<TGPGraphicsPath> lower(BuildLowerGlowPath(L.Glow, FRounding, L.GlowDepth));
            // GlowPercentage scales each lightening: with 100 the lower glow runs -40, 100, 220,
            // and with 50 it runs -20, 50, 110, integer division truncating toward zero.
            const ARGB c[3] = {ColorToARGB(Lighter(F, G * -40 / 100)), ColorToARGB(Lighter(F, G * 100 / 100)),
                               ColorToARGB(Lighter(F, G * 220 / 100))};
            const REAL p[3] = {0, 0.9f, 1};
            FillGradientPath(g, lower.get(), L.LowerGlow, c, p);
        }
        {
            std::unique_ptr<TGPGraphicsPath> upper(BuildUpperGlowPath(L.Glow, FRounding, L.GlowDepth));
            // The upper glow starts at the brightest tint at the top of its box, falls to the
            // middle tint a fifth of the way down and ends in the plain face colour.
            const ARGB c[3] = {ColorToARGB(Lighter(F, G * 220 / 100)), ColorToARGB(Lighter(F, G * 100 / 100)),
                               ColorToARGB(F)};
            const REAL p[3] = {0, 0.2f, 1};
            FillGradientPath(g, upper.get(), L.UpperGlow, c, p);
        }
        if (Bevel) {
            std::unique_ptr<TGPGraphicsPath> ring(BuildRingPath(L.Bevel, FRounding - 1, RoundingType, 2));
            // The bevel ring is drawn at alpha 160 of BevelColor, one pixel less rounded than the
            // face.
            TGPSolidBrush brush(ARGBFromColor(160, BevelColor));
            g->FillPath(&brush, ring.get());
        }
    }
    // 6. Picture.
    if (hasPicture)
        pic.GDIPDraw(g, L.Picture);
    // 7. Text.
    if (params.HasCaption && !VerticalText) {
        // Vertical text is left to the caller, which passed its extents as TextW and TextH; here
        // the font and format are the ones the measure made.
        TGPSolidBrush brush(ColorToARGB(TextColor));
        g->DrawString(caption, INT(caption.size()), font.get(), L.Text, format.get(), &brush);
    }
}

// ------------------------------------------------------------------ status

TGDIPStatus::TGDIPStatus() : FFill(std::make_unique<TGDIPFill>()), FFont(std::make_unique<TFont>())
{
    // Changes to the fill or the font both surface as the badge's own Changed, which has no update
    // count to hold them back.
    FFill->OwnerChanged = [this](TObject*) { Changed(); };
    FFont->OnChange = [this](TObject*) { Changed(); };
}

TGDIPStatus::~TGDIPStatus() = default;

void TGDIPStatus::Changed() { TellOwnerAndHandler(OwnerChanged, OnChange, this); }

void TGDIPStatus::DeclareProperties(TClassBuilder<TGDIPStatus>& P)
{
    using S = TGDIPStatus;
    P.Object("Fill", &S::Fill, &S::SetFill);
    P.Object("Font", &S::Font, &S::SetFont);
    P.Event("OnChange", &S::OnChange);
    P.Integer("Spacing", &S::Spacing, FaceWriter<&S::Spacing>()).Default(0);
    P.Boolean("Glow", &S::Glow, FaceWriter<&S::Glow>()).Default(true);
}

void TGDIPStatus::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TGDIPStatus*>(Source);
    if (!s)
        return;
    // Each copy fires the fill's or font's own change hook, so owners hear of the copy more than
    // once, the last time from the closing Changed.
    FFill->Assign(s->FFill.get());
    FFont->Assign(s->FFont.get());
    Glow = s->Glow;
    Spacing = s->Spacing;
    Changed();
}

void TGDIPStatus::CalculateSize(TGPGraphics* g, const std::string& Caption)
{
    // The size is recomputed from the text only when there is a caption; the picture check below
    // then widens or heightens it.
    if (!Caption.empty()) {
        std::unique_ptr<TGPFont> font(g->MakeFont(CaptionFont(*FFont)));
        const std::u16string text = UTF8ToUTF16(Caption);
        TGPRectF box {};
        g->MeasureString(text, INT(text.size()), font.get(), TGPRectF {0, 0, 10000, 10000}, box);
        // Four pixels of padding are added, and a NaN measure counts as none. The width is at
        // least the height, plus Spacing on each side: a measure 5.2 wide and 13.6 high with
        // Spacing 2 gives 22 by 18.
        FHeight = std::isnan(box.Height) ? 4 : RoundHalfEven(box.Height + 4);
        const int w = std::isnan(box.Width) ? 4 : RoundHalfEven(box.Width + 4);
        FWidth = std::max(FHeight, w) + 2 * Spacing;
    }
    TSmGDIPPicture* pic = FFill->Picture();
    if (!pic->Empty()) {
        const bool custom = FFill->PictureSize() == psCustom;
        FWidth = std::max(FWidth, custom ? FFill->PictureWidth() : pic->Width());
        FHeight = std::max(FHeight, custom ? FFill->PictureHeight() : pic->Height());
    }
}

void TGDIPStatus::Draw(TGPGraphics* g, int x, int y, int Width, int Height, bool AutoSizeArg,
                       const std::string& Caption)
{
    // With AutoSizeArg the size from the last CalculateSize is used, so that call must come first.
    const int w = AutoSizeArg ? FWidth : Width, h = AutoSizeArg ? FHeight : Height;
    FFill->BeginUpdate();
    // When a border colour is set, the border width (half on each side) comes off the width and
    // height only, not off the origin.
    const int b = FFill->BorderColor() != clNone ? FFill->BorderWidth() / 2 : 0;
    const TGPRectF r {REAL(x), REAL(y), REAL(w - 2 * b), REAL(h - 2 * b)};
    // Rounding at half the height gives the badge round ends, for example 9 for an 18-high badge.
    // Any notice through the fill's Changed is held back while its update count is raised, and the
    // rounding stays set on the fill afterwards.
    FFill->SetRounding(RoundHalfEven(r.Height / 2));
    FFill->Fill(g, r);
    FFill->EndUpdate();
    if (!Caption.empty()) {
        std::unique_ptr<TGPFont> font(g->MakeFont(CaptionFont(*FFont)));
        const std::u16string text = UTF8ToUTF16(Caption);
        TGPRectF box {};
        g->MeasureString(text, INT(text.size()), font.get(), TGPRectF {0, 0, 10000, 10000}, box);
        TGPSolidBrush brush(ColorToARGB(FFont->Color()));
        // Centring within w less Spacing on each side comes to centring in the whole badge; the
        // caption is also centred vertically in h.
        g->DrawString(text, INT(text.size()), font.get(),
                      TGPPointF {x + Spacing + (w - 2 * Spacing - box.Width) / 2, y + (h - box.Height) / 2}, &brush);
    }
    if (Glow) {
        // The gloss is a separate white fill over the top half, fading from opacity 170 to 30
        // downward and rounded only at the top, with the badge's rounding.
        TGDIPFill glow;
        glow.SetColor(clWhite);
        glow.SetColorTo(clWhite);
        glow.SetGradientType(gtVertical);
        glow.SetOpacity(170);
        glow.SetOpacityTo(30);
        glow.SetRoundingType(rtTop);
        glow.SetRounding(FFill->Rounding());
        glow.Fill(g, TGPRectF {r.X, r.Y, r.Width, r.Height / 2});
    }
}

}  // namespace dcs::smooth
