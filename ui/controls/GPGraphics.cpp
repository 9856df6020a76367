/*
 * Wraps the GDI+ flat API in TGPGraphics: each method passes native handles to the matching Gdip
 * call and records the status through Record. Null wrapper objects reach GDI+ as null handles
 * through small helpers. The text helpers convert UTF-8 to UTF-16, build a font (falling back to
 * Arial), then measure or draw; DrawText combines measuring, background fill and drawing. The
 * native graphics is created from a DC or an image and deleted in the destructor.
 */
#include "ui/controls/GPGraphics.h"

#include "platform/base/Strings.h"

#include <cmath>
#include <memory>

namespace dcs::smooth {

// In the default rounding mode nearbyint rounds halves to even, so 2.5 becomes 2 and 3.5 becomes
// 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

namespace {
// A null wrapper becomes a null native handle instead of being dereferenced.
GpBrush* B(const TGPBrush* b) { return b ? b->nativeBrush : nullptr; }
GpPen* Pn(const TGPPen* p) { return p ? p->nativePen : nullptr; }
GpImage* Im(const TGPImage* i) { return i ? i->nativeImage : nullptr; }
const GpFont* F(const TGPFont* f) { return f ? f->nativeFont : nullptr; }
const GpStringFormat* Fmt(const TGPStringFormat* f) { return f ? f->nativeFormat : nullptr; }
}  // namespace

TGPGraphics::TGPGraphics(HDC hdc) { lastResult = GdipCreateFromHDC(hdc, &nativeGraphics); }
TGPGraphics::TGPGraphics(TGPImage* image)
{
    // With a null image no context is created here and lastResult is left as it was.
    if (image)
        lastResult = GdipGetImageGraphicsContext(image->nativeImage, &nativeGraphics);
}
TGPGraphics::~TGPGraphics() { GdipDeleteGraphics(nativeGraphics); }

void TGPGraphics::Flush(FlushIntention i) { GdipFlush(nativeGraphics, i); }
Status TGPGraphics::Clear(ARGB c) { return Record(GdipGraphicsClear(nativeGraphics, c)); }
HDC TGPGraphics::GetHDC() { return Query<HDC>(nullptr, GdipGetDC, nativeGraphics); }
// GDI+ drawing on this graphics fails while a DC from GetHDC is held, so each GetHDC needs its
// ReleaseHDC first.
void TGPGraphics::ReleaseHDC(HDC dc) { Record(GdipReleaseDC(nativeGraphics, dc)); }

Status TGPGraphics::SetTransform(TGPMatrix* m)
{
    // m is dereferenced, so it must not be null; the same holds for the region and path passed to
    // SetClip.
    return Record(GdipSetWorldTransform(nativeGraphics, m->nativeMatrix));
}
Status TGPGraphics::ResetTransform() { return Record(GdipResetWorldTransform(nativeGraphics)); }
Status TGPGraphics::MultiplyTransform(const TGPMatrix* m, MatrixOrder o)
{
    return Record(GdipMultiplyWorldTransform(nativeGraphics, m->nativeMatrix, o));
}
Status TGPGraphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder o)
{
    return Record(GdipTranslateWorldTransform(nativeGraphics, dx, dy, o));
}
Status TGPGraphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder o)
{
    return Record(GdipScaleWorldTransform(nativeGraphics, sx, sy, o));
}
Status TGPGraphics::RotateTransform(REAL a, MatrixOrder o)
{
    return Record(GdipRotateWorldTransform(nativeGraphics, a, o));
}

