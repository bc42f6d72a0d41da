/* Compiled with the flags of `pkg-config --cflags --libs orvadel` from an installed
 * prefix.  Checks results that do not depend on the tide model; exit status 0 when all
 * hold. */
#include <math.h>
#include <orvadel.h>
#include <stdio.h>

int main(void) {
  int failures = 0;
  const int32_t year = 2000, month = 1, day = 1, hour = 12, minute = 0;
  const double second = 0.0;
  int32_t mjd = -1;
  double fraction = -1.0;
  /* Noon of 1 January 2000 is MJD 51544 and half a day. */
  civmjd_(&year, &month, &day, &hour, &minute, &second, &mjd, &fraction);
  if (mjd != 51544 || fraction != 0.5) {
    fprintf(stderr, "consumer: civmjd_ gave %d %.17g\n", (int)mjd, fraction);
    ++failures;
  }

  int32_t y = 2009, m = 4, d = 13, store = 1;
  const double lat = 48.2;
  double lon = 16.37;
  static double series[4 * 1441];
  calctide_(&y, &m, &d, &lat, &lon, &store, series);
  for (int k = 0; k <= 1440; ++k) {
    if (series[k] != 60.0 * k || !isfinite(series[4323 + k])) {
      fprintf(stderr, "consumer: row %d reads %.17g %.17g\n", k, series[k], series[4323 + k]);
      ++failures;
      break;
    }
  }
  if (failures == 0) printf("consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
