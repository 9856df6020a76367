/*
 * Implements a label that paints its fill, an optional shadow caption and a caption through GDI+.
 * Caption, shadow and fill all report their changes to the label's Changed, which resizes the
 * label when AutoSize is on, repaints it and raises OnChange. TCaptionText builds the font and
 * string format for each measurement or paint, and UpdateSize uses it on a scratch graphics object
 * to fit the label to its caption. DrawCaption places each text box in the rectangle the fill
 * leaves and fills the text with a brush built from the caption's colours.
 */
#include "ui/controls/SmoothLabel.h"

#include "platform/base/Strings.h"
#include "platform/controls/PublishedMembers.h"
#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/ControlImage.h"
#include "ui/controls/DesignTime.h"
#include "ui/controls/SmEnumInfo.h"

#include <memory>

namespace dcs::smooth {

using namespace label;

namespace {

// Family, font and string format of one caption, made per paint or measurement.
struct TCaptionText {
    TCaptionText(const TSmoothLabelCaption& c, bool WordWrap)
    {
        Family = std::make_unique<TGPFontFamily>(c.Font()->Name());
        const Status s = Family->GetLastStatus();
        // A missing family or style falls back to Arial, so the text is still drawn and measured.
        if (s == FontFamilyNotFound || s == FontStyleNotFound)
            Family = std::make_unique<TGPFontFamily>("Arial");
        // Only bold, italic and underline pass on to the font's style.
        const INT style = INT(c.Font()->Style() & (fsBoldBit | fsItalicBit | fsUnderlineBit));
        Font = std::make_unique<TGPFont>(Family.get(), REAL(c.Font()->Size()), style, UnitPoint);
        Format = std::make_unique<TGPStringFormat>(WordWrap ? 0 : StringFormatFlagsNoWrap, 0);
        // Alignment is set only when wrapping, where lines are laid out inside the box; unwrapped
        // text is placed by DrawCaption's offsets.
        if (WordWrap) {
            switch (c.Location()) {
            case plTopCenter:
            case plCenterCenter:
            case plBottomCenter: Format->SetAlignment(StringAlignmentCenter); break;
            case plTopRight:
            case plCenterRight:
            case plBottomRight: Format->SetAlignment(StringAlignmentFar); break;
            default: Format->SetAlignment(StringAlignmentNear); break;
            }
        }
        Text = UTF8ToUTF16(c.Text());
    }
    TGPRectF Measure(TGPGraphics* g, const TGPRectF& layout) const
    {
        TGPRectF box {};
        g->MeasureString(Text, INT(Text.size()), Font.get(), layout, Format.get(), box);
        return box;
    }
    std::unique_ptr<TGPFontFamily> Family;
    std::unique_ptr<TGPFont> Font;
    std::unique_ptr<TGPStringFormat> Format;
    std::u16string Text;
};

}  // namespace

// Adds 2 and rounds half to even: 57.5 gives 60, 58.5 gives 60, and 57.4 gives 59.
int LabelAutoSizeExtent(double Measured) { return RoundHalfEven(Measured + 2); }

TSmoothLabelCaption::TSmoothLabelCaption(TSmoothLabel* AOwner)
    : TSmoothGradientCaption(0xFFE09F, 0x754F00), FOwner(AOwner), FFont(std::make_unique<TFont>())
{
    FFont->SetSize(20);
    // A font edit is reported to the label like any other caption change.
    FFont->OnChange = [this](TObject*) { Changed(); };
}

TSmoothLabelCaption::~TSmoothLabelCaption() = default;

void TSmoothLabelCaption::Changed()
{
    // A caption without an owner keeps its changes to itself.
    if (FOwner)
        FOwner->CaptionChange(this);
}

void TSmoothLabelCaption::SetText(const std::string& V)
{
    if (V == FText)
        return;
    FText = V;
    // With AutoShadowCaption the shadow takes the same text; the shadow reports its own change, so
    // the label is notified twice.
    if (FOwner && FOwner->AutoShadowCaption())
        FOwner->CaptionShadow()->SetText(V);
    Changed();
}

void TSmoothLabelCaption::SetFont(TFont* V)
{
    FFont->Assign(V);
    Changed();
}

void TSmoothLabelCaption::SetPicture(TSmGDIPPicture* V)
{
    FPicture->Assign(V);
    Changed();
}

void TSmoothLabelCaption::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothLabelCaption*>(Source);
    // A source of another type, or the caption itself, leaves everything unchanged.
    if (!s || s == this)
        return;
    FLocation = s->FLocation;
    AssignBrush(*s);
    FFont->Assign(s->FFont.get());
    FPicture->Assign(s->FPicture.get());
    FText = s->FText;
    // All fields are copied first, so the owner gets a single notification that sees the whole new
    // state.
    Changed();
}

