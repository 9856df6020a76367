/*
 * Keeps each image as a cairo ARGB32 surface, whose pixels are premultiplied, together with an
 * optional straight copy in Straight that answers pixel reads exactly. ImageFromStraight and
 * SetStraightPixel keep the two in step. SurfaceChanging drops the copy before drawing, so reads
 * fall back to unpremultiplying the surface. Pixel formats only record what callers asked for and
 * steer conversion in ReadPixel and WritePixel. Locking copies a rectangle into a caller or
 * internal buffer, and unlocking writes it back pixel by pixel, while rotation builds a fresh
 * image and swaps its pixels into the old object.
 */
#include "platform/gdiplus/GdipObjects.h"

#include "platform/imaging/ImageCodecs.h"

#include <algorithm>
#include <cstring>

namespace dcs::gdiplus {
namespace {

bool ValidDimensions(int64_t w, int64_t h) { return imaging::PictureSizeFits(w, h); }

// The formats whose pixels can be handed over directly.
int BytesPerPixel(PixelFormat f)
{
    // Zero marks any other format, which callers reject as InvalidParameter.
    switch (f) {
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
    case PixelFormat32bppRGB: return 4;
    case PixelFormat24bppRGB: return 3;
    default: return 0;
    }
}

uint32_t ReadPixel(const uint8_t* p, PixelFormat f)
{
    switch (f) {
    // 24-bit pixels are stored blue, green, red in memory and are always read as opaque.
    case PixelFormat24bppRGB: return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    case PixelFormat32bppRGB: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // Any alpha byte stored in 32bppRGB is ignored and forced to 255.
        return v | 0xFF000000u;
    }
    case PixelFormat32bppPARGB: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return Unpremultiply(v);
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void WritePixel(uint8_t* p, PixelFormat f, uint32_t argb)
{
    switch (f) {
    case PixelFormat24bppRGB:
        p[0] = uint8_t(argb);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb >> 16);
        break;
    case PixelFormat32bppPARGB: {
        uint32_t v = Premultiply(argb);
        std::memcpy(p, &v, 4);
        break;
    }
    // 32bppRGB and 32bppARGB both land here, so the alpha byte is written exactly as given.
    default: std::memcpy(p, &argb, 4); break;
    }
}

uint32_t* SurfaceRow(cairo_surface_t* s, int y)
{
    // Rows are addressed through cairo's stride, which may exceed four bytes times the width.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       size_t(y) * size_t(cairo_image_surface_get_stride(s)));
}

// Every pixel's straight value, from the straight copy when there is one.
std::vector<uint32_t> AllStraight(const GpImageImpl& img)
{
    if (!img.Straight.empty())
        return img.Straight;
    // cairo needs a flush before its pixel data is read directly. The result is unpremultiplied
    // into a tightly packed vector.
    cairo_surface_flush(img.Surface);
    std::vector<uint32_t> r(size_t(img.Width) * size_t(img.Height));
    for (int y = 0; y < img.Height; ++y) {
        const uint32_t* row = SurfaceRow(img.Surface, y);
        for (int x = 0; x < img.Width; ++x)
            r[size_t(y) * size_t(img.Width) + size_t(x)] = Unpremultiply(row[x]);
    }
    return r;
}

GpImageImpl* CopyArea(const GpImageImpl& src, int x, int y, int w, int h, PixelFormat format)
{
    // The caller has already checked that the rectangle lies inside src. Rows are copied from the
    // full straight image; for example, x=2, y=1 in a 10-wide image starts at index 12.
    std::vector<uint32_t> all = AllStraight(src), part(size_t(w) * size_t(h));
    for (int r = 0; r < h; ++r)
        std::copy_n(all.begin() + ptrdiff_t(size_t(y + r) * size_t(src.Width) + size_t(x)), w,
                    part.begin() + ptrdiff_t(size_t(r) * size_t(w)));
    // format may differ from the source's, and ImageFromStraight forces alpha to 255 when it has
    // no alpha channel.
    GpImageImpl* img = ImageFromStraight(w, h, part.data(), format);
    if (!img)
        return nullptr;
    img->RawFormat = src.RawFormat;
    img->DpiX = src.DpiX;
    img->DpiY = src.DpiY;
    return img;
}

GpImageImpl* Bm(GpBitmap* b) { return static_cast<GpImageImpl*>(b); }

// The bitmap whose pixel (x, y) may be read or written one at a time: it must
// lie inside and the bits must not be locked.
Status PixelAccess(GpBitmap* bitmap, INT x, INT y, GpImageImpl** img)
{
    if (!bitmap)
        return InvalidParameter;
    *img = Bm(bitmap);
    // *img is set before the range check, so on failure it still points at the bitmap.
    if (x < 0 || y < 0 || x >= (*img)->Width || y >= (*img)->Height)
        return InvalidParameter;
    // A locked bitmap gives WrongState rather than InvalidParameter.
    return (*img)->Locked ? WrongState : Ok;
}

// Answers one property of an image, once both pointers are known good.
template <class T, class F> Status Answer(GpImage* image, T* out, F property)
{
    if (!image || !out)
        return InvalidParameter;
    *out = property(*I(image));
    return Ok;
}

}  // namespace

uint32_t Premultiply(uint32_t c)
{
    // Scales each colour channel by alpha/255 with rounding. For example, 0x80FF0000 gives
    // (255*128+127)/255 = 128, so 0x80800000. A fully transparent pixel loses its colour and
    // becomes 0.
    uint32_t a = c >> 24;
    if (a == 255)
        return c;
    if (a == 0)
        return 0;
    auto ch = [&](int s) { return ((((c >> s) & 0xFF) * a + 127) / 255) << s; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

uint32_t Unpremultiply(uint32_t c)
{
    // The inverse, with rounding and a cap at 255. For example, 0x80800000 gives (128*255+64)/128
    // = 255, restoring 0x80FF0000. Channels larger than alpha are clamped, opaque values pass
    // unchanged, and alpha 0 gives 0.
    uint32_t a = c >> 24;
    if (a == 255 || a == 0)
        return a == 0 ? 0 : c;
    auto ch = [&](int s) { return std::min(255u, (((c >> s) & 0xFF) * 255 + a / 2) / a) << s; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

// The surface is always ARGB32 whatever format is given; Format only records the requested layout.
GpImageImpl::GpImageImpl(int w, int h, PixelFormat format)
    : Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), Width(w), Height(h), Format(format)
{
}

GpImageImpl::~GpImageImpl() { cairo_surface_destroy(Surface); }

uint32_t GpImageImpl::StraightPixel(int x, int y) const
{
    // Uses the straight copy when present, because unpremultiplying loses precision at low alpha.
    if (!Straight.empty())
        return Straight[size_t(y) * size_t(Width) + size_t(x)];
    cairo_surface_flush(Surface);
    return Unpremultiply(SurfaceRow(Surface, y)[x]);
}

void GpImageImpl::SetStraightPixel(int x, int y, uint32_t argb)
{
    if (!(Format & 0x40000) && !(Format & 0x10000))  // no alpha channel in this format
        argb |= 0xFF000000u;
    // The first write builds the straight copy from the whole surface, so the copy never covers
    // only some pixels.
    if (Straight.empty())
        Straight = AllStraight(*this);
    Straight[size_t(y) * size_t(Width) + size_t(x)] = argb;
    // cairo needs a flush before direct access and the changed pixel marked dirty afterwards.
    cairo_surface_flush(Surface);
    SurfaceRow(Surface, y)[x] = Premultiply(argb);
    cairo_surface_mark_dirty_rectangle(Surface, x, y, 1, 1);
}

// Called before drawing on the surface. The straight copy would go stale there, so it is dropped
// and reads use the surface.
void GpImageImpl::SurfaceChanging() { Straight.clear(); }

GpImageImpl* NewImage(int w, int h, PixelFormat format)
{
    if (!ValidDimensions(w, h))
        return nullptr;
    auto* img = new GpImageImpl(w, h, format);
    // cairo returns an error surface rather than null when it cannot allocate. Creation is
    // therefore checked through SurfaceMade, and the half-built image is deleted on failure.
    if (!SurfaceMade(img->Surface)) {
        delete img;
        return nullptr;
    }
    return img;
}

GpImageImpl* ImageFromStraight(int w, int h, const uint32_t* pixels, PixelFormat format)
{
    GpImageImpl* img = NewImage(w, h, format);
    if (!img)
        return nullptr;
    // Copies the pixels, so the caller's buffer stays the caller's to reuse or share.
    img->Straight.assign(pixels, pixels + size_t(w) * size_t(h));
    // Formats without an alpha channel hold opaque pixels; palettes may be transparent.
    bool opaque = !(format & 0x40000) && !(format & 0x10000);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = SurfaceRow(img->Surface, y);
        for (int x = 0; x < w; ++x) {
            uint32_t& s = img->Straight[size_t(y) * size_t(w) + size_t(x)];
            if (opaque)
                s |= 0xFF000000u;
            row[x] = Premultiply(s);
        }
    }
    // The whole surface was written directly, so cairo is told all of it changed.
    cairo_surface_mark_dirty(img->Surface);
    return img;
}

Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap)
{
    int bpp = BytesPerPixel(format);
    if (!bitmap || !ValidDimensions(width, height) || bpp == 0)
        return InvalidParameter;
    // A supplied buffer needs a stride that is a multiple of 4 and at least one row long, in
    // either direction. For example, width 10 at 24 bits needs 30 bytes, so the smallest stride is
    // 32; a negative stride walks rows upward.
    if (scan0 && (stride % 4 != 0 || std::abs(int64_t(stride)) < int64_t(width) * bpp))
        return InvalidParameter;
    // Without a buffer, the new image has only its fresh surface and no straight copy.
    if (!scan0) {
        *bitmap = NewImage(width, height, format);
        return *bitmap ? Ok : OutOfMemory;
    }
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (INT y = 0; y < height; ++y) {
        const uint8_t* row = scan0 + ptrdiff_t(y) * stride;
        for (INT x = 0; x < width; ++x)
            px[size_t(y) * size_t(width) + size_t(x)] = ReadPixel(row + ptrdiff_t(x) * bpp, format);
    }
    *bitmap = ImageFromStraight(width, height, px.data(), format);
    return *bitmap ? Ok : OutOfMemory;
}

Status GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target, GpBitmap** bitmap)
{
    if (!target)
        return InvalidParameter;
    // target is only checked for null. The result is a blank 32bppPARGB bitmap of the given size.
    return GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, bitmap);
}

Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, void*, GpBitmap** bitmap)
{
    if (!hbm || !bitmap)
        return InvalidParameter;
    int stride = 0;
    const uint32_t* bits = GetBitmapBits32(hbm, &stride);
    TSize size = GetBitmapSize(hbm);
    if (!ValidDimensions(size.cx, size.cy))
        return InvalidParameter;
    std::vector<uint32_t> px(size_t(size.cx) * size_t(size.cy));
    // Source rows are stride/4 pixels apart. The result is marked 32bppRGB, so every pixel becomes
    // opaque.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            px[size_t(y) * size_t(size.cx) + size_t(x)] =
                Unpremultiply(bits[size_t(y) * size_t(stride / 4) + size_t(x)]);
    *bitmap = ImageFromStraight(size.cx, size.cy, px.data(), PixelFormat32bppRGB);
    return *bitmap ? Ok : OutOfMemory;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbmReturn, ARGB background)
{
    if (!bitmap || !hbmReturn)
        return InvalidParameter;
    GpImageImpl* img = Bm(bitmap);
    HBITMAP hbm = CreateBitmap32(img->Width, img->Height);
    if (!hbm)
        return OutOfMemory;
    // The background is painted first and the image composited over it, so transparent pixels show
    // the background colour.
    cairo_t* cr = cairo_create(hbm->Surface);
    SetSourceARGB(cr, background);
    cairo_paint(cr);
    cairo_set_source_surface(cr, img->Surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    *hbmReturn = hbm;
    return Ok;
}

Status GdipCloneImage(GpImage* image, GpImage** cloneImage)
{
    if (!image || !cloneImage)
        return InvalidParameter;
    const GpImageImpl* src = I(image);
    *cloneImage = CopyArea(*src, 0, 0, src->Width, src->Height, src->Format);
    return *cloneImage ? Ok : OutOfMemory;
}

Status GdipCloneBitmapArea(REAL x, REAL y, REAL width, REAL height, PixelFormat format, GpBitmap* srcBitmap,
                           GpBitmap** dstBitmap)
{
    if (!AllFinite(x, y, width, height))
        return InvalidParameter;
    // Coordinates are rounded to the nearest integer, halves away from zero (0.5 becomes 1),
    // before the integer checks.
    return GdipCloneBitmapAreaI(INT(std::lround(x)), INT(std::lround(y)), INT(std::lround(width)),
                                INT(std::lround(height)), format, srcBitmap, dstBitmap);
}

Status GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* srcBitmap,
                            GpBitmap** dstBitmap)
{
    if (!srcBitmap || !dstBitmap || x < 0 || y < 0 || width <= 0 || height <= 0)
        return InvalidParameter;
    const GpImageImpl* src = Bm(srcBitmap);
    // The rectangle must lie fully inside the source, with sums done in 64 bits. A format of zero
    // then keeps the source format.
    if (int64_t(x) + width > src->Width || int64_t(y) + height > src->Height)
        return InvalidParameter;
    *dstBitmap = CopyArea(*src, x, y, width, height, format ? format : src->Format);
    return *dstBitmap ? Ok : OutOfMemory;
}

