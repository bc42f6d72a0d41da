// The precise Sun and Moon: the same bits as ERFA's routines called one by one, the same
// instant as ERFA's own UTC, TAI, TT and UT1 conversions, the series within their
// measured accuracy of them, and a tide that the choice between the two moves by less
// than a millimetre.
#include "ephemeris/precise.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ephemeris/bodies.hpp"
#include "same_double.hpp"
#include "series/station_tide.hpp"
#include "time/leap_second_table.hpp"
#include "time/leap_seconds.hpp"

namespace {

using orvadel::vec3;
namespace eph = orvadel::ephemeris;
using orvadel_test::SameDouble;

constexpr double arcsec_per_rad = 206264.80624709636;

double norm(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double angle_between(const vec3& a, const vec3& b) {
  const vec3 c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(norm(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

void expect_same(const vec3& a, const double (&e)[3]) {
  for (int k = 0; k < 3; ++k) EXPECT_PRED_FORMAT2(SameDouble, a[k], e[k]) << "component " << k;
}

// ---- the same computation as ERFA's routines ------------------------------------------

struct instant_case {
  eph::precise_instant instant;
  const char* why;
};
constexpr instant_case instant_cases[] = {
    {{44244, 0.0, -51.184}, "6 January 1980, 0h TT, UT1 = GPS"},
    {{51544, 43200.0, -64.184}, "J2000.0"},
    {{55000, 45296.789, -66.184 + 0.71}, "2009, dut1 near its largest"},
    {{57753, 86400.5 + 68.184, -68.184 - 0.4}, "past the day's end: 2016-12-31 23:59:60.5 UTC"},
    {{62502, 1234.5, -69.184 - 0.2}, "2029"},
    {{73000, 70000.0, -69.184}, "2058"},
};

TEST(PreciseBodies, SameBitsAsErfaRoutinesCalledDirectly) {
  for (const auto& c : instant_cases) {
    SCOPED_TRACE(c.why);
    const double jd1 = 2400000.5 + c.instant.mjd_tt;
    const double tt2 = c.instant.seconds_tt / 86400.0;
    const double ut2 = (c.instant.seconds_tt + c.instant.ut1_minus_tt_s) / 86400.0;
    double h[2][3], b[2][3], m[2][3], r[3][3];
    ASSERT_EQ(eraEpv00(jd1, tt2, h, b), 0);
    eraMoon98(jd1, tt2, m);
    eraC2t06a(jd1, tt2, jd1, ut2, 0.0, 0.0, r);
    double sun_gcrs[3], moon_gcrs[3], sun[3], moon[3];
    for (int k = 0; k < 3; ++k) {
      sun_gcrs[k] = -(h[0][k] * ERFA_DAU);
      moon_gcrs[k] = m[0][k] * ERFA_DAU;
    }
    eraRxp(r, sun_gcrs, sun);
    eraRxp(r, moon_gcrs, moon);

    const eph::celestial_bodies g =
        eph::precise_sun_and_moon_gcrs(c.instant.mjd_tt, c.instant.seconds_tt);
    expect_same(g.sun, sun_gcrs);
    expect_same(g.moon, moon_gcrs);
    const eph::matrix3 mat = eph::celestial_to_terrestrial(c.instant);
    for (int i = 0; i < 3; ++i) expect_same(mat[i], r[i]);
    const eph::sun_and_moon e = eph::precise_sun_and_moon_ecef(c.instant);
    expect_same(e.sun, sun);
    expect_same(e.moon, moon);
  }
}

// ---- the instant: TT and UT1 as ERFA forms them from UTC -------------------------------

struct utc_case {
  int year, month, day, hour, minute;
  double second;
  double tai_minus_utc, dut1;
  const char* why;
};
constexpr utc_case utc_cases[] = {
    {1980, 1, 6, 0, 0, 0.0, 19.0, 0.0, "the GPS epoch"},
    {1999, 12, 31, 23, 59, 59.25, 32.0, 0.355, "before a change of year"},
    {2009, 4, 13, 12, 34, 56.0, 34.0, -0.52, "dut1 negative"},
    {2016, 12, 31, 23, 59, 60.5, 36.0, -0.41, "inside a leap second"},
    {2022, 6, 1, 6, 0, 0.0, 37.0, -0.05, "after the last leap second"},
};

TEST(PreciseBodies, InstantAgreesWithErfaTimeScales) {
  for (const auto& c : utc_cases) {
    SCOPED_TRACE(c.why);
    double u1, u2, a1, a2, t1, t2, b1, b2;
    ASSERT_EQ(eraDtf2d("UTC", c.year, c.month, c.day, c.hour, c.minute, c.second, &u1, &u2), 0);
    ASSERT_EQ(eraUtctai(u1, u2, &a1, &a2), 0);
    ASSERT_EQ(eraTaitt(a1, a2, &t1, &t2), 0);
    ASSERT_EQ(eraUtcut1(u1, u2, c.dut1, &b1, &b2), 0);
    double h[2][3], b[2][3], m[2][3], r[3][3];
    eraEpv00(t1, t2, h, b);
    eraMoon98(t1, t2, m);
    eraC2t06a(t1, t2, b1, b2, 0.0, 0.0, r);
    double sun_gcrs[3], moon_gcrs[3], sun[3], moon[3];
    for (int k = 0; k < 3; ++k) {
      sun_gcrs[k] = -(h[0][k] * ERFA_DAU);
      moon_gcrs[k] = m[0][k] * ERFA_DAU;
    }
    eraRxp(r, sun_gcrs, sun);
    eraRxp(r, moon_gcrs, moon);

    double djm0, mjd;
    ASSERT_EQ(eraCal2jd(c.year, c.month, c.day, &djm0, &mjd), 0);
    const double utc_seconds = c.hour * 3600.0 + c.minute * 60.0 + c.second;
    const eph::precise_instant in{static_cast<std::int32_t>(mjd),
                                  utc_seconds + c.tai_minus_utc + 32.184,
                                  eph::ut1_minus_tt_s(c.tai_minus_utc, c.dut1)};
    const eph::sun_and_moon e = eph::precise_sun_and_moon_ecef(in);
    // The two-part dates are split differently: a few 1e-16 of a day, some 1e-11 s, in
    // which the Earth-fixed Sun moves less than a millimetre.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(e.sun[k], sun[k], 1e-13 * norm(e.sun)) << "component " << k;
      EXPECT_NEAR(e.moon[k], moon[k], 1e-13 * norm(e.moon)) << "component " << k;
    }
  }
}

TEST(PreciseBodies, GpsTimePairAsTheSeriesTakeIt) {
  // TT = GPS + 51.184 s; UT1 = GPS - (GPS - UTC) + dut1.
  struct gps_case {
    std::int32_t mjd;
    double fraction, leap, dut1;
  };
  for (const gps_case c : {gps_case{55000, 0.5, 15.0, 0.0}, gps_case{44244, 0.0, 0.0, -0.3},
                           gps_case{57569, 1.0, 17.0, 0.25}}) {
    const eph::precise_instant in = eph::precise_instant_of_gps(c.mjd, c.fraction, c.leap, c.dut1);
    EXPECT_EQ(in.mjd_tt, c.mjd);
    EXPECT_DOUBLE_EQ(in.seconds_tt, 86400.0 * c.fraction + 51.184);
    // UT1 seconds of the same day.
    EXPECT_NEAR(in.seconds_tt + in.ut1_minus_tt_s, 86400.0 * c.fraction - c.leap + c.dut1, 1e-9);
    // And through TAI - UTC = GPS - UTC + 19 s, the same offset.
    EXPECT_NEAR(in.ut1_minus_tt_s, eph::ut1_minus_tt_s(c.leap + 19.0, c.dut1), 1e-12);
  }
}

TEST(PreciseBodies, NonFiniteInstantGivesNaNEverywhere) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  for (const eph::precise_instant in :
       {eph::precise_instant{55000, nan, -66.184}, eph::precise_instant{55000, inf, -66.184},
        eph::precise_instant{55000, 43200.0, nan}, eph::precise_instant{55000, 43200.0, -inf}}) {
    const eph::sun_and_moon e = eph::precise_sun_and_moon_ecef(in);
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(std::isnan(e.sun[k])) << in.seconds_tt << " " << in.ut1_minus_tt_s;
      EXPECT_TRUE(std::isnan(e.moon[k])) << in.seconds_tt << " " << in.ut1_minus_tt_s;
    }
  }
}

TEST(PreciseBodies, Dut1Range) {
  struct dut1_case {
    double dut1;
    bool in_range;
  };
  for (const dut1_case c : {dut1_case{0.0, true}, dut1_case{0.8999, true}, dut1_case{-0.8999, true},
                            dut1_case{0.9, false}, dut1_case{-0.9, false},
                            dut1_case{std::nan(""), false}, dut1_case{HUGE_VAL, false}}) {
    EXPECT_EQ(eph::dut1_in_range(c.dut1), c.in_range) << c.dut1;
  }
}

// ---- the series against the precise bodies ---------------------------------------------

// The accuracy stated for the series (Earth-fixed, 1980-2016, UTC for UT1, measured by
// bench/precise_accuracy.cpp every 2 h): Sun 254" and 8.4e-5 of its distance, Moon 323"
// and 1.33e-3 at most.  A sample of that span every 3.37 days, at every hour of the day
// in turn, stays within those bounds.
TEST(PreciseBodies, SeriesWithinTheirStatedAccuracy) {
  double sun_max = 0, moon_max = 0, sun_dist = 0, moon_dist = 0;
  for (double t = 44244.0; t < 57570.0; t += 3.37) {
    const auto mjd = static_cast<std::int32_t>(t);
    const double fraction = t - mjd;
    const double leap =
        orvadel::time::gps_minus_utc_on_day_s(orvadel::time::builtin_leap_seconds, mjd);
    const eph::sun_and_moon s = eph::sun_and_moon_ecef(mjd, fraction, leap);
    const eph::sun_and_moon p =
        eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd, fraction, leap, 0.0));
    sun_max = std::max(sun_max, angle_between(s.sun, p.sun) * arcsec_per_rad);
    moon_max = std::max(moon_max, angle_between(s.moon, p.moon) * arcsec_per_rad);
    sun_dist = std::max(sun_dist, std::fabs(norm(s.sun) / norm(p.sun) - 1.0));
    moon_dist = std::max(moon_dist, std::fabs(norm(s.moon) / norm(p.moon) - 1.0));
  }
  EXPECT_LT(sun_max, 254.0);
  EXPECT_LT(moon_max, 323.0);
  EXPECT_LT(sun_dist, 8.4e-5);
  EXPECT_LT(moon_dist, 1.33e-3);
  // And they are not the same bodies: the series are a few arc-minutes off.
  EXPECT_GT(sun_max, 60.0);
  EXPECT_GT(moon_max, 60.0);
}

