// The control classes every window is made of.
//
// TControl is anything with bounds inside a parent; TWinControl owns a window of the
// window tree (a handle) and can hold other controls and take the keyboard focus;
// TGraphicControl has no window and paints on its parent's canvas; TCustomControl is a
// windowed control with a canvas of its own.
//
// Messages reach a control through its WindowProc (replaceable, WndProc by default).
// Mouse messages for a window go to the graphic control under the pointer, or to the
// one holding the capture. All of it runs on the GUI thread.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Padding.h"
#include "platform/controls/SizeConstraints.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dcs {

class TControl;
class TWinControl;
class TCustomForm;
class TAction;
class TBasicAction;
class TControlActionLink;
class TGestureManager;
class TPopupMenu;
class TTouchManager;

enum TAlign {
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient,
    alCustom
};
enum TAnchorKind {
    akLeft,
    akTop,
    akRight,
    akBottom
};
using TAnchors = uint32_t;  // bit i = TAnchorKind i
constexpr TAnchors kDefaultAnchors = (1u << akLeft) | (1u << akTop);

enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csClickEvents = 1u << 2,
    csOpaque = 1u << 3,
    csDoubleClicks = 1u << 4,
    csSetCaption = 1u << 5,
    csParentBackground = 1u << 6,
};

enum TControlStateFlag : uint32_t {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csFocusing = 1u << 2,
    csAligning = 1u << 3,
    csMouseInside = 1u << 4,
};

// What the gesture recognizer reports to OnGesture.
struct TGestureEventInfo {
    int GestureID = 0;
    TPoint Location;
    int Distance = 0;
};
constexpr int sgiRight = 4;  // the standard gesture "swipe right"

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WPARAM& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TGestureEvent = std::function<void(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;
// MousePos in client coordinates ((0, 0) from the keyboard); Handled stops the menu.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Dragging a control onto another: where the pointer is relative to the target.
enum TDragState {
    dsDragEnter,
    dsDragLeave,
    dsDragMove
};
// Source is the dragged control, or the object OnStartDrag gave for it.
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Target is null when the drag ended without a drop.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Whether a left press drags the control of its own (dmAutomatic) or only when code
// calls BeginDrag; and whether its drag is an ordinary one onto another control or
// docks it into a dock site (or a float window of its own).
enum TDragMode {
    dmManual,
    dmAutomatic
};
enum TDragKind {
    dkDrag,
    dkDock
};

// What a dock drag carries while the control passes over the dock sites: the site
// under the pointer and where, and how, the control would go in. A handler of
// OnDockOver may change DropAlign and DockRect.
class TDragDockObject : public TObject {
public:
    explicit TDragDockObject(TControl* AControl) : FControl(AControl) {}
    TControl* Control() const { return FControl; }
    TPoint DragPos;                     // screen
    TWinControl* DragTarget = nullptr;  // the dock site under the pointer, if any
    // Screen rectangle of the control's undocked size under the pointer: its place in a
    // site that leaves it unaligned, or its float window's client area.
    TRect DockRect;
    // How the site aligns the control: by default along the site's edge nearest to the
    // pointer.
    TAlign DropAlign = alNone;
    // Dropped now, the control would float in a window of its own.
    bool Floating = true;

private:
    TControl* FControl;
};

using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
using TDockOverEvent =
    std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = std::function<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
// InfluenceRect (screen) is where the site takes DockClient; the handler may change it,
// and clear CanDock to take none.
using TGetSiteInfoEvent =
    std::function<void(TObject* Sender, TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;
// Client leaves the site for NewTarget (null: a float window); clearing Allow keeps it.
using TUnDockEvent = std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

// What a press in a window that is not the active one does: activate it or not, and
// deliver the press or eat it; maDefault leaves it to the parent (and at the top to the
// window, which activates).
enum TMouseActivate {
    maDefault,
    maActivate,
    maActivateAndEat,
    maNoActivate,
    maNoActivateAndEat
};
using TMouseActivateEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                               int HitTest, TMouseActivate& MouseActivate)>;

// The hint about to be shown (CM_HINTSHOW's LParam); the control may change any of it.
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint HintPos;  // screen position of the hint window's top left
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;       // client coordinates; leaving it ends this hint
    TPoint CursorPos;       // client coordinates
    int ReshowTimeout = 0;  // ms until the hint is asked for again (0: never)
    int HideTimeout = 0;    // ms until it hides (0: stays)
    std::string HintStr;
    void* HintData = nullptr;
};

