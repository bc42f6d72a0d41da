#include "time/iso8601.hpp"

#include <charconv>
#include <cstring>

#include "time/civil_dates.hpp"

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

}  // namespace

iso_result parse_iso8601(std::string_view text, time_scale scale,
                         const utc_leap_table* table) noexcept {
  iso_result r;
  fields f;
  if (!read_fields(text, f)) {
    r.fault = iso_fault::shape;
    return r;
  }
  r.date_only = f.date_only;
  r.date = {f.year, f.month, f.day};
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
    r.fault = iso_fault::zone_scale;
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
  const std::int32_t whole = 60 * minute + f.second;
  double seconds = static_cast<double>(whole);
  if (!f.decimals.empty()) {
    // The whole seconds and the decimals as one decimal number, rounded once.
    char buf[16 + max_decimals];
    const auto w = std::to_chars(buf, buf + 8, whole);
    char* p = w.ptr;
    *p++ = '.';
    std::memcpy(p, f.decimals.data(), f.decimals.size());
    p += f.decimals.size();
    std::from_chars(buf, p, seconds);
  }
  r.mjd = mjd;
  r.seconds = seconds;
  return r;
}

}  // namespace orvadel::time
