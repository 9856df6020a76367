// Where the output of a multi-input component (the mixer) stands: a phase and a few
// marks in one word, changed only through StepOutput under the input half of the
// component's lock. Arriving buffers read it without the lock, in one load.
#pragma once

#include "components/audio/AUPackedState.h"

#include <cstddef>
#include <cstdint>

namespace dcs {

// Starting: the format is being fixed. Started: the start went downstream and the
// output runs, but the start is not finished (a format change must not restart it yet).
enum class TAUOutputPhase : uint8_t {
    Stopped,
    Starting,
    Started,
    Running
};

enum TAUOutputMark : uint8_t {
    omRateFixed = 1 << 0,      // the output rate is fixed
    omPumpStarted = 1 << 1,    // a start of the pump arrived before the output ran
    omFilterStarted = 1 << 2,  // a filter thread processes the inputs
    // The mixer's own: it sends silence until every channel that waits for its input's
    // start has it; it paces the chain with its own clock.
    omHoldOutput = 1 << 3,
    omPaces = 1 << 4
};

enum class TAUOutputEvent : uint8_t {
    BeginStart,
    Run,
    EndStart,  // a start that did not run (no rate, or refused downstream) falls back to stopped
    FixRate,
    StartPump,
    TakePump,
    StartFilter,
    StopFilter,
    Stop,
    Hold,
    Send,
    Pace,
    Follow
};

class TAUOutputState : public TAUPackedState<TAUOutputState, TAUOutputPhase> {
public:
    constexpr TAUOutputState() : TAUPackedState(TAUOutputPhase::Stopped, 0) {}
    constexpr TAUOutputState(TAUOutputPhase APhase, uint8_t AMarks) : TAUPackedState(APhase, AMarks) {}

    constexpr bool Has(TAUOutputMark AMark) const { return (Marks() & AMark) != 0; }
    constexpr bool Running() const { return Phase() >= TAUOutputPhase::Started; }
    // A format change restarts only an output that finished its start.
    constexpr bool Restartable() const { return Phase() == TAUOutputPhase::Running; }
};

namespace au_output_detail {

constexpr TAUOutputPhase X = TAUOutputPhase::Stopped;
constexpr TAUOutputPhase B = TAUOutputPhase::Starting;
constexpr TAUOutputPhase S = TAUOutputPhase::Started;
constexpr TAUOutputPhase R = TAUOutputPhase::Running;

// One row per event, in the order of TAUOutputEvent.
constexpr TAUPackedRow<TAUOutputPhase, 4> kRows[] = {
    {{B, B, S, R}, 0, 0},                              // BeginStart
    {{S, S, S, R}, 0, 0},                              // Run
    {{X, X, R, R}, 0, 0},                              // EndStart
    {{X, B, S, R}, omRateFixed, 0},                    // FixRate
    {{X, B, S, R}, omPumpStarted, 0},                  // StartPump
    {{X, B, S, R}, 0, omPumpStarted},                  // TakePump
    {{X, B, S, R}, omFilterStarted, 0},                // StartFilter
    {{X, B, S, R}, 0, omFilterStarted},                // StopFilter
    {{X, X, X, X}, 0, omRateFixed | omFilterStarted},  // Stop
    {{X, B, S, R}, omHoldOutput, 0},                   // Hold
    {{X, B, S, R}, 0, omHoldOutput},                   // Send
    {{X, B, S, R}, omPaces, 0},                        // Pace
    {{X, B, S, R}, 0, omPaces},                        // Follow
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == std::size_t(TAUOutputEvent::Follow) + 1);

}  // namespace au_output_detail

// The one transition of the output's state.
constexpr TAUOutputState StepOutput(TAUOutputState AState, TAUOutputEvent AEvent)
{
    return StepPacked(AState, au_output_detail::kRows[std::size_t(AEvent)]);
}

}  // namespace dcs
