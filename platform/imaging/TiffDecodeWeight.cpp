#include "platform/imaging/TiffDecodeWeight.h"

#include "platform/imaging/CodecSupportInternal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dcs::imaging::detail {

namespace {

// a * b, held at UINT64_MAX where it would not fit.
uint64_t Times(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// Bytes of one piece as the RGBA reader decodes it: its rows (a strip's rounded up to
// whole YCbCr blocks, as the reader asks for them) of all samples, at most 4 planes kept
// at once. A JPEG picture in YCbCr is decoded to RGB, so no piece is counted subsampled.
struct TPieceSize {
    uint64_t Bytes = 0;   // one piece, one plane
    uint64_t Planes = 1;  // the planes of one piece the reader holds at once
};

TPieceSize PieceSize(TIFF* tif, uint64_t width, uint64_t height)
{
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, subH = 1, subV = 1, photometric = 0;
    uint32_t rows = UINT32_MAX, tileWidth = 0, tileLength = 0, tileDepth = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &subH, &subV);
    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    const uint64_t perPlane = separate ? 1 : samples;
    uint64_t across = width, down;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        TIFFGetFieldDefaulted(tif, TIFFTAG_TILEDEPTH, &tileDepth);
        across = tileWidth;
        down = Times(tileLength, std::max<uint32_t>(tileDepth, 1));
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
        const uint64_t v = std::max<uint16_t>(subV, 1);
        down = (std::min<uint64_t>(rows, height) + v - 1) / v * v;
    }
    const uint64_t rowBits = Times(Times(across, perPlane), bits);
    return {Times(rowBits / 8 + (rowBits % 8 != 0), down), separate ? std::min<uint64_t>(samples, 4) : 1};
}

bool IsJpeg(uint16_t compression) { return compression == COMPRESSION_JPEG; }

// The CCITT codings but the word-aligned one, whose decoder aligns each row by where the
// strip lies in memory rather than in the strip: read in place, it would decode another
// picture than read from a copy.
bool IsCcitt(uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
        compression == COMPRESSION_CCITTFAX4;
}

// A piece's bytes, from where it begins to where its decoder stops reading it.
using TPiece = std::pair<uint64_t, uint64_t>;

// The JPEG rules for each piece, its tables shared: at most kMaxJpegScans scans, each a
// pass over its frame, and every piece's passes together at most kMaxScanPixels, their
// work at most kMaxDecodeWork, a piece pointed at again costing again. Pieces read as the
// one before them cost as much. Each piece's bytes end with its stream's end of image,
// where the library stops reading.
TCodecResult WeighJpegPieces(TIFF* tif, const uint8_t* data, std::vector<TPiece>& pieces, uint64_t& kept,
                             uint64_t& worked)
{
    uint32_t tablesSize = 0;
    const uint8_t* tables = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesSize, &tables) || !tables)
        tablesSize = 0;
    TJpegWeigher weigher(tables, tablesSize);
    // The tables are read here and once more as libtiff sets its decoder up, fewer times
    // than a JPEG file's markers are, whose weight covers them.
    worked += weigher.TablesWork();
    TJpegWork work;
    TPiece last;
    int64_t passes = 0;
    for (TPiece& piece : pieces) {
        if (piece.second == piece.first)
            continue;  // libtiff refuses it
        if (piece != last) {
            last = piece;
            if (!weigher.Weigh(data + piece.first, size_t(piece.second - piece.first), work))
                return TCodecResult::Corrupt;
            if (work.Scans > kMaxJpegScans)
                return TCodecResult::TooMuchWork;
            kept = std::max(kept, work.KeptBytes);
        }
        piece.second = piece.first + std::min<uint64_t>(piece.second - piece.first, work.End);
        passes += work.Scans * work.Pixels;
        worked += work.Work;
        if (passes > kMaxScanPixels || worked > uint64_t(kMaxDecodeWork))
            return TCodecResult::TooMuchWork;
    }
    return TCodecResult::Ok;
}

// What libtiff worked through for the directory it read (see kTiffFieldWork): its fields
// and the values kept outside them.
uint64_t DirectoryWork(TIFF* tif, const uint8_t* data, size_t size)
{
    const bool big = TIFFIsBigEndian(tif);
    auto u16 = [&](uint64_t at) { return big ? Be16(data + at) : Le16(data + at); };
    auto u32 = [&](uint64_t at) { return big ? Be32(data + at) : Le32(data + at); };
    const uint64_t at = TIFFCurrentDirOffset(tif);
    if (at > size || size - at < 2)
        return 0;
    const uint64_t fields = std::min<uint64_t>(u16(at), (size - at - 2) / 12);
    uint64_t held = 0;
    for (uint64_t i = 0; i < fields; ++i) {
        const uint64_t e = at + 2 + i * 12;
        const uint64_t bytes = uint64_t(TIFFDataWidth(TIFFDataType(u16(e + 2)))) * u32(e + 4);
        held += bytes > 4 ? bytes : 0;
    }
    return fields * kTiffFieldWork + held * kTiffHeldByteWork;
}

}  // namespace

