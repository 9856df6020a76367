// What a multi-input component (the mixer) does with each stream operation that reaches
// one of its inputs: a table from the kind of operation to its step, so that every
// change of an input's state goes through its one transition.
#pragma once

#include "components/audio/AUInputState.h"

#include <cstdint>

namespace dcs {

class IPNNotifyOperation;

enum class TAUInputOperation : uint8_t {
    StartWave,
    StartWavePaused,
    Activate,
    StartPump,
    Stop,
    FileEnd,
    Ignore,
    Resume,
    Pause,
    PumpRequest,
    Other
};

// What the component does after the input's event.
enum class TAUInputFollowUp : uint8_t {
    None,
    StartOutput,
    StartOutputIfStopped,
    StartPump,      // remembered until the output runs, passed on while it does
    ArbitratePump,  // and passed on where the component forwards pump requests
    PassOn
};

struct TAUInputStep {
    TAUInputEvent Event;      // the input's event, first
    bool SendState;           // the component recomputes whether it sends
    bool StopInput;           // an input (not the output standing in): the same, then it stops
                              // (fully where the component says so)
    bool StopWhenAllStopped;  // the output stops once no input runs
    TAUInputFollowUp Then;
};

// The kind of AOperation; the supplied buffers are not among them (they take no step).
TAUInputOperation ClassifyInputOperation(IPNNotifyOperation* AOperation);

const TAUInputStep& InputStep(TAUInputOperation AOperation);

}  // namespace dcs
