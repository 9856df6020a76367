// Pictures built at any size whose headers ask for more pixels than their data pays for,
// each with or without the padding that paid for them while bytes were counted by where
// they sit in the file, and honest pictures of the same kinds. The codec tests build them
// small, bench_imaging at 2^25 pixels. Then layouts that ask the decoder libraries for
// more than their files hold: text chunks that inflate, TIFF tag values read once per
// tag, strip tables longer than their picture, icons around what they decode, and
// directories at the far end of their files; TIFFs of any layout whose strips or tiles
// all hold one coded stream (JPEG ones among them), and pictures as libtiff writes them.
// Header only; zlib codes the PNG chunks, libjpeg the JPEG streams.
#pragma once

#include <cstdio>
// jpeglib.h needs stdio.h first.
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace dcs::testing {

namespace hostile_detail {

inline void Le(std::vector<uint8_t>& v, uint32_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

inline void Be(std::vector<uint8_t>& v, uint32_t x, int n)
{
    for (int i = n - 1; i >= 0; --i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// An RLE8 bitmap file of `w` by `h` with a two-colour table around the given run data.
inline std::vector<uint8_t> RleBitmapFile(int32_t w, int32_t h, const std::vector<uint8_t>& runs)
{
    std::vector<uint8_t> v = {'B', 'M'};
    Le(v, uint32_t(62 + runs.size()), 4);
    Le(v, 0, 4);
    Le(v, 62, 4);
    for (uint32_t x : {40u, uint32_t(w), uint32_t(h)})
        Le(v, x, 4);
    Le(v, 1, 2);
    Le(v, 8, 2);
    for (uint32_t x : {1u, uint32_t(runs.size()), 2835u, 2835u, 2u, 0u})
        Le(v, x, 4);
    for (uint32_t colour : {0x00FFFFFFu, 0x00336699u})
        Le(v, colour, 4);
    v.insert(v.end(), runs.begin(), runs.end());
    return v;
}

}  // namespace hostile_detail

// A GIF of a `w` by `h` logical screen without colour tables whose one frame is a single
// pixel, coded in one byte of LZW data, followed in its data sub-blocks by `lzwPadding`
// bytes the decoder never needs.
inline std::vector<uint8_t> GifOfOnePixelFrame(uint16_t w, uint16_t h, size_t lzwPadding)
{
    using namespace hostile_detail;
    std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a'};
    Le(v, w, 2);
    Le(v, h, 2);
    v.insert(v.end(), {0, 0, 0});
    v.insert(v.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2});
    std::vector<uint8_t> codes(1 + lzwPadding, 0);
    codes[0] = 0x04;  // the clear code, then index 0
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        v.push_back(uint8_t(n));
        v.insert(v.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    v.insert(v.end(), {0, 0x3B});
    return v;
}

// The LZW codes of a GIF frame packed as its decoder reads them: each code in the bits
// the decoder's table then takes, which grows by an entry for every code after the first
// since a clear code. `Written` counts the indices the codes yield.
class TGifCodes {
public:
    explicit TGifCodes(int minCodeSize) : FMin(minCodeSize), FSize(minCodeSize + 1) { Clear(); }
    void Clear()
    {
        Put(1 << FMin);
        FSize = FMin + 1;
        FNext = (1 << FMin) + 2;
        FPrev = -1;
    }
    // A literal index, an entry of the table, or the next entry (the last string and its
    // own first index).
    void Code(int code)
    {
        Put(code);
        const uint64_t length = code < (1 << FMin) ? 1
            : code < FNext                         ? FLength[size_t(code)]
                                                   : FLength[size_t(FPrev)] + 1u;
        if (FPrev >= 0 && FNext < 4096) {
            FLength[size_t(FNext)] = uint16_t(FLength[size_t(FPrev)] + 1);
            if (++FNext == (1 << FSize) && FSize < 12)
                ++FSize;
        }
        Written += length;
        FPrev = code;
    }
    int Next() const { return FNext; }
    // The codes so far, the last byte's unused bits zero.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> v = FBytes;
        if (FCount > 0)
            v.push_back(uint8_t(FBits));
        return v;
    }
    uint64_t Written = 0;

private:
    void Put(int code)
    {
        FBits |= uint64_t(code) << FCount;
        for (FCount += FSize; FCount >= 8; FCount -= 8, FBits >>= 8)
            FBytes.push_back(uint8_t(FBits));
    }

    int FMin, FSize, FNext = 0, FPrev = -1;
    uint64_t FBits = 0;
    int FCount = 0;
    std::vector<uint16_t> FLength = std::vector<uint16_t>(4096, 1);
    std::vector<uint8_t> FBytes;
};

// Codes that yield `pixels` indices of 0 in the fewest codes: after a clear code each
// code yields one index more than the last until the table is full, then its longest
// string again and again.
inline void GifRunOfZeros(TGifCodes& codes, uint64_t pixels)
{
    codes.Clear();
    const uint64_t until = codes.Written + pixels;
    codes.Code(0);
    while (codes.Written < until)
        codes.Code(codes.Next() < 4096 ? codes.Next() : 4095);
}

// One frame of a GIF: `Width` by `Height` at the screen's corner, interlaced or not, its
// LZW codes of `MinCodeSize` in data sub-blocks of `SubBlock` bytes.
struct TGifFrame {
    uint16_t Width = 0, Height = 0;
    bool Interlaced = false;
    int MinCodeSize = 2;
    std::vector<uint8_t> Lzw;
    size_t SubBlock = 255;
};

// A GIF89a of a screen the first frame's size (or `screenWidth` by `screenHeight`), with
// a global colour table of a grey ramp of 2^MinCodeSize entries, the extension blocks
// `before` ahead of its frames.
inline std::vector<uint8_t> GifOf(const std::vector<TGifFrame>& frames, const std::vector<uint8_t>& before = {},
                                  uint16_t screenWidth = 0, uint16_t screenHeight = 0)
{
    using namespace hostile_detail;
    std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a'};
    const TGifFrame& first = frames.front();
    Le(v, screenWidth ? screenWidth : first.Width, 2);
    Le(v, screenHeight ? screenHeight : first.Height, 2);
    v.insert(v.end(), {uint8_t(0x80 | (first.MinCodeSize - 1)), 0, 0});
    for (int i = 0; i < (1 << first.MinCodeSize); ++i)
        v.insert(v.end(), 3, uint8_t(i * 255 / ((1 << first.MinCodeSize) - 1)));
    v.insert(v.end(), before.begin(), before.end());
    for (const TGifFrame& f : frames) {
        v.push_back(0x2C);
        Le(v, 0, 4);
        Le(v, f.Width, 2);
        Le(v, f.Height, 2);
        v.insert(v.end(), {uint8_t(f.Interlaced ? 0x40 : 0), uint8_t(f.MinCodeSize)});
        v.reserve(v.size() + f.Lzw.size() + f.Lzw.size() / f.SubBlock + 2);
        for (size_t at = 0; at < f.Lzw.size(); at += f.SubBlock) {
            const size_t n = std::min(f.SubBlock, f.Lzw.size() - at);
            v.push_back(uint8_t(n));
            v.insert(v.end(), f.Lzw.begin() + std::ptrdiff_t(at), f.Lzw.begin() + std::ptrdiff_t(at + n));
        }
        v.push_back(0);
    }
    v.push_back(0x3B);
    return v;
}

// `bytes` (a multiple of 3) of clear codes of 3 bits, the shortest a GIF has (a minimum
// code size of 2), each yielding nothing.
inline std::vector<uint8_t> GifClearCodes(size_t bytes)
{
    std::vector<uint8_t> v(bytes / 3 * 3);
    for (size_t i = 0; i < v.size(); i += 3)
        v[i] = 0x24, v[i + 1] = 0x49, v[i + 2] = 0x92;
    return v;
}

// An RLE8 bitmap of `w` by `h` whose runs are the end-of-bitmap code alone, followed by
// `trailing` bytes.
inline std::vector<uint8_t> RleBitmapEndingAtOnce(int32_t w, int32_t h, size_t trailing)
{
    std::vector<uint8_t> runs(2 + trailing, 0);
    runs[1] = 1;
    return hostile_detail::RleBitmapFile(w, h, runs);
}

// An RLE8 bitmap of `w` by `h` whose runs fill every pixel: bands of eight rows in its
// two colours, white at the bottom.
inline std::vector<uint8_t> RleBitmap(int32_t w, int32_t h)
{
    std::vector<uint8_t> runs;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; x += 255)
            runs.insert(runs.end(), {uint8_t(std::min(255, w - x)), uint8_t((y / 8) % 2)});
        runs.insert(runs.end(), {0, 0});
    }
    runs.insert(runs.end(), {0, 1});
    return hostile_detail::RleBitmapFile(w, h, runs);
}

// A JPEG of `w` by `h` in `space` coded by the library: `setup` changes its settings after
// the defaults, `write` hands it the picture (and finishes nothing).
template <class Setup, class Write>
std::vector<uint8_t> JpegWrittenBy(int w, int h, int components, J_COLOR_SPACE space, Setup setup, Write write)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr errors {};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    setup(c);
    write(c);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// A JPEG of `w` by `h` in `space`, made by the library: `setup` changes its settings
// after the defaults, `fill` writes each row's samples (the row's index, its bytes).
template <class Setup, class Fill>
std::vector<uint8_t> CompressJpeg(int w, int h, int components, J_COLOR_SPACE space, Setup setup, Fill fill)
{
    return JpegWrittenBy(w, h, components, space, setup, [&](jpeg_compress_struct& c) {
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row(size_t(w) * size_t(components));
        while (c.next_scanline < c.image_height) {
            fill(int(c.next_scanline), row.data());
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
    });
}

// A photograph as a camera or an editor writes it: a gradient under sensor noise of
// `Noise` levels (a power of two), the same in every channel of a pixel or, `PerChannel`,
// apart in each, `Width` by `Height` in RGB (3 components) or CMYK (4), coded by the
// library at `Quality` in one scan or `Progressive`ly, an RGB one's colour at half
// resolution each way or, `FullColour`, at full.
struct TPhoto {
    int Width = 0, Height = 0, Components = 3, Quality = 90;
    bool FullColour = true, Progressive = false, PerChannel = false;
    uint32_t Noise = 16;
    unsigned Seed = 11;
};

inline std::vector<uint8_t> PhotoJpeg(const TPhoto& p)
{
    std::mt19937 rng(p.Seed);
    return CompressJpeg(
        p.Width, p.Height, p.Components, p.Components == 4 ? JCS_CMYK : JCS_RGB,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, p.Quality, TRUE);
            if (p.FullColour)
                for (int i = 0; i < c.num_components; ++i)
                    c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
            if (p.Progressive)
                jpeg_simple_progression(&c);
        },
        [&](int y, uint8_t* row) {
            for (int x = 0; x < p.Width; ++x) {
                const uint32_t n = rng() & (p.Noise - 1);
                auto noise = [&] { return p.PerChannel ? rng() & (p.Noise - 1) : n; };
                uint8_t* px = row + size_t(x) * size_t(p.Components);
                px[0] = uint8_t(x / 32 + n);
                px[1] = uint8_t(y / 16 + noise());
                px[2] = uint8_t((x + y) / 64 + noise());
                if (p.Components == 4)
                    px[3] = uint8_t(x / 64 + noise());
            }
        });
}

