/*
 * Writes tide results as csv, json or a table, for runs of daily samples and for a single instant.
 * make_series_writer picks a writer whose constructor puts the heading out at once; the caller
 * then passes each day in order to day() and ends with finish(), which flushes and, for json,
 * closes the brackets. The writers share one layout of the sample array and differ in text only.
 * write_point does the whole job for one instant in a single call.
 */
#include "output.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "errors.hpp"
#include "numbers.hpp"
#include "series/daily_series.hpp"

namespace orvadel::cli {

namespace {

using series::samples_per_day;
using series::series_index;

constexpr const char* component_names[] = {"north", "east", "up"};

// Millimetres with three decimals (micrometres), right-aligned in width.
std::string millimetres(double metres, int width) {
  // 0.0123456 m with width 13 gives "12.346" after seven spaces. The width is a minimum: a longer
  // number pushes the column out and is not cut.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.3f", width, metres * 1000.0);
  return buf;
}

// HH:MM of a whole number of seconds since 0h; 86400 reads 24:00.
std::string clock_time(double seconds) {
  // Rounding first keeps a value such as 3599.9999999 from reading 00:59. Seconds beyond the whole
  // minute are dropped: 3690 gives 01:01.
  const long s = std::lround(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", s / 3600, (s / 60) % 60);
  return buf;
}

// Escapes quotes and backslashes only; other characters pass unchanged, so text must hold no
// control characters.
std::string json_string(std::string_view text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') s += '\\';
    s += c;
  }
  return s + "\"";
}

class csv_writer final : public series_writer {
 public:
  csv_writer(std::ostream& out, const series_heading& h) : out_(out), h_(h) {
    if (h_.date_column) out_ << "date,";
    out_ << "seconds,north_m,east_m,up_m\n";
  }
  void day(const date& d, const double* s) override {
    const std::string prefix = h_.date_column ? format_date(d) + "," : std::string();
    // The step must be positive, as a step of 0 would never end the loop. Step 60 gives k = 0, 60,
    // ... 1440, or 25 rows; a step that does not divide 1440, such as 7, stops at its last
    // multiple, 1435.
    for (std::size_t k = 0; k < samples_per_day; k += static_cast<std::size_t>(h_.step_minutes)) {
      // Columns count from 1: seconds since 0h, then north, east and up in metres.
      out_ << prefix << shortest(s[series_index(k, 1)]) << ',' << shortest(s[series_index(k, 2)])
           << ',' << shortest(s[series_index(k, 3)]) << ',' << shortest(s[series_index(k, 4)])
           << '\n';
    }
  }
  void finish() override { out_.flush(); }

 private:
  // Held by reference, so the stream must outlive the writer; the heading is a copy.
  std::ostream& out_;
  series_heading h_;
};

// One object; a single day holds "date" and "samples", a run of days holds "days", an
// array of such objects.
class json_writer final : public series_writer {
 public:
  // Leaves the object open after a trailing comma, so a single-day document needs exactly one
  // day() call, then finish(), to be valid JSON.
  json_writer(std::ostream& out, const series_heading& h) : out_(out), h_(h) {
    out_ << "{\n  \"lat_deg\": " << shortest(h_.lat_deg)
         << ",\n  \"lon_deg\": " << shortest(h_.lon_deg)
         << ",\n  \"step_minutes\": " << h_.step_minutes << ",\n  \"time_scale\": \"GPS\",\n";
    if (h_.date_column) out_ << "  \"days\": [";
    indent_ = h_.date_column ? "    " : "  ";
  }
  void day(const date& d, const double* s) override {
    // The comma goes before each later day, since day() cannot know whether another one follows.
    if (h_.date_column) out_ << (first_day_ ? "\n    {\n" : ",\n    {\n");
    first_day_ = false;
    // In a run of days this is the indent of the day's braces (4), with keys at 6 and rows at 8;
    // for a single day the keys sit at 2 and the rows at 4.
    const std::string& in = indent_;
    out_ << in << (h_.date_column ? "  " : "") << "\"date\": " << json_string(format_date(d))
         << ",\n";
    const std::string row_in = in + (h_.date_column ? "    " : "  ");
    out_ << in << (h_.date_column ? "  " : "") << "\"samples\": [";
    // Becomes a comma after the first row, so that none trails the last one.
    const char* sep = "\n";
    for (std::size_t k = 0; k < samples_per_day; k += static_cast<std::size_t>(h_.step_minutes)) {
      out_ << sep << row_in << "{\"seconds\": " << shortest(s[series_index(k, 1)])
           << ", \"north_m\": " << shortest(s[series_index(k, 2)])
           << ", \"east_m\": " << shortest(s[series_index(k, 3)])
           << ", \"up_m\": " << shortest(s[series_index(k, 4)]) << "}";
      sep = ",\n";
    }
    out_ << "\n" << in << (h_.date_column ? "  " : "") << "]\n";
    if (h_.date_column) out_ << in << "}";
  }
  // Call once, after the last day. A run with no days still closes as an empty array.
  void finish() override {
    if (h_.date_column) out_ << "\n  ]\n";
    out_ << "}\n";
    out_.flush();
  }

