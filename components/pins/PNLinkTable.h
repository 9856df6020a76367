// The links of a pin that serves several pins at once: a source pin's links to its sinks,
// a multi-source sink's links to its sources. Both keep them, weigh them and send over
// them the same way, so the table is one part both own.
//
// The hot path is Send: one snapshot of the links under the owner's section, then each
// delivery with no section held, over the link's flight and guarded by the owner's
// destroy lock. It touches no heap for up to KInlineLinks links.
#pragma once

#include "components/pins/PNDestroyLock.h"
#include "components/pins/PNLinkFlight.h"
#include "components/pins/PNOperations.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dcs {

class TPNBasicPin;
class TPNPin;
class IPNFormatConverter;
class IPNLock;

// One link.
struct TPNPinEntry {
    // The pin operations are handed to: the linked pin, or the pin of the converter put
    // in between.
    TPNBasicPin* ConnectionPin = nullptr;
    TPNBasicPin* RealPin = nullptr;  // the linked pin
    TPNBasicPin* NotifyAfterPin = nullptr;
    TGUID ConnectedID;
    TPNSubmit SubmitFunction;
    // The serving weight: raised by deliveries that changed data, lowered by every send;
    // lighter links are served first.
    int32_t ModificationLevel = 0;
    // The converter the link goes through, held by the link: its pins live as long as
    // the link names one of them.
    IntfPtr<IPNFormatConverter> Converter;
    // The deliveries over the link (see PNLinkFlight.h); a new one for a link pointed at
    // another connection pin.
    TPNFlightRef Flight;
    // Told apart from a later entry made at the same address.
    uint64_t Serial = 0;

private:
    friend class TPNLinkTable;
    bool FReordered = false;  // visited by the current reorder pass
    // Whether the pin the link delivers to was told the link's present type since it was
    // last chosen (see TPNLinkTable::LinksToRetype), and that type.
    bool FSettled = false;
    TGUID FSettledType;
    size_t FPosition = 0;  // kept while the table is indexed
};

// Names one entry across a change whose link lock is given up meanwhile: by then the entry
// may be gone and another made at its address, which this does not name.
struct TPNEntryRef {
    TPNEntryRef() = default;
    TPNEntryRef(TPNPinEntry& AEntry) : Entry(&AEntry), Serial(AEntry.Serial), RealPin(AEntry.RealPin) {}
    TPNPinEntry* operator->() const { return Entry; }
    TPNPinEntry* Entry = nullptr;
    uint64_t Serial = 0;
    TPNBasicPin* RealPin = nullptr;  // looked up by, without touching an entry that may be gone
};

class TPNLinkTable {
public:
    using TEntries = std::vector<std::unique_ptr<TPNPinEntry>>;
    static constexpr size_t KInlineLinks = 32;

    // AOwner: the pin whose sections guard the table (not owned).
    explicit TPNLinkTable(TPNPin* AOwner);
    ~TPNLinkTable();
    TPNLinkTable(const TPNLinkTable&) = delete;
    TPNLinkTable& operator=(const TPNLinkTable&) = delete;

    // ---- the caller holds a section of the owner (and the link lock, to change links)

    size_t Size() const { return FEntries.size(); }
    bool Empty() const { return FEntries.empty(); }
    TPNPinEntry& operator[](size_t AIndex) { return *FEntries[AIndex]; }
    TPNPinEntry& Front() { return *FEntries.front(); }
    TPNPinEntry& Back() { return *FEntries.back(); }
    TEntries::const_iterator begin() const { return FEntries.begin(); }
    TEntries::const_iterator end() const { return FEntries.end(); }
    // The last link to APin, or -1. Found through an index once the table is long.
    int IndexOfRealPin(TPNBasicPin* APin) const;
    // The link to APin, null without one (the last, should there be several).
    TPNPinEntry* Find(TPNBasicPin* APin) const;
    // Appends a link; it is served from the next send on.
    TPNPinEntry& Add(TPNBasicPin* ARealPin, TPNBasicPin* AConnectionPin, TPNBasicPin* ANotifyAfterPin);
    // Removing a link closes its flight: no delivery begins over it any more, also from a
    // send that copied it before; the deliveries running over it are waited for once the
    // link lock is let go (both its pins held until then), and its converter reference
    // goes then too.
    void Erase(size_t AIndex);
    // Removes AEntry if it is still listed; answers whether it was.
    bool Remove(TPNEntryRef AEntry);
    void Clear();
    bool Holds(TPNEntryRef AEntry) const;
    // Points a link at another connection pin, through AConverter (may be null): counts as
    // a cut of the old way and a new link.
    void Redirect(TPNPinEntry& AEntry, TPNBasicPin* AConnectionPin, IntfPtr<IPNFormatConverter> AConverter);
    // The flight of the first link that delivers to AConnectionPin, null without one.
    TPNFlightRef FlightInto(TPNBasicPin* AConnectionPin) const;
    // The link's type was chosen anew (or it goes through another pin now): the pin it
    // delivers to has not been told yet.
    void Unsettle(TPNPinEntry& AEntry);
    // Links ordered after APin are served in weight order from now on.
    void ForgetAfterPin(TPNBasicPin* APin);
    void ReplaceAfterPin(TPNBasicPin* AOldPin, TPNBasicPin* ANewPin);
    // The converters the links go through, also held here; dropped only outside the
    // owner's sections (freeing a converter unlinks its pins).
    std::vector<IntfPtr<IPNFormatConverter>>& Converters() { return FConverters; }
    // Takes the converters that no link goes through any more off the list; they are let
    // go once the link lock is.
    void DropUnusedConverters();
    // Under the owner's write section: every weight drops by one, links are stably
    // ordered by weight, then a link ordered after a pin whose link lies further on moves
    // to just behind it (one pass, in the order before it, so after-pins that loop
    // cannot make it go round). Allocates nothing.
    void Reorder();

