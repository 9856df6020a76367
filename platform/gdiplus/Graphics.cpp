/*
 * Implements the graphics-object calls over a cairo image surface: creation from a device context
 * or an image, the world transform, rendering settings, saved states and clipping. Each graphics
 * keeps its current state in S. The clip there is an integer pixel rectangle (ClipRect, valid when
 * HasClip) plus an optional A8 mask (ClipMask) for clips that are not exactly that rectangle. The
 * state owns one reference to the mask, so copies take a reference and replacements drop one.
 * Drawing goes through TPainter, which sets up a cairo context with that clip, operator,
 * antialiasing and matrix; when a mask exists, it paints into a group that its destructor masks
 * onto the target. GdipGraphicsClear and GdipGetDC call CheckGraphics, which reports ObjectBusy
 * while a device context from GdipGetDC has not been released.
 */
#include "platform/gdiplus/GdipObjects.h"

#include <algorithm>

namespace dcs::gdiplus {
namespace {

// Bounds reported by GdipGetClipBounds when no clip is set.
constexpr GpRectF kInfiniteClip {-4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f};

// Copies a state for the saved list; the extra mask reference lets the copy and the current state
// each be released with DropMask on its own.
TGraphicsState CopyState(const TGraphicsState& s)
{
    TGraphicsState c = s;
    if (c.ClipMask)
        cairo_surface_reference(c.ClipMask);
    return c;
}

// Releases the state's mask reference and nulls the pointer, so a second call releases nothing.
void DropMask(TGraphicsState& s)
{
    if (s.ClipMask)
        cairo_surface_destroy(s.ClipMask);
    s.ClipMask = nullptr;
}

// True when the matrix has no shear or rotation terms, so rectangles map to rectangles; negative
// scales (mirroring) still count.
bool AxisAligned(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0; }

// An A8 mask the size of the target, at least 1×1.
cairo_surface_t* NewMask(const GpGraphicsImpl* g)
{
    return cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(g->Width, 1), std::max(g->Height, 1));
}

// The current clip as a mask (all pixels when there is none).
cairo_surface_t* CurrentMask(GpGraphicsImpl* g)
{
    // Every branch returns a reference of its own, so the caller always destroys the result.
    if (g->S.ClipMask)
        return cairo_surface_reference(g->S.ClipMask);
    cairo_surface_t* m = NewMask(g);
    cairo_t* cr = cairo_create(m);
    // A rectangle-only clip is rebuilt by filling its rectangle with opaque alpha; with no clip
    // the whole mask is painted.
    if (g->S.HasClip) {
        const cairo_rectangle_int_t& r = g->S.ClipRect;
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
    } else {
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    return m;
}

// Installs a mask as the clip. ClipRect becomes the bounding box of the nonzero pixels, and the
// mask is kept with a new reference only when some pixel inside that box is not fully opaque; the
// caller keeps its own reference. Example: a mask whose only set pixels are opaque at x 3..5, y
// 2..4 gives ClipRect {3, 2, 3, 3} and no ClipMask.
void SetMaskClip(GpGraphicsImpl* g, cairo_surface_t* mask)
{
    DropMask(g->S);
    // Flushing before reading the data directly makes drawing still pending in the mask visible.
    cairo_surface_flush(mask);
    const uint8_t* d = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    // x1 stays -1 when no pixel is set; that case becomes an empty ClipRect below.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    bool full = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A8 data holds one byte per pixel, with rows stride bytes apart.
            if (d[y * stride + x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    g->S.HasClip = true;
    // An empty mask gives a zero-size rectangle; y0 is then h and y1 is -1, so the opacity scan
    // does not run and no mask is kept.
    g->S.ClipRect =
        x1 < 0 ? cairo_rectangle_int_t {0, 0, 0, 0} : cairo_rectangle_int_t {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    // A mask that is exactly its bounding rectangle needs no masking when painting.
    for (int y = y0; full && y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (d[y * stride + x] != 255) {
                // The break leaves only the row; the outer loop's full test stops the rest.
                full = false;
                break;
            }
    if (!full)
        g->S.ClipMask = cairo_surface_reference(mask);
}

// The pixels whose centres lie in the world rectangle, when the transform keeps axes.
bool PixelRect(const GpGraphicsImpl* g, const GpRectF& r, cairo_rectangle_int_t* out)
{
    // VectorMatrix includes the pixel-offset shift and the origin, so the transformed corners are
    // in target pixels.
    cairo_matrix_t m = g->VectorMatrix();
    if (!AxisAligned(m))
        return false;
    double x0 = r.X, y0 = r.Y, x1 = r.X + r.Width, y1 = r.Y + r.Height;
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    // Pixel i has its centre at i + 0.5, so the first pixel whose centre is at or past v is ceil(v
    // - 0.5). Example: edges 10.2 and 20.7 give l = 10 and rr = 21, the pixels 10..20 with centres
    // 10.5..20.5. Clamping keeps the int conversion in range.
    auto first = [](double v) { return std::clamp(std::ceil(v - 0.5), -1e7, 1e7); };
    int l = int(first(x0)), t = int(first(y0)), rr = int(first(x1)), b = int(first(y1));
    *out = {l, t, std::max(0, rr - l), std::max(0, b - t)};
    return true;
}

// Combines a region with the current clip. A single rectangle that replaces or intersects a
// rectangle-only clip under an axis-keeping transform stays a plain pixel rectangle. Every other
// case rasterizes the region into a full-size mask, combines it with the current clip as a mask,
// and hands the result to SetMaskClip.
Status ApplyClip(GpGraphicsImpl* g, const std::vector<TRegionOp>& ops, CombineMode mode)
{
    // Only modes from Replace through Complement are accepted.
    if (mode < CombineModeReplace || mode > CombineModeComplement)
        return InvalidParameter;
    cairo_rectangle_int_t pr;
    if (ops.size() == 1 && ops[0].Kind == TRegionOp::TKind::Rect && !g->S.ClipMask &&
        (mode == CombineModeReplace || mode == CombineModeIntersect) && PixelRect(g, ops[0].Rect, &pr)) {
        // The two pixel rectangles intersect, with the size clamped to zero when they do not
        // overlap. Example: {0, 0, 100, 50} with {80, 40, 50, 50} gives {80, 40, 20, 10}. With
        // Replace or no current clip, pr is used as it is.
        if (mode == CombineModeIntersect && g->S.HasClip) {
            const cairo_rectangle_int_t& c = g->S.ClipRect;
            int l = std::max(c.x, pr.x), t = std::max(c.y, pr.y);
            int r = std::min(c.x + c.width, pr.x + pr.width), b = std::min(c.y + c.height, pr.y + pr.height);
            pr = {l, t, std::max(0, r - l), std::max(0, b - t)};
        }
        DropMask(g->S);
        g->S.HasClip = true;
        g->S.ClipRect = pr;
        return Ok;
    }
    cairo_surface_t* shape = NewMask(g);
    RasterizeRegion(shape, ops, g->VectorMatrix());
    // Replace starts from the shape itself; other modes start from the current clip, which
    // CurrentMask turns into a mask when it is only a rectangle. Either way this is a reference of
    // its own.
    cairo_surface_t* mask = mode == CombineModeReplace ? cairo_surface_reference(shape) : CurrentMask(g);
    // On failure both references are released before reporting OutOfMemory.
    if (!SurfaceMade(shape) || !SurfaceMade(mask)) {
        cairo_surface_destroy(mask);
        cairo_surface_destroy(shape);
        return OutOfMemory;
    }
    // The combined result is read from mask afterwards.
    if (mode != CombineModeReplace)
        CombineMask(mask, shape, mode);
    // SetMaskClip takes its own reference, so both local ones are released here.
    SetMaskClip(g, mask);
    cairo_surface_destroy(mask);
    cairo_surface_destroy(shape);
    return Ok;
}

// Holds a reference to the target for the graphics' lifetime. The size is read once at creation,
// and the world transform starts as identity.
GpGraphicsImpl* NewGraphics(cairo_surface_t* target)
{
    auto* g = new GpGraphicsImpl;
    g->Target = cairo_surface_reference(target);
    g->Width = cairo_image_surface_get_width(target);
    g->Height = cairo_image_surface_get_height(target);
    cairo_matrix_init_identity(&g->S.World);
    return g;
}

// A rendering setting takes the values 0..hi of its enumeration.
template <class T> Status SetSetting(GpGraphics* graphics, T TGraphicsState::*field, T value, int hi)
{
    // Values are compared as int, so any value below 0 or above hi is rejected and the state is
    // left unchanged.
    if (!graphics || int(value) < 0 || int(value) > hi)
        return InvalidParameter;
    G(graphics)->S.*field = value;
    return Ok;
}

template <class T> Status GetSetting(GpGraphics* graphics, T TGraphicsState::*field, T* out)
{
    if (!graphics || !out)
        return InvalidParameter;
    *out = G(graphics)->S.*field;
    return Ok;
}

// Composes op with the world transform in the given order on a copy and stores the result only if
// it is invertible. A zero scale is therefore refused, and the previous transform stays.
Status Transform(GpGraphics* graphics, const cairo_matrix_t& op, MatrixOrder order)
{
    if (!graphics || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return InvalidParameter;
    cairo_matrix_t m = G(graphics)->S.World;
    Compose(m, op, order);
    if (!Invertible(m))
        return InvalidParameter;
    G(graphics)->S.World = m;
    return Ok;
}

}  // namespace

// Releases the current and every saved mask reference, any device context still handed out by
// GdipGetDC along with its bitmap, the image's count of graphics, and the target reference taken
// at creation.
GpGraphicsImpl::~GpGraphicsImpl()
{
    DropMask(S);
    for (auto& [id, s] : Saved)
        DropMask(s);
    if (HandedOut) {
        DeleteDC(HandedOut);
        DeleteObject(HandedOutBitmap);
    }
    if (Image)
        --Image->Graphics;
    cairo_surface_destroy(Target);
}

// Maps world coordinates to target pixels for vector drawing: the world transform first, then a
// shift by minus the origin. Half a pixel is added unless the pixel offset mode is HighQuality or
// Half. With other modes and origin (0, 0), world (0, 0) lands at device (0.5, 0.5), the centre of
// pixel 0.
cairo_matrix_t GpGraphicsImpl::VectorMatrix() const
{
    double off = (S.PixelOffset == PixelOffsetModeHighQuality || S.PixelOffset == PixelOffsetModeHalf) ? 0.0 : 0.5;
    cairo_matrix_t t, r;
    cairo_matrix_init_translate(&t, off - OriginX, off - OriginY);
    cairo_matrix_multiply(&r, &S.World, &t);
    return r;
}

// The same mapping without the half-pixel shift; it is used for images and for reading the clip
// back in world units.
cairo_matrix_t GpGraphicsImpl::GridMatrix() const
{
    cairo_matrix_t t, r;
    cairo_matrix_init_translate(&t, -OriginX, -OriginY);
    cairo_matrix_multiply(&r, &S.World, &t);
    return r;
}

// Reports ObjectBusy while a device context from GdipGetDC is still held.
Status CheckGraphics(GpGraphics* g)
{
    if (!g)
        return InvalidParameter;
    return G(g)->HandedOut ? ObjectBusy : Ok;
}

TPainter::TPainter(GpGraphicsImpl* g, bool vector) : FG(g), FCr(cairo_create(g->Target))
{
    const TGraphicsState& s = g->S;
    // The rectangle clip alone covers rectangle-only clips. A mask also needs a group, pushed
    // after the clip so that the group is already limited to the rectangle.
    if (s.HasClip) {
        cairo_rectangle(FCr, s.ClipRect.x, s.ClipRect.y, s.ClipRect.width, s.ClipRect.height);
        cairo_clip(FCr);
        if (s.ClipMask) {
            cairo_push_group(FCr);
            FGroup = true;
        }
    }
    // SourceCopy replaces destination pixels; any other mode blends over them.
    cairo_set_operator(FCr, s.Compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    bool smooth = s.Smoothing == SmoothingModeHighQuality || s.Smoothing == SmoothingModeAntiAlias ||
        s.Smoothing == SmoothingModeAntiAlias8x8;
    // Vector edges are antialiased only in the smoothing modes listed; image drawing (vector
    // false) always keeps the default.
    cairo_set_antialias(FCr, !vector || smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Images use the grid matrix, without the half-pixel shift.
    cairo_matrix_t m = vector ? g->VectorMatrix() : g->GridMatrix();
    cairo_set_matrix(FCr, &m);
    // Notifies the image before any pixel of its surface is drawn.
    if (g->Image)
        g->Image->SurfaceChanging();
}

// With a mask, the drawn group becomes the source and is painted through the mask at identity,
// since the mask is in target pixels. The rectangle clip set in the constructor still applies.
TPainter::~TPainter()
{
    if (FGroup) {
        cairo_pop_group_to_source(FCr);
        cairo_identity_matrix(FCr);
        cairo_mask_surface(FCr, FG->S.ClipMask, 0, 0);
    }
    cairo_destroy(FCr);
}

// Builds a graphics on the bitmap selected into the device context, takes its origin, and turns
// the context's clip region into the graphics clip. A null clip leaves the graphics unclipped, and
// a region with no rectangles becomes an empty rectangle.
Status GdipCreateFromHDC(HDC hdc, GpGraphics** graphics)
{
    if (!hdc || !graphics || !hdc->State.Bitmap)
        return InvalidParameter;
    GpGraphicsImpl* g = NewGraphics(hdc->State.Bitmap->Surface);
    g->OriginX = hdc->State.Origin.X;
    g->OriginY = hdc->State.Origin.Y;
    if (cairo_region_t* clip = hdc->State.Clip; clip && cairo_region_num_rectangles(clip) <= 1) {
        // One rectangle (or none): a clip rectangle, with no mask of the whole surface to
        // build and scan for every control painted through a device context.
        cairo_rectangle_int_t r {0, 0, 0, 0};
        if (cairo_region_num_rectangles(clip) == 1)
            cairo_region_get_rectangle(clip, 0, &r);
        // The rectangle is clamped to the surface. Example: region {-10, 5, 50, 20} on a 30×30
        // surface gives {0, 5, 30, 20}.
        const int l = std::max(r.x, 0), t = std::max(r.y, 0);
        const int rr = std::min(r.x + r.width, g->Width), b = std::min(r.y + r.height, g->Height);
        r = {l, t, std::max(0, rr - l), std::max(0, b - t)};
        g->S.HasClip = true;
        g->S.ClipRect = r;
    } else if (clip) {
        // Several rectangles are filled into a full-size mask; SetMaskClip reduces it to a plain
        // rectangle when they exactly tile their bounding box.
        cairo_surface_t* mask = NewMask(g);
        if (!SurfaceMade(mask)) {
            cairo_surface_destroy(mask);
            // Deleting g runs its destructor, which releases the target reference taken by
            // NewGraphics.
            delete g;
            return OutOfMemory;
        }
        cairo_t* cr = cairo_create(mask);
        for (int i = 0; i < cairo_region_num_rectangles(clip); ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(clip, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_fill(cr);
        cairo_destroy(cr);
        SetMaskClip(g, mask);
        cairo_surface_destroy(mask);
    }
    *graphics = g;
    return Ok;
}

// Draws directly on the image's own surface. A locked image is refused, and the image counts its
// graphics, a count the destructor lowers again.
Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics)
{
    if (!image || !graphics)
        return InvalidParameter;
    GpImageImpl* img = I(image);
    if (img->Format & 0x10000)  // indexed pixels cannot be drawn on
        return OutOfMemory;
    if (img->Locked)
        return WrongState;
    GpGraphicsImpl* g = NewGraphics(img->Surface);
    g->Image = img;
    ++img->Graphics;
    *graphics = g;
    return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) { return DeleteObjectOf(graphics); }

// Flushes pending cairo drawing on the target; the intention is ignored.
Status GdipFlush(GpGraphics* graphics, FlushIntention)
{
    if (!graphics)
        return InvalidParameter;
    cairo_surface_flush(G(graphics)->Target);
    return Ok;
}

// Wraps the target in a bitmap object selected into a new device context, with the window origin
// set to the graphics origin so both address the same pixels. Until GdipReleaseDC, CheckGraphics
// reports ObjectBusy, which also refuses a second GdipGetDC.
Status GdipGetDC(GpGraphics* graphics, HDC* hdc)
{
    Status st = CheckGraphics(graphics);
    if (st != Ok || !hdc)
        return st != Ok ? st : InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    g->HandedOutBitmap = new TBitmapObject(g->Target);
    g->HandedOut = CreateDCForBitmap(g->HandedOutBitmap);
    SetWindowOrgEx(g->HandedOut, int(g->OriginX), int(g->OriginY), nullptr);
    if (g->Image)
        g->Image->SurfaceChanging();
    *hdc = g->HandedOut;
    return Ok;
}

// Only the context returned by GdipGetDC is accepted. Releasing it deletes the context and its
// bitmap and clears both fields, which lets drawing calls pass CheckGraphics again.
Status GdipReleaseDC(GpGraphics* graphics, HDC hdc)
{
    if (!graphics || !hdc || G(graphics)->HandedOut != hdc)
        return InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    DeleteDC(g->HandedOut);
    DeleteObject(g->HandedOutBitmap);
    g->HandedOut = nullptr;
    g->HandedOutBitmap = nullptr;
    return Ok;
}

Status GdipGraphicsClear(GpGraphics* graphics, ARGB color)
{
    Status st = CheckGraphics(graphics);
    if (st != Ok)
        return st;
    TPainter p(G(graphics));
    // The SOURCE operator replaces the pixels inside the clip with the colour, alpha included,
    // instead of blending.
    cairo_set_operator(p.Cr(), CAIRO_OPERATOR_SOURCE);
    SetSourceARGB(p.Cr(), color);
    cairo_paint(p.Cr());
    return Ok;
}

Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix)
{
    // A singular matrix is refused, and the current transform is kept.
    if (!graphics || !matrix || !Invertible(M(matrix)))
        return InvalidParameter;
    G(graphics)->S.World = M(matrix);
    return Ok;
}

Status GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix)
{
    if (!graphics || !matrix)
        return InvalidParameter;
    M(matrix) = G(graphics)->S.World;
    return Ok;
}

Status GdipResetWorldTransform(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    cairo_matrix_init_identity(&G(graphics)->S.World);
    return Ok;
}

Status GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, MatrixOrder order)
{
    if (!matrix)
        return InvalidParameter;
    return Transform(graphics, M(matrix), order);
}

Status GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, MatrixOrder order)
{
    // Non-finite values are refused before anything is composed.
    if (!AllFinite(dx, dy))
        return InvalidParameter;
    return Transform(graphics, MakeMatrix(1, 0, 0, 1, dx, dy), order);
}

Status GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, MatrixOrder order)
{
    if (!AllFinite(sx, sy))
        return InvalidParameter;
    return Transform(graphics, MakeMatrix(sx, 0, 0, sy, 0, 0), order);
}

Status GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, MatrixOrder order)
{
    if (!Finite(angle))
        return InvalidParameter;
    // Converts degrees to radians for cos and sin; 90 degrees gives c near 0 and s of 1.
    double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return Transform(graphics, MakeMatrix(c, s, -s, c, 0, 0), order);
}

// The rendering settings with nothing to them but their range.
#define DCS_GRAPHICS_SETTING(Setter, Getter, Type, Field, Hi)                                                          \
    Status Setter(GpGraphics* graphics, Type value)                                                                    \
    {                                                                                                                  \
        return SetSetting(graphics, &TGraphicsState::Field, value, Hi);                                                \
    }                                                                                                                  \
    Status Getter(GpGraphics* graphics, Type* value) { return GetSetting(graphics, &TGraphicsState::Field, value); }

// Each last argument is the largest value SetSetting accepts, so Smoothing takes 0..5 and
// Compositing 0..1.
DCS_GRAPHICS_SETTING(GdipSetSmoothingMode, GdipGetSmoothingMode, SmoothingMode, Smoothing, 5)
DCS_GRAPHICS_SETTING(GdipSetPixelOffsetMode, GdipGetPixelOffsetMode, PixelOffsetMode, PixelOffset, 4)
DCS_GRAPHICS_SETTING(GdipSetCompositingMode, GdipGetCompositingMode, CompositingMode, Compositing, 1)
DCS_GRAPHICS_SETTING(GdipSetCompositingQuality, GdipGetCompositingQuality, CompositingQuality, Quality, 4)
DCS_GRAPHICS_SETTING(GdipSetTextRenderingHint, GdipGetTextRenderingHint, TextRenderingHint, TextHint, 5)
#undef DCS_GRAPHICS_SETTING

Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode)
{
    // Default is stored as Bilinear, so the getter never returns Default; the range check runs on
    // the replaced value.
    if (mode == InterpolationModeDefault)
        mode = InterpolationModeBilinear;
    return SetSetting(graphics, &TGraphicsState::Interpolation, mode, 7);
}

Status GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode)
{
    return GetSetting(graphics, &TGraphicsState::Interpolation, mode);
}

Status GdipSetPageUnit(GpGraphics* graphics, GpUnit unit)
{
    // Pages are measured in pixels only.
    if (!graphics)
        return InvalidParameter;
    // Other units report NotImplemented; nothing is stored either way.
    return unit == UnitPixel || unit == UnitDisplay ? Ok : NotImplemented;
}

Status GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit)
{
    if (!graphics || !unit)
        return InvalidParameter;
    *unit = UnitDisplay;
    return Ok;
}