// The scans of a progressive picture of `components`: each component's DC, then its AC
// coefficients in equal bands (the scans less the components must divide among them).
// Past 63 bands a component's bands come in successive approximation, a first scan and
// up to 10 refinements each.
inline std::vector<jpeg_scan_info> ProgressiveScript(int components, int scans)
{
    std::vector<jpeg_scan_info> script;
    const int each = (scans - components) / components;
    const int bands = each <= 63 ? each : (each + 10) / 11;
    for (int k = 0; k < components; ++k)
        script.push_back({1, {k}, 0, 0, 0, 0});
    for (int k = 0; k < components; ++k)
        for (int b = 0; b < bands; ++b) {
            const int refinements = each / bands - 1 + (b < each % bands);
            const int ss = 1 + 63 * b / bands, se = 63 * (b + 1) / bands;
            script.push_back({1, {k}, ss, se, 0, refinements});
            for (int a = refinements; a > 0; --a)
                script.push_back({1, {k}, ss, se, a, a - 1});
        }
    return script;
}

// A flat JPEG of `w` by `h`, grey (1 component) or CMYK (4), arithmetic-coded, which
// codes any size in a few dozen bytes. One scan is a sequential picture; more make a
// progressive one (ProgressiveScript). Each scan's data is followed by `padding` zero
// bytes, which the library passes over with a warning.
inline std::vector<uint8_t> ArithmeticJpeg(int w, int h, int components, int scans, size_t padding)
{
    std::vector<jpeg_scan_info> script;
    if (scans > 1)
        script = ProgressiveScript(components, scans);
    const std::vector<uint8_t> coded = CompressJpeg(
        w, h, components, components == 1 ? JCS_GRAYSCALE : JCS_CMYK,
        [&](jpeg_compress_struct& c) {
            c.arith_code = TRUE;
            if (!script.empty()) {
                c.scan_info = script.data();
                c.num_scans = int(script.size());
            }
        },
        [&](int, uint8_t* row) { std::memset(row, 128, size_t(w) * size_t(components)); });
    const uint8_t* buffer = coded.data();
    const size_t size = coded.size();
    std::vector<uint8_t> out;
    bool inScan = false;
    for (size_t i = 0; i < size; ++i) {
        const bool marker = buffer[i] == 0xFF && i + 1 < size && buffer[i + 1] != 0 && (buffer[i + 1] & 0xF8) != 0xD0;
        if (marker && inScan) {
            out.insert(out.end(), padding, 0);
            inScan = false;
        }
        if (marker && buffer[i + 1] == 0xDA) {
            const size_t length = size_t(buffer[i + 2] << 8 | buffer[i + 3]);
            out.insert(out.end(), buffer + i, buffer + i + 2 + length);
            i += 1 + length;
            inScan = true;
            continue;
        }
        out.push_back(buffer[i]);
    }
    return out;
}

