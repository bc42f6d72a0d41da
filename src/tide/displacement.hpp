// Solid Earth tide displacement of a station at one instant: IERS Conventions (2003),
// chapter 7, section 7.1.2 (the in-phase degree-2 and degree-3 tides of the Sun and the
// Moon in vector form, with the latitude dependence of h2 and l2) plus the step-1 and
// step-2 corrections of step1.hpp and step2.hpp.
//
// The work splits into what an instant shares with every station (the TT time
// arguments, the bodies' distances and scale factors, the step-2 sums) and what each
// station adds; one station at one instant is tide_displacement of both.
#pragma once

#include <cstdint>

#include "tide/station_geometry.hpp"
#include "tide/step2.hpp"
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

// Mass ratios to the Earth and the Earth's radius of the model.
inline constexpr double sun_mass_ratio = 332945.943062;  // Sun / Earth
inline constexpr double moon_mass_ratio = 0.012300034;   // Moon / Earth
inline constexpr double earth_radius = 6378136.55;       // m

// A body as the degree-2 and degree-3 terms see it.
struct body_at {
  vec3 position;            // Earth-fixed, m
  double inverse_distance;  // 1/m
  double f2, f3;            // scale factors (mass ratio R)(R/r)^3 and f2 (R/r), m
};

// The body at an Earth-fixed position (m); mass_ratio_times_radius is its mass ratio to
// the Earth times earth_radius.
body_at make_body(const vec3& position, double mass_ratio_times_radius) noexcept;

// Latitude-dependent degree-2 Love and Shida numbers at geocentric latitude phi, from
// cos(phi): h2 = 0.6078 - 0.0006 P2, l2 = 0.0847 + 0.0002 P2, P2 = 1 - 1.5 cos^2(phi).
struct degree2_numbers {
  double h2, l2;
};
degree2_numbers degree2_love_shida(double cos_phi) noexcept;

// The in-phase degree-2 and degree-3 tides of both bodies, without corrections,
// Earth-fixed, m.
vec3 degree23_displacement(const vec3& station, const station_geometry& geometry,
                           const body_at& sun, const body_at& moon) noexcept;

// What an instant shares with every station.
struct instant_terms {
  tide_time time;
  body_at sun, moon;
  step2_instant step2;
};
instant_terms make_instant_terms(std::int32_t mjd_day, double day_fraction, const vec3& sun,
                                 const vec3& moon) noexcept;

// Degree-2 and degree-3 tides plus the step-1 and step-2 corrections, Earth-fixed, m, of
// a station (Earth-fixed, m) whose geometry make_station_geometry gives.
vec3 tide_displacement(const vec3& station, const station_geometry& geometry,
                       const instant_terms& instant) noexcept;

// The same for a GPS time pair and the Earth-fixed Sun and Moon (m) at it.
vec3 tide_displacement(const vec3& station, std::int32_t mjd_day, double day_fraction,
                       const vec3& sun, const vec3& moon) noexcept;

}  // namespace orvadel::tide
