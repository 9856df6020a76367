// A phase and up to eight marks packed in one 16-bit word, so that a state kept in one
// atomic is read whole; and the step that a table row (the phase after, by the phase
// before, and the marks to set and clear) makes of it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dcs {

template <class TSelf, class TPhase>
class TAUPackedState {
public:
    static constexpr TSelf FromWord(uint16_t AWord)
    {
        TSelf s;
        static_cast<TAUPackedState&>(s).FWord = AWord;
        return s;
    }

    constexpr uint16_t Word() const { return FWord; }
    constexpr TPhase Phase() const { return TPhase(FWord & 0xFF); }
    constexpr uint8_t Marks() const { return uint8_t(FWord >> 8); }

    friend constexpr bool operator==(const TAUPackedState&, const TAUPackedState&) = default;

protected:
    constexpr explicit TAUPackedState(TPhase APhase, uint8_t AMarks)
        : FWord(uint16_t(uint16_t(APhase) | AMarks << 8))
    {
    }

private:
    uint16_t FWord;
};

template <class TPhase, std::size_t NPhases>
struct TAUPackedRow {
    TPhase Next[NPhases];  // the phase after, by the phase before
    uint8_t Set;
    uint8_t Clear;
};

template <class TState, class TPhase, std::size_t NPhases>
constexpr TState StepPacked(TState AState, const TAUPackedRow<TPhase, NPhases>& ARow)
{
    return TState(ARow.Next[std::size_t(AState.Phase())], uint8_t((AState.Marks() & ~ARow.Clear) | ARow.Set));
}

// Applies AStep to the state kept in AWord. One writer at a time (the caller's lock);
// readers load the word without it. A step that changes nothing stores nothing, so the
// marks set again on every cycle cost no store.
template <class TState, class TEvent>
void StepAtomic(std::atomic<uint16_t>& AWord, TState (*AStep)(TState, TEvent), TEvent AEvent)
{
    const uint16_t before = AWord.load(std::memory_order_relaxed);
    const uint16_t after = AStep(TState::FromWord(before), AEvent).Word();
    if (after != before)
        AWord.store(after, std::memory_order_release);
}

}  // namespace dcs
