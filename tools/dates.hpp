// Calendar dates and instants on the command line: ISO 8601 text on the Gregorian
// calendar, GPS time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvadel::cli {

struct date {
  std::int32_t year, month, day;
};

// An instant: a date and the time of day, GPS time.
struct date_time {
  date day;
  std::int32_t hour, minute;
  double second;  // 0 <= second < 60
};

// The span the tool accepts: from the GPS epoch, 6 January 1980, through 28 February
// 2100, the last day on which the library's day numbers (every fourth year a leap year)
// agree with the Gregorian calendar.
inline constexpr date first_date{1980, 1, 6};
inline constexpr date last_date{2100, 2, 28};

bool is_leap_year(std::int32_t year) noexcept;  // Gregorian rule
std::int32_t days_in_month(std::int32_t year, std::int32_t month) noexcept;

// Modified Julian Date of a date (MJD 51544 is 2000-01-01), and back, by the library's
// calendar: Gregorian from 1900-03-01 through 2100-02-28, so within the accepted span.
std::int32_t mjd_of(const date& d) noexcept;
date date_of_mjd(std::int32_t mjd) noexcept;

// YYYY-MM-DD, e.g. "2009-04-13".
std::string format_date(const date& d);

// YYYY-MM-DD, a real Gregorian date within first_date..last_date; anything else throws
// input_error, its message led by context ("--from") when that is not empty.
date parse_date(std::string_view text, std::string_view context);

// YYYY-MM-DDTHH:MM[:SS[.fff...]], with a space allowed in place of the T; hours 0 to 23,
// minutes and seconds 0 to 59 (GPS time has no leap seconds).  Throws input_error.
date_time parse_date_time(std::string_view text);

}  // namespace orvadel::cli
