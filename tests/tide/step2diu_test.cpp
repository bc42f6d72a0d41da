// step2diu_ through the shared library: the diurnal frequency-dependence correction
// against an independent evaluation, its 24-hour period in hour_tt, its direction on
// the equator and its independence of the station's distance.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

TEST(Step2diu, MatchesIndependentEvaluation) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 got = call_step2(step2diu_, c.station, c.hour_tt, c.tide_centuries);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], c.step2diu[i], correction_tol);
  }
}

// hour_tt enters through 15 degrees per hour: 24 hours later every argument has turned
// by a whole 360 degrees, while 12 hours later the correction is a different one (the
// K1-like main row alone, 12 mm, changes sign).
TEST(Step2diu, PeriodicInHourOver24Hours) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 base = call_step2(step2diu_, c.station, c.hour_tt, c.tide_centuries);
    for (double shift : {24.0, 48.0, -24.0}) {
      SCOPED_TRACE(testing::Message() << "hour_tt shifted by " << shift);
      const v3 got = call_step2(step2diu_, c.station, c.hour_tt + shift, c.tide_centuries);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], base[i], 1e-14);  // m
    }
    const v3 half = call_step2(step2diu_, c.station, c.hour_tt + 12.0, c.tide_centuries);
    double diff = 0.0;
    for (int i = 0; i < 3; ++i) diff += std::fabs(half[i] - base[i]);
    EXPECT_GT(diff, 1e-4);
  }
}

// On the equator sin(phi) = 0: the radial and east parts vanish, and the north part
// lies along z.
TEST(Step2diu, EquatorialStationGivesZOnly) {
  const v3 stations[] = {
      {6378137.0, 0.0, 0.0}, {3000000.0, -5628000.0, 0.0}, {-4510000.0, 4510000.0, 0.0}};
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    for (const auto& st : stations) {
      const v3 got = call_step2(step2diu_, st, c.hour_tt, c.tide_centuries);
      EXPECT_EQ(got[0], 0.0);
      EXPECT_EQ(got[1], 0.0);
      EXPECT_GT(std::fabs(got[2]), 1e-6);
    }
  }
}

TEST(Step2diu, DependsOnTheStationDirectionOnly) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 base = call_step2(step2diu_, c.station, c.hour_tt, c.tide_centuries);
    for (double k : {1e-6, 0.37, 1.0 + 1e-3, 1e4}) {
      SCOPED_TRACE(testing::Message() << "station scaled by " << k);
      const v3 got = call_step2(step2diu_, scaled(c.station, k), c.hour_tt, c.tide_centuries);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], base[i], 1e-17);
    }
  }
}

}  // namespace
