// What libtiff's decoders read, hold and work through for a TIFF is weighed before they
// decode it: each compression libtiff decodes is weighed or refused, a JPEG strip or tile
// is held to the JPEG rules, strips are decoded where they lie, and the bounds on what
// the decoders read and decode in all hold at their edges. Honest layouts of every kind
// the weighing walks still load.
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImageFormats.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/TiffDecodeWeight.h"

#include "platform/base/SysUtils.h"
#include "testing/HostilePictures.h"
#include "testing/PeakMemory.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace dcs::imaging;
using namespace dcs::testing;

namespace {

TCodecResult DecodeTiff(const std::vector<uint8_t>& bytes, TDecodedImage& out)
{
    return DecodeImage(bytes.data(), bytes.size(), out);
}

// A 64 by 32 picture as libtiff writes it in `compression`: an 8-bit grey slope, or for
// the CCITT codings a 1-bit checker of 8 by 4 blocks (1 black), in the fill order given.
std::vector<uint8_t> Written(uint16_t compression, uint16_t fillOrder = FILLORDER_MSB2LSB)
{
    const bool bilevel = compression >= COMPRESSION_CCITTRLE && compression <= COMPRESSION_CCITTFAX4;
    return LibtiffPicture(
        64, 32, 1, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK, compression, 8,
        [&](TIFF* tif) {
            TIFFSetField(tif, TIFFTAG_FILLORDER, fillOrder);
            if (bilevel)
                TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        },
        [&](int y, uint8_t* row) {
            for (int x = 0; x < 64; ++x)
                if (bilevel)
                    row[x / 8] = uint8_t(((y / 4) % 2 ? 0xFF : 0x00) ^ (x / 8 % 2 ? 0xFF : 0x00));
                else
                    row[x] = uint8_t(x * 2 + y * 2);
        });
}

uint32_t Expected(uint16_t compression, int x, int y)
{
    if (compression >= COMPRESSION_CCITTRLE && compression <= COMPRESSION_CCITTFAX4)
        return (y / 4 + x / 8) % 2 ? 0xFF000000 : 0xFFFFFFFF;
    const uint32_t v = uint32_t(x * 2 + y * 2);
    return 0xFF000000 | v << 16 | v << 8 | v;
}

// The little-endian TIFF with the value of its directory's field `tag` (a SHORT) set.
std::vector<uint8_t> WithField(std::vector<uint8_t> tiff, uint16_t tag, uint16_t value)
{
    const size_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | size_t(tiff[7]) << 24;
    for (size_t e = ifd + 2; e < ifd + 2 + 12 * size_t(tiff[ifd] | tiff[ifd + 1] << 8); e += 12)
        if ((tiff[e] | tiff[e + 1] << 8) == tag) {
            tiff[e + 8] = uint8_t(value);
            tiff[e + 9] = uint8_t(value >> 8);
        }
    return tiff;
}

// JpegScans' progressive grey streams, arithmetic-coded: what their bytes ask of the
// library is weighed the same in every scan, its DC scans as others.
std::vector<uint8_t> ArithmeticScans(uint16_t w, uint16_t h, int scans, size_t perScan)
{
    return JpegScans(w, h, scans, perScan, 0, 1, false, true);
}

// What libtiff works through for the directory of the little-endian TIFF: each field,
// and each byte of the values kept outside them.
int64_t DirectoryWork(const std::vector<uint8_t>& tiff)
{
    auto u16 = [&](size_t at) { return size_t(tiff[at] | tiff[at + 1] << 8); };
    const size_t ifd = u16(4) | u16(6) << 16, fields = u16(ifd);
    int64_t held = 0;
    for (size_t e = ifd + 2; e < ifd + 2 + 12 * fields; e += 12) {
        const int64_t bytes = TIFFDataWidth(TIFFDataType(u16(e + 2))) * int64_t(u16(e + 4) | u16(e + 6) << 16);
        held += bytes > 4 ? bytes : 0;
    }
    return int64_t(fields) * kTiffFieldWork + held * kTiffHeldByteWork;
}

// What a JPEG stream's markers after its start of image and its bytes beside its scans
// weigh.
constexpr int64_t BesideScans(int64_t markers, int64_t bytes)
{
    return markers * kJpegMarkerWork + bytes * kJpegBesideByteWork;
}

// A TIFF of `w` by `h` whose pieces all hold the one JPEG stream given.
std::vector<uint8_t> JpegTiff(TTiffLayout layout, const std::vector<uint8_t>& stream, uint64_t byteCount = 0)
{
    layout.Compression = COMPRESSION_JPEG;
    return TiffOfSharedPieces(layout, stream, byteCount).Bytes();
}

// A progressive 4:2:0 YCbCr JPEG of 8 by 16 pixels, one block wide, arithmetic-coded: a DC
// scan of its three components together, then each component's AC band apart, the last
// followed by `bytes` bytes of data.
std::vector<uint8_t> OneBlockWide420(size_t bytes)
{
    std::vector<uint8_t> v = {0xFF, 0xD8, 0xFF, 0xCA, 0, 17, 8, 0, 16, 0, 8, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0};
    v.insert(v.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0});
    for (uint8_t k = 1; k <= 3; ++k)
        v.insert(v.end(), {0xFF, 0xDA, 0, 8, 1, k, 0x00, 1, 63, 0});
    v.insert(v.end(), bytes, 0);
    v.insert(v.end(), {0xFF, 0xD9});
    return v;
}

