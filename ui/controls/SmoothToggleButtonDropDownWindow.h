// The window a toggle button shows its drop-down control in: a borderless popup under
// the button that takes the activation and gives the focus to its control, hides itself
// when another window becomes active, and is sized by the grip in its bottom-right
// corner. GUI thread only.
#pragma once

#include "platform/controls/HintWindow.h"

namespace dcs::smooth {

class TSmoothToggleButtonDropDownWindow : public THintWindow {
    DCS_CLASS(TSmoothToggleButtonDropDownWindow, THintWindow)

    explicit TSmoothToggleButtonDropDownWindow(TComponent* AOwner);

    // The control shown: moved into the window and aligned to its client area.
    TWinControl* Control() const { return FControl; }
    void SetControl(TWinControl* V);
    bool HideOnDeactivate() const { return FHideOnDeactivate; }
    void SetHideOnDeactivate(bool V) { FHideOnDeactivate = V; }
    // Above 0: the window's corners are rounded with an ellipse of this size, at every
    // size it takes.
    void SetRounding(int V);

    // Showing activates the window (its control takes the focus); hiding an active one
    // gives the activation and the focus back to where they were.
    void SetVisible(bool V) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    static void DeclareProperties(TClassBuilder<TSmoothToggleButtonDropDownWindow>& P);

    // The corner that answers the size-grip hit test, in pixels.
    static constexpr int kGripSize = 10;

protected:
    void CreateParams(TCreateParams& Params) override;
    // A one-pixel frame around the control: the window is the control's size plus 2.
    void AdjustClientRect(TRect& Rect) override;
    void PaintWindow(TCanvas& Canvas) override;

private:
    void ApplyRounding();

    TWinControl* FControl = nullptr;
    TWinControl* FGrip = nullptr;  // drawn over the control's corner
    bool FHideOnDeactivate = true;
    int FRounding = 0;
    HWND FPrevActive = 0;
    HWND FPrevFocus = 0;
};

}  // namespace dcs::smooth
