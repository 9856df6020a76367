/*
 * Binds the form resizer's seams to the control layer. Wrappers expose a form's components and its
 * window through IResizeComponent, IResizeForm and IResizeWindow, and TPlatformSystem answers
 * desktop questions from the Windows API. ControlLayerSeams builds the three seams when the owner
 * is a TCustomForm. Interception subclasses the form's window with KitWndProc and records the
 * replaced procedure in PreviousProcs. KitWndProc then sends each message to
 * TFormResizer::ResizeWindowProc when a listed kit owns that handle, or straight to the recorded
 * procedure otherwise. The hook path forwards the messages a CWPSTRUCT carries to
 * ResizeHookMessage.
 */
#include "ui/resize/FormResizerAdapter.h"

#include "platform/controls/Forms.h"
#include "platform/win/PlatformFacts.h"
#include "ui/resize/FormResizer.h"

#include <map>
#include <unordered_map>

namespace dcs {

namespace {

// Geometry and font calls go through the TControl view without a check, so they apply only where
// IsControl is true. Text and SetText alone fall back for other components.
class TControlItem : public IResizeComponent {
public:
    // The wrapper keeps the cache that made it, so Component hands out the wrappers of owned
    // components from that same cache.
    explicit TControlItem(TComponent* C, class TItemCache& Cache) : FCache(Cache) { Rebind(C); }
    // A component freed and another made at its address reuse the wrapper.
    void Rebind(TComponent* C)
    {
        FComp = C;
        // As yields null when C is not a TControl, and IsControl reports exactly that.
        FCtl = As<TControl>(C);
    }

