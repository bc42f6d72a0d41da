// The solid Earth pole tide: the deformation of the Earth by the centrifugal potential
// of its wobble, the departure of the rotation pole from its secular mean (IERS
// Conventions 2010, 7.1.4, with the secular pole of the 2018 update of that section).
//
// The wobble, in arcseconds, from the pole coordinates x_p, y_p of the IERS:
//   m1 = x_p - x_s,   m2 = -(y_p - y_s)                                  (Conventions 7.24)
// with the secular pole, linear in t - 2000 (years):
//   x_s = 55.0 + 1.677 (t - 2000) mas,   y_s = 320.5 + 3.460 (t - 2000) mas.
// The potential of the wobble is
//   dV = -(Omega^2 r^2 / 2) sin 2 theta (m1 cos lambda + m2 sin lambda)     (7.25)
// and with h = 0.6207, l = 0.0836 and r = a = 6.378e6 m the displacement is, in mm
//   S_r      = -33 sin 2 theta (m1 cos lambda + m2 sin lambda)   (radial, up)
//   S_theta  =  -9 cos 2 theta (m1 cos lambda + m2 sin lambda)   (along the colatitude: south)
//   S_lambda =   9 cos theta   (m1 sin lambda - m2 cos lambda)   (east)      (7.26)
// theta the colatitude, lambda the east longitude.  The model is spherical: theta is the
// geocentric colatitude (90 degrees less the geocentric latitude of the station, the one
// the solid tide's latitude dependence takes), S_r lies along the geocentric radius and
// S_theta along the meridian of the sphere.  A local frame turns that vector like any
// other: the difference between the geocentric and the ellipsoidal normal (at most 0.19
// degrees) moves a part of the radial 25 mm into north, up to 0.08 mm.
//
// The displacement is linear in (m1, m2): a station's share is two vectors, the
// displacement of a unit m1 and of a unit m2, formed once from the station's direction
// without a trigonometric function; each instant then costs two products and a sum per
// component.
#pragma once

#include <cstdint>

#include "constants.hpp"
#include "phasor_wide.hpp"
#include "types.hpp"

