// Low-precision Sun: Montenbruck and Gill, Satellite Orbits (Springer, 2000), section
// 3.3.2, eqs. (3.43) to (3.46): a Keplerian orbit with the equation of centre to the
// second harmonic, longitude of perihelion 282.94 degrees.
#include "ephemeris/sun.hpp"

#include "constants.hpp"

namespace orvadel::ephemeris {

namespace {

constexpr double precession_deg_per_century = 1.3972;  // general precession in longitude
constexpr double perihelion_longitude_deg = 282.94;    // Omega + omega

}  // namespace

double sun_mean_anomaly(double t) noexcept { return 357.5256 + 35999.049 * t; }

sun_orbit sun_orbit_from(double t, double m, const phasor& e_m) noexcept {
  const phasor e_2m = twice(e_m);
  // Equation of centre in arc-seconds, then precession back to the equinox of J2000.0.
  const double lambda = m + perihelion_longitude_deg + (6892.0 * e_m.s + 72.0 * e_2m.s) / 3600.0 +
                        precession_deg_per_century * t;
  const double r = ((149.619 - 2.499 * e_m.c) - 0.021 * e_2m.c) * 1000000000.0;
  return {lambda, r};
}

vec3 sun_equatorial_from(double r, const phasor& e_lambda) noexcept {
  const double r_sin = r * e_lambda.s;
  return {r * e_lambda.c, r_sin * cos_obliquity, r_sin * sin_obliquity};
}

vec3 equatorial_to_ecef(const vec3& e, const phasor& theta) noexcept {
  return {e[0] * theta.c + e[1] * theta.s, e[1] * theta.c - e[0] * theta.s, e[2]};
}

}  // namespace orvadel::ephemeris
