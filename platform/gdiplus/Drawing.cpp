/*
 * Turns the GDI+ draw and fill calls into cairo strokes and fills. The public functions and the
 * figure helpers check counts and coordinates. Each figure is wrapped as a closure that appends a
 * cairo path; an empty TShape marks arguments that describe no figure. Draw and Fill then check
 * the graphics, open a TPainter, set the brush (or the pen's brush) as the source, run the figure
 * and stroke or fill it. Integer variants convert to float and forward to the float versions.
 * GdipFillRegion alone rasterizes its region to an alpha mask and paints the brush through it in
 * device space.
 */
#include "platform/gdiplus/GdipObjects.h"

#include <functional>
#include <optional>

namespace dcs::gdiplus {
namespace {

using TBuild = std::function<void(cairo_t*)>;

// Anchor caps become the plain cairo cap of the same shape, and any other value draws butt ends.
cairo_line_cap_t Cap(LineCap c)
{
    switch (c) {
    case LineCapSquare:
    case LineCapSquareAnchor: return CAIRO_LINE_CAP_SQUARE;
    case LineCapRound:
    case LineCapRoundAnchor: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t Join(LineJoin j)
{
    switch (j) {
    case LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
    }
}

// Sets the brush as source. False when nothing can be painted with it.
bool Source(TPainter& p, const GpBrush* brush)
{
    // The solid shortcut skips building a pattern. Other brushes get the graphics' vector and grid
    // matrices so they can place themselves.
    ARGB c;
    TBrushImpl* b = Impl(brush);
    if (b->SolidColor(&c)) {
        SetSourceARGB(p.Cr(), c);
        return true;
    }
    return b->SetSource(p.Cr(), p.Graphics()->VectorMatrix(), p.Graphics()->GridMatrix());
}

void SetupPen(cairo_t* cr, const GpPenImpl& pen)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Lines never get thinner than one device pixel.
    double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    double w = pen.Width;
    if (scale > 0 && w * scale < 1)
        w = 1 / scale;
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, Cap(pen.EndCap));
    cairo_set_line_join(cr, Join(pen.Join));
    cairo_set_miter_limit(cr, pen.MiterLimit);
    // These base patterns are in pen widths, so a dash is 3 on and 1 off.
    static const std::vector<double> kDash {3, 1}, kDot {1, 1}, kDashDot {3, 1, 1, 1}, kDashDotDot {3, 1, 1, 1, 1, 1};
    std::vector<double> pattern;
    switch (pen.Dash) {
    case DashStyleDash: pattern = kDash; break;
    case DashStyleDot: pattern = kDot; break;
    case DashStyleDashDot: pattern = kDashDot; break;
    case DashStyleDashDotDot: pattern = kDashDotDot; break;
    case DashStyleCustom: pattern.assign(pen.CustomDash.begin(), pen.CustomDash.end()); break;
    default: break;
    }
    // Dash lengths are in pen widths.
    for (double& d : pattern)
        d *= std::max(1.0, double(pen.Width));
    // After scaling, a 4-wide pen dashes 12 on and 4 off. Widths under 1 count as 1, so a 0.5-wide
    // pen keeps 3 and 1. Solid and unknown styles set no dash.
    if (!pattern.empty())
        cairo_set_dash(cr, pattern.data(), int(pattern.size()), pen.DashOffset * std::max(1.0f, pen.Width));
}

// A figure to draw or fill; none when its arguments describe no figure. Both
// drawing and filling refuse such arguments before they look at the graphics.
using TShape = std::optional<TBuild>;

Status Fill(GpGraphics* graphics, const GpBrush* brush, const TShape& shape)
{
    // The figure is checked before the graphics, so bad figure arguments give InvalidParameter
    // whatever state the graphics is in.
    if (!shape)
        return InvalidParameter;
    Status st = CheckGraphics(graphics);
    if (st != Ok)
        return st;
    if (!Impl(brush))
        return InvalidParameter;
    TPainter p(G(graphics));
    // Even-odd is only the default here. A figure may set its own rule, since it runs after this
    // line.
    cairo_set_fill_rule(p.Cr(), CAIRO_FILL_RULE_EVEN_ODD);
    // An unpaintable brush is not an error: the call succeeds and draws nothing.
    if (!Source(p, brush))
        return Ok;
    (*shape)(p.Cr());
    cairo_fill(p.Cr());
    return Ok;
}

Status Draw(GpGraphics* graphics, GpPen* pen, const TShape& shape)
{
    if (!shape)
        return InvalidParameter;
    Status st = CheckGraphics(graphics);
    if (st != Ok)
        return st;
    // The pen is checked after the graphics, so a graphics error is reported before a null pen.
    if (!pen)
        return InvalidParameter;
    TPainter p(G(graphics));
    // The pen's colour or pattern comes from its brush.
    if (!Source(p, Pn(pen)->Brush))
        return Ok;
    SetupPen(p.Cr(), *Pn(pen));
    (*shape)(p.Cr());
    cairo_stroke(p.Cr());
    return Ok;
}

bool FinitePoints(const GpPointF* pts, INT count)
{
    // Null points are refused even when the count is zero.
    if (!pts)
        return false;
    for (INT i = 0; i < count; ++i)
        if (!AllFinite(pts[i].X, pts[i].Y))
            return false;
    return true;
}

std::vector<GpPointF> ToFloat(const GpPoint* pts, INT count)
{
    // A negative count gives an empty vector, and null points give all zeros. The callers refuse
    // both cases afterwards.
    std::vector<GpPointF> r(size_t(std::max(count, 0)));
    for (INT i = 0; pts && i < count; ++i)
        r[size_t(i)] = {REAL(pts[i].X), REAL(pts[i].Y)};
    return r;
}

TBuild Polyline(const GpPointF* pts, INT count, bool close)
{
    // The points are copied so the figure does not depend on the caller's array. Callers ensure
    // there are at least two.
    std::vector<GpPointF> v(pts, pts + count);
    return [v, close](cairo_t* cr) {
        cairo_move_to(cr, v[0].X, v[0].Y);
        for (size_t i = 1; i < v.size(); ++i)
            cairo_line_to(cr, v[i].X, v[i].Y);
        if (close)
            cairo_close_path(cr);
    };
}

TBuild PathOf(const GpPathImpl& path)
{
    // The path is captured by reference. This holds because the figure only runs inside Draw or
    // Fill, while the caller's path still exists.
    return [&path](cairo_t* cr) { AppendPath(cr, path); };
}

bool ValidRect(REAL x, REAL y, REAL w, REAL h) { return AllFinite(x, y) && ValidSize(w, h); }

TShape Rectangle(REAL x, REAL y, REAL w, REAL h)
{
    if (!ValidRect(x, y, w, h))
        return std::nullopt;
    return [=](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); };
}

// Overlapping rectangles fill as their union.
TShape Rectangles(const GpRectF* rects, INT count)
{
    if (!rects || count <= 0)
        return std::nullopt;
    for (INT i = 0; i < count; ++i)
        if (!ValidRect(rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height))
            return std::nullopt;
    // The figure is drawn within the caller's call, while the caller's array still stands.
    return [rects, count](cairo_t* cr) {
        // Winding makes overlapping rectangles fill as one area, overriding Fill's even-odd rule.
        // Stroking ignores the fill rule.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (INT i = 0; i < count; ++i)
            cairo_rectangle(cr, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    };
}

TShape Ellipse(REAL x, REAL y, REAL w, REAL h)
{
    if (!ValidRect(x, y, w, h))
        return std::nullopt;
    return [=](cairo_t* cr) {
        GpPathImpl path;
        // The full 360-degree sweep becomes Bézier segments, closed into one figure.
        std::vector<GpPointF> b = ArcPoints(x, y, w, h, 0, 360);
        AddBeziers(path, b.data(), int(b.size()));
        CloseFigure(path);
        AppendPath(cr, path);
    };
}

TShape Arc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep, bool pie)
{
    if (!ValidRect(x, y, w, h) || !AllFinite(start, sweep))
        return std::nullopt;
    return [=](cairo_t* cr) {
        GpPathImpl path;
        // A pie starts at the centre, so closing it after the arc draws both radii.
        if (pie)
            AddLines(path, std::vector<GpPointF> {{x + w / 2, y + h / 2}}.data(), 1);
        std::vector<GpPointF> b = ArcPoints(x, y, w, h, start, sweep);
        AddBeziers(path, b.data(), int(b.size()));
        if (pie)
            CloseFigure(path);
        AppendPath(cr, path);
    };
}

TBuild Beziers(const GpPointF* pts, INT count)
{
    std::vector<GpPointF> v(pts, pts + count);
    return [v](cairo_t* cr) {
        GpPathImpl path;
        AddBeziers(path, v.data(), int(v.size()));
        AppendPath(cr, path);
    };
}

TBuild Curve(const GpPointF* pts, INT count, REAL tension, bool closed)
{
    // The curve's control points are computed here, before the graphics is checked, and then
    // copied into the figure.
    std::vector<GpPointF> b = CurvePoints(pts, count, tension, closed);
    return [b, closed](cairo_t* cr) {
        GpPathImpl path;
        AddBeziers(path, b.data(), int(b.size()));
        if (closed)
            CloseFigure(path);
        AppendPath(cr, path);
    };
}

}  // namespace

