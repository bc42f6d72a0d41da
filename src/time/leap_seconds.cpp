#include "time/leap_seconds.hpp"

#include <cmath>
#include <limits>

#include "constants.hpp"
#include "numeric.hpp"

namespace orvadel::time {

std::optional<std::int32_t> gps_day_of_offset(std::int32_t reference_day,
                                              double offset_seconds) noexcept {
  // Within the reference day itself, as every sample of a daily series but the last.
  if (offset_seconds >= 0.0 && offset_seconds < seconds_per_day) return reference_day;
  if (std::isnan(offset_seconds)) return reference_day;
  if (std::isinf(offset_seconds)) return std::nullopt;
  // Stepping subtracts 86400 exactly until the rest lies in [0, 86400), so the day count
  // is floor(offset / 86400) taken exactly.  The quotient can round up across a
  // boundary (an offset a hair below n days divides to n); q * 86400 is exact for every
  // q that matters (|q| < 2^36), so one comparison each way corrects it.
  double q = std::floor(offset_seconds / seconds_per_day);
  if (std::fabs(q) < 68719476736.0) {
    if (q * seconds_per_day > offset_seconds) {
      q -= 1.0;
    } else if ((q + 1.0) * seconds_per_day <= offset_seconds) {
      q += 1.0;
    }
  }
  // A whole number of days: nothing when it lies beyond the 32-bit range.
  return trunc_to_int32_checked(static_cast<double>(reference_day) + q);
}

double gps_minus_utc_on_day_s(const leap_second_table& table, std::int32_t gps_day) noexcept {
  if (gps_day < table.first_day || gps_day > table.last_day) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  for (std::size_t i = table.count; i-- > 0;) {  // from the latest threshold down
    if (gps_day > table.steps[i].after_day) return table.steps[i].gps_minus_utc_s;
  }
  return 0.0;
}

double gps_minus_utc_s(const leap_second_table& table, std::int32_t reference_day,
                       double offset_seconds) noexcept {
  const auto day = gps_day_of_offset(reference_day, offset_seconds);
  if (!day) return std::numeric_limits<double>::quiet_NaN();
  return gps_minus_utc_on_day_s(table, *day);
}

double gps_to_utc_s(const leap_second_table& table, std::int32_t reference_day,
                    double offset_seconds) noexcept {
  return offset_seconds - gps_minus_utc_s(table, reference_day, offset_seconds);
}

double gps_to_tt_s(double gps_seconds) noexcept { return gps_seconds + tt_minus_gps_s; }

}  // namespace orvadel::time
