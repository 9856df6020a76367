/*
 * Runs a button whose Down state changes on press, release, key, accelerator or action, and keeps
 * a group of buttons exclusive. The mouse path runs MouseDown, then MouseUp, then DoClick, with
 * UndoPress rolling the press back when the pointer leaves. Group members hear each other through
 * a CM_BUTTONPRESSED broadcast to the parent, which WndProc hands to ButtonPressed. A press can
 * also open a popup menu or a drop-down window that is made on first use. PaintFace layers the
 * bevel, border, face, inner border, badge, focus outline and drop-down arrow.
 */
#include "ui/controls/SmoothToggleButton.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PublishedMembers.h"
#include "ui/controls/CanvasGraphics.h"
#include "ui/controls/SmoothToggleButtonDropDownWindow.h"

#include <cmath>
#include <utility>

namespace dcs::smooth {

// ------------------------------------------------------------------ button

TSmoothToggleButton::TSmoothToggleButton(TComponent* AOwner) : TSmoothPressable(AOwner)
{
    // Double clicks arrive as presses with ssDouble, which MouseDown ignores, so a double click
    // toggles only once.
    SetControlStyle(ControlStyle() | csDoubleClicks);
    FWidth = 160;
    FHeight = 35;
    // The up picture comes from Picture(); these two pictures repaint the button whenever their
    // content changes.
    for (auto* p : {&FPictureDisabled, &FPictureDown}) {
        *p = std::make_unique<TSmGDIPPicture>();
        (*p)->OnChange = [this](TObject*) { Changed(); };
    }
    AdoptBadge(std::make_unique<TSmoothToggleButtonStatus>(this));
    // MouseDown starts the repeat only when AutoToggle is off and AllowTimer is on.
    MakeRepeatTimer();
}

TSmoothToggleButton::~TSmoothToggleButton() = default;

void TSmoothToggleButton::SetDown(bool V)
{
    // Example: a down button with AllowAllUp false ignores SetDown(false), so an exclusive group
    // cannot be left with every button up this way.
    if (V == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = V;
    // Painting shows the pressed look only when Down and either FMouseInside or AutoToggle is set.
    FMouseInside = V;
    FState = V ? bsDown : bsUp;
    // The group is told in both directions, but members release themselves only when the sender is
    // down.
    TellGroup();
    Invalidate();
}

TSmGDIPPicture* TSmoothToggleButton::FacePicture() const
{
    // An empty state picture falls back to the up picture.
    if (!Enabled())
        return FPictureDisabled->Empty() ? Picture() : FPictureDisabled.get();
    if (FDown)
        return FPictureDown->Empty() ? Picture() : FPictureDown.get();
    return Picture();
}

void TSmoothToggleButton::SetAllowAllUp(bool V)
{
    FAllowAllUp = V;
    TellGroup();
    Invalidate();
}

void TSmoothToggleButton::SetAllowTimer(bool V)
{
    FAllowTimer = V;
    if (!V)
        StopRepeat();
    Changed();
}

void TSmoothToggleButton::TellGroup()
{
    // Group 0 means no group; without a parent there is no one to tell.
    if (FGroupIndex == 0 || !Parent())
        return;
    // The sender travels as a TObject pointer in LParam; WndProc casts it back to a toggle button.
    TMessage m {CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(static_cast<TObject*>(this)), 0};
    Parent()->Broadcast(m);
}

void TSmoothToggleButton::ButtonPressed(int Group, TSmoothToggleButton* Sender)
{
    // This skips other groups, a sender that is null or not a toggle button, and the button's own
    // message.
    if (Group != FGroupIndex || !Sender || Sender == this)
        return;
    // Only a down sender releases this button. The release raises no click and tells nobody else.
    if (Sender->FDown && FDown) {
        FDown = false;
        FState = bsUp;
        Invalidate();
    }
    // AllowAllUp is copied on every message, so the latest sender's value spreads to the whole
    // group.
    FAllowAllUp = Sender->FAllowAllUp;
}

void TSmoothToggleButton::DoClick()
{
    // The parent form gets the modal result before OnClick runs.
    if (TCustomForm* f = GetParentForm(this); f && ModalResult() != mrNone)
        f->SetModalResult(ModalResult());
    if (Enabled())
        TSmoothPressable::Click();
}

void TSmoothToggleButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    TSmoothPressable::ActionChange(Sender, CheckDefaults);
    // When only defaults are being filled in, the action's group is taken only while the button is
    // still in group 0.
    if (auto* a = As<TAction>(Sender); a && (!CheckDefaults || FGroupIndex == 0))
        SetGroupIndex(a->GroupIndex());
}

bool TSmoothToggleButton::IsGroupIndexStored() const
{
    // GroupIndex is stored unless a linked action supplies the same value.
    return !LinkedAction() || LinkedAction()->GroupIndex() != FGroupIndex;
}

void TSmoothToggleButtonActionLink::AssignClient(TControl* AClient)
{
    TControlActionLink::AssignClient(AClient);
    // FClient is null for clients that are not toggle buttons, so SetGroupIndex then does nothing.
    FClient = As<TSmoothToggleButton>(AClient);
}

void TSmoothToggleButtonActionLink::SetGroupIndex(int Value)
{
    if (FClient)
        FClient->SetGroupIndex(Value);
}

void TSmoothToggleButton::Toggle()
{
    // This only flips the state; callers repaint and tell the group themselves.
    FDown = !FDown;
    FState = FDown ? bsDown : bsUp;
}

void TSmoothToggleButton::Click()
{
    // A down button that cannot come up keeps its state but still sets the modal result and raises
    // OnClick.
    if (!(FDown && !FAllowAllUp)) {
        Toggle();
        if (FDown)
            TellGroup();
        Invalidate();
    }
    if (TCustomForm* f = GetParentForm(this); f && ModalResult() != mrNone)
        f->SetModalResult(ModalResult());
    TSmoothPressable::Click();
}

// ------------------------------------------------------------------ mouse

void TSmoothToggleButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A press on an open drop-down only closes it.
    const bool dropped = std::exchange(FDroppedAtActivation, false) || DroppedDown();
    // dropped is read before this return, so the flag set by MouseActivate is cleared on every
    // press, double ones included.
    if (Shift & ssDouble)
        return;  // a double click toggles once: its second press only raised OnDblClick
    TSmoothPressable::MouseDown(Button, Shift, X, Y);
    RewindRepeat();
    FMouseDown = true;
    if (TabStop() && CanFocus())
        SetFocus();
    // FPressActed tells UndoPress whether there is a state change to roll back.
    FPressActed = false;
    // A refused press on a locked down button returns before the drop-down code, so it neither
    // opens nor closes the drop-down.
    if (!FAllowAllUp && FDown)
        return;
    FPressActed = true;
    // A disabled button is forced up on a press.
    if (!Enabled()) {
        FDown = false;
    } else if (!FAutoToggle) {
        FDown = true;
        if (FAllowTimer)
            StartRepeat();
    } else {
        Toggle();
    }
    // Repaint draws the new state immediately rather than waiting for the next paint.
    Repaint();
    // Only a left press inside the client area at run time acts on the drop-down: it closes one
    // that was open when the press began, and opens one otherwise.
    if (Button == mbLeft && !ComponentState().Contains(csDesigning) && ClientRect().Contains({X, Y})) {
        if (dropped)
            FDropDownWindow->Hide();
        else
            DropDown();
    }
}

