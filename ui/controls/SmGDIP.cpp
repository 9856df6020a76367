/*
 * Wraps the flat GDI+ calls in small classes and owns the engine's lifetime. A start-up record
 * that is never freed is made on first use, at the latest when gModule is constructed during
 * static initialisation, and gModule's destructor shuts the engine down at finalisation;
 * TGdiplusBase::NewInstance allocates from the engine's heap and restarts the engine when that
 * fails. Wrappers create their native handle in the constructor with the status in lastResult and
 * delete it in the destructor, and their methods forward to the matching Gdip function through
 * Record, which leaves each status in lastResult.
 */
#include "ui/controls/SmGDIP.h"

#include "platform/base/Strings.h"
#include "platform/win/PlatformFacts.h"

#include <cmath>
#include <mutex>
#include <new>

namespace dcs::smooth {

namespace {
// The drawing layer and the control layer each define a colour resolver under the same
// name and disagree about clNone, so the one the linker keeps is not reliable here.
uint32_t SmColorToRGB(TColor Color)
{
    // A value with all clSystemColor bits set names a system colour, and its low byte is the index
    // GetSysColor looks up. Every other value is returned as is, so the result keeps TColor's byte
    // order.
    if ((Color & clSystemColor) == clSystemColor)
        return GetSysColor(Color & 0xFF);
    return uint32_t(Color);
}
}  // namespace

// ---------------------------------------------------------- engine start-up

namespace {

// GetVersion's low byte is the major version; 6 or more counts as later, and only earlier systems
// get the notification hook below.
bool IsVistaOrLater() { return (GetVersion() & 0xFF) >= 6; }

// The module's start-up record, output record and tokens.
struct TEngineStartup {
    std::mutex Lock;
    // The token GdiplusShutdown needs; StartAgain overwrites it, so ShutDown always ends the
    // latest start.
    uintptr_t Token = 0;
    // Filled by NotificationHook and handed back to NotificationUnhook.
    uintptr_t HookToken = 0;
    bool Hooked = false;
    // Version 1, no debug callback, background thread suppressed, external codecs kept; with the
    // background thread suppressed the engine returns hook and unhook functions in Output for the
    // caller to run.
    GdiplusStartupInput Input {1, nullptr, true, false};
    GdiplusStartupOutput Output;

