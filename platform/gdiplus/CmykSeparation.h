// A colour's separation into the four printing inks: cyan, magenta, yellow and black.
#pragma once

#include "platform/gdiplus/GdiPlus.h"

#include <array>
#include <filesystem>
#include <memory>

namespace dcs::gdiplus {

// The amount of each ink, in the order of ColorChannelFlags (C, M, Y, K): 0 none, 1 full.
using TInks = std::array<double, 4>;

// The separation without a profile: black takes what the three colours share,
// K = 1 - max(R, G, B), and each of cyan, magenta and yellow the rest of its colour's
// absence, C = (1 - R - K) / (1 - K); black itself is black ink alone.
TInks NaiveInks(ARGB c);

// The separation a CMYK output profile makes of the screen's (sRGB) colours.
class TProfileSeparation {
public:
    // Null when the file is not a CMYK profile that colours can be turned into.
    static std::shared_ptr<const TProfileSeparation> Open(const std::filesystem::path& file);
    ~TProfileSeparation();
    TProfileSeparation(const TProfileSeparation&) = delete;
    TProfileSeparation& operator=(const TProfileSeparation&) = delete;

    TInks operator()(ARGB c) const;

private:
    explicit TProfileSeparation(void* transform) : Transform(transform) {}
    void* Transform;  // the colour-management transform, owned
};

}  // namespace dcs::gdiplus
