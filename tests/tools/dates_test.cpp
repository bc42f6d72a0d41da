// The tool's Gregorian dates: day numbers, their agreement with the Gregorian calendar
// over the span the tool accepts, and the parsing of dates and instants.
#include "dates.hpp"

#include <gtest/gtest.h>

#include <string>

#include "errors.hpp"
#include "same_double.hpp"

namespace {

using orvadel::cli::date;

TEST(Dates, DayNumbersOfKnownDays) {
  struct mjd_case {
    date d;
    int mjd;
    // Shown through SCOPED_TRACE, so that a failed check names its case.
    const char* why;
  };
  // 51544 is 2000-01-01 (MJD 0 being 1858-11-17 on the Gregorian count); the others
  // are the GPS epoch and the ends of the span where day numbers are Gregorian.
  const mjd_case cases[] = {
      {{2000, 1, 1}, 51544, "J2000 day"},
      {{1980, 1, 6}, 44244, "GPS epoch"},
      {{1900, 3, 1}, 15079, "first day of the library's Gregorian span"},
      {{2100, 2, 28}, 88127, "last day the tool accepts"},
      {{2000, 2, 29}, 51603, "2000 is a Gregorian leap year"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Both directions are checked against the same written number, so two conversions that are
    // wrong in matching ways still fail. For 2000-02-29, January's 31 days and 28 more after 1
    // February make 59, and 51544 + 59 = 51603. The case of 1900 lies before the first date that
    // parse_date accepts: the conversions themselves work outside that span.
    EXPECT_EQ(orvadel::cli::mjd_of(c.d), c.mjd);
    const date back = orvadel::cli::date_of_mjd(c.mjd);
    EXPECT_EQ(back.year, c.d.year);
    EXPECT_EQ(back.month, c.d.month);
    EXPECT_EQ(back.day, c.d.day);
  }
}

TEST(Dates, GregorianOverTheAcceptedSpan) {
  // Walking every Gregorian date from the first to the last accepted one (month lengths
  // from the Gregorian rule), the day numbers advance by one and read back as the date.
  date d = orvadel::cli::first_date;
  int expected = orvadel::cli::mjd_of(d);
  // Ties the walk to a known number; without it the start would rest on mjd_of alone, the function
  // under test.
  ASSERT_EQ(expected, 44244);
  // The exit sits in the middle of the loop so that the last date is itself checked before the
  // walk ends.
  for (;;) {
    // ASSERT ends the test at the first wrong day; the walk covers 43884 dates, and one shift
    // would otherwise be reported for each day after it.
    ASSERT_EQ(orvadel::cli::mjd_of(d), expected) << orvadel::cli::format_date(d);
    const date back = orvadel::cli::date_of_mjd(expected);
    ASSERT_TRUE(back.year == d.year && back.month == d.month && back.day == d.day)
        << orvadel::cli::format_date(d);
    if (d.year == orvadel::cli::last_date.year && d.month == orvadel::cli::last_date.month &&
        d.day == orvadel::cli::last_date.day)
      break;
    // The number grows by exactly one per step, independently of mjd_of, while the date below
    // advances by the calendar's rule.
    ++expected;
    // The day carries into the month and the month into the year: after 1999-12-31 the day becomes
    // 32, so it returns to 1; the month becomes 13, returns to 1, and the year becomes 2000.
    if (++d.day > orvadel::cli::days_in_month(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  EXPECT_EQ(expected, 88127);  // 2100-02-28
}

TEST(Dates, ParseDateTime) {
  struct time_case {
    const char* text;
    date d;
    int hour, minute;
    double second;
    const char* why;
  };
  const time_case cases[] = {
      {"2009-04-13T12:34", {2009, 4, 13}, 12, 34, 0.0, "no seconds"},
      {"2009-04-13 12:34:56", {2009, 4, 13}, 12, 34, 56.0, "space for T"},
      {"2016-02-29T23:59:59.875", {2016, 2, 29}, 23, 59, 59.875, "fraction, exact in binary"},
      {"1980-01-06T00:00:00.1", {1980, 1, 6}, 0, 0, 0.1, "fraction: the double nearest 0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto t = orvadel::cli::parse_date_time(c.text);
    EXPECT_EQ(t.day.year, c.d.year);
    EXPECT_EQ(t.day.month, c.d.month);
    EXPECT_EQ(t.day.day, c.d.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    // The seconds must match as doubles. 59.875 is 59 + 7/8 and exact in binary, but 0.1 is not,
    // so the parser has to arrive at the same double as the compiler does for the literal.
    EXPECT_SAME_DOUBLE(t.second, c.second);
  }
}

TEST(Dates, RefusedText) {
  struct bad_case {
    const char* text;
    // Chooses the parser: parse_date_time when true, parse_date when false.
    bool with_time;
    // A part of the expected message; an empty string marks text that must be accepted, as the
    // leap day 2016-02-29 is.
    const char* message;
    const char* why;
  };
  const bad_case cases[] = {
      {"2015-02-30", false, "invalid date '2015-02-30': February 2015 has 28 days", "no 30 Feb"},
      {"2100-02-29", false, "February 2100 has 28 days", "Gregorian century rule"},
      {"2016-02-29", false, "", "a leap day is a date"},
      {"2015-13-01", false, "the month must be 01 to 12", "month 13"},
      {"2015-00-10", false, "the month must be 01 to 12", "month 0"},
      {"2015-04-00", false, "April 2015 has 30 days", "day 0"},
      {"2015-4-1", false, "expected YYYY-MM-DD", "digits missing"},
      {"2015-04-01x", false, "expected YYYY-MM-DD", "trailing text"},
      {"+015-04-01", false, "expected YYYY-MM-DD", "a sign is no digit"},
      {"1980-01-05", false, "date 1980-01-05 lies before 1980-01-06", "before GPS time"},
      {"2100-03-01", false, "date 2100-03-01 lies after 2100-02-28", "past the Gregorian span"},
      {"2009-04-13T24:00", true, "the hour must be 00 to 23", "24:00 is the next day"},
      {"2009-04-13T12:5", true, "expected YYYY-MM-DDTHH:MM", "one digit of minutes"},
      {"2009-04-13T12:00:60", true, "the second must lie below 60", "no leap second in GPS"},
      {"2009-04-13T12:00:30.", true, "expected YYYY-MM-DDTHH:MM", "a point without digits"},
      {"2009-04-13T12:00:30.5Z", true, "expected YYYY-MM-DDTHH:MM", "no zone suffix"},
      {"2009-04-13_12:00", true, "expected YYYY-MM-DDTHH:MM", "separator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Declared inside the loop so that each case starts empty; if it is still empty after the try
    // block, no input_error was thrown.
    std::string message;
    try {
      if (c.with_time) {
        orvadel::cli::parse_date_time(c.text);
      } else {
        orvadel::cli::parse_date(c.text, "");
      }
    } catch (const orvadel::cli::input_error& e) {
      message = e.what();
    }
    // Accepted text needs its own branch, because find("") succeeds in any string and would let a
    // refusal pass unnoticed.
    if (*c.message == '\0') {
      EXPECT_EQ(message, "");
    } else {
      // Text accepted by mistake fails here too, since a nonempty part is never found in an empty
      // message.
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
}

}  // namespace
