// Dates of the Gregorian calendar and their day numbers, over the span where the core's
// calendar (calendar.hpp, every fourth year a leap year) is the Gregorian one.
#pragma once

#include <cstdint>
#include <optional>

#include "time/calendar.hpp"

namespace orvadel::time {

// 1900-03-01 through 2100-02-28: no century year without a leap day lies between.
inline constexpr std::int32_t gregorian_first_mjd = 15079;
inline constexpr std::int32_t gregorian_last_mjd = 88127;
inline constexpr civil_date gregorian_first_date = {1900, 3, 1};
inline constexpr civil_date gregorian_last_date = {2100, 2, 28};

// The years whose dates an instant may be written with: from the first year of UTC with
// leap seconds (no instant before 1972-01-01 0h UTC has an offset from TAI) through 2099.
inline constexpr std::int32_t first_instant_year = 1972;
inline constexpr std::int32_t last_instant_year = 2099;

// The Gregorian leap-year rule, for any year.
constexpr bool is_gregorian_leap_year(std::int32_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of a month (1 to 12) of the Gregorian calendar.
constexpr std::int32_t days_in_month(std::int32_t year, std::int32_t month) noexcept {
  constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_gregorian_leap_year(year) ? 29 : days[month - 1];
}

// Whether year, month and day name a day of the Gregorian calendar (any year).
constexpr bool is_gregorian_date(std::int32_t year, std::int32_t month, std::int32_t day) noexcept {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// The day number (MJD) of a Gregorian date from 1900-03-01 through 2100-02-28, by
// civil_to_mjd; nothing for any other date or for fields that name no date.
std::optional<std::int32_t> gregorian_to_mjd(std::int32_t year, std::int32_t month,
                                             std::int32_t day) noexcept;

// The Gregorian date of a day number from 15079 through 88127, by time_pair_to_civil;
// nothing for any other day.
std::optional<civil_date> mjd_to_gregorian(std::int32_t mjd) noexcept;

}  // namespace orvadel::time
