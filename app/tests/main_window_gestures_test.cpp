// The Auto page's body figure driven by the window's input messages: taps choose a zone,
// a right swipe anywhere on the figure chooses the whole body (Action1 on the panel, the
// head and the legs; the body image's own OnGesture), and a swipe is never also a tap.
#include "app/tests/MainFormFixture.h"

#include "platform/controls/GraphicFormats.h"
#include "platform/win/Input.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dcs {
namespace {

namespace fs = std::filesystem;

// The pixels of the picture file APath, as a PNG.
std::string FilePixels(const fs::path& APath)
{
    std::ifstream f(APath, std::ios::binary);
    const std::vector<uint8_t> bytes {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::unique_ptr<TGraphic> g = GraphicFromBytes(bytes.data(), bytes.size());
    return g ? g->SaveToPngBytes() : std::string();
}

class MainWindowGestures : public apptest::MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Data = Dir / "appdata" / "Dorvaquent";
        setenv("APPDATA", (Dir / "appdata").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("APPDATA");
        MainFormTest::TearDown();
    }
    void InstallPictures()
    {
        fs::create_directories(Data);
        for (const auto& e : fs::directory_iterator(fs::path(DCS_ARTWORK) / "data"))
            fs::copy_file(e.path(), Data / e.path().filename());
    }
    void Open()
    {
        Make();
        Form->Show();
        App->ProcessMessages();
    }
    TPoint At(TControl* AControl, TPoint AOffset) { return Form->ScreenToClient(AControl->ClientToScreen(AOffset)); }
    // Presses far enough in time from the last one that it never makes a double click.
    void Press(TPoint AFrom, TPoint ATo)
    {
        Clock.Advance(1000);
        DeliverMouse(Form->Handle(), WM_MOUSEMOVE, AFrom);
        DeliverMouse(Form->Handle(), WM_LBUTTONDOWN, AFrom, MK_LBUTTON);
        for (int i = 1; i <= 4; ++i)
            DeliverMouse(Form->Handle(), WM_MOUSEMOVE,
                         {AFrom.X + (ATo.X - AFrom.X) * i / 4, AFrom.Y + (ATo.Y - AFrom.Y) * i / 4}, MK_LBUTTON);
        DeliverMouse(Form->Handle(), WM_LBUTTONUP, ATo);
        App->ProcessMessages();
    }
    void Tap(TAutoZone AZone)
    {
        TImage* image = Images()[size_t(AZone)];
        const TPoint p = At(image, {image->Width() / 2, image->Height() / 2});
        Press(p, p);
    }
    std::array<TImage*, 3> Images() const { return {Form->imSXHead, Form->imSXBody, Form->imSXLegs}; }
    // The file names each image shows (the same pixels), head, body, legs.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        for (TImage* image : Images()) {
            const TGraphic* g = image->Picture()->Graphic();
            std::string name = g == nullptr || g->Empty() ? "(none)" : "(other)";
            if (g != nullptr && !g->Empty())
                for (const auto& e : fs::directory_iterator(Data))
                    if (FilePixels(e.path()) == g->SaveToPngBytes())
                        name = e.path().filename().string();
            names.push_back(name);
        }
        return names;
    }

    fs::path Data;
};

using Names = std::vector<std::string>;
const Names kWholeBody {"SXHeadOn.jpg", "SXBodyOn.jpg", "SXLegsOn.jpg"};

TEST_F(MainWindowGestures, ARightSwipeAnywhereOnTheFigureChoosesTheWholeBodyAndIsNoTap)
{
    InstallPictures();
    Open();
    ASSERT_EQ(Form->pgr1->ActivePage(), Form->SXPage);
    EXPECT_EQ(Shown(), kWholeBody);
    struct {
        const char* Where;
        TControl* Control;
        TPoint From;
    } cases[] = {
        {"the panel's margin", Form->Panel1, {2, 300}},
        {"the head", Form->imSXHead, {20, 60}},
        {"the body, through its OnGesture", Form->imSXBody, {20, 100}},
        {"the legs", Form->imSXLegs, {20, 100}},
    };
    for (const auto& c : cases) {
        Tap(azHead);
        ASSERT_EQ(Shown(), (Names {"SXHeadOn.jpg", "BodyOff.jpg", "LegsOff.jpg"})) << c.Where;
        ASSERT_EQ(Form->Model.AutoZone, (std::array<bool, 4> {true, false, false, false})) << c.Where;
        const TPoint from = At(c.Control, c.From);
        Press(from, {from.X + 120, from.Y + 10});
        EXPECT_EQ(Shown(), kWholeBody) << c.Where;
        EXPECT_EQ(Form->Model.AutoZone, (std::array<bool, 4> {false, false, false, true})) << c.Where;
    }
    // Too short a drag is a tap after all.
    const TPoint legs = At(Form->imSXLegs, {40, 100});
    Press(legs, {legs.X + 30, legs.Y});
    EXPECT_EQ(Shown(), (Names {"HeadOff.jpg", "BodyOff.jpg", "SXLegsOn.jpg"}));
    EXPECT_EQ(Form->Model.AutoZone, (std::array<bool, 4> {false, false, true, false}));
    EXPECT_TRUE(Boxes.empty());
}

// The window opens on the figure stored with it; the data folder's pictures come in
// with the first tap or swipe.
TEST_F(MainWindowGestures, AnEmptyDataFolderStillOpensTheWindowOnTheStoredFigure)
{
    Open();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Form->Model.AutoZone, (std::array<bool, 4> {false, false, false, true}));
    InstallPictures();
    EXPECT_EQ(Shown(), kWholeBody);
}

}  // namespace
}  // namespace dcs