Status GdipDisposeImage(GpImage* image)
{
    if (!image)
        return InvalidParameter;
    // An image that graphics are still drawing on is refused with ObjectBusy.
    if (I(image)->Graphics > 0)
        return ObjectBusy;
    delete image;
    return Ok;
}

Status GdipGetImageType(GpImage* image, ImageType* type)
{
    return Answer(image, type, [](const GpImageImpl&) { return ImageTypeBitmap; });
}

Status GdipGetImageWidth(GpImage* image, UINT* width)
{
    return Answer(image, width, [](const GpImageImpl& i) { return UINT(i.Width); });
}

Status GdipGetImageHeight(GpImage* image, UINT* height)
{
    return Answer(image, height, [](const GpImageImpl& i) { return UINT(i.Height); });
}

Status GdipGetImageDimension(GpImage* image, REAL* width, REAL* height)
{
    if (!image || !width || !height)
        return InvalidParameter;
    *width = REAL(I(image)->Width);
    *height = REAL(I(image)->Height);
    return Ok;
}

Status GdipGetImageBounds(GpImage* image, GpRectF* srcRect, GpUnit* srcUnit)
{
    if (!image || !srcRect || !srcUnit)
        return InvalidParameter;
    *srcRect = {0, 0, REAL(I(image)->Width), REAL(I(image)->Height)};
    *srcUnit = UnitPixel;
    return Ok;
}

