// Civil fields as mjdciv_ and jtsciv_ write them, pre-filled with sentinels so that a
// field left unwritten shows, and the ends of the 32-bit range used by the extreme cases.
#pragma once

#include <cstdint>
#include <limits>

namespace orvadel_test {

inline constexpr std::int32_t imax = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t imin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t sentinel_field = -777;
inline constexpr double sentinel_second = -777.25;

struct civil {
  std::int32_t year = sentinel_field, month = sentinel_field, day = sentinel_field,
               hour = sentinel_field, minute = sentinel_field;
  double second = sentinel_second;
};

}  // namespace orvadel_test
