// gps2tt_: TT - GPS is the constant 51.184 s, on any base and whatever the reference day.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

TEST(Gps2tt, AddsTheConstantWhateverTheReferenceDay) {
  struct tt_case {
    double gps, tt;
    const char* why;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // x + 51.184 in double precision: the sums below are the doubles nearest the decimals
  // shown (checked with Python).
  const tt_case cases[] = {
      {0.0, 51.184, "the constant itself"},
      {-51.184, 0.0, "back to zero"},
      {86400.0, 86451.184, "a day later"},
      {inf, inf, "infinity stays"},
      {-inf, -inf, "negative infinity stays"},
      {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
       "NaN passes through"},
  };
  for (const int32_t reference_day : {0, 51544, std::numeric_limits<int32_t>::max()}) {
    mjdoff_.reference_day = reference_day;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      EXPECT_SAME_DOUBLE(gps2tt_(&c.gps), c.tt);
    }
  }
}

}  // namespace
