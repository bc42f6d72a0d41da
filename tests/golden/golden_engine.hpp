// The engine's outputs for the golden dump: calls through include/orvadel/engine.h in
// every form it offers (a grid of points at one instant, in plain arrays and as a strided
// array; a stack of points at several instants; a long series at one point; a track,
// point i at instant i; instants explicit, evenly spaced by start and step, or as counts
// of a tick), on each time scale, in both frames, tide-free and mean-tide, for geodetic
// and Earth-fixed points, with the series ephemeris (whose slowly varying terms come
// from spans) and the precise one (whose terms are formed exactly), and the engine's Sun
// and Moon, GPS - UTC and sidereal angle.  Each call is a named entry of the dump, so
// that two builds (another kernel width, another compiler) are held to the same bits.
//
// The leap-second table is the built-in one, whatever the machine's list says, so that
// the dump depends on the build alone.  A NaN is written as one canonical NaN: the
// engine promises NaN in such an element, not which NaN.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "golden_cases.hpp"
#include "orvadel/engine.h"

namespace golden {

using engine_output = std::pair<std::string, std::function<std::vector<double>()>>;

namespace engine_calls {

inline const orvadel_leap_table* builtin_table() {
  static orvadel_leap_table* table = [] {
    orvadel_leap_table* t = nullptr;
    if (orvadel_leap_table_builtin(&t, nullptr) != ORVADEL_OK) {
      std::fprintf(stderr, "the engine gives no built-in leap-second table\n");
      std::exit(2);
    }
    return t;
  }();
  return table;
}

// A call that fails ends the program: a dump must not hold outputs never written.
inline void require(orvadel_status status, const orvadel_report& report, const char* what) {
  if (status != ORVADEL_OK) {
    std::fprintf(stderr, "%s: status %d: %s\n", what, static_cast<int>(status), report.message);
    std::exit(2);
  }
}

inline std::vector<double> canonical(std::vector<double> v) {
  for (double& x : v)
    if (x != x) x = std::numeric_limits<double>::quiet_NaN();
  return v;
}

struct point_set {
  std::vector<double> a, b, c;
  orvadel_points view() const { return {a.size(), a.data(), b.data(), c.data()}; }
};

// n geodetic points over the globe (longitudes beyond a turn either way, heights from
// below the sea to a mountain's), or the Earth-fixed points near them; the first is NaN
// when with_nan.
inline point_set points(std::size_t n, bool xyz, std::uint64_t seed, bool with_nan = false) {
  sequence s(seed);
  point_set p;
  for (std::size_t i = 0; i < n; ++i) {
    const double lat = s.uniform(-90.0, 90.0), lon = s.uniform(-400.0, 760.0),
                 h = s.uniform(-400.0, 5000.0);
    if (with_nan && i == 0) {
      p.a.push_back(std::numeric_limits<double>::quiet_NaN());
      p.b.push_back(lon);
      p.c.push_back(h);
    } else if (!xyz) {
      p.a.push_back(lat);
      p.b.push_back(lon);
      p.c.push_back(h);
    } else {
      const v3 x = s.point(s.uniform(6356000.0, 6380000.0));
      p.a.push_back(x[0]);
      p.b.push_back(x[1]);
      p.c.push_back(x[2]);
    }
  }
  return p;
}

struct instant_set {
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds;
  orvadel_instants view() const {
    orvadel_instants v{};
    v.count = mjd.size();
    v.mjd = mjd.data();
    v.seconds = seconds.data();
    return v;
  }
};

inline orvadel_instants evenly(std::size_t count, std::int32_t day, double start, double step) {
  orvadel_instants v{};
  v.count = count;
  v.start_mjd = day;
  v.start_seconds = start;
  v.step_seconds = step;
  return v;
}

// 1972-01-02 (the day before is partly before 1972 on the scales ahead of UTC) and
// 2099-12-31.
constexpr std::int32_t day_1972 = 41318, day_2099_end = 88068;

// n instants drawn from [first, last] (days) at any second of the day.
inline instant_set scattered(std::size_t n, std::int32_t first, std::int32_t last,
                             std::uint64_t seed) {
  sequence s(seed);
  instant_set t;
  for (std::size_t i = 0; i < n; ++i) {
    t.mjd.push_back(s.integer(first, last));
    t.seconds.push_back(s.uniform(0.0, 86400.0));
  }
  return t;
}

// Instants within 2016-12-31, the last two its end: on UTC 23:59:60.5 of its leap second
// and 24:00 (86401 s), on the other scales 23:59:59.5 and 24:00; the second one NaN when
// with_nan.
inline instant_set within_day(std::size_t n, std::uint64_t seed, bool utc, bool with_nan = false) {
  instant_set t = scattered(n, 57753, 57753, seed);
  if (n >= 3) {
    t.seconds[n - 2] = utc ? 86400.5 : 86399.5;
    t.seconds[n - 1] = utc ? 86401.0 : 86400.0;
  }
  if (with_nan) t.seconds[1] = std::numeric_limits<double>::quiet_NaN();
  return t;
}

inline orvadel_options options(int scale, int frame, int system, bool xyz, int ephemeris = 0) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = scale;
  o.frame = frame;
  o.tide_system = system;
  o.points = xyz ? ORVADEL_POINTS_XYZ : ORVADEL_POINTS_GEODETIC;
  o.ephemeris = ephemeris;
  o.threads = 1;
  o.leap_table = builtin_table();
  if (ephemeris == ORVADEL_EPHEMERIS_PRECISE) o.dut1 = 0.25;
  return o;
}

inline std::vector<double> outer(const orvadel_options& o, const point_set& p,
                                 const orvadel_instants& t) {
  std::vector<double> out(3 * p.a.size() * t.count);
  orvadel_report r;
  const orvadel_points v = p.view();
  require(orvadel_tide_outer(&o, &v, &t, out.data(), out.size(), &r), r, "orvadel_tide_outer");
  return canonical(out);
}

inline std::vector<double> pairwise(const orvadel_options& o, const point_set& p,
                                    const orvadel_instants& t) {
  std::vector<double> out(3 * p.a.size());
  orvadel_report r;
  const orvadel_points v = p.view();
  require(orvadel_tide_pairwise(&o, &v, &t, out.data(), out.size(), &r), r,
          "orvadel_tide_pairwise");
  return canonical(out);
}

inline std::vector<double> outer(const orvadel_options& o, const point_set& p,
                                 const instant_set& t) {
  return outer(o, p, t.view());
}

inline std::vector<double> pairwise(const orvadel_options& o, const point_set& p,
                                    const instant_set& t) {
  return pairwise(o, p, t.view());
}

// A grid of latitudes by longitudes as a strided array (the coordinates not repeated),
// with heights along the latitudes.
inline std::vector<double> grid_array(const orvadel_options& o) {
  std::vector<double> lat, lon, h;
  for (int j = 0; j < 13; ++j) lat.push_back(-90.0 + 15.0 * j);
  for (int k = 0; k < 17; ++k) lon.push_back(-200.0 + 37.5 * k);
  for (int j = 0; j < 13; ++j) h.push_back(-100.0 + 250.0 * j);
  orvadel_point_array a{};
  a.ndim = 2;
  a.shape[0] = lat.size();
  a.shape[1] = lon.size();
  a.a = lat.data();
  a.b = lon.data();
  a.c = h.data();
  a.a_strides[0] = a.c_strides[0] = sizeof(double);
  a.b_strides[1] = sizeof(double);
  const orvadel_instants t = evenly(3, 60000, 86000.0, 1200.0);  // into the next day
  std::vector<double> out(3 * lat.size() * lon.size() * t.count);
  orvadel_report r;
  require(orvadel_tide_outer_array(&o, &a, &t, out.data(), out.size(), &r), r,
          "orvadel_tide_outer_array");
  return canonical(out);
}

// Counts of a tick since 1970 over 1972-2099, NaT among them.
inline std::vector<std::int64_t> counts(std::size_t n, std::int64_t per_second,
                                        std::uint64_t seed) {
  sequence s(seed);
  std::vector<std::int64_t> c;
  const double first = 63158400.0, last = 4102444799.0;  // 1972-01-02, 2099-12-31 23:59:59
  for (std::size_t i = 0; i < n; ++i) {
    const double seconds = s.uniform(first, last);
    c.push_back(static_cast<std::int64_t>(seconds) * per_second +
                static_cast<std::int64_t>(s.next() % static_cast<std::uint64_t>(per_second)));
  }
  c[n / 2] = INT64_MIN;
  return c;
}

inline std::vector<double> ticks(const orvadel_options& o, const point_set& p,
                                 std::int64_t numerator, std::int64_t denominator,
                                 std::uint64_t seed) {
  const std::vector<std::int64_t> c = counts(p.a.size(), denominator / numerator, seed);
  const orvadel_tick_instants t{c.size(), c.data(), numerator, denominator};
  std::vector<double> out(3 * p.a.size());
  orvadel_report r;
  const orvadel_points v = p.view();
  require(orvadel_tide_pairwise_ticks(&o, &v, &t, out.data(), out.size(), &r), r,
          "orvadel_tide_pairwise_ticks");
  return canonical(out);
}

// The day and seconds of counts of nanoseconds, the day as a double.
inline std::vector<double> split_counts() {
  const std::vector<std::int64_t> c = counts(300, 1000000000, 0x71c45ULL);
  std::vector<std::int32_t> mjd(c.size());
  std::vector<double> seconds(c.size()), out;
  orvadel_report r;
  require(orvadel_instants_from_counts(nullptr, c.data(), c.size(), 1, 1000000000, mjd.data(),
                                       seconds.data(), c.size(), &r),
          r, "orvadel_instants_from_counts");
  for (std::size_t i = 0; i < c.size(); ++i) {
    out.push_back(mjd[i]);
    out.push_back(seconds[i]);
  }
  return canonical(out);
}

inline std::vector<double> sun_moon(const orvadel_options& o, const instant_set& t) {
  std::vector<double> sun(3 * t.mjd.size()), moon(3 * t.mjd.size());
  orvadel_report r;
  const orvadel_instants v = t.view();
  require(orvadel_sun_moon(&o, &v, sun.data(), moon.data(), sun.size(), &r), r, "orvadel_sun_moon");
  sun.insert(sun.end(), moon.begin(), moon.end());
  return canonical(sun);
}

inline std::vector<double> time_terms(const orvadel_options& o, const instant_set& t) {
  std::vector<double> leap(t.mjd.size()), angle(t.mjd.size());
  orvadel_report r;
  const orvadel_instants v = t.view();
  require(orvadel_gps_minus_utc(&o, &v, leap.data(), leap.size(), &r), r, "orvadel_gps_minus_utc");
  require(orvadel_sidereal_angle(&o, &v, angle.data(), angle.size(), &r), r,
          "orvadel_sidereal_angle");
  leap.insert(leap.end(), angle.begin(), angle.end());
  return canonical(leap);
}

}  // namespace engine_calls

