#pragma once

// What the spectral tests share: the filler of memory a transform must leave alone, and an
// exact comparison of results.

#include <cstring>
#include <vector>

namespace dcs {

// No transform of the tests' inputs yields it.
inline constexpr double kPoison = -12345.5;

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace dcs
