/*
 * Tests drive a TSmoothButton on a form through mouse, key and dialog-char messages against a fake
 * clock. Each event is logged in Log, and clicks carry the clock time they fired at. The fixture
 * places the button and hooks its three events. Down and Up send the press and release, Wait steps
 * time, and Settle waits out the double-click interval. Tests then check the log, Down(), badge
 * hit tests and painted pixels. The cases cover click timing, auto-repeat, the pressed look's 100
 * ms and the accelerator's 150 ms release, drag-off, double clicks, the badge, the disabled face,
 * styles and a theme round trip.
 */
#include "ControlFixture.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/win/Timer.h"
#include "ui/controls/SmoothButton.h"
#include "testing/TempPath.h"

namespace dcs::smooth::test {
namespace {

// Fixture with one button at 20,20, 120 by 35, on a 300 by 200 form, so button-relative and form
// coordinates differ by 20 on each axis.
class Button : public ControlTest {
public:
    TForm* F = nullptr;
    TSmoothButton* B = nullptr;
    void SetUp() override
    {
        ControlTest::SetUp();
        F = MakeForm(300, 200);
        B = Place<TSmoothButton>(F, TRect::Bounds(20, 20, 120, 35));
        B->SetCaption("&Start");
        // The click entry carries the fake clock's time, so a test can tell when a click fired,
        // not just whether it did, e.g. "click@" followed by t0 + 500 for the first repeat.
        B->OnClick = [this](TObject*) { Log.push_back("click@" + std::to_string(Clock.NowMs())); };
        B->OnDblClick = [this](TObject*) { Log.push_back("dblclick"); };
        B->OnStatusClick = [this](TObject*) { Log.push_back("status"); };
        // Handles the form's pending messages before any test input is sent.
        Pump();
    }
    // Unlike Up, Down does not pump, so a test can look at the button straight after the press.
    void Down(TPoint P) { DeliverMouse(F->Handle(), WM_LBUTTONDOWN, P, MK_LBUTTON); }
    void Up(TPoint P)
    {
        DeliverMouse(F->Handle(), WM_LBUTTONUP, P);
        Pump();
    }
    // Advances the fake clock in Step-millisecond slices and pumps after each, so every timer due
    // within a slice fires before the next one. Wait(90) runs nine 10 ms steps. Because the loop
    // tests t < Ms, Wait(95) would still run ten steps, which is 100 ms.
    void Wait(uint64_t Ms, uint64_t Step = 10)
    {
        for (uint64_t t = 0; t < Ms; t += Step) {
            Clock.Advance(Step);
            Pump();
        }
    }
    // Past the double-click time, so the next press is a press of its own.
    void Settle() { Wait(1000, 100); }
};

// The click fires at the release with no time passed (t0). The pressed look stays for 100 ms of
// clock time, and an unrelated 30 ms timer keeps ticking meanwhile.
TEST_F(Button, ClickAtReleaseThenPressedAndReleasedLookWhileOtherTimersTick)
{
    TOwned<TTimer> other(Create<TTimer>(nullptr));
    other->SetInterval(30);
    other->SetOnTimer([this](TObject*) { Log.push_back("tick"); });
    const uint64_t t0 = Clock.NowMs();
    // The pointer enters the button before the press, as a real mouse would.
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, {50, 30});
    Down({50, 30});
    EXPECT_TRUE(B->Down());
    Up({50, 30});
    EXPECT_EQ(Log, std::vector<std::string> {"click@" + std::to_string(t0)}) << "the click comes first";
    EXPECT_TRUE(B->Down()) << "the pressed look after the click";
    // At 90 ms the button must still look pressed, and 10 ms later, at 100 ms, it must not.
    Wait(90);
    EXPECT_TRUE(B->Down());
    Wait(10);
    EXPECT_FALSE(B->Down()) << "released 100 ms after the click";
    // A 30 ms timer over 100 ms fires at 30, 60 and 90 ms, so three ticks.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "tick"), 3) << "other timers ran meanwhile";
}

// With AllowTimer on, a held press repeats the click and the release adds none. A press shorter
// than the repeat delay clicks once, at its release.
TEST_F(Button, RepeatClicksWhileHeldAndNoneAtRelease)
{
    B->SetAllowTimer(true);
    const uint64_t t0 = Clock.NowMs();
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, {50, 30});
    Down({50, 30});
    Wait(750);
    Up({50, 30});
    std::vector<std::string> expect;
    // The first repeat comes 500 ms after the press and then every 100 ms. A 750 ms hold therefore
    // gives clicks at 500, 600 and 700, and the next one (800) never comes.
    for (uint64_t t : {500, 600, 700})
        expect.push_back("click@" + std::to_string(t0 + t));
    EXPECT_EQ(Log, expect);

