/* A host of the installed engine, built through find_package(orvadel COMPONENTS engine)
 * and through `pkg-config --cflags --libs orvadel-engine`: a small grid at one instant,
 * checked against a series of its first point.  Exit status 0 when all holds. */
#include <math.h>
#include <orvadel/engine.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  const double lat[3] = {48.2, 0.0, -60.0}, lon[3] = {16.37, 100.0, -70.0};
  const orvadel_points grid = {3, lat, lon, NULL}, first = {1, lat, lon, NULL};
  const int32_t mjd[1] = {54934};
  const double seconds[1] = {43200.0};
  orvadel_instants noon, day;
  orvadel_options options;
  orvadel_report report;
  double at_noon[9], series[3 * 1441];
  int i, failures = 0;

  orvadel_options_init(&options);
  memset(&noon, 0, sizeof noon);
  noon.count = 1;
  noon.mjd = mjd;
  noon.seconds = seconds;
  if (orvadel_tide_outer(&options, &grid, &noon, at_noon, 9, &report) != ORVADEL_OK) {
    fprintf(stderr, "engine consumer: %s\n", report.message);
    return 1;
  }
  /* One point all day, minute by minute: its noon element is the grid's first. */
  memset(&day, 0, sizeof day);
  day.count = 1441;
  day.start_mjd = 54934;
  day.step_seconds = 60.0;
  if (orvadel_tide_outer(&options, &first, &day, series, 3 * 1441, &report) != ORVADEL_OK) {
    fprintf(stderr, "engine consumer: %s\n", report.message);
    return 1;
  }
  for (i = 0; i < 3; ++i) {
    if (series[3 * 720 + i] != at_noon[i] || !isfinite(at_noon[3 + i]) ||
        fabs(at_noon[6 + i]) > 1.0) {
      fprintf(stderr, "engine consumer: component %d reads %.17g and %.17g\n", i,
              series[3 * 720 + i], at_noon[i]);
      ++failures;
    }
  }
  if (failures == 0) printf("engine consumer %s: ok\n", orvadel_engine_version());
  return failures == 0 ? 0 : 1;
}
