// The pieces of the tide displacement in the core: the TT time arguments
// (make_tide_time), the latitude-dependent degree-2 numbers and the degree-2/3 part.
#include "tide/displacement.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "same_double.hpp"

namespace {

using orvadel::vec3;
using orvadel::tide::make_tide_time;

// The degree-2 numbers and the degree-2/3 part at a station, as tide_displacement
// forms them from its geometry.
orvadel::tide::degree2_numbers love_shida_at(const vec3& station) {
  return orvadel::tide::degree2_love_shida(orvadel::tide::make_station_terms(station).cos_phi.v);
}

vec3 degree23_displacement(const vec3& station, const vec3& sun, const vec3& moon) {
  using namespace orvadel::tide;
  return orvadel::tide::degree23_displacement(station,
                                              make_body(sun, sun_mass_ratio * earth_radius),
                                              make_body(moon, moon_mass_ratio * earth_radius));
}

// ---- TT time arguments -------------------------------------------------------------

// TT - GPS = 51.184 s: the TT day starts 51.184 s of GPS time earlier, and the century
// count starts at MJD 51544.0 TT.  51.184 s is 0.0142177777... h and
// 51.184 / 86400 / 36525 = 1.62192...e-8 centuries (bc, scale 30).
struct time_case {
  int mjd_day;
  double day_fraction;
  double mjd_tt, hour_tt, tide_centuries;
  const char* why;
};
constexpr double tt_day = 51.184 / 86400.0;
const time_case time_cases[] = {
    {51544, 0.0, 51544.0 + tt_day, 0.014217777777777778, 1.6219230866732578e-08,
     "0h GPS at the epoch"},
    {51544, 0.5, 51544.5 + tt_day, 12.014217777777778, (0.5 + tt_day) / 36525.0,
     "noon GPS at the epoch"},
    {51544, 1.0 - 30.0 / 86400.0, 51545.0 + 21.184 / 86400.0, 21.184 / 3600.0,
     (1.0 + 21.184 / 86400.0) / 36525.0, "30 s before 24h GPS is 21.184 s into the next TT day"},
    {51543, 1.0 - 51.184 / 86400.0 - 1e-6, 51543.0 + (1.0 - 1e-6), 24.0 * (1.0 - 1e-6),
     (-1e-6) / 36525.0, "just before the TT midnight the hour is near 24"},
    {40000, 0.3, 40000.3 + tt_day, 7.2 + 51.184 / 3600.0, (-11543.7 + tt_day) / 36525.0,
     "before the epoch"},
};

TEST(MakeTideTime, WorkedValues) {
  for (const auto& c : time_cases) {
    SCOPED_TRACE(c.why);
    const auto t = make_tide_time(c.mjd_day, c.day_fraction);
    EXPECT_NEAR_ABS(t.mjd_tt, c.mjd_tt, 2e-11);                  // days: ulp of 5e4 is 7e-12
    EXPECT_NEAR_ABS(t.hour_tt, c.hour_tt, 5e-10);                // h
    EXPECT_NEAR_ABS(t.tide_centuries, c.tide_centuries, 1e-15);  // centuries
  }
}

// 24:00 GPS of day N is 0h GPS of day N + 1.
TEST(MakeTideTime, DayFractionOneIsTheNextDay) {
  for (int n : {44244, 51543, 57569}) {
    SCOPED_TRACE(n);
    const auto a = make_tide_time(n, 1.0);
    const auto b = make_tide_time(n + 1, 0.0);
    EXPECT_NEAR_ABS(a.mjd_tt, b.mjd_tt, 2e-11);
    EXPECT_NEAR_ABS(a.hour_tt, b.hour_tt, 5e-10);
    EXPECT_NEAR_ABS(a.tide_centuries, b.tide_centuries, 1e-15);
  }
}

// ---- degree-2 Love and Shida numbers ------------------------------------------------

// h2 = 0.6078 - 0.0006 P2, l2 = 0.0847 + 0.0002 P2 with P2 = (3 sin^2(phi) - 1)/2:
// P2 = -1/2 on the equator, 0 where sin^2(phi) = 1/3, 1 at the poles.
struct love_case {
  vec3 station;
  double h2, l2;
  double tol;
  const char* why;
};
const love_case love_cases[] = {
    {{6378137.0, 0.0, 0.0}, 0.6081, 0.0846, 1e-15, "equator"},
    {{-3000000.0, 5628000.0, 0.0}, 0.6081, 0.0846, 1e-15, "equator, another longitude"},
    {{3680000.0, 3680000.0, 3680000.0}, 0.6078, 0.0847, 1e-15, "sin^2(phi) = 1/3"},
    {{0.0, 0.0, 6356752.0}, 0.6072, 0.0849, 1e-15, "north pole"},
    {{10.0, -20.0, -6356752.0}, 0.6072, 0.0849, 1e-13, "22 m off the south pole: P2 = 1 - 2e-11"},
};

TEST(Degree2LoveShida, LatitudeDependence) {
  for (const auto& c : love_cases) {
    SCOPED_TRACE(c.why);
    const auto n = love_shida_at(c.station);
    EXPECT_NEAR_ABS(n.h2, c.h2, c.tol);
    EXPECT_NEAR_ABS(n.l2, c.l2, c.tol);
  }
}

// ---- degree-2 and degree-3 part -----------------------------------------------------

constexpr double far_away = 1e30;  // m: a body this far has F2 below 1e-57 m

const vec3 stations[] = {{4075578.385, 931852.890, 4801570.154},
                         {5041000.0, 1685000.0, -3530000.0},
                         {-2300000.0, -4800000.0, 3600000.0}};

vec3 along(const vec3& direction, double distance) {
  const double r = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                             direction[2] * direction[2]);
  return {direction[0] / r * distance, direction[1] / r * distance, direction[2] / r * distance};
}

