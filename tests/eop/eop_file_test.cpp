// EOP files: the three layouts read from small excerpts and, when Debian's python3-astropy
// is installed, from the real files it ships; every kind of fault named by line and
// column; the interpolation in TAI across a leap second.
#include "eop/eop_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "eop/eop_table.hpp"
#include "time/utc_leap_seconds_table.hpp"

namespace orvadel::eop {
namespace {

const std::string data = ORVADEL_EOP_TEST_DATA;
const std::string astropy = "/usr/lib/python3/dist-packages/astropy/utils/iers";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

const eop_day* day_of(const eop_read_result& r, std::int32_t mjd) {
  for (const eop_day& d : r.days)
    if (d.mjd == mjd) return &d;
  return nullptr;
}

TEST(EopFile, ExcerptsOfEachLayoutAreReadWithTheirValues) {
  struct expectation {
    const char* file;
    eop_format format;
    std::size_t days;
    std::int32_t mjd;  // a day whose values the file's line gives
    double x, y, ut1;
    bool predicted;
  };
  const expectation cases[] = {
      // Bulletin A alone: the line of 2016-04-28, flags I; 2016-04-29 has P flags.
      {"finals2000A_excerpt", eop_format::finals2000a, 16, 57506, 0.029730, 0.468564, -0.1303716,
       false},
      {"finals2000A_excerpt", eop_format::finals2000a, 16, 57507, 0.030798, 0.469783, -0.1317429,
       true},
      {"eopc04_14_excerpt", eop_format::c04_14, 19, 57754, 0.080406, 0.263110, 0.5912977, false},
      {"eopc04_20_excerpt", eop_format::c04_20, 19, 57754, 0.080406, 0.263110, 0.5912977, false},
  };
  for (const expectation& c : cases) {
    SCOPED_TRACE(c.file);
    const eop_read_result r = read_eop_file((data + "/" + c.file).c_str());
    ASSERT_EQ(r.status, eop_read_status::ok) << r.line << ":" << r.column << " " << r.message;
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.days.size(), c.days);
    const eop_day* d = day_of(r, c.mjd);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->x_as, c.x);
    EXPECT_EQ(d->y_as, c.y);
    EXPECT_EQ(d->ut1_minus_utc_s, c.ut1);
    EXPECT_EQ(d->predicted, c.predicted);
  }
}

TEST(EopFile, BulletinBValuesAreTakenWhereTheLineHasThem) {
  // A line with both bulletins: B's three values, and the day counts as observed even
  // when a flag says P.
  const std::string line =
      "16 2 1 57419.00 P -0.003225 0.000031  0.299494 0.000025  I 0.0262864 0.0000042  1.3154 "
      "0.0035  I    -0.094    0.119    -0.077    0.029 -0.003291  0.299534  0.0262719    -0.094  "
      "  -0.169\n";
  const eop_read_result r = parse_eop_text(line);
  ASSERT_EQ(r.status, eop_read_status::ok) << r.message;
  ASSERT_EQ(r.days.size(), 1u);
  EXPECT_EQ(r.days[0].x_as, -0.003291);
  EXPECT_EQ(r.days[0].y_as, 0.299534);
  EXPECT_EQ(r.days[0].ut1_minus_utc_s, 0.0262719);
  EXPECT_FALSE(r.days[0].predicted);
}

