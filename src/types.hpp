// Value types shared by the core.
#pragma once

#include <array>
#include <cstdint>

#include "float_contract.hpp"

namespace orvadel {

// Three doubles: Earth-fixed (x, y, z) in metres, or (north, east, up) where stated.
using vec3 = std::array<double, 3>;

// A GPS instant as a day number and the elapsed part of that day (Overview of the
// header: 1.0 is 24:00, values outside 0..1 are not folded into the day).
struct time_pair {
  std::int32_t mjd_day;
  double day_fraction;
};

}  // namespace orvadel
