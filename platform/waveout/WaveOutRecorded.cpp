// Recorded backend: plays in real time into WAV files, for listening to a run on a
// machine without sound and for tests. In DCS_AUDIO_DIR (default: the current folder):
// out-<n>.wav what handle n played, in its own format; mix-<k>.wav the routed stereo
// mix of the k-th run of the output (16-bit, 48000 Hz); calls.log one line per call.
#include "platform/waveout/WavFileWriterInternal.h"
#include "platform/waveout/WaveOutInternal.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace dcs {

namespace {

constexpr unsigned kRate = 48000;

std::string Folder()
{
    const char* dir = std::getenv("DCS_AUDIO_DIR");
    return dir != nullptr && *dir != '\0' ? dir : ".";
}

// Opens a recording as the device: a file that cannot be made is a device that is not
// there, a file that cannot be written (a full disk) a device that fails.
MMRESULT OpenFile(WavFileWriter& file, const std::string& path, const void* format, std::uint32_t formatSize,
                  unsigned frameBytes)
{
    switch (file.Open(path, format, formatSize, frameBytes)) {
    case WavFileWriter::Opened::Yes: return MMSYSERR_NOERROR;
    case WavFileWriter::Opened::NotCreated:
        std::fprintf(stderr, "waveout: cannot make %s (%s)\n", path.c_str(), file.Error().c_str());
        return MMSYSERR_NODRIVER;
    case WavFileWriter::Opened::NotWritten: break;
    }
    std::fprintf(stderr, "waveout: cannot write %s (%s)\n", path.c_str(), file.Error().c_str());
    return MMSYSERR_ERROR;
}

// A file that could not be written ends the recording into it, and each handle that
// played into it is told once, as a device failure: its next waveOutWrite is refused with
// MMSYSERR_ERROR. Playing goes on.
class Recording : public WaveOutRecorder {
public:
    struct Handle {
        std::unique_ptr<WavFileWriter> File;
        bool Told = false;  // the handle has heard of a failed recording
    };
    // Everything below is guarded by the engine's mutex.
    std::map<WaveOutStream*, Handle> Handles;
    WavFileWriter Mix;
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
        if (Mix.Ended())
            return;
        Pcm.resize(2 * frames);
        for (std::size_t i = 0; i < 2 * frames; ++i)
            Pcm[i] = static_cast<std::int16_t>(std::lround(stereo[i] * 32767.0f));
        if (!Mix.Write(Pcm.data(), Pcm.size() * sizeof(std::int16_t))) {
            Ended(Mix);
            for (auto& [stream, handle] : Handles)
                Tell(*stream, handle);
        }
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
    WaveOutEngine Engine {kRate};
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

std::mutex gMutex;  // guards the output, the counters and the log
std::unique_ptr<RecordedOutput> gOutput;
std::size_t gUsers = 0;
unsigned gRuns = 0;
bool gLogEnded = false;  // a line could not be written: no more are, until the next run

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
    const std::string path = Folder() + "/out-" + std::to_string(stream.Id) + ".wav";
    if (MMRESULT r = OpenFile(*file, path, &stream.Format.Header, sizeof stream.Format.Header, stream.Format.BlockAlign))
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
    std::lock_guard lock(gMutex);
    if (!gOutput) {
        auto out = std::make_unique<RecordedOutput>();
        out->Engine.Recorder = &out->Recorder;
        WAVEFORMATEX mix {WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
        const std::string path = Folder() + "/mix-" + std::to_string(++gRuns) + ".wav";
        if (MMRESULT r = OpenFile(out->Recorder.Mix, path, &mix, 16, 4))
            return r;
        gOutput = std::move(out);
        gLogEnded = false;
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
    std::lock_guard lock(gMutex);
    if (gLogEnded)
        return;
    const std::string path = Folder() + "/calls.log";
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const std::string text = std::to_string(ms) + " " + line + "\n";
    // One write of the whole line: after a failure the log ends with whole lines only
    // (at most one cut short), not with lines run together.
    int error = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
    } else {
        ssize_t written;
        do {
            written = ::write(fd, text.data(), text.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0)
            error = errno;
        else if (std::size_t(written) < text.size())
            error = ENOSPC;
        ::close(fd);
    }
    if (error != 0) {
        gLogEnded = true;
        std::fprintf(stderr, "waveout: cannot write %s (%s): no more calls are logged\n", path.c_str(),
                     std::strerror(error));
    }
}

}  // namespace

const WaveOutBackend kWaveOutRecordedBackend = {"recorded", NumDevs, DeviceName, Attach, Detach, Fault, Log};

}  // namespace dcs
