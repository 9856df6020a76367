// Whole chains, every component on its own threads: a tone generator through a mixer and
// a channel splitter to a wave-out player on the virtual device, and the application's
// preset graph on the recorded device.
#include "components/audio/AUAudioMixer.h"
#include "components/audio/AUAudioOut.h"
#include "components/audio/AUChannelSplitter.h"
#include "components/audio/AUSignalGen.h"
#include "platform/mmtimer/MMTimer.h"
#include "platform/waveout/WaveOutVirtual.h"
#include "testing/RealTimePlay.h"
#include "testing/WaitUntil.h"
#include "testing/WavFiles.h"
#include "testing/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace dcs {
namespace {

using wavetest::Amplitude;
using wavetest::FirstSound;
using wavetest::Floats;
using wavetest::WavData;

TEST(AudioChain, ASteadyToneReachesTheLeftSpeakerOnly)
{
    ASSERT_TRUE(WaveOutSelectBackend("virtual"));
    // Mixed at the stream's rate, the device plays each block in exactly 1024 frames.
    ASSERT_TRUE(waveout_virtual::Configure({"Speakers"}, 11025));
    TOwned<TAUAudioOut> out(Create<TAUAudioOut>(nullptr));
    TOwned<TAUChannelSplitter> splitter(Create<TAUChannelSplitter>(nullptr));
    TOwned<TAUAudioMixer> mixer(Create<TAUAudioMixer>(nullptr));
    ASSERT_TRUE(out->InputPin()->Connect(splitter->OutputPin(0)));
    ASSERT_TRUE(splitter->InputPin()->Connect(mixer->OutputPin()));
    // Made in code, the generator runs at once on its own clock: 500 Hz, peak 20000,
    // 11025 Hz stereo in buffers of 1024 frames.
    TOwned<TAUSignalGen> generator(Create<TAUSignalGen>(nullptr));
    ASSERT_TRUE(mixer->Channels()->Add()->InputPin()->Connect(generator->OutputPin()));

    // Real time paces the chain; the device plays a block whenever it holds two, so it
    // never runs dry.
    std::vector<float> played;
    for (uint64_t k = 1; k <= 12; ++k) {
        ASSERT_TRUE(WaitUntil([&] { return !out->IsPaused() && out->QueuedBlocks() >= 2; })) << k;
        const auto part = waveout_virtual::Advance(1024);
        played.insert(played.end(), part.begin(), part.end());
        ASSERT_TRUE(WaitUntil([&] { return out->CompletedBlocks() == k; })) << k;
    }
    const auto opens = waveout_virtual::Opens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Format.Format.nChannels, 1u);
    EXPECT_EQ(opens[0].Format.Format.nSamplesPerSec, 11025u);
    EXPECT_EQ(opens[0].Format.dwChannelMask, 1u);

    // Past the first block: the tone at its level on the left, silence on the right, and
    // no gap (all of the left's energy is the tone's).
    const float* steady = played.data() + 2 * 1024;
    const size_t n = 11 * 1024;
    const double level = 20000.0 / 32768.0;
    EXPECT_NEAR(Amplitude(steady, n, 2, 500, 11025), level, 0.01 * level);
    double energy = 0, right = 0;
    for (size_t i = 0; i < n; ++i) {
        energy += double(steady[2 * i]) * steady[2 * i];
        right = std::max(right, std::fabs(double(steady[2 * i + 1])));
    }
    EXPECT_NEAR(std::sqrt(2 * energy / double(n)), level, 0.01 * level);
    EXPECT_EQ(right, 0.0);
}

// A tone generator, a mixer and a player of 300 ms prefill on the virtual device, all at
// 44100 Hz in blocks of 1024 frames, run on the manual 1 ms clock one device block at a
// time: the clocks tick through a block's time, then the device plays the block.
class StalledChain : public ::testing::Test {
protected:
    static constexpr uint32_t kRate = 44100, kBlock = 1024;

