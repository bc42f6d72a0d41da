// C entries of the tide model.  Pure: they touch no block.  Every input is copied
// before the output is written, so an output may alias an input.
#include "blocks.hpp"
#include "tide/displacement.hpp"
#include "tide/step1.hpp"
#include "tide/step2.hpp"

using orvadel::abi::load_vec3;
using orvadel::abi::store_vec3;

extern "C" {

// The caller supplies the scale factors of the Sun and the Moon; they are not derived from the
// positions here. The factor pointers must be valid, since they are dereferenced directly.
ORVADEL_API void st1idiu_(const double* station, const double* sun, const double* moon,
                          const double* sun_factor, const double* moon_factor,
                          double* correction) ORVADEL_NOEXCEPT {
  store_vec3(orvadel::tide::out_of_phase_diurnal(load_vec3(station), load_vec3(sun),
                                                 load_vec3(moon), *sun_factor, *moon_factor),
             correction);
}

ORVADEL_API void st1isem_(const double* station, const double* sun, const double* moon,
                          const double* sun_factor, const double* moon_factor,
                          double* correction) ORVADEL_NOEXCEPT {
  // Uses the same step-1 sums as st1idiu_; just the correction formed from them differs.
  store_vec3(orvadel::tide::out_of_phase_semidiurnal(load_vec3(station), load_vec3(sun),
                                                     load_vec3(moon), *sun_factor, *moon_factor),
             correction);
}

ORVADEL_API void st1l1_(const double* station, const double* sun, const double* moon,
                        const double* sun_factor, const double* moon_factor,
                        double* correction) ORVADEL_NOEXCEPT {
  // One call covers the l(1) term of both the diurnal and the semidiurnal band.
  store_vec3(orvadel::tide::latitude_dependence_l1(load_vec3(station), load_vec3(sun),
                                                   load_vec3(moon), *sun_factor, *moon_factor),
             correction);
}

// Both time arguments are in TT. Centuries count from MJD 51544.0, so noon of that day is hour 12
// and 0.5 / 36525, about 0.0000137 centuries.
ORVADEL_API void step2diu_(const double* station, const double* hour_tt,
                           const double* tide_centuries, double* correction) ORVADEL_NOEXCEPT {
  store_vec3(
      orvadel::tide::frequency_correction_diurnal(load_vec3(station), *hour_tt, *tide_centuries),
      correction);
}

// The hour pointer is never dereferenced: this band does not use tau, and its sums run with hour
// 0.
ORVADEL_API void step2lon_(const double* station, const double* /*hour_tt: not read*/,
                           const double* tide_centuries, double* correction) ORVADEL_NOEXCEPT {
  store_vec3(orvadel::tide::frequency_correction_long_period(load_vec3(station), *tide_centuries),
             correction);
}

// Takes a GPS time pair instead of TT arguments, and no scale factors: the bodies' terms are
// formed from their positions, which must belong to that same instant.
ORVADEL_API void detide_(const double* station, const int32_t* mjd_day, const double* day_fraction,
                         const double* sun, const double* moon,
                         double* displacement) ORVADEL_NOEXCEPT {
  store_vec3(orvadel::tide::tide_displacement(load_vec3(station), *mjd_day, *day_fraction,
                                              load_vec3(sun), load_vec3(moon)),
             displacement);
}

}  // extern "C"
