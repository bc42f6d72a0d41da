#include "time/iso8601.hpp"

#include <charconv>
#include <cstring>

#include "time/civil_dates.hpp"
#include "time/tick_counts.hpp"

namespace orvadel::time {

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Exactly `width` decimal digits at text[pos].
bool digits(std::string_view text, std::size_t pos, std::size_t width, std::int32_t& out) noexcept {
  if (pos + width > text.size()) return false;
  std::int32_t v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (!is_digit(text[i])) return false;
    v = 10 * v + (text[i] - '0');
  }
  out = v;
  return true;
}

// The fields of the text, read by shape alone.
struct fields {
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool date_only = true;
  std::string_view decimals;  // the digits after the point, if any
  bool zone = false;
  std::int32_t zone_minutes = 0;  // east of UTC
  std::int32_t zone_hour = 0, zone_minute = 0;
};

bool read_fields(std::string_view t, fields& f) noexcept {
  if (t.size() < 10 || t[4] != '-' || t[7] != '-' || !digits(t, 0, 4, f.year) ||
      !digits(t, 5, 2, f.month) || !digits(t, 8, 2, f.day)) {
    return false;
  }
  if (t.size() == 10) return true;
  f.date_only = false;
  if ((t[10] != 'T' && t[10] != ' ') || t.size() < 16 || t[13] != ':' ||
      !digits(t, 11, 2, f.hour) || !digits(t, 14, 2, f.minute)) {
    return false;
  }
  std::size_t p = 16;
  if (p < t.size() && t[p] == ':') {
    if (!digits(t, p + 1, 2, f.second)) return false;
    p += 3;
    if (p < t.size() && (t[p] == '.' || t[p] == ',')) {
      const std::size_t first = ++p;
      while (p < t.size() && is_digit(t[p])) ++p;
      if (p == first) return false;  // a point needs a digit
      f.decimals = t.substr(first, p - first);
    }
  }
  if (p == t.size()) return true;
  f.zone = true;
  if (t[p] == 'Z') return p + 1 == t.size();
  if (t[p] != '+' && t[p] != '-') return false;
  const bool west = t[p] == '-';
  if (!digits(t, p + 1, 2, f.zone_hour)) return false;
  std::size_t q = p + 3;
  if (q < t.size() && t[q] == ':') ++q;
  if (!digits(t, q, 2, f.zone_minute) || q + 2 != t.size()) return false;
  f.zone_minutes = (west ? -1 : 1) * (60 * f.zone_hour + f.zone_minute);
  return true;
}

bool all_zeros(std::string_view s) noexcept {
  for (char c : s) {
    if (c != '0') return false;
  }
  return true;
}

// Leading decimal digits at text[pos], at most `most` of them read into out; the count
// of digits there (which may exceed `most`: then out is not the number).
std::size_t count_digits(std::string_view text, std::size_t pos, std::size_t most,
                         std::int64_t& out) noexcept {
  std::size_t n = 0;
  std::int64_t v = 0;
  while (pos + n < text.size() && is_digit(text[pos + n])) {
    if (n < most) v = 10 * v + (text[pos + n] - '0');
    ++n;
  }
  out = v;
  return n;
}

// A count written as digits, a point and decimals ("1735689600.25"), from pos to the
// end of text.  False for another shape.
bool read_count(std::string_view text, std::size_t pos, std::size_t most_digits,
                std::int64_t& whole, std::size_t& digit_count,
                std::string_view& decimals) noexcept {
  digit_count = count_digits(text, pos, most_digits, whole);
  if (digit_count == 0) return false;
  std::size_t p = pos + digit_count;
  decimals = {};
  if (p < text.size() && text[p] == '.') {
    const std::size_t first = ++p;
    while (p < text.size() && is_digit(text[p])) ++p;
    if (p == first) return false;  // a point needs a digit
    decimals = text.substr(first, p - first);
  }
  return p == text.size();
}

// The text of a GPS week and second: three digits or more, then a colon (which a date
// never has there), so that a time of day alone (12:00) is never taken for a week.
bool week_shaped(std::string_view t) noexcept {
  std::size_t p = 0;
  while (p < t.size() && is_digit(t[p])) ++p;
  return p >= 3 && p < t.size() && t[p] == ':';
}

// The whole seconds and the decimals as one decimal number, rounded once.
double seconds_of(std::int32_t whole, std::string_view decimals) noexcept {
  if (decimals.empty()) return static_cast<double>(whole);
  char buf[16 + max_decimals];
  const auto w = std::to_chars(buf, buf + 8, whole);
  char* p = w.ptr;
  *p++ = '.';
  std::memcpy(p, decimals.data(), decimals.size());
  p += decimals.size();
  double seconds = 0.0;
  std::from_chars(buf, p, seconds);
  return seconds;
}

// A count of whole seconds from 0h of day `epoch`, and its decimals, as an instant:
// the day it falls on must lie within the instant years.  The seconds of the day are
// whole seconds below 86400 and the decimals, rounded once.
iso_result count_instant(iso_form form, std::int32_t epoch, std::int64_t whole, bool huge,
                         std::string_view decimals) noexcept {
  iso_result r;
  r.form = form;
  if (decimals.size() > max_decimals) {
    r.fault = iso_fault::too_long;
    return r;
  }
  const std::int64_t day = huge ? std::int64_t{INT32_MAX} : epoch + whole / 86400;
  if (day < utc_leap_first_mjd || day > scale_last_mjd) {  // 1972-01-01, 2099-12-31
    r.fault = iso_fault::year;
    if (day >= gregorian_first_mjd && day <= gregorian_last_mjd) {
      r.date = *mjd_to_gregorian(static_cast<std::int32_t>(day));
    }
    return r;
  }
  r.mjd = static_cast<std::int32_t>(day);
  r.seconds = seconds_of(static_cast<std::int32_t>(whole % 86400), decimals);
  const auto known = mjd_to_gregorian(r.mjd);
  r.date = *known;
  return r;
}

