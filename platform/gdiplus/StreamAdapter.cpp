/*
 * Wraps a framework stream for the image calls. Each call checks that a stream is present,
 * forwards the request to the stream at its current position, and reports counts or positions only
 * through the out-pointers the caller supplies.
 */
#include "platform/gdiplus/StreamAdapter.h"

namespace dcs::gdiplus {

HRESULT TStreamAdapter::Read(void* pv, uint32_t cb, uint32_t* read)
{
    if (!FStream || (!pv && cb))
        return STG_E_INVALIDFUNCTION;
    // A null buffer is accepted only with a zero count, so the stream always receives a usable
    // pointer for any bytes it must move.
    int64_t n = FStream->Read(pv, cb);
    if (read)
        *read = uint32_t(n);
    return S_OK;
}

HRESULT TStreamAdapter::Write(const void* pv, uint32_t cb, uint32_t* written)
{
    if (!FStream || (!pv && cb))
        return STG_E_INVALIDFUNCTION;
    int64_t n = FStream->Write(pv, cb);
    if (written)
        *written = uint32_t(n);
    return S_OK;
}

HRESULT TStreamAdapter::Seek(int64_t move, uint32_t origin, uint64_t* newPosition)
{
    if (!FStream || origin > 2)
        return STG_E_INVALIDFUNCTION;
    // Origin 0, 1 and 2 use the start, the current position and the end as the base. For example,
    // origin 2 with move -10 on a 100-byte stream seeks to 90.
    const int64_t base = origin == 0 ? 0 : origin == 1 ? FStream->Position() : FStream->Size();
    // A target before the start is refused before the stream is touched, so the position stays
    // unchanged.
    if (base + move < 0)
        return STG_E_INVALIDFUNCTION;
    const int64_t at = FStream->Seek(base + move, soBeginning);
    if (newPosition)
        *newPosition = uint64_t(at);
    return S_OK;
}

HRESULT TStreamAdapter::Stat(STATSTG* stat, uint32_t)
{
    if (!stat || !FStream)
        return STG_E_INVALIDFUNCTION;
    *stat = STATSTG {};
    stat->cbSize = uint64_t(FStream->Size());
    return S_OK;
}

}  // namespace dcs::gdiplus
