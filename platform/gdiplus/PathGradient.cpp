/*
 * Implements the path-gradient brush on cairo. Creating a brush builds a TPathGradient that holds
 * a copy of the path, with its centre placed at the outline's centroid; the functions below read
 * and write its fields. When the brush is painted, SetSource first tries a per-thread cache of
 * device-aligned pictures, keyed by shape, colours, stops and device placement, and renders a new
 * picture on a miss. When the picture would be too large, it clips to the path and sets a live
 * pattern instead. In both cases Rings turns the colours, presets or blend factors into ordered
 * stops from centre to boundary, and Radial or Mesh build the cairo pattern from them.
 */
#include "platform/gdiplus/GdipObjects.h"

#include <algorithm>
#include <list>
#include <string>

namespace dcs::gdiplus {
namespace {

// Rendered path gradients by everything that decides their pixels; the painters of the
// controls make the same shadows and glows on every repaint. One per thread, as the
// pictures are drawn on the thread that paints.
class TRenderCache {
public:
    // Drops only the list's own reference on each picture; references that Find handed out stay
    // valid.
    ~TRenderCache()
    {
        for (auto& e : FEntries)
            cairo_surface_destroy(e.second);
    }
    // Linear search by exact key. On a hit the entry moves to the front as most recently used, and
    // the caller receives a new reference that it must destroy. Returns null on a miss.
    cairo_surface_t* Find(const std::string& key)
    {
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            if (it->first == key) {
                // splice relinks the node without invalidating `it`, so it->second is still the
                // found entry afterwards.
                FEntries.splice(FEntries.begin(), FEntries, it);
                return cairo_surface_reference(it->second);
            }
        return nullptr;
    }
    // The cache takes its own reference, so the caller's reference stays the caller's. Pictures
    // larger than one eighth of the budget are not stored at all. Otherwise least recently used
    // entries are evicted from the back until both the entry count and the pixel budget hold.
    void Add(const std::string& key, cairo_surface_t* pic, size_t pixels)
    {
        // kPixelBudget / 8 is 1,048,576 pixels: a 1024x1024 picture is kept, while a 1025x1024 one
        // is skipped.
        if (pixels > kPixelBudget / 8)
            return;
        FEntries.emplace_front(key, cairo_surface_reference(pic));
        FPixels += pixels;
        while (FEntries.size() > kMaxEntries || FPixels > kPixelBudget) {
            cairo_surface_t* old = FEntries.back().second;
            // Recomputes the evicted picture's size from the surface itself; this matches what Add
            // counted because Rendered passes width times height.
            FPixels -= size_t(cairo_image_surface_get_width(old)) * size_t(cairo_image_surface_get_height(old));
            cairo_surface_destroy(old);
            FEntries.pop_back();
        }
    }

private:
    static constexpr size_t kMaxEntries = 128;
    // 8 << 20 = 8,388,608 pixels, which is 32 MiB at four bytes per ARGB32 pixel.
    static constexpr size_t kPixelBudget = size_t(8) << 20;
    std::list<std::pair<std::string, cairo_surface_t*>> FEntries;
    size_t FPixels = 0;
};

// Each thread has its own cache, destroyed when the thread exits, so entries are never shared
// between threads and no locking is needed.
TRenderCache& Cache()
{
    thread_local TRenderCache cache;
    return cache;
}

// Paints only inside its path. An ellipse is painted exactly, as a focal radial
// gradient under the ellipse's affine scale; any other path as a fan of mesh patches
// from the centre to each boundary edge, one ring of patches per blend step.
struct TPathGradient final : GpPathGradient, TBrushImpl {
    // The shape in brush space; it bounds every paint and supplies the vertices of the mesh.
    GpPathImpl Path;
    // Where every ring shrinks to (s = 0); for an ellipse it becomes the focus of the radial
    // gradient.
    GpPointF Center;
    ARGB CenterColor = 0xFFFFFFFF;
    // Boundary colours. A single colour applies to the whole rim; several colours apply per vertex
    // in Mesh, with the last one repeated for vertices beyond the list. The setters never leave
    // this list empty.
    std::vector<ARGB> Surround {0xFFFFFFFF};
    WrapMode Wrap = WrapModeClamp;
    bool Gamma = false;
    std::vector<TStop> Preset;                 // position 0 boundary, 1 centre
    std::vector<std::pair<REAL, REAL>> Blend;  // (position, factor)
    GpPointF Focus {0, 0};
    // Brush space to user space; SetSource refuses to paint when it cannot be inverted.
    cairo_matrix_t Transform;

