/*
 * Implements the flat matrix calls over the cairo_matrix_t held by each GpMatrix: creation,
 * element access, composition, inversion, tests and point transforms. Multiply, translate, scale,
 * rotate and shear each build an operand matrix and pass it through Apply and then Compose, which
 * check the order and multiply in the requested direction. Every call checks for null handles, and
 * most also check for non-finite input, before touching a matrix. Point transforms share one
 * template that works on float or integer points and either applies or skips the translation.
 */
#include "platform/gdiplus/GdipObjects.h"

namespace dcs::gdiplus {

// With m = translate(10, 0) and op = scale(2, 2), Append sends (1, 0) through m and then op,
// giving (22, 0); Prepend scales first, giving (12, 0).
void Compose(cairo_matrix_t& m, const cairo_matrix_t& op, MatrixOrder order)
{
    cairo_matrix_t r;
    // cairo_matrix_multiply(r, a, b) applies a first, then b.
    if (order == MatrixOrderAppend)
        cairo_matrix_multiply(&r, &m, &op);
    else
        cairo_matrix_multiply(&r, &op, &m);
    // The product is built in r and copied afterwards, so m stays intact while it is formed, even
    // when op refers to m itself.
    m = r;
}

bool Invertible(const cairo_matrix_t& m)
{
    // cairo_matrix_invert changes its argument in place, so only a copy is inverted; a singular
    // matrix such as scale(0, 1) makes it report failure.
    cairo_matrix_t t = m;
    return cairo_matrix_invert(&t) == CAIRO_STATUS_SUCCESS;
}

namespace {

// Any other value, including an out-of-range number cast to MatrixOrder, is rejected.
bool ValidOrder(MatrixOrder o) { return o == MatrixOrderPrepend || o == MatrixOrderAppend; }

// Shared tail of the composing calls: it rejects a null matrix or a bad order, and otherwise
// composes op into the matrix and reports Ok.
Status Apply(GpMatrix* matrix, const cairo_matrix_t& op, MatrixOrder order)
{
    if (!matrix || !ValidOrder(order))
        return InvalidParameter;
    Compose(M(matrix), op, order);
    return Ok;
}

// With a translation by (5, 5), the point (1, 2) becomes (6, 7), but as a vector it stays (1, 2).
// A zero or negative count is an error, not a no-op.
template <class Pt> Status TransformPoints(GpMatrix* matrix, Pt* pts, INT count, bool vector)
{
    if (!matrix || !pts || count <= 0)
        return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        double x = pts[i].X, y = pts[i].Y;
        if (vector)
            cairo_matrix_transform_distance(&M(matrix), &x, &y);
        else
            cairo_matrix_transform_point(&M(matrix), &x, &y);
        if constexpr (std::is_same_v<Pt, GpPoint>) {
            // Integer points are rounded only after the full double transform, to the nearest
            // value with halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            pts[i].X = INT(std::lround(x));
            pts[i].Y = INT(std::lround(y));
        } else {
            pts[i].X = REAL(x);
            pts[i].Y = REAL(y);
        }
    }
    return Ok;
}

cairo_matrix_t RectToParallelogram(double x, double y, double w, double h, const GpPointF* p)
{
    // Unit square -> parallelogram, after rectangle -> unit square.
    cairo_matrix_t toUnit, toPlg, r;
    // toUnit sends (x, y) to (0, 0) and (x + w, y + h) to (1, 1); toPlg sends (0, 0), (1, 0) and
    // (0, 1) to p[0], p[1] and p[2]. For rect (0, 0, 2, 4) and p = (10, 10), (14, 10), (10, 18),
    // the corner (2, 0) goes to (1, 0) and then to (14, 10).
    cairo_matrix_init(&toUnit, 1 / w, 0, 0, 1 / h, -x / w, -y / h);
    cairo_matrix_init(&toPlg, p[1].X - p[0].X, p[1].Y - p[0].Y, p[2].X - p[0].X, p[2].Y - p[0].Y, p[0].X, p[0].Y);
    cairo_matrix_multiply(&r, &toUnit, &toPlg);
    return r;
}

}  // namespace

// The identity: no scale, no rotation, no offset.
Status GdipCreateMatrix(GpMatrix** matrix) { return GdipCreateMatrix2(1, 0, 0, 1, 0, 0, matrix); }

Status GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix)
{
    // NaN or infinity in any element is rejected before anything is allocated, and *matrix is left
    // unset.
    if (!matrix || !AllFinite(m11, m12, m21, m22, dx, dy))
        return InvalidParameter;
    auto* m = new GpMatrixImpl;
    m->M = MakeMatrix(m11, m12, m21, m22, dx, dy);
    *matrix = m;
    return Ok;
}

Status GdipCreateMatrix3(const GpRectF* rect, const GpPointF* dstplg, GpMatrix** matrix)
{
    // ValidSize is checked before RectToParallelogram divides by the width and the height. Only
    // the first three points of dstplg are read.
    if (!rect || !dstplg || !matrix || !ValidSize(rect->Width, rect->Height))
        return InvalidParameter;
    for (int i = 0; i < 3; ++i)
        if (!AllFinite(dstplg[i].X, dstplg[i].Y, rect->X, rect->Y))
            return InvalidParameter;
    auto* m = new GpMatrixImpl;
    m->M = RectToParallelogram(rect->X, rect->Y, rect->Width, rect->Height, dstplg);
    *matrix = m;
    return Ok;
}

