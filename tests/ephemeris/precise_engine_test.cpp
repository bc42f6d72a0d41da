// The engine with the precise Sun and Moon (ORVADEL_EPHEMERIS_PRECISE): the bodies it
// reports are ERFA's at the instant on every time scale, dut1 turns the Earth and
// nothing else, a dut1 outside (-0.9, 0.9) s is refused, and the tide stays within a
// millimetre of the series' over a year.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using engine_test::options;
using engine_test::result;

orvadel_options precise_options(int scale, double dut1, int threads = 1) {
  orvadel_options o = options(threads, scale);
  o.ephemeris = ORVADEL_EPHEMERIS_PRECISE;
  o.dut1 = dut1;
  return o;
}

struct bodies {
  orvadel_status status;
  std::vector<double> sun, moon;
};

bodies sun_moon(const orvadel_options& o, const orvadel_instants& t) {
  bodies b{ORVADEL_OK, std::vector<double>(3 * t.count, engine_test::sentinel),
           std::vector<double>(3 * t.count, engine_test::sentinel)};
  b.status = orvadel_sun_moon(&o, &t, b.sun.data(), b.moon.data(), b.sun.size(), nullptr);
  return b;
}

double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// ERFA's Earth-fixed Sun and Moon for two-part TT and UT1 dates, polar motion zero.
void erfa_bodies(double tt1, double tt2, double ut1, double ut2, double sun[3], double moon[3]) {
  double h[2][3], b[2][3], m[2][3], r[3][3];
  eraEpv00(tt1, tt2, h, b);
  eraMoon98(tt1, tt2, m);
  eraC2t06a(tt1, tt2, ut1, ut2, 0.0, 0.0, r);
  double s[3], l[3];
  for (int k = 0; k < 3; ++k) {
    s[k] = -h[0][k] * ERFA_DAU;
    l[k] = m[0][k] * ERFA_DAU;
  }
  eraRxp(r, s, sun);
  eraRxp(r, l, moon);
}

// ---- the bodies on each scale ------------------------------------------------------------

struct utc_case {
  int year, month, day, hour, minute;
  double second, dut1;
  const char* why;
};
constexpr utc_case utc_cases[] = {
    {1972, 1, 1, 0, 0, 0.0, 0.0, "the first day of the leap seconds"},
    {1985, 3, 10, 7, 30, 15.5, 0.25, "1985"},
    {2009, 4, 13, 12, 34, 56.0, 0.61, "2009"},
    {2016, 12, 31, 23, 59, 59.75, 0.4, "the last second before a leap second"},
    {2021, 8, 1, 18, 0, 0.0, -0.15, "after the last leap second"},
    {2075, 6, 15, 3, 20, 0.0, -0.8, "2075"},
};

