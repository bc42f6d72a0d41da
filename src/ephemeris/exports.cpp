// C entries of the sidereal angle, the Sun and the Moon.  Each re-stores the constant
// blocks and looks up its leap seconds through the reference day at offset
// 86400*day_fraction (not through mjd_day).
#include "blocks.hpp"
#include "constants.hpp"
#include "ephemeris/moon.hpp"
#include "ephemeris/sidereal.hpp"
#include "ephemeris/sun.hpp"
#include "time/leap_second_table.hpp"

namespace {

double leap_seconds_through_reference_day(double day_fraction) noexcept {
  return orvadel::time::gps_minus_utc_s(orvadel::time::builtin_leap_seconds,
                                        orvadel::abi::reference_day(),
                                        orvadel::seconds_per_day * day_fraction);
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

ORVADEL_API void sunxyz_(const int32_t* mjd_day, const double* day_fraction,
                         double* sun) ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
  store_vec3(orvadel::ephemeris::sun_position_ecef(
                 *mjd_day, *day_fraction, leap_seconds_through_reference_day(*day_fraction)),
             sun);
}

ORVADEL_API void moonxyz_(const int32_t* mjd_day, const double* day_fraction,
                          double* moon) ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
  // The sidereal angle comes from getghar_, which stores the blocks once more.
  double theta;
  getghar_(mjd_day, day_fraction, &theta);
  store_vec3(orvadel::ephemeris::equatorial_to_ecef(
                 orvadel::ephemeris::moon_position_equatorial(
                     orvadel::ephemeris::centuries_tt(*mjd_day, *day_fraction)),
                 theta),
             moon);
}

}  // extern "C"
