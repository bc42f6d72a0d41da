// Geodetic position on the GRS80 ellipsoid and the local north/east/up frame.
#pragma once

#include "types.hpp"

namespace orvadel::geodesy {

// Earth-fixed (x, y, z) in metres of a geodetic latitude and longitude (rad, east
// positive) and an ellipsoidal height (m).
vec3 geodetic_to_ecef(double lat_rad, double lon_rad, double height) noexcept;

// Sines and cosines of a station's latitude and longitude, formed once and reused for
// every vector rotated into the station's local frame.
struct local_frame {
  double sin_lat, cos_lat, sin_lon, cos_lon;
};
local_frame make_local_frame(double lat_rad, double lon_rad) noexcept;

// Geodetic latitude and longitude (rad, east positive) and ellipsoidal height (m) on
// GRS80 of an Earth-fixed point (m): the inverse of geodetic_to_ecef.  Iterated to
// convergence for every point from 400 km below the ellipsoid to 400 km above it: the
// latitude lies within one unit in its last place of the exact one, the height within
// 1e-10 m (it is formed in double-double arithmetic), the longitude is atan2(y, x) in
// [-pi, pi].  On the polar axis (x = y = 0) the latitude is +-pi/2 with the sign of z.
// The geocentre gives NaN latitude and height, and so do coordinates beyond about
// 1e150 m, whose squares overflow.
struct geodetic_point {
  double lat_rad, lon_rad, height;
};
geodetic_point ecef_to_geodetic(const vec3& ecef) noexcept;

// An Earth-fixed vector as (north, east, up) at the frame's station: a pure rotation.
vec3 ecef_to_local(const local_frame& f, const vec3& v) noexcept;

struct range_azimuth {
  double range;           // length, in the unit of the vector
  double azimuth;         // rad, atan2(east, north), in (-pi, pi]
  double vertical_angle;  // rad, in [-pi/2, pi/2], positive above the horizon
};
range_azimuth local_to_range_azimuth(const vec3& neu) noexcept;

}  // namespace orvadel::geodesy