// Resolution is fixed at 96 on both axes.
Status GdipGetDpiX(GpGraphics* graphics, REAL* dpi)
{
    if (!graphics || !dpi)
        return InvalidParameter;
    *dpi = 96;
    return Ok;
}

Status GdipGetDpiY(GpGraphics* graphics, REAL* dpi) { return GdipGetDpiX(graphics, dpi); }

// Hands out increasing ids from NextState and appends a copy of the state with its own mask
// reference, so Saved stays in save order.
Status GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state)
{
    if (!graphics || !state)
        return InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    *state = g->NextState++;
    g->Saved.emplace_back(*state, CopyState(g->S));
    return Ok;
}

Status GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state)
{
    if (!graphics)
        return InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    auto it = std::find_if(g->Saved.begin(), g->Saved.end(), [&](const auto& e) { return e.first == state; });
    if (it == g->Saved.end())
        return Ok;  // an unknown or already restored state changes nothing
    // The current mask reference is released before the state is overwritten.
    DropMask(g->S);
    g->S = it->second;  // takes over the saved mask reference
    // Restoring also discards every later save, so their mask references are released before the
    // erase.
    for (auto later = it + 1; later != g->Saved.end(); ++later)
        DropMask(later->second);
    g->Saved.erase(it, g->Saved.end());
    return Ok;
}

