#include "ui/controls/SmoothTabAppearance.h"

namespace dcs::smooth {

// ---------------------------------------------------------------------------------
// TSmoothTabStatus

TSmoothTabStatus::TSmoothTabStatus(TSmoothTabAppearance* AOwner)
    : FOwner(AOwner), FAppearance(std::make_unique<TGDIPStatus>())
{
    FAppearance->OnChange = [this](TObject*) { Changed(); };
}

TSmoothTabStatus::~TSmoothTabStatus() = default;

void TSmoothTabStatus::Changed()
{
    if (FOwner)
        FOwner->Changed();
}

void TSmoothTabStatus::SetOffsetTop(int V) { SetValue(FOffsetTop, V); }

void TSmoothTabStatus::SetOffsetLeft(int V) { SetValue(FOffsetLeft, V); }

void TSmoothTabStatus::SetVisible(bool V) { SetValue(FVisible, V); }

void TSmoothTabStatus::SetCaption(const std::string& V) { SetValue(FCaption, V); }

void TSmoothTabStatus::SetAppearance(TGDIPStatus* V)
{
    if (V && V != FAppearance.get()) {
        FAppearance->Assign(V);
        Changed();
    }
}

void TSmoothTabStatus::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothTabStatus*>(Source);
    if (!s || s == this)
        return;
    FAppearance->Assign(s->FAppearance.get());
    FCaption = s->FCaption;
    FOffsetTop = s->FOffsetTop;
    FOffsetLeft = s->FOffsetLeft;
    FVisible = s->FVisible;
}

void TSmoothTabStatus::DeclareProperties(TClassBuilder<TSmoothTabStatus>& P)
{
    using S = TSmoothTabStatus;
    P.Integer("OffsetTop", &S::FOffsetTop, &S::SetOffsetTop).Default(0);
    P.Integer("OffsetLeft", &S::FOffsetLeft, &S::SetOffsetLeft).Default(0);
    P.Boolean("Visible", &S::FVisible, &S::SetVisible).Default(false);
    P.String("Caption", &S::FCaption, &S::SetCaption);
    P.Object("Appearance", &S::Appearance, &S::SetAppearance);
}

// ---------------------------------------------------------------------------------
// TSmoothTabAppearance

void TSmoothTabAppearance::DeclareProperties(TClassBuilder<TSmoothTabAppearance>& P)
{
    using A = TSmoothTabAppearance;
    P.Object("Appearance", &A::Appearance, &A::SetAppearance);
    P.Object("Status", &A::Status, &A::SetStatus);
    P.Boolean("Bevel", &A::Bevel, &A::SetBevel).Default(true);
    P.Integer("BevelColor", &A::BevelColor, &A::SetBevelColor, "TColor").Default(0x808080);
    P.Integer("BevelColorDown", &A::BevelColorDown, &A::SetBevelColorDown, "TColor").Default(0x808080);
    P.Integer("BevelColorSelected", &A::BevelColorSelected, &A::SetBevelColorSelected, "TColor").Default(0xAAD9FF);
    P.Integer("BevelColorHot", &A::BevelColorHot, &A::SetBevelColorHot, "TColor").Default(clWhite);
    P.Integer("BevelColorDisabled", &A::BevelColorDisabled, &A::SetBevelColorDisabled, "TColor").Default(0x545454);
    P.Integer("Color", &A::Color, &A::SetColor, "TColor").Default(0xC0C0C0);
    P.Integer("ColorDown", &A::ColorDown, &A::SetColorDown, "TColor").Default(0x808080);
    P.Integer("ColorSelected", &A::ColorSelected, &A::SetColorSelected, "TColor").Default(0xAAD9FF);
    P.Integer("ColorHot", &A::ColorHot, &A::SetColorHot, "TColor").Default(clWhite);
    P.Integer("ColorDisabled", &A::ColorDisabled, &A::SetColorDisabled, "TColor").Default(0x545454);
    P.Integer("ColorTextHot", &A::ColorTextHot, &A::SetColorTextHot, "TColor").Default(clBlack);
    P.Integer("ColorTextDisabled", &A::ColorTextDisabled, &A::SetColorTextDisabled, "TColor").Default(0x808080);
    P.Integer("ColorTextSelected", &A::ColorTextSelected, &A::SetColorTextSelected, "TColor").Default(clBlack);
    P.Object("Picture", &A::Picture, &A::SetPicture);
    P.Boolean("Shadow", &A::Shadow, &A::SetShadow).Default(false);
    P.Integer("HorizontalSpacing", &A::HorizontalSpacing, &A::SetHorizontalSpacing).Default(0);
    P.Integer("VerticalSpacing", &A::VerticalSpacing, &A::SetVerticalSpacing).Default(0);
}

TSmoothTabAppearance::TSmoothTabAppearance(TSmoothTabPage* AOwner, bool DesignTime)
    : FOwner(AOwner), FPicture(std::make_unique<TSmGDIPPicture>()), FAppearance(std::make_unique<TGDIPButton>()),
      FStatus(std::make_unique<TSmoothTabStatus>(this))
{
    FAppearance->OnChange = [this](TObject*) { Changed(); };
    FPicture->OnChange = [this](TObject*) { Changed(); };
    if (DesignTime) {
        TGDIPFill* f = FStatus->Appearance()->Fill();
        f->SetColor(clRed);
        f->SetGradientType(gtSolid);
        f->SetBorderColor(0x808080);
        FStatus->Appearance()->Font()->SetColor(clWhite);
    }
}

TSmoothTabAppearance::~TSmoothTabAppearance() = default;

void TSmoothTabAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TSmoothTabAppearance::SetAppearance(TGDIPButton* V)
{
    if (V && V != FAppearance.get()) {
        FAppearance->Assign(V);
        Changed();
    }
}

void TSmoothTabAppearance::SetStatus(TSmoothTabStatus* V)
{
    if (V && V != FStatus.get()) {
        FStatus->Assign(V);
        Changed();
    }
}

void TSmoothTabAppearance::SetPicture(TSmGDIPPicture* V)
{
    if (V != FPicture.get()) {
        FPicture->Assign(V);
        Changed();
    }
}

void TSmoothTabAppearance::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothTabAppearance*>(Source);
    if (!s || s == this)
        return;
    // One notification for the whole copy: the parts' own change events are held back.
    TNotifyEvent saved = std::move(OnChange);
    OnChange = nullptr;
    FAppearance->Assign(s->FAppearance.get());
    FStatus->Assign(s->FStatus.get());
    FBevel = s->FBevel;
    FBevelColor = s->FBevelColor;
    FColor = s->FColor;
    FPicture->Assign(s->FPicture.get());
    FShadow = s->FShadow;
    FHorizontalSpacing = s->FHorizontalSpacing;
    FVerticalSpacing = s->FVerticalSpacing;
    FColorSelected = s->FColorSelected;
    FColorDown = s->FColorDown;
    FColorDisabled = s->FColorDisabled;
    FColorHot = s->FColorHot;
    FBevelColorSelected = s->FBevelColorSelected;
    FBevelColorDown = s->FBevelColorDown;
    FBevelColorDisabled = s->FBevelColorDisabled;
    FBevelColorHot = s->FBevelColorHot;
    OnChange = std::move(saved);
    Changed();
}

}  // namespace dcs::smooth
