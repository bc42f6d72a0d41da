// Instants as counts of a tick from 1970 (orvadel_instants_from_counts): the exact split
// into day and seconds for every kind of tick, NaT, the bounds of 32-bit days, refused
// arguments with nothing written, and the same result on any number of threads; the
// tide of a track whose instants are such counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "orvadel/engine.h"

namespace {

constexpr std::int64_t nat = std::numeric_limits<std::int64_t>::min();

struct split {
  orvadel_status status;
  orvadel_report report;
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds;
};

split from_counts(const std::vector<std::int64_t>& counts, std::int64_t numerator,
                  std::int64_t denominator, int threads = 1) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.threads = threads;
  split r{};
  r.mjd.assign(counts.size(), -7);
  r.seconds.assign(counts.size(), -7.0);
  r.status = orvadel_instants_from_counts(&o, counts.data(), counts.size(), numerator, denominator,
                                          r.mjd.data(), r.seconds.data(), counts.size(), &r.report);
  return r;
}

struct count_case {
  std::int64_t count, numerator, denominator;
  std::int32_t mjd;
  double seconds;
};

// Expected values from exact integer arithmetic: floor of count * numerator over the
// ticks of a day, and the remainder over the denominator correctly rounded.
TEST(InstantsFromCounts, SplitsEveryKindOfTickExactly) {
  const count_case cases[] = {
      {0, 1, 1, 40587, 0.0},                                     // 1970-01-01 0h
      {-1, 1, 1, 40586, 86399.0},                                // the second before
      {1767225600, 1, 1, 61041, 0.0},                            // 2026-01-01 0h, Unix time
      {1767225600123456789, 1, 1000000000, 61041, 0.123456789},  // nanoseconds
      {-1, 1, 1000000000, 40586, 86399.999999999},
      {4611686018427387903, 1, 1000000000, 93962, 86018.427387903},  // below 2^62 ticks
      {4611686018427387905, 1, 1000000000, 93962, 86018.427387905},  // above
      {-4611686018427387905, 1, 1000000000, -12789, 381.572612095},
      {std::numeric_limits<std::int64_t>::max(), 1, 1000000000, 147338, 85636.854775807},
      {1, 60, 1, 40587, 60.0},                                    // minutes
      {-1, 604800, 1, 40580, 0.0},                                // weeks
      {8640001, 1, 100, 40588, 0.01},                             // ticks of 10 ms
      {3, 10, 1000, 40587, 0.03},                                 // 10 ms as 10/1000
      {1500000000000000000, 1, 1000000000000000000, 40587, 1.5},  // attoseconds
      // Ticks finer than the double can tell from the day's end round to it: carried
      // into 0h of the next day, the seconds never reaching 86400.
      {-1, 1, 1000000000000000000, 40587, 0.0},            // an attosecond before 0h
      {-1000000, 1, 1000000000000000000, 40587, 0.0},      // a picosecond before
      {-1, 1, 100000000000000000, 40587, 0.0},             // 10 as, the fraction's own 1.0
      {172799999999999999, 1, 1000000000000, 40589, 0.0},  // a picosecond before 1970-01-03
      // The last double below the day's end, 10 ps before it, stays in its day.
      {-10000000, 1, 1000000000000000000, 40586, 86400.0 - 0x1p-36},
  };
  for (const count_case& c : cases) {
    const split r = from_counts({c.count}, c.numerator, c.denominator);
    ASSERT_EQ(r.status, ORVADEL_OK) << c.count << " " << r.report.message;
    EXPECT_EQ(r.mjd[0], c.mjd) << c.count << " ticks of " << c.numerator << "/" << c.denominator;
    EXPECT_EQ(r.seconds[0], c.seconds)
        << c.count << " ticks of " << c.numerator << "/" << c.denominator;
  }
}

TEST(InstantsFromCounts, NotATimeGivesANanSecond) {
  const split r = from_counts({5, nat, 7}, 1, 1);
  ASSERT_EQ(r.status, ORVADEL_OK);
  EXPECT_EQ(r.mjd[1], 51544);
  EXPECT_TRUE(std::isnan(r.seconds[1]));
  EXPECT_EQ(r.seconds[0], 5.0);
  EXPECT_EQ(r.seconds[2], 7.0);
}

