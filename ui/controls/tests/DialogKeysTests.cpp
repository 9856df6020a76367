// The keyboard alone on a window of smooth controls: Tab and Shift+Tab walk the tab stops
// of the shown page, the controls keep the keys they ask for, and the pager still
// switches pages with its own keys.
#include "ui/controls/SmoothButton.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/controls/SmoothToggleButton.h"
#include "ui/controls/SmoothTrackBar.h"

#include "testing/HeadlessGui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dcs;
using namespace dcs::smooth;

namespace {

class DialogKeys : public dcs::testing::HeadlessGui {
protected:
    void SetUp() override
    {
        dcs::testing::HeadlessGui::SetUp();
        Form = MakeForm(400, 300);
        Pager = dcs::testing::Add<TSmoothTabPager>(Form, "pager", {0, 0, 400, 300});
        for (const char* caption : {"&Alpha", "&Beta"}) {
            auto* page = Create<TSmoothTabPage>(Form);
            page->SetCaption(caption);
            page->SetSmoothTabPager(Pager);
            Pages.push_back(page);
        }
        Pager->SetActivePageIndex(0);
        dcs::testing::Add<TSmoothButton>(Pages[0], "first", {10, 40, 80, 30});
        Bar = dcs::testing::Add<TSmoothTrackBar>(Pages[0], "bar", {100, 40, 40, 200});
        dcs::testing::Add<TSmoothButton>(Pages[0], "hidden", {150, 40, 80, 30})->SetVisible(false);
        dcs::testing::Add<TSmoothButton>(Pages[0], "disabled", {150, 80, 80, 30})->SetEnabled(false);
        Toggle = dcs::testing::Add<TSmoothToggleButton>(Pages[0], "toggle", {150, 120, 80, 30});
        dcs::testing::Add<TSmoothButton>(Pages[1], "other", {10, 40, 80, 30});
        Pump();
    }
    void Press(WPARAM VK, bool Shift = false)
    {
        if (Shift)
            DeliverKey(WM_KEYDOWN, VK_SHIFT);
        Key(VK);
        if (Shift)
            DeliverKey(WM_KEYUP, VK_SHIFT);
        Pump();
    }
    std::string Focused() const { return Form->ActiveControl() ? Form->ActiveControl()->Name() : "(none)"; }

    TForm* Form = nullptr;
    TSmoothTabPager* Pager = nullptr;
    std::vector<TSmoothTabPage*> Pages;
    TSmoothTrackBar* Bar = nullptr;
    TSmoothToggleButton* Toggle = nullptr;
};

TEST_F(DialogKeys, TabAndShiftTabVisitTheShownTabStopsInOrderAndWrap)
{
    struct TRow {
        WPARAM Key;
        bool Shift;
        const char* Then;
    };
    // The hidden and the disabled button and the other page's button are passed over;
    // the pager asks for arrows and characters, the others for arrows and all keys, so
    // none of them keeps Tab.
    const TRow rows[] = {
        {VK_TAB, false, "first"},  {VK_TAB, false, "bar"},   {VK_TAB, false, "toggle"},
        {VK_TAB, false, "pager"},  {VK_TAB, false, "first"}, {VK_TAB, true, "pager"},
        {VK_TAB, true, "toggle"},  {VK_TAB, true, "bar"},    {VK_TAB, true, "first"},
        {VK_TAB, true, "pager"},
    };
    Pager->SetFocus();
    ASSERT_EQ(Focused(), "pager");
    for (const TRow& r : rows) {
        const std::string from = Focused();
        Press(r.Key, r.Shift);
        EXPECT_EQ(Focused(), r.Then) << (r.Shift ? "Shift+Tab" : "Tab") << " from " << from;
    }
}

TEST_F(DialogKeys, ControlsKeepTheKeysTheyAskForAndThePagerSwitchesPages)
{
    Bar->SetFocus();
    const double before = Bar->Position();
    Press(VK_UP);
    EXPECT_NE(Bar->Position(), before) << "an arrow moves the focused track bar";
    EXPECT_EQ(Focused(), "bar");

    Toggle->SetFocus();
    DeliverKey(WM_KEYDOWN, VK_SPACE);
    DeliverKey(WM_CHAR, ' ');
    DeliverKey(WM_KEYUP, VK_SPACE);
    Pump();
    EXPECT_TRUE(Toggle->Down()) << "Space toggles the focused toggle button";

    Pager->SetFocus();
    Press(VK_RIGHT);
    EXPECT_EQ(Pager->ActivePageIndex(), 1);
    Press(VK_TAB);
    EXPECT_EQ(Focused(), "other") << "Tab now walks the page shown";
    Pager->SetFocus();
    Press(VK_LEFT);
    EXPECT_EQ(Pager->ActivePageIndex(), 0);
    DeliverKey(WM_SYSCHAR, 'b');
    Pump();
    EXPECT_EQ(Pager->ActivePageIndex(), 1) << "the tab's accelerator";
}

}  // namespace
