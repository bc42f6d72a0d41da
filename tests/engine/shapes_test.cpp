// One point at one instant gives the same bits however a call is shaped: outer or
// pairwise, a grid, a series or a stack, explicit or evenly spaced instants, any number
// of threads.  Also: NaN elements, Earth-fixed points, the frames, the mean-tide
// system, the reduction of longitudes, points without heights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel.h"
#include "orvadel/engine.h"
#include "tolerance.hpp"

namespace {

using namespace engine_test;

constexpr double deg_per_rad = 57.29577951308232;

points spread_points(std::size_t n) {
  points p;
  for (std::size_t i = 0; i < n; ++i) {
    const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.5;
    p.add(-89.5 + 179.0 * u, -180.0 + 7.3 * static_cast<double>(i),
          100.0 * static_cast<double>(i % 7) - 200.0);
  }
  return p;
}

// The explicit form of evenly spaced instants: start + k step, carried into days of
// 86400 s, rounded as the header says.
instants explicit_of(const orvadel_instants& e) {
  instants t;
  for (std::size_t k = 0; k < e.count; ++k) {
    const double s = e.start_seconds + static_cast<double>(k) * e.step_seconds;
    const double q = std::floor(s / 86400.0);
    t.add(e.start_mjd + static_cast<std::int32_t>(q), s - q * 86400.0);
  }
  return t;
}

struct shape {
  std::size_t points, instants;
  double step;
  const char* why;
};

// Large enough that 2 and 7 threads are all used, and that an outer call on one or two
// threads takes its instants in several blocks.
constexpr shape shapes[] = {
    {50, 600, 3600.25, "a stack: 50 points at 600 instants, crossing days"},
    {1, 5000, 60.0, "a series: one point, 5000 minutes"},
    {20000, 1, 0.0, "a grid: 20000 points at one instant"},
};

TEST(EngineShapes, OuterCallsGiveTheSameBitsOnAnyThreadsAndInEitherForm) {
  for (const auto& sh : shapes) {
    SCOPED_TRACE(sh.why);
    const points p = spread_points(sh.points);
    const orvadel_instants even = evenly(sh.instants, 56000, 43000.5, sh.step);
    const instants t = explicit_of(even);
    const result reference = outer(options(1), p.view(), t.view());
    ASSERT_TRUE(succeeded(reference));
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(same_bits(outer(options(threads), p.view(), even).out, reference.out));
      EXPECT_TRUE(same_bits(outer(options(threads), p.view(), t.view()).out, reference.out));
    }
  }
}

// Instants over more quarters of days than a thread keeps the terms of at once: a stack
// and a track take them a part at a time, and each element keeps the bits it has alone.
TEST(EngineShapes, InstantsScatteredOverMonthsGiveTheBitsOfEachAlone) {
  const points p = spread_points(3);
  const instants t = explicit_of(evenly(300, 57000, 100.0, 7.0 * 3600.0 + 1.0));
  const result stack = outer(options(1), p.view(), t.view());
  ASSERT_TRUE(succeeded(stack));
  points track;
  for (std::size_t j = 0; j < t.size(); ++j) track.add(p.a[j % 3], p.b[j % 3], p.c[j % 3]);
  const result pairs = pairwise(options(1), track.view(), t.view());
  ASSERT_TRUE(succeeded(pairs));
  for (std::size_t j = 0; j < t.size(); ++j) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const result alone = outer(options(1), p.only(i).view(), t.only(j).view());
      const std::vector<double> element(stack.out.begin() + 3 * (i * t.size() + j),
                                        stack.out.begin() + 3 * (i * t.size() + j + 1));
      ASSERT_TRUE(same_bits(element, alone.out)) << "point " << i << ", instant " << j;
      if (i == j % 3) {
        const std::vector<double> pair(pairs.out.begin() + 3 * j, pairs.out.begin() + 3 * j + 3);
        ASSERT_TRUE(same_bits(pair, alone.out)) << "pair " << j;
      }
    }
  }
}

