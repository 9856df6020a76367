/*
 * Implements the base controls: TControl for anything with bounds, TWinControl for controls that
 * own a window and hold children, and the painting bases built on them. A parent's FControls order
 * is z-order: later entries paint above earlier ones and are hit first. Messages reach a control
 * through its replaceable WindowProc, either from Perform or from a window's StdWndProc, and a
 * windowed control routes mouse messages to the graphic child under the pointer. File-level
 * pointers track the capturing control and the control under the pointer; removal and destruction
 * clear them. Layout runs through Realign, deferred while loading or disabled.
 */
#include "platform/controls/Controls.h"

#include "platform/base/Strings.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ApplicationHints.h"
#include "platform/controls/Compositor.h"
#include "platform/controls/ControlActionLink.h"
#include "platform/controls/DockSites.h"
#include "platform/controls/DragControl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Gestures.h"
#include "platform/controls/Menus.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dcs {

void RegisterCursorIdents();  // CursorNames.cpp

namespace {

// RegisterCursorIdents runs once, during this file's static initialization.
const bool kCursorIdentsRegistered = (RegisterCursorIdents(), true);

const TEnumInfo kAligns {"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
const TEnumInfo kAnchorKinds {"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};

// The control holding the mouse capture. For a graphic control, the window capture itself belongs
// to its parent's window (see SetMouseCapture).
TControl* CaptureControl = nullptr;
TControl* MouseControl = nullptr;  // the control the pointer is over

// The old control gets CM_MOUSELEAVE before the new one gets CM_MOUSEENTER. The hint system hears
// that the pointer left only when it is now over no control.
void SetMouseControl(TControl* C)
{
    if (C == MouseControl)
        return;
    TControl* old = MouseControl;
    MouseControl = C;
    if (!C)
        if (TApplicationHints* h = ApplicationHints())
            h->PointerLeft();
    if (old)
        old->Perform(CM_MOUSELEAVE, 0, 0);
    if (C)
        C->Perform(CM_MOUSEENTER, 0, 0);
}

// Relies on the mouse messages forming one contiguous range of values.
bool IsMouseMsg(UINT M) { return M >= WM_MOUSEMOVE && M <= WM_MBUTTONDBLCLK; }

}  // namespace

TControl* GetCaptureControl() { return CaptureControl; }

// Mouse key flags carry no Alt bit, so Alt is taken from the keyboard state.
TShiftState KeysToShiftState(WPARAM Keys)
{
    TShiftState s = 0;
    if (Keys & MK_SHIFT)
        s |= ssShift;
    if (Keys & MK_CONTROL)
        s |= ssCtrl;
    if (Keys & MK_LBUTTON)
        s |= ssLeft;
    if (Keys & MK_RBUTTON)
        s |= ssRight;
    if (Keys & MK_MBUTTON)
        s |= ssMiddle;
    return s | (KeyboardShiftState() & ssAlt);
}

// A negative GetKeyState value means the key is down.
TShiftState KeyboardShiftState()
{
    TShiftState s = 0;
    if (GetKeyState(int(VK_SHIFT)) < 0)
        s |= ssShift;
    if (GetKeyState(int(VK_CONTROL)) < 0)
        s |= ssCtrl;
    if (GetKeyState(int(VK_MENU)) < 0)
        s |= ssAlt;
    return s;
}

// Finds the first single '&' and compares the character after it with Key, ignoring case; '&&' is
// a literal ampersand and is skipped. Example: 'Save &As' with 'a' gives true, and 'A&&B' with 'b'
// gives false. A trailing '&' never matches.
bool IsAccel(char Key, const std::string& Caption)
{
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&')
            continue;
        if (Caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return UpperCase(std::string(1, Caption[i + 1])) == UpperCase(std::string(1, Key));
    }
    return false;
}

// Drops each '&' that has a character after it and keeps that character, so 'Fish && &Chips'
// becomes 'Fish & Chips'. A trailing '&' stays.
std::string StripHotkey(const std::string& Caption)
{
    std::string out;
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == '&' && i + 1 < Caption.size())
            ++i;
        out += Caption[i];
    }
    return out;
}

// Walks to the root of the parent chain; answers null when Control is null or the root is not a
// TCustomForm.
TCustomForm* GetParentForm(const TControl* Control)
{
    const TControl* c = Control;
    while (c && c->Parent())
        c = c->Parent();
    return c ? As<TCustomForm>(const_cast<TControl*>(c)) : nullptr;
}

// ---------------------------------------------------------------------------------
// TControl

