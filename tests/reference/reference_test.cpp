// The reference evaluation against published values of the model, so that it is anchored
// to more than its agreement with the library.  Every expected value below is one of the
// model's documented edge values, with the precision it is given to.
#include "reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "same_double.hpp"

namespace {

namespace ref = orvadel::reference;

// One expected angle in radians for a GPS time pair; why is printed with a failure.
struct angle_case {
  std::int32_t reference_day, mjd_day;
  double day_fraction, angle;
  const char* why;
};

// Only the reference day differs between the rows. Three more leap seconds turn the Earth back by
// 3 * 360.9856 / 86400 = 0.01253 degrees, or 0.000219 rad, which is the difference between the two
// angles.
constexpr angle_case angle_cases[] = {
    {51544, 51544, 0.5, 4.894013237762567, "noon of 1 January 2000: 13 s of GPS - UTC"},
    {57000, 51544, 0.5, 4.893794474286907,
     "the same instant with reference day 57000: 16 s, the leap seconds follow it"},
};

TEST(ReferenceGetghar, PublishedAngles) {
  for (const auto& c : angle_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR_ABS(ref::getghar(c.reference_day, c.mjd_day, c.day_fraction), c.angle, 1e-12);
  }
}

// The leap-second lookup starts from the reference day and adds 86400 * day_fraction seconds, so
// either argument can leave the table. The NaN it then returns passes through getghar unchanged.
TEST(ReferenceGetghar, OutsideTheLeapSecondTable) {
  EXPECT_TRUE(std::isnan(ref::getghar(0, 51544, 0.5))) << "reference day never set";
  EXPECT_TRUE(std::isnan(ref::getghar(57569, 57569, 1.0))) << "looks up day 57570";
  // 0.999999 of a day is 86399.9136 s, still inside the last day.
  EXPECT_TRUE(std::isfinite(ref::getghar(57569, 57569, 0.999999)));
  EXPECT_TRUE(std::isfinite(ref::getghar(44244, 44244, 0.0)));
  EXPECT_TRUE(std::isnan(ref::getghar(44244, 44244, -1e-9))) << "looks up day 44243";
  // About 11544 days before J2000 the angle in degrees is negative, and truncation toward zero
  // leaves a remainder that is not positive, so this reaches the step that adds a turn. Both ends
  // of the interval are accepted.
  const double before_j2000 = ref::getghar(51544, 40000, 0.3);
  EXPECT_TRUE(before_j2000 >= 0.0 && before_j2000 <= 6.283185307179586) << before_j2000;
}

// The member's type has three parameters, which selects the overloads that use the library's leap
// table. The distance is both an expected value and the scale of the position tolerance.
struct body_case {
  ref::vec3 (*routine)(std::int32_t, std::int32_t, double);
  std::int32_t reference_day, mjd_day;
  double day_fraction;
  ref::vec3 position;
  double distance;
  const char* why;
};

const body_case body_cases[] = {
    {ref::sunxyz,
     55000,
     55000,
     0.5,
     {1.3948341867e11, 7.910711788e8, 6.039806390e10},
     1.520005789e11,
     "Sun, 18 June 2009 at noon"},
    {ref::moonxyz,
     55000,
     55000,
     0.5,
     {1.698337247e8, -3.204815122e8, 1.030177289e8},
     3.770471406e8,
     "Moon, 18 June 2009 at noon"},
    {ref::moonxyz,
     51544,
     51544,
     0.5,
     {2.096341895e8, -3.348309884e8, -7.611464544e7},
     4.023079958e8,
     "Moon, 1 January 2000 at noon"},
};

// Each component is held to a fraction of the whole distance, about 152 m for the Sun and 0.38 m
// for the Moon in the 2009 rows. A tolerance relative to the component would be far tighter on the
// Sun's y, which is under one percent of the distance.
TEST(ReferenceSunAndMoon, PublishedPositionsWithin1e9OfTheDistance) {
  for (const auto& c : body_cases) {
    SCOPED_TRACE(c.why);
    const ref::vec3 p = c.routine(c.reference_day, c.mjd_day, c.day_fraction);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(p[i], c.position[i], 1e-9 * c.distance) << i;
    EXPECT_NEAR_REL(std::sqrt((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]), c.distance, 1e-9);
  }
}

TEST(ReferenceSunAndMoon, ReferenceDayNeverSet) {
  using body_routine = ref::vec3 (*)(std::int32_t, std::int32_t, double);
  // Naming the pointer type picks one overload of each routine; the bare names would be ambiguous
  // in this list.
  for (const body_routine routine : {body_routine{ref::sunxyz}, body_routine{ref::moonxyz}}) {
    // Day 0 precedes the table, so the angle is NaN and spoils x and y, while the turn about the z
    // axis hands z through.
    const ref::vec3 p = routine(0, 51544, 0.5);
    EXPECT_TRUE(std::isnan(p[0]) && std::isnan(p[1]));
    EXPECT_TRUE(std::isfinite(p[2])) << "z does not depend on the sidereal angle";
  }
}

// Shared by the library's table and the table of UTC steps below. The offset counts from 0h GPS of
// reference_day and may be negative or exceed a day.
struct leap_case {
  std::int32_t reference_day;
  double offset_seconds, gps_minus_utc;  // NaN: outside the table
  const char* why;
};

// NaN is unequal to itself, so rows expecting it need a comparison that matches NaN with NaN.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The long offset, 315576000 s, is 3652.5 days and lands at noon of day 55196. The NaN offsets
// show that the lookup neither steps to another day nor returns NaN for them.
constexpr leap_case leap_cases[] = {
    {57204, 0.0, 17.0, "first day of the last step"},
    {57204, -1.0, 16.0, "one second back is the day before"},
    {44244, 0.0, 0.0, "first day of the table"},
    {44244, -1.0, nan, "before the table"},
    {57569, 86399.999, 17.0, "last moment of the table"},
    {57569, 86400.0, nan, "after the table"},
    {0, 0.0, nan, "reference day never set"},
    {51544, 43200.0, 13.0, "noon of 1 January 2000"},
    {51544, 315576000.0, 15.0, "noon of 31 December 2009, ten years on"},
    {51544, nan, 13.0, "a NaN offset stays on the reference day"},
    {57204, nan, 17.0, "a NaN offset on the first day of a step takes the step"},
};

TEST(ReferenceGpsleap, TableOfCases) {
  for (const auto& c : leap_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_SAME_DOUBLE(ref::gpsleap(c.reference_day, c.offset_seconds), c.gps_minus_utc);
  }
}

// A table of UTC's own steps: each takes effect at 0h UTC of its day, TAI - UTC - 19 s
// from 0h GPS; before 1980 that falls in the GPS day before.
TEST(ReferenceGpsleap, TableOfUtcStepsChangesAtTheirUtcInstants) {
  // The entry {41317, 10.0} becomes GPS - UTC = -9 s, effective 9 s before 0h GPS of day 41317,
  // which is second 86391 of day 41316. The entry {57754, 37.0} becomes 18 s and takes effect 18 s
  // into its own day. The fall from 37 to 36 covers a negative step.
  const ref::leap_table table = ref::leap_table_at_utc_instants(
      {{41317, 10.0}, {41499, 11.0}, {57204, 36.0}, {57754, 37.0}, {62502, 36.0}}, 62600);
  const leap_case cases[] = {
      {41316, 86390.999, nan, "before 1972-01-01 0h UTC"},
      {41316, 86391.0, -9.0, "1972-01-01 0h UTC, the table's first instant"},
      {41498, 86391.999, -9.0, "the last of 1972-06-30 23:59:60"},
      {41498, 86392.0, -8.0, "1972-07-01 0h UTC"},
      {57754, 17.999, 17.0, "2016-12-31 23:59:60.999"},
      {57754, 18.0, 18.0, "2017-01-01 0h UTC"},
      {57753, 86418.0, 18.0, "the same instant from the day before"},
      {62502, 16.999, 18.0, "the last of a day 86399 s long"},
      {62502, 17.0, 17.0, "the day after a negative step"},
      {62600, 86399.999, 17.0, "the last moment of the table"},
      {62600, 86400.0, nan, "after the table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_SAME_DOUBLE(ref::gpsleap(c.reference_day, c.offset_seconds, table), c.gps_minus_utc);
  }
}

// The permanent deformation: radial +0.0603 m on the equator, -0.1205 m at the poles, and
// at 45 degrees geocentric both terms along their directions.
TEST(ReferencePermanentDeformation, EquatorPoleAndMidLatitude) {
  const double r = 6371000.0, h = r / std::sqrt(2.0);
  // At 45 degrees P2 = (3 * 0.5 - 1) / 2 = 0.25 and sin(2 phi) = 1.
  const double radial = (-0.1206 + 0.0001 * 0.25) * 0.25, north = -0.0252 - 0.0001 * 0.25;
  // On the equator P2 = -0.5, so the radial part is (-0.1206 - 0.00005) * -0.5 = 0.060325. In the
  // last row up is (0, 1, 1) / sqrt(2) and north is (0, -1, 1) / sqrt(2), hence the difference in
  // y and the sum in z.
  const struct {
    ref::vec3 station, deformation;
    const char* why;
  } cases[] = {
      {{r, 0.0, 0.0}, {0.060325, 0.0, 0.0}, "equator at longitude 0"},
      {{0.0, -r, 0.0}, {0.0, -0.060325, 0.0}, "equator at longitude -90"},
      {{0.0, 0.0, r}, {0.0, 0.0, -0.1205}, "north pole, on the axis"},
      {{0.0, h, h},
       {0.0, (radial - north) / std::sqrt(2.0), (radial + north) / std::sqrt(2.0)},
       "45 degrees north at longitude 90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ref::vec3 d = ref::permanent_deformation(c.station);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(d[i], c.deformation[i], 1e-15) << i;
  }
}

TEST(ReferenceMjdciv, TruncatedFieldsAndTheWholeFraction) {
  // 70920 s is 19:42:00, but the fraction comes back from its rounding just below that, and
  // truncation shows 41 minutes and almost 60 seconds.
  const ref::civil_time t = ref::mjdciv(51544, 70920.0 / 86400.0);
  EXPECT_EQ(t.hour, 19);
  EXPECT_EQ(t.minute, 41);
  EXPECT_SAME_DOUBLE(t.second, 59.99999999999744);
  // A fraction of 1.0 does not carry into the date: the day stays and the hour reads 24.
  const ref::civil_time midnight = ref::mjdciv(51544, 1.0);
  EXPECT_EQ(midnight.year, 2000);
  EXPECT_EQ(midnight.month, 1);
  EXPECT_EQ(midnight.day, 1);
  EXPECT_EQ(midnight.hour, 24);
  // 1900 divides by four, so the four-year rule gives it a 29 February that the Gregorian calendar
  // lacks.
  const ref::civil_time leap_1900 = ref::mjdciv(15078, 0.0);
  EXPECT_EQ(leap_1900.month, 2);
  EXPECT_EQ(leap_1900.day, 29);
}

TEST(ReferenceCalctide, TimeColumnWrittenBackDateAndReferenceDay) {
  std::vector<double> series(4 * ref::series_rows);
  // 32 January must come back as 1 February, so the date, longitude and reference day are all
  // variables the call can overwrite.
  std::int32_t year = 2016, month = 1, day = 32, reference_day = 0;
  double lon = -75.0;
  ref::calctide(year, month, day, 40.0, lon, 1, series.data(), reference_day);
  EXPECT_EQ(year, 2016);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(reference_day, 57419);
  EXPECT_SAME_DOUBLE(lon, 285.0);
  // The first 1441 entries are the time column in seconds, from 0 to 86400 in steps of a minute.
  for (int k = 0; k < ref::series_rows; ++k) {
    ASSERT_SAME_DOUBLE_OR_FAIL(series[k], 60.0 * k) << "row " << k;
  }

  // 1 December 1899 in normal form: refused, nothing written.
  year = 1900, month = 0, day = 1, reference_day = 51544, lon = -30.0;
  // The fill value makes any write to the series visible.
  std::fill(series.begin(), series.end(), -1.0);
  ref::calctide(year, month, day, 30.0, lon, 1, series.data(), reference_day);
  EXPECT_EQ(year, 1900);
  EXPECT_EQ(month, 0);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(reference_day, 51544);
  // Still -30 and not 330, so the refusal comes before the longitude is normalised.
  EXPECT_SAME_DOUBLE(lon, -30.0);
  for (double v : series) ASSERT_SAME_DOUBLE_OR_FAIL(v, -1.0);
}

}  // namespace
