// TIFF pictures with libtiff, held whole in memory. The encoder writes 8-bit RGB, or RGBA
// with straight alpha, LZW-compressed. The decoder reads the first directory: 8-bit RGB
// and straight-alpha RGBA strips exactly as stored, everything else libtiff can turn
// into RGBA (palettes, grey, other depths, tiles, premultiplied alpha, YCbCr) through its
// RGBA reader, over the bytes in place and only once what its decoders will read, hold
// and work through is weighed (TiffDecodeWeight). libtiff's messages stay inside: a bad
// file is a result, not a line on the console.
#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageFormats.h"
#include "platform/imaging/TiffDecodeWeight.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace dcs::imaging::detail {

namespace {

// The largest single block libtiff may allocate for a strip or tile.
constexpr tmsize_t kMaxLibraryBlock = tmsize_t(256) << 20;

struct TMemoryFile {
    const uint8_t* Data = nullptr;     // reading
    std::vector<uint8_t>* Out = nullptr;  // writing
    uint64_t Size = 0;
    uint64_t Pos = 0;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<TMemoryFile*>(h);
    if (!f->Data || n < 0 || f->Pos >= f->Size)
        return 0;
    const uint64_t k = std::min<uint64_t>(uint64_t(n), f->Size - f->Pos);
    std::memcpy(buf, f->Data + f->Pos, size_t(k));
    f->Pos += k;
    return tmsize_t(k);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<TMemoryFile*>(h);
    if (!f->Out || n < 0)
        return 0;
    const uint64_t end = f->Pos + uint64_t(n);
    if (end > f->Out->size())
        f->Out->resize(size_t(end));
    std::memcpy(f->Out->data() + f->Pos, buf, size_t(n));
    f->Pos = end;
    f->Size = std::max<uint64_t>(f->Size, end);
    return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<TMemoryFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->Pos : whence == SEEK_END ? f->Size : 0;
    f->Pos = base + off;
    return f->Pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<TMemoryFile*>(h)->Size; }

// The bytes being read, as libtiff maps a file: it decodes each strip where it lies. Read
// through ReadProc instead, a strip was copied into a buffer of libtiff's own first,
// its whole byte count however little of it codes pixels (250 MB of a strip whose
// coded data is 32 KB). libtiff's decoders only read mapped bytes.
int MapProc(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<TMemoryFile*>(h);
    if (!f->Data)
        return 0;
    *base = const_cast<uint8_t*>(f->Data);
    *size = f->Size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiff = std::unique_ptr<TIFF, TTiffCloser>;

TTiff Open(TMemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryBlock);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return TTiff(tif);
}

double Dpi(TIFF* tif, ttag_t tag)
{
    float resolution = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, tag, &resolution) || !(resolution > 0) || !std::isfinite(resolution) ||
        unit == RESUNIT_NONE)
        return 96.0;
    return unit == RESUNIT_CENTIMETER ? resolution * 2.54 : resolution;
}

// Bytes of one value of each field type; 0 for a type this reader does not know.
constexpr uint64_t kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};

uint64_t FieldBytes(uint16_t type, uint64_t count) { return (type < std::size(kTypeSize) ? kTypeSize[type] : 0) * count; }

// The first directory and every value it keeps outside its entries lie inside the data.
// libtiff passes over a value it cannot read (a colour map cut off, say) and decodes
// something else; a file cut short is corrupt instead.
bool DirectoryInside(const uint8_t* data, size_t size)
{
    const bool big = data[0] == 'M';
    auto u16 = [&](size_t at) { return big ? Be16(data + at) : Le16(data + at); };
    auto u32 = [&](size_t at) { return big ? Be32(data + at) : Le32(data + at); };
    const uint64_t ifd = u32(4);
    if (ifd + 2 > size)
        return false;
    const uint64_t count = u16(size_t(ifd));
    if (ifd + 2 + count * 12 > size)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t e = size_t(ifd + 2 + i * 12);
        const uint64_t bytes = FieldBytes(u16(e + 2), u32(e + 4));
        if (bytes > 4 && uint64_t(u32(e + 8)) + bytes > size)
            return false;
    }
    return true;
}