// A shape one step short of a bound (none where decoding it would cost much) and one
// step past it.
struct TEdge {
    const char* What;
    std::vector<uint8_t> AtEdge, PastEdge;
};

// Past its bound each is refused before it is decoded; short of it, not as too large.
void ExpectRefusedPastTheEdge(const std::vector<TEdge>& cases)
{
    for (const TEdge& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        if (!c.AtEdge.empty()) {
            EXPECT_FALSE(IsRefusedAsTooLarge(DecodeTiff(c.AtEdge, img)));
        }
        EXPECT_TRUE(IsRefusedAsTooLarge(DecodeTiff(c.PastEdge, img))) << int(DecodeTiff(c.PastEdge, img));
    }
}

}  // namespace

// Every compression libtiff decodes is in the list: those whose decoders are weighed load
// a picture libtiff wrote with its pixels; the others are refused before they decode,
// where their decoders would read anything (here a picture of none) as theirs. Bits in
// the other fill order are refused where libtiff would turn them about in a copy of each
// strip, and taken by the decoders that read them so.
TEST(TiffDecodeWeight, EveryCompressionLibtiffDecodesIsWeighedOrRefused)
{
    const std::map<uint16_t, bool> weighed = {
        {COMPRESSION_NONE, true},       {COMPRESSION_LZW, true},      {COMPRESSION_PACKBITS, true},
        {COMPRESSION_ADOBE_DEFLATE, true}, {COMPRESSION_DEFLATE, true}, {COMPRESSION_JPEG, true},
        {COMPRESSION_CCITTRLE, true},   {COMPRESSION_CCITTRLEW, false}, {COMPRESSION_CCITTFAX3, true},
        {COMPRESSION_CCITTFAX4, true},  {COMPRESSION_OJPEG, false},   {COMPRESSION_JBIG, false},
        {COMPRESSION_LZMA, false},      {COMPRESSION_ZSTD, false},    {COMPRESSION_WEBP, false},
        {COMPRESSION_LERC, false},      {COMPRESSION_PIXARLOG, false}, {COMPRESSION_SGILOG, false},
        {COMPRESSION_SGILOG24, false},  {COMPRESSION_THUNDERSCAN, false}, {COMPRESSION_NEXT, false},
    };
    const std::vector<uint8_t> plain = Written(COMPRESSION_NONE);
    TIFFCodec* codecs = TIFFGetConfiguredCODECs();
    ASSERT_NE(codecs, nullptr);
    for (const TIFFCodec* c = codecs; c->name; ++c) {
        SCOPED_TRACE(c->name);
        const auto listed = weighed.find(c->scheme);
        ASSERT_NE(listed, weighed.end()) << "a compression the weighing does not know: " << c->scheme;
        TDecodedImage img;
        if (!listed->second) {
            EXPECT_EQ(DecodeTiff(WithField(plain, TIFFTAG_COMPRESSION, c->scheme), img), TCodecResult::Unsupported);
            continue;
        }
        const std::vector<uint8_t> bytes = Written(c->scheme);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(DecodeTiff(bytes, img), TCodecResult::Ok);
        ASSERT_EQ(img.Pixels.size(), 64u * 32u);
        const int tolerance = c->scheme == COMPRESSION_JPEG ? 16 : 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_NEAR(int(img.Pixels[size_t(y * 64 + x)] & 0xFF), int(Expected(c->scheme, x, y) & 0xFF),
                            tolerance)
                    << x << "," << y;
    }
    _TIFFfree(codecs);

    TDecodedImage img;
    EXPECT_EQ(DecodeTiff(Written(COMPRESSION_PACKBITS, FILLORDER_LSB2MSB), img), TCodecResult::Unsupported);
    ASSERT_EQ(DecodeTiff(Written(COMPRESSION_CCITTFAX4, FILLORDER_LSB2MSB), img), TCodecResult::Ok);
    EXPECT_EQ(img.Pixels[8], Expected(COMPRESSION_CCITTFAX4, 8, 0));
}