Status GdipGetImagePixelFormat(GpImage* image, PixelFormat* format)
{
    return Answer(image, format, [](const GpImageImpl& i) { return i.Format; });
}

Status GdipGetImageRawFormat(GpImage* image, TGUID* format)
{
    return Answer(image, format, [](const GpImageImpl& i) { return i.RawFormat; });
}

Status GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution)
{
    return Answer(image, resolution, [](const GpImageImpl& i) { return i.DpiX; });
}

Status GdipGetImageVerticalResolution(GpImage* image, REAL* resolution)
{
    return Answer(image, resolution, [](const GpImageImpl& i) { return i.DpiY; });
}

Status GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi)
{
    if (!bitmap || !AllFinite(xdpi, ydpi) || xdpi <= 0 || ydpi <= 0)
        return InvalidParameter;
    Bm(bitmap)->DpiX = xdpi;
    Bm(bitmap)->DpiY = ydpi;
    return Ok;
}

Status GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight, GpImage** thumbImage, ImageAbort, void*)
{
    if (!image || !thumbImage)
        return InvalidParameter;
    const GpImageImpl* src = I(image);
    // A zero width or height means 120 pixels.
    UINT w = thumbWidth ? thumbWidth : 120, h = thumbHeight ? thumbHeight : 120;
    if (!ValidDimensions(w, h))
        return InvalidParameter;
    GpImageImpl* img = NewImage(int(w), int(h), PixelFormat32bppPARGB);
    if (!img)
        return OutOfMemory;
    cairo_t* cr = cairo_create(img->Surface);
    // Each axis is scaled on its own, so aspect ratio is not kept. For example, 240 by 120 into
    // 120 by 120 scales by 0.5 and 1.
    cairo_scale(cr, double(w) / src->Width, double(h) / src->Height);
    cairo_set_source_surface(cr, src->Surface, 0, 0);
    // Pad extension repeats edge pixels, so sampling past the border does not fade the edges to
    // transparent.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    *thumbImage = img;
    return Ok;
}

