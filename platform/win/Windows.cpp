/*
 * Keeps every window of the process in one guarded table of shared records, and links each record
 * into its parent's child list or into the top-level list in z-order. Messages reach a window
 * through a handle from AllocateHWnd whose callback runs Deliver. Deliver runs the calling
 * thread's WH_CALLWNDPROC hooks, newest first, and then the window procedure or DefWindowProc.
 * Geometry, visibility and style changes update the record, send the matching messages, mark areas
 * invalid and tell the observer about top-level windows. Invalidation keeps one bounding rectangle
 * per window and posts a single WM_PAINT to the top-level root until that paint is delivered. The
 * table lock is released before any message, hook or observer call, because those may call back
 * into these functions.
 */
#include "platform/win/Windows.h"

#include "platform/threads/Sync.h"
#include "platform/win/Input.h"
#include "platform/win/PlatformFacts.h"
#include "platform/win/WindowsInternal.h"

#include <unistd.h>

#include <algorithm>

namespace dcs {

using detail::FindRec;
using detail::TWndRec;

namespace {

// One registered hook. Thread is the thread whose delivered messages it sees; RunHook compares it
// with the thread doing the delivery.
struct THook {
    HHOOK Handle;
    int Id;
    HOOKPROC Proc;
    uint32_t Thread;
};

// The whole window state, guarded by Lock. Wnds owns the records. FindRec hands out shared_ptr
// copies, so a record a caller is using stays alive even after DestroyWindow erases it from the
// table.
struct TTree {
    std::mutex Lock;
    std::unordered_map<HWND, std::shared_ptr<TWndRec>> Wnds;
    std::vector<HWND> TopLevels;  // bottom to top
    std::vector<THook> Hooks;     // oldest first
    // Hook handles count up from 1, so 0 never names a hook and can be used as "none".
    HHOOK NextHook = 1;
    IWindowObserver* Observer = nullptr;
};

TTree& T()
{
    // Allocated once and never freed, so it is never torn down at program exit while windows may
    // still use it.
    static TTree* t = new TTree;  // outlives every window
    return *t;
}

// Caller must hold t.Lock. A record whose parent is not in the table is treated as top-level and
// gets the top-level list.
std::vector<HWND>& SiblingsOf(TTree& t, TWndRec& r)
{
    if (r.Parent)
        if (auto p = t.Wnds.find(r.Parent); p != t.Wnds.end())
            return p->second->Children;
    return t.TopLevels;
}

// Removes only this handle from its sibling list; its own Children list is left as it is.
void Unlink(TTree& t, TWndRec& r)
{
    auto& s = SiblingsOf(t, r);
    std::erase(s, r.Handle);
}

// Only the pointer read is locked; callers invoke the observer after the lock is released.
IWindowObserver* Observer()
{
    std::lock_guard<std::mutex> lk(T().Lock);
    return T().Observer;
}

// The hook whose procedure is running on this thread: CallNextHookEx continues below it
// (the handle it is given may be 0).
thread_local HHOOK CurrentHook = 0;

// Runs the next older WH_CALLWNDPROC hook of the calling thread below Below (0: the
// newest). The window procedure runs afterwards whatever the hooks do.
LRESULT RunHook(HHOOK Below, int Code, WPARAM WParam, LPARAM LParam)
{
    // The search runs under the lock, but the procedure is called after the lock is released:
    // std::mutex is not recursive, and a hook that calls CallNextHookEx or sends a message takes
    // the lock again.
    THook next {};
    {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        uint32_t me = GetCurrentThreadId();
        // The scan goes from the newest hook to the oldest and skips everything up to and
        // including Below. If Below is no longer in the list (unhooked meanwhile), passed stays
        // false and no further hook runs.
        bool passed = Below == 0;
        for (auto it = t.Hooks.rbegin(); it != t.Hooks.rend(); ++it) {
            if (!passed) {
                passed = it->Handle == Below;
                continue;
            }
            if (it->Id == WH_CALLWNDPROC && it->Thread == me) {
                next = *it;
                break;
            }
        }
    }
    if (!next.Proc)
        return 0;
    // CurrentHook is restored even if the procedure throws, so nested deliveries from inside a
    // hook continue the chain at the right place.
    HHOOK saved = CurrentHook;
    CurrentHook = next.Handle;
    struct TRestore {
        HHOOK Saved;
        ~TRestore() { CurrentHook = Saved; }
    } restore {saved};
    return next.Proc(Code, WParam, LParam);
}

// Returns 0 for handles with no record. Because r->Proc is read at each delivery, a
// SetWindowLongPtr(GWLP_WNDPROC) subclass takes effect from the next message on.
LRESULT Deliver(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto r = FindRec(Wnd);
    if (!r)
        return 0;
    bool hooked;
    {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        hooked = !t.Hooks.empty();
    }
    if (hooked) {
        // The hook gets a pointer to this stack struct; it is valid only while the hooks run.
        CWPSTRUCT cwp {LParam, WParam, Msg, Wnd};
        RunHook(0, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
    }
    if (Msg == WM_PAINT && !r->Parent)
        r->PaintPending = false;  // the next invalidation schedules a new paint
    WNDPROC proc = r->Proc;
    return proc ? proc(Wnd, Msg, WParam, LParam) : DefWindowProc(Wnd, Msg, WParam, LParam);
}

// Adds up the offsets up the parent chain. Example: a top-level window at (100,50) with a child at
// (10,20) gives the child a screen origin of (110,70).
TPoint ScreenOrigin(HWND Wnd)
{
    TPoint o;
    for (auto r = FindRec(Wnd); r; r = FindRec(r->Parent)) {
        o.X += r->Bounds.Left;
        o.Y += r->Bounds.Top;
        if (!r->Parent)
            break;
    }
    return o;
}

// The window's rectangle in its parent's client area (or on the screen) needs repainting.
void InvalidateUnder(TWndRec& R, const TRect& Bounds)
{
    // A top-level window invalidates nothing here.
    if (R.Parent)
        InvalidateRect(R.Parent, &Bounds, true);
}

void NotifyShown(TWndRec& R, bool Visible)
{
    if (!R.Parent)
        if (auto* o = Observer())
            o->WindowShown(R.Handle, Visible);
}

void NotifyMoved(TWndRec& R)
{
    if (!R.Parent)
        if (auto* o = Observer())
            o->WindowMoved(R.Handle, R.Bounds);
}

// Pre-order: each window comes before its children, and children come in bottom-to-top order. It
// locks once per call through GetChildWindows, so it must not be called with the lock held.
void CollectSubtree(HWND Wnd, std::vector<HWND>& Out)
{
    Out.push_back(Wnd);
    for (HWND c : GetChildWindows(Wnd))
        CollectSubtree(c, Out);
}

// Changes the bounds and tells the window; the area it left and the one it covers now
// are repainted.
void ApplyBounds(TWndRec& R, const TRect& NewBounds, bool Repaint)
{
    TRect old = R.Bounds;
    // Equal bounds send no messages and repaint nothing.
    if (old == NewBounds)
        return;
    R.Bounds = NewBounds;
    if (Repaint && (R.Style & WS_VISIBLE)) {
        InvalidateUnder(R, old);
        InvalidateRect(R.Handle, nullptr, true);
    }
    // Hidden windows are told as well. DefWindowProc turns this message into WM_MOVE and WM_SIZE.
    WINDOWPOS wp {R.Handle, 0, NewBounds.Left, NewBounds.Top, NewBounds.Width(), NewBounds.Height(), 0};
    SendMessage(R.Handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    NotifyMoved(R);
}

}  // namespace

namespace detail {

IWindowObserver* WindowObserver() { return Observer(); }

std::shared_ptr<TWndRec> FindRec(HWND Wnd)
{
    if (!Wnd)
        return nullptr;
    TTree& t = T();
    std::lock_guard<std::mutex> lk(t.Lock);
    auto it = t.Wnds.find(Wnd);
    return it == t.Wnds.end() ? nullptr : it->second;
}

}  // namespace detail

HWND CreateWindowEx(DWORD ExStyle, const std::string& ClassName, const std::string& Text, DWORD Style, int X, int Y,
                    int Width, int Height, HWND Parent, WNDPROC Proc, void* Param)
{
    auto rec = std::make_shared<TWndRec>();
    // An unknown or zero Parent makes a top-level window.
    rec->Parent = FindRec(Parent) ? Parent : 0;
    rec->Bounds = TRect::Bounds(X, Y, std::max(Width, 0), std::max(Height, 0));
    // WS_VISIBLE is stripped so that the ShowWindow call below finds the window hidden and sends
    // WM_SHOWWINDOW, invalidates it and notifies the observer.
    rec->Style = Style & ~WS_VISIBLE;
    rec->ExStyle = ExStyle;
    rec->Proc = Proc;
    rec->ClassName = ClassName;
    rec->Text = Text;
    rec->Thread = GetCurrentThreadId();
    // The message callback is built before the handle exists; the shared holder lets it learn the
    // handle afterwards.
    auto holder = std::make_shared<HWND>(0);
    HWND h = AllocateHWnd([holder](TMessage& M) { M.Result = Deliver(*holder, M.Msg, M.WParam, M.LParam); });
    *holder = h;
    rec->Handle = h;
    {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        t.Wnds[h] = rec;
        SiblingsOf(t, *rec).push_back(h);
    }
    SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(Param));
    // WM_CREATE may have destroyed the window, hence the IsWindow check.
    if ((Style & WS_VISIBLE) && IsWindow(h))
        ShowWindow(h, SW_SHOW);
    return h;
}

bool DestroyWindow(HWND Wnd)
{
    auto r = FindRec(Wnd);
    // Destroying is set on the whole subtree first, so a DestroyWindow reached again from
    // WM_DESTROY or WM_NCDESTROY handlers answers false instead of running twice.
    if (!r || r->Destroying)
        return false;
    std::vector<HWND> all;
    CollectSubtree(Wnd, all);
    for (HWND h : all)
        if (auto c = FindRec(h))
            c->Destroying = true;
    if (r->Style & WS_VISIBLE)
        InvalidateUnder(*r, r->Bounds);
    // all is in pre-order, so WM_DESTROY reaches a parent before its children and WM_NCDESTROY
    // reaches children first.
    for (HWND h : all)
        SendMessage(h, WM_DESTROY, 0, 0);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        SendMessage(*it, WM_NCDESTROY, 0, 0);
    bool topLevel = r->Parent == 0;
    {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        // Only the root is unlinked from its sibling list; the descendants' lists go away with
        // their erased records.
        Unlink(t, *r);
        for (HWND h : all) {
            if (auto it = t.Wnds.find(h); it != t.Wnds.end() && it->second->Region) {
                DeleteObject(it->second->Region);
                it->second->Region = nullptr;
            }
            t.Wnds.erase(h);
        }
    }
    // Handles are released after the lock is dropped, and the observer hears about top-level
    // windows only once the records are gone.
    for (HWND h : all) {
        detail::ForgetInput(h);
        DeallocateHWnd(h);
    }
    if (topLevel)
        if (auto* o = Observer())
            o->WindowDestroyed(Wnd);
    return true;
}

LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return Proc ? Proc(Wnd, Msg, WParam, LParam) : DefWindowProc(Wnd, Msg, WParam, LParam);
}

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto r = FindRec(Wnd);
    if (!r)
        return 0;  // a hidden message window
    switch (Msg) {
    case WM_PAINT: {
        // Deliver has already cleared PaintPending. Validating the whole subtree means the tree
        // waits for a fresh invalidation before another paint is posted.
        if (!r->Parent) {
            // Nobody composes this tree: take the paint as done for all of it.
            std::vector<HWND> all;
            CollectSubtree(Wnd, all);
            for (HWND h : all)
                ValidateRect(h, nullptr);
        } else {
            PAINTSTRUCT ps;
            BeginPaint(Wnd, ps);
            EndPaint(Wnd, ps);
        }
        return 0;
    }
    case WM_NCHITTEST: return HTCLIENT;
    case WM_CLOSE: DestroyWindow(Wnd); return 0;
    // The wheel moves up the parent chain until some procedure handles it; a top-level window
    // answers 0.
    case WM_MOUSEWHEEL: return r->Parent ? SendMessage(r->Parent, Msg, WParam, LParam) : 0;
    case WM_MOUSEACTIVATE: {
        // A nonzero answer from the parent wins. Otherwise the root's WS_EX_NOACTIVATE decides.
        if (r->Parent)
            if (LRESULT a = SendMessage(r->Parent, Msg, WParam, LParam))
                return a;
        auto top = FindRec(GetAncestorRoot(Wnd));
        return top && (top->ExStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(LParam);
        SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(wp->x, wp->y));
        // Callers set the maximize or minimize bits before they change the bounds, so the WM_SIZE
        // sent here reports the new state.
        WPARAM kind = (r->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
            : (r->Style & WS_MINIMIZE)         ? SIZE_MINIMIZED
                                               : SIZE_RESTORED;
        SendMessage(Wnd, WM_SIZE, kind, MAKELPARAM(wp->cx, wp->cy));
        return 0;
    }
    // A null text pointer stores an empty string. 1 reports success.
    case WM_SETTEXT: r->Text = LParam ? reinterpret_cast<const char*>(LParam) : ""; return 1;
    default: return 0;
    }
}

LONG_PTR GetWindowLongPtr(HWND Wnd, int Index)
{
    auto r = FindRec(Wnd);
    if (!r)
        return 0;
    switch (Index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(r->Proc);
    case GWL_STYLE: return static_cast<LONG_PTR>(r->Style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(r->ExStyle);
    case GWLP_USERDATA: return r->UserData;
    case GWLP_ID: return r->Id;
    // A child reports its parent; a top-level window reports its owner, or 0.
    case GWLP_HWNDPARENT: return static_cast<LONG_PTR>(r->Parent ? r->Parent : r->OwnerWnd);
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND Wnd, int Index, LONG_PTR Value)
{
    auto r = FindRec(Wnd);
    if (!r)
        return 0;
    // old is read before any change and is what the function returns.
    LONG_PTR old = GetWindowLongPtr(Wnd, Index);
    switch (Index) {
    case GWLP_WNDPROC: r->Proc = reinterpret_cast<WNDPROC>(Value); break;
    case GWL_STYLE: {
        DWORD v = static_cast<DWORD>(Value);
        // The visible and disabled bits are kept as they are here. ShowWindow and EnableWindow
        // then change them, so that their messages, repaint and observer calls happen. Example:
        // old has WS_VISIBLE and Value lacks it, so ShowWindow(SW_HIDE) runs.
        r->Style = (v & ~(WS_VISIBLE | WS_DISABLED)) | (r->Style & (WS_VISIBLE | WS_DISABLED));
        if ((v & WS_VISIBLE) != (old & WS_VISIBLE))
            ShowWindow(Wnd, (v & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
        if ((v & WS_DISABLED) != (old & WS_DISABLED))
            EnableWindow(Wnd, !(v & WS_DISABLED));
        break;
    }
    case GWL_EXSTYLE: r->ExStyle = static_cast<DWORD>(Value); break;
    case GWLP_USERDATA: r->UserData = Value; break;
    case GWLP_ID: r->Id = Value; break;
    case GWLP_HWNDPARENT:
        // Only a top-level window's owner can be set this way; a child's parent is changed by
        // SetParent.
        if (!r->Parent)
            r->OwnerWnd = static_cast<HWND>(Value);
        break;
    default: break;
    }
    return old;
}

HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, uintptr_t, uint32_t ThreadId)
{
    // Only WH_CALLWNDPROC hooks with a procedure are accepted; anything else answers 0. The module
    // argument is ignored.
    if (IdHook != WH_CALLWNDPROC || !Proc)
        return 0;
    TTree& t = T();
    std::lock_guard<std::mutex> lk(t.Lock);
    HHOOK h = t.NextHook++;
    t.Hooks.push_back(THook {h, IdHook, Proc, ThreadId ? ThreadId : GetCurrentThreadId()});
    return h;
}

bool UnhookWindowsHookEx(HHOOK Hook)
{
    TTree& t = T();
    std::lock_guard<std::mutex> lk(t.Lock);
    // True only when a hook with that handle was registered.
    return std::erase_if(t.Hooks, [Hook](const THook& h) { return h.Handle == Hook; }) != 0;
}

LRESULT CallNextHookEx(HHOOK, int Code, WPARAM WParam, LPARAM LParam)
{
    // The handle argument is ignored; the chain continues below the hook that is running on this
    // thread.
    return RunHook(CurrentHook, Code, WParam, LParam);
}

HWND GetParent(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r ? (r->Parent ? r->Parent : r->OwnerWnd) : 0;
}

HWND SetParent(HWND Wnd, HWND NewParent)
{
    auto r = FindRec(Wnd);
    // Refuses to make a window its own parent or the child of its own descendant, either of which
    // would create a cycle. Failure answers 0, which is also what a top-level window's old parent
    // would be.
    if (!r || Wnd == NewParent || IsChild(Wnd, NewParent))
        return 0;
    HWND old = r->Parent;
    bool visible = r->Style & WS_VISIBLE;
    // The area the window leaves under its old parent is invalidated before unlinking; after the
    // move the window itself is invalidated.
    if (visible)
        InvalidateUnder(*r, r->Bounds);
    {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        Unlink(t, *r);
        // An unknown NewParent makes the window top-level. The window goes on top of its new
        // siblings.
        r->Parent = t.Wnds.count(NewParent) ? NewParent : 0;
        SiblingsOf(t, *r).push_back(Wnd);
    }
    if (visible)
        InvalidateRect(Wnd, nullptr, true);
    return old;
}

std::vector<HWND> GetChildWindows(HWND Wnd)
{
    TTree& t = T();
    std::lock_guard<std::mutex> lk(t.Lock);
    auto it = t.Wnds.find(Wnd);
    // Returns a copy made under the lock, so callers can iterate while windows are created or
    // destroyed.
    return it == t.Wnds.end() ? std::vector<HWND> {} : it->second->Children;
}

HWND GetAncestorRoot(HWND Wnd)
{
    auto r = FindRec(Wnd);
    // If an ancestor's record is missing, the loop ends with null and the answer is 0.
    while (r && r->Parent)
        r = FindRec(r->Parent);
    return r ? r->Handle : 0;
}

bool IsChild(HWND Parent, HWND Wnd)
{
    // True for any descendant, not only direct children; a window is not its own child.
    for (auto r = FindRec(Wnd); r && r->Parent; r = FindRec(r->Parent))
        if (r->Parent == Parent)
            return true;
    return false;
}

bool EnumWindows(const std::function<bool(HWND)>& Proc)
{
    std::vector<HWND> tops;
    {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        // A snapshot, reversed to topmost first. IsWindow then skips windows that an earlier
        // callback destroyed.
        tops.assign(t.TopLevels.rbegin(), t.TopLevels.rend());
    }
    for (HWND h : tops)
        if (IsWindow(h) && !Proc(h))
            return false;
    return true;
}

uint32_t GetWindowThreadProcessId(HWND Wnd, uint32_t* ProcessId)
{
    auto r = FindRec(Wnd);
    if (ProcessId)
        *ProcessId = r ? static_cast<uint32_t>(getpid()) : 0;
    return r ? r->Thread : 0;
}

std::string GetClassName(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r ? r->ClassName : std::string();
}

std::string GetWindowText(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r ? r->Text : std::string();
}

bool SetWindowText(HWND Wnd, const std::string& Text)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    // The text goes through WM_SETTEXT so a subclassed procedure can change or refuse it. The
    // observer gets whatever the record holds afterwards.
    SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
    if (!r->Parent)
        if (auto* o = Observer())
            o->WindowTextChanged(Wnd, r->Text);
    return true;
}

bool GetWindowRect(HWND Wnd, TRect& Rect)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    TPoint o = ScreenOrigin(Wnd);
    Rect = TRect::Bounds(o.X, o.Y, r->Bounds.Width(), r->Bounds.Height());
    return true;
}

bool GetClientRect(HWND Wnd, TRect& Rect)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    // Windows have no frame, so the client rectangle is the full size placed at the origin.
    Rect = {0, 0, r->Bounds.Width(), r->Bounds.Height()};
    return true;
}

TRect GetWindowBounds(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r ? r->Bounds : TRect {};
}

TPoint ClientToScreen(HWND Wnd, TPoint P)
{
    TPoint o = ScreenOrigin(Wnd);
    return {P.X + o.X, P.Y + o.Y};
}

TPoint ScreenToClient(HWND Wnd, TPoint P)
{
    TPoint o = ScreenOrigin(Wnd);
    return {P.X - o.X, P.Y - o.Y};
}

// Example: a point (5,5) in a child at screen origin (110,70), mapped into a window at (100,50),
// becomes (15,25).
TPoint MapWindowPoint(HWND From, HWND To, TPoint P) { return ScreenToClient(To, ClientToScreen(From, P)); }

bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint)
{
    return SetWindowPos(Wnd, 0, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    if (!(Flags & SWP_NOZORDER)) {
        TTree& t = T();
        std::lock_guard<std::mutex> lk(t.Lock);
        auto& s = SiblingsOf(t, *r);
        // Sibling lists run bottom to top. Inserting at the found position puts Wnd just below
        // InsertAfter; HWND_BOTTOM puts it at the front.
        std::erase(s, Wnd);
        if (InsertAfter == HWND_BOTTOM) {
            s.insert(s.begin(), Wnd);
        } else {
            // Just below InsertAfter; on top when it is no sibling.
            auto at = std::find(s.begin(), s.end(), InsertAfter);
            s.insert(InsertAfter == HWND_TOP ? s.end() : at, Wnd);
        }
    }
    if (!(Flags & SWP_NOZORDER) && (r->Style & WS_VISIBLE))
        InvalidateRect(Wnd, nullptr, true);
    TRect b = r->Bounds;
    // The move keeps the size and the resize keeps the new top-left corner. Negative sizes become
    // 0.
    if (!(Flags & SWP_NOMOVE))
        b = b.Offset(X - b.Left, Y - b.Top);
    if (!(Flags & SWP_NOSIZE))
        b = TRect::Bounds(b.Left, b.Top, std::max(Cx, 0), std::max(Cy, 0));
    ApplyBounds(*r, b, !(Flags & SWP_NOREDRAW));
    if (Flags & SWP_SHOWWINDOW)
        ShowWindow(Wnd, SW_SHOW);
    if (Flags & SWP_HIDEWINDOW)
        ShowWindow(Wnd, SW_HIDE);
    // Only a visible top-level window raised with HWND_TOP and without SWP_NOZORDER or
    // SWP_NOACTIVATE is activated.
    if (!r->Parent && InsertAfter == HWND_TOP && !(Flags & (SWP_NOZORDER | SWP_NOACTIVATE)) &&
        (r->Style & WS_VISIBLE))
        SetActiveWindow(Wnd);
    return true;
}

TSize ClampTrackSize(HWND Wnd, TSize Size)
{
    const TRect wa = GetWorkArea();
    // The work area and four screens are the defaults before the window adjusts them in
    // WM_GETMINMAXINFO.
    MINMAXINFO mmi {};
    mmi.ptMaxSize = {wa.Width(), wa.Height()};
    mmi.ptMaxPosition = {wa.Left, wa.Top};
    mmi.ptMinTrackSize = {1, 1};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) * 4, GetSystemMetrics(SM_CYSCREEN) * 4};
    SendMessage(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The maximum is raised to at least the minimum, so std::clamp always gets lo <= hi. Example:
    // min 200, max 100 and a size of 150 give 200.
    return {std::clamp(Size.cx, mmi.ptMinTrackSize.X, std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X)),
            std::clamp(Size.cy, mmi.ptMinTrackSize.Y, std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y))};
}

