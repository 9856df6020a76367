/*
 * Implements the smooth button: every visual change goes through Changed, which marks the cached
 * face bitmap stale, so the next Paint rebuilds it with BuildFace and otherwise only copies it to
 * the canvas. Mouse and keyboard input set FDown, FPressed and FMouseInside, and a release clicks
 * only after a press that began on the button and was not repeated. A press on the badge never
 * clicks; its release raises OnStatusClick. After a click, an owned timer holds the pressed look
 * briefly and its tick releases it. The theme, style and tone setters change colours and face
 * layout, then redraw.
 */
#include "ui/controls/SmoothButton.h"

#include "platform/base/IniFiles.h"
#include "platform/controls/Forms.h"
#include "platform/controls/PublishedMembers.h"
#include "ui/controls/CanvasGraphics.h"

namespace dcs::smooth {

// ------------------------------------------------------------------ action link

void TSmoothButtonActionLink::AssignClient(TControl* AClient)
{
    TControlActionLink::AssignClient(AClient);
    // Keeps a typed pointer to the client; it is null when the client is not a smooth button.
    FClient = As<TSmoothButton>(AClient);
}

// ------------------------------------------------------------------ button

TSmoothButton::TSmoothButton(TComponent* AOwner) : TSmoothPressable(AOwner)
{
    // DisableCache keeps the SetBounds override from building a bitmap for the default size; the
    // bitmap is made once afterwards at the final 120 by 35.
    DisableCache = true;
    SetBounds(Left(), Top(), 120, 35);
    DisableCache = false;
    FCache = std::make_unique<TGPBitmap>(Width(), Height());
    AdoptBadge(std::make_unique<TSmoothButtonStatus>(this));
    FOfficeHint = std::make_unique<TSmHintInfo>();
}

TSmoothButton::~TSmoothButton()
{
    // An owned component; gone before the objects its handler touches.
    Free(FAfterClickTimer);
}

void TSmoothButton::Changed()
{
    // The next Paint sees the stale flag and rebuilds the face before drawing.
    FValidCache = false;
    Invalidate();
}

void TSmoothButton::SetAllowTimer(bool V)
{
    // Setting the same value again neither makes nor frees a timer.
    if (V == FAllowTimer)
        return;
    FAllowTimer = V;
    if (V)
        MakeRepeatTimer();
    else
        FreeRepeatTimer();
    Changed();
}

void TSmoothButton::SetStatus(TSmoothButtonStatus* V)
{
    // Copies the settings into the badge the button already owns; passing that same badge is
    // skipped, since it would copy onto itself.
    if (V != Badge())
        Badge()->Assign(V);
}

void TSmoothButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Compared before the base call, because after it Width and Height already return the new
    // size.
    const bool resized = AWidth != Width() || AHeight != Height();
    TSmoothPressable::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized && HandleAllocated() && !DisableCache) {
        // Clamped to one pixel, so a 0 by 20 button still gets a valid 1 by 20 bitmap.
        FCache = std::make_unique<TGPBitmap>(std::max(Width(), 1), std::max(Height(), 1));
        FValidCache = false;
    }
}

void TSmoothButton::TextChanged() { Changed(); }

void TSmoothButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    TSmoothPressable::ActionChange(Sender, CheckDefaults);
    Changed();
}

void TSmoothButton::Loaded()
{
    TSmoothPressable::Loaded();
    FDefCursor = Cursor();
}

void TSmoothButton::DoClick()
{
    // The form gets the modal result before Click, so the click handlers already run with the
    // form's result set.
    if (TCustomForm* f = GetParentForm(this))
        f->SetModalResult(ModalResult());
    Click();
}

