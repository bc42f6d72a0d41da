// Station displacement by the solid Earth tide: IERS Conventions (2003), chapter 7.
#include "tide/displacement.hpp"

#include <cmath>
#include <limits>

#include "numeric.hpp"
#include "tide/step1.hpp"
#include "tide/step2.hpp"

namespace orvadel::tide {

namespace {

constexpr double h2_nominal = 0.6078, h2_latitude = -0.0006;
constexpr double l2_nominal = 0.0847, l2_latitude = 0.0002;
// Degree-3 numbers h3 = 0.292, l3 = 0.015 enter only through these products.
constexpr double h3 = 0.292;
constexpr double l3 = 0.015;
constexpr double p3_cubic = 2.5 * (h3 - 3.0 * l3);  // 0.6174999999999999
constexpr double p3_linear = 1.5 * (l3 - h3);       // -0.4155
constexpr double x3_factor = 1.5 * l3;              // 0.0225
static_assert(p3_cubic == 0.6174999999999999 && p3_linear == -0.4155 && x3_factor == 0.0225);

double length(const vec3& v) noexcept { return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]); }

// One body's degree-2 and degree-3 terms, per component.
struct body_terms {
  double f2, f3;    // scale factors, m
  double x2, p2;    // degree-2 weights of the body and station directions
  double x3, p3;    // degree-3 weights
  vec3 direction;   // unit vector toward the body
};

body_terms make_body_terms(const vec3& station, double r, const vec3& body,
                           double mass_ratio_times_radius, const degree2_numbers& n) noexcept {
  const double rb = length(body);
  const double sc = (station[0] * body[0] + station[1] * body[1] + station[2] * body[2]) / r / rb;
  const double sc2 = sc * sc;
  body_terms t{};
  t.p2 = 3.0 * (n.h2 / 2.0 - n.l2) * sc2 - n.h2 / 2.0;
  t.x2 = 3.0 * n.l2 * sc;
  t.p3 = p3_cubic * (sc2 * sc) + p3_linear * sc;
  t.x3 = x3_factor * (5.0 * sc2 - 1.0);
  t.f2 = degree2_factor(mass_ratio_times_radius, rb);
  t.f3 = t.f2 * (earth_radius / rb);
  t.direction = {body[0] / rb, body[1] / rb, body[2] / rb};
  return t;
}

double component(const body_terms& b, double u, int i) noexcept {
  const double v = b.direction[static_cast<std::size_t>(i)];
  return b.f2 * (b.x2 * v + b.p2 * u) + b.f3 * (b.x3 * v + b.p3 * u);
}

}  // namespace

tide_time make_tide_time(std::int32_t mjd_day, double day_fraction) noexcept {
  tide_time t{};
  t.mjd_tt = static_cast<double>(mjd_day) + (day_fraction * 86400.0 + 51.184) / 86400.0;
  t.tide_centuries = (t.mjd_tt - 51544.0) / 36525.0;
  const auto whole_day = trunc_to_int32_checked(t.mjd_tt);
  t.hour_tt = whole_day ? (t.mjd_tt - *whole_day) * 24.0 : std::numeric_limits<double>::quiet_NaN();
  return t;
}

degree2_numbers degree2_love_shida(const vec3& station) noexcept {
  const double r = length(station);
  const double cos_phi = std::sqrt(station[0] * station[0] + station[1] * station[1]) / r;
  const double p2 = 1.0 - 1.5 * (cos_phi * cos_phi);
  return {h2_nominal + h2_latitude * p2, l2_nominal + l2_latitude * p2};
}

double degree2_factor(double mass_ratio_times_radius, double body_distance) noexcept {
  const double q = earth_radius / body_distance;
  return mass_ratio_times_radius * (q * q * q);
}

vec3 degree23_displacement(const vec3& station, const vec3& sun, const vec3& moon) noexcept {
  const double r = length(station);
  const auto n = degree2_love_shida(station);
  const auto s = make_body_terms(station, r, sun, sun_mass_ratio * earth_radius, n);
  const auto m = make_body_terms(station, r, moon, moon_mass_ratio * earth_radius, n);
  vec3 d{};
  for (int i = 0; i < 3; ++i) {
    const double u = station[static_cast<std::size_t>(i)] / r;
    d[static_cast<std::size_t>(i)] = component(s, u, i) + component(m, u, i);
  }
  return d;
}

vec3 tide_displacement(const vec3& station, std::int32_t mjd_day, double day_fraction,
                       const vec3& sun, const vec3& moon) noexcept {
  const auto t = make_tide_time(mjd_day, day_fraction);
  vec3 d = degree23_displacement(station, sun, moon);
  const double f2_sun = degree2_factor(sun_mass_ratio * earth_radius, length(sun));
  const double f2_moon = degree2_factor(moon_mass_ratio * earth_radius, length(moon));
  const vec3 corrections[] = {
      out_of_phase_diurnal(station, sun, moon, f2_sun, f2_moon),
      out_of_phase_semidiurnal(station, sun, moon, f2_sun, f2_moon),
      latitude_dependence_l1(station, sun, moon, f2_sun, f2_moon),
      frequency_correction_diurnal(station, t.hour_tt, t.tide_centuries),
      frequency_correction_long_period(station, t.tide_centuries),
  };
  for (const auto& c : corrections) {  // added one after another, in this order
    d[0] += c[0];
    d[1] += c[1];
    d[2] += c[2];
  }
  return d;
}

}  // namespace orvadel::tide
