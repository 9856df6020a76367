#include "platform/controls/Dialogs.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/Forms.h"

#include <algorithm>

namespace dcs {

namespace {

TMessageBoxHook& Hook()
{
    static TMessageBoxHook h;
    return h;
}

}  // namespace

void SetMessageBoxHook(TMessageBoxHook H) { Hook() = std::move(H); }

int MessageBoxW(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type)
{
    if (Hook())
        return Hook()(Owner, Text, Caption, Type);
    struct TChoice {
        TBitBtnKind Kind;
        TModalResult Result;
        int Answer;
    };
    std::vector<TChoice> buttons;
    switch (Type & 0x0F) {
    case MB_OKCANCEL: buttons = {{bkOK, mrOk, IDOK}, {bkCancel, mrCancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{bkYes, mrYes, IDYES}, {bkNo, mrNo, IDNO}}; break;
    default: buttons = {{bkOK, mrOk, IDOK}}; break;
    }
    TOwned<TForm> box(Create<TForm>(nullptr));
    box->SetCaption(Caption);
    box->SetBorderStyle(bsDialog);
    // Its text, margins and buttons are at the screen's resolution, as the windows it
    // speaks for are.
    ScaleFontToScreen(*box->Font());
    const int margin = ScaleToScreen(16), bw = ScaleToScreen(75), bh = ScaleToScreen(25), gap = ScaleToScreen(8),
              below = ScaleToScreen(12);
    auto* label = Create<TLabel>(box.get());
    label->SetCaption(Text);
    label->SetBounds(margin, margin, 0, 0);
    label->SetParent(box.get());
    int rowW = int(buttons.size()) * bw + int(buttons.size() - 1) * gap;
    // Wide enough for the title too, beside the icon and buttons a window manager puts in
    // the title bar: a narrow box showed "E..." for "ERROR".
    TOwned<TLabel> title(Create<TLabel>(nullptr));
    ScaleFontToScreen(*title->Font());
    title->SetCaption(Caption);
    const int titleW = title->Width() * 3 / 2 + ScaleToScreen(120);
    int w = std::max({label->Width() + 2 * margin, rowW + 2 * margin, titleW});
    int h = label->Height() + 2 * margin + bh + below;
    box->SetBounds(0, 0, w, h);
    int x = (w - rowW) / 2;
    for (const auto& b : buttons) {
        auto* btn = Create<TBitBtn>(box.get());
        btn->SetKind(b.Kind);
        // A box with one button closes on Escape too.
        if (buttons.size() == 1)
            btn->SetCancel(true);
        btn->SetBounds(x, h - below - bh, bw, bh);
        btn->SetParent(box.get());
        x += bw + gap;
    }
    TWinControl* over = TWinControl::FindControl(GetAncestorRoot(Owner));
    // Without an owner the box still stays above the program's window that is active
    // (or its main window) on the desktop; it is modal over all of them either way.
    HWND above = over ? over->Handle() : GetActiveWindow();
    if (!above || !IsWindowVisible(above))
        if (TCustomForm* main = Screen()->MainForm(); main && main->HandleAllocated() && main->Visible())
            above = main->Handle();
    if (above && IsWindowVisible(above))
        SetWindowLongPtr(box->Handle(), GWLP_HWNDPARENT, LONG_PTR(above));
    if (over) {
        TRect r = over->BoundsRect();
        box->SetBounds(r.Left + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, w, h);
        box->SetPosition(poDesigned);
    } else {
        box->SetPosition(poScreenCenter);
    }
    TModalResult r = box->ShowModal();
    for (const auto& b : buttons)
        if (b.Result == r)
            return b.Answer;
    return buttons.size() == 1 ? IDOK : IDCANCEL;
}

void UseMessageBoxForExceptions()
{
    if (Application)
        Application->SetShowExceptionProc(
            [](const std::string& Message) { MessageBoxW(0, Message, "Error", MB_OK | MB_ICONERROR); });
}

}  // namespace dcs
