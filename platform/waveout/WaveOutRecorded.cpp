// Recorded backend: plays in real time into WAV files, for listening to a run on a
// machine without sound and for tests. In DCS_AUDIO_DIR (default: the current folder):
// out-<n>.wav what handle n played, in its own format; mix-<k>.wav the routed stereo
// mix of the k-th run of the output (16-bit, 48000 Hz); calls.log one line per call. A
// recording that a full disk ended goes on in new files with new numbers once its
// handle plays again after a pause. A file size limit (ulimit -f) is met as a full disk:
// the output makes a write past it fail (WriteSignals.h) before it writes a file.
#include "platform/base/WriteSignals.h"
#include "platform/waveout/WavFileWriterInternal.h"
#include "platform/waveout/WaveOutInternal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dcs {

namespace {

constexpr unsigned kRate = 48000;

std::string Folder()
{
    const char* dir = std::getenv("DCS_AUDIO_DIR");
    return dir != nullptr && *dir != '\0' ? dir : ".";
}

std::atomic<unsigned> gRuns {0};      // mix files begun
std::atomic<bool> gLogEnded {false};  // a line could not be written: no more are, until a mix begins

// Makes a recording's file; one that cannot be made or written says why on standard
// error, then what follows from it (AThen).
WavFileWriter::Opened OpenRecording(WavFileWriter& file, const std::string& path, const void* format,
                                    std::uint32_t formatSize, unsigned frameBytes, const char* AThen = "")
{
    const WavFileWriter::Opened opened = file.Open(path, format, formatSize, frameBytes);
    if (opened != WavFileWriter::Opened::Yes)
        std::fprintf(stderr, "waveout: cannot %s %s (%s)%s\n",
                     opened == WavFileWriter::Opened::NotCreated ? "make" : "write", path.c_str(), file.Error().c_str(),
                     AThen);
    return opened;
}

// A recording opened as the device: a file that cannot be made is a device that is not
// there, a file that cannot be written (a full disk) a device that fails.
MMRESULT AsDevice(WavFileWriter::Opened opened)
{
    switch (opened) {
    case WavFileWriter::Opened::Yes: return MMSYSERR_NOERROR;
    case WavFileWriter::Opened::NotCreated: return MMSYSERR_NODRIVER;
    case WavFileWriter::Opened::NotWritten: break;
    }
    return MMSYSERR_ERROR;
}

std::string OutPath(std::uint32_t number) { return Folder() + "/out-" + std::to_string(number) + ".wav"; }

// Begins the next mix file; the call log, if it had ended, is written again with it.
WavFileWriter::Opened BeginMix(WavFileWriter& mix, const char* AThen = "")
{
    static const WAVEFORMATEX format {WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    const std::string path = Folder() + "/mix-" + std::to_string(++gRuns) + ".wav";
    const WavFileWriter::Opened opened = OpenRecording(mix, path, &format, 16, 4, AThen);
    if (opened == WavFileWriter::Opened::Yes)
        gLogEnded = false;
    return opened;
}

// A file that could not be written ends the recording into it, and each handle that
// played into it is told once, as a device failure: its next waveOutWrite is refused with
// MMSYSERR_ERROR. Playing goes on. A handle that plays again after a pause (a later
// session) records again into new files, or says that this session is not recorded.
class Recording : public WaveOutRecorder {
public:
    struct Handle {
        std::unique_ptr<WavFileWriter> File;
        bool Told = false;  // the handle has heard of a failed recording
    };
    // Everything below is guarded by the engine's mutex.
    std::map<WaveOutStream*, Handle> Handles;
    std::unique_ptr<WavFileWriter> Mix = std::make_unique<WavFileWriter>();
    std::vector<std::int16_t> Pcm;

    void Played(WaveOutStream& stream, const char* data, std::size_t bytes) override
    {
        auto it = Handles.find(&stream);
        if (it == Handles.end() || it->second.File->Ended())
            return;
        if (!it->second.File->Write(data, bytes)) {
            Ended(*it->second.File);
            Tell(stream, it->second);
        }
    }
    void Mixed(const float* stereo, std::size_t frames) override
    {
        if (Mix->Ended())
            return;
        Pcm.resize(2 * frames);
        for (std::size_t i = 0; i < 2 * frames; ++i)
            Pcm[i] = static_cast<std::int16_t>(std::lround(stereo[i] * 32767.0f));
        if (!Mix->Write(Pcm.data(), Pcm.size() * sizeof(std::int16_t))) {
            Ended(*Mix);
            for (auto& [stream, handle] : Handles)
                Tell(*stream, handle);
        }
    }
    // A mix or a file of the handle that has ended is followed by a new one; once both
    // record, a later failure is told to the handle again. A player pauses a new handle
    // until its prefill is in, so this is also where a handle opened after the mix ended
    // gets a new one.
    void Restarted(WaveOutStream& stream) override
    {
        auto it = Handles.find(&stream);
        if (it == Handles.end())
            return;
        Handle& handle = it->second;
        bool recording = true;
        if (Mix->Ended()) {
            auto mix = std::make_unique<WavFileWriter>();
            if (BeginMix(*mix, ": the mix of this session is not recorded") == WavFileWriter::Opened::Yes) {
                std::fprintf(stderr, "waveout: the mix records again into %s\n", mix->Path().c_str());
                Mix = std::move(mix);
            } else {
                recording = false;
            }
        }
        if (handle.File->Ended()) {
            const std::string notRecorded =
                ": this session of handle " + std::to_string(stream.Id) + " is not recorded";
            auto file = std::make_unique<WavFileWriter>();
            if (OpenRecording(*file, OutPath(WaveOutNewNumber()), &stream.Format.Header, sizeof stream.Format.Header,
                              stream.Format.BlockAlign, notRecorded.c_str()) == WavFileWriter::Opened::Yes) {
                std::fprintf(stderr, "waveout: handle %u records again into %s\n", unsigned(stream.Id),
                             file->Path().c_str());
                handle.File = std::move(file);
            } else {
                recording = false;
            }
        }
        if (recording)
            handle.Told = false;
    }

private:
    static void Ended(const WavFileWriter& file)
    {
        std::fprintf(stderr, "waveout: cannot write %s (%s): its recording ends after %u bytes of samples\n",
                     file.Path().c_str(), file.Error().c_str(), file.DataBytes());
    }
    static void Tell(WaveOutStream& stream, Handle& handle)
    {
        if (!std::exchange(handle.Told, true))
            stream.Failure = MMSYSERR_ERROR;
    }
};

struct RecordedOutput {
    WaveOutEngine Engine {kRate, true};
    Recording Recorder;
    std::thread Clock;
    std::mutex StopMutex;
    std::condition_variable StopWake;
    bool Stop = false;

    // Pulls the mix at the real-time rate, measured from the start so it never drifts.
    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t pulled = 0;
        std::vector<float> buffer(2 * 1024);
        std::unique_lock lock(StopMutex);
        while (!StopWake.wait_for(lock, std::chrono::milliseconds(5), [&] { return Stop; })) {
            lock.unlock();
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
            const std::uint64_t due = static_cast<std::uint64_t>(us) * kRate / 1000000;
            while (pulled < due) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(due - pulled, 1024));
                Engine.Mix(buffer.data(), n);
                pulled += n;
            }
            lock.lock();
        }
    }
};

