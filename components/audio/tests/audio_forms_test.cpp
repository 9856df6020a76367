// A mixer and a player read from a window's stored text, former property names included.
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUAudioOut.h"
#include "components/audio/tests/StreamPinFixtures.h"
#include "platform/classes/TextForm.h"
#include "platform/waveout/WaveOutVirtual.h"
#include "testing/TestWindow.h"

#include <gtest/gtest.h>

namespace dcs {
namespace {

class AudioForms : public streamtest::StreamPinTest {};

// Reads a window's text that mixes current and former property names, checks that each value lands
// where it belongs and that the pins are linked, then writes the window back out.
TEST_F(AudioForms, FormerPropertiesAreReadAndLinksMade)
{
    ASSERT_TRUE(WaveOutSelectBackend("virtual"));
    ASSERT_TRUE(waveout_virtual::Configure({"Speakers"}, 48000));
    TOwned<TTestWindow> root(Create<TTestWindow>(nullptr));
    // The mixer's OutputPin.SinkPins names outL, which only appears later in the text; the check
    // on IsConnectedTo below shows that this forward reference still gets linked.
    ReadComponentFromText("object Form1: TTestWindow\n"
                          "  object mixL: TAUAudioMixer\n"
                          "    BuffersAhead = 3\n"
                          "    AudioFormat.Enabled = True\n"
                          "    AudioFormat.SampleRate = 22050\n"
                          "    Channels = <\n"
                          "      item\n"
                          "        CoefData = (0.25)\n"
                          "      end\n"
                          "      item\n"
                          "        Coefficient = 0.5\n"
                          "        Enabled = False\n"
                          "      end>\n"
                          "    OutputPin.SinkPins = (Form1.outL.InputPin)\n"
                          "  end\n"
                          "  object outL: TAUAudioOut\n"
                          "    PreFillEnabled = True\n"
                          "    PumpPriority = 2\n"
                          "    EnableMasterPumping = True\n"
                          "    PrefillInterval = 500\n"
                          "    Device.DeviceName = 'Speakers'\n"
                          "  end\n"
                          "end\n",
                          root.get());
    auto* mixer = As<TAUAudioMixer>(root->FindComponent("mixL"));
    auto* out = As<TAUAudioOut>(root->FindComponent("outL"));
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(mixer->Channels()->Count(), 2);
    // Each channel item gets its own input pin, so two items give two pins.
    EXPECT_EQ(mixer->InputPins()->Count(), 2);
    // The former CoefData is a parenthesised list, and its single value 0.25 becomes the first
    // channel's coefficient.
    EXPECT_EQ(mixer->Channels()->GetItem(0)->Coefficient(), 0.25);
    EXPECT_EQ(mixer->Channels()->GetItem(1)->Coefficient(), 0.5);
    EXPECT_FALSE(mixer->Channels()->GetItem(1)->Enabled());
    EXPECT_TRUE(mixer->AudioFormat()->Enabled());
    EXPECT_EQ(mixer->AudioFormat()->SampleRate(), 22050u);
    EXPECT_TRUE(out->InputPin()->IsConnectedTo(mixer->OutputPin()));
    EXPECT_EQ(out->PrefillInterval(), 500u);
    // EnableMasterPumping and PumpPriority both end up on the MasterPumping settings.
    EXPECT_EQ(out->MasterPumping()->Priority, 2);
    EXPECT_TRUE(out->MasterPumping()->Enabled);
    EXPECT_EQ(out->Device()->DeviceName(), "Speakers");

    // The former names are never written back.
    const std::string text = ComponentToText(root.get());
    // The former names are read but never written; each failing name is printed together with the
    // whole text.
    for (const char* former : {"BuffersAhead", "CoefData", "PreFillEnabled", "EnableMasterPumping"})
        EXPECT_EQ(text.find(former), std::string::npos) << former << "\n" << text;
    // The first channel's coefficient is written under its current name, which shows that CoefData
    // was converted and not dropped.
    EXPECT_NE(text.find("Coefficient = 0.25"), std::string::npos) << text;
}

// A former coefficient no double holds would be kept as an infinity that no window can
// write: it is a read error, as for the coefficient itself.
TEST_F(AudioForms, FormerCoefficientsBeyondADoubleAreReadErrors)
{
    // The first two values overflow a double in each direction; the third puts the overflowing
    // value second, after one that fits, so every value in the list is checked, not just the
    // first.
    for (const char* coef : {"(1e4000L)", "(-1e4000L)", "(0.5 2e308L)"}) {
        // Each case gets a fresh window, so a read that failed partway leaves nothing behind for
        // the next case.
        TOwned<TTestWindow> root(Create<TTestWindow>(nullptr));
        EXPECT_THROW(ReadComponentFromText(std::string("object Form1: TTestWindow\n"
                                                       "  object mix: TAUAudioMixer\n"
                                                       "    Channels = <\n"
                                                       "      item\n"
                                                       "        CoefData = ") +
                                               coef + "\n      end>\n  end\nend\n",
                                           root.get()),
                     EReadError)
            << coef;
    }
}

// A stored player's error and warning handlers are bound by name: a device that will not
// open, and a block it refuses, reach the window's handlers; both names are written back.
TEST_F(AudioForms, ThePlayersErrorAndWarningHandlersAreBoundByName)
{
    ASSERT_TRUE(WaveOutSelectBackend("virtual"));
    ASSERT_TRUE(waveout_virtual::Configure({"Speakers"}, 48000));
    TOwned<TTestWindow> root(Create<TTestWindow>(nullptr));
    std::vector<std::string> heard;
    // A sender that is not a component shows up as "?", so a wrong sender shows up in the compared
    // strings.
    auto senderName = [](TObject* ASender) {
        auto* c = dynamic_cast<TComponent*>(ASender);
        return c ? c->Name() : std::string("?");
    };
    // Both handlers are registered on the window by name before the text is read, since OnError
    // and OnWarning in the text refer to these names.
    root->RegisterMethod<void(TObject*, const std::string&, int32_t, bool&)>(
        "outError", [&](TObject* ASender, const std::string& AText, int32_t ACode, bool& AHandled) {
            heard.push_back(senderName(ASender) + " error " + AText + " " + std::to_string(ACode));
            // Marking the error as handled keeps the player from raising it out of the start
            // notification.
            AHandled = true;
        });
    root->RegisterMethod<void(TObject*, const std::string&, int32_t)>(
        "outWarning", [&](TObject* ASender, const std::string& AText, int32_t ACode) {
            heard.push_back(senderName(ASender) + " warning " + AText + " " + std::to_string(ACode));
        });
    // PrefillInterval = 0 means the first buffer is written to the device at once, so a refused
    // write happens on that buffer.
    ReadComponentFromText("object Form1: TTestWindow\n"
                          "  object out: TAUAudioOut\n"
                          "    PrefillInterval = 0\n"
                          "    OnError = outError\n"
                          "    OnWarning = outWarning\n"
                          "  end\n"
                          "end\n",
                          root.get());
    auto* out = As<TAUAudioOut>(root->FindComponent("out"));
    ASSERT_NE(out, nullptr);
    streamtest::TRecorder upstream;
    TOwned<TAUPNAudioSourcePin> source =
        streamtest::Make<TAUPNAudioSourcePin>(nullptr, IntfPtr<IPNLock>(), IntfPtr<IPNLock>(), upstream.Event());
    ASSERT_TRUE(out->InputPin()->Connect(source.get()));
    auto start = [&] {
        // Announces mono 16-bit at 48000 Hz, the rate the virtual device was set up with.
        source->Notify(MakeOperation<TPNStartWaveOperation>(streamtest::WaveHeader(1, 48000, 16), false).Get());
    };

    // The next device open fails, so this start leaves the player closed and goes to outError.
    waveout_virtual::FailNext(WaveOutCall::Open, MMSYSERR_ALLOCATED);
    start();
    EXPECT_FALSE(out->IsOpen());
    // The stream is stopped before starting it again, so the second start opens the device anew.
    source->Notify(MakeOperation<TPNStopOperation>().Get());
    start();
    ASSERT_TRUE(out->IsOpen());
    waveout_virtual::FailNext(WaveOutCall::Write, MMSYSERR_NOMEM);
    // 480 frames make 10 ms at 48000 Hz.
    const std::vector<int16_t> samples(480, 1000);
    source->SubmitBuffer(
        IntfPtr<IAUAudioBuffer>(TAUAudioBuffer::CreateDataEx(samples.data(), 48000, 16, 1, 480, {spFrontLeft})).Get());
    // Both reports arrive in order and name the player "out" as sender, each with the failure's
    // text and code.
    EXPECT_EQ(
        heard,
        (std::vector<std::string> {"out error Can't open audio device. 4", "out warning Can't write audio buffer. 7"}));

    // Writing back keeps both bindings under the handlers' registered names.
    const std::string text = ComponentToText(root.get());
    EXPECT_NE(text.find("OnError = outError"), std::string::npos) << text;
    EXPECT_NE(text.find("OnWarning = outWarning"), std::string::npos) << text;
}

}  // namespace
}  // namespace dcs
