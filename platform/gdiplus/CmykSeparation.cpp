#include "platform/gdiplus/CmykSeparation.h"

#include <lcms2.h>

#include <algorithm>

namespace dcs::gdiplus {

TInks NaiveInks(ARGB c)
{
    const double r = ((c >> 16) & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = (c & 0xFF) / 255.0;
    const double k = 1 - std::max({r, g, b});
    if (k >= 1)
        return {0, 0, 0, 1};
    return {(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k};
}

std::shared_ptr<const TProfileSeparation> TProfileSeparation::Open(const std::filesystem::path& file)
{
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(file.c_str(), "r");
    if (!cmyk)
        return nullptr;
    // No transform is made to a profile whose colours are not CMYK, nor through one that
    // does not take the screen's colours (a device link from CMYK, say).
    cmsHTRANSFORM transform = nullptr;
    if (cmsHPROFILE screen = cmsCreate_sRGBProfile()) {
        transform = cmsCreateTransform(screen, TYPE_RGB_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(screen);
    }
    cmsCloseProfile(cmyk);
    if (!transform)
        return nullptr;
    return std::shared_ptr<const TProfileSeparation>(new TProfileSeparation(transform));
}

TProfileSeparation::~TProfileSeparation() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(Transform)); }

TInks TProfileSeparation::operator()(ARGB c) const
{
    const cmsUInt8Number rgb[3] = {cmsUInt8Number(c >> 16), cmsUInt8Number(c >> 8), cmsUInt8Number(c)};
    cmsUInt8Number inks[4] = {};
    cmsDoTransform(static_cast<cmsHTRANSFORM>(Transform), rgb, inks, 1);
    return {inks[0] / 255.0, inks[1] / 255.0, inks[2] / 255.0, inks[3] / 255.0};
}

}  // namespace dcs::gdiplus