 private:
  std::ostream& out_;
  series_heading h_;
  std::string indent_;
  bool first_day_ = true;
};

class table_writer final : public series_writer {
 public:
  table_writer(std::ostream& out, const series_heading& h) : out_(out), h_(h) {
    out_ << "# solid Earth tide at " << describe_station(h_.lat_deg, h_.lon_deg) << ", " << h_.dates
         << "\n# time of day in GPS time; displacement in millimetres (mm)\n";
    // Twelve characters, for a ten-character date and the two spaces that day() puts after it. The
    // headings below match 5 characters of clock time and three columns of 13.
    if (h_.date_column) out_ << "date        ";
    out_ << " time     north_mm      east_mm        up_mm\n";
  }
  void day(const date& d, const double* s) override {
    const std::string prefix = h_.date_column ? format_date(d) + "  " : std::string();
    for (std::size_t k = 0; k < samples_per_day; k += static_cast<std::size_t>(h_.step_minutes)) {
      out_ << prefix << clock_time(s[series_index(k, 1)]) << millimetres(s[series_index(k, 2)], 13)
           << millimetres(s[series_index(k, 3)], 13) << millimetres(s[series_index(k, 4)], 13)
           << '\n';
    }
  }
  void finish() override { out_.flush(); }

 private:
  std::ostream& out_;
  series_heading h_;
};

}  // namespace

// The match is exact and case matters: "CSV" is refused.
output_format parse_output_format(std::string_view text) {
  if (text == "csv") return output_format::csv;
  if (text == "json") return output_format::json;
  if (text == "table") return output_format::table;
  throw input_error("--format '" + std::string(text) + "' is not one of csv, json, table");
}

std::string describe_station(double lat_deg, double lon_deg) {
  // The hemisphere letter carries the sign: -33.5 reads 33.5° S. Zero counts as N or E, and fabs
  // keeps -0 from printing its sign.
  const std::string lat = shortest(std::fabs(lat_deg)) + "\u00b0 " + (lat_deg < 0 ? "S" : "N");
  const std::string lon = shortest(std::fabs(lon_deg)) + "\u00b0 " + (lon_deg < 0 ? "W" : "E");
  return lat + ", " + lon;
}

std::unique_ptr<series_writer> make_series_writer(output_format format, std::ostream& out,
                                                  const series_heading& heading) {
  switch (format) {
    case output_format::json:
      return std::make_unique<json_writer>(out, heading);
    case output_format::table:
      return std::make_unique<table_writer>(out, heading);
    // csv leaves the switch for the return below, so each path through the function yields a
    // writer.
    case output_format::csv:
      break;
  }
  return std::make_unique<csv_writer>(out, heading);
}

void write_point(output_format format, std::ostream& out, const point_output& p) {
  // Same order as keys; the loops below pair the two arrays by index.
  const double values[6] = {p.neu[0], p.neu[1], p.neu[2], p.xyz[0], p.xyz[1], p.xyz[2]};
  constexpr const char* keys[6] = {"north_m", "east_m", "up_m", "x_m", "y_m", "z_m"};
  switch (format) {
    case output_format::csv:
      out << "north_m,east_m,up_m,x_m,y_m,z_m\n";
      for (int i = 0; i < 6; ++i) out << (i ? "," : "") << shortest(values[i]);
      out << '\n';
      break;
    case output_format::json:
      out << "{\n  \"time\": " << json_string(p.time) << ",\n  \"time_scale\": \"GPS\""
          << ",\n  \"lat_deg\": " << shortest(p.lat_deg)
          << ",\n  \"lon_deg\": " << shortest(p.lon_deg)
          << ",\n  \"height_m\": " << shortest(p.height_m);
      for (int i = 0; i < 6; ++i) out << ",\n  \"" << keys[i] << "\": " << shortest(values[i]);
      out << "\n}\n";
      break;
    case output_format::table:
      out << "# solid Earth tide at " << describe_station(p.lat_deg, p.lon_deg) << ", height "
          << shortest(p.height_m) << " m, " << p.time << " GPS time\n"
          << "# displacement in millimetres (mm): local north, east, up and Earth-fixed x, y, z\n";
      for (int i = 0; i < 6; ++i) {
        // The last three names are single letters picked from "xyz": i = 4 gives "y".
        const std::string name = i < 3 ? component_names[i] : std::string(1, "xyz"[i - 3]);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%-6s", name.c_str());
        out << buf << millimetres(values[i], 13) << '\n';
      }
      break;
  }
  out.flush();
}

}  // namespace orvadel::cli
