/*
 * Tests TSmoothTabPager and its pages on a headless GUI. MakePager fills a new form with a pager
 * whose pages are owned by the form, joined to the pager and shown from the first. Record logs
 * every pager and page event, so the tests can compare the exact order of events. The cases cover
 * tab sizes and placement for every strip position and text orientation, and list and parent
 * errors. They also cover pages taking their look from the page before, clicks, keys, accelerators
 * and drags, badge and hint hits, loading, removing and moving pages, appearance defaults and
 * Assign, painted pixels and styles.
 */
#include "ui/controls/SmoothTabPager.h"

#include "platform/classes/TextForm.h"
#include "testing/HeadlessGui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace dcs;
using namespace dcs::smooth;

namespace {

// Fixture that builds a pager on its own form and records its events.
class TabPagerTest : public dcs::testing::HeadlessGui {
protected:
    // A pager filling a shown form, with pages of the given captions, the first active.
    TSmoothTabPager* MakePager(const std::vector<std::string>& Captions, int W = 400, int H = 300)
    {
        // Each call makes a new form, and Pages collects every page made. Callers that build a
        // second pager must clear Pages first.
        Form = MakeForm(W, H);
        TSmoothTabPager* p = Create<TSmoothTabPager>(Form);
        p->SetParent(Form);
        p->SetBounds(0, 0, W, H);
        for (const auto& c : Captions) {
            auto* page = Create<TSmoothTabPage>(Form);
            page->SetCaption(c);
            // Joining by SetSmoothTabPager sets the tab order to the order of creation.
            page->SetSmoothTabPager(p);
            Pages.push_back(page);
        }
        if (!Pages.empty())
            p->SetActivePageIndex(0);
        Pump();
        return p;
    }
    // Every event of the pager and its pages goes to Log.
    void Record(TSmoothTabPager* p, bool Allow = true)
    {
        // OnChanging logs the change and answers with Allow. Record(p, false) therefore refuses
        // every page change from then on.
        p->OnChanging = [this, Allow](TObject*, int from, int to, bool& allow) {
            Log.push_back("changing " + std::to_string(from) + ">" + std::to_string(to));
            allow = Allow;
        };
        p->OnChange = [this](TObject*) { Log.push_back("change"); };
        p->OnTabMoved = [this](TObject*, int from, int to) {
            Log.push_back("moved " + std::to_string(from) + ">" + std::to_string(to));
        };
        p->OnStatusClick = [this](TObject*, int i) { Log.push_back("status " + std::to_string(i)); };
        for (TSmoothTabPage* page : Pages) {
            // Show and hide entries carry the page caption, so the log reads like "hide A", "show
            // B".
            page->OnShow = [this](TObject* s) { Log.push_back("show " + static_cast<TSmoothTabPage*>(s)->Caption()); };
            page->OnHide = [this](TObject* s) { Log.push_back("hide " + static_cast<TSmoothTabPage*>(s)->Caption()); };
        }
    }
    // The middle of tab i, as form coordinates, since the pager fills the form at 0,0.
    TPoint Centre(TSmoothTabPager* p, int i)
    {
        TRect r = p->GetTabRect(i);
        return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    }
    void Move(TPoint P)
    {
        DeliverMouse(Form->Handle(), WM_MOUSEMOVE, P);
        Pump();
    }
    // Paints and then reads the form's RGB value at X,Y.
    uint32_t Pixel(int X, int Y)
    {
        Form->PaintNow();
        return Form->Backbuffer().Pixel(X, Y) & 0xFFFFFF;
    }
    TForm* Form = nullptr;
    std::vector<TSmoothTabPage*> Pages;
};

using Log_t = std::vector<std::string>;

// Compares each channel within tol. TColor keeps red in its low byte, while ARGB keeps red in bits
// 16..23. So TColor 0x0000FF matches ARGB 0xFF0000. ColorToRGB turns system colours into their RGB
// value first.
bool Near(uint32_t argb, TColor c, int tol = 6)
{
    const TColor rgb = ColorToRGB(c);
    const int r = int((argb >> 16) & 255), g = int((argb >> 8) & 255), b = int(argb & 255);
    return std::abs(r - GetRValue(rgb)) <= tol && std::abs(g - GetGValue(rgb)) <= tol &&
        std::abs(b - GetBValue(rgb)) <= tol;
}

// ------------------------------------------------------------------ settings, geometry

TEST_F(TabPagerTest, TabExtentsFollowCaptionsMarginsAndOrientation)
{
    // The automatic tab width is the caption width plus 18. Per the message, 18 is left 4, right 4
    // and 10 more. An empty caption gives 18, and out-of-range indexes give 0. On a left strip,
    // horizontal text turns the 26-pixel height into the width. Vertical text on a top strip makes
    // the tab caption + 18 tall. A fixed Width applies to any index.
    TSmoothTabPager* p = MakePager({"Manual ", "", "About "});
    TSmoothTabSettings* s = p->TabSettings();
    const int cap = p->MeasureCaption(0);
    ASSERT_GT(cap, 10);
    EXPECT_EQ(s->AutoWidth(0), cap + 18) << "caption + left 4 + right 4 + 10";
    EXPECT_EQ(s->AutoWidth(1), 18) << "an empty caption";
    EXPECT_EQ(s->AutoWidth(-1), 0);
    EXPECT_EQ(s->AutoWidth(3), 0);
    EXPECT_EQ(s->GetTabHeight(0), 26);
    EXPECT_EQ(s->GetTabWidth(0), cap + 18);

    p->SetTabPosition(tpLeftTop);
    p->SetTabTextOrientation(toHorizontal);
    EXPECT_EQ(s->GetTabWidth(0), 26) << "Height wide";
    EXPECT_EQ(s->GetTabHeight(0), cap + 18) << "18 + caption high";
    p->SetTabTextOrientation(toAuto);
    EXPECT_EQ(s->GetTabWidth(0), cap + 18);
    p->SetTabPosition(tpTopLeft);
    p->SetTabTextOrientation(toVertical);
    EXPECT_EQ(s->GetTabHeight(0), cap + 18);

    // Once a fixed width is set, it is returned even for index -1.
    s->SetWidth(50);
    EXPECT_EQ(s->AutoWidth(-1), 50) << "a fixed width holds for any index";
}

// OnChange fires only when a value really changes. Assign copies the margins and height but leaves
// the spacing.
TEST_F(TabPagerTest, SettingsNotifyOnChangeAndAssignLeavesSpacing)
{
    TSmoothTabSettings a, b;
    int changes = 0;
    a.OnChange = [&](TObject*) { ++changes; };
    a.SetHeight(26);
    EXPECT_EQ(changes, 0) << "same value";
    a.SetHeight(40);
    EXPECT_EQ(changes, 1);
    b.SetLeftMargin(7);
    b.SetSpacing(9);
    b.SetStartMargin(60);
    a.Assign(&b);
    EXPECT_EQ(a.LeftMargin(), 7);
    EXPECT_EQ(a.StartMargin(), 60);
    // b's default height of 26 replaces a's 40.
    EXPECT_EQ(a.Height(), 26);
    // a's spacing stays at the default of 4.
    EXPECT_EQ(a.Spacing(), 4) << "spacing is not copied";
}

// Every position and orientation against the layout rules: thickness across the strip
// and length along it from the settings, 4 from the edge, start margin + page margin
// from the start, end and centre groups moved by their length with one trailing spacing.
TEST_F(TabPagerTest, GeometryOverPositionsAndOrientations)
{
    // Builds the expected rectangle for every position from tpTopRight to tpBottomCenter and every
    // orientation from toAuto to toVertical. Spacing is 4 and height 26. Tabs sit 4 pixels in from
    // the edge, and the first starts at start margin 4 plus page margin 1, which is 5.
    TSmoothTabPager* p = MakePager({"First", "Second tab", "3"}, 400, 300);
    const int W = 400, H = 300, S = 4, Ht = 26, offset = 4, start = 4 + 1;
    int caps[3];
    for (int i = 0; i < 3; ++i)
        caps[i] = p->MeasureCaption(i) + 18;
    for (int pos = tpTopRight; pos <= tpBottomCenter; ++pos) {
        for (int o = toAuto; o <= toVertical; ++o) {
            p->SetTabPosition(TSmoothTabPosition(pos));
            p->SetTabTextOrientation(TSmoothTabTextOrientation(o));
            const bool top = pos <= tpTopLeft, bottom = pos >= tpBottomLeft, horizontalStrip = top || bottom;
            // Text across the strip swaps the sides. Every tab becomes caps[0] thick and 26 long.
            const bool swapped = (o == toHorizontal && !horizontalStrip) || (o == toVertical && horizontalStrip);
            const int t = swapped ? caps[0] : Ht;
            int len[3], group = 0;
            for (int i = 0; i < 3; ++i) {
                len[i] = swapped ? Ht : caps[i];
                group += len[i] + S;
            }
            // group holds each tab's length plus one spacing, including one after the last tab.
            // Right-, bottom- and centre-grouped strips subtract all of it. On a 400-wide strip
            // with a 150-long group, the end group starts at 250 and the centred group at 125.
            const int edge = horizontalStrip ? W : H;
            int first = start;
            if (pos == tpTopRight || pos == tpBottomRight || pos == tpLeftBottom || pos == tpRightBottom)
                first = edge - group;
            if (pos == tpTopCenter || pos == tpBottomCenter || pos == tpLeftCenter || pos == tpRightCenter)
                first = (edge - group) / 2;
            int along = first;
            for (int i = 0; i < 3; ++i) {
                TRect expect;
                // A top strip starts 4 down and a bottom strip ends 4 up. A left strip starts 4 in
                // and a right strip ends 4 short of W.
                if (top)
                    expect = {along, offset, along + len[i], offset + t};
                else if (bottom)
                    expect = {along, H - t - offset, along + len[i], H - offset};
                else if (pos <= tpLeftCenter)
                    expect = {offset, along, offset + t, along + len[i]};
                else
                    expect = {W - t - offset, along, W - offset, along + len[i]};
                EXPECT_EQ(p->GetTabRect(i), expect) << "position " << pos << " orientation " << o << " tab " << i;
                // The next tab starts one spacing after this one ends.
                along += len[i] + S;
            }
        }
    }
}

// Seven tabs on a top strip, 40 high with spacing 8, line up from x 5 at y 4. Each is caption + 18
// wide. All pages get the client area 1,40 sized 1208 by 694. A hidden tab gets the rectangle
// -1,-1,-1,-1, and the tabs after it close the gap.
TEST_F(TabPagerTest, MainWindowLayoutAndHiddenTabs)
{
    TSmoothTabPager* p =
        MakePager({"Auto ", "Manual ", "Essentials  ", "Sports   ", "Medical   ", "About ", "Exit   "}, 1210, 736);
    p->SetTabPosition(tpTopLeft);
    p->TabSettings()->SetHeight(40);
    p->TabSettings()->SetSpacing(8);
    int x = 5;
    for (int i = 0; i < 7; ++i) {
        const TRect r = p->GetTabRect(i);
        EXPECT_EQ(r.Left, x) << i;
        EXPECT_EQ(r.Top, 4);
        EXPECT_EQ(r.Height(), 40);
        EXPECT_EQ(r.Width(), p->MeasureCaption(i) + 18);
        // The next tab starts 8 pixels, the spacing, after this one ends.
        x = r.Right + 8;
    }
    for (TSmoothTabPage* page : Pages)
        EXPECT_EQ(page->BoundsRect(), TRect::Bounds(1, 40, 1208, 694));

    const TRect third = p->GetTabRect(2);
    Pages[1]->SetTabVisible(false);
    EXPECT_EQ(p->GetTabRect(1), TRect(-1, -1, -1, -1));
    EXPECT_EQ(p->GetTabRect(2).Left, p->GetTabRect(0).Right + 8) << "a hidden tab leaves no gap";
    EXPECT_LT(p->GetTabRect(2).Left, third.Left);
    // IndexOfTabAt finds the moved tab at its new place.
    EXPECT_EQ(p->IndexOfTabAt(p->GetTabRect(2).Left + 1, 10), 2);
}

// ------------------------------------------------------------------ list and errors

TEST_F(TabPagerTest, ListAccessAndInvalidParents)
{
    // Reading past the page list and writing past a TDbgList throw with fixed messages. A pager
    // cannot go inside another pager, and a page cannot go inside a page that has no pager. Either
    // refused SetParent keeps the old parent.
    TSmoothTabPager* p = MakePager({"A", "B"});
    EXPECT_EQ(p->GetSmoothTabPages(1), Pages[1]);
    try {
        p->GetSmoothTabPages(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Index out of bounds in list read access");
    }
    TDbgList l;
    l.Add(nullptr);
    try {
        l.SetItemsEx(1, nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Index out of bounds in list write access");
    }

    auto* inner = Create<TSmoothTabPager>(Form);
    try {
        inner->SetParent(p);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Parent");
    }
    EXPECT_EQ(inner->Parent(), nullptr);

    auto* loose = Create<TSmoothTabPage>(Form);
    try {
        Pages[0]->SetParent(loose);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Parent");
    }
    EXPECT_EQ(Pages[0]->Parent(), p);

    // Putting a page into another page of the same pager moves it to that page's index rather than
    // failing.
    Pages[1]->SetParent(Pages[0]);  // a page of the same pager: move to its place
    EXPECT_EQ(p->IndexOfPage(Pages[1]), 0);
    EXPECT_EQ(Pages[1]->Parent(), p);
}

// A page joining a pager copies the tab and page appearance of the last page and goes to the end
// (index 1). SetPageIndex moves it afterwards.
TEST_F(TabPagerTest, SecondPageTakesTheLookOfThePageBefore)
{
    TSmoothTabPager* p = MakePager({"A"});
    Pages[0]->TabAppearance()->SetColor(0x123456);
    Pages[0]->PageAppearance()->SetColor(0x654321);
    auto* b = Create<TSmoothTabPage>(Form);
    b->SetSmoothTabPager(p);
    EXPECT_EQ(b->TabAppearance()->Color(), 0x123456);
    EXPECT_EQ(b->PageAppearance()->Color(), 0x654321);
    EXPECT_EQ(b->PageIndex(), 1);
    b->SetPageIndex(0);
    EXPECT_EQ(p->IndexOfPage(b), 0);
}

// ------------------------------------------------------------------ events from input

TEST_F(TabPagerTest, ClickingATabChangesPagesInEventOrder)
{
    // Clicking tab 1 logs changing, hide, show and change, in that order. Clicking the active tab
    // or setting the current index logs nothing. A refused change logs only "changing" and leaves
    // the old page shown.
    TSmoothTabPager* p = MakePager({"A", "B", "C"});
    Record(p);
    Click(Form, Centre(p, 1));
    EXPECT_EQ(Log, (Log_t {"changing 0>1", "hide A", "show B", "change"}));
    EXPECT_EQ(p->ActivePage(), Pages[1]);
    EXPECT_TRUE(Pages[1]->Visible());
    EXPECT_FALSE(Pages[0]->Visible());

    Log.clear();
    Click(Form, Centre(p, 1));
    EXPECT_TRUE(Log.empty()) << "the active tab";
    p->SetActivePageIndex(1);
    EXPECT_TRUE(Log.empty()) << "the same index";

    Record(p, false);
    Click(Form, Centre(p, 2));
    EXPECT_EQ(Log, (Log_t {"changing 1>2"}));
    EXPECT_EQ(p->ActivePageIndex(), 1);
    EXPECT_TRUE(Pages[1]->Visible());
    EXPECT_FALSE(Pages[2]->Visible());
}

// Pressing a tab, even the active one, sets DownPageIndex until the release resets it to -1.
TEST_F(TabPagerTest, ActivePressShowsPressedUntilRelease)
{
    TSmoothTabPager* p = MakePager({"A", "B"});
    DeliverMouse(Form->Handle(), WM_LBUTTONDOWN, Centre(p, 0), MK_LBUTTON);
    EXPECT_EQ(p->DownPageIndex(), 0);
    DeliverMouse(Form->Handle(), WM_LBUTTONUP, Centre(p, 0));
    EXPECT_EQ(p->DownPageIndex(), -1);
}

// A disabled tab never becomes hot and ignores clicks. The right arrow jumps over it from 0 to 2,
// and its Alt accelerator (WM_SYSCHAR 'b') selects nothing and raises no events. An enabled tab's
// accelerator works, and once tab 2 is hidden, its accelerator selects nothing.
TEST_F(TabPagerTest, DisabledTabIsNeverHotNorSelected)
{
    TSmoothTabPager* p = MakePager({"&Alpha", "&Beta", "&Gamma"});
    Pages[1]->SetTabEnabled(false);
    Record(p);
    Move(Centre(p, 1));
    EXPECT_EQ(p->HotPageIndex(), -1);
    Click(Form, Centre(p, 1));
    EXPECT_EQ(p->ActivePageIndex(), 0);
    p->SetFocus();
    Key(VK_RIGHT);
    EXPECT_EQ(p->ActivePageIndex(), 2) << "the arrow skips the disabled tab";
    Log.clear();
    DeliverKey(WM_SYSCHAR, 'b');
    Pump();
    EXPECT_EQ(p->ActivePageIndex(), 2) << "nor does its accelerator select it";
    EXPECT_TRUE(Log.empty());
    DeliverKey(WM_SYSCHAR, 'a');
    Pump();
    EXPECT_EQ(p->ActivePageIndex(), 0) << "an enabled tab's accelerator does";
    Move(Centre(p, 2));
    EXPECT_EQ(p->HotPageIndex(), 2);
    // Tab 2 is hot under the pointer when it is hidden.
    Pages[2]->SetTabVisible(false);
    Log.clear();
    DeliverKey(WM_SYSCHAR, 'g');
    Pump();
    EXPECT_EQ(p->ActivePageIndex(), 0) << "a hidden tab's accelerator selects nothing";
    EXPECT_TRUE(Log.empty());
}

// With page 2 hidden and page 3 disabled, the arrows move only between pages 0 and 1 and wrap.
// Right from 1 gives 0, Up from 0 gives 1, and Down from 1 gives 0.
TEST_F(TabPagerTest, ArrowsWrapAndSkipHiddenAndDisabled)
{
    TSmoothTabPager* p = MakePager({"A", "B", "C", "D"});
    Pages[2]->SetTabVisible(false);
    Pages[3]->SetTabEnabled(false);
    p->SetActivePageIndex(1);
    p->SetFocus();
    Key(VK_RIGHT);
    EXPECT_EQ(p->ActivePageIndex(), 0);
    Key(VK_UP);
    EXPECT_EQ(p->ActivePageIndex(), 1);
    Key(VK_DOWN);
    EXPECT_EQ(p->ActivePageIndex(), 0);
    // With these arguments, the search from page 1 passes hidden page 2 but returns disabled page
    // 3. From no page, searching back gives the last page.
    EXPECT_EQ(p->FindNextPage(Pages[1], true, true), Pages[3]);
    EXPECT_EQ(p->FindNextPage(nullptr, false, false), Pages[3]);
}

// With TabReorder on, dragging tab A onto tab C moves A to index 2, keeps it active and logs
// "moved 0>2" last. With TabReorder off, the same kind of drag moves nothing.
TEST_F(TabPagerTest, DraggingATabMovesItAndKeepsItActive)
{
    TSmoothTabPager* p = MakePager({"A", "B", "C"});
    p->SetTabReorder(true);
    Record(p);
    Drag(Form, Centre(p, 0), Centre(p, 2));
    EXPECT_EQ(p->IndexOfPage(Pages[0]), 2);
    EXPECT_EQ(p->ActivePage(), Pages[0]);
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.back(), "moved 0>2");
    Log.clear();
    p->SetTabReorder(false);
    Drag(Form, Centre(p, 2), Centre(p, 0));
    EXPECT_EQ(p->IndexOfPage(Pages[0]), 2) << "without reordering a drag moves nothing";
}

// Table of drags that checks the exact order of the pager's drag events and where A ends. Other
// starts a drag on its mouse down and sits at 0,250 sized 100 by 50, below the tabs. When
// reordering, a drag must move 4 pixels or more to count. Escape, leaving the tabs, or a foreign
// drag ends with "end nil" or a refusal. Without reordering, a foreign drag is dropped but moves
// nothing.
TEST_F(TabPagerTest, TabsAreReorderedThroughTheDragEvents)
{
    TSmoothTabPager* p = MakePager({"A", "B", "C"});
    auto* other = Create<TSmoothTabPager>(Form);  // another control dragged over the pager
    other->SetBounds(0, 250, 100, 50);
    other->SetParent(Form);
    other->OnMouseDown = [other](TObject*, TMouseButton, TShiftState, int, int) { other->BeginDrag(true); };
    // Names drag sources and targets in the log, and "nil" stands for no target.
    auto name = [&](TObject* O) { return O == p ? "pager" : O == other ? "other" : O ? "?" : "nil"; };
    p->OnStartDrag = [&](TObject*, TObject*&) { Log.push_back("start"); };
    p->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
        // Indexed by TDragState, in its order of enter, leave and move.
        static const char* const states[] = {" enter", " leave", " move"};
        Log.push_back(std::string("over ") + name(Source) + states[State]);
        Accept = true;  // the pager itself decides while reordering
    };
    p->OnDragDrop = [&](TObject*, TObject* Source, int, int) { Log.push_back(std::string("drop ") + name(Source)); };
    p->OnEndDrag = [&](TObject*, TObject* Target, int, int) { Log.push_back(std::string("end ") + name(Target)); };
    p->OnTabMoved = [&](TObject*, int From, int To) {
        Log.push_back("moved " + std::to_string(From) + ">" + std::to_string(To));
    };
    const TPoint a = Centre(p, 0), c = Centre(p, 2), page {200, 200};
    struct {
        const char* Name;
        bool Reorder;
        TControl* From;  // pressed there: the pager's tab A or the other control
        std::vector<TPoint> Moves;
        bool Escape;
        std::vector<std::string> Expect;
        int IndexOfA;
    } cases[] = {
        {"onto another tab",
         true,
         p,
         {{a.X + 5, a.Y}, c},
         false,
         {"start", "over pager enter", "over pager move", "drop pager", "moved 0>2", "end pager"},
         2},
        {"back onto its own tab",
         true,
         p,
         {{a.X + 5, a.Y}, c, a},
         false,
         {"start", "over pager enter", "over pager move", "over pager move", "drop pager", "end pager"},
         0},
        {"onto the page below",
         true,
         p,
         {{a.X + 5, a.Y}, page},
         false,
         {"start", "over pager enter", "over pager leave", "end nil"},
         0},
        {"onto the strip beside the tabs: refused",
         true,
         p,
         {{a.X + 5, a.Y}, {5, a.Y}},
         false,
         {"start", "over pager enter", "over pager move", "over pager leave", "end nil"},
         0},
        {"less than 4 pixels: a click", true, p, {{a.X + 3, a.Y + 3}}, false, {}, 0},
        {"Escape",
         true,
         p,
         {{a.X + 5, a.Y}, c},
         true,
         {"start", "over pager enter", "over pager move", "over pager leave", "end nil"},
         0},
        {"another control's drag while reordering: refused",
         true,
         other,
         {c},
         false,
         {"over other enter", "over other leave"},
         0},
        {"another control's drag without reordering: dropped, nothing moves",
         false,
         other,
         {c},
         false,
         {"over other enter", "drop other"},
         0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.Name);
        Log.clear();
        p->SetTabReorder(k.Reorder);
        // Point 20,260 lies inside other's bounds, so the press starts other's drag.
        const TPoint from = k.From == p ? a : TPoint {20, 260};
        DeliverMouse(Form->Handle(), WM_MOUSEMOVE, from);
        DeliverMouse(Form->Handle(), WM_LBUTTONDOWN, from, MK_LBUTTON);
        for (TPoint m : k.Moves)
            DeliverMouse(Form->Handle(), WM_MOUSEMOVE, m, MK_LBUTTON);
        if (k.Escape)
            Key(VK_ESCAPE);
        // The release comes at the last move point. Escape, when sent, comes before it.
        DeliverMouse(Form->Handle(), WM_LBUTTONUP, k.Moves.back());
        Pump();
        // One second of fake clock passes between cases, so each case's press comes long after the
        // last one.
        Clock.Advance(1000);
        EXPECT_EQ(Log, k.Expect);
        EXPECT_EQ(p->IndexOfPage(Pages[0]), k.IndexOfA);
        EXPECT_EQ(p->ActivePage(), Pages[0]);
        EXPECT_EQ(p->DownPageIndex(), -1) << "the release still reaches the pager";
        // Puts A back at index 0, so each case starts from the same order.
        if (p->IndexOfPage(Pages[0]) != 0)
            p->MoveSmoothTabPage(p->IndexOfPage(Pages[0]), 0);
    }
}

// A visible badge on tab 0 takes hits at the tab's top right corner. A release over it fires
// OnStatusClick with the tab index, even without a press before it. A left offset of 10 moves the
// hit area 20 pixels.
TEST_F(TabPagerTest, BadgeReleaseOfTabZeroFiresStatusClick)
{
    TSmoothTabPager* p = MakePager({"Alpha", "Beta"});
    TSmoothTabStatus* st = Pages[0]->TabAppearance()->Status();
    st->SetVisible(true);
    st->SetCaption("3");
    Record(p);
    const TRect r = p->GetTabRect(0);
    // The badge ends at the tab's right edge (offset 0), at its top.
    const TPoint onBadge {r.Right - 3, r.Top + 3};
    ASSERT_TRUE(Pages[0]->XYToIndicator(onBadge.X, onBadge.Y));
    EXPECT_FALSE(Pages[0]->XYToIndicator(r.Left + 2, r.Bottom - 2));
    DeliverMouse(Form->Handle(), WM_LBUTTONUP, onBadge);
    Pump();
    EXPECT_EQ(Log, (Log_t {"status 0"})) << "no press before the release";
    st->SetOffsetLeft(10);
    EXPECT_TRUE(Pages[0]->XYToIndicator(onBadge.X + 20, onBadge.Y)) << "the left offset counts twice";
}

// Over a tab with a hint, CM_HINTSHOW returns 0 and sets that hint. Over a tab without one, it
// returns non-zero. Off every tab, the pager's own hint is used.
TEST_F(TabPagerTest, HintsComeFromTheTabUnderThePointer)
{
    TSmoothTabPager* p = MakePager({"A", "B"});
    p->SetHint("pager");
    Pages[1]->SetTabHint("second tab");
    THintInfo info;
    info.CursorPos = Centre(p, 1);
    EXPECT_EQ(p->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.HintStr, "second tab");
    info.CursorPos = Centre(p, 0);
    EXPECT_NE(p->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0) << "an empty tab hint shows none";
    info.CursorPos = {200, 200};
    p->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintStr, "pager");
}

