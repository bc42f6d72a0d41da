// rot3_ through the shared library: components of a vector in a frame turned about the
// z axis.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr double half_pi = 1.5707963267948966;
constexpr double sentinel = -12345.678;

struct rot_case {
  double angle, x, y, z;
  double want_x, want_y, want_z;
  double tol;
  const char* why;
};
// With c = cos(angle), s = sin(angle): (c x + s y, -s x + c y, z).  The 0.5 rad values
// are that formula in double precision (Python).  Seen from the turned frame the vector
// turns by -angle: at +90 deg the unit vector along x reads (0, -1, 0).
constexpr rot_case rot_cases[] = {
    {0.5, 1, 2, 3, 1.8364336390987788, 1.2757395851765425, 3, 1e-15, "general angle"},
    {half_pi, 1, 0, 0, 0, -1, 0, 1e-16, "+90 deg: x goes to -y; x_out is cos(pi/2) ~ 6e-17"},
    {-half_pi, 1, 0, 0, 0, 1, 0, 1e-16, "-90 deg: x goes to +y"},
    {0.0, -4, 5, -6, -4, 5, -6, 0.0, "zero angle: unchanged"},
};

TEST(Rot3, TableOfRotations) {
  for (const auto& c : rot_cases) {
    SCOPED_TRACE(c.why);
    double x = sentinel, y = sentinel, z = sentinel;
    rot3_(&c.angle, &c.x, &c.y, &c.z, &x, &y, &z);
    EXPECT_NEAR_ABS(x, c.want_x, c.tol);
    EXPECT_NEAR_ABS(y, c.want_y, c.tol);
    EXPECT_SAME_DOUBLE(z, c.want_z);  // the axis component is copied
  }
}

TEST(Rot3, AngleThenItsNegativeReturnsTheInput) {
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const double angle = -7.0 + 0.14 * i, back = -angle;
    const double x = std::sin(0.9 * i) * 5.0, y = std::cos(1.3 * i) * 2.0, z = 0.3 * i - 10.0;
    double x1, y1, z1, x2 = sentinel, y2 = sentinel, z2 = sentinel;
    rot3_(&angle, &x, &y, &z, &x1, &y1, &z1);
    rot3_(&back, &x1, &y1, &z1, &x2, &y2, &z2);
    const double len = std::sqrt(x * x + y * y);
    EXPECT_NEAR_ABS(x2, x, 1e-15 * len);
    EXPECT_NEAR_ABS(y2, y, 1e-15 * len);
    EXPECT_SAME_DOUBLE(z2, z);
  }
}

TEST(Rot3, InPlaceEqualsSeparateOutputs) {
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    const double angle = 0.37 * i - 9.0;
    const double x = std::sin(i) * 1e6, y = -0.75 * i + 3.0, z = 1.25 * i;
    double sx, sy, sz;
    rot3_(&angle, &x, &y, &z, &sx, &sy, &sz);
    double px = x, py = y, pz = z;
    rot3_(&angle, &px, &py, &pz, &px, &py, &pz);
    EXPECT_SAME_DOUBLE(px, sx);
    EXPECT_SAME_DOUBLE(py, sy);
    EXPECT_SAME_DOUBLE(pz, sz);
  }
}

}  // namespace