TMouseActivate TSmoothToggleButton::MouseActivate(TMouseButton Button, TShiftState Shift, int X, int Y, int HitTest)
{
    // This is recorded before the base call, because activation can close the drop-down before
    // MouseDown sees it.
    FDroppedAtActivation = DroppedDown();
    return TSmoothPressable::MouseActivate(Button, Shift, X, Y, HitTest);
}

void TSmoothToggleButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TSmoothPressable::MouseUp(Button, Shift, X, Y);
    // The repeat stops on every release, even one whose press was ignored or undone.
    StopRepeat();
    // Releases after an undone or ignored press do nothing more.
    if (!FMouseDown)
        return;
    if (!ClientRect().Contains({X, Y})) {
        UndoPress();  // released outside: as if the pointer had left first
        return;
    }
    FMouseDown = false;
    if (Enabled()) {
        // With AutoToggle on, FState as set by the press decides the result; with it off, every
        // release brings the button up.
        if (!FAutoToggle || FState == bsUp)
            FDown = false;
        // The group is told on every enabled release, even when Down did not change.
        TellGroup();
    } else {
        FDown = false;
        FState = bsUp;
    }
    Repaint();
    // When Repeated() is true, the release raises no further click.
    if (!Repeated())
        DoClick();
}

void TSmoothToggleButton::UndoPress()
{
    // Only a press that changed Down is rolled back: an AutoToggle press flips back, and a held
    // one comes up. A refused press leaves Down as it was.
    if (FMouseDown && FPressActed) {
        if (FAutoToggle)
            Toggle();
        else
            FDown = false;
    }
    FMouseInside = false;
    FMouseDown = false;
    StopRepeat();
    Invalidate();
}

void TSmoothToggleButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TSmoothPressable::MouseMove(Shift, X, Y);
    // Held with the capture, the pointer may leave without a leave message.
    if (FMouseDown && !ClientRect().Contains({X, Y}))
        UndoPress();
}

void TSmoothToggleButton::MouseLeave()
{
    TSmoothPressable::MouseLeave();
    // Leaving while held undoes the press; otherwise only the hover ends.
    if (FMouseDown) {
        UndoPress();
    } else {
        FMouseInside = false;
        Invalidate();
    }
}

// ------------------------------------------------------------------ drop-down

void TSmoothToggleButton::SetDropDownControl(TWinControl* V)
{
    if (V == FDropDownControl)
        return;
    // The free notification moves to the new control, so Notification can clear the pointer when
    // that control is freed.
    if (FDropDownControl)
        FDropDownControl->RemoveFreeNotification(this);
    FDropDownControl = V;
    if (V) {
        V->FreeNotification(this);
        // The control stays hidden until DropDown shows it inside the drop-down window.
        V->Hide();
    }
    Invalidate();
}

void TSmoothToggleButton::SetDropDownMenu(TPopupMenu* V)
{
    FDropDownMenu = V;
    // Notification clears FDropDownMenu if the menu is freed.
    if (V)
        V->FreeNotification(this);
}

// This is false until the first DropDown creates the window.
bool TSmoothToggleButton::DroppedDown() const { return FDropDownWindow && FDropDownWindow->Visible(); }

void TSmoothToggleButton::SetDroppedDown(bool V)
{
    if (V == DroppedDown())
        return;
    // The else branch is reached only while the window is visible, so the window exists there.
    if (V)
        DropDown();
    else
        FDropDownWindow->Hide();
}