// The width of one number of each integer type libtiff takes numbers and strip tables
// in (BYTE, SHORT, LONG, LONG8 and their signed kinds); 0 for any other type.
uint64_t IntegerWidth(uint16_t type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_SBYTE: return 1;
    case TIFF_SHORT:
    case TIFF_SSHORT: return 2;
    case TIFF_LONG:
    case TIFF_SLONG: return 4;
    case TIFF_LONG8:
    case TIFF_SLONG8: return 8;
    default: return 0;
    }
}

bool IsSigned(uint16_t type)
{
    return type == TIFF_SBYTE || type == TIFF_SSHORT || type == TIFF_SLONG || type == TIFF_SLONG8;
}

// The numbers of one field (a strip table, or a single number), held in its entry or
// where it points, read through a window of its own: walking a file's directory takes
// no memory beyond it, and a hostile count is refused before any is taken.
class TFieldNumbers {
public:
    // False for a type libtiff takes no numbers in.
    bool Open(const TReadAt& read, const uint8_t* entry, bool big)
    {
        FRead = &read;
        FBig = big;
        std::memcpy(FEntry, entry, sizeof FEntry);
        FType = U16(FEntry + 2);
        FCount = U32(FEntry + 4);
        FAt = U32(FEntry + 8);
        FWidth = IntegerWidth(FType);
        FFirst = FHave = 0;
        return FWidth != 0;
    }
    uint64_t Count() const { return FCount; }
    // Number i, best asked in order; false when the file does not hold it or it is
    // negative, which libtiff refuses.
    bool At(uint64_t i, uint64_t& value)
    {
        const uint8_t* p;
        if (FWidth * FCount <= 4) {
            p = FEntry + 8 + i * FWidth;
        } else {
            if (i < FFirst || i >= FFirst + FHave) {
                FFirst = i;
                FHave = std::min<uint64_t>(FCount - i, sizeof FWindow / FWidth);
                if (!(*FRead)(FAt + i * FWidth, FWindow, size_t(FHave * FWidth))) {
                    FHave = 0;
                    return false;
                }
            }
            p = FWindow + (i - FFirst) * FWidth;
        }
        value = FWidth == 1 ? p[0]
            : FWidth == 2   ? U16(p)
            : FWidth == 4   ? U32(p)
            : FBig          ? uint64_t(U32(p)) << 32 | U32(p + 4)
                            : uint64_t(U32(p + 4)) << 32 | U32(p);
        return !IsSigned(FType) || (value >> (8 * FWidth - 1)) == 0;
    }

private:
    uint16_t U16(const uint8_t* p) const { return FBig ? Be16(p) : Le16(p); }
    uint32_t U32(const uint8_t* p) const { return FBig ? Be32(p) : Le32(p); }

    const TReadAt* FRead = nullptr;
    bool FBig = false;
    uint8_t FEntry[12] = {};
    uint16_t FType = 0;
    uint64_t FWidth = 0, FCount = 0, FAt = 0, FFirst = 0, FHave = 0;
    uint8_t FWindow[4096];
};

// What libtiff makes of the fields that decide how many strips or tiles a picture has,
// set in the order the directory lists them: rows per strip also give the tiles their
// length and the picture's width so far, until a tile side is set.
struct TLayout {
    bool HasWidth = false, HasLength = false, Tiled = false, Valid = true;
    uint64_t Width = 0, Length = 0, Depth = 1, Samples = 1, Planar = PLANARCONFIG_CONTIG;
    uint64_t Rows = UINT32_MAX, TileWidth = 0, TileLength = 0, TileDepth = 1;

