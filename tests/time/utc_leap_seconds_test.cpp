// The TAI - UTC table and instants on the GPS scale from the UTC, GPS, TAI and TT
// scales: the built-in table against the library's GPS-day table and the published
// dates, each scale at and around leap seconds (23:59:60, 24:00), a negative leap second,
// the ends of the accepted span, the expiry, and every refusal.
#include "time/utc_leap_seconds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "same_double.hpp"
#include "time/calendar.hpp"
#include "time/leap_second_table.hpp"
#include "time/utc_leap_seconds_table.hpp"

namespace {

using orvadel::time::builtin_utc_leap_seconds;
using orvadel::time::gps_instant;
using orvadel::time::scale_status;
using orvadel::time::time_scale;
using orvadel::time::to_gps_instant;
using orvadel::time::utc_leap_table;

// NaN compares false with every bound, so a range test on the seconds has to be written to reject
// it; the refusal rows of builtin_cases check that. Both constants stand above that table because
// it reads them while it is initialised, and a file's variables are initialised from top to
// bottom.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Day numbers of the cases (MJD, from the Gregorian calendar).
constexpr int32_t d1971_12_31 = 41316, d1972_01_01 = 41317, d1972_06_30 = 41498,
                  d1980_01_06 = 44244, d2016_12_30 = 57752, d2016_12_31 = 57753,
                  d2017_01_01 = 57754, d2026_06_27 = 61218, d2026_06_28 = 61219,
                  d1900_01_01 = 15020, d2099_12_31 = 88068;

TEST(BuiltinUtcLeapSeconds, AgreesWithTheGpsDayTableAtNoonOfEveryDay) {
  // The library's GPS-day table (from 1980-01-06 through 2016-06-30) moves each step to
  // 0h GPS of its day; at noon both tables must give the same GPS - UTC.
  const auto& gps_days = orvadel::time::builtin_leap_seconds;
  // Both end days are included. The fatal assertions stop at the first day that disagrees instead
  // of reporting each of the thousands of days after it.
  for (int32_t day = gps_days.first_day; day <= gps_days.last_day; ++day) {
    // 43200 s is noon. In this span a leap second takes effect at most 17 s after 0h GPS, so noon
    // is well clear of the few seconds in which the two tables may differ.
    const gps_instant g = to_gps_instant(builtin_utc_leap_seconds, time_scale::gps, day, 43200.0);
    ASSERT_EQ(g.status, scale_status::ok) << "day " << day;
    ASSERT_SAME_DOUBLE_OR_FAIL(g.gps_minus_utc_s,
                               orvadel::time::gps_minus_utc_on_day_s(gps_days, day))
        << "day " << day;
  }
}

TEST(BuiltinUtcLeapSeconds, EntriesOnThePublishedDates) {
  // Every leap second so far came at the end of June or of December (IERS Bulletin C);
  // the newest made TAI - UTC 37 s from 2017-01-01, and none has followed.
  const utc_leap_table& t = builtin_utc_leap_seconds;
  // Fatal, because the loop and the index 27 below rely on the count. A new entry in the built-in
  // table has to be matched here.
  ASSERT_EQ(t.count, 28u);
  for (std::size_t i = 0; i < t.count; ++i) {
    SCOPED_TRACE(i);
    const auto date = orvadel::time::time_pair_to_civil(t.entries[i].mjd, 0.0);
    EXPECT_EQ(date.day, 1);
    EXPECT_TRUE(date.month == 1 || date.month == 7) << date.month;
    // Holds while each entry adds one second: entry 0 gives 10 and entry 27 gives 37. A negative
    // leap second in the list would break this formula, though not the rules of
    // check_utc_leap_table.
    EXPECT_EQ(t.entries[i].tai_minus_utc_s, 10 + static_cast<int32_t>(i));
  }
  EXPECT_EQ(t.entries[27].mjd, d2017_01_01);
  EXPECT_TRUE(t.expiry_stated);
  // A lower bound, so a later expiry passes here. The expiry rows of builtin_cases are stricter:
  // they want 0h of 2026-06-28 not expired and half a second later expired, so they have to move
  // with the table's expiry.
  EXPECT_GE(t.expiry_mjd, d2026_06_28);  // the expiry of tzdata 2025b or later
  // Fatal, since the next line dereferences the optional.
  ASSERT_TRUE(t.update_mjd.has_value());
  EXPECT_LT(*t.update_mjd, t.expiry_mjd);
}

TEST(CheckUtcLeapTable, EachRule) {
  using orvadel::time::utc_leap_table_fault;
  struct rule_case {
    // A plain function pointer is enough because the lambdas capture nothing; each changes the
    // copy it is handed.
    void (*edit)(utc_leap_table&);
    utc_leap_table_fault fault;
    const char* why;
  };
  // Offsets here follow from entry 26 at 36 s: 38 is a step of 2, 36 a step of 0, and 35 the
  // permitted step of -1. With INT32_MIN the difference is -2147483684, which does not fit 32
  // bits. Setting the first offset to 11 also makes the step to the second entry 0, since that one
  // is 11 as well; the expected fault shows that the first entry is reported ahead of the steps.
  const rule_case cases[] = {
      {[](utc_leap_table&) {}, utc_leap_table_fault::ok, "the built-in table"},
      {[](utc_leap_table& t) { t.count = 0; }, utc_leap_table_fault::no_entries, "empty"},
      {[](utc_leap_table& t) { t.count = orvadel::time::utc_leap_capacity + 1; },
       utc_leap_table_fault::no_entries, "count beyond the capacity"},
      {[](utc_leap_table& t) { t.entries[0].mjd += 1; }, utc_leap_table_fault::wrong_first_entry,
       "the first entry a day late"},
      {[](utc_leap_table& t) { t.entries[0].tai_minus_utc_s = 11; },
       utc_leap_table_fault::wrong_first_entry, "the first offset 11 s"},
      {[](utc_leap_table& t) { t.entries[5].mjd = t.entries[4].mjd; },
       utc_leap_table_fault::days_not_increasing, "two entries on one day"},
      {[](utc_leap_table& t) { t.entries[27].tai_minus_utc_s = 38; },
       utc_leap_table_fault::step_not_one_second, "a step of 2 s"},
      {[](utc_leap_table& t) { t.entries[27].tai_minus_utc_s = 36; },
       utc_leap_table_fault::step_not_one_second, "a step of 0 s"},
      {[](utc_leap_table& t) { t.entries[27].tai_minus_utc_s = 35; }, utc_leap_table_fault::ok,
       "a negative leap second"},
      {[](utc_leap_table& t) { t.entries[27].tai_minus_utc_s = -2147483647 - 1; },
       utc_leap_table_fault::step_not_one_second, "a step beyond 32 bits"},
      {[](utc_leap_table& t) { t.expiry_mjd = d2017_01_01 - 1; },
       utc_leap_table_fault::expiry_before_last, "expiry before the last entry"},
      {[](utc_leap_table& t) { t.expiry_mjd = d2017_01_01; }, utc_leap_table_fault::ok,
       "expiry on the last entry's day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh copy for each case, so that edits do not add up and the built-in table stays as it
    // is.
    utc_leap_table t = builtin_utc_leap_seconds;
    c.edit(t);
    EXPECT_EQ(orvadel::time::check_utc_leap_table(t), c.fault);
  }
}

TEST(UtcLeapTable, OffsetAndLengthOfUtcDays) {
  struct day_case {
    int32_t mjd;
    // Both are empty for a day before the table's first entry, even for 1971-12-31, whose
    // following day is in the table.
    std::optional<int32_t> tai_minus_utc, length;
    const char* why;
  };
  // A day's length is 86400 plus the offset of the next day minus its own: 2016-12-31 has 37 - 36
  // = 1, hence 86401. The largest day number has no next day in 32 bits, so its row checks that
  // the lookup copes without one.
  const day_case cases[] = {
      {d1971_12_31, std::nullopt, std::nullopt, "before UTC with whole-second steps"},
      {d1972_01_01, 10, 86400, "the first day"},
      {d1972_06_30, 10, 86401, "the first leap second"},
      {d1972_06_30 + 1, 11, 86400, "after it"},
      {d2016_12_30, 36, 86400, "two days before the newest"},
      {d2016_12_31, 36, 86401, "the newest leap second"},
      {d2017_01_01, 37, 86400, "after it"},
      {d2026_06_28 + 400, 37, 86400, "past the expiry: the last offset"},
      {std::numeric_limits<int32_t>::max(), 37, 86400, "the last day number"},
      {std::numeric_limits<int32_t>::min(), std::nullopt, std::nullopt, "the first day number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(orvadel::time::tai_minus_utc_on_utc_day_s(builtin_utc_leap_seconds, c.mjd),
              c.tai_minus_utc);
    EXPECT_EQ(orvadel::time::utc_day_length_s(builtin_utc_leap_seconds, c.mjd), c.length);
  }
  // Value-initialised, so its count is 0 and there is no first or last entry to fall back on; both
  // lookups must answer with an empty optional.
  const utc_leap_table empty{};
  EXPECT_EQ(orvadel::time::tai_minus_utc_on_utc_day_s(empty, d2017_01_01), std::nullopt);
  EXPECT_EQ(orvadel::time::utc_day_length_s(empty, d2017_01_01), std::nullopt);
}

// One conversion and what it must give.  Expected values follow from TAI - UTC of the
// IERS list (10 s from 1972, 36 s from 2015-07-01, 37 s from 2017-01-01), GPS = TAI -
// 19 s and TT = TAI + 32.184 s.  tolerance: 0 for exact sums (whole and half seconds),
// else the rounding of one addition of 51.184 s.
struct conversion_case {
  time_scale scale;
  int32_t mjd;
  // Seconds since 0h on the input scale. 86400 is accepted as 24:00, and on a UTC day with a leap
  // second the readings go on to 86401.
  double seconds;
  scale_status status;
  int32_t gps_mjd;
  double gps_s;
  // The UTC day may differ from both the input day and the GPS day. The seconds that follow reach
  // 86400 or more only within a leap second; 24:00 comes back as 0 of the next day.
  int32_t utc_mjd;
  double utc_s;
  // TAI - UTC less 19 s: 10 - 19 = -9 in early 1972, 37 - 19 = 18 from 2017. During the leap
  // second itself the old value still holds.
  double gps_minus_utc;
  // True only after the expiry instant, not at it. An expired result still has status ok and uses
  // the last offset.
  bool expired;
  double tolerance;
  const char* why;
};

// Runs one row and then checks rules that hold for all accepted results. A fatal assertion in here
// leaves only this function, so the caller goes on with its next row.
void expect_conversion(const utc_leap_table& table, const conversion_case& c) {
  SCOPED_TRACE(c.why);
  const gps_instant g = to_gps_instant(table, c.scale, c.mjd, c.seconds);
  // Fatal, because the other fields mean little under the wrong status. For an expected refusal
  // the checks go on and require those fields to be zero.
  ASSERT_EQ(g.status, c.status);
  EXPECT_EQ(g.gps_mjd, c.gps_mjd);
  EXPECT_EQ(g.utc_mjd, c.utc_mjd);
  if (c.tolerance == 0.0) {
    EXPECT_SAME_DOUBLE(g.gps_seconds, c.gps_s);
    EXPECT_SAME_DOUBLE(g.utc_seconds, c.utc_s);
  } else {
    EXPECT_NEAR_ABS(g.gps_seconds, c.gps_s, c.tolerance);
    EXPECT_NEAR_ABS(g.utc_seconds, c.utc_s, c.tolerance);
  }
  // Compared exactly even in the rows with a tolerance, since the difference is a whole number of
  // seconds whatever rounding the readings took.
  EXPECT_SAME_DOUBLE(g.gps_minus_utc_s, c.gps_minus_utc);
  EXPECT_EQ(g.expired, c.expired);
  // Whatever the input, the GPS reading lies in [0, 86400) and the UTC reading within its
  // day; both name the same instant.
  if (g.status == scale_status::ok) {
    EXPECT_GE(g.gps_seconds, 0.0);
    EXPECT_LT(g.gps_seconds, 86400.0);
    EXPECT_GE(g.utc_seconds, 0.0);
    // The limit is the length of the UTC day in the result, 86401 on a day with a leap second, so
    // 86400.5 passes there and fails elsewhere. Adding 0.0 makes the integer length a double like
    // the value it is compared with.
    EXPECT_LT(g.utc_seconds, *orvadel::time::utc_day_length_s(table, g.utc_mjd) + 0.0);
    // Widened to 64 bits before subtracting, so that the day difference cannot overflow. At
    // 23:59:60 of 2016-12-31 the GPS reading is 17 s of the next day: 86400 + 17 - 86400 = 17, the
    // expected GPS - UTC.
    const double gap = static_cast<double>(int64_t{g.gps_mjd} - g.utc_mjd) * 86400.0 +
                       g.gps_seconds - g.utc_seconds;
    // Doubles near 86400 lie about 1.5e-11 apart, so the bound leaves room for a few roundings and
    // still catches any real offset.
    EXPECT_NEAR_ABS(gap, g.gps_minus_utc_s, 1e-10);
  }
}

constexpr scale_status ok = scale_status::ok;
// About two steps between neighbouring doubles just below 86400, which are 2^-36 or roughly
// 1.46e-11 apart.
constexpr double t51 = 3e-11;  // a rounding of 51.184 s added near 86400 s, with margin

const conversion_case builtin_cases[] = {
    // UTC around the leap second at the end of 2016.
    {time_scale::utc, d2016_12_31, 86399.5, ok, d2017_01_01, 16.5, d2016_12_31, 86399.5, 17, false,
     0, "UTC 23:59:59.5 before the leap second"},
    {time_scale::utc, d2016_12_31, 86400.0, ok, d2017_01_01, 17.0, d2016_12_31, 86400.0, 17, false,
     0, "UTC 23:59:60, the leap second"},
    {time_scale::utc, d2016_12_31, 86400.5, ok, d2017_01_01, 17.5, d2016_12_31, 86400.5, 17, false,
     0, "UTC 23:59:60.5"},
    {time_scale::utc, d2016_12_31, 86401.0, ok, d2017_01_01, 18.0, d2017_01_01, 0.0, 18, false, 0,
     "24:00 of a day with a leap second, read 86401"},
    {time_scale::utc, d2017_01_01, 0.0, ok, d2017_01_01, 18.0, d2017_01_01, 0.0, 18, false, 0,
     "UTC 0h after the leap second"},
    {time_scale::utc, d2016_12_30, 86400.0, ok, d2016_12_31, 17.0, d2016_12_31, 0.0, 17, false, 0,
     "24:00 of a day without a leap second"},
    {time_scale::utc, d2016_12_30, 86399.5, ok, d2016_12_31, 16.5, d2016_12_30, 86399.5, 17, false,
     0, "the seconds cross into the next GPS day"},
    {time_scale::utc, d2016_12_30, -0.0, ok, d2016_12_30, 17.0, d2016_12_30, 0.0, 17, false, 0,
     "-0 reads as 0h"},
    {time_scale::utc, d1980_01_06, 0.0, ok, d1980_01_06, 0.0, d1980_01_06, 0.0, 0, false, 0,
     "the GPS epoch: GPS and UTC agree"},
    {time_scale::utc, d1972_01_01, 0.0, ok, d1971_12_31, 86391.0, d1972_01_01, 0.0, -9, false, 0,
     "the first instant of the table: GPS 9 s behind"},
    {time_scale::utc, d1971_12_31, 86400.0, ok, d1971_12_31, 86391.0, d1972_01_01, 0.0, -9, false,
     0, "24:00 of 1971-12-31 is that same instant"},
    {time_scale::utc, d1972_06_30, 86400.25, ok, d1972_06_30, 86391.25, d1972_06_30, 86400.25, -9,
     false, 0, "within the first leap second: GPS still on the same day"},
    {time_scale::utc, d2099_12_31, 86400.0, ok, d2099_12_31 + 1, 18.0, d2099_12_31 + 1, 0.0, 18,
     true, 0, "24:00 of the last accepted day"},
    {time_scale::utc, d2099_12_31 + 1, 0.0, ok, d2099_12_31 + 1, 18.0, d2099_12_31 + 1, 0.0, 18,
     true, 0, "that instant as 0h of the day after"},
    {time_scale::gps, d2099_12_31 + 1, 0.0, ok, d2099_12_31 + 1, 0.0, d2099_12_31, 86382.0, 18,
     true, 0, "GPS 0h of the day after the last"},
    // GPS.
    {time_scale::gps, d2017_01_01, 16.5, ok, d2017_01_01, 16.5, d2016_12_31, 86399.5, 17, false, 0,
     "GPS to UTC 23:59:59.5"},
    {time_scale::gps, d2017_01_01, 17.0, ok, d2017_01_01, 17.0, d2016_12_31, 86400.0, 17, false, 0,
     "GPS at 23:59:60 UTC"},
    {time_scale::gps, d2017_01_01, 17.75, ok, d2017_01_01, 17.75, d2016_12_31, 86400.75, 17, false,
     0, "GPS within the leap second"},
    {time_scale::gps, d2017_01_01, 18.0, ok, d2017_01_01, 18.0, d2017_01_01, 0.0, 18, false, 0,
     "GPS at 0h UTC after the leap second"},
    {time_scale::gps, d2017_01_01, 86400.0, ok, d2017_01_01 + 1, 0.0, d2017_01_01, 86382.0, 18,
     false, 0, "GPS 24:00"},
    {time_scale::gps, d1980_01_06, 0.0, ok, d1980_01_06, 0.0, d1980_01_06, 0.0, 0, false, 0,
     "GPS epoch"},
    {time_scale::gps, d1971_12_31, 86391.0, ok, d1971_12_31, 86391.0, d1972_01_01, 0.0, -9, false,
     0, "GPS at 1972-01-01 0h UTC"},
    {time_scale::gps, d1971_12_31, 86400.0, ok, d1972_01_01, 0.0, d1972_01_01, 9.0, -9, false, 0,
     "GPS 24:00 of 1971-12-31"},
    {time_scale::gps, d1971_12_31, 86390.5, scale_status::before_utc, 0, 0, 0, 0, 0, false, 0,
     "GPS half a second before UTC begins"},
    // TAI: GPS + 19 s.
    {time_scale::tai, d2017_01_01, 36.5, ok, d2017_01_01, 17.5, d2016_12_31, 86400.5, 17, false, 0,
     "TAI within the leap second"},
    {time_scale::tai, d2017_01_01, 37.0, ok, d2017_01_01, 18.0, d2017_01_01, 0.0, 18, false, 0,
     "TAI at 0h UTC: 37 s ahead"},
    {time_scale::tai, d2017_01_01, 5.0, ok, d2016_12_31, 86386.0, d2016_12_31, 86369.0, 17, false,
     0, "TAI early in a day: the GPS day before"},
    {time_scale::tai, d1972_01_01, 10.0, ok, d1971_12_31, 86391.0, d1972_01_01, 0.0, -9, false, 0,
     "TAI at 1972-01-01 0h UTC"},
    {time_scale::tai, d1972_01_01, 9.5, scale_status::before_utc, 0, 0, 0, 0, 0, false, 0,
     "TAI before UTC begins"},
    // TT: GPS + 51.184 s.
    {time_scale::tt, d2017_01_01, 69.184, ok, d2017_01_01, 18.0, d2017_01_01, 0.0, 18, false, 1e-13,
     "TT at 0h UTC: 69.184 s ahead"},
    {time_scale::tt, d2017_01_01, 68.684, ok, d2017_01_01, 17.5, d2016_12_31, 86400.5, 17, false,
     1e-13, "TT within the leap second"},
    {time_scale::tt, d2017_01_01, 30.0, ok, d2016_12_31, 86378.816, d2016_12_31, 86361.816, 17,
     false, t51, "TT early in a day: the GPS day before"},
    {time_scale::tt, d2017_01_01, 86400.0, ok, d2017_01_01, 86348.816, d2017_01_01, 86330.816, 18,
     false, t51, "TT 24:00"},
    {time_scale::tt, d1972_01_01, 42.0, scale_status::before_utc, 0, 0, 0, 0, 0, false, 0,
     "TT before UTC begins (42.184 s)"},
    // The expiry, 2026-06-28 0h UTC.
    {time_scale::utc, d2026_06_28, 0.0, ok, d2026_06_28, 18.0, d2026_06_28, 0.0, 18, false, 0,
     "at the expiry instant"},
    {time_scale::utc, d2026_06_27, 86400.0, ok, d2026_06_28, 18.0, d2026_06_28, 0.0, 18, false, 0,
     "24:00 before the expiry is the expiry instant"},
    {time_scale::utc, d2026_06_28, 0.5, ok, d2026_06_28, 18.5, d2026_06_28, 0.5, 18, true, 0,
     "half a second past the expiry"},
    {time_scale::gps, d2026_06_28, 18.5, ok, d2026_06_28, 18.5, d2026_06_28, 0.5, 18, true, 0,
     "GPS past the expiry"},
    {time_scale::gps, d2026_06_28, 17.5, ok, d2026_06_28, 17.5, d2026_06_27, 86399.5, 18, false, 0,
     "GPS before the expiry"},
    {time_scale::utc, d2099_12_31, 43200.0, ok, d2099_12_31, 43218.0, d2099_12_31, 43200.0, 18,
     true, 0, "far past the expiry: the last offset"},
    // Refusals: every other field zero.
    {time_scale::utc, d1971_12_31, 86399.0, scale_status::before_utc, 0, 0, 0, 0, 0, false, 0,
     "UTC before 1972"},
    {time_scale::utc, d1900_01_01, 0.0, scale_status::before_utc, 0, 0, 0, 0, 0, false, 0,
     "the first accepted day, before UTC"},
    {time_scale::gps, d1900_01_01 - 1, 0.0, scale_status::day_out_of_range, 0, 0, 0, 0, 0, false, 0,
     "1899-12-31"},
    {time_scale::utc, d2099_12_31 + 1, 0.5, scale_status::day_out_of_range, 0, 0, 0, 0, 0, false, 0,
     "2100-01-01 past its 0h"},
    {time_scale::gps, d2099_12_31 + 2, 0.0, scale_status::day_out_of_range, 0, 0, 0, 0, 0, false, 0,
     "2100-01-02"},
    {time_scale::tt, std::numeric_limits<int32_t>::min(), 0.0, scale_status::day_out_of_range, 0, 0,
     0, 0, 0, false, 0, "the first day number"},
    {time_scale::utc, d2016_12_30, 86400.5, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
     "23:59:60 on a day without a leap second"},
    {time_scale::utc, d2016_12_31, 86401.5, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
     "past the end of a day with a leap second"},
    {time_scale::gps, d2016_12_31, 86400.5, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
     "GPS past 24:00"},
    {time_scale::tai, d2016_12_31, -0.5, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
     "negative seconds"},
    {time_scale::utc, d2016_12_31, nan, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0, "NaN"},
    {time_scale::tt, d2016_12_31, inf, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
     "infinity"},
    {static_cast<time_scale>(7), d2016_12_31, 0.0, scale_status::bad_scale, 0, 0, 0, 0, 0, false, 0,
     "not a scale"},
};

TEST(ToGpsInstant, BuiltInTable) {
  for (const auto& c : builtin_cases) expect_conversion(builtin_utc_leap_seconds, c);
}

// Day and seconds are valid on all four scales, so the empty table is the one reason left to
// refuse.
TEST(ToGpsInstant, EmptyTableIsRefused) {
  const utc_leap_table empty{};
  for (const time_scale s : {time_scale::utc, time_scale::gps, time_scale::tai, time_scale::tt}) {
    EXPECT_EQ(to_gps_instant(empty, s, d2017_01_01, 0.0).status, scale_status::empty_table);
  }
}

TEST(ToGpsInstant, NegativeLeapSecond) {
  // A table where 1972-06-30 ends with a negative leap second: TAI - UTC 10 s, then 9 s,
  // so that day has 86399 s and its clock goes from 23:59:58 to 24:00.
  utc_leap_table t{};
  // check_utc_leap_table accepts no other first entry than 1972-01-01 with 10 s, so even this
  // made-up table has to start there.
  t.entries[0] = {d1972_01_01, 10};
  // An entry is dated by the first day its offset applies, so the short day is the one before it.
  t.entries[1] = {d1972_06_30 + 1, 9};
  t.count = 2;
  // Late enough that no row below is past the expiry; they all expect expired to be false.
  t.expiry_mjd = d1972_06_30 + 100;
  // Fatal, since the rows would prove nothing about a table that breaks the rules.
  ASSERT_EQ(orvadel::time::check_utc_leap_table(t), orvadel::time::utc_leap_table_fault::ok);
  const int32_t day = d1972_06_30, next = d1972_06_30 + 1;
  // GPS is UTC - 9 before the step and UTC - 10 after it. The short day ends at 86399 - 9 = 86390
  // GPS, and 0h of the next day is 86400 - 10 = 86390, the same instant. So 86400 is accepted as
  // 24:00 although 86399 and 86399.5, both smaller, are refused.
  const conversion_case cases[] = {
      {time_scale::utc, day, 86398.5, ok, day, 86389.5, day, 86398.5, -9, false, 0,
       "23:59:58.5, the day's last second"},
      {time_scale::utc, day, 86400.0, ok, day, 86390.0, next, 0.0, -10, false, 0,
       "24:00 of the short day"},
      {time_scale::utc, next, 0.0, ok, day, 86390.0, next, 0.0, -10, false, 0,
       "0h of the next day, the same instant"},
      {time_scale::utc, day, 86399.0, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
       "23:59:59 does not exist"},
      {time_scale::utc, day, 86399.5, scale_status::bad_seconds, 0, 0, 0, 0, 0, false, 0,
       "nor does 23:59:59.5"},
      {time_scale::gps, day, 86389.5, ok, day, 86389.5, day, 86398.5, -9, false, 0,
       "GPS in the day's last second"},
      {time_scale::gps, day, 86390.0, ok, day, 86390.0, next, 0.0, -10, false, 0,
       "GPS at the next day's 0h UTC"},
      {time_scale::tai, day, 86399.5, ok, day, 86380.5, day, 86389.5, -9, false, 0,
       "TAI before the step"},
  };
  for (const auto& c : cases) expect_conversion(t, c);
}

TEST(ToGpsInstant, UtcReadingsStepEvenlyAcrossEveryLeapSecond) {
  // From 23:59:58 to 00:00:02 in quarter seconds (exact in binary): each step of the UTC
  // reading, 23:59:60 included, moves the GPS instant by the same quarter second, and
  // each GPS instant converts back to the UTC reading it came from.  Also on the TAI
  // scale, 19 s after GPS.
  const utc_leap_table& t = builtin_utc_leap_seconds;
  // Starts at 1 because entry 0 opens the table: there is no leap second before it and its
  // preceding day is not covered.
  for (std::size_t i = 1; i < t.count; ++i) {
    const int32_t last_day = t.entries[i].mjd - 1;
    SCOPED_TRACE(last_day);
    // Negative means no reading yet. Real values start at 86398 - 9 = 86389 or later, so they
    // cannot be taken for it.
    double previous = -1.0;  // seconds since 0h GPS of last_day
    std::vector<std::pair<int32_t, double>> readings;
    // Stops short of 86401, which is the same instant as 0h of the next day; with both in the list
    // one step would be 0 instead of 0.25. These readings exist only on a day of 86401 s, so the
    // loop relies on each step of the table being a positive leap second.
    for (double s = 86398.0; s < 86401.0; s += 0.25) readings.emplace_back(last_day, s);
    for (double s = 0.0; s <= 2.0; s += 0.25) readings.emplace_back(last_day + 1, s);
    for (const auto& [day, s] : readings) {
      const gps_instant g = to_gps_instant(t, time_scale::utc, day, s);
      ASSERT_EQ(g.status, scale_status::ok) << day << " " << s;
      // Counting from 0h GPS of last_day keeps the value growing when the GPS day changes. For
      // 2016-12-31, UTC 86400 is 17 s of the next GPS day, so 86417, and UTC 86400.25 gives
      // 86417.25.
      const double since = (g.gps_mjd - last_day) * 86400.0 + g.gps_seconds;
      if (previous >= 0.0) {
        ASSERT_SAME_DOUBLE_OR_FAIL(since - previous, 0.25) << day << " " << s;
      }
      previous = since;

      // The GPS scale has no leap seconds, so 23:59:60 and the following 0h are different GPS
      // instants, and the exact UTC day and second can be demanded back.
      const gps_instant back = to_gps_instant(t, time_scale::gps, g.gps_mjd, g.gps_seconds);
      ASSERT_EQ(back.status, scale_status::ok);
      ASSERT_EQ(back.utc_mjd, day) << s;
      ASSERT_SAME_DOUBLE_OR_FAIL(back.utc_seconds, s) << day;
      ASSERT_SAME_DOUBLE_OR_FAIL(back.gps_minus_utc_s, g.gps_minus_utc_s);

      const double tai = g.gps_seconds + 19.0;
      // At most one day is carried, since the GPS seconds are below 86400. On 1972-06-30, UTC
      // 86398 is GPS 86389 and TAI 86408, which is passed as 8 s of the next day.
      const gps_instant from_tai =
          tai < 86400.0 ? to_gps_instant(t, time_scale::tai, g.gps_mjd, tai)
                        : to_gps_instant(t, time_scale::tai, g.gps_mjd + 1, tai - 86400.0);
      // A refusal would show here as well, because it leaves the day number at zero.
      ASSERT_EQ(from_tai.gps_mjd, g.gps_mjd);
      ASSERT_SAME_DOUBLE_OR_FAIL(from_tai.gps_seconds, g.gps_seconds);
      ASSERT_EQ(from_tai.utc_mjd, day);
      ASSERT_SAME_DOUBLE_OR_FAIL(from_tai.utc_seconds, s);
    }
  }
}

TEST(ToGpsInstant, DayAndSecondsKeepTheFraction) {
  // A microsecond and less of a late date survive: the day number carries the date, the
  // seconds only the time of day (one rounded addition of 18 s).
  const double s = 0.123456789012345;
  // Day 80000 is past the expiry but inside the accepted span, so the status is ok and the last
  // offset of 18 s applies. Held as one double of days, this date would resolve only about 1.3
  // microseconds.
  const gps_instant g = to_gps_instant(builtin_utc_leap_seconds, time_scale::utc, 80000, s);
  ASSERT_EQ(g.status, scale_status::ok);
  EXPECT_EQ(g.gps_mjd, 80000);
  // Doubles near 18 are about 3.6e-15 apart, so the single addition is off by at most half of
  // that; taking 18 away again is exact.
  EXPECT_NEAR_ABS(g.gps_seconds - 18.0, s, 4e-15);
  // The UTC reading must come back bit for bit. Recomputing it from the GPS seconds could lose its
  // last digits to the rounding allowed above.
  EXPECT_SAME_DOUBLE(g.utc_seconds, s);
}

}  // namespace