TEST(EopFile, RealFilesOfPython3AstropyAreRead) {
  const std::string c04 = astropy + "/data/eopc04_IAU2000.62-now";
  const std::string finals = astropy + "/tests/data/finals2000A-2016-04-30-test";
  if (!exists(c04) || !exists(finals)) GTEST_SKIP() << "python3-astropy is not installed";
  const eop_read_result a = read_eop_file(c04.c_str());
  ASSERT_EQ(a.status, eop_read_status::ok) << a.line << ":" << a.column << " " << a.message;
  EXPECT_EQ(a.format, eop_format::c04_14);
  EXPECT_EQ(a.days.front().mjd, 37665);  // 1962-01-01
  EXPECT_EQ(a.days.size(), static_cast<std::size_t>(a.days.back().mjd - 37665 + 1));
  // Its last line, as the file has it: 2022-11-29 0.149881 0.189736 -0.0192085.
  const std::string text = slurp(c04);
  const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
  std::int32_t y, m, d, mjd;
  double x, yp, ut1;
  ASSERT_EQ(
      std::sscanf(text.c_str() + last, "%d %d %d %d %lf %lf %lf", &y, &m, &d, &mjd, &x, &yp, &ut1),
      7);
  EXPECT_EQ(a.days.back().mjd, mjd);
  EXPECT_EQ(a.days.back().x_as, x);
  EXPECT_EQ(a.days.back().y_as, yp);
  EXPECT_EQ(a.days.back().ut1_minus_utc_s, ut1);

  const eop_read_result b = read_eop_file(finals.c_str());
  ASSERT_EQ(b.status, eop_read_status::ok) << b.line << ":" << b.column << " " << b.message;
  EXPECT_EQ(b.format, eop_format::finals2000a);
  EXPECT_EQ(b.days.front().mjd, 57419);
  EXPECT_EQ(b.days.size(), 181u);
  EXPECT_FALSE(day_of(b, 57506)->predicted);
  EXPECT_TRUE(day_of(b, 57507)->predicted);
  // Astropy's other excerpt dates 2016-02-01 as MJD 57359 (2015-12-02): refused.
  const eop_read_result c =
      read_eop_file((astropy + "/tests/data/finals2000A-2016-02-30-test").c_str());
  EXPECT_EQ(c.status, eop_read_status::malformed);
  EXPECT_EQ(c.line, 1u);
}

// A fault put into a good file: the line and column that must be named.
struct corruption {
  const char* what;
  const char* file;
  std::size_t line;  // 1-based line that is changed
  std::size_t at;    // 0-based column where the text is put (npos: replace the line)
  std::string text;  // put over the line's characters
  eop_read_status status;
  std::size_t column;  // expected in the report (0: the whole line)
};

TEST(EopFile, FaultsNameTheirLineAndColumn) {
  constexpr std::size_t whole = std::string::npos;
  const corruption cases[] = {
      {"a letter in x_p", "finals2000A_excerpt", 3, 22, "x", eop_read_status::malformed, 20},
      {"a flag other than I or P", "finals2000A_excerpt", 4, 16, "Q", eop_read_status::malformed,
       17},
      {"a character between fields", "finals2000A_excerpt", 5, 36, "7", eop_read_status::malformed,
       37},
      {"UT1-UTC missing beside its flag", "finals2000A_excerpt", 6, 58, "          ",
       eop_read_status::malformed, 59},
      {"a date that is not its MJD", "finals2000A_excerpt", 7, 4, "29", eop_read_status::malformed,
       1},
      {"an MJD that repeats", "finals2000A_excerpt", 8, 0, "16 426 57504.00",
       eop_read_status::days_out_of_order, 8},
      {"a fractional MJD", "finals2000A_excerpt", 2, 13, "50", eop_read_status::malformed, 8},
      {"an exponent in C04", "eopc04_14_excerpt", 16, 23, "1e-1", eop_read_status::malformed, 23},
      {"a field missing in C04", "eopc04_14_excerpt", 17, whole,
       "2016  12  24  57746   0.095399   0.264596", eop_read_status::malformed, 0},
      {"an hour in EOP 20 C04", "eopc04_20_excerpt", 6, 15, "6", eop_read_status::malformed, 16},
      {"nan in EOP 20 C04", "eopc04_20_excerpt", 8, 40, "        nan", eop_read_status::malformed,
       49},
      {"UT1-UTC without its decimal point", "finals2000A_excerpt", 7, 58, "-001278231",
       eop_read_status::malformed, 59},
      {"UT1-UTC with its point out of place", "finals2000A_excerpt", 1, 58, "-0165150.8",
       eop_read_status::malformed, 59},
      {"an MJD beyond any day in C04", "eopc04_14_excerpt", 16, whole,
       "2016  12  23  " + std::string(106, '5') +
           "   0.098040   0.265178  -0.4003409   0.0012013  -0.000037  -0.000108   0.000058   "
           "0.000044  0.0000105  0.0000134    0.000039    0.000035",
       eop_read_status::malformed, 15},
      {"x_p past the columns of C04", "eopc04_14_excerpt", 16, 22, "1000.000",
       eop_read_status::malformed, 23},
      {"UT1-UTC past the columns of EOP 20 C04", "eopc04_20_excerpt", 5, 52, "-1234.5678",
       eop_read_status::malformed, 53},
  };
  for (const corruption& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = slurp(data + "/" + c.file);
    std::size_t begin = 0;
    for (std::size_t n = 1; n < c.line; ++n) begin = text.find('\n', begin) + 1;
    const std::size_t end = text.find('\n', begin);
    if (c.at == whole) {
      text.replace(begin, end - begin, c.text);
    } else {
      text.replace(begin + c.at, c.text.size(), c.text);
    }
    const eop_read_result r = parse_eop_text(text);
    EXPECT_EQ(r.status, c.status) << r.message;
    EXPECT_EQ(r.line, c.line) << r.message;
    EXPECT_EQ(r.column, c.column) << r.message;
    EXPECT_TRUE(r.days.empty());
  }
}

