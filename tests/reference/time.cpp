// Civil calendar, day numbers and GPS - UTC.
#include <cstdint>
#include <iterator>
#include <limits>

#include "conversions.hpp"
#include "reference.hpp"

namespace orvadel::reference {

namespace {

// GPS - UTC: the UTC leap seconds from the GPS epoch (6 January 1980) through 1 July 2015,
// TAI - UTC less 19 s.  Indexed by the GPS day number; each value applies from the day
// after its threshold.  The table ends with 30 June 2016.
struct leap_step {
  std::int64_t after_day;
  double gps_minus_utc_s;
};

constexpr leap_step leap_steps[] = {
    {44785, 1.0},   //  1 July 1981
    {45150, 2.0},   //  1 July 1982
    {45515, 3.0},   //  1 July 1983
    {46246, 4.0},   //  1 July 1985
    {47160, 5.0},   //  1 January 1988
    {47891, 6.0},   //  1 January 1990
    {48256, 7.0},   //  1 January 1991
    {48803, 8.0},   //  1 July 1992
    {49168, 9.0},   //  1 July 1993
    {49533, 10.0},  //  1 July 1994
    {50082, 11.0},  //  1 January 1996
    {50629, 12.0},  //  1 July 1997
    {51178, 13.0},  //  1 January 1999
    {53735, 14.0},  //  1 January 2006
    {54831, 15.0},  //  1 January 2009
    {56108, 16.0},  //  1 July 2012
    {57203, 17.0},  //  1 July 2015
};
static_assert(std::size(leap_steps) == 17, "17 leap seconds from 1981 through 2015");

constexpr std::int64_t first_table_day = 44244;  // 6 January 1980
constexpr std::int64_t last_table_day = 57569;   // 30 June 2016

}  // namespace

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

double gpsleap(std::int32_t reference_day, double offset_seconds) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Step one day at a time from the reference day to the day of the offset.  Each step
  // of the remainder is exact.  Once the day has left the table it cannot come back
  // (the first loop only raises it and leaves c >= 0, the second only lowers it), so the
  // stepping stops there: the result is the same and an infinite offset ends too.
  std::int64_t d = reference_day;
  double c = offset_seconds;
  while (c >= 86400.0) {
    c -= 86400.0;
    d += 1;
    if (d > last_table_day) return nan;
  }
  while (c < 0.0) {
    c += 86400.0;
    d -= 1;
    if (d < first_table_day) return nan;
  }
  if (d < first_table_day || d > last_table_day) return nan;
  for (std::size_t i = std::size(leap_steps); i-- > 0;) {  // from the latest threshold down
    if (d > leap_steps[i].after_day) return leap_steps[i].gps_minus_utc_s;
  }
  return 0.0;
}

}  // namespace orvadel::reference
