// Throughput of the main entries through the shared library: a station-day of
// calctide_, one detide_ instant, the Sun and the Moon.
#include <benchmark/benchmark.h>

#include <vector>

#include "orvadel.h"

namespace {

void BM_CalctideDay(benchmark::State& state) {
  std::vector<double> series(4 * 1441);
  const double lat = 48.2;
  const int32_t store = 1;
  for (auto _ : state) {
    int32_t y = 2009, m = 4, d = 13;
    double lon = 16.37;
    calctide_(&y, &m, &d, &lat, &lon, &store, series.data());
    benchmark::DoNotOptimize(series.data());
  }
  state.SetItemsProcessed(state.iterations() * 1441);
}
BENCHMARK(BM_CalctideDay)->Unit(benchmark::kMillisecond);

void BM_Detide(benchmark::State& state) {
  const double st[3] = {4075578.385, 931852.890, 4801570.154};
  const double sun[3] = {137859926952.015, 54228127881.4350, 23509422341.6960};
  const double moon[3] = {-179996231.920342, -312468450.131567, -169288918.592160};
  const int32_t mjd = 54934;
  double frac = 0.0, out[3];
  for (auto _ : state) {
    detide_(st, &mjd, &frac, sun, moon, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Detide);

void BM_SunAndMoon(benchmark::State& state) {
  mjdoff_.reference_day = 55000;
  const int32_t mjd = 55000;
  double frac = 0.5, sun[3], moon[3];
  for (auto _ : state) {
    sunxyz_(&mjd, &frac, sun);
    moonxyz_(&mjd, &frac, moon);
    benchmark::DoNotOptimize(sun);
    benchmark::DoNotOptimize(moon);
  }
}
BENCHMARK(BM_SunAndMoon);

}  // namespace

BENCHMARK_MAIN();