Status GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    GpPointF pts[2] = {{x1, y1}, {x2, y2}};
    return GdipDrawLines(graphics, pen, pts, 2);
}

Status GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return GdipDrawLine(graphics, pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}

Status GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    // Lines need two points, and every coordinate must be finite.
    if (count < 2 || !FinitePoints(points, count))
        return InvalidParameter;
    return Draw(graphics, pen, Polyline(points, count, false));
}

Status GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count)
{
    auto f = ToFloat(points, count);
    // ToFloat tolerates null points, so they are refused here.
    return points ? GdipDrawLines(graphics, pen, f.data(), count) : InvalidParameter;
}

Status GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle)
{
    return Draw(graphics, pen, Arc(x, y, width, height, startAngle, sweepAngle, false));
}

Status GdipDrawArcI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height, REAL startAngle,
                    REAL sweepAngle)
{
    return GdipDrawArc(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height), startAngle, sweepAngle);
}

Status GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                      REAL y4)
{
    GpPointF pts[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return GdipDrawBeziers(graphics, pen, pts, 4);
}

Status GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    // A run of Béziers is a start point plus three points per segment. So 4, 7 and 10 points are
    // valid, while 5 and 6 are not.
    if (count < 4 || (count - 1) % 3 != 0 || !FinitePoints(points, count))
        return InvalidParameter;
    return Draw(graphics, pen, Beziers(points, count));
}

Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return Draw(graphics, pen, Rectangle(x, y, width, height));
}

