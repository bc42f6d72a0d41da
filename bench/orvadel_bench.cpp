// Throughput of the exported routines through the shared library, and two floors that
// the speed of the model is judged against: the cost of the sines and cosines that a
// station-day series and a single instant cannot do without.
//
// The inputs are those of a real station and instant: the geodetic observatory at
// 49.1442 N, 12.8789 E on the ellipsoid, 13 April 2009 12:34:56 GPS, with the Sun and
// the Moon of that instant as the library computes them.  They are formed once, before
// any timing.
//
// After the run the median of each target and of its floor, and their ratio, are
// printed (from the "_median" aggregates when the run has repetitions).  The ratios are
// reported, never asserted: the benchmark does not fail on speed.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1  // declares ::sincos in <math.h>
#endif

#include <benchmark/benchmark.h>
#include <math.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/drivers.hpp"
#include "orvadel.h"
#include "orvadel/engine.h"

namespace {

constexpr double deg_per_rad = 57.29577951308232;
constexpr double rad_per_deg = 0.017453292519943295;
constexpr int samples = 1441;

// ---- the station and the instant ----------------------------------------------------

constexpr double station_lat_deg = 49.1442;
constexpr double station_lon_deg = 12.8789;
constexpr int32_t year = 2009, month = 4, day = 13;  // MJD 54934
constexpr int32_t hour = 12, minute = 34;
constexpr double second = 56.0;

struct instant_inputs {
  int32_t mjd_day;
  double day_fraction;
  double lat_rad, lon_rad;
  double station[3];
  double sun[3], moon[3];
  double hour_tt, tide_centuries;  // as the displacement routine forms them
  double sun_factor, moon_factor;  // degree-2 scale factors of the bodies, m
};

// Degree-2 scale factor of a body: (mass ratio to the Earth * R) * (R / distance)^3 with
// R = 6378136.55 m (IERS Conventions 2003, ch. 7).
double degree2_factor(double mass_ratio, const double* body) {
  const double radius = 6378136.55;
  const double ratio = radius / enorm8_(body);
  return (mass_ratio * radius) * (ratio * ratio * ratio);
}

instant_inputs make_instant() {
  instant_inputs in{};
  setjd0_(&year, &month, &day);
  civmjd_(&year, &month, &day, &hour, &minute, &second, &in.mjd_day, &in.day_fraction);
  in.lat_rad = station_lat_deg / deg_per_rad;
  in.lon_rad = station_lon_deg / deg_per_rad;
  const double height = 0.0;
  geoxyz_(&in.lat_rad, &in.lon_rad, &height, &in.station[0], &in.station[1], &in.station[2]);
  sunxyz_(&in.mjd_day, &in.day_fraction, in.sun);
  moonxyz_(&in.mjd_day, &in.day_fraction, in.moon);
  // TT = GPS + 51.184 s; centuries from MJD 51544.0; the hour of the TT day.
  const double d = in.mjd_day + (in.day_fraction * 86400.0 + 51.184) / 86400.0;
  in.tide_centuries = (d - 51544.0) / 36525.0;
  in.hour_tt = (d - static_cast<int32_t>(d)) * 24.0;
  in.sun_factor = degree2_factor(332945.943062, in.sun);
  in.moon_factor = degree2_factor(0.012300034, in.moon);
  return in;
}

const instant_inputs& instant() {
  static const instant_inputs in = make_instant();
  return in;
}

// ---- the angles of the floors -------------------------------------------------------

// The six step-2 arguments s', tau, h, p, N' and p_s at a TT instant, each reduced by
// the floating remainder modulo 360 degrees and turned into radians, as the step-2
// corrections take them (fundamental arguments of IERS Conventions 2003, ch. 7).
std::array<double, 6> step2_arguments(double tide_centuries, double hour_tt) {
  const double t = tide_centuries, t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  const double s = 218.31664563 + 481267.88194 * t - 0.0014663889 * t2 + 1.85139e-6 * t3;
  const double tau =
      15.0 * hour_tt + 280.4606184 + 36000.7700536 * t + 0.00038793 * t2 - 2.58e-8 * t3 - s;
  const double pr = 1.3969712 * t + 0.000308889 * t2 + 2.1e-8 * t3 + 7e-9 * t4;
  const double h = 280.46645 + 36000.7697489 * t + 0.00030322222 * t2 + 2e-8 * t3 - 6.54e-9 * t4;
  const double p =
      83.35324312 + 4069.01363525 * t - 0.01032172222 * t2 - 1.24991e-5 * t3 + 5.263e-8 * t4;
  const double n =
      234.95544499 + 1934.13626197 * t - 0.00207561111 * t2 - 2.13944e-6 * t3 + 1.65e-8 * t4;
  const double ps =
      282.93734098 + 1.71945766667 * t + 0.00045688889 * t2 - 1.778e-8 * t3 - 3.34e-9 * t4;
  const double degrees[6] = {s + pr, tau, h, p, n, ps};
  std::array<double, 6> radians{};
  for (int i = 0; i < 6; ++i) radians[i] = std::fmod(degrees[i], 360.0) * rad_per_deg;
  return radians;
}

constexpr int series_angles_per_sample = 16;

// The sixteen angles whose sine and cosine one sample of the series needs, for each
// minute of the benchmark's day: M, lambda and the sidereal angle for the Sun; l, l',
// F, D, S, lambda' and beta for the Moon; the six step-2 arguments.  The Sun's and the
// Moon's arguments are the unreduced degrees of the low-precision series divided by
// degrees per radian, as those series take them (tens to hundreds of radians); the
// sidereal angle lies in [0, 2 pi); the step-2 arguments are reduced as above.
std::vector<double> series_angles() {
  std::vector<double> angles;
  angles.reserve(samples * series_angles_per_sample);
  const int32_t mjd = instant().mjd_day;
  for (int k = 0; k < samples; ++k) {
    const double fraction = k / 1440.0;
    // Centuries of TT from J2000.0 for the ephemerides; days of UTC (15 leap seconds in
    // April 2009) for the sidereal angle.
    const double t =
        (mjd + (86400.0 * fraction + 51.184) / 86400.0 + 2400000.5 - 2451545.0) / 36525.0;
    const double days_utc = (mjd - 51544) + ((86400.0 * fraction - 15.0) / 86400.0 - 0.5);
    const double theta_deg = std::fmod(280.46061837504 + 360.9856473662862 * days_utc, 360.0);

    const double m = 357.5256 + 35999.049 * t;
    const double lambda_sun =
        m + 282.94 +
        (6892.0 * std::sin(m / deg_per_rad) + 72.0 * std::sin(2.0 * m / deg_per_rad)) / 3600.0 +
        1.3972 * t;

    const double l0 = 218.31617 + 481267.88088 * t - 1.3972 * t;
    const double l = 134.96292 + 477198.86753 * t;
    const double lp = 357.52543 + 35999.04944 * t;
    const double f = 93.27283 + 483202.01873 * t;
    const double dd = 297.85027 + 445267.11135 * t;
    // The three largest longitude terms stand for the whole series here: the floor
    // needs the size and the drift of the angles, not the Moon's exact place.
    const double sum_lambda = 6.288888888888889 * std::sin(l / deg_per_rad) -
                              1.2738888888888888 * std::sin((l - 2.0 * dd) / deg_per_rad) +
                              0.6583333333333333 * std::sin(2.0 * dd / deg_per_rad);
    const double s_arg = f + sum_lambda + 0.11444444444444445 * std::sin(2.0 * f / deg_per_rad) +
                         0.1502777777777778 * std::sin(lp / deg_per_rad);
    const double beta = 5.144444444444445 * std::sin(s_arg / deg_per_rad) -
                        0.1461111111111111 * std::sin((f - 2.0 * dd) / deg_per_rad);
    const double lambda_moon = l0 + sum_lambda + 1.3972 * t;

    const double d_tt = mjd + (fraction * 86400.0 + 51.184) / 86400.0;
    const double hour_tt = (d_tt - static_cast<int32_t>(d_tt)) * 24.0;
    const auto step2 = step2_arguments((d_tt - 51544.0) / 36525.0, hour_tt);

    // The Sun: M, lambda and the sidereal angle.
    for (double deg : {m, lambda_sun, theta_deg}) angles.push_back(deg / deg_per_rad);
    // The Moon: l, l', F, D, S, lambda' and beta.
    for (double deg : {l, lp, f, dd, s_arg, lambda_moon, beta}) angles.push_back(deg / deg_per_rad);
    // The six step-2 arguments, already in radians.
    angles.insert(angles.end(), step2.begin(), step2.end());
  }
  if (angles.size() != std::size_t{samples} * series_angles_per_sample) std::abort();
  return angles;
}

// One sincos per angle; neither the call nor its results may be dropped, and the
// angles are read afresh in every iteration.
inline void sincos_all(const double* angles, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    double s, c;
    ::sincos(angles[i], &s, &c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
  }
}

// ---- the benchmarks -----------------------------------------------------------------

void bm_calctide(benchmark::State& state) {
  std::vector<double> series(4 * samples);
  const double lat = station_lat_deg;
  const int32_t store = 1;
  for (auto _ : state) {
    int32_t y = year, m = month, d = day;  // written back by the routine
    double lon = station_lon_deg;
    calctide_(&y, &m, &d, &lat, &lon, &store, series.data());
    benchmark::DoNotOptimize(series.data());
    benchmark::ClobberMemory();
  }
}

void bm_floor_series(benchmark::State& state) {
  static const std::vector<double> angles = series_angles();
  for (auto _ : state) {
    const double* p = angles.data();
    benchmark::DoNotOptimize(p);
    sincos_all(p, angles.size());
  }
}

void bm_detide(benchmark::State& state) {
  const instant_inputs& in = instant();
  double out[3];
  for (auto _ : state) {
    detide_(in.station, &in.mjd_day, &in.day_fraction, in.sun, in.moon, out);
    benchmark::DoNotOptimize(out);
  }
}

void bm_floor_instant(benchmark::State& state) {
  const instant_inputs& in = instant();
  const auto step2 = step2_arguments(in.tide_centuries, in.hour_tt);
  // The six step-2 arguments and the station's longitude.
  const std::array<double, 7> angles = {step2[0], step2[1], step2[2],  step2[3],
                                        step2[4], step2[5], in.lon_rad};
  for (auto _ : state) {
    const double* p = angles.data();
    benchmark::DoNotOptimize(p);
    sincos_all(p, angles.size());
  }
}

void bm_sunxyz(benchmark::State& state) {
  const instant_inputs& in = instant();
  setjd0_(&year, &month, &day);
  double sun[3];
  for (auto _ : state) {
    sunxyz_(&in.mjd_day, &in.day_fraction, sun);
    benchmark::DoNotOptimize(sun);
  }
}

void bm_moonxyz(benchmark::State& state) {
  const instant_inputs& in = instant();
  setjd0_(&year, &month, &day);
  double moon[3];
  for (auto _ : state) {
    moonxyz_(&in.mjd_day, &in.day_fraction, moon);
    benchmark::DoNotOptimize(moon);
  }
}

void bm_getghar(benchmark::State& state) {
  const instant_inputs& in = instant();
  setjd0_(&year, &month, &day);
  double angle;
  for (auto _ : state) {
    getghar_(&in.mjd_day, &in.day_fraction, &angle);
    benchmark::DoNotOptimize(angle);
  }
}

void bm_step2diu(benchmark::State& state) {
  const instant_inputs& in = instant();
  double correction[3];
  for (auto _ : state) {
    step2diu_(in.station, &in.hour_tt, &in.tide_centuries, correction);
    benchmark::DoNotOptimize(correction);
  }
}

void bm_step2lon(benchmark::State& state) {
  const instant_inputs& in = instant();
  double correction[3];
  for (auto _ : state) {
    step2lon_(in.station, &in.hour_tt, &in.tide_centuries, correction);
    benchmark::DoNotOptimize(correction);
  }
}

// The three step-1 corrections together, as the displacement routine calls them.
void bm_step1(benchmark::State& state) {
  const instant_inputs& in = instant();
  double diurnal[3], semidiurnal[3], latitude[3];
  for (auto _ : state) {
    st1idiu_(in.station, in.sun, in.moon, &in.sun_factor, &in.moon_factor, diurnal);
    st1isem_(in.station, in.sun, in.moon, &in.sun_factor, &in.moon_factor, semidiurnal);
    st1l1_(in.station, in.sun, in.moon, &in.sun_factor, &in.moon_factor, latitude);
    benchmark::DoNotOptimize(diurnal);
    benchmark::DoNotOptimize(semidiurnal);
    benchmark::DoNotOptimize(latitude);
  }
}

void bm_civmjd(benchmark::State& state) {
  int32_t mjd;
  double fraction;
  for (auto _ : state) {
    civmjd_(&year, &month, &day, &hour, &minute, &second, &mjd, &fraction);
    benchmark::DoNotOptimize(mjd);
    benchmark::DoNotOptimize(fraction);
  }
}

void bm_mjdciv(benchmark::State& state) {
  const instant_inputs& in = instant();
  int32_t y, mo, d, h, mi;
  double s;
  for (auto _ : state) {
    mjdciv_(&in.mjd_day, &in.day_fraction, &y, &mo, &d, &h, &mi, &s);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(s);
  }
}

void bm_civjts(benchmark::State& state) {
  setjd0_(&year, &month, &day);
  double offset;
  for (auto _ : state) {
    civjts_(&year, &month, &day, &hour, &minute, &second, &offset);
    benchmark::DoNotOptimize(offset);
  }
}

void bm_jtsciv(benchmark::State& state) {
  setjd0_(&year, &month, &day);
  const double offset = hour * 3600.0 + minute * 60.0 + second;
  int32_t y, mo, d, h, mi;
  double s;
  for (auto _ : state) {
    jtsciv_(&offset, &y, &mo, &d, &h, &mi, &s);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(s);
  }
}

// ---- batches ----------------------------------------------------------------------------

// The workloads of the batch kernels, one thread unless named otherwise, through the
// instruction set that ORVADEL_ISA names (scalar, sse2, avx2) or else the fastest one.
namespace batch = orvadel::batch;

batch::isa bench_isa() {
  static const batch::isa which = [] {
    const auto named = batch::isa_named(std::getenv("ORVADEL_ISA"));
    return named && batch::isa_available(*named) ? *named : batch::best_isa();
  }();
  return which;
}

int32_t day_number() { return instant().mjd_day; }

constexpr std::size_t grid_points = 1000000;
constexpr std::size_t stack_points = 100000, stack_instants = 32;
constexpr std::size_t series_instants = 86400;
constexpr std::size_t track_pairs = 1000000;
constexpr std::size_t loop_elements = 4096;

struct point_list {
  std::vector<double> lat, lon, h;
  batch::points_view view() const {
    return {batch::point_kind::geodetic, lat.data(), lon.data(), h.data()};
  }
};

// n points spread over the globe: latitudes and longitudes on a grid of about sqrt(n)
// rows, heights of a few hundred metres.
point_list globe_points(std::size_t n) {
  point_list p;
  const std::size_t rows = static_cast<std::size_t>(std::sqrt(static_cast<double>(n))) + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = i % rows, c = i / rows;
    p.lat.push_back(-89.5 + 179.0 * (static_cast<double>(r) + 0.5) / static_cast<double>(rows));
    p.lon.push_back(-180.0 + 360.0 * (static_cast<double>(c) + 0.5) / static_cast<double>(rows));
    p.h.push_back(static_cast<double>(i % 1000));
  }
  return p;
}