bool TSmoothButton::XYToIndicator(int X, int Y)
{
    TSmoothBadge* badge = Badge();
    if (!badge->Showing())
        return false;
    // A 1 by 1 bitmap is enough, because the graphics object is only needed to measure the
    // caption.
    TGPBitmap scratch(1, 1);
    TGPGraphics g(&scratch);
    TGDIPStatus* a = badge->Appearance();
    a->CalculateSize(&g, badge->Caption());
    // With Width 120, a badge 20 wide and OffsetLeft 3, left is 120 - 20 + 6 = 106 and X from 106
    // up to 125 hits; the ranges include the start and exclude the end.
    const int left = Width() - a->GetWidth() + 2 * badge->OffsetLeft(), top = badge->OffsetTop();
    return X >= left && X < left + a->GetWidth() && Y >= top && Y < top + a->GetHeight();
}

// ------------------------------------------------------------------ painting

void TSmoothButton::BuildFace()
{
    const int W = std::max(Width(), 1), H = std::max(Height(), 1);
    // Rebuilt when the size no longer matches, which covers a resize made before the window handle
    // existed.
    if (!FCache || int(FCache->GetWidth()) != W || int(FCache->GetHeight()) != H)
        FCache = std::make_unique<TGPBitmap>(W, H);
    TGPGraphics g(FCache.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    // Clears to fully transparent black, so the rounded corners outside the face stay see-through.
    g.Clear(0);
    const TPoint inset = FaceInset();
    const bool enabled = Enabled();
    TGDIPButton* face = Appearance();
    const TColor color = enabled ? FColor : FDisabledColor;
    const TColor text = enabled ? face->Font()->Color() : FDisabledFontColor;
    face->Draw(&g, Caption(), 0, 0, W, H, inset.Y, inset.X, color, FColorDown, FBevelColor, text, FShadow,
               FDown && FMouseInside, FBevel, false, false, rtBoth, Picture(), 0, 0, true, FaceImageIndex(),
               FacePictureName());
    // The dotted focus outline is drawn only when the button takes tab focus, has focus and
    // ShowFocus is on.
    if (TabStop() && FFocused && ShowFocus())
        DrawDottedOutline(&g, RectF(0, 0, REAL(W - 1), REAL(H - 1)), face->Rounding(), rtBoth,
                          ColorToARGB(face->FocusColor));
    // The badge is drawn last, so it lies over both the face and the focus outline.
    DrawBadge(&g, W);
    FValidCache = true;
}

void TSmoothButton::Paint()
{
    TCanvas* c = Canvas();
    if (!c)
        return;
    // A valid cache is simply copied, so a plain repaint never redraws the face.
    if (!FValidCache)
        BuildFace();
    TCanvasGraphics g(*c);
    g->DrawImage(FCache.get(), 0, 0);
}

// ------------------------------------------------------------------ mouse

void TSmoothButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Shift & ssDouble)
        return;  // the second press of a double click only raised OnDblClick
    TSmoothPressable::MouseDown(Button, Shift, X, Y);
    // Runs before the enabled and badge checks, so it happens even for a press that is then
    // ignored.
    RewindRepeat();
    // A disabled button or a press on the badge neither shows the pressed look nor starts
    // repeating.
    if (!Enabled() || XYToIndicator(X, Y))
        return;
    if (FAfterClickTimer)
        FAfterClickTimer->SetEnabled(false);  // a new press takes over the look
    FDown = true;
    FPressed = true;
    StartRepeat();
    if (TabStop() && CanFocus())
        SetFocus();
    FValidCache = false;
    // Repaint instead of Invalidate makes the pressed look appear before the press is handled
    // further.
    Repaint();
}

void TSmoothButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TSmoothPressable::MouseUp(Button, Shift, X, Y);
    StopRepeat();
    // Read before it is cleared, because the click test below needs the press as it was.
    const bool pressed = FPressed;
    FPressed = false;
    // A release on the badge raises only OnStatusClick and never clicks the button.
    if (XYToIndicator(X, Y)) {
        if (OnStatusClick)
            OnStatusClick(this);
        return;
    }
    // A press that already fired repeated clicks does not click again when released.
    if (pressed && FDown && !Repeated())
        DoClick();
    // FDown and FMouseInside are forced on so the face shows pressed for 100 ms, even if the
    // pointer is already outside; the timer's tick then releases it.
    if (Enabled() && FClickDelay && pressed) {
        FDown = true;
        FMouseInside = true;
        Changed();
        StartAfterClick(1, 100);
    }
}

