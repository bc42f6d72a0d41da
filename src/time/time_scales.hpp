// The time scales by name: the one list the engine's messages, its interface and the
// programs over it take their names from.
#pragma once

#include <cstddef>

#include "time/utc_leap_seconds.hpp"

namespace orvadel::time {

struct named_scale {
  time_scale scale;
  const char* name;  // as messages and output write it
};

// In the order of their codes in the engine's interface (orvadel_scale: GPS 0, UTC 1,
// TAI 2, TT 3).
inline constexpr named_scale named_scales[] = {{time_scale::gps, "GPS"},
                                               {time_scale::utc, "UTC"},
                                               {time_scale::tai, "TAI"},
                                               {time_scale::tt, "TT"}};
inline constexpr std::size_t scale_count = sizeof named_scales / sizeof named_scales[0];

constexpr const char* scale_name(time_scale s) noexcept {
  for (const named_scale& n : named_scales) {
    if (n.scale == s) return n.name;
  }
  return "?";
}

}  // namespace orvadel::time
