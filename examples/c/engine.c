/*
 * Example host of the engine in C: a small grid at one instant, and a station series.
 *
 * Against an installed orvadel, with PKG_CONFIG_PATH naming its lib/pkgconfig (the rpath
 * lets the program find the library where it was installed):
 *   cc engine.c $(pkg-config --cflags --libs orvadel-engine) \
 *     -Wl,-rpath,$(pkg-config --variable=libdir orvadel-engine) -o engine
 *   ./engine grid
 *   ./engine series
 *
 * "grid" prints nine points around 48.2 N, 16.37 E at 12:00 GPS of 13 April 2009:
 * latitude, longitude (degrees), north, east, up (metres).  "series" prints the station
 * 48.2 N, 16.37 E every minute from 0h to 24h GPS of that day: seconds, north, east, up
 * (metres), as examples/c/series.c prints them with calctide_, within 1e-12 m.  Every
 * value has 17 significant digits, so it reads back as the very same double.
 */
#include <orvadel/engine.h>
#include <stdio.h>
#include <string.h>

#define MJD_2009_04_13 54934
#define ROWS 1441

static int fail(const orvadel_report* report) {
  fprintf(stderr, "engine: %s\n", report->message);
  return 1;
}

/* Every point of a 3 x 3 grid, 10 degrees apart in latitude and 20 in longitude, at one
 * instant: a grid is the points at a single instant of orvadel_tide_outer. */
static int grid(void) {
  double lat[9], lon[9], out[9 * 3];
  const int32_t day[1] = {MJD_2009_04_13};
  const double noon[1] = {43200.0};
  orvadel_points points;
  orvadel_instants instant;
  orvadel_options options;
  orvadel_report report;
  int i;

  for (i = 0; i < 9; ++i) {
    lat[i] = 48.2 + 10.0 * (i / 3 - 1);
    lon[i] = 16.37 + 20.0 * (i % 3 - 1);
  }
  points.count = 9;
  points.a = lat;
  points.b = lon;
  points.c = NULL; /* on the ellipsoid */
  memset(&instant, 0, sizeof instant);
  instant.count = 1;
  instant.mjd = day;
  instant.seconds = noon;

  orvadel_options_init(&options); /* GPS, north/east/up, tide-free, all cores */
  if (orvadel_tide_outer(&options, &points, &instant, out, 9 * 3, &report) != ORVADEL_OK)
    return fail(&report);
  for (i = 0; i < 9; ++i)
    printf("%.17g %.17g %.17g %.17g %.17g\n", lat[i], lon[i], out[3 * i], out[3 * i + 1],
           out[3 * i + 2]);
  return 0;
}

/* One point at 1441 evenly spaced instants: a series. */
static int series(void) {
  const double lat[1] = {48.2}, lon[1] = {16.37};
  static double out[ROWS * 3];
  orvadel_points point;
  orvadel_instants minutes;
  orvadel_options options;
  orvadel_report report;
  int k;

  point.count = 1;
  point.a = lat;
  point.b = lon;
  point.c = NULL;
  memset(&minutes, 0, sizeof minutes); /* no arrays: evenly spaced */
  minutes.count = ROWS;
  minutes.start_mjd = MJD_2009_04_13;
  minutes.start_seconds = 0.0;
  minutes.step_seconds = 60.0;

  orvadel_options_init(&options);
  if (orvadel_tide_outer(&options, &point, &minutes, out, ROWS * 3, &report) != ORVADEL_OK)
    return fail(&report);
  for (k = 0; k < ROWS; ++k)
    printf("%.17g %.17g %.17g %.17g\n", 60.0 * k, out[3 * k], out[3 * k + 1], out[3 * k + 2]);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "grid") == 0) return grid();
  if (argc == 2 && strcmp(argv[1], "series") == 0) return series();
  fprintf(stderr, "usage: engine grid | engine series\n");
  return 2;
}
