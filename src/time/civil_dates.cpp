/*
 * Converts between Gregorian dates and day numbers through the calendar.hpp routines, after
 * refusing input outside the span where that calendar and the Gregorian one agree.
 */
#include "time/civil_dates.hpp"

namespace orvadel::time {

namespace {

constexpr bool before(const civil_date& a, const civil_date& b) noexcept {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

}  // namespace

std::optional<std::int32_t> gregorian_to_mjd(std::int32_t year, std::int32_t month,
                                             std::int32_t day) noexcept {
  // civil_to_mjd lets an overlong day run on, so without this check 31 April would come back as
  // the number of 1 May.
  if (!is_gregorian_date(year, month, day)) return std::nullopt;
  const civil_date d{year, month, day};
  if (before(d, gregorian_first_date) || before(gregorian_last_date, d)) return std::nullopt;
  return civil_to_mjd(year, month, day);
}

std::optional<civil_date> mjd_to_gregorian(std::int32_t mjd) noexcept {
  if (mjd < gregorian_first_mjd || mjd > gregorian_last_mjd) return std::nullopt;
  const civil_time t = time_pair_to_civil(mjd, 0.0);
  return civil_date{t.year, t.month, t.day};
}

}  // namespace orvadel::time