// A progressive JPEG of `components` (one grey by default), `w` by `h`, with `scans`
// scans of `perScan` bytes of data each, after a comment of `comment` bytes. It has no
// tables: the library fails on it as soon as it decodes, so a size the rule lets
// through costs nothing. A `sequential` one is a baseline picture whose scans each
// carry the next component whole. Huffman-coded, but `arithmetic`; a progressive
// picture's scans code the first component's DC coefficients, or the band from 1 to
// `bandEnd` when given.
inline std::vector<uint8_t> JpegScans(uint16_t w, uint16_t h, int scans, size_t perScan, size_t comment = 0,
                                      uint8_t components = 1, bool sequential = false, bool arithmetic = false,
                                      uint8_t bandEnd = 0)
{
    std::vector<uint8_t> v = {0xFF, 0xD8};
    while (comment > 0) {
        const size_t n = std::min<size_t>(comment, 65533);
        v.insert(v.end(), {0xFF, 0xFE});
        hostile_detail::Be(v, uint32_t(n + 2), 2);
        v.insert(v.end(), n, 'x');
        comment -= n;
    }
    v.insert(v.end(),
             {0xFF, uint8_t((sequential ? 0xC0 : 0xC2) | (arithmetic ? 0x08 : 0)), 0, uint8_t(8 + 3 * components), 8});
    hostile_detail::Be(v, h, 2);
    hostile_detail::Be(v, w, 2);
    v.push_back(components);
    for (uint8_t k = 1; k <= components; ++k)
        v.insert(v.end(), {k, 0x11, 0});
    for (int i = 0; i < scans; ++i) {
        if (sequential)
            v.insert(v.end(), {0xFF, 0xDA, 0, 8, 1, uint8_t(1 + i % components), 0x00, 0, 63, 0});
        else
            v.insert(v.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, uint8_t(bandEnd ? 1 : 0), bandEnd, 0});
        v.insert(v.end(), perScan, 0);
    }
    v.insert(v.end(), {0xFF, 0xD9});
    return v;
}

// How the strips of TiffOfStrips lie: one strip for every row, each row's strip at one
// place shared by all, or each at a place of its own.
enum class TTiffStrips {
    One,
    Shared,
    Distinct
};

// An 8-bit grey TIFF of `w` by `h`, every row PackBits-coded as runs of black (2 bytes
// per 128 pixels), in strips laid out as `strips` says. A single strip holds one coded
// row only: too few bytes for the picture, whose size is refused before it is decoded.
inline std::vector<uint8_t> TiffOfStrips(uint32_t w, uint32_t h, TTiffStrips strips)
{
    using namespace hostile_detail;
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < w; x += 128)
        row.insert(row.end(), {uint8_t(1 - int(std::min(128u, w - x))), 0});
    const uint32_t count = strips == TTiffStrips::One ? 1 : h;
    const uint32_t copies = strips == TTiffStrips::Distinct ? h : 1;
    std::vector<uint8_t> v = {'I', 'I', '*', 0};
    const uint32_t data = 8;
    const uint32_t ifd = data + copies * uint32_t(row.size()) + 1;
    Le(v, ifd & ~1u, 4);
    for (uint32_t i = 0; i < copies; ++i)
        v.insert(v.end(), row.begin(), row.end());
    v.resize(ifd & ~1u, 0);
    const uint32_t entries = 9;
    const uint32_t arrays = (ifd & ~1u) + 2 + entries * 12 + 4;
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t n, uint32_t value) {
        Le(v, tag, 2);
        Le(v, type, 2);
        Le(v, n, 4);
        Le(v, value, 4);
    };
    Le(v, entries, 2);
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 32773);
    entry(262, 3, 1, 1);
    entry(273, 4, count, count == 1 ? data : arrays);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, count == 1 ? h : 1);
    entry(279, 4, count, count == 1 ? uint32_t(row.size()) : arrays + 4 * count);
    Le(v, 0, 4);
    if (count > 1) {
        for (uint32_t i = 0; i < count; ++i)
            Le(v, data + (copies > 1 ? i : 0) * uint32_t(row.size()), 4);
        for (uint32_t i = 0; i < count; ++i)
            Le(v, uint32_t(row.size()), 4);
    }
    return v;
}

// An 8-bit grey TIFF of `side` by `side`, its directory first and its one uncompressed
// strip at `stripAt`: the file is to be made stripAt + side * side bytes long, the strip
// and all before it zeros (a sparse file takes no room for them).
inline std::vector<uint8_t> TiffWithStripAt(uint32_t side, uint32_t stripAt)
{
    using namespace hostile_detail;
    std::vector<uint8_t> v = {'I', 'I', '*', 0};
    Le(v, 8, 4);
    Le(v, 9, 2);
    for (const auto& [tag, type, value] : {std::tuple<uint16_t, uint16_t, uint32_t> {256, 4, side},
                                           {257, 4, side},
                                           {258, 3, 8},
                                           {259, 3, 1},
                                           {262, 3, 1},
                                           {273, 4, stripAt},
                                           {277, 3, 1},
                                           {278, 4, side},
                                           {279, 4, side * side}}) {
        Le(v, tag, 2);
        Le(v, type, 2);
        Le(v, 1, 4);
        Le(v, value, 4);
    }
    Le(v, 0, 4);
    return v;
}

