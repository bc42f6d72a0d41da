// Civil calendar, day numbers and offset seconds.
//
// Calendar rule: every year divisible by 4 is a leap year (no century rule), in both
// directions, so day numbers agree with the Gregorian calendar from 1 March 1900
// through 28 February 2100 and count one day differently outside that span.  Years
// before 1900 are refused.
#pragma once

#include <cstdint>
#include <optional>

#include "types.hpp"

namespace orvadel::time {

struct civil_date {
  std::int32_t year, month, day;
};

struct civil_time {
  std::int32_t year, month, day, hour, minute;
  double second;
};

inline constexpr std::int32_t first_accepted_year = 1900;

// Day number (MJD) of a civil date; month and day run on when out of range.  Nothing
// for a year before 1900.  The two products are truncated toward zero and the sum is
// formed exactly in 64 bits; a day number outside the 32-bit range saturates.
std::optional<std::int32_t> civil_to_mjd(std::int32_t year, std::int32_t month,
                                         std::int32_t day) noexcept;

// Civil date and time to a time pair; the fraction is not folded into the day.
std::optional<time_pair> civil_to_time_pair(std::int32_t year, std::int32_t month, std::int32_t day,
                                            std::int32_t hour, std::int32_t minute,
                                            double second) noexcept;

// Time pair to civil date and time: the date from mjd_day alone, the whole fraction
// read as the time of day, each field truncated toward zero.  Seconds are not rounded.
civil_time time_pair_to_civil(std::int32_t mjd_day, double day_fraction) noexcept;

// The time-of-day fields of time_pair_to_civil alone, from the fraction of the day.
struct time_of_day {
  std::int32_t hour, minute;
  double second;
};
time_of_day fraction_to_time_of_day(double day_fraction) noexcept;

// Seconds from 0h of reference_day to the civil instant; nothing before 1900.
std::optional<double> civil_to_offset_seconds(std::int32_t year, std::int32_t month,
                                              std::int32_t day, std::int32_t hour,
                                              std::int32_t minute, double second,
                                              std::int32_t reference_day) noexcept;

// Offset seconds from 0h of reference_day to a time pair: whole days toward minus
// infinity and a remainder in [0, 86400] (86400 only when a tiny
// negative remainder rounds up).  A non-finite offset keeps reference_day with
// a NaN fraction; a day beyond the 32-bit range saturates.
time_pair offset_seconds_to_time_pair(double offset_seconds, std::int32_t reference_day) noexcept;

// offset_seconds_to_time_pair followed by time_pair_to_civil.
civil_time offset_seconds_to_civil(double offset_seconds, std::int32_t reference_day) noexcept;

}  // namespace orvadel::time
