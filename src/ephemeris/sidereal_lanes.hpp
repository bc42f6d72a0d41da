// The Greenwich mean sidereal angle over a lane type (phasor_wide.hpp), one instant per
// lane: the constant and linear terms of the IAU 1982 expression, with UTC for UT1.  The
// scalar sidereal_angle (sidereal.hpp) is this in one lane.
#pragma once

#include "constants.hpp"
#include "phasor_wide.hpp"

namespace orvadel::ephemeris::lanes {

// The angle in degrees into radians in [0, 2 pi] where the common path of sidereal_lanes
// cannot: NaN passes through; whole turns beyond 32 bits give NaN; otherwise the angle
// less its whole turns toward zero, to radians by division, folded into [0, 2 pi] by as
// many steps of 2 pi as it takes (neither end is folded onto the other).
double sidereal_reduce_outline(double theta_deg) noexcept;

// The sidereal angle (rad, in [0, 2 pi]) of a GPS time pair and GPS - UTC (s): days of
// UTC from J2000.0, the angle in degrees, less whole turns.  The common path folds once;
// the lanes it does not bring into [0, 2 pi], or whose turns reach 2^31, take the
// outline.
template <class V>
ORVADEL_LANES_INLINE V sidereal_lanes(V mjd_day, V day_fraction, V leap_seconds) noexcept {
  using A = V;
  const V s = A::all(seconds_per_day) * day_fraction;
  // Days of UTC since J2000.0 (MJD 51544.5); the day difference is exact.
  const V d =
      (mjd_day - A::all(51544.0)) + ((s - leap_seconds) / A::all(seconds_per_day) - A::all(0.5));
  const V theta_deg = A::all(280.46061837504) + A::all(360.9856473662862) * d;
  const V q = theta_deg / A::all(360.0);
  V x = (theta_deg - A::all(360.0) * trunc_small(q)) / A::all(deg_per_rad);
  x = select(x > A::all(two_pi), x - A::all(two_pi), x);
  x = select(x < A::all(0.0), x + A::all(two_pi), x);
  const auto regular = (abs(q) < A::all(2147483647.0)) & !(x > A::all(two_pi)) & !(x < A::all(0.0));
  const int regular_bits = bits(regular);
  if (__builtin_expect(regular_bits != wide::full_mask<V>, 0)) {
    double th[V::n], out[V::n];
    theta_deg.store(th);
    x.store(out);
    for (int i = 0; i < V::n; ++i)
      if (((regular_bits >> i) & 1) == 0) out[i] = sidereal_reduce_outline(th[i]);
    x = V::load(out);
  }
  return x;
}

}  // namespace orvadel::ephemeris::lanes
