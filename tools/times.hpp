// Dates, instants and durations on the command line: ISO 8601 text on the Gregorian
// calendar, Unix seconds and GPS weeks, on the time scale the user names or, when none
// is named, the one the times' forms name (GPS when they name none).  The engine reads
// the text, knows the calendar and names the scales (orvadel/engine.h); this adds the
// command line's own forms (a bare date as the end of a span, durations), the choice of
// the scale, messages in dates and times, and writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orvadel/engine.h"

namespace orvadel::cli {

// TAI - GPS, s: fixed since GPS time was set to UTC on 1980-01-06.
inline constexpr double tai_minus_gps_s = 19.0;

struct civil_date {
  std::int32_t year, month, day;
};

// An instant as the engine takes it: a day number (MJD) and the seconds of that day on
// the run's scale, in [0, 86400], up to 86401 within a UTC leap second.
struct instant {
  std::int32_t mjd;
  double seconds;
};

// The Gregorian date of a day number and back (orvadel_date_of_mjd, orvadel_mjd_of_date),
// from 1900-03-01 through 2100-02-28; another day throws failure.
std::int32_t mjd_of(const civil_date& d);
civil_date date_of_mjd(std::int32_t mjd);

// A scale by its name in any case ("gps", "UTC"); anything else throws input_error.
orvadel_scale parse_scale(std::string_view text);
const char* scale_name(orvadel_scale scale) noexcept;  // "GPS", "UTC", "TAI", "TT"

// The run's scale from the forms of its times, when no --scale names it: UTC for times
// with a zone (Z, +01:00) or Unix seconds (@1735689600), GPS for GPS weeks
// (2347:345600), GPS (the default) for times of neither form.  The times are noted one
// by one; one of a form that another scale would read, after one of another form,
// throws input_error that names both and says how to write them (with --scale given,
// every time is read on it, and a form of another scale is refused as it is read).
class scale_from_times {
 public:
  scale_from_times(orvadel_scale scale, bool given) : scale_(scale), given_(given) {}
  void note(std::string_view text, const std::string& what);
  orvadel_scale scale() const noexcept { return scale_; }

 private:
  orvadel_scale scale_;
  bool given_;
  bool first_ = true;
  int form_ = -1;  // the scale the first time's form names, or -1
  std::string first_text_, first_what_;
};

// The leap-second list whose days may hold 23:59:60 when instants are read and written,
// and the run's scale, whose days' lengths the labels follow: the run's list
// (settings_from names it); empty, or a list that cannot be read, the engine's default
// table (the run then stops on the list when the engine loads it).
void read_instants_with(const std::string& leap_seconds_path, orvadel_scale scale);
// The same list on another scale.
void read_instants_on(orvadel_scale scale);

// The length in seconds of day mjd on the run's scale: 86400; on UTC 86401 for a day
// that ends with a leap second, 86399 for one that ends with a negative leap second.
// learn_day_lengths finds those of days first to last at once, ahead of many day_length.
std::int32_t day_length(std::int32_t mjd);
void learn_day_lengths(std::int32_t first, std::int32_t last);

// YYYY-MM-DD, a real date within 1972-2099.  `what` leads the message ("--from").
civil_date parse_date(std::string_view text, std::string_view what);

// An instant as the engine reads text (orvadel_parse_instant): YYYY-MM-DD
// [THH:MM[:SS[.fff...]]], a space allowed for the T, a bare date its 0h, 24:00 the next
// day's 0h; on the UTC scale a zone, Unix seconds (@SECONDS) and second 60 at 23:59 of a
// day that ends with a leap second; on the GPS scale a GPS week (WEEK:SECONDS).  The
// engine's reason follows `what` in the message, with the --scale that would read the
// text where another would.  The instant must lie within the engine's domain on the
// scale (from 1972-01-01 0h UTC through 2099-12-31 24:00): one outside it is refused with
// its date and time.
instant parse_instant(std::string_view text, std::string_view what, orvadel_scale scale);

// Throws input_error when instant t on scale lies outside the engine's domain (before
// 1972-01-01 0h UTC, after 2099-12-31 24:00), in dates and times: "what 'text' is
// 1971-12-31T23:30:00 UTC, before 1972-01-01T00:00:00 UTC, ...".
void check_instant(const instant& t, orvadel_scale scale, std::string_view text,
                   std::string_view what);

// Why the engine refuses instant t on scale, in dates and times ("1971-12-31T23:30:00
// UTC, before ..."); its label and the engine's message when it is not out of the years.
std::string refusal_of(const instant& t, orvadel_scale scale, const std::string& engine_message);

// A date alone ("2009-04-13") or an instant; end_of_day says that a bare date stands
// for its end (24:00, the next day's 0h) rather than its start.
instant parse_bound(std::string_view text, std::string_view what, orvadel_scale scale,
                    bool end_of_day);

// A step: a positive number with a unit, s, min, h or d; a bare number is refused with
// both of its likely readings.  Returns seconds.
double parse_duration(std::string_view text, std::string_view what);

std::string format_date(const civil_date& d);  // 2009-04-13

// 2009-04-13T12:34:56, with up to nine decimals of the second when it has a fraction:
// rounded to the nanosecond, a label rounded up to the end of its day (day_length) is
// the next day's 0h.  Writes at most 40 characters at out and returns their end.
char* format_instant(char* out, const instant& t);
std::string format_instant(const instant& t);

// The seconds from a to b, for instants on the same scale labelled in days of 86400 s.
double seconds_between(const instant& a, const instant& b) noexcept;

// The instant `seconds` after t (seconds >= 0), carried into the following days by
// whole days of 86400 s, as the engine's evenly spaced instants are; t itself for 0.
instant advance(const instant& t, double seconds) noexcept;

}  // namespace orvadel::cli
