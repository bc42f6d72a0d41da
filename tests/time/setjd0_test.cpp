// setjd0_: the reference day it stores, the years it refuses, and the equivalence of
// a host's own write into mjdoff_.
#include <gtest/gtest.h>

#include <cstdint>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr int32_t sentinel_reference_day = 12345;

TEST(Setjd0, StoresTheDayNumberOfTheDate) {
  struct date_case {
    int32_t year, month, day, mjd;
    const char* why;
  };
  // Published MJDs; month 13 and day 32 run on as in civmjd_.
  const date_case cases[] = {
      {2000, 1, 1, 51544, "1 January 2000"},
      {1980, 1, 6, 44244, "start of the leap-second table"},
      {1900, 1, 1, 15019, "first accepted day"},
      {2015, 13, 1, 57388, "month 13: 1 January 2016"},
      {2016, 1, 32, 57419, "day 32: 1 February 2016"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = sentinel_reference_day;
    setjd0_(&c.year, &c.month, &c.day);
    EXPECT_EQ(mjdoff_.reference_day, c.mjd);
  }
}

TEST(Setjd0, YearsBefore1900LeaveTheReferenceDay) {
  struct date_case {
    int32_t year, month, day;
    const char* why;
  };
  const date_case cases[] = {
      {1899, 12, 31, "the day before the first accepted day"},
      {1899, 13, 1, "would be 1 January 1900: the year is tested as passed"},
      {-2147483647 - 1, 1, 1, "the most negative year"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = sentinel_reference_day;
    setjd0_(&c.year, &c.month, &c.day);
    EXPECT_EQ(mjdoff_.reference_day, sentinel_reference_day);
  }
}

// Everything that reads the reference day, evaluated at one set of arguments.
struct reference_day_readers {
  double civjts = -1.0;
  int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1;
  double second = -1.0;
  double gps2utc = -1.0, gpsleap = -1.0;
};

reference_day_readers read_all() {
  reference_day_readers r;
  const int32_t y = 2009, mo = 12, d = 31, h = 12, mi = 0;
  const double s = 0.0, offset = 315576000.0;  // noon of 31 December 2009 from 2000-01-01
  civjts_(&y, &mo, &d, &h, &mi, &s, &r.civjts);
  jtsciv_(&offset, &r.year, &r.month, &r.day, &r.hour, &r.minute, &r.second);
  r.gps2utc = gps2utc_(&offset);
  r.gpsleap = gpsleap_(&offset);
  return r;
}

TEST(Setjd0, HostWritingTheBlockEqualsSetjd0) {
  const int32_t y = 2000, mo = 1, d = 1;
  mjdoff_.reference_day = sentinel_reference_day;
  setjd0_(&y, &mo, &d);
  ASSERT_EQ(mjdoff_.reference_day, 51544);
  const reference_day_readers via_setjd0 = read_all();

  mjdoff_.reference_day = sentinel_reference_day;
  (void)read_all();  // the routines read the block at each call, not a remembered value
  mjdoff_.reference_day = 51544;
  const reference_day_readers via_host = read_all();

  EXPECT_SAME_DOUBLE(via_host.civjts, via_setjd0.civjts);
  EXPECT_EQ(via_host.year, via_setjd0.year);
  EXPECT_EQ(via_host.month, via_setjd0.month);
  EXPECT_EQ(via_host.day, via_setjd0.day);
  EXPECT_EQ(via_host.hour, via_setjd0.hour);
  EXPECT_EQ(via_host.minute, via_setjd0.minute);
  EXPECT_SAME_DOUBLE(via_host.second, via_setjd0.second);
  EXPECT_SAME_DOUBLE(via_host.gps2utc, via_setjd0.gps2utc);
  EXPECT_SAME_DOUBLE(via_host.gpsleap, via_setjd0.gpsleap);

  // And the values themselves: 3652.5 days of 86400 s; 31 December 2009, 12:00; 15 leap
  // seconds by then (1 January 2009 brought the fifteenth).
  EXPECT_SAME_DOUBLE(via_host.civjts, 315576000.0);
  EXPECT_EQ(via_host.year, 2009);
  EXPECT_EQ(via_host.month, 12);
  EXPECT_EQ(via_host.day, 31);
  EXPECT_EQ(via_host.hour, 12);
  EXPECT_EQ(via_host.minute, 0);
  EXPECT_SAME_DOUBLE(via_host.second, 0.0);
  EXPECT_SAME_DOUBLE(via_host.gpsleap, 15.0);
  EXPECT_SAME_DOUBLE(via_host.gps2utc, 315576000.0 - 15.0);
}

}  // namespace
