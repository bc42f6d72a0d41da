/*
 * Reads dates and times typed by the user and converts dates to and from the library's day
 * numbers. Parsing checks the shape first, then the fields, then the span the tool accepts, so
 * each message can rely on what the earlier checks proved. The time parser hands its first ten
 * characters to the date parser, and both throw an input_error quoting the text. The other helpers
 * check little themselves and expect dates that have passed the parser.
 */
#include "dates.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "errors.hpp"
#include "time/calendar.hpp"

namespace orvadel::cli {

namespace {

constexpr const char* month_names[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// The comparison is strict, so parse_date accepts first_date and last_date themselves.
bool before(const date& a, const date& b) noexcept {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// Exactly `width` decimal digits at text[pos].
bool read_digits(std::string_view text, std::size_t pos, std::size_t width, std::int32_t& out) {
  if (pos + width > text.size()) return false;
  std::int32_t v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = 10 * v + (text[i] - '0');
  }
  out = v;
  return true;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

bool is_leap_year(std::int32_t year) noexcept {
  // By this rule 2000 is a leap year and 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the array unchecked; parse_date tests it before
// calling.
std::int32_t days_in_month(std::int32_t year, std::int32_t month) noexcept {
  constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month - 1];
}

// The library's own day numbers: they are Gregorian over the whole span the tool
// accepts (and beyond it, from 1 March 1900), and they are the ones the series uses.
std::int32_t mjd_of(const date& d) noexcept {
  return *time::civil_to_mjd(d.year, d.month, d.day);  // the year is 1900 or later here
}

date date_of_mjd(std::int32_t mjd) noexcept {
  const time::civil_time t = time::time_pair_to_civil(mjd, 0.0);
  return {t.year, t.month, t.day};
}

std::string format_date(const date& d) {
  char buf[32];
  // Zero padding keeps the ten-character form that parse_date reads: year 2009, month 4, day 3
  // gives 2009-04-03.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(d.year),
                static_cast<int>(d.month), static_cast<int>(d.day));
  return buf;
}

date parse_date(std::string_view text, std::string_view context) {
  const std::string prefix = context.empty() ? std::string() : std::string(context) + ": ";
  date d{};
  // The length is tested first, so the indexed characters exist when the later conditions are
  // reached.
  const bool shape = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                     read_digits(text, 0, 4, d.year) && read_digits(text, 5, 2, d.month) &&
                     read_digits(text, 8, 2, d.day);
  const std::string invalid = prefix + "invalid date " + quoted(text) + ": ";
  if (!shape) throw input_error(invalid + "expected YYYY-MM-DD");
  if (d.month < 1 || d.month > 12) throw input_error(invalid + "the month must be 01 to 12");
  const std::int32_t last = days_in_month(d.year, d.month);
  if (d.day < 1 || d.day > last) {
    throw input_error(invalid + month_names[d.month - 1] + " " + std::to_string(d.year) + " has " +
                      std::to_string(last) + " days");
  }
  // The span is tested only once the date is known to exist, so 30 February is reported as an
  // invalid date whatever its year.
  if (before(d, first_date)) {
    throw input_error(prefix + "date " + format_date(d) + " lies before " +
                      format_date(first_date) + ", the start of GPS time");
  }
  if (before(last_date, d)) {
    throw input_error(prefix + "date " + format_date(d) + " lies after " + format_date(last_date) +
                      ", the last date the tool accepts");
  }
  return d;
}

date_time parse_date_time(std::string_view text) {
  const std::string head = "invalid time " + quoted(text);
  const std::string shape = head + ": expected YYYY-MM-DDTHH:MM[:SS[.fff]]";
  // Sixteen characters reach through the minutes, which makes the fixed indexes below valid.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ')) throw input_error(shape);
  date_time t{};
  t.day = parse_date(text.substr(0, 10), "");
  if (text[13] != ':' || !read_digits(text, 11, 2, t.hour) || !read_digits(text, 14, 2, t.minute)) {
    throw input_error(shape);
  }
  t.second = 0.0;
  if (text.size() > 16) {
    // This value only proves that two digits are there; the number kept is read further down,
    // together with its fraction.
    std::int32_t whole = 0;
    if (text[16] != ':' || !read_digits(text, 17, 2, whole)) throw input_error(shape);
    if (text.size() > 19) {
      // A decimal fraction of the second: a point and at least one digit.
      if (text[19] != '.' || text.size() == 20) throw input_error(shape);
      for (std::size_t i = 20; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) throw input_error(shape);
      }
    }
    // The characters are already known to be two digits with an optional fraction, so the result
    // of from_chars is not tested: "05.25" gives 5.25.
    const std::string_view seconds = text.substr(17);
    std::from_chars(seconds.data(), seconds.data() + seconds.size(), t.second);
  }
  if (t.hour > 23) throw input_error(head + ": the hour must be 00 to 23");
  if (t.minute > 59) throw input_error(head + ": the minute must be 00 to 59");
  // A leap second written as 23:59:60 is refused. So is a fraction with so many nines that it
  // rounds to 60.0 as a double.
  if (t.second >= 60.0) throw input_error(head + ": the second must lie below 60");
  return t;
}

}  // namespace orvadel::cli