// count instants from 0h GPS of the benchmark's day, step_s apart (15 leap seconds).
std::vector<batch::instant_input> spaced_instants(std::size_t count, double step_s) {
  std::vector<batch::instant_input> t;
  for (std::size_t k = 0; k < count; ++k) {
    const double s = step_s * static_cast<double>(k);
    const double days = std::floor(s / 86400.0);
    t.push_back(
        batch::gps_instant(day_number() + static_cast<int32_t>(days), s - 86400.0 * days, 15.0));
  }
  return t;
}

const point_list& grid_list() {
  static const point_list p = globe_points(grid_points);
  return p;
}

// Point k of the track at instant k: a ground track sweeping latitudes and longitudes,
// one second apart.
const point_list& track_list() {
  static const point_list p = [] {
    point_list q;
    for (std::size_t k = 0; k < track_pairs; ++k) {
      const double x = static_cast<double>(k);
      q.lat.push_back(80.0 * std::sin(x * 1e-3));
      q.lon.push_back(std::fmod(x * 0.06, 360.0) - 180.0);
      q.h.push_back(0.0);
    }
    return q;
  }();
  return p;
}

const std::vector<batch::instant_input>& track_instants() {
  static const auto t = spaced_instants(track_pairs, 1.0);
  return t;
}

