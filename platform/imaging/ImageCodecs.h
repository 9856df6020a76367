// Picture decoders and encoders working on plain pixel records, with no drawing
// library below them. The GDI+-shaped image objects (platform/gdiplus) are built on
// these; each reader of outside bytes here is also a fuzz target. Every function may
// run on any thread; none keeps state between calls.
#pragma once

#include "platform/base/Interfaces.h"
#include "platform/imaging/ImageFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dcs::imaging {

// Results of every decoder and encoder. Malformed or truncated input is Corrupt,
// never a crash, an endless loop or a huge allocation; a picture the size rule below
// refuses is TooLarge, found before anything is made for it.
enum class TCodecResult {
    Ok,
    UnknownFormat,
    Corrupt,
    Unsupported,
    OutOfMemory,
    IoError,
    TooLarge
};

// One decoded frame: straight (not premultiplied) 0xAARRGGBB, rows top-down, no padding.
struct TDecodedImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;  // Width * Height
    TGUID RawFormat;               // the image-format GUID of the container read
    int32_t PixelFormat = 0;       // the source's pixel-format code (e.g. 24bppRGB)
    double DpiX = 96.0;
    double DpiY = 96.0;
};

// The one size rule for pictures, decoded or made: both sides from 1 to
// kMaxPictureSide (what a drawing surface holds) and at most kMaxPicturePixels. A
// decoder also refuses more than kMaxPixelsPerEncodedByte pixels per byte of its pixel
// data: twice what the densest coding (1-bit pixels at deflate's 1032:1) yields, so only
// a header that asks for pixels its data cannot plausibly fill (runs that end the
// bitmap at once, a logical screen around one small frame) is refused. Only the bytes
// the decoding uses to code pixels count, wherever padding could sit: a GIF's LZW
// bytes up to its frame's last pixel, a PNG's IDAT chunks, a JPEG's scans less the
// bytes the library passes over in them, a TIFF's strips with each byte counted once
// however many strips point at it (a JPEG strip's up to its end of image), a BMP's bits
// up to its end-of-bitmap code. Comments,
// other metadata or bytes nobody reads would otherwise pay for any size.
inline constexpr int64_t kMaxPictureSide = 32767;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 25;  // 128 MiB of 32-bit pixels
inline constexpr int64_t kMaxPixelsPerEncodedByte = 16384;
// Every scan of a JPEG is a pass over its whole picture, and a few kilobytes can hold
// hundreds of them: its scans times its pixels may not pass 32 scans of the largest
// picture (a real progressive file has 6 to 18).
inline constexpr int64_t kMaxScanPixels = kMaxPicturePixels * 32;
// Beside that work, a scan costs the library a little beyond its pixels, and a tiny
// picture could otherwise ask for millions of them.
inline constexpr int64_t kMaxJpegScans = 500;
// What the library works through for a JPEG, weighed from its markers before any scan is
// decoded, in units of one coefficient of a Huffman-coded scan. Each stream (a JPEG file,
// or each strip or tile of a TIFF, as often as pointed at) costs kJpegStreamWork for its
// header and the set-up and tear-down around it, and each of its scans kJpegScanWork
// beside the passes below (a scan's tables and statistics are set up anew, however small
// its frame). Each scan costs, for every 8x8 block of the components it codes,
// kJpegBlockWork and a unit for each coefficient of its band (all 64 in a sequential
// scan), kJpegArithmeticCoefficientWork in an arithmetic-coded one (a refinement decides
// each coefficient again, however few bytes it reads); each byte of its coded data costs
// kJpegHuffmanByteWork or kJpegArithmeticByteWork (arithmetic decoding decides each bit
// apart, several times over for a large coefficient); each pixel costs kJpegPixelWork
// for each component as its blocks are turned into pixels. Each weight is the most its
// unit was measured to cost against the largest real picture in the same run, among
// hostile and honest shapes (noise at full quality, arithmetic-coded at the bound, the
// largest coefficients, refinements of nothing and of everything, tiles of 16 by 16 each
// decoded apart, tiny pieces of 99 scans); the largest real picture weighs 4.5e9, and
// honest photographs of 2^25 pixels (a camera's, progressive, 4:4:4 at quality 100, CMYK)
// weigh at most 7.1e9.
inline constexpr int64_t kJpegStreamWork = 16000;
inline constexpr int64_t kJpegScanWork = 5000;
inline constexpr int64_t kJpegBlockWork = 128;
inline constexpr int64_t kJpegArithmeticCoefficientWork = 8;
inline constexpr int64_t kJpegHuffmanByteWork = 144;
inline constexpr int64_t kJpegArithmeticByteWork = 1300;
inline constexpr int64_t kJpegPixelWork = 16;
inline constexpr int64_t kMaxJpegWork = int64_t(7) << 30;
// What one decode may hold at once: its 32-bit pixels and the buffers the decoder keeps
// beside them (a progressive or multi-scan JPEG's coefficients, 128 bytes per block of
// each component; libtiff's buffer of a decoded strip or tile, a plane of it for each of
// up to four planes). The largest real picture, a progressive JPEG of 2^25 pixels in full
// colour resolution (6 bytes of coefficients and 4 of pixels each), fits with room for
// block rounding; four-channel progressive pictures of that size do not.
inline constexpr int64_t kMaxDecodeBytes = int64_t(336) << 20;
// Bytes beside the pixel data that a picture may hold before its end (headers, colour
// tables, metadata, chunk and block framing, empty data chunks, gaps, an icon's other
// images), or that its decoder reads beside it (a TIFF's tag values, once for each tag,
// and its strip tables at 8 bytes a strip): far above the profiles and metadata real
// files carry, far below what a file of nothing but empty chunks or comments can hold
// before its picture.
inline constexpr int64_t kMaxPictureOtherBytes = int64_t(16) << 20;
// A TIFF's decoders read each strip or tile as often as pieces point at it, and decode
// each piece whole, the parts of a tile past the picture's edges too: in all, they may
// read as many bytes as the largest picture file holds, and decode eight bytes for each
// pixel of the largest picture, four times over.
inline constexpr int64_t kMaxPieceReadBytes = int64_t(1) << 28;
inline constexpr int64_t kMaxPieceDecodedBytes = int64_t(1) << 30;

