/*
 * Chooses a graphic class by sniffing the format of the bytes, and implements the JPEG and icon
 * classes that keep their file bytes alongside the decoded surface. GraphicFromBytes sniffs the
 * format, makes a TJPEGImage, TIcon, TBitmap or TPngImage, and lets that graphic decode.
 * PictureRefusal turns the codecs' answer into a message. Both keeping classes check the sniffed
 * format before decoding, so bytes of another format are refused even when the codecs could decode
 * them.
 */
#include "platform/controls/GraphicFormats.h"

#include "platform/controls/GraphicsInternal.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureRefusals.h"

#include <cairo.h>

namespace dcs {

namespace {

// Null data never matches; otherwise the sniffed GUID must equal Format exactly.
bool IsFormat(const uint8_t* Data, size_t Size, const TGUID& Format)
{
    TGUID raw;
    return Data && imaging::SniffFormat(Data, Size, raw) == imaging::TCodecResult::Ok && raw == Format;
}

}  // namespace

std::unique_ptr<TGraphic> GraphicFromBytes(const uint8_t* Data, size_t Size, imaging::TCodecResult* Why)
{
    TGUID raw;
    // Bytes no sniffer recognizes answer UnknownFormat, before any graphic is made.
    if (!Data || imaging::SniffFormat(Data, Size, raw) != imaging::TCodecResult::Ok) {
        if (Why)
            *Why = imaging::TCodecResult::UnknownFormat;
        return nullptr;
    }
    std::unique_ptr<TGraphic> g;
    // Any sniffed format other than JPEG, icon or BMP falls to TPngImage, which decodes through
    // TGraphic's general path.
    if (raw == imaging::ImageFormatJPEG)
        g = std::make_unique<TJPEGImage>();
    else if (raw == imaging::ImageFormatIcon)
        g = std::make_unique<TIcon>();
    else if (raw == imaging::ImageFormatBMP)
        g = std::make_unique<TBitmap>();
    else
        g = std::make_unique<TPngImage>();
    // A decoding failure reports the graphic's own decode result, for example OutOfMemory when no
    // surface could hold the pixels.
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
    // Refusals under the size rules are worded by the rules themselves, so they are checked before
    // the switch.
    if (imaging::IsRefusedAsTooLarge(Why))
        return imaging::RuleRefusal(FileName, Why);
    switch (Why) {
    case imaging::TCodecResult::UnknownFormat: return "Unknown picture file extension or format: " + name;
    case imaging::TCodecResult::OutOfMemory: return "Not enough memory for the picture " + name;
    // Every other answer, Ok included, reads as damaged.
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
    // An End of 0 is taken as unknown, and the whole input is kept.
    FData.assign(Data, Data + (end ? end : Size));
    return true;
}

std::vector<uint8_t> TJPEGImage::SaveToBytes() const
{
    // Kept file bytes are returned unchanged; with neither file bytes nor a surface, the answer is
    // empty.
    if (!FData.empty() || !FSurface)
        return FData;
    imaging::TDecodedImage img;
    img.Width = Width();
    img.Height = Height();
    // Otherwise the premultiplied pixels are turned back into straight ARGB, row by row, and
    // encoded as JPEG at quality 90.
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
        // From another JPEG the file bytes come too, so saving writes the same file as the source
        // would.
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
    // Unlike the JPEG case, the whole input is kept, every image in the file included.
    if (!IsFormat(Data, Size, imaging::ImageFormatIcon) || !DecodeToSurface(Data, Size))
        return false;
    FData.assign(Data, Data + Size);
    return true;
}

void TIcon::Assign(TPersistent* Source)
{
    auto* i = As<TIcon>(Source);
    if (!i) {
        // Anything that is not an icon, including another kind of graphic, goes to
        // TPersistent::Assign.
        TPersistent::Assign(Source);
        return;
    }
    // Both the surface and the file bytes are copied.
    TGraphic::Assign(Source);
    FData = i->FData;
}

}  // namespace dcs