unsigned bench_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : (cores < 8 ? cores : 8);
}

// ---- through the engine (liborvadel-engine): the workloads of the targets ----

// GPS instants from the benchmark's day: count of them, step_s apart from start_s.
orvadel_instants engine_instants(std::size_t count, double start_s, double step_s) {
  orvadel_instants t{};
  t.count = count;
  t.start_mjd = day_number();
  t.start_seconds = start_s;
  t.step_seconds = step_s;
  return t;
}

orvadel_points engine_points(const point_list& p) {
  return {p.lat.size(), p.lat.data(), p.lon.data(), p.h.data()};
}

orvadel_options engine_options(unsigned threads) {
  static orvadel_leap_table* table = [] {
    orvadel_leap_table* t = nullptr;
    if (orvadel_leap_table_builtin(&t, nullptr) != ORVADEL_OK) std::abort();
    return t;
  }();
  orvadel_options o;
  orvadel_options_init(&o);
  o.threads = static_cast<int>(threads);
  o.leap_table = table;
  return o;
}

void run_engine(benchmark::State& state, const orvadel_points& p, const orvadel_instants& t,
                bool pairs, unsigned threads) {
  const orvadel_options o = engine_options(threads);
  std::vector<double> out(3 * (pairs ? p.count : p.count * t.count));
  for (auto _ : state) {
    const orvadel_status st =
        pairs ? orvadel_tide_pairwise(&o, &p, &t, out.data(), out.size(), nullptr)
              : orvadel_tide_outer(&o, &p, &t, out.data(), out.size(), nullptr);
    if (st != ORVADEL_OK) {
      state.SkipWithError("the engine refused the call");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

const double instant_seconds = 3600.0 * hour + 60.0 * minute + second;

void bm_grid(benchmark::State& state) {
  run_engine(state, engine_points(grid_list()), engine_instants(1, instant_seconds, 0.0), false, 1);
}
void bm_grid_threads(benchmark::State& state) {
  run_engine(state, engine_points(grid_list()), engine_instants(1, instant_seconds, 0.0), false,
             bench_threads());
}
void bm_stack(benchmark::State& state) {
  static const point_list p = globe_points(stack_points);
  run_engine(state, engine_points(p), engine_instants(stack_instants, 0.0, 3600.0), false, 1);
}
void bm_series(benchmark::State& state) {
  static const point_list p = [] {
    point_list q;
    q.lat.push_back(station_lat_deg);
    q.lon.push_back(station_lon_deg);
    q.h.push_back(0.0);
    return q;
  }();
  run_engine(state, engine_points(p), engine_instants(series_instants, 0.0, 1.0), false, 1);
}
void bm_track(benchmark::State& state) {
  run_engine(state, engine_points(track_list()), engine_instants(track_pairs, 0.0, 1.0), true, 1);
}

// ---- ocean tide loading ----

// A BLQ text of n stations: the published block of Onsala with its numbers varied.
std::string blq_text(std::size_t n) {
  std::string t = "$$ Ocean loading displacement\n$$\n";
  char line[160];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "  ST%04zu\n$$ Station %04zu,  lon/lat: %9.4f %9.4f %7.2f\n",
                  i, i, -180.0 + 0.9 * i, -80.0 + 0.4 * i, 10.0);
    t += line;
    for (int row = 0; row < 6; ++row) {
      for (int c = 0; c < 11; ++c) {
        if (row < 3)
          std::snprintf(line, sizeof line, " %.5f", 0.00001 * ((i * 7 + row * 11 + c * 3) % 400));
        else
          std::snprintf(line, sizeof line, " %6.1f", -179.0 + (i * 13 + row * 7 + c * 31) % 359);
        t += line;
      }
      t += "\n";
    }
  }
  return t + "$$ END TABLE\n";
}

// The coefficients of the first n stations of blq_text(n).
const std::vector<double>& ocean_coefficients(std::size_t n) {
  static std::map<std::size_t, std::vector<double>> made;
  std::vector<double>& c = made[n];
  if (c.empty()) {
    const std::string t = blq_text(n);
    orvadel_blq* blq = nullptr;
    if (orvadel_blq_parse(t.data(), t.size(), &blq, nullptr) != ORVADEL_OK) std::abort();
    c.resize(66 * n);
    for (std::size_t i = 0; i < n; ++i)
      orvadel_blq_station(blq, i, nullptr, &c[66 * i], nullptr, nullptr);
    orvadel_blq_free(blq);
  }
  return c;
}

void run_ocean(benchmark::State& state, const point_list& p, std::size_t instants) {
  const orvadel_options o = engine_options(1);
  const orvadel_points pts = engine_points(p);
  const orvadel_instants t = engine_instants(instants, 0.0, 30.0);
  const std::vector<double>& c = ocean_coefficients(pts.count);
  std::vector<double> out(3 * pts.count * instants);
  const orvadel_output where = {sizeof(orvadel_output),
                                out.data(),
                                out.size() * sizeof(double),
                                0,
                                8,
                                24,
                                static_cast<std::ptrdiff_t>(24 * instants)};
  for (auto _ : state) {
    if (orvadel_ocean_loading_outer_into(&o, &pts, c.data(), &t, &where, nullptr) != ORVADEL_OK)
      std::abort();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

constexpr std::size_t ocean_network_stations = 1000, ocean_instants = 2880;
void bm_ocean_network(benchmark::State& state) {
  static const point_list p = globe_points(ocean_network_stations);
  run_ocean(state, p, ocean_instants);
}
void bm_ocean_series(benchmark::State& state) {
  static const point_list p = globe_points(1);
  run_ocean(state, p, ocean_instants);
}
constexpr std::size_t blq_parse_stations = 400;
void bm_blq_parse(benchmark::State& state) {
  static const std::string t = blq_text(blq_parse_stations);
  for (auto _ : state) {
    orvadel_blq* blq = nullptr;
    if (orvadel_blq_parse(t.data(), t.size(), &blq, nullptr) != ORVADEL_OK) std::abort();
    orvadel_blq_free(blq);
  }
}

// ---- Earth orientation and the pole tide ----

// A file in the EOP 14 C04 layout of eop_days days from 1972-01-01, written once: smooth
// polar motion and UT1 - TAI, UT1 - UTC stepping with the built-in leap seconds.
constexpr std::size_t eop_days = 23000;
const std::string& eop_file() {
  static const std::string path = [] {
    std::vector<int32_t> mjd(eop_days);
    std::vector<double> seconds(eop_days, 0.0), gps_utc(eop_days);
    for (std::size_t k = 0; k < eop_days; ++k) mjd[k] = 41317 + static_cast<int32_t>(k);
    orvadel_options o = engine_options(1);
    o.scale = ORVADEL_SCALE_UTC;
    const orvadel_instants days{eop_days, mjd.data(), seconds.data(), 0, 0.0, 0.0};
    if (orvadel_gps_minus_utc(&o, &days, gps_utc.data(), eop_days, nullptr) != ORVADEL_OK)
      std::abort();
    const std::string name = "/tmp/orvadel-bench-eopc04-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr) std::abort();
    std::fprintf(f, "  EOP (IERS) 14 C04 TIME SERIES (made for the benchmark)\n\n");
    for (std::size_t k = 0; k < eop_days; ++k) {
      int32_t y = 0, m = 0, d = 0;
      orvadel_date_of_mjd(mjd[k], &y, &m, &d, nullptr);
      const double t = static_cast<double>(k);
      const double x = 0.04 + 0.2 * std::cos(t * 0.0145), yp = 0.35 + 0.2 * std::sin(t * 0.0145);
      const double ut1_tai = -10.0 - 0.0015 * t;
      std::fprintf(f,
                   "%4d%4d%4d%7d%11.6f%11.6f%12.7f%12.7f%11.6f%11.6f%11.6f%11.6f%11.7f%11.7f"
                   "%12.6f%12.6f\n",
                   y, m, d, mjd[k], x, yp, ut1_tai + gps_utc[k] + 19.0, 0.0015, 0.0, 0.0, 3e-5,
                   3e-5, 1e-5, 1e-5, 4e-5, 4e-5);
    }
    std::fclose(f);
    static const struct remover {
      std::string file;
      ~remover() { ::unlink(file.c_str()); }
    } removed_at_exit{name};
    return name;
  }();
  return path;
}

const orvadel_eop_table* bench_eop() {
  static orvadel_eop_table* t = [] {
    orvadel_eop_table* table = nullptr;
    if (orvadel_eop_table_load(eop_file().c_str(), nullptr, &table, nullptr) != ORVADEL_OK)
      std::abort();
    return table;
  }();
  return t;
}

void bm_eop_read_c04(benchmark::State& state) {
  const std::string& path = eop_file();
  for (auto _ : state) {
    orvadel_eop_table* t = nullptr;
    if (orvadel_eop_table_load(path.c_str(), nullptr, &t, nullptr) != ORVADEL_OK) {
      state.SkipWithError("the file was refused");
      break;
    }
    orvadel_eop_table_free(t);
  }
}

// The pole tide alone, or with the solid tide, in the grid and the stack of the solid tide.
void run_pole(benchmark::State& state, const orvadel_points& p, const orvadel_instants& t,
              int components = ORVADEL_COMPONENT_POLE) {
  orvadel_options_v2 o;
  orvadel_options_v2_init(&o);
  const orvadel_options base = engine_options(1);
  o.base.threads = base.threads;
  o.base.leap_table = base.leap_table;
  o.components = components;
  o.eop = bench_eop();
  std::vector<double> out(3 * p.count * t.count);
  for (auto _ : state) {
    if (orvadel_tide_outer(&o.base, &p, &t, out.data(), out.size(), nullptr) != ORVADEL_OK) {
      state.SkipWithError("the engine refused the call");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
void bm_pole_grid(benchmark::State& state);
void bm_pole_stack(benchmark::State& state);
void bm_solid_pole_grid(benchmark::State& state);
void bm_solid_pole_stack(benchmark::State& state);

// ---- instants scattered over decades against instants close together ----

// Explicit GPS instants for the engine.
struct explicit_instants {
  std::vector<int32_t> mjd;
  std::vector<double> seconds;
  orvadel_instants view() const {
    orvadel_instants t{};
    t.count = mjd.size();
    t.mjd = mjd.data();
    t.seconds = seconds.data();
    return t;
  }
};

// count instants drawn from 1972-01-02 to 2099-12-31 at any time of day (a fixed
// sequence of a linear congruential generator), nearly each in a quarter of a day of
// its own.
explicit_instants decades_instants(std::size_t count) {
  explicit_instants t;
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  const auto next = [&x] {
    x = x * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(x >> 11) * 0x1p-53;  // in [0, 1)
  };
  constexpr int32_t first = 41318, last = 88068;
  for (std::size_t k = 0; k < count; ++k) {
    t.mjd.push_back(first + static_cast<int32_t>(next() * (last - first + 1)));
    t.seconds.push_back(next() * 86400.0);
  }
  return t;
}

// count instants a minute apart from 0h GPS of the benchmark's day.
explicit_instants minute_instants(std::size_t count) {
  explicit_instants t;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t minutes = k % 1440;
    t.mjd.push_back(day_number() + static_cast<int32_t>(k / 1440));
    t.seconds.push_back(60.0 * static_cast<double>(minutes));
  }
  return t;
}

constexpr std::size_t spread_stack_points = 2000;
constexpr std::size_t scattered_track_pairs = 100000;

const point_list& spread_stack_list() {
  static const point_list p = globe_points(spread_stack_points);
  return p;
}

// 2000 points at state.range(0) instants, scattered over decades or a minute apart.
void bm_pole_grid(benchmark::State& state) {
  run_pole(state, engine_points(grid_list()), engine_instants(1, instant_seconds, 0.0));
}
void bm_pole_stack(benchmark::State& state) {
  static const point_list p = globe_points(stack_points);
  run_pole(state, engine_points(p), engine_instants(stack_instants, 0.0, 3600.0));
}
// Both components, against the solid tide alone of grid and stack.
constexpr int solid_and_pole = ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_POLE;
void bm_solid_pole_grid(benchmark::State& state) {
  run_pole(state, engine_points(grid_list()), engine_instants(1, instant_seconds, 0.0),
           solid_and_pole);
}
void bm_solid_pole_stack(benchmark::State& state) {
  static const point_list p = globe_points(stack_points);
  run_pole(state, engine_points(p), engine_instants(stack_instants, 0.0, 3600.0), solid_and_pole);
}

void bm_stack_scattered(benchmark::State& state) {
  const explicit_instants t = decades_instants(static_cast<std::size_t>(state.range(0)));
  run_engine(state, engine_points(spread_stack_list()), t.view(), false, 1);
}
void bm_stack_clustered(benchmark::State& state) {
  const explicit_instants t = minute_instants(static_cast<std::size_t>(state.range(0)));
  run_engine(state, engine_points(spread_stack_list()), t.view(), false, 1);
}

// The same on the benchmark's threads.
void bm_stack_scattered_threads(benchmark::State& state) {
  const explicit_instants t = decades_instants(static_cast<std::size_t>(state.range(0)));
  run_engine(state, engine_points(spread_stack_list()), t.view(), false, bench_threads());
}
void bm_stack_clustered_threads(benchmark::State& state) {
  const explicit_instants t = minute_instants(static_cast<std::size_t>(state.range(0)));
  run_engine(state, engine_points(spread_stack_list()), t.view(), false, bench_threads());
}

// The track's first points, each at an instant of its own scattered over decades.
void bm_track_scattered(benchmark::State& state) {
  static const point_list p = [] {
    const point_list& all = track_list();
    point_list q;
    q.lat.assign(all.lat.begin(), all.lat.begin() + scattered_track_pairs);
    q.lon.assign(all.lon.begin(), all.lon.begin() + scattered_track_pairs);
    q.h.assign(all.h.begin(), all.h.begin() + scattered_track_pairs);
    return q;
  }();
  static const explicit_instants t = decades_instants(scattered_track_pairs);
  run_engine(state, engine_points(p), t.view(), true, 1);
}

// One span of the slowly varying terms in the benchmark's lanes, as each instant in a
// quarter of a day of its own needs it.
void bm_make_span(benchmark::State& state) {
  batch::span_terms span;
  std::int32_t mjd = 41318;
  for (auto _ : state) {
    batch::make_span(bench_isa(), mjd, 1, span);
    benchmark::DoNotOptimize(span);
    mjd = mjd == 88068 ? 41318 : mjd + 1;
  }
}

// ---- calls of one element, and the workloads on 1, 2, 4, 8 and all cores ----

// One point at one instant through the engine with the default options (all cores
// allowed), the station and instant of detide_: the fixed cost of a call.  pair: as a
// pair (point 0 at instant 0) rather than an outer call; new_span: at a new quarter of
// a day each call (six hours later each time), so that the call forms the span of its
// instant's terms, which the other calls find kept.
void run_engine_one(benchmark::State& state, bool pair, bool new_span) {
  const double lat = station_lat_deg, lon = station_lon_deg, h = 0.0;
  const orvadel_points p{1, &lat, &lon, &h};
  orvadel_instants t = engine_instants(1, instant_seconds, 0.0);
  const orvadel_options o = engine_options(0);
  double out[3];
  for (auto _ : state) {
    if (new_span) {
      t.start_mjd = t.start_mjd + (t.start_seconds >= 64800.0 ? 1 : 0);
      t.start_seconds = std::fmod(t.start_seconds + 21600.0, 86400.0);
      if (t.start_mjd > 88000) t.start_mjd = day_number();
    }
    const orvadel_status status = pair ? orvadel_tide_pairwise(&o, &p, &t, out, 3, nullptr)
                                       : orvadel_tide_outer(&o, &p, &t, out, 3, nullptr);
    if (status != ORVADEL_OK) {
      state.SkipWithError("the engine refused the call");
      break;
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
void bm_engine_one(benchmark::State& state) { run_engine_one(state, false, false); }
void bm_engine_one_new_span(benchmark::State& state) { run_engine_one(state, false, true); }
void bm_engine_one_pair(benchmark::State& state) { run_engine_one(state, true, false); }

// The workloads on state.range(0) threads, on the wall clock, the outputs reused.
const point_list& stack_list() {
  static const point_list p = globe_points(stack_points);
  return p;
}
const point_list& station_list() {
  static const point_list p = [] {
    point_list q;
    q.lat.push_back(station_lat_deg);
    q.lon.push_back(station_lon_deg);
    q.h.push_back(0.0);
    return q;
  }();
  return p;
}
unsigned threads_of(const benchmark::State& state) { return static_cast<unsigned>(state.range(0)); }
void bm_grid_on(benchmark::State& state) {
  run_engine(state, engine_points(grid_list()), engine_instants(1, instant_seconds, 0.0), false,
             threads_of(state));
}
void bm_stack_on(benchmark::State& state) {
  run_engine(state, engine_points(stack_list()), engine_instants(stack_instants, 0.0, 3600.0),
             false, threads_of(state));
}
void bm_series_on(benchmark::State& state) {
  run_engine(state, engine_points(station_list()), engine_instants(series_instants, 0.0, 1.0),
             false, threads_of(state));
}
void bm_track_on(benchmark::State& state) {
  run_engine(state, engine_points(track_list()), engine_instants(track_pairs, 0.0, 1.0), true,
             threads_of(state));
}

// The track with its instants as explicit UTC day numbers and seconds: each instant is
// checked and converted from UTC.
void bm_track_utc_on(benchmark::State& state) {
  static const auto days_and_seconds = [] {
    std::pair<std::vector<int32_t>, std::vector<double>> d;
    for (std::size_t k = 0; k < track_pairs; ++k) {
      const double s = static_cast<double>(k);
      const double whole = std::floor(s / 86400.0);
      d.first.push_back(day_number() + static_cast<int32_t>(whole));
      d.second.push_back(s - 86400.0 * whole);
    }
    return d;
  }();
  orvadel_instants t{};
  t.count = track_pairs;
  t.mjd = days_and_seconds.first.data();
  t.seconds = days_and_seconds.second.data();
  const orvadel_points p = engine_points(track_list());
  orvadel_options o = engine_options(threads_of(state));
  o.scale = ORVADEL_SCALE_UTC;
  std::vector<double> out(3 * p.count);
  for (auto _ : state) {
    if (orvadel_tide_pairwise(&o, &p, &t, out.data(), out.size(), nullptr) != ORVADEL_OK) {
      state.SkipWithError("the engine refused the call");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// 1, 2, 4, 8 threads and all cores (when more than 8), in increasing order.
std::vector<unsigned> thread_counts() {
  std::vector<unsigned> n = {1, 2, 4, 8};
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores > 8) n.push_back(cores);
  return n;
}

// ---- the batch kernels of the core alone, for the engine's share of the time ----

void bm_kernel_grid(benchmark::State& state) {
  const batch::points_view view = grid_list().view();
  const batch::instant_input t = batch::gps_instant(day_number(), instant_seconds, 15.0);
  std::vector<double> out(3 * grid_points);
  for (auto _ : state) {
    batch::tide_outer(bench_isa(), view, 0, grid_points, &t, 1, batch::tide_options{}, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void bm_kernel_series(benchmark::State& state) {
  const double lat = station_lat_deg, lon = station_lon_deg;
  const batch::points_view view{batch::point_kind::geodetic, &lat, &lon, nullptr};
  static const auto t = spaced_instants(series_instants, 1.0);
  std::vector<double> out(3 * series_instants);
  for (auto _ : state) {
    batch::tide_outer(bench_isa(), view, 0, 1, t.data(), t.size(), batch::tide_options{},
                      out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void bm_kernel_track(benchmark::State& state) {
  const point_list& p = track_list();
  const auto& t = track_instants();
  std::vector<double> out(3 * track_pairs);
  for (auto _ : state) {
    batch::tide_pairwise(bench_isa(), p.view(), t.data(), 0, track_pairs, batch::tide_options{},
                         out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// The plain way through the exported routines, element by element: the Sun, the Moon,
// detide_ and rge_ at each (point, instant) of the track's first elements, each
// station's position formed once beforehand.
void bm_detide_loop(benchmark::State& state) {
  const point_list& p = track_list();
  const auto& t = track_instants();
  std::vector<double> lat(loop_elements), lon(loop_elements), xyz(3 * loop_elements);
  for (std::size_t k = 0; k < loop_elements; ++k) {
    lat[k] = p.lat[k] / deg_per_rad;
    lon[k] = p.lon[k] / deg_per_rad;
    const double h = 0.0;
    geoxyz_(&lat[k], &lon[k], &h, &xyz[3 * k], &xyz[3 * k + 1], &xyz[3 * k + 2]);
  }
  setjd0_(&year, &month, &day);
  std::vector<double> out(3 * loop_elements);
  for (auto _ : state) {
    for (std::size_t k = 0; k < loop_elements; ++k) {
      double sun[3], moon[3], d[3];
      sunxyz_(&t[k].mjd_day, &t[k].day_fraction, sun);
      moonxyz_(&t[k].mjd_day, &t[k].day_fraction, moon);
      detide_(&xyz[3 * k], &t[k].mjd_day, &t[k].day_fraction, sun, moon, d);
      rge_(&lat[k], &lon[k], &out[3 * k], &out[3 * k + 1], &out[3 * k + 2], &d[0], &d[1], &d[2]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void register_benchmarks() {
  // Each target next to its floor, so that the two are measured close together.
  benchmark::RegisterBenchmark("calctide_", bm_calctide)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("floor_series", bm_floor_series)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("detide_", bm_detide)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("floor_instant", bm_floor_instant)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("sunxyz_", bm_sunxyz);
  benchmark::RegisterBenchmark("moonxyz_", bm_moonxyz);
  benchmark::RegisterBenchmark("getghar_", bm_getghar);
  benchmark::RegisterBenchmark("step2diu_", bm_step2diu);
  benchmark::RegisterBenchmark("step2lon_", bm_step2lon);
  benchmark::RegisterBenchmark("st1idiu_+st1isem_+st1l1_", bm_step1);
  benchmark::RegisterBenchmark("civmjd_", bm_civmjd);
  benchmark::RegisterBenchmark("mjdciv_", bm_mjdciv);
  benchmark::RegisterBenchmark("civjts_", bm_civjts);
  benchmark::RegisterBenchmark("jtsciv_", bm_jtsciv);
  // The batch workloads, each next to the floors above in the interleaving.
  benchmark::RegisterBenchmark("grid", bm_grid)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("grid_threads", bm_grid_threads)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("stack", bm_stack)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pole_grid", bm_pole_grid)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pole_stack", bm_pole_stack)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("solid_pole_grid", bm_solid_pole_grid)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("solid_pole_stack", bm_solid_pole_stack)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("eop_read_c04", bm_eop_read_c04)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("series", bm_series)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("track", bm_track)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("kernel_grid", bm_kernel_grid)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("kernel_series", bm_kernel_series)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("kernel_track", bm_kernel_track)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("detide_loop", bm_detide_loop)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("ocean_network", bm_ocean_network)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ocean_series", bm_ocean_series)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("blq_parse", bm_blq_parse)->Unit(benchmark::kMillisecond);
  // Instants scattered over decades beside instants close together: a stack around the
  // size of the instants' cache, a track, and the span each scattered instant forms.
  for (const auto& [name, fn] : {std::pair{"stack_scattered", bm_stack_scattered},
                                 std::pair{"stack_clustered", bm_stack_clustered}}) {
    benchmark::RegisterBenchmark(name, fn)->Arg(1024)->Arg(1025)->Arg(4096)->Unit(
        benchmark::kMillisecond);
  }
  for (const auto& [name, fn] :
       {std::pair{"stack_scattered_threads", bm_stack_scattered_threads},
        std::pair{"stack_clustered_threads", bm_stack_clustered_threads}}) {
    benchmark::RegisterBenchmark(name, fn)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("track_scattered", bm_track_scattered)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("make_span", bm_make_span)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("engine_one", bm_engine_one)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("engine_one_new_span", bm_engine_one_new_span)
      ->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("engine_one_pair", bm_engine_one_pair)->Unit(benchmark::kNanosecond);
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
  } scaled[] = {{"grid_on", bm_grid_on},
                {"stack_on", bm_stack_on},
                {"series_on", bm_series_on},
                {"track_on", bm_track_on},
                {"track_utc_on", bm_track_utc_on}};
  for (const auto& w : scaled) {
    auto* b = benchmark::RegisterBenchmark(w.name, w.run);
    for (unsigned n : thread_counts()) b->Arg(n);
    // The fastest repetition too: on a machine that others load, the run least
    // disturbed by them.
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
          return *std::min_element(v.begin(), v.end());
        });
  }
}

// ---- the summary of the targets -------------------------------------------------------

// The console output as usual, and at the end the two targets as ratios of medians.
// A run without repetitions has no median; its single measurement stands in.
class target_reporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The function's name, with its argument when it has one ("grid_on/4").
      const std::string name =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      const double cpu_seconds =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const double real_seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") {
          medians_[name] = cpu_seconds;
          real_medians_[name] = real_seconds;
        } else if (run.aggregate_name == "min") {
          real_minima_[name] = real_seconds;
        }
      } else if (run.repetitions <= 1) {
        singles_[name] = cpu_seconds;
        real_singles_[name] = real_seconds;
      }
    }
  }

  void Finalize() override {
    benchmark::ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fflush(out);
    const bool medians = !medians_.empty();
    std::fprintf(out, "\nTargets (%s, CPU time; reported, not enforced):\n",
                 medians ? "medians of the repetitions" : "single runs, no repetitions");
    print_ratio(out, "calctide_", "floor_series", 1.5, 1e-6, "us");
    print_ratio(out, "detide_", "floor_instant", 2.0, 1e-9, "ns");
    print_batches(out);
    print_ocean(out);
    print_calls(out);
    std::fflush(out);
  }

 private:
  bool find(const std::string& name, double& seconds) const {
    const auto& source = medians_.empty() ? singles_ : medians_;
    const auto it = source.find(name);
    if (it == source.end()) return false;
    seconds = it->second;
    return true;
  }

  void print_ratio(std::FILE* out, const char* target, const char* floor, double limit,
                   double unit_seconds, const char* unit) const {
    double t = 0.0, f = 0.0;
    const bool have_t = find(target, t), have_f = find(floor, f);
    if (have_t) std::fprintf(out, "  %-14s %12.3f %s\n", target, t / unit_seconds, unit);
    if (have_f) std::fprintf(out, "  %-14s %12.3f %s\n", floor, f / unit_seconds, unit);
    if (have_t && have_f && f > 0.0)
      std::fprintf(out, "  %-14s %12.3f    (target <= %.1f)\n", "ratio", t / f, limit);
    else
      std::fprintf(out, "  %s / %s: not measured in this run\n", target, floor);
  }

  bool find_real(const std::string& name, double& seconds) const {
    const auto& source = real_medians_.empty() ? real_singles_ : real_medians_;
    const auto it = source.find(name);
    if (it == source.end()) return false;
    seconds = it->second;
    return true;
  }

  // Per element (point-instant) of each workload: the time, its ratio to its floor and
  // the speed-up over the plain loop of sunxyz_, moonxyz_, detide_ and rge_; then the
  // speed-up of the grid on several threads (wall-clock time of both).
  void print_batches(std::FILE* out) const {
    double fi = 0.0, fs = 0.0, loop = 0.0;
    const bool have_fi = find("floor_instant", fi), have_fs = find("floor_series", fs);
    const bool have_loop = find("detide_loop", loop);
    loop /= static_cast<double>(loop_elements);
    std::fprintf(out, "\nThe engine's calls (%s lanes, one thread; per element, point-instant):\n",
                 batch::isa_name(bench_isa()));
    if (have_loop) std::fprintf(out, "  %-14s %12.3f ns\n", "detide_ loop", loop / 1e-9);
    struct workload {
      const char* name;
      double elements;
      bool per_series_sample;  // the floor is floor_series / 1441, else floor_instant
      double limit;
      const char* kernel;  // the same work through the core's kernels alone
    };
    const workload rows[] = {
        {"grid", static_cast<double>(grid_points), false, 0.4, "kernel_grid"},
        {"stack", static_cast<double>(stack_points * stack_instants), false, 0.15, nullptr},
        {"series", static_cast<double>(series_instants), true, 0.4, "kernel_series"},
        {"track", static_cast<double>(track_pairs), false, 1.0, "kernel_track"},
    };
    for (const workload& w : rows) {
      double t = 0.0;
      // The grid is timed on the wall clock, as its threaded twin.
      const bool have = std::string(w.name) == "grid" ? find_real(w.name, t) : find(w.name, t);
      if (!have) {
        std::fprintf(out, "  %-14s not measured in this run\n", w.name);
        continue;
      }
      const double per = t / w.elements;
      const double floor = w.per_series_sample ? fs / samples : fi;
      const bool have_floor = w.per_series_sample ? have_fs : have_fi;
      std::fprintf(out, "  %-14s %12.3f ns", w.name, per / 1e-9);
      if (have_floor && floor > 0.0)
        std::fprintf(out, "   ratio %6.3f to %s (target <= %.2f)", per / floor,
                     w.per_series_sample ? "floor_series/1441" : "floor_instant", w.limit);
      if (have_loop && per > 0.0) std::fprintf(out, "   x%.1f over the detide_ loop", loop / per);
      double k = 0.0;
      if (w.kernel != nullptr && find(w.kernel, k))
        std::fprintf(out, "   (kernels alone %.3f ns)", k / w.elements / 1e-9);
      std::fprintf(out, "\n");
    }
    print_scattered(out, have_fi, fi);
    print_pole(out, have_fi, fi);
    double one = 0.0, many = 0.0;
    const unsigned threads = bench_threads();
    if (find_real("grid", one) && find_real("grid_threads", many) && many > 0.0)
      std::fprintf(out, "  %-14s %12.3f    speed-up on %u threads (target >= %.1f)\n",
                   "grid_threads", one / many, threads, 0.7 * threads);
    else
      std::fprintf(out, "  grid_threads: not measured in this run\n");
  }

  // The pole tide per element against floor_instant, and the reading of a C04 file of
  // eop_days days.
  void print_pole(std::FILE* out, bool have_fi, double fi) const {
    const struct {
      const char* name;
      double elements;
    } rows[] = {{"pole_grid", static_cast<double>(grid_points)},
                {"pole_stack", static_cast<double>(stack_points * stack_instants)}};
    for (const auto& w : rows) {
      double t = 0.0;
      if (!find(w.name, t)) {
        std::fprintf(out, "  %s: not measured in this run\n", w.name);
        continue;
      }
      std::fprintf(out, "  %-14s %12.3f ns", w.name, t / w.elements / 1e-9);
      if (have_fi && fi > 0.0)
        std::fprintf(out, "   ratio %6.3f to floor_instant (target <= 0.20)", t / w.elements / fi);
      std::fprintf(out, "\n");
    }
    // The pole tide's extra cost beside the solid tide: both components less the solid tide
    // alone (CPU time, one thread, the same points and instants).
    const struct {
      const char *both, *solid, *shown;
      double elements;
    } extra[] = {{"solid_pole_grid", "grid", "+pole_grid", static_cast<double>(grid_points)},
                 {"solid_pole_stack", "stack", "+pole_stack",
                  static_cast<double>(stack_points * stack_instants)}};
    for (const auto& w : extra) {
      double both = 0.0, solid = 0.0;
      if (!find(w.both, both) || !find(w.solid, solid)) {
        std::fprintf(out, "  %s: not measured in this run\n", w.shown);
        continue;
      }
      const double per = (both - solid) / w.elements;
      std::fprintf(out, "  %-14s %12.3f ns", w.shown, per / 1e-9);
      if (have_fi && fi > 0.0)
        std::fprintf(out, "   ratio %6.3f to floor_instant (target <= 0.20; %s less %s)", per / fi,
                     w.both, w.solid);
      std::fprintf(out, "\n");
    }
    double r = 0.0;
    if (find("eop_read_c04", r))
      std::fprintf(out, "  %-14s %12.3f ms   a C04 file of %zu days (target < 50 ms)\n",
                   "eop_read_c04", r / 1e-3, eop_days);
    else
      std::fprintf(out, "  eop_read_c04: not measured in this run\n");
  }

  // Instants scattered over decades: each stack per element beside the same stack with
  // instants a minute apart, and the scattered track against floor_instant.
  void print_scattered(std::FILE* out, bool have_fi, double fi) const {
    for (const char* n : {"1024", "1025", "4096"}) {
      double s = 0.0, c = 0.0;
      const bool have_s = find(std::string("stack_scattered/") + n, s);
      const bool have_c = find(std::string("stack_clustered/") + n, c);
      if (!have_s || !have_c || c <= 0.0) {
        std::fprintf(out, "  stack_scattered/%s: not measured in this run\n", n);
        continue;
      }
      const double elements = static_cast<double>(spread_stack_points) * std::atof(n);
      std::fprintf(out,
                   "  %-14s %12.3f ns   clustered %.3f ns   ratio %6.3f to clustered (target <= "
                   "1.50)\n",
                   (std::string("scattered/") + n).c_str(), s / elements / 1e-9,
                   c / elements / 1e-9, s / c);
    }
    double s = 0.0, c = 0.0;
    if (find_real("stack_scattered_threads/1024", s) &&
        find_real("stack_clustered_threads/1024", c) && c > 0.0) {
      const double elements = static_cast<double>(spread_stack_points) * 1024.0;
      std::fprintf(out,
                   "  %-14s %12.3f ns   clustered %.3f ns   ratio %6.3f to clustered on %u "
                   "threads (wall time)\n",
                   "threads/1024", s / elements / 1e-9, c / elements / 1e-9, s / c,
                   bench_threads());
    } else {
      std::fprintf(out, "  stack_scattered_threads/1024: not measured in this run\n");
    }
    double t = 0.0;
    if (find("track_scattered", t)) {
      const double per = t / static_cast<double>(scattered_track_pairs);
      std::fprintf(out, "  %-14s %12.3f ns", "track_scattered", per / 1e-9);
      if (have_fi && fi > 0.0)
        std::fprintf(out, "   ratio %6.3f to floor_instant (target <= 2.00)", per / fi);
      std::fprintf(out, "\n");
    } else {
      std::fprintf(out, "  track_scattered: not measured in this run\n");
    }
    double span = 0.0;
    if (find("make_span", span)) std::fprintf(out, "  %-14s %12.3f ns\n", "make_span", span / 1e-9);
  }

  // Ocean loading: per station-instant of a network and of one station's series against
  // floor_instant, and the parse of a BLQ file of 400 stations.
  void print_ocean(std::FILE* out) const {
    double fi = 0.0, t = 0.0;
    const bool have_fi = find("floor_instant", fi);
    std::fprintf(out, "\nOcean loading (one thread; per station-instant):\n");
    const struct {
      const char* name;
      double elements, limit;
    } rows[] = {{"ocean_network", double(ocean_network_stations) * ocean_instants, 4.0},
                {"ocean_series", double(ocean_instants), 10.0}};
    for (const auto& w : rows) {
      if (!find(w.name, t)) {
        std::fprintf(out, "  %s: not measured in this run\n", w.name);
        continue;
      }
      const double per = t / w.elements;
      std::fprintf(out, "  %-14s %12.3f ns", w.name, per / 1e-9);
      if (have_fi && fi > 0.0)
        std::fprintf(out, "   ratio %6.3f to floor_instant (target <= %.1f)", per / fi, w.limit);
      std::fprintf(out, "\n");
    }
    if (find("blq_parse", t))
      std::fprintf(out, "  %-14s %12.3f ms   for %zu stations (target < 20 ms)\n", "blq_parse",
                   t / 1e-3, blq_parse_stations);
    else
      std::fprintf(out, "  blq_parse: not measured in this run\n");
  }

  // A call of one element against detide_ alone, and each workload's speed-up on T
  // threads over one thread (wall-clock medians), T = min(8, cores) the target's.
  void print_calls(std::FILE* out) const {
    std::fprintf(out, "\nCalls of one element (default options), against detide_:\n");
    double d = 0.0;
    const bool have_d = find("detide_", d);
    for (const char* name : {"engine_one", "engine_one_new_span", "engine_one_pair"}) {
      double t = 0.0;
      if (!find(name, t)) {
        std::fprintf(out, "  %-19s not measured in this run\n", name);
        continue;
      }
      std::fprintf(out, "  %-19s %12.3f ns", name, t / 1e-9);
      const bool forms_span = std::string(name) == "engine_one_new_span";
      if (have_d && d > 0.0) {
        std::fprintf(out, "   ratio %7.2f to detide_ %s", t / d,
                     forms_span ? "(each call forms its span)" : "(target <= 3)");
      }
      std::fprintf(out, "\n");
    }
    const unsigned target_t = bench_threads();
    // A median more than 3 % above that of fewer threads counts as slower: the medians of
    // a loaded machine move by about that much.
    std::fprintf(out,
                 "\nSpeed-ups over one thread (wall clock: the medians of the repetitions, "
                 "then their fastest; T = %u):\n",
                 target_t);
    for (const char* w : {"grid_on", "stack_on", "series_on", "track_on", "track_utc_on"}) {
      print_speed_ups(out, w, w, "median", real_medians_.empty() ? real_singles_ : real_medians_);
      if (!real_minima_.empty()) print_speed_ups(out, w, "", "fastest", real_minima_);
    }
  }

  // A workload's speed-ups on each count of threads from times of one kind (medians of
  // the repetitions, or their fastest), against its target at T = min(8, cores).
  void print_speed_ups(std::FILE* out, const std::string& workload, const char* shown,
                       const char* kind, const std::map<std::string, double>& times) const {
    const unsigned target_t = bench_threads();
    const double share = workload == "series_on" ? 0.6 : 0.8;
    const auto at = [&](unsigned n, double& t) {
      const auto it = times.find(workload + "/" + std::to_string(n));
      if (it == times.end() || it->second <= 0.0) return false;
      t = it->second;
      return true;
    };
    double one = 0.0;
    if (!at(1, one)) {
      std::fprintf(out, "  %-12s not measured in this run\n", shown);
      return;
    }
    std::fprintf(out, "  %-12s %-7s 1 thread %9.3f ms;", shown, kind, one / 1e-3);
    double at_target = 0.0, previous = 0.0;
    bool never_slower = true;
    for (unsigned n : thread_counts()) {
      double t = 0.0;
      if (!at(n, t)) continue;
      std::fprintf(out, "  %u: x%.2f", n, one / t);
      if (n == target_t) at_target = one / t;
      if (previous > 0.0 && t > 1.03 * previous) never_slower = false;
      previous = t;
    }
    std::fprintf(out, "   (target x%.1f at %u: %s%s)\n", share * target_t, target_t,
                 at_target >= share * target_t ? "met" : "missed",
                 never_slower ? "" : "; slower with more threads somewhere");
  }
  std::map<std::string, double> medians_, singles_, real_medians_, real_singles_, real_minima_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_benchmarks();
  target_reporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
