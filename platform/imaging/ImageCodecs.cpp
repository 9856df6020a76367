/*
 * Routes picture bytes to the per-format decoders and encoders, and applies the shared size and
 * memory rules before anything is allocated. SniffFormat picks the container by its signature.
 * MeasurePicture walks the container to find where the first picture ends and how many bytes code
 * no pixels. DecodeImage refuses too many such bytes, trims the input to the measured end, decodes
 * into a local record and moves it into the caller's record only on Ok. EncodeImage checks the
 * record, clamps JPEG quality, dispatches by encoder class id and likewise replaces its output
 * only on success.
 */
#include "platform/imaging/ImageCodecs.h"

#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageFormats.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace dcs::imaging {

namespace detail {

TCodecResult AllocatePixels(TDecodedImage& out, int64_t width, int64_t height, size_t pixelDataBytes)
{
    // The size rule is checked first, so the assign below never asks for more than
    // kMaxPicturePixels pixels.
    if (auto r = CheckDecodedSize(width, height, pixelDataBytes); r != TCodecResult::Ok)
        return r;
    try {
        // PictureSizeFits has already capped the product at 2^25, so it fits size_t; every pixel
        // starts as 0, transparent black.
        out.Pixels.assign(size_t(width * height), 0u);
    } catch (const std::bad_alloc&) {
        return TCodecResult::OutOfMemory;
    }
    // Width and Height are set only once the buffer exists, so a refused or failed allocation
    // leaves them as they were.
    out.Width = int(width);
    out.Height = int(height);
    return TCodecResult::Ok;
}

// There are 0.0254 metres to an inch, so 3780 pixels per metre gives 3780 * 0.0254 = 96.012 dpi; a
// zero or negative value falls back to 96.
double DpiFromPixelsPerMetre(double ppm) { return ppm > 0 ? ppm * 0.0254 : 96.0; }

uint32_t PixelsPerMetre(double dpi)
{
    // Written as !(dpi > 0) so that NaN also yields 0, as zero and negative values do.
    if (!(dpi > 0))
        return 0;
    // Rounds to the nearest unit, so 96 / 0.0254 = 3779.53 becomes 3780; the clamp keeps a huge
    // dpi inside the uint32_t conversion.
    return uint32_t(std::min(std::round(dpi / 0.0254), double(INT32_MAX)));
}

}  // namespace detail

bool PictureSizeFits(int64_t width, int64_t height)
{
    // Each side is tested against kMaxPictureSide before the product is formed, so width * height
    // is at most 32767^2 and cannot overflow int64_t.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels;
}

TCodecResult CheckDecodedSize(int64_t width, int64_t height, size_t pixelDataBytes)
{
    // Past the cap every input is large enough: clamping keeps the product in range.
    const uint64_t bytes = std::min<uint64_t>(pixelDataBytes, uint64_t(kMaxPicturePixels));
    // Example: 100 bytes of pixel data allow 100 * 16384 = 1,638,400 pixels, so a 4096 by 4096
    // header asking for 16,777,216 pixels is TooSparse.
    if (!PictureSizeFits(width, height))
        return TCodecResult::TooLarge;
    if (uint64_t(width * height) > bytes * uint64_t(kMaxPixelsPerEncodedByte))
        return TCodecResult::TooSparse;
    return TCodecResult::Ok;
}

TCodecResult CheckDecodeMemory(int64_t pixels, uint64_t workBytes)
{
    // A negative count is treated as zero. For example, 2^25 pixels take 128 MiB, leaving 208 MiB
    // of the 336 MiB cap for workBytes; the subtraction runs only after pixelBytes is known to be
    // within the cap, so it cannot wrap.
    const uint64_t pixelBytes = uint64_t(std::max<int64_t>(pixels, 0)) * sizeof(uint32_t);
    if (pixelBytes > uint64_t(kMaxDecodeBytes) || workBytes > uint64_t(kMaxDecodeBytes) - pixelBytes)
        return TCodecResult::TooMuchMemory;
    return TCodecResult::Ok;
}

TCodecResult SniffFormat(const uint8_t* data, size_t size, TGUID& rawFormat)
{
    auto startsWith = [&](const char* sig, size_t n) { return size >= n && std::memcmp(data, sig, n) == 0; };
    // The lambda only captures here, so the null test still runs before any memcmp reads data.
    if (data == nullptr)
        return TCodecResult::UnknownFormat;
    if (startsWith("\x89PNG\r\n\x1a\n", 8))
        rawFormat = ImageFormatPNG;
    else if (startsWith("\xFF\xD8\xFF", 3))
        rawFormat = ImageFormatJPEG;
    else if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        rawFormat = ImageFormatGIF;
    else if (startsWith("BM", 2))
        rawFormat = ImageFormatBMP;
    else if ((startsWith("\0\0\1\0", 4) || startsWith("\0\0\2\0", 4)) && size >= 6 && detail::Le16(data + 4) > 0)
        rawFormat = ImageFormatIcon;
    else if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        rawFormat = ImageFormatTIFF;
    else
        return TCodecResult::UnknownFormat;
    return TCodecResult::Ok;
}

namespace {

// A TIFF whose directory cannot be followed to its end has none, and its decoder alone
// weighs its bytes; what libtiff would hold of its tag values counts all the same.
detail::TWalk MeasureTiff(const uint8_t* data, size_t size)
{
    detail::TTiffWalk walk = detail::WalkTiff(
        [&](uint64_t at, void* buf, size_t n) {
            // at is known to be at most size before size - at is formed, so at + n is never
            // computed and cannot overflow.
            if (at > size || n > size - at)
                return false;
            std::memcpy(buf, data + at, n);
            return true;
        },
        size);
    if (walk.Directory != detail::TTiffDirectory::Bounded) {
        walk.End = 0;
        walk.PixelBytes = size;
    }
    return walk;
}

}  // namespace

