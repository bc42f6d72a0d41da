// What the interface holds true, as the engine gives it to hosts: the domain's bounds
// (each tied to what the tide calls accept), single points and instants checked, the
// scales by name, Gregorian dates and ISO 8601 text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine_calls.hpp"
#include "orvadel/engine.h"
#include "same_double.hpp"

namespace {

using namespace engine_test;

// Serves both as the direction for nextafter below and as the coordinate that is not finite in the
// point checks.
constexpr double inf = std::numeric_limits<double>::infinity();

// Fetches the bounds afresh from the engine, so the tests compare against what a host would read
// and keep no copy of their own.
orvadel_limits limits() {
  orvadel_limits l;
  // The filler makes a field that the call leaves unwritten show up. Over zeroed memory, a
  // forgotten min_incidence would still equal the 0.0 expected of it.
  std::memset(&l, 0x5a, sizeof l);
  orvadel_limits_get(&l);
  return l;
}

// below and above give the neighbouring double, the smallest possible step across a bound. A bound
// that is off by one rounding, or a < in place of a <=, then changes a result.
double below(double v) { return std::nextafter(v, -inf); }
double above(double v) { return std::nextafter(v, inf); }

// The status of the tide at one point and instant.
orvadel_status tide_status(const orvadel_options& o, double a, double b, double c, std::int32_t mjd,
                           double seconds) {
  // One point and one instant make a single element, so the status can come only from these values
  // and the options. What a, b and c mean depends on o.points: latitude, longitude and height by
  // default, Earth-fixed coordinates in metres with ORVADEL_POINTS_XYZ.
  points p;
  p.add(a, b, c);
  instants t;
  t.add(mjd, seconds);
  return outer(o, p.view(), t.view()).status;
}

// Ties the published bounds to behaviour: the numbers are pinned first, then each bound is fed to
// a tide call and to the separate checks, with a value just past it. Changing a bound in one place
// only makes the two disagree here.
TEST(EngineFacts, LimitsAreWhatTheTideCallsAccept) {
  const orvadel_limits l = limits();
  EXPECT_EQ(l.first_mjd, 41317);  // 1972-01-01
  EXPECT_EQ(l.last_mjd, 88068);   // 2099-12-31
  EXPECT_EQ(l.first_year, 1972);
  EXPECT_EQ(l.last_year, 2099);
  // The date functions reach further than the tide: 15079 is 1900-03-01 and 88127 is 2100-02-28,
  // so a date may convert well and still lie outside first_mjd to last_mjd.
  EXPECT_EQ(l.first_date_mjd, 15079);
  EXPECT_EQ(l.last_date_mjd, 88127);
  // A line of sight's incidence, which the tool and the package check against them.
  EXPECT_EQ(l.min_incidence, 0.0);
  EXPECT_EQ(l.max_incidence, 90.0);
  // The first argument is the number of threads and the second the scale; options() alone leaves
  // the scale at GPS.
  const orvadel_options gps = options(), utc = options(1, ORVADEL_SCALE_UTC);
  orvadel_options xyz = options();
  xyz.points = ORVADEL_POINTS_XYZ;
  // Each case departs from acceptable values in one place at most, so a refusal can be put down to
  // the bound named in what.
  struct bound_case {
    const char* what;
    orvadel_options o;
    double a, b, c;
    std::int32_t mjd;
    double seconds;
    bool accepted;
  };
  // The numeric bounds are closed: the bound itself is accepted and its neighbouring double
  // refused. The domain's end is one instant with two labels, 86400 s of day 88068 and 0 s of day
  // 88069. Both must pass, while 1e-6 s into day 88069 must not.
  const bound_case cases[] = {
      {"latitude at its top", gps, l.max_latitude, 0, 0, 57000, 0, true},
      {"latitude above it", gps, above(l.max_latitude), 0, 0, 57000, 0, false},
      {"latitude at its bottom", gps, l.min_latitude, 0, 0, 57000, 0, true},
      {"latitude below it", gps, below(l.min_latitude), 0, 0, 57000, 0, false},
      {"height at its top", gps, 10, 0, l.max_height, 57000, 0, true},
      {"height above it", gps, 10, 0, above(l.max_height), 57000, 0, false},
      {"height at its bottom", gps, 10, 0, l.min_height, 57000, 0, true},
      {"height below it", gps, 10, 0, below(l.min_height), 57000, 0, false},
      {"nearest Earth-fixed point", xyz, l.min_geocentric_distance, 0, 0, 57000, 0, true},
      {"nearer", xyz, below(l.min_geocentric_distance), 0, 0, 57000, 0, false},
      {"farthest Earth-fixed point", xyz, 0, 0, l.max_geocentric_distance, 57000, 0, true},
      {"farther", xyz, 0, 0, above(l.max_geocentric_distance), 57000, 0, false},
      {"0h UTC of the first day", utc, 10, 0, 0, l.first_mjd, 0, true},
      {"the second before", utc, 10, 0, 0, l.first_mjd - 1, 86399, false},
      {"the last day's end", gps, 10, 0, 0, l.last_mjd, 86400, true},
      {"the same end as the next day's 0h", utc, 10, 0, 0, l.last_mjd + 1, 0, true},
      {"the same end on GPS", gps, 10, 0, 0, l.last_mjd + 1, 0, true},
      {"a microsecond later", gps, 10, 0, 0, l.last_mjd + 1, 1e-6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const orvadel_status status = tide_status(c.o, c.a, c.b, c.c, c.mjd, c.seconds);
    EXPECT_EQ(status, c.accepted ? ORVADEL_OK : ORVADEL_ERROR_DOMAIN);
    // The single checks must agree with the tide call. The && stops at a refused point, so the
    // instant is checked only once the point has passed, and either refusal counts as not
    // accepted.
    orvadel_report r{};
    EXPECT_EQ(orvadel_check_point(&c.o, c.a, c.b, c.c, &r) == ORVADEL_OK &&
                  orvadel_check_instant(&c.o, c.mjd, c.seconds, &r) == ORVADEL_OK,
              c.accepted);
  }
  // dut1 lies within (-max, max), open.
  for (const double dut1 :
       {below(l.max_abs_dut1), l.max_abs_dut1, -below(l.max_abs_dut1), -l.max_abs_dut1}) {
    SCOPED_TRACE(dut1);
    // Fresh options for each value, so that dut1 is the only setting that differs from the
    // defaults.
    orvadel_options o = options();
    o.dut1 = dut1;
    // A bad dut1 is an ORVADEL_ERROR_ARGUMENT, not a domain error, because it is a fault in the
    // options and not in a point or an instant. The limit itself is already refused, unlike the
    // closed bounds above.
    EXPECT_EQ(tide_status(o, 10, 0, 0, 57000, 0),
              std::fabs(dut1) < l.max_abs_dut1 ? ORVADEL_OK : ORVADEL_ERROR_ARGUMENT);
  }
}

TEST(EngineFacts, APointCheckedAloneNamesItsCoordinate) {
  orvadel_options xyz = options();
  xyz.points = ORVADEL_POINTS_XYZ;
  // coordinate is the expected report index: 0, 1 or 2 for the value at fault, and 3 when the
  // fault is the distance from the geocentre, which no single coordinate carries.
  struct point_case {
    orvadel_options o;
    double a, b, c;
    std::int64_t coordinate;
    const char* message;
  };
  // The messages are compared whole, so their wording, units and number format are part of what
  // hosts may rely on: 1e6 must print as 1000000, and the bounds as the limits give them.
  const point_case cases[] = {
      {options(), 91.5, 0, 0, 0, "latitude 91.5 outside [-90, 90] degrees"},
      {options(), 0, inf, 0, 1, "longitude inf is not finite"},
      {options(), 0, 0, 1e6, 2, "height 1000000 outside [-12000, 100000] m"},
      {xyz, 7e6, 0, 0, 3,
       "Earth-fixed point 7000000 m from the geocentre, outside [6000000, 6600000] m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    orvadel_report r{};
    EXPECT_EQ(orvadel_check_point(&c.o, c.a, c.b, c.c, &r), ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(r.index, c.coordinate);
    EXPECT_STREQ(r.message, c.message);
  }
  orvadel_report r{};
  // The NaN takes precedence: the infinite longitude, refused in the cases above, passes here
  // beside a NaN latitude. Null options stand for the defaults.
  EXPECT_EQ(orvadel_check_point(nullptr, std::nan(""), inf, 0, &r), ORVADEL_OK)
      << "a NaN latitude makes the element NaN";
  // The tide calls say the same after the element's name.
  points p;
  // The good point comes first so that the bad one has index 1, which shows that the message
  // counts elements from zero.
  p.add(10, 0, 0);
  p.add(91.5, 0, 0);
  instants t;
  t.add(57000, 0);
  const result o = outer(options(), p.view(), t.view());
  EXPECT_STREQ(o.report.message, "point 1: latitude 91.5 outside [-90, 90] degrees");
}

TEST(EngineFacts, AnInstantCheckedAloneAsTheTideCallsCheckIt) {
  struct instant_case {
    int scale;
    std::int32_t mjd;
    double seconds;
    orvadel_status status;
    const char* message;
  };
  // Day 57753 is 2016-12-31, which ends with a leap second, so on UTC it lasts 86401 s and 86400.5
  // lies within it; on GPS the day stops at 86400. Day 33282 passes the range of days (15020 to
  // 88068) but comes before the leap-second table begins, so it gets a different message.
  const instant_case cases[] = {
      {ORVADEL_SCALE_UTC, 57753, 86400.5, ORVADEL_OK, ""},  // 23:59:60.5
      {ORVADEL_SCALE_GPS, 57753, 86400.5, ORVADEL_ERROR_DOMAIN,
       "86400.5 s outside day 57753 (0 to 86400 s, GPS)"},
      {ORVADEL_SCALE_TT, 33282, 0, ORVADEL_ERROR_DOMAIN,
       "day 33282 at 0 s (TT) lies before 1972-01-01 0h UTC, where the leap-second table "
       "begins"},
      {ORVADEL_SCALE_GPS, 88069, 1, ORVADEL_ERROR_DOMAIN,
       "day 88069 (MJD) outside 1900-2099 (15020 to 88068)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const orvadel_options o = options(1, c.scale);
    orvadel_report r{};
    EXPECT_EQ(orvadel_check_instant(&o, c.mjd, c.seconds, &r), c.status);
    EXPECT_STREQ(r.message, c.message);
    // The index is -1 when nothing is at fault; otherwise it is 0, as the instant checked alone is
    // the only element.
    EXPECT_EQ(r.index, c.status == ORVADEL_OK ? -1 : 0);
  }
  // Past the built-in table's expiry: accepted with the warning.
  orvadel_report r{};
  // Without options only the status is tested. The warning is tested below with the built-in table
  // named explicitly, so the result does not hang on which table serves by default.
  EXPECT_EQ(orvadel_check_instant(nullptr, 88000, 0, &r), ORVADEL_OK);
  orvadel_leap_table* builtin = nullptr;
  ASSERT_EQ(orvadel_leap_table_builtin(&builtin, nullptr), ORVADEL_OK);
  orvadel_options o = options();
  o.leap_table = builtin;
  EXPECT_EQ(orvadel_check_instant(&o, 88000, 0, &r), ORVADEL_OK);
  EXPECT_EQ(r.warnings, ORVADEL_WARNING_LEAP_TABLE_EXPIRED);
  // Freed only after the last call, because o still holds the pointer to the table.
  orvadel_leap_table_free(builtin);
}

TEST(EngineFacts, ScalesByName) {
  // Asserted first, because the rest depends on it: four names are listed below, and code 4 is
  // used as the first one past the end.
  ASSERT_EQ(orvadel_scale_count(), 4);
  const struct {
    int code;
    const char* name;
  } names[] = {{ORVADEL_SCALE_GPS, "GPS"},
               {ORVADEL_SCALE_UTC, "UTC"},
               {ORVADEL_SCALE_TAI, "TAI"},
               {ORVADEL_SCALE_TT, "TT"}};
  for (const auto& n : names) {
    EXPECT_STREQ(orvadel_scale_name(n.code), n.name);
    int code = -1;
    EXPECT_EQ(orvadel_scale_from_name(n.name, &code, nullptr), ORVADEL_OK);
    EXPECT_EQ(code, n.code);
  }
  // Codes on either side of the valid range give a null pointer, so a caller must test the result
  // before using it as text.
  EXPECT_EQ(orvadel_scale_name(-1), nullptr);
  EXPECT_EQ(orvadel_scale_name(4), nullptr);
  int code = -1;
  // Letter case does not matter when a name is read, though names are given back in capitals.
  EXPECT_EQ(orvadel_scale_from_name("tT", &code, nullptr), ORVADEL_OK);
  EXPECT_EQ(code, ORVADEL_SCALE_TT);
  orvadel_report r{};
  // The match covers the whole text: a trailing space is not trimmed, and "gpst" is not taken for
  // "gps" with something after it.
  for (const char* bad : {"ut1", "", "utc ", "gpst"}) {
    SCOPED_TRACE(bad);
    // Reset on each round to show that a refused name leaves the caller's variable as it was.
    code = -1;
    EXPECT_EQ(orvadel_scale_from_name(bad, &code, &r), ORVADEL_ERROR_ARGUMENT);
    EXPECT_EQ(code, -1);
  }
  // The report still holds the last refusal of the loop, so this line depends on "gpst" staying
  // last in the list.
  EXPECT_STREQ(r.message, "scale 'gpst' is not one of gps, utc, tai, tt");
  EXPECT_EQ(orvadel_scale_from_name(nullptr, &code, &r), ORVADEL_ERROR_ARGUMENT);
}

TEST(EngineFacts, GregorianDatesAndTheirDayNumbers) {
  struct date_case {
    std::int32_t year, month, day, mjd;
  };
  // 51544 is 2000-01-01; 44244 the GPS epoch; 15079 and 88127 the span's ends.
  const date_case cases[] = {{2000, 1, 1, 51544},  {1980, 1, 6, 44244},   {1900, 3, 1, 15079},
                             {2000, 2, 29, 51603}, {2099, 12, 31, 88068}, {2016, 12, 31, 57753},
                             {2100, 2, 28, 88127}, {1972, 1, 1, 41317}};
  // Each pair is converted both ways, so two errors that cancel in a round trip are still caught
  // by the fixed numbers.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mjd);
    std::int32_t mjd = -1, y = -1, m = -1, d = -1;
    EXPECT_EQ(orvadel_mjd_of_date(c.year, c.month, c.day, &mjd, nullptr), ORVADEL_OK);
    EXPECT_EQ(mjd, c.mjd);
    EXPECT_EQ(orvadel_date_of_mjd(c.mjd, &y, &m, &d, nullptr), ORVADEL_OK);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
  // Every day of the span: the date after a date is the next day of its month, else the
  // first of the next month, else 1 January; and it reads back as its day number.
  std::int32_t y = 0, m = 0, d = 0;
  // Seeds the walk with the first day. From here y, m and d hold the date of the day before the
  // one being tested, which is why the loop starts at 15080.
  ASSERT_EQ(orvadel_date_of_mjd(15079, &y, &m, &d, nullptr), ORVADEL_OK);
  for (std::int32_t mjd = 15080; mjd <= 88127; ++mjd) {
    std::int32_t ny = 0, nm = 0, nd = 0, back = 0;
    ASSERT_EQ(orvadel_date_of_mjd(mjd, &ny, &nm, &nd, nullptr), ORVADEL_OK) << mjd;
    const bool next_day = ny == y && nm == m && nd == d + 1;
    // The month may turn only from the 28th on. Without d >= 28 a date that jumped from, say, the
    // 5th to the next 1st would pass.
    const bool next_month = ny == y && nm == m + 1 && nd == 1 && d >= 28;
    const bool next_year = ny == y + 1 && nm == 1 && nd == 1 && m == 12 && d == 31;
    ASSERT_TRUE(next_day || next_month || next_year) << mjd;
    // The plain rule of four is enough within this span: February 1900 comes before it, and the
    // span ends on 28 February 2100, so neither century exception is reached.
    ASSERT_TRUE(m != 2 || d <= (y % 4 == 0 ? 29 : 28)) << mjd;
    ASSERT_EQ(orvadel_mjd_of_date(ny, nm, nd, &back, nullptr), ORVADEL_OK);
    ASSERT_EQ(back, mjd);
    // Moves on only after all checks have passed, so each date is compared with one already
    // verified.
    y = ny, m = nm, d = nd;
  }
  struct refused_case {
    std::int32_t year, month, day;
    const char* message;
  };
  // The calendar is judged before the span: 1900-02-29 lies outside the span as well, yet the
  // message says that it is no date. The last two are real dates, one day beyond each end.
  const refused_case refused[] = {
      {2015, 2, 29, "2015-02-29 is no date: February 2015 has 28 days"},
      {1900, 2, 29, "1900-02-29 is no date: February 1900 has 28 days"},
      {2100, 2, 29, "2100-02-29 is no date: February 2100 has 28 days"},
      {2015, 13, 1, "2015-13-01 is no date: the month must be 1 to 12"},
      {2015, 4, 0, "2015-04-00 is no date: April 2015 has 30 days"},
      {1900, 2, 28, "1900-02-28 lies outside the dates 1900-03-01 to 2100-02-28"},
      {2100, 3, 1, "2100-03-01 lies outside the dates 1900-03-01 to 2100-02-28"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    std::int32_t mjd = -1;
    orvadel_report r{};
    EXPECT_EQ(orvadel_mjd_of_date(c.year, c.month, c.day, &mjd, &r), ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(mjd, -1);
    EXPECT_STREQ(r.message, c.message);
  }
  // The two days next to the span, then far values. INT32_MIN would overflow if the engine
  // subtracted an offset from the day number in 32 bits before checking the range.
  for (const std::int32_t mjd : {15078, 88128, 0, INT32_MIN}) {
    orvadel_report r{};
    EXPECT_EQ(orvadel_date_of_mjd(mjd, &y, &m, &d, &r), ORVADEL_ERROR_DOMAIN) << mjd;
  }
}

TEST(EngineFacts, InstantsReadFromText) {
  struct text_case {
    const char* text;
    int scale;
    std::int32_t mjd;
    double seconds;
  };
  // Worked values: 12:34 is 12 x 3600 + 34 x 60 = 45240 s. 00:30+01:00 on day 61100 is 23:30 UTC
  // the day before, so 61099 and 84600 s. @1735689600 is 20089 whole days, and 40587 + 20089 =
  // 60676. Week 2347 with 345600 s is 44244 + 2347 x 7 + 4 = 60677.
  const text_case cases[] = {
      {"2009-04-13", ORVADEL_SCALE_GPS, 54934, 0.0},
      {"2009-04-13T12:34", ORVADEL_SCALE_GPS, 54934, 45240.0},
      {"2009-04-13 12:34:56.25", ORVADEL_SCALE_TAI, 54934, 45296.25},
      {"2009-04-13T12:34:56,25", ORVADEL_SCALE_TT, 54934, 45296.25},
      // The seconds of the day rounded once: the double nearest 115.571745, not 60 + 55.571745
      // nor 115 + 0.571745 (each a double below it).
      {"2009-04-13T00:01:55.571745", ORVADEL_SCALE_GPS, 54934, 115.571745},
      {"2009-04-13T00:00:00.000000001", ORVADEL_SCALE_GPS, 54934, 1e-9},
      {"2016-12-31T23:59:60", ORVADEL_SCALE_UTC, 57753, 86400.0},
      {"2016-12-31T23:59:60.5", ORVADEL_SCALE_UTC, 57753, 86400.5},
      // 24:00 is the next day's 0h, after the leap second on UTC.
      {"2016-12-31T24:00", ORVADEL_SCALE_UTC, 57754, 0.0},
      {"2016-12-31T24:00:00.000", ORVADEL_SCALE_GPS, 57754, 0.0},
      {"2099-12-31T24:00", ORVADEL_SCALE_GPS, 88069, 0.0},
      // Zones on UTC: the instant moves to UTC, across days; 60 stays at 23:59 UTC.
      {"2026-03-01T12:00Z", ORVADEL_SCALE_UTC, 61100, 43200.0},
      {"2026-03-01T00:30+01:00", ORVADEL_SCALE_UTC, 61099, 84600.0},
      {"2026-03-01T23:30-0130", ORVADEL_SCALE_UTC, 61101, 3600.0},
      {"2017-01-01T00:59:60.25+01:00", ORVADEL_SCALE_UTC, 57753, 86400.25},
      // Unix time on UTC: days of 86400 s from 1970-01-01 (MJD 40587), the remainder
      // and its decimals rounded once, as a date and time would be.
      {"@1735689600", ORVADEL_SCALE_UTC, 60676, 0.0},
      {"@1483228799.5", ORVADEL_SCALE_UTC, 57753, 86399.5},
      {"@1483228800", ORVADEL_SCALE_UTC, 57754, 0.0},  // after 2016's leap second
      {"@1239580915.571745", ORVADEL_SCALE_UTC, 54934, 115.571745},
      // GPS weeks from 1980-01-06 (MJD 44244), past the rollovers of 1999 and 2019.
      {"000:0", ORVADEL_SCALE_GPS, 44244, 0.0},
      {"2347:345600", ORVADEL_SCALE_GPS, 60677, 0.0},
      {"2345:604799.999", ORVADEL_SCALE_GPS, 60665, 86399.999},
      {"1527:86515.571745", ORVADEL_SCALE_GPS, 54934, 115.571745},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const orvadel_options o = options(1, c.scale);
    // Neither start value is a possible result here, so an output that was never written fails the
    // comparison.
    std::int32_t mjd = -1;
    double seconds = -1.0;
    orvadel_report r{};
    ASSERT_EQ(orvadel_parse_instant(&o, c.text, &mjd, &seconds, &r), ORVADEL_OK) << r.message;
    EXPECT_EQ(mjd, c.mjd);
    // Compared as the same double, not within a tolerance, because a second rounding would show
    // only in the last bit.
    EXPECT_SAME_DOUBLE(seconds, c.seconds);
  }
}

TEST(EngineFacts, TextThatIsNoInstantIsRefusedWithItsReason) {
  struct refused_case {
    const char* text;
    int scale;
    const char* message;
  };
  // Most messages are given in part. The leap second is judged after the zone is applied, so
  // 2026-03-02T00:59:60+01:00 is refused for the UTC day 2026-03-01. Week 6261 starts on day 44244
  // + 6261 x 7 = 88071, two days after 2100-01-01. The 22-digit Unix time must be refused without
  // wrapping round to a valid day, and its message names no date.
  const refused_case cases[] = {
      {"13/04/2009", ORVADEL_SCALE_GPS,
       "'13/04/2009' is not an ISO 8601 date and time: expected YYYY-MM-DD[THH:MM[:SS[.fff]]]"},
      {"2009-04-13T12", ORVADEL_SCALE_GPS, "is not an ISO 8601 date and time"},
      {"2009-04-13T12:00:00.", ORVADEL_SCALE_GPS, "is not an ISO 8601"},
      {"2009-04-13T12:00:0x", ORVADEL_SCALE_GPS, "is not an ISO 8601"},
      {" 2009-04-13", ORVADEL_SCALE_GPS, "is not an ISO 8601"},
      {"2009-04-13T12:00+01", ORVADEL_SCALE_UTC, "is not an ISO 8601"},
      {"2015-02-29", ORVADEL_SCALE_GPS, "'2015-02-29': February 2015 has 28 days"},
      {"2015-13-01", ORVADEL_SCALE_GPS, "'2015-13-01': the month must be 01 to 12"},
      {"1971-12-31", ORVADEL_SCALE_GPS,
       "'1971-12-31': 1971-12-31 lies outside the years 1972 to 2099"},
      {"2100-01-01", ORVADEL_SCALE_GPS, "lies outside the years 1972 to 2099"},
      {"2009-04-13T24:01", ORVADEL_SCALE_GPS,
       "the hour must be 00 to 23 (or 24:00, the day's end)"},
      {"2009-04-13T24:00:00.1", ORVADEL_SCALE_GPS, "the hour must be 00 to 23"},
      {"2009-04-13T12:60", ORVADEL_SCALE_GPS, "the minute must be 00 to 59"},
      {"2016-12-31T23:59:60", ORVADEL_SCALE_GPS,
       "the second must lie below 60 (a 60th second exists only on the UTC scale)"},
      {"2016-12-31T23:58:60", ORVADEL_SCALE_UTC, "below 61 at 23:59 UTC"},
      {"2016-12-31T23:59:61", ORVADEL_SCALE_UTC, "below 61 at 23:59 UTC"},
      {"2017-01-01T00:59:60", ORVADEL_SCALE_UTC, "below 61 at 23:59 UTC"},
      {"2026-03-01T23:59:60", ORVADEL_SCALE_UTC,
       "'2026-03-01T23:59:60': the UTC day 2026-03-01 does not end with a leap second"},
      {"2026-03-02T00:59:60+01:00", ORVADEL_SCALE_UTC,
       "the UTC day 2026-03-01 does not end with a leap second"},
      {"2026-03-01T12:00Z", ORVADEL_SCALE_TAI,
       "carries a time zone, which only the UTC scale takes (the scale is TAI)"},
      {"2026-03-01T12:00+24:00", ORVADEL_SCALE_UTC, "the zone's offset must lie within 23:59"},
      {"@1735689600", ORVADEL_SCALE_GPS,
       "'@1735689600' is a Unix time, which only the UTC scale takes (the scale is GPS)"},
      {"@0", ORVADEL_SCALE_UTC, "'@0': 1970-01-01 lies outside the years 1972 to 2099"},
      {"@4102444800", ORVADEL_SCALE_UTC, "2100-01-01 lies outside the years 1972 to 2099"},
      {"@1234567890123456789012", ORVADEL_SCALE_UTC, "the day lies outside the years 1972"},
      {"@", ORVADEL_SCALE_UTC, "'@' is no Unix time: expected @SECONDS[.fff]"},
      {"@-5", ORVADEL_SCALE_UTC, "is no Unix time"},
      {"@1e9", ORVADEL_SCALE_UTC, "is no Unix time"},
      {"@17356896.", ORVADEL_SCALE_UTC, "is no Unix time"},
      {"2347:345600", ORVADEL_SCALE_UTC,
       "'2347:345600' is a GPS week and second, which only the GPS scale takes (the scale is "
       "UTC)"},
      {"2347:604800", ORVADEL_SCALE_GPS, "the second of the week must lie below 604800"},
      {"2347:99999999999", ORVADEL_SCALE_GPS, "the second of the week must lie below 604800"},
      {"6261:0", ORVADEL_SCALE_GPS, "'6261:0': 2100-01-03 lies outside the years 1972 to 2099"},
      {"2347:", ORVADEL_SCALE_GPS, "'2347:' is no GPS week and second: expected WEEK:SECONDS"},
      {"2347:1:2", ORVADEL_SCALE_GPS, "is no GPS week and second"},
      {"2347:12,5", ORVADEL_SCALE_GPS, "is no GPS week and second"},
      {"12:00", ORVADEL_SCALE_GPS, "is not an ISO 8601 date and time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const orvadel_options o = options(1, c.scale);
    std::int32_t mjd = -1;
    double seconds = -1.0;
    orvadel_report r{};
    EXPECT_EQ(orvadel_parse_instant(&o, c.text, &mjd, &seconds, &r), ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(r.index, 0);
    // A search rather than an equality, since most of the expected texts leave out the quotation
    // at the start of the message.
    EXPECT_NE(std::string(r.message).find(c.message), std::string::npos) << r.message;
    // A refusal leaves both outputs as the caller set them, so no half-read instant can be picked
    // up.
    EXPECT_EQ(mjd, -1);
    EXPECT_SAME_DOUBLE(seconds, -1.0);
  }
  // Bytes of the text outside printable ASCII are escaped in the message.
  orvadel_report r{};
  std::int32_t mjd = 0;
  double seconds = 0;
  EXPECT_EQ(orvadel_parse_instant(nullptr, "2009\n04", &mjd, &seconds, &r), ORVADEL_ERROR_DOMAIN);
  // The newline must appear as a backslash and an n. Calling rfind with position 0 finds the text
  // only at the very start, so this tests how the message begins.
  EXPECT_EQ(std::string(r.message).rfind("'2009\\n04' is not", 0), 0u) << r.message;
  // A null text or a null output is the caller's mistake and gives ORVADEL_ERROR_ARGUMENT; a text
  // that cannot be read gives ORVADEL_ERROR_DOMAIN.
  EXPECT_EQ(orvadel_parse_instant(nullptr, nullptr, &mjd, &seconds, &r), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_parse_instant(nullptr, "2009-04-13", nullptr, &seconds, &r),
            ORVADEL_ERROR_ARGUMENT);
}

TEST(EngineFacts, TheFormOfATextNamesItsScale) {
  struct form_case {
    const char* text;
    int scale;
  };
  // Only the shape is judged, not whether the text can be read: month 13 and "@junk" still name a
  // scale, and parsing refuses them later. A week needs three digits, so 012:00 is one and 12:00
  // is not. -1 means that the form leaves the scale open.
  const form_case cases[] = {
      {"2026-03-01T12:00Z", ORVADEL_SCALE_UTC},
      {"2026-03-01T12:00:00.5-0130", ORVADEL_SCALE_UTC},
      {"2026-13-01T12:00+01:00", ORVADEL_SCALE_UTC},  // by its shape: a zone
      {"@1735689600", ORVADEL_SCALE_UTC},
      {"@junk", ORVADEL_SCALE_UTC},
      {"2347:345600", ORVADEL_SCALE_GPS},
      {"2026-03-01", -1},
      {"2026-03-01T12:00", -1},
      {"2016-12-31T23:59:60", -1},  // a UTC label, but the form of any scale
      {"012:00", ORVADEL_SCALE_GPS},
      {"12:00", -1},  // a time of day is no week
      {"", -1},
      {"now", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(orvadel_instant_text_scale(c.text), c.scale);
  }
  EXPECT_EQ(orvadel_instant_text_scale(nullptr), -1);
}

TEST(EngineFacts, TextOfAnyInstantReadsBackToTheMicrosecond) {
  // Random days of the domain and times to the microsecond: the day read is the day
  // written, and the seconds are the exact quotient of the day's microseconds by 10^6
  // rounded once (one IEEE division of two exact doubles), whatever the digits.
  std::uint64_t x = 0x2545f4914f6cdd1dULL;
  // An xorshift generator with a fixed seed, so each run tests the same texts and a failure can be
  // repeated. The state must not start at zero, as it would then stay there.
  const auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  const orvadel_limits l = limits();
  for (int n = 0; n < 20000; ++n) {
    // The + 1 brings the last day into the draw: 88068 - 41317 + 1 = 46752 possible days.
    const auto mjd =
        static_cast<std::int32_t>(l.first_mjd + next() % (l.last_mjd - l.first_mjd + 1));
    // Draws from 0 to 86399999999 microseconds, an ordinary day, so 23:59:60 never occurs and the
    // text is valid without a leap second.
    const std::int64_t micro = static_cast<std::int64_t>(next() % 86400000000ULL);
    std::int32_t y = 0, m = 0, d = 0;
    ASSERT_EQ(orvadel_date_of_mjd(mjd, &y, &m, &d, nullptr), ORVADEL_OK);
    char text[64];
    const std::int64_t s = micro / 1000000;
    // Splits whole seconds and microseconds as integers, so the text is exact. For micro =
    // 45296250000, s is 45296 and the time is written 12:34:56.250000.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06d", static_cast<int>(y),
                  static_cast<int>(m), static_cast<int>(d), static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60),
                  static_cast<int>(micro % 1000000));
    std::int32_t got_mjd = 0;
    double got_seconds = 0;
    ASSERT_EQ(orvadel_parse_instant(nullptr, text, &got_mjd, &got_seconds, nullptr), ORVADEL_OK)
        << text;
    ASSERT_EQ(got_mjd, mjd) << text;
    ASSERT_SAME_DOUBLE_OR_FAIL(got_seconds, static_cast<double>(micro) / 1e6) << text;
  }
}

TEST(EngineFacts, MangledTextIsReadOrRefusedWithAQuotation) {
  // Every text one byte away from good ones: read as an instant of the domain's days,
  // or refused with a message that quotes it; nothing else.
  std::uint64_t x = 0x9e3779b97f4a7c15ULL;
  const auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  const char* good[] = {"2016-12-31T23:59:60.5", "2026-03-01T00:30+01:00", "2009-04-13",
                        "2099-12-31T24:00",      "@1483228799.5",          "2347:604799.25"};
  // The characters that the accepted forms are made of, some that they do not use, and one control
  // character.
  const char bytes[] = "0123456789-:T .,Z+@\x7f";
  const orvadel_options utc = options(1, ORVADEL_SCALE_UTC);
  const orvadel_options gps = options(1, ORVADEL_SCALE_GPS);
  for (int n = 0; n < 20000; ++n) {
    std::string text = good[next() % std::size(good)];
    // May equal the length. An insertion then appends, while erasing or overwriting has no
    // character to act on and leaves the good text as it is.
    const std::size_t at = next() % (text.size() + 1);
    switch (next() % 3) {
      case 0:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 1:
        // The - 1 leaves out the array's closing zero. Were it inserted, c_str() would end early
        // and the engine would read a shorter text than the one tested.
        text.insert(at, 1, bytes[next() % (sizeof bytes - 1)]);
        break;
      default:
        if (at < text.size()) text[at] = bytes[next() % (sizeof bytes - 1)];
    }
    std::int32_t mjd = 0;
    double seconds = 0;
    orvadel_report r{};
    // Each on the scale its form names, the others on UTC.
    const orvadel_options& o =
        orvadel_instant_text_scale(text.c_str()) == ORVADEL_SCALE_GPS ? gps : utc;
    const orvadel_status status = orvadel_parse_instant(&o, text.c_str(), &mjd, &seconds, &r);
    if (status == ORVADEL_OK) {
      // One day of slack on each side: 24:00 on the last day reads as day 88069, and a zone ahead
      // of UTC can move an instant back a day.
      ASSERT_GE(mjd, limits().first_mjd - 1) << text;
      ASSERT_LE(mjd, limits().last_mjd + 1) << text;
      // Up to 86401 and not 86400, since a UTC day with a leap second has times such as 86400.5.
      ASSERT_TRUE(seconds >= 0.0 && seconds < 86401.0) << text;
    } else {
      ASSERT_EQ(status, ORVADEL_ERROR_DOMAIN) << text;
      // The quotation opens the message, so its first character is enough to tell that the text is
      // quoted.
      ASSERT_EQ(r.message[0], '\'') << text << ": " << r.message;
    }
  }
}

TEST(EngineFacts, TheDayEndAndTheNextDayGiveTheSameTide) {
  // On a UTC day that ends with a leap second: 24:00 is after 23:59:60, the next 0h.
  const orvadel_options utc = options(1, ORVADEL_SCALE_UTC);
  instants t;
  // The first two read as day 57754 at 0 s, the third as day 57753 at 86400 s. Their order
  // matters, because the results are compared by position below.
  for (const char* text : {"2016-12-31T24:00", "2017-01-01T00:00", "2016-12-31T23:59:60"}) {
    std::int32_t mjd = 0;
    double seconds = 0;
    ASSERT_EQ(orvadel_parse_instant(&utc, text, &mjd, &seconds, nullptr), ORVADEL_OK);
    t.add(mjd, seconds);
  }
  points p;
  p.add(45.0, 7.0, 100.0);
  const result r = outer(utc, p.view(), t.view());
  ASSERT_EQ(r.status, ORVADEL_OK);
  for (int k = 0; k < 3; ++k) {
    // With a single point, the first index runs over the three instants. Equal instants must give
    // the same double in each component, not merely a close one.
    EXPECT_SAME_DOUBLE(r.at(0, k), r.at(1, k));
    EXPECT_NE(r.at(0, k), r.at(2, k)) << "23:59:60 is a second earlier";
  }
}

TEST(EngineFacts, StructSizes) {
  // The engine's own sizes against those this test was compiled with, so a header and a library
  // that differ in layout are noticed.
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_REPORT), sizeof(orvadel_report));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_OPTIONS), sizeof(orvadel_options));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_POINTS), sizeof(orvadel_points));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_POINT_ARRAY), sizeof(orvadel_point_array));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_INSTANTS), sizeof(orvadel_instants));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_TICK_INSTANTS), sizeof(orvadel_tick_instants));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_LIMITS), sizeof(orvadel_limits));
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_OUTPUT), sizeof(orvadel_output));
  // An unknown code gives 0, which cannot be mistaken for a size, as no C++ object type has size
  // zero.
  EXPECT_EQ(orvadel_struct_size(8), 0u);
  EXPECT_EQ(orvadel_struct_size(-1), 0u);
}

}  // namespace
