// The Sun and the Moon of one instant together, as the tide needs them.
#pragma once

#include <cstdint>

#include "types.hpp"

namespace orvadel::ephemeris {

struct sun_and_moon {
  vec3 sun, moon;  // Earth-fixed, m
};

// Both bodies for a GPS time pair; leap_seconds is GPS - UTC for the sidereal angle.
// The time arguments and the turn by the sidereal angle are formed once for both, and
// each position is bit for bit the one sunxyz_ or moonxyz_ gives for the same leap
// seconds (sun_position_ecef; the Moon's equatorial position turned by the angle).
sun_and_moon sun_and_moon_ecef(std::int32_t mjd_day, double day_fraction,
                               double leap_seconds) noexcept;

}  // namespace orvadel::ephemeris