// ---- the tide ---------------------------------------------------------------------------

TEST(PreciseBodies, TideWithinAMillimetreOfTheSeries) {
  namespace ser = orvadel::series;
  constexpr double rad_per_deg = 0.017453292519943295;
  std::vector<ser::station> stations;
  for (double lat = -90.0; lat <= 90.0; lat += 22.5)
    for (double lon = -180.0; lon < 180.0; lon += 45.0)
      stations.push_back(ser::station_at(lat * rad_per_deg, lon * rad_per_deg, 0.0));
  double largest = 0;
  // 2009 at a step of 5 h 17 min, which walks through every hour of the day.
  for (double t = 54832.0; t < 55197.0; t += 317.0 / 1440.0) {
    const auto mjd = static_cast<std::int32_t>(t);
    const double fraction = t - mjd;
    const double leap =
        orvadel::time::gps_minus_utc_on_day_s(orvadel::time::builtin_leap_seconds, mjd);
    const ser::instant s = ser::instant_at(mjd, fraction, leap);
    ser::instant p{};
    p.bodies =
        eph::precise_sun_and_moon_ecef(eph::precise_instant_of_gps(mjd, fraction, leap, 0.0));
    p.terms = orvadel::tide::make_instant_terms(mjd, fraction, p.bodies.sun, p.bodies.moon);
    for (const ser::station& st : stations) {
      const vec3 a = ser::station_tide(st, s).ecef, b = ser::station_tide(st, p).ecef;
      largest = std::max(largest, norm({a[0] - b[0], a[1] - b[1], a[2] - b[2]}));
    }
  }
  EXPECT_LT(largest, 1e-3);
  EXPECT_GT(largest, 1e-5);  // the bodies do differ, and the tide sees it
}

}  // namespace
