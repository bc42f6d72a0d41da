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
// displacement of a unit m1 and of a unit m2, formed once; each instant then costs two
// products and a sum per component.
#pragma once

#include "geodesy/geodetic.hpp"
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

// A station's pole tide as displacement = m1 per_m1 + m2 per_m2 (m per arcsec), in the
// Earth-fixed frame, or in the local north, east, up frame of `frame` when it is given.
// position: the station, Earth-fixed (m); NaN coordinates give NaN vectors.
struct pole_station {
  vec3 per_m1, per_m2;
};
pole_station pole_station_of(const vec3& position, const geodesy::local_frame* frame) noexcept;

// The station's displacement (m) for a wobble.
inline vec3 pole_displacement(const pole_station& s, const wobble& w) noexcept {
  return {w.m1_as * s.per_m1[0] + w.m2_as * s.per_m2[0],
          w.m1_as * s.per_m1[1] + w.m2_as * s.per_m2[1],
          w.m1_as * s.per_m1[2] + w.m2_as * s.per_m2[2]};
}

}  // namespace orvadel::pole
