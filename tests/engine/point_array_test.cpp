// Points as strided arrays (orvadel_tide_outer_array): a grid of two broadcast axes,
// interleaved Earth-fixed records walked backwards, a single point of rank 0 and a
// three-dimensional stack give the bits of orvadel_tide_outer over the same coordinates
// in plain arrays; bad layouts are refused with nothing written, and a point out of the
// domain is named by its flat index.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

// Strides are in bytes, so one step along a plain array of doubles is d. It is signed so that -3 *
// d is a negative stride.
constexpr std::ptrdiff_t d = sizeof(double);

// The caller gives the number of points instead of having it computed from p.shape, because the
// refused layouts include shapes whose product overflows or whose rank is invalid.
result outer_array(const orvadel_options& o, const orvadel_point_array& p,
                   const orvadel_instants& t, std::size_t points) {
  result r;
  r.out.assign(3 * points * t.count, sentinel);
  std::memset(&r.report, 0x5a, sizeof r.report);
  r.status = orvadel_tide_outer_array(&o, &p, &t, r.out.data(), r.out.size(), &r.report);
  return r;
}

// Zeroing matters: a stride left at 0 repeats the same value along that axis, which is how the
// tests broadcast, and a pointer left NULL means no array. The caller keeps ndim equal to the
// length of shape.
orvadel_point_array array_of(int ndim, std::initializer_list<std::size_t> shape) {
  orvadel_point_array p{};
  p.ndim = ndim;
  std::size_t k = 0;
  for (const std::size_t n : shape) p.shape[k++] = n;
  return p;
}

// Returned by value; in calls such as two_instants().view() the temporary lives until the end of
// the full expression, so the borrowed pointers last through the engine call.
instants two_instants() {
  instants t;
  t.add(61041, 43200.5);
  t.add(61100, 3.25);
  return t;
}

// The last axis varies fastest, so grid point (j, k) is flat point 5 * j + k, the order in which
// the nested loops add the points.
TEST(EnginePointArrays, GridOfBroadcastAxesIsTheOuterCallOfItsPoints) {
  const std::vector<double> lat = {-60.5, 0.0, 12.25, 89.0};
  const std::vector<double> lon = {-170.0, -3.5, 45.0, 181.0, 359.5};
  const std::vector<double> height = {0.0, 250.0, -30.0, 1200.0};  // per latitude
  points flat;
  for (std::size_t j = 0; j < lat.size(); ++j)
    for (std::size_t k = 0; k < lon.size(); ++k) flat.add(lat[j], lon[k], height[j]);
  orvadel_point_array grid = array_of(2, {lat.size(), lon.size()});
  grid.a = lat.data();
  grid.b = lon.data();
  grid.c = height.data();
  // Latitude and height step along axis 0 and longitude along axis 1; the other strides stay 0.
  // Point (2, 3) thus reads latitude 12.25, longitude 181 and height -30, which is flat point 13.
  grid.a_strides[0] = d;
  grid.b_strides[1] = d;
  grid.c_strides[0] = d;
  for (const int threads : {1, 0}) {
    const orvadel_options o = options(threads);
    const result want = outer(o, flat.view(), two_instants().view());
    const result got = outer_array(o, grid, two_instants().view(), flat.size());
    ASSERT_TRUE(succeeded(want));
    ASSERT_TRUE(succeeded(got));
    EXPECT_TRUE(same_bits(got.out, want.out));
  }
  // Without heights: on the ellipsoid.
  grid.c = nullptr;
  // view() now passes NULL for c, matching grid.c.
  flat.heights = false;
  for (auto& h : flat.c) h = 0.0;
  EXPECT_TRUE(same_bits(outer_array(options(), grid, two_instants().view(), flat.size()).out,
                        outer(options(), flat.view(), two_instants().view()).out));
}

TEST(EnginePointArrays, ReadsThatStartWithinARowCarryIntoTheNextDimensions) {
  // Rows of 301 points: the blocks the checks read and the chunks the threads take
  // begin within a row and cross several.
  std::vector<double> lat(5), lon(301), height(2);
  for (std::size_t j = 0; j < lat.size(); ++j) lat[j] = -70.0 + 33.5 * static_cast<double>(j);
  for (std::size_t k = 0; k < lon.size(); ++k) lon[k] = -180.0 + 1.2 * static_cast<double>(k);
  height = {-25.0, 3000.0};
  points flat;
  for (const double la : lat)
    for (const double h : height)
      for (const double lo : lon) flat.add(la, lo, h);
  // The axis order has to follow the loops above: latitude, height, longitude. Of the 3010 points,
  // flat index 1000 is 1 * 602 + 1 * 301 + 97, so latitude 1, height 1, longitude 97.
  orvadel_point_array grid = array_of(3, {lat.size(), height.size(), lon.size()});
  grid.a = lat.data();
  grid.b = lon.data();
  grid.c = height.data();
  grid.a_strides[0] = d;
  grid.c_strides[1] = d;
  grid.b_strides[2] = d;
  // The reference runs on one thread and the strided call with threads 0, so a chunk started at
  // the wrong place within a row would show as different bits.
  const result want = outer(options(1), flat.view(), two_instants().view());
  ASSERT_TRUE(succeeded(want));
  EXPECT_TRUE(
      same_bits(outer_array(options(0), grid, two_instants().view(), flat.size()).out, want.out));
}

