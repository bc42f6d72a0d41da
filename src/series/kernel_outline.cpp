// The lane kernels' out-of-line scalar helpers: the rare elements that leave the common
// path (zero or huge angles, days beyond 32 bits, NaN) go through these lane by lane.
// Part of the core, beside the kernels' users in liborvadel and the engine alike.
#include <cmath>
#include <cstdint>
#include <limits>

#include "constants.hpp"
#include "ephemeris/sidereal.hpp"
#include "numeric.hpp"
#include "phasor.hpp"
#include "phasor_wide.hpp"
#include "series/batch_kernels.hpp"
#include "turns.hpp"

namespace orvadel {

namespace wide {

phasor phasor_of_outline(double angle) noexcept { return phasor_of(angle); }

}  // namespace wide

namespace batch {

double sidereal_angle_outline(double mjd_day, double day_fraction, double leap_seconds) noexcept {
  return ephemeris::sidereal_angle(static_cast<std::int32_t>(mjd_day), day_fraction, leap_seconds);
}

double hour_tt_outline(double mjd_tt) noexcept {
  const auto whole_day = trunc_to_int32_checked(mjd_tt);
  return whole_day ? (mjd_tt - *whole_day) * hours_per_day
                   : std::numeric_limits<double>::quiet_NaN();
}

double nearest_turn_rest_outline(double deg) noexcept { return nearest_turn_rest(deg); }

double longitude_rest_outline(double deg) noexcept { return std::fmod(deg, 360.0); }

}  // namespace batch

}  // namespace orvadel
