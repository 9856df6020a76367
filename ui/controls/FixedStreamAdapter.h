// The stream adapter the smooth controls hand pictures to the engine through: its
// statistics never carry a name, so the engine never receives or frees one.
#pragma once

#include "platform/gdiplus/StreamAdapter.h"

namespace dcs::smooth {

class TFixedStreamAdapter : public gdiplus::TStreamAdapter {
public:
    using TStreamAdapter::TStreamAdapter;
    // The base's statistics with the name pointer cleared; the base's result.
    HRESULT Stat(gdiplus::STATSTG* stat, uint32_t flag) override
    {
        HRESULT r = TStreamAdapter::Stat(stat, flag);
        if (stat)
            stat->pwcsName = nullptr;
        return r;
    }
};

}  // namespace dcs::smooth