void TControl::DeclareProperties(TClassBuilder<TControl>& P)
{
    P.Integer("Left", &TControl::FLeft, &TControl::SetLeft);
    P.Integer("Top", &TControl::FTop, &TControl::SetTop);
    P.Integer("Width", &TControl::FWidth, &TControl::SetWidth);
    P.Integer("Height", &TControl::FHeight, &TControl::SetHeight);
    P.Enum("Align", kAligns, &TControl::FAlign, &TControl::SetAlign).Default(alNone);
    P.Set("Anchors", "TAnchors", kAnchorKinds, &TControl::FAnchors, &TControl::SetAnchors).Default(kDefaultAnchors);
    P.Boolean("AutoSize", &TControl::FAutoSize, &TControl::SetAutoSize).Default(false);
    // Color has no fixed default: it is stored only when it is the control's own and differs from
    // FDefaultColor.
    P.Integer("Color", &TControl::FColor, &TControl::SetColor, "TColor").NoDefault().Stored(&TControl::IsColorStored);
    P.Object("Constraints", &TControl::Constraints, &TControl::SetConstraints);
    P.Integer("Cursor", &TControl::FCursor, &TControl::SetCursor, "TCursor").Default(crDefault);
    P.Boolean("Enabled", &TControl::FEnabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Object("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    P.String("Hint", &TControl::FHint, &TControl::SetHint).Stored(&TControl::IsHintStored);
    P.Boolean("ParentColor", &TControl::FParentColor, &TControl::SetParentColor).Default(false);
    P.Boolean("ParentFont", &TControl::FParentFont, &TControl::SetParentFont).Default(true);
    P.Boolean("ParentShowHint", &TControl::FParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Component("PopupMenu", &TControl::FPopupMenu, &TControl::SetPopupMenu);
    P.Boolean("ShowHint", &TControl::FShowHint, &TControl::SetShowHint).Default(false);
    P.Boolean("Visible", &TControl::FVisible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    P.Object("Touch", &TControl::Touch, &TControl::SetTouch);
    P.Event("OnClick", &TControl::OnClick);
    P.Event("OnContextPopup", &TControl::OnContextPopup, nullptr, "TContextPopupEvent");
    P.Event("OnDblClick", &TControl::OnDblClick);
    P.Event("OnMouseDown", &TControl::OnMouseDown, nullptr, "TMouseEvent");
    P.Event("OnMouseUp", &TControl::OnMouseUp, nullptr, "TMouseEvent");
    P.Event("OnMouseMove", &TControl::OnMouseMove, nullptr, "TMouseMoveEvent");
    P.Event("OnMouseEnter", &TControl::OnMouseEnter);
    P.Event("OnMouseLeave", &TControl::OnMouseLeave);
    P.Event("OnGesture", &TControl::OnGesture, nullptr, "TGestureEvent");
    P.Event("OnStartDrag", &TControl::OnStartDrag, nullptr, "TStartDragEvent");
    P.Event("OnDragOver", &TControl::OnDragOver, nullptr, "TDragOverEvent");
    P.Event("OnDragDrop", &TControl::OnDragDrop, nullptr, "TDragDropEvent");
    P.Event("OnEndDrag", &TControl::OnEndDrag, nullptr, "TEndDragEvent");
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FTouch(std::make_unique<TTouchManager>()),
      FConstraints(std::make_unique<TSizeConstraints>())
{
    // Perform and StdWndProc both call WindowProc, so replacing it intercepts every message to the
    // control.
    WindowProc = [this](TMessage& M) { WndProc(M); };
    // Every font change reaches FontOnChange, which decides whether ParentFont is dropped.
    FFont->OnChange = [this](TObject* S) { FontOnChange(S); };
}

// Clears the file-level pointers and unlinks the control from its parent. When BeforeDestruction
// ran first, FParent is already null and the parent step is skipped.
TControl::~TControl()
{
    TDragControl::Forget(this);
    TDockSites::Forget(this);
    if (CaptureControl == this)
        CaptureControl = nullptr;
    if (MouseControl == this)
        MouseControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    TDragControl::Forget(this);
    TDockSites::Forget(this);
    // Going through SetMouseCapture(false) also releases the window capture.
    if (CaptureControl == this)
        SetMouseCapture(false);
    if (MouseControl == this)
        MouseControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
}

// Refuses self-parenting. Otherwise the control leaves its old parent first, and InsertControl
// sets FParent; null only detaches.
void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Components that are not windowed controls are ignored, since only a TWinControl can be a parent.
void TControl::SetParentComponent(TComponent* Value)
{
    if (auto* w = As<TWinControl>(Value))
        SetParent(w);
}

// InsertControl skips font and color inheritance while loading, so they are applied here once the
// stored values are in. AutoSize and constraints run after them.
void TControl::Loaded()
{
    TComponent::Loaded();
    if (FParent) {
        if (FParentFont)
            Perform(CM_PARENTFONTCHANGED, 0, 0);
        if (FParentColor)
            ParentColorChanged();
    }
    if (FAutoSize)
        AdjustSize();
    ApplyConstraints();
}

// Drops references to components being freed. The action link goes with its action, so nothing
// calls into a freed action.
void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FAction) {
        FAction = nullptr;
        FActionLink.reset();
    }
    if (AComponent == FGestureManager)
        FGestureManager = nullptr;
    if (AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::SetBounds(int L, int T, int W, int H)
{
    // Sizes are clamped and constrained before the comparison, so a request the constraints turn
    // into the current bounds does nothing.
    W = std::max(W, 0);
    H = std::max(H, 0);
    FConstraints->Apply(W, H);
    if (L == FLeft && T == FTop && W == FWidth && H == FHeight)
        return;
    const bool resized = W != FWidth || H != FHeight;
    bool showing = FParent && FVisible;
    // The old rectangle is invalidated with the old bounds and the new one with the new bounds, so
    // both the uncovered and the covered parts of the parent repaint.
    if (showing)
        Invalidate();
    FLeft = L;
    FTop = T;
    FWidth = W;
    FHeight = H;
    if (showing)
        Invalidate();
    // The parent realigns even on a move, because AlignControls orders aligned siblings by their
    // positions.
    RequestAlign();
    // OnResize fires only for a size change, never for a move alone, and not during loading.
    if (resized && !IsLoadingInChain())
        Resize();
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::SetConstraints(TSizeConstraints* V)
{
    // Copies from V unless V is this control's own object, then enforces the limits on the current
    // size.
    if (V != FConstraints.get())
        FConstraints->Assign(V);
    ApplyConstraints();
}

void TControl::ApplyConstraints()
{
    int w = FWidth, h = FHeight;
    FConstraints->Apply(w, h);
    if (w != FWidth || h != FHeight)
        SetBounds(FLeft, FTop, w, h);
}

void TControl::SetAlign(TAlign V)
{
    if (V == FAlign)
        return;
    FAlign = V;
    // Edge and client alignments reset the anchors to kDefaultAnchors; alNone and alCustom keep
    // them.
    if (V == alTop || V == alBottom || V == alLeft || V == alRight || V == alClient)
        FAnchors = kDefaultAnchors;
    RequestAlign();
}

// Computes V*M/D: the ratio D/M is taken first, V is divided by it, and 0.5 is added before
// truncation, which rounds non-negative values to nearest. Results past the int range are clamped.
// Example: V=100, M=144, D=96 gives 100/0.666...+0.5 = 150.5, so 150. Zero stays 0.
int ScaleForDpi(int V, int M, int D)
{
    const double ratio = static_cast<double>(static_cast<long double>(D) / M);
    const long double v = static_cast<long double>(V) / ratio + 0.5L;
    if (v >= static_cast<long double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<long double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(v));
}

// Only the font's Size is scaled.
void ScaleFontForDpi(TFont& Font, int M, int D) { Font.SetSize(ScaleForDpi(Font.Size(), M, D)); }

// The fields are set directly: a bounds change would run the parent's alignment and this
// control's anchors on a tree only partly scaled.
void TControl::ChangeScale(int M, int D)
{
    // Constraints scale like sizes; a zero constraint (no limit) stays zero.
    TSizeConstraints& c = *FConstraints;
    for (int* v : {&c.MinWidth, &c.MinHeight, &c.MaxWidth, &c.MaxHeight})
        *v = ScaleForDpi(*v, M, D);
    // The edges are scaled, not the sizes, so that controls that meet still meet: each
    // rounded on its own, a picture's height and the top of the one below it left a
    // line of the form between them (the body figure at its waist at 144 DPI).
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Scales the start and the end, and takes the size as their difference; the sums are done in
    // long long and clamped to int. Example at M=3, D=2: a control at 1 with size 1 gets start 2,
    // end 3, size 1, and a neighbour starting at 2 also becomes 3. Scaling the size alone would
    // give size 2 and an overlap.
    const auto scaled = [&](int& Start, int& Size) {
        const int end = ScaleForDpi(static_cast<int>(std::clamp(static_cast<long long>(Start) + Size, lo, hi)), M, D);
        Start = ScaleForDpi(Start, M, D);
        Size = static_cast<int>(std::clamp(static_cast<long long>(end) - Start, lo, hi));
    };
    scaled(FLeft, FWidth);
    scaled(FTop, FHeight);
    // Without a parent (a form) there is no font to follow: the font is the control's own.
    if (!FParentFont || !FParent)
        ScaleFontForDpi(*FFont, M, D);
}

// AdjustSize runs only when AutoSize is turned on, not when it is turned off.
void TControl::SetAutoSize(bool V)
{
    if (V != FAutoSize) {
        FAutoSize = V;
        if (V)
            AdjustSize();
    }
}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->Realign();
}

// Invalidate does nothing while FVisible is false, so the old area is invalidated before hiding
// and the new one after showing. CM_VISIBLECHANGED carries the new state in WParam.
void TControl::SetVisible(bool V)
{
    if (V == FVisible)
        return;
    if (FVisible)
        Invalidate();
    FVisible = V;
    Perform(CM_VISIBLECHANGED, V, 0);
    if (V)
        Invalidate();
    RequestAlign();
}

// Requires every control up the chain to be visible; this version answers false for a control with
// no parent.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool V)
{
    if (V == FEnabled)
        return;
    FEnabled = V;
    Perform(CM_ENABLEDCHANGED, 0, 0);
    Invalidate();
}

void TControl::SetText(const std::string& V)
{
    if (V == FText)
        return;
    FText = V;
    Perform(CM_TEXTCHANGED, 0, 0);
}

// Setting a color explicitly ends inheritance from the parent.
void TControl::SetColor(TColor V)
{
    if (V == FColor)
        return;
    FColor = V;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
    Invalidate();
}

void TControl::SetParentColor(bool V)
{
    if (V == FParentColor)
        return;
    FParentColor = V;
    if (V)
        ParentColorChanged();
}

// Copies the parent's color directly rather than through SetColor, which would clear FParentColor.
void TControl::ParentColorChanged()
{
    if (FParentColor && FParent) {
        FColor = FParent->Color();
        Invalidate();
    }
}

void TControl::SetParentFont(bool V)
{
    if (V == FParentFont)
        return;
    FParentFont = V;
    // As a parent's font change: controls that keep a font of their own in step with the
    // parent's (a face's caption font) hear of it too.
    if (V)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// FSettingParentFont tells FontOnChange that this Assign comes from the parent, so ParentFont
// stays on.
void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    FSettingParentFont = true;
    FFont->Assign(FParent->Font());
    FSettingParentFont = false;
    FontChanged();
}

// Any font change not made by ParentFontChanged makes the font the control's own.
void TControl::FontOnChange(TObject*)
{
    if (!FSettingParentFont)
        FParentFont = false;
    FontChanged();
}

// CM_FONTCHANGED goes out first, so a windowed control passes the change to its children before
// the size and repaint.
void TControl::FontChanged()
{
    Perform(CM_FONTCHANGED, 0, 0);
    if (FAutoSize)
        AdjustSize();
    Invalidate();
}

// The font is stored only when it is not inherited; the color only when it is the control's own
// and not the default.
bool TControl::IsFontStored() const { return !FParentFont; }
bool TControl::IsColorStored() const { return !FParentColor && FColor != FDefaultColor; }

// With ParentShowHint and a parent, the answer comes live from the parent chain; otherwise
// FShowHint is used.
bool TControl::ShowHint() const { return FParentShowHint && FParent ? FParent->ShowHint() : FShowHint; }

// Setting ShowHint explicitly stops following the parent.
void TControl::SetShowHint(bool V)
{
    FShowHint = V;
    FParentShowHint = false;
}

// The parent's current value is also copied into FShowHint, which ShowHint uses once the control
// has no parent.
void TControl::SetParentShowHint(bool V)
{
    FParentShowHint = V;
    if (V && FParent)
        FShowHint = FParent->ShowHint();
}

// The old action stops notifying this control, and null drops the link. Once made, the link is
// reused for later actions.
void TControl::SetAction(TBasicAction* V)
{
    if (V == FAction)
        return;
    if (FAction)
        FAction->RemoveFreeNotification(this);
    FAction = V;
    if (!V) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) {
        // The class from GetActionLinkClass is used only when it derives from TControlActionLink
        // and can be created without arguments; otherwise a plain TControlActionLink is made, so
        // the static_cast below holds.
        TClass c = GetActionLinkClass();
        TObject* made = c && c->InheritsFrom(TControlActionLink::StaticClass()) && c->PlainCreator()
            ? c->PlainCreator()()
            : Create<TControlActionLink>();
        FActionLink.reset(static_cast<TControlActionLink*>(made));
        FActionLink->AssignClient(this);
        // From now on, changes to the action are applied in full (CheckDefaults false).
        FActionLink->OnChange = [this](TObject* Sender) { ActionChange(Sender, false); };
    }
    FActionLink->SetAction(V);
    V->FreeNotification(this);
    // A reference resolved while the form is read keeps what the form stored.
    ActionChange(V, IsLoadingInChain());
}

// Null when there is no link or the linked action is not a TAction.
TAction* TControl::LinkedAction() const { return FActionLink ? As<TAction>(FActionLink->Action()) : nullptr; }

// Caption, Enabled, Hint and Visible are written only when no TAction is linked or they differ
// from its values, so loading takes them from the action.
bool TControl::IsCaptionStored() const { return !LinkedAction() || LinkedAction()->Caption() != FText; }
bool TControl::IsEnabledStored() const { return !LinkedAction() || LinkedAction()->Enabled() != FEnabled; }
bool TControl::IsHintStored() const { return !LinkedAction() || LinkedAction()->Hint() != FHint; }
bool TControl::IsVisibleStored() const { return !LinkedAction() || LinkedAction()->Visible() != FVisible; }

TClass TControl::GetActionLinkClass() const { return TControlActionLink::StaticClass(); }

// With CheckDefaults, a value comes from the action only while the control still holds its default
// (empty caption or hint, enabled, visible), so values read from the form win. Example: a stored
// caption 'Open' is kept, while an empty one becomes the action's caption. Senders that are not a
// TAction are ignored.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults)
{
    auto* a = As<TAction>(Sender);
    if (!a)
        return;
    if (!CheckDefaults || FText.empty())
        SetCaption(a->Caption());
    if (!CheckDefaults || FEnabled)
        SetEnabled(a->Enabled());
    if (!CheckDefaults || FHint.empty())
        SetHint(a->Hint());
    if (!CheckDefaults || FVisible)
        SetVisible(a->Visible());
}

void TControl::SetGestureManager(TGestureManager* V)
{
    if (FGestureManager == V)
        return;
    if (FGestureManager)
        FGestureManager->RemoveFreeNotification(this);
    FGestureManager = V;
    if (V)
        V->FreeNotification(this);
}

// Registering for free notification lets Notification clear FPopupMenu when the menu is destroyed.
void TControl::SetPopupMenu(TPopupMenu* V)
{
    FPopupMenu = V;
    if (V)
        V->FreeNotification(this);
}

// LParam holds screen coordinates; (-1,-1) marks a keyboard request, which is treated as the
// client origin. The order is OnContextPopup, then this control's popup menu, then the parent with
// the same unchanged message, so the nearest ancestor with a menu shows it.
void TControl::ContextMenu(TMessage& M)
{
    const TPoint at {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    const bool keyboard = at.X == -1 && at.Y == -1;
    const TPoint local = keyboard ? TPoint {0, 0} : ScreenToClient(at);
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, local, handled);
    if (handled) {
        M.Result = 1;
    } else if (FPopupMenu) {
        FPopupMenu->SetPopupComponent(this);
        const TPoint screen = ClientToScreen(local);
        FPopupMenu->Popup(screen.X, screen.Y);
        M.Result = 1;
    } else if (FParent) {
        M.Result = FParent->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
    }
}

void TControl::SetTouch(TTouchManager* V) { FTouch->Assign(V); }

void TControl::SetControlState(uint32_t Flag, bool On)
{
    if (On)
        FControlState |= Flag;
    else
        FControlState &= ~Flag;
}

// Dispatches synchronously through WindowProc and answers the message's Result, which starts at 0.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m {Msg, WParam, LParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::WndProc(TMessage& M)
{
    // Mouse messages go first to the hint system, then the designer may take them. A disabled
    // control still gets WM_MOUSEMOVE, so hints and pointer-over tracking follow it, but it gets
    // no presses.
    if (IsMouseMsg(M.Msg)) {
        if (TApplicationHints* h = ApplicationHints())
            h->MouseMessage(this, M.Msg, {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
        if (ComponentState().Contains(csDesigning))
            if (TCustomForm* f = GetParentForm(this); f && f->Designer() && f->Designer()->IsDesignMsg(this, M))
                return;
        if (!FEnabled && M.Msg != WM_MOUSEMOVE)
            return;
        SetMouseControl(this);
        // An active drag can consume the message before the control's own handling.
        if (TDragControl::Route(this, M))
            return;
        HandleMouse(M);
        return;
    }
    switch (M.Msg) {
    case CM_MOUSEENTER: MouseEnter(); return;
    case CM_MOUSELEAVE: MouseLeave(); return;
    // LParam names the control that keeps the mode. Any other control ends its drag and releases
    // its capture; the press and click state is cleared in every case.
    case CM_CANCELMODE:
        if (TDragControl::Source() == this && reinterpret_cast<TControl*>(M.LParam) != this)
            TDragControl::Finish(false);
        if (CaptureControl == this && reinterpret_cast<TControl*>(M.LParam) != this)
            SetMouseCapture(false);
        SetControlState(csLButtonDown | csClicked, false);
        return;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    case CM_TEXTCHANGED: TextChanged(); return;
    case WM_CONTEXTMENU: ContextMenu(M); return;
    default: DefaultHandler(M);
    }
}

void TControl::HandleMouse(TMessage& M)
{
    int x = GET_X_LPARAM(M.LParam), y = GET_Y_LPARAM(M.LParam);
    TShiftState shift = KeysToShiftState(M.WParam);
    switch (M.Msg) {
    case WM_MOUSEMOVE:
        if (FGesture)
            FGesture->Move(ClientToScreen({x, y}));
        MouseMove(shift, x, y);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Without csDoubleClicks, a double-click message acts as a plain press.
        bool dbl = M.Msg == WM_LBUTTONDBLCLK && (FControlStyle & csDoubleClicks);
        // An automatic drag starts with no code; the press still arrives, and a release
        // before the threshold is a click.
        if (FDragMode == dmAutomatic && !ComponentState().Contains(csDesigning))
            BeginDrag(false);
        if (FControlStyle & csCaptureMouse)
            SetMouseCapture(true);
        if (FControlStyle & csClickEvents)
            SetControlState(csClicked, true);
        SetControlState(csLButtonDown, true);
        // A gesture is tracked from the press only when something can use it: a gesture manager or
        // an OnGesture handler.
        if (FGestureManager || OnGesture) {
            if (!FGesture)
                FGesture = std::make_unique<TGestureRecognizer>();
            FGesture->Start(ClientToScreen({x, y}));
        }
        // DblClick fires before MouseDown, whose shift state then carries ssDouble.
        if (dbl)
            DblClick();
        MouseDown(mbLeft, shift | (dbl ? TShiftState(ssDouble) : TShiftState(0)), x, y);
        return;
    }
    case WM_LBUTTONUP: {
        SetControlState(csLButtonDown, false);
        // csClicked is cleared on every release, so a click needs a press on this control first. A
        // recognized gesture replaces the click, and a release outside the client rectangle gives
        // neither.
        bool clicked = FControlState & csClicked;
        SetControlState(csClicked, false);
        if (CaptureControl == this)
            SetMouseCapture(false);
        int gesture = FGesture && FGesture->Tracking() ? FGesture->Finish(ClientToScreen({x, y})) : 0;
        if (gesture) {
            TGestureEventInfo info {gesture, {x, y}, TGestureRecognizer::SwipeDistance()};
            DoGesture(info);
        } else if (clicked && ClientRect().Contains({x, y})) {
            Click();
        }
        MouseUp(mbLeft, shift, x, y);
        return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift, x, y); return;
    case WM_RBUTTONUP: {
        MouseUp(mbRight, shift, x, y);
        const TPoint s = ClientToScreen({x, y});
        // The context menu follows the release, with the point converted to screen coordinates as
        // ContextMenu expects.
        Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y));
        return;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift, x, y); return;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); return;
    default: return;
    }
}

// Answers true once a control on the chain takes the gesture. A bound action is executed. A
// binding without an action, or this control's own OnGesture, goes to OnGesture and counts as
// handled whatever the handler sets. An ancestor's OnGesture without a binding is never called,
// and the walk stops at the first control whose touch options do not pass through.
bool TControl::DoGesture(const TGestureEventInfo& Info)
{
    // A control without a binding passes the gesture to its parent, as its touch options
    // let it.
    for (TControl* c = this; c; c = c->FTouch->ParentPassthrough() ? c->FParent : nullptr) {
        TBasicAction* action = nullptr;
        bool bound = c->FGestureManager && c->FGestureManager->FindGesture(c, Info.GestureID, action);
        if (bound && action) {
            action->Execute();
            return true;
        }
        if (bound || (c == this && c->OnGesture)) {
            bool handled = false;
            if (c->OnGesture)
                c->OnGesture(c, Info, handled);
            return true;
        }
    }
    return false;
}

void TControl::BeginDrag(bool Immediate, int Threshold) { TDragControl::Begin(this, Immediate, Threshold); }

// True only while this control is the source of an active drag.
bool TControl::Dragging() const { return TDragControl::Source() == this && TDragControl::Active(); }

void TControl::EndDrag(bool Drop)
{
    if (TDragControl::Source() == this)
        TDragControl::Finish(Drop);
}

void TControl::DoStartDrag(TObject*& DragObject)
{
    if (OnStartDrag)
        OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Only a control that handles OnDragOver takes drops; its handler may still refuse.
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y)
{
    if (OnEndDrag)
        OnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject)
{
    if (OnStartDock)
        OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y)
{
    if (OnEndDock)
        OnEndDock(this, Target, X, Y);
}

// Only a dock-kind control whose parent is a dock site has a host.
TWinControl* TControl::HostDockSite() const
{
    return FDragKind == dkDock && FParent && FParent->FDockSite ? FParent : nullptr;
}

bool TControl::ManualDock(TWinControl* NewDockSite, TAlign Align, const TRect* ScreenRect)
{
    if (!NewDockSite)
        return false;
    // Without ScreenRect, the control docks from its current screen position, sized to its
    // undocked width and height.
    const TPoint at = ScreenRect ? ScreenRect->TopLeft() : ClientToScreen({0, 0});
    return TDockSites::Dock(this, NewDockSite, Align, TRect::Bounds(at.X, at.Y, UndockWidth(), UndockHeight()));
}

bool TControl::ManualFloat(const TRect& ScreenRect) { return TDockSites::Float(this, ScreenRect); }

// The handler answers first; an undecided answer (maDefault) goes to the parent, with the point
// converted into the parent's client coordinates.
TMouseActivate TControl::MouseActivate(TMouseButton Button, TShiftState Shift, int X, int Y, int HitTest)
{
    TMouseActivate answer = maDefault;
    if (OnMouseActivate)
        OnMouseActivate(this, Button, Shift, X, Y, HitTest, answer);
    if (answer == maDefault && FParent) {
        const TPoint p = ClientToParent({X, Y}, FParent);
        answer = FParent->MouseActivate(Button, Shift, p.X, p.Y, HitTest);
    }
    return answer;
}

void TControl::MouseDown(TMouseButton B, TShiftState S, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, B, S, X, Y);
}

void TControl::MouseUp(TMouseButton B, TShiftState S, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, B, S, X, Y);
}

