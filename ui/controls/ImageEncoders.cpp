/*
 * Fills a one-entry quality list for the image encoders, finds an installed encoder's class id by
 * MIME type, and wraps a bitmap's saved bytes in a memory stream. The list's value pointer aims at
 * the Quality field of the same struct.
 */
#include "ui/controls/ImageEncoders.h"

#include "platform/gdiplus/MemoryStream.h"
#include "ui/controls/PictureDecode.h"

#include <algorithm>
#include <new>
#include <vector>

namespace dcs::smooth {

void QualityEncoderParameters(int quality, TQualityParameters& out)
{
    // Example: 150 is stored as 100 and -5 as 0.
    out.Quality = UINT(std::clamp(quality, 0, 100));
    out.List.Count = 1;
    out.List.Parameter[0].Guid = EncoderQuality;
    out.List.Parameter[0].NumberOfValues = 1;
    out.List.Parameter[0].Type = 4;
    out.List.Parameter[0].Value = &out.Quality;
}

bool EncoderClsidForType(TImageType imageType, TGUID& clsid)
{
    static const char16_t* const kMime[] = {u"image/png", u"image/bmp", u"image/jpeg", u"image/tiff", u"image/gif"};
    clsid = TGUID {};
    // kMime is indexed directly by imageType, so only itPNG through itGIF pass, and the table's
    // order must match the enumeration's.
    if (imageType < itPNG || imageType > itGIF)
        return false;
    UINT count = 0, size = 0;
    // A size too small for count records is refused. The block is then rounded up to whole
    // records: with 100-byte records and size 1050, 11 records (1100 bytes) are allocated.
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0 || size < count * sizeof(ImageCodecInfo))
        return false;
    // The listing is one block: records first, then the strings they point into.
    std::vector<ImageCodecInfo> block((size + sizeof(ImageCodecInfo) - 1) / sizeof(ImageCodecInfo));
    if (GdipGetImageEncoders(count, size, block.data()) != Ok)
        return false;
    const std::u16string_view want = kMime[imageType];
    for (UINT i = 0; i < count; ++i)
        if (block[i].MimeType && std::u16string_view(block[i].MimeType) == want) {
            clsid = block[i].Clsid;
            return true;
        }
    return false;
}

void BitmapToGlobalStream(TBitmap* bitmap, IntfPtr<IStream>& stream)
{
    stream = nullptr;
    if (!bitmap)
        return;
    try {
        IntfPtr<gdiplus::TMemoryIStream> s(new gdiplus::TMemoryIStream(bitmap->SaveToBytes()));
        s->Seek(0, 2, nullptr);
        stream = IntfPtr<IStream>(std::move(s));
    } catch (const std::bad_alloc&) {
        throw EPictureMemory("Could not allocate memory for image");
    }
}

}  // namespace dcs::smooth
