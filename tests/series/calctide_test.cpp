// calctide_ through the shared library: the grid, the write-backs, the reference day,
// the NaN rows outside the leap-second table, and equality with the composed routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr int rows = 1441;
constexpr double sentinel = -12345.678;

double at(const std::vector<double>& s, int k, int column) { return s[(column - 1) * rows + k]; }

struct call_result {
  int32_t year, month, day;
  double lon;
  std::vector<double> series;
};

call_result run(int32_t year, int32_t month, int32_t day, double lat, double lon,
                int32_t store = 1) {
  call_result r{year, month, day, lon, std::vector<double>(4 * rows, sentinel)};
  calctide_(&r.year, &r.month, &r.day, &lat, &r.lon, &store, r.series.data());
  return r;
}

TEST(Calctide, GridHas1441RowsWithExactSeconds) {
  const auto r = run(2009, 4, 13, 48.2, 16.37);
  for (int k = 0; k < rows; ++k) {
    SCOPED_TRACE(k);
    EXPECT_SAME_DOUBLE(at(r.series, k, 1), 60.0 * k);
    for (int c = 2; c <= 4; ++c) EXPECT_TRUE(std::isfinite(at(r.series, k, c)));
  }
  EXPECT_EQ(mjdoff_.reference_day, 54934);
  // The tide of a mid-latitude station stays within a few decimetres.
  for (int c = 2; c <= 4; ++c)
    for (int k = 0; k < rows; ++k) EXPECT_LT(std::fabs(at(r.series, k, c)), 0.5);
}

// Row k as the composed routines give it: Sun, Moon, detide_ at the day fraction nearest
// k/1440, turned into north/east/up as rge_ does at the station (lon_deg as used).
struct neu {
  double n, e, u;
};
neu composed_row(int32_t mjd, double lat_deg, double lon_deg, int k) {
  const double phi = lat_deg / 57.29577951308232, lam = lon_deg / 57.29577951308232, h = 0.0;
  double st[3];
  geoxyz_(&phi, &lam, &h, &st[0], &st[1], &st[2]);
  const double frac = (60.0 * k) / 86400.0;
  double sun[3], moon[3], d[3];
  neu r{};
  sunxyz_(&mjd, &frac, sun);
  moonxyz_(&mjd, &frac, moon);
  detide_(st, &mjd, &frac, sun, moon, d);
  rge_(&phi, &lam, &r.n, &r.e, &r.u, &d[0], &d[1], &d[2]);
  return r;
}

void expect_row(const std::vector<double>& s, int k, const neu& want) {
  SCOPED_TRACE(k);
  EXPECT_SAME_DOUBLE(at(s, k, 2), want.n);
  EXPECT_SAME_DOUBLE(at(s, k, 3), want.e);
  EXPECT_SAME_DOUBLE(at(s, k, 4), want.u);
}

TEST(Calctide, EqualsTheComposedRoutines) {
  const double lat = -33.9, lon = 151.2;
  const auto r = run(2012, 6, 30, lat, lon);
  const int32_t mjd = 56108;  // 30 June 2012, the day before a leap second
  ASSERT_EQ(mjdoff_.reference_day, mjd);
  for (int k = 0; k < rows; ++k) expect_row(r.series, k, composed_row(mjd, lat, lon, k));
}

TEST(Calctide, StoreFlagZeroWritesNothingToTheSeries) {
  mjdoff_.reference_day = 51544;
  const auto r = run(2016, 1, 32, 10.0, -75.0, 0);
  for (double v : r.series) ASSERT_SAME_DOUBLE_OR_FAIL(v, sentinel);
  // The other effects happen all the same.
  EXPECT_EQ(r.year, 2016);
  EXPECT_EQ(r.month, 2);
  EXPECT_EQ(r.day, 1);
  EXPECT_SAME_DOUBLE(r.lon, 285.0);
  EXPECT_EQ(mjdoff_.reference_day, 57419);
}

TEST(Calctide, NegativeStoreFlagStoresAsOne) {
  const auto a = run(2003, 3, 3, 60.0, 25.0, -7);
  const auto b = run(2003, 3, 3, 60.0, 25.0, 1);
  for (int i = 0; i < 4 * rows; ++i) ASSERT_SAME_DOUBLE_OR_FAIL(a.series[i], b.series[i]);
}

struct longitude_case {
  double given, written, used;
  const char* why;
};

