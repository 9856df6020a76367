/*
 * Implements a label, a list box and a push button on the control framework. Each one declares its
 * streamed properties, sets a default size in its constructor, handles some mouse, key and dialog
 * messages before passing the rest to its base class, and paints itself on its canvas. The label
 * keeps a pointer to a focus control, which is cleared through free notification. The list box
 * keeps a selection and a top row over a string list, and the list's change handler keeps the
 * selection in range. The button turns mouse, key and accelerator input into Click, which can also
 * set the parent form's modal result.
 */
#include "platform/controls/StdCtrls.h"

#include "platform/classes/Streaming.h"
#include "platform/controls/Forms.h"

#include <algorithm>

namespace dcs {

const TEnumInfo& AlignmentInfo()
{
    // The names follow the declared order of the TAlignment values.
    static const TEnumInfo info {"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    return info;
}

// ---------------------------------------------------------------------------------
// TLabel

void TLabel::DeclareProperties(TClassBuilder<TLabel>& P)
{
    P.Inherited("AutoSize").Default(true);
    P.Inherited("ParentColor").Default(true);
    P.Enum("Alignment", AlignmentInfo(), &TLabel::FAlignment, &TLabel::SetAlignment).Default(taLeftJustify);
    P.String("Caption", &TControl::Caption, &TControl::SetCaption);
    P.Component("FocusControl", &TLabel::FFocusControl, &TLabel::SetFocusControl);
    P.Boolean("Transparent", &TLabel::FTransparent, &TLabel::SetTransparent).Default(false);
}

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FWidth = 65;
    FHeight = 17;
    SetParentColor(true);
    SetAutoSize(true);
}

void TLabel::SetAlignment(TAlignment V)
{
    FAlignment = V;
    Invalidate();
}

void TLabel::SetTransparent(bool V)
{
    FTransparent = V;
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* V)
{
    // The old target's free notification is dropped before switching. Registering on the new
    // target lets Notification clear the pointer when that control is freed.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = V;
    if (V)
        V->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    // Clearing the pointer here keeps WndProc from reaching a freed focus control.
    if (Operation == TOperation::opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TLabel::WndProc(TMessage& M)
{
    // A dialog character that matches the caption's accelerator moves focus to FocusControl and
    // marks the message handled with Result 1. Other dialog characters are not passed to the base
    // class either.
    if (M.Msg == CM_DIALOGCHAR) {
        if (FFocusControl && Enabled() && IsAccel(static_cast<char>(M.WParam), Caption()) &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            M.Result = 1;
        }
        return;
    }
    TGraphicControl::WndProc(M);
}

void TLabel::TextChanged()
{
    if (AutoSize())
        AdjustSize();
    Invalidate();
}

void TLabel::AdjustSize()
{
    if (IsLoadingInChain() || !AutoSize())
        return;
    // Measuring happens on a separate canvas that carries a copy of the label's font, so no
    // painting is needed.
    TCanvas measure;
    measure.Font()->Assign(Font());
    std::string text = StripHotkey(Caption());
    int w = measure.TextWidth(text.empty() ? " " : text);
    int h = measure.TextHeight(text);
    // For an empty caption the width ends at 0, while the height still comes from TextHeight of
    // the empty string.
    if (text.empty())
        w = 0;
    SetBounds(FLeft, FTop, w, h);
}

void TLabel::Paint()
{
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    // A transparent label skips the fill and leaves the parent's surface showing. bsClear then
    // stops the text from drawing its own background box.
    if (!FTransparent) {
        c.Brush.Color = FColor;
        c.FillRect(r);
    }
    c.Brush.Style = bsClear;
    if (!Enabled())
        c.Font()->SetColor(clGrayText);
    std::string text = StripHotkey(Caption());
    int w = c.TextWidth(text);
    // With a client width of 100 and a text width of 30, taCenter gives x = 35 and taRightJustify
    // gives x = 70.
    int x = FAlignment == taLeftJustify ? 0 : FAlignment == taCenter ? (r.Width() - w) / 2 : r.Width() - w;
    c.TextRect(r, x, 0, text);
}

// ---------------------------------------------------------------------------------
// TListBox

void TListBox::DeclareProperties(TClassBuilder<TListBox>& P)
{
    // Made a tab stop, and written either way (stored windows hold TabStop = True).
    P.Inherited("TabStop").NoDefault();
    P.Integer("ItemHeight", &TListBox::FItemHeight, &TListBox::SetItemHeight).Default(16);
    P.Object("Items", &TListBox::ItemsObject, &TListBox::SetItems);
}

TListBox::TListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TStrings>())
{
    FItems->OnChange = [this](TObject*) {
        // When the list shrinks below the selected row, the selection becomes -1, so FItemIndex is
        // always -1 or a valid row.
        if (FItemIndex >= FItems->Count())
            FItemIndex = -1;
        Invalidate();
    };
    FWidth = 121;
    FHeight = 97;
    SetTabStop(true);
    SetDefaultColor(clWindow);
}

void TListBox::SetItemIndex(int V)
{
    // Any out-of-range value, such as -2 or Count, becomes -1. An unchanged value returns early,
    // with no scroll and no repaint.
    if (V < 0 || V >= FItems->Count())
        V = -1;
    if (V == FItemIndex)
        return;
    FItemIndex = V;
    ScrollIntoView();
    Invalidate();
}

void TListBox::SetItemHeight(int V)
{
    // Zero and negative heights are ignored, so the divisions by FItemHeight elsewhere in this
    // class never divide by zero.
    if (V > 0 && V != FItemHeight) {
        FItemHeight = V;
        Invalidate();
    }
}

void TListBox::ChangeScale(int M, int D)
{
    TCustomControl::ChangeScale(M, D);
    // The row height is scaled by the same M/D ratio the base class applied to the control.
    SetItemHeight(ScaleForDpi(FItemHeight, M, D));
}

void TListBox::ScrollIntoView()
{
    if (FItemIndex < 0)
        return;
    // At least one row counts as visible. With 5 visible rows, FTopIndex 0 and FItemIndex 7, the
    // top becomes 7 - 5 + 1 = 3, so rows 3 to 7 show.
    int visible = std::max(1, ClientHeight() / FItemHeight);
    if (FItemIndex < FTopIndex)
        FTopIndex = FItemIndex;
    else if (FItemIndex >= FTopIndex + visible)
        FTopIndex = FItemIndex - visible + 1;
}

int TListBox::ItemAtPos(TPoint P) const
{
    if (!ClientRect().Contains(P))
        return -1;
    // With FTopIndex 4, FItemHeight 16 and Y 40, the row is 4 + 40 / 16 = 6. A row past the last
    // item gives -1.
    int i = FTopIndex + P.Y / FItemHeight;
    return i < FItems->Count() ? i : -1;
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        int i = ItemAtPos({X, Y});
        if (i >= 0)
            SetItemIndex(i);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

bool TListBox::DoKeyDown(WPARAM& Key, TShiftState Shift)
{
    // The base class handles the key first; anything it handles never reaches the navigation
    // below.
    if (TCustomControl::DoKeyDown(Key, Shift))
        return true;
    int n = FItems->Count();
    if (n == 0)
        return false;
    // Starting from no selection (-1), both Up and Down select row 0. Page Down with a page of 5
    // selects row 4, or the last row if that comes first.
    int page = std::max(1, ClientHeight() / FItemHeight);
    int i = FItemIndex;
    switch (Key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(n - 1, i + 1); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    case VK_PRIOR: i = std::max(0, i - page); break;
    case VK_NEXT: i = std::min(n - 1, i + page); break;
    default: return false;
    }
    // OnClick fires only when the selection actually changed. A navigation key at either end of
    // the list is still reported as handled.
    if (i != FItemIndex) {
        SetItemIndex(i);
        if (OnClick)
            OnClick(this);
    }
    return true;
}

void TListBox::WndProc(TMessage& M)
{
    if (M.Msg == WM_GETDLGCODE) {
        // The dialog handling is told to deliver arrow keys and characters to the list instead of
        // using them itself.
        M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    if (M.Msg == WM_MOUSEWHEEL) {
        // Each WHEEL_DELTA notch scrolls three rows, and a smaller delta scrolls none. With 20
        // items and 5 visible rows, the top row stays within 0 to 15.
        int delta = GET_WHEEL_DELTA_WPARAM(M.WParam) / WHEEL_DELTA * 3;
        int maxTop = std::max(0, FItems->Count() - std::max(1, ClientHeight() / FItemHeight));
        FTopIndex = std::clamp(FTopIndex - delta, 0, maxTop);
        Invalidate();
        M.Result = 1;
        return;
    }
    TCustomControl::WndProc(M);
}

void TListBox::Paint()
{
    TCanvas& c = *Canvas();
    c.Brush.Color = FColor;
    c.FillRect(ClientRect());
    // Rows are drawn from FTopIndex downward until the items or the client height run out, so the
    // last row may be cut off.
    for (int i = FTopIndex, y = 0; i < FItems->Count() && y < ClientHeight(); ++i, y += FItemHeight) {
        TRect row {0, y, ClientWidth(), y + FItemHeight};
        bool sel = i == FItemIndex;
        c.Brush.Color = sel ? clHighlight : FColor;
        c.FillRect(row);
        c.Font()->SetColor(sel ? clHighlightText : Font()->Color());
        // bsClear keeps the row fill behind the text, and bsSolid is restored for the next row's
        // fill.
        c.Brush.Style = bsClear;
        c.TextRect(row, 2, y, FItems->Strings(i));
        c.Brush.Style = bsSolid;
    }
}

// ---------------------------------------------------------------------------------
// TButton

void TButton::DeclareProperties(TClassBuilder<TButton>& P)
{
    // Made a tab stop, and written either way (stored windows hold TabStop = True).
    P.Inherited("TabStop").NoDefault();
    // Each Stored callback is a virtual that returns true here, so a derived button can leave the
    // property out of the stream.
    P.Boolean("Cancel", &TButton::FCancel, &TButton::SetCancel).Default(false).Stored(&TButton::IsCancelStored);
    P.String("Caption", &TControl::Caption, &TControl::SetCaption).Stored(&TButton::IsCaptionStored);
    P.Boolean("Default", &TButton::FDefault, &TButton::SetDefault).Default(false).Stored(&TButton::IsDefaultStored);
    P.Integer("ModalResult", &TButton::FModalResult, &TButton::SetModalResult, "TModalResult")
        .Default(mrNone)
        .Stored(&TButton::IsModalResultStored);
}

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    FWidth = 75;
    FHeight = 25;
    SetTabStop(true);
    SetDefaultColor(clBtnFace);
}

void TButton::Click()
{
    // For mrNone, or a button with no parent form, only the base Click runs.
    if (FModalResult != mrNone)
        if (TCustomForm* f = GetParentForm(this))
            f->SetModalResult(FModalResult);
    TCustomControl::Click();
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        // FDown gives the button its pressed colour in Paint until a left-button release.
        FDown = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The pressed look is cleared only if MouseDown set it, so a release that started elsewhere
    // causes no repaint.
    if (Button == mbLeft && FDown) {
        FDown = false;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButton::WndProc(TMessage& M)
{
    switch (M.Msg) {
    case CM_DIALOGKEY:
        // Enter clicks the default button or the focused one, and Escape clicks the cancel button.
        // A button for which CanFocus is false ignores both keys.
        if (((M.WParam == VK_RETURN && (FDefault || Focused())) || (M.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
            Click();
            M.Result = 1;
        }
        return;
    case CM_DIALOGCHAR:
        // On an accelerator match, the button takes focus before clicking.
        if (IsAccel(static_cast<char>(M.WParam), Caption()) && CanFocus()) {
            SetFocus();
            Click();
            M.Result = 1;
        }
        return;
    case WM_KEYUP:
        // Space acts on key release, and that key-up is not passed to the base class.
        if (M.WParam == VK_SPACE) {
            Click();
            return;
        }
        break;
    // A result of 0 asks the dialog handling for no special keys.
    case WM_GETDLGCODE: M.Result = 0; return;
    default: break;
    }
    TCustomControl::WndProc(M);
}

void TButton::Paint()
{
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    c.Brush.Color = FDown ? clBtnShadow : FColor;
    // The border is highlighted on the default button and on the focused button, the ones Enter
    // clicks.
    c.Pen.Color = (FDefault || Focused()) ? clHighlight : clBtnShadow;
    c.Rectangle(r);
    std::string text = StripHotkey(Caption());
    c.Brush.Style = bsClear;
    if (!Enabled())
        c.Font()->SetColor(clGrayText);
    int w = c.TextWidth(text), h = c.TextHeight(text);
    // On a 75 by 25 button, text 40 wide and 13 high is drawn at (17, 6).
    c.TextRect(r, (r.Width() - w) / 2, (r.Height() - h) / 2, text);
}

}  // namespace dcs