    static bool Decides(uint16_t tag)
    {
        switch (tag) {
        case TIFFTAG_IMAGEWIDTH:
        case TIFFTAG_IMAGELENGTH:
        case TIFFTAG_IMAGEDEPTH:
        case TIFFTAG_SAMPLESPERPIXEL:
        case TIFFTAG_PLANARCONFIG:
        case TIFFTAG_ROWSPERSTRIP:
        case TIFFTAG_TILEWIDTH:
        case TIFFTAG_TILELENGTH:
        case TIFFTAG_TILEDEPTH: return true;
        default: return false;
        }
    }
    // One of the fields it decides by, from its one number; libtiff refuses any other
    // count.
    void Set(uint16_t tag, bool one, uint64_t value)
    {
        Valid = Valid && one && value <= UINT32_MAX;
        switch (tag) {
        case TIFFTAG_IMAGEWIDTH: Width = value, HasWidth = true; break;
        case TIFFTAG_IMAGELENGTH: Length = value, HasLength = true; break;
        case TIFFTAG_IMAGEDEPTH: Depth = value; break;
        case TIFFTAG_SAMPLESPERPIXEL: Samples = value, Valid = Valid && value > 0 && value <= UINT16_MAX; break;
        case TIFFTAG_PLANARCONFIG:
            Planar = value, Valid = Valid && (value == PLANARCONFIG_CONTIG || value == PLANARCONFIG_SEPARATE);
            break;
        case TIFFTAG_ROWSPERSTRIP:
            Rows = value, Valid = Valid && value > 0;
            if (!Tiled)
                TileLength = value, TileWidth = Width;
            break;
        case TIFFTAG_TILEWIDTH: TileWidth = value, Tiled = true; break;
        case TIFFTAG_TILELENGTH: TileLength = value, Tiled = true; break;
        case TIFFTAG_TILEDEPTH: TileDepth = value; break;
        default: break;
        }
    }
    // Its strips or tiles, planes counted apart; 0 where libtiff refuses the directory.
    uint64_t Pieces() const
    {
        auto across = [](uint64_t side, uint64_t piece) {
            return piece == UINT32_MAX ? 1 : piece == 0 ? 0 : (side + piece - 1) / piece;
        };
        if (!Valid || !HasWidth || !HasLength)
            return 0;
        uint64_t n = Tiled ? across(Width, TileWidth) * across(Length, TileLength) : across(Length, Rows);
        if (Tiled && n <= UINT32_MAX)
            n *= across(Depth, TileDepth);
        if (Planar == PLANARCONFIG_SEPARATE && n <= UINT32_MAX)
            n *= Samples;
        return n <= UINT32_MAX ? n : 0;
    }
};

uint32_t Unpremultiply(uint32_t a, uint32_t c) { return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a); }

// 8-bit RGB or straight-alpha RGBA in strips, top row first: read as stored.
bool StoredExactly(TIFF* tif, uint16_t samples, uint16_t bits, uint16_t photometric)
{
    uint16_t planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (bits != 8 || photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG ||
        orientation != ORIENTATION_TOPLEFT || TIFFIsTiled(tif))
        return false;
    return samples == 3 || (samples == 4 && extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA);
}

int32_t PixelFormatOf(uint16_t samples, uint16_t bits, uint16_t photometric, bool alpha)
{
    if (alpha)
        return PixelFormat32bppARGB;
    if ((photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
         photometric == PHOTOMETRIC_MINISWHITE) &&
        samples == 1 && bits <= 8)
        return bits == 1 ? PixelFormat1bppIndexed : bits <= 4 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
    return PixelFormat24bppRGB;
}

}  // namespace