// count instants over 1972-01-02 to 2099-12-31 at any time of day (a fixed sequence of
// a linear congruential generator), nearly each in a quarter of a day of its own.
instants scattered_over_decades(std::size_t count) {
  instants t;
  std::uint64_t x = 0x2545F4914F6CDD1Du;
  const auto next = [&x] {
    x = x * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(x >> 11) * 0x1p-53;  // in [0, 1)
  };
  for (std::size_t k = 0; k < count; ++k) {
    const auto day = static_cast<std::int32_t>(41318.0 + next() * 46751.0);
    t.add(day, next() * 86400.0);
  }
  // Two at the ends of a quarter of a day.
  t.seconds[1] = 21600.0;
  t.seconds[2] = 21599.999999;
  return t;
}

// Every (point, instant) keeps the bits it has alone whatever instants share its call:
// a few, many quarters of days (more than a thread keeps the terms of at once, so that
// the spans kept give way to others), a minute apart, in any order, repeated, on one
// thread or several, in a stack and in a track.
TEST(EngineShapes, InstantsAloneClusteredOrScatteredInAnyOrderKeepTheirBits) {
  const points p = spread_points(64);  // enough work for three threads
  const instants scattered = scattered_over_decades(2100);
  const instants minutes = explicit_of(evenly(1025, 60000, 3000.5, 60.0));
  const auto first = [&](std::size_t n) {
    instants t;
    for (std::size_t k = 0; k < n; ++k) t.add(scattered.mjd[k], scattered.seconds[k]);
    return t;
  };
  instants reversed;
  for (std::size_t k = 1025; k-- > 0;) reversed.add(scattered.mjd[k], scattered.seconds[k]);
  instants mixed;  // scattered and close together in turn, some twice
  for (std::size_t k = 0; k < 1025; ++k) {
    const instants& from = k % 2 == 0 ? scattered : minutes;
    const std::size_t at = k % 5 == 4 ? k / 3 : k;
    mixed.add(from.mjd[at], from.seconds[at]);
  }
  const struct {
    instants t;
    const char* why;
  } cases[] = {
      {first(3), "three scattered instants"},
      {first(1024), "1024 scattered instants"},
      {first(1025), "1025 scattered instants"},
      {scattered, "2100 scattered instants, in blocks whose spans replace each other's"},
      {minutes, "1025 instants a minute apart"},
      {reversed, "1025 scattered instants in the reverse order"},
      {mixed, "scattered and close instants in turn, some repeated"},
  };
  // Each instant alone, at the points (a grid of one instant).
  std::map<std::pair<std::int32_t, double>, std::vector<double>> alone;
  const auto alone_at = [&](std::int32_t day, double seconds) -> const std::vector<double>& {
    auto [it, added] = alone.try_emplace({day, seconds});
    if (added) {
      instants one;
      one.add(day, seconds);
      const result r = outer(options(1), p.view(), one.view());
      EXPECT_TRUE(succeeded(r));
      it->second = r.out;
    }
    return it->second;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const instants& t = c.t;
    points track;
    for (std::size_t j = 0; j < t.size(); ++j) track.add(p.a[j % 64], p.b[j % 64], p.c[j % 64]);
    for (int threads : {1, 3}) {
      SCOPED_TRACE(threads);
      const result stack = outer(options(threads), p.view(), t.view());
      ASSERT_TRUE(succeeded(stack));
      const result pairs = pairwise(options(threads), track.view(), t.view());
      ASSERT_TRUE(succeeded(pairs));
      for (std::size_t j = 0; j < t.size(); ++j) {
        const std::vector<double>& one = alone_at(t.mjd[j], t.seconds[j]);
        for (std::size_t i = 0; i < p.size(); ++i) {
          for (int k = 0; k < 3; ++k) {
            ASSERT_SAME_DOUBLE_OR_FAIL(stack.at(i * t.size() + j, k), one[3 * i + k])
                << "point " << i << ", instant " << j;
          }
        }
        for (int k = 0; k < 3; ++k) {
          ASSERT_SAME_DOUBLE_OR_FAIL(pairs.at(j, k), one[3 * (j % 64) + k]) << "pair " << j;
        }
      }
    }
  }
}

