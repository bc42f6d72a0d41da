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
// at the station, so the deformation turns into the Earth-fixed frame as every
// correction of the model does.
#pragma once

#include "phasor_wide.hpp"
#include "tide/displacement.hpp"
#include "tide/station_lanes.hpp"
#include "types.hpp"

namespace orvadel::tide {

// The permanent deformation at a station, Earth-fixed (m): the lane code's in one lane.
inline vec3 permanent_deformation_ecef(const station_terms& s) noexcept {
  return as_vec3(lanes::permanent_deformation(s.sin_phi, s.cos_phi, s.sin_lon, s.cos_lon));
}

}  // namespace orvadel::tide
