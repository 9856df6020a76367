// GIF files from pixel records, written with giflib: one frame with a global colour
// table. A picture of at most 256 colours keeps them exactly; a richer one is reduced to
// 256 by median cut. Pixels that are mostly transparent (alpha below one half) take the
// table's transparent entry; the others are written opaque, alpha dropped.
#include "platform/imaging/CodecSupportInternal.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace dcs::imaging::detail {

namespace {

constexpr int kMaxColours = 256;
constexpr int kMaxGifSide = 65535;

bool Transparent(uint32_t argb) { return (argb >> 24) < 0x80; }

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

struct TGifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct TMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The picture as palette indices: exact when its opaque colours fit beside the
// transparent entry, else quantised. Answers the palette and the transparent index (-1
// for none).
bool Palettise(const TDecodedImage& image, std::vector<GifByteType>& indices, std::vector<GifColorType>& palette,
               int& transparent)
{
    const size_t n = image.Pixels.size();
    const bool anyTransparent = std::any_of(image.Pixels.begin(), image.Pixels.end(), Transparent);
    const int room = anyTransparent ? kMaxColours - 1 : kMaxColours;
    indices.assign(n, 0);
    palette.clear();
    std::unordered_map<uint32_t, int> seen;
    bool exact = true;
    for (size_t i = 0; i < n && exact; ++i) {
        if (Transparent(image.Pixels[i]))
            continue;
        const uint32_t rgb = image.Pixels[i] & 0xFFFFFF;
        auto [it, added] = seen.try_emplace(rgb, int(seen.size()));
        if (added && int(seen.size()) > room)
            exact = false;
        indices[i] = GifByteType(it->second);
    }
    if (exact) {
        palette.resize(seen.size());
        for (auto [rgb, index] : seen)
            palette[size_t(index)] = {GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
    } else {
        std::vector<GifByteType> r(n), g(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            r[i] = GifByteType(image.Pixels[i] >> 16);
            g[i] = GifByteType(image.Pixels[i] >> 8);
            b[i] = GifByteType(image.Pixels[i]);
        }
        int size = room;
        palette.resize(size_t(kMaxColours));
        if (GifQuantizeBuffer(unsigned(image.Width), unsigned(image.Height), &size, r.data(), g.data(), b.data(),
                              indices.data(), palette.data()) != GIF_OK)
            return false;
        palette.resize(size_t(std::clamp(size, 1, room)));
    }
    transparent = -1;
    if (anyTransparent) {
        transparent = int(palette.size());
        palette.push_back({0, 0, 0});
        for (size_t i = 0; i < n; ++i)
            if (Transparent(image.Pixels[i]))
                indices[i] = GifByteType(transparent);
    }
    if (palette.empty())
        palette.push_back({0, 0, 0});
    return true;
}

}  // namespace

TCodecResult EncodeGif(const TDecodedImage& image, std::vector<uint8_t>& out)
{
    if (image.Width > kMaxGifSide || image.Height > kMaxGifSide)
        return TCodecResult::Unsupported;
    std::vector<GifByteType> indices;
    std::vector<GifColorType> palette;
    int transparent = -1;
    if (!Palettise(image, indices, palette, transparent))
        return TCodecResult::OutOfMemory;
    // The table's size is a power of two from 2 to 256; the entries past the colours used
    // stay black.
    int tableSize = 2;
    while (tableSize < int(palette.size()))
        tableSize *= 2;
    palette.resize(size_t(tableSize), GifColorType {0, 0, 0});
    std::unique_ptr<ColorMapObject, TMapFree> map(GifMakeMapObject(tableSize, palette.data()));
    if (!map)
        return TCodecResult::OutOfMemory;

    std::vector<uint8_t> bytes;
    int error = 0;
    std::unique_ptr<GifFileType, TGifCloser> gif(EGifOpen(&bytes, WriteToVector, &error));
    if (!gif)
        return TCodecResult::OutOfMemory;
    EGifSetGifVersion(gif.get(), transparent >= 0);
    if (EGifPutScreenDesc(gif.get(), image.Width, image.Height, 8, 0, map.get()) != GIF_OK)
        return TCodecResult::IoError;
    if (transparent >= 0) {
        GraphicsControlBlock gcb {DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
            return TCodecResult::IoError;
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, image.Width, image.Height, false, nullptr) != GIF_OK)
        return TCodecResult::IoError;
    for (int y = 0; y < image.Height; ++y)
        if (EGifPutLine(gif.get(), indices.data() + size_t(y) * size_t(image.Width), image.Width) != GIF_OK)
            return TCodecResult::IoError;
    GifFileType* done = gif.release();
    if (EGifCloseFile(done, &error) != GIF_OK)
        return TCodecResult::IoError;
    out = std::move(bytes);
    return TCodecResult::Ok;
}

}  // namespace dcs::imaging::detail
