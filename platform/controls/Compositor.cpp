/*
 * Composites a top-level window's tree onto one cairo surface. Collect flattens the visible tree
 * depth first, each parent before its children, so drawing in list order puts a parent's
 * background under its children. Each node carries its offset, its visible rectangle and the
 * window regions of itself and its ancestors. ComposeWindowTree unions the invalid rectangles into
 * one dirty rectangle, then sends WM_PAINT to every node that overlaps it, publishing the clipped
 * and translated cairo context through the thread-local Current for CurrentPaintContext.
 * TBackbuffer owns the bitmap whose surface is painted.
 */
#include "platform/controls/Compositor.h"

#include "platform/gdi/GdiObjects.h"

#include <cairo.h>

#include <cmath>

#include <cstring>

namespace dcs {

namespace {

// Read by CurrentPaintContext. It is thread-local so a composition on one thread does not expose
// its context to another, and it is restored after each WM_PAINT so a nested composition hands
// back the outer context.
thread_local cairo_t* Current = nullptr;

// A window region is kept with the origin of its window, because region rectangles are in that
// window's own coordinates.
struct TShape {
    HRGN Region;
    TPoint Origin;  // of its window, in Top's coordinates
};

struct TNode {
    HWND Wnd;
    TPoint Origin;  // in Top's coordinates
    TRect Clip;     // visible part, in Top's coordinates
    std::vector<TShape> Shapes;  // of the window and its ancestors: children stay inside them too
};

// Visible windows of the tree in painting order, with their origin and visible part.
void Collect(HWND Wnd, TPoint Origin, TRect Clip, std::vector<TShape> Shapes, std::vector<TNode>& Out)
{
    // The region joins a list that was passed by value, so it clips this window and its
    // descendants but not its siblings.
    if (HRGN rgn = GetWindowRegion(Wnd))
        Shapes.push_back({rgn, Origin});
    Out.push_back({Wnd, Origin, Clip, Shapes});
    for (HWND c : GetChildWindows(Wnd)) {
        if (!(GetWindowLongPtr(c, GWL_STYLE) & WS_VISIBLE))
            continue;
        TRect b = GetWindowBounds(c);
        TPoint o {Origin.X + b.Left, Origin.Y + b.Top};
        // A child's visible part is its bounds cut by its parent's visible part; a child entirely
        // outside is skipped together with its whole subtree.
        TRect clip = Clip.Intersect(TRect::Bounds(o.X, o.Y, b.Width(), b.Height()));
        if (!clip.IsEmpty())
            Collect(c, o, clip, Shapes, Out);
    }
}

// Adds every region rectangle to one path and clips once, which intersects the current clip with
// their union; the caller translates first because the rectangles are in window coordinates.
void ClipToShape(cairo_t* Cr, HRGN Rgn)
{
    const cairo_region_t* r = Rgn->Region;
    for (int i = 0, n = cairo_region_num_rectangles(r); i < n; ++i) {
        cairo_rectangle_int_t rc;
        cairo_region_get_rectangle(r, i, &rc);
        cairo_rectangle(Cr, rc.x, rc.y, rc.width, rc.height);
    }
    cairo_clip(Cr);
}

}  // namespace

cairo_t* CurrentPaintContext() { return Current; }

TRect ComposeWindowTree(HWND Top, cairo_surface_t* Surface)
{
    TRect client;
    if (!GetClientRect(Top, client) || !Surface)
        return {};
    std::vector<TNode> nodes;
    Collect(Top, {0, 0}, client, {}, nodes);
    TRect dirty;
    for (const auto& n : nodes) {
        TRect u;
        // Update rectangles are in each window's client coordinates, so they are offset into Top's
        // and cut to the visible part. Example: update 0,0,10,10 of a window at origin 20,30
        // becomes 20,30,30,40.
        if (GetUpdateRect(n.Wnd, u))
            dirty = dirty.Union(u.Offset(n.Origin.X, n.Origin.Y).Intersect(n.Clip));
    }
    if (dirty.IsEmpty())
        return {};
    cairo_t* cr = cairo_create(Surface);
    cairo_t* saved = Current;
    for (const auto& n : nodes) {
        TRect area = n.Clip.Intersect(dirty);
        if (area.IsEmpty())
            continue;
        // Each overlapping window repaints the whole dirty area it shows, not only its own invalid
        // part, so windows above a repainted parent are drawn again over it.
        SetUpdateRect(n.Wnd, area.Offset(-n.Origin.X, -n.Origin.Y), true);
        cairo_save(cr);
        cairo_rectangle(cr, area.Left, area.Top, area.Width(), area.Height());
        cairo_clip(cr);
        for (const TShape& shape : n.Shapes) {
            cairo_translate(cr, shape.Origin.X, shape.Origin.Y);
            ClipToShape(cr, shape.Region);
            cairo_translate(cr, -shape.Origin.X, -shape.Origin.Y);
        }
        cairo_translate(cr, n.Origin.X, n.Origin.Y);
        Current = cr;
        SendMessage(n.Wnd, WM_PAINT, 0, 0);
        Current = saved;
        cairo_restore(cr);
        // Validated once painted, so the next composition does not pick this window up again.
        ValidateRect(n.Wnd, nullptr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(Surface);
    // Windows hidden under others but invalid are valid now too: nothing of them shows.
    std::vector<HWND> stack {Top};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        ValidateRect(h, nullptr);
        for (HWND c : GetChildWindows(h))
            stack.push_back(c);
    }
    return dirty;
}

TBackbuffer::~TBackbuffer()
{
    if (FBitmap)
        DeleteObject(FBitmap);
}

bool TBackbuffer::Resize(int W, int H)
{
    // A zero or negative size still asks for a 1x1 bitmap.
    W = std::max(W, 1);
    H = std::max(H, 1);
    if (FSurface && W == FWidth && H == FHeight)
        return false;
    if (FBitmap)
        DeleteObject(FBitmap);
    FBitmap = CreateBitmap32(W, H);
    // A failed create leaves FSurface null, which Pixel and SavePng check; because FSurface is
    // null, the next Resize tries again even at the same size.
    FSurface = FBitmap ? FBitmap->Surface : nullptr;
    FWidth = W;
    FHeight = H;
    return true;
}

uint32_t TBackbuffer::Pixel(int X, int Y) const
{
    if (!FSurface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
        return 0;
    // The flush makes pending drawing reach pixel memory before it is read; each ARGB32 pixel is 4
    // bytes, and rows lie stride bytes apart.
    cairo_surface_flush(FSurface);
    const uint8_t* row = cairo_image_surface_get_data(FSurface) + size_t(Y) * cairo_image_surface_get_stride(FSurface);
    uint32_t p;
    std::memcpy(&p, row + size_t(X) * 4, 4);
    return p;
}

bool TBackbuffer::SavePng(const std::string& FileName) const
{
    return FSurface && cairo_surface_write_to_png(FSurface, FileName.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace dcs
