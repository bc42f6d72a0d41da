// Non-finite and extreme inputs end quickly and give the results the header documents.
// Every loop in the library is bounded (fixed tables, the 1441 rows, at most one turn
// of 2*pi added or taken in the sidereal angle); ctest runs this file under a TIMEOUT,
// so a call that hung on such an input would fail it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double huge = 1e308;
constexpr double sentinel = -12345.678;
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr double two_pi = 6.283185307179586;

const double non_finite[] = {inf, -inf, nan};
const double extreme[] = {inf, -inf, nan, huge, -huge};

struct civil {
  std::int32_t y = -1, m = -1, d = -1, h = -1, mi = -1;
  double s = sentinel;
};

civil to_civil(std::int32_t mjd, double fraction) {
  civil c;
  mjdciv_(&mjd, &fraction, &c.y, &c.m, &c.d, &c.h, &c.mi, &c.s);
  return c;
}

TEST(NonFiniteInputs, CalendarFields) {
  const std::int32_t y = 2000, m = 1, d = 1, h = 0, mi = 0;
  mjdoff_.reference_day = 51544;
  for (double sec : non_finite) {
    SCOPED_TRACE(sec);
    std::int32_t mjd = -1;
    double fraction = sentinel, offset = sentinel;
    civmjd_(&y, &m, &d, &h, &mi, &sec, &mjd, &fraction);
    EXPECT_EQ(mjd, 51544);  // the date does not depend on the second
    EXPECT_FALSE(std::isfinite(fraction));
    civjts_(&y, &m, &d, &h, &mi, &sec, &offset);
    EXPECT_FALSE(std::isfinite(offset));
  }
  // A NaN fraction: hour and minute 0; an infinite one (or 1e308, whose hours overflow):
  // saturated.  The date stays that of the day number.
  struct fraction_case {
    double fraction;
    std::int32_t hour;
  };
  for (const auto& c : {fraction_case{nan, 0},
                        {inf, int_max},
                        {huge, int_max},
                        {-inf, int_min},
                        {-huge, int_min}}) {
    SCOPED_TRACE(c.fraction);
    const civil t = to_civil(51544, c.fraction);
    EXPECT_EQ(t.y * 10000 + t.m * 100 + t.d, 20000101);
    EXPECT_EQ(t.h, c.hour);
    EXPECT_FALSE(std::isfinite(t.s));
  }
}

TEST(NonFiniteInputs, OffsetSeconds) {
  mjdoff_.reference_day = 51544;
  for (double off : non_finite) {
    SCOPED_TRACE(off);
    civil t;
    jtsciv_(&off, &t.y, &t.m, &t.d, &t.h, &t.mi, &t.s);
    EXPECT_EQ(t.y * 10000 + t.m * 100 + t.d, 20000101) << "the reference day's date";
    EXPECT_FALSE(std::isfinite(t.s));
  }
  // 1e308 s lies ~1e303 days away: the day saturates, the time of day stays in [0, 24h].
  struct extreme_case {
    double offset;
    std::int32_t day;
  };
  for (const auto& c : {extreme_case{huge, int_max}, {-huge, int_min}}) {
    SCOPED_TRACE(c.offset);
    civil t;
    jtsciv_(&c.offset, &t.y, &t.m, &t.d, &t.h, &t.mi, &t.s);
    const civil want = to_civil(c.day, 0.0);
    EXPECT_EQ(t.y, want.y);
    EXPECT_EQ(t.m, want.m);
    EXPECT_EQ(t.d, want.d);
    EXPECT_TRUE(t.h >= 0 && t.h <= 24 && std::isfinite(t.s));
  }
}

TEST(NonFiniteInputs, TimeScales) {
  mjdoff_.reference_day = 51544;  // 1 January 2000: GPS - UTC = 13 s
  for (double off : {inf, -inf, huge, -huge}) {
    SCOPED_TRACE(off);
    EXPECT_TRUE(std::isnan(gpsleap_(&off))) << "a day outside the table or the 32-bit range";
    EXPECT_TRUE(std::isnan(gps2utc_(&off)));
  }
  EXPECT_SAME_DOUBLE(gpsleap_(&nan), 13.0);  // NaN: the value of the reference day
  EXPECT_TRUE(std::isnan(gps2utc_(&nan)));
  EXPECT_SAME_DOUBLE(gps2tt_(&inf), inf);
  EXPECT_SAME_DOUBLE(gps2tt_(&huge), huge + 51.184);
}

TEST(NonFiniteInputs, SiderealAngleSunAndMoon) {
  mjdoff_.reference_day = 51544;
  const std::int32_t mjd = 51544;
  for (double f : extreme) {
    SCOPED_TRACE(f);
    double theta = sentinel, sun[3] = {sentinel, sentinel, sentinel},
           moon[3] = {sentinel, sentinel, sentinel};
    getghar_(&mjd, &f, &theta);
    sunxyz_(&mjd, &f, sun);
    moonxyz_(&mjd, &f, moon);
    EXPECT_TRUE(std::isnan(theta)) << "86400 f is not finite, nor is its leap-second day";
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(std::isnan(sun[i]));
      EXPECT_TRUE(std::isnan(moon[i]));
    }
  }
  // Day numbers far from J2000.0: 1.0027379 turns a day no longer fit 32 bits beyond
  // about 2.1416e9 days (NaN); up to there the angle stays within [0, 2 pi].
  for (std::int32_t day : {int_max, int_min}) {
    double theta = sentinel;
    const double f = 0.5;
    getghar_(&day, &f, &theta);
    EXPECT_TRUE(std::isnan(theta)) << day;
  }
  for (std::int32_t day : {500000000, -500000000, 2000000000, -2000000000}) {
    SCOPED_TRACE(day);
    double theta = sentinel;
    const double f = 0.25;
    getghar_(&day, &f, &theta);
    EXPECT_TRUE(theta >= 0.0 && theta <= two_pi) << theta;
  }
}