TTiffWalk WalkTiff(const TReadAt& read, uint64_t size)
{
    TTiffWalk walk;
    uint8_t head[8], counted[2];
    if (!read(0, head, sizeof head))
        return walk;
    const bool big = head[0] == 'M';
    const uint64_t ifd = big ? Be32(head + 4) : Le32(head + 4);
    if (!read(ifd, counted, sizeof counted))
        return walk;
    const uint64_t count = big ? Be16(counted) : Le16(counted);
    // The entries, then the next directory's offset, which libtiff reads with them where
    // the file holds it.
    uint64_t end = ifd + 2 + count * 12;
    uint8_t next[4];
    if (read(end, next, sizeof next))
        end += sizeof next;
    TFieldNumbers offsets, bytes, number;
    bool hasOffsets = false, hasBytes = false, readable = true;
    TLayout layout;
    uint8_t entries[12 * 64];
    for (uint64_t first = 0; first < count; first += 64) {
        const uint64_t n = std::min<uint64_t>(count - first, 64);
        if (!read(ifd + 2 + first * 12, entries, size_t(n * 12)))
            return walk;
        for (const uint8_t* e = entries; e < entries + n * 12; e += 12) {
            const uint16_t tag = big ? Be16(e) : Le16(e);
            const uint64_t held = FieldBytes(big ? Be16(e + 2) : Le16(e + 2), big ? Be32(e + 4) : Le32(e + 4));
            if (held > 4) {
                const uint64_t at = big ? Be32(e + 8) : Le32(e + 8);
                readable = readable && at + held <= size;
                end = std::max(end, at + held);
            }
            if (tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS) {
                hasOffsets = true;
                readable = offsets.Open(read, e, big) && readable;
            } else if (tag == TIFFTAG_STRIPBYTECOUNTS || tag == TIFFTAG_TILEBYTECOUNTS) {
                hasBytes = true;
                readable = bytes.Open(read, e, big) && readable;
            } else {
                // libtiff reads every other value apart, for each tag that points at it.
                if (held > 4)
                    walk.HeldBytes += held;
                if (TLayout::Decides(tag)) {
                    uint64_t value = 0;
                    const bool one = number.Open(read, e, big) && number.Count() == 1 && number.At(0, value);
                    layout.Set(tag, one, value);
                }
            }
        }
    }
    const uint64_t pieces = layout.Pieces();
    if (!readable || !hasOffsets || pieces == 0)
        return walk;
    // libtiff keeps both tables, 8 bytes a strip, however short the file's are.
    walk.HeldBytes += pieces * 16;
    if (!hasBytes) {
        // libtiff reckons the byte count of a picture's only strip (or one strip a plane)
        // itself, and refuses more strips without theirs.
        if (pieces == (layout.Planar == PLANARCONFIG_SEPARATE ? layout.Samples : 1))
            walk.Directory = TTiffDirectory::WithoutByteCounts;
        return walk;
    }
    walk.Directory = TTiffDirectory::Bounded;
    walk.End = size_t(std::min(end, size));
    if (pieces > kMaxTiffPieces)
        return walk;  // refused for its tables alone; its decoder weighs nothing past kMaxTiffPieces
    // Strip i's bytes as far as the file holds them (none for one wholly past its end);
    // false when its table does not. libtiff reads only the picture's strips of longer
    // tables.
    const uint64_t strips = std::min({offsets.Count(), bytes.Count(), pieces});
    auto strip = [&](uint64_t i, uint64_t& start, uint64_t& stop) {
        uint64_t held = 0;
        if (!offsets.At(i, start) || !bytes.At(i, held))
            return false;
        if (start >= size)
            held = 0;
        stop = start + std::min(held, size - std::min(start, size));
        if (held)
            end = std::max(end, stop);
        return true;
    };
    // Each byte counted once, as the strips come while they come in order, as writers
    // lay them; strips out of order are gathered and sorted.
    uint64_t pixels = 0, covered = 0, last = 0;
    for (uint64_t i = 0; i < strips; ++i) {
        uint64_t start = 0, stop = 0;
        if (!strip(i, start, stop)) {
            walk.Directory = TTiffDirectory::Unreadable;
            return walk;
        }
        if (start < last) {
            std::vector<std::pair<uint64_t, uint64_t>> ranges;
            try {
                ranges.resize(size_t(strips));
            } catch (const std::bad_alloc&) {
                // No room to weigh its strips, nor to decode them: its decoder needs as much.
                walk.HeldBytes = UINT64_MAX >> 1;
                return walk;
            }
            for (uint64_t k = 0; k < strips; ++k)
                if (!strip(k, ranges[size_t(k)].first, ranges[size_t(k)].second)) {
                    walk.Directory = TTiffDirectory::Unreadable;
                    return walk;
                }
            pixels = CoveredBytes(ranges);
            break;
        }
        last = start;
        pixels += stop - std::min(stop, std::max(start, covered));
        covered = std::max(covered, stop);
    }
    walk.End = size_t(std::min(end, size));
    walk.PixelBytes = pixels;
    return walk;
}