TPictureExtent MeasurePicture(const uint8_t* data, size_t size)
{
    TGUID format;
    // Bytes that match no signature give an empty extent: End 0 and OtherBytes 0.
    if (SniffFormat(data, size, format) != TCodecResult::Ok)
        return {};
    detail::TWalk walk;
    if (format == ImageFormatPNG)
        walk = detail::WalkPng(data, size);
    else if (format == ImageFormatJPEG)
        walk = detail::WalkJpeg(data, size);
    else if (format == ImageFormatGIF)
        walk = detail::WalkGif(data, size);
    else if (format == ImageFormatBMP)
        walk = detail::WalkBmp(data, size);
    else if (format == ImageFormatIcon)
        walk = detail::WalkIco(data, size);
    else
        walk = MeasureTiff(data, size);
    TPictureExtent extent;
    // A walk may report an end past the buffer; clamping keeps End within size.
    extent.End = std::min(walk.End, size);
    // When the end is unknown, the non-pixel bytes are weighed over the whole buffer.
    extent.OtherBytes = int64_t(detail::OtherBytes(walk, extent.End ? extent.End : size));
    return extent;
}

TCodecResult DecodeImage(const uint8_t* data, size_t size, TDecodedImage& out)
{
    TGUID format;
    if (auto r = SniffFormat(data, size, format); r != TCodecResult::Ok)
        return r;
    // Framing and metadata cost their reading however little they say, and bytes past
    // the picture's end are no part of it.
    const TPictureExtent extent = MeasurePicture(data, size);
    if (extent.OtherBytes > kMaxPictureOtherBytes)
        return TCodecResult::TooMuchBeside;
    // Decoders then see only the measured picture, so trailing bytes are never read.
    if (extent.End)
        size = extent.End;
    TDecodedImage image;
    TCodecResult r;
    // A bad_alloc from any decoder becomes OutOfMemory, and the caller's record is left untouched.
    try {
        if (format == ImageFormatPNG)
            r = detail::DecodePng(data, size, image);
        else if (format == ImageFormatJPEG)
            r = detail::DecodeJpeg(data, size, image);
        else if (format == ImageFormatGIF)
            r = detail::DecodeGif(data, size, image);
        else if (format == ImageFormatBMP)
            r = detail::DecodeBmp(data, size, image);
        else if (format == ImageFormatIcon)
            r = detail::DecodeIco(data, size, image);
        else if (format == ImageFormatTIFF)
            r = detail::DecodeTiff(data, size, image);
        else
            r = TCodecResult::Unsupported;
    } catch (const std::bad_alloc&) {
        return TCodecResult::OutOfMemory;
    }
    // A failed decode leaves the caller's record as it was.
    if (r == TCodecResult::Ok)
        out = std::move(image);
    return r;
}

const std::vector<TEncoderInfo>& Encoders()
{
    // This is a function-local static, built once on first call with thread-safe initialisation;
    // its order is the order the listing reports.
    static const std::vector<TEncoderInfo> list = {
        {EncoderClsidBMP, ImageFormatBMP, "Built-in BMP Codec", "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp"},
        {EncoderClsidJPEG, ImageFormatJPEG, "Built-in JPEG Codec", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg"},
        {EncoderClsidGIF, ImageFormatGIF, "Built-in GIF Codec", "GIF", "*.GIF", "image/gif"},
        {EncoderClsidTIFF, ImageFormatTIFF, "Built-in TIFF Codec", "TIFF", "*.TIF;*.TIFF", "image/tiff"},
        {EncoderClsidPNG, ImageFormatPNG, "Built-in PNG Codec", "PNG", "*.PNG", "image/png"},
    };
    return list;
}

TCodecResult EncodeImage(const TDecodedImage& image, const TGUID& encoderClsid, std::vector<uint8_t>& out,
                         int jpegQuality)
{
    // PictureSizeFits rejects zero sides, so an empty record is Corrupt, and the size_t product
    // cannot overflow once the sides are capped.
    if (!PictureSizeFits(image.Width, image.Height) ||
        image.Pixels.size() != size_t(image.Width) * size_t(image.Height))
        return TCodecResult::Corrupt;
    std::vector<uint8_t> bytes;
    TCodecResult r;
    try {
        if (encoderClsid == EncoderClsidPNG)
            r = detail::EncodePng(image, bytes);
        else if (encoderClsid == EncoderClsidBMP)
            r = detail::EncodeBmp(image, bytes);
        else if (encoderClsid == EncoderClsidJPEG)
            r = detail::EncodeJpeg(image, bytes, jpegQuality < 0 ? 0 : jpegQuality > 100 ? 100 : jpegQuality);
        else if (encoderClsid == EncoderClsidGIF)
            r = detail::EncodeGif(image, bytes);
        else if (encoderClsid == EncoderClsidTIFF)
            r = detail::EncodeTiff(image, bytes);
        else
            return TCodecResult::UnknownFormat;
    } catch (const std::bad_alloc&) {
        return TCodecResult::OutOfMemory;
    }
    if (r == TCodecResult::Ok)
        out = std::move(bytes);
    return r;
}

}  // namespace dcs::imaging
