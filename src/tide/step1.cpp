// Step-1 corrections of the IERS Conventions (2003), chapter 7, section 7.1.2: the
// contributions of the transverse term l(1) in the diurnal and semidiurnal bands, and
// the out-of-phase response of both bands to the degree-2 tides (mantle anelasticity).
#include "tide/step1.hpp"

#include "tide/station_geometry.hpp"

namespace orvadel::tide {

namespace {

// Model numbers of the same section times the factors of their equations: out-of-phase
// dh and dl of the diurnal and semidiurnal bands, l(1) of each band.
constexpr double dhi_diurnal_3 = -0.0075;        // 3 * dh, dh = -0.0025
constexpr double dli_diurnal_3 = -0.0021;        // 3 * dl, dl = -0.0007
constexpr double dhi_semidiurnal_34 = -0.00165;  // (3/4) * dh, dh = -0.0022
constexpr double dli_semidiurnal_32 = -0.00105;  // (3/2) * dl, dl = -0.0007
constexpr double l1_diurnal = 0.0012;            // l(1), diurnal band
constexpr double l1_semidiurnal_half = 0.0012;   // l(1)/2, l(1) = 0.0024 semidiurnal

double squared_distance(const vec3& b) noexcept { return b[0] * b[0] + b[1] * b[1] + b[2] * b[2]; }

// Diurnal terms of one body: F Z (X sin(lon) - Y cos(lon)) / r^2 and
// F Z (X cos(lon) + Y sin(lon)) / r^2, with F / r^2 given.
band_sums diurnal_terms(const station_geometry& g, const vec3& b, double f_over_r2) noexcept {
  return {f_over_r2 * b[2] * (b[0] * g.sin_lon - b[1] * g.cos_lon),
          f_over_r2 * b[2] * (b[0] * g.cos_lon + b[1] * g.sin_lon)};
}

// Semidiurnal terms of one body: F ((X^2 - Y^2) sin 2lon - 2 X Y cos 2lon) / r^2 and
// F ((X^2 - Y^2) cos 2lon + 2 X Y sin 2lon) / r^2, with F / r^2 given.
band_sums semidiurnal_terms(const station_geometry& g, const vec3& b, double f_over_r2) noexcept {
  const double cos2 = g.cos_lon * g.cos_lon - g.sin_lon * g.sin_lon;
  const double sin2 = 2.0 * g.sin_lon * g.cos_lon;
  const double xx_yy = b[0] * b[0] - b[1] * b[1];
  return {f_over_r2 * (xx_yy * sin2 - 2.0 * b[0] * b[1] * cos2),
          f_over_r2 * (xx_yy * cos2 + 2.0 * b[0] * b[1] * sin2)};
}

}  // namespace

step1_sums make_step1_sums(const station_geometry& g, const vec3& sun, const vec3& moon,
                           double sun_factor, double moon_factor) noexcept {
  // F / r^2 of each body, one division each.
  const double fs = sun_factor / squared_distance(sun);
  const double fm = moon_factor / squared_distance(moon);
  const auto ds = diurnal_terms(g, sun, fs);
  const auto dm = diurnal_terms(g, moon, fm);
  const auto ss = semidiurnal_terms(g, sun, fs);
  const auto sm = semidiurnal_terms(g, moon, fm);
  return {{ds.s + dm.s, ds.c + dm.c}, {ss.s + sm.s, ss.c + sm.c}};
}

local_triple out_of_phase_diurnal(const station_geometry& g, const step1_sums& sums) noexcept {
  const double cos_2phi = g.cos_phi * g.cos_phi - g.sin_phi * g.sin_phi;
  const double dr = -dhi_diurnal_3 * g.sin_phi * g.cos_phi * sums.diurnal.s;
  const double dn = -dli_diurnal_3 * cos_2phi * sums.diurnal.s;
  const double de = -dli_diurnal_3 * g.sin_phi * sums.diurnal.c;
  return {dr, dn, de};
}

local_triple out_of_phase_semidiurnal(const station_geometry& g, const step1_sums& sums) noexcept {
  const double dr = -dhi_semidiurnal_34 * (g.cos_phi * g.cos_phi) * sums.semidiurnal.s;
  const double dn = dli_semidiurnal_32 * g.sin_phi * g.cos_phi * sums.semidiurnal.s;
  const double de = -dli_semidiurnal_32 * g.cos_phi * sums.semidiurnal.c;
  return {dr, dn, de};
}

local_triple latitude_dependence_l1(const station_geometry& g, const step1_sums& sums) noexcept {
  const double sin_sq_phi = g.sin_phi * g.sin_phi;
  const double cos_2phi = g.cos_phi * g.cos_phi - sin_sq_phi;
  const double dn1 = -l1_diurnal * sin_sq_phi * sums.diurnal.c;
  const double de1 = l1_diurnal * g.sin_phi * cos_2phi * sums.diurnal.s;
  const double dn2 = -l1_semidiurnal_half * g.sin_phi * g.cos_phi * sums.semidiurnal.c;
  const double de2 = -l1_semidiurnal_half * sin_sq_phi * g.cos_phi * sums.semidiurnal.s;
  return {0.0, 3.0 * dn1 + 3.0 * dn2, 3.0 * de1 + 3.0 * de2};
}

vec3 out_of_phase_diurnal(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
                          double moon_factor) noexcept {
  const auto g = make_station_geometry(station);
  return local_to_ecef(
      g, out_of_phase_diurnal(g, make_step1_sums(g, sun, moon, sun_factor, moon_factor)));
}

vec3 out_of_phase_semidiurnal(const vec3& station, const vec3& sun, const vec3& moon,
                              double sun_factor, double moon_factor) noexcept {
  const auto g = make_station_geometry(station);
  return local_to_ecef(
      g, out_of_phase_semidiurnal(g, make_step1_sums(g, sun, moon, sun_factor, moon_factor)));
}

vec3 latitude_dependence_l1(const vec3& station, const vec3& sun, const vec3& moon,
                            double sun_factor, double moon_factor) noexcept {
  const auto g = make_station_geometry(station);
  return local_to_ecef(
      g, latitude_dependence_l1(g, make_step1_sums(g, sun, moon, sun_factor, moon_factor)));
}

local_triple step1_corrections(const station_geometry& g, const vec3& sun, const vec3& moon,
                               double sun_factor, double moon_factor) noexcept {
  const auto sums = make_step1_sums(g, sun, moon, sun_factor, moon_factor);
  return (out_of_phase_diurnal(g, sums) + out_of_phase_semidiurnal(g, sums)) +
         latitude_dependence_l1(g, sums);
}

}  // namespace orvadel::tide