// Answers the previous visibility. Every command except SW_HIDE also makes the window visible.
bool ShowWindow(HWND Wnd, int Cmd)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    bool was = r->Style & WS_VISIBLE;
    if (Cmd == SW_HIDE) {
        if (was) {
            r->Style &= ~WS_VISIBLE;
            SendMessage(Wnd, WM_SHOWWINDOW, 0, 0);
            InvalidateUnder(*r, r->Bounds);
            // Focus is dropped and capture released if they were in the hidden subtree, so no
            // hidden window keeps input.
            auto& in = detail::Input();
            if (in.Focus && (in.Focus == Wnd || IsChild(Wnd, in.Focus)))
                in.Focus = 0;
            if (in.Capture && (in.Capture == Wnd || IsChild(Wnd, in.Capture)))
                ReleaseCapture();
            NotifyShown(*r, false);
        }
        return was;
    }
    // Maximizing applies only to top-level windows. The style is set before ApplyBounds so that
    // WM_SIZE reports SIZE_MAXIMIZED; RestoreBounds keeps the size that SW_RESTORE returns to.
    if (Cmd == SW_MAXIMIZE && !(r->Style & WS_MAXIMIZE) && !r->Parent) {
        r->RestoreBounds = r->Bounds;
        r->Style = (r->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        ApplyBounds(*r, GetWorkArea(), true);
    } else if (Cmd == SW_MINIMIZE || Cmd == SW_SHOWMINIMIZED) {
        // Minimizing leaves the bounds unchanged; only the style and WM_SIZE tell the window.
        r->Style |= WS_MINIMIZE;
        SendMessage(Wnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(r->Bounds.Width(), r->Bounds.Height()));
    } else if (Cmd == SW_RESTORE) {
        bool wasMax = r->Style & WS_MAXIMIZE;
        // The bits are cleared first so that the WM_SIZE produced by ApplyBounds says
        // SIZE_RESTORED.
        r->Style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        if (wasMax)
            ApplyBounds(*r, r->RestoreBounds, true);
        else
            SendMessage(Wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r->Bounds.Width(), r->Bounds.Height()));
    }
    if (!was) {
        r->Style |= WS_VISIBLE;
        SendMessage(Wnd, WM_SHOWWINDOW, 1, 0);
        InvalidateRect(Wnd, nullptr, true);
        NotifyShown(*r, true);
    }
    return was;
}