TEST(EngineShapes, PairwiseGivesTheOuterElements) {
  const points p = spread_points(40);
  const instants t = explicit_of(evenly(150, 51000, 80000.0, 1801.5));
  const result stack = outer(options(1), p.view(), t.view());
  ASSERT_TRUE(succeeded(stack));
  // Every (point, instant) of the stack as a pair, in an order unlike the stack's.
  points pp;
  instants tt;
  for (std::size_t j = 0; j < t.size(); ++j) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      pp.add(p.a[i], p.b[i], p.c[i]);
      tt.add(t.mjd[j], t.seconds[j]);
    }
  }
  for (int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    const result pairs = pairwise(options(threads), pp.view(), tt.view());
    ASSERT_TRUE(succeeded(pairs));
    std::size_t row = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
      for (std::size_t i = 0; i < p.size(); ++i, ++row) {
        for (int k = 0; k < 3; ++k) {
          ASSERT_SAME_DOUBLE_OR_FAIL(pairs.at(row, k), stack.at(i * t.size() + j, k));
        }
      }
    }
  }
}

TEST(EngineShapes, GridsAndSeriesAreSlicesOfTheStack) {
  const points p = spread_points(9);
  const instants t = explicit_of(evenly(30, 57000, 0.0, 7777.0));
  const result stack = outer(options(1), p.view(), t.view());
  ASSERT_TRUE(succeeded(stack));
  for (std::size_t j = 0; j < t.size(); ++j) {
    const result grid = outer(options(1), p.view(), t.only(j).view());
    for (std::size_t i = 0; i < p.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_SAME_DOUBLE_OR_FAIL(grid.at(i, k), stack.at(i * t.size() + j, k));
      }
    }
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const result series = outer(options(1), p.only(i).view(), t.view());
    for (std::size_t j = 0; j < t.size(); ++j) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_SAME_DOUBLE_OR_FAIL(series.at(j, k), stack.at(i * t.size() + j, k));
      }
    }
  }
}

TEST(EngineShapes, NanCoordinatesAndSecondsMakeTheirElementsNanOnly) {
  points p = spread_points(6);
  p.a[1] = not_a_number;  // latitude
  p.b[3] = not_a_number;  // longitude
  p.c[4] = not_a_number;  // height
  instants t = explicit_of(evenly(8, 57100, 1000.0, 9000.0));
  t.seconds[5] = not_a_number;
  const points clean = spread_points(6);
  instants clean_t = t;
  clean_t.seconds[5] = 0.0;
  for (int threads : {1, 3}) {
    const result r = outer(options(threads), p.view(), t.view());
    const result c = outer(options(threads), clean.view(), clean_t.view());
    ASSERT_TRUE(succeeded(r));
    for (std::size_t i = 0; i < p.size(); ++i) {
      for (std::size_t j = 0; j < t.size(); ++j) {
        const bool nan_element = i == 1 || i == 3 || i == 4 || j == 5;
        for (int k = 0; k < 3; ++k) {
          const double v = r.at(i * t.size() + j, k);
          if (nan_element) {
            ASSERT_TRUE(std::isnan(v)) << i << " " << j;
          } else {
            ASSERT_SAME_DOUBLE_OR_FAIL(v, c.at(i * t.size() + j, k));
          }
        }
      }
    }
  }
  // Pairwise, the Sun and the Moon, GPS - UTC, Earth-fixed points.
  const result pairs = pairwise(options(), p.only(1).view(), t.only(0).view());
  ASSERT_TRUE(succeeded(pairs));
  for (double v : pairs.out) EXPECT_TRUE(std::isnan(v));
  std::vector<double> sun(3 * t.size()), moon(3 * t.size());
  const orvadel_options o = options();
  const orvadel_instants tv = t.view();
  ASSERT_EQ(orvadel_sun_moon(&o, &tv, sun.data(), moon.data(), sun.size(), nullptr), ORVADEL_OK);
  for (std::size_t j = 0; j < t.size(); ++j) {
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(std::isnan(sun[3 * j + k]), j == 5);
      EXPECT_EQ(std::isnan(moon[3 * j + k]), j == 5);
    }
  }
  const result offsets = gps_minus_utc(options(), t.view());
  for (std::size_t j = 0; j < t.size(); ++j) EXPECT_EQ(std::isnan(offsets.out[j]), j == 5);
  points xyz;
  xyz.add(6378137.0, not_a_number, 0.0);
  xyz.add(6378137.0, 0.0, 0.0);
  orvadel_options ox = options();
  ox.points = ORVADEL_POINTS_XYZ;
  const result rx = outer(ox, xyz.view(), t.only(0).view());
  ASSERT_TRUE(succeeded(rx));
  EXPECT_TRUE(std::isnan(rx.at(0, 0)) && std::isnan(rx.at(0, 1)) && std::isnan(rx.at(0, 2)));
  EXPECT_TRUE(std::isfinite(rx.at(1, 0)));
}