TEST(EnginePointArrays, InterleavedRecordsWalkedBackwards) {
  // x, y, z of each point side by side, read from the last record to the first.
  const std::vector<double> records = {4194424.0,  1162702.0,  4647245.0,   // record 0
                                       -2409150.0, -4478573.0, 3838617.0,   // record 1
                                       1130774.0,  -4831254.0, 3994106.0};  // record 2
  points flat;
  // r is signed so that the countdown can end below 0.
  for (int r = 2; r >= 0; --r) {
    const auto i = static_cast<std::size_t>(3 * r);
    flat.add(records[i], records[i + 1], records[i + 2]);
  }
  orvadel_point_array p = array_of(1, {3});
  // The pointers name the first point read, here the last record, and not the lowest address of
  // the array.
  p.a = &records[6];
  p.b = &records[7];
  p.c = &records[8];
  // Three doubles back, -24 bytes: a reads records[6], then records[3], then records[0].
  p.a_strides[0] = p.b_strides[0] = p.c_strides[0] = -3 * d;
  orvadel_options o = options();
  // The same options serve both calls, so a, b and c are taken as x, y and z in each.
  o.points = ORVADEL_POINTS_XYZ;
  const result want = outer(o, flat.view(), two_instants().view());
  ASSERT_TRUE(succeeded(want));
  EXPECT_TRUE(same_bits(outer_array(o, p, two_instants().view(), 3).out, want.out));
}

TEST(EnginePointArrays, RankZeroIsOnePointAndRankThreeAStack) {
  const double lat = 48.2, lon = 16.37, h = 180.0;
  // With no axes the shape's product is the empty one, 1, so the output holds one point at two
  // instants, six values.
  orvadel_point_array one = array_of(0, {});
  one.a = &lat;
  one.b = &lon;
  one.c = &h;
  points p;
  p.add(lat, lon, h);
  EXPECT_TRUE(same_bits(outer_array(options(), one, two_instants().view(), 1).out,
                        outer(options(), p.view(), two_instants().view()).out));

  // Shape {2, 3, 2}: latitude along the first axis, longitude along the second, height
  // along the third.
  const std::vector<double> lats = {10.0, -20.0}, lons = {0.5, 100.0, -45.0}, hs = {0.0, 500.0};
  // Flat index 7 is 1 * 6 + 0 * 2 + 1: latitude -20, longitude 0.5, height 500.
  orvadel_point_array stack = array_of(3, {2, 3, 2});
  stack.a = lats.data();
  stack.b = lons.data();
  stack.c = hs.data();
  stack.a_strides[0] = d;
  stack.b_strides[1] = d;
  stack.c_strides[2] = d;
  points flat;
  for (const double la : lats)
    for (const double lo : lons)
      for (const double he : hs) flat.add(la, lo, he);
  EXPECT_TRUE(same_bits(outer_array(options(0), stack, two_instants().view(), 12).out,
                        outer(options(1), flat.view(), two_instants().view()).out));
}

TEST(EnginePointArrays, RefusesBadLayoutsAndNamesPointsByFlatIndex) {
  const std::vector<double> v = {1.0, 2.0, 3.0};
  struct bad_case {
    orvadel_point_array p;
    std::size_t points;  // the output's rows
    const char* why;
  };
  std::vector<bad_case> cases;
  // A valid layout without heights; most cases copy it and spoil one thing, so the refusal can be
  // traced to that. The copies point into v, which must outlive them.
  orvadel_point_array p = array_of(1, {3});
  p.a = p.b = v.data();
  p.a_strides[0] = p.b_strides[0] = d;
  bad_case rank{p, 3, "a rank beyond the largest"};
  rank.p.ndim = ORVADEL_MAX_DIMENSIONS + 1;
  cases.push_back(rank);
  bad_case negative_rank{p, 3, "a negative rank"};
  negative_rank.p.ndim = -1;
  cases.push_back(negative_rank);
  // SIZE_MAX / 2 times 3 does not fit size_t, while the strides are all 0, so the count alone is
  // at fault.
  bad_case product{array_of(3, {SIZE_MAX / 2, 3, 1}), 3, "a count that overflows"};
  product.p.a = product.p.b = v.data();
  cases.push_back(product);
  bad_case reach{p, 3, "strides that reach beyond the address space"};
  reach.p.shape[0] = 3;
  // The last index, 2, times this stride is PTRDIFF_MAX + 1, one more than a signed offset can
  // hold.
  reach.p.b_strides[0] = PTRDIFF_MAX / 2 + 1;
  cases.push_back(reach);
  bad_case missing{p, 3, "no latitudes"};
  missing.p.a = nullptr;
  cases.push_back(missing);
  for (const bad_case& c : cases) {
    const result r = outer_array(options(), c.p, two_instants().view(), c.points);
    EXPECT_EQ(r.status, ORVADEL_ERROR_ARGUMENT) << c.why;
    EXPECT_TRUE(r.all_sentinel()) << c.why;
  }

  // Latitudes {0, 95}: the grid's point (1, 0), flat index 3, is the first bad one.
  const std::vector<double> lat = {0.0, 95.0}, lon = {0.0, 10.0, 20.0};
  // Flat index 3 is 1 * 3 + 0. Points 4 and 5 share latitude 95, so the report must name the
  // lowest bad index, not just any bad one.
  orvadel_point_array grid = array_of(2, {2, 3});
  grid.a = lat.data();
  grid.b = lon.data();
  grid.a_strides[0] = d;
  grid.b_strides[1] = d;
  const result r = outer_array(options(0), grid, two_instants().view(), 6);
  EXPECT_EQ(r.status, ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(r.report.index, 3);
  EXPECT_NE(std::string(r.report.message).find("latitude 95"), std::string::npos)
      << r.report.message;
  EXPECT_TRUE(r.all_sentinel());
}

}  // namespace
