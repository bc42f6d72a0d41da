// The permanent deformation of the solid Earth by the time-independent part of the
// degree-2 tide: IERS Conventions (2003), chapter 7, section 7.1.2, "Permanent
// deformation":
//     radial  [-0.1206 + 0.0001 P2(sin phi)] P2(sin phi)  m,
//     north   [-0.0252 - 0.0001 P2(sin phi)] sin(2 phi)   m,   P2(x) = (3x^2 - 1)/2.
//
// The sign.  The text gives these as what is added to a position in the conventional
// tide-free system to bring it into the mean-tide system.  In the mean-tide system the
// crust keeps the flattening that the permanent tide raises: the formula lifts the
// equator (P2 = -1/2: radial +0.0603 m) and lowers the poles (P2 = 1: radial
// -0.1205 m), which is that flattening.  The model's displacement is tide-free: it
// carries the permanent part along with the periodic ones, so an observed position is
// X_tide_free + d(t), and the mean-tide position is X_tide_free + deformation.  The
// displacement from the mean-tide position is therefore d(t) - deformation, which
// swings about zero instead of about the permanent part.
//
// phi is the station's geocentric latitude, the latitude the model's degree-2 Love and
// Shida numbers depend on; "north" is the direction the model's corrections call north
// at the station (station_geometry, local_to_ecef), so the deformation turns into the
// Earth-fixed frame as every correction of the model does.
#pragma once

#include "tide/station_geometry.hpp"
#include "types.hpp"

namespace orvadel::tide {

// The radial and north permanent deformation (m) at a station of geometry g.
inline local_triple permanent_deformation(const station_geometry& g) noexcept {
  const double p2 = 1.5 * g.sin_phi * g.sin_phi - 0.5;
  const double sin_2phi = 2.0 * g.sin_phi * g.cos_phi;
  return {(-0.1206 + 0.0001 * p2) * p2, (-0.0252 - 0.0001 * p2) * sin_2phi, 0.0};
}

// The same, Earth-fixed (m).
inline vec3 permanent_deformation_ecef(const station_geometry& g) noexcept {
  return local_to_ecef(g, permanent_deformation(g));
}

}  // namespace orvadel::tide
