#include "components/pins/PNLinkLock.h"

#include "components/pins/PNBasicPin.h"

#include <mutex>
#include <thread>

namespace dcs {

namespace {

// Outlives the pins of static owners.
std::mutex& LinkMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// The calling thread's levels, and the work its outermost section runs at its end: the
// waits for deliveries first, which let go of the pins they hold, then what may free pins
// (a pin being freed waits for those holds).
thread_local int TLevels = 0;
thread_local std::vector<std::function<void()>> TWaits;
thread_local std::vector<std::function<void()>> TAfterwards;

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

TPNLinkSection::TPNLinkSection()
{
    if (TLevels == 0)
        LinkMutex().lock();
    ++TLevels;
}

TPNLinkSection::~TPNLinkSection()
{
    if (--TLevels > 0)
        return;
    LinkMutex().unlock();
    RunAfterwards();
}

TPNLinkUnlock::TPNLinkUnlock() : FLevels(TLevels)
{
    if (FLevels == 0)
        return;
    FWaits.swap(TWaits);
    FAfterwards.swap(TAfterwards);
    TLevels = 0;
    LinkMutex().unlock();
}

TPNLinkUnlock::~TPNLinkUnlock()
{
    if (FLevels == 0)
        return;
    LinkMutex().lock();
    TLevels = FLevels;
    // Sections opened meanwhile have run their work; what the given-up ones handed over
    // waits for them again.
    TWaits.swap(FWaits);
    TAfterwards.swap(FAfterwards);
}

bool LinkLockHeld() { return TLevels > 0; }

void AfterLinkChange(std::function<void()> AWork)
{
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

void DrainAfterCut(TPNBasicPin* ASender, TPNBasicPin* AReceiver)
{
    struct TDrain {
        TPNPinHold Sender, Receiver;
        IntfPtr<IPNDestroyLock> SenderLock, ReceiverLock;
    };
    auto drain = std::make_shared<TDrain>(TDrain {TPNPinHold(ASender), TPNPinHold(AReceiver),
                                                  ASender ? ASender->DestroyLockIntf() : nullptr,
                                                  AReceiver ? AReceiver->DestroyLockIntf() : nullptr});
    WaitAfterLinkChange([drain] {
        // Downstream deliveries are guarded by the sender's destroy lock, upstream ones
        // (a sink sending to its source) by the receiver's.
        for (const IntfPtr<IPNDestroyLock>& l : {drain->SenderLock, drain->ReceiverLock})
            if (l)
                l->Instance()->WaitForCalls();
    });
}

IPNDestroyLockSection QuietSender(TPNBasicPin* ASender)
{
    IntfPtr<IPNDestroyLock> lock = ASender->DestroyLockIntf();
    TPNLinkUnlock outside;
    return lock->Instance()->RefuseCalls();
}

TPNPinHold::TPNPinHold(TPNBasicPin* APin) : FPin(APin)
{
    if (FPin)
        FPin->FLinkHolds.fetch_add(1, std::memory_order_relaxed);
}

TPNPinHold::~TPNPinHold()
{
    if (FPin)
        FPin->FLinkHolds.fetch_sub(1, std::memory_order_release);
}

void TPNBasicPin::WaitForLinkHolds()
{
    while (FLinkHolds.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

}  // namespace dcs
