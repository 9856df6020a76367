#include "components/pins/PNLinkLock.h"

#include "components/pins/PNBasicPin.h"
#include "components/pins/PNWaitRoom.h"

#include <mutex>

namespace dcs {

namespace {

// Outlives the pins of static owners.
std::mutex& LinkMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

}  // namespace

// The calling thread's levels, and the work its outermost section runs at its end: the
// waits for deliveries first, which let go of the pins they hold, then what may free pins
// (a pin being freed waits for those holds).
namespace pnlinklock {
constinit thread_local int TLevels = 0;
}  // namespace pnlinklock

namespace {

using pnlinklock::TLevels;
thread_local std::vector<std::function<void()>> TWaits;
thread_local std::vector<std::function<void()>> TAfterwards;
// Link changes of this thread whose link lock is given up for a send (TPNLinkUnlock), and
// the work handed over meanwhile: it runs at the end of the outermost of them, since the
// given-up changes' waits hold pins that this work may wait for.
thread_local int TOutside = 0;
thread_local std::vector<std::function<void()>> TOutsideAfterwards;

void RunAll(std::vector<std::function<void()>>& AList) noexcept
{
    std::vector<std::function<void()>> work;
    work.swap(AList);
    for (auto& w : work) {
        try {
            w();
        } catch (...) {
            // Letting go and waiting raise nothing; a placeholder that fails to go stays
            // registered until the registers are cleared.
        }
    }
    // The list keeps its room for the next link change, unless the work handed over more.
    work.clear();
    if (AList.empty())
        AList.swap(work);
}

void RunAfterwards() noexcept
{
    // Work may open sections of its own, which run what they hand over themselves.
    while (!TWaits.empty() || !TAfterwards.empty()) {
        RunAll(TWaits);
        RunAll(TAfterwards);
    }
}

}  // namespace

void TPNLinkSection::Enter() { LinkMutex().lock(); }

void TPNLinkSection::Leave()
{
    LinkMutex().unlock();
    RunAfterwards();
}

TPNLinkUnlock::TPNLinkUnlock(bool AEveryLock) : FLevels(TLevels)
{
    if (FLevels == 0 && !AEveryLock)
        return;
    // The sections first, then the components' locks: given up, nothing is held that a
    // thread waiting for the link lock may be waiting for.
    FSections = UnlockEveryLock(true);
    FComponents = UnlockEveryLock(false);
    if (FLevels == 0)
        return;
    FWaits.swap(TWaits);
    FAfterwards.swap(TAfterwards);
    TLevels = 0;
    ++TOutside;
    LinkMutex().unlock();
}

TPNLinkUnlock::~TPNLinkUnlock()
{
    // Taken back in the lock order: the components' locks, the link lock, the sections.
    FComponents.Release();
    if (FLevels > 0) {
        LinkMutex().lock();
        TLevels = FLevels;
        // Sections opened meanwhile have run their work; what the given-up ones handed over
        // waits for them again.
        TWaits.swap(FWaits);
        TAfterwards.swap(FAfterwards);
        if (--TOutside == 0)
            for (auto& w : TOutsideAfterwards)
                TAfterwards.push_back(std::move(w));
        if (TOutside == 0)
            TOutsideAfterwards.clear();
    }
    FSections.Release();
}

void TPNSendOutside::Leave(TPNBasicPin* APin)
{
    FKeep = APin->DestroyLockIntf()->Lock();
    if (!FKeep) {
        FRefused = true;
        return;
    }
    FOutside.emplace();
}

void WaitOutside(const std::function<bool()>& ADone)
{
    if (ADone())
        return;
    TPNWaitOutside outside;
    PNWaitUntil(ADone);
}

bool InLinkChange() { return TLevels > 0 || TOutside > 0; }

void AfterLinkChange(std::function<void()> AWork)
{
    if (TOutside > 0) {
        TOutsideAfterwards.push_back(std::move(AWork));
        return;
    }
    if (TLevels == 0) {
        AWork();
        return;
    }
    TAfterwards.push_back(std::move(AWork));
}

void WaitAfterLinkChange(std::function<void()> AWait)
{
    if (TLevels == 0) {
        AWait();
        return;
    }
    TWaits.push_back(std::move(AWait));
}

void DrainAfterCut(TPNBasicPin* ASender, TPNBasicPin* AReceiver, TPNFlightRef AFlight)
{
    if (!AFlight)
        return;
    AFlight->Close();
    auto held = std::make_shared<std::pair<TPNPinHold, TPNPinHold>>(TPNPinHold(ASender), TPNPinHold(AReceiver));
    WaitAfterLinkChange([held, flight = std::move(AFlight)] { flight->WaitIdle(); });
}

TPNPinHold::TPNPinHold(TPNBasicPin* APin) : FPin(APin)
{
    if (FPin)
        FPin->FLinkHolds.fetch_add(1, std::memory_order_seq_cst);
}

TPNPinHold::~TPNPinHold()
{
    // The pin may be freed as soon as the count drops: the wake touches nothing of it. A
    // pin's freeing waits for no hold left, a component's freeing for its own hold alone.
    if (FPin && FPin->FLinkHolds.fetch_sub(1, std::memory_order_seq_cst) <= 2)
        PNWakeWaiters();
}

void TPNBasicPin::WaitForLinkHolds()
{
    WaitOutside([this] { return FLinkHolds.load(std::memory_order_seq_cst) == 0; });
}

// A cut waits for the deliveries over the link only once it is gone from the tables, and
// holds both pins until then.
void TPNBasicPin::WaitForCutLinks() { WaitForLinkHolds(); }

}  // namespace dcs
