// getghar_ through the shared library: the angle against an independent evaluation,
// leap seconds taken through the reference day, the ends of the leap-second table, the
// closed interval [0, 2pi], NaN outside the domain, and the constant blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ephemeris_checks.hpp"
#include "orvadel.h"
#include "same_double.hpp"

namespace {

using namespace ephemeris_test;

constexpr double two_pi = 6.283185307179586;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct angle_case {
  int32_t mjd;
  double frac;
  int32_t reference_day;
  double angle;
  const char* why;
};
// Expected angles from tests/ephemeris/reference/sun_moon_reference.py.
constexpr angle_case angle_cases[] = {
    {51544, 0.5, 51544, 4.8940132377625671, "J2000.0 noon GPS, 13 leap seconds"},
    {51544, 0.5, 57000, 4.8937944742869073,
     "same pair, reference day with 16 leap seconds: 3 s less of rotation"},
    {57569, 0.999999, 57569, 4.8765797071344252, "last second of the table's last day"},
    {44244, 0.0, 44244, 1.8280931281972812, "first instant of the table"},
    {55000, 0.5, 55000, 1.5148628027824111, "18 June 2009 noon"},
    {40000, 0.3, 44244, 6.1077848223319542, "before J2000.0: the angle in degrees is negative"},
    {40000, 0.75, 51544, 2.658826184636836, "before J2000.0, another fraction"},
    {30000, 0.1, 51544, 2.4648444682774397, "six decades before J2000.0"},
};

TEST(Getghar, AgreesWithAnIndependentEvaluation) {
  for (const auto& c : angle_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.reference_day;
    EXPECT_NEAR_ABS(sidereal_angle(c.mjd, c.frac), c.angle, 1e-12);
  }
}

// Changing the reference day from 13 to 16 leap seconds takes 3 s of UTC off the angle:
// 3 * 360.9856473662862 / 86400 degrees.
TEST(Getghar, LeapSecondsComeFromTheReferenceDay) {
  mjdoff_.reference_day = 51544;
  const double with13 = sidereal_angle(51544, 0.5);
  mjdoff_.reference_day = 57000;
  const double with16 = sidereal_angle(51544, 0.5);
  EXPECT_NEAR_ABS(with13 - with16, 3.0 * 360.9856473662862 / 86400.0 / deg_per_rad, 1e-12);
  // A reference day with the same leap seconds as 51544 gives the same bits.
  mjdoff_.reference_day = 53000;
  EXPECT_SAME_DOUBLE(sidereal_angle(51544, 0.5), with13);
}

struct end_case {
  int32_t reference_day;
  double frac;
  bool finite;
  const char* why;
};
constexpr end_case end_cases[] = {
    {57569, 0.999999, true, "last day of the table"},
    {57569, 1.0, false, "24:00 looks up day 57570, past the table"},
    {44244, 0.0, true, "first day of the table"},
    {44244, -0.0, true, "negative zero is still the first day"},
    {44244, -1e-9, false, "any negative fraction looks up day 44243"},
    {44244, -1.0, false, "a whole day before the table"},
    {0, 0.5, false, "reference day never set"},
    {57570, 0.5, false, "reference day just past the table"},
};

TEST(Getghar, EndsOfTheLeapSecondTable) {
  for (const auto& c : end_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.reference_day;
    const double theta = sidereal_angle(c.reference_day, c.frac);
    if (c.finite) {
      EXPECT_GE(theta, 0.0);
      EXPECT_LE(theta, two_pi);
    } else {
      EXPECT_TRUE(std::isnan(theta)) << theta;
    }
  }
}

TEST(Getghar, StaysInTheClosedIntervalFromZeroToTwoPi) {
  // Days from 1858 to 2132 (so the angle in degrees takes both signs), fractions across
  // and beyond the day.
  mjdoff_.reference_day = 51544;
  for (int32_t mjd = 0; mjd <= 100000; mjd += 37) {
    for (double frac : {0.0, 0.123456789, 0.5, 0.999, -0.25, 1.0}) {
      const double theta = sidereal_angle(mjd, frac);
      ASSERT_GE(theta, 0.0) << mjd << " " << frac;
      ASSERT_LE(theta, two_pi) << mjd << " " << frac;
    }
  }
}

struct domain_case {
  int32_t mjd;
  double frac;
  const char* why;
};
constexpr domain_case domain_cases[] = {
    {51544, nan, "NaN fraction"},
    {51544, std::numeric_limits<double>::infinity(), "infinite fraction"},
    {51544, -std::numeric_limits<double>::infinity(), "negative infinite fraction"},
    {std::numeric_limits<int32_t>::max(), 0.5, "turns beyond 32 bits, far future"},
    {std::numeric_limits<int32_t>::min(), 0.5, "turns beyond 32 bits, far past"},
};

TEST(Getghar, OutsideTheDomainGivesNan) {
  mjdoff_.reference_day = 51544;  // leap seconds found: only the pair is out of range
  for (const auto& c : domain_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_TRUE(std::isnan(sidereal_angle(c.mjd, c.frac)));
  }
}

TEST(Getghar, IgnoresAndRestoresTheConstantBlocks) {
  mjdoff_.reference_day = 51544;
  stuff_ = {0.0, 0.0, 0.0};
  comgrs_ = {0.0, 0.0};
  const double clean = sidereal_angle(51544, 0.5);
  expect_constant_blocks();
  scribble_constant_blocks();
  EXPECT_SAME_DOUBLE(sidereal_angle(51544, 0.5), clean);
  expect_constant_blocks();
  // The reference day is read, never written.
  EXPECT_EQ(mjdoff_.reference_day, 51544);
}

}  // namespace
