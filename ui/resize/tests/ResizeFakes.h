// A fake form, window and desktop for the form resizer's tests: plain values the test
// sets and reads, with just enough behaviour (parent fonts, subclassing, repaint counts)
// to show what the kit does to them.
#pragma once

#include "platform/win/WinDefs.h"
#include "ui/resize/FormResizer.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dcs::fake {

// Lets a component ask its owner, whether the form or another component, for the font size it
// would inherit.
class FontSource {
public:
    virtual ~FontSource() = default;
    virtual int FontSize() const = 0;
};

class Comp : public IResizeComponent, public FontSource {
public:
    // AParent is not owned. It is the form or component whose list holds this one, so it outlives
    // it.
    Comp(std::string AName, bool AControl, FontSource* AParent) : N(std::move(AName)), Control(AControl), P(AParent) {}

    std::string N;
    bool Control;
    // Off by default; a test turns it on to model a frame.
    bool Frame = false;
    FontSource* P;
    int L = 0, T = 0, W = 0, H = 0;
    // The component's own size, read only while ParentFontOn is false. It matches the fake form's
    // default of 8.
    int Font = 8;
    bool ParentFontOn = false;
    // A test removes "Font" from this set to model a class that publishes no font.
    std::set<std::string> Published {"Font", "Caption"};
    std::string Txt;
    std::vector<std::unique_ptr<Comp>> Children;

    // Returns *this so a test can chain calls, e.g. Add("Button1").Bounds(10, 20, 75, 25).
    Comp& Bounds(int l, int t, int w, int h)
    {
        L = l;
        T = t;
        W = w;
        H = h;
        return *this;
    }
    // The returned reference stays valid as the vector grows, because each child lives in its own
    // unique_ptr.
    Comp& Add(std::string AName, bool AControl = true)
    {
        Children.push_back(std::make_unique<Comp>(std::move(AName), AControl, this));
        return *Children.back();
    }

    std::string Name() const override { return N; }
    void SetName(const std::string& V) override { N = V; }
    bool IsControl() const override { return Control; }
    bool IsFrame() const override { return Frame; }
    int ComponentCount() const override { return static_cast<int>(Children.size()); }
    // at throws std::out_of_range for a bad index instead of reading past the end.
    IResizeComponent* Component(int I) override { return Children.at(static_cast<size_t>(I)).get(); }
    int Left() const override { return L; }
    int Top() const override { return T; }
    int Width() const override { return W; }
    int Height() const override { return H; }
    void SetLeft(int V) override { L = V; }
    void SetTop(int V) override { T = V; }
    void SetWidth(int V) override { W = V; }
    void SetHeight(int V) override { H = V; }
    // A control following its parent's font reads the parent's; setting a size of its
    // own ends that, as in the control layer.
    int FontSize() const override { return ParentFontOn && P ? P->FontSize() : Font; }
    void SetFontSize(int V) override
    {
        Font = V;
        ParentFontOn = false;
    }
    bool ParentFont() const override { return ParentFontOn; }
    void SetParentFont(bool V) override
    {
        // Turning the parent font off freezes the inherited size into Font, so the size read does
        // not jump. Example: a form at 12 with a following child leaves the child at 12, not at
        // its stale own value.
        if (!V && ParentFontOn && P)
            Font = P->FontSize();
        ParentFontOn = V;
    }
    // Builds a std::string because the set is keyed by std::string.
    bool Publishes(std::string_view Prop) const override { return Published.count(std::string(Prop)) > 0; }
    std::string Text() const override { return Txt; }
    void SetText(const std::string& V) override { Txt = V; }
};

class Form : public IResizeForm, public FontSource {
public:
    std::string N = "Form1";
    // Tests add names here to model components the form class has fields for.
    std::set<std::string> Fields {"FormResizer1"};
    std::vector<std::unique_ptr<fake::Comp>> Items;
    // The same as Rig::Load's default design size of 1210x736.
    int ClientW = 1210, ClientH = 736;
    int Font = 8;
    TResizeBorder Border = TResizeBorder::Other;
    bool StateMaximized = false;
    int AtDpi = 0;  // the layout as stored, at the kit's design resolution

    // Every fake form starts owning a non-control under the name Rig::Make gives the kit and that
    // Fields lists.
    Form() { Add("FormResizer1", false); }
    fake::Comp& Add(std::string AName, bool AControl = true)
    {
        Items.push_back(std::make_unique<fake::Comp>(std::move(AName), AControl, this));
        return *Items.back();
    }
    fake::Comp& Get(const std::string& AName)
    {
        for (auto& c : Items)
            if (c->N == AName)
                return *c;
        // An unknown name throws, so a mistyped name in a test fails loudly.
        throw std::out_of_range(AName);
    }

    std::string Name() const override { return N; }
    bool HasFieldFor(const std::string& C) const override { return Fields.count(C) > 0; }
    int ComponentCount() const override { return static_cast<int>(Items.size()); }
    IResizeComponent* Component(int I) override { return Items.at(static_cast<size_t>(I)).get(); }
    int ClientWidth() const override { return ClientW; }
    int ClientHeight() const override { return ClientH; }
    int FontSize() const override { return Font; }
    void SetFontSize(int V) override { Font = V; }
    TResizeBorder BorderStyle() const override { return Border; }
    bool WindowStateMaximized() const override { return StateMaximized; }
    int LayoutDpi() const override { return AtDpi; }
};