// An Earth-fixed point (geoxyz_ of a geodetic one) is the same station: the same tide
// within 1e-12 m in both frames (the local frame comes from the inverse conversion).
TEST(EngineShapes, EarthFixedPointsGiveTheTideOfTheirGeodeticPoints) {
  points geo = spread_points(25);
  geo.add(90.0, 0.0, 0.0);
  geo.add(-90.0, 123.0, 500.0);
  geo.add(0.0, 180.0, -11000.0);
  points xyz;
  for (std::size_t i = 0; i < geo.size(); ++i) {
    const double lat = geo.a[i] / deg_per_rad, lon = std::fmod(geo.b[i], 360.0) / deg_per_rad;
    double x, y, z;
    geoxyz_(&lat, &lon, &geo.c[i], &x, &y, &z);
    xyz.add(x, y, z);
  }
  const instants t = explicit_of(evenly(12, 58500, 500.0, 20000.0));
  for (int frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ}) {
    SCOPED_TRACE(frame);
    orvadel_options o = options(1, ORVADEL_SCALE_GPS, frame);
    const result from_geo = outer(o, geo.view(), t.view());
    o.points = ORVADEL_POINTS_XYZ;
    const result from_xyz = outer(o, xyz.view(), t.view());
    ASSERT_TRUE(succeeded(from_geo));
    ASSERT_TRUE(succeeded(from_xyz));
    // Within 1e-12 m, not bit for bit: the engine forms a geodetic point's position from
    // the library's own sines and cosines of its latitude and longitude, geoxyz_ from the
    // C library's.
    for (std::size_t e = 0; e < from_geo.out.size(); ++e) {
      ASSERT_NEAR(from_xyz.out[e], from_geo.out[e], orvadel::testing::displacement_tolerance_m)
          << "element " << e;
    }
  }
}

