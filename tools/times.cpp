/*
 * Converts between calendar text and the pair of day number and seconds of the day, and does
 * arithmetic on such pairs. Text goes through parse_date and mjd_of to become an instant, and
 * format_instant takes the way back through date_of_mjd. The parsers throw input_error on text
 * they refuse, while the calendar and instant arithmetic is noexcept and trusts its arguments.
 * Nothing is kept between calls.
 */
#include "times.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

constexpr const char* month_names[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

bool is_leap_year(std::int32_t y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int32_t days_in_month(std::int32_t y, std::int32_t m) noexcept {
  constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m indexes the table unchecked, so a caller must first have made sure that it lies in 1 to 12.
  return m == 2 && is_leap_year(y) ? 29 : days[m - 1];
}

// Exactly `width` decimal digits at text[pos].
bool read_digits(std::string_view text, std::size_t pos, std::size_t width, std::int32_t& out) {
  // Tested before any character is read, so callers may ask for digits past the end of a short
  // text and simply get false. On failure out keeps its old value.
  if (pos + width > text.size()) return false;
  std::int32_t v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = 10 * v + (text[i] - '0');
  }
  out = v;
  return true;
}

std::string lead(std::string_view what) {
  return what.empty() ? std::string() : std::string(what) + ": ";
}

}  // namespace

// Days from 1970-01-01 of a proleptic Gregorian date (the era-based count of
// H. Hinnant's "chrono-compatible low-level date algorithms"), moved to MJD.
std::int32_t mjd_of(const civil_date& d) noexcept {
  // January and February count with the year before, so that a leap day falls at the very end of
  // the shifted year and moves no other month.
  const std::int32_t y = d.year - (d.month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted to round down: year -1 belongs
  // to era -1, not 0.
  const std::int32_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int32_t yoe = y - era * 400;
  const std::int32_t mp = d.month > 2 ? d.month - 3 : d.month + 9;
  // The fraction gives the days before month mp, counted from March: 31 for April (mp 1), 61 for
  // May (mp 2).
  const std::int32_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const std::int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 2000-03-01, era is 5 and doe is 0, so the result is 730485 - 719468 + 40587 = 51604.
  return era * 146097 + doe - 719468 + 40587;
}

civil_date date_of_mjd(std::int32_t mjd) noexcept {
  const std::int32_t z = mjd - 40587 + 719468;
  const std::int32_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int32_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. On the last day of an era, doe 146096, this
  // gives 145999 / 365 = 399; without the last term it would be 400, a year too many.
  const std::int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula of mjd_of: day 30 gives 152 / 153 = 0, still March, and day 31 gives
  // 157 / 153 = 1, April 1.
  const std::int32_t mp = (5 * doy + 2) / 153;
  const std::int32_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int32_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

orvadel_scale parse_scale(std::string_view text) {
  if (text == "gps") return ORVADEL_SCALE_GPS;
  if (text == "utc") return ORVADEL_SCALE_UTC;
  if (text == "tai") return ORVADEL_SCALE_TAI;
  if (text == "tt") return ORVADEL_SCALE_TT;
  throw input_error("--scale " + quote(text) + " is not one of gps, utc, tai, tt");
}

const char* scale_name(orvadel_scale scale) noexcept {
  switch (scale) {
    case ORVADEL_SCALE_UTC:
      return "UTC";
    case ORVADEL_SCALE_TAI:
      return "TAI";
    case ORVADEL_SCALE_TT:
      return "TT";
    case ORVADEL_SCALE_GPS:
      break;
  }
  return "GPS";
}

civil_date parse_date(std::string_view text, std::string_view what) {
  civil_date d{};
  // The length comes first, because the fixed positions after it exist only in a text of 10
  // characters.
  const bool shape = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                     read_digits(text, 0, 4, d.year) && read_digits(text, 5, 2, d.month) &&
                     read_digits(text, 8, 2, d.day);
  const std::string invalid = lead(what) + "invalid date " + quote(text) + ": ";
  if (!shape) throw input_error(invalid + "expected YYYY-MM-DD");
  // Must precede days_in_month and month_names, which are both indexed by the month.
  if (d.month < 1 || d.month > 12) throw input_error(invalid + "the month must be 01 to 12");
  const std::int32_t last = days_in_month(d.year, d.month);
  if (d.day < 1 || d.day > last) {
    throw input_error(invalid + month_names[d.month - 1] + " " + std::to_string(d.year) + " has " +
                      std::to_string(last) + " days");
  }
  // Checked last, so an impossible date is reported as such even outside these years: 2100-02-29
  // is told that February has 28 days.
  if (d.year < 1972 || d.year > 2099) {
    throw input_error(lead(what) + "date " + format_date(d) +
                      " lies outside the years 1972 to 2099 that the tool covers");
  }
  return d;
}

instant parse_instant(std::string_view text, std::string_view what, orvadel_scale scale) {
  const std::string head = lead(what) + "invalid time " + quote(text);
  const std::string shape = head + ": expected YYYY-MM-DD[THH:MM[:SS[.fff]]]";
  if (text.size() == 10) return {mjd_of(parse_date(text, what)), 0.0};
  // 16 characters is the length up to the minutes, so the positions read below exist.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ')) throw input_error(shape);
  const civil_date day = parse_date(text.substr(0, 10), what);
  std::int32_t hour = 0, minute = 0;
  if (text[13] != ':' || !read_digits(text, 11, 2, hour) || !read_digits(text, 14, 2, minute)) {
    throw input_error(shape);
  }
  double second = 0.0;
  if (text.size() > 16) {
    std::int32_t whole = 0;
    // A text cut after the colon or after one digit of the seconds is refused by the length test
    // in read_digits.
    if (text[16] != ':' || !read_digits(text, 17, 2, whole)) throw input_error(shape);
    if (text.size() > 19) {
      // A decimal fraction of the second: a point and at least one digit.
      if (text[19] != '.' || text.size() == 20) throw input_error(shape);
      for (std::size_t i = 20; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) throw input_error(shape);
      }
    }
    // Whole seconds and fraction are read together as one decimal, so "05.25" gives 5.25 directly.
    // The characters have been checked above, which is why the result of from_chars is not.
    const std::string_view digits = text.substr(17);
    std::from_chars(digits.data(), digits.data() + digits.size(), second);
  }
  if (hour > 23) throw input_error(head + ": the hour must be 00 to 23");
  if (minute > 59) throw input_error(head + ": the minute must be 00 to 59");
  // Tests the rounded double, so a long run of nines after 59 can count as 60.
  if (second >= 61.0 ||
      (second >= 60.0 && (scale != ORVADEL_SCALE_UTC || hour != 23 || minute != 59))) {
    throw input_error(head + (scale == ORVADEL_SCALE_UTC
                                  ? ": the second must lie below 60 (below 61 at 23:59 UTC)"
                                  : ": the second must lie below 60"));
  }
  // A leap second runs on past the day's end: 23:59:60.5 becomes 82800 + 3540 + 60.5 = 86400.5.
  return {mjd_of(day), 3600.0 * hour + 60.0 * minute + second};
}

instant parse_bound(std::string_view text, std::string_view what, orvadel_scale scale,
                    bool end_of_day) {
  instant t = parse_instant(text, what, scale);
  // Ten characters can only be a bare date here, so an explicit 00:00 is left alone. The date
  // 2099-12-31 becomes day 88069, one past last_mjd.
  if (end_of_day && text.size() == 10) t = {t.mjd + 1, 0.0};
  return t;
}

double parse_duration(std::string_view text, std::string_view what) {
  // Splits off the trailing letters: "15min" gives "15" and "min", while "1e3" stays whole because
  // it ends in a digit. In "inf" everything is unit, and it is refused as one.
  std::size_t split = text.size();
  while (split > 0 && std::isalpha(static_cast<unsigned char>(text[split - 1]))) --split;
  const std::string_view unit = text.substr(split);
  double per = 0.0;
  if (unit.empty() || unit == "min") {
    per = 60.0;
  } else if (unit == "s") {
    per = 1.0;
  } else if (unit == "h") {
    per = 3600.0;
  } else if (unit == "d") {
    per = 86400.0;
  } else {
    throw input_error(std::string(what) + " " + quote(text) +
                      ": the unit must be s, min, h or d (a bare number is minutes)");
  }
  const std::string_view number = text.substr(0, split);
  // A product that overflows to infinity, as for "1e308d", is caught by the upper limit below.
  const double value = per * parse_number(number, what);
  // A millisecond at least, 100 years at most: the instants stay countable and apart.
  if (!(value >= 1e-3) || value > 100.0 * 366.0 * 86400.0) {
    throw input_error(std::string(what) + " " + quote(text) +
                      " must lie between 1 ms and 100 years");
  }
  return value;
}

std::string format_date(const civil_date& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(d.year),
                static_cast<int>(d.month), static_cast<int>(d.day));
  return buf;
}

