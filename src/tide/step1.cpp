// Step-1 corrections of the IERS Conventions (2003), chapter 7, section 7.1.2: the
// contributions of the transverse term l(1) in the diurnal and semidiurnal bands, and
// the out-of-phase response of both bands to the degree-2 tides (mantle anelasticity).
#include "tide/step1.hpp"

#include "tide/displacement.hpp"

namespace orvadel::tide {

namespace {

using wide::w1;

// A body with its given degree-2 scale factor, as the step-1 sums take it.
lanes::body_lanes<w1> step1_body(const vec3& p, double factor) noexcept {
  lanes::body_lanes<w1> b{};
  b.x = {p[0]};
  b.y = {p[1]};
  b.z = {p[2]};
  lanes::detail::set_step1_factors(b, w1{factor});
  return b;
}

// One correction in the station's frame, turned into the Earth-fixed frame.
template <class Correction>
vec3 step1_correction(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
                      double moon_factor, Correction correction) noexcept {
  const station_terms s = station_terms_inline(station);
  const auto sums =
      lanes::step1_sums(s, step1_body(sun, sun_factor), step1_body(moon, moon_factor));
  return as_vec3(geodesy::lanes::local_to_ecef<w1>(s, correction(s, sums)));
}

}  // namespace

vec3 out_of_phase_diurnal(const vec3& station, const vec3& sun, const vec3& moon, double sun_factor,
                          double moon_factor) noexcept {
  return step1_correction(
      station, sun, moon, sun_factor, moon_factor,
      [](const auto& s, const auto& q) { return lanes::out_of_phase_diurnal(s, q); });
}

vec3 out_of_phase_semidiurnal(const vec3& station, const vec3& sun, const vec3& moon,
                              double sun_factor, double moon_factor) noexcept {
  return step1_correction(
      station, sun, moon, sun_factor, moon_factor,
      [](const auto& s, const auto& q) { return lanes::out_of_phase_semidiurnal(s, q); });
}

vec3 latitude_dependence_l1(const vec3& station, const vec3& sun, const vec3& moon,
                            double sun_factor, double moon_factor) noexcept {
  return step1_correction(
      station, sun, moon, sun_factor, moon_factor,
      [](const auto& s, const auto& q) { return lanes::latitude_dependence_l1(s, q); });
}

}  // namespace orvadel::tide
