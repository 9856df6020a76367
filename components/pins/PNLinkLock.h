// The link lock: one process-wide lock under which every change of links and of state
// membership runs, whatever the number of pins it touches.
//
// The lock order of the pin framework, for every thread. A thread that holds something of
// one level waits only for what lies further down; before it waits for a level above, it
// gives up what it holds below it.
//   1. Deliveries and holds: a send's delivery over a link (the link's flight and the
//      sender's destroy-lock call), a state's delivery to a member, and a TPNPinHold.
//      A thread inside one may take anything below. A thread waits for deliveries or
//      holds (a cut quieting or draining a link, a pin being freed, a member leaving a
//      state) only with nothing below held: it gives up its locks and the link lock
//      meanwhile and takes them back afterwards, in this order (TPNWaitOutside).
//   2. The locks of components: any lock that is not a section of a pin, a pin list or a
//      state. Among themselves in the order the program takes them. A send gives up its
//      own pin's owners for its deliveries.
//   3. The link lock. Every change of links and state membership, and every question that
//      looks past the pin asked (compatibility, types, dependencies, the pins it is linked
//      to), runs under it. A thread that holds it takes no component's lock: a delivery it
//      makes gives up the link lock and every lock the thread holds (TPNLinkUnlock), a
//      pin's section it waits for gives up no owner's lock, and the hooks pin classes
//      override for link changes (AddLink, RemoveLink, AfterUnlink, BeforeDisconnect) and
//      the events they raise take none either.
//   4. The register of live pins: a pin being freed tells, under it, every pin that
//      names it. A thread that holds a pin's section creates, frees and looks up no pin
//      (the main thread excepted; debug builds check the rule).
//   5. The sections of pins, pin lists and states, each taken for a short look or change.
//      Where two nest, a source's is outside its sink's, a multi-source sink's outside the
//      outputs that follow it, a state's outside its members'.
//   6. Leaves, under which nothing is taken: a destroy lock's own section, the index of
//      which pins name which, the registers of states and of placeholders, a state's
//      list of deliveries, the wait room, a pin's component lock read by its receivers,
//      the components' lists of free notifications (in the platform layer).
// Sends take no lock of their own besides: a send copies its links under its pin's
// section and delivers over each with nothing held but the link's flight.
//
// The lifetime rule: a pin another thread may be freeing is touched only while the link
// lock has been held since it was found through a link or in the register of live pins
// (freeing a pin cuts its links, and takes it out of the register, under this lock before
// it waits for holds), or while a TPNPinHold keeps it, or, for a converter's pins, a
// reference to the converter: a pin being freed waits, after its links are cut, until no
// hold on it is left, and a link keeps the converter it goes through. A converter whose
// last reference has gone is being freed: a pin still linked to it takes no new one
// (TPNFormatConverter::HoldIfAlive).
//
// What another thread may be doing at the same moment as each public operation, and what
// makes the pair safe (the pin exerciser runs each row as a burst of threads):
// operation                     | meanwhile, on another thread  | the rule
// ------------------------------+-------------------------------+--------------------------
// link, cut (from either end,   | link, cut the same pins       | order: the whole change
//   Connect(nil), Disconnect)   |                               |   runs under the link lock;
//                               |                               |   a delivery it makes goes
//                               |                               |   out with the lock given
//                               |                               |   up, and the links are
//                               |                               |   looked at again after it
// link, cut                     | a send over the link          | guard: a delivery rides
//                               |                               |   the link's flight; a cut
//                               |                               |   quiets it, waits for the
//                               |                               |   running ones, closes it
// link, cut                     | a stream's start, buffers,    | guard: the stop rides the
//                               |   stop                        |   cut's own claim, the last
//                               |                               |   the input hears; a replay
//                               |                               |   to a new link goes first
// link                          | more than ten sends from the  | count: a send's nesting is
//                               |   same output                 |   the calling thread's own
// cut of a stream output        | cuts of its other links       | order: a stop sent for a
//                               |                               |   cut leaves the order and
//                               |                               |   weights alone
// link through a converter      | the same, a converted input   | hold: a link holds its
//                               |   freed, sends over it either |   converter; a converter
//                               |   way                         |   freed takes no new link;
//                               |                               |   a new link leaves the
//                               |                               |   converter's input its
//                               |                               |   flight, which sends
//                               |                               |   upstream ride
// link, cut of a multi-source   | the same from the other end,  | order: both ends change
//   input                       |   the input's Disconnect      |   with no lock given up
//                               |                               |   between them
// question (compatibility,      | link, cut                     | hold: asked under the link
//   types, dependencies)        |                               |   lock
// send                          | the sending pin freed         | hold: the send keeps its
//                               |                               |   pin's destroy lock, taken
//                               |                               |   before its owner's levels
//                               |                               |   go, until its last touch;
//                               |                               |   the rest is skipped
// send                          | the receiving pin freed       | guard: its cut waits for
//                               |                               |   the delivery's flight
// upstream send                 | cut, the pins freed           | guard: as a send; refused
//                               |                               |   while its owner stops; a
//                               |                               |   component freed waits,
//                               |                               |   its output cut, for one
//                               |                               |   over a link another
//                               |                               |   thread cut
//                               |                               |   (WaitForCutLinks)
// component freed whole (under  | sends into it and out of it,  | refusal: its lock answers
//   its stop: output, input)    |   more than ten upstream      |   nil; hold: a send out of
//                               |                               |   it keeps its output
// state join, leave, send       | the same                      | order: the state's section
//                               |                               |   outside its members'
// pin made, freed               | links by name, pin lists      | order: a pin joins the
//                               |                               |   register after its last
//                               |                               |   constructor, leaves it
//                               |                               |   before its destructors
// link, cut under a component's | a send into that component    | order: a delivery gives up
//   lock                        |                               |   the link lock and every
//                               |                               |   lock of its thread
// link, send, cut of a pin      | its freeing                   | refusal: a pin being freed
//                               |                               |   takes no link, sends
//                               |                               |   nothing; hold: it waits
//                               |                               |   for TPNPinHold
// link by a name no pin bears   | the same, the pin of that name| guard: the last use of a
//   yet (a placeholder)         |   made, claiming, freed; the  |   placeholder is let go
//                               |   placeholder released        |   under the link lock, and
//                               |                               |   the thread that takes it
//                               |                               |   out of its register frees
//                               |                               |   it; lookups and holds of
//                               |                               |   one run under that lock
// link by a name no pin bears   | the window waiting for it     | order: as the window
//   yet                         |   freed                       |   begins to be freed, while
//                               |                               |   it is whole, its
//                               |                               |   placeholders forget it
//                               |                               |   under both registers
// link by a name no pin bears   | components of its window made | order: letting a
//   yet, cut                    |   and freed by the thread that|   placeholder go touches
//                               |   changes that window         |   the registers only, never
//                               |                               |   its window
// link by name, the old link cut| the pin found freed, with its | hold: the pin found, in the
//   with the link lock given up |   component or window; sends  |   register or a component,
//                               |   over the old link           |   under the link lock, is
//                               |                               |   held until it is linked;
//                               |                               |   one whose freeing began
//                               |                               |   meanwhile takes no link:
//                               |                               |   the answer is false, the
//                               |                               |   old link gone
// names of pin-list entries     | entries added and freed       | order: an entry's index and
//   (links by name, candidates) |                               |   name are read in one
//                               |                               |   section, the entries of a
//                               |                               |   list in one; candidates
//                               |                               |   are gathered and named
//                               |                               |   under the link lock, which
//                               |                               |   a pin's freeing waits for
// a component or window freed   | links by name, pin lists      | order: before its owners,
//   with its pins in it         |   reaching its pins           |   names or state change,
//                               |                               |   its pins and those of all
//                               |                               |   it owns leave the register
//                               |                               |   under the link lock and
//                               |                               |   take no link; then they
//                               |                               |   are cut; hold: it waits
//                               |                               |   for TPNPinHold
// links by name, pin lists,     | link, cut, questions and sends| order: lookups, a list's
//   link candidates             |   of the same pins; state     |   names and candidates are
//                               |   joins and leaves            |   read under the link lock,
//                               |                               |   which every link change
//                               |                               |   and question holds; a send
//                               |                               |   copies the links under its
//                               |                               |   pin's section
// question                      | state join, leave, send; pins | hold: asked under the link
//                               |   made, freed; links by name; |   lock, under which a pin
//                               |   windows freed               |   being freed is cut and a
//                               |                               |   state's members change
// state join, leave, send       | a window freed with a member  | order: the member leaves
//                               |   of the state in it          |   with the window's pins,
//                               |                               |   under the link lock,
//                               |                               |   before its owners change;
//                               |                               |   guard: its leaving waits
//                               |                               |   for deliveries to it
// These pairs stay with one thread at a time (every other pair of what the library page
// lets threads do at once is a row above); the program does all three on its main thread:
// - making and naming a component, or reading a window from its stored text, while
//   another thread looks pins up by name or gathers link candidates: its pins join the
//   register as they are made, before it has the name the lookups read (one named before
//   it makes its pins is safe);
// - making and freeing two components of one owner at once: the owner's list of its
//   components has no lock;
// - gathering link candidates in a window (CollectLinkCandidates, and a source's, a
//   multi-source input's or a state pin's link by name, which gathers them over its
//   window or the root given) while another thread makes or frees a component of that
//   window, or frees the window: the gathering walks the owners' lists of their
//   components, which making and freeing change with no lock.
// And the caller's rule for deliveries: a thread inside one never unlinks or frees the pin
// delivering to it, nor frees the pin delivered to (debug builds stop with a message), nor
// frees a pin another thread is linking at that moment: that link's cut of the old link
// waits for the delivery, and the freeing waits for that link.
#pragma once

