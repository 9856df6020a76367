/*
 * Keeps one process-wide index, under a single mutex, of registered pins and, for each, the pins
 * that may point at it and the pins it may point at. pnreferrers::Add registers a pin with a
 * rising order number. NotePinReference records a pair only when both ends are registered.
 * pnreferrers::Remove unregisters a pin, takes it out of its partners' sets and returns the pins
 * that referred to it. Contains tells whether a pin is registered.
 */
#include "components/pins/PNPinReferrers.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace dcs {

namespace {

// A set of pins in no particular order: a list, found through a hash once it is long (a
// source linked to thousands of sinks names each of them).
class TPinSet {
public:
    const std::vector<TPNBasicPin*>& List() const { return FList; }
    void Add(TPNBasicPin* APin)
    {
        // Duplicates are ignored; the search is linear until the hash exists.
        if (FIndexed ? FWhere.contains(APin) : std::find(FList.begin(), FList.end(), APin) != FList.end())
            return;
        FList.push_back(APin);
        if (FIndexed) {
            FWhere.emplace(APin, FList.size() - 1);
        } else if (FList.size() > KIndexFrom) {
            FIndexed = true;
            for (size_t i = 0; i < FList.size(); ++i)
                FWhere.emplace(FList[i], i);
        }
    }
    void Erase(TPNBasicPin* APin)
    {
        size_t i;
        if (FIndexed) {
            const auto it = FWhere.find(APin);
            if (it == FWhere.end())
                return;
            i = it->second;
            FWhere.erase(it);
        } else {
            const auto it = std::find(FList.begin(), FList.end(), APin);
            if (it == FList.end())
                return;
            i = size_t(it - FList.begin());
        }
        // The last pin takes its place.
        FList[i] = FList.back();
        FList.pop_back();
        // The moved pin's hash entry is rewritten unless the erased pin was the last one.
        if (FIndexed && i < FList.size())
            FWhere[FList[i]] = i;
    }

private:
    static constexpr size_t KIndexFrom = 32;
    std::vector<TPNBasicPin*> FList;
    bool FIndexed = false;
    std::unordered_map<TPNBasicPin*, size_t> FWhere;
};

struct TEntry {
    // Later registrations get higher numbers, which Remove sorts by.
    uint64_t Order = 0;
    TPinSet Referrers;  // pins that may point at this one
    TPinSet Targets;    // pins this one may point at
};

struct TIndex {
    std::mutex Mutex;
    std::unordered_map<TPNBasicPin*, TEntry> Entries;
    uint64_t NextOrder = 0;
};

TIndex& Index()
{
    static auto* index = new TIndex;  // outlives every static pin owner
    return *index;
}

}  // namespace

void NotePinReference(TPNBasicPin* AReferrer, TPNBasicPin* ATarget)
{
    // Null pins and a pin pointing at itself are not recorded.
    if (!AReferrer || !ATarget || AReferrer == ATarget)
        return;
    TIndex& x = Index();
    std::lock_guard lock(x.Mutex);
    const auto referrer = x.Entries.find(AReferrer);
    const auto target = x.Entries.find(ATarget);
    // A pair is recorded only when both pins are registered; a pin not yet added or already
    // removed is ignored.
    if (referrer == x.Entries.end() || target == x.Entries.end())
        return;
    target->second.Referrers.Add(AReferrer);
    referrer->second.Targets.Add(ATarget);
}

namespace pnreferrers {

void Add(TPNBasicPin* APin)
{
    TIndex& x = Index();
    std::lock_guard lock(x.Mutex);
    // Adding a pin already registered keeps its sets and gives it a newer order number.
    x.Entries[APin].Order = x.NextOrder++;
}

std::vector<TPNBasicPin*> Remove(TPNBasicPin* APin)
{
    TIndex& x = Index();
    std::vector<std::pair<uint64_t, TPNBasicPin*>> ordered;
    {
        std::lock_guard lock(x.Mutex);
        const auto it = x.Entries.find(APin);
        if (it == x.Entries.end())
            return {};
        // APin leaves each target's referrer set and each referrer's target set, and partners no
        // longer registered are skipped.
        for (TPNBasicPin* t : it->second.Targets.List())
            if (auto target = x.Entries.find(t); target != x.Entries.end())
                target->second.Referrers.Erase(APin);
        for (TPNBasicPin* r : it->second.Referrers.List())
            if (auto referrer = x.Entries.find(r); referrer != x.Entries.end()) {
                referrer->second.Targets.Erase(APin);
                ordered.emplace_back(referrer->second.Order, r);
            }
        x.Entries.erase(it);
    }
    // The newest referrer comes first: referrers with orders 3, 7 and 5 come back as 7, 5, 3.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TPNBasicPin*> result;
    result.reserve(ordered.size());
    for (const auto& o : ordered)
        result.push_back(o.second);
    return result;
}

bool Contains(TPNBasicPin* APin)
{
    TIndex& x = Index();
    std::lock_guard lock(x.Mutex);
    return x.Entries.contains(APin);
}

}  // namespace pnreferrers

}  // namespace dcs