TEST(InstantsFromCounts, RefusesDaysBeyond32BitsAndWritesNothing) {
  // Seconds: the last count whose day fits 32 bits, and the first beyond, either way.
  const std::int64_t highest = (std::int64_t{2147483647} - 40587 + 1) * 86400 - 1;
  const std::int64_t lowest = (std::int64_t{-2147483647} - 1 - 40587) * 86400;
  const split inside = from_counts({highest, lowest}, 1, 1);
  ASSERT_EQ(inside.status, ORVADEL_OK) << inside.report.message;
  EXPECT_EQ(inside.mjd[0], 2147483647);
  EXPECT_EQ(inside.seconds[0], 86399.0);
  EXPECT_EQ(inside.mjd[1], -2147483647 - 1);
  EXPECT_EQ(inside.seconds[1], 0.0);
  for (const std::int64_t beyond : {highest + 1, lowest - 1}) {
    const split r = from_counts({0, nat, beyond, beyond}, 1, 1);
    EXPECT_EQ(r.status, ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(r.report.index, 2);
    EXPECT_NE(std::string(r.report.message).find("counts[2]"), std::string::npos)
        << r.report.message;
    EXPECT_EQ(r.mjd, std::vector<std::int32_t>(4, -7));
    EXPECT_EQ(r.seconds, std::vector<double>(4, -7.0));
  }
  // A week tick reaches beyond 32-bit days long before the count overflows.
  EXPECT_EQ(from_counts({std::int64_t{1} << 40}, 604800, 1).status, ORVADEL_ERROR_DOMAIN);
}

TEST(InstantsFromCounts, RefusesBadArgumentsAndWritesNothing) {
  for (const auto& unit :
       {std::pair<std::int64_t, std::int64_t>{0, 1}, {1, 0}, {-60, 1}, {1, -1}}) {
    const split r = from_counts({1}, unit.first, unit.second);
    EXPECT_EQ(r.status, ORVADEL_ERROR_ARGUMENT) << unit.first << "/" << unit.second;
    EXPECT_EQ(r.mjd[0], -7);
  }
  orvadel_report report;
  std::int32_t mjd[2] = {-7, -7};
  double seconds[2] = {-7.0, -7.0};
  const std::int64_t counts[2] = {1, 2};
  EXPECT_EQ(orvadel_instants_from_counts(nullptr, counts, 2, 1, 1, mjd, seconds, 1, &report),
            ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_instants_from_counts(nullptr, nullptr, 2, 1, 1, mjd, seconds, 2, &report),
            ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_instants_from_counts(nullptr, counts, 2, 1, 1, nullptr, seconds, 2, &report),
            ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_instants_from_counts(nullptr, counts, 2, 1, 1, mjd, nullptr, 2, &report),
            ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(mjd[0], -7);
  EXPECT_EQ(seconds[1], -7.0);
  EXPECT_EQ(orvadel_instants_from_counts(nullptr, nullptr, 0, 1, 1, nullptr, nullptr, 0, &report),
            ORVADEL_OK);
}

// Many counts on all cores: the same values as on one thread, and the first bad count
// named whichever thread met it.
TEST(InstantsFromCounts, ThreadsChangeNothing) {
  std::vector<std::int64_t> counts(1 << 20);
  std::uint64_t x = 0x9e3779b97f4a7c15u;
  for (auto& c : counts) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<std::int64_t>(x >> 2) - (std::int64_t{1} << 61);  // within +-73 years
  }
  counts[12345] = nat;
  const split one = from_counts(counts, 1, 1000000000, 1);
  const split all = from_counts(counts, 1, 1000000000, 0);
  ASSERT_EQ(one.status, ORVADEL_OK);
  ASSERT_EQ(all.status, ORVADEL_OK);
  EXPECT_EQ(one.mjd, all.mjd);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (k == 12345) continue;
    ASSERT_EQ(one.seconds[k], all.seconds[k]) << k;
  }
  // In seconds, two counts beyond 32-bit days.
  for (auto& c : counts) c /= 1000000000;
  counts[900000] = std::numeric_limits<std::int64_t>::max();
  counts[700000] = std::numeric_limits<std::int64_t>::min() + 1;
  const split bad = from_counts(counts, 1, 1, 0);
  EXPECT_EQ(bad.status, ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(bad.report.index, 700000);
}

}  // namespace

