// Decoding a JPEG of about 1 MB through DecodeImage against libjpeg called directly
// into a ready buffer (the named reference); the ratio of the two times, printed at
// the end, is what the decoder's checks and conversions cost. Then the hostile pictures
// of the fuzz seeds, each decoded whole: a few kilobytes that ask for a large picture,
// many scans or much work are refused in microseconds, and the largest that loads (a
// run-length bitmap of 2^25 pixels in 3.5 KB) costs what its pixels cost.
#include <benchmark/benchmark.h>

#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/ImageFormats.h"

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace dcs::imaging;

namespace {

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

std::vector<uint8_t> FileBytes(const std::filesystem::path& path, size_t skip)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    bytes.erase(bytes.begin(), bytes.begin() + ptrdiff_t(std::min(skip, bytes.size())));
    return bytes;
}

void BM_HostilePicture(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    TCodecResult r = TCodecResult::Ok;
    for (auto _ : state) {
        TDecodedImage img;
        r = DecodeImage(bytes.data(), bytes.size(), img);
        benchmark::DoNotOptimize(img.Pixels.data());
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes, " + (r == TCodecResult::Ok ? "loaded" : "refused"));
}

// The control target's large run-length bitmap behind its one steering byte, its sides
// set to 8192 by 4096: the same 3.5 KB of runs then stand for 2^25 pixels, the most the
// size rule lets load. (The seed itself is smaller, so the instrumented fuzz build runs
// it well inside its time limit.)
std::vector<uint8_t> LargestRunLengthBitmap()
{
    std::vector<uint8_t> bytes =
        FileBytes(std::filesystem::path(DCS_FUZZ_CORPUS) / "control_pictures" / "smooth_large_rle", 1);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    if (bytes.size() >= 26) {
        put32(18, 8192);
        put32(22, 4096);
    }
    return bytes;
}

// The image decoder's hostile seeds, and the largest run-length bitmap that loads.
void RegisterHostilePictures()
{
    namespace fs = std::filesystem;
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    for (const auto& e : fs::directory_iterator(fs::path(DCS_FUZZ_CORPUS) / "image_decode"))
        if (e.path().filename().string().rfind("hostile_", 0) == 0)
            pictures.emplace_back(e.path().filename().string(), FileBytes(e.path(), 0));
    pictures.emplace_back("large_rle8_8192x4096.bmp", LargestRunLengthBitmap());
    for (const auto& [name, bytes] : pictures)
        benchmark::RegisterBenchmark(("BM_HostilePicture/" + name).c_str(), BM_HostilePicture, bytes)
            ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DecodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDirect)->Unit(benchmark::kMillisecond);

// Prints the table as usual, then the ratio of the decoder to its reference.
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
    }

private:
    std::map<std::string, std::pair<double, double>> FTimes;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterHostilePictures();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