Status TGPGraphics::SetSmoothingMode(INT m) { return Record(GdipSetSmoothingMode(nativeGraphics, SmoothingMode(m))); }
INT TGPGraphics::GetSmoothingMode()
{
    SmoothingMode m = SmoothingModeInvalid;
    // Returns -1 when the call fails, rather than going through Query like the other getters.
    return Record(GdipGetSmoothingMode(nativeGraphics, &m)) == Ok ? INT(m) : -1;
}
Status TGPGraphics::SetCompositingQuality(INT q)
{
    return Record(GdipSetCompositingQuality(nativeGraphics, CompositingQuality(q)));
}
INT TGPGraphics::GetCompositingQuality()
{
    return Query<CompositingQuality>(CompositingQualityDefault, GdipGetCompositingQuality, nativeGraphics);
}
Status TGPGraphics::SetTextRenderingHint(TextRenderingHint m)
{
    return Record(GdipSetTextRenderingHint(nativeGraphics, m));
}
TextRenderingHint TGPGraphics::GetTextRenderingHint()
{
    return Query<TextRenderingHint>(TextRenderingHintSystemDefault, GdipGetTextRenderingHint, nativeGraphics);
}

Status TGPGraphics::SetClip(TGPRegion* r, CombineMode m)
{
    return Record(GdipSetClipRegion(nativeGraphics, r->nativeRegion, m));
}
Status TGPGraphics::SetClip(TGPGraphicsPath* p, CombineMode m)
{
    return Record(GdipSetClipPath(nativeGraphics, p->nativePath, m));
}
Status TGPGraphics::SetClip(const TGPRectF& r, CombineMode m)
{
    return Record(GdipSetClipRect(nativeGraphics, r.X, r.Y, r.Width, r.Height, m));
}
// Both ExcludeClip overloads are SetClip with the exclude combine mode.
Status TGPGraphics::ExcludeClip(const TGPRectF& r) { return SetClip(r, CombineModeExclude); }
Status TGPGraphics::ExcludeClip(TGPRegion* r) { return SetClip(r, CombineModeExclude); }
Status TGPGraphics::ResetClip() { return Record(GdipResetClip(nativeGraphics)); }

Status TGPGraphics::DrawLine(TGPPen* p, REAL x1, REAL y1, REAL x2, REAL y2)
{
    return Record(GdipDrawLine(nativeGraphics, Pn(p), x1, y1, x2, y2));
}
Status TGPGraphics::DrawRectangle(TGPPen* p, REAL x, REAL y, REAL w, REAL h)
{
    return Record(GdipDrawRectangle(nativeGraphics, Pn(p), x, y, w, h));
}
Status TGPGraphics::DrawEllipse(TGPPen* p, REAL x, REAL y, REAL w, REAL h)
{
    return Record(GdipDrawEllipse(nativeGraphics, Pn(p), x, y, w, h));
}
Status TGPGraphics::DrawArc(TGPPen* p, REAL x, REAL y, REAL w, REAL h, REAL s, REAL sw)
{
    return Record(GdipDrawArc(nativeGraphics, Pn(p), x, y, w, h, s, sw));
}
Status TGPGraphics::DrawBezier(TGPPen* p, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    return Record(GdipDrawBezier(nativeGraphics, Pn(p), x1, y1, x2, y2, x3, y3, x4, y4));
}
Status TGPGraphics::DrawBeziers(TGPPen* p, const TGPPointF* pts, INT n)
{
    return Record(GdipDrawBeziers(nativeGraphics, Pn(p), pts, n));
}
Status TGPGraphics::DrawPath(TGPPen* p, TGPGraphicsPath* path)
{
    return Record(GdipDrawPath(nativeGraphics, Pn(p), path ? path->nativePath : nullptr));
}
Status TGPGraphics::FillRectangle(TGPBrush* b, REAL x, REAL y, REAL w, REAL h)
{
    return Record(GdipFillRectangle(nativeGraphics, B(b), x, y, w, h));
}
Status TGPGraphics::FillEllipse(TGPBrush* b, REAL x, REAL y, REAL w, REAL h)
{
    return Record(GdipFillEllipse(nativeGraphics, B(b), x, y, w, h));
}
Status TGPGraphics::FillPolygon(TGPBrush* b, const TGPPointF* p, INT n, FillMode m)
{
    return Record(GdipFillPolygon(nativeGraphics, B(b), p, n, m));
}
Status TGPGraphics::FillPolygon(TGPBrush* b, const TGPPoint* p, INT n, FillMode m)
{
    return Record(GdipFillPolygonI(nativeGraphics, B(b), p, n, m));
}
Status TGPGraphics::FillPath(TGPBrush* b, TGPGraphicsPath* p)
{
    return Record(GdipFillPath(nativeGraphics, B(b), p ? p->nativePath : nullptr));
}