// A message quotes the field at fault with its control and non-ASCII bytes escaped, and
// cut short: a file's bytes never reach a terminal or a log as they are.
TEST(EopFile, MessagesQuoteFieldsEscaped) {
  struct case_ {
    const char* file;
    std::size_t line, at, replaced;  // the bytes from `at` on that `text` takes the place of
    std::string text;
    std::string quoted;
  };
  const case_ cases[] = {
      {"eopc04_14_excerpt", 16, 25, 4, "\x1b[2J", "'0.0\\x1b[2J0' is not a decimal number"},
      {"eopc04_20_excerpt", 5, 33, 2, "\xc3\xa9", "'0.0\\xc3\\xa9040' is not a decimal number"},
      {"finals2000A_excerpt", 3, 21, 1, "\x7f", "'0.\\x7f22149' is not a decimal number"},
      // Cut to 37 characters and "...".
      {"eopc04_14_excerpt", 17, 22, 8, std::string(60, '9') + "\x01",
       "'" + std::string(37, '9') + "...' is not a decimal number"},
  };
  for (const case_& c : cases) {
    std::string text = slurp(data + "/" + c.file);
    std::size_t begin = 0;
    for (std::size_t n = 1; n < c.line; ++n) begin = text.find('\n', begin) + 1;
    text.replace(begin + c.at, c.replaced, c.text);
    const eop_read_result r = parse_eop_text(text);
    EXPECT_EQ(r.status, eop_read_status::malformed) << r.message;
    EXPECT_EQ(r.line, c.line) << r.message;
    EXPECT_NE(std::string(r.message).find(c.quoted), std::string::npos) << r.message;
    for (const char* m = r.message; *m; ++m) EXPECT_TRUE(*m >= 0x20 && *m < 0x7f) << r.message;
  }
}

