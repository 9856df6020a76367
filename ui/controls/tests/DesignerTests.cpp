// The smooth controls on a form whose components are being designed: what they do
// when a designer places them, and how they answer the designer.
#include "ControlFixture.h"

#include "platform/classes/TextForm.h"
#include "platform/gdiplus/MemoryStream.h"
#include "ui/controls/ImageEncoders.h"
#include "ui/controls/SmoothPanel.h"
#include "ui/controls/SmoothTabPager.h"
#include "ui/controls/SmoothToggleButton.h"

namespace dcs::smooth::test {
namespace {

// A designer as far as the controls see one: it counts modifications and, for each
// mouse message, asks the control with CM_DESIGNHITTEST whether the control wants it;
// a release follows its press.
class TTestDesigner : public IDesignerHook {
public:
    void Modified() override { ++Modifications; }
    bool IsDesignMsg(TControl* Sender, TMessage& M) override
    {
        if (M.Msg == WM_LBUTTONUP && Sender == Pressed) {
            Pressed = nullptr;
            return false;
        }
        if (Sender->Perform(CM_DESIGNHITTEST, M.WParam, M.LParam) != 0) {
            if (M.Msg == WM_LBUTTONDOWN)
                Pressed = Sender;
            return false;
        }
        if (M.Msg == WM_LBUTTONDOWN)
            Taken.push_back(Sender->Name());
        return true;
    }
    int Modifications = 0;
    std::vector<std::string> Taken;  // presses the designer kept
    TControl* Pressed = nullptr;
};

class Designer : public ControlTest {
protected:
    // A shown form in designer state (or not).
    TForm* DesignForm(bool Designing, int W = 400, int H = 300)
    {
        TForm* f = MakeForm(W, H);
        f->SetName("Form1");
        f->SetDesigning(Designing);
        return f;
    }
    // Placed as a designer places a control: made, named, then put on the form.
    template <class T> T* Drop(TForm* F, const char* Name, TRect B)
    {
        T* c = Create<T>(F);
        if (*Name)
            c->SetName(Name);
        c->SetBounds(B.Left, B.Top, B.Width(), B.Height());
        c->SetParent(F);
        return c;
    }
    // A form read from Text into a form in designer state.
    TForm* LoadDesigning(const std::string& Text)
    {
        TForm* g = Create<TForm>(nullptr);
        g->SetDesigning(true);
        ReadComponentFromText(Text, g);
        g->Show();
        Pump();
        return g;
    }
    static std::vector<uint8_t> Png(int W, int H)
    {
        TGPBitmap b(W, H);
        TGUID clsid;
        EXPECT_TRUE(EncoderClsidForType(itPNG, clsid));
        IntfPtr<gdiplus::TMemoryIStream> s(new gdiplus::TMemoryIStream);
        EXPECT_EQ(b.Save(s.Get(), clsid), Ok);
        return s->Bytes();
    }
};

constexpr TColor kLunaPagerColor = 16773091;
constexpr TColor kLunaPanelColor = 0xFAF1E9;

std::vector<std::string> PageNames(TSmoothTabPager* P)
{
    std::vector<std::string> names;
    for (int i = 0; i < P->SmoothTabPageCount(); ++i)
        names.push_back(P->GetSmoothTabPages(i)->Name() + "/" + P->GetSmoothTabPages(i)->Caption());
    return names;
}

// ------------------------------------------------------------------ tab pager

TEST_F(Designer, APagerPlacedInTheDesignerStartsStyledWithThreePagesNamedAfterIt)
{
    struct {
        const char* Case;
        bool Designing;
        const char* Name;
        bool NameTaken;  // "pgr2" is already the name of another component
        std::vector<std::string> Pages;
        bool Luna;
    } cases[] = {
        {"placed and named", true, "pgr", false, {"pgr1/pgr1", "pgr2/pgr2", "pgr3/pgr3"}, true},
        {"placed without a name", true, "", false, {}, true},
        {"a page name already taken", true, "pgr", true, {"pgr1/pgr1", "/pgr2", "pgr3/pgr3"}, true},
        {"at run time", false, "pgr", false, {}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TForm* f = DesignForm(c.Designing);
        if (c.NameTaken)
            Create<TComponent>(f)->SetName("pgr2");
        auto* p = Drop<TSmoothTabPager>(f, c.Name, TRect::Bounds(0, 0, 400, 300));
        EXPECT_EQ(PageNames(p), c.Pages);
        EXPECT_EQ(p->Fill()->Color() == kLunaPagerColor, c.Luna);
        if (!c.Pages.empty()) {
            EXPECT_EQ(p->ActivePageIndex(), 0);
            EXPECT_EQ(p->GetSmoothTabPages(0)->Owner(), f) << "the pages belong to the form";
        }
        // A second window of the same pager makes no more pages.
        p->SetParent(nullptr);
        p->SetParent(f);
        EXPECT_EQ(p->SmoothTabPageCount(), int(c.Pages.size()));
        Free(f);
    }
    // Read from a stored layout in the designer, a pager keeps what is stored.
    TForm* runtime = DesignForm(false);
    auto* stored = Drop<TSmoothTabPager>(runtime, "pgr", TRect::Bounds(0, 0, 400, 300));
    auto* page = Create<TSmoothTabPage>(runtime);
    page->SetName("only");
    page->SetSmoothTabPager(stored);
    TForm* g = LoadDesigning(ComponentToText(runtime));
    auto* read = As<TSmoothTabPager>(g->FindComponent("pgr"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PageNames(read), std::vector<std::string> {"only/"});
    EXPECT_NE(read->Fill()->Color(), kLunaPagerColor);
}

TEST_F(Designer, AnEmptyPagerShowsHowToAddPagesOnlyInTheDesigner)
{
    for (bool designing : {true, false}) {
        SCOPED_TRACE(designing ? "designer" : "run time");
        TForm* f = DesignForm(designing, 420, 300);
        auto* p = Drop<TSmoothTabPager>(f, "", TRect::Bounds(0, 0, 420, 300));
        Paint(f);
        if (designing)
            DumpPng(f, "designer-empty-pager");
        TCanvas c;
        c.Font()->Assign(p->Font());
        const int h = c.TextHeight("gh"), y0 = p->Height() / 2;
        // Rows with dark (text) pixels, in units of a line from the middle down.
        std::vector<bool> inked(6, false);
        for (int y = 2; y < p->Height() - 2; ++y)  // inside the fill's border
            for (int x = 2; x < p->Width() - 2; ++x) {
                const uint32_t px = Px(f, x, y);
                const int lum = int((px >> 16) & 255) + int((px >> 8) & 255) + int(px & 255);
                if (lum >= 300)
                    continue;
                ASSERT_TRUE(designing) << "a run-time pager shows only its fill (" << x << "," << y << ")";
                ASSERT_GE(x, 10);
                ASSERT_GE(y, y0);
                ASSERT_LT(y, y0 + 5 * h);
                inked[size_t((y - y0) / h)] = true;
            }
        if (designing) {
            EXPECT_EQ(inked, (std::vector<bool> {true, true, false, true, true, false}))
                << "two lines, a blank line, two lines";
        }
        Free(f);
    }
}

TEST_F(Designer, PageChangesTellTheDesignerAndItsHitTestLetsTabClicksThrough)
{
    TForm* f = DesignForm(true);
    auto* p = Drop<TSmoothTabPager>(f, "pgr", TRect::Bounds(0, 0, 400, 300));
    Paint(f);
    auto centre = [p](int i) {
        const TRect r = p->GetTabRect(i);
        return TPoint {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
    };
    const TPoint tab1 = centre(1), beside {5, tab1.Y}, page {200, 200};
    struct {
        const char* Case;
        TPoint P;
        WPARAM Keys;
        LRESULT Wants;
    } hits[] = {
        {"a tab, button down", tab1, MK_LBUTTON, 1},
        {"a tab, no button", tab1, 0, 0},
        {"the strip beside the tabs", beside, MK_LBUTTON, 0},
        {"the page area", page, MK_LBUTTON, 0},
    };
    for (auto& h : hits)
        EXPECT_EQ(p->Perform(CM_DESIGNHITTEST, h.Keys, MAKELPARAM(h.P.X, h.P.Y)), h.Wants) << h.Case;

    // In the designer the pager tracks no hot tab.
    DeliverMouse(f->Handle(), WM_MOUSEMOVE, tab1);
    EXPECT_EQ(p->HotPageIndex(), -1);

    TTestDesigner designer;
    f->SetDesigner(&designer);
    p->SetActivePageIndex(2);
    EXPECT_EQ(designer.Modifications, 1) << "a page change in code";
    Click(f, tab1);
    EXPECT_EQ(p->ActivePageIndex(), 1) << "a click on a tab selects it";
    EXPECT_EQ(designer.Modifications, 2);
    EXPECT_FALSE(p->Focused()) << "a designed pager takes no focus";
    EXPECT_TRUE(designer.Taken.empty());
    Click(f, beside);
    EXPECT_EQ(designer.Taken, std::vector<std::string> {"pgr"}) << "the designer keeps the rest";
    p->SetActivePageIndex(1);
    EXPECT_EQ(designer.Modifications, 2) << "no change, no notice";

    // At run time the same form tells nobody.
    f->SetDesigning(false);
    p->SetActivePageIndex(0);
    EXPECT_EQ(designer.Modifications, 2);
    f->SetDesigner(nullptr);
}

// ------------------------------------------------------------------ panel

TEST_F(Designer, APanelPlacedInTheDesignerGetsShadowRoundingAndItsNameAsCaption)
{
    struct {
        const char* Case;
        bool Designing;
        int Shadow, Rounding;
        const char* Caption;
        bool Luna;
    } cases[] = {
        {"placed in the designer", true, 10, 10, "pnl", true},
        {"at run time", false, 0, 0, "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TForm* f = DesignForm(c.Designing);
        auto* p = Drop<TSmoothPanel>(f, "pnl", TRect::Bounds(10, 10, 200, 100));
        EXPECT_EQ(p->Fill()->ShadowOffset(), c.Shadow);
        EXPECT_EQ(p->Fill()->Rounding(), c.Rounding);
        EXPECT_EQ(p->Caption()->Text(), c.Caption);
        EXPECT_EQ(p->Fill()->Color() == kLunaPanelColor, c.Luna);
        Free(f);
    }
    // Read in the designer, it keeps what is stored (its window is made while it is read).
    TForm* runtime = DesignForm(false);
    Drop<TSmoothPanel>(runtime, "pnl", TRect::Bounds(10, 10, 200, 100));
    TForm* g = LoadDesigning(ComponentToText(runtime));
    auto* read = As<TSmoothPanel>(g->FindComponent("pnl"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Caption()->Text(), "");
    EXPECT_NE(read->Fill()->Color(), kLunaPanelColor);
}

TEST_F(Designer, ADesignedPanelDoesNotMoveItsWindow)
{
    for (bool designing : {false, true}) {
        TForm* f = DesignForm(designing);
        f->SetBounds(100, 100, 400, 300);
        auto* p = Drop<TSmoothPanel>(f, "pnl", TRect::Bounds(10, 10, 200, 100));
        p->SetCanMove(true);
        Pump();
        Drag(f, {60, 15}, {90, 25}, 1);
        EXPECT_EQ(f->Left(), designing ? 100 : 130) << designing;
        Free(f);
    }
}

// ------------------------------------------------------------------ toggle button

TEST_F(Designer, AToggleInTheDesignerSizesToItsPictureAndKeepsItsDropDownShut)
{
    const std::vector<uint8_t> png = Png(12, 40);
    TSmGDIPPicture picture;
    picture.LoadFromBytes(png);
    struct {
        const char* Case;
        bool Designing;
        bool FlagFirst;  // AutoSizeToPicture set before the picture, or after
        bool Flag;
        int Height;
    } cases[] = {
        {"designer, flag then picture", true, true, true, 46},
        {"designer, picture then flag", true, false, true, 46},
        {"designer without the flag", true, true, false, 35},
        {"run time", false, true, true, 35},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TForm* f = DesignForm(c.Designing);
        auto* t = Drop<TSmoothToggleButton>(f, "tg", TRect::Bounds(10, 10, 160, 35));
        if (c.FlagFirst)
            t->SetAutoSizeToPicture(c.Flag);
        t->SetPicture(&picture);
        if (!c.FlagFirst)
            t->SetAutoSizeToPicture(c.Flag);
        EXPECT_EQ(t->Height(), c.Height);
        // The badge of a button placed in the designer starts as a white "0" on solid red
        // with a grey border.
        TSmoothBadge* badge = t->Status();
        TGDIPFill* fill = badge->Appearance()->Fill();
        const bool designDefaults = badge->Caption() == "0" && fill->Color() == clRed &&
            fill->GradientType() == gtSolid && fill->BorderColor() == 0x808080 &&
            badge->Appearance()->Font()->Color() == clWhite;
        EXPECT_EQ(designDefaults, c.Designing);
        Free(f);
    }
    // A stored layout read in the designer keeps its height.
    TForm* runtime = DesignForm(false);
    auto* stored = Drop<TSmoothToggleButton>(runtime, "tg", TRect::Bounds(10, 10, 160, 35));
    stored->SetAutoSizeToPicture(true);
    stored->SetPicture(&picture);
    TForm* g = LoadDesigning(ComponentToText(runtime));
    EXPECT_EQ(As<TControl>(g->FindComponent("tg"))->Height(), 35);

    // A press opens the drop-down at run time only.
    for (bool designing : {false, true}) {
        TForm* f = DesignForm(designing);
        auto* t = Drop<TSmoothToggleButton>(f, "tg", TRect::Bounds(10, 10, 160, 35));
        auto* panel = Create<TCustomControl>(f);
        panel->SetBounds(0, 0, 100, 50);
        panel->SetParent(f);
        t->SetDropDownControl(panel);
        Click(f, {50, 20});
        EXPECT_EQ(t->DroppedDown(), !designing) << designing;
        Free(f);
    }
}

}  // namespace
}  // namespace dcs::smooth::test
