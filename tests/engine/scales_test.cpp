// Time scales and leap seconds through the engine: UTC across the leap second at the
// end of 2016 (23:59:60 and the 86401 s end of that day), the TAI and TT labels of one
// instant, dates through 2099, the leap-second tables (built-in, default, loaded) and the
// warning past a table's expiry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

const std::string list_2017 = ORVADEL_TEST_DATA_DIR "/leap_2017.list";  // expires 2017-12-28
const std::string list_2030 = ORVADEL_ENGINE_TEST_DATA_DIR "/leap_2030.list";
const std::string list_negative = ORVADEL_ENGINE_TEST_DATA_DIR "/leap_negative.list";

points some_points() {
  points p;
  p.add(48.2, 16.37, 0.0);
  p.add(-33.9, 18.4, 120.0);
  p.add(0.0, -100.0, 0.0);
  return p;
}

// The tide at one instant given on a scale, with the options' other settings.
result tide_on(int scale, std::int32_t mjd, double seconds,
               const orvadel_leap_table* table = nullptr) {
  orvadel_options o = options(1, scale);
  o.leap_table = table;
  instants t;
  t.add(mjd, seconds);
  return outer(o, some_points().view(), t.view());
}

double gps_minus_utc_on(int scale, std::int32_t mjd, double seconds,
                        const orvadel_leap_table* table = nullptr) {
  orvadel_options o = options(1, scale);
  o.leap_table = table;
  instants t;
  t.add(mjd, seconds);
  const result r = gps_minus_utc(o, t.view());
  EXPECT_TRUE(succeeded(r));
  return r.out[0];
}

struct leap_case {
  std::int32_t utc_mjd;
  double utc_seconds;
  std::int32_t gps_mjd;
  double gps_seconds;
  double gps_minus_utc;
  const char* why;
};

// 2016-12-31 is MJD 57753; TAI - UTC went from 36 s to 37 s at its end, so GPS - UTC
// from 17 s to 18 s, at 2017-01-01 0h UTC = 00:00:18 GPS.
constexpr leap_case leap_2016_cases[] = {
    {57753, 43200.0, 57753, 43217.0, 17.0, "noon of the last day of 2016"},
    {57753, 86399.0, 57754, 16.0, 17.0, "23:59:59, the second before the leap second"},
    {57753, 86400.0, 57754, 17.0, 17.0, "23:59:60, the leap second"},
    {57753, 86400.5, 57754, 17.5, 17.0, "half-way through 23:59:60"},
    {57753, 86401.0, 57754, 18.0, 18.0, "the end of a day of 86401 s, which is 2017-01-01 0h"},
    {57754, 0.0, 57754, 18.0, 18.0, "2017-01-01 0h"},
    {57754, 1.0, 57754, 19.0, 18.0, "a second later"},
};

TEST(EngineScales, UtcAcrossTheLeapSecondOf2016) {
  for (const auto& c : leap_2016_cases) {
    SCOPED_TRACE(c.why);
    const result utc = tide_on(ORVADEL_SCALE_UTC, c.utc_mjd, c.utc_seconds);
    const result gps = tide_on(ORVADEL_SCALE_GPS, c.gps_mjd, c.gps_seconds);
    ASSERT_TRUE(succeeded(utc));
    ASSERT_TRUE(succeeded(gps));
    EXPECT_TRUE(same_bits(utc.out, gps.out));
    EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_UTC, c.utc_mjd, c.utc_seconds), c.gps_minus_utc);
    EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, c.gps_mjd, c.gps_seconds), c.gps_minus_utc);
  }
  // The last second of 2016 and the first of 2017 are two seconds apart; 23:59:60 and
  // 0h of the next day give the same sidereal angle (UTC stands in for UT1) but not the
  // same Sun and Moon.
  EXPECT_FALSE(same_bits(tide_on(ORVADEL_SCALE_UTC, 57753, 86400.0).out,
                         tide_on(ORVADEL_SCALE_UTC, 57754, 0.0).out));
}

TEST(EngineScales, TheLeapSecondStepsAtItsUtcInstantOnTheGpsScale) {
  // 1981-07-01 (MJD 44786): GPS - UTC from 0 to 1 s at 00:00:01 GPS, not at 0h GPS.
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, 44786, 0.0), 0.0);
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, 44786, 0.999), 0.0);
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, 44786, 1.0), 1.0);
  // Before GPS time began, GPS - UTC is negative: TAI - UTC was 10 s in 1972.
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, 41317, 43200.0), -9.0);
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_UTC, 44239, 0.0), 0.0);  // 1980-01-01: 19 s
}

