// Frequency-dependence corrections of the solid-tide model of the IERS Conventions
// (2003), chapter 7, Tables 7.5a and 7.5b.
#include "tide/step2.hpp"

#include "constants.hpp"
#include "tide/displacement.hpp"

namespace orvadel::tide {

namespace {

using wide::w1;

// A correction in the station's frame (mm), turned into the Earth-fixed frame and then
// to metres.
vec3 millimetres_to_ecef(const station_terms& s,
                         const geodesy::lanes::local_lanes<w1>& mm) noexcept {
  const vec3 d = as_vec3(geodesy::lanes::local_to_ecef<w1>(s, mm));
  return {d[0] * metres_per_millimetre, d[1] * metres_per_millimetre, d[2] * metres_per_millimetre};
}

}  // namespace

fundamental_arguments step2_arguments(double hour_tt, double tide_centuries) noexcept {
  const auto a = lanes::step2_arguments(w1{hour_tt}, w1{tide_centuries});
  return {a.s_prime.v, a.tau.v, a.h.v, a.p.v, a.n_prime.v, a.ps.v};
}

vec3 frequency_correction_diurnal(const vec3& station, double hour_tt,
                                  double tide_centuries) noexcept {
  const auto w = lanes::step2_sums<true>(w1{hour_tt}, w1{tide_centuries});
  const station_terms s = station_terms_inline(station);
  return millimetres_to_ecef(
      s, lanes::frequency_diurnal_mm(s, w.diurnal_radial, w.diurnal_transverse));
}

vec3 frequency_correction_long_period(const vec3& station, double tide_centuries) noexcept {
  // tau is not used in this band.
  const auto w = lanes::step2_sums<false>(w1{0.0}, w1{tide_centuries});
  const station_terms s = station_terms_inline(station);
  return millimetres_to_ecef(s,
                             lanes::frequency_long_period_mm(s, w.long_radial, w.long_transverse));
}

}  // namespace orvadel::tide
