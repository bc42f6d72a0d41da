// The out-of-line path of the lanes' hour of the TT day (tide_time_lanes.hpp).
#include <limits>

#include "constants.hpp"
#include "numeric.hpp"
#include "time/tide_time_lanes.hpp"

namespace orvadel::time::lanes {

double hour_tt_outline(double mjd_tt) noexcept {
  const auto whole_day = trunc_to_int32_checked(mjd_tt);
  return whole_day ? (mjd_tt - *whole_day) * hours_per_day
                   : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace orvadel::time::lanes