class Window : public IResizeWindow {
public:
    // The key the kit records as its owner handle. Two rigs in one test need distinct values for
    // messages to reach the right kit.
    uintptr_t H = 0x100;
    bool Intercepting = false;
    TRect R = TRect::Bounds(100, 100, 1216, 775);
    bool Max = false, Min = false;
    int Locks = 0;
    int Paints = 0;  // repaints the kit caused
    int PaintsWhileLocked = 0;
    std::vector<TRect> Moves;
    // Tests read this to see whether a message went on past the kit.
    std::vector<UINT> OwnMessages;  // what reached the window's own procedure

    // Delivers a message the way the window system would: through the kit's procedure
    // while it is in front of the window's own.
    intptr_t Send(UINT Msg, WPARAM W = 0, LPARAM L = 0)
    {
        // While intercepting, the message goes through the kit's static procedure by handle, the
        // way KitWndProc routes it on the real platform.
        if (Intercepting)
            return TFormResizer::ResizeWindowProc(H, Msg, W, L);
        return Own(Msg, W, L);
    }
    intptr_t Own(UINT Msg, WPARAM, LPARAM)
    {
        OwnMessages.push_back(Msg);
        // A fixed nonzero result a test can compare with what Send returns, to see that the kit
        // passed the previous procedure's answer back.
        return 7;
    }
    // Packs the client size as WM_SIZE does: width in the low word, height in the high word.
    intptr_t Size(int Cx, int Cy) { return Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(Cx, Cy)); }

    uintptr_t Handle() override { return H; }
    void Intercept(bool On) override { Intercepting = On; }
    intptr_t CallPrevious(uint32_t Msg, uintptr_t W, intptr_t L) override { return Own(Msg, W, L); }
    TRect Rect() const override { return R; }
    void Move(int X, int Y, int W, int Hh) override
    {
        // Every move is recorded and repaints, like MoveWindow with repainting on.
        R = TRect::Bounds(X, Y, W, Hh);
        Moves.push_back(R);
        Repaint();
    }
    bool Maximized() const override { return Max; }
    bool Minimized() const override { return Min; }
    void LockUpdate(bool Locked) override
    {
        // A count rather than a flag, so nested locks need as many unlocks. An unlock that still
        // leaves a lock held counts as a paint while locked.
        Locks += Locked ? 1 : -1;
        if (!Locked)
            Repaint();
    }
    void Repaint()
    {
        // Split counts let a test tell whether a repaint happened under a lock.
        if (Locks > 0)
            ++PaintsWhileLocked;
        else
            ++Paints;
    }
};

class System : public IResizeSystem {
public:
    int SW = 1920, SH = 1080;
    // A taskbar along the bottom 40 pixels of the 1920x1080 screen.
    TRect Bar {0, 1040, 1920, 1080};
    bool AutoHide = false;
    int Dpi = 96;
    int Major = 6, Minor = 2;
    bool Ja = false;
    // Installs minus removals, so it is zero after a kit installs and then removes the hook once.
    int Hooks = 0;

    int ScreenWidth() const override { return SW; }
    int ScreenHeight() const override { return SH; }
    TRect TaskbarRect() const override { return Bar; }
    bool TaskbarAutoHide() const override { return AutoHide; }
    int DpiX() const override { return Dpi; }
    int DpiY() const override { return Dpi; }
    int OsMajor() const override { return Major; }
    int OsMinor() const override { return Minor; }
    bool JapaneseLocale() const override { return Ja; }
    void InstallHook() override { ++Hooks; }
    void RemoveHook() override { --Hooks; }
};

// One form with its window, desktop and kit.
struct Rig {
    // Shared so the kit's seams and the test inspect the very same objects.
    std::shared_ptr<Form> F = std::make_shared<Form>();
    std::shared_ptr<Window> Wnd = std::make_shared<Window>();
    std::shared_ptr<System> Sys = std::make_shared<System>();
    TOwned<TFormResizer> Kit;

    TFormResizer& Make()
    {
        // A null owner keeps the kit clear of any form component; the fakes above are its only
        // world.
        Kit.reset(Create<TFormResizer>(nullptr, TResizeSeams {F, Wnd, Sys}));
        // Matches the field the fake form lists by default.
        Kit->SetName("FormResizer1");
        return *Kit;
    }
    // Makes the kit if needed and loads it with a stored design layout.
    TFormResizer& Load(int FrmW = 1210, int FrmH = 736, int Dpi = 96)
    {
        // A test can call Load alone, since it makes the kit on first use.
        if (!Kit)
            Make();
        // The design layout has to be set before Loaded, which compares it with the running
        // resolution when it records the controls.
        Kit->SetDesignLayout(FrmW, FrmH, Dpi, Dpi);
        Kit->Loaded();
        return *Kit;
    }
};

}  // namespace dcs::fake