// Published constants, typed here: R = 6378136.55 m and the mass ratios.
constexpr double radius = 6378136.55;
struct body_kind {
  const char* name;
  double mass_ratio;
  double distance;  // m, a typical geocentric distance
};
constexpr body_kind bodies[] = {{"Sun", 332945.943062, 1.496e11}, {"Moon", 0.012300034, 3.844e8}};

double factor2(const body_kind& b, double distance) {
  const double q = radius / distance;
  return (b.mass_ratio * radius) * (q * q * q);
}

// The degree-2/3 part with one body at `body` and the other out of reach.
vec3 one_body(const vec3& station, int which, const vec3& body) {
  const vec3 far = along({0.3, -0.5, 0.8}, far_away);
  return which == 0 ? degree23_displacement(station, body, far)
                    : degree23_displacement(station, far, body);
}

// A body on the station's own ray (sc = 1) pushes the station straight up by
// h2 F2 + h3 F3, h3 = 0.292: p2 + x2 = h2 and p3 + x3 = 0.202 + 0.090.
TEST(Degree23Displacement, BodyOverheadIsRadial) {
  for (const vec3& st : stations) {
    const double r = std::sqrt(st[0] * st[0] + st[1] * st[1] + st[2] * st[2]);
    const double h2 = love_shida_at(st).h2;
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(testing::Message() << bodies[j].name << " over " << st[0] << ", " << st[1]);
      const double f2 = factor2(bodies[j], bodies[j].distance);
      const double f3 = f2 * (radius / bodies[j].distance);
      const double up = h2 * f2 + 0.292 * f3;
      const vec3 d = one_body(st, j, along(st, bodies[j].distance));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR_ABS(d[i], up * st[i] / r, 1e-15);  // m
    }
  }
}

// A body at right angles to the station (sc = 0): the degree-2 part is -h2/2 F2 along
// the station (p2 = -h2/2, x2 = 0) and the degree-3 part -0.0225 F3 along the body
// (x3 = -1.5 l3, p3 = 0).  Doubling the distance divides the first by 8 and the second
// by 16: F2 goes as 1/r^3 and F3 as 1/r^4.
TEST(Degree23Displacement, PerpendicularBodySeparatesTheDegrees) {
  for (const vec3& st : stations) {
    const double r = std::sqrt(st[0] * st[0] + st[1] * st[1] + st[2] * st[2]);
    const vec3 u{st[0] / r, st[1] / r, st[2] / r};
    const vec3 v = along({-u[1], u[0], 0.0}, 1.0);  // horizontal, at right angles to u
    const double h2 = love_shida_at(st).h2;
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(testing::Message() << bodies[j].name << ", station " << st[0]);
      for (double k : {1.0, 2.0, 4.0}) {
        const double dist = bodies[j].distance * k;
        const vec3 d = one_body(st, j, along(v, dist));
        const double f2 = factor2(bodies[j], bodies[j].distance) / (k * k * k);
        const double f3 = f2 * (radius / bodies[j].distance) / k;
        const double along_u = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        const double along_v = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
        EXPECT_NEAR_REL(along_u, -h2 / 2.0 * f2, 1e-13);
        EXPECT_NEAR_ABS(along_v, -0.0225 * f3, 1e-16);  // m, beside terms near 0.1 m
      }
    }
  }
}

// In any direction the part of one body is A / r^3 + B / r^4 for fixed A and B: the
// values at distances d and 2d fix A and B and predict the value at 4d.
TEST(Degree23Displacement, InverseCubeAndFourthPowerInAnyDirection) {
  const vec3 directions[] = {{137859926952.015, 54228127881.4350, 23509422341.6960},
                             {-179996231.920342, -312468450.131567, -169288918.592160},
                             {0.2, 0.7, -0.4}};
  for (const vec3& st : stations) {
    for (const vec3& dir : directions) {
      for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(testing::Message()
                     << bodies[j].name << ", station " << st[0] << ", direction " << dir[0]);
        const double dist = bodies[j].distance;
        const vec3 d1 = one_body(st, j, along(dir, dist));
        const vec3 d2 = one_body(st, j, along(dir, 2.0 * dist));
        const vec3 d4 = one_body(st, j, along(dir, 4.0 * dist));
        for (int i = 0; i < 3; ++i) {
          const double a = 16.0 * d2[i] - d1[i];  // 16 d2 = 2A + B
          const double b = d1[i] - a;
          // A 1/r^5 degree-3 term would miss by 3B/1024: about 1e-9 m for the Sun and
          // 1e-6 m for the Moon.
          EXPECT_NEAR_ABS(d4[i], a / 64.0 + b / 256.0, 1e-14);  // m
        }
      }
    }
  }
}

}  // namespace