// The shift state in a mouse message's key flags, plus the keyboard modifiers.
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyboardShiftState();
// Whether Key is the accelerator of Caption ("&Open" has O; "&&" is a plain ampersand).
bool IsAccel(char Key, const std::string& Caption);
// Caption without its accelerator marks.
std::string StripHotkey(const std::string& Caption);

class TControl : public TComponent {
    DCS_CLASS(TControl, TComponent)

    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    void BeforeDestruction() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int V) { SetBounds(V, FTop, FWidth, FHeight); }
    void SetTop(int V) { SetBounds(FLeft, V, FWidth, FHeight); }
    void SetWidth(int V) { SetBounds(FLeft, FTop, V, FHeight); }
    void SetHeight(int V) { SetBounds(FLeft, FTop, FWidth, V); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return TRect::Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int V) { SetWidth(FWidth - ClientWidth() + V); }
    void SetClientHeight(int V) { SetHeight(FHeight - ClientHeight() + V); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign V);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors V) { FAnchors = V; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool V);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool V);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to the form is showing.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool V);

    std::string Caption() const { return FText; }
    void SetCaption(const std::string& V) { SetText(V); }
    std::string Text() const { return FText; }
    void SetText(const std::string& V);

    TColor Color() const { return FColor; }
    void SetColor(TColor V);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool V);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* V) { FFont->Assign(V); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool V);

    std::string Hint() const { return FHint; }
    void SetHint(const std::string& V) { FHint = V; }
    // With ParentShowHint, whatever the parent says.
    bool ShowHint() const;
    void SetShowHint(bool V);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool V);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor V) { FCursor = V; }

    // A linked action gives the control its caption, enabled state, hint and visibility,
    // when it is linked and on every later change, and runs when the control is clicked
    // (unless OnClick is set). Freeing the action unlinks it.
    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* V);
    // The link to Action (made from GetActionLinkClass), or null.
    TControlActionLink* ActionLink() const { return FActionLink.get(); }
    // A value the control shows from its action is the action's to store, not the
    // control's.
    bool IsCaptionStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsVisibleStored() const;
    // The linked action when it is a TAction, else null.
    TAction* LinkedAction() const;
    // Where the control's gestures are recognised (the touch manager's GestureManager).
    TGestureManager* GestureManager() const { return FGestureManager; }
    void SetGestureManager(TGestureManager* V);
    // The menu a right click or the menu key shows (a control without one shows its
    // parent's); cleared when the menu is freed.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* V);
    // The size the control may take; a resize is brought within it. Setting it applies
    // it to the present size; fields changed in place apply at the next resize.
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* V);

    // Drags the control: at once, or once the pointer has moved Threshold pixels (-1: 5)
    // with the button held. The control keeps the mouse until the release, which drops
    // it on the control under the pointer when that one accepted it (OnDragOver), then
    // ends the drag (OnEndDrag); Escape or losing the mouse ends it without a drop.
    // With DragKind dkDock it is a dock drag instead (see TDockSites).
    void BeginDrag(bool Immediate, int Threshold = -1);
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode V) { FDragMode = V; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind V) { FDragKind = V; }
    // The pointer's shape while the drag is over a control that accepts it.
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor V) { FDragCursor = V; }
    // The dock site holding the control: its parent when that is a dock site and the
    // control docks (DragKind dkDock); else null.
    TWinControl* HostDockSite() const;
    // Moves the control into NewDockSite, aligned as Align (unaligned: at its undocked
    // size at ScreenRect's top left, or where it is). The site it leaves is asked first
    // (OnUnDock); false when it refused.
    bool ManualDock(TWinControl* NewDockSite, TAlign Align = alNone, const TRect* ScreenRect = nullptr);
    // Moves the control into a window of its own whose client area is ScreenRect; the
    // site it leaves is asked first. False when it refused.
    bool ManualFloat(const TRect& ScreenRect);
    // The size the control had before a site aligned it; it floats at that size.
    int UndockWidth() const { return FUndockWidth > 0 ? FUndockWidth : FWidth; }
    int UndockHeight() const { return FUndockHeight > 0 ? FUndockHeight : FHeight; }
    // A drag of this control has started (past its threshold).
    bool Dragging() const;
    // Ends this control's drag, dropping it when Drop and the target accepted.
    void EndDrag(bool Drop);
    // The touch settings (owned); assigning copies them.
    TTouchManager* Touch() const { return FTouch.get(); }
    void SetTouch(TTouchManager* V);

    uint32_t ControlStyle() const { return FControlStyle; }
    void SetControlStyle(uint32_t V) { FControlStyle = V; }
    uint32_t ControlState() const { return FControlState; }

    // The message entry point; replace it to watch or change a control's messages.
    TWndMethod WindowProc;
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // Marks the control's rectangle for repainting (its parent's area for a graphic
    // control).
    virtual void Invalidate();
    // Paints what is invalid now.
    void Update();
    void Repaint();
    virtual void Click();
    virtual void DblClick();
    void BringToFront();
    void SendToBack();

    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    // P in this control's client coordinates into Target's.
    TPoint ClientToParent(TPoint P, const TWinControl* Target) const;
    bool MouseCapture() const;
    void SetMouseCapture(bool V);
    TCustomForm* ParentForm() const;

    TNotifyEvent OnClick;
    TContextPopupEvent OnContextPopup;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TGestureEvent OnGesture;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    // A dock drag of this control started; the handler may give a drag object of its
    // own (it keeps it).
    TStartDockEvent OnStartDock;
    // A dock drag of this control ended: Target is the site it was docked into, or null.
    TEndDragEvent OnEndDock;
    // After the control's size changed (not on a move, nor while its form is read).
    TNotifyEvent OnResize;
    // A press on the control in a window that is not the active one.
    TMouseActivateEvent OnMouseActivate;

    // Streaming.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    static void DeclareProperties(TClassBuilder<TControl>& P);

