#include "components/audio/AUInputOperation.h"

#include "components/audio/AUStreamTypes.h"
#include "components/audio/SGStreamTypes.h"
#include "components/pins/PNStdTypes.h"

#include <cstddef>

namespace dcs {

TAUInputOperation ClassifyInputOperation(IPNNotifyOperation* AOperation)
{
    using O = TAUInputOperation;
    if (auto* start = OperationAs<TPNStartWaveOperation>(AOperation))
        return start->Paused ? O::StartWavePaused : O::StartWave;
    if (OperationAs<TPNActivateStreamOperation>(AOperation))
        return O::Activate;
    if (OperationAs<TPNStartPumpOperation>(AOperation))
        return O::StartPump;
    if (OperationAs<TPNStopOperation>(AOperation))
        return O::Stop;
    if (OperationAs<TPNFileEndNoStopOperation>(AOperation))
        return O::FileEnd;
    if (OperationAs<TPNIgnoreStreamOperation>(AOperation))
        return O::Ignore;
    if (OperationAs<TPNSGResumeOperation>(AOperation))
        return O::Resume;
    if (OperationAs<TPNSGPauseOperation>(AOperation))
        return O::Pause;
    if (OperationAs<TPNPumpRequestOperation>(AOperation))
        return O::PumpRequest;
    return O::Other;
}

namespace {

using E = TAUInputEvent;
using F = TAUInputFollowUp;

// One row per operation, in the order of TAUInputOperation. A stop ignores the input
// before the send state is recomputed, and stops it after: the recomputation still
// sees the stopping input streaming.
constexpr TAUInputStep kSteps[] = {
    {E::Start, false, false, false, F::StartOutput},            // StartWave
    {E::StartPaused, false, false, false, F::StartOutput},      // StartWavePaused
    {E::Activate, false, false, false, F::None},                // Activate
    {E::None, false, false, false, F::StartPump},               // StartPump
    {E::Ignore, false, true, true, F::None},                    // Stop
    {E::Ignore, true, false, true, F::None},                    // FileEnd
    {E::Ignore, false, false, false, F::PassOn},                // Ignore
    {E::Resume, false, false, false, F::StartOutputIfStopped},  // Resume
    {E::Ignore, false, false, false, F::None},                  // Pause
    {E::None, false, false, false, F::ArbitratePump},           // PumpRequest
    {E::None, false, false, false, F::PassOn},                  // Other
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == std::size_t(TAUInputOperation::Other) + 1);

}  // namespace

const TAUInputStep& InputStep(TAUInputOperation AOperation) { return kSteps[std::size_t(AOperation)]; }

}  // namespace dcs
