/*
 * Draws images onto a graphics and keeps per-category colour adjustments for them. An
 * image-attributes object holds one TColorAdjust per ColorAdjustType, and each setter changes one
 * adjustment of one category. TColorAdjust::Apply runs a single unpremultiplied ARGB colour
 * through the enabled adjustments in a fixed order: no-op, colour key, remap table, colour matrix,
 * threshold and gamma, then ink separation. GdipDrawImageRectRect applies the bitmap-category
 * adjustments from attrs->For to a private copy of the image's pixels. It then paints that copy
 * through a pattern mapping the destination rectangle onto the source rectangle, on a TPainter's
 * pixel grid. The other draw calls reduce to that one.
 */
#include "platform/gdiplus/ColorProfiles.h"
#include "platform/gdiplus/GdipObjects.h"

namespace dcs::gdiplus {
namespace {

GpImageAttributesImpl* A(GpImageAttributes* a) { return static_cast<GpImageAttributesImpl*>(a); }

bool ValidType(ColorAdjustType type) { return type >= ColorAdjustTypeDefault && type < ColorAdjustTypeCount; }

// The category's adjustments to change; null for a bad handle or category.
TColorAdjust* Category(GpImageAttributes* imageattr, ColorAdjustType type)
{
    return imageattr && ValidType(type) ? &A(imageattr)->Adjust[type] : nullptr;
}

// Clamps a 0..1 value and rounds it to a byte; 0.5 gives 128, since lround rounds 127.5 away from
// zero.
uint32_t Channel(double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// The colour as the row vector (r, g, b, a, 1) of 0..1 values times the matrix.
ARGB Transformed(const ColorMatrix& m, ARGB c)
{
    // The input order is r, g, b, a, 1, read from bits 16, 8, 0 and 24, so the fifth matrix row
    // adds a constant to each output.
    const double in[5] = {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0,
                          1.0};
    double out[4] = {};
    // Only the first four columns are used. Example: the identity with m[3][3] = 0.5 turns alpha
    // 255 into 128 and leaves the colour unchanged.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            out[j] += in[i] * m.m[i][j];
    return (Channel(out[3]) << 24) | (Channel(out[0]) << 16) | (Channel(out[1]) << 8) | Channel(out[2]);
}

// Each colour channel, as 0..1, sent to full above the threshold and to none at or
// below it, then raised to the gamma.
ARGB Toned(const TColorAdjust& a, ARGB c)
{
    // Alpha is kept; only the three colour bytes are toned.
    ARGB out = c & 0xFF000000;
    for (int sh = 0; sh < 24; sh += 8) {
        double v = ((c >> sh) & 0xFF) / 255.0;
        if (a.Threshold)
            v = v > a.ThresholdValue ? 1 : 0;
        if (a.Gamma)
            v = std::pow(v, double(a.GammaValue));
        out |= Channel(v) << sh;
    }
    return out;
}

// The grey of one ink: white where there is none of it, black where it is full.
ARGB Separated(const TColorAdjust& a, ARGB c)
{
    // A loaded profile computes the inks, otherwise NaiveInks does. The chosen ink is inverted and
    // copied into all three colour bytes by the 0x010101 multiplier, and alpha is kept.
    const TInks inks = a.Profile ? (*a.Profile)(c) : NaiveInks(c);
    return (c & 0xFF000000) | Channel(1 - inks[a.Ink]) * 0x010101u;
}

bool FiniteMatrix(const ColorMatrix& m)
{
    // All 25 entries of the 5×5 matrix must be finite.
    return std::all_of(&m.m[0][0], &m.m[0][0] + 25, [](REAL v) { return std::isfinite(v); });
}

cairo_filter_t Filter(InterpolationMode mode, const cairo_matrix_t& m)
{
    // Nearest sampling is used when source pixels land exactly on device pixels (unit scale,
    // possibly mirrored, no shear, whole-number offset) or when it is asked for. The bicubic and
    // high-quality modes get cairo's GOOD filter, and every other mode gets bilinear.
    bool exact = std::abs(m.xx) == 1 && std::abs(m.yy) == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
        m.y0 == std::floor(m.y0);
    if (exact || mode == InterpolationModeNearestNeighbor)
        return CAIRO_FILTER_NEAREST;
    if (mode == InterpolationModeHighQualityBicubic || mode == InterpolationModeBicubic ||
        mode == InterpolationModeHighQuality)
        return CAIRO_FILTER_GOOD;
    return CAIRO_FILTER_BILINEAR;
}

}  // namespace

ARGB TColorAdjust::Apply(ARGB c) const
{
    if (NoOp)
        return c;
    // A colour whose red, green and blue each fall between the matching bytes of KeyLow and
    // KeyHigh becomes 0, transparent black, and no later step runs. Alpha is not compared.
    if (ColorKey) {
        bool in = true;
        for (int sh = 0; sh < 24 && in; sh += 8) {
            uint32_t v = (c >> sh) & 0xFF;
            in = v >= ((KeyLow >> sh) & 0xFF) && v <= ((KeyHigh >> sh) & 0xFF);
        }
        if (in)
            return 0;
    }
    // The first entry whose old colour equals the whole ARGB value wins.
    if (Remap)
        for (const ColorMap& e : Map)
            if (e.oldColor == c) {
                c = e.newColor;
                break;
            }
    if (Matrix) {
        // Non-grey colours always use Color. Grey ones use Color with the Default flag, Gray with
        // AltGray, and are left as they are with any other flag.
        const bool grey = ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
        if (!grey || MatrixFlags == ColorMatrixFlagsDefault)
            c = Transformed(Color, c);
        else if (MatrixFlags == ColorMatrixFlagsAltGray)
            c = Transformed(Gray, c);
    }
    // Threshold and gamma work on the colour as the earlier steps left it.
    if (Threshold || Gamma)
        c = Toned(*this, c);
    if (Separation)
        c = Separated(*this, c);
    return c;
}

// Runs Apply over every pixel of an ARGB32 image surface in place. Cairo stores premultiplied
// alpha, so each pixel is unpremultiplied before the adjustment and premultiplied again after. The
// flush before and the mark_dirty after bracket the direct access to the data.
void AdjustSurface(cairo_surface_t* s, const TColorAdjust& a)
{
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which can be more than 4 × width.
        auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x)
            row[x] = Premultiply(a.Apply(Unpremultiply(row[x])));
    }
    cairo_surface_mark_dirty(s);
}

Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty, REAL dstwidth, REAL dstheight,
                             REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                             const GpImageAttributes* imageAttributes, DrawImageAbort, void*)
{
    Status st = CheckGraphics(graphics);
    if (st != Ok)
        return st;
    // Negative destination sizes are allowed and mirror the image; source sizes must be positive.
    if (!image || !AllFinite(dstx, dsty, dstwidth, dstheight, srcx, srcy, srcwidth, srcheight) || dstwidth == 0 ||
        dstheight == 0 || srcwidth <= 0 || srcheight <= 0)
        return InvalidParameter;
    // Pixel and World are treated alike: source coordinates are used as image pixels.
    if (srcUnit != UnitPixel && srcUnit != UnitWorld)
        return NotImplemented;
    GpImageImpl* img = I(image);
    if (img->Locked)
        return WrongState;
    // source holds a reference of its own, so it can be swapped for the adjusted copy and released
    // the same way in either case.
    cairo_surface_t* source = cairo_surface_reference(img->Surface);
    auto* attrs = static_cast<const GpImageAttributesImpl*>(imageAttributes);
    if (attrs && attrs->For(ColorAdjustTypeBitmap).Any()) {
        // The image is painted into a new ARGB32 surface of its own size, so the adjustment never
        // touches the image's pixels.
        cairo_surface_t* keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img->Width, img->Height);
        if (!SurfaceMade(keyed)) {
            cairo_surface_destroy(keyed);
            cairo_surface_destroy(source);
            return OutOfMemory;
        }
        cairo_t* c = cairo_create(keyed);
        cairo_set_source_surface(c, source, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        AdjustSurface(keyed, attrs->For(ColorAdjustTypeBitmap));
        cairo_surface_destroy(source);
        source = keyed;
    }
    {
        TPainter p(G(graphics), false);  // images stay on the pixel grid
        cairo_t* cr = p.Cr();
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(source);
        cairo_matrix_t m;  // destination rectangle -> source rectangle
        // A destination point (dstx + u, dsty + v) samples source (srcx + u × srcwidth / dstwidth,
        // srcy + v × srcheight / dstheight). Example: destination {10, 10, 200, 100} from source
        // {0, 0, 100, 50} samples (50, 25) at (110, 60).
        cairo_matrix_init_translate(&m, srcx, srcy);
        cairo_matrix_scale(&m, srcwidth / dstwidth, srcheight / dstheight);
        cairo_matrix_translate(&m, -dstx, -dsty);
        cairo_pattern_set_matrix(pat, &m);
        // Samples past the surface edge take the nearest edge pixel instead of transparency.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        // Inverting m gives source to destination, and multiplying by the context's matrix gives
        // source to device, which Filter tests for an exact pixel mapping.
        cairo_matrix_t toDevice, inv = m;
        cairo_get_matrix(cr, &toDevice);
        cairo_matrix_invert(&inv);
        cairo_matrix_t srcToDevice;
        cairo_matrix_multiply(&srcToDevice, &inv, &toDevice);
        cairo_pattern_set_filter(pat, Filter(G(graphics)->S.Interpolation, srcToDevice));
        cairo_set_source(cr, pat);
        // The rectangle is normalized so negative sizes still fill the covered area; the pattern
        // matrix supplies the mirroring.
        cairo_rectangle(cr, std::min(dstx, dstx + dstwidth), std::min(dsty, dsty + dstheight), std::abs(dstwidth),
                        std::abs(dstheight));
        cairo_fill(cr);
        cairo_pattern_destroy(pat);
    }
    // The painter has finished, including any mask compositing, before the last reference to
    // source is released.
    cairo_surface_destroy(source);
    return Ok;
}

Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth, INT dstheight,
                              INT srcx, INT srcy, INT srcwidth, INT srcheight, GpUnit srcUnit,
                              const GpImageAttributes* imageAttributes, DrawImageAbort callback, void* callbackData)
{
    return GdipDrawImageRectRect(graphics, image, REAL(dstx), REAL(dsty), REAL(dstwidth), REAL(dstheight), REAL(srcx),
                                 REAL(srcy), REAL(srcwidth), REAL(srcheight), srcUnit, imageAttributes, callback,
                                 callbackData);
}

Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height)
{
    if (!image)
        return InvalidParameter;
    // Draws the whole image into the rectangle, without attributes.
    return GdipDrawImageRectRect(graphics, image, x, y, width, height, 0, 0, REAL(I(image)->Width),
                                 REAL(I(image)->Height), UnitPixel, nullptr, nullptr, nullptr);
}

