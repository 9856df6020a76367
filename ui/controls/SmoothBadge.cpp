/*
 * A badge with a caption, offsets, visibility and an owned status appearance whose changes all
 * funnel through Changed. The constructor hooks the appearance's OwnerChanged to Changed, so edits
 * to it reach the owner callback and OnChange too. Assign copies through the setters, while
 * CopyQuietly writes the fields directly.
 */
#include "ui/controls/SmoothBadge.h"

namespace dcs::smooth {

TSmoothBadge::TSmoothBadge(std::function<void()> OwnerChanged, std::string Caption)
    : FOwnerChanged(std::move(OwnerChanged)), FCaption(std::move(Caption)), FAppearance(std::make_unique<TGDIPStatus>())
{
    FAppearance->OwnerChanged = [this](TObject*) { Changed(); };
}

TSmoothBadge::~TSmoothBadge() = default;

void TSmoothBadge::Changed()
{
    // The owner callback runs before OnChange.
    if (FOwnerChanged)
        FOwnerChanged();
    if (OnChange)
        OnChange(this);
}

void TSmoothBadge::SetAppearance(TGDIPStatus* V)
{
    // The badge keeps owning its appearance; V's settings are copied into it, and its own
    // appearance is not copied onto itself.
    if (V != FAppearance.get())
        FAppearance->Assign(V);
}

bool TSmoothBadge::Showing() const
{
    // Hidden when not visible, or when there is neither a caption nor a picture in the fill.
    return FVisible && (!FCaption.empty() || !FAppearance->Fill()->Picture()->Empty());
}

void TSmoothBadge::ApplyDesignDefaults()
{
    SetCaption("0");
    TGDIPFill* fill = FAppearance->Fill();
    fill->SetColor(clRed);
    fill->SetGradientType(gtSolid);
    fill->SetBorderColor(0x808080);
    FAppearance->Font()->SetColor(clWhite);
}

void TSmoothBadge::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothBadge*>(Source);
    // A non-badge source or the badge itself changes nothing.
    if (!s || s == this)
        return;
    FAppearance->Assign(s->FAppearance.get());
    SetOffsetTop(s->FOffsetTop);
    SetOffsetLeft(s->FOffsetLeft);
    SetVisible(s->FVisible);
    SetCaption(s->FCaption);
}

void TSmoothBadge::CopyQuietly(const TSmoothBadge& Source)
{
    // Fields are written without their setters.
    FAppearance->Assign(Source.FAppearance.get());
    FCaption = Source.FCaption;
    FOffsetTop = Source.FOffsetTop;
    FOffsetLeft = Source.FOffsetLeft;
    FVisible = Source.FVisible;
}

void TSmoothBadge::DeclareProperties(TClassBuilder<TSmoothBadge>& P)
{
    using B = TSmoothBadge;
    P.Integer("OffsetTop", &B::FOffsetTop, &B::SetOffsetTop).Default(0);
    P.Integer("OffsetLeft", &B::FOffsetLeft, &B::SetOffsetLeft).Default(0);
    P.Boolean("Visible", &B::FVisible, &B::SetVisible).Default(false);
    P.String("Caption", &B::FCaption, &B::SetCaption);
    P.Object("Appearance", &B::Appearance, &B::SetAppearance);
    P.Event("OnChange", &B::OnChange);
}

}  // namespace dcs::smooth
