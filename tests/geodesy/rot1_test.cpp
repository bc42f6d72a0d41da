// rot1_ through the shared library: components of a vector in a frame turned about the
// x axis.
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
// With c = cos(angle), s = sin(angle): (x, c y + s z, -s y + c z).  The 0.5 rad values
// are that formula in double precision (Python).  Seen from the turned frame the vector
// turns by -angle: at +90 deg the unit vector along y reads (0, 0, -1).
constexpr rot_case rot_cases[] = {
    {0.5, 1, 2, 3, 1, 3.1934417395933545, 1.6738966084627123, 1e-15, "general angle"},
    {half_pi, 0, 1, 0, 0, 0, -1, 1e-16, "+90 deg: y goes to -z; y_out is cos(pi/2) ~ 6e-17"},
    {-half_pi, 0, 1, 0, 0, 0, 1, 1e-16, "-90 deg: y goes to +z"},
    {0.0, -4, 5, -6, -4, 5, -6, 0.0, "zero angle: unchanged"},
};

TEST(Rot1, TableOfRotations) {
  for (const auto& c : rot_cases) {
    SCOPED_TRACE(c.why);
    double x = sentinel, y = sentinel, z = sentinel;
    rot1_(&c.angle, &c.x, &c.y, &c.z, &x, &y, &z);
    EXPECT_SAME_DOUBLE(x, c.want_x);  // the axis component is copied
    EXPECT_NEAR_ABS(y, c.want_y, c.tol);
    EXPECT_NEAR_ABS(z, c.want_z, c.tol);
  }
}

TEST(Rot1, AngleThenItsNegativeReturnsTheInput) {
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const double angle = -7.0 + 0.14 * i, back = -angle;
    const double x = 0.3 * i - 10.0, y = std::sin(0.9 * i) * 5.0, z = std::cos(1.3 * i) * 2.0;
    double x1, y1, z1, x2 = sentinel, y2 = sentinel, z2 = sentinel;
    rot1_(&angle, &x, &y, &z, &x1, &y1, &z1);
    rot1_(&back, &x1, &y1, &z1, &x2, &y2, &z2);
    const double len = std::sqrt(y * y + z * z);
    EXPECT_SAME_DOUBLE(x2, x);
    EXPECT_NEAR_ABS(y2, y, 1e-15 * len);
    EXPECT_NEAR_ABS(z2, z, 1e-15 * len);
  }
}

TEST(Rot1, InPlaceEqualsSeparateOutputs) {
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    const double angle = 0.37 * i - 9.0;
    const double x = 1.25 * i, y = -0.75 * i + 3.0, z = std::sin(i) * 1e6;
    double sx, sy, sz;
    rot1_(&angle, &x, &y, &z, &sx, &sy, &sz);
    double px = x, py = y, pz = z;
    rot1_(&angle, &px, &py, &pz, &px, &py, &pz);
    EXPECT_SAME_DOUBLE(px, sx);
    EXPECT_SAME_DOUBLE(py, sy);
    EXPECT_SAME_DOUBLE(pz, sz);
  }
}

}  // namespace
