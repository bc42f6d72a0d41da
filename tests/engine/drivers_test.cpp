// The engine's loops against their one-element evaluation: the same bits for every
// element, in every shape, position, split and instruction set; over a day at 1 s and a
// year at 30 s; and within 1e-12 m of the station as the daily series forms it (the C
// library's sines and cosines of its latitude and longitude).
#include "engine/drivers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "constants.hpp"
#include "ephemeris/bodies.hpp"
#include "reference.hpp"
#include "same_double.hpp"
#include "series/station_tide.hpp"
#include "time/leap_second_table.hpp"
#include "time/leap_seconds.hpp"
#include "tolerance.hpp"

namespace {

using namespace orvadel::batch;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<isa> available_isas() {
  std::vector<isa> out;
  for (isa which : {isa::scalar, isa::sse2, isa::avx2})
    if (isa_available(which)) out.push_back(which);
  return out;
}

// Points that take every branch: the equator and the prime meridian (zero angles, which
// the kernel hands to the C library), the poles, negative and large longitudes, heights,
// a NaN latitude and a NaN longitude.
struct geodetic_set {
  std::vector<double> lat, lon, h;
  points_view view() const { return {point_kind::geodetic, lat.data(), lon.data(), h.data()}; }
};

geodetic_set varied_points() {
  geodetic_set p;
  const double rows[][3] = {
      {49.1442, 12.8789, 0.0}, {0.0, 0.0, 0.0},
      {90.0, 0.0, 0.0},        {-90.0, 180.0, 10.0},
      {-33.9, -70.6, 2500.0},  {60.2, 359.9, -30.0},
      {0.0, -0.0, 100.0},      {45.0, 1e5, 0.0},
      {nan, 10.0, 0.0},        {10.0, nan, 0.0},
      {-0.0, 90.0, 8848.0},    {89.9999999, 45.0, 0.0},
      {23.5, 200.0, 1.0},      {-12.0, -725.5, 0.0},
      {30.0, 1e20, 0.0},       {30.0, std::numeric_limits<double>::infinity(), 0.0},
      {5.0, 6.0, nan},
  };
  for (const auto& r : rows) {
    p.lat.push_back(r[0]);
    p.lon.push_back(r[1]);
    p.h.push_back(r[2]);
  }
  return p;
}

// Instants across the leap-second table, at day fractions from 0 to beyond 1, with a
// NaN leap second and days far outside the table.
std::vector<instant_input> varied_instants() {
  std::vector<instant_input> t;
  const std::int32_t days[] = {44244, 51544, 54934, 57569, 60000};
  const double fractions[] = {0.0, 1.0 / 1440.0, 0.5, 0.99999, 1.0, 1.25, -0.1};
  for (std::int32_t d : days)
    for (double f : fractions) t.push_back({d, f, 15.0});
  t.push_back({54934, 0.3, nan});
  t.push_back({2147483000, 0.5, 15.0});
  t.push_back({-2147483000, 0.5, 15.0});
  t.push_back({54934, nan, 15.0});
  return t;
}

void expect_same_rows(const double* got, const std::vector<double>& want, const std::string& what) {
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_SAME_DOUBLE_OR_FAIL(got[i], want[i])
        << what << ", element " << i / 3 << ", component " << i % 3;
}

std::vector<double> reference_outer(const points_view& p, std::size_t first, std::size_t last,
                                    const std::vector<instant_input>& t, const tide_options& o) {
  std::vector<double> want;
  for (std::size_t i = first; i < last; ++i)
    for (const auto& x : t)
      for (double v : reference_tide(p, i, x, o)) want.push_back(v);
  return want;
}

// Both frames, with and without the permanent deformation.
std::vector<tide_options> all_options() {
  return {{out_frame::neu, false},
          {out_frame::ecef, false},
          {out_frame::neu, true},
          {out_frame::ecef, true}};
}

TEST(Batch, IsaNames) {
  for (isa which : {isa::scalar, isa::sse2, isa::avx2}) {
    const auto back = isa_named(isa_name(which));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, which);
  }
  EXPECT_FALSE(isa_named("avx512"));
  EXPECT_FALSE(isa_named(nullptr));
  EXPECT_TRUE(isa_available(isa::scalar));
  EXPECT_TRUE(isa_available(best_isa()));
}