// Before Loaded, SetActivePage switches pages without OnChanging. After Loaded, it asks once. The
// pager has no owner and is freed by the test, and its pages go with it as their owner.
TEST_F(TabPagerTest, ActivePageSetBeforeLoadingEndsFiresNoChanging)
{
    auto* p = Create<TSmoothTabPager>(nullptr);
    auto* a = Create<TSmoothTabPage>(p);
    auto* b = Create<TSmoothTabPage>(p);
    a->SetSmoothTabPager(p);
    b->SetSmoothTabPager(p);
    int changing = 0;
    p->OnChanging = [&](TObject*, int, int, bool&) { ++changing; };
    p->SetActivePage(b);
    EXPECT_EQ(changing, 0);
    EXPECT_EQ(p->ActivePage(), b);
    p->Loaded();
    p->SetActivePage(a);
    EXPECT_EQ(changing, 1);
    Free(p);
}

// A form read from text activates its stored ActivePage, even though that page's tab is disabled.
// The pager reports its properties as loaded and keeps the streamed tab settings.
TEST_F(TabPagerTest, StoredFormActivatesItsActivePage)
{
    Form = MakeForm(300, 200);
    ReadComponentFromText(R"(object Form1: TForm
  object Pager: TSmoothTabPager
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    ActivePage = Page2
    TabPosition = tpTopLeft
    TabSettings.StartMargin = 4
    TabSettings.Height = 40
    object Page1: TSmoothTabPage
      TabSmoothTabPager = Pager
      Caption = 'One'
    end
    object Page2: TSmoothTabPage
      TabSmoothTabPager = Pager
      Caption = 'Two'
      TabEnabled = False
    end
  end
end
)",
                          Form);
    auto* p = As<TSmoothTabPager>(Form->FindComponent("Pager"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->SmoothTabPageCount(), 2);
    EXPECT_EQ(p->ActivePage()->Caption(), "Two");
    EXPECT_TRUE(p->PropertiesLoaded());
    EXPECT_FALSE(p->GetSmoothTabPages(1)->TabEnabled());
    EXPECT_EQ(p->GetTabRect(0).Height(), 40);
    EXPECT_EQ(p->TabSettings()->StartMargin(), 4);
}

