/*
 * Evaluates the shared Sun and Moon templates in a single lane, then unpacks that lane into plain
 * vectors in metres.
 */
#include "ephemeris/bodies.hpp"

#include "constants.hpp"
#include "ephemeris/bodies_lanes.hpp"
#include "phasor_wide.hpp"

namespace orvadel::ephemeris {

namespace {

using wide::w1;

sun_and_moon as_bodies(const lanes::bodies_lanes<w1>& b) noexcept {
  return {{b.sun_x.v, b.sun_y.v, b.sun_z.v}, {b.moon_x.v, b.moon_y.v, b.moon_z.v}};
}

}  // namespace

__attribute__((flatten)) sun_and_moon sun_and_moon_ecef(std::int32_t mjd_day, double day_fraction,
                                                        double leap_seconds) noexcept {
  // A double holds every 32-bit day number exactly.
  return as_bodies(
      lanes::bodies_at(w1{static_cast<double>(mjd_day)}, w1{day_fraction}, w1{leap_seconds}));
}

sun_and_moon sun_and_moon_equatorial(double centuries_tt) noexcept {
  const w1 t{centuries_tt};
  const w1 m = lanes::sun_mean_anomaly(t);
  // The anomaly goes in twice, in degrees for the Sun's longitude and as a phasor for its equation
  // of centre and distance; both must come from the same m.
  return as_bodies(lanes::bodies_equatorial(t, m, wide::phasor_lanes(m * w1{rad_per_deg})));
}

}  // namespace orvadel::ephemeris