Status GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, CombineMode mode)
{
    if (!graphics || !AllFinite(x, y, width, height))
        return InvalidParameter;
    TRegionOp op;
    op.Kind = TRegionOp::TKind::Rect;
    op.Rect = {x, y, width, height};
    // A single rectangle operation is eligible for ApplyClip's pixel-rectangle path.
    return ApplyClip(G(graphics), {op}, mode);
}

Status GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height, CombineMode mode)
{
    return GdipSetClipRect(graphics, REAL(x), REAL(y), REAL(width), REAL(height), mode);
}

Status GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode)
{
    if (!graphics || !region)
        return InvalidParameter;
    return ApplyClip(G(graphics), R(region)->Ops, mode);
}

Status GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode)
{
    if (!graphics || !path)
        return InvalidParameter;
    TRegionOp op;
    op.Kind = TRegionOp::TKind::Path;
    // The operation holds its own copy of the path.
    op.Path = std::make_shared<GpPathImpl>(*P(path));
    return ApplyClip(G(graphics), {op}, mode);
}

// Only Replace is supported. It copies the other graphics' clip rectangle and takes a reference to
// its mask as they stand, in that graphics' pixels, with no conversion between the two transforms
// or origins.
Status GdipSetClipGraphics(GpGraphics* graphics, GpGraphics* srcgraphics, CombineMode mode)
{
    if (!graphics || !srcgraphics)
        return InvalidParameter;
    if (mode != CombineModeReplace)
        return NotImplemented;
    TGraphicsState& s = G(graphics)->S;
    DropMask(s);
    const TGraphicsState& src = G(srcgraphics)->S;
    s.HasClip = src.HasClip;
    s.ClipRect = src.ClipRect;
    s.ClipMask = src.ClipMask ? cairo_surface_reference(src.ClipMask) : nullptr;
    return Ok;
}

