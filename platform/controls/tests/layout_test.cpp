#include "testing/HeadlessGui.h"

#include "platform/classes/TextForm.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/StdCtrls.h"

#include <array>

namespace dcs {
namespace {

using Layout = testing::HeadlessGui;
using testing::Add;

// OnResize comes once for each change of a control's size, windowed or not, also when
// the parent's layout makes it; a move, a size held by the constraints or a change made
// while the window is read is none.
TEST_F(Layout, OnResizeComesOncePerSizeChange)
{
    TForm* f = MakeForm(300, 200);
    auto* panel = Add<TPanel>(f, "panel", TRect::Bounds(10, 10, 100, 100));
    auto* label = Add<TLabel>(panel, "label", TRect::Bounds(5, 5, 40, 20));
    label->SetAutoSize(false);
    label->SetBounds(5, 5, 40, 20);
    auto* top = Add<TPanel>(panel, "top", TRect::Bounds(0, 0, 10, 30));
    top->SetAlign(alTop);
    std::map<std::string, int> resized;
    for (TControl* c : std::initializer_list<TControl*> {panel, label, top})
        c->OnResize = [&resized](TObject* S) { ++resized[static_cast<TComponent*>(S)->Name()]; };
    struct {
        const char* Name;
        std::function<void()> Change;
        std::map<std::string, int> Expect;
    } steps[] = {
        {"moved", [&] { panel->SetBounds(20, 20, 100, 100), label->SetLeft(7); }, {}},
        {"wider: the aligned child follows", [&] { panel->SetWidth(120); }, {{"panel", 1}, {"top", 1}}},
        {"a graphic control", [&] { label->SetBounds(7, 5, 50, 25); }, {{"label", 1}}},
        {"the same size", [&] { label->SetBounds(0, 0, 50, 25), panel->SetBounds(0, 0, 120, 100); }, {}},
        {"held by its constraints",
         [&] {
             TSizeConstraints k;
             k.MaxWidth = 120;
             panel->SetConstraints(&k);
             panel->SetWidth(200);
         },
         {}},
        {"taller only", [&] { panel->SetHeight(110), label->SetHeight(30); }, {{"panel", 1}, {"label", 1}}},
        {"while its window is read",
         [&] {
             f->SetLoadingState(csLoading, true);
             panel->SetBounds(20, 20, 120, 120), label->SetBounds(7, 5, 60, 35);
             f->SetLoadingState(csLoading, false);
         },
         {}},
    };
    for (auto& s : steps) {
        resized.clear();
        s.Change();
        EXPECT_EQ(resized, s.Expect) << s.Name;
    }
}

class TScaledPanel : public TPanel {
    DCS_CLASS(TScaledPanel, TPanel)

