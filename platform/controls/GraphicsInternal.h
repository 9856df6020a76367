// Helpers the graphic classes share.
#pragma once

#include <cstdint>

namespace dcs {

// A premultiplied 0xAARRGGBB pixel as straight colour.
uint32_t StraightPixel(uint32_t Premultiplied);

}  // namespace dcs
