// Sink pins: the basic sink that takes part in type negotiation and upstream checks, and
// the sink pin with its one source.
#pragma once

#include "components/pins/PNBasicPin.h"
#include "components/pins/PNLinkFlight.h"

#include <string>
#include <utility>
#include <vector>

namespace dcs {

class TPNBasicSinkPin : public TPNStreamPin {
    DCS_CLASS(TPNBasicSinkPin, TPNStreamPin)
    using TPNStreamPin::TPNStreamPin;

    bool IgnoreUpstream() const { return FIgnoreUpstream; }
    void SetIgnoreUpstream(bool AValue) { FIgnoreUpstream = AValue; }
    // Sinks take no part in upstream checks when told so or when they list no type.
    bool IgnoresUpstream() { return FIgnoreUpstream || FStreamType.Count() == 0; }

    bool IsCompatible(TPNBasicPin* AOtherPin, bool AUseConverters) override;
    bool CanLinkTo(TPNBasicPin* AOtherPin, IntfPtr<IPNFormatConverter>& AConverter, bool AUseConverters,
                   TClass& AConverterClass) override;
    virtual bool CanAcceptUpstream(TPNSourcePin* ASource, bool AUseConverters);
    // The sink side's choice of the type it expects from ASource.
    static TGUID ChooseSinkType(TPNBasicSinkPin* ASink, TPNSourcePin* ASource, const TGUID& AOfferedID);
    // The types agreed with the sink's sources, one per source; empty while no source
    // sends to it (an output that follows it then goes by the sink's own list).
    virtual std::vector<TGUID> ReceivedTypes() { return {}; }
    // The source pins that send to this sink (a converter's output on a converted link).
    virtual std::vector<TPNSourcePin*> SendingPins() { return {}; }
    void CollectOfferedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    void CollectAcceptedTypes(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    void RestrictOffered(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    void RestrictAccepted(TPNPinTypeRestricted& AList, TPNBasicPin* AForPin) override;
    HRESULT DependantsAcceptType(const TGUID& AID) override;
    // 0 when the sink lists AID and its source, if any, supports it; else E_NOINTERFACE.
    HRESULT CanReceiveType(const TGUID& AID);
    virtual void PropagateType(const TGUID& /*AID*/, TPNBasicPin* /*ATarget*/) {}
    virtual void UpdateConnectedType(const TGUID& /*AID*/, TPNBasicPin* /*ATarget*/) {}

    void AddFunctionDependant(TPNSourcePin* ASource);
    void RemoveFunctionDependant(TPNSourcePin* ASource);
    void AddDataTypeDependant(TPNSourcePin* ASource);
    void RemoveDataTypeDependant(TPNSourcePin* ASource);
    int FunctionDependantCount();
    void PinDestroyed(TPNBasicPin* APin) override;

protected:
    // The type this sink agrees with ASource, AUseConverters as the source's choice takes
    // it, and the function that submits it. Takes the two pins' read sections in turn, so
    // the caller holds neither.
    std::pair<TGUID, TPNSubmit> AgreeType(TPNSourcePin* ASource, bool AUseConverters);
    // Spreads a new type from ASource: over its links, or through the sinks it follows.
    static void PropagateFromSource(TPNSourcePin* ASource, const TGUID& AID, TPNBasicPin* ATarget);

    std::vector<TPNSourcePin*> FFunctionDependants;
    std::vector<TPNSourcePin*> FDataTypeDependants;
    bool FIgnoreUpstream = false;
};

class TPNSinkPin : public TPNBasicSinkPin {
    DCS_CLASS(TPNSinkPin, TPNBasicSinkPin)
    using TPNBasicSinkPin::TPNBasicSinkPin;
    ~TPNSinkPin() override;

    bool ConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin) override;
    bool CanConnectAfter(TPNBasicPin* AOtherPin, TPNBasicPin* ANotifyAfterPin, bool AUseConverters) override;
    void Disconnect() override;
    void DisconnectFrom(TPNBasicPin* AOtherPin) override;
    void RemoveLink(TPNBasicPin* APin, bool AKeepPlaceholder) override;
    // The upstream send to the source.
    TPNNotifyResult Notify(IPNNotifyOperation* AOperation) override;
    void PinDestroyed(TPNBasicPin* APin) override;
    void Assign(TPersistent* ASource) override;

    TPNBasicPin* SourcePin();
    void SetSourcePin(TPNBasicPin* AValue) { Connect(AValue); }
    IntfPtr<IPNFormatConverter> FormatConverter();
    TGUID UpStreamID();
    TGUID DownStreamID();
    std::string UpStreamLinkName();
    std::string DownStreamLinkName();

    int GetConnectedPinCount() override;
    TPNBasicPin* GetConnectedPin(int AIndex) override;
    TPNPinType GetPinType() override { return TPNPinType::ptSink; }
    TPNBasicPin* GetNotifyAfterPin(TPNBasicPin* APin) override;
    bool IsConnected() override;
    bool IsConnectedTo(TPNBasicPin* AOtherPin) override;
    bool IsConnectedByConverterTo(TPNBasicPin* AOtherPin) override;
    TGUID GetConnectionID(TPNBasicPin* AOtherPin) override;
    TGUID GetPrimaryConnectionID() override;
    std::string GetLinkDisplayText() override;
    bool IsLinkedTo(const std::string& APinName) override;
    // A name that no live pin bears yet links to a placeholder, as a stored link does;
    // one of a state that no pin bears joins that state.
    bool LinkByName(TComponent* ARoot, const std::string& AName) override;

    HRESULT SupportsType(const TGUID& AID) override;
    bool DirectDependsOn(TPNBasicPin* AOtherPin) override;
    bool DependsOn(TPNBasicPin* AOtherPin) override;
    void CollectFunctionPaths(std::vector<std::vector<TPNBasicPin*>>& APaths,
                              std::vector<TPNBasicPin*>& APath) override;
    std::vector<TGUID> ReceivedTypes() override;
    std::vector<TPNSourcePin*> SendingPins() override;
    void PropagateType(const TGUID& AID, TPNBasicPin* ATarget) override;
    void UpdateConnectedType(const TGUID& AID, TPNBasicPin* ATarget) override;

    // The source records the converter's output pin as the pin that sends here.
    void SetConnectionSource(TPNBasicPin* APin);
    // Under the link lock: a converter's output that no longer lists this pin is
    // forgotten if this pin still names it.
    void ForgetUnlistedSource(TPNBasicPin* ASource);
    // A converter's input pin records the source that feeds it, so that operations sent
    // upstream through the converter reach that source. The source holds no link entry
    // for it: its link entry is the one to the far sink.
    void RecordConverterSource(TPNSourcePin* ASource);
    // A placeholder for a source not loaded yet becomes this sink's source; nothing is
    // delivered over that link.
    void RecordPlaceholderSource(TPNBasicPin* APlaceholder);
    // Links to the source named ASource (ident) and ASourceName (display) under ARoot,
    // found or made as a placeholder; "nil" disconnects. With ASaveForm the names are
    // taken as stored ones and their saved form name is replaced by the current root's.
    bool TryLinkTo(TComponent* ARoot, const std::string& ASource, const std::string& ASourceName, bool ASaveForm);

private:
    // Under the write section: the link to the source ends; its upstream deliveries are
    // waited for once the link lock is let go.
    // Whether ASource is the pin this one names as its source: the real source once the
    // link is made, else the one being linked. Under this pin's section.
    bool NamesSource(TPNBasicPin* ASource) const;
    void ClearSourceFields();
    // Under the write section: the upstream deliveries from now on go over a new link.
    void NewFlight();
    // Under the link lock, with no section held: the link to ASource (the source or the
    // link being made) is cut at both ends; nil clears the source fields. False when
    // another thread cut it meanwhile (the link lock is given up while the source's sends
    // end).
    bool CutSource(TPNBasicPin* ASource);
    // Cuts whatever link the pin has, also one another thread makes meanwhile.
    void CutCurrentSource();
    // Under the write lock: ASource becomes the source on every path (connection, real
    // and internal) without a link entry of its own.
    void TakeSourceFields(TPNBasicPin* ASource);

    TPNBasicPin* FConnectionSourcePin = nullptr;
    TPNBasicPin* FRealSourcePin = nullptr;
    TPNBasicPin* FIntRealSourcePin = nullptr;
    TPNSubmit FSubmitFunction;
    TGUID FConnectedID;
    // The deliveries this sink sends upstream over its link.
    TPNFlightRef FFlight;
    bool FInConnect = false;
};

}  // namespace dcs
