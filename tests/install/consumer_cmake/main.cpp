// Links orvadel::orvadel from an installed prefix and checks a few results that do not
// depend on the tide model: the constant blocks, a day number and the time column of the
// daily series.  Exit status 0 when every check holds.
#include <orvadel.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "consumer: %s\n", what);
    ++failures;
  }
}
}  // namespace

int main() {
  // The blocks are zero until a routine stores them.
  check(stuff_.pi == 0.0 && mjdoff_.reference_day == 0, "blocks not zero after loading");
  initialize_();
  check(stuff_.pi == 3.141592653589793, "stuff_.pi");
  check(comgrs_.semi_major_axis == 6378137.0, "comgrs_.semi_major_axis");

  // MJD 51544 is 1 January 2000.
  const std::int32_t y2000 = 2000, one = 1;
  setjd0_(&y2000, &one, &one);
  check(mjdoff_.reference_day == 51544, "setjd0_(2000, 1, 1)");

  std::int32_t year = 2009, month = 4, day = 13, store = 1;
  const double lat = 48.2;
  double lon = 16.37;
  std::vector<double> series(4 * 1441, -1.0);
  calctide_(&year, &month, &day, &lat, &lon, &store, series.data());
  // 2009-04-13 is MJD 54934 (51544 + 3390 days: 2000..2008 hold 3288 days, 1 January to
  // 13 April 2009 another 102).
  check(mjdoff_.reference_day == 54934, "calctide_ reference day");
  check(year == 2009 && month == 4 && day == 13 && lon == 16.37, "calctide_ in-out arguments");
  bool times = true, finite = true;
  for (int k = 0; k <= 1440; ++k) {
    times = times && series[k] == 60.0 * k;
    for (int c = 1; c < 4; ++c) finite = finite && std::isfinite(series[c * 1441 + k]);
  }
  check(times, "time column is not 0, 60, ..., 86400");
  check(finite, "non-finite displacement inside the leap-second table");

  if (failures == 0) std::printf("consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