Status GdipResetClip(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    DropMask(G(graphics)->S);
    // ClipRect keeps its old value but is ignored while HasClip is false.
    G(graphics)->S.HasClip = false;
    return Ok;
}

Status GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect)
{
    if (!graphics || !rect)
        return InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    if (!g->S.HasClip) {
        *rect = kInfiniteClip;
        return Ok;
    }
    // The clip's pixels, as the world rectangle that selects them.
    cairo_matrix_t inv = g->GridMatrix();
    cairo_matrix_invert(&inv);
    const cairo_rectangle_int_t& c = g->S.ClipRect;
    double x0 = c.x, y0 = c.y, x1 = c.x + c.width, y1 = c.y + c.height;
    cairo_matrix_transform_point(&inv, &x0, &y0);
    cairo_matrix_transform_point(&inv, &x1, &y1);
    *rect = {REAL(std::min(x0, x1)), REAL(std::min(y0, y1)), REAL(std::abs(x1 - x0)), REAL(std::abs(y1 - y0))};
    return Ok;
}

Status GdipIsClipEmpty(GpGraphics* graphics, BOOL* result)
{
    if (!graphics || !result)
        return InvalidParameter;
    const TGraphicsState& s = G(graphics)->S;
    *result = s.HasClip && (s.ClipRect.width == 0 || s.ClipRect.height == 0);
    return Ok;
}