Status GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height)
{
    return GdipDrawImageRect(graphics, image, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y)
{
    if (!image)
        return InvalidParameter;
    // At the image's physical size: its resolution against the screen's 96 DPI.
    const GpImageImpl* img = I(image);
    // Example: an image 100 pixels wide at 192 DPI is drawn 50 units wide.
    return GdipDrawImageRect(graphics, image, x, y, REAL(img->Width * 96.0 / img->DpiX),
                             REAL(img->Height * 96.0 / img->DpiY));
}

Status GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y)
{
    return GdipDrawImage(graphics, image, REAL(x), REAL(y));
}

Status GdipCreateImageAttributes(GpImageAttributes** imageattr)
{
    if (!imageattr)
        return InvalidParameter;
    *imageattr = new GpImageAttributesImpl;
    return Ok;
}

Status GdipCloneImageAttributes(const GpImageAttributes* imageattr, GpImageAttributes** cloneImageattr)
{
    if (!imageattr || !cloneImageattr)
        return InvalidParameter;
    *cloneImageattr = new GpImageAttributesImpl(*static_cast<const GpImageAttributesImpl*>(imageattr));
    return Ok;
}

Status GdipDisposeImageAttributes(GpImageAttributes* imageattr) { return DeleteObjectOf(imageattr); }

