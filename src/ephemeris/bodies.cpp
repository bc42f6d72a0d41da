#include "ephemeris/bodies.hpp"

#include "ephemeris/moon.hpp"
#include "ephemeris/sidereal.hpp"
#include "ephemeris/sun.hpp"
#include "phasor.hpp"

namespace orvadel::ephemeris {

sun_and_moon sun_and_moon_ecef(std::int32_t mjd_day, double day_fraction,
                               double leap_seconds) noexcept {
  const double t = centuries_tt(mjd_day, day_fraction);
  const phasor theta = phasor_of(sidereal_angle(mjd_day, day_fraction, leap_seconds));
  return {equatorial_to_ecef(sun_position_equatorial(t), theta),
          equatorial_to_ecef(moon_position_equatorial(t), theta)};
}

}  // namespace orvadel::ephemeris