Status GdipCreateMatrix3I(const GpRect* rect, const GpPoint* dstplg, GpMatrix** matrix)
{
    // matrix is not checked here; the float overload rejects a null one.
    if (!rect || !dstplg)
        return InvalidParameter;
    // Integer inputs are converted to REAL and then go through the same validation as the float
    // call.
    GpRectF r {REAL(rect->X), REAL(rect->Y), REAL(rect->Width), REAL(rect->Height)};
    GpPointF p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = {REAL(dstplg[i].X), REAL(dstplg[i].Y)};
    return GdipCreateMatrix3(&r, p, matrix);
}

Status GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone)
{
    if (!matrix || !clone)
        return InvalidParameter;
    auto* m = new GpMatrixImpl;
    // cairo_matrix_t is a plain struct, so the clone holds its own values, and later edits to
    // either matrix leave the other unchanged.
    m->M = M(matrix);
    *clone = m;
    return Ok;
}

Status GdipDeleteMatrix(GpMatrix* matrix) { return DeleteObjectOf(matrix); }

Status GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    if (!matrix || !AllFinite(m11, m12, m21, m22, dx, dy))
        return InvalidParameter;
    M(matrix) = MakeMatrix(m11, m12, m21, m22, dx, dy);
    return Ok;
}

Status GdipGetMatrixElements(const GpMatrix* matrix, REAL* out)
{
    if (!matrix || !out)
        return InvalidParameter;
    // The six elements come out in the order xx, yx, xy, yy, x0, y0, narrowed from double to REAL.
    const cairo_matrix_t& m = M(matrix);
    out[0] = REAL(m.xx);
    out[1] = REAL(m.yx);
    out[2] = REAL(m.xy);
    out[3] = REAL(m.yy);
    out[4] = REAL(m.x0);
    out[5] = REAL(m.y0);
    return Ok;
}

Status GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* matrix2, MatrixOrder order)
{
    if (!matrix2)
        return InvalidParameter;
    // matrix2 is read before Apply checks matrix, so passing the same handle twice squares the
    // matrix.
    return Apply(matrix, M(matrix2), order);
}

Status GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, MatrixOrder order)
{
    if (!AllFinite(offsetX, offsetY))
        return InvalidParameter;
    return Apply(matrix, MakeMatrix(1, 0, 0, 1, offsetX, offsetY), order);
}

Status GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, MatrixOrder order)
{
    if (!AllFinite(scaleX, scaleY))
        return InvalidParameter;
    return Apply(matrix, MakeMatrix(scaleX, 0, 0, scaleY, 0, 0), order);
}

Status GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order)
{
    if (!Finite(angle))
        return InvalidParameter;
    // Degrees are converted to radians; with angle 90, c is about 0 and s is 1.
    double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return Apply(matrix, MakeMatrix(c, s, -s, c, 0, 0), order);
}

Status GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, MatrixOrder order)
{
    if (!AllFinite(shearX, shearY))
        return InvalidParameter;
    return Apply(matrix, MakeMatrix(1, shearY, shearX, 1, 0, 0), order);
}

Status GdipInvertMatrix(GpMatrix* matrix)
{
    if (!matrix)
        return InvalidParameter;
    // Inversion runs on a copy, so a singular matrix is left unchanged and the call reports
    // InvalidParameter.
    cairo_matrix_t t = M(matrix);
    if (cairo_matrix_invert(&t) != CAIRO_STATUS_SUCCESS)
        return InvalidParameter;
    M(matrix) = t;
    return Ok;
}

Status GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* pts, INT count)
{
    return TransformPoints(matrix, pts, count, false);
}

Status GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* pts, INT count)
{
    return TransformPoints(matrix, pts, count, false);
}

Status GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* pts, INT count)
{
    // transform_distance ignores x0 and y0, so only scale, rotation and shear act on the vectors.
    return TransformPoints(matrix, pts, count, true);
}

Status GdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* pts, INT count)
{
    return TransformPoints(matrix, pts, count, true);
}

Status GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result)
{
    if (!matrix || !result)
        return InvalidParameter;
    *result = Invertible(M(matrix));
    return Ok;
}

Status GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result)
{
    if (!matrix || !result)
        return InvalidParameter;
    // The test is exact with no tolerance, so a matrix rotated by 360 degrees, whose sine is only
    // near zero, is not reported as the identity.
    const cairo_matrix_t& m = M(matrix);
    *result = m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
    return Ok;
}

Status GdipIsMatrixEqual(const GpMatrix* matrix, const GpMatrix* matrix2, BOOL* result)
{
    if (!matrix || !matrix2 || !result)
        return InvalidParameter;
    // Elements are compared exactly and one by one; a difference in the last bit of any element
    // makes the result FALSE.
    const cairo_matrix_t &a = M(matrix), &b = M(matrix2);
    *result = a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
    return Ok;
}

}  // namespace dcs::gdiplus
