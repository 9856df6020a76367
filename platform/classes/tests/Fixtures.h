// Small component classes shared by the framework tests: a root that owns everything, a
// container that parents nested components, and a leaf that publishes one property of
// each kind.
#pragma once

#include "platform/classes/Classes.h"

#include <string>
#include <vector>

namespace dcs::testing {

// Test components that together exercise every kind of stored value. TLeaf publishes one property
// of each kind: an enum and a set over kShapeInfo, an owned sub-object (TFontLike), an owned
// collection of TChannelItem and a component reference. TBox adds a parent link that both sides
// keep in step. TRootForm reports as its children only the components that no other box parents,
// so a nested box is written inside its parent box. Every TLeaf logs its construction, loading and
// destruction to Journal(), which tests clear before they read.
inline const TEnumInfo kShapeInfo {"TShape", {"shCircle", "shSquare", "shTriangle"}};
// The enumerators follow the order of the names in kShapeInfo, and a set keeps one bit per
// enumerator, so [shCircle, shTriangle] reads as 0b101.
enum TShape {
    shCircle,
    shSquare,
    shTriangle
};

// An owned sub-object published as a property.
class TFontLike : public TPersistent {
    DCS_CLASS(TFontLike, TPersistent)

    std::string FName;
    // -11 matches the Default declared for Height, so a font left unchanged writes no Height line.
    int32_t FHeight = -11;
    TNotifyEvent FOnChange;
    TPersistent* FOwner = nullptr;

    TPersistent* GetOwner() const override { return FOwner; }
    // Copies only the name and the height; the target keeps its own OnChange handler and owner.
    void Assign(TPersistent* Source) override
    {
        if (auto* f = As<TFontLike>(Source)) {
            FName = f->FName;
            FHeight = f->FHeight;
            return;
        }
        TPersistent::Assign(Source);
    }
    static void DeclareProperties(TClassBuilder<TFontLike>& P)
    {
        P.String("Name", &TFontLike::FName, &TFontLike::FName);
        P.Integer("Height", &TFontLike::FHeight, &TFontLike::FHeight).Default(-11);
        P.Event("OnChange", &TFontLike::FOnChange);
    }
};

class TChannelItem : public TCollectionItem {
    DCS_CLASS(TChannelItem, TCollectionItem)
    using TCollectionItem::TCollectionItem;

    double FCoefficient = 1.0;
    TNotifyEvent FOnApply;
    // Copies only the coefficient; the target keeps its own OnApply handler.
    void Assign(TPersistent* Source) override
    {
        if (auto* c = As<TChannelItem>(Source)) {
            FCoefficient = c->FCoefficient;
            return;
        }
        TCollectionItem::Assign(Source);
    }
    static void DeclareProperties(TClassBuilder<TChannelItem>& P)
    {
        // Float properties declare no default. The "Double" type name is the one that range errors
        // report.
        P.Float("Coefficient", "Double", &TChannelItem::FCoefficient, &TChannelItem::FCoefficient);
        P.Event("OnApply", &TChannelItem::FOnApply);
    }
};

// Records the order of life-cycle calls of every TLeaf.
inline std::vector<std::string>& Journal()
{
    // A single log shared by all TLeaf instances for the whole run; each test that reads it clears
    // it first.
    static std::vector<std::string> j;
    return j;
}

class TLeaf : public TComponent {
    DCS_CLASS(TLeaf, TComponent)

    explicit TLeaf(TComponent* AOwner) : TComponent(AOwner), FChannels(this, TChannelItem::StaticClass())
    {
        // Makes GetOwner report the leaf that holds the font.
        FFont.FOwner = this;
    }

    int32_t FCount = 0;
    int64_t FBig = 0;
    bool FEnabled = true;
    TShape FShape = shCircle;
    uint32_t FShapes = 0;
    double FFrequency = 500.0;
    long double FPrecise = 0;
    std::string FCaption;
    TFontLike FFont;
    TOwnedCollection FChannels;
    TComponent* FPartner = nullptr;
    TNotifyEvent FOnClick;
    int FLoadedCalls = 0;
    bool FPartnerSeenInLoaded = false;

