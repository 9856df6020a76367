// A glass-look button that stays down when clicked and comes up on the next click.
// Buttons of one non-zero GroupIndex under one parent are exclusive: one going down
// releases the others (CM_BUTTONPRESSED). It can show a status badge, a picture per
// state, and repeat its click while held. GUI thread only.
#pragma once

#include "platform/controls/ControlActionLink.h"
#include "ui/controls/SmStyleIF.h"
#include "ui/controls/SmoothPressable.h"

#include <memory>
#include <string>

namespace dcs {
class TPopupMenu;
}

namespace dcs::smooth {

class TSmoothToggleButtonDropDownWindow;
class TSmoothToggleButton;

// The toggle button's link to its action: besides the control's properties the button
// takes the action's GroupIndex.
class TSmoothToggleButtonActionLink : public TControlActionLink {
    DCS_CLASS(TSmoothToggleButtonActionLink, TControlActionLink)

    TSmoothToggleButtonActionLink() = default;
    void AssignClient(TControl* AClient) override;
    TSmoothToggleButton* Button() const { return FClient; }
    void SetGroupIndex(int Value) override;

protected:
    TSmoothToggleButton* FClient = nullptr;
};

// The toggle button's states, in the unit's own namespace and, as no other control's
// names clash with them, known unqualified too.
namespace togglebutton {
enum TSmoothToggleButtonState : int32_t {
    bsDown,
    bsUp
};
}  // namespace togglebutton
using togglebutton::TSmoothToggleButtonState;
using enum togglebutton::TSmoothToggleButtonState;

class TSmoothToggleButton : public TSmoothPressable {
    DCS_CLASS(TSmoothToggleButton, TSmoothPressable)

    explicit TSmoothToggleButton(TComponent* AOwner);
    ~TSmoothToggleButton() override;

    bool AllowAllUp() const { return FAllowAllUp; }
    // Tells the group, whose members take the value.
    void SetAllowAllUp(bool V);
    void SetAllowTimer(bool V);
    TColor Color() const { return FColor; }
    void SetColor(TColor V) { Change(FColor, V); }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor V) { Change(FColorDisabled, V); }
    TColor ColorDown() const { return FColorDown; }
    void SetColorDown(TColor V) { Change(FColorDown, V); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor V) { Change(FBorderColor, V); }
    TColor BorderInnerColor() const { return FBorderInnerColor; }
    void SetBorderInnerColor(TColor V) { Change(FBorderInnerColor, V); }
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int V) { Change(FBevelWidth, V); }
    TColor BevelColor() const { return FBevelColor; }
    void SetBevelColor(TColor V) { Change(FBevelColor, V); }
    TColor BevelColorDisabled() const { return FBevelColorDisabled; }
    void SetBevelColorDisabled(TColor V) { Change(FBevelColorDisabled, V); }
    TColor BevelColorDown() const { return FBevelColorDown; }
    void SetBevelColorDown(TColor V) { Change(FBevelColorDown, V); }
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool V) { Change(FDropDownButton, V); }
    TColor DropDownArrowColor() const { return FDropDownArrowColor; }
    void SetDropDownArrowColor(TColor V) { Change(FDropDownArrowColor, V); }
    TNotifyEvent OnDropDown;
    // A menu shown under the button on every press (when no drop-down control is set).
    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* V);
    // A control shown in a drop-down window under the button on every press; assigning
    // one hides it until then.
    TWinControl* DropDownControl() const { return FDropDownControl; }
    void SetDropDownControl(TWinControl* V);
    // Whether the drop-down window shows; writing opens or closes it.
    bool DroppedDown() const;
    void SetDroppedDown(bool V);
    // Above 0: the drop-down window's corners are rounded with an ellipse of this size.
    int DropDownRounding() const { return FDropDownRounding; }
    void SetDropDownRounding(int V) { FDropDownRounding = V; }
    bool Down() const { return FDown; }
    // Ignored when equal, or while down and AllowAllUp is false; raises no OnClick.
    void SetDown(bool V);
    bool AutoToggle() const { return FAutoToggle; }
    void SetAutoToggle(bool V) { Change(FAutoToggle, V); }
    TSmGDIPPicture* PictureDisabled() const { return FPictureDisabled.get(); }
    void SetPictureDisabled(TSmGDIPPicture* V) { FPictureDisabled->Assign(V); }
    TSmGDIPPicture* PictureDown() const { return FPictureDown.get(); }
    void SetPictureDown(TSmGDIPPicture* V) { FPictureDown->Assign(V); }
    std::string Version() const { return "1.4.3.6"; }
    void SetVersion(const std::string&) {}
    TSmoothToggleButtonStatus* Status() const { return static_cast<TSmoothToggleButtonStatus*>(Badge()); }
    void SetStatus(TSmoothToggleButtonStatus* V) { Badge()->Assign(V); }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int V) { Change(FGroupIndex, V); }
    // Not when it is the linked action's.
    bool IsGroupIndexStored() const;
    TSmoothToggleButtonState State() const { return FState; }

    // Gives the parent form a non-zero modal result, then, when enabled, raises OnClick
    // or runs the linked action.
    void DoClick() override;
    // Actions and Enter/Space on a down button that cannot come up: toggles when
    // allowed (telling the group when it goes down) and raises OnClick once.
    void Click() override;

    std::string GetThemeID() const { return "TSmoothToggleButton"; }
    void SaveToTheme(const std::string&) {}
    void LoadFromTheme(const std::string&) {}
    void SetComponentStyle(TSmStyle AStyle);
    void SetColorTones(const TColorTones& ATones);

    void Assign(TPersistent* Source) override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    static void DeclareProperties(TClassBuilder<TSmoothToggleButton>& P);