TSmoothLabel::TSmoothLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FWidth = 280;
    FHeight = 50;
    FCaption = std::make_unique<TSmoothLabelCaption>(this);
    FCaptionShadow = std::make_unique<TSmoothLabelCaption>(this);
    FFill = std::make_unique<TGDIPFill>();
    // Fill changes take the same path as caption changes.
    FFill->OwnerChanged = [this](TObject* s) { CaptionChange(s); };
    // Only a label placed in the designer starts with a sample text; one made in code starts
    // empty.
    if (IsPlacedInDesigner(this)) {
        FCaption->SetText("SmoothLabel");
        FCaptionShadow->SetText("SmoothLabel");
    }
}

TSmoothLabel::~TSmoothLabel()
{
    // Released in the body while the label is still whole, since the fill and captions hold
    // callbacks into it.
    FFill.reset();
    FCaption.reset();
    FCaptionShadow.reset();
}

void TSmoothLabel::Changed()
{
    // Resizing comes before Invalidate, so the repaint covers the new size.
    if (FAutoSize)
        UpdateSize();
    Invalidate();
    if (OnChange)
        OnChange(this);
}

void TSmoothLabel::CaptionChange(TObject*) { Changed(); }

void TSmoothLabel::SetAutoShadowCaption(bool V) { Change(FAutoShadowCaption, V); }

void TSmoothLabel::SetAutoSize(bool V)
{
    if (V == FAutoSize)
        return;
    FAutoSize = V;
    // Turning AutoSize on fits the label at once; turning it off keeps the current size.
    UpdateSize();
}

void TSmoothLabel::SetFill(TGDIPFill* V)
{
    FFill->Assign(V);
    Changed();
}

void TSmoothLabel::SetCaption(TSmoothLabelCaption* V)
{
    FCaption->Assign(V);
    Changed();
}

void TSmoothLabel::SetCaptionShadow(TSmoothLabelCaption* V)
{
    FCaptionShadow->Assign(V);
    Changed();
}

void TSmoothLabel::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothLabel*>(Source);
    if (!s || s == this)
        return;
    FAutoShadowCaption = s->FAutoShadowCaption;
    FAutoSize = s->FAutoSize;
    FFill->Assign(s->FFill.get());
    FCaption->Assign(s->FCaption.get());
    FCaptionShadow->Assign(s->FCaptionShadow.get());
    FTransparent = s->FTransparent;
    FWordWrap = s->FWordWrap;
    FTextRendering = s->FTextRendering;
    FCaptionShadowVisible = s->FCaptionShadowVisible;
    FCaptionShadowOffsetTop = s->FCaptionShadowOffsetTop;
    FCaptionShadowOffsetLeft = s->FCaptionShadowOffsetLeft;
    Changed();
}

void TSmoothLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const bool resized = AWidth != Width() || AHeight != Height();
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // With AutoSize on, a manual resize is replaced by the fitted size; the FAutoSizing guard
    // stops the resize made by UpdateSize from running this again.
    if (resized && FAutoSize)
        UpdateSize();
}

void TSmoothLabel::ChangeScale(int M, int D)
{
    TGraphicControl::ChangeScale(M, D);
    // Fonts and shadow offsets follow the scale M/D, so the shadow keeps its distance from the
    // text at every DPI.
    ScaleFontForDpi(*FCaption->Font(), M, D);
    ScaleFontForDpi(*FCaptionShadow->Font(), M, D);
    FCaptionShadowOffsetLeft = ScaleForDpi(FCaptionShadowOffsetLeft, M, D);
    FCaptionShadowOffsetTop = ScaleForDpi(FCaptionShadowOffsetTop, M, D);
}

void TSmoothLabel::Loaded()
{
    TGraphicControl::Loaded();
    // Sizes once every property has been read, because the caption and its font arrive one by one
    // while loading.
    if (FAutoSize)
        UpdateSize();
}

