/*
 * Holds one TPlatformFacts in a function-local static that the setters overwrite whole, and
 * answers the desktop queries from it: icon sizes scaled by DPI, the version packed into two
 * bytes, and fixed double-click values.
 */
#include "platform/win/PlatformFacts.h"

namespace dcs {

namespace {

TPlatformFacts& Facts()
{
    static TPlatformFacts f;
    return f;
}

// A size given for 96 DPI, at Dpi, rounded to the nearest pixel.
int DpiScaled(int Size, int Dpi) { return Dpi > 0 ? (Size * Dpi + 48) / 96 : Size; }

}  // namespace

const TPlatformFacts& PlatformFacts() { return Facts(); }
void SetPlatformFacts(const TPlatformFacts& F) { Facts() = F; }
void ResetPlatformFacts() { Facts() = TPlatformFacts {}; }

int GetSystemMetrics(int Index)
{
    switch (Index) {
    case SM_CXSCREEN: return Facts().Screen.cx;
    case SM_CYSCREEN: return Facts().Screen.cy;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    // At 144 DPI the large icon is (32*144+48)/96 = 4656/96, truncated to 48.
    case SM_CXICON: return DpiScaled(32, Facts().DpiX);
    case SM_CYICON: return DpiScaled(32, Facts().DpiY);
    case SM_CXSMICON: return DpiScaled(16, Facts().DpiX);
    case SM_CYSMICON: return DpiScaled(16, Facts().DpiY);
    default: return 0;
    }
}

TRect GetWorkArea() { return Facts().WorkArea; }

uint32_t GetVersion()
{
    // The defaults 6 and 2 give 0x0206.
    return static_cast<uint32_t>(Facts().OsMajor & 0xFF) | (static_cast<uint32_t>(Facts().OsMinor & 0xFF) << 8);
}

uint32_t GetUserDefaultLCID() { return Facts().LocaleId; }
uint32_t GetDoubleClickTime() { return 500; }

}  // namespace dcs