void TControl::MouseMove(TShiftState S, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, S, X, Y);
}

void TControl::MouseEnter()
{
    SetControlState(csMouseInside, true);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    SetControlState(csMouseInside, false);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// OnClick takes precedence; the action runs only when no handler is set.
void TControl::Click()
{
    if (OnClick)
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// Marks this control's bounds, which are in the parent's client coordinates, for repaint in the
// parent's window. Nothing happens without a parent window or while hidden.
void TControl::Invalidate()
{
    if (FParent && FParent->HandleAllocated() && FVisible) {
        TRect r = BoundsRect();
        InvalidateRect(FParent->FHandle, &r, true);
    }
}

// Paints the parent's window at once if it has invalid parts.
void TControl::Update()
{
    if (FParent && FParent->HandleAllocated())
        UpdateWindow(FParent->FHandle);
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

// FControls order is painting and hit-test order, so moving the control to the end puts it above
// its siblings; its window, if any, is raised too.
void TControl::BringToFront()
{
    if (!FParent) {
        // A top-level window goes above the others, and the active window with them.
        if (auto* w = As<TWinControl>(this); w && w->HandleAllocated())
            SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    auto& v = FParent->FControls;
    std::erase(v, this);
    v.push_back(this);
    if (auto* w = As<TWinControl>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Invalidate();
}

// Moving to the front of FControls makes the control paint first and be hit last.
void TControl::SendToBack()
{
    if (!FParent)
        return;
    auto& v = FParent->FControls;
    std::erase(v, this);
    v.insert(v.begin(), this);
    if (auto* w = As<TWinControl>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Invalidate();
}

// Adds each control's Left and Top going up the chain; a parentless control's Left and Top are
// taken as its screen position.
TPoint TControl::ClientToScreen(TPoint P) const
{
    TPoint o {FLeft, FTop};
    if (!FParent)
        return {P.X + o.X, P.Y + o.Y};
    return FParent->ClientToScreen({P.X + o.X, P.Y + o.Y});
}

// Inverse of ClientToScreen, using the screen position of the client origin.
TPoint TControl::ScreenToClient(TPoint P) const
{
    TPoint s = ClientToScreen({0, 0});
    return {P.X - s.X, P.Y - s.Y};
}

// With a null Target, answers screen coordinates.
TPoint TControl::ClientToParent(TPoint P, const TWinControl* Target) const
{
    TPoint s = ClientToScreen(P);
    return Target ? Target->ScreenToClient(s) : s;
}

bool TControl::MouseCapture() const { return CaptureControl == this; }

// The window capture goes to this control's own window or, for a graphic control, to its parent's
// window, which routes the mouse messages back through IsControlMouseMsg. Releasing clears the
// pointer before ReleaseCapture, so a resulting WM_CAPTURECHANGED finds nothing to clear.
void TControl::SetMouseCapture(bool V)
{
    if (V == MouseCapture())
        return;
    if (V) {
        CaptureControl = this;
        auto* w = As<TWinControl>(this);
        TWinControl* holder = w ? w : FParent;
        if (holder && holder->HandleAllocated())
            SetCapture(holder->FHandle);
    } else {
        CaptureControl = nullptr;
        ReleaseCapture();
    }
}

TCustomForm* TControl::ParentForm() const { return GetParentForm(this); }

// ---------------------------------------------------------------------------------
// TWinControl

void TWinControl::DeclareProperties(TClassBuilder<TWinControl>& P)
{
    P.Boolean("DoubleBuffered", &TWinControl::FDoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Boolean("TabStop", &TWinControl::FTabStop, &TWinControl::SetTabStop).Default(false);
    P.Event("OnEnter", &TWinControl::OnEnter);
    P.Event("OnExit", &TWinControl::OnExit);
    P.Event("OnKeyDown", &TWinControl::OnKeyDown, nullptr, "TKeyEvent");
    P.Event("OnKeyUp", &TWinControl::OnKeyUp, nullptr, "TKeyEvent");
    P.Event("OnKeyPress", &TWinControl::OnKeyPress, nullptr, "TKeyPressEvent");
}

// A padding change realigns the children.
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FPadding(std::make_unique<TPadding>())
{
    FPadding->OnChange = [this](TObject*) { Realign(); };
}

// Freeing a child unlinks it from FControls through RemoveControl, which is what ends the loop;
// the children go before the window.
TWinControl::~TWinControl()
{
    TDockSites::Unregister(this);
    while (!FControls.empty())
        Free(FControls.back());
    DestroyWnd();
}

void TWinControl::BeforeDestruction()
{
    TDockSites::Unregister(this);
    TControl::BeforeDestruction();
    // Children go first, while this whole control still exists to hear about it.
    while (!FControls.empty())
        Free(FControls.back());
    DestroyWnd();
}

// A window counts only when it has a window procedure; the control pointer is the one CreateWnd
// stored in GWLP_USERDATA.
TWinControl* TWinControl::FindControl(HWND Wnd)
{
    if (!Wnd || GetWindowLongPtr(Wnd, GWLP_WNDPROC) == 0)
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
}

// Creates the window on first use. CreateParams asks the parent's Handle, so windows are created
// up the chain first; a child window with no parent window stays 0.
HWND TWinControl::Handle()
{
    if (!FHandle)
        CreateWnd();
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& P)
{
    P.Caption = FText;
    // WS_VISIBLE is not set here; CreateWnd shows the window after its children's windows exist.
    P.Style = WS_CHILD | WS_CLIPSIBLINGS | (FTabStop ? WS_TABSTOP : 0);
    if (!FEnabled)
        P.Style |= WS_DISABLED;
    P.X = FLeft;
    P.Y = FTop;
    P.Width = FWidth;
    P.Height = FHeight;
    P.WndParent = FParent ? FParent->Handle() : 0;
    P.WinClassName = ClassName();
}

void TWinControl::CreateWnd()
{
    TCreateParams p;
    CreateParams(p);
    if ((p.Style & WS_CHILD) && !p.WndParent)
        return;  // a windowed child gets its window once it has a parent with one
    HWND h = CreateWindowEx(p.ExStyle, p.WinClassName, p.Caption, p.Style & ~WS_VISIBLE, p.X, p.Y, p.Width, p.Height,
                            p.WndParent, nullptr);
    // The control pointer is stored before the window procedure is switched, so StdWndProc finds
    // its control on the first message it receives.
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::StdWndProc));
    FHandle = h;
    // Child windows take their z-order from the control list.
    CreateChildHandles();
    // Shown last, once the children's windows exist, and without activating.
    if ((p.Style & WS_CHILD) && FVisible)
        ShowWindow(h, SW_SHOWNOACTIVATE);
}

// Walks FControls in order, raising each existing window to the top, so the last in the list ends
// topmost; missing windows are created.
void TWinControl::CreateChildHandles()
{
    for (TControl* c : FControls)
        if (auto* w = As<TWinControl>(c)) {
            if (w->FHandle)
                SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            else
                w->CreateWnd();
        }
}

void TWinControl::DestroyWnd()
{
    if (!FHandle)
        return;
    HWND h = FHandle;
    DestroyWindow(h);  // WM_NCDESTROY clears FHandle of this and every windowed child
    FHandle = 0;
}

// Messages for a window without a control go to DefWindowProc. WM_NCDESTROY clears FHandle,
// unlinks the window from its control and is not forwarded.
LRESULT TWinControl::StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* c = reinterpret_cast<TWinControl*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
    if (!c)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY) {
        if (c->FHandle == Wnd)
            c->FHandle = 0;
        SetWindowLongPtr(Wnd, GWLP_USERDATA, 0);
        return 0;
    }
    TMessage m {Msg, WParam, LParam, 0};
    c->WindowProc(m);
    return m.Result;
}

void TWinControl::DefaultHandler(TMessage& M)
{
    if (FHandle)
        M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
}

// Adds C at the end of FControls, above its siblings. A windowed child gets a tab position from
// its stored order and, when this control has a window, is reparented or given its own window.
// Font and color inheritance waits for Loaded while loading.
void TWinControl::InsertControl(TControl* C)
{
    C->FParent = this;
    FControls.push_back(C);
    if (auto* w = As<TWinControl>(C)) {
        UpdateTabOrderOnInsert(w);
        if (FHandle) {
            if (w->FHandle)
                dcs::SetParent(w->FHandle, FHandle);
            else
                w->CreateWnd();
        }
    }
    if (!IsLoadingInChain()) {
        if (C->FParentFont)
            C->ParentFontChanged();
        if (C->FParentColor)
            C->ParentColorChanged();
    }
    C->Invalidate();
    Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(C), 1);
}

// Order matters here. The child's area is invalidated while it still has this parent, the form is
// told before the child's window goes, and the pointers to the child are cleared before it leaves
// FControls and loses FParent.
void TWinControl::RemoveControl(TControl* C)
{
    if (C->FParent != this)
        return;
    C->Invalidate();
    if (auto* w = As<TWinControl>(C)) {
        std::erase(FTabList, w);
        if (TCustomForm* f = GetParentForm(this))
            f->ControlRemoving(w);
        w->DestroyWnd();
    }
    if (CaptureControl == C)
        C->SetMouseCapture(false);
    if (MouseControl == C)
        MouseControl = nullptr;
    std::erase(FControls, C);
    C->FParent = nullptr;
    Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(C), 0);
}

// Dock sites are registered with TDockSites; the destructor unregisters them too.
void TWinControl::SetDockSite(bool V)
{
    if (V == FDockSite)
        return;
    FDockSite = V;
    if (V)
        TDockSites::Register(this);
    else
        TDockSites::Unregister(this);
}

void TWinControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)
{
    if (OnGetSiteInfo)
        OnGetSiteInfo(this, Client, InfluenceRect, MousePos, CanDock);
}

