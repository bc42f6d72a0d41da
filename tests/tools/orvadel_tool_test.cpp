// The orvadel program run as a user runs it.  Its numbers are compared bit for bit with
// the shared library's own routines: calctide_ for the series, and geoxyz_, sunxyz_,
// moonxyz_, detide_ and rge_ for one instant.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "orvadel.h"
#include "same_double.hpp"

extern char** environ;

namespace {

constexpr int rows = 1441;
constexpr const char* system_list = "/usr/share/zoneinfo/leap-seconds.list";
const std::string data_dir = ORVADEL_TOOL_TEST_DATA;

// ---- running the program --------------------------------------------------------------

struct run_result {
  int status;
  std::string out, err;
};

std::string temp_path() {
  std::string path = std::string(ORVADEL_TOOL_TEST_TMP) + "/runXXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(ORVADEL_TOOL_PATH)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// stdout and stderr to files, stdin from /dev/null: neither is a terminal.
run_result run(const std::vector<std::string>& args) {
  const std::string out = temp_path(), err = temp_path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
  auto argv = argv_of(args);
  pid_t pid = 0;
  run_result r{-1, "", ""};
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = exit_status(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = slurp(out);
  r.err = slurp(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return r;
}

// stderr (and stdin) on a pseudo-terminal, stdout to a file.
run_result run_on_terminal(const std::vector<std::string>& args) {
  const std::string out = temp_path();
  auto argv = argv_of(args);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_TRUNC);
    dup2(fd, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  run_result r{-1, "", ""};
  if (pid < 0) return r;
  char buf[4096];
  for (;;) {  // until the child closes the terminal (EIO on Linux)
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      r.err.append(buf, static_cast<std::size_t>(n));
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  r.status = exit_status(status);
  r.out = slurp(out);
  unlink(out.c_str());
  return r;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- reading csv ------------------------------------------------------------------------

struct csv {
  std::string header;
  std::vector<std::vector<std::string>> rows;
};

csv parse_csv(const std::string& text) {
  csv c;
  auto lines = lines_of(text);
  if (lines.empty()) return c;
  c.header = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream in(lines[i]);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    c.rows.push_back(fields);
  }
  return c;
}

// The whole field as a double (strtod rounds correctly, so exact text reads back
// exactly); NaN for anything else, which matches no finite expected value.
double number(const std::string& field) {
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  return end != field.c_str() && *end == '\0' ? v : std::nan("");
}

// ---- the library's results --------------------------------------------------------------

struct day_series {
  std::vector<double> s = std::vector<double>(4 * rows, -12345.678);
  double at(int k, int column) const {
    return s[static_cast<std::size_t>((column - 1) * rows + k)];
  }
};

day_series calctide(int32_t year, int32_t month, int32_t day, double lat, double lon) {
  day_series r;
  const int32_t store = 1;
  calctide_(&year, &month, &day, &lat, &lon, &store, r.s.data());
  return r;
}

// Row k of a csv (with first_field the index of the seconds column) against calctide_.
void expect_row(const std::vector<std::string>& row, std::size_t first_field,
                const day_series& want, int k) {
  ASSERT_EQ(row.size(), first_field + 4);
  for (int c = 1; c <= 4; ++c) {
    ASSERT_SAME_DOUBLE_OR_FAIL(number(row[first_field + static_cast<std::size_t>(c) - 1]),
                               want.at(k, c))
        << "row " << k << " column " << c;
  }
}

struct neu_xyz {
  double v[6];  // north, east, up, x, y, z
};

// One instant through the C routines, with the reference day set to the instant's day
// and the longitude brought into [0, 360) as calctide_ does.
neu_xyz abi_point(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  double second, double lat, double lon, double height) {
  setjd0_(&year, &month, &day);
  int32_t mjd = 0;
  double frac = 0.0;
  civmjd_(&year, &month, &day, &hour, &minute, &second, &mjd, &frac);
  if (lon < 0.0) lon += 360.0;
  if (lon >= 360.0) lon -= 360.0;
  const double phi = lat / 57.29577951308232, lam = lon / 57.29577951308232;
  double station[3], sun[3], moon[3];
  geoxyz_(&phi, &lam, &height, &station[0], &station[1], &station[2]);
  sunxyz_(&mjd, &frac, sun);
  moonxyz_(&mjd, &frac, moon);
  neu_xyz r{};
  detide_(station, &mjd, &frac, sun, moon, &r.v[3]);
  rge_(&phi, &lam, &r.v[0], &r.v[1], &r.v[2], &r.v[3], &r.v[4], &r.v[5]);
  return r;
}

// ---- series -----------------------------------------------------------------------------

struct station_day {
  const char* date;
  int32_t y, m, d;
  const char* lat;
  const char* lon;
  const char* why;
};

const station_day days[] = {
    {"2009-04-13", 2009, 4, 13, "48.2", "16.37", "mid-latitude station"},
    {"2012-06-30", 2012, 6, 30, "-33.9", "-75", "longitude below 0, day before a leap second"},
    {"1980-01-06", 1980, 1, 6, "89.9", "720", "first day of GPS time, longitude 720"},
    {"2016-06-29", 2016, 6, 29, "-90", "359.5", "south pole, last day of the built-in table"},
};

TEST(OrvadelSeries, CsvEqualsCalctideBitForBit) {
  for (const auto& c : days) {
    SCOPED_TRACE(c.why);
    const auto r = run({"series", c.date, c.lat, c.lon});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const csv table = parse_csv(r.out);
    EXPECT_EQ(table.header, "seconds,north_m,east_m,up_m");
    ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(rows));
    const auto want = calctide(c.y, c.m, c.d, std::atof(c.lat), std::atof(c.lon));
    for (int k = 0; k < rows; ++k) {
      // The time column reads 0, 60, ..., 86400 exactly, as integers.
      ASSERT_EQ(table.rows[static_cast<std::size_t>(k)][0], std::to_string(60 * k));
      expect_row(table.rows[static_cast<std::size_t>(k)], 0, want, k);
    }
  }
}

TEST(OrvadelSeries, StepKeepsEveryNthRow) {
  const auto want = calctide(2009, 4, 13, 48.2, 16.37);
  struct step_case {
    int step;
    std::size_t rows;
    const char* why;
  };
  const step_case cases[] = {
      {7, 206, "1440 is no multiple of 7: rows 0, 7, ..., 1435"},
      {60, 25, "hourly, 0h through 24h"},
      {1440, 2, "0h and 24h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run({"series", "2009-04-13", "48.2", "16.37", "--step", std::to_string(c.step)});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    ASSERT_EQ(table.rows.size(), c.rows);
    for (std::size_t i = 0; i < c.rows; ++i) {
      expect_row(table.rows[i], 0, want, static_cast<int>(i) * c.step);
    }
  }
}

TEST(OrvadelSeries, JsonCarriesTheCsvValues) {
  struct json_case {
    std::vector<std::string> args;
    std::vector<std::string> dates;
    const char* why;
  };
  const json_case cases[] = {
      {{"series", "2009-04-13", "48.2", "16.37"}, {"2009-04-13"}, "one day, every sample"},
      {{"series", "--from", "2015-06-30", "--to", "2015-07-01", "48.2", "16.37", "--step", "360"},
       {"2015-06-30", "2015-07-01"},
       "a run of days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto json_args = c.args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const auto j = run(json_args);
    const auto plain = run(c.args);
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto doc = nlohmann::json::parse(j.out);
    EXPECT_EQ(doc.at("lat_deg").get<double>(), 48.2);
    EXPECT_EQ(doc.at("lon_deg").get<double>(), 16.37);
    EXPECT_EQ(doc.at("time_scale"), "GPS");
    // One day is a single object; a run of days is an array of them under "days".
    std::vector<nlohmann::json> day_objects;
    if (c.dates.size() == 1) {
      day_objects.push_back(doc);
    } else {
      for (const auto& d : doc.at("days")) day_objects.push_back(d);
    }
    ASSERT_EQ(day_objects.size(), c.dates.size());
    const csv table = parse_csv(plain.out);
    const std::size_t offset = c.dates.size() == 1 ? 0 : 1;  // the date column
    std::size_t row = 0;
    for (std::size_t d = 0; d < day_objects.size(); ++d) {
      EXPECT_EQ(day_objects[d].at("date"), c.dates[d]);
      for (const auto& sample : day_objects[d].at("samples")) {
        ASSERT_LT(row, table.rows.size());
        const auto& fields = table.rows[row++];
        const char* keys[] = {"seconds", "north_m", "east_m", "up_m"};
        for (std::size_t i = 0; i < 4; ++i) {
          ASSERT_SAME_DOUBLE_OR_FAIL(sample.at(keys[i]).get<double>(), number(fields[offset + i]));
        }
      }
    }
    EXPECT_EQ(row, table.rows.size());
  }
}

TEST(OrvadelSeries, TableInMillimetres) {
  const auto r = run({"series", "2009-04-13", "48.2", "16.37", "--format", "table"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u + rows);  // two heading lines, the column names, the rows
  EXPECT_TRUE(contains(lines[0], "2009-04-13")) << lines[0];
  EXPECT_TRUE(contains(lines[1], "millimetres")) << lines[1];
  EXPECT_TRUE(contains(lines[2], "north_mm") && contains(lines[2], "east_mm") &&
              contains(lines[2], "up_mm"))
      << lines[2];
  const auto want = calctide(2009, 4, 13, 48.2, 16.37);
  for (int k = 0; k < rows; ++k) {
    const std::string& line = lines[3 + static_cast<std::size_t>(k)];
    SCOPED_TRACE(line);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", k / 60, k % 60);
    ASSERT_EQ(line.substr(0, 5), clock);
    // Every row is as wide as the heading: the columns stay aligned.
    ASSERT_EQ(line.size(), lines[2].size());
    std::istringstream in(line.substr(5));
    double mm[3];
    in >> mm[0] >> mm[1] >> mm[2];
    ASSERT_FALSE(in.fail());
    for (int c = 0; c < 3; ++c) {
      // Three decimals of a millimetre: within half a micrometre of the metres value.
      ASSERT_PRED_FORMAT3(::orvadel_test::Near, mm[c], 1000.0 * want.at(k, c + 2), 0.0005 + 1e-9);
    }
  }
}

TEST(OrvadelSeries, RunOfDaysAddsADateColumn) {
  // Four days across the leap second of 1 July 2015.
  const auto r = run({"series", "--from", "2015-06-29", "--to", "2015-07-02", "-12.5", "200"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress bar without a terminal
  const csv table = parse_csv(r.out);
  EXPECT_EQ(table.header, "date,seconds,north_m,east_m,up_m");
  ASSERT_EQ(table.rows.size(), 4u * rows);
  const char* dates[] = {"2015-06-29", "2015-06-30", "2015-07-01", "2015-07-02"};
  const int32_t month[] = {6, 6, 7, 7}, day[] = {29, 30, 1, 2};
  for (std::size_t d = 0; d < 4; ++d) {
    SCOPED_TRACE(dates[d]);
    const auto want = calctide(2015, month[d], day[d], -12.5, 200.0);
    for (int k = 0; k < rows; ++k) {
      const auto& fields = table.rows[d * rows + static_cast<std::size_t>(k)];
      ASSERT_EQ(fields.at(0), dates[d]);
      expect_row(fields, 1, want, k);
    }
  }
}

TEST(OrvadelSeries, ProgressBarOnlyOnATerminal) {
  const std::vector<std::string> args = {"series",     "--from", "2001-03-01", "--to",
                                         "2001-03-03", "0",      "0"};
  const auto tty = run_on_terminal(args);
  ASSERT_EQ(tty.status, 0) << tty.err;
  EXPECT_TRUE(contains(tty.err, "1/3 days")) << tty.err;
  EXPECT_TRUE(contains(tty.err, "3/3 days")) << tty.err;
  const auto piped = run(args);
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(tty.out, piped.out);  // stdout is the same either way
}

// ---- the plot ---------------------------------------------------------------------------

// The tags of an XML text balance (ignoring the declaration, comments and self-closing
// tags); the names of the opened elements are counted.
bool tags_balance(const std::string& svg, std::vector<std::string>& opened) {
  std::vector<std::string> stack;
  for (std::size_t i = svg.find('<'); i != std::string::npos; i = svg.find('<', i + 1)) {
    const std::size_t end = svg.find('>', i);
    if (end == std::string::npos) return false;
    const std::string tag = svg.substr(i + 1, end - i - 1);
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      if (stack.empty() || stack.back() != tag.substr(1)) return false;
      stack.pop_back();
      continue;
    }
    const std::string name = tag.substr(0, tag.find_first_of(" \t\n/"));
    opened.push_back(name);
    if (tag.back() != '/') stack.push_back(name);
  }
  return stack.empty();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1)) ++n;
  return n;
}

TEST(OrvadelSeries, PlotIsAnSvgOfTheThreeComponents) {
  const std::string path = temp_path() + ".svg";
  const auto r = run({"series", "2009-04-13", "48.2", "-16.37", "--plot", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parse_csv(r.out).rows.size(), static_cast<std::size_t>(rows));  // csv as usual
  const std::string svg = slurp(path);
  std::remove(path.c_str());
  std::vector<std::string> elements;
  ASSERT_TRUE(tags_balance(svg, elements));
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements.front(), "svg");  // the root
  EXPECT_TRUE(contains(svg, "xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_EQ(count(svg, "<polyline"), 3u);
  // Every curve has a point for each of the 1441 samples.
  for (std::size_t at = svg.find("points=\""); at != std::string::npos;
       at = svg.find("points=\"", at + 1)) {
    const std::string points = svg.substr(at + 8, svg.find('"', at + 8) - at - 8);
    EXPECT_EQ(count(points, ","), static_cast<std::size_t>(rows));
  }
  for (const char* name : {">north<", ">east<", ">up<"}) {
    EXPECT_EQ(count(svg, name), 1u) << name;  // the legend
  }
  const std::size_t title = svg.find("<text class=\"title\"");
  ASSERT_NE(title, std::string::npos);
  const std::string title_text = svg.substr(title, svg.find("</text>", title) - title);
  EXPECT_TRUE(contains(title_text, "2009-04-13")) << title_text;
  EXPECT_TRUE(contains(title_text, "48.2\u00b0 N, 16.37\u00b0 W")) << title_text;
  EXPECT_TRUE(contains(svg, "displacement (mm)"));  // axis with its unit
  EXPECT_TRUE(contains(svg, "time of day (h, GPS)"));
  EXPECT_FALSE(contains(svg, "nan"));
}

TEST(OrvadelSeries, PlotOfALongRunIsThinned) {
  // 40 days are 57601 samples; the plot keeps two of each bucket of 11 (57600 / 5000).
  const std::string path = temp_path() + ".svg";
  const auto r = run({"series", "--from", "2004-02-01", "--to", "2004-03-11", "10", "20", "--step",
                      "1440", "--plot", path});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = slurp(path);
  std::remove(path.c_str());
  std::vector<std::string> elements;
  ASSERT_TRUE(tags_balance(svg, elements));
  EXPECT_EQ(count(svg, "<polyline"), 3u);
  for (std::size_t at = svg.find("points=\""); at != std::string::npos;
       at = svg.find("points=\"", at + 1)) {
    const std::string points = svg.substr(at + 8, svg.find('"', at + 8) - at - 8);
    // 5236 full buckets of two points, then a bucket of the 5 samples over, also two.
    EXPECT_EQ(count(points, ","), 2u * 5236 + 2);
  }
  EXPECT_TRUE(contains(svg, "days since 2004-02-01 0h GPS"));
  EXPECT_TRUE(contains(svg, "2004-02-01 to 2004-03-11"));
}

// ---- point ------------------------------------------------------------------------------

TEST(OrvadelPoint, EqualsTheLibraryRoutines) {
  struct point_case {
    const char* time;
    int32_t y, mo, d, h, mi;
    double s;
    const char* lat;
    const char* lon;
    const char* height;  // nullptr: the default, 0
    const char* why;
  };
  const point_case cases[] = {
      {"2009-04-13T12:34", 2009, 4, 13, 12, 34, 0.0, "48.2", "16.37", nullptr, "whole minute"},
      {"2012-06-30 23:59:59.5", 2012, 6, 30, 23, 59, 59.5, "-33.9", "-75", "1200.5",
       "space separator, seconds with a fraction, height, negative longitude"},
      {"1980-01-06T00:00:00", 1980, 1, 6, 0, 0, 0.0, "0", "0", "-20", "GPS epoch, equator"},
      {"2016-06-30T18:00", 2016, 6, 30, 18, 0, 0.0, "90", "400", nullptr,
       "last day of the table, north pole, longitude above 360"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {"point", c.time, c.lat, c.lon};
    if (c.height) args.insert(args.end(), {"--height", c.height});
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    EXPECT_EQ(table.header, "north_m,east_m,up_m,x_m,y_m,z_m");
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].size(), 6u);
    const auto want = abi_point(c.y, c.mo, c.d, c.h, c.mi, c.s, std::atof(c.lat), std::atof(c.lon),
                                c.height ? std::atof(c.height) : 0.0);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_SAME_DOUBLE(number(table.rows[0][i]), want.v[i]) << i;
    }
  }
}

TEST(OrvadelPoint, AgreesWithTheSeriesSample) {
  // 12:34 is sample 754 of the day; at height 0 the instant is the same computation.
  const auto r = run({"point", "2009-04-13T12:34", "48.2", "-75"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto fields = parse_csv(r.out).rows.at(0);
  const auto series = calctide(2009, 4, 13, 48.2, -75.0);
  for (int c = 2; c <= 4; ++c) {
    EXPECT_SAME_DOUBLE(number(fields.at(static_cast<std::size_t>(c) - 2)), series.at(754, c));
  }
}

TEST(OrvadelPoint, JsonAndTableCarryTheCsvValues) {
  const std::vector<std::string> args = {
      "point", "2003-10-29T06:11:02.25", "52.38", "13.06", "--height", "144"};
  const auto plain = run(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto fields = parse_csv(plain.out).rows.at(0);

  auto json_args = args;
  json_args.insert(json_args.end(), {"--format", "json"});
  const auto j = run(json_args);
  ASSERT_EQ(j.status, 0) << j.err;
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc.at("time"), "2003-10-29T06:11:02.25");
  EXPECT_EQ(doc.at("height_m").get<double>(), 144.0);
  const char* keys[] = {"north_m", "east_m", "up_m", "x_m", "y_m", "z_m"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_SAME_DOUBLE(doc.at(keys[i]).get<double>(), number(fields.at(i))) << keys[i];
  }

  auto table_args = args;
  table_args.insert(table_args.end(), {"--format", "table"});
  const auto t = run(table_args);
  ASSERT_EQ(t.status, 0) << t.err;
  const auto lines = lines_of(t.out);
  ASSERT_EQ(lines.size(), 8u);  // two heading lines, six values
  EXPECT_TRUE(contains(lines[1], "millimetres")) << lines[1];
  const char* names[] = {"north", "east", "up", "x", "y", "z"};
  for (std::size_t i = 0; i < 6; ++i) {
    std::istringstream in(lines[2 + i]);
    std::string name;
    double mm = 0;
    in >> name >> mm;
    EXPECT_EQ(name, names[i]);
    EXPECT_NEAR_ABS(mm, 1000.0 * number(fields.at(i)), 0.0005 + 1e-9);
  }
}

// ---- leap-second lists ------------------------------------------------------------------

bool have_system_list() { return std::ifstream(system_list).good(); }

TEST(OrvadelLeapSeconds, ListChangesNothingWithinTheBuiltInTable) {
  if (!have_system_list()) GTEST_SKIP() << system_list << " is not installed (tzdata)";
  const std::vector<std::vector<std::string>> runs = {
      {"series", "1980-01-06", "40", "-105"},
      {"series", "1981-06-30", "40", "-105"},  // the 24:00 sample takes the new leap second
      {"series", "1999-01-01", "-40", "105"},
      {"series", "2016-06-29", "10", "10", "--format", "json"},
      {"series", "--from", "2015-06-30", "--to", "2015-07-01", "60", "25", "--step", "10"},
      {"point", "2012-07-01T00:00:00.5", "35", "139"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1]);
    const auto builtin = run(args);
    auto with_list = args;
    with_list.insert(with_list.end(), {"--leap-seconds", system_list});
    const auto listed = run(with_list);
    ASSERT_EQ(builtin.status, 0) << builtin.err;
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, builtin.out);
    EXPECT_EQ(listed.err, "");
  }
}

TEST(OrvadelLeapSeconds, ListReachesPast2016) {
  if (!have_system_list()) GTEST_SKIP() << system_list << " is not installed (tzdata)";
  for (const char* date : {"2016-06-30", "2020-01-01"}) {
    SCOPED_TRACE(date);
    const auto r = run({"series", date, "48.2", "16.37", "--leap-seconds", system_list});
    ASSERT_EQ(r.status, 0) << r.err;
    const csv table = parse_csv(r.out);
    ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(rows));
    for (const auto& fields : table.rows) {
      for (std::size_t i = 1; i < 4; ++i) {
        const double v = number(fields.at(i));
        // Finite, and no more than the half metre a solid Earth tide can reach.
        ASSERT_TRUE(std::fabs(v) < 0.5) << fields.at(i);
      }
    }
  }
  const auto far =
      run({"point", "2099-12-31T12:00", "48.2", "16.37", "--leap-seconds", system_list});
  EXPECT_EQ(far.status, 0);
  EXPECT_TRUE(contains(
      far.err, "orvadel: warning: 2099-12-31 lies past the expiry of " + std::string(system_list)))
      << far.err;
}

TEST(OrvadelLeapSeconds, WarningPastTheExpiry) {
  // The fixture expires at 0h of 2017-12-28: the series of 2017-12-27 ends right there.
  const std::string list = data_dir + "/leap_2017.list";
  const std::string warning = "orvadel: warning: ";
  const std::string expiry = " past the expiry of " + list + " (2017-12-28)";
  struct expiry_case {
    std::vector<std::string> args;
    std::string warning;  // empty: none
    const char* why;
  };
  const expiry_case cases[] = {
      {{"series", "2017-12-27", "0", "0"}, "", "ends at the expiry"},
      {{"series", "2017-12-28", "0", "0"}, warning + "2017-12-28 lies" + expiry, "past it"},
      {{"series", "--from", "2017-12-26", "--to", "2017-12-29", "0", "0"},
       warning + "the days from 2017-12-28 lie" + expiry,
       "a run reaching past it"},
      {{"point", "2017-12-28T00:00", "0", "0"}, "", "at the expiry instant"},
      {{"point", "2017-12-28T00:00:00.5", "0", "0"},
       warning + "2017-12-28 lies" + expiry,
       "half a second later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto args = c.args;
    args.insert(args.end(), {"--leap-seconds", list});
    const auto r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.out.empty());
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_TRUE(contains(r.err, c.warning)) << r.err;
      EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;  // warned once
    }
  }
}

// ---- bad input --------------------------------------------------------------------------

TEST(OrvadelErrors, BadInputExitsWithStatus2AndAMessage) {
  const std::string malformed = data_dir + "/leap_malformed.list";
  struct bad_case {
    std::vector<std::string> args;
    std::string message;
    const char* why;
  };
  const bad_case cases[] = {
      {{"series", "2015-02-30", "0", "0"},
       "invalid date '2015-02-30': February 2015 has 28 days",
       "impossible day"},
      {{"series", "2015-13-01", "0", "0"},
       "invalid date '2015-13-01': the month must be 01 to 12",
       "month 13"},
      {{"series", "13/04/2009", "0", "0"},
       "invalid date '13/04/2009': expected YYYY-MM-DD",
       "other date format"},
      {{"series", "2009-04-13", "90.5", "0"},
       "latitude 90.5 is outside [-90, 90] degrees",
       "latitude beyond the pole"},
      {{"series", "2009-04-13", "-91", "0"}, "latitude -91 is outside [-90, 90]", "south"},
      {{"series", "2009-04-13", "north", "0"}, "latitude 'north' is not a number", "a word"},
      {{"series", "2009-04-13", "45", "12x"}, "longitude '12x' is not a number", "trailing text"},
      {{"series", "2009-04-13", "45", "inf"},
       "longitude 'inf' is not a finite number",
       "infinite longitude"},
      {{"series", "2009-04-13", "nan", "0"}, "latitude 'nan' is not a finite number", "NaN"},
      {{"series", "2020-01-01", "0", "0"},
       "no leap-second data for 2020-01-01: pass --leap-seconds FILE",
       "after the table"},
      {{"series", "2016-06-30", "0", "0"},
       "no leap-second data for 2016-07-01 (needed for the 24:00 sample of 2016-06-30): pass "
       "--leap-seconds FILE",
       "its 24:00 sample lies after the table"},
      {{"series", "--from", "2016-06-25", "--to", "2016-07-05", "0", "0"},
       "no leap-second data for 2016-07-01 (needed for the 24:00 sample of 2016-06-30)",
       "a run leaving the table"},
      {{"series", "1980-01-05", "0", "0"},
       "date 1980-01-05 lies before 1980-01-06",
       "before GPS time"},
      {{"series", "2100-03-01", "0", "0", "--leap-seconds", data_dir + "/leap_2017.list"},
       "date 2100-03-01 lies after 2100-02-28",
       "past the Gregorian span of the library"},
      {{"point", "2020-01-01T00:00", "0", "0"},
       "no leap-second data for 2020-01-01: pass --leap-seconds FILE",
       "point after the table"},
      {{"point", "2009-04-13T24:00", "0", "0"}, "the hour must be 00 to 23", "24:00"},
      {{"point", "2009-04-13", "0", "0"}, "expected YYYY-MM-DDTHH:MM[:SS[.fff]]", "no time"},
      {{"point", "2009-04-13T12:00", "0", "0", "--height", "high"},
       "--height 'high' is not a number",
       "height"},
      {{"series", "2009-04-13", "0", "0", "--leap-seconds", malformed},
       malformed + ":5: expected 'NTP_SECONDS TAI_MINUS_UTC [# comment]'",
       "malformed list"},
      {{"point", "2009-04-13T12:00", "0", "0", "--leap-seconds", data_dir + "/missing.list"},
       "cannot read leap-second file '" + data_dir + "/missing.list': No such file or directory",
       "missing list"},
      {{"series", "2009-04-13", "0", "0", "--leap-seconds", data_dir},
       "cannot read leap-second file '" + data_dir + "': Is a directory",
       "a directory"},
      {{"series", "2009-04-13", "0", "0", "--format", "xml"},
       "--format 'xml' is not one of csv, json, table",
       "format"},
      {{"series", "2009-04-13", "0", "0", "--step", "0"},
       "--step '0' is outside 1 to 1440",
       "step 0"},
      {{"series", "2009-04-13", "0", "0", "--step", "1.5"},
       "--step '1.5' is not a whole number",
       "fractional step"},
      {{"series", "2009-04-13", "0"}, "give DATE LAT LON", "a number missing"},
      {{"series", "--from", "2009-04-13", "--to", "2009-04-14", "2009-04-13", "0", "0"},
       "with --from and --to, give LAT LON (no DATE)",
       "date and run"},
      {{"series", "--from", "2009-04-13", "0", "0"}, "--from and --to go together", "no --to"},
      {{"series", "--from", "2009-04-14", "--to", "2009-04-13", "0", "0"},
       "--from 2009-04-14 comes after --to 2009-04-13",
       "backwards"},
      {{"series", "--from", "2009-02-29", "--to", "2009-03-01", "0", "0"},
       "--from: invalid date '2009-02-29': February 2009 has 28 days",
       "bad --from"},
      {{"series", "2009-04-13", "0", "0", "--plot", data_dir + "/no/such/dir/plot.svg"},
       "cannot write the plot to '" + data_dir + "/no/such/dir/plot.svg'",
       "unwritable plot"},
      {{"series", "2009-04-13", "0", "0", "--colour"}, "--colour", "unknown option"},
      {{"orbit"}, "orbit", "unknown command"},
      {{}, "A subcommand is required", "no command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");  // nothing half-written, never a NaN
    EXPECT_TRUE(contains(r.err, "orvadel: ")) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
  }
}

TEST(OrvadelErrors, HelpAndVersionSucceed) {
  const auto version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(contains(version.out, "orvadel ")) << version.out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"series", "--help"}, {"point", "--help"}}) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "Usage: orvadel")) << r.out;
  }
  EXPECT_TRUE(contains(run({"series", "--help"}).out, "--leap-seconds FILE"));
}

}  // namespace
