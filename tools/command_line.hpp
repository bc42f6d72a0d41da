// The command line, read by CLI11: the program's own options (--help, --version), the
// command, then the command's options (--name VALUE, --name=VALUE, the short -o, -q,
// -h) and positional values, each bound to a typed field of the command's options.
// A negative number is a value, not an option, so "series 2009-04-13 -0.5 -0.5" reads
// two negative coordinates.  Every mistake is an input_error that names the option or
// the value concerned.  The help of the program and of each command is CLI11's, made
// from the same definitions that parse.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orvadel/engine.h"
#include "tide.hpp"
#include "times.hpp"

namespace orvadel::cli {

enum class output_format { csv, json, table };

// The instants of points and grid: --at (repeatable), or --from, --to and --step.
struct instants_given {
  std::vector<instant> at;
  std::optional<instant> from, to;  // --to a bare date: its 24:00
  std::optional<double> step;       // seconds

  bool any() const { return !at.empty() || from || to || step; }
};

struct series_options {
  tide_settings settings;
  bool span = false;        // --from and --to; else one DATE, from its 0h to its 24:00
  instant from{}, to{};     // the DATE's 0h and the next day's 0h, or --from and --to
  double lat = 0, lon = 0;  // as given (the longitude before its reduction)
  double height = 0;
  double step = 60.0;  // seconds
  output_format format = output_format::csv;
  std::string plot;  // the SVG file; empty: none
};

struct point_options {
  tide_settings settings;
  instant time{};
  double lat = 0, lon = 0;  // as given
  double height = 0;
  output_format format = output_format::csv;
};

struct points_options {
  tide_settings settings;
  std::string file;  // "-": standard input
  instants_given instants;
  char delimiter = 0;  // ',', ';' or '\t'; 0: found from the header
  output_format format = output_format::csv;
};

// --los: an incidence and a heading in degrees, each one number for the whole grid or a
// raster that gives it pixel by pixel.
struct line_of_sight_given {
  double incidence = 0, heading = 0;   // incidence within [0, 90)
  std::array<std::string, 2> rasters;  // the raster of each, or empty with its number
  bool from_rasters() const { return !rasters[0].empty() || !rasters[1].empty(); }
};

struct grid_options {
  tide_settings settings;
  std::optional<std::array<double, 4>> bbox;  // south, west, north, east; with spacing
  double spacing = 0;
  std::string like;  // the raster whose grid is taken; empty with --bbox
  std::vector<instant> at;
  std::optional<instant> minus;
  std::optional<line_of_sight_given> los;
  double height = 0;
  std::string height_raster;          // --height RASTER: the heights of a DEM; empty: `height`
  std::string output;                 // -o: FILE.tif or FILE.nc; empty: CSV on standard output
  std::string format;                 // --of GTiff|COG|netCDF; empty: by -o's extension
  std::string data_type;              // --ot Float32|Float64; empty: Float64
  std::vector<std::string> creation;  // --co NAME=VALUE, in the order given
};

// orvadel eop: Earth orientation from an IERS file at instants.
struct eop_options {
  tide_settings settings;  // the scale, the leap seconds and --quiet; settings.eop the file
  instants_given instants;
  output_format format = output_format::csv;
  std::string output;  // -o: the file written; empty: standard output
};

// What the command line asks for.
struct invocation {
  enum class action { run, help, version };
  action what = action::run;
  // The command ("series", "point", "points", "grid", "eop"); for help, its topic ("" for the
  // program's own help).
  std::string command;
  std::string help;  // with action::help, the text to print
  std::variant<std::monostate, series_options, point_options, points_options, grid_options,
               eop_options>
      options;
};

// args: what follows the program's name.  Throws input_error.
invocation parse_invocation(const std::vector<std::string>& args);

// The help of the program ("") or of a command, as --help prints it.
std::string help_text(const std::string& command);

}  // namespace orvadel::cli