void TSmoothToggleButton::DropDown()
{
    if (!Enabled())
        return;
    // The menu is used only when no control is set. It pops up at the button's bottom-left in
    // screen coordinates, with OnDropDown raised first.
    if (FDropDownMenu && !FDropDownControl) {
        if (OnDropDown)
            OnDropDown(this);
        const TPoint at = ClientToScreen({0, Height()});
        FDropDownMenu->Popup(at.X, at.Y);
        return;
    }
    // With both a menu and a control set, nothing is shown.
    if (!FDropDownControl || FDropDownMenu)
        return;
    // The window is made on the first drop-down, with the button passed as its owner.
    if (!FDropDownWindow)
        FDropDownWindow = Create<TSmoothToggleButtonDropDownWindow>(this);
    // A drop-down that is already open is closed instead.
    if (FDropDownWindow->Visible()) {
        FDropDownWindow->Hide();
        return;
    }
    const TPoint inset = FaceInset();
    // The window is two pixels larger than the control in each direction.
    const int w = FDropDownControl->Width() + 2, h = FDropDownControl->Height() + 2;
    const TPoint topLeft = ClientToScreen({0, 0});
    const TPoint bottomLeft = ClientToScreen({0, Height()});
    // Example: a 35-pixel-high button at screen (100, 200) with inset (3, 3) gives x = 103 and y =
    // 232, so the window meets the bottom of the face.
    int x = bottomLeft.X + inset.X;
    int y = bottomLeft.Y - inset.Y;
    const TRect work = Screen()->WorkAreaRect();
    // The window needs 4 pixels to spare above the work area's bottom edge; otherwise its bottom
    // edge sits on the button's top.
    if (y + h + 4 > work.Bottom)
        y = topLeft.Y - h;  // no room below: it opens above the button
    // Past the right edge, the window's right edge lines up with the button's right edge.
    if (x + w > work.Right)
        x = topLeft.X + Width() - w;
    FDropDownWindow->SetBounds(x, y, w, h);
    FDropDownWindow->SetRounding(FDropDownRounding);
    // The control is put into the window and shown before the window itself shows.
    FDropDownWindow->SetControl(FDropDownControl);
    FDropDownControl->Show();
    FDropDownWindow->Show();
    // Unlike the menu path, OnDropDown runs after the window is shown.
    if (OnDropDown)
        OnDropDown(this);
    Invalidate();
}

// ------------------------------------------------------------------ keyboard and focus

void TSmoothToggleButton::KeyPress(char& Key)
{
    TSmoothPressable::KeyPress(Key);
    // Only Space and Enter act, and only on a button with TabStop.
    if ((Key != ' ' && Key != '\r') || !TabStop())
        return;
    FMouseInside = true;
    // When the button can change, it toggles and tells the group either way; otherwise Click
    // raises OnClick without changing the state.
    if (FAllowAllUp || !FDown) {
        Toggle();
        TellGroup();
        Invalidate();
        DoClick();
    } else {
        Click();
    }
}

void TSmoothToggleButton::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_BUTTONPRESSED:
        // The message ends here and is not passed to the base class.
        ButtonPressed(int(Message.WParam),
                      dynamic_cast<TSmoothToggleButton*>(reinterpret_cast<TObject*>(Message.LParam)));
        return;
    case CM_CANCELMODE:
        // A cancel-mode message closes the drop-down.
        if (DroppedDown())
            FDropDownWindow->Hide();
        break;
    case WM_KILLFOCUS:
        // The focus going into the drop-down (its control) keeps it open.
        if (DroppedDown()) {
            const HWND to = HWND(Message.WParam);
            const HWND dd = FDropDownWindow->Handle();
            // Focus moving to the drop-down window or any child of it keeps the window open; focus
            // going anywhere else closes it.
            if (to != dd && !IsChild(dd, to))
                FDropDownWindow->Hide();
        }
        break;
    case CM_DIALOGCHAR:
        // The accelerator is refused, and passed on to the base class, when the button is down and
        // cannot come up.
        if (IsAccel(char(Message.WParam), Caption()) && CanFocus() && (FAllowAllUp || !FDown)) {
            Toggle();
            if (FDown)
                TellGroup();
            Invalidate();
            DoClick();
            // A result of 1 marks the dialog character as handled.
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TSmoothPressable::WndProc(Message);
}

void TSmoothToggleButton::Notification(TComponent* AComponent, TOperation Operation)
{
    // The pointers are cleared only while the button itself is not being destroyed.
    if (Operation == TOperation::opRemove && AComponent == FDropDownControl && !ComponentState().Contains(csDestroying))
        FDropDownControl = nullptr;
    if (Operation == TOperation::opRemove && AComponent == FDropDownMenu && !ComponentState().Contains(csDestroying))
        FDropDownMenu = nullptr;
    TSmoothPressable::Notification(AComponent, Operation);
}