// Every point at every instant, in both frames and every instruction set, and the same
// bits when the instants come a few at a time (lanes across points), one at a time (a
// grid) or all together (lanes across instants, kept or formed again per point).
TEST(Batch, OuterHasTheBitsOfTheOneElementEvaluation) {
  const geodetic_set pts = varied_points();
  const points_view p = pts.view();
  const std::size_t np = pts.lat.size();
  const std::vector<instant_input> all = varied_instants();
  for (const tide_options& o : all_options()) {
    for (isa which : available_isas()) {
      SCOPED_TRACE(isa_name(which));
      for (std::size_t count :
           {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, all.size()}) {
        for (std::size_t offset : {std::size_t{0}, all.size() - count}) {
          const std::vector<instant_input> t(all.begin() + offset, all.begin() + offset + count);
          const std::vector<double> want = reference_outer(p, 0, np, t, o);
          std::vector<double> got(want.size(), -1.0);
          ASSERT_TRUE(tide_outer(which, p, 0, np, t.data(), t.size(), o, got.data()));
          expect_same_rows(got.data(), want, "count " + std::to_string(count));
          // A sub-range of the points starting at an odd index (a split between callers),
          // with scratch given.
          scratch room;
          ASSERT_TRUE(room.reserve());
          const std::vector<double> part = reference_outer(p, 3, np - 1, t, o);
          std::vector<double> got_part(part.size(), -1.0);
          ASSERT_TRUE(
              tide_outer(which, p, 3, np - 1, t.data(), t.size(), o, got_part.data(), 0, &room));
          expect_same_rows(got_part.data(), part, "points 3.." + std::to_string(np - 1));
        }
      }
    }
  }
}

// Layouts whose points lie closer together than their instants (time-major rows of
// three, component planes, both walked backwards) take lanes across points: the bits of
// the one-element evaluation in every element, every instruction set, a sub-range of the
// points with a partial block at each end, and more instants than the scratch holds in
// lanes of equal values (so they come a part at a time); padding left as it was.
TEST(Batch, TimeMajorLayoutsHaveTheBitsOfTheOneElementEvaluation) {
  const geodetic_set pts = varied_points();
  const points_view p = pts.view();
  const std::vector<instant_input> varied = varied_instants();
  std::vector<instant_input> many;
  for (std::size_t j = 0; j < 1100; ++j) many.push_back(varied[(j * 7) % varied.size()]);
  struct layout_case {
    const char* name;
    // Strides in doubles of n points at m instants; element (0, 0) at offset.
    std::ptrdiff_t component, instant, point, offset;
  };
  for (const auto& t : {varied, many}) {
    for (const tide_options& o : all_options()) {
      for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, pts.lat.size()},
                                        std::pair<std::size_t, std::size_t>{3, 14}}) {
        const auto n = static_cast<std::ptrdiff_t>(last - first);
        const auto m = static_cast<std::ptrdiff_t>(t.size());
        const layout_case layouts[] = {
            {"time-major rows", 1, 3 * n, 3, 0},
            {"planes, time-major", n * m, n, 1, 0},
            {"rows backwards", 1, -3 * n, -3, 3 * n * m - 3},
            {"planes backwards", -n * m, -n, -1, 3 * n * m - 1},
            // Each element padded to 4 doubles, each instant's row by 1 more.
            {"padded time-major", 1, 4 * n + 1, 4, 0},
        };
        const std::vector<double> want = reference_outer(p, first, last, t, o);
        for (const layout_case& l : layouts) {
          for (isa which : available_isas()) {
            SCOPED_TRACE(std::string(l.name) + ", " + isa_name(which) + ", " +
                         std::to_string(t.size()) + " instants, points " + std::to_string(first) +
                         ".." + std::to_string(last));
            std::ptrdiff_t reach = l.offset;
            for (const auto& [stride, extent] : {std::pair{l.component, std::ptrdiff_t{3}},
                                                 std::pair{l.instant, m}, std::pair{l.point, n}})
              if (stride > 0) reach += stride * (extent - 1);
            std::vector<double> got(static_cast<std::size_t>(reach + 1), -1.0);
            const out_layout out{got.data() + l.offset, l.component, l.instant, l.point};
            scratch room;
            ASSERT_TRUE(room.reserve());
            ASSERT_TRUE(tide_outer(which, p, first, last, t.data(), t.size(), o, out, &room));
            std::vector<bool> written(got.size(), false);
            for (std::ptrdiff_t i = 0; i < n; ++i) {
              for (std::ptrdiff_t j = 0; j < m; ++j) {
                for (std::ptrdiff_t c = 0; c < 3; ++c) {
                  const auto at = static_cast<std::size_t>(l.offset + i * l.point + j * l.instant +
                                                           c * l.component);
                  ASSERT_SAME_DOUBLE_OR_FAIL(got[at],
                                             want[static_cast<std::size_t>((i * m + j) * 3 + c)])
                      << "point " << i << ", instant " << j << ", component " << c;
                  written[at] = true;
                }
              }
            }
            for (std::size_t k = 0; k < got.size(); ++k)
              if (!written[k]) {
                ASSERT_EQ(got[k], -1.0) << "double " << k;
              }
          }
        }
      }
    }
  }
}