// The tide of a track whose instants are tick counts: the bits of the same track on the
// day numbers and seconds of the split, for several ticks, NaT included.
namespace ticks_of_a_track {

struct track {
  std::vector<double> lat, lon;
  orvadel_points view() const { return {lat.size(), lat.data(), lon.data(), nullptr}; }
};

track around_the_globe(std::size_t n) {
  track t;
  for (std::size_t i = 0; i < n; ++i) {
    t.lat.push_back(-80.0 + 160.0 * static_cast<double>(i) / static_cast<double>(n));
    t.lon.push_back(-179.0 + 7.3 * static_cast<double>(i));
  }
  return t;
}

orvadel_options utc(int threads) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.threads = threads;
  o.scale = ORVADEL_SCALE_UTC;
  return o;
}

TEST(TideOfTicks, TheBitsOfTheSplitInstants) {
  struct unit {
    std::int64_t numerator, denominator, base;  // base: 2026-01-01 in ticks
  };
  const unit units[] = {{1, 1000000000, 1767225600LL * 1000000000LL},
                        {1, 1000, 1767225600LL * 1000},
                        {1, 1, 1767225600LL},
                        {60, 1, 1767225600LL / 60}};
  const std::size_t n = 3001;
  const track p = around_the_globe(n);
  for (const unit& u : units) {
    SCOPED_TRACE(u.denominator);
    std::vector<std::int64_t> counts(n);
    for (std::size_t i = 0; i < n; ++i)
      counts[i] = u.base + static_cast<std::int64_t>(i * i) * 7919 % (40 * 86400) * u.denominator /
                               u.numerator;
    counts[17] = nat;
    const split s = from_counts(counts, u.numerator, u.denominator);
    ASSERT_EQ(s.status, ORVADEL_OK);
    orvadel_instants explicit_form{};
    explicit_form.count = n;
    explicit_form.mjd = s.mjd.data();
    explicit_form.seconds = s.seconds.data();
    const orvadel_tick_instants ticks{n, counts.data(), u.numerator, u.denominator};
    for (const int threads : {1, 0}) {
      const orvadel_options o = utc(threads);
      std::vector<double> want(3 * n), got(3 * n);
      orvadel_report report;
      const orvadel_points pv = p.view();
      ASSERT_EQ(orvadel_tide_pairwise(&o, &pv, &explicit_form, want.data(), want.size(), &report),
                ORVADEL_OK)
          << report.message;
      ASSERT_EQ(orvadel_tide_pairwise_ticks(&o, &pv, &ticks, got.data(), got.size(), &report),
                ORVADEL_OK)
          << report.message;
      for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE((std::isnan(want[i]) && std::isnan(got[i])) || want[i] == got[i])
            << "element " << i / 3;
      }
      EXPECT_TRUE(std::isnan(got[3 * 17]));
    }
  }
}

TEST(TideOfTicks, RefusesBadTicksAndWritesNothing) {
  const track p = around_the_globe(3);
  const orvadel_points pv = p.view();
  std::vector<std::int64_t> counts = {1767225600, 1767225660, 1767225720};
  // The second beyond 2099, and beyond any 32-bit day.
  const std::vector<std::int64_t> late = {1767225600, 1767225600LL * 3, 1767225720};
  const std::vector<std::int64_t> far = {1767225600, std::numeric_limits<std::int64_t>::max() / 2,
                                         1767225720};
  struct bad {
    orvadel_tick_instants ticks;
    orvadel_status status;
    std::int64_t index;
    const char* says;
  };
  const bad cases[] = {
      {{3, nullptr, 1, 1}, ORVADEL_ERROR_ARGUMENT, -1, "counts is NULL"},
      {{3, counts.data(), 0, 1}, ORVADEL_ERROR_ARGUMENT, -1, "at least 1"},
      {{3, counts.data(), 1, -5}, ORVADEL_ERROR_ARGUMENT, -1, "at least 1"},
      {{2, counts.data(), 1, 1}, ORVADEL_ERROR_ARGUMENT, -1, "differ"},
      {{3, late.data(), 1, 1}, ORVADEL_ERROR_DOMAIN, 1, "pair 1: day 101949 (MJD)"},
      {{3, far.data(), 1, 1}, ORVADEL_ERROR_DOMAIN, 1, "pair 1: day 5337599"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<double> out(9, -7.25);
    orvadel_report report;
    const orvadel_options o = utc(1);
    const orvadel_status s =
        orvadel_tide_pairwise_ticks(&o, &pv, &c.ticks, out.data(), out.size(), &report);
    EXPECT_EQ(s, c.status);
    EXPECT_EQ(report.index, c.index);
    EXPECT_NE(std::string(report.message).find(c.says), std::string::npos) << report.message;
    for (const double v : out) EXPECT_EQ(v, -7.25);
  }
}

}  // namespace ticks_of_a_track