    TEngineStartup()
    {
        // No lock here: the object is reachable only once Engine() has finished constructing it.
        GdiplusStartup(&Token, &Input, &Output);
        // Hooked is set only when the hook call returns Ok, so ShutDown unhooks only a hook that
        // was installed.
        if (!IsVistaOrLater() && Output.NotificationHook)
            Hooked = Output.NotificationHook(&HookToken) == Ok;
    }
    // As at start-up, without the notification hook.
    void StartAgain()
    {
        std::lock_guard<std::mutex> g(Lock);
        // Runs when NewInstance finds GdipAlloc failing; no hook is installed and Hooked is left
        // as it was, so after a ShutDown the next ShutDown only ends this start.
        GdiplusStartup(&Token, &Input, &Output);
    }
    void ShutDown()
    {
        std::lock_guard<std::mutex> g(Lock);
        // The unhook comes before GdiplusShutdown, and Hooked is cleared so a second ShutDown does
        // not unhook again.
        if (Hooked && Output.NotificationUnhook)
            Output.NotificationUnhook(HookToken);
        Hooked = false;
        GdiplusShutdown(Token);
    }
};

// Never freed: wrappers are still made and freed while the program's modules finalise.
TEngineStartup& Engine()
{
    // Function-static initialisation constructs the record, and so starts the engine, on the first
    // call, wherever that call comes from.
    static auto* e = new TEngineStartup;
    return *e;
}

// Started when the program's modules are initialised (or earlier, by the first wrapper
// that needs it), shut down when they are finalised.
struct TModuleLifetime {
    // Calling Engine() during static initialisation starts the engine if nothing has yet.
    TModuleLifetime() { Engine(); }
    // After this shutdown, a failing GdipAlloc makes NewInstance start the engine again.
    ~TModuleLifetime() { Engine().ShutDown(); }
} gModule;

}  // namespace

// A null block is taken as a stopped engine, as after gModule's shutdown during finalisation: the
// engine is started again and the allocation retried once. A second null raises std::bad_alloc, as
// a failing operator new would.
void* TGdiplusBase::NewInstance(std::size_t Size)
{
    void* block = GdipAlloc(Size);
    if (!block) {
        Engine().StartAgain();
        block = GdipAlloc(Size);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Blocks come from GdipAlloc, so they go back through GdipFree, never the C++ heap.
void TGdiplusBase::FreeInstance(void* Block) { GdipFree(Block); }

// ----------------------------------------------------------------- colours

ARGB ColorToARGB(TColor Color)
{
    // TColor keeps red in the low byte and blue in bits 16–23, ARGB the reverse; the shifts swap
    // the two and force alpha to 255. Example: 0x123456 becomes 0xFF563412, and 0x0000FF becomes
    // 0xFFFF0000.
    uint32_t c = SmColorToRGB(Color);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

ARGB ARGBFromColor(uint8_t Alpha, TColor Color)
{
    // Same split as ColorToARGB but with the caller's alpha: ComposeARGB gets the low byte, then
    // bits 8–15, then bits 16–23.
    uint32_t c = SmColorToRGB(Color);
    return ComposeARGB(Alpha, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// ------------------------------------------------------------------- matrix

TGPMatrix::TGPMatrix() { lastResult = GdipCreateMatrix(&nativeMatrix); }
TGPMatrix::TGPMatrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    lastResult = GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &nativeMatrix);
}
// GdipCreateMatrix3 reads three points from dstplg (the mapped upper-left, upper-right and
// lower-left corners), so it must be the first of three consecutive points.
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF& dstplg)
{
    lastResult = GdipCreateMatrix3(&rect, &dstplg, &nativeMatrix);
}
// Integer form of the rectangle-to-parallelogram matrix, with the same three-point rule.
TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint& dstplg)
{
    lastResult = GdipCreateMatrix3I(&rect, &dstplg, &nativeMatrix);
}
TGPMatrix::~TGPMatrix() { GdipDeleteMatrix(nativeMatrix); }

// Record leaves the status in lastResult, so a failed clone deletes any handle that came back and
// returns null; otherwise the caller owns the new wrapper, which takes the copied handle.
TGPMatrix* TGPMatrix::Clone()
{
    GpMatrix* copy = nullptr;
    Record(GdipCloneMatrix(nativeMatrix, &copy));
    if (lastResult != Ok) {
        GdipDeleteMatrix(copy);
        return nullptr;
    }
    return new TGPMatrix(copy);
}
Status TGPMatrix::GetElements(TMatrixArray& m) { return Record(GdipGetMatrixElements(nativeMatrix, m.m)); }
Status TGPMatrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    return Record(GdipSetMatrixElements(nativeMatrix, m11, m12, m21, m22, dx, dy));
}
// GetElements fills m11, m12, m21, m22, dx, dy in that order, so index 4 is the x offset; a failed
// read gives 0.
REAL TGPMatrix::OffsetX()
{
    TMatrixArray m;
    return GetElements(m) == Ok ? m.m[4] : 0.0f;
}
// Index 5 is the y offset; 0 when the read fails.
REAL TGPMatrix::OffsetY()
{
    TMatrixArray m;
    return GetElements(m) == Ok ? m.m[5] : 0.0f;
}
// The identity: unit scale, no shear, no offset.
Status TGPMatrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }
// matrix must be non-null; order chooses which side it is multiplied on.
Status TGPMatrix::Multiply(TGPMatrix* matrix, MatrixOrder order)
{
    return Record(GdipMultiplyMatrix(nativeMatrix, matrix->nativeMatrix, order));
}
Status TGPMatrix::Translate(REAL x, REAL y, MatrixOrder order)
{
    return Record(GdipTranslateMatrix(nativeMatrix, x, y, order));
}
Status TGPMatrix::Scale(REAL x, REAL y, MatrixOrder order)
{
    return Record(GdipScaleMatrix(nativeMatrix, x, y, order));
}
Status TGPMatrix::Rotate(REAL angle, MatrixOrder order) { return Record(GdipRotateMatrix(nativeMatrix, angle, order)); }
// Rotates about c instead of the origin. Appending applies the three steps in call order, so it
// shifts c to the origin, rotates and shifts back; prepending puts each step in front of the
// previous one, so the calls run in reverse to build the same product. Example: 90 degrees about c
// moves c + (1, 0) to c + (0, 1). Only the last step's status is returned.
Status TGPMatrix::RotateAt(REAL angle, const TGPPointF& c, MatrixOrder order)
{
    if (order == MatrixOrderAppend) {
        Translate(-c.X, -c.Y, order);
        Rotate(angle, order);
        return Translate(c.X, c.Y, order);
    }
    Translate(c.X, c.Y, order);
    Rotate(angle, order);
    return Translate(-c.X, -c.Y, order);
}
Status TGPMatrix::Shear(REAL x, REAL y, MatrixOrder order)
{
    return Record(GdipShearMatrix(nativeMatrix, x, y, order));
}
Status TGPMatrix::Invert() { return Record(GdipInvertMatrix(nativeMatrix)); }
// Points are changed in place; pts must hold count entries.
Status TGPMatrix::TransformPoints(TGPPointF* pts, INT count)
{
    return Record(GdipTransformMatrixPoints(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformPoints(TGPPoint* pts, INT count)
{
    return Record(GdipTransformMatrixPointsI(nativeMatrix, pts, count));
}
// Vectors ignore the offsets dx and dy, unlike TransformPoints.
Status TGPMatrix::TransformVectors(TGPPointF* pts, INT count)
{
    return Record(GdipVectorTransformMatrixPoints(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformVectors(TGPPoint* pts, INT count)
{
    return Record(GdipVectorTransformMatrixPointsI(nativeMatrix, pts, count));
}
BOOL TGPMatrix::IsInvertible() { return Query<BOOL>(0, GdipIsMatrixInvertible, nativeMatrix); }
BOOL TGPMatrix::IsIdentity() { return Query<BOOL>(0, GdipIsMatrixIdentity, nativeMatrix); }

// ------------------------------------------------------------ string format

TGPStringFormat::TGPStringFormat(INT flags, uint16_t language)
{
    lastResult = GdipCreateStringFormat(flags, language, &nativeFormat);
}
// A null source passes a null handle; the clone's status lands in lastResult.
TGPStringFormat::TGPStringFormat(const TGPStringFormat* format)
{
    lastResult = GdipCloneStringFormat(format ? format->nativeFormat : nullptr, &nativeFormat);
}
TGPStringFormat::~TGPStringFormat() { GdipDeleteStringFormat(nativeFormat); }
Status TGPStringFormat::SetAlignment(StringAlignment a) { return Record(GdipSetStringFormatAlign(nativeFormat, a)); }
StringAlignment TGPStringFormat::GetAlignment()
{
    return Query<StringAlignment>(StringAlignmentNear, GdipGetStringFormatAlign, nativeFormat);
}
Status TGPStringFormat::SetLineAlignment(StringAlignment a)
{
    return Record(GdipSetStringFormatLineAlign(nativeFormat, a));
}
StringAlignment TGPStringFormat::GetLineAlignment()
{
    return Query<StringAlignment>(StringAlignmentNear, GdipGetStringFormatLineAlign, nativeFormat);
}
Status TGPStringFormat::SetTrimming(StringTrimming t) { return Record(GdipSetStringFormatTrimming(nativeFormat, t)); }
StringTrimming TGPStringFormat::GetTrimming()
{
    return Query<StringTrimming>(StringTrimmingNone, GdipGetStringFormatTrimming, nativeFormat);
}
Status TGPStringFormat::SetFormatFlags(INT f) { return Record(GdipSetStringFormatFlags(nativeFormat, f)); }
INT TGPStringFormat::GetFormatFlags() { return Query<INT>(0, GdipGetStringFormatFlags, nativeFormat); }
Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix p)
{
    return Record(GdipSetStringFormatHotkeyPrefix(nativeFormat, p));
}
HotkeyPrefix TGPStringFormat::GetHotkeyPrefix()
{
    // The engine reports the prefix as a plain INT, cast back to HotkeyPrefix.
    INT p = 0;
    Record(GdipGetStringFormatHotkeyPrefix(nativeFormat, &p));
    return HotkeyPrefix(p);
}

// ------------------------------------------------------------------ brushes

TGPBrush::~TGPBrush() { GdipDeleteBrush(nativeBrush); }

// Brush constructors create into a typed local, then keep it in the base's nativeBrush; the casts
// below recover that type, so each subclass method relies on the brush having been made by its own
// class.
TGPSolidBrush::TGPSolidBrush(ARGB color)
{
    GpSolidFill* b = nullptr;
    lastResult = GdipCreateSolidFill(color, &b);
    nativeBrush = b;
}

TGPHatchBrush::TGPHatchBrush(HatchStyle style, ARGB fore, ARGB back)
{
    GpHatch* b = nullptr;
    lastResult = GdipCreateHatchBrush(style, fore, back, &b);
    nativeBrush = b;
}
HatchStyle TGPHatchBrush::GetHatchStyle()
{
    return Query<HatchStyle>(HatchStyleHorizontal, GdipGetHatchStyle, static_cast<GpHatch*>(nativeBrush));
}
Status TGPHatchBrush::GetForegroundColor(ARGB& c)
{
    return Record(GdipGetHatchForegroundColor(static_cast<GpHatch*>(nativeBrush), &c));
}
Status TGPHatchBrush::GetBackgroundColor(ARGB& c)
{
    return Record(GdipGetHatchBackgroundColor(static_cast<GpHatch*>(nativeBrush), &c));
}

namespace {
// Unchecked downcasts of nativeBrush, one for each brush kind.
GpTexture* Tex(GpBrush* b) { return static_cast<GpTexture*>(b); }
GpLineGradient* Line(GpBrush* b) { return static_cast<GpLineGradient*>(b); }
GpPathGradient* PathG(GpBrush* b) { return static_cast<GpPathGradient*>(b); }
// A null image becomes a null handle, leaving the engine to report the failure in lastResult.
GpImage* Img(TGPImage* i) { return i ? i->nativeImage : nullptr; }
}  // namespace

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode)
{
    GpTexture* t = nullptr;
    lastResult = GdipCreateTexture(Img(image), wrapMode, &t);
    nativeBrush = t;
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& r)
{
    GpTexture* t = nullptr;
    lastResult = GdipCreateTexture2(Img(image), wrapMode, r.X, r.Y, r.Width, r.Height, &t);
    nativeBrush = t;
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& r)
{
    GpTexture* t = nullptr;
    lastResult = GdipCreateTexture2I(Img(image), wrapMode, r.X, r.Y, r.Width, r.Height, &t);
    nativeBrush = t;
}
// attributes may be null; the rectangle picks the part of image the texture uses.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& r, TGPImageAttributes* attributes)
{
    GpTexture* t = nullptr;
    lastResult = GdipCreateTextureIA(Img(image), attributes ? attributes->nativeImageAttr : nullptr, r.X, r.Y, r.Width,
                                     r.Height, &t);
    nativeBrush = t;
}
Status TGPTextureBrush::ResetTransform() { return Record(GdipResetTextureTransform(Tex(nativeBrush))); }
Status TGPTextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder o)
{
    return Record(GdipTranslateTextureTransform(Tex(nativeBrush), dx, dy, o));
}
Status TGPTextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder o)
{
    return Record(GdipScaleTextureTransform(Tex(nativeBrush), sx, sy, o));
}
Status TGPTextureBrush::RotateTransform(REAL a, MatrixOrder o)
{
    return Record(GdipRotateTextureTransform(Tex(nativeBrush), a, o));
}
Status TGPTextureBrush::SetWrapMode(WrapMode w) { return Record(GdipSetTextureWrapMode(Tex(nativeBrush), w)); }
WrapMode TGPTextureBrush::GetWrapMode()
{
    return Query<WrapMode>(WrapModeTile, GdipGetTextureWrapMode, Tex(nativeBrush));
}
// A new wrapper around the handle the engine returns, carrying this call's status; the caller
// deletes it.
TGPImage* TGPTextureBrush::GetImage()
{
    GpImage* i = nullptr;
    Record(GdipGetTextureImage(Tex(nativeBrush), &i));
    return new TGPImage(i, lastResult);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& p1, const TGPPointF& p2, ARGB c1, ARGB c2)
{
    GpLineGradient* b = nullptr;
    // Gradients made by these constructors tile beyond their end points; SetWrapMode changes that.
    lastResult = GdipCreateLineBrush(&p1, &p2, c1, c2, WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& p1, const TGPPoint& p2, ARGB c1, ARGB c2)
{
    GpLineGradient* b = nullptr;
    lastResult = GdipCreateLineBrushI(&p1, &p2, c1, c2, WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, LinearGradientMode mode)
{
    GpLineGradient* b = nullptr;
    lastResult = GdipCreateLineBrushFromRect(&r, c1, c2, mode, WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, LinearGradientMode mode)
{
    GpLineGradient* b = nullptr;
    lastResult = GdipCreateLineBrushFromRectI(&r, c1, c2, mode, WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, REAL angle, BOOL scalable)
{
    GpLineGradient* b = nullptr;
    // angle is in degrees; scalable goes to the engine as its angle-scaling flag.
    lastResult = GdipCreateLineBrushFromRectWithAngle(&r, c1, c2, angle, scalable, WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, REAL angle, BOOL scalable)
{
    GpLineGradient* b = nullptr;
    lastResult = GdipCreateLineBrushFromRectWithAngleI(&r, c1, c2, angle, scalable, WrapModeTile, &b);
    nativeBrush = b;
}
Status TGPLinearGradientBrush::SetGammaCorrection(BOOL use)
{
    return Record(GdipSetLineGammaCorrection(Line(nativeBrush), use));
}
Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* colors, const REAL* positions, INT count)
{
    // A count of 0 or less is refused before the engine is called; colors and positions must each
    // hold count entries.
    if (count <= 0)
        return Record(InvalidParameter);
    return Record(GdipSetLinePresetBlend(Line(nativeBrush), colors, positions, count));
}
Status TGPLinearGradientBrush::SetWrapMode(WrapMode w) { return Record(GdipSetLineWrapMode(Line(nativeBrush), w)); }

TGPPathGradientBrush::TGPPathGradientBrush(TGPGraphicsPath* path)
{
    GpPathGradient* b = nullptr;
    // path must be non-null; its outline bounds the gradient.
    lastResult = GdipCreatePathGradientFromPath(path->nativePath, &b);
    nativeBrush = b;
}
Status TGPPathGradientBrush::SetCenterColor(ARGB c)
{
    Record(GdipSetPathGradientCenterColor(PathG(nativeBrush), c));
    return lastResult;
}
Status TGPPathGradientBrush::GetCenterColor(ARGB& c)
{
    Record(GdipGetPathGradientCenterColor(PathG(nativeBrush), &c));
    return lastResult;
}
Status TGPPathGradientBrush::SetCenterPoint(const TGPPointF& p)
{
    return Record(GdipSetPathGradientCenterPoint(PathG(nativeBrush), &p));
}
Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& p)
{
    return Record(GdipSetPathGradientCenterPointI(PathG(nativeBrush), &p));
}
Status TGPPathGradientBrush::GetCenterPoint(TGPPointF& p)
{
    return Record(GdipGetPathGradientCenterPoint(PathG(nativeBrush), &p));
}
Status TGPPathGradientBrush::GetCenterPoint(TGPPoint& p)
{
    return Record(GdipGetPathGradientCenterPointI(PathG(nativeBrush), &p));
}
INT TGPPathGradientBrush::GetPointCount() { return Query<INT>(0, GdipGetPathGradientPointCount, PathG(nativeBrush)); }
Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, INT& count)
{
    // count goes in and comes out. The call is refused when the path has fewer points than count
    // or none at all; on success count becomes the number the engine reports back. Example: with 4
    // path points, count 2 is accepted and count 5 gives InvalidParameter.
    if (!colors)
        return Record(InvalidParameter);
    INT n = GetPointCount();
    if (n < count || n <= 0)
        return Record(InvalidParameter);
    INT c = count;
    Record(GdipSetPathGradientSurroundColorsWithCount(PathG(nativeBrush), colors, &c));
    if (lastResult == Ok)
        count = c;
    return lastResult;
}
Status TGPPathGradientBrush::GetSurroundColors(ARGB* colors, INT& count)
{
    // count is the buffer's capacity going in and the number of colours written coming out.
    // Example: count 8 with 4 surround colours writes 4 and sets count to 4; count 3 gives
    // InsufficientBuffer and writes nothing.
    if (!colors)
        return Record(InvalidParameter);
    INT n = 0;
    Record(GdipGetPathGradientSurroundColorCount(PathG(nativeBrush), &n));
    if (lastResult != Ok)
        return lastResult;
    if (count < n || n <= 0)
        return Record(InsufficientBuffer);
    Record(GdipGetPathGradientSurroundColorsWithCount(PathG(nativeBrush), colors, &n));
    if (lastResult == Ok)
        count = n;
    return lastResult;
}
Status TGPPathGradientBrush::SetWrapMode(WrapMode w)
{
    return Record(GdipSetPathGradientWrapMode(PathG(nativeBrush), w));
}
Status TGPPathGradientBrush::SetGammaCorrection(BOOL use)
{
    return Record(GdipSetPathGradientGammaCorrection(PathG(nativeBrush), use));
}
Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* colors, const REAL* positions, INT count)
{
    // Unlike the linear form, a null colors array is refused here as well.
    if (count <= 0 || !colors)
        return Record(InvalidParameter);
    return Record(GdipSetPathGradientPresetBlend(PathG(nativeBrush), colors, positions, count));
}

// ---------------------------------------------------------------------- pen

TGPPen::TGPPen(ARGB color, REAL width) { lastResult = GdipCreatePen1(color, width, UnitWorld, &nativePen); }
TGPPen::TGPPen(TGPBrush* brush, REAL width)
{
    // brush must be non-null; width is in world units, as for the colour pen.
    lastResult = GdipCreatePen2(brush->nativeBrush, width, UnitWorld, &nativePen);
}
TGPPen::~TGPPen() { GdipDeletePen(nativePen); }
Status TGPPen::SetBrush(TGPBrush* b) { return Record(GdipSetPenBrushFill(nativePen, b->nativeBrush)); }
// Picks the wrapper class from the pen's fill type and attaches the pen's brush handle to it; an
// unknown type returns null without asking for the handle. A path-gradient fill comes back as a
// plain TGPBrush. The caller deletes the result.
TGPBrush* TGPPen::GetBrush()
{
    TGPBrush* b = nullptr;
    switch (GetPenType()) {
    case PenTypeSolidColor: b = new TGPSolidBrush(); break;
    case PenTypeHatchFill: b = new TGPHatchBrush(); break;
    case PenTypeTextureFill: b = new TGPTextureBrush(); break;
    case PenTypePathGradient: b = new TGPBrush(); break;
    case PenTypeLinearGradient: b = new TGPLinearGradientBrush(); break;
    default: return nullptr;
    }
    GpBrush* h = nullptr;
    Record(GdipGetPenBrushFill(nativePen, &h));
    b->nativeBrush = h;
    return b;
}
INT TGPPen::GetPenType() { return Query<PenType>(PenTypeUnknown, GdipGetPenFillType, nativePen); }
Status TGPPen::SetDashStyle(DashStyle s) { return Record(GdipSetPenDashStyle(nativePen, s)); }
DashStyle TGPPen::GetDashStyle() { return Query<DashStyle>(DashStyleSolid, GdipGetPenDashStyle, nativePen); }
Status TGPPen::SetEndCap(INT cap) { return Record(GdipSetPenEndCap(nativePen, LineCap(cap))); }

// --------------------------------------------------------------------- path

TGPGraphicsPath::TGPGraphicsPath(FillMode mode) { lastResult = GdipCreatePath(mode, &nativePath); }
TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* pts, const BYTE* types, INT count, FillMode mode)
{
    // pts and types must each hold count entries.
    lastResult = GdipCreatePath2(pts, types, count, mode, &nativePath);
}
TGPGraphicsPath::~TGPGraphicsPath() { GdipDeletePath(nativePath); }
Status TGPGraphicsPath::Reset() { return Record(GdipResetPath(nativePath)); }
Status TGPGraphicsPath::CloseFigure() { return Record(GdipClosePathFigure(nativePath)); }
Status TGPGraphicsPath::AddLine(const TGPPointF& a, const TGPPointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
Status TGPGraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    return Record(GdipAddPathLine(nativePath, x1, y1, x2, y2));
}
Status TGPGraphicsPath::AddLines(const TGPPoint* p, INT n) { return Record(GdipAddPathLine2I(nativePath, p, n)); }
Status TGPGraphicsPath::AddRectangle(const TGPRectF& r)
{
    return Record(GdipAddPathRectangle(nativePath, r.X, r.Y, r.Width, r.Height));
}
Status TGPGraphicsPath::AddRectangle(const TGPRect& r)
{
    return Record(GdipAddPathRectangleI(nativePath, r.X, r.Y, r.Width, r.Height));
}
Status TGPGraphicsPath::AddArc(const TGPRectF& r, REAL s, REAL w) { return AddArc(r.X, r.Y, r.Width, r.Height, s, w); }
Status TGPGraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL s, REAL sw)
{
    return Record(GdipAddPathArc(nativePath, x, y, w, h, s, sw));
}
Status TGPGraphicsPath::AddEllipse(const TGPRectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
Status TGPGraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h)
{
    return Record(GdipAddPathEllipse(nativePath, x, y, w, h));
}
Status TGPGraphicsPath::AddPie(const TGPRectF& r, REAL s, REAL w) { return AddPie(r.X, r.Y, r.Width, r.Height, s, w); }
Status TGPGraphicsPath::AddPie(REAL x, REAL y, REAL w, REAL h, REAL s, REAL sw)
{
    return Record(GdipAddPathPie(nativePath, x, y, w, h, s, sw));
}
Status TGPGraphicsPath::AddPolygon(const TGPPointF* p, INT n) { return Record(GdipAddPathPolygon(nativePath, p, n)); }
Status TGPGraphicsPath::AddPolygon(const TGPPoint* p, INT n) { return Record(GdipAddPathPolygonI(nativePath, p, n)); }
Status TGPGraphicsPath::AddCurve(const TGPPointF* p, INT n) { return Record(GdipAddPathCurve(nativePath, p, n)); }
Status TGPGraphicsPath::AddCurve(const TGPPoint* p, INT n) { return Record(GdipAddPathCurveI(nativePath, p, n)); }
Status TGPGraphicsPath::AddCurve(const TGPPoint* p, INT n, REAL t)
{
    return Record(GdipAddPathCurve2I(nativePath, p, n, t));
}
Status TGPGraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    return Record(GdipAddPathBezier(nativePath, x1, y1, x2, y2, x3, y3, x4, y4));
}
Status TGPGraphicsPath::AddString(const std::u16string& s, INT length, const TGPFontFamily* family, INT style,
                                  REAL emSize, const TGPRectF& layout, const TGPStringFormat* format)
{
    return Record(GdipAddPathString(nativePath, s.c_str(), length, family ? family->nativeFamily : nullptr, style,
                                    emSize, &layout, format ? format->nativeFormat : nullptr));
}
// A zero-sized layout rectangle at origin, so the text is laid out without a bounding box.
Status TGPGraphicsPath::AddString(const std::u16string& s, INT length, const TGPFontFamily* family, INT style,
                                  REAL emSize, const TGPPointF& origin, const TGPStringFormat* format)
{
    return AddString(s, length, family, style, emSize, TGPRectF {origin.X, origin.Y, 0, 0}, format);
}
// matrix and pen may be null; with a pen the bounds take in its width.
Status TGPGraphicsPath::GetBounds(TGPRectF& bounds, const TGPMatrix* matrix, const TGPPen* pen)
{
    return Record(GdipGetPathWorldBounds(nativePath, &bounds, matrix ? matrix->nativeMatrix : nullptr,
                                         pen ? pen->nativePen : nullptr));
}
// 0 when the query fails, so a buffer sized from it for GetPathPoints is empty.
INT TGPGraphicsPath::GetPointCount()
{
    INT n = 0;
    return Record(GdipGetPointCount(nativePath, &n)) == Ok ? n : 0;
}
// p must hold n points, and t in GetPathTypes n types.
Status TGPGraphicsPath::GetPathPoints(TGPPointF* p, INT n) { return Record(GdipGetPathPoints(nativePath, p, n)); }
Status TGPGraphicsPath::GetPathTypes(BYTE* t, INT n) { return Record(GdipGetPathTypes(nativePath, t, n)); }