void TSmoothButton::StartAfterClick(int Phase, uint32_t Ms)
{
    // The timer is made on first use and owned by the button, so it is freed with the button.
    if (!FAfterClickTimer) {
        FAfterClickTimer = Create<TTimer>(this);
        FAfterClickTimer->SetOnTimer([this](TObject*) { AfterClickTick(); });
    }
    FAfterClickPhase = Phase;
    // Turning the timer off before the new interval restarts the countdown, so a second click
    // during the look gets its full time.
    FAfterClickTimer->SetEnabled(false);
    FAfterClickTimer->SetInterval(Ms);
    FAfterClickTimer->SetEnabled(true);
}

void TSmoothButton::AfterClickTick()
{
    // Every phase ends the same way: the timer stops and the face shows released.
    FAfterClickTimer->SetEnabled(false);
    FAfterClickPhase = 0;
    FDown = false;
    Changed();
}

void TSmoothButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TSmoothPressable::MouseMove(Shift, X, Y);
    // FDefCursor is the cursor read in Loaded, so leaving the badge returns to the cursor set in
    // the layout.
    SetCursor(XYToIndicator(X, Y) ? crHandPoint : FDefCursor);
    // Held with the capture, the pointer may leave without a leave message.
    if (FMouseInside && !ClientRect().Contains({X, Y}))
        MouseLeave();
}

void TSmoothButton::MouseLeave()
{
    TSmoothPressable::MouseLeave();
    FMouseInside = false;
    FDown = false;
    // Clearing FPressed means a release after leaving the button does not click.
    FPressed = false;
    Changed();
}

// ------------------------------------------------------------------ keyboard and focus

void TSmoothButton::KeyPress(char& Key)
{
    TSmoothPressable::KeyPress(Key);
    // Space and Enter click without showing any pressed look.
    if (Key == ' ' || Key == '\r')
        DoClick();
}

bool TSmoothButton::Accelerator(char Key)
{
    // Only a key that matches the caption's accelerator, on a button that can take focus, is
    // handled.
    if (!IsAccel(Key, Caption()) || !CanFocus())
        return false;
    FDown = true;
    // The pressed look is painted at once, before the click handlers run.
    Repaint();
    DoClick();
    if (FClickDelay) {
        // With ClickDelay the press stays shown for 150 ms and the timer's tick releases it;
        // without it the release is painted right away.
        StartAfterClick(3, 150);
    } else {
        FDown = false;
        Repaint();
    }
    return true;
}

void TSmoothButton::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_DIALOGCHAR && Accelerator(char(Message.WParam))) {
        // A result of 1 tells the sender that the dialog character was used here.
        Message.Result = 1;
        return;
    }
    TSmoothPressable::WndProc(Message);
}

// ------------------------------------------------------------------ themes and styles

void TSmoothButton::SaveToTheme(const std::string& FileName)
{
    TIniFile ini(FileName);
    ini.WriteInteger(GetThemeID(), "Color", FColor);
    // Only Color is written to the theme file; the redraw changes nothing stored.
    Changed();
}

void TSmoothButton::LoadFromTheme(const std::string& FileName)
{
    TIniFile ini(FileName);
    FColor = ini.ReadInteger(GetThemeID(), "Color", FColor);
    Changed();
}

