// Where one input of a multi-input component (the mixer) stands: a phase and a few
// marks in one word. The input's operations change it only through StepInput, under the
// input half of the component's lock; the mixing reads it in one load, so it never sees
// an operation half done.
#pragma once

#include "components/audio/AUPackedState.h"

#include <cstddef>
#include <cstdint>

namespace dcs {

// Idle: no start yet, or fully stopped. Streaming: started. Stopped: its stream ended
// but the input stays running (the mixer's inputs give what they queued, then silence).
enum class TAUInputPhase : uint8_t {
    Idle,
    Streaming,
    Stopped
};

enum TAUInputMark : uint8_t {
    imIgnored = 1 << 0,    // gives nothing and holds no cycle: stopped, paused, or ignored by its source
    imResumed = 1 << 1,    // a resume arrived
    imDelayed = 1 << 2,    // not linked or not running when the output rate was fixed: joins later
    imPrefilled = 1 << 3,  // its prefill of silence is over
    imEnabled = 1 << 4     // the channel is switched on
};

enum class TAUInputEvent : uint8_t {
    None,
    Start,
    StartPaused,
    Activate,  // the input gives again
    Ignore,
    Resume,
    Stop,      // the stream ends, the input stays running
    StopFull,  // the stream ends and the input stops running
    Delay,
    Join,       // a delayed input that runs joins the mix
    Prefilled,  // a running input's prefill is over
    Enable,
    Disable
};

class TAUInputState : public TAUPackedState<TAUInputState, TAUInputPhase> {
public:
    constexpr TAUInputState() : TAUPackedState(TAUInputPhase::Idle, imEnabled) {}
    constexpr TAUInputState(TAUInputPhase APhase, uint8_t AMarks) : TAUPackedState(APhase, AMarks) {}

    constexpr bool Has(TAUInputMark AMark) const { return (Marks() & AMark) != 0; }
    // A start arrived and no full stop since.
    constexpr bool Running() const { return Phase() != TAUInputPhase::Idle; }
    // A start arrived and no stop since.
    constexpr bool Streaming() const { return Phase() == TAUInputPhase::Streaming; }
};

namespace au_input_detail {

struct TRow {
    TAUPackedRow<TAUInputPhase, 3> Step;
    bool OnlyRunning;  // an idle input is left as it is
};

constexpr TAUInputPhase I = TAUInputPhase::Idle;
constexpr TAUInputPhase S = TAUInputPhase::Streaming;
constexpr TAUInputPhase T = TAUInputPhase::Stopped;

// One row per event, in the order of TAUInputEvent.
constexpr TRow kRows[] = {
    {{{I, S, T}, 0, 0}, false},                                // None
    {{{S, S, S}, 0, imIgnored}, false},                        // Start
    {{{S, S, S}, imIgnored, 0}, false},                        // StartPaused
    {{{I, S, T}, 0, imIgnored}, false},                        // Activate
    {{{I, S, T}, imIgnored, 0}, false},                        // Ignore
    {{{I, S, T}, imResumed, imIgnored}, false},                // Resume
    {{{I, T, T}, imIgnored, imDelayed | imPrefilled}, false},  // Stop
    {{{I, I, I}, imIgnored, imDelayed | imPrefilled}, false},  // StopFull
    {{{I, S, T}, imDelayed, 0}, false},                        // Delay
    {{{I, S, T}, 0, imDelayed}, true},                         // Join
    {{{I, S, T}, imPrefilled, 0}, true},                       // Prefilled
    {{{I, S, T}, imEnabled, 0}, false},                        // Enable
    {{{I, S, T}, 0, imEnabled}, false},                        // Disable
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == std::size_t(TAUInputEvent::Disable) + 1);

}  // namespace au_input_detail

// The one transition of an input's state.
constexpr TAUInputState StepInput(TAUInputState AState, TAUInputEvent AEvent)
{
    const au_input_detail::TRow& row = au_input_detail::kRows[std::size_t(AEvent)];
    if (row.OnlyRunning && !AState.Running())
        return AState;
    return StepPacked(AState, row.Step);
}

// The states a finished event can leave: an idle input has no prefill behind it.
constexpr bool InputStateAllowed(TAUInputState AState)
{
    return AState.Phase() <= TAUInputPhase::Stopped &&
           !(AState.Phase() == TAUInputPhase::Idle && AState.Has(imPrefilled)) && (AState.Marks() >> 5) == 0;
}

}  // namespace dcs
