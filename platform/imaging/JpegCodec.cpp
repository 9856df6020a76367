// JPEG through libjpeg. Its default error handler ends the process; ours jumps back to
// the call instead. A premature end of data or corrupt entropy data, which libjpeg
// only warns about and pads with grey, fails the decode here.
#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageFormats.h"

#include <cstdio>
// jpeglib.h needs stdio.h first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, A bytes");

namespace dcs::imaging::detail {

namespace {

constexpr long kMaxLibraryMemory = 256L << 20;

// What a scan's header asks the library to work through: the components it codes (none
// listed when its header is malformed, which the library refuses as it comes to it), its
// band of coefficients and its successive approximation, the fewest bits a symbol of its
// Huffman tables takes, and the bytes of entropy-coded data after it.
struct TScanShape {
    uint8_t Count = 0;
    uint8_t Ids[4] = {};
    uint8_t Ss = 0, Se = 63, Ah = 0;
    uint8_t SymbolBits = 1;
    uint64_t Bytes = 0;
};

// The fewest bits one symbol of each Huffman table defined so far takes (its code and the
// extra bits that follow it), DC tables first; 0 for a table not defined.
using THuffmanBits = std::array<uint8_t, 8>;

// What the marker segments say before anything is decoded: the scans, the bytes of
// entropy-coded data after them, the only bytes that code pixels, where the image ends
// (0 before its end-of-image marker is found), the markers found (restart markers among
// the scans' bytes too) and the bytes walked. The shapes of the first scans, as many as a
// picture may have, held in place: reading the markers takes no memory.
struct TJpegLayout {
    int64_t Scans = 0;
    size_t ScanBytes = 0;
    size_t End = 0;
    uint64_t Markers = 0;
    size_t Walked = 0;
    THuffmanBits Huffman = {};
    std::array<TScanShape, kMaxJpegScans> Shapes;
};

// The Huffman tables of a DHT segment, as the library reads them: each the fewest bits
// one of its symbols takes. A DC symbol is followed by as many bits as it says, an AC
// one by its low four bits, or (a run of ends of band) its high four; a table the
// library would refuse is left as it was, as the library fails on it.
void ReadHuffmanTables(const uint8_t* segment, size_t length, THuffmanBits& bits)
{
    for (size_t at = 2; length - at >= 17;) {
        const uint8_t klass = segment[at] >> 4, slot = segment[at] & 0x0F;
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i)
            symbols += segment[at + i];
        if (klass > 1 || slot > 3 || symbols > 256 || length - at - 17 < symbols)
            return;
        uint8_t fewest = UINT8_MAX;
        for (size_t codeBits = 1, k = 0; codeBits <= 16; ++codeBits)
            for (size_t n = 0; n < segment[at + codeBits]; ++n, ++k) {
                const uint8_t symbol = segment[at + 17 + k];
                const unsigned extra = klass == 0 ? symbol : (symbol & 0x0F) ? (symbol & 0x0F) : (symbol >> 4) % 15;
                fewest = uint8_t(std::min<size_t>(fewest, codeBits + extra));
            }
        bits[size_t(klass * 4 + slot)] = symbols ? fewest : 0;
        at += 17 + symbols;
    }
}

TScanShape ReadScanShape(const uint8_t* segment, size_t length, const THuffmanBits& huffman)
{
    TScanShape shape;
    const size_t count = length > 2 ? segment[2] : 0;
    if (count == 0 || count > std::size(shape.Ids) || length < 6 + 2 * count)
        return shape;
    shape.Count = uint8_t(count);
    for (size_t i = 0; i < count; ++i)
        shape.Ids[i] = segment[3 + 2 * i];
    shape.Ss = segment[3 + 2 * count];
    shape.Se = segment[4 + 2 * count];
    shape.Ah = segment[5 + 2 * count] >> 4;
    // The tables the scan's components name for its band; one missing is a symbol of a
    // bit, which the library refuses as the scan begins.
    uint8_t fewest = UINT8_MAX;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t tables = segment[4 + 2 * i];
        const uint8_t bits = shape.Ss == 0 ? huffman[(tables >> 4) & 3] : huffman[4 + (tables & 3)];
        fewest = std::min<uint8_t>(fewest, bits ? bits : 1);
    }
    shape.SymbolBits = fewest;
    return shape;
}

