// A headless GUI thread with the preset sessions wired to plain control records, real
// timers on a manual clock, real output mixers and the resonance objects.
#pragma once

#include "app/DemoPresets.h"
#include "app/PresetSessions.h"
#include "app/tests/HeadlessApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dcs::apptest {

// Stands in for a toggle button. The sessions read Down, and Click flips IsDown itself before it
// calls the handler, the way a real click would.
struct FakeToggle : IToggleView {
    bool IsDown = false;
    bool Down() const override { return IsDown; }
    void SetDown(bool AValue) override { IsDown = AValue; }
};
// Keeps the last value the sessions wrote, so tests can read what a page's indicator shows.
struct FakeLed : ILedView {
    double V = 0;
    double Value() const override { return V; }
    void SetValue(double AValue) override { V = AValue; }
};
// Records the visibility and caption that the sessions last set.
struct FakeLabel : ILabelView {
    bool Shown = false;
    std::string Caption;
    bool Visible() const override { return Shown; }
    void SetVisible(bool AValue) override { Shown = AValue; }
    std::string Text() const override { return Caption; }
    void SetText(const std::string& AValue) override { Caption = AValue; }
};
struct FakeSlider : ISliderView {
    // Only Position is overridden. It starts at 20, so a test that wants another set time assigns
    // P directly.
    double P = 20;
    double Position() const override { return P; }
};

// The views of one page, handed to BindPage in the order Time, Plate, Audio, Streaming, SetTime.
struct FakePage {
    FakeLed Time, Plate, Audio;
    FakeLabel Streaming;
    FakeSlider SetTime;
};

class SessionTest : public HeadlessApp {
protected:
    void SetUp() override
    {
        HeadlessApp::SetUp();
        Model.FrequencyTable = DemoPresetTable();
        // Each mixer gets one channel per preset, all at coefficient 0.5.
        for (TAUAudioMixer* m : {MixLeft.get(), MixRight.get()})
            for (int i = 0; i < PresetCount; ++i)
                m->Channels()->Add()->SetCoefficient(0.5);
        // As stored in the window: the resonance tone at 500 until a Stop restores 1000.
        Sg338->SetEnabled(false);
        Sg338->SetAmplitude(500);
        // Both outputs start disabled, so any output that is playing was switched on by the
        // sessions.
        Out1->SetEnabled(false);
        OutDR->SetEnabled(false);
        Sessions = std::make_unique<TPresetSessions>(
            TSessionAudio {MixLeft.get(), MixRight.get(), Out1.get(), OutDR.get(), Sg338.get()}, Model);
        for (int row = 0; row < PresetToggleCount; ++row)
            Sessions->BindToggle(row, &Toggles[size_t(row)]);
        for (int p = 0; p < PresetPageCount; ++p) {
            FakePage& page = Pages[size_t(p)];
            Sessions->BindPage(TPresetPage(p), {&page.Time, &page.Plate, &page.Audio, &page.Streaming, &page.SetTime});
        }
        // Each timer is created disabled and fires only once the sessions enable it. Its handler
        // forwards a tick tagged with its own index, and its countdown starts from 20.
        for (int t = 0; t < SessionTimerCount; ++t) {
            Timers[size_t(t)].reset(Create<TTimer>(nullptr));
            Timers[size_t(t)]->SetEnabled(false);
            Timers[size_t(t)]->SetOnTimer([this, t](TObject*) { Sessions->TimerTick(TSessionTimer(t)); });
            Sessions->BindTimer(TSessionTimer(t), Timers[size_t(t)].get());
            Model.Countdowns[size_t(t)].Reset(20);
        }
    }
    void TearDown() override
    {
        // The sessions are destroyed before the timers bound to them. The timers go before the
        // base teardown frees the application.
        Sessions.reset();
        for (auto& t : Timers)
            t.reset();
        HeadlessApp::TearDown();
    }
    static int Row(const std::string& AName)
    {
        for (int row = 0; row < PresetToggleCount; ++row)
            if (AName == PresetToggles[size_t(row)].Name)
                return row;
        // An unknown name fails the test but still returns row 0, so the caller carries on without
        // crashing.
        ADD_FAILURE() << "no toggle " << AName;
        return 0;
    }
    // A click on the toggle: Down flips, then the handler runs.
    void Click(const std::string& AName)
    {
        const int row = Row(AName);
        Toggles[size_t(row)].IsDown = !Toggles[size_t(row)].IsDown;
        Sessions->ToggleClick(row);
    }
    // ASeconds of the timers' time.
    void Seconds(int ASeconds)
    {
        // Each step moves the manual clock by 1000 and then pumps messages, so timers that come
        // due within that step fire before the next one. For example, Seconds(3) runs three such
        // steps.
        for (int i = 0; i < ASeconds; ++i) {
            Clock.Advance(1000);
            App->ProcessMessages();
        }
    }
    // Reports whether the sessions have left this timer enabled.
    bool TimerOn(TSessionTimer ATimer) const { return Timers[size_t(ATimer)]->Enabled(); }

    TMainWindowModel Model;
    TOwned<TAUAudioMixer> MixLeft {Create<TAUAudioMixer>(nullptr)};
    TOwned<TAUAudioMixer> MixRight {Create<TAUAudioMixer>(nullptr)};
    TOwned<TAUAudioOut> Out1 {Create<TAUAudioOut>(nullptr)};
    TOwned<TAUAudioOut> OutDR {Create<TAUAudioOut>(nullptr)};
    TOwned<TAUSignalGen> Sg338 {Create<TAUSignalGen>(nullptr)};
    std::array<FakeToggle, PresetToggleCount> Toggles {};
    std::array<FakePage, PresetPageCount> Pages {};
    std::array<TOwned<TTimer>, SessionTimerCount> Timers;
    std::unique_ptr<TPresetSessions> Sessions;
};

}  // namespace dcs::apptest