// ------------------------------------------------------------------- region

TGPRegion::TGPRegion(const TGPRectF& r) { lastResult = GdipCreateRegionRect(&r, &nativeRegion); }
// p must be non-null; the region covers the path's interior.
TGPRegion::TGPRegion(TGPGraphicsPath* p) { lastResult = GdipCreateRegionPath(p->nativePath, &nativeRegion); }
TGPRegion::~TGPRegion() { GdipDeleteRegion(nativeRegion); }
// Removes the path's area from this region.
Status TGPRegion::Exclude(TGPGraphicsPath* p)
{
    return Record(GdipCombineRegionPath(nativeRegion, p->nativePath, CombineModeExclude));
}
// Adds r's area to this region; r must be non-null.
Status TGPRegion::Union(TGPRegion* r)
{
    return Record(GdipCombineRegionRegion(nativeRegion, r->nativeRegion, CombineModeUnion));
}

// -------------------------------------------------------------------- fonts

TGPFontFamily::TGPFontFamily(const std::string& name, const TGPFontCollection* collection)
{
    // Names arrive as UTF-8 and go to the engine as UTF-16; a null collection searches the
    // installed fonts.
    std::u16string n = UTF8ToUTF16(name);
    lastResult =
        GdipCreateFontFamilyFromName(n.c_str(), collection ? collection->nativeFontCollection : nullptr, &nativeFamily);
}
TGPFontFamily::~TGPFontFamily() { GdipDeleteFontFamily(nativeFamily); }

