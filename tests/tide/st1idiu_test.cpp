// st1idiu_ through the shared library: the out-of-phase diurnal correction against an
// independent evaluation, its linearity, and the single-axis results of equatorial
// stations and equatorial bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"
#include "step1_checks.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

TEST(St1idiu, MatchesIndependentEvaluation) {
  expect_reference_values(st1idiu_, &reference_case::st1idiu);
}

TEST(St1idiu, LinearInTheScaleFactors) { expect_linear_in_factors(st1idiu_); }

TEST(St1idiu, DependsOnTheStationDirectionOnly) { expect_independent_of_station_length(st1idiu_); }

// On the equator sin(phi) = 0 and cos(phi) = 1: the radial and east parts vanish and
// the north part, 0.0021 * sum of S_j with S_j = F_j Z_j (X_j sin(lon) - Y_j cos(lon)) /
// r_j^2, lies along z.
TEST(St1idiu, EquatorialStationGivesZOnly) {
  const v3 stations[] = {
      {6378137.0, 0.0, 0.0}, {3000000.0, -5628000.0, 0.0}, {-4510000.0, -4510000.0, 0.0}};
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    for (const auto& st : stations) {
      SCOPED_TRACE(testing::Message() << "station " << st[0] << ", " << st[1]);
      const double lon = std::atan2(st[1], st[0]);
      double sum_s = 0.0;
      const v3* bodies[] = {&c.sun, &c.moon};
      const double factors[] = {c.f2_sun, c.f2_moon};
      for (int j = 0; j < 2; ++j) {
        const v3& b = *bodies[j];
        sum_s += factors[j] * b[2] * (b[0] * std::sin(lon) - b[1] * std::cos(lon)) / dot(b, b);
      }
      const v3 got = call_step1(st1idiu_, st, c.sun, c.moon, c.f2_sun, c.f2_moon);
      EXPECT_EQ(got[0], 0.0);
      EXPECT_EQ(got[1], 0.0);
      EXPECT_NE(got[2], 0.0);
      EXPECT_NEAR_ABS(got[2], 0.0021 * sum_s, 1e-18);
    }
  }
}

// A body in the equatorial plane (Z_j = 0) has S_j = C_j = 0: its scale factor does not
// enter, and with both bodies there the correction is zero.
TEST(St1idiu, EquatorialBodyContributesNothing) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 sun0{c.sun[0], c.sun[1], 0.0}, moon0{c.moon[0], c.moon[1], 0.0};
    const v3 a = call_step1(st1idiu_, c.station, sun0, c.moon, c.f2_sun, c.f2_moon);
    const v3 a_ref = call_step1(st1idiu_, c.station, sun0, c.moon, 0.0, c.f2_moon);
    const v3 b = call_step1(st1idiu_, c.station, c.sun, moon0, c.f2_sun, c.f2_moon);
    const v3 b_ref = call_step1(st1idiu_, c.station, c.sun, moon0, c.f2_sun, 0.0);
    const v3 none = call_step1(st1idiu_, c.station, sun0, moon0, c.f2_sun, c.f2_moon);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NE(a[i], 0.0);
      EXPECT_SAME_DOUBLE(a[i], a_ref[i]);
      EXPECT_NE(b[i], 0.0);
      EXPECT_SAME_DOUBLE(b[i], b_ref[i]);
      EXPECT_EQ(none[i], 0.0);
    }
  }
}

}  // namespace