// ------------------------------------------------------------------ removal

struct RemoveCase {
    const char* name;
    int active;
    int remove;
    bool refuse;
    int pages;
    const char* expectActive;  // caption, "" for none
    int expectIndex;
    Log_t expectLog;
};

TEST_F(TabPagerTest, RemovingPagesKeepsTheIndexOnTheActivePage)
{
    // Removing a page before the active one shifts the index down, 2 to 1, still on C. Removing
    // the active page moves to the next page, with the full event sequence. A refused change
    // leaves no active page (-1), and removing the only page does the same.
    const RemoveCase cases[] = {
        {"before the active", 2, 0, false, 3, "C", 1, {}},
        {"after the active", 0, 2, false, 3, "A", 0, {}},
        {"the active middle page", 1, 1, false, 3, "C", 1, {"changing 1>2", "hide B", "show C", "change"}},
        {"the active page, change refused", 1, 1, true, 3, "", -1, {"changing 1>2"}},
        {"the only page", 0, 0, false, 1, "", -1, {}},
    };
    for (const RemoveCase& c : cases) {
        Pages.clear();
        Log.clear();
        std::vector<std::string> caps {"A", "B", "C"};
        // Keeps as many captions as the case has pages.
        caps.resize(size_t(c.pages));
        TSmoothTabPager* p = MakePager(caps);
        p->SetActivePageIndex(c.active);
        Record(p, !c.refuse);
        TSmoothTabPage* removed = Pages[size_t(c.remove)];
        p->RemoveSmoothTabPage(removed);
        EXPECT_EQ(p->ActivePageIndex(), c.expectIndex) << c.name;
        EXPECT_EQ(p->ActivePage() ? p->ActivePage()->Caption() : std::string(), c.expectActive) << c.name;
        EXPECT_NE(p->ActivePage(), removed) << c.name;
        EXPECT_EQ(Log, c.expectLog) << c.name;
        EXPECT_EQ(removed->SmoothTabPager(), nullptr);
        // Frees this case's form, so the next case starts on a new one.
        Free(Form);
        Pump();
    }
}

