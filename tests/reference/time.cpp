// Civil calendar, day numbers and GPS - UTC.
#include <cstdint>
#include <limits>

#include "conversions.hpp"
#include "reference.hpp"

namespace orvadel::reference {

namespace {

// GPS - UTC of the library: the UTC leap seconds from the GPS epoch (6 January 1980)
// through 1 July 2015, TAI - UTC less 19 s, each from 0h GPS of the day it begins.  The
// table ends with 30 June 2016.
leap_table make_library_table() {
  leap_table t;
  t.steps = {
      {44244, 0.0, 0.0},   //  6 January 1980, the GPS epoch
      {44786, 0.0, 1.0},   //  1 July 1981
      {45151, 0.0, 2.0},   //  1 July 1982
      {45516, 0.0, 3.0},   //  1 July 1983
      {46247, 0.0, 4.0},   //  1 July 1985
      {47161, 0.0, 5.0},   //  1 January 1988
      {47892, 0.0, 6.0},   //  1 January 1990
      {48257, 0.0, 7.0},   //  1 January 1991
      {48804, 0.0, 8.0},   //  1 July 1992
      {49169, 0.0, 9.0},   //  1 July 1993
      {49534, 0.0, 10.0},  //  1 July 1994
      {50083, 0.0, 11.0},  //  1 January 1996
      {50630, 0.0, 12.0},  //  1 July 1997
      {51179, 0.0, 13.0},  //  1 January 1999
      {53736, 0.0, 14.0},  //  1 January 2006
      {54832, 0.0, 15.0},  //  1 January 2009
      {56109, 0.0, 16.0},  //  1 July 2012
      {57204, 0.0, 17.0},  //  1 July 2015
  };
  t.last_day = 57569;  // 30 June 2016
  return t;
}

// Whether GPS instant (day, seconds) has reached step s; seconds in [0, 86400) or NaN.
// A NaN second on the step's day counts as reached: with steps at 0h GPS the day alone
// decides, as in the library.
bool reached(const leap_step& s, std::int64_t day, double seconds) {
  return day > s.gps_day || (day == s.gps_day && !(seconds < s.gps_seconds));
}

}  // namespace

const leap_table& library_leap_table() {
  static const leap_table table = make_library_table();
  return table;
}

leap_table leap_table_at_utc_instants(const std::vector<utc_leap_entry>& entries,
                                      std::int32_t last_day) {
  leap_table t;
  t.last_day = last_day;
  for (const utc_leap_entry& e : entries) {
    // 0h UTC is GPS - UTC seconds from 0h GPS of the same day; a negative offset (before
    // 1980) puts it in the GPS day before.
    const double gps_minus_utc = e.tai_minus_utc_s - 19.0;
    leap_step s{e.utc_day, gps_minus_utc, gps_minus_utc};
    if (s.gps_seconds < 0.0) {
      s.gps_day -= 1;
      s.gps_seconds += 86400.0;
    }
    t.steps.push_back(s);
  }
  return t;
}

std::optional<std::int32_t> civil_day_number(std::int32_t year, std::int32_t month,
                                             std::int32_t day) {
  if (year < 1900) return std::nullopt;
  // January and February count as months 13 and 14 of the year before.
  std::int64_t y = year;
  std::int64_t m = month;
  if (month <= 2) {
    y = static_cast<std::int64_t>(year) - 1;
    m = static_cast<std::int64_t>(month) + 12;
  }
  const std::int64_t n =
      static_cast<std::int64_t>(trunc_to_int32(365.25 * static_cast<double>(y))) +
      trunc_to_int32(30.6001 * static_cast<double>(m + 1)) + day - 679019;
  return saturate_to_int32(n);
}

civil_time mjdciv(std::int32_t mjd_day, double day_fraction) {
  civil_time t{};
  const std::int64_t j = static_cast<std::int64_t>(mjd_day) + 2400001;  // Julian day number
  const std::int64_t b = j + 1537;
  const std::int64_t c = trunc_to_int64((static_cast<double>(b) - 122.1) / 365.25);
  const std::int64_t d = b - trunc_to_int64(365.25 * static_cast<double>(c));
  const std::int64_t e = trunc_to_int64(static_cast<double>(d) / 30.6001);
  const std::int64_t day = d - trunc_to_int64(30.6001 * static_cast<double>(e));
  const std::int64_t month = e - 1 - 12 * trunc_to_int64(static_cast<double>(e) / 14.0);
  const std::int64_t year = c - 4715 - trunc_to_int64(static_cast<double>(month + 7) / 10.0);
  t.year = saturate_to_int32(year);
  t.month = saturate_to_int32(month);
  t.day = saturate_to_int32(day);
  // The time of day from the whole fraction, each field truncated, the seconds unrounded.
  const double h = day_fraction * 24.0;
  t.hour = trunc_to_int32(h);
  const double m = (h - t.hour) * 60.0;
  t.minute = trunc_to_int32(m);
  t.second = (m - t.minute) * 60.0;
  return t;
}

double gpsleap(std::int32_t reference_day, double offset_seconds, const leap_table& table) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (table.steps.empty()) return nan;
  const std::int64_t first_day = table.steps.front().gps_day;
  const std::int64_t last_day = table.last_day;
  // Step one day at a time from the reference day to the day of the offset.  Each step
  // of the remainder is exact.  Once the day has left the table it cannot come back
  // (the first loop only raises it and leaves c >= 0, the second only lowers it), so the
  // stepping stops there: the result is the same and an infinite offset ends too.
  std::int64_t d = reference_day;
  double c = offset_seconds;
  while (c >= 86400.0) {
    c -= 86400.0;
    d += 1;
    if (d > last_day) return nan;
  }
  while (c < 0.0) {
    c += 86400.0;
    d -= 1;
    if (d < first_day) return nan;
  }
  if (d < first_day || d > last_day) return nan;
  for (std::size_t i = table.steps.size(); i-- > 0;) {  // from the latest step down
    if (reached(table.steps[i], d, c)) return table.steps[i].gps_minus_utc_s;
  }
  return nan;  // before the first step
}

double gpsleap(std::int32_t reference_day, double offset_seconds) {
  return gpsleap(reference_day, offset_seconds, library_leap_table());
}

}  // namespace orvadel::reference
