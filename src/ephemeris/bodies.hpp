// The Earth-fixed Sun and Moon of one instant: the one place where both positions are
// formed, for the C entries, the daily series and every other caller.
//
// Accuracy of these low-precision series against a modern ephemeris (geocentric,
// 1980-2016): see the header's notes on sunxyz_ and moonxyz_.
#pragma once

#include <cstdint>

#include "types.hpp"

namespace orvadel::ephemeris {

struct sun_and_moon {
  vec3 sun, moon;  // Earth-fixed, m
};

// Both bodies for a GPS time pair; leap_seconds is GPS - UTC for the sidereal angle.
// A NaN leap second gives NaN x and y and a finite z for both.
sun_and_moon sun_and_moon_ecef(std::int32_t mjd_day, double day_fraction,
                               double leap_seconds) noexcept;

// Both bodies in the celestial equatorial frame (mean equator and equinox of J2000.0)
// at centuries_tt Julian centuries of TT from J2000.0: sun_and_moon_ecef is these turned
// about z by the sidereal angle.
sun_and_moon sun_and_moon_equatorial(double centuries_tt) noexcept;

}  // namespace orvadel::ephemeris
