// step2lon_ through the shared library: the long-period frequency-dependence correction
// against an independent evaluation, that hour_tt is not read, that the correction lies
// in the station's meridian plane, and its radial value on the equator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvadel.h"
#include "same_double.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

TEST(Step2lon, MatchesIndependentEvaluation) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 got = call_step2(step2lon_, c.station, c.hour_tt, c.tide_centuries);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], c.step2lon[i], correction_tol);
  }
}

TEST(Step2lon, HourIsNotRead) {
  const double hours[] = {std::numeric_limits<double>::quiet_NaN(), -7.5, 1e300,
                          std::numeric_limits<double>::infinity()};
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 base = call_step2(step2lon_, c.station, 0.0, c.tide_centuries);
    for (double h : hours) {
      SCOPED_TRACE(testing::Message() << "hour_tt " << h);
      const v3 got = call_step2(step2lon_, c.station, h, c.tide_centuries);
      for (int i = 0; i < 3; ++i) EXPECT_SAME_DOUBLE(got[i], base[i]);
    }
  }
}

// The long-period terms have radial and north parts only: turned into the local frame
// at the geocentric latitude and longitude, the east component vanishes to rounding.
TEST(Step2lon, NoEastPart) {
  const v3 stations[] = {{4075578.385, 931852.890, 4801570.154},
                         {-2300000.0, -4800000.0, 3600000.0},
                         {5041000.0, 1685000.0, -3530000.0},
                         {-10.0, 3.0, -6356000.0}};
  for (double t : {0.0, 0.0928, -0.316, 1.7}) {
    for (const auto& st : stations) {
      SCOPED_TRACE(testing::Message() << "tide_centuries " << t << ", station " << st[0] << ", "
                                      << st[1] << ", " << st[2]);
      const v3 got = call_step2(step2lon_, st, 0.0, t);
      const v3 neu = to_local_geocentric(st, got);
      EXPECT_GT(std::fabs(neu[0]) + std::fabs(neu[2]), 1e-6);
      EXPECT_NEAR_ABS(neu[1], 0.0, 1e-18);
    }
  }
}

// Table 7.5b of the IERS Conventions (2003): multipliers of s', h, p, N', ps and the
// radial amplitudes in mm at single precision, in-phase (cos) and out-of-phase (sin).
struct long_period_radial {
  double m_s, m_h, m_p, m_n, m_ps;
  float in_phase, out_of_phase;
};
constexpr long_period_radial table_7_5b[] = {
    {0, 0, 0, 1, 0, 0.47f, 0.16f},    {0, 2, 0, 0, 0, -0.2f, -0.11f},
    {1, 0, -1, 0, 0, -0.11f, -0.09f}, {2, 0, 0, 0, 0, -0.13f, -0.15f},
    {2, 0, 0, 1, 0, -0.05f, -0.06f},
};

// On the equator (3 sin^2(phi) - 1)/2 = -1/2 and the north part vanishes: the correction
// is radial, -(in cos(theta) + out sin(theta))/2 summed over the rows, in mm.  At
// tide_centuries 0 the arguments are the constant terms of their polynomials.
TEST(Step2lon, EquatorialStationIsRadial) {
  const double s_prime = 218.31664563, h = 280.46645, p = 83.35324312, n = 234.95544499,
               ps = 282.93734098;
  double radial_mm = 0.0;
  for (const auto& r : table_7_5b) {
    const double theta = (r.m_s * s_prime + r.m_h * h + r.m_p * p + r.m_n * n + r.m_ps * ps) *
                         (3.141592653589793 / 180.0);
    radial_mm += -(static_cast<double>(r.in_phase) * std::cos(theta) +
                   static_cast<double>(r.out_of_phase) * std::sin(theta)) /
                 2.0;
  }
  const double radial = radial_mm / 1000.0;

  const v3 stations[] = {
      {6378137.0, 0.0, 0.0}, {3000000.0, -5628000.0, 0.0}, {-4510000.0, -4510000.0, 0.0}};
  for (const auto& st : stations) {
    SCOPED_TRACE(testing::Message() << "station " << st[0] << ", " << st[1]);
    for (double hour : {0.0, 13.0}) {
      const v3 got = call_step2(step2lon_, st, hour, 0.0);
      const v3 u = scaled(st, 1.0 / length(st));
      EXPECT_NEAR_ABS(dot(got, u), radial, 1e-18);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], radial * u[i], 1e-18);
    }
  }
}

TEST(Step2lon, DependsOnTheStationDirectionOnly) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 base = call_step2(step2lon_, c.station, 0.0, c.tide_centuries);
    for (double k : {1e-6, 0.37, 1.0 + 1e-3, 1e4}) {
      SCOPED_TRACE(testing::Message() << "station scaled by " << k);
      const v3 got = call_step2(step2lon_, scaled(c.station, k), 0.0, c.tide_centuries);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], base[i], 1e-18);
    }
  }
}

}  // namespace
