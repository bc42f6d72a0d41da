// Dates, instants and durations as the command line gives them.
#include "times.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common.hpp"
#include "errors.hpp"
#include "same_double.hpp"
#include "text.hpp"

namespace {

using namespace orvadel::cli;

TEST(Times, DayNumbersOfKnownDates) {
  struct day_case {
    civil_date d;
    std::int32_t mjd;
  };
  // The engine's calendar: 51544 is 2000-01-01; 44244 the GPS epoch; 15079 1900-03-01.
  const day_case cases[] = {{{2000, 1, 1}, 51544},   {{1980, 1, 6}, 44244},
                            {{1900, 3, 1}, 15079},   {{2000, 2, 29}, 51603},
                            {{2099, 12, 31}, 88068}, {{2016, 12, 31}, 57753}};
  for (const auto& c : cases) {
    SCOPED_TRACE(format_date(c.d));
    EXPECT_EQ(mjd_of(c.d), c.mjd);
    const civil_date back = date_of_mjd(c.mjd);
    EXPECT_EQ(back.year, c.d.year);
    EXPECT_EQ(back.month, c.d.month);
    EXPECT_EQ(back.day, c.d.day);
  }
  for (std::int32_t mjd = limits().first_mjd; mjd <= limits().last_mjd; ++mjd) {
    ASSERT_EQ(mjd_of(date_of_mjd(mjd)), mjd);  // every day of the domain round trips
  }
  // Outside the engine's calendar the wrappers throw rather than guess.
  EXPECT_THROW(mjd_of({1858, 11, 17}), failure);
  EXPECT_THROW(date_of_mjd(0), failure);
}

TEST(Times, InstantsReadAndWrittenBack) {
  struct instant_case {
    const char* text;
    orvadel_scale scale;
    std::int32_t mjd;
    double seconds;
    const char* formatted;
  };
  const instant_case cases[] = {
      {"2009-04-13", ORVADEL_SCALE_GPS, 54934, 0.0, "2009-04-13T00:00:00"},
      {"2009-04-13T12:34", ORVADEL_SCALE_GPS, 54934, 45240.0, "2009-04-13T12:34:00"},
      {"2009-04-13 12:34:56.25", ORVADEL_SCALE_GPS, 54934, 45296.25, "2009-04-13T12:34:56.25"},
      {"2016-12-31T23:59:60", ORVADEL_SCALE_UTC, 57753, 86400.0, "2016-12-31T23:59:60"},
      {"2016-12-31T23:59:60.5", ORVADEL_SCALE_UTC, 57753, 86400.5, "2016-12-31T23:59:60.5"},
      // 24:00 is the next day's 0h, which on UTC follows the leap second.
      {"2016-12-31T24:00", ORVADEL_SCALE_UTC, 57754, 0.0, "2017-01-01T00:00:00"},
      {"2009-04-13T24:00:00", ORVADEL_SCALE_GPS, 54935, 0.0, "2009-04-14T00:00:00"},
      // A zone, Unix seconds and a GPS week: the same instants as their labels.
      {"2009-04-13T14:34:56.25+02:00", ORVADEL_SCALE_UTC, 54934, 45296.25,
       "2009-04-13T12:34:56.25"},
      {"@1239626096.25", ORVADEL_SCALE_UTC, 54934, 45296.25, "2009-04-13T12:34:56.25"},
      {"1527:131696.25", ORVADEL_SCALE_GPS, 54934, 45296.25, "2009-04-13T12:34:56.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    read_instants_with("", c.scale);
    const instant t = parse_instant(c.text, "", c.scale);
    EXPECT_EQ(t.mjd, c.mjd);
    EXPECT_SAME_DOUBLE(t.seconds, c.seconds);
    EXPECT_EQ(format_instant(t), c.formatted);
  }
  read_instants_with("", ORVADEL_SCALE_GPS);
  // A fraction is written to the nanosecond, trailing zeros dropped.
  EXPECT_EQ(format_instant({54934, 0.1}), "2009-04-13T00:00:00.1");
  EXPECT_EQ(format_instant({54934, 59.9999999999}), "2009-04-13T00:01:00");
}

// A leap-second list whose last step is a negative leap second at the end of 2029-12-31
// (MJD 62501), a day of 86399 s; no expiry line, so that it vouches to that step.
std::string negative_leap_list() {
  const std::string path = ::testing::TempDir() + "/times_test_negative.list";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(
      "2272060800\t10\t# 1 Jan 1972\n3692217600\t11\t# 1 Jan 2017\n"
      "4102444800\t10\t# 1 Jan 2030\n",
      f);
  std::fclose(f);
  return path;
}

TEST(Times, LabelsRoundedToTheDaysEndAreTheNextDay) {
  // Rounded to the nanosecond, a label that reaches its day's end carries into the next
  // day, whatever the day's length on the run's scale.
  const std::string negative = negative_leap_list();
  struct label_case {
    orvadel_scale scale;
    const std::string* list;  // NULL: the default table
    std::int32_t mjd;
    double seconds;
    const char* formatted;
  };
  const label_case cases[] = {
      {ORVADEL_SCALE_GPS, nullptr, 58849, 86399.9999999999, "2020-01-02T00:00:00"},
      {ORVADEL_SCALE_UTC, nullptr, 58849, 86399.9999999999, "2020-01-02T00:00:00"},
      {ORVADEL_SCALE_GPS, nullptr, 58849, 86400.0, "2020-01-02T00:00:00"},  // 24:00
      {ORVADEL_SCALE_GPS, nullptr, 88068, 86400.0, "2100-01-01T00:00:00"},
      {ORVADEL_SCALE_GPS, nullptr, 58849, 86400.5, "2020-01-02T00:00:00.5"},  // past the end
      {ORVADEL_SCALE_GPS, nullptr, 58849, 86399.9999999, "2020-01-01T23:59:59.9999999"},
      // 2016-12-31 ends with a leap second: 23:59:60 lasts until 86401 s.
      {ORVADEL_SCALE_UTC, nullptr, 57753, 86399.9999999999, "2016-12-31T23:59:60"},
      {ORVADEL_SCALE_UTC, nullptr, 57753, 86400.9999999999, "2017-01-01T00:00:00"},
      {ORVADEL_SCALE_UTC, nullptr, 57753, 86401.0, "2017-01-01T00:00:00"},
      {ORVADEL_SCALE_TAI, nullptr, 57753, 86399.9999999999, "2017-01-01T00:00:00"},
      // 2029-12-31 by the negative list: its last second is 23:59:58.
      {ORVADEL_SCALE_UTC, &negative, 62501, 86398.9999999999, "2030-01-01T00:00:00"},
      {ORVADEL_SCALE_UTC, &negative, 62501, 86398.5, "2029-12-31T23:59:58.5"},
      {ORVADEL_SCALE_UTC, &negative, 62501, 86399.5, "2030-01-01T00:00:00"},
      {ORVADEL_SCALE_UTC, &negative, 62501, 86400.0, "2030-01-01T00:00:00"},
      {ORVADEL_SCALE_GPS, &negative, 62501, 86398.9999999999, "2029-12-31T23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formatted) + " on " + scale_name(c.scale));
    read_instants_with(c.list ? *c.list : "", c.scale);
    EXPECT_EQ(format_instant({c.mjd, c.seconds}), c.formatted);
  }
  read_instants_with("", ORVADEL_SCALE_GPS);
  std::remove(negative.c_str());
}

TEST(Times, BadInstantsAreRefused) {
  struct bad_case {
    const char* text;
    orvadel_scale scale;
    const char* message;
  };
  const bad_case cases[] = {
      {"2015-02-29", ORVADEL_SCALE_GPS, "February 2015 has 28 days"},
      {"2015-13-01", ORVADEL_SCALE_GPS, "the month must be 01 to 12"},
      {"13/04/2009", ORVADEL_SCALE_GPS, "expected YYYY-MM-DD"},
      {"1971-12-31", ORVADEL_SCALE_GPS, "outside the years 1972 to 2099"},
      {"2100-01-01", ORVADEL_SCALE_GPS, "outside the years 1972 to 2099"},
      {"2009-04-13T24:01", ORVADEL_SCALE_GPS, "the hour must be 00 to 23"},
      {"2009-04-13T12:00Z", ORVADEL_SCALE_GPS,
       "only the UTC scale takes (the scale is GPS): give "
       "--scale utc"},
      {"@1239626096", ORVADEL_SCALE_TT,
       "is a Unix time, which only the UTC scale takes (the "
       "scale is TT): give --scale utc"},
      {"1527:0", ORVADEL_SCALE_UTC,
       "which only the GPS scale takes (the scale is UTC): give "
       "--scale gps"},
      {"2016-12-31T23:59:60", ORVADEL_SCALE_TAI, "on the UTC scale): give --scale utc"},
      // Out of the years after a zone's offset, or before UTC on another scale: dates.
      {"1972-01-01T00:30+01:00", ORVADEL_SCALE_UTC,
       "'1972-01-01T00:30+01:00' is 1971-12-31T23:30:00 UTC, before 1972-01-01T00:00:00 UTC"},
      {"2099-12-31T23:30-01:00", ORVADEL_SCALE_UTC,
       "is 2100-01-01T00:30:00 UTC, after 2099-12-31T24:00, the end of the years 1972 to 2099"},
      {"1972-01-01T00:00:42", ORVADEL_SCALE_TT,
       "'1972-01-01T00:00:42' is 1972-01-01T00:00:42 TT, before 1972-01-01T00:00:00 UTC"},
      {"2026-03-01T23:59:60", ORVADEL_SCALE_UTC, "does not end with a leap second"},
      {"2009-04-13T12:60", ORVADEL_SCALE_GPS, "the minute must be 00 to 59"},
      {"2016-12-31T23:59:60", ORVADEL_SCALE_GPS,
       "the second must lie below 60 (a 60th second "
       "exists only on the UTC scale): give --scale utc"},
      {"2026-03-01T23:59:60", ORVADEL_SCALE_GPS, "exists only on the UTC scale)"},  // no hint
      {"2016-12-31T23:58:60", ORVADEL_SCALE_UTC, "below 61 at 23:59 UTC"},
      {"2009-04-13T12", ORVADEL_SCALE_GPS, "expected YYYY-MM-DD[THH:MM[:SS[.fff]]]"},
      {"2009-04-13T12:00:00.", ORVADEL_SCALE_GPS, "expected"},
      {"2009-04-13T12:00:0x", ORVADEL_SCALE_GPS, "expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_instant(c.text, "--at", c.scale);
      ADD_FAILURE() << "accepted";
    } catch (const input_error& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
      EXPECT_EQ(m.rfind("--at", 0), 0u) << m;
      EXPECT_EQ(m.find("MJD"), std::string::npos) << m;
      // A scale is suggested only where it reads the text.
      EXPECT_EQ(m.find("give --scale") != std::string::npos,
                std::string(c.message).find("give --scale") != std::string::npos)
          << m;
    }
  }
}

TEST(Times, TheScaleOfTheRunFromTheFormsOfItsTimes) {
  struct forms_case {
    std::vector<const char*> texts;
    bool given;
    orvadel_scale scale;  // with --scale, or as the forms name it
    const char* message;  // the refusal, or NULL
  };
  const forms_case cases[] = {
      {{"2026-11-17T13:50:23", "2026-11-18"}, false, ORVADEL_SCALE_GPS, nullptr},
      {{"2026-11-17T13:50:23Z", "2026-11-17T14:50:23+01:00", "@1735689600"},
       false,
       ORVADEL_SCALE_UTC,
       nullptr},
      {{"2347:345600", "2348:0"}, false, ORVADEL_SCALE_GPS, nullptr},
      // With --scale every time is read on it (and refused there when it cannot be).
      {{"2026-11-17T13:50:23Z", "2026-11-18"}, true, ORVADEL_SCALE_TAI, nullptr},
      {{"2026-11-17T13:50:23Z", "2026-11-18"},
       false,
       ORVADEL_SCALE_UTC,
       "--to '2026-11-18' names no scale, where --from '2026-11-17T13:50:23Z' is a UTC time (a "
       "zone): write the times alike, or give --scale utc"},
      {{"2026-11-17", "@1735689600"},
       false,
       ORVADEL_SCALE_GPS,
       "--to '@1735689600' is a UTC time (Unix seconds), where --from '2026-11-17' names no "
       "scale and reads on GPS, the default"},
      {{"2347:0", "2026-11-17T13:50:23Z"},
       false,
       ORVADEL_SCALE_GPS,
       "is a UTC time (a zone), where --from '2347:0' is a GPS time (a GPS week): a run takes "
       "one scale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.front());
    scale_from_times forms(c.given ? c.scale : ORVADEL_SCALE_GPS, c.given);
    try {
      for (std::size_t k = 0; k < c.texts.size(); ++k)
        forms.note(c.texts[k], k ? "--to" : "--from");
      EXPECT_EQ(c.message, nullptr) << "accepted";
      EXPECT_EQ(forms.scale(), c.scale);
    } catch (const input_error& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Times, DurationsCarryTheirUnit) {
  struct duration_case {
    const char* text;
    double seconds;
  };
  const duration_case cases[] = {{"1s", 1},    {"30s", 30},   {"0.5s", 0.5}, {"5min", 300},
                                 {"1h", 3600}, {"1d", 86400}, {"+2min", 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_SAME_DOUBLE(parse_duration(c.text, "--step"), c.seconds);
  }
  // A bare number is seconds to some users and minutes to others: both are offered.
  try {
    parse_duration("30", "--step");
    ADD_FAILURE() << "a bare number accepted";
  } catch (const input_error& e) {
    EXPECT_STREQ(e.what(), "--step '30': give a unit: 30s or 30min (s, min, h or d)");
  }
  for (const char* bad :
       {"", "0", "1.5", "-1s", "1m", "1 s", "s", "nan", "1e400s", "0.0001s", "200y", "30 "}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parse_duration(bad, "--step"), input_error);
  }
}

TEST(Times, RangesEndAtTheirEnd) {
  // No instant of a range lies past its end, whatever the step; a span of whole steps
  // ends on the end itself, also where the products of the step round past it.
  struct range_case {
    instant from, to;
    double step;
    std::size_t count;
    bool whole;  // the span is a whole number of steps
  };
  const range_case cases[] = {
      {{54934, 0.0}, {54935, 0.0}, 60.0, 1441, true},
      {{54934, 0.0}, {54934, 0.3}, 0.1, 4, true},  // 3 * 0.1 rounds to above 0.3
      {{54934, 0.0}, {54934, 0.7}, 0.1, 8, true},
      {{54934, 0.0}, {54934, 59.999}, 60.0, 1, false},
      // 0.001 s steps over 35 days, the end a microsecond before a whole second.
      {{51544, 0.0}, {51578, 62400.999999}, 0.001, 3000000999 + 1, false},
      {{51544, 0.0}, {51578, 62401.0}, 0.001, 3000001000 + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(format_instant(c.to) + " by " + shortest(c.step));
    const instant_list l = instant_list::range(c.from, c.to, c.step);
    ASSERT_EQ(l.size(), c.count);
    const instant last = l[l.size() - 1];
    EXPECT_LE(seconds_between(last, c.to), c.step);
    EXPECT_GE(seconds_between(last, c.to), 0.0);
    EXPECT_GT(seconds_between(c.to, advance(c.from, static_cast<double>(l.size()) * c.step)),
              0.0);  // and the range holds every step up to the end
    if (c.whole) {
      EXPECT_EQ(last.mjd, c.to.mjd);
      EXPECT_SAME_DOUBLE(last.seconds, c.to.seconds);
    }
  }
}

TEST(Times, AdvanceCarriesWholeDays) {
  const instant start{54934, 0.0};
  struct advance_case {
    double by;
    std::int32_t mjd;
    double seconds;
  };
  // A whole day lands on second 0 of the next date, not on second 86400 of the same one. Seven
  // days and a second from 54934 give 54941 and 1.
  const advance_case cases[] = {
      {30, 54934, 30}, {86400, 54935, 0}, {86430, 54935, 30}, {7 * 86400 + 1, 54941, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    const instant t = advance(start, c.by);
    EXPECT_EQ(t.mjd, c.mjd);
    EXPECT_SAME_DOUBLE(t.seconds, c.seconds);
    EXPECT_SAME_DOUBLE(seconds_between(start, t), c.by);
  }
}

}  // namespace