// Moving the active page keeps it active and its index follows it. Moving to an index past the end
// does nothing. A refused change still moves the page and leaves the index on the page shown.
TEST_F(TabPagerTest, MovingPagesKeepsTheActivePage)
{
    TSmoothTabPager* p = MakePager({"A", "B", "C"});
    p->SetActivePageIndex(1);
    Record(p);
    p->MoveSmoothTabPage(1, 0);
    EXPECT_EQ(p->ActivePage(), Pages[1]);
    EXPECT_EQ(Log, (Log_t {"changing 1>0", "hide A", "change", "moved 1>0"}))
        << "the page now at the old index hears OnHide";
    Log.clear();
    p->MoveSmoothTabPage(0, 7);
    EXPECT_TRUE(Log.empty());

    Record(p, false);
    p->MoveSmoothTabPage(0, 2);
    EXPECT_EQ(Log, (Log_t {"changing 0>2", "moved 0>2"}));
    EXPECT_EQ(p->ActivePageIndex(), 2) << "a refused change still leaves the index on the shown page";
    EXPECT_EQ(p->ActivePage(), Pages[1]);
    EXPECT_TRUE(Pages[1]->Visible());
}

// ------------------------------------------------------------------ appearance

TEST(TabAppearance, DefaultsNotificationAndPartialAssign)
{
    // Checks the defaults of a new tab appearance. OnChange fires once for a repeated colour, not
    // for the hot caption colour, and once when the badge changes. Assign copies colours and the
    // badge but not the caption colours, with one notification. SetAppearance keeps a copy of the
    // face given.
    TSmoothTabAppearance a;
    EXPECT_EQ(a.Color(), 0xC0C0C0);
    EXPECT_EQ(a.ColorSelected(), 0xAAD9FF);
    EXPECT_EQ(a.ColorDisabled(), 0x545454);
    EXPECT_EQ(a.ColorHot(), clWhite);
    EXPECT_EQ(a.BevelColorDisabled(), 0x545454);
    EXPECT_EQ(a.ColorTextDisabled(), 0x808080);
    EXPECT_TRUE(a.Bevel());
    EXPECT_FALSE(a.Shadow());
    EXPECT_EQ(a.Status()->Caption(), "0");
    EXPECT_FALSE(a.Status()->Visible());

    int changes = 0;
    a.OnChange = [&](TObject*) { ++changes; };
    a.SetColor(0x010203);
    a.SetColor(0x010203);
    EXPECT_EQ(changes, 1);
    a.SetColorTextHot(0x777777);
    EXPECT_EQ(changes, 1) << "the hot caption colour is a plain store";
    a.Status()->SetVisible(true);
    EXPECT_EQ(changes, 2) << "the badge reports through its appearance";

    TSmoothTabAppearance b;
    b.SetColor(0x111111);
    b.SetColorHot(0x222222);
    b.SetColorTextSelected(0x333333);
    b.SetColorTextDisabled(0x444444);
    b.SetColorTextHot(0x555555);
    b.Status()->SetCaption("9");
    changes = 0;
    a.Assign(&b);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a.Color(), 0x111111);
    EXPECT_EQ(a.ColorHot(), 0x222222);
    EXPECT_EQ(a.Status()->Caption(), "9");
    EXPECT_EQ(a.ColorTextSelected(), clBlack) << "caption colours stay";
    EXPECT_EQ(a.ColorTextDisabled(), 0x808080);
    EXPECT_EQ(a.ColorTextHot(), 0x777777);

    TGDIPButton face;
    face.Spacing = 11;
    a.SetAppearance(&face);
    face.Spacing = 12;
    EXPECT_EQ(a.Appearance()->Spacing, 11) << "a copy, not the other object";
}

