// civjts_: seconds from 0h of the reference day, read at every call; years refused;
// extreme fields and reference days.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>

#include "civil_fields.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using orvadel_test::imax;
using orvadel_test::imin;
constexpr double sentinel_offset = -777.25;

struct offset_case {
  int32_t reference_day;
  int32_t year, month, day, hour, minute;
  double second;
  double offset;
  const char* why;
};

void expect_cases(const offset_case* begin, const offset_case* end) {
  for (const offset_case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->why);
    mjdoff_.reference_day = c->reference_day;
    double offset = sentinel_offset;
    civjts_(&c->year, &c->month, &c->day, &c->hour, &c->minute, &c->second, &offset);
    EXPECT_SAME_DOUBLE(offset, c->offset);
  }
}

// Day differences from the published MJDs (2000-01-01 is 51544, 1900-01-01 is 15019
// under the four-year rule, 2016-06-30 is 57569), times 86400, plus the time of day.
const offset_case worked_cases[] = {
    {51544, 2000, 1, 1, 0, 0, 0.0, 0.0, "0h of the reference day"},
    {51544, 2000, 1, 2, 1, 0, 0.0, 90000.0, "a day and an hour later"},
    {51544, 1999, 12, 31, 23, 0, 0.0, -3600.0, "an hour before: negative"},
    {51544, 2000, 1, 1, 24, 0, 0.0, 86400.0, "24:00 of the reference day"},
    {51544, 1900, 1, 1, 0, 0, 0.0, -36525.0 * 86400.0, "a hundred years of 365.25 days back"},
    {51544, 2016, 6, 30, 23, 59, 59.5, 6025.0 * 86400.0 + 86399.5, "end of the table"},
    {51545, 2000, 1, 2, 1, 0, 0.0, 3600.0, "the reference day is read at the call"},
    {0, 2000, 1, 1, 0, 0, 0.0, 51544.0 * 86400.0, "reference day never set: counts from MJD 0"},
};

TEST(Civjts, WorkedValues) { expect_cases(std::begin(worked_cases), std::end(worked_cases)); }

TEST(Civjts, YearsBefore1900WriteNothing) {
  mjdoff_.reference_day = 51544;
  const int32_t years[] = {1899, imin};
  for (const int32_t year : years) {
    SCOPED_TRACE(year);
    const int32_t month = 13, day = 1, hour = 0, minute = 0;  // month 13 would reach 1900
    const double second = 0.0;
    double offset = sentinel_offset;
    civjts_(&year, &month, &day, &hour, &minute, &second, &offset);
    EXPECT_SAME_DOUBLE(offset, sentinel_offset);
    EXPECT_EQ(mjdoff_.reference_day, 51544);
  }
}

// The day difference is formed in 64 bits, so it cannot wrap; products of up to 2^33
// days by 86400 and the hour and minute terms are exact in double precision.
TEST(Civjts, ExtremeFieldsAndReferenceDays) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double dmax = std::numeric_limits<double>::max();
  const offset_case cases[] = {
      {imin, imax, imax, imax, 0, 0, 0.0, 4294967295.0 * 86400.0,
       "day number saturated at INT32_MAX, reference day INT32_MIN: 2^32 - 1 days"},
      {imax, 1900, 1, 1, 0, 0, 0.0, (15019.0 - 2147483647.0) * 86400.0,
       "reference day INT32_MAX, date 1900-01-01"},
      {51544, 2000, 1, 1, imax, imax, 0.0, 2147483647.0 * 3600.0 + 2147483647.0 * 60.0,
       "largest hour and minute"},
      {51544, 2000, 1, 1, imin, imin, 0.0, -2147483648.0 * 3600.0 + -2147483648.0 * 60.0,
       "most negative hour and minute"},
      {51544, 2000, 1, 1, imax, imax, -dmax, -dmax, "the second dominates"},
      {51544, 2000, 1, 1, 0, 0, inf, inf, "infinite second"},
      {51544, 2000, 1, 1, 0, 0, nan, nan, "NaN second passes through"},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

}  // namespace
