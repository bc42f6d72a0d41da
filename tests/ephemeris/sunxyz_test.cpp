// sunxyz_ through the shared library: the position against an independent evaluation
// and a worked example, properties of the series and of the frames over the table's
// 36 years, the equinoxes of 2009, NaN results, and the constant blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "ephemeris_checks.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using namespace ephemeris_test;

constexpr body_case sun_cases[] = {
    {55000,
     0.5,
     55000,
     {139483418665.98404, 791071178.7830534, 60398063895.854393},
     "18 June 2009 noon, near the solstice"},
    {51544, 0.5, 51544, {135358002555.38927, 2093808157.1791, -57555634895.048927}, "J2000.0"},
    {44300,
     0.25,
     44300,
     {-7988561590.0329285, 146933543932.42908, -18336412868.787544},
     "1980, no leap seconds yet"},
    {48000, 0.8125, 48000, {-56785685019.388824, -135984902139.27501, 29446467244.320656}, "1990"},
    {57500,
     0.96875,
     57500,
     {-144177171863.29663, -27660602941.547318, 32760077069.877434},
     "2016, 17 leap seconds"},
    {53000,
     1.0,
     53000,
     {-135105896773.11557, -776492221.41222572, -58219311562.801125},
     "24:00: leap seconds of the next day"},
};

TEST(Sunxyz, AgreesWithAnIndependentEvaluation) {
  for (const auto& c : sun_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.reference_day;
    const vec s = sun(c.mjd, c.frac);
    const double tol = 1e-9 * length(c.want);  // m
    EXPECT_NEAR_ABS(s.x, c.want.x, tol);
    EXPECT_NEAR_ABS(s.y, c.want.y, tol);
    EXPECT_NEAR_ABS(s.z, c.want.z, tol);
  }
}

// Worked example, rounded to 10 digits (the reference script reproduces it).
// 18 June 2009, 12:00 GPS: about 1.52e11 m away (near aphelion), close to the
// northern solstice and, with the equation of time near -1 minute, a little east of
// the Greenwich meridian shortly before its transit.
TEST(Sunxyz, WorkedExampleAtMidsummer2009) {
  mjdoff_.reference_day = 55000;
  const vec s = sun(55000, 0.5);
  EXPECT_NEAR_REL(s.x, 1.3948341867e11, 1e-9);
  EXPECT_NEAR_REL(s.y, 7.910711788e8, 1e-9);
  EXPECT_NEAR_REL(s.z, 6.039806390e10, 1e-9);
  EXPECT_NEAR_REL(length(s), 1.520005789e11, 1e-9);
  EXPECT_NEAR_ABS(longitude_deg(s), 0.325, 0.0005);
  EXPECT_NEAR_ABS(declination_deg(s), 23.41, 0.005);
}

// Over the whole leap-second table: the distance (149.619 - 2.499 cos M - 0.021 cos 2M)
// Gm lies between its values at M = 0 and M = 180 deg; the Sun stays on the ecliptic,
// so |z| <= r sin(obliquity) and its ecliptic latitude, recovered from the Earth-fixed
// vector with the angle of getghar_, is zero.  A wrong sign or angle in the turn to the
// Earth-fixed frame would show as a latitude of degrees.
TEST(Sunxyz, StaysOnTheEclipticWithinItsDistanceRange) {
  double r_min = INFINITY, r_max = 0.0;
  int i = 0;
  for (int32_t mjd = 44244; mjd <= 57569; mjd += 3, ++i) {
    const double frac = std::fmod(0.6180339887 * i, 1.0);
    mjdoff_.reference_day = mjd;
    const vec s = sun(mjd, frac);
    const double r = length(s);
    SCOPED_TRACE(testing::Message() << "mjd " << mjd << " fraction " << frac);
    ASSERT_GE(r, 147099000000.0 - 1e-3);
    ASSERT_LE(r, 152097000000.0 + 1e-3);
    ASSERT_LE(std::fabs(s.z), r * 0.3977771559141214 + 1e-3);
    ASSERT_NEAR_ABS(ecliptic_latitude_deg(s, sidereal_angle(mjd, frac)), 0.0, 1e-9);
    r_min = std::min(r_min, r);
    r_max = std::max(r_max, r);
  }
  // Perihelion about 147.1e9 m, aphelion about 152.1e9 m: the samples reach both.
  EXPECT_LT(r_min, 147.2e9);
  EXPECT_GT(r_max, 152.0e9);
}

