// Data-type dependencies: the narrowing of type lists and the accept tests along the
// sinks a source follows (declared with the stream pins).
#include "components/pins/PNMultiSinkPin.h"
#include "components/pins/PNPins.h"

#include <algorithm>

namespace dcs {

namespace {

// Runs a walk step once per pin: a walk that comes back to the pin through a loop finds
// its flag set and gets AOnLoop there. Called under the pin's section.
template <class R, class F> R Once(bool& AFlag, R AOnLoop, F AStep)
{
    // A set flag means this walk has already passed the pin, so the loop answer is returned and
    // the step is not run again.
    if (AFlag)
        return AOnLoop;
    AFlag = true;
    // Clearing on scope exit, exceptions included, lets the next query that is not nested run in
    // full. Because SourcesAcceptType and LinksAcceptType share FInTypeQuery, either one reached
    // inside the other on the same pin gets S_OK.
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear {AFlag};
    return AStep();
}

// E_NOINTERFACE when one of APins answers AAsk with anything but 0.
template <class P, class F> HRESULT EachAccepts(const std::vector<P*>& APins, F AAsk)
{
    // Stops at the first refusal; an empty list accepts.
    for (P* p : APins)
        if (AAsk(p) != S_OK)
            return E_NOINTERFACE;
    return S_OK;
}

std::vector<TPNBasicSinkPin*> DataTypeSourcesOf(TPNSourcePin* APin)
{
    std::vector<TPNBasicSinkPin*> r;
    // Copies the pins out of the list so that the walk runs over a vector of its own.
    TPNSinkPinList& list = APin->DataTypeSources();
    for (int i = 0, n = list.Count(); i < n; ++i)
        r.push_back(list.GetItem(i));
    return r;
}

// Reached from a source that follows ASink: a linked sink passes on the type agreed
// with its sources, which all of them must send (sources that disagree leave none); an
// unlinked one the types AKeep takes, in the sink's own order.
template <class F> void NarrowAtSink(TPNBasicSinkPin* ASink, TPNPinTypeRestricted& AList, F AKeep)
{
    const std::vector<TGUID> received = ASink->ReceivedTypes();
    // A linked sink keeps t only if every received type equals t. For example, {A, A} keeps A,
    // while {A, B} keeps nothing, because no t equals both.
    if (!received.empty()) {
        AList.KeepOnly([&](const TGUID& t) {
            return std::all_of(received.begin(), received.end(), [&](const TGUID& r) { return r == t; });
        });
        return;
    }
    // An unlinked sink first reorders the list to its own order, then filters it under its read
    // lock.
    TPNStreamPin::OrderLikePin(ASink, AList);
    IPNLockSection r = ASink->ReadLock();
    AList.KeepOnly(AKeep);
}

}  // namespace

// ---------------------------------------------------------------------- source pin

void TPNSourcePin::CollectOfferedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNLinkSection question;
    TPNStreamPin::CollectOfferedTypes(AList, AForPin);
    // The base collection runs first; each sink this source follows then narrows the result.
    for (TPNBasicSinkPin* k : DataTypeSourcesOf(this))
        k->RestrictOffered(AList, AForPin);
}

void TPNSourcePin::CollectAcceptedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNLinkSection question;
    TPNStreamPin::CollectAcceptedTypes(AList, AForPin);
    for (TPNBasicSinkPin* k : DataTypeSourcesOf(this))
        k->RestrictAccepted(AList, AForPin);
}

// Reached from a sink this pin follows: what the sink takes, this pin must send on.
void TPNSourcePin::RestrictOffered(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNLinkSection question;
    // False means this walk already reached the pin, which ends loops without narrowing twice.
    if (!AList.Visit(this))
        return;
    // What this pin offers must be accepted by all of its links.
    AList.KeepOnly([this](const TGUID& t) { return LinksAcceptType(t) == S_OK; });
    (void)AForPin;
}

void TPNSourcePin::RestrictAccepted(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNLinkSection question;
    if (!AList.Visit(this))
        return;
    AList.KeepOnly([this](const TGUID& t) {
        // The base SupportsType is called directly, bypassing overrides, and every link must
        // accept too.
        return TPNBasicPin::SupportsType(t) == S_OK && LinksAcceptType(t) == S_OK;
    });
    (void)AForPin;
}

HRESULT TPNSourcePin::SourcesAcceptType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    // Every sink this source follows must be able to receive AID; a loop back to this pin does not
    // veto.
    return Once(FInTypeQuery, HRESULT(S_OK), [&]() -> HRESULT {
        return EachAccepts(DataTypeSourcesOf(this), [&](TPNBasicSinkPin* k) { return k->CanReceiveType(AID); });
    });
}

HRESULT TPNSourcePin::LinksAcceptType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    return Once(FInTypeQuery, HRESULT(S_OK), [&]() -> HRESULT {
        // A type outside the pin's stream type is refused before any link is asked; with no links,
        // a contained type is accepted.
        if (!FStreamType.Contains(AID))
            return E_NOINTERFACE;
        std::vector<TPNBasicPin*> targets;
        for (auto& e : FLinks)
            targets.push_back(e->ConnectionPin);
        return EachAccepts(targets, [&](TPNBasicPin* p) { return p->SupportsType(AID); });
    });
}

void TPNSourcePin::RechooseLinkTypes(TPNBasicPin* ATarget) { RetypeEachLink(nullptr, ATarget); }

