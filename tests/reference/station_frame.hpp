// The station geometry every tide correction derives from the station's Earth-fixed
// position: geocentric distance, sine and cosine of the geocentric latitude and of the
// longitude.
#pragma once

#include <cmath>

#include "reference.hpp"

namespace orvadel::reference {

struct station_frame {
  double r;                 // geocentric distance, m
  double sin_phi, cos_phi;  // geocentric latitude
  double sin_lam, cos_lam;  // longitude
  bool on_polar_axis;       // x = y = 0 off the geocentre: longitude taken as 0
};

// sin(lambda) and cos(lambda) come from two divisions each, y / cos(phi) / r.  On the
// polar axis (x = y = 0, r > 0) they would be 0/0; the longitude is taken as 0 there, as
// the library's station geometry does, which gives the finite limit toward the axis.
// At the geocentre the NaNs of the plain arithmetic stay.
inline station_frame make_station_frame(const vec3& station) {
  const double x = station[0], y = station[1], z = station[2];
  station_frame g{};
  g.r = std::sqrt((x * x + y * y) + z * z);
  g.sin_phi = z / g.r;
  g.cos_phi = std::sqrt(x * x + y * y) / g.r;
  g.on_polar_axis = x == 0.0 && y == 0.0 && g.r != 0.0;
  if (g.on_polar_axis) {
    g.sin_lam = 0.0;
    g.cos_lam = 1.0;
  } else {
    g.sin_lam = y / g.cos_phi / g.r;
    g.cos_lam = x / g.cos_phi / g.r;
  }
  return g;
}

}  // namespace orvadel::reference