Status GdipSetImageAttributesToIdentity(GpImageAttributes* imageattr, ColorAdjustType)
{
    // Accepts any category and changes nothing.
    return imageattr ? Ok : InvalidParameter;
}

Status GdipResetImageAttributes(GpImageAttributes* imageattr, ColorAdjustType type)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a)
        return InvalidParameter;
    *a = {};
    return Ok;
}

Status GdipSetImageAttributesColorKeys(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag,
                                       ARGB colorLow, ARGB colorHigh)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a)
        return InvalidParameter;
    // The key range is stored even when disabled.
    a->ColorKey = enableFlag != 0;
    a->KeyLow = colorLow;
    a->KeyHigh = colorHigh;
    return Ok;
}

Status GdipSetImageAttributesColorMatrix(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag,
                                         const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                                         ColorMatrixFlags flags)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a)
        return InvalidParameter;
    // Disabling leaves the stored matrices in place.
    if (!enableFlag) {
        a->Matrix = false;
        return Ok;
    }
    // AltGray requires a gray matrix, and any gray matrix given must be finite.
    if (!colorMatrix || !FiniteMatrix(*colorMatrix) || flags < ColorMatrixFlagsDefault ||
        flags > ColorMatrixFlagsAltGray || (flags == ColorMatrixFlagsAltGray && !grayMatrix) ||
        (grayMatrix && !FiniteMatrix(*grayMatrix)))
        return InvalidParameter;
    a->Matrix = true;
    a->Color = *colorMatrix;
    // Without a gray matrix, Gray is stored as all zeros.
    a->Gray = grayMatrix ? *grayMatrix : ColorMatrix {};
    a->MatrixFlags = flags;
    return Ok;
}

