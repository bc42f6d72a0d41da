// The cost of the precise Sun and Moon (ERFA) against the core's series, per instant,
// and what it is in a grid workload: 10^6 points at one instant, where the bodies are
// paid once and every point pays the tide.
//
// The instant is 13 April 2009 12:34:56 GPS (the one of orvadel_bench), with the
// built-in leap seconds and dut1 = 0.  The grid is 1000 latitudes by 1000 longitudes on
// the ellipsoid, formed once before any timing.
//
// Two levels: the core's functions directly (the bodies, ERFA's parts, a grid through
// series::station_tide), and the engine through its C interface (orvadel_sun_moon over
// a day of instants, a station over a day, the grid), each with the series and with the
// precise bodies, on one thread unless the name says otherwise.
#include <benchmark/benchmark.h>
#include <erfa.h>
#include <erfam.h>

#include <cstdint>
#include <vector>

#include "ephemeris/bodies.hpp"
#include "ephemeris/precise.hpp"
#include "orvadel/engine.h"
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
      t.bodies = eph::precise_sun_and_moon_ecef(
          eph::precise_instant_of_gps(mjd_day, day_fraction, l, 0.0));
      t.terms =
          orvadel::tide::make_instant_terms(mjd_day, day_fraction, t.bodies.sun, t.bodies.moon);
    } else {
      t = ser::instant_at(mjd_day, day_fraction, l);
    }
    double sum = 0;
    for (const ser::station& s : g) sum += ser::station_tide(s, t).neu[2];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.size()));
}

// ---- the engine ----------------------------------------------------------------------

orvadel_options engine_options(bool precise, int threads) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.threads = threads;
  o.ephemeris = precise ? ORVADEL_EPHEMERIS_PRECISE : ORVADEL_EPHEMERIS_SERIES;
  return o;
}

// 1440 instants a minute apart from 0h of the day: the bodies alone.
template <bool precise>
void bm_engine_sun_moon(benchmark::State& state) {
  const orvadel_options o = engine_options(precise, 1);
  orvadel_instants t{};
  t.count = 1440;
  t.start_mjd = mjd_day;
  t.step_seconds = 60.0;
  std::vector<double> sun(3 * t.count), moon(3 * t.count);
  for (auto _ : state) {
    if (orvadel_sun_moon(&o, &t, sun.data(), moon.data(), sun.size(), nullptr) != ORVADEL_OK)
      state.SkipWithError("orvadel_sun_moon failed");
    benchmark::DoNotOptimize(sun.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.count));
}

// One station over the same day: the tide, an instant at a time.
template <bool precise>
void bm_engine_station_day(benchmark::State& state) {
  const orvadel_options o = engine_options(precise, 1);
  const double lat = 49.1442, lon = 12.8789, h = 0.0;
  const orvadel_points p{1, &lat, &lon, &h};
  orvadel_instants t{};
  t.count = 1440;
  t.start_mjd = mjd_day;
  t.step_seconds = 60.0;
  std::vector<double> out(3 * t.count);
  for (auto _ : state) {
    if (orvadel_tide_outer(&o, &p, &t, out.data(), out.size(), nullptr) != ORVADEL_OK)
      state.SkipWithError("orvadel_tide_outer failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.count));
}

// 10^6 points at one instant: the bodies once, the tide a million times.
template <bool precise>
void bm_engine_grid(benchmark::State& state) {
  const orvadel_options o = engine_options(precise, static_cast<int>(state.range(0)));
  static const std::vector<double> lat = [] {
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) v.push_back(-89.91 + 0.18 * i);
    return v;
  }();
  static const std::vector<double> lon = [] {
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) v.push_back(-180.0 + 0.36 * j);
    return v;
  }();
  const orvadel_points p{lat.size(), lat.data(), lon.data(), nullptr};
  orvadel_instants t{};
  t.count = 1;
  t.start_mjd = mjd_day;
  t.start_seconds = day_fraction * 86400.0;
  std::vector<double> out(3 * p.count);
  for (auto _ : state) {
    if (orvadel_tide_outer(&o, &p, &t, out.data(), out.size(), nullptr) != ORVADEL_OK)
      state.SkipWithError("orvadel_tide_outer failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.count));
}

BENCHMARK(bm_series_bodies);
BENCHMARK(bm_precise_bodies);
BENCHMARK(bm_erfa_epv00);
BENCHMARK(bm_erfa_moon98);
BENCHMARK(bm_erfa_c2t06a);
BENCHMARK(bm_series_instant_terms);
BENCHMARK(bm_grid<false>)->Name("bm_grid_1e6_points/series")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_grid<true>)->Name("bm_grid_1e6_points/precise")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_engine_sun_moon<false>)
    ->Name("bm_engine_sun_moon_1440/series")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_engine_sun_moon<true>)
    ->Name("bm_engine_sun_moon_1440/precise")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_engine_station_day<false>)
    ->Name("bm_engine_station_day/series")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_engine_station_day<true>)
    ->Name("bm_engine_station_day/precise")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_engine_grid<false>)
    ->Name("bm_engine_grid_1e6_points/series/threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(bm_engine_grid<true>)
    ->Name("bm_engine_grid_1e6_points/precise/threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