namespace {
// Fills a fresh wrapper from one of the engine's generic-family getters; the getter's status is
// not kept.
TGPFontFamily* Generic(Status (*get)(GpFontFamily**))
{
    auto* f = new TGPFontFamily();
    get(&f->nativeFamily);
    return f;
}
}  // namespace

TGPFontFamily* TGPFontFamily::GenericSansSerif()
{
    // Made once and cached for the program's life; callers share the pointer and must not delete
    // it.
    static TGPFontFamily* f = Generic(GdipGetGenericFontFamilySansSerif);
    return f;
}
TGPFontFamily* TGPFontFamily::GenericSerif()
{
    static TGPFontFamily* f = Generic(GdipGetGenericFontFamilySerif);
    return f;
}
TGPFontFamily* TGPFontFamily::GenericMonospace()
{
    static TGPFontFamily* f = Generic(GdipGetGenericFontFamilyMonospace);
    return f;
}
std::u16string TGPFontFamily::GetFamilyName()
{
    // The name is copied into a zero-filled buffer of 32 units, so a failed call yields no
    // characters; language 0 is passed.
    WCHAR name[32] = {};
    Record(GdipGetFamilyName(nativeFamily, name, 0));
    return name;
}

TGPFont::TGPFont(const TGPFontFamily* family, REAL emSize, INT style, Unit_ unit)
{
    lastResult = GdipCreateFont(family ? family->nativeFamily : nullptr, emSize, style, unit, &nativeFont);
}
TGPFont::TGPFont(const std::string& familyName, REAL emSize, TFontStyles style, Unit_ unit,
                 const TGPFontCollection* collection)
{
    TGPFontFamily family(familyName, collection);
    // When the named family cannot make the font, the generic sans-serif family is tried with the
    // same size, style and unit; lastResult is assigned only on that fallback path.
    if (GdipCreateFont(family.nativeFamily, emSize, INT(style), unit, &nativeFont) != Ok) {
        nativeFont = nullptr;
        lastResult =
            GdipCreateFont(TGPFontFamily::GenericSansSerif()->nativeFamily, emSize, INT(style), unit, &nativeFont);
    }
}
TGPFont::~TGPFont() { GdipDeleteFont(nativeFont); }

