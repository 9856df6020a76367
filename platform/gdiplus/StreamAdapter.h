// A framework stream presented to the image calls as their byte stream.
#pragma once

#include "platform/base/Streams.h"
#include "platform/gdiplus/GdiPlus.h"

namespace dcs::gdiplus {

// Counted; the stream is not owned: the caller keeps it alive as long as the adapter.
// Reads, writes and seeks are the stream's own, at its position.
class TStreamAdapter : public TImplements<TInterfacedObject, IStream> {
public:
    explicit TStreamAdapter(TStream* Stream) : FStream(Stream) {}

    HRESULT Read(void* pv, uint32_t cb, uint32_t* read) override;
    HRESULT Write(const void* pv, uint32_t cb, uint32_t* written) override;
    HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override;
    // The stream's size; no name.
    HRESULT Stat(STATSTG* stat, uint32_t flag) override;

    TStream* Stream() const { return FStream; }

private:
    TStream* FStream;
};

}  // namespace dcs::gdiplus
