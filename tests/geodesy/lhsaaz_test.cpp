// lhsaaz_ through the shared library: range, azimuth from north toward east in
// (-pi, pi] (and -pi for a south vector whose east is -0), and vertical angle, for
// vectors along and between the local axes.
#include <gtest/gtest.h>

#include <cmath>

#include "orvadel.h"
#include "same_double.hpp"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;      // the double nearest pi/2
constexpr double quarter_pi = 0.78539816339744828;  // the double nearest pi/4
constexpr double sentinel = -12345.678;

struct aaz_case {
  double north, east, up;
  double range, azimuth, vertical_angle;
  double tol;  // rad and length unit; 0 where atan2 and sqrt give exact results
  const char* why;
};
// const, not constexpr: std::sqrt is no constant expression in standard C++.
const aaz_case aaz_cases[] = {
    {1, 0, 0, 1, 0, 0, 0.0, "due north"},
    {0, 1, 0, 1, half_pi, 0, 0.0, "due east: azimuth counts from north toward east"},
    {0, -1, 0, 1, -half_pi, 0, 0.0, "due west: negative, not brought into 0..2pi"},
    {-1, 0, 0, 1, pi, 0, 0.0, "due south: +pi, the upper end of the interval"},
    {0, 0, -2, 2, 0, -half_pi, 0.0, "straight down: azimuth of a zero horizontal part is 0"},
    {0, 0, 0, 0, 0, 0, 0.0, "zero vector: both angles 0"},
    // atan2's sign rule (C99 Annex F): atan2(-0, x) is -pi for x < 0 and for x = -0.
    {-1, -0.0, 0, 1, -pi, 0, 0.0, "due south with east -0: -pi, not folded to +pi"},
    {-0.0, -0.0, 0, 0, -pi, 0, 0.0, "negative zero north and east: -pi"},
    {-1, -1e-300, 0, 1, -pi, 0, 0.0, "an east too small to move the angle off -pi"},
    {3, -3, 0, std::sqrt(18.0), -quarter_pi, 0, 1e-15, "north-west: -pi/4"},
    {1, 1, std::sqrt(2.0), 2, quarter_pi, quarter_pi, 1e-15, "north-east, 45 deg up"},
};

TEST(Lhsaaz, AxesAndDiagonals) {
  for (const auto& c : aaz_cases) {
    SCOPED_TRACE(c.why);
    double range = sentinel, azimuth = sentinel, vertical = sentinel;
    lhsaaz_(&c.north, &c.east, &c.up, &range, &azimuth, &vertical);
    EXPECT_NEAR_ABS(range, c.range, c.tol);
    EXPECT_NEAR_ABS(azimuth, c.azimuth, c.tol);
    EXPECT_NEAR_ABS(vertical, c.vertical_angle, c.tol);
  }
}

TEST(Lhsaaz, VerticalAngleIsSignedByUp) {
  // 30 degrees above and below the horizon: up = tan(30 deg) times the horizontal part.
  const double north = 3.0, east = 4.0, up = 5.0 / std::sqrt(3.0), down = -up;
  double range = sentinel, azimuth = sentinel, vertical = sentinel;
  lhsaaz_(&north, &east, &up, &range, &azimuth, &vertical);
  EXPECT_NEAR_ABS(vertical, pi / 6, 1e-15);
  EXPECT_NEAR_ABS(azimuth, std::atan(4.0 / 3.0), 1e-15);
  EXPECT_NEAR_ABS(range, 10.0 / std::sqrt(3.0), 1e-14);
  lhsaaz_(&north, &east, &down, &range, &azimuth, &vertical);
  EXPECT_NEAR_ABS(vertical, -pi / 6, 1e-15);
}

}  // namespace