// ------------------------------------------------------------------- images

TGPImage::TGPImage(const std::string& filename, BOOL icm)
{
    // icm selects the colour-managed load.
    std::u16string n = UTF8ToUTF16(filename);
    lastResult =
        icm ? GdipLoadImageFromFileICM(n.c_str(), &nativeImage) : GdipLoadImageFromFile(n.c_str(), &nativeImage);
}
TGPImage::TGPImage(IStream* stream, BOOL icm)
{
    lastResult = icm ? GdipLoadImageFromStreamICM(stream, &nativeImage) : GdipLoadImageFromStream(stream, &nativeImage);
}
TGPImage::~TGPImage() { GdipDisposeImage(nativeImage); }
// params may be null for the encoder's defaults.
Status TGPImage::Save(const std::string& filename, const TGUID& clsid, const EncoderParameters* params)
{
    std::u16string n = UTF8ToUTF16(filename);
    return Record(GdipSaveImageToFile(nativeImage, n.c_str(), &clsid, params));
}
Status TGPImage::Save(IStream* stream, const TGUID& clsid, const EncoderParameters* params)
{
    return Record(GdipSaveImageToStream(nativeImage, stream, &clsid, params));
}
Status TGPImage::SaveAdd(TGPImage* newImage, const EncoderParameters* params)
{
    // A null image is refused before the engine is called.
    if (!newImage)
        return Record(InvalidParameter);
    return Record(GdipSaveAddImage(nativeImage, newImage->nativeImage, params));
}
// Each table entry gives a format GUID's first field; the rest is copied from ImageFormatBMP, and
// the whole GUID is compared with the image's raw format. No match gives ifUndefined.
TGPImageFormat TGPImage::GetFormat()
{
    TGUID g {};
    GdipGetImageRawFormat(nativeImage, &g);
    static const struct {
        uint32_t First;
        TGPImageFormat Format;
    } kFormats[] = {{0xb96b3caa, ifMemoryBMP}, {0xb96b3cab, ifBMP}, {0xb96b3cac, ifEMF}, {0xb96b3cad, ifWMF},
                    {0xb96b3cae, ifJPEG},      {0xb96b3caf, ifPNG}, {0xb96b3cb0, ifGIF}, {0xb96b3cb1, ifTIFF},
                    {0xb96b3cb2, ifEXIF},      {0xb96b3cb5, ifIcon}};
    for (const auto& f : kFormats) {
        TGUID want = ImageFormatBMP;  // every raw format shares the tail
        want.D1 = f.First;
        if (g == want)
            return f.Format;
    }
    return ifUndefined;
}
UINT TGPImage::GetWidth()
{
    UINT w = 0;
    // 0 on failure, as for GetHeight.
    return Record(GdipGetImageWidth(nativeImage, &w)) == Ok ? w : 0;
}
UINT TGPImage::GetHeight()
{
    UINT h = 0;
    return Record(GdipGetImageHeight(nativeImage, &h)) == Ok ? h : 0;
}
INT TGPImage::GetPixelFormat() { return Query<PixelFormat>(0, GdipGetImagePixelFormat, nativeImage); }
// Bits 8–15 of the pixel format.
INT TGPImage::GetPixelDepth() { return (GetPixelFormat() >> 8) & 0xFF; }
// Tests bit 16 of the pixel format.
bool TGPImage::HasPalette() { return (GetPixelFormat() & 0x10000) != 0; }
// Tests bit 18 of the pixel format.
bool TGPImage::HasAlphaChannel() { return (GetPixelFormat() & 0x40000) != 0; }
// cb and data go to the engine unchanged; the caller deletes the returned wrapper, which carries
// this call's status.
TGPImage* TGPImage::GetThumbnailImage(UINT w, UINT h, ImageAbort cb, void* data)
{
    GpImage* t = nullptr;
    Record(GdipGetImageThumbnail(nativeImage, w, h, &t, cb, data));
    return new TGPImage(t, lastResult);
}
Status TGPImage::RotateFlip(RotateFlipType t) { return Record(GdipImageRotateFlip(nativeImage, t)); }