// Layouts the weighing walks in other ways than a wide picture of few strips: taller than
// wide in a strip a row, a strip a row in each plane, one strip without its byte count.
// Each holds over 16 MiB of strips, so a walk that counted only some of them as pixel data
// (or read the picture only so far) would refuse it, or cut it short. Their pixels are
// zeros: black.
TEST(TiffDecodeWeight, HonestLayoutsLoad)
{
    TTiffLayout tall {2048, 16384};
    tall.Rows = 1;
    TTiffLayout planes {2048, 5000, 3, PHOTOMETRIC_RGB};
    planes.Planar = PLANARCONFIG_SEPARATE;
    planes.Rows = 1;
    TTiffLayout wholePlanes {6000, 5000, 3, PHOTOMETRIC_RGB};
    wholePlanes.Planar = PLANARCONFIG_SEPARATE;
    const struct {
        const char* What;
        TSparseFile File;
        int Width, Height;
    } cases[] = {
        {"grey, 2048 by 16384, a strip a row", UncompressedTiff(tall), 2048, 16384},
        {"RGB, 2048 by 5000, a strip a row in each of its planes", UncompressedTiff(planes), 2048, 5000},
        // Its three strips held at once, one plane each: 90 MB beside 120 MB of pixels.
        {"RGB, 6000 by 5000, one strip for each of its planes", UncompressedTiff(wholePlanes), 6000, 5000},
        {"grey, 5000 by 4000, one strip without its byte count", UncompressedTiff({5000, 4000}, false), 5000, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TDecodedImage img;
        ASSERT_EQ(DecodeTiff(c.File.Bytes(), img), TCodecResult::Ok);
        EXPECT_EQ(img.Width, c.Width);
        EXPECT_EQ(img.Height, c.Height);
        EXPECT_EQ(img.Pixels.back(), 0xFF000000u);
    }
}

// A JPEG strip or tile is held to the rules of a JPEG file, its tables shared: its scans,
// its work (each of its scans a pass over its frame, and what the library works through
// for it, a piece pointed at again working again), what its decode holds at once (its
// coefficients beside the pixels and libtiff's buffer of the decoded strip: 4, 1 and 2
// bytes a grey pixel, 4, 4 and 8 with four channels, the largest piece's coefficients
// whichever piece it is), and its pixel data, which ends with its end of image. Each
// shape is refused before it is decoded, and where that costs little it passes one step
// short of its bound (the streams have no tables: the library fails on them as it
// decodes).
TEST(TiffDecodeWeight, JpegPiecesAreHeldToTheJpegRules)
{
    TTiffLayout tiles {2048, 2048};
    tiles.Tile = 256;
    // The bytes of data in each stream that fill the work a picture may take, read and
    // decoded by as many pieces as point at the stream: beside their JPEG work, libtiff's
    // directory, pixels, pieces and the pieces' bytes read (the stream's `fixed` bytes and
    // its data).
    auto filling = [](int64_t jpegWork, int64_t directory, int64_t pieces, int64_t pixels, int64_t fixed,
                      int64_t dataPerPiece) {
        const int64_t work =
            jpegWork + directory + pixels * kTiffPixelWork + pieces * (kTiffPieceWork + fixed * kTiffReadByteWork);
        return size_t((kMaxDecodeWork - work) /
                      (pieces * dataPerPiece * (kJpegArithmeticByteWork + kTiffReadByteWork)));
    };
    // 64 strips of 1024 by 16 on one stream, whose bytes fill their work together: each
    // stream's frame, scan and end are its markers, beside 27 bytes.
    TTiffLayout strips {1024, 1024};
    strips.Rows = 16;
    constexpr int64_t kStripBlocks = 1024 / 8 * 16 / 8;
    constexpr int64_t kDcWork = kJpegArithmeticBlockWork + kJpegArithmeticCoefficientWork;
    constexpr int64_t kStripWork = kJpegStreamWork + kJpegScanWork + kStripBlocks * 64 * kJpegPixelWork +
        kStripBlocks * kDcWork + BesideScans(3, 27);
    const int64_t stripFixed = int64_t(ArithmeticScans(1024, 16, 1, 0).size());
    const size_t bytes = filling(64 * kStripWork, DirectoryWork(JpegTiff(strips, ArithmeticScans(1024, 16, 1, 0))), 64,
                                 1024 * 1024, stripFixed, 1);
    // The same beside tables of 1000 comments, whose markers and bytes libtiff reads once
    // as it sets its decoder up (and the directory holds).
    TTiffLayout commented = strips;
    commented.JpegTables = WithCopiesAt({0xFF, 0xD8, 0xFF, 0xD9}, 2, {0xFF, 0xFE, 0, 2}, 1000);
    const size_t commentedBytes =
        filling(64 * kStripWork + BesideScans(1001, 4004),
                DirectoryWork(JpegTiff(commented, ArithmeticScans(1024, 16, 1, 0))), 64, 1024 * 1024, stripFixed, 1);
    // 2047 tiles of 16 by 16 on one stream of 99 scans: each tile's stream and scans cost
    // beside what its few blocks and bytes do.
    TTiffLayout smallTiles {16, 2047 * 16};
    smallTiles.Tile = 16;
    constexpr int64_t kTileWork =
        kJpegStreamWork + 99 * (kJpegScanWork + 4 * kDcWork) + 256 * kJpegPixelWork + BesideScans(101, 1007);
    const size_t tileBytes =
        filling(2047 * kTileWork, DirectoryWork(JpegTiff(smallTiles, ArithmeticScans(16, 16, 99, 0))), 2047,
                16 * 2047 * 16, int64_t(ArithmeticScans(16, 16, 99, 0).size()), 99);
    // 2047 strips of 8 by 16 in 4:2:0 on one stream: the luma's blocks go two by two, as
    // the interleaved DC scan takes them (6 blocks, 4 in the luma's band scan).
    TTiffLayout narrow {8, 2047 * 16, 3, PHOTOMETRIC_YCBCR};
    narrow.Rows = 16;
    constexpr int64_t kNarrowWork = kJpegStreamWork + 4 * kJpegScanWork + 8 * 16 * 3 * kJpegPixelWork + 6 * kDcWork +
        (4 + 1 + 1) * (kJpegArithmeticBlockWork + 63 * kJpegArithmeticCoefficientWork) + BesideScans(6, 67);
    const size_t narrowBytes = filling(2047 * kNarrowWork, DirectoryWork(JpegTiff(narrow, OneBlockWide420(0))), 2047,
                                       8 * 2047 * 16, int64_t(OneBlockWide420(0).size()), 1);
    // 65 strips of 1024 by 16 on one stream, the first cut short before its scan's data:
    // every other strip reads the stream whole, and is weighed so.
    TTiffLayout cut {1024, 65 * 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG};
    cut.Rows = 16;
    auto cutShort = [&](size_t n) {
        const std::vector<uint8_t> stream = ArithmeticScans(1024, 16, 1, n);
        std::vector<uint32_t> counts(65, uint32_t(stream.size()));
        counts[0] = uint32_t(stream.size() - n - 2);
        return TiffOfPiecesOnOneStream(cut, stream, counts).Bytes();
    };
    // The first strip reads the stream's fixed bytes but its scan's last 2 bytes (its end
    // of image, a marker), and none of its data.
    const size_t cutBytes = size_t((kMaxDecodeWork - 65 * kStripWork + BesideScans(1, 2) - DirectoryWork(cutShort(0)) -
                                    1024 * 65 * 16 * kTiffPixelWork -
                                    65 * (kTiffPieceWork + stripFixed * kTiffReadByteWork) + 2 * kTiffReadByteWork) /
                                   (64 * (kJpegArithmeticByteWork + kTiffReadByteWork)));
    TTiffLayout twoStrips {32767, 769, 4, PHOTOMETRIC_SEPARATED};
    twoStrips.Rows = 768;
    twoStrips.Compression = COMPRESSION_JPEG;
    const std::vector<TEdge> cases = {
        {"one strip of 500 scans, and of 501", JpegTiff({8, 8}, JpegScans(8, 8, 500, 1)),
         JpegTiff({8, 8}, JpegScans(8, 8, 501, 1))},
        {"a strip of 256 scans over 2048 by 2048", JpegTiff({2048, 2048}, JpegScans(2048, 2048, 256, 2)),
         JpegTiff({2048, 2048}, JpegScans(2048, 2048, 257, 2))},
        // 64 tiles on one stream: each tile works through it again.
        {"256 by 256 tiles of 2048 by 2048 on one stream of 256 scans", JpegTiff(tiles, JpegScans(256, 256, 256, 1)),
         JpegTiff(tiles, JpegScans(256, 256, 257, 1))},
        {"16 by 16 tiles on one stream of 99 scans, their work together",
         JpegTiff(smallTiles, ArithmeticScans(16, 16, 99, tileBytes)),
         JpegTiff(smallTiles, ArithmeticScans(16, 16, 99, tileBytes + 1))},
        {"strips of a one-block-wide 4:2:0 stream, their work together", JpegTiff(narrow, OneBlockWide420(narrowBytes)),
         JpegTiff(narrow, OneBlockWide420(narrowBytes + 1))},
        {"strips on one stream, the first cut short, their work together", cutShort(cutBytes), cutShort(cutBytes + 1)},
        {"a progressive CMYK strip of 32767 by 768",
         {},
         JpegTiff({32767, 768, 4, PHOTOMETRIC_SEPARATED}, JpegScans(32767, 768, 2, 1024, 0, 4))},
        {"a sequential CMYK strip of 32767 by 768 in a scan a component",
         {},
         JpegTiff({32767, 768, 4, PHOTOMETRIC_SEPARATED}, JpegScans(32767, 768, 4, 1024, 0, 4, true))},
        {"that progressive strip before a sequential one",
         {},
         TiffOfPieces(twoStrips, {JpegScans(32767, 768, 2, 1024, 0, 4), JpegScans(32767, 1, 1, 64, 0, 4, true)})
             .Bytes()},
        {"64 strips on one stream, their work together", JpegTiff(strips, ArithmeticScans(1024, 16, 1, bytes)),
         JpegTiff(strips, ArithmeticScans(1024, 16, 1, bytes + 1))},
        {"those strips beside tables of 1000 comments",
         JpegTiff(commented, ArithmeticScans(1024, 16, 1, commentedBytes)),
         JpegTiff(commented, ArithmeticScans(1024, 16, 1, commentedBytes + 1))},
        // 256 bytes of scan data pay for the picture; after its end of image they do not.
        {"a strip of one scan of 256 bytes, or of 2 bytes and 256 after its end",
         JpegTiff({2048, 2048}, JpegScans(2048, 2048, 1, 256)),
         JpegTiff({2048, 2048}, JpegScans(2048, 2048, 1, 2), JpegScans(2048, 2048, 1, 256).size())},
    };
    ExpectRefusedPastTheEdge(cases);
}

// What libtiff works through around its decoders, pinned on fixed shapes: each pixel 50,
// each piece 11000, each byte read 3, each byte decoded 2 uncompressed, 6 in PackBits, 20
// in LZW, 17 in Deflate and 7 more under a predictor, 560 in CCITT, none in JPEG (weighed
// by the JPEG rules). The largest that loads is pinned by tiles of 8 MiB of 16-bit RGBA
// under the horizontal predictor down a picture one pixel wide: 34 of them in LZW and 35,
// 38 in Deflate and 39. A 33 MP 16-bit RGB photograph in Deflate under the predictor
// weighs 6.8e9 and loads. The directory libtiff reads costs 200000 a field and 40 a byte
// of values kept outside the fields: the 34 LZW tiles (12 fields and 280 such bytes of
// their own) load beside 405 more fields of private tags, not beside 406, and beside a
// private field of 2,021,801 bytes, not of 2,021,802.
TEST(TiffDecodeWeight, LibtiffWorkOfFixedShapes)
{
    const struct {
        const char* What;
        uint16_t Compression, Predictor;
        uint64_t Pixels, Pieces, Read, Decoded, Work;
    } cases[] = {
        {"16-bit RGBA in LZW tiles of 256 under the predictor", COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 8192 * 4096, 512,
         205'000'000, 268435456, 9546110912},
        {"a 33 MP 16-bit RGB photograph in Deflate strips of 16 rows under the predictor", COMPRESSION_ADOBE_DEFLATE,
         PREDICTOR_HORIZONTAL, 7008 * 4672, 292, 142'535'000, 196448256, 6782643944},
        {"PackBits", COMPRESSION_PACKBITS, PREDICTOR_NONE, 8192 * 4096, 256, 34'000'000, 33554432, 1983864192},
        {"uncompressed, its predictor unused", COMPRESSION_NONE, PREDICTOR_HORIZONTAL, 1000, 10, 4000, 4000, 180000},
        {"Group 4", COMPRESSION_CCITTFAX4, PREDICTOR_NONE, 8192 * 4096, 4096, 9'000'000, 4194304, 4098587840},
        {"JPEG", COMPRESSION_JPEG, PREDICTOR_NONE, 8192 * 4096, 256, 12'000'000, 100663296, 1716537600},
        {"Deflate", COMPRESSION_DEFLATE, PREDICTOR_NONE, 100, 1, 10, 1000, 33030},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(dcs::imaging::detail::LibtiffWork(c.Compression, c.Predictor, c.Pixels, c.Pieces, c.Read, c.Decoded),
                  c.Work);
    }
    auto tiles = [](uint16_t compression, uint32_t n, std::vector<TTiffField> extra = {}) {
        TTiffLayout layout {1, 16 * n, 4, PHOTOMETRIC_RGB, compression};
        layout.Bits = 16;
        layout.Predictor = PREDICTOR_HORIZONTAL;
        layout.Tile = 65536;
        layout.TileLength = 16;
        layout.Extra = std::move(extra);
        return TiffOfSharedPieces(layout, std::vector<uint8_t>(16, 0)).Bytes();
    };
    for (const auto& [compression, most] :
         {std::pair<uint16_t, uint32_t> {COMPRESSION_LZW, 34}, {COMPRESSION_ADOBE_DEFLATE, 38}}) {
        SCOPED_TRACE(compression);
        TDecodedImage img;
        EXPECT_FALSE(IsRefusedAsTooLarge(DecodeTiff(tiles(compression, most), img)));
        EXPECT_EQ(DecodeTiff(tiles(compression, most + 1), img), TCodecResult::TooMuchWork);
    }
    auto privateFields = [](uint32_t n) {
        std::vector<TTiffField> fields;
        for (uint32_t i = 0; i < n; ++i)
            fields.push_back({uint16_t(60000 + i), TIFF_SHORT, 1, 0});
        return fields;
    };
    auto privateValue = [](uint32_t bytes) { return std::vector<TTiffField> {{65000, TIFF_UNDEFINED, bytes, 0}}; };
    ExpectRefusedPastTheEdge({
        {"fields of private tags", tiles(COMPRESSION_LZW, 34, privateFields(405)),
         tiles(COMPRESSION_LZW, 34, privateFields(406))},
        {"a private field's value", tiles(COMPRESSION_LZW, 34, privateValue(2'021'801)),
         tiles(COMPRESSION_LZW, 34, privateValue(2'021'802))},
    });
}

// What the decoders read and decode in all: each strip's bytes as often as strips point
// at them, at most 256 MiB (here 256 and 257 strips on one MiB that inflates to nothing;
// a strip counted past 1 MiB is read no further than ten times its decoded bytes), and
// each tile decoded whole, past the picture's edges and through its depth too, at most 1
// GiB (tiles of 1 MiB down a picture one pixel wide, 1024 and 1025 of them): each passes
// at the edge and is refused past it before it is decoded. And what a decode holds at
// once: the pixels and libtiff's buffer of the strip decoded, a plane of it for each of
// up to four planes: 16-bit RGBA in planes of one strip each, 2^25 pixels, is refused (4
// bytes a pixel and 8 of planes). At most 2^20 pieces are weighed, in all layers of a
// picture's depth: libtiff's own count of them is held to that, whatever walk of the
// directory came first (here one tile of 16 by 16 in each layer of a picture's depth),
// and fewer already ask libtiff for more work than a picture may (11000 a piece). The
// tiles of 1 MiB are PackBits-coded: Deflate's work on a GiB is far past the bound.
TEST(TiffDecodeWeight, WhatTheDecodersReadHoldAndDecodeIsBounded)
{
    const std::vector<uint8_t> mebibyte(size_t(1) << 20, 0);
    auto strips = [&](uint32_t n) {
        TTiffLayout layout {1024, n, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE};
        layout.Rows = 1;
        return TiffOfSharedPieces(layout, mebibyte).Bytes();
    };
    auto tiles = [&](uint32_t height, uint32_t depth = 0) {
        TTiffLayout layout {1, height, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS};
        layout.Tile = 65536;
        layout.TileLength = 16;
        layout.TileDepth = depth;
        return TiffOfSharedPieces(layout, std::vector<uint8_t>(16, 0)).Bytes();
    };
    // Strips of a row of 1024 subsampled YCbCr pixels, decoded two rows at a time (6 KiB),
    // each counted to 2 MiB: read no further than ten times that and 4 KiB, 64 KiB each.
    auto rows = [&](uint32_t n) {
        TTiffLayout layout {1024, n, 3, PHOTOMETRIC_YCBCR};
        layout.Rows = 1;
        return TiffOfSharedPieces(layout, std::vector<uint8_t>(size_t(2) << 20, 0), 2u << 20).Bytes();
    };
    // One strip of four 13-bit samples a pixel held beside the pixels, each row rounded up
    // to whole bytes: 4 bytes a pixel and 6663 a row of 1025 pixels.
    auto oddBits = [&](uint32_t height) {
        TTiffLayout layout {1025, height, 4, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE};
        layout.Bits = 13;
        return TiffOfSharedPieces(layout, std::vector<uint8_t>(4096, 0)).Bytes();
    };
    auto planes = [&](uint16_t samples) {
        TTiffLayout layout {8192, 4096, samples, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE};
        layout.Planar = PLANARCONFIG_SEPARATE;
        layout.Bits = 16;
        return TiffOfSharedPieces(layout, std::vector<uint8_t>(2048, 0)).Bytes();
    };
    const std::vector<TEdge> cases = {
        {"strips on one MiB", strips(256), strips(257)},
        {"tiles of 1 MiB down one column", tiles(1024 * 16), tiles(1025 * 16)},
        {"tiles of 1 MiB, two deep, down one column", tiles(512 * 16, 2), tiles(513 * 16, 2)},
        {"strips of a subsampled row counted to 2 MiB", rows(4096), rows(4097)},
        {"a strip of rows of odd bits", oddBits(32734), oddBits(32735)},
        {"16-bit planes of one strip each", {}, planes(4)},
    };
    ExpectRefusedPastTheEdge(cases);

    const std::string path = dcs::TempPath("layers.tif");
    for (const uint32_t depth : {1u << 20, (1u << 20) + 1}) {
        SCOPED_TRACE(depth);
        TTiffLayout layout {16, 16};
        layout.Tile = 16;
        layout.ImageDepth = depth;
        const TSparseFile file = TiffOfSharedPieces(layout, std::vector<uint8_t>(16, 0));
        file.Write(path);
        const std::vector<uint8_t> bytes = file.Bytes();
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        uint64_t pixelData = 0;
        EXPECT_EQ(dcs::imaging::detail::WeighTiffDecode(tif, bytes.data(), bytes.size(), 16, 16, pixelData),
                  TCodecResult::TooMuchWork);
        TIFFClose(tif);
    }
    std::filesystem::remove(path);
}

// A strip is decoded where it lies in the bytes: one whose byte count runs 15 MiB past its
// coded data costs what the same picture costs without them (the pixels and the strip
// decoded), where libtiff read ten times the decoded strip into a buffer of its own
// first. (The peaks are compared, not taken alone: a sanitizer's shadow of the pixels
// counts in both.)
TEST(TiffDecodeWeight, AStripIsDecodedWhereItLies)
{
    const std::vector<uint8_t> zeros(size_t(1) << 20, 0);
    uLongf packed = compressBound(uLong(zeros.size()));
    std::vector<uint8_t> coded(packed);
    compress2(coded.data(), &packed, zeros.data(), uLong(zeros.size()), 9);
    coded.resize(packed);
    const TTiffLayout layout {1024, 1024, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE};
    const std::vector<uint8_t> bare = TiffOfSharedPieces(layout, coded).Bytes();
    const std::vector<uint8_t> counted = TiffOfSharedPieces(layout, coded, 16u << 20).Bytes();
    double peak[2] = {};
    for (int i = 0; i < 2; ++i) {
        TDecodedImage img;
        TCodecResult got = TCodecResult::Corrupt;
        peak[i] = PeakBytes([&] { got = DecodeTiff(i ? counted : bare, img); });
        ASSERT_EQ(got, TCodecResult::Ok);
        EXPECT_EQ(img.Pixels[0], 0xFF000000u);
    }
    EXPECT_LT(peak[1], peak[0] + double(4 << 20)) << "bytes at the peak, beside " << peak[0];
}

// A TIFF file is read as far as its directory allows, before anything is decoded: one
// naming more than 2^20 strips is too large for the tables libtiff would keep of them
// (8 bytes a strip each, however short the file's: 16 MiB at 2^20), unread, and its
// tables are not walked either (strips out of order would be gathered, 16 bytes each);
// one whose directory libtiff refuses is read no further than its header (libtiff
// refuses the same bytes in memory); an honest strip without its byte count, which
// libtiff takes to run to the file's end, is read whole. A file refused unread takes
// next to no memory.
TEST(TiffDecodeWeight, TiffFilesAreReadAsFarAsTheirDirectoriesAllow)
{
    constexpr uint32_t kPast = (uint32_t(kMaxPictureOtherBytes) >> 4) * 17;  // 17 MiB
    // The fields of a grey picture whose strip lies 17 MiB on, one of them replaced.
    auto refused = [&](size_t at, TTiffField field) {
        std::vector<TTiffField> fields = GreyTiffFields(64, {273, 4, 1, kPast}, {279, 4, 1, 4096});
        fields[at] = field;
        TSparseFile file;
        file.Put(0, TiffHeader(8));
        file.Put(8, TiffDirectory(fields));
        file.Size = kPast + 4096;
        return file;
    };
    TSparseFile naming;
    naming.Put(0, TiffNamingStrips((1u << 20) + 1));
    // Strips of a byte each, the last first, before their tables.
    constexpr uint32_t kStrips = (1u << 20) + 1;
    const TSparseFile listing = TiffOfOverlappingStrips(1, kStrips, 1, true, (kStrips + 9) & ~1u);
    const TSparseFile withoutCount = UncompressedTiff({5000, 4000}, false);
    const struct {
        const char* What;
        TSparseFile File;
        std::string Read;
        bool LibtiffRefuses;
    } rows[] = {
        {"naming 2^20 + 1 strips in tables of one entry", naming, "too large", true},
        {"naming 2^20 + 1 strips in tables of them all, last to first", listing, "too large", true},
        {"a strip table of floating-point numbers, its strip 17 MiB on", refused(5, {273, 11, 1, kPast}), "8 bytes",
         true},
        {"a width of two numbers, its strip 17 MiB on", refused(0, {256, 4, 2, 8}), "8 bytes", true},
        {"grey, 5000 by 4000, one strip without its byte count", withoutCount,
         std::to_string(withoutCount.Size) + " bytes", false},
    };
    const std::string path = dcs::TempPath("walked.tif");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        r.File.Write(path);
        std::string said;
        const double peak = PeakBytes([&] {
            try {
                std::vector<uint8_t> bytes;
                said = ReadKnownPictureFile(path, bytes) ? std::to_string(bytes.size()) + " bytes" : "no picture";
            } catch (const dcs::EOutOfMemory&) {
                said = "too large";
            }
        });
        EXPECT_EQ(said, r.Read);
        if (said == "too large") {
            EXPECT_LT(peak, double(8 << 20)) << "bytes at the peak";
        }
        if (r.LibtiffRefuses) {
            TDecodedImage img;
            EXPECT_EQ(DecodeTiff(r.File.Bytes(), img),
                      r.Read == "too large" ? TCodecResult::TooMuchBeside : TCodecResult::Corrupt);
        }
    }
    std::filesystem::remove(path);
}