TEST(EopFile, GapsTruncationAndOtherTextAreRefused) {
  const std::string finals = slurp(data + "/finals2000A_excerpt");
  // A day taken out: the next one names the gap.
  std::string gapped = finals;
  const std::size_t third = gapped.find('\n', gapped.find('\n') + 1) + 1;
  gapped.erase(third, gapped.find('\n', third) + 1 - third);
  eop_read_result r = parse_eop_text(gapped);
  EXPECT_EQ(r.status, eop_read_status::days_out_of_order);
  EXPECT_EQ(r.line, 3u);
  EXPECT_NE(std::string(r.message).find("1 days are missing"), std::string::npos) << r.message;
  // Cut inside a line's x_p: the rest of the group is missing.
  r = parse_eop_text(finals.substr(0, finals.find('\n') + 1 + 24));
  EXPECT_EQ(r.status, eop_read_status::malformed);
  EXPECT_EQ(r.line, 2u);
  // Cut inside the date: the MJD is missing.
  r = parse_eop_text(finals.substr(0, finals.find('\n') + 1 + 10));
  EXPECT_EQ(r.status, eop_read_status::malformed);
  EXPECT_EQ(r.line, 2u);
  // A header and no data, text of no layout, binary bytes.
  r = parse_eop_text("# EOP 20 C04\n#  YR  MM  DD\n");
  EXPECT_EQ(r.status, eop_read_status::unknown_format);
  r = parse_eop_text("1 2 3\n");
  EXPECT_EQ(r.status, eop_read_status::unknown_format);
  r = parse_eop_text(std::string("16 4 20 57498.00 I\0", 19));
  EXPECT_EQ(r.status, eop_read_status::malformed);
  EXPECT_EQ(r.column, 19u);
  // Days without values end finals2000A.all; a day with values after them does not fit.
  const std::string tail = "16 5 6 57514.00\n";
  r = parse_eop_text(finals + tail);
  EXPECT_EQ(r.status, eop_read_status::ok) << r.message;
  EXPECT_EQ(r.days.size(), 16u);
  r = parse_eop_text(finals.substr(0, finals.find('\n') + 1) + "16 421 57499.00\n" +
                     finals.substr(finals.find('\n', finals.find('\n') + 1) + 1));
  EXPECT_EQ(r.status, eop_read_status::malformed);
  EXPECT_EQ(r.line, 3u);
}

TEST(EopFile, OnlyRegularFilesOfBoundedSizeAreRead) {
  char dir[] = "/tmp/orvadel-eop-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string huge = std::string(dir) + "/huge";
  { std::ofstream out(huge); }
  // A sparse file one byte past the limit: refused from its size, never read.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(eop_max_bytes + 1)), 0);
  EXPECT_EQ(read_eop_file(huge.c_str()).status, eop_read_status::too_large);
  EXPECT_EQ(read_eop_file(dir).status, eop_read_status::not_regular_file);
  EXPECT_EQ(read_eop_file("/dev/zero").status, eop_read_status::not_regular_file);
  EXPECT_EQ(read_eop_file((std::string(dir) + "/absent").c_str()).status,
            eop_read_status::cannot_open);
  EXPECT_EQ(read_eop_file(nullptr).status, eop_read_status::cannot_open);
  ::unlink(huge.c_str());
  ::rmdir(dir);
}

// ---- the table and its interpolation ---------------------------------------------

std::vector<eop_day> days_of(std::int32_t first, int count, double (*x)(double),
                             double (*ut1_tai)(double), const time::utc_leap_table& leaps) {
  std::vector<eop_day> d;
  for (int i = 0; i < count; ++i) {
    const std::int32_t mjd = first + i;
    const double tai_utc = *time::tai_minus_utc_on_utc_day_s(leaps, mjd);
    // Node i at 0h UTC of its day: TAI day mjd + TAI - UTC.
    const double t = static_cast<double>(i) + tai_utc / 86400.0;
    d.push_back({mjd, x(t), -x(t), ut1_tai(t) + tai_utc, false});
  }
  return d;
}