TCodecResult DecodeTiff(const uint8_t* data, size_t size, TDecodedImage& out)
{
    if (size < 8 || !DirectoryInside(data, size))
        return TCodecResult::Corrupt;
    TMemoryFile file {data, nullptr, size, 0};
    TTiff tif = Open(file, "r");
    if (!tif)
        return TCodecResult::Corrupt;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISWHITE, extraCount = 0;
    uint16_t* extra = nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        return TCodecResult::Corrupt;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // The size first, before anything is made for it: a picture the data cannot fill is
    // no picture. The shared rule bounds both sides, so the product below stays in range.
    if (!PictureSizeFits(width, height))
        return TCodecResult::TooLarge;
    uint64_t pixelData = 0;
    if (auto r = WeighTiffDecode(tif.get(), data, size, width, height, pixelData); r != TCodecResult::Ok)
        return r;
    if (auto r = AllocatePixels(out, width, height, pixelData); r != TCodecResult::Ok)
        return r;

    bool alpha = extraCount > 0 && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    if (StoredExactly(tif.get(), samples, bits, photometric)) {
        const tmsize_t line = TIFFScanlineSize(tif.get());
        if (line < tmsize_t(width) * samples)
            return TCodecResult::Corrupt;
        std::vector<uint8_t> row(static_cast<size_t>(line));
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif.get(), row.data(), y, 0) < 0)
                return TCodecResult::Corrupt;
            uint32_t* dst = out.Pixels.data() + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = row.data() + size_t(x) * samples;
                dst[x] = Argb(samples == 4 ? p[3] : 0xFF, p[0], p[1], p[2]);
            }
        }
    } else {
        char message[1024];
        if (!TIFFRGBAImageOK(tif.get(), message))
            return TCodecResult::Unsupported;
        // libtiff fills the buffer as A, B, G, R bytes from the top, alpha premultiplied.
        if (!TIFFReadRGBAImageOriented(tif.get(), width, height, out.Pixels.data(), ORIENTATION_TOPLEFT, 1))
            return TCodecResult::Corrupt;
        for (uint32_t& p : out.Pixels) {
            const uint32_t a = TIFFGetA(p), r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
            p = a == 0xFF ? Argb(a, r, g, b) : Argb(a, Unpremultiply(a, r), Unpremultiply(a, g), Unpremultiply(a, b));
        }
    }
    out.RawFormat = ImageFormatTIFF;
    out.PixelFormat = PixelFormatOf(samples, bits, photometric, alpha);
    out.DpiX = Dpi(tif.get(), TIFFTAG_XRESOLUTION);
    out.DpiY = Dpi(tif.get(), TIFFTAG_YRESOLUTION);
    return TCodecResult::Ok;
}

TCodecResult EncodeTiff(const TDecodedImage& image, std::vector<uint8_t>& out)
{
    const bool alpha =
        std::any_of(image.Pixels.begin(), image.Pixels.end(), [](uint32_t p) { return (p >> 24) != 0xFF; });
    const uint16_t samples = alpha ? 4 : 3;
    std::vector<uint8_t> bytes;
    TMemoryFile file {nullptr, &bytes, 0, 0};
    {
        TTiff tif = Open(file, "w");
        if (!tif)
            return TCodecResult::OutOfMemory;
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(image.Width));
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(image.Height));
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
        TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
        if (alpha) {
            const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif.get(), TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
        }
        if (image.DpiX > 0 && image.DpiY > 0 && std::isfinite(image.DpiX) && std::isfinite(image.DpiY)) {
            TIFFSetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
            TIFFSetField(tif.get(), TIFFTAG_XRESOLUTION, float(image.DpiX));
            TIFFSetField(tif.get(), TIFFTAG_YRESOLUTION, float(image.DpiY));
        }
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif.get(), 0));
        std::vector<uint8_t> row(size_t(image.Width) * samples);
        for (int y = 0; y < image.Height; ++y) {
            const uint32_t* src = image.Pixels.data() + size_t(y) * size_t(image.Width);
            for (int x = 0; x < image.Width; ++x) {
                uint8_t* p = row.data() + size_t(x) * samples;
                p[0] = uint8_t(src[x] >> 16);
                p[1] = uint8_t(src[x] >> 8);
                p[2] = uint8_t(src[x]);
                if (alpha)
                    p[3] = uint8_t(src[x] >> 24);
            }
            if (TIFFWriteScanline(tif.get(), row.data(), uint32_t(y), 0) < 0)
                return TCodecResult::IoError;
        }
        if (!TIFFFlush(tif.get()))
            return TCodecResult::IoError;
    }
    out = std::move(bytes);
    return TCodecResult::Ok;
}

}  // namespace dcs::imaging::detail
