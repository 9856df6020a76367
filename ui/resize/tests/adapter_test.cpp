// The kit on a real form of the control layer, shown headless: the controls end where
// the fakes say they should, and each resize repaints the form once.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "testing/HeadlessGui.h"
#include "ui/resize/FormResizerAdapter.h"
#include "ui/resize/tests/ResizeFakes.h"

#include <cstdlib>

namespace dcs {
namespace {

// Counts only Present calls, which the maximize test reads as repaints per resize. The other
// window notifications are accepted and ignored.
class CountingPresenter : public TPresenter {
public:
    int Presents = 0;
    void Present(TCustomForm*, const TRect&) override { ++Presents; }
    void WindowShown(HWND, bool) override {}
    void WindowMoved(HWND, const TRect&) override {}
    void WindowTextChanged(HWND, const std::string&) override {}
    void WindowDestroyed(HWND) override {}
};

// Each test gets the headless GUI with the counting presenter installed. TearDown shuts the GUI
// down first and only then clears the presenter.
class ResizerOnForms : public testing::HeadlessGui {
protected:
    void SetUp() override
    {
        HeadlessGui::SetUp();
        SetPresenter(&Presenter);
    }
    void TearDown() override
    {
        HeadlessGui::TearDown();
        SetPresenter(nullptr);
    }
    // Set DCS_PNG_DIR to look at the form before and after.
    void Snapshot(TCustomForm* F, const char* Name)
    {
        // The PNG is written only when the variable is set, as <dir>/<Name>.png. Otherwise nothing
        // is saved.
        if (const char* dir = std::getenv("DCS_PNG_DIR"))
            F->Backbuffer().SavePng(std::string(dir) + "/" + Name + ".png");
    }
    CountingPresenter Presenter;
};

// One control's bounds and font size, shared by the real form and the fakes so that both start
// from the same layout.
struct Placed {
    const char* Name;
    TRect Bounds;
    int Font;
};
// Button1's bounds are relative to Panel1, because the loop below gives index 2 the panel as its
// parent.
const Placed kControls[] = {
    {"Label1", TRect::Bounds(100, 50, 300, 30), 12},
    {"Panel1", TRect::Bounds(500, 200, 400, 250), 10},
    {"Button1", TRect::Bounds(40, 60, 160, 40), 9},  // inside Panel1
};

TEST_F(ResizerOnForms, MaximizedFormScalesItsControlsAsTheFakePredicts)
{
    TForm* form = Create<TForm>(nullptr);
    form->SetName("Form1");
    form->SetColor(clWhite);
    // The form's size matches the design layout given to the kit below, so showing it at this size
    // should not change the scale.
    form->SetBounds(0, 0, 1210, 736);
    form->Font()->SetSize(8);
    auto* label = Create<TLabel>(form);
    auto* panel = Create<TPanel>(form);
    auto* button = Create<TButton>(form);
    // With AutoSize off the label keeps the bounds set below instead of following its caption, so
    // it can be compared with the fake.
    label->SetAutoSize(false);
    TControl* controls[] = {label, panel, button};
    for (size_t i = 0; i < 3; ++i) {
        TControl* c = controls[i];
        c->SetName(kControls[i].Name);
        // The conditional needs one common type for TPanel* and TForm*, hence the cast. Index 2,
        // the button, goes inside the panel.
        c->SetParent(i == 2 ? static_cast<TWinControl*>(panel) : form);
        c->SetBounds(kControls[i].Bounds.Left, kControls[i].Bounds.Top, kControls[i].Bounds.Width(),
                     kControls[i].Bounds.Height());
        c->Font()->SetSize(kControls[i].Font);
    }
    label->SetCaption("Pain Management");
    panel->SetCaption("Panel");
    button->SetCaption("Start");
    auto* kit = Create<TFormResizer>(form);
    kit->SetName("FormResizer1");
    // Design client 1210 x 736 at 96 DPI both ways: the same figures the fakes' layout is compared
    // against.
    kit->SetDesignLayout(1210, 736, 96, 96);
    // Loaded records the controls and registers this kit in the global list, which at this point
    // holds only this one.
    kit->Loaded();
    ASSERT_EQ(TFormResizer::FormResizerList().size(), 1u);

    // The same layout on the fakes.
    fake::Rig rig;
    for (const Placed& p : kControls) {
        fake::Comp& c = rig.F->Add(p.Name);
        c.Bounds(p.Bounds.Left, p.Bounds.Top, p.Bounds.Width(), p.Bounds.Height());
        c.Font = p.Font;
    }
    rig.Load();

    form->Show();
    Pump();
    Snapshot(form, "resizer-before");
    // Taken after the first show and pump, so only the repaints caused by the maximize are
    // counted.
    int presents = Presenter.Presents;
    ShowWindow(form->Handle(), SW_MAXIMIZE);
    Pump();
    Snapshot(form, "resizer-after");
    // 1920 x 1040 is the desktop minus the 40-pixel bottom taskbar that the default platform facts
    // report (see the last test).
    EXPECT_EQ(form->ClientWidth(), 1920);
    EXPECT_EQ(form->ClientHeight(), 1040);
    EXPECT_EQ(Presenter.Presents, presents + 1) << "one repaint for the resize";

    // The fake rig is resized to the same client size. Each real control must then land on the
    // fake's bounds and font.
    rig.Wnd->Size(1920, 1040);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kControls[i].Name);
        const fake::Comp& f = rig.F->Get(kControls[i].Name);
        EXPECT_EQ(controls[i]->BoundsRect(), TRect::Bounds(f.L, f.T, f.W, f.H));
        EXPECT_EQ(controls[i]->Font()->Size(), f.Font);
    }
    // Worked numbers: 100 * 1920 / 1210 ≈ 158.7 gives 159, and 50 * 1040 / 736 ≈ 70.7 gives 71.
    // The right edge, 400 * 1.587 ≈ 634.7, becomes 635, so the width is 476. The bottom edge, 80 *
    // 1.413 ≈ 113.04, becomes 113, so the height is 42.
    EXPECT_EQ(label->BoundsRect(), TRect::Bounds(159, 71, 476, 42));
    EXPECT_EQ(form->Font()->Size(), rig.F->Font);