protected:
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Asks the parent to realign (when aligned or anchored) after a change.
    void RequestAlign();
    // Recomputes the size when AutoSize (descendants that size to content override it).
    virtual void AdjustSize() {}
    // Scales the control from a layout made at D pixels per inch to a screen of M: its
    // bounds, size constraints and, unless it follows its parent's, its font; a windowed
    // control scales its children with it. Controls with lengths or fonts of their own
    // scale them too. Alignment and anchors are left to the layout that follows (a form
    // scales while it is being read).
    virtual void ChangeScale(int M, int D);
    virtual void FontChanged();
    virtual void TextChanged() { Invalidate(); }
    // The font (and colour) a child with ParentFont takes.
    void ParentFontChanged();
    void ParentColorChanged();
    void SetControlState(uint32_t Flag, bool On);
    // Brings the present size within Constraints.
    void ApplyConstraints();
    // The colour a control of this class starts with (not stored while it has it).
    void SetDefaultColor(TColor C) { FColor = FDefaultColor = C; }
    // Changes only the flag (forms show and hide their window themselves).
    void SetVisibleFlagOnly(bool V) { FVisible = V; }
    // Runs the gesture the recognizer saw; true when someone took it.
    virtual bool DoGesture(const TGestureEventInfo& Info);
    // The drag's steps: its start (OnStartDrag), the pointer over this control as a
    // target (OnDragOver; a control without a handler refuses), the drop on it
    // (OnDragDrop) and the end of this control's drag (OnEndDrag).
    virtual void DoStartDrag(TObject*& DragObject);
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    // The dock drag's start (OnStartDock) and end (OnEndDock).
    virtual void DoStartDock(TDragDockObject*& DragObject);
    virtual void DoEndDock(TObject* Target, int X, int Y);
    // After the size changed (OnResize).
    virtual void Resize();
    // The answer to a press in an inactive window: OnMouseActivate, else the parent's
    // (X, Y in this control's client coordinates).
    virtual TMouseActivate MouseActivate(TMouseButton Button, TShiftState Shift, int X, int Y, int HitTest);
    // The class of the link SetAction makes (a TControlActionLink class).
    virtual TClass GetActionLinkClass() const;
    // Takes the action's caption, enabled state, hint and visibility. With CheckDefaults
    // (linked while being read) only where the control still has its own default.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    uint32_t FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    uint32_t FControlState = 0;
    std::string FText;
    TColor FColor = clWindow;
    TColor FDefaultColor = clWindow;
    std::unique_ptr<TFont> FFont;