namespace orvadel::pole {

// The secular pole (arcsec) at years_since_2000 = t - 2000.
struct pole_position {
  double x_as, y_as;
};
pole_position secular_pole(double years_since_2000) noexcept;

// Years from 2000.0 of a day number and day fraction: (mjd - 51544.5 + fraction) / 365.25.
double years_since_2000(std::int32_t mjd, double day_fraction) noexcept;

// m1, m2 (arcsec) of the pole (x_p, y_p, arcsec) at years_since_2000.
struct wobble {
  double m1_as, m2_as;
};
wobble wobble_of(double x_p_as, double y_p_as, double years_since_2000) noexcept;

// The direction of a station from the geocentre: sines and cosines of its geocentric
// latitude phi' (the colatitude theta is pi/2 - phi') and of its longitude, in vector
// lanes (phasor_wide.hpp: every operation one IEEE operation per lane, so the same bits
// at every width).
template <class V>
struct direction_lanes {
  V sin_lat, cos_lat, sin_lon, cos_lon;
};

// Of an Earth-fixed position (m); on the polar axis the longitude is taken as 0.
template <class V>
ORVADEL_LANES_INLINE direction_lanes<V> direction_of_position(V x, V y, V z) noexcept {
  const V rho = sqrt(x * x + y * y);
  const V r = sqrt(rho * rho + z * z);
  const auto on_axis = rho == V::all(0.0);
  return {z / r, rho / r, select(on_axis, V::all(0.0), y / rho),
          select(on_axis, V::all(1.0), x / rho)};
}

// Of a geodetic latitude and longitude (their sines and cosines) and height (m) on
// GRS80: the position's distance from the axis (N + h) cos phi and height above the
// equator (N (1 - e^2) + h) sin phi, N = a / sqrt(1 - e^2 sin^2 phi).
template <class V>
ORVADEL_LANES_INLINE direction_lanes<V> direction_of_geodetic(V sin_phi, V cos_phi, V sin_lon,
                                                              V cos_lon, V h) noexcept {
  const V n = V::all(grs80_semi_major_axis) /
              sqrt(V::all(1.0) - V::all(grs80_ecc_squared) * sin_phi * sin_phi);
  const V rho = (n + h) * cos_phi;
  const V z = (n * V::all(grs80_one_minus_ecc_squared) + h) * sin_phi;
  const V per_r = V::all(1.0) / sqrt(rho * rho + z * z);
  return {z * per_r, rho * per_r, sin_lon, cos_lon};
}

// A station's pole tide as displacement = m1 per_m1 + m2 per_m2 (m per arcsec): in the
// Earth-fixed frame, or in the local north, east, up frame of the station's geodetic
// latitude (its sine and cosine), whose up is turned from the geocentric radius by
// phi - phi' about the east axis.
template <class V>
struct station_lanes {
  V per_m1[3], per_m2[3];
};

namespace detail {
// (7.26) with sin 2 theta = 2 sin phi' cos phi', cos 2 theta = sin^2 phi' - cos^2 phi'
// and cos theta = sin phi': radial and south are r c, s c and east e s, with (c, s) =
// (cos lambda, sin lambda) for a unit m1 and (sin lambda, -cos lambda) for a unit m2.
template <class V>
struct meridian_terms {
  V radial, south, east;
};
template <class V>
ORVADEL_LANES_INLINE meridian_terms<V> terms_of(const direction_lanes<V>& d) noexcept {
  return {V::all(-33e-3) * (V::all(2.0) * d.sin_lat * d.cos_lat),
          V::all(-9e-3) * (d.sin_lat * d.sin_lat - d.cos_lat * d.cos_lat),
          V::all(9e-3) * d.sin_lat};
}
}  // namespace detail

template <class V>
ORVADEL_LANES_INLINE station_lanes<V> station_ecef(const direction_lanes<V>& d) noexcept {
  const detail::meridian_terms<V> t = detail::terms_of(d);
  // Unit vectors of the sphere, Earth-fixed: up (the radius), south, east.
  const V up[3] = {d.cos_lat * d.cos_lon, d.cos_lat * d.sin_lon, d.sin_lat};
  const V south[3] = {d.sin_lat * d.cos_lon, d.sin_lat * d.sin_lon, -d.cos_lat};
  const V east[3] = {-d.sin_lon, d.cos_lon, V::all(0.0)};
  station_lanes<V> out;
  for (int k = 0; k < 3; ++k) {
    const V meridian = t.radial * up[k] + t.south * south[k];
    out.per_m1[k] = meridian * d.cos_lon + t.east * d.sin_lon * east[k];
    out.per_m2[k] = meridian * d.sin_lon + t.east * -d.cos_lon * east[k];
  }
  return out;
}

template <class V>
ORVADEL_LANES_INLINE station_lanes<V> station_neu(const direction_lanes<V>& d, V sin_phi,
                                                  V cos_phi) noexcept {
  const detail::meridian_terms<V> t = detail::terms_of(d);
  // delta = phi - phi': the geocentric radius is cos delta up - sin delta north, the
  // sphere's south -(sin delta up + cos delta north).
  const V sin_delta = sin_phi * d.cos_lat - cos_phi * d.sin_lat;
  const V cos_delta = cos_phi * d.cos_lat + sin_phi * d.sin_lat;
  const V north = -t.radial * sin_delta - t.south * cos_delta;
  const V up = t.radial * cos_delta - t.south * sin_delta;
  return {{north * d.cos_lon, t.east * d.sin_lon, up * d.cos_lon},
          {north * d.sin_lon, -t.east * d.cos_lon, up * d.sin_lon}};
}

// One station, in plain doubles.
struct station_direction {
  double sin_lat, cos_lat, sin_lon, cos_lon;
};
station_direction direction_of(const vec3& position) noexcept;
struct pole_station {
  vec3 per_m1, per_m2;
};
pole_station pole_station_ecef(const station_direction& d) noexcept;
pole_station pole_station_neu(const station_direction& d, double sin_geodetic_lat,
                              double cos_geodetic_lat) noexcept;

// The station's displacement (m) for a wobble.
inline vec3 pole_displacement(const pole_station& s, const wobble& w) noexcept {
  return {w.m1_as * s.per_m1[0] + w.m2_as * s.per_m2[0],
          w.m1_as * s.per_m1[1] + w.m2_as * s.per_m2[1],
          w.m1_as * s.per_m1[2] + w.m2_as * s.per_m2[2]};
}

}  // namespace orvadel::pole
