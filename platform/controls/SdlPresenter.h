// The presenter of the real program: one SDL window per top-level form. The form's
// backbuffer is copied to the window's pixels whenever it changes; SDL's mouse, wheel,
// keyboard, text and window events become window messages for the form (hit-tested to
// the control under the pointer by the window layer). Caption dragging and border
// sizing ask the form with WM_NCHITTEST; resizing respects WM_GETMINMAXINFO.
//
// Everything runs on the GUI thread: SDL events are fetched by a 10 ms timer of the
// presenter's own hidden window, so they arrive inside any message loop, nested ones
// included.
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/X11FrameExtents.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace dcs {

// The desktop's logical DPI: $DCS_DPI when set to a positive number, else the X
// resource Xft.dpi, else 96. Needs SDL's video started.
int DesktopDpi();

class TSdlPresenter : public TPresenter {
public:
    // Starts SDL's video and fills the platform facts from the display (usable bounds,
    // the desktop's DPI). Raises EOSError with SDL's reason when there is no display.
    TSdlPresenter();
    ~TSdlPresenter() override;
    TSdlPresenter(const TSdlPresenter&) = delete;
    TSdlPresenter& operator=(const TSdlPresenter&) = delete;

    void WindowShown(HWND Wnd, bool Visible) override;
    void WindowMoved(HWND Wnd, const TRect& Bounds) override;
    void WindowTextChanged(HWND Wnd, const std::string& Text) override;
    void WindowDestroyed(HWND Wnd) override;
    // Raises the window and gives it the keyboard (restored first when minimised).
    void WindowActivated(HWND Wnd) override;
    // Shows the shape on the desktop's pointer (the standard shapes by their nearest
    // desktop cursor; the drag shape is drawn here).
    void CursorChanged(int Shape) override;
    // Gives the window its region as its shape on the X desktop (none: its rectangle).
    void WindowShapeChanged(HWND Wnd) override;
    void Present(TCustomForm* Form, const TRect& Dirty) override;
    void IconChanged(TCustomForm* Form) override;

    // Fetches every pending SDL event and delivers it (the timer does this too).
    void PumpEvents();
    SDL_Window* WindowOf(HWND Wnd) const;
    // The pixels the window shows for the form (0xAARRGGBB rows, the window's size);
    // false when the form has no window.
    bool ReadPixels(HWND Wnd, std::vector<uint32_t>& Pixels, int& Width, int& Height);

private:
    struct TSdlWindow {
        SDL_Window* Window = nullptr;
    };
    TSdlWindow* Find(HWND Wnd);
    HWND FindByWindowId(uint32_t Id) const;
    TSdlWindow& Ensure(HWND Wnd);
    void Upload(HWND Wnd, TSdlWindow& W);
    void Deliver(const SDL_Event& E);
    // Brings the window's size and maximised state in line with what the desktop did.
    void Reconcile(HWND Wnd);
    // Moves and shrinks a shown window whose desktop frame reaches beyond the usable
    // area; false while the frame is not known.
    bool FitFrame(HWND Wnd);
    // Moves and shrinks the window so that it lies with the frame F around it in the
    // usable area (a maximised or minimised one stays as it is); false when it stays.
    bool FitToFrame(HWND Wnd, const TFrameExtents& F);
    // Draws what the window lacks and shows the whole picture.
    void Repaint(HWND Wnd);

    std::map<HWND, TSdlWindow> FWindows;
    std::set<HWND> FReconcile;        // windows whose size or state the desktop changed
    std::set<HWND> FRepaint;          // windows exposed or given a new size this round
    std::set<HWND> FFrameFit;         // shown windows whose frame is awaited
    std::set<HWND> FStateBeforeSize;  // maximised or restored, the new size still to come
    uint64_t FUploads = 0;            // pictures shown so far
    HWND FPump = 0;
    bool FApplying = false;    // our own SDL calls must not echo back as moves
    bool FActivating = false;  // an activation the desktop made is not raised again
    bool FFocusLost = false;   // a window of ours lost the keyboard this round
    // The window the desktop activated for a press that follows in the queue: the press
    // decides (WM_MOUSEACTIVATE) instead.
    HWND FPressActivated = 0;
    std::map<int, SDL_Cursor*> FCursors;
};

}  // namespace dcs