// Unlike dragging, docking is accepted by default: the answer is true unless OnDockOver refuses.
void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    Accept = true;
    if (OnDockOver)
        OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y)
{
    if (OnDockDrop)
        OnDockDrop(this, Source, X, Y);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client)
{
    bool allow = true;
    if (OnUnDock)
        OnUnDock(this, Client, NewTarget, allow);
    return allow;
}

// The child goes at its stored tab order if that index lies within the current list, and at the
// end otherwise. Example: stored 1 into [A, B, C] gives [A, child, B, C]; a stored -1 or 5
// appends.
void TWinControl::UpdateTabOrderOnInsert(TWinControl* Child)
{
    std::erase(FTabList, Child);
    int want = Child->FStoredTabOrder;
    if (want >= 0 && want < int(FTabList.size()))
        FTabList.insert(FTabList.begin() + want, Child);
    else
        FTabList.push_back(Child);
}

// The live position in the parent's tab list, or -1 when absent; without a parent, the stored
// order.
int TWinControl::TabOrder() const
{
    if (!FParent)
        return FStoredTabOrder;
    auto& v = FParent->FTabList;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : int(it - v.begin());
}

// The value is kept for a later insert. With a parent it is clamped into the list, so -1 moves the
// control first and a large value moves it last.
void TWinControl::SetTabOrder(int V)
{
    FStoredTabOrder = V;
    if (!FParent)
        return;
    auto& v = FParent->FTabList;
    std::erase(v, this);
    V = std::clamp(V, 0, int(v.size()));
    v.insert(v.begin() + V, this);
}