    // How the clocks go through a device block.
    enum class Clocks {
        Run,         // as the timer releases them
        TimerHeld,   // the timer is held up too: they make up the time afterwards, at once
        ThreadHeld,  // the timer keeps time, but the generator's clock thread cannot run
    };

    void SetUp() override
    {
        ASSERT_TRUE(WaveOutSelectBackend("virtual"));
        ASSERT_TRUE(waveout_virtual::Configure({"Speakers"}, kRate));
        // Made in code, the generator started at once in its default format; switched on
        // again, it starts in this one.
        Generator->SetEnabled(false);
        for (TAUAudioFormat* f : {Generator->AudioFormat(), static_cast<TAUAudioFormat*>(Mixer->AudioFormat())}) {
            f->SetChannels(1);
            f->SetSampleRate(kRate);
            f->SetChannelMask({spFrontLeft});
            f->SetBufferSize(kBlock);
        }
        Mixer->AudioFormat()->SetEnabled(true);
        if (Direct) {
            // The generator's buffers reach the player as they are made: no mixer queue
            // between them drops what the generator makes up at once.
            ASSERT_TRUE(Out->InputPin()->Connect(Generator->OutputPin()));
        } else {
            ASSERT_TRUE(Out->InputPin()->Connect(Mixer->OutputPin()));
            ASSERT_TRUE(Mixer->Channels()->Add()->InputPin()->Connect(Generator->OutputPin()));
        }
        Generator->SetEnabled(true);
    }
    void TearDown() override { Generator.reset(); }

    // Real time up to the end of device block AIndex, in whole ms.
    static uint32_t MsAt(uint64_t AIndex) { return uint32_t(AIndex * kBlock * 1000 / kRate); }

    // One device block: the clocks run through its time (and ALead blocks beyond, as
    // sources that deliver early) unless they are held up, then the device plays it.
    // Held clocks make up their time as the real timer would, at once.
    void Block(Clocks AClocks = Clocks::Run, uint64_t ALead = 0)
    {
        if (AClocks != Clocks::TimerHeld) {
            const uint32_t until = MsAt(Played + 1 + ALead);
            const uint32_t due = until > Clocked ? until - Clocked : 0;
            Timer.Stall(due);
            Clocked += due;
            if (AClocks == Clocks::Run) {
                ASSERT_TRUE(Timer.WaitUntilIdle());
            }
        }
        // Blocks are whole at the device: it plays one when it holds one.
        const uint64_t done = Out->CompletedBlocks() + (!Out->IsPaused() && Out->QueuedBlocks() > 0);
        const auto part = waveout_virtual::Advance(kBlock);
        ++Played;
        bool silent = true;
        for (size_t i = 0; i < part.size(); i += 2) {
            silent = silent && part[i] == 0.0f;
            Sound.push_back(part[i]);
        }
        Silent.push_back(silent);
        ASSERT_TRUE(WaitUntil([&] { return Out->CompletedBlocks() == done; })) << Played;
    }
    // The clocks held up for about AMs while the device plays on; then they catch up.
    void Stall(uint32_t AMs)
    {
        const uint64_t until = Played + (uint64_t(AMs) * kRate / 1000 + kBlock - 1) / kBlock;
        while (Played < until)
            Block(Clocks::TimerHeld);
        Timer.Stall(MsAt(Played) - Clocked);
        Clocked = MsAt(Played);
        ASSERT_TRUE(Timer.WaitUntilIdle());
    }
    // Blocks queued for the device (or waiting in the player for it), and what waits in
    // the mixer's queue for its next periods: where the clocks' threads ran in another
    // order, a block waits in the one instead of the other.
    int Cushion()
    {
        return Out->QueuedBlocks() + Out->WaitingOperations() +
            (Direct ? 0 : int(Mixer->Input(0)->GetCollectedSamples() / kBlock));
    }
    // Silent stretches of the device since block AFrom.
    int DrySpells(size_t AFrom) const
    {
        int spells = 0;
        for (size_t i = AFrom; i < Silent.size(); ++i)
            spells += Silent[i] && (i == AFrom || !Silent[i - 1]);
        return spells;
    }
    // Breaks in the tone the device played since block AFrom: stretches where it is
    // silent or does not go on as the same sine (a block passed over leaves a jump in its
    // phase), those less than a block apart counted as one. A sine's every sample is
    // 2 cos(w) times the one before, less the one before that.
    int Breaks(size_t AFrom) const
    {
        const double w = 2 * M_PI * Generator->Frequency() / kRate;
        const double level = Generator->Amplitude() / 32768.0;
        int breaks = 0;
        size_t lastBroken = 0;
        bool any = false;
        for (size_t n = std::max<size_t>(AFrom * kBlock, 1); n + 1 < Sound.size(); ++n) {
            const double rest = Sound[n + 1] + Sound[n - 1] - 2 * std::cos(w) * Sound[n];
            const bool silent = Sound[n - 1] == 0.0f && Sound[n] == 0.0f && Sound[n + 1] == 0.0f;
            if (!silent && std::fabs(rest) < 0.02 * level)
                continue;
            breaks += !any || n - lastBroken > kBlock;
            any = true;
            lastBroken = n;
        }
        return breaks;
    }

