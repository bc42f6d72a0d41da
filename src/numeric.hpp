// Defined conversions of doubles and wide integers to 32-bit integers.
//
// A plain static_cast<int32_t> of a double outside the 32-bit range (or of a NaN) is
// undefined behaviour.  Every such conversion in the library goes through these
// helpers instead, so extreme inputs get a defined, documented result.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace orvadel {

inline constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// Truncation toward zero; values beyond the 32-bit range saturate at its ends and a
// NaN gives 0.
inline std::int32_t trunc_to_int32(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return int32_max;
  if (x <= -2147483649.0) return int32_min;
  return static_cast<std::int32_t>(x);
}

// Truncation toward zero when the result fits 32 bits; nothing otherwise (NaN included).
inline std::optional<std::int32_t> trunc_to_int32_checked(double x) noexcept {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return std::nullopt;
  return static_cast<std::int32_t>(x);
}

// Truncation toward zero to 64 bits, for intermediate day counts; saturates likewise.
inline std::int64_t trunc_to_int64(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// A 64-bit integer brought into the 32-bit range by saturation.
inline std::int32_t saturate_to_int32(std::int64_t v) noexcept {
  if (v > int32_max) return int32_max;
  if (v < int32_min) return int32_min;
  return static_cast<std::int32_t>(v);
}

}  // namespace orvadel
