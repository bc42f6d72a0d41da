// mjdciv_: the date from the day number alone, the whole fraction read as the time of
// day with every field truncated, the round trip with civmjd_, and extreme inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "civil_fields.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using orvadel_test::civil;
using orvadel_test::imax;
using orvadel_test::imin;
using orvadel_test::sentinel_field;
using orvadel_test::sentinel_second;

civil to_civil(int32_t mjd, double fraction) {
  civil c;
  mjdciv_(&mjd, &fraction, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
  return c;
}

struct pair_case {
  int32_t mjd;
  double fraction;
  int32_t year, month, day, hour, minute;
  double second;
  const char* why;
};

void expect_fields(const civil& got, const pair_case& want) {
  EXPECT_EQ(got.year, want.year);
  EXPECT_EQ(got.month, want.month);
  EXPECT_EQ(got.day, want.day);
  EXPECT_EQ(got.hour, want.hour);
  EXPECT_EQ(got.minute, want.minute);
  EXPECT_SAME_DOUBLE(got.second, want.second);
}

// Dates: the published MJD of each date, under the four-year rule outside 1900-03-01 to
// 2100-02-28.  Times: the fraction times 24, 60, 60 is exact for these fractions.
const pair_case worked_cases[] = {
    {51544, 0.75, 2000, 1, 1, 18, 0, 0.0, "18:00 on 1 January 2000"},
    {44244, 0.0, 1980, 1, 6, 0, 0, 0.0, "start of the GPS scale"},
    {15019, 0.0, 1900, 1, 1, 0, 0, 0.0, "1 January 1900"},
    {15078, 0.0, 1900, 2, 29, 0, 0, 0.0, "29 February 1900 under the four-year rule"},
    {88128, 0.0, 2100, 2, 29, 0, 0, 0.0, "29 February 2100 under the four-year rule"},
    {51575, 0.0, 2000, 2, 1, 0, 0, 0.0, "civmjd_(2000, 1, 32) read back"},
    {51603, 0.0, 2000, 2, 29, 0, 0, 0.0, "civmjd_(2000, 3, 0) read back"},
    {51910, 0.0, 2001, 1, 1, 0, 0, 0.0, "civmjd_(2000, 13, 1) read back"},
    {51513, 0.0, 1999, 12, 1, 0, 0, 0.0, "civmjd_(2000, 0, 1) read back"},
    {51971, 0.0, 2001, 3, 3, 0, 0, 0.0, "civmjd_(2000, 15, 1) read back"},
    {51544, 1.0, 2000, 1, 1, 24, 0, 0.0, "fraction 1 is 24:00 of the same date"},
    {51544, 1.5, 2000, 1, 1, 36, 0, 0.0, "fraction 1.5 is hour 36 of the same date"},
    {51544, -0.25, 2000, 1, 1, -6, 0, 0.0, "a negative fraction gives hour -6"},
    {51544, -1.0 / 64.0, 2000, 1, 1, 0, -22, -30.0,
     "minus 22.5 minutes: the hour truncates to 0, the minute to -22, the second is -30"},
};

TEST(Mjdciv, WorkedValues) {
  for (const auto& c : worked_cases) {
    SCOPED_TRACE(c.why);
    expect_fields(to_civil(c.mjd, c.fraction), c);
  }
}

// 19:42:00 is 70920/86400 of a day.  The nearest double lies below it, so the hours come
// out as 19.69999999999999929, the minutes as 41.99999999999995737, and the minute
// truncates to 41 with a second just below 60 (each step evaluated in double precision
// with Python).
TEST(Mjdciv, WholeMinuteMayReadAsTheMinuteBefore) {
  const civil c = to_civil(51544, 70920.0 / 86400.0);
  EXPECT_EQ(c.hour, 19);
  EXPECT_EQ(c.minute, 41);
  EXPECT_SAME_DOUBLE(c.second, 59.99999999999744);
}

// Days per month under the four-year rule, independent of the library's formulas.
int32_t days_in_month(int32_t year, int32_t month) {
  static const int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  return days[month - 1];
}

// Every date from 1 January 1900 through 31 December 2900: civmjd_ numbers the days
// consecutively from 15019, and mjdciv_ gives back the same date at 0h.
TEST(Mjdciv, RoundTripOfEveryDateFrom1900Through2900) {
  const int32_t zero = 0;
  const double no_second = 0.0;
  int32_t expected_mjd = 15019;
  for (int32_t year = 1900; year <= 2900; ++year) {
    for (int32_t month = 1; month <= 12; ++month) {
      for (int32_t day = 1; day <= days_in_month(year, month); ++day) {
        int32_t mjd = sentinel_field;
        double fraction = sentinel_second;
        civmjd_(&year, &month, &day, &zero, &zero, &no_second, &mjd, &fraction);
        ASSERT_EQ(mjd, expected_mjd) << year << '-' << month << '-' << day;
        const civil back = to_civil(mjd, fraction);
        ASSERT_EQ(back.year, year) << "MJD " << mjd;
        ASSERT_EQ(back.month, month) << "MJD " << mjd;
        ASSERT_EQ(back.day, day) << "MJD " << mjd;
        ASSERT_EQ(back.hour, 0) << "MJD " << mjd;
        ASSERT_EQ(back.minute, 0) << "MJD " << mjd;
        ASSERT_SAME_DOUBLE_OR_FAIL(back.second, 0.0);
        ++expected_mjd;
      }
    }
  }
  // 1001 years of 365 days and 251 leap days.
  EXPECT_EQ(expected_mjd, 15019 + 1001 * 365 + 251);
}

// Extreme inputs.  Expected values worked through the steps of the conversion in Python
// (exact integers, double products and quotients), with truncation to 32 bits that
// saturates at INT32_MIN/INT32_MAX and gives 0 for a NaN.
TEST(Mjdciv, ExtremeInputs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const pair_case cases[] = {
      {imax, 0.0, 5881348, 9, 3, 0, 0, 0.0, "largest day number"},
      {imax, 0.5, 5881348, 9, 3, 12, 0, 0.0, "largest day number, noon"},
      {imin, 0.0, -5877630, 2, 2, 0, 0, 0.0, "most negative day number"},
      {0, 0.0, 1858, 11, 18, 0, 0, 0.0,
       "MJD 0 is Gregorian 17 November 1858; the four-year rule counts 1900 as leap"},
      // Dates from a Python evaluation of the steps with truncation toward zero.
      {-2401476, 0.0, -4715, 1, 1, 0, 0, 0.0, "first day of the normal form: 1 January -4715"},
      {-2401477, 0.0, -4715, 0, 31, 0, 0, 0.0,
       "the day before: the truncations toward zero give month 0, day 31"},
      {51544, nan, 2000, 1, 1, 0, 0, nan, "NaN fraction: hour and minute 0, second NaN"},
      {51544, inf, 2000, 1, 1, imax, imax, inf, "infinite fraction saturates"},
      {51544, -inf, 2000, 1, 1, imin, imin, -inf, "negative infinite fraction saturates"},
      {51544, 1e300, 2000, 1, 1, imax, imax, 8.640000000000001e+304,
       "huge fraction: hour and minute saturate, the second stays huge"},
      {51544, 1e8, 2000, 1, 1, imax, imax, 780209851980.0,
       "2.4e9 hours: hour saturates, (2.4e9 - INT32_MAX) * 60 minutes saturate too"},
      {51544, -1e8, 2000, 1, 1, imin, imin, -780209848320.0,
       "-2.4e9 hours saturate at INT32_MIN, the minutes likewise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    expect_fields(to_civil(c.mjd, c.fraction), c);
  }
}

}  // namespace
