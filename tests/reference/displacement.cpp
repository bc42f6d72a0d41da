// Tide displacement of a station at one instant: the degree-2 and degree-3 tides of the
// Sun and the Moon with latitude-dependent h2 and l2, then the step-1 and step-2
// corrections.  IERS Conventions (2003), chapter 7.
#include <cmath>
#include <cstdint>

#include "conversions.hpp"
#include "reference.hpp"

namespace orvadel::reference {

namespace {

constexpr double h2_nominal = 0.6078, h2_latitude = -0.0006;  // Love number h2 and its
constexpr double l2_nominal = 0.0847, l2_latitude = 0.0002;   // Shida number l2
constexpr double h3 = 0.292, l3 = 0.015;                      // degree 3
constexpr double earth_radius = 6378136.55;                   // m
constexpr double mass_ratio_sun = 332945.943062;              // Sun / Earth
constexpr double mass_ratio_moon = 0.012300034;               // Moon / Earth
// The products through which the degree-3 numbers and the mass ratios enter.
static_assert(2.5 * (h3 - 3.0 * l3) == 0.6174999999999999 && 1.5 * (l3 - h3) == -0.4155 &&
                  1.5 * l3 == 0.0225,
              "degree-3 products");
static_assert(mass_ratio_sun * earth_radius == 2123574688617.961 &&
                  mass_ratio_moon * earth_radius == 78451.29642164269,
              "mass ratios times the Earth radius");

double length(const vec3& v) { return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]); }

double dot(const vec3& a, const vec3& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

// One body's Love and Shida combinations of the degree-2 and degree-3 terms and its
// scale factors.
struct body_terms {
  double p2, x2, p3, x3;  // dimensionless
  double f2, f3;          // m
  double r;               // distance, m
};

body_terms make_body_terms(const vec3& station, double r, const vec3& body, double h2, double l2,
                           double mass_ratio) {
  body_terms b{};
  b.r = length(body);
  const double sc = dot(station, body) / r / b.r;  // cosine of the station-body angle
  b.p2 = 3.0 * (h2 / 2.0 - l2) * (sc * sc) - h2 / 2.0;
  b.x2 = 3.0 * l2 * sc;
  b.p3 = 2.5 * (h3 - 3.0 * l3) * (sc * sc * sc) + 1.5 * (l3 - h3) * sc;
  b.x3 = 1.5 * l3 * (5.0 * (sc * sc) - 1.0);
  const double q = earth_radius / b.r;
  b.f2 = (mass_ratio * earth_radius) * (q * q * q);
  b.f3 = b.f2 * q;
  return b;
}

}  // namespace

vec3 detide(const vec3& station, std::int32_t mjd_day, double day_fraction, const vec3& sun,
            const vec3& moon) {
  // The instant in TT as a fractional MJD; centuries from MJD 51544.0 (0h TT, half a day
  // before J2000.0) and the hour of the TT day.
  const double d = static_cast<double>(mjd_day) + (day_fraction * 86400.0 + 51.184) / 86400.0;
  const double tide_centuries = (d - 51544.0) / 36525.0;
  const double hour_tt = (d - static_cast<double>(trunc_to_int32(d))) * 24.0;

  const double r = length(station);
  // Latitude dependence of h2 and l2 through P2 = (3 sin^2(phi) - 1)/2, phi geocentric.
  const double cos_phi = std::sqrt(station[0] * station[0] + station[1] * station[1]) / r;
  const double p2_lat = 1.0 - 1.5 * (cos_phi * cos_phi);
  const double h2 = h2_nominal + h2_latitude * p2_lat;
  const double l2 = l2_nominal + l2_latitude * p2_lat;

  const body_terms s = make_body_terms(station, r, sun, h2, l2, mass_ratio_sun);
  const body_terms m = make_body_terms(station, r, moon, h2, l2, mass_ratio_moon);

  vec3 out{};
  for (int i = 0; i < 3; ++i) {
    const double u = station[i] / r;
    const double vs = sun[i] / s.r;
    const double vm = moon[i] / m.r;
    out[i] = (s.f2 * (s.x2 * vs + s.p2 * u) + s.f3 * (s.x3 * vs + s.p3 * u)) +
             (m.f2 * (m.x2 * vm + m.p2 * u) + m.f3 * (m.x3 * vm + m.p3 * u));
  }

  const auto add = [&out](const vec3& c) {
    for (int i = 0; i < 3; ++i) out[i] = out[i] + c[i];
  };
  add(st1idiu(station, sun, moon, s.f2, m.f2));
  add(st1isem(station, sun, moon, s.f2, m.f2));
  add(st1l1(station, sun, moon, s.f2, m.f2));
  add(step2diu(station, hour_tt, tide_centuries));
  add(step2lon(station, hour_tt, tide_centuries));
  return out;
}

vec3 permanent_deformation(const vec3& station) {
  const double r = length(station);
  const double rho = std::sqrt(station[0] * station[0] + station[1] * station[1]);
  const double sin_phi = station[2] / r, cos_phi = rho / r;
  const double cos_lam = rho > 0.0 ? station[0] / rho : 1.0;
  const double sin_lam = rho > 0.0 ? station[1] / rho : 0.0;
  const double p2 = (3.0 * (sin_phi * sin_phi) - 1.0) / 2.0;
  const double radial = (-0.1206 + 0.0001 * p2) * p2;
  const double north = (-0.0252 - 0.0001 * p2) * (2.0 * sin_phi * cos_phi);
  // Radial along (cos phi cos lam, cos phi sin lam, sin phi), north along (-sin phi cos
  // lam, -sin phi sin lam, cos phi).
  return {radial * cos_phi * cos_lam - north * sin_phi * cos_lam,
          radial * cos_phi * sin_lam - north * sin_phi * sin_lam,
          radial * sin_phi + north * cos_phi};
}

}  // namespace orvadel::reference