    TPathGradient() { cairo_matrix_init_identity(&Transform); }
    // Copies all brush state; the two base subobjects are constructed fresh rather than copied.
    TPathGradient(const TPathGradient& o)
        : GpPathGradient(), TBrushImpl(), Path(o.Path), Center(o.Center), CenterColor(o.CenterColor),
          Surround(o.Surround), Wrap(o.Wrap), Gamma(o.Gamma), Preset(o.Preset), Blend(o.Blend), Focus(o.Focus),
          Transform(o.Transform)
    {
    }
    BrushType Type() const override { return BrushTypePathGradient; }
    GpBrush* Clone() const override { return new TPathGradient(*this); }

    // Rings from the centre (s = 0) to the boundary (s = 1), each with the colour for
    // a boundary colour `edge`.
    std::vector<TStop> Rings(ARGB edge) const
    {
        // Presets and blend positions count from the boundary, so each is flipped to 1 - x. For
        // example, a preset of {0: red, 1: white} becomes {1: red, 0: white}, and sorting then
        // puts white first at s = 0. A blend factor of 0 gives the edge colour and 1 gives the
        // centre colour. Presets ignore `edge`, which makes per-vertex surround colours irrelevant
        // under a preset.
        std::vector<TStop> r;
        if (!Preset.empty()) {
            for (const TStop& p : Preset)
                r.push_back({1 - p.Offset, p.Color});
        } else if (!Blend.empty()) {
            for (auto [pos, f] : Blend)
                r.push_back({1 - pos, LerpARGB(edge, CenterColor, f)});
        } else {
            r = {{0, CenterColor}, {1, edge}};
        }
        std::sort(r.begin(), r.end(), [](const TStop& a, const TStop& b) { return a.Offset < b.Offset; });
        // With gamma on, the stops that AddStops writes onto a throwaway linear pattern are read
        // back as the new ring list. Each cairo channel in 0..1 is clamped, scaled to 0..255 and
        // rounded back into an ARGB value.
        if (!Gamma)
            return r;
        // Linear light between the rings, as extra rings.
        std::vector<TStop> g;
        cairo_pattern_t* probe = cairo_pattern_create_linear(0, 0, 1, 0);
        AddStops(probe, r, true);
        int n = 0;
        cairo_pattern_get_color_stop_count(probe, &n);
        for (int i = 0; i < n; ++i) {
            double off, cr, cg, cb, ca;
            cairo_pattern_get_color_stop_rgba(probe, i, &off, &cr, &cg, &cb, &ca);
            auto byte = [](double v) { return ARGB(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            g.push_back({off, (byte(ca) << 24) | (byte(cr) << 16) | (byte(cg) << 8) | byte(cb)});
        }
        cairo_pattern_destroy(probe);
        return g;
    }

    // The two matrix parameters are not used; placement comes from Transform combined with cr's
    // current matrix. Returns false for a singular Transform, and true once a source has been set
    // on cr.
    bool SetSource(cairo_t* cr, const cairo_matrix_t&, const cairo_matrix_t&) const override
    {
        if (!Invertible(Transform))
            return false;
        cairo_matrix_t ctm, full;
        cairo_get_matrix(cr, &ctm);
        cairo_matrix_multiply(&full, &Transform, &ctm);  // brush space -> device
        // Painted once into a device-aligned picture of the path's extent (transparent
        // outside the path) and reused while shape, colours and placement repeat.
        cairo_surface_t* picture = Rendered(full, VisibleDeviceBox(cr));
        if (!picture) {
            ClipToPath(cr);
            cairo_pattern_t* pat = Pattern();
            // A pattern matrix maps user space to pattern space, so the inverse of Transform runs
            // first (user to brush space) and is followed by the pattern's own matrix (brush space
            // to pattern space, such as Radial's unit-circle map).
            cairo_matrix_t inv = Transform, own, m;
            cairo_matrix_invert(&inv);
            cairo_pattern_get_matrix(pat, &own);
            cairo_matrix_multiply(&m, &inv, &own);
            cairo_pattern_set_matrix(pat, &m);
            cairo_set_source(cr, pat);
            cairo_pattern_destroy(pat);
            return true;
        }
        // Under OVER and similar operators the picture's transparent surroundings change nothing,
        // so the clip is only needed when the source replaces the destination.
        if (cairo_get_operator(cr) == CAIRO_OPERATOR_SOURCE)
            ClipToPath(cr);  // copying must not clear what lies outside the path
        // The picture's device offset places it: device pixels map straight onto it.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_set_matrix(cr, &ctm);
        // Releases the reference from Rendered; cr's source holds its own reference.
        cairo_surface_destroy(picture);
        return true;
    }

    // The path is built under Transform inside save/restore. cairo keeps the current path in
    // device coordinates, so it survives the restore, and the clip then intersects cr's clip in
    // the brush's placement. Any path the caller had on cr is discarded.
    void ClipToPath(cairo_t* cr) const
    {
        cairo_save(cr);
        cairo_transform(cr, &Transform);
        cairo_new_path(cr);
        AppendPath(cr, Path);
        cairo_restore(cr);
        cairo_clip(cr);
    }

    // The exact radial form is only possible for a lone ellipse with one rim colour; per-vertex
    // colours need the mesh.
    cairo_pattern_t* Pattern() const { return Path.SoleEllipse && SingleSurround() ? Radial() : Mesh(); }

    // The part of the device the painter may touch (its clip, bounded by its target).
    static cairo_rectangle_int_t VisibleDeviceBox(cairo_t* cr)
    {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        cairo_restore(cr);
        x0 = std::clamp(std::floor(x0), -1e7, 1e7);
        y0 = std::clamp(std::floor(y0), -1e7, 1e7);
        x1 = std::clamp(std::ceil(x1), -1e7, 1e7);
        y1 = std::clamp(std::ceil(y1), -1e7, 1e7);
        return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    }

    // The cached picture for this device placement (a new reference), covering the
    // path's extent where it is visible: a glow far larger than the surface costs only
    // the surface's pixels. Null when even that is too large to keep.
    cairo_surface_t* Rendered(const cairo_matrix_t& full, const cairo_rectangle_int_t& visible) const
    {
        // Box of the path's points in device space; Bézier control points enclose their curves, so
        // the box covers the shape. It is then trimmed to the visible box plus one pixel.
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (const GpPointF& p : Path.Points) {
            double x = p.X, y = p.Y;
            cairo_matrix_transform_point(&full, &x, &y);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        x0 = std::max(x0, double(visible.x) - 1);
        y0 = std::max(y0, double(visible.y) - 1);
        x1 = std::min(x1, double(visible.x) + visible.width + 1);
        y1 = std::min(y1, double(visible.y) + visible.height + 1);
        // The negated comparison also rejects NaN extents. Boxes of 2048 pixels or more on either
        // side, and empty boxes, fall back to live painting.
        if (!(x1 - x0 < 2048 && y1 - y0 < 2048) || x1 <= x0 || y1 <= y0)
            return nullptr;
        // The picture starts one pixel before the floored corner and ends one pixel past the
        // ceiling. For example, x0 = 10.3 and x1 = 50.6 give ix = 9 and w = 51 + 1 - 9 = 43.
        int ix = int(std::floor(x0)) - 1, iy = int(std::floor(y0)) - 1;
        int w = int(std::ceil(x1)) + 1 - ix, h = int(std::ceil(y1)) + 1 - iy;
        // Shifting the device origin by (-ix, -iy) makes device pixel (ix, iy) draw into picture
        // pixel (0, 0).
        cairo_matrix_t local = full;
        local.x0 -= ix;
        local.y0 -= iy;
        std::string key = Key(local);
        // Width and height join the key because the same placement under a different visible box
        // gives a different picture.
        key.append(reinterpret_cast<const char*>(&w), sizeof w);
        key.append(reinterpret_cast<const char*>(&h), sizeof h);
        if (cairo_surface_t* hit = Cache().Find(key))
            return hit;
        cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (!SurfaceMade(pic)) {
            cairo_surface_destroy(pic);
            return nullptr;
        }
        cairo_t* c = cairo_create(pic);
        cairo_set_matrix(c, &local);
        AppendPath(c, Path);
        cairo_clip(c);
        cairo_pattern_t* pat = Pattern();
        cairo_set_source(c, pat);
        cairo_paint(c);
        cairo_pattern_destroy(pat);
        cairo_destroy(c);
        // Set only after drawing, because the drawing already used the shifted `local` matrix;
        // setting it earlier would shift twice. As a source at (0, 0), device pixel (ix, iy) then
        // reads picture pixel (0, 0).
        cairo_surface_set_device_offset(pic, -ix, -iy);
        // The cache adds its own reference; the reference from creation goes to the caller.
        Cache().Add(key, pic, size_t(w) * size_t(h));
        return pic;
    }

    std::string Key(const cairo_matrix_t& local) const
    {
        // Field by field, each list after its length: a stop's padding bytes are never
        // set, and lists run together could make two gradients one key.
        std::string k;
        auto put = [&](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
        auto count = [&](size_t n) { put(&n, sizeof n); };
        // Transform is not written separately because it is already folded into `local`. Wrap and
        // Focus are left out since painting never reads them.
        put(&local, sizeof local);
        count(Path.Points.size());
        put(Path.Points.data(), Path.Points.size() * sizeof(GpPointF));
        put(Path.Types.data(), Path.Types.size());
        put(&Path.Mode, sizeof Path.Mode);
        bool ellipse = Path.SoleEllipse.has_value();
        put(&ellipse, 1);
        put(&Center, sizeof Center);
        put(&CenterColor, sizeof CenterColor);
        count(Surround.size());
        put(Surround.data(), Surround.size() * sizeof(ARGB));
        k += char(Gamma);
        count(Preset.size());
        for (const TStop& p : Preset) {
            put(&p.Offset, sizeof p.Offset);
            put(&p.Color, sizeof p.Color);
        }
        count(Blend.size());
        for (const auto& [position, factor] : Blend) {
            put(&position, sizeof position);
            put(&factor, sizeof factor);
        }
        return k;
    }

    // True for one colour or for several equal ones; Surround[0] always exists.
    bool SingleSurround() const
    {
        return std::all_of(Surround.begin(), Surround.end(), [&](ARGB c) { return c == Surround[0]; });
    }

    // toUnit maps the ellipse onto the unit circle at the origin. The focus is Center in that
    // space: an inner circle of radius 0 sits at the focus and an outer circle of radius 1 at the
    // origin, so s = 0 falls at the focus and s = 1 on the rim. For example, with the ellipse {0,
    // 0, 200, 100} and Center (150, 50), the focus is (0.5, 0).
    cairo_pattern_t* Radial() const
    {
        const GpRectF& e = *Path.SoleEllipse;
        cairo_matrix_t toUnit;  // ellipse -> unit circle
        cairo_matrix_init(&toUnit, e.Width / 2, 0, 0, e.Height / 2, e.X + e.Width / 2, e.Y + e.Height / 2);
        cairo_matrix_invert(&toUnit);
        double fx = Center.X, fy = Center.Y;
        cairo_matrix_transform_point(&toUnit, &fx, &fy);
        // A focus on or outside the rim is not a valid focal gradient: pull it in.
        double d = std::hypot(fx, fy);
        // For example, a focus at distance 2 is scaled by 0.4995, which leaves it at radius 0.999
        // in the same direction.
        if (d > 0.999) {
            fx *= 0.999 / d;
            fy *= 0.999 / d;
        }
        cairo_pattern_t* pat = cairo_pattern_create_radial(fx, fy, 0, 0, 0, 1);
        AddStops(pat, Rings(Surround[0]), false);
        // PAD carries the rim colour past radius 1; the clip to the path hides anything beyond it.
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_pattern_set_matrix(pat, &toUnit);
        return pat;
    }

    // Each flattened figure contributes one quad patch per boundary edge and per pair of
    // consecutive rings. The corners are the edge's end vertices pulled toward Center by the
    // rings' offsets. For a square with the default two rings, there are four patches, each
    // collapsing to a triangle at the centre because its s = 0 corners coincide.
    cairo_pattern_t* Mesh() const
    {
        cairo_pattern_t* pat = cairo_pattern_create_mesh();
        auto figures = FlattenPath(Path);
        for (const auto& fig : figures) {
            size_t n = fig.size();
            // A repeated closing point would make a zero-length edge, so it is dropped before
            // counting.
            if (n > 1 && fig[0].X == fig[n - 1].X && fig[0].Y == fig[n - 1].Y)
                --n;
            if (n < 2)
                continue;
            // One colour per boundary vertex when the path's own points are its vertices.
            bool perVertex = !SingleSurround() && n == Path.Points.size();
            for (size_t i = 0; i < n; ++i) {
                size_t j = (i + 1) % n;
                ARGB ci = perVertex ? Surround[std::min(i, Surround.size() - 1)] : Surround[0];
                ARGB cj = perVertex ? Surround[std::min(j, Surround.size() - 1)] : Surround[0];
                auto ri = Rings(ci), rj = Rings(cj);
                for (size_t k = 0; k + 1 < ri.size(); ++k) {
                    auto at = [&](const GpPointF& v, double s) {
                        return std::pair<double, double> {Center.X + s * (v.X - Center.X),
                                                          Center.Y + s * (v.Y - Center.Y)};
                    };
                    auto [ax, ay] = at(fig[i], ri[k].Offset);
                    auto [bx, by] = at(fig[j], ri[k].Offset);
                    auto [cx, cy] = at(fig[j], ri[k + 1].Offset);
                    auto [dx, dy] = at(fig[i], ri[k + 1].Offset);
                    cairo_mesh_pattern_begin_patch(pat);
                    cairo_mesh_pattern_move_to(pat, ax, ay);
                    cairo_mesh_pattern_line_to(pat, bx, by);
                    cairo_mesh_pattern_line_to(pat, cx, cy);
                    cairo_mesh_pattern_line_to(pat, dx, dy);
                    // Unpacks ARGB bytes into cairo's 0..1 channels, with alpha taken from the top
                    // byte.
                    auto corner = [&](int c, ARGB col) {
                        cairo_mesh_pattern_set_corner_color_rgba(pat, unsigned(c), ((col >> 16) & 0xFF) / 255.0,
                                                                 ((col >> 8) & 0xFF) / 255.0, (col & 0xFF) / 255.0,
                                                                 (col >> 24) / 255.0);
                    };
                    // Corners 0 and 3 lie on vertex i and take its rings; corners 1 and 2 lie on
                    // vertex j.
                    corner(0, ri[k].Color);
                    corner(1, rj[k].Color);
                    corner(2, rj[k + 1].Color);
                    corner(3, ri[k + 1].Color);
                    cairo_mesh_pattern_end_patch(pat);
                }
            }
        }
        return pat;
    }
};

// The dynamic_cast yields null for null and for brushes of any other kind, which every function
// below turns into InvalidParameter.
TPathGradient* PG(GpPathGradient* b) { return dynamic_cast<TPathGradient*>(static_cast<GpBrush*>(b)); }

// Shoelace formula: `a` sums twice the signed area, so the centroid is the sum divided by 3a. For
// the square (0,0) (2,0) (2,2) (0,2), a = 8 and cx = cy = 24, which gives (1, 1). Signed areas of
// figures add, so oppositely wound figures cancel. Collinear or degenerate outlines fall back to
// the mean of the points.
GpPointF Centroid(const GpPathImpl& p)
{
    if (p.SoleEllipse)
        return {p.SoleEllipse->X + p.SoleEllipse->Width / 2, p.SoleEllipse->Y + p.SoleEllipse->Height / 2};
    // Area centroid of the flattened outline; the mean of the points when it has no area.
    double a = 0, cx = 0, cy = 0, mx = 0, my = 0;
    size_t count = 0;
    for (const auto& fig : FlattenPath(p))
        for (size_t i = 0; i < fig.size(); ++i) {
            const GpPointF &u = fig[i], &v = fig[(i + 1) % fig.size()];
            double c = double(u.X) * v.Y - double(v.X) * u.Y;
            a += c;
            cx += (u.X + v.X) * c;
            cy += (u.Y + v.Y) * c;
            mx += u.X;
            my += u.Y;
            ++count;
        }
    if (std::abs(a) > 1e-9)
        return {REAL(cx / (3 * a)), REAL(cy / (3 * a))};
    return count ? GpPointF {REAL(mx / count), REAL(my / count)} : GpPointF {};
}

Status Make(const GpPathImpl& path, GpPathGradient** out)
{
    if (path.Points.size() < 2)
        return OutOfMemory;  // nothing to span: the status callers expect for this
    // A new brush is white at the centre and on the rim, with WrapModeClamp and no gamma, presets
    // or blend.
    auto* b = new TPathGradient;
    b->Path = path;
    b->Center = Centroid(path);
    *out = b;
    return Ok;
}

}  // namespace

// Every point is checked to be finite before any path is built. The polygon is closed, and the
// wrap mode is stored only once creation succeeds.
Status GdipCreatePathGradient(const GpPointF* points, INT count, WrapMode wrapMode, GpPathGradient** polyGradient)
{
    if (!points || !polyGradient || count < 2 || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return InvalidParameter;
    GpPathImpl path;
    for (INT i = 0; i < count; ++i)
        if (!AllFinite(points[i].X, points[i].Y))
            return InvalidParameter;
    AddLines(path, points, count);
    CloseFigure(path);
    Status st = Make(path, polyGradient);
    if (st == Ok)
        PG(*polyGradient)->Wrap = wrapMode;
    return st;
}

Status GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** polyGradient)
{
    if (!path || !polyGradient)
        return InvalidParameter;
    // A brush made from a path keeps the default WrapModeClamp.
    return Make(*P(path), polyGradient);
}

Status GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB colors)
{
    TPathGradient* b = PG(brush);
    if (!b)
        return InvalidParameter;
    b->CenterColor = colors;
    return Ok;
}

Status GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* colors)
{
    TPathGradient* b = PG(brush);
    if (!b || !colors)
        return InvalidParameter;
    *colors = b->CenterColor;
    return Ok;
}

Status GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point)
{
    TPathGradient* b = PG(brush);
    if (!b || !point || !AllFinite(point->X, point->Y))
        return InvalidParameter;
    b->Center = *point;
    return Ok;
}

Status GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point)
{
    if (!point)
        return InvalidParameter;
    GpPointF p {REAL(point->X), REAL(point->Y)};
    return GdipSetPathGradientCenterPoint(brush, &p);
}

Status GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point)
{
    TPathGradient* b = PG(brush);
    if (!b || !point)
        return InvalidParameter;
    *point = b->Center;
    return Ok;
}