// Hourly through 2009 (reference day = the day, as the daily series uses it): the
// declination stays within the obliquity, reaches it near the solstices, and changes
// sign only at the equinoxes, 20 March 11:44 UT and 22 September 21:19 UT (published
// times; MJD 54910.489 and 55096.888).  The low-precision series is good to about
// 0.01 deg in longitude, a quarter of an hour.
TEST(Sunxyz, DeclinationThroughTheYear2009) {
  std::vector<std::pair<double, bool>> crossings;  // MJD, rising
  double max_abs_dec = 0.0;
  double prev_z = NAN, prev_t = NAN;
  for (int32_t mjd = 54832; mjd < 55197; ++mjd) {
    mjdoff_.reference_day = mjd;
    for (int h = 0; h < 24; ++h) {
      const double frac = h / 24.0;
      const vec s = sun(mjd, frac);
      const double t = mjd + frac;
      max_abs_dec = std::max(max_abs_dec, std::fabs(declination_deg(s)));
      if (!std::isnan(prev_z) && (prev_z < 0) != (s.z < 0)) {
        crossings.push_back({prev_t + (t - prev_t) * prev_z / (prev_z - s.z), s.z > 0});
      }
      prev_z = s.z;
      prev_t = t;
    }
  }
  EXPECT_LE(max_abs_dec, 23.44);
  EXPECT_GT(max_abs_dec, 23.43);
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_TRUE(crossings[0].second);
  EXPECT_NEAR_ABS(crossings[0].first, 54910.489, 0.25);
  EXPECT_FALSE(crossings[1].second);
  EXPECT_NEAR_ABS(crossings[1].first, 55096.888, 0.25);
}

TEST(Sunxyz, UnsetReferenceDayGivesNanXYAndTheSameZ) {
  mjdoff_.reference_day = 55000;
  const vec good = sun(55000, 0.5);
  mjdoff_.reference_day = 0;
  const vec s = sun(55000, 0.5);
  EXPECT_TRUE(std::isnan(s.x));
  EXPECT_TRUE(std::isnan(s.y));
  EXPECT_SAME_DOUBLE(s.z, good.z);  // z does not depend on the sidereal angle
}

TEST(Sunxyz, OutsideTheDomainGivesNan) {
  mjdoff_.reference_day = 51544;
  for (double frac : {NAN, INFINITY, -INFINITY}) {
    SCOPED_TRACE(frac);
    const vec s = sun(51544, frac);
    EXPECT_TRUE(std::isnan(s.x));
    EXPECT_TRUE(std::isnan(s.y));
    EXPECT_TRUE(std::isnan(s.z));
  }
  for (int32_t mjd : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(mjd);
    const vec s = sun(mjd, 0.5);  // whole turns of the angle beyond 32 bits
    EXPECT_TRUE(std::isnan(s.x));
    EXPECT_TRUE(std::isnan(s.y));
  }
}

TEST(Sunxyz, IgnoresAndRestoresTheConstantBlocks) {
  mjdoff_.reference_day = 55000;
  stuff_ = {0.0, 0.0, 0.0};
  comgrs_ = {0.0, 0.0};
  const vec clean = sun(55000, 0.5);
  expect_constant_blocks();
  scribble_constant_blocks();
  const vec s = sun(55000, 0.5);
  EXPECT_SAME_DOUBLE(s.x, clean.x);
  EXPECT_SAME_DOUBLE(s.y, clean.y);
  EXPECT_SAME_DOUBLE(s.z, clean.z);
  expect_constant_blocks();
  EXPECT_EQ(mjdoff_.reference_day, 55000);
}

}  // namespace