// Depth first: each control is followed by its own descendants' tab order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

// Every control from this one up to the root must be visible and enabled; the window need not
// exist.
bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Inside a form, the form decides focus; otherwise the window is created if needed and focused.
void TWinControl::SetFocus()
{
    if (TCustomForm* f = GetParentForm(this))
        f->FocusControl(this);
    else if (CanFocus())
        dcs::SetFocus(Handle());
}

// Searches the flattened tab list cyclically, starting after Cur. If Cur is not in the list, the
// search begins at the first entry going forward or the last going backward. Cur itself is
// considered only on the last step, so it can be found again when nothing else qualifies. Example:
// n=3, Cur at 1, forward: 2, 0, then 1.
TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop, bool CheckParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    int n = int(list.size());
    auto it = std::find(list.begin(), list.end(), Cur);
    int start = it == list.end() ? (GoForward ? n - 1 : 0) : int(it - list.begin());
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[size_t(i)];
        if (c == Cur && step < n - 1)
            continue;
        if ((!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop)
{
    // Tab stops are looked for in the whole tree below; any control only among the
    // control's siblings.
    if (TWinControl* next = FindNextControl(Cur, GoForward, CheckTabStop, !CheckTabStop))
        next->SetFocus();
}

// P is in this control's client coordinates. The list is walked from the last entry, so the
// topmost visible hit wins.
TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls) const
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!AllowWinControls && As<TWinControl>(c))
            continue;
        if (c->Visible() && (AllowDisabled || c->Enabled()) && c->BoundsRect().Contains(P))
            return c;
    }
    return nullptr;
}

