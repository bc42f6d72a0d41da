// gpsleap_: GPS - UTC of the GPS day in which an offset falls, on both sides of every
// step, at both ends of the table, with the reference day never set, and for offsets
// that are NaN, infinite or whose day lies beyond the 32-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "civil_fields.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using orvadel_test::imax;
using orvadel_test::imin;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

double leap(int32_t reference_day, double offset) {
  mjdoff_.reference_day = reference_day;
  return gpsleap_(&offset);
}

double below(double x) { return std::nextafter(x, -inf); }

// GPS - UTC and the first GPS day it applies to: the leap seconds of UTC from the GPS
// epoch through 1 July 2015 (TAI - UTC less 19 s, as published by the IERS), each taking
// effect at 0h GPS of the first day of the month after its insertion.
struct table_entry {
  int32_t year, month, day;
  int32_t first_day;
  double gps_minus_utc;
};
const table_entry table[] = {
    {1980, 1, 6, 44244, 0.0},  {1981, 7, 1, 44786, 1.0},  {1982, 7, 1, 45151, 2.0},
    {1983, 7, 1, 45516, 3.0},  {1985, 7, 1, 46247, 4.0},  {1988, 1, 1, 47161, 5.0},
    {1990, 1, 1, 47892, 6.0},  {1991, 1, 1, 48257, 7.0},  {1992, 7, 1, 48804, 8.0},
    {1993, 7, 1, 49169, 9.0},  {1994, 7, 1, 49534, 10.0}, {1996, 1, 1, 50083, 11.0},
    {1997, 7, 1, 50630, 12.0}, {1999, 1, 1, 51179, 13.0}, {2006, 1, 1, 53736, 14.0},
    {2009, 1, 1, 54832, 15.0}, {2012, 7, 1, 56109, 16.0}, {2015, 7, 1, 57204, 17.0},
};
constexpr int32_t first_table_day = 44244;  // 6 January 1980
constexpr int32_t last_table_day = 57569;   // 30 June 2016

TEST(Gpsleap, FirstDaysAreTheDatesOfTheSteps) {
  for (const auto& e : table) {
    SCOPED_TRACE(e.first_day);
    const int32_t zero = 0;
    const double no_second = 0.0;
    int32_t mjd = -1;
    double fraction = -1.0;
    civmjd_(&e.year, &e.month, &e.day, &zero, &zero, &no_second, &mjd, &fraction);
    EXPECT_EQ(mjd, e.first_day);
  }
}

// Each step seen from its own first day, from the day before it and from 1 January 2000:
// at 0h of the first day the new value, one double earlier still the old one.
TEST(Gpsleap, BothSidesOfEveryStep) {
  for (std::size_t i = 1; i < std::size(table); ++i) {
    const int32_t first = table[i].first_day;
    const double after = table[i].gps_minus_utc, before = table[i - 1].gps_minus_utc;
    SCOPED_TRACE(first);
    EXPECT_SAME_DOUBLE(leap(first, 0.0), after);
    EXPECT_SAME_DOUBLE(leap(first, 86399.999), after);
    EXPECT_SAME_DOUBLE(leap(first, -1.0), before);
    EXPECT_SAME_DOUBLE(leap(first, below(0.0)), before);
    EXPECT_SAME_DOUBLE(leap(first, -86400.0), before);

    EXPECT_SAME_DOUBLE(leap(first - 1, 86400.0), after);
    EXPECT_SAME_DOUBLE(leap(first - 1, below(86400.0)), before);

    const double from_2000 = 86400.0 * (first - 51544);
    EXPECT_SAME_DOUBLE(leap(51544, from_2000), after);
    EXPECT_SAME_DOUBLE(leap(51544, below(from_2000)), before);
  }
}

