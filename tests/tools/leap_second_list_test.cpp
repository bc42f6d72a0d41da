// Leap-second lists read by the tool: the table built from them, and the refusal of
// damaged lists with the line at fault.
#include "leap_second_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "errors.hpp"
#include "same_double.hpp"
#include "time/leap_second_table.hpp"

namespace {

using orvadel::cli::leap_second_list;
using orvadel::time::gps_minus_utc_on_day_s;

constexpr const char* system_list = "/usr/share/zoneinfo/leap-seconds.list";

leap_second_list parse(const std::string& text) {
  std::istringstream in(text);
  return orvadel::cli::parse_leap_second_list(in, "test.list");
}

// The message of the input_error that parsing text throws ("" when none).
std::string refusal(const std::string& text) {
  try {
    parse(text);
  } catch (const orvadel::cli::input_error& e) {
    return e.what();
  }
  return "";
}

void expect_builtin_values(const leap_second_list& list) {
  // Every day of the library's own table gets the very same GPS - UTC from the list.
  const auto table = list.table();
  const auto& builtin = orvadel::time::builtin_leap_seconds;
  for (int day = builtin.first_day; day <= builtin.last_day; ++day) {
    ASSERT_SAME_DOUBLE_OR_FAIL(gps_minus_utc_on_day_s(table, day),
                               gps_minus_utc_on_day_s(builtin, day))
        << "day " << day;
  }
  EXPECT_TRUE(std::isnan(gps_minus_utc_on_day_s(table, builtin.first_day - 1)));
}

TEST(LeapSecondList, SystemListGivesTheBuiltInTableAndMore) {
  std::ifstream probe(system_list);
  if (!probe) GTEST_SKIP() << system_list << " is not installed (Debian package tzdata)";
  const leap_second_list list = orvadel::cli::read_leap_second_list(system_list);
  EXPECT_EQ(list.first_day, 44244);
  EXPECT_TRUE(list.expiry_ntp.has_value());
  expect_builtin_values(list);
  // IERS Bulletin C 52: TAI - UTC = 37 s from 1 January 2017 (MJD 57754), so GPS - UTC
  // is 18 s from then on; no leap second has been added since.
  const auto table = list.table();
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 57753), 17.0);
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 57754), 18.0);
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 58849), 18.0);  // 2020-01-01
}

TEST(LeapSecondList, FixtureWithHash) {
  // Written for the tests from the published dates of the leap seconds; its #h line is
  // the SHA-1 computed with Python's hashlib.
  const leap_second_list list =
      orvadel::cli::read_leap_second_list(ORVADEL_TOOL_TEST_DATA "/leap_2017.list");
  expect_builtin_values(list);
  ASSERT_TRUE(list.expiry_ntp.has_value());
  EXPECT_EQ(*list.expiry_ntp, 3723408000);  // 2017-12-28, MJD 58115
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(list.table(), 57754), 18.0);
}

// The entries of 1972 through 1980 (TAI - UTC 10 s to 19 s, IERS Bulletin C), lines 1
// to 10 of a list that begins with them.
const std::string from_1972 =
    "2272060800 10\n2287785600 11\n2303683200 12\n2335219200 13\n2366755200 14\n"
    "2398291200 15\n2429913600 16\n2461449600 17\n2492985600 18\n2524521600 19\n";

// text with each line end written CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(LeapSecondList, AcceptedVariations) {
  // CRLF line ends, blank lines, indentation, comments anywhere, no #$ or #h line.
  const auto list = parse(
      "# the entries through 1981\r\n"
      "\r\n"
      "  \t# an indented comment\r\n" +
      crlf(from_1972) +
      "#@ 3723408000 # expires\r\n"
      "   2571782400\t20 # 1 Jul 1981\r\n");
  ASSERT_EQ(list.steps.size(), 1u);
  EXPECT_EQ(list.steps[0].after_day, 44785);  // from 1981-07-01, MJD 44786
  EXPECT_SAME_DOUBLE(list.steps[0].gps_minus_utc_s, 1.0);
  EXPECT_EQ(list.first_day, 44244);
  EXPECT_EQ(list.expiry_ntp.value_or(0), 3723408000);
}