    bool Direct = false;  // the generator linked straight to the player
    TManualMMTimer Timer;
    uint64_t Played = 0;   // device blocks
    uint32_t Clocked = 0;  // ms the clocks have run through
    std::vector<bool> Silent;
    std::vector<float> Sound;  // the left channel the device played
    TOwned<TAUAudioOut> Out {Create<TAUAudioOut>(nullptr)};
    TOwned<TAUAudioMixer> Mixer {Create<TAUAudioMixer>(nullptr)};
    TOwned<TAUSignalGen> Generator {Create<TAUSignalGen>(nullptr)};
};

// A stalled process (or a busy host) holds up the 1 ms clock while the device plays on.
// Made up at once afterwards, a stall shorter than the cushion leaves it as it was and
// is never heard; a longer one runs the device dry once, is counted, and the chain plays
// on without another silence after a prefill's refill from the made-up blocks.
TEST_F(StalledChain, TheCushionComesBackAndEveryDrySpellIsCounted)
{
    while (Out->IsPaused() || Played < 60)
        Block();
    const size_t sounding = Played;
    // The prefill, less the block the device plays and the one the mixer holds back.
    const int cushion = Cushion();
    EXPECT_GE(MsAt(uint64_t(cushion) + 2), Out->PrefillInterval()) << cushion << " blocks";
    EXPECT_EQ(DrySpells(sounding), 0);

    struct Case {
        uint32_t StallMs;
        int DrySpells;  // heard
    };
    uint64_t underruns = 0;
    for (const Case& c : {Case {250, 0}, Case {250, 0}, Case {250, 0}, Case {250, 0}, Case {500, 1}, Case {250, 0}}) {
        SCOPED_TRACE(c.StallMs);
        const size_t from = Silent.size();
        Stall(c.StallMs);
        const size_t caughtUp = Silent.size();
        for (int i = 0; i < 40; ++i)
            Block();
        underruns += uint64_t(c.DrySpells);
        EXPECT_EQ(DrySpells(from), c.DrySpells);
        EXPECT_EQ(Breaks(from), c.DrySpells) << "what the clocks made up for the dry spell is passed over in it";
        EXPECT_EQ(Out->Underruns(), underruns) << "every dry spell is counted";
        // The refill plays once a block comes at the stream's own pace after what the
        // clocks made up at once: here, whose clocks run before its device plays, from the
        // second block after the catch-up on.
        EXPECT_EQ(DrySpells(caughtUp + 2), 0) << "no silence once the refill plays";
        EXPECT_LE(std::abs(Cushion() - cushion), 1) << Cushion() << " blocks: the cushion is back, and no more";
    }
}

