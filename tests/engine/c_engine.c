/* The engine's header as a C99 host sees it: every function is called once and a few
 * results are checked.  Returns nonzero on any failure. */

/* First, so that the header is seen to stand on its own. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "orvadel/engine.h"

/* Failed checks are counted, not fatal, so one run reports them all; main turns a nonzero count
   into exit status 1. */
static int failures = 0;

/* The do/while (0) makes the macro one statement, so it can be the unbraced body of a for loop.
   The condition is evaluated once, so it may contain a call with side effects. */
#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

int main(void) {
  orvadel_options options;
  orvadel_report report;
  /* loaded starts as a non-null address that is never dereferenced, so the later NULL check shows
     that the failed load itself cleared it. */
  orvadel_leap_table *builtin = NULL, *chosen = NULL, *loaded = (orvadel_leap_table*)&options;
  int32_t expiry = 0, last = 0;
  double tai_minus_utc = 0.0;
  const char* source = NULL;
  const double lat[2] = {48.2, -33.9}, lon[2] = {16.37, 18.4};
  const orvadel_points points = {2, lat, lon, NULL};
  orvadel_instants instants;
  /* Two points by three instants by three components give 18 doubles; sun and moon take 3 by 3 = 9
     each. */
  double out[2 * 3 * 3], sun[9], moon[9], offsets[3];
  int i;

  orvadel_options_init(&options);
  CHECK(options.size == sizeof options);
  CHECK(options.threads == 0 && options.leap_table == NULL);

  CHECK(orvadel_leap_table_builtin(&builtin, &report) == ORVADEL_OK);
  CHECK(orvadel_leap_table_default(&chosen, &report) == ORVADEL_OK);
  CHECK(orvadel_leap_table_load("/nonexistent", &loaded, &report) == ORVADEL_ERROR_LEAP_TABLE);
  CHECK(loaded == NULL && report.status == ORVADEL_ERROR_LEAP_TABLE && report.message[0] != 0);
  orvadel_leap_table_info(builtin, &expiry, &last, &tai_minus_utc, &source);
  CHECK(expiry == 61219 && last == 57754 && tai_minus_utc == 37.0);
  CHECK(source != NULL && strcmp(source, "built-in") == 0);

  /* Three evenly spaced UTC instants across the leap second at the end of 2016. */
  memset(&instants, 0, sizeof instants);
  instants.count = 3;
  instants.start_mjd = 57753;
  /* Day 57753 has 86401 seconds. The instants fall at 86399.5, 86399.75 and 86400.0, so the last
     one is the start of the leap second itself. */
  instants.start_seconds = 86399.5;
  instants.step_seconds = 0.25;
  options.scale = ORVADEL_SCALE_UTC;
  options.leap_table = builtin;
  options.threads = 1;
  CHECK(orvadel_tide_outer(&options, &points, &instants, out, 18, &report) == ORVADEL_OK);
  CHECK(report.status == ORVADEL_OK && report.index == -1 && report.message[0] == 0);
  for (i = 0; i < 18; ++i) CHECK(isfinite(out[i]) && fabs(out[i]) < 1.0);
  /* One double short of the 18 needed: the length must be refused, not the output cut. */
  CHECK(orvadel_tide_outer(&options, &points, &instants, out, 17, &report) ==
        ORVADEL_ERROR_ARGUMENT);

  /* Pairing needs as many instants as points, so the count drops to 2, giving 2 * 3 = 6 doubles. */
  instants.count = 2;
  CHECK(orvadel_tide_pairwise(&options, &points, &instants, out, 6, &report) == ORVADEL_OK);
  instants.count = 3;
  CHECK(orvadel_sun_moon(&options, &instants, sun, moon, 9, &report) == ORVADEL_OK);
  /* In metres: the Sun is never nearer than about 1.47e11, so a result in kilometres would fail. */
  CHECK(sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]) > 1.4e11);
  CHECK(orvadel_gps_minus_utc(&options, &instants, offsets, 3, NULL) == ORVADEL_OK);
  /* The first instant precedes the leap second: TAI - UTC is still 36 s and TAI - GPS is 19 s,
     hence 17. */
  CHECK(offsets[0] == 17.0);

  CHECK(strlen(orvadel_engine_version()) >= 5);
  /* options.leap_table still points to this table, so no engine call may use options from here on. */
  orvadel_leap_table_free(builtin);
  orvadel_leap_table_free(chosen);
  orvadel_leap_table_free(NULL);
  if (failures == 0) printf("c_engine: ok\n");
  return failures == 0 ? 0 : 1;
}