// Point i at instant i: every instruction set, every start within the lists.
TEST(Batch, PairwiseHasTheBitsOfTheOneElementEvaluation) {
  const std::vector<instant_input> t = varied_instants();
  geodetic_set pts;
  const geodetic_set base = varied_points();
  for (std::size_t i = 0; i < t.size(); ++i) {
    pts.lat.push_back(base.lat[i % base.lat.size()]);
    pts.lon.push_back(base.lon[(i * 7) % base.lon.size()]);
    pts.h.push_back(base.h[i % base.h.size()]);
  }
  const points_view p = pts.view();
  for (const tide_options& o : all_options()) {
    std::vector<double> want;
    for (std::size_t i = 0; i < t.size(); ++i)
      for (double v : reference_tide(p, i, t[i], o)) want.push_back(v);
    for (isa which : available_isas()) {
      SCOPED_TRACE(isa_name(which));
      for (std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        std::vector<double> got(3 * (t.size() - first), -1.0);
        ASSERT_TRUE(tide_pairwise(which, p, t.data(), first, t.size(), o, got.data()));
        const std::vector<double> tail(want.begin() + 3 * first, want.end());
        expect_same_rows(got.data(), tail, "from " + std::to_string(first));
      }
    }
  }
}

// Earth-fixed points, among them the polar axis, the geocentre and a point within
// underflow of the axis, with and without a frame.
TEST(Batch, EarthFixedPoints) {
  const std::vector<double> x = {4075539.0, 0.0, 0.0, 1e-170, -2e6, 0.0};
  const std::vector<double> y = {931735.0, 0.0, 0.0, 0.0, 3e6, 6378137.0};
  const std::vector<double> z = {4801629.0, 6356752.0, 0.0, 6356752.0, -5e6, 0.0};
  const std::vector<double> lat = {0.8577, 1.5707963267948966, 0.0, 1.5707963267948966, -0.87, 0.0};
  const std::vector<double> lon = {0.2248, 0.0, 0.0, 0.0, 2.159, 1.5707963267948966};
  const points_view with_frame{point_kind::ecef, x.data(),   y.data(),
                               z.data(),         lat.data(), lon.data()};
  const points_view bare{point_kind::ecef, x.data(), y.data(), z.data()};
  const std::vector<instant_input> t = varied_instants();
  for (isa which : available_isas()) {
    SCOPED_TRACE(isa_name(which));
    for (const tide_options& o : all_options()) {
      const std::vector<double> want = reference_outer(with_frame, 0, x.size(), t, o);
      std::vector<double> got(want.size());
      ASSERT_TRUE(tide_outer(which, with_frame, 0, x.size(), t.data(), t.size(), o, got.data()));
      expect_same_rows(got.data(), want, "Earth-fixed");
    }
    const tide_options local{out_frame::neu, false}, fixed{out_frame::ecef, false};
    std::vector<double> got(3 * x.size() * t.size(), -1.0);
    EXPECT_TRUE(tide_outer(which, bare, 0, x.size(), t.data(), t.size(), fixed, got.data()));
    std::vector<double> untouched(got.size(), -1.0);
    EXPECT_FALSE(tide_outer(which, bare, 0, x.size(), t.data(), t.size(), local, untouched.data()));
    EXPECT_FALSE(tide_pairwise(which, bare, t.data(), 0, 1, local, untouched.data()));
    for (double v : untouched) ASSERT_EQ(v, -1.0);
  }
}