// The same message goes to each child in list order until one sets a nonzero Result; later
// children are not asked.
void TWinControl::Broadcast(TMessage& M)
{
    for (size_t i = 0; i < FControls.size(); ++i) {
        FControls[i]->WindowProc(M);
        if (M.Result)
            return;
    }
}

void TWinControl::SetParentBackground(bool V)
{
    if (V)
        FControlStyle |= csParentBackground;
    else
        FControlStyle &= ~csParentBackground;
    Invalidate();
}

// The window is moved first, then the children are anchored against the old size and realigned,
// then the parent realigns around the new bounds.
void TWinControl::SetBounds(int L, int T, int W, int H)
{
    int oldW = FWidth, oldH = FHeight;
    W = std::max(W, 0);
    H = std::max(H, 0);
    Constraints()->Apply(W, H);
    if (L == FLeft && T == FTop && W == FWidth && H == FHeight)
        return;
    FLeft = L;
    FTop = T;
    FWidth = W;
    FHeight = H;
    if (FHandle)
        SetWindowPos(FHandle, 0, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    const bool resized = oldW != FWidth || oldH != FHeight;
    if (resized) {
        AnchorChildren(oldW, oldH);
        Realign();
    }
    RequestAlign();
    if (resized && !IsLoadingInChain())
        Resize();
}

// Only alNone children follow anchors. Example: width 200 to 250 gives dw 50; a child anchored
// right only moves from Left 150 to 200, and a child anchored left and right grows 50 wider.
void TWinControl::AnchorChildren(int OldW, int OldH)
{
    if (OldW == 0 && OldH == 0)
        return;  // nothing was laid out yet
    int dw = FWidth - OldW, dh = FHeight - OldH;
    // Holds off realignment while the children move.
    DisableAlign();
    for (TControl* c : FControls) {
        if (c->FAlign != alNone)
            continue;
        TAnchors a = c->FAnchors;
        int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
        if (a & (1u << akRight)) {
            if (a & (1u << akLeft))
                w += dw;
            else
                l += dw;
        }
        if (a & (1u << akBottom)) {
            if (a & (1u << akTop))
                h += dh;
            else
                t += dh;
        }
        c->SetBounds(l, t, w, h);
    }
    --FAlignLevel;
}

// A realign requested while alignment was disabled runs when the last level is released.
void TWinControl::EnableAlign()
{
    if (--FAlignLevel == 0 && FAlignPending)
        Realign();
}

// Requests made while alignment is disabled, already running or loading only set FAlignPending.
// The area passed on is the client rectangle after AdjustClientRect, shrunk by the padding.
void TWinControl::Realign()
{
    if (FAlignLevel > 0 || (FControlState & csAligning) || IsLoadingInChain()) {
        FAlignPending = true;
        return;
    }
    FAlignPending = false;
    SetControlState(csAligning, true);
    TRect r = ClientRect();
    AdjustClientRect(r);
    r = {r.Left + FPadding->Left(), r.Top + FPadding->Top(), r.Right - FPadding->Right(),
         r.Bottom - FPadding->Bottom()};
    AlignControls(nullptr, r);
    SetControlState(csAligning, false);
}

// Places controls in the fixed order top, bottom, left, right, client, each step shrinking R, so
// top and bottom bars span the full width and side bars take the height left between them.
// Example: client 300x200 with a 30-high top bar and a 50-wide left bar: the top bar goes to 0,0
// at 300x30, the left bar to 0,30 at 50x170, and a client control fills 50,30 at 250x170.
void TWinControl::AlignControls(TControl*, TRect& R)
{
    auto place = [&](TAlign A) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->FAlign == A && c->FVisible)
                list.push_back(c);
        // Controls keep the order of their positions along the edge they hug.
        std::stable_sort(list.begin(), list.end(), [A](TControl* x, TControl* y) {
            switch (A) {
            case alTop: return x->FTop < y->FTop;
            // Bottom and right sort by far edge, largest first, so the control nearest that edge
            // is placed first; equal keys keep their FControls order.
            case alBottom: return x->FTop + x->FHeight > y->FTop + y->FHeight;
            case alLeft: return x->FLeft < y->FLeft;
            case alRight: return x->FLeft + x->FWidth > y->FLeft + y->FWidth;
            default: return false;
            }
        });
        for (TControl* c : list) {
            switch (A) {
            case alTop:
                c->SetBounds(R.Left, R.Top, R.Width(), c->FHeight);
                R.Top += c->FHeight;
                break;
            case alBottom:
                c->SetBounds(R.Left, R.Bottom - c->FHeight, R.Width(), c->FHeight);
                R.Bottom -= c->FHeight;
                break;
            case alLeft:
                c->SetBounds(R.Left, R.Top, c->FWidth, R.Height());
                R.Left += c->FWidth;
                break;
            case alRight:
                c->SetBounds(R.Right - c->FWidth, R.Top, c->FWidth, R.Height());
                R.Right -= c->FWidth;
                break;
            case alClient: c->SetBounds(R.Left, R.Top, R.Width(), R.Height()); break;
            default: break;
            }
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
        place(a);
}

// Own fields and padding are scaled first, the window is moved to the scaled bounds directly, then
// the children are scaled, with one Realign at the end once the whole subtree is done.
void TWinControl::ChangeScale(int M, int D)
{
    TControl::ChangeScale(M, D);
    FPadding->Scale(M, D);
    if (FHandle)
        SetWindowPos(FHandle, 0, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    for (TControl* c : FControls)
        c->ChangeScale(M, D);
    Realign();
}

// Tab order is applied again now that all siblings are inserted, since an insert during loading
// may have found fewer positions than the order names; the Realign runs the layout deferred during
// loading.
void TWinControl::Loaded()
{
    TControl::Loaded();
    if (FStoredTabOrder >= 0 && FParent)
        SetTabOrder(FStoredTabOrder);
    Realign();
}

// Only child windows are shown or hidden here, and showing does not activate.
void TWinControl::SetVisible(bool V)
{
    if (V == Visible())
        return;
    TControl::SetVisible(V);
    if (FHandle && FParent)
        ShowWindow(FHandle, V ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// The window's enabled state follows the control's.
void TWinControl::SetEnabled(bool V)
{
    TControl::SetEnabled(V);
    if (FHandle)
        EnableWindow(FHandle, V);
}

// A windowed control repaints its whole window rather than a rectangle in its parent; without a
// window, nothing happens.
void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr, true);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (TControl* c : FControls)
        if (c->Owner() == Root)
            Proc(c);
}

// A graphic child holding the capture gets every mouse message of this window; with no capture at
// all, the enabled child under the point does. The point is moved into that child's coordinates.
// When the capture belongs elsewhere or no child is hit, false lets this control handle the
// message itself.
bool TWinControl::IsControlMouseMsg(TMessage& M)
{
    TControl* target = nullptr;
    TPoint p {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    // A window that holds the capture keeps its messages: a press on it that is released
    // over one of its graphic children must still end (and release the capture) here.
    if (CaptureControl && CaptureControl->FParent == this && !As<TWinControl>(CaptureControl))
        target = CaptureControl;
    else if (!CaptureControl)
        target = ControlAtPos(p, false);
    if (!target)
        return false;
    TMessage m {M.Msg, M.WParam, MAKELPARAM(p.X - target->FLeft, p.Y - target->FTop), 0};
    target->WindowProc(m);
    M.Result = m.Result;
    return true;
}

void TWinControl::WndProc(TMessage& M)
{
    if (IsMouseMsg(M.Msg)) {
        if (IsControlMouseMsg(M))
            return;
        TControl::WndProc(M);
        return;
    }
    switch (M.Msg) {
    case WM_PAINT: PaintHandler(); return;
    case WM_ERASEBKGND: {
        // Erasing draws only inside a composition; Result is 1 either way and DefWindowProc is not
        // called.
        if (cairo_t* cr = CurrentPaintContext()) {
            TCanvas canvas(cr);
            TRect r;
            GetClientRect(FHandle, r);
            EraseBackground(canvas, r);
        }
        M.Result = 1;
        return;
    }
    case WM_MOUSELEAVE:
        // The pointer left this window, so the tracked control is cleared if it is this window or
        // one of its graphic children.
        if (MouseControl == this || (MouseControl && MouseControl->FParent == this && !As<TWinControl>(MouseControl)))
            SetMouseControl(nullptr);
        return;
    case WM_CAPTURECHANGED:
        // LParam is the window taking the capture. When this window or one of its children loses
        // it to another window, the pointer is cleared without ReleaseCapture, and a drag started
        // by the capturing control is cancelled.
        if (CaptureControl && (CaptureControl == this || CaptureControl->FParent == this) &&
            static_cast<HWND>(M.LParam) != FHandle) {
            // A drag cannot go on without the mouse (which is not taken back from the
            // new holder).
            const bool dragging = TDragControl::Source() == CaptureControl;
            CaptureControl = nullptr;
            if (dragging)
                TDragControl::Finish(false);
        }
        return;
    case WM_SETFOCUS:
        if (TCustomForm* f = GetParentForm(this))
            f->SetFocusedControl(this);
        return;
    case WM_KILLFOCUS: return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (TApplicationHints* h = ApplicationHints())
            h->CancelHint();
        WPARAM key = M.WParam;
        if (key == VK_ESCAPE && TDragControl::Active()) {
            TDragControl::Finish(false);
            M.Result = 1;
            return;
        }
        // Tab, the arrows, Enter and Escape are the form's dialog keys unless the control
        // asks for that kind of key itself: Tab by "want tab", the arrows by "want
        // arrows", Enter and Escape by "want all keys". A dialog key the form takes never
        // reaches the control's own key handling.
        const LRESULT want = key == VK_TAB ? DLGC_WANTTAB
            : (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) ? DLGC_WANTARROWS
            : (key == VK_RETURN || key == VK_ESCAPE)                                ? DLGC_WANTALLKEYS
                                                                                    : 0;
        if (want && !(Perform(WM_GETDLGCODE, 0, 0) & want))
            if (TCustomForm* f = GetParentForm(this); f && f->Perform(CM_DIALOGKEY, key, 0) != 0) {
                M.Result = 1;
                return;
            }
        TShiftState shift = KeyboardShiftState();
        // DoKeyDown answers true when OnKeyDown set Key to 0. An unconsumed context-menu key opens
        // the menu as a keyboard request at (-1,-1).
        if (!DoKeyDown(key, shift) && key == VK_APPS)
            Perform(WM_CONTEXTMENU, WPARAM(FHandle), MAKELPARAM(-1, -1));
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WPARAM key = M.WParam;
        KeyUp(key, KeyboardShiftState());
        return;
    }
    case WM_CHAR: {
        char ch = static_cast<char>(M.WParam);
        KeyPress(ch);
        // KeyPress may change or clear the character. A nonzero character the control does not
        // want as text goes to the form as a dialog character, with WParam in 0..255.
        if (ch && !(Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)))
            if (TCustomForm* f = GetParentForm(this))
                M.Result = f->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(ch), 0);
        return;
    }
    case WM_SYSCHAR:
        // System characters always go to the form as dialog characters.
        if (TCustomForm* f = GetParentForm(this))
            M.Result = f->Perform(CM_DIALOGCHAR, M.WParam, 0);
        return;
    // The base answer wants no special keys, so Tab, the arrows, Enter and Escape go to the form
    // unless a descendant answers otherwise.
    case WM_GETDLGCODE: M.Result = 0; return;
    case WM_MOUSEACTIVATE: {
        // The control under the press answers first (a graphic child of this window, or
        // this control), then its parents; undecided, the window's default.
        const TPoint at = ScreenToClient(GetCursorPos());
        TControl* c = ControlAtPos(at, false);
        const TPoint local = c ? TPoint {at.X - c->Left(), at.Y - c->Top()} : at;
        // LParam carries the mouse message in its high word and the hit-test code in its low word.
        const UINT msg = UINT(M.LParam >> 16 & 0xFFFF);
        const TMouseButton button = msg == WM_RBUTTONDOWN ? mbRight : msg == WM_MBUTTONDOWN ? mbMiddle : mbLeft;
        const TShiftState shift = KeyboardShiftState() |
            (button == mbLeft        ? ssLeft
                 : button == mbRight ? ssRight
                                     : ssMiddle);
        switch ((c ? c : this)->MouseActivate(button, shift, local.X, local.Y, int(M.LParam & 0xFFFF))) {
        case maActivate: M.Result = MA_ACTIVATE; return;
        case maActivateAndEat: M.Result = MA_ACTIVATEANDEAT; return;
        case maNoActivate: M.Result = MA_NOACTIVATE; return;
        case maNoActivateAndEat: M.Result = MA_NOACTIVATEANDEAT; return;
        default:
            // The parents were asked already: the top-level window's own answer.
            M.Result = FHandle ? DefWindowProc(GetAncestorRoot(FHandle), M.Msg, M.WParam, M.LParam) : MA_ACTIVATE;
            return;
        }
    }
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_DIALOGCHAR:
    case CM_DIALOGKEY:
    case CM_CANCELMODE:
        // Cancel mode is handled by this control first; then all three messages pass to the
        // children until one answers nonzero.
        if (M.Msg == CM_CANCELMODE)
            TControl::WndProc(M);
        Broadcast(M);
        return;
    case CM_TEXTCHANGED:
        // A window made before its caption was set (a form shown by code) shows it too.
        if (FHandle && GetWindowText(FHandle) != FText)
            SetWindowText(FHandle, FText);
        TControl::WndProc(M);
        return;
    // Each child that follows its parent's font re-reads this control's font.
    case CM_FONTCHANGED:
        for (TControl* c : FControls)
            c->Perform(CM_PARENTFONTCHANGED, 0, 0);
        return;
    case CM_COLORCHANGED:
        for (TControl* c : FControls)
            c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        return;
    case WM_WINDOWPOSCHANGED: {
        // The window was moved or sized from outside (the desktop, a subclass).
        auto* wp = reinterpret_cast<const WINDOWPOS*>(M.LParam);
        // The SetWindowPos inside SetBounds brings this message back with matching values, so the
        // comparison ends the round trip.
        if (wp->x != FLeft || wp->y != FTop || wp->cx != FWidth || wp->cy != FHeight)
            SetBounds(wp->x, wp->y, wp->cx, wp->cy);
        DefaultHandler(M);
        return;
    }
    default: TControl::WndProc(M);
    }
}

