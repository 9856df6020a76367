// The recorded backend: real time, WAV files a listener (or sox) can open. Its two-tone
// recording is checked with the scenarios every backend shares, in waveout_backends_test.
#include "platform/waveout/WaveOut.h"
#include "platform/waveout/WaveOutInternal.h"
#include "testing/WavFiles.h"
#include "testing/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include <sys/resource.h>

namespace dcs {
namespace {

using namespace wavetest;
namespace fs = std::filesystem;

TEST(RecordedWaveOut, AFirstHandleThatCannotJoinLeavesNoThreadBehind)
{
    const fs::path dir = fs::temp_directory_path() / ("dcs-recorded-fail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("DCS_AUDIO_DIR", dir.c_str(), 1);
    const auto f = Format(1, 16, 22050, SPEAKER_FRONT_LEFT);
    // The number the next handle gets, learnt from a handle of the virtual backend.
    ASSERT_TRUE(WaveOutSelectBackend("virtual"));
    std::uint32_t next;
    {
        Messages m;
        HWAVEOUT h = nullptr;
        ASSERT_EQ(Open(h, f, m), MMSYSERR_NOERROR);
        next = h->Id + 1;
        ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(WaveOutSelectBackend("recorded"));
    const int threads = ThreadCount();
    // Its file cannot be written: a folder stands in the way.
    fs::create_directories(dir / ("out-" + std::to_string(next) + ".wav"));
    Messages failed;
    HWAVEOUT h = nullptr;
    EXPECT_EQ(Open(h, f, failed), MMSYSERR_NODRIVER);
    EXPECT_LE(SettledThreadCount(threads), threads);
    // The output starts afresh, with a mix of its own, for the next handle.
    Messages m;
    ASSERT_EQ(Open(h, f, m), MMSYSERR_NOERROR);
    int mixes = 0;
    for (const auto& e : fs::directory_iterator(dir))
        mixes += e.path().filename().string().rfind("mix-", 0) == 0;
    EXPECT_EQ(mixes, 2);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_LE(SettledThreadCount(threads), threads);
    unsetenv("DCS_AUDIO_DIR");
    fs::remove_all(dir);
}

// A folder of its own for one test's recordings.
struct RecordingFolder {
    fs::path Dir;
    explicit RecordingFolder(const std::string& AName)
        : Dir(fs::temp_directory_path() / ("dcs-recorded-" + AName + "-" + std::to_string(::getpid())))
    {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        setenv("DCS_AUDIO_DIR", Dir.c_str(), 1);
        EXPECT_TRUE(WaveOutSelectBackend("recorded"));
    }
    ~RecordingFolder()
    {
        unsetenv("DCS_AUDIO_DIR");
        fs::remove_all(Dir);
    }
    fs::path Only(const std::string& APrefix) const
    {
        fs::path found;
        for (const auto& e : fs::directory_iterator(Dir))
            if (e.path().filename().string().rfind(APrefix, 0) == 0) {
                EXPECT_TRUE(found.empty()) << "two files " << APrefix;
                found = e.path();
            }
        return found;
    }
};

// A file size limit for this process while it lives, which stands for a full disk. The
// test leaves SIGXFSZ as it found it (at its default, which ends the process at the
// first write past the limit): the recorded output itself makes a write past the limit
// fail (EFBIG) as a write to a full disk does, as it must in a program that records.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t ABytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = ABytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FOld); }

private:
    rlimit FOld {};
};

// What the process writes on standard error meanwhile, through a pipe: a file would be
// held to the size limit of the disk the test fills, and lose what is said then.
class StderrThroughPipe {
public:
    StderrThroughPipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        std::fflush(stderr);
        FSaved = ::dup(2);
        ::dup2(ends[1], 2);
        ::close(ends[1]);
        FReader = std::thread([this, in = ends[0]] {
            char buffer[512];
            for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
                FText.append(buffer, std::size_t(n));
            ::close(in);
        });
    }
    ~StderrThroughPipe() { Said(); }
    // Ends the capture (the pipe's last writer goes) and answers what was said.
    const std::string& Said()
    {
        if (FSaved >= 0) {
            std::fflush(stderr);
            ::dup2(FSaved, 2);
            ::close(FSaved);
            FSaved = -1;
            FReader.join();
        }
        return FText;
    }

private:
    int FSaved = -1;
    std::thread FReader;
    std::string FText;
};

// Bytes that tell their place apart: every byte of a block its own.
std::vector<char> Numbered(std::size_t ABytes, unsigned ASeed)
{
    std::vector<char> data(ABytes);
    for (std::size_t i = 0; i < ABytes; ++i)
        data[i] = char((i * 7 + ASeed * 13) % 251);
    return data;
}

TEST(RecordedWaveOut, AnOddDataLengthEndsWithItsPadByte)
{
    RecordingFolder folder("pad");
    const std::vector<char> played = Numbered(1001, 1);
    {
        auto blocks = Split(played, 500);
        Messages m;
        HWAVEOUT h = nullptr;
        ASSERT_EQ(Open(h, Format(1, 8, 48000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
        WriteAll(h, blocks);
        ASSERT_TRUE(m.WaitFor(WOM_DONE, blocks.size()));
        ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    }
    WavOnDisk wav(folder.Only("out-"));
    ASSERT_TRUE(wav.Valid());
    EXPECT_EQ(wav.Data(), played);
    EXPECT_TRUE(WavOnDisk(folder.Only("mix-")).Valid());
}

// The disk fills while a handle plays: each recording ends where its last whole frame
// went to disk and is closed as a valid WAV, the handle is told once (one refused block),
// and it plays on.
TEST(RecordedWaveOut, AFullDiskEndsTheRecordingsAsValidFilesAndIsReportedOnce)
{
    struct Case {
        unsigned Bits, Rate;
        rlim_t Limit;
        std::uint32_t DataBytes;  // what the handle's file keeps
    };
    // 68 header bytes. 8-bit: 39933 bytes fit, but the pad byte an odd length needs does
    // not, so the last frame goes. 24-bit: 13311 whole frames (39933 bytes) and a cut one,
    // whose place takes the pad byte.
    for (const Case& c : {Case {8, 384000, 40001, 39932}, Case {24, 128000, 40002, 39933}}) {
        SCOPED_TRACE(c.Bits);
        RecordingFolder folder("full" + std::to_string(c.Bits));
        const std::size_t blockBytes = 4096 * c.Bits / 8;
        std::vector<char> played;
        int refused = 0;
        StderrThroughPipe stderrPipe;
        {
            FileSizeLimit limit(c.Limit);
            Messages m;
            HWAVEOUT h = nullptr;
            ASSERT_EQ(Open(h, Format(1, c.Bits, c.Rate, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
            // One block at a time, each once the last is done, well past the limit of the
            // handle's file and of the mix (192000 bytes a second of real time).
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000 * c.Limit / 192000);
            std::vector<std::unique_ptr<Block>> blocks;
            for (unsigned k = 0; played.size() < 3 * c.Limit || std::chrono::steady_clock::now() < until; ++k) {
                blocks.push_back(std::make_unique<Block>(Numbered(blockBytes, k)));
                WAVEHDR* header = &blocks.back()->Header;
                ASSERT_EQ(waveOutPrepareHeader(h, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
                MMRESULT r = waveOutWrite(h, header, sizeof(WAVEHDR));
                if (r != MMSYSERR_NOERROR) {
                    EXPECT_EQ(r, MMSYSERR_ERROR);
                    ++refused;
                    EXPECT_FALSE(header->dwFlags & WHDR_INQUEUE);
                    ASSERT_EQ(waveOutWrite(h, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR) << "it plays on";
                }
                played.insert(played.end(), blocks.back()->Data.begin(), blocks.back()->Data.end());
                ASSERT_TRUE(m.WaitFor(WOM_DONE, blocks.size()));
            }
            ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
        }
        EXPECT_EQ(refused, 1) << "one report for the handle";
        // Each file is named once, with the system's reason and what it kept.
        const std::string said = stderrPipe.Said();
        for (const char* file : {"out-", "mix-"}) {
            const std::string line = "waveout: cannot write " + folder.Only(file).string() + " (" + std::strerror(EFBIG) +
                "): its recording ends after ";
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_EQ(said.find(line), said.rfind(line)) << said;
        }
        WavOnDisk out(folder.Only("out-"));
        ASSERT_TRUE(out.Valid());
        EXPECT_LE(out.Bytes.size(), c.Limit);
        EXPECT_EQ(out.DataBytes, c.DataBytes);
        const std::vector<char> kept = out.Data();
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), played.begin())) << "what it played, in order";
        WavOnDisk mix(folder.Only("mix-"));
        ASSERT_TRUE(mix.Valid());
        EXPECT_LE(mix.Bytes.size(), c.Limit);
        EXPECT_GE(mix.Bytes.size(), c.Limit - 4) << "whole stereo frames up to the limit";
        EXPECT_EQ(mix.DataBytes % 4, 0u);
    }
}

// The files of a folder whose names begin with APrefix.
std::vector<fs::path> Named(const fs::path& ADir, const std::string& APrefix)
{
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(ADir))
        if (e.path().filename().string().rfind(APrefix, 0) == 0)
            r.push_back(e.path());
    // In the order of their numbers.
    auto number = [&](const fs::path& APath) { return std::stoul(APath.stem().string().substr(APrefix.size())); };
    std::sort(r.begin(), r.end(), [&](const fs::path& A, const fs::path& B) { return number(A) < number(B); });
    return r;
}

// The disk fills in a session and ends its recordings. The handle's next session, after
// a pause as its player makes one, records again into new files when there is room, and
// is told of the disk filling again as the first session was; or it says on standard
// error that it is not recorded. The call log, whose first line already found no room,
// keeps whole lines.
TEST(RecordedWaveOut, ASessionAfterAFullDiskRecordsAgainOrSaysItIsNot)
{
    constexpr rlim_t kLimit = 40000;
    const std::string logged = std::string(kLimit - 21, '-') + "\n";
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room again" : "still full");
        RecordingFolder folder(room ? "again" : "still");
        std::ofstream(folder.Dir / "calls.log") << logged;
        std::vector<std::unique_ptr<Block>> blocks;
        Messages m;
        HWAVEOUT h = nullptr;
        int refused = 0;
        // Blocks of 4096 bytes one after the other, each once the last is done, for at
        // least ABytes and AMilliseconds; a block refused is written again.
        auto play = [&](std::size_t ABytes, int AMilliseconds) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
            std::vector<char> played;
            while (played.size() < ABytes || std::chrono::steady_clock::now() < until) {
                blocks.push_back(std::make_unique<Block>(Numbered(4096, unsigned(blocks.size()))));
                WAVEHDR* header = &blocks.back()->Header;
                EXPECT_EQ(waveOutPrepareHeader(h, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
                if (waveOutWrite(h, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                    ++refused;
                    EXPECT_EQ(waveOutWrite(h, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
                }
                played.insert(played.end(), blocks.back()->Data.begin(), blocks.back()->Data.end());
                EXPECT_TRUE(m.WaitFor(WOM_DONE, blocks.size()));
            }
            return played;
        };
        std::vector<char> second;
        std::uint32_t id = 0;
        StderrThroughPipe stderrPipe;
        {
            FileSizeLimit limit(kLimit);
            EXPECT_EQ(Open(h, Format(1, 8, 384000, SPEAKER_FRONT_LEFT), m), MMSYSERR_NOERROR);
            id = h->Id;
            // Past the limit of the handle's file and, at 192000 bytes a second, of the mix.
            play(3 * kLimit, int(2000 * kLimit / 192000));
            EXPECT_EQ(refused, 1);
            EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
            std::optional<FileSizeLimit> full;
            if (!room)
                full.emplace(0);
            EXPECT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
            second = play(3 * 4096, 0);
            EXPECT_EQ(refused, 1) << "the second session is not told of the first one's failure";
            // Past the limit of the second session's files too.
            const std::vector<char> more = play(3 * kLimit, int(2000 * kLimit / 192000));
            second.insert(second.end(), more.begin(), more.end());
            EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
        }
        const std::string said = stderrPipe.Said();
        EXPECT_EQ(refused, room ? 2 : 1) << "a full disk is told to each session that records";

        const std::vector<fs::path> outs = Named(folder.Dir, "out-"), mixes = Named(folder.Dir, "mix-");
        ASSERT_EQ(outs.size(), room ? 2u : 1u) << said;
        ASSERT_EQ(mixes.size(), room ? 2u : 1u) << said;
        auto valid = [](const fs::path& APath) {
            WavOnDisk wav(APath);
            EXPECT_TRUE(wav.Valid()) << APath;
            return wav;
        };
        for (const fs::path& f : outs)
            valid(f);
        for (const fs::path& f : mixes)
            valid(f);
        EXPECT_EQ(outs[0], folder.Dir / ("out-" + std::to_string(id) + ".wav"));
        if (room) {
            const std::vector<char> kept = valid(outs[1]).Data();
            EXPECT_GT(kept.size(), 3u * 4096);
            EXPECT_LT(kept.size(), kLimit);
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), second.begin())) << "the second session, in order";
            EXPECT_GT(valid(mixes[1]).DataBytes, 0u);
            EXPECT_NE(said.find("records again into " + outs[1].string()), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find("this session of handle " + std::to_string(id) + " is not recorded"), std::string::npos)
                << said;
            EXPECT_NE(said.find("the mix of this session is not recorded"), std::string::npos) << said;
        }
        std::ifstream log(folder.Dir / "calls.log");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), logged) << "whole lines only";
    }
}

// A disk that is full from the start: the device cannot open, and leaves no file behind
// that a player could not read. The file that could not be written is named on stderr
// with the system's reason, and so is the call log, which a line does not fit either.
// (The reason: the file size limit that stands for the full disk here.)
TEST(RecordedWaveOut, AFullDiskRefusesTheOpenAndLeavesNoBrokenFile)
{
    // 0: the mix's header does not fit; 50: the mix's 44 do, the handle's 68 do not.
    for (const auto& [bytes, unwritten] : {std::pair {rlim_t(0), "mix-"}, {rlim_t(50), "out-"}}) {
        SCOPED_TRACE(bytes);
        RecordingFolder folder("start" + std::to_string(bytes));
        const int threads = ThreadCount();
        StderrThroughPipe stderrPipe;
        {
            FileSizeLimit limit(bytes);
            Messages m;
            HWAVEOUT h = nullptr;
            EXPECT_EQ(Open(h, Format(2, 16, 44100, 0), m), MMSYSERR_ERROR);
        }
        const std::string said = stderrPipe.Said();
        const std::string why = std::string(" (") + std::strerror(EFBIG) + ")";
        EXPECT_TRUE(std::regex_search(
            said, std::regex("waveout: cannot write " + (folder.Dir / unwritten).string() + "[0-9]+\\.wav \\(" +
                             std::strerror(EFBIG) + "\\)\n")))
            << said;
        // Once a mix has begun, the log writes again (an earlier test may have ended it).
        if (bytes > 0) {
            EXPECT_NE(said.find("waveout: cannot write " + (folder.Dir / "calls.log").string() + why),
                      std::string::npos)
                << said;
        }
        EXPECT_LE(SettledThreadCount(threads), threads);
        EXPECT_TRUE(folder.Only("out-").empty());
        const fs::path mix = folder.Only("mix-");
        if (!mix.empty()) {
            WavOnDisk wav(mix);
            EXPECT_TRUE(wav.Valid());
            EXPECT_EQ(wav.DataBytes, 0u);
        }
    }
}

}  // namespace
}  // namespace dcs
