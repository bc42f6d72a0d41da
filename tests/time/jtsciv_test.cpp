// jtsciv_: offset seconds split into whole days toward minus infinity and a remainder,
// read as a civil date and time; the day agrees with day-stepping; the round trip with
// civjts_; extreme offsets and reference days.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "civil_fields.hpp"
#include "day_stepping.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using orvadel_test::civil;
using orvadel_test::imax;
using orvadel_test::imin;
using orvadel_test::sentinel_field;
using orvadel_test::sentinel_second;

civil from_offset(int32_t reference_day, double offset) {
  mjdoff_.reference_day = reference_day;
  civil c;
  jtsciv_(&offset, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
  return c;
}

civil from_pair(int32_t mjd, double fraction) {
  civil c;
  mjdciv_(&mjd, &fraction, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
  return c;
}

void expect_same_civil(const civil& got, const civil& want) {
  EXPECT_EQ(got.year, want.year);
  EXPECT_EQ(got.month, want.month);
  EXPECT_EQ(got.day, want.day);
  EXPECT_EQ(got.hour, want.hour);
  EXPECT_EQ(got.minute, want.minute);
  EXPECT_SAME_DOUBLE(got.second, want.second);
}

struct offset_case {
  double offset;
  int32_t year, month, day, hour, minute;
  double second, second_tolerance;
  const char* why;
};

// From the reference day 51544 (1 January 2000).  Tolerance 0 where the remainder and
// its products are exact (either sign of zero is accepted); a few picoseconds where
// remainder/86400 is rounded.
const offset_case worked_cases[] = {
    {0.0, 2000, 1, 1, 0, 0, 0.0, 0.0, "0h of the reference day"},
    {86400.0, 2000, 1, 2, 0, 0, 0.0, 0.0, "a day later"},
    {1000000.0, 2000, 1, 12, 13, 46, 40.0, 1e-11, "11 days 49600 s = 13:46:40"},
    {-3600.0, 1999, 12, 31, 23, 0, 0.0, 0.0, "an hour before: the day before at 23:00"},
    {-86400.0, 1999, 12, 31, 0, 0, 0.0, 0.0, "exactly a day before"},
    {-90000.0, 1999, 12, 30, 23, 0, 0.0, 0.0, "a day and an hour before"},
    {-0.5, 1999, 12, 31, 23, 59, 59.5, 1e-11, "half a second before"},
    {-1e-300, 1999, 12, 31, 24, 0, 0.0, 0.0,
     "a remainder too small to survive + 86400: 24:00 of the day before"},
};

TEST(Jtsciv, WorkedValues) {
  for (const auto& c : worked_cases) {
    SCOPED_TRACE(c.why);
    const civil got = from_offset(51544, c.offset);
    EXPECT_EQ(got.year, c.year);
    EXPECT_EQ(got.month, c.month);
    EXPECT_EQ(got.day, c.day);
    EXPECT_EQ(got.hour, c.hour);
    EXPECT_EQ(got.minute, c.minute);
    EXPECT_NEAR_ABS(got.second, c.second, c.second_tolerance);
  }
}

TEST(Jtsciv, ReadsTheReferenceDayAtEachCall) {
  // MJD 0 is 18 November 1858 under the four-year rule; 44244 is 6 January 1980.
  civil c = from_offset(0, 43200.0);
  EXPECT_EQ(c.year, 1858);
  EXPECT_EQ(c.month, 11);
  EXPECT_EQ(c.day, 18);
  EXPECT_EQ(c.hour, 12);
  c = from_offset(44244, 43200.0);
  EXPECT_EQ(c.year, 1980);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 6);
  EXPECT_EQ(c.hour, 12);
}

// The whole days of an offset are the days that stepping 86400 s at a time reaches, at
// every day boundary and one double either side of it: the date is that of the stepped
// day, and the time of day lies within it (24:00 at most).
TEST(Jtsciv, DayIsTheOneDaySteppingReaches) {
  for (const int32_t reference_day : {15019, 44244, 51544, 57569}) {
    for (const double offset : orvadel_test::boundary_offsets()) {
      const int64_t stepped = orvadel_test::stepped_day(reference_day, offset);
      const civil got = from_offset(reference_day, offset);
      const civil want = from_pair(static_cast<int32_t>(stepped), 0.0);
      ASSERT_TRUE(got.year == want.year && got.month == want.month && got.day == want.day)
          << "reference day " << reference_day << ", offset " << orvadel_test::describe(offset)
          << ": " << got.year << '-' << got.month << '-' << got.day << ", stepping reaches "
          << want.year << '-' << want.month << '-' << want.day;
      const double seconds_of_day = got.hour * 3600.0 + got.minute * 60.0 + got.second;
      ASSERT_TRUE(seconds_of_day >= 0.0 && seconds_of_day <= 86400.0)
          << "offset " << orvadel_test::describe(offset);
    }
  }
}

// civjts_ then jtsciv_, with every field in its normal range, gives back the date, hour
// and minute, and the second within the rounding of the offset (2 ulp of its size, plus
// the picoseconds of the time-of-day products).  A whole minute may come back as the
// minute before with a second just below 60.
TEST(Jtsciv, RoundTripWithCivjts) {
  const double seconds[] = {0.0, 59.0, 30.25, 12.345678};
  for (const int32_t reference_day : {15019, 44244, 51544, 57569, 88128}) {
    mjdoff_.reference_day = reference_day;
    for (int32_t year = 1900; year <= 2099; ++year) {
      for (int32_t month = 1; month <= 12; ++month) {
        for (const double second : seconds) {
          const int32_t day = 1 + (year * 7 + month * 3) % 28;
          const int32_t hour = (year + month) % 24;
          const int32_t minute = (year * month) % 60;
          double offset = sentinel_second;
          civjts_(&year, &month, &day, &hour, &minute, &second, &offset);
          civil back;
          jtsciv_(&offset, &back.year, &back.month, &back.day, &back.hour, &back.minute,
                  &back.second);
          const double tolerance =
              2.0 * std::ldexp(1.0, std::ilogb(std::fabs(offset) + 1.0) - 52) + 1e-9;
          const double sent = hour * 3600.0 + minute * 60.0 + second;
          const double got = back.hour * 3600.0 + back.minute * 60.0 + back.second;
          const bool same_minute = back.hour == hour && back.minute == minute;
          const bool minute_before = second == 0.0 && back.second > 60.0 - tolerance;
          ASSERT_TRUE(back.year == year && back.month == month && back.day == day &&
                      (same_minute || minute_before) && back.second >= 0.0 && back.second <= 60.0 &&
                      std::fabs(got - sent) <= tolerance)
              << "reference day " << reference_day << ": " << year << '-' << month << '-' << day
              << ' ' << hour << ':' << minute << ':' << second << " came back as " << back.year
              << '-' << back.month << '-' << back.day << ' ' << back.hour << ':' << back.minute
              << ':' << orvadel_test::describe(back.second);
        }
      }
    }
  }
}

// A non-finite offset keeps the reference day's date with hour and minute 0 and a NaN
// second.  A day beyond the 32-bit range saturates; the time of day is still the exact
// remainder, so the result equals mjdciv_ of the saturated day with that remainder
// (remainders of 1e300 and of the largest double by 86400 from Python's math.fmod:
// 63360 and 51968).
TEST(Jtsciv, ExtremeOffsetsAndReferenceDays) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double dmax = std::numeric_limits<double>::max();
  struct extreme_case {
    int32_t reference_day;
    double offset;
    int32_t mjd;
    double fraction;
    const char* why;
  };
  const extreme_case cases[] = {
      {51544, inf, 51544, nan, "infinite offset"},
      {51544, -inf, 51544, nan, "negative infinite offset"},
      {51544, nan, 51544, nan, "NaN offset"},
      {51544, 1e300, imax, 63360.0 / 86400.0, "huge offset: the day saturates"},
      {51544, -1e300, imin, (86400.0 - 63360.0) / 86400.0, "huge negative offset"},
      {imin, dmax, imax, 51968.0 / 86400.0, "largest offset from the lowest day"},
      {imax, 5.0 * 86400.0, imax, 0.0, "five days past the largest day"},
      {imin, -3600.0, imin, 82800.0 / 86400.0, "an hour before the lowest day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    expect_same_civil(from_offset(c.reference_day, c.offset), from_pair(c.mjd, c.fraction));
  }
  // The pair the non-finite offsets reduce to: hour and minute of a NaN fraction are 0.
  const civil n = from_offset(51544, inf);
  EXPECT_EQ(n.year, 2000);
  EXPECT_EQ(n.hour, 0);
  EXPECT_EQ(n.minute, 0);
  EXPECT_TRUE(std::isnan(n.second));
}

}  // namespace
