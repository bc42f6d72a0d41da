// The exported routines against fixtures recorded from a plain evaluation of the model
// (record_golden): every value within its tolerance, and bit for bit where the
// arithmetic has not changed since.  The largest deviation of each fixture is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "golden_outputs.hpp"
#include "same_double.hpp"

#ifndef ORVADEL_GOLDEN_DIR
#error "ORVADEL_GOLDEN_DIR must name the directory of the fixtures"
#endif

namespace {

// Fixtures whose routines still evaluate exactly the recorded arithmetic.  The others
// now take their sines and cosines from the library's own kernel and from products of
// phasors, multiply by reciprocals and sum in another order: they agree to rounding.
const std::set<std::string> bit_identical = {"getghar"};

class Golden : public ::testing::TestWithParam<golden::fixture> {};

TEST_P(Golden, StaysWithinToleranceOfTheRecordedValues) {
  const auto& f = GetParam();
  initialize_();
  const auto expected = golden::read_doubles(golden::fixture_path(ORVADEL_GOLDEN_DIR, f.name));
  const auto actual = f.compute();
  ASSERT_FALSE(expected.empty()) << "fixture " << f.name << " is missing";
  ASSERT_EQ(actual.size(), expected.size());
  ASSERT_TRUE(std::all_of(expected.begin(), expected.end(), [](double v) { return std::isfinite(v); }))
      << "the recorded values are finite";

  const bool exact = bit_identical.count(f.name) != 0;
  const std::size_t width = f.kind == golden::measure::relative_to_length ? 3 : 1;
  double worst = 0.0;
  std::size_t worst_at = 0, differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t first = i - i % width;
    double scale = 1.0;
    if (width == 3) scale = std::hypot(expected[first], expected[first + 1], expected[first + 2]);
    const double deviation = std::fabs(actual[i] - expected[i]) / scale;
    if (!(deviation <= f.tolerance)) {
      ADD_FAILURE() << f.name << " value " << i << ": " << orvadel_test::describe(actual[i])
                    << ", recorded " << orvadel_test::describe(expected[i]);
      return;
    }
    if (std::memcmp(&actual[i], &expected[i], sizeof(double)) != 0) ++differing;
    if (deviation > worst) {
      worst = deviation;
      worst_at = i;
    }
  }
  if (exact) {
    EXPECT_EQ(differing, 0u) << f.name << " should reproduce the recorded values bit for bit";
  }
  std::printf("%-9s %6zu values, %6zu differ from the recording, largest deviation %.3g %s%s "
              "(value %zu), tolerance %.3g\n",
              f.name, expected.size(), differing, worst,
              width == 3 ? "relative to the length" : "", width == 3 ? "" : f.unit, worst_at,
              f.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, ::testing::ValuesIn(golden::fixtures()),
                         [](const ::testing::TestParamInfo<golden::fixture>& p) { return std::string(p.param.name); });

}  // namespace