// Walks the segments the way the library finds them: a marker is 0xFF (after any fill
// bytes) followed by a byte that is neither a stuffed zero nor a restart marker; bytes
// between markers are scan data after a start of scan and skipped elsewhere. Stops at
// the end of the image or of the data; false when a segment's length runs past it.
bool ReadLayout(const uint8_t* data, size_t size, TJpegLayout& layout)
{
    size_t pos = 2;  // past the start of image
    size_t scanStart = 0;
    bool inScan = false;
    auto endScan = [&](size_t at) {
        layout.ScanBytes += at - scanStart;
        if (layout.Scans <= kMaxJpegScans)
            layout.Shapes[size_t(layout.Scans - 1)].Bytes += at - scanStart;
    };
    while (pos < size) {
        const auto* ff = static_cast<const uint8_t*>(std::memchr(data + pos, 0xFF, size - pos));
        const size_t at = ff ? size_t(ff - data) : size;
        size_t code = at + 1;
        while (code < size && data[code] == 0xFF)
            ++code;
        if (code >= size) {
            if (inScan)
                endScan(size);
            layout.Walked = size;
            return true;
        }
        const uint8_t marker = data[code];
        pos = code + 1;
        if (marker == 0x00)
            continue;
        ++layout.Markers;
        if (marker >= 0xD0 && marker <= 0xD7)
            continue;
        if (inScan)
            endScan(at);
        inScan = false;
        if (marker == 0xD9) {
            layout.End = layout.Walked = pos;
            return true;
        }
        if (marker == 0x01 || marker == 0xD8)
            continue;  // no length follows
        if (size - pos < 2 || Be16(data + pos) < 2 || size - pos < Be16(data + pos)) {
            layout.Walked = size;
            return false;
        }
        const size_t length = Be16(data + pos);
        if (marker == 0xC4)
            ReadHuffmanTables(data + pos, length, layout.Huffman);
        if (marker == 0xDA) {
            if (layout.Scans < kMaxJpegScans)
                layout.Shapes[size_t(layout.Scans)] = ReadScanShape(data + pos, length, layout.Huffman);
            ++layout.Scans;
            inScan = true;
            scanStart = pos + length;
        }
        pos += length;
    }
    if (inScan)
        endScan(size);
    layout.Walked = size;
    return true;
}

// The blocks the library goes through for a component in a scan: its own, rounded up to
// whole sampling units as an interleaved scan takes them.
uint64_t ComponentBlocks(const jpeg_component_info& k)
{
    const uint64_t h = std::max(k.h_samp_factor, 1), v = std::max(k.v_samp_factor, 1);
    return (k.width_in_blocks + h - 1) / h * h * ((k.height_in_blocks + v - 1) / v * v);
}

// The coefficients a picture of several scans keeps for the whole image while its scans
// come in, as the library sizes them: each component's blocks, rounded up to whole
// sampling units, of 64 16-bit coefficients.
uint64_t CoefficientBytes(const jpeg_decompress_struct& c)
{
    uint64_t total = 0;
    for (int i = 0; i < c.num_components; ++i)
        total += ComponentBlocks(c.comp_info[i]) * DCTSIZE2 * sizeof(JCOEF);
    return total;
}

// What a scan costs beside its blocks (see kMaxDecodeWork): the lesser of what its blocks'
// coefficients and what its bytes can ask, by how it is coded.
uint64_t ScanCodingWork(bool progressive, const TScanShape& scan, uint64_t blocks)
{
    // A sequential scan decodes whole blocks whatever its header says of the band.
    if (!progressive)
        return std::min(blocks * DCTSIZE2 * kJpegSequentialCoefficientWork, scan.Bytes * kJpegSequentialByteWork);
    if (scan.Ss == 0)
        return std::min(blocks * kJpegDcBlockWork, scan.Bytes * kJpegDcByteWork);
    const uint64_t band = scan.Se >= scan.Ss && scan.Se < DCTSIZE2 ? scan.Se - scan.Ss + 1 : DCTSIZE2;
    if (scan.Ah != 0)
        return std::min(blocks * band * kJpegRefineCoefficientWork, scan.Bytes * kJpegRefineByteWork);
    const uint64_t bits = scan.Bytes * 8;
    return std::min(blocks * (kJpegFirstBlockWork + band * kJpegFirstCoefficientWork),
                    bits * kJpegFirstBitWork + bits / std::max<uint8_t>(scan.SymbolBits, 1) * kJpegFirstSymbolWork);
}

