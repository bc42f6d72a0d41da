#include "time/calendar.hpp"

#include <cmath>

#include "constants.hpp"
#include "numeric.hpp"

namespace orvadel::time {

namespace {

// Offset from an MJD to the Julian day number of the same day: 2400000.5, plus 0.5 to
// reach noon.
constexpr std::int64_t mjd_to_julian_day_number = 2400001;

}  // namespace

std::optional<std::int32_t> civil_to_mjd(std::int32_t year, std::int32_t month,
                                         std::int32_t day) noexcept {
  if (year < first_accepted_year) return std::nullopt;  // tested on the year as passed
  // January and February count as months 13 and 14 of the year before.  The copies are
  // 64-bit so that month + 1 cannot overflow for any 32-bit month.
  std::int64_t y = year;
  std::int64_t m = month;
  if (month <= 2) {
    y = static_cast<std::int64_t>(year) - 1;
    m = static_cast<std::int64_t>(month) + 12;
  }
  // Both products fit 64 bits for any 32-bit field; only the day number saturates.
  const std::int64_t days_of_years = trunc_to_int64(365.25 * static_cast<double>(y));
  const std::int64_t days_of_months = trunc_to_int64(30.6001 * static_cast<double>(m + 1));
  return saturate_to_int32(days_of_years + days_of_months + day - 679019);
}

std::optional<time_pair> civil_to_time_pair(std::int32_t year, std::int32_t month, std::int32_t day,
                                            std::int32_t hour, std::int32_t minute,
                                            double second) noexcept {
  const auto mjd = civil_to_mjd(year, month, day);
  if (!mjd) return std::nullopt;
  // hour*3600 + minute*60 is an integer sum; in 64 bits it is exact for all 32-bit
  // fields, and so is its conversion to double.
  const std::int64_t whole =
      static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60;
  return time_pair{*mjd, (static_cast<double>(whole) + second) / seconds_per_day};
}

civil_time time_pair_to_civil(std::int32_t mjd_day, double day_fraction) noexcept {
  // 64-bit intermediates: J exceeds 32 bits for day numbers near INT32_MAX.
  const std::int64_t j = static_cast<std::int64_t>(mjd_day) + mjd_to_julian_day_number;
  const std::int64_t b = j + 1537;
  const std::int64_t c = trunc_to_int64((static_cast<double>(b) - 122.1) / 365.25);
  const std::int64_t d = b - trunc_to_int64(365.25 * static_cast<double>(c));
  const std::int64_t e = trunc_to_int64(static_cast<double>(d) / 30.6001);
  civil_time t{};
  const std::int64_t day = d - trunc_to_int64(30.6001 * static_cast<double>(e));
  const std::int64_t month = e - 1 - 12 * trunc_to_int64(static_cast<double>(e) / 14.0);
  const std::int64_t year = c - 4715 - trunc_to_int64(static_cast<double>(month + 7) / 10.0);
  t.day = saturate_to_int32(day);
  t.month = saturate_to_int32(month);
  t.year = saturate_to_int32(year);
  const time_of_day clock = fraction_to_time_of_day(day_fraction);
  t.hour = clock.hour;
  t.minute = clock.minute;
  t.second = clock.second;
  return t;
}

time_of_day fraction_to_time_of_day(double day_fraction) noexcept {
  time_of_day t{};
  const double h = day_fraction * 24.0;
  t.hour = trunc_to_int32(h);
  const double m = (h - t.hour) * 60.0;
  t.minute = trunc_to_int32(m);
  t.second = (m - t.minute) * 60.0;
  return t;
}

std::optional<double> civil_to_offset_seconds(std::int32_t year, std::int32_t month,
                                              std::int32_t day, std::int32_t hour,
                                              std::int32_t minute, double second,
                                              std::int32_t reference_day) noexcept {
  const auto mjd = civil_to_mjd(year, month, day);
  if (!mjd) return std::nullopt;
  // The day difference and the two products are exact in 64 bits; the four terms are
  // added from left to right in floating point.
  const std::int64_t days = static_cast<std::int64_t>(*mjd) - reference_day;
  return static_cast<double>(days) * seconds_per_day +
         static_cast<double>(static_cast<std::int64_t>(hour) * 3600) +
         static_cast<double>(static_cast<std::int64_t>(minute) * 60) + second;
}

time_pair offset_seconds_to_time_pair(double offset_seconds, std::int32_t reference_day) noexcept {
  if (!std::isfinite(offset_seconds)) {
    return time_pair{reference_day, std::numeric_limits<double>::quiet_NaN()};
  }
  // fmod is exact and keeps the sign of the dividend; a negative remainder is moved up
  // by one day.
  double r = std::fmod(offset_seconds, seconds_per_day);
  // A remainder of -tiny becomes exactly 86400: the instant then reads as 24:00 of the
  // day before, as the rule gives.
  if (r < 0.0) r += seconds_per_day;
  // offset - r is a whole number of days; rounding to the nearest whole guards against
  // its rounding for huge offsets, whose day lies outside the 32-bit range anyway.
  const double k = std::floor((offset_seconds - r) / seconds_per_day + 0.5);
  const double day = static_cast<double>(reference_day) + k;
  // day is whole: truncation saturates it at the ends of the 32-bit range.
  return time_pair{trunc_to_int32(day), r / seconds_per_day};
}

civil_time offset_seconds_to_civil(double offset_seconds, std::int32_t reference_day) noexcept {
  const time_pair t = offset_seconds_to_time_pair(offset_seconds, reference_day);
  return time_pair_to_civil(t.mjd_day, t.day_fraction);
}

}  // namespace orvadel::time
