// The Earth-fixed Sun and Moon of sunxyz_ and moonxyz_ are their celestial equatorial
// positions turned about z by exactly the angle that getghar_ returns for the same time
// pair: recomputed from the core's stages with single sines and cosines, they agree bit
// for bit with the paired evaluation of the entries.
#include <gtest/gtest.h>

#include <cstdint>

#include "constants.hpp"
#include "ephemeris/moon.hpp"
#include "ephemeris/sidereal.hpp"
#include "ephemeris/sun.hpp"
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

    double sun[3] = {-1.0, -1.0, -1.0};
    sunxyz_(&c.mjd, &c.frac, sun);
    using namespace orvadel::ephemeris;
    using orvadel::phasor;
    using orvadel::phasor_of;
    using orvadel::radians_by_product;
    const phasor e_theta = phasor_of(theta);
    const double m = sun_mean_anomaly(t);
    const sun_orbit o = sun_orbit_from(t, m, phasor_of(radians_by_product(m)));
    const auto sun_want = equatorial_to_ecef(
        sun_equatorial_from(o.distance, phasor_of(radians_by_product(o.longitude_deg))), e_theta);
    for (int k = 0; k < 3; ++k) EXPECT_SAME_DOUBLE(sun[k], sun_want[k]) << "sun " << k;

    double moon[3] = {-1.0, -1.0, -1.0};
    moonxyz_(&c.mjd, &c.frac, moon);
    const moon_arguments a = moon_arguments_at(t);
    const moon_series ms = moon_series_from(
        t, a, phasor_of(radians_by_product(a.l)), phasor_of(radians_by_product(a.lp)),
        phasor_of(radians_by_product(a.f)), phasor_of(radians_by_product(a.d)));
    const auto moon_want = equatorial_to_ecef(
        moon_equatorial_from(ms, phasor_of(radians_by_product(ms.s_deg))), e_theta);
    for (int k = 0; k < 3; ++k) EXPECT_SAME_DOUBLE(moon[k], moon_want[k]) << "moon " << k;
  }
}

}  // namespace