    Settle();
    Log.clear();
    const uint64_t t1 = Clock.NowMs();
    Down({50, 30});
    Wait(400);
    Up({50, 30});
    // The 500 ms after the release shows no repeat is still pending.
    Wait(500);
    EXPECT_EQ(Log, std::vector<std::string> {"click@" + std::to_string(t1 + 400)}) << "one click for a short press";
}

// Covers three cases. Releasing off the button cancels the click and the pressed look. A quick
// second press gives OnDblClick instead of a second click. A click on the badge gives only
// OnStatusClick.
TEST_F(Button, NoClickAfterDragOffOnTheBadgeOrForADoubleClicksSecondPress)
{
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, {50, 30});
    Down({50, 30});
    DeliverMouse(F->Handle(), WM_MOUSEMOVE, {250, 150}, MK_LBUTTON);
    Up({250, 150});
    EXPECT_TRUE(Log.empty());
    EXPECT_FALSE(B->Down());

    Settle();
    Click(F, {50, 30});
    Click(F, {50, 30});
    // Both clicks fire without the clock moving, so the first click's time equals the current
    // time.
    EXPECT_EQ(Log, (std::vector<std::string> {"click@" + std::to_string(Clock.NowMs()), "dblclick"}));

    Settle();
    Log.clear();
    B->Status()->SetCaption("3");
    B->Status()->SetVisible(true);
    TGPBitmap scratch(1, 1);
    TGPGraphics g(&scratch);
    B->Status()->Appearance()->CalculateSize(&g, "3");
    const int bw = B->Status()->Appearance()->GetWidth();
    ASSERT_GT(bw, 0);
    // The button spans x 20 to 140 and the badge is its rightmost bw columns. 20 + 120 - bw + 2 is
    // two pixels inside the badge, and y 22 is two pixels below the button's top.
    const TPoint onBadge {20 + 120 - bw + 2, 22};
    Click(F, onBadge);
    EXPECT_EQ(Log, std::vector<std::string> {"status"});
    EXPECT_FALSE(B->Down());

    // Offset 3 moves the badge (and its hit test) 6 pixels right.
    EXPECT_TRUE(B->XYToIndicator(120 - bw, 2));
    EXPECT_FALSE(B->XYToIndicator(120 - bw - 1, 2));
    B->Status()->SetOffsetLeft(3);
    EXPECT_TRUE(B->XYToIndicator(120 - bw + 6, 2));
    EXPECT_FALSE(B->XYToIndicator(120 - bw + 5, 2));
}

// Paints a solid red badge on a white form and finds its leftmost red column. An offset of 3 must
// move that column exactly 6 pixels and mark the cached face out of date.
TEST_F(Button, BadgeIsDrawnSixPixelsRightAtOffsetThree)
{
    F->SetColor(clWhite);
    B->SetBounds(20, 20, 160, 40);
    B->Status()->SetCaption("12");
    B->Status()->Appearance()->Fill()->SetColor(clRed);
    B->Status()->Appearance()->Fill()->SetGradientType(gtSolid);
    B->Status()->SetVisible(true);
    // Paints first, then scans column by column, so the first red pixel found is in the leftmost
    // red column. Returns -1 when nothing is red.
    auto leftmostRed = [&] {
        Paint(F);
        for (int x = 20; x < 180; ++x)
            for (int y = 20; y < 40; ++y)
                if (Px(F, x, y) == 0xFFFF0000)
                    return x;
        return -1;
    };
    const int at0 = leftmostRed();
    // The button now spans x 20 to 180, so red beyond x 100 is on its right half, where the badge
    // sits.
    ASSERT_GT(at0, 100);
    EXPECT_TRUE(B->FaceValid());
    B->Status()->SetOffsetLeft(3);
    EXPECT_FALSE(B->FaceValid()) << "a face change marks the bitmap out of date";
    EXPECT_EQ(leftmostRed(), at0 + 6);
    DumpPng(F, "button-badge");
}