TEST(NonFiniteInputs, GeodesyAndVectors) {
  for (double v : extreme) {
    SCOPED_TRACE(v);
    double x = sentinel, y = sentinel, z = sentinel;
    const double zero = 0.0, h = 0.0;
    geoxyz_(&v, &zero, &h, &x, &y, &z);
    if (!std::isfinite(v)) {
      EXPECT_TRUE(std::isnan(x) && std::isnan(y) && std::isnan(z));
    }
    const double one = 1.0, two = 2.0, three = 3.0;
    rot1_(&v, &one, &two, &three, &x, &y, &z);
    EXPECT_SAME_DOUBLE(x, 1.0);  // the axis component is never touched
    rot3_(&v, &one, &two, &three, &x, &y, &z);
    EXPECT_SAME_DOUBLE(z, 3.0);
    if (!std::isfinite(v)) {
      EXPECT_TRUE(std::isnan(x) && std::isnan(y));
    }
  }
  double range = sentinel, az = sentinel, va = sentinel;
  lhsaaz_(&inf, &inf, &inf, &range, &az, &va);
  EXPECT_SAME_DOUBLE(range, inf);
  EXPECT_NEAR_ABS(az, 0.7853981633974483, 1e-16);  // atan2(inf, inf) = pi/4
  const double v[3] = {inf, -huge, 0.0};
  EXPECT_SAME_DOUBLE(enorm8_(v), inf);
}

TEST(NonFiniteInputs, TideModel) {
  const double station[3] = {4075578.385, 931852.890, 4801570.154};
  const double sun[3] = {137859926952.015, 54228127881.4350, 23509422341.6960};
  const double moon[3] = {-179996231.920342, -312468450.131567, -169288918.592160};
  for (double t : extreme) {
    SCOPED_TRACE(t);
    double c[3] = {sentinel, sentinel, sentinel};
    const double hour = 3.0;
    step2diu_(station, &hour, &t, c);
    EXPECT_TRUE(std::isnan(c[0]) && std::isnan(c[1]) && std::isnan(c[2]));
    step2lon_(station, &hour, &t, c);
    EXPECT_TRUE(std::isnan(c[0]) && std::isnan(c[1]) && std::isnan(c[2]));
    const double centuries = 0.1;
    step2diu_(station, &t, &centuries, c);  // 15 hour_tt degrees: infinite or NaN
    EXPECT_TRUE(std::isnan(c[0]) && std::isnan(c[1]) && std::isnan(c[2]));
    const std::int32_t mjd = 54934;
    detide_(station, &mjd, &t, sun, moon, c);
    EXPECT_TRUE(std::isnan(c[0]) && std::isnan(c[1]) && std::isnan(c[2]));
  }
  // An infinite body distance or scale factor: no finite correction comes out of it.
  const double far_sun[3] = {inf, 0.0, 0.0};
  double c[3] = {sentinel, sentinel, sentinel};
  const double f2 = 0.2;
  st1idiu_(station, far_sun, moon, &f2, &f2, c);
  EXPECT_FALSE(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]));
  st1isem_(station, sun, moon, &inf, &f2, c);
  EXPECT_FALSE(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]));
}

TEST(NonFiniteInputs, DailySeries) {
  constexpr int rows = 1441;
  struct station_case {
    double lat, lon;
    bool finite;
  };
  for (const auto& c : {station_case{inf, 10.0, false},
                        {nan, 10.0, false},
                        {45.0, inf, false},
                        {45.0, -inf, false},
                        {45.0, nan, false},
                        {huge, -huge, true}}) {
    SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
    std::vector<double> series(4 * rows, sentinel);
    int32_t y = 2009, m = 4, d = 13;
    const int32_t store = 1;
    double lon = c.lon;
    calctide_(&y, &m, &d, &c.lat, &lon, &store, series.data());
    // One step of +-360 leaves an infinity, a NaN and 1e308 as they were: not written.
    EXPECT_SAME_DOUBLE(lon, c.lon);
    EXPECT_EQ(mjdoff_.reference_day, 54934);
    for (int k = 0; k < rows; ++k) {
      ASSERT_SAME_DOUBLE_OR_FAIL(series[k], 60.0 * k);
      for (int col = 1; col < 4; ++col) {
        const double v = series[col * rows + k];
        ASSERT_EQ(std::isfinite(v), c.finite) << "row " << k;
        if (c.finite) {
          ASSERT_LT(std::fabs(v), 1.0);
        }
      }
    }
  }
}

}  // namespace
