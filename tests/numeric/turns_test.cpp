// Reduction of angles in degrees by whole turns: nearest_turn_rest gives the same angle
// within about half a turn, exactly.
#include "turns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "same_double.hpp"

namespace {

using orvadel::nearest_turn_rest;

// Multiples of 360 and their neighbours, where a quotient one off would show, the
// limits of the fast paths, signed zeros and non-finite values.
std::vector<double> tricky_angles() {
  std::vector<double> v = {0.0,
                           -0.0,
                           180.0,
                           -180.0,
                           360.0,
                           -360.0,
                           540.0,
                           1e-300,
                           -1e-300,
                           0x1p42,
                           -0x1p42,
                           0x1p44,
                           1e15,
                           3e300,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double m : {1.0, 2.0, 3.0, 1000.0, 1337.0, 1e6, 123456789.0, 1e10}) {
    for (double sign : {1.0, -1.0}) {
      const double x = sign * 360.0 * m;
      v.insert(v.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 2.0 * x), x + 180.0,
                         std::nextafter(x + 180.0, 0.0)});
    }
  }
  // Sizes the model forms: up to a few million degrees.
  std::uint64_t state = 99;
  for (int k = 0; k < 100000; ++k) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
    v.push_back(u * (k % 2 ? 5e6 : 720.0));
  }
  return v;
}

TEST(NearestTurnRest, IsTheSameAngleWithinHalfATurn) {
  for (double x : tricky_angles()) {
    SCOPED_TRACE(orvadel_test::describe(x));
    const double r = nearest_turn_rest(x);
    if (!std::isfinite(x)) {
      EXPECT_TRUE(std::isnan(r));
      continue;
    }
    if (std::fabs(x) >= 0x1p44) {
      ASSERT_SAME_DOUBLE_OR_FAIL(r, std::fmod(x, 360.0));
      continue;
    }
    ASSERT_LE(std::fabs(r), 180.0 + 1e-9);
    // The two exact remainders differ by a whole turn or not at all.
    const double d = std::fmod(x, 360.0) - std::fmod(r, 360.0);
    ASSERT_TRUE(d == 0.0 || d == 360.0 || d == -360.0) << d;
  }
}

}  // namespace