// A handler that sets Key to 0 consumes the key.
bool TWinControl::DoKeyDown(WPARAM& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    return Key == 0;
}

void TWinControl::KeyPress(char& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::KeyUp(WPARAM& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

// With csOpaque the control paints everything itself. With csParentBackground inside a parent
// nothing is filled, so the parent's pixels, which the compositor painted first, stay.
void TWinControl::EraseBackground(TCanvas& Canvas, const TRect& R)
{
    if (FControlStyle & csOpaque)
        return;
    TColor c = FColor;
    if ((FControlStyle & csParentBackground) && FParent)
        return;  // the parent's background shows through
    Canvas.Brush.Color = c;
    Canvas.FillRect(R);
}

// Drawing happens only while the compositor's context is set: the window paints itself, then its
// graphic children over it.
void TWinControl::PaintHandler()
{
    PAINTSTRUCT ps;
    BeginPaint(FHandle, ps);
    if (cairo_t* cr = CurrentPaintContext()) {
        TCanvas canvas(cr);
        canvas.Font()->Assign(Font());
        PaintWindow(canvas);
        PaintControls(canvas, ps.rcPaint);
    }
    EndPaint(FHandle, ps);
}

// Handles graphic children only, since windowed ones are separate nodes in the compositor. Each
// child is clipped to the part of its bounds inside R and translated to draw from its own origin,
// and the context travels in LParam. R and the bounds share this control's client coordinates.
void TWinControl::PaintControls(TCanvas& Canvas, const TRect& R)
{
    cairo_t* cr = Canvas.Handle();
    for (TControl* c : FControls) {
        if (As<TWinControl>(c) || !c->FVisible)
            continue;
        TRect b = c->BoundsRect();
        TRect area = b.Intersect(R);
        if (area.IsEmpty())
            continue;
        cairo_save(cr);
        cairo_rectangle(cr, area.Left, area.Top, area.Width(), area.Height());
        cairo_clip(cr);
        cairo_translate(cr, b.Left, b.Top);
        c->Perform(WM_PAINT, 0, reinterpret_cast<LPARAM>(cr));
        cairo_restore(cr);
    }
}

// ---------------------------------------------------------------------------------
// TGraphicControl, TCustomControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;

// The context comes in LParam from PaintControls, already clipped and translated to this control.
void TGraphicControl::WndProc(TMessage& M)
{
    if (M.Msg == WM_PAINT) {
        TCanvas canvas(reinterpret_cast<cairo_t*>(M.LParam));
        canvas.Font()->Assign(Font());
        PaintOn(FCanvas, canvas, [this] { Paint(); });
        return;
    }
    TControl::WndProc(M);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Paint runs on the canvas PaintHandler built for the window, through the same PaintOn step a
// graphic control uses.
void TCustomControl::PaintWindow(TCanvas& Canvas)
{
    PaintOn(FCanvas, Canvas, [this] { Paint(); });
}

}  // namespace dcs
