// Exact comparison of doubles for tests: bit-identical values match, and any two NaNs
// match; a failure prints both values with 17 digits and in hexadecimal.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace orvadel_test {

inline std::string describe(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g (%a)", v, v);
  return buf;
}

inline bool same_double(double a, double e) {
  if (std::isnan(a) && std::isnan(e)) return true;
  return std::memcmp(&a, &e, sizeof a) == 0;
}

inline ::testing::AssertionResult SameDouble(const char* a_expr, const char* e_expr, double a,
                                             double e) {
  if (same_double(a, e)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a_expr << " is " << describe(a) << ", expected " << e_expr << " = " << describe(e);
}

// |a - e| <= tol, with NaN never within any tolerance.
inline ::testing::AssertionResult Near(const char* a_expr, const char* e_expr, const char*,
                                       double a, double e, double tol) {
  if (std::fabs(a - e) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a_expr << " is " << describe(a) << ", expected " << e_expr
                                       << " = " << describe(e) << " within " << tol;
}

// |a - e| <= rel * |e|, with NaN never within.
inline ::testing::AssertionResult NearRelative(const char* a_expr, const char* e_expr, const char*,
                                               double a, double e, double rel) {
  if (std::fabs(a - e) <= rel * std::fabs(e)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a_expr << " is " << describe(a) << ", expected " << e_expr
                                       << " = " << describe(e) << " within " << rel << " relative";
}

}  // namespace orvadel_test

#define EXPECT_SAME_DOUBLE(a, e) EXPECT_PRED_FORMAT2(::orvadel_test::SameDouble, a, e)
#define EXPECT_NEAR_ABS(a, e, tol) EXPECT_PRED_FORMAT3(::orvadel_test::Near, a, e, tol)
#define EXPECT_NEAR_REL(a, e, rel) EXPECT_PRED_FORMAT3(::orvadel_test::NearRelative, a, e, rel)

// For loops over whole arrays: stop at the first mismatch instead of printing thousands.
#define ASSERT_SAME_DOUBLE_OR_FAIL(a, e) ASSERT_PRED_FORMAT2(::orvadel_test::SameDouble, a, e)
