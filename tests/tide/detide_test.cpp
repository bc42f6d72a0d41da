// detide_ through the shared library: the displacement against an independent
// evaluation, its make-up from the degree-2/3 part (core) and the five corrections (C
// entries), the day boundary, aliasing, the polar axis and the geocentre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "orvadel.h"
#include "same_double.hpp"
#include "tide/displacement.hpp"
#include "tide_cases.hpp"

namespace {

using namespace tide_test;

TEST(Detide, MatchesIndependentEvaluation) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 got = call_detide(c.station, c.mjd_day, c.day_fraction, c.sun, c.moon);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], c.detide[i], displacement_tol);
  }
}

// The displacement is the degree-2/3 part plus st1idiu_, st1isem_, st1l1_, step2diu_ and
// step2lon_, with F2 = (mass ratio R) (R / r)^3 and the TT hour and centuries formed
// from the GPS time pair.  detide_ sums the corrections in the station's frame before it
// turns them, so the two agree to rounding: 2e-16 m, a few units in the last place of
// a displacement of some decimetres, while the smallest correction here is above 1e-7 m.
TEST(Detide, IsTheDegree23PartPlusTheFiveCorrections) {
  constexpr double radius = 6378136.55, sun_ratio = 332945.943062, moon_ratio = 0.012300034;
  struct instant {
    std::int32_t mjd_day;
    double day_fraction;
  };
  const instant instants[] = {{54934, 0.0},    {57000, 0.75}, {40000, 0.3},
                              {51544, 0.9994}, {55000, 1.0},  {48000, -0.25}};
  for (const auto& c : reference_cases) {
    for (const auto& t : instants) {
      SCOPED_TRACE(testing::Message() << c.why << " at " << t.mjd_day << " + " << t.day_fraction);
      const double d = t.mjd_day + (t.day_fraction * 86400.0 + 51.184) / 86400.0;
      const double centuries = (d - 51544.0) / 36525.0;
      const double hour = (d - static_cast<std::int32_t>(d)) * 24.0;
      const double q_sun =
          radius / std::sqrt((c.sun[0] * c.sun[0] + c.sun[1] * c.sun[1]) + c.sun[2] * c.sun[2]);
      const double q_moon = radius / std::sqrt((c.moon[0] * c.moon[0] + c.moon[1] * c.moon[1]) +
                                               c.moon[2] * c.moon[2]);
      const double f2_sun = (sun_ratio * radius) * (q_sun * q_sun * q_sun);
      const double f2_moon = (moon_ratio * radius) * (q_moon * q_moon * q_moon);

      using namespace orvadel::tide;
      v3 want = degree23_displacement(c.station, make_body(c.sun, sun_mass_ratio * earth_radius),
                                      make_body(c.moon, moon_mass_ratio * earth_radius));
      const v3 parts[] = {call_step1(st1idiu_, c.station, c.sun, c.moon, f2_sun, f2_moon),
                          call_step1(st1isem_, c.station, c.sun, c.moon, f2_sun, f2_moon),
                          call_step1(st1l1_, c.station, c.sun, c.moon, f2_sun, f2_moon),
                          call_step2(step2diu_, c.station, hour, centuries),
                          call_step2(step2lon_, c.station, hour, centuries)};
      double smallest = 1.0;
      for (const v3& p : parts) {
        for (int i = 0; i < 3; ++i) want[i] += p[i];
        smallest = std::min(smallest, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
      }
      ASSERT_GT(smallest, 1e-7) << "every correction is far above the tolerance";

      const v3 got = call_detide(c.station, t.mjd_day, t.day_fraction, c.sun, c.moon);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(got[i], want[i], 2e-16);
    }
  }
}

// 24:00 GPS of day N and 0h of day N + 1 are one instant; the TT arguments differ by
// rounding only (a few 1e-12 days), which moves the displacement by far less than 1e-12 m.
TEST(Detide, DayFractionOneIsTheNextDay) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 a = call_detide(c.station, c.mjd_day, 1.0, c.sun, c.moon);
    const v3 b = call_detide(c.station, c.mjd_day + 1, 0.0, c.sun, c.moon);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(a[i], b[i], 1e-12);
  }
}

TEST(Detide, WritesEveryComponentAndKeepsItsInputs) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    v3 st = c.station, sun = c.sun, moon = c.moon;
    std::int32_t mjd = c.mjd_day;
    double frac = c.day_fraction;
    v3 out = sentinel3;
    detide_(st.data(), &mjd, &frac, sun.data(), moon.data(), out.data());
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(out[i], sentinel);
      EXPECT_SAME_DOUBLE(st[i], c.station[i]);
      EXPECT_SAME_DOUBLE(sun[i], c.sun[i]);
      EXPECT_SAME_DOUBLE(moon[i], c.moon[i]);
    }
    EXPECT_EQ(mjd, c.mjd_day);
    EXPECT_SAME_DOUBLE(frac, c.day_fraction);
  }
}

