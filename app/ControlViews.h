// The session views over the window's smooth controls.
#pragma once

#include "app/SessionViews.h"
#include "ui/controls/SmoothLabel.h"
#include "ui/controls/SmoothLedLabel.h"
#include "ui/controls/SmoothToggleButton.h"
#include "ui/controls/SmoothTrackBar.h"

#include <memory>
#include <vector>

namespace dcs {

using smooth::TSmoothLabel;
using smooth::TSmoothLedLabel;
using smooth::TSmoothToggleButton;
using smooth::TSmoothTrackBar;

// Each view forwards every call straight to the control it was given, which must outlive the view
// and be non-null.
class TToggleControlView : public IToggleView {
public:
    explicit TToggleControlView(TSmoothToggleButton* AControl) : FControl(AControl) {}
    bool Down() const override { return FControl->Down(); }
    void SetDown(bool AValue) override { FControl->SetDown(AValue); }

private:
    TSmoothToggleButton* FControl;
};

// Reads and writes the number through the LED label's caption, not the control itself.
class TLedControlView : public ILedView {
public:
    explicit TLedControlView(TSmoothLedLabel* AControl) : FControl(AControl) {}
    double Value() const override { return FControl->Caption()->Value(); }
    void SetValue(double AValue) override { FControl->Caption()->SetValue(AValue); }

private:
    TSmoothLedLabel* FControl;
};

// Visibility is the control's own; the text goes through its caption.
class TLabelControlView : public ILabelView {
public:
    explicit TLabelControlView(TSmoothLabel* AControl) : FControl(AControl) {}
    bool Visible() const override { return FControl->Visible(); }
    void SetVisible(bool AValue) override { FControl->SetVisible(AValue); }
    std::string Text() const override { return FControl->Caption()->Text(); }
    void SetText(const std::string& AValue) override { FControl->Caption()->SetText(AValue); }

private:
    TSmoothLabel* FControl;
};

// Read-only: the sessions only ask for the position.
class TSliderControlView : public ISliderView {
public:
    explicit TSliderControlView(TSmoothTrackBar* AControl) : FControl(AControl) {}
    double Position() const override { return FControl->Position(); }

private:
    TSmoothTrackBar* FControl;
};

// The views a window makes over its controls, kept for as long as its sessions use them.
class TControlViews {
public:
    // Makes the view over AControl, keeps it, and returns a raw pointer that stays valid as long
    // as this object does; calling it twice for one control makes two views.
    template <class TView, class TControl> TView* Make(TControl* AControl)
    {
        auto view = std::make_shared<TView>(AControl);
        FViews.push_back(view);
        return view.get();
    }

private:
    // shared_ptr<void> keeps each view's own deleter, so views of any type are destroyed correctly
    // together.
    std::vector<std::shared_ptr<void>> FViews;
};

}  // namespace dcs