Status GdipImageRotateFlip(GpImage* image, RotateFlipType rfType)
{
    if (!image || rfType < RotateNoneFlipNone || rfType > Rotate270FlipX)
        return InvalidParameter;
    GpImageImpl* img = I(image);
    if (img->Graphics > 0 || img->Locked)
        return ObjectBusy;
    // The low two bits count clockwise quarter turns, and every value from RotateNoneFlipX upward
    // also mirrors horizontally.
    int turns = rfType & 3;
    bool flipX = rfType >= RotateNoneFlipX;
    std::vector<uint32_t> src = AllStraight(*img);
    int w = img->Width, h = img->Height;
    // Odd turn counts swap width and height. For example, 3 by 2 turned once becomes 2 by 3, and
    // destination (0, 0) reads source (0, 1), the bottom-left pixel, as a clockwise turn requires.
    int nw = (turns & 1) ? h : w, nh = (turns & 1) ? w : h;
    std::vector<uint32_t> dst(src.size());
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            int fx = flipX ? nw - 1 - x : x;  // the flip follows the turn
            int sx = 0, sy = 0;
            switch (turns) {  // clockwise turns: where destination (fx, y) came from
            case 0:
                sx = fx;
                sy = y;
                break;
            case 1:
                sx = y;
                sy = h - 1 - fx;
                break;
            case 2:
                sx = w - 1 - fx;
                sy = h - 1 - y;
                break;
            default:
                sx = w - 1 - y;
                sy = fx;
                break;
            }
            dst[size_t(y) * size_t(nw) + size_t(x)] = src[size_t(sy) * size_t(w) + size_t(sx)];
        }
    GpImageImpl* turned = ImageFromStraight(nw, nh, dst.data(), img->Format);
    if (!turned)
        return OutOfMemory;
    // The new pixels are swapped into the existing object so the caller's handle stays valid and
    // keeps its format. Deleting turned then destroys the old surface.
    std::swap(img->Surface, turned->Surface);
    std::swap(img->Straight, turned->Straight);
    img->Width = nw;
    img->Height = nh;
    delete turned;
    return Ok;
}

Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color)
{
    GpImageImpl* img = nullptr;
    // A null color fails before the bitmap is looked at. On success, the straight value is
    // returned, not the premultiplied surface pixel.
    Status st = color ? PixelAccess(bitmap, x, y, &img) : InvalidParameter;
    if (st == Ok)
        *color = img->StraightPixel(x, y);
    return st;
}