void TSmoothToggleButton::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSmoothToggleButton*>(Source);
    // Any source that is not a toggle button, or is this button, is ignored.
    if (!s || s == this)
        return;
    FColor = s->FColor;
    FColorDown = s->FColorDown;
    FColorDisabled = s->FColorDisabled;
    FBorderColor = s->FBorderColor;
    FBevelWidth = s->FBevelWidth;
    FBevelColor = s->FBevelColor;
    FBevelColorDown = s->FBevelColorDown;
    FBevelColorDisabled = s->FBevelColorDisabled;
    FDropDownButton = s->FDropDownButton;
    // SetDown keeps its rules: AllowAllUp is not copied, so a locked down target ignores an up
    // source. The group told is the target's old one, because GroupIndex is copied later.
    SetDown(s->FDown);
    FAutoToggle = s->FAutoToggle;
    Picture()->Assign(s->Picture());
    FPictureDisabled->Assign(s->FPictureDisabled.get());
    FPictureDown->Assign(s->FPictureDown.get());
    Appearance()->Assign(s->Appearance());
    FGroupIndex = s->FGroupIndex;
    FBorderInnerColor = s->FBorderInnerColor;
    Badge()->Assign(s->Badge());
    Invalidate();
}

// ------------------------------------------------------------------ painting

namespace {

// Keeps hue and saturation and lowers the value to 60 percent.
TColor Darker(TColor C)
{
    const TColor rgb = ColorToRGB(C);
    double h, s, v, r, g, b;
    RGBtoHSV(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), h, s, v);
    HSVtoRGB(h, s, v * 0.6, r, g, b);
    return TColor(RGB(uint8_t(std::lround(r)), uint8_t(std::lround(g)), uint8_t(std::lround(b))));
}

// One band of the wide bevel: the dark colour, lit from its middle by the bevel colour.
void BevelBand(TGPGraphics* g, const TGPRectF& R, int Radius, TFillRoundingType Rounding, TColor Bevel, TColor Dark)
{
    std::unique_ptr<TGPGraphicsPath> band(BuildRoundRectPath(R, Radius, Rounding));
    TGPSolidBrush dark(ColorToARGB(Dark));
    g->FillPath(&dark, band.get());
    // The ellipse is moved 2 pixels along the band's long side, and the lit rectangle is cut by 2
    // pixels at each end of that side.
    const bool wide = R.Width >= R.Height;
    TGPRectF ellipse = R, inner = R;
    if (wide) {
        ellipse.X += 2;
        inner.X += 2, inner.Width -= 4;
    } else {
        ellipse.Y += 2;
        inner.Y += 2, inner.Height -= 4;
    }
    TGPGraphicsPath shape;
    shape.AddEllipse(ellipse);
    // The gradient runs from the bevel colour at the ellipse's centre to the dark colour at its
    // rim.
    TGPPathGradientBrush light(&shape);
    light.SetCenterColor(ColorToARGB(Bevel));
    ARGB edge = ColorToARGB(Dark);
    INT one = 1;
    light.SetSurroundColors(&edge, one);
    g->FillRectangle(&light, inner);
}

}  // namespace

void TSmoothToggleButton::Paint()
{
    // PaintFace runs inside PaintAntiAliased on the button's canvas.
    PaintAntiAliased(Canvas(), [this](TGPGraphics* g) { PaintFace(g); });
}

