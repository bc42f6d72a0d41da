/* The engine's header as a C99 host sees it: every function is called once and a few
 * results are checked.  Returns nonzero on any failure. */

/* First, so that the header is seen to stand on its own. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "orvadel/engine.h"

static int failures = 0;

/* Evaluates the condition once and carries on after a failure, so one run reports every failed
   check. The do/while wrapper makes it a single statement, which lets it be the body of the loop
   over out. */
#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

/* The calls share one options struct: the scale and leap table set for the first tide call stay in
   force for the parsing and checking calls further down. */
int main(void) {
  orvadel_options options;
  orvadel_report report;
  /* loaded starts as a non-null pointer that is never dereferenced, so the later test for NULL
     shows that the failed load cleared it. */
  orvadel_leap_table *builtin = NULL, *chosen = NULL, *loaded = (orvadel_leap_table*)&options;
  int32_t expiry = 0, last = 0;
  double tai_minus_utc = 0.0;
  const char* source = NULL;
  orvadel_limits limits;
  int32_t day = 0, year = 0, month = 0, date_day = 0;
  /* Starts at a value the parser should not return, so a later 0.0 must have been written by the
     call. */
  double second = -1.0;
  int scale = -1;
  const double lat[2] = {48.2, -33.9}, lon[2] = {16.37, 18.4};
  const orvadel_points points = {2, lat, lon, NULL};
  orvadel_instants instants;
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
  /* Day 57754 follows the leap-second day 57753 used below; TAI is 37 s ahead of UTC from then on. */
  CHECK(expiry == 61219 && last == 57754 && tai_minus_utc == 37.0);
  CHECK(source != NULL && strcmp(source, "built-in") == 0);

  /* Three evenly spaced UTC instants across the leap second at the end of 2016. */
  memset(&instants, 0, sizeof instants);
  instants.count = 3;
  instants.start_mjd = 57753;
  /* The instants fall at 86399.5, 86399.75 and 86400.0 s; the last is the start of the leap
     second, still in day 57753. */
  instants.start_seconds = 86399.5;
  instants.step_seconds = 0.25;
  options.scale = ORVADEL_SCALE_UTC;
  options.leap_table = builtin;
  options.threads = 1;
  CHECK(orvadel_tide_outer(&options, &points, &instants, out, 18, &report) == ORVADEL_OK);
  CHECK(report.status == ORVADEL_OK && report.index == -1 && report.message[0] == 0);
  for (i = 0; i < 18; ++i) CHECK(isfinite(out[i]) && fabs(out[i]) < 1.0);
  /* 2 points x 3 instants x 3 components need 18 doubles, so a capacity of 17 is refused. */
  CHECK(orvadel_tide_outer(&options, &points, &instants, out, 17, &report) ==
        ORVADEL_ERROR_ARGUMENT);

  /* Pairing needs as many instants as points: 2 pairs x 3 components fill 6 doubles. */
  instants.count = 2;
  CHECK(orvadel_tide_pairwise(&options, &points, &instants, out, 6, &report) == ORVADEL_OK);
  instants.count = 3;
  CHECK(orvadel_sun_moon(&options, &instants, sun, moon, 9, &report) == ORVADEL_OK);
  /* The Sun is about 1.5e11 m away and the Moon about 3.8e8 m, so this bound catches a wrong unit
     or swapped outputs. */
  CHECK(sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]) > 1.4e11);
  CHECK(orvadel_gps_minus_utc(&options, &instants, offsets, 3, NULL) == ORVADEL_OK);
  /* The first instant precedes the leap second: TAI-UTC is still 36 s, and GPS runs 19 s behind
     TAI, giving 17. */
  CHECK(offsets[0] == 17.0);

  /* What the interface holds true: 24:00 of the leap-second day read on UTC is the
   * next day's 0h; the bounds, the scales, the calendar and the structs' sizes. */
  CHECK(orvadel_parse_instant(&options, "2016-12-31T24:00", &day, &second, &report) == ORVADEL_OK);
  CHECK(day == 57754 && second == 0.0);
  CHECK(orvadel_parse_instant(&options, "2016-13-01", &day, &second, &report) ==
        ORVADEL_ERROR_DOMAIN);
  CHECK(strstr(report.message, "the month must be 01 to 12") != NULL);
  orvadel_limits_get(&limits);
  CHECK(limits.max_latitude == 90.0 && limits.first_mjd == 41317 && limits.last_mjd == 88068);
  CHECK(orvadel_check_point(&options, 90.5, 0.0, 0.0, &report) == ORVADEL_ERROR_DOMAIN);
  CHECK(report.index == 0);
  /* Valid because day 57753 has 86401 seconds on UTC. */
  CHECK(orvadel_check_instant(&options, 57753, 86400.5, &report) == ORVADEL_OK);
  CHECK(orvadel_scale_count() == 4 && strcmp(orvadel_scale_name(ORVADEL_SCALE_TT), "TT") == 0);
  CHECK(orvadel_scale_from_name("tai", &scale, &report) == ORVADEL_OK &&
        scale == ORVADEL_SCALE_TAI);
  CHECK(orvadel_mjd_of_date(2000, 1, 1, &day, &report) == ORVADEL_OK && day == 51544);
  CHECK(orvadel_date_of_mjd(44244, &year, &month, &date_day, &report) == ORVADEL_OK);
  CHECK(year == 1980 && month == 1 && date_day == 6);
  /* Compares the engine's own size for the struct with the one this C compiler gives it. */
  CHECK(orvadel_struct_size(ORVADEL_STRUCT_LIMITS) == sizeof limits);

  CHECK(strlen(orvadel_engine_version()) >= 5);
  /* options.leap_table still points at this table, so options must not reach another engine call
     after this. */
  orvadel_leap_table_free(builtin);
  orvadel_leap_table_free(chosen);
  orvadel_leap_table_free(NULL);
  if (failures == 0) printf("c_engine: ok\n");
  /* Returns 1 rather than the count, since an exit status usually keeps only 8 bits and 256
     failures would read as success. */
  return failures == 0 ? 0 : 1;
}
