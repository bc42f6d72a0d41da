// zero_vec8_ through the shared library.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

TEST(ZeroVec8, WritesThreePositiveZerosAndNothingBeyond) {
  // Negative zero, NaN and infinity must all become +0.0 (EXPECT_SAME_DOUBLE compares
  // bits, so -0.0 would fail); the neighbours of the vector keep their sentinels.
  double v[5] = {-7.0, -0.0, std::nan(""), INFINITY, -7.0};
  zero_vec8_(&v[1]);
  EXPECT_SAME_DOUBLE(v[0], -7.0);
  EXPECT_SAME_DOUBLE(v[1], 0.0);
  EXPECT_SAME_DOUBLE(v[2], 0.0);
  EXPECT_SAME_DOUBLE(v[3], 0.0);
  EXPECT_SAME_DOUBLE(v[4], -7.0);
}

}  // namespace