void TSmoothToggleButton::PaintFace(TGPGraphics* g)
{
    g->SetTextRenderingHint(TextRenderingHintAntiAlias);
    const TPoint inset = FaceInset();
    const int SX = inset.X, SY = inset.Y;
    // Example: a 160 by 35 button with inset (2, 2) gives W = 155 and H = 30. The extra pixel
    // keeps the right and bottom edges inside the control.
    int W = Width() - 2 * SX - 1, H = Height() - 2 * SY - 1;
    int x = SX, y = SY;
    const bool enabled = Enabled();
    TColor color = FColor, bevel = FBevelColor, down = FColorDown;
    TSmGDIPPicture* pic = FacePicture();
    if (!enabled)
        color = FColorDisabled, bevel = FBevelColorDisabled, down = clNone;
    else if (FDown)
        bevel = FBevelColorDown;
    TGDIPButton* face = Appearance();
    // The face and bevel use one less than the appearance rounding; the focus outline uses the
    // full rounding.
    const int radius = face->Rounding() - 1;
    const int B = FBevelWidth;
    // A bevel wider than 3 is drawn as four bands. A width of 1 to 3 is a filled rounded rectangle
    // that the smaller face leaves showing as a ring. A width of 0 or less draws no bevel.
    if (B > 3) {
        const TColor dark = Darker(bevel);
        BevelBand(g, RectF(REAL(SX), REAL(SY), REAL(W), REAL(B)), radius, rtTop, bevel, dark);
        // The side bands overlap the top and bottom bands by one pixel at each end.
        BevelBand(g, RectF(REAL(SX), REAL(SY + B - 1), REAL(B), REAL(H - 2 * B + 2)), radius, rtNone, bevel, dark);
        BevelBand(g, RectF(REAL(SX), REAL(H + SY - B), REAL(W), REAL(B)), radius, rtBottom, bevel, dark);
        BevelBand(g, RectF(REAL(W + SX - B), REAL(SY + B - 1), REAL(B), REAL(H - 2 * B + 2)), radius, rtNone, bevel,
                  dark);
    } else if (B >= 1) {
        std::unique_ptr<TGPGraphicsPath> p(
            BuildRoundRectPath(RectF(REAL(x), REAL(y), REAL(W), REAL(H)), radius, rtBoth));
        TGPSolidBrush b(ColorToARGB(bevel));
        g->FillPath(&b, p.get());
    }
    if (FBorderColor != clNone) {
        std::unique_ptr<TGPGraphicsPath> p(
            BuildRoundRectPath(RectF(REAL(x), REAL(y), REAL(W), REAL(H)), radius, rtBoth));
        TGPPen pen(ColorToARGB(FBorderColor), 1);
        g->DrawPath(&pen, p.get());
        // A border moves the face in by one pixel and shrinks it by one.
        W -= 1, H -= 1, x += 1, y += 1;
    }
    if (B > 3) {
        // Example: a bevel of 6 moves the face by 3 and shrinks it by 6, leaving 3 pixels of bevel
        // on each side. Narrow bevels move the face by B and shrink it by 2B.
        W -= B, H -= B, x += B / 2, y += B / 2;
    } else if (B >= 1) {
        W -= 2 * B, H -= 2 * B, x += B, y += B;
    }
    // With AutoToggle off, a down button looks pressed only while the pointer is inside.
    face->Draw(g, Caption(), x, y, W, H, 0, 0, color, down, clNone, face->Font()->Color(), false,
               FDown && (FMouseInside || FAutoToggle), false, false, false, rtBoth, pic, 0, 0, true, FaceImageIndex(),
               FacePictureName());
    if (FBorderInnerColor != clNone) {
        // The inner border uses the full face area less two pixels, regardless of bevel and
        // border.
        std::unique_ptr<TGPGraphicsPath> p(BuildRoundRectPath(
            RectF(REAL(SX), REAL(SY), REAL(Width() - 2 * SX - 2), REAL(Height() - 2 * SY - 2)), radius, rtBoth));
        TGPPen pen(ColorToARGB(FBorderInnerColor), 1);
        g->DrawPath(&pen, p.get());
    }
    DrawBadge(g, Width());
    if (TabStop() && FFocused && ShowFocus())
        DrawFocusOutline(g, RectF(0, 0, REAL(Width() - 1), REAL(Height() - 1)), face->Rounding(), rtBoth);
    if (FDropDownButton) {
        // W and H are the shrunk face size here. With a caption or picture the arrow sits 10
        // pixels in from the face's right side; otherwise it is centred.
        const bool content = !Caption().empty() || !pic->Empty();
        const int ax = content ? W + SX - 10 : SX + (W - 5) / 2, ay = SY + (H - 5) / 2 + 1;
        TGPSolidBrush arrow(ColorToARGB(FDropDownArrowColor));
        // Rows of 5, 5, 3 and 1 pixels, each centred on the first (offsets 0, 0, 1 and 2), form a
        // downward triangle.
        const int rows[4] = {5, 5, 3, 1};
        for (int r = 0; r < 4; ++r)
            g->FillRectangle(&arrow, RectF(REAL(ax + (5 - rows[r]) / 2), REAL(ay + r), REAL(rows[r]), 1));
    }
}