// What decoding the stream of the frame `c` read takes (see kMaxDecodeWork). A scan naming
// a component the frame lacks, or malformed, is weighed as one of every component: the
// library refuses it as it comes to it.
uint64_t DecodeWork(const jpeg_decompress_struct& c, const TJpegLayout& layout)
{
    const bool arithmetic = c.arith_code;
    uint64_t all = 0;
    for (int i = 0; i < c.num_components; ++i)
        all += ComponentBlocks(c.comp_info[i]);
    uint64_t work = kJpegStreamWork + uint64_t(std::min(layout.Scans, kMaxJpegScans)) * kJpegScanWork +
        uint64_t(c.image_width) * c.image_height * uint64_t(std::max(c.num_components, 1)) * kJpegPixelWork +
        layout.Markers * kJpegMarkerWork + (layout.Walked - layout.ScanBytes) * kJpegBesideByteWork;
    if (arithmetic)
        work += uint64_t(layout.ScanBytes) * kJpegArithmeticByteWork;
    for (int64_t s = 0; s < std::min(layout.Scans, kMaxJpegScans); ++s) {
        const TScanShape& scan = layout.Shapes[size_t(s)];
        uint64_t blocks = 0;
        for (int i = 0; i < scan.Count; ++i) {
            const jpeg_component_info* k =
                std::find_if(c.comp_info, c.comp_info + c.num_components,
                             [&](const jpeg_component_info& k) { return k.component_id == scan.Ids[i]; });
            blocks += k == c.comp_info + c.num_components ? all : ComponentBlocks(*k);
        }
        if (scan.Count == 0)
            blocks = all;
        if (arithmetic) {
            const uint64_t band =
                c.progressive_mode && scan.Se >= scan.Ss && scan.Se < DCTSIZE2 ? scan.Se - scan.Ss + 1 : DCTSIZE2;
            work += blocks * (kJpegArithmeticBlockWork + band * kJpegArithmeticCoefficientWork);
        } else {
            work += blocks * kJpegBlockWork + ScanCodingWork(c.progressive_mode, scan, blocks);
        }
    }
    return work;
}

struct TJpegErrors {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    // Bytes the library passed over after a scan had begun: they sit among the scans'
    // bytes but code no pixels.
    uint64_t Skipped = 0;
};

[[noreturn]] void OnFatal(j_common_ptr c) { std::longjmp(reinterpret_cast<TJpegErrors*>(c->err)->Jump, 1); }

void OnMessage(j_common_ptr c, int level)
{
    if (level >= 0)
        return;  // trace output
    switch (c->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
        if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > 0)
            reinterpret_cast<TJpegErrors*>(c->err)->Skipped += unsigned(c->err->msg_parm.i[0]);
        return;
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC: return;  // harmless: the picture is still whole
    default: OnFatal(c);
    }
}

void InstallHandlers(j_common_ptr c, TJpegErrors& errors)
{
    c->err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = OnFatal;
    errors.Base.emit_message = OnMessage;
}

double DensityToDpi(const jpeg_decompress_struct& c, unsigned density)
{
    if (!c.saw_JFIF_marker || density == 0)
        return 96.0;
    if (c.density_unit == 1)
        return density;
    if (c.density_unit == 2)
        return density * 2.54;
    return 96.0;
}

// Adobe writes CMYK inverted: a stored 255 is no ink.
void CmykToArgb(uint8_t* row, size_t width)
{
    for (size_t x = 0; x < width; ++x) {
        uint8_t* p = row + x * 4;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        uint32_t argb = Argb(255, c * k / 255, m * k / 255, y * k / 255);
        std::memcpy(p, &argb, 4);
    }
}

// The scans' bytes less those the library passed over in them.
size_t UsedScanBytes(const TJpegLayout& layout, const TJpegErrors& errors)
{
    return layout.ScanBytes - size_t(std::min<uint64_t>(errors.Skipped, layout.ScanBytes));
}

