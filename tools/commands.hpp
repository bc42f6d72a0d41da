// The two commands of the tool, on arguments as the command line gave them.  Each
// checks all its input before it writes anything; bad input throws input_error.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvadel::cli {

struct series_args {
  std::vector<std::string> positional;  // DATE LAT LON, or LAT LON with --from/--to
  std::string from, to;                 // empty: not given
  std::string format = "csv";
  std::string step = "1";    // minutes between rows
  std::string plot;          // SVG file to write; empty: none
  std::string leap_seconds;  // leap-second list; empty: the library's table
};

struct point_args {
  std::string time, lat, lon;
  std::string height = "0";
  std::string format = "csv";
  std::string leap_seconds;
};

// Warnings go to err; progress (a bar on err, for a run of days) when asked.
void run_series(const series_args& args, std::ostream& out, std::ostream& err, bool progress);
void run_point(const point_args& args, std::ostream& out, std::ostream& err);

}  // namespace orvadel::cli