Status TGPGraphics::DrawImage(TGPImage* i, INT x, INT y) { return Record(GdipDrawImageI(nativeGraphics, Im(i), x, y)); }
Status TGPGraphics::DrawImage(TGPImage* i, REAL x, REAL y, REAL w, REAL h)
{
    return Record(GdipDrawImageRect(nativeGraphics, Im(i), x, y, w, h));
}
Status TGPGraphics::DrawImageRect(TGPImage* i, INT x, INT y, INT w, INT h)
{
    // The integers become REAL and use the same call as the REAL overload.
    return Record(GdipDrawImageRect(nativeGraphics, Im(i), REAL(x), REAL(y), REAL(w), REAL(h)));
}
Status TGPGraphics::DrawImageRect(TGPImage* i, const TGPRectF& r)
{
    // Each coordinate is rounded half to even first: an X of 10.5 becomes 10.
    return DrawImageRect(i, RoundHalfEven(r.X), RoundHalfEven(r.Y), RoundHalfEven(r.Width), RoundHalfEven(r.Height));
}
Status TGPGraphics::DrawImage(TGPImage* i, const TGPRectF& d, REAL sx, REAL sy, REAL sw, REAL sh, Unit_ unit,
                              TGPImageAttributes* a, ImageAbort cb, void* data)
{
    return Record(GdipDrawImageRectRect(nativeGraphics, Im(i), d.X, d.Y, d.Width, d.Height, sx, sy, sw, sh, unit,
                                        a ? a->nativeImageAttr : nullptr, cb, data));
}

// ---------------------------------------------------------------------- text

Status TGPGraphics::MeasureString(const std::u16string& s, INT length, const TGPFont* font, const TGPRectF& layout,
                                  const TGPStringFormat* format, TGPRectF& box, INT* fitted, INT* lines)
{
    // fitted and lines are passed through as given.
    return Record(
        GdipMeasureString(nativeGraphics, s.c_str(), length, F(font), &layout, Fmt(format), &box, fitted, lines));
}
Status TGPGraphics::MeasureString(const std::u16string& s, INT length, const TGPFont* font, const TGPPointF& o,
                                  const TGPStringFormat* format, TGPRectF& box)
{
    // A point becomes a zero-sized layout rectangle anchored there.
    return MeasureString(s, length, font, TGPRectF {o.X, o.Y, 0, 0}, format, box);
}
Status TGPGraphics::MeasureString(const std::u16string& s, INT length, const TGPFont* font, const TGPRectF& layout,
                                  TGPRectF& box)
{
    return MeasureString(s, length, font, layout, nullptr, box);
}

Status TGPGraphics::DrawString(const std::string& s, INT length, const TGPFont* font, const TGPRectF& layout,
                               const TGPStringFormat* format, const TGPBrush* brush)
{
    // UTF-8 is converted before drawing.
    return DrawString(UTF8ToUTF16(s), length, font, layout, format, brush);
}
Status TGPGraphics::DrawString(const std::u16string& s, INT /*length*/, const TGPFont* font, const TGPRectF& layout,
                               const TGPStringFormat* format, const TGPBrush* brush)
{
    // The length argument is not used: the whole string is drawn.
    return Record(GdipDrawString(nativeGraphics, s.c_str(), INT(s.size()), F(font), &layout, Fmt(format), B(brush)));
}
Status TGPGraphics::DrawString(const std::u16string& s, INT length, const TGPFont* font, const TGPPointF& o,
                               const TGPBrush* brush)
{
    return DrawString(s, length, font, TGPRectF {o.X, o.Y, 0, 0}, nullptr, brush);
}
Status TGPGraphics::DrawString(const std::u16string& s, INT length, const TGPFont* font, const TGPPointF& o,
                               const TGPStringFormat* format, const TGPBrush* brush)
{
    return DrawString(s, length, font, TGPRectF {o.X, o.Y, 0, 0}, format, brush);
}

