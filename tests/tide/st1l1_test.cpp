// st1l1_ through the shared library: the l(1) correction against an independent
// evaluation, its linearity, that it is transverse, and that it vanishes on the equator.
#include <gtest/gtest.h>

#include "orvadel.h"
#include "same_double.hpp"
#include "step1_checks.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

TEST(St1l1, MatchesIndependentEvaluation) {
  expect_reference_values(st1l1_, &reference_case::st1l1);
}

TEST(St1l1, LinearInTheScaleFactors) { expect_linear_in_factors(st1l1_); }

TEST(St1l1, DependsOnTheStationDirectionOnly) { expect_independent_of_station_length(st1l1_); }

// The correction has no radial part: it is perpendicular to the station vector.  The
// scalar product is compared with |correction| |station|, rounding allowed at 1e-15.
TEST(St1l1, PerpendicularToTheStation) {
  const v3 extra_stations[] = {{1000.0, -2000.0, 6356000.0}, {-6000000.0, 2000000.0, -1500000.0}};
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    for (const v3& st : {c.station, extra_stations[0], extra_stations[1]}) {
      const v3 got = call_step1(st1l1_, st, c.sun, c.moon, c.f2_sun, c.f2_moon);
      const double scale = length(got) * length(st);
      EXPECT_GT(length(got), 1e-6);
      EXPECT_NEAR_ABS(dot(got, st) / scale, 0.0, 1e-15);
    }
  }
}

// Every term carries sin(phi): on the equator all three components are zero.
TEST(St1l1, ZeroOnTheEquator) {
  const v3 stations[] = {{6378137.0, 0.0, 0.0}, {3000000.0, -5628000.0, 0.0}};
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    for (const auto& st : stations) {
      const v3 got = call_step1(st1l1_, st, c.sun, c.moon, c.f2_sun, c.f2_moon);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], 0.0) << "component " << i;
    }
  }
}

}  // namespace
