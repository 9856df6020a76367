// What every decoder shares: the allocation that keeps hostile headers from asking
// for huge buffers, bounds-free byte readers for already-checked offsets, and the
// entry points of the individual formats behind DecodeImage and EncodeImage.
#pragma once

#include "platform/imaging/ImageCodecs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dcs::imaging::detail {

// Checks the size against the picture size rule for `pixelDataBytes` of pixel data,
// then sets Width, Height and a zeroed pixel buffer. As CheckDecodedSize for a size the
// rule refuses, OutOfMemory when allocation fails.
TCodecResult AllocatePixels(TDecodedImage& out, int64_t width, int64_t height, size_t pixelDataBytes);

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void PutLe16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void PutLe32(std::vector<uint8_t>& v, uint32_t x)
{
    PutLe16(v, x);
    PutLe16(v, x >> 16);
}

inline constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Pixels per metre (BMP, PNG) to dots per inch; 0 or a negative value means unknown.
double DpiFromPixelsPerMetre(double ppm);
// The other way, for the encoders: 0 (unknown) for a resolution that is not a positive
// number, at most what a signed 32-bit field holds.
uint32_t PixelsPerMetre(double dpi);

// Where a format's first picture ends (0 while the bytes hold no end) and how many of
// the bytes before it, or before the bytes' end, code pixels. Each walks the container's
// structure only and assumes SniffFormat chose it; bytes it cannot make sense of have no
// end, and their decoder says what is wrong with them.
struct TWalk {
    size_t End = 0;
    uint64_t PixelBytes = 0;
    // What the decoding reads into memory beside the pixels as often as it reads it,
    // however few bytes of the file that is: a TIFF's tag values, which libtiff reads for
    // each tag apart though all point at the same bytes, and its strip tables, which it
    // keeps at 8 bytes a strip of the picture.
    uint64_t HeldBytes = 0;
    // The pieces of the structure walked, each costing its reading apart whatever its
    // bytes: a JPEG's markers, a PNG's chunks, a GIF's blocks and sub-blocks.
    uint64_t Segments = 0;
};
// What kMaxPictureOtherBytes bounds: the bytes before `within` that code no pixels, or
// those the decoding holds beside them, whichever is more.
inline uint64_t OtherBytes(const TWalk& walk, uint64_t within)
{
    return std::max(within - std::min(walk.PixelBytes, within), walk.HeldBytes);
}
TWalk WalkBmp(const uint8_t* data, size_t size);
TWalk WalkPng(const uint8_t* data, size_t size);
TWalk WalkJpeg(const uint8_t* data, size_t size);
TWalk WalkGif(const uint8_t* data, size_t size);
TWalk WalkIco(const uint8_t* data, size_t size);
// The bytes of an icon's bitmap (header, colour table, then rows and mask) that its
// decoder reads for pixels: its rows and mask as far as `size` holds them.
uint64_t IconDibPixelBytes(const uint8_t* dib, size_t size);
// Reads `n` bytes at `offset` into `buf`; false when the source does not hold them all.
using TReadAt = std::function<bool(uint64_t offset, void* buf, size_t n)>;
// How far a TIFF's directory can be followed.
enum class TTiffDirectory {
    // Cut off, with values past the file's end, or with fields libtiff refuses (strip
    // tables or sizes of other types or counts, none of its strips): damaged.
    Unreadable,
    // Readable, of one strip (a plane) without its byte count: libtiff takes it to run to
    // the file's end.
    WithoutByteCounts,
    // Readable: it ends with the furthest part it points at.
    Bounded,
};
struct TTiffWalk : TWalk {
    TTiffDirectory Directory = TTiffDirectory::Unreadable;
};
// A TIFF's first directory and what it points at (values kept outside its entries, its
// strips or tiles) may lie anywhere in a file of `size` bytes, read through `read`: it
// ends with the furthest of them, and the bytes of its strips, those the picture has,
// each counted once, code pixels. HeldBytes holds as far as the directory was read.
TTiffWalk WalkTiff(const TReadAt& read, uint64_t size);