Status GdipGetPathGradientCenterPointI(GpPathGradient* brush, GpPoint* point)
{
    TPathGradient* b = PG(brush);
    if (!b || !point)
        return InvalidParameter;
    *point = {INT(std::lround(b->Center.X)), INT(std::lround(b->Center.Y))};
    return Ok;
}

Status GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count)
{
    TPathGradient* b = PG(brush);
    if (!b || !count)
        return InvalidParameter;
    *count = INT(b->Path.Points.size());
    return Ok;
}

Status GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count)
{
    TPathGradient* b = PG(brush);
    if (!b || !count)
        return InvalidParameter;
    *count = INT(b->Surround.size());
    return Ok;
}

Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* color, INT* count)
{
    TPathGradient* b = PG(brush);
    // Accepts between one colour and as many colours as the path has points; *count is not written
    // back.
    if (!b || !color || !count || *count <= 0 || size_t(*count) > b->Path.Points.size())
        return InvalidParameter;
    b->Surround.assign(color, color + *count);
    return Ok;
}

Status GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* color, INT* count)
{
    TPathGradient* b = PG(brush);
    if (!b || !color || !count)
        return InvalidParameter;
    // The buffer must hold every stored colour; on success *count is set to the number copied.
    if (size_t(*count) < b->Surround.size())
        return InsufficientBuffer;
    std::copy(b->Surround.begin(), b->Surround.end(), color);
    *count = INT(b->Surround.size());
    return Ok;
}

