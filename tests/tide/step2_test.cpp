// The fundamental arguments of the step-2 corrections (orvadel::tide::step2_arguments),
// reduced here as published by the remainder modulo 360, and the corrections before the
// epoch of those arguments, in the core.
#include "tide/step2.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "same_double.hpp"
#include "tide/step2_tables.hpp"

namespace {

using orvadel::vec3;
using orvadel::tide::fundamental_arguments;

// The arguments reduced by the floating remainder modulo 360 (a negative angle stays in
// (-360, 0]), the form in which they are published.
fundamental_arguments reduced(double hour_tt, double tide_centuries) {
  const fundamental_arguments a = orvadel::tide::step2_arguments(hour_tt, tide_centuries);
  return {std::fmod(a.s_prime, 360.0), std::fmod(a.tau, 360.0),     std::fmod(a.h, 360.0),
          std::fmod(a.p, 360.0),       std::fmod(a.n_prime, 360.0), std::fmod(a.ps, 360.0)};
}

// At tide_centuries 0 each polynomial is its constant term, held as the double shown;
// tau at hour 0 is 280.4606184 - 218.31664563, rounded once.
TEST(Step2Arguments, ConstantTermsAtTheEpoch) {
  const fundamental_arguments a = reduced(0.0, 0.0);
  EXPECT_SAME_DOUBLE(a.s_prime, 218.31664563);
  EXPECT_NEAR_ABS(a.tau, 62.14397277, 1e-12);  // degrees
  EXPECT_SAME_DOUBLE(a.h, 280.46645);
  EXPECT_SAME_DOUBLE(a.p, 83.35324312);
  EXPECT_SAME_DOUBLE(a.n_prime, 234.95544499);
  EXPECT_SAME_DOUBLE(a.ps, 282.93734098);

  // 15 degrees per hour of TT, from the same starting value.
  EXPECT_NEAR_ABS(reduced(1.0, 0.0).tau, 77.14397277, 1e-12);
  EXPECT_NEAR_ABS(reduced(7.0, 0.0).tau, 167.14397277, 1e-12);
}

// The four coefficients of the general precession and the T^3 and T^4 coefficients of h
// are used at single precision.  The expected angles are exact rational evaluations with
// those coefficients (tests/tide/reference/tide_reference.py), reduced keeping the sign.
// Each coefficient at double width would move s' or h by more than ten times the
// tolerance: at T = 1 by 2.6e-8 degrees (T coefficient of the precession); at T = 30000
// by 7.7e-4, 5.9e-3, 1.0e-3, 109 (precession, T to T^4) and 3.3e-3, 78.6 (h, T^3 and T^4).
struct width_case {
  double t;
  double s_prime, h;  // degrees
  double tol;         // degrees; rounding of terms up to 2e10 degrees at T = 30000
  const char* why;
};
constexpr width_case width_cases[] = {
    {1.0, 167.59440123521404, 281.2365021356784, 1e-9, "one century"},
    {30000.0, 235.16212622614503, -85.66841323506449, 5e-5, "every width shows"},
    {-30000.0, -119.50932191326578, -190.59584946898465, 5e-5, "negative angles stay in (-360, 0]"},
};

TEST(Step2Arguments, SinglePrecisionCoefficients) {
  for (const auto& c : width_cases) {
    SCOPED_TRACE(c.why);
    const fundamental_arguments a = reduced(0.0, c.t);
    EXPECT_NEAR_ABS(a.s_prime, c.s_prime, c.tol);
    EXPECT_NEAR_ABS(a.h, c.h, c.tol);
  }
}

// ---- corrections with negative reduced angles ------------------------------------

// The diurnal and long-period sums evaluated here from given angles, with the station's
// longitude from atan2: the corrections as functions of the angles, in metres.
struct geometry {
  double sin_phi, cos_phi, lon;
};
geometry geometry_of(const vec3& st) {
  const double r = std::sqrt(st[0] * st[0] + st[1] * st[1] + st[2] * st[2]);
  return {st[2] / r, std::hypot(st[0], st[1]) / r, std::atan2(st[1], st[0])};
}
vec3 to_earth_fixed(const geometry& g, double dr, double dn, double de) {
  const double sl = std::sin(g.lon), cl = std::cos(g.lon);
  return {dr * g.cos_phi * cl - dn * g.sin_phi * cl - de * sl,
          dr * g.cos_phi * sl - dn * g.sin_phi * sl + de * cl, dr * g.sin_phi + dn * g.cos_phi};
}
constexpr double rad_per_deg = 3.141592653589793 / 180.0;

vec3 diurnal_from_angles(const vec3& st, const fundamental_arguments& a) {
  const geometry g = geometry_of(st);
  vec3 sum{0.0, 0.0, 0.0};
  for (const auto& r : orvadel::tide::diurnal_table) {
    const double theta = (r.n_s * a.s_prime + a.tau + r.n_h * a.h + r.n_p * a.p +
                          r.n_np * a.n_prime + r.n_ps * a.ps) *
                             rad_per_deg +
                         g.lon;
    const double sp = g.sin_phi, cp = g.cos_phi;
    const double dr =
        2.0 * sp * cp * (r.radial_in * std::sin(theta) + r.radial_out * std::cos(theta));
    const double dn = (cp * cp - sp * sp) *
                      (r.transverse_in * std::sin(theta) + r.transverse_out * std::cos(theta));
    const double de = sp * (r.transverse_in * std::cos(theta) - r.transverse_out * std::sin(theta));
    const vec3 v = to_earth_fixed(g, dr, dn, de);
    for (int i = 0; i < 3; ++i) sum[i] += v[i] / 1000.0;
  }
  return sum;
}

vec3 long_period_from_angles(const vec3& st, const fundamental_arguments& a) {
  const geometry g = geometry_of(st);
  vec3 sum{0.0, 0.0, 0.0};
  for (const auto& r : orvadel::tide::long_period_table) {
    const double theta =
        (r.n_s * a.s_prime + r.n_h * a.h + r.n_p * a.p + r.n_np * a.n_prime + r.n_ps * a.ps) *
        rad_per_deg;
    const double sp = g.sin_phi, cp = g.cos_phi;
    const double dr =
        (1.5 * sp * sp - 0.5) * (r.radial_in * std::cos(theta) + r.radial_out * std::sin(theta));
    const double dn =
        2.0 * sp * cp * (r.transverse_in * std::cos(theta) + r.transverse_out * std::sin(theta));
    const vec3 v = to_earth_fixed(g, dr, dn, 0.0);
    for (int i = 0; i < 3; ++i) sum[i] += v[i] / 1000.0;
  }
  return sum;
}

double shifted(double deg) { return deg < 0.0 ? deg + 360.0 : deg; }

// Before MJD 51544.0 the reduced angles come out negative and are used as they are;
// the corrections are those of the same angles shifted into [0, 360).
TEST(FrequencyCorrection, NegativeCenturiesActAsShiftedAngles) {
  const vec3 stations[] = {{4075578.385, 931852.890, 4801570.154},
                           {-2300000.0, -4800000.0, 3600000.0},
                           {5041000.0, 1685000.0, -3530000.0}};
  for (double t : {-0.316, -1.0e-3, -2.5}) {
    for (double hour : {0.3, 17.9}) {
      SCOPED_TRACE(testing::Message() << "tide_centuries " << t << ", hour_tt " << hour);
      const fundamental_arguments a = reduced(hour, t);
      EXPECT_LT(a.s_prime, 0.0);  // s alone runs 481267.88 degrees a century
      const fundamental_arguments s{shifted(a.s_prime), shifted(a.tau),     shifted(a.h),
                                    shifted(a.p),       shifted(a.n_prime), shifted(a.ps)};
      for (const auto& st : stations) {
        const vec3 diu = orvadel::tide::frequency_correction_diurnal(st, hour, t);
        const vec3 diu_want = diurnal_from_angles(st, s);
        const vec3 lon = orvadel::tide::frequency_correction_long_period(st, t);
        const vec3 lon_want = long_period_from_angles(st, s);
        for (int i = 0; i < 3; ++i) {
          EXPECT_NEAR_ABS(diu[i], diu_want[i], 1e-15);  // m
          EXPECT_NEAR_ABS(lon[i], lon_want[i], 1e-15);
        }
      }
    }
  }
}

}  // namespace
