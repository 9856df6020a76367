/*
 * Sets or clears the X shape extension's bounding shape of an SDL window. With no region the mask
 * is removed. Otherwise each rectangle of the region's cairo region is copied into an X rectangle
 * list, and that list becomes the shape in one request.
 */
#include "platform/controls/X11WindowShape.h"

#include "platform/gdi/GdiObjects.h"

#include <vector>

// Last: the X headers define names such as None and Bool.
#include "platform/controls/X11WindowInternal.h"

#include <X11/extensions/shape.h>

namespace dcs {

void SetX11WindowShape(SDL_Window* W, HRGN Region)
{
    Display* d = nullptr;
    Window x = 0;
    int events = 0, errors = 0;
    if (!X11Of(W, d, x) || !XShapeQueryExtension(d, &events, &errors))
        return;
    if (!Region) {
        XShapeCombineMask(d, x, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects(size_t(cairo_region_num_rectangles(Region->Region)));
        for (int i = 0; i < int(rects.size()); ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(Region->Region, i, &r);
            // The XRectangle fields are 16 bits wide, so the coordinates and sizes are narrowed by
            // these casts.
            rects[size_t(i)] = {short(r.x), short(r.y), static_cast<unsigned short>(r.width),
                                static_cast<unsigned short>(r.height)};
        }
        XShapeCombineRectangles(d, x, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet, Unsorted);
    }
    XFlush(d);
}

}  // namespace dcs