// A day that ends with a negative leap second by the table has no reading from its
// 86399th second on; nothing is known of any day without a table.
bool lacks_second(const utc_leap_table* table, std::int32_t mjd) noexcept {
  if (table == nullptr) return false;
  const auto length = utc_day_length_s(*table, mjd);
  return length && *length < 86400;
}

iso_result parse_count(std::string_view text, time_scale scale,
                       const utc_leap_table* table) noexcept {
  std::int64_t whole = 0, week = 0;
  std::size_t digits_read = 0;
  std::string_view decimals;
  iso_result r;
  if (text[0] == '@') {
    // 18 digits fit 64 bits; a longer count lies beyond any day anyway.
    if (!read_count(text, 1, 18, whole, digits_read, decimals)) {
      r.fault = iso_fault::shape;
      r.form = iso_form::unix_seconds;
      return r;
    }
    r = count_instant(iso_form::unix_seconds, mjd_of_1970, whole, digits_read > 18, decimals);
    if (r.fault == iso_fault::none && scale != time_scale::utc) r.fault = iso_fault::form_scale;
    if (r.fault == iso_fault::none && r.seconds >= 86399.0 && lacks_second(table, r.mjd)) {
      r.fault = iso_fault::no_such_second;
    }
    return r;
  }
  const std::size_t week_digits = count_digits(text, 0, 9, week);
  std::size_t second_digits = 0;
  r.form = iso_form::gps_week;
  if (!read_count(text, week_digits + 1, 9, whole, second_digits, decimals)) {
    r.fault = iso_fault::shape;
    return r;
  }
  if (second_digits > 9 || whole >= seconds_per_week) {
    r.fault = iso_fault::week_second;
    return r;
  }
  const bool huge = week_digits > 9;
  r = count_instant(iso_form::gps_week, gps_week_zero_mjd, huge ? 0 : 7 * 86400 * week + whole,
                    huge, decimals);
  if (r.fault == iso_fault::none && scale != time_scale::gps) r.fault = iso_fault::form_scale;
  return r;
}

}  // namespace

iso_result parse_iso8601(std::string_view text, time_scale scale,
                         const utc_leap_table* table) noexcept {
  if (!text.empty() && (text[0] == '@' || week_shaped(text))) {
    return parse_count(text, scale, table);
  }
  iso_result r;
  fields f;
  if (!read_fields(text, f)) {
    r.fault = iso_fault::shape;
    return r;
  }
  r.date_only = f.date_only;
  r.date = {f.year, f.month, f.day};
  r.form = f.zone ? iso_form::zoned : iso_form::calendar;
  if (f.month < 1 || f.month > 12) {
    r.fault = iso_fault::month;
    return r;
  }
  r.month_days = days_in_month(f.year, f.month);
  if (f.day < 1 || f.day > r.month_days) {
    r.fault = iso_fault::day;
    return r;
  }
  if (f.year < first_instant_year || f.year > last_instant_year) {
    r.fault = iso_fault::year;
    return r;
  }
  const bool end_of_day = f.hour == 24 && f.minute == 0 && f.second == 0 && all_zeros(f.decimals);
  if (f.hour > 23 && !end_of_day) {
    r.fault = iso_fault::hour;
    return r;
  }
  if (f.minute > 59) {
    r.fault = iso_fault::minute;
    return r;
  }
  if (f.zone && (f.zone_hour > 23 || f.zone_minute > 59)) {
    r.fault = iso_fault::zone;
    return r;
  }
  if (f.zone && scale != time_scale::utc) {
    r.fault = iso_fault::form_scale;
    return r;
  }
  if (f.decimals.size() > max_decimals) {
    r.fault = iso_fault::too_long;
    return r;
  }
  // The years checked, the day number is the Gregorian one.
  std::int32_t mjd = *gregorian_to_mjd(f.year, f.month, f.day);
  // The minute of the day on UTC (a zone moves it), carried into the day before or after.
  std::int32_t minute = 60 * f.hour + f.minute - f.zone_minutes;
  while (minute < 0) {
    minute += 1440;
    --mjd;
  }
  while (minute >= 1440) {
    minute -= 1440;
    ++mjd;
  }
  if (f.second > 60 || (f.second == 60 && (scale != time_scale::utc || minute != 1439))) {
    r.fault = iso_fault::second;
    return r;
  }
  if (f.second == 60 && table != nullptr) {
    const auto length = utc_day_length_s(*table, mjd);
    if (!length || *length <= 86400) {
      r.fault = iso_fault::not_leap_day;
      r.mjd = mjd;
      return r;
    }
  }
  if (f.second == 59 && minute == 1439 && scale == time_scale::utc && table != nullptr) {
    const auto length = utc_day_length_s(*table, mjd);
    if (length && *length < 86400) {
      r.fault = iso_fault::no_such_second;
      r.mjd = mjd;
      return r;
    }
  }
  r.mjd = mjd;
  r.seconds = seconds_of(60 * minute + f.second, f.decimals);
  return r;
}

std::optional<time_scale> form_scale(std::string_view text) noexcept {
  if (!text.empty() && text[0] == '@') return time_scale::utc;
  if (week_shaped(text)) return time_scale::gps;
  fields f;
  if (read_fields(text, f) && f.zone) return time_scale::utc;
  return std::nullopt;
}

}  // namespace orvadel::time