bool TPNSourcePin::FollowsType(TPNBasicPin* ASink)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    // A null sink answers false before the loop flag is touched.
    if (!ASink)
        return false;
    return Once(FInFollows, false, [&] {
        const std::vector<TPNBasicSinkPin*> sinks = DataTypeSourcesOf(this);
        for (TPNBasicSinkPin* k : sinks)
            if (k == ASink)
                return true;
        // Direct followers are checked first, then the search goes through the sources feeding
        // each followed sink. For example, if A follows sink K, K is fed by B, and B follows X,
        // then A follows X.
        for (TPNBasicSinkPin* k : sinks)
            for (TPNSourcePin* s : k->SendingPins())
                if (s->FollowsType(ASink))
                    return true;
        return false;
    });
}

// ------------------------------------------------------------------ basic sink pin

void TPNBasicSinkPin::CollectOfferedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNLinkSection question;
    TPNStreamPin::CollectOfferedTypes(AList, AForPin);
    std::vector<TPNSourcePin*> deps;
    {
        // The dependants are copied under the read lock, and the lock is dropped before they are
        // asked, since each of them takes its own locks.
        IPNLockSection r = ReadLock();
        deps = FDataTypeDependants;
    }
    for (TPNSourcePin* d : deps)
        d->RestrictOffered(AList, AForPin);
}

void TPNBasicSinkPin::CollectAcceptedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin)
{
    TPNLinkSection question;
    TPNStreamPin::CollectAcceptedTypes(AList, AForPin);
    std::vector<TPNSourcePin*> deps;
    {
        IPNLockSection r = ReadLock();
        // A pin that ignores upstream returns here, so the accepted list is left as the base
        // collection made it.
        if (IgnoresUpstream())
            return;
        deps = FDataTypeDependants;
    }
    for (TPNSourcePin* d : deps)
        d->RestrictAccepted(AList, AForPin);
}

void TPNBasicSinkPin::RestrictOffered(TPNPinTypeRestricted& AList, TPNBasicPin*)
{
    TPNLinkSection question;
    if (AList.Visit(this))
        NarrowAtSink(this, AList, [this](const TGUID& t) { return StreamType().Contains(t); });
}

void TPNBasicSinkPin::RestrictAccepted(TPNPinTypeRestricted& AList, TPNBasicPin*)
{
    TPNLinkSection question;
    if (AList.Visit(this) && !IgnoresUpstream())
        NarrowAtSink(this, AList, [this](const TGUID& t) { return TPNBasicPin::SupportsType(t) == S_OK; });
}

HRESULT TPNBasicSinkPin::DependantsAcceptType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    return Once(FInTypeQuery, HRESULT(S_OK), [&]() -> HRESULT {
        // A copy is used, so the list is not read while dependants are being asked.
        const std::vector<TPNSourcePin*> deps = FDataTypeDependants;
        return EachAccepts(deps, [&](TPNSourcePin* d) { return d->LinksAcceptType(AID); });
    });
}

HRESULT TPNBasicSinkPin::CanReceiveType(const TGUID& AID)
{
    TPNLinkSection question;
    IPNLockSection r = ReadLock();
    return Once(FInTypeQuery, HRESULT(S_OK), [&]() -> HRESULT {
        if (!FStreamType.Contains(AID))
            return E_NOINTERFACE;
        // Besides the stream type, every pin sending to this sink must support AID.
        return EachAccepts(SendingPins(), [&](TPNSourcePin* s) { return s->SupportsType(AID); });
    });
}

// ---------------------------------------------------------------------- sink pin

std::vector<TGUID> TPNSinkPin::ReceivedTypes()
{
    IPNLockSection r = ReadLock();
    // No source, or a null connection ID, gives an empty result, which NarrowAtSink treats as
    // unlinked.
    if (!FConnectionSourcePin || FConnectedID.IsNull())
        return {};
    return {FConnectedID};
}

std::vector<TPNSourcePin*> TPNSinkPin::SendingPins()
{
    IPNLockSection r = ReadLock();
    // A connected pin that is not a TPNSourcePin is left out.
    if (auto* s = dynamic_cast<TPNSourcePin*>(FConnectionSourcePin))
        return {s};
    return {};
}

// ------------------------------------------------------------ multi-source sink pin

std::vector<TGUID> TPNMultiSinkPin::ReceivedTypes()
{
    IPNLockSection r = ReadLock();
    std::vector<TGUID> ids;
    // Links whose connection ID is null are skipped, so they add no type to narrow by.
    for (auto& e : FLinks)
        if (!e->ConnectedID.IsNull())
            ids.push_back(e->ConnectedID);
    return ids;
}

std::vector<TPNSourcePin*> TPNMultiSinkPin::SendingPins()
{
    IPNLockSection r = ReadLock();
    std::vector<TPNSourcePin*> pins;
    for (auto& e : FLinks)
        if (auto* s = dynamic_cast<TPNSourcePin*>(e->ConnectionPin))
            pins.push_back(s);
    return pins;
}

void TPNMultiSinkPin::SourcesChanged()
{
    std::vector<TPNSourcePin*> deps;
    {
        IPNLockSection r = ReadLock();
        deps = FDataTypeDependants;
    }
    for (TPNSourcePin* d : deps)
        d->RechooseLinkTypes(this);
}

}  // namespace dcs
