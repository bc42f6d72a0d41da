#include "ephemeris/moon.hpp"

#include <cmath>

#include "constants.hpp"
#include "ephemeris/sidereal.hpp"
#include "ephemeris/sun.hpp"

namespace orvadel::ephemeris {

namespace {

// The precession rate 1.3972 degrees per century held in single precision
// (11720563 / 2^23), as it enters the mean longitude.  The output longitude adds back
// the double 1.3972, so the two do not cancel exactly.
constexpr float precession_k = 1.3972f;
static_assert(static_cast<double>(precession_k) == 11720563.0 / 8388608.0);

// Sine of an angle in degrees.
double sin_deg(double a) noexcept { return std::sin(a / deg_per_rad); }
double cos_deg(double a) noexcept { return std::cos(a / deg_per_rad); }

// Coefficients in arc-seconds, used in degrees: each is the double nearest c / 3600.
constexpr double arcsec(double c) noexcept { return c / 3600.0; }

}  // namespace

vec3 moon_position_equatorial(double t) noexcept {
  // Fundamental arguments in degrees, not reduced to one turn.
  const double l0 = 218.31617 + 481267.88088 * t - static_cast<double>(precession_k) * t;
  const double l = 134.96292 + 477198.86753 * t;   // Moon's mean anomaly
  const double lp = 357.52543 + 35999.04944 * t;   // Sun's mean anomaly
  const double f = 93.27283 + 483202.01873 * t;    // Moon's argument of latitude
  const double d = 297.85027 + 445267.11135 * t;   // elongation of the Moon from the Sun

  // Longitude terms, summed in this order.
  double sum_lon = arcsec(22640.0) * sin_deg(l);
  sum_lon += arcsec(769.0) * sin_deg(2.0 * l);
  sum_lon += arcsec(-4586.0) * sin_deg(l - 2.0 * d);
  sum_lon += arcsec(2370.0) * sin_deg(2.0 * d);
  sum_lon += arcsec(-668.0) * sin_deg(lp);
  sum_lon += arcsec(-412.0) * sin_deg(2.0 * f);
  sum_lon += arcsec(-212.0) * sin_deg(2.0 * l - 2.0 * d);
  sum_lon += arcsec(-206.0) * sin_deg(l + lp - 2.0 * d);
  sum_lon += arcsec(192.0) * sin_deg(l + 2.0 * d);
  sum_lon += arcsec(-165.0) * sin_deg(lp - 2.0 * d);
  sum_lon += arcsec(148.0) * sin_deg(l - lp);
  sum_lon += arcsec(-125.0) * sin_deg(d);
  sum_lon += arcsec(-110.0) * sin_deg(l + lp);
  sum_lon += arcsec(-55.0) * sin_deg(2.0 * f - 2.0 * d);
  const double lambda = l0 + sum_lon;

  // Argument of the main latitude term.
  const double s =
      f + sum_lon + arcsec(412.0) * sin_deg(2.0 * f) + arcsec(541.0) * sin_deg(lp);

  // Latitude terms, summed in this order.
  double beta = arcsec(18520.0) * sin_deg(s);
  beta += arcsec(-526.0) * sin_deg(f - 2.0 * d);
  beta += arcsec(44.0) * sin_deg(l + f - 2.0 * d);
  beta += arcsec(-31.0) * sin_deg(-l + f - 2.0 * d);
  beta += arcsec(-25.0) * sin_deg(-2.0 * l + f);
  beta += arcsec(-23.0) * sin_deg(lp + f - 2.0 * d);
  beta += arcsec(21.0) * sin_deg(-l + f);
  beta += arcsec(11.0) * sin_deg(-lp + f - 2.0 * d);

  // Distance terms in metres, summed in this order.
  double r = 385000000.0;
  r += -20905000.0 * cos_deg(l);
  r += -3699000.0 * cos_deg(2.0 * d - l);
  r += -2956000.0 * cos_deg(2.0 * d);
  r += -570000.0 * cos_deg(2.0 * l);
  r += 246000.0 * cos_deg(2.0 * l - 2.0 * d);
  r += -205000.0 * cos_deg(lp - 2.0 * d);
  r += -171000.0 * cos_deg(l + 2.0 * d);
  r += -152000.0 * cos_deg(l + lp - 2.0 * d);

  // Longitude of date back to the mean equinox of J2000.0 (the double 1.3972).
  const double lambda_out = lambda + 1.3972 * t;

  const double r_cos_beta = r * cos_deg(beta);
  const double x = r_cos_beta * cos_deg(lambda_out);
  const double y = r_cos_beta * sin_deg(lambda_out);
  const double z = r * sin_deg(beta);
  return {x, y * cos_obliquity - z * sin_obliquity, y * sin_obliquity + z * cos_obliquity};
}

vec3 moon_position_ecef(std::int32_t mjd_day, double day_fraction,
                        double leap_seconds) noexcept {
  const vec3 e = moon_position_equatorial(centuries_tt(mjd_day, day_fraction));
  return equatorial_to_ecef(e, sidereal_angle(mjd_day, day_fraction, leap_seconds));
}

}  // namespace orvadel::ephemeris
