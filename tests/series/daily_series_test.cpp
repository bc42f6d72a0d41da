// The core of the daily series with a leap-second table other than the built-in one,
// as the command-line tool passes it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "same_double.hpp"
#include "series/daily_series.hpp"
#include "time/leap_second_table.hpp"

namespace {

using orvadel::series::daily_series;
using orvadel::series::series_index;
using orvadel::series::series_length;

TEST(DailySeries, LongerTableReachesPast2016AndAgreesInside) {
  // The built-in steps, valid until the end of 2016 (no leap second until 1 January 2017).
  const orvadel::time::leap_second_table longer{orvadel::time::builtin_leap_steps, 17, 44244,
                                                57753};
  std::vector<double> a(series_length), b(series_length);
  ASSERT_TRUE(daily_series({2016, 11, 1}, 40.0, -105.0, a.data(), 0, longer));
  for (std::size_t k = 0; k < 1441; ++k) ASSERT_TRUE(std::isfinite(a[series_index(k, 4)]));

  ASSERT_TRUE(daily_series({2015, 7, 1}, 40.0, -105.0, a.data(), 0, longer));
  ASSERT_TRUE(daily_series({2015, 7, 1}, 40.0, -105.0, b.data(), 0,
                           orvadel::time::builtin_leap_seconds));
  for (std::size_t i = 0; i < series_length; ++i) ASSERT_SAME_DOUBLE_OR_FAIL(a[i], b[i]);
}

TEST(DailySeries, EffectsAndRefusal) {
  const auto fx = daily_series({2016, 1, 32}, 0.0, -0.0, nullptr, 123,
                               orvadel::time::builtin_leap_seconds);
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->mjd_day, 57419);
  EXPECT_EQ(fx->reference_day, 57419);
  EXPECT_EQ(fx->date.month, 2);
  EXPECT_FALSE(fx->lon_changed);  // -0 is not below 0
  EXPECT_FALSE(daily_series({1899, 12, 31}, 0.0, 0.0, nullptr, 123,
                            orvadel::time::builtin_leap_seconds));
  const auto nan_lon = daily_series({2000, 1, 1}, 0.0, std::nan(""), nullptr, 0,
                                    orvadel::time::builtin_leap_seconds);
  ASSERT_TRUE(nan_lon);
  EXPECT_FALSE(nan_lon->lon_changed);
}

}  // namespace
