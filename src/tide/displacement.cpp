/*
 * Puts plain doubles into one-lane values, runs the lane templates on them and unwraps the
 * results. A displacement comes either from station and instant terms formed beforehand, which
 * lets a caller reuse one set against many of the other, or in one call from raw positions and
 * time; both routes end in lanes::tide_of.
 */
#include "tide/displacement.hpp"

namespace orvadel::tide {

using wide::w1;

tide_time make_tide_time(std::int32_t mjd_day, double day_fraction) noexcept {
  const auto t = time::lanes::tide_time_at(w1{static_cast<double>(mjd_day)}, w1{day_fraction});
  // Filled by position: all three fields are doubles, so a changed order in tide_time would still
  // compile.
  return {t.mjd_tt.v, t.centuries.v, t.hour.v};
}

body_at make_body(const vec3& p, double mass_ratio_times_radius) noexcept {
  return lanes::detail::make_body(w1{p[0]}, w1{p[1]}, w1{p[2]}, mass_ratio_times_radius);
}

degree2_numbers degree2_love_shida(double cos_phi) noexcept {
  // At the equator cos_phi = 1 gives P2 = -0.5, so h2 = 0.6081 and l2 = 0.0846; at a pole P2 = 1
  // gives 0.6072 and 0.0849.
  const auto n = lanes::degree2_love_shida(w1{cos_phi});
  return {n.h2.v, n.l2.v};
}

// The inlined form passes mean_tide as false, so perm_x, perm_y and perm_z come out zero here.
station_terms make_station_terms(const vec3& p) noexcept { return station_terms_inline(p); }

vec3 degree23_displacement(const vec3& station, const body_at& sun, const body_at& moon) noexcept {
  return as_vec3(lanes::degree23(station_terms_inline(station), sun, moon));
}

__attribute__((flatten)) instant_terms make_instant_terms(std::int32_t mjd_day, double day_fraction,
                                                          const vec3& sun,
                                                          const vec3& moon) noexcept {
  return lanes::instant_with_bodies(w1{static_cast<double>(mjd_day)}, w1{day_fraction}, w1{sun[0]},
                                    w1{sun[1]}, w1{sun[2]}, w1{moon[0]}, w1{moon[1]}, w1{moon[2]});
}

__attribute__((flatten)) vec3 tide_displacement(const station_terms& s,
                                                const instant_terms& i) noexcept {
  return as_vec3(lanes::tide_of(s, i));
}

// One function of its own, so that only the parts of the station that the displacement
// uses are formed.
__attribute__((flatten)) vec3 tide_displacement(const vec3& station, std::int32_t mjd_day,
                                                double day_fraction, const vec3& sun,
                                                const vec3& moon) noexcept {
  instant_terms t;
  // Fills t in place, so it has to run before tide_of reads t.
  lanes::terms_from_bodies(t, w1{static_cast<double>(mjd_day)}, w1{day_fraction}, w1{sun[0]},
                           w1{sun[1]}, w1{sun[2]}, w1{moon[0]}, w1{moon[1]}, w1{moon[2]});
  return as_vec3(lanes::tide_of(station_terms_inline(station), t));
}

}  // namespace orvadel::tide