bool IsWindowVisible(HWND Wnd)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    // Checks the window and each ancestor; a missing ancestor record ends the walk as visible.
    for (; r; r = FindRec(r->Parent))
        if (!(r->Style & WS_VISIBLE))
            return false;
    return true;
}

bool EnableWindow(HWND Wnd, bool Enable)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    bool wasDisabled = r->Style & WS_DISABLED;
    // Asking for the current state changes nothing and sends no WM_ENABLE.
    if (wasDisabled == !Enable)
        return wasDisabled;
    if (Enable)
        r->Style &= ~WS_DISABLED;
    else
        r->Style |= WS_DISABLED;
    if (!Enable) {
        auto& in = detail::Input();
        // Only a capture held by this very window is released, not one held by a descendant.
        if (in.Capture == Wnd)
            ReleaseCapture();
    }
    SendMessage(Wnd, WM_ENABLE, Enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r && !(r->Style & WS_DISABLED);
}

bool IsIconic(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r && (r->Style & WS_MINIMIZE);
}

bool IsZoomed(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r && (r->Style & WS_MAXIMIZE);
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, bool Redraw)
{
    auto r = FindRec(Wnd);
    // The region is owned by the call even when the window is unknown, so it is deleted here.
    if (!r) {
        DeleteObject(Rgn);
        return 0;
    }
    // Setting the same region again must not delete it while the window still uses it.
    if (r->Region && r->Region != Rgn)
        DeleteObject(r->Region);
    r->Region = Rgn;
    if (!r->Parent)
        if (auto* o = Observer())
            o->WindowShapeChanged(Wnd);
    if (Redraw && (r->Style & WS_VISIBLE)) {
        InvalidateUnder(*r, r->Bounds);
        InvalidateRect(Wnd, nullptr, true);
    }
    return 1;
}