bool PictureSizeFits(int64_t width, int64_t height);
// What every decoder asks before it allocates, with the bytes of its pixel data;
// TooLarge when the rule refuses the size. New decoders call it too.
TCodecResult CheckDecodedSize(int64_t width, int64_t height, size_t pixelDataBytes);

// What a decoder asks before it allocates, beside the size rule: its pixels and the
// `workBytes` it keeps beside them at once; TooLarge past kMaxDecodeBytes.
TCodecResult CheckDecodeMemory(int64_t pixels, uint64_t workBytes);

// Which container the bytes hold (by signature), or UnknownFormat.
TCodecResult SniffFormat(const uint8_t* data, size_t size, TGUID& rawFormat);

// How far a decoder reads into a picture's bytes, found from the container's structure
// without decoding: to the end of its first picture (a JPEG's end-of-image marker, a
// PNG's IEND chunk, the end of a GIF's first frame, the end of a BMP's bits, the last
// image an icon's directory lists, the furthest part a TIFF's directory points at). A
// TIFF whose directory cannot be followed to its end has none, and neither have bytes
// that begin like no picture.
struct TPictureExtent {
    size_t End = 0;           // one past the last byte the decoder reads; 0 while unknown
    int64_t OtherBytes = 0;   // bytes before End (or the bytes' end) that code no pixels,
                              // or those its decoder reads beside them, whichever is more
};
TPictureExtent MeasurePicture(const uint8_t* data, size_t size);

// Decodes the first frame of a JPEG, PNG, BMP, GIF, ICO or TIFF held whole in memory.
// Bytes past the picture's end are not looked at; a picture with more than
// kMaxPictureOtherBytes beside its pixel data is TooLarge. `out` is replaced only on
// success.
TCodecResult DecodeImage(const uint8_t* data, size_t size, TDecodedImage& out);

// One installed encoder: what an encoder listing reports.
struct TEncoderInfo {
    TGUID Clsid;
    TGUID FormatId;
    std::string CodecName;
    std::string FormatDescription;
    std::string FilenameExtension;  // e.g. "*.PNG"
    std::string MimeType;           // e.g. "image/png"
};

const std::vector<TEncoderInfo>& Encoders();

// Encodes with the encoder whose Clsid is given; `jpegQuality` is read by the JPEG
// encoder only and clamped to 0..100. The picture's DPI goes into the file (a GIF has
// no place for it). An unknown
// Clsid is UnknownFormat; a record whose Pixels do not match Width * Height (or an empty
// one) is Corrupt. `out` is replaced only on success.
TCodecResult EncodeImage(const TDecodedImage& image, const TGUID& encoderClsid, std::vector<uint8_t>& out,
                         int jpegQuality = 75);

}  // namespace dcs::imaging
