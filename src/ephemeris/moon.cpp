#include "ephemeris/moon.hpp"

#include <cmath>

#include "constants.hpp"
#include "ephemeris/sun.hpp"

namespace orvadel::ephemeris {

namespace {

// The precession rate 1.3972 degrees per century held in single precision
// (11720563 / 2^23), as it enters the mean longitude.  The output longitude adds back
// the double 1.3972, so the two do not cancel exactly.
constexpr float precession_k = 1.3972f;
static_assert(static_cast<double>(precession_k) == 11720563.0 / 8388608.0);

// Coefficients in arc-seconds, used in degrees: each is the double nearest c / 3600.
constexpr double arcsec(double c) noexcept { return c / 3600.0; }

}  // namespace

moon_arguments moon_arguments_at(double t) noexcept {
  // Fundamental arguments in degrees, not reduced to one turn.
  moon_arguments a{};
  a.l0 = 218.31617 + 481267.88088 * t - static_cast<double>(precession_k) * t;
  a.l = 134.96292 + 477198.86753 * t;   // Moon's mean anomaly
  a.lp = 357.52543 + 35999.04944 * t;   // Sun's mean anomaly
  a.f = 93.27283 + 483202.01873 * t;    // Moon's argument of latitude
  a.d = 297.85027 + 445267.11135 * t;   // elongation of the Moon from the Sun
  return a;
}

moon_series moon_series_from(double t, const moon_arguments& a, const phasor& e_l,
                             const phasor& e_lp, const phasor& e_f, const phasor& e_d) noexcept {
  // The periodic terms are sines and cosines of whole-number combinations of l, l', F
  // and D: one sine and cosine of each, the combinations by products.
  const phasor e_2l = twice(e_l), e_2f = twice(e_f), e_2d = twice(e_d);
  const phasor e_l_2d = e_l * conj(e_2d);          // l - 2D
  const phasor e_lp_2d = e_lp * conj(e_2d);        // l' - 2D
  const phasor e_f_2d = e_f * conj(e_2d);          // F - 2D
  const phasor e_2l_2d = e_2l * conj(e_2d);        // 2l - 2D
  const phasor e_l_lp_2d = e_l_2d * e_lp;          // l + l' - 2D
  // The sums are split into independent parts so that their additions run side by
  // side; every part adds its terms in the printed order.
  // Longitude terms.
  const double lon_a = arcsec(22640.0) * e_l.s + arcsec(769.0) * e_2l.s +
                       arcsec(-4586.0) * e_l_2d.s + arcsec(2370.0) * e_2d.s;
  const double lon_b = arcsec(-668.0) * e_lp.s + arcsec(-412.0) * e_2f.s +
                       arcsec(-212.0) * e_2l_2d.s + arcsec(-206.0) * e_l_lp_2d.s;
  const double lon_c = arcsec(192.0) * (e_l * e_2d).s + arcsec(-165.0) * e_lp_2d.s +
                       arcsec(148.0) * (e_l * conj(e_lp)).s + arcsec(-125.0) * e_d.s;
  const double lon_d = arcsec(-110.0) * (e_l * e_lp).s + arcsec(-55.0) * (e_2f * conj(e_2d)).s;
  const double sum_lon = (lon_a + lon_b) + (lon_c + lon_d);
  const double lambda = a.l0 + sum_lon;

  // Argument of the main latitude term.
  const double s = a.f + sum_lon + arcsec(412.0) * e_2f.s + arcsec(541.0) * e_lp.s;

  // Latitude terms; the main one, which waits on the sine of s, comes last.
  const double lat_a = arcsec(-526.0) * e_f_2d.s + arcsec(44.0) * (e_f_2d * e_l).s +
                       arcsec(-31.0) * (e_f_2d * conj(e_l)).s + arcsec(-25.0) * (e_f * conj(e_2l)).s;
  const double lat_b = arcsec(-23.0) * (e_f_2d * e_lp).s + arcsec(21.0) * (e_f * conj(e_l)).s +
                       arcsec(11.0) * (e_f_2d * conj(e_lp)).s;
  const double other_latitude = lat_a + lat_b;

  // Distance terms in metres; cos(2D - l) is cos(l - 2D).
  const double r_a = -20905000.0 * e_l.c + -3699000.0 * e_l_2d.c + -2956000.0 * e_2d.c +
                     -570000.0 * e_2l.c;
  const double r_b = 246000.0 * e_2l_2d.c + -205000.0 * e_lp_2d.c +
                     -171000.0 * (e_l * e_2d).c + -152000.0 * e_l_lp_2d.c;
  const double r = 385000000.0 + (r_a + r_b);

  // Longitude of date back to the mean equinox of J2000.0 (the double 1.3972).
  return {lambda + 1.3972 * t, s, other_latitude, r};
}

vec3 moon_equatorial_from(const moon_series& m, const phasor& e_s) noexcept {
  const double beta = arcsec(18520.0) * e_s.s + m.other_latitude_deg;
  const phasor_pair beta_lambda =
      phasors_of(radians(beta), radians(m.longitude_deg));
  const phasor e_beta = beta_lambda.first, e_lambda = beta_lambda.second;
  const double r_cos_beta = m.distance * e_beta.c;
  const double x = r_cos_beta * e_lambda.c;
  const double y = r_cos_beta * e_lambda.s;
  const double z = m.distance * e_beta.s;
  return {x, y * cos_obliquity - z * sin_obliquity, y * sin_obliquity + z * cos_obliquity};
}

vec3 moon_position_equatorial(double t) noexcept {
  const moon_arguments a = moon_arguments_at(t);
  const phasor_pair l_lp = phasors_of(radians(a.l), radians(a.lp));
  const phasor_pair f_d = phasors_of(radians(a.f), radians(a.d));
  const moon_series m = moon_series_from(t, a, l_lp.first, l_lp.second, f_d.first, f_d.second);
  return moon_equatorial_from(m, phasor_of(radians(m.s_deg)));
}

}  // namespace orvadel::ephemeris