TEST(EopTable, FourPointLagrangeHoldsCubicsInTaiAcrossALeapSecond) {
  const time::utc_leap_table& leaps = time::builtin_utc_leap_seconds;
  // Ten days around the leap second at the end of 2016-12-31 (MJD 57753).
  constexpr std::int32_t first = 57748;
  static const auto cubic = [](double t) {
    return 0.05 + 0.002 * t - 3e-4 * t * t + 1e-5 * t * t * t;
  };
  static const auto ut1 = [](double t) { return -36.4 - 0.0012 * t + 2e-5 * t * t; };
  const table_result made =
      make_table(days_of(first, 10, cubic, ut1, leaps), eop_format::c04_14, leaps);
  ASSERT_EQ(made.status, table_status::ok);
  const eop_table& t = made.table;
  // GPS seconds of instants across the span, in and beyond the leap day and at its ends.
  for (const double day : {0.01, 0.25, 1.5, 4.999, 5.0, 5.0002, 6.7, 8.5, 8.99}) {
    const std::int32_t gps_day = first + static_cast<std::int32_t>(std::floor(day));
    const double gps_s = (day - std::floor(day)) * 86400.0;
    eop_values v;
    ASSERT_EQ(values_at(t, gps_day, gps_s, v), lookup::ok) << day;
    // The same instant in TAI days from node 0 (TAI - UTC there: 36 s).
    const double tai = static_cast<double>(gps_day - first) + (gps_s + 19.0) / 86400.0;
    EXPECT_NEAR(v.x_as, cubic(tai), 1e-15) << day;
    EXPECT_NEAR(v.y_as, -cubic(tai), 1e-15) << day;
    EXPECT_NEAR(v.ut1_minus_tai_s, ut1(tai), 1e-13) << day;
    EXPECT_FALSE(v.predicted);
  }
  // 23:59:60 UTC of 2016-12-31 is GPS 00:00:17 of 2017-01-01 (TAI - UTC still 36 s),
  // 0h UTC a second later (37 s): UT1 - TAI runs on, UT1 - UTC steps by the leap second.
  eop_values before, after;
  ASSERT_EQ(values_at(t, 57754, 17.0, before), lookup::ok);
  ASSERT_EQ(values_at(t, 57754, 18.0, after), lookup::ok);
  EXPECT_NEAR(after.ut1_minus_tai_s - before.ut1_minus_tai_s, 0.0, 1e-7);
  EXPECT_NEAR((after.ut1_minus_tai_s + 37.0) - (before.ut1_minus_tai_s + 36.0), 1.0, 1e-7);
}

TEST(EopTable, SpanEndsAndPredictionsAreKnown) {
  const time::utc_leap_table& leaps = time::builtin_utc_leap_seconds;
  eop_read_result r = read_eop_file((data + "/finals2000A_excerpt").c_str());
  ASSERT_EQ(r.status, eop_read_status::ok);
  const table_result made = make_table(r.days, r.format, leaps);
  ASSERT_EQ(made.status, table_status::ok);
  const eop_table& t = made.table;
  EXPECT_EQ(t.first_mjd, 57498);
  EXPECT_EQ(t.last_mjd(), 57513);
  EXPECT_EQ(t.first_predicted_mjd, 57507);
  // 0h UTC of the first day is GPS 00:00:17 (GPS - UTC 17 s in 2016); a second earlier is
  // outside, as is a second after 0h UTC of the last day; a day node is its own value.
  eop_values v;
  EXPECT_EQ(values_at(t, 57498, 16.0, v), lookup::before_span);
  ASSERT_EQ(values_at(t, 57498, 17.0, v), lookup::ok);
  EXPECT_EQ(v.x_as, r.days.front().x_as);
  EXPECT_EQ(values_at(t, 57513, 18.0, v), lookup::after_span);
  ASSERT_EQ(values_at(t, 57513, 17.0, v), lookup::ok);
  EXPECT_EQ(v.ut1_minus_tai_s, r.days.back().ut1_minus_utc_s - 36.0);
  EXPECT_EQ(values_at(t, 57498, std::nan(""), v), lookup::not_a_number);
  // The warning: any of the four nodes a prediction (the first is 57507, so from the
  // interval that begins at 57505 on).
  ASSERT_EQ(values_at(t, 57504, 43200.0, v), lookup::ok);
  EXPECT_FALSE(v.predicted);
  ASSERT_EQ(values_at(t, 57505, 43200.0, v), lookup::ok);
  EXPECT_TRUE(v.predicted);

  // Too few days, and a step of a second that the leap table does not know of.
  r.days.resize(3);
  EXPECT_EQ(make_table(r.days, r.format, leaps).status, table_status::too_few_days);
  r = read_eop_file((data + "/eopc04_14_excerpt").c_str());
  time::utc_leap_table old = leaps;
  old.count -= 1;  // without 2017-01-01
  const table_result stale = make_table(r.days, r.format, old);
  EXPECT_EQ(stale.status, table_status::unknown_leap);
  EXPECT_EQ(stale.mjd, 57754);
}

}  // namespace
}  // namespace orvadel::eop
