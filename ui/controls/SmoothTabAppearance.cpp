/*
 * Holds the look of a tab page: its face, its badge, its picture and a set of fill, bevel and text
 * colours for each state. Each change of a part or a colour goes through Changed, which tells the
 * owning page and OnChange unless a copy is in progress. Assign copies with notifications held
 * back and then reports once. StateColours turns a tab's state into the colours to draw it with.
 */
#include "ui/controls/SmoothTabAppearance.h"

namespace dcs::smooth {

// ---------------------------------------------------------------------------------
// TSmoothTabStatus

TSmoothTabStatus::TSmoothTabStatus(TSmoothTabAppearance* AOwner) : TSmoothBadge([AOwner] { AOwner->Changed(); }, "0") {}

void TSmoothTabStatus::DeclareProperties(TClassBuilder<TSmoothTabStatus>& P)
{
    // Made "0", so an emptied caption (a badge without text) is written too: left out, it
    // read back as "0".
    P.Inherited("Caption").NoDefault();
}

void TSmoothTabStatus::Assign(TPersistent* Source)
{
    // Copies without reporting; SetStatus and Assign of the appearance report the change
    // themselves.
    if (auto* s = dynamic_cast<TSmoothTabStatus*>(Source); s && s != this)
        CopyQuietly(*s);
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
    P.Event("OnChange", &A::OnChange);
}

// The badge gets this appearance as its owner, so its changes also go through Changed. Only a page
// placed in the designer starts its badge with the design defaults.
TSmoothTabAppearance::TSmoothTabAppearance(TSmoothTabPage* AOwner, bool DesignTime)
    : FOwner(AOwner), FPicture(std::make_unique<TSmGDIPPicture>()), FAppearance(std::make_unique<TGDIPButton>()),
      FStatus(std::make_unique<TSmoothTabStatus>(this))
{
    FAppearance->OwnerChanged = [this](TObject*) { Changed(); };
    FPicture->OnChange = [this](TObject*) { Changed(); };
    if (DesignTime)
        FStatus->ApplyDesignDefaults();
}

TSmoothTabAppearance::~TSmoothTabAppearance() = default;

void TSmoothTabAppearance::Changed()
{
    // FQuiet is true only inside Assign, which then calls Changed itself at the end.
    if (!FQuiet)
        TellOwnerAndHandler(OwnerChanged, OnChange, this);
}

TSmoothTabAppearance::TStateColours TSmoothTabAppearance::StateColours(bool Enabled, bool Selected, bool Hot,
                                                                       bool Pressed) const
{
    TStateColours c;
    // Disabled comes before selected, selected before hot, and hot before the normal look.
    if (!Enabled)
        c = {FColorDisabled, FBevelColorDisabled, FColorTextDisabled};
    else if (Selected)
        c = {FColorSelected, FBevelColorSelected, FColorTextSelected};
    else if (Hot)
        c = {FColorHot, FBevelColorHot, FColorTextHot};
    else
        c = {FColor, FBevelColor, FAppearance->Font()->Color()};
    // Pressed changes only the bevel. An enabled, selected and pressed tab has the selected fill
    // and text with BevelColorDown.
    if (Pressed)
        c.Bevel = FBevelColorDown;
    return c;
}

void TSmoothTabAppearance::SetAppearance(TGDIPButton* V)
{
    // A null source and the appearance's own face are ignored, and nothing is reported for them.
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
    // Copying the picture onto itself is skipped.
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
    FQuiet = true;
    // The face and picture still fire OwnerChanged and OnChange while copying, but Changed
    // swallows them until FQuiet is cleared.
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
    // Cleared before the single Changed call, or that report would be swallowed too.
    FQuiet = false;
    Changed();
}

}  // namespace dcs::smooth