    explicit TScaledPanel(TComponent* AOwner) : TPanel(AOwner) {}
    using TPanel::ChangeScale;
    static void DeclareProperties(TClassBuilder<TScaledPanel>& P) { published::Padding(P); }
};

// Aligned children are laid out inside the padding; a new padding lays them out again,
// and the padding scales with the layout's resolution, within its bounds.
TEST_F(Layout, PaddingKeepsRoomAroundTheAlignedChildren)
{
    TForm* f = MakeForm(300, 200);
    auto* panel = Add<TScaledPanel>(f, "panel", TRect::Bounds(0, 0, 200, 150));
    panel->SetBevelOuter(bvNone);
    auto* top = Add<TPanel>(panel, "top", TRect::Bounds(0, 0, 10, 30));
    top->SetAlign(alTop);
    auto* left = Add<TPanel>(panel, "left", TRect::Bounds(0, 0, 40, 10));
    left->SetAlign(alLeft);
    auto* free = Add<TPanel>(panel, "free", TRect::Bounds(50, 60, 20, 20));
    TPadding p;
    p.SetLeft(10);
    p.SetTop(5);
    p.SetRight(20);
    p.SetBottom(15);
    panel->SetPadding(&p);
    EXPECT_EQ(top->BoundsRect(), TRect::Bounds(10, 5, 170, 30));
    EXPECT_EQ(left->BoundsRect(), TRect::Bounds(10, 35, 40, 100));
    EXPECT_EQ(free->BoundsRect(), TRect::Bounds(50, 60, 20, 20)) << "only aligned children";
    panel->Padding()->SetLeft(0);
    EXPECT_EQ(top->BoundsRect(), TRect::Bounds(0, 5, 180, 30));
    EXPECT_EQ(left->Left(), 0);
    panel->ChangeScale(192, 96);
    EXPECT_EQ(panel->Padding()->Top(), 10);
    EXPECT_EQ(panel->Padding()->Right(), 40);
    EXPECT_EQ(top->BoundsRect(), TRect::Bounds(0, 10, 360, 60));

    // Each side is 0 to 32767 pixels: a stored form's hostile value is clamped as it is
    // read, and stays so when scaled; the room between the sides then takes no sum out of
    // range (a left side of -2147483647 made the width overflow).
    ReadComponentFromText("object panel: TScaledPanel\n"
                          "  Padding.Left = -2147483647\n"
                          "  Padding.Top = 40000\n"
                          "  Padding.Right = -1\n"
                          "  Padding.Bottom = 2147483647\n"
                          "end\n",
                          panel);
    const TPadding* read = panel->Padding();
    EXPECT_EQ((std::array {read->Left(), read->Top(), read->Right(), read->Bottom()}),
              (std::array {0, 32767, 0, 32767}));
    EXPECT_EQ(top->Left(), 0);
    EXPECT_EQ(top->Width(), 400);
    panel->ChangeScale(192, 96);
    EXPECT_EQ(read->Top(), 32767);
}

// Controls that meet still meet when scaled to another resolution, at scales where
// their sizes, each rounded on its own, did not add up: the body figure's pictures (its
// head, body and legs stand one on the other) stood a pixel apart at its waist, and
// the form showed through as a line (scaled from 96 to 122 DPI, a 1366 x 768 screen at
// 144 DPI).
TEST_F(Layout, ControlsThatMeetStillMeetWhenScaled)
{
    for (int to : {122, 126, 144, 192}) {
        SCOPED_TRACE(to);
        TForm* f = MakeForm(700, 700);
        auto* panel = Add<TScaledPanel>(f, "panel", TRect::Bounds(0, 0, 650, 650));
        TControl* parts[] = {Add<TPanel>(panel, "head", TRect::Bounds(440, 80, 140, 120)),
                             Add<TPanel>(panel, "body", TRect::Bounds(420, 200, 180, 190)),
                             Add<TPanel>(panel, "legs", TRect::Bounds(430, 390, 160, 200)),
                             Add<TPanel>(panel, "beside", TRect::Bounds(600, 200, 7, 190))};
        panel->ChangeScale(to, 96);
        EXPECT_EQ(parts[0]->BoundsRect().Bottom, parts[1]->Top());
        EXPECT_EQ(parts[1]->BoundsRect().Bottom, parts[2]->Top());
        EXPECT_EQ(parts[1]->BoundsRect().Right, parts[3]->Left());
        EXPECT_EQ(parts[1]->BoundsRect(), (TRect {ScaleForDpi(420, to, 96), ScaleForDpi(200, to, 96),
                                                 ScaleForDpi(600, to, 96), ScaleForDpi(390, to, 96)}));
        Free(f);
    }
    // A window's size does not hang on where it lies on the screen, which stays as it was.
    struct TScaler : TForm {
        using TForm::ChangeScale;
    };
    TForm* f = MakeForm(300, 200);
    f->SetBounds(36, 20, 1018, 603);
    (f->*&TScaler::ChangeScale)(122, 96);
    EXPECT_EQ(f->BoundsRect(), (TRect {36, 20, 36 + ScaleForDpi(1018, 122, 96), 20 + ScaleForDpi(603, 122, 96)}));
}

}  // namespace
}  // namespace dcs
