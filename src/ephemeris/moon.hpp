// Low-precision geocentric position of the Moon.
#pragma once

#include <cstdint>

#include "types.hpp"

namespace orvadel::ephemeris {

// Celestial equatorial (x, y, z) of the Moon in metres: fourteen periodic terms in
// ecliptic longitude, eight in latitude and eight in distance, turned to the equator
// with the mean obliquity of J2000.0.
vec3 moon_position_equatorial(double centuries_tt) noexcept;

// Earth-fixed (x, y, z) of the Moon in metres for a GPS time pair; leap_seconds is
// GPS - UTC for the sidereal angle.  With a NaN leap second x and y are NaN and z is
// still the finite equatorial value.
vec3 moon_position_ecef(std::int32_t mjd_day, double day_fraction, double leap_seconds) noexcept;

}  // namespace orvadel::ephemeris
