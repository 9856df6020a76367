// What libtiff's decoders read, hold at once and work through for a picture, weighed from
// its directory and the heads of its strips or tiles before any of them is decoded.
#pragma once

#include "platform/imaging/ImageCodecs.h"

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dcs::imaging::detail {

// Whether libtiff's decoder of `compression` is weighed here: none, PackBits, LZW,
// Deflate, CCITT RLE, Group 3 and Group 4 and JPEG. The other compressions libtiff decodes
// are refused before decoding: old-style JPEG, CCITT RLE/W, JBIG, LZMA, ZSTD, WebP, LERC,
// PixarLog, SGILog and SGILog24, ThunderScan and NeXT.
bool TiffCompressionWeighed(uint16_t compression);

// The most strips or tiles whose bytes are weighed, planes counted apart (32 pixels a
// piece at the largest size); a picture of more is refused.
inline constexpr uint32_t kMaxTiffPieces = uint32_t(1) << 20;

// What libtiff works through around its decoders (see kTiffPixelWork): the pixels its
// RGBA reader makes, the pieces it reads as often as pointed at, the bytes it reads of
// them, and what it decodes of them by the compression and predictor; a JPEG piece's
// decoding is weighed by the JPEG rules.
uint64_t LibtiffWork(uint16_t compression, uint16_t predictor, uint64_t pixels, uint64_t pieces, uint64_t read,
                     uint64_t decoded);

// Distinct bytes of the byte ranges, which it sorts.
uint64_t CoveredBytes(std::vector<std::pair<uint64_t, uint64_t>>& ranges);

// Weighs the picture of `tif`, opened over `data` (`size` bytes) mapped in place, of
// `width` by `height` pixels the size rule takes. Each strip or tile is read where it lies,
// each as many times as pieces point at it: at most kMaxPieceReadBytes in all; decoded
// whole, at most kMaxPieceDecodedBytes in all; its pixel data (each byte once) pays for
// the picture's size. What the decode holds at once (the pixels, the reader's buffer of
// the largest decoded piece, a JPEG piece's coefficients) stays within kMaxDecodeBytes,
// and a JPEG piece is held to the JPEG rules, each piece's scans a pass over its frame;
// what libtiff works through around its decoders (kTiffPixelWork) and the JPEG pieces'
// work together stay within kMaxDecodeWork.
// Unsupported for a compression or bit order libtiff would decode outside the weighing,
// TooMuchWork past a bound of what the decoders read or work through (the size and
// memory rules answer as CheckDecodedSize and CheckDecodeMemory do), Corrupt for JPEG
// pieces libjpeg cannot read; otherwise Ok, and `pixelData` is what pays for the size.
TCodecResult WeighTiffDecode(TIFF* tif, const uint8_t* data, size_t size, int64_t width, int64_t height,
                             uint64_t& pixelData);

}  // namespace dcs::imaging::detail
