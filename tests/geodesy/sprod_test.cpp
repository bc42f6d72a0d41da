// sprod_ through the shared library: the scalar product and both norms, each sum added
// from left to right.
#include <gtest/gtest.h>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr double sentinel = -12345.678;

struct sprod_case {
  double a[3], b[3];
  double dot, norm_a, norm_b;
  const char* why;
};
// Products and squares of these components round, so each expected value is the sum
// taken from left to right in double precision (a Python evaluation); for the second
// case the dot product and norm_b come out differently in any other order
// (3.1000000000000014 / 3.0999999999999996 and 10.159232254457025).
constexpr sprod_case sprod_cases[] = {
    {{1, 2, 3},
     {4, 5, 6},
     32.0,
     3.7416573867739413,
     8.774964387392123,
     "small integers: 32, sqrt(14), sqrt(77)"},
    {{10.0, 1.8, -2.8},
     {-1.4, -4.5, -9.0},
     3.099999999999998,
     10.539449701004317,
     10.159232254457027,
     "sums whose rounding shows the order of addition"},
};

TEST(Sprod, DotAndNorms) {
  for (const auto& c : sprod_cases) {
    SCOPED_TRACE(c.why);
    double dot = sentinel, na = sentinel, nb = sentinel;
    sprod_(c.a, c.b, &dot, &na, &nb);
    EXPECT_SAME_DOUBLE(dot, c.dot);
    EXPECT_SAME_DOUBLE(na, c.norm_a);
    EXPECT_SAME_DOUBLE(nb, c.norm_b);
  }
}

TEST(Sprod, OrthogonalVectorsGiveZero) {
  const double a[3] = {2.0, -1.0, 0.5}, b[3] = {1.0, 3.0, 2.0};
  double dot = sentinel, na = sentinel, nb = sentinel;
  sprod_(a, b, &dot, &na, &nb);
  EXPECT_SAME_DOUBLE(dot, 0.0);
  EXPECT_SAME_DOUBLE(na, 2.2912878474779199);  // sqrt(5.25), correctly rounded
  EXPECT_SAME_DOUBLE(nb, 3.7416573867739413);  // sqrt(14)
}

}  // namespace
