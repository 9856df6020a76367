// The source pin: an ordered list of links to sinks, each with the type both ends agreed
// on and, between unequal types, the format converter put in.
#pragma once

#include "components/pins/PNBasicPin.h"
#include "components/pins/PNLinkTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dcs {

// Lists of sink pins a source's output depends on; each entry also enters the source
// into the sink's matching dependant list.
class TPNSinkPinList {
public:
    enum class TKind {
        Function,
        DataType
    };
    TPNSinkPinList(TPNSourcePin* AOwner, TKind AKind) : FOwner(AOwner), FKind(AKind) {}
    ~TPNSinkPinList();
    int Count();
    TPNBasicSinkPin* GetItem(int AIndex);
    bool Contains(TPNBasicPin* APin);
    void Add(TPNBasicSinkPin* APin);
    void Remove(TPNBasicSinkPin* APin);

private:
    TPNSourcePin* FOwner;
    TKind FKind;
    std::vector<TPNBasicSinkPin*> FList;
    // The list's size, changed under the owner's write section: an empty list (nearly
    // every list, asked on every link change) answers without the owner's section.
    std::atomic<int> FCount {0};
};

class TPNSourcePin : public TPNStreamPin {
    DCS_CLASS(TPNSourcePin, TPNStreamPin)

    TPNSourcePin(TComponent* AOwner, int32_t AMaxConnections);
    TPNSourcePin(TComponent* AOwner, IntfPtr<IPNLock> AOwnerLock, IntfPtr<IPNLock> AInputOwnerLock,
                 int32_t AMaxConnections);
    ~TPNSourcePin() override;