    // ---- retyping; the caller holds the link lock and a section of the owner

    // The linked pins of the links a retyping to AID has to visit, in the order of the
    // links: those whose type is not AID, and those whose receiving pin was not told their
    // present type since it was chosen. The others are left out: telling their pins again
    // would change nothing, as long as no pin declares data-type dependencies (which make
    // a pin's answer depend on other pins) and no pin changes its types (both checked
    // here, see PNTypeEpoch.h). ATarget, the pin whose link began the retyping, is looked
    // at first, so that linking one more pin costs the same however many links there are.
    std::vector<TPNBasicPin*> LinksToRetype(const TGUID& AID, TPNBasicPin* ATarget);
    // AEntry's receiving pin AConnectionPin has been told the link's type AType; AEpoch:
    // PNTypeEpoch() read before it was told. Kept only while the link is unchanged.
    void Settle(TPNEntryRef AEntry, const TGUID& AType, TPNBasicPin* AConnectionPin, uint64_t AEpoch);

    // ---- take the owner's read section

    int Count();
    // The linked pin of link AIndex; a range error beyond the links.
    TPNBasicPin* Get(int AIndex);
    int ConverterCount();
    IntfPtr<IPNFormatConverter> GetConverter(int AIndex);
    bool Contains(TPNBasicPin* APin);
    // The weight of the link to APin, 0 when there is none.
    int32_t Weight(TPNBasicPin* APin);
    // Whether a link to APin is there; its after-pin and type then go to the outputs.
    bool FindLink(TPNBasicPin* APin, TPNBasicPin** AAfterPin, TGUID* AID);
    // The flight of the link to APin, null without one.
    TPNFlightRef FlightOf(TPNBasicPin* APin);
    bool NamesAfterPin(TPNBasicPin* APin);
    // The linked pins, copied so that the caller can call them with no section held.
    std::vector<TPNBasicPin*> RealPins();
    // Whether a linked pin has the full name APinName, or that name without its root form
    // when it shares the owner's root.
    bool IsLinkedTo(const std::string& APinName);

    // ---- sends

    // Delivers AOperation over every link (only those to AOnlyTo when set), after the
    // owner's state-linked pins. Takes the owner's sections itself and holds none while a
    // delivery runs; AUnlockAround (may be null) is a further lock whose levels the
    // calling thread gives up around each delivery. A converter shared by several links
    // is sent the operation once. A link removed while the send runs, or being cut by
    // another thread, is not served; the others are. Once done the links are reordered,
    // unless this thread is cutting one of them (see TInDisconnect). Raises EPNException
    // when sends through the owner nest without end on the calling thread.
    // The owner is kept by its destroy lock from the snapshot to the send's last touch of
    // it: AKeep, when the caller took that section already (before it gave up the locks
    // that kept the owner until then), else taken here; nothing is sent while another
    // thread frees the owner.
    TPNNotifyResult Send(IPNNotifyOperation* AOperation, TPNBasicPin* AOnlyTo, IPNLock* AUnlockAround,
                         IPNDestroyLockSection AKeep = {});

    // Counts, until it ends, one send through the owner on the calling thread (a send, or
    // a new-link notification); Nesting answers how many this thread is inside. A send
    // that comes back to the owner through a loop of links nests; sends of other threads
    // do not count.
    class TSending {
    public:
        explicit TSending(const TPNLinkTable& ATable) noexcept;
        ~TSending();
        TSending(const TSending&) = delete;
        TSending& operator=(const TSending&) = delete;

    private:
        friend class TPNLinkTable;
        const TPNLinkTable* FTable;
        TSending* FOuter;
    };
    int Nesting() const noexcept;

    // Marks, until it ends, that the calling thread is cutting one of the owner's links
    // itself: the sends it makes meanwhile (a stream's stop to the sink) leave the order
    // and the weights of the links alone.
    class TInDisconnect {
    public:
        explicit TInDisconnect(const TPNLinkTable& ATable);
        ~TInDisconnect();
        TInDisconnect(const TInDisconnect&) = delete;
        TInDisconnect& operator=(const TInDisconnect&) = delete;
    };
    // Whether the calling thread is cutting one of the owner's links itself.
    bool InDisconnect() const;

private:
    // From this many links on, links are found through FByRealPin (and again by a walk
    // once fewer than half as many are left).
    static constexpr size_t KIndexFrom = 32;
    struct TIndexed {
        TPNPinEntry* Last = nullptr;  // the last added of the links to the pin
        int Count = 0;
    };
    void Index(TPNPinEntry& AEntry);
    void Unindex(TPNPinEntry& AEntry);
    void Renumber(size_t AFrom);
    int Position(const TPNEntryRef& AEntry) const;
    int Scan(TPNBasicPin* APin) const;
    void UnsettleAll();
    size_t& SettledOf(const TGUID& AType);

    TPNPin* FOwner;
    TEntries FEntries;
    std::vector<IntfPtr<IPNFormatConverter>> FConverters;
    bool FIndexed = false;
    std::unordered_map<TPNBasicPin*, TIndexed> FByRealPin;
    // Links not settled, the settled ones of each type, and the type epoch they were
    // settled in. Guarded by the link lock.
    size_t FUnsettled = 0;
    std::vector<std::pair<TGUID, size_t>> FSettled;
    uint64_t FSettledEpoch = 0;
};

}  // namespace dcs
