// Instants written as text: ISO 8601 dates and times on a time scale, and the two counts
// that GNSS receivers and Unix systems write.
//
//   YYYY-MM-DD                        0h of that day
//   YYYY-MM-DDThh:mm[:ss[.f...]]      a space may stand for the T, a comma for the point
//   ...[Z | +hh:mm | -hh:mm | +hhmm]  a zone, on the UTC scale alone: the instant is
//                                     moved to UTC by the offset
//   @SECONDS[.f...]                   Unix time: seconds since 1970-01-01 0h UTC in days
//                                     of 86400 s, on the UTC scale alone (it has no
//                                     reading for 23:59:60, as Unix time has none)
//   WEEK:SECONDS[.f...]               a GPS week (the full count from 1980-01-06, not
//                                     modulo 1024, in three digits at least: 012 for
//                                     week 12) and the seconds of that week, below
//                                     604800, on the GPS scale alone
//
// A Gregorian date of the years 1972 through 2099; for a count, the day it falls on.  The
// hour runs 00 to 23; 24:00 (24:00:00, with zero decimals) is the day's end, read as 0h
// of the next day, so that on a UTC day ending with a leap second it lies after
// 23:59:60.  Second 60 is taken on the UTC scale at 23:59 UTC (after the zone's offset),
// on a day that ends with a leap second of the table given; a day that ends with a
// negative leap second has no second 59 at 23:59 UTC (its 23:59:58 is followed by
// 24:00).  The seconds of the day are the exact decimal the text writes (hour * 3600 +
// minute * 60 + second, or the count's remainder of whole days), rounded once to the
// nearest double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "time/calendar.hpp"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::time {

// 1980-01-06, the first day of GPS week 0.
inline constexpr std::int32_t gps_week_zero_mjd = 44244;
inline constexpr std::int32_t seconds_per_week = 604800;

// The forms above; each but the first is on one scale alone.
enum class iso_form {
  calendar,      // a date, or a date and time without a zone: on any scale
  zoned,         // a date and time with a zone: UTC
  unix_seconds,  // @SECONDS: UTC
  gps_week,      // WEEK:SECONDS: GPS
};

enum class iso_fault {
  none,
  shape,           // not of the forms above
  month,           // a month outside 01 to 12
  day,             // a day beyond its month (month_days holds the month's days)
  year,            // a day outside the years 1972 to 2099 (date holds it, when it has one)
  hour,            // an hour beyond 23 other than 24:00 exactly
  minute,          // a minute beyond 59
  second,          // a second beyond 59 where no leap second can be: off UTC, or not at 23:59
  week_second,     // a second of the week at or beyond 604800
  zone,            // a zone offset beyond 23:59
  form_scale,      // a form of one scale (form) read on another
  not_leap_day,    // 23:59:60 on a UTC day that does not end with a leap second
  no_such_second,  // 23:59:59 on a UTC day that ends with a negative leap second
  too_long,        // more decimals of the second than max_decimals
};

// Decimals of the second read: enough for the exact reading of any double of seconds.
inline constexpr std::size_t max_decimals = 100;

struct iso_result {
  iso_fault fault = iso_fault::none;
  iso_form form = iso_form::calendar;  // from fault::month on
  std::int32_t mjd = 0;                // the instant on the scale: day number and seconds
  double seconds = 0.0;                // of that day, in [0, 86400), up to 86401 within a
                                       // UTC leap second
  bool date_only = false;              // the text was a date alone
  civil_date date{};            // the date as written, or the count's (from fault::month on; year 0
                                // for a count whose day lies beyond the Gregorian calendar's span)
  std::int32_t month_days = 0;  // the days of that month (fault::day)
};

// The scale that the form of text names, by its shape alone: UTC for a zone or a Unix
// time, GPS for a GPS week; nothing for a form on any scale or text of no form.
std::optional<time_scale> form_scale(std::string_view text) noexcept;

// Reads text on scale.  table: the leap seconds that say which UTC days may hold
// 23:59:60 (or lack 23:59:59); NULL takes any UTC day to (the engine's checks still
// apply later).
iso_result parse_iso8601(std::string_view text, time_scale scale,
                         const utc_leap_table* table) noexcept;

}  // namespace orvadel::time