    bool ConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin) override;
    bool CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters) override;
    virtual bool InternalConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin);
    void AddLink(TPNBasicPin* APin, TPNBasicPin* ANotifyAfterPin) override;
    void RemoveLink(TPNBasicPin* APin, bool AKeepPlaceholder) override;
    void Disconnect() override;
    void DisconnectFrom(TPNBasicPin* AOtherPin) override;

    TPNNotifyResult Notify(IPNNotifyOperation* AOperation) override { return NotifyPin(nullptr, AOperation); }
    // Sends over every link, or only over the links to APin when it is set.
    TPNNotifyResult NotifyPin(TPNBasicPin* APin, IPNNotifyOperation* AOperation);
    virtual void SendNewLink(TPNBasicPin* ASink, TPNSubmit ASubmitFunction);
    virtual void SendNewLinkTo(TPNBasicPin* ASink);

    virtual int SinkCount();
    virtual TPNBasicPin* GetSink(int AIndex);
    int ConverterCount();
    IntfPtr<IPNFormatConverter> GetConverter(int AIndex);
    int GetConnectedPinCount() override { return SinkCount(); }
    TPNBasicPin* GetConnectedPin(int AIndex) override { return GetSink(AIndex); }
    TPNPinType GetPinType() override { return TPNPinType::ptSource; }
    TPNBasicPin* GetNotifyAfterPin(TPNBasicPin* APin) override;
    bool IsConnected() override;
    bool IsConnectedTo(TPNBasicPin* AOtherPin) override;
    bool IsConnectedToAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin) override;
    bool IsConnectedByConverterTo(TPNBasicPin* AOtherPin) override;
    TGUID GetConnectionID(TPNBasicPin* AOtherPin) override;
    TGUID GetPrimaryConnectionID() override;
    // The link's serving weight (tests and diagnostics).
    int32_t GetModificationLevel(TPNBasicPin* APin);
    // The deliveries over the link to APin (see PNLinkFlight.h), null without a link: a
    // cut made from the far end quiets the link through it.
    TPNFlightRef LinkFlight(TPNBasicPin* APin);

    void PinDestroyed(TPNBasicPin* APin) override;
    void ReplaceAfterPin(TPNBasicPin* AOldPin, TPNBasicPin* ANewPin) override;
    bool NamesAfterPin(TPNBasicPin* APin) override;
    void SetAfterPinByName(TPNBasicPin* APin, const std::string& AName) override;
    std::string GetAfterPinDisplayName(TPNBasicPin* APin) override;
    void SetInEditor(bool AValue) override { FInEditor = AValue; }
    std::string GetLinkDisplayText() override;
    bool IsLinkedTo(const std::string& APinName) override;
    // Links to the sink named ASinkName among the pins this one may be linked to (see
    // LinkToCandidate); an empty name disconnects. Links made before stay.
    bool TryLinkTo(TComponent* ARoot, const std::string& ASinkName);
    bool LinkByName(TComponent* ARoot, const std::string& AName) override;

    // Negotiation.
    virtual bool CanNegotiate(TPNBasicPin* ASink, bool AUseConverters);
    bool CanLinkTo(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                   TClass& AConverterClass) override;
    bool IsCompatible(TPNBasicPin* AOtherPin, bool AUseConverters) override;
    HRESULT SupportsType(const TGUID& AID) override;
    void CollectOfferedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    void CollectAcceptedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    void RestrictOffered(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    void RestrictAccepted(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    HRESULT SourcesAcceptType(const TGUID& AID) override;
    // 0 when the pin lists AID and every pin it sends to supports it, else E_NOINTERFACE.
    HRESULT LinksAcceptType(const TGUID& AID);
    // Whether the pin's type follows ASink: one of its data-type sources, or a sink that
    // the source of one of them follows.
    bool FollowsType(TPNBasicPin* ASink);
    bool DirectDependsOn(TPNBasicPin* AOtherPin) override;
    bool DependsOn(TPNBasicPin* AOtherPin) override;
    void CollectFunctionPaths(std::vector<std::vector<TPNBasicPin*>>& APaths,
                              std::vector<TPNBasicPin*>& APath) override;
    // The source side's choice of a link's type towards ASink: its own types first, then a
    // converter it already has, then (with AUseRegistry) the converter registry.
    static TGUID ChooseLinkType(TPNSourcePin* ASource, TPNBasicPin* ASink, bool AUseConverters, TClass& AConverterClass,
                                IntfPtr<IPNFormatConverter>& AConverter, bool AUseRegistry);
    // Re-chooses the type of every link whose type is not AID yet.
    void RetypeLinks(const TGUID& AID, TPNBasicPin* ATarget);
    void RetypeLink(int AIndex, const TGUID& AID);
    // The same for the link to ARealPin, when there is one.
    void RetypeLinkTo(TPNBasicPin* ARealPin, const TGUID& AID);
    // Re-chooses the type of every link whose choice differs now that a sink this pin
    // follows has other sources; takes this pin's write section.
    void RechooseLinkTypes(TPNBasicPin* ATarget);

    // Removes the links beyond the limit before a link to AOtherPin is made: the link
    // served first gives way. Takes the link lock.
    void EnforceLimit(TPNBasicPin* AOtherPin);

    const IntfPtr<IPNLock>& InputOwnerLock() const { return FInputOwnerLock; }
    TPNSinkPinList& FunctionSources() { return FFunctionSources; }
    TPNSinkPinList& DataTypeSources() { return FDataTypeSources; }

    // Cuts the link to APin, whichever end asked: the deliveries over it end, a stream
    // pin's stop goes out while both ends still list the link, and then both ends forget
    // it. Under the link lock, with no section held (the stop goes out with the link lock
    // given up); the caller holds APin.
    void UnlinkSink(TPNBasicPin* APin);

protected:
    // Drops the converter part of a removed converted link to APin: the converters'
    // links to APin, and every converter whose output pin is then unlinked. Under the
    // link lock, with no section of this pin held.
    void DropConvertersOf(TPNBasicPin* APin);
    // Removes this pin's link to APin (its converters first); the deliveries over it are
    // waited for after the link lock is let go. With ATellFarEnd, APin forgets the link
    // right after this pin has, with no lock given up in between (AKeep: keep a
    // placeholder there); otherwise it has been told already. False when there is no such
    // link.
    bool CutEntryOf(TPNBasicPin* APin, bool ATellFarEnd = false, bool AKeep = false);

    TPNLinkTable FLinks {this};

private:
    bool CanConnectAfterVisited(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters,
                                std::vector<TPNBasicPin*>& AVisited);
    // Retypes every link to AID, or, without one, each link whose own choice differs now.
    void RetypeEachLink(const TGUID* AID, TPNBasicPin* ATarget);

    IntfPtr<IPNLock> FInputOwnerLock;
    TPNSinkPinList FFunctionSources {this, TPNSinkPinList::TKind::Function};
    TPNSinkPinList FDataTypeSources {this, TPNSinkPinList::TKind::DataType};
    bool FInDependOn = false;
    bool FInFollows = false;
    bool FInEditor = false;
    int32_t FMaxConnections;
};

}  // namespace dcs
