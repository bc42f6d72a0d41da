// ecef_to_geodetic, the inverse of geodetic_to_ecef on GRS80, through the core: against
// an extended-precision evaluation of the same fixed point, round trips with
// geodetic_to_ecef over the globe, and the points where the answer is known exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "constants.hpp"
#include "geodesy/geodetic.hpp"
#include "same_double.hpp"

namespace {

using orvadel::vec3;
using orvadel::geodesy::ecef_to_geodetic;
using orvadel::geodesy::geodetic_to_ecef;

constexpr double a = 6378137.0;
// a sqrt(1 - e^2), e^2 = 0.006694380022903416, with 50 digits (Python decimal).
constexpr double b = 6356752.3141403474;
constexpr double deg = 57.29577951308232;

// Heights from the deepest point below the ellipsoid the engine accepts to the highest,
// and a few between; the last two lie far outside, where the iteration starts worst.
constexpr double heights[] = {-12000.0, -430.0,  0.0,      1e-3,      2500.0,
                              8848.0,   30000.0, 100000.0, -350000.0, 250000.0};
constexpr double longitudes_deg[] = {0.0,   16.37,  90.0,  135.5,   179.999,
                                     180.0, -0.001, -77.0, -120.25, -180.0};

double distance(const vec3& u, const vec3& v) {
  return std::sqrt((u[0] - v[0]) * (u[0] - v[0]) + (u[1] - v[1]) * (u[1] - v[1]) +
                   (u[2] - v[2]) * (u[2] - v[2]));
}

// The latitudes of the grid: every quarter degree from pole to pole (both included).
template <typename F>
void for_each_grid_point(F f) {
  for (int k = -360; k <= 360; ++k) {
    for (double lon_deg : longitudes_deg) {
      for (double h : heights) f(k / 4.0 / deg, lon_deg / deg, h);
    }
  }
}

// The fixed point phi = atan2(z + e^2 N sin(phi), p) iterated to convergence in long
// double, and the height p cos(phi) + z sin(phi) - a sqrt(1 - e^2 sin^2(phi)).
struct reference_point {
  long double lat, height;
};
reference_point reference_inverse(const vec3& e) {
  const long double la = 6378137.0L, le2 = 0.006694380022903416L;
  const long double x = e[0], y = e[1], z = e[2];
  const long double p = std::sqrt(x * x + y * y);
  long double phi = std::atan2(z, p);
  for (int i = 0; i < 60; ++i) {
    const long double s = std::sin(phi);
    phi = std::atan2(z + le2 * la / std::sqrt(1.0L - le2 * s * s) * s, p);
  }
  const long double s = std::sin(phi), c = std::cos(phi);
  return {phi, p * c + z * s - la * std::sqrt(1.0L - le2 * s * s)};
}

std::string figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

// The latitude's error is the rounding of atan2 and of the correction added to it: at
// most a unit in the last place of a latitude near the poles (2.2e-16 rad), which is
// 1.4e-9 m along the meridian; the height carries the rounding of its own last bit.
TEST(EcefToGeodetic, AgreesWithAnExtendedPrecisionSolution) {
  if (std::numeric_limits<long double>::digits < 64) {
    GTEST_SKIP() << "long double has no more digits than double here: no reference";
  }
  double worst_lat_m = 0.0, worst_height = 0.0;
  for_each_grid_point([&](double lat, double lon, double h) {
    const vec3 e = geodetic_to_ecef(lat, lon, h);
    const auto g = ecef_to_geodetic(e);
    const reference_point r = reference_inverse(e);
    const double lat_m = static_cast<double>(std::fabs(g.lat_rad - r.lat)) * a;
    const double dh = static_cast<double>(std::fabs(g.height - r.height));
    worst_lat_m = std::max(worst_lat_m, lat_m);
    worst_height = std::max(worst_height, dh);
    ASSERT_LE(lat_m, 1.5e-9) << "latitude at " << lat * deg << " deg, height " << h;
    ASSERT_LE(dh, 1e-10) << "height at " << lat * deg << " deg, height " << h;
    ASSERT_SAME_DOUBLE_OR_FAIL(g.lon_rad, std::atan2(e[1], e[0]));
  });
  RecordProperty("worst_latitude_m", figure(worst_lat_m));
  RecordProperty("worst_height_m", figure(worst_height));
}

// geodetic -> Earth-fixed -> geodetic -> Earth-fixed.  The second position differs from
// the first only by the rounding of geodetic_to_ecef itself (a few units in the last
// place of 6.4e6 m, whose unit is 9.3e-10 m): 4e-9 m bounds it, and the heights agree
// as closely.
TEST(EcefToGeodetic, RoundTripsWithGeodeticToEcef) {
  double worst_position = 0.0, worst_height = 0.0;
  for_each_grid_point([&](double lat, double lon, double h) {
    const vec3 e = geodetic_to_ecef(lat, lon, h);
    const auto g = ecef_to_geodetic(e);
    const vec3 back = geodetic_to_ecef(g.lat_rad, g.lon_rad, g.height);
    worst_position = std::max(worst_position, distance(e, back));
    worst_height = std::max(worst_height, std::fabs(g.height - h));
    ASSERT_LE(distance(e, back), 4e-9) << lat * deg << " deg, " << lon * deg << " deg, " << h;
    ASSERT_LE(std::fabs(g.height - h), 4e-9) << lat * deg << " deg, " << lon * deg << " deg";
  });
  RecordProperty("worst_position_m", figure(worst_position));
  RecordProperty("worst_height_m", figure(worst_height));
}

struct exact_case {
  vec3 ecef;
  double lat, lon, height;
  double height_tol;
  const char* why;
};

const exact_case exact_cases[] = {
    {{a, 0.0, 0.0}, 0.0, 0.0, 0.0, 0.0, "on the equator at Greenwich"},
    {{a + 100000.0, 0.0, 0.0}, 0.0, 0.0, 100000.0, 0.0, "100 km above it"},
    {{0.0, -(a - 12000.0), 0.0}, 0.0, -orvadel::pi / 2, -12000.0, 0.0, "12 km below 90 W"},
    {{-a, 0.0, 0.0}, 0.0, orvadel::pi, 0.0, 0.0, "the antipode of Greenwich"},
    {{0.0, 0.0, b}, orvadel::pi / 2, 0.0, 0.0, 1e-9, "north pole on the ellipsoid"},
    {{0.0, 0.0, -b - 8000.0}, -orvadel::pi / 2, 0.0, 8000.0, 1e-9, "8 km above the south pole"},
    {{0.0, 0.0, b - 12000.0}, orvadel::pi / 2, 0.0, -12000.0, 1e-9, "12 km below the north pole"},
};

TEST(EcefToGeodetic, PointsKnownExactly) {
  for (const auto& c : exact_cases) {
    SCOPED_TRACE(c.why);
    const auto g = ecef_to_geodetic(c.ecef);
    EXPECT_SAME_DOUBLE(g.lat_rad, c.lat);
    EXPECT_SAME_DOUBLE(g.lon_rad, c.lon);
    EXPECT_NEAR_ABS(g.height, c.height, c.height_tol);
  }
}

TEST(EcefToGeodetic, PolesFromGeodeticToEcef) {
  // geodetic_to_ecef leaves x of about 4e-10 m at a pole (the residue of cos(pi/2)): the
  // latitude comes back within a unit in the last place, the height to 1e-9 m.
  for (double sign : {1.0, -1.0}) {
    for (double h : heights) {
      const double lat = sign * orvadel::pi / 2;
      const auto g = ecef_to_geodetic(geodetic_to_ecef(lat, 0.7, h));
      EXPECT_NEAR_ABS(g.lat_rad, lat, 2.3e-16) << "height " << h;
      EXPECT_NEAR_ABS(g.height, h, 1e-9) << "height " << h;
    }
  }
}

TEST(EcefToGeodetic, NanAndTheGeocentre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const vec3& e : {vec3{nan, 1.0, 6.4e6}, vec3{6.4e6, nan, 0.0}, vec3{1e6, 2e6, nan}}) {
    const auto g = ecef_to_geodetic(e);
    EXPECT_TRUE(std::isnan(g.lat_rad));
    EXPECT_TRUE(std::isnan(g.height));
  }
  const auto centre = ecef_to_geodetic({0.0, 0.0, 0.0});
  EXPECT_TRUE(std::isnan(centre.lat_rad));
  EXPECT_TRUE(std::isnan(centre.height));
}

}  // namespace
