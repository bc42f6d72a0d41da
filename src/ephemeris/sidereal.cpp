#include "ephemeris/sidereal.hpp"

#include <cstdint>
#include <limits>

#include "constants.hpp"
#include "numeric.hpp"

namespace orvadel::ephemeris {

double centuries_tt(std::int32_t mjd_day, double day_fraction) noexcept {
  const double s = seconds_per_day * day_fraction;
  return (static_cast<double>(mjd_day) + (s + tt_minus_gps_s) / seconds_per_day + 2400000.5 -
          2451545.0) /
         days_per_julian_century;
}

double sidereal_angle(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept {
  const double s = seconds_per_day * day_fraction;
  // Days of UTC since J2000.0 (MJD 51544.5); the day difference is exact in 64 bits.
  const double d = static_cast<double>(static_cast<std::int64_t>(mjd_day) - 51544) +
                   ((s - leap_seconds) / seconds_per_day - 0.5);
  // Constant and linear terms of the IAU 1982 expression for GMST, in degrees.
  const double theta_deg = 280.46061837504 + 360.9856473662862 * d;
  if (theta_deg != theta_deg) return theta_deg;  // NaN passes through unchanged
  const auto turns = trunc_to_int32_checked(theta_deg / 360.0);
  if (!turns) return std::numeric_limits<double>::quiet_NaN();
  double x = radians_by_division(theta_deg - 360.0 * *turns);
  // Into [0, 2*pi]; neither end is folded onto the other.
  while (x > two_pi) x -= two_pi;
  while (x < 0.0) x += two_pi;
  return x;
}

}  // namespace orvadel::ephemeris