// Every C++ object the jump could leave is made by the caller before setjmp.
TCodecResult ReadJpeg(jpeg_decompress_struct& c, TJpegErrors& errors, const TJpegLayout& layout, const uint8_t* data,
                      size_t size, TDecodedImage& out)
{
    if (setjmp(errors.Jump))
        return TCodecResult::Corrupt;
    jpeg_create_decompress(&c);
    c.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        return TCodecResult::Corrupt;
    const int64_t width = c.image_width, height = c.image_height;
    if (auto r = CheckDecodedSize(width, height, layout.ScanBytes); r != TCodecResult::Ok)
        return r;
    // The sides are bounded now, so the product stays in range.
    if (layout.Scans > kMaxJpegScans || layout.Scans * width * height > kMaxScanPixels ||
        DecodeWork(c, layout) > uint64_t(kMaxDecodeWork))
        return TCodecResult::TooMuchWork;
    const bool buffered = c.progressive_mode || layout.Scans > 1;
    if (auto r = CheckDecodeMemory(width * height, buffered ? CoefficientBytes(c) : 0); r != TCodecResult::Ok)
        return r;

    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    out.PixelFormat = cmyk                    ? PixelFormat32bppCMYK
        : c.jpeg_color_space == JCS_GRAYSCALE ? PixelFormat8bppIndexed
                                              : PixelFormat24bppRGB;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    if (c.output_width != c.image_width || c.output_height != c.image_height || c.output_components != 4)
        return TCodecResult::Unsupported;
    // A picture of several scans has been read whole by now, and what the library passed
    // over in them is known before the pixels are made.
    if (auto r = CheckDecodedSize(width, height, UsedScanBytes(layout, errors)); r != TCodecResult::Ok)
        return r;

    // Rows are appended as they decode, so a short file never touches the whole buffer.
    try {
        out.Pixels.reserve(size_t(width * height));
    } catch (const std::bad_alloc&) {
        return TCodecResult::OutOfMemory;
    }
    while (c.output_scanline < c.output_height) {
        out.Pixels.resize(size_t(width) * (c.output_scanline + 1));
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.Pixels.data() + size_t(width) * c.output_scanline);
        if (jpeg_read_scanlines(&c, &row, 1) != 1)
            return TCodecResult::Corrupt;
        if (cmyk)
            CmykToArgb(row, size_t(width));
    }
    jpeg_finish_decompress(&c);
    // A single scan is passed over only where it ends, once its pixels are made.
    if (auto r = CheckDecodedSize(width, height, UsedScanBytes(layout, errors)); r != TCodecResult::Ok)
        return r;

    out.Width = int(width);
    out.Height = int(height);
    out.DpiX = DensityToDpi(c, c.X_density);
    out.DpiY = DensityToDpi(c, c.Y_density);
    out.RawFormat = ImageFormatJPEG;
    return TCodecResult::Ok;
}

struct TMemoryDestination {
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
};

TCodecResult WriteJpeg(jpeg_compress_struct& c, TJpegErrors& errors, const TDecodedImage& image, int quality,
                       TMemoryDestination& dest)
{
    if (setjmp(errors.Jump))
        return TCodecResult::OutOfMemory;
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &dest.Buffer, &dest.Size);
    c.image_width = JDIMENSION(image.Width);
    c.image_height = JDIMENSION(image.Height);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    auto density = [](double dpi) { return UINT16(dpi > 0 ? std::clamp(std::round(dpi), 1.0, 65535.0) : 96); };
    c.density_unit = 1;
    c.X_density = density(image.DpiX);
    c.Y_density = density(image.DpiY);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(image.Pixels.data()) +
                                                  size_t(image.Width) * c.next_scanline);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    return TCodecResult::Ok;
}

// libtiff's decoder, which these weigh for, passes over what the library warns of.
void OnWarning(j_common_ptr, int) {}

// The tables, when there are any, as every stream after them finds them.
bool ReadTables(jpeg_decompress_struct& c, TJpegErrors& errors, const uint8_t* tables, size_t size)
{
    if (setjmp(errors.Jump))
        return false;
    jpeg_create_decompress(&c);
    if (size == 0)
        return true;
    jpeg_mem_src(&c, tables, static_cast<unsigned long>(size));
    return jpeg_read_header(&c, FALSE) == JPEG_HEADER_TABLES_ONLY;
}