TGPBitmap::TGPBitmap(IStream* stream, BOOL icm)
{
    GpBitmap* b = nullptr;
    lastResult = icm ? GdipCreateBitmapFromStreamICM(stream, &b) : GdipCreateBitmapFromStream(stream, &b);
    nativeImage = b;
}
TGPBitmap::TGPBitmap(INT w, INT h, INT format)
{
    GpBitmap* b = nullptr;
    // Stride 0 with no scan-line pointer lets the engine allocate the pixel memory itself.
    lastResult = GdipCreateBitmapFromScan0(w, h, 0, format, nullptr, &b);
    nativeImage = b;
}
// The caller deletes the result and should check its lastResult, since a failed decode still
// returns a wrapper.
TGPBitmap* TGPBitmap::FromStream(IStream* stream, BOOL icm) { return new TGPBitmap(stream, icm); }
Status TGPBitmap::GetPixel(INT x, INT y, ARGB& c) { return Record(GdipBitmapGetPixel(Native(), x, y, &c)); }
Status TGPBitmap::SetPixel(INT x, INT y, ARGB c) { return Record(GdipBitmapSetPixel(Native(), x, y, c)); }
Status TGPBitmap::GetHBITMAP(ARGB bg, HBITMAP& r) { return Record(GdipCreateHBITMAPFromBitmap(Native(), &r, bg)); }