TEST(EngineScales, TwentyThreeFiftyNineSixtyOnlyOnADayWithALeapSecond) {
  struct refused {
    std::int32_t mjd;
    double seconds;
    const char* why;
  };
  const refused cases[] = {
      {57752, 86400.5, "2016-12-30 has no 23:59:60"},
      {57753, 86401.5, "past the end of 2016-12-31, 86401 s"},
      {57570, 86400.25, "2016-07-01 has no leap second either"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const result r = tide_on(ORVADEL_SCALE_UTC, c.mjd, c.seconds);
    EXPECT_EQ(r.status, ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(r.report.index, 0);
    EXPECT_TRUE(r.all_sentinel());
  }
  // 24:00 is the end of every day on every scale.
  EXPECT_TRUE(succeeded(tide_on(ORVADEL_SCALE_UTC, 57752, 86400.0)));
  EXPECT_TRUE(same_bits(tide_on(ORVADEL_SCALE_UTC, 57752, 86400.0).out,
                        tide_on(ORVADEL_SCALE_UTC, 57753, 0.0).out));
}

// TAI = GPS + 19 s and TT = TAI + 32.184 s: one instant's labels give the same bits
// where the offsets add without rounding (whole seconds for TAI; for TT the GPS label is
// taken as the TT label less 51.184, rounded once, as the conversion forms it).
TEST(EngineScales, TaiAndTtLabelsOfOneInstant) {
  struct label_case {
    std::int32_t mjd;
    double seconds;
    const char* why;
  };
  const label_case cases[] = {
      {51544, 43200.0, "noon of 2000-01-01"},
      {55000, 1234.5, "early in a day of 2009"},
      {58000, 86000.125, "late in a day of 2017"},
      {70000, 40000.0, "2050"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const result gps = tide_on(ORVADEL_SCALE_GPS, c.mjd, c.seconds);
    const result tai = tide_on(ORVADEL_SCALE_TAI, c.mjd, c.seconds + 19.0);
    ASSERT_TRUE(succeeded(gps));
    ASSERT_TRUE(succeeded(tai));
    EXPECT_TRUE(same_bits(tai.out, gps.out));
    const result tt = tide_on(ORVADEL_SCALE_TT, c.mjd, c.seconds);
    const result gps_of_tt = tide_on(ORVADEL_SCALE_GPS, c.mjd, c.seconds - 51.184);
    ASSERT_TRUE(succeeded(tt));
    EXPECT_TRUE(same_bits(tt.out, gps_of_tt.out));
  }
  // Across midnight: the labels lie on the next day.
  EXPECT_TRUE(same_bits(tide_on(ORVADEL_SCALE_TAI, 55001, 10.0).out,
                        tide_on(ORVADEL_SCALE_GPS, 55000, 86391.0).out));
  EXPECT_TRUE(same_bits(tide_on(ORVADEL_SCALE_TT, 55001, 20.0).out,
                        tide_on(ORVADEL_SCALE_GPS, 55000, (20.0 - 51.184) + 86400.0).out));
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_TAI, 57754, 37.0), 18.0);  // 2017-01-01 0h UTC
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_TAI, 57754, 36.5), 17.0);  // within 23:59:60
}

