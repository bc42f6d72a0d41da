// Geometry of a station that every tide correction derives from its Earth-fixed
// position, and the turn of a (radial, north, east) triple into the Earth-fixed frame.
#pragma once

#include <cmath>
#include <limits>

#include "types.hpp"

namespace orvadel::tide {

struct station_geometry {
  double r;                 // geocentric distance, m
  double inverse_r;         // 1 / r
  double sin_phi, cos_phi;  // geocentric latitude
  double sin_lon, cos_lon;  // longitude
};

// On the polar axis (x = y = 0 off the geocentre) the longitude is 0/0; it is taken as
// 0 there, which gives the finite displacement that the limit toward the axis has.  A
// station at the geocentre keeps its NaN geometry, and so does one off the axis but so
// close to it that x*x + y*y underflows to 0.
inline station_geometry make_station_geometry(const vec3& station) noexcept {
  const double x = station[0], y = station[1], z = station[2];
  station_geometry g{};
  g.r = std::sqrt((x * x + y * y) + z * z);
  g.inverse_r = 1.0 / g.r;
  const double rho = std::sqrt(x * x + y * y);  // distance from the polar axis
  g.sin_phi = z * g.inverse_r;
  g.cos_phi = rho * g.inverse_r;
  if (x == 0.0 && y == 0.0 && g.r != 0.0) {
    g.sin_lon = 0.0;
    g.cos_lon = 1.0;
  } else if (rho == 0.0 && g.r != 0.0) {
    // Off the axis, but x*x + y*y underflows: no usable longitude or latitude.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    g.sin_phi = g.cos_phi = g.sin_lon = g.cos_lon = nan;
  } else {
    const double inverse_rho = 1.0 / rho;
    g.sin_lon = y * inverse_rho;
    g.cos_lon = x * inverse_rho;
  }
  return g;
}

// A correction in the station's frame: radial, north and east, m.
struct local_triple {
  double dr, dn, de;
};

inline local_triple operator+(const local_triple& a, const local_triple& b) noexcept {
  return {a.dr + b.dr, a.dn + b.dn, a.de + b.de};
}

// (radial, north, east) at the station to Earth-fixed (x, y, z), terms in this order.
inline vec3 local_to_ecef(const station_geometry& g, double dr, double dn, double de) noexcept {
  return {dr * g.cos_phi * g.cos_lon - dn * g.sin_phi * g.cos_lon - de * g.sin_lon,
          dr * g.cos_phi * g.sin_lon - dn * g.sin_phi * g.sin_lon + de * g.cos_lon,
          dr * g.sin_phi + dn * g.cos_phi};
}

inline vec3 local_to_ecef(const station_geometry& g, const local_triple& t) noexcept {
  return local_to_ecef(g, t.dr, t.dn, t.de);
}

}  // namespace orvadel::tide