TGPFont* TGPGraphics::MakeFont(const TFontDesc& font)
{
    auto family = std::make_unique<TGPFontFamily>(font.Name);
    // An unknown family or style falls back to Arial.
    if (family->LastResult() == FontFamilyNotFound || family->LastResult() == FontStyleNotFound)
        family = std::make_unique<TGPFontFamily>("Arial");
    // Only the bold, italic, underline and strike-out bits are kept; the size is in points, and
    // the caller owns the returned font.
    const INT style = INT(font.Style & (fsBoldBit | fsItalicBit | fsUnderlineBit | fsStrikeOutBit));
    return new TGPFont(family.get(), REAL(font.Size), style, UnitPoint);
}

namespace {
TGPRectF MeasureIn(TGPGraphics& g, const std::string& s, const TFontDesc& font)
{
    std::unique_ptr<TGPFont> f(g.MakeFont(font));
    std::u16string w = UTF8ToUTF16(s);
    TGPRectF box {};
    // The 10000 by 10000 layout keeps ordinary strings from wrapping while they are measured.
    g.MeasureString(w, INT(w.size()), f.get(), TGPRectF {0, 0, 10000, 10000}, box);
    return box;
}
}  // namespace

int TGPGraphics::TextWidth(const std::string& s, const TFontDesc& font)
{
    return RoundHalfEven(MeasureIn(*this, s, font).Width);
}
int TGPGraphics::TextHeight(const std::string& s, const TFontDesc& font)
{
    return RoundHalfEven(MeasureIn(*this, s, font).Height);
}

// Measures when DT_CALCRECT_BIT is set or a background is wanted, and draws unless DT_CALCRECT_BIT
// is set. It returns the rectangle's height, which is unchanged when no measuring happened.
int TGPGraphics::DrawText(const std::string& s, int len, TRect& rect, const TFontDesc& font, uint32_t style,
                          TColor bkColor)
{
    std::unique_ptr<TGPFont> f(MakeFont(font));
    std::u16string text = UTF8ToUTF16(s);
    if ((style & DT_CALCRECT_BIT) || bkColor != clNone) {
        int margin = 2;
        const int size = font.Size;
        if (size > 8)
            margin = 2 + RoundHalfEven((size - 8) / 1.5);
        // A trailing space would not be measured; "i" stands in for it.
        std::u16string copy = text;
        // A lone space is left as it is; only longer strings get the replacement.
        if (copy.size() > 1 && copy.back() == u' ')
            copy.back() = u'i';
        // 1000 is added to the width so the measured line does not wrap.
        TGPRectF layout {REAL(rect.Left), REAL(rect.Top), REAL(rect.Right - rect.Left + 1000),
                         REAL(rect.Bottom - rect.Top)};
        TGPRectF box {};
        MeasureString(copy, len, f.get(), layout, box);
        // The right edge becomes left plus the measured width less the margin.
        rect.Right = rect.Left + RoundHalfEven(box.Width - margin);
        rect.Bottom = rect.Top + RoundHalfEven(box.Height);
        if (bkColor != clNone) {
            TGPSolidBrush bk(ColorToARGB(bkColor));
            // The background starts one pixel right of rect.Left and is one pixel wider than the
            // narrowed width.
            FillRectangle(&bk, REAL(rect.Left + 1), REAL(rect.Top), box.Width - margin + 1, box.Height);
        }
    }
    if (!(style & DT_CALCRECT_BIT)) {
        TGPSolidBrush fg(ColorToARGB(font.Color));
        DrawString(text, len, f.get(), TGPPointF {REAL(rect.Left), REAL(rect.Top)}, &fg);
    }
    return rect.Bottom - rect.Top;
}

}  // namespace dcs::smooth