// ------------------------------------------------------------------ pixels

TEST_F(TabPagerTest, DisabledTabAndJoinedBorderByPixels)
{
    // Three flat tabs 30 high over white pages with a one-pixel black border. A disabled tab
    // paints its disabled colour, not its normal colour. The page's top edge stays white under the
    // active tab and black under another.
    TSmoothTabPager* p = MakePager({"Alpha", "Beta", "Gamma"});
    p->SetTabPosition(tpTopLeft);
    p->TabSettings()->SetHeight(30);
    for (TSmoothTabPage* page : Pages) {
        page->TabAppearance()->Appearance()->SetSimpleLayout(true);
        page->TabAppearance()->SetBevel(false);
        page->PageAppearance()->SetGradientType(gtSolid);
        page->PageAppearance()->SetColor(clWhite);
        page->PageAppearance()->SetBorderColor(clBlack);
        page->PageAppearance()->SetBorderWidth(1);
    }
    Pages[2]->TabAppearance()->SetColorDisabled(0x00C000);
    Pages[2]->TabAppearance()->SetColor(0x0000C0);
    Pages[2]->SetTabEnabled(false);
    const TRect t2 = p->GetTabRect(2);
    EXPECT_TRUE(Near(Pixel(t2.Left + t2.Width() / 2, t2.Top + 6), 0x00C000))
        << std::hex << Pixel(t2.Left + 8, t2.Top + 6);

    // The page's top edge is its border everywhere but under the active tab.
    const TRect t0 = p->GetTabRect(0);
    const TRect pg = Pages[0]->BoundsRect();
    EXPECT_TRUE(Near(Pixel(t0.Left + t0.Width() / 2, pg.Top), clWhite)) << std::hex << Pixel(t0.Left + 5, pg.Top);
    // The wider tolerance of 60 allows for the border's anti-aliasing.
    EXPECT_TRUE(Near(Pixel(t2.Left + t2.Width() / 2, pg.Top), clBlack, 60));
}

