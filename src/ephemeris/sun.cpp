#include "ephemeris/sun.hpp"

#include <cmath>

#include "constants.hpp"
#include "ephemeris/sidereal.hpp"

namespace orvadel::ephemeris {

double sun_mean_anomaly(double t) noexcept {
  return 357.5256 + 35999.049 * t;  // degrees, not reduced to one turn
}

sun_orbit sun_orbit_from(double t, double m, const phasor& e_m) noexcept {
  const phasor e_2m = twice(e_m);
  // Ecliptic longitude: equation of centre in arc-seconds, then precession in longitude.
  const double lambda = m + 282.94 + (6892.0 * e_m.s + 72.0 * e_2m.s) / 3600.0 + 1.3972 * t;
  const double r = ((149.619 - 2.499 * e_m.c) - 0.021 * e_2m.c) * 1000000000.0;
  return {lambda, r};
}

vec3 sun_equatorial_from(double r, const phasor& e_lambda) noexcept {
  const double r_sin = r * e_lambda.s;
  return {r * e_lambda.c, r_sin * cos_obliquity, r_sin * sin_obliquity};
}

vec3 sun_position_equatorial(double t) noexcept {
  const double m = sun_mean_anomaly(t);
  const sun_orbit o = sun_orbit_from(t, m, phasor_of(radians(m)));
  return sun_equatorial_from(o.distance, phasor_of(radians(o.longitude_deg)));
}

vec3 equatorial_to_ecef(const vec3& e, const phasor& theta) noexcept {
  return {e[0] * theta.c + e[1] * theta.s, e[1] * theta.c - e[0] * theta.s, e[2]};
}

vec3 equatorial_to_ecef(const vec3& e, double theta) noexcept {
  return equatorial_to_ecef(e, phasor_of(theta));
}

vec3 sun_position_ecef(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept {
  const double t = centuries_tt(mjd_day, day_fraction);
  const double m = sun_mean_anomaly(t);
  const auto m_theta =
      phasors_of(radians(m), sidereal_angle(mjd_day, day_fraction, leap_seconds));
  const sun_orbit o = sun_orbit_from(t, m, m_theta.first);
  const vec3 e = sun_equatorial_from(o.distance, phasor_of(radians(o.longitude_deg)));
  return equatorial_to_ecef(e, m_theta.second);
}

}  // namespace orvadel::ephemeris