TEST(EngineScales, UtcBefore1972IsRefusedOnEveryScale) {
  struct edge {
    int scale;
    std::int32_t mjd;
    double seconds;
    bool accepted;
    const char* why;
  };
  const edge cases[] = {
      {ORVADEL_SCALE_UTC, 41317, 0.0, true, "1972-01-01 0h UTC"},
      {ORVADEL_SCALE_UTC, 41316, 86399.0, false, "a second earlier"},
      {ORVADEL_SCALE_GPS, 41316, 86391.0, true, "1972-01-01 0h UTC on the GPS scale"},
      {ORVADEL_SCALE_GPS, 41316, 86390.5, false, "half a second earlier"},
      {ORVADEL_SCALE_TAI, 41317, 10.0, true, "1972-01-01 0h UTC on the TAI scale"},
      {ORVADEL_SCALE_TAI, 41317, 9.5, false, "half a second earlier"},
      {ORVADEL_SCALE_GPS, 30000, 0.0, false, "1941"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const result r = tide_on(c.scale, c.mjd, c.seconds);
    if (c.accepted) {
      EXPECT_TRUE(succeeded(r));
    } else {
      EXPECT_EQ(r.status, ORVADEL_ERROR_DOMAIN);
      EXPECT_NE(std::string(r.report.message).find("1972"), std::string::npos) << r.report.message;
    }
  }
}

// Through 2099 the tide is finite; the built-in table vouches through 2026-06-27, so
// later instants come with the warning.
TEST(EngineScales, DatesAfter2016AreFiniteWithTheWarningPastTheExpiry) {
  orvadel_leap_table* builtin = nullptr;
  ASSERT_EQ(orvadel_leap_table_builtin(&builtin, nullptr), ORVADEL_OK);
  std::int32_t expiry = 0;
  orvadel_leap_table_info(builtin, &expiry, nullptr, nullptr, nullptr);
  ASSERT_EQ(expiry, 61219);  // 2026-06-28

  instants before, after;
  for (std::int32_t day = 57754; day < expiry; day += 97) before.add(day, 3600.0 * (day % 24));
  before.add(expiry - 1, 86399.5);
  after.add(expiry, 0.5);
  for (std::int32_t day = expiry + 50; day <= 88068; day += 1013) after.add(day, 40000.0);
  after.add(88068, 86400.0);  // 24:00 of 2099-12-31
  orvadel_options o = options(2, ORVADEL_SCALE_UTC);
  o.leap_table = builtin;
  const result r1 = outer(o, some_points().view(), before.view());
  const result r2 = outer(o, some_points().view(), after.view());
  ASSERT_TRUE(succeeded(r1));
  ASSERT_TRUE(succeeded(r2));
  EXPECT_EQ(r1.report.warnings, 0u);
  EXPECT_EQ(r2.report.warnings, unsigned{ORVADEL_WARNING_LEAP_TABLE_EXPIRED});
  for (const auto* r : {&r1, &r2}) {
    for (double v : r->out) ASSERT_TRUE(std::isfinite(v));
  }
  orvadel_leap_table_free(builtin);
}

// Explicit instants on days far from any leap second or the expiry, several a day: on
// every scale, in outer calls and in pairs, those past the expiry come with the warning
// and those before it without, and each has the bits of its own call.
TEST(EngineScales, QuietDaysPastTheExpiryWarnAndThoseBeforeDoNot) {
  orvadel_leap_table* builtin = nullptr;
  ASSERT_EQ(orvadel_leap_table_builtin(&builtin, nullptr), ORVADEL_OK);
  std::int32_t expiry = 0;
  orvadel_leap_table_info(builtin, &expiry, nullptr, nullptr, nullptr);
  const struct {
    const char* what;
    std::int32_t first_day;
    unsigned warnings;
  } spans[] = {{"before the expiry", expiry - 400, 0u},
               {"past the expiry", expiry + 3, unsigned{ORVADEL_WARNING_LEAP_TABLE_EXPIRED}}};
  for (int scale : {ORVADEL_SCALE_UTC, ORVADEL_SCALE_GPS, ORVADEL_SCALE_TAI, ORVADEL_SCALE_TT}) {
    for (const auto& span : spans) {
      SCOPED_TRACE(std::string(span.what) + ", scale " + std::to_string(scale));
      instants t;
      points p;
      for (int k = 0; k < 40; ++k) {
        t.add(span.first_day + k / 4, 100.0 + 21000.0 * (k % 4));
        p.add(-60.0 + 3.0 * k, 9.0 * k, 0.0);
      }
      orvadel_options o = options(1, scale);
      o.leap_table = builtin;
      const result stack = outer(o, p.only(0).view(), t.view());
      const result pairs = pairwise(o, p.view(), t.view());
      ASSERT_TRUE(succeeded(stack));
      ASSERT_TRUE(succeeded(pairs));
      EXPECT_EQ(stack.report.warnings, span.warnings);
      EXPECT_EQ(pairs.report.warnings, span.warnings);
      for (std::size_t k = 0; k < t.size(); ++k) {
        const result alone = pairwise(o, p.only(k).view(), t.only(k).view());
        ASSERT_TRUE(succeeded(alone));
        EXPECT_EQ(alone.report.warnings, span.warnings);
        EXPECT_TRUE(same_bits(alone.out, {pairs.out.begin() + 3 * static_cast<long>(k),
                                          pairs.out.begin() + 3 * static_cast<long>(k) + 3}));
      }
    }
  }
  orvadel_leap_table_free(builtin);
}

TEST(EngineScales, AListPastItsExpiryWarnsAndKeepsItsLastOffset) {
  orvadel_leap_table* table = nullptr;
  orvadel_report report;
  ASSERT_EQ(orvadel_leap_table_load(list_2017.c_str(), &table, &report), ORVADEL_OK)
      << report.message;
  // The list expires 2017-12-28 (MJD 58115).
  const result inside = tide_on(ORVADEL_SCALE_UTC, 58114, 86399.0, table);
  const result past = tide_on(ORVADEL_SCALE_UTC, 58128, 0.0, table);
  ASSERT_TRUE(succeeded(inside));
  ASSERT_TRUE(succeeded(past));
  EXPECT_EQ(inside.report.warnings, 0u);
  EXPECT_EQ(past.report.warnings, unsigned{ORVADEL_WARNING_LEAP_TABLE_EXPIRED});
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_UTC, 58128, 0.0, table), 18.0);
  // The same instants through the built-in table, which holds the same leap seconds.
  EXPECT_TRUE(same_bits(past.out, tide_on(ORVADEL_SCALE_UTC, 58128, 0.0).out));
  orvadel_leap_table_free(table);
}

