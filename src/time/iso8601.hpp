// Instants written in ISO 8601: a date, or a date and a time of day, on a time scale.
//
//   YYYY-MM-DD                        0h of that day
//   YYYY-MM-DDThh:mm[:ss[.f...]]      a space may stand for the T, a comma for the point
//   ...[Z | +hh:mm | -hh:mm | +hhmm]  a zone, on the UTC scale alone: the instant is
//                                     moved to UTC by the offset
//
// A Gregorian date of the years 1972 through 2099.  The hour runs 00 to 23; 24:00
// (24:00:00, with zero decimals) is the day's end, read as 0h of the next day, so that
// on a UTC day ending with a leap second it lies after 23:59:60.  Second 60 is taken on
// the UTC scale at 23:59 UTC (after the zone's offset), on a day that ends with a leap
// second of the table given; a day that ends with a negative leap second has no second
// 59 at 23:59 UTC (its 23:59:58 is followed by 24:00).  The seconds of the day are the exact
// decimal the text writes, hour * 3600 + minute * 60 + second, rounded once to the nearest double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "time/calendar.hpp"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::time {

enum class iso_fault {
  none,
  shape,           // not of the forms above
  month,           // a month outside 01 to 12
  day,             // a day beyond its month (month_days holds the month's days)
  year,            // a date outside the years 1972 to 2099
  hour,            // an hour beyond 23 other than 24:00 exactly
  minute,          // a minute beyond 59
  second,          // a second beyond 59 where no leap second can be: off UTC, or not at 23:59
  zone,            // a zone offset beyond 23:59
  zone_scale,      // a zone on a scale other than UTC
  not_leap_day,    // 23:59:60 on a UTC day that does not end with a leap second
  no_such_second,  // 23:59:59 on a UTC day that ends with a negative leap second
  too_long,        // more decimals of the second than max_decimals
};

// Decimals of the second read: enough for the exact reading of any double of seconds.
inline constexpr std::size_t max_decimals = 100;

struct iso_result {
  iso_fault fault = iso_fault::none;
  std::int32_t mjd = 0;         // the instant on the scale: day number and seconds of that day,
  double seconds = 0.0;         // in [0, 86400), up to 86401 within a UTC leap second
  bool date_only = false;       // the text was a date alone
  civil_date date{};            // the date as written (from fault::month on)
  std::int32_t month_days = 0;  // the days of that month (fault::day)
};

// Reads text on scale.  table: the leap seconds that say which UTC days may hold
// 23:59:60; NULL takes any UTC day to (the engine's checks still apply later).
iso_result parse_iso8601(std::string_view text, time_scale scale,
                         const utc_leap_table* table) noexcept;

}  // namespace orvadel::time
