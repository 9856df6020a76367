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
// never a crash, an endless loop or a huge allocation. A picture the rules below refuse
// is found before anything is made for it, and the result names the rule: TooLarge for
// its sides or pixels, TooSparse for more pixels than its pixel data can fill,
// TooMuchBeside for the bytes beside its pixel data, TooMuchWork for what its decoder
// would work through (scans, coded data, pieces read and decoded), TooMuchMemory for
// what its decode would hold at once. IsRefusedAsTooLarge tells any of them.
enum class TCodecResult {
    Ok,
    UnknownFormat,
    Corrupt,
    Unsupported,
    OutOfMemory,
    IoError,
    TooLarge,
    TooSparse,
    TooMuchBeside,
    TooMuchWork,
    TooMuchMemory
};

inline constexpr bool IsRefusedAsTooLarge(TCodecResult r)
{
    return r == TCodecResult::TooLarge || r == TCodecResult::TooSparse || r == TCodecResult::TooMuchBeside ||
        r == TCodecResult::TooMuchWork || r == TCodecResult::TooMuchMemory;
}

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
// decoded, in units of about 0.18 ns of this library's decoding. Each stream (a JPEG file,
// or each strip or tile of a TIFF, as often as pointed at) costs kJpegStreamWork for its
// header and the set-up and tear-down around it, and each of its scans kJpegScanWork
// beside the passes below (a scan's tables and statistics are set up anew, however small
// its frame); each pixel costs kJpegPixelWork for each component as its blocks are turned
// into pixels. A Huffman-coded scan costs kJpegBlockWork for every 8x8 block of the
// components it codes and, by what it codes, the lesser of two bounds: one for every
// coefficient of its band in each block (all 64 in a sequential scan, the DC one in a DC
// scan) and one for its coded bytes. A sequential scan's coefficient and byte each cost
// kJpegSequentialCoefficientWork and kJpegSequentialByteWork; a DC scan's block and byte
// kJpegDcBlockWork and kJpegDcByteWork; a progressive scan's first pass over its band
// kJpegFirstCoefficientWork a coefficient and kJpegFirstSymbolWork for each symbol its
// bytes can hold (its bits over the fewest bits a symbol takes in its Huffman table:
// code and extra bits, 1 when it has no table); a refinement kJpegRefineCoefficientWork
// and kJpegRefineByteWork (each bit may refine a coefficient, and decides where the next
// one lies). An arithmetic-coded scan costs kJpegArithmeticBlockWork a block, beside
// kJpegArithmeticCoefficientWork for each coefficient of its band (a refinement decides
// each coefficient again, however few bytes it reads) and kJpegArithmeticByteWork a byte
// (each bit is decided apart, several times over for a large coefficient). Each weight is
// the most its unit was measured to cost among hostile and honest shapes (noise at full
// quality, coefficients of one, of 1023 and of small random values, runs of zeros,
// refinements of nothing and of everything, arithmetic-coded at the bound, tiles of 16 by
// 16 each decoded apart, tiny pieces of 99 scans). kMaxDecodeWork bounds what one decode
// works through, in these units, whichever library does it (the JPEG pieces of a TIFF
// and libtiff's work around them together). The largest real picture weighs 4.8e9,
// honest photographs of 2^25 pixels (a camera's, progressive, 4:4:4 at quality 100, CMYK)
// at most 7.4e9, and kMaxDecodeWork lets the heaviest of them through: the shapes measured
// cost at most 1.6 to 1.8 times the largest real picture's load where they weigh that
// much, on the machine measured, as that photograph itself costs 1.5 to 1.8 times (a
// refinement of small random coefficients costs per byte what a photograph's refinements
// do, and only a photograph's first passes and DC scans cost less than they weigh).
// Beside its scans a stream costs kJpegMarkerWork for each marker (a restart marker among
// its scans' bytes too) and kJpegBesideByteWork for each byte that is no scan's: the
// library finds and reads each marker apart, and this code walks them for every measure
// of the picture. Measured as the benchmark loads a picture, each in a process of its
// own, on 16 MiB of each kind of segment (comments of 4 bytes, JFIF and Adobe headers,
// quantisation and Huffman tables, restart intervals, fill bytes) and on a restart
// marker after every block.
inline constexpr int64_t kJpegStreamWork = 16000;
inline constexpr int64_t kJpegScanWork = 5000;
inline constexpr int64_t kJpegPixelWork = 13;
inline constexpr int64_t kJpegBlockWork = 44;
inline constexpr int64_t kJpegSequentialCoefficientWork = 35;
inline constexpr int64_t kJpegSequentialByteWork = 106;
inline constexpr int64_t kJpegDcBlockWork = 333;
inline constexpr int64_t kJpegDcByteWork = 706;
inline constexpr int64_t kJpegFirstBlockWork = 222;
inline constexpr int64_t kJpegFirstCoefficientWork = 34;
inline constexpr int64_t kJpegFirstBitWork = 6;
inline constexpr int64_t kJpegFirstSymbolWork = 28;
inline constexpr int64_t kJpegRefineCoefficientWork = 48;
inline constexpr int64_t kJpegRefineByteWork = 289;
inline constexpr int64_t kJpegArithmeticBlockWork = 128;
inline constexpr int64_t kJpegArithmeticCoefficientWork = 8;
inline constexpr int64_t kJpegArithmeticByteWork = 1300;
inline constexpr int64_t kJpegMarkerWork = 150;
inline constexpr int64_t kJpegBesideByteWork = 40;
inline constexpr int64_t kMaxDecodeWork = int64_t(29) << 28;
// What libpng works through for a PNG, in the same units, weighed from its header and
// chunks: each byte of its filtered rows (each pass's rows of an interlaced picture, a
// filter byte each) kPngRawByteWork, inflated and unfiltered as the dearest rows take it;
// each pixel kPngPixelWork as it is turned into 32 bits, kPngInterlacedPixelWork in an
// interlaced picture, whose passes are spread over the rows, and kPngAlphaPixelWork more
// with an alpha channel or transparency, as its pixels are premultiplied; each byte of its
// data chunks past its rows' own bytes, which can only be padding, kPngPaddingByteWork
// (the reading, inflating and checking of the others is in their rows' weight). The
// header tells neither the rows' filters nor how their data is coded, and a row byte
// costs 45 with its pixel's share in an honest 16-bit photograph under adaptive filters,
// 42 in noise under Paeth (stored blocks, copied), but up to 77 in small differences
// under Paeth in 8-bit or 16-bit RGB or RGBA, interlaced or not, each difference a short
// Huffman code or a short match: a row byte weighs as those. Measured besides on empty
// stored blocks (2.2 ns a byte) and 1-bit grey and palettes interlaced; grey and palette
// pixels, which libpng widens to colour, cost up to a fifth more than they weigh: 2^25 of
// them, the most a picture holds, up to 1.3 times the largest real picture's load (16-bit
// grey with transparency, interlaced). No PNG may weigh more than kMaxPngWork: the dearest
// rows in colour cost 1.1 to 1.25 times the largest real picture's load at that weight,
// and a 16-bit RGB photograph of 15 MP (4800 by 3200) weighs 7.3e9. Each chunk weighs
// kPngChunkWork beside, as libpng reads and checks its head and sum apart (1.4 million
// empty data, private, resolution or transparency chunks, and data chunks of a byte each,
// measured), and each byte that is no data chunk's kPngBesideByteWork, as it is read and
// summed.
inline constexpr int64_t kMaxPngWork = 7'500'000'000;
inline constexpr int64_t kPngRawByteWork = 78;
inline constexpr int64_t kPngPixelWork = 10;
inline constexpr int64_t kPngInterlacedPixelWork = 47;
inline constexpr int64_t kPngAlphaPixelWork = 22;
inline constexpr int64_t kPngPaddingByteWork = 14;
inline constexpr int64_t kPngChunkWork = 350;
inline constexpr int64_t kPngBesideByteWork = 15;
// What decoding a GIF's first frame works through, in the same units, weighed from its
// blocks before any code is decoded: each pixel of the picture (its logical screen)
// kGifPixelWork as it is made and premultiplied, each of the frame's kGifFramePixelWork
// as its index is written (kGifInterlacedFramePixelWork in an interlaced frame), each
// code its LZW bytes can hold kGifCodeWork (their bits over the fewest a code takes after
// a clear code: a clear code yields nothing and costs its turn all the same), and each
// block and sub-block before the frame's end kGifBlockWork (each is walked apart for
// every measure of the picture). No GIF may weigh more than kMaxDecodeWork. Measured on
// 2^25 pixels of a run of one index, of noise in 256 colours and of the shortest codes
// that yield pixels (3 bits, a clear code every third), interlaced and not, on a screen
// about a frame of a row, on 30 and 100 MB of clear codes, and on comments, graphic
// controls and data in sub-blocks of a byte.
inline constexpr int64_t kGifPixelWork = 50;
inline constexpr int64_t kGifFramePixelWork = 15;
inline constexpr int64_t kGifInterlacedFramePixelWork = 25;
inline constexpr int64_t kGifCodeWork = 20;
inline constexpr int64_t kGifBlockWork = 50;
// What a run-length coded bitmap works through, in the same units: each byte of its runs
// kBmpRunByteWork (a pair of them may be a run past its row's end or a move of nothing,
// walked for every measure of the picture and twice as it decodes) and each pixel
// kBmpRunPixelWork. No such bitmap may weigh more than kMaxDecodeWork. Measured on 250 MB
// of runs past a row's end and of moves of nothing, and on an honest picture of 2^25
// pixels.
inline constexpr int64_t kBmpRunByteWork = 30;
inline constexpr int64_t kBmpRunPixelWork = 55;
// What libtiff works through for a TIFF, in the same units, beside its JPEG pieces' own
// work: each pixel kTiffPixelWork as its RGBA reader turns it into 32 bits, each strip or
// tile kTiffPieceWork as often as pointed at, each byte read kTiffReadByteWork, and each
// byte a piece decodes to by its compression (kTiffUncompressedByteWork,
// kTiffPackBitsByteWork, kTiffLzwByteWork, kTiffDeflateByteWork, kTiffCcittByteWork) and
// kTiffPredictorByteWork more where a predictor undoes its differences (LZW and Deflate).
// Measured on 16-bit RGB and RGBA photographs, noise and small differences in LZW and
// Deflate under the horizontal predictor (a decoded byte with its pixel's share up to 26
// in LZW, 23 in Deflate), in tiles of 256 and of 16, uncompressed 16-bit RGBA, PackBits
// noise and Group 4 noise (100 ns a decoded byte). 8-bit RGB and RGBA strips, read a row
// at a time, cost up to 36 a byte in Deflate, more than they weigh, but 2^25 pixels of
// them 1.2 to 1.3 times the largest real picture's load.
inline constexpr int64_t kTiffPixelWork = 50;
inline constexpr int64_t kTiffPieceWork = 11000;
inline constexpr int64_t kTiffReadByteWork = 3;
inline constexpr int64_t kTiffPredictorByteWork = 7;
inline constexpr int64_t kTiffUncompressedByteWork = 2;
inline constexpr int64_t kTiffPackBitsByteWork = 6;
inline constexpr int64_t kTiffLzwByteWork = 20;
inline constexpr int64_t kTiffDeflateByteWork = 17;
inline constexpr int64_t kTiffCcittByteWork = 560;
// Beside them the directory libtiff reads: each field kTiffFieldWork (it makes a
// description of each tag it does not know and sorts them all again: 4087 fields of
// private tags, the most beside a picture's own it reads, cost that much each) and each
// byte of the values kept outside the fields kTiffHeldByteWork, as libtiff reads and
// copies them (15 MiB of a private field's value, and JPEG tables of 4 million comments,
// measured).
inline constexpr int64_t kTiffFieldWork = 200000;
inline constexpr int64_t kTiffHeldByteWork = 40;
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
// What every decoder asks before it allocates, with the bytes of its pixel data: TooLarge
// for sides or pixels past the rule, TooSparse for more pixels than the bytes pay for.
// New decoders call it too.
TCodecResult CheckDecodedSize(int64_t width, int64_t height, size_t pixelDataBytes);

// What a decoder asks before it allocates, beside the size rule: its pixels and the
// `workBytes` it keeps beside them at once; TooMuchMemory past kMaxDecodeBytes.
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
// kMaxPictureOtherBytes beside its pixel data is TooMuchBeside. `out` is replaced only on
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