TEST(Gpsleap, BothEndsOfTheTable) {
  EXPECT_SAME_DOUBLE(leap(first_table_day, 0.0), 0.0);
  EXPECT_SAME_DOUBLE(leap(first_table_day, -1.0), nan);
  EXPECT_SAME_DOUBLE(leap(first_table_day, below(0.0)), nan);
  EXPECT_SAME_DOUBLE(leap(first_table_day - 1, 86400.0), 0.0);
  EXPECT_SAME_DOUBLE(leap(first_table_day - 1, 86399.0), nan);

  EXPECT_SAME_DOUBLE(leap(last_table_day, 86399.999), 17.0);
  EXPECT_SAME_DOUBLE(leap(last_table_day, below(86400.0)), 17.0);
  EXPECT_SAME_DOUBLE(leap(last_table_day, 86400.0), nan);
  EXPECT_SAME_DOUBLE(leap(last_table_day + 1, 0.0), nan);
  EXPECT_SAME_DOUBLE(leap(last_table_day + 1, -1.0), 17.0);
}

TEST(Gpsleap, WorkedValues) {
  EXPECT_SAME_DOUBLE(leap(57204, 0.0), 17.0);
  EXPECT_SAME_DOUBLE(leap(57204, -1.0), 16.0);
  EXPECT_SAME_DOUBLE(leap(51544, 43200.0), 13.0);
  EXPECT_SAME_DOUBLE(leap(57203, 86416.0), 17.0);      // 00:00:16 GPS on 1 July 2015
  EXPECT_SAME_DOUBLE(leap(51544, 315576000.0), 15.0);  // noon of 31 December 2009
}

// A reference day of 0, as after loading, lies 44244 days before the table.
TEST(Gpsleap, ReferenceDayNeverSet) {
  EXPECT_SAME_DOUBLE(leap(0, 0.0), nan);
  EXPECT_SAME_DOUBLE(leap(0, 43200.0), nan);
  EXPECT_SAME_DOUBLE(leap(0, below(44244.0 * 86400.0)), nan);
  EXPECT_SAME_DOUBLE(leap(0, 44244.0 * 86400.0), 0.0);
  EXPECT_SAME_DOUBLE(leap(0, 51544.5 * 86400.0), 13.0);
}

// A NaN offset passes neither stepping test, so the day stays the reference day.
TEST(Gpsleap, NanOffsetTakesTheReferenceDay) {
  EXPECT_SAME_DOUBLE(leap(51544, nan), 13.0);
  EXPECT_SAME_DOUBLE(leap(57204, nan), 17.0);
  EXPECT_SAME_DOUBLE(leap(57203, nan), 16.0);
  EXPECT_SAME_DOUBLE(leap(first_table_day, nan), 0.0);
  EXPECT_SAME_DOUBLE(leap(first_table_day - 1, nan), nan);
  EXPECT_SAME_DOUBLE(leap(0, nan), nan);
}

// Days that lie outside the table in any case: infinite offsets, and days beyond the
// 32-bit range.  The offsets 2^32 + 51544 - INT32_MAX days up from INT32_MAX, and
// 2^31 - 51544 days down from INT32_MIN, would land on 1 January 2000 if the day
// wrapped around 32 bits.  These return at once; day-stepping would never end for the
// infinities.
TEST(Gpsleap, NoDayForInfiniteOffsetsAndDaysBeyond32Bits) {
  const double dmax = std::numeric_limits<double>::max();
  EXPECT_SAME_DOUBLE(leap(51544, inf), nan);
  EXPECT_SAME_DOUBLE(leap(51544, -inf), nan);
  EXPECT_SAME_DOUBLE(leap(51544, dmax), nan);
  EXPECT_SAME_DOUBLE(leap(51544, -dmax), nan);
  EXPECT_SAME_DOUBLE(leap(51544, 1e20), nan);
  EXPECT_SAME_DOUBLE(leap(imax, 86400.0), nan);
  EXPECT_SAME_DOUBLE(leap(imin, -1.0), nan);
  EXPECT_SAME_DOUBLE(leap(imax, (4294967296.0 + 51544.0 - imax) * 86400.0 + 43200.0), nan);
  EXPECT_SAME_DOUBLE(leap(imin, -(2147483648.0 - 51544.0) * 86400.0 + 43200.0), nan);
  // The same distances without the wrap reach the table from within the range.
  EXPECT_SAME_DOUBLE(leap(imin, (51544.0 + 2147483648.0) * 86400.0 + 43200.0), 13.0);
  EXPECT_SAME_DOUBLE(leap(imax, (51544.0 - imax) * 86400.0 + 43200.0), 13.0);
}

}  // namespace