// A disabled flat button paints its disabled colour and ignores a click. Once re-enabled and
// focused, the Space key with its character and an Enter character give two clicks together.
TEST_F(Button, DisabledFaceAndIgnoredPressesKeysAndAccelerator)
{
    F->SetColor(clWhite);
    B->SetDisabledColor(clRed);
    B->Appearance()->SetSimpleLayout(true);
    B->SetBevel(false);
    B->SetEnabled(false);
    Paint(F);
    // Point 30,45 lies inside the 20..140 by 20..55 button, left of and below the caption.
    EXPECT_EQ(Px(F, 30, 45), 0xFFFF0000u) << "disabled colour on a flat face, beside the caption";
    Click(F, {50, 30});
    // The 300 ms lets any click or release timer run, so an empty log means nothing was queued
    // either.
    Wait(300);
    EXPECT_TRUE(Log.empty());
    B->SetEnabled(true);

    Settle();
    B->SetFocus();
    Key(VK_SPACE);
    DeliverKey(WM_CHAR, ' ');
    DeliverKey(WM_CHAR, '\r');
    Pump();
    EXPECT_EQ(Log.size(), 2u) << "Space and Enter click the focused button";
}

// CM_DIALOGCHAR with 's' matches the "&Start" accelerator. It clicks at once and returns 1 without
// advancing the clock. The pressed look then lasts 150 ms, and a character with no accelerator
// returns 0.
TEST_F(Button, AcceleratorReturnsAtOnceAndReleasesAfter150ms)
{
    const uint64_t t0 = Clock.NowMs();
    EXPECT_EQ(F->Perform(CM_DIALOGCHAR, 's', 0), 1);
    EXPECT_EQ(Log, std::vector<std::string> {"click@" + std::to_string(t0)});
    EXPECT_EQ(Clock.NowMs(), t0) << "no wait inside the handler";
    EXPECT_TRUE(B->Down());
    Wait(140);
    EXPECT_TRUE(B->Down());
    Wait(10);
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(F->Perform(CM_DIALOGCHAR, 'x', 0), 0);
}

// A timer frees the whole form 50 ms after a click, inside the 100 ms pressed look. The rest of
// the 300 ms wait runs with the form gone. The log must hold the click and then "free".
TEST_F(Button, ATimerThatFreesTheFormDuringTheClickLook)
{
    TOwned<TTimer> killer(Create<TTimer>(nullptr));
    killer->SetInterval(50);
    // Disabling itself first makes the timer fire only once. F is cleared because the form it
    // pointed at no longer exists.
    killer->SetOnTimer([this, &killer](TObject*) {
        killer->SetEnabled(false);
        Log.push_back("free");
        Free(F);
        F = nullptr;
    });
    Click(F, {50, 30});
    Wait(300);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[1], "free");
}

// Each style sets the face colour, layout and rounding. tsCustom keeps the current colour. Colour
// tones set the face from Foreground.BrushColor and the caption font from Selected.TextColor. A
// theme file restores the colour changed after saving, and the version does not change when set.
TEST_F(Button, StylesTonesAndTheme)
{
    B->SetComponentStyle(tsOffice2013White);
    EXPECT_EQ(B->Color(), 0xFFFFFF);
    EXPECT_TRUE(B->Appearance()->SimpleLayout());
    EXPECT_EQ(B->Appearance()->Rounding(), 0);
    B->SetComponentStyle(tsOffice2007Luna);
    EXPECT_EQ(B->Color(), 0xFDEADA);
    EXPECT_FALSE(B->Appearance()->SimpleLayout());
    EXPECT_EQ(B->Appearance()->Rounding(), 8);
    B->SetComponentStyle(tsCustom);
    EXPECT_EQ(B->Color(), 0xFDEADA);
    TColorTones tones;
    tones.Foreground.BrushColor = 0x123456;
    tones.Selected.TextColor = 0x654321;
    B->SetColorTones(tones);
    EXPECT_EQ(B->Color(), 0x123456);
    EXPECT_EQ(B->Appearance()->Font()->Color(), 0x654321);

    const std::string ini = TempPath("button-theme.ini");
    B->SaveToTheme(ini);
    B->SetColor(clRed);
    B->LoadFromTheme(ini);
    EXPECT_EQ(B->Color(), 0x123456);
    // Removes the temporary INI file the theme was saved to.
    std::remove(ini.c_str());
    B->SetVersion("1");
    EXPECT_EQ(B->Version(), "2.0.2.4");
}

}  // namespace
}  // namespace dcs::smooth::test
