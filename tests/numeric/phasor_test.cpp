// The library's sine-cosine kernel (phasor_of) against the C library's sin and cos, and
// the paired form of one lane (wide::phasor_pair_lanes) against the single one, bit for bit.
#include "phasor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "phasor_wide.hpp"
#include "same_double.hpp"

namespace {

using orvadel::phasor;
using orvadel::phasor_of;

// A fixed sequence of doubles in [-1, 1).
struct sequence {
  std::uint64_t state;
  double next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
  }
};

struct range_case {
  double half_width;  // angles in [-w, w), rad
  const char* why;
};
constexpr range_case ranges[] = {
    {0.05, "inside the first table step"},          {1.0, "the first turn"},
    {10.0, "a few turns, as the step-2 arguments"}, {2000.0, "the Moon's unreduced arguments"},
    {65535.0, "up to the limit of the fast path"},
};

// Within 1.2e-16 of the C library everywhere: a unit in the last place of values
// between 0.5 and 1, where the error of a kernel shows first.
TEST(PhasorOf, AgreesWithTheLibrarySineAndCosine) {
  for (const auto& c : ranges) {
    SCOPED_TRACE(c.why);
    sequence s{12345};
    double worst = 0.0;
    for (int k = 0; k < 200000; ++k) {
      const double x = c.half_width * s.next();
      const phasor p = phasor_of(x);
      worst = std::fmax(worst, std::fabs(p.s - std::sin(x)));
      worst = std::fmax(worst, std::fabs(p.c - std::cos(x)));
    }
    EXPECT_LE(worst, 1.2e-16);
  }
}

// Zero keeps its sign, and large angles, infinities and NaN get the C library's values.
TEST(PhasorOf, LeavesZeroLargeAndNonFiniteAnglesToTheLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0,      -0.0, 65536.0,
                          -65536.0, 1e10, -3e300,
                          inf,      -inf, std::numeric_limits<double>::quiet_NaN()};
  for (double x : cases) {
    SCOPED_TRACE(x);
    const phasor p = phasor_of(x);
    EXPECT_SAME_DOUBLE(p.s, std::sin(x));
    EXPECT_SAME_DOUBLE(p.c, std::cos(x));
  }
}

// Two at a time is bit for bit one at a time, also where one lane leaves the fast path.
TEST(PhasorPairLanes, IsThePairOfSingleKernels) {
  const double specials[] = {
      0.0, -0.0, 1e-300, 0.7853981633974483, 70000.0, std::numeric_limits<double>::quiet_NaN(),
      1.0};
  sequence s{777};
  for (int k = 0; k < 50000; ++k) {
    double a = 3000.0 * s.next(), b = 10.0 * s.next();
    if (k < 49) {
      a = specials[k % 7];
      b = specials[k / 7];
    }
    const auto pair = orvadel::wide::phasor_pair_lanes(orvadel::wide::w1{a}, orvadel::wide::w1{b});
    const phasor pa = phasor_of(a), pb = phasor_of(b);
    ASSERT_SAME_DOUBLE_OR_FAIL(pair.first.c.v, pa.c);
    ASSERT_SAME_DOUBLE_OR_FAIL(pair.first.s.v, pa.s);
    ASSERT_SAME_DOUBLE_OR_FAIL(pair.second.c.v, pb.c);
    ASSERT_SAME_DOUBLE_OR_FAIL(pair.second.s.v, pb.s);
  }
}

}  // namespace