HRGN GetWindowRegion(HWND Wnd)
{
    auto r = FindRec(Wnd);
    return r ? r->Region : nullptr;
}

bool PointInWindowShape(HWND Wnd, TPoint P)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    if (!TRect {0, 0, r->Bounds.Width(), r->Bounds.Height()}.Contains(P))
        return false;
    // The region is tested in client coordinates, after the rectangle check.
    return !r->Region || PtInRegion(r->Region, P.X, P.Y);
}

bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    TRect client {0, 0, r->Bounds.Width(), r->Bounds.Height()};
    // The area is clipped to the client rectangle. An empty result is accepted without scheduling
    // a paint.
    TRect add = Rect ? Rect->Intersect(client) : client;
    if (add.IsEmpty())
        return true;
    // One bounding rectangle per window: (0,0,10,10) and then (20,20,30,30) give (0,0,30,30). Once
    // asked for, the erase request stays until the window is painted.
    r->Update = r->Update.Union(add);
    r->Erase = r->Erase || Erase;
    auto top = FindRec(GetAncestorRoot(Wnd));
    // A hidden root posts nothing; ShowWindow invalidates it again when it becomes visible.
    if (top && !top->PaintPending && (top->Style & WS_VISIBLE)) {
        top->PaintPending = true;
        PostMessage(top->Handle, WM_PAINT, 0, 0);
    }
    return true;
}

