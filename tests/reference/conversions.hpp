// Conversions to integers that the plain evaluation needs, kept defined for every input.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvadel::reference {

// Truncation toward zero to a 32-bit integer.  Within range this is exactly the
// conversion the model states; beyond it the result saturates at the range's ends and a
// NaN gives 0, where a bare static_cast would be undefined.
inline std::int32_t trunc_to_int32(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// Truncation toward zero to 64 bits, for day counts that may pass the 32-bit range on the
// way; saturating likewise.
inline std::int64_t trunc_to_int64(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// A 64-bit count brought into the 32-bit range by saturation.
inline std::int32_t saturate_to_int32(std::int64_t v) noexcept {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Degrees per radian, 180/pi as the nearest double; every angle of the ephemerides and of
// the daily series is divided by it just before its sine or cosine.
inline constexpr double deg_per_rad = 57.29577951308232;

}  // namespace orvadel::reference
