// The geocentric Sun and Moon from ERFA, in the Earth-fixed frame, for callers that want
// more than the low-precision series of bodies.hpp.  Only the engine links this (and
// ERFA); the shared library of the C entries keeps needing the C library alone.
//
// What is computed:
//  - the Sun: minus the Earth's heliocentric position of eraEpv00 (the VSOP87-based
//    series of the Earth's heliocentric and barycentric motion), au times ERFA_DAU;
//  - the Moon: eraMoon98 (Meeus's truncated form of the ELP-2000/82 lunar theory),
//    geocentric, au times ERFA_DAU;
//  - both turned from the celestial frame (GCRS) into the Earth-fixed one by the IAU
//    2006/2000A celestial-to-terrestrial matrix of eraC2t06a (CIO based: frame bias,
//    precession-nutation, Earth rotation angle from UT1, the TIO locator s' and the polar
//    motion of the instant: zero, or x_p and y_p of Earth orientation data).
//
// Geometric positions at the instant: no light time and no aberration.  The tide is
// raised by the bodies where they are, and either correction is small for it anyway.
// Light time moves the Sun by 0.01" (the Sun's own barycentric motion over 499 s) and
// the Moon by 0.76" (1.3 s of its motion); aberration (where the moving Earth sees the
// light come from) adds about 20.5" to each, 1e-4 of a radian.  Measured over 2009 every
// 6 h at eight stations (bench/precise_accuracy.cpp), the tide changes by at most
// 0.0015 mm with the light time of both bodies, and by at most 0.015 mm (Sun) and
// 0.072 mm (Moon) with light time and aberration.
//
// Time arguments: TT as a two-part Julian Date, 2400000.5 + MJD and seconds / 86400,
// kept as two parts so that no precision of the day fraction is lost.  eraEpv00 and
// eraMoon98 take TDB, for which TT stands in: |TDB - TT| < 2 ms, in which the Moon moves
// about 2 m and the Sun (the Earth) about 60 m, 1e-8 and 4e-10 of their distances.  UT1
// for the Earth rotation angle is TT + ut1_minus_tt_s; with UT1 - UTC (dut1) zero it is
// UTC, as the series take it.
//
// eraEpv00 gives the Earth in the barycentric frame (BCRS, TDB-compatible units); its
// heliocentric vector is taken as the geocentric Sun of the GCRS without the relativistic
// change of scale between the two, of order 1e-8: the Sun's part of the tide (1/r^3)
// changes by a few 1e-8 of itself, some nanometres.
//
// Dates: eraEpv00 is fitted for 1900-2100 (it warns outside; the warning is not passed
// on, the engine's dates lie within).  A TT second or a UT1 - TT that is not finite
// gives NaN in every component, without a call into ERFA.
//
// Cost (bench/precise_bench.cpp, one core): about 75 us per instant (eraEpv00 33 us,
// eraC2t06a 37 us, eraMoon98 3 us), against 0.13 us for the series.
//
// The core's low-precision series measured against these bodies (both Earth-fixed, the
// same GPS time pairs and leap seconds, UTC for UT1 on both sides, 6 January 1980 to
// 30 June 2016 every 2 h; bench/precise_accuracy.cpp):
//   Sun:  direction median 106", max 254"; distance median 2.1e-5, max 8.4e-5 relative.
//         Most of it is a drift of the longitude, -0.32 degrees per century (the
//         longitude of perihelion is held at 282.94 degrees): +200" in 1980, near 0 about
//         2000, -170" in 2016, and on the same line outside (about -1200" in 2099).
//   Moon: direction median 52", max 322"; distance median 3.0e-4, max 1.3e-3 relative.
//   Tide: the two differ by at most 0.73 mm (up; 0.16 mm north or east) at eight
//         stations over 2009 every 10 min, and by 1.05 mm over 1980-2016 every 3 h
//         7 min.  Beyond that span it grows with the Sun's drift: up to 1.1 mm in 1972,
//         1.2 mm in 2050 and 1.4 mm in 2099 (64 stations every 5 h 17 min of those
//         years, against 0.72 mm in 2009 on the same grid).
#pragma once

#include <array>
#include <cstdint>

#include "ephemeris/bodies.hpp"
#include "types.hpp"

namespace orvadel::ephemeris {

// An instant as the precise ephemeris takes it: a TT day, the TT seconds of that day
// (any finite value; past 86400 carries into the next day), UT1 - TT in seconds, and the
// pole coordinates x_p, y_p (rad) of the polar motion, zero unless Earth orientation data
// give them.
struct precise_instant {
  std::int32_t mjd_tt;
  double seconds_tt;
  double ut1_minus_tt_s;
  double x_p_rad = 0.0;
  double y_p_rad = 0.0;
};

// UT1 - TT from UT1 - TAI, seconds: less 32.184 s.
double ut1_minus_tt_of_tai_s(double ut1_minus_tai_s) noexcept;

// UT1 - TT from TAI - UTC and UT1 - UTC (dut1), seconds: dut1 - (TAI - UTC) - 32.184.
// A TT instant (mjd, seconds) of a caller that knows TAI - UTC there becomes
// {mjd, seconds, ut1_minus_tt_s(tai_minus_utc, dut1)}.
double ut1_minus_tt_s(double tai_minus_utc_s, double dut1_s) noexcept;

// Whether dut1 (UT1 - UTC, s) is one that UTC keeps: |dut1| < 0.9 s, NaN refused.
inline bool dut1_in_range(double dut1_s) noexcept { return dut1_s > -0.9 && dut1_s < 0.9; }

// The instant of a GPS time pair as the series take it (TT = GPS + 51.184 s), with
// leap_seconds = GPS - UTC and dut1 = UT1 - UTC, both in seconds.
precise_instant precise_instant_of_gps(std::int32_t mjd_day, double day_fraction,
                                       double leap_seconds, double dut1_s) noexcept;

// The same from Earth orientation data: UT1 - TAI (s) and the pole coordinates x_p, y_p
// (arcsec) at the instant, in place of dut1 and a pole at the origin.
precise_instant precise_instant_of_gps(std::int32_t mjd_day, double day_fraction,
                                       double ut1_minus_tai_s, double x_p_as,
                                       double y_p_as) noexcept;

// Row-major rotation: v_terrestrial[i] = sum over j of m[i][j] * v_celestial[j].
using matrix3 = std::array<std::array<double, 3>, 3>;

// Both bodies in the celestial frame (GCRS), m.
struct celestial_bodies {
  vec3 sun, moon;
};
celestial_bodies precise_sun_and_moon_gcrs(std::int32_t mjd_tt, double seconds_tt) noexcept;

// The celestial-to-terrestrial matrix of eraC2t06a at the instant, with its polar motion.
matrix3 celestial_to_terrestrial(const precise_instant& instant) noexcept;

// Both bodies, Earth-fixed, m: the celestial positions turned by the matrix above, as
// eraRxp turns them.
sun_and_moon precise_sun_and_moon_ecef(const precise_instant& instant) noexcept;

}  // namespace orvadel::ephemeris
