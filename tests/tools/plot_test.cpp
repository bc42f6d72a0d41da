// The thinning of long runs for the plot: each bucket keeps its lowest and highest
// sample, in time order.
#include "plot.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "same_double.hpp"

namespace {

using orvadel::cli::plot_curve;
using orvadel::cli::plot_point;

std::vector<plot_point> thinned(std::size_t bucket, const std::vector<double>& values) {
  plot_curve c(bucket);
  for (std::size_t i = 0; i < values.size(); ++i) c.add(static_cast<double>(i), values[i]);
  c.finish();
  return c.points();
}

void expect_points(const std::vector<plot_point>& got, const std::vector<plot_point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_SAME_DOUBLE(got[i].hours, want[i].hours);
    EXPECT_SAME_DOUBLE(got[i].metres, want[i].metres);
  }
}

TEST(PlotCurve, BucketsKeepTheirExtremesInTimeOrder) {
  // Buckets of four: {1, 5, -2, 3} keeps 5 (t=1) then -2 (t=2); {0, 0, 7, -1} keeps 7
  // (t=6) then -1 (t=7); the last, partial bucket {2} keeps its one sample.
  expect_points(thinned(4, {1, 5, -2, 3, 0, 0, 7, -1, 2}),
                {{1, 5}, {2, -2}, {6, 7}, {7, -1}, {8, 2}});
}

TEST(PlotCurve, SmallBucketsKeepEverySample) {
  const std::vector<double> values = {3, -1, 4, 1, -5};
  const std::vector<plot_point> all = {{0, 3}, {1, -1}, {2, 4}, {3, 1}, {4, -5}};
  for (std::size_t bucket : {0u, 1u, 2u}) {
    SCOPED_TRACE(bucket);
    expect_points(thinned(bucket, values), all);
  }
}

}  // namespace
