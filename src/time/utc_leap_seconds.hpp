// UTC leap seconds and the instant on the GPS scale of a time given on the UTC, GPS,
// TAI or TT scale.
//
// Scales.  TAI - UTC is a whole number of seconds from 1972-01-01 0h UTC on (10 s then),
// changed by a leap second at the end of a UTC day: on a day that ends with a positive
// leap second the last minute has 61 seconds (23:59:60 is a valid UTC second), on a day
// that ends with a negative one it has 59.  GPS time is TAI - 19 s (GPS and UTC agreed
// at 1980-01-06 0h), TT is TAI + 32.184 s, so TT - GPS is 51.184 s.
//
// An instant is a day number (MJD) and seconds of that day, kept apart so that no
// precision goes into a large count of seconds.  Seconds of a UTC day are read as a
// clock shows them, hour * 3600 + minute * 60 + second: 23:59:60.5 is 86400.5.
//
// Nothing here allocates, throws or keeps state: a table is a plain value, and every
// function may run on any number of threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "constants.hpp"

namespace orvadel::time {

// TAI - UTC from 0h UTC of day mjd on, until the next entry.
struct utc_leap_entry {
  std::int32_t mjd;              // UTC day number (MJD) from which the offset holds
  std::int32_t tai_minus_utc_s;  // TAI - UTC, whole seconds
};

// The UTC era and its first offset, which every table begins with.
inline constexpr std::int32_t utc_leap_first_mjd = 41317;  // 1972-01-01
inline constexpr std::int32_t utc_leap_first_offset_s = 10;
// TAI - GPS, fixed when GPS time was set to UTC on 1980-01-06.
inline constexpr std::int32_t tai_minus_gps_s = 19;
// Room for the entries of a table: 28 from 1972 through 2017, one a year through 2099
// would still fit twice over.
inline constexpr std::size_t utc_leap_capacity = 256;

// A table of TAI - UTC.  A valid table (see check_utc_leap_table) has 1 to
// utc_leap_capacity entries, the first {utc_leap_first_mjd, utc_leap_first_offset_s},
// the days strictly increasing, each offset one second above or below the one before,
// and an expiry no earlier than the last entry's day.  The entries past count are
// unused.  The built-in table (utc_leap_seconds_table.hpp) and the tables of the
// leap-second list parser are valid.
struct utc_leap_table {
  std::array<utc_leap_entry, utc_leap_capacity> entries{};
  std::size_t count = 0;
  // UTC day (MJD) at whose 0h the table stops being known to hold: a leap second
  // announced after the table was made can take effect from then on.
  std::int32_t expiry_mjd = 0;
  // Whether the expiry was stated by the table's source.  A leap-second list without an
  // expiry line is known to hold only through its last entry, so it expires then.
  bool expiry_stated = false;
  // UTC day (MJD) on which the table was last updated, when its source says.
  std::optional<std::int32_t> update_mjd;
};

// The faults of check_utc_leap_table, ok for a valid table.
enum class utc_leap_table_fault {
  ok,
  no_entries,           // count is 0, or beyond utc_leap_capacity
  wrong_first_entry,    // not {1972-01-01, 10 s}
  days_not_increasing,  // an entry's day does not come after the one before
  step_not_one_second,  // TAI - UTC changes by other than +1 s or -1 s
  expiry_before_last,   // the expiry precedes the last entry's day
};

// Checks a table against the rules above; the conversions below assume them.
constexpr utc_leap_table_fault check_utc_leap_table(const utc_leap_table& table) noexcept {
  if (table.count == 0 || table.count > utc_leap_capacity) return utc_leap_table_fault::no_entries;
  const utc_leap_entry& first = table.entries[0];
  if (first.mjd != utc_leap_first_mjd || first.tai_minus_utc_s != utc_leap_first_offset_s) {
    return utc_leap_table_fault::wrong_first_entry;
  }
  for (std::size_t i = 1; i < table.count; ++i) {
    const utc_leap_entry& before = table.entries[i - 1];
    const utc_leap_entry& e = table.entries[i];
    if (e.mjd <= before.mjd) return utc_leap_table_fault::days_not_increasing;
    const std::int64_t step = std::int64_t{e.tai_minus_utc_s} - before.tai_minus_utc_s;
    if (step != 1 && step != -1) return utc_leap_table_fault::step_not_one_second;
  }
  if (table.expiry_mjd < table.entries[table.count - 1].mjd) {
    return utc_leap_table_fault::expiry_before_last;
  }
  return utc_leap_table_fault::ok;
}

// TAI - UTC in seconds in force during UTC day mjd (from its 0h to its end; a leap
// second at the end of the day still counts with the day).  Nothing before 1972-01-01
// or for an empty table.  Past the expiry the last offset is given.
std::optional<std::int32_t> tai_minus_utc_on_utc_day_s(const utc_leap_table& table,
                                                       std::int32_t mjd) noexcept;

// Length of UTC day mjd in seconds: 86400, 86401 when it ends with a positive leap
// second, 86399 with a negative one.  Nothing before 1972-01-01 or for an empty table.
std::optional<std::int32_t> utc_day_length_s(const utc_leap_table& table,
                                             std::int32_t mjd) noexcept;

// The scales a time may be given on.
enum class time_scale { utc, gps, tai, tt };

// The GPS seconds of a reading of `seconds` on a scale, before any carry into another
// day: on UTC plus GPS - UTC in force (whole seconds), on TAI and TT less their fixed
// offsets from GPS time.  A -0 reading reads as 0.  One rounded operation, so the GPS
// seconds keep the precision of the reading.
inline double gps_seconds_of_reading(time_scale scale, double seconds,
                                     double gps_minus_utc_s) noexcept {
  switch (scale) {
    case time_scale::utc:
      return (seconds + 0.0) + gps_minus_utc_s;
    case time_scale::tai:
      return seconds - static_cast<double>(tai_minus_gps_s);
    case time_scale::tt:
      return seconds - tt_minus_gps_s;
    default:
      return seconds + 0.0;
  }
}

// The day numbers accepted as input: years 1900 through 2099 of the Gregorian calendar.
inline constexpr std::int32_t scale_first_mjd = 15020;  // 1900-01-01
inline constexpr std::int32_t scale_last_mjd = 88068;   // 2099-12-31

enum class scale_status {
  ok,                // the instant was converted
  empty_table,       // the table has no entries (or a count beyond its capacity)
  day_out_of_range,  // the day number lies outside 1900-01-01 .. 2099-12-31
  before_utc,        // the instant lies before 1972-01-01 0h UTC: no TAI - UTC is defined
  bad_seconds,       // the seconds are NaN, infinite, negative, beyond the day's end, or
                     // on the missing second of a day with a negative leap second
  bad_scale,         // not one of the time_scale values
};

// An instant on the GPS scale with its UTC reading and GPS - UTC.  When status is not
// ok, the other fields are zero (and expired false).
struct gps_instant {
  scale_status status = scale_status::ok;
  // The instant on the GPS scale: day number and seconds in [0, 86400).
  std::int32_t gps_mjd = 0;
  double gps_seconds = 0.0;
  // The same instant on the UTC scale: day number and seconds in [0, length of the day):
  // within a positive leap second, 86400 <= utc_seconds < 86401 on the day it ends.
  std::int32_t utc_mjd = 0;
  double utc_seconds = 0.0;
  // GPS - UTC in seconds at the instant, a whole number: gps_seconds - utc_seconds when
  // both readings fall on the same day number, and generally
  // (gps_mjd - utc_mjd) * 86400 + gps_seconds - utc_seconds.  Within a leap second it
  // is still the offset of the day that the leap second ends; from 0h UTC of the next
  // day on, the new one.  This is the difference that gives UTC (as the time argument
  // of the sidereal angle) from GPS time.
  double gps_minus_utc_s = 0.0;
  // The instant lies after 0h UTC of the table's expiry day, so a leap second announced
  // since could be missing: the last offset of the table was used.  The expiry instant
  // itself (also written as 24:00 of the day before) is not expired.
  bool expired = false;
};

// The instant given by day mjd and seconds_of_day on scale, on the GPS scale.
//
// mjd: day number (MJD) on the given scale, 1900-01-01 (15020) to 2099-12-31 (88068),
//   and 88069 at 0 s: the same instant as 2099-12-31 at 24:00, the end of the span.
// seconds_of_day: seconds from 0h of that day on the given scale.  On the GPS, TAI and
//   TT scales from 0 to 86400; on the UTC scale from 0 to the day's length, which is
//   86401 on a day ending with a positive leap second (86400 to 86401 is 23:59:60).
//   The day's end is accepted and read as the next day's 0h: 86400 (24:00) on the GPS,
//   TAI and TT scales and on UTC days without a leap second; 86401 on a UTC day ending
//   with a positive leap second, where 86400 is 23:59:60.  On a day ending with a
//   negative leap second (length 86399) the seconds from 86399 up to 86400 have no UTC
//   reading and are refused; 86400 itself, 24:00, is that day's end.
// table: TAI - UTC, a valid table (check_utc_leap_table); its entries take effect at
//   0h UTC of their days, whatever the input scale.
//
// The instant must lie from 1972-01-01 0h UTC on (before_utc otherwise, also for GPS,
// TAI and TT input: GPS was 9 s behind UTC then, TAI 10 s and TT 42.184 s ahead).  Past
// the table's expiry the conversion uses the table's last offset and sets expired.  The
// GPS day of the result may lie one day past 2099-12-31 for an input at its end.
//
// Arithmetic: the offsets are whole seconds, and 51.184 s for TT; each reading comes from
// seconds_of_day by one rounded addition or subtraction of an offset, and one of 86400 s
// where it crosses into another day, so it keeps the precision of the seconds given.
gps_instant to_gps_instant(const utc_leap_table& table, time_scale scale, std::int32_t mjd,
                           double seconds_of_day) noexcept;

}  // namespace orvadel::time