void TSmoothLabel::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        // Reports the erase as done, so nothing is erased behind the label and a transparent label
        // keeps its background.
        Message.Result = 1;
        return;
    }
    TGraphicControl::WndProc(Message);
}

void TSmoothLabel::UpdateSize()
{
    if (FAutoSizing)
        return;
    // While a windowed owner has no handle the size is left alone; Loaded or a later change fits
    // it.
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()); owner && !owner->HandleAllocated())
        return;
    TGPBitmap scratch(1, 1);
    TGPGraphics g(&scratch);
    TCaptionText text(*FCaption, FWordWrap);
    // A 10000 by 10000 layout leaves single lines effectively unbounded and wraps only at 10000
    // when WordWrap is on.
    const TGPRectF box = text.Measure(&g, RectF(0, 0, 10000, 10000));
    FAutoSizing = true;
    try {
        SetWidth(LabelAutoSizeExtent(box.Width));
        SetHeight(LabelAutoSizeExtent(box.Height));
    } catch (...) {
        // The guard is cleared on failure too; otherwise AutoSize would stop working after one
        // exception.
        FAutoSizing = false;
        throw;
    }
    FAutoSizing = false;
}

void TSmoothLabel::Paint()
{
    if (TCanvas* c = Canvas())
        DrawLabel(*c);
}

void TSmoothLabel::DrawLabel(TCanvas& ACanvas)
{
    // The drawing rectangle is one pixel smaller than the label, so a label 1 pixel wide or high
    // has nothing to draw.
    if (Width() <= 1 || Height() <= 1)
        return;
    TCanvasGraphics g(ACanvas);
    TGPRectF r = RectF(0, 0, REAL(Width() - 1), REAL(Height() - 1));
    if (!FTransparent)
        r = FFill->Fill(g.Get(), r);
    // The shadow is drawn first, so the caption lies over it.
    if (!FCaptionShadow->Text().empty() && FCaptionShadowVisible)
        DrawCaption(FCaptionShadow.get(), g.Get(), r, REAL(FCaptionShadowOffsetLeft), REAL(FCaptionShadowOffsetTop));
    if (!FCaption->Text().empty())
        DrawCaption(FCaption.get(), g.Get(), r, 0, 0);
}

void TSmoothLabel::DrawCaption(TSmoothLabelCaption* c, TGPGraphics* g, const TGPRectF& r, float OffsetX, float OffsetY)
{
    TCaptionText text(*c, FWordWrap);
    const TGPRectF box = text.Measure(g, r);
    const double W = r.Width, H = r.Height, w = box.Width, h = box.Height;
    double x = 0, y = 0;
    // With a rectangle 279 wide and text 100 wide, a centred caption gets x = 89.5.
    switch (c->Location()) {
    case plTopLeft: break;
    case plTopCenter: x = (W - w) / 2; break;
    case plTopRight: x = W - w; break;
    case plCenterLeft: y = (H - h) / 2; break;
    case plCenterCenter: x = (W - w) / 2, y = (H - h) / 2; break;
    case plCenterRight: x = W - w, y = (H - h) / 2; break;
    case plBottomLeft: y = H - h; break;
    case plBottomCenter: x = (W - w) / 2, y = H - h; break;
    case plBottomRight: x = W - w, y = H - h; break;
    // The custom place comes from the main caption's Left and Top, so the shadow sits at that
    // place plus its own offsets.
    case plCustom: x = FCaption->Left(), y = FCaption->Top(); break;
    }
    REAL fx = REAL(x) + OffsetX, fy = REAL(y) + OffsetY;
    // A surrounding fill shadow moves the text by the shadow offset on both axes.
    if (FFill->ShadowType() == stSurround) {
        fx += REAL(FFill->ShadowOffset());
        fy += REAL(FFill->ShadowOffset());
    }
    const ARGB start = ARGBFromColor(c->OpacityStart(), c->ColorStart());
    // An end colour of clNone gives a solid fill in the start colour.
    const ARGB end = c->ColorEnd() == clNone ? start : ARGBFromColor(c->OpacityEnd(), c->ColorEnd());
    g->SetTextRenderingHint(FTextRendering == tClearType ? TextRenderingHintClearTypeGridFit
                                                         : TextRenderingHintAntiAliasGridFit);
    const REAL bw = REAL(w), bh = REAL(h);
    std::unique_ptr<TGPBrush> brush(
        NewTextBrush(c->GradientType(), start, end, RectF(fx, fy, bw, bh), c->HatchStyle(), c->Picture()));
    // When no brush can be made, the caption is skipped.
    if (!brush)
        return;
    // Brush and text share the measured box, so a gradient spans exactly the text.
    g->DrawString(text.Text, INT(text.Text.size()), text.Font.get(), RectF(fx, fy, bw, bh), text.Format.get(),
                  brush.get());
}

