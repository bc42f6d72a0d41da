// civmjd_: day numbers under the four-year rule, fields that run on, the day fraction,
// the years refused, and fields at the ends of the 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "civil_fields.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using orvadel_test::imax;
using orvadel_test::imin;
constexpr int32_t sentinel_day = -777;
constexpr double sentinel_fraction = -777.25;

struct civil_case {
  int32_t year, month, day, hour, minute;
  double second;
  int32_t mjd;
  double fraction;
  const char* why;
};

void expect_case(const civil_case& c) {
  SCOPED_TRACE(c.why);
  int32_t mjd = sentinel_day;
  double fraction = sentinel_fraction;
  civmjd_(&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &mjd, &fraction);
  EXPECT_EQ(mjd, c.mjd);
  EXPECT_SAME_DOUBLE(fraction, c.fraction);
}

// Day numbers: the published MJD of each date (1 January 2000 is 51544), counted under
// the rule that every year divisible by 4 is a leap year.
const civil_case day_number_cases[] = {
    {2000, 1, 1, 12, 0, 0.0, 51544, 0.5, "noon of 1 January 2000"},
    {1980, 1, 6, 0, 0, 0.0, 44244, 0.0, "start of the GPS scale"},
    {2015, 7, 1, 0, 0, 0.0, 57204, 0.0, "first day of the last leap second"},
    {2016, 6, 30, 0, 0, 0.0, 57569, 0.0, "last day of the leap-second table"},
    {1900, 1, 1, 0, 0, 0.0, 15019, 0.0, "first accepted day; one below the Gregorian 15020"},
    {1900, 2, 28, 0, 0, 0.0, 15077, 0.0, "28 February 1900"},
    {1900, 2, 29, 0, 0, 0.0, 15078, 0.0, "29 February 1900 exists under the four-year rule"},
    {1900, 3, 1, 0, 0, 0.0, 15079, 0.0, "from here on the Gregorian count agrees"},
    {2100, 2, 28, 0, 0, 0.0, 88127, 0.0, "28 February 2100, still Gregorian"},
    {2100, 3, 1, 0, 0, 0.0, 88129, 0.0, "29 February 2100 (88128) lies between"},
    {2000, 1, 32, 0, 0, 0.0, 51575, 0.0, "day 32 of January runs on into 1 February"},
    {2000, 3, 0, 0, 0, 0.0, 51603, 0.0, "day 0 of March is 29 February 2000"},
    {2000, 13, 1, 0, 0, 0.0, 51910, 0.0, "month 13: 1 January 2001, 366 days after 2000-01-01"},
    {2000, 14, 1, 0, 0, 0.0, 51941, 0.0, "month 14: 1 February 2001, 31 days later"},
    {2000, 0, 1, 0, 0, 0.0, 51513, 0.0, "month 0: 1 December 1999, 31 days before"},
    {2000, -9, 1, 0, 0, 0.0, 51238, 0.0, "month -9: 1 March 1999, 306 days before"},
    {2000, 15, 1, 0, 0, 0.0, 51971, 0.0, "month 15 overshoots to 3 March 2001"},
};

TEST(Civmjd, DayNumbers) {
  for (const auto& c : day_number_cases) expect_case(c);
}

// Fractions: (hour*3600 + minute*60 + second) / 86400, the quotient of exact operands, so
// the expected values are the correctly rounded quotients written out.
const civil_case fraction_cases[] = {
    {2015, 6, 30, 23, 59, 59.0, 57203, 86399.0 / 86400.0, "last second of 30 June 2015"},
    {2000, 1, 1, 24, 0, 0.0, 51544, 1.0, "24:00 keeps its own day, fraction exactly 1"},
    {2000, 1, 1, 36, 0, 0.0, 51544, 1.5, "hours past 24 are not folded into the day"},
    {2000, 1, 1, -6, 0, 0.0, 51544, -0.25, "a negative hour gives a negative fraction"},
    {2000, 1, 1, 0, 90, 0.0, 51544, 0.0625, "90 minutes run on into the hour"},
    {2000, 1, 1, 0, 0, -0.5, 51544, -0.5 / 86400.0, "a negative second"},
    {2000, 1, 1, 6, 30, 12.25, 51544, 23412.25 / 86400.0, "the second joins the whole seconds"},
    {2000, 1, 1, 0, 4, 59.0, 51544, 299.0 / 86400.0,
     "one division of the sum: h/24 + m/1440 + s/86400 differs in the last bit"},
    {2000, 1, 1, 0, 5, 30.5, 51544, 330.5 / 86400.0, "likewise, rounding the other way"},
};