void TSmoothButton::SetComponentStyle(TSmStyle AStyle)
{
    // These face settings are reset first, so even a style that returns early leaves rounding 8, a
    // non-simple layout and no down colour.
    FColorDown = clNone;
    Appearance()->SetRounding(8);
    Appearance()->SetSimpleLayout(false);
    static const TColor kColors[] = {
        0xE3B28D, 0x927476, 0x447A63,  0xC9D1D5, 0xFDEADA, 0x6E6E6D, 0xB9D8DC, 0x828F92, clNone,   0xE7DCD5,
        0xFDF8F1, 0xFCEBDC, clBtnFace, 0xF0DAC7, 0xEDE5E0, 0x919191, 0xF7F6F5, 0xFFFFFF, 0xF6F6F6, 0xE5E5E5,
    };
    if (AStyle < tsOffice2003Blue || AStyle > tsOffice2013Gray || AStyle == tsCustom)
        return;
    // Styles from tsWindows8 onward get a flat face with square corners, and tsWindows8 gets its
    // own down colour.
    if (AStyle >= tsWindows8) {
        Appearance()->SetSimpleLayout(true);
        Appearance()->SetRounding(0);
        FColorDown = AStyle == tsWindows8 ? 0xF7E0C9 : 0xFCE2C8;
    }
    // The colour table is indexed by the style's enum value.
    SetColor(kColors[AStyle]);
    Changed();
}

void TSmoothButton::SetColorTones(const TColorTones& ATones)
{
    // Takes the fill from the foreground tone and the text colour from the selected tone, then
    // switches to the simple layout.
    SetColor(ATones.Foreground.BrushColor);
    Appearance()->Font()->SetColor(ATones.Selected.TextColor);
    Appearance()->Font()->SetName(DefaultFontName());
    Appearance()->SetSimpleLayout(true);
    Changed();
}

// ------------------------------------------------------------------ stored layouts

void TSmoothButton::DeclareProperties(TClassBuilder<TSmoothButton>& P)
{
    using B = TSmoothButton;
    // The colour and flag defaults below match the member initializers in the header.
    P.String("Caption", &TControl::Caption, &TControl::SetCaption).Stored(&TControl::IsCaptionStored);
    P.Boolean("AllowTimer", &B::AllowTimer, &B::SetAllowTimer).Default(false);
    P.Integer("InitPause", &B::InitPause, &B::SetInitPause).Default(500);
    P.Integer("RepeatInterval", &B::RepeatInterval, &B::SetRepeatInterval).Default(100);
    P.Boolean("ClickDelay", &B::FClickDelay, &B::SetClickDelay).Default(true);
    P.Boolean("AutoSizeToPicture", &B::AutoSizeToPicture, &B::SetAutoSizeToPicture).Default(false);
    P.Object("Appearance", &B::Appearance, &B::SetAppearance);
    P.Object("Status", &B::Status, &B::SetStatus);
    P.Boolean("Bevel", &B::FBevel, &B::SetBevel).Default(true);
    P.Integer("BevelColor", &B::FBevelColor, &B::SetBevelColor, "TColor").Default(clWhite);
    P.Integer("Color", &B::FColor, &B::SetColor, "TColor").Default(0x808080);
    P.Object("OfficeHint", &B::OfficeHint, &B::SetOfficeHint);
    P.Object("Picture", &B::Picture, &B::SetPicture);
    P.Boolean("Shadow", &B::FShadow, &B::SetShadow).Default(false);
    P.Integer("DisabledColor", &B::FDisabledColor, &B::SetDisabledColor, "TColor").Default(0x808080);
    P.Integer("DisabledFontColor", &B::FDisabledFontColor, &B::SetDisabledFontColor, "TColor").Default(0xC0C0C0);
    P.Boolean("ShowFocus", &B::ShowFocus, &B::SetShowFocus).Default(true);
    P.Integer("HorizontalSpacing", &B::HorizontalSpacing, &B::SetHorizontalSpacing).Default(5);
    P.Integer("VerticalSpacing", &B::VerticalSpacing, &B::SetVerticalSpacing).Default(5);
    P.String("Version", &B::Version, &B::SetVersion);
    P.Integer("ModalResult", &B::ModalResult, &B::SetModalResult).Default(0);
    P.Event("OnStatusClick", &B::OnStatusClick);
    published::Action(P);
    published::OnMouseActivate(P);
}

}  // namespace dcs::smooth
