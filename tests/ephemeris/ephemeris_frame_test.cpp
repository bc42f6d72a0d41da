// The Earth-fixed Sun and Moon of sunxyz_ and moonxyz_ are their celestial equatorial
// positions turned about z by exactly the angle that getghar_ returns for the same time
// pair: the core's equatorial positions (with single sines and cosines), turned here by
// that angle, agree bit for bit with the paired evaluation of the entries.
#include <gtest/gtest.h>

#include <cstdint>

#include "constants.hpp"
#include "ephemeris/bodies.hpp"
#include "ephemeris/sidereal.hpp"
#include "orvadel.h"
#include "phasor.hpp"
#include "same_double.hpp"

namespace {

struct pair_case {
  int32_t mjd;
  double frac;
  int32_t reference_day;
  const char* why;
};
constexpr pair_case pair_cases[] = {
    {51544, 0.5, 51544, "J2000.0"},
    {55000, 0.5, 55000, "2009"},
    {51544, 0.5, 57000, "leap seconds of another reference day"},
    {40000, 0.3, 44244, "before J2000.0: negative angle in degrees"},
    {57569, 0.999999, 57569, "last second of the table"},
    {53000, 1.0, 53000, "24:00"},
    {56108, -0.25, 56109, "negative fraction: the day before the reference day"},
    {55000, 0.5, 0, "reference day never set: the angle is NaN"},
};

TEST(EphemerisFrame, SunAndMoonTurnByTheAngleOfGetghar) {
  for (const auto& c : pair_cases) {
    SCOPED_TRACE(c.why);
    mjdoff_.reference_day = c.reference_day;
    double theta = -1.0;
    getghar_(&c.mjd, &c.frac, &theta);
    const double t = orvadel::ephemeris::centuries_tt(c.mjd, c.frac);

    double sun[3] = {-1.0, -1.0, -1.0}, moon[3] = {-1.0, -1.0, -1.0};
    sunxyz_(&c.mjd, &c.frac, sun);
    moonxyz_(&c.mjd, &c.frac, moon);
    const orvadel::phasor e_theta = orvadel::phasor_of(theta);
    const auto turned = [&e_theta](const orvadel::vec3& e) {
      return orvadel::vec3{e[0] * e_theta.c + e[1] * e_theta.s, e[1] * e_theta.c - e[0] * e_theta.s,
                           e[2]};
    };
    const auto equatorial = orvadel::ephemeris::sun_and_moon_equatorial(t);
    const auto sun_want = turned(equatorial.sun), moon_want = turned(equatorial.moon);
    for (int k = 0; k < 3; ++k) EXPECT_SAME_DOUBLE(sun[k], sun_want[k]) << "sun " << k;
    for (int k = 0; k < 3; ++k) EXPECT_SAME_DOUBLE(moon[k], moon_want[k]) << "moon " << k;
  }
}

}  // namespace
