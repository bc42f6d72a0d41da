// geoxyz_ through the shared library: points of the GRS80 ellipsoid whose coordinates
// are known in closed form, a general point, and the constant blocks it re-stores.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double a = 6378137.0;  // GRS80 semi-major axis, m
// GRS80 semi-minor axis a*sqrt(1 - e^2) with e^2 = 0.006694380022903416, evaluated with
// 50 significant digits (Python decimal).
constexpr double b = 6356752.3141403474;
constexpr double sentinel = -12345.678;

struct geo_case {
  double lat, lon, height;
  double x, y, z;
  double tol;  // m; 0 where the arithmetic is exact
  const char* why;
};

// (pi/4, pi/4, 100): N = a / sqrt(1 - e^2/2); x = y = (N + 100)/2,
// z = (N(1 - e^2) + 100)/sqrt(2), evaluated with 50 digits (Python decimal).
constexpr geo_case geo_cases[] = {
    {0.0, 0.0, 0.0, a, 0.0, 0.0, 0.0, "equator at Greenwich: (a, 0, 0) exactly"},
    {0.0, 0.0, -1000.0, a - 1000.0, 0.0, 0.0, 0.0, "height adds along the normal"},
    {0.0, pi / 2, 0.0, 0.0, a, 0.0, 1e-9, "90 deg east: x is only the residue of cos(pi/2)"},
    {0.0, pi, 0.0, -a, 0.0, 0.0, 1e-9, "180 deg: the antipode of Greenwich"},
    {pi / 2, 0.0, 0.0, 0.0, 0.0, b, 1e-8, "north pole: z is the semi-minor axis"},
    {-pi / 2, 0.0, 0.0, 0.0, 0.0, -b, 1e-8, "south pole: the negative semi-minor axis"},
    {pi / 4, pi / 4, 100.0, 3194469.1450868258, 3194469.1450868258, 4487419.1194329099, 1e-6,
     "mid-latitude point 100 m above the ellipsoid"},
    {-pi / 4, -3 * pi / 4, 100.0, -3194469.1450868258, -3194469.1450868258, -4487419.1194329099,
     1e-6, "the same point mirrored through the centre"},
};

TEST(Geoxyz, ClosedFormPoints) {
  for (const auto& c : geo_cases) {
    SCOPED_TRACE(c.why);
    double x = sentinel, y = sentinel, z = sentinel;
    geoxyz_(&c.lat, &c.lon, &c.height, &x, &y, &z);
    EXPECT_NEAR_ABS(x, c.x, c.tol);
    EXPECT_NEAR_ABS(y, c.y, c.tol);
    EXPECT_NEAR_ABS(z, c.z, c.tol);
  }
}

TEST(Geoxyz, NanLatitudePassesThrough) {
  const double lat = std::nan(""), lon = 0.3, h = 0.0;
  double x = sentinel, y = sentinel, z = sentinel;
  geoxyz_(&lat, &lon, &h, &x, &y, &z);
  EXPECT_TRUE(std::isnan(x));
  EXPECT_TRUE(std::isnan(y));
  EXPECT_TRUE(std::isnan(z));
}

void expect_constant_blocks() {
  // The doubles nearest 180/pi, pi and 2*pi; the GRS80 a and e^2.
  EXPECT_SAME_DOUBLE(stuff_.deg_per_rad, 57.29577951308232);
  EXPECT_SAME_DOUBLE(stuff_.pi, 3.141592653589793);
  EXPECT_SAME_DOUBLE(stuff_.two_pi, 6.283185307179586);
  EXPECT_SAME_DOUBLE(comgrs_.semi_major_axis, 6378137.0);
  EXPECT_SAME_DOUBLE(comgrs_.ecc_squared, 0.006694380022903416);
}

// The blocks are there for the host: whatever it writes into them, geoxyz_ computes with
// its own constants and puts the blocks back.
TEST(Geoxyz, IgnoresAndRestoresTheConstantBlocks) {
  const double lat = 0.7, lon = -1.9, h = 250.0;
  stuff_ = {0.0, 0.0, 0.0};
  comgrs_ = {0.0, 0.0};
  double x0 = sentinel, y0 = sentinel, z0 = sentinel;
  geoxyz_(&lat, &lon, &h, &x0, &y0, &z0);
  expect_constant_blocks();

  stuff_ = {1.0, 3.0, 6.0};
  comgrs_ = {6378000.0, 0.0067};  // a different ellipsoid
  double x1 = sentinel, y1 = sentinel, z1 = sentinel;
  geoxyz_(&lat, &lon, &h, &x1, &y1, &z1);
  EXPECT_SAME_DOUBLE(x1, x0);
  EXPECT_SAME_DOUBLE(y1, y0);
  EXPECT_SAME_DOUBLE(z1, z0);
  expect_constant_blocks();
}

}  // namespace