// What decoding one JPEG stream takes, found before any of it is decoded: its scans, each
// a pass over its frame's pixels, the coefficients kept for the whole frame while they
// come in (none for a single sequential scan), what the library works through for it
// (kMaxDecodeWork), and the bytes read, up to its end of image.
struct TJpegWork {
    int64_t Scans = 0;
    int64_t Pixels = 0;
    uint64_t KeptBytes = 0;
    uint64_t Work = 0;
    size_t End = 0;
};
// Weighs JPEG streams that share one set of tables, given apart (a TIFF's JPEGTables;
// none when empty), as libjpeg reads them: their markers and their frame's header.
class TJpegWeigher {
public:
    TJpegWeigher(const uint8_t* tables, size_t size);
    ~TJpegWeigher();
    TJpegWeigher(const TJpegWeigher&) = delete;
    TJpegWeigher& operator=(const TJpegWeigher&) = delete;
    // False when the library cannot read the stream's frame, or the tables.
    bool Weigh(const uint8_t* data, size_t size, TJpegWork& work);
    // A JPEG file with its own tables, weighed as its decoder weighs it.
    static bool WeighFile(const uint8_t* data, size_t size, TJpegWork& work);
    // What reading the tables once works through: their markers and bytes.
    uint64_t TablesWork() const { return FTablesWork; }

private:
    bool Read(const uint8_t* data, size_t size, TJpegWork& work, bool ownTables);

    struct TLibjpeg;
    std::unique_ptr<TLibjpeg> F;
    uint64_t FTablesWork = 0;
};

// What libpng works through for a PNG of the header given (see kPngRawByteWork), of
// pixels with an alpha channel or transparency or not, with `coded` bytes in its data
// chunks: those past its rows' own bytes can only be padding (empty stored blocks, say),
// which is read and inflated to nothing.
uint64_t PngWork(uint64_t width, uint64_t height, int depth, int channels, bool interlaced, bool alpha, uint64_t coded);

// What decoding a GIF's first frame works through (see kGifCodeWork): a picture (its
// logical screen) of `width` by `height`, a frame of `framePixels`, interlaced or not,
// `lzwBytes` of codes of `minCodeSize`, and the blocks and sub-blocks before its end.
uint64_t GifWork(uint64_t width, uint64_t height, uint64_t framePixels, bool interlaced, int minCodeSize,
                 uint64_t lzwBytes, uint64_t blocks);

// The per-format decoders. Each assumes SniffFormat chose it and fills every field.
TCodecResult DecodeBmp(const uint8_t* data, size_t size, TDecodedImage& out);
TCodecResult DecodePng(const uint8_t* data, size_t size, TDecodedImage& out);
TCodecResult DecodeJpeg(const uint8_t* data, size_t size, TDecodedImage& out);
TCodecResult DecodeGif(const uint8_t* data, size_t size, TDecodedImage& out);
TCodecResult DecodeIco(const uint8_t* data, size_t size, TDecodedImage& out);
TCodecResult DecodeTiff(const uint8_t* data, size_t size, TDecodedImage& out);

// A device-independent bitmap as it sits in an icon directory entry: header, colour
// table, colour bits, then the 1-bit transparency mask, the height counting both.
TCodecResult DecodeIconDib(const uint8_t* dib, size_t size, TDecodedImage& out);

// The encoders take a checked image (sizes consistent, pixels present).
TCodecResult EncodeBmp(const TDecodedImage& image, std::vector<uint8_t>& out);
TCodecResult EncodePng(const TDecodedImage& image, std::vector<uint8_t>& out);
TCodecResult EncodeJpeg(const TDecodedImage& image, std::vector<uint8_t>& out, int quality);
TCodecResult EncodeGif(const TDecodedImage& image, std::vector<uint8_t>& out);
TCodecResult EncodeTiff(const TDecodedImage& image, std::vector<uint8_t>& out);

}  // namespace dcs::imaging::detail