// A caption on a left strip runs along the tab. Its dark pixels, with red and blue below 100, must
// span more than three times as many rows as columns, which needs a tab taller than it is wide.
TEST_F(TabPagerTest, VerticalCaptionIsTallerThanWide)
{
    TSmoothTabPager* p = MakePager({"Vertical caption", "B"});
    p->SetTabPosition(tpLeftTop);
    for (TSmoothTabPage* page : Pages) {
        page->TabAppearance()->Appearance()->SetSimpleLayout(true);
        page->TabAppearance()->SetBevel(false);
        page->TabAppearance()->SetColorSelected(clWhite);
        page->TabAppearance()->SetColorTextSelected(clBlack);
    }
    const TRect r = p->GetTabRect(0);
    ASSERT_GT(r.Height(), r.Width());
    Form->PaintNow();
    int l = 10000, t = 10000, rr = -1, b = -1;
    // Scans two pixels inside the tab, so the tab's own edges are not counted as caption.
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
        for (int x = r.Left + 2; x < r.Right - 2; ++x) {
            const uint32_t c = Form->Backbuffer().Pixel(x, y) & 0xFFFFFF;
            if (((c >> 16) & 255) < 100 && (c & 255) < 100) {
                l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
            }
        }
    ASSERT_GE(rr, l) << "no caption pixels";
    EXPECT_GT(b - t, 3 * (rr - l)) << "the caption runs along the tab";
}