TEST(EnginePrecise, BodiesAreErfaOnEveryScale) {
  for (const auto& c : utc_cases) {
    SCOPED_TRACE(c.why);
    // ERFA's own conversions of the UTC instant: TT through TAI, UT1 with dut1.
    double u1, u2, a1, a2, t1, t2, b1, b2;
    ASSERT_GE(eraDtf2d("UTC", c.year, c.month, c.day, c.hour, c.minute, c.second, &u1, &u2), 0);
    ASSERT_GE(eraUtctai(u1, u2, &a1, &a2), 0);
    ASSERT_EQ(eraTaitt(a1, a2, &t1, &t2), 0);
    ASSERT_GE(eraUtcut1(u1, u2, c.dut1, &b1, &b2), 0);
    double sun[3], moon[3];
    erfa_bodies(t1, t2, b1, b2, sun, moon);

    double tai_minus_utc;
    ASSERT_GE(eraDat(c.year, c.month, c.day, 0.0, &tai_minus_utc), 0);
    double djm0, mjd;
    ASSERT_EQ(eraCal2jd(c.year, c.month, c.day, &djm0, &mjd), 0);
    const double utc_s = c.hour * 3600.0 + c.minute * 60.0 + c.second;
    const auto day = static_cast<std::int32_t>(mjd);
    // The same instant on each scale, as seconds of its UTC day (the engine carries
    // seconds past 86400 into the next day itself when they are evenly spaced; these
    // explicit ones stay within the day).
    struct on_scale {
      int scale;
      double seconds;
    };
    for (const on_scale s :
         {on_scale{ORVADEL_SCALE_UTC, utc_s}, on_scale{ORVADEL_SCALE_TAI, utc_s + tai_minus_utc},
          on_scale{ORVADEL_SCALE_TT, utc_s + tai_minus_utc + 32.184},
          on_scale{ORVADEL_SCALE_GPS, utc_s + tai_minus_utc - 19.0}}) {
      if (s.scale == ORVADEL_SCALE_GPS && c.year < 1980) continue;  // before the GPS epoch
      if (s.seconds >= 86400.0) continue;                           // another day's label
      SCOPED_TRACE(s.scale);
      engine_test::instants t;
      t.add(day, s.seconds);
      const bodies e = sun_moon(precise_options(s.scale, c.dut1), t.view());
      ASSERT_EQ(e.status, ORVADEL_OK);
      // The scales' seconds and the two-part dates are split differently: some 1e-11 s,
      // well under a millimetre for either body.
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(e.sun[k], sun[k], 1e-13 * norm3(sun)) << "component " << k;
        EXPECT_NEAR(e.moon[k], moon[k], 1e-13 * norm3(moon)) << "component " << k;
      }
    }
  }
}

TEST(EnginePrecise, Dut1TurnsTheEarthOnlyAndOnlyForThePreciseBodies) {
  engine_test::instants t;
  t.add(55000, 43200.0);
  t.add(58000, 3600.0);
  for (const double dut1 : {0.5, -0.7}) {
    SCOPED_TRACE(dut1);
    const bodies zero = sun_moon(precise_options(ORVADEL_SCALE_UTC, 0.0), t.view());
    const bodies turned = sun_moon(precise_options(ORVADEL_SCALE_UTC, dut1), t.view());
    ASSERT_EQ(zero.status, ORVADEL_OK);
    ASSERT_EQ(turned.status, ORVADEL_OK);
    // UT1 later by dut1: the Earth turned further east by the Earth rotation angle's
    // rate times dut1, so each body's Earth-fixed longitude is that much smaller.
    const double turn = 2.0 * M_PI * 1.00273781191135448 * dut1 / 86400.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double* s0 = &zero.sun[3 * i];
      const double* s1 = &turned.sun[3 * i];
      const double* m0 = &zero.moon[3 * i];
      const double* m1 = &turned.moon[3 * i];
      EXPECT_NEAR(std::remainder(std::atan2(s1[1], s1[0]) - std::atan2(s0[1], s0[0]), 2 * M_PI),
                  -turn, 1e-10);
      EXPECT_NEAR(std::remainder(std::atan2(m1[1], m1[0]) - std::atan2(m0[1], m0[0]), 2 * M_PI),
                  -turn, 1e-10);
      EXPECT_NEAR(s1[2], s0[2], 1e-12 * norm3(s0));  // z stays (polar motion zero)
      EXPECT_NEAR(m1[2], m0[2], 1e-12 * norm3(m0));
    }
    // The series ignore dut1: the same bits.
    orvadel_options series0 = options(1, ORVADEL_SCALE_UTC), series1 = series0;
    series1.dut1 = dut1;
    const bodies a = sun_moon(series0, t.view()), b = sun_moon(series1, t.view());
    EXPECT_TRUE(engine_test::same_bits(a.sun, b.sun));
    EXPECT_TRUE(engine_test::same_bits(a.moon, b.moon));
  }
}