// ------------------------------------------------------------------ styles

void TSmoothToggleButton::SetComponentStyle(TSmStyle AStyle)
{
    // Every style resets the layout, rounding and bevel width before any table colours are
    // applied.
    Appearance()->SetSimpleLayout(false);
    Appearance()->SetRounding(8);
    FBevelWidth = 2;
    static const TColor kColors[][3] = {
        {0xE3B28D, 0xAAD9FF, 0xF2F2F2},    {0x927476, 0xAAD9FF, 0x947C7C}, {0x447A63, 0xAAD9FF, 0x947C7C},
        {0xC9D1D5, 0xAAD9FF, 0xFFD1AD},    {0xFDEADA, 0xAAD9FF, 0xFFD1AD}, {0x6E6E6D, 0xAAD9FF, 0xFFD1AD},
        {0xB9D8DC, 0xAAD9FF, 0xFFD1AD},    {0x828F92, 0xAAD9FF, 0xFFD1AD}, {clNone, clNone, clNone},
        {0xE7DCD5, 0xAAD9FF, 0xFFD1AD},    {clWhite, 0xFDF0D7, 0xFFD1AD},  {clWhite, 0xFCDBC1, 0xFFD1AD},
        {clBtnFace, clHighlight, clWhite}, {0xF0DAC7, 0x6BD8FE, 0xF2F2F2}, {0xEDE5E0, 0x6BD8FE, 0xF2F2F2},
        {0x919191, 0x6BD8FE, 0xF2F2F2},    {0xF7F6F5, 0xF7E0C9, 0xF7F7F7}, {clWhite, 0xFCE2C8, 0xEEEEEE},
        {0xF6F6F6, 0xFCE2C8, 0xEEEEEE},    {0xE5E5E5, 0xFCE2C8, 0xEEEEEE},
    };
    // Rows are indexed directly by the style value. Styles outside the range, and tsCustom, keep
    // their present colours.
    if (AStyle >= tsOffice2003Blue && AStyle <= tsOffice2013Gray && AStyle != tsCustom) {
        FColor = kColors[AStyle][0];
        FColorDown = kColors[AStyle][1];
        FColorDisabled = kColors[AStyle][2];
        if (AStyle >= tsWindows8) {
            Appearance()->SetSimpleLayout(true);
            Appearance()->SetRounding(0);
        }
    }
    // The bevel colours always follow the face colours, for custom styles too.
    FBevelColor = FColor;
    FBevelColorDisabled = FColorDisabled;
    FBevelColorDown = FColorDown;
    Invalidate();
}

void TSmoothToggleButton::SetColorTones(const TColorTones& ATones)
{
    FColor = ATones.Foreground.BrushColor;
    FColorDown = ATones.Selected.BrushColor;
    FColorDisabled = ATones.Disabled.BrushColor;
    // The outer and inner borders get the same colour, and the bevel is turned off.
    FBorderColor = FBorderInnerColor = ATones.Background.BorderColor;
    FDropDownArrowColor = ATones.Background.TextColor;
    Appearance()->Font()->SetColor(ATones.Selected.TextColor);
    Appearance()->SetSimpleLayout(true);
    FBevelWidth = 0;
    Invalidate();
}

// ------------------------------------------------------------------ stored layouts

