// gps2utc_: the offset less GPS - UTC of its GPS day, on the same base; NaN wherever
// that value is missing, and for a NaN offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

double utc(int32_t reference_day, double offset) {
  mjdoff_.reference_day = reference_day;
  return gps2utc_(&offset);
}

TEST(Gps2utc, WorkedValues) {
  // 13 s by noon of 1 January 2000; 17 s from 0h GPS of 1 July 2015, already in the
  // first 16 seconds of that GPS day.
  EXPECT_SAME_DOUBLE(utc(51544, 43200.0), 43187.0);
  EXPECT_SAME_DOUBLE(utc(57203, 86416.0), 86399.0);
  EXPECT_SAME_DOUBLE(utc(57203, 86400.0), 86383.0);
  EXPECT_SAME_DOUBLE(utc(57204, 0.0), -17.0);
}

// The step to 17 s at 0h GPS of 1 July 2015 (MJD 57204), seen from 1 January 2000:
// just before the boundary the old 16 s is subtracted.
TEST(Gps2utc, SubtractsTheValueOfTheGpsDay) {
  const double boundary = 86400.0 * (57204 - 51544);
  const double just_before = std::nextafter(boundary, 0.0);
  EXPECT_SAME_DOUBLE(utc(51544, boundary), boundary - 17.0);
  EXPECT_SAME_DOUBLE(utc(51544, just_before), just_before - 16.0);
  EXPECT_SAME_DOUBLE(utc(51544, -86400.0 * (51544 - 44244)), -86400.0 * (51544 - 44244));
}

TEST(Gps2utc, NanWhereGpsMinusUtcIsMissing) {
  EXPECT_SAME_DOUBLE(utc(0, 0.0), nan);          // reference day never set
  EXPECT_SAME_DOUBLE(utc(44244, -1.0), nan);     // before the table
  EXPECT_SAME_DOUBLE(utc(57569, 86400.0), nan);  // after it
  EXPECT_SAME_DOUBLE(utc(51544, nan), nan);      // a NaN offset, though its day has 13 s
  EXPECT_SAME_DOUBLE(utc(51544, inf), nan);
  EXPECT_SAME_DOUBLE(utc(51544, -inf), nan);
  EXPECT_SAME_DOUBLE(utc(std::numeric_limits<int32_t>::max(), 86400.0), nan);
}

// mjdoff_ 0 is a reference day like any other: MJD 0 lies outside the table, but an
// offset of 44244 days reaches 6 January 1980, where GPS - UTC is 0, and 2000-01-01
// noon (51544.5 days) has 13 s.
TEST(Gps2utc, ReferenceDayZeroCountsFromMjdZero) {
  EXPECT_SAME_DOUBLE(utc(0, 86400.0 * 44243), nan);
  EXPECT_SAME_DOUBLE(utc(0, 86400.0 * 44244), 3822681600.0);
  EXPECT_SAME_DOUBLE(utc(0, 86400.0 * 51544.5), 4453444800.0 - 13.0);
}

}  // namespace
