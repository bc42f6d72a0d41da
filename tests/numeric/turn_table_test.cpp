// The sine-cosine kernel's table (detail::turn_table, src/phasor.hpp) against its
// generator (turn_table_generator.hpp): every part bit for bit the double nearest the
// exact value, zero where the value is zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>

#include "phasor.hpp"
#include "same_double.hpp"
#include "turn_table_generator.hpp"

namespace {

using orvadel::detail::turn_table;
using turn_table_generator::turn_of;

TEST(TurnTable, HoldsTheNearestDoubleOfEveryPart) {
  static_assert(std::size(turn_table) == 64, "e^(i k pi/32) for k = 0..63");
  for (int k = 0; k < 64; ++k) {
    SCOPED_TRACE(k);
    const auto t = turn_of(k);
    ASSERT_TRUE(t.c.certain && t.s.certain) << "the generator cannot decide the rounding";
    EXPECT_SAME_DOUBLE(turn_table[k].c, t.c.value);
    EXPECT_SAME_DOUBLE(turn_table[k].s, t.s.value);
  }
}

// The generator itself, on the parts known in closed form and against the C library's
// sine and cosine (each within a unit in the last place of the exact value).
struct exact_case {
  int k;
  double c, s;
  const char* why;
};
const exact_case exact_cases[] = {
    {0, 1.0, 0.0, "no turn"},
    {8, std::sqrt(0.5), std::sqrt(0.5), "pi/4: sqrt(1/2), which sqrt rounds correctly"},
    {16, 0.0, 1.0, "a quarter turn"},
    {32, -1.0, 0.0, "half a turn"},
    {48, 0.0, -1.0, "three quarters"},
};

TEST(TurnTableGenerator, GivesTheClosedFormParts) {
  for (const auto& c : exact_cases) {
    SCOPED_TRACE(c.why);
    const auto t = turn_of(c.k);
    EXPECT_SAME_DOUBLE(t.c.value, c.c);
    EXPECT_SAME_DOUBLE(t.s.value, c.s);
  }
}

TEST(TurnTableGenerator, AgreesWithTheLibrarySineAndCosine) {
  const double step = 3.141592653589793 / 32.0;
  for (int k = 0; k < 64; ++k) {
    SCOPED_TRACE(k);
    const auto t = turn_of(k);
    // k times pi/32 in doubles is off by up to 7e-16 rad (the error of pi/32 times k and
    // the rounding of the product), which moves the library's values by as much.
    EXPECT_NEAR(t.c.value, std::cos(k * step), 1e-15);
    EXPECT_NEAR(t.s.value, std::sin(k * step), 1e-15);
  }
}

}  // namespace
