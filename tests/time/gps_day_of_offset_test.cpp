// The GPS day of an offset, behind gpsleap_ and gps2utc_: the floor division gives the
// day that stepping one day at a time reaches, at every boundary probed, up to the ends
// of the 32-bit range; NaN stays on the reference day; infinity has no day.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "civil_fields.hpp"
#include "day_stepping.hpp"
#include "same_double.hpp"
#include "time/leap_seconds.hpp"

namespace {

using orvadel::time::gps_day_of_offset;

using orvadel_test::imax;
using orvadel_test::imin;

// The expected result for a day count that may lie beyond 32 bits.
std::optional<int32_t> in_range(int64_t day) {
  if (day < imin || day > imax) return std::nullopt;
  return static_cast<int32_t>(day);
}

void expect_day(int32_t reference_day, double offset, std::optional<int32_t> want) {
  const std::optional<int32_t> got = gps_day_of_offset(reference_day, offset);
  ASSERT_EQ(got.has_value(), want.has_value())
      << "reference day " << reference_day << ", offset " << orvadel_test::describe(offset);
  if (want) {
    ASSERT_EQ(*got, *want) << "reference day " << reference_day << ", offset "
                           << orvadel_test::describe(offset);
  }
}

// Reference days: never set, both ends of the leap-second table, 1 January 2000, a
// negative day, and days a few steps from the ends of the 32-bit range (where probes
// beyond it must give no day).
TEST(GpsDayOfOffset, MatchesDaySteppingAtEveryProbedBoundary) {
  const int32_t reference_days[] = {0, 44244, 51544, 57569, -50000, imax - 3, imin + 3};
  for (const int32_t reference_day : reference_days) {
    for (const double offset : orvadel_test::boundary_offsets()) {
      expect_day(reference_day, offset, in_range(orvadel_test::stepped_day(reference_day, offset)));
    }
  }
}

// floor(x / 86400) without rounding, for a double x of magnitude below 2^62: its whole
// part is exact in 64 bits, and a negative fraction moves the floor one day down.
int64_t exact_floor_days(double x) {
  const double whole = std::trunc(x);
  const int64_t w = static_cast<int64_t>(whole);
  int64_t q = w / 86400;
  const int64_t r = w % 86400;
  if (r < 0 || (r == 0 && x < whole)) --q;
  return q;
}

// Too far to step, so held to an exact floor instead: offsets that put the day at, one
// day inside and one day beyond each end of the 32-bit range, each probed at the day
// boundary and one double either side of it, from three reference days.
TEST(GpsDayOfOffset, MatchesAnExactFloorAtThe32BitLimits) {
  for (const int32_t reference_day : {imin, 0, imax}) {
    for (const int64_t target : {int64_t{imin} - 1, int64_t{imin}, int64_t{imin} + 1,
                                 int64_t{imax} - 1, int64_t{imax}, int64_t{imax} + 1}) {
      const double boundary = 86400.0 * static_cast<double>(target - reference_day);
      for (const double offset : {boundary, std::nextafter(boundary, -INFINITY),
                                  std::nextafter(boundary, INFINITY), boundary + 0.5}) {
        expect_day(reference_day, offset, in_range(reference_day + exact_floor_days(offset)));
      }
    }
  }
}

TEST(GpsDayOfOffset, NanStaysOnTheReferenceDay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int32_t reference_day : {imin, 0, 51544, imax}) {
    // Day-stepping agrees: a NaN passes neither of its tests.
    ASSERT_EQ(orvadel_test::stepped_day(reference_day, nan), reference_day);
    expect_day(reference_day, nan, reference_day);
  }
}

TEST(GpsDayOfOffset, NoDayForInfinityOrHugeOffsets) {
  const double inf = std::numeric_limits<double>::infinity();
  const double dmax = std::numeric_limits<double>::max();
  for (const int32_t reference_day : {imin, 0, 51544, imax}) {
    for (const double offset : {inf, -inf, dmax, -dmax, 1e300, -1e300, 1e20, -1e20}) {
      expect_day(reference_day, offset, std::nullopt);
    }
  }
}

}  // namespace
