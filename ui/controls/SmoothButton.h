// A focusable push button with a glossy face, an optional status badge, repeated clicks
// while held and a short pressed-then-released look after each click. The face is drawn
// once into a 32-bit bitmap and only copied until something about it changes.
//
// The click look and the accelerator's press run on a timer of the button: the handler
// that clicked has returned before the look changes, and destroying the button cancels
// them. GUI thread only.
#pragma once

#include "platform/controls/ControlActionLink.h"
#include "ui/controls/SmHintInfo.h"
#include "ui/controls/SmStyleIF.h"
#include "ui/controls/SmoothPressable.h"

#include <memory>
#include <string>

namespace dcs::smooth {

class TSmoothButton;

// The button's link to its action: the control's link, keeping the button it serves.
class TSmoothButtonActionLink : public TControlActionLink {
    DCS_CLASS(TSmoothButtonActionLink, TControlActionLink)

    TSmoothButtonActionLink() = default;
    void AssignClient(TControl* AClient) override;
    TSmoothButton* Button() const { return FClient; }

protected:
    TSmoothButton* FClient = nullptr;
};

class TSmoothButton : public TSmoothPressable {
    DCS_CLASS(TSmoothButton, TSmoothPressable)

    explicit TSmoothButton(TComponent* AOwner);
    ~TSmoothButton() override;

    // True makes the repeat timer, false frees it.
    void SetAllowTimer(bool V);
    bool ClickDelay() const { return FClickDelay; }
    void SetClickDelay(bool V) { FClickDelay = V; }
    TSmoothButtonStatus* Status() const { return static_cast<TSmoothButtonStatus*>(Badge()); }
    void SetStatus(TSmoothButtonStatus* V);
    bool Bevel() const { return FBevel; }
    void SetBevel(bool V) { Change(FBevel, V); }
    TColor BevelColor() const { return FBevelColor; }
    void SetBevelColor(TColor V) { Change(FBevelColor, V); }
    TColor Color() const { return FColor; }
    void SetColor(TColor V) { Change(FColor, V); }
    TSmHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(TSmHintInfo* V) { FOfficeHint->Assign(V); }
    bool Shadow() const { return FShadow; }
    void SetShadow(bool V) { Change(FShadow, V); }
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor V) { Change(FDisabledColor, V); }
    TColor DisabledFontColor() const { return FDisabledFontColor; }
    void SetDisabledFontColor(TColor V) { Change(FDisabledFontColor, V); }
    std::string Version() const { return "2.0.2.4"; }
    void SetVersion(const std::string&) {}
    TNotifyEvent OnStatusClick;

    // The pressed state and whether the face bitmap is current.
    bool Down() const { return FDown; }
    bool FaceValid() const { return FValidCache; }

    // Gives the parent form this button's modal result, then clicks.
    void DoClick() override;
    // Whether (X, Y) lies on the visible badge.
    bool XYToIndicator(int X, int Y);

    std::string GetThemeID() const { return "TSmoothButton"; }
    void SaveToTheme(const std::string& FileName);
    void LoadFromTheme(const std::string& FileName);
    void SetComponentStyle(TSmStyle AStyle);
    void SetColorTones(const TColorTones& ATones);

    // Marks the face out of date and repaints.
    void Changed() override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;

    static void DeclareProperties(TClassBuilder<TSmoothButton>& P);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void KeyPress(char& Key) override;
    void TextChanged() override;
    void FocusChanged() override { Changed(); }
    TClass GetActionLinkClass() const override { return TSmoothButtonActionLink::StaticClass(); }
    // Takes the action's properties, then redraws the face.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

private:
    void AfterClickTick();
    void StartAfterClick(int Phase, uint32_t Ms);
    void BuildFace();
    bool Accelerator(char Key);

    TColor FColorDown = clNone;
    bool DisableCache = false;
    std::unique_ptr<TGPBitmap> FCache;
    bool FValidCache = false;
    TColor FColor = 0x808080;
    bool FDown = false;
    bool FBevel = true;
    bool FShadow = false;
    TColor FDisabledColor = 0x808080;
    TColor FBevelColor = clWhite;
    std::unique_ptr<TSmHintInfo> FOfficeHint;
    TColor FDisabledFontColor = 0xC0C0C0;
    TCursor FDefCursor = crDefault;
    bool FClickDelay = true;
    // A press made on this button (not on the badge) that has not been released or
    // dragged off; only such a press clicks at its release.
    bool FPressed = false;
    // The pressed-then-released look after a click (phase 1 pressed, 2 released) and the
    // accelerator's press (phase 3), timed by this owned timer.
    TTimer* FAfterClickTimer = nullptr;
    int FAfterClickPhase = 0;
};

}  // namespace dcs::smooth