// At 390,10, in the strip right of the only tab, the pager shows its solid fill colour. Once
// transparent, it shows the form's colour there.
TEST_F(TabPagerTest, TransparentPagerShowsItsParent)
{
    TSmoothTabPager* p = MakePager({"A"});
    Form->SetColor(0x00FF00);
    p->Fill()->SetGradientType(gtSolid);
    p->Fill()->SetColor(0x0000FF);
    const TPoint beside {390, 10};  // in the strip, right of every tab
    ASSERT_EQ(p->IndexOfTabAt(beside.X, beside.Y), -1);
    EXPECT_TRUE(Near(Pixel(beside.X, beside.Y), 0x0000FF));
    p->SetTransparent(true);
    EXPECT_TRUE(Near(Pixel(beside.X, beside.Y), 0x00FF00)) << std::hex << Pixel(beside.X, beside.Y);
}

// Office 2007 Luna sets the pager fill and every page's colours. tsCustom keeps them. Colour tones
// set the fill's ColorMirrorTo from Foreground.BrushColor, each tab's selected colour from
// Selected.BrushColor and its hot caption colour from Hover.TextColor, and turn on the pages'
// metro style.
TEST_F(TabPagerTest, StylesRecolourFillAndPages)
{
    TSmoothTabPager* p = MakePager({"A", "B"});
    p->SetComponentStyle(tsOffice2007Luna);
    EXPECT_EQ(p->Fill()->Color(), 16773091);
    EXPECT_EQ(p->Fill()->ColorMirror(), 16765357);
    EXPECT_EQ(Pages[1]->TabAppearance()->Color(), 0xFFEFE3);
    EXPECT_EQ(Pages[1]->TabAppearance()->ColorSelected(), 0xAAD9FF);
    EXPECT_EQ(Pages[1]->TabAppearance()->BevelColorHot(), 0xFDEADA);
    EXPECT_EQ(Pages[1]->PageAppearance()->ColorMirrorTo(), 0xFFF4E3);
    p->SetComponentStyle(tsCustom);
    EXPECT_EQ(p->Fill()->Color(), 16773091) << "custom keeps the colours";
    TColorTones tones;
    tones.Foreground.BrushColor = 0x101010;
    tones.Selected.BrushColor = 0x202020;
    tones.Hover.TextColor = 0x303030;
    p->SetColorTones(tones);
    EXPECT_EQ(p->Fill()->ColorMirrorTo(), 0x101010);
    EXPECT_EQ(Pages[0]->TabAppearance()->ColorSelected(), 0x202020);
    EXPECT_EQ(Pages[0]->TabAppearance()->ColorTextHot(), 0x303030);
    EXPECT_TRUE(Pages[0]->MetroStyle());
    EXPECT_EQ(p->GetThemeID(), "TSmoothTabPager");
}

// Every switch to a page raises its OnShow again, so B shows twice. Disabling an inactive tab
// changes no page and raises no events.
TEST_F(TabPagerTest, ShowingAgainRaisesOnShowAgain)
{
    TSmoothTabPager* p = MakePager({"A", "B"});
    Record(p);
    p->SetActivePageIndex(1);
    p->SetActivePageIndex(0);
    p->SetActivePageIndex(1);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "show B"), 2);
    Log.clear();
    Pages[0]->SetTabEnabled(false);
    EXPECT_EQ(p->ActivePageIndex(), 1);
    EXPECT_TRUE(Log.empty());
}

}  // namespace
