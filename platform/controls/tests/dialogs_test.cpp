#include "testing/HeadlessGui.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/win/Timer.h"

#include <functional>

namespace dcs {
namespace {

using MessageBoxes = testing::HeadlessGui;

struct TRecorded {
    std::string Text, Caption;
    UINT Type;
};

TEST_F(MessageBoxes, TheHookRecordsEachBoxAndAnswersAtOnce)
{
    std::vector<TRecorded> boxes;
    SetMessageBoxHook([&](HWND, const std::string& T, const std::string& C, UINT Type) {
        boxes.push_back({T, C, Type});
        return IDOK;
    });
    EXPECT_EQ(MessageBoxW(0, "Cannot Open File!", "ERROR", MB_OK), IDOK);
    // An exception that reaches the loop is shown the same way.
    UseMessageBoxForExceptions();
    HWND w = AllocateHWnd([](TMessage& m) {
        if (m.Msg == WM_USER)
            throw Exception("Something failed");
    });
    PostMessage(w, WM_USER, 0, 0);
    TMsg m;
    while (PeekMessage(m, true)) {
        try {
            DispatchMessage(m);
        } catch (...) {
            App->HandleException(App);
        }
    }
    DeallocateHWnd(w);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "Cannot Open File!");
    EXPECT_EQ(boxes[0].Caption, "ERROR");
    EXPECT_EQ(boxes[0].Type, MB_OK);
    EXPECT_EQ(boxes[1].Text, "Something failed");
}

TEST_F(MessageBoxes, ARealBoxIsAModalFormWhoseLoopKeepsTimersTicking)
{
    TForm* main = MakeForm();
    auto* timer = Create<TTimer>(main);
    timer->SetInterval(50);
    int ticks = 0;
    std::string shownCaption;
    timer->SetOnTimer([&](TObject*) {
        ++ticks;
        TCustomForm* box = Screen()->ActiveForm();
        ASSERT_NE(box, nullptr);
        shownCaption = box->Caption();
        if (ticks < 3) {
            Clock.Advance(50);
            PostMessage(box->Handle(), WM_NULL, 0, 0);
        } else {
            Key(VK_RETURN);  // the OK button is the default one
        }
    });
    Clock.Advance(50);
    EXPECT_EQ(MessageBoxW(main->Handle(), "Session ended", "Auto", MB_OK), IDOK);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shownCaption, "Auto");
    timer->SetOnTimer([&](TObject*) {
        timer->SetEnabled(false);
        Key(VK_ESCAPE);
    });
    Clock.Advance(50);
    EXPECT_EQ(MessageBoxW(0, "Stop?", "Question", MB_OKCANCEL), IDCANCEL);
}

// A box without an owner, as the program shows them: its window carries the title, it
// has one button and no minimise or maximise box, stays above the main window, and
// closes on Enter, on Escape and on the desktop's close, each answering OK.
TEST_F(MessageBoxes, AnOkBoxHasItsTitleOneButtonAndClosesEveryWay)
{
    TForm* main = MakeForm();
    Screen()->SetMainForm(main);
    struct TWay {
        const char* What;
        std::function<void(TCustomForm*)> Close;
    };
    const TWay ways[] = {
        {"Enter", [&](TCustomForm*) { Key(VK_RETURN); }},
        {"Escape", [&](TCustomForm*) { Key(VK_ESCAPE); }},
        {"the desktop's close", [&](TCustomForm* box) { PostMessage(box->Handle(), WM_CLOSE, 0, 0); }},
    };
    auto* timer = Create<TTimer>(main);
    timer->SetInterval(50);
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.What);
        std::string title;
        int buttons = -1;
        DWORD style = 0, ex = 0;
        HWND owner = 0;
        bool mainEnabled = true;
        timer->SetOnTimer([&](TObject*) {
            timer->SetEnabled(false);
            TCustomForm* box = Screen()->ActiveForm();
            ASSERT_NE(box, nullptr);
            title = GetWindowText(box->Handle());
            buttons = 0;
            for (int i = 0; i < box->ControlCount(); ++i)
                buttons += As<TButton>(box->Controls(i)) != nullptr;
            style = DWORD(GetWindowLongPtr(box->Handle(), GWL_STYLE));
            ex = DWORD(GetWindowLongPtr(box->Handle(), GWL_EXSTYLE));
            owner = HWND(GetWindowLongPtr(box->Handle(), GWLP_HWNDPARENT));
            mainEnabled = IsWindowEnabled(main->Handle());
            way.Close(box);
        });
        timer->SetEnabled(true);
        Clock.Advance(50);
        EXPECT_EQ(MessageBoxW(0, "Your current session has been completed...", "Dorvaquent Session Finished", MB_OK),
                  IDOK);
        EXPECT_EQ(title, "Dorvaquent Session Finished");
        EXPECT_EQ(buttons, 1);
        EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
        EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
        EXPECT_EQ(owner, main->Handle());
        EXPECT_FALSE(mainEnabled) << "modal over the program";
        EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    }
}

// A box stays above a window a person can see: a hidden owner hands that to the main
// window, and with every window hidden the box has no window above it at all.
TEST_F(MessageBoxes, AHiddenOwnerLeavesTheBoxAboveTheShownMainWindowOrNone)
{
    TForm* main = MakeForm();
    Screen()->SetMainForm(main);
    TForm* settings = MakeForm();
    auto* timer = Create<TTimer>(main);
    timer->SetInterval(50);
    struct TRow {
        const char* What;
        bool SettingsShown, MainShown;
        HWND Above;
    };
    const TRow rows[] = {
        {"owner shown", true, true, settings->Handle()},
        {"owner hidden", false, true, main->Handle()},
        {"owner and main window hidden", false, false, 0},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.What);
        settings->SetVisible(r.SettingsShown);
        main->SetVisible(r.MainShown);
        HWND above = HWND(-1);
        timer->SetOnTimer([&](TObject*) {
            timer->SetEnabled(false);
            TCustomForm* box = Screen()->ActiveForm();
            ASSERT_NE(box, nullptr);
            above = HWND(GetWindowLongPtr(box->Handle(), GWLP_HWNDPARENT));
            Key(VK_RETURN);
        });
        timer->SetEnabled(true);
        Clock.Advance(50);
        EXPECT_EQ(MessageBoxW(settings->Handle(), "Saved.", "Settings", MB_OK), IDOK);
        EXPECT_EQ(above, r.Above);
    }
}

// A short message under a long title: the box is wide enough for the title beside the
// icon and the three buttons a window manager draws in a title bar (about 24 px each).
TEST_F(MessageBoxes, AShortMessageStillLeavesRoomForItsTitle)
{
    TForm* main = MakeForm();
    Screen()->SetMainForm(main);
    const std::string caption = "Dorvaquent Pain Relief Session Finished";
    TOwned<TLabel> measure(Create<TLabel>(nullptr));
    measure->SetCaption(caption);
    int width = 0;
    auto* timer = Create<TTimer>(main);
    timer->SetInterval(50);
    timer->SetOnTimer([&](TObject*) {
        timer->SetEnabled(false);
        TCustomForm* box = Screen()->ActiveForm();
        ASSERT_NE(box, nullptr);
        width = box->Width();
        Key(VK_RETURN);
    });
    Clock.Advance(50);
    EXPECT_EQ(MessageBoxW(0, "Done.", caption, MB_OK), IDOK);
    EXPECT_GE(width, measure->Width() + 4 * 24);
}

}  // namespace
}  // namespace dcs
