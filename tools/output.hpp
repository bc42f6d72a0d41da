// The output formats: csv and json with every number in its shortest exact form, and
// an aligned table in millimetres for people.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "dates.hpp"
#include "types.hpp"

namespace orvadel::cli {

enum class output_format { csv, json, table };

// "csv", "json" or "table"; anything else throws input_error.
output_format parse_output_format(std::string_view text);

// "48.2° N, 16.37° E" style text of a station, for headings.
std::string describe_station(double lat_deg, double lon_deg);

// The rows of one or more days of the daily series.  With a date column (a run of
// days) every row starts with its date.  Rows are the samples k = 0, step, 2*step, ...
// up to 1440.
class series_writer {
 public:
  virtual ~series_writer() = default;
  // series: the core's column-by-column array of 4 x 1441 doubles.
  virtual void day(const date& d, const double* series) = 0;
  virtual void finish() = 0;
};

struct series_heading {
  double lat_deg, lon_deg;  // as given
  std::string dates;        // "2009-04-13" or "2009-04-13 to 2009-04-15"
  bool date_column;
  int step_minutes;
};

std::unique_ptr<series_writer> make_series_writer(output_format format, std::ostream& out,
                                                  const series_heading& heading);

// The tide at one instant.
struct point_output {
  std::string time;  // as YYYY-MM-DDTHH:MM[:SS...]
  double lat_deg, lon_deg, height_m;
  vec3 neu;  // north, east, up, m
  vec3 xyz;  // Earth-fixed, m
};

void write_point(output_format format, std::ostream& out, const point_output& p);

}  // namespace orvadel::cli