TEST(Civmjd, DayFractions) {
  for (const auto& c : fraction_cases) expect_case(c);
}

TEST(Civmjd, YearsBefore1900WriteNothing) {
  struct refused {
    int32_t year, month, day;
    const char* why;
  };
  const refused cases[] = {
      {1899, 12, 31, "the day before the first accepted day"},
      {1899, 13, 1, "would be 1 January 1900: the year is tested as passed"},
      {1899, 14, 29, "would be 29 February 1900"},
      {0, 1, 1, "year 0"},
      {imin, 1, 1, "the most negative year"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int32_t hour = 12, minute = 0;
    const double second = 0.0;
    int32_t mjd = sentinel_day;
    double fraction = sentinel_fraction;
    civmjd_(&c.year, &c.month, &c.day, &hour, &minute, &second, &mjd, &fraction);
    EXPECT_EQ(mjd, sentinel_day);
    EXPECT_SAME_DOUBLE(fraction, sentinel_fraction);
  }
}

// Fields at the ends of the 32-bit range.  Each of the two products is truncated to 32
// bits on its own, saturating at INT32_MIN/INT32_MAX, and the sum saturates again.  The
// expected day numbers follow from that rule by hand (365.25 * y and 30.6001 * (m + 1)
// with the January/February shift):
//   INT32_MAX + 428 + 1 - 679019 = 2146805057 for (INT32_MAX, 1, 1), and so on.
// Fractions: hour*3600 + minute*60 is exact in 64 bits and as a double.
TEST(Civmjd, ExtremeFieldsSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double dmax = std::numeric_limits<double>::max();
  const civil_case cases[] = {
      {imax, 1, 1, 0, 0, 0.0, imax, 0.0, "largest year: the day number saturates"},
      {imax, 3, 1, 0, 0, 0.0, imax, 0.0, "largest year, March: the day number saturates"},
      {imax, imax, imax, 0, 0, 0.0, imax, 0.0, "every field largest: the sum saturates"},
      {2000, 3, imax, 0, 0, 0.0, imax, 0.0, "largest day: the sum saturates"},
      {2000, imax, 1, 0, 0, 0.0, imax, 0.0, "largest month: 30.6001*(m+1) saturates, so the sum"},
      {imax, imax, imin, 0, 0, 0.0, imax, 0.0,
       "two huge products outweigh the most negative day: the sum saturates"},
      {1900, 3, imin, 0, 0, 0.0, imin + 15078, 0.0,
       "most negative day: 693975 + 122 + INT32_MIN - 679019 fits"},
      {1900, 1, imin, 0, 0, 0.0, imin + 15018, 0.0,
       "most negative day in January: 693609 + 428 + INT32_MIN - 679019"},
      {2000, imin, imin, 0, 0, 0.0, imin, 0.0, "most negative month and day: the sum saturates"},
      {2000, imin, 1, 0, 0, 0.0, imin, 0.0,
       "most negative month: 30.6001*(m+1) is far below the 32-bit range, so the sum"},
      {2000, 1, 1, imax, imax, 0.0, 51544, (2147483647.0 * 3660.0) / 86400.0,
       "largest hour and minute: 3660*INT32_MAX seconds, exact before the division"},
      {2000, 1, 1, imin, imin, 0.0, 51544, (-2147483648.0 * 3660.0) / 86400.0,
       "most negative hour and minute"},
      {2000, 1, 1, 0, 0, dmax, 51544, dmax / 86400.0, "largest finite second"},
      {2000, 1, 1, imax, 0, inf, 51544, inf, "infinite second"},
      {2000, 1, 1, imax, 0, -inf, 51544, -inf, "negative infinite second"},
      {2000, 1, 1, 0, 0, nan, 51544, nan, "NaN second passes through to the fraction"},
  };
  for (const auto& c : cases) expect_case(c);
}

}  // namespace
