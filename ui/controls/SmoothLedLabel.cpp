/*
 * Keeps the settings of a seven-segment display and paints it. The caption stores the number or
 * date-time, its formats, the off-segment colour and the angle. The label owns one caption and one
 * fill, and sends both objects' change hooks to CaptionChanged. That method ends in Changed, which
 * invalidates the label and fires OnChange. Paint and SaveToImage both draw through DrawLedLabel:
 * it paints the fill first when the label is not transparent, then passes every caption setting to
 * PaintLedText. DeclareProperties lists what a stored layout writes and reads.
 */
#include "ui/controls/SmoothLedLabel.h"

#include "platform/base/Format.h"
#include "platform/controls/PublishedMembers.h"
#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/ControlImage.h"
#include "ui/controls/DesignTime.h"
#include "ui/controls/SmEnumInfo.h"

namespace dcs::smooth {

TSmoothLedLabelCaption::TSmoothLedLabelCaption(TSmoothLedLabel* AOwner)
    : TSmoothGradientCaption(0x4080FF, 255), FOwner(AOwner), FTimeValue(Now())
{
}

TSmoothLedLabelCaption::~TSmoothLedLabelCaption() = default;

void TSmoothLedLabelCaption::SetPicture(TSmGDIPPicture* V)
{
    if (V == FPicture.get())
        return;
    // The caption keeps its own picture object and copies V's content into it, so the caller keeps
    // ownership of V.
    FPicture->Assign(V);
    Changed();
}

void TSmoothLedLabelCaption::Changed()
{
    // OnChange fires first, then the owner is told directly.
    if (OnChange)
        OnChange(this);
    if (FOwner)
        FOwner->CaptionChanged(this);
}

void TSmoothLedLabelCaption::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothLedLabelCaption*>(Source);
    // A source of any other type, or the caption itself, is ignored without any notification.
    if (!s || s == this)
        return;
    AssignBrush(*s);
    {
        // The picture's own change hook would notify once more.
        TNotifyEvent hook = std::move(FPicture->OnChange);
        FPicture->OnChange = nullptr;
        FPicture->Assign(s->FPicture.get());
        FPicture->OnChange = std::move(hook);
    }
    FValue = s->FValue;
    FColorOff = s->FColorOff;
    FColorOffOpacity = s->FColorOffOpacity;
    FAngle = s->FAngle;
    FFormat = s->FFormat;
    FTimeFormat = s->FTimeFormat;
    FTimeValue = s->FTimeValue;
    FValueType = s->FValueType;
    // The whole copy, picture included, ends in this single notification.
    Changed();
}

TSmoothLedLabel::TSmoothLedLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FWidth = 200;
    FHeight = 50;
    FCaption = std::make_unique<TSmoothLedLabelCaption>(this);
    // OnChange is bound to the label's own handler, so a caption change reaches CaptionChanged
    // both through this hook and through FOwner.
    FCaption->OnChange = [this](TObject* s) { CaptionChanged(s); };
    FDesignTime = IsPlacedInDesigner(this);
    FFill = std::make_unique<TGDIPFill>();
    FFill->OwnerChanged = [this](TObject* s) { CaptionChanged(s); };
    // Only a label placed in the designer gets the black starting fill colour; at run time the
    // fill keeps its own defaults.
    if (FDesignTime) {
        FFill->SetColor(clBlack);
        FFill->SetColorTo(0x808080);
    }
}

TSmoothLedLabel::~TSmoothLedLabel()
{
    // Fill and caption are released in the body, before TGraphicControl's destructor runs.
    FFill.reset();
    FCaption.reset();
}

void TSmoothLedLabel::Changed()
{
    Invalidate();
    if (OnChange)
        OnChange(this);
}

// The sender is ignored: a caption change and a fill change are handled the same way.
void TSmoothLedLabel::CaptionChanged(TObject*) { Changed(); }

void TSmoothLedLabel::SetFill(TGDIPFill* V)
{
    if (V == FFill.get())
        return;
    // The fill's settings are copied into the label's own fill, and V stays the caller's.
    FFill->Assign(V);
    Changed();
}

void TSmoothLedLabel::SetCaption(TSmoothLedLabelCaption* V)
{
    if (V == FCaption.get())
        return;
    FCaption->Assign(V);
    Changed();
}

void TSmoothLedLabel::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothLedLabel*>(Source);
    // Unlike the panel, a source of another type is not passed to the base class; nothing happens.
    if (!s || s == this)
        return;
    FFill->Assign(s->FFill.get());
    FCaption->Assign(s->FCaption.get());
    FTransparent = s->FTransparent;
    Changed();
}

void TSmoothLedLabel::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        // A result of 1 reports the background as already erased, so nothing is erased ahead of
        // painting.
        Message.Result = 1;
        return;
    }
    TGraphicControl::WndProc(Message);
}