// A file of Size bytes, zeros but for its pieces, which may lie anywhere in it. Written
// sparse, its zeros take no room on disk: a picture of hundreds of megabytes costs a few
// kilobytes to make.
struct TSparseFile {
    uint64_t Size = 0;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> Pieces;

    void Put(uint64_t at, std::vector<uint8_t> bytes)
    {
        Size = std::max<uint64_t>(Size, at + bytes.size());
        Pieces.emplace_back(at, std::move(bytes));
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> v(size_t(Size), 0);
        for (const auto& [at, bytes] : Pieces)
            std::copy(bytes.begin(), bytes.end(), v.begin() + std::ptrdiff_t(at));
        return v;
    }
    void Write(const std::string& path) const
    {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (const auto& [at, bytes] : Pieces) {
                out.seekp(std::streamoff(at));
                out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
        std::filesystem::resize_file(path, Size);
    }
};

// A PNG chunk with its length and check sum.
inline void PutPngChunk(std::vector<uint8_t>& v, const char* type, const std::vector<uint8_t>& body)
{
    hostile_detail::Be(v, uint32_t(body.size()), 4);
    const size_t start = v.size();
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), body.begin(), body.end());
    hostile_detail::Be(v, uint32_t(crc32(0, v.data() + start, uInt(v.size() - start))), 4);
}

// A compressed text chunk, zTXt or iTXt, whose deflate stream (about a thousandth of it)
// inflates to `inflated` bytes of text.
inline std::vector<uint8_t> PngTextChunk(const char* type, size_t inflated)
{
    // The keyword, then deflate; an iTXt's flag that it is compressed first, and its
    // language and translated keyword, none, after.
    static constexpr uint8_t kZtxt[] = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    static constexpr uint8_t kItxt[] = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 1, 0, 0, 0};
    const bool itxt = std::strcmp(type, "iTXt") == 0;
    std::vector<uint8_t> body(itxt ? std::begin(kItxt) : std::begin(kZtxt), itxt ? std::end(kItxt) : std::end(kZtxt));
    const std::vector<uint8_t> text(inflated, 'x');
    uLongf packed = compressBound(uLong(inflated));
    const size_t at = body.size();
    body.resize(at + packed);
    compress2(body.data() + at, &packed, text.data(), uLong(inflated), 9);
    body.resize(at + packed);
    std::vector<uint8_t> chunk;
    PutPngChunk(chunk, type, body);
    return chunk;
}

// A white 1-bit PNG of `w` (a multiple of 8) by `h`, its data in one chunk after its
// header chunk.
inline std::vector<uint8_t> WhitePng(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
    hostile_detail::Be(header, w, 4);
    hostile_detail::Be(header, h, 4);
    header.insert(header.end(), {1, 0, 0, 0, 0});
    PutPngChunk(v, "IHDR", header);
    std::vector<uint8_t> raw(size_t(h) * (1 + w / 8), 0xFF);
    for (uint32_t y = 0; y < h; ++y)
        raw[y * (1 + w / 8)] = 0;  // no filter
    uLongf packed = compressBound(uLong(raw.size()));
    std::vector<uint8_t> data(packed);
    compress2(data.data(), &packed, raw.data(), uLong(raw.size()), 9);
    data.resize(packed);
    PutPngChunk(v, "IDAT", data);
    PutPngChunk(v, "IEND", {});
    return v;
}

// The bytes with `copies` of `piece` put in at `at`: a JPEG's markers after its start of
// image (2), a PNG's chunks after its header chunk (33).
inline std::vector<uint8_t> WithCopiesAt(const std::vector<uint8_t>& bytes, size_t at,
                                         const std::vector<uint8_t>& piece, size_t copies)
{
    std::vector<uint8_t> v(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));
    v.reserve(bytes.size() + copies * piece.size());
    for (size_t i = 0; i < copies; ++i)
        v.insert(v.end(), piece.begin(), piece.end());
    v.insert(v.end(), bytes.begin() + std::ptrdiff_t(at), bytes.end());
    return v;
}

// The PNG with `copies` of the chunk between its header chunk and the rest.
inline std::vector<uint8_t> PngWithChunks(const std::vector<uint8_t>& png, const std::vector<uint8_t>& chunk,
                                          size_t copies)
{
    return WithCopiesAt(png, 8 + 25, chunk, copies);
}

// The header and directory of an icon whose images, of the given sides (0: 256) and
// sizes, follow it one after the other in that order.
inline std::vector<uint8_t> IconDirectory(const std::vector<std::pair<uint8_t, uint32_t>>& images)
{
    using namespace hostile_detail;
    std::vector<uint8_t> v = {0, 0, 1, 0};
    Le(v, uint32_t(images.size()), 2);
    uint32_t at = uint32_t(6 + 16 * images.size());
    for (const auto& [side, bytes] : images) {
        v.insert(v.end(), {side, side, 0, 0});
        Le(v, 1, 2);   // planes
        Le(v, 32, 2);  // bits
        Le(v, bytes, 4);
        Le(v, at, 4);
        at += bytes;
    }
    return v;
}

// An icon of one image of `side` by `side` (0: 256), the given picture.
inline std::vector<uint8_t> IconOf(uint8_t side, const std::vector<uint8_t>& picture)
{
    std::vector<uint8_t> v = IconDirectory({{side, uint32_t(picture.size())}});
    v.insert(v.end(), picture.begin(), picture.end());
    return v;
}

// A little-endian TIFF directory's field: its value itself when it fits in four bytes,
// else where its values lie.
struct TTiffField {
    uint16_t Tag, Type;
    uint32_t Count, Value;
};

// The header of a little-endian TIFF whose first directory lies at `directoryAt`.
inline std::vector<uint8_t> TiffHeader(uint32_t directoryAt)
{
    std::vector<uint8_t> v = {'I', 'I', '*', 0};
    hostile_detail::Le(v, directoryAt, 4);
    return v;
}

// A directory of the fields in the order given, the last one.
inline std::vector<uint8_t> TiffDirectory(const std::vector<TTiffField>& fields)
{
    using namespace hostile_detail;
    std::vector<uint8_t> v;
    Le(v, uint32_t(fields.size()), 2);
    for (const TTiffField& f : fields) {
        Le(v, f.Tag, 2);
        Le(v, f.Type, 2);
        Le(v, f.Count, 4);
        Le(v, f.Value, 4);
    }
    Le(v, 0, 4);
    return v;
}

