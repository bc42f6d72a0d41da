/*
 * Example host in C: the one-day tide series of a station, printed in full.
 *
 * Against an installed orvadel, with PKG_CONFIG_PATH naming its lib/pkgconfig (the rpath
 * lets the program find the library where it was installed):
 *   cc series.c $(pkg-config --cflags --libs orvadel) \
 *     -Wl,-rpath,$(pkg-config --variable=libdir orvadel) -o series
 *   ./series
 *
 * Prints 1441 lines, one per minute from 0h to 24h (GPS) of 13 April 2009 at latitude
 * 48.2 degrees, longitude 16.37 degrees east: seconds, north, east, up (metres).  Every
 * value has 17 significant digits, so it reads back as the very same double and the
 * output of different hosts can be compared exactly.
 */
#include <orvadel.h>
#include <stdio.h>

#define ROWS 1441

int main(void) {
  int32_t year = 2009, month = 4, day = 13;
  const double lat_deg = 48.2;
  double lon_deg = 16.37; /* in-out: written back only if it lies outside [0, 360) */
  const int32_t store = 1;
  static double series[4 * ROWS];

  calctide_(&year, &month, &day, &lat_deg, &lon_deg, &store, series);

  /* Column by column: row k of column c (0 seconds, 1 north, 2 east, 3 up) is
   * series[c * 1441 + k]. */
  for (int k = 0; k < ROWS; ++k) {
    printf("%.17g %.17g %.17g %.17g\n", series[k], series[ROWS + k], series[2 * ROWS + k],
           series[3 * ROWS + k]);
  }
  return 0;
}