TEST(Calctide, LongitudeIsNormalisedByOneStepAndWrittenBack) {
  const longitude_case cases[] = {
      {-75.0, 285.0, 285.0, "below 0: add 360"},
      {360.0, 0.0, 0.0, "360 becomes 0"},
      {720.0, 360.0, 360.0, "one step only: 720 becomes 360 and is used as 360"},
      {-400.0, -40.0, -40.0, "one step only: -400 becomes -40"},
      {0.0, 0.0, 0.0, "in range: unchanged"},
      {359.5, 359.5, 359.5, "in range: unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run(2010, 10, 10, 45.0, c.given);
    EXPECT_SAME_DOUBLE(r.lon, c.written);
    for (int k : {0, 777, 1440}) expect_row(r.series, k, composed_row(55479, 45.0, c.used, k));
  }
}

TEST(Calctide, DateRunsOnAndIsWrittenBackInNormalForm) {
  const auto r = run(2016, 1, 32, 0.0, 0.0);
  EXPECT_EQ(r.year, 2016);
  EXPECT_EQ(r.month, 2);
  EXPECT_EQ(r.day, 1);
  EXPECT_EQ(mjdoff_.reference_day, 57419);
  const auto same = run(2016, 2, 1, 0.0, 0.0);
  for (int i = 0; i < 4 * rows; ++i) ASSERT_SAME_DOUBLE_OR_FAIL(r.series[i], same.series[i]);
  const auto feb = run(2016, 2, 28, 0.0, 0.0);
  EXPECT_EQ(feb.year * 10000 + feb.month * 100 + feb.day, 20160228);
}

TEST(Calctide, DaysOutsideTheLeapSecondTableGiveNaNRows) {
  struct day_case {
    int32_t y, m, d, mjd;
    int first_finite, last_finite;  // range of finite rows, empty when first > last
    const char* why;
  };
  const day_case cases[] = {
      {2016, 6, 30, 57569, 0, 1439, "last day of the table: the 24:00 row looks up 1 July"},
      {1980, 1, 5, 44243, 1440, 1440, "day before the table: only the 24:00 row is inside"},
      {2016, 11, 1, 57693, 1, 0, "after the table: every row NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run(c.y, c.m, c.d, 52.0, 4.0);
    EXPECT_EQ(mjdoff_.reference_day, c.mjd);
    EXPECT_EQ(r.year * 10000 + r.month * 100 + r.day, c.y * 10000 + c.m * 100 + c.d);
    for (int k = 0; k < rows; ++k) {
      SCOPED_TRACE(k);
      EXPECT_SAME_DOUBLE(at(r.series, k, 1), 60.0 * k);
      const bool finite = k >= c.first_finite && k <= c.last_finite;
      for (int col = 2; col <= 4; ++col) EXPECT_EQ(std::isfinite(at(r.series, k, col)), finite);
    }
  }
}

// (1900, 0, 1) passes the year test but is 1 December 1899 in normal form.  Its series
// would take its leap seconds through whatever reference day an earlier call left, so it
// is refused like a year before 1900: nothing is written, whatever the reference day.
TEST(Calctide, DateWhoseNormalFormIsBefore1900TouchesNothing) {
  const struct { int32_t y, m, d; } dates[] = {{1900, 0, 1}, {1900, 1, -30}, {1900, -11, 15}};
  for (const auto& date : dates) {
    for (int32_t reference_day : {0, 14988, 44244, 51544, 57569, 60000}) {
      SCOPED_TRACE(testing::Message() << date.y << "-" << date.m << "-" << date.d
                                      << ", reference day " << reference_day);
      mjdoff_.reference_day = reference_day;
      stuff_ = orvadel_stuff{1.0, 2.0, 3.0};
      const auto r = run(date.y, date.m, date.d, 30.0, -30.0);
      EXPECT_EQ(r.year, date.y);
      EXPECT_EQ(r.month, date.m);
      EXPECT_EQ(r.day, date.d);
      EXPECT_SAME_DOUBLE(r.lon, -30.0);
      EXPECT_EQ(mjdoff_.reference_day, reference_day);
      EXPECT_SAME_DOUBLE(stuff_.pi, 2.0);
      for (double v : r.series) ASSERT_SAME_DOUBLE_OR_FAIL(v, sentinel);
    }
  }
}

TEST(Calctide, YearBefore1900TouchesNothing) {
  mjdoff_.reference_day = 50000;
  stuff_ = orvadel_stuff{1.0, 2.0, 3.0};
  const auto r = run(1899, 12, 31, 10.0, -75.0);
  EXPECT_EQ(r.year, 1899);
  EXPECT_EQ(r.month, 12);
  EXPECT_EQ(r.day, 31);
  EXPECT_SAME_DOUBLE(r.lon, -75.0);
  EXPECT_EQ(mjdoff_.reference_day, 50000);
  EXPECT_SAME_DOUBLE(stuff_.pi, 2.0);
  for (double v : r.series) ASSERT_SAME_DOUBLE_OR_FAIL(v, sentinel);
}

TEST(Calctide, StoresTheConstantBlocks) {
  stuff_ = orvadel_stuff{0.0, 0.0, 0.0};
  comgrs_ = orvadel_comgrs{1.0, 1.0};
  run(2001, 1, 1, 0.0, 0.0, 0);
  EXPECT_SAME_DOUBLE(stuff_.deg_per_rad, 57.29577951308232);
  EXPECT_SAME_DOUBLE(stuff_.pi, 3.141592653589793);
  EXPECT_SAME_DOUBLE(stuff_.two_pi, 6.283185307179586);
  EXPECT_SAME_DOUBLE(comgrs_.semi_major_axis, 6378137.0);
  EXPECT_SAME_DOUBLE(comgrs_.ecc_squared, 0.006694380022903416);
}

// The series array between guard elements: for every store flag and every kind of date,
// nothing is written before or after the 5764 elements; with flag 0, or a date refused
// (before 1900 as passed or in normal form), nothing is written at all; with any other
// flag column 1 is filled.
TEST(Calctide, GuardsStayIntactForEveryFlagAndDate) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  struct date_case {
    int32_t y, m, d;
    bool refused;
    const char* why;
  };
  const date_case dates[] = {
      {2009, 4, 13, false, "normal date inside the leap-second table"},
      {2016, 11, 1, false, "after the table: NaN rows"},
      {1980, 1, 5, false, "the day before the table"},
      {1899, 12, 31, true, "year before 1900: refused"},
      {1000, 1, 1, true, "far before 1900: refused"},
      {lo, 1, 1, true, "INT32_MIN year: refused"},
      {1900, 0, 1, true, "1 December 1899 in normal form: refused"},
      {2000, 13, 1, false, "month 13 runs on"},
      {2000, 0, 0, false, "month 0, day 0"},
      {2000, -5, 400, false, "negative month, day beyond the month"},
      {2000, 1, 32, false, "day 32"},
      {hi, hi, hi, false, "INT32_MAX fields: the day number saturates"},
      {1900, lo, lo, true, "INT32_MIN month and day: the day number saturates, long before 1900"},
      {hi, 1, 1, false, "INT32_MAX year"},
  };
  const int32_t flags[] = {0, 1, -1, 2, lo, hi};
  constexpr int guard = 16;
  // A guard value no routine computes: a NaN with a payload of its own.
  constexpr std::uint64_t guard_bits = 0x7ff8dead0000beefULL;
  double guard_value;
  std::memcpy(&guard_value, &guard_bits, sizeof guard_value);

  for (const auto& dc : dates) {
    for (int32_t flag : flags) {
      SCOPED_TRACE(testing::Message() << dc.why << ", store flag " << flag);
      std::vector<double> buffer(4 * rows + 2 * guard, sentinel);
      for (int i = 0; i < guard; ++i) buffer[i] = buffer[buffer.size() - 1 - i] = guard_value;
      int32_t y = dc.y, m = dc.m, d = dc.d;
      const double lat = 47.0;
      double lon = 8.5;
      calctide_(&y, &m, &d, &lat, &lon, &flag, buffer.data() + guard);

      for (int i = 0; i < guard; ++i) {
        std::uint64_t before, after;
        std::memcpy(&before, &buffer[i], sizeof before);
        std::memcpy(&after, &buffer[buffer.size() - 1 - i], sizeof after);
        ASSERT_EQ(before, guard_bits) << "written before the series, element " << i - guard;
        ASSERT_EQ(after, guard_bits) << "written after the series, element " << 4 * rows + i;
      }
      const double* series = buffer.data() + guard;
      if (flag == 0 || dc.refused) {
        for (int i = 0; i < 4 * rows; ++i) ASSERT_SAME_DOUBLE_OR_FAIL(series[i], sentinel);
      } else {
        for (int k = 0; k < rows; ++k) ASSERT_SAME_DOUBLE_OR_FAIL(series[k], 60.0 * k);
      }
    }
  }
}

}  // namespace