TEST(LeapSecondList, ListWithoutExpiryCoversEveryLaterDay) {
  const auto list = parse(from_1972 + "2571782400 20\n2603318400 21\n");  // 1981, 1982
  EXPECT_EQ(list.first_day, 44244);
  EXPECT_FALSE(list.expiry_ntp.has_value());
  const auto table = list.table();
  EXPECT_TRUE(std::isnan(gps_minus_utc_on_day_s(table, 44243)));
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 44244), 0.0);
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 44786), 1.0);
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 45151), 2.0);
  EXPECT_SAME_DOUBLE(gps_minus_utc_on_day_s(table, 2147483647), 2.0);  // no upper end
}

TEST(LeapSecondList, DamagedListsNameTheLine) {
  struct bad_case {
    std::string text;
    const char* message;
    const char* why;
  };
  const bad_case cases[] = {
      {from_1972 + "2571782400 twenty\n", "test.list:11: expected 'NTP_SECONDS TAI_MINUS_UTC",
       "a word for a number"},
      {from_1972 + "2571782400\n", "test.list:11: expected", "one number"},
      {from_1972 + "2571782400 20 21\n", "test.list:11: expected", "three numbers"},
      {from_1972 + "2571782400 -20\n", "test.list:11: expected", "a sign"},
      {from_1972 + "2571782401 20\n", "test.list:11: timestamp 2571782401 is not at 0h of a day",
       "one second past midnight"},
      {from_1972 + "2492985600 20\n",
       "test.list:11: timestamp 2492985600 does not come after the entry of line 10",
       "out of order"},
      {from_1972 + "2524521600 19\n", "test.list:11: timestamp", "repeated"},
      {"2571782400 20\n2603318400 21\n", "test.list:1: the first entry must be 2272060800 10",
       "a list that begins after 1972"},
      // 1972 to 1979, then leap seconds at the ends of June 1979 and of December 1979.
      {from_1972.substr(0, 9 * 14) + "2508624000 19\n2524521600 20\n",
       "test.list: TAI - UTC on 1980-01-06 is 20 s, not 19 s", "GPS time equals UTC at its epoch"},
      {"#@ soon\n" + from_1972, "test.list:1: expected '#@ NTP_SECONDS'", "bad expiry"},
      {"#@ 3723408000\n#@ 3723408000\n" + from_1972,
       "test.list:2: a second #@ line (the first is line 1)", "two expiries"},
      {"#$\n" + from_1972, "test.list:1: expected '#$ NTP_SECONDS'", "empty update"},
      {from_1972 + "#h 1 2 3 4\n", "test.list:11: expected '#h' and five groups",
       "four hash groups"},
      {from_1972 + "#h 1 2 3 4 123456789\n", "test.list:11: expected '#h'", "long group"},
      {from_1972 + "#h 1 2 3 4 5\n", "test.list:11: the #h hash does not match", "wrong hash"},
      {"# nothing but comments\n", "test.list: no leap-second entries", "empty"},
      {from_1972 + "99999999999999999999 20\n", "test.list:11: expected",
       "timestamp beyond any day number"},
      {from_1972 + std::string(70000, '#'), "cannot read leap-second file 'test.list': larger than",
       "over the size limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string message = refusal(c.text);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(LeapSecondList, HashCoversEveryNumber) {
  // The fixture with one number changed, each change leaving a list that is valid but
  // for its hash line.
  std::ifstream in(ORVADEL_TOOL_TEST_DATA "/leap_2017.list");
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string fixture = buf.str();
  ASSERT_EQ(refusal(fixture), "");
  struct edit_case {
    const char* from;
    const char* to;
    const char* why;
  };
  const edit_case edits[] = {
      {"#$\t3692908800", "#$\t3692822400", "the update a day earlier"},
      {"#@\t3723408000", "#@\t3723321600", "the expiry a day earlier"},
      {"3692217600\t37", "3676320000\t37", "the last leap second half a year earlier"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.why);
    std::string text = fixture;
    const auto at = text.find(e.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(e.from).size(), e.to);
    const std::string message = refusal(text);
    EXPECT_NE(message.find("test.list:37: the #h hash does not match"), std::string::npos)
        << message;
  }
}

TEST(LeapSecondList, UnreadableFile) {
  struct path_case {
    const char* path;
    const char* message;
    const char* why;
  };
  const path_case cases[] = {
      {"/nonexistent/leap-seconds.list",
       "cannot read leap-second file '/nonexistent/leap-seconds.list': No such file", "missing"},
      {ORVADEL_TOOL_TEST_DATA, "Is a directory", "a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string message;
    try {
      orvadel::cli::read_leap_second_list(c.path);
    } catch (const orvadel::cli::input_error& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
