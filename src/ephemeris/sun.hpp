// Low-precision geocentric position of the Sun, in stages, so that a caller may take
// the sines and cosines of the Sun's and the Moon's angles two at a time.
#pragma once

#include "phasor.hpp"
#include "types.hpp"

namespace orvadel::ephemeris {

// The Sun's mean anomaly in degrees at centuries_tt (Julian centuries of TT since
// J2000.0), not reduced to one turn.
double sun_mean_anomaly(double centuries_tt) noexcept;

// Ecliptic longitude (deg, mean equinox of J2000.0; ecliptic latitude zero) and
// distance (m) from the mean anomaly m (deg) and e^(i m).
struct sun_orbit {
  double longitude_deg, distance;
};
sun_orbit sun_orbit_from(double centuries_tt, double mean_anomaly, const phasor& e_m) noexcept;

// Celestial equatorial (x, y, z) in metres from the distance and e^(i longitude), with
// the mean obliquity of J2000.0.
vec3 sun_equatorial_from(double distance, const phasor& e_longitude) noexcept;

// Equatorial components seen in the Earth-fixed frame: a turn of the frame by the
// sidereal angle theta about the z axis, given as e^(i theta).  Shared by both bodies.
vec3 equatorial_to_ecef(const vec3& equatorial, const phasor& theta) noexcept;

}  // namespace orvadel::ephemeris