private:
    friend class TWinControl;
    friend class TDragControl;
    friend class TDockSites;
    void HandleMouse(TMessage& M);
    // WM_CONTEXTMENU: OnContextPopup, then the popup menu (LParam: screen position, -1
    // from the keyboard).
    void ContextMenu(TMessage& M);
    bool IsFontStored() const;
    bool IsColorStored() const;
    void FontOnChange(TObject*);

    TAlign FAlign = alNone;
    TAnchors FAnchors = kDefaultAnchors;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentColor = false;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    std::string FHint;
    TBasicAction* FAction = nullptr;
    TOwned<TControlActionLink> FActionLink;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
    int FUndockWidth = 0;
    int FUndockHeight = 0;
    TGestureManager* FGestureManager = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    std::unique_ptr<TTouchManager> FTouch;
    bool FSettingParentFont = false;
    std::unique_ptr<class TGestureRecognizer> FGesture;
    std::unique_ptr<TSizeConstraints> FConstraints;
};

// The control that holds the mouse capture on behalf of its window, if any.
TControl* GetCaptureControl();

// A length of a layout made at D pixels per inch, for a screen of M: trunc(V / (D / M)
// + 0.5), the ratio a double. Stored windows' resizers correct their layouts with the
// same rounding, so either puts a control at the same place.
int ScaleForDpi(int V, int M, int D);
// A font's size in points (at the drawing layer's 96 per inch) scaled likewise.
void ScaleFontForDpi(TFont& Font, int M, int D);

class TWinControl : public TControl {
    DCS_CLASS(TWinControl, TControl)

    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    void BeforeDestruction() override;

    // The window, created on first use (and for every windowed child when it is).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded() { Handle(); }
    // The control whose window this is, or null.
    static TWinControl* FindControl(HWND Wnd);

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // The topmost enabled (unless AllowDisabled) visible child whose rectangle holds P
    // (client coordinates); windowed children only when AllowWinControls.
    TControl* ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls = false) const;
    // Performs Message on every child until one answers non-zero.
    void Broadcast(TMessage& Message);

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool V) { FTabStop = V; }
    int TabOrder() const;
    void SetTabOrder(int V);
    // Windowed descendants in tab order (depth first).
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    // Visible and enabled up to the form.
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    // Moves the focus from CurControl to the next (or previous) tab stop of the whole
    // tree, or without CheckTabStop to the next control among its siblings; wraps.
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool V) { FDoubleBuffered = V; }
    bool ParentBackground() const { return FControlStyle & csParentBackground; }
    void SetParentBackground(bool V);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool V) override;
    void SetEnabled(bool V) override;
    void Invalidate() override;
    // Lays the aligned and anchored children out again.
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    // The room kept free inside the client area around the aligned children.
    TPadding* Padding() const { return FPadding.get(); }
    void SetPadding(TPadding* V) { FPadding->Assign(V); }

    // A dock site takes controls dropped by a dock drag (and asks OnGetSiteInfo and
    // OnDockOver on the way).
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool V);
    TDockDropEvent OnDockDrop;
    TDockOverEvent OnDockOver;
    TGetSiteInfoEvent OnGetSiteInfo;
    TUnDockEvent OnUnDock;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void Loaded() override;

    static void DeclareProperties(TClassBuilder<TWinControl>& P);