class HeldUpClockThread : public StalledChain {
protected:
    HeldUpClockThread() { Direct = true; }
};

// A generator that delivers early leaves the device more blocks than its usual ones for
// a while. A block more now and then, or three more most of the time, never makes the
// player drop: only an excess that lasts through a whole window counts (judged by the
// count at the end of each window, the second would drop). Five blocks ahead for good,
// coming in over a second as a backlog does, or three or two at once, the device holds
// after each completion more than when its prefill was done: that excess is dropped at
// once, a window after it stopped rising, in one break, and the device holds its usual
// blocks again (one more than after a completion, when one has just gone). One block
// ahead for good is kept: the fewest of a window may come out one less than the usual
// blocks, and dropped, it would be a jump of its own.
TEST_F(HeldUpClockThread, OnlyAnExcessThatLastsAWholeWindowIsDropped)
{
    while (Out->IsPaused() || Played < 60)
        Block();
    const int cushion = Cushion();
    const uint64_t window = uint64_t(TAUAudioOut::DepthWindowMs) * kRate / 1000 / kBlock + 1;
    struct Case {
        const char* Name;
        uint64_t Lead;        // blocks the clocks run ahead of the device
        uint64_t For, Every;  // for that many blocks of every so many
        uint64_t Rising;      // blocks over which the lead comes, a block at a time
        bool Dropped;
    } cases[] = {{"one more now and then", 1, 5, 43, 0, false},
                 {"three more most of the time", 3, 40, 43, 0, false},
                 {"five more for good, coming in over a second", 5, 1, 1, 43, true},
                 {"three more for good", 3, 1, 1, 0, true},
                 {"two more for good", 2, 1, 1, 0, true},
                 {"one more for good", 1, 1, 1, 0, false}};
    uint64_t ahead = 0;  // blocks the clocks stay ahead since a case for good
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // As before for a window first.
        for (uint64_t i = 0; i < window; ++i)
            Block(Clocks::Run, ahead);
        const int before = Cushion();
        const uint64_t dropped = Out->DroppedBlocks();
        const size_t from = Silent.size();
        uint64_t droppedAt = 0;
        for (uint64_t i = 0; i < 3 * window; ++i) {
            const uint64_t lead = c.Rising ? std::min(c.Lead, (i + 1) * c.Lead / c.Rising) : c.Lead;
            Block(Clocks::Run, ahead + (i % c.Every < c.For ? lead : 0));
            if (droppedAt == 0 && Out->DroppedBlocks() > dropped)
                droppedAt = i;
        }
        EXPECT_EQ(DrySpells(from), 0);
        if (c.For == c.Every)
            ahead += c.Lead;
        if (!c.Dropped) {
            EXPECT_EQ(Out->DroppedBlocks(), dropped);
            EXPECT_EQ(Breaks(from), 0);
            EXPECT_EQ(Cushion(), before + int(c.Lead));  // the lead is on at the end
            continue;
        }
        EXPECT_EQ(Out->DroppedBlocks() - dropped, uint64_t(before + int(c.Lead) - 1 - cushion));
        EXPECT_LE(droppedAt, window + c.Rising + 3) << "blocks into the excess";
        EXPECT_EQ(Breaks(from), 1);
        EXPECT_EQ(Cushion(), cushion + 1);
    }
}

