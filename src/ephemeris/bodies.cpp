#include "ephemeris/bodies.hpp"

#include "ephemeris/moon.hpp"
#include "ephemeris/sidereal.hpp"
#include "ephemeris/sun.hpp"
#include "constants.hpp"
#include "phasor.hpp"

namespace orvadel::ephemeris {

sun_and_moon sun_and_moon_ecef(std::int32_t mjd_day, double day_fraction,
                               double leap_seconds) noexcept {
  // The sines and cosines two at a time, each bit for bit the one the single-body
  // routines take: the Sun's mean anomaly with the sidereal angle, the Moon's four
  // arguments, the Sun's longitude with the Moon's main latitude argument.
  const double t = centuries_tt(mjd_day, day_fraction);
  const double m = sun_mean_anomaly(t);
  const auto m_theta =
      phasors_of(radians(m), sidereal_angle(mjd_day, day_fraction, leap_seconds));
  const moon_arguments a = moon_arguments_at(t);
  const phasor_pair l_lp = phasors_of(radians(a.l), radians(a.lp));
  const phasor_pair f_d = phasors_of(radians(a.f), radians(a.d));
  const sun_orbit sun = sun_orbit_from(t, m, m_theta.first);
  const moon_series moon =
      moon_series_from(t, a, l_lp.first, l_lp.second, f_d.first, f_d.second);
  const auto lambda_s = phasors_of(radians(sun.longitude_deg), radians(moon.s_deg));
  return {equatorial_to_ecef(sun_equatorial_from(sun.distance, lambda_s.first), m_theta.second),
          equatorial_to_ecef(moon_equatorial_from(moon, lambda_s.second), m_theta.second)};
}

}  // namespace orvadel::ephemeris
