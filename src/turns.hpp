// Angles in degrees reduced by whole turns, exactly, in lanes (phasor_wide.hpp) and in
// one double.
#pragma once

#include "phasor_wide.hpp"

namespace orvadel {

// std::fmod(deg, 360.0), out of line: the lanes that leave the fast paths below take it
// one at a time.
double turn_remainder_outline(double deg) noexcept;

// x - 360 q for the whole number q nearest x / 360 (ties and a product one off may give
// a rest a hair beyond 180 in size): the same angle within about half a turn of zero.
// Below 2^44 the product 360 q is exact and so is the difference, as the two lie within
// a factor 2 of each other (or q is 0).  Larger angles, infinities and NaN go through
// the remainder of the C library.
template <class V>
ORVADEL_LANES_INLINE V nearest_turn_rest_lanes(V x) noexcept {
  const V round_shift = V::all(0x1.8p52);  // adding it rounds to a whole number
  const V q = (x * V::all(1.0 / 360.0) + round_shift) - round_shift;
  V rest = x - q * V::all(360.0);
  const auto small = abs(x) < V::all(0x1p44);
  if (__builtin_expect(bits(small) != wide::full_mask<V>, 0)) {
    double v[V::n], r[V::n];
    x.store(v);
    rest.store(r);
    for (int i = 0; i < V::n; ++i)
      if (!(__builtin_fabs(v[i]) < 0x1p44)) r[i] = turn_remainder_outline(v[i]);
    rest = V::load(r);
  }
  return rest;
}

inline double nearest_turn_rest(double x) noexcept {
  return nearest_turn_rest_lanes(wide::w1{x}).v;
}

// The remainder of the C library by 360, of a longitude in degrees: the longitude itself
// below 360 in size, larger (and non-finite) longitudes through the C library.
template <class V>
ORVADEL_LANES_INLINE V longitude_rest_lanes(V deg) noexcept {
  V rest = deg;
  if (__builtin_expect(bits(abs(deg) < V::all(360.0)) != wide::full_mask<V>, 0)) {
    double v[V::n];
    deg.store(v);
    for (int i = 0; i < V::n; ++i) v[i] = turn_remainder_outline(v[i]);
    rest = V::load(v);
  }
  return rest;
}

}  // namespace orvadel
