// orvadel: the solid Earth tide at a station, from the command line.
//
//   orvadel series DATE LAT LON            one day, 1441 samples (0h to 24h, every minute)
//   orvadel series --from DATE --to DATE LAT LON
//   orvadel point DATETIME LAT LON         one GPS instant
//
// Exit status: 0 on success, 2 on bad input (with a message on stderr).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "commands.hpp"
#include "errors.hpp"

namespace {

constexpr int bad_input = 2;

// Positionals in the usage line by name alone: "DATE LAT LON", not "DATE LAT LON(2x)".
class formatter final : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* opt) const override {
    return make_option_name(opt, true);
  }
};

void add_leap_seconds_option(CLI::App& cmd, std::string& path) {
  cmd.add_option("--leap-seconds", path,
                 "Leap-second list in the IERS/IETF leap-seconds.list format (e.g. "
                 "/usr/share/zoneinfo/leap-seconds.list), for dates after 2016-06-30; "
                 "default: the library's table, 1980-01-06 to 2016-06-30")
      ->type_name("FILE");
}

void add_format_option(CLI::App& cmd, std::string& format) {
  cmd.add_option("--format", format,
                 "csv (default) and json give every number exactly, in metres; table gives "
                 "aligned columns in millimetres")
      ->type_name("csv|json|table");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Solid Earth tide displacement of a station (IERS Conventions 2003, chapter 7), in "
      "the station's north, east and up directions.  Times are GPS time; latitude and "
      "longitude are geodetic degrees, north and east positive.",
      "orvadel"};
  app.formatter(std::make_shared<formatter>());
  app.set_version_flag("--version", "orvadel " ORVADEL_VERSION_STRING);
  app.require_subcommand(1);
  app.footer("Exit status: 0 on success, 2 on bad input.");
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("orvadel: ") + e.what() + "\nRun 'orvadel --help' for more information.\n";
  });

  orvadel::cli::series_args series;
  CLI::App* series_cmd = app.add_subcommand(
      "series",
      "The day's 1441 samples, one a minute from 0h to 24h GPS time: seconds since 0h and "
      "the north, east and up displacement");
  series_cmd
      ->add_option("DATE LAT LON", series.positional,
                   "The day (YYYY-MM-DD, GPS) and the station; with --from/--to only LAT LON")
      ->option_text("REQUIRED")
      ->expected(2, 3)
      ->required();
  series_cmd
      ->add_option("--from", series.from, "First day of a run of days (a date column is added)")
      ->type_name("DATE");
  series_cmd->add_option("--to", series.to, "Last day of the run")->type_name("DATE");
  add_format_option(*series_cmd, series.format);
  series_cmd->add_option("--step", series.step, "Print every MINUTES-th sample (default 1)")
      ->type_name("MINUTES");
  series_cmd->add_option("--plot", series.plot, "Also write a plot of north, east and up")
      ->type_name("FILE.svg");
  add_leap_seconds_option(*series_cmd, series.leap_seconds);

  orvadel::cli::point_args point;
  CLI::App* point_cmd = app.add_subcommand(
      "point", "The displacement at one GPS instant, in north/east/up and Earth-fixed x/y/z");
  point_cmd->add_option("DATETIME", point.time, "YYYY-MM-DDTHH:MM[:SS[.fff]], GPS time")
      ->type_name("")
      ->required();
  point_cmd->add_option("LAT", point.lat, "Geodetic latitude, degrees")->type_name("")->required();
  point_cmd->add_option("LON", point.lon, "Longitude, degrees east")->type_name("")->required();
  point_cmd->add_option("--height", point.height, "Ellipsoidal height, metres (default 0)")
      ->type_name("METRES");
  add_format_option(*point_cmd, point.format);
  add_leap_seconds_option(*point_cmd, point.leap_seconds);

  // CLI11 would only say that a command is missing.
  if (argc > 1 && argv[1][0] != '-' && std::string(argv[1]) != "series" &&
      std::string(argv[1]) != "point") {
    std::cerr << "orvadel: unknown command '" << argv[1] << "': use series or point\n"
              << "Run 'orvadel --help' for more information.\n";
    return bad_input;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);  // prints help, the version or the error
    return status == 0 ? 0 : bad_input;
  }

  try {
    if (*series_cmd) {
      orvadel::cli::run_series(series, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    } else {
      orvadel::cli::run_point(point, std::cout, std::cerr);
    }
  } catch (const orvadel::cli::input_error& e) {
    std::cout.flush();
    std::cerr << "orvadel: " << e.what() << '\n';
    return bad_input;
  }
  return 0;
}