    // The form's own handling still sees the size; the label's text is now drawn at the
    // scaled font, so some of its pixels are no longer the form's white.
    bool inked = false;
    // Scans the left part of the label's new rectangle. The mask drops the top byte so only the
    // colour channels are compared with white.
    for (int y = 71; y < 113 && !inked; ++y)
        for (int x = 159; x < 400 && !inked; ++x)
            inked = (form->Backbuffer().Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(inked);
    // The kit was created with the form as owner, so freeing the form takes the real kit out of
    // the list and leaves the rig's.
    Free(form);
    EXPECT_EQ(TFormResizer::FormResizerList().size(), 1u) << "only the fakes' kit is left";
}

TEST_F(ResizerOnForms, FreedKitLeavesTheFormsOwnProcedure)
{
    TForm* form = MakeForm(400, 300);
    form->SetName("Form1");
    auto* label = Create<TLabel>(form);
    label->SetParent(form);
    label->SetName("Label1");
    label->SetBounds(100, 50, 40, 20);
    auto* kit = Create<TFormResizer>(form);
    kit->SetName("FormResizer1");
    kit->SetDesignLayout(400, 300, 96, 96);
    kit->Loaded();
    // Doubling the width doubles the label's left edge: 100 becomes 200.
    MoveWindow(form->Handle(), 0, 0, 800, 600, true);
    EXPECT_EQ(label->Left(), 200);
    Free(kit);
    // With the kit freed, shrinking back no longer rescales, so the label stays at 200 while the
    // form's client width still follows.
    MoveWindow(form->Handle(), 0, 0, 400, 300, true);
    EXPECT_EQ(label->Left(), 200);
    EXPECT_EQ(form->ClientWidth(), 400) << "the form itself still follows its window";
}

// Reporting OS major version 4 makes the kit work through a thread hook instead of replacing the
// window procedure.
TEST_F(ResizerOnForms, ReportedVersionFourWorksThroughTheThreadHook)
{
    TPlatformFacts facts;
    facts.OsMajor = 4;
    facts.OsMinor = 10;
    SetPlatformFacts(facts);
    TForm* form = MakeForm(400, 300);
    form->SetName("Form1");
    auto* label = Create<TLabel>(form);
    label->SetParent(form);
    label->SetName("Label1");
    label->SetBounds(100, 50, 40, 20);
    LONG_PTR ownProc = GetWindowLongPtr(form->Handle(), GWLP_WNDPROC);
    auto* kit = Create<TFormResizer>(form);
    kit->SetName("FormResizer1");
    kit->SetDesignLayout(400, 300, 96, 96);
    kit->Loaded();
    EXPECT_EQ(GetWindowLongPtr(form->Handle(), GWLP_WNDPROC), ownProc) << "no subclassing on version 4";
    MoveWindow(form->Handle(), 0, 0, 800, 600, true);
    EXPECT_EQ(label->Left(), 200);
    // While disabled, the resize back to 400 is not acted on and the label keeps 200.
    kit->SetEnabled(false);
    MoveWindow(form->Handle(), 0, 0, 400, 300, true);
    EXPECT_EQ(label->Left(), 200);
    kit->SetEnabled(true);
    // Re-enabled, 600 is 1.5 times the design width: 100 * 1.5 = 150.
    MoveWindow(form->Handle(), 0, 0, 600, 450, true);
    EXPECT_EQ(label->Left(), 150);
    Free(kit);
    MoveWindow(form->Handle(), 0, 0, 400, 300, true);
    EXPECT_EQ(label->Left(), 150) << "the hook went with the kit";
}

TEST_F(ResizerOnForms, PlatformFactsMakeTheDesktop)
{
    // The same system object is read again after each SetPlatformFacts, so it reflects the facts
    // current at each call.
    auto sys = PlatformResizeSystem();
    EXPECT_EQ(sys->TaskbarRect(), (TRect {0, 1040, 1920, 1080}));
    EXPECT_EQ(sys->OsMajor(), 6);
    EXPECT_EQ(sys->OsMinor(), 2);
    EXPECT_FALSE(sys->JapaneseLocale());
    TPlatformFacts f;
    f.WorkArea = {0, 0, 1920, 1080};
    f.LocaleId = 0x0411;
    SetPlatformFacts(f);
    // A work area covering the whole screen leaves no taskbar strip, so an empty rectangle comes
    // back.
    EXPECT_EQ(sys->TaskbarRect(), TRect {});
    EXPECT_TRUE(sys->JapaneseLocale());
    f.WorkArea = {60, 0, 1920, 1080};
    SetPlatformFacts(f);
    // The taskbar is the strip of screen outside the work area: a work area starting at x = 60
    // leaves a left bar 60 wide.
    EXPECT_EQ(sys->TaskbarRect(), (TRect {0, 0, 60, 1080}));
}

}  // namespace
}  // namespace dcs
