// Step-1 corrections of the solid-tide displacement: the out-of-phase response in the
// diurnal and semidiurnal bands and the latitude dependence through l(1), with the
// model numbers of the IERS Conventions (2003), chapter 7.
#include <cmath>

#include "reference.hpp"
#include "station_frame.hpp"

namespace orvadel::reference {

namespace {

// Out-of-phase model numbers of the diurnal and the semidiurnal band.
constexpr double dhi_diurnal = -0.0025, dli_diurnal = -0.0007;
constexpr double dhi_semidiurnal = -0.0022, dli_semidiurnal = -0.0007;
// l(1) of the diurnal and of the semidiurnal band.
constexpr double l1_diurnal = 0.0012, l1_semidiurnal = 0.0024;
// Each model number times its factor is the coefficient in use, exactly.
static_assert(-3.0 * dhi_diurnal == 0.0075 && -3.0 * dli_diurnal == 0.0021, "diurnal");
static_assert(-0.75 * dhi_semidiurnal == 0.00165 && 1.5 * dli_semidiurnal == -0.00105,
              "semidiurnal");
static_assert(l1_semidiurnal / 2.0 == 0.0012, "l(1)/2");

double squared_distance(const vec3& b) { return (b[0] * b[0] + b[1] * b[1]) + b[2] * b[2]; }

// A (radial, north, east) correction at the station to the Earth-fixed frame.
vec3 to_earth_fixed(const station_frame& g, double dr, double dn, double de) {
  return {dr * g.cos_phi * g.cos_lam - dn * g.sin_phi * g.cos_lam - de * g.sin_lam,
          dr * g.cos_phi * g.sin_lam - dn * g.sin_phi * g.sin_lam + de * g.cos_lam,
          dr * g.sin_phi + dn * g.cos_phi};
}

// The body sums of the diurnal band: F Z (X sin(lambda) - Y cos(lambda)) / r^2 and
// F Z (X cos(lambda) + Y sin(lambda)) / r^2, the Sun, then the Moon.
struct band_sums {
  double s, c;
};

band_sums diurnal_sums(const station_frame& g, const vec3& sun, const vec3& moon, double sun_factor,
                       double moon_factor) {
  const double r2_sun = squared_distance(sun), r2_moon = squared_distance(moon);
  const double s_sun = sun_factor * sun[2] * (sun[0] * g.sin_lam - sun[1] * g.cos_lam) / r2_sun;
  const double s_moon =
      moon_factor * moon[2] * (moon[0] * g.sin_lam - moon[1] * g.cos_lam) / r2_moon;
  const double c_sun = sun_factor * sun[2] * (sun[0] * g.cos_lam + sun[1] * g.sin_lam) / r2_sun;
  const double c_moon =
      moon_factor * moon[2] * (moon[0] * g.cos_lam + moon[1] * g.sin_lam) / r2_moon;
  return {s_sun + s_moon, c_sun + c_moon};
}

// The body sums of the semidiurnal band: F ((X^2 - Y^2) sin 2lambda - 2 X Y cos 2lambda)
// / r^2 and F ((X^2 - Y^2) cos 2lambda + 2 X Y sin 2lambda) / r^2.
band_sums semidiurnal_sums(const station_frame& g, const vec3& sun, const vec3& moon,
                           double sun_factor, double moon_factor) {
  const double cos_2lam = g.cos_lam * g.cos_lam - g.sin_lam * g.sin_lam;
  const double sin_2lam = 2.0 * g.sin_lam * g.cos_lam;
  const double r2_sun = squared_distance(sun), r2_moon = squared_distance(moon);
  const double s_sun =
      sun_factor *
      ((sun[0] * sun[0] - sun[1] * sun[1]) * sin_2lam - 2.0 * sun[0] * sun[1] * cos_2lam) / r2_sun;
  const double s_moon =
      moon_factor *
      ((moon[0] * moon[0] - moon[1] * moon[1]) * sin_2lam - 2.0 * moon[0] * moon[1] * cos_2lam) /
      r2_moon;
  const double c_sun =
      sun_factor *
      ((sun[0] * sun[0] - sun[1] * sun[1]) * cos_2lam + 2.0 * sun[0] * sun[1] * sin_2lam) / r2_sun;
  const double c_moon =
      moon_factor *
      ((moon[0] * moon[0] - moon[1] * moon[1]) * cos_2lam + 2.0 * moon[0] * moon[1] * sin_2lam) /
      r2_moon;
  return {s_sun + s_moon, c_sun + c_moon};
}

}  // namespace

vec3 st1idiu(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
             double moon_factor) {
  const station_frame g = make_station_frame(station);
  const band_sums b = diurnal_sums(g, sun, moon, sun_factor, moon_factor);
  const double cos_sq_phi = g.cos_phi * g.cos_phi, sin_sq_phi = g.sin_phi * g.sin_phi;
  const double dr = -3.0 * dhi_diurnal * g.sin_phi * g.cos_phi * b.s;
  const double dn = -3.0 * dli_diurnal * (cos_sq_phi - sin_sq_phi) * b.s;
  const double de = -3.0 * dli_diurnal * g.sin_phi * b.c;
  return to_earth_fixed(g, dr, dn, de);
}

vec3 st1isem(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
             double moon_factor) {
  const station_frame g = make_station_frame(station);
  const band_sums b = semidiurnal_sums(g, sun, moon, sun_factor, moon_factor);
  const double cos_sq_phi = g.cos_phi * g.cos_phi;
  const double dr = -0.75 * dhi_semidiurnal * cos_sq_phi * b.s;
  const double dn = 1.5 * dli_semidiurnal * g.sin_phi * g.cos_phi * b.s;
  const double de = -1.5 * dli_semidiurnal * g.cos_phi * b.c;
  return to_earth_fixed(g, dr, dn, de);
}

vec3 st1l1(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
           double moon_factor) {
  const station_frame g = make_station_frame(station);
  const double cos_sq_phi = g.cos_phi * g.cos_phi, sin_sq_phi = g.sin_phi * g.sin_phi;
  // Diurnal band.
  const band_sums d = diurnal_sums(g, sun, moon, sun_factor, moon_factor);
  const double dn1 = -l1_diurnal * sin_sq_phi * d.c;
  const double de1 = l1_diurnal * g.sin_phi * (cos_sq_phi - sin_sq_phi) * d.s;
  // Semidiurnal band, where l(1) enters halved.
  const band_sums s = semidiurnal_sums(g, sun, moon, sun_factor, moon_factor);
  const double dn2 = -(l1_semidiurnal / 2.0) * g.sin_phi * g.cos_phi * s.c;
  const double de2 = -(l1_semidiurnal / 2.0) * sin_sq_phi * g.cos_phi * s.s;
  const double dn = 3.0 * dn1 + 3.0 * dn2;
  const double de = 3.0 * de1 + 3.0 * de2;
  return to_earth_fixed(g, 0.0, dn, de);
}

}  // namespace orvadel::reference
