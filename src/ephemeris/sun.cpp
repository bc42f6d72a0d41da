#include "ephemeris/sun.hpp"

#include <cmath>

#include "constants.hpp"
#include "ephemeris/sidereal.hpp"

namespace orvadel::ephemeris {

vec3 sun_position_equatorial(double t) noexcept {
  // Mean anomaly in degrees, not reduced to one turn.
  const double m = 357.5256 + 35999.049 * t;
  const phasor e_m = phasor_of(m / deg_per_rad);
  const phasor e_2m = twice(e_m);
  // Ecliptic longitude: equation of centre in arc-seconds, then precession in longitude.
  const double lambda = m + 282.94 + (6892.0 * e_m.s + 72.0 * e_2m.s) / 3600.0 + 1.3972 * t;
  const double r = ((149.619 - 2.499 * e_m.c) - 0.021 * e_2m.c) * 1000000000.0;
  const phasor e_lambda = phasor_of(lambda / deg_per_rad);
  const double r_sin = r * e_lambda.s;
  return {r * e_lambda.c, r_sin * cos_obliquity, r_sin * sin_obliquity};
}

vec3 equatorial_to_ecef(const vec3& e, const phasor& theta) noexcept {
  return {e[0] * theta.c + e[1] * theta.s, e[1] * theta.c - e[0] * theta.s, e[2]};
}

vec3 equatorial_to_ecef(const vec3& e, double theta) noexcept {
  return equatorial_to_ecef(e, phasor_of(theta));
}

vec3 sun_position_ecef(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept {
  const vec3 e = sun_position_equatorial(centuries_tt(mjd_day, day_fraction));
  return equatorial_to_ecef(e, sidereal_angle(mjd_day, day_fraction, leap_seconds));
}

}  // namespace orvadel::ephemeris
