// Shared pieces of the ephemeris tests: the constant blocks, the sidereal angle of a
// time pair, and the Earth-fixed vectors taken back to the equator and the ecliptic.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "orvadel.h"
#include "same_double.hpp"

// Stops a long sampling loop at the first sample out of tolerance.
#define ASSERT_NEAR_ABS(a, e, tol) ASSERT_PRED_FORMAT3(::orvadel_test::Near, a, e, tol)

namespace ephemeris_test {

constexpr double deg_per_rad = 57.29577951308232;
constexpr double sentinel = -12345.678;
// Mean obliquity of the ecliptic at J2000.0 (IAU 1976), degrees.
constexpr double obliquity_deg = 23.43929111;

struct vec {
  double x, y, z;
};

inline double length(const vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

inline double sidereal_angle(int32_t mjd, double frac) {
  double theta = sentinel;
  getghar_(&mjd, &frac, &theta);
  return theta;
}

inline vec sun(int32_t mjd, double frac) {
  double v[3] = {sentinel, sentinel, sentinel};
  sunxyz_(&mjd, &frac, v);
  return {v[0], v[1], v[2]};
}

inline vec moon(int32_t mjd, double frac) {
  double v[3] = {sentinel, sentinel, sentinel};
  moonxyz_(&mjd, &frac, v);
  return {v[0], v[1], v[2]};
}

// The Earth-fixed frame is the equatorial frame turned by the sidereal angle about z,
// so turning back by -theta gives equatorial components (x toward the equinox).
inline vec equatorial_of(const vec& ecef, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {ecef.x * c - ecef.y * s, ecef.x * s + ecef.y * c, ecef.z};
}

// Ecliptic latitude (degrees) of an Earth-fixed vector at the given sidereal angle.
inline double ecliptic_latitude_deg(const vec& ecef, double theta) {
  const vec e = equatorial_of(ecef, theta);
  const double eps = obliquity_deg / deg_per_rad;
  const double z_ecliptic = -e.y * std::sin(eps) + e.z * std::cos(eps);
  return std::asin(z_ecliptic / length(ecef)) * deg_per_rad;
}

inline double declination_deg(const vec& v) { return std::asin(v.z / length(v)) * deg_per_rad; }

// East longitude (degrees) of the point under the body.
inline double longitude_deg(const vec& v) { return std::atan2(v.y, v.x) * deg_per_rad; }

// Host-written garbage in the constant blocks.
inline void scribble_constant_blocks() {
  stuff_ = {1.0, 3.0, 6.0};
  comgrs_ = {6378000.0, 0.0067};
}

inline void expect_constant_blocks() {
  // The doubles nearest 180/pi, pi and 2*pi; the GRS80 a and e^2.
  EXPECT_SAME_DOUBLE(stuff_.deg_per_rad, 57.29577951308232);
  EXPECT_SAME_DOUBLE(stuff_.pi, 3.141592653589793);
  EXPECT_SAME_DOUBLE(stuff_.two_pi, 6.283185307179586);
  EXPECT_SAME_DOUBLE(comgrs_.semi_major_axis, 6378137.0);
  EXPECT_SAME_DOUBLE(comgrs_.ecc_squared, 0.006694380022903416);
}

// Cases from tests/ephemeris/reference/sun_moon_reference.py, an independent
// step-by-step evaluation of the series in Python.
struct body_case {
  int32_t mjd;
  double frac;
  int32_t reference_day;
  vec want;
  const char* why;
};

}  // namespace ephemeris_test