    std::string Name() const override { return FComp->Name(); }
    void SetName(const std::string& V) override { FComp->SetName(V); }
    bool IsControl() const override { return FCtl != nullptr; }
    // The control layer has no frames: no component carries a form of its own.
    bool IsFrame() const override { return false; }
    int ComponentCount() const override { return FComp->ComponentCount(); }
    IResizeComponent* Component(int Index) override;
    int Left() const override { return FCtl->Left(); }
    int Top() const override { return FCtl->Top(); }
    int Width() const override { return FCtl->Width(); }
    int Height() const override { return FCtl->Height(); }
    void SetLeft(int V) override { FCtl->SetLeft(V); }
    void SetTop(int V) override { FCtl->SetTop(V); }
    void SetWidth(int V) override { FCtl->SetWidth(V); }
    void SetHeight(int V) override { FCtl->SetHeight(V); }
    int FontSize() const override { return FCtl->Font()->Size(); }
    void SetFontSize(int V) override { FCtl->Font()->SetSize(V); }
    bool ParentFont() const override { return FCtl->ParentFont(); }
    void SetParentFont(bool V) override { FCtl->SetParentFont(V); }
    bool Publishes(std::string_view Property) const override
    {
        // Looks the name up in the class's published property table, so the answer depends on the
        // class and not on the instance's state.
        return FComp->ClassType()->FindProperty(Property) != nullptr;
    }
    std::string Text() const override { return FCtl ? FCtl->Text() : std::string(); }
    void SetText(const std::string& V) override
    {
        if (FCtl)
            FCtl->SetText(V);
    }

private:
    TComponent* FComp = nullptr;
    TControl* FCtl = nullptr;
    // A reference into the owning TFormSeam, so child wrappers live exactly as long as that form
    // seam.
    TItemCache& FCache;
};

// One wrapper per component, made on first use, so a rescale allocates nothing once the
// form's components have been seen.
class TItemCache {
public:
    IResizeComponent* Get(TComponent* C)
    {
        // operator[] inserts an empty slot the first time an address is seen. An existing wrapper
        // is rebound, because the address may now belong to a different component: a component
        // freed and another made at the same address gets the same wrapper, now pointing to the
        // new one.
        auto& slot = FItems[C];
        if (slot)
            slot->Rebind(C);
        else
            slot = std::make_unique<TControlItem>(C, *this);
        return slot.get();
    }

private:
    std::unordered_map<TComponent*, std::unique_ptr<TControlItem>> FItems;
};

// Defined after TItemCache because it needs the cache's complete type. Owned components share the
// form's cache.
IResizeComponent* TControlItem::Component(int Index) { return FCache.Get(FComp->Components(Index)); }

class TFormSeam : public IResizeForm {
public:
    explicit TFormSeam(TCustomForm* F) : FForm(F) {}
    std::string Name() const override { return FForm->Name(); }
    // Components have no published fields here: a component the form owns under that
    // name is what the form's field would refer to.
    bool HasFieldFor(const std::string& ComponentName) const override
    {
        // An empty name never counts, because FindComponent cannot tell unnamed components apart.
        return !ComponentName.empty() && FForm->FindComponent(ComponentName) != nullptr;
    }
    int ComponentCount() const override { return FForm->ComponentCount(); }
    IResizeComponent* Component(int Index) override { return FCache.Get(FForm->Components(Index)); }
    int ClientWidth() const override { return FForm->ClientWidth(); }
    int ClientHeight() const override { return FForm->ClientHeight(); }
    int FontSize() const override { return FForm->Font()->Size(); }
    void SetFontSize(int V) override { FForm->Font()->SetSize(V); }
    TResizeBorder BorderStyle() const override
    {
        // Every border style except dialog and none maps to Other.
        switch (FForm->BorderStyle()) {
        case bsDialog: return TResizeBorder::Dialog;
        case bsNone: return TResizeBorder::None;
        default: return TResizeBorder::Other;
        }
    }
    // Forms have no stored window state here; a maximized window is the state.
    bool WindowStateMaximized() const override { return FForm->HandleAllocated() && IsZoomed(FForm->Handle()); }
    int LayoutDpi() const override { return FForm->PixelsPerInch(); }

private:
    TCustomForm* FForm;
    // Owns every wrapper this form has handed out. A pointer from Component stays valid while the
    // seam lives.
    mutable TItemCache FCache;
};

// Declared ahead so TWindowSeam::Intercept can install its address.
LRESULT KitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Previous procedures of the windows KitWndProc stands in front of. An entry outlives
// the kit when someone subclassed the window after it, so the chain stays whole.
std::map<HWND, WNDPROC>& PreviousProcs()
{
    // A function-local static exists from its first use, whatever order the file-level objects are
    // initialised in.
    static std::map<HWND, WNDPROC> procs;
    return procs;
}

class TWindowSeam : public IResizeWindow {
public:
    explicit TWindowSeam(TCustomForm* F) : FForm(F) {}
    uintptr_t Handle() override
    {
        // Asking the form for Handle makes the window if needed. The handle is remembered in FWnd,
        // which Intercept and CallPrevious rely on, so Handle has to be called before either of
        // them.
        FWnd = FForm->Handle();
        return FWnd;
    }
    void Intercept(bool On) override
    {
        // Does nothing before Handle has been called, or once the window has been destroyed.
        if (!FWnd || !IsWindow(FWnd))
            return;
        auto& procs = PreviousProcs();
        if (On) {
            // SetWindowLongPtr returns the procedure it replaced, and that becomes the one
            // CallPrevious and KitWndProc hand messages on to.
            procs[FWnd] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KitWndProc)));
        } else if (GetWindowLongPtr(FWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&KitWndProc)) {
            SetWindowLongPtr(FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procs[FWnd]));
            procs.erase(FWnd);
        }
    }
    intptr_t CallPrevious(uint32_t Msg, uintptr_t WParam, intptr_t LParam) override
    {
        auto it = PreviousProcs().find(FWnd);
        // CallWindowProc is needed because a stored window procedure value is not always a
        // directly callable address. Without a recorded procedure the message falls to
        // DefWindowProc.
        return it == PreviousProcs().end() ? DefWindowProc(FWnd, Msg, WParam, LParam)
                                           : CallWindowProc(it->second, FWnd, Msg, WParam, LParam);
    }
    TRect Rect() const override
    {
        TRect r;
        // Without a window the rectangle is returned as default-constructed.
        if (FForm->HandleAllocated())
            GetWindowRect(FForm->Handle(), r);
        return r;
    }
    // The final true asks Windows to repaint the window after the move.
    void Move(int X, int Y, int Width, int Height) override { MoveWindow(FForm->Handle(), X, Y, Width, Height, true); }
    bool Maximized() const override { return FForm->HandleAllocated() && IsZoomed(FForm->Handle()); }
    bool Minimized() const override { return FForm->HandleAllocated() && IsIconic(FForm->Handle()); }
    // Moves only mark areas invalid; the form repaints them together on its next paint,
    // so the lock needs no more than that one paint.
    void LockUpdate(bool Locked) override { (void)Locked; }

private:
    TCustomForm* FForm;
    HWND FWnd = 0;
};

