// Angles in degrees reduced by whole turns, exactly.
#pragma once

#include <cmath>

namespace orvadel {

// x - 360 q for the whole number q nearest x / 360 (ties and a product one off may give
// a rest a hair beyond 180 in size): the same angle within about half a turn of zero.
// Below 2^44 the product 360 q is exact and so is the difference, as the two lie within
// a factor 2 of each other (or q is 0).  Larger angles, infinities and NaN go through
// the remainder of the C library.
inline double nearest_turn_rest(double x) noexcept {
  if (!(std::fabs(x) < 0x1p44)) return std::fmod(x, 360.0);
  constexpr double per_turn = 1.0 / 360.0;
  constexpr double round_shift = 0x1.8p52;  // adding it rounds to a whole number
  const double q = (x * per_turn + round_shift) - round_shift;
  return x - q * 360.0;
}

}  // namespace orvadel
