// st1isem_ through the shared library: the out-of-phase semidiurnal correction against
// an independent evaluation, its linearity, and its horizontal direction on the equator.
#include <gtest/gtest.h>

#include "orvadel.h"
#include "same_double.hpp"
#include "step1_checks.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

TEST(St1isem, MatchesIndependentEvaluation) {
  expect_reference_values(st1isem_, &reference_case::st1isem);
}

TEST(St1isem, LinearInTheScaleFactors) { expect_linear_in_factors(st1isem_); }

TEST(St1isem, DependsOnTheStationDirectionOnly) { expect_independent_of_station_length(st1isem_); }

// On the equator the north part, (3/2) dl sin(phi) cos(phi) sum S_j, vanishes and the
// radial and east parts lie in the equatorial plane: z is zero.
TEST(St1isem, EquatorialStationStaysInTheEquatorialPlane) {
  const v3 st{3000000.0, -5628000.0, 0.0};
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 got = call_step1(st1isem_, st, c.sun, c.moon, c.f2_sun, c.f2_moon);
    EXPECT_NE(got[0], 0.0);
    EXPECT_NE(got[1], 0.0);
    EXPECT_EQ(got[2], 0.0);
  }
}

}  // namespace