inline std::vector<engine_output> engine_outputs() {
  using namespace engine_calls;
  constexpr int gps = ORVADEL_SCALE_GPS, utc = ORVADEL_SCALE_UTC, tai = ORVADEL_SCALE_TAI,
                tt = ORVADEL_SCALE_TT;
  constexpr int neu = ORVADEL_FRAME_NEU, xyz = ORVADEL_FRAME_XYZ;
  constexpr int tide_free = ORVADEL_TIDE_FREE, mean = ORVADEL_MEAN_TIDE;
  constexpr int precise = ORVADEL_EPHEMERIS_PRECISE;
  return {
      {"engine.grid",
       [] {
         return outer(options(utc, neu, tide_free, false), points(120, false, 0x6a1dULL, true),
                      within_day(1, 0x6a1eULL, true));
       }},
      {"engine.grid_xyz",
       [] {
         return outer(options(gps, xyz, mean, true), points(120, true, 0x6a1fULL),
                      evenly(1, 70000, 3600.25, 0.0));
       }},
      {"engine.grid_array", [] { return grid_array(options(tai, neu, mean, false)); }},
      {"engine.stack",
       [] {
         return outer(options(utc, neu, tide_free, false), points(24, false, 0x57acULL, true),
                      within_day(40, 0x57adULL, true, true));
       }},
      {"engine.stack_xyz",
       [] {
         return outer(options(tt, xyz, mean, true), points(24, true, 0x57aeULL),
                      scattered(40, day_1972, day_2099_end, 0x57afULL));
       }},
      {"engine.stack_evenly",
       [] {
         return outer(options(tai, xyz, tide_free, false), points(5, false, 0x57b0ULL),
                      evenly(97, 51544, 43000.5, 900.0));
       }},
      {"engine.series",
       [] {
         return outer(options(utc, neu, mean, false), points(1, false, 0x5e1ULL),
                      evenly(2881, 57753, 0.0, 30.0));
       }},
      {"engine.series_xyz",
       [] {
         return outer(options(gps, xyz, tide_free, true), points(1, true, 0x5e2ULL),
                      evenly(1441, 77890, 0.0, 60.0));  // 2072: past the table
       }},
      {"engine.track",
       [] {
         return pairwise(options(utc, neu, tide_free, false), points(600, false, 0x7acULL, true),
                         scattered(600, day_1972, day_2099_end, 0x7adULL));
       }},
      {"engine.track_xyz",
       [] {
         return pairwise(options(gps, xyz, mean, true), points(600, true, 0x7aeULL),
                         scattered(600, day_1972, day_2099_end, 0x7afULL));
       }},
      {"engine.track_evenly",
       [] {
         return pairwise(options(tt, neu, mean, false), points(300, false, 0x7b0ULL),
                         evenly(300, 57000, 86000.0, 7.25));
       }},
      {"engine.ticks_ns",
       [] {
         return ticks(options(utc, neu, tide_free, false), points(200, false, 0x71cULL), 1,
                      1000000000, 0x71dULL);
       }},
      {"engine.ticks_10ms",
       [] {
         return ticks(options(gps, xyz, mean, true), points(200, true, 0x71eULL), 1, 100, 0x71fULL);
       }},
      {"engine.ticks_split", split_counts},
      {"engine.precise_stack",
       [] {
         return outer(options(utc, neu, tide_free, false, precise), points(6, false, 0x9cULL),
                      scattered(12, day_1972, day_2099_end, 0x9dULL));
       }},
      {"engine.precise_track",
       [] {
         return pairwise(options(gps, xyz, mean, true, precise), points(24, true, 0x9eULL),
                         within_day(24, 0x9fULL, false));
       }},
      {"engine.sun_moon",
       [] {
         return sun_moon(options(utc, neu, tide_free, false),
                         scattered(200, day_1972, day_2099_end, 0x5abULL));
       }},
      {"engine.sun_moon_precise",
       [] {
         return sun_moon(options(tt, neu, tide_free, false, precise),
                         scattered(20, day_1972, day_2099_end, 0x5acULL));
       }},
      {"engine.time_terms",
       [] {
         return time_terms(options(utc, neu, tide_free, false),
                           scattered(200, day_1972, day_2099_end, 0x5adULL));
       }},
  };
}

}  // namespace golden