protected:
    void ChangeScale(int M, int D) override;
    struct TCreateParams {
        std::string Caption;
        DWORD Style = 0;
        DWORD ExStyle = 0;
        int X = 0, Y = 0, Width = 0, Height = 0;
        HWND WndParent = 0;
        std::string WinClassName;
    };
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // Paints the background (WM_ERASEBKGND) in Color.
    virtual void EraseBackground(TCanvas& Canvas, const TRect& R);
    // The control's own painting on its window (TCustomControl: Paint).
    virtual void PaintWindow(TCanvas& Canvas) { (void)Canvas; }
    // The graphic children, back to front, clipped to R.
    void PaintControls(TCanvas& Canvas, const TRect& R);
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    // The part of the client area children are aligned in (a panel leaves its bevels).
    virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
    virtual void DoEnter();
    virtual void DoExit();
    // True when the key was taken (OnKeyDown cleared it).
    virtual bool DoKeyDown(WPARAM& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void KeyUp(WPARAM& Key, TShiftState Shift);
    void UpdateTabOrderOnInsert(TWinControl* Child);
    // The site's steps of a dock drag: where it takes Client (OnGetSiteInfo), the
    // control over it (OnDockOver; a site accepts unless the handler refuses), the drop
    // (OnDockDrop) and Client leaving it for NewTarget (OnUnDock; false keeps it).
    virtual void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
    virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DockDrop(TDragDockObject* Source, int X, int Y);
    virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);

    HWND FHandle = 0;

private:
    friend class TControl;
    friend class TCustomForm;
    friend class TDragControl;
    friend class TDockSites;
    static LRESULT StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void PaintHandler();
    bool IsControlMouseMsg(TMessage& M);
    void CreateChildHandles();
    void AnchorChildren(int OldW, int OldH);

    std::vector<TControl*> FControls;  // z-order, bottom first
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    int FAlignLevel = 0;
    bool FAlignPending = false;
    int FStoredTabOrder = -1;
    std::unique_ptr<TPadding> FPadding;
    bool FDockSite = false;
};

// A control's canvas is valid only while the control paints: Slot points at Canvas
// while Paint runs and is cleared however Paint ends.
template <class F> void PaintOn(TCanvas*& Slot, TCanvas& Canvas, F&& Paint)
{
    struct TTakeBack {
        TCanvas*& Slot;
        ~TTakeBack() { Slot = nullptr; }
    } takeBack {Slot};
    Slot = &Canvas;
    Paint();
}

class TGraphicControl : public TControl {
    DCS_CLASS(TGraphicControl, TControl)

    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // Valid while the control paints.
    TCanvas* Canvas() const { return FCanvas; }
    void WndProc(TMessage& Message) override;

protected:
    virtual void Paint() {}

private:
    TCanvas* FCanvas = nullptr;
};

class TCustomControl : public TWinControl {
    DCS_CLASS(TCustomControl, TWinControl)

    explicit TCustomControl(TComponent* AOwner);
    // Valid while the control paints.
    TCanvas* Canvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void PaintWindow(TCanvas& Canvas) override;

private:
    TCanvas* FCanvas = nullptr;
};

// The form that (eventually) holds Control, or null.
TCustomForm* GetParentForm(const TControl* Control);

}  // namespace dcs