TEST(EnginePrecise, Dut1OutsideItsRangeIsAnArgumentError) {
  struct dut1_case {
    double dut1;
    bool accepted;
  };
  engine_test::points p;
  p.add(45.0, 10.0, 0.0);
  engine_test::instants t;
  t.add(55000, 43200.0);
  for (const dut1_case c : {dut1_case{0.0, true}, dut1_case{0.8999, true}, dut1_case{-0.8999, true},
                            dut1_case{0.9, false}, dut1_case{-0.9, false}, dut1_case{1.0, false},
                            dut1_case{std::nan(""), false}, dut1_case{-HUGE_VAL, false}}) {
    for (const int ephemeris : {ORVADEL_EPHEMERIS_PRECISE, ORVADEL_EPHEMERIS_SERIES}) {
      SCOPED_TRACE(testing::Message() << "dut1 " << c.dut1 << ", ephemeris " << ephemeris);
      orvadel_options o = precise_options(ORVADEL_SCALE_GPS, c.dut1);
      o.ephemeris = ephemeris;
      const result r = engine_test::outer(o, p.view(), t.view());
      if (c.accepted) {
        EXPECT_TRUE(engine_test::succeeded(r));
      } else {
        EXPECT_EQ(r.status, ORVADEL_ERROR_ARGUMENT);
        EXPECT_EQ(r.report.status, ORVADEL_ERROR_ARGUMENT);
        EXPECT_NE(std::string(r.report.message).find("dut1"), std::string::npos)
            << r.report.message;
        EXPECT_TRUE(r.all_sentinel());
      }
    }
  }
}

// ---- the tide -------------------------------------------------------------------------

// A grid of stations over 2009 at a step of 5 h 17 min (which walks through every hour
// of the day): precise against series, every component under 1 mm, and not the same.
TEST(EnginePrecise, TideWithinAMillimetreOfTheSeriesOverAYear) {
  engine_test::points p;
  for (double lat = -90.0; lat <= 90.0; lat += 22.5)
    for (double lon = -180.0; lon < 180.0; lon += 45.0) p.add(lat, lon, 0.0);
  const orvadel_instants t = engine_test::evenly(1660, 54832, 0.0, 317.0 * 60.0);
  orvadel_options series = options(0, ORVADEL_SCALE_GPS, ORVADEL_FRAME_XYZ);
  orvadel_options precise = series;
  precise.ephemeris = ORVADEL_EPHEMERIS_PRECISE;
  const result a = engine_test::outer(series, p.view(), t);
  const result b = engine_test::outer(precise, p.view(), t);
  ASSERT_TRUE(engine_test::succeeded(a));
  ASSERT_TRUE(engine_test::succeeded(b));
  double largest = 0;
  for (std::size_t e = 0; e < a.out.size() / 3; ++e) {
    const double d[3] = {a.at(e, 0) - b.at(e, 0), a.at(e, 1) - b.at(e, 1), a.at(e, 2) - b.at(e, 2)};
    largest = std::max(largest, norm3(d));
  }
  EXPECT_LT(largest, 1e-3);
  EXPECT_GT(largest, 1e-5);
}

// The precise path through the threads and both pairings: the same bits.
TEST(EnginePrecise, SameBitsInEveryPairingAndThreadCount) {
  engine_test::points p;
  for (int i = 0; i < 40; ++i) p.add(-80.0 + 4.0 * i, -170.0 + 8.5 * i, 10.0 * i);
  engine_test::instants t;
  for (int k = 0; k < 40; ++k) t.add(50000 + 211 * k, 2161.5 * k);
  const result one =
      engine_test::outer(precise_options(ORVADEL_SCALE_UTC, 0.3, 1), p.view(), t.view());
  const result all =
      engine_test::outer(precise_options(ORVADEL_SCALE_UTC, 0.3, 0), p.view(), t.view());
  ASSERT_TRUE(engine_test::succeeded(one));
  EXPECT_TRUE(engine_test::same_bits(one.out, all.out));
  // Pairwise: point i at instant i is element (i, i) of the outer product.
  const result pairs =
      engine_test::pairwise(precise_options(ORVADEL_SCALE_UTC, 0.3, 0), p.view(), t.view());
  ASSERT_TRUE(engine_test::succeeded(pairs));
  for (std::size_t i = 0; i < p.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_PRED_FORMAT2(orvadel_test::SameDouble, pairs.at(i, k), one.at(i * t.size() + i, k));
}

}  // namespace
