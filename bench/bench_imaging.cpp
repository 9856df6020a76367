// Decoding a JPEG of about 1 MB through DecodeImage against libjpeg called directly
// into a ready buffer (the named reference); the ratio of the two times, printed at
// the end, is what the decoder's checks and conversions cost. Then picture files, each
// loaded as the program loads a picture (read from its file, decoded, made a drawing
// surface): the hostile seeds of the decoder's fuzz target, and shapes built here at run
// time, hostile and honest, each row's comment saying what it once cost. Each row also
// gives what one load cost in a child process of its own, the least of three such loads
// (one load's CPU on a shared machine is only ever lengthened by the others): its CPU
// time, the memory it took at its peak, and that peak less the file's bytes read. The
// rows beyond the bound LIBRARIES.md gives one picture are listed at the end, beside what
// the largest real picture took in the same run, and make the program exit with 1.
#include <benchmark/benchmark.h>

#include "platform/controls/GraphicFormats.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImageFormats.h"
#include "platform/imaging/PictureFiles.h"
#include "testing/HostilePictures.h"
#include "testing/PeakMemory.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace dcs::imaging;
namespace fs = std::filesystem;

namespace {

// What LIBRARIES.md allows one picture, loaded or refused: CPU where the largest real
// picture takes kLargestRealCpuSeconds (in proportion on a busier or faster machine):
// twice its load, which holds on every processor measured (one was seen to take 1.74
// times for an honest photograph that loads); and memory beside the file's bytes read.
constexpr double kBoundCpuSeconds = 1.8;
constexpr double kLargestRealCpuSeconds = 0.9;
constexpr double kBoundMegabytes = 360;
const char* const kLargestReal = "jpeg_progressive_444_8192x4096.jpg";

// Noise over a gradient compresses poorly: 1600 by 1200 at quality 95 is about 1 MB.
const std::vector<uint8_t>& Jpeg()
{
    static const std::vector<uint8_t> bytes = [] {
        TDecodedImage img;
        img.Width = 1600;
        img.Height = 1200;
        std::mt19937 rng(7);
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < img.Width; ++x) {
                uint32_t n = rng() & 0x1F;
                img.Pixels.push_back(0xFF000000u | ((x / 8 + n) & 0xFF) << 16 | ((y / 6 + n) & 0xFF) << 8 | n * 3);
            }
        std::vector<uint8_t> out;
        EncodeImage(img, EncoderClsidJPEG, out, 95);
        return out;
    }();
    return bytes;
}

void BM_DecodeImage(benchmark::State& state)
{
    const auto& bytes = Jpeg();
    for (auto _ : state) {
        TDecodedImage img;
        if (DecodeImage(bytes.data(), bytes.size(), img) != TCodecResult::Ok)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.Pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LibjpegDirect(benchmark::State& state)
{
    const auto& bytes = Jpeg();
    std::vector<uint32_t> pixels(1600 * 1200);
    for (auto _ : state) {
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&c, TRUE);
        c.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&c);
        while (c.output_scanline < c.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + size_t(c.output_width) * c.output_scanline);
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> SmallPicture(const dcs::TGUID& encoder)
{
    TDecodedImage img;
    img.Width = img.Height = 64;
    for (int i = 0; i < 64 * 64; ++i)
        img.Pixels.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
    std::vector<uint8_t> bytes;
    EncodeImage(img, encoder, bytes);
    return bytes;
}

// The costliest picture that loads: a progressive colour JPEG of 2^25 pixels without
// subsampling (the library keeps 6 bytes of coefficients for each pixel while its
// scans come in), of a gradient under noise.
std::vector<uint8_t> LargestProgressiveJpeg()
{
    return dcs::testing::PhotoJpeg({.Width = 8192, .Height = 4096, .Progressive = true});
}

// A progressive script of 32 scans: the DC coefficients of every component in one, then
// bands of AC coefficients, as many for each component as the rest allow.
std::vector<jpeg_scan_info> ThirtyTwoScans(int components)
{
    std::vector<jpeg_scan_info> script = {{components, {0, 1, 2, 3}, 0, 0, 0, 0}};
    for (int k = 0; k < components; ++k) {
        const int bands = 31 / components + (k < 31 % components);
        for (int b = 0; b < bands; ++b)
            script.push_back({1, {k}, 1 + 63 * b / bands, 63 * (b + 1) / bands, 0, 0});
    }
    return script;
}

// Noise at quality 100 in 32 progressive scans, `w` by `h` of grey or of RGB without
// subsampling: legal files of the most coded bytes a size can hold, each scan a pass
// over a 2^25-pixel picture at the largest.
std::vector<uint8_t> NoiseJpeg(int w, int h, int components, bool arithmetic)
{
    const std::vector<jpeg_scan_info> script = ThirtyTwoScans(components);
    std::mt19937 rng(13);
    return dcs::testing::CompressJpeg(
        w, h, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 100, TRUE);
            c.arith_code = arithmetic;
            for (int i = 0; i < c.num_components; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
            c.scan_info = script.data();
            c.num_scans = int(script.size());
        },
        [&](int, uint8_t* row) {
            for (int x = 0; x < w * components; x += 4) {
                const uint32_t n = rng();
                std::memcpy(row + x, &n, size_t(std::min(4, w * components - x)));
            }
        });
}

// Noise at quality 100 in one scan, `w` by `h` of RGB without subsampling.
std::vector<uint8_t> SequentialNoiseJpeg(int w, int h, bool arithmetic)
{
    std::mt19937 rng(13);
    return dcs::testing::CompressJpeg(
        w, h, 3, JCS_RGB,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, 100, TRUE);
            c.arith_code = arithmetic;
            for (int i = 0; i < c.num_components; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        },
        [&](int, uint8_t* row) {
            for (int x = 0; x < w * 3; ++x)
                row[x] = uint8_t(rng());
        });
}

// The same, made once for the runs' JPEG and TIFF rows alike.
const std::vector<uint8_t>& NoiseRgb(bool arithmetic)
{
    if (arithmetic) {
        static const std::vector<uint8_t> coded = NoiseJpeg(8192, 4096, 3, true);
        return coded;
    }
    static const std::vector<uint8_t> coded = NoiseJpeg(8192, 4096, 3, false);
    return coded;
}

const std::vector<uint8_t>& NoiseGrey()
{
    static const std::vector<uint8_t> coded = NoiseJpeg(32767, 1024, 1, true);
    return coded;
}