Status GdipSetPathGradientWrapMode(GpPathGradient* brush, WrapMode wrapmode)
{
    TPathGradient* b = PG(brush);
    if (!b || wrapmode < WrapModeTile || wrapmode > WrapModeClamp)
        return InvalidParameter;
    b->Wrap = wrapmode;
    return Ok;
}

Status GdipGetPathGradientWrapMode(GpPathGradient* brush, WrapMode* wrapmode)
{
    TPathGradient* b = PG(brush);
    if (!b || !wrapmode)
        return InvalidParameter;
    *wrapmode = b->Wrap;
    return Ok;
}

Status GdipSetPathGradientGammaCorrection(GpPathGradient* brush, BOOL useGammaCorrection)
{
    TPathGradient* b = PG(brush);
    if (!b)
        return InvalidParameter;
    // Any nonzero BOOL turns gamma on.
    b->Gamma = useGammaCorrection != 0;
    return Ok;
}

Status GdipSetPathGradientBlend(GpPathGradient* brush, const REAL* blend, const REAL* positions, INT count)
{
    // The PG result may be null here; the shared helpers receive it unchecked by this function.
    return SetBlendFactors(PG(brush), blend, positions, count);
}

Status GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* blend, const REAL* positions, INT count)
{
    return SetPresetColors(PG(brush), blend, positions, count);
}

Status GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL xScale, REAL yScale)
{
    TPathGradient* b = PG(brush);
    if (!b || !AllFinite(xScale, yScale))
        return InvalidParameter;
    b->Focus = {xScale, yScale};  // accepted; painting does not scale the focus
    return Ok;
}

}  // namespace dcs::gdiplus
