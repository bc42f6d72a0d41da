// Angles in degrees reduced by whole turns, exactly.
#pragma once

#include <cmath>
#include <cstdint>

namespace orvadel {

// std::fmod(x, 360.0), which is exact, without the C library's general loop for the
// sizes the model forms.  Below 2^42 the quotient q (from a product by 1/360, which
// may put it one off) fits 64 bits and q*360 is exact; x - q*360 is then exact too
// (the two are within a factor 2 of each other, or q is 0), and one step of 360 mends
// a quotient one off.  The result has the sign of x, as fmod's.
inline double remainder_360(double x) noexcept {
  if (!(std::fabs(x) < 0x1p42)) return std::fmod(x, 360.0);  // also Inf and NaN
  constexpr double per_turn = 1.0 / 360.0;
  const double q = static_cast<double>(static_cast<std::int64_t>(x * per_turn));
  double r = x - q * 360.0;
  if (x >= 0.0) {
    if (r < 0.0) r += 360.0;
    else if (r >= 360.0) r -= 360.0;
  } else {
    if (r > 0.0) r -= 360.0;
    else if (r <= -360.0) r += 360.0;
  }
  return r == 0.0 ? std::copysign(0.0, x) : r;
}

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
