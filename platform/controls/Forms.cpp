#include "platform/controls/Forms.h"

#include "platform/classes/Resources.h"
#include "platform/win/Application.h"
#include "platform/win/PlatformFacts.h"

#include <cairo.h>

#include <algorithm>

namespace dcs {

namespace {

TPresenter* CurrentPresenter = nullptr;
constexpr UINT CM_RELEASE = CM_BASE + 40;

const TEnumInfo kBorderStyles {"TFormBorderStyle",
                               {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
const TEnumInfo kBorderIcons {"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
const TEnumInfo kPositions {"TPosition",
                            {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                             "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};

// GetDC of any window of a form draws on the form's backbuffer.
HBITMAP FormSurface(HWND Wnd)
{
    auto* f = As<TCustomForm>(TWinControl::FindControl(GetAncestorRoot(Wnd)));
    return f ? f->Backbuffer().Bitmap() : nullptr;
}

const bool kSurfaceProviderSet = [] {
    SetWindowSurfaceProvider(&FormSurface);
    return true;
}();

}  // namespace

void SetPresenter(TPresenter* P)
{
    CurrentPresenter = P;
    SetWindowObserver(P);
}

TPresenter* GetPresenter() { return CurrentPresenter; }

// ---------------------------------------------------------------------------------
// TCustomForm

void TCustomForm::DeclareProperties(TClassBuilder<TCustomForm>& P)
{
    P.Component("ActiveControl", &TCustomForm::FActiveControl, &TCustomForm::SetActiveControl);
    P.Set("BorderIcons", "TBorderIcons", kBorderIcons, &TCustomForm::FBorderIcons, &TCustomForm::SetBorderIcons)
        .Default(kDefaultBorderIcons);
    P.Enum("BorderStyle", kBorderStyles, &TCustomForm::FBorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    P.String("Caption", &TControl::Caption, &TControl::SetCaption);
    P.Integer("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight);
    P.Integer("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth);
    // Forms list their constraints among their own properties.
    P.Object("Constraints", &TControl::Constraints, &TControl::SetConstraints).InThisClassOrder();
    P.Object("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon);
    P.Boolean("KeyPreview", &TCustomForm::FKeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    P.Boolean("OldCreateOrder", &TCustomForm::FOldCreateOrder, &TCustomForm::SetOldCreateOrder).Default(false);
    P.Integer("PixelsPerInch", &TCustomForm::FPixelsPerInch, &TCustomForm::SetPixelsPerInch).Default(96);
    P.Enum("Position", kPositions, &TCustomForm::FPosition, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
    // A window is made hidden and stored either way: its Visible = False stays in the
    // stored windows, and a stored True is not lost.
    P.Inherited("Visible").NoDefault();
    P.Event("OnClose", &TCustomForm::OnClose, nullptr, "TCloseEvent");
    P.Event("OnCloseQuery", &TCustomForm::OnCloseQuery, nullptr, "TCloseQueryEvent");
    P.Event("OnCreate", &TCustomForm::OnCreate);
    P.Event("OnDestroy", &TCustomForm::OnDestroy);
    P.Event("OnHide", &TCustomForm::OnHide);
    P.Event("OnPaint", &TCustomForm::OnPaint);
    P.Event("OnShow", &TCustomForm::OnShow);
}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), FIcon(std::make_unique<TIcon>())
{
    FIcon->OnChange = [this](TObject*) {
        if (CurrentPresenter && FHandle)
            CurrentPresenter->IconChanged(this);
    };
    SetVisibleFlagOnly(false);
    SetDefaultColor(clBtnFace);
    FControlStyle |= csAcceptsControls;
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
    Screen()->FForms.push_back(this);
}

TCustomForm::~TCustomForm()
{
    if (TScreen* s = Screen()) {
        std::erase(s->FForms, this);
        if (s->FMainForm == this)
            s->FMainForm = nullptr;
    }
}

void TCustomForm::LeaveScreenList() { std::erase(Screen()->FForms, this); }

void TCustomForm::AfterConstruction()
{
    TWinControl::AfterConstruction();
    InitComponentFromResource(this);
    HandleNeeded();
    DoCreate();
}

void TCustomForm::BeforeDestruction()
{
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            if (Application)
                Application->HandleException(this);
        }
    }
    if (FModal)
        FModalResult = mrCancel;
    TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

// Scaled once everything is read and before anything is loaded, so the components'
// Loaded (a resizer recording the layout, auto-sized controls measuring their text)
// sees the layout at the screen's resolution.
void TCustomForm::ReadState(TReader& Reader)
{
    TWinControl::ReadState(Reader);
    const int screen = Screen()->PixelsPerInch();
    if (FPixelsPerInch <= 0 || screen <= 0 || FPixelsPerInch == screen)
        return;
    int to = screen;
    // Enlarged only as far as the work area holds the window. A resizer shrinks an
    // oversized window's controls and their fonts back, but not what the controls scaled
    // of their own (a tab strip, a heading's font), which would then crowd the shrunk
    // layout: a 1024 x 600 screen at 144 DPI cut the headings off.
    const TRect work = GetWorkArea();
    if (screen > FPixelsPerInch && FWidth > 0 && FHeight > 0 && !work.IsEmpty()) {
        const long long fit = std::min(static_cast<long long>(FPixelsPerInch) * work.Width() / FWidth,
                                       static_cast<long long>(FPixelsPerInch) * work.Height() / FHeight);
        to = static_cast<int>(std::clamp<long long>(fit, FPixelsPerInch, screen));
    }
    if (to != FPixelsPerInch)
        ChangeScale(to, FPixelsPerInch);
    FPixelsPerInch = to;
}

void TCustomForm::ChangeScale(int M, int D)
{
    // The window's size scales as a size: where it lies on the screen does not scale.
    const int left = FLeft, top = FTop, width = FWidth, height = FHeight;
    TWinControl::ChangeScale(M, D);
    FLeft = left;
    FTop = top;
    FWidth = ScaleForDpi(width, M, D);
    FHeight = ScaleForDpi(height, M, D);
    if (FHandle)
        SetWindowPos(FHandle, 0, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    if (FActiveControl && FActiveControl->Owner() != this && FActiveControl->Owner() != Owner())
        FActiveControl = nullptr;
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FActiveControl)
        FActiveControl = nullptr;
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    if (Root == this)
        for (int i = 0; i < ComponentCount(); ++i)
            if (!Components(i)->HasParent())
                Proc(Components(i));
    TWinControl::GetChildren(Proc, Root);
}

void TCustomForm::CreateParams(TCreateParams& P)
{
    TWinControl::CreateParams(P);
    P.WndParent = 0;
    P.Style = WS_CLIPCHILDREN;
    // The title-bar buttons follow BorderIcons, within what the border style allows:
    // dialogs and tool windows offer at most the system menu (their close button).
    TBorderIcons icons = FBorderIcons;
    switch (FBorderStyle) {
    case bsNone:
        P.Style |= WS_POPUP;
        icons = 0;
        break;
    case bsSingle: P.Style |= WS_CAPTION; break;
    case bsSizeable: P.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        P.Style |= WS_CAPTION;
        P.ExStyle |= WS_EX_DLGMODALFRAME;
        icons &= 1u << biSystemMenu | 1u << biHelp;
        break;
    case bsToolWindow:
        P.Style |= WS_CAPTION;
        P.ExStyle |= WS_EX_TOOLWINDOW;
        icons &= 1u << biSystemMenu;
        break;
    case bsSizeToolWin:
        P.Style |= WS_CAPTION | WS_THICKFRAME;
        P.ExStyle |= WS_EX_TOOLWINDOW;
        icons &= 1u << biSystemMenu;
        break;
    }
    if (icons & 1u << biSystemMenu)
        P.Style |= WS_SYSMENU;
    if (icons & 1u << biMinimize)
        P.Style |= WS_MINIMIZEBOX;
    if (icons & 1u << biMaximize)
        P.Style |= WS_MAXIMIZEBOX;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle V)
{
    FBorderStyle = V;
    UpdateFrameStyle();
}

void TCustomForm::SetBorderIcons(TBorderIcons V)
{
    FBorderIcons = V;
    UpdateFrameStyle();
}

void TCustomForm::UpdateFrameStyle()
{
    if (!FHandle)
        return;
    TCreateParams p;
    CreateParams(p);
    constexpr DWORD frame = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    constexpr DWORD frameEx = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
    const DWORD style = DWORD(GetWindowLongPtr(FHandle, GWL_STYLE));
    const DWORD ex = DWORD(GetWindowLongPtr(FHandle, GWL_EXSTYLE));
    SetWindowLongPtr(FHandle, GWL_STYLE, LONG_PTR((style & ~frame) | (p.Style & frame)));
    SetWindowLongPtr(FHandle, GWL_EXSTYLE, LONG_PTR((ex & ~frameEx) | (p.ExStyle & frameEx)));
}

void TCustomForm::SetActiveControl(TWinControl* V)
{
    if (V == FActiveControl)
        return;
    if (V && GetParentForm(V) != this && !IsLoadingInChain())
        throw EInvalidOperation("Invalid active control");
    if (Visible() && V && !IsLoadingInChain())
        FocusControl(V);
    else
        FActiveControl = V;
}

void TCustomForm::FocusControl(TWinControl* Control)
{
    if (!Control || !Control->CanFocus() || !Visible()) {
        if (Control && !Visible())
            FActiveControl = Control;
        return;
    }
    dcs::SetFocus(Control->Handle());
}

void TCustomForm::SetFocusedControl(TWinControl* Control)
{
    if (Control == FActiveControl && Control && Control->Focused())
        return;
    TWinControl* old = FActiveControl;
    FActiveControl = Control;
    if (old && old != Control)
        old->Perform(CM_EXIT, 0, 0);
    if (Control && old != Control)
        Control->Perform(CM_ENTER, 0, 0);
}

void TCustomForm::ControlRemoving(TWinControl* Control)
{
    if (FActiveControl == Control ||
        (FActiveControl && Control->FHandle && IsChild(Control->FHandle, FActiveControl->FHandle)))
        FActiveControl = nullptr;
}

void TCustomForm::PlaceOnFirstShow()
{
    if (FPlaced)
        return;
    FPlaced = true;
    TRect area {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const TCustomForm* over = nullptr;
    if (FPosition == poOwnerFormCenter)
        over = As<TCustomForm>(Owner());
    else if (FPosition == poMainFormCenter)
        over = Screen()->MainForm() != this ? Screen()->MainForm() : nullptr;
    if (over)
        area = over->BoundsRect();
    else if (FPosition != poScreenCenter && FPosition != poDesktopCenter && FPosition != poOwnerFormCenter &&
             FPosition != poMainFormCenter)
        return;
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::SetVisible(bool V)
{
    if (V && Visible() && FHandle) {
        // Shown again while it shows (perhaps behind another window, or minimised): it
        // comes to the front with the focus.
        if (IsIconic(FHandle))
            ShowWindow(FHandle, SW_RESTORE);
        BringToFront();
        SetActiveWindow(FHandle);
        FocusActiveControl();
        return;
    }
    if (V == Visible())
        return;
    if (V) {
        PlaceOnFirstShow();
        SetVisibleFlagOnly(true);
        HWND h = Handle();
        ShowWindow(h, SW_SHOW);
        SetActiveWindow(h);
        FocusActiveControl();
        DoShow();
    } else {
        SetVisibleFlagOnly(false);
        if (FHandle) {
            if (GetActiveWindow() == FHandle)
                SetActiveWindow(0);
            ShowWindow(FHandle, SW_HIDE);
        }
        DoHide();
    }
}

void TCustomForm::FocusActiveControl()
{
    TWinControl* focus = FActiveControl;
    if (!focus || !focus->CanFocus())
        focus = FindNextControl(nullptr, true, true, false);
    if (focus)
        FocusControl(focus);
}

void TCustomForm::TakeKeyboard()
{
    // Keys go to the focused window, so the focus must follow the activation, which the
    // desktop moves as well as the program. A disabled window (under a modal one) leaves
    // the keyboard where the modal window has it, and a window that never activates of
    // its own has no keys to take.
    if (!Visible() || !IsWindowEnabled(FHandle) || (GetWindowLongPtr(FHandle, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
        return;
    auto here = [this] {
        HWND f = GetFocus();
        return f && GetAncestorRoot(f) == FHandle;
    };
    if (here())
        return;
    FocusActiveControl();
    // Nothing here takes the focus: keys then go to the active window itself rather than
    // to a control of the window left behind.
    if (!here())
        dcs::SetFocus(0);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

bool TCustomForm::CloseQuery()
{
    bool can = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close()
{
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Screen()->MainForm() == this) {
        if (Application)
            Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: ShowWindow(Handle(), SW_MINIMIZE); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || FModal)
        throw EInvalidOperation("Cannot make a visible window modal");
    std::vector<HWND> disabled;
    EnumWindows([&](HWND h) {
        if (h != Handle() && GetWindowThreadProcessId(h, nullptr) == GetWindowThreadProcessId(Handle(), nullptr) &&
            IsWindowEnabled(h) && IsWindowVisible(h)) {
            EnableWindow(h, false);
            disabled.push_back(h);
        }
        return true;
    });
    HWND previousActive = GetActiveWindow();
    FModal = true;
    FModalResult = mrNone;
    auto restore = [&] {
        FModal = false;
        for (HWND h : disabled)
            EnableWindow(h, true);
        if (IsWindow(previousActive))
            SetActiveWindow(previousActive);
    };
    try {
        Show();
        auto done = [this] {
            if (FModalResult == mrNone)
                return false;
            // Closing through OnClose may still refuse.
            if (!CloseQuery()) {
                FModalResult = mrNone;
                return false;
            }
            TCloseAction action = caHide;
            DoClose(action);
            if (action == caNone) {
                FModalResult = mrNone;
                return false;
            }
            return true;
        };
        if (Application) {
            Application->ModalLoop(done);
        } else {
            while (!done()) {
                TMsg m;
                if (PeekMessage(m, true)) {
                    if (m.message == WM_QUIT) {
                        PostQuitMessage(int(m.wParam));
                        break;
                    }
                    DispatchMessage(m);
                } else {
                    WaitMessage();
                }
            }
        }
        Hide();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return FModalResult;
}

void TCustomForm::PaintNow()
{
    if (!FHandle)
        return;
    if (FBackbuffer.Resize(FWidth, FHeight))
        InvalidateRect(FHandle, nullptr, true);
    TRect dirty = ComposeWindowTree(FHandle, FBackbuffer.Surface());
    if (!dirty.IsEmpty() && CurrentPresenter)
        CurrentPresenter->Present(this, dirty);
}

void TCustomForm::PaintWindow(TCanvas& Canvas)
{
    if (!OnPaint)
        return;
    PaintOn(FCanvas, Canvas, [this] { OnPaint(this); });
}

void TCustomForm::WndProc(TMessage& M)
{
    switch (M.Msg) {
    case WM_PAINT:
        // Sent by the compositor for the form itself; posted (or sent by UpdateWindow)
        // to start a repaint of the whole tree.
        if (CurrentPaintContext())
            TWinControl::WndProc(M);
        else
            PaintNow();
        return;
    case WM_CLOSE: Close(); return;
    case CM_RELEASE: Free(this); return;
    case WM_ACTIVATE:
        if (M.WParam)
            TakeKeyboard();
        TWinControl::WndProc(M);
        return;
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(M.LParam);
        if (Constraints()->MinWidth > 0)
            mmi->ptMinTrackSize.X = Constraints()->MinWidth;
        if (Constraints()->MinHeight > 0)
            mmi->ptMinTrackSize.Y = Constraints()->MinHeight;
        if (Constraints()->MaxWidth > 0)
            mmi->ptMaxTrackSize.X = Constraints()->MaxWidth;
        if (Constraints()->MaxHeight > 0)
            mmi->ptMaxTrackSize.Y = Constraints()->MaxHeight;
        return;
    }
    case CM_DIALOGKEY: {
        // Tab and Shift+Tab walk the tab stops of the whole window (those on hidden
        // pages cannot take the focus and are passed over); an arrow moves to the next
        // control among the focused one's siblings. Enter and Escape go to the buttons.
        WPARAM key = M.WParam;
        if (GetKeyState(int(VK_MENU)) < 0) {
            TWinControl::WndProc(M);
            return;
        }
        if (key == VK_TAB && GetKeyState(int(VK_CONTROL)) >= 0) {
            SelectNext(FActiveControl, GetKeyState(int(VK_SHIFT)) >= 0, true);
            M.Result = 1;
            return;
        }
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
            if (FActiveControl && FActiveControl->Parent())
                FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
            M.Result = 1;
            return;
        }
        TWinControl::WndProc(M);
        return;
    }
    default: TWinControl::WndProc(M);
    }
}

// ---------------------------------------------------------------------------------
// TScreen

TScreen* Screen()
{
    static TScreen* s = new TScreen(nullptr);  // lives as long as the program
    return s;
}

TCustomForm* TScreen::ActiveForm() const
{
    for (TCustomForm* f : FForms)
        if (f->HandleAllocated() && f->Handle() == GetActiveWindow())
            return f;
    return nullptr;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
TRect TScreen::WorkAreaRect() const { return GetWorkArea(); }
int TScreen::PixelsPerInch() const { return PlatformFacts().DpiX; }

namespace {

int ScreenDpi()
{
    const int dpi = Screen()->PixelsPerInch();
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int ScaleToScreen(int V) { return ScaleForDpi(V, ScreenDpi(), 96); }

void ScaleFontToScreen(TFont& Font) { ScaleFontForDpi(Font, ScreenDpi(), 96); }

}  // namespace dcs
