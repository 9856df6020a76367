/*
 * Drives a device-picker dialog under test, with a manual message clock and a main form at
 * 100,100, sized 800 by 600, standing in for the running program. A disabled timer on that form
 * plays the user. Each case arms the timer with WhenShown before calling Execute or the player's
 * dialog, so the action runs inside the modal loop, reads the dialog's state, then closes it with
 * synthesized mouse clicks. The picker's list starts with "None" and "Default" ahead of the added
 * devices, so with 13-pixel rows the tests reach row 3 at y 44.
 */
#include "components/audio/AUAudioOut.h"
#include "components/audio/CKDeviceListFormUnit.h"
#include "platform/waveout/WaveOutVirtual.h"
#include "platform/win/Application.h"
#include "platform/win/Timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace dcs {
namespace {

// The picker runs modally; a timer on the main form acts as the user once the dialog is
// up: it looks at the selection, then does what the case wants.
class DevicePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the application and forms exist and cleared only after they are freed, so
        // every timer in between runs on test-advanced time.
        SetMessageClock(&Clock);
        App = Create<TApplication>(nullptr);
        Application = App;
        Main = Create<TForm>(nullptr);
        Main->SetBounds(100, 100, 800, 600);
        Main->Show();
        User = Create<TTimer>(Main);
        User->SetInterval(10);
        User->SetEnabled(false);
    }
    void TearDown() override
    {
        Free(Main);
        App->ProcessMessages();
        Application = nullptr;
        Free(App);
        SetMessageClock(nullptr);
    }
    // Runs Act once the dialog shows.
    void WhenShown(std::function<void()> Act)
    {
        User->SetOnTimer([this, Act](TObject*) {
            // Disabling first means Act runs once, even if its clicks pump messages that hold
            // another tick.
            User->SetEnabled(false);
            Act();
        });
        User->SetEnabled(true);
        // Advancing by the full 10 ms interval makes the tick due already, so it fires at the
        // first message pumping, which is the modal loop of the call made after WhenShown.
        Clock.Advance(10);
    }
    void ClickAt(TCustomForm* F, TControl* C, TPoint P, bool Double = false)
    {
        // P is in C's client coordinates but the messages go to the form's handle, so it is
        // converted first; a double click is two down-up pairs at one point.
        TPoint at = C->ClientToParent(P, F);
        for (int i = 0; i < (Double ? 2 : 1); ++i) {
            DeliverMouse(F->Handle(), WM_LBUTTONDOWN, at, MK_LBUTTON);
            DeliverMouse(F->Handle(), WM_LBUTTONUP, at);
        }
    }
    TManualClock Clock;
    TApplication* App = nullptr;
    TForm* Main = nullptr;
    TTimer* User = nullptr;
};

TCKDeviceListForm* WithDevices(TComponent* Owner)
{
    auto* f = Create<TCKDeviceListForm>(Owner);
    // These follow the form's own "None" and "Default" rows, becoming rows 2 and 3.
    f->ListBox->Items().Add("Speakers (USB Audio)");
    f->ListBox->Items().Add("Headphones");
    return f;
}

TEST_F(DevicePicker, TheStoredFormComesUpAsDesigned)
{
    TOwned<TCKDeviceListForm> f(WithDevices(Main));
    EXPECT_EQ(f->Caption(), "Devices");
    EXPECT_EQ(f->ClientWidth(), 330);
    EXPECT_EQ(f->ClientHeight(), 252);
    EXPECT_EQ(f->Constraints()->MinWidth, 200);
    EXPECT_EQ(f->Position(), poOwnerFormCenter);
    EXPECT_EQ(f->ListBox->ItemHeight(), 13);
    EXPECT_EQ(f->OKButton->ModalResult(), mrOk);
    EXPECT_EQ(f->CancelButton->ModalResult(), mrCancel);
    EXPECT_EQ(f->Panel1->BoundsRect(), TRect::Bounds(0, 211, 330, 41));
    EXPECT_EQ(f->ListBox->Items().Count(), 4);
    EXPECT_EQ(f->ListBox->Items()[0], "None");
    EXPECT_EQ(f->ListBox->Items()[1], "Default");
    // What a person sees (DCS_PNG_DIR=<folder> keeps a picture of it).
    f->ListBox->SetItemIndex(3);
    f->Show();
    App->ProcessMessages();
    TBackbuffer& bb = f->Backbuffer();
    // Row 3 spans y 39 to 51, so y 44 is inside it; x 320 in the 330-wide client lies past the
    // text, where only the highlight shows.
    EXPECT_EQ(bb.Pixel(320, 3 * 13 + 5), ColorToARGB(clHighlight));  // the selected row, past its text
    if (const char* dir = std::getenv("DCS_PNG_DIR"))
        bb.SavePng(std::string(dir) + "/device-picker.png");
    f->Hide();
    // A second picker under the same owner comes up under a name of its own.
    TOwned<TCKDeviceListForm> second(WithDevices(Main));
    EXPECT_EQ(f->Name(), "CKDeviceListForm");
    EXPECT_EQ(second->Name(), "CKDeviceListForm_1");
}

