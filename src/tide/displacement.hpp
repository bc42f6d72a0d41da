// Solid Earth tide displacement of a station at one instant.
#pragma once

#include <cstdint>

#include "tide/station_geometry.hpp"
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

// Latitude-dependent degree-2 Love and Shida numbers at a station.
struct degree2_numbers {
  double h2, l2;
};
degree2_numbers degree2_love_shida(const vec3& station) noexcept;

inline constexpr double sun_mass_ratio = 332945.943062;   // Sun / Earth
inline constexpr double moon_mass_ratio = 0.012300034;    // Moon / Earth
inline constexpr double earth_radius = 6378136.55;        // m

// The degree-2 and degree-3 tides of the Sun and the Moon (Earth-fixed, m), without
// corrections.
vec3 degree23_displacement(const vec3& station, const vec3& sun, const vec3& moon) noexcept;

// Degree-2 and degree-3 tides plus the step-1 and step-2 corrections, Earth-fixed, m.
vec3 tide_displacement(const vec3& station, std::int32_t mjd_day, double day_fraction,
                       const vec3& sun, const vec3& moon) noexcept;

// The same with the station's geometry, make_station_geometry(station), at hand: a
// series at one station forms it once.
vec3 tide_displacement(const vec3& station, const station_geometry& geometry,
                       std::int32_t mjd_day, double day_fraction, const vec3& sun,
                       const vec3& moon) noexcept;

}  // namespace orvadel::tide