// The generator's clock thread held up while the timer keeps time (a CPU shortage), and
// the whole process held up, timer and all (a stop): either way the device plays on and
// runs dry, for longer than a second. Every period the thread missed would be made up at
// once when it runs again and queued behind the player's cushion as delay: beyond a
// second they are skipped and counted, and of what comes at once the player keeps its
// usual blocks, the newest: the time lost is passed over where the sound broke off, which
// leaves one break, the usual blocks back at once and nothing silent from then on. The
// dry spell counts, long as it was: the stream came back with time made up.
TEST_F(HeldUpClockThread, ComesBackToTheUsualDepthWithinAFewSeconds)
{
    while (Out->IsPaused() || Played < 60)
        Block();
    const int cushion = Cushion();
    const int64_t interval = GeneratorClockInterval(kRate, kBlock);
    struct Case {
        const char* Held;
        int Blocks;  // held for
    };
    for (const Case& c : {Case {"thread", 172}, Case {"process", 86}}) {
        SCOPED_TRACE(c.Held);
        const uint64_t skipped = Generator->SkippedPeriods();
        const uint64_t underruns = Out->Underruns();
        const size_t from = Silent.size();
        if (c.Held == std::string("thread")) {
            IPNLockSection held = Generator->Lock()->WriteLock();
            for (int i = 0; i < c.Blocks; ++i)
                Block(Clocks::ThreadHeld);
        } else {
            Stall(MsAt(uint64_t(c.Blocks)));
        }
        ASSERT_TRUE(Timer.WaitUntilIdle());
        // The thread skips what the timer released beyond a second while it was held;
        // a held timer makes up no more than a second.
        const int64_t released = int64_t(MsAt(Played) - MsAt(Played - uint64_t(c.Blocks))) * 10000 / interval;
        EXPECT_NEAR(double(Generator->SkippedPeriods() - skipped),
                    c.Held == std::string("thread") ? double(released - TSGClockGen::MaxBacklog(interval)) : 0.0, 2.0);

        // Two seconds; then the blocks that stay queued show any delay left for good.
        int back = -1;
        for (int i = 0; i < 86; ++i) {
            Block();
            if (back < 0 && std::abs(Cushion() - cushion) <= 1)
                back = i;
        }
        EXPECT_GE(back, 0);
        EXPECT_LE(back, 2) << "the usual blocks are back once the refill plays";
        const size_t settled = Silent.size();
        for (int i = 0; i < 40; ++i) {
            Block();
            EXPECT_LE(std::abs(Cushion() - cushion), 1) << Cushion() << " blocks against " << cushion;
        }
        EXPECT_EQ(DrySpells(settled), 0);
        EXPECT_EQ(Breaks(from), 1) << "the dry spell and the time passed over are one break";
        EXPECT_EQ(Out->Underruns(), underruns + 1) << "a dry spell of more than a second";
    }
    EXPECT_GT(Out->DroppedBlocks(), 0u);
}

// The preset graph of the application: tone generators (at their 11025 Hz default)
// into a stereo 24-bit mixer at 22050 Hz, a channel splitter, and one mono 24-bit mixer
// per side, front left and front right, each with a player of its own.
struct PresetGraph {
    // Whole periods in 0.5 s; low enough that doubling the rate by repeating samples
    // costs them under 1 % of their level.
    static constexpr double kTones[3] = {200, 400, 700};
    static constexpr int32_t kAmplitude = 8000;

    PresetGraph()
    {
        SetFormat(preset->AudioFormat(), 2, {spFrontLeft, spFrontRight});
        SetFormat(mixLeft->AudioFormat(), 1, {spFrontLeft});
        SetFormat(mixRight->AudioFormat(), 1, {spFrontRight});
        EXPECT_TRUE(outLeft->InputPin()->Connect(mixLeft->OutputPin()));
        EXPECT_TRUE(outRight->InputPin()->Connect(mixRight->OutputPin()));
        EXPECT_TRUE(mixLeft->Channels()->Add()->InputPin()->Connect(splitter->OutputPin(0)));
        EXPECT_TRUE(mixRight->Channels()->Add()->InputPin()->Connect(splitter->OutputPin(1)));
        EXPECT_TRUE(splitter->InputPin()->Connect(preset->OutputPin()));
        for (double f : kTones) {
            generators.emplace_back(Create<TAUSignalGen>(nullptr));
            generators.back()->SetFrequency(f);
            generators.back()->SetAmplitude(kAmplitude);
            EXPECT_TRUE(preset->Channels()->Add()->InputPin()->Connect(generators.back()->OutputPin()));
        }
    }
    ~PresetGraph()
    {
        // Sources first, so that nothing is sent into a component that is going.
        generators.clear();
    }
    static void SetFormat(TAUOptionalAudioFormat* AFormat, uint32_t AChannels, TAUSpeakers AMask)
    {
        AFormat->SetEnabled(true);
        AFormat->SetSampleRate(22050);
        AFormat->SetBits(24);
        AFormat->SetChannels(AChannels);
        AFormat->SetChannelMask(AMask);
        AFormat->SetBufferSize(1024);
    }

