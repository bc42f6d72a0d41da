// A station's geometry over a lane type (phasor_wide.hpp), one point per lane: the
// Earth-fixed position of a geodetic point on GRS80, its geocentric latitude and
// longitude, the turns between the Earth-fixed frame and the station's frames.  The
// scalar routines of geodetic.hpp are these in one lane, with the C library's sines and
// cosines; the batch loops take them in two or four lanes with the kernel's.
#pragma once

#include "constants.hpp"
#include "phasor_wide.hpp"
#include "turns.hpp"

namespace orvadel::geodesy::lanes {

using wide::vphasor;

template <class V>
struct vector_lanes {
  V x, y, z;
};

// The geocentric distance (as its inverse), latitude phi and longitude of a point, by
// their sines and cosines, with its Earth-fixed position.
template <class V>
struct geocentric_lanes {
  V x, y, z;  // Earth-fixed, m
  V inverse_r, sin_phi, cos_phi;
  V sin_lon, cos_lon;
};

// The rows of the turn from the Earth-fixed frame into geodetic north, east and up.
template <class V>
struct frame_lanes {
  V n_x, n_y, n_z, e_x, e_y, u_x, u_y, u_z;
};

// A vector in the geocentric frame of a station: radial, north and east.
template <class V>
struct local_lanes {
  V dr, dn, de;
};

template <class V>
ORVADEL_LANES_INLINE geocentric_lanes<V> geocentric_of(V x, V y, V z) noexcept {
  using A = V;
  geocentric_lanes<V> g;
  g.x = x;
  g.y = y;
  g.z = z;
  // On the polar axis (x = y = 0 off the geocentre) the longitude is 0/0; it is taken as
  // 0 there, which gives the finite displacement that the limit toward the axis has.  A
  // point at the geocentre keeps its NaN geometry, and so does one off the axis but so
  // close to it that x*x + y*y underflows to 0.
  const V r = sqrt((x * x + y * y) + z * z);
  g.inverse_r = A::all(1.0) / r;
  const V rho = sqrt(x * x + y * y);
  const V inverse_rho = A::all(1.0) / rho;
  const V zero = A::all(0.0), nan = A::all(__builtin_nan(""));
  const auto off_centre = r != zero;
  const auto axis = (x == zero) & (y == zero) & off_centre;
  const auto underflow = (rho == zero) & off_centre & !axis;
  g.sin_phi = select(underflow, nan, z * g.inverse_r);
  g.cos_phi = select(underflow, nan, rho * g.inverse_r);
  g.sin_lon = select(axis, zero, select(underflow, nan, y * inverse_rho));
  g.cos_lon = select(axis, A::all(1.0), select(underflow, nan, x * inverse_rho));
  return g;
}

template <class V>
ORVADEL_LANES_INLINE frame_lanes<V> frame_of(V sin_lat, V cos_lat, V sin_lon, V cos_lon) noexcept {
  return {-sin_lat * cos_lon, sin_lat * sin_lon, cos_lat, -sin_lon, cos_lon,
          cos_lat * cos_lon,  cos_lat * sin_lon, sin_lat};
}

// The Earth-fixed position (m) of geodetic latitude and longitude given as e^(i lat) and
// e^(i lon), at ellipsoidal height h (m) on GRS80.
template <class V>
ORVADEL_LANES_INLINE vector_lanes<V> ecef_of_geodetic(const vphasor<V>& lat, const vphasor<V>& lon,
                                                      V h) noexcept {
  using A = V;
  // The radius of curvature in the prime vertical.
  const V n =
      A::all(grs80_semi_major_axis) / sqrt(A::all(1.0) - A::all(grs80_ecc_squared) * lat.s * lat.s);
  return {(n + h) * lat.c * lon.c, (n + h) * lat.c * lon.s,
          (n * A::all(grs80_one_minus_ecc_squared) + h) * lat.s};
}

// e^(i lat) and e^(i lon) of a latitude and longitude in degrees by the kernel: both to
// radians by division, the longitude first less whole turns by the remainder of the C
// library.
template <class V>
struct geodetic_phasors {
  vphasor<V> lat, lon;
};

template <class V>
ORVADEL_LANES_INLINE geodetic_phasors<V> phasors_of_degrees(V lat_deg, V lon_deg) noexcept {
  return {wide::phasor_lanes(lat_deg / V::all(deg_per_rad)),
          wide::phasor_lanes(longitude_rest_lanes(lon_deg) / V::all(deg_per_rad))};
}

// An Earth-fixed vector as north, east and up.
template <class V>
ORVADEL_LANES_INLINE vector_lanes<V> to_local(const frame_lanes<V>& f,
                                              const vector_lanes<V>& d) noexcept {
  return {f.n_x * d.x - f.n_y * d.y + f.n_z * d.z, f.e_x * d.x + f.e_y * d.y,
          f.u_x * d.x + f.u_y * d.y + f.u_z * d.z};
}

// Radial, north and east in the geocentric frame to Earth-fixed x, y, z, terms in this
// order.
template <class V>
ORVADEL_LANES_INLINE vector_lanes<V> local_to_ecef(const geocentric_lanes<V>& g,
                                                   const local_lanes<V>& d) noexcept {
  const V sl = g.sin_lon, cl = g.cos_lon, sp = g.sin_phi, cp = g.cos_phi;
  return {d.dr * cp * cl - d.dn * sp * cl - d.de * sl, d.dr * cp * sl - d.dn * sp * sl + d.de * cl,
          d.dr * sp + d.dn * cp};
}

}  // namespace orvadel::geodesy::lanes
