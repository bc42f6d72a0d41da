/* The public header as a C99 host sees it: every routine is called once through the
 * shared library and a few results are checked.  Returns nonzero on any failure. */

/* First, so that the header is seen to stand on its own. */
#include "orvadel.h"

/* The C library, for the checks. */
#include <math.h>
#include <stdio.h>

static int failures = 0;

#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

static int all_finite(const double* v, int n) {
  int i;
  for (i = 0; i < n; ++i) {
    if (!isfinite(v[i])) return 0;
  }
  return 1;
}

static double norm3(const double* v) { return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

static double series[4 * 1441];

int main(void) {
  /* Library interface: the five constants, stored exactly. */
  initialize_();
  CHECK(stuff_.deg_per_rad == 57.29577951308232);
  CHECK(stuff_.pi == 3.141592653589793);
  CHECK(stuff_.two_pi == 6.283185307179586);
  CHECK(comgrs_.semi_major_axis == 6378137.0);
  CHECK(comgrs_.ecc_squared == 0.006694380022903416);

  /* Calendar: noon of 1 January 2000 is MJD 51544 and half a day. */
  {
    const int32_t year = 2000, month = 1, day = 1, hour = 12, minute = 0;
    const double second = 0.0;
    int32_t mjd = -1;
    double fraction = -1.0;
    civmjd_(&year, &month, &day, &hour, &minute, &second, &mjd, &fraction);
    CHECK(mjd == 51544);
    CHECK(fraction == 0.5);
  }
  {
    const int32_t mjd = 51544;
    const double fraction = 0.75;
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1;
    double second = -1.0;
    mjdciv_(&mjd, &fraction, &year, &month, &day, &hour, &minute, &second);
    CHECK(year == 2000 && month == 1 && day == 1 && hour == 18 && minute == 0);
    CHECK(second == 0.0);
  }
  {
    const int32_t year = 2000, month = 1, day = 1;
    setjd0_(&year, &month, &day);
    CHECK(mjdoff_.reference_day == 51544);
  }
  {
    const int32_t year = 2000, month = 1, day = 2, hour = 1, minute = 0;
    const double second = 0.0;
    double offset = -1.0;
    civjts_(&year, &month, &day, &hour, &minute, &second, &offset);
    CHECK(offset == 90000.0);
  }
  {
    const double offset = -3600.0;
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1;
    double second = -1.0;
    jtsciv_(&offset, &year, &month, &day, &hour, &minute, &second);
    CHECK(year == 1999 && month == 12 && day == 31 && hour == 23 && minute == 0);
  }

  /* Time scales from the reference day 51544: 13 leap seconds by then. */
  {
    const double zero = 0.0, noon = 43200.0;
    CHECK(gps2tt_(&zero) == 51.184);
    CHECK(gpsleap_(&noon) == 13.0);
    CHECK(gps2utc_(&noon) == 43187.0);
  }

  /* Geodesy: the equator at longitude 0 lies on the x axis at the semi-major axis. */
  {
    const double zero = 0.0;
    double x = -1.0, y = -1.0, z = -1.0;
    geoxyz_(&zero, &zero, &zero, &x, &y, &z);
    CHECK(x == 6378137.0 && y == 0.0 && z == 0.0);
  }
  {
    /* At latitude and longitude 0, north is z, east is y and up is x. */
    const double zero = 0.0, dx = 1.0, dy = 2.0, dz = 3.0;
    double north = -1.0, east = -1.0, up = -1.0;
    rge_(&zero, &zero, &north, &east, &up, &dx, &dy, &dz);
    CHECK(north == 3.0 && east == 2.0 && up == 1.0);
  }
  {
    const double north = 0.0, east = 1.0, up = 0.0;
    double range = -1.0, azimuth = -1.0, vertical_angle = -1.0;
    lhsaaz_(&north, &east, &up, &range, &azimuth, &vertical_angle);
    CHECK(range == 1.0 && fabs(azimuth - 1.5707963267948966) < 1e-15 && vertical_angle == 0.0);
  }
  {
    const double a[3] = {1.0, 2.0, 3.0}, b[3] = {4.0, 5.0, 6.0}, v[3] = {3.0, 4.0, 12.0};
    double dot = -1.0, norm_a = -1.0, norm_b = -1.0, cleared[3] = {1.0, 2.0, 3.0};
    sprod_(a, b, &dot, &norm_a, &norm_b);
    CHECK(dot == 32.0 && norm_a == 3.7416573867739413 && norm_b == 8.774964387392123);
    CHECK(enorm8_(v) == 13.0);
    zero_vec8_(cleared);
    CHECK(cleared[0] == 0.0 && cleared[1] == 0.0 && cleared[2] == 0.0);
  }
  {
    /* A frame turned by 0.5 rad about x, then about z (published worked values). */
    const double angle = 0.5, x = 1.0, y = 2.0, z = 3.0;
    double xo = -1.0, yo = -1.0, zo = -1.0;
    rot1_(&angle, &x, &y, &z, &xo, &yo, &zo);
    CHECK(xo == 1.0 && fabs(yo - 3.1934417395933545) < 1e-15 &&
          fabs(zo - 1.6738966084627123) < 1e-15);
    rot3_(&angle, &x, &y, &z, &xo, &yo, &zo);
    CHECK(fabs(xo - 1.8364336390987788) < 1e-15 && fabs(yo - 1.2757395851765425) < 1e-15 &&
          zo == 3.0);
  }

  /* Ephemerides and the tide at 12:00 GPS on 1 January 2000 (reference day 51544). */
  {
    const int32_t mjd = 51544;
    const double fraction = 0.5, lat = 0.8, lon = 0.3, height = 0.0;
    const double sun_factor = 0.2, moon_factor = 0.4;
    double angle = -1.0, sun[3], moon[3], station[3], correction[3], displacement[3];
    const double hour_tt = 12.0, tide_centuries = 0.5 / 36525.0;
    getghar_(&mjd, &fraction, &angle);
    CHECK(angle >= 0.0 && angle <= 6.283185307179586);
    sunxyz_(&mjd, &fraction, sun);
    CHECK(norm3(sun) > 1.46e11 && norm3(sun) < 1.53e11); /* perihelion to aphelion */
    moonxyz_(&mjd, &fraction, moon);
    CHECK(norm3(moon) > 3.5e8 && norm3(moon) < 4.1e8); /* perigee to apogee */
    geoxyz_(&lat, &lon, &height, &station[0], &station[1], &station[2]);
    st1idiu_(station, sun, moon, &sun_factor, &moon_factor, correction);
    CHECK(all_finite(correction, 3));
    st1isem_(station, sun, moon, &sun_factor, &moon_factor, correction);
    CHECK(all_finite(correction, 3));
    st1l1_(station, sun, moon, &sun_factor, &moon_factor, correction);
    CHECK(all_finite(correction, 3));
    step2diu_(station, &hour_tt, &tide_centuries, correction);
    CHECK(all_finite(correction, 3) && norm3(correction) < 0.1);
    step2lon_(station, &hour_tt, &tide_centuries, correction);
    CHECK(all_finite(correction, 3) && norm3(correction) < 0.1);
    detide_(station, &mjd, &fraction, sun, moon, displacement);
    CHECK(all_finite(displacement, 3) && norm3(displacement) < 1.0); /* decimetres */
  }

  /* Daily series of 13 April 2009 (MJD 54934): 1441 rows, 60 s apart. */
  {
    int32_t year = 2009, month = 4, day = 13;
    const int32_t store = 1;
    const double lat = 48.2;
    double lon = 16.37;
    calctide_(&year, &month, &day, &lat, &lon, &store, series);
    CHECK(mjdoff_.reference_day == 54934);
    CHECK(series[0] == 0.0 && series[1440] == 86400.0);
    CHECK(all_finite(series, 4 * 1441));
  }

  if (failures != 0) fprintf(stderr, "%d check(s) failed\n", failures);
  return failures != 0;
}
