// Links: dcs_platform_gdiplus
//
// The GDI+ image objects on arbitrary bytes: the first two bytes steer the operations,
// the rest is loaded as a picture through a stream. A loaded image is measured, cloned
// whole and in part, turned, read and written pixel by pixel and through locked bits,
// shrunk to a thumbnail, used as a texture and drawn with a colour key, then saved as PNG
// and loaded again. A crash, a hang, a sanitizer report, an image past the picture size
// rule or a saved image that does not load back at its size is a finding. Seeds: the
// decoder fixtures behind two steering bytes, in corpus/gdip_images/.
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/MemoryStream.h"
#include "platform/imaging/ImageCodecs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace dcs;
using namespace dcs::gdiplus;

namespace {

[[noreturn]] void Finding() { std::abort(); }

GpImage* Load(std::vector<uint8_t> Bytes)
{
    IntfPtr<TMemoryIStream> stream(new TMemoryIStream(std::move(Bytes)));
    GpImage* img = nullptr;
    if (GdipLoadImageFromStream(stream.Get(), &img) != Ok)
        return nullptr;
    return img;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 3)
        return 0;
    const uint8_t a = Data[0], b = Data[1];
    GpImage* img = Load(std::vector<uint8_t>(Data + 2, Data + Size));
    if (!img)
        return 0;
    UINT w = 0, h = 0;
    GdipGetImageWidth(img, &w);
    GdipGetImageHeight(img, &h);
    if (!imaging::PictureSizeFits(w, h))
        Finding();
    // Past a million pixels the image is measured only: the size rule lets a few
    // kilobytes of runs stand for 2^25 pixels, and every operation below copies them all.
    if (int64_t(w) * h > (int64_t(1) << 20)) {
        GdipDisposeImage(img);
        return 0;
    }
    auto* bmp = static_cast<GpBitmap*>(img);
    const INT x = INT(a % w), y = INT(b % h);

    GpImage* clone = nullptr;
    if (GdipCloneImage(img, &clone) == Ok)
        GdipDisposeImage(clone);
    GpBitmap* part = nullptr;
    if (GdipCloneBitmapAreaI(x, y, INT(w) - x, INT(h) - y, 0, bmp, &part) == Ok)
        GdipDisposeImage(part);
    ARGB pixel = 0;
    GdipBitmapGetPixel(bmp, x, y, &pixel);
    GdipBitmapSetPixel(bmp, x, y, pixel ^ 0x00FFFFFFu);
    GpRect rect {x, y, INT(w) - x, INT(h) - y};
    BitmapData locked {};
    if (GdipBitmapLockBits(bmp, &rect, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &locked) == Ok)
        GdipBitmapUnlockBits(bmp, &locked);
    GpImage* thumb = nullptr;
    if (GdipGetImageThumbnail(img, 1 + a % 32, 1 + b % 32, &thumb, nullptr, nullptr) == Ok)
        GdipDisposeImage(thumb);

    GpBitmap* target = nullptr;
    GpGraphics* g = nullptr;
    if (GdipCreateBitmapFromScan0(24, 24, 0, PixelFormat32bppARGB, nullptr, &target) != Ok ||
        GdipGetImageGraphicsContext(target, &g) != Ok)
        Finding();
    GpTexture* texture = nullptr;
    if (GdipCreateTexture(img, WrapMode(a % 4), &texture) == Ok) {
        GdipFillRectangleI(g, texture, 0, 0, 24, 24);
        GdipDeleteBrush(texture);
    }
    GpImageAttributes* attrs = nullptr;
    GdipCreateImageAttributes(&attrs);
    GdipSetImageAttributesColorKeys(attrs, ColorAdjustTypeDefault, true, pixel, pixel);
    GdipDrawImageRectRect(g, img, 0, 0, 24, 24, 0, 0, REAL(w), REAL(h), UnitPixel, attrs, nullptr, nullptr);
    GdipDisposeImageAttributes(attrs);
    GdipDrawImageRectI(g, img, -x, -y, INT(w), INT(h));
    GdipDeleteGraphics(g);
    GdipDisposeImage(target);

    GdipImageRotateFlip(img, RotateFlipType(b % 8));
    UINT tw = 0, th = 0;
    GdipGetImageWidth(img, &tw);
    GdipGetImageHeight(img, &th);
    IntfPtr<TMemoryIStream> png(new TMemoryIStream);
    if (GdipSaveImageToStream(img, png.Get(), &imaging::EncoderClsidPNG, nullptr) != Ok)
        Finding();
    GdipDisposeImage(img);
    GpImage* back = Load(png->Bytes());
    if (!back)
        Finding();
    UINT bw = 0, bh = 0;
    GdipGetImageWidth(back, &bw);
    GdipGetImageHeight(back, &bh);
    if (bw != tw || bh != th)
        Finding();
    GdipDisposeImage(back);
    return 0;
}
