// moonxyz_ through the shared library: the position against an independent evaluation
// and worked examples, the bounds of the series over the table's 36 years, the effect
// of the reference day, NaN results, and the constant blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ephemeris_checks.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using namespace ephemeris_test;

constexpr body_case moon_cases[] = {
    {55000,
     0.5,
     55000,
     {169833724.69039887, -320481512.2478174, 103017728.88753487},
     "18 June 2009 noon"},
    {51544, 0.5, 51544, {209634189.47858155, -334830988.4444136, -76114645.439705878}, "J2000.0"},
    {44300,
     0.25,
     44300,
     {51892524.693656012, -399537039.46921051, 49217249.343561232},
     "1980, no leap seconds yet"},
    {48000, 0.8125, 48000, {-369148851.78440309, 2005729.5933847725, -100579146.59952697}, "1990"},
    {57500,
     0.96875,
     57500,
     {373744233.1777339, 136193128.09706938, -80644508.527229488},
     "2016, 17 leap seconds"},
    {53000,
     1.0,
     53000,
     {-157887231.65545315, -335461773.68736792, -88364639.818784803},
     "24:00: leap seconds of the next day"},
};

TEST(Moonxyz, AgreesWithAnIndependentEvaluation) {
  for (const auto& c : moon_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.reference_day;
    const vec m = moon(c.mjd, c.frac);
    const double tol = 1e-9 * length(c.want);  // m
    EXPECT_NEAR_ABS(m.x, c.want.x, tol);
    EXPECT_NEAR_ABS(m.y, c.want.y, tol);
    EXPECT_NEAR_ABS(m.z, c.want.z, tol);
  }
}

// Worked examples rounded to 10 digits (declination to 0.001 deg); the reference script
// reproduces each, and gives the declination -10.906 deg for 2000.
struct worked_case {
  int32_t mjd;      // also the reference day; fraction 0.5
  vec want;         // m
  double distance;  // m
  double declination_deg;
  const char* why;
};
constexpr worked_case worked_cases[] = {
    {55000,
     {1.698337247e8, -3.204815122e8, 1.030177289e8},
     3.770471406e8,
     15.856,
     "18 June 2009 noon"},
    {51544,
     {2.096341895e8, -3.348309884e8, -7.611464544e7},
     4.023079958e8,
     -10.906,
     "1 January 2000 noon"},
};

TEST(Moonxyz, WorkedExamples) {
  for (const auto& c : worked_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.mjd;
    const vec m = moon(c.mjd, 0.5);
    EXPECT_NEAR_REL(m.x, c.want.x, 1e-9);
    EXPECT_NEAR_REL(m.y, c.want.y, 1e-9);
    EXPECT_NEAR_REL(m.z, c.want.z, 1e-9);
    EXPECT_NEAR_REL(length(m), c.distance, 1e-9);
    EXPECT_NEAR_ABS(declination_deg(m), c.declination_deg, 0.0005);
  }
}

// The precession term in the mean longitude is the single-precision 1.3972 (the output
// longitude adds back the double), a rate 1.16e-8 deg per century apart.  About 100
// centuries ahead that moves z by 2.4 m; rounding of the arguments (near 5e7 deg) is
// worth centimetres.  Reference script: z = 114528661.35471611 m, and 114528658.94239736 m
// had both been the double.
TEST(Moonxyz, MeanLongitudeTakesTheSinglePrecisionPrecession) {
  mjdoff_.reference_day = 51544;
  const vec m = moon(3704044, 0.5);
  EXPECT_NEAR_ABS(m.z, 114528661.35471611, 0.4);  // 1e-9 of the distance, m
}