void TSmoothLedLabel::Paint()
{
    if (TCanvas* c = Canvas())
        DrawLedLabel(*c);
}

void TSmoothLedLabel::DrawLedLabel(TCanvas& ACanvas)
{
    // A zero or negative size paints nothing and leaves FCount unchanged.
    if (Width() <= 0 || Height() <= 0)
        return;
    FPainting = true;
    {
        // The scope ends the graphics object before FPainting is cleared, so IsPainting stays true
        // until all drawing on the canvas is done.
        TCanvasGraphics g(ACanvas);
        g->SetSmoothingMode(SmoothingModeAntiAlias);
        if (!FTransparent)
            FFill->Fill(g.Get(), RectF(0, 0, REAL(Width() - 1), REAL(Height() - 1)));
        const TSmoothLedLabelCaption& c = *FCaption;
        PaintLedText(g.Get(), RectF(0, 0, REAL(Width()), REAL(Height())), c.ValueType(), c.Picture(), c.HatchStyle(),
                     c.Angle(), c.GradientType(), c.OpacityEnd(), c.OpacityStart(), c.ColorEnd(), c.ColorStart(),
                     c.ColorOffOpacity(), c.ColorOff(), c.TimeValue(), c.Value(), c.TimeFormat(), c.Format());
    }
    FPainting = false;
    // FCount counts finished paints only; Getcount reads it.
    ++FCount;
}

void TSmoothLedLabel::SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                                  int ImageQualityPercentage)
{
    // The image is drawn at the label's current size, and ImageWidth and ImageHeight are passed on
    // with it.
    SaveControlImage([this](TCanvas& c) { DrawLedLabel(c); }, Width(), Height(), Filename, ImageWidth, ImageHeight,
                     ImageType, ImageQualityPercentage);
}

// ------------------------------------------------------------------ stored layouts

void TSmoothLedLabelCaption::DeclareProperties(TClassBuilder<TSmoothLedLabelCaption>& P)
{
    using C = TSmoothLedLabelCaption;
    P.Enum("GradientType", SmGradientTypeInfo(), &C::FGradientType, &C::SetGradientType).Default(gtVertical);
    P.Object("Picture", &C::Picture, &C::SetPicture);
    P.Integer("ColorEnd", &C::FColorEnd, &C::SetColorEnd, "TColor").Default(255);
    P.Enum("HatchStyle", HatchStyleInfo(), &C::FHatchStyle, &C::SetHatchStyle).Default(HatchStyleHorizontal);
    P.Integer("OpacityStart", &C::FOpacityStart, &C::SetOpacityStart, "Byte").Default(255);
    // NoDefault writes Value in every stored layout, 0 included.
    P.Float("Value", "Double", &C::FValue, [](C& c, double v) { c.SetValue(v); }).NoDefault();
    P.Integer("Top", &C::FTop, &C::SetTop).Default(0);
    P.Integer("Left", &C::FLeft, &C::SetLeft).Default(0);
    P.Integer("OpacityEnd", &C::FOpacityEnd, &C::SetOpacityEnd, "Byte").Default(255);
    P.Integer("ColorStart", &C::FColorStart, &C::SetColorStart, "TColor").Default(0x4080FF);
    P.Event("OnChange", &C::OnChange);
    P.Integer("ColorOff", &C::FColorOff, &C::SetColorOff, "TColor").Default(0x808080);
    P.Integer("ColorOffOpacity", &C::FColorOffOpacity, &C::SetColorOffOpacity, "Byte").Default(255);
    P.Integer("Angle", &C::FAngle, &C::SetAngle).Default(0);
    // Made non-empty, so an emptied format is written too (left out, it read back as made).
    P.String("Format", &C::FFormat, &C::SetFormat).NoDefault();
    P.String("TimeFormat", &C::FTimeFormat, &C::SetTimeFormat).NoDefault();
    // No default is given here, and the value starts at the construction time.
    P.Float("TimeValue", "TDateTime", &C::FTimeValue, [](C& c, double v) { c.SetTimeValue(v); });
    P.Enum("ValueType", LedValueTypeInfo(), &C::FValueType, &C::SetValueType).Default(vtNormal);
}

void TSmoothLedLabel::DeclareProperties(TClassBuilder<TSmoothLedLabel>& P)
{
    using L = TSmoothLedLabel;
    P.Object("Fill", &L::Fill, &L::SetFill);
    P.Object("Caption", &L::Caption, &L::SetCaption);
    // The Default of false matches the field's initial value.
    P.Boolean("Transparent", &L::FTransparent, &L::SetTransparent).Default(false);
    P.String("Version", &L::Version, &L::SetVersion);
    P.Event("OnChange", &L::OnChange);
    published::DragMembers(P);
    published::OnMouseActivate(P);
    published::OnResize(P);
    published::DockEvents(P);
}

}  // namespace dcs::smooth
