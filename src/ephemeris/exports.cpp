// C entries of the sidereal angle, the Sun and the Moon.  Each re-stores the constant
// blocks and looks up its leap seconds through the reference day at offset
// 86400*day_fraction (not through mjd_day).
#include "blocks.hpp"
#include "constants.hpp"
#include "ephemeris/bodies.hpp"
#include "ephemeris/sidereal.hpp"
#include "time/leap_second_table.hpp"

namespace {

double leap_seconds_through_reference_day(double day_fraction) noexcept {
  return orvadel::time::gps_minus_utc_s(orvadel::time::builtin_leap_seconds,
                                        orvadel::abi::reference_day(),
                                        orvadel::seconds_per_day * day_fraction);
}

orvadel::ephemeris::sun_and_moon bodies_through_reference_day(std::int32_t mjd_day,
                                                              double day_fraction) noexcept {
  return orvadel::ephemeris::sun_and_moon_ecef(mjd_day, day_fraction,
                                               leap_seconds_through_reference_day(day_fraction));
}

}  // namespace

using orvadel::abi::store_vec3;

extern "C" {

ORVADEL_API void getghar_(const int32_t* mjd_day, const double* day_fraction,
                          double* sidereal_angle) ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
  *sidereal_angle = orvadel::ephemeris::sidereal_angle(
      *mjd_day, *day_fraction, leap_seconds_through_reference_day(*day_fraction));
}

// The Sun and the Moon come from the one core function that forms both.
ORVADEL_API void sunxyz_(const int32_t* mjd_day, const double* day_fraction,
                         double* sun) ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
  store_vec3(bodies_through_reference_day(*mjd_day, *day_fraction).sun, sun);
}

ORVADEL_API void moonxyz_(const int32_t* mjd_day, const double* day_fraction,
                          double* moon) ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
  store_vec3(bodies_through_reference_day(*mjd_day, *day_fraction).moon, moon);
}

}  // extern "C"