bool TiffCompressionWeighed(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_JPEG: return true;
    default: return IsCcitt(compression);
    }
}

uint64_t LibtiffWork(uint16_t compression, uint16_t predictor, uint64_t pixels, uint64_t pieces, uint64_t read,
                     uint64_t decoded)
{
    const bool deflate = compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE;
    const bool lzwOrDeflate = compression == COMPRESSION_LZW || deflate;
    const uint64_t perByte = compression == COMPRESSION_NONE ? kTiffUncompressedByteWork
        : compression == COMPRESSION_PACKBITS                ? kTiffPackBitsByteWork
        : compression == COMPRESSION_LZW                     ? kTiffLzwByteWork
        : deflate                                            ? kTiffDeflateByteWork
        : IsCcitt(compression)                               ? kTiffCcittByteWork
                                                             : 0;
    const uint64_t predicted = lzwOrDeflate && predictor != PREDICTOR_NONE ? kTiffPredictorByteWork : 0;
    return pixels * kTiffPixelWork + pieces * kTiffPieceWork + read * kTiffReadByteWork +
        Times(decoded, perByte + predicted);
}

uint64_t CoveredBytes(std::vector<std::pair<uint64_t, uint64_t>>& ranges)
{
    std::sort(ranges.begin(), ranges.end());
    uint64_t total = 0, covered = 0;
    for (const auto& [start, end] : ranges) {
        const uint64_t from = std::max(start, covered);
        if (end > from)
            total += end - from;
        covered = std::max(covered, end);
    }
    return total;
}

TCodecResult WeighTiffDecode(TIFF* tif, const uint8_t* data, size_t size, int64_t width, int64_t height,
                             uint64_t& pixelData)
{
    uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    if (!TiffCompressionWeighed(compression))
        return TCodecResult::Unsupported;
    // Bits stored lowest first are turned about in a copy of each strip, but by the
    // decoders that read them so themselves.
    if (fillOrder == FILLORDER_LSB2MSB && !IsCcitt(compression) && !IsJpeg(compression))
        return TCodecResult::Unsupported;

    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0)
        return TCodecResult::Corrupt;
    if (count > kMaxTiffPieces)
        return TCodecResult::TooMuchWork;
    // A piece's bytes as libtiff hands them to its decoder, in place: as far as the data
    // holds them, and past 1 MiB no more than ten times the piece decoded and 4 KiB.
    const TPieceSize decoded = PieceSize(tif, uint64_t(width), uint64_t(height));
    auto piece = [&](uint32_t i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        if (bytes > (uint64_t(1) << 20) && (bytes - 4096) / 10 > decoded.Bytes)
            bytes = decoded.Bytes * 10 + 4096;
        return offset >= size ? TPiece {} : TPiece {offset, offset + std::min(bytes, size - offset)};
    };
    // Every piece's bytes as often as pieces point at them first: a size even they cannot
    // pay for, or more than the decoders may read, is refused before anything is made to
    // count the distinct ones.
    uint64_t read = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const TPiece p = piece(i);
        read += p.second - p.first;
    }
    if (auto r = CheckDecodedSize(width, height, read); r != TCodecResult::Ok)
        return r;
    if (read > uint64_t(kMaxPieceReadBytes))
        return TCodecResult::TooMuchWork;
    if (Times(decoded.Bytes, count) > uint64_t(kMaxPieceDecodedBytes))
        return TCodecResult::TooMuchWork;
    std::vector<TPiece> pieces(count);
    for (uint32_t i = 0; i < count; ++i)
        pieces[i] = piece(i);
    uint64_t kept = 0, worked = 0;
    if (IsJpeg(compression))
        if (auto r = WeighJpegPieces(tif, data, pieces, kept, worked); r != TCodecResult::Ok)
            return r;
    uint16_t predictor = PREDICTOR_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    if (worked + DirectoryWork(tif, data, size) +
            LibtiffWork(compression, predictor, uint64_t(width * height), count, read, Times(decoded.Bytes, count)) >
        uint64_t(kMaxDecodeWork))
        return TCodecResult::TooMuchWork;
    pixelData = CoveredBytes(pieces);
    if (auto r = CheckDecodedSize(width, height, pixelData); r != TCodecResult::Ok)
        return r;
    return CheckDecodeMemory(width * height, Times(decoded.Bytes, decoded.Planes) + kept);
}

}  // namespace dcs::imaging::detail
