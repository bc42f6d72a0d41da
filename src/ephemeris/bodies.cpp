#include "ephemeris/bodies.hpp"

#include "constants.hpp"
#include "ephemeris/moon.hpp"
#include "ephemeris/sidereal.hpp"
#include "ephemeris/sun.hpp"
#include "phasor.hpp"

namespace orvadel::ephemeris {

sun_and_moon sun_and_moon_ecef(std::int32_t mjd_day, double day_fraction,
                               double leap_seconds) noexcept {
  // The sines and cosines two at a time: the Sun's mean anomaly with the sidereal angle,
  // the Moon's four arguments, the Sun's longitude with the Moon's main latitude
  // argument.  Angles in degrees go to radians by a product where the model divides
  // (constants.hpp); the sidereal angle is already in radians.
  const double t = centuries_tt(mjd_day, day_fraction);
  const double m = sun_mean_anomaly(t);
  const auto m_theta =
      phasors_of(radians_by_product(m), sidereal_angle(mjd_day, day_fraction, leap_seconds));
  const moon_arguments a = moon_arguments_at(t);
  const phasor_pair l_lp = phasors_of(radians_by_product(a.l), radians_by_product(a.lp));
  const phasor_pair f_d = phasors_of(radians_by_product(a.f), radians_by_product(a.d));
  const sun_orbit sun = sun_orbit_from(t, m, m_theta.first);
  const moon_series moon = moon_series_from(t, a, l_lp.first, l_lp.second, f_d.first, f_d.second);
  const auto lambda_s =
      phasors_of(radians_by_product(sun.longitude_deg), radians_by_product(moon.s_deg));
  return {equatorial_to_ecef(sun_equatorial_from(sun.distance, lambda_s.first), m_theta.second),
          equatorial_to_ecef(moon_equatorial_from(moon, lambda_s.second), m_theta.second)};
}

}  // namespace orvadel::ephemeris
