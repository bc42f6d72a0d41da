/*
 * Builds instants from GPS time pairs and feeds them to ERFA to get the Sun and the Moon. Both
 * builders shift the seconds from GPS to TT and differ in how they reach UT1 - TT. The Earth-fixed
 * positions join two independent results, the celestial vectors (TT alone) and the rotation matrix
 * (TT, UT1 and pole). No state is kept between calls.
 */
#include "ephemeris/precise.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

#include "constants.hpp"

namespace orvadel::ephemeris {

namespace {

constexpr double tt_minus_tai_s = 32.184;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr vec3 nan3 = {nan, nan, nan};

vec3 metres_from_au(const double p[3]) noexcept {
  return {p[0] * ERFA_DAU, p[1] * ERFA_DAU, p[2] * ERFA_DAU};
}

}  // namespace

double ut1_minus_tt_of_tai_s(double ut1_minus_tai_s) noexcept {
  return ut1_minus_tai_s - tt_minus_tai_s;
}

double ut1_minus_tt_s(double tai_minus_utc_s, double dut1_s) noexcept {
  // With TAI - UTC = 37 and dut1 = 0.1 this gives 0.1 - 37 - 32.184 = -69.084 s.
  return dut1_s - tai_minus_utc_s - tt_minus_tai_s;
}

precise_instant precise_instant_of_gps(std::int32_t mjd_day, double day_fraction,
                                       double leap_seconds, double dut1_s) noexcept {
  // UT1 = UTC + dut1 = GPS - leap_seconds + dut1 = TT - 51.184 s - leap_seconds + dut1.
  return {mjd_day, seconds_per_day * day_fraction + tt_minus_gps_s,
          dut1_s - leap_seconds - tt_minus_gps_s};
}

precise_instant precise_instant_of_gps(std::int32_t mjd_day, double day_fraction,
                                       double ut1_minus_tai_s, double x_p_as,
                                       double y_p_as) noexcept {
  // The seconds are not carried into the day: a fraction of 0.5 gives 43251.184, and one close to
  // 1 gives more than 86400 with mjd_day unchanged.
  return {mjd_day, seconds_per_day * day_fraction + tt_minus_gps_s,
          ut1_minus_tt_of_tai_s(ut1_minus_tai_s), x_p_as * ERFA_DAS2R, y_p_as * ERFA_DAS2R};
}

celestial_bodies precise_sun_and_moon_gcrs(std::int32_t mjd_tt, double seconds_tt) noexcept {
  if (!std::isfinite(seconds_tt)) return {nan3, nan3};
  // TDB taken as TT (header).  The first part is exact: an integer plus 2400000.5.
  const double jd1 = ERFA_DJM0 + static_cast<double>(mjd_tt);
  const double jd2 = seconds_tt / seconds_per_day;
  double earth_helio[2][3], earth_bary[2][3], moon[2][3];
  (void)eraEpv00(jd1, jd2, earth_helio, earth_bary);  // 1: outside 1900-2100 (header)
  eraMoon98(jd1, jd2, moon);
  // Row 0 of each ERFA result is the position, row 1 the velocity, which is not used.
  const vec3 earth = metres_from_au(earth_helio[0]);
  // The heliocentric vector runs from the Sun to the Earth, so its negative is the Sun seen from
  // the Earth.
  return {{-earth[0], -earth[1], -earth[2]}, metres_from_au(moon[0])};
}

matrix3 celestial_to_terrestrial(const precise_instant& instant) noexcept {
  if (!std::isfinite(instant.seconds_tt) || !std::isfinite(instant.ut1_minus_tt_s))
    return {nan3, nan3, nan3};
  const double jd1 = ERFA_DJM0 + static_cast<double>(instant.mjd_tt);
  const double tt2 = instant.seconds_tt / seconds_per_day;
  // UT1 shares the TT day number, so this part may be negative: 10 s into the TT day with UT1 - TT
  // = -69.084 gives -59.084 / 86400, still the right instant once added to jd1.
  const double ut2 = (instant.seconds_tt + instant.ut1_minus_tt_s) / seconds_per_day;
  double r[3][3];
  eraC2t06a(jd1, tt2, jd1, ut2, instant.x_p_rad, instant.y_p_rad, r);
  return {{{r[0][0], r[0][1], r[0][2]}, {r[1][0], r[1][1], r[1][2]}, {r[2][0], r[2][1], r[2][2]}}};
}

sun_and_moon precise_sun_and_moon_ecef(const precise_instant& instant) noexcept {
  // Tested before the series are evaluated, since a UT1 - TT that is not finite would spoil only
  // the matrix.
  if (!std::isfinite(instant.seconds_tt) || !std::isfinite(instant.ut1_minus_tt_s))
    return {nan3, nan3};
  const celestial_bodies c = precise_sun_and_moon_gcrs(instant.mjd_tt, instant.seconds_tt);
  const matrix3 m = celestial_to_terrestrial(instant);
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  double sun[3] = {c.sun[0], c.sun[1], c.sun[2]}, moon[3] = {c.moon[0], c.moon[1], c.moon[2]};
  double sun_t[3], moon_t[3];
  eraRxp(r, sun, sun_t);
  eraRxp(r, moon, moon_t);
  return {{sun_t[0], sun_t[1], sun_t[2]}, {moon_t[0], moon_t[1], moon_t[2]}};
}

}  // namespace orvadel::ephemeris
