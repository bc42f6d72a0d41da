#include "ephemeris/sun.hpp"

#include <cmath>

#include "constants.hpp"
#include "ephemeris/sidereal.hpp"

namespace orvadel::ephemeris {

vec3 sun_position_equatorial(double t) noexcept {
  // Mean anomaly in degrees, not reduced to one turn.
  const double m = 357.5256 + 35999.049 * t;
  // Ecliptic longitude: equation of centre in arc-seconds, then precession in longitude.
  const double lambda = m + 282.94 +
                        (6892.0 * std::sin(m / deg_per_rad) +
                         72.0 * std::sin(2.0 * m / deg_per_rad)) /
                            3600.0 +
                        1.3972 * t;
  const double r = ((149.619 - 2.499 * std::cos(m / deg_per_rad)) -
                    0.021 * std::cos(2.0 * m / deg_per_rad)) *
                   1000000000.0;
  const double r_sin = r * std::sin(lambda / deg_per_rad);
  return {r * std::cos(lambda / deg_per_rad), r_sin * cos_obliquity, r_sin * sin_obliquity};
}

vec3 equatorial_to_ecef(const vec3& e, double theta) noexcept {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  return {e[0] * c + e[1] * s, e[1] * c - e[0] * s, e[2]};
}

vec3 sun_position_ecef(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept {
  const vec3 e = sun_position_equatorial(centuries_tt(mjd_day, day_fraction));
  return equatorial_to_ecef(e, sidereal_angle(mjd_day, day_fraction, leap_seconds));
}

}  // namespace orvadel::ephemeris
