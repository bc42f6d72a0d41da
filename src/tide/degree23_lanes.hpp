// The in-phase degree-2 and degree-3 tides of the Sun and the Moon in vector form, over a
// lane type (phasor_wide.hpp): a body as the displacement takes it, and both bodies'
// terms at a station (IERS Conventions 2003, section 7.1.2).
#pragma once

#include "phasor_wide.hpp"
#include "tide/body_constants.hpp"
#include "tide/station_lanes.hpp"

namespace orvadel::tide::lanes {

// One body as the displacement takes it.
template <class V>
struct body_lanes {
  V x, y, z;           // Earth-fixed, m
  V inverse_distance;  // 1/m
  V f2, f3;            // degree-2 and degree-3 scale factors, m
  V f_over_r2, f_z;    // F2 / r^2 and F2 Z / r^2 of step 1
  V xx_yy, xy2;        // X^2 - Y^2 and 2 X Y of step 1
};

namespace detail {

// What the step-1 corrections take of a body at (x, y, z) with degree-2 scale factor f.
template <class V>
ORVADEL_LANES_INLINE void set_step1_factors(body_lanes<V>& b, V f) noexcept {
  using A = V;
  const V x = b.x, y = b.y, z = b.z;
  b.f_over_r2 = f / (x * x + y * y + z * z);
  b.f_z = b.f_over_r2 * z;
  b.xx_yy = x * x - y * y;
  b.xy2 = A::all(2.0) * x * y;
}

template <class V>
body_lanes<V> make_body(V x, V y, V z, double mass_ratio_times_radius) noexcept {
  using A = V;
  body_lanes<V> b;
  b.x = x;
  b.y = y;
  b.z = z;
  b.inverse_distance = A::all(1.0) / sqrt((x * x + y * y) + z * z);
  const V q = A::all(earth_radius) * b.inverse_distance;
  b.f2 = A::all(mass_ratio_times_radius) * (q * q * q);
  b.f3 = b.f2 * q;
  set_step1_factors(b, b.f2);
  return b;
}

template <class V>
struct body_terms {
  V along_body, along_station;
};

// One body's degree-2 and degree-3 terms: the displacement is f2 (x2 v + p2 u) +
// f3 (x3 v + p3 u) with v and u the unit vectors toward the body and the station,
// gathered as a multiple of the body's position and one of u (IERS Conventions 2003,
// 7.1.2; h3 = 0.292, l3 = 0.015).
template <class V>
ORVADEL_LANES_INLINE body_terms<V> make_body_terms(const station_lanes<V>& s,
                                                   const body_lanes<V>& b) noexcept {
  using A = V;
  const V inverse_rb = b.inverse_distance;
  const V sc = (s.x * b.x + s.y * b.y + s.z * b.z) * s.inverse_r * inverse_rb;
  const V sc2 = sc * sc;
  const V p2 = s.love_p2 * sc2 - s.love_h2_half;
  const V x2 = s.love_x2 * sc;
  constexpr double h3 = 0.292, l3 = 0.015;
  const V p3 = A::all(2.5 * (h3 - 3.0 * l3)) * (sc2 * sc) + A::all(1.5 * (l3 - h3)) * sc;
  const V x3 = A::all(1.5 * l3) * (A::all(5.0) * sc2 - A::all(1.0));
  return {(b.f2 * x2 + b.f3 * x3) * inverse_rb, b.f2 * p2 + b.f3 * p3};
}

}  // namespace detail

// The in-phase degree-2 and degree-3 tides of both bodies, without corrections.
template <class V>
ORVADEL_LANES_INLINE tide_lanes<V> degree23(const station_lanes<V>& s, const body_lanes<V>& sun,
                                            const body_lanes<V>& moon) noexcept {
  const auto bs = detail::make_body_terms(s, sun);
  const auto bm = detail::make_body_terms(s, moon);
  const V per_station_metre = (bs.along_station + bm.along_station) * s.inverse_r;
  return {(bs.along_body * sun.x + bm.along_body * moon.x) + per_station_metre * s.x,
          (bs.along_body * sun.y + bm.along_body * moon.y) + per_station_metre * s.y,
          (bs.along_body * sun.z + bm.along_body * moon.z) + per_station_metre * s.z};
}

// What the step-1 corrections share: the sums over the Sun and the Moon of
// F Z (X sin(lon) - Y cos(lon)) / r^2 and F Z (X cos(lon) + Y sin(lon)) / r^2 (diurnal),
// and of F ((X^2 - Y^2) sin 2lon - 2 X Y cos 2lon) / r^2 and

}  // namespace orvadel::tide::lanes