// The frame of a stream, read up to its first scan, what keeping its coefficients takes
// when more scans come after it, and what decoding it works through.
bool ReadFrame(jpeg_decompress_struct& c, TJpegErrors& errors, const uint8_t* data, size_t size,
               const TJpegLayout& layout, TJpegWork& work)
{
    if (setjmp(errors.Jump))
        return false;
    jpeg_abort_decompress(&c);
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        return false;
    work.Pixels = int64_t(c.image_width) * int64_t(c.image_height);
    work.KeptBytes = c.progressive_mode || layout.Scans > 1 ? CoefficientBytes(c) : 0;
    work.Work = DecodeWork(c, layout);
    return true;
}

}  // namespace

struct TJpegWeigher::TLibjpeg {
    jpeg_decompress_struct C {};
    TJpegErrors Errors;
    bool Tables = false;
};

TJpegWeigher::TJpegWeigher(const uint8_t* tables, size_t size) : F(std::make_unique<TLibjpeg>())
{
    F->C.err = jpeg_std_error(&F->Errors.Base);
    F->Errors.Base.error_exit = OnFatal;
    F->Errors.Base.emit_message = OnWarning;
    F->Tables = ReadTables(F->C, F->Errors, tables, size);
    if (size > 0) {
        TJpegLayout layout;
        ReadLayout(tables, size, layout);
        FTablesWork = layout.Markers * kJpegMarkerWork + layout.Walked * kJpegBesideByteWork;
    }
}

TJpegWeigher::~TJpegWeigher() { jpeg_destroy_decompress(&F->C); }

bool TJpegWeigher::Weigh(const uint8_t* data, size_t size, TJpegWork& work) { return Read(data, size, work, false); }

bool TJpegWeigher::WeighFile(const uint8_t* data, size_t size, TJpegWork& work)
{
    return TJpegWeigher(nullptr, 0).Read(data, size, work, true);
}

bool TJpegWeigher::Read(const uint8_t* data, size_t size, TJpegWork& work, bool ownTables)
{
    TJpegLayout layout;
    ReadLayout(data, size, layout);  // as far as the segments go, as the library reads them
    // The library keeps the Huffman tables one TIFF piece defines for the pieces it
    // decodes after it, in whatever order: a piece's symbols are taken as short as any
    // may be.
    if (!ownTables)
        for (TScanShape& scan : layout.Shapes)
            scan.SymbolBits = 1;
    work = {};
    work.Scans = layout.Scans;
    work.End = layout.End ? layout.End : size;
    return F->Tables && ReadFrame(F->C, F->Errors, data, size, layout, work);
}

TWalk WalkJpeg(const uint8_t* data, size_t size)
{
    TJpegLayout layout;
    ReadLayout(data, size, layout);  // a segment the bytes cut off has no end yet
    TWalk walk {layout.End, layout.ScanBytes};
    walk.Segments = layout.Markers;
    return walk;
}

TCodecResult DecodeJpeg(const uint8_t* data, size_t size, TDecodedImage& out)
{
    TJpegLayout layout;
    if (!ReadLayout(data, size, layout))
        return TCodecResult::Corrupt;
    jpeg_decompress_struct c {};
    TJpegErrors errors;
    InstallHandlers(reinterpret_cast<j_common_ptr>(&c), errors);
    TCodecResult r = ReadJpeg(c, errors, layout, data, size, out);
    jpeg_destroy_decompress(&c);
    return r;
}

TCodecResult EncodeJpeg(const TDecodedImage& image, std::vector<uint8_t>& out, int quality)
{
    jpeg_compress_struct c {};
    TJpegErrors errors;
    InstallHandlers(reinterpret_cast<j_common_ptr>(&c), errors);
    TMemoryDestination dest;
    TCodecResult r = WriteJpeg(c, errors, image, quality, dest);
    jpeg_destroy_compress(&c);
    if (r == TCodecResult::Ok)
        out.assign(dest.Buffer, dest.Buffer + dest.Size);
    std::free(dest.Buffer);
    return r;
}

}  // namespace dcs::imaging::detail