Status GdipSetImageAttributesThreshold(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag,
                                       REAL threshold)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a || (enableFlag && !std::isfinite(threshold)))
        return InvalidParameter;
    a->Threshold = enableFlag != 0;
    // Disabling stores a threshold of 0.
    a->ThresholdValue = enableFlag ? threshold : 0;
    return Ok;
}

Status GdipSetImageAttributesGamma(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag, REAL gamma)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a || (enableFlag && !(std::isfinite(gamma) && gamma > 0)))
        return InvalidParameter;
    a->Gamma = enableFlag != 0;
    // Disabling stores 1, the exponent that changes nothing.
    a->GammaValue = enableFlag ? gamma : 1;
    return Ok;
}

Status GdipSetImageAttributesNoOp(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a)
        return InvalidParameter;
    // While NoOp is set, Apply returns colours unchanged; the other settings stay stored.
    a->NoOp = enableFlag != 0;
    return Ok;
}

Status GdipSetImageAttributesOutputChannel(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag,
                                           ColorChannelFlags channelFlags)
{
    TColorAdjust* a = Category(imageattr, type);
    // Only the C through K flags are accepted when enabling; disabling stores
    // ColorChannelFlagsLast.
    if (!a || (enableFlag && (channelFlags < ColorChannelFlagsC || channelFlags > ColorChannelFlagsK)))
        return InvalidParameter;
    a->Separation = enableFlag != 0;
    a->Ink = enableFlag ? channelFlags : ColorChannelFlagsLast;
    return Ok;
}

Status GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes* imageattr, ColorAdjustType type,
                                                       BOOL enableFlag, const WCHAR* colorProfileFilename)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a)
        return InvalidParameter;
    if (!enableFlag) {
        // Without a profile, Separated falls back to NaiveInks.
        a->Profile.reset();
        return Ok;
    }
    if (!colorProfileFilename)
        return InvalidParameter;
    const auto file = FindColorProfile(FromWide(colorProfileFilename, -1));
    // A name that cannot be found or opened leaves the current profile in place.
    if (!file)
        return FileNotFound;
    auto profile = TProfileSeparation::Open(*file);
    if (!profile)
        return InvalidParameter;  // not a CMYK profile of an output device
    a->Profile = std::move(profile);
    return Ok;
}

Status GdipSetImageAttributesRemapTable(GpImageAttributes* imageattr, ColorAdjustType type, BOOL enableFlag,
                                        UINT mapSize, const ColorMap* map)
{
    TColorAdjust* a = Category(imageattr, type);
    if (!a)
        return InvalidParameter;
    if (!enableFlag) {
        a->Remap = false;
        a->Map.clear();
        return Ok;
    }
    if (!map || mapSize == 0)
        return InvalidParameter;
    a->Remap = true;
    // The table is copied, so the caller's array need not outlive the call.
    a->Map.assign(map, map + mapSize);
    return Ok;
}

Status GdipSetImageAttributesWrapMode(GpImageAttributes* imageAttr, WrapMode wrap, ARGB, BOOL)
{
    // The wrap mode is only range-checked; nothing is stored.
    if (!imageAttr || wrap < WrapModeTile || wrap > WrapModeClamp)
        return InvalidParameter;
    return Ok;  // drawing always extends the edge pixels
}

Status GdipGetImageAttributesAdjustedPalette(GpImageAttributes* imageAttr, ColorPalette* colorPalette,
                                             ColorAdjustType colorAdjustType)
{
    // Category checks both the handle and the type before For is used to read the adjustment.
    if (!Category(imageAttr, colorAdjustType) || !colorPalette)
        return InvalidParameter;
    const TColorAdjust& a = A(imageAttr)->For(colorAdjustType);
    ARGB* entries = colorPalette->Entries;  // Count entries, past the declared one
    // The entries are adjusted in place through Apply.
    for (UINT i = 0; i < colorPalette->Count; ++i)
        entries[i] = a.Apply(entries[i]);
    return Ok;
}

}  // namespace dcs::gdiplus
