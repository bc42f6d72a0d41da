/*
 * Runs the lane templates with a single lane for the scalar time argument and sidereal angle, and
 * holds the out-of-line reduction that sidereal_lanes calls for lanes its single fold cannot
 * settle.
 */
#include "ephemeris/sidereal.hpp"

#include <cstdint>
#include <limits>

#include "constants.hpp"
#include "ephemeris/sidereal_lanes.hpp"
#include "numeric.hpp"
#include "phasor_wide.hpp"
#include "time/tide_time_lanes.hpp"

namespace orvadel::ephemeris {

using wide::w1;

double centuries_tt(std::int32_t mjd_day, double day_fraction) noexcept {
  return time::lanes::centuries_tt(w1{static_cast<double>(mjd_day)}, w1{day_fraction}).v;
}

double sidereal_angle(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept {
  return lanes::sidereal_lanes(w1{static_cast<double>(mjd_day)}, w1{day_fraction}, w1{leap_seconds})
      .v;
}

namespace lanes {

double sidereal_reduce_outline(double theta_deg) noexcept {
  if (theta_deg != theta_deg) return theta_deg;  // NaN passes through unchanged
  const auto turns = trunc_to_int32_checked(theta_deg / 360.0);
  if (!turns) return std::numeric_limits<double>::quiet_NaN();
  // Truncated turns keep the sign of the angle: -725 degrees has -2 turns and leaves -5, which the
  // second loop lifts by 2 pi.
  double x = radians_by_division(theta_deg - 360.0 * *turns);
  while (x > two_pi) x -= two_pi;
  while (x < 0.0) x += two_pi;
  return x;
}

}  // namespace lanes

}  // namespace orvadel::ephemeris
