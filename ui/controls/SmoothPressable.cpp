/*
 * Carries the behaviour the push and toggle buttons share. The constructor routes every change of
 * the face and the picture into Changed, which repaints, and ties the face's font to ParentFont.
 * The face picture is chosen by the enabled state and, in the designer, can set the height. A
 * timer built on demand clicks through DoClick while the button is held: first after InitPause,
 * then every RepeatInterval.
 */
#include "ui/controls/SmoothPressable.h"

#include "ui/controls/DesignTime.h"

namespace dcs::smooth {

// The badge repaints through the raw owner pointer it captures, so it must not outlive the button;
// the destructor drops it first.
TSmoothButtonStatus::TSmoothButtonStatus(TSmoothPressable* AOwner) : TSmoothBadge([AOwner] { AOwner->Changed(); }) {}

TSmoothToggleButtonStatus::TSmoothToggleButtonStatus(TSmoothPressable* AOwner)
    : TSmoothBadge([AOwner] { AOwner->Changed(); })
{
}

void TSmoothPressable::DeclareProperties(TClassBuilder<TSmoothPressable>& P)
{
    P.Inherited("DoubleBuffered").Default(true);
    P.Inherited("TabStop").Default(true);
}

TSmoothPressable::TSmoothPressable(TComponent* AOwner) : TSmoothFocusable(AOwner)
{
    // The button clicks itself at the release; the framework must not click it too.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetDoubleBuffered(true);
    SetTabStop(true);
    // Recorded once, at construction, so AdoptBadge can later give a badge placed in the designer
    // its design defaults.
    FDesignTime = IsPlacedInDesigner(this);
    FPicture = std::make_unique<TSmGDIPPicture>();
    FPicture->OnChange = [this](TObject*) { Changed(); };
    FAppearance = std::make_unique<TGDIPButton>();
    FAppearance->OwnerChanged = [this](TObject*) { Changed(); };
    // Setting a font on the face makes it the button's own font, which then scales in ChangeScale
    // and is written out.
    FAppearance->OwnerFontChanged = [this](TObject*) { SetParentFont(false); };
    FAppearance->OwnerIsFontStored = [this](TObject*, bool& IsStored) { IsStored = !ParentFont(); };
}

TSmoothPressable::~TSmoothPressable()
{
    // An owned component; gone before the objects its handler touches.
    FreeAndNil(FClickTimer);
    // Dropped in the body, while the rest of the button still stands, because the badge's handler
    // calls back into it.
    FBadge.reset();
}

void TSmoothPressable::AdoptBadge(std::unique_ptr<TSmoothBadge> Badge)
{
    FBadge = std::move(Badge);
    if (FDesignTime)
        FBadge->ApplyDesignDefaults();
}

void TSmoothPressable::SetAppearance(TGDIPButton* V)
{
    if (V != FAppearance.get())
        FAppearance->Assign(V);
}

void TSmoothPressable::SetEnabled(bool V)
{
    TSmoothFocusable::SetEnabled(V);
    // The face switches to its disabled picture name and image index, so the look changes with the
    // state.
    Changed();
}

void TSmoothPressable::Notification(TComponent* AComponent, TOperation Operation)
{
    if (FAppearance)
        FAppearance->DoNotification(this, AComponent, Operation);
    TSmoothFocusable::Notification(AComponent, Operation);
}

void TSmoothPressable::ChangeScale(int M, int D)
{
    TSmoothFocusable::ChangeScale(M, D);
    // With M=144 and D=96, an own face font grows 1.5 times. A font taken from the parent is
    // updated by CM_PARENTFONTCHANGED instead.
    if (!ParentFont())
        ScaleFontForDpi(*FAppearance->Font(), M, D);
}

void TSmoothPressable::WndProc(TMessage& Message)
{
    TSmoothFocusable::WndProc(Message);
    // The base runs first, so the parent's font has already changed when it is copied.
    if (Message.Msg == CM_PARENTFONTCHANGED && ParentFont() && Parent()) {
        // The parent's font is not the face's own change: ParentFont stays true.
        FAppearance->TakeFontQuietly(Parent()->Font());
        Changed();
    }
}

void TSmoothPressable::MouseEnter()
{
    TSmoothFocusable::MouseEnter();
    FMouseInside = true;
    Changed();
}

// ------------------------------------------------------------------ face and badge

TPoint TSmoothPressable::FaceInset() const
{
    return FBadge->Showing() ? TPoint {FHorizontalSpacing, FVerticalSpacing} : TPoint {0, 0};
}

void TSmoothPressable::DrawBadge(TGPGraphics* g, int Width)
{
    if (!FBadge->Showing())
        return;
    TGDIPStatus* a = FBadge->Appearance();
    a->CalculateSize(g, FBadge->Caption());
    // The x is Width + 2*OffsetLeft - badge width: with Width 100, OffsetLeft 3 and width 20, the
    // badge starts at 86. CalculateSize runs first because GetWidth needs the caption measured
    // with g.
    a->Draw(g, Width + 2 * FBadge->OffsetLeft() - a->GetWidth(), FBadge->OffsetTop(), 0, 0, true, FBadge->Caption());
}

const std::string& TSmoothPressable::FacePictureName() const
{
    return Enabled() ? FAppearance->PictureName : FAppearance->DisabledPictureName;
}

int TSmoothPressable::FaceImageIndex() const
{
    return Enabled() ? FAppearance->ImageIndex : FAppearance->DisabledImageIndex;
}

void TSmoothPressable::SetAutoSizeToPicture(bool V)
{
    if (!StoreChanged(FAutoSizeToPicture, V))
        return;
    SizeToPicture();
    Changed();
}

void TSmoothPressable::SetPicture(TSmGDIPPicture* V)
{
    FPicture->Assign(V);
    SizeToPicture();
}

void TSmoothPressable::SizeToPicture()
{
    // Skipped while loading, so a stored height is not overwritten by the picture.
    if (!FAutoSizeToPicture || !ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        return;
    TSmGDIPPicture pic;
    pic.Assign(FacePicture());
    const std::string& name = FacePictureName();
    if (FAppearance->PictureContainer && !name.empty())
        if (TSmGDIPPicture* found = FAppearance->PictureContainer->FindPicture(name))
            pic.Assign(found);
    if (!pic.Empty())
        SetHeight(pic.Height() + 6);
}

// ------------------------------------------------------------------ repeat timer

void TSmoothPressable::MakeRepeatTimer()
{
    // Called repeatedly, it keeps the one timer.
    if (FClickTimer)
        return;
    FClickTimer = Create<TTimer>(this);
    FClickTimer->SetEnabled(false);
    FClickTimer->SetInterval(500);
    FClickTimer->SetOnTimer([this](TObject*) { RepeatTick(); });
}

void TSmoothPressable::FreeRepeatTimer() { FreeAndNil(FClickTimer); }

void TSmoothPressable::RewindRepeat()
{
    FPauseClick = false;
    if (FClickTimer) {
        FClickTimer->SetEnabled(false);
        // After a rewind, the next tick comes InitPause after the timer is started.
        FClickTimer->SetInterval(uint32_t(FInitPause));
    }
}

void TSmoothPressable::StartRepeat()
{
    if (FClickTimer)
        FClickTimer->SetEnabled(true);
}

void TSmoothPressable::StopRepeat()
{
    if (FClickTimer)
        FClickTimer->SetEnabled(false);
}

void TSmoothPressable::RepeatTick()
{
    // Without AllowTimer the ticks do nothing, though the timer keeps running until stopped.
    if (!FAllowTimer || !FClickTimer)
        return;
    // The first tick switches to the short interval and marks the press as repeated. With the
    // defaults, a held button clicks at 500, 600, 700 ms and so on.
    if (!FPauseClick) {
        FPauseClick = true;
        FClickTimer->SetInterval(uint32_t(FRepeatInterval));
    }
    DoClick();
}

}  // namespace dcs::smooth