// Instants whose Sun and Moon come from another ephemeris (here the series' bodies moved
// by some kilometres): the tide of those bodies, in every width, shape and frame.
TEST(Batch, GivenBodiesAreTakenAsTheyAre) {
  const geodetic_set pts = varied_points();
  const points_view p = pts.view();
  std::vector<instant_input> t = varied_instants();
  for (std::size_t k = 0; k < t.size(); ++k) {
    const auto b = orvadel::ephemeris::sun_and_moon_ecef(t[k].mjd_day, t[k].day_fraction, 15.0);
    t[k].bodies_given = true;
    for (int c = 0; c < 3; ++c) {
      t[k].sun[c] = b.sun[static_cast<std::size_t>(c)] * (1.0 + 1e-8 * static_cast<double>(c + 1));
      t[k].moon[c] = b.moon[static_cast<std::size_t>(c)] + 3000.0 * static_cast<double>(c);
    }
  }
  for (const tide_options& o : all_options()) {
    const std::vector<double> want = reference_outer(p, 0, pts.lat.size(), t, o);
    for (isa which : available_isas()) {
      SCOPED_TRACE(isa_name(which));
      std::vector<double> got(want.size(), -1.0);
      ASSERT_TRUE(tide_outer(which, p, 0, pts.lat.size(), t.data(), t.size(), o, got.data()));
      expect_same_rows(got.data(), want, "given bodies");
      std::vector<double> pairs(3 * t.size(), -1.0), want_pairs;
      for (std::size_t k = 0; k < t.size(); ++k)
        for (double v : reference_tide(p, k % pts.lat.size(), t[k], o)) want_pairs.push_back(v);
      std::vector<double> lat, lon, h;
      for (std::size_t k = 0; k < t.size(); ++k) {
        lat.push_back(pts.lat[k % pts.lat.size()]);
        lon.push_back(pts.lon[k % pts.lat.size()]);
        h.push_back(pts.h[k % pts.lat.size()]);
      }
      const points_view q{point_kind::geodetic, lat.data(), lon.data(), h.data()};
      ASSERT_TRUE(tide_pairwise(which, q, t.data(), 0, t.size(), o, pairs.data()));
      expect_same_rows(pairs.data(), want_pairs, "given bodies, pairwise");
    }
  }
  // The bodies count: moving them moves the tide.
  std::vector<instant_input> series_bodies = varied_instants();
  EXPECT_NE(reference_tide(p, 0, series_bodies[2], {})[2], reference_tide(p, 0, t[2], {})[2]);
}

// Rows row_stride elements apart leave the elements between them alone; an element of a
// NaN point or a NaN instant is the quiet NaN itself, in every component.
TEST(Batch, RowStrideAndNaNElements) {
  const geodetic_set pts = varied_points();
  const points_view p = pts.view();
  const std::size_t np = pts.lat.size();
  const std::vector<instant_input> t = varied_instants();
  const std::size_t nt = t.size(), stride = nt + 3;
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  for (isa which : available_isas()) {
    SCOPED_TRACE(isa_name(which));
    std::vector<double> got(3 * np * stride, -1.0);
    ASSERT_TRUE(tide_outer(which, p, 0, np, t.data(), nt, {}, got.data(), stride));
    for (std::size_t i = 0; i < np; ++i) {
      for (std::size_t j = 0; j < stride; ++j) {
        for (int c = 0; c < 3; ++c) {
          const double v = got[(i * stride + j) * 3 + c];
          if (j >= nt) {
            ASSERT_EQ(v, -1.0);
            continue;
          }
          const bool nan_element = std::isnan(pts.lat[i]) || std::isnan(pts.lon[i]) ||
                                   std::isinf(pts.lon[i]) || std::isnan(pts.h[i]) ||
                                   std::isnan(t[j].day_fraction);
          if (nan_element) {
            ASSERT_EQ(std::memcmp(&v, &quiet, sizeof v), 0) << i << ", " << j;
          } else {
            ASSERT_SAME_DOUBLE_OR_FAIL(v, reference_tide(p, i, t[j], {})[c]) << i << ", " << j;
          }
        }
      }
    }
  }
}