bool ValidateRect(HWND Wnd, const TRect* Rect)
{
    auto r = FindRec(Wnd);
    if (!r)
        return false;
    // A rectangle cannot carve a hole; validating part of the area keeps its bounding box
    // unless it covers it.
    if (!Rect || (Rect->Union(r->Update) == *Rect)) {
        r->Update = {};
        r->Erase = false;
    }
    return true;
}

bool GetUpdateRect(HWND Wnd, TRect& Rect)
{
    auto r = FindRec(Wnd);
    // An unknown window reports an empty rectangle and false.
    Rect = r ? r->Update : TRect {};
    return !Rect.IsEmpty();
}

void SetUpdateRect(HWND Wnd, const TRect& Rect, bool Erase)
{
    if (auto r = FindRec(Wnd)) {
        // Replaces the area instead of adding to it and leaves PaintPending alone.
        r->Update = Rect.Intersect({0, 0, r->Bounds.Width(), r->Bounds.Height()});
        r->Erase = Erase;
    }
}

void UpdateWindow(HWND Wnd)
{
    auto top = FindRec(GetAncestorRoot(Wnd));
    // The paint is sent right away only while one is pending; otherwise nothing is invalid under
    // this root.
    if (top && top->PaintPending)
        SendMessage(top->Handle, WM_PAINT, 0, 0);
}

void BeginPaint(HWND Wnd, PAINTSTRUCT& Ps)
{
    Ps = PAINTSTRUCT {};
    auto r = FindRec(Wnd);
    if (!r)
        return;
    // The invalid area is taken and cleared before WM_ERASEBKGND, so invalidations made while
    // erasing count as new. fErase stays true only if the window answered 0, meaning it did not
    // erase the background itself.
    Ps.rcPaint = r->Update;
    bool erase = r->Erase;
    r->Update = {};
    r->Erase = false;
    Ps.fErase = erase && SendMessage(Wnd, WM_ERASEBKGND, 0, 0) == 0;
}

// Nothing to finish, because BeginPaint already validated the window.
void EndPaint(HWND, const PAINTSTRUCT&) {}

void SetWindowObserver(IWindowObserver* O)
{
    // The pointer is stored under the lock that Observer() uses to read it.
    std::lock_guard<std::mutex> lk(T().Lock);
    T().Observer = O;
}

}  // namespace dcs
