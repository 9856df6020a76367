// The kit's message handling: finding the kit of a window, the dispatch of messages to
// the rules, the interception on and off, and the rescale on every resize.
#include "ui/resize/FormResizer.h"
#include "ui/resize/FormResizerInternal.h"

#include <algorithm>

namespace dcs {

using namespace resize_detail;

namespace {

// Linear search of the kits that Loaded listed; null when none matches, as after a kit's
// destructor removed it.
TFormResizer* FindKit(uintptr_t Wnd)
{
    for (TFormResizer* kit : Unit().Kits)
        if (kit->OwnerHandle() == Wnd)
            return kit;
    return nullptr;
}

// Keeps the window's repainting off for as long as it lives.
class TUpdateLock {
public:
    explicit TUpdateLock(IResizeWindow& W) : FWindow(W) { FWindow.LockUpdate(true); }
    ~TUpdateLock() { FWindow.LockUpdate(false); }
    // Not copyable, so the repaint lock is lifted exactly once.
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

private:
    IResizeWindow& FWindow;
};

}  // namespace

// The kit handles the message first, if enabled, and the message then goes on to the window's
// previous procedure, so the form's own handling follows. Returns 0 once the handle has left the
// interception table.
intptr_t TFormResizer::ResizeWindowProc(uintptr_t Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    if (TFormResizer* kit = FindKit(Wnd); kit && kit->FEnabled)
        kit->HandleMessage(Msg, WParam, LParam, false);
    // Looked up afterwards: a handler may have freed the kit meanwhile.
    auto& table = Unit().Intercepted;
    auto it = table.find(Wnd);
    if (it == table.end())
        return 0;
    // The copy keeps the window object alive through the call even if the table entry is erased
    // during it.
    std::shared_ptr<IResizeWindow> keep = it->second;
    return keep->CallPrevious(Msg, WParam, LParam);
}

// The hook path: ViaHook stops ScreenSizeCheck before it moves the window, and there is no
// previous procedure to call.
void TFormResizer::ResizeHookMessage(uintptr_t Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    if (TFormResizer* kit = FindKit(Wnd); kit && kit->FEnabled)
        kit->HandleMessage(Msg, WParam, LParam, true);
}

// Keeps the unit's table, keyed by owner handle, in step with the window's interception. Removal
// erases the entry only if it still holds this kit's window, so another registration for the same
// handle survives.
void TFormResizer::SetIntercepting(bool On)
{
    if (!FSeams.Window || On == FIntercepting)
        return;
    auto& table = Unit().Intercepted;
    if (On) {
        FSeams.Window->Intercept(true);
        table[FOwnerHandle] = FSeams.Window;
    } else {
        FSeams.Window->Intercept(false);
        if (auto it = table.find(FOwnerHandle); it != table.end() && it->second == FSeams.Window)
            table.erase(it);
    }
    FIntercepting = On;
}

// With OsMajor 4, the flag installs or removes the unit's hook; otherwise a kit listed by Loaded
// switches its interception. At design time or without a system seam, only the flag changes.
void TFormResizer::SetEnabled(bool V)
{
    if (V == FEnabled)
        return;
    FEnabled = V;
    if (Designing() || !FSeams.System)
        return;
    TResizeUnit& u = Unit();
    if (u.OsMajor == 4) {
        if (!V && u.Hook) {
            u.Hook->RemoveHook();
            u.Hook.reset();
        } else if (V && !u.Hook) {
            FSeams.System->InstallHook();
            u.Hook = FSeams.System;
        }
    } else if (FListed) {
        SetIntercepting(V);
    }
}

void TFormResizer::HandleMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam, bool ViaHook)
{
    IResizeWindow& wnd = *FSeams.Window;
    switch (Msg) {
    case WM_NCPAINT:
        // With OsMinor 10, the screen-size check runs on each non-client paint, once a rescale has
        // happened and not while minimized.
        if (Unit().OsMinor == 10 && FIsResized && !wnd.Minimized())
            ScreenSizeCheck(ViaHook);
        break;
    case WM_SHOWWINDOW:
        // Size messages may come before the first show (the window is sized when it is
        // made): the placement still happens, once.
        if (WParam != 0 && !FIsPlaced && !wnd.Minimized())
            FirstPlacement();
        break;
    case WM_GETMINMAXINFO:
        if (!wnd.Minimized() && LParam)
            SizeLimits(*reinterpret_cast<MINMAXINFO*>(LParam));
        break;
    case WM_SIZING:
        if (LParam)
            DragLimits(*reinterpret_cast<TRect*>(LParam));
        break;
    case WM_SIZE:
        // LParam's low 16 bits carry the client width and the next 16 the height; for example,
        // 0x01E00280 gives 640x480. A minimize does not rescale.
        if (WParam != SIZE_MINIMIZED)
            Rescale(static_cast<int>(LParam & 0xFFFF), static_cast<int>((LParam >> 16) & 0xFFFF));
        break;
    default: break;
    }
}

// Compares the form's component counts with those saved at the last registration. A larger total
// adds unregistered controls; otherwise records for vanished controls are dropped.
void TFormResizer::RefreshRegistrations()
{
    int n = 0, s = 0;
    CountComponents(n, s);
    if (n == FCtlCnt || s == FChildCtlCnt)
        return;
    if (n + s > FCtlCnt + FChildCtlCnt)
        RegisterNewControls();
    else
        RemoveMissingControls();
}

