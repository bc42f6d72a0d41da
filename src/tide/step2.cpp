// Frequency-dependence corrections of the solid-tide model of the IERS Conventions
// (2003), chapter 7, Tables 7.5a and 7.5b.
#include "tide/step2.hpp"

#include <cmath>

#include "tide/station_geometry.hpp"
#include "tide/step2_tables.hpp"

namespace orvadel::tide {

namespace {

constexpr double rad_per_deg = 0.017453292519943295;  // pi/180

struct polynomial_arguments {
  double s, tau, pr, h, p, n_prime, ps;
};

// The polynomials in degrees.  The general precession and the two highest terms of h
// are published to single precision and used at that width.
polynomial_arguments polynomials(double hour_tt, double t) noexcept {
  const double t2 = t * t;
  const double t3 = t * t * t;
  const double t4 = t * t * t * t;
  polynomial_arguments a{};
  a.s = 218.31664563 + 481267.88194 * t - 0.0014663889 * t2 + 1.85139e-6 * t3;
  a.tau = 15.0 * hour_tt + 280.4606184 + 36000.7700536 * t + 0.00038793 * t2 -
          2.58e-8 * t3 - a.s;
  a.pr = static_cast<double>(1.3969712f) * t + static_cast<double>(0.000308889f) * t2 +
         static_cast<double>(2.1e-8f) * t3 + static_cast<double>(7e-9f) * t4;
  a.h = 280.46645 + 36000.7697489 * t + 0.00030322222 * t2 +
        static_cast<double>(2e-8f) * t3 - static_cast<double>(6.54e-9f) * t4;
  a.p = 83.35324312 + 4069.01363525 * t - 0.01032172222 * t2 - 1.24991e-5 * t3 +
        5.263e-8 * t4;
  a.n_prime = 234.95544499 + 1934.13626197 * t - 0.00207561111 * t2 - 2.13944e-6 * t3 +
              1.65e-8 * t4;
  a.ps = 282.93734098 + 1.71945766667 * t + 0.00045688889 * t2 - 1.778e-8 * t3 -
         3.34e-9 * t4;
  return a;
}

}  // namespace

fundamental_arguments step2_arguments(double hour_tt, double tide_centuries) noexcept {
  const auto a = polynomials(hour_tt, tide_centuries);
  // tau takes s before the precession is added; only s receives it.
  return {std::fmod(a.s + a.pr, 360.0), std::fmod(a.tau, 360.0), std::fmod(a.h, 360.0),
          std::fmod(a.p, 360.0),        std::fmod(a.n_prime, 360.0), std::fmod(a.ps, 360.0)};
}

vec3 frequency_correction_diurnal(const vec3& station, double hour_tt,
                                  double tide_centuries) noexcept {
  const auto a = step2_arguments(hour_tt, tide_centuries);
  const auto g = make_station_geometry(station);
  const double cos_2phi = g.cos_phi * g.cos_phi - g.sin_phi * g.sin_phi;
  double x = 0.0, y = 0.0, z = 0.0;
  for (const auto& row : diurnal_table) {
    const double theta = (row.n_s * a.s_prime + a.tau + row.n_h * a.h + row.n_p * a.p +
                          row.n_np * a.n_prime + row.n_ps * a.ps) *
                             rad_per_deg +
                         g.lon;
    const double sin_t = std::sin(theta);
    const double cos_t = std::cos(theta);
    const double a6 = row.radial_in, a7 = row.radial_out;
    const double a8 = row.transverse_in, a9 = row.transverse_out;
    const double dr = 2.0 * a6 * g.sin_phi * g.cos_phi * sin_t +
                      2.0 * a7 * g.sin_phi * g.cos_phi * cos_t;
    const double dn = cos_2phi * (a8 * sin_t + a9 * cos_t);
    const double de = g.sin_phi * (a8 * cos_t - a9 * sin_t);
    x += dr * g.cos_phi * g.cos_lon - de * g.sin_lon - dn * g.sin_phi * g.cos_lon;
    y += dr * g.cos_phi * g.sin_lon + de * g.cos_lon - dn * g.sin_phi * g.sin_lon;
    z += dr * g.sin_phi + dn * g.cos_phi;
  }
  return {x / 1000.0, y / 1000.0, z / 1000.0};  // the table is in millimetres
}

vec3 frequency_correction_long_period(const vec3& station, double tide_centuries) noexcept {
  const auto a = step2_arguments(0.0, tide_centuries);  // tau is not used here
  const auto g = make_station_geometry(station);
  double x = 0.0, y = 0.0, z = 0.0;
  for (const auto& row : long_period_table) {
    const double theta = (row.n_s * a.s_prime + row.n_h * a.h + row.n_p * a.p +
                          row.n_np * a.n_prime + row.n_ps * a.ps) *
                         rad_per_deg;
    const double sin_t = std::sin(theta);
    const double cos_t = std::cos(theta);
    const double dr = ((3.0 * (g.sin_phi * g.sin_phi) - 1.0) / 2.0) *
                      (static_cast<double>(row.radial_in) * cos_t +
                       static_cast<double>(row.radial_out) * sin_t);
    const double dn = 2.0 * g.sin_phi * g.cos_phi *
                      (static_cast<double>(row.transverse_in) * cos_t +
                       static_cast<double>(row.transverse_out) * sin_t);
    const double de = 0.0;
    x += dr * g.cos_phi * g.cos_lon - de * g.sin_lon - dn * g.sin_phi * g.cos_lon;
    y += dr * g.cos_phi * g.sin_lon + de * g.cos_lon - dn * g.sin_phi * g.sin_lon;
    z += dr * g.sin_phi + dn * g.cos_phi;
  }
  return {x / 1000.0, y / 1000.0, z / 1000.0};
}

}  // namespace orvadel::tide
