// The link lock: one process-wide lock under which every change of links and of state
// membership runs, whatever the number of pins it touches.
//
// The order, for every thread:
//   deliveries (a sender's destroy-lock call section, a state's delivery to a member) and
//   the components' own locks
//     -> the link lock
//       -> the sections of pins and states (a source's before its sink's), the registers.
// A thread waits for the link lock only while it holds no section of a pin or a state.
// A thread that holds it never waits for a delivery to end and never delivers: a send
// made while a link changes gives the link lock up for its deliveries (TPNLinkUnlock),
// and waiting for the deliveries over a cut link comes after the lock is let go
// (AfterLinkChange). Sends themselves take no lock of their own.
//
// The lifetime rule: a pin another thread may be freeing is touched only while the link
// lock has been held since it was found through a link (freeing a pin cuts its links
// under this lock first), or while a TPNPinHold keeps it: a pin being freed waits, after
// its links are cut, until no hold on it is left.
#pragma once

#include "components/pins/PNDestroyLock.h"

#include <functional>
#include <memory>
#include <vector>

namespace dcs {

class TPNBasicPin;

// Holds the link lock for the calling thread until it ends. Recursive: a thread that
// holds it already only counts one more level. When the outermost section of a thread
// ends, the work handed to AfterLinkChange meanwhile runs, with no lock held.
class TPNLinkSection {
public:
    TPNLinkSection();
    ~TPNLinkSection();
    TPNLinkSection(const TPNLinkSection&) = delete;
    TPNLinkSection& operator=(const TPNLinkSection&) = delete;
};

// Gives up every level of the link lock the calling thread holds, until it ends (nothing
// when it holds none): around a delivery. The caller holds no section of a pin then, and
// afterwards looks again at whatever links it read before: other threads may have changed
// them meanwhile. Work handed over by the sections given up waits for their end.
class TPNLinkUnlock {
public:
    TPNLinkUnlock();
    ~TPNLinkUnlock();
    TPNLinkUnlock(const TPNLinkUnlock&) = delete;
    TPNLinkUnlock& operator=(const TPNLinkUnlock&) = delete;

private:
    int FLevels;
    std::vector<std::function<void()>> FWaits;
    std::vector<std::function<void()>> FAfterwards;
};

// Whether the calling thread holds the link lock.
bool LinkLockHeld();

// Runs AWork once the calling thread's outermost link section has ended, at once when it
// holds none: letting go of what may free pins (converters, placeholders), and waiting
// for deliveries.
void AfterLinkChange(std::function<void()> AWork);
// The same for a wait for deliveries that holds pins: such waits run before the rest of
// the work, which may free pins.
void WaitAfterLinkChange(std::function<void()> AWait);

// Under the link lock, once the link between ASender and AReceiver is cut: the
// deliveries over it that other threads started before are waited for once the lock is
// let go, and both pins are held until then.
void DrainAfterCut(TPNBasicPin* ASender, TPNBasicPin* AReceiver);

// Under the link lock, before a link of ASender is cut: waits, with the link lock given up,
// until the deliveries ASender is making on other threads have returned, and refuses its
// new ones on other threads until the answer ends, so that what this thread sends over
// the link before cutting it (a stream's stop) is the last the far end hears. The caller
// holds no section of a pin, and looks at the links again afterwards: ASender itself may
// have been cut and freed meanwhile.
IPNDestroyLockSection QuietSender(TPNBasicPin* ASender);

// Keeps a pin from being freed until it ends (see the lifetime rule above). Taken under
// the link lock, while the pin is still linked.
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