Status GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height)
{
    return GdipDrawRectangle(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count)
{
    return Draw(graphics, pen, Rectangles(rects, count));
}

Status GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return Draw(graphics, pen, Ellipse(x, y, width, height));
}

Status GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height)
{
    return GdipDrawEllipse(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status GdipDrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle)
{
    return Draw(graphics, pen, Arc(x, y, width, height, startAngle, sweepAngle, true));
}

Status GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    if (count < 2 || !FinitePoints(points, count))
        return InvalidParameter;
    return Draw(graphics, pen, Polyline(points, count, true));
}

Status GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count)
{
    auto f = ToFloat(points, count);
    return points ? GdipDrawPolygon(graphics, pen, f.data(), count) : InvalidParameter;
}

Status GdipDrawCurve(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    // 0.5 is the tension used when none is given.
    return GdipDrawCurve2(graphics, pen, points, count, 0.5f);
}

Status GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count, REAL tension)
{
    if (count < 2 || !Finite(tension) || !FinitePoints(points, count))
        return InvalidParameter;
    return Draw(graphics, pen, Curve(points, count, tension, false));
}

Status GdipDrawClosedCurve(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    // A closed curve needs at least three points.
    if (count < 3 || !FinitePoints(points, count))
        return InvalidParameter;
    return Draw(graphics, pen, Curve(points, count, 0.5f, true));
}

Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path)
{
    if (!path)
        return InvalidParameter;
    return Draw(graphics, pen, PathOf(*P(path)));
}

Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return Fill(graphics, brush, Rectangle(x, y, width, height));
}

Status GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    return GdipFillRectangle(graphics, brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count)
{
    return Fill(graphics, brush, Rectangles(rects, count));
}

Status GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return Fill(graphics, brush, Ellipse(x, y, width, height));
}

Status GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    return GdipFillEllipse(graphics, brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle)
{
    return Fill(graphics, brush, Arc(x, y, width, height, startAngle, sweepAngle, true));
}

Status GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, FillMode fillMode)
{
    // Only the alternate and winding fill modes are accepted.
    if (count < 3 || !FinitePoints(points, count) || (fillMode != FillModeAlternate && fillMode != FillModeWinding))
        return InvalidParameter;
    TBuild poly = Polyline(points, count, true);
    return Fill(graphics, brush, [poly, fillMode](cairo_t* cr) {
        // This rule is set after Fill's even-odd default, so the requested mode takes effect.
        cairo_set_fill_rule(cr, fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        poly(cr);
    });
}

Status GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count, FillMode fillMode)
{
    auto f = ToFloat(points, count);
    return points ? GdipFillPolygon(graphics, brush, f.data(), count, fillMode) : InvalidParameter;
}

Status GdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count)
{
    // Alternate fills as even-odd.
    return GdipFillPolygon(graphics, brush, points, count, FillModeAlternate);
}

Status GdipFillClosedCurve(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count)
{
    if (count < 3 || !FinitePoints(points, count))
        return InvalidParameter;
    return Fill(graphics, brush, Curve(points, count, 0.5f, true));
}

Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path)
{
    if (!path)
        return InvalidParameter;
    return Fill(graphics, brush, PathOf(*P(path)));
}

Status GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region)
{
    // Unlike Fill, this checks the graphics before the region.
    Status st = CheckGraphics(graphics);
    if (st != Ok)
        return st;
    if (!region || !Impl(brush))
        return InvalidParameter;
    GpGraphicsImpl* g = G(graphics);
    // The mask covers the whole graphics, with a minimum of 1x1 so an empty graphics still gets a
    // surface.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(g->Width, 1), std::max(g->Height, 1));
    if (!SurfaceMade(mask)) {
        cairo_surface_destroy(mask);
        return OutOfMemory;
    }
    // The region is drawn into the mask in device pixels through the vector matrix.
    RasterizeRegion(mask, R(region)->Ops, g->VectorMatrix());
    {
        // The painter's scope closes before the mask is destroyed.
        TPainter p(g);
        if (Source(p, brush)) {
            cairo_matrix_t saved;
            cairo_get_matrix(p.Cr(), &saved);
            // With the identity matrix, offset (0, 0) puts the mask's origin at the device origin,
            // matching how the mask was rasterized.
            cairo_identity_matrix(p.Cr());
            cairo_mask_surface(p.Cr(), mask, 0, 0);
            cairo_set_matrix(p.Cr(), &saved);
        }
    }
    cairo_surface_destroy(mask);
    return Ok;
}

}  // namespace dcs::gdiplus
