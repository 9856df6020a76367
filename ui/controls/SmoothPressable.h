// What the smooth push button and toggle button share: the glass face they are drawn
// with and its picture, the status badge in the top right corner and the room kept for
// it around the face, the repeat timer that clicks while the button is held, the modal
// result given to the form, and the caption font that follows the parent's. GUI thread
// only.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/win/Timer.h"
#include "ui/controls/GDIPButton.h"
#include "ui/controls/SmoothBadge.h"
#include "ui/controls/SmoothFocusable.h"
#include "ui/controls/StoreChanged.h"

#include <memory>

namespace dcs::smooth {

class TSmoothPressable : public TSmoothFocusable, public TChangeNotifier<TSmoothPressable> {
    DCS_CLASS(TSmoothPressable, TSmoothFocusable)

    ~TSmoothPressable() override;

    bool AllowTimer() const { return FAllowTimer; }
    int InitPause() const { return FInitPause; }
    void SetInitPause(int V) { Change(FInitPause, V); }
    int RepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(int V) { Change(FRepeatInterval, V); }
    bool AutoSizeToPicture() const { return FAutoSizeToPicture; }
    // In the designer the height then follows the face's picture.
    void SetAutoSizeToPicture(bool V);
    TGDIPButton* Appearance() const { return FAppearance.get(); }
    // Copies into the owned face.
    void SetAppearance(TGDIPButton* V);
    TSmGDIPPicture* Picture() const { return FPicture.get(); }
    // Copies into the owned picture; in the designer the height may follow it.
    void SetPicture(TSmGDIPPicture* V);
    int VerticalSpacing() const { return FVerticalSpacing; }
    void SetVerticalSpacing(int V) { Change(FVerticalSpacing, V); }
    int HorizontalSpacing() const { return FHorizontalSpacing; }
    void SetHorizontalSpacing(int V) { Change(FHorizontalSpacing, V); }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult V) { FModalResult = V; }
    bool ShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool V) { Change(FShowFocus, V); }

    // What a click does; the repeat timer clicks through it too.
    virtual void DoClick() = 0;
    // Repaints after any change of the look.
    virtual void Changed() { Invalidate(); }

    void SetEnabled(bool V) override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    static void DeclareProperties(TClassBuilder<TSmoothPressable>& P);

protected:
    explicit TSmoothPressable(TComponent* AOwner);
    // A face font of the button's own scales with it; one taken from the parent follows
    // the parent's.
    void ChangeScale(int M, int D) override;

    // Takes the badge the button publishes as its Status; placed in the designer it
    // starts with the badge's design defaults.
    void AdoptBadge(std::unique_ptr<TSmoothBadge> Badge);
    TSmoothBadge* Badge() const { return FBadge.get(); }
    // The room around the face: the spacing while the badge shows, else none.
    TPoint FaceInset() const;
    // The badge (when it shows) at the top right of a face Width wide; its left offset
    // counts twice.
    void DrawBadge(TGPGraphics* g, int Width);
    // The face's picture name and image index for the enabled or disabled look.
    const std::string& FacePictureName() const;
    int FaceImageIndex() const;
    // The picture the face shows now.
    virtual TSmGDIPPicture* FacePicture() const { return FPicture.get(); }
    // With AutoSizeToPicture, in the designer and not while loading: the height becomes
    // that of the face's picture plus 6 (FacePicture, or the container's picture the
    // face names).
    void SizeToPicture();

    // The repeat timer: made on demand and freed again by the push button, kept by the
    // toggle button. A press rewinds it to InitPause; it then clicks every
    // RepeatInterval while AllowTimer holds.
    void MakeRepeatTimer();
    void FreeRepeatTimer();
    void RewindRepeat();
    void StartRepeat();
    void StopRepeat();
    // Whether the held press has clicked through the timer (its release then does not).
    bool Repeated() const { return FPauseClick; }

    void MouseEnter() override;
    // The button is drawn over its parent, which shows where the face leaves the
    // rectangle uncovered.
    void EraseBackground(TCanvas&, const TRect&) override {}

    bool FAllowTimer = false;
    bool FAutoSizeToPicture = false;
    bool FMouseInside = false;
    bool FDesignTime = false;

private:
    void RepeatTick();

    int FInitPause = 500;
    int FRepeatInterval = 100;
    std::unique_ptr<TGDIPButton> FAppearance;
    std::unique_ptr<TSmGDIPPicture> FPicture;
    std::unique_ptr<TSmoothBadge> FBadge;
    int FVerticalSpacing = 5;
    int FHorizontalSpacing = 5;
    TModalResult FModalResult = mrNone;
    bool FShowFocus = true;
    bool FPauseClick = false;
    TTimer* FClickTimer = nullptr;  // owned
};

// The badges the push and the toggle button publish as their Status: a class named
// after each button for the stored forms, both repainting their button through Changed.
class TSmoothButtonStatus : public TSmoothBadge {
    DCS_CLASS(TSmoothButtonStatus, TSmoothBadge)

    explicit TSmoothButtonStatus(TSmoothPressable* AOwner);
};

class TSmoothToggleButtonStatus : public TSmoothBadge {
    DCS_CLASS(TSmoothToggleButtonStatus, TSmoothBadge)

    explicit TSmoothToggleButtonStatus(TSmoothPressable* AOwner);
};

}  // namespace dcs::smooth