TEST(EngineScales, EvenlySpacedUtcInstantsMeetTheGapOfANegativeLeapSecond) {
  orvadel_leap_table* table = nullptr;
  orvadel_report report;
  ASSERT_EQ(orvadel_leap_table_load(list_negative.c_str(), &table, &report), ORVADEL_OK)
      << report.message;
  orvadel_options o = options(1, ORVADEL_SCALE_UTC);
  o.leap_table = table;
  points p;
  p.add(48.2, 16.37, 0.0);
  // 2029-12-31 (MJD 62501) is 86399 s long: 86399 s and 86399.5 s have no UTC reading,
  // while the run's two ends are sound.
  const result r = outer(o, p.view(), evenly(6, 62501, 86398.0, 0.5));
  EXPECT_EQ(r.status, ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(r.report.index, 2);
  EXPECT_TRUE(r.all_sentinel());
  EXPECT_STREQ(r.report.message,
               "instant 2: 86399 s outside day 62501 (0 to 86399 s and its end, 86400 s, UTC: "
               "the day ends with a negative leap second)");
  // As text, that day has no 23:59:59 and no 23:59:60; its last second is 23:59:58.
  struct text_case {
    const char* text;
    orvadel_status status;
    int32_t mjd;
    double seconds;
  };
  const text_case texts[] = {
      {"2029-12-31T23:59:58.5", ORVADEL_OK, 62501, 86398.5},
      {"2029-12-31T24:00", ORVADEL_OK, 62502, 0.0},
      {"2030-01-01T00:59:58+01:00", ORVADEL_OK, 62501, 86398.0},
      {"2029-12-31T23:59:59", ORVADEL_ERROR_DOMAIN, 0, 0.0},
      {"2029-12-31T23:59:59.25", ORVADEL_ERROR_DOMAIN, 0, 0.0},
      {"2030-01-01T00:59:59.5+01:00", ORVADEL_ERROR_DOMAIN, 0, 0.0},
      {"2029-12-31T23:59:60", ORVADEL_ERROR_DOMAIN, 0, 0.0},
      // Unix time: its 86400 s of 2029-12-31 hold the missing second.
      {"@1893455998.5", ORVADEL_OK, 62501, 86398.5},
      {"@1893456000", ORVADEL_OK, 62502, 0.0},
      {"@1893455999", ORVADEL_ERROR_DOMAIN, 0, 0.0},
      {"@1893455999.75", ORVADEL_ERROR_DOMAIN, 0, 0.0},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    int32_t mjd = 0;
    double seconds = 0.0;
    orvadel_report why{};
    EXPECT_EQ(orvadel_parse_instant(&o, t.text, &mjd, &seconds, &why), t.status) << why.message;
    if (t.status == ORVADEL_OK) {
      EXPECT_EQ(mjd, t.mjd);
      EXPECT_EQ(seconds, t.seconds);
    } else if (std::string(t.text).find(":60") == std::string::npos) {
      EXPECT_NE(std::string(why.message).find("2029-12-31 ends with a negative leap second"),
                std::string::npos)
          << why.message;
    }
  }
  // Without the gap, the same run is sound.
  EXPECT_TRUE(succeeded(outer(o, p.view(), evenly(2, 62501, 86398.0, 2.0))));
  orvadel_leap_table_free(table);
}

TEST(EngineScales, ALoadedTableIsTheOneFollowed) {
  orvadel_leap_table* table = nullptr;
  orvadel_report report;
  ASSERT_EQ(orvadel_leap_table_load(list_2030.c_str(), &table, &report), ORVADEL_OK)
      << report.message;
  // Its (invented) leap second ends 2029-12-31 (MJD 62501).
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_UTC, 62501, 86400.5, table), 18.0);
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_UTC, 62502, 0.0, table), 19.0);
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, 62502, 18.5, table), 18.0);
  EXPECT_EQ(gps_minus_utc_on(ORVADEL_SCALE_GPS, 62502, 19.0, table), 19.0);
  const result with_list = tide_on(ORVADEL_SCALE_GPS, 62503, 0.0, table);
  const result builtin = tide_on(ORVADEL_SCALE_GPS, 62503, 0.0);
  ASSERT_TRUE(succeeded(with_list));
  EXPECT_EQ(with_list.report.warnings, 0u);
  EXPECT_EQ(builtin.report.warnings, unsigned{ORVADEL_WARNING_LEAP_TABLE_EXPIRED});
  EXPECT_FALSE(same_bits(with_list.out, builtin.out));  // the sidereal angle moved by 1 s
  orvadel_leap_table_free(table);
}