// The rows of an 8-bit grey picture `side` pixels wide, PackBits-coded as runs of black
// (2 bytes per 128 pixels).
inline std::vector<uint8_t> PackBitsRows(uint32_t side, uint32_t rows)
{
    std::vector<uint8_t> v;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < side; x += 128)
            v.insert(v.end(), {uint8_t(1 - int(std::min(128u, side - x))), 0});
    return v;
}

// The fields of an 8-bit grey PackBits-coded picture of `side` by `side` in one strip,
// with the strip tables given, up to the first field after them (tag 280 on), which the
// caller adds.
inline std::vector<TTiffField> GreyTiffFields(uint32_t side, TTiffField offsets, TTiffField byteCounts)
{
    return {{256, 4, 1, side}, {257, 4, 1, side}, {258, 3, 1, 8},   {259, 3, 1, 32773}, {262, 3, 1, 1},
            offsets,           {277, 3, 1, 1},    {278, 4, 1, side}, byteCounts};
}

// An 8-bit grey TIFF of `w` by `h` in tiles of `tile` by `tile` (at most 128), each
// PackBits-coded apart as runs of black, after its directory and tile tables.
inline std::vector<uint8_t> TiledTiff(uint32_t w, uint32_t h, uint32_t tile)
{
    const uint32_t tiles = (w + tile - 1) / tile * ((h + tile - 1) / tile);
    const std::vector<uint8_t> code = PackBitsRows(tile, tile);
    const uint32_t fields = 11, offsetsAt = 8 + 2 + 12 * fields + 4, countsAt = offsetsAt + 4 * tiles;
    const uint32_t dataAt = countsAt + 4 * tiles;
    std::vector<uint8_t> v = TiffHeader(8);
    const std::vector<uint8_t> directory = TiffDirectory({{256, 4, 1, w},
                                                          {257, 4, 1, h},
                                                          {258, 3, 1, 8},
                                                          {259, 3, 1, 32773},
                                                          {262, 3, 1, 1},
                                                          {277, 3, 1, 1},
                                                          {284, 3, 1, 1},
                                                          {322, 4, 1, tile},
                                                          {323, 4, 1, tile},
                                                          {324, 4, tiles, offsetsAt},
                                                          {325, 4, tiles, countsAt}});
    v.insert(v.end(), directory.begin(), directory.end());
    for (uint32_t i = 0; i < tiles; ++i)
        hostile_detail::Le(v, dataAt + i * uint32_t(code.size()), 4);
    for (uint32_t i = 0; i < tiles; ++i)
        hostile_detail::Le(v, uint32_t(code.size()), 4);
    for (uint32_t i = 0; i < tiles; ++i)
        v.insert(v.end(), code.begin(), code.end());
    return v;
}

// A 64 by 64 TIFF whose `tags` private fields (of undefined bytes) all hold the same
// `blobBytes` of zeros after its directory: libtiff reads the blob once for each.
inline TSparseFile TiffWithTagsOnOneBlob(uint32_t tags, uint32_t blobBytes)
{
    const std::vector<uint8_t> strip = PackBitsRows(64, 64);
    const uint32_t directoryAt = 8 + uint32_t(strip.size());
    std::vector<TTiffField> fields = GreyTiffFields(64, {273, 4, 1, 8}, {279, 4, 1, uint32_t(strip.size())});
    const uint32_t blobAt = directoryAt + 2 + 12 * (uint32_t(fields.size()) + tags) + 4;
    for (uint32_t i = 0; i < tags; ++i)
        fields.push_back({uint16_t(65000 + i), 7, blobBytes, blobAt});
    TSparseFile file;
    file.Put(0, TiffHeader(directoryAt));
    file.Put(8, strip);
    file.Put(directoryAt, TiffDirectory(fields));
    file.Size = uint64_t(blobAt) + blobBytes;
    return file;
}

// A 64 by 64 TIFF whose directory holds `tags` more fields after the picture's, field i
// `field(i)` (its value held in the field).
inline std::vector<uint8_t> TiffWithFields(uint32_t tags, const std::function<TTiffField(uint32_t i)>& field)
{
    const std::vector<uint8_t> strip = PackBitsRows(64, 64);
    std::vector<TTiffField> fields = GreyTiffFields(64, {273, 4, 1, 8}, {279, 4, 1, uint32_t(strip.size())});
    for (uint32_t i = 0; i < tags; ++i)
        fields.push_back(field(i));
    std::vector<uint8_t> v = TiffHeader(8 + uint32_t(strip.size()));
    v.insert(v.end(), strip.begin(), strip.end());
    const std::vector<uint8_t> directory = TiffDirectory(fields);
    v.insert(v.end(), directory.begin(), directory.end());
    return v;
}

// A 64 by 64 TIFF of one strip whose tables list `entries` strips of `stripBytes` each,
// one after the other (the first the picture's), after its directory and the tables.
inline TSparseFile TiffWithLongStripTables(uint32_t entries, uint32_t stripBytes)
{
    const uint32_t directoryAt = 8, fields = 9;
    const uint32_t offsetsAt = directoryAt + 2 + 12 * fields + 4, countsAt = offsetsAt + 4 * entries;
    const uint32_t dataAt = countsAt + 4 * entries;
    std::vector<uint8_t> offsets, counts;
    for (uint32_t i = 0; i < entries; ++i) {
        hostile_detail::Le(offsets, dataAt + i * stripBytes, 4);
        hostile_detail::Le(counts, stripBytes, 4);
    }
    TSparseFile file;
    file.Put(0, TiffHeader(directoryAt));
    file.Put(directoryAt, TiffDirectory(GreyTiffFields(64, {273, 4, entries, offsetsAt}, {279, 4, entries, countsAt})));
    file.Put(offsetsAt, offsets);
    file.Put(countsAt, counts);
    file.Put(dataAt, PackBitsRows(64, 64));
    file.Size = uint64_t(dataAt) + uint64_t(entries) * stripBytes;
    return file;
}