#include "components/pins/PNDestroyLock.h"
#include "components/pins/PNLinkFlight.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dcs {

class TPNBasicPin;

namespace pnlinklock {
// The levels of the link lock the calling thread holds (read on every pin section).
extern constinit thread_local int TLevels;
}  // namespace pnlinklock

// Whether the calling thread holds the link lock.
inline bool LinkLockHeld() { return pnlinklock::TLevels > 0; }

// Holds the link lock for the calling thread until it ends. Recursive: a thread that
// holds it already only counts one more level. When the outermost section of a thread
// ends, the work handed to AfterLinkChange meanwhile runs, with no lock held.
class TPNLinkSection {
public:
    // Inline: most sections are nested in another of the same thread, and cost a count.
    TPNLinkSection()
    {
        if (pnlinklock::TLevels == 0)
            Enter();
        ++pnlinklock::TLevels;
    }
    ~TPNLinkSection()
    {
        if (--pnlinklock::TLevels == 0)
            Leave();
    }
    TPNLinkSection(const TPNLinkSection&) = delete;
    TPNLinkSection& operator=(const TPNLinkSection&) = delete;

private:
    static void Enter();
    static void Leave();
};

// Around a delivery made while this thread changes links: gives up every level of the
// link lock the thread holds and, with them, every level of every lock it holds, until
// it ends; the locks come back in the order of the levels above, the link lock between
// the components' locks and the sections. Nothing happens when the thread holds no
// link lock: a send outside link changes gives up its own pin's owners itself. The
// caller afterwards looks again at whatever links it read before: other threads may have
// changed them meanwhile. Work handed over by the sections given up waits for their end.
class TPNLinkUnlock {
public:
    TPNLinkUnlock() : TPNLinkUnlock(false) {}
    ~TPNLinkUnlock();
    TPNLinkUnlock(const TPNLinkUnlock&) = delete;
    TPNLinkUnlock& operator=(const TPNLinkUnlock&) = delete;

protected:
    explicit TPNLinkUnlock(bool AEveryLock);

private:
    int FLevels;
    IPNLockSection FComponents;
    IPNLockSection FSections;
    std::vector<std::function<void()>> FWaits;
    std::vector<std::function<void()>> FAfterwards;
};

