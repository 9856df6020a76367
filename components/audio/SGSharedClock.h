// Clock threads shared by the generators of one period. With one clock thread per
// generator, a graph of a thousand generators wakes a thousand threads every period;
// here every generator of a period is a member of one clock of that period, which runs
// each member's buffer work once per period (in the order they joined while one thread
// runs them). Each member still gets exactly one run per period, as many after a late
// wake-up as it missed, and none once it has left; no member's runs ever overlap.
//
// When the members' work takes more than half of a period, the clock spreads them over
// more threads (up to one per core), which run the period's members at once, and joins
// them again when the work falls (see SGClockLanes.h); a small graph keeps one thread
// per period.
//
// The shared threads are named after the component of the first member, as a clock
// thread of its own would be ("sg1.TSGClockGen"); they end when the last member leaves.
#pragma once

#include "components/audio/SGClockGen.h"

#include <cstddef>
#include <cstdint>

namespace dcs {

class TSGSharedClockGroup;

class TSGSharedClockMember : public TSGClock {
public:
    // Joins the shared clock of AInterval (starting it when it is the first member; EThread
    // when its thread cannot start, and nothing is left behind). AEvent runs on the
    // clock's threads once per period from the next period on. An interval of 0 or less
    // never runs.
    // Members of another AKind never share a thread (the mixers' clocks run apart from
    // the generators' of the same period, so that no mixer waits for a generator's turn).
    // AOnSkipped hears of the periods the clock skipped after the member had run once.
    static TSGSharedClockMember* Create(const TComponent* AOwner, int64_t AInterval, TSGClockGenEvent AEvent,
                                        int AKind = 0, TSGClockSkipEvent AOnSkipped = nullptr);
    // Leaves; waits while this member's event runs (unless called from within that
    // event). The last member to leave ends the thread. A member's event may end other
    // members of its clock, but two events must not end each other's members.
    ~TSGSharedClockMember() override;

    int64_t Interval() const override { return FInterval; }

    // Shared clocks alive now; the members of the one of AInterval, and the threads it
    // runs them on now.
    static int SharedClocks();
    static int Members(int64_t AInterval, int AKind = 0);
    static int Threads(int64_t AInterval, int AKind = 0);
    // The threads of every shared clock now.
    static int SharedClockThreads();

private:
    friend class TSGSharedClockGroup;
    TSGSharedClockMember(int64_t AInterval, TSGClockGenEvent AEvent, int AKind, TSGClockSkipEvent AOnSkipped)
        : FInterval(AInterval), FKind(AKind), FEvent(std::move(AEvent)), FOnSkipped(std::move(AOnSkipped))
    {
    }

    int64_t FInterval;
    int FKind;
    TSGClockGenEvent FEvent;
    TSGClockSkipEvent FOnSkipped;
    TSGSharedClockGroup* FGroup = nullptr;
    std::ptrdiff_t FSlot = -1;  // its place in the group's rounds; -1 until its first
    bool FLeft = false;         // its last run has ended (under the group's lock)
};

}  // namespace dcs