// A 64 by 64 TIFF of one strip right after its header whose directory ends the file of
// `size` bytes, its byte count of the type given (1 BYTE, 3 SHORT, 4 LONG, 16 LONG8
// where the value lies after the directory).
inline TSparseFile TiffWithDirectoryAtEnd(uint64_t size, uint16_t byteCountType)
{
    const std::vector<uint8_t> strip = PackBitsRows(64, 64);
    const bool outside = byteCountType == 16;
    const uint32_t directoryAt = uint32_t((size - (2 + 12 * 9 + 4) - (outside ? 8 : 0)) & ~uint64_t(1));
    const uint32_t valueAt = directoryAt + 2 + 12 * 9 + 4;
    TSparseFile file;
    file.Put(0, TiffHeader(directoryAt));
    file.Put(8, strip);
    file.Put(directoryAt, TiffDirectory(GreyTiffFields(
                              64, {273, 4, 1, 8}, {279, byteCountType, 1, outside ? valueAt : uint32_t(strip.size())})));
    if (outside) {
        std::vector<uint8_t> value;
        hostile_detail::Le(value, uint32_t(strip.size()), 4);
        hostile_detail::Le(value, 0, 4);
        file.Put(valueAt, value);
    }
    file.Size = std::max(file.Size, size);
    return file;
}

// A 64 by 64 TIFF of one PackBits-coded strip without its byte count, in a file of
// `size` bytes: its decoder takes the strip to run to the file's end.
inline TSparseFile TiffWithoutByteCounts(uint64_t size)
{
    const std::vector<uint8_t> strip = PackBitsRows(64, 64);
    const uint32_t directoryAt = 8 + uint32_t(strip.size());
    std::vector<TTiffField> fields = GreyTiffFields(64, {273, 4, 1, 8}, {});
    fields.pop_back();
    TSparseFile file;
    file.Put(0, TiffHeader(directoryAt));
    file.Put(8, strip);
    file.Put(directoryAt, TiffDirectory(fields));
    file.Size = std::max(file.Size, size);
    return file;
}

// An 8-bit grey TIFF `width` wide of one row per strip, `rows` strips of `width`
// uncompressed bytes each, strip i `step` bytes after strip i - 1 (before it, counted from
// the last, when `descending`): with a step shorter than a strip, they overlap. Its
// directory and strip tables lie at `directoryAt`, past the strips.
inline TSparseFile TiffOfOverlappingStrips(uint32_t width, uint32_t rows, uint32_t step, bool descending,
                                           uint32_t directoryAt)
{
    const uint32_t fields = 9, offsetsAt = directoryAt + 2 + 12 * fields + 4, countsAt = offsetsAt + 4 * rows;
    std::vector<uint8_t> offsets, counts;
    for (uint32_t i = 0; i < rows; ++i) {
        hostile_detail::Le(offsets, 8 + (descending ? rows - 1 - i : i) * step, 4);
        hostile_detail::Le(counts, width, 4);
    }
    TSparseFile file;
    file.Put(0, TiffHeader(directoryAt));
    file.Put(directoryAt, TiffDirectory({{256, 4, 1, width},
                                         {257, 4, 1, rows},
                                         {258, 3, 1, 8},
                                         {259, 3, 1, 1},
                                         {262, 3, 1, 1},
                                         {273, 4, rows, offsetsAt},
                                         {277, 3, 1, 1},
                                         {278, 4, 1, 1},
                                         {279, 4, rows, countsAt}}));
    file.Put(offsetsAt, offsets);
    file.Put(countsAt, counts);
    return file;
}

// The layout of a TIFF built by TiffOfSharedPieces and UncompressedTiff: `Width` by
// `Height` of `Samples` samples of `Bits` (photometric 1 grey, 2 RGB, 5 CMYK), in strips of
// `Rows` rows (0: one strip) or in tiles `Tile` wide and `TileLength` long (0: as long as
// wide), the samples of a pixel together or, `Planar` 2, each in a plane of its own.
struct TTiffLayout {
    TTiffLayout() = default;
    // Its sides and what most layouts set next; the rest are set by name.
    TTiffLayout(uint32_t width, uint32_t height, uint16_t samples = 1, uint16_t photometric = 1,
                uint16_t compression = 1)
        : Width(width), Height(height), Samples(samples), Photometric(photometric), Compression(compression)
    {
    }

    uint32_t Width = 0, Height = 0;
    uint16_t Samples = 1, Photometric = 1, Compression = 1, Planar = 1;
    uint32_t Rows = 0, Tile = 0, TileLength = 0;
    // A JPEG picture's tables, which its pieces share.
    std::vector<uint8_t> JpegTables;
    uint16_t Bits = 8;
    // The predictor, written when not 0 (libtiff takes 1, none).
    uint16_t Predictor = 0;
    // A tiled picture's depth and its tiles', written when not 0 (libtiff takes 1): each
    // layer of the depth is tiled apart, and a tile holds `TileDepth` layers.
    uint32_t ImageDepth = 0, TileDepth = 0;
    // Fields of other tags, of bytes (1, 2, 7) or shorts (3): a value that does not fit
    // its field is zeros after the directory.
    std::vector<TTiffField> Extra;

    uint32_t Length() const { return TileLength ? TileLength : Tile; }
    uint32_t Pieces() const
    {
        const uint32_t across = Tile ? (Width + Tile - 1) / Tile * ((Height + Length() - 1) / Length())
                                     : Rows ? (Height + Rows - 1) / Rows
                                            : 1;
        const uint32_t layers = Tile && ImageDepth ? (ImageDepth + std::max(TileDepth, 1u) - 1) / std::max(TileDepth, 1u) : 1;
        return across * layers * (Planar == 2 ? Samples : 1);
    }
};