Status GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color)
{
    GpImageImpl* img = nullptr;
    Status st = PixelAccess(bitmap, x, y, &img);
    if (st == Ok)
        img->SetStraightPixel(x, y, color);
    return st;
}

Status GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!bitmap || !data || !(flags & (ImageLockModeRead | ImageLockModeWrite)))
        return InvalidParameter;
    GpImageImpl* img = Bm(bitmap);
    // A null rect locks the whole image.
    GpRect r = rect ? *rect : GpRect {0, 0, img->Width, img->Height};
    int bpp = BytesPerPixel(format);
    if (bpp == 0 || r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || int64_t(r.X) + r.Width > img->Width ||
        int64_t(r.Y) + r.Height > img->Height)
        return InvalidParameter;
    // Only one lock may be held at a time.
    if (img->Locked)
        return WrongState;
    const bool user = flags & ImageLockModeUserInputBuf;
    if (user && (!data->Scan0 || std::abs(int64_t(data->Stride)) < int64_t(r.Width) * bpp))
        return InvalidParameter;
    // An internal buffer's stride rounds each row up to a multiple of 4 bytes; for example, 5
    // pixels at 24 bits need 15 bytes, so the stride is 16. A user buffer keeps the caller's
    // stride.
    INT stride = user ? data->Stride : INT((r.Width * bpp + 3) & ~3);
    uint8_t* base;
    if (user) {
        base = static_cast<uint8_t*>(data->Scan0);
    } else {
        // The buffer is zero-filled, so a write-only lock starts from zeros rather than from the
        // image.
        img->LockBuffer.assign(size_t(stride) * size_t(r.Height), 0);
        base = img->LockBuffer.data();
    }
    if (flags & ImageLockModeRead)
        for (INT y = 0; y < r.Height; ++y)
            for (INT x = 0; x < r.Width; ++x)
                WritePixel(base + ptrdiff_t(y) * stride + ptrdiff_t(x) * bpp, format,
                           img->StraightPixel(r.X + x, r.Y + y));
    data->Width = UINT(r.Width);
    data->Height = UINT(r.Height);
    data->Stride = stride;
    data->PixelFormat = format;
    data->Scan0 = base;
    img->Locked = true;
    // The lock data is saved here, so unlocking uses these values and not whatever the caller
    // passes back.
    img->LockData = *data;
    img->LockRect = r;
    img->LockFlags = flags;
    return Ok;
}

Status GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data)
{
    if (!bitmap || !data)
        return InvalidParameter;
    GpImageImpl* img = Bm(bitmap);
    if (!img->Locked)
        return WrongState;
    img->Locked = false;
    // Only write locks copy back. Each pixel goes through SetStraightPixel after conversion from
    // the locked format, which also builds the straight copy.
    if (img->LockFlags & ImageLockModeWrite) {
        const BitmapData& d = img->LockData;
        int bpp = BytesPerPixel(d.PixelFormat);
        const auto* base = static_cast<const uint8_t*>(d.Scan0);
        for (INT y = 0; y < img->LockRect.Height; ++y)
            for (INT x = 0; x < img->LockRect.Width; ++x)
                img->SetStraightPixel(img->LockRect.X + x, img->LockRect.Y + y,
                                      ReadPixel(base + ptrdiff_t(y) * d.Stride + ptrdiff_t(x) * bpp, d.PixelFormat));
    }
    // The internal buffer is freed; a user buffer stays with the caller.
    img->LockBuffer.clear();
    img->LockBuffer.shrink_to_fit();
    return Ok;
}

}  // namespace dcs::gdiplus
