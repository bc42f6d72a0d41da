#include "time/utc_leap_seconds.hpp"

#include <algorithm>
#include <cmath>

#include "constants.hpp"

namespace orvadel::time {

namespace {

bool has_entries(const utc_leap_table& table) noexcept {
  return table.count >= 1 && table.count <= utc_leap_capacity;
}

const utc_leap_entry* entries_end(const utc_leap_table& table) noexcept {
  return table.entries.data() + table.count;
}

// The entry in force during UTC day mjd: the last one whose day is not after it.
const utc_leap_entry* entry_on_utc_day(const utc_leap_table& table, std::int32_t mjd) noexcept {
  const utc_leap_entry* begin = table.entries.data();
  const utc_leap_entry* after =
      std::upper_bound(begin, entries_end(table), mjd,
                       [](std::int32_t day, const utc_leap_entry& e) { return day < e.mjd; });
  return after == begin ? nullptr : after - 1;
}

// The leap second (+1, -1 or 0 s) at the end of UTC day mjd, e being the entry in force
// during that day.
std::int32_t leap_at_end_of(const utc_leap_table& table, const utc_leap_entry* e,
                            std::int32_t mjd) noexcept {
  const utc_leap_entry* next = e + 1;
  if (next == entries_end(table) || std::int64_t{next->mjd} != std::int64_t{mjd} + 1) return 0;
  return next->tai_minus_utc_s - e->tai_minus_utc_s;
}

// GPS - UTC while entry e is in force.
std::int32_t gps_minus_utc_of(const utc_leap_entry& e) noexcept {
  return e.tai_minus_utc_s - tai_minus_gps_s;
}

// Day and seconds brought to seconds in [0, 86400) of 86400-second days.  x lies within
// a day of [0, 86400); adding 86400 to a tiny negative x can round to 86400 itself,
// which is then the next day's 0h.
void normalize_day(std::int32_t& day, double& x) noexcept {
  if (x < 0.0) {
    --day;
    x += seconds_per_day;
    if (x >= seconds_per_day) {
      ++day;
      x = 0.0;
    }
  } else if (x >= seconds_per_day) {
    ++day;
    x -= seconds_per_day;  // exact: x lies in [86400, 2 * 86400)
  }
}

// Whether the instant (gps_day, gps_s) on the GPS scale, gps_s in [0, 86400), comes at or
// after 0h UTC of e's day, which is e's GPS - UTC seconds from 0h GPS of that day.  Days
// two or more apart decide alone (GPS - UTC stays far below a day); otherwise the
// integer bound is exact and so is the comparison.
bool in_force_at_gps(const utc_leap_entry& e, std::int32_t gps_day, double gps_s) noexcept {
  const std::int64_t days = std::int64_t{gps_day} - e.mjd;
  if (days > 1) return true;
  if (days < -1) return false;
  const std::int64_t bound = std::int64_t{gps_minus_utc_of(e)} - days * 86400;
  return gps_s >= static_cast<double>(bound);
}

gps_instant refused(scale_status status) noexcept {
  gps_instant r;
  r.status = status;
  return r;
}

}  // namespace

std::optional<std::int32_t> tai_minus_utc_on_utc_day_s(const utc_leap_table& table,
                                                       std::int32_t mjd) noexcept {
  if (!has_entries(table)) return std::nullopt;
  const utc_leap_entry* e = entry_on_utc_day(table, mjd);
  if (e == nullptr) return std::nullopt;
  return e->tai_minus_utc_s;
}

std::optional<std::int32_t> utc_day_length_s(const utc_leap_table& table,
                                             std::int32_t mjd) noexcept {
  if (!has_entries(table)) return std::nullopt;
  const utc_leap_entry* e = entry_on_utc_day(table, mjd);
  if (e == nullptr) return std::nullopt;
  return 86400 + leap_at_end_of(table, e, mjd);
}

gps_instant to_gps_instant(const utc_leap_table& table, time_scale scale, std::int32_t mjd,
                           double seconds_of_day) noexcept {
  if (!has_entries(table)) return refused(scale_status::empty_table);
  if (scale != time_scale::utc && scale != time_scale::gps && scale != time_scale::tai &&
      scale != time_scale::tt) {
    return refused(scale_status::bad_scale);
  }
  // 0h of the day after the last is the last day's 24:00, the end of the span, within it.
  if (mjd == scale_last_mjd + 1 && seconds_of_day == 0.0) {
    mjd = scale_last_mjd;
    seconds_of_day = seconds_per_day;
  }
  if (mjd < scale_first_mjd || mjd > scale_last_mjd) {
    return refused(scale_status::day_out_of_range);
  }
  if (!std::isfinite(seconds_of_day) || seconds_of_day < 0.0) {
    return refused(scale_status::bad_seconds);
  }

  gps_instant r;
  const utc_leap_entry* e = nullptr;  // the entry in force at the instant
  std::int32_t utc_day = mjd;
  double utc_s = seconds_of_day + 0.0;  // + 0.0: a -0 input reads as 0

  if (scale == time_scale::utc) {
    e = entry_on_utc_day(table, mjd);
    if (e == nullptr) {
      // 24:00 of 1971-12-31 is the first instant of the table, 1972-01-01 0h.
      if (seconds_of_day != seconds_per_day) return refused(scale_status::before_utc);
      utc_day = mjd + 1;
      utc_s = 0.0;
      e = entry_on_utc_day(table, utc_day);
      if (e == nullptr) return refused(scale_status::before_utc);
    } else {
      // The readings of the day: [0, 86400 + leap), then its end, which is the next day's
      // 0h.  After a negative leap second's 23:59:58 comes 24:00, read 86400.
      const std::int32_t leap = leap_at_end_of(table, e, mjd);
      const double length = seconds_per_day + leap;
      const double end = leap >= 0 ? length : seconds_per_day;
      if (seconds_of_day > end || (seconds_of_day >= length && seconds_of_day != end)) {
        return refused(scale_status::bad_seconds);
      }
      if (seconds_of_day == end) {
        utc_day = mjd + 1;
        utc_s = 0.0;
        e = entry_on_utc_day(table, utc_day);  // after a leap second, the new offset
      }
    }
    r.gps_mjd = utc_day;
    r.gps_seconds = gps_seconds_of_reading(scale, utc_s, gps_minus_utc_of(*e));
    normalize_day(r.gps_mjd, r.gps_seconds);
  } else {
    if (seconds_of_day > seconds_per_day) return refused(scale_status::bad_seconds);
    r.gps_mjd = mjd;
    r.gps_seconds = gps_seconds_of_reading(scale, seconds_of_day, 0.0);
    normalize_day(r.gps_mjd, r.gps_seconds);

    // The last entry whose first instant the GPS instant has reached: the entries' first
    // instants increase with their days (each offset moves by a second only).
    const utc_leap_entry* begin = table.entries.data();
    const utc_leap_entry* after = std::partition_point(
        begin, entries_end(table),
        [&r](const utc_leap_entry& x) { return in_force_at_gps(x, r.gps_mjd, r.gps_seconds); });
    if (after == begin) return refused(scale_status::before_utc);
    e = after - 1;

    utc_day = r.gps_mjd;
    utc_s = r.gps_seconds - gps_minus_utc_of(*e);
    normalize_day(utc_day, utc_s);
    const utc_leap_entry* next = e + 1;
    if (next != entries_end(table)) {
      // Within a positive leap second the reading on 86400-second days falls on the new
      // day already: it belongs to the end of the day before, as 23:59:60.
      if (utc_day >= next->mjd) {
        --utc_day;
        utc_s += seconds_per_day;
      }
      // A reading rounded up to the day's end is the next day's 0h, under the new offset.
      const double length = seconds_per_day + (next->tai_minus_utc_s - e->tai_minus_utc_s);
      if (std::int64_t{utc_day} + 1 == next->mjd && utc_s >= length) {
        utc_day = next->mjd;
        utc_s = 0.0;
        e = next;
      }
    }
  }

  r.utc_mjd = utc_day;
  r.utc_seconds = utc_s;
  r.gps_minus_utc_s = gps_minus_utc_of(*e);
  r.expired = utc_day > table.expiry_mjd || (utc_day == table.expiry_mjd && utc_s > 0.0);
  return r;
}

}  // namespace orvadel::time
