// Icon and cursor files: the largest picture of the directory (the deepest among
// equals, the first among those), stored as a bitmap with a mask or as a PNG.
#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageFormats.h"

#include <algorithm>
#include <cstring>

namespace dcs::imaging::detail {

namespace {

constexpr size_t kHeader = 6, kEntry = 16;

// The directory entry of the image decoded, of the `count` the directory lists: the
// largest, the deepest among equals, the first among those.
const uint8_t* DecodedEntry(const uint8_t* data, size_t count)
{
    const uint8_t* best = nullptr;
    uint64_t bestKey = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeader + i * kEntry;
        uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        uint64_t key = ((w * h) << 16) | Le16(e + 6);
        if (best == nullptr || key > bestKey) {
            best = e;
            bestKey = key;
        }
    }
    return best;
}

bool IsPng(const uint8_t* image, uint64_t length) { return length >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0; }

}  // namespace

// The directory, then every image it lists: they end with the one that ends last. Only
// the image decoded codes pixels, and of it only what its decoder reads for them (a
// PNG's data chunks, a bitmap's rows and mask): the other images are bytes beside it.
TWalk WalkIco(const uint8_t* data, size_t size)
{
    const size_t count = Le16(data + 4);
    if ((size - kHeader) / kEntry < count)
        return {};
    uint64_t end = kHeader + count * kEntry;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeader + i * kEntry;
        end = std::max<uint64_t>(end, uint64_t(Le32(e + 12)) + Le32(e + 8));
    }
    TWalk walk;
    walk.End = end <= size ? size_t(end) : 0;
    const uint8_t* best = DecodedEntry(data, count);
    const uint64_t offset = Le32(best + 12);
    if (offset < size) {
        const uint8_t* image = data + offset;
        const size_t held = size_t(std::min<uint64_t>(Le32(best + 8), size - offset));
        walk.PixelBytes = IsPng(image, held) ? WalkPng(image, held).PixelBytes : IconDibPixelBytes(image, held);
    }
    return walk;
}

TCodecResult DecodeIco(const uint8_t* data, size_t size, TDecodedImage& out)
{
    if (size < kHeader)
        return TCodecResult::Corrupt;
    size_t count = Le16(data + 4);
    if (count == 0 || (size - kHeader) / kEntry < count)
        return TCodecResult::Corrupt;
    const uint8_t* best = DecodedEntry(data, count);
    uint64_t length = Le32(best + 8), offset = Le32(best + 12);
    if (offset > size || length > size - offset)
        return TCodecResult::Corrupt;
    const uint8_t* image = data + offset;
    // An embedded PNG is weighed as a PNG file is: the PNG behind 20.8 million empty data
    // chunks went through inside an icon.
    TCodecResult r = IsPng(image, length) ? DecodeImage(image, size_t(length), out)
                                          : DecodeIconDib(image, size_t(length), out);
    if (r != TCodecResult::Ok)
        return r;
    out.RawFormat = ImageFormatIcon;
    out.PixelFormat = PixelFormat32bppARGB;
    return TCodecResult::Ok;
}

}  // namespace dcs::imaging::detail