// A point so close to the polar axis that x^2 + y^2 underflows is taken on the axis: the
// tide of the pole, not NaN.
TEST(EngineShapes, EarthFixedPointsWithinUnderflowOfTheAxisLieOnIt) {
  const double b = 6356752.3141403474;
  points on_axis, near_axis;
  on_axis.add(0.0, 0.0, -b);
  on_axis.add(0.0, 0.0, b + 100.0);
  near_axis.add(4.9406564584124654e-324, 0.0, -b);
  near_axis.add(-1e-170, 1e-170, b + 100.0);
  orvadel_options o = options();
  o.points = ORVADEL_POINTS_XYZ;
  const instants t = explicit_of(evenly(4, 59000, 0.0, 21600.0));
  const result a = outer(o, on_axis.view(), t.view());
  ASSERT_TRUE(succeeded(a));
  for (double v : a.out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_TRUE(same_bits(outer(o, near_axis.view(), t.view()).out, a.out));
}

TEST(EngineShapes, BothFramesHoldOneVector) {
  const points p = spread_points(15);
  const instants t = explicit_of(evenly(10, 59000, 0.0, 8640.0));
  const result neu = outer(options(1, ORVADEL_SCALE_GPS, ORVADEL_FRAME_NEU), p.view(), t.view());
  const result xyz = outer(options(1, ORVADEL_SCALE_GPS, ORVADEL_FRAME_XYZ), p.view(), t.view());
  for (std::size_t row = 0; row < neu.out.size() / 3; ++row) {
    const double n = std::hypot(std::hypot(neu.at(row, 0), neu.at(row, 1)), neu.at(row, 2));
    const double x = std::hypot(std::hypot(xyz.at(row, 0), xyz.at(row, 1)), xyz.at(row, 2));
    ASSERT_NEAR(n, x, 1e-15);
    ASSERT_GT(n, 1e-3);  // a tide of some millimetres at least
  }
  // Up is the ellipsoid normal: at the equator and Greenwich north is z, east y, up x,
  // exactly (the rotation multiplies by 1 and 0 there).
  points g;
  g.add(0.0, 0.0, 0.0);
  const result n1 = outer(options(1, ORVADEL_SCALE_GPS, ORVADEL_FRAME_NEU), g.view(), t.view());
  const result x1 = outer(options(1, ORVADEL_SCALE_GPS, ORVADEL_FRAME_XYZ), g.view(), t.view());
  for (std::size_t j = 0; j < t.size(); ++j) {
    EXPECT_SAME_DOUBLE(n1.at(j, 0), x1.at(j, 2));
    EXPECT_SAME_DOUBLE(n1.at(j, 1), x1.at(j, 1));
    EXPECT_SAME_DOUBLE(n1.at(j, 2), x1.at(j, 0));
  }
}

// The mean-tide displacement is the tide-free one less the permanent deformation of
// IERS Conventions (2003), 7.1.2: radial (-0.1206 + 0.0001 P2) P2, north
// (-0.0252 - 0.0001 P2) sin 2phi, phi the geocentric latitude.
TEST(EngineShapes, MeanTideTakesOutThePermanentDeformation) {
  const instants t = explicit_of(evenly(6, 57500, 3000.0, 14000.0));
  struct mean_case {
    double lat, lon, height;
    double up, north;   // tide-free less mean tide, m, where the frames agree
    bool frames_agree;  // geodetic and geocentric latitude coincide
    const char* why;
  };
  const mean_case cases[] = {
      {0.0, 30.0, 0.0, (-0.1206 + 0.0001 * -0.5) * -0.5, 0.0, true,
       "equator: P2 = -1/2, +6.0 cm up"},
      {90.0, 0.0, 0.0, -0.1206 + 0.0001, 0.0, true, "north pole: P2 = 1, -12.1 cm"},
      {-90.0, 0.0, 0.0, -0.1206 + 0.0001, 0.0, true, "south pole"},
      {45.0, -60.0, 300.0, 0.0, 0.0, false, "mid-latitude: against the formula in x, y, z"},
      {-30.0, 100.0, 0.0, 0.0, 0.0, false, "southern mid-latitude"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    points p;
    p.add(c.lat, c.lon, c.height);
    for (int frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ}) {
      orvadel_options o = options(1, ORVADEL_SCALE_GPS, frame);
      const result free = outer(o, p.view(), t.view());
      o.tide_system = ORVADEL_MEAN_TIDE;
      const result mean = outer(o, p.view(), t.view());
      ASSERT_TRUE(succeeded(mean));
      // The formula, turned from the geocentric (radial, north) of the station.
      const double lat = c.lat / deg_per_rad, lon = c.lon / deg_per_rad;
      double s[3];
      geoxyz_(&lat, &lon, &c.height, &s[0], &s[1], &s[2]);
      const double r = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
      const double rho = std::hypot(s[0], s[1]);
      const double sin_phi = s[2] / r, cos_phi = rho / r;
      const double cos_lon = rho > 0 ? s[0] / rho : 1.0, sin_lon = rho > 0 ? s[1] / rho : 0.0;
      const double p2 = 1.5 * sin_phi * sin_phi - 0.5;
      const double dr = (-0.1206 + 0.0001 * p2) * p2;
      const double dn = (-0.0252 - 0.0001 * p2) * 2.0 * sin_phi * cos_phi;
      const double want[3] = {dr * cos_phi * cos_lon - dn * sin_phi * cos_lon,
                              dr * cos_phi * sin_lon - dn * sin_phi * sin_lon,
                              dr * sin_phi + dn * cos_phi};
      for (std::size_t j = 0; j < t.size(); ++j) {
        const double d[3] = {free.at(j, 0) - mean.at(j, 0), free.at(j, 1) - mean.at(j, 1),
                             free.at(j, 2) - mean.at(j, 2)};
        if (frame == ORVADEL_FRAME_XYZ) {
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], want[k], 1e-12) << k;
        } else if (c.frames_agree) {
          EXPECT_NEAR(d[0], c.north, 1e-12);
          EXPECT_NEAR(d[1], 0.0, 1e-12);
          EXPECT_NEAR(d[2], c.up, 1e-12);
        }
      }
    }
  }
}

