// Properties that the three step-1 corrections share: each is linear in the two scale
// factors (zero when both are zero) and depends on the direction of the station only.
#pragma once

#include <gtest/gtest.h>

#include "same_double.hpp"
#include "tide_cases.hpp"

namespace tide_test {

inline void expect_linear_in_factors(step1_routine f) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 zero = call_step1(f, c.station, c.sun, c.moon, 0.0, 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zero[i], 0.0) << "component " << i;

    // c(a Fs, b Fm) = a c(Fs, 0) + b c(0, Fm); the factors 3 and -0.5 are arbitrary.
    const v3 sun_only = call_step1(f, c.station, c.sun, c.moon, c.f2_sun, 0.0);
    const v3 moon_only = call_step1(f, c.station, c.sun, c.moon, 0.0, c.f2_moon);
    const v3 both = call_step1(f, c.station, c.sun, c.moon, 3.0 * c.f2_sun, -0.5 * c.f2_moon);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NE(sun_only[i], 0.0);
      EXPECT_NE(moon_only[i], 0.0);
      EXPECT_NEAR_ABS(both[i], 3.0 * sun_only[i] - 0.5 * moon_only[i], 1e-17);
    }
  }
}

inline void expect_independent_of_station_length(step1_routine f) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 base = call_step1(f, c.station, c.sun, c.moon, c.f2_sun, c.f2_moon);
    for (double k : {1e-6, 0.37, 1.0 + 1e-3, 1e4}) {
      SCOPED_TRACE(testing::Message() << "station scaled by " << k);
      const v3 got = call_step1(f, scaled(c.station, k), c.sun, c.moon, c.f2_sun, c.f2_moon);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], base[i], 1e-17);
    }
  }
}

inline void expect_reference_values(step1_routine f, v3 reference_case::*want) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 got = call_step1(f, c.station, c.sun, c.moon, c.f2_sun, c.f2_moon);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], (c.*want)[i], correction_tol);
  }
}

}  // namespace tide_test
