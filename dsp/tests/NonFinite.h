#pragma once

// The non-finite inputs the vector tests feed the primitives.

#include <limits>

namespace dcs {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace dcs
