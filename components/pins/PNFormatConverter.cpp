/*
 * A format converter lives by its own reference count rather than by component ownership, and it
 * is freed through AfterLinkChange once that count reaches zero. SetPins marks both pins with the
 * converter, which lets ConverterOfPin find it. It also makes the output depend on the input.
 * HoldIfAlive takes a new reference only while the count is nonzero, so a converter that has begun
 * freeing is never brought back. Destruction disconnects both pins and frees them, with the
 * converter's lock given up for the input's disconnect in BeforeDestruction.
 */
#include "components/pins/PNFormatConverter.h"

#include "components/pins/PNLinkLock.h"
#include "components/pins/PNSinkPin.h"
#include "components/pins/PNSourcePin.h"

namespace dcs {

TPNFormatConverter* ConverterOfPin(TPNBasicPin* APin)
{
    // Asked for every link of every send, also of a converter another thread is freeing.
    return APin ? APin->OfConverter() : nullptr;
}

// Created with no owner: only FRefCount decides when it is freed.
TPNFormatConverter::TPNFormatConverter() : TComponent(nullptr), FLock(TPNLock::Create()) {}

void TPNFormatConverter::SetPins(TPNSinkPin* AInputPin, TPNSourcePin* AOutputPin)
{
    FInputPin = AInputPin;
    FOutputPin = AOutputPin;
    for (TPNBasicPin* p : {static_cast<TPNBasicPin*>(AInputPin), static_cast<TPNBasicPin*>(AOutputPin)})
        if (p)
            p->FOfConverter = this;
    if (FOutputPin && FInputPin)
        FOutputPin->FunctionSources().Add(FInputPin);
}

HRESULT TPNFormatConverter::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IPNFormatConverter::IID || iid == IInterface::IID) {
        *obj = static_cast<IPNFormatConverter*>(this);
        _AddRef();
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

int32_t TPNFormatConverter::_AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t TPNFormatConverter::_Release()
{
    // acq_rel ensures the thread that reaches zero sees every other holder's writes before it
    // frees.
    int32_t n = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n != 0)
        return n;
    // Freeing a converter frees its pins, which wait for the holds and deliveries of the
    // links this thread is changing: not before its link changes end (at once outside any).
    AfterLinkChange([this] { Free(this); });
    return n;
}

void TPNFormatConverter::BeforeDestruction()
{
    {
        // The lock is given up while the input disconnects and comes back when the block ends,
        // before the inherited step.
        IPNLockSection u = FLock->UnlockAll();
        if (FInputPin)
            FInputPin->Disconnect();
    }
    inherited::BeforeDestruction();
}

TPNFormatConverter::~TPNFormatConverter()
{
    // The lock returned by StopLock is held through every disconnect and free below.
    IPNLockSection s = FLock->StopLock();
    if (FInputPin)
        FInputPin->Disconnect();
    if (FOutputPin)
        FOutputPin->Disconnect();
    // Freed only after both pins are disconnected.
    Free(FInputPin);
    Free(FOutputPin);
    FInputPin = nullptr;
    FOutputPin = nullptr;
}

TPNNotifyResult TPNFormatConverter::OutputPinNotify(IPNNotifyOperation* AOperation)
{
    return FInputPin ? FInputPin->Notify(AOperation) : TPNNotifyResult {};
}

IntfPtr<IPNFormatConverter> TPNFormatConverter::HoldIfAlive(TPNFormatConverter* AConverter)
{
    if (!AConverter)
        return nullptr;
    int32_t n = AConverter->FRefCount.load(std::memory_order_relaxed);
    // A weak compare-exchange reloads n on failure. For example, from 2 it makes 3, but if another
    // holder drops the count to 0 meanwhile, n reloads as 0 and null is returned.
    do {
        if (n == 0)
            return nullptr;
    } while (!AConverter->FRefCount.compare_exchange_weak(n, n + 1, std::memory_order_acquire,
                                                          std::memory_order_relaxed));
    // Adopt takes over the increment made above.
    return IntfPtr<IPNFormatConverter>::Adopt(AConverter);
}

IntfPtr<IPNFormatConverter> TPNFormatConverter::CreateOfClass(TClass AClass)
{
    if (!AClass || !AClass->PlainCreator())
        throw EPNException("The converter class cannot be created");
    TObject* o = AClass->PlainCreator()();
    auto* c = dynamic_cast<TPNFormatConverter*>(o);
    if (!c) {
        // An object that is not a converter is freed before the throw.
        Free(o);
        throw EPNException("The converter class is no format converter");
    }
    return IntfPtr<IPNFormatConverter>(c);
}

}  // namespace dcs