protected:
    void Paint() override;
    // The picture of the present state: disabled, down or up.
    TSmGDIPPicture* FacePicture() const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void KeyPress(char& Key) override;
    void TextChanged() override { Invalidate(); }
    // A press that activates the window closes an open drop-down before it arrives: it
    // must still count as a press on an open one.
    TMouseActivate MouseActivate(TMouseButton Button, TShiftState Shift, int X, int Y, int HitTest) override;
    TClass GetActionLinkClass() const override { return TSmoothToggleButtonActionLink::StaticClass(); }
    // The control's properties and the action's group (when read, only into group 0).
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

private:
    void TellGroup();
    void ButtonPressed(int Group, TSmoothToggleButton* Sender);
    void UndoPress();
    // Everything Paint draws, on anti-aliased graphics.
    void PaintFace(TGPGraphics* g);
    void Toggle();
    void DropDown();

    bool FAllowAllUp = true;
    TColor FColor = 0xC0C0C0;
    TColor FColorDisabled = 0x808080;
    TColor FColorDown = clNone;
    TColor FBorderColor = 0xC0C0C0;
    TColor FBorderInnerColor = 0xC0C0C0;
    int FBevelWidth = 6;
    TColor FBevelColor = clWhite;
    TColor FBevelColorDisabled = 0x808080;
    TColor FBevelColorDown = clWhite;
    bool FDropDownButton = false;
    TColor FDropDownArrowColor = clBlack;
    bool FDown = false;
    bool FAutoToggle = true;
    std::unique_ptr<TSmGDIPPicture> FPictureDisabled, FPictureDown;
    int FGroupIndex = 0;

    TSmoothToggleButtonState FState = bsUp;
    bool FMouseDown = false;
    bool FPressActed = false;  // the press changed Down (a refused one did not)
    bool FDroppedAtActivation = false;  // the drop-down showed when the coming press activated the window
    TPopupMenu* FDropDownMenu = nullptr;
    TWinControl* FDropDownControl = nullptr;
    int FDropDownRounding = 0;
    TSmoothToggleButtonDropDownWindow* FDropDownWindow = nullptr;  // owned, made on first use
};

}  // namespace dcs::smooth