TEST_F(DevicePicker, ANameIsMatchedWithoutCaseAndNoMatchSelectsRowZero)
{
    struct {
        const char* Name;
        std::string Expect;
    } cases[] = {{"default", "Default"}, {"HEADPHONES", "Headphones"}, {"Line Out", "None"}, {"", "None"}};
    for (auto& c : cases) {
        TOwned<TCKDeviceListForm> f(WithDevices(Main));
        std::string seen;
        TRect where;
        WhenShown([&] {
            seen = f->GetSelection();
            where = f->BoundsRect();
            ClickAt(f.get(), f->CancelButton, {10, 10});
        });
        // Cancel closes with mrCancel, so Execute returns false in every case.
        EXPECT_FALSE(f->Execute(c.Name)) << c.Name;
        EXPECT_EQ(seen, c.Expect) << c.Name;
        // Centred over its owner, the main window.
        EXPECT_EQ(where, TRect::Bounds(100 + (800 - 330) / 2, 100 + (600 - 252) / 2, 330, 252));
    }
}

TEST_F(DevicePicker, CreateExWithoutNoneAndDefaultStartsEmpty)
{
    // Both false flags leave out "None" and "Default", so the list is empty; with only the last
    // flag true it holds "Default" alone.
    TOwned<TCKDeviceListForm> f(TCKDeviceListForm::CreateEx(Main, false, false));
    EXPECT_EQ(f->ListBox->Items().Count(), 0);
    WhenShown([&] { ClickAt(f.get(), f->OKButton, {10, 10}); });
    // OK makes Execute return true even though no row matched the name.
    EXPECT_TRUE(f->Execute("Default"));
    EXPECT_EQ(f->GetSelection(), "");  // nothing to select
    TOwned<TCKDeviceListForm> onlyDefault(TCKDeviceListForm::CreateEx(Main, false, true));
    EXPECT_EQ(onlyDefault->ListBox->Items().Count(), 1);
    EXPECT_EQ(onlyDefault->ListBox->Items()[0], "Default");
}

TEST_F(DevicePicker, ADoubleClickOnARowClosesWithOkAndThatRowSelected)
{
    TOwned<TCKDeviceListForm> f(WithDevices(Main));
    // The double click alone closes the dialog with OK.
    WhenShown([&] { ClickAt(f.get(), f->ListBox, {20, 13 * 3 + 5}, true); });
    // The first argument becomes the caption; "None" is only the initial selection, which the
    // double click replaces.
    EXPECT_TRUE(f->Execute("Choose the output", "None"));
    EXPECT_EQ(f->Caption(), "Choose the output");
    EXPECT_EQ(f->GetSelection(), "Headphones");
    EXPECT_FALSE(f->Visible());
}

// The player's device settings open the picker over the main window, filled with the
// devices after "None" and "Default", the current name selected.
TEST_F(DevicePicker, ThePlayersDeviceSettingsChooseTheDeviceInThePicker)
{
    ASSERT_TRUE(WaveOutSelectBackend("virtual"));
    // The picker lists these two after "None" and "Default", putting "Headphones" at row 3.
    ASSERT_TRUE(waveout_virtual::Configure({"Speakers", "Headphones"}, 48000));
    const struct {
        const char* What;
        bool Accept;
        bool Result;
        const char* Name;
    } cases[] = {{"the second device, OK", true, true, "Headphones"}, {"Cancel", false, false, "Default"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.What);
        TOwned<TAUAudioOut> out(Create<TAUAudioOut>(nullptr));
        const int forms = Screen()->FormCount();
        std::vector<std::string> rows;
        std::string selected;
        TRect where;
        WhenShown([&] {
            auto* picker = As<TCKDeviceListForm>(Screen()->ActiveForm());
            ASSERT_TRUE(picker);
            for (int i = 0; i < picker->ListBox->Items().Count(); ++i)
                rows.push_back(picker->ListBox->Items()[i]);
            selected = picker->GetSelection();
            where = picker->BoundsRect();
            // Row 3 is clicked in both cases; only OK keeps it, while Cancel leaves the name at
            // "Default".
            ClickAt(picker, picker->ListBox, {20, 13 * 3 + 5});
            ClickAt(picker, c.Accept ? picker->OKButton : picker->CancelButton, {10, 10});
        });
        EXPECT_EQ(out->Device()->ShowDeviceSelctDialog(), c.Result);
        EXPECT_EQ(out->Device()->DeviceName(), c.Name);
        EXPECT_EQ(rows, (std::vector<std::string> {"None", "Default", "Speakers", "Headphones"}));
        EXPECT_EQ(selected, "Default");
        // Centred over Main: 100 + (800 - 330) / 2 = 335 across and 100 + (600 - 252) / 2 = 274
        // down.
        EXPECT_EQ(where, TRect::Bounds(100 + (800 - 330) / 2, 100 + (600 - 252) / 2, 330, 252));
        EXPECT_EQ(Screen()->FormCount(), forms) << "both forms are freed";
    }
}

TEST_F(DevicePicker, FindThreadTopWindowFindsTheTopLevelWindowOfTheThread)
{
    TOwned<TCKDeviceListForm> f(WithDevices(Main));
    // From the list box, a child window, the result must be a parentless window on Main's thread.
    HWND top = FindThreadTopWindow(f->ListBox->Handle());
    EXPECT_NE(top, 0u);
    EXPECT_EQ(GetParent(top), 0u);
    EXPECT_EQ(GetWindowThreadProcessId(top, nullptr), GetWindowThreadProcessId(Main->Handle(), nullptr));
    EXPECT_EQ(FindThreadTopWindow(0), 0u);
}

}  // namespace
}  // namespace dcs