namespace hostile_detail {

// The directory of the layout, its tables (`offsets` and `counts` a piece each, the
// latter none when empty) and its JPEG tables, from `at` on; the first free byte after
// them is `end`.
inline std::vector<uint8_t> TiffLayoutDirectory(const TTiffLayout& t, uint32_t at, const std::vector<uint32_t>& offsets,
                                                const std::vector<uint32_t>& counts, uint32_t& end)
{
    const uint32_t pieces = t.Pieces();
    std::vector<TTiffField> fields = {{256, 4, 1, t.Width}, {257, 4, 1, t.Height}};
    fields.push_back({258, 3, t.Samples, 0});
    fields.push_back({259, 3, 1, t.Compression});
    fields.push_back({262, 3, 1, t.Photometric});
    fields.push_back({uint16_t(t.Tile ? 324 : 273), 4, pieces, 0});
    fields.push_back({277, 3, 1, t.Samples});
    if (!t.Tile)
        fields.push_back({278, 4, 1, t.Rows ? t.Rows : t.Height});
    if (!counts.empty())
        fields.push_back({uint16_t(t.Tile ? 325 : 279), 4, pieces, 0});
    fields.push_back({284, 3, 1, t.Planar});
    if (t.Predictor)
        fields.push_back({317, 3, 1, t.Predictor});
    if (t.ImageDepth)
        fields.push_back({32997, 4, 1, t.ImageDepth});
    if (t.TileDepth)
        fields.push_back({32998, 4, 1, t.TileDepth});
    if (t.Tile) {
        fields.push_back({322, 4, 1, t.Tile});
        fields.push_back({323, 4, 1, t.Length()});
    }
    if (!t.JpegTables.empty())
        fields.push_back({347, 7, uint32_t(t.JpegTables.size()), 0});
    fields.insert(fields.end(), t.Extra.begin(), t.Extra.end());
    std::sort(fields.begin(), fields.end(), [](const TTiffField& a, const TTiffField& b) { return a.Tag < b.Tag; });
    // Values that do not fit their entry follow the directory, each at an even offset.
    uint32_t next = at + 2 + 12 * uint32_t(fields.size()) + 4;
    std::vector<uint8_t> values;
    auto place = [&](TTiffField& f, const std::vector<uint8_t>& bytes) {
        if (bytes.size() <= 4) {
            std::vector<uint8_t> held = bytes;
            held.resize(4, 0);
            f.Value = uint32_t(held[0] | held[1] << 8 | held[2] << 16 | uint32_t(held[3]) << 24);
            return;
        }
        f.Value = next + uint32_t(values.size());
        values.insert(values.end(), bytes.begin(), bytes.end());
        values.resize((values.size() + 1) & ~size_t(1), 0);
    };
    auto longs = [](const std::vector<uint32_t>& v) {
        std::vector<uint8_t> bytes;
        for (uint32_t x : v)
            Le(bytes, x, 4);
        return bytes;
    };
    for (TTiffField& f : fields) {
        if (f.Tag == 258) {
            std::vector<uint8_t> bits;
            for (uint16_t i = 0; i < t.Samples; ++i)
                Le(bits, t.Bits, 2);
            place(f, bits);
        } else if (f.Tag == 273 || f.Tag == 324) {
            place(f, longs(offsets));
        } else if (f.Tag == 279 || f.Tag == 325) {
            place(f, longs(counts));
        } else if (f.Tag == 347) {
            place(f, t.JpegTables);
        } else if (std::any_of(t.Extra.begin(), t.Extra.end(), [&](const TTiffField& e) { return e.Tag == f.Tag; })) {
            place(f, std::vector<uint8_t>(size_t(f.Count) * (f.Type == 3 ? 2 : 1), 0));
        }
    }
    std::vector<uint8_t> v = TiffDirectory(fields);
    v.insert(v.end(), values.begin(), values.end());
    end = at + uint32_t(v.size());
    return v;
}

}  // namespace hostile_detail

// A TIFF of the layout whose every piece holds the same `coded` bytes, each piece's byte
// count `byteCount` (0: the coded bytes' own), in a file of at least `size` bytes. Its
// directory and tables come first, the coded bytes after them: once for all pieces, or
// a copy for each when `copies`.
inline TSparseFile TiffOfSharedPieces(const TTiffLayout& layout, const std::vector<uint8_t>& coded,
                                      uint64_t byteCount = 0, uint64_t size = 0, bool copies = false)
{
    const uint32_t pieces = layout.Pieces();
    uint32_t end = 0;
    // Laid out once to learn where the coded bytes go, then with their place.
    hostile_detail::TiffLayoutDirectory(layout, 8, std::vector<uint32_t>(pieces), std::vector<uint32_t>(pieces), end);
    const uint32_t count = uint32_t(byteCount ? byteCount : coded.size());
    std::vector<uint32_t> offsets(pieces, end);
    for (uint32_t i = 0; copies && i < pieces; ++i)
        offsets[i] = end + i * count;
    TSparseFile file;
    file.Put(0, TiffHeader(8));
    file.Put(8, hostile_detail::TiffLayoutDirectory(layout, 8, offsets, std::vector<uint32_t>(pieces, count), end));
    for (uint32_t i = 0; i < (copies ? pieces : 1); ++i)
        file.Put(uint64_t(end) + uint64_t(i) * count, coded);
    file.Size = std::max<uint64_t>({file.Size, uint64_t(end) + uint64_t(copies ? pieces : 1) * count, size});
    return file;
}

// A TIFF of the layout whose pieces all begin where the one `coded` stream does, piece i
// `counts[i]` bytes long, after its directory and tables.
inline TSparseFile TiffOfPiecesOnOneStream(const TTiffLayout& layout, const std::vector<uint8_t>& coded,
                                           const std::vector<uint32_t>& counts)
{
    const uint32_t pieces = layout.Pieces();
    uint32_t end = 0;
    hostile_detail::TiffLayoutDirectory(layout, 8, std::vector<uint32_t>(pieces), counts, end);
    TSparseFile file;
    file.Put(0, TiffHeader(8));
    file.Put(8, hostile_detail::TiffLayoutDirectory(layout, 8, std::vector<uint32_t>(pieces, end), counts, end));
    file.Put(end, coded);
    return file;
}

// A TIFF of the layout whose pieces hold the coded bytes given, one for each piece in
// order, each after the last, after its directory and tables.
inline TSparseFile TiffOfPieces(const TTiffLayout& layout, const std::vector<std::vector<uint8_t>>& coded)
{
    const uint32_t pieces = layout.Pieces();
    std::vector<uint32_t> offsets(pieces), counts(pieces);
    uint32_t end = 0;
    hostile_detail::TiffLayoutDirectory(layout, 8, offsets, counts, end);
    for (uint32_t i = 0, at = end; i < pieces && i < coded.size(); at += counts[i], ++i) {
        offsets[i] = at;
        counts[i] = uint32_t(coded[i].size());
    }
    TSparseFile file;
    file.Put(0, TiffHeader(8));
    file.Put(8, hostile_detail::TiffLayoutDirectory(layout, 8, offsets, counts, end));
    for (uint32_t i = 0; i < pieces && i < coded.size(); ++i)
        file.Put(offsets[i], coded[i]);
    return file;
}