void TSmoothToggleButton::DeclareProperties(TClassBuilder<TSmoothToggleButton>& P)
{
    using T = TSmoothToggleButton;
    P.String("Caption", &TControl::Caption, &TControl::SetCaption).Stored(&TControl::IsCaptionStored);
    P.Boolean("AllowAllUp", &T::FAllowAllUp, &T::SetAllowAllUp).Default(true);
    P.Boolean("AllowTimer", &T::AllowTimer, &T::SetAllowTimer).Default(false);
    P.Integer("InitPause", &T::InitPause, &T::SetInitPause).Default(500);
    P.Integer("RepeatInterval", &T::RepeatInterval, &T::SetRepeatInterval).Default(100);
    P.Boolean("AutoSizeToPicture", &T::AutoSizeToPicture, &T::SetAutoSizeToPicture).Default(false);
    P.Integer("Color", &T::FColor, &T::SetColor, "TColor").Default(0xC0C0C0);
    P.Integer("ColorDisabled", &T::FColorDisabled, &T::SetColorDisabled, "TColor").Default(0x808080);
    P.Integer("ColorDown", &T::FColorDown, &T::SetColorDown, "TColor").Default(clNone);
    P.Integer("BorderColor", &T::FBorderColor, &T::SetBorderColor, "TColor").Default(0xC0C0C0);
    P.Integer("BorderInnerColor", &T::FBorderInnerColor, &T::SetBorderInnerColor, "TColor").Default(0xC0C0C0);
    P.Integer("BevelWidth", &T::FBevelWidth, &T::SetBevelWidth).Default(6);
    P.Integer("BevelColor", &T::FBevelColor, &T::SetBevelColor, "TColor").Default(clWhite);
    P.Integer("BevelColorDisabled", &T::FBevelColorDisabled, &T::SetBevelColorDisabled, "TColor").Default(0x808080);
    P.Integer("BevelColorDown", &T::FBevelColorDown, &T::SetBevelColorDown, "TColor").Default(clWhite);
    P.Boolean("DropDownButton", &T::FDropDownButton, &T::SetDropDownButton).Default(false);
    P.Integer("DropDownArrowColor", &T::FDropDownArrowColor, &T::SetDropDownArrowColor, "TColor").Default(clBlack);
    P.Component("DropDownMenu", &T::FDropDownMenu, &T::SetDropDownMenu);
    P.Component("DropDownControl", &T::FDropDownControl, &T::SetDropDownControl);
    P.Event("OnDropDown", &T::OnDropDown);
    P.Boolean("Down", &T::FDown, &T::SetDown).Default(false);
    P.Boolean("AutoToggle", &T::FAutoToggle, &T::SetAutoToggle).Default(true);
    P.Object("Picture", &T::Picture, &T::SetPicture);
    P.Object("PictureDisabled", &T::PictureDisabled, &T::SetPictureDisabled);
    P.Object("PictureDown", &T::PictureDown, &T::SetPictureDown);
    P.Object("Appearance", &T::Appearance, &T::SetAppearance);
    P.Integer("VerticalSpacing", &T::VerticalSpacing, &T::SetVerticalSpacing).Default(5);
    P.Integer("HorizontalSpacing", &T::HorizontalSpacing, &T::SetHorizontalSpacing).Default(5);
    P.Integer("ModalResult", &T::ModalResult, &T::SetModalResult).Default(0);
    // SetVersion ignores its argument, so a stored version never changes the value.
    P.String("Version", &T::Version, &T::SetVersion);
    P.Object("Status", &T::Status, &T::SetStatus);
    // Because of IsGroupIndexStored, GroupIndex is written only when it differs from 0 and from a
    // linked action's group.
    P.Integer("GroupIndex", &T::FGroupIndex, &T::SetGroupIndex).Default(0).Stored(&T::IsGroupIndexStored);
    P.Boolean("ShowFocus", &T::ShowFocus, &T::SetShowFocus).Default(true);
    published::Action(P);
}

}  // namespace dcs::smooth
