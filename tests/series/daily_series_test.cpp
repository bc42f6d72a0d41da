// The core of the daily series with a leap-second table other than the built-in one,
// as the command-line tool passes it.
#include "series/daily_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "same_double.hpp"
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
  ASSERT_TRUE(daily_series({2016, 11, 1}, 40.0, -105.0, a.data(), longer));
  for (std::size_t k = 0; k < 1441; ++k) ASSERT_TRUE(std::isfinite(a[series_index(k, 4)]));

  ASSERT_TRUE(daily_series({2015, 7, 1}, 40.0, -105.0, a.data(), longer));
  ASSERT_TRUE(
      daily_series({2015, 7, 1}, 40.0, -105.0, b.data(), orvadel::time::builtin_leap_seconds));
  for (std::size_t i = 0; i < series_length; ++i) ASSERT_SAME_DOUBLE_OR_FAIL(a[i], b[i]);
}

TEST(DailySeries, EffectsAndRefusal) {
  const auto fx =
      daily_series({2016, 1, 32}, 0.0, -0.0, nullptr, orvadel::time::builtin_leap_seconds);
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->mjd_day, 57419);
  EXPECT_EQ(fx->reference_day, 57419);
  EXPECT_EQ(fx->date.month, 2);
  EXPECT_FALSE(fx->lon_changed);  // -0 is not below 0
  EXPECT_FALSE(
      daily_series({1899, 12, 31}, 0.0, 0.0, nullptr, orvadel::time::builtin_leap_seconds));
  // (1900, 0, 1) passes the year test but is 1 December 1899 in normal form.
  EXPECT_FALSE(daily_series({1900, 0, 1}, 0.0, 0.0, nullptr, orvadel::time::builtin_leap_seconds));
  const auto nan_lon =
      daily_series({2000, 1, 1}, 0.0, std::nan(""), nullptr, orvadel::time::builtin_leap_seconds);
  ASSERT_TRUE(nan_lon);
  EXPECT_FALSE(nan_lon->lon_changed);
}

// The samples are indexed by k directly.  Against the minute steps rounded to whole
// seconds (start at 0, add the double nearest 1/1440, round 86400 times that to a whole
// number n and take n / 86400) and the civil clock of each sample read 0.001 s late
// (3600 hour + 60 minute), the fraction and the time column agree for every k.
TEST(DailySeries, SamplesIndexedByKAgreeWithTheRoundedMinuteSteps) {
  constexpr double day_step = 0.0006944444444444445;
  constexpr double clock_offset_days = 1.1574074074074074e-8;
  double stepped = 0.0;
  for (std::size_t k = 0; k < orvadel::series::samples_per_day; ++k) {
    SCOPED_TRACE(k);
    ASSERT_SAME_DOUBLE_OR_FAIL(orvadel::series::sample_day_fraction(k), stepped);
    const double h = (stepped + clock_offset_days) * 24.0;
    const int hour = static_cast<int>(h);
    const int minute = static_cast<int>((h - hour) * 60.0);
    ASSERT_SAME_DOUBLE_OR_FAIL(orvadel::series::sample_seconds(k), 3600.0 * hour + 60.0 * minute);
    const double n = std::round((stepped + day_step) * 86400.0);
    stepped = static_cast<int>(n) / 86400.0;
  }
  EXPECT_EQ(stepped, 1441.0 * 60.0 / 86400.0) << "the steps go on past 24:00 unchanged";
}

}  // namespace
