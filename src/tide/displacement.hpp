// Solid Earth tide displacement of a station at one instant: IERS Conventions (2003),
// chapter 7, section 7.1.2 (the in-phase degree-2 and degree-3 tides of the Sun and the
// Moon in vector form, with the latitude dependence of h2 and l2) plus the step-1 and
// step-2 corrections of step1.hpp and step2.hpp.
//
// The work splits into what an instant shares with every station (the TT time
// arguments, the bodies' distances and scale factors, the step-2 sums) and what each
// station adds; one station at one instant is tide_displacement of both.  All are the
// lane code of tide_of.hpp in one lane: the model is written once.
#pragma once

#include <cstdint>

#include "phasor_wide.hpp"
#include "tide/body_constants.hpp"
#include "tide/tide_of.hpp"
#include "types.hpp"

namespace orvadel::tide {

// The TT time arguments of the model for a GPS time pair.
struct tide_time {
  double mjd_tt;          // the instant in TT as a fractional MJD
  double tide_centuries;  // Julian centuries of TT from MJD 51544.0 (not 51544.5)
  double hour_tt;         // hour of the TT day, restarting at 0 at each TT midnight;
                          // NaN when mjd_tt is not finite or beyond the 32-bit range
};
tide_time make_tide_time(std::int32_t mjd_day, double day_fraction) noexcept;

// A body as the degree-2 and degree-3 terms and the step-1 corrections see it.
using body_at = lanes::body_lanes<wide::w1>;

// The body at an Earth-fixed position (m); mass_ratio_times_radius is its mass ratio to
// the Earth times earth_radius.
body_at make_body(const vec3& position, double mass_ratio_times_radius) noexcept;

// Latitude-dependent degree-2 Love and Shida numbers at geocentric latitude phi, from
// cos(phi).
struct degree2_numbers {
  double h2, l2;
};
degree2_numbers degree2_love_shida(double cos_phi) noexcept;

// What a station brings: its position, geometry and the factors of the corrections
// (tide-free; no local frame).
using station_terms = lanes::station_lanes<wide::w1>;
station_terms make_station_terms(const vec3& station) noexcept;

// The same inlined, so that a caller forms only the parts it uses.  The frame's sines
// and cosines are not used: nothing here turns into north, east, up.
ORVADEL_LANES_INLINE station_terms station_terms_inline(const vec3& p) noexcept {
  const wide::w1 zero{0.0};
  return lanes::station_from_ecef(wide::w1{p[0]}, wide::w1{p[1]}, wide::w1{p[2]}, zero, zero, zero,
                                  zero, false);
}

// The in-phase degree-2 and degree-3 tides of both bodies, without corrections,
// Earth-fixed, m.
vec3 degree23_displacement(const vec3& station, const body_at& sun, const body_at& moon) noexcept;

// What an instant shares with every station.
using instant_terms = lanes::instant_lanes<wide::w1>;
instant_terms make_instant_terms(std::int32_t mjd_day, double day_fraction, const vec3& sun,
                                 const vec3& moon) noexcept;

// Degree-2 and degree-3 tides plus the step-1 and step-2 corrections, Earth-fixed, m.
vec3 tide_displacement(const station_terms& station, const instant_terms& instant) noexcept;

// The same for a station (Earth-fixed, m), a GPS time pair and the Earth-fixed Sun and
// Moon (m) at it.
vec3 tide_displacement(const vec3& station, std::int32_t mjd_day, double day_fraction,
                       const vec3& sun, const vec3& moon) noexcept;

// A vector of the lanes' one-lane type as a vec3.
inline vec3 as_vec3(const lanes::tide_lanes<wide::w1>& d) noexcept { return {d.x.v, d.y.v, d.z.v}; }

}  // namespace orvadel::tide