// A JPEG of 4:4:4 YCbCr `w` by `h` written from its coefficients, `coefficient(k)` for
// every block in turn (k in natural order), in the scans of `script` (one sequential scan
// when empty), arithmetic-coded or in Huffman codes made for it.
std::vector<uint8_t> CodedCoefficients(int w, int h, const std::vector<jpeg_scan_info>& script,
                                       const std::function<int(int k)>& coefficient, bool arithmetic)
{
    return dcs::testing::JpegWrittenBy(
        w, h, 3, JCS_YCbCr,
        [&](jpeg_compress_struct& c) {
            for (int i = 0; i < 3; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
            jpeg_set_quality(&c, 100, TRUE);
            c.arith_code = arithmetic;
            c.optimize_coding = !arithmetic;
            if (!script.empty()) {
                c.scan_info = script.data();
                c.num_scans = int(script.size());
            }
        },
        [&](jpeg_compress_struct& c) {
            const auto common = reinterpret_cast<j_common_ptr>(&c);
            jvirt_barray_ptr arrays[3];
            const JDIMENSION across = JDIMENSION(w + 7) / 8, down = JDIMENSION(h + 7) / 8;
            for (auto& a : arrays)
                a = c.mem->request_virt_barray(common, JPOOL_IMAGE, TRUE, across, down, 1);
            c.mem->realize_virt_arrays(common);
            for (auto& a : arrays)
                for (JDIMENSION y = 0; y < down; ++y) {
                    JBLOCKARRAY row = c.mem->access_virt_barray(common, a, y, 1, TRUE);
                    for (JDIMENSION x = 0; x < across; ++x)
                        for (int k = 0; k < DCTSIZE2; ++k)
                            row[0][x][k] = JCOEF(coefficient(k));
                }
            jpeg_write_coefficients(&c, arrays);
        });
}

std::vector<uint8_t> ArithmeticCoefficients(int w, int h, const std::vector<jpeg_scan_info>& script,
                                            int (*coefficient)(int k))
{
    return CodedCoefficients(w, h, script, coefficient, true);
}

// Random AC coefficients from -3 to 3 in Huffman codes: the DC coefficients in one scan,
// then each component's band from 1 to 63 at half its values and refined once, or in one
// scan (`refined` false), or sequential: the most a byte of each kind of scan costs the
// library, each symbol short and each branch taken at random.
std::vector<uint8_t> SmallRandomCoefficients(int w, int h, const char* coding)
{
    std::vector<jpeg_scan_info> script;
    const bool refined = std::strcmp(coding, "refined") == 0;
    if (std::strcmp(coding, "sequential") != 0) {
        script.push_back({3, {0, 1, 2}, 0, 0, 0, 0});
        for (int k = 0; k < 3; ++k)
            script.push_back({1, {k}, 1, 63, 0, refined});
        for (int k = 0; refined && k < 3; ++k)
            script.push_back({1, {k}, 1, 63, 1, 0});
    }
    std::mt19937 rng(9);
    return CodedCoefficients(
        w, h, script, [&](int k) { return k ? int(rng() % 7) - 3 : 0; }, false);
}

// Every AC coefficient 1023, coded at a tenth of its bits and then refined once for each
// other bit, a component a scan: 32 scans in all, which decide every coefficient again
// and read next to nothing.
std::vector<uint8_t> RefinedEverywhere(int w, int h)
{
    std::vector<jpeg_scan_info> script = {{3, {0, 1, 2}, 0, 0, 0, 0}};
    for (int k = 0; k < 3; ++k)
        script.push_back({1, {k}, 1, 63, 0, 10});
    for (int a = 10; a > 0 && script.size() < 32; --a)
        for (int k = 0; k < 3 && script.size() < 32; ++k)
            script.push_back({1, {k}, 1, 63, a, a - 1});
    return ArithmeticCoefficients(w, h, script, [](int k) { return k ? 1023 : 0; });
}

// A photograph as a camera writes it: a single scan of YCbCr at quality 95 with its colour
// at half resolution, or a progressive one, of a gradient under sensor noise.
std::vector<uint8_t> CameraJpeg(bool progressive)
{
    return dcs::testing::PhotoJpeg(
        {.Width = 8192, .Height = 4096, .Quality = 95, .FullColour = false, .Progressive = progressive, .Noise = 32,
         .Seed = 17});
}

// A picture followed by zeros up to 250 MB, which take no room on disk.
void WriteWithTail(const std::string& path, const std::vector<uint8_t>& picture)
{
    WriteFile(path, picture);
    fs::resize_file(path, 250'000'000);
}

// The white PNG whose data follows 20.8 million empty data chunks (250 MB), alone or as
// the one image of an icon.
void WriteEmptyChunksPng(const std::string& path, bool inIcon)
{
    constexpr int kBlocks = 208, kChunksPerBlock = 100'000;
    constexpr size_t kBeforeData = 8 + 25;
    const std::vector<uint8_t> png = dcs::testing::WhitePng(8192, 4096);
    const std::vector<uint8_t> head(png.begin(), png.begin() + kBeforeData), tail(png.begin() + kBeforeData, png.end());
    std::vector<uint8_t> empty;
    dcs::testing::PutPngChunk(empty, "IDAT", {});
    const uint64_t pngBytes = head.size() + uint64_t(kBlocks) * kChunksPerBlock * empty.size() + tail.size();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto write = [&](const std::vector<uint8_t>& bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    if (inIcon)
        write(dcs::testing::IconDirectory({{0, uint32_t(pngBytes)}}));
    write(head);
    std::vector<uint8_t> block;
    for (int i = 0; i < kChunksPerBlock; ++i)
        block.insert(block.end(), empty.begin(), empty.end());
    for (int i = 0; i < kBlocks; ++i)
        write(block);
    write(tail);
}

// The small PNG with `chunks` compressed text chunks of the type given, each 16 KB that
// inflate to just under 16 MiB.
std::vector<uint8_t> PngWithText(const char* type, size_t chunks)
{
    static const std::vector<uint8_t> png = SmallPicture(EncoderClsidPNG);
    return dcs::testing::PngWithChunks(png, dcs::testing::PngTextChunk(type, (size_t(16) << 20) - 64), chunks);
}

// The program's way to a picture: the file read, its bytes decoded into a surface.
// `read` is set to the bytes read.
bool LoadPicture(const std::string& path, size_t* read = nullptr)
{
    try {
        std::vector<uint8_t> bytes;
        if (!ReadKnownPictureFile(path, bytes))
            return false;
        if (read)
            *read = bytes.size();
        return dcs::GraphicFromBytes(bytes.data(), bytes.size()) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

struct TCost {
    double CpuSeconds = 0;
    double PeakMegabytes = 0;
    double BesideMegabytes = 0;  // the peak less the file's bytes read
};

// One load in a child process: its CPU time, and its peak resident memory above what
// it started with.
TCost CostInChild(const std::string& path)
{
    int fd[2];
    if (::pipe(fd) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fd[0]);
        TCost cost;
        size_t read = 0;
        cost.PeakMegabytes = dcs::testing::PeakBytes([&] { LoadPicture(path, &read); }) / 1e6;
        cost.BesideMegabytes = cost.PeakMegabytes - double(read) / 1e6;
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        cost.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        [[maybe_unused]] ssize_t n = ::write(fd[1], &cost, sizeof cost);
        ::_exit(0);
    }
    ::close(fd[1]);
    TCost cost;
    if (pid < 0 || ::read(fd[0], &cost, sizeof cost) != ssize_t(sizeof cost))
        cost = {-1, -1, -1};
    ::close(fd[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return cost;
}

// The lesser CPU and memory of two loads of one picture (a failed load counts for none).
TCost Least(const TCost& a, const TCost& b)
{
    if (b.CpuSeconds < 0)
        return a;
    if (a.CpuSeconds < 0)
        return b;
    return {std::min(a.CpuSeconds, b.CpuSeconds), std::min(a.PeakMegabytes, b.PeakMegabytes),
            std::min(a.BesideMegabytes, b.BesideMegabytes)};
}

// A picture file, written where the run keeps its files at its first use.
struct TPictureFile {
    std::string Name;
    std::function<void(const std::string&)> Write;
    std::string Path;
};

fs::path Scratch() { return fs::temp_directory_path() / ("bench_imaging-" + std::to_string(::getpid())); }

const std::string& PathOf(TPictureFile& file)
{
    if (file.Path.empty()) {
        fs::create_directories(Scratch());
        file.Path = (Scratch() / file.Name).string();
        file.Write(file.Path);
    }
    return file.Path;
}

std::map<std::string, TCost>& Costs()
{
    static std::map<std::string, TCost> costs;
    return costs;
}

void BM_PictureFile(benchmark::State& state, TPictureFile* file)
{
    const std::string& path = PathOf(*file);
    bool loaded = false;
    for (auto _ : state)
        loaded = LoadPicture(path);
    auto [at, fresh] = Costs().try_emplace(file->Name);
    if (fresh) {
        at->second = CostInChild(path);
        for (int again = 0; again < 2; ++again)
            at->second = Least(at->second, CostInChild(path));
    }
    state.counters["CPU_s"] = at->second.CpuSeconds;
    state.counters["peak_MB"] = at->second.PeakMegabytes;
    state.counters["beside_file_MB"] = at->second.BesideMegabytes;
    state.SetLabel(std::to_string(fs::file_size(path)) + " bytes, " + (loaded ? "loaded" : "refused"));
}

std::vector<std::unique_ptr<TPictureFile>>& Pictures()
{
    static std::vector<std::unique_ptr<TPictureFile>> pictures;
    return pictures;
}

void AddPicture(const std::string& name, std::function<void(const std::string&)> write)
{
    Pictures().push_back(std::make_unique<TPictureFile>(TPictureFile {name, std::move(write), {}}));
}

void AddPicture(const std::string& name, std::function<std::vector<uint8_t>()> make)
{
    AddPicture(name, [make](const std::string& path) { WriteFile(path, make()); });
}

// Zeros coded by zlib.
std::vector<uint8_t> DeflatedZeros(size_t bytes)
{
    const std::vector<uint8_t> zeros(bytes, 0);
    uLongf packed = compressBound(uLong(bytes));
    std::vector<uint8_t> coded(packed);
    compress2(coded.data(), &packed, zeros.data(), uLong(bytes), 9);
    coded.resize(packed);
    return coded;
}

// `rows` rows of `width` zeros coded by zlib behind `padding` bytes of empty stored
// blocks, which the decoder reads through before the rows.
std::vector<uint8_t> DeflatedZerosBehindEmptyBlocks(uint32_t width, uint32_t rows, size_t padding)
{
    std::vector<uint8_t> coded = {0x78, 0x01};
    const uint8_t empty[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};
    for (size_t i = 0; i < padding / sizeof empty; ++i)
        coded.insert(coded.end(), std::begin(empty), std::end(empty));
    const std::vector<uint8_t> zeros(size_t(width) * rows, 0);
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> raw(deflateBound(&z, uLong(zeros.size())));
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(zeros.size());
    z.next_out = raw.data();
    z.avail_out = uInt(raw.size());
    deflate(&z, Z_FINISH);
    raw.resize(raw.size() - z.avail_out);
    deflateEnd(&z);
    coded.insert(coded.end(), raw.begin(), raw.end());
    const uLong check = adler32(adler32(0, nullptr, 0), zeros.data(), uInt(zeros.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        coded.push_back(uint8_t(check >> shift));
    return coded;
}

// A TIFF of `layout` compressed as JPEG whose pieces all hold one stream of the piece's
// size in `scans` scans, its tables in the TIFF's JPEGTables. Each piece's byte count
// runs to `size` when that is given, else at least 2200 bytes, which pay for 2^25 pixels.
void WriteJpegTiff(const std::string& path, dcs::testing::TTiffLayout layout, int scans, bool arithmetic,
                   uint64_t size = 0, bool copies = false)
{
    layout.Compression = 7;
    const int w = int(layout.Tile ? layout.Tile : layout.Width), h = int(layout.Tile ? layout.Length() : layout.Height);
    const int components = layout.Planar == 2 ? 1 : layout.Samples;
    const std::vector<uint8_t> stream =
        dcs::testing::TiffJpegStream(w, h, components, scans, arithmetic, &layout.JpegTables);
    const uint64_t count = size ? size - 4096 : copies ? stream.size() : std::max<size_t>(stream.size(), 2200);
    dcs::testing::TiffOfSharedPieces(layout, stream, count, size, copies).Write(path);
}

// A TIFF of the layout whose pieces point at the streams given in turn, each stream once
// in the file after the directory.
std::vector<uint8_t> TiffOfPiecesInTurn(const dcs::testing::TTiffLayout& layout,
                                        const std::vector<std::vector<uint8_t>>& streams)
{
    const uint32_t pieces = layout.Pieces();
    uint32_t end = 0;
    dcs::testing::hostile_detail::TiffLayoutDirectory(layout, 8, std::vector<uint32_t>(pieces),
                                                      std::vector<uint32_t>(pieces), end);
    std::vector<uint32_t> at, offsets(pieces), counts(pieces);
    for (uint32_t next = end; const auto& s : streams) {
        at.push_back(next);
        next += uint32_t(s.size());
    }
    for (uint32_t i = 0; i < pieces; ++i) {
        offsets[i] = at[i % streams.size()];
        counts[i] = uint32_t(streams[i % streams.size()].size());
    }
    dcs::testing::TSparseFile file;
    file.Put(0, dcs::testing::TiffHeader(8));
    file.Put(8, dcs::testing::hostile_detail::TiffLayoutDirectory(layout, 8, offsets, counts, end));
    for (size_t i = 0; i < streams.size(); ++i)
        file.Put(at[i], streams[i]);
    return file.Bytes();
}

// The TIFF shapes: JPEG strips and tiles held to the JPEG rules, strips whose byte
// counts run far past their coded data, strips and tiles read and decoded again and
// again, and honest layouts of the largest size.
void AddTiffPictures()
{
    using dcs::testing::TTiffLayout;
    // libtiff decoded JPEG strips and tiles without the JPEG rules: 2.2 KB of a 99-scan
    // strip took 2.24 s, the same in tiles all on one 2 KB stream 2.5 to 2.7 s, a CMYK
    // strip (2.2 KB, or a plausible 263 KB of Huffman-coded scans) 518 MB, and in the
    // program three such zone pictures kept the first window away 12.3 s or took 554 MB.
    AddPicture("tiff_jpeg_grey_32767x1024_one_strip_of_99_scans.tif",
               [](const std::string& path) { WriteJpegTiff(path, TTiffLayout {32767, 1024}, 99, true); });
    AddPicture("tiff_jpeg_grey_32767x1024_16x16_tiles_on_one_99_scan_stream.tif", [](const std::string& path) {
        TTiffLayout layout {32767, 1024};
        layout.Tile = 16;
        WriteJpegTiff(path, layout, 99, true);
    });
    AddPicture("tiff_jpeg_cmyk_32767x1024_one_strip_of_8_arithmetic_scans.tif",
               [](const std::string& path) { WriteJpegTiff(path, TTiffLayout {32767, 1024, 4, 5}, 8, true); });
    AddPicture("tiff_jpeg_cmyk_32767x1024_one_strip_of_8_huffman_scans.tif",
               [](const std::string& path) { WriteJpegTiff(path, TTiffLayout {32767, 1024, 4, 5}, 8, false); });
    // libtiff read a strip's whole byte count into a buffer of its own beside the file's
    // bytes: 642 MB for the Deflate picture (392 MB beside its file), 994 MB with the CMYK
    // JPEG strip.
    AddPicture("tiff_jpeg_cmyk_32767x1024_strip_counted_to_250MB.tif", [](const std::string& path) {
        WriteJpegTiff(path, TTiffLayout {32767, 1024, 4, 5}, 8, true, 250'000'000);
    });
    AddPicture("tiff_deflate_grey_8192x4096_strip_counted_to_250MB.tif", [](const std::string& path) {
        dcs::testing::TiffOfSharedPieces(TTiffLayout {8192, 4096, 1, 1, 8}, DeflatedZeros(8192 * 4096),
                                         250'000'000 - 4096, 250'000'000)
            .Write(path);
    });
    // Tiles of 16 by 16 in JPEG, the most pieces libtiff decodes of a picture: 2^17 of
    // them, 3 * 2^17 and 2^19 in planes. Each piece's header and set-up were weighed at
    // nothing, and the planes took 2.0 to 3.2 times the largest real picture; they are
    // refused now.
    AddPicture("tiff_jpeg_grey_8192x4096_16x16_tiles.tif", [](const std::string& path) {
        TTiffLayout layout {8192, 4096};
        layout.Tile = 16;
        WriteJpegTiff(path, layout, 1, false, 0, true);
    });
    AddPicture("tiff_jpeg_rgb_8192x4096_planes_of_16x16_tiles.tif", [](const std::string& path) {
        TTiffLayout layout {8192, 4096, 3, 2};
        layout.Planar = 2;
        layout.Tile = 16;
        WriteJpegTiff(path, layout, 1, false, 0, true);
    });
    AddPicture("tiff_jpeg_cmyk_8192x4096_planes_of_16x16_tiles.tif", [](const std::string& path) {
        TTiffLayout layout {8192, 4096, 4, 5};
        layout.Planar = 2;
        layout.Tile = 16;
        WriteJpegTiff(path, layout, 1, false, 0, true);
    });
    // Each tile is decoded whole: 2 GiB decoded for one column of pixels.
    AddPicture("tiff_deflate_grey_1x32767_in_65536x16_tiles_on_one_stream.tif", [](const std::string& path) {
        TTiffLayout layout {1, 32767, 1, 1, 8};
        layout.Tile = 65536;
        layout.TileLength = 16;
        dcs::testing::TiffOfSharedPieces(layout, DeflatedZeros(size_t(65536) * 16)).Write(path);
    });
    // Each strip is read again for every strip that points at it: 256 MiB of empty
    // blocks is as much as the decoders may read, 512 MiB is refused.
    for (const uint32_t strips : {256u, 512u})
        AddPicture("tiff_deflate_grey_1024x" + std::to_string(strips) + "_strips_on_one_1MiB_stream_of_empty_blocks.tif",
                   [strips](const std::string& path) {
                       TTiffLayout layout {1024, strips, 1, 1, 8};
                       layout.Rows = 1;
                       dcs::testing::TiffOfSharedPieces(layout, DeflatedZerosBehindEmptyBlocks(1024, 1, (1u << 20) - 1024))
                           .Write(path);
                   });
    // 123 bytes whose tables libtiff would keep at 8 bytes a strip each: 16 MiB and more.
    AddPicture("tiff_1_wide_naming_2^20+1_strips.tif", [] { return dcs::testing::TiffNamingStrips((1u << 20) + 1); });
    // Honest layouts no test of the weighing held before: taller than wide, in planes,
    // one strip without its byte count over 16 MiB, and JPEG in strips as libtiff writes
    // it.
    AddPicture("tiff_grey_2048x16384_strip_a_row.tif", [](const std::string& path) {
        TTiffLayout layout {2048, 16384};
        layout.Rows = 1;
        dcs::testing::UncompressedTiff(layout).Write(path);
    });
    AddPicture("tiff_rgb_8192x4096_planes_strip_a_row_a_plane.tif", [](const std::string& path) {
        TTiffLayout layout {8192, 4096, 3, 2};
        layout.Planar = 2;
        layout.Rows = 1;
        dcs::testing::UncompressedTiff(layout).Write(path);
    });
    AddPicture("tiff_grey_5000x4000_one_strip_without_byte_count.tif", [](const std::string& path) {
        dcs::testing::UncompressedTiff(TTiffLayout {5000, 4000}, false).Write(path);
    });
    AddPicture("tiff_jpeg_ycbcr_8192x4096_strips_of_16_rows.tif", [] {
        std::mt19937 rng(5);
        return dcs::testing::LibtiffPicture(
            8192, 4096, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 16,
            [](TIFF* tif) {
                TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
                TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            },
            [&](int y, uint8_t* row) {
                for (int x = 0; x < 8192; ++x) {
                    const uint32_t n = rng() & 0x0F;
                    row[x * 3] = uint8_t(x / 32 + n);
                    row[x * 3 + 1] = uint8_t(y / 16 + n);
                    row[x * 3 + 2] = uint8_t((x + y) / 64 + n);
                }
            });
    });
}

// Legal JPEGs of much coded data: noise at quality 100 in 32 scans of 2^25 pixels took 4 to
// 11 times the largest real picture (17.7 s arithmetic-coded, 7.2 s in Huffman, 6.7 s in
// grey, against 1.58 s), and so did the same as a TIFF's JPEG strip. Coefficients written
// directly reach what noise cannot: the largest in every block, and refinements that
// decide every coefficient again from almost no bytes. A camera's picture and a
// progressive photograph still load.
void AddJpegWorkPictures()
{
    using dcs::testing::TTiffLayout;
    AddPicture("jpeg_noise_q100_rgb_8192x4096_32_scans_arithmetic.jpg", [] { return NoiseRgb(true); });
    AddPicture("jpeg_noise_q100_rgb_8192x4096_32_scans_huffman.jpg", [] { return NoiseRgb(false); });
    AddPicture("jpeg_noise_q100_grey_32767x1024_32_scans_arithmetic.jpg", [] { return NoiseGrey(); });
    auto strip = [](TTiffLayout layout, const std::vector<uint8_t>& stream, const std::string& path) {
        layout.Compression = COMPRESSION_JPEG;
        dcs::testing::TiffOfSharedPieces(layout, stream).Write(path);
    };
    AddPicture("tiff_jpeg_noise_q100_rgb_8192x4096_32_scans_arithmetic.tif", [=](const std::string& path) {
        strip({8192, 4096, 3, PHOTOMETRIC_RGB}, NoiseRgb(true), path);
    });
    AddPicture("tiff_jpeg_noise_q100_rgb_8192x4096_32_scans_huffman.tif", [=](const std::string& path) {
        strip({8192, 4096, 3, PHOTOMETRIC_RGB}, NoiseRgb(false), path);
    });
    AddPicture("tiff_jpeg_noise_q100_grey_32767x1024_32_scans_arithmetic.tif", [=](const std::string& path) {
        strip({32767, 1024}, NoiseGrey(), path);
    });
    // Eight strips, each a stream of noise an eighth of the picture high: each within the
    // work a picture may take, all together not.
    AddPicture("tiff_jpeg_noise_q100_rgb_8192x4096_8_strips_huffman.tif", [](const std::string& path) {
        const std::vector<std::vector<uint8_t>> strips(8, NoiseJpeg(8192, 512, 3, false));
        TTiffLayout layout {8192, 4096, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG};
        layout.Rows = 512;
        dcs::testing::TiffOfPieces(layout, strips).Write(path);
    });
    // The most of each that loaded at the first weights (the arithmetic-coded ones are
    // refused now).
    AddPicture("jpeg_noise_q100_rgb_8192x1536_32_scans_huffman.jpg", [] { return NoiseJpeg(8192, 1536, 3, false); });
    AddPicture("jpeg_noise_q100_rgb_4096x1280_32_scans_arithmetic.jpg", [] { return NoiseJpeg(4096, 1280, 3, true); });
    AddPicture("jpeg_arithmetic_rgb_4096x1536_every_coefficient_16383.jpg",
               [] { return ArithmeticCoefficients(4096, 1536, {}, [](int k) { return k ? 16383 : 0; }); });
    AddPicture("jpeg_arithmetic_rgb_4096x2048_32_scans_refining_every_coefficient.jpg",
               [] { return RefinedEverywhere(4096, 2048); });
    AddPicture("jpeg_arithmetic_rgb_8192x4096_32_scans_refining_every_coefficient.jpg",
               [] { return RefinedEverywhere(8192, 4096); });
    AddPicture("jpeg_camera_q95_420_8192x4096.jpg", [] { return CameraJpeg(false); });
    AddPicture("jpeg_camera_q95_420_8192x4096_progressive.jpg", [] { return CameraJpeg(true); });
    // Arithmetic-coded bytes were weighed at 400 and a stream's scans at nothing of their
    // own: arithmetic-coded noise at the bound took 3.1 times the largest real picture,
    // and tiles of 16 by 16 on a 99-scan piece and on a piece of noise 3.8 to 4.1 times.
    // The most of each that loads now, beside the honest photographs that weigh the most
    // (the tiles' markers, weighed since, take a tenth and a sixteenth of them off).
    AddPicture("jpeg_noise_q100_rgb_2048x896_32_scans_arithmetic.jpg", [] { return NoiseJpeg(2048, 896, 3, true); });
    AddPicture("jpeg_noise_q100_rgb_2048x896_arithmetic.jpg", [] { return SequentialNoiseJpeg(2048, 896, true); });
    AddPicture("jpeg_arithmetic_rgb_2048x1024_every_coefficient_16383.jpg",
               [] { return ArithmeticCoefficients(2048, 1024, {}, [](int k) { return k ? 16383 : 0; }); });
    AddPicture("tiff_jpeg_grey_2048x1152_16x16_tiles_on_one_99_scan_stream.tif", [](const std::string& path) {
        TTiffLayout layout {2048, 1152};
        layout.Tile = 16;
        WriteJpegTiff(path, layout, 99, true);
    });
    AddPicture("tiff_jpeg_grey_2048x1200_16x16_tiles_on_a_99_scan_stream_and_on_noise_in_turn.tif", [] {
        TTiffLayout layout {2048, 1200, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG};
        layout.Tile = 16;
        return TiffOfPiecesInTurn(layout, {dcs::testing::TiffJpegStream(16, 16, 1, 99, true), NoiseJpeg(16, 16, 1, true)});
    });
    AddPicture("jpeg_photo_q100_444_8192x4096.jpg",
               [] { return dcs::testing::PhotoJpeg({.Width = 8192, .Height = 4096, .Quality = 100}); });
    AddPicture("jpeg_photo_q100_444_8192x4096_progressive.jpg", [] {
        return dcs::testing::PhotoJpeg({.Width = 8192, .Height = 4096, .Quality = 100, .Progressive = true});
    });
    AddPicture("jpeg_photo_cmyk_q90_8192x4096.jpg",
               [] { return dcs::testing::PhotoJpeg({.Width = 8192, .Height = 4096, .Components = 4}); });
    // Every coded byte weighed 144, in a sequential scan as in a progressive one, where a
    // sequential scan's cost 4.6 ns (noise) to 19 ns (the shortest symbols) and a
    // refinement's up to 52: a 33 MP photograph at quality 100 without subsampling, its
    // sensor noise apart in each channel (60 MB), and a 24 MP CMYK one were refused,
    // though they cost 0.7 to 0.8 times the largest real picture. Each kind of scan is
    // weighed at its own cost now, and the costliest of each that loads is here: small
    // random coefficients in a sequential scan, in one progressive pass and refined once.
    // The same photograph in progressive scans costs 1.8 times and is refused.
    AddPicture("jpeg_photo_q100_444_7008x4672_noise_per_channel.jpg", [] {
        return dcs::testing::PhotoJpeg(
            {.Width = 7008, .Height = 4672, .Quality = 100, .PerChannel = true, .Noise = 16, .Seed = 1});
    });
    AddPicture("jpeg_photo_cmyk_q100_6000x4000_noise_per_channel.jpg", [] {
        return dcs::testing::PhotoJpeg(
            {.Width = 6000, .Height = 4000, .Components = 4, .Quality = 100, .PerChannel = true, .Seed = 2});
    });
    AddPicture("jpeg_photo_q100_444_7008x4672_progressive_noise_per_channel.jpg", [] {
        return dcs::testing::PhotoJpeg({.Width = 7008,
                                        .Height = 4672,
                                        .Quality = 100,
                                        .Progressive = true,
                                        .PerChannel = true,
                                        .Noise = 8,
                                        .Seed = 1});
    });
    AddPicture("jpeg_small_random_coefficients_8192x4096_sequential.jpg",
               [] { return SmallRandomCoefficients(8192, 4096, "sequential"); });
    AddPicture("jpeg_small_random_coefficients_8192x4096_progressive.jpg",
               [] { return SmallRandomCoefficients(8192, 4096, "first"); });
    AddPicture("jpeg_small_random_coefficients_8192x3200_progressive_refined.jpg",
               [] { return SmallRandomCoefficients(8192, 3200, "refined"); });
}

// A PNG of `w` by `h` of `depth`-bit samples (8 or 16), `channels` of them (3 RGB, 4
// RGBA), as libpng writes it: interlaced or not, each row under `filters` at zlib level
// `level`; `fill` writes each row's samples, high bytes first.
std::vector<uint8_t> PngOf(uint32_t w, uint32_t h, int depth, int channels, bool interlaced, int filters, int level,
                           const std::function<void(uint32_t y, uint8_t* row)>& fill)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, w, h, depth, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, filters);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    const size_t rowBytes = size_t(w) * size_t(channels) * size_t(depth / 8);
    std::vector<uint8_t> rows(rowBytes * h);
    std::vector<png_bytep> at(h);
    for (uint32_t y = 0; y < h; ++y) {
        at[y] = rows.data() + rowBytes * y;
        fill(y, at[y]);
    }
    png_write_image(png, at.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 16-bit samples of noise, or of a photograph: a gradient under 8 bits of noise apart in
// each channel.
std::function<void(uint32_t, uint8_t*)> NoiseRows(size_t rowBytes)
{
    auto rng = std::make_shared<std::mt19937>(5);
    return [=](uint32_t, uint8_t* row) {
        for (size_t x = 0; x < rowBytes; ++x)
            row[x] = uint8_t((*rng)());
    };
}

std::function<void(uint32_t, uint8_t*)> PhotoRows(uint32_t w, int channels)
{
    auto rng = std::make_shared<std::mt19937>(7);
    return [=](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint32_t v = x * 8 + y * 4 + uint32_t(c) * 5000 + ((*rng)() & 0xFF);
                row[(x * uint32_t(channels) + uint32_t(c)) * 2] = uint8_t(v >> 8);
                row[(x * uint32_t(channels) + uint32_t(c)) * 2 + 1] = uint8_t(v);
            }
    };
}

// Bytes whose Paeth differences from the bytes before and above (`pixelBytes` on) are
// random below 16: under Paeth each is a short Huffman code or part of a short match,
// and the filter's choice among its three neighbours falls at random.
std::function<void(uint32_t, uint8_t*)> SmallPaethDifferenceRows(size_t rowBytes, size_t pixelBytes)
{
    auto rng = std::make_shared<std::mt19937>(3);
    auto above = std::make_shared<std::vector<uint8_t>>(rowBytes, 0);
    return [=](uint32_t, uint8_t* row) {
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= pixelBytes ? row[i - pixelBytes] : 0, b = (*above)[i];
            const int c = i >= pixelBytes ? (*above)[i - pixelBytes] : 0;
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = uint8_t(predicted + int((*rng)() % 16));
        }
        std::copy(row, row + rowBytes, above->begin());
    };
}

// Random values below 16 in every byte, over a gradient or not: small differences in
// each pass of an interlaced picture too.
std::function<void(uint32_t, uint8_t*)> SmallNoiseRows(size_t rowBytes, bool gradient)
{
    auto rng = std::make_shared<std::mt19937>(4);
    return [=](uint32_t y, uint8_t* row) {
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = uint8_t((gradient ? i / 16 + y / 8 : 0) + (*rng)() % 16);
    };
}

// A TIFF of `w` by `h` of `bits`-bit samples (8 or 16), `samples` of them (4: RGBA), as
// libtiff writes it in strips of 16 rows in the compression given, under the horizontal
// predictor.
std::vector<uint8_t> TiffOf(uint32_t w, uint32_t h, int bits, uint16_t samples, uint16_t compression,
                            const std::function<void(uint32_t y, uint8_t* row)>& fill)
{
    return dcs::testing::LibtiffPicture(
        w, h, samples, PHOTOMETRIC_RGB, compression, 16,
        [&](TIFF* tif) {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
            TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
            if (samples == 4) {
                const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
                TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &alpha);
            }
        },
        [&](int y, uint8_t* row) { fill(uint32_t(y), row); });
}

// 16-bit samples whose high bytes are a gradient and low bytes noise: what compresses to
// about three quarters, as 16-bit scans and renders do.
std::function<void(uint32_t, uint8_t*)> HalfNoiseRows(size_t samplesPerRow)
{
    auto rng = std::make_shared<std::mt19937>(5);
    return [=](uint32_t y, uint8_t* row) {
        for (size_t x = 0; x < samplesPerRow; ++x) {
            row[2 * x] = uint8_t(x / 64 + y / 32);
            row[2 * x + 1] = uint8_t((*rng)());
        }
    };
}

// PNGs were held only by their pixels and bytes, TIFFs by 1 GiB decoded: 16-bit RGBA
// interlaced under Paeth took 2.33 times the largest real picture, 16-bit RGBA in LZW
// under the predictor 1.96 times. Their rows, pixels and pieces are weighed now, and each
// such shape at 2^25 pixels is refused. A PNG row byte was then weighed as noise under
// Paeth costs (stored blocks, which inflate by copying): small Paeth differences, whose
// every byte is inflated from a short code, cost twice that, and 8-bit RGBA of them of
// 2^25 pixels took 2.0 to 2.4 times the largest real picture, a 16-bit RGB photograph of
// 33 MP 1.9 times; a 16-bit RGBA photograph in LZW costs more a byte than the noise
// that set the TIFF weights. The most of each shape that loads now is here (a row fewer
// since libpng's chunks of 8 KiB are weighed), beside the honest 16-bit photographs that
// do (15 MP in PNG, 33 MP in TIFF), and 8-bit RGBA in Deflate, which is read a row at a
// time and costs more than it weighs.
void AddPngAndTiffWorkPictures()
{
    AddPicture("png_16bit_rgba_interlaced_paeth_noise_8192x4080.png",
               [] { return PngOf(8192, 4080, 16, 4, true, PNG_FILTER_PAETH, 1, NoiseRows(8192 * 8)); });
    AddPicture("png_16bit_rgba_interlaced_paeth_noise_8192x1320.png",
               [] { return PngOf(8192, 1320, 16, 4, true, PNG_FILTER_PAETH, 1, NoiseRows(8192 * 8)); });
    AddPicture("png_16bit_rgba_paeth_noise_8192x1394.png",
               [] { return PngOf(8192, 1394, 16, 4, false, PNG_FILTER_PAETH, 1, NoiseRows(8192 * 8)); });
    AddPicture("png_8bit_rgba_paeth_small_differences_8192x4096.png", [] {
        return PngOf(8192, 4096, 8, 4, false, PNG_FILTER_PAETH, 6, SmallPaethDifferenceRows(8192 * 4, 4));
    });
    AddPicture("png_8bit_rgba_paeth_small_differences_8192x2660.png", [] {
        return PngOf(8192, 2660, 8, 4, false, PNG_FILTER_PAETH, 6, SmallPaethDifferenceRows(8192 * 4, 4));
    });
    AddPicture("png_8bit_rgba_interlaced_paeth_small_noise_8192x2401.png",
               [] { return PngOf(8192, 2401, 8, 4, true, PNG_FILTER_PAETH, 6, SmallNoiseRows(8192 * 4, true)); });
    AddPicture("png_16bit_rgb_paeth_small_differences_8192x1914.png", [] {
        return PngOf(8192, 1914, 16, 3, false, PNG_FILTER_PAETH, 6, SmallPaethDifferenceRows(8192 * 6, 6));
    });
    AddPicture("png_16bit_rgb_photo_7008x4672.png",
               [] { return PngOf(7008, 4672, 16, 3, false, PNG_ALL_FILTERS, 6, PhotoRows(7008, 3)); });
    AddPicture("png_16bit_rgb_photo_4800x3200.png",
               [] { return PngOf(4800, 3200, 16, 3, false, PNG_ALL_FILTERS, 6, PhotoRows(4800, 3)); });
    AddPicture("tiff_16bit_rgba_lzw_predictor_8192x4096.tif",
               [] { return TiffOf(8192, 4096, 16, 4, COMPRESSION_LZW, HalfNoiseRows(8192 * 4)); });
    AddPicture("tiff_16bit_rgba_lzw_predictor_8192x3328.tif",
               [] { return TiffOf(8192, 3328, 16, 4, COMPRESSION_LZW, HalfNoiseRows(8192 * 4)); });
    AddPicture("tiff_16bit_rgba_lzw_predictor_photo_8192x3312.tif",
               [] { return TiffOf(8192, 3312, 16, 4, COMPRESSION_LZW, PhotoRows(8192, 4)); });
    AddPicture("tiff_16bit_rgb_deflate_predictor_photo_7008x4672.tif",
               [] { return TiffOf(7008, 4672, 16, 3, COMPRESSION_ADOBE_DEFLATE, PhotoRows(7008, 3)); });
    AddPicture("tiff_8bit_rgba_deflate_predictor_small_noise_8192x4096.tif",
               [] { return TiffOf(8192, 4096, 8, 4, COMPRESSION_ADOBE_DEFLATE, SmallNoiseRows(8192 * 4, false)); });
}

// An LZW coder as GIF writers have one: the longest string its table holds, then a new
// entry of that string and the next index; a clear code once the table is full.
std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& indices, int minCodeSize)
{
    dcs::testing::TGifCodes codes(minCodeSize);
    const int first = (1 << minCodeSize) + 2;
    // The entry of a string and an index after it, valid in the table's generation.
    std::vector<uint16_t> entry(size_t(4096) << 8), generation(size_t(4096) << 8);
    uint16_t now = 1;
    int next = first, string = -1;
    for (const uint8_t index : indices) {
        const size_t at = size_t(string) << 8 | index;
        if (string < 0) {
            string = index;
        } else if (generation[at] == now) {
            string = entry[at];
        } else {
            codes.Code(string);
            if (next < 4096) {
                entry[at] = uint16_t(next++);
                generation[at] = now;
            } else {
                codes.Clear();
                ++now;
                next = first;
            }
            string = index;
        }
    }
    codes.Code(string);
    return codes.Bytes();
}

// One frame of `w` by `h` whose codes are `clearBytes` of clear codes and then a run of
// zeros that fills it.
dcs::testing::TGifFrame GifAfterClearCodes(uint16_t w, uint16_t h, size_t clearBytes)
{
    dcs::testing::TGifCodes run(2);
    dcs::testing::GifRunOfZeros(run, uint64_t(w) * h);
    dcs::testing::TGifFrame frame {w, h, false, 2, dcs::testing::GifClearCodes(clearBytes)};
    const std::vector<uint8_t> bytes = run.Bytes();
    frame.Lzw.insert(frame.Lzw.end(), bytes.begin(), bytes.end());
    return frame;
}

// One frame of `w` by `h` in the shortest codes that yield pixels: a clear code and two
// random indices, again and again, each code of 3 bits.
dcs::testing::TGifFrame GifOfShortestCodes(uint16_t w, uint16_t h, bool interlaced, size_t subBlock = 255)
{
    dcs::testing::TGifCodes codes(2);
    std::mt19937 rng(3);
    while (codes.Written < uint64_t(w) * h) {
        codes.Clear();
        codes.Code(int(rng() % 4));
        codes.Code(int(rng() % 4));
    }
    return {w, h, interlaced, 2, codes.Bytes(), subBlock};
}

// One frame of `w` by `h` of noise in 256 colours, as a writer codes it.
dcs::testing::TGifFrame GifOfNoise(uint16_t w, uint16_t h, bool interlaced)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> indices(size_t(w) * h);
    for (uint8_t& i : indices)
        i = uint8_t(rng());
    return {w, h, interlaced, 8, GifLzw(indices, 8)};
}

// `copies` of the extension block given before the frame.
std::vector<uint8_t> GifBehind(const std::vector<uint8_t>& block, size_t copies, const dcs::testing::TGifFrame& frame)
{
    return dcs::testing::GifOf({frame}, dcs::testing::WithCopiesAt({}, 0, block, copies));
}

// The GIF shapes: LZW codes that yield nothing or the fewest pixels a bit, interlaced,
// many frames, and extension blocks and sub-blocks as many as 16 MiB beside the pixels
// hold, beside honest noise in 256 colours. A GIF's codes were weighed at nothing, copied
// whole and walked twice: 250 MB of clear codes before an 8192 by 4096 frame took 2.8 to
// 3.5 times the largest real picture and 384 MB beside its file.
void AddGifPictures()
{
    using dcs::testing::GifOf;
    constexpr size_t kBeside = (size_t(16) << 20) - (size_t(64) << 10);
    AddPicture("gif_8192x4096_after_250MB_of_clear_codes.gif",
               [] { return GifOf({GifAfterClearCodes(8192, 4096, 250'000'000)}); });
    // The most clear codes that load before a frame of 2^25 pixels.
    AddPicture("gif_8192x4096_after_104.6MB_of_clear_codes.gif",
               [] { return GifOf({GifAfterClearCodes(8192, 4096, 104'600'000)}); });
    AddPicture("gif_8192x4096_shortest_codes.gif", [] { return GifOf({GifOfShortestCodes(8192, 4096, false)}); });
    AddPicture("gif_8192x4096_shortest_codes_interlaced.gif",
               [] { return GifOf({GifOfShortestCodes(8192, 4096, true)}); });
    AddPicture("gif_8192x4096_noise.gif", [] { return GifOf({GifOfNoise(8192, 4096, false)}); });
    AddPicture("gif_8192x4096_noise_interlaced.gif", [] { return GifOf({GifOfNoise(8192, 4096, true)}); });
    AddPicture("gif_8192x4096_1000_frames.gif",
               [] { return GifOf(std::vector<dcs::testing::TGifFrame>(1000, GifAfterClearCodes(8192, 4096, 0))); });
    // Empty comments, comments of one-byte sub-blocks, graphic controls, and LZW codes in
    // sub-blocks of a byte, each up to 16 MiB beside the pixels.
    AddPicture("gif_8192x4096_after_5.6M_empty_comments.gif", [] {
        return GifBehind({0x21, 0xFE, 0}, kBeside / 3, GifAfterClearCodes(8192, 4096, 0));
    });
    AddPicture("gif_8192x4096_after_a_comment_of_8.4M_sub-blocks.gif", [] {
        std::vector<uint8_t> comment = dcs::testing::WithCopiesAt({0x21, 0xFE, 0}, 2, {1, 'x'}, kBeside / 2);
        return GifBehind(comment, 1, GifAfterClearCodes(8192, 4096, 0));
    });
    AddPicture("gif_8192x4096_after_2.1M_graphic_controls.gif", [] {
        return GifBehind({0x21, 0xF9, 4, 1, 0, 0, 0, 0}, kBeside / 8, GifAfterClearCodes(8192, 4096, 0));
    });
    AddPicture("gif_8192x3200_shortest_codes_in_sub-blocks_of_a_byte.gif",
               [] { return GifOf({GifOfShortestCodes(8192, 3200, false, 1)}); });
    // A screen about a frame of a row, and a frame all of its transparent index.
    AddPicture("gif_8192x4096_screen_about_an_8192x1_frame.gif",
               [] { return GifOf({GifAfterClearCodes(8192, 1, 3000)}, {}, 8192, 4096); });
    AddPicture("gif_8192x4096_transparent.gif", [] {
        return GifOf({GifAfterClearCodes(8192, 4096, 0)}, {0x21, 0xF9, 4, 1, 0, 0, 0, 0});
    });
}

// The JPEG markers, PNG chunks and TIFF fields each kind of file may hold as many of as
// 16 MiB beside the pixels allow, before a small picture and before the costliest of
// their kind that load. Their number was weighed at nothing: 4.2 million 4-byte comments
// added 0.3 to 0.4 of the largest real picture to a JPEG's load.
void AddSegmentPictures()
{
    using dcs::testing::WithCopiesAt;
    constexpr size_t kBeside = (size_t(16) << 20) - (size_t(64) << 10);
    static const std::vector<uint8_t> smallJpeg = SmallPicture(EncoderClsidJPEG);
    auto jpegBehind = [](const std::string& name, const std::vector<uint8_t>& marker,
                         std::function<std::vector<uint8_t>()> jpeg) {
        AddPicture(name, [=] { return WithCopiesAt(jpeg(), 2, marker, kBeside / marker.size()); });
    };
    static const std::vector<uint8_t> comment = {0xFF, 0xFE, 0, 2};
    jpegBehind("jpeg_64x64_after_4.2M_comments.jpg", comment, [] { return smallJpeg; });
    auto photo = [] {
        return dcs::testing::PhotoJpeg({.Width = 8192, .Height = 4096, .Quality = 100, .Progressive = true});
    };
    auto refined = [] { return SmallRandomCoefficients(8192, 3200, "refined"); };
    jpegBehind("jpeg_photo_q100_444_8192x4096_progressive_after_4.2M_comments.jpg", comment, photo);
    jpegBehind("jpeg_small_random_coefficients_8192x3200_progressive_refined_after_4.2M_comments.jpg", comment,
               refined);
    // The most comments each loads behind.
    AddPicture("jpeg_photo_q100_444_8192x4096_progressive_after_1.1M_comments.jpg",
               [=] { return WithCopiesAt(photo(), 2, comment, 1'100'000); });
    AddPicture("jpeg_small_random_coefficients_8192x3200_progressive_refined_after_0.9M_comments.jpg",
               [=] { return WithCopiesAt(refined(), 2, comment, 900'000); });
    std::vector<uint8_t> jfif = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    jpegBehind("jpeg_64x64_after_930K_JFIF_headers.jpg", jfif, [] { return smallJpeg; });
    std::vector<uint8_t> adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1};
    jpegBehind("jpeg_64x64_after_1M_Adobe_markers.jpg", adobe, [] { return smallJpeg; });
    std::vector<uint8_t> quantisation = {0xFF, 0xDB, 0, 67, 0};
    quantisation.resize(quantisation.size() + 64, 1);
    jpegBehind("jpeg_64x64_after_242K_quantisation_tables.jpg", quantisation, [] { return smallJpeg; });
    std::vector<uint8_t> huffman = {0xFF, 0xC4, 0, 20, 0x10, 1};
    huffman.resize(huffman.size() + 15, 0);
    huffman.push_back(0);
    jpegBehind("jpeg_64x64_after_760K_huffman_tables.jpg", huffman, [] { return smallJpeg; });
    jpegBehind("jpeg_64x64_after_2.8M_restart_intervals.jpg", {0xFF, 0xDD, 0, 4, 0, 0}, [] { return smallJpeg; });
    jpegBehind("jpeg_64x64_after_16MiB_of_fill_bytes.jpg", std::vector<uint8_t>(1, 0xFF), [] { return smallJpeg; });
    AddPicture("jpeg_grey_8192x4096_restart_every_block.jpg", [] {
        return dcs::testing::CompressJpeg(
            8192, 4096, 1, JCS_GRAYSCALE, [](jpeg_compress_struct& c) { c.restart_interval = 1; },
            [](int, uint8_t* row) { std::memset(row, 128, 8192); });
    });

    static const std::vector<uint8_t> smallPng = SmallPicture(EncoderClsidPNG);
    auto pngBehind = [](const std::string& name, const char* type, const std::vector<uint8_t>& body,
                        std::function<std::vector<uint8_t>()> png) {
        AddPicture(name, [=] {
            std::vector<uint8_t> chunk;
            dcs::testing::PutPngChunk(chunk, type, body);
            return dcs::testing::PngWithChunks(png(), chunk, kBeside / chunk.size());
        });
    };
    pngBehind("png_64x64_after_1.4M_empty_data_chunks.png", "IDAT", {}, [] { return dcs::testing::WhitePng(64, 64); });
    pngBehind("png_64x64_after_1.4M_empty_private_chunks.png", "prVt", {}, [] { return smallPng; });
    pngBehind("png_64x64_after_800K_resolutions.png", "pHYs", {0, 0, 0, 1, 0, 0, 0, 1, 0}, [] { return smallPng; });
    pngBehind("png_64x64_after_930K_transparencies.png", "tRNS", {0, 1, 0, 2, 0, 3}, [] { return smallPng; });
    pngBehind("png_8bit_rgba_paeth_small_differences_8192x2660_after_1.4M_empty_data_chunks.png", "IDAT", {}, [] {
        return PngOf(8192, 2660, 8, 4, false, PNG_FILTER_PAETH, 6, SmallPaethDifferenceRows(8192 * 4, 4));
    });
    // The rows' data in chunks of a byte each, as many as 16 MiB of framing allows.
    AddPicture("png_8bit_rgb_noise_1024x400_in_1.2M_data_chunks_of_a_byte.png", [] {
        const std::vector<uint8_t> png = PngOf(1024, 400, 8, 3, false, PNG_FILTER_NONE, 0, NoiseRows(1024 * 3));
        std::vector<uint8_t> v(png.begin(), png.begin() + 33), data;
        for (size_t at = 33; at + 12 <= png.size();) {
            const size_t length =
                size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
            if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
                data.insert(data.end(), png.begin() + ptrdiff_t(at + 8), png.begin() + ptrdiff_t(at + 8 + length));
            at += 12 + length;
        }
        for (const uint8_t byte : data)
            dcs::testing::PutPngChunk(v, "IDAT", {byte});
        dcs::testing::PutPngChunk(v, "IEND", {});
        return v;
    });

    AddPicture("png_64x64_after_a_16MiB_private_chunk.png", [] {
        std::vector<uint8_t> chunk;
        dcs::testing::PutPngChunk(chunk, "prVt", std::vector<uint8_t>(kBeside));
        return dcs::testing::PngWithChunks(dcs::testing::WhitePng(64, 64), chunk, 1);
    });

    // Fields of private tags, each its own (libtiff makes a description of each it does not
    // know and sorts them all again), and one tag it knows over and over: libtiff reads at
    // most 4096 fields. Then a private field's value of 15 MiB, and JPEG tables of 4
    // million comments.
    AddPicture("tiff_64x64_4087_private_fields.tif", [] {
        return dcs::testing::TiffWithFields(4087, [](uint32_t i) {
            return dcs::testing::TTiffField {uint16_t(60000 + i), 3, 1, i};
        });
    });
    AddPicture("tiff_64x64_4087_software_fields.tif", [] {
        return dcs::testing::TiffWithFields(4087, [](uint32_t) {
            return dcs::testing::TTiffField {305, 2, 4, 0x00636261};
        });
    });
    AddPicture("tiff_64x64_a_15MiB_private_field.tif",
               [](const std::string& path) { dcs::testing::TiffWithTagsOnOneBlob(1, 15u << 20).Write(path); });
    AddPicture("tiff_jpeg_64x64_tables_of_4M_comments.tif", [](const std::string& path) {
        dcs::testing::TTiffLayout layout {64, 64, 1, 1, COMPRESSION_JPEG};
        const std::vector<uint8_t> stream = dcs::testing::TiffJpegStream(64, 64, 1, 1, false, &layout.JpegTables);
        layout.JpegTables = WithCopiesAt(layout.JpegTables, 2, comment, 4'000'000);
        dcs::testing::TiffOfSharedPieces(layout, stream).Write(path);
    });
}

// Run-length bitmaps whose runs cost without filling pixels: runs past the end of their
// row, and moves of nothing. Their bytes were weighed at nothing, and each pixel of a run
// past its row was passed over one at a time: 250 MB of such runs took 1.98 times the
// largest real picture, of moves 1.28 times. 250 MB of each are refused now, and the most
// that load are here.
void AddBitmapRunPictures()
{
    auto runs = [](const std::vector<uint8_t>& run, size_t bytes) {
        std::vector<uint8_t> v = dcs::testing::WithCopiesAt({0, 1}, 0, run, bytes / run.size());
        return dcs::testing::hostile_detail::RleBitmapFile(8192, 4096, v);
    };
    AddPicture("rle8_8192x4096_250MB_of_runs_past_the_first_row.bmp", [=] { return runs({255, 0}, 250'000'000); });
    AddPicture("rle8_8192x4096_250MB_of_moves_of_nothing.bmp", [=] { return runs({0, 2, 0, 0}, 250'000'000); });
    AddPicture("rle8_8192x4096_197MB_of_runs_past_the_first_row.bmp", [=] { return runs({255, 0}, 197'000'000); });
    AddPicture("rle8_8192x4096_197MB_of_moves_of_nothing.bmp", [=] { return runs({0, 2, 0, 0}, 197'000'000); });
}

void RegisterPictureFiles()
{
    using namespace dcs::testing;
    // The fuzz target's hostile seeds: among them 9 KB of 500 scans over 32767 by 1024
    // pixels, which took 9 s to decode, and a 2 KB GIF padded by comments into a 128 MiB
    // picture.
    for (const auto& e : fs::directory_iterator(fs::path(DCS_FUZZ_CORPUS) / "image_decode"))
        if (e.path().filename().string().rfind("hostile_", 0) == 0) {
            const fs::path seed = e.path();
            AddPicture(seed.filename().string(), [seed] { return FileBytes(seed); });
        }
    AddPicture("rle8_8192x4096.bmp", [] { return RleBitmap(8192, 4096); });
    // The largest real picture, the measure of the rest: 0.9 s and 336 MB on a quiet
    // machine.
    AddPicture(kLargestReal, LargestProgressiveJpeg);
    // A large honest picture cut short is refused once its decode finds the end: it costs
    // what its decode did up to there (0.53 to 0.57 s and 207 to 345 MB once).
    AddPicture("jpeg_progressive_444_8192x4096_cut_at_half.jpg", [] {
        std::vector<uint8_t> bytes = LargestProgressiveJpeg();
        bytes.resize(bytes.size() / 2);
        return bytes;
    });
    AddPicture("png_8192x4096_cut_at_half.png", [] {
        std::vector<uint8_t> bytes = WhitePng(8192, 4096);
        bytes.resize(bytes.size() / 2);
        return bytes;
    });
    // 2 KB of padding the decoder never uses paid for 2^25 pixels (128 MiB) in each of
    // these, and so did 32767 strips on the same 16 bytes of a TIFF.
    AddPicture("gif_8192x4096_1x1_frame_2KB_unread_lzw.gif", [] { return GifOfOnePixelFrame(8192, 4096, 2048); });
    AddPicture("rle8_8192x4096_ended_then_2KB.bmp", [] { return RleBitmapEndingAtOnce(8192, 4096, 2048); });
    AddPicture("jpeg_8192x4096_2KB_after_scan.jpg", [] { return ArithmeticJpeg(8192, 4096, 1, 1, 2048); });
    AddPicture("tiff_1024x32767_strips_on_16_bytes.tif", [] { return TiffOfStrips(1024, 32767, TTiffStrips::Shared); });
    // 2.7 KB that took 395 MB.
    AddPicture("jpeg_cmyk_progressive_32767x1000_32_scans.jpg", [] { return ArithmeticJpeg(32767, 1000, 4, 32, 64); });
    // 1.9 s and 519 MB.
    AddPicture("png_8192x4096_after_20.8M_empty_IDAT.png",
               [](const std::string& path) { WriteEmptyChunksPng(path, false); });
    // The JPEG took 501 MB, read whole.
    AddPicture("jpeg_64x64_then_250MB.jpg",
               [](const std::string& path) { WriteWithTail(path, SmallPicture(EncoderClsidJPEG)); });
    AddPicture("png_64x64_then_250MB.png",
               [](const std::string& path) { WriteWithTail(path, SmallPicture(EncoderClsidPNG)); });
    AddPicture("tiff_64x64_then_250MB.tif",
               [](const std::string& path) { WriteWithTail(path, SmallPicture(EncoderClsidTIFF)); });
    AddPicture("tiff_64x64_strip_at_250MB.tif", [](const std::string& path) {
        WriteWithTail(path, TiffWithStripAt(64, 250'000'000 - 64 * 64));
    });
    // 40 text chunks took 7.3 s and 688 MB; 900 of them 59 s and all of a 3 GB cap.
    AddPicture("png_64x64_40_zTXt_to_16MiB.png", [] { return PngWithText("zTXt", 40); });
    AddPicture("png_64x64_40_iTXt_to_16MiB.png", [] { return PngWithText("iTXt", 40); });
    AddPicture("png_64x64_900_zTXt_to_16MiB.png", [] { return PngWithText("zTXt", 900); });
    AddPicture("ico_png_64x64_40_zTXt_to_16MiB.ico", [] { return IconOf(64, PngWithText("zTXt", 40)); });
    // 40 tags took 6.6 s and 646 MB, 400 of them all of 3 GB.
    AddPicture("tiff_64x64_40_tags_on_one_15MiB_blob.tif",
               [](const std::string& path) { TiffWithTagsOnOneBlob(40, 15u << 20).Write(path); });
    AddPicture("tiff_64x64_400_tags_on_one_15MiB_blob.tif",
               [](const std::string& path) { TiffWithTagsOnOneBlob(400, 15u << 20).Write(path); });
    // Its tables were read and held: 259 MB.
    AddPicture("tiff_64x64_tables_of_2^20-1_strips_of_239_bytes.tif",
               [](const std::string& path) { TiffWithLongStripTables((1u << 20) - 1, 239).Write(path); });
    // 501 MB.
    AddPicture("ico_png_64x64_beside_250MB_entry.ico", [](const std::string& path) {
        const std::vector<uint8_t> png = SmallPicture(EncoderClsidPNG);
        TSparseFile file;
        file.Put(0, IconDirectory({{64, uint32_t(png.size())}, {16, 250'000'000 - uint32_t(png.size()) - 38}}));
        file.Put(38, png);
        file.Size = 250'000'000;
        file.Write(path);
    });
    AddPicture("ico_png_8192x4096_after_20.8M_empty_IDAT.ico",
               [](const std::string& path) { WriteEmptyChunksPng(path, true); });
    // Read whole before it was found damaged.
    AddPicture("tiff_directory_past_250MB.tif", [](const std::string& path) {
        TSparseFile file;
        file.Put(0, TiffHeader(250'000'100));
        file.Size = 250'000'000;
        file.Write(path);
    });
    AddPicture("tiff_64x64_directory_at_250MB_BYTE_byte_count.tif",
               [](const std::string& path) { TiffWithDirectoryAtEnd(250'000'000, 1).Write(path); });
    // Read whole, as libtiff takes its strip to run to the file's end: 1.1 s and 251 MB,
    // where the largest real picture took 1.7 s and 348 MB, side by side on a busy machine.
    AddPicture("tiff_64x64_without_byte_counts_then_250MB.tif",
               [](const std::string& path) { TiffWithoutByteCounts(250'000'000).Write(path); });
    AddTiffPictures();
    AddJpegWorkPictures();
    AddPngAndTiffWorkPictures();
    AddGifPictures();
    AddSegmentPictures();
    AddBitmapRunPictures();
    // Honest kinds the weights refuse: an 8K display's screenshot in PNG, whose rows weigh
    // as the dearest rows do however flat, and an editor's 24 MP progressive export at
    // quality 100 of a photograph whose sensor noise is 16 levels apart in each channel
    // (of 8 levels it loads).
    AddPicture("png_8bit_rgb_screenshot_7680x4320.png", [] {
        return PngOf(7680, 4320, 8, 3, false, PNG_ALL_FILTERS, 6, [](uint32_t y, uint8_t* row) {
            for (uint32_t x = 0; x < 7680 * 3; ++x)
                row[x] = uint8_t((x / 192 + y / 48) % 7 * 36);
        });
    });
    for (const uint32_t noise : {8u, 16u})
        AddPicture("jpeg_photo_q100_444_6000x4000_progressive_noise_" + std::to_string(noise) + "_per_channel.jpg",
                   [noise] {
                       return PhotoJpeg({.Width = 6000,
                                         .Height = 4000,
                                         .Quality = 100,
                                         .Progressive = true,
                                         .PerChannel = true,
                                         .Noise = noise,
                                         .Seed = 1});
                   });
    // Honest pictures of 2^25 pixels.
    AddPicture("png_8192x4096.png", [] { return WhitePng(8192, 4096); });
    AddPicture("tiff_8192x4096_strip_a_row.tif", [] { return TiffOfStrips(8192, 4096, TTiffStrips::Distinct); });
    AddPicture("tiff_8192x4096_tiles_of_16.tif", [] { return TiledTiff(8192, 4096, 16); });
    for (const auto& p : Pictures())
        benchmark::RegisterBenchmark(("BM_PictureFile/" + p->Name).c_str(), BM_PictureFile, p.get())
            ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DecodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDirect)->Unit(benchmark::kMillisecond);

// Prints the table as usual, then the ratio of the decoder to its reference and the
// picture files whose one load passed the bound.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            FTimes[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (FTimes.count("BM_DecodeImage") && FTimes.count("BM_LibjpegDirect")) {
            auto [real, cpu] = FTimes["BM_DecodeImage"];
            auto [refReal, refCpu] = FTimes["BM_LibjpegDirect"];
            std::printf("JPEG of %zu bytes: DecodeImage / libjpeg direct = %.3f (real time), %.3f (CPU time)\n",
                        Jpeg().size(), real / refReal, cpu / refCpu);
        }
        if (Costs().empty())
            return;
        const auto largest = Costs().find(kLargestReal);
        const double pace = largest == Costs().end() ? 1 : largest->second.CpuSeconds / kLargestRealCpuSeconds;
        if (largest != Costs().end())
            std::printf("the largest real picture took %.2f s and %.0f MB in this run: CPU times are %.2f of "
                        "what they would be where it takes %.1f s\n",
                        largest->second.CpuSeconds, largest->second.BesideMegabytes, pace, kLargestRealCpuSeconds);
        if (largest != Costs().end())
            for (const auto& [name, cost] : Costs())
                std::printf("%-80s %6.2f s of CPU, %5.2f times the largest real picture's, %4.0f MB beside the file\n",
                            name.c_str(), cost.CpuSeconds, cost.CpuSeconds / largest->second.CpuSeconds,
                            cost.BesideMegabytes);
        int beyond = 0;
        for (const auto& [name, cost] : Costs())
            if (Beyond(cost, pace)) {
                std::printf("beyond %.1f s of CPU and %.0f MB beside the file: %s (%.2f s as measured, %.0f MB)\n",
                            kBoundCpuSeconds, kBoundMegabytes, name.c_str(), cost.CpuSeconds, cost.BesideMegabytes);
                ++beyond;
            }
        std::printf("picture files within %.1f s of CPU and %.0f MB beside the file each: %zu of %zu\n",
                    kBoundCpuSeconds, kBoundMegabytes, Costs().size() - size_t(beyond), Costs().size());
        FAllWithin = beyond == 0;
    }
    bool AllWithin() const { return FAllWithin; }

private:
    // A row's CPU beyond the bound, where the largest real picture took `pace` times what
    // the bound takes it to; its memory beyond the bound, or no load measured.
    static bool Beyond(const TCost& cost, double pace)
    {
        return cost.CpuSeconds > kBoundCpuSeconds * pace || cost.BesideMegabytes > kBoundMegabytes ||
            cost.CpuSeconds < 0;
    }

    std::map<std::string, std::pair<double, double>> FTimes;
    bool FAllWithin = true;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterPictureFiles();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
    return reporter.AllWithin() ? 0 : 1;
}
