// The cost of the precise Sun and Moon (ERFA) against the core's series, per instant,
// and what it is in a grid workload: 10^6 points at one instant, where the bodies are
// paid once and every point pays the tide.
//
// The instant is 13 April 2009 12:34:56 GPS (the one of orvadel_bench), with the
// built-in leap seconds and dut1 = 0.  The grid is 1000 latitudes by 1000 longitudes on
// the ellipsoid, formed once before any timing.
#include <benchmark/benchmark.h>
#include <erfa.h>
#include <erfam.h>

#include <cstdint>
#include <vector>

#include "ephemeris/bodies.hpp"
#include "ephemeris/precise.hpp"
#include "series/station_tide.hpp"
#include "time/leap_second_table.hpp"
#include "time/leap_seconds.hpp"

namespace {

namespace eph = orvadel::ephemeris;
namespace ser = orvadel::series;

constexpr std::int32_t mjd_day = 54934;
constexpr double day_fraction = (12 * 3600 + 34 * 60 + 56) / 86400.0;

double leap() {
  return orvadel::time::gps_minus_utc_on_day_s(orvadel::time::builtin_leap_seconds, mjd_day);
}

// ---- one instant -----------------------------------------------------------------------

void bm_series_bodies(benchmark::State& state) {
  const double l = leap();
  for (auto _ : state) benchmark::DoNotOptimize(eph::sun_and_moon_ecef(mjd_day, day_fraction, l));
}

void bm_precise_bodies(benchmark::State& state) {
  const eph::precise_instant in = eph::precise_instant_of_gps(mjd_day, day_fraction, leap(), 0.0);
  for (auto _ : state) benchmark::DoNotOptimize(eph::precise_sun_and_moon_ecef(in));
}

// Its three parts: the Earth's orbit, the Moon, the Earth's orientation.
void bm_erfa_epv00(benchmark::State& state) {
  const eph::precise_instant in = eph::precise_instant_of_gps(mjd_day, day_fraction, leap(), 0.0);
  double h[2][3], b[2][3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(eraEpv00(ERFA_DJM0 + in.mjd_tt, in.seconds_tt / 86400.0, h, b));
    benchmark::DoNotOptimize(h);
  }
}

void bm_erfa_moon98(benchmark::State& state) {
  const eph::precise_instant in = eph::precise_instant_of_gps(mjd_day, day_fraction, leap(), 0.0);
  double m[2][3];
  for (auto _ : state) {
    eraMoon98(ERFA_DJM0 + in.mjd_tt, in.seconds_tt / 86400.0, m);
    benchmark::DoNotOptimize(m);
  }
}

void bm_erfa_c2t06a(benchmark::State& state) {
  const eph::precise_instant in = eph::precise_instant_of_gps(mjd_day, day_fraction, leap(), 0.0);
  for (auto _ : state) benchmark::DoNotOptimize(eph::celestial_to_terrestrial(in));
}

// The series instant with everything the tide shares between stations, for scale.
void bm_series_instant_terms(benchmark::State& state) {
  const double l = leap();
  for (auto _ : state) benchmark::DoNotOptimize(ser::instant_at(mjd_day, day_fraction, l));
}

// ---- the grid: 10^6 points at one instant ------------------------------------------------

const std::vector<ser::station>& grid() {
  static const std::vector<ser::station> g = [] {
    std::vector<ser::station> v;
    v.reserve(1000000);
    constexpr double rad_per_deg = 0.017453292519943295;
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j)
        v.push_back(ser::station_at((-89.91 + 0.18 * i) * rad_per_deg,
                                    (-180.0 + 0.36 * j) * rad_per_deg, 0.0));
    return v;
  }();
  return g;
}

template <bool precise>
void bm_grid(benchmark::State& state) {
  const std::vector<ser::station>& g = grid();
  const double l = leap();
  for (auto _ : state) {
    ser::instant t{};
    if (precise) {
      t.bodies = eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd_day, day_fraction, l, 0.0));
      t.terms = orvadel::tide::make_instant_terms(mjd_day, day_fraction, t.bodies.sun, t.bodies.moon);
    } else {
      t = ser::instant_at(mjd_day, day_fraction, l);
    }
    double sum = 0;
    for (const ser::station& s : g) sum += ser::station_tide(s, t).neu[2];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.size()));
}

BENCHMARK(bm_series_bodies);
BENCHMARK(bm_precise_bodies);
BENCHMARK(bm_erfa_epv00);
BENCHMARK(bm_erfa_moon98);
BENCHMARK(bm_erfa_c2t06a);
BENCHMARK(bm_series_instant_terms);
BENCHMARK(bm_grid<false>)->Name("bm_grid_1e6_points/series")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_grid<true>)->Name("bm_grid_1e6_points/precise")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