// Before scaling, each record with a font saves the control's ParentFont and clears it while sizes
// are set; afterwards the saved flag goes back. If ParentFont changed since it was recorded, the
// current size divided by the previous font scale becomes the base: 12 under a scale of 1.5 gives
// 8.
void TFormResizer::SwitchParentFonts(bool Before)
{
    auto one = [&](IResizeComponent& C, TCtrlInfo& R) {
        if (!R.Font)
            return;
        if (!Before) {
            C.SetParentFont(R.ParentFont);
            return;
        }
        R.ParentFont = C.ParentFont();
        C.SetParentFont(false);
        if (R.ParentFont != R.OrgParentFont) {
            if (FPrevScaleF != 0) {
                R.Font = DivRound(C.FontSize(), FPrevScaleF);
                R.OldFontSize = C.FontSize();
            }
            R.OrgParentFont = R.ParentFont;
        }
    };
    IResizeForm& form = *FSeams.Form;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        IResizeComponent& comp = *form.Component(i);
        TCtrlInfo* r = comp.IsControl() ? FindRecord(comp.Name()) : nullptr;
        if (!r)
            continue;
        one(comp, *r);
        for (int k = 0; k < comp.ComponentCount(); ++k) {
            IResizeComponent& child = *comp.Component(k);
            if (TCtrlInfo* cr = FindChildRecord(comp.Name(), child.Name()))
                one(child, *cr);
        }
    }
}

// Everything comes from the base record, never from the current size, so repeated resizes do not
// pile up rounding. The font is the base times FScale, truncated, with a minimum of 1, and the
// results become the Old values.
void TFormResizer::ScaleControl(IResizeComponent& C, TCtrlInfo& R, double XScale, double YScale, double FScale)
{
    if (FResizeFont && R.Font && !InNoResizeFntCtls(C.Name())) {
        // Control fonts are cut, not rounded: a text never grows past its box.
        C.SetFontSize(Trunc(static_cast<long double>(*R.Font) * FScale));
        if (C.FontSize() == 0)
            C.SetFontSize(1);
    }
    // A size is the distance between its scaled edges, not a rounding of its own: rounded
    // apart, controls that meet in the stored form could stand a pixel apart, and the
    // parent showed through between them (a line across the body figure).
    C.SetTop(MulRound(R.Top, YScale));
    C.SetLeft(MulRound(R.Left, XScale));
    // Example: Left 10 and Width 15 at XScale 1.2 give Left 12, right edge 30, width 18.
    C.SetWidth(MulRound(R.Left + R.Width, XScale) - MulRound(R.Left, XScale));
    C.SetHeight(MulRound(R.Top + R.Height, YScale) - MulRound(R.Top, YScale));
    // Any of the four values that comes out 0 is set to 1.
    if (C.Top() == 0)
        C.SetTop(1);
    if (C.Left() == 0)
        C.SetLeft(1);
    if (C.Width() == 0)
        C.SetWidth(1);
    if (C.Height() == 0)
        C.SetHeight(1);
    R.OldTop = C.Top();
    R.OldLeft = C.Left();
    R.OldWidth = C.Width();
    R.OldHeight = C.Height();
    if (R.Font)
        R.OldFontSize = C.FontSize();
}

// Without a layout, only the maximized correction runs. Each axis scale is the new client size
// over the stored design size, times design resolution over run resolution; the font follows the
// smaller scale, so text fits both ways. Example: 400x300 at equal resolution resized to 600x450
// gives 1.5 on each axis.
void TFormResizer::Rescale(int Cx, int Cy)
{
    // Without a stored layout there is nothing to scale against; limits still apply.
    if (HasLayout() && FOwnerWidth > 0 && FOwnerHeight > 0 && FSeams.Form) {
        double xScale = 1.0, yScale = 1.0;
        if (FRunDpiW != 0)
            xScale = static_cast<double>(static_cast<long double>(Cx) / FOwnerWidth *
                                         (static_cast<long double>(FDesignDpiW) / FRunDpiW));
        if (FRunDpiH != 0)
            yScale = static_cast<double>(static_cast<long double>(Cy) / FOwnerHeight *
                                         (static_cast<long double>(FDesignDpiH) / FRunDpiH));
        double fScale = std::min(xScale, yScale);

        RefreshRegistrations();
        SwitchParentFonts(true);
        IResizeForm& form = *FSeams.Form;
        if (FResizeFont && !InNoResizeFntCtls(FOwnerFormName))
            form.SetFontSize(MulRound(FOwnerFont, fScale));
        {
            // Repainting is off only during the control loop and comes back when the block ends,
            // before the font flags are restored.
            TUpdateLock lock(*FSeams.Window);
            for (int i = 0; i < form.ComponentCount(); ++i) {
                IResizeComponent& comp = *form.Component(i);
                if (!comp.IsControl() || InNoResizeCtls(comp.Name()))
                    continue;
                TCtrlInfo* r = FindRecord(comp.Name());
                if (!r)
                    continue;
                ScaleControl(comp, *r, xScale, yScale, fScale);
                // Recorded only once a control is scaled; RegisterControl and SwitchParentFonts
                // divide by these values to turn current sizes back into base sizes.
                FPrevScaleX = xScale;
                FPrevScaleY = yScale;
                FPrevScaleF = fScale;
                if (!comp.IsFrame())
                    continue;
                // Only frames have their children scaled, from the records keyed by frame and
                // child name.
                for (int k = 0; k < comp.ComponentCount(); ++k) {
                    IResizeComponent& child = *comp.Component(k);
                    if (!child.IsControl() || InNoResizeCtls(child.Name()))
                        continue;
                    if (TCtrlInfo* cr = FindChildRecord(comp.Name(), child.Name()))
                        ScaleControl(child, *cr, xScale, yScale, fScale);
                }
            }
        }
        SwitchParentFonts(false);
        MaximizedCorrection();
        if (OnExitResize)
            OnExitResize(this, xScale, yScale);
    } else {
        MaximizedCorrection();
    }
    // Set on both paths; the WM_NCPAINT check waits for it.
    FIsResized = true;
}

}  // namespace dcs