    TOwned<TAUAudioOut> outLeft {Create<TAUAudioOut>(nullptr)};
    TOwned<TAUAudioOut> outRight {Create<TAUAudioOut>(nullptr)};
    TOwned<TAUAudioMixer> mixLeft {Create<TAUAudioMixer>(nullptr)};
    TOwned<TAUAudioMixer> mixRight {Create<TAUAudioMixer>(nullptr)};
    TOwned<TAUChannelSplitter> splitter {Create<TAUChannelSplitter>(nullptr)};
    TOwned<TAUAudioMixer> preset {Create<TAUAudioMixer>(nullptr)};
    std::vector<TOwned<TAUSignalGen>> generators;
};

namespace fs = std::filesystem;

TEST(AudioChain, ThePresetGraphPlaysEveryToneOnBothSides)
{
    realtime::RealTimePlay([&] {
        const fs::path dir = fs::temp_directory_path() / ("dcs-preset-" + std::to_string(::getpid()));
        // A play that ended early leaves its recordings behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("DCS_AUDIO_DIR", dir.c_str(), 1);
        ASSERT_TRUE(WaveOutSelectBackend("recorded"));
        {
            PresetGraph graph;
            // The recorded device plays in real time: about 1.4 s on each side, however slow
            // the machine (sanitizers) makes the chain.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while ((graph.outLeft->CompletedBlocks() < 30 || graph.outRight->CompletedBlocks() < 30) &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_GE(graph.outLeft->CompletedBlocks(), 30u);
            EXPECT_GE(graph.outRight->CompletedBlocks(), 30u);
        }
        const double level = PresetGraph::kAmplitude / 32767.0;
        // What each player handed to the device, sample for sample.
        int sides = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("out-", 0) != 0)
                continue;
            uint32_t mask;
            const std::vector<float> played = Floats(WavData(e.path(), mask), 24);
            SCOPED_TRACE(mask == 1 ? "left" : "right");
            EXPECT_TRUE(mask == 1 || mask == 2) << mask;
            sides |= int(mask);
            size_t start = 0;
            while (start < played.size() && std::fabs(played[start]) < 0.01f)
                ++start;
            ASSERT_LE(start + 11025, played.size());
            for (double f : PresetGraph::kTones)
                EXPECT_NEAR(Amplitude(played.data() + start, 11025, 1, f, 22050), level, 0.02 * level) << f;
        }
        EXPECT_EQ(sides, 3) << "one player on each side";
        // The device's mix: each player on its own side. Real time on a busy machine may
        // leave gaps, so only the presence of every tone on both sides counts here.
        uint32_t mask;
        std::vector<float> mix;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("mix-", 0) == 0)
                mix = Floats(WavData(e.path(), mask), 16);
        const size_t start = FirstSound(mix.data(), mix.size() / 2);
        ASSERT_LE(start + 24000, mix.size() / 2);
        for (int side = 0; side < 2; ++side)
            for (double f : PresetGraph::kTones)
                EXPECT_GT(Amplitude(mix.data() + 2 * start + side, 24000, 2, f, 48000), 0.3 * level)
                    << (side ? "right " : "left ") << f;
        unsetenv("DCS_AUDIO_DIR");
        fs::remove_all(dir);
    });
}

}  // namespace
}  // namespace dcs
