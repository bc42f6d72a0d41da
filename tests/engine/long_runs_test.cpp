// Long runs of the engine against the plain evaluation of the model (orvadel_reference:
// geoxyz, sunxyz, moonxyz, detide, rge): a day at 1 s and a year at 30 s, as a stack,
// a station series and a track, every element within 1e-12 m.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"
#include "reference.hpp"
#include "tolerance.hpp"

namespace {

using namespace engine_test;
namespace ref = orvadel::reference;

constexpr double deg_per_rad = 57.29577951308232;

struct station {
  double lat, lon;
};

// The plain evaluation at GPS day mjd and seconds, north, east and up.
ref::vec3 reference_neu(const station& s, std::int32_t mjd, double seconds) {
  const double lat = s.lat / deg_per_rad, lon = s.lon / deg_per_rad;
  const double fraction = seconds / 86400.0;
  const ref::vec3 d =
      ref::detide(ref::geoxyz(lat, lon, 0.0), mjd, fraction, ref::sunxyz(mjd, mjd, fraction),
                  ref::moonxyz(mjd, mjd, fraction));
  return ref::rge(lat, lon, d);
}

// The largest difference of rows from the plain evaluation; element e at station
// station_of(e) and the e-th instant of count from first_day 0h at step_s.
template <class StationOf>
double largest_difference(const std::vector<double>& rows, const std::vector<station>& stations,
                          std::int32_t first_day, double step_s, std::size_t count,
                          std::size_t per_station, StationOf station_of) {
  double worst = 0.0;
  for (std::size_t e = 0; e < rows.size() / 3; ++e) {
    const std::size_t k = e % per_station % count;
    const double s = step_s * static_cast<double>(k);
    const double days = std::floor(s / 86400.0);
    const ref::vec3 want = reference_neu(
        stations[station_of(e)], first_day + static_cast<std::int32_t>(days), s - 86400.0 * days);
    for (int c = 0; c < 3; ++c) {
      EXPECT_TRUE(std::isfinite(rows[3 * e + c]) && std::isfinite(want[c])) << "element " << e;
      worst = std::fmax(worst, std::fabs(rows[3 * e + c] - want[c]));
    }
  }
  return worst;
}

TEST(EngineLongRuns, DayAtOneSecondAsAStack) {
  const std::vector<station> stations = {{49.1442, 12.8789}, {-77.85, 166.67}, {0.5, 280.0}};
  points p;
  for (const auto& s : stations) p.add(s.lat, s.lon, 0.0);
  const std::size_t n = 86400;
  const result r = outer(options(0), p.view(), evenly(n, 57000, 0.0, 1.0));
  ASSERT_EQ(r.status, ORVADEL_OK) << r.report.message;
  const double worst =
      largest_difference(r.out, stations, 57000, 1.0, n, n, [&](std::size_t e) { return e / n; });
  EXPECT_LE(worst, orvadel::testing::displacement_tolerance_m);
  std::printf("a day at 1 s: largest difference from the plain evaluation %.3g m\n", worst);
}

TEST(EngineLongRuns, YearAtThirtySecondsAsASeriesAndATrack) {
  const std::vector<station> stations = {{-33.9, -70.6}, {71.3, 203.4}, {35.7, 139.7}};
  const std::size_t n = 365 * 2880;
  points one;
  one.add(stations[0].lat, stations[0].lon, 0.0);
  const result series = outer(options(0), one.view(), evenly(n, 56658, 0.0, 30.0));
  ASSERT_EQ(series.status, ORVADEL_OK) << series.report.message;
  const double worst_series = largest_difference(series.out, stations, 56658, 30.0, n, n,
                                                 [](std::size_t) { return std::size_t{0}; });
  // The track: instant k at station k mod 3.
  points track;
  for (std::size_t k = 0; k < n; ++k) {
    const station& s = stations[k % 3];
    track.add(s.lat, s.lon, 0.0);
  }
  const result pairs = pairwise(options(0), track.view(), evenly(n, 56658, 0.0, 30.0));
  ASSERT_EQ(pairs.status, ORVADEL_OK) << pairs.report.message;
  const double worst_track = largest_difference(pairs.out, stations, 56658, 30.0, n, n,
                                                [](std::size_t e) { return e % 3; });
  EXPECT_LE(worst_series, orvadel::testing::displacement_tolerance_m);
  EXPECT_LE(worst_track, orvadel::testing::displacement_tolerance_m);
  std::printf(
      "a year at 30 s: largest difference from the plain evaluation %.3g m (series), "
      "%.3g m (track)\n",
      worst_series, worst_track);
}

}  // namespace
