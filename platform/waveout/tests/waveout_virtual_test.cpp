// The layer's behaviour in virtual time: routing, levels, resampling, block life cycle,
// errors and injected failures. The scenarios every backend shares are in
// waveout_backends_test.
#include "platform/waveout/WaveOut.h"
#include "platform/waveout/WaveOutVirtual.h"
#include "testing/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace dcs {
namespace {

using namespace wavetest;

// Each test starts on the virtual backend with one device at 48000 Hz, so output frames come only
// from Advance calls, not from wall time.
class VirtualWaveOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WaveOutSelectBackend("virtual"));
        // Configure is refused while any handle is open, so a test that leaves a handle open makes
        // every later SetUp fail here.
        ASSERT_TRUE(waveout_virtual::Configure({"Virtual output"}, 48000));
    }
};

// 480 interleaved stereo frames of (0.5, -0.25) at the output's own rate, so no resampling; mask
// 0x3 gives the two channels separate speakers.
TEST_F(VirtualWaveOut, EveryFormatPlaysAtItsLevel)
{
    // A constant of +0.5 of full scale comes out as 0.5 whatever the container, and a
    // stereo stream's channels reach their own speakers.
    for (unsigned bits : {8u, 16u, 24u, 32u}) {
        SCOPED_TRACE(bits);
        std::vector<char> data;
        for (int i = 0; i < 480; ++i) {
            PutSample(data, bits, 0.5);
            PutSample(data, bits, -0.25);
        }
        Block b(data);
        Messages m;
        HWAVEOUT h = nullptr;
        ASSERT_EQ(Open(h, Format(2, bits, 48000, 0x3), m), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutPrepareHeader(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        // The output is interleaved stereo: index 200 is frame 100's left and 201 its right, read
        // from the middle of the block and away from its edges.
        const auto out = waveout_virtual::Advance(480);
        EXPECT_NEAR(out[200], 0.5, 1e-6);
        EXPECT_NEAR(out[201], -0.25, 1e-6);
        ASSERT_TRUE(m.WaitFor(WOM_DONE, 1));
        EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    }
}

TEST_F(VirtualWaveOut, ChannelMaskPlacesChannels)
{
    // Each case gives the left and right gains of channel 0 alone; every other channel carries
    // silence, so the output measures only channel 0's placement.
    struct Case {
        unsigned channels;
        DWORD mask;
        float left, right;  // of channel 0
    } cases[] = {
        {1, SPEAKER_FRONT_LEFT, 1, 0},
        {1, SPEAKER_FRONT_RIGHT, 0, 1},
        {1, SPEAKER_FRONT_CENTER, 0.7071f, 0.7071f},
        {1, 0, 0.7071f, 0.7071f},                               // no mask: mono in the middle
        {2, SPEAKER_FRONT_RIGHT | SPEAKER_FRONT_CENTER, 0, 1},  // first named speaker first
        {3, SPEAKER_FRONT_LEFT, 1, 0},                          // channels 1, 2 unheard
        {6, 0x3F, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::vector<char> data;
        // 96 frames at 48000 Hz in and out; out[100] and out[101] are frame 50's left and right.
        for (int i = 0; i < 96; ++i)
            for (unsigned ch = 0; ch < c.channels; ++ch)
                PutSample(data, 16, ch == 0 ? 0.5 : 0.0);
        Block b(data);
        Messages m;
        HWAVEOUT h = nullptr;
        ASSERT_EQ(Open(h, Format(c.channels, 16, 48000, c.mask), m), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutPrepareHeader(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        const auto out = waveout_virtual::Advance(96);
        // The 1e-4 tolerance covers 0.7071 being a rounded value and the 16-bit quantisation of
        // 0.5.
        EXPECT_NEAR(out[100], 0.5 * c.left, 1e-4);
        EXPECT_NEAR(out[101], 0.5 * c.right, 1e-4);
        ASSERT_TRUE(m.WaitFor(WOM_DONE, 1));
        EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    }
}

// 4410 samples at 22050 Hz split into 4410-byte blocks gives two blocks of 2205 frames, each 100
// ms, which is 4800 frames of output.
TEST_F(VirtualWaveOut, CompletionFollowsConsumption)
{
    // 100 ms blocks at 22050 Hz are done once 100 ms of the 48000 Hz output has gone.
    auto blocks = Split(Tone(16, 22050, 4410, 440, 0.5), 2205 * 2);
    Messages m;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(Open(h, Format(1, 16, 22050, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    WriteAll(h, blocks);
    // 100 frames short of 4800, so the first block must not be done yet.
    waveout_virtual::Advance(4700);
    // 50 ms of real time passes without an Advance, showing that completion waits for consumption,
    // not for the clock.
    EXPECT_FALSE(m.WaitFor(WOM_DONE, 1, std::chrono::milliseconds(50)));
    EXPECT_FALSE(blocks[0]->Header.dwFlags & WHDR_DONE);
    // 4900 frames in all: past the first block's 4800 but well short of the second's 9600, so
    // exactly one WOM_DONE.
    waveout_virtual::Advance(200);
    ASSERT_TRUE(m.WaitFor(WOM_DONE, 1));
    EXPECT_EQ(m.Count(WOM_DONE), 1u);
    // 9900 frames in all, past the 9600 at which the second block ends.
    waveout_virtual::Advance(5000);
    ASSERT_TRUE(m.WaitFor(WOM_DONE, 2));
    EXPECT_TRUE(blocks[1]->Header.dwFlags & WHDR_DONE);
    EXPECT_FALSE(blocks[1]->Header.dwFlags & WHDR_INQUEUE);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(VirtualWaveOut, PausedHandleQueuesAndRestartPlaysEverything)
{
    // Five blocks of 960 frames (20 ms each), and then a single block of 4800 frames for the
    // mid-block pause.
    auto blocks = Split(Tone(16, 48000, 4800, 1000, 0.5), 960 * 2);
    auto more = Split(Tone(16, 48000, 4800, 1000, 0.5), 4800 * 2);
    Messages m;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    // Paused before any write, so the blocks queue up and none of them starts.
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    WriteAll(h, blocks);
    // 9600 frames, twice the queued audio, in which FirstSound must find nothing.
    const auto silent = waveout_virtual::Advance(9600);
    EXPECT_EQ(FirstSound(silent.data(), 9600), 9600u);
    EXPECT_FALSE(m.WaitFor(WOM_DONE, 1, std::chrono::milliseconds(50)));
    ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    const auto out = waveout_virtual::Advance(4800);
    EXPECT_NEAR(Amplitude(out.data(), 4800, 2, 1000, 48000), 0.5, 1e-3);
    ASSERT_TRUE(m.WaitFor(WOM_DONE, blocks.size()));
    const auto done = m.Done();
    // WOM_DONE arrives for each block in the order the blocks were written.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(done[i], &blocks[i]->Header);
    // Pausing mid-block holds the rest of it.
    WriteAll(h, more);
    // Half of the 4800-frame block has played when the pause takes effect.
    waveout_virtual::Advance(2400);
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    EXPECT_EQ(FirstSound(waveout_virtual::Advance(4800).data(), 4800), 4800u);
    ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    const auto rest = waveout_virtual::Advance(4800);
    // After the restart the held 2400 frames play at once, and the second half of the output
    // (offset 2 * 2400 samples, stereo) is silent, so nothing was skipped or replayed.
    EXPECT_LT(FirstSound(rest.data(), 4800), 10u);
    EXPECT_EQ(FirstSound(rest.data() + 2 * 2400, 2400), 2400u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(VirtualWaveOut, ResetReturnsPendingBlocksAndCloseRefusesWhilePlaying)
{
    // 4800 frames in 1600-frame blocks: three blocks, the first of them part-played after
    // Advance(800).
    auto blocks = Split(Tone(16, 48000, 4800, 1000, 0.5), 1600 * 2);
    Messages m;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    WriteAll(h, blocks);
    waveout_virtual::Advance(800);
    // Close is refused while blocks are queued; the handle stays open for the reset.
    EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    // Done before reset returns, so the headers can be unprepared at once.
    for (auto& b : blocks) {
        EXPECT_EQ(b->Header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        EXPECT_EQ(waveOutUnprepareHeader(h, &b->Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(FirstSound(waveout_virtual::Advance(4800).data(), 4800), 4800u);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // The close returned after WOM_CLOSE was delivered, last, on the layer's thread.
    std::lock_guard lock(m.Mutex);
    // WOM_OPEN, one WOM_DONE for each of the three blocks in write order, then WOM_CLOSE.
    ASSERT_EQ(m.List.size(), 5u);
    EXPECT_EQ(m.List.front().first, WOM_OPEN);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m.List[1 + i].second, &blocks[i]->Header);
    EXPECT_EQ(m.List.back().first, WOM_CLOSE);
    EXPECT_NE(m.Thread, std::this_thread::get_id());
}

TEST_F(VirtualWaveOut, HeaderAndHandleErrors)
{
    Block b(Tone(16, 48000, 480, 1000, 0.5));
    Messages m;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    // The pause keeps the written block in the queue for each of the in-queue checks below.
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(h, &b.Header, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    // 32 is not sizeof(WAVEHDR), so the size check refuses it before the header is prepared.
    EXPECT_EQ(waveOutPrepareHeader(h, &b.Header, 32), MMSYSERR_INVALPARAM);
    ASSERT_EQ(waveOutPrepareHeader(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // Writing, unpreparing or preparing again a block that is still queued each give
    // WAVERR_STILLPLAYING.
    EXPECT_EQ(waveOutWrite(h, &b.Header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(h, &b.Header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutPrepareHeader(h, &b.Header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // The closed handle's value is stale now: every call on it, and on a null handle, answers
    // MMSYSERR_INVALHANDLE.
    EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(h, &b.Header, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPause(nullptr), MMSYSERR_INVALHANDLE);
}

TEST_F(VirtualWaveOut, FormatsAcceptedAndRefused)
{
    // WAVE_FORMAT_QUERY with a null handle pointer only checks the format: 1 to 8 channels, four
    // containers and five rates are all accepted.
    for (unsigned ch = 1; ch <= 8; ++ch)
        for (unsigned bits : {8u, 16u, 24u, 32u})
            for (unsigned rate : {8000u, 11025u, 22050u, 44100u, 96000u}) {
                const auto f = Format(ch, bits, rate, 0);
                EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &f.Format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR)
                    << ch << " " << bits << " " << rate;
            }
    // A plain WAVEFORMATEX is accepted too; 176400 bytes a second is 44100 frames of 4 bytes.
    WAVEFORMATEX pcm {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &pcm, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);

    // Starts from a valid stereo 16-bit format and changes one thing, so the named field alone
    // makes it refused.
    auto bad = [](auto change) {
        auto f = Format(2, 16, 44100, 3);
        change(f);
        return waveOutOpen(nullptr, WAVE_MAPPER, &f.Format, 0, 0, WAVE_FORMAT_QUERY);
    };
    EXPECT_EQ(bad([](auto& f) { f.Format.wFormatTag = 3; }), WAVERR_BADFORMAT);
    EXPECT_EQ(bad([](auto& f) { f.Format.cbSize = 0; }), WAVERR_BADFORMAT);
    EXPECT_EQ(bad([](auto& f) { f.SubFormat.D1 = 3; }), WAVERR_BADFORMAT);
    EXPECT_EQ(bad([](auto& f) {
                  f.Format.nChannels = 0;
                  f.Format.nBlockAlign = 0;
              }),
              WAVERR_BADFORMAT);
    EXPECT_EQ(bad([](auto& f) {
                  // 9 channels of 2 bytes keep nBlockAlign consistent at 18, so only the channel
                  // count is out of range.
                  f.Format.nChannels = 9;
                  f.Format.nBlockAlign = 18;
              }),
              WAVERR_BADFORMAT);
    EXPECT_EQ(bad([](auto& f) {
                  // Two 12-bit channels fill 3 bytes, so nBlockAlign agrees and the bit depth
                  // alone is refused.
                  f.Format.wBitsPerSample = 12;
                  f.Format.nBlockAlign = 3;
              }),
              WAVERR_BADFORMAT);
    // 16-bit stereo needs nBlockAlign 4; 3 is refused.
    EXPECT_EQ(bad([](auto& f) { f.Format.nBlockAlign = 3; }), WAVERR_BADFORMAT);
    // 20 valid bits do not fit the 16-bit container.
    EXPECT_EQ(bad([](auto& f) { f.wValidBitsPerSample = 20; }), WAVERR_BADFORMAT);
    EXPECT_EQ(bad([](auto& f) { f.Format.nSamplesPerSec = 0; }), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, nullptr, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_INVALPARAM);
}

TEST_F(VirtualWaveOut, FailedOpenLeavesNoThreadOrHandle)
{
    const auto f = Format(1, 16, 22050, SPEAKER_FRONT_LEFT);
    Messages m;
    const int threads = ThreadCount();
    HWAVEOUT h = reinterpret_cast<HWAVEOUT>(0x1);
    // The injected failure applies to the next open only.
    waveout_virtual::FailNext(WaveOutCall::Open, MMSYSERR_ALLOCATED);
    EXPECT_EQ(Open(h, f, m), MMSYSERR_ALLOCATED);
    // Device 1 does not exist: SetUp configured a single device.
    EXPECT_EQ(Open(h, f, m, 1), MMSYSERR_BADDEVICEID);
    // A flag the layer does not know is refused before anything is created.
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f.Format, 0, 0, 0x00010000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(h, reinterpret_cast<HWAVEOUT>(0x1));
    EXPECT_LE(SettledThreadCount(threads), threads);
    EXPECT_EQ(m.Count(WOM_OPEN), 0u);
    // The failed opens left no entry in the record of opens.
    EXPECT_TRUE(waveout_virtual::Opens().empty());
    // The device is usable afterwards, and the open is recorded with its flags.
    ASSERT_EQ(waveOutOpen(&h, 0, &f.Format, m.Callback(), m.Instance(), 0x30006), MMSYSERR_NOERROR);
    ASSERT_TRUE(m.WaitFor(WOM_OPEN, 1));
    ASSERT_EQ(waveout_virtual::Opens().size(), 1u);
    EXPECT_EQ(waveout_virtual::Opens()[0].DeviceId, 0u);
    EXPECT_EQ(waveout_virtual::Opens()[0].Flags, 0x30006u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_LE(SettledThreadCount(threads), threads);
}

TEST_F(VirtualWaveOut, InjectedFailuresOfTheOtherCalls)
{
    Block block(Tone(16, 48000, 480, 1000, 0.5));
    Messages m;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    // Each FailNext arms one failure for its kind of call; all four are armed before any is used.
    waveout_virtual::FailNext(WaveOutCall::Pause, MMSYSERR_ERROR);
    waveout_virtual::FailNext(WaveOutCall::Restart, MMSYSERR_NOMEM);
    waveout_virtual::FailNext(WaveOutCall::Reset, MMSYSERR_NODRIVER);
    waveout_virtual::FailNext(WaveOutCall::Caps, MMSYSERR_NOTENABLED);
    EXPECT_EQ(waveOutPause(h), MMSYSERR_ERROR);
    EXPECT_EQ(waveOutRestart(h), MMSYSERR_NOMEM);
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NODRIVER);
    WAVEOUTCAPSW caps {};
    EXPECT_EQ(waveOutGetDevCapsW(0, &caps, sizeof caps), MMSYSERR_NOTENABLED);
    // One failure each: the next calls succeed.
    EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutGetDevCapsW(0, &caps, sizeof caps), MMSYSERR_NOERROR);

    // A refused block is neither prepared nor queued: the handle still closes.
    waveout_virtual::FailNext(WaveOutCall::Prepare, MMSYSERR_NOMEM);
    EXPECT_EQ(waveOutPrepareHeader(h, &block.Header, sizeof(WAVEHDR)), MMSYSERR_NOMEM);
    // A refused prepare leaves WHDR_PREPARED clear, so the prepare can be retried.
    EXPECT_EQ(block.Header.dwFlags & WHDR_PREPARED, 0u);
    ASSERT_EQ(waveOutPrepareHeader(h, &block.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    waveout_virtual::FailNext(WaveOutCall::Write, MMSYSERR_ERROR);
    EXPECT_EQ(waveOutWrite(h, &block.Header, sizeof(WAVEHDR)), MMSYSERR_ERROR);
    // A refused write leaves WHDR_INQUEUE clear, so the header can be unprepared and the handle
    // closed.
    EXPECT_EQ(block.Header.dwFlags & WHDR_INQUEUE, 0u);
    EXPECT_EQ(waveOutUnprepareHeader(h, &block.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(VirtualWaveOut, DeviceCapabilities)
{
    // 30 letters and a character outside the 16-bit plane: the pair does not fit in 31.
    const std::string longName = std::string(30, 'a') + "\xF0\x9F\x8E\xB5";
    // Three devices; the second name has a two-byte UTF-8 character that must arrive as one UTF-16
    // code unit.
    ASSERT_TRUE(waveout_virtual::Configure({"Speakers", "Kopfh\xC3\xB6rer", longName}));
    EXPECT_EQ(waveOutGetNumDevs(), 3u);
    WAVEOUTCAPSW caps {};
    ASSERT_EQ(waveOutGetDevCapsW(1, &caps, 84), MMSYSERR_NOERROR);
    EXPECT_EQ(std::u16string(caps.szPname), u"Kopfh\u00F6rer");
    ASSERT_EQ(waveOutGetDevCapsW(2, &caps, 84), MMSYSERR_NOERROR);
    // The name field holds 31 characters and a terminator; the surrogate pair would need positions
    // 31 and 32, so it is dropped whole rather than split.
    EXPECT_EQ(std::u16string(caps.szPname), std::u16string(30, u'a'));
    // WAVE_MAPPER answers with the first device's name.
    ASSERT_EQ(waveOutGetDevCapsW(WAVE_MAPPER, &caps, 84), MMSYSERR_NOERROR);
    EXPECT_EQ(std::u16string(caps.szPname), u"Speakers");
    // Three devices are numbered 0 to 2, so 3 is out of range.
    EXPECT_EQ(waveOutGetDevCapsW(3, &caps, 84), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutGetDevCapsW(0, nullptr, 84), MMSYSERR_INVALPARAM);
}

TEST_F(VirtualWaveOut, UnderrunsAreCountedNotFatal)
{
    // 480 frames of 16-bit tone are 960 bytes, so each Split yields one block of 10 ms.
    auto first = Split(Tone(16, 48000, 480, 1000, 0.5), 960);
    auto second = Split(Tone(16, 48000, 480, 1000, 0.5), 960);
    // The total counts every handle, so the test measures only the difference.
    const std::uint64_t before = WaveOutTotalUnderruns();
    Messages m;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    WriteAll(h, first);
    EXPECT_FALSE(WaveOutRanDry(h));
    // 960 frames of output after 480 of audio: the handle has no block to play.
    waveout_virtual::Advance(960);  // runs dry
    EXPECT_TRUE(WaveOutRanDry(h)) << "the next block will count";
    WriteAll(h, second);
    // A new block clears the dry state; the underrun is counted when it plays after the gap.
    EXPECT_FALSE(WaveOutRanDry(h));
    waveout_virtual::Advance(480);
    ASSERT_TRUE(m.WaitFor(WOM_DONE, 2));
    EXPECT_EQ(WaveOutUnderruns(h), 1u);
    // Running past the end sets the dry state again but counts nothing until another block
    // arrives.
    waveout_virtual::Advance(960);  // the end of a stream is no underrun
    EXPECT_EQ(WaveOutUnderruns(h), 1u);
    EXPECT_TRUE(WaveOutRanDry(h));
    EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    // A pause clears the dry state, so silence while paused never becomes an underrun.
    EXPECT_FALSE(WaveOutRanDry(h)) << "the silence of a pause is the stream's own";
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(WaveOutTotalUnderruns() - before, 1u) << "a closed handle's underruns still count in the total";
}

// The device's clock runs with its output, sound or silence, whatever the handle does.
TEST_F(VirtualWaveOut, TheDeviceClockRunsWithTheOutputWhateverTheHandle)
{
    Messages m;
    HWAVEOUT h = nullptr;
    // The device time below is read in milliseconds from the time the handle opened.
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    const std::uint64_t opened = WaveOutDeviceTime(h);
    // 2400 frames of 16-bit tone in one 4800-byte block: 50 ms at 48000 Hz.
    auto block = Split(Tone(16, 48000, 2400, 1000, 0.5), 4800);
    WriteAll(h, block);
    waveout_virtual::Advance(4800);  // 50 ms of the block, 50 of silence
    // The virtual device has no time of its own: waiting moves nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // 4800 frames of output are 100 ms, whether they carried sound or silence.
    EXPECT_EQ(WaveOutDeviceTime(h) - opened, 100u);
    EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    // 2400 frames more while paused still add 50 ms: 150 in all.
    waveout_virtual::Advance(2400);
    EXPECT_EQ(WaveOutDeviceTime(h) - opened, 150u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // A closed handle reads 0.
    EXPECT_EQ(WaveOutDeviceTime(h), 0u) << "a closed handle";
}

TEST_F(VirtualWaveOut, ACallbackMayCloseItsOwnHandle)
{
    // Closing waits for the handle's thread, so on that thread it must not wait.
    struct Context {
        HWAVEOUT Handle = nullptr;
        // ~0u is not MMSYSERR_NOERROR, so the check at 848 fails unless the callback's close
        // actually ran and succeeded.
        std::atomic<MMRESULT> Closed {~0u};
        std::atomic<bool> GotClose {false};
        static void Proc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
        {
            auto* c = reinterpret_cast<Context*>(instance);
            if (message == WOM_DONE)
                c->Closed = waveOutClose(c->Handle);
            if (message == WOM_CLOSE)
                c->GotClose = true;
        }
    };
    Block b(Tone(16, 48000, 480, 1000, 0.5));
    Context c;  // WOM_CLOSE's store is the thread's last touch of it
    const auto f = Format(1, 16, 48000, SPEAKER_FRONT_LEFT);
    ASSERT_EQ(waveOutOpen(&c.Handle, WAVE_MAPPER, &f.Format, reinterpret_cast<DWORD_PTR>(&Context::Proc),
                          reinterpret_cast<DWORD_PTR>(&c), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPrepareHeader(c.Handle, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(c.Handle, &b.Header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // 960 frames play the 480-frame block to its end and deliver WOM_DONE.
    waveout_virtual::Advance(960);
    // Polls for up to 5 seconds (500 times 10 ms), since the close finishes on the layer's thread.
    for (int i = 0; i < 500 && !c.GotClose; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(c.GotClose);
    EXPECT_EQ(c.Closed, MMSYSERR_NOERROR);
    // The callback's close took effect, so the handle is no longer valid.
    EXPECT_EQ(waveOutPause(c.Handle), MMSYSERR_INVALHANDLE);
}

TEST(WaveOutBackendChoice, RefusedWhileAHandleIsOpen)
{
    ASSERT_TRUE(WaveOutSelectBackend("virtual"));
    ASSERT_TRUE(waveout_virtual::Configure({"Virtual output"}));
    EXPECT_FALSE(WaveOutSelectBackend("speakers"));
    Messages m;
    HWAVEOUT h = nullptr;
    // With a handle open, neither a backend switch nor Configure is accepted, and the backend
    // stays the virtual one.
    ASSERT_EQ(Open(h, Format(1, 16, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
    EXPECT_FALSE(WaveOutSelectBackend("recorded"));
    EXPECT_FALSE(waveout_virtual::Configure({"Other"}));
    EXPECT_STREQ(WaveOutBackendName(), "virtual");
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // Once the handle is closed, switching works again, and the test ends on the virtual backend.
    EXPECT_TRUE(WaveOutSelectBackend("recorded"));
    EXPECT_TRUE(WaveOutSelectBackend("virtual"));
}

}  // namespace
}  // namespace dcs