// Evenly spaced instants formed by gps_instant give the bits of the same instants
// listed; so does each instant alone.
TEST(Batch, SpacedInstantsAgreeWithListedOnes) {
  const double lat = 49.1442, lon = 12.8789;
  const points_view p{point_kind::geodetic, &lat, &lon, nullptr};
  std::vector<instant_input> spaced;
  for (int k = 0; k < 37; ++k) spaced.push_back(gps_instant(54934, 30.0 * k, 15.0));
  std::vector<double> series(3 * spaced.size()), single(3);
  ASSERT_TRUE(tide_outer(best_isa(), p, 0, 1, spaced.data(), spaced.size(), {}, series.data()));
  for (std::size_t k = 0; k < spaced.size(); ++k) {
    const instant_input listed{54934, (30.0 * static_cast<double>(k)) / 86400.0, 15.0};
    ASSERT_TRUE(tide_outer(isa::scalar, p, 0, 1, &listed, 1, {}, single.data()));
    for (int c = 0; c < 3; ++c) ASSERT_SAME_DOUBLE_OR_FAIL(series[3 * k + c], single[c]);
  }
}

// Long runs through the fastest path: a day at 1 s and a year at 30 s at a few
// stations, every element within 1e-12 m of the plain evaluation of the model
// (orvadel_reference: geoxyz, sunxyz, moonxyz, detide and rge), and every seventh
// element bit for bit the one-element evaluation.
void check_long_run(std::int32_t first_day, std::size_t count, double step_s,
                    const std::vector<double>& lat, const std::vector<double>& lon) {
  namespace ref = orvadel::reference;
  const points_view p{point_kind::geodetic, lat.data(), lon.data(), nullptr};
  std::vector<instant_input> t(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double s = step_s * static_cast<double>(k);
    const double days = std::floor(s / 86400.0);
    const std::int32_t day = first_day + static_cast<std::int32_t>(days);
    const double seconds = s - 86400.0 * days;
    t[k] = gps_instant(
        day, seconds,
        orvadel::time::gps_minus_utc_s(orvadel::time::builtin_leap_seconds, day, seconds));
  }
  std::vector<double> got(3 * lat.size() * count);
  ASSERT_TRUE(tide_outer(best_isa(), p, 0, lat.size(), t.data(), count, {}, got.data()));
  double worst = 0.0;
  for (std::size_t i = 0; i < lat.size(); ++i) {
    const double lat_rad = lat[i] / orvadel::deg_per_rad, lon_rad = lon[i] / orvadel::deg_per_rad;
    const ref::vec3 station = ref::geoxyz(lat_rad, lon_rad, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
      const double* row = &got[(i * count + k) * 3];
      const instant_input& x = t[k];
      const ref::vec3 d = ref::detide(station, x.mjd_day, x.day_fraction,
                                      ref::sunxyz(x.mjd_day, x.mjd_day, x.day_fraction),
                                      ref::moonxyz(x.mjd_day, x.mjd_day, x.day_fraction));
      const ref::vec3 neu = ref::rge(lat_rad, lon_rad, d);
      for (int c = 0; c < 3; ++c) worst = std::fmax(worst, std::fabs(row[c] - neu[c]));
      ASSERT_TRUE(std::isfinite(row[0]) && std::isfinite(row[1]) && std::isfinite(row[2]));
      if (k % 7 == 0) {
        const auto want = reference_tide(p, i, x, {});
        for (int c = 0; c < 3; ++c) ASSERT_SAME_DOUBLE_OR_FAIL(row[c], want[c]) << i << ", " << k;
      }
    }
  }
  EXPECT_LE(worst, orvadel::testing::displacement_tolerance_m);
  std::printf("largest difference from the plain evaluation: %.3g m\n", worst);
}

