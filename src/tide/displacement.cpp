#include "tide/displacement.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

#include "constants.hpp"
#include "numeric.hpp"
#include "tide/station_geometry.hpp"
#include "tide/step1.hpp"
#include "tide/step2.hpp"

namespace orvadel::tide {

namespace {

// Degree-2 Love and Shida numbers and their latitude terms, times (3 sin^2 phi - 1)/2;
// degree-3 numbers h3 = 0.292, l3 = 0.015, which enter only through these products
// (IERS Conventions (2003), section 7.1.2).
constexpr double h2_nominal = 0.6078, h2_latitude = -0.0006;
constexpr double l2_nominal = 0.0847, l2_latitude = 0.0002;
constexpr double h3 = 0.292;
constexpr double l3 = 0.015;
constexpr double p3_cubic = 2.5 * (h3 - 3.0 * l3);  // 0.6174999999999999
constexpr double p3_linear = 1.5 * (l3 - h3);       // -0.4155
constexpr double x3_factor = 1.5 * l3;              // 0.0225
static_assert(p3_cubic == 0.6174999999999999 && p3_linear == -0.4155 && x3_factor == 0.0225);

double length(const vec3& v) noexcept {
  return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
}

}  // namespace

body_at make_body(const vec3& position, double mass_ratio_times_radius) noexcept {
  body_at b{position, 1.0 / length(position), 0.0, 0.0};
  const double q = earth_radius * b.inverse_distance;
  b.f2 = mass_ratio_times_radius * (q * q * q);  // degree-2 factor (mass ratio R)(R/r)^3
  b.f3 = b.f2 * q;
  return b;
}

namespace {

// One body's degree-2 and degree-3 terms: the displacement is
// f2 (x2 v + p2 u) + f3 (x3 v + p3 u) with v and u the unit vectors toward the body
// and the station, gathered as a multiple of the body's position and one of u.
struct body_terms {
  double along_body;     // per metre of the body's position
  double along_station;  // per unit of u
};

body_terms make_body_terms(const vec3& station, double inverse_r, const body_at& body,
                           const degree2_numbers& n) noexcept {
  const vec3& p = body.position;
  const double inverse_rb = body.inverse_distance;
  const double sc =
      (station[0] * p[0] + station[1] * p[1] + station[2] * p[2]) * inverse_r * inverse_rb;
  const double sc2 = sc * sc;
  const double p2 = 3.0 * (n.h2 / 2.0 - n.l2) * sc2 - n.h2 / 2.0;
  const double x2 = 3.0 * n.l2 * sc;
  const double p3 = p3_cubic * (sc2 * sc) + p3_linear * sc;
  const double x3 = x3_factor * (5.0 * sc2 - 1.0);
  return {(body.f2 * x2 + body.f3 * x3) * inverse_rb, body.f2 * p2 + body.f3 * p3};
}

}  // namespace

degree2_numbers degree2_love_shida(double cos_phi) noexcept {
  const double p2 = 1.0 - 1.5 * (cos_phi * cos_phi);
  return {h2_nominal + h2_latitude * p2, l2_nominal + l2_latitude * p2};
}

vec3 degree23_displacement(const vec3& station, const station_geometry& g, const body_at& sun,
                           const body_at& moon) noexcept {
  const auto n = degree2_love_shida(g.cos_phi);
  const auto s = make_body_terms(station, g.inverse_r, sun, n);
  const auto m = make_body_terms(station, g.inverse_r, moon, n);
  const double per_station_metre = (s.along_station + m.along_station) * g.inverse_r;
  vec3 d{};
  for (std::size_t i = 0; i < 3; ++i) {
    d[i] = (s.along_body * sun.position[i] + m.along_body * moon.position[i]) +
           per_station_metre * station[i];
  }
  return d;
}

tide_time make_tide_time(std::int32_t mjd_day, double day_fraction) noexcept {
  tide_time t{};
  t.mjd_tt = static_cast<double>(mjd_day) +
             (day_fraction * seconds_per_day + tt_minus_gps_s) / seconds_per_day;
  t.tide_centuries = (t.mjd_tt - 51544.0) / days_per_julian_century;
  const auto whole_day = trunc_to_int32_checked(t.mjd_tt);
  t.hour_tt = whole_day ? (t.mjd_tt - *whole_day) * hours_per_day
                        : std::numeric_limits<double>::quiet_NaN();
  return t;
}

instant_terms make_instant_terms(std::int32_t mjd_day, double day_fraction, const vec3& sun,
                                 const vec3& moon) noexcept {
  instant_terms i{};
  i.time = make_tide_time(mjd_day, day_fraction);
  i.sun = make_body(sun, sun_mass_ratio * earth_radius);
  i.moon = make_body(moon, moon_mass_ratio * earth_radius);
  i.step2 = make_step2_instant(i.time.hour_tt, i.time.tide_centuries);
  return i;
}

vec3 tide_displacement(const vec3& station, const station_geometry& g,
                       const instant_terms& i) noexcept {
  // The five corrections are summed in the station's frame and turned into the
  // Earth-fixed frame once.
  const local_triple corrections =
      step1_corrections(g, i.sun.position, i.moon.position, i.sun.f2, i.moon.f2) +
      step2_corrections(g, i.step2);
  const vec3 c = local_to_ecef(g, corrections);
  const vec3 d = degree23_displacement(station, g, i.sun, i.moon);
  return {d[0] + c[0], d[1] + c[1], d[2] + c[2]};
}

vec3 tide_displacement(const vec3& station, std::int32_t mjd_day, double day_fraction,
                       const vec3& sun, const vec3& moon) noexcept {
  return tide_displacement(station, make_station_geometry(station),
                           make_instant_terms(mjd_day, day_fraction, sun, moon));
}

}  // namespace orvadel::tide