char* format_instant(char* out, const instant& t) {
  const civil_date d = date_of_mjd(t.mjd);
  // Nanoseconds of the day, rounded: the seconds lie in [0, 86401], far within range.
  const long long ns = std::llround(t.seconds * 1e9);
  // Rounding comes before the split, so a carry reaches the minutes: 59.9999999996 s prints as
  // 00:01:00, not as second 60.
  const long long s = ns / 1000000000, fraction = ns % 1000000000;
  long long hour = s / 3600, minute = (s / 60) % 60, second = s % 60;
  if (s >= 86400) {  // within a leap second: 23:59:60
    hour = 23;
    minute = 59;
    second = 60 + (s - 86400);
  }
  char* p = out;
  p += std::snprintf(p, 40, "%04d-%02d-%02dT%02lld:%02lld:%02lld", static_cast<int>(d.year),
                     static_cast<int>(d.month), static_cast<int>(d.day), hour, minute, second);
  // A fraction above zero has a nonzero digit, which stops the trimming of zeros: ".500000000"
  // becomes ".5".
  if (fraction > 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%09lld", fraction);
    std::size_t n = std::strlen(buf);
    while (buf[n - 1] == '0') --n;
    // No terminator is copied, so callers must rely on the returned end.
    std::memcpy(p, buf, n);
    p += n;
  }
  return p;
}

std::string format_instant(const instant& t) {
  char buf[48];
  return std::string(buf, format_instant(buf, t));
}

double seconds_between(const instant& a, const instant& b) noexcept {
  // Days are subtracted as integers, which keeps the fraction of the seconds precise. From {54934,
  // 86399} to {54935, 1} is 86400 - 86398 = 2; the result is negative when b comes first.
  return 86400.0 * static_cast<double>(b.mjd - a.mjd) + (b.seconds - a.seconds);
}

instant advance(const instant& t, double seconds) noexcept {
  const double total = t.seconds + seconds;
  // 1000 s after {54934, 86000} makes a total of 87000, one whole day, and so {54935, 600}.
  const double days = std::floor(total / 86400.0);
  instant r{t.mjd + static_cast<std::int32_t>(days), total - 86400.0 * days};
  if (r.seconds >= 86400.0) {  // rounding at a day's end
    r.seconds -= 86400.0;
    ++r.mjd;
  }
  // The quotient can round up to a whole day when total lies just below it, leaving a tiny
  // negative remainder.
  if (r.seconds < 0.0) r.seconds = 0.0;
  return r;
}

}  // namespace orvadel::cli