// The slowly varying terms from spans (what the engine takes) against the exact terms,
// from the first years to the last that the engine takes: a day at 20 s at three
// stations, every element within 1e-12 m, the same bits on every lane width.
TEST(Batch, SpansStayWithinAPicometreOfTheExactTerms) {
  const std::vector<double> lat = {49.1442, -77.85, 0.5}, lon = {12.8789, 166.67, 280.0};
  const points_view p{point_kind::geodetic, lat.data(), lon.data(), nullptr};
  for (const std::int32_t day : {15100, 41500, 51544, 70000, 88000}) {
    SCOPED_TRACE(day);
    const std::size_t n = 4320;
    std::vector<instant_input> exact(n), spanned(n);
    std::map<std::int64_t, span_terms> spans;
    for (std::size_t k = 0; k < n; ++k) {
      exact[k] = gps_instant(day, 20.0 * static_cast<double>(k), 18.0);
      spanned[k] = exact[k];
      const std::int64_t quarter = span_quarter_of(exact[k].day_fraction);
      if (spans.count(quarter) == 0) make_span(day, quarter, spans[quarter]);
      spanned[k].span = &spans[quarter];
    }
    std::vector<double> want(3 * lat.size() * n), got(want.size()), other(want.size());
    ASSERT_TRUE(tide_outer(isa::scalar, p, 0, lat.size(), exact.data(), n, {}, want.data()));
    ASSERT_TRUE(tide_outer(best_isa(), p, 0, lat.size(), spanned.data(), n, {}, got.data()));
    double worst = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i)
      worst = std::fmax(worst, std::fabs(got[i] - want[i]));
    EXPECT_LE(worst, orvadel::testing::displacement_tolerance_m);
    for (const isa which : available_isas()) {
      ASSERT_TRUE(tide_outer(which, p, 0, lat.size(), spanned.data(), n, {}, other.data()));
      expect_same_rows(other.data(), got, isa_name(which));
    }
    std::printf("day %d: spans within %.3g m of the exact terms\n", static_cast<int>(day), worst);
  }
}

// A span formed with its nodes in lanes of any width has the bits of the one-lane span,
// over the days the engine takes and at every quarter.
TEST(Batch, SpansHaveTheSameBitsInEveryWidth) {
  for (const std::int32_t day : {15100, 41318, 51544, 60000, 70001, 88068}) {
    for (std::int64_t quarter = 0; quarter < 4; ++quarter) {
      SCOPED_TRACE(std::to_string(day) + " quarter " + std::to_string(quarter));
      span_terms one;
      make_span(day, quarter, one);
      for (const isa which : available_isas()) {
        SCOPED_TRACE(isa_name(which));
        span_terms other;
        std::memset(&other, 0x5a, sizeof other);
        make_span(which, day, quarter, other);
        for (int g = 0; g < 2; ++g) {
          ASSERT_SAME_DOUBLE_OR_FAIL(other.mid[g], one.mid[g]);
          ASSERT_SAME_DOUBLE_OR_FAIL(other.half[g], one.half[g]);
          ASSERT_SAME_DOUBLE_OR_FAIL(other.per_half[g], one.per_half[g]);
        }
        for (int q = 0; q < slow_term_count; ++q) {
          for (int k = 0; k <= span_degree; ++k)
            ASSERT_SAME_DOUBLE_OR_FAIL(other.c[q][k], one.c[q][k]) << "term " << q << ", " << k;
        }
      }
    }
  }
}

TEST(Batch, DayAtOneSecond) {
  check_long_run(57000, 86400, 1.0, {49.1442, -77.85, 0.5}, {12.8789, 166.67, 280.0});
}

TEST(Batch, YearAtThirtySeconds) {
  check_long_run(56658, 365 * 2880, 30.0, {-33.9, 71.3}, {-70.6, 203.4});
}

}  // namespace