LRESULT KitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto& procs = PreviousProcs();
    auto it = procs.find(Wnd);
    // A handle with no recorded procedure was never subclassed here.
    if (it == procs.end())
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    bool kitThere = false;
    // Scans every listed kit. The OR only skips the comparison once a match is found, not the
    // loop.
    for (TFormResizer* kit : TFormResizer::FormResizerList())
        kitThere = kitThere || kit->OwnerHandle() == Wnd;
    // A live kit gets the message through ResizeWindowProc, which itself passes it on. Once the
    // kit is gone but the subclass remains, the message goes straight to the recorded procedure.
    LRESULT r = kitThere ? TFormResizer::ResizeWindowProc(Wnd, Msg, WParam, LParam)
                         : CallWindowProc(it->second, Wnd, Msg, WParam, LParam);
    // After WM_NCDESTROY the handle is dead. Dropping the entry keeps a later window reusing that
    // handle from inheriting a stale procedure.
    if (Msg == WM_NCDESTROY)
        procs.erase(Wnd);
    return r;
}

// One hook per process, shared by every kit: InstallHook does nothing while it is set, and
// RemoveHook clears it for all kits.
HHOOK gHook = 0;

LRESULT KitHookProc(int Code, WPARAM WParam, LPARAM LParam)
{
    // Negative codes must be passed on untouched, as the hook API requires.
    if (Code < 0)
        return CallNextHookEx(gHook, Code, WParam, LParam);
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(LParam);
    // For WH_CALLWNDPROC the LParam points at the message about to reach the window's procedure,
    // so the kit sees it first.
    if (Code == HC_ACTION && cwp && cwp->hwnd)
        TFormResizer::ResizeHookMessage(cwp->hwnd, cwp->message, cwp->wParam, cwp->lParam);
    return 0;
}

class TPlatformSystem : public IResizeSystem {
public:
    int ScreenWidth() const override { return GetSystemMetrics(SM_CXSCREEN); }
    int ScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }
    TRect TaskbarRect() const override
    {
        // Derives the taskbar from the gap between the work area and the screen, checking top,
        // left, right and bottom in that order. Example: a 1920x1080 screen with a work-area
        // bottom of 1040 gives {0, 1040, 1920, 1080}; with no gap an empty rectangle is returned.
        int w = ScreenWidth(), h = ScreenHeight();
        TRect wa = GetWorkArea();
        if (wa.Top > 0)
            return {0, 0, w, wa.Top};
        if (wa.Left > 0)
            return {0, 0, wa.Left, h};
        if (wa.Right < w)
            return {wa.Right, 0, w, h};
        if (wa.Bottom < h)
            return {0, wa.Bottom, w, h};
        return {};
    }
    bool TaskbarAutoHide() const override { return false; }
    int DpiX() const override { return PlatformFacts().DpiX; }
    int DpiY() const override { return PlatformFacts().DpiY; }
    // GetVersion's low byte is the major version and the next byte the minor one.
    int OsMajor() const override { return static_cast<int>(GetVersion() & 0xFF); }
    int OsMinor() const override { return static_cast<int>((GetVersion() >> 8) & 0xFF); }
    // The locale's three-letter language name is "JPN" for Japanese (language 0x11).
    bool JapaneseLocale() const override { return (GetUserDefaultLCID() & 0x3FF) == 0x11; }
    void InstallHook() override
    {
        // Installs at most once; a second call while the hook is set does nothing.
        if (!gHook)
            gHook = SetWindowsHookEx(WH_CALLWNDPROC, &KitHookProc, 0, 0);
    }
    void RemoveHook() override
    {
        if (gHook)
            UnhookWindowsHookEx(gHook);
        // Cleared in every case, so the next InstallHook starts afresh.
        gHook = 0;
    }
};

}  // namespace

// Each call makes a new stateless object; all of them share the file-level gHook.
std::shared_ptr<IResizeSystem> PlatformResizeSystem() { return std::make_shared<TPlatformSystem>(); }

TResizeSeams FormSeams(TCustomForm* Form)
{
    // Both the form seam and the window seam hold the same form pointer without owning it.
    return {std::make_shared<TFormSeam>(Form), std::make_shared<TWindowSeam>(Form), PlatformResizeSystem()};
}

TResizeSeams ControlLayerSeams(TComponent* Owner)
{
    // Any other owner gets null form and window seams, and only the desktop seam is real.
    if (auto* form = As<TCustomForm>(Owner))
        return FormSeams(form);
    return {nullptr, nullptr, PlatformResizeSystem()};
}

}  // namespace dcs