std::mutex gMutex;  // guards the output, the count of its users and the log
std::unique_ptr<RecordedOutput> gOutput;
std::size_t gUsers = 0;

// Ends the clock thread and closes the mix (gMutex held).
void StopOutput()
{
    {
        std::lock_guard stop(gOutput->StopMutex);
        gOutput->Stop = true;
    }
    gOutput->StopWake.notify_all();
    gOutput->Clock.join();
    gOutput.reset();
}

UINT NumDevs() { return 1; }

MMRESULT DeviceName(UINT id, std::string& name)
{
    if (id != 0 && id != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    name = "Recorded output";
    return MMSYSERR_NOERROR;
}

// Gives the stream its file and joins it to the engine (gMutex held).
MMRESULT Join(WaveOutStream& stream)
{
    auto file = std::make_unique<WavFileWriter>();
    if (MMRESULT r = AsDevice(OpenRecording(*file, OutPath(stream.Id), &stream.Format.Header,
                                            sizeof stream.Format.Header, stream.Format.BlockAlign)))
        return r;
    {
        std::lock_guard engine(gOutput->Engine.Mutex);
        gOutput->Recorder.Handles[&stream].File = std::move(file);
    }
    if (MMRESULT r = gOutput->Engine.Attach(stream)) {
        std::lock_guard engine(gOutput->Engine.Mutex);
        gOutput->Recorder.Handles.erase(&stream);
        return r;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT Attach(WaveOutStream& stream)
{
    WritesPastTheFileSizeLimitFail();
    std::lock_guard lock(gMutex);
    if (!gOutput) {
        auto out = std::make_unique<RecordedOutput>();
        out->Engine.Recorder = &out->Recorder;
        if (MMRESULT r = AsDevice(BeginMix(*out->Recorder.Mix)))
            return r;
        gOutput = std::move(out);
        gOutput->Clock = std::thread([o = gOutput.get()] { o->Run(); });
    }
    const MMRESULT r = Join(stream);
    if (r == MMSYSERR_NOERROR)
        ++gUsers;
    else if (gUsers == 0)
        StopOutput();  // a first handle that failed leaves no clock thread and no open mix behind
    return r;
}

void Detach(WaveOutStream& stream)
{
    std::lock_guard lock(gMutex);
    if (!gOutput)
        return;
    gOutput->Engine.Detach(stream);
    {
        std::lock_guard engine(gOutput->Engine.Mutex);
        gOutput->Recorder.Handles.erase(&stream);
    }
    if (--gUsers == 0) {
        StopOutput();
    }
}

MMRESULT Fault(WaveOutCall) { return MMSYSERR_NOERROR; }

void Log(const std::string& line)
{
    WritesPastTheFileSizeLimitFail();
    std::lock_guard lock(gMutex);
    if (gLogEnded)
        return;
    const std::string path = Folder() + "/calls.log";
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const std::string text = std::to_string(ms) + " " + line + "\n";
    // A line the disk took only part of is cut off again (shrinking needs no room): the log
    // ends with whole lines. The rest of a line cut short is asked for once more, so that
    // the reason said is the system's (a full disk, a file size limit).
    int error = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
    } else {
        struct stat before {};
        const bool sized = ::fstat(fd, &before) == 0;
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                if (done > 0 && sized)
                    (void)::ftruncate(fd, before.st_size);
                break;
            }
            done += std::size_t(n);
        }
        ::close(fd);
    }
    if (error != 0) {
        gLogEnded = true;
        std::fprintf(stderr, "waveout: cannot write %s (%s): no more calls are logged until a recording begins again\n",
                     path.c_str(), std::strerror(error));
    }
}

}  // namespace

const WaveOutBackend kWaveOutRecordedBackend = {"recorded", NumDevs, DeviceName, Attach, Detach, Fault, Log};

}  // namespace dcs
