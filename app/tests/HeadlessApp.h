// The GUI thread of the application's tests: a manual clock, an application object and
// message boxes recorded as "caption: text".
#pragma once

#include "platform/controls/Dialogs.h"
#include "platform/waveout/WaveOut.h"
#include "platform/win/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dcs::apptest {

class HeadlessApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WaveOutSelectBackend("virtual"));
        SetMessageClock(&Clock);
        App = Create<TApplication>(nullptr);
        Application = App;
        // The program's boxes have no owner and one OK button.
        SetMessageBoxHook([this](HWND Owner, const std::string& Text, const std::string& Caption, UINT Type) {
            EXPECT_EQ(Owner, HWND(0)) << Caption;
            EXPECT_EQ(Type & 0x0F, MB_OK) << Caption;
            Boxes.push_back(Caption + ": " + Text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        App->ProcessMessages();
        Application = nullptr;
        Free(App);
        SetMessageClock(nullptr);
    }

    TManualClock Clock;
    TApplication* App = nullptr;
    std::vector<std::string> Boxes;
};

}  // namespace dcs::apptest
