// C entries of the tide model.  Pure: they touch no block.  Every input is copied
// before the output is written, so an output may alias an input.
#include "blocks.hpp"
#include "tide/displacement.hpp"
#include "tide/step1.hpp"
#include "tide/step2.hpp"

namespace {

orvadel::vec3 load(const double* v) noexcept { return {v[0], v[1], v[2]}; }

void store(const orvadel::vec3& v, double* out) noexcept {
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
}

}  // namespace

extern "C" {

ORVADEL_API void st1idiu_(const double* station, const double* sun, const double* moon,
                          const double* sun_factor, const double* moon_factor,
                          double* correction) ORVADEL_NOEXCEPT {
  store(orvadel::tide::out_of_phase_diurnal(load(station), load(sun), load(moon), *sun_factor,
                                            *moon_factor),
        correction);
}

ORVADEL_API void st1isem_(const double* station, const double* sun, const double* moon,
                          const double* sun_factor, const double* moon_factor,
                          double* correction) ORVADEL_NOEXCEPT {
  store(orvadel::tide::out_of_phase_semidiurnal(load(station), load(sun), load(moon),
                                                *sun_factor, *moon_factor),
        correction);
}

ORVADEL_API void st1l1_(const double* station, const double* sun, const double* moon,
                        const double* sun_factor, const double* moon_factor,
                        double* correction) ORVADEL_NOEXCEPT {
  store(orvadel::tide::latitude_dependence_l1(load(station), load(sun), load(moon),
                                              *sun_factor, *moon_factor),
        correction);
}

ORVADEL_API void step2diu_(const double* station, const double* hour_tt,
                           const double* tide_centuries, double* correction) ORVADEL_NOEXCEPT {
  store(orvadel::tide::frequency_correction_diurnal(load(station), *hour_tt, *tide_centuries),
        correction);
}

ORVADEL_API void step2lon_(const double* station, const double* /*hour_tt: not read*/,
                           const double* tide_centuries, double* correction) ORVADEL_NOEXCEPT {
  store(orvadel::tide::frequency_correction_long_period(load(station), *tide_centuries),
        correction);
}

ORVADEL_API void detide_(const double* station, const int32_t* mjd_day,
                         const double* day_fraction, const double* sun, const double* moon,
                         double* displacement) ORVADEL_NOEXCEPT {
  store(orvadel::tide::tide_displacement(load(station), *mjd_day, *day_fraction, load(sun),
                                         load(moon)),
        displacement);
}

}  // extern "C"
