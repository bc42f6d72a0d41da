// The help of the program and of each command.
#include <string>

#include "commands.hpp"

namespace orvadel::cli {

namespace {

// Holds the usage texts of the program and its four commands, and hands out the one that matches a
// command name. Each command's text is put together at program start from its own part and two
// shared macros, so a change to a common option or to the time format shows in all four. The
// program's text is a plain literal and uses neither macro. Defaults, limits and formulas are only
// described here, while the commands carry them out, so a change there needs the same change in
// these texts.
constexpr const char* program_help = R"(Usage: orvadel COMMAND [OPTIONS] ...

Solid Earth tide displacement (IERS Conventions 2003, chapter 7) of stations and grids.
Latitude and longitude are geodetic degrees (GRS80), north and east positive; heights
are ellipsoidal metres within [-12000, 100000]; displacements are metres.

Commands:
  series DATE LAT LON        one station over a day (or --from/--to), at steps
  point TIME LAT LON         one station at one instant, local and Earth-fixed
  points FILE                stations from a CSV file, at --at instants or a range
  grid                       a grid (--bbox or --like), to GeoTIFF, netCDF or CSV

Run 'orvadel COMMAND --help' for the options of a command.

Options:
  --help, -h                 this help
  --version                  the release of the tool and of the engine

Exit status: 0 on success, 1 when an output cannot be written or a resource is
missing, 2 on bad input (with a message on standard error).
)";

// A macro, so that the adjacent literals merge into one. Each line but the last needs its
// backslash as the final character, and newlines are written as \n, unlike in the raw strings.
// Descriptions begin after 29 characters, the column the command texts use too, so that both parts
// read as one list; "--ephemeris series|precise" leaves just one space before it.
#define ORVADEL_COMMON_OPTIONS                                                              \
  "  --ephemeris series|precise the Sun and the Moon: the built-in low-precision series\n"  \
  "                             (default), or ERFA's (IAU 2006/2000A Earth orientation,\n"  \
  "                             no polar motion), some 600 times slower; the two tides\n"   \
  "                             differ by up to about 1.4 mm\n"                             \
  "  --dut1 SECONDS             UT1 - UTC for --ephemeris precise, within (-0.9, 0.9)\n"    \
  "                             (IERS Bulletin A; default 0); the series ignores it\n"      \
  "  --scale gps|utc|tai|tt     the time scale of every time given and printed (default\n"  \
  "                             gps)\n"                                                     \
  "  --leap-seconds FILE        a leap-seconds.list (IERS/IETF format); default: the\n"     \
  "                             environment variable ORVADEL_LEAP_SECONDS when set and\n"   \
  "                             not empty, else the newer of the engine's built-in table\n" \
  "                             and /usr/share/zoneinfo/leap-seconds.list\n"                \
  "  --quiet, -q                no warning about instants past the table's expiry\n"        \
  "  --help, -h                 this help\n"

// Closes each command's help, after the blank line made by the extra "\n". The rule that a bare
// date is its 0h has an exception for --to, where it means 24:00; the series and points texts
// state that themselves.
#define ORVADEL_TIME_TEXT                                                                   \
  "Times: YYYY-MM-DD[THH:MM[:SS[.fff]]] (a space may stand for the T; a bare date is its\n" \
  "0h), on the --scale, from 1972 through 2099; 23:59:60 is a second of UTC days that\n"    \
  "end with a leap second.\n"

// The std::string around the first literal is needed, since + cannot join two literals. The raw
// string ends with a newline, so the common options carry on its list without a gap. The 1441
// samples are 24 * 60 + 1, both 0h and 24h being included; a different default step would change
// that number.
const std::string series_help = std::string(R"(Usage: orvadel series DATE LAT LON [OPTIONS]
       orvadel series --from DATE|TIME --to DATE|TIME LAT LON [OPTIONS]

The tide at one station.  One DATE at the default step gives the day's 1441 samples,
one a minute from 0h through 24h: seconds since 0h and the three components.  A span
(--from, --to; a bare --to date means its 24:00) or any other step gives each instant
once, with its time (ISO 8601) in the first column.

Options:
  --step DURATION            between samples: 1s, 30s, 5min, 1h, 1d; a bare number is
                             minutes (default 1min)
  --height METRES            ellipsoidal height, within [-12000, 100000] (default 0)
  --frame neu|xyz            local north, east, up (default) or Earth-fixed x, y, z
  --format csv|json|table    csv (default) and json give every number exactly, in
                             metres; table gives aligned columns in millimetres
  --plot FILE.svg            also write a plot of the three components
)") + ORVADEL_COMMON_OPTIONS + "\n" +
                                ORVADEL_TIME_TEXT +
                                "Negative coordinates are values: series 2009-04-13 -33.9 -75\n";

// No --frame is listed, because the command prints both frames. The formats are given by reference
// to series, so its help must keep describing them.
const std::string point_help = std::string(R"(Usage: orvadel point TIME LAT LON [OPTIONS]

The tide at one station at one instant, in the local north, east and up directions and
in Earth-fixed x, y, z.

Options:
  --height METRES            ellipsoidal height, within [-12000, 100000] (default 0)
  --format csv|json|table    as for series
)") + ORVADEL_COMMON_OPTIONS + "\n" +
                               ORVADEL_TIME_TEXT;

// Three stations and two --at instants make six rows, both instants of the first station coming
// first; with a time column the same three stations make three rows.
const std::string points_help =
    std::string(R"(Usage: orvadel points FILE (--at TIME... | --from T --to T [--step D]) [OPTIONS]

The tide at many stations.  FILE is CSV with a header line naming its columns: name,
lat, lon, and optionally height (metres) and time; other columns are ignored; "-"
reads standard input.  Without a time column every station is computed at every
instant, station by station; with one, each station at its own instant.  Output: CSV
rows of name, time and the three components.

Options:
  --at TIME                  an instant (repeatable)
  --from DATE|TIME, --to DATE|TIME, --step DURATION
                             a range of instants, both ends included (a bare --to date
                             means its 24:00; --step as for series, default 1min)
  --frame neu|xyz            local north, east, up (default) or Earth-fixed x, y, z
)") +
    ORVADEL_COMMON_OPTIONS + "\n" + ORVADEL_TIME_TEXT;

// The formula under --los is the one line_of_sight::of() computes, so signs and angle conventions
// must change in both places. Two --at instants give six bands, or two with --los. As for the
// edges of the box, 10 to 11 degrees at a spacing of 0.3 takes four pixels and ends at 11.2.
const std::string grid_help =
    std::string(
        R"(Usage: orvadel grid (--bbox S W N E --spacing DEG | --like RASTER) --at TIME... [OPTIONS]

The tide over a grid, at the centre of every pixel: north, east and up, or the
line-of-sight component.  With -o FILE.tif a GeoTIFF (one band per component and
instant, metres, no-data NaN), with -o FILE.nc a netCDF file (CF conventions:
variables north, east, up or los over (time, lat, lon), or over (time, y, x) with lat
and lon of every pixel for a projected --like grid; the instants and the time scale in
attributes); without -o CSV rows of time, lat, lon and the components on standard
output.

Options:
  --bbox SOUTH WEST NORTH EAST
                             the box, degrees; with --spacing DEGREES, pixels from the
                             south-west corner (the north and east edges move out to a
                             whole number of pixels); WGS 84 coordinates
  --like RASTER              the size, geotransform and coordinate system of an existing
                             raster; projected pixel centres are transformed to the
                             latitude and longitude of its datum
  --at TIME                  an instant (repeatable): one set of bands each
  --minus TIME               give the difference from the tide at this instant
  --los INCIDENCE HEADING    the line-of-sight component, positive toward the satellite:
                             INCIDENCE from the vertical, HEADING of the flight
                             clockwise from north, degrees, for a right-looking radar:
                             los = up cos(inc) + sin(inc) (north sin(head) - east cos(head));
                             with --like, two rasters of the grid's size may give them
                             pixel by pixel
  --height METRES            ellipsoidal height of every pixel, within [-12000, 100000]
                             (default 0)
  --output, -o FILE          write FILE.tif or FILE.nc; it is replaced only once complete
)") +
    ORVADEL_COMMON_OPTIONS + "\n" + ORVADEL_TIME_TEXT;

}  // namespace

// The pointer leads into strings that live as long as the program, so the caller must not free it.
// It must not be called while other static objects are still being set up, as the command texts
// may not be built yet.
const char* help_text(const std::string& command) {
  if (command == "series") return series_help.c_str();
  if (command == "point") return point_help.c_str();
  if (command == "points") return points_help.c_str();
  if (command == "grid") return grid_help.c_str();
  // Reached for an empty name, that is, help without a command. Any other unknown name would land
  // here too, but run() refuses those before it asks for the text.
  return program_help;
}

}  // namespace orvadel::cli
