// GPS - UTC from a leap-second table, and the GPS, UTC and TT scales.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvadel::time {

// GPS - UTC becomes gps_minus_utc_s on the day after after_day.
struct leap_step {
  std::int32_t after_day;
  double gps_minus_utc_s;
};

// Steps in ascending order of after_day, valid for GPS days first_day..last_day
// (inclusive); GPS - UTC is 0 before the first step.  The command-line tool builds one
// from a leap-second list; the library uses builtin_leap_seconds.
struct leap_second_table {
  const leap_step* steps;
  std::size_t count;
  std::int32_t first_day;
  std::int32_t last_day;
};

// The GPS day in which offset_seconds (from 0h of reference_day) falls: the day that
// stepping one day at a time would reach, found by an exact floor division.  A NaN
// offset stays on reference_day (it passes no stepping test); an infinite offset, or a
// day beyond the 32-bit range, gives nothing.
std::optional<std::int32_t> gps_day_of_offset(std::int32_t reference_day,
                                              double offset_seconds) noexcept;

// GPS - UTC in seconds for the GPS day of the offset; a quiet NaN outside the table's
// span or where gps_day_of_offset gives nothing.
double gps_minus_utc_s(const leap_second_table& table, std::int32_t reference_day,
                       double offset_seconds) noexcept;

// GPS - UTC on a given GPS day; a quiet NaN outside the table's span.
double gps_minus_utc_on_day_s(const leap_second_table& table, std::int32_t gps_day) noexcept;

// UTC seconds on the same base as offset_seconds; NaN where GPS - UTC is NaN.
double gps_to_utc_s(const leap_second_table& table, std::int32_t reference_day,
                    double offset_seconds) noexcept;

// TT seconds of a GPS instant on any base.
double gps_to_tt_s(double gps_seconds) noexcept;

}  // namespace orvadel::time
