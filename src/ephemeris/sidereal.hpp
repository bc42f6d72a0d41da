// Greenwich sidereal angle and the time arguments of the ephemerides.
#pragma once

#include <cstdint>

namespace orvadel::ephemeris {

// Julian centuries of TT since J2000.0 (JD 2451545.0) of a GPS time pair:
// (mjd_day + (86400*day_fraction + 51.184)/86400 + 2400000.5 - 2451545.0) / 36525.
double centuries_tt(std::int32_t mjd_day, double day_fraction) noexcept;

// Greenwich mean sidereal angle (constant and linear terms only; UTC stands in for UT1)
// in radians, in the closed interval [0, 2*pi].  leap_seconds is GPS - UTC in seconds
// (the caller looks it up); a NaN leap second gives NaN.  So does a time pair so far
// from J2000.0 that the angle in whole turns does not fit 32 bits.
double sidereal_angle(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept;

}  // namespace orvadel::ephemeris