struct table_info {
  std::int32_t expiry = -1, last_change = -1;
  double tai_minus_utc = -1.0;
  std::string source;
};

table_info info_of(const orvadel_leap_table* t) {
  table_info i;
  const char* source = nullptr;
  orvadel_leap_table_info(t, &i.expiry, &i.last_change, &i.tai_minus_utc, &source);
  i.source = source != nullptr ? source : "(none)";
  return i;
}

TEST(EngineLeapTables, WhatEachTableHolds) {
  orvadel_leap_table *builtin = nullptr, *def = nullptr, *def2 = nullptr, *listed = nullptr;
  ASSERT_EQ(orvadel_leap_table_builtin(&builtin, nullptr), ORVADEL_OK);
  ASSERT_EQ(orvadel_leap_table_default(&def, nullptr), ORVADEL_OK);
  ASSERT_EQ(orvadel_leap_table_default(&def2, nullptr), ORVADEL_OK);
  ASSERT_EQ(orvadel_leap_table_load(list_2017.c_str(), &listed, nullptr), ORVADEL_OK);

  const table_info b = info_of(builtin);
  EXPECT_EQ(b.expiry, 61219);       // 2026-06-28
  EXPECT_EQ(b.last_change, 57754);  // 2017-01-01
  EXPECT_EQ(b.tai_minus_utc, 37.0);
  EXPECT_EQ(b.source, "built-in");

  const table_info l = info_of(listed);
  EXPECT_EQ(l.expiry, 58115);  // 2017-12-28, the list's #@ line
  EXPECT_EQ(l.last_change, 57754);
  EXPECT_EQ(l.tai_minus_utc, 37.0);
  EXPECT_EQ(l.source, list_2017);

  // The default is the built-in table or the system's list when that is newer; the one
  // table of the process, so every handle of it says the same.
  const table_info d = info_of(def), d2 = info_of(def2);
  EXPECT_EQ(d.source, d2.source);
  EXPECT_EQ(d.expiry, d2.expiry);
  if (d.source == "built-in") {
    EXPECT_EQ(d.expiry, b.expiry);
  } else {
    EXPECT_EQ(d.source, "/usr/share/zoneinfo/leap-seconds.list");
    EXPECT_GT(d.expiry, b.expiry);
  }
  EXPECT_GE(d.last_change, 57754);

  // A NULL table writes nothing; NULL outputs are skipped.
  table_info untouched;
  orvadel_leap_table_info(nullptr, &untouched.expiry, &untouched.last_change,
                          &untouched.tai_minus_utc, nullptr);
  EXPECT_EQ(untouched.expiry, -1);
  EXPECT_EQ(untouched.tai_minus_utc, -1.0);
  orvadel_leap_table_info(builtin, nullptr, nullptr, nullptr, nullptr);

  for (orvadel_leap_table* t : {builtin, def, def2, listed}) orvadel_leap_table_free(t);
  orvadel_leap_table_free(nullptr);
}

TEST(EngineLeapTables, ALeapTableHandleIsTheDefaultWhenNamed) {
  orvadel_leap_table* def = nullptr;
  ASSERT_EQ(orvadel_leap_table_default(&def, nullptr), ORVADEL_OK);
  EXPECT_TRUE(same_bits(tide_on(ORVADEL_SCALE_UTC, 61500, 100.0, def).out,
                        tide_on(ORVADEL_SCALE_UTC, 61500, 100.0, nullptr).out));
  orvadel_leap_table_free(def);
}

}  // namespace
