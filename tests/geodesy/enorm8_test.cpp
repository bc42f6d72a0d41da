// enorm8_ through the shared library: the Euclidean norm, squares added left to right.
#include <gtest/gtest.h>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

// No tolerance field: norm must be the very double that left-to-right summation yields, so a
// rounded decimal fails.
struct norm_case {
  double v[3];
  double norm;
  const char* why;
};
// First row: 9 + 16 + 144 = 169, whose root is 13 without rounding.
constexpr norm_case norm_cases[] = {
    {{3, 4, 12}, 13.0, "a Pythagorean quadruple: exact"},
    {{0, 0, 0}, 0.0, "zero vector"},
    {{-5.6, 1.1, 3.8},
     6.8563838865687785,
     "left-to-right sum (Python); other orders give 6.856383886568779"},
    {{-1e-3, 0, 0}, 1e-3, "one component: its magnitude"},
};

TEST(Enorm8, Norms) {
  for (const auto& c : norm_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_SAME_DOUBLE(enorm8_(c.v), c.norm);
  }
}

TEST(Enorm8, LeavesItsArgumentAlone) {
  // The callee gets a pointer to this array; three distinct nonzero values would expose scaling or
  // reordering in place.
  double v[3] = {-5.6, 1.1, 3.8};
  (void)enorm8_(v);
  EXPECT_SAME_DOUBLE(v[0], -5.6);
  EXPECT_SAME_DOUBLE(v[1], 1.1);
  EXPECT_SAME_DOUBLE(v[2], 3.8);
}

}  // namespace