// Over the whole leap-second table: the distance lies within 385000 km minus and plus
// the sum of the eight distance amplitudes (28904 km), and the ecliptic latitude,
// recovered from the Earth-fixed vector with the angle of getghar_, within the sum of
// the eight latitude amplitudes, 19201 arc-seconds.  A wrong sign or angle in the turn
// to the Earth-fixed frame, or in the obliquity, would break the latitude bound.
TEST(Moonxyz, StaysWithinTheBoundsOfItsSeries) {
  constexpr double beta_max_deg = 19201.0 / 3600.0;
  double r_min = INFINITY, r_max = 0.0, beta_abs_max = 0.0;
  int i = 0;
  for (int32_t mjd = 44244; mjd <= 57569; ++mjd, ++i) {
    const double frac = std::fmod(0.6180339887 * i, 1.0);
    mjdoff_.reference_day = mjd;
    const vec m = moon(mjd, frac);
    const double r = length(m);
    const double beta = ecliptic_latitude_deg(m, sidereal_angle(mjd, frac));
    SCOPED_TRACE(testing::Message() << "mjd " << mjd << " fraction " << frac);
    ASSERT_GE(r, 356096000.0 - 1e-3);
    ASSERT_LE(r, 413904000.0 + 1e-3);
    ASSERT_LE(std::fabs(beta), beta_max_deg + 1e-9);
    r_min = std::min(r_min, r);
    r_max = std::max(r_max, r);
    beta_abs_max = std::max(beta_abs_max, std::fabs(beta));
  }
  // The Moon comes within about 356400 km and goes out to about 406700 km, and its
  // orbit, inclined 5.1 deg, reaches latitudes near 5.3 deg: the samples see all three.
  EXPECT_LT(r_min, 360000000.0);
  EXPECT_GT(r_max, 404000000.0);
  EXPECT_GT(beta_abs_max, 5.2);
}

// The reference day enters only through the leap seconds of the sidereal angle.  More
// leap seconds mean an earlier UTC, a smaller angle, so the Moon stands further east:
// its longitude grows by 360.9856473662862 / 86400 deg per second; z stays the same.
struct reference_day_case {
  int32_t mjd, day_a, day_b;
  double leap_difference_s;  // leap seconds on day_b minus those on day_a
  const char* why;
};
constexpr reference_day_case reference_day_cases[] = {
    {51544, 51544, 57000, 3.0, "13 to 16 leap seconds"},
    {55000, 44244, 55000, 15.0, "0 to 15 leap seconds"},
    {55000, 51544, 53000, 0.0, "same leap seconds: the same position"},
};

TEST(Moonxyz, ReferenceDayTurnsXYByTheLeapSeconds) {
  for (const auto& c : reference_day_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.day_a;
    const vec a = moon(c.mjd, 0.5);
    mjdoff_.reference_day = c.day_b;
    const vec b = moon(c.mjd, 0.5);
    // Longitudes in degrees; the angle itself is near 1.2e6 deg at 2009, so rounding
    // of a few 1e-10 deg.
    EXPECT_NEAR_ABS(longitude_deg(b) - longitude_deg(a),
                    c.leap_difference_s * 360.9856473662862 / 86400.0, 1e-8);
    EXPECT_NEAR_REL(std::hypot(b.x, b.y), std::hypot(a.x, a.y), 1e-15);
    EXPECT_SAME_DOUBLE(b.z, a.z);
  }
}

TEST(Moonxyz, UnsetReferenceDayGivesNanXYAndTheSameZ) {
  mjdoff_.reference_day = 55000;
  const vec good = moon(55000, 0.5);
  mjdoff_.reference_day = 0;
  const vec m = moon(55000, 0.5);
  EXPECT_TRUE(std::isnan(m.x));
  EXPECT_TRUE(std::isnan(m.y));
  EXPECT_SAME_DOUBLE(m.z, good.z);  // z does not depend on the sidereal angle
}

TEST(Moonxyz, OutsideTheDomainGivesNan) {
  mjdoff_.reference_day = 51544;
  for (double frac : {NAN, INFINITY, -INFINITY}) {
    SCOPED_TRACE(frac);
    const vec m = moon(51544, frac);
    EXPECT_TRUE(std::isnan(m.x));
    EXPECT_TRUE(std::isnan(m.y));
    EXPECT_TRUE(std::isnan(m.z));
  }
  for (int32_t mjd : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(mjd);
    const vec m = moon(mjd, 0.5);  // whole turns of the angle beyond 32 bits
    EXPECT_TRUE(std::isnan(m.x));
    EXPECT_TRUE(std::isnan(m.y));
  }
}

TEST(Moonxyz, IgnoresAndRestoresTheConstantBlocks) {
  mjdoff_.reference_day = 55000;
  stuff_ = {0.0, 0.0, 0.0};
  comgrs_ = {0.0, 0.0};
  const vec clean = moon(55000, 0.5);
  expect_constant_blocks();
  scribble_constant_blocks();
  const vec m = moon(55000, 0.5);
  EXPECT_SAME_DOUBLE(m.x, clean.x);
  EXPECT_SAME_DOUBLE(m.y, clean.y);
  EXPECT_SAME_DOUBLE(m.z, clean.z);
  expect_constant_blocks();
  EXPECT_EQ(mjdoff_.reference_day, 55000);
}

}  // namespace
