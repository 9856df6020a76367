// The first frame of a GIF: its own LZW decoder, interlacing, local or global colour
// table and the transparent index of the frame's graphic control block.
#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageFormats.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace dcs::imaging::detail {

namespace {

constexpr int kMaxCodes = 4096;

class TGifReader {
public:
    TGifReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    bool Has(size_t n) const { return FSize - FPos >= n; }
    const uint8_t* Take(size_t n)
    {
        const uint8_t* p = FData + FPos;
        FPos += n;
        return p;
    }
    size_t Left() const { return FSize - FPos; }

    // Past the sub-blocks up to the terminator (or the end of the data).
    void SkipSubBlocks()
    {
        while (Has(1)) {
            uint8_t n = *Take(1);
            if (n == 0)
                return;
            Take(std::min<size_t>(n, Left()));
        }
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// A frame's LZW bytes where they lie, in its data sub-blocks, a byte at a time up to
// their terminator or the end of the data: nothing is copied.
class TLzwBytes {
public:
    TLzwBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    // False at the terminator or the end of the data.
    bool Next(uint32_t& byte)
    {
        if (FLeft == 0) {
            if (FPos >= FSize)
                return false;
            const size_t length = FData[FPos++];
            FLeft = std::min(length, FSize - FPos);
            if (FLeft == 0)
                return false;
        }
        --FLeft;
        ++FRead;
        byte = FData[FPos++];
        return true;
    }
    // The LZW bytes read so far.
    uint64_t Read() const { return FRead; }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0, FLeft = 0;
    uint64_t FRead = 0;
};

// Frame rows in the order the data gives them: top-down, or in four interlace passes.
class TRowOrder {
public:
    TRowOrder(int64_t height, bool interlaced) : FHeight(height), FInterlaced(interlaced) {}

    int64_t Row() const { return FRow; }
    void Next()
    {
        if (!FInterlaced) {
            ++FRow;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        FRow += kStep[FPass];
        while (FRow >= FHeight && FPass < 3) {
            ++FPass;
            FRow = kStart[FPass];
        }
    }

private:
    int64_t FHeight;
    bool FInterlaced;
    int FPass = 0;
    int64_t FRow = 0;
};

struct TFrame {
    int64_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    std::vector<uint32_t> Colours;
    int Transparent = -1;
};

// Emits nothing: the pass that only counts what the codes yield, a string's length at
// a time.
struct TCountOnly {};

// Decodes the LZW codes into palette indices written through `emit` until the frame is
// full, or, counting only, until `enough` bytes are read. The bytes read up to there, or
// 0 when the codes are malformed or run out first.
template <class Emit> uint64_t DecodeLzw(TLzwBytes in, int minCodeSize, uint64_t pixels, uint64_t enough, Emit emit)
{
    constexpr bool kEmits = !std::is_same_v<Emit, TCountOnly>;
    std::array<uint16_t, kMaxCodes> prefix {};
    std::array<uint8_t, kMaxCodes> suffix {};
    std::array<uint8_t, kMaxCodes> first {};
    std::array<uint8_t, kMaxCodes> stack {};
    std::array<uint16_t, kMaxCodes> length {};
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[i] = first[i] = uint8_t(i);
        length[i] = 1;
    }

    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int prev = -1;
    uint64_t written = 0;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    while (written < pixels && (kEmits || in.Read() < enough)) {
        for (uint32_t byte; bitCount < codeSize && in.Next(byte); bitCount += 8)
            bitBuffer |= byte << bitCount;
        if (bitCount < codeSize)
            return 0;
        int code = int(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end)
            return 0;
        int walk;
        uint8_t head;
        if (prev < 0) {
            if (code >= clear)
                return 0;
            walk = code;
            head = uint8_t(code);
        } else if (code < next) {
            walk = code;
            head = first[code];
        } else if (code == next) {
            walk = -1;  // the previous string and its own first byte
            head = first[prev];
        } else {
            return 0;
        }
        if (prev >= 0 && next < kMaxCodes) {
            prefix[next] = uint16_t(prev);
            suffix[next] = head;
            first[next] = first[prev];
            length[next] = uint16_t(length[prev] + 1);
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        if (walk < 0)
            walk = next - 1;
        if constexpr (kEmits) {
            // Prefixes always point to smaller codes, so the walk ends within the table.
            int depth = 0;
            for (int c = walk;; c = prefix[c]) {
                stack[depth++] = suffix[c];
                if (c < clear)
                    break;
            }
            while (depth > 0 && written < pixels) {
                emit(stack[--depth]);
                ++written;
            }
        } else {
            written = std::min<uint64_t>(pixels, written + length[walk]);
        }
        prev = code;
    }
    return in.Read();
}

std::vector<uint32_t> ReadColourTable(TGifReader& in, uint8_t flags, bool& ok)
{
    std::vector<uint32_t> table;
    if (!(flags & 0x80))
        return table;
    size_t count = size_t(2) << (flags & 7);
    if (!in.Has(count * 3)) {
        ok = false;
        return table;
    }
    const uint8_t* p = in.Take(count * 3);
    table.resize(count);
    for (size_t i = 0; i < count; ++i)
        table[i] = Argb(255, p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
    return table;
}

}  // namespace

uint64_t GifWork(uint64_t width, uint64_t height, uint64_t framePixels, bool interlaced, int minCodeSize,
                 uint64_t lzwBytes, uint64_t blocks)
{
    const uint64_t codes = lzwBytes * 8 / uint64_t(std::max(minCodeSize + 1, 1));
    return width * height * kGifPixelWork +
        framePixels * (interlaced ? kGifInterlacedFramePixelWork : kGifFramePixelWork) + codes * kGifCodeWork +
        blocks * kGifBlockWork;
}

// The blocks up to the end of the first frame's data, the last the decoder reads. Only
// that frame's LZW bytes code pixels; every block and sub-block is a segment.
TWalk WalkGif(const uint8_t* data, size_t size)
{
    TWalk walk;
    auto table = [&](size_t at) { return (data[at] & 0x80) ? size_t(3) << ((data[at] & 7) + 1) : 0; };
    // Past the sub-blocks at `pos`, counting their bytes as pixel data when asked; false
    // when the bytes end first.
    auto subBlocks = [&](size_t& pos, bool pixels) {
        while (pos < size) {
            const size_t n = data[pos++];
            ++walk.Segments;
            if (n == 0)
                return true;
            if (pixels)
                walk.PixelBytes += std::min(n, size - pos);
            pos += n;
        }
        return false;
    };
    if (size < 13)
        return walk;
    size_t pos = 13 + table(10);
    while (pos < size) {
        ++walk.Segments;
        if (data[pos] == 0x21) {
            pos += 2;
            if (!subBlocks(pos, false))
                return walk;
        } else if (data[pos] == 0x2C) {
            if (size - pos < 11)
                return walk;
            pos += 10 + table(pos + 9) + 1;
            if (subBlocks(pos, true))
                walk.End = pos;
            return walk;
        } else {
            walk.End = pos + 1;  // the trailer, or what the decoder stops at
            return walk;
        }
    }
    return walk;
}

TCodecResult DecodeGif(const uint8_t* data, size_t size, TDecodedImage& out)
{
    TGifReader in(data, size);
    if (!in.Has(13))
        return TCodecResult::Corrupt;
    const uint8_t* screen = in.Take(13);
    int64_t screenWidth = Le16(screen + 6), screenHeight = Le16(screen + 8);
    bool ok = true;
    std::vector<uint32_t> global = ReadColourTable(in, screen[10], ok);
    if (!ok)
        return TCodecResult::Corrupt;

    TFrame frame;
    for (;;) {
        if (!in.Has(1))
            return TCodecResult::Corrupt;
        uint8_t block = *in.Take(1);
        if (block == 0x21) {
            if (!in.Has(1))
                return TCodecResult::Corrupt;
            uint8_t label = *in.Take(1);
            if (label == 0xF9 && in.Has(1)) {
                // Graphic control: its first sub-block holds the transparent index.
                size_t n = *in.Take(1);
                if (n == 0)
                    continue;
                if (!in.Has(n))
                    return TCodecResult::Corrupt;
                const uint8_t* control = in.Take(n);
                if (n >= 4)
                    frame.Transparent = (control[0] & 1) ? control[3] : -1;
            }
            in.SkipSubBlocks();
        } else if (block == 0x2C) {
            break;
        } else {
            return TCodecResult::Corrupt;  // the trailer before any frame, or junk
        }
    }
    if (!in.Has(10))
        return TCodecResult::Corrupt;
    const uint8_t* desc = in.Take(9);
    frame.Left = Le16(desc);
    frame.Top = Le16(desc + 2);
    frame.Width = Le16(desc + 4);
    frame.Height = Le16(desc + 6);
    frame.Interlaced = (desc[8] & 0x40) != 0;
    frame.Colours = ReadColourTable(in, desc[8], ok);
    if (!ok)
        return TCodecResult::Corrupt;
    if (!(desc[8] & 0x80))
        frame.Colours = std::move(global);
    if (!in.Has(1))
        return TCodecResult::Corrupt;
    int minCodeSize = *in.Take(1);
    if (minCodeSize < 2 || minCodeSize > 8 || frame.Width == 0 || frame.Height == 0)
        return TCodecResult::Corrupt;

    // The codes are read where they lie. One yields at most a table's worth of pixels: a
    // frame larger than the data could describe is refused before anything is allocated.
    const size_t codesAt = size - in.Left();
    const TWalk walk = WalkGif(data, size);
    const uint64_t pixels = uint64_t(frame.Width) * uint64_t(frame.Height);
    if (pixels / kMaxCodes > walk.PixelBytes)
        return TCodecResult::Corrupt;
    const int64_t width = std::max(screenWidth, frame.Left + frame.Width);
    const int64_t height = std::max(screenHeight, frame.Top + frame.Height);
    if (auto r = CheckDecodedSize(width, height, walk.PixelBytes); r != TCodecResult::Ok)
        return r;
    if (GifWork(uint64_t(width), uint64_t(height), pixels, frame.Interlaced, minCodeSize, walk.PixelBytes,
                walk.Segments) > uint64_t(kMaxDecodeWork))
        return TCodecResult::TooMuchWork;
    // The picture is the logical screen, grown when the frame reaches past it. Only the
    // LZW bytes up to the frame's last pixel code pixels: comment and application
    // blocks, and data blocks past the frame's end, pay for nothing. Counting what the
    // codes yield stops once they have read bytes enough to pay for the picture.
    const TLzwBytes codes(data + codesAt, size - codesAt);
    const uint64_t enough = (uint64_t(width * height) + kMaxPixelsPerEncodedByte - 1) / kMaxPixelsPerEncodedByte;
    const uint64_t used = DecodeLzw(codes, minCodeSize, pixels, enough, TCountOnly {});
    if (used == 0)
        return TCodecResult::Corrupt;
    if (auto r = AllocatePixels(out, width, height, size_t(used)); r != TCodecResult::Ok)
        return r;
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = i < frame.Colours.size() ? frame.Colours[i] : Argb(255, 0, 0, 0);
        if (int(i) == frame.Transparent)
            colours[i] &= 0x00FFFFFFu;
    }
    TRowOrder rows(frame.Height, frame.Interlaced);
    uint32_t* row = out.Pixels.data() + size_t(frame.Top * width + frame.Left);
    int64_t x = 0;
    auto emit = [&](uint8_t index) {
        row[x] = colours[index];
        if (++x == frame.Width) {
            x = 0;
            rows.Next();
            if (rows.Row() < frame.Height)
                row = out.Pixels.data() + size_t((frame.Top + rows.Row()) * width + frame.Left);
        }
    };
    if (DecodeLzw(codes, minCodeSize, pixels, 0, emit) == 0)
        return TCodecResult::Corrupt;
    out.PixelFormat = PixelFormat8bppIndexed;
    out.RawFormat = ImageFormatGIF;
    out.DpiX = out.DpiY = 96.0;
    return TCodecResult::Ok;
}

}  // namespace dcs::imaging::detail
