// Virtual backend: one engine for all its devices, pulled by the test.
#include "platform/waveout/WaveOutInternal.h"

#include <map>

namespace dcs {

namespace {

struct VirtualState {
    std::mutex Mutex;
    std::vector<std::string> Devices {"Virtual output"};
    unsigned Rate = 48000;
    std::map<WaveOutCall, std::deque<MMRESULT>> Faults;
    std::map<WaveOutCall, std::function<void()>> Actions;
    std::vector<waveout_virtual::OpenRecord> Opens;
    std::unique_ptr<WaveOutEngine> Engine;
    std::size_t Users = 0;
};

VirtualState& State()
{
    static VirtualState state;
    return state;
}

UINT NumDevs()
{
    std::lock_guard lock(State().Mutex);
    return static_cast<UINT>(State().Devices.size());
}

MMRESULT DeviceName(UINT id, std::string& name)
{
    VirtualState& st = State();
    std::lock_guard lock(st.Mutex);
    // The mapper selects the first device, so with an empty device list it too gets
    // MMSYSERR_BADDEVICEID.
    if (id == WAVE_MAPPER)
        id = 0;
    if (id >= st.Devices.size())
        return MMSYSERR_BADDEVICEID;
    name = st.Devices[id];
    return MMSYSERR_NOERROR;
}

MMRESULT Attach(WaveOutStream& stream)
{
    VirtualState& st = State();
    std::lock_guard lock(st.Mutex);
    // The shared engine is built on the first attach, at the rate set by the last Configure, and
    // then serves every later stream.
    if (!st.Engine)
        st.Engine = std::make_unique<WaveOutEngine>(st.Rate, false);
    if (MMRESULT r = st.Engine->Attach(stream))
        return r;
    // Users grows only after the engine accepts the stream, so a failed attach does not make
    // Configure refuse.
    ++st.Users;
    st.Opens.push_back({stream.DeviceId, stream.OpenFlags, stream.Format.Header});
    return MMSYSERR_NOERROR;
}

void Detach(WaveOutStream& stream)
{
    VirtualState& st = State();
    std::lock_guard lock(st.Mutex);
    stream.Engine->Detach(stream);
    --st.Users;
}

MMRESULT Fault(WaveOutCall call)
{
    VirtualState& st = State();
    std::function<void()> action;
    {
        std::lock_guard lock(st.Mutex);
        if (const auto it = st.Actions.find(call); it != st.Actions.end()) {
            action = std::move(it->second);
            st.Actions.erase(it);
        }
    }
    if (action)
        action();
    std::lock_guard lock(st.Mutex);
    // operator[] creates an empty queue for a call kind that was never failed, and an empty queue
    // means success.
    auto& q = st.Faults[call];
    if (q.empty())
        return MMSYSERR_NOERROR;
    MMRESULT r = q.front();
    q.pop_front();
    return r;
}

void Log(const std::string&) {}

}  // namespace

const WaveOutBackend kWaveOutVirtualBackend = {"virtual", NumDevs, DeviceName, Attach, Detach, Fault, Log};

namespace waveout_virtual {

bool Configure(std::vector<std::string> devices, unsigned rate)
{
    VirtualState& st = State();
    std::lock_guard lock(st.Mutex);
    // Nothing changes while a stream is attached; resetting Engine makes the next Attach build one
    // at the new rate.
    if (st.Users != 0)
        return false;
    st.Devices = std::move(devices);
    st.Rate = rate;
    st.Faults.clear();
    st.Actions.clear();
    st.Opens.clear();
    st.Engine.reset();
    return true;
}

void FailNext(WaveOutCall call, MMRESULT code)
{
    VirtualState& st = State();
    std::lock_guard lock(st.Mutex);
    st.Faults[call].push_back(code);
}

void BeforeNext(WaveOutCall call, std::function<void()> action)
{
    VirtualState& st = State();
    std::lock_guard lock(st.Mutex);
    st.Actions[call] = std::move(action);
}

std::vector<float> Advance(std::size_t frames)
{
    VirtualState& st = State();
    // Two floats per frame, left then right, so Advance(1024) returns 2048 values, and all are
    // zero while no engine exists.
    std::vector<float> out(2 * frames, 0.0f);
    std::lock_guard lock(st.Mutex);
    if (st.Engine)
        st.Engine->Mix(out.data(), frames);
    return out;
}

std::vector<OpenRecord> Opens()
{
    std::lock_guard lock(State().Mutex);
    // The records are copied under the lock, so the caller reads them without holding it.
    return State().Opens;
}

}  // namespace waveout_virtual
}  // namespace dcs