void TSmoothLabel::SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                               int ImageQualityPercentage)
{
    // Draws through the same DrawLabel as Paint, so the image matches the control.
    SaveControlImage([this](TCanvas& c) { DrawLabel(c); }, Width(), Height(), Filename, ImageWidth, ImageHeight,
                     ImageType, ImageQualityPercentage);
}

// ------------------------------------------------------------------ stored layouts

void TSmoothLabelCaption::DeclareProperties(TClassBuilder<TSmoothLabelCaption>& P)
{
    using C = TSmoothLabelCaption;
    P.String("Text", &C::FText, &C::SetText);
    // The colour defaults match those passed by the caption's constructor.
    P.Enum("Location", SmoothLabelLocationInfo(), &C::FLocation, &C::SetLocation).Default(plCenterCenter);
    P.Object("Font", &C::Font, &C::SetFont);
    P.Integer("Left", &C::FLeft, &C::SetLeft).Default(0);
    P.Integer("Top", &C::FTop, &C::SetTop).Default(0);
    P.Object("Picture", &C::Picture, &C::SetPicture);
    P.Integer("ColorStart", &C::FColorStart, &C::SetColorStart, "TColor").Default(0xFFE09F);
    P.Integer("ColorEnd", &C::FColorEnd, &C::SetColorEnd, "TColor").Default(0x754F00);
    P.Integer("OpacityStart", &C::FOpacityStart, &C::SetOpacityStart, "Byte").Default(255);
    P.Integer("OpacityEnd", &C::FOpacityEnd, &C::SetOpacityEnd, "Byte").Default(255);
    P.Enum("GradientType", SmGradientTypeInfo(), &C::FGradientType, &C::SetGradientType).Default(gtVertical);
    P.Enum("HatchStyle", HatchStyleInfo(), &C::FHatchStyle, &C::SetHatchStyle).Default(HatchStyleHorizontal);
    P.Event("OnChange", &C::OnChange);
}

namespace {
const TEnumInfo kTextRenderings {"TTextRenderingHint", {"tAntiAlias", "tClearType"}};
}  // namespace

void TSmoothLabel::DeclareProperties(TClassBuilder<TSmoothLabel>& P)
{
    using L = TSmoothLabel;
    P.Boolean("AutoShadowCaption", &L::FAutoShadowCaption, &L::SetAutoShadowCaption).Default(true);
    P.Boolean("AutoSize", &L::FAutoSize, &L::SetAutoSize).Default(false);
    P.Object("Fill", &L::Fill, &L::SetFill);
    P.Object("Caption", &L::Caption, &L::SetCaption);
    P.Object("CaptionShadow", &L::CaptionShadow, &L::SetCaptionShadow);
    P.Boolean("CaptionShadowVisible", &L::FCaptionShadowVisible, &L::SetCaptionShadowVisible).Default(false);
    P.Integer("CaptionShadowOffsetLeft", &L::FCaptionShadowOffsetLeft, &L::SetCaptionShadowOffsetLeft).Default(1);
    P.Integer("CaptionShadowOffsetTop", &L::FCaptionShadowOffsetTop, &L::SetCaptionShadowOffsetTop).Default(1);
    P.String("Version", &L::Version, &L::SetVersion);
    P.Boolean("Transparent", &L::FTransparent, &L::SetTransparent).Default(true);
    P.Boolean("WordWrap", &L::FWordWrap, &L::SetWordWrap).Default(false);
    P.Enum("TextRendering", kTextRenderings, &L::FTextRendering, &L::SetTextRendering).Default(tAntiAlias);
    P.Event("OnChange", &L::OnChange);
    published::DragMembers(P);
    published::DockEvents(P);
}

}  // namespace dcs::smooth
