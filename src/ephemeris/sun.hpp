// Low-precision geocentric position of the Sun.
#pragma once

#include <cstdint>

#include "phasor.hpp"
#include "types.hpp"

namespace orvadel::ephemeris {

// Earth-fixed (x, y, z) of the Sun in metres for a GPS time pair; leap_seconds is
// GPS - UTC for the sidereal angle.  With a NaN leap second x and y are NaN and z is
// still the finite equatorial value.
vec3 sun_position_ecef(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept;

// Celestial equatorial (x, y, z) of the Sun in metres: ecliptic latitude zero, mean
// equinox and obliquity of J2000.0.
vec3 sun_position_equatorial(double centuries_tt) noexcept;

// The stages of sun_position_equatorial, for a caller that takes the sines and cosines
// of two bodies at once: the mean anomaly m (deg); from it and e^(i m) the ecliptic
// longitude (deg) and the distance (m); from those and e^(i longitude) the position.
double sun_mean_anomaly(double centuries_tt) noexcept;
struct sun_orbit {
  double longitude_deg, distance;
};
sun_orbit sun_orbit_from(double centuries_tt, double mean_anomaly, const phasor& e_m) noexcept;
vec3 sun_equatorial_from(double distance, const phasor& e_longitude) noexcept;

// Equatorial components seen in the Earth-fixed frame: a turn of the frame by the
// sidereal angle theta (rad) about the z axis.  Shared by the Sun and the Moon.
vec3 equatorial_to_ecef(const vec3& equatorial, double theta) noexcept;
// The same turn with cos and sin of theta already at hand.
vec3 equatorial_to_ecef(const vec3& equatorial, const phasor& theta) noexcept;

}  // namespace orvadel::ephemeris