// Around a wait for other threads' deliveries or holds: as TPNLinkUnlock, and the
// thread's locks are given up also when it holds no link lock.
class TPNWaitOutside : public TPNLinkUnlock {
public:
    TPNWaitOutside() : TPNLinkUnlock(true) {}
};

// Around a send that APin makes while this thread changes links (a stream output's stop
// or replay, a new-link notification): keeps APin by its destroy lock, taken while the
// link lock still holds, and then gives the link lock and the thread's locks up
// (TPNLinkUnlock). Refused while another thread frees APin: the send is not made. Nothing
// happens outside link changes.
class TPNSendOutside {
public:
    explicit TPNSendOutside(TPNBasicPin* APin)
    {
        if (LinkLockHeld())
            Leave(APin);
    }
    bool Refused() const { return FRefused; }

private:
    void Leave(TPNBasicPin* APin);

    IPNDestroyLockSection FKeep;
    bool FRefused = false;
    std::optional<TPNLinkUnlock> FOutside;
};

// Sleeps until ADone answers true, with every lock given up meanwhile (TPNWaitOutside);
// at once when it answers true already. For a wait for other threads' deliveries or holds.
void WaitOutside(const std::function<bool()>& ADone);

// Whether the calling thread is inside a link change, its link lock held or given up for
// a send.
bool InLinkChange();

// Runs AWork once the calling thread's outermost link section has ended, at once when it
// is in none (a section whose lock is given up for a send counts): letting go of what may
// free pins (converters, placeholders), and waiting for deliveries.
void AfterLinkChange(std::function<void()> AWork);
// The same for a wait for deliveries that holds pins: such waits run before the rest of
// the work, which may free pins.
void WaitAfterLinkChange(std::function<void()> AWait);

// Under the link lock, once the link between ASender and AReceiver is removed: its flight
// is closed at once, and the deliveries over it that other threads started before are
// waited for once the lock is let go; both pins are held until then.
void DrainAfterCut(TPNBasicPin* ASender, TPNBasicPin* AReceiver, TPNFlightRef AFlight);

// Keeps a pin from being freed until it ends (see the lifetime rule above). Taken while
// the pin is surely not freed yet: under the link lock while it is linked, or while the
// caller knows so otherwise. A pin being freed takes no new link, and waits for it.
class TPNPinHold {
public:
    TPNPinHold() = default;
    explicit TPNPinHold(TPNBasicPin* APin);
    ~TPNPinHold();
    TPNPinHold(TPNPinHold&& AOther) noexcept : FPin(AOther.FPin) { AOther.FPin = nullptr; }
    TPNPinHold& operator=(TPNPinHold&&) = delete;
    TPNPinHold(const TPNPinHold&) = delete;
    TPNPinHold& operator=(const TPNPinHold&) = delete;

private:
    TPNBasicPin* FPin = nullptr;
};

}  // namespace dcs
