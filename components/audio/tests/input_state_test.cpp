// A mixer input's state: the operation sequences the mixer meets, driven through the
// operation table and the one transition, reach only the states the table allows.
#include "components/audio/AUInputOperation.h"
#include "components/audio/tests/StreamPinFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace dcs {
namespace {

using O = TAUInputOperation;
using E = TAUInputEvent;
using P = TAUInputPhase;

// One thing that happens to an input: an arriving operation, or the mixing's own event.
struct TMove {
    bool IsOperation;
    O Operation;
    E Event;
};
constexpr TMove Op(O AOperation) { return {true, AOperation, E::None}; }
constexpr TMove Ev(E AEvent) { return {false, O::Other, AEvent}; }

// What the component does to the input for AMove, in its order.
TAUInputState Drive(TAUInputState AState, TMove AMove, bool AStopsFully)
{
    if (!AMove.IsOperation)
        return StepInput(AState, AMove.Event);
    const TAUInputStep& step = InputStep(AMove.Operation);
    AState = StepInput(AState, step.Event);
    if (step.StopInput)
        AState = StepInput(AState, AStopsFully ? E::StopFull : E::Stop);
    return AState;
}

TEST(MixerInputState, OperationSequencesReachOnlyAllowedStates)
{
    struct Case {
        const char* Name;
        bool StopsFully;
        std::vector<TMove> Moves;
        P Phase;
        uint8_t Marks;
    };
    const Case cases[] = {
        {"started and mixed", false, {Op(O::StartWave), Ev(E::Prefilled)}, P::Streaming, imEnabled | imPrefilled},
        {"linked after the rate was fixed",
         false,
         {Ev(E::Delay), Op(O::StartWave), Ev(E::Join), Ev(E::Prefilled)},
         P::Streaming,
         imEnabled | imPrefilled},
        {"delayed and not started", false, {Ev(E::Delay), Ev(E::Join), Ev(E::Prefilled)}, P::Idle,
         imEnabled | imDelayed},
        {"paced, started, stopped, still mixed",
         false,
         {Op(O::PumpRequest), Op(O::StartWave), Ev(E::Delay), Ev(E::Prefilled), Op(O::Stop), Ev(E::Prefilled)},
         P::Stopped,
         imEnabled | imIgnored | imPrefilled},
        {"stopped fully", true, {Op(O::StartWave), Ev(E::Prefilled), Op(O::Stop)}, P::Idle, imEnabled | imIgnored},
        {"a start downstream refused, then again", false, {Op(O::StartWave), Op(O::StartWave)}, P::Streaming,
         imEnabled},
        {"a channel switched off while mixing", false, {Op(O::StartWave), Ev(E::Disable), Ev(E::Prefilled)},
         P::Streaming, imPrefilled},
        {"started paused, resumed", false, {Op(O::StartWavePaused), Op(O::Resume)}, P::Streaming,
         imEnabled | imResumed},
        {"paused", false, {Op(O::StartWave), Op(O::Pause)}, P::Streaming, imEnabled | imIgnored},
        {"file end", false, {Op(O::StartWave), Op(O::FileEnd)}, P::Streaming, imEnabled | imIgnored},
        {"a source that will not stream", false, {Ev(E::Activate), Op(O::Ignore)}, P::Idle, imEnabled | imIgnored},
        {"stopped, then activated", false, {Op(O::StartWave), Op(O::Stop), Op(O::Activate)}, P::Stopped, imEnabled},
        {"pump and other operations", false, {Op(O::StartPump), Op(O::PumpRequest), Op(O::Other)}, P::Idle,
         imEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TAUInputState state;
        for (size_t i = 0; i < c.Moves.size(); ++i) {
            state = Drive(state, c.Moves[i], c.StopsFully);
            EXPECT_TRUE(InputStateAllowed(state)) << "after move " << i << ": " << state.Word();
        }
        EXPECT_EQ(state, TAUInputState(c.Phase, c.Marks)) << state.Word();
    }
}

// Beyond the sequences above: every state that any sequence of operations and mixing
// events reaches, whether the component stops its inputs fully or not.
TEST(MixerInputState, EveryReachableStateIsAllowed)
{
    std::vector<TMove> moves;
    for (int o = 0; o <= int(O::Other); ++o)
        moves.push_back(Op(O(o)));
    for (int e = 0; e <= int(E::Disable); ++e)
        moves.push_back(Ev(E(e)));
    for (bool stopsFully : {false, true}) {
        SCOPED_TRACE(stopsFully ? "inputs stop fully" : "inputs stay running");
        std::set<uint16_t> seen {TAUInputState().Word()};
        std::vector<TAUInputState> open {TAUInputState()};
        while (!open.empty()) {
            const TAUInputState state = open.back();
            open.pop_back();
            EXPECT_TRUE(InputStateAllowed(state)) << state.Word();
            for (const TMove& move : moves) {
                const TAUInputState next = Drive(state, move, stopsFully);
                if (seen.insert(next.Word()).second)
                    open.push_back(next);
            }
        }
        // And every allowed state is reached: an idle input's 16 sets of marks (no prefill)
        // and the 32 of each running phase.
        EXPECT_EQ(seen.size(), 16u + 32u + 32u);
    }
}

TEST(MixerInputState, OperationsFindTheirRows)
{
    using namespace streamtest;
    const TAUWaveFormatExtensible format = WaveHeader(1, 22050, 16);
    const std::pair<IntfPtr<IPNNotifyOperation>, O> cases[] = {
        {MakeOperation<TPNStartWaveOperation>(format, false), O::StartWave},
        {MakeOperation<TPNStartWaveOperation>(format, true), O::StartWavePaused},
        {MakeOperation<TPNStopOperation>(), O::Stop},
        {MakeOperation<TPNFileEndNoStopOperation>(), O::FileEnd},
        {MakeOperation<TPNSGResumeOperation>(), O::Resume},
        {MakeOperation<TPNSGPauseOperation>(), O::Pause},
        {MakeOperation<TPNIgnoreStreamOperation>(), O::Ignore},
        {MakeOperation<TPNStartRateOperation>(22050.0f), O::Other},
    };
    for (const auto& [operation, kind] : cases)
        EXPECT_EQ(ClassifyInputOperation(operation.Get()), kind) << int(kind);
}

}  // namespace
}  // namespace dcs