TEST(EngineShapes, LongitudesAreReducedExactly) {
  const instants t = explicit_of(evenly(5, 58000, 100.0, 20000.0));
  struct pair_case {
    double lon, same_as;
    const char* why;
  };
  const pair_case cases[] = {
      {1e20, std::fmod(1e20, 360.0), "1e20 degrees and its remainder"},
      {370.0, 10.0, "one turn east"},
      {-370.0, -10.0, "one turn west"},
      {-1e15 - 0.5, std::fmod(-1e15 - 0.5, 360.0), "far west, half a degree"},
      {720.0, 0.0, "two turns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    points a, b;
    a.add(41.0, c.lon, 10.0);
    b.add(41.0, c.same_as, 10.0);
    const result ra = outer(options(), a.view(), t.view());
    ASSERT_TRUE(succeeded(ra));
    EXPECT_TRUE(same_bits(ra.out, outer(options(), b.view(), t.view()).out));
  }
}

TEST(EngineShapes, PointsWithoutHeightsLieOnTheEllipsoid) {
  points with = spread_points(12);
  for (double& h : with.c) h = 0.0;
  points without = with;
  without.heights = false;
  const instants t = explicit_of(evenly(7, 52000, 0.0, 12345.0));
  const result a = outer(options(), with.view(), t.view());
  ASSERT_TRUE(succeeded(a));
  EXPECT_TRUE(same_bits(outer(options(), without.view(), t.view()).out, a.out));
}

TEST(EngineShapes, TwentyFourHundredIsTheNextDaysMidnight) {
  const points p = spread_points(4);
  instants a, b;
  a.add(57000, 86400.0);
  b.add(57001, 0.0);
  EXPECT_TRUE(same_bits(outer(options(), p.view(), a.view()).out,
                        outer(options(), p.view(), b.view()).out));
  // Evenly spaced instants may start before their day and run back across midnights.
  const orvadel_instants back = evenly(20, 57000, -3600.0, -5000.0);
  const result r = outer(options(2), p.view(), back);
  ASSERT_TRUE(succeeded(r));
  EXPECT_TRUE(same_bits(r.out, outer(options(1), p.view(), explicit_of(back).view()).out));
}

TEST(EngineShapes, EmptyCallsWriteNothingAndSucceed) {
  const points p = spread_points(3);
  const instants none;
  orvadel_report report;
  const orvadel_options o = options();
  const orvadel_points pv = p.view();
  const orvadel_instants tv = none.view();
  EXPECT_EQ(orvadel_tide_outer(&o, &pv, &tv, nullptr, 0, &report), ORVADEL_OK);
  EXPECT_EQ(report.index, -1);
  const orvadel_points no_points{0, nullptr, nullptr, nullptr};
  EXPECT_EQ(orvadel_tide_pairwise(&o, &no_points, &tv, nullptr, 0, &report), ORVADEL_OK);
  EXPECT_EQ(orvadel_sun_moon(nullptr, &tv, nullptr, nullptr, 0, &report), ORVADEL_OK);
}

}  // namespace