Status GdipTranslateClip(GpGraphics* graphics, REAL dx, REAL dy)
{
    if (!graphics || !AllFinite(dx, dy))
        return InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    if (!g->S.HasClip)
        return Ok;
    double ddx = dx, ddy = dy;
    // The offset goes through the world transform's linear part and is rounded to whole pixels.
    // Example: with a scale of 2, dx = 1.3 becomes 2.6 and moves 3 pixels.
    cairo_matrix_transform_distance(&g->S.World, &ddx, &ddy);
    int ix = int(std::lround(ddx)), iy = int(std::lround(ddy));
    // A rectangle-only clip just moves. A mask is redrawn shifted into a new mask, which drops
    // pixels moved past the surface edge, and SetMaskClip recomputes its rectangle.
    if (!g->S.ClipMask) {
        g->S.ClipRect.x += ix;
        g->S.ClipRect.y += iy;
        return Ok;
    }
    cairo_surface_t* moved = NewMask(g);
    if (!SurfaceMade(moved)) {
        cairo_surface_destroy(moved);
        return OutOfMemory;
    }
    cairo_t* cr = cairo_create(moved);
    cairo_set_source_surface(cr, g->S.ClipMask, ix, iy);
    cairo_paint(cr);
    cairo_destroy(cr);
    SetMaskClip(g, moved);
    cairo_surface_destroy(moved);
    return Ok;
}

}  // namespace dcs::gdiplus
