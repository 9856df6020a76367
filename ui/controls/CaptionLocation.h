// Where the label's and the panel's captions sit: one of nine anchors in the control, or
// at the caption's Left and Top (plCustom). Each control publishes it under its own type
// name, with the values known through its namespace (label::plCenterCenter,
// panel::plTopLeft), as stored layouts name them.
#pragma once

#include <cstdint>

namespace dcs::smooth::caption {

enum TSmoothCaptionLocation : int32_t {
    plTopLeft,
    plTopCenter,
    plTopRight,
    plCenterLeft,
    plCenterCenter,
    plCenterRight,
    plBottomLeft,
    plBottomCenter,
    plBottomRight,
    plCustom
};

}  // namespace dcs::smooth::caption