    // The getters are const but hand out the member itself, so a reader fills the leaf's own font
    // and collection in place.
    TFontLike* GetFont() const { return const_cast<TFontLike*>(&FFont); }
    // Copies the contents of the given font through Assign; the member object itself is never
    // replaced.
    void SetFont(TFontLike* F) { FFont.Assign(F); }
    TOwnedCollection* GetChannels() const { return const_cast<TOwnedCollection*>(&FChannels); }
    void SetChannels(TOwnedCollection* C) { FChannels.Assign(C); }
    // Asking for free notification makes Notification clear FPartner once the partner is freed.
    void SetPartner(TComponent* C)
    {
        FPartner = C;
        if (C)
            C->FreeNotification(this);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove && AComponent == FPartner)
            FPartner = nullptr;
    }
    void Loaded() override
    {
        TComponent::Loaded();
        ++FLoadedCalls;
        // Records whether the Partner reference was already bound by the time Loaded ran.
        FPartnerSeenInLoaded = FPartner != nullptr;
        Journal().push_back("Loaded " + Name());
    }
    // Logs the class name, unlike the Loaded and Before entries, which log the component name.
    void AfterConstruction() override { Journal().push_back("After " + ClassName()); }
    void BeforeDestruction() override
    {
        Journal().push_back("Before " + Name());
        TComponent::BeforeDestruction();
    }

    static void DeclareProperties(TClassBuilder<TLeaf>& P)
    {
        P.Integer("Count", &TLeaf::FCount, &TLeaf::FCount).Default(0);
        P.Int64("Big", &TLeaf::FBig, &TLeaf::FBig).Default(0);
        P.Boolean("Enabled", &TLeaf::FEnabled, &TLeaf::FEnabled).Default(true);
        P.Enum("Shape", kShapeInfo, &TLeaf::FShape, &TLeaf::FShape).Default(shCircle);
        P.Set("Shapes", "TShapes", kShapeInfo, &TLeaf::FShapes, &TLeaf::FShapes).Default(0);
        P.Float("Frequency", "Double", &TLeaf::FFrequency, &TLeaf::FFrequency);
        P.Float("Precise", "Extended", &TLeaf::FPrecise, &TLeaf::FPrecise);
        P.String("Caption", &TLeaf::FCaption, &TLeaf::FCaption);
        P.Object("Font", &TLeaf::GetFont, &TLeaf::SetFont);
        P.Object("Channels", &TLeaf::GetChannels, &TLeaf::SetChannels);
        P.Component("Partner", &TLeaf::FPartner, &TLeaf::SetPartner);
        P.Event("OnClick", &TLeaf::FOnClick);
    }
};

// A component that parents the components nested inside it in the stored form.
class TBox : public TLeaf {
    DCS_CLASS(TBox, TLeaf)
    using TLeaf::TLeaf;

    TComponent* FParent = nullptr;
    std::vector<TComponent*> FChildren;

    // Always reports a parent, so the component it is nested in is passed to SetParentComponent.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* Value) override;
    // Lists only the children recorded through SetParentComponent and ignores the root argument.
    void GetChildren(const TGetChildProc& Proc, TComponent*) override
    {
        for (TComponent* c : FChildren)
            Proc(c);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TLeaf::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove) {
            // A freed component leaves the child list, and a freed parent is forgotten.
            std::erase(FChildren, AComponent);
            if (AComponent == FParent)
                FParent = nullptr;
        }
    }
};

inline void TBox::SetParentComponent(TComponent* Value)
{
    // Leaves the old parent's child list first, so a box that is moved never appears in two lists.
    if (FParent)
        if (auto* b = As<TBox>(FParent))
            std::erase(b->FChildren, this);
    FParent = Value;
    // Only a TBox parent tracks its children; any other parent is kept in FParent alone.
    if (auto* b = As<TBox>(Value))
        b->FChildren.push_back(this);
}

// The root: writes the owned components that have no parent box, in creation order.
class TRootForm : public TLeaf {
    DCS_CLASS(TRootForm, TLeaf)
    using TLeaf::TLeaf;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override
    {
        // Reports children only when it is itself the root being written.
        if (Root != this)
            return;
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            auto* b = As<TBox>(c);
            // Skips boxes parented by another box, because that box writes them. For example,
            // inner (parented by box1) is written inside box1, while sg1 and box1 are reported
            // here.
            if (!b || !b->FParent || b->FParent == this)
                Proc(c);
        }
    }
};

}  // namespace dcs::testing
