#include "platform/controls/GraphicFormats.h"

#include "platform/controls/GraphicsInternal.h"
#include "platform/imaging/ImageCodecs.h"

#include <cairo.h>

namespace dcs {

namespace {

bool IsFormat(const uint8_t* Data, size_t Size, const TGUID& Format)
{
    TGUID raw;
    return Data && imaging::SniffFormat(Data, Size, raw) == imaging::TCodecResult::Ok && raw == Format;
}

}  // namespace

std::unique_ptr<TGraphic> GraphicFromBytes(const uint8_t* Data, size_t Size, imaging::TCodecResult* Why)
{
    TGUID raw;
    if (!Data || imaging::SniffFormat(Data, Size, raw) != imaging::TCodecResult::Ok) {
        if (Why)
            *Why = imaging::TCodecResult::UnknownFormat;
        return nullptr;
    }
    std::unique_ptr<TGraphic> g;
    if (raw == imaging::ImageFormatJPEG)
        g = std::make_unique<TJPEGImage>();
    else if (raw == imaging::ImageFormatIcon)
        g = std::make_unique<TIcon>();
    else if (raw == imaging::ImageFormatBMP)
        g = std::make_unique<TBitmap>();
    else
        g = std::make_unique<TPngImage>();
    if (!g->LoadFromBytes(Data, Size)) {
        if (Why)
            *Why = g->DecodeResult();
        return nullptr;
    }
    if (Why)
        *Why = imaging::TCodecResult::Ok;
    return g;
}

std::string PictureRefusal(const std::string& FileName, imaging::TCodecResult Why)
{
    const std::string name = "\"" + FileName + "\"";
    switch (Why) {
    case imaging::TCodecResult::UnknownFormat: return "Unknown picture file extension or format: " + name;
    case imaging::TCodecResult::TooLarge:
        return "The picture " + name + " is too large: at most " + std::to_string(imaging::kMaxPictureSide) +
            " pixels a side and " + std::to_string(imaging::kMaxPicturePixels) + " in all";
    case imaging::TCodecResult::TooSparse:
        return "The picture " + name + " asks for more pixels than its data can fill: at most " +
            std::to_string(imaging::kMaxPixelsPerEncodedByte) + " for each byte of pixel data";
    case imaging::TCodecResult::TooMuchBeside:
        return "The picture " + name + " holds too much beside its pixels: at most " +
            std::to_string(imaging::kMaxPictureOtherBytes >> 20) + " MiB of headers, metadata and framing";
    case imaging::TCodecResult::TooMuchWork:
        return "The picture " + name +
            " would ask too much work of its decoder: more scans, coded data or pieces to decode than a picture may "
            "hold";
    case imaging::TCodecResult::TooMuchMemory:
        return "The picture " + name + " would take more than " + std::to_string(imaging::kMaxDecodeBytes >> 20) +
            " MiB to decode";
    case imaging::TCodecResult::OutOfMemory: return "Not enough memory for the picture " + name;
    default: return "The picture " + name + " is damaged, or of a kind this program does not read";
    }
}

// ---------------------------------------------------------------------------------
// TJPEGImage

bool TJPEGImage::LoadFromBytes(const uint8_t* Data, size_t Size)
{
    if (!IsFormat(Data, Size, imaging::ImageFormatJPEG) || !DecodeToSurface(Data, Size))
        return false;
    // What follows the end of the image is no part of it: 250 MB after a small picture
    // were kept, and copied with every copy of it.
    const size_t end = imaging::MeasurePicture(Data, Size).End;
    FData.assign(Data, Data + (end ? end : Size));
    return true;
}

std::vector<uint8_t> TJPEGImage::SaveToBytes() const
{
    if (!FData.empty() || !FSurface)
        return FData;
    imaging::TDecodedImage img;
    img.Width = Width();
    img.Height = Height();
    img.Pixels.resize(size_t(img.Width) * img.Height);
    cairo_surface_flush(FSurface);
    const uint8_t* px = cairo_image_surface_get_data(FSurface);
    int stride = cairo_image_surface_get_stride(FSurface);
    for (int y = 0; y < img.Height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < img.Width; ++x)
            img.Pixels[size_t(y) * img.Width + x] = StraightPixel(row[x]);
    }
    std::vector<uint8_t> out;
    imaging::EncodeImage(img, imaging::EncoderClsidJPEG, out, 90);
    return out;
}

void TJPEGImage::Assign(TPersistent* Source)
{
    if (auto* j = As<TJPEGImage>(Source)) {
        TGraphic::Assign(Source);
        FData = j->FData;
        return;
    }
    TGraphic::Assign(Source);
    FData.clear();  // encoded from the pixels when saved
}

// ---------------------------------------------------------------------------------
// TIcon

bool TIcon::LoadFromBytes(const uint8_t* Data, size_t Size)
{
    if (!IsFormat(Data, Size, imaging::ImageFormatIcon) || !DecodeToSurface(Data, Size))
        return false;
    FData.assign(Data, Data + Size);
    return true;
}

void TIcon::Assign(TPersistent* Source)
{
    auto* i = As<TIcon>(Source);
    if (!i) {
        TPersistent::Assign(Source);
        return;
    }
    TGraphic::Assign(Source);
    FData = i->FData;
}

}  // namespace dcs