// The output may be the station array itself (or a body's array): the result is the one
// of separate arrays.
TEST(Detide, OutputMayAliasAnInput) {
  for (const auto& c : reference_cases) {
    SCOPED_TRACE(c.why);
    const v3 want = call_detide(c.station, c.mjd_day, c.day_fraction, c.sun, c.moon);
    std::int32_t mjd = c.mjd_day;
    double frac = c.day_fraction;

    v3 st = c.station;
    detide_(st.data(), &mjd, &frac, c.sun.data(), c.moon.data(), st.data());
    v3 sun = c.sun;
    detide_(c.station.data(), &mjd, &frac, sun.data(), c.moon.data(), sun.data());
    v3 moon = c.moon;
    detide_(c.station.data(), &mjd, &frac, c.sun.data(), moon.data(), moon.data());
    for (int i = 0; i < 3; ++i) {
      EXPECT_SAME_DOUBLE(st[i], want[i]);
      EXPECT_SAME_DOUBLE(sun[i], want[i]);
      EXPECT_SAME_DOUBLE(moon[i], want[i]);
    }
  }
}

// On the polar axis the corrections take longitude 0; the displacement is finite and is
// the limit of stations approaching the axis: 1e-9 m off it, from any side, the
// displacement differs by less than 1e-9 m.
TEST(Detide, PolarAxisIsTheLimitOfNearbyStations) {
  const double offsets[][2] = {{1e-9, 0.0}, {0.0, 1e-9}, {-6e-10, -8e-10}, {-1e-9, 0.0}};
  for (double pole_z : {6356752.314, -6356752.314}) {
    const v3 on_axis{0.0, 0.0, pole_z};
    for (const auto& c : reference_cases) {
      SCOPED_TRACE(testing::Message() << c.why << ", pole z " << pole_z);
      const v3 at_pole = call_detide(on_axis, c.mjd_day, c.day_fraction, c.sun, c.moon);
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(at_pole[i])) << i;
      EXPECT_GT(length(at_pole), 0.01);  // the degree-2 part alone is tens of mm
      for (const auto& o : offsets) {
        SCOPED_TRACE(testing::Message() << "offset " << o[0] << ", " << o[1]);
        const v3 near_axis =
            call_detide({o[0], o[1], pole_z}, c.mjd_day, c.day_fraction, c.sun, c.moon);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(near_axis[i], at_pole[i], 1e-9);  // m
      }
    }
  }
}

// A station, Sun or Moon at the geocentre has no direction: every component is NaN.
TEST(Detide, GeocentreGivesNaN) {
  const v3 zero{0.0, 0.0, 0.0};
  const auto& c = reference_cases[0];
  const v3 results[] = {call_detide(zero, c.mjd_day, c.day_fraction, c.sun, c.moon),
                        call_detide(c.station, c.mjd_day, c.day_fraction, zero, c.moon),
                        call_detide(c.station, c.mjd_day, c.day_fraction, c.sun, zero)};
  const char* why[] = {"station", "Sun", "Moon"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(why[k]);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(results[k][i])) << i;
  }
}

// Where the TT day number mjd_day + (86400 f + 51.184)/86400 leaves the 32-bit range
// the hour of the TT day is undefined and the displacement is NaN; just inside, finite.
TEST(Detide, TtDayBeyond32BitsGivesNaN) {
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  struct day_case {
    std::int32_t mjd_day;
    double day_fraction;
    bool finite;
    const char* why;
  };
  const day_case cases[] = {
      {hi, 0.0, true, "INT32_MAX + 51.184 s: truncates to INT32_MAX"},
      {hi, 1.0, false, "one day later: 2^31 + 51.184 s is out of range"},
      {lo, -1.0, true, "INT32_MIN - 1 day + 51.184 s truncates to INT32_MIN"},
      {lo, -1.5, false, "half a day earlier: below INT32_MIN"},
  };
  const auto& r = reference_cases[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const v3 d = call_detide(r.station, c.mjd_day, c.day_fraction, r.sun, r.moon);
    for (int i = 0; i < 3; ++i) {
      if (c.finite) {
        EXPECT_TRUE(std::isfinite(d[i])) << i;
      } else {
        EXPECT_TRUE(std::isnan(d[i])) << i;
      }
    }
  }
}

// A station so close to the polar axis that x*x + y*y underflows to 0 (about 2e-162 m)
// has no usable longitude: the displacement and all five corrections are NaN.  At
// 1e-150 m the square still holds, and the displacement is the polar one within 1e-9 m.
TEST(Detide, StationWithinUnderflowOfTheAxisGivesNaN) {
  const auto& c = reference_cases[0];
  const double z = 6356752.314;
  const v3 pole = call_detide({0.0, 0.0, z}, c.mjd_day, c.day_fraction, c.sun, c.moon);
  const v3 close = call_detide({1e-150, 0.0, z}, c.mjd_day, c.day_fraction, c.sun, c.moon);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(close[i], pole[i], 1e-9);

  for (const v3& station : {v3{1e-200, 0.0, z}, v3{0.0, -5e-324, -z}, v3{1e-170, 1e-170, z}}) {
    SCOPED_TRACE(testing::Message() << station[0] << ", " << station[1]);
    const v3 all_nan[] = {
        call_detide(station, c.mjd_day, c.day_fraction, c.sun, c.moon),
        call_step1(st1idiu_, station, c.sun, c.moon, c.f2_sun, c.f2_moon),
        call_step1(st1isem_, station, c.sun, c.moon, c.f2_sun, c.f2_moon),
        call_step1(st1l1_, station, c.sun, c.moon, c.f2_sun, c.f2_moon),
        call_step2(step2diu_, station, c.hour_tt, c.tide_centuries),
        call_step2(step2lon_, station, c.hour_tt, c.tide_centuries),
    };
    for (const v3& r : all_nan)
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(r[i])) << i;
  }
}

}  // namespace
