#include "components/pins/PNLinkTable.h"

#include <atomic>

#include "components/pins/PNBasicPin.h"
#include "components/pins/PNFormatConverter.h"
#include "components/pins/PNHazardsInternal.h"
#include "components/pins/PNLinkLock.h"
#include "components/pins/PNPinReferrers.h"
#include "components/pins/PNTypeEpoch.h"

#include <algorithm>

namespace dcs {

TPNLinkTable::TPNLinkTable(TPNPin* AOwner) : FOwner(AOwner) {}

TPNLinkTable::~TPNLinkTable() = default;

int TPNLinkTable::Scan(TPNBasicPin* APin) const
{
    for (size_t i = FEntries.size(); i-- > 0;)
        if (FEntries[i]->RealPin == APin)
            return int(i);
    return -1;
}

int TPNLinkTable::IndexOfRealPin(TPNBasicPin* APin) const
{
    if (!FIndexed)
        return Scan(APin);
    const auto it = FByRealPin.find(APin);
    if (it == FByRealPin.end())
        return -1;
    // Several links to one pin: the last by position is asked for.
    return it->second.Count == 1 ? int(it->second.Last->FPosition) : Scan(APin);
}

TPNPinEntry* TPNLinkTable::Find(TPNBasicPin* APin) const
{
    const int i = IndexOfRealPin(APin);
    return i < 0 ? nullptr : FEntries[size_t(i)].get();
}

int TPNLinkTable::Position(const TPNEntryRef& AEntry) const
{
    auto same = [&AEntry](const TPNPinEntry* e) { return e == AEntry.Entry && e->Serial == AEntry.Serial; };
    if (FIndexed) {
        const auto it = FByRealPin.find(AEntry.RealPin);
        if (it == FByRealPin.end())
            return -1;
        if (it->second.Count == 1)
            return same(it->second.Last) ? int(it->second.Last->FPosition) : -1;
    }
    for (size_t i = FEntries.size(); i-- > 0;)
        if (same(FEntries[i].get()))
            return int(i);
    return -1;
}

void TPNLinkTable::Index(TPNPinEntry& AEntry)
{
    TIndexed& x = FByRealPin[AEntry.RealPin];
    x.Last = &AEntry;
    ++x.Count;
}

void TPNLinkTable::Unindex(TPNPinEntry& AEntry)
{
    const auto it = FByRealPin.find(AEntry.RealPin);
    if (--it->second.Count == 0) {
        FByRealPin.erase(it);
        return;
    }
    if (it->second.Last != &AEntry)
        return;
    for (size_t i = FEntries.size(); i-- > 0;)
        if (FEntries[i]->RealPin == AEntry.RealPin && FEntries[i].get() != &AEntry) {
            it->second.Last = FEntries[i].get();
            return;
        }
}

void TPNLinkTable::Renumber(size_t AFrom)
{
    for (size_t i = AFrom; i < FEntries.size(); ++i)
        FEntries[i]->FPosition = i;
}

TPNPinEntry& TPNLinkTable::Add(TPNBasicPin* ARealPin, TPNBasicPin* AConnectionPin, TPNBasicPin* ANotifyAfterPin)
{
    auto e = std::make_unique<TPNPinEntry>();
    e->RealPin = ARealPin;
    e->ConnectionPin = AConnectionPin;
    e->NotifyAfterPin = ANotifyAfterPin;
    if (ANotifyAfterPin)
        FReorderDue.store(true, std::memory_order_relaxed);
    static std::atomic<uint64_t> serials {0};
    e->Serial = ++serials;
    e->Flight = TPNLinkFlight::Create();
    NotePinReference(FOwner, ARealPin);
    NotePinReference(FOwner, AConnectionPin);
    NotePinReference(FOwner, ANotifyAfterPin);
    for (TPNBasicPin* p : {static_cast<TPNBasicPin*>(FOwner), ARealPin, AConnectionPin})
        if (p)
            p->NoteLinked();
    FEntries.push_back(std::move(e));
    ++FUnsettled;
    TPNPinEntry& added = *FEntries.back();
    if (FIndexed) {
        added.FPosition = FEntries.size() - 1;
        Index(added);
    } else if (FEntries.size() >= KIndexFrom) {
        FIndexed = true;
        for (auto& x : FEntries)
            Index(*x);
        Renumber(0);
    }
    return added;
}

namespace {

// A removed link: no delivery begins over it any more; the running ones are waited for,
// and its converter let go, once the link lock is let go.
void Retire(TPNPin* AOwner, std::unique_ptr<TPNPinEntry> AEntry)
{
    DrainAfterCut(AOwner, AEntry->RealPin, std::move(AEntry->Flight));
    if (AEntry->Converter)
        AfterLinkChange([converter = std::move(AEntry->Converter)]() {});
}

}  // namespace

void TPNLinkTable::KeepForSends(const TPNFlightRef& AFlight)
{
    // A send that copies the links from now on finds the flight gone; one that copied
    // them before counts itself running from before its copy to after its last delivery.
    if (FSendsRunning.load(std::memory_order_seq_cst) == 0) {
        FKeptFlights.clear();
        return;
    }
    FKeptFlights.push_back(AFlight);
}

void TPNLinkTable::Erase(size_t AIndex)
{
    if (FIndexed)
        Unindex(*FEntries[AIndex]);
    std::unique_ptr<TPNPinEntry> gone = std::move(FEntries[AIndex]);
    KeepForSends(gone->Flight);
    if (gone->FSettled)
        --SettledOf(gone->FSettledType);
    else
        --FUnsettled;
    FEntries.erase(FEntries.begin() + long(AIndex));
    if (FIndexed && FEntries.size() < KIndexFrom / 2) {
        FIndexed = false;
        FByRealPin.clear();
    } else if (FIndexed) {
        Renumber(AIndex);
    }
    Retire(FOwner, std::move(gone));
}

bool TPNLinkTable::Remove(TPNEntryRef AEntry)
{
    const int i = Position(AEntry);
    if (i < 0)
        return false;
    Erase(size_t(i));
    return true;
}

void TPNLinkTable::Clear()
{
    while (!FEntries.empty())
        Erase(FEntries.size() - 1);
}

bool TPNLinkTable::Holds(TPNEntryRef AEntry) const { return Position(AEntry) >= 0; }

void TPNLinkTable::Redirect(TPNPinEntry& AEntry, TPNBasicPin* AConnectionPin, IntfPtr<IPNFormatConverter> AConverter)
{
    KeepForSends(AEntry.Flight);
    DrainAfterCut(FOwner, AEntry.RealPin, std::exchange(AEntry.Flight, TPNLinkFlight::Create()));
    if (AEntry.Converter && AEntry.Converter != AConverter)
        AfterLinkChange([converter = std::move(AEntry.Converter)]() {});
    AEntry.Converter = std::move(AConverter);
    AEntry.ConnectionPin = AConnectionPin;
    NotePinReference(FOwner, AConnectionPin);
    if (AConnectionPin)
        AConnectionPin->NoteLinked();
    Unsettle(AEntry);
    if (AEntry.Converter && std::find(FConverters.begin(), FConverters.end(), AEntry.Converter) == FConverters.end())
        FConverters.push_back(AEntry.Converter);
}

void TPNLinkTable::DropUnusedConverters()
{
    for (size_t c = FConverters.size(); c-- > 0;) {
        const bool used = std::any_of(FEntries.begin(), FEntries.end(),
                                      [&](const auto& e) { return e->Converter == FConverters[c]; });
        if (!used) {
            AfterLinkChange([converter = std::move(FConverters[c])]() {});
            FConverters.erase(FConverters.begin() + long(c));
        }
    }
}

TPNFlightRef TPNLinkTable::FlightInto(TPNBasicPin* AConnectionPin) const
{
    // Nearly always the link to the pin itself, found without a walk.
    if (FIndexed)
        if (const TPNPinEntry* e = Find(AConnectionPin); e && e->ConnectionPin == AConnectionPin)
            return e->Flight;
    for (auto& e : FEntries)
        if (e->ConnectionPin == AConnectionPin)
            return e->Flight;
    return nullptr;
}

size_t& TPNLinkTable::SettledOf(const TGUID& AType)
{
    for (auto& [type, count] : FSettled)
        if (type == AType)
            return count;
    return FSettled.emplace_back(AType, 0).second;
}

void TPNLinkTable::Unsettle(TPNPinEntry& AEntry)
{
    if (!AEntry.FSettled)
        return;
    AEntry.FSettled = false;
    --SettledOf(AEntry.FSettledType);
    ++FUnsettled;
}

void TPNLinkTable::UnsettleAll()
{
    for (auto& e : FEntries)
        e->FSettled = false;
    FSettled.clear();
    FUnsettled = FEntries.size();
}

std::vector<TPNBasicPin*> TPNLinkTable::LinksToRetype(const TGUID& AID, TPNBasicPin* ATarget)
{
    const uint64_t epoch = PNTypeEpoch();
    if (epoch != FSettledEpoch) {
        UnsettleAll();
        FSettledEpoch = epoch;
    }
    const bool leaveSettled = !PNDataTypeDependencies();
    if (leaveSettled) {
        const size_t visits = FEntries.size() - SettledOf(AID);
        if (visits == 0)
            return {};
        // The link just made, and only it, still to be told.
        if (const TPNPinEntry* e = Find(ATarget); visits == 1 && e && !e->FSettled)
            return {ATarget};
    }
    std::vector<TPNBasicPin*> pins;
    for (auto& e : FEntries)
        if (!leaveSettled || !e->FSettled || e->ConnectedID != AID)
            pins.push_back(e->RealPin);
    return pins;
}

void TPNLinkTable::Settle(TPNEntryRef AEntry, const TGUID& AType, TPNBasicPin* AConnectionPin, uint64_t AEpoch)
{
    if (AEpoch != FSettledEpoch || AEpoch != PNTypeEpoch())
        return;
    const int i = Position(AEntry);
    if (i < 0)
        return;
    TPNPinEntry& e = *FEntries[size_t(i)];
    // Told about another type or pin than the link has now: it stays to be told.
    if (e.FSettled || e.ConnectedID != AType || e.ConnectionPin != AConnectionPin)
        return;
    e.FSettled = true;
    e.FSettledType = AType;
    ++SettledOf(AType);
    --FUnsettled;
}

void TPNLinkTable::ForgetAfterPin(TPNBasicPin* APin) { ReplaceAfterPin(APin, nullptr); }

void TPNLinkTable::ReplaceAfterPin(TPNBasicPin* AOldPin, TPNBasicPin* ANewPin)
{
    if (ANewPin && NamesAfterPin(AOldPin))
        NotePinReference(FOwner, ANewPin);
    for (auto& e : FEntries)
        if (e->NotifyAfterPin == AOldPin) {
            e->NotifyAfterPin = ANewPin;
            if (ANewPin)
                FReorderDue.store(true, std::memory_order_relaxed);
        }
}

void TPNLinkTable::SetAfterPin(TPNPinEntry& AEntry, TPNBasicPin* APin)
{
    NotePinReference(FOwner, APin);
    AEntry.NotifyAfterPin = APin;
    if (APin)
        FReorderDue.store(true, std::memory_order_relaxed);
}

void TPNLinkTable::Reorder()
{
    bool anyAfter = false;
    bool anyWeight = false;
    for (auto& e : FEntries) {
        if (e->ModificationLevel > 0)
            --e->ModificationLevel;
        e->FReordered = false;
        anyAfter = anyAfter || e->NotifyAfterPin;
        anyWeight = anyWeight || e->ModificationLevel > 0;
    }
    // Sorted and weightless, with no after-pin, the links stay as they are until a
    // delivery changes data or a link is ordered after a pin.
    FReorderDue.store(anyAfter || anyWeight, std::memory_order_relaxed);
    // Insertion sort: stable, in place, and nearly free on the already sorted list.
    bool moved = false;
    for (size_t i = 1; i < FEntries.size(); ++i)
        for (size_t j = i; j > 0 && FEntries[j - 1]->ModificationLevel > FEntries[j]->ModificationLevel; --j) {
            std::swap(FEntries[j - 1], FEntries[j]);
            moved = true;
        }
    if (moved && FIndexed)
        Renumber(0);
    if (!anyAfter)
        return;
    // Only visited links ever move, and only further on: the first link not visited yet
    // is always the next one in the order before the pass.
    size_t i = 0;
    while (i < FEntries.size()) {
        TPNPinEntry* e = FEntries[i].get();
        if (e->FReordered) {
            ++i;
            continue;
        }
        e->FReordered = true;
        int j = e->NotifyAfterPin ? IndexOfRealPin(e->NotifyAfterPin) : -1;
        if (j < 0 || size_t(j) <= i) {
            ++i;
            continue;
        }
        std::rotate(FEntries.begin() + long(i), FEntries.begin() + long(i) + 1, FEntries.begin() + j + 1);
        if (FIndexed)
            for (size_t k = i; k <= size_t(j); ++k)
                FEntries[k]->FPosition = k;
    }
}

// ------------------------------------------------------------------------ queries

int TPNLinkTable::Count()
{
    IPNLockSection r = FOwner->ReadLock();
    return int(FEntries.size());
}

TPNBasicPin* TPNLinkTable::Get(int AIndex)
{
    IPNLockSection r = FOwner->ReadLock();
    if (AIndex < 0 || size_t(AIndex) >= FEntries.size())
        RaiseIndexOutOfRange(AIndex);
    return FEntries[size_t(AIndex)]->RealPin;
}

int TPNLinkTable::ConverterCount()
{
    IPNLockSection r = FOwner->ReadLock();
    return int(FConverters.size());
}

IntfPtr<IPNFormatConverter> TPNLinkTable::GetConverter(int AIndex)
{
    IPNLockSection r = FOwner->ReadLock();
    if (AIndex < 0 || size_t(AIndex) >= FConverters.size())
        RaiseIndexOutOfRange(AIndex);
    return FConverters[size_t(AIndex)];
}

bool TPNLinkTable::Contains(TPNBasicPin* APin)
{
    IPNLockSection r = FOwner->ReadLock();
    return IndexOfRealPin(APin) >= 0;
}

int32_t TPNLinkTable::Weight(TPNBasicPin* APin)
{
    IPNLockSection r = FOwner->ReadLock();
    int i = IndexOfRealPin(APin);
    return i < 0 ? 0 : FEntries[size_t(i)]->ModificationLevel;
}

bool TPNLinkTable::FindLink(TPNBasicPin* APin, TPNBasicPin** AAfterPin, TGUID* AID)
{
    IPNLockSection r = FOwner->ReadLock();
    int i = IndexOfRealPin(APin);
    if (i < 0)
        return false;
    if (AAfterPin)
        *AAfterPin = FEntries[size_t(i)]->NotifyAfterPin;
    if (AID)
        *AID = FEntries[size_t(i)]->ConnectedID;
    return true;
}

TPNFlightRef TPNLinkTable::FlightOf(TPNBasicPin* APin)
{
    IPNLockSection r = FOwner->ReadLock();
    int i = IndexOfRealPin(APin);
    return i < 0 ? nullptr : FEntries[size_t(i)]->Flight;
}

bool TPNLinkTable::NamesAfterPin(TPNBasicPin* APin)
{
    IPNLockSection r = FOwner->ReadLock();
    for (auto& e : FEntries)
        if (e->NotifyAfterPin == APin)
            return true;
    return false;
}

std::vector<TPNBasicPin*> TPNLinkTable::RealPins()
{
    IPNLockSection r = FOwner->ReadLock();
    std::vector<TPNBasicPin*> pins;
    pins.reserve(FEntries.size());
    for (auto& e : FEntries)
        pins.push_back(e->RealPin);
    return pins;
}

bool TPNLinkTable::IsLinkedTo(const std::string& APinName)
{
    TPNLinkSection question;
    std::vector<TPNBasicPin*> pins = RealPins();
    const std::string root = FOwner->GetRootName();
    for (TPNBasicPin* p : pins)
        if (p->GetFullName(true) == APinName || (p->GetRootName() == root && p->GetFullName(false) == APinName))
            return true;
    return false;
}

// -------------------------------------------------------------------------- sends

namespace {

// The tables whose owner's links the calling thread is cutting itself.
thread_local std::vector<const TPNLinkTable*> TCutting;
// How many: every send asks, and nearly always none (a plain count is read without the
// vector's thread-local initialiser).
constinit thread_local int TCuttingCount = 0;

// The sends this thread is inside, innermost first; each one's record lives on its stack.
thread_local TPNLinkTable::TSending* TSends = nullptr;

struct TSendCopy {
    TPNBasicPin* ConnectionPin;
    TPNBasicPin* RealPin;
    TGUID ID;
    TPNSubmit Submit;
    TPNFormatConverter* Converter;  // counted while the send runs
    TPNLinkFlight* Flight;          // kept by its link, or by the table (KeepForSends)
    bool Delivered;
};

// A converter shared by several links gets each operation once: over the first of them
// that delivers it. Not the first listed: that link may be being cut, and the converter
// then serves the others all the same.
bool DeliveredBefore(const TSendCopy* ACopies, size_t AIndex)
{
    const TSendCopy& c = ACopies[AIndex];
    if (c.ConnectionPin == c.RealPin)
        return false;
    for (size_t j = 0; j < AIndex; ++j)
        if (ACopies[j].Delivered && ACopies[j].ConnectionPin == c.ConnectionPin)
            return true;
    return false;
}

// Sends of one pin nested deeper than this on one thread go round a loop of links.
constexpr int KMaxNesting = 200;

}  // namespace

TPNLinkTable::TInDisconnect::TInDisconnect(const TPNLinkTable& ATable)
{
    TCutting.push_back(&ATable);
    ++TCuttingCount;
}

TPNLinkTable::TInDisconnect::~TInDisconnect()
{
    TCutting.pop_back();
    --TCuttingCount;
}

bool TPNLinkTable::InDisconnect() const
{
    return TCuttingCount > 0 && std::find(TCutting.begin(), TCutting.end(), this) != TCutting.end();
}

TPNLinkTable::TSending::TSending(const TPNLinkTable& ATable) noexcept : FTable(&ATable), FOuter(TSends)
{
    TSends = this;
}

TPNLinkTable::TSending::~TSending() { TSends = FOuter; }

int TPNLinkTable::Nesting() const noexcept
{
    int n = 0;
    for (const TSending* s = TSends; s; s = s->FOuter)
        n += s->FTable == this;
    return n;
}

TPNNotifyResult TPNLinkTable::Send(IPNNotifyOperation* AOperation, TPNBasicPin* AOnlyTo, IPNLock* AUnlockAround,
                                   IPNDestroyLockSection AKeep)
{
    IntfPtr<IPNNotifyOperation> hold(AOperation);
    // Sent while this thread changes links (a stream pin's stop or replay): the link lock
    // and the thread's locks are given up for the whole send. Otherwise this costs one look
    // at a thread's count.
    TPNSendOutside outside(FOwner);
    if (outside.Refused())
        return {};
    // Kept until the last touch below: a thread that frees the owner waits for the whole
    // send, not just for the delivery running, and one that began before takes it.
    if (!AKeep) {
        AKeep = FOwner->DestroyLockIntf()->Lock();
        if (!AKeep)
            return {};  // another thread frees the owner
    }
    if (Nesting() > KMaxNesting)
        throw EPNException(SPNDependsOnItself);
    TSending sending(*this);

    // Counted from before the copy until after the last delivery (the copies name
    // flights by address only); declared first, so that it ends last.
    struct TRunning {
        std::atomic<int>& Count;
        explicit TRunning(std::atomic<int>& ACount) : Count(ACount) { Count.fetch_add(1, std::memory_order_seq_cst); }
        ~TRunning() { Count.fetch_sub(1, std::memory_order_seq_cst); }
    } running(FSendsRunning);

    // The links are copied once; no heap is touched for up to KInlineLinks links.
    TSendCopy inlineCopies[KInlineLinks];
    std::unique_ptr<TSendCopy[]> heapCopies;
    TSendCopy* copies = inlineCopies;
    size_t n = 0;
    {
        IPNLockSection r = FOwner->ReadLock();
        n = FEntries.size();
        if (n > KInlineLinks) {
            heapCopies.reset(new TSendCopy[n]);
            copies = heapCopies.get();
        }
        for (size_t i = 0; i < n; ++i) {
            const TPNPinEntry& e = *FEntries[i];
            // The link holds its converter, so the count is not zero here.
            TPNFormatConverter* conv = e.Converter ? e.Converter->Converter() : nullptr;
            if (conv)
                conv->_AddRef();
            copies[i] = {e.ConnectionPin, e.RealPin, e.ConnectedID, e.SubmitFunction, conv, e.Flight.get(), false};
        }
    }

    // Whichever way the send ends: the order is brought up to date, and the converter
    // references go with no section of the owner held (the last one frees its converter).
    struct TDone {
        TPNLinkTable* Table;
        TSendCopy* Copies;
        size_t N;
        ~TDone()
        {
            if (Table->FReorderDue.load(std::memory_order_relaxed)) {
                IPNLockSection w = Table->FOwner->WriteLock();
                if (!Table->InDisconnect())
                    Table->Reorder();
            }
            bool any = false;
            for (size_t i = 0; i < N; ++i)
                any = any || Copies[i].Converter;
            if (!any)
                return;
            IPNLockSection u = Table->FOwner->UnlockAll();
            for (size_t i = 0; i < N; ++i)
                if (Copies[i].Converter)
                    Copies[i].Converter->_Release();
        }
    } done {this, copies, n};

    TPNNotifyResult result = FOwner->NotifyStatePins(AOperation, {}, nullptr);
    const TPNDestroyLock& destroyLock = *FOwner->DestroyLockIntf()->Instance();
    for (size_t i = 0; i < n; ++i) {
        // Another thread frees the owner, and waits for this send: the rest is skipped.
        if (destroyLock.DestroyedByAnother())
            break;
        TSendCopy& c = copies[i];
        if (AOnlyTo && c.RealPin != AOnlyTo)
            continue;
        if (!c.Submit.Assigned() || DeliveredBefore(copies, i))
            continue;
        TPNNotifyState state;
        if (i + 1 == n)
            state.Include(nsLastIteration);
        TPNNotifyResult answer;
        {
            IPNLockSection unlocked;
            if (AUnlockAround)
                unlocked = AUnlockAround->UnlockAll();
            // A link removed since the copy was made, or being cut by another thread, is
            // not served (its pins may be gone already); one that is there stays until
            // this delivery has returned. The other links are served as ever.
            TPNFlightDelivery delivery(c.Flight);
            if (!delivery)
                continue;
            c.Delivered = true;
            pnhazard::TDelivery inDelivery(FOwner);
            answer = c.Submit(static_cast<IPNStream*>(c.ConnectionPin), &c.ID, AOperation, state);
        }
        if (answer.Contains(nrDataChanged)) {
            IPNLockSection w = FOwner->WriteLock();
            int k = IndexOfRealPin(c.RealPin);
            if (k >= 0 && FEntries[size_t(k)]->ModificationLevel < 10000) {
                FEntries[size_t(k)]->ModificationLevel += 4;
                FReorderDue.store(true, std::memory_order_relaxed);
            }
        }
    }
    return result;
}

}  // namespace dcs