// --------------------------------------------------------- image attributes

TGPImageAttributes::TGPImageAttributes() { lastResult = GdipCreateImageAttributes(&nativeImageAttr); }
TGPImageAttributes::~TGPImageAttributes() { GdipDisposeImageAttributes(nativeImageAttr); }
TGPImageAttributes* TGPImageAttributes::Clone()
{
    GpImageAttributes* c = nullptr;
    // The copy comes back as a new wrapper with this call's status; the caller deletes it.
    Record(GdipCloneImageAttributes(nativeImageAttr, &c));
    return new TGPImageAttributes(c, lastResult);
}
Status TGPImageAttributes::SetToIdentity(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesToIdentity(nativeImageAttr, t));
}
Status TGPImageAttributes::Reset(ColorAdjustType t) { return Record(GdipResetImageAttributes(nativeImageAttr, t)); }
Status TGPImageAttributes::SetColorMatrix(const ColorMatrix& m, ColorMatrixFlags mode, ColorAdjustType t)
{
    // The enable flag is true; no grey matrix is passed.
    return Record(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, true, &m, nullptr, mode));
}
Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType t)
{
    // Disabling takes the same call as ClearColorMatrices: enable false, no matrices.
    return Record(
        GdipSetImageAttributesColorMatrix(nativeImageAttr, t, false, nullptr, nullptr, ColorMatrixFlagsDefault));
}
Status TGPImageAttributes::SetColorMatrices(const ColorMatrix& m, const ColorMatrix& grey, ColorMatrixFlags mode,
                                            ColorAdjustType t)
{
    // grey is the second matrix, used as mode directs.
    return Record(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, true, &m, &grey, mode));
}
Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType t)
{
    return Record(
        GdipSetImageAttributesColorMatrix(nativeImageAttr, t, false, nullptr, nullptr, ColorMatrixFlagsDefault));
}
Status TGPImageAttributes::SetThreshold(REAL v, ColorAdjustType t)
{
    // Every Set/Clear pair from here on calls one engine setter with the enable flag true or
    // false; the cleared forms pass zero or null values.
    return Record(GdipSetImageAttributesThreshold(nativeImageAttr, t, true, v));
}
Status TGPImageAttributes::ClearThreshold(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesThreshold(nativeImageAttr, t, false, 0));
}
Status TGPImageAttributes::SetGamma(REAL v, ColorAdjustType t)
{
    return Record(GdipSetImageAttributesGamma(nativeImageAttr, t, true, v));
}
Status TGPImageAttributes::ClearGamma(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesGamma(nativeImageAttr, t, false, 0));
}
Status TGPImageAttributes::SetNoOp(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesNoOp(nativeImageAttr, t, true));
}
Status TGPImageAttributes::ClearNoOp(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesNoOp(nativeImageAttr, t, false));
}
Status TGPImageAttributes::SetColorKey(ARGB low, ARGB high, ColorAdjustType t)
{
    // Colours between low and high, inclusive per channel, become transparent.
    return Record(GdipSetImageAttributesColorKeys(nativeImageAttr, t, true, low, high));
}
Status TGPImageAttributes::ClearColorKey(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesColorKeys(nativeImageAttr, t, false, 0, 0));
}
Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags f, ColorAdjustType t)
{
    return Record(GdipSetImageAttributesOutputChannel(nativeImageAttr, t, true, f));
}
Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesOutputChannel(nativeImageAttr, t, false, ColorChannelFlagsLast));
}
Status TGPImageAttributes::SetOutputChannelColorProfile(const std::u16string& name, ColorAdjustType t)
{
    return Record(GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, t, true, name.c_str()));
}
Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, t, false, nullptr));
}
Status TGPImageAttributes::SetRemapTable(UINT n, const ColorMap* map, ColorAdjustType t)
{
    // map must hold n entries.
    return Record(GdipSetImageAttributesRemapTable(nativeImageAttr, t, true, n, map));
}
Status TGPImageAttributes::ClearRemapTable(ColorAdjustType t)
{
    return Record(GdipSetImageAttributesRemapTable(nativeImageAttr, t, false, 0, nullptr));
}
Status TGPImageAttributes::SetBrushRemapTable(UINT n, const ColorMap* map)
{
    // Remap table for brushes only.
    return SetRemapTable(n, map, ColorAdjustTypeBrush);
}
Status TGPImageAttributes::ClearBrushRemapTable() { return ClearRemapTable(ColorAdjustTypeBrush); }
Status TGPImageAttributes::SetWrapMode(WrapMode w, ARGB c, BOOL clamp)
{
    // c is the colour used outside the image when w clamps; clamp passes through.
    return Record(GdipSetImageAttributesWrapMode(nativeImageAttr, w, c, clamp));
}
Status TGPImageAttributes::GetAdjustedPalette(ColorPalette* palette, ColorAdjustType t)
{
    // Adjusts palette in place with this object's settings for type t.
    return Record(GdipGetImageAttributesAdjustedPalette(nativeImageAttr, palette, t));
}

}  // namespace dcs::smooth