// An uncompressed TIFF of the layout, zeros in every piece, each piece's bytes after the
// last's, after the directory and its tables. Without `byteCounts` it has none, which
// libtiff takes of a picture of one strip (one a plane) alone.
inline TSparseFile UncompressedTiff(const TTiffLayout& layout, bool byteCounts = true)
{
    const uint32_t pieces = layout.Pieces(), perPlane = layout.Planar == 2 ? 1 : layout.Samples;
    const uint32_t rows = layout.Tile ? layout.Length() : layout.Rows ? layout.Rows : layout.Height;
    const uint32_t width = layout.Tile ? layout.Tile : layout.Width;
    const uint32_t planes = layout.Planar == 2 ? layout.Samples : 1, perPlanePieces = pieces / planes;
    std::vector<uint32_t> counts(pieces);
    for (uint32_t i = 0; i < pieces; ++i) {
        const uint32_t within = i % perPlanePieces;
        const uint32_t n = layout.Tile ? rows : std::min(rows, layout.Height - within * rows);
        counts[i] = n * width * perPlane;
    }
    uint32_t end = 0;
    hostile_detail::TiffLayoutDirectory(layout, 8, counts, byteCounts ? counts : std::vector<uint32_t>(), end);
    std::vector<uint32_t> offsets(pieces);
    uint64_t at = end;
    for (uint32_t i = 0; i < pieces; ++i) {
        offsets[i] = uint32_t(at);
        at += counts[i];
    }
    TSparseFile file;
    file.Put(0, TiffHeader(8));
    file.Put(8, hostile_detail::TiffLayoutDirectory(layout, 8, offsets, byteCounts ? counts : std::vector<uint32_t>(),
                                                    end));
    file.Size = at;
    return file;
}

// A JPEG of `w` by `h` whose every sample is 128, grey or CMYK, as a TIFF's JPEG strip or
// tile holds it: its tables given apart (as the TIFF's JPEGTables) when `tables` is
// given, and progressive in `scans` scans when more than 1. Huffman-coded, but
// `arithmetic`.
inline std::vector<uint8_t> TiffJpegStream(int w, int h, int components, int scans, bool arithmetic,
                                           std::vector<uint8_t>* tables = nullptr)
{
    std::vector<jpeg_scan_info> script;
    if (scans > 1)
        script = ProgressiveScript(components, scans);
    std::vector<uint8_t> coded = CompressJpeg(
        w, h, components, components == 1 ? JCS_GRAYSCALE : JCS_CMYK,
        [&](jpeg_compress_struct& c) {
            c.arith_code = arithmetic;
            c.write_JFIF_header = FALSE;
            c.write_Adobe_marker = FALSE;
            if (!script.empty()) {
                c.scan_info = script.data();
                c.num_scans = int(script.size());
            }
        },
        [&](int, uint8_t* row) { std::memset(row, 128, size_t(w) * size_t(components)); });
    if (!tables)
        return coded;
    // The tables are the quantisation and Huffman segments before the frame: they go
    // into the tables stream, and the stream keeps the rest.
    std::vector<uint8_t> stream = {0xFF, 0xD8};
    *tables = {0xFF, 0xD8};
    size_t i = 2;
    while (i + 4 <= coded.size() && coded[i] == 0xFF && coded[i + 1] != 0xDA) {
        const size_t length = size_t(coded[i + 2] << 8 | coded[i + 3]);
        std::vector<uint8_t>& into = coded[i + 1] == 0xDB || coded[i + 1] == 0xC4 ? *tables : stream;
        into.insert(into.end(), coded.begin() + std::ptrdiff_t(i), coded.begin() + std::ptrdiff_t(i + 2 + length));
        i += 2 + length;
    }
    stream.insert(stream.end(), coded.begin() + std::ptrdiff_t(i), coded.end());
    tables->insert(tables->end(), {0xFF, 0xD9});
    return stream;
}

// A one-pixel-wide TIFF of `strips` rows, a row a strip, whose strip tables hold one
// entry each: libtiff keeps tables of `strips` entries all the same.
inline std::vector<uint8_t> TiffNamingStrips(uint32_t strips)
{
    std::vector<uint8_t> v = TiffHeader(8);
    const std::vector<uint8_t> directory = TiffDirectory({{256, 4, 1, 1},
                                                          {257, 4, 1, strips},
                                                          {258, 3, 1, 8},
                                                          {259, 3, 1, 1},
                                                          {262, 3, 1, 1},
                                                          {273, 4, 1, 8 + 2 + 12 * 9 + 4},
                                                          {277, 3, 1, 1},
                                                          {278, 4, 1, 1},
                                                          {279, 4, 1, 1}});
    v.insert(v.end(), directory.begin(), directory.end());
    v.push_back(0);
    return v;
}

// A picture as libtiff writes it, in memory: `w` by `h` of `samples` 8-bit samples of the
// photometric given, compressed as `compression`, in strips of `rows` rows; `setup` sets
// further fields, `fill` writes each row's samples (the row's index, its bytes). Empty
// when libtiff cannot write it.
template <class Setup, class Fill>
std::vector<uint8_t> LibtiffPicture(uint32_t w, uint32_t h, uint16_t samples, uint16_t photometric,
                                    uint16_t compression, uint32_t rows, Setup setup, Fill fill)
{
    struct TOut {
        std::vector<uint8_t> Bytes;
        uint64_t At = 0;
        static tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
        static tmsize_t Write(thandle_t h, void* buf, tmsize_t n)
        {
            auto* o = static_cast<TOut*>(h);
            if (o->Bytes.size() < o->At + uint64_t(n))
                o->Bytes.resize(size_t(o->At + uint64_t(n)));
            std::memcpy(o->Bytes.data() + o->At, buf, size_t(n));
            o->At += uint64_t(n);
            return n;
        }
        static toff_t Seek(thandle_t h, toff_t off, int whence)
        {
            auto* o = static_cast<TOut*>(h);
            o->At = (whence == SEEK_CUR ? o->At : whence == SEEK_END ? o->Bytes.size() : 0) + off;
            return o->At;
        }
        static int Close(thandle_t) { return 0; }
        static toff_t Size(thandle_t h) { return static_cast<TOut*>(h)->Bytes.size(); }
        static int Map(thandle_t, void**, toff_t*) { return 0; }
        static void Unmap(thandle_t, void*, toff_t) {}
    } out;
    TIFF* tif = TIFFClientOpen("memory", "w", &out, TOut::Read, TOut::Write, TOut::Seek, TOut::Close, TOut::Size,
                               TOut::Map, TOut::Unmap);
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    bool written = TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) == 1;
    setup(tif);
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)) + size_t(w) * samples);
    for (uint32_t y = 0; y < h && written; ++y) {
        fill(int(y), row.data());
        written = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    written = TIFFWriteDirectory(tif) == 1 && written;
    TIFFClose(tif);
    return written ? out.Bytes : std::vector<uint8_t>();
}

}  // namespace dcs::testing
