// What the pain-relief window and the Manual page play, recorded: the pain presets'
// tones on out1, and the Manual tone on the plate (left) speaker only, following its
// frequency slider.
#include "app/tests/AppAudioSupport.h"
#include "app/tests/PainFormFixture.h"
#include "testing/RealTimePlay.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace dcs {
namespace {

using apptest::Spectrum;

void Wait(double ASeconds) { std::this_thread::sleep_for(std::chrono::duration<double>(ASeconds)); }

// One channel of interleaved 16-bit frames.
std::vector<float> Channel(const std::vector<float>& AInterleaved, size_t AChannel)
{
    std::vector<float> r;
    for (size_t i = AChannel; i < AInterleaved.size(); i += 2)
        r.push_back(AInterleaved[i]);
    return r;
}

// The stereo files the outputs of channel mask AMask wrote, in the order they were opened.
std::vector<std::vector<float>> StereoPlayed(const std::filesystem::path& ADir, uint32_t AMask)
{
    std::map<int, std::vector<float>> byId;
    for (const auto& e : std::filesystem::directory_iterator(ADir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("out-", 0) != 0)
            continue;
        uint32_t mask = 0;
        auto data = wavetest::WavData(e.path(), mask);
        if (mask == AMask)
            byId[std::stoi(name.substr(4))] = wavetest::Floats(data, 16);
    }
    std::vector<std::vector<float>> r;
    for (auto& [id, samples] : byId)
        r.push_back(std::move(samples));
    return r;
}

class WindowSound : public apptest::PainFormTest {
protected:
    void SetUp() override
    {
        PainFormTest::SetUp();
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the recordings need the window's whole graph at real-time speed, which it does not "
                        "reach under ThreadSanitizer";
#endif
    }
};

// Preset 13 ("All Pain"), then 11 after the body is tapped off: the tones each plays,
// on both channels at the level the sliders show, and the tones it does not.
TEST_F(WindowSound, TheZonesPresetIsHeardOnOut1)
{
    realtime::RealTimePlay([&] {
        apptest::RecordingFolder folder("pain");
        MakeBoth(false);
        Click(Pain->imHead);
        Click(Pain->imBody);
        Click(Pain->imLegs);
        Wait(2.5);
        Click(Pain->imBody);
        Wait(2.5);
        Click(Pain->btnPainStop);
        Free(Pain);
        Pain = Form2 = nullptr;
        Free(Form);
        Form = nullptr;

        const auto played = StereoPlayed(folder.Dir, 3);
        ASSERT_GE(played.size(), 2u);
        struct Check {
            const std::vector<float>& Recording;
            std::vector<double> Playing, Silent;
        };
        const Check checks[] = {
            {played[played.size() - 2],
             {2128, 728, 73, 666, 80, 3000, 10000, 787, 5000, 95, 360, 1550, 802, 444},
             {528}},
            {played.back(), {787, 728, 360, 95, 3000, 10000, 73, 528}, {2128, 666, 80, 5000, 1550, 802, 444}},
        };
        const double level = 500 / 32768.0;  // both sliders at 50
        for (const Check& c : checks) {
            for (size_t channel : {0, 1}) {
                SCOPED_TRACE(channel == 0 ? "left" : "right");
                const std::vector<float> x = Channel(c.Recording, channel);
                const size_t end = apptest::LastSound(x);
                ASSERT_GE(end, size_t(1) << 16);
                const Spectrum s(x.data() + end - (size_t(1) << 16), 16, 44100);
                for (double f : c.Playing) {
                    const auto [hz, magnitude] = s.PeakNear(f, 3);
                    EXPECT_NEAR(hz, f, 0.5) << f;
                    EXPECT_NEAR(magnitude, level, 0.2 * level) << f;
                }
                for (double f : c.Silent)
                    EXPECT_LT(s.PeakNear(f, 3).second, 0.02 * level) << f;
            }
        }
    });
}

// The Manual tone through the window's own controls: at 33 Hz after Start, at 40 Hz once
// the frequency slider is moved, on the left speaker of the routed mix only.
TEST_F(WindowSound, TheManualToneIsOnTheLeftSpeakerAndFollowsItsSlider)
{
    realtime::RealTimePlay([&] {
        apptest::RecordingFolder folder("manual");
        MakeBoth(false);
        TForm1& p = *Form;
        Click(p.btnManStart);  // returns after the 2 s fade-in
        Wait(2.0);
        p.tbSetManFreq->SetPosition(40);
        EXPECT_EQ(p.ledManFreq->Caption()->Value(), 40.0);
        Wait(2.5);
        Click(p.btnManStop);
        Free(Pain);
        Pain = Form2 = nullptr;
        Free(Form);
        Form = nullptr;

        // The mix files are numbered per process: the one this test's run wrote.
        std::filesystem::path mixFile;
        for (const auto& e : std::filesystem::directory_iterator(folder.Dir))
            if (e.path().filename().string().rfind("mix-", 0) == 0)
                mixFile = e.path();
        uint32_t mask = 0;
        const auto mix = wavetest::Floats(wavetest::WavData(mixFile, mask), 16);
        const std::vector<float> left = Channel(mix, 0), right = Channel(mix, 1);
        size_t first = 0;
        while (first < left.size() && std::fabs(left[first]) < 1e-4f)
            ++first;
        const size_t last = apptest::LastSound(left), n = size_t(1) << 16, rate = 48000;
        ASSERT_GE(last, first + 2 * rate + 2 * n);
        const double level = 2000 / 32768.0;  // the plate slider at 50
        struct Window {
            size_t Start;
            double Hz;
        };
        for (const Window w : {Window {first + rate * 22 / 10, 33.0}, Window {last - rate / 10 - n, 40.0}}) {
            SCOPED_TRACE(w.Hz);
            const Spectrum l(left.data() + w.Start, 16, rate), r(right.data() + w.Start, 16, rate);
            const auto [hz, magnitude] = l.PeakNear(w.Hz, 5);
            EXPECT_NEAR(hz, w.Hz, 0.2);
            EXPECT_NEAR(magnitude, level, 0.1 * level);
            EXPECT_LT(r.PeakNear(w.Hz, 5).second, 0.01 * level);
            EXPECT_LT(l.ResidualOutside({w.Hz}, 3), 0.01);
        }
    });
}

}  // namespace
}  // namespace dcs
